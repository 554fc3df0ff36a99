/*
 * Defines the tag logging category, with debug output off by default.
 */
#include "display/displaylog.h"

Q_LOGGING_CATEGORY(lcDisplayTags, "ravel.display.tags", QtInfoMsg)
