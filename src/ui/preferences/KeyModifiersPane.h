#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace quillbox {

class PreferencesModel;

/// The Key Modifiers tab: for each paste function, the modifier keys that
/// choose it when held during a click in the grid, and a mark on rows that
/// share their keys with another.
class KeyModifiersPane final : public QWidget
{
    Q_OBJECT
public:
    explicit KeyModifiersPane(PreferencesModel &model, QWidget *parent = nullptr);

    /// The check box of \a row (window order) and \a column (Ctrl, Alt, Super, Shift).
    [[nodiscard]] QCheckBox *box(int row, int column) const { return m_rows.at(row).boxes.at(column); }
    void refresh();

private:
    struct Row
    {
        QList<QCheckBox *> boxes;
        QLabel *warning = nullptr;
    };
    void boxToggled(int row);

    PreferencesModel &m_model;
    QList<Row> m_rows;
    QLabel *m_duplicates = nullptr;
};

} // namespace quillbox
