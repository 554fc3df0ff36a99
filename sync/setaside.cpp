#include "setaside.h"

#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/core/settingsstore.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

#include <algorithm>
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

// The tests of one choice: every test and owner is looked up once.
class Judge
{
public:
    // `stored`, when given, holds the server's version of a changed row:
    // the locations it belonged to count as well.
    QString refusal(const QString &table, qint64 key, const QHash<QString, qint64> &values,
                    const QHash<QString, qint64> *stored = nullptr)
    {
        QString refused = sectionRefusal(table, key, values);
        if (!refused.isEmpty())
            return refused;
        refused = ownerRefusal(table, key, values);
        if (!refused.isEmpty() || !stored)
            return refused;
        return ownerRefusal(table, key, *stored);
    }

    // The sections' part of the test: the write right, and the work that
    // moves stock.
    QString sectionRefusal(const QString &table, qint64 key, const QHash<QString, qint64> &values)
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
        // Tables the server guards by another section as well.
        if (table == QLatin1String("products_filters")
            && !Permissions::secureAccess(QStringLiteral("permissions/products"), QStringLiteral("write"),
                                          int(values.value(QStringLiteral("product_id")))))
            return QStringLiteral("You do not have the right to change %1").arg(table);
        return QString();
    }

    // Whether the sections' part lets every row of `table` through: the
    // levels give the same answer for every location and product, and it
    // is yes. Tested without the refusal's log.
    bool sectionsAllowEvery(const QString &table)
    {
        QStringList sections = Permissions::writeSections(table);
        const bool filters = table == QLatin1String("products_filters");
        for (const QString &section : sections + (filters ? QStringList{QStringLiteral("products")} : QStringList())) {
            if (restricted(section))
                return false;
        }
        bool allowed = sections.isEmpty();
        for (const QString &section : qAsConst(sections)) {
            if (Permissions::secureAccess(QStringLiteral("permissions/") + section, QStringLiteral("write"))) {
                allowed = true;
                break;
            }
        }
        return allowed && !(stockTable(table) && !movesStock())
               && !(filters && !Permissions::secureAccess(QStringLiteral("permissions/products"),
                                                          QStringLiteral("write")));
    }

    // Whether the owners' part lets every row of `table` through: every
    // location may be read (and written, for the locations section's rows).
    bool ownersAllowEvery(const QString &table)
    {
        return !restricted(QStringLiteral("locations")) && Permissions::secureAccess(kLocations, QStringLiteral("read"))
               && (!locationSection(table) || Permissions::secureAccess(kLocations, QStringLiteral("write")));
    }

    // Every location the row belongs to, and every set and area it names.
    QString ownerRefusal(const QString &table, qint64 key, const QHash<QString, qint64> &values)
    {
        for (const auto &owner : owners(table, key, values)) {
            if (owner.first <= 0 && owner.second <= 0)
                continue;
            if ((owner.first > 0 && readable(owner.first)) || (owner.second > 0 && readable(owner.second)))
                continue;
            return QStringLiteral("You do not have access to location %1")
                .arg(owner.first > 0 ? owner.first : owner.second);
        }

        // The stock sets and areas a row names are those of locations where
        // the user may have such a row (write in locations for a location's
        // or an area's row, access otherwise): no row takes over another
        // location's stock. A set no row holds yet is free to take.
        if (table == QLatin1String("quantities") || table == QLatin1String("quantityproducts")
            || table == QLatin1String("quantitytags"))
            return QString();
        QList<QPair<qint64, qint64>> named;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().endsWith(QLatin1String("quantity_id")))
                named << setOwners(it.value());
        }
        if (table != QLatin1String("areas") && values.contains(QStringLiteral("area_id")))
            named << single("areas", "area_id", values.value(QStringLiteral("area_id")));
        const bool write = locationSection(table);
        for (const auto &owner : qAsConst(named)) {
            if (owner.first <= 0 && owner.second <= 0)
                continue;
            if ((owner.first > 0 && allowed(owner.first, write)) || (owner.second > 0 && allowed(owner.second, write)))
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
        for (const char *name : {"product_id", "location_id", "locationhistory_id", "stockinventory_id", "area_id",
                                 "stockcheck_id"}) {
            if (has(columns, QLatin1String(name)))
                out << QLatin1String(name);
        }
        // Every stock set the row names.
        const QString key = SyncDatabase::keyColumn(table);
        for (const QString &c : columns) {
            if (c.endsWith(QLatin1String("quantity_id"), Qt::CaseInsensitive) && c.compare(key, Qt::CaseInsensitive) != 0)
                out << c.toLower();
        }
        if (table == QLatin1String("locations"))
            out.removeAll(QStringLiteral("location_id"));
        return out;
    }

private:
    // Only a restricted level tests the location or product (the access
    // test's levels): any other answers alike for all of them.
    static bool restricted(const QString &section)
    {
        return SettingsStore::read(QStringLiteral("permissions/") + section)
            .toString()
            .contains(QLatin1String("restricted"));
    }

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

    // Tables of the server's locations section: their rows name sets and
    // areas only where the user may write.
    static bool locationSection(const QString &table)
    {
        static const QStringList tables{"locations", "addresses", "storegroups", "storegrouplocations", "areas"};
        return tables.contains(table);
    }

    bool allowed(qint64 location, bool write)
    {
        if (!write)
            return readable(location);
        auto known = m_writable.constFind(location);
        if (known == m_writable.constEnd())
            known = m_writable.insert(location,
                                      Permissions::secureAccess(kLocations, QStringLiteral("write"), int(location)));
        return known.value();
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
        else if (table == QLatin1String("stockcheckareas")) {
            // An area of a check belongs to the area's location and the check's.
            out << single("areas", "area_id", values.value(QStringLiteral("area_id")));
            out << single("stockchecks", "stockcheck_id", values.value(QStringLiteral("stockcheck_id")));
        }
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
    QHash<qint64, bool> m_writable;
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
    if (!Database::beginWrite(db, error))
        return false;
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

// The values of `needed` in a server row as the record kept it (SQLite's
// quoted values of every column, in order). False when none is kept.
bool storedValues(const QString &table, const QStringList &columns, const QStringList &needed,
                  const QString &serverRow, QHash<QString, qint64> *out)
{
    if (serverRow.isEmpty() || needed.isEmpty())
        return false;
    QSqlQuery q(QSqlDatabase::database());
    // Text the record's own triggers wrote with quote().
    if (!q.exec(QStringLiteral("SELECT ") + serverRow) || !q.next() || q.record().count() != columns.size()) {
        qDebug() << "SetAside: the server's version of a row of" << table << "could not be read";
        return false;
    }
    for (int i = 0; i < columns.size(); ++i) {
        if (needed.contains(columns.at(i).toLower()))
            out->insert(columns.at(i).toLower(), q.value(i).toLongLong());
    }
    return true;
}

// The changes of `table` the rights refuse, in the order of their keys.
// Rows alike in what the test reads (their owners, and their product or
// location where the sections' answer depends on it, or refuses) are
// judged once for all, and a row whose server version names other owners
// once more; a table whose every row the rights let through is not read.
bool judgeTable(Judge &judge, const QString &table, int user, qint64 ceiling, QList<Row> *chosen,
                QList<qint64> *changes, QString *error)
{
    const QStringList columns = SyncDatabase::columns(table);
    if (columns.isEmpty())
        return true;
    const bool sectionsAllow = judge.sectionsAllowEvery(table);
    if (sectionsAllow && judge.ownersAllowEvery(table))
        return true;
    const QStringList needed = Judge::needed(table, columns);
    // The server's version matters only where an owner column changed.
    qint64 ownerBits = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (needed.contains(columns.at(i).toLower()))
            ownerBits |= qint64(1) << LocalChanges::changedColumnBit(i);
    }
    // What the test reads of a row: a value name per column, none for the key.
    QStringList names, shared;
    for (const QString &c : needed) {
        if (sectionsAllow && c == QLatin1String("product_id"))
            continue;
        names << c;
        shared << QStringLiteral("r.") + SyncDatabase::quoted(c);
    }
    if (table == QLatin1String("quantities")
        || (!sectionsAllow && (table == QLatin1String("products") || table == QLatin1String("locations")))) {
        names << QString();
        shared << QStringLiteral("c.rowkey");
    }
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const QString where = QStringLiteral("c.tablename=? AND c.author IN (0, ?) AND c.change_id<=?");
    const QString select = shared.isEmpty() ? QStringLiteral("NULL") : shared.join(QLatin1String(", "));
    // A row's verdict follows from the values the test reads, as it reads them.
    const auto valuesOf = [&](const QSqlQuery &q, int first, qint64 *key) {
        QHash<QString, qint64> values;
        *key = 0;
        for (int i = 0; i < names.size(); ++i) {
            const qint64 v = q.value(first + i).toLongLong();
            if (names.at(i).isEmpty())
                *key = v;
            else
                values.insert(names.at(i), v);
        }
        return values;
    };
    const auto tupleOf = [&](const QSqlQuery &q, int first) {
        QVector<qint64> tuple;
        for (int i = 0; i < names.size(); ++i)
            tuple << q.value(first + i).toLongLong();
        return tuple;
    };

    QHash<QVector<qint64>, QString> verdicts;
    QVector<QVariantList> refusedAlike; // each as the database holds it
    {
        QSqlQuery q(QSqlDatabase::database());
        q.setForwardOnly(true);
        if (!run(q, QStringLiteral("SELECT DISTINCT %1 FROM ravel_localchanges c JOIN %2 r ON r.%3=c.rowkey WHERE %4")
                        .arg(select, t, k, where),
                 {table, user, ceiling}, error))
            return false;
        while (q.next()) {
            const QVector<qint64> tuple = tupleOf(q, 0);
            auto known = verdicts.constFind(tuple);
            if (known == verdicts.constEnd()) {
                qint64 key = 0;
                const QHash<QString, qint64> values = valuesOf(q, 0, &key);
                known = verdicts.insert(tuple, sectionsAllow ? judge.ownerRefusal(table, key, values)
                                                             : judge.refusal(table, key, values));
            }
            if (!known.value().isEmpty()) {
                QVariantList raw;
                for (int i = 0; i < names.size(); ++i)
                    raw << q.value(i);
                refusedAlike << raw;
            }
        }
    }

    struct Refused
    {
        qint64 key;
        qint64 change;
        bool inserted;
        QString reason;
    };
    QVector<Refused> refused;
    // The rows of the values refused; a few are looked for by their values.
    if (!refusedAlike.isEmpty()) {
        QString filter;
        QVariantList binds{table, user, ceiling};
        if (!shared.isEmpty() && refusedAlike.size() <= 64) {
            QStringList any;
            for (const QVariantList &raw : qAsConst(refusedAlike)) {
                QStringList all;
                for (int i = 0; i < shared.size(); ++i) {
                    all << shared.at(i) + QStringLiteral(" IS ?");
                    binds << raw.at(i);
                }
                any << QLatin1Char('(') + all.join(QLatin1String(" AND ")) + QLatin1Char(')');
            }
            filter = QStringLiteral(" AND (%1)").arg(any.join(QLatin1String(" OR ")));
        }
        QSqlQuery q(QSqlDatabase::database());
        q.setForwardOnly(true);
        if (!run(q,
                 QStringLiteral("SELECT c.change_id, c.rowkey, c.inserted, %1 FROM ravel_localchanges c JOIN %2 r ON "
                                "r.%3=c.rowkey WHERE %4%5")
                     .arg(select, t, k, where, filter),
                 binds, error))
            return false;
        while (q.next()) {
            const QString reason = verdicts.value(tupleOf(q, 3));
            if (!reason.isEmpty())
                refused.append({q.value(1).toLongLong(), q.value(0).toLongLong(), q.value(2).toInt() != 0, reason});
        }
    }
    // The rows whose owners changed here: the owners of the server's version
    // count as well.
    if (ownerBits != 0) {
        QSqlQuery q(QSqlDatabase::database());
        q.setForwardOnly(true);
        if (!run(q,
                 QStringLiteral("SELECT c.change_id, c.rowkey, c.inserted, o.serverrow, %1 FROM ravel_localoriginals o "
                                "CROSS JOIN ravel_localchanges c ON c.tablename=o.tablename AND c.rowkey=o.rowkey "
                                "JOIN %2 r ON r.%3=c.rowkey WHERE o.tablename=? AND c.author IN (0, ?) AND "
                                "c.change_id<=? AND IFNULL(c.changedcolumns, -1) & ? <> 0")
                     .arg(select, t, k),
                 {table, user, ceiling, ownerBits}, error))
            return false;
        while (q.next()) {
            const qint64 key = q.value(1).toLongLong();
            QHash<QString, qint64> stored;
            const bool known = storedValues(table, columns, needed, q.value(3).toString(), &stored);
            if (!known || !verdicts.value(tupleOf(q, 4)).isEmpty())
                continue;
            const QString reason = judge.ownerRefusal(table, key, stored);
            if (!reason.isEmpty())
                refused.append({key, q.value(0).toLongLong(), q.value(2).toInt() != 0, reason});
        }
    }
    std::sort(refused.begin(), refused.end(), [](const Refused &a, const Refused &b) { return a.key < b.key; });
    for (const Refused &r : qAsConst(refused)) {
        *changes << r.change;
        *chosen << Row{table, r.key, r.reason, r.inserted};
    }
    return true;
}

// The rows that travel with the new rows set aside are held with them, and
// a new row's report says what giving it up takes along.
bool holdTravellers(int user, QList<Row> *chosen, QList<qint64> *changes, QString *error)
{
    QList<LocalChanges::RowKey> seeds;
    QSet<LocalChanges::RowKey> held;
    for (const Row &row : qAsConst(*chosen)) {
        held.insert({row.table, row.key});
        if (row.inserted)
            seeds << LocalChanges::RowKey{row.table, row.key};
    }
    if (seeds.isEmpty())
        return true;
    // Each new row's own: what giving it up takes along.
    QList<LocalChanges::Traveller> travellers;
    if (!LocalChanges::travellingWith(seeds, &travellers, error))
        return false;
    QSqlQuery q(QSqlDatabase::database());
    if (!q.prepare(QStringLiteral("SELECT change_id FROM ravel_localchanges WHERE tablename=? AND rowkey=? "
                                  "AND author IN (0, ?)"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QHash<LocalChanges::RowKey, int> along;
    QHash<LocalChanges::RowKey, qint64> changeOf; // 0: another user's
    for (const LocalChanges::Traveller &t : qAsConst(travellers)) {
        auto change = changeOf.constFind(t.row);
        if (change == changeOf.constEnd()) {
            q.addBindValue(t.row.first);
            q.addBindValue(t.row.second);
            q.addBindValue(user);
            if (!q.exec()) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            change = changeOf.insert(t.row, q.next() ? q.value(0).toLongLong() : 0);
        }
        if (change.value() == 0)
            continue; // another user's: not in this user's upload
        ++along[t.with];
        if (held.contains(t.row))
            continue;
        held.insert(t.row);
        *changes << change.value();
        *chosen << Row{t.row.first, t.row.second,
                       QStringLiteral("It goes with %1 %2, which is set aside").arg(t.with.first).arg(t.with.second),
                       t.inserted};
    }
    for (Row &row : *chosen) {
        const int n = along.value({row.table, row.key});
        if (n == 1)
            row.reason += QStringLiteral(". Giving it up also gives up the change that goes with it");
        else if (n > 1)
            row.reason += QStringLiteral(". Giving it up also gives up the %1 changes that go with it").arg(n);
    }
    return true;
}

} // namespace

QString refusal(int user, const QString &table, qint64 key, const QHash<QString, qint64> &values)
{
    if (user <= 0 || Permissions::levelsOwner() != user)
        return QStringLiteral("The rights of user %1 are not known").arg(user);
    Judge judge;
    return judge.refusal(table, key, values);
}

bool choose(int user, qint64 ceiling, QList<Row> *rows, QString *error)
{
    QList<Row> chosen;
    QList<qint64> changes;
    QString failure;
    bool ok = true;
    // The rights in the store test only the user they were loaded for.
    if (user > 0 && Permissions::levelsOwner() == user) {
        // The tracked tables, in the order of their names. An interaction
        // travels with the device, not a location.
        QStringList tables = LocalChanges::trackedTables();
        tables.removeAll(QStringLiteral("interactions"));
        std::sort(tables.begin(), tables.end());
        Judge judge;
        // A table without a change of this user's is passed by at once.
        QSqlQuery any(QSqlDatabase::database());
        any.setForwardOnly(true);
        ok = any.prepare(QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename=? AND author IN (0, ?) AND "
                                        "change_id<=? LIMIT 1"));
        for (int i = 0; ok && i < tables.size(); ++i) {
            any.addBindValue(tables.at(i));
            any.addBindValue(user);
            any.addBindValue(ceiling);
            ok = any.exec();
            const bool changed = ok && any.next();
            any.finish();
            if (changed)
                ok = judgeTable(judge, tables.at(i), user, ceiling, &chosen, &changes, &failure);
        }
        if (!ok && failure.isEmpty())
            failure = any.lastError().text();
        if (ok)
            ok = holdTravellers(user, &chosen, &changes, &failure);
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
                            {}, err)
                    || !LocalChanges::dropConfirmedVersions(err))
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
    // The change given up, and for a new row the changes that go with it:
    // all of them or none.
    struct Undo
    {
        QString table;
        qint64 key;
        qint64 change;
        bool inserted;
        QString serverRow;
    };
    QList<Undo> undo;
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
        undo << Undo{table, key, q.value(0).toLongLong(), q.value(1).toInt() != 0, q.value(2).toString()};
    }
    if (undo.first().inserted) {
        QList<LocalChanges::Traveller> travellers;
        QString failure;
        if (!LocalChanges::travellingWith({{table, key}}, &travellers, &failure))
            return refuse(failure);
        QSqlQuery q(QSqlDatabase::database());
        for (const LocalChanges::Traveller &t : qAsConst(travellers)) {
            if (!run(q,
                     QStringLiteral("SELECT c.change_id, c.author, o.serverrow FROM ravel_localchanges c LEFT JOIN "
                                    "ravel_localoriginals o ON o.tablename=c.tablename AND o.rowkey=c.rowkey "
                                    "WHERE c.tablename=? AND c.rowkey=?"),
                     {t.row.first, t.row.second}, &failure))
                return refuse(failure);
            if (!q.next())
                continue;
            const int author = q.value(1).toInt();
            if (author != 0 && author != user)
                return refuse(QStringLiteral("%1 %2 goes with %3 %4 and is another user's change: %3 %4 stays "
                                             "set aside until the right returns")
                                  .arg(t.row.first)
                                  .arg(t.row.second)
                                  .arg(table)
                                  .arg(key));
            undo << Undo{t.row.first, t.row.second, q.value(0).toLongLong(), t.inserted, q.value(2).toString()};
        }
    }
    for (const Undo &u : qAsConst(undo)) {
        if (!u.inserted && u.serverRow.isEmpty())
            return refuse(QStringLiteral("The server's version of %1 %2 is not kept on this device: the change stays "
                                         "set aside until the right returns")
                              .arg(u.table)
                              .arg(u.key)
                          + (u.table == table && u.key == key
                                 ? QString()
                                 : QStringLiteral(", and so does %1 %2, which it goes with").arg(table).arg(key)));
    }

    QString failure;
    const bool done = transaction(
        [&](QString *err) {
            // The rest of the action these changes were part of goes with them.
            QList<qint64> changes;
            QSet<QString> own;
            for (const Undo &u : qAsConst(undo)) {
                changes << u.change;
                own.insert(u.table + QLatin1Char('|') + QString::number(u.key));
            }
            if (!OnceActions::giveUpActions(changes, own, user, err))
                return false;
            QSqlQuery q(QSqlDatabase::database());
            // While the server's versions are put back, the record's
            // triggers neither record them nor keep a version.
            if (!run(q, QStringLiteral("UPDATE ravel_localstate SET applying=1 WHERE state_id=1"), {}, err))
                return false;
            for (const Undo &u : qAsConst(undo)) {
                const QString t = SyncDatabase::quoted(u.table);
                const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(u.table));
                QStringList columns;
                for (const QString &c : SyncDatabase::columns(u.table))
                    columns << SyncDatabase::quoted(c);
                if (!run(q, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"), {u.change}, err)
                    || !run(q, QStringLiteral("DELETE FROM ravel_localsetaside WHERE change_id=?"), {u.change}, err))
                    return false;
                // A server row's values, as SQLite quoted them when the change began.
                const bool restored =
                    u.inserted ? run(q, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t, k), {u.key}, err)
                               : run(q,
                                     QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                         .arg(t, columns.join(QLatin1Char(',')), u.serverRow),
                                     {}, err);
                if (!restored
                    || !run(q, QStringLiteral("DELETE FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
                            {u.table, u.key}, err))
                    return false;
                // A new interaction's products go with it.
                if (u.inserted && u.table == QLatin1String("interactions")
                    && !run(q, QStringLiteral("DELETE FROM interactionproducts WHERE interaction_id=?"), {u.key}, err))
                    return false;
            }
            return run(q, QStringLiteral("UPDATE ravel_localstate SET applying=0 WHERE state_id=1"), {}, err);
        },
        &failure);
    if (!done)
        return refuse(failure);
    for (const Undo &u : qAsConst(undo))
        qDebug() << "SetAside: gave up the change of" << u.table << u.key
                 << (u.inserted ? "(deleted)" : "(server's version)");
    return true;
}

} // namespace SetAside
