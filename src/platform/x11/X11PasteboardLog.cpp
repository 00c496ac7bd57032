/*
 * Defines the pasteboard's own category, filterable separately; debug messages start disabled.
 */
#include "platform/x11/X11PasteboardLog.h"

Q_LOGGING_CATEGORY(lcX11Pasteboard, "quillbox.platform.x11.pasteboard", QtInfoMsg)
