/*
 * Defines the logging category, whose default threshold lets info messages and above through.
 */
#include "core/recognition/RecognitionLog.h"

Q_LOGGING_CATEGORY(lcRecognition, "quillbox.core.recognition", QtInfoMsg)
