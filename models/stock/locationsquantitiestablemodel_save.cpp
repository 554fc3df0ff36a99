// Writing the location quantities table: as a stock set with history, and
// appended to a location's stock.

#include "locationsquantitiestablemodel.h"

#include "app/appsettings.h"
#include "app/database.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *kFailed = "LocationsQuantitiesTableModel: Failed so rolling back";

void logEntry(int location_id, int old_quantity, int new_quantity, int cause, int cause_id, const QString &now,
              int user, int entry)
{
    qDebug() << "location_id: " << location_id;
    qDebug() << "old_quantity: " << old_quantity;
    qDebug() << "new_quantity: " << new_quantity;
    qDebug() << "variance: " << new_quantity - old_quantity;
    qDebug() << "cause: " << cause;
    qDebug() << "cause_id: " << cause_id;
    qDebug() << "created: " << now;
    qDebug() << "createdby: " << user;
    qDebug() << "modified: " << now;
    qDebug() << "modifiedby: " << user;
    qDebug() << "locationhistory_id: " << entry;
}

} // namespace

void LocationsQuantitiesTableModel::save()
{
    qDebug() << "LocationsQuantitiesTableModel save";
    const QString now = StockSql::now();
    const int user = AppSettings::currentUserId();
    if (user == 0) {
        qDebug() << "LocationsQuantitiesTableModel save refused: no user is logged in";
        emit saveFailed(QStringLiteral("No user is logged in"));
        return;
    }
    const QMap<int, Record> rows = m_data;
    const QStringList epcs = m_addedepcs;
    QSqlDatabase db = Database::connection();
    if (!db.transaction()) {
        qDebug() << "LocationsQuantitiesTableModel: Query failed" << "BEGIN" << db.lastError().text();
        emit saveFailed(QString::fromLatin1(kFailed));
        return;
    }

    bool ok = true;
    auto run = [&](QSqlQuery &q) {
        if (q.exec()) {
            qDebug() << q.lastQuery();
            qDebug() << "query succeeded!";
            return true;
        }
        qDebug() << "LocationsQuantitiesTableModel: Query failed" << q.lastQuery() << q.lastError().text();
        ok = false;
        return false;
    };

    int quantity_id = m_quantity_id;
    {
        QSqlQuery q(db);
        if (quantity_id != 0) {
            q.prepare(QStringLiteral("UPDATE quantities SET modified=:modified, modifiedby=:modifiedby "
                                     "WHERE quantity_id=:quantity_id"));
            q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        } else {
            q.prepare(QStringLiteral("INSERT INTO quantities (created, createdby, modified, modifiedby) "
                                     "VALUES (:created, :createdby, :modified, :modifiedby)"));
            q.bindValue(QStringLiteral(":created"), now);
            q.bindValue(QStringLiteral(":createdby"), user);
        }
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        if (run(q) && quantity_id == 0) {
            quantity_id = q.lastInsertId().toInt();
            qDebug() << "LocationsQuantitiesTableModel: new m_quantity_id is: " << quantity_id;
        }
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE quantityproducts SET tagged=0, untagged=0, total=0, modified=:modified, "
                                 "modifiedby=:modifiedby WHERE quantity_id=:quantity_id"));
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        run(q);
    }
    StockSql::SetWriter writer(db, user, now);
    QString err;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
        qDebug() << "SQL: " << "upsert quantityproducts" << quantity_id << it.key() << quantity;
        if (!writer.product(quantity_id, it.key(), 0, quantity, quantity, &err)) {
            qDebug() << "LocationsQuantitiesTableModel: Query failed" << "upsert quantityproducts" << err;
            ok = false;
        }
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE quantity_id=:quantity_id"));
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        run(q);
    }
    {
        // The item of a live transponder; the item's own status is not
        // tested here.
        QSqlQuery find(db);
        find.prepare(QStringLiteral("SELECT pi.productinstance_id FROM productinstances AS pi JOIN transponders AS t "
                                    "ON pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND t.status=0 LIMIT 1"));
        for (const QString &epc : epcs) {
            find.bindValue(QStringLiteral(":epc"), epc);
            if (!find.exec()) {
                qDebug() << "LocationsQuantitiesTableModel: Query failed" << find.lastQuery() << find.lastError().text();
                ok = false;
                continue;
            }
            const int item = find.next() ? find.value(0).toInt() : 0;
            find.finish();
            if (item == 0)
                continue;
            qDebug() << "SQL: " << "upsert quantitytags" << quantity_id << item;
            if (!writer.tag(quantity_id, item, 0, &err)) {
                qDebug() << "LocationsQuantitiesTableModel: Query failed" << "upsert quantitytags" << err;
                ok = false;
            }
        }
    }

    bool changed = false;
    int oldTotal = 0, newTotal = 0;
    for (const Record &r : rows) {
        const int quantity = r.value(QStringLiteral("quantity")).toInt();
        const int orig = r.value(QStringLiteral("origquantity")).toInt();
        oldTotal += orig;
        newTotal += quantity;
        changed = changed || quantity != orig;
    }
    if (m_location_id != 0 && changed) {
        const int entry = StockSql::insertHistory(db, m_location_id, oldTotal, newTotal, 0, m_location_id, user, now, &err);
        if (entry == 0) {
            qDebug() << "LocationsQuantitiesTableModel: Query failed" << "INSERT INTO locationhistory" << err;
            ok = false;
        } else {
            logEntry(m_location_id, oldTotal, newTotal, 0, m_location_id, now, user, entry);
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
                const int orig = it.value().value(QStringLiteral("origquantity")).toInt();
                if (quantity == orig)
                    continue;
                if (!writer.historyLine(entry, it.key(), orig, quantity, &err)) {
                    qDebug() << "LocationsQuantitiesTableModel: Query failed" << "INSERT INTO locationhistoryproducts" << err;
                    ok = false;
                }
            }
        }
    }

    if (ok) {
        ok = db.commit();
        qDebug() << "LocationsQuantitiesTableModel: Attempted commit, outcome: " << ok;
    }
    if (!ok) {
        db.rollback();
        // A set created by this save was rolled back with it: the table
        // keeps the id it had.
        qDebug() << kFailed;
        emit saveFailed(QString::fromLatin1(kFailed));
        return;
    }
    if (quantity_id != m_quantity_id)
        setQuantity_id(quantity_id);
    qDebug() << "LocationsQuantitiesTableModel: saveSuccessful";
    emit saveSuccessful();
}

void LocationsQuantitiesTableModel::appendToLocationStock(int location_id)
{
    qDebug() << "LocationsQuantitiesTableModel::appendToLocationStock location_id: " << location_id;
    const QString now = StockSql::now();
    const int user = AppSettings::currentUserId();
    if (user == 0) {
        qDebug() << "LocationsQuantitiesTableModel::appendToLocationStock refused: no user is logged in";
        return;
    }
    QSqlDatabase db = Database::connection();
    int quantity_id = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1"));
        q.bindValue(QStringLiteral(":location_id"), location_id);
        if (q.exec() && q.next())
            quantity_id = q.value(0).toInt();
    }
    if (quantity_id == 0) {
        qDebug() << "ERROR: No Quantity ID for Location: " << location_id;
        return;
    }
    QMap<int, int> counts;
    int oldTotal = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=:quantity_id AND total != 0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!q.exec())
            return;
        while (q.next()) {
            counts[q.value(0).toInt()] += q.value(1).toInt();
            oldTotal += q.value(1).toInt();
        }
    }
    QStringList epcs;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT t.epc FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON "
                                 "qt.productinstance_id = pi.productinstance_id LEFT JOIN transponders AS t ON "
                                 "pi.transponder_id=t.transponder_id WHERE qt.quantity_id=:quantity_id AND qt.status=0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!q.exec())
            return;
        while (q.next())
            epcs.append(q.value(0).toString());
    }
    qDebug() << "m_data: " << m_data.size();
    qDebug() << "m_totalquantity: " << m_totalquantity;
    qDebug() << "m_addedepcs: " << m_addedepcs;

    // The history and the stock change are one transaction: both or neither.
    if (!db.transaction())
        return;
    QString err;
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, user, now, &err);
    bool ok = entry != 0;
    StockSql::SetWriter lines(db, user, now);
    if (ok) {
        logEntry(location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, now, user, entry);
        for (auto it = m_data.constBegin(); it != m_data.constEnd() && ok; ++it) {
            const int q = it.value().value(QStringLiteral("quantity")).toInt();
            const int old = counts.value(it.key(), 0);
            counts[it.key()] = old + q;
            ok = lines.historyLine(entry, it.key(), old, old + q, &err);
        }
    }
    epcs.append(m_addedepcs);
    if (ok) {
        const int setUser = StockSql::settingsUserId();
        ok = setUser != 0 && StockSql::rewriteSet(db, quantity_id, counts, epcs, setUser, now, &err);
        if (setUser == 0)
            qDebug() << "ERROR: updateQuantity unable to find user_id";
    }
    if (ok && db.commit())
        return;
    db.rollback();
}
