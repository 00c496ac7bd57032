/*
 * Asks for the file to export to and settles which format the answer means. choose() runs the
 * dialog and passes its raw answer to choiceFor(), which needs no dialog and can be called on its
 * own.
 */
#include "ui/transfer/ExportFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace quillbox {

ExportFileDialog::Choice ExportFileDialog::choiceFor(
    const QString &fileName, const QString &selectedFilter, const QList<ExportFormat> &formats)
{
    const std::optional<ExportFormat> named = ExportFormats::forFileName(fileName);
    if (named && formats.contains(*named))
        return {fileName, *named};
    // The first format is the fallback when no filter matches, and Clipboard when the list is
    // empty.
    ExportFormat format = formats.value(0, ExportFormat::Clipboard);
    for (const ExportFormat candidate : formats) {
        if (ExportFormats::filter(candidate) == selectedFilter)
            format = candidate;
    }
    // The extension is added to the whole name: "a.x" with a filter whose extension is "y" becomes
    // "a.x.y" when "x" names none of the offered formats.
    return {fileName + QLatin1Char('.') + ExportFormats::extension(format), format};
}

std::optional<ExportFileDialog::Choice> ExportFileDialog::choose(
    const QList<ExportFormat> &formats, const QString &suggestedName, QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Quillbox Export Clipboard"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Export Clipboard"));
    QStringList filters;
    for (const ExportFormat format : formats)
        filters.append(ExportFormats::filter(format));
    dialog.setNameFilters(filters);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be unset or name a folder that was never created; the home folder
    // then takes its place.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    dialog.setDirectory(folder);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return choiceFor(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter(), formats);
}

} // namespace quillbox
