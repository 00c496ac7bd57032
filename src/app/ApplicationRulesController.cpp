#include "app/ApplicationRulesController.h"

#include "app/AppLog.h"
#include "core/preferences/InstalledApplications.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/Workspace.h"
#include "ui/rules/ApplicationChooserDialog.h"
#include "ui/rules/ApplicationRulesTable.h"

#include <QCborArray>

namespace quillbox {

ApplicationRulesController::ApplicationRulesController(ClipboardSetManager &sets, VXPrefs &prefs, Workspace &workspace,
    std::function<void()> rulesChanged, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_prefs(prefs)
    , m_workspace(workspace)
    , m_rulesChanged(std::move(rulesChanged))
{ }

ApplicationRulesController::~ApplicationRulesController() = default;

void ApplicationRulesController::showApplicationRules()
{
    if (!m_window)
        m_window = std::make_unique<ApplicationRulesWindow>();
    ApplicationRulesWindow &window = *m_window;
    if (!window.isVisible())
        startTable(*window.rules());
    window.show();
    window.raise();
    window.activateWindow();
}

void ApplicationRulesController::startTable(ApplicationRulesTable &table)
{
    QStringList setTitles;
    for (const SetMenuEntry &entry : m_sets.setMenus().gApplicationSpecificPreferencesSetMenu)
        setTitles.append(entry.title);
    ApplicationRulesDelegate &delegate = table.delegate();
    delegate.chooseApplications = [this] { return chooseApplications(); };
    delegate.store = [this](const QList<QCborValue> &rules) { store(rules); };
    QList<QCborValue> rules;
    for (const QCborValue &rule : m_prefs.objectForKey(QString(PreferenceKeys::exclusionApplicationArray)).toArray())
        rules.append(rule);
    table.edit(rules, setTitles);
}

QStringList ApplicationRulesController::chooseApplications()
{
    if (m_chooser)
        return m_chooser();
    ApplicationChooserDialog chooser(
        m_workspace.openApplications(), InstalledApplications::list(InstalledApplications::folders()), m_window.get());
    return chooser.exec() == QDialog::Accepted ? chooser.chosenPaths() : QStringList();
}

void ApplicationRulesController::store(const QList<QCborValue> &rules)
{
    QCborArray array;
    for (const QCborValue &rule : rules)
        array.append(rule);
    m_prefs.setObject(array, QString(PreferenceKeys::exclusionApplicationArray));
    if (!m_prefs.synchronize())
        qCWarning(lcApp) << "the application rules could not be written";
    if (m_rulesChanged)
        m_rulesChanged();
}

} // namespace quillbox
