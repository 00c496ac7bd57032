/*
 * An in-memory keychain with a switch that makes its calls fail; the switch leaves the stored
 * items alone, so they can be read again once it is off.
 */
#pragma once

#include "platform/Keychain.h"

#include <QHash>

namespace quillbox {

class FakeKeychain : public Keychain
{
public:
    std::optional<QString> readPassword(const QString &service, const QString &account) override;
    bool writePassword(const QString &service, const QString &account, const QString &password) override;
    bool deletePassword(const QString &service, const QString &account) override;
    bool isAvailable() override { return !m_unavailable; }

    /// The secret store is locked or absent: every call fails.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

private:
    // Keyed by service and account joined into one string.
    QHash<QString, QString> m_items;
    bool m_unavailable = false;
};

} // namespace quillbox
