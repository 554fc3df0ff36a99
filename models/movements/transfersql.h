#pragma once
// The one rule of which transfer requests count: a cancelled (deleted)
// request leaves a transfer's lists, totals and product tables.

#include <QString>

namespace TransferSql {

// SQL: the request row `alias` is live.
inline QString liveRequest(const QString &alias)
{
    return QStringLiteral("%1.status = 0").arg(alias);
}

} // namespace TransferSql
