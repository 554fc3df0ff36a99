#include "rowidentity.h"

#include "sync/syncdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace RowIdentity {

namespace {

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Runs one statement on `handle` with text binds.
bool step(sqlite3 *handle, const QString &sql, const QList<QByteArray> &binds, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < binds.size(); ++i)
        rc = sqlite3_bind_text(stmt, i + 1, binds.at(i).constData(), binds.at(i).size(), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

} // namespace

QString sameValue(const QString &a, const QString &b)
{
    return QStringLiteral("(%1 IS %2 OR (IFNULL(%1, '')='' AND IFNULL(%2, '')=''))").arg(a, b);
}

QString sameAsSent(const QString &value, const QString &version, const QString &column)
{
    const QString sent =
        QStringLiteral("json_extract(%1, %2)").arg(version, literal(QStringLiteral("$.\"%1\"").arg(column)));
    // A blob went as its SQL text.
    return QStringLiteral("(%1 OR (typeof(%2)='blob' AND quote(%2) IS %3))").arg(sameValue(value, sent), value, sent);
}

// The kind of cause a history row names tells which table its cause_id keys.
QList<QPair<QString, QString>> references(const QString &target, const QString &targetKey, const QString &table,
                                          const QStringList &columns)
{
    static const QHash<QString, QString> causes{{QStringLiteral("shipments"), QStringLiteral("cause=1")},
                                                {QStringLiteral("stockinventory"), QStringLiteral("cause=2")},
                                                {QStringLiteral("orders"), QStringLiteral("cause IN (3, 4)")}};
    const QString ownKey = SyncDatabase::keyColumn(table);
    QList<QPair<QString, QString>> out;
    for (const QString &c : columns) {
        if (c.compare(ownKey, Qt::CaseInsensitive) == 0)
            continue;
        const QString name = c.toLower();
        bool refers = table != target && name == targetKey.toLower();
        if (target == QLatin1String("quantities"))
            refers = refers || name.endsWith(QLatin1String("quantity_id"));
        else if (target == QLatin1String("locations"))
            refers = refers || name == QLatin1String("sender") || name == QLatin1String("recipient");
        else if (target == QLatin1String("addresses"))
            refers = refers || name == QLatin1String("billingaddress_id") || name == QLatin1String("shippingaddress_id");
        else if (target == QLatin1String("stockcustomreasons"))
            refers = refers || (table == QLatin1String("stockinventorydiscrepancies") && name == QLatin1String("reason"));
        if (refers)
            out.append({c, QString()});
        else if (table == QLatin1String("locationhistory") && name == QLatin1String("cause_id") && causes.contains(target))
            out.append({c, causes.value(target)});
    }
    return out;
}

QString arrivesOverAnother(const QString &table, const QString &key, const QStringList &columns)
{
    const QString k = SyncDatabase::quoted(key);
    QStringList same;
    for (const QString &c : columns) {
        const QString q = SyncDatabase::quoted(c);
        same << sameValue(q, QStringLiteral("NEW.") + q);
    }
    // Alike in every column, it is taken for our own upload whose reply was lost.
    return QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=NEW.%2 AND inserted=1) "
                          "AND NOT EXISTS (SELECT 1 FROM %3 WHERE %2=NEW.%2 AND %4)")
        .arg(literal(table), k, SyncDatabase::quoted(table), same.join(QLatin1String(" AND ")));
}

bool repoint(sqlite3 *handle, const QString &table, const QHash<qint64, qint64> &moves, QString *error)
{
    if (moves.isEmpty())
        return true;
    // One statement per column with the whole map: a row is moved by the
    // key it named before, never by the key it was just given.
    QByteArray map = "{";
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it) {
        if (map.size() > 1)
            map += ',';
        map += '"' + QByteArray::number(it.key()) + "\":" + QByteArray::number(it.value());
    }
    map += '}';
    const QString keyColumn = SyncDatabase::keyColumn(table);
    QStringList tables = SyncDatabase::uploadTables();
    tables << QStringLiteral("interactionproducts");
    for (const QString &other : qAsConst(tables)) {
        const QStringList columns = SyncDatabase::columns(other);
        if (columns.isEmpty())
            continue;
        const QString unsent = other == QLatin1String("interactionproducts")
                                   ? QStringLiteral("interaction_id IN (SELECT rowkey FROM ravel_localchanges WHERE "
                                                    "tablename='interactions')")
                                   : QStringLiteral("%1 IN (SELECT rowkey FROM ravel_localchanges WHERE tablename=%2)")
                                         .arg(SyncDatabase::quoted(SyncDatabase::keyColumn(other)), literal(other));
        for (const auto &ref : references(table, keyColumn, other, columns)) {
            const QString c = SyncDatabase::quoted(ref.first);
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2=(SELECT m.value FROM json_each(?1) m WHERE m.key=CAST(CAST(%2 AS INTEGER) AS TEXT)) "
                               "WHERE %2 IN (SELECT CAST(key AS INTEGER) FROM json_each(?1)) AND %3%4")
                    .arg(SyncDatabase::quoted(other), c, unsent,
                         ref.second.isEmpty() ? QString() : QStringLiteral(" AND ") + ref.second);
            if (!step(handle, sql, {map}, error))
                return false;
        }
    }
    return true;
}

CarriedReferences::CarriedReferences(const QHash<QString, QString> &tables)
    : m_tables(tables)
{
}

bool CarriedReferences::read(Reference &r, QString *error)
{
    r.read = true;
    QSqlQuery q(QSqlDatabase::database());
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1)='integer'%3")
                            .arg(SyncDatabase::quoted(r.column), r.table,
                                 r.condition.isEmpty() ? QString() : QStringLiteral(" AND ") + r.condition);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
        return false;
    }
    while (q.next())
        r.named[q.value(1).toLongLong()].append(q.value(0).toLongLong());
    return true;
}

bool CarriedReferences::move(const QString &target, qint64 from, qint64 to, QString *error)
{
    auto refs = m_references.find(target);
    if (refs == m_references.end()) {
        QList<Reference> found;
        for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it) {
            QStringList columns;
            QSqlQuery q(QSqlDatabase::database());
            // The kept rows' own columns, which an older schema may have had.
            const int dot = it.value().indexOf(QLatin1Char('.'));
            if (q.exec(QStringLiteral("PRAGMA %1table_info(%2)")
                           .arg(dot < 0 ? QString() : it.value().left(dot + 1), it.value().mid(dot + 1)))) {
                while (q.next())
                    columns << q.value(1).toString();
            }
            for (const auto &ref : references(target, SyncDatabase::keyColumn(target), it.key(), columns))
                found.append({it.value(), ref.first, ref.second, {}, false});
        }
        refs = m_references.insert(target, found);
    }
    for (Reference &r : *refs) {
        if (!r.read && !read(r, error))
            return false;
        // Each kept row by the key it was kept with, once.
        const QList<qint64> rows = r.named.take(from);
        if (rows.isEmpty())
            continue;
        QSqlQuery q(QSqlDatabase::database());
        const QString sql = QStringLiteral("UPDATE %1 SET %2=? WHERE rowid IN (SELECT value FROM json_each(?))")
                                .arg(r.table, SyncDatabase::quoted(r.column));
        q.prepare(sql);
        q.addBindValue(to);
        q.addBindValue(SyncDatabase::keyArray(rows));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
            return false;
        }
    }
    return true;
}

} // namespace RowIdentity
