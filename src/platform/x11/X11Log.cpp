/*
 * Defines the general X11 logging category; debug messages are off by default.
 */
#include "platform/x11/X11Log.h"

Q_LOGGING_CATEGORY(lcX11, "quillbox.platform.x11", QtInfoMsg)
