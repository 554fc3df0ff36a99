#include "carriedchanges.h"

#include "app/core/database.h"
#include "sync/countmovements.h"
#include "sync/onceactions.h"
#include "sync/localchanges.h"
#include "sync/rowidentity.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QDir>
#include <QMap>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QVector>

#include <atomic>
#include <memory>

#include <sqlite3.h>

namespace CarriedChanges {

namespace {

// The schema of the attached carry file (the first of several attached at
// once while they are made again; schemaOf).
QString carrySchema = QStringLiteral("ravel_carry");

QString schemaOf(int index)
{
    return index == 0 ? QStringLiteral("ravel_carry") : QStringLiteral("ravel_carry%1").arg(index + 1);
}

// Columns from this index on share the last bit of an entry's changed
// columns (as the record's triggers set them).
constexpr int kSharedBit = 62;

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The carry file's table of a table's rows.
QString rowsTable(const QString &table)
{
    return carrySchema + QLatin1Char('.') + SyncDatabase::quoted(QStringLiteral("rows_") + table);
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    ok = ok && q.exec();
    if (!ok && error)
        *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    return ok;
}

bool run(const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    QSqlQuery q(QSqlDatabase::database());
    return run(q, sql, values, error);
}

qint64 number(const QString &sql, const QVariantList &values, bool *ok = nullptr)
{
    QSqlQuery q(QSqlDatabase::database());
    const bool read = run(q, sql, values, nullptr) && q.next();
    if (ok)
        *ok = read;
    return read ? q.value(0).toLongLong() : 0;
}

bool tableExists(const QString &schema, const QString &table)
{
    return number(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type='table' AND name=?").arg(schema),
                  {table})
           > 0;
}

void detach()
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("DETACH DATABASE %1").arg(carrySchema)))
        qWarning() << "CarriedChanges: the carry file stays attached:" << q.lastError().text();
}

// Attached only when it returns true.
bool attach(const QString &file, QString *error)
{
    if (!run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(carrySchema), {file}, error))
        return false;
    if (run(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(carrySchema), {}, error))
        return true;
    detach();
    return false;
}

bool removeFile(const QString &file, QString *error)
{
    for (const QString &name : {file, file + QStringLiteral("-journal")}) {
        if (QFileInfo::exists(name) && !QFile::remove(name)) {
            if (error)
                *error = QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(name));
            return false;
        }
    }
    return true;
}

// Whether a carry file holds nothing: empty, as the attach of a stash that
// a kill cut short leaves it (its rollback journal, if any, takes it back
// to empty), with no log.
bool holdsNothing(const QString &file)
{
    const QFileInfo info(file);
    const QFileInfo wal(file + QStringLiteral("-wal"));
    return info.isFile() && info.size() == 0 && (!wal.exists() || wal.size() == 0);
}

// A carry file that is not to be made again here is never lost: it goes
// where damaged files go, never pruned.
// Returns where the file is now.
QString keepAside(const QString &file, const QString &why)
{
    QString error;
    const QString kept = Database::setAside(file, &error);
    if (kept.isEmpty())
        qWarning() << "CarriedChanges: the carry file" << file << "(" << why << ") could not be kept aside:" << error;
    else
        qWarning() << "CarriedChanges: the carry file was kept as" << kept << "-" << why;
    return kept.isEmpty() ? file : kept;
}

bool transaction(QString *error)
{
    return Database::beginWrite(QSqlDatabase::database(), error);
}

void rollback()
{
    QSqlQuery q(QSqlDatabase::database());
    q.exec(QStringLiteral("ROLLBACK"));
}

// Which server's data a database holds: its client row, which a server
// fills once (empty when there is none).
QString clientOf(const QString &schema)
{
    if (!tableExists(schema, QStringLiteral("client")))
        return QString();
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("SELECT client_id||'|'||IFNULL(created, '') FROM %1.client ORDER BY client_id LIMIT 1")
                    .arg(schema))
        || !q.next())
        return QString();
    return q.value(0).toString();
}

struct Entry
{
    QString table;
    qint64 key = 0;
    int author = 0;
    int inserted = 0; // as the record keeps it: 0 a server row, else a local insert
    qint64 changed = -1;
    QString reason;
    bool left = false; // a message carried it (inserted 2 as it was kept)
};

// A carried row the fresh copy holds as it left the device, changed here
// since: the copy's key and the columns changed, by the carried table's
// order (as an entry's changed columns).
struct Changed
{
    qint64 copy = 0;
    qint64 columns = -1;
};

// One table of the fresh copy and its carried rows.
struct Target
{
    QStringList common;   // columns both have, in the new order
    QStringList carried;  // the carried rows' columns, in the old order
    QStringList current;  // the new table's columns
    QString key;
    bool usable = false;
};

QStringList columnsOf(const QString &schemaTable)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(QStringLiteral("PRAGMA %1").arg(schemaTable))) {
        while (q.next())
            out << q.value(1).toString();
    }
    return out;
}

Target targetOf(const QString &table)
{
    Target t;
    if (!LocalChanges::trackedTables().contains(table) || table == QLatin1String("interactions"))
        return t;
    t.current = SyncDatabase::columns(table);
    t.carried = columnsOf(carrySchema + QStringLiteral(".table_info(")
                          + literal(QStringLiteral("rows_") + table) + QLatin1Char(')'));
    t.key = SyncDatabase::keyColumn(table);
    for (const QString &c : qAsConst(t.current)) {
        if (t.carried.contains(c, Qt::CaseInsensitive))
            t.common << c;
    }
    t.usable = !t.current.isEmpty() && t.common.contains(t.key, Qt::CaseInsensitive);
    return t;
}

QString joined(const QStringList &columns, const QString &prefix = QString())
{
    QStringList out;
    for (const QString &c : columns)
        out << prefix + SyncDatabase::quoted(c);
    return out.join(QLatin1Char(','));
}

// Whether every column of `columns` holds the same value in the table's row
// and the carried row of the key bound last.
QString sameValues(const QString &table, const QStringList &columns)
{
    QStringList same;
    for (const QString &c : columns)
        same << RowIdentity::sameValue(QStringLiteral("t.") + SyncDatabase::quoted(c),
                                        QStringLiteral("c.") + SyncDatabase::quoted(c));
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 t JOIN %2 c ON c.%3=t.%3 WHERE t.%3=?%4)")
        .arg(SyncDatabase::quoted(table), rowsTable(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)),
             same.isEmpty() ? QString() : QStringLiteral(" AND ") + same.join(QLatin1String(" AND ")));
}

// Makes one carried change again; *change gets its entry's number (0 when
// nothing needed doing).
bool replay(const Entry &e, const Target &t, qint64 *change, QString *error)
{
    *change = 0;
    const QString table = SyncDatabase::quoted(e.table);
    const QString key = SyncDatabase::quoted(t.key);
    bool read = false;
    const bool exists = number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(table, key), {e.key}, &read) > 0;
    if (!read) {
        if (error)
            *error = QStringLiteral("%1 could not be read").arg(e.table);
        return false;
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4=?")
                               .arg(table, joined(t.common), rowsTable(e.table), key);
    if (e.inserted) {
        if (exists) {
            // Our own upload, stored as it is here: nothing to carry. A row
            // no message carried is never on the server.
            QStringList compared;
            for (const QString &c : t.common) {
                if (RowIdentity::compared(c))
                    compared << c;
            }
            if (e.left && number(QStringLiteral("SELECT ") + sameValues(e.table, compared), {e.key}) > 0)
                return true;
            // Another row took the key: it is kept for resolveClashes, which
            // moves ours out of its way and puts it back. A row a message
            // that left the device carried may be stored already (that row,
            // changed since, or one under another key): ours keeps its key,
            // so that sending it again reaches the stored row, and the
            // server's row gives way for now, as a download's would: held
            // back, so that it comes again (Last Sync stays).
            QStringList quotedValues;
            for (const QString &c : t.current)
                quotedValues << QStringLiteral("quote(%1)").arg(SyncDatabase::quoted(c));
            if ((e.inserted == 1
                 && !run(QStringLiteral("INSERT OR REPLACE INTO ravel_localclashes (tablename, rowkey, serverrow) "
                                        "SELECT ?, %1, %2 FROM %3 WHERE %1=?")
                             .arg(key, quotedValues.join(QLatin1String("||','||")), table),
                         {e.table, e.key}, error))
                || (e.inserted != 1
                    && !run(QStringLiteral("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"), {}, error))
                || !run(QStringLiteral("UPDATE ravel_localstate SET applying=1 WHERE state_id=1"), {}, error)
                || !run(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, key), {e.key}, error)
                || !run(QStringLiteral("UPDATE ravel_localstate SET applying=0 WHERE state_id=1"), {}, error))
                return false;
        }
        if (!run(insert, {e.key}, error)
            || (e.inserted != 1
                && !run(QStringLiteral("UPDATE ravel_localchanges SET inserted=? WHERE tablename=? AND rowkey=?"),
                        {e.inserted, e.table, e.key}, error)))
            return false;
    } else if (exists) {
        // The columns this change wrote, by the old table's order.
        QStringList written;
        for (int i = 0; i < t.carried.size(); ++i) {
            const QString &c = t.carried.at(i);
            if (c.compare(t.key, Qt::CaseInsensitive) == 0 || !t.common.contains(c, Qt::CaseInsensitive))
                continue;
            if (e.changed == -1 || ((e.changed >> qMin(i, kSharedBit)) & 1))
                written << c;
        }
        if (written.isEmpty())
            return true;
        // The server holds the change when it holds the values written, its
        // stamp aside (whether the two stamps share a second is chance). A
        // count's change is a movement, made again whatever the copy holds.
        const bool movement = CountMovements::meetsCarried(e.table);
        QStringList held;
        for (const QString &c : qAsConst(written)) {
            if (c.compare(QLatin1String("modified"), Qt::CaseInsensitive) != 0)
                held << c;
        }
        QSqlQuery q(QSqlDatabase::database());
        if (!run(q,
                 QStringLiteral("UPDATE %1 SET (%2)=(SELECT %2 FROM %3 WHERE %4=?) WHERE %4=? AND (? OR NOT %5)")
                     .arg(table, joined(written), rowsTable(e.table), key, sameValues(e.table, held)),
                 {e.key, e.key, movement ? 1 : 0, e.key}, error))
            return false;
        if (q.numRowsAffected() <= 0)
            return true; // the server holds these values already
        if (e.changed == -1
            && !run(QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=-1 WHERE tablename=? AND rowkey=?"),
                    {e.table, e.key}, error))
            return false;
    } else {
        // The server no longer has the row: it comes back as it was here.
        if (!run(insert, {e.key}, error)
            || !run(QStringLiteral("UPDATE ravel_localchanges SET inserted=0, changedcolumns=-1 WHERE tablename=? "
                                   "AND rowkey=?"),
                    {e.table, e.key}, error))
            return false;
    }
    *change = number(QStringLiteral("SELECT change_id FROM ravel_localchanges WHERE tablename=? AND rowkey=?"),
                     {e.table, e.key});
    return true;
}

// The carried rows `keys` of `table` (target `t`) the fresh copy holds as
// a message carried them (by the versions the carry file keeps) and no
// longer as they are here, each with the copy's key (its own key first)
// and the columns changed since. Copies in `taken` are another's.
bool findChangedSince(const QString &table, const Target &t, const QList<qint64> &keys, const QSet<qint64> &taken,
                      QVector<QPair<qint64, Changed>> *changed, QString *error)
{
    const QString key = SyncDatabase::quoted(t.key);
    const auto sameAsSent = [](const QString &value, const QString &column) {
        return RowIdentity::sameAsSent(value, QStringLiteral("v.sentrow"), column);
    };
    QStringList same;
    bool created = false;
    for (const QString &c : t.common) {
        if (c.compare(t.key, Qt::CaseInsensitive) == 0)
            continue;
        created = created || c.compare(QLatin1String("created"), Qt::CaseInsensitive) == 0;
        if (RowIdentity::compared(c))
            same << sameAsSent(QStringLiteral("s.") + SyncDatabase::quoted(c), c);
    }
    QStringList bits;
    for (int i = 0; i < t.carried.size(); ++i) {
        const QString &c = t.carried.at(i);
        if (c.compare(t.key, Qt::CaseInsensitive) == 0 || !t.common.contains(c, Qt::CaseInsensitive))
            continue;
        bits << QStringLiteral("((NOT %1) << %2)")
                    .arg(sameAsSent(QStringLiteral("c.") + SyncDatabase::quoted(c), c))
                    .arg(qMin(i, kSharedBit));
    }
    if (same.isEmpty() || bits.isEmpty())
        return true;
    QSqlQuery q(QSqlDatabase::database());
    if (!run(q,
             QStringLiteral("SELECT c.%1, s.%1, %2 FROM %3 c JOIN %4.sent v ON v.tablename=? AND v.rowkey=c.%1 JOIN "
                            "main.%5 s ON %6%7 WHERE c.%1 IN (SELECT value FROM json_each(?)) ORDER BY c.%1, s.%1<>c.%1, "
                            "s.%1")
                 .arg(key, bits.join(QLatin1String(" | ")), rowsTable(table), carrySchema, SyncDatabase::quoted(table),
                      created ? QStringLiteral("s.created=json_extract(v.sentrow, '$.created') AND ") : QString(),
                      same.join(QLatin1String(" AND "))),
             {table, SyncDatabase::keyArray(keys)}, error))
        return false;
    qint64 last = 0;
    while (q.next()) {
        const qint64 carried = q.value(0).toLongLong();
        const Changed c{q.value(1).toLongLong(), q.value(2).toLongLong()};
        // The first copy no other carried row took.
        if (carried == last || c.copy <= 0 || taken.contains(c.copy) || c.columns == 0)
            continue;
        last = carried;
        changed->append({carried, c});
    }
    return true;
}

// Under a new device id the server ties no resend to the uploads made
// before it: a local insert a message carried (its reply never came) is in
// the fresh copy, holding what it held here or what it held as a message
// carried it (changed here since), under its key or another, or it never
// was stored. Finds those stored under another key, and those changed
// since under any, repeatedly, since a row that names one finds its own
// copy only once it names that key: the carried rows that name one name its
// copy from then on, and a row changed since takes its copy's key. Gets
// them by table and carried key, with the copy's key.
bool findStoredElsewhere(const QVector<Entry> &entries, QHash<QString, QHash<qint64, qint64>> *stored,
                         QHash<QString, QHash<qint64, Changed>> *changedSince, QString *error)
{
    const bool versions = tableExists(carrySchema, QStringLiteral("sent"));
    QHash<QString, QList<qint64>> open;
    for (const Entry &e : entries) {
        if (e.inserted >= 2 && e.key > 0 && e.table != QLatin1String("devices"))
            open[e.table].append(e.key);
    }
    QStringList carriedTables;
    for (const Entry &e : entries) {
        if (!carriedTables.contains(e.table) && tableExists(carrySchema, QStringLiteral("rows_") + e.table))
            carriedTables << e.table;
    }
    QHash<QString, QSet<qint64>> taken;
    // The carried rows that name a row found: each moves once, from the key
    // it was carried with.
    QHash<QString, QString> kept;
    for (const QString &table : qAsConst(carriedTables))
        kept.insert(table, rowsTable(table));
    RowIdentity::CarriedReferences references(kept);
    bool found = !open.isEmpty();
    while (found) {
        found = false;
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (it.value().isEmpty() || !carriedTables.contains(it.key()))
                continue;
            const Target t = targetOf(it.key());
            if (!t.usable)
                continue;
            const QString table = SyncDatabase::quoted(it.key());
            const QString key = SyncDatabase::quoted(t.key);
            QStringList elsewhere; // s: a row of the copy under another key
            QStringList here;      // k: the copy's row under the carried key
            bool created = false;
            for (const QString &c : t.common) {
                if (c.compare(t.key, Qt::CaseInsensitive) == 0)
                    continue;
                created = created || c.compare(QLatin1String("created"), Qt::CaseInsensitive) == 0;
                const QString carried = QStringLiteral("c.") + SyncDatabase::quoted(c);
                if (!RowIdentity::compared(c))
                    continue;
                elsewhere << RowIdentity::sameValue(QStringLiteral("s.") + SyncDatabase::quoted(c), carried);
                here << RowIdentity::sameValue(QStringLiteral("k.") + SyncDatabase::quoted(c), carried);
            }
            if (elsewhere.isEmpty())
                continue;
            // The creation stamp as a plain equality lets SQLite index the
            // copy's table for the join.
            QSqlQuery q(QSqlDatabase::database());
            if (!run(q,
                     QStringLiteral("SELECT c.%1, MIN(s.%1) FROM %2 c JOIN main.%3 s ON s.%1<>c.%1%4 AND %5 WHERE c.%1 "
                                    "IN (SELECT value FROM json_each(?)) AND NOT EXISTS (SELECT 1 FROM main.%3 k WHERE "
                                    "k.%1=c.%1 AND %6) GROUP BY c.%1")
                         .arg(key, rowsTable(it.key()), table,
                              created ? QStringLiteral(" AND s.created=c.created") : QString(),
                              elsewhere.join(QLatin1String(" AND ")), here.join(QLatin1String(" AND "))),
                     {SyncDatabase::keyArray(it.value())}, error))
                return false;
            QVector<QPair<qint64, qint64>> copies;
            QSet<qint64> alike;
            while (q.next()) {
                if (q.value(1).toLongLong() > 0) {
                    copies.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
                    alike.insert(q.value(0).toLongLong());
                }
            }
            // Those stored as a message carried them and changed here since.
            QVector<QPair<qint64, Changed>> changed;
            if (versions) {
                QList<qint64> rest;
                for (const qint64 k : qAsConst(it.value())) {
                    if (!alike.contains(k))
                        rest << k;
                }
                if (!rest.isEmpty() && !findChangedSince(it.key(), t, rest, taken.value(it.key()), &changed, error))
                    return false;
            }
            if (copies.isEmpty() && changed.isEmpty())
                continue;
            for (const auto &c : qAsConst(copies)) {
                if (taken[it.key()].contains(c.second))
                    continue; // two carried rows alike: one copy each
                taken[it.key()].insert(c.second);
                (*stored)[it.key()].insert(c.first, c.second);
                it.value().removeAll(c.first);
                found = true;
                if (!references.move(it.key(), c.first, c.second, error))
                    return false;
                // Its copy stands for it: its key is free for a carried row
                // changed since whose copy holds that key (a batch stored a
                // key up).
                if (!run(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(rowsTable(it.key()), key), {c.first}, error))
                    return false;
            }
            for (const auto &c : qAsConst(changed)) {
                const qint64 copy = c.second.copy;
                if (taken[it.key()].contains(copy))
                    continue;
                if (copy != c.first) {
                    // The carried row takes its copy's key, unless a carried
                    // row holds that key already.
                    QSqlQuery move(QSqlDatabase::database());
                    if (!run(move,
                             QStringLiteral("UPDATE %1 SET %2=? WHERE %2=? AND NOT EXISTS (SELECT 1 FROM %1 WHERE %2=?)")
                                 .arg(rowsTable(it.key()), key),
                             {copy, c.first, copy}, error))
                        return false;
                    if (move.numRowsAffected() <= 0)
                        continue;
                }
                taken[it.key()].insert(copy);
                (*changedSince)[it.key()].insert(c.first, c.second);
                it.value().removeAll(c.first);
                found = true;
                if (copy != c.first && !references.move(it.key(), c.first, copy, error))
                    return false;
            }
        }
    }
    return true;
}

// Whether the stand-ins' step has anything to do: a stand-in waits, or an
// application was left half done. Without either its transaction would
// only wait for the disk (on the interface thread, just after the copy's
// reply was dumped) to leave the record as it was.
bool standInsToMove()
{
    bool read = false;
    const qint64 pending = number(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localstandins WHERE rowkey>0) "
                                                 "+ IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)"),
                                  {}, &read);
    return !read || pending != 0;
}

// The carry files there are, oldest first: path(), then path() and ".2",
// ".3"... (a copy that did not finish, then one more attempt each).
QMap<int, QString> chain()
{
    QMap<int, QString> found;
    const QString first = path();
    const QFileInfo info(first);
    if (info.exists())
        found.insert(1, first);
    const QDir dir = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QStringList names = dir.entryList({prefix + QLatin1Char('*')}, QDir::Files);
    for (const QString &name : names) {
        bool number = false;
        const int n = name.mid(prefix.size()).toInt(&number);
        if (number && n >= 2)
            found.insert(n, dir.filePath(name));
    }
    return found;
}

QString nextFile()
{
    const QMap<int, QString> files = chain();
    return files.isEmpty() ? path() : path() + QLatin1Char('.') + QString::number(files.lastKey() + 1);
}

// The tokens of the carry files whose changes the database holds: stashed
// from it (not wiped since) or made again in it.
const char *kHeld = "ravel_carried";
const QString kStashed = QStringLiteral("stashed:");
const QString kMade = QStringLiteral("made:");

bool holdToken(const QString &how, const QString &token, QString *error)
{
    return token.isEmpty()
           || (run(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (token TEXT PRIMARY KEY)").arg(QLatin1String(kHeld)),
                   {}, error)
               && run(QStringLiteral("INSERT OR IGNORE INTO main.%1 (token) VALUES (?)").arg(QLatin1String(kHeld)),
                      {how + token}, error));
}

// The attached carry file's token (empty for a file without one).
QString tokenOf()
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("SELECT IFNULL(token, '') FROM %1.origin").arg(carrySchema)) || !q.next())
        return QString();
    return q.value(0).toString();
}

// Whether the database holds `token` as made again (`how` kMade) or either way.
bool tokenHeld(const QString &token, const QString &how = QString())
{
    if (token.isEmpty() || !tableExists(QStringLiteral("main"), QLatin1String(kHeld)))
        return false;
    return number(QStringLiteral("SELECT COUNT(*) FROM main.%1 WHERE token IN (?, ?)").arg(QLatin1String(kHeld)),
                  {kMade + token, how.isEmpty() ? kStashed + token : kMade + token})
           > 0;
}

// Whether the database holds the changes of the carry file `file` already;
// `client` gets the client row the file's database held.
bool heldHere(const QString &file, QString *client)
{
    client->clear();
    if (!attach(file, nullptr))
        return false;
    const bool held = tokenHeld(tokenOf());
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(QStringLiteral("SELECT IFNULL(client, '') FROM %1.origin").arg(carrySchema)) && q.next())
        *client = q.value(0).toString();
    q.finish();
    detach();
    return held;
}

} // namespace

QString recordMark(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='ravel_localchanges'"))
        || !q.next())
        return QStringLiteral("unread");
    if (q.value(0).toInt() == 0)
        return QStringLiteral("none");
    if (!q.exec(QStringLiteral("SELECT IFNULL((SELECT seq FROM sqlite_sequence WHERE name='ravel_localchanges'), 0) "
                               "|| ':' || (SELECT COUNT(*) FROM ravel_localchanges)"))
        || !q.next())
        return QStringLiteral("unread");
    return q.value(0).toString();
}

QString path()
{
    const QString file = QSqlDatabase::database(QSqlDatabase::defaultConnection, false).databaseName();
    return (file.isEmpty() ? QString::fromLatin1(Database::fileName) : file) + QStringLiteral(".carried");
}

bool stash(bool copyPending, bool sameServer, QString *error, QString *mark)
{
    // Before anything is read: a write after it stops the wipe.
    if (mark)
        *mark = recordMark(QSqlDatabase::database());
    const QMap<int, QString> files = chain();
    // The client of the database a copy that did not finish was to replace.
    QString replaced;
    for (const QString &earlier : files) {
        // A copy that did not finish wiped what its carry file holds: kept,
        // and what was saved in that copy goes in a file after it. A file
        // this database holds (made again, or stashed from it and never
        // wiped) is gone, as is every file once a copy finished.
        QString client;
        if (copyPending && !heldHere(earlier, &client)) {
            qDebug() << "CarriedChanges: the last copy did not finish; its carried changes are kept in" << earlier;
            if (!client.isEmpty())
                replaced = client;
            continue;
        }
        if (!removeFile(earlier, error))
            return false;
    }
    const QString file = nextFile();
    if (!tableExists(QStringLiteral("main"), QStringLiteral("ravel_localchanges")))
        return true;
    // Stand-ins changed or named since go out of the way of the server's
    // rows first, as a download would move them, and wait for their copies
    // in the fresh copy (LocalChanges::resolveClashes); the others go with
    // the old rows.
    if (standInsToMove()) {
        QString failure;
        bool parked = transaction(&failure);
        if (parked) {
            LocalChanges::setApplying(true);
            parked = LocalChanges::dropStandIns(&failure);
            LocalChanges::setApplying(false);
            parked = parked && run(QStringLiteral("COMMIT"), {}, &failure);
            if (!parked)
                rollback();
            LocalChanges::placeMoved(parked);
        }
        if (!parked) {
            qWarning() << "CarriedChanges::stash: the stand-ins could not be moved aside:" << failure;
            if (error)
                *error = failure;
            return false;
        }
    }
    QStringList tables;
    {
        QSqlQuery q(QSqlDatabase::database());
        if (!run(q, QStringLiteral("SELECT DISTINCT tablename FROM ravel_localchanges ORDER BY tablename"), {}, error))
            return false;
        while (q.next()) {
            const QString table = q.value(0).toString();
            // Names from the record, placed in statements only when tracked.
            if (LocalChanges::trackedTables().contains(table) && table != QLatin1String("interactions")
                && !SyncDatabase::columns(table).isEmpty())
                tables << table;
        }
    }
    if (tables.isEmpty())
        return true;
    const bool setAside = tableExists(QStringLiteral("main"), QStringLiteral("ravel_localsetaside"));
    const bool authors = tableExists(QStringLiteral("main"), QStringLiteral("ravel_localauthors"));

    QString failure;
    if (!attach(file, &failure)) {
        removeFile(file, nullptr);
        if (error)
            *error = failure;
        return false;
    }
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A copy cut short before its client row came: the rows saved in it
    // are the same client's as the database it was to replace.
    QString client = clientOf(QStringLiteral("main"));
    if (client.isEmpty())
        client = replaced;
    bool ok = transaction(&failure);
    // In the transaction that reads the record: what the stash holds.
    if (ok && mark)
        *mark = recordMark(QSqlDatabase::database());
    ok = ok
              && run(QStringLiteral("CREATE TABLE %1.entries (seq INTEGER PRIMARY KEY, tablename TEXT NOT NULL, "
                                    "rowkey INTEGER NOT NULL, author INTEGER NOT NULL, inserted INTEGER NOT NULL, "
                                    "changedcolumns INTEGER NOT NULL, reason TEXT)")
                         .arg(carrySchema),
                     {}, &failure)
              && run(QStringLiteral("CREATE TABLE %1.origin (sameserver INTEGER NOT NULL, client TEXT, token TEXT)")
                         .arg(carrySchema),
                     {}, &failure)
              && run(QStringLiteral("INSERT INTO %1.origin (sameserver, client, token) VALUES (?, ?, ?)").arg(carrySchema),
                     {sameServer ? 1 : 0, client, token}, &failure)
              && holdToken(kStashed, token, &failure);
    if (ok && tableExists(QStringLiteral("main"), QStringLiteral("ravel_localstandins")))
        ok = run(QStringLiteral("CREATE TABLE %1.standins AS SELECT tablename, rowkey, serverrow FROM "
                                "main.ravel_localstandins WHERE rowkey<0")
                     .arg(carrySchema),
                 {}, &failure);
    if (ok && tableExists(QStringLiteral("main"), QStringLiteral("ravel_localsent")))
        ok = run(QStringLiteral("CREATE TABLE %1.sent AS SELECT s.tablename, s.rowkey, s.sentrow FROM "
                                "main.ravel_localsent s JOIN main.ravel_localchanges c ON c.tablename=s.tablename AND "
                                "c.rowkey=s.rowkey AND c.inserted=2")
                     .arg(carrySchema),
                 {}, &failure);
    // Which of them no answer of the server ever spoke for.
    if (ok && tableExists(QStringLiteral("main"), QStringLiteral("ravel_localunanswered")))
        ok = run(QStringLiteral("CREATE TABLE %1.unanswered AS SELECT u.tablename, u.rowkey FROM "
                                "main.ravel_localunanswered u JOIN main.ravel_localchanges c ON c.tablename=u.tablename "
                                "AND c.rowkey=u.rowkey AND c.inserted=2")
                     .arg(carrySchema),
                 {}, &failure);
    // The stages the stock checks were changed at here.
    if (ok && tableExists(QStringLiteral("main"), QStringLiteral("ravel_localcheckseen")))
        ok = run(QStringLiteral("CREATE TABLE %1.checkseen AS SELECT stockinventory_id, status, modified FROM "
                                "main.ravel_localcheckseen")
                     .arg(carrySchema),
                 {}, &failure);
    // The bases of the counts changed here, for their movements.
    ok = ok && CountMovements::stash(carrySchema, &failure);
    // The notes of the once-only actions those changes made.
    ok = ok && OnceActions::stash(carrySchema, &failure);
    int carried = 0;
    for (const QString &table : qAsConst(tables)) {
        if (!ok)
            break;
        const QString t = SyncDatabase::quoted(table);
        const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
        const QString changed = QStringLiteral("main.ravel_localchanges c ON c.tablename=%1 AND c.rowkey=r.%2")
                                    .arg(literal(table), k);
        ok = run(QStringLiteral("CREATE TABLE %1 AS SELECT r.* FROM main.%2 r JOIN %3").arg(rowsTable(table), t, changed),
                 {}, &failure);
        QSqlQuery q(QSqlDatabase::database());
        // The columns other users changed before the entry's author go
        // first, under theirs, made again as their own changes.
        const QString reason = setAside ? QStringLiteral("s.reason") : QStringLiteral("NULL");
        const QString aside =
            setAside ? QStringLiteral(" LEFT JOIN main.ravel_localsetaside s ON s.change_id=c.change_id") : QString();
        ok = ok
             && run(q,
                    authors ? QStringLiteral("INSERT INTO %1.entries (tablename, rowkey, author, inserted, "
                                             "changedcolumns, reason) SELECT tablename, rowkey, author, inserted, "
                                             "changedcolumns, reason FROM (SELECT c.change_id AS seq, 0 AS part, "
                                             "c.tablename, c.rowkey, a.author, c.inserted, a.changedcolumns, %2 AS "
                                             "reason FROM main.%3 r JOIN %4 JOIN main.ravel_localauthors a ON "
                                             "a.change_id=c.change_id%5 UNION ALL "
                                             "SELECT c.change_id, 1, c.tablename, c.rowkey, c.author, c.inserted, "
                                             "CASE WHEN c.changedcolumns=-1 THEN -1 ELSE c.changedcolumns & "
                                             "~IFNULL((SELECT SUM(a.changedcolumns) FROM main.ravel_localauthors a "
                                             "WHERE a.change_id=c.change_id), 0) END, %2 FROM main.%3 r JOIN %4%5) "
                                             "ORDER BY seq, part, author")
                                  .arg(carrySchema, reason, t, changed, aside)
                            : QStringLiteral("INSERT INTO %1.entries (tablename, rowkey, author, inserted, "
                                             "changedcolumns, reason) SELECT c.tablename, c.rowkey, c.author, "
                                             "c.inserted, c.changedcolumns, %2 FROM main.%3 r JOIN %4%5 ORDER BY "
                                             "c.change_id")
                                  .arg(carrySchema, reason, t, changed, aside),
                    {}, &failure);
        if (ok)
            carried += q.numRowsAffected();
    }
    if (ok)
        ok = run(QStringLiteral("COMMIT"), {}, &failure);
    if (!ok)
        rollback();
    detach();
    if (!ok) {
        removeFile(file, nullptr);
        qWarning() << "CarriedChanges::stash:" << failure;
        if (error)
            *error = failure;
        return false;
    }
    qDebug() << "CarriedChanges: carried" << carried << "unsent changes across the fresh copy";
    return true;
}

namespace {

// A carry file as read before its changes are made again.
struct Carried
{
    QString file;
    QVector<Entry> entries;
    bool newDevice = false; // the login named no device: the server gave a new id
    QString token;
};

// Reads carry file `file` (attached, then detached again) into *carried:
// false when it is not to be made again (not there, kept aside, whereof
// `notice` tells, or made again already, and removed).
bool readCarried(const QString &file, Carried *carried, QString *notice)
{
    if (notice)
        notice->clear();
    if (!QFileInfo::exists(file))
        return false;
    if (holdsNothing(file)) {
        qDebug() << "CarriedChanges: the carry file" << file << "holds nothing (a stash cut short): removed";
        QString removal;
        if (!removeFile(file, &removal))
            qWarning() << "CarriedChanges:" << removal;
        return false;
    }
    carried->file = file;
    QString failure;
    QVector<Entry> &entries = carried->entries;
    const bool attached = attach(file, &failure);
    bool readable = attached;
    if (readable) {
        QSqlQuery q(QSqlDatabase::database());
        readable = run(q,
                       QStringLiteral("SELECT tablename, rowkey, author, inserted, changedcolumns, reason FROM "
                                      "%1.entries ORDER BY seq")
                           .arg(carrySchema),
                       {}, &failure);
        while (readable && q.next())
            entries.append(Entry{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt(),
                                 q.value(3).toInt(), q.value(4).toLongLong(), q.value(5).toString(),
                                 q.value(3).toInt() >= 2});
        if (readable && q.lastError().isValid()) {
            failure = q.lastError().text();
            readable = false;
        }
    }
    // Changes of another server's rows are never made here. After the
    // server address was edited, the client row tells.
    QString foreign;
    bool &newDevice = carried->newDevice;
    if (readable) {
        QSqlQuery q(QSqlDatabase::database());
        if (!run(q, QStringLiteral("SELECT sameserver, IFNULL(client, '') FROM %1.origin").arg(carrySchema), {}, &failure)
            || !q.next()) {
            readable = false;
        } else {
            newDevice = q.value(0).toInt() == 0;
            const QString was = q.value(1).toString();
            const QString now = clientOf(QStringLiteral("main"));
            if (!was.isEmpty() && !now.isEmpty() && was != now)
                foreign = QStringLiteral("the fresh copy holds another client (%1, was %2)").arg(now, was);
            else if (q.value(0).toInt() == 0 && (was.isEmpty() || now.isEmpty()))
                foreign = QStringLiteral("the server address was edited and the client cannot be compared");
        }
    }
    if (!readable || !foreign.isEmpty()) {
        if (attached)
            detach();
        const QString why = readable ? foreign : QStringLiteral("it could not be read: ") + failure;
        const QString kept = keepAside(file, why);
        if (notice)
            *notice = QStringLiteral("The changes not yet sent were not carried into the fresh copy (%1): they are "
                                     "kept in %2")
                          .arg(why, QDir::toNativeSeparators(kept));
        return false;
    }

    // Made again already (the program ended before the file was removed).
    carried->token = tokenOf();
    detach();
    if (tokenHeld(carried->token, kMade)) {
        qDebug() << "CarriedChanges: the changes of" << file << "were made again already";
        QString removal;
        if (!removeFile(file, &removal))
            qWarning() << "CarriedChanges:" << removal;
        return false;
    }
    return true;
}

// Makes the changes of `carried` again, its file attached as the carry
// schema, inside the caller's transaction: `made` and `leftOut` count up.
// False, with `failure`, when a write failed.
bool replayCarried(const Carried &carried, int deviceId, int *made, int *leftOut, QString *failureOut)
{
    QString failure;
    const QVector<Entry> &entries = carried.entries;
    const bool newDevice = carried.newDevice;
    const QString &token = carried.token;
    // What moved here on the carried counts' rows while the copy came in
    // stays on top of them.
    bool ok = holdToken(kMade, token, &failure) && CountMovements::holdMovedInCopy(carrySchema, &failure);
    QHash<QString, QHash<qint64, qint64>> storedElsewhere;
    QHash<QString, QHash<qint64, Changed>> changedSince;
    if (newDevice)
        ok = findStoredElsewhere(entries, &storedElsewhere, &changedSince, &failure);
    const qint64 user = ok ? number(QStringLiteral("SELECT user_id FROM ravel_localstate WHERE state_id=1"), {}, &ok) : 0;
    qint64 author = user;
    QHash<QString, Target> targets;
    QVector<QPair<qint64, QString>> setAside;
    for (const Entry &e : qAsConst(entries)) {
        if (!ok)
            break;
        auto t = targets.find(e.table);
        if (t == targets.end())
            t = targets.insert(e.table, targetOf(e.table));
        if (!t->usable) {
            qWarning() << "CarriedChanges: left out" << e.table << e.key << "- the fresh copy has no such table";
            ++*leftOut;
            continue;
        }
        // An upload changes only the device's own row, under the id the
        // server gave it now.
        if (e.table == QLatin1String("devices") && e.key != deviceId) {
            qWarning() << "CarriedChanges: left out devices" << e.key << "- not this device's row (" << deviceId << ")";
            continue;
        }
        // Under a new id, a row a message carried is either stored (the
        // copy holds it) or new: the server knows it by no earlier upload.
        Entry entry = e;
        if (newDevice && e.inserted >= 2 && e.key > 0) {
            const qint64 copy = storedElsewhere.value(e.table).value(e.key);
            if (copy > 0) {
                qDebug() << "CarriedChanges:" << e.table << e.key << "is stored as" << copy;
                continue;
            }
            const Changed since = changedSince.value(e.table).value(e.key);
            if (since.copy > 0) {
                // Stored as it left, and changed here since: the change
                // goes up on the stored row.
                qDebug() << "CarriedChanges:" << e.table << e.key << "is stored as" << since.copy
                         << "and changed here since";
                entry.key = since.copy;
                entry.inserted = 0;
                entry.changed = since.columns;
            } else {
                entry.inserted = 1;
            }
        }
        if (author != e.author) {
            ok = run(QStringLiteral("UPDATE ravel_localstate SET user_id=? WHERE state_id=1"), {e.author}, &failure);
            author = e.author;
            if (!ok)
                break;
        }
        // A row saved here while the copy came in (a new row no message
        // carried) under the key of a carried row moves out of its way,
        // above every carried key, as a clash moves it.
        if (entry.key > 0
            && number(QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges WHERE tablename=? AND rowkey=? AND "
                                     "inserted=1"),
                      {entry.table, entry.key}, &ok)
                   > 0) {
            const qint64 above =
                number(QStringLiteral("SELECT MAX(rowkey) FROM %1.entries WHERE tablename=?").arg(carrySchema), {e.table}, &ok);
            ok = ok && LocalChanges::moveNewRows(entry.table, {entry.key}, above, &failure);
        }
        if (!ok)
            break;
        // A change its row cannot take stays in the kept copy only.
        QString refused;
        qint64 change = 0;
        ok = run(QStringLiteral("SAVEPOINT ravel_carry_row"), {}, &failure);
        if (ok && !replay(entry, t.value(), &change, &refused)) {
            run(QStringLiteral("ROLLBACK TO ravel_carry_row"));
            run(QStringLiteral("UPDATE ravel_localstate SET applying=0 WHERE state_id=1"));
            qWarning() << "CarriedChanges: left out" << e.table << e.key << "-" << refused;
            ++*leftOut;
        } else if (ok && change > 0) {
            ++*made;
            // A stand-in waiting for its copy keeps the columns it changed.
            if (e.key < 0)
                ok = run(QStringLiteral("UPDATE ravel_localchanges SET inserted=0, changedcolumns=? WHERE change_id=?"),
                         {e.changed, change}, &failure);
            if (!e.reason.isEmpty())
                setAside.append({change, e.reason});
        }
        ok = ok && run(QStringLiteral("RELEASE ravel_carry_row"), {}, &failure);
    }
    // The stand-ins waiting for their copies wait on, here in the fresh
    // copy, which holds the copies.
    ok = ok && run(QStringLiteral("UPDATE ravel_localstate SET user_id=? WHERE state_id=1"), {user}, &failure)
         && (!tableExists(carrySchema, QStringLiteral("standins"))
             || run(QStringLiteral("INSERT OR REPLACE INTO ravel_localstandins (tablename, rowkey, serverrow) SELECT "
                                   "tablename, rowkey, serverrow FROM %1.standins")
                        .arg(carrySchema),
                    {}, &failure))
         // What the rows still sent held comes back before they meet their
         // copies, which it may name.
         && (!tableExists(carrySchema, QStringLiteral("sent")) || !tableExists(QStringLiteral("main"), QStringLiteral("ravel_localsent"))
             || run(QStringLiteral("INSERT OR IGNORE INTO ravel_localsent (tablename, rowkey, sentrow) SELECT "
                                   "s.tablename, s.rowkey, s.sentrow FROM %1.sent s JOIN ravel_localchanges c ON "
                                   "c.tablename=s.tablename AND c.rowkey=s.rowkey AND c.inserted=2")
                        .arg(carrySchema),
                    {}, &failure))
         // Rows still sent whose message no answer spoke for are not known
         // by likeness: the server tells when they go again.
         && (!tableExists(carrySchema, QStringLiteral("unanswered"))
             || !tableExists(QStringLiteral("main"), QStringLiteral("ravel_localunanswered"))
             || run(QStringLiteral("INSERT OR IGNORE INTO ravel_localunanswered (tablename, rowkey) SELECT s.tablename, "
                                   "s.rowkey FROM %1.unanswered s JOIN ravel_localchanges c ON c.tablename=s.tablename "
                                   "AND c.rowkey=s.rowkey AND c.inserted=2")
                        .arg(carrySchema),
                    {}, &failure))
         && (!tableExists(carrySchema, QStringLiteral("checkseen"))
             || !tableExists(QStringLiteral("main"), QStringLiteral("ravel_localcheckseen"))
             || run(QStringLiteral("INSERT OR REPLACE INTO ravel_localcheckseen (stockinventory_id, status, modified) "
                                   "SELECT stockinventory_id, status, modified FROM %1.checkseen")
                        .arg(carrySchema),
                    {}, &failure))
         // The counts carried move the fresh copy's by what they moved here.
         && CountMovements::restore(carrySchema, &failure)
         // Before the clashes move rows: a moved row keeps its change.
         && OnceActions::restore(carrySchema, &failure)
         && LocalChanges::resolveClashes(&failure);
    for (const auto &entry : qAsConst(setAside)) {
        // By change number: resolveClashes may have moved the row.
        ok = ok
             && run(QStringLiteral("INSERT OR REPLACE INTO ravel_localsetaside (change_id, tablename, rowkey, reason) "
                                   "SELECT change_id, tablename, rowkey, ? FROM ravel_localchanges WHERE change_id=?"),
                    {entry.second, entry.first}, &failure);
    }
    if (!ok && failureOut)
        *failureOut = failure;
    return ok;
}

// The copy's schema, then, when a change was saved between the stash
// (`stashed`, the record as it held) and the wipe, the stash again.
void copyAfterStash(const QString &dbschema, bool copyPending, bool sameServer,
                    const std::function<bool(QString *)> &mark, QObject *context,
                    const std::function<void(bool, const QString &)> &done, const QString &stashed)
{
    auto moved = std::make_shared<std::atomic<bool>>(false);
    SyncDatabase::copySchemaInBackground(
        dbschema, mark, context,
        [=](bool ok, const QString &failure) {
            if (ok || !*moved) {
                done(ok, failure);
                return;
            }
            qDebug() << "CarriedChanges: a change was saved before the wipe: the stash is made again";
            QString again;
            QString error;
            if (!stash(copyPending, sameServer, &error, &again)) {
                done(false, QStringLiteral("the changes not yet sent could not be kept for the fresh copy: ") + error);
                return;
            }
            copyAfterStash(dbschema, copyPending, sameServer, mark, context, done, again);
        },
        [moved, stashed](const QSqlDatabase &db) {
            if (recordMark(db) == stashed)
                return true;
            *moved = true;
            return false;
        });
}

// How many more databases the default connection may attach now.
int attachRoom()
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    const int limit = handle ? sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, -1) : 10;
    bool read = false;
    const qint64 attached =
        number(QStringLiteral("SELECT COUNT(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"), {}, &read);
    return limit - (read ? int(attached) : 0);
}

// Where a carry file's table waits in the connection's temporary schema
// when more files are made again than the connection attaches at once.
QString stagedName(int index, const QString &table)
{
    return QStringLiteral("ravel_staged%1_%2").arg(index).arg(table);
}

// Copies the tables of carry file `file` into the temporary schema under
// stagedName(index, ...), before the transaction (a database read in it
// stays attached until it ends): *tables gets those copied.
bool stageFile(const QString &file, int index, QStringList *tables, QString *error)
{
    carrySchema = schemaOf(0);
    if (!attach(file, error))
        return false;
    QStringList names;
    bool ok = true;
    {
        QSqlQuery q(QSqlDatabase::database());
        ok = run(q,
                 QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")
                     .arg(carrySchema),
                 {}, error);
        while (ok && q.next())
            names << q.value(0).toString();
    }
    for (const QString &name : qAsConst(names)) {
        ok = run(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2.%3")
                     .arg(SyncDatabase::quoted(stagedName(index, name)), carrySchema, SyncDatabase::quoted(name)),
                 {}, error);
        if (!ok)
            break;
        *tables << name;
    }
    detach();
    return ok;
}

// The staged tables, and the file's tables they became, go.
void dropStaged(const QVector<QStringList> &staged)
{
    for (int i = 0; i < staged.size(); ++i) {
        for (const QString &name : staged.at(i)) {
            for (const QString &table : {stagedName(i, name), name})
                run(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(SyncDatabase::quoted(table)));
        }
    }
}

// The actions saved here while the copy came in, or carried across it,
// meet the copy's state as a download's do (a tag sold before its set came
// leaves that set with its unit), in one transaction.
bool meetCopy(QString *error)
{
    if (!tableExists(QStringLiteral("main"), QStringLiteral("ravel_localonceclaims")))
        return true;
    {
        QSqlQuery q(QSqlDatabase::database());
        if (!q.exec(QStringLiteral("SELECT 1 FROM ravel_localonceclaims LIMIT 1")) || !q.next())
            return true;
    }
    QString failure;
    bool ok = transaction(&failure)
              && OnceActions::followUp(Database::handleOf(QSqlDatabase::database()), &failure)
              && run(QStringLiteral("COMMIT"), {}, &failure);
    if (!ok) {
        rollback();
        qWarning() << "CarriedChanges: the actions could not meet the fresh copy:" << failure;
        if (error)
            *error = failure;
    }
    return ok;
}

} // namespace

bool restore(int deviceId, QString *error, int *restored, QString *notice)
{
    if (restored)
        *restored = 0;
    if (notice)
        notice->clear();
    const auto tell = [notice](const QString &told) {
        if (notice && !told.isEmpty())
            *notice = notice->isEmpty() ? told : *notice + QLatin1Char(' ') + told;
    };
    // Oldest first: what a copy that did not finish took out, then what was
    // saved in it. All in one transaction: a kill between two files leaves
    // none made, so that an older file made alone is never carried again
    // after a newer one.
    QVector<Carried> ready;
    for (const QString &file : chain()) {
        Carried carried;
        QString told;
        if (readCarried(file, &carried, &told))
            ready.append(carried);
        tell(told);
    }
    if (ready.isEmpty())
        return meetCopy(error);
    QString failure;
    int attached = 0;
    bool ok = true;
    // More files than the connection attaches at once (a copy failed many
    // times) are copied into the temporary schema first, and each in turn
    // takes the carry tables' names there within the one transaction.
    const bool staged = ready.size() > attachRoom();
    QVector<QStringList> stagedTables(staged ? ready.size() : 0);
    for (int i = 0; ok && staged && i < ready.size(); ++i)
        ok = stageFile(ready.at(i).file, i, &stagedTables[i], &failure);
    for (; ok && !staged && attached < ready.size(); ++attached) {
        carrySchema = schemaOf(attached);
        ok = attach(ready.at(attached).file, &failure);
    }
    if (!ok && !staged)
        --attached;
    const bool began = ok && transaction(&failure);
    ok = began;
    int made = 0;
    int leftOut = 0;
    for (int i = 0; ok && i < ready.size(); ++i) {
        if (staged) {
            carrySchema = QStringLiteral("temp");
            for (const QString &name : i > 0 ? stagedTables.at(i - 1) : QStringList()) {
                if (ok)
                    ok = run(QStringLiteral("DROP TABLE temp.%1").arg(SyncDatabase::quoted(name)), {}, &failure);
            }
            for (const QString &name : stagedTables.at(i)) {
                if (ok)
                    ok = run(QStringLiteral("ALTER TABLE temp.%1 RENAME TO %2")
                                 .arg(SyncDatabase::quoted(stagedName(i, name)), SyncDatabase::quoted(name)),
                             {}, &failure);
            }
        } else {
            carrySchema = schemaOf(i);
        }
        ok = ok && replayCarried(ready.at(i), deviceId, &made, &leftOut, &failure);
    }
    // A sale the copy took back gives up its order's unit in the same
    // transaction: a later copy or a kill finds the give-up as a change.
    ok = ok && OnceActions::ordersGiveUp(Database::handleOf(QSqlDatabase::database()), &failure)
         && run(QStringLiteral("COMMIT"), {}, &failure);
    if (began) {
        if (!ok)
            rollback();
        LocalChanges::placeMoved(ok);
    }
    for (int i = attached - 1; i >= 0; --i) {
        carrySchema = schemaOf(i);
        detach();
    }
    carrySchema = schemaOf(0);
    dropStaged(stagedTables);
    if (!ok) {
        qWarning() << "CarriedChanges::restore:" << failure;
        if (error)
            *error = failure;
        return false;
    }
    int carriedChanges = 0;
    for (const Carried &carried : qAsConst(ready)) {
        carriedChanges += carried.entries.size();
        QString removal;
        if (!removeFile(carried.file, &removal))
            qWarning() << "CarriedChanges:" << removal; // the next copy knows it for one made already
    }
    qDebug() << "CarriedChanges: made" << made << "of" << carriedChanges << "carried changes again";
    if (restored)
        *restored = made;
    if (leftOut > 0)
        tell(QStringLiteral("%1 of the changes not yet sent could not be made again in the fresh copy: the copy "
                            "kept of the old database holds them")
                 .arg(leftOut));
    return meetCopy(error);
}

void pruneEmptyAside()
{
    const QFileInfo carry(path());
    const QDir dir = carry.absoluteDir();
    for (const QString &name : dir.entryList({carry.fileName() + QStringLiteral("*.damaged")}, QDir::Files)) {
        const QString file = dir.filePath(name);
        if (!holdsNothing(file))
            continue;
        qDebug() << "CarriedChanges: an empty carry file set aside is removed:" << file;
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
                qWarning() << "CarriedChanges:" << file + suffix << "could not be removed";
        }
    }
}

bool stashAndCopySchema(const QString &dbschema, bool copyPending, bool sameServer,
                        const std::function<bool(QString *)> &mark, QObject *context,
                        const std::function<void(bool ok, const QString &error)> &done, QString *error)
{
    QString stashed;
    if (!stash(copyPending, sameServer, error, &stashed))
        return false;
    copyAfterStash(dbschema, copyPending, sameServer, mark, context, done, stashed);
    return true;
}

} // namespace CarriedChanges
