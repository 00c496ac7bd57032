#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace quillbox {

class ApplicationRulesTable;
class ClipboardSetManager;
class PreferencesWindow;
class VXPrefs;
class Workspace;

/// The application rules as a tab of the preferences window. Every change
/// is written to the preferences file at once; capture and pasting follow
/// the rules when the window closes and the preferences are read again.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class ApplicationRulesController final : public QObject
{
    Q_OBJECT
public:
    static const QString kTabTitle; ///< "Applications"

    ApplicationRulesController(ClipboardSetManager &sets, VXPrefs &prefs, Workspace &workspace,
        std::function<void()> rulesChanged, QObject *parent = nullptr);
    ~ApplicationRulesController() override;

    /// Adds the rules tab to \a window, once.
    void attachTo(PreferencesWindow &window);
    /// Shows the stored rules, with the sets as they are now.
    void refresh();
    /// The tab, once attached.
    [[nodiscard]] ApplicationRulesTable *table() const { return m_table; }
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
    ApplicationRulesTable *m_table = nullptr;
};

} // namespace quillbox
