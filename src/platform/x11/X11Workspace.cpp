/*
 * Tells which application is in front and which are open, brings windows forward, opens URLs,
 * starts programs, and signals focus changes and wake from sleep. X requests go over Qt's own xcb
 * connection, and most wait for the server's reply. The constructor subscribes to property changes
 * on the root window; nativeEventFilter() spots a new active window and queues
 * activeWindowChanged(), which compares it with the last one seen before signalling. Without an
 * X11 session the connection stays null, and the public X queries and activations then answer
 * empty or false. Wake-up comes separately, from logind over D-Bus.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace quillbox {

namespace {

// xcb allocates replies and errors with malloc and leaves them to the caller, so they must go to
// free(), not delete.
struct FreeDeleter
{
    void operator()(void *p) const { free(p); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// _NET_ACTIVE_WINDOW's source indication for pagers and other tools acting
// for the user: window managers grant it without focus-stealing checks.
constexpr quint32 kSourceIndicationPager = 2;
constexpr quint32 kSourceIndicationApplication = 1;

// xdg-open's status when nothing on the desktop can open the URL.
constexpr int kXdgOpenNoProgram = 3;

// Runs the opener ($0) on the URL ($1) in the background and answers its
// status if it ends within about ten seconds, else 0: by then it has
// started a program, which it may stay waiting for.
constexpr char kOpenerWatch[] = R"(
"$0" "$1" </dev/null >/dev/null 2>&1 & opener=$!
i=0
while kill -0 "$opener" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -gt 50 ] && exit 0
  sleep 0.2
done
wait "$opener"
)";

// The length is in 32-bit words: the default 1024 reads at most 4096 bytes, and the rest of a
// longer property is cut off. A failed request, such as one for a window already gone, gives a
// null reply; its error is discarded.
XcbReply<xcb_get_property_reply_t> readProperty(
    xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 maxWords = 1024)
{
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, maxWords), nullptr));
}

std::optional<quint32> cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const auto reply = readProperty(connection, window, name, type, 1);
    // A missing property still gets a reply, with format 0, and one of another type gets a reply
    // without data. Both must be caught before the value is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

// An application id is a D-Bus name: a few hundred characters of letters,
// digits, '.', '_' and '-'. Anything else a window claims is not one.
QString applicationIdOf(const QByteArray &value)
{
    // Cuts at the first NUL, if there is one, so a terminated or multi-part value gives its first
    // string.
    const QByteArray id = value.left(value.indexOf('\0') < 0 ? value.size() : value.indexOf('\0')).trimmed();
    // 255 characters is the longest name D-Bus allows.
    if (id.isEmpty() || id.size() > 255)
        return {};
    // The cast is needed because isalnum() is undefined for negative char values, which bytes
    // above 127 can be.
    for (const char c : id) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return {};
    }
    return QString::fromLatin1(id);
}

} // namespace

X11Workspace::X11Workspace(QObject *parent)
    : Workspace(parent)
{
    // The interface is null when Qt runs on another platform, such as Wayland; the object then
    // still works for URLs, launching and wake-up.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        qCWarning(lcX11) << "the workspace needs an X11 session";
    } else {
        m_connection = x11->connection();
        // Takes the root window of the first screen; the other queries and the event filter use
        // this same window.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_netActiveWindow = atom("_NET_ACTIVE_WINDOW");
        m_applicationIdAtoms[0] = atom("_GTK_APPLICATION_ID");
        m_applicationIdAtoms[1] = atom("_KDE_NET_WM_DESKTOP_FILE");
        // Qt selects events on the root window too; add ours to its mask,
        // since setting the mask replaces what this connection asked for.
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
        // If the attributes cannot be read, the mask falls back to property changes alone.
        const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        // Set before the filter is installed, so the window already active at startup is not
        // reported as a change.
        m_lastActiveWindow = activeWindow();
        qGuiApp->installNativeEventFilter(this);
    }

    // Set up whether or not X was found. The empty service name matches any sender, and the slot
    // is looked up by its text signature, so renaming prepareForSleep(bool) or changing its
    // parameter would break this at run time only.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() ||
        !bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)))) {
        qCInfo(lcX11) << "no logind on the system bus: wake from sleep goes unnoticed";
    }
}

X11Workspace::~X11Workspace()
{
    // The filter was installed only with a connection, and the application object may already be
    // gone when this runs.
    if (m_connection && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

// The 0 asks the server to create the atom if it does not exist, so a result of 0 means the
// request failed. Each call waits for a server reply.
quint32 X11Workspace::atom(const char *name) const
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<quint16>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : 0u;
}

quint32 X11Workspace::activeWindow() const
{
    if (!m_connection)
        return 0;
    return cardinal(m_connection, m_root, m_netActiveWindow, XCB_ATOM_WINDOW).value_or(0);
}

// Gives 0 when the window does not state a process id. The value is set by the client itself, and
// the atom is looked up anew on each call.
quint32 X11Workspace::windowPid(quint32 window) const
{
    return cardinal(m_connection, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL).value_or(0);
}

ApplicationInfo X11Workspace::frontmostApplication() const
{
    // Our own windows count here, unlike in activeWindowChanged(), which leaves them out.
    const quint32 window = activeWindow();
    if (window == 0)
        return {};
    // Some window managers leave the property on a window that was unmapped
    // while nothing else could take the focus; no application is in front then.
    const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(m_connection, window);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(m_connection, cookie, nullptr);
    // The reply is null if the window was destroyed after the property was read; that too counts
    // as nothing in front.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable ? applicationForWindow(window) : ApplicationInfo {};
}

// Gives one entry per window class, represented by its first listed window: two terminal windows
// and a browser give two entries. Windows without a class are left out.
QList<ApplicationInfo> X11Workspace::openApplications() const
{
    QList<ApplicationInfo> open;
    if (!m_connection)
        return open;
    // A bound that no desktop reaches: 4096 windows.
    const auto reply = readProperty(m_connection, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
    if (!reply || reply->format != 32)
        return open;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and a window id takes four, so 12 bytes are three windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        ApplicationInfo application = applicationForWindow(windows[i]);
        if (application.bundleIdentifier.isEmpty() || seen.contains(application.bundleIdentifier))
            continue;
        seen.append(application.bundleIdentifier);
        open.append(application);
    }
    return open;
}

// Fills the record from several sources, each of which may be missing without stopping the rest:
// the class, a toolkit's application id, the desktop entry found from these, and the process. Only
// a missing connection or window 0 gives an empty record.
ApplicationInfo X11Workspace::applicationForWindow(quint32 window) const
{
    ApplicationInfo info;
    if (!m_connection || window == 0)
        return info;
    info.window = window;
    // WM_CLASS is "instance\0class\0".
    if (const auto reply = readProperty(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING); reply) {
        const QByteArray value(
            static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty part; the class is the
        // second. A value without a NUL gives only the instance and leaves bundleIdentifier empty.
        const QList<QByteArray> parts = value.split('\0');
        const QString instance = !parts.isEmpty() ? QString::fromLocal8Bit(parts[0]) : QString();
        info.bundleIdentifier = parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
        info.windowInstance = instance;
    }
    // GTK names its application, Qt its desktop file; either is the id of
    // the desktop entry by convention.
    for (const quint32 property : m_applicationIdAtoms) {
        // 64 words are 256 bytes, one more than applicationIdOf() accepts, so an overlong id is
        // refused rather than used cut short. Any type is accepted; format 8 then ensures the
        // value is a byte string.
        const auto reply = readProperty(m_connection, window, property, XCB_GET_PROPERTY_TYPE_ANY, 64);
        if (!reply || reply->format != 8)
            continue;
        info.applicationId = applicationIdOf(QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get())));
        // "org.kde.kate.desktop" becomes "org.kde.kate". Should nothing be left, the loop goes on
        // to the next property.
        if (info.applicationId.endsWith(QLatin1StringView(".desktop")))
            info.applicationId.chop(8);
        if (!info.applicationId.isEmpty())
            break;
    }
    const DesktopEntryLookup::Match entry =
        m_desktopEntries.entryForWindow(info.bundleIdentifier, info.windowInstance, info.applicationId);
    info.desktopEntryId = entry.id;
    // Without a matching desktop entry the window class has to serve as the name.
    info.localizedName = entry.name.isEmpty() ? info.bundleIdentifier : entry.name;
    if (const quint32 pid = windowPid(window)) {
        // The link target is empty when the process has ended or belongs to another user; the path
        // then stays unset.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!exe.isEmpty())
            info.executablePath = exe;
    }
    return info;
}

// Asked at each activation and not remembered, so a window manager started or replaced meanwhile
// is taken into account.
bool X11Workspace::windowManagerSupportsActivation() const
{
    const auto reply = readProperty(m_connection, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, m_netActiveWindow) != atoms + count;
}

// Sends the request to the root window with the substructure masks, which is where a window
// manager listens. Nothing comes back: whether the window is brought forward is the window
// manager's decision.
void X11Workspace::requestActivation(quint32 window, quint32 source, quint32 userTime)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_netActiveWindow;
    event.data.data32[0] = source;
    event.data.data32[1] = userTime;
    // Names the window active now, so the window manager knows what the request would displace.
    event.data.data32[2] = activeWindow();
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    // Without the flush the message could sit in xcb's output buffer until some later request.
    xcb_flush(m_connection);
}

// True means the request was sent when a window manager handles it, and that the server accepted
// the focus change when none does.
bool X11Workspace::activate(const ApplicationInfo &application)
{
    if (!m_connection || application.window == 0)
        return false;
    const auto window = static_cast<xcb_window_t>(application.window);
    // A message about a destroyed window would go out without any error, so its existence is
    // checked first.
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!attributes) {
        qCInfo(lcX11) << "cannot activate window" << Qt::hex << window << ": it is gone";
        return false;
    }
    if (windowManagerSupportsActivation()) {
        requestActivation(window, kSourceIndicationPager, XCB_CURRENT_TIME);
        return true;
    }
    const quint32 above = XCB_STACK_MODE_ABOVE;
    // Setting the focus does not change the stacking order, so the window is raised separately.
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The checked form with xcb_request_check() waits for the outcome and returns the error here
    // instead of leaving it in the event queue Qt reads. A window that is not viewable fails this
    // way.
    const auto cookie =
        xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    if (XcbReply<xcb_generic_error_t> error {xcb_request_check(m_connection, cookie)}) {
        qCInfo(lcX11) << "cannot focus window" << Qt::hex << window << "(X error" << error->error_code << ")";
        return false;
    }
    return true;
}

bool X11Workspace::activateOwnWindow(quint64 window, quint32 userTime)
{
    // A time of 0 equals XCB_CURRENT_TIME and says nothing about a real press, so it is refused.
    if (!m_connection || window == 0 || userTime == 0)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    if (windowManagerSupportsActivation()) {
        // As the application, with the time of the user's press: window
        // managers that prevent focus stealing compare it with the last use
        // of the window in front.
        requestActivation(id, kSourceIndicationApplication, userTime);
        return true;
    }
    // The server ignores a time older than the last focus change without reporting an error, so
    // true does not prove that the focus moved.
    const auto cookie = xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, id, userTime);
    if (XcbReply<xcb_generic_error_t> error {xcb_request_check(m_connection, cookie)}) {
        qCInfo(lcX11) << "cannot focus our window" << Qt::hex << id << "(X error" << error->error_code << ")";
        return false;
    }
    return true;
}

// Returns true once the opener has been asked to start; later failures are logged, and a desktop
// without a suitable program is also reported through urlOpenerMissing().
bool X11Workspace::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // The address itself may carry a report or a clipboard's text: never logged.
    const QString scheme = url.scheme();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcX11) << "xdg-open is not installed: cannot open a" << scheme << "address";
        Q_EMIT urlOpenerMissing(QStringLiteral("xdg-open, the program that opens web and mail addresses with "
                                               "your browser and mail program, is not installed (it comes with "
                                               "the xdg-utils package)."));
        return false;
    }
    // The URL goes as one argument, never through the shell's parsing. The
    // shell only waits for xdg-open a while for its status: it may run as
    // long as the browser it started, and neither may end with us.
    auto *process = new QProcess(this);
    process->setProgram(QStringLiteral("/bin/sh"));
    // After -c and the script, the next arguments become $0 and $1: the opener's path and the
    // encoded URL. The script checks 50 times, 0.2 seconds apart, which makes the ten seconds.
    process->setArguments(
        {QStringLiteral("-c"), QString::fromLatin1(kOpenerWatch), opener, url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process, scheme](int status, QProcess::ExitStatus how) {
        process->deleteLater();
        // Status 0 covers both success and an opener still running when the watch gave up.
        if (how != QProcess::NormalExit || status == 0)
            return;
        qCWarning(lcX11) << "xdg-open could not open a" << scheme << "address (status" << status << ")";
        if (status == kXdgOpenNoProgram)
            Q_EMIT urlOpenerMissing(QStringLiteral("xdg-open found no program to open %1 addresses: install a web "
                                                   "browser or mail program, or choose a default one in your "
                                                   "desktop's settings.")
                                        .arg(scheme));
    });
    connect(process, &QProcess::errorOccurred, this, [process, scheme](QProcess::ProcessError error) {
        // After other errors such as a crash, finished still arrives and deletes the process;
        // after a failed start it does not, so this handler has to.
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcX11) << "cannot start xdg-open for a" << scheme << "address";
        process->deleteLater();
    });
    // Comes after both connections, because a failure to start may be reported during this call.
    process->start();
    return true;
}

// Requires an absolute path so that neither the working directory nor PATH decides what runs;
// isFile() rules out directories, which can carry the executable bit too. The program is detached
// and outlives us.
bool X11Workspace::launchApplication(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) {
        qCWarning(lcX11) << "not an executable file:" << path;
        return false;
    }
    if (!QProcess::startDetached(info.filePath(), {})) {
        qCWarning(lcX11) << "cannot start" << path;
        return false;
    }
    return true;
}

bool X11Workspace::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; masking it makes 156 count as 28, the same
    // property change.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->window == m_root && notify->atom == m_netActiveWindow) {
        // Reading properties and running handlers waits for the event filter to return.
        QMetaObject::invokeMethod(this, &X11Workspace::activeWindowChanged, Qt::QueuedConnection);
    }
    return false; // Qt watches root properties too
}

// Reads the property afresh, so when several changes were queued, the first call sees the newest
// window and the rest find nothing new.
void X11Workspace::activeWindowChanged()
{
    const quint32 window = activeWindow();
    if (window == m_lastActiveWindow)
        return;
    // Stored before our own windows are filtered out: going from an editor to our window and back
    // signals the editor again.
    m_lastActiveWindow = window;
    if (window == 0 || windowPid(window) == static_cast<quint32>(QCoreApplication::applicationPid()))
        return;
    const ApplicationInfo application = applicationForWindow(window);
    if (application.isValid())
        Q_EMIT frontmostApplicationChanged(application);
}

// logind sends true before the machine sleeps and false after it has resumed.
void X11Workspace::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT didWake();
}

} // namespace quillbox
