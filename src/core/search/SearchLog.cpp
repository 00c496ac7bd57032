/*
 * Defines the logging category under which search messages can be filtered.
 */
#include "core/search/SearchLog.h"

Q_LOGGING_CATEGORY(lcSearch, "quillbox.core.search")
