#pragma once

#include "ui/rules/ApplicationRulesWindow.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace quillbox {

class ApplicationRulesTable;
class ClipboardSetManager;
class VXPrefs;
class Workspace;

/// Shows the application rules from the tray and keeps every change: the
/// rules are written to the preferences file at once and capture and pasting
/// follow them from then on.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class ApplicationRulesController final : public QObject
{
    Q_OBJECT
public:
    ApplicationRulesController(ClipboardSetManager &sets, VXPrefs &prefs, Workspace &workspace,
        std::function<void()> rulesChanged, QObject *parent = nullptr);
    ~ApplicationRulesController() override;

    /// Opens the rules window on the stored rules.
    void showApplicationRules();
    /// Starts \a table on the stored rules with this controller's chooser and storing.
    void startTable(ApplicationRulesTable &table);
    [[nodiscard]] ApplicationRulesWindow *window() const { return m_window.get(); }
    /// What the add button asks; by default the chooser of open and installed applications.
    void setChooser(std::function<QStringList()> chooser) { m_chooser = std::move(chooser); }

private:
    [[nodiscard]] QStringList chooseApplications();
    void store(const QList<QCborValue> &rules);

    ClipboardSetManager &m_sets;
    VXPrefs &m_prefs;
    Workspace &m_workspace;
    std::function<void()> m_rulesChanged;
    std::function<QStringList()> m_chooser;
    std::unique_ptr<ApplicationRulesWindow> m_window;
};

} // namespace quillbox
