/*
 * Defines the store's log category; debug messages are off by default.
 */
#include "core/store/StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "quillbox.core.store", QtInfoMsg)
