#pragma once

#include "ui/sets/SetsEditorDelegate.h"

#include <QDialog>

class QPushButton;

namespace quillbox {

class ListTable;

/// The clipboard sets editor: the sets in a list table, a Duplicate button,
/// and OK and Cancel. It edits a copy of the sets; the owner takes
/// editedSets() when the window was accepted.
class SetsEditorWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit SetsEditorWindow(QWidget *parent = nullptr);
    ~SetsEditorWindow() override;

    /// Starts editing \a sets.
    void edit(const QList<ClipboardSet> &sets);
    /// The sets as confirmed; the table's blank rows dropped.
    [[nodiscard]] QList<EditedSet> editedSets();

    [[nodiscard]] ListTable *table() const { return m_table; }
    [[nodiscard]] QPushButton *duplicateButton() const { return m_duplicateButton; }
    [[nodiscard]] SetsEditorDelegate &delegate() { return m_delegate; }

private:
    SetsEditorDelegate m_delegate;
    ListTable *m_table = nullptr;
    QPushButton *m_duplicateButton = nullptr;
};

} // namespace quillbox
