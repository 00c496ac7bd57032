/*
 * Defines the grid's logging category, with debug messages off by default.
 */
#include "ui/grid/GridUiLog.h"

Q_LOGGING_CATEGORY(lcUiGrid, "quillbox.ui.grid", QtInfoMsg)
