#include "onceactions.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace OnceActions {

int answerCode(const QString &response)
{
    return response == QLatin1String("ACCEPTED")             ? 1
           : response == QLatin1String("PARTIALLY ACCEPTED") ? 2
           : response == QLatin1String("DECLINED")           ? 3
                                                             : 0;
}

namespace {

// A cancel that moved nothing here: met by a packing the server holds, it
// returns the packed units.
const char *kReturnIfPacked = "returnifpacked";

// In ravel_localoncerows.had: bit 1, the row had a change before the
// action; bit 2, a message carried it since; bit 4, a message is taking
// it: carried once that message is on its way (its mark, kLeavingMark,
// gone), else never carried; bit 8, the server refused a message that
// carried it.
const int kHadBefore = 1;
const int kCarried = 2;
const int kLeaving = 4;
const int kRefused = 8;
// Beside the database while a message taking rows of actions is not yet
// on its way, as the counts' mark is (a stock row's count and its note
// agree on what the server may hold).
const char *kLeavingMark = ".onceleaving";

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
    "CREATE TEMP TABLE IF NOT EXISTS ravel_onceimage (tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, beforerow "
    "TEXT NOT NULL, PRIMARY KEY (tablename, rowkey))",
    "DELETE FROM temp.ravel_onceclaimed",
    "DELETE FROM temp.ravel_onceimage",
    // The first note of a row stays: no conflict clause here, as a writer's
    // own (INSERT OR REPLACE) would rule inside these triggers.
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_had BEFORE DELETE ON main.ravel_localchanges BEGIN INSERT INTO "
    "ravel_oncejournal (tablename, rowkey, had) SELECT OLD.tablename, OLD.rowkey, 1 WHERE NOT EXISTS (SELECT 1 FROM "
    "ravel_oncejournal WHERE tablename=OLD.tablename AND rowkey=OLD.rowkey); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_new AFTER INSERT ON main.ravel_localchanges BEGIN INSERT INTO "
    "ravel_oncejournal (tablename, rowkey, had) SELECT NEW.tablename, NEW.rowkey, 0 WHERE NOT EXISTS (SELECT 1 FROM "
    "ravel_oncejournal WHERE tablename=NEW.tablename AND rowkey=NEW.rowkey); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_qpu BEFORE UPDATE ON main.quantityproducts BEGIN INSERT INTO "
    "ravel_oncebefore (rowkey, total, tagged, untagged) SELECT OLD.quantityproduct_id, OLD.total, OLD.tagged, "
    "OLD.untagged WHERE NOT EXISTS (SELECT 1 FROM ravel_oncebefore WHERE rowkey=OLD.quantityproduct_id); END",
    "CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_qpi BEFORE INSERT ON main.quantityproducts BEGIN INSERT INTO "
    "ravel_oncebefore (rowkey, total, tagged, untagged) SELECT quantityproduct_id, total, tagged, untagged FROM "
    "quantityproducts WHERE quantityproduct_id=NEW.quantityproduct_id AND NOT EXISTS (SELECT 1 FROM ravel_oncebefore "
    "WHERE rowkey=NEW.quantityproduct_id); END",
};

// Tables whose rows' values before and after an action are kept: a
// take-back returns only the columns the action changed, and a given-up
// action puts back what the server stored of it.
const char *kImaged[] = {"quantitytags", "transponders", "productinstances", "orders", "shipments",
                         "stocktransferrequests", "stocktransfers"};

// A row's values as a JSON array of their SQL literals.
QString imageOf(const QString &table, const QString &row)
{
    QStringList values;
    for (const QString &c : SyncDatabase::columns(table))
        values << QStringLiteral("quote(%1.%2)").arg(row, SyncDatabase::quoted(c));
    return values.isEmpty() ? QString() : QStringLiteral("json_array(%1)").arg(values.join(QLatin1Char(',')));
}

// The triggers that keep the values a row held before the action.
QStringList imageTriggers()
{
    QStringList out;
    for (const char *name : kImaged) {
        const QString table = QLatin1String(name);
        const QString before = imageOf(table, QStringLiteral("OLD"));
        if (before.isEmpty())
            continue;
        const QString t = SyncDatabase::quoted(table);
        const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
        const QString unnoted = QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_onceimage WHERE tablename=%1 AND rowkey=%2)");
        out << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_bu_%1 BEFORE UPDATE ON main.%2 BEGIN "
                              "INSERT INTO ravel_onceimage (tablename, rowkey, beforerow) SELECT %3, OLD.%4, %5 WHERE %6; END")
                   .arg(QLatin1String(name), t, literal(table), k, before,
                        unnoted.arg(literal(table), QStringLiteral("OLD.") + k))
            << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS ravel_once_bi_%1 BEFORE INSERT ON main.%2 BEGIN "
                              "INSERT INTO ravel_onceimage (tablename, rowkey, beforerow) SELECT %3, o.%4, %5 FROM "
                              "main.%2 AS o WHERE o.%4=NEW.%4 AND %6; END")
                   .arg(QLatin1String(name), t, literal(table), k, imageOf(table, QStringLiteral("o")),
                        unnoted.arg(literal(table), QStringLiteral("NEW.") + k));
    }
    return out;
}

const char *kJournalEnd[] = {
    "DROP TRIGGER IF EXISTS temp.ravel_once_had",
    "DROP TRIGGER IF EXISTS temp.ravel_once_new",
    "DROP TRIGGER IF EXISTS temp.ravel_once_qpu",
    "DROP TRIGGER IF EXISTS temp.ravel_once_qpi",
};

QStringList imageTriggersEnd()
{
    QStringList out;
    for (const char *name : kImaged) {
        out << QStringLiteral("DROP TRIGGER IF EXISTS temp.ravel_once_bu_%1").arg(QLatin1String(name))
            << QStringLiteral("DROP TRIGGER IF EXISTS temp.ravel_once_bi_%1").arg(QLatin1String(name));
    }
    return out;
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    return SyncDatabase::exec(db, sql, values, error);
}

// A raw statement's rows for each set of values in turn (prepared once),
// each row as its values.
QVector<QVariantList> rowsOfEach(sqlite3 *handle, const QString &sql, const QVector<QVariantList> &each, bool *ok)
{
    QVector<QVariantList> rows;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int run = 0; rc == SQLITE_OK && run < each.size(); ++run) {
        const QVariantList &values = each.at(run);
        sqlite3_reset(stmt);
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
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        qWarning() << "OnceActions:" << sqlite3_errmsg(handle) << sql.left(200);
        *ok = false;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// A raw statement's rows, each as its values.
QVector<QVariantList> rowsOf(sqlite3 *handle, const QString &sql, const QVariantList &values, bool *ok)
{
    return rowsOfEach(handle, sql, QVector<QVariantList>{values}, ok);
}

// The newest server version of row `key` of `table` this device holds
// holds `value` in `column`.
bool serverHolds(sqlite3 *handle, const QString &table, qint64 key, const QString &column, qint64 value, bool *ok)
{
    QVector<QVariantList> kept = rowsOf(
        handle, QStringLiteral("SELECT serverrow FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
        {table, key}, ok);
    const QStringList columns = SyncDatabase::columns(table);
    if (kept.isEmpty() && !columns.isEmpty()
        && rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename=? AND rowkey=?"), {table, key},
                  ok)
               .isEmpty()) {
        // A row not changed here (a fresh copy holds it as the server does)
        // is the server's version itself.
        QStringList values;
        for (const QString &c : columns)
            values << QStringLiteral("quote(%1)").arg(SyncDatabase::quoted(c));
        kept = rowsOf(handle,
                      QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                          .arg(values.join(QLatin1String("||','||")), SyncDatabase::quoted(table),
                               SyncDatabase::quoted(SyncDatabase::keyColumn(table))),
                      {key}, ok);
    }
    if (kept.isEmpty())
        return false;
    const int index = columns.indexOf(column);
    if (index < 0)
        return false;
    // The values as the record's trigger quoted them.
    sqlite3_stmt *stmt = nullptr;
    bool holds = false;
    if (sqlite3_prepare_v2(handle, QByteArray("SELECT " + kept.first().first().toString().toUtf8()).constData(), -1,
                           &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && index < sqlite3_column_count(stmt)) {
        if (column == QLatin1String("responded")) {
            // A request's answer: 1 when it holds a time.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
            const QByteArray at = text ? QByteArray(text) : QByteArray();
            holds = (!at.isEmpty() && !at.startsWith("0000")) == (value == 1);
        } else if (column == QLatin1String("response")) {
            // A request's answer by its code (answerCode).
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
            holds = answerCode(QString::fromUtf8(text ? text : "")) == value;
        } else {
            holds = sqlite3_column_type(stmt, index) != SQLITE_NULL && sqlite3_column_int64(stmt, index) == value;
        }
    }
    sqlite3_finalize(stmt);
    return holds;
}

// The newest server version of row `key` of `table` held here is the row
// as it is here, in every column.
bool serverHoldsOurs(sqlite3 *handle, const QString &table, qint64 key, bool *ok)
{
    const QVector<QVariantList> kept = rowsOf(
        handle, QStringLiteral("SELECT serverrow FROM ravel_localoriginals WHERE tablename=? AND rowkey=?"),
        {table, key}, ok);
    QStringList values;
    for (const QString &c : SyncDatabase::columns(table))
        values << QStringLiteral("quote(%1)").arg(SyncDatabase::quoted(c));
    if (kept.isEmpty() || values.isEmpty())
        return false;
    const QVector<QVariantList> here = rowsOf(handle,
                                              QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                                  .arg(values.join(QLatin1String("||','||")),
                                                       SyncDatabase::quoted(table),
                                                       SyncDatabase::quoted(SyncDatabase::keyColumn(table))),
                                              {key}, ok);
    return !here.isEmpty() && here.first().at(0).toString() == kept.first().at(0).toString();
}

bool contested(sqlite3 *handle, const QString &table, qint64 key, const QString &column, qint64 value, bool *ok)
{
    if (table == QLatin1String("shipmenthistory")) {
        // A history row of that status that is no new row of this device's;
        // for a step on the way (packed to checked in), of that step or a later one.
        const bool onTheWay = column == QLatin1String("shipmentstatus_id") && value >= 2 && value <= 5;
        return !rowsOf(handle,
                       QStringLiteral("SELECT 1 FROM shipmenthistory h WHERE h.shipment_id=? AND h.%1%2 AND NOT EXISTS "
                                      "(SELECT 1 FROM ravel_localchanges c WHERE c.tablename='shipmenthistory' AND "
                                      "c.rowkey=h.shipmenthistory_id AND c.inserted<>0) LIMIT 1")
                           .arg(SyncDatabase::quoted(column),
                                onTheWay ? QStringLiteral(" BETWEEN ? AND 5") : QStringLiteral("=?")),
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
           && step(handle, QStringLiteral("DELETE FROM ravel_localonceimages WHERE once_id=?"), {action}, error)
           && step(handle, QStringLiteral("DELETE FROM ravel_localonce WHERE once_id=?"), {action}, error);
}

// The rows of actions a message was taking are carried when it went, and
// were never carried when it did not (a kill before it was on its way):
// judged by the mark, set and removed as the counts' is.
bool settleLeaving(sqlite3 *handle, QString *error)
{
    bool ok = true;
    if (rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localoncerows WHERE (had & %1)<>0 LIMIT 1").arg(kLeaving),
               {}, &ok)
            .isEmpty())
        return ok;
    if (!CountMovements::leavingMarked(handle, kLeavingMark))
        return step(handle,
                    QStringLiteral("UPDATE ravel_localoncerows SET had=(had & ~%1) | %2 WHERE (had & %1)<>0")
                        .arg(kLeaving)
                        .arg(kCarried),
                    {}, error);
    // Its new rows the message marked as sent were never sent: a server row
    // under their keys is another device's (LocalChanges::unmarkSending).
    QHash<QString, QList<qint64>> unsent;
    for (const QVariantList &r :
         rowsOf(handle,
                QStringLiteral("SELECT tablename, rowkey FROM ravel_localoncerows WHERE (had & %1)<>0 AND (had & %2)=0")
                    .arg(kLeaving)
                    .arg(kCarried),
                {}, &ok))
        unsent[r.at(0).toString()] << r.at(1).toLongLong();
    if (!ok || (!unsent.isEmpty() && !LocalChanges::unmarkSending(unsent, error)))
        return false;
    // An action no row of which a message carried is waiting again.
    return step(handle, QStringLiteral("UPDATE ravel_localoncerows SET had=had & ~%1 WHERE (had & %1)<>0").arg(kLeaving),
                {}, error)
           && step(handle,
                   QStringLiteral("UPDATE ravel_localonce SET leftin=0 WHERE leftin<>0 AND NOT EXISTS (SELECT 1 FROM "
                                  "ravel_localoncerows r WHERE r.once_id=ravel_localonce.once_id AND (r.had & %1)<>0)")
                       .arg(kCarried),
                   {}, error);
}

// The actions whose every row that left is stored (its change answered), as SQL.
QString storedActions()
{
    return QStringLiteral(
        "SELECT once_id FROM ravel_localonce o WHERE leftin<>0 AND NOT EXISTS (SELECT 1 FROM ravel_localoncerows r "
        "JOIN ravel_localchanges c ON c.tablename=r.tablename AND c.change_id=r.change_id WHERE r.once_id=o.once_id)");
}

// Whether the server holds shipment `shipment` packed: a Packed row that is
// no new row of this device's, or one action `action` wrote that the
// server holds as this device sent it.
bool packingStored(sqlite3 *handle, qint64 action, qint64 shipment, bool *ok)
{
    if (contested(handle, QStringLiteral("shipmenthistory"), shipment, QStringLiteral("shipmentstatus_id"), 2, ok))
        return true;
    const QVector<QVariantList> own = rowsOf(
        handle,
        QStringLiteral("SELECT h.shipmenthistory_id FROM ravel_localoncerows r JOIN shipmenthistory h ON "
                       "h.shipmenthistory_id=r.rowkey WHERE r.once_id=? AND r.tablename='shipmenthistory' AND "
                       "h.shipment_id=? AND h.shipmentstatus_id=2"),
        {action, shipment}, ok);
    for (const QVariantList &r : own) {
        if (serverHoldsOurs(handle, QStringLiteral("shipmenthistory"), r.at(0).toLongLong(), ok))
            return true;
    }
    // Its Packed row left in a message whose answer was lost: the server
    // holds it, as it holds the counts that message carried.
    return !rowsOf(handle,
                   QStringLiteral("SELECT 1 FROM ravel_localoncerows r JOIN shipmenthistory h ON h.shipmenthistory_id=r.rowkey "
                                  "WHERE r.once_id=? AND r.tablename='shipmenthistory' AND (r.had & %1)<>0 AND "
                                  "h.shipment_id=? AND h.shipmentstatus_id=2 LIMIT 1")
                       .arg(kCarried),
                   {action, shipment}, ok)
                .isEmpty();
}

// The stock writer on the connection of `handle` (the calling thread's),
// or none when `handle` is another's.
bool writerConnection(sqlite3 *handle, QSqlDatabase *db, QString *error)
{
    *db = Database::connection();
    if (Database::handleOf(*db) == handle)
        return true;
    if (error)
        *error = QStringLiteral("the stock could not be written on this connection");
    return false;
}

// The units shipment `shipment` took from its sender return there, as a
// movement of this device's, written as the shipment page's cancel writes
// its return: its counts, a history entry with its lines, and its tagged
// items live in the sender's set again. A tag of it sold since did not
// come back: neither its unit nor its row.
bool returnPacked(sqlite3 *handle, qint64 shipment, int user, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> ship = rowsOf(
        handle,
        QStringLiteral("SELECT s.sender, s.quantity_id, l.quantity_id FROM shipments s JOIN locations l ON "
                       "l.location_id=s.sender WHERE s.shipment_id=? AND IFNULL(l.quantity_id, 0)<>0"),
        {shipment}, &ok);
    if (!ok || ship.isEmpty()) {
        if (error && !ok)
            *error = QStringLiteral("the shipment's sender could not be read");
        return ok;
    }
    const qint64 sender = ship.first().at(0).toLongLong();
    const qint64 set = ship.first().at(1).toLongLong();
    const qint64 home = ship.first().at(2).toLongLong();
    const QString now = RavelClock::storedNow();
    // By product: the units that left, those of its tags sold since, its
    // live tags, and what the sender holds of it (every row of the pair).
    const QString item = QStringLiteral(
        "SELECT COUNT(DISTINCT t.productinstance_id) FROM quantitytags t JOIN productinstances i ON "
        "i.productinstance_id=t.productinstance_id JOIN transponders tr ON tr.transponder_id=i.transponder_id WHERE "
        "t.quantity_id=u.quantity_id AND t.status=0 AND i.product_id=u.product_id AND ");
    const QVector<QVariantList> units = rowsOf(
        handle,
        QStringLiteral("SELECT u.product_id, u.total, (%1(tr.status<>0 OR i.status<>0)), (%1tr.status=0 AND "
                       "i.status=0), IFNULL((SELECT SUM(h.total) FROM quantityproducts h WHERE h.quantity_id=?1 AND "
                       "h.product_id=u.product_id), 0), IFNULL((SELECT SUM(h.tagged) FROM quantityproducts h WHERE "
                       "h.quantity_id=?1 AND h.product_id=u.product_id), 0) FROM (SELECT quantity_id, product_id, "
                       "SUM(total) AS total FROM quantityproducts WHERE quantity_id=?2 GROUP BY product_id) u WHERE "
                       "u.total>0 ORDER BY u.product_id")
            .arg(item),
        {home, set}, &ok);
    const QVector<QVariantList> whole = rowsOf(
        handle, QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=?"), {home}, &ok);
    if (!ok || units.isEmpty())
        return ok;
    QSqlDatabase db;
    if (!writerConnection(handle, &db, error))
        return false;
    struct Back
    {
        int product;
        qint64 old, n, tagged;
    };
    QVector<Back> back;
    qint64 moved = 0;
    for (const QVariantList &u : units) {
        const qint64 n = qMax<qint64>(0, u.at(1).toLongLong() - u.at(2).toLongLong());
        if (n == 0)
            continue;
        const qint64 old = u.at(4).toLongLong();
        const qint64 tagged = qMin(old + n, u.at(5).toLongLong() + qMin(u.at(3).toLongLong(), n));
        back.append({u.at(0).toInt(), old, n, qMax<qint64>(0, tagged)});
        moved += n;
    }
    if (back.isEmpty())
        return true;
    const qint64 before = whole.isEmpty() ? 0 : whole.first().at(0).toLongLong();
    const int entry = StockSql::insertHistory(db, int(sender), int(before), int(before + moved), 1, int(shipment), user,
                                              now, error);
    ok = entry != 0;
    StockSql::SetWriter writer(db, user, now);
    for (const Back &b : qAsConst(back)) {
        if (!ok)
            break;
        const int total = int(b.old + b.n);
        ok = writer.product(int(home), b.product, int(b.tagged), total - int(b.tagged), total, error)
             && writer.historyLine(entry, b.product, int(b.old), total, error);
    }
    const QVector<QVariantList> items = rowsOf(
        handle,
        QStringLiteral("SELECT t.productinstance_id FROM quantitytags t JOIN productinstances i ON "
                       "i.productinstance_id=t.productinstance_id JOIN transponders tr ON "
                       "tr.transponder_id=i.transponder_id WHERE t.quantity_id=? AND t.status=0 AND i.status=0 AND "
                       "tr.status=0 GROUP BY t.productinstance_id ORDER BY MIN(t.quantitytag_id)"),
        {set}, &ok);
    for (const QVariantList &i : items) {
        if (!ok)
            break;
        ok = writer.tag(int(home), i.at(0).toInt(), 0, error);
    }
    return ok;
}

QJsonArray arrayOf(const QVariant &json)
{
    return QJsonDocument::fromJson(json.toString().toUtf8()).array();
}

// Row `key` of `table`, changed here before action `action` wrote it, gets
// back the values the action changed, where they are still the action's.
bool revertImage(sqlite3 *handle, qint64 action, const QString &table, qint64 key, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> image = rowsOf(
        handle,
        QStringLiteral("SELECT beforerow, afterrow FROM ravel_localonceimages WHERE once_id=? AND tablename=? AND rowkey=?"),
        {action, table, key}, &ok);
    const QString now = imageOf(table, QStringLiteral("t"));
    if (!ok || image.isEmpty() || now.isEmpty())
        return ok;
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const QVector<QVariantList> current =
        rowsOf(handle, QStringLiteral("SELECT %1 FROM %2 t WHERE t.%3=?").arg(now, t, k), {key}, &ok);
    if (!ok || current.isEmpty())
        return ok;
    const QStringList columns = SyncDatabase::columns(table);
    const QJsonArray before = arrayOf(image.first().at(0));
    const QJsonArray after = arrayOf(image.first().at(1));
    const QJsonArray held = arrayOf(current.first().at(0));
    // A row whose columns changed since is left as it is.
    if (before.size() != columns.size() || after.size() != columns.size() || held.size() != columns.size())
        return true;
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        if (before.at(i) != after.at(i) && held.at(i) == after.at(i))
            sets << QStringLiteral("%1=%2").arg(SyncDatabase::quoted(columns.at(i)), before.at(i).toString());
    }
    return sets.isEmpty()
           || step(handle, QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(t, sets.join(QLatin1Char(',')), k), {key},
                   error);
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
    bool left; // a message carried it since, its answer unheard or stored
    qint64 since; // a stock row changed here again after the action: its key
    bool inserted; // a new row of this device's
};


QVector<Written> written(sqlite3 *handle, qint64 action, const QString &where, bool *ok)
{
    QVector<Written> out;
    const QVector<QVariantList> rows = rowsOf(
        handle,
        QStringLiteral("SELECT r.rowid, r.tablename, r.rowkey, r.had, r.change_id, IFNULL(r.d_total, 0), "
                       "IFNULL(r.d_tagged, 0), IFNULL(r.d_untagged, 0), IFNULL(c.rowkey, 0), IFNULL(e.rowkey, 0), "
                       "IFNULL(c.inserted, 0)<>0 FROM "
                       "ravel_localoncerows r LEFT JOIN ravel_localchanges c ON c.tablename=r.tablename AND "
                       "c.change_id=r.change_id LEFT JOIN ravel_localchanges e ON c.change_id IS NULL AND "
                       "r.tablename='quantityproducts' AND e.tablename=r.tablename AND e.rowkey=r.rowkey AND "
                       "e.change_id>r.change_id WHERE r.once_id=?%1 ORDER BY r.rowid")
            .arg(where),
        {action}, ok);
    for (const QVariantList &r : rows)
        out << Written{r.at(0).toLongLong(),
                       r.at(1).toString(),
                       r.at(2).toLongLong(),
                       (r.at(3).toLongLong() & kHadBefore) != 0,
                       r.at(4).toLongLong(),
                       {r.at(5).toLongLong(), r.at(6).toLongLong(), r.at(7).toLongLong()},
                       r.at(8).toLongLong(),
                       (r.at(3).toLongLong() & kCarried) != 0,
                       r.at(9).toLongLong(),
                       r.at(10).toLongLong() != 0};
    return out;
}

// "set|product" of stock row `key`, or empty.
QString countOf(sqlite3 *handle, qint64 key, bool *ok)
{
    const QVector<QVariantList> r = rowsOf(
        handle, QStringLiteral("SELECT quantity_id, product_id FROM quantityproducts WHERE quantityproduct_id=?"), {key},
        ok);
    return r.isEmpty() ? QString() : r.first().at(0).toString() + QLatin1Char('|') + r.first().at(1).toString();
}

// "set|product" of the stock row history line `key` records, or empty.
QString countOfLine(sqlite3 *handle, qint64 key, bool *ok)
{
    const QVector<QVariantList> r = rowsOf(
        handle,
        QStringLiteral("SELECT l.quantity_id, lp.product_id FROM locationhistoryproducts lp JOIN locationhistory h ON "
                       "h.locationhistory_id=lp.locationhistory_id JOIN locations l ON l.location_id=h.location_id "
                       "WHERE lp.locationhistoryproduct_id=?"),
        {key}, ok);
    return r.isEmpty() ? QString() : r.first().at(0).toString() + QLatin1Char('|') + r.first().at(1).toString();
}

// Every movement of the action goes back: its rows return to the server's
// versions, its new rows go, and a stock row moves back by what the action
// moved it (what else moved it here stays). A stock row a message carried
// since may be stored on the server with the action's movement: it goes up
// again moved back, a movement of its own, and the action's history lines
// of it turn into the record of that movement (by what the count moved,
// not what the lines said); the rest of the action,
// not stored (the server holds the state from another device), goes.
bool takeBackAll(sqlite3 *handle, qint64 action, QString *error, const QSet<QString> &wholly = {})
{
    bool ok = true;
    QVector<Written> rows = written(handle, action, QString(), &ok);
    // Stock rows first, then history lines, then their entries.
    const auto rank = [](const Written &w) {
        return w.table == QLatin1String("quantityproducts")          ? 0
               : w.table == QLatin1String("locationhistoryproducts") ? 1
               : w.table == QLatin1String("locationhistory")         ? 2
                                                                     : 3;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Written &a, const Written &b) { return rank(a) < rank(b); });
    QHash<QString, qint64> movedBack; // "set|product" whose movement goes up moved back: by how much, left to record
    QSet<qint64> reversedEntries;
    for (const Written &w : qAsConst(rows)) {
        if (!ok)
            break;
        if (w.table == QLatin1String("quantityproducts")) {
            const qint64 row = w.now != 0 ? w.now : w.since;
            if (row == 0)
                continue;
            // Not carried, no change of it before or since: the server's version.
            if (!w.had && !w.left && w.since == 0) {
                ok = giveUp(handle, w.table, w.now, w.change, error);
                continue;
            }
            ok = step(handle,
                      QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)-?, tagged=IFNULL(tagged, 0)-?, "
                                     "untagged=IFNULL(untagged, 0)-? WHERE quantityproduct_id=?"),
                      {w.moved[0], w.moved[1], w.moved[2], row}, error);
            if (ok && w.left && (w.moved[0] != 0 || w.moved[1] != 0 || w.moved[2] != 0)) {
                const QString count = countOf(handle, row, &ok);
                if (!count.isEmpty())
                    movedBack[count] += -w.moved[0];
            }
        } else if (w.table == QLatin1String("locationhistoryproducts") && w.now != 0 && !w.had) {
            const QString count = countOfLine(handle, w.now, &ok);
            if (ok && movedBack.contains(count)) {
                // The lines record what the count moved back, no more: a
                // line the action wrote beyond it (a correction up to a
                // removal the count could not follow) goes.
                const QVector<QVariantList> line = rowsOf(
                    handle,
                    QStringLiteral("SELECT locationhistory_id, IFNULL(new_quantity, 0)-IFNULL(old_quantity, 0) FROM "
                                   "locationhistoryproducts WHERE locationhistoryproduct_id=?"),
                    {w.now}, &ok);
                if (!ok || line.isEmpty())
                    continue;
                qint64 &rest = movedBack[count];
                const qint64 reversed = -line.first().at(1).toLongLong();
                const qint64 back = reversed * rest > 0 ? (reversed > 0 ? qMin(reversed, rest) : qMax(reversed, rest)) : 0;
                rest -= back;
                if (back == 0 && !w.left) {
                    ok = giveUp(handle, w.table, w.now, w.change, error);
                    continue;
                }
                ok = step(handle,
                          QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=new_quantity, "
                                         "new_quantity=IFNULL(new_quantity, 0)+?1, variance=?1 WHERE "
                                         "locationhistoryproduct_id=?2"),
                          {back, w.now}, error);
                reversedEntries.insert(line.first().at(0).toLongLong());
            } else if (ok) {
                ok = giveUp(handle, w.table, w.now, w.change, error);
            }
        } else if (w.table == QLatin1String("locationhistory") && w.now != 0 && !w.had
                   && reversedEntries.contains(w.now)) {
            // It moves by what its lines now record.
            ok = step(handle,
                      QStringLiteral("UPDATE locationhistory SET old_quantity=new_quantity, variance=(SELECT "
                                     "IFNULL(SUM(variance), 0) FROM locationhistoryproducts WHERE locationhistory_id=?1), "
                                     "new_quantity=IFNULL(new_quantity, 0)+(SELECT IFNULL(SUM(variance), 0) FROM "
                                     "locationhistoryproducts WHERE locationhistory_id=?1) WHERE locationhistory_id=?1"),
                      {w.now}, error);
        } else if (w.now != 0 && w.inserted && w.left && w.table == QLatin1String("shipments")) {
            // A shipment it made that the server may hold goes up deleted.
            ok = step(handle, QStringLiteral("UPDATE shipments SET status=1 WHERE shipment_id=?"), {w.now}, error);
        } else if (w.now != 0 && (!w.had || wholly.contains(w.table + QLatin1Char('|') + QString::number(w.key)))) {
            ok = giveUp(handle, w.table, w.now, w.change, error);
        } else if (w.had) {
            ok = revertImage(handle, action, w.table, w.key, error);
        }
    }
    if (ok && !movedBack.isEmpty())
        qDebug() << "OnceActions: action" << action << "moves back what the server stored of it";
    return ok && dropAction(handle, action, error);
}

// The orders whose sale of a tag was taken back, and the tag's product:
// each gives up that unit in followUp (the same transaction on both
// message paths; kept in the database until then, whatever comes between).
const char *kOrderUnitsSql = "CREATE TABLE IF NOT EXISTS ravel_localonceorders (once_id INTEGER NOT NULL, order_id "
                             "INTEGER NOT NULL, product_id INTEGER NOT NULL)";

bool noteOrderUnit(sqlite3 *handle, qint64 action, qint64 product, QString *error)
{
    return step(handle, QString::fromLatin1(kOrderUnitsSql), {}, error)
           && step(handle,
                   QStringLiteral("INSERT INTO ravel_localonceorders (once_id, order_id, product_id) SELECT ?, "
                                  "MIN(rowkey), ? FROM ravel_localoncerows WHERE once_id=? AND tablename='orders' HAVING "
                                  "COUNT(*)>0"),
                   {action, product, action}, error);
}

// Each order noted gives up the unit: its line of the product loses it
// (tagged first, as the line holds them; a line left at 0 stays at 0, as a
// set's rows do), and an order left with no unit is cancelled, its stock
// not returned (it was taken back). Written as changes of the order's
// author, that go up. In followUp.
bool ordersGiveUpUnits(sqlite3 *handle, QString *error)
{
    bool ok = true;
    if (!LocalChanges::hasTable(handle, "ravel_localonceorders"))
        return true;
    const QVector<QVariantList> due = rowsOf(
        handle,
        QStringLiteral("SELECT u.once_id, u.order_id, u.product_id, o.quantity_id, IFNULL(o.createdby, 0), IFNULL((SELECT "
                       "SUM(total) FROM quantityproducts WHERE quantity_id=o.quantity_id AND product_id=u.product_id), "
                       "0), IFNULL((SELECT SUM(tagged) FROM quantityproducts WHERE quantity_id=o.quantity_id AND "
                       "product_id=u.product_id), 0) FROM ravel_localonceorders u JOIN orders o ON "
                       "o.order_id=u.order_id WHERE IFNULL(o.quantity_id, 0)<>0 ORDER BY u.rowid"),
        {}, &ok);
    if (!ok || !step(handle, QStringLiteral("DELETE FROM ravel_localonceorders"), {}, error))
        return false;
    if (due.isEmpty())
        return true;
    QSqlDatabase db;
    if (!writerConnection(handle, &db, error))
        return false;
    const QString now = RavelClock::storedNow();
    for (const QVariantList &r : due) {
        const qint64 action = r.at(0).toLongLong();
        const qint64 order = r.at(1).toLongLong();
        const int product = r.at(2).toInt();
        const int set = r.at(3).toInt();
        const int user = r.at(4).toInt();
        const int total = r.at(5).toInt();
        const int tagged = r.at(6).toInt();
        if (total <= 0)
            continue;
        const int lessTagged = tagged > 0 ? 1 : 0;
        StockSql::SetWriter writer(db, user, now);
        ok = writer.product(set, product, tagged - lessTagged, total - tagged - (1 - lessTagged), total - 1, error)
             // An action still open moved the line by one unit less.
             && step(handle,
                     QStringLiteral("UPDATE ravel_localoncerows SET d_total=IFNULL(d_total, 0)-1, "
                                    "d_tagged=IFNULL(d_tagged, 0)-?, d_untagged=IFNULL(d_untagged, 0)-? WHERE rowid="
                                    "(SELECT MIN(r.rowid) FROM ravel_localoncerows r JOIN quantityproducts qp ON "
                                    "qp.quantityproduct_id=r.rowkey WHERE r.once_id=? AND r.tablename='quantityproducts' "
                                    "AND qp.quantity_id=? AND qp.product_id=? AND IFNULL(r.d_total, 0)>0)"),
                     {lessTagged, 1 - lessTagged, action, set, product}, error);
        const QVector<QVariantList> left =
            ok ? rowsOf(handle, QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=?"),
                        {set}, &ok)
               : QVector<QVariantList>();
        if (ok && !left.isEmpty() && left.first().at(0).toLongLong() <= 0)
            ok = exec(db,
                      QStringLiteral("UPDATE orders SET status=1, modified=?, modifiedby=? WHERE order_id=? AND "
                                     "status=0"),
                      {now, user, order}, error);
        // The changes are the order's author's, whoever is logged in.
        ok = ok
             && step(handle,
                     QStringLiteral("UPDATE ravel_localchanges SET author=? WHERE (tablename='orders' AND rowkey=?) OR "
                                    "(tablename='quantityproducts' AND rowkey IN (SELECT quantityproduct_id FROM "
                                    "quantityproducts WHERE quantity_id=? AND product_id=?))"),
                     {user, order, set, product}, error);
        if (!ok)
            return false;
        qDebug() << "OnceActions: order" << order << "gave up a unit of product" << product << "taken back";
    }
    return true;
}

// The part of a sale or untagging that was tag `tag`'s goes back: its tag
// rows return to the server's versions, its unit to the stock row it left
// and to the history line that recorded it. The same for a return that
// made the tag live again: its unit leaves the stock row it came to.
// `unitOnly`: the tag's rows stay as they are, and only set `onlySet`
// (0: every set) gets its unit back. `bothWays`: a step of a shipment that
// moved the unit out of one set and into another (a cancel after its
// check-in) moves it back in both.
bool takeBackTag(sqlite3 *handle, qint64 action, qint64 tag, QString *error, bool unitOnly = false, qint64 onlySet = 0,
                 bool bothWays = false)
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
    for (const Written &w : unitOnly ? QVector<Written>() : written(handle, action, tagRows, &ok)) {
        if (ok && w.now != 0 && !w.had)
            ok = giveUp(handle, w.table, w.now, w.change, error);
        else if (ok && w.had)
            ok = revertImage(handle, action, w.table, w.key, error);
    }
    if (!ok || product == 0)
        return ok;
    const auto movedBy = [&](const char *direction) {
        return written(handle, action,
                       QStringLiteral(" AND r.tablename='quantityproducts' AND r.d_total%1 AND r.rowkey IN (SELECT "
                                      "quantityproduct_id FROM quantityproducts WHERE product_id=%2)")
                           .arg(QLatin1String(direction))
                           .arg(product),
                       &ok);
    };
    // The action's unsent history lines of the product that moved it
    // `direction` (+1 up, -1 down).
    const auto lineOf = [&](int direction) {
        return rowsOf(
            handle,
            QStringLiteral("SELECT l.locationhistoryproduct_id, c.change_id, IFNULL(l.new_quantity, 0)-?-IFNULL("
                           "l.old_quantity, 0), l.locationhistory_id FROM ravel_localoncerows r JOIN ravel_localchanges c ON "
                           "c.tablename=r.tablename AND c.change_id=r.change_id JOIN locationhistoryproducts l ON "
                           "l.locationhistoryproduct_id=c.rowkey WHERE r.once_id=? AND r.tablename='locationhistoryproducts' "
                           "AND l.product_id=? AND (IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0))*?>0 ORDER BY "
                           "l.locationhistoryproduct_id LIMIT 1"),
            {direction, action, product, direction}, &ok);
    };
    // The action's unsent correction line of the product, up to the sale,
    // and its location's set: one judged again since may move less, or
    // nothing.
    const auto correctionOf = [&] {
        return rowsOf(
            handle,
            QStringLiteral("SELECT l.locationhistoryproduct_id, c.change_id, IFNULL(l.new_quantity, 0)-IFNULL("
                           "l.old_quantity, 0), l.locationhistory_id, lo.quantity_id FROM ravel_localoncerows r JOIN "
                           "ravel_localchanges c ON c.tablename=r.tablename AND c.change_id=r.change_id JOIN "
                           "locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey JOIN locationhistory h ON "
                           "h.locationhistory_id=l.locationhistory_id AND %1 JOIN locations lo ON "
                           "lo.location_id=h.location_id WHERE r.once_id=? AND r.tablename='locationhistoryproducts' AND "
                           "l.product_id=? ORDER BY l.locationhistoryproduct_id LIMIT 1")
                .arg(CountMovements::isCorrection(QStringLiteral("h"), QStringLiteral("l"))),
            {action, product}, &ok);
    };
    QVector<Written> counts = movedBy("<0");
    // +1: the unit goes back in; -1: a return's unit goes back out.
    int d = counts.isEmpty() ? -1 : 1;
    // A sale from a count the action first corrected up to it (the shop
    // held too few) moved no set down: its unit leaves the sale's line and
    // the correction's, and the count stays. What a judging of the
    // correction since took off it comes back onto the count: the
    // correction goes with its sale.
    bool corrected = false;
    if (ok && counts.isEmpty()) {
        corrected = !lineOf(-1).isEmpty() && ok && !correctionOf().isEmpty() && ok;
        if (corrected)
            d = 1;
        else
            counts = movedBy(">0");
    }
    if (!ok || (counts.isEmpty() && !corrected))
        return ok;
    // Set `set`'s count of the product rises by `n` units untagged, and the
    // action's note of the row with it.
    const auto raiseCount = [&](qint64 set, qint64 n) {
        if (n == 0)
            return true;
        qint64 row = 0, note = 0;
        for (const Written &w : written(handle, action,
                                        QStringLiteral(" AND r.tablename='quantityproducts' AND r.rowkey IN (SELECT "
                                                       "quantityproduct_id FROM quantityproducts WHERE product_id=%1 AND "
                                                       "quantity_id=%2)")
                                            .arg(product)
                                            .arg(set),
                                        &ok)) {
            if (row == 0) {
                row = w.now != 0 ? w.now : w.since;
                note = w.id;
            }
        }
        if (ok && row == 0) {
            const QVector<QVariantList> r = rowsOf(
                handle,
                QStringLiteral("SELECT MIN(quantityproduct_id) FROM quantityproducts WHERE quantity_id=? AND product_id=?"),
                {set, product}, &ok);
            row = r.isEmpty() ? 0 : r.first().at(0).toLongLong();
        }
        ok = ok
             && (row == 0
                 || step(handle,
                         QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)+?1, "
                                        "untagged=IFNULL(untagged, 0)+?1 WHERE quantityproduct_id=?2"),
                         {n, row}, error))
             && (row == 0 || note == 0
                 || step(handle,
                         QStringLiteral("UPDATE ravel_localoncerows SET d_total=IFNULL(d_total, 0)+?1, "
                                        "d_untagged=IFNULL(d_untagged, 0)+?1 WHERE rowid=?2"),
                         {n, note}, error));
        return ok;
    };
    const auto moveBack = [&](const QVector<Written> &counts, int d, bool corrected) {
        // The unit returns to every set the action took it from (the shop's,
        // a planogram area's), once each; a set the action moved by this unit
        // alone gets back exactly what it moved.
        QSet<qint64> sets;
        for (const Written &w : counts) {
            if (!ok)
                break;
            const QVector<QVariantList> set =
                rowsOf(handle, QStringLiteral("SELECT quantity_id FROM quantityproducts WHERE quantityproduct_id=?"),
                       {w.key}, &ok);
            if (!ok || set.isEmpty() || sets.contains(set.first().at(0).toLongLong())
                || (onlySet != 0 && set.first().at(0).toLongLong() != onlySet))
                continue;
            sets.insert(set.first().at(0).toLongLong());
            qint64 back[3];
            if (w.moved[0] == -d) {
                back[0] = d;
                back[1] = -w.moved[1];
                back[2] = -w.moved[2];
            } else {
                back[0] = d;
                back[1] = w.moved[1] * d < 0 ? d : 0;
                back[2] = d - back[1];
            }
            ok = step(handle,
                      QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)+?, tagged=IFNULL(tagged, 0)+?, "
                                     "untagged=IFNULL(untagged, 0)+? WHERE quantityproduct_id=?"),
                      {back[0], back[1], back[2], w.key}, error)
                 && step(handle,
                         QStringLiteral("UPDATE ravel_localoncerows SET d_total=d_total+?, d_tagged=d_tagged+?, "
                                        "d_untagged=d_untagged+? WHERE rowid=?"),
                         {back[0], back[1], back[2], w.id}, error);
        }
        // A sale's order gives up the tag's unit too (followUp writes it).
        if (ok && d == 1 && !unitOnly)
            ok = noteOrderUnit(handle, action, product, error);
        if (!ok)
            return ok;
        // The unit leaves the history line of its product that took it (and
        // the correction's line that put it there first).
        bool saleGone = false;
        for (const int direction : corrected ? QVector<int>{-d, d} : QVector<int>{-d}) {
            QVector<QVariantList> line = ok ? lineOf(direction) : QVector<QVariantList>();
            if (ok && corrected && direction == d) {
                line = correctionOf();
                if (!ok || line.isEmpty())
                    return ok;
                // What the correction no longer moves of the unit was taken
                // off the count when it was judged: it comes back.
                const qint64 moves = line.first().at(2).toLongLong();
                const qint64 off = qMin<qint64>(d, moves);
                if (!raiseCount(line.first().at(4).toLongLong(), d - off))
                    return false;
                if (off == 0 && !saleGone)
                    continue;
                line.first()[2] = moves - off;
                if (off == 0) {
                    // It moves nothing, and its sale went.
                    ok = step(handle,
                              QStringLiteral("DELETE FROM locationhistoryproducts WHERE locationhistoryproduct_id=?"),
                              {line.first().at(0)}, error)
                         && step(handle, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"),
                                 {line.first().at(1).toLongLong()}, error);
                    continue;
                }
            }
            if (!ok || line.isEmpty())
                return ok;
            const qint64 lineKey = line.first().at(0).toLongLong();
            if (line.first().at(2).toLongLong() == 0) {
                saleGone = saleGone || direction == -d;
                ok = step(handle, QStringLiteral("DELETE FROM locationhistoryproducts WHERE locationhistoryproduct_id=?"),
                          {lineKey}, error)
                     && step(handle, QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id=?"),
                             {line.first().at(1).toLongLong()}, error);
            } else {
                ok = step(handle,
                          QStringLiteral("UPDATE locationhistoryproducts SET new_quantity=IFNULL(new_quantity, 0)-?1, "
                                         "variance=IFNULL(new_quantity, 0)-?1-IFNULL(old_quantity, 0) WHERE "
                                         "locationhistoryproduct_id=?2"),
                          {direction, lineKey}, error);
            }
            // Its entry, this device's, moves as its lines do.
            ok = ok
                 && step(handle,
                         QStringLiteral("UPDATE locationhistory SET new_quantity=IFNULL(new_quantity, 0)-?1, "
                                        "variance=IFNULL(new_quantity, 0)-?1-IFNULL(old_quantity, 0) WHERE "
                                        "locationhistory_id=?2 AND EXISTS (SELECT 1 FROM ravel_localchanges WHERE "
                                        "tablename='locationhistory' AND rowkey=locationhistory.locationhistory_id AND "
                                        "inserted=1)"),
                         {direction, line.first().at(3).toLongLong()}, error);
        }
        if (!ok)
            return ok;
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
    };
    if (!moveBack(counts, d, corrected))
        return false;
    if (!bothWays || d != 1)
        return true;
    // And out of the set it went into.
    const QVector<Written> into = movedBy(">0");
    return ok && (into.isEmpty() || moveBack(into, -1, false));
}

// Tag `tag`, sold or untagged first on another device: what action
// `action` and every later action of this device did to it goes back (a
// return of its sale, a sale again), the latest first, so that its rows
// unwind to what they held before `action`. Their claims on it go.
bool takeBackTagFrom(sqlite3 *handle, qint64 action, qint64 tag, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> actions = rowsOf(
        handle,
        QStringLiteral("SELECT DISTINCT once_id FROM ravel_localoncerows WHERE tablename='transponders' AND rowkey=? AND "
                       "once_id>? ORDER BY once_id DESC"),
        {tag, action}, &ok);
    for (const QVariantList &a : actions) {
        if (!ok)
            break;
        ok = takeBackTag(handle, a.at(0).toLongLong(), tag, error)
             && step(handle,
                     QStringLiteral("DELETE FROM ravel_localonceclaims WHERE once_id=? AND tablename='transponders' AND "
                                    "rowkey=?"),
                     {a.at(0), tag}, error);
        bool read = true;
        // An action left with no claim and no rows of its own has nothing more to meet.
        if (ok && rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localonceclaims WHERE once_id=? LIMIT 1"), {a.at(0)},
                         &read)
                      .isEmpty())
            ok = read && dropAction(handle, a.at(0).toLongLong(), error);
    }
    return ok && takeBackTag(handle, action, tag, error)
           && step(handle,
                   QStringLiteral("DELETE FROM ravel_localonceclaims WHERE once_id=? AND tablename='transponders' AND "
                                  "rowkey=?"),
                   {action, tag}, error);
}

// The newest shipment that held tag item `instance`, checked in to set
// `from` (its recipient's), whose cancel made the item live in its sender's
// set again (the cancel's history row may come in a later page of the
// download): its id, its name, its sender, the sender's set and title, the
// recipient's title and the recipient; empty when there is none.
// `stillLive` false: whether or not the sender's set holds it live now.
QVector<QVariantList> returnedByCancel(sqlite3 *handle, qint64 instance, qint64 from, bool *ok, bool stillLive = true)
{
    return rowsOf(
        handle,
        QStringLiteral(
            "SELECT s.shipment_id, IFNULL(NULLIF(s.title, ''), s.shipment_id), sl.location_id, sl.quantity_id, sl.title, "
            "rl.title, rl.location_id FROM shipments s JOIN locations rl ON rl.location_id=s.recipient AND "
            "rl.quantity_id=?2 JOIN locations sl ON sl.location_id=s.sender AND sl.status=0 AND sl.quantity_id<>0 WHERE EXISTS (SELECT 1 FROM "
            "quantitytags st WHERE st.quantity_id=s.quantity_id AND st.productinstance_id=?1) AND (?3=0 OR EXISTS (SELECT "
            "1 FROM quantitytags sq WHERE sq.quantity_id=sl.quantity_id AND sq.productinstance_id=?1 AND sq.status=0)) AND "
            "EXISTS (SELECT 1 FROM shipmenthistory h WHERE h.shipment_id=s.shipment_id AND h.shipmentstatus_id=5) AND NOT "
            "EXISTS (SELECT 1 FROM shipments n JOIN quantitytags nt ON nt.quantity_id=n.quantity_id AND "
            "nt.productinstance_id=?1 WHERE n.shipment_id>s.shipment_id AND n.status=0) LIMIT 1"),
        {instance, from, stillLive ? 1 : 0}, ok);
}

// A tag item's product title and the name of the newest shipment whose set
// holds it live ("" for none).
QPair<QString, QString> itemNames(sqlite3 *handle, qint64 tag, bool *ok)
{
    const QVector<QVariantList> r = rowsOf(
        handle,
        QStringLiteral("SELECT IFNULL((SELECT title FROM products WHERE product_id=pi.product_id), ''), IFNULL((SELECT "
                       "IFNULL(NULLIF(s.title, ''), s.shipment_id) FROM shipments s JOIN quantitytags o ON "
                       "o.quantity_id=s.quantity_id WHERE o.productinstance_id=pi.productinstance_id AND o.status=0 "
                       "ORDER BY s.shipment_id DESC LIMIT 1), '') FROM productinstances pi WHERE pi.transponder_id=?"),
        {tag}, ok);
    return r.isEmpty() ? QPair<QString, QString>() : qMakePair(r.first().at(0).toString(), r.first().at(1).toString());
}

// Where a tag went meanwhile on the server, met by this device's unsent
// sale or check-in of it (none of whose rows of it a message carried): a
// sale that took the tag's unit from a set the tag had left there (packed
// into a shipment on another device) gives that unit back, the tag still
// sold; a check-in that made a tag live that the server holds sold takes
// that tag's arrival back (it did not arrive), and its user is told.
// Inside meet, triggers off.
bool meetMovedTags(sqlite3 *handle, QStringList *told, QString *error)
{
    bool ok = true;
    const QString name = QStringLiteral(
        "SELECT IFNULL((SELECT title FROM products WHERE product_id=pi.product_id), '') FROM productinstances pi WHERE "
        "pi.transponder_id=?");
    // Sales: each tag row they took out of a live location's set that the
    // server holds out of it too, while the sale's movement there stands,
    // whose tag a shipment's, a transfer's or another location's set holds.
    // A row a check's completion retired (the tag in no other set) is a
    // sale after a set: it stands on top. A shipment held cancelled here
    // gave the tag back to its sender: it holds it no more.
    // Each open row is met alone (its keys bound), from the row, and its
    // action's claims are looked up here: no statement reads a whole table
    // of tags, nor the claims once a row.
    QSet<QPair<qint64, qint64>> claimedTags; // action, tag
    for (const QVariantList &k :
         rowsOf(handle,
                QStringLiteral("SELECT once_id, rowkey FROM ravel_localonceclaims WHERE tablename='transponders' AND "
                               "col='status'"),
                {}, &ok))
        claimedTags.insert({k.at(0).toLongLong(), k.at(1).toLongLong()});
    QSet<qint64> claiming;
    for (const auto &k : qAsConst(claimedTags))
        claiming.insert(k.first);
    QVector<QVariantList> soldRows;
    if (ok && !claimedTags.isEmpty()) {
        for (const QVariantList &r :
             rowsOf(handle,
                    QStringLiteral("SELECT once_id, rowkey FROM ravel_localoncerows WHERE tablename='quantitytags' AND "
                                   "(had & %1)=0 ORDER BY once_id, rowkey")
                        .arg(kCarried),
                    {}, &ok)) {
            if (claiming.contains(r.at(0).toLongLong()))
                soldRows << r;
        }
    }
    QVector<QVariantList> sales;
    for (const QVariantList &r : !ok || soldRows.isEmpty() ? QVector<QVariantList>() : rowsOfEach(
        handle,
        QStringLiteral(
            "SELECT DISTINCT r.once_id, r.rowkey, qt.quantity_id, pi.transponder_id, l.title, tr.epc FROM ravel_localoncerows r "
            "CROSS JOIN quantitytags qt ON qt.quantitytag_id=r.rowkey AND qt.status<>0 CROSS JOIN productinstances pi ON "
            "pi.productinstance_id=qt.productinstance_id CROSS JOIN transponders tr ON "
            "tr.transponder_id=pi.transponder_id JOIN locations l ON l.quantity_id=qt.quantity_id AND l.status=0 AND "
            "l.quantity_id<>0 WHERE r.once_id=?1 AND r.tablename='quantitytags' AND r.rowkey=?2 AND EXISTS (SELECT 1 FROM "
            "ravel_localoncerows m JOIN quantityproducts qp ON qp.quantityproduct_id=m.rowkey WHERE m.once_id=r.once_id "
            "AND m.tablename='quantityproducts' AND m.d_total<=0 AND qp.quantity_id=qt.quantity_id AND "
            "qp.product_id=pi.product_id) AND EXISTS (SELECT 1 FROM quantitytags o WHERE "
            "o.productinstance_id=qt.productinstance_id AND o.status=0 AND o.quantity_id<>qt.quantity_id AND "
            "o.quantity_id<>0 AND %1 AND NOT EXISTS (SELECT 1 FROM shipments cs WHERE cs.quantity_id=o.quantity_id AND "
            "%2=6))")
            .arg(StockSql::holdingSet("o"),
                 StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"), QStringLiteral("cs.shipment_id"))),
        soldRows, &ok)) {
        if (claimedTags.contains({r.at(0).toLongLong(), r.at(3).toLongLong()}))
            sales << r;
    }
    for (const QVariantList &r : sales) {
        if (!ok)
            break;
        // Left there, not sold there (a sale elsewhere is met by its claim).
        if (!serverHolds(handle, QStringLiteral("quantitytags"), r.at(1).toLongLong(), QStringLiteral("status"), 1, &ok)
            || !ok
            || !serverHolds(handle, QStringLiteral("transponders"), r.at(3).toLongLong(), QStringLiteral("status"), 0, &ok)
            || !ok)
            continue;
        // Sold where a shipment had come in, cancelled since on another
        // device: the sale stands, and the cancel gives back no more than
        // the shipment still held (soldTagsLeave).
        const QVector<QVariantList> item = rowsOf(
            handle, QStringLiteral("SELECT productinstance_id FROM quantitytags WHERE quantitytag_id=?"), {r.at(1)}, &ok);
        if (!ok || item.isEmpty()
            || !returnedByCancel(handle, item.first().at(0).toLongLong(), r.at(2).toLongLong(), &ok, false).isEmpty()
            || !ok)
            continue;
        const QPair<QString, QString> names = itemNames(handle, r.at(3).toLongLong(), &ok);
        ok = ok && takeBackTag(handle, r.at(0).toLongLong(), r.at(3).toLongLong(), error, true, r.at(2).toLongLong())
             && step(handle,
                     QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id=? AND tablename='quantitytags' AND "
                                    "rowkey=?"),
                     {r.at(0), r.at(1)}, error);
        // Which act came first is not claimed: either may have.
        const QString message = QStringLiteral("Tag %1 (%2), sold here, was also packed from %3 into shipment %4 on "
                                               "another device: %3 was lowered once.")
                                    .arg(r.at(5).toString(), names.first, r.at(4).toString(), names.second);
        if (ok && !told->contains(message))
            *told << message;
    }
    // Check-ins: each tag row they made live in a live location's set
    // whose tag the server holds sold (no sale of this device's).
    // The check-ins' claims (their shipments), then each open row of
    // theirs alone.
    QHash<qint64, QVector<QVariantList>> shipmentsOf; // action -> shipment, its title
    for (const QVariantList &k :
         rowsOf(handle,
                QStringLiteral("SELECT DISTINCT k.once_id, k.rowkey, IFNULL((SELECT title FROM shipments WHERE "
                               "shipment_id=k.rowkey), '') FROM ravel_localonceclaims k WHERE "
                               "k.tablename='shipmenthistory' AND k.col='shipmentstatus_id' AND k.value=5 AND NOT EXISTS "
                               "(SELECT 1 FROM ravel_localoncerows c WHERE c.once_id=k.once_id AND (c.had & %1)<>0) "
                               "ORDER BY k.once_id, k.rowkey")
                    .arg(kCarried),
                {}, &ok))
        shipmentsOf[k.at(0).toLongLong()] << QVariantList{k.at(1), k.at(2)};
    QVector<QVariantList> arrivedRows;
    if (ok && !shipmentsOf.isEmpty()) {
        for (const QVariantList &r :
             rowsOf(handle,
                    QStringLiteral("SELECT once_id, rowkey FROM ravel_localoncerows WHERE tablename='quantitytags' ORDER "
                                   "BY once_id, rowkey"),
                    {}, &ok)) {
            if (shipmentsOf.contains(r.at(0).toLongLong()))
                arrivedRows << r;
        }
    }
    QVector<QVariantList> arrivals;
    {
        // Once each, by action and EPC.
        QSet<QString> seen;
        for (const QVariantList &t : !ok || arrivedRows.isEmpty() ? QVector<QVariantList>() : rowsOfEach(
            handle,
            QStringLiteral(
                "SELECT DISTINCT r.once_id, pi.transponder_id, tr.epc FROM ravel_localoncerows r CROSS JOIN quantitytags "
                "qt ON qt.quantitytag_id=r.rowkey AND qt.status=0 CROSS JOIN productinstances pi ON "
                "pi.productinstance_id=qt.productinstance_id CROSS JOIN transponders tr ON "
                "tr.transponder_id=pi.transponder_id JOIN locations l ON l.quantity_id=qt.quantity_id AND l.status=0 AND "
                "l.quantity_id<>0 WHERE r.once_id=?1 AND r.tablename='quantitytags' AND r.rowkey=?2 AND (tr.status<>0 "
                "OR pi.status<>0) AND NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE (c.tablename='transponders' "
                "AND c.rowkey=tr.transponder_id) OR (c.tablename='productinstances' AND "
                "c.rowkey=pi.productinstance_id))"),
            arrivedRows, &ok)) {
            for (const QVariantList &shipment : shipmentsOf.value(t.at(0).toLongLong())) {
                const QVariantList r{t.at(0), t.at(1), t.at(2), shipment.at(0), shipment.at(1)};
                const QString text = QStringLiteral("%1|%2|%3").arg(t.at(0).toString(), t.at(1).toString(),
                                                                   shipment.at(0).toString());
                if (!seen.contains(text)) {
                    seen.insert(text);
                    arrivals << r;
                }
            }
        }
        std::stable_sort(arrivals.begin(), arrivals.end(), [](const QVariantList &a, const QVariantList &b) {
            return a.at(0).toLongLong() != b.at(0).toLongLong() ? a.at(0).toLongLong() < b.at(0).toLongLong()
                                                                  : a.at(2).toString() < b.at(2).toString();
        });
    }
    for (const QVariantList &r : arrivals) {
        if (!ok)
            break;
        const QVector<QVariantList> product = rowsOf(handle, name, {r.at(1)}, &ok);
        ok = ok && takeBackTag(handle, r.at(0).toLongLong(), r.at(1).toLongLong(), error);
        const QString shipment = r.at(4).toString().isEmpty() ? r.at(3).toString() : r.at(4).toString();
        const QString message = QStringLiteral("Tag %1 (%2) did not arrive with shipment %3: it was sold on another "
                                               "device, so it was not counted in.")
                                    .arg(r.at(2).toString(),
                                         product.isEmpty() ? QString() : product.first().at(0).toString(), shipment);
        if (ok && !told->contains(message))
            *told << message;
    }
    // Packings and cancels (after a packing or a check-in): each tag row
    // they moved in a live location's set whose tag the server holds sold
    // (no sale of this device's). The sale took the tag: a packing takes
    // its unit from the sender no more (the tag stays in the shipment, which
    // a check-in leaves it out of), a cancel returns neither the tag nor its
    // unit (and takes it from the recipient no more). A cancel's row of
    // the tag the download merged to the server's (the tag gone there) is
    // met all the same where the cancel raised that set's product.
    const QString stepsSql =
        QStringLiteral(
            "SELECT DISTINCT r.once_id, r.rowkey, pi.transponder_id, tr.epc, k.rowkey, k.value, qt.quantity_id, l.title, "
            "IFNULL((SELECT title FROM products WHERE product_id=pi.product_id), ''), IFNULL(NULLIF(s.title, ''), "
            "k.rowkey) FROM ravel_localoncerows r JOIN ravel_localonceclaims k ON k.once_id=r.once_id AND "
            "k.tablename='shipmenthistory' AND k.col='shipmentstatus_id' AND k.value IN (2, 6) JOIN quantitytags qt ON "
            "qt.quantitytag_id=r.rowkey JOIN locations l ON l.quantity_id=qt.quantity_id AND l.status=0 AND "
            "l.quantity_id<>0 JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders "
            "tr ON tr.transponder_id=pi.transponder_id LEFT JOIN shipments s ON s.shipment_id=k.rowkey WHERE "
            "r.tablename='quantitytags' AND (tr.status<>0 OR pi.status<>0) AND ((k.value=2 AND qt.status<>0 AND "
            "l.location_id=s.sender) OR (k.value=6 AND (qt.status=0 OR EXISTS (SELECT 1 FROM ravel_localoncerows m JOIN "
            "quantityproducts qp ON qp.quantityproduct_id=m.rowkey WHERE m.once_id=r.once_id AND "
            "m.tablename='quantityproducts' AND m.d_total>0 AND qp.quantity_id=qt.quantity_id AND "
            "qp.product_id=pi.product_id)) AND NOT EXISTS (SELECT 1 FROM ravel_localonceclaims p WHERE "
            "p.once_id=r.once_id AND p.tablename='shipmenthistory' AND p.col='shipmentstatus_id' AND p.value=2))) "
            "AND NOT EXISTS (SELECT 1 FROM ravel_localoncerows c WHERE c.once_id=r.once_id AND (c.had & %1)<>0) AND NOT "
            "EXISTS (SELECT 1 FROM ravel_localchanges c WHERE (c.tablename='transponders' AND c.rowkey=tr.transponder_id) "
            "OR (c.tablename='productinstances' AND c.rowkey=pi.productinstance_id)) ORDER BY r.once_id, tr.epc")
            .arg(kCarried);
    QVector<QVariantList> steps = rowsOf(handle, stepsSql, {}, &ok);
    // A packing and a cancel of one shipment met by one sale are told once,
    // whichever pass of the download meets them. Neither text claims which
    // act came first: either may have.
    const auto toldOf = [&](const QString &epc, const QString &shipment) {
        const QString of = QStringLiteral(" of shipment %1, ").arg(shipment);
        const QStringList *lists[] = {told, &notices()};
        for (const QStringList *list : lists) {
            for (const QString &m : *list) {
                if (m.startsWith(QStringLiteral("Tag %1 ").arg(epc)) && m.contains(of))
                    return true;
            }
        }
        return false;
    };
    // Each row met once. A cancel met first makes its packing's row at the
    // sender gone again: the packing is met after it, in the same download.
    QSet<QString> metRows;
    for (int i = 0; ok && i < steps.size(); ++i) {
        const QVariantList r = steps.at(i);
        metRows.insert(r.at(0).toString() + QLatin1Char('|') + r.at(1).toString());
        const qint64 action = r.at(0).toLongLong();
        const qint64 tag = r.at(2).toLongLong();
        const bool packing = r.at(5).toInt() == 2;
        QString message;
        if (packing) {
            ok = takeBackTag(handle, action, tag, error, true, r.at(6).toLongLong())
                 && step(handle,
                         QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id=? AND tablename='quantitytags' AND "
                                        "rowkey=?"),
                         {r.at(0), r.at(1)}, error);
            message = QStringLiteral("Tag %1 (%2) of shipment %4, packed here, was also sold at %3 on another device: "
                                     "%3 was lowered once.")
                          .arg(r.at(3).toString(), r.at(8).toString(), r.at(7).toString(), r.at(9).toString());
        } else {
            // Met once: its notes of the tag's rows go with the take-back.
            ok = takeBackTag(handle, action, tag, error, false, 0, true)
                 && step(handle,
                         QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id=? AND tablename='quantitytags' AND "
                                        "rowkey IN (SELECT quantitytag_id FROM quantitytags WHERE productinstance_id=(SELECT "
                                        "productinstance_id FROM productinstances WHERE transponder_id=?))"),
                         {action, tag}, error);
            message = QStringLiteral("Tag %1 (%2) of shipment %3, cancelled here, was also sold on another device: it "
                                     "did not return to %4.")
                          .arg(r.at(3).toString(), r.at(8).toString(), r.at(9).toString(), r.at(7).toString());
        }
        if (ok && !toldOf(r.at(3).toString(), r.at(9).toString()))
            *told << message;
        if (ok && i + 1 == steps.size()) {
            for (const QVariantList &n : rowsOf(handle, stepsSql, {}, &ok)) {
                if (!metRows.contains(n.at(0).toString() + QLatin1Char('|') + n.at(1).toString()))
                    steps << n;
            }
        }
    }
    // A packing here of a tag another device sold, whose row at the sender
    // had left before the packing (retired by a check that missed it): the
    // packing took no row there to give back, and the count's one entry
    // leaves its unit on the set that never counted it. Told all the same.
    // Read from the few packings claimed here, never from the tags.
    const bool packed = ok
                        && !rowsOf(handle,
                                   QStringLiteral("SELECT 1 FROM ravel_localonceclaims WHERE tablename='shipmenthistory' "
                                                  "AND col='shipmentstatus_id' AND value=2 LIMIT 1"),
                                   {}, &ok)
                                .isEmpty();
    const QVector<QVariantList> retired =
        !ok || !packed ? QVector<QVariantList>()
                       : rowsOf(handle,
                     QStringLiteral(
                         "SELECT DISTINCT tr.epc, IFNULL((SELECT title FROM products WHERE product_id=pi.product_id), "
                         "''), l.title, IFNULL(NULLIF(s.title, ''), k.rowkey) FROM ravel_localonceclaims k CROSS JOIN "
                         "shipments s ON s.shipment_id=k.rowkey AND s.quantity_id<>0 JOIN quantitytags st ON "
                         "st.quantity_id=s.quantity_id AND +st.status=0 JOIN productinstances pi ON "
                         "pi.productinstance_id=st.productinstance_id JOIN transponders tr ON "
                         "tr.transponder_id=pi.transponder_id JOIN locations l ON l.location_id=s.sender AND "
                         "l.status=0 AND l.quantity_id<>0 WHERE k.tablename='shipmenthistory' AND "
                         "k.col='shipmentstatus_id' AND k.value=2 AND (tr.status<>0 OR pi.status<>0) AND EXISTS (SELECT "
                         "1 FROM quantitytags sq WHERE sq.quantity_id=l.quantity_id AND "
                         "sq.productinstance_id=pi.productinstance_id AND sq.status<>0) AND NOT EXISTS (SELECT 1 FROM "
                         "ravel_localoncerows o JOIN quantitytags sq ON sq.quantitytag_id=o.rowkey WHERE "
                         "o.once_id=k.once_id AND o.tablename='quantitytags' AND sq.quantity_id=l.quantity_id AND "
                         "sq.productinstance_id=pi.productinstance_id) AND NOT EXISTS (SELECT 1 FROM ravel_localoncerows "
                         "c WHERE c.once_id=k.once_id AND (c.had & %1)<>0) AND NOT EXISTS (SELECT 1 FROM "
                         "ravel_localchanges c WHERE (c.tablename='transponders' AND c.rowkey=tr.transponder_id) OR "
                         "(c.tablename='productinstances' AND c.rowkey=pi.productinstance_id)) ORDER BY k.once_id, tr.epc")
                         .arg(kCarried),
                     {}, &ok);
    for (const QVariantList &r : retired) {
        if (!toldOf(r.at(0).toString(), r.at(3).toString()))
            *told << QStringLiteral("Tag %1 (%2) of shipment %4, packed here, was also sold at %3 on another device: "
                                    "%3 was lowered once.")
                         .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString());
    }
    return ok;
}

// What set `set` holds: its whole count, and its total and tagged count of
// `product`.
QVector<QVariantList> heldIn(sqlite3 *handle, int set, int product, bool *ok)
{
    return rowsOf(handle,
                  QStringLiteral("SELECT IFNULL(SUM(total), 0), IFNULL((SELECT SUM(total) FROM quantityproducts WHERE "
                                 "quantity_id=?1 AND product_id=?2), 0), IFNULL((SELECT SUM(tagged) FROM "
                                 "quantityproducts WHERE quantity_id=?1 AND product_id=?2), 0) FROM quantityproducts "
                                 "WHERE quantity_id=?1"),
                  {set, product}, ok);
}

// Location `location` (set `set`) moves by one unit of `product` (`delta`
// +1 or -1, its tagged count with it), as a movement of shipment `shipment`
// by `user`: its count and a history entry with its line.
bool moveOneUnit(sqlite3 *handle, QSqlDatabase &db, int location, int set, int product, int delta, int shipment,
                 int user, const QString &now, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> held = heldIn(handle, set, product, &ok);
    if (!ok || held.isEmpty())
        return false;
    const int before = held.first().at(0).toInt();
    const int old = held.first().at(1).toInt();
    const int total = old + delta;
    const int tagged = qMax(0, qMin(total, held.first().at(2).toInt() + delta));
    StockSql::SetWriter writer(db, user, now);
    const int entry = StockSql::insertHistory(db, location, before, before + delta, 1, shipment, user, now, error);
    return entry != 0 && writer.product(set, product, tagged, total - tagged, total, error)
           && writer.historyLine(entry, product, old, total, error);
}

// A tag this device's unsent sale (an order's, or the sales page's) sold
// that the download shows live in a live location's set (checked in there
// on another device, returned there by a cancel, or a set a fresh copy
// brought after the sale) leaves that set, with its unit unless the sale
// took it from there already: as changes of this device's, under the
// order's sale or the sale's own cause. In followUp.
bool soldTagsLeave(sqlite3 *handle, QString *error)
{
    bool ok = true;
    const QVector<QVariantList> live = rowsOf(
        handle,
        QStringLiteral(
            "SELECT DISTINCT k.once_id, qt.quantitytag_id, qt.quantity_id, pi.product_id, l.location_id, o.author, "
            "EXISTS (SELECT 1 FROM ravel_localoncerows m JOIN quantityproducts qp ON qp.quantityproduct_id=m.rowkey "
            "WHERE m.once_id=k.once_id AND m.tablename='quantityproducts' AND m.d_total<0 AND "
            "qp.quantity_id=qt.quantity_id AND qp.product_id=pi.product_id), IFNULL(s.rowkey, l.location_id), "
            "CASE WHEN s.rowkey IS NOT NULL THEN 3 ELSE IFNULL((SELECT h.cause FROM ravel_localoncerows m JOIN "
            "locationhistory h ON h.locationhistory_id=m.rowkey WHERE m.once_id=k.once_id AND "
            "m.tablename='locationhistory' ORDER BY m.rowkey LIMIT 1), 3) END, tr.transponder_id, tr.epc FROM "
            "ravel_localonceclaims k "
            "LEFT JOIN (SELECT once_id, MIN(rowkey) AS rowkey FROM ravel_localoncerows WHERE tablename='orders' GROUP BY "
            "once_id) s ON s.once_id=k.once_id "
            "JOIN ravel_localonce o ON o.once_id=k.once_id JOIN transponders tr ON tr.transponder_id=k.rowkey AND "
            "tr.status<>0 JOIN productinstances pi ON pi.transponder_id=tr.transponder_id JOIN quantitytags qt ON "
            "qt.productinstance_id=pi.productinstance_id AND qt.status=0 JOIN locations l ON l.quantity_id=qt.quantity_id "
            "AND l.status=0 AND l.quantity_id<>0 WHERE k.tablename='transponders' AND k.col='status' ORDER BY "
            "k.once_id, qt.quantitytag_id"),
        {}, &ok);
    const QString now = RavelClock::storedNow();
    QSqlDatabase db;
    if (!live.isEmpty() && !writerConnection(handle, &db, error))
        return false;
    QStringList told;
    for (const QVariantList &r : live) {
        if (!ok)
            break;
        const int user = r.at(5).toInt();
        const int set = r.at(2).toInt();
        const int product = r.at(3).toInt();
        const QVector<QVariantList> item = rowsOf(
            handle, QStringLiteral("SELECT productinstance_id FROM quantitytags WHERE quantitytag_id=?"), {r.at(1)}, &ok);
        ok = ok && !item.isEmpty();
        if (!ok)
            break;
        // Sold where a shipment had come in, returned to its sender since by
        // a cancel on another device: the sale stands where it was made, and
        // the cancel's return of the sold unit goes back (the sender lowered
        // by it, the recipient raised), under the shipment.
        QVector<QVariantList> cancel;
        const QVector<QVariantList> from =
            r.at(6).toBool()
                ? QVector<QVariantList>()
                : rowsOf(handle,
                         QStringLiteral("SELECT DISTINCT qp.quantity_id FROM ravel_localoncerows m JOIN quantityproducts "
                                        "qp ON qp.quantityproduct_id=m.rowkey WHERE m.once_id=? AND "
                                        "m.tablename='quantityproducts' AND m.d_total<0 AND qp.product_id=? AND "
                                        "qp.quantity_id<>?"),
                         {r.at(0), product, set}, &ok);
        for (const QVariantList &f : from) {
            cancel = returnedByCancel(handle, item.first().at(0).toLongLong(), f.at(0).toLongLong(), &ok);
            if (!ok || (!cancel.isEmpty() && cancel.first().at(3).toInt() == set))
                break;
            cancel.clear();
        }
        StockSql::SetWriter writer(db, user, now);
        ok = ok && writer.tag(set, item.first().at(0).toInt(), 1, error);
        if (!ok)
            break;
        const QPair<QString, QString> names = itemNames(handle, r.at(9).toLongLong(), &ok);
        if (!cancel.isEmpty()) {
            const QVariantList &c = cancel.first();
            const int recipientSet = rowsOf(handle,
                                            QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=?"),
                                            {c.at(6)}, &ok)
                                         .value(0)
                                         .value(0)
                                         .toInt();
            ok = ok && moveOneUnit(handle, db, r.at(4).toInt(), set, product, -1, c.at(0).toInt(), user, now, error)
                 && moveOneUnit(handle, db, c.at(6).toInt(), recipientSet, product, 1, c.at(0).toInt(), user, now, error);
            const QString message = QStringLiteral("Tag %1 (%2), sold here at %3, was also in shipment %4, cancelled on "
                                                   "another device: it did not return to %5.")
                                        .arg(r.at(10).toString(), names.first, c.at(5).toString(), c.at(1).toString(),
                                             c.at(4).toString());
            if (ok && !told.contains(message))
                told << message;
            continue;
        }
        // Live again at the sender of a shipment that held it: returned there
        // by another device's cancel (the cancel's history row may come in a
        // later page), which gives back what the shipment still held.
        const QVector<QVariantList> back =
            ok ? rowsOf(handle,
                        QStringLiteral("SELECT IFNULL(NULLIF(s.title, ''), s.shipment_id), l.title FROM shipments s "
                                       "JOIN locations l ON l.location_id=s.sender WHERE s.sender=? AND EXISTS (SELECT 1 "
                                       "FROM quantitytags st WHERE st.quantity_id=s.quantity_id AND "
                                       "st.productinstance_id=?) ORDER BY s.shipment_id DESC LIMIT 1"),
                        {r.at(4), item.first().at(0)}, &ok)
               : QVector<QVariantList>();
        if (ok && !back.isEmpty()) {
            const QString message = QStringLiteral("Tag %1 (%2), sold here, was returned to %3 by the cancel of "
                                                   "shipment %4 on another device: it left %3 again.")
                                        .arg(r.at(10).toString(), names.first, back.first().at(1).toString(),
                                             back.first().at(0).toString());
            if (!told.contains(message))
                told << message;
        }
        if (!ok || r.at(6).toBool())
            continue;
        const QVector<QVariantList> held = heldIn(handle, set, product, &ok);
        if (!ok || held.isEmpty())
            break;
        const int before = held.first().at(0).toInt();
        const int old = held.first().at(1).toInt();
        const int tagged = qMax(0, qMin(old - 1, held.first().at(2).toInt() - 1));
        const int entry =
            StockSql::insertHistory(db, r.at(4).toInt(), before, before - 1, r.at(8).toInt(), r.at(7).toInt(), user, now,
                                    error);
        ok = entry != 0 && writer.product(set, product, tagged, old - 1 - tagged, old - 1, error)
             && writer.historyLine(entry, product, old, old - 1, error);
    }
    if (ok)
        notices() << told;
    return ok;
}

// What the server stored of action `action`, or may hold (a row a message
// carried since), is put back by changes of this device's, as `user`: a row
// it changed gets back the values the action
// changed, a stock row moves back by what the action moved it, and each of
// its history entries is met by one that moves the other way. Rows whose
// change has not left return to the server's versions. `skip` ("table|key"):
// rows the caller gives up itself.
bool giveUpWhole(sqlite3 *handle, qint64 action, const QSet<QString> &skip, int user, QString *error)
{
    bool ok = true;
    const QVector<Written> rows = written(handle, action, QString(), &ok);
    const QString now = RavelClock::storedNow();
    QVector<Written> stored;
    ok = ok && untriggered(handle, "ravel_giveupwhole", [&] {
        for (const Written &w : rows) {
            if (skip.contains(w.table + QLatin1Char('|') + QString::number(w.key)))
                continue;
            bool good = true;
            if (w.since != 0) {
                // Changed again since: only what the action moved goes.
                if (!step(handle,
                          QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)-?, tagged=IFNULL(tagged, "
                                         "0)-?, untagged=IFNULL(untagged, 0)-? WHERE quantityproduct_id=?"),
                          {w.moved[0], w.moved[1], w.moved[2], w.since}, error))
                    return false;
                continue;
            }
            // Answered, or carried by a message the server did not refuse:
            // the server may hold it.
            if (w.now == 0 || w.left) {
                stored << w;
                continue;
            }
            if (!w.had)
                good = giveUp(handle, w.table, w.now, w.change, error);
            else if (w.table == QLatin1String("quantityproducts"))
                good = step(handle,
                            QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)-?, tagged=IFNULL(tagged, "
                                           "0)-?, untagged=IFNULL(untagged, 0)-? WHERE quantityproduct_id=?"),
                            {w.moved[0], w.moved[1], w.moved[2], w.key}, error);
            else
                good = revertImage(handle, action, w.table, w.key, error);
            if (!good)
                return false;
        }
        return true;
    }, error);
    // The server's rows: each write below is recorded and goes up.
    for (const Written &w : qAsConst(stored)) {
        if (!ok)
            break;
        if (w.table != QLatin1String("locationhistory") || w.had)
            continue;
        const QVector<QVariantList> entry = rowsOf(
            handle,
            QStringLiteral("SELECT h.location_id, h.cause, h.cause_id, l.quantity_id FROM locationhistory h JOIN "
                           "locations l ON l.location_id=h.location_id WHERE h.locationhistory_id=?"),
            {w.key}, &ok);
        if (!ok || entry.isEmpty())
            continue;
        const QVariantList &e = entry.first();
        const QVector<QVariantList> lines = rowsOf(
            handle,
            QStringLiteral("SELECT lp.product_id, IFNULL(lp.variance, 0), IFNULL((SELECT qp.total FROM "
                           "quantityproducts qp WHERE qp.quantity_id=? AND qp.product_id=lp.product_id), 0) FROM "
                           "locationhistoryproducts lp WHERE lp.locationhistory_id=? AND IFNULL(lp.variance, 0)<>0"),
            {e.at(3), w.key}, &ok);
        const QVector<QVariantList> total = rowsOf(
            handle, QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=?"), {e.at(3)},
            &ok);
        if (!ok || lines.isEmpty() || total.isEmpty())
            continue;
        qint64 variance = 0;
        for (const QVariantList &l : lines)
            variance += l.at(1).toLongLong();
        const qint64 before = total.first().at(0).toLongLong();
        ok = step(handle,
                  QStringLiteral("INSERT INTO locationhistory (location_id, old_quantity, new_quantity, variance, cause, "
                                 "cause_id, created, createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?)"),
                  {e.at(0), before, before - variance, -variance, e.at(1), e.at(2), now, user, now, user}, error);
        const qint64 back = sqlite3_last_insert_rowid(handle);
        for (const QVariantList &l : lines) {
            if (!ok)
                break;
            const qint64 had = l.at(2).toLongLong();
            const qint64 moved = l.at(1).toLongLong();
            ok = step(handle,
                      QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, "
                                     "new_quantity, variance, created, createdby, modified, modifiedby) VALUES (?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?)"),
                      {back, l.at(0), had, had - moved, -moved, now, user, now, user}, error);
        }
    }
    for (const Written &w : qAsConst(stored)) {
        if (!ok)
            break;
        if (w.table == QLatin1String("quantityproducts")) {
            if (w.moved[0] != 0 || w.moved[1] != 0 || w.moved[2] != 0)
                ok = step(handle,
                          QStringLiteral("UPDATE quantityproducts SET total=IFNULL(total, 0)-?, tagged=IFNULL(tagged, "
                                         "0)-?, untagged=IFNULL(untagged, 0)-?, modified=?, modifiedby=? WHERE "
                                         "quantityproduct_id=?"),
                          {w.moved[0], w.moved[1], w.moved[2], now, user, w.key}, error);
        } else if (w.table != QLatin1String("locationhistory") && w.table != QLatin1String("locationhistoryproducts")) {
            ok = revertImage(handle, action, w.table, w.key, error);
        }
    }
    return ok && dropAction(handle, action, error);
}

// The transfer request action `action` answers, when a message carried the
// request's row since (or the server answered it): the server may hold the
// answer, and it keeps a request's first answer, so the action stays. 0
// when none.
qint64 answerHeld(sqlite3 *handle, qint64 action, bool *ok)
{
    const QVector<QVariantList> r = rowsOf(
        handle,
        QStringLiteral("SELECT c.rowkey FROM ravel_localonceclaims c JOIN ravel_localoncerows r ON r.once_id=c.once_id "
                       "AND r.tablename=c.tablename AND r.rowkey=c.rowkey WHERE c.once_id=? AND "
                       "c.tablename='stocktransferrequests' AND c.col='response' AND c.value<>0 AND ((r.had & %1)<>0 OR "
                       "NOT EXISTS (SELECT 1 FROM ravel_localchanges e WHERE e.tablename=r.tablename AND "
                       "e.change_id=r.change_id)) LIMIT 1")
            .arg(kCarried),
        {action}, ok);
    return r.isEmpty() ? 0 : r.first().at(0).toLongLong();
}

QString answerHeldText(qint64 request)
{
    return QStringLiteral("The answer to transfer request %1 went to the server, which keeps a request's first "
                          "answer: it is not given up, and goes up as it is once the server takes it.")
        .arg(request);
}

// What the user is told of action `action`, given up whole as the server
// refused part of it again: read from its first claim, before it goes.
QString givenUpText(sqlite3 *handle, qint64 action, bool *ok)
{
    const QVector<QVariantList> claims = rowsOf(
        handle,
        QStringLiteral("SELECT tablename, rowkey, col, value FROM ravel_localonceclaims WHERE once_id=? ORDER BY rowid "
                       "LIMIT 1"),
        {action}, ok);
    const QString table = claims.isEmpty() ? QString() : claims.first().at(0).toString();
    const qint64 key = claims.isEmpty() ? 0 : claims.first().at(1).toLongLong();
    QString what = QStringLiteral("A change that happens once");
    QString stays = QStringLiteral("nothing of it stays");
    if (table == QLatin1String("orders")) {
        what = QStringLiteral("The cancel of order %1").arg(key);
        stays = QStringLiteral("the order stays as it was before the cancel, and its products were not returned");
    } else if (table == QLatin1String("stocktransferrequests")) {
        what = QStringLiteral("The acceptance of transfer request %1").arg(key);
        stays = QStringLiteral("the request waits for its answer, and the shipment it made is gone");
    } else if (table == QLatin1String("shipmenthistory")) {
        const QVector<QVariantList> title = rowsOf(
            handle, QStringLiteral("SELECT IFNULL(title, '') FROM shipments WHERE shipment_id=?"), {key}, ok);
        const QString name =
            title.isEmpty() || title.first().at(0).toString().isEmpty() ? QString::number(key) : title.first().at(0).toString();
        const int status = claims.first().at(3).toInt();
        const bool cancel = claims.first().at(2).toString() == QLatin1String(kReturnIfPacked) || status == 6;
        const QString done = status == 2   ? QStringLiteral("packed")
                             : status == 3 ? QStringLiteral("shipped")
                             : status == 4 ? QStringLiteral("delivered")
                                           : QStringLiteral("checked in");
        what = cancel ? QStringLiteral("The cancel of shipment %1").arg(name)
                      : QStringLiteral("Shipment %1 marked %2").arg(name, done);
        stays = QStringLiteral("the shipment and its stock stay as they were before");
    } else if (table == QLatin1String("transponders")) {
        const QVector<QVariantList> epc =
            rowsOf(handle, QStringLiteral("SELECT epc FROM transponders WHERE transponder_id=?"), {key}, ok);
        what = QStringLiteral("The sale of tag %1").arg(epc.isEmpty() ? QString::number(key) : epc.first().at(0).toString());
        stays = QStringLiteral("the tag stays in the stock");
    }
    return QStringLiteral("%1 was given up: the server refused part of it a second time. What it had stored is taken "
                          "back, here and on the server with the next sync: %2.")
        .arg(what, stays);
}

} // namespace

bool isOwnTable(const QString &name)
{
    return name.compare(QLatin1String("ravel_localonce"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localoncerows"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localonceimages"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localonceclaims"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localonceorders"), Qt::CaseInsensitive) == 0;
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
                           "NULL)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localonceimages (once_id INTEGER NOT NULL, tablename TEXT "
                           "NOT NULL, rowkey INTEGER NOT NULL, beforerow TEXT NOT NULL, afterrow TEXT NOT NULL, UNIQUE "
                           "(once_id, tablename, rowkey))"),
            QString::fromLatin1(kOrderUnitsSql)};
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
    // A table this database lacks has nothing to keep.
    for (const QString &sql : imageTriggers()) {
        if (m_outer && !exec(m_db, sql))
            qDebug() << "OnceActions: no values kept for a table:" << m_db.lastError().text();
    }
}

Action::~Action()
{
    --depth();
    if (!m_outer)
        return;
    for (const char *sql : kJournalEnd)
        exec(m_db, QLatin1String(sql));
    for (const QString &sql : imageTriggersEnd())
        exec(m_db, sql);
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

void Action::returnIfPacked(qint64 shipment, const QString &label)
{
    claim(QStringLiteral("shipmenthistory"), shipment, QLatin1String(kReturnIfPacked), 2, label);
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
    // A state the server's version held here already had before this
    // device changed the row (its own earlier action, still unsent, undid
    // it here) is no claim against another device.
    if (sqlite3 *handle = Database::handleOf(m_db)) {
        bool read = true;
        const QVector<QVariantList> claims = rowsOf(
            handle,
            QStringLiteral("SELECT rowid, tablename, rowkey, col, value FROM temp.ravel_onceclaimed WHERE "
                           "tablename<>'shipmenthistory'"),
            {}, &read);
        for (const QVariantList &c : claims) {
            if (read
                && serverHolds(handle, c.at(1).toString(), c.at(2).toLongLong(), c.at(3).toString(), c.at(4).toLongLong(),
                               &read)
                && !exec(m_db, QStringLiteral("DELETE FROM temp.ravel_onceclaimed WHERE rowid=?"), {c.at(0)}, error))
                return false;
        }
        if (!read) {
            if (error)
                *error = QStringLiteral("the action's claims could not be read");
            return false;
        }
    }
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
    // The values the rows held before and after the action.
    for (const char *name : kImaged) {
        const QString table = QLatin1String(name);
        const QString after = imageOf(table, QStringLiteral("t"));
        if (after.isEmpty())
            continue;
        if (!exec(m_db,
                  QStringLiteral("INSERT OR IGNORE INTO ravel_localonceimages (once_id, tablename, rowkey, beforerow, "
                                 "afterrow) SELECT ?, i.tablename, i.rowkey, i.beforerow, %1 FROM temp.ravel_onceimage i "
                                 "JOIN temp.ravel_oncejournal j ON j.tablename=i.tablename AND j.rowkey=i.rowkey "
                                 "JOIN main.%2 t ON t.%3=i.rowkey WHERE i.tablename=?")
                      .arg(after, SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table))),
                  {action, table}, error))
            return false;
    }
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
    if (!LocalChanges::hasTable(handle, "ravel_localonce"))
        return true;
    if (!settleLeaving(handle, error))
        return false;
    // An action is the server's once every row of it that left is stored
    // (its change answered); one whose answer was lost or cut stays open.
    // A cancel waiting for a packing is judged by followUp, when the
    // download that answered it is in.
    const QString stored = QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM ravel_localonceclaims k WHERE "
                                          "k.once_id=o.once_id AND k.col='%2')")
                               .arg(storedActions(), QLatin1String(kReturnIfPacked));
    if (!step(handle, QStringLiteral("DELETE FROM ravel_localonceclaims WHERE once_id IN (%1)").arg(stored), {}, error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localoncerows WHERE once_id IN (%1)").arg(stored), {}, error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localonceimages WHERE once_id IN (%1)").arg(stored), {},
                 error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localonce WHERE once_id IN (%1)").arg(stored), {}, error))
        return false;
    // Nothing claimed, nothing open to meet: no statement below reads a row.
    if (rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localonceclaims LIMIT 1"), {}, &ok).isEmpty())
        return ok;
    QStringList moved;
    if (!untriggered(handle, "ravel_oncemoved", [&] { return meetMovedTags(handle, &moved, error); }, error))
        return false;
    notices() << moved;
    QSet<qint64> left;
    for (const QVariantList &r : rowsOf(handle, QStringLiteral("SELECT once_id FROM ravel_localonce WHERE leftin<>0"), {},
                                        &ok))
        left.insert(r.at(0).toLongLong());
    if (!ok)
        return false;
    const QVector<QVariantList> claims = rowsOf(
        handle,
        QStringLiteral("SELECT rowid, once_id, tablename, rowkey, col, value, label FROM ravel_localonceclaims WHERE "
                       "col<>'%1' ORDER BY once_id, rowid")
            .arg(QLatin1String(kReturnIfPacked)),
        {}, &ok);
    if (!ok || claims.isEmpty())
        return ok;
    QHash<qint64, QList<QVariantList>> met; // action -> its claims another device made first
    QList<qint64> order;
    for (const QVariantList &c : claims) {
        if (!contested(handle, c.at(2).toString(), c.at(3).toLongLong(), c.at(4).toString(), c.at(5).toLongLong(), &ok))
            continue;
        // A row the server holds as this device sent it is this action's
        // own, once a message carried it (another device's may be alike).
        if (left.contains(c.at(1).toLongLong()) && c.at(2).toString() != QLatin1String("shipmenthistory")
            && !rowsOf(handle,
                       QStringLiteral("SELECT 1 FROM ravel_localoncerows WHERE once_id=? AND tablename=? AND rowkey=? AND "
                                      "(had & %1)<>0")
                           .arg(kCarried),
                       {c.at(1), c.at(2), c.at(3)}, &ok)
                    .isEmpty()
            && serverHoldsOurs(handle, c.at(2).toString(), c.at(3).toLongLong(), &ok))
            continue;
        // A packing the server stored is undone by the cancel that met it there.
        if (left.contains(c.at(1).toLongLong()) && c.at(2).toString() == QLatin1String("shipmenthistory")
            && c.at(5).toInt() == 6 && packingStored(handle, c.at(1).toLongLong(), c.at(3).toLongLong(), &ok))
            continue;
        if (!met.contains(c.at(1).toLongLong()))
            order << c.at(1).toLongLong();
        met[c.at(1).toLongLong()] << c;
    }
    if (!ok || met.isEmpty())
        return ok;
    // A row (stock rows aside) whose every change here came from actions
    // taken back now, one after the other (steps of one record), returns
    // whole to the server's version with the last of them: the later ones
    // replaced the first one's change, so its own take-back finds none.
    QHash<qint64, QSet<QString>> wholly;
    QList<qint64> whole; // the actions taken back whole, not tag by tag
    for (const qint64 action : qAsConst(order)) {
        for (const QVariantList &c : met.value(action)) {
            if (c.at(2).toString() != QLatin1String("transponders")) {
                whole << action;
                break;
            }
        }
    }
    for (int i = 1; ok && i < whole.size(); ++i) {
        QStringList earlier;
        for (int j = 0; j < i; ++j)
            earlier << QString::number(whole.at(j));
        for (const QVariantList &r :
             rowsOf(handle,
                    QStringLiteral("SELECT r.tablename, r.rowkey FROM ravel_localoncerows r WHERE r.once_id=? AND "
                                   "(r.had & %1)<>0 AND r.tablename<>'quantityproducts' AND EXISTS (SELECT 1 FROM "
                                   "ravel_localoncerows e WHERE e.once_id IN (%2) AND e.tablename=r.tablename AND "
                                   "e.rowkey=r.rowkey AND (e.had & %1)=0) AND NOT EXISTS (SELECT 1 FROM "
                                   "ravel_localonceimages b JOIN ravel_localonceimages a ON a.tablename=b.tablename AND "
                                   "a.rowkey=b.rowkey AND a.once_id IN (%2) WHERE b.once_id=r.once_id AND "
                                   "b.tablename=r.tablename AND b.rowkey=r.rowkey AND a.afterrow<>b.beforerow AND "
                                   "a.once_id=(SELECT MAX(x.once_id) FROM ravel_localonceimages x WHERE x.once_id IN "
                                   "(%2) AND x.tablename=r.tablename AND x.rowkey=r.rowkey))")
                        .arg(kHadBefore)
                        .arg(earlier.join(QLatin1Char(','))),
                    {whole.at(i)}, &ok))
            wholly[whole.at(i)].insert(r.at(0).toString() + QLatin1Char('|') + r.at(1).toString());
    }
    if (!ok)
        return false;
    QStringList told;
    QSet<qint64> takenTags;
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
                    const qint64 tag = c.at(3).toLongLong();
                    if (!good || !takenTags.contains(tag))
                        good = good && takeBackTagFrom(handle, action, tag, error);
                    takenTags.insert(tag);
                }
                bool read = true;
                if (good && rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localonceclaims WHERE once_id=? LIMIT 1"),
                                 {action}, &read)
                              .isEmpty())
                    good = read && dropAction(handle, action, error);
            } else {
                good = takeBackAll(handle, action, error, wholly.value(action));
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

bool notedKeys(sqlite3 *handle, const QString &table, QSet<qint64> *keys)
{
    using SyncDatabase::readKeys;
    if (!handle || !LocalChanges::hasTable(handle, "ravel_localoncerows"))
        return true;
    const QString claimed = table == QLatin1String("shipments") ? QStringLiteral("shipmenthistory")
                            : table == QLatin1String("shipmenthistory") ? QString()
                                                                         : table;
    return (claimed.isEmpty() || !LocalChanges::hasTable(handle, "ravel_localonceclaims")
            || readKeys(handle, QStringLiteral("SELECT rowkey FROM ravel_localonceclaims WHERE tablename=?"), claimed,
                        keys))
           && readKeys(handle,
                       QStringLiteral("SELECT rowkey FROM ravel_localoncerows WHERE tablename=?1 UNION SELECT c.rowkey "
                                      "FROM ravel_localoncerows o JOIN ravel_localchanges c ON c.change_id=o.change_id "
                                      "AND c.tablename=?1 WHERE o.tablename=?1"),
                       table, keys)
           && (!LocalChanges::hasTable(handle, "ravel_localonceimages")
               || readKeys(handle, QStringLiteral("SELECT rowkey FROM ravel_localonceimages WHERE tablename=?"), table,
                           keys));
}

bool rekey(sqlite3 *handle, const QString &table, qint64 from, qint64 to, QString *error)
{
    if (!handle || from == to)
        return true;
    if (!LocalChanges::hasTable(handle, "ravel_localoncerows"))
        return true;
    // A claim on a shipment's state is held under the shipment's key; a
    // history row's own key holds none.
    const QString claimed = table == QLatin1String("shipments") ? QStringLiteral("shipmenthistory")
                            : table == QLatin1String("shipmenthistory") ? QString()
                                                                         : table;
    if (!claimed.isEmpty() && LocalChanges::hasTable(handle, "ravel_localonceclaims")
        && !step(handle, QStringLiteral("UPDATE ravel_localonceclaims SET rowkey=?1 WHERE tablename=?2 AND rowkey=?3"),
                 {to, claimed, from}, error))
        return false;
    // An order noted to give up a unit keeps the note.
    if (table == QLatin1String("orders") && LocalChanges::hasTable(handle, "ravel_localonceorders")
        && !step(handle, QStringLiteral("UPDATE ravel_localonceorders SET order_id=?1 WHERE order_id=?2"), {to, from},
                 error))
        return false;
    // Found by the key, or by the change that wrote it there.
    return step(handle,
                QStringLiteral("UPDATE OR IGNORE ravel_localoncerows SET rowkey=?1 WHERE tablename=?2 AND (rowkey=?3 OR "
                               "change_id=(SELECT change_id FROM ravel_localchanges WHERE tablename=?2 AND rowkey=?3))"),
                {to, table, from}, error)
           && step(handle,
                   QStringLiteral("UPDATE OR IGNORE ravel_localonceimages SET rowkey=?1 WHERE tablename=?2 AND rowkey=?3"),
                   {to, table, from}, error);
}

bool followUp(sqlite3 *handle, QString *error)
{
    if (!handle)
        return true;
    if (!LocalChanges::hasTable(handle, "ravel_localonceclaims"))
        return true;
    bool ok = true;
    QSet<qint64> stored;
    for (const QVariantList &r : rowsOf(handle, storedActions(), {}, &ok))
        stored.insert(r.at(0).toLongLong());
    const QVector<QVariantList> due = rowsOf(
        handle,
        QStringLiteral("SELECT c.rowid, c.once_id, c.rowkey, c.label, o.author FROM ravel_localonceclaims c JOIN "
                       "ravel_localonce o ON o.once_id=c.once_id WHERE c.col=? ORDER BY c.rowid"),
        {QLatin1String(kReturnIfPacked)}, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("the notes of unsent actions could not be read");
        return false;
    }
    if (!ordersGiveUpUnits(handle, error) || !soldTagsLeave(handle, error))
        return false;
    QStringList told;
    for (const QVariantList &c : due) {
        const qint64 shipment = c.at(2).toLongLong();
        // A cancel given up since returns nothing.
        const bool cancelled = !rowsOf(handle,
                                       QStringLiteral("SELECT 1 FROM shipmenthistory WHERE shipment_id=? AND "
                                                      "shipmentstatus_id=6 LIMIT 1"),
                                       {shipment}, &ok)
                                    .isEmpty();
        if (ok && !cancelled) {
            ok = dropAction(handle, c.at(1).toLongLong(), error);
            if (!ok)
                break;
            continue;
        }
        if (!ok || !contested(handle, QStringLiteral("shipmenthistory"), shipment, QStringLiteral("shipmentstatus_id"), 2, &ok)) {
            // Stored with no packing met: the cancel stands alone.
            if (ok && stored.contains(c.at(1).toLongLong()))
                ok = dropAction(handle, c.at(1).toLongLong(), error);
            if (!ok)
                break;
            continue;
        }
        ok = returnPacked(handle, shipment, c.at(4).toInt(), error)
             && step(handle, QStringLiteral("DELETE FROM ravel_localonceclaims WHERE rowid=?"), {c.at(0)}, error);
        bool read = true;
        if (ok && rowsOf(handle, QStringLiteral("SELECT 1 FROM ravel_localonceclaims WHERE once_id=? LIMIT 1"),
                         {c.at(1)}, &read)
                      .isEmpty())
            ok = read && dropAction(handle, c.at(1).toLongLong(), error);
        if (!ok)
            break;
        qDebug() << "OnceActions: shipment" << shipment << "was packed on another device: its units returned";
        if (!told.contains(c.at(3).toString()))
            told << c.at(3).toString();
    }
    if (ok)
        notices() << told;
    return ok;
}

bool ordersGiveUp(sqlite3 *handle, QString *error)
{
    return !handle || ordersGiveUpUnits(handle, error);
}

namespace {

// Whether any action is noted (of any user, left or not).
bool waitingAny()
{
    QSqlQuery q(QSqlDatabase::database());
    return q.exec(QStringLiteral("SELECT 1 FROM ravel_localonce LIMIT 1")) && q.next();
}

// The notes of the rows `keys` (keys by table), as SQL on ravel_localoncerows.
QString rowsWhere(const QHash<QString, QStringList> &keys)
{
    QStringList parts;
    for (auto t = keys.constBegin(); t != keys.constEnd(); ++t)
        parts << QStringLiteral("(tablename=%1 AND rowkey IN (%2))").arg(literal(t.key()), t.value().join(QLatin1Char(',')));
    return parts.join(QLatin1String(" OR "));
}

// The actions that wrote any of `rows` (keys by table), as SQL selecting their ids.
QString actionsOf(const QHash<QString, QStringList> &keys)
{
    return QStringLiteral("SELECT once_id FROM ravel_localoncerows WHERE ") + rowsWhere(keys);
}

template <typename Keys>
QHash<QString, QStringList> keysOf(const QHash<QString, Keys> &rows)
{
    QHash<QString, QStringList> keys;
    for (auto t = rows.constBegin(); t != rows.constEnd(); ++t) {
        for (const qint64 k : t.value())
            keys[t.key()] << QString::number(k);
    }
    return keys;
}

// `refusal`: the server refused the message (else it never took it).
template <typename Keys>
bool markLeft(const QHash<QString, Keys> &rows, int left, QString *error, bool refusal = true)
{
    // Most messages leave with no action noted: nothing to look up.
    if (rows.isEmpty() || !waitingAny())
        return true;
    const QHash<QString, QStringList> keys = keysOf(rows);
    if (keys.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    const QString where = rowsWhere(keys);
    // The rows themselves too: a message may carry some of an action's rows.
    // Each is carried once the message went: marked before anything of it
    // is written, so no kill finds rows taken without the mark.
    if (left && !CountMovements::setLeavingMark(Database::handleOf(db), kLeavingMark, error))
        return false;
    const QString carried = QStringLiteral("had|%1").arg(kLeaving);
    if (left)
        return exec(db, QStringLiteral("UPDATE ravel_localonce SET leftin=1 WHERE once_id IN (%1)").arg(actionsOf(keys)),
                    {}, error)
               && exec(db, QStringLiteral("UPDATE ravel_localoncerows SET had=%1 WHERE %2").arg(carried, where),
                       {}, error);
    // A refused message stored none of its rows; an action whose other rows
    // went in messages the server took stays left, its refused rows to go
    // again: the server holds part of it as this device's own, not another's.
    // A row an earlier message carried stays carried: the server may hold
    // it from that one.
    return exec(db,
                QStringLiteral("UPDATE ravel_localoncerows SET had=(had & ~%1) | %2 WHERE %3")
                    .arg(kLeaving)
                    .arg(refusal ? kRefused : 0)
                    .arg(where),
                {}, error)
           && exec(db,
                   QStringLiteral("UPDATE ravel_localonce SET leftin=0 WHERE once_id IN (%1) AND NOT EXISTS (SELECT 1 FROM "
                                  "ravel_localoncerows r WHERE r.once_id=ravel_localonce.once_id AND (r.had & %2)<>0)")
                       .arg(actionsOf(keys))
                       .arg(kCarried | kLeaving),
                   {}, error);
}

} // namespace

bool settle(QString *error)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    if (!handle || !waitingAny())
        return true;
    return settleLeaving(handle, error);
}

bool leaving(const QHash<QString, QList<qint64>> &rows, QString *error)
{
    return markLeft(rows, 1, error);
}

bool onWire(QString *error)
{
    // The rows taken (only the last message's wait) are carried from now
    // on. Nothing written: it holds on a full disk.
    return CountMovements::clearLeavingMark(Database::handleOf(QSqlDatabase::database()), kLeavingMark, error);
}

bool refused(const QHash<QString, QSet<qint64>> &rows, bool byServer, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (rows.isEmpty() || !handle || !waitingAny())
        return true;
    const QHash<QString, QStringList> keys = keysOf(rows);
    if (keys.isEmpty())
        return true;
    QStringList told;
    const bool ok = Database::inWrite(
        db,
        [&](QString *err) {
            // Not the server's refusal: only what went waits again.
            if (!byServer)
                return markLeft(rows, 0, err, false);
            bool read = true;
            // The actions whose rows the server refused before, and again now.
            const QVector<QVariantList> again = rowsOf(
                handle,
                QStringLiteral("SELECT DISTINCT once_id FROM ravel_localoncerows WHERE (had & %1)<>0 AND (%2) ORDER "
                               "BY once_id")
                    .arg(kRefused)
                    .arg(rowsWhere(keys)),
                {}, &read);
            if (!read) {
                *err = QStringLiteral("the notes of unsent actions could not be read");
                return false;
            }
            if (!markLeft(rows, 0, err))
                return false;
            for (const QVariantList &a : again) {
                const qint64 action = a.at(0).toLongLong();
                // Other rows of it went in messages the server did not
                // refuse: it holds that part and refuses the rest. It goes
                // whole, what the server may hold of it put back by changes
                // that go up. An action nothing of which went waits.
                // Its author, or the user of the session when nobody was logged in.
                const QVector<QVariantList> partly = rowsOf(
                    handle,
                    QStringLiteral("SELECT CASE WHEN author<>0 THEN author ELSE IFNULL((SELECT user_id FROM "
                                   "ravel_localstate WHERE state_id=1), 0) END FROM ravel_localonce WHERE once_id=? AND "
                                   "leftin<>0"),
                    {action}, &read);
                if (read && partly.isEmpty())
                    continue;
                // Nor an answer the server may hold: it keeps it.
                const qint64 request = read ? answerHeld(handle, action, &read) : 0;
                if (read && request != 0) {
                    told << answerHeldText(request);
                    continue;
                }
                const QString text = read ? givenUpText(handle, action, &read) : QString();
                if (!read) {
                    *err = QStringLiteral("the notes of unsent actions could not be read");
                    return false;
                }
                if (!giveUpWhole(handle, action, {}, partly.first().at(0).toInt(), err))
                    return false;
                qDebug() << "OnceActions: action" << action << "refused again in part: given up whole";
                told << text;
            }
            return true;
        },
        error);
    if (ok)
        notices() << told;
    return ok;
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
    const bool noted = LocalChanges::hasTable(handle, "ravel_localoncerows");
    ok = untriggered(handle, "ravel_giveup", [&] {
        for (const QVariantList &r : rows) {
            if (!giveUp(handle, table, r.at(0).toLongLong(), r.at(1).toLongLong(), error))
                return false;
            // What an action wrote there went with it: no take-back moves
            // it again, nor finds a later row under the key.
            if (noted
                && (!step(handle, QStringLiteral("DELETE FROM ravel_localoncerows WHERE tablename=? AND rowkey=?"),
                          {table, r.at(0)}, error)
                    || !step(handle, QStringLiteral("DELETE FROM ravel_localonceimages WHERE tablename=? AND rowkey=?"),
                             {table, r.at(0)}, error)))
                return false;
        }
        return true;
    }, error);
    if (ok)
        qDebug() << "OnceActions:" << rows.size() << "changes of" << table << "given up for the server's versions";
    return ok;
}

bool giveUpActions(const QList<qint64> &changes, const QSet<QString> &skip, int user, QString *error)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    if (!handle || changes.isEmpty())
        return true;
    QStringList ids;
    for (const qint64 c : changes)
        ids << QString::number(c);
    // What the last message took is judged first, as the download judges it.
    if (LocalChanges::hasTable(handle, "ravel_localoncerows") && !settleLeaving(handle, error))
        return false;
    bool ok = true;
    const QVector<QVariantList> actions = rowsOf(
        handle,
        QStringLiteral("SELECT DISTINCT once_id FROM ravel_localoncerows WHERE change_id IN (%1) ORDER BY once_id")
            .arg(ids.join(QLatin1Char(','))),
        {}, &ok);
    for (const QVariantList &a : actions) {
        if (!ok)
            break;
        // An answer the server may hold stays: nothing of it is given up.
        const qint64 request = answerHeld(handle, a.at(0).toLongLong(), &ok);
        if (ok && request != 0) {
            if (error)
                *error = answerHeldText(request);
            return false;
        }
        ok = ok && giveUpWhole(handle, a.at(0).toLongLong(), skip, user, error);
        if (ok)
            qDebug() << "OnceActions: action" << a.at(0).toLongLong() << "given up whole";
    }
    return ok;
}

bool waiting(int user)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT 1 FROM ravel_localonce WHERE leftin=0 AND author IN (0, ?) LIMIT 1"));
    q.addBindValue(user);
    return q.exec() && q.next();
}

bool stash(const QString &schema, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM main.ravel_localonceimages LIMIT 0")))
            return true;
    }
    return exec(db, QStringLiteral("CREATE TABLE %1.once AS SELECT * FROM main.ravel_localonce").arg(schema), {}, error)
           && exec(db,
                   QStringLiteral("CREATE TABLE %1.oncerows AS SELECT * FROM main.ravel_localoncerows").arg(schema), {},
                   error)
           && exec(db,
                   QStringLiteral("CREATE TABLE %1.onceclaims AS SELECT * FROM main.ravel_localonceclaims").arg(schema),
                   {}, error)
           && exec(db,
                   QStringLiteral("CREATE TABLE %1.onceimages AS SELECT * FROM main.ravel_localonceimages").arg(schema),
                   {}, error);
}

bool restore(const QString &schema, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    {
        // A carry file of an earlier build holds no notes.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM %1.onceimages LIMIT 0").arg(schema))
            || !q.exec(QStringLiteral("SELECT 1 FROM main.ravel_localonceimages LIMIT 0")))
            return true;
    }
    // A row goes with the change made again for it; a row no change was
    // made again for is no longer the action's to take back.
    return exec(db, QStringLiteral("INSERT OR IGNORE INTO main.ravel_localonce SELECT * FROM %1.once").arg(schema), {},
                error)
           && exec(db,
                   QStringLiteral("INSERT OR IGNORE INTO main.ravel_localoncerows (once_id, tablename, rowkey, had, "
                                  "change_id, d_total, d_tagged, d_untagged) SELECT r.once_id, r.tablename, r.rowkey, "
                                  "r.had, c.change_id, r.d_total, r.d_tagged, r.d_untagged FROM %1.oncerows r JOIN "
                                  "main.ravel_localchanges c ON c.tablename=r.tablename AND c.rowkey=r.rowkey")
                       .arg(schema),
                   {}, error)
           && exec(db,
                   QStringLiteral("INSERT INTO main.ravel_localonceclaims SELECT * FROM %1.onceclaims").arg(schema), {},
                   error)
           && exec(db,
                   QStringLiteral("INSERT OR IGNORE INTO main.ravel_localonceimages SELECT * FROM %1.onceimages")
                       .arg(schema),
                   {}, error);
}

QStringList takeNotices()
{
    return std::exchange(notices(), {});
}

} // namespace OnceActions
