#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace quillbox {

/// A row of buttons, one per clipboard set, in the order of the sets list;
/// the current set's button is checked. Shown in the grid panel when more
/// than one set exists, so a set can be chosen with one click.
class ClipboardSetStrip : public QWidget
{
    Q_OBJECT

public:
    explicit ClipboardSetStrip(QWidget *parent = nullptr);

    /// Rebuilds the buttons when the names changed and checks \a current.
    /// With fewer than two sets the strip hides itself.
    void setSets(const QStringList &names, const QString &current);
    [[nodiscard]] const QStringList &names() const { return m_names; }

Q_SIGNALS:
    void setChosen(const QString &name);

private:
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
    QStringList m_names;
};

} // namespace quillbox
