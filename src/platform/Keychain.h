#pragma once

#include <QString>

#include <optional>

namespace quillbox {

/// Generic passwords kept by the desktop's secret store.
/// Calls block until the store answered; they never show UI of their own.
class Keychain
{
public:
    virtual ~Keychain() = default;

    [[nodiscard]] virtual std::optional<QString> readPassword(const QString &service, const QString &account) = 0;
    virtual bool writePassword(const QString &service, const QString &account, const QString &password) = 0;
    virtual bool deletePassword(const QString &service, const QString &account) = 0;
    /// Whether a secret store answers at all (a Secret Service is running
    /// and unlocked, or unlocks when asked); an item that is not there counts
    /// as an answer. Without one, nothing written is kept.
    [[nodiscard]] virtual bool isAvailable() = 0;
};

} // namespace quillbox
