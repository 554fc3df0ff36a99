#pragma once
// The text of labels as they are filled (tens of kilobytes each, the picture
// included). Off by default, and built only when on; enable with
// QT_LOGGING_RULES="ravel.labels.text.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLabelText)
