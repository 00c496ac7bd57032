/*
 * Makes check boxes tied to preference keys and copies the model's switches into them on refresh.
 */
#include "ui/preferences/PreferenceSwitches.h"

#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace quillbox {

QCheckBox *PreferenceSwitches::add(QLatin1StringView key, const QString &title, QWidget *parent, bool bound)
{
    auto *box = new QCheckBox(title, parent);
    box->setObjectName(QString(key));
    // The lambda keeps the key as a view, so the key's text must outlive the box.
    if (bound)
        QObject::connect(box, &QCheckBox::toggled, box, [this, key](bool on) { m_model.setSwitch(key, on); });
    m_boxes.insert(QString(key), box);
    return box;
}

void PreferenceSwitches::refresh()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(m_model.switchOn(QLatin1StringView(it.key().toLatin1())));
    }
}

} // namespace quillbox
