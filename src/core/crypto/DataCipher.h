#pragma once

#include <QByteArray>

#include <optional>

namespace quillbox {

/// Seals and opens whole store files in memory, so nothing decrypted ever
/// touches the disk. Implementations are safe to call from the background
/// writer while the main thread reads: both calls are const.
class DataCipher
{
public:
    virtual ~DataCipher() = default;

    /// The sealed form of \a plaintext, or std::nullopt when no key is set.
    [[nodiscard]] virtual std::optional<QByteArray> encrypt(const QByteArray &plaintext) const = 0;
    /// The plaintext, or std::nullopt for a wrong key, a changed byte or
    /// anything that is not a sealed file.
    [[nodiscard]] virtual std::optional<QByteArray> decrypt(const QByteArray &sealed) const = 0;
};

} // namespace quillbox
