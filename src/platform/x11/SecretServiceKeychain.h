#pragma once

#include "platform/Keychain.h"

#include <chrono>

namespace quillbox {

/// The desktop's secret store (any Secret Service provider) through
/// QtKeychain. Never falls back to a plain-text file.
///
/// Each call runs a local event loop until the store answers or \a timeout
/// passes; the store may show its own unlock prompt meanwhile, so the default
/// leaves the user time to type. With no store reachable every call fails.
class SecretServiceKeychain : public Keychain
{
public:
    explicit SecretServiceKeychain(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    std::optional<QString> readPassword(const QString &service, const QString &account) override;
    bool writePassword(const QString &service, const QString &account, const QString &password) override;
    bool deletePassword(const QString &service, const QString &account) override;
    bool isAvailable() override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace quillbox
