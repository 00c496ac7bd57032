/*
 * Defines the logging category that the viewer's messages are filtered by.
 */
#include "helpviewer/HelpViewerLog.h"

Q_LOGGING_CATEGORY(lcHelpViewer, "quillbox.helpviewer")
