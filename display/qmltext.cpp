/*
 * Prepares variant values for being written into QML source. escaped handles the inside of a
 * string literal and isName accepts non-empty runs of ASCII letters, digits and underscores. whole
 * and exactWhole both end in clamped, which holds results within plus or minus 1000000000, and
 * give 0 for what they can't use.
 */
#include "qmltext.h"

#include <cmath>
#include <limits>

namespace QmlText {

QString escaped(const QVariant &value)
{
    const QString text = value.toString();
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

bool isName(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

static qlonglong clamped(double d)
{
    if (!std::isfinite(d))
        return 0;
    // keeps every written number well inside what QML reads as an int
    const double limit = 1e9;
    if (d > limit)
        return qlonglong(limit);
    if (d < -limit)
        return qlonglong(-limit);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The checks above keep d within
    // what llround can return.
    return qlonglong(std::llround(d));
}

qlonglong whole(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return clamped(value.toDouble());
    // The trimmed text must be an integer as it stands: " 42 " gives 42, "4.5" gives 0.
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        return ok ? clamped(double(n)) : 0;
    }
    default:
        return 0;
    }
}

qlonglong exactWhole(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Fractions are refused, not rounded: 3.0 gives 3, 3.5 gives 0. Strings fall to the
        // default and give 0 as well.
        if (!std::isfinite(d) || std::floor(d) != d)
            return 0;
        return clamped(d);
    }
    default:
        return 0;
    }
}

} // namespace QmlText
