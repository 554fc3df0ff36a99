// The pre-update hook notes the counts a batch without triggers writes.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "countmovements.h"

#include "app/core/connectionhooks.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "models/stock/stocksql.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/setaside.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace CountMovements {

QString lineTime(const QString &l)
{
    return QStringLiteral("CASE WHEN %1.modified<%1.created AND %1.modified>='1' THEN %1.modified ELSE %1.created END")
        .arg(l);
}

namespace {

// The rows of `sql` as pairs of its first two columns; false, with the
// database's `error`, when the statement cannot be made.
template <typename Pair>
bool readPairs(sqlite3 *handle, const QString &sql, QVector<Pair> *out, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out->append(Pair{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)});
    sqlite3_finalize(stmt);
    return true;
}

const char *kTable = "ravel_localcounts";
const char *kCounted = "quantityproducts";
// What the history lines made here were made knowing (knownTo).
const char *kHeld = "ravel_localheld";
// What the sales made here of a planogram area's items were made knowing:
// by item, the latest stamp of its live area tags held (noteAreaSale).
const char *kAreaHeld = "ravel_areaheld";
// The server's latest stamp of a planogram area's tags of a product that
// met a change of them made here (the local row keeps this device's stamp),
// by area set and product (noteAreaTags).
const char *kAreaSeen = "ravel_areaseen";
// The history lines a stock check's scan held here that carry a time not
// before its save (noteScan).
const char *kScanHeld = "ravel_scanheld";
// What a stock check's copy onto a place wrote there, by check, for its
// give-up (noteCopy).
const char *kCopied = "ravel_checkcopied";
// The server's count rows refused while a download applies, by key, with
// what the row held here before the download took it out (keepRefused).
const char *kRefused = "ravel_countrefused";
const char *kAwaitsPutBack = "0"; // a check's note in ravel_scanheld: its copy awaits its put-back
// A check's note in ravel_scanheld: this device's own step asked the copy
// over a count applied here already (awaitOwnCopy).
const char *kAwaitsOwnCopy = "-1";
// A check's note in ravel_scanheld: the count applied here took a missed
// item's unsent packing and cancel for a trip that nets nothing; once the
// server holds them, the cancel's return goes on top (tripsOff), its tag
// live again.
const char *kAwaitsTrip = "-2";
// The same of a trip the server held already: the server's count meets
// the count here, which then holds the return; only the tag is live again.
const char *kAwaitsTripTags = "-3";
const char *kLines = "locationhistoryproducts";
// The movement lines this device sent, as they went up (location, product,
// start, end, time), until a download brings them back: one that landed on
// the server just after a stock check's copy without starting where the
// copy ends went up over the count before the copy (chainSentOnCopies).
const char *kSentMoves = "ravel_sentmoves";
// What a planogram area held of each product a count typed there after an
// area check's scan counted, by check, as the device held it when it asked
// the server to copy the check's set over the area (awaitPutBack): the
// later set and the moves after it, which the copy erases (standOnAreaCopy).
const char *kAreaKept = "ravel_areakept";
// The items an area check counted whose sale since its scan left their rows
// live in the area (the seller's setting kept sold tags on the planograms),
// and the live tags there of the products a count typed after its scan
// set, by check, as the device held them when it asked the server for the
// copy (keepAreaSets): the copy moved nothing of them, its put-back neither.
// `sold`: whether the item was sold as the device knew it then (NULL: noted
// by an earlier build); one unsold then and sold since is off the area.
const char *kAreaLeft = "ravel_arealeft";
// The record's marks of the rows of a product and set the server holds more
// than one of (earlier builds doubled them), by one of their keys; the row
// of rowkey 0 holds in base_total the highest key looked through (the rows
// already here are looked through once, those that come after as they come).
const char *kDoubled = "ravel_doubled";

// The count columns of a stock set's product row.
const QStringList &countColumns()
{
    static const QStringList columns{QStringLiteral("total"), QStringLiteral("tagged"), QStringLiteral("untagged")};
    return columns;
}

bool counted(const QString &table)
{
    return table == QLatin1String(kCounted);
}

using SyncDatabase::literal;

// "<prefix>total, <prefix>tagged, <prefix>untagged", each column of the
// record named by its part and the count column.
QString list(const QString &prefix, const QString &suffix = QString())
{
    QStringList out;
    for (const QString &c : countColumns())
        out << prefix + c + suffix;
    return out.join(QLatin1String(", "));
}

// The record's columns of a part ("base_", "sent_", "prev_") set to the
// count columns of `row` ("OLD.", "r."), or to NULL.
QString setTo(const QString &part, const QString &row)
{
    QStringList out;
    for (const QString &c : countColumns())
        out << QStringLiteral("%1%2=%3").arg(part, c, row.isEmpty() ? QStringLiteral("NULL") : row + c);
    return out.join(QLatin1String(", "));
}

// The base a row's movement is counted from: the version a message took
// once it is on its way, else the base (SQL, `row` the record's alias).
QString effective(const QString &row)
{
    QStringList out;
    for (const QString &c : countColumns())
        out << QStringLiteral("CASE WHEN %1sentstate=2 THEN %1sent_%2 ELSE %1base_%2 END").arg(row, c);
    return out.join(QLatin1String(", "));
}

QString key()
{
    return SyncDatabase::quoted(SyncDatabase::keyColumn(QLatin1String(kCounted)));
}

using SyncDatabase::step;
using SyncDatabase::untriggered;

// Whether line `other` was held here when this device made its line
// `act` (SQL), and carries a time not before it: the act was made knowing
// it, whatever the clocks say. Only such lines are noted (ravel_localheld),
// as each line is made here; a stock check's line knows what its scan held
// when saved here (ravel_scanheld). For the rest, times decide.
QString knownTo(const QString &other, const QString &act)
{
    return QStringLiteral("(EXISTS (SELECT 1 FROM ravel_localheld hd WHERE hd.act=%2 AND "
                          "hd.line=%1.locationhistoryproduct_id) OR EXISTS (SELECT 1 FROM locationhistoryproducts al "
                          "JOIN locationhistory ah ON ah.locationhistory_id=al.locationhistory_id AND ah.cause=2 JOIN "
                          "ravel_scanheld sh ON sh.checkid=ah.cause_id AND sh.line=%1.locationhistoryproduct_id WHERE "
                          "al.locationhistoryproduct_id=%2))")
        .arg(other, act);
}

// This device's own time `at`, never after now: a line stamped later than
// it goes up counts as made when it goes.
QString ownTime(const QString &at)
{
    return QStringLiteral("MIN(%1, %2)").arg(at, literal(RavelClock::storedNow()));
}

using SyncDatabase::exec;

// The mark of a message carrying counts: a file beside the database, made
// before the message goes and removed once it is on its way. The rows
// prepared for it (sentstate 1) are on their way once the file is gone.
// Removing a file needs no space, so a disk that filled meanwhile cannot
// make a message that went count as never sent.
QString leavingMark(sqlite3 *handle)
{
    const char *name = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return name && *name ? QString::fromUtf8(name) + QStringLiteral(".countsleaving") : QString();
}

std::atomic<bool> &unnamedMark()
{
    static std::atomic<bool> mark{false}; // a database without a file
    return mark;
}

bool isMarked(const QString &mark)
{
    return mark.isEmpty() ? unnamedMark().load() : QFileInfo::exists(mark);
}

bool setMark(const QString &mark, QString *error)
{
    if (mark.isEmpty()) {
        unnamedMark() = true;
        return true;
    }
    QFile file(mark);
    bool ok = file.open(QIODevice::WriteOnly) && file.flush();
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
    file.close();
    const int dir = ok ? ::open(QFile::encodeName(QFileInfo(mark).absolutePath()).constData(), O_RDONLY) : -1;
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
#endif
    if (!ok && error)
        *error = QStringLiteral("the mark of the counts leaving could not be written: ") + file.errorString();
    return ok;
}

bool clearMark(const QString &mark, QString *error)
{
    if (mark.isEmpty()) {
        unnamedMark() = false;
        return true;
    }
    if (QFile::remove(mark) || !QFileInfo::exists(mark))
        return true;
    if (error)
        *error = QStringLiteral("the mark of the counts leaving could not be removed");
    return false;
}

// The rows prepared for a message that went are on their way; those of one
// that never went are as before it.
QString settleSql(bool went, const QString &table = QStringLiteral("ravel_localcounts"))
{
    if (went)
        return QStringLiteral("UPDATE %1 SET sentstate=2 WHERE sentstate=1").arg(table);
    return QStringLiteral("UPDATE %1 SET %2, sentstate=0 WHERE sentstate=1")
        .arg(table, setTo(QStringLiteral("sent_"), QString()));
}

bool recordExists(sqlite3 *handle)
{
    return LocalChanges::hasTable(handle, "ravel_localcounts");
}

// What a new row a message carried held, kept before it changes here as
// the record's own triggers keep it (LocalChanges: ravel_localsent), for the
// rows of `table` that `ids` (SQL selecting keys) names.
QString keepSent(const QString &table, const QString &ids)
{
    const QString key = SyncDatabase::keyColumn(table);
    QStringList members;
    for (const QString &c : SyncDatabase::columns(table)) {
        if (c.compare(key, Qt::CaseInsensitive) != 0)
            members << QStringLiteral("json_quote(%1)||':'||CASE WHEN typeof(r.%2)='blob' THEN json_quote(quote(r.%2)) "
                                      "ELSE json_quote(r.%2) END")
                           .arg(literal(c), SyncDatabase::quoted(c));
    }
    return QStringLiteral("INSERT OR IGNORE INTO ravel_localsent (tablename, rowkey, sentrow) SELECT %1, r.%2, "
                          "'{'||%3||'}' FROM %4 r CROSS JOIN ravel_localchanges c ON c.tablename=%1 AND c.rowkey=r.%2 "
                          "AND c.inserted=2 WHERE r.%2 IN (%5)")
        .arg(literal(table), SyncDatabase::quoted(key), members.join(QLatin1String("||','||")),
             SyncDatabase::quoted(table), ids);
}

struct Meeting
{
    qint64 key;
    QByteArray serverRow;
    qint64 changed;
    bool legacy; // set as counted by an earlier build: no base
    QString countedAt; // set as counted at this time, not sent yet
    qint64 countedAdd; // the movements after the set already taken
    qint64 quantity_id, product_id;
    qint64 local[3];
    qint64 base[3];
    bool carried = false; // a new row a message carried, its answer never heard
    qint64 change = 0;
    QString seen; // the server's stamp of the row a set met (an area's set), when known
};

// Whether `v` is a value a count can hold.
bool fits(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// a + b, false when it is beyond what a count can hold.
bool sum(qint64 a, qint64 b, qint64 *out)
{
    return !__builtin_add_overflow(a, b, out) && fits(*out);
}

// `total` units split as a writer split them: `tagged` of them tagged,
// never below zero nor above the units there are; the rest untagged.
void split(qint64 total, qint64 tagged, qint64 out[3])
{
    out[0] = total;
    out[1] = qBound<qint64>(0, tagged, qMax<qint64>(0, total));
    out[2] = total - out[1];
}

// Each row of `sql` (binds in order) to `take`, until it returns false;
// false on an error.
bool eachRow(sqlite3 *handle, const QString &sql, std::initializer_list<QVariant> binds,
             const std::function<bool(const QVector<QVariant> &)> &take, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    int n = 0;
    QVector<QByteArray> texts;
    texts.reserve(int(binds.size()));
    for (const QVariant &b : binds) {
        ++n;
        if (rc != SQLITE_OK)
            break;
        if (b.type() == QVariant::String) {
            texts.append(b.toString().toUtf8());
            rc = sqlite3_bind_text(stmt, n, texts.last().constData(), texts.last().size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(stmt, n, b.toLongLong());
        }
    }
    QVector<QVariant> row;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row.append(sqlite3_column_type(stmt, i) == SQLITE_NULL
                           ? QVariant()
                           : sqlite3_column_type(stmt, i) == SQLITE_TEXT
                                 ? QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))))
                                 : QVariant(sqlite3_column_int64(stmt, i)));
        rc = take(row) ? SQLITE_OK : SQLITE_DONE;
    }
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// One row of integers from `sql` (binds in order); false on an error.
bool readRow(sqlite3 *handle, const QString &sql, std::initializer_list<QVariant> binds, QVector<QVariant> *out,
             QString *error)
{
    out->clear();
    return eachRow(
        handle, sql, binds,
        [out](const QVector<QVariant> &row) {
            *out = row;
            return false;
        },
        error);
}

// The history causes of a count a person sets: a typed total, a stock check.
const char *kSetCauses = "(0, 2)";

// When the set of line `l` (entry `h`) counted the shelf: a stock check's
// line counts as of the last save of its scans (the completion comes
// later), never after its own time, and not yet (NULL) while the check has
// not come; any other line as of its own time.
QString setTime(const QString &h, const QString &l)
{
    return QStringLiteral("CASE WHEN %1.cause=2 THEN (SELECT MIN(%2, IFNULL((SELECT MAX(sq.modified) FROM "
                          "quantityproducts sq WHERE sq.quantity_id IN (si.scan1quantity_id, si.scan2quantity_id) AND "
                          "sq.quantity_id<>0), %2)) FROM stockinventory si WHERE si.stockinventory_id=%1.cause_id) "
                          "ELSE %2 END")
        .arg(h, lineTime(l));
}

// When item `pi` (its transponder `t`) was sold (SQL): its tag's
// retirement, which a download brings before the counts, else the item's.
QString soldAt()
{
    return QStringLiteral("CASE WHEN t.status<>0 THEN t.modified ELSE pi.modified END");
}

// Whether tag row `qt` of item `pi` (its transponder `t`) was retired by
// the item's sale (SQL): stamped as the sale. A sale that left the item
// where it was retired no row; another retirement (a copy's, a take-off)
// carries its own stamp.
QString retiredBySale()
{
    return QStringLiteral("(qt.status<>0 AND (pi.status<>0 OR t.status<>0) AND qt.modified=%1)").arg(soldAt());
}

// Whether history line `l` is the sale of item `pi` (its transponder `t`)
// (SQL): written with it, at the time the sale stamped both; where the
// stamps made ahead of the server's clock were brought back, the line's
// time and the item's stamp are the one brought back.
QString soldWith(const QString &l)
{
    return QStringLiteral("(%1.created=%2 OR %3=%2)").arg(l, soldAt(), lineTime(l));
}

// The items of product `product` a planogram area's set `set` counts (its
// live tags; those its sale retired there, stamped as the sale; or those
// this device's set wrote, whose state the server's row since brought)
// that another device sold at or after `when` (SQL values):
// minus their number. A sale that took its item off the area stamped the
// area's row with its time: one after `seen` (the server's stamp of the
// row, when known) left the area as it was. Such a sale stays on top of
// the set (a tie too); one made before it is under it. A check of the area
// whose scan at or after `when` counted the item live found it unsold:
// its sale came after, whatever the seller's clock stamped. Where its row
// is still live there, the sale left the area as that check counted it:
// the set holds the item, and nothing moved (whatever the stamps). An item
// the check whose scan is the set's did not find, placed there before,
// the set does not count: its sale took nothing off it (in the scan's
// second too).
QString placedSince(const QString &tq, const QString &tp, const QString &set, const QString &when,
                    const QString &written);

QString areaSoldSince(const QString &set, const QString &product, const QString &when,
                      const QString &seen = QString())
{
    return QStringLiteral("(SELECT -COUNT(DISTINCT pi.productinstance_id) FROM areas ar JOIN quantitytags qt ON "
                          "qt.quantity_id=ar.actualquantity_id JOIN productinstances pi ON "
                          "pi.productinstance_id=qt.productinstance_id AND pi.product_id=%2 LEFT JOIN transponders t ON "
                          "t.transponder_id=pi.transponder_id WHERE ar.actualquantity_id=%1 AND ar.actualquantity_id<>0 "
                          "AND (qt.status=0 OR qt.modified=%4 OR EXISTS (SELECT 1 FROM ravel_localchanges qc WHERE "
                          "qc.tablename='quantitytags' AND qc.rowkey=qt.quantitytag_id)) AND (pi.status<>0 OR t.status<>0) "
                          "AND (%4>=%3 OR EXISTS (SELECT 1 FROM stockinventory ss JOIN quantitytags sc ON "
                          "sc.quantity_id IN (ss.scan1quantity_id, ss.scan2quantity_id, ss.confirmedquantity_id) AND "
                          "sc.quantity_id<>0 AND sc.status=0 AND sc.productinstance_id=pi.productinstance_id WHERE "
                          "ss.area_id=ar.area_id AND ss.area_id<>0 AND (SELECT MAX(sq.modified) FROM quantityproducts sq "
                          "WHERE sq.quantity_id IN (ss.scan1quantity_id, ss.scan2quantity_id) AND "
                          "sq.quantity_id<>0)>=%3)) AND "
                          "(IFNULL(%5, '')='' OR %4<=%5) AND NOT (qt.status=0 AND EXISTS (SELECT 1 FROM "
                          "stockinventory hs JOIN quantitytags hc ON hc.quantity_id IN (hs.scan1quantity_id, "
                          "hs.scan2quantity_id, hs.confirmedquantity_id) AND hc.quantity_id<>0 AND hc.status=0 AND "
                          "hc.productinstance_id=pi.productinstance_id WHERE hs.area_id=ar.area_id AND hs.area_id<>0 AND "
                          "(SELECT MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN "
                          "(hs.scan1quantity_id, hs.scan2quantity_id) AND sq.quantity_id<>0)>=%3)) AND NOT (NOT %6 AND "
                          "EXISTS (SELECT 1 FROM stockinventory ns WHERE ns.area_id=ar.area_id AND ns.area_id<>0 AND "
                          "(SELECT MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN "
                          "(ns.scan1quantity_id, ns.scan2quantity_id) AND sq.quantity_id<>0)=%3 AND NOT EXISTS (SELECT 1 "
                          "FROM quantitytags nc WHERE nc.quantity_id IN (ns.scan1quantity_id, ns.scan2quantity_id) AND "
                          "nc.quantity_id<>0 AND nc.status=0 AND nc.productinstance_id=pi.productinstance_id))) AND NOT "
                          "EXISTS (SELECT 1 FROM ravel_localchanges pc WHERE pc.tablename='productinstances' AND "
                          "pc.rowkey=pi.productinstance_id))")
        .arg(set, product, when, soldAt(), seen.isEmpty() ? QStringLiteral("NULL") : seen,
             placedSince(QStringLiteral("qt"), QStringLiteral("pi"), set, when, retiredBySale()));
}

// The shipments that took tagged items of product `product` out of the
// area of set `set` (SQL values), in the server's clock: rows of (h, the
// history entry of the shipment's removal, whose time is the stamp the
// removal gave the area's rows; qt, the area's tag of an item shipped).
// A removal writes a line of each product it moved, none going up; the
// items are the live tags of the shipment's set. `lines` narrows the
// lines looked through (alias l); `from` begins the clause.
QString areaShipments(const QString &set, const QString &product, const QString &lines,
                      const QString &from = QStringLiteral("FROM"))
{
    return QStringLiteral("%4 locationhistoryproducts l JOIN locationhistory h ON "
                          "h.locationhistory_id=l.locationhistory_id AND h.cause=1 JOIN shipments s ON "
                          "s.shipment_id=h.cause_id AND s.quantity_id<>0 JOIN quantitytags st ON "
                          "st.quantity_id=s.quantity_id AND st.status=0 JOIN quantitytags qt ON "
                          "qt.productinstance_id=st.productinstance_id AND qt.quantity_id=%1 AND qt.status=0 AND "
                          "qt.quantity_id<>st.quantity_id JOIN productinstances pi ON "
                          "pi.productinstance_id=qt.productinstance_id AND pi.product_id=%2 WHERE %3 AND NOT EXISTS "
                          "(SELECT 1 FROM locationhistoryproducts lu WHERE lu.locationhistory_id=h.locationhistory_id "
                          "AND lu.product_id=%2 AND IFNULL(lu.new_quantity, 0)>IFNULL(lu.old_quantity, 0))")
        .arg(set, product, lines, from);
}

// The items of product `product` that shipments another device made took
// out of the area of set `set` at or after `when` and not after `seen`
// (the server's stamp of the area's row, when known): minus their number.
QString areaShippedSince(const QString &set, const QString &product, const QString &when,
                         const QString &seen = QString())
{
    const QString at = lineTime(QStringLiteral("h"));
    return QStringLiteral("(SELECT -COUNT(DISTINCT h.locationhistory_id||':'||qt.productinstance_id) %1)")
        .arg(areaShipments(set, product,
                           QStringLiteral("l.product_id=%1 AND l.created>=%2 AND %3>=%2 AND (IFNULL(%4, '')='' OR "
                                          "%3<=%4) AND EXISTS (SELECT 1 FROM areas ar WHERE ar.actualquantity_id=%5 "
                                          "AND ar.actualquantity_id<>0) AND NOT EXISTS (SELECT 1 FROM "
                                          "ravel_localchanges hc WHERE hc.tablename='locationhistory' AND "
                                          "hc.rowkey=h.locationhistory_id)")
                               .arg(product, when, at, seen.isEmpty() ? QStringLiteral("NULL") : seen, set)));
}

std::atomic<bool> &checkPagesAhead()
{
    static std::atomic<bool> ahead{false};
    return ahead;
}

// Pages of shipments, their history or the sets' tags still to come in
// this download (setShipmentPagesAhead).
std::atomic<bool> &shipmentPagesAhead()
{
    static std::atomic<bool> ahead{false};
    return ahead;
}

// Whether `stamp` (SQL) is that of the server's copy of a completed check
// of the area of set `set` whose scan counted the area not after `when`:
// the copy is that check's set, as of its scan (setTime), not a later one.
// Taken as one while the checks are still to come (setCheckPagesAhead).
QString areaCopyBefore(const QString &set, const QString &stamp, const QString &when)
{
    if (checkPagesAhead().load())
        return QStringLiteral("1");
    return QStringLiteral("EXISTS (SELECT 1 FROM areas ca JOIN stockinventory si ON si.area_id=ca.area_id AND "
                          "si.area_id<>0 AND si.status=8 AND si.modified=%2 WHERE ca.actualquantity_id=%1 AND "
                          "(SELECT MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN "
                          "(si.scan1quantity_id, si.scan2quantity_id) AND sq.quantity_id<>0)<=%3 AND NOT EXISTS "
                          "(SELECT 1 FROM ravel_localchanges sc WHERE sc.tablename='stockinventory' AND "
                          "sc.rowkey=si.stockinventory_id))")
        .arg(set, stamp, when);
}

// Whether tag row `tq` (its item `tp`) of an area's set is a placement
// made after `when` (SQL): a row new since, written once (or, where
// `written` holds, written again so), of an item that had no row in the
// area before. A placement is a movement, not a set: it writes its own tag
// and the count its device held, none of the others.
QString placedSince(const QString &tq, const QString &tp, const QString &set, const QString &when,
                    const QString &written = QStringLiteral("0"))
{
    return QStringLiteral("(%1.created>%4 AND (%1.modified=%1.created OR %5) AND NOT EXISTS (SELECT 1 FROM "
                          "quantitytags pq WHERE pq.quantity_id=%3 AND pq.productinstance_id=%2.productinstance_id AND "
                          "pq.created<=%4))")
        .arg(tq, tp, set, when, written);
}

// Whether set `set` holds a tag row nq (its item np) of product `product`
// for which `where` holds (SQL).
QString productTag(const QString &set, const QString &product, const QString &where)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM quantitytags nq JOIN productinstances np ON "
                          "np.productinstance_id=nq.productinstance_id AND np.product_id=%2 WHERE nq.quantity_id=%1 AND "
                          "%3)")
        .arg(set, product, where);
}

// The tags of product `product` that another device placed in the area of
// set `set` after `when` and not after `seen` (the server's stamp of the
// area's row, when known), the set counting none of them (SQL values):
// their number. Each stays on top of the set, once; one its sale took off
// the area since (its row retired, stamped as the sale) is counted here
// and its sale by areaSoldSince. Neither the rows of a check's copy nor
// the items a completed check confirmed are placements.
QString areaPlacedSince(const QString &set, const QString &product, const QString &when, const QString &seen)
{
    const QString bySale = retiredBySale();
    return QStringLiteral("(SELECT COUNT(DISTINCT pi.productinstance_id) FROM areas ar JOIN quantitytags qt ON "
                          "qt.quantity_id=ar.actualquantity_id JOIN productinstances pi ON "
                          "pi.productinstance_id=qt.productinstance_id AND pi.product_id=%2 LEFT JOIN transponders t ON "
                          "t.transponder_id=pi.transponder_id WHERE ar.actualquantity_id=%1 AND ar.actualquantity_id<>0 "
                          "AND %4 AND (IFNULL(%3, '')='' OR qt.created<=%3) AND (qt.status=0 OR %5) AND NOT EXISTS "
                          "(SELECT 1 FROM ravel_localchanges qc WHERE "
                          "qc.tablename='quantitytags' AND qc.rowkey=qt.quantitytag_id) AND NOT EXISTS (SELECT 1 FROM "
                          "stockinventory si WHERE si.area_id=ar.area_id AND si.area_id<>0 AND si.status=8 AND "
                          "(si.modified=qt.created OR EXISTS (SELECT 1 FROM quantitytags ct WHERE "
                          "ct.quantity_id=si.confirmedquantity_id AND si.confirmedquantity_id<>0 AND ct.status=0 AND "
                          "ct.productinstance_id=pi.productinstance_id))))")
        .arg(set, product, seen.isEmpty() ? QStringLiteral("NULL") : seen,
             placedSince(QStringLiteral("qt"), QStringLiteral("pi"), set, when, bySale), bySale);
}

// Whether the server's row of product `product` of an area's set `set`
// stamped `seen` was written by a set made after `when` (SQL values): a
// later stamp that no sale or shipment of the area's items carries (either
// stamps every row of the area with its time; a shipment also the rows it
// moves of the location's stock, which come with the area's); or a tag of
// the product in the area written since by another device (a set writes
// the tags of the products it counts, a sale or a shipment none: a sale
// retires its item's row, stamped as the sale), as the server holds it
// where a change made here keeps this device's stamp.
QString areaSetSince(const QString &set, const QString &product, const QString &when, const QString &seen)
{
    return QStringLiteral("(EXISTS (SELECT 1 FROM areas ar WHERE ar.actualquantity_id=%1 AND ar.actualquantity_id<>0) "
                          "AND ((IFNULL(%3, '')>%2 AND NOT EXISTS (SELECT 1 FROM quantitytags qt JOIN productinstances "
                          "pi ON pi.productinstance_id=qt.productinstance_id LEFT JOIN transponders t ON "
                          "t.transponder_id=pi.transponder_id WHERE qt.quantity_id=%1 AND (pi.status<>0 OR t.status<>0) "
                          "AND %4=%3) AND NOT EXISTS (SELECT 1 FROM areas la JOIN locations lo ON "
                          "lo.location_id=la.location_id AND lo.quantity_id<>0 JOIN quantityproducts lp ON "
                          "lp.quantity_id=lo.quantity_id AND lp.modified=%3 WHERE la.actualquantity_id=%1) AND NOT "
                          "EXISTS (SELECT 1 %6 AND %7=%3) AND NOT %8 AND NOT (%11 AND NOT %12)) "
                          "OR EXISTS (SELECT 1 FROM quantitytags tq JOIN productinstances tp ON "
                          "tp.productinstance_id=tq.productinstance_id AND tp.product_id=%5 LEFT JOIN transponders tt ON "
                          "tt.transponder_id=tp.transponder_id WHERE tq.quantity_id=%1 AND tq.modified>%2 AND NOT "
                          "(tq.status<>0 AND (tp.status<>0 OR tt.status<>0) AND tq.modified=(CASE WHEN tt.status<>0 "
                          "THEN tt.modified ELSE tp.modified END)) AND NOT %13 AND NOT EXISTS (SELECT 1 FROM "
                          "ravel_localchanges tc WHERE tc.tablename='quantitytags' AND tc.rowkey=tq.quantitytag_id) AND "
                          "NOT %9) OR EXISTS (SELECT 1 "
                          "FROM ravel_areaseen n WHERE n.quantity_id=%1 AND n.product_id=%5 AND n.seen>%2 AND NOT %10)))")
        .arg(set, when, seen, soldAt(), product,
             areaShipments(set, QStringLiteral("ap.product_id"),
                           QStringLiteral("ap.quantity_id=%1 AND l.product_id=ap.product_id AND l.created>=%2")
                               .arg(set, seen),
                           QStringLiteral("FROM quantityproducts ap JOIN")),
             lineTime(QStringLiteral("h")), areaCopyBefore(set, seen, when),
             areaCopyBefore(set, QStringLiteral("tq.modified"), when),
             areaCopyBefore(set, QStringLiteral("n.seen"), when))
        // The stamp is a placement's (its new tag carries it), unless a
        // tag the area held before carries it too (a set wrote it again).
        .arg(productTag(set, product, QStringLiteral("nq.created=%1 AND %2")
                                          .arg(seen, placedSince(QStringLiteral("nq"), QStringLiteral("np"), set, when))),
             productTag(set, product, QStringLiteral("nq.modified=%1 AND nq.created<=%2").arg(seen, when)),
             placedSince(QStringLiteral("tq"), QStringLiteral("tp"), set, when));
}

// When check :check last saved its scans (SQL).
QString scanTimeOf()
{
    return QStringLiteral("(SELECT MAX(sq.modified) FROM stockinventory s JOIN quantityproducts sq ON sq.quantity_id IN "
                          "(s.scan1quantity_id, s.scan2quantity_id) AND sq.quantity_id<>0 WHERE "
                          "s.stockinventory_id=:check)");
}

// The history lines (h, l) at :location made after check :check's scan,
// none the scan held: a FROM clause whose WHERE goes on with AND.
QString linesAfterScan(sqlite3 *handle)
{
    return QStringLiteral("FROM locationhistory h JOIN locationhistoryproducts l ON "
                          "l.locationhistory_id=h.locationhistory_id WHERE h.location_id=:location AND %1>=%2 AND NOT %3")
        .arg(lineTime(QStringLiteral("l")), scanTimeOf(),
             LocalChanges::hasTable(handle, kScanHeld)
                 ? heldByScan(QStringLiteral(":check"), QStringLiteral("l.locationhistoryproduct_id"))
                 : QStringLiteral("0"));
}

// The tagged items (pi) that were at :location (set :set) at check
// :check's scan, that the scan did not count (no live tag of them in its
// sets) and that left after it (sold, or packed into a shipment of the
// location) by one of `moves` (lines after the scan): their leaving is not
// on top of the count, which never held them; a return of one (a cancel)
// stays on top. Each is judged by the moves themselves, never by its own
// stamps: it left by one of the moves (its line written with its sale),
// and no move after the scan brought it (a line written with its row
// here). A FROM clause whose WHERE goes on with AND.
QString missedItems(const QString &moves, const QString &lines)
{
    return QStringLiteral(
               "FROM productinstances pi LEFT JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE "
               "(((pi.status<>0 OR t.status<>0) AND EXISTS (SELECT 1 %2 AND l.product_id=pi.product_id AND "
               "IFNULL(l.new_quantity, 0)<IFNULL(l.old_quantity, 0) AND %1)) OR EXISTS (SELECT 1 FROM shipments "
               "sh JOIN quantitytags st ON st.quantity_id=sh.quantity_id AND st.productinstance_id=pi.productinstance_id "
               "WHERE sh.sender=:location AND EXISTS (SELECT 1 %2 AND l.product_id=pi.product_id AND "
               "IFNULL(l.new_quantity, 0)<IFNULL(l.old_quantity, 0) AND h.cause=1 AND h.cause_id=sh.shipment_id))) AND "
               "EXISTS (SELECT 1 FROM "
               "quantitytags qt WHERE qt.quantity_id=:set AND qt.productinstance_id=pi.productinstance_id AND NOT "
               "EXISTS (SELECT 1 %3 AND l.product_id=pi.product_id AND IFNULL(l.new_quantity, 0)>IFNULL(l.old_quantity, "
               "0) AND h.cause NOT IN (0, 2) AND l.created=qt.created)) AND NOT EXISTS (SELECT 1 FROM stockinventory s "
               "JOIN quantitytags c ON c.quantity_id IN (s.confirmedquantity_id, s.scan1quantity_id, s.scan2quantity_id) "
               "AND c.quantity_id<>0 AND c.status=0 AND c.productinstance_id=pi.productinstance_id WHERE "
               "s.stockinventory_id=:check)")
        .arg(soldWith(QStringLiteral("l")), moves, lines);
}

// Whether the item of tag row qt of set :set came back to its location
// from a shipment of it cancelled after check :check's scan, and is in no
// shipment made since (SQL): the cancel is a move after the scan.
QString backFromCancel()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM shipments sh JOIN quantitytags st ON st.quantity_id=sh.quantity_id AND "
                          "st.productinstance_id=qt.productinstance_id AND st.status=0 JOIN shipmenthistory hh ON "
                          "hh.shipment_id=sh.shipment_id AND hh.shipmentstatus_id=6 WHERE sh.sender=(SELECT location_id "
                          "FROM locations WHERE quantity_id=:set) AND hh.created>=%1 AND NOT EXISTS (SELECT 1 FROM "
                          "shipments ns JOIN quantitytags nt ON nt.quantity_id=ns.quantity_id AND "
                          "nt.productinstance_id=qt.productinstance_id AND nt.status=0 WHERE ns.shipment_id<>sh.shipment_id "
                          "AND ns.status=0 AND ns.created>=hh.created AND NOT EXISTS (SELECT 1 FROM shipmenthistory nh "
                          "WHERE nh.shipment_id=ns.shipment_id AND nh.shipmentstatus_id=6)))")
        .arg(scanTimeOf());
}

// The missed items (missedItems) that left by a move after check :check's
// scan that is no set, of the moves the server holds (`serverOnly`) or of
// all.
QString missedAfterScan(sqlite3 *handle, bool serverOnly = false)
{
    const QString lines = linesAfterScan(handle);
    QString moves = lines + QStringLiteral(" AND h.cause NOT IN %1").arg(QLatin1String(kSetCauses));
    if (serverOnly)
        moves += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ravel_localchanges lc WHERE "
                                "lc.tablename='locationhistoryproducts' AND lc.rowkey=l.locationhistoryproduct_id)");
    return missedItems(moves, lines);
}

// `sql` with the keys of check `check` at `location` (set `set`) and of
// product `product` for :check, :location, :set and :product: keys read
// here, never text from outside.
QString withKeys(QString sql, qint64 check, qint64 location, qint64 set, qint64 product)
{
    return sql.replace(QLatin1String(":check"), QString::number(check))
        .replace(QLatin1String(":location"), QString::number(location))
        .replace(QLatin1String(":set"), QString::number(set))
        .replace(QLatin1String(":product"), QString::number(product));
}

// Of the missed items of product :product, how many the count leaves off
// (SQL): as far as check :check's confirmed figure is its tags (a unit
// counted by hand may be one of them).
QString missedOff(const QString &items)
{
    return QStringLiteral("MAX(0, (SELECT COUNT(DISTINCT pi.productinstance_id) %1 AND pi.product_id=:product)-MAX(0, "
                          "IFNULL((SELECT SUM(cq.total) FROM stockinventory cs JOIN quantityproducts cq ON "
                          "cq.quantity_id=cs.confirmedquantity_id AND cq.quantity_id<>0 WHERE cs.stockinventory_id=:check "
                          "AND cq.product_id=:product), 0)-(SELECT COUNT(DISTINCT c.productinstance_id) FROM "
                          "stockinventory cs JOIN quantitytags c ON c.quantity_id=cs.confirmedquantity_id AND "
                          "c.quantity_id<>0 AND c.status=0 JOIN productinstances cp ON "
                          "cp.productinstance_id=c.productinstance_id AND cp.product_id=:product WHERE "
                          "cs.stockinventory_id=:check)))")
        .arg(items);
}

// What a whole-location check's count leaves off of the leavings `moves`
// of product `product` (lines after the scan), by the items its scan
// missed, where the count is check `check`'s at `location` (set `set`).
// An item back from a shipment cancelled since made a trip that nets
// nothing here: the server judges its packing and its cancel (a tag sold
// elsewhere first left once, and returns nowhere), so neither moves the
// count.
bool missedLeavingsOff(sqlite3 *handle, qint64 check, qint64 location, qint64 set, qint64 product, bool serverOnly,
                       qint64 *off, QString *error)
{
    const QString missed = missedAfterScan(handle, serverOnly)
                           + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM quantitytags qt WHERE qt.quantity_id=:set AND "
                                            "qt.productinstance_id=pi.productinstance_id AND qt.status=0 AND %1)")
                                 .arg(backFromCancel());
    QVector<QVariant> row;
    if (!readRow(handle, withKeys(QStringLiteral("SELECT %1").arg(missedOff(missed)), check, location, set, product), {},
                 &row, error)
        || row.size() != 1)
        return false;
    *off = row.at(0).toLongLong();
    return true;
}

// Of the leavings of product `product` by the items check `check`'s scan
// missed, those missedLeavingsOff leaves on top for a trip that nets
// nothing (a packing and its cancel), of the moves the server holds
// (`serverOnly`) or of all: judged as any missed item's, the leaving is
// off and the return stays on top.
bool tripsOff(sqlite3 *handle, qint64 check, qint64 location, qint64 set, qint64 product, bool serverOnly, qint64 *off,
              QString *error)
{
    QVector<QVariant> row;
    qint64 netted = 0;
    if (!readRow(handle,
                 withKeys(QStringLiteral("SELECT %1").arg(missedOff(missedAfterScan(handle, serverOnly))), check,
                          location, set, product),
                 {}, &row, error)
        || row.size() != 1
        || !missedLeavingsOff(handle, check, location, set, product, serverOnly, &netted, error))
        return false;
    *off = row.at(0).toLongLong() - netted;
    return true;
}

// The history causes of a correction before a sale or a shipment takes a
// count below zero.
const char *kCorrectionCauses = "(7, 8, 9)";

// How many of the tagged items removal line `l` (entry `h`) took the
// confirmed set of check `check` holds live (SQL): sold as the line was
// made, or packed into the shipment of its entry. None where the removal
// has a correction of its own (the page's, or one raiseRemoval wrote).
QString foundTaken(const QString &l, const QString &h, const QString &check)
{
    return QStringLiteral(
               "(CASE WHEN IFNULL(%1.new_quantity, 0)<IFNULL(%1.old_quantity, 0) AND %2.cause NOT IN %4 AND "
               "NOT %5 AND NOT EXISTS (SELECT 1 FROM locationhistory fh WHERE fh.location_id=%2.location_id "
               "AND fh.cause=CASE %2.cause WHEN 1 THEN 8 WHEN 3 THEN 9 ELSE 7 END AND %7 AND fh.cause_id=%2.cause_id "
               "AND "
               "fh.created=%2.created AND fh.createdby=%2.createdby) THEN (SELECT COUNT(DISTINCT "
               "pi.productinstance_id) FROM stockinventory fs JOIN quantitytags fc ON "
               "fc.quantity_id=fs.confirmedquantity_id AND fc.quantity_id<>0 AND fc.status=0 JOIN productinstances pi ON "
               "pi.productinstance_id=fc.productinstance_id AND pi.product_id=%1.product_id LEFT JOIN transponders t ON "
               "t.transponder_id=pi.transponder_id WHERE fs.stockinventory_id=%3 AND (((pi.status<>0 OR t.status<>0) "
               "AND %6) OR (%2.cause=1 AND EXISTS (SELECT 1 FROM shipments fx JOIN quantitytags fxt ON "
               "fxt.quantity_id=fx.quantity_id AND fxt.productinstance_id=pi.productinstance_id WHERE "
               "fx.shipment_id=%2.cause_id AND fx.sender=%2.location_id)))) ELSE 0 END)")
        .arg(l, h, check, QLatin1String(kSetCauses), isCorrection(h, l), soldWith(l), isCorrection(QStringLiteral("fh")));
}

} // namespace

QString isCorrection(const QString &h, const QString &l)
{
    const auto column = [](const QString &alias, const char *name) {
        return alias.isEmpty() ? QString::fromLatin1(name) : alias + QLatin1Char('.') + QLatin1String(name);
    };
    const QString moved = l.isNull() ? h : l;
    return QStringLiteral("(%1 IN %2 AND IFNULL(%3, 0)>=IFNULL(%4, 0))")
        .arg(column(h, "cause"), QLatin1String(kCorrectionCauses), column(moved, "new_quantity"),
             column(moved, "old_quantity"));
}

namespace {

// A move of a product in the order a count takes them: what it moves, and
// for a correction to judge, what its removal takes and how much of the
// count stands on top of it unknown to it.
struct CountedLine
{
    qint64 moves = 0;
    bool judge = false;
    qint64 target = 0, unknown = 0;
};

// The one judging of a correction made on a count its device held: walked
// from `count` through `lines`, a correction takes only what the count as
// of it (less what it did not know) lacks of what its removal takes, and
// nothing on a count below zero or holding that already. A judged line's
// `moves` becomes what it moves now; returns how much that moves the count.
qint64 judgeOnCount(qint64 count, QVector<CountedLine> *lines)
{
    qint64 change = 0;
    for (CountedLine &l : *lines) {
        if (l.judge) {
            const qint64 judged = count - l.unknown;
            const qint64 wanted = judged >= 0 && judged < l.target ? l.target - judged : 0;
            change += wanted - l.moves;
            l.moves = wanted;
        }
        count += l.moves;
    }
    return change;
}

QString correctionTarget(const QString &h, const QString &l, bool unsent);

// Another device's corrections among the moves of product `product` after
// check `check`'s scan (lines `eligible`), each made on the count as that
// device held it, judged again on the check's count: from `base` (after
// the line at `fromAt`, `fromLine`, when given), the moves before it on top
// and up to `offUnits` units of the leavings of the items the scan missed
// (`missed`, a FROM clause) off (judgeOnCount).
struct JudgedCorrections
{
    QHash<qint64, qint64> judged;  // line: what it moves now, where that differs
    QHash<qint64, qint64> skipped; // missed leaving's line: the units off it, where a correction was judged
    QHash<qint64, qint64> raised;  // removal's line: the correction up it takes first, none written
    qint64 change = 0;             // what that moves the count
};

bool judgeCorrections(sqlite3 *handle, qint64 check, qint64 location, qint64 set, qint64 product, qint64 base,
                      const QString &fromAt, qint64 fromLine, qint64 offUnits, const QString &missed,
                      const QSet<qint64> &eligible, JudgedCorrections *out, QString *error, bool raiseFound = false);

// Of the moves of product `product` after check `check`'s scan (at
// `location`, set `set`), the corrections `lines` judged on the check's
// count (its confirmed figure, the leavings of the items its scan missed
// off), and with `raiseFound` the removals among `lines` of items the
// count holds raised as of it: `change` tells how much that moves the count.
bool correctionsOnCheck(sqlite3 *handle, qint64 check, qint64 location, qint64 set, qint64 product,
                        const QSet<qint64> &lines, qint64 *change, QString *error, bool raiseFound = false)
{
    *change = 0;
    if (lines.isEmpty())
        return true;
    const QString missed = missedAfterScan(handle);
    const QString sql = QStringLiteral("SELECT IFNULL((SELECT SUM(cq.total) FROM stockinventory cs JOIN quantityproducts "
                                       "cq ON cq.quantity_id=cs.confirmedquantity_id AND cq.quantity_id<>0 WHERE "
                                       "cs.stockinventory_id=:check AND cq.product_id=:product), 0), %1")
                            .arg(missedOff(missed));
    QVector<QVariant> row;
    JudgedCorrections judged;
    if (!readRow(handle, withKeys(sql, check, location, set, product), {}, &row, error) || row.size() != 2
        || !judgeCorrections(handle, check, location, set, product, row.at(0).toLongLong(), QString(), 0,
                             row.at(1).toLongLong(), missed, lines, &judged, error, raiseFound))
        return false;
    *change = judged.change;
    return true;
}

// What the server holds of a product at the location of stock set
// `quantity_id` since a set made at `when` (the time its line carries, when
// it has one here): whether a later set is there,
// and the sum of the movements made after it, or in the same second (lines
// no unsent change holds): a movement is never lost to a tie.
bool sinceSet(sqlite3 *handle, qint64 quantity_id, qint64 product_id, const QString &when, bool *later, qint64 *after,
              QString *error, const QString &seen = QString())
{
    // The set's own unsent lines: its time, and what it was made knowing.
    // A line the server holds that the set knew is under it; of the others,
    // the time decides.
    const QString own = QStringLiteral(
        "FROM locations lo JOIN locationhistory h ON h.location_id=lo.location_id AND h.cause IN %1 JOIN "
        "locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 JOIN "
        "ravel_localchanges c ON c.tablename='locationhistoryproducts' AND c.rowkey=l.locationhistoryproduct_id WHERE "
        "lo.quantity_id=?1 AND lo.quantity_id<>0")
                            .arg(QLatin1String(kSetCauses));
    // The server's lines since the set (t).
    const QString since =
        QStringLiteral("WITH t AS (SELECT %1 AS at, (SELECT MAX(l.locationhistoryproduct_id) %2) AS act) SELECT "
                       "@columns@ FROM t, locations lo JOIN locationhistory h ON h.location_id=lo.location_id JOIN "
                       "locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 WHERE "
                       "lo.quantity_id=?1 AND lo.quantity_id<>0 AND l.created>=t.at AND %4>=t.at AND NOT EXISTS (SELECT "
                       "1 FROM ravel_localchanges c WHERE c.tablename='locationhistoryproducts' AND "
                       "c.rowkey=l.locationhistoryproduct_id) AND NOT %3")
            .arg(ownTime(QStringLiteral("MIN(?3, IFNULL((SELECT MAX(%2) %1), ?3))").arg(own, lineTime(QStringLiteral("l")))),
                 own, knownTo(QStringLiteral("l"), QStringLiteral("t.act")), lineTime(QStringLiteral("l")));
    // Each of them in the order a count takes them: a later set; what it
    // moves; a correction's target, where its removal is here.
    struct Since
    {
        qint64 key, units, set, value;
        bool later, correction;
        QVariant target;
        QString at;
    };
    QVector<Since> lines;
    qint64 moved = 0;
    *later = false;
    if (!eachRow(handle,
                 QString(since).replace(
                     QLatin1String("@columns@"),
                     QStringLiteral("l.locationhistoryproduct_id, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0), "
                                    "CASE WHEN h.cause IN %1 THEN h.cause ELSE -1 END, IFNULL(l.new_quantity, 0), h.cause "
                                    "IN %1 AND %2>t.at, %3, CASE WHEN %3 THEN %4 END, %5")
                         .arg(QLatin1String(kSetCauses), setTime(QStringLiteral("h"), QStringLiteral("l")),
                              isCorrection(QStringLiteral("h"), QStringLiteral("l")),
                              correctionTarget(QStringLiteral("h"), QStringLiteral("l"), false),
                              lineTime(QStringLiteral("l"))))
                     + QStringLiteral(" ORDER BY %1, l.locationhistoryproduct_id").arg(lineTime(QStringLiteral("l"))),
                 {quantity_id, product_id, when},
                 [&](const QVector<QVariant> &r) {
                     const Since l{r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toLongLong(),
                                   r.at(3).toLongLong(), r.at(4).toLongLong() != 0, r.at(5).toLongLong() != 0,
                                   r.at(6), r.at(7).toString()};
                     *later = *later || l.later;
                     if (l.set < 0)
                         moved += l.units;
                     lines.append(l);
                     return true;
                 },
                 error))
        return false;
    QVector<QVariant> row;
    // A whole-location check's count applied here (its line the latest
    // unsent set there): the leavings of the items its scan missed are not
    // on top of it.
    if (!readRow(handle,
                 QStringLiteral("SELECT h.cause_id, lo.location_id FROM locations lo JOIN locationhistory h ON "
                                "h.location_id=lo.location_id AND h.cause IN %1 JOIN locationhistoryproducts l ON "
                                "l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 JOIN ravel_localchanges c ON "
                                "c.tablename='locationhistoryproducts' AND c.rowkey=l.locationhistoryproduct_id WHERE "
                                "lo.quantity_id=?1 AND lo.quantity_id<>0 AND h.cause=2 AND NOT EXISTS (SELECT 1 FROM "
                                "locationhistory h2 JOIN locationhistoryproducts l2 ON "
                                "l2.locationhistory_id=h2.locationhistory_id AND l2.product_id=?2 JOIN ravel_localchanges "
                                "c2 ON c2.tablename='locationhistoryproducts' AND c2.rowkey=l2.locationhistoryproduct_id "
                                "WHERE h2.location_id=lo.location_id AND h2.cause IN %1 AND "
                                "l2.locationhistoryproduct_id>l.locationhistoryproduct_id) AND EXISTS (SELECT 1 FROM "
                                "stockinventory si WHERE si.stockinventory_id=h.cause_id AND si.area_id=0) LIMIT 1")
                     .arg(QLatin1String(kSetCauses)),
                 {quantity_id, product_id}, &row, error))
        return false;
    if (row.size() == 2) {
        const qint64 check = row.at(0).toLongLong(), location = row.at(1).toLongLong();
        qint64 off = 0;
        if (!missedLeavingsOff(handle, check, location, quantity_id, product_id, true, &off, error))
            return false;
        moved += off;
        // Another device's corrections among them are judged on the
        // check's count, as its copy's put-back judges them, and so are
        // its removals of items the count holds made on a count that held
        // them: corrected up to them first.
        QSet<qint64> judged;
        for (const Since &l : qAsConst(lines)) {
            if ((l.correction && l.units > 0) || (l.set < 0 && l.units < 0))
                judged.insert(l.key);
        }
        qint64 change = 0;
        if (!correctionsOnCheck(handle, check, location, quantity_id, product_id, judged, &change, error, true))
            return false;
        moved += change;
    } else if (!*later) {
        // A typed total: another device's corrections since are judged on
        // it, as of each, with this device's own movements since the set.
        // The set's line is this device's unsent one, else (its answer
        // heard) the server's line of it.
        if (!readRow(handle,
                     QStringLiteral("SELECT IFNULL(l.new_quantity, 0), l.locationhistoryproduct_id, h.cause %1 ORDER BY "
                                    "l.locationhistoryproduct_id DESC LIMIT 1")
                         .arg(own),
                     {quantity_id, product_id}, &row, error))
            return false;
        int from = 0; // the first of `lines` on top of the set
        qint64 base = 0;
        bool typed = row.size() == 3 && row.at(2).toLongLong() == 0;
        if (typed) {
            base = row.at(0).toLongLong();
        } else if (row.isEmpty()) {
            for (int i = lines.size() - 1; i >= 0 && !typed; --i) {
                if (lines.at(i).set == 0) {
                    typed = true;
                    base = lines.at(i).value;
                    from = i + 1;
                }
            }
        }
        bool judged = false;
        for (int i = from; i < lines.size() && !judged; ++i)
            judged = lines.at(i).correction && !lines.at(i).target.isNull();
        if (typed && judged) {
            struct Walked
            {
                QString at;
                CountedLine line;
            };
            QVector<Walked> walked;
            for (int i = from; i < lines.size(); ++i) {
                const Since &l = lines.at(i);
                const bool judge = l.correction && !l.target.isNull();
                walked.append({l.at, CountedLine{l.set < 0 ? l.units : 0, judge, judge ? l.target.toLongLong() : 0}});
            }
            if (row.size() == 3
                && !eachRow(handle,
                            QStringLiteral("SELECT %1, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) FROM "
                                           "locations lo JOIN locationhistory h ON h.location_id=lo.location_id AND "
                                           "h.cause NOT IN %2 JOIN locationhistoryproducts l ON "
                                           "l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 JOIN "
                                           "ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
                                           "c.rowkey=l.locationhistoryproduct_id WHERE lo.quantity_id=?1 AND "
                                           "lo.quantity_id<>0 AND l.locationhistoryproduct_id>?3 ORDER BY "
                                           "l.locationhistoryproduct_id")
                                .arg(lineTime(QStringLiteral("l")), QLatin1String(kSetCauses)),
                            {quantity_id, product_id, row.at(1).toLongLong()},
                            [&](const QVector<QVariant> &r) {
                                walked.append({r.at(0).toString(), CountedLine{r.at(1).toLongLong()}});
                                return true;
                            },
                            error))
                return false;
            std::stable_sort(walked.begin(), walked.end(),
                             [](const Walked &a, const Walked &b) { return a.at < b.at; });
            QVector<CountedLine> counted;
            for (const Walked &w : qAsConst(walked))
                counted.append(w.line);
            const qint64 change = judgeOnCount(base, &counted);
            if (change != 0)
                qDebug() << "CountMovements: another device's correction of product" << product_id
                         << "judged on the total set at" << when << "moves by" << change;
            moved += change;
        }
    }
    // A planogram area's set has no lines: its items sold since, and a
    // set the server's row holds since (`seen`, its stamp).
    const QString at = ownTime(QStringLiteral("?3"));
    if (!readRow(handle,
                 QStringLiteral("SELECT %1, %2, %3, %4")
                     .arg(areaSoldSince(QStringLiteral("?1"), QStringLiteral("?2"), at, QStringLiteral("?4")),
                          areaShippedSince(QStringLiteral("?1"), QStringLiteral("?2"), at, QStringLiteral("?4")),
                          areaSetSince(QStringLiteral("?1"), QStringLiteral("?2"), at, QStringLiteral("?4")),
                          areaPlacedSince(QStringLiteral("?1"), QStringLiteral("?2"), at, QStringLiteral("?4"))),
                 {quantity_id, product_id, when, seen.isEmpty() ? QString(QLatin1String("")) : seen}, &row, error)
        || row.size() != 4)
        return false;
    moved += row.at(0).toLongLong() + row.at(1).toLongLong() + row.at(3).toLongLong();
    *later = *later || row.at(2).toLongLong() != 0;
    *after = moved;
    return fits(moved);
}

// When the latest set the server holds of `product` at `location` counted
// the shelf (SQL; NULL without one), of the sets history line `act` of this
// device was not made knowing: an unsent line of `act` stamped before it is
// under it. A whole-location check that found the product's count as it
// stood leaves its entry without a line of the product, and so does one
// whose scan found none of a product the completing device held none of:
// either is a set all the same (a whole location's scan counts every
// product).
QString laterServerSet(const QString &location, const QString &product, const QString &act)
{
    const QString lined =
        QStringLiteral("(SELECT MAX(%2) FROM locationhistoryproducts l2 JOIN locationhistory h2 ON "
                       "h2.locationhistory_id=l2.locationhistory_id AND h2.location_id=%4 AND h2.cause IN %1 WHERE "
                       "l2.product_id=%5 AND NOT %3 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges c2 WHERE "
                       "c2.tablename='locationhistoryproducts' AND c2.rowkey=l2.locationhistoryproduct_id))")
            .arg(QLatin1String(kSetCauses), setTime(QStringLiteral("h2"), QStringLiteral("l2")),
                 knownTo(QStringLiteral("l2"), act), location, product);
    const QString unlined =
        QStringLiteral("(SELECT MAX(%1) FROM locationhistory h2 JOIN stockinventory s2 ON "
                       "s2.stockinventory_id=h2.cause_id AND s2.area_id=0 WHERE h2.location_id=%2 AND h2.cause=2 AND "
                       "NOT EXISTS (SELECT 1 FROM locationhistoryproducts l2 WHERE "
                       "l2.locationhistory_id=h2.locationhistory_id AND l2.product_id=%3) AND NOT EXISTS (SELECT 1 "
                       "FROM ravel_localchanges c2 WHERE c2.tablename='locationhistory' AND "
                       "c2.rowkey=h2.locationhistory_id))")
            .arg(setTime(QStringLiteral("h2"), QStringLiteral("h2")), location, product);
    return QStringLiteral("(SELECT MAX(t) FROM (SELECT %1 AS t UNION ALL SELECT %2))").arg(lined, unlined);
}

// What this device moved of a product at the location of stock set
// `quantity_id` after the scan of the check whose completion is its latest
// unsent set there (counted since `when`), before that completion: its
// lines are still to go up, and the completion's figure holds them on top
// of the count, not in it. Of those, the ones no later set the server holds
// was made after (settleUnder takes those off): they stay on top of that
// set should the completion give way to it. A planogram area's completion
// has no lines: the sales and placements of this device it took in after
// the scan (before its set was written), made not before the later set
// that the server's row stamped `seen` holds; none once this device asked
// the check's copy, whose put-back puts them back (standOnAreaCopy).
bool ownOnTopOfCheck(sqlite3 *handle, qint64 quantity_id, qint64 product_id, const QString &when, qint64 *moved,
                     QString *error, const QString &seen = QString())
{
    *moved = 0;
    QVector<QVariant> row;
    if (!readRow(handle,
                 QStringLiteral(
                     "WITH s AS (SELECT l.locationhistoryproduct_id AS id, h.cause AS cause, h.cause_id AS checkid, "
                     "h.location_id AS loc FROM locations lo JOIN locationhistory h ON h.location_id=lo.location_id AND "
                     "h.cause IN %1 JOIN locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id AND "
                     "l.product_id=?2 JOIN ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
                     "c.rowkey=l.locationhistoryproduct_id AND c.inserted=1 WHERE lo.quantity_id=?1 AND "
                     "lo.quantity_id<>0 ORDER BY l.locationhistoryproduct_id DESC LIMIT 1) "
                     "SELECT IFNULL(SUM(IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)), 0) FROM s JOIN "
                     "locationhistory h ON h.location_id=s.loc AND h.cause NOT IN %1 JOIN locationhistoryproducts l ON "
                     "l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 AND l.locationhistoryproduct_id<s.id "
                     "JOIN ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
                     "c.rowkey=l.locationhistoryproduct_id AND c.inserted=1 WHERE s.cause=2 AND l.created>=?3 AND "
                     "%2>=?3 AND NOT %3 AND NOT IFNULL(%4<%5, 0)")
                     .arg(QLatin1String(kSetCauses), lineTime(QStringLiteral("l")),
                          heldByScan(QStringLiteral("s.checkid"), QStringLiteral("l.locationhistoryproduct_id")),
                          ownTime(lineTime(QStringLiteral("l"))),
                          laterServerSet(QStringLiteral("s.loc"), QStringLiteral("?2"),
                                         QStringLiteral("l.locationhistoryproduct_id"))),
                 {quantity_id, product_id, when}, &row, error)
        || row.size() != 1)
        return false;
    *moved = row.at(0).toLongLong();
    const QString counted = QStringLiteral(
        "EXISTS (SELECT 1 FROM stockinventory si JOIN quantitytags ct ON ct.quantity_id=si.confirmedquantity_id AND "
        "ct.status=0 AND ct.productinstance_id=pi.productinstance_id WHERE si.area_id=ar.area_id AND si.area_id<>0 AND "
        "si.status=8)");
    if (!readRow(handle,
                 QStringLiteral(
                     "SELECT (SELECT -COUNT(DISTINCT pi.productinstance_id) FROM quantitytags qt JOIN productinstances pi "
                     "ON pi.productinstance_id=qt.productinstance_id AND pi.product_id=?2 LEFT JOIN transponders t ON "
                     "t.transponder_id=pi.transponder_id JOIN ravel_localchanges pc ON pc.tablename='productinstances' AND "
                     "pc.rowkey=pi.productinstance_id AND pc.change_id<b.prevchange WHERE qt.quantity_id=?1 AND "
                     "(pi.status<>0 OR t.status<>0) AND %1>=?3 AND %1>=?4 AND %2)+(SELECT COUNT(DISTINCT "
                     "pi.productinstance_id) FROM quantitytags qt JOIN productinstances pi ON "
                     "pi.productinstance_id=qt.productinstance_id AND pi.product_id=?2 AND pi.status=0 JOIN ravel_localchanges "
                     "tc ON tc.tablename='quantitytags' AND tc.rowkey=qt.quantitytag_id AND tc.change_id<b.prevchange WHERE "
                     "qt.quantity_id=?1 AND qt.status=0 AND qt.modified>?3 AND qt.modified>=?4 AND NOT %2) FROM areas ar "
                     "JOIN ravel_localcounts b ON b.tablename=%3 AND b.rowkey=(SELECT MIN(r.%4) FROM quantityproducts r "
                     "WHERE r.quantity_id=?1 AND r.product_id=?2) WHERE ar.actualquantity_id=?1 AND "
                     "ar.actualquantity_id<>0 AND b.prevchange IS NOT NULL AND NOT EXISTS (SELECT 1 FROM stockinventory "
                     "si JOIN ravel_localstepasked sa ON sa.stockinventory_id=si.stockinventory_id WHERE "
                     "si.area_id=ar.area_id AND si.area_id<>0 AND si.status=8 AND (SELECT MAX(sq.modified) FROM "
                     "quantityproducts sq WHERE sq.quantity_id IN (si.scan1quantity_id, si.scan2quantity_id) AND "
                     "sq.quantity_id<>0)=?3)")
                     .arg(soldAt(), counted, literal(QLatin1String(kCounted)), key()),
                 {quantity_id, product_id, when, seen}, &row, error))
        return false;
    if (!row.isEmpty())
        *moved += row.at(0).toLongLong();
    return fits(*moved);
}

// The unsent lines `lines` names (a WITH clause of x(id, entry, v)) move
// v less from now on (nothing, where v is what the line moved), and their
// entries that much less.
bool moveNothing(sqlite3 *handle, const QString &lines, const QVariantList &binds, QString *error)
{
    return step(handle,
                lines + QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+(SELECT SUM(v) "
                                       "FROM x WHERE x.entry=locationhistory.locationhistory_id), "
                                       "variance=IFNULL(new_quantity, 0)-IFNULL(old_quantity, 0)-(SELECT SUM(v) FROM x "
                                       "WHERE x.entry=locationhistory.locationhistory_id) WHERE "
                                       "locationhistory_id IN (SELECT entry FROM x) AND EXISTS (SELECT 1 FROM "
                                       "ravel_localchanges WHERE tablename='locationhistory' AND "
                                       "rowkey=locationhistory.locationhistory_id AND inserted=1)"),
                binds, error)
           && step(handle,
                   lines + QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=CASE WHEN (SELECT x.v FROM x "
                                          "WHERE x.id=locationhistoryproduct_id)=IFNULL(new_quantity, "
                                          "0)-IFNULL(old_quantity, 0) THEN new_quantity ELSE IFNULL(old_quantity, "
                                          "0)+(SELECT x.v FROM x WHERE x.id=locationhistoryproduct_id) END, "
                                          "variance=IFNULL(new_quantity, 0)-IFNULL(old_quantity, 0)-(SELECT x.v FROM x "
                                          "WHERE x.id=locationhistoryproduct_id) WHERE locationhistoryproduct_id IN "
                                          "(SELECT id FROM x)"),
                   binds, error);
}

// How many units of unsent line `u` of settleUnder are the leaving of
// tagged items the latest set the server holds there never counted (SQL,
// at most what the line took; each item judged alone): a check's
// scan, before the line, that held no live tag of them though they were
// at the location then, and whose confirmed figure is its tags alone (a
// unit counted by hand may be one of them), that left by the line: sold
// as it was made, or packed into the shipment of the location it moved
// for, whenever the line was made. Their leaving is not on top of that
// set, which never held them. An item back from a shipment of the
// location cancelled after the scan (the server's cancel) came back on top
// of the set: its leaving is on top too. Judged once the download's pages
// of shipments and tags are in (setShipmentPagesAhead).
QString uncountedLeaving()
{
    if (shipmentPagesAhead().load())
        return QStringLiteral("0");
    const QString scanAt = setTime(QStringLiteral("ch"), QStringLiteral("ch"));
    // Of the tagged items the line took (n of them the scan never
    // counted), the others' leaving stays on top. A line that took more
    // than its tagged items comes off only when the uncounted are all it
    // took, as a whole; so does a line of this device's whose check's copy
    // awaits its put-back here, which judges its missed items itself.
    return QStringLiteral(
               "(CASE WHEN u.v<0 THEN IFNULL((SELECT MAX((SELECT CASE WHEN -u.v<=k.t AND NOT EXISTS (SELECT 1 FROM "
               "ravel_scanheld pb WHERE pb.checkid=cs.stockinventory_id AND pb.line=%6) THEN MIN(k.n, MAX(0, "
               "-u.v-(k.t-k.n))) "
               "WHEN k.n>=-u.v THEN -u.v ELSE 0 END FROM (SELECT COUNT(DISTINCT pi.productinstance_id) AS t, "
               "COUNT(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM "
               "quantitytags sc WHERE sc.quantity_id IN (cs.confirmedquantity_id, cs.scan1quantity_id, "
               "cs.scan2quantity_id) AND sc.quantity_id<>0 AND sc.status=0 AND "
               "sc.productinstance_id=pi.productinstance_id) AND NOT EXISTS (SELECT 1 FROM locationhistory ah JOIN "
               "locationhistoryproducts al ON al.locationhistory_id=ah.locationhistory_id WHERE "
               "ah.location_id=u.loc AND ah.cause NOT IN %4 AND al.product_id=u.pid AND "
               "IFNULL(al.new_quantity, 0)>IFNULL(al.old_quantity, 0) AND al.created=qt.created AND %5>=%1) AND NOT "
               "EXISTS (SELECT 1 FROM shipments sh JOIN quantitytags st ON st.quantity_id=sh.quantity_id AND "
               "st.productinstance_id=pi.productinstance_id JOIN shipmenthistory hh ON hh.shipment_id=sh.shipment_id "
               "AND hh.shipmentstatus_id=6 WHERE sh.sender=u.loc AND hh.created>=%1 AND NOT EXISTS (SELECT 1 FROM "
               "ravel_localchanges hc WHERE hc.tablename='shipmenthistory' AND "
               "hc.rowkey=hh.shipmenthistory_id)) THEN pi.productinstance_id END) AS n FROM "
               "locations lo JOIN quantitytags qt ON qt.quantity_id=lo.quantity_id JOIN productinstances pi ON "
               "pi.productinstance_id=qt.productinstance_id AND pi.product_id=u.pid LEFT JOIN transponders t ON "
               "t.transponder_id=pi.transponder_id WHERE lo.location_id=u.loc AND "
               "lo.quantity_id<>0 AND (((pi.status<>0 OR t.status<>0) AND %3=u.made) OR EXISTS (SELECT 1 FROM "
               "locationhistory uh JOIN shipments us ON us.shipment_id=uh.cause_id AND us.sender=u.loc AND "
               "us.quantity_id<>0 JOIN quantitytags ut ON ut.quantity_id=us.quantity_id AND "
               "ut.productinstance_id=pi.productinstance_id WHERE uh.locationhistory_id=u.entry AND uh.cause=1))) k))"
               " FROM locationhistory ch JOIN stockinventory cs ON "
               "cs.stockinventory_id=ch.cause_id AND cs.area_id=0 AND cs.confirmedquantity_id<>0 WHERE "
               "ch.location_id=u.loc AND ch.cause=2 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges cc WHERE "
               "cc.tablename='locationhistory' AND cc.rowkey=ch.locationhistory_id) AND %1<=u.at AND "
               "IFNULL(%2, '')<=%1 AND IFNULL((SELECT SUM(cq.total) FROM quantityproducts cq WHERE "
               "cq.quantity_id=cs.confirmedquantity_id AND cq.product_id=u.pid), 0)<=(SELECT COUNT(DISTINCT "
               "c.productinstance_id) FROM quantitytags c JOIN productinstances cp ON "
               "cp.productinstance_id=c.productinstance_id AND cp.product_id=u.pid WHERE "
               "c.quantity_id=cs.confirmedquantity_id AND c.status=0)), 0) ELSE 0 END)")
        .arg(scanAt, laterServerSet(QStringLiteral("u.loc"), QStringLiteral("u.pid"), QStringLiteral("u.id")), soldAt(),
             QLatin1String(kSetCauses), lineTime(QStringLiteral("al")), QLatin1String(kAwaitsPutBack));
}

// The movements this device made (its lines no message carried yet) that
// a set the server holds was made after, whenever its line arrives: the set
// counted the shelf without them. They come off the count; their lines move
// nothing from then on (the set's line is where the count went), and their
// entries that much less. In proportion to the unsent lines. Of a leaving
// after a check's scan, only the units of the items the scan never counted
// come off (uncountedLeaving); the rest stays on top.
bool settleUnder(sqlite3 *handle, QString *error)
{
    // Only where the server holds a set made since this device's first
    // unsent movement, or a check whose scan came before an unsent movement
    // at its location (uncountedLeaving): looked for in the entries, which
    // are few.
    QVector<QVariant> any;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM locationhistory h WHERE h.cause IN %1 AND h.created>=%2 AND "
                                "NOT EXISTS (SELECT 1 FROM ravel_localchanges c2 WHERE c2.tablename='locationhistory' AND "
                                "c2.rowkey=h.locationhistory_id)) OR EXISTS (SELECT 1 FROM ravel_localchanges c JOIN "
                                "locationhistory e ON e.locationhistory_id=c.rowkey AND e.cause NOT IN %1 JOIN "
                                "locationhistory h ON h.location_id=e.location_id AND h.cause=2 WHERE "
                                "c.tablename='locationhistory' AND c.inserted=1 AND %3>=%4 AND NOT EXISTS (SELECT 1 "
                                "FROM ravel_localchanges c2 WHERE c2.tablename='locationhistory' AND "
                                "c2.rowkey=h.locationhistory_id))")
                     .arg(QLatin1String(kSetCauses),
                          ownTime(QStringLiteral("(SELECT MIN(%1) FROM ravel_localchanges c JOIN locationhistory e ON "
                                                 "e.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND "
                                                 "c.inserted=1)")
                                      .arg(lineTime(QStringLiteral("e")))),
                          ownTime(lineTime(QStringLiteral("e"))), setTime(QStringLiteral("h"), QStringLiteral("h"))),
                 {}, &any, error))
        return false;
    if (any.isEmpty() || any.at(0).toLongLong() == 0)
        return true;
    const QString k = key();
    const QString lines = QStringLiteral(
        "WITH u AS (SELECT l.locationhistoryproduct_id AS id, l.locationhistory_id AS entry, h.location_id AS loc, "
        "l.product_id AS pid, %3 AS at, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) AS v, l.created AS made "
        "FROM ravel_localchanges c JOIN locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey JOIN "
        "locationhistory h ON h.locationhistory_id=l.locationhistory_id AND h.cause NOT IN %1 WHERE "
        "c.tablename='locationhistoryproducts' AND c.inserted=1 AND l.new_quantity IS NOT l.old_quantity), "
        "w AS (SELECT u.id, u.entry, u.loc, u.pid, u.at, u.made, CASE WHEN u.at<%2 THEN u.v ELSE -%4 END AS v FROM u), "
        "x AS (SELECT * FROM w WHERE w.v<>0) ")
                              .arg(QLatin1String(kSetCauses),
                                   laterServerSet(QStringLiteral("u.loc"), QStringLiteral("u.pid"), QStringLiteral("u.id")),
                                   ownTime(lineTime(QStringLiteral("l"))), uncountedLeaving());
    struct Under
    {
        qint64 row, moved;
    };
    QVector<Under> unders;
    {
        const QString sql =
            lines + QStringLiteral("SELECT (SELECT MIN(r.%1) FROM locations lo JOIN quantityproducts r ON "
                                   "r.quantity_id=lo.quantity_id AND r.product_id=x.pid WHERE lo.location_id=x.loc AND "
                                   "lo.quantity_id<>0), SUM(CASE WHEN EXISTS (SELECT 1 FROM locationhistoryproducts l3 "
                                   "JOIN locationhistory h3 ON h3.locationhistory_id=l3.locationhistory_id AND "
                                   "h3.location_id=x.loc AND h3.cause IN %2 JOIN ravel_localchanges c3 ON "
                                   "c3.tablename='locationhistoryproducts' AND c3.rowkey=l3.locationhistoryproduct_id AND "
                                   "c3.inserted=1 WHERE l3.product_id=x.pid AND l3.locationhistoryproduct_id>x.id) THEN 0 "
                                   "ELSE x.v END) FROM x GROUP BY x.loc, x.pid")
                        .arg(k, QLatin1String(kSetCauses));
        if (!readPairs(handle, sql, &unders, error))
            return false;
    }
    if (unders.isEmpty())
        return true;
    const QString record = literal(QLatin1String(kCounted));
    for (const Under &u : qAsConst(unders)) {
        if (u.moved == 0)
            continue;
        // Off the count where the movement has not gone up with it. One
        // made before a set of this device's still to go up is in that set's
        // figure, not on top of it: whether the set stands or gave way, it
        // moves the count no further. One made after such a set is off it
        // too: that set gives way to the later one it is under.
        QVector<QVariant> row;
        if (!readRow(handle,
                     QStringLiteral("SELECT r.total, r.tagged FROM quantityproducts r JOIN ravel_localchanges c ON "
                                    "c.tablename=%1 AND c.rowkey=r.%2 LEFT JOIN ravel_localcounts b ON b.tablename=%1 "
                                    "AND b.rowkey=r.%2 WHERE r.%2=? AND IFNULL(b.sentstate, 0)<>2")
                         .arg(record, k),
                     {u.row}, &row, error))
            return false;
        if (row.size() != 2)
            continue;
        qint64 total = 0, ours[3];
        if (!sum(row.at(0).toLongLong(), -u.moved, &total))
            continue;
        split(total, row.at(1).toLongLong(), ours);
        if (!step(handle, QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                  {ours[0], ours[1], ours[2], u.row}, error))
            return false;
        qDebug() << "CountMovements: quantityproducts" << u.row << "moved" << u.moved
                 << "before a set the server holds: under it, now" << ours[0];
    }
    return moveNothing(handle, lines, {}, error);
}

// The sales of a planogram area's items this device made (not sent yet)
// that a set made after them counted (its live tag of the item, written
// since the sale by another device; or, where the sale retired the item's
// row here, the area's tags of the product the server's rows hold since,
// as met (noteAreaTags); and the area's count moved from what
// this device knew: countedserver of a row that is no set) are under that
// set: they come off the movement of the area's count, once (the record
// keeps how many, in countedadd of a row that is no set). A sale made
// knowing that tag as it is (noteAreaSale) is on top of it, whatever the
// clocks say. A check's completion counts as of its scan: a sale after
// the scan stays on top. Whether the sale moved the area is this device's
// row of it. This device's shipments of the area's items are under such a
// set as its sales are. Only while such sales or shipments wait.
bool settleAreaSales(sqlite3 *handle, QString *error)
{
    QVector<QVariant> any;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges c JOIN productinstances pi ON "
                                "pi.productinstance_id=c.rowkey AND pi.status<>0 WHERE c.tablename='productinstances') "
                                "OR EXISTS (SELECT 1 FROM ravel_localchanges c JOIN locationhistory h ON "
                                "h.locationhistory_id=c.rowkey AND h.cause=1 WHERE c.tablename='locationhistory' AND "
                                "c.inserted=1)"),
                 {}, &any, error))
        return false;
    if (any.isEmpty() || any.at(0).toLongLong() == 0)
        return true;
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    const QString sql = QStringLiteral(
        "SELECT r.%1, (SELECT COUNT(DISTINCT pi.productinstance_id) FROM ravel_localchanges pc JOIN productinstances pi "
        "ON pi.productinstance_id=pc.rowkey AND pi.product_id=r.product_id AND pi.status<>0 WHERE "
        "pc.tablename='productinstances' AND EXISTS (SELECT 1 FROM quantitytags qt WHERE qt.quantity_id=r.quantity_id "
        "AND qt.productinstance_id=pi.productinstance_id AND qt.status=0 AND qt.modified>%2 AND qt.modified>IFNULL((SELECT "
        "n.seen FROM ravel_areaheld n WHERE n.item=pi.productinstance_id), '') AND NOT EXISTS (SELECT 1 "
        "FROM ravel_localchanges tc WHERE tc.tablename='quantitytags' AND tc.rowkey=qt.quantitytag_id) OR "
        "qt.quantity_id=r.quantity_id AND qt.productinstance_id=pi.productinstance_id AND EXISTS (SELECT 1 FROM "
        "ravel_localchanges tc WHERE tc.tablename='quantitytags' AND tc.rowkey=qt.quantitytag_id) AND EXISTS (SELECT 1 "
        "FROM ravel_areaseen n WHERE n.quantity_id=r.quantity_id AND n.product_id=r.product_id AND n.seen>%2 AND "
        "n.seen>IFNULL((SELECT h.seen FROM ravel_areaheld h WHERE h.item=pi.productinstance_id), ''))) AND NOT EXISTS "
        "(SELECT 1 FROM stockinventory si JOIN quantitytags ct ON ct.quantity_id=si.confirmedquantity_id AND "
        "ct.productinstance_id=pi.productinstance_id AND ct.status=0 WHERE si.area_id=ar.area_id AND si.status=8 AND "
        "si.confirmedquantity_id<>0 AND si.modified>=pi.modified AND IFNULL((SELECT MAX(sq.modified) FROM "
        "quantityproducts sq WHERE sq.quantity_id IN (si.scan1quantity_id, si.scan2quantity_id) AND "
        "sq.quantity_id<>0), si.modified)<=pi.modified))+(SELECT COUNT(DISTINCT h.locationhistory_id||':'||"
        "qt.productinstance_id) %4), b.countedadd, IFNULL(r.total, 0), IFNULL(r.tagged, 0), "
        "IFNULL(CASE WHEN b.sentstate=2 THEN b.sent_total ELSE b.base_total END, 0) FROM areas ar CROSS JOIN "
        "quantityproducts r ON r.quantity_id=ar.actualquantity_id CROSS JOIN ravel_localchanges c ON c.tablename=%3 AND "
        "c.rowkey=r.%1 AND c.inserted=0 AND c.changedcolumns<>-1 CROSS JOIN ravel_localcounts b ON b.tablename=%3 AND "
        "b.rowkey=r.%1 AND b.countedat IS NULL AND b.countedserver IS NOT NULL WHERE ar.actualquantity_id<>0 AND NOT "
        "EXISTS (SELECT 1 FROM "
        "quantityproducts o WHERE o.quantity_id=r.quantity_id AND o.product_id=r.product_id AND o.%1<r.%1)")
                            .arg(k, ownTime(QStringLiteral("pi.modified")), record,
                                 // This device's shipments of the area's items, under a set whose
                                 // tag of the item another device wrote since, unless the shipment
                                 // knew that tag as it is (noteAreaSale).
                                 areaShipments(QStringLiteral("r.quantity_id"), QStringLiteral("r.product_id"),
                                               QStringLiteral("hc.tablename='locationhistory' AND hc.inserted=1 AND "
                                                              "l.locationhistory_id=hc.rowkey AND "
                                                              "l.product_id=r.product_id AND (EXISTS (SELECT 1 FROM "
                                                              "quantitytags tq WHERE tq.quantity_id=r.quantity_id AND "
                                                              "tq.productinstance_id=qt.productinstance_id AND "
                                                              "tq.modified>%1 AND tq.modified>IFNULL((SELECT n.seen "
                                                              "FROM ravel_areaheld n WHERE "
                                                              "n.item=qt.productinstance_id), '') AND NOT EXISTS (SELECT 1 FROM "
                                                              "ravel_localchanges tc WHERE tc.tablename='quantitytags' "
                                                              "AND tc.rowkey=tq.quantitytag_id)) OR EXISTS (SELECT 1 "
                                                              "FROM ravel_areaseen n WHERE n.quantity_id=r.quantity_id "
                                                              "AND n.product_id=r.product_id AND n.seen>%1))")
                                                   .arg(ownTime(lineTime(QStringLiteral("h")))),
                                               QStringLiteral("FROM ravel_localchanges hc JOIN")));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return false;
    }
    struct Row
    {
        qint64 key, under, taken, total, tagged, base;
    };
    QVector<Row> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row r{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2),
              sqlite3_column_int64(stmt, 3), sqlite3_column_int64(stmt, 4), sqlite3_column_int64(stmt, 5)};
        if (r.under != r.taken)
            rows.append(r);
    }
    sqlite3_finalize(stmt);
    for (const Row &r : qAsConst(rows)) {
        // Never more back than the sales took off.
        const qint64 back = qMin(r.under - r.taken, qMax<qint64>(0, r.base - r.total));
        qint64 total = 0, ours[3];
        if (back == 0 || !sum(r.total, back, &total))
            continue;
        split(total, r.tagged, ours);
        if (!step(handle, QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                  {ours[0], ours[1], ours[2], r.key}, error)
            || !step(handle,
                     QStringLiteral("UPDATE ravel_localcounts SET countedadd=? WHERE tablename=%1 AND rowkey=?").arg(record),
                     {r.taken + back, r.key}, error))
            return false;
        qDebug() << "CountMovements: quantityproducts" << r.key << "sold" << back
                 << "before a set of its planogram area: under it, now" << ours[0];
    }
    return true;
}

// The tags this device placed in a planogram area (their rows not sent
// yet) that a completed check of the area, scanned after them by another
// device that could not know them, did not count: the check's set leaves
// them out of the area. Each tag's row is retired and the area's count of
// its product comes off by one, once (the retired row is no placement any
// more). A tag the check did count is in its figure already: its row here
// goes where the server holds the check's row of it. Only where the area's
// row is no set of this device's (a set it made since includes the tag).
bool settleAreaPlacements(sqlite3 *handle, QString *error)
{
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    const QString sql = QStringLiteral(
        "SELECT qt.quantitytag_id, r.%1, IFNULL(r.total, 0), IFNULL(r.tagged, 0) FROM ravel_localchanges tc JOIN "
        "quantitytags qt ON qt.quantitytag_id=tc.rowkey AND qt.status=0 JOIN areas ar ON "
        "ar.actualquantity_id=qt.quantity_id AND ar.actualquantity_id<>0 JOIN productinstances pi ON "
        "pi.productinstance_id=qt.productinstance_id AND pi.status=0 LEFT JOIN transponders t ON "
        "t.transponder_id=pi.transponder_id JOIN quantityproducts r ON r.quantity_id=qt.quantity_id AND "
        "r.product_id=pi.product_id LEFT JOIN ravel_localcounts b ON b.tablename=%2 AND b.rowkey=r.%1 WHERE "
        "tc.tablename='quantitytags' AND IFNULL(t.status, 0)=0 AND b.countedat IS NULL AND NOT EXISTS (SELECT 1 FROM "
        "quantityproducts o WHERE o.quantity_id=r.quantity_id AND o.product_id=r.product_id AND o.%1<r.%1) AND EXISTS "
        "(SELECT 1 FROM ravel_localchanges rc WHERE rc.tablename=%2 AND rc.rowkey=r.%1) AND EXISTS (SELECT 1 FROM "
        "stockinventory si WHERE si.area_id=ar.area_id AND si.area_id<>0 AND si.status=8 AND "
        "si.confirmedquantity_id<>0 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges sc WHERE "
        "sc.tablename='stockinventory' AND sc.rowkey=si.stockinventory_id) AND (SELECT MAX(sq.modified) FROM "
        "quantityproducts sq WHERE sq.quantity_id IN (si.scan1quantity_id, si.scan2quantity_id) AND "
        "sq.quantity_id<>0)>%3 AND (NOT EXISTS (SELECT 1 FROM quantitytags ct WHERE "
        "ct.quantity_id=si.confirmedquantity_id AND ct.status=0 AND ct.productinstance_id=pi.productinstance_id) OR "
        "EXISTS (SELECT 1 FROM quantitytags ot WHERE ot.quantity_id=qt.quantity_id AND "
        "ot.productinstance_id=qt.productinstance_id AND ot.status=0 AND ot.quantitytag_id<>qt.quantitytag_id))) "
        "ORDER BY qt.quantitytag_id")
                            .arg(k, record, ownTime(QStringLiteral("qt.modified")));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    struct Placed
    {
        qint64 tag, row;
    };
    QVector<Placed> placed;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        placed.append({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)});
    sqlite3_finalize(stmt);
    for (const Placed &p : qAsConst(placed)) {
        QVector<QVariant> row;
        if (!readRow(handle,
                     QStringLiteral("SELECT IFNULL(total, 0), IFNULL(tagged, 0) FROM quantityproducts WHERE %1=?").arg(k),
                     {p.row}, &row, error)
            || row.size() != 2)
            return false;
        qint64 ours[3];
        split(qMax<qint64>(0, row.at(0).toLongLong() - 1), row.at(1).toLongLong() - 1, ours);
        if (!step(handle, QStringLiteral("UPDATE quantitytags SET status=1 WHERE quantitytag_id=?"), {p.tag}, error)
            || !step(handle, QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                     {ours[0], ours[1], ours[2], p.row}, error))
            return false;
        qDebug() << "CountMovements: quantitytags" << p.tag
                 << "placed before the scan of a check of its area that did not count it: out of the area, "
                    "quantityproducts"
                 << p.row << "now" << ours[0];
    }
    return true;
}

// A set meets the server's value `server`: its line (the last unsent set
// line of the product at the location, and that line's entry) starts from
// where the server's chain ends, after this device's unsent lines before
// it (they go up first, from the server's count), and ends `shift` further,
// the movements made after the set. The line is the product's lowest row's
// (where its count is); another row of it (doubled by earlier versions)
// moves no line.
bool startFromServer(sqlite3 *handle, qint64 row, qint64 server, qint64 shift, QString *error, bool byOld = false)
{
    QVector<QVariant> found;
    const QString sql = QStringLiteral(
        "SELECT l.locationhistoryproduct_id, IFNULL(l.old_quantity, 0), IFNULL(l.new_quantity, 0), "
        "l.locationhistory_id, (SELECT IFNULL(SUM(CASE WHEN c2.rowkey IS NULL THEN IFNULL(o.total, 0) WHEN "
        "b2.sentstate=2 THEN IFNULL(b2.sent_total, 0) ELSE IFNULL(b2.base_total, 0) END), 0) FROM quantityproducts o "
        "LEFT JOIN ravel_localchanges c2 ON c2.tablename='quantityproducts' AND c2.rowkey=o.%1 LEFT JOIN "
        "ravel_localcounts b2 ON b2.tablename='quantityproducts' AND b2.rowkey=o.%1 WHERE o.quantity_id=r.quantity_id "
        "AND o.product_id=r.product_id AND o.%1<>r.%1), "
        // What this device's unsent lines of the product at the location
        // before it moved.
        "(SELECT IFNULL(SUM(IFNULL(p.new_quantity, 0)-IFNULL(p.old_quantity, 0)), 0) FROM locationhistoryproducts p "
        "JOIN locationhistory ph ON ph.locationhistory_id=p.locationhistory_id AND ph.location_id=lo.location_id JOIN "
        "ravel_localchanges pc ON pc.tablename='locationhistoryproducts' AND pc.rowkey=p.locationhistoryproduct_id AND "
        "pc.inserted=1 WHERE p.product_id=r.product_id AND p.locationhistoryproduct_id<l.locationhistoryproduct_id) "
        "FROM quantityproducts r JOIN locations lo ON "
        "lo.quantity_id=r.quantity_id AND "
        "lo.quantity_id<>0 JOIN locationhistory h ON h.location_id=lo.location_id AND h.cause IN %2 JOIN "
        "locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id AND l.product_id=r.product_id JOIN "
        "ravel_localchanges c ON c.tablename='locationhistoryproducts' AND c.rowkey=l.locationhistoryproduct_id AND "
        "c.inserted=1 WHERE r.%1=? AND NOT EXISTS (SELECT 1 FROM quantityproducts lw WHERE "
        "lw.quantity_id=r.quantity_id AND lw.product_id=r.product_id AND lw.%1<r.%1) ORDER BY "
        "l.locationhistoryproduct_id DESC LIMIT 1")
                            .arg(key(), QLatin1String(kSetCauses));
    if (!readRow(handle, sql, {row}, &found, error))
        return false;
    if (found.isEmpty())
        return true;
    const qint64 line = found.at(0).toLongLong(), old = found.at(1).toLongLong(), neu = found.at(2).toLongLong();
    const qint64 entry = found.at(3).toLongLong();
    // Where earlier versions left the product more than one row, the
    // server holds what its other rows hold too. `byOld`: the line starts
    // `server` further than it does.
    if (!sum(server, byOld ? old : found.at(4).toLongLong(), &server)
        || (!byOld && !sum(server, found.at(5).toLongLong(), &server)))
        return true;
    if (old == server && shift == 0)
        return true;
    return step(handle, keepSent(QStringLiteral("locationhistoryproducts"), QString::number(line)), {}, error)
           && step(handle, keepSent(QStringLiteral("locationhistory"), QString::number(entry)), {}, error)
           && step(handle,
                   QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=?, new_quantity=?, variance=?-? "
                                  "WHERE locationhistoryproduct_id=?"),
                   {server, neu + shift, neu + shift, server, line}, error)
           && step(handle,
                   QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+?, "
                                  "new_quantity=IFNULL(new_quantity, 0)+?, variance=IFNULL(new_quantity, 0)+?-"
                                  "IFNULL(old_quantity, 0)-? WHERE locationhistory_id=? AND EXISTS (SELECT 1 FROM "
                                  "ravel_localchanges WHERE tablename='locationhistory' AND rowkey=? AND inserted=1)"),
                   {server - old, shift, shift, server - old, entry, entry}, error);
}

bool asOwnWrites(sqlite3 *handle, const char *savepoint, const std::function<bool()> &body, QString *error);

// A set's row moves from `from` to `to` as it meets the server's count (or
// takes the movements made after it), and this device holds no unsent line
// of its product at its location (the set counted what it held here, so it
// wrote none): a line of that step goes into the location's last unsent
// entry of a set, stamped as that entry, so that the server's history
// records what the count's upload moves. The entry took the product at
// what the row held here (`held`): each of its ends moves by how far the
// step's end lies from that (a step from the server's count starts the
// entry where the server's chain of the location ends). As in
// startFromServer, on the product's lowest row; recorded as this device's
// own write.
bool lineForSet(sqlite3 *handle, qint64 row, qint64 held, qint64 from, qint64 to, QString *error)
{
    if (from == to)
        return true;
    QVector<QVariant> found;
    const QString sql = QStringLiteral(
        "SELECT h.locationhistory_id, r.product_id, (SELECT IFNULL(SUM(o.total), 0) FROM quantityproducts o WHERE "
        "o.quantity_id=r.quantity_id AND o.product_id=r.product_id AND o.%1<>r.%1), h.created, h.createdby, "
        "h.modified, h.modifiedby FROM quantityproducts r JOIN locations lo ON lo.quantity_id=r.quantity_id AND "
        "lo.quantity_id<>0 JOIN locationhistory h ON h.location_id=lo.location_id AND h.cause IN %2 JOIN "
        "ravel_localchanges c ON c.tablename='locationhistory' AND c.rowkey=h.locationhistory_id AND c.inserted<>0 "
        "WHERE r.%1=? AND NOT EXISTS (SELECT 1 FROM quantityproducts lw WHERE lw.quantity_id=r.quantity_id AND "
        "lw.product_id=r.product_id AND lw.%1<r.%1) AND NOT EXISTS (SELECT 1 FROM locationhistoryproducts l JOIN "
        "locationhistory lh ON lh.locationhistory_id=l.locationhistory_id AND lh.location_id=lo.location_id JOIN "
        "ravel_localchanges lc ON lc.tablename='locationhistoryproducts' AND lc.rowkey=l.locationhistoryproduct_id "
        "AND lc.inserted<>0 WHERE l.product_id=r.product_id) ORDER BY h.locationhistory_id DESC LIMIT 1")
                            .arg(key(), QLatin1String(kSetCauses));
    if (!readRow(handle, sql, {row}, &found, error))
        return false;
    if (found.isEmpty())
        return true;
    const qint64 entry = found.at(0).toLongLong();
    qint64 old = 0, neu = 0;
    if (!sum(from, found.at(2).toLongLong(), &old) || !sum(to, found.at(2).toLongLong(), &neu) || !fits(held))
        return true;
    qDebug() << "CountMovements: quantityproducts" << row << "set, its step from" << from << "to" << to
             << "takes a line in entry" << entry;
    return asOwnWrites(
        handle, "ravel_setline",
        [&] {
            return step(handle,
                        QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, "
                                       "old_quantity, new_quantity, variance, created, createdby, modified, modifiedby) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {entry, found.at(1), old, neu, neu - old, found.at(3), found.at(4), found.at(5), found.at(6)},
                        error)
                   && step(handle,
                           QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+?1, "
                                          "new_quantity=IFNULL(new_quantity, 0)+?2, "
                                          "variance=IFNULL(new_quantity, 0)+?2-IFNULL(old_quantity, 0)-?1 WHERE "
                                          "locationhistory_id=?3"),
                           {from - held, to - held, entry}, error);
        },
        error);
}

// The entry of the removal that correction entry `h` comes before (SQL):
// the next of the same record, user and time at its location, unsent here
// as the correction is, or not; NULL where it is not here, as for a line
// that came off or onto another device's correction. A correction raises
// the count (or, judged again, moves nothing); tags marked sold under a
// correction's cause lower it.
QString removalOf(const QString &h, bool unsent)
{
    return QStringLiteral("(SELECT th.locationhistory_id FROM locationhistory th WHERE th.location_id=%1.location_id "
                          "AND th.cause_id=%1.cause_id AND th.created=%1.created AND th.createdby=%1.createdby AND "
                          "th.locationhistory_id>%1.locationhistory_id AND th.cause=CASE %1.cause WHEN 9 THEN 3 WHEN 8 "
                          "THEN 1 ELSE th.cause END AND NOT %2 AND %3 EXISTS (SELECT 1 FROM "
                          "ravel_localchanges tc WHERE tc.tablename='locationhistory' AND "
                          "tc.rowkey=th.locationhistory_id AND tc.inserted<>0) ORDER BY th.locationhistory_id LIMIT 1)")
        .arg(h, isCorrection(QStringLiteral("th")), unsent ? QString() : QStringLiteral("NOT"));
}

// What correction line `l` (entry `h`) corrects up to (SQL): what its
// removal takes of the product; NULL where that is not here.
QString correctionTarget(const QString &h, const QString &l, bool unsent)
{
    return QStringLiteral("(SELECT IFNULL(tx.old_quantity, 0)-IFNULL(tx.new_quantity, 0) FROM locationhistoryproducts tx "
                          "WHERE tx.locationhistory_id=%1 AND tx.product_id=%2.product_id AND IFNULL(tx.new_quantity, "
                          "0)<IFNULL(tx.old_quantity, 0) ORDER BY tx.locationhistoryproduct_id LIMIT 1)")
        .arg(removalOf(h, unsent), l);
}

// Whether line `m` (entry `mh`) belongs to correction line `l` (entry
// `h`, another device's) or comes after it (SQL): stamped later, or at
// its time its removal's, a line of its cause (what came off it or onto
// it since) or `own` (this device's).
QString afterCorrection(const QString &mh, const QString &m, const QString &h, const QString &l, const QString &own)
{
    return QStringLiteral("(%1>%2 OR (%1=%2 AND (%3.cause=%4.cause OR %5 OR %3.locationhistory_id=%6)))")
        .arg(lineTime(m), lineTime(l), mh, h, own, removalOf(h, false));
}

// A correction of removal line `line` (this device's, unsent) from `from`
// up to `to`, as the pages write one: an entry of its own of the
// correction cause of the removal's, of its record, user and time,
// recorded as this device's own write so that it goes up with the removal.
bool raiseRemoval(sqlite3 *handle, qint64 line, qint64 from, qint64 to, QString *error)
{
    QVector<QVariant> r;
    if (!readRow(handle,
                 QStringLiteral("SELECT h.location_id, CASE h.cause WHEN 1 THEN 8 WHEN 3 THEN 9 ELSE 7 END, h.cause_id, "
                                "h.created, h.createdby, h.modified, h.modifiedby, l.product_id, l.created, l.createdby, "
                                "l.modified, l.modifiedby FROM locationhistoryproducts l JOIN locationhistory h ON "
                                "h.locationhistory_id=l.locationhistory_id WHERE l.locationhistoryproduct_id=?"),
                 {line}, &r, error))
        return false;
    if (r.size() != 12)
        return true;
    qDebug() << "CountMovements: removal line" << line << "of a count a check held short of its items: corrected from"
             << from << "to" << to << "first";
    return asOwnWrites(
        handle, "ravel_raise",
        [&] {
            return step(handle,
                        QStringLiteral("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, "
                                       "new_quantity, variance, created, createdby, modified, modifiedby) VALUES (?, ?, "
                                       "?, ?, ?, ?, ?, ?, ?, ?)"),
                        {r.at(0), r.at(1), r.at(2), from, to, to - from, r.at(3), r.at(4), r.at(5), r.at(6)}, error)
                   && step(handle,
                           QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, "
                                          "old_quantity, new_quantity, variance, created, createdby, modified, "
                                          "modifiedby) VALUES (last_insert_rowid(), ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {r.at(7), from, to, to - from, r.at(8), r.at(9), r.at(10), r.at(11)}, error);
        },
        error);
}

// The corrections this device made of a product at the location of stock
// set `quantity_id` (its unsent lines), judged again on the count after
// every movement that reached it (`server`, then its own lines in order): a
// count below zero or already holding what went is not corrected, one
// short of it is corrected by what it lacks. `own`: the movement of the
// count the server does not hold yet; the first lines that make up the
// rest went up with the count (their history did not) and were judged on
// the server's count already: they stay as they are. `delta` tells how
// much that moves the count.
bool rejudgeCorrections(sqlite3 *handle, qint64 quantity_id, qint64 product_id, qint64 server, qint64 own,
                        qint64 *delta, QString *error)
{
    *delta = 0;
    struct Line
    {
        qint64 id, entry, old, neu;
        bool correction;
        qint64 target, later, found;
    };
    QVector<Line> lines;
    {
        sqlite3_stmt *stmt = nullptr;
        // A line that takes a needless correction off, or puts back onto
        // another device's what it lacked, is a movement. A correction
        // comes before its removal's entry and corrects up to what that
        // takes, on the count as of its time: the server's movements
        // stamped after it, which it was not made knowing, are on top of
        // it (none are where a set came after it).
        const QString serverLine = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM ravel_localchanges xc WHERE xc.tablename='locationhistoryproducts' AND "
            "xc.rowkey=x.locationhistoryproduct_id AND xc.inserted<>0)");
        const QString unknown =
            QStringLiteral(
                "CASE WHEN NOT EXISTS (SELECT 1 FROM locationhistory xh JOIN locationhistoryproducts x ON "
                "x.locationhistory_id=xh.locationhistory_id AND x.product_id=l.product_id WHERE "
                "xh.location_id=lo.location_id AND xh.cause IN %1 AND %2>%3) THEN (SELECT "
                "IFNULL(SUM(IFNULL(x.new_quantity, 0)-IFNULL(x.old_quantity, 0)), 0) FROM locationhistory xh JOIN "
                "locationhistoryproducts x ON x.locationhistory_id=xh.locationhistory_id AND x.product_id=l.product_id "
                "WHERE xh.location_id=lo.location_id AND %2>%3 AND %4 AND NOT %5) ELSE 0 END")
                .arg(QLatin1String(kSetCauses), lineTime(QStringLiteral("x")), lineTime(QStringLiteral("l")), serverLine,
                     knownTo(QStringLiteral("x"), QStringLiteral("l.locationhistoryproduct_id")));
        // The latest whole-location check the server holds at the
        // location, scanned before the line.
        const QString check = QStringLiteral(
                                  "(SELECT ch.cause_id FROM locationhistory ch JOIN stockinventory cs ON "
                                  "cs.stockinventory_id=ch.cause_id AND cs.area_id=0 WHERE ch.location_id=lo.location_id "
                                  "AND ch.cause=2 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges cc WHERE "
                                  "cc.tablename='locationhistory' AND cc.rowkey=ch.locationhistory_id) AND %1<=%2 ORDER "
                                  "BY %1 DESC, ch.locationhistory_id DESC LIMIT 1)")
                                  .arg(setTime(QStringLiteral("ch"), QStringLiteral("ch")), lineTime(QStringLiteral("l")));
        const QString sql =
            QStringLiteral(
                "SELECT l.locationhistoryproduct_id, l.locationhistory_id, IFNULL(l.old_quantity, 0), "
                "IFNULL(l.new_quantity, 0), %1 AND %2 IS NOT NULL, CASE WHEN %1 THEN IFNULL(%2, 0) ELSE 0 END, %3, "
                "IFNULL(%4, 0) FROM "
                "locations lo JOIN locationhistory h ON h.location_id=lo.location_id JOIN locationhistoryproducts l ON "
                "l.locationhistory_id=h.locationhistory_id AND l.product_id=?2 JOIN ravel_localchanges c ON "
                "c.tablename='locationhistoryproducts' AND c.rowkey=l.locationhistoryproduct_id AND c.inserted=1 "
                "WHERE lo.quantity_id=?1 AND lo.quantity_id<>0 ORDER BY l.locationhistoryproduct_id")
                .arg(isCorrection(QStringLiteral("h"), QStringLiteral("l")),
                     correctionTarget(QStringLiteral("h"), QStringLiteral("l"), true), unknown,
                     foundTaken(QStringLiteral("l"), QStringLiteral("h"), check));
        int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(stmt, 1, quantity_id);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(stmt, 2, product_id);
        bool any = false;
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            lines.append({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2),
                          sqlite3_column_int64(stmt, 3), sqlite3_column_int(stmt, 4) != 0,
                          sqlite3_column_int64(stmt, 5), sqlite3_column_int64(stmt, 6),
                          qMin(sqlite3_column_int64(stmt, 7), sqlite3_column_int64(stmt, 2) - sqlite3_column_int64(stmt, 3))});
            any = any || lines.last().correction || lines.last().found > 0;
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            return false;
        }
        if (!any)
            return true;
    }
    // The lines the server's count holds: the first whose movements add
    // up to what it holds of them (none where no such lines are found).
    qint64 held = -own;
    for (const Line &l : qAsConst(lines))
        held += l.neu - l.old;
    int heldLines = 0;
    if (held != 0) {
        qint64 prefix = 0;
        heldLines = -1;
        for (int i = 0; i < lines.size() && heldLines < 0; ++i) {
            prefix += lines.at(i).neu - lines.at(i).old;
            if (prefix == held)
                heldLines = i + 1;
        }
        if (heldLines < 0)
            heldLines = 0;
    }
    qint64 at = server;
    if (heldLines > 0)
        at -= held;
    // A removal of items a check's count holds, made on a count that held
    // them (no correction of its own), first corrects the count up to them
    // as of that count, as the pages do: a line of none before it, judged
    // as a correction and written once, before the removal goes up.
    QVector<CountedLine> walked;
    QVector<int> raiseOf; // by walked line: the line whose removal it raises, else -1
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        if (l.found > 0 && i >= heldLines) {
            walked.append(CountedLine{0, true, l.found, l.later});
            raiseOf.append(i);
        }
        walked.append(CountedLine{l.neu - l.old, l.correction && i >= heldLines, l.target, l.correction ? l.later : 0});
        raiseOf.append(-1);
    }
    *delta = judgeOnCount(at, &walked);
    for (int w = 0, i = -1; w < walked.size(); ++w) {
        if (raiseOf.at(w) >= 0) {
            const qint64 wanted = walked.at(w).moves;
            at += wanted;
            if (wanted != 0 && !raiseRemoval(handle, lines.at(raiseOf.at(w)).id, at - wanted, at, error))
                return false;
            continue;
        }
        const Line &l = lines.at(++i);
        const qint64 wanted = walked.at(w).moves;
        const qint64 change = wanted - (l.neu - l.old);
        at += wanted;
        if (change == 0)
            continue;
        if (!step(handle,
                  QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=?, new_quantity=?, variance=? WHERE "
                                 "locationhistoryproduct_id=?"),
                  {at - wanted, at, wanted, l.id}, error)
            || !step(handle,
                     QStringLiteral("UPDATE locationhistory SET new_quantity=IFNULL(new_quantity, 0)+?, "
                                    "variance=IFNULL(variance, 0)+? WHERE locationhistory_id=? AND EXISTS (SELECT 1 "
                                    "FROM ravel_localchanges WHERE tablename='locationhistory' AND rowkey=? AND "
                                    "inserted=1)"),
                     {change, change, l.entry, l.entry}, error))
            return false;
        qDebug() << "CountMovements: a correction of product" << product_id << "judged again at" << at - wanted
                 << "moves" << wanted;
    }
    return true;
}

bool judgeCorrections(sqlite3 *handle, qint64 check, qint64 location, qint64 set, qint64 product, qint64 base,
                      const QString &fromAt, qint64 fromLine, qint64 offUnits, const QString &missed,
                      const QSet<qint64> &eligible, JudgedCorrections *out, QString *error, bool raiseFound)
{
    *out = {};
    const auto eachRow = [&](const QString &sql, const std::function<void(sqlite3_stmt *)> &take) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle, withKeys(sql, check, location, set, product).toUtf8().constData(), -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            take(stmt);
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    };
    // The leavings of the items the scan missed: a sale's line, or the
    // packing of a shipment that holds the item.
    QSet<qint64> missedKeys;
    if (offUnits > 0
        && !eachRow(QStringLiteral("SELECT ol.locationhistoryproduct_id FROM locationhistory oh JOIN "
                                   "locationhistoryproducts ol ON ol.locationhistory_id=oh.locationhistory_id WHERE "
                                   "oh.location_id=:location AND ol.product_id=:product AND oh.cause NOT IN (0, 2) AND "
                                   "IFNULL(ol.new_quantity, 0)<IFNULL(ol.old_quantity, 0) AND EXISTS (SELECT 1 %1 AND "
                                   "pi.product_id=ol.product_id AND (((pi.status<>0 OR t.status<>0) AND %2) "
                                   "OR (oh.cause=1 AND EXISTS (SELECT 1 FROM shipments sx JOIN quantitytags sxt ON "
                                   "sxt.quantity_id=sx.quantity_id AND sxt.productinstance_id=pi.productinstance_id "
                                   "WHERE sx.shipment_id=oh.cause_id AND sx.sender=:location))))")
                        .arg(missed, soldWith(QStringLiteral("ol"))),
                    [&](sqlite3_stmt *stmt) { missedKeys.insert(sqlite3_column_int64(stmt, 0)); }))
        return false;
    // Every move of the product after the scan, in order; a correction's
    // target, where its removal is known; what a removal took of the
    // items the check's count holds (`raiseFound`).
    struct Move
    {
        qint64 key, units;
        bool correction;
        qint64 target, found;
    };
    QVector<Move> moves;
    const QString line = QStringLiteral("l.locationhistoryproduct_id");
    if (!eachRow(QStringLiteral("SELECT %2, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0), %3 AND IFNULL(%4, "
                                "%5) IS NOT NULL, IFNULL(%4, %5), %6, %7 %1 AND l.product_id=:product AND h.cause NOT "
                                "IN (0, 2) ORDER BY %6, %2")
                     .arg(linesAfterScan(handle), line, isCorrection(QStringLiteral("h"), QStringLiteral("l")),
                          correctionTarget(QStringLiteral("h"), QStringLiteral("l"), false),
                          correctionTarget(QStringLiteral("h"), QStringLiteral("l"), true),
                          lineTime(QStringLiteral("l")),
                          raiseFound ? foundTaken(QStringLiteral("l"), QStringLiteral("h"), QStringLiteral(":check"))
                                     : QStringLiteral("0")),
                 [&](sqlite3_stmt *stmt) {
                     const qint64 key = sqlite3_column_int64(stmt, 0);
                     const QString at = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4)));
                     if (!fromAt.isEmpty() && !(at > fromAt || (at == fromAt && key > fromLine)))
                         return;
                     const qint64 units = sqlite3_column_int64(stmt, 1);
                     moves.append({key, units, sqlite3_column_int(stmt, 2) != 0, sqlite3_column_int64(stmt, 3),
                                   qMin(sqlite3_column_int64(stmt, 5), -units)});
                 }))
        return false;
    // A removal of items the count holds, made on a count that held them:
    // as of the check's count it first corrects that up to them, as the
    // pages do (a line of none before it, judged as a correction).
    QVector<CountedLine> walked;
    QVector<qint64> raisedFor; // by walked line: the removal a raise stands before, else 0
    qint64 offLeft = offUnits;
    for (const Move &m : qAsConst(moves)) {
        if (offLeft > 0 && m.units < 0 && missedKeys.contains(m.key)) {
            const qint64 units = qMin(offLeft, -m.units);
            offLeft -= units;
            out->skipped.insert(m.key, units);
            walked.append(CountedLine{m.units + units});
            raisedFor.append(0);
            continue;
        }
        if (m.found > 0 && eligible.contains(m.key)) {
            walked.append(CountedLine{0, true, m.found});
            raisedFor.append(m.key);
        }
        walked.append(CountedLine{m.units, m.correction && eligible.contains(m.key), m.target});
        raisedFor.append(0);
    }
    out->change = judgeOnCount(base, &walked);
    for (int i = 0, j = 0; i < walked.size(); ++i) {
        if (raisedFor.at(i) != 0) {
            if (walked.at(i).moves != 0)
                out->raised.insert(raisedFor.at(i), walked.at(i).moves);
            continue;
        }
        if (walked.at(i).judge && walked.at(i).moves != moves.at(j).units)
            out->judged.insert(moves.at(j).key, walked.at(i).moves);
        ++j;
    }
    if (out->judged.isEmpty() && out->raised.isEmpty())
        out->skipped.clear();
    return true;
}

bool asOwnWrites(sqlite3 *handle, const char *savepoint, const std::function<bool()> &body, QString *error);

// Other devices' corrections on the server (a line of a correction cause
// that adds), each made not knowing the movements this device made before
// it (its unsent lines of the product at the location, stamped earlier):
// judged on the count with them, what they make needless comes off once, by
// a line of its own stamped as the correction, and off the count here; what
// a removal here before it makes it lack (one given up on the count the
// server held without that removal) goes back onto it the same way, judged
// on the count as of its time. What came off or onto a correction already,
// here or on another device, is a line of its cause and time. Only where
// the count here is no set and not on its way.
bool settleCorrections(sqlite3 *handle, QString *error)
{
    const QString own = QStringLiteral(
        "EXISTS (SELECT 1 FROM ravel_localchanges %1c WHERE %1c.tablename='locationhistoryproducts' AND "
        "%1c.rowkey=%1.locationhistoryproduct_id AND %1c.inserted<>0)");
    // A movement here stamped before it: no set, no correction.
    const QString before = QStringLiteral(
        "mh.location_id=lo.location_id AND NOT %1 AND mh.cause NOT IN %2 AND %3<%4 AND %5")
                               .arg(isCorrection(QStringLiteral("mh"), QStringLiteral("m")), QLatin1String(kSetCauses),
                                    lineTime(QStringLiteral("m")), lineTime(QStringLiteral("l")),
                                    own.arg(QStringLiteral("m")));
    // What came off it or onto it since: a line of its cause and time.
    const QString taken = QStringLiteral("mh.location_id=lo.location_id AND mh.cause=h.cause AND "
                                         "m.locationhistoryproduct_id<>l.locationhistoryproduct_id AND %1=%2")
                              .arg(lineTime(QStringLiteral("m")), lineTime(QStringLiteral("l")));
    const QString moved = QStringLiteral("IFNULL(m.new_quantity, 0)-IFNULL(m.old_quantity, 0)");
    const QString from = QStringLiteral(
        "FROM locationhistory mh JOIN locationhistoryproducts m ON m.locationhistory_id=mh.locationhistory_id AND "
        "m.product_id=l.product_id WHERE ");
    // Looked for from this device's unsent lines, which are few.
    const QString sql =
        QStringLiteral(
            "SELECT lo.location_id, l.product_id, h.cause, %1, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)+(SELECT "
            "IFNULL(SUM(%2), 0) %3%4), (SELECT IFNULL(SUM(%2), 0) %3((%5) OR (%4 AND %6))), (SELECT m.createdby %3%5 "
            "ORDER BY m.locationhistoryproduct_id DESC LIMIT 1), (SELECT MIN(r.%7) FROM quantityproducts r WHERE "
            "r.quantity_id=lo.quantity_id AND r.product_id=l.product_id), IFNULL(%10, 0), (SELECT IFNULL(SUM(%2), 0) "
            "%3mh.location_id=lo.location_id AND %11), EXISTS (SELECT 1 %3mh.location_id=lo.location_id AND mh.cause IN "
            "%12 AND %13>%14) FROM locations lo JOIN locationhistory h ON h.location_id=lo.location_id JOIN "
            "locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id WHERE lo.quantity_id<>0 AND %8 AND "
            "NOT %9 AND EXISTS (SELECT 1 %3%5) AND NOT EXISTS (SELECT 1 %3mh.location_id=lo.location_id AND "
            "mh.cause=h.cause AND %13=%14 AND m.locationhistoryproduct_id<l.locationhistoryproduct_id AND %15) ORDER BY "
            "%1, l.locationhistoryproduct_id")
            .arg(lineTime(QStringLiteral("l")), moved, from, taken, before, own.arg(QStringLiteral("m")), key(),
                 isCorrection(QStringLiteral("h"), QStringLiteral("l")), own.arg(QStringLiteral("l")))
            .arg(correctionTarget(QStringLiteral("h"), QStringLiteral("l"), false),
                 afterCorrection(QStringLiteral("mh"), QStringLiteral("m"), QStringLiteral("h"), QStringLiteral("l"),
                                 own.arg(QStringLiteral("m"))),
                 QLatin1String(kSetCauses), lineTime(QStringLiteral("m")), lineTime(QStringLiteral("l")),
                 isCorrection(QStringLiteral("mh"), QStringLiteral("m")));
    // Only where this device holds an unsent movement line with a
    // correction of another device's stamped after it.
    QVector<QVariant> any;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges c JOIN locationhistoryproducts m ON "
                                "m.locationhistoryproduct_id=c.rowkey JOIN locationhistory mh ON "
                                "mh.locationhistory_id=m.locationhistory_id JOIN locations lo ON "
                                "lo.location_id=mh.location_id JOIN locationhistory h ON "
                                "h.location_id=mh.location_id JOIN locationhistoryproducts l ON "
                                "l.locationhistory_id=h.locationhistory_id AND l.product_id=m.product_id WHERE "
                                "c.tablename='locationhistoryproducts' AND c.inserted<>0 AND %2 AND %1 AND NOT %3)")
                     .arg(isCorrection(QStringLiteral("h"), QStringLiteral("l")), before, own.arg(QStringLiteral("l"))),
                 {}, &any, error))
        return false;
    if (any.isEmpty() || any.at(0).toLongLong() == 0)
        return true;
    struct Found
    {
        qint64 location, product, cause;
        QString at;
        qint64 standing, before, user, row, target, after;
        bool laterSet;
    };
    QVector<Found> found;
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            found.append({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2),
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))),
                          sqlite3_column_int64(stmt, 4), sqlite3_column_int64(stmt, 5), sqlite3_column_int64(stmt, 6),
                          sqlite3_column_int64(stmt, 7), sqlite3_column_int64(stmt, 8), sqlite3_column_int64(stmt, 9),
                          sqlite3_column_int(stmt, 10) != 0});
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return false;
    }
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    for (const Found &f : qAsConst(found)) {
        // A movement here before it that adds makes it needless by that
        // much; one that takes away (made not knowing it was given up)
        // makes it needed as of its time by what the count then lacks.
        // Only a correction before its removal: a check's step back to a
        // later set (no removal after it) is no correction of a removal.
        const qint64 off = qMin(f.standing, f.before);
        if (f.target <= 0 || (off <= 0 && (f.before >= 0 || f.laterSet)))
            continue;
        QVector<QVariant> row;
        if (!readRow(handle,
                     QStringLiteral("SELECT r.total, r.tagged FROM quantityproducts r JOIN ravel_localchanges c ON "
                                    "c.tablename=%1 AND c.rowkey=r.%2 LEFT JOIN ravel_localcounts b ON b.tablename=%1 "
                                    "AND b.rowkey=r.%2 WHERE r.%2=? AND IFNULL(b.sentstate, 0)<>2 AND b.countedat IS NULL")
                         .arg(record, k),
                     {f.row}, &row, error))
            return false;
        qint64 change = -off;
        if (off <= 0 && row.size() == 2) {
            const qint64 at = row.at(0).toLongLong() - f.after;
            change = (at >= 0 && at < f.target ? f.target - at : 0) - f.standing;
        }
        qint64 total = 0, ours[3];
        if (row.size() != 2 || change == 0 || (off <= 0 && change < 0) || !sum(row.at(0).toLongLong(), change, &total))
            continue;
        split(total, row.at(1).toLongLong(), ours);
        const qint64 was = row.at(0).toLongLong();
        const bool ok = asOwnWrites(
            handle, "ravel_settlecorrection",
            [&] {
                return step(handle,
                            QStringLiteral("INSERT INTO locationhistory (location_id, cause, old_quantity, new_quantity, "
                                           "variance, created, createdby, modified, modifiedby) VALUES (?1, ?2, ?3, ?4, "
                                           "?4-?3, ?5, ?6, ?5, ?6)"),
                            {f.location, f.cause, was, total, f.at, f.user}, error)
                       && step(handle,
                               QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, "
                                              "old_quantity, new_quantity, variance, created, createdby, modified, "
                                              "modifiedby) VALUES (last_insert_rowid(), ?1, ?2, ?3, ?3-?2, ?4, ?5, ?4, ?5)"),
                               {f.product, was, total, f.at, f.user}, error)
                       && step(handle,
                               QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                               {ours[0], ours[1], ours[2], f.row}, error);
            },
            error);
        if (!ok)
            return false;
        qDebug() << "CountMovements: another device's correction of product" << f.product << "at" << f.at
                 << "judged with the movements made here before it: moves by" << change;
    }
    return true;
}

// This device's unsent corrections judged again once the server's lines
// are here (a download's lines come after its counts): a movement another
// device stamped after one, which the server's count held when it met
// the count here, is on top of it. Where the count is no set and not on
// its way; the count moves as they do, as this device's own write.
bool rejudgeOwnCorrections(sqlite3 *handle, QString *error)
{
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    QVector<QVector<QVariant>> rows;
    {
        sqlite3_stmt *stmt = nullptr;
        const QString sql =
            QStringLiteral(
                "SELECT r.%1, r.quantity_id, r.product_id, IFNULL(r.total, 0), IFNULL(r.tagged, 0), "
                "IFNULL(b.base_total, 0) FROM (SELECT DISTINCT lo.quantity_id AS q, l.product_id AS p FROM "
                "ravel_localchanges c JOIN locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey JOIN "
                "locationhistory h ON h.locationhistory_id=l.locationhistory_id AND (%2 OR (h.cause NOT IN "
                "%4 AND IFNULL(l.new_quantity, 0)<IFNULL(l.old_quantity, 0) AND EXISTS (SELECT 1 FROM locationhistory "
                "ch WHERE ch.location_id=h.location_id AND ch.cause=2 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges "
                "cc WHERE cc.tablename='locationhistory' AND cc.rowkey=ch.locationhistory_id)))) JOIN locations lo ON "
                "lo.location_id=h.location_id AND lo.quantity_id<>0 WHERE c.tablename='locationhistoryproducts' AND "
                "c.inserted=1) w JOIN quantityproducts r ON r.%1=(SELECT MIN(o.%1) FROM quantityproducts o WHERE "
                "o.quantity_id=w.q AND o.product_id=w.p) JOIN ravel_localcounts b ON b.tablename=%3 AND "
                "b.rowkey=r.%1 WHERE IFNULL(b.sentstate, 0)=0 AND b.countedat IS NULL")
                .arg(k, isCorrection(QStringLiteral("h"), QStringLiteral("l")), record, QLatin1String(kSetCauses));
        int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVector<QVariant> row;
            for (int i = 0; i < 6; ++i)
                row << QVariant(sqlite3_column_int64(stmt, i));
            rows.append(row);
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return false;
    }
    for (const QVector<QVariant> &row : qAsConst(rows)) {
        const qint64 total = row.at(3).toLongLong(), base = row.at(5).toLongLong();
        bool beyond = false; // the count cannot hold it: left as it was
        bool ok = asOwnWrites(
            handle, "ravel_rejudge",
            [&] {
                qint64 delta = 0, moved = 0, ours[3];
                if (!rejudgeCorrections(handle, row.at(1).toLongLong(), row.at(2).toLongLong(), base, total - base,
                                        &delta, error))
                    return false;
                if (delta == 0)
                    return true;
                if (!sum(total, delta, &moved)) {
                    beyond = true;
                    return false;
                }
                split(moved, row.at(4).toLongLong(), ours);
                qDebug() << "CountMovements: quantityproducts" << row.at(0).toLongLong()
                         << "moves by its corrections judged again:" << total << "to" << moved;
                return step(handle, QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                            {ours[0], ours[1], ours[2], row.at(0)}, error);
            },
            error);
        if (!ok && !beyond)
            return false;
    }
    return true;
}

// This device's set of a product at the location of stock set
// `quantity_id` gave way to a later one: its unsent lines move nothing (the
// later set's line is where the count went), and their entries that much less.
bool setGaveWay(sqlite3 *handle, qint64 quantity_id, qint64 product_id, QString *error)
{
    const QString lines = QStringLiteral(
        "WITH x AS (SELECT l.locationhistoryproduct_id AS id, l.locationhistory_id AS entry, IFNULL(l.new_quantity, "
        "0)-IFNULL(l.old_quantity, 0) AS v FROM locations lo JOIN locationhistory h ON h.location_id=lo.location_id "
        "AND h.cause IN %1 JOIN locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id AND "
        "l.product_id=?2 JOIN ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
        "c.rowkey=l.locationhistoryproduct_id AND c.inserted=1 WHERE lo.quantity_id=?1 AND lo.quantity_id<>0 AND "
        "l.new_quantity IS NOT l.old_quantity) ")
                              .arg(QLatin1String(kSetCauses));
    return moveNothing(handle, lines, {quantity_id, product_id}, error);
}

// Value `i` of `row` as text, as the database reads it.
QString textOf(sqlite3 *handle, const SyncDatabase::QuotedRow &row, int i)
{
    sqlite3_stmt *stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(handle, "SELECT ?1", -1, &stmt, nullptr) == SQLITE_OK && row.bind(stmt, 1, i) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

// A row the server holds a count of that no count can hold: refused, as
// a bad row, and held back (the sync says so).
void sayRefused(qint64 row)
{
    qWarning().noquote() << QStringLiteral("CountMovements: the server's stock row quantityproducts %1 holds a count "
                                           "beyond what a count can hold: the row is refused")
                                .arg(row);
}

bool refuse(sqlite3 *handle, qint64 row, QString *error)
{
    sayRefused(row);
    return step(handle,
                QStringLiteral("DELETE FROM ravel_localmerges WHERE tablename=%1 AND rowkey=?")
                    .arg(literal(QLatin1String(kCounted))),
                {row}, error)
           && step(handle, QStringLiteral("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"), {}, error);
}

// The server's count rows refused as a download applied (the record's
// triggers) are said, and each row it took out first is back as it was
// here. Inside the download's transaction, while applying.
bool keepRefused(sqlite3 *handle, QString *error)
{
    if (!LocalChanges::hasTable(handle, kRefused))
        return true;
    QVector<QPair<qint64, QString>> rows;
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT rowkey, kept FROM %1 WHERE refused=1 ORDER BY rowkey")
                                   .arg(QLatin1String(kRefused))
                                   .toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(stmt);
            return false;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.append({sqlite3_column_int64(stmt, 0),
                         sqlite3_column_type(stmt, 1) == SQLITE_NULL
                             ? QString()
                             : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))});
        sqlite3_finalize(stmt);
    }
    QStringList columns;
    for (const QString &c : SyncDatabase::columns(QLatin1String(kCounted)))
        columns << SyncDatabase::quoted(c);
    for (const auto &row : qAsConst(rows)) {
        sayRefused(row.first);
        // The row as it was here (its values quoted by the trigger), unless
        // the download left it in place.
        if (!row.second.isEmpty()
            && !step(handle,
                     QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4=?)")
                         .arg(QLatin1String(kCounted), columns.join(QLatin1Char(',')), row.second, key()),
                     {row.first}, error))
            return false;
    }
    return step(handle, QStringLiteral("DELETE FROM %1").arg(QLatin1String(kRefused)), {}, error);
}

// The count of a row set as counted (at `when`, the set's own counts
// `set`, `taken` of the movements after it already in `local`) that meets
// the server's `theirs`: the later set wins, and every movement made after
// it stays on top, whichever reached the server first. `stillSet` tells
// whether this device's set is the later one.
bool countedMeets(sqlite3 *handle, const Meeting &m, const qint64 theirs[3], qint64 ours[3], bool *stillSet,
                  qint64 *after, bool *fitting, QString *error)
{
    bool later = false;
    *after = 0;
    *fitting = true;
    if (!sinceSet(handle, m.quantity_id, m.product_id, m.countedAt, &later, after, error, m.seen)) {
        if (error && !error->isEmpty())
            return false;
        *fitting = false;
        return true;
    }
    // A sale since this set retired the area's tag of its item, stamped as
    // the sale (here, where this set wrote the row, its state alone comes
    // from the server): the stamp of a set that wrote that tag before it is
    // gone. The server's count above what the moves since explain tells it.
    // A tag another device placed since and sold is none this set wrote.
    if (!later && !m.legacy && m.base[0] + *after < theirs[0]) {
        QVector<QVariant> erased;
        if (!readRow(handle,
                     QStringLiteral("SELECT EXISTS (SELECT 1 FROM areas ar JOIN quantitytags qt ON "
                                    "qt.quantity_id=ar.actualquantity_id AND qt.status<>0 JOIN productinstances pi ON "
                                    "pi.productinstance_id=qt.productinstance_id AND pi.product_id=?2 LEFT JOIN "
                                    "transponders t ON t.transponder_id=pi.transponder_id WHERE "
                                    "ar.actualquantity_id=?1 AND ar.actualquantity_id<>0 AND (pi.status<>0 OR "
                                    "t.status<>0) AND %1>?3 AND (qt.modified=%1 OR EXISTS (SELECT 1 FROM ravel_localchanges qc WHERE "
                                    "qc.tablename='quantitytags' AND qc.rowkey=qt.quantitytag_id)) AND NOT (%2 AND NOT "
                                    "EXISTS (SELECT 1 FROM ravel_localchanges pc WHERE pc.tablename='quantitytags' AND "
                                    "pc.rowkey=qt.quantitytag_id)))")
                         .arg(soldAt(), placedSince(QStringLiteral("qt"), QStringLiteral("pi"), QStringLiteral("?1"),
                                                    QStringLiteral("?3"),
                                                    QStringLiteral("qt.modified=%1").arg(soldAt()))),
                     {m.quantity_id, m.product_id, m.countedAt}, &erased, error))
            return false;
        later = !erased.isEmpty() && erased.at(0).toLongLong() != 0;
    }
    *stillSet = !later;
    if (later && !setGaveWay(handle, m.quantity_id, m.product_id, error))
        return false;
    // The product's movements go onto its lowest row (the writers'): a
    // set of another row (doubled by earlier versions) takes none of them.
    QVector<QVariant> higher;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM quantityproducts o WHERE o.quantity_id=?1 AND "
                                "o.product_id=?2 AND o.%1<?3)")
                     .arg(key()),
                 {m.quantity_id, m.product_id, m.key}, &higher, error))
        return false;
    const bool lowest = higher.isEmpty() || higher.at(0).toLongLong() == 0;
    if (!lowest)
        *after = 0;
    qint64 total = 0;
    qint64 onTop = 0;
    if (later && lowest && !ownOnTopOfCheck(handle, m.quantity_id, m.product_id, m.countedAt, &onTop, error, m.seen)) {
        if (error && !error->isEmpty())
            return false;
        *fitting = false;
        return true;
    }
    if (later) // the other set, and this device's movements since its own
        *fitting = sum(theirs[0], m.local[0] - m.base[0] + onTop, &total);
    else
        *fitting = sum(m.local[0] - m.countedAdd, *after, &total);
    split(total, later && m.local[1] == m.base[1] ? theirs[1] : m.local[1], ours);
    return true;
}

// Each count changed here takes the server's value plus the device's
// movement of its total (the split follows the writer's: the tagged units
// it wrote, else the server's); the server's values are the new base. A
// count set as counted is a set: the later set wins, and what moved after
// it stays on top. A set on its way with no answer stays a set: held by the
// server or not, it is the same count as of its scan.
bool rebase(sqlite3 *handle, QString *error)
{
    const QString k = key();
    const QString sql =
        QStringLiteral("SELECT m.rowkey, m.serverrow, c.changedcolumns, b.rowkey IS NULL AND c.inserted=0, %1, "
                       "%2, b.countedat, IFNULL(b.countedadd, 0), r.quantity_id, r.product_id, c.inserted, "
                       "c.change_id FROM ravel_localmerges m CROSS JOIN ravel_localchanges c ON c.tablename=m.tablename "
                       "AND c.rowkey=m.rowkey AND ((c.inserted=0 AND c.changedcolumns<>-1) OR c.inserted=2) LEFT JOIN "
                       "ravel_localcounts b ON b.tablename=m.tablename AND b.rowkey=m.rowkey JOIN quantityproducts r "
                       "ON r.%3=m.rowkey WHERE m.tablename=%4")
            .arg(list(QStringLiteral("IFNULL(r."), QStringLiteral(", 0)")),
                 // The base; for a new row a message carried, what it
                 // carried, as the record kept it before it changed here,
                 // else as it is.
                 [] {
                     QStringList bases;
                     for (const QString &c : countColumns())
                         bases << QStringLiteral("CASE WHEN c.inserted=2 THEN IFNULL((SELECT json_extract(s.sentrow, "
                                                 "'$.%1') FROM ravel_localsent s WHERE s.tablename=m.tablename AND "
                                                 "s.rowkey=m.rowkey ORDER BY s.rowid LIMIT 1), IFNULL(r.%1, 0)) WHEN "
                                                 "b.sentstate=2 THEN b.sent_%1 ELSE b.base_%1 END")
                                      .arg(c);
                     return bases.join(QLatin1String(", "));
                 }(),
                 k, literal(QLatin1String(kCounted)));
    QVector<Meeting> meetings;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Meeting m;
        m.key = sqlite3_column_int64(stmt, 0);
        m.serverRow = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        m.changed = sqlite3_column_int64(stmt, 2);
        m.legacy = sqlite3_column_int(stmt, 3) != 0;
        for (int i = 0; i < 3; ++i) {
            m.local[i] = sqlite3_column_int64(stmt, 4 + i);
            m.base[i] = sqlite3_column_int64(stmt, 7 + i);
        }
        if (sqlite3_column_type(stmt, 10) != SQLITE_NULL)
            m.countedAt = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 10)));
        m.countedAdd = sqlite3_column_int64(stmt, 11);
        m.quantity_id = sqlite3_column_int64(stmt, 12);
        m.product_id = sqlite3_column_int64(stmt, 13);
        m.carried = sqlite3_column_int(stmt, 14) == 2;
        m.change = sqlite3_column_int64(stmt, 15);
        meetings.append(m);
    }
    sqlite3_finalize(stmt);
    if (meetings.isEmpty())
        return true;

    const QStringList columns = SyncDatabase::columns(QLatin1String(kCounted));
    const int stamped = columns.indexOf(QStringLiteral("modified"));
    int index[3];
    for (int i = 0; i < 3; ++i) {
        index[i] = -1;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).compare(countColumns().at(i), Qt::CaseInsensitive) == 0)
                index[i] = c;
        }
    }
    const QString record = literal(QLatin1String(kCounted));
    // Corrections to judge again, if any: looked for once.
    QVector<QVariant> any;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges c JOIN locationhistory h ON "
                                "h.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND c.inserted=1 AND "
                                "%1)")
                     .arg(isCorrection(QStringLiteral("h"))),
                 {}, &any, error))
        return false;
    const bool corrections = !any.isEmpty() && any.at(0).toLongLong() != 0;
    // The three count columns go up together: the split follows the total.
    qint64 countBits = 0;
    for (int i = 0; i < 3; ++i) {
        if (index[i] >= 0)
            countBits |= qint64(1) << LocalChanges::changedColumnBit(index[i]);
    }
    const QString together =
        QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=changedcolumns|%1 WHERE tablename=%2 AND rowkey=? "
                       "AND changedcolumns<>-1")
            .arg(countBits)
            .arg(record);
    QJsonArray moved; // key, ours, theirs: written together below
    SyncDatabase::QuotedRow server(handle);
    for (const Meeting &m : qAsConst(meetings)) {
        // The values as the record's trigger quoted them.
        if (!server.read(m.serverRow) || server.size() != columns.size())
            continue; // left as it is: the server's row is held back
        qint64 theirs[3];
        bool fitting = true;
        for (int i = 0; i < 3; ++i) {
            theirs[i] = index[i] >= 0 ? server.integer(index[i]) : 0;
            fitting = fitting && fits(theirs[i])
                      && (index[i] < 0 || server.type(index[i]) == SQLITE_INTEGER
                          || server.type(index[i]) == SQLITE_NULL);
        }
        if (!fitting) {
            if (!refuse(handle, m.key, error))
                return false;
            continue;
        }
        if (m.legacy) {
            // Counted by an earlier build: kept over the server's, moving from it.
            if (!startFromServer(handle, m.key, theirs[0], 0, error)
                || !step(handle,
                         QStringLiteral("INSERT OR REPLACE INTO ravel_localcounts (tablename, rowkey, %1, prevchange) "
                                        "VALUES (%2, ?, ?, ?, ?, 0)")
                             .arg(list(QStringLiteral("base_")), record),
                         {m.key, theirs[0], theirs[1], theirs[2]}, error))
                return false;
            continue;
        }
        qint64 ours[3];
        if (!m.countedAt.isEmpty()) {
            bool stillSet = false;
            qint64 after = 0;
            Meeting met = m;
            if (stamped >= 0)
                met.seen = textOf(handle, server, stamped);
            if (!countedMeets(handle, met, theirs, ours, &stillSet, &after, &fitting, error))
                return false;
            if (!fitting) {
                if (!refuse(handle, m.key, error))
                    return false;
                continue;
            }
            if (stillSet) {
                if (!startFromServer(handle, m.key, theirs[0], after - m.countedAdd, error)
                    || !lineForSet(handle, m.key, m.local[0], theirs[0], ours[0], error)
                    || !step(handle,
                             QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                             {ours[0], ours[1], ours[2], m.key}, error)
                    || !step(handle, together, {m.key}, error)
                    // What it takes of the movements made since goes into
                    // its base too: should it give way to a later set, only
                    // what moved here after it goes onto that set.
                    || !step(handle,
                             QStringLiteral("UPDATE ravel_localcounts SET countedadd=?, countedserver=?, "
                                            "countedseen=?, base_total=IFNULL(base_total, 0)+?, "
                                            "base_untagged=IFNULL(base_untagged, 0)+? WHERE tablename=%1 AND rowkey=?")
                                 .arg(record),
                             {after, theirs[0], met.seen, after - m.countedAdd, after - m.countedAdd, m.key}, error))
                    return false;
                qDebug() << "CountMovements: quantityproducts" << m.key << "set at" << m.countedAt << "to" << m.base[0]
                         << "meets the server's" << theirs[0] << "with" << after << "moved since: " << ours[0];
                continue;
            }
        } else {
            // The movement is on the total (what a later set counted comes
            // off once its line is here: settleUnder).
            qint64 total = 0, corrected = 0;
            if (corrections
                && !rejudgeCorrections(handle, m.quantity_id, m.product_id, theirs[0], m.local[0] - m.base[0],
                                       &corrected, error))
                return false;
            if (!sum(theirs[0], m.local[0] - m.base[0] + corrected, &total)) {
                if (!refuse(handle, m.key, error))
                    return false;
                continue;
            }
            split(total, m.local[1] != m.base[1] ? m.local[1] : theirs[1], ours);
        }
        if (m.carried
            && !step(handle,
                     QStringLiteral("INSERT OR IGNORE INTO ravel_localcounts (tablename, rowkey, %1, sentstate, "
                                    "prevchange, %2) VALUES (%3, ?, ?, ?, ?, 0, ?, ?, ?, ?)")
                         .arg(list(QStringLiteral("base_")), list(QStringLiteral("prev_")), record),
                     {m.key, theirs[0], theirs[1], theirs[2], m.change, ours[0], ours[1], ours[2]}, error))
            return false;
        moved.append(QJsonArray{m.key, ours[0], ours[1], ours[2], theirs[0], theirs[1], theirs[2]});
        if (meetings.size() <= 20)
            qDebug() << "CountMovements: quantityproducts" << m.key << "total" << m.local[0] << "over" << m.base[0]
                     << "goes onto the server's" << theirs[0] << "as" << ours[0];
    }
    if (moved.isEmpty())
        return true;
    if (meetings.size() > 20)
        qDebug() << "CountMovements:" << moved.size() << "counts changed here go onto the server's";
    // All of them at once: the counts, the columns that go up, the bases;
    // each found by its key.
    const QString d = QStringLiteral("temp.ravel_rebased");
    return step(handle,
                QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_rebased (k INTEGER PRIMARY KEY, o0 INTEGER, o1 "
                               "INTEGER, o2 INTEGER, t0 INTEGER, t1 INTEGER, t2 INTEGER)"),
                {}, error)
           && step(handle, QStringLiteral("DELETE FROM %1").arg(d), {}, error)
           && step(handle,
                   QStringLiteral("INSERT OR REPLACE INTO %1 (k, o0, o1, o2, t0, t1, t2) SELECT json_extract(value, "
                                  "'$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
                                  "json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, "
                                  "'$[5]'), json_extract(value, '$[6]') FROM json_each(?)")
                       .arg(d),
                   {QString::fromUtf8(QJsonDocument(moved).toJson(QJsonDocument::Compact))}, error)
           && step(handle,
                   QStringLiteral("UPDATE quantityproducts SET total=d.o0, tagged=d.o1, untagged=d.o2 FROM %1 d WHERE "
                                  "quantityproducts.%2=d.k AND quantityproducts.%2 IN (SELECT k FROM %1)")
                       .arg(d, k),
                   {}, error)
           && step(handle,
                   QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=changedcolumns|%1 WHERE tablename=%2 AND "
                                  "rowkey IN (SELECT k FROM %3) AND changedcolumns<>-1")
                       .arg(countBits)
                       .arg(record, d),
                   {}, error)
           && step(handle,
                   QStringLiteral("UPDATE ravel_localcounts SET base_total=d.t0, base_tagged=d.t1, base_untagged=d.t2, "
                                  "%1, sentstate=0, countedat=NULL, countedseen=NULL, countedadd=CASE WHEN countedat IS NULL THEN countedadd ELSE 0 END, "
                                  // A movement notes that the server's count moved from what it knew.
                                  "countedserver=CASE WHEN countedat IS NULL AND (countedserver IS NOT NULL OR d.t0 IS "
                                  "NOT (CASE WHEN sentstate=2 THEN sent_total ELSE base_total END)) THEN d.t0 END FROM "
                                  "%2 d WHERE "
                                  "tablename=%3 AND rowkey=d.k AND rowkey IN (SELECT k FROM %2)")
                       .arg(setTo(QStringLiteral("sent_"), QString()), d, record),
                   {}, error)
           && step(handle, QStringLiteral("DELETE FROM %1").arg(d), {}, error);
}

// The sets that met the server's rows take the movements whose lines came
// since (a later page), and give way to a later set that came: once per
// line, whatever the order the pages bring them in.
bool settleSets(sqlite3 *handle, QString *error)
{
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    QVector<Meeting> sets;
    QVector<qint64> server;
    {
        sqlite3_stmt *stmt = nullptr;
        const QString sql =
            QStringLiteral("SELECT b.rowkey, b.countedat, b.countedadd, b.countedserver, r.quantity_id, r.product_id, "
                           "%1, %2, b.countedseen FROM ravel_localcounts b JOIN ravel_localchanges c ON c.tablename=b.tablename AND "
                           "c.rowkey=b.rowkey JOIN quantityproducts r ON r.%3=b.rowkey WHERE b.tablename=%4 AND "
                           "b.countedat IS NOT NULL AND b.countedserver IS NOT NULL AND b.sentstate<>2")
                .arg(list(QStringLiteral("IFNULL(r."), QStringLiteral(", 0)")),
                     list(QStringLiteral("IFNULL(b.base_"), QStringLiteral(", 0)")), k, record);
        if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return true; // no record here
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Meeting m;
            m.key = sqlite3_column_int64(stmt, 0);
            m.countedAt = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            m.countedAdd = sqlite3_column_int64(stmt, 2);
            server.append(sqlite3_column_int64(stmt, 3));
            m.quantity_id = sqlite3_column_int64(stmt, 4);
            m.product_id = sqlite3_column_int64(stmt, 5);
            for (int i = 0; i < 3; ++i) {
                m.local[i] = sqlite3_column_int64(stmt, 6 + i);
                m.base[i] = sqlite3_column_int64(stmt, 9 + i);
            }
            if (sqlite3_column_type(stmt, 12) != SQLITE_NULL)
                m.seen = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 12)));
            m.legacy = false;
            m.changed = -1;
            sets.append(m);
        }
        sqlite3_finalize(stmt);
    }
    for (int n = 0; n < sets.size(); ++n) {
        const Meeting &m = sets.at(n);
        const qint64 theirs[3] = {server.at(n), m.local[1], 0};
        qint64 ours[3];
        bool stillSet = false, fitting = true;
        qint64 after = 0;
        if (!countedMeets(handle, m, theirs, ours, &stillSet, &after, &fitting, error))
            return false;
        if (!fitting || (stillSet && after == m.countedAdd))
            continue;
        if (!step(handle, QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=? WHERE %1=?").arg(k),
                  {ours[0], ours[1], ours[2], m.key}, error))
            return false;
        if (stillSet) {
            // Its line keeps the start it took when it met the server's
            // count (this device's lines before it may have gone up since)
            // and ends by what it takes further. Into its base too, as in
            // rebase.
            if (!startFromServer(handle, m.key, 0, after - m.countedAdd, error, true)
                || !lineForSet(handle, m.key, m.local[0], m.local[0], ours[0], error)
                || !step(handle,
                         QStringLiteral("UPDATE ravel_localcounts SET countedadd=?, base_total=IFNULL(base_total, 0)+?, "
                                        "base_untagged=IFNULL(base_untagged, 0)+? WHERE tablename=%1 AND rowkey=?")
                             .arg(record),
                         {after, after - m.countedAdd, after - m.countedAdd, m.key}, error))
                return false;
        } else if (!step(handle,
                         QStringLiteral("UPDATE ravel_localcounts SET base_total=?, base_tagged=?, base_untagged=?, "
                                        "countedat=NULL, countedadd=0, countedserver=NULL, countedseen=NULL WHERE "
                                        "tablename=%1 AND "
                                        "rowkey=?")
                             .arg(record),
                         {theirs[0], ours[1], theirs[0] - ours[1], m.key}, error)) {
            return false;
        }
        qDebug() << "CountMovements: quantityproducts" << m.key << "set at" << m.countedAt
                 << (stillSet ? "takes the movements made since:" : "gives way to a later set:") << ours[0];
    }
    return true;
}

// `body` written as the device's own writes are (triggers on, not as the
// server's), so that they are recorded, all or none.
bool asOwnWrites(sqlite3 *handle, const char *savepoint, const std::function<bool()> &body, QString *error)
{
    QVector<QVariant> state;
    if (!readRow(handle, QStringLiteral("SELECT applying FROM ravel_localstate WHERE state_id=1"), {}, &state, error))
        return false;
    const bool applying = !state.isEmpty() && state.at(0).toLongLong() != 0;
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    bool outer = false;
    bool ok = SyncDatabase::openSavepoint(handle, savepoint, &outer, error);
    LocalChanges::setApplying(handle, false);
    ok = ok && body();
    LocalChanges::setApplying(handle, applying);
    ok = SyncDatabase::closeSavepoint(handle, savepoint, ok, outer, error) && ok;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    return ok;
}

// A line of product `product` at the location of stock set `set` (SQL
// values) that is not new here.
QString serverLines(const QString &set = QStringLiteral("?"), const QString &product = QStringLiteral("?"))
{
    return QStringLiteral("SELECT 1 FROM locations sl JOIN locationhistory sh ON sh.location_id=sl.location_id JOIN "
                          "locationhistoryproducts sp ON sp.locationhistory_id=sh.locationhistory_id WHERE "
                          "sl.quantity_id=%1 AND sp.product_id=%2 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges sc "
                          "WHERE sc.tablename='locationhistoryproducts' AND sc.rowkey=sp.locationhistoryproduct_id AND "
                          "sc.inserted=1)")
        .arg(set, product);
}

// A new local row of a product and set (one no message carried yet, not
// set aside to wait for a right) that the server holds under another key
// joins that row: as a movement of its units, or as the set it was; one
// row per product and set. The kept row
// is changed as a local write changes it (its base is the server's).
// `copying`: a clean copy's page, whose later pages bring the server's lines.
bool foldFirstRows(sqlite3 *handle, QString *error, bool copying = false)
{
    const QString k = key();
    const QString record = literal(QLatin1String(kCounted));
    struct Pair
    {
        qint64 ours, kept;
    };
    QVector<Pair> pairs;
    {
        // The new rows here first (few), then each one's server row alone:
        // no statement reads the rows of the other sets and products.
        QVector<Pair> fresh;
        const QString sql =
            QStringLiteral("SELECT c.rowkey, 0 FROM ravel_localchanges c WHERE c.tablename=%1 AND c.inserted=1 AND NOT "
                           "EXISTS (SELECT 1 FROM ravel_localsetaside a WHERE a.change_id=c.change_id) ORDER BY c.rowkey")
                .arg(record);
        if (!readPairs(handle, sql, &fresh, nullptr))
            return true; // no record here
        if (fresh.isEmpty())
            return true;
        const QByteArray each =
            QStringLiteral("SELECT MIN(o.%1) FROM quantityproducts l CROSS JOIN quantityproducts o ON "
                           "o.quantity_id=l.quantity_id AND o.product_id=l.product_id AND o.%1<>l.%1 WHERE l.%1=? AND "
                           "NOT EXISTS (SELECT 1 FROM ravel_localchanges e WHERE e.tablename=%2 AND e.rowkey=o.%1 AND "
                           "e.inserted<>0)")
                .arg(k, record)
                .toUtf8();
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle, each.constData(), -1, &stmt, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < fresh.size(); ++i) {
            sqlite3_reset(stmt);
            rc = sqlite3_bind_int64(stmt, 1, fresh.at(i).ours);
            if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                    pairs.append({fresh.at(i).ours, sqlite3_column_int64(stmt, 0)});
                rc = SQLITE_OK;
            }
        }
        if (rc != SQLITE_OK && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK)
            return false;
    }
    if (pairs.isEmpty())
        return true;
    return asOwnWrites(handle, "ravel_fold", [&] {
    bool ok = true;
    for (const Pair &p : qAsConst(pairs)) {
        if (!ok)
            break;
        QVector<QVariant> row;
        ok = readRow(handle,
                     QStringLiteral("SELECT %1, %2, b.countedat, %3, o.quantity_id, o.product_id, l.modified, "
                                    "l.modifiedby FROM quantityproducts l JOIN quantityproducts o ON o.%4=?2 LEFT JOIN "
                                    "ravel_localcounts b ON b.tablename=%5 AND b.rowkey=l.%4 WHERE l.%4=?1")
                         .arg(list(QStringLiteral("IFNULL(l."), QStringLiteral(", 0)")),
                              list(QStringLiteral("IFNULL(o."), QStringLiteral(", 0)")),
                              list(QStringLiteral("IFNULL(b.base_"), QStringLiteral(", 0)")), k, record),
                     {p.ours, p.kept}, &row, error);
        if (!ok || row.size() != 14) {
            ok = ok && row.isEmpty(); // gone meanwhile: nothing to join
            if (!ok && error && error->isEmpty())
                *error = QStringLiteral("the rows to join could not be read");
            if (ok)
                continue;
            break;
        }
        Meeting m;
        m.key = p.kept;
        m.legacy = false;
        m.countedAt = row.at(6).toString();
        m.countedAdd = 0;
        m.quantity_id = row.at(10).toLongLong();
        m.product_id = row.at(11).toLongLong();
        qint64 theirs[3], ours[3];
        bool fitting = true;
        for (int i = 0; i < 3; ++i) {
            m.local[i] = row.at(i).toLongLong();
            theirs[i] = row.at(3 + i).toLongLong();
            m.base[i] = row.at(7 + i).toLongLong();
        }
        bool stillSet = false;
        qint64 after = 0;
        if (!m.countedAt.isEmpty()) {
            ok = countedMeets(handle, m, theirs, ours, &stillSet, &after, &fitting, error);
        } else {
            // A new row's units are its movement; what a removal corrected
            // up to, not knowing the server's units, is judged on them.
            qint64 corrected = 0;
            ok = rejudgeCorrections(handle, m.quantity_id, m.product_id, theirs[0], m.local[0], &corrected, error);
            qint64 total = 0, tagged = 0;
            fitting = sum(theirs[0], m.local[0] + corrected, &total) && sum(theirs[1], m.local[1], &tagged);
            split(total, tagged, ours);
        }
        if (!ok)
            break;
        if (!fitting) {
            qWarning() << "CountMovements: quantityproducts" << p.ours << "cannot join" << p.kept
                       << "within what a count can hold: kept apart";
            continue;
        }
        ok = step(handle,
                  QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=?, modified=?, modifiedby=? "
                                 "WHERE %1=?")
                      .arg(k),
                  {ours[0], ours[1], ours[2], row.at(12), row.at(13), p.kept}, error)
             // An action's note of the new row goes where its units went.
             && OnceActions::rekey(handle, QLatin1String(kCounted), p.ours, p.kept, error)
             && step(handle, QStringLiteral("DELETE FROM quantityproducts WHERE %1=?").arg(k), {p.ours}, error)
             && step(handle, QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=%1 AND rowkey=?").arg(record),
                     {p.ours}, error);
        // The server's units of a product whose location holds no line of
        // it here came with no line yet (a device whose answer was lost
        // sends the line later, after this one's): this device's lines of
        // its first row chain below them, as made.
        if (ok && !stillSet && m.countedAt.isEmpty() && !copying)
            ok = step(handle,
                      QStringLiteral("UPDATE ravel_localcounts SET unlined=? WHERE tablename=%1 AND rowkey=? AND "
                                     "EXISTS (SELECT 1 FROM locations lo WHERE lo.quantity_id=? AND lo.quantity_id<>0) "
                                     "AND NOT EXISTS (%2)")
                          .arg(record, serverLines()),
                      {theirs[0], p.kept, m.quantity_id, m.quantity_id, m.product_id}, error);
        // A set stays a set on the kept row, from the counts it set and
        // the movements since it took (in its base too, as in rebase).
        if (ok && stillSet)
            ok = step(handle,
                      QStringLiteral("UPDATE ravel_localcounts SET base_total=?, base_tagged=?, base_untagged=?, "
                                     "countedat=?, countedadd=?, countedserver=? WHERE tablename=%1 AND rowkey=?")
                          .arg(record),
                      {m.base[0] + after, m.base[1], m.base[2] + after, m.countedAt, after, theirs[0], p.kept}, error)
                 && startFromServer(handle, p.kept, theirs[0], after, error);
        if (ok)
            qDebug() << "CountMovements: new quantityproducts" << p.ours << "joins the server's" << p.kept << "at"
                     << theirs[0] << "as" << ours[0];
    }
    return ok;
    }, error);
}

// Rows of a product and set that the server holds more than one of (earlier
// builds doubled them), none of them new here: the lowest key keeps the
// product and takes the others' units as a movement, each other row moves
// to zero. Written as the device's own writes, they go up as movements that
// keep the sum: two devices folding one pair at once leave the sum right,
// and the fold after the download takes what the other rows still hold.
// An emptied row stays, at zero: deleting it would lose a movement another
// device makes onto it meanwhile (its own fold among them). A mark goes
// once the other rows are at zero with nothing unsent.
bool foldDoubled(sqlite3 *handle, QString *error)
{
    const QString k = key();
    const QString mark = literal(QLatin1String(kDoubled));
    const QString record = literal(QLatin1String(kCounted));
    // The rows come since the last look (above the highest key looked
    // through, new rows here aside until they are the server's): a row of
    // a product and set another row holds is marked. In proportion to the
    // rows come, each looked for in the set's index.
    const QString since = QStringLiteral(
        "WITH w AS (SELECT base_total AS top FROM ravel_localcounts WHERE tablename=%1 AND rowkey=0), n AS (SELECT r.%2 "
        "AS id, r.quantity_id AS q, r.product_id AS p FROM w, quantityproducts r WHERE r.%2>w.top AND NOT EXISTS "
        "(SELECT 1 FROM ravel_localchanges c WHERE c.tablename=%3 AND c.rowkey=r.%2 AND c.inserted<>0)) ")
                              .arg(mark, k, record);
    if (!step(handle,
              since + QStringLiteral("INSERT OR IGNORE INTO ravel_localcounts (tablename, rowkey) SELECT %1, n.id FROM n "
                                     "WHERE EXISTS (SELECT 1 FROM quantityproducts o WHERE o.quantity_id=n.q AND "
                                     "o.product_id=n.p AND o.%2<>n.id)")
                          .arg(mark, k),
              {}, error)
        || !step(handle,
                 since + QStringLiteral("UPDATE ravel_localcounts SET base_total=(SELECT MAX(id) FROM n) WHERE "
                                        "tablename=%1 AND rowkey=0 AND EXISTS (SELECT 1 FROM n)")
                             .arg(mark),
                 {}, error))
        return false;
    // A download that held back a server write (a deletion of a row changed
    // here among them: the row may be one the server replaced) folds
    // nothing: the marks wait for a sync that holds nothing back.
    QVector<QVariant> held;
    if (!readRow(handle, QStringLiteral("SELECT heldback FROM ravel_localstate WHERE state_id=1"), {}, &held, error))
        return false;
    if (!held.isEmpty() && held.at(0).toLongLong() != 0)
        return true;
    // Marks of rows gone, then the sets and products marked: few.
    if (!step(handle,
              QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=%1 AND rowkey<>0 AND NOT EXISTS (SELECT 1 "
                             "FROM quantityproducts r WHERE r.%2=ravel_localcounts.rowkey)")
                  .arg(mark, k),
              {}, error))
        return false;
    QVector<QPair<qint64, qint64>> groups;
    {
        const QString sql = QStringLiteral("SELECT DISTINCT r.quantity_id, r.product_id FROM ravel_localcounts d JOIN "
                                           "quantityproducts r ON r.%1=d.rowkey WHERE d.tablename=%2 AND d.rowkey<>0")
                                .arg(k, mark);
        if (!readPairs(handle, sql, &groups, nullptr))
            return true; // no record here
    }
    if (groups.isEmpty())
        return true;
    const QString author = QString::number(SessionState::userId());
    return asOwnWrites(handle, "ravel_doubled", [&] {
        for (const auto &g : qAsConst(groups)) {
            struct Row
            {
                qint64 key, count[3];
                bool fresh, unsent, set;
            };
            QVector<Row> rows;
            sqlite3_stmt *stmt = nullptr;
            const QString sql =
                QStringLiteral("SELECT r.%1, %2, IFNULL(c.inserted, 0)<>0, c.rowkey IS NOT NULL, c.rowkey IS NOT NULL AND "
                               "b.countedat IS NOT NULL AND b.sentstate<>2 FROM quantityproducts r LEFT JOIN "
                               "ravel_localchanges c ON c.tablename=%3 AND c.rowkey=r.%1 LEFT JOIN ravel_localcounts b "
                               "ON b.tablename=%3 AND b.rowkey=r.%1 WHERE r.quantity_id=? AND r.product_id=? ORDER BY "
                               "r.%1")
                    .arg(k, list(QStringLiteral("IFNULL(r."), QStringLiteral(", 0)")), record);
            int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt, 1, g.first);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt, 2, g.second);
            while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                rows.append({sqlite3_column_int64(stmt, 0),
                             {sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3)},
                             sqlite3_column_int(stmt, 4) != 0,
                             sqlite3_column_int(stmt, 5) != 0,
                             sqlite3_column_int(stmt, 6) != 0});
                rc = SQLITE_OK;
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) {
                if (error)
                    *error = QString::fromUtf8(sqlite3_errmsg(handle));
                return false;
            }
            // A new row here joins the server's first (foldFirstRows), a
            // carried one once its answer is known.
            bool fresh = false, settled = true;
            qint64 moved[3] = {0, 0, 0};
            bool fitting = true;
            for (int i = 0; i < rows.size(); ++i) {
                fresh = fresh || rows.at(i).fresh;
                if (i == 0)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    fitting = fitting && sum(moved[c], rows.at(i).count[c], &moved[c]);
                    settled = settled && rows.at(i).count[c] == 0;
                }
                settled = settled && !rows.at(i).unsent;
            }
            if (fresh)
                continue;
            const QString marked = QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=%1 AND rowkey IN "
                                                  "(SELECT %2 FROM quantityproducts WHERE quantity_id=? AND product_id=?)")
                                       .arg(mark, k);
            if (rows.size() < 2 || settled) {
                if (!step(handle, marked, {g.first, g.second}, error))
                    return false;
                continue;
            }
            if (moved[0] == 0 && moved[1] == 0 && moved[2] == 0)
                continue; // at zero, its movement still to go up
            // Only as this user may change the set's rows: a fold the
            // rights refuse waits (another device, or a later right, folds).
            if (!SetAside::refusal(SessionState::userId(), QLatin1String(kCounted), rows.first().key,
                                   {{QStringLiteral("quantity_id"), g.first}, {QStringLiteral("product_id"), g.second}})
                     .isEmpty())
                continue;
            // A count set on the kept row (not sent yet) says what is on the
            // shelf: the others' units, there before it, come off under it;
            // what moved after it comes from the product's lines.
            qint64 total = 0, tagged = 0, ours[3];
            qint64 under = 0; // what the server held on rows come since the set
            for (int i = 1; rows.first().set && i < rows.size(); ++i) {
                if (!rows.at(i).unsent)
                    under += rows.at(i).count[0];
            }
            if (rows.first().set)
                moved[0] = moved[1] = 0;
            if (!fitting || !sum(rows.first().count[0], moved[0], &total)
                || !sum(rows.first().count[1], qMax<qint64>(0, moved[1]), &tagged)) {
                qWarning() << "CountMovements: the doubled rows of product" << g.second << "in set" << g.first
                           << "cannot be folded within what a count can hold: kept apart";
                continue;
            }
            split(total, tagged, ours);
            // Stamped on the server's clock, as every write here.
            const QString touched = QStringLiteral("modified=%2, modifiedby=CASE WHEN %1<>0 THEN %1 ELSE modifiedby END")
                                        .arg(author, literal(RavelClock::storedNow()));
            if ((!rows.first().set
                 && !step(handle,
                          QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=?, %1 WHERE %2=?")
                              .arg(touched, k),
                          {ours[0], ours[1], ours[2], rows.first().key}, error))
                || !step(handle,
                         QStringLiteral("UPDATE quantityproducts SET total=0, tagged=0, untagged=0, %1 WHERE "
                                        "quantity_id=? AND product_id=? AND %2<>? AND (IFNULL(total, 0)<>0 OR "
                                        "IFNULL(tagged, 0)<>0 OR IFNULL(untagged, 0)<>0)")
                             .arg(touched, k),
                         {g.first, g.second, rows.first().key}, error)
                || (under != 0 && !untriggered(
                        handle, "ravel_doubled_line",
                        [&] { return startFromServer(handle, rows.first().key, under, 0, error, true); }, error)))
                return false;
            qDebug() << "CountMovements: the doubled rows of product" << g.second << "in set" << g.first
                     << "fold into quantityproducts" << rows.first().key << ":" << ours[0];
        }
        return true;
    }, error);
}

// Pairs as a JSON array of [a, b], for json_each.
QString pairArray(const QSet<QPair<qint64, qint64>> &pairs)
{
    QString text;
    text.reserve(pairs.size() * 16 + 2);
    text += QLatin1Char('[');
    bool first = true;
    for (const auto &p : pairs) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        text += QLatin1Char('[') + QString::number(p.first) + QLatin1Char(',') + QString::number(p.second)
                + QLatin1Char(']');
    }
    text += QLatin1Char(']');
    return text;
}

// temp.ravel_chaingroups and temp.ravel_chainplaces, empty.
bool noGroups(sqlite3 *handle, QString *error)
{
    return step(handle,
                QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_chaingroups (loc INTEGER, pid INTEGER, PRIMARY "
                               "KEY (loc, pid)) WITHOUT ROWID"),
                {}, error)
           && step(handle, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_chainplaces (loc INTEGER PRIMARY KEY)"),
                   {}, error)
           && step(handle, QStringLiteral("DELETE FROM temp.ravel_chaingroups"), {}, error)
           && step(handle, QStringLiteral("DELETE FROM temp.ravel_chainplaces"), {}, error);
}

// The products at locations, and the locations, whose unsent history the
// writes `notes` tells of may no longer chain: into temp.ravel_chaingroups
// (loc, pid) and temp.ravel_chainplaces (loc). In proportion to the notes.
bool chainGroups(sqlite3 *handle, const LocalChanges::ChainNotes &notes, QString *error)
{
    QSet<QPair<qint64, qint64>> groups;
    QSet<qint64> places = notes.entryLocations;
    // Stock rows whose units without a line changed, by their set and product.
    QSet<QPair<qint64, qint64>> stock = notes.stock;
    if (!notes.unlined.isEmpty()) {
        QVector<QPair<qint64, qint64>> rows;
        if (!readPairs(handle,
                       QStringLiteral("SELECT quantity_id, product_id FROM quantityproducts WHERE %1 IN (SELECT value "
                                      "FROM json_each('%2'))")
                           .arg(key(), SyncDatabase::keyArray(notes.unlined)),
                       &rows, error))
            return false;
        for (const auto &r : qAsConst(rows))
            stock.insert(r);
    }
    // A stock set's locations.
    if (!stock.isEmpty()) {
        QSet<qint64> sets;
        for (const auto &s : qAsConst(stock))
            sets.insert(s.first);
        QVector<QPair<qint64, qint64>> held; // set, location
        if (!readPairs(handle,
                       QStringLiteral("SELECT quantity_id, location_id FROM locations WHERE quantity_id<>0 AND "
                                      "quantity_id IN (SELECT value FROM json_each('%1'))")
                           .arg(SyncDatabase::keyArray(sets)),
                       &held, error))
            return false;
        QMultiHash<qint64, qint64> at;
        for (const auto &h : qAsConst(held))
            at.insert(h.first, h.second);
        for (const auto &s : qAsConst(stock)) {
            for (auto it = at.constFind(s.first); it != at.constEnd() && it.key() == s.first; ++it)
                groups.insert(qMakePair(it.value(), s.second));
        }
    }
    // Entries: where they are now, and where they were (noted).
    QMultiHash<qint64, qint64> entryAt;
    for (const auto &e : notes.entries) {
        entryAt.insert(e.first, e.second);
        places.insert(e.second);
    }
    QSet<qint64> entryIds;
    for (const auto &l : notes.lines)
        entryIds.insert(l.first);
    for (const auto &e : notes.entries)
        entryIds.insert(e.first);
    for (const qint64 e : notes.entryKeys)
        entryIds.insert(e);
    if (!entryIds.isEmpty()) {
        QVector<QPair<qint64, qint64>> now;
        if (!readPairs(handle,
                       QStringLiteral("SELECT locationhistory_id, location_id FROM locationhistory WHERE "
                                      "locationhistory_id IN (SELECT value FROM json_each('%1'))")
                           .arg(SyncDatabase::keyArray(entryIds)),
                       &now, error))
            return false;
        for (const auto &e : qAsConst(now)) {
            entryAt.insert(e.first, e.second);
            places.insert(e.second);
        }
    }
    const auto atEntry = [&](qint64 entry, qint64 product) {
        for (auto it = entryAt.constFind(entry); it != entryAt.constEnd() && it.key() == entry; ++it)
            groups.insert(qMakePair(it.value(), product));
    };
    for (const auto &l : notes.lines)
        atEntry(l.first, l.second);
    // The lines of entries made, gone or moved, wherever those were.
    if (!notes.entries.isEmpty()) {
        QSet<qint64> moved;
        for (const auto &e : notes.entries)
            moved.insert(e.first);
        QVector<QPair<qint64, qint64>> lines; // entry, product
        if (!readPairs(handle,
                       QStringLiteral("SELECT DISTINCT locationhistory_id, product_id FROM locationhistoryproducts WHERE "
                                      "locationhistory_id IN (SELECT value FROM json_each('%1'))")
                           .arg(SyncDatabase::keyArray(moved)),
                       &lines, error))
            return false;
        for (const auto &l : qAsConst(lines))
            atEntry(l.first, l.second);
    }
    // Lines that became or stopped being new here.
    if (!notes.lineKeys.isEmpty()) {
        QVector<QPair<qint64, qint64>> lines; // location, product
        if (!readPairs(handle,
                       QStringLiteral("SELECT h.location_id, l.product_id FROM locationhistoryproducts l JOIN "
                                      "locationhistory h ON h.locationhistory_id=l.locationhistory_id WHERE "
                                      "l.locationhistoryproduct_id IN (SELECT value FROM json_each('%1'))")
                           .arg(SyncDatabase::keyArray(notes.lineKeys)),
                       &lines, error))
            return false;
        for (const auto &l : qAsConst(lines))
            groups.insert(l);
    }
    for (const auto &g : qAsConst(groups))
        places.insert(g.first);
    return noGroups(handle, error)
           && step(handle,
                   QStringLiteral("INSERT OR IGNORE INTO temp.ravel_chaingroups (loc, pid) SELECT json_extract(value, "
                                  "'$[0]'), json_extract(value, '$[1]') FROM json_each(?)"),
                   {pairArray(groups)}, error)
           && step(handle,
                   QStringLiteral("INSERT OR IGNORE INTO temp.ravel_chainplaces (loc) SELECT value FROM json_each(?)"),
                   {SyncDatabase::keyArray(places)}, error);
}

// The index of the history lines by product and key, if any (the chain of
// some products finds their lines there).
QString linesByProduct(sqlite3 *handle)
{
    sqlite3_stmt *stmt = nullptr;
    QString name;
    if (sqlite3_prepare_v2(handle,
                           "SELECT il.name FROM pragma_index_list('locationhistoryproducts') il JOIN "
                           "pragma_index_info(il.name) a ON a.seqno=0 AND a.name='product_id' JOIN "
                           "pragma_index_info(il.name) b ON b.seqno=1 AND b.name='locationhistoryproduct_id' WHERE "
                           "il.partial=0 ORDER BY il.name LIMIT 1",
                           -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return name;
}

// The user whose unsent history goes up next from this thread: an
// upload's, else the one logged in.
thread_local int t_uploader = 0;
int chainingUser()
{
    return t_uploader != 0 ? t_uploader : SessionState::userId();
}

bool rechainGroups(sqlite3 *handle, bool some, QString *error);

// The unsent history rows, chained back from the counts as they stand:
// all of them, or (`notes` known) those of the products and locations the
// writes noted since the last chain touch.
bool rechain(sqlite3 *handle, const LocalChanges::ChainNotes &notes, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    bool any = false;
    if (sqlite3_prepare_v2(handle,
                           "SELECT EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename IN ('locationhistory', "
                           "'locationhistoryproducts'))",
                           -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        any = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    if (!any)
        return true;
    const bool some = !notes.all;
    return (!some || chainGroups(handle, notes, error)) && rechainGroups(handle, some, error);
}

// The unsent history rows chained back from the counts: all of them, or
// (`some`) those of the products at locations in temp.ravel_chaingroups and
// the entries of the locations in temp.ravel_chainplaces.
bool rechainGroups(sqlite3 *handle, bool some, QString *error)
{
    // A product's lines at a location: the last ends at its count. Only
    // lines no server has stored (a message that may have stored them keeps
    // them as they went).
    // The units of a first row here joined that came with no line yet
    // (foldFirstRows): their line comes after these, so these end below them.
    // Few or none: the notes are read first (their index, not the bases of
    // every count changed here), then their rows.
    const QString unlined = QStringLiteral(
        "nb AS MATERIALIZED (SELECT rowkey, unlined FROM ravel_localcounts WHERE unlined IS NOT NULL AND "
        "+tablename=%1), "
        "nl AS MATERIALIZED (SELECT lo.location_id AS loc, qp.product_id AS pid, SUM(b.unlined) AS x FROM nb b CROSS "
        "JOIN quantityproducts qp ON qp.quantityproduct_id=b.rowkey CROSS JOIN locations lo ON "
        "lo.quantity_id=qp.quantity_id AND lo.quantity_id<>0 WHERE NOT EXISTS (%2) GROUP BY lo.location_id, "
        "qp.product_id)")
                                .arg(literal(QLatin1String(kCounted)),
                                     serverLines(QStringLiteral("qp.quantity_id"), QStringLiteral("qp.product_id")));
    // The unsent lines: all, or those of the products at locations noted,
    // found by product from the lowest unsent key when the lines are so
    // indexed, else among the unsent ones.
    // They go up in key order by user: the lines of the user who syncs next
    // (or of none) first, then those that wait for other users' logins.
    const QString mine = QStringLiteral("(c.author IN (0, %1))").arg(chainingUser());
    QString unsent;
    const QString byProduct = some ? linesByProduct(handle) : QString();
    if (!some) {
        unsent = QStringLiteral(
            "u AS (SELECT l.locationhistoryproduct_id AS id, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) AS v, "
            "h.location_id AS loc, l.product_id AS pid, %2 AS mine FROM ravel_localchanges c JOIN "
            "locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey JOIN locationhistory h ON "
            "h.locationhistory_id=l.locationhistory_id WHERE c.tablename='locationhistoryproducts' AND c.inserted=1)")
                     .arg(mine);
    } else if (!byProduct.isEmpty()) {
        // By that index, never by key alone: the lines since the lowest
        // unsent key are those of every product. Each line's entry in the
        // record by its key (+: not every entry above the lowest key).
        unsent = QStringLiteral(
            "m AS (SELECT IFNULL(MIN(rowkey), 0) AS low FROM ravel_localchanges WHERE "
            "tablename='locationhistoryproducts' AND inserted=1), "
            "u AS (SELECT l.locationhistoryproduct_id AS id, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) AS v, "
            "g.loc AS loc, g.pid AS pid, %2 AS mine FROM m CROSS JOIN temp.ravel_chaingroups g CROSS JOIN "
            "locationhistoryproducts l INDEXED BY %1 ON l.product_id=g.pid AND l.locationhistoryproduct_id>=m.low "
            "CROSS JOIN locationhistory h ON h.locationhistory_id=l.locationhistory_id AND h.location_id=g.loc CROSS "
            "JOIN ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
            "c.rowkey=+l.locationhistoryproduct_id AND c.inserted=1)")
                     .arg(SyncDatabase::quoted(byProduct), mine);
    } else {
        unsent = QStringLiteral(
            "u AS (SELECT l.locationhistoryproduct_id AS id, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) AS v, "
            "h.location_id AS loc, l.product_id AS pid, %2 AS mine FROM ravel_localchanges c JOIN "
            "locationhistoryproducts l ON l.locationhistoryproduct_id=c.rowkey JOIN locationhistory h ON "
            "h.locationhistory_id=l.locationhistory_id WHERE c.tablename='locationhistoryproducts' AND c.inserted=1 AND "
            "EXISTS (SELECT 1 FROM temp.ravel_chaingroups g WHERE g.loc=h.location_id AND g.pid=l.product_id))")
                     .arg(mine);
    }
    const QString lines = QStringLiteral(
        "WITH %1, %2, "
        "w AS (SELECT id, v, (SELECT SUM(qp.total) FROM locations lo JOIN quantityproducts qp ON "
        "qp.quantity_id=lo.quantity_id AND qp.product_id=u.pid WHERE lo.location_id=u.loc AND lo.quantity_id<>0)-IFNULL("
        "(SELECT nl.x FROM nl WHERE nl.loc=u.loc AND nl.pid=u.pid), 0) AS cnt, "
        "IFNULL(SUM(v) OVER (PARTITION BY u.loc, u.pid ORDER BY u.mine, id DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 "
        "PRECEDING), 0) AS later FROM u) "
        "INSERT INTO temp.ravel_rechain (id, oldq, newq) SELECT w.id, w.cnt-w.later-w.v, w.cnt-w.later FROM w JOIN "
        "locationhistoryproducts l ON l.locationhistoryproduct_id=w.id WHERE w.cnt IS NOT NULL AND "
        "(l.new_quantity IS NOT w.cnt-w.later OR l.old_quantity IS NOT w.cnt-w.later-w.v)")
                              .arg(unsent, unlined);
    // The unsent entries (few): all, or those at the locations noted.
    const QString placed =
        some ? QStringLiteral(" AND h.location_id IN (SELECT loc FROM temp.ravel_chainplaces)") : QString();
    const QString newEntries = QStringLiteral("SELECT h.location_id FROM ravel_localchanges c JOIN locationhistory h ON "
                                              "h.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND "
                                              "c.inserted=1")
                               + placed;
    // A location's entries: the last ends at its total, summed once for
    // each location.
    const QString entries = QStringLiteral(
        "WITH u AS (SELECT h.locationhistory_id AS id, IFNULL(h.new_quantity, 0)-IFNULL(h.old_quantity, 0) AS v, "
        "h.location_id AS loc, %3 AS mine FROM ravel_localchanges c JOIN locationhistory h ON "
        "h.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND c.inserted=1%2), "
        "k AS (SELECT lo.location_id AS loc, lo.quantity_id AS q FROM locations lo WHERE lo.quantity_id<>0 AND "
        "lo.location_id IN (SELECT loc FROM u)), %1, "
        "n AS MATERIALIZED (SELECT k.loc, IFNULL((SELECT t.cnt FROM temp.ravel_settotals t WHERE t.q=k.q), 0)-IFNULL("
        "(SELECT SUM(nl.x) FROM nl WHERE nl.loc=k.loc), 0) AS cnt FROM k), "
        "w AS (SELECT id, v, n.cnt, IFNULL(SUM(v) OVER (PARTITION BY u.loc ORDER BY u.mine, id DESC ROWS BETWEEN UNBOUNDED "
        "PRECEDING AND 1 PRECEDING), 0) AS later FROM u JOIN n ON n.loc=u.loc) "
        "INSERT INTO temp.ravel_rechain (id, oldq, newq) SELECT w.id, w.cnt-w.later-w.v, w.cnt-w.later FROM w JOIN "
        "locationhistory h ON h.locationhistory_id=w.id WHERE h.new_quantity IS NOT w.cnt-w.later OR "
        "h.old_quantity IS NOT w.cnt-w.later-w.v")
                                .arg(unlined, placed, mine);
    const QString ids = QStringLiteral("SELECT id FROM temp.ravel_rechain");
    const auto apply = [&](const char *table, const QString &chain) {
        const QString t = QLatin1String(table);
        const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(t));
        return step(handle, QStringLiteral("DELETE FROM temp.ravel_rechain"), {}, error)
               && step(handle, chain, {}, error) && step(handle, keepSent(t, ids), {}, error)
               && step(handle,
                       QStringLiteral("UPDATE %1 SET old_quantity=x.oldq, new_quantity=x.newq FROM temp.ravel_rechain x "
                                      "WHERE %1.%2=x.id AND %1.%2 IN (SELECT id FROM temp.ravel_rechain)")
                           .arg(SyncDatabase::quoted(t), k),
                       {}, error);
    };
    // The totals of those locations' stock sets: summed once, then kept
    // from page to page but for the sets written since
    // (LocalChanges::setTotalsChanged).
    QSet<qint64> written;
    QString stoodAt;
    const bool held = LocalChanges::setTotalsChanged(handle, &written, &stoodAt);
    const bool summed =
        step(handle,
             QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_settotals (q INTEGER PRIMARY KEY, cnt INTEGER)"), {},
             error)
        && (held || step(handle, QStringLiteral("DELETE FROM temp.ravel_settotals"), {}, error))
        // Each set moves by what its rows written since moved, from where
        // they stood (a row that left the set takes its units with it).
        && (!held || stoodAt.isEmpty()
            || step(handle,
                    QStringLiteral("WITH f AS (SELECT json_extract(value, '$[0]') AS k, json_extract(value, '$[1]') AS "
                                   "e, json_extract(value, '$[2]') AS q, json_extract(value, '$[3]') AS tot FROM "
                                   "json_each(?)), d(q, dv) AS (SELECT q, -IFNULL(tot, 0) FROM f WHERE e=1 UNION ALL "
                                   "SELECT r.quantity_id, IFNULL(r.total, 0) FROM f CROSS JOIN quantityproducts r ON "
                                   "r.%1=f.k), s AS (SELECT q, SUM(dv) AS dv FROM d GROUP BY q) UPDATE "
                                   "temp.ravel_settotals SET cnt=cnt+(SELECT s.dv FROM s WHERE s.q=ravel_settotals.q) "
                                   "WHERE q IN (SELECT q FROM s)")
                        .arg(key()),
                    {stoodAt}, error))
        && (!held || !stoodAt.isEmpty() || written.isEmpty()
            || step(handle, QStringLiteral("DELETE FROM temp.ravel_settotals WHERE q IN (SELECT value FROM json_each(?))"),
                    {SyncDatabase::keyArray(written)}, error))
        && step(handle,
                QStringLiteral("INSERT INTO temp.ravel_settotals (q, cnt) SELECT k.q, (SELECT IFNULL(SUM(qp.total), 0) "
                               "FROM quantityproducts qp WHERE qp.quantity_id=k.q) FROM (SELECT DISTINCT "
                               "lo.quantity_id AS q FROM locations lo WHERE lo.quantity_id<>0 AND lo.location_id IN "
                               "(%1)) k WHERE k.q NOT IN (SELECT q FROM temp.ravel_settotals)")
                    .arg(newEntries),
                {}, error);
    if (!summed)
        return false;
    LocalChanges::setTotalsSummed(handle);
    const bool ok = step(handle,
                         QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_rechain (id INTEGER PRIMARY KEY, oldq "
                                        "INTEGER, newq INTEGER)"),
                         {}, error)
                    && apply("locationhistoryproducts", lines);
    const int moved = sqlite3_changes(handle);
    if (!ok || !apply("locationhistory", entries))
        return false;
    if (moved + sqlite3_changes(handle) > 0)
        qDebug() << "CountMovements: the unsent history chained from the counts:" << moved << "lines,"
                 << sqlite3_changes(handle) << "entries";
    return step(handle, QStringLiteral("DELETE FROM temp.ravel_rechain"), {}, error);
}

// What a read of an upload's rows chains whole in one step, at most: a
// page's rows.
const int kFewToChain = 1000;

// How many unsent history rows (lines and entries) there are, up to one
// more than kFewToChain.
int unsentHistory(sqlite3 *handle)
{
    sqlite3_stmt *stmt = nullptr;
    int n = kFewToChain + 1;
    const QByteArray sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ravel_localchanges WHERE tablename IN "
                                          "('locationhistory', 'locationhistoryproducts') AND inserted=1 LIMIT %1)")
                               .arg(kFewToChain + 1)
                               .toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

// The groups of the history rows of `table` an upload carries (the keys
// `carried` selects, bound to `values`): the products at the locations of
// its lines, or the locations of its entries. In proportion to those rows.
bool carriedGroups(sqlite3 *handle, const QString &table, const QString &carried, const QVariantList &values,
                   QString *error)
{
    if (!noGroups(handle, error))
        return false;
    if (table == QLatin1String(kLines))
        return step(handle,
                    QStringLiteral("INSERT OR IGNORE INTO temp.ravel_chaingroups (loc, pid) SELECT h.location_id, "
                                   "l.product_id FROM (%1) p CROSS JOIN locationhistoryproducts l ON "
                                   "l.locationhistoryproduct_id=p.k CROSS JOIN locationhistory h ON "
                                   "h.locationhistory_id=l.locationhistory_id")
                        .arg(carried),
                    values, error);
    return step(handle,
                QStringLiteral("INSERT OR IGNORE INTO temp.ravel_chainplaces (loc) SELECT h.location_id FROM (%1) p "
                               "CROSS JOIN locationhistory h ON h.locationhistory_id=p.k")
                    .arg(carried),
                values, error);
}

// Whether the notes tell of no write the chain reads.
bool nothingNoted(const LocalChanges::ChainNotes &n)
{
    return !n.all && n.stock.isEmpty() && n.lines.isEmpty() && n.lineKeys.isEmpty() && n.entries.isEmpty()
           && n.entryLocations.isEmpty() && n.entryKeys.isEmpty() && n.unlined.isEmpty();
}

} // namespace

bool meetsCarried(const QString &table)
{
    return counted(table);
}

bool isCountColumn(const QString &table, const QString &column)
{
    return counted(table) && countColumns().contains(column, Qt::CaseInsensitive);
}

QString carriedCount(const QString &column, const QString &row, const QString &uploader)
{
    // What other users' unsent movement lines of the product moved at the
    // set's location since the latest unsent set there (a set counted what
    // moved before it): on the product's lowest row, where its count is.
    const QString others =
        QStringLiteral(
            "(SELECT IFNULL(SUM(IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)), 0) FROM ravel_localchanges lc "
            "JOIN locationhistoryproducts l ON l.locationhistoryproduct_id=lc.rowkey JOIN locationhistory h ON "
            "h.locationhistory_id=l.locationhistory_id AND h.cause NOT IN %1 JOIN locations lo ON "
            "lo.location_id=h.location_id WHERE lc.tablename=%2 AND lc.inserted=1 AND lc.author NOT IN (0, %3) AND "
            "l.product_id=%4.product_id AND lo.quantity_id=%4.quantity_id AND lo.quantity_id<>0 AND %4.%5=(SELECT "
            "MIN(o.%5) FROM quantityproducts o WHERE o.quantity_id=%4.quantity_id AND o.product_id=%4.product_id) AND "
            "NOT EXISTS (SELECT 1 FROM ravel_localchanges sc JOIN locationhistoryproducts sl ON "
            "sl.locationhistoryproduct_id=sc.rowkey JOIN locationhistory sh ON "
            "sh.locationhistory_id=sl.locationhistory_id AND sh.cause IN %1 WHERE sc.tablename=%2 AND sc.inserted=1 "
            "AND sl.product_id=l.product_id AND sh.location_id=h.location_id AND "
            "sl.locationhistoryproduct_id>l.locationhistoryproduct_id))")
            .arg(QLatin1String(kSetCauses), literal(QLatin1String(kLines)), uploader, row, key());
    // Their units come off the untagged first; the tagged only where the
    // untagged run short.
    const QString untagged = QStringLiteral("IFNULL(%1.untagged, 0)-%2").arg(row, others);
    if (column.compare(QLatin1String("total"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(IFNULL(%1.total, 0)-%2)").arg(row, others);
    if (column.compare(QLatin1String("untagged"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MAX(0, %1)").arg(untagged);
    return QStringLiteral("(IFNULL(%1.tagged, 0)+MIN(0, %2))").arg(row, untagged);
}

bool isOwnTable(const QString &name)
{
    return name.compare(QLatin1String(kTable), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kHeld), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kAreaHeld), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kAreaSeen), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kScanHeld), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kSentMoves), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kAreaKept), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kAreaLeft), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kCopied), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kRefused), Qt::CaseInsensitive) == 0;
}

QString tableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localcounts (tablename TEXT NOT NULL, rowkey INTEGER NOT "
                          "NULL, %1, %2, sentstate INTEGER NOT NULL DEFAULT 0, prevchange INTEGER NOT NULL DEFAULT 0, "
                          "%3, countedat TEXT, countedadd INTEGER NOT NULL DEFAULT 0, countedserver INTEGER, unlined INTEGER, countedseen "
                          "TEXT, UNIQUE "
                          "(tablename, rowkey))")
        .arg(list(QStringLiteral("base_"), QStringLiteral(" INTEGER")),
             list(QStringLiteral("sent_"), QStringLiteral(" INTEGER")),
             list(QStringLiteral("prev_"), QStringLiteral(" INTEGER")));
}

bool upgrade(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(ravel_localcounts)"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    bool has = false;
    bool hasUnlined = false;
    bool hasSeen = false;
    while (q.next()) {
        has = has || q.value(1).toString() == QLatin1String("countedat");
        hasUnlined = hasUnlined || q.value(1).toString() == QLatin1String("unlined");
        hasSeen = hasSeen || q.value(1).toString() == QLatin1String("countedseen");
    }
    q.finish();
    if (!hasUnlined && !exec(db, QStringLiteral("ALTER TABLE ravel_localcounts ADD COLUMN unlined INTEGER"), {}, error))
        return false;
    if (!hasSeen && !exec(db, QStringLiteral("ALTER TABLE ravel_localcounts ADD COLUMN countedseen TEXT"), {}, error))
        return false;
    // The notes of an earlier build hold no sale state (the table, where it
    // is not here yet, is made with it).
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(kAreaLeft)))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    bool leftTable = false, hasSold = false;
    while (q.next()) {
        leftTable = true;
        hasSold = hasSold || q.value(1).toString() == QLatin1String("sold");
    }
    q.finish();
    if (leftTable && !hasSold
        && !exec(db, QStringLiteral("ALTER TABLE ravel_arealeft ADD COLUMN sold INTEGER DEFAULT NULL"), {}, error))
        return false;
    // A record of an earlier build: its rows without a base were set as counted.
    if (!has
        && !(exec(db, QStringLiteral("ALTER TABLE ravel_localcounts ADD COLUMN countedat TEXT"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localcounts ADD COLUMN countedadd INTEGER NOT NULL DEFAULT 0"),
                     {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localcounts ADD COLUMN countedserver INTEGER"), {}, error)))
        return false;
    // The rows doubled by earlier builds that are here already (a copy, a
    // database of an earlier build) are looked for once; foldDoubled looks
    // at those that come later.
    if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type='table' AND name='%1'), EXISTS "
                               "(SELECT 1 FROM ravel_localcounts WHERE tablename=%2 AND rowkey=0)")
                    .arg(QLatin1String(kCounted), literal(QLatin1String(kDoubled))))
        || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    const bool look = q.value(0).toBool() && !q.value(1).toBool();
    q.finish();
    return !look
           || exec(db,
                   QStringLiteral("INSERT OR IGNORE INTO ravel_localcounts (tablename, rowkey, base_total) SELECT %1, "
                                  "MIN(%2), NULL FROM quantityproducts GROUP BY quantity_id, product_id HAVING COUNT(*)>1 "
                                  "UNION ALL SELECT %1, 0, IFNULL((SELECT MAX(%2) FROM quantityproducts), 0)")
                       .arg(literal(QLatin1String(kDoubled)), key()),
                   {}, error);
}

bool lookForDoubledAgain(QSqlDatabase &db, QString *error)
{
    return exec(db,
                QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=%1 AND rowkey=0")
                    .arg(literal(QLatin1String(kDoubled))),
                {}, error);
}

QStringList indexSql()
{
    // The sets that met the server's value are looked for on every download
    // page. With them, what the lines made here were made knowing.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localheld (act INTEGER NOT NULL, line INTEGER NOT NULL, "
                           "PRIMARY KEY (act, line)) WITHOUT ROWID"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localheld_line ON ravel_localheld (line)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_areaheld (item INTEGER PRIMARY KEY, seen TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_areaseen (quantity_id INTEGER NOT NULL, product_id INTEGER "
                           "NOT NULL, seen TEXT NOT NULL, PRIMARY KEY (quantity_id, product_id)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_scanheld (checkid INTEGER NOT NULL, line INTEGER NOT NULL, "
                           "PRIMARY KEY (checkid, line)) WITHOUT ROWID"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_scanheld_line ON ravel_scanheld (line)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_areakept (checkid INTEGER NOT NULL, product_id INTEGER NOT "
                           "NULL, figure INTEGER NOT NULL, PRIMARY KEY (checkid, product_id)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_arealeft (checkid INTEGER NOT NULL, item INTEGER NOT NULL, "
                           "sold INTEGER DEFAULT NULL, PRIMARY KEY (checkid, item)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_checkcopied (checkid INTEGER NOT NULL, tablename TEXT NOT "
                           "NULL, rowkey INTEGER NOT NULL, prior INTEGER, value INTEGER, had INTEGER NOT NULL DEFAULT 0, "
                           "PRIMARY KEY (checkid, tablename, rowkey)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_sentmoves (location_id INTEGER NOT NULL, product_id INTEGER "
                           "NOT NULL, old_quantity INTEGER NOT NULL, new_quantity INTEGER NOT NULL, created TEXT NOT NULL, "
                           "noted TEXT NOT NULL, UNIQUE (location_id, product_id, old_quantity, new_quantity, created))"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_countrefused (rowkey INTEGER PRIMARY KEY, kept TEXT, "
                           "refused INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localcounts_prepared ON ravel_localcounts (sentstate) WHERE "
                           "sentstate=1"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localcounts_met ON ravel_localcounts (tablename, rowkey) "
                           "WHERE countedat IS NOT NULL AND countedserver IS NOT NULL"),
            // The first rows joined with units that came with no line: looked for on every re-chain.
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localcounts_unlined ON ravel_localcounts (rowkey) WHERE "
                           "unlined IS NOT NULL"),
            // The sets counted after a time: what a correction of the clock caps.
            QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localcounts_counted ON ravel_localcounts (tablename, "
                           "countedat) WHERE countedat IS NOT NULL")};
}

QStringList triggersOf(const QString &table, const QString &keyColumn, const QStringList &columns)
{
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    if (table == QLatin1String(kLines)) {
        const QString t = SyncDatabase::quoted(table);
        const QString k = SyncDatabase::quoted(keyColumn);
        const auto trigger = [&](const char *suffix) {
            return SyncDatabase::quoted(QStringLiteral("ravel_lc_") + table + QLatin1Char('_') + QLatin1String(suffix));
        };
        // A line made here notes the lines of its product at its location
        // that it was made knowing and that carry a time not before its own
        // (a clock behind); given up, it leaves no note. A stock check's line
        // notes none: its count is as of its scan, and what it knew of after
        // the scan is on top of it.
        const QString others = QStringLiteral(
            "SELECT NEW.%1, l.%1 FROM locationhistory e JOIN locationhistory h ON h.location_id=e.location_id JOIN %2 l "
            "ON l.locationhistory_id=h.locationhistory_id AND l.product_id=NEW.product_id AND l.%1<>NEW.%1 AND "
            "l.created>=NEW.created WHERE e.locationhistory_id=NEW.locationhistory_id AND IFNULL(e.cause, 0)<>2 AND "
            "NOT EXISTS (SELECT 1 FROM "
            "ravel_localchanges c WHERE c.tablename=%3 AND c.rowkey=l.%1 AND c.inserted=1)")
                                   .arg(k, t, literal(table));
        return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN NOT %3 BEGIN INSERT OR IGNORE "
                               "INTO ravel_localheld (act, line) %4; END")
                    .arg(trigger("made"), t, applying, others),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 WHEN EXISTS (SELECT 1 FROM "
                               "ravel_localchanges WHERE tablename=%3 AND rowkey=OLD.%4 AND inserted=1) BEGIN DELETE "
                               "FROM ravel_localheld WHERE act=OLD.%4; END")
                    .arg(trigger("gone"), t, literal(table), k),
                // A line gone is in no scan (its key may come again).
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN DELETE FROM ravel_scanheld "
                               "WHERE line=OLD.%3; END")
                    .arg(trigger("scangone"), t, k)};
    }
    if (table == QLatin1String("stockinventory")) {
        // A check's notes go with it. A download takes its row out and in
        // again (a single message's reply, a page): the notes stay, and
        // standOnNotedCopies drops them once the check is gone.
        return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 WHEN NOT %5 BEGIN DELETE FROM "
                               "ravel_scanheld WHERE checkid=OLD.%3 AND line<>%4; END")
                    .arg(SyncDatabase::quoted(QStringLiteral("ravel_lc_stockinventory_scangone")),
                         SyncDatabase::quoted(table), SyncDatabase::quoted(keyColumn), QLatin1String(kAwaitsPutBack),
                         applying)};
    }
    if (!counted(table))
        return {};
    for (const QString &c : countColumns()) {
        if (!columns.contains(c, Qt::CaseInsensitive))
            return {};
    }
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(keyColumn);
    const QString name = literal(table);
    const auto trigger = [&](const char *suffix) {
        return SyncDatabase::quoted(QStringLiteral("ravel_lc_") + table + QLatin1Char('_') + QLatin1String(suffix));
    };
    // Before each local write, one statement: a row without an unsent change
    // keeps what it holds as its base; one with an unsent change and a base
    // keeps its version of that change (what a page read of it before this
    // write carries); one set as counted (an unsent change, no base) keeps
    // none. `row` is the row as it is, `from` where it is read.
    const auto keep = [&](const QString &row, const QString &from, const QString &rowKey) {
        QStringList updates;
        for (const QString &c : countColumns())
            updates << QStringLiteral("base_%1=CASE WHEN excluded.prevchange=0 THEN excluded.base_%1 ELSE base_%1 END, "
                                      "sent_%1=CASE WHEN excluded.prevchange=0 THEN NULL ELSE sent_%1 END, "
                                      "prev_%1=excluded.prev_%1")
                           .arg(c);
        return QStringLiteral("INSERT INTO ravel_localcounts (tablename, rowkey, %1, %2, sentstate, prevchange, %3) "
                              "SELECT %4, %5, %6, NULL, NULL, NULL, 0, e.ch, %6 FROM (SELECT IFNULL((SELECT change_id "
                              "FROM ravel_localchanges WHERE tablename=%4 AND rowkey=%5), 0) AS ch) e%7 WHERE (e.ch=0 "
                              "OR EXISTS (SELECT 1 FROM ravel_localcounts WHERE tablename=%4 AND rowkey=%5))%8 "
                              "ON CONFLICT (tablename, rowkey) DO UPDATE SET %9, sentstate=CASE WHEN "
                              "excluded.prevchange=0 THEN 0 ELSE sentstate END, countedat=CASE WHEN "
                              "excluded.prevchange=0 THEN NULL ELSE countedat END, countedadd=CASE WHEN "
                              "excluded.prevchange=0 THEN 0 ELSE countedadd END, countedserver=CASE WHEN excluded.prevchange=0 THEN "
                              "NULL ELSE countedserver END, unlined=CASE WHEN excluded.prevchange=0 THEN NULL ELSE unlined END, "
                              "prevchange=excluded.prevchange;")
            .arg(list(QStringLiteral("base_")), list(QStringLiteral("sent_")), list(QStringLiteral("prev_")), name,
                 rowKey, list(row), from.isEmpty() ? QString() : QStringLiteral(", ") + from,
                 from.isEmpty() ? QString() : QStringLiteral(" AND r.%1=NEW.%1").arg(k))
            .arg(updates.join(QLatin1String(", ")));
    };
    // A server's count that no count can hold is refused where the row
    // holds no change of its own (one that does meets it in rebase): the
    // row keeps what it held here, which keepRefused puts back should the
    // download have taken it out first.
    const auto own = [&](const char *row) {
        return QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=%2.%3)")
            .arg(name, QLatin1String(row), k);
    };
    QStringList unfit;
    for (const QString &c : countColumns())
        unfit << QStringLiteral("typeof(NEW.%1) NOT IN ('integer', 'null') OR NEW.%1 NOT BETWEEN %2 AND %3")
                     .arg(SyncDatabase::quoted(c))
                     .arg(std::numeric_limits<int>::min())
                     .arg(std::numeric_limits<int>::max());
    QStringList held;
    for (const QString &c : columns)
        held << QStringLiteral("quote(OLD.%1)").arg(SyncDatabase::quoted(c));
    const auto refuseRow = [&](const char *row) {
        return QStringLiteral("INSERT INTO %1 (rowkey, refused) VALUES (IFNULL(%2.%3, 0), 1) ON CONFLICT (rowkey) DO "
                              "UPDATE SET refused=1; SELECT RAISE(IGNORE);")
            .arg(QLatin1String(kRefused), QLatin1String(row), k);
    };
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON %2 WHEN %3 AND NOT %4 BEGIN INSERT INTO %5 "
                       "(rowkey, kept) VALUES (OLD.%6, %7) ON CONFLICT (rowkey) DO UPDATE SET kept=excluded.kept; END")
            .arg(trigger("rd"), t, applying, own("OLD"), QLatin1String(kRefused), k,
                 held.join(QLatin1String("||','||"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN %3 AND (%4) AND NOT %5 BEGIN %6 END")
            .arg(trigger("ri"), t, applying, unfit.join(QLatin1String(" OR ")), own("NEW"), refuseRow("NEW")),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN %3 AND (%4) AND NOT %5 BEGIN %6 END")
            .arg(trigger("ru"), t, applying, unfit.join(QLatin1String(" OR ")), own("OLD"), refuseRow("OLD")),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN NOT %3 BEGIN %4 END")
            .arg(trigger("cu"), t, applying, keep(QStringLiteral("OLD."), QString(), QStringLiteral("OLD.") + k)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN NOT %3 BEGIN %4 END")
            .arg(trigger("ci"), t, applying,
                 keep(QStringLiteral("r."), t + QStringLiteral(" r"), QStringLiteral("NEW.") + k)),
    };
}

bool leaving(const QHash<QString, QList<qint64>> &rows, const QHash<QString, QHash<qint64, qint64>> &changes,
             QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    // The movement lines it carries, as they go up. Without room for the
    // note they go all the same, as before it.
    const QList<qint64> lines = rows.value(QLatin1String(kLines));
    QString noteError;
    if (!lines.isEmpty() && LocalChanges::hasTable(handle, kSentMoves)
        && !exec(db,
                 QStringLiteral("INSERT OR IGNORE INTO ravel_sentmoves (location_id, product_id, old_quantity, "
                                "new_quantity, created, noted) SELECT h.location_id, l.product_id, IFNULL(l.old_quantity, "
                                "0), IFNULL(l.new_quantity, 0), l.created, ? FROM locationhistoryproducts l JOIN "
                                "locationhistory h ON h.locationhistory_id=l.locationhistory_id AND h.cause NOT IN %1 "
                                "WHERE l.locationhistoryproduct_id IN (SELECT value FROM json_each(?)) AND l.created IS "
                                "NOT NULL")
                     .arg(QLatin1String(kSetCauses)),
                 {RavelClock::storedNow(), SyncDatabase::keyArray(lines)}, &noteError))
        qWarning() << "CountMovements: the lines sent could not be noted:" << noteError;
    const QList<qint64> keys = rows.value(QLatin1String(kCounted));
    if (keys.isEmpty())
        return true;
    if (!recordExists(handle))
        return true;
    // The message before went or not, as its mark tells; then this one's
    // mark, before anything of it goes.
    const QString mark = leavingMark(handle);
    const bool marked = isMarked(mark);
    if (!exec(db, settleSql(!marked), {}, error) || (!marked && !setMark(mark, error)))
        return false;
    const QHash<qint64, qint64> carried = changes.value(QLatin1String(kCounted));
    QJsonArray pairs;
    for (const qint64 k : keys)
        pairs.append(QJsonArray{k, carried.value(k)});
    // The version a page read: the row as it is when its change is still the
    // one carried, else as it was before the write that followed; a column
    // another user changed last went as the server has it (it stays theirs,
    // unsent, its movement still over that value).
    QStringList sent;
    for (const QString &c : countColumns())
        sent << QStringLiteral("sent_%1=CASE WHEN m.ch=(SELECT change_id FROM ravel_localchanges c WHERE "
                               "c.tablename=ravel_localcounts.tablename AND c.rowkey=ravel_localcounts.rowkey) THEN "
                               "IFNULL(%3, (SELECT r.%1 FROM quantityproducts r WHERE r.%2=ravel_localcounts.rowkey)) WHEN "
                               "m.ch<>0 AND m.ch=prevchange THEN prev_%1 END, base_%1=CASE WHEN sentstate=2 THEN sent_%1 ELSE "
                               "base_%1 END")
                    .arg(c, key(), LocalChanges::carriedAsServerSql(QLatin1String(kCounted), c, QStringLiteral("m.ch")));
    // Prepared until it is on its way (onWire: its mark gone); unknown when
    // the row changed twice since the page read it.
    sent << QStringLiteral("sentstate=CASE WHEN m.ch<>0 AND m.ch IN ((SELECT change_id FROM ravel_localchanges c WHERE "
                           "c.tablename=ravel_localcounts.tablename AND c.rowkey=ravel_localcounts.rowkey), prevchange) "
                           "THEN 1 ELSE 0 END");
    return exec(db,
                QStringLiteral("WITH m(k, ch) AS (SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]') FROM "
                               "json_each(?)) UPDATE ravel_localcounts SET %1 FROM m WHERE tablename=%2 AND rowkey=m.k")
                    .arg(sent.join(QLatin1String(", ")), literal(QLatin1String(kCounted))),
                {QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact))}, error);
}

bool onWire(const QHash<QString, QSet<qint64>> &rows, QString *error)
{
    const QSet<qint64> keys = rows.value(QLatin1String(kCounted));
    if (keys.isEmpty())
        return true;
    // Nothing written to the database: the rows prepared are on their way
    // from now on, whatever space is left.
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    return !recordExists(handle) || clearMark(leavingMark(handle), error);
}

bool wentOut(sqlite3 *handle)
{
    return !isMarked(leavingMark(handle));
}

namespace {
// A mark named `suffix` beside the database, or empty for one without a file.
QString markBeside(sqlite3 *handle, const char *suffix)
{
    const char *name = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return name && *name ? QString::fromUtf8(name) + QLatin1String(suffix) : QString();
}

// The marks of databases without a file, by suffix.
QSet<QByteArray> &unnamedMarks()
{
    static QSet<QByteArray> marks;
    return marks;
}
} // namespace

bool setLeavingMark(sqlite3 *handle, const char *suffix, QString *error)
{
    const QString mark = markBeside(handle, suffix);
    if (mark.isEmpty()) {
        unnamedMarks().insert(suffix);
        return true;
    }
    return setMark(mark, error);
}

bool clearLeavingMark(sqlite3 *handle, const char *suffix, QString *error)
{
    const QString mark = markBeside(handle, suffix);
    if (mark.isEmpty()) {
        unnamedMarks().remove(suffix);
        return true;
    }
    return clearMark(mark, error);
}

bool leavingMarked(sqlite3 *handle, const char *suffix)
{
    const QString mark = markBeside(handle, suffix);
    return mark.isEmpty() ? unnamedMarks().contains(suffix) : QFileInfo::exists(mark);
}

bool refused(const QHash<QString, QSet<qint64>> &rows, QString *error)
{
    const QSet<qint64> keys = rows.value(QLatin1String(kCounted));
    if (keys.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!recordExists(handle))
        return true;
    // Marked again first: should the write below fail, the rows prepared
    // still count as never sent.
    QString markError;
    if (!setMark(leavingMark(handle), &markError))
        qWarning() << "CountMovements:" << markError;
    return exec(db,
                QStringLiteral("UPDATE ravel_localcounts SET %1, sentstate=0 WHERE tablename=%2 AND rowkey IN (SELECT "
                               "value FROM json_each(?))")
                    .arg(setTo(QStringLiteral("sent_"), QString()), literal(QLatin1String(kCounted))),
                {SyncDatabase::keyArray(keys)}, error);
}

namespace {

// A stamp as text, whichever separator the server writes it with.
QString stampText(const QJsonValue &v)
{
    return v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

// Whether the lines `lines` (old, new), each once in some order, run from
// `from` to `to`.
bool runs(qint64 from, const QVector<QPair<qint64, qint64>> &lines, qint64 to)
{
    QMultiHash<qint64, qint64> ends;
    for (const auto &l : lines)
        ends.insert(l.first, l.second);
    while (!ends.isEmpty()) {
        const auto next = ends.find(from);
        if (next == ends.end())
            return false;
        from = next.value();
        ends.erase(next);
    }
    return from == to;
}

qint64 jsonKey(const QJsonValue &v)
{
    return v.toVariant().toLongLong();
}

} // namespace

bool judgeUnheard(const QJsonObject &toinsert, bool *storedNothing, QString *error)
{
    *storedNothing = false;
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || !recordExists(handle) || !LocalChanges::hasTable(handle, "ravel_localunanswered"))
        return true;
    const auto failed = [&](const QSqlQuery &q) {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    using Place = QPair<qint64, qint64>; // product, location
    // The lines of the unanswered message, by product and location: its
    // movements' variance, creation stamp and entry's cause.
    struct Own
    {
        qint64 variance;
        QString created;
        qint64 cause;
    };
    QHash<Place, QVector<Own>> carried;
    // Where its first line there starts (the lines go up in key order): the
    // count before it of a count it carried as a set, which has no base.
    QHash<Place, QPair<qint64, qint64>> start; // line key, its old quantity
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT r.product_id, IFNULL(h.location_id, 0), r.variance, r.created, "
                                   "IFNULL(h.cause, -1), r.locationhistoryproduct_id, IFNULL(r.old_quantity, 0) FROM "
                                   "ravel_localunanswered u JOIN ravel_localchanges c ON c.tablename=u.tablename AND "
                                   "c.rowkey=u.rowkey AND c.inserted=2 JOIN locationhistoryproducts r ON "
                                   "r.locationhistoryproduct_id=u.rowkey LEFT JOIN locationhistory h ON "
                                   "h.locationhistory_id=r.locationhistory_id WHERE u.tablename='locationhistoryproducts'")))
            return failed(q);
        while (q.next()) {
            const Place place{q.value(0).toLongLong(), q.value(1).toLongLong()};
            carried[place].append({q.value(2).toLongLong(), stampText(q.value(3).toString()), q.value(4).toLongLong()});
            const qint64 line = q.value(5).toLongLong();
            const auto first = start.constFind(place);
            if (first == start.constEnd() || line < first->first)
                start.insert(place, {line, q.value(6).toLongLong()});
        }
    }
    if (carried.isEmpty())
        return true;
    // Its counts of those products and locations: the count before it and
    // the one it carried (a set, such as a check's completion, as much as
    // a movement: what the server made of it tells the same).
    struct Count
    {
        qint64 key;
        qint64 before;
        qint64 sent;
        Place place;
    };
    QVector<Count> counts;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT b.rowkey, b.base_total, b.sent_total, r.product_id, l.location_id, "
                                 "b.countedat IS NOT NULL FROM "
                                 "ravel_localcounts b JOIN ravel_localchanges c ON c.tablename=b.tablename AND "
                                 "c.rowkey=b.rowkey AND c.inserted=0 JOIN quantityproducts r ON r.%1=b.rowkey JOIN "
                                 "locations l ON l.quantity_id=r.quantity_id WHERE b.tablename=%2 AND (b.sentstate=2 OR "
                                 "(b.sentstate=1 AND ?)) AND (b.countedat IS NOT NULL OR b.base_total IS NOT NULL) AND "
                                 "b.sent_total IS NOT NULL")
                      .arg(key(), literal(QLatin1String(kCounted))));
        q.addBindValue(wentOut(handle) ? 1 : 0);
        if (!q.exec())
            return failed(q);
        while (q.next()) {
            const Place place{q.value(3).toLongLong(), q.value(4).toLongLong()};
            if (!carried.contains(place))
                continue;
            const qint64 before = q.value(5).toBool() ? start.value(place).second : q.value(1).toLongLong();
            counts.append({q.value(0).toLongLong(), before, q.value(2).toLongLong(), place});
        }
    }
    if (counts.isEmpty())
        return true;
    // The server's values the download brings of them.
    QHash<qint64, qint64> server;
    const QString countKey = SyncDatabase::keyColumn(QLatin1String(kCounted));
    for (const QJsonValue &v : toinsert.value(QLatin1String(kCounted)).toArray()) {
        const QJsonObject r = v.toObject();
        server.insert(jsonKey(r.value(countKey)), jsonKey(r.value(QStringLiteral("total"))));
    }
    QSet<qint64> products;
    for (const Count &c : qAsConst(counts))
        products.insert(c.place.first);
    // The download's lines of those products, by place; their entries'
    // locations and causes from the download, else from here (a cause
    // only of the server's entry, -1 where unknown).
    QHash<qint64, QPair<qint64, qint64>> entries;
    for (const QJsonValue &v : toinsert.value(QStringLiteral("locationhistory")).toArray()) {
        const QJsonObject e = v.toObject();
        entries.insert(jsonKey(e.value(QStringLiteral("locationhistory_id"))),
                       {jsonKey(e.value(QStringLiteral("location_id"))),
                        e.contains(QStringLiteral("cause")) ? jsonKey(e.value(QStringLiteral("cause"))) : -1});
    }
    QSqlQuery entry(db);
    entry.prepare(QStringLiteral("SELECT h.location_id, CASE WHEN EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                                 "c.tablename='locationhistory' AND c.rowkey=h.locationhistory_id) THEN -1 ELSE "
                                 "IFNULL(h.cause, -1) END FROM locationhistory h WHERE h.locationhistory_id=?"));
    // A line held here already as the server's is no news.
    QSqlQuery held(db);
    held.prepare(QStringLiteral("SELECT 1 FROM locationhistoryproducts r WHERE r.locationhistoryproduct_id=? AND "
                                "r.product_id=? AND r.old_quantity=? AND r.new_quantity=? AND NOT EXISTS (SELECT 1 FROM "
                                "ravel_localchanges c WHERE c.tablename='locationhistoryproducts' AND "
                                "c.rowkey=r.locationhistoryproduct_id)"));
    bool storedShown = false;
    QHash<Place, QVector<QPair<qint64, qint64>>> others;
    for (const QJsonValue &v : toinsert.value(QLatin1String(kLines)).toArray()) {
        const QJsonObject r = v.toObject();
        const qint64 product = jsonKey(r.value(QStringLiteral("product_id")));
        if (!products.contains(product))
            continue;
        const qint64 entryKey = jsonKey(r.value(QStringLiteral("locationhistory_id")));
        auto location = entries.constFind(entryKey);
        if (location == entries.constEnd()) {
            entry.bindValue(0, entryKey);
            if (!entry.exec())
                return failed(entry);
            location = entries.insert(entryKey, entry.next()
                                                    ? QPair<qint64, qint64>{entry.value(0).toLongLong(),
                                                                            entry.value(1).toLongLong()}
                                                    : QPair<qint64, qint64>{0, -1});
            entry.finish();
        }
        const Place place{product, location.value().first};
        const auto own = carried.constFind(place);
        if (own == carried.constEnd())
            continue;
        const qint64 from = jsonKey(r.value(QStringLiteral("old_quantity")));
        const qint64 to = jsonKey(r.value(QStringLiteral("new_quantity")));
        // A line held here already as the server's is another's, known
        // before the message went.
        held.bindValue(0, jsonKey(r.value(QStringLiteral("locationhistoryproduct_id"))));
        held.bindValue(1, product);
        held.bindValue(2, from);
        held.bindValue(3, to);
        if (!held.exec())
            return failed(held);
        const bool known = held.next();
        held.finish();
        if (known)
            continue;
        // The message's own line: its movement, stamp and cause (a typed
        // total of the same size in the same second is another's).
        const qint64 variance = jsonKey(r.value(QStringLiteral("variance")));
        const QString created = stampText(r.value(QStringLiteral("created")));
        const qint64 cause = location.value().second;
        if (std::any_of(own->cbegin(), own->cend(), [&](const Own &o) {
                return o.variance == variance && o.created == created && (cause < 0 || o.cause < 0 || o.cause == cause);
            })) {
            storedShown = true; // the server holds the message's own line
            break;
        }
        others[place].append({from, to});
    }
    bool noneShown = false;
    for (const Count &c : qAsConst(counts)) {
        if (storedShown)
            break;
        const auto s = server.constFind(c.key);
        if (s == server.constEnd() || c.sent == c.before)
            continue;
        const QVector<QPair<qint64, qint64>> lines = others.value(c.place);
        if (runs(c.sent, lines, s.value()))
            storedShown = true;
        else if (runs(c.before, lines, s.value()))
            noneShown = true;
    }
    if (storedShown || !noneShown)
        return true;
    // Stored nothing: its counts as never sent, and its new rows local
    // inserts again (a server row under their keys is another device's).
    QSet<qint64> keys;
    for (const Count &c : qAsConst(counts))
        keys.insert(c.key);
    QHash<QString, QList<qint64>> rows;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT u.tablename, u.rowkey FROM ravel_localunanswered u JOIN ravel_localchanges c "
                                   "ON c.tablename=u.tablename AND c.rowkey=u.rowkey AND c.inserted=2")))
            return failed(q);
        while (q.next())
            rows[q.value(0).toString()].append(q.value(1).toLongLong());
    }
    *storedNothing = true;
    return refused({{QLatin1String(kCounted), keys}}, error) && LocalChanges::unmarkSending(rows, error);
}

// The server's stamps of the planogram areas' tags that met a change of
// them made here, noted before the change keeps its own (kAreaSeen): a set
// the server holds of an area is told by its tags. Notes of areas with no
// change waiting here are kept no longer.
bool noteAreaTags(sqlite3 *handle, QString *error)
{
    if (!LocalChanges::hasTable(handle, kAreaSeen))
        return true;
    if (!step(handle,
              QStringLiteral("DELETE FROM ravel_areaseen WHERE NOT EXISTS (SELECT 1 FROM quantityproducts r JOIN "
                             "ravel_localchanges c ON c.tablename='quantityproducts' AND c.rowkey=r.%1 WHERE "
                             "r.quantity_id=ravel_areaseen.quantity_id)")
                  .arg(key()),
              {}, error))
        return false;
    const QStringList columns = SyncDatabase::columns(QStringLiteral("quantitytags"));
    const int stamped = columns.indexOf(QStringLiteral("modified"));
    const int state = columns.indexOf(QStringLiteral("status"));
    if (stamped < 0)
        return true;
    struct Met
    {
        QByteArray row;
        qint64 set, product, item, tag;
    };
    QVector<Met> met;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(handle,
                               "SELECT m.serverrow, qt.quantity_id, pi.product_id, pi.productinstance_id, "
                               "qt.quantitytag_id FROM ravel_localmerges m JOIN "
                               "quantitytags qt ON qt.quantitytag_id=m.rowkey JOIN areas ar ON "
                               "ar.actualquantity_id=qt.quantity_id AND ar.actualquantity_id<>0 JOIN productinstances pi "
                               "ON pi.productinstance_id=qt.productinstance_id WHERE m.tablename='quantitytags'",
                               -1, &stmt, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return true; // no record here
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            met.append({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                        sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3),
                        sqlite3_column_int64(stmt, 4)});
        sqlite3_finalize(stmt);
    }
    SyncDatabase::QuotedRow server(handle);
    for (const Met &m : qAsConst(met)) {
        if (!server.read(m.row) || server.size() <= stamped)
            continue;
        const QString seen = textOf(handle, server, stamped);
        // A row its item's sale retired, stamped as the sale, is no set.
        if (state >= 0 && server.size() > state && textOf(handle, server, state) != QLatin1String("0")) {
            QVector<QVariant> sold;
            if (!readRow(handle,
                         QStringLiteral("SELECT COUNT(*) FROM productinstances pi LEFT JOIN transponders t ON "
                                        "t.transponder_id=pi.transponder_id WHERE pi.productinstance_id=? AND "
                                        "(pi.status<>0 OR t.status<>0) AND %1=?")
                             .arg(soldAt()),
                         {m.item, seen}, &sold, error))
                return false;
            // That sale took the tag off the area: a row made live here
            // since by a copy that had not heard of it leaves too.
            if (!sold.isEmpty() && sold.at(0).toLongLong() > 0) {
                if (!step(handle,
                          QStringLiteral("UPDATE quantitytags SET status=1, modified=? WHERE quantitytag_id=? AND "
                                         "status=0"),
                          {seen, m.tag}, error))
                    return false;
                continue;
            }
        }
        if (!seen.isEmpty()
            && !step(handle,
                     QStringLiteral("INSERT INTO ravel_areaseen (quantity_id, product_id, seen) VALUES (?, ?, ?) ON "
                                    "CONFLICT (quantity_id, product_id) DO UPDATE SET seen=MAX(seen, excluded.seen)"),
                     {m.set, m.product, seen}, error))
            return false;
    }
    return true;
}

namespace {

// A row as it stood before a write, its values copied.
struct HeldRow
{
    bool had = false; // false: the write made the row
    QVector<sqlite3_value *> values;
};

// What a batch run without the record's triggers wrote of the count rows
// that no count can hold, and what those rows held before (watchUnfit).
struct UnfitWatch
{
    sqlite3 *handle = nullptr;
    int count[3] = {-1, -1, -1}; // the count columns' places in a row
    QHash<qint64, HeldRow> deleted; // rows the batch took out, as they were
    QHash<qint64, HeldRow> held; // rows given a count no count holds, as before
};

thread_local UnfitWatch t_unfit;
const char kUnfitHook = 0;

void freeRow(HeldRow &row)
{
    for (sqlite3_value *v : qAsConst(row.values))
        sqlite3_value_free(v);
    row.values.clear();
}

void forgetUnfit()
{
    for (HeldRow &row : t_unfit.deleted)
        freeRow(row);
    for (HeldRow &row : t_unfit.held)
        freeRow(row);
    t_unfit = UnfitWatch();
}

bool unfitValue(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type != SQLITE_NULL && (type != SQLITE_INTEGER || !fits(sqlite3_value_int64(v)));
}

HeldRow copyOld(sqlite3 *handle)
{
    HeldRow row;
    row.had = true;
    const int n = sqlite3_preupdate_count(handle);
    for (int i = 0; i < n; ++i) {
        sqlite3_value *v = nullptr;
        row.values.append(sqlite3_preupdate_old(handle, i, &v) == SQLITE_OK && v ? sqlite3_value_dup(v) : nullptr);
    }
    return row;
}

void noteUnfit(void *, sqlite3 *handle, int op, const char *database, const char *table, sqlite3_int64 fromKey,
               sqlite3_int64 toKey)
{
    if (handle != t_unfit.handle || qstrcmp(database, "main") != 0 || qstricmp(table, kCounted) != 0)
        return;
    if (op == SQLITE_DELETE) {
        if (!t_unfit.held.contains(fromKey) && !t_unfit.deleted.contains(fromKey))
            t_unfit.deleted.insert(fromKey, copyOld(handle));
        return;
    }
    bool unfit = false;
    for (const int c : t_unfit.count) {
        sqlite3_value *v = nullptr;
        unfit = unfit || (c >= 0 && sqlite3_preupdate_new(handle, c, &v) == SQLITE_OK && v && unfitValue(v));
    }
    if (!unfit || t_unfit.held.contains(toKey))
        return;
    if (op == SQLITE_UPDATE && fromKey == toKey)
        t_unfit.held.insert(toKey, copyOld(handle));
    else if (op == SQLITE_INSERT && t_unfit.deleted.contains(toKey))
        t_unfit.held.insert(toKey, t_unfit.deleted.take(toKey));
    else if (op == SQLITE_INSERT)
        t_unfit.held.insert(toKey, HeldRow());
}

} // namespace

void watchUnfit(sqlite3 *handle, bool on)
{
    if (t_unfit.handle)
        Database::Hooks::remove(t_unfit.handle, Database::Hooks::PreupdateHook, &kUnfitHook);
    forgetUnfit();
    if (!on || !handle)
        return;
    const QStringList columns = SyncDatabase::columns(QLatin1String(kCounted));
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).compare(countColumns().at(i), Qt::CaseInsensitive) == 0)
                t_unfit.count[i] = c;
        }
    }
    if (Database::Hooks::addPreupdate(handle, &kUnfitHook, noteUnfit, nullptr))
        t_unfit.handle = handle;
}

bool refuseUnfit(sqlite3 *handle, QString *error)
{
    if (!handle || handle != t_unfit.handle || t_unfit.held.isEmpty()) {
        watchUnfit(handle, false);
        return true;
    }
    const QHash<qint64, HeldRow> held = t_unfit.held;
    t_unfit.held.clear(); // its values are freed below
    Database::Hooks::remove(handle, Database::Hooks::PreupdateHook, &kUnfitHook);
    const auto release = qScopeGuard([&] {
        for (HeldRow row : held)
            freeRow(row);
        watchUnfit(handle, false);
    });
    QStringList columns, marks;
    for (const QString &c : SyncDatabase::columns(QLatin1String(kCounted))) {
        columns << SyncDatabase::quoted(c);
        marks << QStringLiteral("?");
    }
    QList<qint64> keys = held.keys();
    std::sort(keys.begin(), keys.end());
    for (const qint64 k : qAsConst(keys)) {
        // Only a row that still holds such a count when the batch ends.
        QVector<QVariant> now;
        QStringList unfit;
        for (const QString &c : countColumns())
            unfit << QStringLiteral("(typeof(%1) NOT IN ('integer', 'null') OR %1 NOT BETWEEN %2 AND %3)")
                         .arg(SyncDatabase::quoted(c))
                         .arg(std::numeric_limits<int>::min())
                         .arg(std::numeric_limits<int>::max());
        if (!readRow(handle,
                     QStringLiteral("SELECT 1 FROM %1 WHERE rowid=? AND (%2)")
                         .arg(QLatin1String(kCounted), unfit.join(QLatin1String(" OR "))),
                     {k}, &now, error))
            return false;
        if (now.isEmpty())
            continue;
        sayRefused(k);
        if (!step(handle, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(QLatin1String(kCounted)), {k}, error))
            return false;
        const HeldRow &row = held.value(k);
        if (!row.had)
            continue;
        // The row as it was before the batch.
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(QLatin1String(kCounted), columns.join(QLatin1Char(',')),
                                        marks.join(QLatin1Char(',')))
                                   .toUtf8();
        bool ok = row.values.size() == columns.size()
                  && sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < row.values.size(); ++i)
            ok = (row.values.at(i) ? sqlite3_bind_value(stmt, i + 1, row.values.at(i))
                                   : sqlite3_bind_null(stmt, i + 1))
                 == SQLITE_OK;
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        if (!ok && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    return true;
}

bool takeServerCounts(sqlite3 *handle, QString *error)
{
    if (!handle || !recordExists(handle))
        return true;
    if (!keepRefused(handle, error))
        return false;
    // The rows of a message that went are on their way.
    const bool went = !isMarked(leavingMark(handle));
    return untriggered(
        handle, "ravel_counts",
        [&] {
            return (!went || step(handle, settleSql(true), {}, error)) && noteAreaTags(handle, error)
                   && rebase(handle, error);
        },
        error);
}

bool noteTripsUnknownToCompletions(sqlite3 *handle, QString *error)
{
    if (!handle || !recordExists(handle) || !LocalChanges::hasTable(handle, kScanHeld))
        return true;
    // The checks whose completion applied here is still to go up.
    QList<qint64> checks;
    if (!eachRow(handle,
                 QStringLiteral("SELECT DISTINCT h.cause_id FROM ravel_localchanges c JOIN locationhistory h ON "
                                "h.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND c.inserted=1 AND "
                                "h.cause=2"),
                 {},
                 [&](const QVector<QVariant> &row) {
                     checks << row.value(0).toLongLong();
                     return true;
                 },
                 error))
        return false;
    if (checks.isEmpty())
        return true;
    // A missed item the server holds back from a cancel after the scan,
    // whose row the count applied here took out of the set.
    const QString back = QStringLiteral("SELECT EXISTS (SELECT 1 %1 AND pi.status=0 AND IFNULL(t.status, 0)=0 AND EXISTS "
                                        "(SELECT 1 FROM quantitytags qt WHERE qt.quantity_id=:set AND "
                                        "qt.productinstance_id=pi.productinstance_id AND qt.status<>0 AND %2))")
                             .arg(missedAfterScan(handle, true), backFromCancel());
    for (const qint64 check : qAsConst(checks)) {
        QVector<QVariant> row;
        if (!readRow(handle,
                     QStringLiteral("SELECT s.location_id, l.quantity_id FROM stockinventory s JOIN locations l ON "
                                    "l.location_id=s.location_id WHERE s.stockinventory_id=? AND s.area_id=0 AND "
                                    "l.quantity_id<>0"),
                     {check}, &row, error))
            return false;
        if (row.size() != 2)
            continue;
        const qint64 location = row.at(0).toLongLong(), set = row.at(1).toLongLong();
        if (!readRow(handle, withKeys(back, check, location, set, 0), {}, &row, error))
            return false;
        // Its return goes on top once the count went up (putTripsOnTop).
        if (!row.value(0).toBool())
            continue;
        if (!step(handle,
                  QStringLiteral("INSERT OR IGNORE INTO %1 (checkid, line) SELECT ?, %2 WHERE NOT EXISTS (SELECT 1 "
                                 "FROM %1 WHERE checkid=? AND line IN (%3, %2))")
                      .arg(QLatin1String(kScanHeld), QLatin1String(kAwaitsTripTags), QLatin1String(kAwaitsTrip)),
                  {check, check}, error))
            return false;
        qDebug() << "CountMovements: stock check" << check
                 << "applied here took out an item back from a shipment cancelled after its scan: it goes back on top";
    }
    return true;
}

bool chainHistory(sqlite3 *handle, QString *error)
{
    if (!handle || !recordExists(handle))
        return true;
    // The history is chained again where a row the chain reads was written
    // since this connection last chained it: for the products and
    // locations written, when the connection's notes tell which.
    // What the batch's own deletions kept is no server row's to put back.
    const auto forgetKept = [&] {
        return !LocalChanges::hasTable(handle, kRefused)
               || step(handle, QStringLiteral("DELETE FROM %1").arg(QLatin1String(kRefused)), {}, error);
    };
    return foldFirstRows(handle, error) && foldDoubled(handle, error) && forgetKept()
           && untriggered(
               handle, "ravel_chain",
               [&] {
                   if (!settleAreaPlacements(handle, error) || !settleAreaSales(handle, error)
                       || !settleUnder(handle, error) || !settleSets(handle, error)
                       || !settleCorrections(handle, error) || !rejudgeOwnCorrections(handle, error))
                       return false;
                   const LocalChanges::ChainNotes notes = LocalChanges::chainNotes(handle, false);
                   return nothingNoted(notes)
                          || (rechain(handle, notes, error) && (LocalChanges::chainDone(handle, false), true));
               },
               error);
}

const char kCopyFoldIndex[] = "ravel_copyfold";

bool joinFirstRows(sqlite3 *handle, QString *error)
{
    if (!handle || !recordExists(handle))
        return true;
    if (!keepRefused(handle, error))
        return false;
    // Nothing new here, nothing to join.
    QVector<QVariant> fresh;
    if (!readRow(handle,
                 QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename=? AND inserted=1 LIMIT 1"),
                 {QLatin1String(kCounted)}, &fresh, error))
        return false;
    if (fresh.isEmpty())
        return true;
    // A copy builds the set's index at its end: until then the rows a page
    // brings are found by an index of the fold's own, which the end drops.
    QVector<QVariant> indexed;
    if (!readRow(handle,
                 QStringLiteral("SELECT 1 FROM pragma_index_list('quantityproducts') il JOIN "
                                "pragma_index_info(il.name) a ON a.seqno=0 AND a.name='quantity_id' JOIN "
                                "pragma_index_info(il.name) b ON b.seqno=1 AND b.name='product_id' WHERE il.partial=0 "
                                "LIMIT 1"),
                 {}, &indexed, error))
        return false;
    if (indexed.isEmpty()
        && !step(handle, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON quantityproducts (quantity_id, product_id)")
                             .arg(QLatin1String(kCopyFoldIndex)),
                 {}, error))
        return false;
    return foldFirstRows(handle, error, true);
}

bool chainUnsent(const QString &table, int uploader, qint64 ceiling, qint64 after, int limit,
                 const std::function<void()> &then, QString *error)
{
    const auto done = [&] {
        if (then)
            then();
        return true;
    };
    if (table != QLatin1String(kLines) && table != QLatin1String("locationhistory"))
        return done();
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    sqlite3 *handle = db.isOpen() ? Database::handleOf(db) : nullptr;
    if (!handle || !recordExists(handle) || !LocalChanges::chainWaits(handle))
        return done();
    const int chainedFor = std::exchange(t_uploader, uploader);
    const auto uploaderBack = qScopeGuard([chainedFor] { t_uploader = chainedFor; });
    const bool own = sqlite3_get_autocommit(handle) != 0;
    if (own && !step(handle, QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return false;
    const int state = LocalChanges::beginApplying(handle);
    // What waits is chained whole where that is short: few writes noted, or
    // few unsent history rows. Else the rows carried, as the upload reads them.
    const int noted = LocalChanges::notesWaiting(handle);
    const bool fewNoted = noted >= 0 && noted <= kFewToChain;
    const bool whole = fewNoted || unsentHistory(handle) <= kFewToChain;
    const QString carried = QStringLiteral("SELECT c.%1 AS k FROM (%2) c")
                                .arg(SyncDatabase::quoted(SyncDatabase::keyColumn(table)), LocalChanges::pageSql(table));
    const bool ok = untriggered(
        handle, "ravel_chain",
        [&] {
            if (whole) {
                const LocalChanges::ChainNotes notes =
                    fewNoted ? LocalChanges::chainNotes(handle, true) : LocalChanges::ChainNotes();
                return nothingNoted(notes)
                       || (rechain(handle, notes, error) && (LocalChanges::chainDone(handle, true), true));
            }
            return carriedGroups(handle, table, carried, {uploader, ceiling, after, limit}, error)
                   && rechainGroups(handle, true, error);
        },
        error);
    // What else waits still waits.
    if (ok && !whole)
        LocalChanges::chainedSome(handle);
    LocalChanges::endApplying(handle, state);
    if (ok)
        done();
    // Inside the caller's transaction it is not known to hold: chained again next time.
    bool committed = false;
    if (own) {
        committed = ok && step(handle, QStringLiteral("COMMIT"), {}, error);
        if (!committed && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    LocalChanges::endBatch(handle, committed);
    return ok && (committed || !own);
}

bool notedKeys(sqlite3 *handle, const QString &table, QSet<qint64> *keys)
{
    using SyncDatabase::readKeys;
    if (!handle)
        return true;
    const bool scans = LocalChanges::hasTable(handle, kScanHeld);
    if (table == QLatin1String("stockinventory"))
        return !scans || readKeys(handle, QStringLiteral("SELECT checkid FROM ravel_scanheld"), QString(), keys);
    if (table == QLatin1String(kLines)
        && ((LocalChanges::hasTable(handle, "ravel_localheld")
             && !readKeys(handle, QStringLiteral("SELECT act FROM ravel_localheld UNION SELECT line FROM ravel_localheld"),
                          QString(), keys))
            || (scans && !readKeys(handle, QStringLiteral("SELECT line FROM ravel_scanheld"), QString(), keys))))
        return false;
    return !counted(table) || !recordExists(handle)
           || readKeys(handle, QStringLiteral("SELECT rowkey FROM ravel_localcounts WHERE tablename=?"), table, keys);
}

bool rekey(sqlite3 *handle, const QString &table, qint64 from, qint64 to, QString *error)
{
    const bool scans = handle && from != to && LocalChanges::hasTable(handle, kScanHeld);
    if (table == QLatin1String("stockinventory"))
        return !scans || step(handle, QStringLiteral("UPDATE OR REPLACE ravel_scanheld SET checkid=? WHERE checkid=?"),
                              {to, from}, error);
    if (table == QLatin1String(kLines) && handle && from != to) {
        // What the line was made knowing, and its place in what others were
        // and in the scans that held it, under its new key.
        const bool held = LocalChanges::hasTable(handle, "ravel_localheld");
        return (!held
                || (step(handle, QStringLiteral("DELETE FROM ravel_localheld WHERE act=?"), {to}, error)
                    && step(handle, QStringLiteral("UPDATE OR REPLACE ravel_localheld SET act=? WHERE act=?"), {to, from},
                            error)
                    && step(handle, QStringLiteral("UPDATE OR REPLACE ravel_localheld SET line=? WHERE line=?"),
                            {to, from}, error)))
               && (!scans
                   || step(handle, QStringLiteral("UPDATE OR REPLACE ravel_scanheld SET line=? WHERE line=?"), {to, from},
                           error));
    }
    if (!counted(table) || !handle || !recordExists(handle))
        return true;
    const QString record = literal(table);
    return step(handle, QStringLiteral("DELETE FROM ravel_localcounts WHERE tablename=%1 AND rowkey=?").arg(record), {to},
                error)
           && step(handle, QStringLiteral("UPDATE ravel_localcounts SET rowkey=? WHERE tablename=%1 AND rowkey=?").arg(record),
                   {to, from}, error);
}

bool setCounted(QSqlDatabase &db, int quantity_id, const QList<int> &products, const QString &when, QString *error,
                const QHash<int, qint64> &taken)
{
    if (!recordExists(Database::handleOf(db)))
        return true;
    QJsonArray ids;
    for (const int p : products)
        ids.append(p);
    // The row as set is its base from now on; what moves here after it
    // moves from it.
    return exec(db,
                QStringLiteral("INSERT INTO ravel_localcounts (tablename, rowkey, %1, %2, sentstate, prevchange, %3, "
                               "countedat, countedadd) SELECT %4, r.%5, %6, NULL, NULL, NULL, 0, c.change_id, %6, ?, 0 "
                               "FROM quantityproducts r JOIN ravel_localchanges c ON c.tablename=%4 AND c.rowkey=r.%5 "
                               "WHERE r.quantity_id=? AND (? OR r.product_id IN (SELECT value FROM json_each(?))) "
                               "ON CONFLICT (tablename, rowkey) DO UPDATE SET %7, sentstate=0, "
                               "prevchange=excluded.prevchange, countedat=excluded.countedat, countedadd=0, countedserver=NULL, "
                               "countedseen=NULL")
                    .arg(list(QStringLiteral("base_")), list(QStringLiteral("sent_")), list(QStringLiteral("prev_")),
                         literal(QLatin1String(kCounted)), key(), list(QStringLiteral("r.")),
                         [] {
                             QStringList sets;
                             for (const QString &c : countColumns())
                                 sets << QStringLiteral("base_%1=excluded.base_%1, sent_%1=NULL, prev_%1=excluded.prev_%1")
                                             .arg(c);
                             return sets.join(QLatin1String(", "));
                         }()),
                {when, quantity_id, products.isEmpty() ? 1 : 0,
                 QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))},
                error)
           // A planogram area's set was made knowing the items sold that it
           // holds no more.
           && (!taken.isEmpty()
               || exec(db,
                       QStringLiteral("UPDATE ravel_localcounts SET countedadd=%1 FROM quantityproducts r WHERE "
                                      "ravel_localcounts.tablename=%2 AND ravel_localcounts.rowkey=r.%3 AND "
                                      "r.quantity_id=? AND ravel_localcounts.countedat IS NOT NULL AND NOT EXISTS "
                                      "(SELECT 1 FROM quantityproducts o WHERE o.quantity_id=r.quantity_id AND "
                                      "o.product_id=r.product_id AND o.%3<r.%3) AND EXISTS (SELECT 1 FROM areas WHERE "
                                      "actualquantity_id=r.quantity_id)")
                           .arg(areaSoldSince(QStringLiteral("r.quantity_id"), QStringLiteral("r.product_id"),
                                              QStringLiteral("ravel_localcounts.countedat"))
                                    + QLatin1Char('+')
                                    + areaShippedSince(QStringLiteral("r.quantity_id"), QStringLiteral("r.product_id"),
                                                       QStringLiteral("ravel_localcounts.countedat")),
                                literal(QLatin1String(kCounted)), key()),
                       {quantity_id}, error))
           && (taken.isEmpty() || [&] {
                  QJsonArray pairs;
                  for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
                      pairs.append(QJsonArray{it.key(), it.value()});
                  // On the product's lowest row, where its movements go.
                  return exec(db,
                              QStringLiteral("WITH t(p, v) AS (SELECT json_extract(value, '$[0]'), json_extract(value, "
                                             "'$[1]') FROM json_each(?)) UPDATE ravel_localcounts SET countedadd=t.v FROM "
                                             "t WHERE tablename=%1 AND rowkey=(SELECT MIN(r.%2) FROM quantityproducts r "
                                             "WHERE r.quantity_id=? AND r.product_id=t.p)")
                                  .arg(literal(QLatin1String(kCounted)), key()),
                              {QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact)), quantity_id},
                              error);
              }());
}

bool noteAreaSale(QSqlDatabase &db, const QStringList &epcs, QString *error)
{
    if (epcs.isEmpty() || !LocalChanges::hasTable(Database::handleOf(db), kAreaHeld))
        return true;
    QJsonArray list;
    for (const QString &epc : epcs)
        list.append(epc);
    // The notes of sales that went up are kept no longer.
    return exec(db,
                QStringLiteral("DELETE FROM ravel_areaheld WHERE item NOT IN (SELECT rowkey FROM ravel_localchanges "
                               "WHERE tablename='productinstances')"),
                {}, error)
           && exec(db,
                   QStringLiteral("INSERT OR REPLACE INTO ravel_areaheld (item, seen) SELECT pi.productinstance_id, "
                                  "MAX(qt.modified) FROM transponders t JOIN productinstances pi ON "
                                  "pi.transponder_id=t.transponder_id AND pi.status=0 JOIN quantitytags qt ON "
                                  "qt.productinstance_id=pi.productinstance_id AND qt.status=0 AND qt.modified IS NOT NULL "
                                  "JOIN areas ar ON ar.actualquantity_id=qt.quantity_id AND ar.actualquantity_id<>0 WHERE "
                                  "t.status=0 AND t.epc IN (SELECT value FROM json_each(?)) GROUP BY pi.productinstance_id"),
                   {QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}, error);
}

bool noteScan(QSqlDatabase &db, qint64 check, int location, const QString &at, QString *error)
{
    if (check == 0 || location == 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    return exec(db,
                QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) SELECT ?, l.locationhistoryproduct_id "
                               "FROM locationhistory h JOIN locationhistoryproducts l ON "
                               "l.locationhistory_id=h.locationhistory_id WHERE h.location_id=? AND (l.created>=? OR "
                               "%1>=?)")
                    .arg(lineTime(QStringLiteral("l"))),
                {check, location, at, at}, error);
}

bool scanNotesOf(const QSet<qint64> &lines, QVector<QPair<qint64, qint64>> *notes, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (lines.isEmpty() || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    QStringList keys;
    keys.reserve(lines.size());
    for (const qint64 line : lines)
        keys << QString::number(line);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT checkid, line FROM ravel_scanheld WHERE line IN (SELECT value FROM json_each(?))"));
    q.addBindValue(QLatin1Char('[') + keys.join(QLatin1Char(',')) + QLatin1Char(']'));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        notes->append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return true;
}

bool keepScanNotes(const QVector<QPair<qint64, qint64>> &notes, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    for (const auto &n : notes) {
        if (!exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) SELECT ?, locationhistoryproduct_id "
                                 "FROM locationhistoryproducts WHERE locationhistoryproduct_id=?"),
                  {n.first, n.second}, error))
            return false;
    }
    return true;
}

QString heldByScan(const QString &check, const QString &line)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM ravel_scanheld sh WHERE sh.checkid=%1 AND sh.line=%2)").arg(check, line);
}

bool setSinceScan(QSqlDatabase &db, qint64 check, int location, const QString &at, QSet<int> *products, QString *error)
{
    products->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DISTINCT l.product_id FROM locationhistory h JOIN locationhistoryproducts l ON "
                             "l.locationhistory_id=h.locationhistory_id WHERE h.location_id=:location AND h.cause IN %1 "
                             "AND NOT (h.cause=2 AND h.cause_id=:check) AND %2>=:at%3")
                  .arg(QLatin1String(kSetCauses), setTime(QStringLiteral("h"), QStringLiteral("l")),
                       LocalChanges::hasTable(Database::handleOf(db), kScanHeld)
                           ? QStringLiteral(" AND NOT ") + heldByScan(QStringLiteral(":check"),
                                                                      QStringLiteral("l.locationhistoryproduct_id"))
                           : QString()));
    q.bindValue(QStringLiteral(":location"), location);
    q.bindValue(QStringLiteral(":check"), check);
    q.bindValue(QStringLiteral(":at"), at);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        products->insert(q.value(0).toInt());
    return true;
}

bool setSinceScanOfArea(QSqlDatabase &db, qint64 set, const QString &at, QSet<int> *products, QString *error)
{
    products->clear();
    // A typed count writes every live tag of its product again (a sale, a
    // shipment or a placement none that it held before): one of another
    // device's written since, its item here, or met here by a tag this
    // device wrote since; or this device's own set.
    QSqlQuery q(db);
    const bool record = recordExists(Database::handleOf(db));
    // Without the sync record (no local changes kept) every row is another's.
    const bool hasChanges = LocalChanges::hasTable(Database::handleOf(db), "ravel_localchanges");
    q.prepare(QStringLiteral("SELECT DISTINCT pi.product_id FROM quantitytags qt JOIN productinstances pi ON "
                             "pi.productinstance_id=qt.productinstance_id AND pi.status=0 JOIN transponders t ON "
                             "t.transponder_id=pi.transponder_id AND t.status=0 WHERE qt.quantity_id=:set AND qt.status=0 "
                             "AND qt.created<:at AND qt.modified>:at2%1%2")
                  .arg(hasChanges ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ravel_localchanges tc WHERE "
                                                   "tc.tablename='quantitytags' AND tc.rowkey=qt.quantitytag_id)")
                                  : QString(),
                       record ? QStringLiteral(" UNION SELECT r.product_id FROM quantityproducts r JOIN ravel_localcounts b "
                                               "ON b.tablename=%1 AND b.rowkey=r.%2 WHERE r.quantity_id=:set2 AND "
                                               "b.countedat>:at3%3")
                                    .arg(literal(QLatin1String(kCounted)), key(),
                                         // Another device's, whose tags met those this
                                         // device wrote since (noteAreaTags).
                                         LocalChanges::hasTable(Database::handleOf(db), kAreaSeen)
                                             ? QStringLiteral(" UNION SELECT n.product_id FROM ravel_areaseen n WHERE "
                                                              "n.quantity_id=:set3 AND n.seen>:at4")
                                             : QString())
                              : QString()));
    q.bindValue(QStringLiteral(":set"), set);
    q.bindValue(QStringLiteral(":at"), at);
    q.bindValue(QStringLiteral(":at2"), at);
    if (record) {
        q.bindValue(QStringLiteral(":set2"), set);
        q.bindValue(QStringLiteral(":at3"), at);
        if (LocalChanges::hasTable(Database::handleOf(db), kAreaSeen)) {
            q.bindValue(QStringLiteral(":set3"), set);
            q.bindValue(QStringLiteral(":at4"), at);
        }
    }
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        products->insert(q.value(0).toInt());
    q.finish();
    // Another device's count of a product without a tag of it to write
    // again: the server's row stamped since, the stamp carried by no tag
    // row of the area (a sale, a placement or a take-off writes one) and
    // by no shipment from its location (which stamps the area's rows), each
    // as the server holds it where a change made here met it.
    sqlite3 *handle = Database::handleOf(db);
    if (!LocalChanges::hasTable(handle, kAreaSeen))
        return true;
    // Column `column` of row `alias` of `table` (key `k`) as the server holds it.
    const auto server = [](const QString &table, const QString &alias, const QString &k, const QString &column) {
        return QStringLiteral("(CASE WHEN NOT EXISTS (SELECT 1 FROM ravel_localchanges sc WHERE sc.tablename='%1' AND "
                              "sc.rowkey=%2.%3) THEN %2.%4 ELSE (SELECT json_extract(so.serverjson, '$.%4') FROM "
                              "ravel_localchanges sc JOIN ravel_localoriginals so ON so.tablename=sc.tablename AND "
                              "so.rowkey=sc.rowkey WHERE sc.tablename='%1' AND sc.rowkey=%2.%3 AND sc.inserted=0) END)")
            .arg(table, alias, k, column);
    };
    QVector<QVariant> row;
    if (!readRow(handle,
                 QStringLiteral("SELECT IFNULL(GROUP_CONCAT(DISTINCT s.product_id), '') FROM (SELECT r.product_id, %1 "
                                "AS seen FROM quantityproducts r WHERE r.quantity_id=?1 AND ?1<>0) s WHERE IFNULL(s.seen, "
                                "'')>?2 AND NOT EXISTS (SELECT 1 FROM quantitytags st WHERE st.quantity_id=?1 AND s.seen "
                                "IN (%2, %3)) AND NOT EXISTS (SELECT 1 FROM areas ar JOIN locationhistory h ON "
                                "h.location_id=ar.location_id AND h.cause=1 WHERE ar.actualquantity_id=?1 AND %4=s.seen "
                                "AND NOT EXISTS (SELECT 1 FROM ravel_localchanges hc WHERE "
                                "hc.tablename='locationhistory' AND hc.rowkey=h.locationhistory_id))")
                     .arg(server(QLatin1String(kCounted), QStringLiteral("r"), key(), QStringLiteral("modified")),
                          server(QStringLiteral("quantitytags"), QStringLiteral("st"), QStringLiteral("quantitytag_id"),
                                 QStringLiteral("modified")),
                          server(QStringLiteral("quantitytags"), QStringLiteral("st"), QStringLiteral("quantitytag_id"),
                                 QStringLiteral("created")),
                          lineTime(QStringLiteral("h"))),
                 {set, at}, &row, error)
        || row.size() != 1)
        return false;
    for (const QString &product : row.at(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        products->insert(product.toInt());
    return true;
}

namespace {

// The location of whole-location check `check` with its stock set, and
// whether its count reached the location (its history line is here).
bool checkLocation(QSqlDatabase &db, qint64 check, qint64 *location, qint64 *set, bool *applied)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT s.location_id, l.quantity_id, EXISTS (SELECT 1 FROM locationhistory h WHERE "
                             "h.cause=2 AND h.cause_id=s.stockinventory_id) FROM stockinventory s JOIN locations l ON "
                             "l.location_id=s.location_id WHERE s.stockinventory_id=? AND s.area_id=0 AND l.quantity_id<>0"));
    q.addBindValue(check);
    if (!q.exec() || !q.next())
        return false;
    *location = q.value(0).toLongLong();
    *set = q.value(1).toLongLong();
    *applied = q.value(2).toBool();
    return true;
}

// The sets of area check `check` once complete here: its area's actual
// set, its confirmed set, and when its scans were last saved.
bool checkArea(QSqlDatabase &db, qint64 check, qint64 *area, qint64 *confirmed, QString *scanned)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ar.actualquantity_id, s.confirmedquantity_id, (SELECT MAX(sq.modified) FROM "
                             "quantityproducts sq WHERE sq.quantity_id IN (s.scan1quantity_id, s.scan2quantity_id) AND "
                             "sq.quantity_id<>0) FROM stockinventory s JOIN areas ar ON ar.area_id=s.area_id WHERE "
                             "s.stockinventory_id=? AND s.area_id<>0 AND s.status=8 AND ar.actualquantity_id<>0 AND "
                             "s.confirmedquantity_id<>0"));
    q.addBindValue(check);
    if (!q.exec() || !q.next() || q.value(2).isNull())
        return false;
    *area = q.value(0).toLongLong();
    *confirmed = q.value(1).toLongLong();
    *scanned = q.value(2).toString();
    return true;
}

// The tags the latest completed check of a place (an area, or a whole
// location) counted that were sold or untagged at or after its scan leave
// the place's tag rows here, whichever device completed it or sold them:
// the count holds the sale already (the tag rows alone); an area's only
// where its row is stamped at or after the sale (one that took it off the
// area stamped it so, and a row keeps its latest stamp), not where the
// sale left the area as it was, nor where a copy of the check completed
// in the sale's second or after it stamped it live (the copy did not tell
// the sale's way: one made knowing a sale that took the tag off retires
// it, and the seller's retirement goes up on its own; a sale in the
// completion's second may have left the area as it was). So do those of a
// whole location that left it in a shipment packed at or after the scan
// and not back (packed, on its way or checked in, not cancelled): the
// count holds the packing, and the tag is in the shipment's set. A copy of
// the confirmed set may have made them live again (one applied on a device
// that had not heard of the sale or the packing). So do an area's tags the
// check did not count that another device placed before its scan, and a
// whole location's it did not count that went up after its copy, written
// before its scan (a tag made where its scan could not know it), where
// its figure of their product is its found tags (no unit counted by hand
// that could be one) and the location holds more live tags of it than
// its count.
bool takeSoldOffCheckedAreas(QSqlDatabase &db, int user, const QString &now, QString *error)
{
    const QString scanned = QStringLiteral("(SELECT MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN "
                                           "(s.scan1quantity_id, s.scan2quantity_id) AND sq.quantity_id<>0)");
    const QString packed = QStringLiteral(
        "(s.area_id=0 AND EXISTS (SELECT 1 FROM shipments sh JOIN quantitytags st ON st.quantity_id=sh.quantity_id AND "
        "sh.quantity_id<>0 AND st.productinstance_id=c.productinstance_id AND st.status=0 WHERE sh.status=0 AND "
        "sh.sender=s.location_id AND (SELECT h.shipmentstatus_id FROM shipmenthistory h WHERE "
        "h.shipment_id=sh.shipment_id ORDER BY h.created DESC, h.shipmenthistory_id DESC LIMIT 1) IN (2, 3, 4, 5, 9) "
        "AND (SELECT MIN(h.created) FROM shipmenthistory h WHERE h.shipment_id=sh.shipment_id AND "
        "h.shipmentstatus_id=2)>=%1))")
                               .arg(scanned);
    const QString rows =
        QStringLiteral("SELECT qt.quantitytag_id FROM stockinventory s LEFT JOIN areas ar ON ar.area_id=s.area_id AND "
                       "s.area_id<>0 LEFT JOIN locations lo ON lo.location_id=s.location_id AND s.area_id=0 JOIN "
                       "quantitytags c ON c.quantity_id=s.confirmedquantity_id AND c.status=0 JOIN productinstances pi "
                       "ON pi.productinstance_id=c.productinstance_id LEFT JOIN transponders t ON "
                       "t.transponder_id=pi.transponder_id JOIN quantitytags qt ON qt.quantity_id=(CASE WHEN "
                       "s.area_id<>0 THEN ar.actualquantity_id ELSE lo.quantity_id END) AND qt.quantity_id<>0 AND "
                       "qt.productinstance_id=c.productinstance_id AND qt.status=0 WHERE s.status=8 AND "
                       "s.confirmedquantity_id<>0 AND s.stockinventory_id=(SELECT MAX(l.stockinventory_id) FROM "
                       "stockinventory l WHERE l.status=8 AND l.location_id=s.location_id AND l.area_id=s.area_id) AND "
                       "((pi.status<>0 OR t.status<>0) AND %1>=%2 AND (s.area_id=0 OR (qt.modified>=%1 AND NOT "
                       "(%1<=s.modified AND qt.modified>=s.modified))) OR %3) "
                       // And an area's tags it did not count, last written
                       // before its scan by another device (placed where
                       // its scan could not know them): the count left
                       // them out already.
                       "UNION SELECT qt.quantitytag_id FROM stockinventory s JOIN areas ar ON ar.area_id=s.area_id AND "
                       "s.area_id<>0 AND ar.actualquantity_id<>0 JOIN quantitytags qt ON "
                       "qt.quantity_id=ar.actualquantity_id AND qt.status=0 WHERE s.status=8 AND "
                       "s.confirmedquantity_id<>0 AND s.stockinventory_id=(SELECT MAX(l.stockinventory_id) FROM "
                       "stockinventory l WHERE l.status=8 AND l.area_id=s.area_id) AND qt.modified<(SELECT "
                       "MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN (s.scan1quantity_id, "
                       "s.scan2quantity_id) AND sq.quantity_id<>0) AND NOT EXISTS (SELECT 1 FROM quantitytags c WHERE "
                       "c.quantity_id=s.confirmedquantity_id AND c.status=0 AND c.productinstance_id=qt.productinstance_id) "
                       "AND NOT EXISTS (SELECT 1 FROM ravel_localchanges tc WHERE tc.tablename='quantitytags' AND "
                       "tc.rowkey=qt.quantitytag_id) "
                       "UNION SELECT qt.quantitytag_id FROM stockinventory s JOIN locations lo ON "
                       "lo.location_id=s.location_id AND s.area_id=0 AND lo.quantity_id<>0 JOIN quantitytags qt ON "
                       "qt.quantity_id=lo.quantity_id AND qt.status=0 JOIN productinstances pi ON "
                       "pi.productinstance_id=qt.productinstance_id WHERE s.status=8 AND s.confirmedquantity_id<>0 AND "
                       "s.stockinventory_id=(SELECT MAX(l.stockinventory_id) FROM stockinventory l WHERE l.status=8 AND "
                       "l.location_id=s.location_id AND l.area_id=0) AND EXISTS (SELECT 1 FROM locationhistory c WHERE "
                       "c.cause=2 AND c.cause_id=s.stockinventory_id AND NOT EXISTS (SELECT 1 FROM ravel_localchanges cc "
                       "WHERE cc.tablename='locationhistory' AND cc.rowkey=c.locationhistory_id)) AND qt.modified<%2 AND "
                       "qt.created<%2 AND NOT EXISTS (SELECT 1 FROM quantitytags c WHERE c.quantity_id IN "
                       "(s.confirmedquantity_id, s.scan1quantity_id, s.scan2quantity_id) AND c.quantity_id<>0 AND "
                       "c.status=0 AND c.productinstance_id=qt.productinstance_id) AND NOT EXISTS (SELECT 1 FROM "
                       "ravel_localchanges tc WHERE tc.tablename='quantitytags' AND tc.rowkey=qt.quantitytag_id) AND "
                       "IFNULL((SELECT SUM(cq.total) FROM quantityproducts cq WHERE cq.quantity_id=s.confirmedquantity_id "
                       "AND cq.product_id=pi.product_id), 0)<=(SELECT COUNT(DISTINCT c.productinstance_id) FROM "
                       "quantitytags c JOIN productinstances cp ON cp.productinstance_id=c.productinstance_id AND "
                       "cp.product_id=pi.product_id WHERE c.quantity_id=s.confirmedquantity_id AND c.status=0) AND "
                       "(SELECT COUNT(DISTINCT lt.productinstance_id) FROM quantitytags lt JOIN productinstances lp ON "
                       "lp.productinstance_id=lt.productinstance_id AND lp.product_id=pi.product_id AND lp.status=0 WHERE "
                       "lt.quantity_id=lo.quantity_id AND lt.status=0)>IFNULL((SELECT SUM(lq.total) FROM quantityproducts "
                       "lq WHERE lq.quantity_id=lo.quantity_id AND lq.product_id=pi.product_id), 0)")
            .arg(soldAt(), scanned, packed);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT EXISTS (%1)").arg(rows)) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    const bool any = q.value(0).toBool();
    q.finish();
    if (!any)
        return true;
    return Database::inWrite(db, [&](QString *error) {
        return exec(db,
                    QStringLiteral("UPDATE quantitytags SET status=1, modified=?, modifiedby=? WHERE quantitytag_id IN "
                                   "(%1)")
                        .arg(rows),
                    {now, user}, error);
    }, error);
}

// The server copied area check `check`'s confirmed set over the area: an
// item it counted that was sold here since the scan, its tag live in the
// area again, comes off it again (as its sale took it off), once; one whose
// sale left it in the area (noted before the copy) stays. Where the
// product's row is still this device's set (the copy met it as the earlier
// set), the count holds the sales after the scan already: only the tag
// comes off.
bool standOnAreaCopy(QSqlDatabase &db, qint64 check, int user, const QString &now, QString *error, bool *shown)
{
    qint64 area = 0, confirmed = 0;
    QString scanned;
    if (!checkArea(db, check, &area, &confirmed, &scanned))
        return true;
    *shown = true;
    QSqlQuery q(db);
    // Its tag row here may be live again (the download brought the copy)
    // or still as the count applied here left it (retired). One whose sale
    // left it in the area, as the area stood before the copy, stays; one
    // noted unsold comes off as any other.
    const bool left = LocalChanges::hasTable(Database::handleOf(db), kAreaLeft);
    q.prepare(QStringLiteral("SELECT pi.product_id, pi.productinstance_id, 1 FROM quantitytags qt JOIN productinstances pi "
                             "ON pi.productinstance_id=qt.productinstance_id WHERE qt.quantity_id=:area "
                             "AND pi.status<>0 AND EXISTS (SELECT 1 FROM quantitytags c WHERE "
                             "c.quantity_id=:confirmed AND c.status=0 AND c.productinstance_id=pi.productinstance_id) "
                             "%1GROUP BY pi.productinstance_id "
                             // A counted tag live in another area now moved
                             // there after the scan (the scan found it here):
                             // the copy made it live here again.
                             "UNION ALL SELECT pi.product_id, pi.productinstance_id, 1 FROM quantitytags qt JOIN "
                             "productinstances pi ON pi.productinstance_id=qt.productinstance_id AND pi.status=0 WHERE "
                             "qt.quantity_id=:areamoved AND qt.status=0 AND EXISTS (SELECT 1 FROM quantitytags c WHERE "
                             "c.quantity_id=:confirmedmoved AND c.status=0 AND c.productinstance_id=pi.productinstance_id) "
                             "AND EXISTS (SELECT 1 FROM quantitytags o WHERE o.productinstance_id=pi.productinstance_id "
                             "AND o.status=0 AND o.quantity_id IN (SELECT actualquantity_id FROM areas WHERE "
                             "actualquantity_id<>:areamoved2 AND actualquantity_id<>0)) GROUP BY pi.productinstance_id "
                             // A tag placed after the scan is on top of the copy,
                             // live again where the copy took it off (its row,
                             // made after the scan, retired in the copy's step),
                             // or still live here (it went up after the copy);
                             // so is one sold since whose sale left it in the
                             // area (its row retired by no sale).
                             "UNION ALL SELECT pi.product_id, pi.productinstance_id, 0 FROM quantitytags qt JOIN "
                             "productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN "
                             "transponders t ON t.transponder_id=pi.transponder_id WHERE NOT %2 AND "
                             "qt.quantity_id=:area2 AND qt.modified>:since2 AND (qt.status=0 OR (qt.modified>=(SELECT "
                             "s.modified FROM stockinventory s WHERE s.stockinventory_id=:check) AND qt.created>:since3 "
                             "AND NOT EXISTS (SELECT 1 FROM ravel_localchanges lc WHERE lc.tablename='quantitytags' AND "
                             "lc.rowkey=qt.quantitytag_id))) AND NOT EXISTS (SELECT 1 "
                             "FROM quantitytags c WHERE c.quantity_id=:confirmed2 AND c.status=0 AND "
                             "c.productinstance_id=pi.productinstance_id) AND NOT EXISTS (SELECT 1 FROM quantitytags o "
                             "WHERE o.productinstance_id=pi.productinstance_id AND o.status=0 AND o.quantity_id IN (SELECT "
                             "actualquantity_id FROM areas WHERE actualquantity_id<>:area3)) GROUP BY pi.productinstance_id ORDER BY 2")
                  .arg(left ? QStringLiteral("AND pi.productinstance_id NOT IN (SELECT item FROM ravel_arealeft WHERE "
                                             "checkid=:check0 AND IFNULL(sold, 1)<>0) ")
                            : QString(),
                       retiredBySale()));
    if (left)
        q.bindValue(QStringLiteral(":check0"), check);
    q.bindValue(QStringLiteral(":area"), area);
    q.bindValue(QStringLiteral(":confirmed"), confirmed);
    q.bindValue(QStringLiteral(":areamoved"), area);
    q.bindValue(QStringLiteral(":confirmedmoved"), confirmed);
    q.bindValue(QStringLiteral(":areamoved2"), area);
    q.bindValue(QStringLiteral(":area2"), area);
    q.bindValue(QStringLiteral(":since2"), scanned);
    q.bindValue(QStringLiteral(":since3"), scanned);
    q.bindValue(QStringLiteral(":check"), check);
    q.bindValue(QStringLiteral(":confirmed2"), confirmed);
    q.bindValue(QStringLiteral(":area3"), area);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    struct Item
    {
        int product, item;
        bool sold; // else placed after the scan
    };
    QList<Item> sold;
    while (q.next())
        sold.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toBool()});
    q.finish();
    // Those whose rows a copy retired: live again, as the sale left them
    // (the copy's figure holds them) or as the later set held them (its
    // figure is put back).
    QList<int> stayed;
    if (left) {
        // One unsold when noted and sold since stays off: its sale came
        // after the note, and off the area.
        q.prepare(QStringLiteral("SELECT DISTINCT l.item FROM ravel_arealeft l WHERE l.checkid=:check AND NOT EXISTS "
                                 "(SELECT 1 FROM quantitytags qt WHERE qt.quantity_id=:area AND qt.status=0 AND "
                                 "qt.productinstance_id=l.item) AND (IFNULL(l.sold, 1)<>0 OR EXISTS (SELECT 1 FROM "
                                 "productinstances p LEFT JOIN transponders t ON t.transponder_id=p.transponder_id "
                                 "WHERE p.productinstance_id=l.item AND p.status=0 AND IFNULL(t.status, 0)=0)) "
                                 "ORDER BY l.item"));
        q.bindValue(QStringLiteral(":check"), check);
        q.bindValue(QStringLiteral(":area"), area);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            stayed.append(q.value(0).toInt());
        q.finish();
        if (!exec(db, QStringLiteral("DELETE FROM ravel_arealeft WHERE checkid=?"), {check}, error))
            return false;
    }
    // What the area held before the copy where the check's count was not
    // it (a set made after the scan, the moves since): that figure again,
    // where the row holds the copy's.
    QHash<int, qint64> kept;
    if (LocalChanges::hasTable(Database::handleOf(db), kAreaKept)) {
        // The row as the server holds it: a movement of this device still
        // unsent stands on top of the copy already (its base is the copy's).
        const QString held =
            recordExists(Database::handleOf(db))
                ? QStringLiteral("IFNULL((SELECT CASE WHEN b.sentstate=2 THEN b.sent_total ELSE b.base_total END FROM "
                                 "ravel_localcounts b JOIN ravel_localchanges c ON c.tablename=b.tablename AND "
                                 "c.rowkey=b.rowkey AND c.inserted=0 AND c.changedcolumns<>-1 WHERE b.tablename=%1 AND "
                                 "b.rowkey=r.%2 AND b.countedat IS NULL), r.total)")
                      .arg(literal(QLatin1String(kCounted)), key())
                : QStringLiteral("r.total");
        q.prepare(QStringLiteral("SELECT k.product_id, k.figure FROM ravel_areakept k WHERE k.checkid=:check AND "
                                 "IFNULL((SELECT SUM(%1) FROM quantityproducts r WHERE r.quantity_id=:area AND "
                                 "r.product_id=k.product_id), 0)=IFNULL((SELECT SUM(c.total) FROM quantityproducts c "
                                 "WHERE c.quantity_id=:confirmed AND c.product_id=k.product_id), 0)")
                      .arg(held));
        q.bindValue(QStringLiteral(":check"), check);
        q.bindValue(QStringLiteral(":area"), area);
        q.bindValue(QStringLiteral(":confirmed"), confirmed);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            kept.insert(q.value(0).toInt(), q.value(1).toLongLong());
        q.finish();
        if (!exec(db, QStringLiteral("DELETE FROM ravel_areakept WHERE checkid=?"), {check}, error))
            return false;
    }
    if (sold.isEmpty() && kept.isEmpty() && stayed.isEmpty())
        return true;
    qDebug() << "CountMovements: area check" << check << "puts" << sold.size() << "items moved after its scan and"
             << kept.size() << "counts it did not set back";
    return [&](QString *error) {
        bool ok = true;
        StockSql::SetWriter writer(db, user, now);
        for (const int item : qAsConst(stayed))
            if (!writer.tag(int(area), item, 0, error))
                return false;
        {
            QSqlQuery read(db);
            read.prepare(QStringLiteral("SELECT IFNULL(SUM(tagged), 0) FROM quantityproducts WHERE quantity_id=? AND "
                                        "product_id=?"));
            for (auto it = kept.cbegin(); ok && it != kept.cend(); ++it) {
                read.addBindValue(area);
                read.addBindValue(it.key());
                if (!read.exec() || !read.next()) {
                    *error = read.lastError().text();
                    return false;
                }
                const qint64 figure = qMax<qint64>(0, it.value());
                const qint64 tagged = qBound<qint64>(0, read.value(0).toLongLong(), figure);
                read.finish();
                ok = writer.product(int(area), it.key(), int(tagged), int(figure - tagged), int(figure), error);
            }
        }
        QSqlQuery read(db);
        const QString standing =
            recordExists(Database::handleOf(db))
                ? QStringLiteral("EXISTS (SELECT 1 FROM ravel_localcounts b JOIN ravel_localchanges c ON "
                                 "c.tablename=b.tablename AND c.rowkey=b.rowkey WHERE b.tablename=%1 AND "
                                 "b.rowkey=r.%2 AND b.countedat IS NOT NULL AND b.sentstate<>2)")
                      .arg(literal(QLatin1String(kCounted)), key())
                : QStringLiteral("0");
        read.prepare(QStringLiteral("SELECT r.total, r.tagged, %1 FROM quantityproducts r WHERE r.quantity_id=? AND "
                                    "r.product_id=? ORDER BY r.%2 LIMIT 1")
                         .arg(standing, key()));
        for (const Item &item : qAsConst(sold)) {
            read.addBindValue(area);
            read.addBindValue(item.product);
            if (!read.exec()) {
                *error = read.lastError().text();
                ok = false;
                break;
            }
            const bool held = read.next();
            const int total = held ? read.value(0).toInt() : 0;
            const int tagged = held ? read.value(1).toInt() : 0;
            const bool set = held && read.value(2).toBool();
            read.finish();
            // A product whose figure was kept holds its moves already.
            const bool figured = kept.contains(item.product);
            if (item.sold)
                ok = writer.tag(int(area), item.item, 1, error)
                     && (!held || set || figured || total <= 0
                         || writer.product(int(area), item.product, qMax(0, tagged - 1), 0, total - 1, error));
            else
                ok = writer.tag(int(area), item.item, 0, error)
                     && (set || figured || writer.product(int(area), item.product, tagged + 1, 0, total + 1, error));
            if (!ok)
                break;
        }
        return ok;
    }(error);
}

} // namespace

void setCheckPagesAhead(bool ahead)
{
    checkPagesAhead() = ahead;
}

void setShipmentPagesAhead(bool ahead)
{
    shipmentPagesAhead() = ahead;
}

bool countReached(qint64 check, bool *reached)
{
    QSqlDatabase db = QSqlDatabase::database();
    qint64 location = 0, set = 0;
    if (check > 0 && checkLocation(db, check, &location, &set, reached))
        return true;
    // An area's count is applied here in either mode; the server's copy
    // erases what sold after the scan all the same.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM stockinventory WHERE stockinventory_id=? AND area_id<>0"));
    q.addBindValue(check);
    *reached = false;
    return check > 0 && q.exec() && q.next();
}

namespace {

// The tags of location set `set` that came after check `check`'s scan
// (their rows made since, none by a move whose line the scan held, or back
// from a shipment of the location cancelled since, which leaves their old
// rows, and in no shipment made after), live, not in
// its confirmed set, that the server's copy took off (the time
// of the copy's line on their rows; a line of the count applied here that
// is still to go up is no copy).
bool arrivedAfterScan(QSqlDatabase &db, qint64 check, qint64 set, QList<int> *arrived, QString *error)
{
    // A row made in the scan's second by a move the scan held (its line,
    // written with the row) came before the scan.
    const QString held =
        LocalChanges::hasTable(Database::handleOf(db), kScanHeld)
            ? QStringLiteral("EXISTS (SELECT 1 FROM locationhistory h JOIN locationhistoryproducts l ON "
                             "l.locationhistory_id=h.locationhistory_id WHERE h.location_id=(SELECT location_id FROM "
                             "locations WHERE quantity_id=:set) AND l.product_id=pi.product_id AND "
                             "IFNULL(l.new_quantity, 0)>IFNULL(l.old_quantity, 0) AND h.cause NOT IN (0, 2) AND "
                             "l.created=qt.created AND %1)")
                  .arg(heldByScan(QStringLiteral(":check"), QStringLiteral("l.locationhistoryproduct_id")))
            : QStringLiteral("0");
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT qt.productinstance_id FROM quantitytags qt JOIN productinstances pi ON "
        "pi.productinstance_id=qt.productinstance_id WHERE qt.quantity_id=:set AND qt.status<>0 AND pi.status=0 AND "
        "((qt.created>=%1 AND NOT %3) OR %2) AND "
        "qt.modified=(SELECT MIN(c.created) FROM locationhistory c WHERE c.cause=2 AND c.cause_id=:check AND NOT "
        "EXISTS (SELECT 1 FROM ravel_localchanges lc WHERE lc.tablename='locationhistory' AND "
        "lc.rowkey=c.locationhistory_id)) AND NOT EXISTS (SELECT 1 FROM stockinventory s JOIN quantitytags ct ON "
        "ct.quantity_id=s.confirmedquantity_id AND ct.status=0 AND ct.productinstance_id=qt.productinstance_id WHERE "
        "s.stockinventory_id=:check) AND NOT EXISTS (SELECT 1 FROM quantitytags o WHERE "
        "o.productinstance_id=qt.productinstance_id AND o.status=0 AND o.quantity_id<>:set AND o.quantity_id IN "
        "(SELECT quantity_id FROM locations)) GROUP BY qt.productinstance_id ORDER BY qt.productinstance_id")
                  .arg(scanTimeOf(), backFromCancel(), held));
    q.bindValue(QStringLiteral(":set"), set);
    q.bindValue(QStringLiteral(":check"), check);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        arrived->append(q.value(0).toInt());
    return true;
}

// standOnCopy inside the caller's write transaction; `shown`: the download
// showed the copy (what it erased is back on top now). `laterSetsOnly`: the
// count was applied here, and goes up over the copy by itself but for the
// products a set after the scan counted, which it left as they were.
bool standOnCopyIn(QSqlDatabase &db, qint64 check, int user, const QString &now, QString *error, bool *shown,
                   bool laterSetsOnly = false)
{
    *shown = false;
    qint64 location = 0, set = 0;
    bool applied = false;
    if (!checkLocation(db, check, &location, &set, &applied))
        return standOnAreaCopy(db, check, user, now, error, shown);
    // Only once the download shows the copy.
    if (!applied)
        return true;
    *shown = true;
    // Counted as of the last save of its scans, less the lines the scan
    // held; copied at the time of the server's line.
    struct Moved
    {
        int cause, cause_id, product_id;
        qint64 moved;
        QString at; // when the earliest move it stands for was made
    };
    QVector<Moved> moved;
    {
        const QString line = QStringLiteral("l.locationhistoryproduct_id");
        const QString scanTime = scanTimeOf();
        const QString lines = linesAfterScan(Database::handleOf(db));
        QSqlQuery q(db);
        // The moves made before the copy that came from the server: those
        // it erased, unless they reached it after the copy.
        const QString beforeCopy =
            QStringLiteral("%1<=(SELECT MIN(c.created) FROM locationhistory c WHERE c.cause=2 AND c.cause_id=:check AND "
                           "NOT EXISTS (SELECT 1 FROM ravel_localchanges cc WHERE cc.tablename='locationhistory' AND "
                           "cc.rowkey=c.locationhistory_id))")
                .arg(lineTime(QStringLiteral("l")));
        const QString unsentLine = QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges lc WHERE "
                                                  "lc.tablename='locationhistoryproducts' AND lc.rowkey=%1)")
                                       .arg(line);
        const QString erased = QStringLiteral("%1 AND h.cause NOT IN (0, 2) AND %2 AND NOT %3").arg(lines, beforeCopy, unsentLine);
        // Those and the moves here still to go up, which go up over the
        // copy by themselves.
        const QString moves =
            QStringLiteral("%1 AND h.cause NOT IN (0, 2) AND (%2 OR %3)").arg(lines, unsentLine, beforeCopy);
        q.prepare(QStringLiteral("SELECT h.cause, h.cause_id, l.product_id, IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, "
                                 "0), %2, %3 %1 ORDER BY l.product_id, l.locationhistoryproduct_id")
                      .arg(erased, lineTime(QStringLiteral("l")), line));
        q.bindValue(QStringLiteral(":location"), location);
        q.bindValue(QStringLiteral(":check"), check);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        struct Candidate
        {
            Moved move;
            QString at;
            qint64 line;
        };
        QMap<int, QVector<Candidate>> candidates;
        while (q.next())
            candidates[q.value(2).toInt()].append({{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                                    q.value(3).toLongLong(), q.value(4).toString()},
                                                   q.value(4).toString(), q.value(5).toLongLong()});
        q.finish();
        // A set made after the scan (a typed total, another check counted
        // later) is the later count: the products it touched too.
        const QString otherSet = QStringLiteral("h.cause IN (0, 2) AND NOT (h.cause=2 AND h.cause_id=:check) AND %1>=%2")
                                     .arg(setTime(QStringLiteral("h"), QStringLiteral("l")), scanTime);
        q.prepare(QStringLiteral("SELECT DISTINCT l.product_id %1 AND %2").arg(lines, otherSet));
        q.bindValue(QStringLiteral(":location"), location);
        q.bindValue(QStringLiteral(":check"), check);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        QSet<int> laterSets;
        while (q.next()) {
            candidates[q.value(0).toInt()];
            laterSets.insert(q.value(0).toInt());
        }
        q.finish();
        if (laterSetsOnly) {
            // Only once the download shows the server's copy (a line of the
            // check that is not still to go up from here).
            q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM locationhistory c WHERE c.cause=2 AND "
                                     "c.cause_id=:check AND NOT EXISTS (SELECT 1 FROM ravel_localchanges cc WHERE "
                                     "cc.tablename='locationhistory' AND cc.rowkey=c.locationhistory_id))"));
            q.bindValue(QStringLiteral(":check"), check);
            if (!q.exec() || !q.next()) {
                *error = q.lastError().text();
                return false;
            }
            const bool copied = q.value(0).toBool();
            q.finish();
            for (auto it = candidates.begin(); it != candidates.end();)
                it = copied && laterSets.contains(it.key()) ? std::next(it) : candidates.erase(it);
        }
        // The tagged items the scan missed that left after it, before the
        // copy: their leaving is not on top of the count, sent or not.
        const QString missed = missedItems(moves, lines);
        if (!laterSetsOnly) {
            q.prepare(QStringLiteral("SELECT DISTINCT pi.product_id %1").arg(missed));
            q.bindValue(QStringLiteral(":check"), check);
            q.bindValue(QStringLiteral(":location"), location);
            q.bindValue(QStringLiteral(":set"), set);
            if (!q.exec()) {
                *error = q.lastError().text();
                return false;
            }
            while (q.next())
                candidates[q.value(0).toInt()];
            q.finish();
        }
        // What of them the copy erased: the count is the latest set (the
        // copy, or a set made after the scan) plus every move after it
        // (whoever made it, whenever it reached the server, or unsent
        // here); what differs from the count here is what the copy erased.
        // What the copy set is the confirmed set's figure: the check may
        // have more lines than the server's copy (a device that applied
        // the count itself sends its own, chained from its count).
        QSqlQuery figures(db), latest(db), after(db);
        figures.prepare(QStringLiteral(
                            "SELECT IFNULL((SELECT SUM(cq.total) FROM stockinventory cs JOIN quantityproducts cq ON "
                            "cq.quantity_id=cs.confirmedquantity_id AND cq.quantity_id<>0 WHERE "
                            "cs.stockinventory_id=:check AND cq.product_id=:product), 0), "
                            "IFNULL((SELECT SUM(IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)) %1 AND "
                            "l.product_id=:product AND h.cause NOT IN (0, 2)), 0), EXISTS (SELECT 1 FROM "
                            "locationhistory ch JOIN locationhistoryproducts cl ON "
                            "cl.locationhistory_id=ch.locationhistory_id WHERE ch.cause=2 AND ch.cause_id=:check AND "
                            "ch.location_id=:location AND cl.product_id=:product), "
                            "IFNULL((SELECT SUM(total) FROM quantityproducts WHERE quantity_id=:set AND "
                            "product_id=:product), 0)")
                            .arg(lines));
        // The latest set after the scan: its figure, its line's time and
        // key, after which the moves stand on top of it, and whether it is
        // still to go up (it then stands on top of the copy by itself).
        latest.prepare(QStringLiteral("SELECT IFNULL(l.new_quantity, 0), %2, %3, EXISTS (SELECT 1 FROM ravel_localchanges "
                                      "lc WHERE lc.tablename='locationhistoryproducts' AND lc.rowkey=%3) %1 AND "
                                      "l.product_id=:product AND %4 ORDER BY %5 DESC, %2 DESC, %3 DESC LIMIT 1")
                           .arg(lines, lineTime(QStringLiteral("l")), line, otherSet,
                                setTime(QStringLiteral("h"), QStringLiteral("l"))));
        QSqlQuery off(db);
        off.prepare(QStringLiteral("SELECT %1").arg(missedOff(missed)));
        after.prepare(QStringLiteral("SELECT IFNULL(SUM(IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)), 0) %1 AND "
                                     "l.product_id=:product AND h.cause NOT IN (0, 2) AND (%2>:at OR (%2=:at AND %3>:line))")
                          .arg(lines, lineTime(QStringLiteral("l")), line));
        for (auto group = candidates.cbegin(); group != candidates.cend(); ++group) {
            const int product = group.key();
            const auto bindKeys = [&](QSqlQuery &query) {
                query.bindValue(QStringLiteral(":check"), check);
                query.bindValue(QStringLiteral(":location"), location);
                query.bindValue(QStringLiteral(":product"), product);
            };
            bindKeys(figures);
            figures.bindValue(QStringLiteral(":set"), set);
            if (!figures.exec() || !figures.next()) {
                *error = figures.lastError().text();
                return false;
            }
            const qint64 copied = figures.value(0).toLongLong();
            const bool copyLine = figures.value(2).toBool();
            const qint64 holds = figures.value(3).toLongLong();
            qint64 due = copied + figures.value(1).toLongLong() - holds;
            figures.finish();
            bindKeys(latest);
            if (!latest.exec()) {
                *error = latest.lastError().text();
                return false;
            }
            // The moves that make up what is due: all after the scan, or
            // those after the latest set; the set's own step from the copy
            // goes first, as a correction.
            QVector<Moved> moves;
            qint64 correction = 0;
            if (latest.next() && latest.value(3).toBool()) {
                latest.finish();
                continue;
            }
            // Where the count starts (the copy's figure, or the later set's
            // and after which line), and how many missed leavings are off.
            qint64 base = copied, offUnits = 0, fromLine = 0;
            QString fromAt;
            if (latest.isValid()) {
                const qint64 setFigure = latest.value(0).toLongLong();
                const QString setAt = latest.value(1).toString();
                const qint64 setLine = latest.value(2).toLongLong();
                base = setFigure;
                fromAt = setAt;
                fromLine = setLine;
                latest.finish();
                bindKeys(after);
                after.bindValue(QStringLiteral(":at"), setAt);
                after.bindValue(QStringLiteral(":line"), setLine);
                if (!after.exec() || !after.next()) {
                    *error = after.lastError().text();
                    return false;
                }
                due = setFigure + after.value(0).toLongLong() - holds;
                after.finish();
                for (const Candidate &c : group.value()) {
                    if (c.at > setAt || (c.at == setAt && c.line > setLine))
                        moves.append(c.move);
                }
                if (copyLine)
                    correction = setFigure - copied;
            } else {
                latest.finish();
                for (const Candidate &c : group.value())
                    moves.append(c.move);
                bindKeys(off);
                off.bindValue(QStringLiteral(":set"), set);
                if (!off.exec() || !off.next()) {
                    *error = off.lastError().text();
                    return false;
                }
                due += off.value(0).toLongLong();
                offUnits = off.value(0).toLongLong();
                off.finish();
            }
            // A correction of another device's was made on the count as that
            // device held it: judged again on the copy's count.
            QSet<qint64> erasedLines;
            for (const Candidate &c : group.value())
                erasedLines.insert(c.line);
            JudgedCorrections judgedHere;
            if (!judgeCorrections(Database::handleOf(db), check, location, set, product, base, fromAt, fromLine, offUnits, missed,
                                  erasedLines, &judgedHere, error, true))
                return false;
            due += judgedHere.change;
            const QHash<qint64, qint64> &judged = judgedHere.judged, &skipped = judgedHere.skipped;
            if (!judged.isEmpty() || !judgedHere.raised.isEmpty()) {
                moves.clear();
                for (const Candidate &c : group.value()) {
                    if (!fromAt.isEmpty() && !(c.at > fromAt || (c.at == fromAt && c.line > fromLine)))
                        continue;
                    // A removal's correction up goes first, as the pages write it.
                    if (const qint64 raised = judgedHere.raised.value(c.line))
                        moves.append({7, int(location), product, raised, c.at});
                    Moved m = c.move;
                    m.moved = judged.value(c.line, m.moved) + skipped.value(c.line);
                    if (m.moved != 0)
                        moves.append(m);
                }
            }
            if (due == 0)
                continue;
            due -= correction;
            qint64 sum = 0;
            for (const Moved &m : qAsConst(moves))
                sum += m.moved;
            // Under the causes of the earliest of them that make it up; the
            // rest reached the server after the copy.
            int take = moves.size();
            qint64 prefix = sum;
            while (take > 0 && prefix != due)
                prefix -= moves.at(--take).moved;
            if (prefix != due)
                take = moves.size();
            const int first = moved.size();
            if (correction != 0 || (prefix != due && moves.isEmpty()))
                moved.append({7, int(location), product, correction});
            QHash<QPair<int, int>, int> at;
            for (int j = 0; j < take; ++j) {
                const Moved &m = moves.at(j);
                const QPair<int, int> cause{m.cause, m.cause_id};
                const auto found = at.constFind(cause);
                if (found == at.constEnd()) {
                    at.insert(cause, moved.size());
                    moved.append(m);
                } else {
                    moved[found.value()].moved += m.moved;
                }
            }
            if (prefix != due && moved.size() > first)
                moved.last().moved += due - sum;
            for (int j = moved.size() - 1; j >= first; --j) {
                if (moved.at(j).moved == 0)
                    moved.remove(j);
            }
        }
    }
    // The tags that came to the location after the scan that the copy took
    // off: they came with a movement after the scan, so they stay live on
    // top too.
    QList<int> arrived;
    if (!arrivedAfterScan(db, check, set, &arrived, error))
        return false;
    if (moved.isEmpty() && arrived.isEmpty())
        return true;
    qDebug() << "CountMovements: stock check" << check << "puts back" << moved.size() << "movements and" << arrived.size()
             << "tags that came after its scan";
    return [&](QString *error) {
        bool ok = true;
        StockSql::SetWriter writer(db, user, now);
        for (const int item : qAsConst(arrived)) {
            if (!writer.tag(int(set), item, 0, error))
                return false;
        }
        // Each movement again, under its own cause, with its history; on
        // the product's lowest row, split as a count is: tagged never below
        // zero nor above the total. Recorded changes, they go up as
        // movements over the server's count.
        QSqlQuery read(db), write(db);
        read.prepare(QStringLiteral("SELECT quantityproduct_id, total, tagged FROM quantityproducts WHERE quantity_id=? "
                                    "AND product_id=? ORDER BY quantityproduct_id LIMIT 1"));
        write.prepare(QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=?, modified=?, modifiedby=? "
                                     "WHERE quantityproduct_id=?"));
        QHash<QPair<int, int>, int> entries;
        for (const Moved &m : moved) {
            read.addBindValue(set);
            read.addBindValue(m.product_id);
            if (!read.exec()) {
                *error = read.lastError().text();
                ok = false;
                break;
            }
            if (!read.next())
                continue; // no row of it here: nothing the copy erased
            const qint64 row = read.value(0).toLongLong();
            const qint64 old = read.value(1).toLongLong();
            const qint64 total = old + m.moved;
            const qint64 tagged = qMax<qint64>(0, qMin(read.value(2).toLongLong(), total));
            read.finish();
            // Timed as the moves it stands for: a later set (another
            // check's scan, a typed total) that counted them holds it under.
            const QString at = m.at.isEmpty() ? now : m.at;
            const QPair<int, int> cause{m.cause, m.cause_id};
            int entry = entries.value(cause);
            if (entry == 0) {
                entry = StockSql::insertHistory(db, int(location), 0, 0, m.cause, m.cause_id, user, at, error);
                if (entry == 0) {
                    ok = false;
                    break;
                }
                entries.insert(cause, entry);
            }
            StockSql::SetWriter stamped(db, user, at);
            if (!stamped.historyLine(entry, m.product_id, int(old), int(total), error)) {
                ok = false;
                break;
            }
            for (const QVariant &v :
                 {QVariant(total), QVariant(tagged), QVariant(total - tagged), QVariant(now), QVariant(user), QVariant(row)})
                write.addBindValue(v);
            if (!write.exec()) {
                *error = write.lastError().text();
                ok = false;
                break;
            }
        }
        // The entries' totals follow their lines; the next download chains
        // them from the counts as they stand.
        QSqlQuery close(db);
        if (!entries.isEmpty())
            close.prepare(QStringLiteral("UPDATE locationhistory SET variance=(SELECT IFNULL(SUM(variance), 0) FROM "
                                         "locationhistoryproducts WHERE locationhistory_id=:entry), new_quantity="
                                         "IFNULL(old_quantity, 0)+(SELECT IFNULL(SUM(variance), 0) FROM "
                                         "locationhistoryproducts WHERE locationhistory_id=:entry) WHERE "
                                         "locationhistory_id=:entry"));
        for (auto it = entries.cbegin(); ok && it != entries.cend(); ++it) {
            close.bindValue(QStringLiteral(":entry"), it.value());
            if (!close.exec()) {
                *error = close.lastError().text();
                ok = false;
            }
        }
        // Each is written now, after the copy's line: that is its `created`,
        // which the history shows. Its `modified` keeps the time of the moves
        // it stands for (lineTime), which orders it against scans and sets.
        for (const char *table : {"locationhistoryproducts", "locationhistory"}) {
            if (!ok || entries.isEmpty())
                break;
            QSqlQuery restamp(db);
            restamp.prepare(QStringLiteral("UPDATE %1 SET created=:now WHERE locationhistory_id=:entry AND created<:now")
                                .arg(QLatin1String(table)));
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                restamp.bindValue(QStringLiteral(":now"), now);
                restamp.bindValue(QStringLiteral(":entry"), it.value());
                if (!restamp.exec()) {
                    *error = restamp.lastError().text();
                    ok = false;
                    break;
                }
            }
        }
        return ok;
    }(error);
}

} // namespace

bool onTopOfScan(QSqlDatabase &db, qint64 check, QHash<int, qint64> *moved, QHash<int, qint64> *server,
                 QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    qint64 location = 0, set = 0;
    bool applied = false;
    if (!checkLocation(db, check, &location, &set, &applied)) {
        *error = QStringLiteral("stock check %1 of a location not found").arg(check);
        return false;
    }
    const bool record = LocalChanges::hasTable(Database::handleOf(db), "ravel_localchanges");
    const QString lines = linesAfterScan(Database::handleOf(db));
    const QString moves = lines + QStringLiteral(" AND h.cause NOT IN (0, 2)");
    const auto bind = [&](QSqlQuery &q, int product = 0) {
        q.bindValue(QStringLiteral(":check"), check);
        q.bindValue(QStringLiteral(":location"), location);
        if (q.lastQuery().contains(QLatin1String(":set")))
            q.bindValue(QStringLiteral(":set"), set);
        if (product != 0)
            q.bindValue(QStringLiteral(":product"), product);
    };
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT l.product_id, SUM(IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0)), SUM(CASE "
                             "WHEN %2 THEN IFNULL(l.new_quantity, 0)-IFNULL(l.old_quantity, 0) ELSE 0 END) %1 GROUP BY "
                             "l.product_id")
                  .arg(moves, record ? QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                                                      "c.tablename='locationhistoryproducts' AND "
                                                      "c.rowkey=l.locationhistoryproduct_id)")
                                     : QStringLiteral("1")));
    bind(q);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        if (q.value(1).toLongLong() != 0)
            moved->insert(q.value(0).toInt(), q.value(1).toLongLong());
        if (q.value(2).toLongLong() != 0)
            server->insert(q.value(0).toInt(), q.value(2).toLongLong());
    }
    q.finish();
    // The leaving of the items the scan missed is not on top, of what the
    // server holds too: a set meeting the server's count leaves them off
    // again (sinceSet).
    const QString missed = missedItems(moves, lines);
    QList<int> products;
    q.prepare(QStringLiteral("SELECT DISTINCT pi.product_id %1").arg(missed));
    bind(q);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        products << q.value(0).toInt();
    q.finish();
    const auto add = [](QHash<int, qint64> *to, int product, qint64 v) {
        if (v == 0)
            return;
        v += to->value(product);
        if (v == 0)
            to->remove(product);
        else
            to->insert(product, v);
    };
    for (const int product : qAsConst(products)) {
        qint64 all = 0, held = 0;
        sqlite3 *handle = Database::handleOf(db);
        if (!missedLeavingsOff(handle, check, location, set, product, false, &all, error)
            || !missedLeavingsOff(handle, check, location, set, product, true, &held, error))
            return false;
        add(moved, product, all);
        add(server, product, held);
        // A trip whose packing or cancel is still to go up: the server may
        // give both up (a sale it holds came first), or keep them.
        qint64 trips = 0, heldTrips = 0;
        if (!tripsOff(handle, check, location, set, product, false, &trips, error)
            || !tripsOff(handle, check, location, set, product, true, &heldTrips, error))
            return false;
        if (trips != 0 && LocalChanges::hasTable(handle, kScanHeld)
            && !exec(db,
                     QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) VALUES (?, %1)")
                         .arg(trips != heldTrips ? kAwaitsTrip : kAwaitsTripTags),
                     {check}, error))
            return false;
    }
    if (!record)
        return true;
    // Another device's corrections the server holds, made on the count as
    // that device held it, are judged on the check's count.
    QHash<int, QSet<qint64>> corrections;
    q.prepare(QStringLiteral("SELECT l.product_id, l.locationhistoryproduct_id %1 AND %2 AND "
                             "IFNULL(l.new_quantity, 0)>IFNULL(l.old_quantity, 0) AND NOT EXISTS (SELECT 1 FROM "
                             "ravel_localchanges c WHERE c.tablename='locationhistoryproducts' AND "
                             "c.rowkey=l.locationhistoryproduct_id)")
                  .arg(moves, isCorrection(QStringLiteral("h"), QStringLiteral("l"))));
    bind(q);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        corrections[q.value(0).toInt()].insert(q.value(1).toLongLong());
    q.finish();
    for (auto it = corrections.cbegin(); it != corrections.cend(); ++it) {
        qint64 change = 0;
        if (!correctionsOnCheck(Database::handleOf(db), check, location, set, it.key(), it.value(), &change, error))
            return false;
        add(moved, it.key(), change);
        add(server, it.key(), change);
    }
    return true;
}

bool standOnCopy(qint64 check, int user, const QString &now, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    bool shown = false;
    return Database::inWrite(db, [&](QString *error) { return standOnCopyIn(db, check, user, now, error, &shown); },
                             error);
}

bool keepArrivedOnCopy(qint64 check, int user, const QString &now, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    QString ignored;
    if (!error)
        error = &ignored;
    return Database::inWrite(db, [&](QString *error) {
        qint64 location = 0, set = 0;
        bool applied = false;
        if (!checkLocation(db, check, &location, &set, &applied) || !applied)
            return true;
        bool shown = false;
        return standOnCopyIn(db, check, user, now, error, &shown, true);
    }, error);
}

bool isAreaCheck(qint64 check)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM stockinventory WHERE stockinventory_id=? AND area_id<>0"));
    q.addBindValue(check);
    return check > 0 && q.exec() && q.next();
}

bool keepAreaSets(qint64 check, QString *error)
{
    // What the area holds now of the products a count typed since the scan
    // counted (that set, the moves after it), each product's figure at once.
    QSqlDatabase db = QSqlDatabase::database();
    qint64 area = 0, confirmed = 0;
    QString scanned;
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kAreaKept)
        || !checkArea(db, check, &area, &confirmed, &scanned))
        return true;
    // The counted items whose sale left them in the area, as it stands
    // here now: a sale that took its item off retired the row. Each note
    // holds the item's state as last noted (a sale heard of since the note
    // before the download).
    if (LocalChanges::hasTable(Database::handleOf(db), kAreaLeft)
        && !exec(db,
                 QStringLiteral("INSERT OR REPLACE INTO ravel_arealeft (checkid, item, sold) SELECT DISTINCT ?, "
                                "productinstance_id, 1 FROM quantitytags WHERE quantity_id=? AND %1")
                     .arg(leftBySale(QStringLiteral("?"))),
                 {check, area, confirmed}, error))
        return false;
    QSet<int> later;
    if (!setSinceScanOfArea(db, area, scanned, &later, error))
        return false;
    QJsonArray ids;
    for (const int product : qAsConst(later))
        ids.append(product);
    const QString listed = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    // The tags of those products live in the area now: the later set holds
    // them, whatever the check counted (the copy made here leaves them).
    if (!later.isEmpty() && LocalChanges::hasTable(Database::handleOf(db), kAreaLeft)
        && !exec(db,
                 QStringLiteral("INSERT OR REPLACE INTO ravel_arealeft (checkid, item, sold) SELECT ?, "
                                "qt.productinstance_id, MAX(pi.status<>0 OR IFNULL(t.status, 0)<>0) FROM quantitytags qt "
                                "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id LEFT JOIN "
                                "transponders t ON t.transponder_id=pi.transponder_id WHERE qt.quantity_id=? AND "
                                "qt.status=0 AND pi.product_id IN (SELECT value FROM json_each(?)) GROUP BY "
                                "qt.productinstance_id"),
                 {check, area, listed}, error))
        return false;
    return later.isEmpty()
           || exec(db,
                   QStringLiteral("INSERT OR REPLACE INTO ravel_areakept (checkid, product_id, figure) SELECT ?, "
                                  "r.product_id, SUM(r.total) FROM quantityproducts r WHERE r.quantity_id=? AND "
                                  "r.product_id IN (SELECT value FROM json_each(?)) GROUP BY r.product_id"),
                   {check, area, listed}, error);
}

bool awaitPutBack(qint64 check, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    // An area check's counts typed since its scan, written before the note
    // they go with.
    if (!keepAreaSets(check, error))
        return false;
    // The whole put-back takes the place of a note of the own copy.
    return exec(db, QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) VALUES (?, %1)").arg(kAwaitsPutBack),
                {check}, error)
           && exec(db, QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line=%1").arg(kAwaitsOwnCopy),
                   {check}, error);
}

bool awaitOwnCopy(qint64 check, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    return exec(db, QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) VALUES (?, %1)").arg(kAwaitsOwnCopy),
                {check}, error);
}

bool ownCopyAwaited(qint64 check)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM ravel_scanheld WHERE checkid=? AND line=%1").arg(kAwaitsOwnCopy));
    q.addBindValue(check);
    return q.exec() && q.next();
}

bool forgoPutBack(qint64 check, QString *error, bool ownCopy)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    return exec(db,
                QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line IN (%1, %2)")
                    .arg(kAwaitsPutBack, ownCopy ? kAwaitsOwnCopy : kAwaitsPutBack),
                {check}, error);
}

bool forgoTrips(qint64 check, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    return exec(db,
                QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line IN (%1, %2)").arg(kAwaitsTrip, kAwaitsTripTags),
                {check}, error);
}

namespace {

// The checks heldForOwnCopy gives, or their locations (SQL).
QString ownCopyHeld(const char *column)
{
    return QStringLiteral(
               "SELECT s.%1 FROM ravel_scanheld n JOIN stockinventory s ON s.stockinventory_id=n.checkid WHERE "
               "n.line=%2 AND IFNULL(s.area_id, 0)=0 AND EXISTS (SELECT 1 FROM locationhistory h JOIN ravel_localchanges "
               "hc ON hc.tablename='locationhistory' AND hc.rowkey=h.locationhistory_id AND hc.inserted=1 WHERE "
               "h.cause=2 AND h.cause_id=s.stockinventory_id AND h.location_id=s.location_id)")
        .arg(QLatin1String(column), kAwaitsOwnCopy);
}

} // namespace

bool heldForOwnCopy(QList<qint64> *checks, QString *error)
{
    checks->clear();
    QSqlDatabase db = QSqlDatabase::database();
    if (!LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(ownCopyHeld("stockinventory_id") + QStringLiteral(" ORDER BY s.stockinventory_id"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        checks->append(q.value(0).toLongLong());
    return true;
}

QString ownCopyHolds(const QString &table)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return QString();
    {
        // Nothing to leave out while no own copy is noted.
        QSqlQuery any(db);
        if (!any.exec(QStringLiteral("SELECT 1 FROM ravel_scanheld WHERE line=%1 LIMIT 1").arg(kAwaitsOwnCopy))
            || !any.next())
            return QString();
    }
    const QString held = ownCopyHeld("location_id");
    if (table == QLatin1String("quantityproducts") || table == QLatin1String("quantitytags"))
        return QStringLiteral(" AND IFNULL(r.quantity_id, 0) NOT IN (SELECT l.quantity_id FROM locations l WHERE "
                              "l.location_id IN (%1) AND IFNULL(l.quantity_id, 0)<>0)")
            .arg(held);
    if (table == QLatin1String("locationhistory"))
        return QStringLiteral(" AND IFNULL(r.location_id, 0) NOT IN (%1)").arg(held);
    if (table == QLatin1String(kLines))
        return QStringLiteral(" AND IFNULL(r.locationhistory_id, 0) NOT IN (SELECT h.locationhistory_id FROM "
                              "locationhistory h WHERE h.location_id IN (%1))")
            .arg(held);
    return QString();
}

namespace {

// The movement lines this device sent that the download brought back
// (ravel_sentmoves). One that landed on the server right after a whole
// location check's copy of its product, made after the check's scan, that
// does not start where the copy ends went up over the count before the copy
// (its download came first): it and this device's lines chained after it,
// when they end the server's chain, start where the copy ends, and the
// count is where they end then, as this device's change over the server's
// count (the copy's put-back elsewhere judged the count without them, or
// put them back already: then they do not end the chain). `met`: a change
// was made. Inside the caller's write transaction.
bool chainSentOnCopies(QSqlDatabase &db, int user, const QString &now, bool *met, QString *error)
{
    if (!LocalChanges::hasTable(Database::handleOf(db), kSentMoves))
        return true;
    // A server row: no entry of a change made here.
    const QString serverRow = QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges %1 WHERE %1.tablename='%2' "
                                             "AND %1.rowkey=%3)");
    const QString serverLine = serverRow.arg(QStringLiteral("c"), QLatin1String(kLines),
                                             QStringLiteral("l.locationhistoryproduct_id"))
                               + QStringLiteral(" AND ")
                               + serverRow.arg(QStringLiteral("e"), QStringLiteral("locationhistory"),
                                               QStringLiteral("l.locationhistory_id"));
    const QString anyLineSql = QStringLiteral("SELECT l.locationhistoryproduct_id, l.locationhistory_id, h.cause, "
                                              "h.cause_id, IFNULL(l.old_quantity, 0), IFNULL(l.new_quantity, 0), "
                                              "l.created FROM locationhistoryproducts l JOIN locationhistory h ON "
                                              "h.locationhistory_id=l.locationhistory_id AND h.location_id=:location "
                                              "WHERE l.product_id=:product");
    const QString lineSql = anyLineSql + QStringLiteral(" AND ") + serverLine;
    struct Note
    {
        qint64 rowid, location, product, from, to;
        QString created;
    };
    struct Line
    {
        qint64 id, entry, cause, cause_id, from, to;
        QString created;
    };
    // The notes whose lines came back, and whether a check's copy of their
    // location came from the server within a day of them (only then is
    // their place in the chain looked at).
    QVector<Note> notes;
    QSet<qint64> judged, looked;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT n.rowid, n.location_id, n.product_id, n.old_quantity, n.new_quantity, "
                                   "n.created, EXISTS (SELECT 1 FROM locationhistory h WHERE h.location_id=n.location_id "
                                   "AND h.cause=2 AND h.created>=datetime(n.noted, '-1 day') AND %2) FROM "
                                   "ravel_sentmoves n WHERE EXISTS (%1 AND l.created=n.created AND "
                                   "IFNULL(l.old_quantity, 0)=n.old_quantity AND IFNULL(l.new_quantity, 0)=n.new_quantity) "
                                   "ORDER BY n.rowid")
                        .arg(QString(lineSql)
                                 .replace(QLatin1String(":location"), QStringLiteral("n.location_id"))
                                 .replace(QLatin1String(":product"), QStringLiteral("n.product_id")),
                             serverRow.arg(QStringLiteral("hc"), QStringLiteral("locationhistory"),
                                           QStringLiteral("h.locationhistory_id"))))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            judged.insert(q.value(0).toLongLong());
            if (q.value(6).toBool())
                notes.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                              q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toString()});
        }
    }
    // `any`: this device's own lines changed since too (a line of it still
    // to go up stands in the chain as it will go).
    const auto lines = [&](const Note &n, const QString &where, QVector<Line> *out, bool any = false) {
        out->clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare((any ? anyLineSql : lineSql) + QStringLiteral(" AND ") + where);
        q.bindValue(QStringLiteral(":location"), n.location);
        q.bindValue(QStringLiteral(":product"), n.product);
        q.bindValue(QStringLiteral(":created"), n.created);
        q.bindValue(QStringLiteral(":from"), n.from);
        q.bindValue(QStringLiteral(":to"), n.to);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            out->append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                         q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toLongLong(),
                         q.value(6).toString()});
        return true;
    };
    for (const Note &n : qAsConst(notes)) {
        if (looked.contains(n.rowid))
            continue;
        looked.insert(n.rowid);
        // Its line, and the line before it.
        QVector<Line> found, before, after;
        if (!lines(n, QStringLiteral("l.created=:created AND IFNULL(l.old_quantity, 0)=:from AND "
                                     "IFNULL(l.new_quantity, 0)=:to ORDER BY l.locationhistoryproduct_id DESC LIMIT 1"),
                   &found))
            return false;
        if (found.isEmpty())
            continue;
        const Line sent = found.first();
        if (!lines(n, QStringLiteral("l.locationhistoryproduct_id<%1 ORDER BY l.locationhistoryproduct_id DESC LIMIT 1")
                          .arg(sent.id),
                   &before, true))
            return false;
        if (before.isEmpty() || before.first().cause != 2 || before.first().to == n.from)
            continue;
        const Line copy = before.first();
        // The copy of a whole location check of this location, and the line
        // made after its scan (not one the scan held).
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM stockinventory s WHERE s.stockinventory_id=:check AND "
                                     "s.location_id=:location AND IFNULL(s.area_id, 0)=0) AND (SELECT %1 FROM "
                                     "locationhistoryproducts l WHERE l.locationhistoryproduct_id=:line)>=(SELECT "
                                     "MAX(sq.modified) FROM stockinventory s JOIN quantityproducts sq ON sq.quantity_id IN "
                                     "(s.scan1quantity_id, s.scan2quantity_id) AND sq.quantity_id<>0 WHERE "
                                     "s.stockinventory_id=:check) AND NOT %2")
                          .arg(lineTime(QStringLiteral("l")),
                               heldByScan(QStringLiteral(":check"), QStringLiteral(":line"))));
            q.bindValue(QStringLiteral(":check"), copy.cause_id);
            q.bindValue(QStringLiteral(":location"), n.location);
            q.bindValue(QStringLiteral(":line"), sent.id);
            if (!q.exec() || !q.next()) {
                *error = q.lastError().text();
                return false;
            }
            if (!q.value(0).toBool())
                continue;
        }
        // This device's movement lines chained after it, to the end of the
        // server's chain.
        if (!lines(n, QStringLiteral("l.locationhistoryproduct_id>%1 ORDER BY l.locationhistoryproduct_id").arg(sent.id),
                   &after))
            return false;
        QVector<Line> run{sent};
        bool ends = true;
        for (const Line &l : qAsConst(after)) {
            const Note *ours = nullptr;
            for (const Note &o : qAsConst(notes)) {
                if (o.location == n.location && o.product == n.product && o.from == l.from && o.to == l.to
                    && o.created == l.created) {
                    ours = &o;
                    break;
                }
            }
            if (!ours || l.from != run.last().to) {
                ends = false;
                break;
            }
            looked.insert(ours->rowid);
            run.append(l);
        }
        if (!ends) {
            qDebug() << "CountMovements: the line" << sent.id << "of product" << n.product << "went up from" << n.from
                     << "over stock check" << copy.cause_id << "'s copy to" << copy.to
                     << "and other lines followed it: left as it is";
            continue;
        }
        const qint64 shift = copy.to - n.from;
        const qint64 end = run.last().to + shift;
        // What the server holds of the count (this device's unsent movement
        // stays on top of it), on the product's lowest row.
        QVector<QVariant> count;
        if (!readRow(Database::handleOf(db),
                     QStringLiteral("SELECT (SELECT r.%1 FROM quantityproducts r WHERE r.quantity_id=lo.quantity_id AND "
                                    "r.product_id=? ORDER BY r.%1 LIMIT 1), IFNULL(SUM(CASE WHEN c2.rowkey IS NULL THEN "
                                    "IFNULL(o.total, 0) WHEN b2.sentstate=2 THEN IFNULL(b2.sent_total, 0) ELSE "
                                    "IFNULL(b2.base_total, 0) END), 0) FROM locations lo JOIN quantityproducts o ON "
                                    "o.quantity_id=lo.quantity_id AND o.product_id=? LEFT JOIN ravel_localchanges c2 ON "
                                    "c2.tablename='quantityproducts' AND c2.rowkey=o.%1 LEFT JOIN ravel_localcounts b2 ON "
                                    "b2.tablename='quantityproducts' AND b2.rowkey=o.%1 WHERE lo.location_id=? AND "
                                    "lo.quantity_id<>0")
                         .arg(key()),
                     {n.product, n.product, n.location}, &count, error))
            return false;
        if (count.isEmpty() || count.at(0).isNull())
            continue;
        const qint64 row = count.at(0).toLongLong(), delta = end - count.at(1).toLongLong();
        qDebug() << "CountMovements: the line" << sent.id << "of product" << n.product << "went up from" << n.from
                 << "over stock check" << copy.cause_id << "'s copy to" << copy.to << ": it starts there,"
                 << run.size() << "lines moved by" << shift << ", the count by" << delta;
        // Written as this device's changes: they go up over the server's rows.
        QSqlQuery line(db), entry(db);
        line.prepare(QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=IFNULL(old_quantity, 0)+?, "
                                    "new_quantity=IFNULL(new_quantity, 0)+? WHERE locationhistoryproduct_id=?"));
        entry.prepare(QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+?, "
                                     "new_quantity=IFNULL(new_quantity, 0)+? WHERE locationhistory_id=?"));
        for (const Line &l : qAsConst(run)) {
            for (QSqlQuery *q : {&line, &entry}) {
                q->addBindValue(shift);
                q->addBindValue(shift);
                q->addBindValue(q == &line ? l.id : l.entry);
                if (!q->exec()) {
                    *error = q->lastError().text();
                    return false;
                }
            }
        }
        if (delta != 0) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE quantityproducts SET total=total+:d, tagged=MAX(0, MIN(tagged, total+:d)), "
                                     "untagged=total+:d-MAX(0, MIN(tagged, total+:d)), modified=:now, modifiedby=:user "
                                     "WHERE %1=:row")
                          .arg(key()));
            q.bindValue(QStringLiteral(":d"), delta);
            q.bindValue(QStringLiteral(":now"), now);
            q.bindValue(QStringLiteral(":user"), user);
            q.bindValue(QStringLiteral(":row"), row);
            if (!q.exec()) {
                *error = q.lastError().text();
                return false;
            }
        }
        *met = true;
    }
    // The lines judged, and notes a day old that no download brought back.
    QJsonArray keys;
    for (const qint64 k : qAsConst(judged))
        keys.append(k);
    return exec(db,
                QStringLiteral("DELETE FROM ravel_sentmoves WHERE rowid IN (SELECT value FROM json_each(?)) OR "
                               "noted<datetime(?, '-1 day')"),
                {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)), now}, error);
}

} // namespace

bool completionUnsent(qint64 check, bool *unsent, QString *error)
{
    *unsent = false;
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM locationhistory h JOIN ravel_localchanges c ON c.tablename='locationhistory' "
                             "AND c.rowkey=h.locationhistory_id AND c.inserted=1 WHERE h.cause=2 AND h.cause_id=? LIMIT 1"));
    q.addBindValue(check);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *unsent = q.next();
    return true;
}

namespace {

// Check `check`'s note of trips its count applied here netted
// (kAwaitsTrip): once the count and the trips went up and no copy or
// put-back of the check is awaited, the leavings the server kept are off
// the count and their returns on top, once, as a put-back of the
// location; the note goes. Inside the caller's write transaction.
bool putTripsOnTop(QSqlDatabase &db, qint64 check, bool units, int user, const QString &now, bool *met, QString *error)
{
    const QString drop =
        QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line IN (%1, %2)").arg(kAwaitsTrip, kAwaitsTripTags);
    qint64 location = 0, set = 0;
    bool applied = false;
    if (!checkLocation(db, check, &location, &set, &applied) || !applied)
        return exec(db, drop, {check}, error);
    sqlite3 *handle = Database::handleOf(db);
    QVector<QVariant> row;
    if (!readRow(handle,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_scanheld WHERE checkid=?1 AND line IN (%1, %2)) OR "
                                "EXISTS (SELECT 1 FROM locationhistory h JOIN ravel_localchanges c ON "
                                "c.tablename='locationhistory' AND c.rowkey=h.locationhistory_id WHERE "
                                "h.location_id=?2 AND ((h.cause=2 AND h.cause_id=?1) OR h.cause=1)), %3")
                     .arg(QLatin1String(kAwaitsPutBack), QLatin1String(kAwaitsOwnCopy),
                          QString(scanTimeOf()).replace(QLatin1String(":check"), QStringLiteral("?1"))),
                 {check, location}, &row, error)
        || row.size() != 2)
        return false;
    if (row.at(0).toBool())
        return true; // it waits
    QSet<int> later;
    if (!setSinceScan(db, check, int(location), row.at(1).toString(), &later, error))
        return false;
    const QString missed = missedAfterScan(handle);
    // The missed items back from a cancelled shipment of the location, not
    // sold, in no other location: their packing and cancel stand.
    QString sql = QStringLiteral("SELECT pi.product_id, pi.productinstance_id %1 AND pi.status=0 AND IFNULL(t.status, 0)=0 "
                                 "AND EXISTS (SELECT 1 FROM quantitytags qt WHERE qt.quantity_id=:set AND "
                                 "qt.productinstance_id=pi.productinstance_id AND %2) AND NOT EXISTS (SELECT 1 FROM "
                                 "quantitytags o WHERE o.productinstance_id=pi.productinstance_id AND o.status=0 AND "
                                 "o.quantity_id<>:set AND o.quantity_id IN (SELECT quantity_id FROM locations)) GROUP BY "
                                 "pi.productinstance_id ORDER BY pi.product_id, pi.productinstance_id")
                      .arg(missed, backFromCancel());
    // Keys read here, never text from outside.
    sql.replace(QLatin1String(":check"), QString::number(check))
        .replace(QLatin1String(":location"), QString::number(location))
        .replace(QLatin1String(":set"), QString::number(set));
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    QMap<int, QList<int>> items;
    while (q.next()) {
        if (!later.contains(q.value(0).toInt()))
            items[q.value(0).toInt()] << q.value(1).toInt();
    }
    q.finish();
    StockSql::SetWriter writer(db, user, now);
    int entry = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const int product = it.key();
        // As far as the confirmed figure is its tags (missedOff).
        if (!readRow(handle, withKeys(QStringLiteral("SELECT %1").arg(missedOff(missed)), check, location, set, product),
                     {}, &row, error)
            || row.size() != 1)
            return false;
        const qint64 back = qMin<qint64>(it.value().size(), row.at(0).toLongLong());
        for (const int item : it.value()) {
            if (!writer.tag(int(set), item, 0, error))
                return false;
            *met = true;
        }
        if (back <= 0 || !units)
            continue;
        if (!readRow(handle,
                     QStringLiteral("SELECT IFNULL(SUM(total), 0), IFNULL(SUM(tagged), 0) FROM quantityproducts WHERE "
                                    "quantity_id=? AND product_id=?"),
                     {set, product}, &row, error)
            || row.size() != 2)
            return false;
        const qint64 old = row.at(0).toLongLong();
        const qint64 total = old + back;
        const qint64 tagged = qBound<qint64>(0, row.at(1).toLongLong() + back, total);
        if (entry == 0) {
            entry = StockSql::insertHistory(db, int(location), 0, 0, 7, int(location), user, now, error);
            if (entry == 0)
                return false;
        }
        if (!writer.product(int(set), product, int(tagged), int(total - tagged), int(total), error)
            || !writer.historyLine(entry, product, int(old), int(total), error))
            return false;
        qDebug() << "CountMovements: stock check" << check << "puts" << back << "of product" << product
                 << "back on top from a shipment cancelled after its scan";
        *met = true;
    }
    return (entry == 0
            || exec(db,
                    QStringLiteral("UPDATE locationhistory SET variance=(SELECT IFNULL(SUM(variance), 0) FROM "
                                   "locationhistoryproducts WHERE locationhistory_id=?), new_quantity=IFNULL(old_quantity, "
                                   "0)+(SELECT IFNULL(SUM(variance), 0) FROM locationhistoryproducts WHERE "
                                   "locationhistory_id=?) WHERE locationhistory_id=?"),
                    {entry, entry, entry}, error))
           && exec(db, drop, {check}, error);
}

} // namespace

bool standOnNotedCopies(int user, const QString &now, bool *met, QString *error)
{
    *met = false;
    QSqlDatabase db = QSqlDatabase::database();
    QString ignored;
    if (!error)
        error = &ignored;
    if (!LocalChanges::hasTable(Database::handleOf(db), kScanHeld))
        return true;
    QList<qint64> checks, ownCopies;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT checkid, line FROM ravel_scanheld WHERE line IN (%1, %2) ORDER BY checkid")
                        .arg(kAwaitsPutBack, kAwaitsOwnCopy))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            (q.value(1).toString() == QLatin1String(kAwaitsPutBack) ? checks : ownCopies).append(q.value(0).toLongLong());
    }
    // The notes of checks no longer here (a download's deletion keeps them).
    bool gone = false;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_scanheld WHERE checkid NOT IN (SELECT "
                                   "stockinventory_id FROM stockinventory))"))
            || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        gone = q.value(0).toBool();
    }
    if (gone
        && !Database::inWrite(db, [&](QString *error) {
               return exec(db,
                           QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid NOT IN (SELECT stockinventory_id "
                                          "FROM stockinventory)"),
                           {}, error);
           }, error))
        return false;
    // A completion of the check made here and still to go up holds the
    // count the put-back is judged by: the note waits until it gave way to
    // the server's copy (giveUpCompletion), and is judged by that count.
    const auto completionWaits = [](qint64 check, bool *waits, QString *error) {
        return completionUnsent(check, waits, error);
    };
    for (const qint64 check : qAsConst(checks)) {
        // The put-back and the note's end in one transaction: once only.
        const bool ok = Database::inWrite(db, [&](QString *error) {
            bool waits = false;
            if (!completionWaits(check, &waits, error))
                return false;
            if (waits)
                return true;
            bool shown = false;
            if (!standOnCopyIn(db, check, user, now, error, &shown))
                return false;
            *met = *met || shown;
            // The whole put-back judges the trips too.
            return (!shown
                    || exec(db,
                            QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line IN (%1, %2, %3)")
                                .arg(kAwaitsPutBack, kAwaitsTrip, kAwaitsTripTags),
                            {check}, error));
        }, error);
        if (!ok)
            return false;
    }
    // This device's own copy over a count applied here: a completion made
    // here still to go up gives way to the copy first (giveUpCompletion
    // notes its whole put-back); one whose lines went up keeps on top what
    // came after the scan and the sets made since (keepArrivedOnCopy), once.
    for (const qint64 check : qAsConst(ownCopies)) {
        const bool ok = Database::inWrite(db, [&](QString *error) {
            bool waits = false;
            if (!completionWaits(check, &waits, error))
                return false;
            if (waits)
                return true;
            qint64 location = 0, set = 0;
            bool applied = false;
            const bool whole = checkLocation(db, check, &location, &set, &applied);
            if (whole && !applied)
                return true;
            bool shown = false;
            if (whole && !standOnCopyIn(db, check, user, now, error, &shown, true))
                return false;
            *met = *met || shown;
            return exec(db, QStringLiteral("DELETE FROM ravel_scanheld WHERE checkid=? AND line=%1").arg(kAwaitsOwnCopy),
                        {check}, error);
        }, error);
        if (!ok)
            return false;
    }
    // The trips a count applied here netted, once the server holds them.
    QMap<qint64, bool> trips; // by check: whether its units go on top too
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT checkid, line FROM ravel_scanheld WHERE line IN (%1, %2) ORDER BY checkid")
                        .arg(kAwaitsTrip, kAwaitsTripTags))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            trips[q.value(0).toLongLong()] |= q.value(1).toString() == QLatin1String(kAwaitsTrip);
    }
    for (auto it = trips.cbegin(); it != trips.cend(); ++it) {
        if (!Database::inWrite(db, [&](QString *error) { return putTripsOnTop(db, it.key(), it.value(), user, now, met, error); },
                               error))
            return false;
    }
    // This device's lines that went up over the count before a copy.
    bool chained = false;
    bool sent = false;
    {
        QSqlQuery q(db);
        sent = LocalChanges::hasTable(Database::handleOf(db), kSentMoves)
               && q.exec(QStringLiteral("SELECT 1 FROM ravel_sentmoves LIMIT 1")) && q.next();
    }
    if (sent
        && !Database::inWrite(db, [&](QString *error) { return chainSentOnCopies(db, user, now, &chained, error); },
                              error))
        return false;
    *met = *met || chained;
    return takeSoldOffCheckedAreas(db, user, now, error);
}

namespace {

// Whether `table` has an index led by its stamp (`modified`): then what is
// stamped after a time is found through it.
bool stampIndexed(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_index_list(?) il, pragma_index_info(il.name) ii WHERE "
                             "il.partial=0 AND ii.seqno=0 AND ii.name='modified' LIMIT 1"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

} // namespace

bool capAhead(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen() || !recordExists(Database::handleOf(db)))
        return true;
    {
        // Never as the server's writes (a download applying).
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT applying FROM ravel_localstate WHERE state_id=1")) || !q.next()
            || q.value(0).toLongLong() != 0)
            return true;
    }
    const qint64 nowMs = RavelClock::storedNowMs();
    const QString now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // With the rows of the planogram areas' sets changed here (a set of an
    // area and its tags are ordered by their stamps), and the time a set
    // here counted.
    const QString area = QStringLiteral("AND r.quantity_id IN (SELECT actualquantity_id FROM areas WHERE "
                                        "actualquantity_id<>0)");
    struct Capped
    {
        QString table, key, which;
    };
    const QVector<Capped> capped{
        {QStringLiteral("locationhistory"), QStringLiteral("locationhistory_id"), QStringLiteral("AND c.inserted=1")},
        {QStringLiteral("locationhistoryproducts"), QStringLiteral("locationhistoryproduct_id"),
         QStringLiteral("AND c.inserted=1")},
        {QStringLiteral("quantityproducts"), QStringLiteral("quantityproduct_id"), area},
        {QStringLiteral("quantitytags"), QStringLiteral("quantitytag_id"), area},
        // A sale's item and tag (an area's sold tag is ordered by them).
        {QStringLiteral("productinstances"), QStringLiteral("productinstance_id"), QString()},
        {QStringLiteral("transponders"), QStringLiteral("transponder_id"), QString()}};
    // Before the store's tables are made (a first answer, before any login)
    // nothing is stamped to cap.
    for (const char *table : {"locationhistory", "locationhistoryproducts", "quantityproducts", "quantitytags", "areas",
                              "productinstances", "transponders"})
        if (!LocalChanges::hasTable(Database::handleOf(db), table))
            return true;
    // The unsent rows stamped after now. Through the stamps' index what is
    // looked at is what is stamped ahead, whatever the size of the rest.
    const auto ahead = [&db](const Capped &t) {
        const QString from = stampIndexed(db, t.table)
                                 ? QStringLiteral("FROM %1 r CROSS JOIN ravel_localchanges c ON c.tablename='%1' AND "
                                                  "c.rowkey=r.%2 WHERE r.modified>? %3")
                                 : QStringLiteral("FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey WHERE "
                                                  "c.tablename='%1' AND r.modified>? %3");
        return from.arg(t.table, t.key, t.which);
    };
    const QString counted = QStringLiteral("FROM ravel_localcounts k WHERE k.tablename=%1 AND k.countedat>? AND EXISTS "
                                           "(SELECT 1 FROM ravel_localchanges c WHERE c.tablename=k.tablename AND "
                                           "c.rowkey=k.rowkey)")
                                .arg(literal(QLatin1String(kCounted)));
    {
        // Nothing ahead (what a correction mostly meets): no write at all.
        QStringList any{QStringLiteral("EXISTS (SELECT 1 %1)").arg(counted)};
        QVariantList binds{now};
        for (const Capped &t : capped) {
            any << QStringLiteral("EXISTS (SELECT 1 %1)").arg(ahead(t));
            binds << now;
        }
        QSqlQuery q(db);
        const bool prepared = q.prepare(QStringLiteral("SELECT ") + any.join(QStringLiteral(" OR ")));
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!prepared || !q.exec() || !q.next()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        const bool found = q.value(0).toBool();
        q.finish();
        if (!found) {
            if (!Database::inTransaction(db))
                RavelClock::setStoredCeilingMs(nowMs);
            return true;
        }
    }
    // The lines keep their place in the record of changes (their change
    // ids) and their authors, the change's and each column's: a cap is no
    // new change, so what notes them (an action's rows, an upload's pages)
    // still finds them, and each column goes up under its last writer,
    // whoever's session the cap runs in. One transaction.
    const bool outer = !Database::inTransaction(db);
    if (outer && !Database::beginWrite(db, error))
        return false;
    bool ok = exec(db,
                   QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_capkept (tablename TEXT NOT NULL, rowkey "
                                  "INTEGER NOT NULL, change_id INTEGER NOT NULL, author INTEGER NOT NULL, PRIMARY KEY "
                                  "(tablename, rowkey))"),
                   {}, error)
              && exec(db,
                      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_capauthors (change_id INTEGER NOT NULL, "
                                     "author INTEGER NOT NULL, changedcolumns INTEGER NOT NULL, PRIMARY KEY "
                                     "(change_id, author))"),
                      {}, error)
              && exec(db, QStringLiteral("DELETE FROM temp.ravel_capkept"), {}, error)
              && exec(db, QStringLiteral("DELETE FROM temp.ravel_capauthors"), {}, error);
    ok = ok
         && exec(db,
                 QStringLiteral("UPDATE ravel_localcounts SET countedat=? WHERE rowid IN (SELECT k.rowid %1)").arg(counted),
                 {now, now}, error);
    // The record's triggers give a rewritten row a new entry, of the user
    // of the session the cap runs in, its co-authors moved under it: the
    // entry's number, author and co-authors return to what they were.
    const bool coauthors = LocalChanges::hasTable(Database::handleOf(db), "ravel_localauthors");
    const QString rewritten = QStringLiteral("SELECT change_id FROM ravel_localchanges WHERE tablename='%1' AND rowkey "
                                             "IN (SELECT rowkey FROM temp.ravel_capkept WHERE tablename='%1')");
    for (const Capped &t : capped) {
        ok = ok
             && exec(db,
                     QStringLiteral("INSERT INTO temp.ravel_capkept (tablename, rowkey, change_id, author) SELECT "
                                    "c.tablename, c.rowkey, c.change_id, c.author %1")
                         .arg(ahead(t)),
                     {now}, error)
             && (!coauthors
                 || exec(db,
                         QStringLiteral("INSERT INTO temp.ravel_capauthors (change_id, author, changedcolumns) SELECT "
                                        "a.change_id, a.author, a.changedcolumns FROM ravel_localauthors a JOIN "
                                        "temp.ravel_capkept k ON k.change_id=a.change_id WHERE k.tablename='%1'")
                             .arg(t.table),
                         {}, error))
             && exec(db,
                     QStringLiteral("UPDATE %1 SET modified=? WHERE %2 IN (SELECT rowkey FROM temp.ravel_capkept WHERE "
                                    "tablename='%1')")
                         .arg(t.table, t.key),
                     {now}, error)
             && (!coauthors
                 || exec(db,
                         QStringLiteral("DELETE FROM ravel_localauthors WHERE change_id IN (%1) OR change_id IN (SELECT "
                                        "change_id FROM temp.ravel_capkept WHERE tablename='%2')")
                             .arg(rewritten.arg(t.table), t.table),
                         {}, error))
             && exec(db,
                     QStringLiteral("UPDATE ravel_localchanges SET (change_id, author)=(SELECT k.change_id, k.author "
                                    "FROM temp.ravel_capkept k WHERE k.tablename=ravel_localchanges.tablename AND "
                                    "k.rowkey=ravel_localchanges.rowkey) WHERE tablename='%1' AND rowkey IN (SELECT "
                                    "rowkey FROM temp.ravel_capkept WHERE tablename='%1')")
                         .arg(t.table),
                     {}, error)
             && (!coauthors
                 || exec(db,
                         QStringLiteral("INSERT OR REPLACE INTO ravel_localauthors (change_id, author, changedcolumns) "
                                        "SELECT a.change_id, a.author, a.changedcolumns FROM temp.ravel_capauthors a "
                                        "JOIN temp.ravel_capkept k ON k.change_id=a.change_id WHERE k.tablename='%1'")
                             .arg(t.table),
                         {}, error));
    }
    if (outer) {
        if (ok)
            ok = db.commit();
        if (!ok) {
            if (error && error->isEmpty())
                *error = db.lastError().text();
            db.rollback();
        }
        // Nothing stamped so far is ahead of now: the next fall of the
        // offset to no earlier second caps nothing.
        if (ok)
            RavelClock::setStoredCeilingMs(nowMs);
    }
    return ok;
}

bool waiting(int user)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename IN ('quantityproducts', "
                             "'locationhistory', 'locationhistoryproducts') AND author IN (0, ?) LIMIT 1"));
    q.addBindValue(user);
    return q.exec() && q.next();
}

bool unsentSets(int user, QSet<qint64> *rows)
{
    rows->clear();
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT b.rowkey FROM ravel_localcounts b JOIN ravel_localchanges c ON "
                             "c.tablename=b.tablename AND c.rowkey=b.rowkey WHERE b.tablename=%1 AND b.countedat IS "
                             "NOT NULL AND c.author IN (0, ?)")
                  .arg(literal(QLatin1String(kCounted))));
    q.addBindValue(user);
    if (!q.exec()) {
        // Without the record there is no set.
        return !recordExists(Database::handleOf(QSqlDatabase::database()));
    }
    while (q.next())
        rows->insert(q.value(0).toLongLong());
    return true;
}

bool stash(const QString &schema, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!recordExists(handle))
        return true;
    // What the unsent lines were made knowing, under their keys (a carried
    // line keeps its key, the lines of the server theirs).
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1 FROM main.ravel_localheld LIMIT 0"))
            && !exec(db,
                     QStringLiteral("CREATE TABLE %1.held AS SELECT h.act, h.line FROM main.ravel_localheld h WHERE "
                                    "h.act IN (SELECT rowkey FROM main.ravel_localchanges WHERE "
                                    "tablename='locationhistoryproducts' AND inserted<>0)")
                         .arg(schema),
                     {}, error))
            return false;
        // What the scans saved here held.
        if (q.exec(QStringLiteral("SELECT 1 FROM main.ravel_scanheld LIMIT 0"))
            && !exec(db, QStringLiteral("CREATE TABLE %1.scanheld AS SELECT checkid, line FROM main.ravel_scanheld").arg(schema),
                     {}, error))
            return false;
        // What the unsent sales of the areas' items were made knowing.
        if (q.exec(QStringLiteral("SELECT 1 FROM main.ravel_areaheld LIMIT 0"))
            && !exec(db,
                     QStringLiteral("CREATE TABLE %1.areaheld AS SELECT n.item, n.seen FROM main.ravel_areaheld n WHERE "
                                    "n.item IN (SELECT rowkey FROM main.ravel_localchanges WHERE "
                                    "tablename='productinstances')")
                         .arg(schema),
                     {}, error))
            return false;
    }
    return exec(db,
                // With the sets of new rows (a typed total of a product new here).
                QStringLiteral("CREATE TABLE %1.counts AS SELECT b.* FROM main.ravel_localcounts b JOIN "
                               "main.ravel_localchanges c ON c.tablename=b.tablename AND c.rowkey=b.rowkey AND "
                               "((c.inserted=0 AND c.changedcolumns<>-1) OR (c.inserted=1 AND b.countedat IS NOT NULL))")
                    .arg(schema),
                {}, error)
           && (isMarked(leavingMark(handle)) || exec(db, settleSql(true, schema + QStringLiteral(".counts")), {}, error));
}

bool holdMovedInCopy(const QString &schema, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || !recordExists(handle))
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM %1.counts LIMIT 0").arg(schema)))
        return true;
    q.finish();
    const QString k = key();
    return exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.ravel_copymoved"), {}, error)
           && exec(db,
                   QStringLiteral("CREATE TEMP TABLE ravel_copymoved AS SELECT q.%1 AS rowkey, IFNULL(q.total, 0)-"
                                  "IFNULL(f.base_total, 0) AS moved FROM quantityproducts q JOIN ravel_localcounts f ON "
                                  "f.tablename=%2 AND f.rowkey=q.%1 AND f.countedat IS NULL JOIN ravel_localchanges c ON "
                                  "c.tablename=f.tablename AND c.rowkey=f.rowkey AND c.inserted=0 AND "
                                  "c.changedcolumns<>-1 WHERE q.%1 IN (SELECT rowkey FROM %3.counts WHERE tablename=%2)")
                       .arg(k, literal(QLatin1String(kCounted)), schema),
                   {}, error);
}

bool restore(const QString &schema, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || !recordExists(handle))
        return true;
    // The lines carried over a fresh copy were made again after what the
    // copy brought: they knew what they knew when made, not the copy.
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1 FROM ravel_localheld LIMIT 0"))) {
            const QString carried = QStringLiteral("SELECT rowkey FROM ravel_localchanges WHERE "
                                                   "tablename='locationhistoryproducts' AND inserted<>0");
            if (!exec(db, QStringLiteral("DELETE FROM ravel_localheld WHERE act IN (%1)").arg(carried), {}, error))
                return false;
            // A carry file of an earlier build holds no notes.
            if (q.exec(QStringLiteral("SELECT 1 FROM %1.held LIMIT 0").arg(schema))
                && !exec(db,
                         QStringLiteral("INSERT OR IGNORE INTO ravel_localheld (act, line) SELECT h.act, h.line FROM "
                                        "%1.held h WHERE h.act IN (%2) AND h.line IN (SELECT locationhistoryproduct_id "
                                        "FROM locationhistoryproducts)")
                             .arg(schema, carried),
                         {}, error))
                return false;
            if (q.exec(QStringLiteral("SELECT 1 FROM %1.scanheld LIMIT 0").arg(schema))
                && q.exec(QStringLiteral("SELECT 1 FROM ravel_scanheld LIMIT 0"))
                && !exec(db,
                         QStringLiteral("INSERT OR IGNORE INTO ravel_scanheld (checkid, line) SELECT n.checkid, n.line "
                                        "FROM %1.scanheld n WHERE n.checkid IN (SELECT stockinventory_id FROM "
                                        "stockinventory) AND (n.line IN (%2, %3, %4, %5) OR n.line IN (SELECT "
                                        "locationhistoryproduct_id FROM locationhistoryproducts))")
                             .arg(schema, QLatin1String(kAwaitsPutBack), QLatin1String(kAwaitsOwnCopy),
                                  QLatin1String(kAwaitsTrip), QLatin1String(kAwaitsTripTags)),
                         {}, error))
                return false;
            if (q.exec(QStringLiteral("SELECT 1 FROM %1.areaheld LIMIT 0").arg(schema))
                && q.exec(QStringLiteral("SELECT 1 FROM ravel_areaheld LIMIT 0"))
                && !exec(db,
                         QStringLiteral("INSERT OR REPLACE INTO ravel_areaheld (item, seen) SELECT n.item, n.seen FROM "
                                        "%1.areaheld n WHERE n.item IN (SELECT rowkey FROM ravel_localchanges WHERE "
                                        "tablename='productinstances')")
                             .arg(schema),
                         {}, error))
                return false;
        }
    }
    {
        // A carry file of an earlier build holds no bases.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM %1.counts LIMIT 0").arg(schema))
            || !q.exec(QStringLiteral("SELECT 1 FROM %1.rows_quantityproducts LIMIT 0").arg(schema)))
            return true;
    }
    bool hasUnlined = false;
    {
        QSqlQuery q(db);
        hasUnlined = q.exec(QStringLiteral("SELECT unlined FROM %1.counts LIMIT 0").arg(schema));
    }
    const QStringList columns = SyncDatabase::columns(QLatin1String(kCounted));
    // A set no message took away (a typed total, a completion) stays a set.
    const QString isSet = QStringLiteral("(b.countedat IS NOT NULL AND b.sentstate<>2)");
    QStringList was; // the carried row's base of each count column
    int countBits = 0;
    for (const QString &c : countColumns()) {
        const int index = columns.indexOf(c);
        if (index < 0)
            return true;
        countBits |= 1 << LocalChanges::changedColumnBit(index);
        was << QStringLiteral("CASE WHEN b.sentstate=2 THEN b.sent_%1 ELSE b.base_%1 END").arg(c);
    }
    // A set holds its counts as carried. Otherwise the movement is on the
    // total: the fresh copy's (the base its replay kept) plus what the
    // carried change moved. The split follows the writer's: the tagged
    // units it wrote, else the fresh copy's, never below zero nor above the
    // units there are; the rest untagged.
    // With what moved here on the fresh copy's row before the carried
    // change was made again over it (holdMovedInCopy).
    bool movedInCopy = false;
    {
        QSqlQuery q(db);
        movedInCopy = q.exec(QStringLiteral("SELECT 1 FROM temp.ravel_copymoved LIMIT 0"));
    }
    const QString total = QStringLiteral("CASE WHEN %3 THEN IFNULL(r.total, 0)%4 WHEN (e.changedcolumns>>%1)&1 THEN "
                                         "f.base_total%4+IFNULL(r.total, 0)-%2 ELSE quantityproducts.total END")
                              .arg(LocalChanges::changedColumnBit(columns.indexOf(QStringLiteral("total"))))
                              .arg(was.at(0), isSet,
                                   movedInCopy ? QStringLiteral("+IFNULL((SELECT m.moved FROM temp.ravel_copymoved m "
                                                                "WHERE m.rowkey=b.rowkey), 0)")
                                               : QString());
    const QString tagged =
        QStringLiteral("CASE WHEN %3 THEN IFNULL(r.tagged, 0) ELSE MAX(0, MIN(CASE WHEN IFNULL(r.tagged, 0) IS NOT %1 "
                       "THEN IFNULL(r.tagged, 0) ELSE f.base_tagged END, MAX(%2, 0))) END")
            .arg(was.at(1), total, isSet);
    const QString k = key();
    const QString from =
        QStringLiteral("%1.counts b JOIN %1.rows_quantityproducts r ON r.%2=b.rowkey JOIN %1.entries e ON "
                       "e.tablename=b.tablename AND e.rowkey=b.rowkey AND e.changedcolumns<>-1 JOIN "
                       "main.ravel_localcounts f ON f.tablename=b.tablename AND f.rowkey=b.rowkey JOIN "
                       "main.ravel_localchanges c ON c.tablename=b.tablename AND c.rowkey=b.rowkey AND c.inserted=0")
            .arg(schema, k);
    const QString sql = QStringLiteral("UPDATE quantityproducts SET total=%1, tagged=%2, untagged=(%1)-(%2) FROM %3 "
                                       "WHERE b.tablename=%4 AND quantityproducts.%5=b.rowkey AND (%6 OR "
                                       "(e.changedcolumns&%7)<>0)")
                            .arg(total, tagged, from, literal(QLatin1String(kCounted)), k, isSet)
                            .arg(countBits);
    // The count columns go up together and stay changed here, whatever
    // the fresh copy holds.
    const QString marks =
        QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=ravel_localchanges.changedcolumns|%1 FROM "
                       "%2.entries e JOIN %2.counts b ON b.tablename=e.tablename AND b.rowkey=e.rowkey WHERE "
                       "e.tablename=%3 AND e.changedcolumns<>-1 AND (%4 OR (e.changedcolumns&%1)<>0) AND "
                       "ravel_localchanges.tablename=e.tablename AND ravel_localchanges.rowkey=e.rowkey AND "
                       "ravel_localchanges.inserted=0 AND ravel_localchanges.changedcolumns<>-1")
            .arg(countBits)
            .arg(schema, literal(QLatin1String(kCounted)), isSet);
    // A set keeps what the record held for it (its counts as its base, its
    // time, the movements after it taken) and meets the fresh copy's value
    // as a download's: the movements the copy holds since it go on top
    // (settleSets, from LocalChanges::resolveClashes), its line starts there.
    QStringList kept;
    for (const QString &c : countColumns())
        kept << QStringLiteral("base_%1=b.base_%1, sent_%1=NULL, prev_%1=(SELECT q.%1 FROM quantityproducts q WHERE "
                               "q.%2=b.rowkey)")
                    .arg(c, k);
    const QString carriedSets =
        QStringLiteral("UPDATE ravel_localcounts SET %1, sentstate=0, prevchange=c.change_id, countedat=b.countedat, "
                       "countedadd=b.countedadd FROM %2 WHERE %3 AND b.tablename=%4 AND "
                       "ravel_localcounts.tablename=b.tablename AND ravel_localcounts.rowkey=b.rowkey")
            .arg(kept.join(QLatin1String(", ")), from, isSet, literal(QLatin1String(kCounted)));
    // A new row made again is a set as it was (its row meets the server's
    // row of its product and set, if any: foldFirstRows).
    const QString newSets =
        QStringLiteral("INSERT OR REPLACE INTO ravel_localcounts (tablename, rowkey, %1, %2, sentstate, prevchange, %3, "
                       "countedat, countedadd, countedserver) SELECT b.tablename, b.rowkey, %4, NULL, NULL, NULL, 0, "
                       "c.change_id, %5, b.countedat, b.countedadd, NULL FROM %6.counts b JOIN main.ravel_localchanges c "
                       "ON c.tablename=b.tablename AND c.rowkey=b.rowkey AND c.inserted=1 JOIN quantityproducts q ON "
                       "q.%7=b.rowkey WHERE %8 AND b.tablename=%9")
            .arg(list(QStringLiteral("base_")), list(QStringLiteral("sent_")), list(QStringLiteral("prev_")),
                 list(QStringLiteral("b.base_")), list(QStringLiteral("q.")), schema, k, isSet,
                 literal(QLatin1String(kCounted)));
    return untriggered(
        handle, "ravel_counts_carried",
        [&] {
            QVector<QPair<qint64, qint64>> met; // a set's row, the fresh copy's total
            {
                const QString read = QStringLiteral("SELECT b.rowkey, IFNULL(f.base_total, 0) FROM %1 WHERE %2 AND "
                                                    "b.tablename=%3")
                                         .arg(from, isSet, literal(QLatin1String(kCounted)));
                if (!readPairs(handle, read, &met, error))
                    return false;
            }
            if (!step(handle, sql, {}, error) || !step(handle, marks, {}, error)
                || !step(handle, carriedSets, {}, error) || !step(handle, newSets, {}, error))
                return false;
            // A movement keeps what of it already went under a set.
            if (!step(handle,
                      QStringLiteral("UPDATE ravel_localcounts SET countedadd=b.countedadd FROM %1.counts b WHERE "
                                     "b.countedat IS NULL AND b.countedadd<>0 AND b.tablename=%2 AND "
                                     "ravel_localcounts.tablename=b.tablename AND ravel_localcounts.rowkey=b.rowkey AND "
                                     "ravel_localcounts.countedat IS NULL")
                          .arg(schema, literal(QLatin1String(kCounted))),
                      {}, error))
                return false;
            // A first row joined with units that came with no line keeps
            // its note (a carry file of an earlier build has none).
            if (hasUnlined
                && !step(handle,
                         QStringLiteral("UPDATE ravel_localcounts SET unlined=b.unlined FROM %1.counts b WHERE "
                                        "b.unlined IS NOT NULL AND b.tablename=%2 AND ravel_localcounts.tablename=b.tablename "
                                        "AND ravel_localcounts.rowkey=b.rowkey")
                             .arg(schema, literal(QLatin1String(kCounted))),
                         {}, error))
                return false;
            for (const auto &m : qAsConst(met)) {
                if (!step(handle,
                          QStringLiteral("UPDATE ravel_localcounts SET countedserver=? WHERE tablename=%1 AND rowkey=?")
                              .arg(literal(QLatin1String(kCounted))),
                          {m.second, m.first}, error)
                    || !startFromServer(handle, m.first, m.second, 0, error))
                    return false;
                qDebug() << "CountMovements: quantityproducts" << m.first << "carried as a set over the fresh copy's"
                         << m.second;
            }
            return !movedInCopy || step(handle, QStringLiteral("DROP TABLE temp.ravel_copymoved"), {}, error);
        },
        error);
}

bool chainCarriedSetLines(const QVector<CarriedLine> &lines, bool *restarted, QString *error)
{
    *restarted = false;
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (lines.isEmpty() || !db.isOpen())
        return true;
    sqlite3 *handle = Database::handleOf(db);
    // A server row: no entry of a change made here.
    const QString serverRow = QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges %1 WHERE %1.tablename='%2' "
                                             "AND %1.rowkey=%3)");
    const QString copySql =
        QStringLiteral("SELECT l.locationhistoryproduct_id, l.locationhistory_id FROM locationhistoryproducts l JOIN "
                       "locationhistory h ON h.locationhistory_id=l.locationhistory_id AND h.location_id=? AND h.cause "
                       "IN %1 WHERE l.product_id=? AND IFNULL(l.old_quantity, 0)=? AND IFNULL(l.new_quantity, 0)=? AND "
                       "l.created=? AND %2 AND %3 ORDER BY l.locationhistoryproduct_id DESC LIMIT 1")
            .arg(QLatin1String(kSetCauses),
                 serverRow.arg(QStringLiteral("c"), QStringLiteral("locationhistoryproducts"),
                               QStringLiteral("l.locationhistoryproduct_id")),
                 serverRow.arg(QStringLiteral("e"), QStringLiteral("locationhistory"),
                               QStringLiteral("l.locationhistory_id")));
    const QString beforeSql =
        QStringLiteral("SELECT IFNULL(p.new_quantity, 0) FROM locationhistoryproducts p JOIN locationhistory ph ON "
                       "ph.locationhistory_id=p.locationhistory_id AND ph.location_id=? WHERE p.product_id=? AND "
                       "p.locationhistoryproduct_id<? AND %1 ORDER BY p.locationhistoryproduct_id DESC LIMIT 1")
            .arg(serverRow.arg(QStringLiteral("pc"), QStringLiteral("locationhistoryproducts"),
                               QStringLiteral("p.locationhistoryproduct_id")));
    // Where the line ends: the product's count at the location less what
    // the lines after it move (a move after the set that landed before the
    // line, which the count took, is on the line's step).
    const QString endSql =
        QStringLiteral("SELECT (SELECT IFNULL(SUM(q.total), 0) FROM quantityproducts q JOIN locations lo ON "
                       "lo.quantity_id=q.quantity_id AND lo.quantity_id<>0 WHERE lo.location_id=?1 AND "
                       "q.product_id=?2)-(SELECT IFNULL(SUM(IFNULL(p.new_quantity, 0)-IFNULL(p.old_quantity, 0)), 0) "
                       "FROM locationhistoryproducts p JOIN locationhistory ph ON "
                       "ph.locationhistory_id=p.locationhistory_id AND ph.location_id=?1 WHERE p.product_id=?2 AND "
                       "p.locationhistoryproduct_id>?3)");
    for (const CarriedLine &c : lines) {
        if (!c.set)
            continue;
        QVector<QVariant> copy, before;
        if (!readRow(handle, copySql, {c.location, c.product, c.from, c.to, c.created}, &copy, error))
            return false;
        if (copy.isEmpty())
            continue; // not among the server's rows here: nothing to tell
        const qint64 line = copy.at(0).toLongLong(), entry = copy.at(1).toLongLong();
        QVector<QVariant> end;
        if (!readRow(handle, beforeSql, {c.location, c.product, line}, &before, error)
            || !readRow(handle, endSql, {c.location, c.product, line}, &end, error))
            return false;
        if (before.isEmpty())
            continue;
        const qint64 start = before.at(0).toLongLong(), shift = start - c.from;
        const qint64 finish = end.isEmpty() ? c.to : end.at(0).toLongLong(), stretch = finish - c.to;
        if (shift == 0 && stretch == 0)
            continue;
        qDebug() << "CountMovements: the set line" << line << "of product" << c.product << "went up from" << c.from
                 << "to" << c.to << "where the server's chain ends at" << start << ": it goes from there to" << finish;
        if (!asOwnWrites(
                handle, "ravel_chainset",
                [&] {
                    return step(handle,
                                QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=?, new_quantity=?, "
                                               "variance=?-? WHERE locationhistoryproduct_id=?"),
                                {start, finish, finish, start, line}, error)
                           && step(handle,
                                   QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+?1, "
                                                  "new_quantity=IFNULL(new_quantity, 0)+?2, "
                                                  "variance=IFNULL(new_quantity, 0)+?2-IFNULL(old_quantity, 0)-?1 WHERE "
                                                  "locationhistory_id=?3"),
                                   {shift, stretch, entry}, error);
                },
                error))
            return false;
        *restarted = true;
    }
    return true;
}

bool carriedLines(const QList<qint64> &keys, QVector<CarriedLine> *out, QString *error)
{
    out->clear();
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (keys.isEmpty() || !db.isOpen())
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l.product_id, h.location_id, IFNULL(l.old_quantity, 0), IFNULL(l.new_quantity, 0), "
                             "IFNULL(h.cause, 0), IFNULL(h.cause_id, 0), l.created, IFNULL(h.cause IN %1, 0) FROM "
                             "locationhistoryproducts l JOIN locationhistory h ON "
                             "h.locationhistory_id=l.locationhistory_id WHERE l.locationhistoryproduct_id IN (SELECT "
                             "value FROM json_each(?)) ORDER BY l.locationhistoryproduct_id")
                  .arg(QLatin1String(kSetCauses)));
    q.addBindValue(SyncDatabase::keyArray(keys));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        CarriedLine line;
        line.product = q.value(0).toLongLong();
        line.location = q.value(1).toLongLong();
        line.from = q.value(2).toLongLong();
        line.to = q.value(3).toLongLong();
        line.cause = q.value(4).toLongLong();
        line.causeId = q.value(5).toLongLong();
        line.created = q.value(6).toString();
        line.set = q.value(7).toBool();
        out->append(line);
    }
    return true;
}

bool chainLateCompletions(const QVector<CarriedLine> &lines, bool *late, bool *restarted, QString *error)
{
    *late = false;
    *restarted = false;
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (lines.isEmpty() || !db.isOpen())
        return true;
    sqlite3 *handle = Database::handleOf(db);
    bool anyCompletion = false;
    for (const CarriedLine &c : lines)
        anyCompletion = anyCompletion || (c.cause == 2 && c.causeId != 0);
    if (!anyCompletion)
        return true;
    // A server row: no entry of a change made here.
    const QString serverRow = QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges %1 WHERE %1.tablename='%2' "
                                             "AND %1.rowkey=%3)");
    const QString serverLine = serverRow.arg(QStringLiteral("c"), QStringLiteral("locationhistoryproducts"),
                                             QStringLiteral("l.locationhistoryproduct_id"))
                               + QStringLiteral(" AND ")
                               + serverRow.arg(QStringLiteral("e"), QStringLiteral("locationhistory"),
                                               QStringLiteral("l.locationhistory_id"));
    // Each carried line as the server stored it, under whatever key.
    const QString storedSql =
        QStringLiteral("SELECT l.locationhistoryproduct_id, l.locationhistory_id FROM locationhistoryproducts l JOIN "
                       "locationhistory h ON h.locationhistory_id=l.locationhistory_id AND h.location_id=? AND "
                       "IFNULL(h.cause, 0)=? AND IFNULL(h.cause_id, 0)=? WHERE l.product_id=? AND "
                       "IFNULL(l.old_quantity, 0)=? AND IFNULL(l.new_quantity, 0)=? AND l.created=? AND %1 ORDER BY "
                       "l.locationhistoryproduct_id DESC LIMIT 1")
            .arg(serverLine);
    struct Completion
    {
        qint64 line, entry, product, location, check;
    };
    QSet<qint64> ours, ourEntries;
    QVector<Completion> completions;
    for (const CarriedLine &c : lines) {
        QVector<QVariant> stored;
        if (!readRow(handle, storedSql, {c.location, c.cause, c.causeId, c.product, c.from, c.to, c.created}, &stored,
                     error))
            return false;
        if (stored.isEmpty())
            continue;
        ours.insert(stored.at(0).toLongLong());
        ourEntries.insert(stored.at(1).toLongLong());
        if (c.cause == 2 && c.causeId != 0)
            completions.append({stored.at(0).toLongLong(), stored.at(1).toLongLong(), c.product, c.location, c.causeId});
    }
    struct Line
    {
        qint64 id, entry, from, to;
    };
    for (const Completion &c : qAsConst(completions)) {
        // The line of the product in the check's earlier entry that the
        // message did not carry: another device's completion, stored first.
        QVector<QVariant> copy, count;
        if (!readRow(handle,
                     QStringLiteral("SELECT l.locationhistoryproduct_id, IFNULL(l.new_quantity, 0) FROM "
                                    "locationhistoryproducts l JOIN locationhistory h ON "
                                    "h.locationhistory_id=l.locationhistory_id AND h.location_id=? AND h.cause=2 AND "
                                    "h.cause_id=? AND h.locationhistory_id<>? AND h.locationhistory_id NOT IN (SELECT "
                                    "value FROM json_each(?)) WHERE l.product_id=? AND l.locationhistoryproduct_id<? AND "
                                    "%1 ORDER BY l.locationhistoryproduct_id DESC LIMIT 1")
                         .arg(serverLine),
                     {c.location, c.check, c.entry, SyncDatabase::keyArray(ourEntries), c.product, c.line}, &copy,
                     error))
            return false;
        if (copy.isEmpty())
            continue;
        *late = true;
        if (!readRow(handle,
                     QStringLiteral("SELECT IFNULL(SUM(q.total), 0) FROM quantityproducts q JOIN locations lo ON "
                                    "lo.quantity_id=q.quantity_id AND lo.quantity_id<>0 WHERE lo.location_id=? AND "
                                    "q.product_id=?"),
                     {c.location, c.product}, &count, error))
            return false;
        const qint64 copyLine = copy.at(0).toLongLong();
        QVector<Line> after;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT l.locationhistoryproduct_id, l.locationhistory_id, IFNULL(l.old_quantity, "
                                     "0), IFNULL(l.new_quantity, 0) FROM locationhistoryproducts l JOIN locationhistory "
                                     "h ON h.locationhistory_id=l.locationhistory_id AND h.location_id=? WHERE "
                                     "l.product_id=? AND l.locationhistoryproduct_id>? ORDER BY "
                                     "l.locationhistoryproduct_id"));
            q.addBindValue(c.location);
            q.addBindValue(c.product);
            q.addBindValue(copyLine);
            if (!q.exec()) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            while (q.next())
                after.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                              q.value(3).toLongLong()});
        }
        // Where each line starts and ends: the others' as they are, this
        // device's movements on where the line before ends, its completion
        // from there to the count less what the lines after it move.
        qint64 rest = 0;
        bool past = false;
        for (const Line &l : qAsConst(after)) {
            if (past)
                rest += l.to - l.from;
            past = past || l.id == c.line;
        }
        qint64 at = copy.at(1).toLongLong();
        QVector<QPair<Line, Line>> moved; // as it was, as it goes
        for (const Line &l : qAsConst(after)) {
            Line n = l;
            if (l.id == c.line) {
                n.from = at;
                n.to = count.isEmpty() ? at : count.at(0).toLongLong() - rest;
            } else if (ours.contains(l.id)) {
                n.from = at;
                n.to = at + (l.to - l.from);
            }
            at = n.to;
            if (n.from != l.from || n.to != l.to)
                moved.append({l, n});
        }
        if (moved.isEmpty())
            continue;
        qDebug() << "CountMovements: stock check" << c.check << "was completed on another device before the completion"
                 << "sent from here landed: product" << c.product << "chains on line" << copyLine << "," << moved.size()
                 << "lines started again";
        if (!asOwnWrites(
                handle, "ravel_chainlate",
                [&] {
                    for (const auto &m : qAsConst(moved)) {
                        const Line &o = m.first, &n = m.second;
                        if (!step(handle,
                                  QStringLiteral("UPDATE locationhistoryproducts SET old_quantity=?1, new_quantity=?2, "
                                                 "variance=?2-?1 WHERE locationhistoryproduct_id=?3"),
                                  {n.from, n.to, n.id}, error)
                            || !step(handle,
                                     QStringLiteral("UPDATE locationhistory SET old_quantity=IFNULL(old_quantity, 0)+?1, "
                                                    "new_quantity=IFNULL(new_quantity, 0)+?2, "
                                                    "variance=IFNULL(new_quantity, 0)+?2-IFNULL(old_quantity, 0)-?1 "
                                                    "WHERE locationhistory_id=?3"),
                                     {n.from - o.from, n.to - o.to, n.entry}, error))
                            return false;
                    }
                    return true;
                },
                error))
            return false;
        *restarted = true;
    }
    return true;
}

bool setUnheldProducts(const QSet<qint64> &checks, int user, const QString &now, bool *wrote, QString *error)
{
    *wrote = false;
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (checks.isEmpty() || !db.isOpen())
        return true;
    sqlite3 *handle = Database::handleOf(db);
    if (!recordExists(handle))
        return true;
    QList<qint64> ordered(checks.begin(), checks.end());
    std::sort(ordered.begin(), ordered.end());
    const QString k = key();
    for (const qint64 check : qAsConst(ordered)) {
        qint64 location = 0, set = 0;
        bool applied = false;
        if (!checkLocation(db, check, &location, &set, &applied) || !applied)
            continue; // an area's check, or none here
        // Its one entry at the location (another device's completion or the
        // server's copy of it judged the count otherwise), its confirmed
        // set and when its scans were last saved.
        QVector<QVariant> found;
        if (!readRow(handle,
                     QStringLiteral("SELECT MAX(h.locationhistory_id), COUNT(*), s.confirmedquantity_id, (SELECT "
                                    "MAX(sq.modified) FROM quantityproducts sq WHERE sq.quantity_id IN "
                                    "(s.scan1quantity_id, s.scan2quantity_id) AND sq.quantity_id<>0) FROM "
                                    "stockinventory s JOIN locationhistory h ON h.cause=2 AND "
                                    "h.cause_id=s.stockinventory_id AND h.location_id=?2 WHERE s.stockinventory_id=?1"),
                     {check, location}, &found, error))
            return false;
        if (found.size() != 4 || found.at(1).toLongLong() != 1 || found.at(2).toLongLong() == 0 || found.at(3).isNull())
            continue;
        const qint64 entry = found.at(0).toLongLong(), confirmed = found.at(2).toLongLong();
        const QString scanned = found.at(3).toString();
        // The products of the location the count named neither way.
        struct Unheld
        {
            qint64 row, product, count;
        };
        QVector<Unheld> unheld;
        {
            sqlite3_stmt *stmt = nullptr;
            const QString sql =
                QStringLiteral("SELECT MIN(r.%1), r.product_id, SUM(IFNULL(r.total, 0)) FROM quantityproducts r WHERE "
                               "r.quantity_id=?1 AND NOT EXISTS (SELECT 1 FROM quantityproducts c WHERE "
                               "c.quantity_id=?2 AND c.product_id=r.product_id) AND NOT EXISTS (SELECT 1 FROM "
                               "locationhistoryproducts l WHERE l.locationhistory_id=?3 AND l.product_id=r.product_id) "
                               "GROUP BY r.product_id ORDER BY r.product_id")
                    .arg(k);
            int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt, 1, set);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt, 2, confirmed);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt, 3, entry);
            while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                unheld.append({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2)});
                rc = SQLITE_OK;
            }
            if (rc != SQLITE_DONE && error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                return false;
        }
        if (unheld.isEmpty())
            continue;
        QHash<int, qint64> moved, server;
        QSet<int> later;
        QString e;
        if (!onTopOfScan(db, check, &moved, &server, &e)
            || !setSinceScan(db, check, int(location), scanned, &later, &e)) {
            if (error)
                *error = e;
            return false;
        }
        for (const Unheld &u : qAsConst(unheld)) {
            const int product = int(u.product);
            const qint64 target = moved.value(product);
            if (later.contains(product) || target == u.count || !fits(target))
                continue;
            qDebug() << "CountMovements: stock check" << check << "counted product" << product
                     << "the count applied here held no row of: from" << u.count << "to" << target;
            if (!asOwnWrites(
                    handle, "ravel_unheld",
                    [&] {
                        // Its tags there before the scan that the count did
                        // not find leave; those that came after it stay.
                        QVector<QVariant> live;
                        if (!step(handle,
                                  QStringLiteral("UPDATE quantitytags SET status=1, modified=?, modifiedby=? WHERE "
                                                 "quantity_id=? AND status=0 AND created<=? AND productinstance_id IN "
                                                 "(SELECT productinstance_id FROM productinstances WHERE product_id=?) "
                                                 "AND productinstance_id NOT IN (SELECT productinstance_id FROM "
                                                 "quantitytags WHERE quantity_id=? AND status=0)"),
                                  {now, user, set, scanned, u.product, confirmed}, error)
                            || !readRow(handle,
                                        QStringLiteral("SELECT COUNT(DISTINCT qt.productinstance_id) FROM quantitytags qt "
                                                       "JOIN productinstances pi ON "
                                                       "pi.productinstance_id=qt.productinstance_id AND pi.product_id=?2 "
                                                       "WHERE qt.quantity_id=?1 AND qt.status=0"),
                                        {set, u.product}, &live, error))
                            return false;
                        // The product's other rows (doubled by earlier
                        // versions) hold none of it.
                        qint64 ours[3];
                        split(target, live.value(0).toLongLong(), ours);
                        return step(handle,
                                    QStringLiteral("UPDATE quantityproducts SET total=CASE WHEN %1=?1 THEN ?2 ELSE 0 END, "
                                                   "tagged=CASE WHEN %1=?1 THEN ?3 ELSE 0 END, untagged=CASE WHEN %1=?1 "
                                                   "THEN ?4 ELSE 0 END, modified=?5, modifiedby=?6 WHERE quantity_id=?7 AND "
                                                   "product_id=?8 AND (%1=?1 OR IFNULL(total, 0)<>0 OR IFNULL(tagged, 0)<>0 "
                                                   "OR IFNULL(untagged, 0)<>0)")
                                        .arg(k),
                                    {u.row, ours[0], ours[1], ours[2], now, user, set, u.product}, error)
                               && step(handle,
                                       QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, "
                                                      "product_id, old_quantity, new_quantity, variance, created, "
                                                      "createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                       {entry, u.product, u.count, target, target - u.count, now, user, now, user},
                                       error)
                               // The entry's total follows its lines; it
                               // starts where the location's chain has it.
                               && step(handle,
                                       QStringLiteral("UPDATE locationhistory SET variance=(SELECT IFNULL(SUM(variance), "
                                                      "0) FROM locationhistoryproducts WHERE locationhistory_id=?1), "
                                                      "new_quantity=IFNULL(old_quantity, 0)+(SELECT "
                                                      "IFNULL(SUM(variance), 0) FROM locationhistoryproducts WHERE "
                                                      "locationhistory_id=?1) WHERE locationhistory_id=?1"),
                                       {entry}, error);
                    },
                    error))
                return false;
            // A set as of the scan: what moved after it stays on top.
            QHash<int, qint64> taken;
            if (server.value(product) != 0)
                taken.insert(product, server.value(product));
            if (!setCounted(db, int(set), {product}, scanned, error, taken))
                return false;
            *wrote = true;
        }
    }
    return true;
}

bool acknowledgingLines(const QList<qint64> &lines, const std::function<bool()> &acknowledge, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    sqlite3 *handle = db.isOpen() ? Database::handleOf(db) : nullptr;
    if (lines.isEmpty() || !handle || !recordExists(handle))
        return acknowledge();
    // The unsent sets of the products and locations of the movements among
    // the lines, on each product's lowest row (where its movements go).
    struct Set
    {
        qint64 row, quantity, product;
        QString at;
        qint64 before = 0;
    };
    QVector<Set> sets;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT DISTINCT r.%1, r.quantity_id, r.product_id, b.countedat FROM "
                                 "locationhistoryproducts l JOIN locationhistory h ON "
                                 "h.locationhistory_id=l.locationhistory_id AND IFNULL(h.cause, 0) NOT IN %2 JOIN "
                                 "locations lo ON lo.location_id=h.location_id AND lo.quantity_id<>0 JOIN "
                                 "quantityproducts r ON r.quantity_id=lo.quantity_id AND r.product_id=l.product_id JOIN "
                                 "ravel_localcounts b ON b.tablename=%3 AND b.rowkey=r.%1 AND b.countedat IS NOT NULL "
                                 "JOIN ravel_localchanges c ON c.tablename=b.tablename AND c.rowkey=b.rowkey WHERE "
                                 "l.locationhistoryproduct_id IN (SELECT value FROM json_each(?)) AND NOT EXISTS "
                                 "(SELECT 1 FROM quantityproducts o WHERE o.quantity_id=r.quantity_id AND "
                                 "o.product_id=r.product_id AND o.%1<r.%1)")
                      .arg(key(), QLatin1String(kSetCauses), literal(QLatin1String(kCounted))));
        q.addBindValue(SyncDatabase::keyArray(lines));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            sets.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                         q.value(3).toString()});
    }
    // What the server holds after each set, as the sets meet it (sinceSet);
    // false on a failed read, *read false on a sum beyond a count.
    const auto since = [&](const Set &set, qint64 *after, bool *read) {
        bool later = false;
        QString e;
        *read = sinceSet(handle, set.quantity, set.product, set.at, &later, after, &e);
        if (!*read && !e.isEmpty()) {
            if (error)
                *error = e;
            return false;
        }
        return true;
    };
    QVector<bool> read(sets.size());
    for (int i = 0; i < sets.size(); ++i) {
        bool ok = false;
        if (!since(sets[i], &sets[i].before, &ok))
            return false;
        read[i] = ok;
    }
    if (!acknowledge())
        return false;
    // What the server holds of this device's own lines from now on is in
    // the count already: it counts as taken up by the set.
    for (int i = 0; i < sets.size(); ++i) {
        const Set &set = sets.at(i);
        qint64 after = 0;
        bool ok = false;
        if (!since(set, &after, &ok))
            return false;
        if (!ok || !read.at(i) || after == set.before)
            continue;
        qDebug() << "CountMovements: quantityproducts" << set.row << "set at" << set.at << "holds the"
                 << after - set.before << "of its own lines the server now holds";
        if (!step(handle,
                  QStringLiteral("UPDATE ravel_localcounts SET countedadd=countedadd+? WHERE tablename=%1 AND rowkey=?")
                      .arg(literal(QLatin1String(kCounted))),
                  {after - set.before, set.row}, error))
            return false;
    }
    return true;
}

bool noteCopy(QSqlDatabase &db, qint64 check, qint64 set, bool area, bool before, QString *error)
{
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || !recordExists(handle) || !LocalChanges::hasTable(handle, kCopied))
        return true;
    const QString had = QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges c WHERE c.tablename=%1 AND c.rowkey=%2)");
    const QString figures = QStringLiteral("SELECT product_id, SUM(IFNULL(total, 0)) AS v, MAX(%1) AS h FROM "
                                           "quantityproducts qp WHERE quantity_id=?2 GROUP BY product_id")
                                .arg(had.arg(QStringLiteral("'quantityproducts'"), QStringLiteral("qp.quantityproduct_id")));
    if (before) {
        // A location's: from the few rows changed here, not its whole set.
        const QString tags =
            area ? QStringLiteral("SELECT ?1, 'quantitytags', quantitytag_id, status, %1 FROM quantitytags qt WHERE "
                                  "quantity_id=?2")
                       .arg(had.arg(QStringLiteral("'quantitytags'"), QStringLiteral("qt.quantitytag_id")))
                 : QStringLiteral("SELECT ?1, 'quantitytags', qt.quantitytag_id, qt.status, 1 FROM ravel_localchanges c "
                                  "CROSS JOIN quantitytags qt ON qt.quantitytag_id=c.rowkey WHERE "
                                  "c.tablename='quantitytags' AND qt.quantity_id=?2");
        // Notes of other checks whose completion went up since are done.
        return step(handle,
                    QStringLiteral("DELETE FROM %1 WHERE checkid=?1 OR checkid NOT IN (SELECT rowkey FROM "
                                   "ravel_localchanges WHERE tablename='stockinventory')")
                        .arg(QLatin1String(kCopied)),
                    {check}, error)
               && step(handle,
                       QStringLiteral("INSERT OR IGNORE INTO %1 (checkid, tablename, rowkey, prior, had) %2")
                           .arg(QLatin1String(kCopied), tags),
                       {check, set}, error)
               && (!area
                   || step(handle,
                           QStringLiteral("INSERT INTO %1 (checkid, tablename, rowkey, prior, had) SELECT ?1, "
                                          "'quantityproducts', product_id, v, h FROM (%2)")
                               .arg(QLatin1String(kCopied), figures),
                           {check, set}, error));
    }
    // After it: the noted tag rows it changed (an area's it made too), and
    // an area's figures.
    return (!area
            || step(handle,
                    QStringLiteral("INSERT OR IGNORE INTO %1 (checkid, tablename, rowkey) SELECT ?1, 'quantitytags', "
                                   "quantitytag_id FROM quantitytags WHERE quantity_id=?2")
                        .arg(QLatin1String(kCopied)),
                    {check, set}, error))
           && step(handle,
                   QStringLiteral("UPDATE %1 SET value=(SELECT status FROM quantitytags WHERE quantitytag_id=rowkey) WHERE "
                                  "checkid=?1 AND tablename='quantitytags'")
                       .arg(QLatin1String(kCopied)),
                   {check}, error)
           && step(handle,
                   QStringLiteral("DELETE FROM %1 WHERE checkid=?1 AND tablename='quantitytags' AND prior IS value")
                       .arg(QLatin1String(kCopied)),
                   {check}, error)
           && (!area
               || (step(handle,
                        QStringLiteral("INSERT OR IGNORE INTO %1 (checkid, tablename, rowkey, prior, had) SELECT ?1, "
                                       "'quantityproducts', product_id, 0, 0 FROM (%2)")
                            .arg(QLatin1String(kCopied), figures),
                        {check, set}, error)
                   && step(handle,
                           QStringLiteral("UPDATE %1 SET value=IFNULL((SELECT SUM(IFNULL(total, 0)) FROM quantityproducts "
                                          "WHERE quantity_id=?2 AND product_id=rowkey), 0) WHERE checkid=?1 AND "
                                          "tablename='quantityproducts'")
                               .arg(QLatin1String(kCopied)),
                           {check, set}, error)));
}

QString leftBySale(const QString &confirmed)
{
    return QStringLiteral("(status=0 AND productinstance_id IN (SELECT c.productinstance_id FROM quantitytags c JOIN "
                          "productinstances lp ON lp.productinstance_id=c.productinstance_id LEFT JOIN transponders lt "
                          "ON lt.transponder_id=lp.transponder_id WHERE c.quantity_id=%1 AND c.status=0 AND (lp.status<>0 "
                          "OR IFNULL(lt.status, 0)<>0)))")
        .arg(confirmed);
}

QString notedTagRows()
{
    if (!LocalChanges::hasTable(Database::handleOf(QSqlDatabase::database()), kCopied))
        return QString();
    return QStringLiteral("SELECT rowkey FROM %1 WHERE checkid=? AND tablename='quantitytags'").arg(QLatin1String(kCopied));
}

bool copyNoted(qint64 check)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    if (!handle || !LocalChanges::hasTable(handle, kCopied))
        return false;
    QVector<QVariant> row;
    return readRow(handle, QStringLiteral("SELECT 1 FROM %1 WHERE checkid=? LIMIT 1").arg(QLatin1String(kCopied)),
                   {check}, &row, nullptr)
           && !row.isEmpty();
}

bool giveUpCopy(qint64 check, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle || !LocalChanges::hasTable(handle, kCopied))
        return true;
    // The check's place: its area's set, or its location's.
    QVector<QVariant> found;
    if (!readRow(handle,
                 QStringLiteral("SELECT CASE WHEN s.area_id<>0 THEN (SELECT ar.actualquantity_id FROM areas ar WHERE "
                                "ar.area_id=s.area_id) ELSE (SELECT l.quantity_id FROM locations l WHERE "
                                "l.location_id=s.location_id) END FROM stockinventory s WHERE s.stockinventory_id=?"),
                 {check}, &found, error))
        return false;
    // Its completion went up already: the server holds what it wrote.
    QVector<QVariant> unsent;
    if (!readRow(handle,
                 QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename='stockinventory' AND rowkey=?"), {check},
                 &unsent, error))
        return false;
    const qint64 set = found.isEmpty() || unsent.isEmpty() ? 0 : found.first().toLongLong();
    bool ok = true;
    QVector<QVariantList> notes;
    if (set != 0) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT tablename, rowkey, prior, value, had FROM %1 WHERE checkid=? ORDER BY "
                                 "tablename, rowkey")
                      .arg(QLatin1String(kCopied)));
        q.addBindValue(check);
        ok = q.exec();
        while (ok && q.next())
            notes.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        if (!ok && error)
            *error = q.lastError().text();
    }
    for (const QVariantList &n : notes) {
        if (!ok)
            break;
        const qint64 key = n.at(1).toLongLong();
        const bool had = n.at(4).toBool();
        if (n.at(0).toString() == QLatin1String("quantitytags")) {
            // A tag row still as the copy left it, not yet sent: the server's
            // again, or as this device held it before the copy.
            QVector<QVariant> row;
            ok = readRow(handle,
                         QStringLiteral("SELECT qt.status FROM quantitytags qt JOIN ravel_localchanges c ON "
                                        "c.tablename='quantitytags' AND c.rowkey=qt.quantitytag_id WHERE "
                                        "qt.quantitytag_id=? AND qt.quantity_id=?"),
                         {key, set}, &row, error);
            if (!ok || row.isEmpty() || n.at(3).isNull() || row.first().toLongLong() != n.at(3).toLongLong())
                continue;
            ok = had ? step(handle, QStringLiteral("UPDATE quantitytags SET status=? WHERE quantitytag_id=?"),
                            {n.at(2), key}, error)
                     : OnceActions::giveUpChanges(QStringLiteral("quantitytags"), QStringLiteral("t.quantitytag_id=?"),
                                                  {key}, error);
            continue;
        }
        // A product's figure: what moved since the copy stays on top of
        // the server's (or of this device's before the copy).
        QVector<QVariant> row;
        ok = readRow(handle,
                     QStringLiteral("SELECT IFNULL(SUM(IFNULL(total, 0)), 0), COUNT(c.change_id) FROM quantityproducts qp "
                                    "LEFT JOIN ravel_localchanges c ON c.tablename='quantityproducts' AND "
                                    "c.rowkey=qp.quantityproduct_id WHERE qp.quantity_id=? AND qp.product_id=?"),
                     {set, key}, &row, error);
        if (!ok || row.size() != 2 || row.at(1).toLongLong() == 0)
            continue;
        const qint64 moved = row.at(0).toLongLong() - n.at(3).toLongLong();
        qint64 target = moved;
        if (had) {
            target = row.at(0).toLongLong() + n.at(2).toLongLong() - n.at(3).toLongLong();
        } else {
            ok = OnceActions::giveUpChanges(QStringLiteral("quantityproducts"),
                                            QStringLiteral("t.quantity_id=? AND t.product_id=?"), {set, key}, error);
            QVector<QVariant> server;
            ok = ok
                 && readRow(handle,
                            QStringLiteral("SELECT IFNULL(SUM(IFNULL(total, 0)), 0) FROM quantityproducts WHERE "
                                           "quantity_id=? AND product_id=?"),
                            {set, key}, &server, error);
            if (!ok || moved == 0)
                continue;
            target += server.value(0).toLongLong();
        }
        // On the product's lowest row, its tagged units those live there.
        QVector<QVariant> live;
        ok = readRow(handle,
                     QStringLiteral("SELECT COUNT(DISTINCT qt.productinstance_id) FROM quantitytags qt JOIN "
                                    "productinstances pi ON pi.productinstance_id=qt.productinstance_id AND "
                                    "pi.product_id=?2 WHERE qt.quantity_id=?1 AND qt.status=0"),
                     {set, key}, &live, error);
        qint64 ours[3];
        split(qMax<qint64>(0, target), live.value(0).toLongLong(), ours);
        const QString now = RavelClock::storedNow();
        const int user = SessionState::userId();
        ok = ok
             && step(handle,
                     QStringLiteral("UPDATE quantityproducts SET total=?, tagged=?, untagged=?, modified=?, modifiedby=? "
                                    "WHERE quantityproduct_id=(SELECT MIN(quantityproduct_id) FROM quantityproducts "
                                    "WHERE quantity_id=? AND product_id=?)"),
                     {ours[0], ours[1], ours[2], now, user, set, key}, error)
             && step(handle,
                     QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, "
                                    "created, createdby, modified, modifiedby) SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?6, ?7 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM quantityproducts WHERE quantity_id=?1 AND "
                                    "product_id=?2)"),
                     {set, key, ours[1], ours[2], ours[0], now, user}, error);
    }
    if (ok)
        qDebug() << "CountMovements: stock check" << check << "copy made here goes back:" << notes.size() << "rows noted";
    return ok && step(handle, QStringLiteral("DELETE FROM %1 WHERE checkid=?").arg(QLatin1String(kCopied)), {check}, error);
}

} // namespace CountMovements
