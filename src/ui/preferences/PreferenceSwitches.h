#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QString>

class QCheckBox;
class QWidget;

namespace quillbox {

class PreferencesModel;

/// The check boxes of a pane, each showing one switch of the model by its
/// preference key and handing the user's clicks to it.
class PreferenceSwitches
{
public:
    explicit PreferenceSwitches(PreferencesModel &model)
        : m_model(model)
    { }

    /// A check box for \a key titled \a title. With \a bound false the
    /// caller handles its clicks (a switch that asks first).
    QCheckBox *add(QLatin1StringView key, const QString &title, QWidget *parent, bool bound = true);
    [[nodiscard]] QCheckBox *box(QLatin1StringView key) const { return m_boxes.value(QString(key)); }
    /// Shows the model's state in every box, without reporting it back.
    void refresh();

private:
    PreferencesModel &m_model;
    QHash<QString, QCheckBox *> m_boxes;
};

} // namespace quillbox
