#pragma once
// One save as the stock pages make it, on the interface thread's
// connection: a history line, its product line and its set's stamp, in one
// commit. Needs a quantities row with quantity_id 1.

#include "app/core/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

inline bool saveHistoryLine(int n)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!Database::beginWrite(db))
        return false;
    QSqlQuery q(db);
    q.prepare("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, new_quantity, variance, created) "
              "VALUES (2, 4, ?, 0, 1, 1, '2020-01-01 00:00:00')");
    q.addBindValue(n);
    bool ok = q.exec();
    q.prepare("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, variance) "
              "VALUES (last_insert_rowid(), ?, 0, 1, 1)");
    q.addBindValue(n % 500 + 1);
    ok = ok && q.exec();
    q.prepare("UPDATE quantities SET modified=? WHERE quantity_id=1");
    q.addBindValue(QString::number(n));
    ok = ok && q.exec() && q.exec("COMMIT");
    if (!ok)
        q.exec("ROLLBACK");
    return ok;
}
