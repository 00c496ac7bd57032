#pragma once

#include "platform/PasteboardItem.h"

#include <QObject>

#include <functional>

namespace quillbox {

class ClipboardCapture;
class ClipboardSetManager;
class Pasteboard;
class StoreFiles;

/// Keeps the clipboard alive once the application that copied it is gone.
///
/// On Linux the clipboard lives in the application that copied: when it
/// quits, nothing is left to paste. While keeping is on, the clipboard an
/// owner leaves behind is served again from its record, with every type it
/// was captured with, until another application copies; and applications
/// that hand their clipboard over as they quit have it captured first. A
/// clipboard that capture declined (an ignored application, a concealed or
/// transient one, one too large) or whose record is "Do Not Save" is never
/// brought back: a password manager that clears or quits leaves nothing.
class ClipboardKeeper final : public QObject
{
    Q_OBJECT
public:
    /// \a running tells whether the program captures now; while it does
    /// not, nothing is served or taken.
    ClipboardKeeper(Pasteboard &pasteboard, ClipboardCapture &capture, ClipboardSetManager &sets, StoreFiles &files,
        std::function<bool()> running, QObject *parent = nullptr);

    /// Follows the preference; hand-overs are accepted while on, each read
    /// up to what capture would read.
    void setKeeping(bool keeping);
    [[nodiscard]] bool isKeeping() const { return m_keeping; }

private:
    void ownerLeft(qint64 lostChangeCount);
    void handedOver(qint64 changeCount, const QList<PasteboardItem> &items);

    Pasteboard &m_pasteboard;
    ClipboardCapture &m_capture;
    ClipboardSetManager &m_sets;
    StoreFiles &m_files;
    std::function<bool()> m_running;
    bool m_keeping = false;
};

} // namespace quillbox
