/*
 * Defines the UI logging category, with debug messages off by default.
 */
#include "ui/base/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "quillbox.ui", QtInfoMsg)
