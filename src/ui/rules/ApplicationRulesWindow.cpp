/*
 * Wraps an ApplicationRulesTable in a dialog with a single Close button; there is nothing to
 * confirm or undo here.
 */
#include "ui/rules/ApplicationRulesWindow.h"

#include "ui/rules/ApplicationRulesTable.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace quillbox {

ApplicationRulesWindow::ApplicationRulesWindow(QWidget *parent)
    : QDialog(parent)
    , m_rules(new ApplicationRulesTable(this))
{
    setObjectName(QStringLiteral("applicationRulesWindow"));
    setWindowTitle(tr("Application Rules"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_rules);
    layout->addWidget(buttons);
    resize(640, 360);
    // Close has the reject role, so the button box reports it as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ApplicationRulesWindow::~ApplicationRulesWindow() = default;

} // namespace quillbox
