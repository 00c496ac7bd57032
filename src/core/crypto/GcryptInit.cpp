#include "core/crypto/GcryptInit.h"

#include "core/crypto/CryptoLog.h"

#include <gcrypt.h>

#include <mutex>

namespace quillbox {

namespace {
// Enough for a few passwords and derived keys; cipher contexts stay in
// ordinary memory and libgcrypt wipes them when they are closed.
constexpr int kSecureMemoryBytes = 64 * 1024;
} // namespace

bool initGcrypt()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            ready = true;
            return;
        }
        if (!gcry_check_version(GCRYPT_VERSION)) {
            qCCritical(lcCrypto, "libgcrypt is older than %s", GCRYPT_VERSION);
            return;
        }
        // Without the right to lock memory libgcrypt falls back to ordinary
        // pages; that is no reason to print a warning on every start.
        gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
        gcry_control(GCRYCTL_INIT_SECMEM, kSecureMemoryBytes, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ready = true;
    });
    return ready;
}

} // namespace quillbox
