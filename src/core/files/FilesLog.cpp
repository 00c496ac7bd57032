/*
 * Defines the logging category of the file code; messages below info level are off by default.
 */
#include "core/files/FilesLog.h"

Q_LOGGING_CATEGORY(lcFiles, "quillbox.core.files", QtInfoMsg)
