/*
 * Links the rules table in the preferences window to the rule array kept in the preferences.
 * Refreshing fills the table from that array and from the set titles; edits come back through
 * callbacks installed on attaching, are stored as a whole array and then announced to the owner.
 * Attaching has to come first, since without a table a refresh does nothing.
 */
#include "app/ApplicationRulesController.h"

#include "app/AppLog.h"
#include "core/preferences/InstalledApplications.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/rules/ApplicationChooserDialog.h"
#include "ui/rules/ApplicationRulesTable.h"

#include <QCborArray>

namespace quillbox {

const QString ApplicationRulesController::kTabTitle = QStringLiteral("Applications");

ApplicationRulesController::ApplicationRulesController(ClipboardSetManager &sets, VXPrefs &prefs, Workspace &workspace,
    std::function<void()> rulesChanged, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_prefs(prefs)
    , m_workspace(workspace)
    , m_rulesChanged(std::move(rulesChanged))
{ }

ApplicationRulesController::~ApplicationRulesController() = default;

void ApplicationRulesController::attachTo(PreferencesWindow &window)
{
    // The pointer doubles as the attached flag, so a second call adds nothing, even for another
    // window.
    if (m_table)
        return;
    // The window owns the tab from here on.
    m_table = new ApplicationRulesTable;
    window.addPane(m_table, kTabTitle);
    ApplicationRulesDelegate &delegate = m_table->delegate();
    // Both callbacks capture this controller, so it must still exist whenever the table calls
    // them.
    delegate.chooseApplications = [this] { return chooseApplications(); };
    delegate.store = [this](const QList<QCborValue> &rules) { store(rules); };
}

void ApplicationRulesController::refresh()
{
    if (!m_table)
        return;
    QStringList setTitles;
    for (const SetMenuEntry &entry : m_sets.setMenus().gApplicationSpecificPreferencesSetMenu)
        setTitles.append(entry.title);
    // A stored value that is not an array reads as an empty one, which gives a table without
    // rules.
    QList<QCborValue> rules;
    for (const QCborValue rule : m_prefs.objectForKey(QString(PreferenceKeys::exclusionApplicationArray)).toArray())
        rules.append(rule);
    m_table->edit(rules, setTitles);
}

QStringList ApplicationRulesController::chooseApplications()
{
    // A chooser that was set replaces the dialog entirely, so no window opens.
    if (m_chooser)
        return m_chooser();
    ApplicationChooserDialog chooser(m_workspace.openApplications(),
        InstalledApplications::list(Paths::applicationFolders()), m_table ? m_table->window() : nullptr);
    // Cancelling yields an empty list, the same result as choosing nothing.
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPaths() : QStringList();
}

void ApplicationRulesController::store(const QList<QCborValue> &rules)
{
    QCborArray array;
    for (const QCborValue &rule : rules)
        array.append(rule);
    // The new array replaces the old one, so a rule missing from the list is dropped.
    m_prefs.setObject(array, QString(PreferenceKeys::exclusionApplicationArray));
    // A failed write is only logged; the owner is still notified below.
    if (!m_prefs.synchronize())
        qCWarning(lcApp) << "the application rules could not be written";
    if (m_rulesChanged)
        m_rulesChanged();
}

} // namespace quillbox
