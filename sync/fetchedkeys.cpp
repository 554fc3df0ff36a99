/*
 * Keeps a small SQLite table of the row keys that downloads handed out, so that unsent local
 * inserts can be moved off those keys before an upload. A download first enters as the marker row
 * ('', 0); handedOut swaps the marker for real keys, and applied empties the table. moveNewRowsOff
 * later reads the keys and lets LocalChanges do the renumbering. The functions share no state in
 * memory, only this table on the default connection, so the record outlives a restart.
 */
#include "fetchedkeys.h"

#include "app/core/database.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace FetchedKeys {

namespace {

// One row per key handed out; the row ('', 0) stands for a download whose
// keys are not known here.
const char *kRecord = "ravel_localfetched";

using SyncDatabase::exec;

// The functions that only read or clear the record take a missing table as an empty one and leave
// it uncreated; asked and handedOut create it through ensure.
bool exists(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(QLatin1String(kRecord));
    return q.exec() && q.next();
}

// The UNIQUE pair lets the INSERT OR IGNORE statements below repeat a key without adding a second
// row.
bool ensure(QSqlDatabase &db, QString *error)
{
    return exists(db)
           || exec(db,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localfetched (tablename TEXT NOT NULL, rowkey "
                                  "INTEGER NOT NULL, UNIQUE (tablename, rowkey))"),
                   {}, error);
}

// Undoes the open transaction and returns false, so callers can return its result directly. A text
// already in *error is kept and is the one logged.
bool fail(QSqlDatabase &db, QString *error, const QString &text)
{
    db.rollback();
    if (error && error->isEmpty())
        *error = text;
    qWarning() << "FetchedKeys:" << (error ? *error : text);
    return false;
}

} // namespace

bool isRecord(const QString &table)
{
    // SQLite matches table names without regard to case, so this does too.
    return table.compare(QLatin1String(kRecord), Qt::CaseInsensitive) == 0;
}

bool asked(QString *error, bool *alone)
{
    QSqlDatabase db = Database::connection();
    QString failure;
    if (ensure(db, &failure)) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("INSERT OR IGNORE INTO ravel_localfetched (tablename, rowkey) VALUES ('', 0)"))) {
            // The insert affects one row when no marker stood, and none when an earlier one was
            // ignored as a duplicate: 1 gives true, 0 gives false.
            if (alone)
                *alone = q.numRowsAffected() > 0;
            return true;
        }
        failure = q.lastError().text();
    }
    qWarning() << "FetchedKeys: a download could not be recorded:" << failure;
    if (error)
        *error = failure;
    return false;
}

bool nothingHandedOut(QString *error)
{
    QSqlDatabase db = Database::connection();
    QString failure;
    if (!exists(db) || exec(db, QStringLiteral("DELETE FROM ravel_localfetched WHERE tablename=''"), {}, &failure))
        return true;
    qWarning() << "FetchedKeys: a download that handed nothing out stays recorded:" << failure;
    if (error)
        *error = failure;
    return false;
}

bool handedOut(const QHash<QString, QList<qint64>> &keys, QString *error)
{
    QSqlDatabase db = Database::connection();
    QString failure;
    // Keys and marker change in one transaction: cut off midway, the marker still stands and the
    // download still counts as unknown.
    if (!ensure(db, &failure) || !Database::beginWrite(db, &failure))
        return fail(db, error, failure);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (!it.value().isEmpty()
            && !exec(db,
                     QStringLiteral("INSERT OR IGNORE INTO ravel_localfetched (tablename, rowkey) SELECT ?, value "
                                    "FROM json_each(?)"),
                     {it.key(), SyncDatabase::keyArray(it.value())}, &failure))
            return fail(db, error, failure);
    }
    // The keys stand for the download asked for from the same last
    // synchronisation whose answer never came.
    if (!exec(db, QStringLiteral("DELETE FROM ravel_localfetched WHERE tablename=''"), {}, &failure))
        return fail(db, error, failure);
    if (!db.commit())
        return fail(db, error, db.lastError().text());
    return true;
}

QHash<QString, QList<qint64>> keysOf(const QJsonObject &toinsert)
{
    QHash<QString, QList<qint64>> keys;
    for (auto it = toinsert.constBegin(); it != toinsert.constEnd(); ++it) {
        if (!LocalChanges::trackedTables().contains(it.key()))
            continue;
        const QString column = SyncDatabase::keyColumn(it.key());
        QList<qint64> &list = keys[it.key()];
        for (const QJsonValue &row : it.value().toArray()) {
            const QJsonValue key = row.toObject().value(column);
            // A key may come as a number or as text: 42 and "42" both add 42. A missing, null or
            // empty key adds nothing.
            if (key.isDouble())
                list << qint64(key.toDouble());
            else if (key.isString() && !key.toString().isEmpty())
                list << key.toString().toLongLong();
        }
    }
    return keys;
}

bool applied(QString *error)
{
    QSqlDatabase db = Database::connection();
    if (!exists(db))
        return true;
    QString failure;
    if (exec(db, QStringLiteral("DELETE FROM ravel_localfetched"), {}, &failure))
        return true;
    qWarning() << "FetchedKeys: the record of an applied download stays:" << failure;
    if (error)
        *error = failure;
    return false;
}

bool unknownAtRisk()
{
    QSqlDatabase db = Database::connection();
    if (!exists(db))
        return false;
    // Only inserts with inserted=1 count; those already carried by a message (2) do not. The query
    // yields a single 0 or 1.
    QSqlQuery q(db);
    // Unreadable: at risk.
    return !q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localfetched WHERE tablename='') AND EXISTS "
                                  "(SELECT 1 FROM ravel_localchanges WHERE inserted=1)"))
           || !q.next() || q.value(0).toInt() != 0;
}

bool moveNewRowsOff(QString *error)
{
    QSqlDatabase db = Database::connection();
    if (!exists(db))
        return true;
    // The inner scope ends the read query before the write transaction begins.
    QHash<QString, QList<qint64>> keys;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT tablename, rowkey FROM ravel_localfetched WHERE tablename<>'' ORDER BY "
                                   "tablename, rowkey"))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            keys[q.value(0).toString()] << q.value(1).toLongLong();
    }
    if (keys.isEmpty())
        return true;
    QString failure;
    if (!Database::beginWrite(db, &failure))
        return fail(db, error, failure);
    // With 7, 9 and 12 recorded, a local insert under 9 and a highest table key of 10, the row
    // moves to 13, above both.
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        // Sorted: the last is the highest key handed out.
        if (!LocalChanges::moveNewRows(it.key(), it.value(), it.value().last(), &failure)) {
            // moveNewRows may have left a new key for the device's own location pending on this
            // thread; false discards it, since the move is rolled back.
            LocalChanges::placeMoved(false);
            return fail(db, error, failure);
        }
    }
    // The marker row stays, so unknownAtRisk can still see a download whose keys are unknown.
    if (!exec(db, QStringLiteral("DELETE FROM ravel_localfetched WHERE tablename<>''"), {}, &failure)) {
        LocalChanges::placeMoved(false);
        return fail(db, error, failure);
    }
    // The device's location changes only once the commit has succeeded, so it never names a key
    // that was rolled back.
    const bool committed = db.commit();
    LocalChanges::placeMoved(committed);
    if (!committed)
        return fail(db, error, db.lastError().text());
    return true;
}

} // namespace FetchedKeys
