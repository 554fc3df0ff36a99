#include "onceactions.h"

#include "app/core/database.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <sqlite3.h>

#include <utility>

namespace OnceActions {

namespace {

using SyncDatabase::literal;
using SyncDatabase::step;
using SyncDatabase::untriggered;

int &depth()
{
    thread_local int d = 0;
    return d;
}

QStringList &notices()
{
    thread_local QStringList n;
    return n;
}

// The notes of the action that runs, on the connection's temporary schema:
// each row whose entry a write made or replaced (`had`: it had one before),
// the counts a stock row held before its first write, and the claims.
const char *kJournal[] = {
    "CREATE TEMP TABLE IF NOT EXISTS ravel_oncejournal (tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, had "
    "INTEGER NOT NULL, PRIMARY KEY (tablename, rowkey))",
    "CREATE TEMP TABLE IF NOT EXISTS ravel_oncebefore (rowkey INTEGER PRIMARY KEY, total INTEGER, tagged INTEGER, "
    "untagged INTEGER)",
    "CREATE TEMP TABLE IF NOT EXISTS ravel_onceclaimed (tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, col TEXT NOT "
    "NULL, value INTEGER NOT NULL, label TEXT NOT NULL)",
    "DELETE FROM temp.ravel_oncejournal",
    "DELETE FROM temp.ravel_oncebefore",
    "DELETE FROM temp.ravel_onceclaimed",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_had BEFORE DELETE ON main.ravel_localchanges BEGIN INSERT OR IGNORE "
    "INTO ravel_oncejournal (tablename, rowkey, had) VALUES (OLD.tablename, OLD.rowkey, 1); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_new AFTER INSERT ON main.ravel_localchanges BEGIN INSERT OR IGNORE "
    "INTO ravel_oncejournal (tablename, rowkey, had) VALUES (NEW.tablename, NEW.rowkey, 0); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_qpu BEFORE UPDATE ON main.quantityproducts BEGIN INSERT OR IGNORE "
    "INTO ravel_oncebefore (rowkey, total, tagged, untagged) VALUES (OLD.quantityproduct_id, OLD.total, OLD.tagged, "
    "OLD.untagged); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_qpi BEFORE INSERT ON main.quantityproducts BEGIN INSERT OR IGNORE "
    "INTO ravel_oncebefore (rowkey, total, tagged, untagged) SELECT quantityproduct_id, total, tagged, untagged FROM "
    "quantityproducts WHERE quantityproduct_id=NEW.quantityproduct_id; END",
};

const char *kJournalEnd[] = {
    "DROP TRIGGER IF EXISTS temp.ravel_once_had",
    "DROP TRIGGER IF EXISTS temp.ravel_once_new",
    "DROP TRIGGER IF EXISTS temp.ravel_once_qpu",
    "DROP TRIGGER IF EXISTS temp.ravel_once_qpi",
};

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    return SyncDatabase::exec(db, sql, values, error);
}

// A raw statement's rows, each as its values.
QVector<QVariantList> rowsOf(sqlite3 *handle, const QString &sql, const QVariantList &values, bool *ok)
{
    QVector<QVariantList> rows;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.type() == QVariant::String) {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(stmt, c)));
                break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            }
        }
        rows << row;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        qWarning() << "OnceActions:" << sqlite3_errmsg(handle) << sql.left(200);
        *ok = false;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The newest server version of row `key` of `table` this device holds
// holds `value` in `column`.
bool serverHolds(sqlite3 *handle, const QString &table, qint64 key, const QString &column, qint64 value, bool *ok)
{
    const QVector<QVariantList> kept = rowsOf(
        handle, QStringLiteral("SELECT serverrow FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
        {table, key}, ok);
    if (kept.isEmpty())
        return false;
    const int index = SyncDatabase::columns(table).indexOf(column);
    if (index < 0)
        return false;
    // The values as the record's trigger quoted them.
    sqlite3_stmt *stmt = nullptr;
    bool holds = false;
    if (sqlite3_prepare_v2(handle, QByteArray("SELECT " + kept.first().first().toString().toUtf8()).constData(), -1,
                           &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && index < sqlite3_column_count(stmt))
        holds = sqlite3_column_type(stmt, index) != SQLITE_NULL && sqlite3_column_int64(stmt, index) == value;
    sqlite3_finalize(stmt);
    return holds;
}

bool contested(sqlite3 *handle, const QString &table, qint64 key, const QString &column, qint64 value, bool *ok)
{
    if (table == QLatin1String("shipmenthistory")) {
        // A history row of that status that is no new row of this device's.
        return !rowsOf(handle,
                       QStringLiteral("SELECT 1 FROM shipmenthistory h WHERE h.shipment_id=? AND h.%1=? AND NOT EXISTS "
                                      "(SELECT 1 FROM ravel_localchanges c WHERE c.tablename='shipmenthistory' AND "
                                      "c.rowkey=h.shipmenthistory_id AND c.inserted<>0) LIMIT 1")
                           .arg(SyncDatabase::quoted(column)),
                       {key, value}, ok)
                    .isEmpty();
    }
    return serverHolds(handle, table, key, column, value, ok);
}

// The row `key` of `table`, changed here only by change `change`, returns
// to the newest server version held here; a new row goes.
bool giveUp(sqlite3 *handle, const QString &table, qint64 key, qint64 change, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> kept = rowsOf(
        handle, QStringLiteral("SELECT serverrow FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
        {table, key}, &ok);
    if (!ok)
        return false;
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    QStringList columns;
    for (const QString &c : SyncDatabase::columns(table))
        columns << SyncDatabase::quoted(c);
    const bool restored =
        kept.isEmpty() ? step(handle, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t, k), {key}, error)
                       : step(handle,
                              QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                  .arg(t, columns.join(QLatin1Char(',')), kept.first().first().toString()),
                              {}, error);
    return restored && step(handle, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"), {change}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localsetaside WHERE change_id=?"), {change}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
                   {table, key}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=? AND rowkey=?"), {table, key},
                   error);
}

bool dropAction(sqlite3 *handle, qint64 action, QString *error)
{
    return step(handle, QStringLiteral("DELETE FROM ravel_localonceclaims WHERE once_id=?"), {action}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id=?"), {action}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localonce WHERE once_id=?"), {action}, error);
}

// The rows an action wrote, as they are now: found by the change that
// wrote them (a new row may have moved to another key since); `now` 0
// when they changed again since, or left.
struct Written
{
    qint64 id;
    QString table;
    qint64 key;
    bool had;
    qint64 change;
    qint64 moved[3];
    qint64 now;
};

QVector<Written> written(sqlite3 *handle, qint64 action, const QString &where, bool *ok)
{
    QVector<Written> out;
    const QVector<QVariantList> rows = rowsOf(
        handle,
        QStringLiteral("SELECT r.rowid, r.tablename, r.rowkey, r.had, r.change_id, IFNULL(r.d_total, 0), "
                       "IFNULL(r.d_tagged, 0), IFNULL(r.d_untagged, 0), IFNULL(c.rowkey, 0) FROM ravel_localoncerows r "
                       "LEFT JOIN ravel_localchanges c ON c.tablename=r.tablename AND c.change_id=r.change_id WHERE "
                       "r.once_id=?%1 ORDER BY r.rowid")
            .arg(where),
        {action}, ok);
    for (const QVariantList &r : rows)
        out << Written{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toLongLong(), r.at(3).toLongLong() != 0,
                       r.at(4).toLongLong(), {r.at(5).toLongLong(), r.at(6).toLongLong(), r.at(7).toLongLong()},
                       r.at(8).toLongLong()};
    return out;
}

// Every movement of the action goes back: its rows return to the server's
// versions, its new rows go, and a stock row changed here before or since
// moves back by what the action moved it.
bool takeBackAll(sqlite3 *handle, qint64 action, QString *error)
{
    bool ok = true;
    const QVector<Written> rows = written(handle, action, QString(), &ok);
    for (const Written &w : rows) {
        if (!ok)
            break;
        if (w.now != 0 && !w.had)
            ok = giveUp(handle, w.table, w.now, w.change, error);
        else if (w.table == QLatin1String("quantityproducts"))
            ok = step(handle,
                      QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)-?, tagged=IFNULL(tagged, 0)-?, "
                                     "untagged=IFNULL(untagged, 0)-? WHERE quantityproduct_id=? AND EXISTS (SELECT 1 "
                                     "FROM ravel_localchanges WHERE tablename='quantityproducts' AND rowkey=?)"),
                      {w.moved[0], w.moved[1], w.moved[2], w.key, w.key}, error);
    }
    return ok && dropAction(handle, action, error);
}

// The part of a sale or untagging that was tag `tag`'s goes back: its tag
// rows return to the server's versions, its unit to the stock row it left
// and to the history line that recorded it.
bool takeBackTag(sqlite3 *handle, qint64 action, qint64 tag, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> item = rowsOf(
        handle, QStringLiteral("SELECT productinstance_id, product_id FROM productinstances WHERE transponder_id=?"),
        {tag}, &ok);
    const qint64 instance = item.isEmpty() ? 0 : item.first().at(0).toLongLong();
    const qint64 product = item.isEmpty() ? 0 : item.first().at(1).toLongLong();
    const QString tagRows = QStringLiteral(
        " AND ((r.tablename='transponders' AND r.rowkey=%1) OR (r.tablename='productinstances' AND r.rowkey=%2) OR "
        "(r.tablename='quantitytags' AND r.rowkey IN (SELECT quantitytag_id FROM quantitytags WHERE "
        "productinstance_id=%2)))")
                                .arg(tag)
                                .arg(instance);
    for (const Written &w : written(handle, action, tagRows, &ok)) {
        if (ok && w.now != 0 && !w.had)
            ok = giveUp(handle, w.table, w.now, w.change, error);
    }
    if (!ok || product == 0)
        return ok;
    const QVector<Written> counts = written(
        handle, action,
        QStringLiteral(" AND r.tablename='quantityproducts' AND r.d_total<0 AND r.rowkey IN (SELECT "
                       "quantityproduct_id FROM quantityproducts WHERE product_id=%1)")
            .arg(product),
        &ok);
    if (!ok || counts.isEmpty())
        return ok;
    const Written &w = counts.first();
    const qint64 tagged = w.moved[1] < 0 ? 1 : 0;
    const qint64 untagged = 1 - tagged;
    ok = step(handle,
              QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)+1, tagged=IFNULL(tagged, 0)+?, "
                             "untagged=IFNULL(untagged, 0)+? WHERE quantityproduct_id=?"),
              {tagged, untagged, w.key}, error)
         && step(handle,
                 QStringLiteral("UPDATE ravel_localoncerows SET d_total=d_total+1, d_tagged=d_tagged+?, "
                                "d_untagged=d_untagged+? WHERE rowid=?"),
                 {tagged, untagged, w.id}, error);
    // The unit leaves the history line of its product that took it.
    const QVector<QVariantList> line = rowsOf(
        handle,
        QStringLiteral("SELECT l.locationhistoryproduct_id, c.change_id, IFNULL(l.new_quantity, 0)+1-IFNULL(l.old_quantity, "
                       "0) FROM ravel_localoncerows r JOIN ravel_localchanges c ON c.tablename=r.tablename AND "
                       "c.change_id=r.change_id JOIN locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey "
                       "WHERE r.once_id=? AND r.tablename='locationhistoryproducts' AND l.product_id=? AND "
                       "IFNULL(l.new_quantity, 0)<IFNULL(l.old_quantity, 0) ORDER BY l.locationhistoryproduct_id LIMIT 1"),
        {action, product}, &ok);
    if (!ok || line.isEmpty())
        return ok;
    const qint64 lineKey = line.first().at(0).toLongLong();
    if (line.first().at(2).toLongLong() == 0) {
        ok = step(handle, QStringLiteral("DELETE FROM locationhistoryproducts WHERE locationhistoryproduct_id=?"),
                  {lineKey}, error)
             && step(handle, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"),
                     {line.first().at(1).toLongLong()}, error);
    } else {
        ok = step(handle,
                  QStringLiteral("UPDATE locationhistoryproducts SET new_quantity=IFNULL(new_quantity, 0)+1, "
                                 "variance=IFNULL(new_quantity, 0)+1-IFNULL(old_quantity, 0) WHERE "
                                 "locationhistoryproduct_id=?"),
                  {lineKey}, error);
    }
    // An entry of the action left without lines goes.
    const QVector<Written> entries =
        written(handle, action, QStringLiteral(" AND r.tablename='locationhistory'"), &ok);
    for (const Written &e : entries) {
        if (!ok || e.now == 0 || e.had)
            continue;
        bool read = true;
        const bool lines = !rowsOf(handle,
                                   QStringLiteral("SELECT 1 FROM locationhistoryproducts WHERE locationhistory_id=? LIMIT 1"),
                                   {e.now}, &read)
                                .isEmpty();
        ok = read && (lines || giveUp(handle, e.table, e.now, e.change, error));
    }
    return ok;
}

} // namespace

bool isOwnTable(const QString &name)
{
    return name.compare(QLatin1String("ravel_localonce"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localoncerows"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localonceclaims"), Qt::CaseInsensitive) == 0;
}

QStringList tableSql()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localonce (once_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "author INTEGER NOT NULL DEFAULT 0, leftin INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localoncerows (once_id INTEGER NOT NULL, tablename TEXT NOT "
                           "NULL, rowkey INTEGER NOT NULL, had INTEGER NOT NULL, change_id INTEGER NOT NULL, d_total "
                           "INTEGER, d_tagged INTEGER, d_untagged INTEGER, UNIQUE (once_id, tablename, rowkey))"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localonceclaims (once_id INTEGER NOT NULL, tablename TEXT NOT "
                           "NULL, rowkey INTEGER NOT NULL, col TEXT NOT NULL, value INTEGER NOT NULL, label TEXT NOT "
                           "NULL)")};
}

Action::Action(QSqlDatabase db)
    : m_db(db)
{
    if (depth()++ != 0)
        return;
    // Without the record of local changes there is nothing to note.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM ravel_localonce LIMIT 0")))
        return;
    m_outer = true;
    for (const char *sql : kJournal) {
        if (!exec(m_db, QLatin1String(sql))) {
            qWarning() << "OnceActions: the action's writes cannot be noted:" << m_db.lastError().text();
            m_outer = false;
            break;
        }
    }
}

Action::~Action()
{
    --depth();
    if (!m_outer)
        return;
    for (const char *sql : kJournalEnd)
        exec(m_db, QLatin1String(sql));
}

void Action::claim(const QString &table, qint64 key, const QString &column, qint64 value, const QString &label)
{
    QString error;
    if (!exec(m_db,
              QStringLiteral("INSERT INTO temp.ravel_onceclaimed (tablename, rowkey, col, value, label) SELECT ?, ?, ?, "
                             "?, ? WHERE EXISTS (SELECT 1 FROM sqlite_temp_master WHERE name='ravel_once_had')"),
              {table, key, column, value, label}, &error))
        qDebug() << "OnceActions: no claim noted:" << error;
}

void Action::claimShipmentStatus(qint64 shipment, int status, const QString &label)
{
    claim(QStringLiteral("shipmenthistory"), shipment, QStringLiteral("shipmentstatus_id"), status, label);
}

void Action::claimTags(const QStringList &epcs, const QString &label)
{
    if (epcs.isEmpty())
        return;
    QString error;
    if (!exec(m_db,
              QStringLiteral("INSERT INTO temp.ravel_onceclaimed (tablename, rowkey, col, value, label) SELECT "
                             "'transponders', t.transponder_id, 'status', 1, REPLACE(?, '%1', t.epc) FROM transponders t "
                             "WHERE t.status=0 AND t.epc IN (SELECT value FROM json_each(?)) AND EXISTS (SELECT 1 FROM "
                             "sqlite_temp_master WHERE name='ravel_once_had')"),
              {label, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(epcs)).toJson(QJsonDocument::Compact))}, &error))
        qDebug() << "OnceActions: no claim noted:" << error;
}

bool Action::keep(QString *error)
{
    if (!m_outer || m_kept)
        return true;
    m_kept = true;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM temp.ravel_onceclaimed")) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.value(0).toInt() == 0)
        return true;
    q.finish();
    if (!exec(m_db,
              QStringLiteral("INSERT INTO ravel_localonce (author) VALUES (IFNULL((SELECT user_id FROM ravel_localstate "
                             "WHERE state_id=1), 0))"),
              {}, error)
        || !q.exec(QStringLiteral("SELECT last_insert_rowid()")) || !q.next())
        return false;
    const qint64 action = q.value(0).toLongLong();
    q.finish();
    return exec(m_db,
                QStringLiteral("INSERT INTO ravel_localoncerows (once_id, tablename, rowkey, had, change_id, d_total, "
                               "d_tagged, d_untagged) SELECT ?, j.tablename, j.rowkey, j.had, c.change_id, CASE WHEN "
                               "j.tablename='quantityproducts' THEN IFNULL(p.total, 0)-IFNULL(b.total, 0) END, CASE WHEN "
                               "j.tablename='quantityproducts' THEN IFNULL(p.tagged, 0)-IFNULL(b.tagged, 0) END, CASE "
                               "WHEN j.tablename='quantityproducts' THEN IFNULL(p.untagged, 0)-IFNULL(b.untagged, 0) END "
                               "FROM temp.ravel_oncejournal j JOIN ravel_localchanges c ON c.tablename=j.tablename AND "
                               "c.rowkey=j.rowkey LEFT JOIN quantityproducts p ON j.tablename='quantityproducts' AND "
                               "p.quantityproduct_id=j.rowkey LEFT JOIN temp.ravel_oncebefore b ON "
                               "j.tablename='quantityproducts' AND b.rowkey=j.rowkey"),
                {action}, error)
           && exec(m_db,
                   QStringLiteral("INSERT INTO ravel_localonceclaims (once_id, tablename, rowkey, col, value, label) "
                                  "SELECT ?, tablename, rowkey, col, value, label FROM temp.ravel_onceclaimed"),
                   {action}, error);
}

bool meet(sqlite3 *handle, QString *error)
{
    if (!handle)
        return true;
    bool ok = true;
    {
        sqlite3_stmt *stmt = nullptr;
        const bool present =
            sqlite3_prepare_v2(handle, "SELECT 1 FROM ravel_localonce LIMIT 0", -1, &stmt, nullptr) == SQLITE_OK;
        sqlite3_finalize(stmt);
        if (!present)
            return true;
    }
    // What left is the server's to hold, heard or not.
    if (!step(handle,
              QStringLiteral("DELETE FROM ravel_localonceclaims WHERE once_id IN (SELECT once_id FROM ravel_localonce "
                             "WHERE leftin<>0)"),
              {}, error)
        || !step(handle,
                 QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id IN (SELECT once_id FROM ravel_localonce "
                                "WHERE leftin<>0)"),
                 {}, error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localonce WHERE leftin<>0"), {}, error))
        return false;
    const QVector<QVariantList> claims = rowsOf(
        handle,
        QStringLiteral("SELECT rowid, once_id, tablename, rowkey, col, value, label FROM ravel_localonceclaims ORDER BY "
                       "once_id, rowid"),
        {}, &ok);
    if (!ok || claims.isEmpty())
        return ok;
    QHash<qint64, QList<QVariantList>> met; // action -> its claims another device made first
    QList<qint64> order;
    for (const QVariantList &c : claims) {
        if (!contested(handle, c.at(2).toString(), c.at(3).toLongLong(), c.at(4).toString(), c.at(5).toLongLong(), &ok))
            continue;
        if (!met.contains(c.at(1).toLongLong()))
            order << c.at(1).toLongLong();
        met[c.at(1).toLongLong()] << c;
    }
    if (!ok || met.isEmpty())
        return ok;
    QStringList told;
    ok = untriggered(handle, "ravel_once", [&] {
        bool good = true;
        for (const qint64 action : qAsConst(order)) {
            if (!good)
                break;
            const QList<QVariantList> &mine = met.value(action);
            bool tagsOnly = true;
            for (const QVariantList &c : mine)
                tagsOnly = tagsOnly && c.at(2).toString() == QLatin1String("transponders");
            if (tagsOnly) {
                for (const QVariantList &c : mine) {
                    good = good && takeBackTag(handle, action, c.at(3).toLongLong(), error)
                         && step(handle, QStringLiteral("DELETE FROM ravel_localonceclaims WHERE rowid=?"), {c.at(0)}, error);
                }
                bool read = true;
                if (good && rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localonceclaims WHERE once_id=? LIMIT 1"),
                                 {action}, &read)
                              .isEmpty())
                    good = read && dropAction(handle, action, error);
            } else {
                good = takeBackAll(handle, action, error);
            }
            for (const QVariantList &c : mine) {
                if (!told.contains(c.at(6).toString()))
                    told << c.at(6).toString();
            }
            qDebug() << "OnceActions: action" << action << "was done first on another device:" << mine.size()
                     << "claims taken back";
        }
        return good;
    }, error);
    if (ok)
        notices() << told;
    return ok;
}

namespace {

// Whether any action is noted (of any user, left or not).
bool waitingAny()
{
    QSqlQuery q(QSqlDatabase::database());
    return q.exec(QStringLiteral("SELECT 1 FROM ravel_localonce LIMIT 1")) && q.next();
}

// The actions that wrote any of `rows` (keys by table), as SQL selecting their ids.
QString actionsOf(const QHash<QString, QStringList> &keys)
{
    QStringList parts;
    for (auto t = keys.constBegin(); t != keys.constEnd(); ++t)
        parts << QStringLiteral("(tablename=%1 AND rowkey IN (%2))").arg(literal(t.key()), t.value().join(QLatin1Char(',')));
    return QStringLiteral("SELECT once_id FROM ravel_localoncerows WHERE ") + parts.join(QLatin1String(" OR "));
}

template <typename Keys>
bool markLeft(const QHash<QString, Keys> &rows, int left, QString *error)
{
    // Most messages leave with no action noted: nothing to look up.
    if (rows.isEmpty() || !waitingAny())
        return true;
    QHash<QString, QStringList> keys;
    for (auto t = rows.constBegin(); t != rows.constEnd(); ++t) {
        for (const qint64 k : t.value())
            keys[t.key()] << QString::number(k);
    }
    if (keys.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    return exec(db, QStringLiteral("UPDATE ravel_localonce SET leftin=? WHERE once_id IN (%1)").arg(actionsOf(keys)), {left},
                error);
}

} // namespace

bool leaving(const QHash<QString, QList<qint64>> &rows, QString *error)
{
    return markLeft(rows, 1, error);
}

bool refused(const QHash<QString, QSet<qint64>> &rows, QString *error)
{
    return markLeft(rows, 0, error);
}

bool giveUpChanges(const QString &table, const QString &where, const QVariantList &values, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || SyncDatabase::columns(table).isEmpty())
        return true;
    bool ok = true;
    const QString key = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const QVector<QVariantList> rows = rowsOf(
        handle,
        QStringLiteral("SELECT t.%1, c.change_id FROM %2 t JOIN ravel_localchanges c ON c.tablename=? AND c.rowkey=t.%1 "
                       "WHERE %3")
            .arg(key, SyncDatabase::quoted(table), where),
        QVariantList{table} + values, &ok);
    if (!ok || rows.isEmpty())
        return ok;
    ok = untriggered(handle, "ravel_giveup", [&] {
        for (const QVariantList &r : rows) {
            if (!giveUp(handle, table, r.at(0).toLongLong(), r.at(1).toLongLong(), error))
                return false;
        }
        return true;
    }, error);
    if (ok)
        qDebug() << "OnceActions:" << rows.size() << "changes of" << table << "given up for the server's versions";
    return ok;
}

bool waiting(int user)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT 1 FROM ravel_localonce WHERE leftin=0 AND author IN (0, ?) LIMIT 1"));
    q.addBindValue(user);
    return q.exec() && q.next();
}

QStringList takeNotices()
{
    return std::exchange(notices(), {});
}

} // namespace OnceActions
