/*
 * Defines the crypto logging category, with debug messages off by default.
 */
#include "core/crypto/CryptoLog.h"

Q_LOGGING_CATEGORY(lcCrypto, "quillbox.core.crypto", QtInfoMsg)
