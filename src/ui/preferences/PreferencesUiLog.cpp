/*
 * Defines the logging category that carries the preferences interface's messages.
 */
#include "ui/preferences/PreferencesUiLog.h"

Q_LOGGING_CATEGORY(lcUiPreferences, "quillbox.ui.preferences")
