#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>

#include <memory>

namespace quillbox {

class X11SelectionWorker;

/// The general pasteboard on X11: the CLIPBOARD selection; or the PRIMARY
/// selection, which some terminals paste from.
///
/// All X traffic runs on a worker thread with a connection of its own (see
/// X11SelectionWorker), so a hung clipboard owner costs a read its timeout
/// and never blocks Qt's connection or the GUI thread's event loop.
/// changeCount() counts selection-owner changes reported by XFixes,
/// including our own writes; reading it makes no X request.
///
/// readItems() and writeItems() may be called from any thread; changed()
/// and the answers of startReadingItemsUpTo() come on the thread this object
/// lives in.
class X11Pasteboard : public Pasteboard
{
    Q_OBJECT
public:
    enum class Selection { Clipboard, Primary };

    /// Connects to \a displayName, or to $DISPLAY when empty.
    explicit X11Pasteboard(const QByteArray &displayName = {}, QObject *parent = nullptr);
    X11Pasteboard(const QByteArray &displayName, Selection selection, QObject *parent = nullptr);
    ~X11Pasteboard() override;
    X11Pasteboard(const X11Pasteboard &) = delete;
    X11Pasteboard &operator=(const X11Pasteboard &) = delete;

    /// False when the X server could not be reached; every read then
    /// answers std::nullopt and every write false.
    [[nodiscard]] bool isConnected() const;

    [[nodiscard]] qint64 changeCount() const override;
    [[nodiscard]] std::optional<QList<PasteboardItem>> readItems(
        std::chrono::milliseconds timeout = DefaultReadTimeout) override;
    [[nodiscard]] BoundedRead readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes) override;
    void startReadingItemsUpTo(
        std::chrono::milliseconds timeout, qint64 maxBytes, QObject *context, ReadDone done) override;
    bool writeItems(const QList<PasteboardItem> &items) override;
    bool keepItems(const QList<PasteboardItem> &items) override;
    /// Holds the freedesktop clipboard-manager role (CLIPBOARD_MANAGER and
    /// its SAVE_TARGETS) while accepting, unless another program does.
    void setAcceptsHandOvers(bool accepts, qint64 maxBytes = MaxReadBytes) override;
    /// Whether this program holds that role now.
    [[nodiscard]] bool holdsHandOverRole() const;

private:
    Selection m_selection = Selection::Clipboard;
    std::unique_ptr<X11SelectionWorker> m_worker;
};

} // namespace quillbox
