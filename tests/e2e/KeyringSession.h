#pragma once

#include <QProcess>
#include <QString>

namespace quillbox::test {

/// A session bus of its own with gnome-keyring answering the Secret Service
/// on it, an unlocked keyring under the test's HOME: what the program finds
/// on a desktop. The bus's address is exported to this process's environment
/// (and so to the programs it starts) for as long as the session lives.
class KeyringSession
{
public:
    KeyringSession();
    ~KeyringSession();
    KeyringSession(const KeyringSession &) = delete;
    KeyringSession &operator=(const KeyringSession &) = delete;

    /// Whether the bus and the keyring are up.
    [[nodiscard]] bool isValid() const { return m_valid; }

private:
    QProcess m_bus;
    QProcess m_keyring;
    QByteArray m_savedAddress;
    bool m_valid = false;
};

} // namespace quillbox::test
