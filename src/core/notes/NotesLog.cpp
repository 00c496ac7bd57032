/*
 * Defines the notes' logging category, silent below info level by default.
 */
#include "core/notes/NotesLog.h"

Q_LOGGING_CATEGORY(lcNotes, "quillbox.core.notes", QtInfoMsg)
