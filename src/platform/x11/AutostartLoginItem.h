#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace quillbox {

/// Starting at login the freedesktop way: a desktop entry in the user's
/// autostart folder ($XDG_CONFIG_HOME/autostart) that runs the program. The
/// state is read back from that file: it counts only when it is a regular
/// file that runs this program and is neither hidden nor switched off.
class AutostartLoginItem final : public LoginItem
{
public:
    /// \a autostartFolder holds the entry \a entryName ("<id>.desktop"),
    /// which starts \a program (an absolute path).
    AutostartLoginItem(QString autostartFolder, QString entryName, QString program);

    [[nodiscard]] bool isRegistered() const override;
    bool registerItem() override;
    bool unregisterItem() override;

    [[nodiscard]] QString entryPath() const;
    /// \a program quoted for a desktop entry's Exec key.
    [[nodiscard]] static QString execValue(const QString &program);

private:
    QString m_folder;
    QString m_entryName;
    QString m_program;
};

} // namespace quillbox
