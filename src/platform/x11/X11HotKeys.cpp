/*
 * Turns key combinations into grabs on the X server and the resulting key presses into
 * hotKeyPressed signals. Registration resolves a key code to a keysym and then to a keycode of the
 * current layout, grabs it, and stores exactly what was grabbed in m_registrations. The event
 * filter matches presses against that same table, and releasing reads the grabs back from it, so
 * the table and the server must stay in step. Without an X11 connection nothing is grabbed and
 * registration answers false.
 */
#include "platform/x11/X11HotKeys.h"

#include "platform/x11/X11KeyCodeMap.h"
#include "platform/x11/X11Log.h"

#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace quillbox {

namespace {

// XCB allocates replies and errors with malloc, so they must go back through free, not delete.
struct FreeDeleter
{
    void operator()(void *p) const { free(p); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// The modifier bits a hotkey can carry; lock and button state is ignored.
constexpr quint16 kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2 |
    XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

X11HotKeys::X11HotKeys(QObject *parent)
    : HotKeys(parent)
{
    // The native interface is null when Qt runs on another platform plugin, such as Wayland;
    // m_connection then stays null and the other methods test for that.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        qCWarning(lcX11) << "global hotkeys need an X11 session";
        return;
    }
    m_connection = x11->connection();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    qGuiApp->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    // The connection belongs to the application object, so once that is gone neither the grabs nor
    // the filter may be touched.
    if (m_connection && qGuiApp) {
        unregisterAll();
        qGuiApp->removeNativeEventFilter(this);
    }
}

// Finds which modifier bit Num Lock is bound to, since X does not fix it. The mapping is eight
// rows of perModifier keycodes, one row per modifier: with 4 per row, a match at index 16 is in
// row 4 and gives 1 << 4 = 0x10, which is Mod2. The answer is 0 when no modifier carries Num Lock
// or a reply is missing.
quint16 X11HotKeys::numLockMask() const
{
    const KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const XcbReply<xcb_keycode_t> numLockCodes(xcb_key_symbols_get_keycode(symbols.get(), XK_Num_Lock));
    const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!numLockCodes || !mapping)
        return 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[mod * perModifier + i];
            // Code 0 marks an unused slot of the row, and XCB_NO_SYMBOL ends the list of Num Lock
            // keycodes.
            for (const xcb_keycode_t *n = numLockCodes.get(); code != 0 && *n != XCB_NO_SYMBOL; ++n) {
                if (*n == code)
                    return static_cast<quint16>(1u << mod);
            }
        }
    }
    return 0;
}

// Takes the new grabs before giving up the old ones, so a failed change of an existing id leaves
// its earlier registration working.
bool X11HotKeys::registerHotKey(int id, int keyCode, quint32 modifiers)
{
    if (!m_connection)
        return false;
    // The server lets one client repeat its own grab, so a clash between two of our ids would go
    // unnoticed without this check.
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        if (it.key() != id && it->keyCode == keyCode && it->modifiers == modifiers) {
            qCWarning(lcX11) << "hotkey" << id << "has the combination of hotkey" << it.key();
            return false;
        }
    }
    const auto keysym = X11KeyCodeMap::keysymForKeyCode(keyCode);
    const KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const XcbReply<xcb_keycode_t> keycodes(keysym ? xcb_key_symbols_get_keycode(symbols.get(), *keysym) : nullptr);
    if (!keycodes || *keycodes == XCB_NO_SYMBOL) {
        qCWarning(lcX11) << "hotkey" << id << ": no key of the layout has key code" << keyCode;
        return false;
    }

    const quint16 numLock = numLockMask();
    Registration registration {
        keyCode, modifiers, *keycodes, X11KeyCodeMap::modifierMaskForHotKeyModifiers(modifiers), numLock, {}};
    // With Ctrl (0x04) and Num Lock on Mod2 (0x10) this gives 0x04, 0x06, 0x14 and 0x16. If
    // numLock is 0 the last two repeat the first two and are dropped, because a grab listed twice
    // would be requested twice.
    for (const quint16 lock : {quint16(0), quint16(XCB_MOD_MASK_LOCK), numLock, quint16(XCB_MOD_MASK_LOCK | numLock)}) {
        const Grab grab {registration.keycode, static_cast<quint16>(registration.mask | lock)};
        if (!registration.grabs.contains(grab))
            registration.grabs.append(grab);
    }

    // An id not registered before yields an empty list, so nothing counts as previously held.
    const QList<Grab> previous = m_registrations.value(id).grabs;
    QList<Grab> taken;
    bool refused = false;
    for (const Grab &grab : std::as_const(registration.grabs)) {
        // The checked request waits for the server's verdict on each grab; the asynchronous modes
        // keep keyboard and pointer events flowing while a grab is active.
        const auto cookie = xcb_grab_key_checked(
            m_connection, 1, m_root, grab.modifiers, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (XcbReply<xcb_generic_error_t> error {xcb_request_check(m_connection, cookie)}) {
            qCWarning(lcX11) << "hotkey" << id << "is held by another client (X error" << error->error_code << ")";
            refused = true;
            break;
        }
        taken.append(grab);
    }
    if (refused) {
        // Half a hotkey (say, working only with Num Lock off) would look
        // like a random failure to the user: give back what was taken,
        // except grabs this id already held, which stay with it.
        QList<Grab> undo;
        for (const Grab &grab : std::as_const(taken)) {
            if (!previous.contains(grab))
                undo.append(grab);
        }
        ungrab(undo);
        return false;
    }
    // Only grabs the new registration does not share are released. Registering the same
    // combination again thus releases nothing, unless the keycode or the Num Lock bit has changed
    // since.
    QList<Grab> stale;
    for (const Grab &grab : previous) {
        if (!registration.grabs.contains(grab))
            stale.append(grab);
    }
    ungrab(stale);
    m_registrations.insert(id, registration);
    return true;
}

// Probes only the variant without locks, and answers false as well when the combination cannot be
// tested: no connection, or no key for it in the layout.
bool X11HotKeys::heldByAnotherClient(int keyCode, quint32 modifiers)
{
    if (!m_connection)
        return false;
    for (const Registration &registration : std::as_const(m_registrations)) {
        // Grabbing our own combination again would succeed, and the ungrab
        // after it would lose the registration.
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return false;
    }
    const auto keysym = X11KeyCodeMap::keysymForKeyCode(keyCode);
    const KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const XcbReply<xcb_keycode_t> keycodes(keysym ? xcb_key_symbols_get_keycode(symbols.get(), *keysym) : nullptr);
    if (!keycodes || *keycodes == XCB_NO_SYMBOL)
        return false;
    // The only way X tells who holds a combination: try to take it.
    const Grab grab {*keycodes, X11KeyCodeMap::modifierMaskForHotKeyModifiers(modifiers)};
    const auto cookie = xcb_grab_key_checked(
        m_connection, 1, m_root, grab.modifiers, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (XcbReply<xcb_generic_error_t> error {xcb_request_check(m_connection, cookie)})
        return true;
    // The probe succeeded, so the grab is now ours and must be given back, or the key would stay
    // captured with no registration behind it.
    ungrab({grab});
    return false;
}

void X11HotKeys::unregisterHotKey(int id)
{
    const auto it = m_registrations.constFind(id);
    if (it == m_registrations.cend())
        return;
    ungrab(it->grabs);
    m_registrations.erase(it);
}

void X11HotKeys::unregisterAll()
{
    for (const Registration &registration : std::as_const(m_registrations))
        ungrab(registration.grabs);
    m_registrations.clear();
}

// Releases go out unchecked and sit in the output buffer; without the flush other programs could
// not get the keys until something else sent it.
void X11HotKeys::ungrab(const QList<Grab> &grabs)
{
    if (!m_connection || grabs.isEmpty())
        return;
    for (const Grab &grab : grabs)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers);
    xcb_flush(m_connection);
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, so it is masked off before comparing
    // the type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // The grabs are on the root window; presses reported for another window are left to Qt.
    if (press->event != m_root)
        return false;
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        // Caps Lock and button bits fall outside kModifierBits, and Num Lock is removed as it was
        // bound at registration. Ctrl with both locks on arrives as 0x16 and becomes 0x04, which
        // matches a Ctrl hotkey. Other modifiers must match exactly, so Ctrl+Shift does not fire
        // it.
        const unsigned held = press->state & kModifierBits & ~unsigned(it->numLock);
        if (it->keycode == press->detail && it->mask == held) {
            const int id = it.key();
            // Qt never sees this event, so its own activation would carry an
            // older time, which a window manager may refuse as focus stealing.
            m_lastPressTime = press->time;
            // Handlers may open dialogs; let them run outside the event filter.
            QMetaObject::invokeMethod(
                this, [this, id] { Q_EMIT hotKeyPressed(id); }, Qt::QueuedConnection);
            // True stops Qt from processing the press any further.
            return true;
        }
    }
    return false;
}

} // namespace quillbox
