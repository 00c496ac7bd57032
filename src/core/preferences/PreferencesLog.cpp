/*
 * Defines the preferences log category, silent below info level by default.
 */
#include "core/preferences/PreferencesLog.h"

Q_LOGGING_CATEGORY(lcPreferences, "quillbox.core.preferences", QtInfoMsg)
