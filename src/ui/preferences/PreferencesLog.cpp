/*
 * Defines the logging category under the name quillbox.ui.preferences.
 */
#include "ui/preferences/PreferencesLog.h"

Q_LOGGING_CATEGORY(lcPreferences, "quillbox.ui.preferences")
