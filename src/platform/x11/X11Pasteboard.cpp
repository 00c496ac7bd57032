#include "platform/x11/X11Pasteboard.h"

#include "platform/x11/X11SelectionWorker.h"
#include "platform/x11/X11TypeMap.h"

#include <QPointer>

namespace quillbox {

X11Pasteboard::X11Pasteboard(const QByteArray &displayName, QObject *parent)
    : X11Pasteboard(displayName, Selection::Clipboard, parent)
{ }

X11Pasteboard::X11Pasteboard(const QByteArray &displayName, Selection selection, QObject *parent)
    : Pasteboard(parent)
{
    // The callbacks run on the worker thread; queueing them to this object
    // delivers the signals on our thread, in the order they happened, and
    // drops them if we are gone by then.
    X11SelectionWorker::Callbacks callbacks;
    callbacks.changed = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
    };
    callbacks.ownerLeft = [this](qint64 lost) {
        QMetaObject::invokeMethod(
            this, [this, lost] { Q_EMIT ownerLeft(lost); }, Qt::QueuedConnection);
    };
    callbacks.handedOver = [this](qint64 changeCount, QList<PasteboardItem> items) {
        QMetaObject::invokeMethod(
            this, [this, changeCount, items = std::move(items)] { Q_EMIT handedOver(changeCount, items); },
            Qt::QueuedConnection);
    };
    m_selection = selection;
    m_worker = std::make_unique<X11SelectionWorker>(displayName, std::move(callbacks),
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
    return {std::move(result.items), result.tooLarge, result.superseded};
}

void X11Pasteboard::startReadingItemsUpTo(
    std::chrono::milliseconds timeout, qint64 maxBytes, QObject *context, ReadDone done)
{
    // The answer comes on the worker thread: it is queued to this object,
    // and handed on only if the caller's context still exists by then.
    const QPointer<QObject> guard(context);
    m_worker->startRead(
        timeout, maxBytes, [this, guard, done = std::move(done)](X11SelectionWorker::ReadResult result) {
            QMetaObject::invokeMethod(
                this,
                [guard, done, result = std::move(result)]() mutable {
                    if (guard)
                        done({std::move(result.items), result.tooLarge, result.superseded});
                },
                Qt::QueuedConnection);
        });
}

bool X11Pasteboard::writeItems(const QList<PasteboardItem> &items)
{
    return m_worker->write(X11TypeMap::offersFor(items));
}

bool X11Pasteboard::keepItems(const QList<PasteboardItem> &items)
{
    return m_worker->write(X11TypeMap::offersFor(items), true);
}

void X11Pasteboard::setAcceptsHandOvers(bool accepts, qint64 maxBytes)
{
    // Applications hand over only their CLIPBOARD.
    if (m_selection == Selection::Clipboard)
        m_worker->setAcceptsHandOvers(accepts, maxBytes);
}

bool X11Pasteboard::holdsHandOverRole() const
{
    return m_worker->holdsHandOverRole();
}

} // namespace quillbox
