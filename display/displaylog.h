#pragma once
// Per-tag diagnostics of display mode. Off by default: at a reader's stream
// rate they would flood the log; enable with
// QT_LOGGING_RULES="ravel.display.tags.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDisplayTags)
