#pragma once

#include "ui/preferences/PreferenceSwitches.h"

#include <QWidget>

class QGroupBox;

namespace quillbox {

class PreferencesModel;

/// The Tray tab: whether the tray icon is shown, and its colour.
class TrayPane final : public QWidget
{
    Q_OBJECT
public:
    explicit TrayPane(PreferencesModel &model, QWidget *parent = nullptr);
    void refresh();

private:
    PreferencesModel &m_model;
    PreferenceSwitches m_switches;
    QGroupBox *m_styles = nullptr;
};

} // namespace quillbox
