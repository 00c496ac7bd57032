/*
 * Defines the transfer log category; debug messages are off by default.
 */
#include "ui/transfer/TransferUiLog.h"

Q_LOGGING_CATEGORY(lcUiTransfer, "quillbox.ui.transfer", QtInfoMsg)
