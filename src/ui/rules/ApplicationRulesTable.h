#pragma once

#include "ui/rules/ApplicationRulesDelegate.h"

#include <QWidget>

namespace quillbox {

class ListTable;

/// The application rules as a table of their own: one row per application
/// with its capture, paste and set rules. It can stand in a window or a tab.
class ApplicationRulesTable final : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationRulesTable(QWidget *parent = nullptr);
    ~ApplicationRulesTable() override;

    /// Starts editing \a rules (normalised entries); the set column offers \a setTitles.
    void edit(const QList<QCborValue> &rules, const QStringList &setTitles);

    [[nodiscard]] ListTable *table() const { return m_table; }
    [[nodiscard]] ApplicationRulesDelegate &delegate() { return m_delegate; }

private:
    ApplicationRulesDelegate m_delegate;
    ListTable *m_table = nullptr;
};

} // namespace quillbox
