/*
 * Defines the URL logging category, with debug messages off by default.
 */
#include "core/url/UrlLog.h"

Q_LOGGING_CATEGORY(lcUrl, "quillbox.core.url", QtInfoMsg)
