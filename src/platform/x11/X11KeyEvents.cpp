#include "platform/x11/X11KeyEvents.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11KeyCodeMap.h"
#include "platform/x11/X11Log.h"

#include <QHash>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// X.h's None would swallow KeyCodes::None.
#undef None

#include <algorithm>
#include <bit>
#include <chrono>
#include <optional>
#include <vector>

namespace quillbox {

namespace {

// Clients read a changed keyboard mapping lazily, when they translate the
// next key event, so a mapping must stay in place until the focused client
// has had the events; this is how long we give it.
constexpr auto kMappingSettle = std::chrono::milliseconds(100);

struct KeyLocation
{
    xcb_keycode_t keycode = 0;
    unsigned modifiers = 0; // the modifiers selecting the keysym's level
};

/// A snapshot of the keyboard: where keysyms are in the current group,
/// which keys set each modifier, and the core mapping rows.
class Keyboard
{
public:
    explicit Keyboard(Display *display)
        : m_display(display)
    {
        m_xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        XkbStateRec state {};
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
            m_group = state.group;
        if (XModifierKeymap *modmap = XGetModifierMapping(display)) {
            const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
            for (int mod = 0; mod < 8; ++mod) {
                for (int i = 0; i < modmap->max_keypermod; ++i) {
                    const KeyCode code = modmap->modifiermap[mod * modmap->max_keypermod + i];
                    if (code == 0)
                        continue;
                    if (m_modifierKeys[mod] == 0)
                        m_modifierKeys[mod] = code;
                    if (numLock != 0 && code == numLock)
                        m_numLockMask |= 1u << mod;
                }
            }
            XFreeModifiermap(modmap);
        }
    }
    ~Keyboard()
    {
        if (m_xkb)
            XkbFreeKeyboard(m_xkb, 0, True);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    [[nodiscard]] bool isValid() const { return m_xkb != nullptr; }
    [[nodiscard]] unsigned numLockMask() const { return m_numLockMask; }
    [[nodiscard]] xcb_keycode_t modifierKey(int modifierIndex) const { return m_modifierKeys[modifierIndex]; }

    /// The key and level modifiers typing \a keysym in the current group,
    /// the lowest level first. Levels reached only through Lock or Num Lock
    /// are skipped: those are latched states, not keys we can press.
    [[nodiscard]] std::optional<KeyLocation> find(KeySym keysym) const { return findInGroup(keysym, m_group); }

    /// The key a user presses for a shortcut on \a keysym: the one of the
    /// current group, or, when that group has none (Cyrillic, Greek,
    /// Hebrew...), the one of the first group that has it. Applications
    /// read Ctrl with such a key as the shortcut whatever group is active.
    [[nodiscard]] std::optional<KeyLocation> findForShortcut(KeySym keysym) const
    {
        if (auto location = find(keysym))
            return location;
        for (int group = 0; group < XkbNumKbdGroups; ++group) {
            if (group == m_group)
                continue;
            if (auto location = findInGroup(keysym, group))
                return location;
        }
        return std::nullopt;
    }

private:
    [[nodiscard]] std::optional<KeyLocation> findInGroup(KeySym keysym, int wantedGroup) const
    {
        if (!m_xkb || keysym == NoSymbol)
            return std::nullopt;
        std::optional<KeyLocation> best;
        int bestLevel = 0;
        for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code; ++keycode) {
            const auto code = static_cast<KeyCode>(keycode);
            const int groups = XkbKeyNumGroups(m_xkb, code);
            if (groups == 0)
                continue;
            const int group = wantedGroup < groups ? wantedGroup : 0;
            const int width = XkbKeyGroupWidth(m_xkb, code, group);
            for (int level = 0; level < width; ++level) {
                if (XkbKeySymEntry(m_xkb, code, level, group) != keysym)
                    continue;
                const auto modifiers = levelModifiers(code, group, level);
                if (modifiers && (!best || level < bestLevel)) {
                    best = KeyLocation {static_cast<xcb_keycode_t>(keycode), *modifiers};
                    bestLevel = level;
                }
            }
        }
        return best;
    }

    [[nodiscard]] std::optional<unsigned> levelModifiers(KeyCode code, int group, int level) const
    {
        if (level == 0)
            return 0u;
        const XkbKeyTypePtr type = XkbKeyKeyType(m_xkb, code, group);
        std::optional<unsigned> result;
        for (int i = 0; i < type->map_count; ++i) {
            const XkbKTMapEntryRec &entry = type->map[i];
            if (!entry.active || entry.level != level)
                continue;
            const unsigned mask = entry.mods.mask;
            if (mask & (LockMask | m_numLockMask))
                continue;
            if (!result || std::popcount(mask) < std::popcount(*result))
                result = mask;
        }
        return result;
    }

    Display *m_display;
    XkbDescPtr m_xkb = nullptr;
    int m_group = 0;
    unsigned m_numLockMask = 0;
    xcb_keycode_t m_modifierKeys[8] = {};
};

} // namespace

/// Requests of the XTEST extension and keyboard-mapping changes, each
/// checked so a refusal is known before anything depends on it.
class XTestInput
{
public:
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;

    bool fake(uint8_t type, uint8_t detail, qint16 x = 0, qint16 y = 0) const
    {
        const auto cookie = xcb_test_fake_input_checked(connection, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            qCWarning(lcX11) << "XTEST refused an event, error" << error->error_code;
            free(error);
            return false;
        }
        return true;
    }

    bool setMapping(xcb_keycode_t keycode, uint8_t perKeycode, const std::vector<xcb_keysym_t> &row) const
    {
        const auto cookie = xcb_change_keyboard_mapping_checked(connection, 1, keycode, perKeycode, row.data());
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            qCWarning(lcX11) << "cannot change the mapping of keycode" << keycode << "error" << error->error_code;
            free(error);
            return false;
        }
        return true;
    }

    /// Waits until the server has handled everything sent so far.
    void roundTrip() const { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

namespace {

/// Keys pressed through XTEST stay down on the server, for every client,
/// until released: a Control left down would turn the user's next typing
/// into shortcuts. So every press is recorded and released on every path.
class PressedKeys
{
public:
    explicit PressedKeys(const XTestInput &events)
        : m_events(events)
    { }
    ~PressedKeys() { releaseAll(); }
    PressedKeys(const PressedKeys &) = delete;
    PressedKeys &operator=(const PressedKeys &) = delete;

    bool press(xcb_keycode_t keycode)
    {
        if (!m_events.fake(XCB_KEY_PRESS, keycode))
            return false;
        m_keys.push_back(keycode);
        return true;
    }

    /// Presses the keys setting every modifier of \a mask.
    bool pressModifiers(const Keyboard &keyboard, unsigned mask)
    {
        for (int mod = 0; mod < 8; ++mod) {
            if (!(mask & (1u << mod)))
                continue;
            const xcb_keycode_t key = keyboard.modifierKey(mod);
            if (key == 0) {
                qCWarning(lcX11) << "no key sets modifier" << mod;
                return false;
            }
            if (!press(key))
                return false;
        }
        return true;
    }

    /// Releases in reverse order of pressing; answers whether all went out.
    bool releaseAll()
    {
        bool ok = true;
        while (!m_keys.empty()) {
            ok = m_events.fake(XCB_KEY_RELEASE, m_keys.back()) && ok;
            m_keys.pop_back();
        }
        return ok;
    }

private:
    const XTestInput &m_events;
    std::vector<xcb_keycode_t> m_keys;
};

/// Keycodes without any keysym lent to characters the layout lacks. The
/// destructor gives every borrowed keycode its empty row back, whatever
/// path the typing took.
class SpareKeycodes
{
public:
    explicit SpareKeycodes(const XTestInput &events)
        : m_events(events)
    {
        const xcb_setup_t *setup = xcb_get_setup(events.connection);
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto *reply = xcb_get_keyboard_mapping_reply(
            events.connection, xcb_get_keyboard_mapping(events.connection, setup->min_keycode, count), nullptr);
        if (!reply)
            return;
        m_perKeycode = reply->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count; ++i) {
            bool empty = true;
            for (int j = 0; j < m_perKeycode; ++j)
                empty = empty && keysyms[i * m_perKeycode + j] == XCB_NO_SYMBOL;
            if (empty)
                m_free.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + i));
        }
        free(reply);
    }
    ~SpareKeycodes() { restore(false); }
    SpareKeycodes(const SpareKeycodes &) = delete;
    SpareKeycodes &operator=(const SpareKeycodes &) = delete;

    /// A keycode typing \a keysym, lent now or earlier in this call.
    std::optional<xcb_keycode_t> lend(xcb_keysym_t keysym)
    {
        if (const auto it = m_lent.constFind(keysym); it != m_lent.cend())
            return it.value();
        if (m_free.empty())
            restore(true);
        if (m_free.empty())
            return std::nullopt;
        const xcb_keycode_t keycode = m_free.back();
        // Both shift levels carry the keysym so a held Shift cannot change it.
        std::vector<xcb_keysym_t> row(m_perKeycode, XCB_NO_SYMBOL);
        std::fill_n(row.begin(), std::min<size_t>(2, row.size()), keysym);
        // Counted as lent before asking: a request that fails half-way must still be undone.
        m_free.pop_back();
        m_lent.insert(keysym, keycode);
        if (!m_events.setMapping(keycode, m_perKeycode, row))
            return std::nullopt;
        return keycode;
    }

    /// Gives every lent keycode back its empty row, after letting clients
    /// read the events that used them when \a settle is set.
    void restore(bool settle)
    {
        if (m_lent.isEmpty())
            return;
        if (settle) {
            m_events.roundTrip();
            QThread::msleep(static_cast<unsigned long>(kMappingSettle.count()));
        }
        const std::vector<xcb_keysym_t> empty(m_perKeycode, XCB_NO_SYMBOL);
        for (const xcb_keycode_t keycode : std::as_const(m_lent)) {
            m_events.setMapping(keycode, m_perKeycode, empty);
            m_free.push_back(keycode);
        }
        m_lent.clear();
    }

private:
    const XTestInput &m_events;
    uint8_t m_perKeycode = 0;
    std::vector<xcb_keycode_t> m_free;
    QHash<xcb_keysym_t, xcb_keycode_t> m_lent;
};

/// Caps Lock would turn typed letters upper case (and upper-case ones lower):
/// unlock it for the typing and lock it again afterwards.
class CapsLockReleased
{
public:
    explicit CapsLockReleased(Display *display)
        : m_display(display)
    {
        XkbStateRec state {};
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask))
            m_wasLocked = XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
    }
    ~CapsLockReleased()
    {
        if (m_wasLocked) {
            XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, LockMask);
            XSync(m_display, False);
        }
    }
    CapsLockReleased(const CapsLockReleased &) = delete;
    CapsLockReleased &operator=(const CapsLockReleased &) = delete;

private:
    Display *m_display;
    bool m_wasLocked = false;
};

} // namespace

struct X11KeyEvents::Private
{
    struct ReleasedKey
    {
        quint64 flag = 0;
        xcb_keycode_t keycode = 0;
    };

    Display *display = nullptr;
    XTestInput input;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    bool hasXTest = false;
    /// Modifier keys releaseModifiers() let go, to press again.
    std::vector<ReleasedKey> released;

    [[nodiscard]] unsigned modifierState() const
    {
        auto *reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        if (!reply)
            return 0;
        const unsigned mask = reply->mask;
        free(reply);
        return mask;
    }
};

namespace {

bool keyDown(const char (&keys)[32], xcb_keycode_t keycode)
{
    return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

} // namespace

X11KeyEvents::X11KeyEvents(const QByteArray &displayName)
    : d(std::make_unique<Private>())
{
    d->display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d->display) {
        qCWarning(lcX11) << "cannot open the X display" << displayName;
        return;
    }
    d->connection = XGetXCBConnection(d->display);
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root;
    d->input = XTestInput {d->connection, d->root};
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(d->connection, &xcb_test_id);
    d->hasXTest = xtest && xtest->present;
    if (!d->hasXTest)
        qCWarning(lcX11) << "the X server has no XTEST extension: keys cannot be posted";
}

X11KeyEvents::~X11KeyEvents()
{
    if (d->display)
        XCloseDisplay(d->display);
}

bool X11KeyEvents::isConnected() const
{
    return d->display != nullptr;
}

bool X11KeyEvents::canPostEvents() const
{
    return d->display && d->hasXTest;
}

quint64 X11KeyEvents::currentModifierFlags() const
{
    if (!d->display)
        return 0;
    const unsigned mask = d->modifierState();
    const Keyboard keyboard(d->display);
    return X11KeyCodeMap::flagsForModifierMask(mask & ~keyboard.numLockMask());
}

quint64 X11KeyEvents::releaseModifiers(quint64 flags)
{
    if (!canPostEvents())
        return 0;
    const quint16 wanted = X11KeyCodeMap::modifierMaskForFlags(flags);
    XModifierKeymap *modmap = XGetModifierMapping(d->display);
    if (!modmap)
        return 0;
    char keys[32] = {};
    XQueryKeymap(d->display, keys);
    std::vector<Private::ReleasedKey> tried;
    for (int mod = 0; mod < 8; ++mod) {
        if (!(wanted & (1u << mod)))
            continue;
        for (int i = 0; i < modmap->max_keypermod; ++i) {
            const KeyCode code = modmap->modifiermap[mod * modmap->max_keypermod + i];
            if (code != 0 && keyDown(keys, code) && d->input.fake(XCB_KEY_RELEASE, code))
                tried.push_back({X11KeyCodeMap::flagsForModifierMask(1u << mod), code});
        }
    }
    XFreeModifiermap(modmap);
    XSync(d->display, False);
    // The server drops a release of a key that another device holds down,
    // such as the user's own keyboard: only keys now up are ours to press again.
    XQueryKeymap(d->display, keys);
    quint64 released = 0;
    for (const Private::ReleasedKey &key : tried) {
        if (keyDown(keys, key.keycode))
            continue;
        d->released.push_back(key);
        released |= key.flag;
    }
    return released;
}

bool X11KeyEvents::restoreModifiers(quint64 flags)
{
    if (!canPostEvents())
        return false;
    bool ok = true;
    std::vector<Private::ReleasedKey> kept;
    for (const Private::ReleasedKey &key : d->released) {
        if (key.flag & flags)
            ok = d->input.fake(XCB_KEY_PRESS, key.keycode) && ok;
        else
            kept.push_back(key);
    }
    d->released = std::move(kept);
    XSync(d->display, False);
    return ok;
}

bool X11KeyEvents::postKeyStroke(int keyCode, quint64 flags)
{
    if (!canPostEvents())
        return false;
    const auto keysym = X11KeyCodeMap::keysymForKeyCode(keyCode);
    if (!keysym) {
        qCWarning(lcX11) << "no keysym for key code" << keyCode;
        return false;
    }
    const Keyboard keyboard(d->display);
    // A key of another group types the wrong character alone, but with Ctrl,
    // Alt or Super it is the shortcut the user would press.
    const bool shortcut = (flags & (ModifierFlags::Command | ModifierFlags::Option | ModifierFlags::Control)) != 0;
    const auto location = shortcut ? keyboard.findForShortcut(*keysym) : keyboard.find(*keysym);
    if (!location) {
        qCWarning(lcX11) << "the keyboard layout has no key for key code" << keyCode;
        return false;
    }
    bool ok = false;
    {
        PressedKeys pressed(d->input);
        // A modifier already down (Ctrl held over Ctrl+V) is left as it is:
        // pressing and releasing it would let go of the holder's key.
        const unsigned mask = (X11KeyCodeMap::modifierMaskForFlags(flags) | location->modifiers) &
            ~(d->modifierState() & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask));
        ok = pressed.pressModifiers(keyboard, mask) && pressed.press(location->keycode) && pressed.releaseAll();
    }
    XSync(d->display, False);
    return ok;
}

bool X11KeyEvents::typeText(const QString &text)
{
    if (!canPostEvents())
        return false;
    if (text.isEmpty())
        return true;
    const QList<uint> codePoints = text.toUcs4();
    const Keyboard keyboard(d->display);
    if (!keyboard.isValid()) {
        qCWarning(lcX11) << "cannot read the keyboard mapping";
        return false;
    }
    bool ok = true;
    {
        const CapsLockReleased capsLock(d->display);
        SpareKeycodes spares(d->input);
        for (qsizetype i = 0; i < codePoints.size() && ok; ++i) {
            const char32_t codePoint = codePoints[i];
            xcb_keysym_t keysym = 0;
            if (codePoint == U'\n' || codePoint == U'\r') {
                // A CR LF pair is one line break.
                if (codePoint == U'\r' && i + 1 < codePoints.size() && codePoints[i + 1] == U'\n')
                    continue;
                keysym = XK_Return;
            } else if (codePoint == U'\t') {
                keysym = XK_Tab;
            } else {
                keysym = X11KeyCodeMap::keysymForCharacter(codePoint);
            }
            if (keysym == 0)
                continue; // other control characters have no key
            PressedKeys pressed(d->input);
            if (const auto location = keyboard.find(keysym)) {
                ok = pressed.pressModifiers(keyboard, location->modifiers) && pressed.press(location->keycode) &&
                    pressed.releaseAll();
            } else if (const auto keycode = spares.lend(keysym)) {
                ok = pressed.press(*keycode) && pressed.releaseAll();
            } else {
                qCWarning(lcX11) << "no spare keycode to type U+" << Qt::hex << static_cast<uint>(codePoint);
                ok = false;
            }
        }
        spares.restore(true);
    }
    XSync(d->display, False);
    return ok;
}

int X11KeyEvents::keyCodeForCharacter(QChar character) const
{
    if (!d->display)
        return KeyCodes::None;
    const xcb_keysym_t keysym = X11KeyCodeMap::keysymForCharacter(character.toLower().unicode());
    const Keyboard keyboard(d->display);
    if (!keyboard.findForShortcut(keysym))
        return KeyCodes::None;
    return X11KeyCodeMap::keyCodeForKeysym(keysym);
}

int X11KeyEvents::keyCodeForNativeScanCode(quint32 nativeScanCode) const
{
    if (!d->display || nativeScanCode < 8 || nativeScanCode > 255)
        return KeyCodes::None;
    // The key's own symbol, without Shift, in the first group: a virtual
    // key code names the key, not what it types with modifiers.
    const KeySym keysym = XkbKeycodeToKeysym(d->display, static_cast<KeyCode>(nativeScanCode), 0, 0);
    return keysym == NoSymbol ? KeyCodes::None : X11KeyCodeMap::keyCodeForKeysym(static_cast<quint32>(keysym));
}

QString X11KeyEvents::nameForKeyCode(int keyCode) const
{
    if (!d->display)
        return {};
    const auto keysym = X11KeyCodeMap::keysymForKeyCode(keyCode);
    if (!keysym)
        return {};
    const auto character = X11KeyCodeMap::characterForKeysym(*keysym);
    const Keyboard keyboard(d->display);
    if (!character || !keyboard.find(*keysym))
        return {};
    const char32_t codePoint = *character;
    return QString::fromUcs4(&codePoint, 1).toLower();
}

bool X11KeyEvents::clickAt(QPoint globalPosition)
{
    if (!warpPointer(globalPosition))
        return false;
    if (!d->input.fake(XCB_BUTTON_PRESS, XCB_BUTTON_INDEX_1))
        return false;
    // A button left down would drag whatever the user touches next.
    const bool ok = d->input.fake(XCB_BUTTON_RELEASE, XCB_BUTTON_INDEX_1);
    XSync(d->display, False);
    return ok;
}

bool X11KeyEvents::warpPointer(QPoint globalPosition)
{
    if (!canPostEvents())
        return false;
    const bool ok = d->input.fake(
        XCB_MOTION_NOTIFY, 0, static_cast<qint16>(globalPosition.x()), static_cast<qint16>(globalPosition.y()));
    XSync(d->display, False);
    return ok;
}

QPoint X11KeyEvents::pointerPosition() const
{
    if (!d->display)
        return {};
    auto *reply = xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr);
    if (!reply)
        return {};
    const QPoint position(reply->root_x, reply->root_y);
    free(reply);
    return position;
}

} // namespace quillbox
