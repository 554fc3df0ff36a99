/*
 * Turns a QColor into upper-case hex text, alpha first, so opaque red gives "#FFFF0000"; any other
 * value comes back unchanged.
 */
#include "app/ravelhelper.h"

#include <QColor>

QVariant RavelHelper::colourToHex(const QVariant &value)
{
    if (value.userType() != QMetaType::QColor)
        return value;
    const QColor c = value.value<QColor>();
    return QStringLiteral("#%1%2%3%4")
        .arg(c.alpha(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
