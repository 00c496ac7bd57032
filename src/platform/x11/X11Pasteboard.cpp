#include "platform/x11/X11Pasteboard.h"

#include "platform/x11/X11SelectionWorker.h"
#include "platform/x11/X11TypeMap.h"

namespace quillbox {

X11Pasteboard::X11Pasteboard(const QByteArray &displayName, QObject *parent)
    : X11Pasteboard(displayName, Selection::Clipboard, parent)
{ }

X11Pasteboard::X11Pasteboard(const QByteArray &displayName, Selection selection, QObject *parent)
    : Pasteboard(parent)
{
    // The callback runs on the worker thread; queueing it to this object
    // delivers changed() on our thread and drops it if we are gone by then.
    m_worker = std::make_unique<X11SelectionWorker>(
        displayName,
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
        },
        selection == Selection::Primary ? QByteArrayLiteral("PRIMARY") : QByteArrayLiteral("CLIPBOARD"));
}

// The worker is stopped and joined before the QObject goes away, so no
// callback can run against a half-destroyed object.
X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::isConnected() const
{
    return m_worker->isConnected();
}

qint64 X11Pasteboard::changeCount() const
{
    return m_worker->changeCount();
}

std::optional<QList<PasteboardItem>> X11Pasteboard::readItems(std::chrono::milliseconds timeout)
{
    return m_worker->read(timeout, MaxReadBytes).items;
}

Pasteboard::BoundedRead X11Pasteboard::readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes)
{
    X11SelectionWorker::ReadResult result = m_worker->read(timeout, maxBytes);
    return {std::move(result.items), result.tooLarge};
}

bool X11Pasteboard::writeItems(const QList<PasteboardItem> &items)
{
    return m_worker->write(X11TypeMap::offersFor(items));
}

} // namespace quillbox
