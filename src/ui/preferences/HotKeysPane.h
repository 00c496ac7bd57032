#pragma once

#include "core/preferences/PreferenceKeys.h"

#include <QMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quillbox {

class HotKeyRecorder;
class KeyEvents;
class PreferencesModel;

/// The Hotkeys tab: one row per hotkey, with its switch, its recorder and a
/// mark when another enabled hotkey has the same combination.
class HotKeysPane final : public QWidget
{
    Q_OBJECT
public:
    HotKeysPane(PreferencesModel &model, const KeyEvents &keyEvents, QWidget *parent = nullptr);

    /// The recorder of \a hotKey; nullptr for a hotkey the tab does not show.
    [[nodiscard]] HotKeyRecorder *recorder(PreferenceKeys::HotKey hotKey) const;
    void refresh();
    /// Puts the keyboard on the first hotkey's recorder, where Space records.
    void focusFirstRecorder();

private:
    struct Row
    {
        QCheckBox *enable = nullptr;
        HotKeyRecorder *recorder = nullptr;
        QLabel *arrow = nullptr;
    };

    PreferencesModel &m_model;
    QMap<PreferenceKeys::HotKey, Row> m_rows;
    QComboBox *m_separator = nullptr;
    QLabel *m_duplicates = nullptr;
};

} // namespace quillbox
