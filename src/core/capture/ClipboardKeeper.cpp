#include "core/capture/ClipboardKeeper.h"

#include "core/capture/CaptureLog.h"
#include "core/capture/ClipboardCapture.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Pasteboard.h"

#include <algorithm>

namespace quillbox {

ClipboardKeeper::ClipboardKeeper(Pasteboard &pasteboard, ClipboardCapture &capture, ClipboardSetManager &sets,
    StoreFiles &files, std::function<bool()> running, QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_capture(capture)
    , m_sets(sets)
    , m_files(files)
    , m_running(std::move(running))
{
    connect(&m_pasteboard, &Pasteboard::ownerLeft, this, &ClipboardKeeper::ownerLeft);
    connect(&m_pasteboard, &Pasteboard::handedOver, this, &ClipboardKeeper::handedOver);
}

void ClipboardKeeper::setKeeping(bool keeping)
{
    m_keeping = keeping;
    m_pasteboard.setAcceptsHandOvers(keeping, m_capture.readBound());
}

void ClipboardKeeper::handedOver(qint64 changeCount, const QList<PasteboardItem> &items)
{
    if (!m_keeping || !m_running())
        return;
    m_capture.takeHandedOver(changeCount, items);
}

void ClipboardKeeper::ownerLeft(qint64 lostChangeCount)
{
    if (!m_keeping || !m_running())
        return;
    const std::optional<quint64> identity = m_capture.recordOfChange(lostChangeCount);
    if (!identity) {
        qCInfo(lcCapture) << "the clipboard's owner went away; its clipboard was not saved, so it stays empty";
        return;
    }
    ClipboardList &clipboards = m_sets.clipboards();
    const auto record = std::find_if(clipboards.begin(), clipboards.end(),
        [&](const ClipboardEntry &entry) { return entry.identity() == *identity; });
    if (record == clipboards.end()) {
        qCInfo(lcCapture) << "the clipboard's owner went away; its record is no longer in the current set";
        return;
    }
    if (record->noSave()) {
        qCInfo(lcCapture) << "the clipboard's owner went away; its clipboard is not to be saved, so it stays empty";
        return;
    }
    if (!m_files.getItemsFromPathIfNeeded(*record) || !record->items()) {
        qCWarning(lcCapture) << "the clipboard's owner went away; its record's items cannot be read";
        return;
    }
    const QList<PasteboardItem> items = record->items()->asTypeMap();
    if (items.isEmpty())
        return;
    // Ours: capture is told before the write, as a pasteboard may announce
    // the change while it is being written.
    // The owner's leaving is counted already; the write is the next change.
    const qint64 ownChange = m_pasteboard.changeCount() + 1;
    const bool wasIgnoring = m_capture.ignoreNextNewPasteboardItem();
    m_capture.setIgnoreNextNewPasteboardItem(true);
    if (!m_pasteboard.keepItems(items)) {
        m_capture.setIgnoreNextNewPasteboardItem(wasIgnoring);
        qCInfo(lcCapture) << "the clipboard's owner went away; another application copied since, or the "
                             "clipboard could not be taken";
        return;
    }
    if (m_capture.ignoreNextNewPasteboardItem()) {
        // Not announced yet: capture passes over the change the write made by
        // its count instead. "The next one" would be the user's copy, should
        // it come before capture looked again, and so would the count now: a
        // copy may have followed the write before it returned.
        m_capture.setIgnoreNextNewPasteboardItem(wasIgnoring);
        m_capture.setPasteboardChangeCount(std::max(m_capture.pasteboardChangeCount(), ownChange));
    }
    qCInfo(lcCapture) << "the clipboard's owner went away; serving its clipboard from the history";
}

} // namespace quillbox
