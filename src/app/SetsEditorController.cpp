/*
 * Runs the clipboard sets editor and carries an accepted edit into everything that refers to sets
 * by name. The window is created once, filled from the store at each opening and reports back
 * through its finished signal. The store is changed first, because its outcome lists the renamed
 * and deleted sets that the application rules and the note window's set are then adjusted to.
 */
#include "app/SetsEditorController.h"

#include "app/AppLog.h"
#include "app/DialogPresenter.h"
#include "core/preferences/ApplicationRules.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/sets/SetsEditorWindow.h"

#include <QCborArray>

#include <utility>

namespace quillbox {

const QString SetsEditorController::kRulesLostSet =
    QStringLiteral("Please check your application-specific preferences because a set specified there was deleted.");

SetsEditorController::SetsEditorController(ClipboardSetManager &sets, PreferenceValues &values, VXPrefs &prefs,
    StartupDialogs &dialogs, std::function<void()> rulesChanged, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_values(values)
    , m_prefs(prefs)
    , m_dialogs(dialogs)
    , m_rulesChanged(std::move(rulesChanged))
{ }

SetsEditorController::~SetsEditorController() = default;

// Called while the editor is open, this only raises it: filling it again would discard the changes
// typed so far.
void SetsEditorController::ClipboardSetsEdit()
{
    if (!m_values.saveClipboards || !m_sets.setsInfo())
        return;
    if (!m_window) {
        m_window = std::make_unique<SetsEditorWindow>();
        m_window->setWindowModality(Qt::ApplicationModal);
        // Opened from the grid, which stays above other windows, it must
        // stand in that layer too (as the note window does) or open behind it.
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint);
        // Qt calls slots in the order they were connected, so this connection must stay ahead of
        // the next one.
        connect(m_window.get(), &QDialog::finished, this, &SetsEditorController::finishClipboardSetsEdit);
        // After the edit is applied: the grid refreshes as it gets the keyboard back.
        connect(m_window.get(), &QDialog::finished, this, [this] {
            // The exchange pairs each present() with one dismissed(); an editor shown without the
            // presenter reports nothing.
            if (m_presenter && std::exchange(m_presented, false))
                m_presenter->dismissed();
        });
    }
    SetsEditorWindow &window = *m_window;
    if (!window.isVisible()) {
        window.edit(m_sets.gClipboardSets());
        if (m_presenter) {
            m_presented = true;
            m_presenter->present(window);
            return;
        }
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void SetsEditorController::finishClipboardSetsEdit(int result)
{
    if (result != QDialog::Accepted || !m_window)
        return;
    const SetsEditOutcome outcome = m_sets.applyEditedSets(m_window->editedSets());
    if (!outcome.written)
        qCWarning(lcApp) << "the sets edit is not all on disk yet; the next start finishes it";

    const QString key = QString(PreferenceKeys::exclusionApplicationArray);
    QCborArray rules = m_prefs.objectForKey(key).toArray();
    QStringList names;
    for (const ClipboardSet &set : m_sets.gClipboardSets())
        names.append(set.name);
    // The rules are changed in place, so a copy is kept to tell whether anything needs storing and
    // announcing.
    const QCborArray before = rules;
    const QStringList dropped = ApplicationRules::followSetChanges(rules, outcome.renamed, outcome.deleted, names);
    if (rules != before) {
        m_prefs.setObject(rules, key);
        if (m_rulesChanged)
            m_rulesChanged();
    }
    // One alert for each entry: two entries bring up the same alert twice.
    for (qsizetype i = 0; i < dropped.size(); ++i)
        m_dialogs.inform(QStringLiteral("Quillbox"), kRulesLostSet, [] {});

    // The note window's set follows a rename, and a deleted one becomes "Current Set".
    const QString noteSetKey = QString(PreferenceKeys::noteClipboardSetsCurrentName);
    const QString noteSet = m_prefs.objectForKey(noteSetKey).toString();
    if (outcome.renamed.contains(noteSet) || outcome.deleted.contains(noteSet)) {
        // value() yields the new name for a renamed set and an empty string for a deleted one. If
        // "Work" became "Office", "Office" is stored.
        m_prefs.setObject(outcome.renamed.value(noteSet), noteSetKey);
        m_prefs.synchronize();
    }
}

} // namespace quillbox
