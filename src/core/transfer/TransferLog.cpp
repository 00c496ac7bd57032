/*
 * Defines the transfer logging category, with debug messages off by default.
 */
#include "core/transfer/TransferLog.h"

Q_LOGGING_CATEGORY(lcTransfer, "quillbox.core.transfer", QtInfoMsg)
