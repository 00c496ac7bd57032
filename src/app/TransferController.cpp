/*
 * Turns a clipboard into a file or a printed page. The dispatcher's two signals carry an index
 * into the current set; the index methods check it and pass the entry, with its folder, to the
 * record methods, which other callers can also use for other sets. Those work on their own copy,
 * load its contents first, then open a dialog through a replaceable hook inside the presenter's
 * modal run. Export looks the clipboard up again after the dialog, because the set can change
 * while it is open.
 */
#include "app/TransferController.h"

#include "app/AppLog.h"
#include "app/DialogPresenter.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "core/transfer/ClipboardExport.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/transfer/ClipboardPrinter.h"

#include <QRegularExpression>

namespace quillbox {

namespace {

// Longest name offered, in QString characters. Four times as many, 160, are examined first, so
// text that shrinks in cleaning can still fill it.
constexpr int kSuggestedNameLength = 40;

} // namespace

TransferController::TransferController(ClipboardSetManager &sets, StoreFiles &files, ClipboardDispatcher &dispatcher,
    StartupDialogs &dialogs, DialogPresenter &presenter, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_files(files)
    , m_dialogs(dialogs)
    , m_presenter(presenter)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_hooks.chooseExportFile = [](const QList<ExportFormat> &formats, const QString &name, QWidget *over) {
        return ExportFileDialog::choose(formats, name, over);
    };
    m_hooks.print = [](QPrinter &printer, const PrintContent &content, QWidget *over) {
        return ClipboardPrinter::printWithDialog(printer, content, over);
    };
    connect(&dispatcher, &ClipboardDispatcher::exportRequested, this, &TransferController::exportClipboard);
    connect(&dispatcher, &ClipboardDispatcher::printRequested, this, &TransferController::printClipboard);
}

TransferController::~TransferController() = default;

QString TransferController::suggestedFileName(const ClipboardEntry &record)
{
    // A label wins over the text, whatever its length.
    QString name = record.hasLabel() ? record.label() : record.displayText();
    // Only letters, digits and a few harmless marks: a name from a clipboard
    // never becomes a path or a hidden file.
    static const QRegularExpression unwanted(QStringLiteral("[^\\w .,()-]+"));
    // The first cut keeps a huge text clipboard from being searched whole. A run of unwanted
    // characters, line breaks included, becomes one space and simplified() merges neighbouring
    // spaces: "a/b:  c" gives "a b c".
    name = name.left(kSuggestedNameLength * 4).replace(unwanted, QStringLiteral(" ")).simplified();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // The cut can fall just after a word and leave a space at the end, which trimmed() takes off.
    // A text made up of unwanted characters is empty by now and gets the fixed name.
    name = name.left(kSuggestedNameLength).trimmed();
    return name.isEmpty() ? QStringLiteral("Clipboard") : name;
}

void TransferController::exportClipboard(int index)
{
    if (index >= 0 && index < m_sets.clipboards().size())
        exportRecord(
            m_sets.clipboards().at(index), m_files.gCurrentClipboardSetPath(), m_sets.clipboardSetsCurrentName());
}

void TransferController::exportRecord(const ClipboardEntry &found, const QString &folder, const QString &currentSet)
{
    // A copy: \a found may be an element of the list the chooser lets change.
    ClipboardEntry record = found;
    // Taken before the dialog opens, since the position may no longer name this clipboard
    // afterwards.
    const quint64 identity = record.identity();
    if (!m_files.getItemsFromPathIfNeeded(record, folder)) {
        m_dialogs.inform(QStringLiteral("Cannot export clipboard"),
            QStringLiteral("The clipboard's contents cannot be read."), [] {});
        return;
    }
    const QList<ExportFormat> formats = ExportFormats::available(record);
    std::optional<ExportFileDialog::Choice> choice;
    // The lambda fills a local by reference and the code below reads it at once, so this relies on
    // runModal returning after the dialog has been answered. Cancelling leaves choice empty and
    // nothing is written.
    m_presenter.runModal(
        [&](QWidget *parent) { choice = m_hooks.chooseExportFile(formats, suggestedFileName(record), parent); });
    if (choice && !currentSet.isEmpty()) {
        // The chooser let the program run: the clipboard may have been
        // edited, moved or deleted meanwhile.
        const int index = m_sets.indexOfClipboard(currentSet, identity);
        if (index < 0) {
            qCInfo(lcApp) << "the clipboard being exported is gone; nothing written";
            m_dialogs.inform(QStringLiteral("Cannot export clipboard"),
                QStringLiteral("The clipboard was deleted, or its set left, while the file was chosen."), [] {});
            return;
        }
        // The fresh entry replaces the copy, so an edit made during the dialog is what gets
        // exported. With no set name given, the copy taken at the start is written instead.
        record = m_sets.clipboards().at(index);
    }
    if (choice) {
        QString problem;
        if (!ClipboardExport::write(record, m_files, choice->format, choice->path, problem, folder)) {
            qCWarning(lcApp).noquote() << "cannot export a clipboard to" << choice->path << ":" << problem;
            m_dialogs.inform(
                QStringLiteral("Cannot export clipboard"), QStringLiteral("%1: %2.").arg(choice->path, problem), [] {});
        }
    }
}

void TransferController::printClipboard(int index)
{
    if (index >= 0 && index < m_sets.clipboards().size())
        printRecord(m_sets.clipboards().at(index), m_files.gCurrentClipboardSetPath());
}

void TransferController::printRecord(const ClipboardEntry &found, const QString &folder)
{
    ClipboardEntry record = found;
    // A picture is read from its items, which live in its own set's folder.
    m_files.getItemsFromPathIfNeeded(record, folder);
    // The result of loading is not checked above; what stops a print is a picture that came out
    // null.
    const PrintContent content = PrintContent::of(record, m_files);
    if (content.kind == PrintContent::Kind::Image && content.image.isNull()) {
        m_dialogs.inform(
            QStringLiteral("Cannot print clipboard"), QStringLiteral("The clipboard's picture cannot be read."), [] {});
        return;
    }
    m_presenter.runModal([&](QWidget *parent) { m_hooks.print(*m_printer, content, parent); });
}

} // namespace quillbox
