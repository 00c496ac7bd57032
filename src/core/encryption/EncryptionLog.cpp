/*
 * Defines the logging category of the store encryption code, with debug messages off by default.
 */
#include "core/encryption/EncryptionLog.h"

Q_LOGGING_CATEGORY(lcEncryption, "quillbox.core.encryption", QtInfoMsg)
