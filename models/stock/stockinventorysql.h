#pragma once
// Statements on a stock check's `stockinventory` row and the look-ups its
// saves share. Every function runs on the calling thread's connection (or
// the one it is given) and opens no transaction of its own.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace StockInventorySql {

// One `stockinventory` row.
struct Row
{
    int stockinventory_id = 0;
    int location_id = 0;
    int area_id = 0;
    int expectedquantity_id = 0;
    int scan1quantity_id = 0;
    int scan2quantity_id = 0;
    int confirmedquantity_id = 0;
    int status = 0;
    QDateTime created;
    QString createdby; // the user's name (empty for a user this device does not know)
    QDateTime modified;
    QString modifiedby; // the same
};

// Reads a check's row; false when there is no such row or the read failed.
bool readRow(int stockinventory_id, Row *row);

// Inserts the row when its id is 0 (the new id is stored in it), else
// updates the row's sets, location, area and status; false when the
// statement fails or the update finds no row.
bool writeRow(QSqlDatabase db, Row *row, int user_id, const QString &now);

// Marks a check deleted (status 0); false when the statement fails or
// finds no row.
bool trash(int stockinventory_id);

// The stock set an area keeps; 0 when there is none.
enum class AreaSet { Expected, Actual };
int areaSetId(int area_id, AreaSet set);

// Sets every reason count of a check to 0.
bool clearReasons(QSqlDatabase db, int stockinventory_id, int user_id, const QString &now);

// Writes one reason count of a product of a check: an existing row of the
// three keeps its key, created and createdby.
bool writeReason(QSqlDatabase db, int stockinventory_id, int product_id, int reason, int quantity, int user_id,
                 const QString &now);

// A check's counts over every product its expected and confirmed sets hold,
// with E and C a product's totals in the two sets: expected = sum of E,
// confirmed = sum of C, missing = sum of E - C where positive, foundexpected
// = sum of min(E, C), foundnew = sum of C - E where positive.
struct Counts
{
    qint64 expected = 0;
    qint64 confirmed = 0;
    qint64 missing = 0;
    qint64 foundexpected = 0;
    qint64 foundnew = 0;
};
// One aggregate statement over the two sets; false (and all 0) when it fails.
bool counts(int expectedquantity_id, int confirmedquantity_id, Counts *out);

// The discrepancy reasons: id (0 for not yet explained, -1 .. -6) and row
// key, in table order.
const QList<QPair<int, QByteArray>> &reasons();

} // namespace StockInventorySql
