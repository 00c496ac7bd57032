#pragma once

#include <QDialog>

namespace quillbox {

class ApplicationRulesTable;

/// The application rules in a window of their own; every change is kept as
/// it is made, so the window only closes.
class ApplicationRulesWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit ApplicationRulesWindow(QWidget *parent = nullptr);
    ~ApplicationRulesWindow() override;

    [[nodiscard]] ApplicationRulesTable *rules() const { return m_rules; }

private:
    ApplicationRulesTable *m_rules = nullptr;
};

} // namespace quillbox
