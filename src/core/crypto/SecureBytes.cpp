/*
 * Allocates, moves, compares and wipes buffers of secret bytes. A buffer that could not be
 * allocated, or was asked for with no size, is null with size zero, and copyOf passes that state
 * on, so callers check isNull(). Each block has one owner: a move leaves its source null, and
 * release() runs before a move assignment replaces the old block.
 */
#include "core/crypto/SecureBytes.h"

#include "core/crypto/GcryptInit.h"

#include <gcrypt.h>
#include <string.h> // explicit_bzero

#include <cstring>
#include <utility>

namespace quillbox {

SecureBytes::SecureBytes(qsizetype size)
{
    if (size <= 0 || !initGcrypt())
        return;
    m_data = static_cast<unsigned char *>(gcry_calloc_secure(static_cast<size_t>(size), 1));
    if (m_data)
        m_size = size;
}

SecureBytes SecureBytes::copyOf(QByteArrayView data)
{
    SecureBytes bytes(data.size());
    if (!bytes.isNull())
        std::memcpy(bytes.m_data, data.data(), static_cast<size_t>(data.size()));
    return bytes;
}

SecureBytes::~SecureBytes()
{
    release();
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{ }

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool SecureBytes::equals(QByteArrayView other) const
{
    if (other.size() != m_size)
        return false;
    unsigned char difference = 0;
    // Differences pile up in one byte instead of ending the loop: 0x41 against 0x43 leaves 0x02,
    // which no later byte can clear.
    for (qsizetype i = 0; i < m_size; ++i)
        difference |= static_cast<unsigned char>(m_data[i] ^ static_cast<unsigned char>(other[i]));
    return difference == 0;
}

void SecureBytes::release()
{
    if (!m_data)
        return;
    // Secure memory is wiped by libgcrypt on free, but when the system did
    // not let it lock memory the block may have come from the ordinary heap.
    explicit_bzero(m_data, static_cast<size_t>(m_size));
    gcry_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace quillbox
