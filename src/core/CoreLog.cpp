/*
 * Defines the core logging category; debug messages are off by default.
 */
#include "CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "quillbox.core", QtInfoMsg)
