#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "quillbox.app", QtInfoMsg)
