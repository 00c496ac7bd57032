#include "platform/x11/X11SelectionWorker.h"

#include "platform/x11/X11PasteboardLog.h"

#include <QHash>
#include <QSet>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quillbox {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Every property is read whole: the length is in 32-bit units.
constexpr uint32_t WholeProperty = 0x1fffffff;
// Chunks of an INCR transfer we serve; receivers read each chunk in one go.
constexpr uint32_t MaxIncrChunk = 1024 * 1024;
// A receiver that stops deleting chunks has gone away or hung.
constexpr auto IncrIdleLimit = std::chrono::seconds(10);
// Getting a server timestamp needs only the X server, which answers at once.
constexpr auto ServerTimeLimit = std::chrono::seconds(2);
// Callers wait a little past the worker's own deadline: the worker may be
// inside a call to the X server when the deadline passes.
constexpr auto CallerMargin = std::chrono::milliseconds(250);
constexpr auto WriteLimit = std::chrono::seconds(10);
// Toolkits wait five (Qt) to ten (GTK) seconds for their hand-over to be
// taken; reading it must end before the first of them gives up.
constexpr auto HandOverReadLimit = std::chrono::seconds(3);
constexpr int TransferProperties = 4;
// More types than any real owner lists, few enough to look up at once.
constexpr qint64 MaxTargets = 1024;

// X time wraps around after 49 days; compare by signed distance.
bool isBefore(xcb_timestamp_t a, xcb_timestamp_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

QByteArray propertyBytes(const xcb_get_property_reply_t *reply)
{
    const int length = xcb_get_property_value_length(reply);
    // A non-null empty array: an owner that answered with no bytes gave data.
    if (length <= 0)
        return QByteArray("", 0);
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length);
}

} // namespace

class X11SelectionWorker::Connection
{
public:
    Connection(const QByteArray &displayName, Callbacks callbacks, const QByteArray &selection);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    [[nodiscard]] bool isConnected() const { return m_conn != nullptr; }
    [[nodiscard]] qint64 changeCount() const { return m_changeCount.load(std::memory_order_relaxed); }
    ReadResult read(std::chrono::milliseconds timeout, qint64 maxBytes);
    void startRead(std::chrono::milliseconds timeout, qint64 maxBytes, ReadCallback done);
    bool write(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless);
    void setAcceptsHandOvers(bool accepts, qint64 maxBytes);
    [[nodiscard]] bool holdsManager() const { return m_holdsManager.load(); }

private:
    struct Atoms
    {
        xcb_atom_t clipboard = XCB_NONE; // the selection served: CLIPBOARD, or PRIMARY
        xcb_atom_t targets = XCB_NONE;
        xcb_atom_t multiple = XCB_NONE;
        xcb_atom_t timestamp = XCB_NONE;
        xcb_atom_t incr = XCB_NONE;
        xcb_atom_t atomPair = XCB_NONE;
        xcb_atom_t utf8String = XCB_NONE;
        xcb_atom_t text = XCB_NONE;
        xcb_atom_t timeProperty = XCB_NONE;
        xcb_atom_t transfer[TransferProperties] = {};
        xcb_atom_t clipboardManager = XCB_NONE;
        xcb_atom_t saveTargets = XCB_NONE;
        xcb_atom_t manager = XCB_NONE;
    };

    // A SAVE_TARGETS request waiting for its clipboard to be read.
    struct HandOver
    {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE; // None: every type is to be kept
        xcb_timestamp_t time = XCB_CURRENT_TIME;
    };

    // The conversion a read is waiting for.
    struct Pending
    {
        bool active = false;
        xcb_atom_t target = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        bool notified = false;
        xcb_atom_t answer = XCB_NONE; // the property the owner filled, or None when refused
        quint64 newValues = 0; // INCR chunks announced
    };

    enum class Status { Data, Refused, TimedOut, TooLarge, Superseded };
    struct Fetched
    {
        Status status = Status::Refused;
        QByteArray data;
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 0;
    };

    struct OwnedOffer
    {
        QByteArray target;
        xcb_atom_t atom = XCB_NONE;
        QByteArray data;
        bool derived = false;
    };

    // One INCR transfer we serve to another client.
    struct Transfer
    {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        QByteArray data;
        qsizetype offset = 0;
        Clock::time_point lastActivity;
    };

    bool setUp(const QByteArray &displayName, const QByteArray &selection);
    void run();
    void post(std::function<void()> command);
    void runCommands();

    void dispatchPending();
    void drainQueued();
    bool pumpUntil(Clock::time_point deadline, const std::function<bool()> &done);
    [[nodiscard]] bool superseded() const
    {
        return m_readingChange && *m_readingChange != m_changeCount.load(std::memory_order_relaxed);
    }
    void waitForEvents(int timeoutMs);
    void dispatch(const xcb_generic_event_t *event);
    [[nodiscard]] bool isBroken();

    ReadResult doRead(Clock::time_point deadline, qint64 maxBytes, const QSet<QByteArray> *only = nullptr);
    ReadResult readOwner(Clock::time_point deadline, qint64 maxBytes, const QSet<QByteArray> *only);
    ReadResult readOwnOffers(qint64 maxBytes) const;
    static ReadResult supersededRead();
    Fetched fetch(xcb_atom_t target, Clock::time_point deadline, qint64 maxBytes);
    Reply<xcb_get_property_reply_t> getProperty(
        xcb_window_t window, xcb_atom_t property, bool remove, uint32_t maxUnits = WholeProperty);
    void resolveNames(const QList<xcb_atom_t> &atoms);
    xcb_atom_t intern(const QByteArray &name);

    bool doWrite(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless);
    std::optional<xcb_timestamp_t> serverTime();
    void serveRequest(const xcb_selection_request_event_t *request);
    /// Tells \a requestor its conversion is done: into \a property, or refused with None.
    void notifyRequestor(
        xcb_window_t requestor, xcb_timestamp_t time, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property);
    bool convertFor(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool serveMultiple(xcb_window_t requestor, xcb_atom_t property);
    void continueTransfer(xcb_window_t window, xcb_atom_t property);
    void expireTransfers();
    void releaseRequestor(xcb_window_t requestor);

    void applyHandOverRole();
    void serveManagerRequest(const xcb_selection_request_event_t *request, xcb_atom_t property);
    void takeHandOver(const HandOver &handOver);

    Callbacks m_callbacks;
    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_window = XCB_NONE;
    uint8_t m_xfixesEvent = 0;
    qsizetype m_incrThreshold = 0;
    qsizetype m_incrChunk = 0;
    int m_wakeFd = -1;
    Atoms m_atoms;
    std::atomic<qint64> m_changeCount {0};
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_holdsManager {false};
    bool m_broken = false;

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_commands;
    std::thread m_thread;

    // Worker thread only from here on.
    QHash<QByteArray, xcb_atom_t> m_atomByName;
    QHash<xcb_atom_t, QByteArray> m_nameByAtom;
    Pending m_pending;
    // The change count a read started at; another owner since ends it.
    std::optional<qint64> m_readingChange;
    int m_nextTransferProperty = 0;
    bool m_timeSeen = false;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    xcb_window_t m_owner = XCB_NONE; // the selection's owner, as XFixes last told
    std::optional<xcb_timestamp_t> m_ownerLeftAt; // while no one took the selection since its owner left
    bool m_owning = false;
    xcb_timestamp_t m_ownedSince = XCB_CURRENT_TIME;
    QList<OwnedOffer> m_offers;
    std::vector<Transfer> m_transfers;
    bool m_acceptsHandOvers = false;
    qint64 m_handOverBound = 0;
    bool m_watchingManager = false;
    xcb_timestamp_t m_managerSince = XCB_CURRENT_TIME;
};

X11SelectionWorker::Connection::Connection(
    const QByteArray &displayName, Callbacks callbacks, const QByteArray &selection)
    : m_callbacks(std::move(callbacks))
{
    if (setUp(displayName, selection))
        m_thread = std::thread([this] { run(); });
}

X11SelectionWorker::Connection::~Connection()
{
    if (!m_conn)
        return;
    m_stop.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    // Commands that arrived too late still owe their callers an answer; with
    // m_stop set they fail at once.
    runCommands();
    // Closing the connection frees the window and gives up the selection.
    xcb_disconnect(m_conn);
    ::close(m_wakeFd);
}

bool X11SelectionWorker::Connection::setUp(const QByteArray &displayName, const QByteArray &selection)
{
    int screenNumber = 0;
    xcb_connection_t *conn = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(conn)) {
        qCWarning(lcX11Pasteboard) << "cannot connect to the X server" << displayName;
        // xcb_connect hands out an error object even on failure; it must be freed.
        xcb_disconnect(conn);
        return false;
    }
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(conn, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        qCWarning(lcX11Pasteboard) << "the X server lacks XFixes; clipboard changes cannot be watched";
        // Nothing was created on the server yet: closing the connection undoes it all.
        xcb_disconnect(conn);
        return false;
    }
    m_xfixesEvent = xfixes->first_event;
    // XFixes requires the version handshake before any other request.
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(conn, xcb_xfixes_query_version(conn, 5, 0), nullptr));

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (!version || screens.rem == 0) {
        qCWarning(lcX11Pasteboard) << "the X server gave no usable screen or XFixes version";
        xcb_disconnect(conn);
        return false;
    }

    const QByteArray names[] = {selection, "TARGETS", "MULTIPLE", "TIMESTAMP", "INCR", "ATOM_PAIR", "UTF8_STRING",
        "TEXT", "_QUILLBOX_TIME", "_QUILLBOX_SELECTION_0", "_QUILLBOX_SELECTION_1", "_QUILLBOX_SELECTION_2",
        "_QUILLBOX_SELECTION_3", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "MANAGER"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(conn, 0, static_cast<uint16_t>(names[i].size()), names[i].constData());
    xcb_atom_t atoms[std::size(names)] = {};
    bool interned = true;
    for (size_t i = 0; i < std::size(names); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn, cookies[i], nullptr));
        interned = interned && reply;
        atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    if (!interned) {
        qCWarning(lcX11Pasteboard) << "cannot intern the selection atoms";
        xcb_disconnect(conn);
        return false;
    }
    m_atoms.clipboard = atoms[0];
    m_atoms.targets = atoms[1];
    m_atoms.multiple = atoms[2];
    m_atoms.timestamp = atoms[3];
    m_atoms.incr = atoms[4];
    m_atoms.atomPair = atoms[5];
    m_atoms.utf8String = atoms[6];
    m_atoms.text = atoms[7];
    m_atoms.timeProperty = atoms[8];
    for (int i = 0; i < TransferProperties; ++i)
        m_atoms.transfer[i] = atoms[9 + i];
    m_atoms.clipboardManager = atoms[9 + TransferProperties];
    m_atoms.saveTargets = atoms[10 + TransferProperties];
    m_atoms.manager = atoms[11 + TransferProperties];
    for (size_t i = 0; i < std::size(names); ++i) {
        m_atomByName.insert(names[i], atoms[i]);
        m_nameByAtom.insert(atoms[i], names[i]);
    }

    // An unmapped input-only window: the requestor of our reads and the
    // owner of our writes. PropertyChange drives INCR and server timestamps.
    const xcb_window_t window = xcb_generate_id(conn);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_void_cookie_t created = xcb_create_window_checked(conn, XCB_COPY_FROM_PARENT, window, screens.data->root, -1,
        -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    if (Reply<xcb_generic_error_t> error {xcb_request_check(conn, created)}) {
        qCWarning(lcX11Pasteboard) << "cannot create the selection window, X error" << error->error_code;
        xcb_disconnect(conn);
        return false;
    }
    xcb_xfixes_select_selection_input(conn, window, m_atoms.clipboard,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);

    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        qCWarning(lcX11Pasteboard) << "cannot create the worker's wake-up descriptor";
        // The window dies with the connection.
        xcb_disconnect(conn);
        return false;
    }
    // Data up to the largest request goes in one property, larger data by
    // INCR; the headroom covers the ChangeProperty request's own header.
    const qsizetype maxRequestBytes = qsizetype(xcb_get_maximum_request_length(conn)) * 4;
    m_incrThreshold = std::max<qsizetype>(maxRequestBytes - 1024, 4096);
    m_incrChunk = std::min<qsizetype>(m_incrThreshold, MaxIncrChunk);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, m_atoms.clipboard), nullptr));
    m_owner = owner ? owner->owner : xcb_window_t(XCB_NONE);
    xcb_flush(conn);

    m_conn = conn;
    m_window = window;
    m_wakeFd = wakeFd;
    return true;
}

// ---- the worker loop ------------------------------------------------------

void X11SelectionWorker::Connection::run()
{
    while (!m_stop.load()) {
        runCommands();
        if (m_stop.load())
            break;
        dispatchPending();
        expireTransfers();
        if (!isBroken())
            xcb_flush(m_conn);
        waitForEvents(m_transfers.empty() ? -1 : 1000);
    }
}

void X11SelectionWorker::Connection::post(std::function<void()> command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void X11SelectionWorker::Connection::runCommands()
{
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard lock(m_mutex);
            if (m_commands.empty())
                return;
            command = std::move(m_commands.front());
            m_commands.pop_front();
        }
        command();
    }
}

bool X11SelectionWorker::Connection::isBroken()
{
    if (!m_broken && xcb_connection_has_error(m_conn)) {
        qCWarning(lcX11Pasteboard) << "the connection to the X server broke; the clipboard is unavailable";
        m_broken = true;
    }
    return m_broken;
}

void X11SelectionWorker::Connection::waitForEvents(int timeoutMs)
{
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {isBroken() ? -1 : xcb_get_file_descriptor(m_conn), POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) > 0 && (fds[0].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
    }
}

void X11SelectionWorker::Connection::dispatchPending()
{
    if (isBroken())
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
        dispatch(event);
        std::free(event);
    }
}

void X11SelectionWorker::Connection::drainQueued()
{
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_conn)) {
        dispatch(event);
        std::free(event);
    }
}

bool X11SelectionWorker::Connection::pumpUntil(Clock::time_point deadline, const std::function<bool()> &done)
{
    for (;;) {
        if (done())
            return true;
        if (m_stop.load() || isBroken() || superseded())
            return false;
        if (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
            dispatch(event);
            std::free(event);
            continue;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        xcb_flush(m_conn);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        waitForEvents(static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000)));
    }
}

void X11SelectionWorker::Connection::dispatch(const xcb_generic_event_t *event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == 0) {
        // Usually a requestor window that vanished mid-transfer: harmless.
        qCDebug(lcX11Pasteboard) << "X error" << reinterpret_cast<const xcb_generic_error_t *>(event)->error_code;
        return;
    }
    if (type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        // A destroyed owner window or a closed owner client leaves no owner.
        const xcb_window_t owner =
            notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : xcb_window_t(XCB_NONE);
        if (notify->selection == m_atoms.clipboard) {
            const xcb_window_t previous = std::exchange(m_owner, owner);
            const qint64 lost = m_changeCount.fetch_add(1, std::memory_order_relaxed);
            const bool left = owner == XCB_NONE && previous != XCB_NONE && previous != m_window;
            if (left)
                m_ownerLeftAt = notify->timestamp;
            else
                m_ownerLeftAt.reset();
            if (m_callbacks.changed)
                m_callbacks.changed();
            if (left && m_callbacks.ownerLeft)
                m_callbacks.ownerLeft(lost);
        } else if (notify->selection == m_atoms.clipboardManager && owner == XCB_NONE && m_acceptsHandOvers) {
            // The program that held the role is gone: the role is ours now.
            // Taking it needs a server time, which a command may wait for.
            post([this] { applyHandOverRole(); });
        }
        return;
    }
    switch (type) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        if (notify->requestor != m_window || notify->selection != m_atoms.clipboard)
            return;
        if (m_pending.active && !m_pending.notified && notify->target == m_pending.target &&
            (notify->property == m_pending.property || notify->property == XCB_NONE)) {
            m_pending.notified = true;
            m_pending.answer = notify->property;
        } else if (notify->property != XCB_NONE) {
            // A late answer to a read that gave up: drop what it left behind.
            xcb_delete_property(m_conn, m_window, notify->property);
        }
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->state == XCB_PROPERTY_DELETE) {
            continueTransfer(notify->window, notify->atom);
        } else if (notify->window == m_window) {
            if (m_pending.active && notify->atom == m_pending.property)
                ++m_pending.newValues;
            else if (notify->atom == m_atoms.timeProperty) {
                m_time = notify->time;
                m_timeSeen = true;
            }
        }
        return;
    }
    case XCB_SELECTION_REQUEST:
        serveRequest(reinterpret_cast<const xcb_selection_request_event_t *>(event));
        return;
    case XCB_SELECTION_CLEAR: {
        const auto *clear = reinterpret_cast<const xcb_selection_clear_event_t *>(event);
        if (clear->selection == m_atoms.clipboardManager && m_holdsManager.load() &&
            !isBefore(clear->time, m_managerSince)) {
            qCInfo(lcX11Pasteboard) << "another program took over the clipboard-manager role";
            m_holdsManager.store(false);
            return;
        }
        // A clear older than our latest ownership belongs to an earlier turn.
        if (clear->selection == m_atoms.clipboard && m_owning && !isBefore(clear->time, m_ownedSince)) {
            qCDebug(lcX11Pasteboard) << "another client took the clipboard; dropping our data";
            m_owning = false;
            m_offers.clear();
        }
        return;
    }
    default:
        return;
    }
}

// ---- reading --------------------------------------------------------------

X11SelectionWorker::ReadResult X11SelectionWorker::Connection::read(std::chrono::milliseconds timeout, qint64 maxBytes)
{
    if (!isConnected())
        return {};
    const auto deadline = Clock::now() + timeout;
    auto promise = std::make_shared<std::promise<ReadResult>>();
    std::future<ReadResult> future = promise->get_future();
    post([this, promise, deadline, maxBytes] {
        promise->set_value(m_stop.load() ? ReadResult {} : doRead(deadline, maxBytes));
    });
    if (future.wait_until(deadline + CallerMargin) != std::future_status::ready) {
        qCWarning(lcX11Pasteboard) << "clipboard read gave up after" << timeout.count() << "ms: the worker is busy";
        return {};
    }
    return future.get();
}

void X11SelectionWorker::Connection::startRead(std::chrono::milliseconds timeout, qint64 maxBytes, ReadCallback done)
{
    if (!isConnected()) {
        done({});
        return;
    }
    post([this, timeout, maxBytes, done = std::move(done)] {
        done(m_stop.load() ? ReadResult {} : doRead(Clock::now() + timeout, maxBytes));
    });
}

X11SelectionWorker::ReadResult X11SelectionWorker::Connection::doRead(
    Clock::time_point deadline, qint64 maxBytes, const QSet<QByteArray> *only)
{
    if (isBroken())
        return {};
    // XFixes keeps us told who owns the selection: catch up on its events
    // instead of asking the server. Should the owner change in between, the
    // conversions below still get a correct answer from the server.
    dispatchPending();
    if (m_owner == XCB_NONE)
        return {QList<PasteboardItem> {}};
    // Our own data needs no trip through the server (and a read must not
    // wait on a conversion that this very thread has to serve).
    if (m_owner == m_window && m_owning)
        return readOwnOffers(maxBytes);

    // A silent owner that takes the clipboard again and again must not keep
    // the next owner waiting: once the owner changes, this read is over.
    m_readingChange = m_changeCount.load(std::memory_order_relaxed);
    ReadResult result = readOwner(deadline, maxBytes, only);
    m_readingChange.reset();
    return result;
}

X11SelectionWorker::ReadResult X11SelectionWorker::Connection::readOwner(
    Clock::time_point deadline, qint64 maxBytes, const QSet<QByteArray> *only)
{
    // Real owners list a few dozen types; a hostile one may list hundreds of
    // thousands, each a name to look up. Only the first MaxTargets count.
    const Fetched targets = fetch(m_atoms.targets, deadline, MaxTargets * qint64(sizeof(xcb_atom_t)));
    if (targets.status == Status::Superseded)
        return supersededRead();
    if (targets.status == Status::TimedOut) {
        qCWarning(lcX11Pasteboard) << "the clipboard owner did not list its types in time";
        return {};
    }
    if (targets.status == Status::TooLarge)
        qCWarning(lcX11Pasteboard) << "the clipboard owner listed too many types; only the first" << MaxTargets
                                   << "are read";
    QList<QByteArray> names;
    if (targets.status != Status::Refused && targets.format == 32) {
        QList<xcb_atom_t> atoms(targets.data.size() / qsizetype(sizeof(xcb_atom_t)));
        std::memcpy(atoms.data(), targets.data.constData(), size_t(atoms.size()) * sizeof(xcb_atom_t));
        resolveNames(atoms);
        for (const xcb_atom_t atom : std::as_const(atoms))
            names.append(m_nameByAtom.value(atom));
    } else {
        // Owners too old to list TARGETS still serve text.
        names = {QByteArrayLiteral("UTF8_STRING"), QByteArrayLiteral("STRING")};
    }
    if (only)
        names.removeIf([only](const QByteArray &name) { return !only->contains(name); });

    // An owner that is slow or silent on one type keeps what it delivered
    // of the others: once the deadline has passed, every type not yet read
    // is logged as lost rather than the whole clipboard.
    QList<PasteboardItem::Representation> representations;
    QList<QByteArray> lost;
    bool timedOut = false;
    qint64 total = 0;
    for (const X11TypeMap::ReadRequest &request : X11TypeMap::planRead(names)) {
        if (timedOut) {
            lost.append(request.targets.first());
            continue;
        }
        for (const QByteArray &target : request.targets) {
            const Fetched fetched = fetch(intern(target), deadline, maxBytes - total);
            if (fetched.status == Status::TooLarge) {
                // What was read so far is dropped too: a clipboard over the
                // bound is refused whole, and its data is no use to anyone.
                qCWarning(lcX11Pasteboard)
                    << "the clipboard is too large: more than" << maxBytes << "bytes; stopped reading at" << target;
                return {std::nullopt, true};
            }
            if (fetched.status == Status::Superseded)
                return supersededRead();
            if (fetched.status == Status::TimedOut) {
                lost.append(target);
                timedOut = true;
                break;
            }
            if (fetched.status == Status::Refused)
                continue;
            total += fetched.data.size();
            resolveNames({fetched.type});
            if (auto data = X11TypeMap::decode(request.type, target, m_nameByAtom.value(fetched.type), fetched.data)) {
                representations.append({request.type, *data});
                break;
            }
        }
    }
    if (timedOut) {
        if (representations.isEmpty()) {
            qCWarning(lcX11Pasteboard) << "the clipboard owner delivered nothing in time; lost:" << lost;
            return {};
        }
        qCWarning(lcX11Pasteboard) << "the clipboard owner did not deliver every type in time; kept"
                                   << representations.size() << "types, lost:" << lost;
    }
    return {X11TypeMap::itemsFromRepresentations(representations)};
}

X11SelectionWorker::ReadResult X11SelectionWorker::Connection::supersededRead()
{
    qCDebug(lcX11Pasteboard) << "the clipboard changed while it was read; the new one is read next";
    ReadResult result;
    result.superseded = true;
    return result;
}

X11SelectionWorker::ReadResult X11SelectionWorker::Connection::readOwnOffers(qint64 maxBytes) const
{
    // What we wrote reads back as written, without the forms made up for others.
    QList<QByteArray> names;
    for (const OwnedOffer &offer : m_offers) {
        if (!offer.derived)
            names.append(offer.target);
    }
    QList<PasteboardItem::Representation> representations;
    for (const X11TypeMap::ReadRequest &request : X11TypeMap::planRead(names)) {
        for (const QByteArray &target : request.targets) {
            auto it = std::find_if(m_offers.cbegin(), m_offers.cend(),
                [&](const OwnedOffer &o) { return o.target == target && !o.derived; });
            if (it == m_offers.cend())
                continue;
            if (auto data = X11TypeMap::decode(request.type, target, target, it->data)) {
                representations.append({request.type, *data});
                break;
            }
        }
    }
    qint64 total = 0;
    for (const PasteboardItem::Representation &representation : std::as_const(representations))
        total += representation.second.size();
    if (total > maxBytes) {
        qCWarning(lcX11Pasteboard) << "the clipboard is too large: more than" << maxBytes << "bytes";
        return {std::nullopt, true};
    }
    return {X11TypeMap::itemsFromRepresentations(representations)};
}

X11SelectionWorker::Connection::Fetched X11SelectionWorker::Connection::fetch(
    xcb_atom_t target, Clock::time_point deadline, qint64 maxBytes)
{
    // Properties rotate so that a late answer to an abandoned conversion
    // cannot be taken for the answer to the current one.
    const xcb_atom_t property = m_atoms.transfer[m_nextTransferProperty];
    m_nextTransferProperty = (m_nextTransferProperty + 1) % TransferProperties;
    xcb_delete_property(m_conn, m_window, property);
    m_pending = Pending {true, target, property, false, XCB_NONE, 0};
    xcb_convert_selection(m_conn, m_window, m_atoms.clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(m_conn);

    Fetched result;
    const bool answered = pumpUntil(deadline, [this] { return m_pending.notified; });
    if (!answered) {
        m_pending.active = false;
        result.status = superseded() ? Status::Superseded : Status::TimedOut;
        return result;
    }
    if (m_pending.answer == XCB_NONE) {
        m_pending.active = false;
        return result;
    }
    // One unit past the bound tells an oversized value from one that fits;
    // the server then leaves the property alone rather than deleting it.
    const uint32_t boundUnits = static_cast<uint32_t>(std::clamp<qint64>(maxBytes / 4 + 1, 1, WholeProperty));
    Reply<xcb_get_property_reply_t> reply = getProperty(m_window, property, true, boundUnits);
    if (!reply || reply->type == XCB_NONE) {
        m_pending.active = false;
        return result;
    }
    if (reply->bytes_after > 0 || xcb_get_property_value_length(reply.get()) > maxBytes) {
        m_pending.active = false;
        xcb_delete_property(m_conn, m_window, property);
        // What fits is handed back: a list may be cut where data may not.
        result = {Status::TooLarge, propertyBytes(reply.get()).left(maxBytes), reply->type, reply->format};
        return result;
    }
    if (reply->type != m_atoms.incr) {
        m_pending.active = false;
        return {Status::Data, propertyBytes(reply.get()), reply->type, reply->format};
    }
    // The announced size is only a lower bound (owners may not know it), but
    // one already past the bound needs no chunk fetched to be refused.
    if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 &&
        *static_cast<const uint32_t *>(xcb_get_property_value(reply.get())) > maxBytes) {
        m_pending.active = false;
        result.status = Status::TooLarge;
        return result;
    }

    // INCR: deleting the announcement asked for the first chunk; each new
    // value is one chunk, and an empty one ends the transfer. Chunks go
    // straight from their replies into the result, so a large clipboard is
    // copied once and the memory of one reply serves the next.
    m_pending.newValues = 0;
    quint64 consumed = 0;
    QByteArray data("", 0);
    for (;;) {
        if (!pumpUntil(deadline, [&] { return m_pending.newValues > consumed; })) {
            m_pending.active = false;
            result.status = superseded() ? Status::Superseded : Status::TimedOut;
            return result;
        }
        consumed = m_pending.newValues;
        const qint64 left = maxBytes - data.size();
        const uint32_t leftUnits = static_cast<uint32_t>(std::clamp<qint64>(left / 4 + 1, 1, WholeProperty));
        Reply<xcb_get_property_reply_t> chunk = getProperty(m_window, property, true, leftUnits);
        if (!chunk) {
            m_pending.active = false;
            return result;
        }
        if (chunk->type == XCB_NONE)
            continue;
        const int length = xcb_get_property_value_length(chunk.get());
        if (chunk->bytes_after > 0 || length > left) {
            // An owner may send chunks without end. Leaving the chunk in
            // place asks for no more: the owner's transfer stalls and ends.
            m_pending.active = false;
            result.status = Status::TooLarge;
            result.data = data;
            return result;
        }
        result.type = chunk->type;
        result.format = chunk->format;
        if (length <= 0)
            break;
        data.append(static_cast<const char *>(xcb_get_property_value(chunk.get())), length);
    }
    m_pending.active = false;
    result.status = Status::Data;
    result.data = data;
    return result;
}

Reply<xcb_get_property_reply_t> X11SelectionWorker::Connection::getProperty(
    xcb_window_t window, xcb_atom_t property, bool remove, uint32_t maxUnits)
{
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxUnits), nullptr));
}

void X11SelectionWorker::Connection::resolveNames(const QList<xcb_atom_t> &atoms)
{
    QList<xcb_atom_t> unknown;
    QSet<xcb_atom_t> seen;
    for (const xcb_atom_t atom : atoms) {
        if (atom == XCB_NONE || m_nameByAtom.contains(atom) || seen.contains(atom))
            continue;
        seen.insert(atom);
        unknown.append(atom);
    }
    // Owners that invent fresh atoms on every copy must not grow the cache
    // for good; names forgotten are simply asked for again.
    if (m_nameByAtom.size() + unknown.size() > 16 * MaxTargets) {
        m_nameByAtom.clear();
        m_atomByName.clear();
        unknown.clear();
        seen.clear();
        for (const xcb_atom_t atom : atoms) {
            if (atom != XCB_NONE && !seen.contains(atom)) {
                seen.insert(atom);
                unknown.append(atom);
            }
        }
    }
    // Ask for all names at once: one round trip, however many types.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(size_t(unknown.size()));
    for (const xcb_atom_t atom : std::as_const(unknown))
        cookies.push_back(xcb_get_atom_name(m_conn, atom));
    for (qsizetype i = 0; i < unknown.size(); ++i) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_conn, cookies[size_t(i)], nullptr));
        if (!reply)
            continue;
        const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        m_nameByAtom.insert(unknown[i], name);
        m_atomByName.insert(name, unknown[i]);
    }
}

xcb_atom_t X11SelectionWorker::Connection::intern(const QByteArray &name)
{
    if (auto it = m_atomByName.constFind(name); it != m_atomByName.cend())
        return *it;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    if (!reply)
        return XCB_NONE;
    m_atomByName.insert(name, reply->atom);
    m_nameByAtom.insert(reply->atom, name);
    return reply->atom;
}

// ---- owning ---------------------------------------------------------------

bool X11SelectionWorker::Connection::write(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless)
{
    if (!isConnected())
        return false;
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> future = promise->get_future();
    post([this, promise, offers, whileOwnerless] {
        promise->set_value(!m_stop.load() && doWrite(offers, whileOwnerless));
    });
    if (future.wait_for(WriteLimit) != std::future_status::ready) {
        qCWarning(lcX11Pasteboard) << "clipboard write gave up: the worker is busy";
        return false;
    }
    return future.get();
}

bool X11SelectionWorker::Connection::doWrite(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless)
{
    if (isBroken())
        return false;
    std::optional<xcb_timestamp_t> time;
    if (whileOwnerless) {
        // Taken at the time the owner left: an application that copied
        // since holds a later time, and the server keeps it as the owner,
        // with no moment between asking and taking for it to be overrun.
        dispatchPending();
        if (m_owner != XCB_NONE || !m_ownerLeftAt)
            return false;
        time = m_ownerLeftAt;
    } else {
        // Ownership needs a real server time (not CurrentTime) so that
        // requests and clears from before it can be told apart.
        time = serverTime();
    }
    if (!time) {
        qCWarning(lcX11Pasteboard) << "no server timestamp; clipboard not written";
        return false;
    }
    QList<OwnedOffer> owned;
    owned.reserve(offers.size());
    for (const X11TypeMap::Offer &offer : offers) {
        const xcb_atom_t atom = intern(offer.target);
        if (atom != XCB_NONE)
            owned.append({offer.target, atom, offer.data, offer.derived});
    }

    const xcb_window_t newOwner = offers.isEmpty() ? xcb_window_t(XCB_NONE) : m_window;
    xcb_set_selection_owner(m_conn, newOwner, m_atoms.clipboard, *time);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms.clipboard), nullptr));
    if (!owner || owner->owner != newOwner) {
        // The server kept another owner (one with a newer time won): nothing
        // of ours changed, so the previous state stands as it was.
        qCWarning(lcX11Pasteboard) << "the X server did not hand us the clipboard";
        drainQueued();
        return false;
    }
    m_offers = owned;
    m_owning = !owned.isEmpty();
    m_ownedSince = *time;
    // The owner-change event came before the reply above: count it now, so
    // the change count has moved when the caller gets its answer.
    drainQueued();
    return true;
}

std::optional<xcb_timestamp_t> X11SelectionWorker::Connection::serverTime()
{
    // Appending nothing to a property still makes the server send a
    // PropertyNotify, stamped with its current time.
    m_timeSeen = false;
    xcb_change_property(m_conn, XCB_PROP_MODE_APPEND, m_window, m_atoms.timeProperty, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(m_conn);
    if (!pumpUntil(Clock::now() + ServerTimeLimit, [this] { return m_timeSeen; }))
        return std::nullopt;
    return m_time;
}

void X11SelectionWorker::Connection::serveRequest(const xcb_selection_request_event_t *request)
{
    // Obsolete clients name no property; the target then doubles as one.
    const xcb_atom_t property = request->property == XCB_NONE ? request->target : request->property;
    if (request->selection == m_atoms.clipboardManager && m_atoms.clipboardManager != XCB_NONE) {
        serveManagerRequest(request, property);
        return;
    }
    const bool current = m_owning && request->selection == m_atoms.clipboard && request->owner == m_window &&
        (request->time == XCB_CURRENT_TIME || !isBefore(request->time, m_ownedSince));
    bool served = false;
    if (current) {
        served = request->target == m_atoms.multiple ? serveMultiple(request->requestor, property)
                                                     : convertFor(request->requestor, request->target, property);
    }
    notifyRequestor(request->requestor, request->time, request->selection, request->target,
        served ? property : xcb_atom_t(XCB_NONE));
}

void X11SelectionWorker::Connection::notifyRequestor(
    xcb_window_t requestor, xcb_timestamp_t time, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = time;
    notify.requestor = requestor;
    notify.selection = selection;
    notify.target = target;
    notify.property = property;
    xcb_send_event(m_conn, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_flush(m_conn);
}

bool X11SelectionWorker::Connection::convertFor(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
    if (target == m_atoms.targets) {
        std::vector<xcb_atom_t> atoms {m_atoms.targets, m_atoms.timestamp, m_atoms.multiple};
        for (const OwnedOffer &offer : std::as_const(m_offers))
            atoms.push_back(offer.atom);
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
            static_cast<uint32_t>(atoms.size()), atoms.data());
        return true;
    }
    if (target == m_atoms.timestamp) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &m_ownedSince);
        return true;
    }
    // TEXT lets the owner choose the encoding: UTF-8.
    const xcb_atom_t wanted = target == m_atoms.text ? m_atoms.utf8String : target;
    auto it = std::find_if(m_offers.cbegin(), m_offers.cend(), [&](const OwnedOffer &o) { return o.atom == wanted; });
    if (it == m_offers.cend())
        return false;
    const QByteArray &data = it->data;
    if (data.size() <= m_incrThreshold) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, requestor, property, wanted, 8,
            static_cast<uint32_t>(data.size()), data.constData());
        return true;
    }
    // Too large for one request: announce the size and hand out chunks as
    // the requestor deletes the property.
    if (requestor != m_window) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_conn, requestor, XCB_CW_EVENT_MASK, &mask);
    }
    const uint32_t size = static_cast<uint32_t>(std::min<qsizetype>(data.size(), UINT32_MAX));
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, requestor, property, m_atoms.incr, 32, 1, &size);
    std::erase_if(m_transfers, [&](const Transfer &t) { return t.requestor == requestor && t.property == property; });
    m_transfers.push_back({requestor, property, wanted, data, 0, Clock::now()});
    return true;
}

bool X11SelectionWorker::Connection::serveMultiple(xcb_window_t requestor, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply = getProperty(requestor, property, false);
    if (!reply || reply->format != 32)
        return false;
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    std::vector<xcb_atom_t> pairs(values, values + reply->value_len);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        // MULTIPLE inside MULTIPLE would recurse; refuse it like any unknown target.
        if (pairs[i] == m_atoms.multiple || !convertFor(requestor, pairs[i], pairs[i + 1]))
            pairs[i + 1] = XCB_NONE;
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32,
        static_cast<uint32_t>(pairs.size()), pairs.data());
    return true;
}

void X11SelectionWorker::Connection::continueTransfer(xcb_window_t window, xcb_atom_t property)
{
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
        [&](const Transfer &t) { return t.requestor == window && t.property == property; });
    if (it == m_transfers.end())
        return;
    const qsizetype length = std::min(m_incrChunk, it->data.size() - it->offset);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, property, it->type, 8, static_cast<uint32_t>(length),
        it->data.constData() + it->offset);
    it->offset += length;
    it->lastActivity = Clock::now();
    if (length == 0) {
        // The empty chunk just written ends the transfer.
        m_transfers.erase(it);
        releaseRequestor(window);
    }
    xcb_flush(m_conn);
}

void X11SelectionWorker::Connection::expireTransfers()
{
    const auto now = Clock::now();
    std::vector<xcb_window_t> abandoned;
    std::erase_if(m_transfers, [&](const Transfer &t) {
        if (now - t.lastActivity < IncrIdleLimit)
            return false;
        qCWarning(lcX11Pasteboard) << "a clipboard reader stopped taking data; transfer abandoned";
        abandoned.push_back(t.requestor);
        return true;
    });
    for (const xcb_window_t window : abandoned)
        releaseRequestor(window);
}

void X11SelectionWorker::Connection::releaseRequestor(xcb_window_t requestor)
{
    if (requestor == m_window)
        return;
    const bool busy = std::any_of(
        m_transfers.cbegin(), m_transfers.cend(), [&](const Transfer &t) { return t.requestor == requestor; });
    if (busy)
        return;
    // Stop watching a window that is not ours once we no longer feed it.
    const uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_conn, requestor, XCB_CW_EVENT_MASK, &mask);
}

// ---- taking hand-overs ------------------------------------------------------

void X11SelectionWorker::Connection::setAcceptsHandOvers(bool accepts, qint64 maxBytes)
{
    if (!isConnected())
        return;
    post([this, accepts, maxBytes] {
        m_acceptsHandOvers = accepts;
        m_handOverBound = maxBytes;
        applyHandOverRole();
    });
}

void X11SelectionWorker::Connection::applyHandOverRole()
{
    if (isBroken() || m_stop.load())
        return;
    if (m_acceptsHandOvers && !m_watchingManager) {
        // Told when the role is left free, so that it is taken then.
        xcb_xfixes_select_selection_input(m_conn, m_window, m_atoms.clipboardManager,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        m_watchingManager = true;
    }
    if (m_acceptsHandOvers == m_holdsManager.load())
        return;
    Reply<xcb_get_selection_owner_reply_t> current(
        xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms.clipboardManager), nullptr));
    if (!current)
        return;
    if (m_acceptsHandOvers && current->owner != XCB_NONE) {
        // A desktop's own daemon keeps the clipboard of applications that
        // quit: it is left to it, and we keep only what its owner leaves.
        qCInfo(lcX11Pasteboard) << "another program holds the clipboard-manager role; leaving it there";
        return;
    }
    const std::optional<xcb_timestamp_t> time = serverTime();
    if (!time)
        return;
    if (!m_acceptsHandOvers) {
        if (current->owner == m_window)
            xcb_set_selection_owner(m_conn, XCB_NONE, m_atoms.clipboardManager, *time);
        m_holdsManager.store(false);
        xcb_flush(m_conn);
        return;
    }
    xcb_set_selection_owner(m_conn, m_window, m_atoms.clipboardManager, *time);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms.clipboardManager), nullptr));
    if (!owner || owner->owner != m_window) {
        qCInfo(lcX11Pasteboard) << "could not take the clipboard-manager role";
        return;
    }
    m_managerSince = *time;
    m_holdsManager.store(true);
    // The manager convention: clients waiting for a manager learn of it
    // from this message on the root window.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = screen->root;
    message.type = m_atoms.manager;
    message.data.data32[0] = *time;
    message.data.data32[1] = m_atoms.clipboardManager;
    message.data.data32[2] = m_window;
    xcb_send_event(m_conn, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&message));
    xcb_flush(m_conn);
    qCInfo(lcX11Pasteboard) << "took the clipboard-manager role: applications that quit hand their clipboard over";
}

void X11SelectionWorker::Connection::serveManagerRequest(
    const xcb_selection_request_event_t *request, xcb_atom_t property)
{
    const bool current = m_holdsManager.load() && request->owner == m_window &&
        (request->time == XCB_CURRENT_TIME || !isBefore(request->time, m_managerSince));
    if (current && request->target == m_atoms.saveTargets) {
        // Answered once the clipboard is read: the owner waits for that
        // before it quits. Not read here, as this may run inside a read.
        const HandOver handOver {request->requestor, request->property, request->time};
        post([this, handOver] { takeHandOver(handOver); });
        return;
    }
    bool served = false;
    if (current && request->target == m_atoms.targets) {
        const xcb_atom_t atoms[] = {m_atoms.targets, m_atoms.timestamp, m_atoms.saveTargets};
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
            uint32_t(std::size(atoms)), atoms);
        served = true;
    } else if (current && request->target == m_atoms.timestamp) {
        xcb_change_property(
            m_conn, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32, 1, &m_managerSince);
        served = true;
    }
    notifyRequestor(request->requestor, request->time, request->selection, request->target,
        served ? property : xcb_atom_t(XCB_NONE));
}

void X11SelectionWorker::Connection::takeHandOver(const HandOver &handOver)
{
    bool taken = false;
    if (!m_stop.load() && !isBroken() && m_acceptsHandOvers) {
        dispatchPending();
        if (m_owner == m_window && m_owning) {
            taken = true; // the clipboard is ours already
        } else if (m_owner != XCB_NONE) {
            // The owner may name the types worth keeping; none named, all are.
            std::optional<QSet<QByteArray>> only;
            if (handOver.property != XCB_NONE) {
                Reply<xcb_get_property_reply_t> listed = getProperty(handOver.requestor, handOver.property, false);
                if (listed && listed->format == 32 && listed->value_len > 0) {
                    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(listed.get()));
                    const QList<xcb_atom_t> atoms(values, values + std::min<uint32_t>(listed->value_len, MaxTargets));
                    resolveNames(atoms);
                    only.emplace();
                    for (const xcb_atom_t atom : atoms)
                        only->insert(m_nameByAtom.value(atom));
                }
            }
            const qint64 changeCount = m_changeCount.load(std::memory_order_relaxed);
            ReadResult read = doRead(Clock::now() + HandOverReadLimit, m_handOverBound, only ? &*only : nullptr);
            if (read.tooLarge)
                qCInfo(lcX11Pasteboard) << "a clipboard handed over was too large to take";
            if (read.items && !read.items->isEmpty() && !read.superseded) {
                taken = true;
                if (m_callbacks.handedOver)
                    m_callbacks.handedOver(changeCount, std::move(*read.items));
            }
        }
    }
    // Success names a property; a request that named none gets the target,
    // as for any requestor that names no property.
    const xcb_atom_t property =
        taken ? (handOver.property != XCB_NONE ? handOver.property : m_atoms.saveTargets) : xcb_atom_t(XCB_NONE);
    if (!isBroken())
        notifyRequestor(handOver.requestor, handOver.time, m_atoms.clipboardManager, m_atoms.saveTargets, property);
}

// ---- the public face ------------------------------------------------------

X11SelectionWorker::X11SelectionWorker(const QByteArray &displayName, Callbacks callbacks, const QByteArray &selection)
    : m_connection(std::make_unique<Connection>(displayName, std::move(callbacks), selection))
{ }

X11SelectionWorker::~X11SelectionWorker() = default;

bool X11SelectionWorker::isConnected() const
{
    return m_connection->isConnected();
}

qint64 X11SelectionWorker::changeCount() const
{
    return m_connection->changeCount();
}

X11SelectionWorker::ReadResult X11SelectionWorker::read(std::chrono::milliseconds timeout, qint64 maxBytes)
{
    return m_connection->read(timeout, maxBytes);
}

void X11SelectionWorker::startRead(std::chrono::milliseconds timeout, qint64 maxBytes, ReadCallback done)
{
    m_connection->startRead(timeout, maxBytes, std::move(done));
}

bool X11SelectionWorker::write(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless)
{
    return m_connection->write(offers, whileOwnerless);
}

void X11SelectionWorker::setAcceptsHandOvers(bool accepts, qint64 maxBytes)
{
    m_connection->setAcceptsHandOvers(accepts, maxBytes);
}

bool X11SelectionWorker::holdsHandOverRole() const
{
    return m_connection->holdsManager();
}

} // namespace quillbox
