/*
 * Defines the paste logging category, with debug messages off by default.
 */
#include "core/paste/PasteLog.h"

Q_LOGGING_CATEGORY(lcPaste, "quillbox.core.paste", QtInfoMsg)
