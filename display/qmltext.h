#pragma once
// How values from a display template enter generated QML text: texts only
// as escaped string literals, names only when made of letters, digits and
// underscores, numbers only as whole numbers.

#include <QString>
#include <QVariant>

namespace QmlText {

// The text of a value escaped for use between double quotes: backslash,
// quote, line breaks, other control characters, U+2028 and U+2029.
QString escaped(const QVariant &value);

// A name usable after "Text." or "productmodeli1.": [A-Za-z0-9_]+.
bool isName(const QString &value);

// A template number as a whole number: numbers rounded, text read as an
// integer, anything else 0.
qlonglong whole(const QVariant &value);

// A whole number only when the value holds one exactly; otherwise 0.
qlonglong exactWhole(const QVariant &value);

} // namespace QmlText
