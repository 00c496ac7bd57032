#pragma once

#include "core/transfer/ExportFormat.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace quillbox {

/// The desktop's file chooser for an export: the kinds of file the clipboard
/// can be written as (a Quillbox clipboard first), starting in the user's
/// documents folder.
namespace ExportFileDialog {

struct Choice
{
    QString path;
    ExportFormat format = ExportFormat::Clipboard;
};

/// The file name a choice of \a selectedFilter and typed \a fileName comes to:
/// the kind the name's extension says when it is one of \a formats, else the
/// filter's kind, whose extension is then added.
[[nodiscard]] Choice choiceFor(
    const QString &fileName, const QString &selectedFilter, const QList<ExportFormat> &formats);

/// Asks where to write a clipboard that can be written as \a formats; the
/// name starts as \a suggestedName. std::nullopt when the user cancels.
[[nodiscard]] std::optional<Choice> choose(
    const QList<ExportFormat> &formats, const QString &suggestedName, QWidget *parent = nullptr);

} // namespace ExportFileDialog

} // namespace quillbox
