#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quillbox {

/// The strip under the grid's title bar: the preferences and help buttons
/// and, when more than one clipboard set exists, a label and one button per
/// set in the order of the sets list, the current set's checked, so a set
/// can be chosen with one click.
class ClipboardSetStrip : public QWidget
{
    Q_OBJECT

public:
    explicit ClipboardSetStrip(QWidget *parent = nullptr);

    /// Rebuilds the set buttons when the names changed and checks \a current.
    /// With fewer than two sets the label and set buttons are hidden. The
    /// cost grows with the number of sets, not with its square.
    void setSets(const QStringList &names, const QString &current);
    /// The sets whose buttons are shown; empty with fewer than two sets.
    [[nodiscard]] QStringList shownSets() const;

    [[nodiscard]] QToolButton *helpButton() const { return m_help; }

Q_SIGNALS:
    void setChosen(const QString &name);
    void preferencesRequested();
    void helpRequested();

private:
    void rebuildButtons();

    QHBoxLayout *m_layout;
    /// The set buttons' own row inside the strip: made anew with the buttons.
    QHBoxLayout *m_setsLayout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<QAbstractButton *> m_buttons;
    QLabel *m_label;
    QToolButton *m_preferences;
    QToolButton *m_help;
    QStringList m_names;
};

} // namespace quillbox
