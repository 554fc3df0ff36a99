#include "setaside.h"

#include "app/core/permissions.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace SetAside {

namespace {

const QString kLocations = QStringLiteral("permissions/locations");

bool has(const QStringList &columns, const QString &name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

// The product tables' restricted level is tested against the product, the
// location tables' against the location, as the pages do.
bool productTable(const QString &table)
{
    return Permissions::writeSections(table).contains(QStringLiteral("products"));
}

bool locationTable(const QString &table)
{
    return Permissions::writeSections(table).contains(QStringLiteral("locations"));
}

// One pass over the unsent rows: every test and owner is looked up once.
class Judge
{
public:
    QString refusal(const QString &table, qint64 key, const QHash<QString, qint64> &values)
    {
        qint64 id = 0;
        if (table == QLatin1String("products") || table == QLatin1String("locations"))
            id = key;
        else if (productTable(table))
            id = values.value(QStringLiteral("product_id"));
        else if (locationTable(table))
            id = values.value(QStringLiteral("location_id"));
        const QPair<QString, qint64> test{table, id};
        auto known = m_sections.constFind(test);
        if (known == m_sections.constEnd())
            known = m_sections.insert(test, Permissions::writeRefusal(table, int(id)));
        if (!known.value().isEmpty())
            return known.value();
        if (stockTable(table) && !movesStock())
            return QStringLiteral("You do not have the right to change %1").arg(table);

        for (const auto &owner : owners(table, key, values)) {
            if (owner.first <= 0 && owner.second <= 0)
                continue;
            if ((owner.first > 0 && readable(owner.first)) || (owner.second > 0 && readable(owner.second)))
                continue;
            return QStringLiteral("You do not have access to location %1")
                .arg(owner.first > 0 ? owner.first : owner.second);
        }
        return QString();
    }

    // The columns a row's test needs.
    static QStringList needed(const QString &table, const QStringList &columns)
    {
        QStringList out;
        for (const char *name : {"product_id", "location_id", "quantity_id", "locationhistory_id", "stockinventory_id"}) {
            if (has(columns, QLatin1String(name)))
                out << QLatin1String(name);
        }
        if (table == QLatin1String("locations"))
            out.removeAll(QStringLiteral("location_id"));
        return out;
    }

private:
    static bool stockTable(const QString &table)
    {
        static const QStringList tables{"quantities", "quantityproducts", "quantitytags", "locationhistory",
                                        "locationhistoryproducts"};
        return tables.contains(table);
    }

    // Stock moves with the work of these sections: a write right in any.
    bool movesStock()
    {
        if (m_movesStock < 0) {
            m_movesStock = 0;
            for (const char *section : {"products", "tags", "goodsin", "goodsout", "stockchecks"}) {
                if (Permissions::secureAccess(QStringLiteral("permissions/") + QLatin1String(section),
                                              QStringLiteral("write"))) {
                    m_movesStock = 1;
                    break;
                }
            }
        }
        return m_movesStock == 1;
    }

    bool readable(qint64 location)
    {
        auto known = m_readable.constFind(location);
        if (known == m_readable.constEnd())
            known = m_readable.insert(location, Permissions::secureAccess(kLocations, QStringLiteral("read"), int(location)));
        return known.value();
    }

    QList<QPair<qint64, qint64>> owners(const QString &table, qint64 key, const QHash<QString, qint64> &values)
    {
        QList<QPair<qint64, qint64>> out;
        if (values.contains(QStringLiteral("location_id")))
            out << qMakePair(values.value(QStringLiteral("location_id")), values.value(QStringLiteral("location_id")));
        if (table == QLatin1String("quantities"))
            out << setOwners(key);
        else if (table == QLatin1String("quantityproducts") || table == QLatin1String("quantitytags"))
            out << setOwners(values.value(QStringLiteral("quantity_id")));
        else if (table == QLatin1String("locationhistoryproducts"))
            out << single("locationhistory", "locationhistory_id", values.value(QStringLiteral("locationhistory_id")));
        else if (table == QLatin1String("stockinventorydiscrepancies"))
            out << single("stockinventory", "stockinventory_id", values.value(QStringLiteral("stockinventory_id")));
        return out;
    }

    // The location of one row of `table`.
    QList<QPair<qint64, qint64>> single(const char *table, const char *key, qint64 id)
    {
        QList<QPair<qint64, qint64>> out;
        if (id <= 0)
            return out;
        const QString cacheKey = QLatin1String(table) + QLatin1Char('|') + QString::number(id);
        auto known = m_single.constFind(cacheKey);
        if (known == m_single.constEnd()) {
            QSqlQuery q(QSqlDatabase::database());
            q.prepare(QStringLiteral("SELECT location_id FROM %1 WHERE %2=?").arg(QLatin1String(table), QLatin1String(key)));
            q.addBindValue(id);
            const qint64 location = q.exec() && q.next() ? q.value(0).toLongLong() : 0;
            known = m_single.insert(cacheKey, location);
        }
        if (known.value() > 0)
            out << qMakePair(known.value(), known.value());
        return out;
    }

    // One pair per row that holds the stock set; a shipment's or transfer
    // request's set belongs to either end.
    QList<QPair<qint64, qint64>> setOwners(qint64 set)
    {
        if (set <= 0)
            return {};
        auto known = m_sets.constFind(set);
        if (known != m_sets.constEnd())
            return known.value();
        struct Holder
        {
            const char *table;
            const char *sql;
        };
        static const Holder holders[] = {
            {"locations", "SELECT location_id, location_id FROM locations WHERE quantity_id=?1"},
            {"areas", "SELECT location_id, location_id FROM areas WHERE actualquantity_id=?1 OR expectedquantity_id=?1"},
            {"stockinventory", "SELECT location_id, location_id FROM stockinventory WHERE expectedquantity_id=?1 "
                               "OR scan1quantity_id=?1 OR scan2quantity_id=?1 OR confirmedquantity_id=?1"},
            {"stockchecks", "SELECT location_id, location_id FROM stockchecks WHERE quantity_id=?1"},
            {"stockcheckareas", "SELECT a.location_id, a.location_id FROM stockcheckareas s JOIN areas a "
                                "ON a.area_id=s.area_id WHERE s.quantity_id=?1"},
            {"orders", "SELECT location_id, location_id FROM orders WHERE quantity_id=?1"},
            {"shipments", "SELECT sender, recipient FROM shipments WHERE quantity_id=?1"},
            {"stocktransferrequests", "SELECT sender, recipient FROM stocktransferrequests "
                                      "WHERE requestedquantity_id=?1 OR acceptedquantity_id=?1"}};
        QList<QPair<qint64, qint64>> out;
        for (const Holder &h : holders) {
            // A table this database lacks holds no set.
            if (SyncDatabase::columns(QLatin1String(h.table)).isEmpty())
                continue;
            QSqlQuery q(QSqlDatabase::database());
            q.setForwardOnly(true);
            if (!q.prepare(QLatin1String(h.sql)))
                continue;
            q.bindValue(0, set);
            if (!q.exec())
                continue;
            while (q.next())
                out << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
        }
        m_sets.insert(set, out);
        return out;
    }

    QHash<QPair<QString, qint64>, QString> m_sections;
    QHash<qint64, bool> m_readable;
    QHash<qint64, QList<QPair<qint64, qint64>>> m_sets;
    QHash<QString, qint64> m_single;
    int m_movesStock = -1;
};

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

// Runs `work` in one write transaction on the default connection.
bool transaction(const std::function<bool(QString *)> &work, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (error)
            *error = begin.lastError().text();
        return false;
    }
    QString failure;
    bool ok = work(&failure);
    QSqlQuery end(db);
    if (ok && !end.exec(QStringLiteral("COMMIT"))) {
        failure = end.lastError().text();
        ok = false;
    }
    if (!ok) {
        end.exec(QStringLiteral("ROLLBACK"));
        if (error)
            *error = failure;
    }
    return ok;
}

} // namespace

bool choose(int user, qint64 ceiling, QList<Row> *rows, QString *error)
{
    QList<Row> chosen;
    QList<qint64> changes;
    QString failure;
    bool ok = true;
    // The rights in the store test only the user they were loaded for.
    if (user > 0 && Permissions::levelsOwner() == user) {
        QStringList tables;
        {
            QSqlQuery q(QSqlDatabase::database());
            q.setForwardOnly(true);
            ok = run(q,
                     QStringLiteral("SELECT DISTINCT tablename FROM ravel_localchanges WHERE author IN (0, ?) "
                                    "AND change_id<=?"),
                     {user, ceiling}, &failure);
            while (ok && q.next())
                tables << q.value(0).toString();
        }
        Judge judge;
        for (const QString &table : qAsConst(tables)) {
            // Names from the record, placed in statements only when tracked.
            // An interaction travels with the device, not a location.
            if (!ok || !LocalChanges::trackedTables().contains(table) || table == QLatin1String("interactions"))
                continue;
            const QStringList columns = SyncDatabase::columns(table);
            if (columns.isEmpty())
                continue;
            const QStringList needed = Judge::needed(table, columns);
            QString select;
            for (const QString &c : needed)
                select += QStringLiteral(", r.") + SyncDatabase::quoted(c);
            QSqlQuery q(QSqlDatabase::database());
            q.setForwardOnly(true);
            ok = run(q,
                     QStringLiteral("SELECT c.change_id, c.rowkey, c.inserted%1 FROM ravel_localchanges c JOIN %2 r "
                                    "ON r.%3=c.rowkey WHERE c.tablename=? AND c.author IN (0, ?) AND c.change_id<=? "
                                    "ORDER BY c.rowkey")
                         .arg(select, SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table))),
                     {table, user, ceiling}, &failure);
            while (ok && q.next()) {
                QHash<QString, qint64> values;
                for (int i = 0; i < needed.size(); ++i)
                    values.insert(needed.at(i), q.value(3 + i).toLongLong());
                const qint64 key = q.value(1).toLongLong();
                const QString reason = judge.refusal(table, key, values);
                if (reason.isEmpty())
                    continue;
                changes << q.value(0).toLongLong();
                chosen << Row{table, key, reason, q.value(2).toInt() != 0};
            }
        }
    }
    // The last choice gives way, and so do the kept versions of rows whose
    // changes are gone.
    if (ok) {
        ok = transaction(
            [&](QString *err) {
                QSqlQuery q(QSqlDatabase::database());
                if (!run(q, QStringLiteral("DELETE FROM ravel_localsetaside"), {}, err)
                    || !run(q,
                            QStringLiteral("DELETE FROM ravel_localoriginals WHERE NOT EXISTS (SELECT 1 FROM "
                                           "ravel_localchanges c WHERE c.tablename=ravel_localoriginals.tablename "
                                           "AND c.rowkey=ravel_localoriginals.rowkey)"),
                            {}, err))
                    return false;
                if (!q.prepare(QStringLiteral(
                        "INSERT INTO ravel_localsetaside (change_id, tablename, rowkey, reason) VALUES (?, ?, ?, ?)"))) {
                    *err = q.lastError().text();
                    return false;
                }
                for (int i = 0; i < chosen.size(); ++i) {
                    q.addBindValue(changes.at(i));
                    q.addBindValue(chosen.at(i).table);
                    q.addBindValue(chosen.at(i).key);
                    q.addBindValue(chosen.at(i).reason);
                    if (!q.exec()) {
                        *err = q.lastError().text();
                        return false;
                    }
                }
                return true;
            },
            &failure);
    }
    if (!ok) {
        qWarning() << "SetAside::choose:" << failure;
        QSqlQuery clear(QSqlDatabase::database());
        clear.exec(QStringLiteral("DELETE FROM ravel_localsetaside"));
        chosen.clear();
        if (error)
            *error = failure;
    }
    for (const Row &row : qAsConst(chosen))
        qDebug() << "SetAside: held back" << row.table << row.key << "-" << row.reason;
    if (rows)
        *rows = chosen;
    return ok;
}

QList<Row> rows(int user)
{
    QList<Row> out;
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    QString error;
    if (!run(q,
             QStringLiteral("SELECT s.tablename, s.rowkey, s.reason, c.inserted FROM ravel_localsetaside s JOIN "
                            "ravel_localchanges c ON c.change_id=s.change_id WHERE c.author IN (0, ?) "
                            "ORDER BY s.tablename, s.rowkey"),
             {user}, &error)) {
        qDebug() << "SetAside::rows:" << error;
        return out;
    }
    while (q.next())
        out << Row{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt() != 0};
    return out;
}

bool giveUp(int user, const QString &table, qint64 key, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!LocalChanges::trackedTables().contains(table) || table == QLatin1String("interactions"))
        return refuse(QStringLiteral("No change of %1 %2 is set aside").arg(table).arg(key));
    qint64 change = 0;
    bool inserted = false;
    QString serverRow;
    {
        QSqlQuery q(QSqlDatabase::database());
        QString failure;
        if (!run(q,
                 QStringLiteral("SELECT c.change_id, c.inserted, o.serverrow FROM ravel_localchanges c JOIN "
                                "ravel_localsetaside s ON s.change_id=c.change_id LEFT JOIN ravel_localoriginals o "
                                "ON o.tablename=c.tablename AND o.rowkey=c.rowkey WHERE c.tablename=? AND "
                                "c.rowkey=? AND c.author IN (0, ?)"),
                 {table, key, user}, &failure))
            return refuse(failure);
        if (!q.next())
            return refuse(QStringLiteral("No change of %1 %2 is set aside").arg(table).arg(key));
        change = q.value(0).toLongLong();
        inserted = q.value(1).toInt() != 0;
        serverRow = q.value(2).toString();
    }
    if (!inserted && serverRow.isEmpty())
        return refuse(QStringLiteral("The server's version of %1 %2 is not kept on this device: the change stays "
                                     "set aside until the right returns")
                          .arg(table)
                          .arg(key));

    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    QStringList columns;
    for (const QString &c : SyncDatabase::columns(table))
        columns << SyncDatabase::quoted(c);
    QString failure;
    const bool done = transaction(
        [&](QString *err) {
            QSqlQuery q(QSqlDatabase::database());
            // The entry goes first; while the server's version is put back,
            // the record's triggers neither record it nor keep a version.
            if (!run(q, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"), {change}, err)
                || !run(q, QStringLiteral("DELETE FROM ravel_localsetaside WHERE change_id=?"), {change}, err)
                || !run(q, QStringLiteral("UPDATE ravel_localstate SET applying=1 WHERE state_id=1"), {}, err))
                return false;
            // A server row's values, as SQLite quoted them when the change began.
            const bool restored =
                inserted ? run(q, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t, k), {key}, err)
                         : run(q,
                               QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                   .arg(t, columns.join(QLatin1Char(',')), serverRow),
                               {}, err);
            return restored
                   && run(q, QStringLiteral("DELETE FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
                          {table, key}, err)
                   && run(q, QStringLiteral("UPDATE ravel_localstate SET applying=0 WHERE state_id=1"), {}, err);
        },
        &failure);
    if (!done)
        return refuse(failure);
    qDebug() << "SetAside: gave up the change of" << table << key << (inserted ? "(deleted)" : "(server's version)");
    return true;
}

} // namespace SetAside
