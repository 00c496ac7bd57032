/*
 * Defines the hotkeys' log category, with debug messages off by default.
 */
#include "core/hotkeys/HotKeysLog.h"

Q_LOGGING_CATEGORY(lcHotKeys, "quillbox.core.hotkeys", QtInfoMsg)
