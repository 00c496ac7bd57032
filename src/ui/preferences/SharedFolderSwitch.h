#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace quillbox {

/// The Basic tab's "Save in Dropbox folder" switch, with the "Delete
/// Clipboards" button for a shared store that was set aside. The switch
/// only asks (switched()); it shows what the store is once an owner says so
/// (setOn()), since moving the store may fail or be cancelled.
class SharedFolderSwitch final : public QWidget
{
    Q_OBJECT
public:
    explicit SharedFolderSwitch(QWidget *parent = nullptr);

    void setOn(bool on);
    void setDeleteOffered(bool offered);
    [[nodiscard]] QCheckBox *checkBox() const { return m_switch; }
    [[nodiscard]] QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void switched(bool on);
    void deleteRequested();

private:
    QCheckBox *m_switch = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace quillbox
