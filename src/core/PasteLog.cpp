/*
 * Defines the paste logging category, which a "quillbox.core.*" filter rule also matches.
 */
#include "PasteLog.h"

Q_LOGGING_CATEGORY(lcPaste, "quillbox.core.paste", QtInfoMsg)
