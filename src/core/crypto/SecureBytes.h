#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace quillbox {

/// A fixed-size buffer for key material and passwords, kept in libgcrypt's
/// secure memory where the system allows it and wiped when it goes away.
/// Move-only, so a secret is never copied by accident.
class SecureBytes
{
public:
    SecureBytes() = default;
    /// \a size zeroed bytes; isNull() when the memory could not be had.
    explicit SecureBytes(qsizetype size);
    /// A copy of \a data.
    [[nodiscard]] static SecureBytes copyOf(QByteArrayView data);
    ~SecureBytes();

    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;

    [[nodiscard]] bool isNull() const { return m_data == nullptr; }
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] unsigned char *data() { return m_data; }
    [[nodiscard]] const unsigned char *data() const { return m_data; }
    [[nodiscard]] QByteArrayView view() const { return {m_data, m_size}; }
    [[nodiscard]] SecureBytes clone() const { return copyOf(view()); }

    /// Compares in time that depends only on the sizes, never on where the
    /// contents first differ.
    [[nodiscard]] bool equals(QByteArrayView other) const;

private:
    void release();

    unsigned char *m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace quillbox
