/*
 * Defines capture's logging category; PNG preview errors, logged as debug, need enabling.
 */
#include "core/capture/CaptureLog.h"

Q_LOGGING_CATEGORY(lcCapture, "quillbox.core.capture", QtInfoMsg)
