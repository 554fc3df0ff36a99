#pragma once
// Building a stock check's confirmed set from its two scan sets. Both run
// on the connection they are given, inside the caller's transaction, and
// stop at the first failing statement (logged) returning false.

#include "models/stock/stockinventorysql.h"

#include <QSqlDatabase>
#include <QString>

namespace StockCheckMerge {

// Confirmed set = per product the largest of the two scan totals and the
// number of distinct live items over both scans, with those items live;
// for a whole location, each product's difference goes on reason 0.
bool localScanMerge(QSqlDatabase db, const StockInventorySql::Row &check, int user_id, const QString &now);

// Confirmed set = the live items of both scans, each product evened out
// against the two scan totals (counts by hand included).
bool mergeScans(QSqlDatabase db, const char *className, int confirm_id, int scan1_id, int scan2_id, int user_id,
                const QString &now);

} // namespace StockCheckMerge
