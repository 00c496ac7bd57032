/*
 * Defines the instance code's log category, silent below info level by default.
 */
#include "app/instance/InstanceLog.h"

Q_LOGGING_CATEGORY(lcInstance, "quillbox.app.instance", QtInfoMsg)
