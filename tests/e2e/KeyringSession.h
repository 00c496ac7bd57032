#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quillbox::test {

/// A session bus of its own with gnome-keyring answering the Secret Service
/// on it, an unlocked keyring in a home of its own: what the program finds
/// on a desktop. The bus's address is exported to this process's environment
/// (and so to the programs it starts) for as long as the session lives.
///
/// The daemon's home and runtime folder are private to the session: with
/// the user's, tests running side by side shared one keyring file (the
/// daemon reloads it when another writes it), and wrote into the login
/// keyring of whoever ran them.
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
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QByteArray m_savedAddress;
    bool m_valid = false;
};

} // namespace quillbox::test
