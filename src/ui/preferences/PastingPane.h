#pragma once

#include "ui/preferences/PreferenceSwitches.h"

#include <QWidget>

class QSlider;

namespace quillbox {

class PreferencesModel;

/// The Pasting tab: what a plain paste does, the typing speed, where a
/// pasted clipboard goes, and how the grid shows itself.
class PastingPane final : public QWidget
{
    Q_OBJECT
public:
    explicit PastingPane(PreferencesModel &model, QWidget *parent = nullptr);
    void refresh();

private:
    PreferencesModel &m_model;
    PreferenceSwitches m_switches;
    QSlider *m_typeSpeed = nullptr;
};

} // namespace quillbox
