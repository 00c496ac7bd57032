#pragma once

#include "ui/preferences/PreferenceSwitches.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quillbox {

class PreferencesModel;

/// The Basic tab: saving, the history sizes, the size limit, duplicates,
/// the confirmations, and how to bring the window back.
class BasicPane final : public QWidget
{
    Q_OBJECT
public:
    explicit BasicPane(PreferencesModel &model, QWidget *parent = nullptr);

    /// Where the switches about how clipboards are saved go, below "Save
    /// clipboards": a switch added here is shown with them.
    [[nodiscard]] QVBoxLayout *savingLayout() const { return m_savingLayout; }
    [[nodiscard]] QLineEdit *saveCountField() const { return m_saveCount; }
    [[nodiscard]] QLineEdit *menuCountField() const { return m_menuCount; }

    void refresh();

private:
    void saveSwitched(bool on);

    PreferencesModel &m_model;
    PreferenceSwitches m_switches;
    QVBoxLayout *m_savingLayout = nullptr;
    QLineEdit *m_saveCount = nullptr;
    QLineEdit *m_menuCount = nullptr;
    QLineEdit *m_largerThanSize = nullptr;
    QLabel *m_saveCountWarning = nullptr;
    QLabel *m_menuCountWarning = nullptr;
    QLabel *m_sizeWarning = nullptr;
    QLabel *m_reminder = nullptr;
};

} // namespace quillbox
