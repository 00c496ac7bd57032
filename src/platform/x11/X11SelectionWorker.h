#pragma once

#include "platform/x11/X11TypeMap.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

/// The CLIPBOARD selection on a private xcb connection, served by one
/// worker thread that owns every X call after construction.
///
/// Why a thread of its own: a selection owner is another process and may
/// be slow, hung or gone. Qt's connection belongs to the GUI thread, so
/// asking through it would freeze the GUI until the owner answered. Here
/// the worker waits, bounded by each read's deadline, while callers block
/// only on a future that gives up at the same deadline, or not at all
/// (startRead).
///
/// The worker loop polls two descriptors: the X connection and an eventfd
/// that callers use to hand it commands (read, write). A read runs as one
/// command that pumps events until its conversions are done; the pump
/// keeps serving our own selection meanwhile, so reading while we own the
/// selection, or while another client reads from us, cannot deadlock.
/// XFixes owner-change events bump an atomic counter, so changeCount()
/// costs no X round trip.
///
/// While hand-overs are accepted the worker also holds CLIPBOARD_MANAGER
/// (unless another program does) and answers SAVE_TARGETS: it reads the
/// quitting owner's clipboard, hands it to its callback and only then lets
/// the owner go, which is what the owner waits for.
class X11SelectionWorker
{
public:
    struct ReadResult
    {
        std::optional<QList<PasteboardItem>> items;
        bool tooLarge = false;
        bool superseded = false; // the owner changed during the read
    };
    using ChangeCallback = std::function<void()>;
    using ReadCallback = std::function<void(ReadResult)>;
    /// All run on the worker thread.
    struct Callbacks
    {
        /// After each owner change has been counted.
        ChangeCallback changed;
        /// After changed(), when an owner other than us went away and left
        /// no owner; with the change count its contents had.
        std::function<void(qint64 lostChangeCount)> ownerLeft;
        /// A quitting owner's clipboard, read for its hand-over, before the
        /// owner is told it may go.
        std::function<void(qint64 changeCount, QList<PasteboardItem> items)> handedOver;
    };

    /// Connects to \a displayName (empty: $DISPLAY) and starts the worker
    /// for the selection named \a selection; isConnected() tells whether
    /// that worked.
    X11SelectionWorker(const QByteArray &displayName, Callbacks callbacks,
        const QByteArray &selection = QByteArrayLiteral("CLIPBOARD"));
    ~X11SelectionWorker();
    X11SelectionWorker(const X11SelectionWorker &) = delete;
    X11SelectionWorker &operator=(const X11SelectionWorker &) = delete;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] qint64 changeCount() const;

    /// Reads the selection, giving up at \a timeout (no items). Once the
    /// owner has given more than \a maxBytes in all, the read stops and
    /// answers tooLarge; an owner may send without end, so no read is
    /// unbounded. A new owner ends the read at once (superseded): the
    /// clipboard it was reading is gone. Callable from any thread.
    [[nodiscard]] ReadResult read(std::chrono::milliseconds timeout, qint64 maxBytes);
    /// The same read without waiting for it: \a done runs on the worker
    /// thread with the answer, \a timeout counted from when the worker
    /// starts the read. Callable from any thread.
    void startRead(std::chrono::milliseconds timeout, qint64 maxBytes, ReadCallback done);

    /// Takes the selection and serves \a offers; an empty list gives the
    /// selection up (no owner). Returns once the change is counted. With
    /// \a whileOwnerless, only while the selection is still without owner
    /// since its owner left: false once another client has taken it.
    bool write(const QList<X11TypeMap::Offer> &offers, bool whileOwnerless = false);

    /// Takes CLIPBOARD_MANAGER when no other program holds it (and again
    /// whenever it is left free), reading hand-overs up to \a maxBytes; or
    /// gives it up. Returns at once; callable from any thread.
    void setAcceptsHandOvers(bool accepts, qint64 maxBytes);
    /// Whether we hold CLIPBOARD_MANAGER now.
    [[nodiscard]] bool holdsHandOverRole() const;

private:
    class Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace quillbox
