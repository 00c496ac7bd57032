#pragma once

#include "core/transfer/ExportFormat.h"
#include "ui/transfer/ExportFileDialog.h"
#include "ui/transfer/PrintContent.h"

#include <QObject>
#include <QPrinter>

#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class DialogPresenter;
class StartupDialogs;
class StoreFiles;

/// Export and print in the running program: carries out the dispatcher's
/// "Export..." and "Print..." with the desktop's file chooser and print
/// dialog, presented as the note window and the editor are: a grid on screen
/// stays up behind the dialog and gets the focus back, otherwise the
/// application in front does.
class TransferController final : public QObject
{
    Q_OBJECT
public:
    /// The dialogs, replaceable so tests answer them without a user.
    struct Hooks
    {
        /// Where the clipboard goes and as what; std::nullopt when cancelled.
        /// The dialogs open over the window given, when there is one.
        std::function<std::optional<ExportFileDialog::Choice>(const QList<ExportFormat> &, const QString &, QWidget *)>
            chooseExportFile;
        /// Asks and prints; false when cancelled or failed.
        std::function<bool(QPrinter &, const PrintContent &, QWidget *)> print;
    };

    TransferController(ClipboardSetManager &sets, StoreFiles &files, ClipboardDispatcher &dispatcher,
        StartupDialogs &dialogs, DialogPresenter &presenter, QObject *parent = nullptr);
    ~TransferController() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    /// Asks for a file and writes the clipboard at \a index of the current set to it.
    void exportClipboard(int index);
    /// Prints the clipboard at \a index of the current set, through the print dialog.
    void printClipboard(int index);
    /// The same for \a record of the set whose folder is \a folder, such as
    /// a clipboard the search found in another set. With \a currentSet, the
    /// record of the current set of that name: it is found again once the
    /// file is chosen, and nothing is written when it has gone.
    void exportRecord(const ClipboardEntry &record, const QString &folder, const QString &currentSet = {});
    void printRecord(const ClipboardEntry &record, const QString &folder);

    /// The name an export file is offered under: the label, else the first
    /// words of the text, else "Clipboard"; never a path.
    [[nodiscard]] static QString suggestedFileName(const ClipboardEntry &record);

private:
    ClipboardSetManager &m_sets;
    StoreFiles &m_files;
    StartupDialogs &m_dialogs;
    DialogPresenter &m_presenter;
    Hooks m_hooks;
    /// The program's shared print settings: what the user chose stays.
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace quillbox
