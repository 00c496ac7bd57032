#pragma once

#include "ui/sets/SetsEditorWindow.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quillbox {

class ClipboardSetManager;
class StartupDialogs;
class VXPrefs;
struct PreferenceValues;

/// Opens the clipboard sets editor from the grid's and the tray's menus and
/// carries a confirmed edit over: the store (ClipboardSetManager::applyEditedSets),
/// then the application rules that named a renamed or deleted set.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class SetsEditorController final : public QObject
{
    Q_OBJECT
public:
    static const QString kRulesLostSet; ///< the alert after a deleted set was used by rules

    SetsEditorController(ClipboardSetManager &sets, PreferenceValues &values, VXPrefs &prefs, StartupDialogs &dialogs,
        std::function<void()> rulesChanged, QObject *parent = nullptr);
    ~SetsEditorController() override;

    /// Opens the editor on the sets as they are now (nothing while saving is off).
    void ClipboardSetsEdit();
    /// The window, while it exists.
    [[nodiscard]] SetsEditorWindow *window() const { return m_window.get(); }

private:
    void finishClipboardSetsEdit(int result);

    ClipboardSetManager &m_sets;
    PreferenceValues &m_values;
    VXPrefs &m_prefs;
    StartupDialogs &m_dialogs;
    std::function<void()> m_rulesChanged;
    std::unique_ptr<SetsEditorWindow> m_window;
};

} // namespace quillbox
