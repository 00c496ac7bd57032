/*
 * Puts an explanatory hint above a ListTable and loads the rules into it. The table's behaviour
 * comes from m_delegate, which edit prepares before it starts the model.
 */
#include "ui/rules/ApplicationRulesTable.h"

#include "ui/lists/ListTable.h"
#include "ui/lists/ListTableModel.h"

#include <QCborMap>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace quillbox {

ApplicationRulesTable::ApplicationRulesTable(QWidget *parent)
    : QWidget(parent)
    , m_table(new ListTable(this))
{
    setObjectName(QStringLiteral("applicationRules"));
    auto *hint = new QLabel(tr("How Quillbox treats the clipboards of each application: "
                               "\"Do Not Save\" keeps them only until Quillbox quits, \"Ignore\" never takes "
                               "them, \"Always\" takes them even when they are marked as passwords or "
                               "transient. A set sends them to that set."),
        this);
    hint->setWordWrap(true);
    m_table->view()->verticalHeader()->setDefaultSectionSize(24);
    m_table->view()->setIconSize(QSize(20, 20));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hint);
    layout->addWidget(m_table);
}

ApplicationRulesTable::~ApplicationRulesTable() = default;

// Works on copies of the rules, so the caller's list stays as it was.
void ApplicationRulesTable::edit(const QList<QCborValue> &rules, const QStringList &setTitles)
{
    // The delegate needs the titles that the set column offers, since it turns the chosen position
    // back into a name.
    m_delegate.setTitles = setTitles;
    // The window's form: a missing "set" reads as no set.
    QList<QCborValue> entries;
    for (const QCborValue &rule : rules) {
        QCborMap entry = rule.toMap();
        // Only a missing key is filled in; a "set" already there is kept.
        if (!entry.contains(QStringLiteral("set")))
            entry.insert(QStringLiteral("set"), 0);
        entries.append(entry);
    }
    m_table->model()->start(entries, ApplicationRulesDelegate::columns(setTitles), &m_delegate);
    m_table->fitColumns();
    // These widths come after fitColumns so that they win for the icon and the name; the other
    // columns keep their fitted widths.
    m_table->view()->setColumnWidth(0, 28);
    m_table->view()->setColumnWidth(1, 200);
}

} // namespace quillbox
