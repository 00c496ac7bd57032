#pragma once

#include "platform/PasteboardItem.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace quillbox {

/// A pasteboard: the system's general one or a named one.
///
/// Contract (checked by the pasteboard contract suite for every backend):
/// - changeCount() grows by at least one each time the contents change,
///   whoever changed them, and never otherwise. It is cheap: callers may
///   poll it four times a second.
/// - readItems() returns every item with every representation that yields
///   data, in the owner's order; items without any data are left out. It
///   gives up after \a timeout: what arrived by then is returned (the types
///   lost are logged), and std::nullopt when nothing did; an empty
///   pasteboard is an empty list.
/// - readItemsUpTo() is readItems() that stops once the owner has offered
///   more than \a maxBytes in all: it then answers tooLarge and no items,
///   having kept no more than about \a maxBytes in memory.
/// - startReadingItemsUpTo() is readItemsUpTo() for callers that must not
///   wait (the capture tick on the GUI thread): it answers through \a done,
///   exactly once, on the thread this object lives in, and never once
///   \a context is gone. A pasteboard whose data is in memory may answer
///   inside the call; one that asks another process answers from the event
///   loop later, and the thread that started the read keeps running meanwhile.
/// - A read of another process's data gives up as soon as the contents
///   change under it (superseded, no items): what it was reading is gone,
///   and the new contents are another read's.
/// - writeItems() replaces the contents with \a items (an empty list
///   clears it) and bumps changeCount(). It answers false when the platform
///   refused, in which case the contents are unchanged.
/// - changed() is emitted, on the thread the object lives in, soon after
///   changeCount() moved, for every move: callers can rely on it and need
///   no poll to notice a change.
/// - ownerLeft() follows the changed() of an owner that went away (quit,
///   crashed, or gave the contents up) and left the pasteboard empty; it
///   names the change count the contents had. Our own writes never cause it,
///   nor does another owner taking over.
/// - While hand-overs are accepted, an application that hands its contents
///   over as it quits has them read (up to the bound given) and announced by
///   handedOver() with the change count they had, before it goes; where
///   another program already takes hand-overs, none come.
class Pasteboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pasteboard() override = default;

    static constexpr std::chrono::milliseconds DefaultReadTimeout {2000};
    /// The most any read takes in: an owner may offer data without end.
    static constexpr qint64 MaxReadBytes = qint64(512) * 1024 * 1024;

    [[nodiscard]] virtual qint64 changeCount() const = 0;
    [[nodiscard]] virtual std::optional<QList<PasteboardItem>> readItems(
        std::chrono::milliseconds timeout = DefaultReadTimeout) = 0;
    virtual bool writeItems(const QList<PasteboardItem> &items) = 0;

    struct BoundedRead
    {
        std::optional<QList<PasteboardItem>> items; // std::nullopt: no answer in time, too large, or superseded
        bool tooLarge = false;
        bool superseded = false;
    };
    using ReadDone = std::function<void(BoundedRead)>;
    /// Pasteboards whose data is already in memory just measure it; one
    /// that fetches from another process must stop fetching at the bound.
    [[nodiscard]] virtual BoundedRead readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes)
    {
        std::optional<QList<PasteboardItem>> items = readItems(timeout);
        qint64 total = 0;
        for (const PasteboardItem &item : items.value_or(QList<PasteboardItem>()))
            for (const PasteboardItem::Representation &representation : item.representations())
                total += representation.second.size();
        if (total > maxBytes)
            return {std::nullopt, true};
        return {std::move(items), false};
    }
    /// Pasteboards that never wait answer at once, through the same path.
    virtual void startReadingItemsUpTo(
        std::chrono::milliseconds timeout, qint64 maxBytes, QObject *context, ReadDone done)
    {
        BoundedRead read = readItemsUpTo(timeout, maxBytes);
        if (context)
            done(std::move(read));
    }

    /// writeItems() for what an owner that went away leaves behind: only
    /// while no one has taken the pasteboard since ownerLeft(), so that a
    /// copy made meanwhile is never overwritten; false otherwise.
    virtual bool keepItems(const QList<PasteboardItem> &items) { return writeItems(items); }
    /// Starts or stops taking the contents that quitting applications hand
    /// over, each read up to \a maxBytes. Pasteboards without such a
    /// convention ignore it.
    virtual void setAcceptsHandOvers(bool accepts, qint64 maxBytes = MaxReadBytes)
    {
        Q_UNUSED(accepts);
        Q_UNUSED(maxBytes);
    }

Q_SIGNALS:
    void changed();
    void ownerLeft(qint64 lostChangeCount);
    void handedOver(qint64 changeCount, const QList<PasteboardItem> &items);
};

} // namespace quillbox
