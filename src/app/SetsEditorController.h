#pragma once

#include "ui/sets/SetsEditorWindow.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quillbox {

class ClipboardSetManager;
class DialogPresenter;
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
    /// Brings the editor up as the note window and the editor are: over a
    /// grid on screen, which gets the keyboard back when it closes.
    void setPresenter(DialogPresenter *presenter) { m_presenter = presenter; }

private:
    void finishClipboardSetsEdit(int result);

    ClipboardSetManager &m_sets;
    PreferenceValues &m_values;
    VXPrefs &m_prefs;
    StartupDialogs &m_dialogs;
    std::function<void()> m_rulesChanged;
    std::unique_ptr<SetsEditorWindow> m_window;
    DialogPresenter *m_presenter = nullptr;
    bool m_presented = false; ///< the presenter's bracket is open
};

} // namespace quillbox
