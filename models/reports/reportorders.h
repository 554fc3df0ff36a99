#pragma once
// The orders that count as sales in every report figure.

#include <QString>

namespace ReportOrders {

// Condition on the orders alias `o`: a sale, not a cancelled order (status 1).
inline QString sale(const QString &o = QStringLiteral("o"))
{
    return QStringLiteral("%1.status IS NOT 1").arg(o);
}

} // namespace ReportOrders
