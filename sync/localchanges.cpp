#include "localchanges.h"

#include "sync/syncdatabase.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace LocalChanges {

namespace {

const char *kChanges = "ravel_localchanges";
const char *kState = "ravel_localstate";
const char *kTriggerPrefix = "ravel_lc_";
const char *kNever = "0000-00-00 00:00:00";

std::atomic<int> g_author{0};

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString triggerName(const QString &table, const char *suffix)
{
    return SyncDatabase::quoted(QLatin1String(kTriggerPrefix) + table + QLatin1Char('_') + QLatin1String(suffix));
}

bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

bool hasColumn(const QStringList &columns, const char *name)
{
    return columns.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// The statements that record the changes of `table` (key column `key`) and
// shield its rows with entries from the server's writes.
QStringList triggersOf(const QString &table, const QString &key)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(key);
    const QString name = literal(table);
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    const QString author = QStringLiteral("IFNULL((SELECT user_id FROM ravel_localstate WHERE state_id=1), 0)");
    const QString record = QStringLiteral("DELETE FROM ravel_localchanges WHERE tablename=%1 AND rowkey=NEW.%2; "
                                          "INSERT INTO ravel_localchanges (tablename, rowkey, author) "
                                          "VALUES (%1, NEW.%2, %3);")
                               .arg(name, k, author);
    const QString held = QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=%2.%3)");
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN NOT %3 BEGIN %4 END")
            .arg(triggerName(table, "ai"), t, applying, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 WHEN NOT %3 BEGIN "
                       "DELETE FROM ravel_localchanges WHERE tablename=%4 AND rowkey=OLD.%5 AND OLD.%5 IS NOT NEW.%5; "
                       "%6 END")
            .arg(triggerName(table, "au"), t, applying, name, k, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 WHEN NOT %3 BEGIN "
                       "DELETE FROM ravel_localchanges WHERE tablename=%4 AND rowkey=OLD.%5; END")
            .arg(triggerName(table, "ad"), t, applying, name, k),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN %3 AND %4 BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(table, "bi"), t, applying, held.arg(name, QStringLiteral("NEW"), k)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN %3 AND %4 BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(table, "bu"), t, applying, held.arg(name, QStringLiteral("OLD"), k)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON %2 WHEN %3 AND %4 BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(table, "bd"), t, applying, held.arg(name, QStringLiteral("OLD"), k)),
    };
}

// An interaction's products travel inside the interaction: their changes
// mark the interaction, and they stay while it holds an entry.
QStringList interactionProductTriggers()
{
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    const QString record = QStringLiteral(
        "DELETE FROM ravel_localchanges WHERE tablename='interactions' AND rowkey=NEW.interaction_id; "
        "INSERT INTO ravel_localchanges (tablename, rowkey, author) VALUES ('interactions', NEW.interaction_id, "
        "IFNULL((SELECT user_id FROM ravel_localstate WHERE state_id=1), 0));");
    const QString held = QStringLiteral(
        "EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename='interactions' AND rowkey=%1.interaction_id)");
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON interactionproducts WHEN NOT %2 BEGIN %3 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "ai"), applying, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON interactionproducts WHEN NOT %2 BEGIN %3 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "au"), applying, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bi"), applying, held.arg(QStringLiteral("NEW"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bu"), applying, held.arg(QStringLiteral("OLD"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN SELECT RAISE(IGNORE); END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bd"), applying, held.arg(QStringLiteral("OLD"))),
    };
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    return ok;
}

bool isAutoincrement(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next() && q.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

} // namespace

bool isLocalTable(const QString &name)
{
    return name.compare(QLatin1String(kChanges), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kState), Qt::CaseInsensitive) == 0;
}

const QStringList &trackedTables()
{
    return SyncDatabase::uploadTables();
}

bool active()
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='trigger' AND name LIKE 'ravel\\_lc\\_%' "
                                 "ESCAPE '\\' LIMIT 1"))
           && q.next() && tableExists(db, QLatin1String(kChanges));
}

bool ensure(const QString &seedSince, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("the local database is not open");
        return false;
    }
    const bool fresh = !tableExists(db, QLatin1String(kChanges));
    QString failure;
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = exec(db,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localchanges (change_id INTEGER PRIMARY KEY "
                                  "AUTOINCREMENT, tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, author INTEGER NOT "
                                  "NULL DEFAULT 0, UNIQUE (tablename, rowkey))"),
                   {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localstate (state_id INTEGER PRIMARY KEY CHECK "
                                     "(state_id = 1), user_id INTEGER NOT NULL DEFAULT 0, applying INTEGER NOT NULL "
                                     "DEFAULT 0)"),
                      {}, &failure)
              && exec(db, QStringLiteral("INSERT OR IGNORE INTO ravel_localstate (state_id) VALUES (1)"), {}, &failure)
              // A write cut off by a kill never leaves the switch on.
              && exec(db, QStringLiteral("UPDATE ravel_localstate SET user_id=?, applying=0 WHERE state_id=1"),
                      {g_author.load()}, &failure);

    // A database never synchronised holds no change of its own to seed.
    const bool seed = fresh && !seedSince.isEmpty() && seedSince != QLatin1String(kNever);
    for (const QString &table : trackedTables()) {
        if (!ok)
            break;
        const QStringList columns = SyncDatabase::columns(table);
        if (columns.isEmpty())
            continue;
        const QString key = SyncDatabase::keyColumn(table);
        for (const QString &sql : triggersOf(table, key)) {
            if (!(ok = exec(db, sql, {}, &failure)))
                break;
        }
        if (ok && seed) {
            QString where;
            if (hasColumn(columns, "start") && hasColumn(columns, "end"))
                where = QStringLiteral("\"start\">=? OR \"end\">=?");
            else if (hasColumn(columns, "created") && hasColumn(columns, "modified"))
                where = QStringLiteral("created>=? OR modified>=?");
            if (!where.isEmpty())
                ok = exec(db,
                          QStringLiteral("INSERT OR IGNORE INTO ravel_localchanges (tablename, rowkey, author) "
                                         "SELECT %1, %2, 0 FROM %3 WHERE %4")
                              .arg(literal(table), SyncDatabase::quoted(key), SyncDatabase::quoted(table), where),
                          {seedSince, seedSince}, &failure);
        }
        // New local rows take ids above the server's.
        if (ok && isAutoincrement(db, table)) {
            ok = exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq=? WHERE name=? AND seq<?"),
                      {localIdFloor, table, localIdFloor}, &failure)
                 && exec(db,
                         QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                        "(SELECT 1 FROM sqlite_sequence WHERE name=?)"),
                         {table, localIdFloor, table}, &failure);
        }
    }
    if (ok && tableExists(db, QStringLiteral("interactionproducts"))) {
        for (const QString &sql : interactionProductTriggers()) {
            if (!(ok = exec(db, sql, {}, &failure)))
                break;
        }
    }
    if (ok && !db.commit()) {
        failure = db.lastError().text();
        ok = false;
    }
    if (!ok) {
        db.rollback();
        qWarning() << "LocalChanges::ensure:" << failure;
        if (error)
            *error = failure;
    }
    return ok;
}

void setAuthor(int userId)
{
    g_author.store(userId);
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen() || !tableExists(db, QLatin1String(kState)))
        return;
    QString error;
    if (!exec(db, QStringLiteral("UPDATE ravel_localstate SET user_id=? WHERE state_id=1"), {userId}, &error))
        qWarning() << "LocalChanges::setAuthor:" << error;
}

int count(int userId, bool others)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!tableExists(db, QLatin1String(kChanges)))
        return 0;
    QSqlQuery q(db);
    q.prepare(others ? QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges WHERE author NOT IN (0, ?)")
                     : QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges WHERE author IN (0, ?)"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next()) {
        qDebug() << "LocalChanges::count:" << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

QString pageSql(const QString &table)
{
    return QStringLiteral("SELECT c.change_id AS ravel_change_id, r.* FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey "
                          "WHERE c.tablename=%3 AND c.author IN (0, ?) AND c.change_id<=? AND c.rowkey>? "
                          "ORDER BY c.rowkey LIMIT ?")
        .arg(SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), literal(table));
}

QString countSql(const QString &table)
{
    return QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey "
                          "WHERE c.tablename=%3 AND c.author IN (0, ?) AND c.change_id<=?")
        .arg(SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), literal(table));
}

qint64 changeOf(const QString &table, qint64 key)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT change_id FROM ravel_localchanges WHERE tablename=? AND rowkey=?"));
    q.addBindValue(table);
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toLongLong();
    return 0;
}

qint64 lastChange()
{
    QSqlQuery q(QSqlDatabase::database());
    if (q.exec(QStringLiteral("SELECT IFNULL(MAX(change_id), 0) FROM ravel_localchanges")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

bool acknowledge(const QList<qint64> &changeIds, QString *error)
{
    if (changeIds.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const qint64 id : changeIds) {
        q.addBindValue(id);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

void setApplying(sqlite3 *handle, bool applying)
{
    if (!handle)
        return;
    // Fails harmlessly where the record does not exist (a clean copy).
    sqlite3_exec(handle,
                 applying ? "UPDATE ravel_localstate SET applying=1 WHERE state_id=1"
                          : "UPDATE ravel_localstate SET applying=0 WHERE state_id=1",
                 nullptr, nullptr, nullptr);
}

void setApplying(bool applying)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("UPDATE ravel_localstate SET applying=? WHERE state_id=1"));
    q.addBindValue(applying ? 1 : 0);
    q.exec();
}

bool isOwnTrigger(const char *trigger)
{
    return trigger && qstrncmp(trigger, kTriggerPrefix, qstrlen(kTriggerPrefix)) == 0;
}

} // namespace LocalChanges
