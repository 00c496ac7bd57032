/*
 * Runs a separate X client with its own connection and thread, so it can answer selection requests
 * while the test thread is busy or blocked. The constructor connects, resolves atoms and starts
 * the thread; run() then waits for events and hands them to serve(), sendChunk() or
 * saveAnswered(). Calls from the test thread send their requests on the same connection, and
 * results come back through atomics or the request log guarded by a mutex. The public class
 * forwards to this client.
 */
#include "TestSelectionOwner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace quillbox::test {

// Without an X server the object still exists but has no window and no thread, and taking a
// selection or handing over reports failure.
class TestSelectionOwner::Client
{
public:
    Client(QList<Target> targets, bool answers)
        : m_targets(std::move(targets))
        , m_answers(answers)
    {
        // xcb_connect does not return null on failure; the error state tells, and even a failed
        // connection has to go to xcb_disconnect.
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = intern("CLIPBOARD");
        m_targetsAtom = intern("TARGETS");
        m_incrAtom = intern("INCR");
        // m_atoms keeps the order of m_targets, so index i means the same target in both; serve()
        // relies on that.
        for (const Target &target : m_targets)
            m_atoms.push_back(intern(target.name));
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Started last, because run() uses the atoms and the wake descriptor set up above.
        m_thread = std::thread([this] { run(); });
    }

    ~Client()
    {
        // Not joinable when the connection failed, since the constructor then returned before
        // creating the descriptor and the thread.
        if (m_thread.joinable()) {
            m_stop = true;
            const uint64_t one = 1;
            // run() sleeps in poll without a timeout, so the flag alone would not end it. The
            // counter is never read back, so the descriptor stays readable and a write just before
            // poll still wakes the thread.
            [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
            m_thread.join();
            ::close(m_wakeFd);
        }
        xcb_disconnect(m_conn);
    }

    bool takeOwnership()
    {
        if (xcb_connection_has_error(m_conn))
            return false;
        xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
        // Flushed here because the serving thread may be asleep in poll, leaving the request in
        // the buffer. True means it was sent; no reply is awaited.
        xcb_flush(m_conn);
        return true;
    }

    bool takeSelection(const QByteArray &selection)
    {
        if (xcb_connection_has_error(m_conn))
            return false;
        xcb_set_selection_owner(m_conn, m_window, intern(selection), XCB_CURRENT_TIME);
        xcb_flush(m_conn);
        return true;
    }

    std::optional<bool> handOver(const QList<QByteArray> &targets, int timeoutMs)
    {
        if (xcb_connection_has_error(m_conn))
            return std::nullopt;
        xcb_atom_t property = XCB_NONE;
        if (!targets.isEmpty()) {
            property = intern("QUILLBOX_TEST_SAVE");
            std::vector<xcb_atom_t> atoms;
            for (const QByteArray &target : targets)
                atoms.push_back(intern(target));
            // With format 32 the length counts atoms, not bytes: two targets give 2. The list sits
            // on this client's own window, where the manager reads it through the property named
            // in the request.
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, property, XCB_ATOM_ATOM, 32,
                static_cast<uint32_t>(atoms.size()), atoms.data());
        }
        // Reset before the request goes out, or the answer to an earlier call would end the wait.
        // m_saveTargets must be set by then too, as saveAnswered() matches on it.
        m_saveAnswer.store(Unanswered);
        m_saveTargets = intern("SAVE_TARGETS");
        xcb_convert_selection(m_conn, m_window, intern("CLIPBOARD_MANAGER"), m_saveTargets, property, XCB_CURRENT_TIME);
        xcb_flush(m_conn);
        // Looks every 5 ms, so a timeout of 10000 allows 2000 looks; a timeout of zero gives
        // std::nullopt without looking.
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            const int answer = m_saveAnswer.load();
            if (answer != Unanswered)
                return answer == Taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    QList<QByteArray> requested() const
    {
        // Returns a copy made under the lock, since serve() may be appending.
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

    qint64 endlessBytesSent() const { return m_endlessSent.load(); }

    // Only before takeOwnership(): the serving thread reads the list unlocked.
    void listJunkTargets(int count)
    {
        // Sends every request before reading the first reply, so a large count does not cost a
        // round trip per name as repeated calls of intern() would.
        std::vector<xcb_intern_atom_cookie_t> cookies;
        cookies.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "QUILLBOX_JUNK_" + QByteArray::number(i);
            cookies.push_back(xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(name.size()), name.constData()));
        }
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_conn, cookie, nullptr);
            if (reply)
                m_junk.push_back(reply->atom);
            std::free(reply);
        }
    }

private:
    xcb_atom_t intern(const QByteArray &name)
    {
        // Blocks for the reply. The 0 lets the server create an atom that does not exist yet; a
        // failed request gives XCB_NONE.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return atom;
    }

    void run()
    {
        while (!m_stop) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
                // The top bit marks events sent by another client with SendEvent, as a selection
                // owner's answer is; unmasked, such a SelectionNotify would match no case.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    serve(reinterpret_cast<xcb_selection_request_event_t *>(event));
                else if (type == XCB_PROPERTY_NOTIFY)
                    sendChunk(reinterpret_cast<xcb_property_notify_event_t *>(event));
                else if (type == XCB_SELECTION_NOTIFY)
                    saveAnswered(reinterpret_cast<xcb_selection_notify_event_t *>(event));
                std::free(event);
            }
            xcb_flush(m_conn);
            pollfd fds[2] = {{xcb_get_file_descriptor(m_conn), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            ::poll(fds, 2, -1);
        }
    }

    void serve(const xcb_selection_request_event_t *request)
    {
        {
            // Logged before deciding whether to answer, so requests left unanswered are recorded
            // too.
            std::lock_guard lock(m_mutex);
            m_requested.append(nameOf(request->target));
        }
        if (!m_answers)
            return;
        bool served = false;
        if (request->target == m_targetsAtom) {
            // TARGETS names itself first: two targets and 100 junk atoms make 103 entries.
            std::vector<xcb_atom_t> list {m_targetsAtom};
            list.insert(list.end(), m_atoms.begin(), m_atoms.end());
            list.insert(list.end(), m_junk.begin(), m_junk.end());
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32,
                static_cast<uint32_t>(list.size()), list.data());
            served = true;
        }
        // Skipped once TARGETS was served. A target without data leaves served false and ends in
        // the refusal below.
        for (size_t i = 0; i < m_atoms.size() && !served; ++i) {
            const Target &target = m_targets[qsizetype(i)];
            if (m_atoms[i] == request->target && target.silent)
                return;
            if (m_atoms[i] == request->target && target.endless) {
                // Chunks are driven by the reader deleting the property, so that event must be
                // selected before the property is written, or a quick delete could be missed and
                // the transfer stall. Event masks are kept per client, so the reader's own is
                // unaffected.
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(m_conn, request->requestor, XCB_CW_EVENT_MASK, &mask);
                // An announced size of one byte: the size is a lower bound only.
                const uint32_t size = 1;
                xcb_change_property(
                    m_conn, XCB_PROP_MODE_REPLACE, request->requestor, request->property, m_incrAtom, 32, 1, &size);
                m_endless.push_back({request->requestor, request->property, m_atoms[i]});
                served = true;
                break;
            }
            if (m_atoms[i] != request->target || !target.data)
                continue;
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, request->property, m_atoms[i], 8,
                static_cast<uint32_t>(target.data->size()), target.data->constData());
            served = true;
        }
        xcb_selection_notify_event_t notify {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        // A property of XCB_NONE tells the requestor that the conversion was refused.
        notify.property = served ? request->property : xcb_atom_t(XCB_NONE);
        xcb_send_event(m_conn, 0, request->requestor, 0, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_conn);
    }

    void saveAnswered(const xcb_selection_notify_event_t *notify)
    {
        // The server itself sends XCB_NONE when the selection has no owner, so a missing manager
        // counts as Refused.
        if (notify->target == m_saveTargets.load() && notify->requestor == m_window)
            m_saveAnswer.store(notify->property != XCB_NONE ? Taken : Refused);
    }

    void sendChunk(const xcb_property_notify_event_t *notify)
    {
        // Writing a chunk raises a notify as well, with the new-value state; reacting to it would
        // replace chunks nobody had read.
        if (notify->state != XCB_PROPERTY_DELETE)
            return;
        for (const Endless &transfer : m_endless) {
            if (transfer.requestor != notify->window || transfer.property != notify->atom)
                continue;
            // An empty chunk would end an INCR transfer, so a full one goes out each time. The
            // first delete is that of the INCR announcement; after three deletes the total is 3 *
            // 65536 = 196608.
            const QByteArray chunk(EndlessChunk, 'x');
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                static_cast<uint32_t>(chunk.size()), chunk.constData());
            m_endlessSent += chunk.size();
            xcb_flush(m_conn);
            return;
        }
    }

    QByteArray nameOf(xcb_atom_t atom)
    {
        // The name in the reply has no terminating null, hence the explicit length. A failed
        // lookup gives an empty name.
        xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, atom), nullptr);
        QByteArray name;
        if (reply)
            name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    QList<Target> m_targets;
    bool m_answers;
    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targetsAtom = XCB_NONE;
    xcb_atom_t m_incrAtom = XCB_NONE;
    struct Endless
    {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
    };
    // Used by the serving thread alone, so it needs no lock.
    std::vector<Endless> m_endless;
    std::vector<xcb_atom_t> m_junk;
    std::atomic<qint64> m_endlessSent {0};
    std::vector<xcb_atom_t> m_atoms;
    enum { Unanswered, Taken, Refused };
    std::atomic<int> m_saveAnswer {Unanswered};
    std::atomic<xcb_atom_t> m_saveTargets {XCB_NONE};
    int m_wakeFd = -1;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requested;
};

TestSelectionOwner::TestSelectionOwner(QList<Target> targets, bool answers)
    : m_client(std::make_unique<Client>(std::move(targets), answers))
{ }

// Defined here because unique_ptr needs the complete Client to destroy it.
TestSelectionOwner::~TestSelectionOwner() = default;

bool TestSelectionOwner::takeOwnership()
{
    return m_client->takeOwnership();
}

bool TestSelectionOwner::takeSelection(const QByteArray &selection)
{
    return m_client->takeSelection(selection);
}

std::optional<bool> TestSelectionOwner::handOver(const QList<QByteArray> &targets, int timeoutMs)
{
    return m_client->handOver(targets, timeoutMs);
}

QList<QByteArray> TestSelectionOwner::requestedTargets() const
{
    return m_client->requested();
}

void TestSelectionOwner::listJunkTargets(int count)
{
    m_client->listJunkTargets(count);
}

qint64 TestSelectionOwner::endlessBytesSent() const
{
    return m_client->endlessBytesSent();
}

} // namespace quillbox::test
