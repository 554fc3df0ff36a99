// The pre-update hook (LocalChanges::ChainNotes) is declared only with it.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "localchanges.h"

#include "sync/countmovements.h"
#include "sync/onceactions.h"
#include "sync/rowidentity.h"
#include "sync/syncdatabase.h"
#include "app/core/connectionhooks.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace LocalChanges {

namespace {

const char *kChanges = "ravel_localchanges";
const char *kState = "ravel_localstate";
const char *kClashes = "ravel_localclashes";
const char *kMerges = "ravel_localmerges";
const char *kOriginals = "ravel_localoriginals";
const char *kSetAside = "ravel_localsetaside";
const char *kStandIns = "ravel_localstandins";
const char *kSent = "ravel_localsent";
const char *kCopies = "ravel_localcopies";
const char *kUnanswered = "ravel_localunanswered";
const char *kHeldKeys = "ravel_localheldkeys";
// The columns of a row's unsent change that users other than its entry's
// author changed last: each author's, keyed by the entry's change number.
const char *kAuthors = "ravel_localauthors";
// The stage and modified time of a stock check as this device held them
// when it last changed the check's reasons or deleted it.
const char *kCheckSeen = "ravel_localcheckseen";
// The checks whose copy step this device asked for.
const char *kStepAsked = "ravel_localstepasked";
const char *kTriggerPrefix = "ravel_lc_";
const char *kNever = "0000-00-00 00:00:00";
// A server write skipped for a row with an unsent change: marked, so that
// the server's row comes again with the next download.
const char *kHoldBack = "UPDATE ravel_localstate SET heldback=1 WHERE state_id=1; SELECT RAISE(IGNORE);";
// Columns from this index on share the last bit of an entry's changed columns.
constexpr int kSharedBit = 62;

// The device's location as the last resolveClashes (or dropStandIns) on
// this thread moved it; placeMoved applies it.
qint64 &movedPlace();

std::atomic<int> g_author{0};
std::atomic<bool> g_authorUnstored{false}; // the record holds another author than g_author

using SyncDatabase::literal;

// A row of `table` (alias `alias`) as one text of SQL literals, in
// SyncDatabase::columns order: "SELECT " before it gives the values back.
QString rowText(const QString &table, const QString &alias)
{
    QStringList values;
    for (const QString &c : SyncDatabase::columns(table))
        values << QStringLiteral("quote(%1.%2)").arg(alias, SyncDatabase::quoted(c));
    return values.isEmpty() ? QStringLiteral("NULL") : values.join(QLatin1String("||','||"));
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

// Whether some unsent change has columns of more than one author.
bool coauthored()
{
    QSqlQuery any(QSqlDatabase::database());
    return any.exec(QStringLiteral("SELECT 1 FROM ravel_localauthors LIMIT 1")) && any.next();
}

bool hasColumn(const QStringList &columns, const char *name)
{
    return columns.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// The bit of column `index` in an entry's changed columns: one bit per
// column, the last one shared by every column from there on.
int columnBit(int index)
{
    return qMin(index, kSharedBit);
}

// The changed columns of a write as an SQL expression: the bits of the
// columns whose values `before` and NEW do not share, as the server sees
// them (an empty text written over NULL changes nothing).
QString changedColumns(const QStringList &columns, const QString &before)
{
    QStringList bits;
    for (int i = 0; i < columns.size(); ++i) {
        const QString column = SyncDatabase::quoted(columns.at(i));
        bits << QStringLiteral("((NOT %1) << %2)")
                    .arg(RowIdentity::sameValue(before + QLatin1Char('.') + column, QStringLiteral("NEW.") + column))
                    .arg(columnBit(i));
    }
    return bits.isEmpty() ? QStringLiteral("0") : bits.join(QLatin1String(" | "));
}

// A row of `table` (alias `alias`) as a JSON object of its columns, which
// json_extract reads back with their types; NULL when a value is a blob,
// which JSON cannot hold.
QString jsonRow(const QStringList &columns, const QString &alias)
{
    QStringList types, members;
    for (const QString &c : columns) {
        const QString value = alias + QLatin1Char('.') + SyncDatabase::quoted(c);
        types << QStringLiteral("typeof(%1)").arg(value);
        members << literal(c) << value;
    }
    if (columns.isEmpty())
        return QStringLiteral("NULL");
    return QStringLiteral("CASE WHEN 'blob' IN (%1) THEN NULL ELSE json_object(%2) END")
        .arg(types.join(QLatin1String(", ")), members.join(QLatin1String(", ")));
}

// The statements that record the changes of `table` (key column `key`) and
// shield its rows with entries from the server's writes. An entry knows
// whether its row is a local insert the server has not acknowledged: a
// server row arriving under that key is another row, unless it equals ours
// in every column (our own upload whose reply went missing); its values are
// kept for resolveClashes and the local row stays as it is for now. A local
// insert a message that left the device carried (inserted=2) may be that server row:
// the server's row is held back and ours keeps its key.
// An entry also knows which columns the local writes changed (with
// `columnWise`; else, and for a local insert, all of them): a server row
// arriving for a row changed here is kept, and resolveClashes gives the
// local row the server's values of the other columns.
QStringList triggersOf(const QString &table, const QString &key, const QStringList &columns, bool columnWise)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(key);
    const QString name = literal(table);
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    const QString record = QStringLiteral("DELETE FROM ravel_localchanges WHERE tablename=%1 AND rowkey=NEW.%2; "
                                          "INSERT INTO ravel_localchanges (tablename, rowkey, author, inserted, "
                                          "changedcolumns) VALUES (%1, NEW.%2, IFNULL((SELECT user_id FROM "
                                          "ravel_localstate WHERE state_id=1), 0), IFNULL((SELECT carry FROM "
                                          "ravel_localstate WHERE state_id=1), 0), IFNULL((SELECT changing FROM "
                                          "ravel_localstate WHERE state_id=1), -1));")
                               .arg(name, k);
    // Each column of a change is its last writer's: another user's columns
    // of the entry a write replaces (`previous`) stay that user's, but those
    // the write changes (`writing`); the writer's own join the entry. A
    // change as a whole (a local insert, a key moved) has one author, its
    // last writer. Only a write over another user's entry, or one holding
    // other users' columns, does that (an update: the trigger "ba"); the
    // entry that replaces it then takes its authors (`rekey`).
    // A count column holds each user's movements: a write of it leaves it
    // the other users' too (their movements wait for them).
    qint64 counts = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (CountMovements::isCountColumn(table, columns.at(i)))
            counts |= qint64(1) << columnBit(i);
    }
    const QString state = QStringLiteral("(SELECT %1 FROM ravel_localstate WHERE state_id=1)");
    const QString taken = counts == 0 ? state.arg(QLatin1String("writing"))
                                      : QStringLiteral("(%1 & ~%2)").arg(state.arg(QLatin1String("writing"))).arg(counts);
    const QString sides =
        QStringLiteral("INSERT OR REPLACE INTO ravel_localauthors (change_id, author, changedcolumns) SELECT "
                       "e.change_id, e.author, e.changedcolumns & ~%4 & ~IFNULL((SELECT "
                       "SUM(a.changedcolumns) FROM ravel_localauthors a WHERE a.change_id=e.change_id AND "
                       "a.author<>e.author), 0) FROM ravel_localstate s CROSS JOIN ravel_localchanges e ON "
                       "e.change_id=s.previous WHERE s.state_id=1 AND s.writing<>-1 AND e.inserted=0 AND "
                       "e.changedcolumns<>-1 AND e.author NOT IN (0, s.user_id); "
                       "UPDATE ravel_localauthors SET changedcolumns=changedcolumns & ~%5 WHERE change_id=%2; "
                       "DELETE FROM ravel_localauthors WHERE change_id=%2 AND (author=%3 OR changedcolumns=0 OR "
                       "%1=-1 OR EXISTS (SELECT 1 FROM ravel_localchanges e WHERE e.change_id=%2 AND (e.inserted<>0 "
                       "OR e.changedcolumns=-1))); ")
            .arg(state.arg(QLatin1String("writing")), state.arg(QLatin1String("previous")),
                 state.arg(QLatin1String("user_id")),
                 counts == 0 ? QStringLiteral("s.writing") : QStringLiteral("(s.writing & ~%1)").arg(counts), taken);
    // The entry `previous` was replaced by the row's new one.
    const QString rekey =
        QStringLiteral(" UPDATE ravel_localauthors SET change_id=(SELECT change_id FROM ravel_localchanges WHERE "
                       "tablename=%1 AND rowkey=NEW.%2) WHERE change_id=%3 AND NOT EXISTS (SELECT 1 FROM "
                       "ravel_localchanges WHERE change_id=%3); UPDATE ravel_localstate SET previous=NULL WHERE "
                       "state_id=1 AND previous IS NOT NULL;")
            .arg(name, k, state.arg(QLatin1String("previous")));
    // The columns this write changes (w; all of them for a row new here),
    // those changed so far (the row's entry) joined by them, and the entry.
    const QString insertChanges =
        columnWise ? QStringLiteral("(SELECT x.carry, x.w, CASE WHEN x.w=-1 THEN -1 ELSE IFNULL(x.cc, 0) | x.w END, "
                                    "CASE WHEN x.sh THEN x.cid END, CASE WHEN x.sh THEN %4 END, CASE WHEN x.sh THEN "
                                    "NEW.%1 END FROM (SELECT CASE WHEN r.%1 IS NULL THEN 1 ELSE IFNULL(c.inserted, 0) "
                                    "END AS carry, CASE WHEN r.%1 IS NULL THEN -1 ELSE %2 END AS w, c.changedcolumns "
                                    "AS cc, c.change_id AS cid, c.author NOT IN (0, IFNULL((SELECT user_id FROM "
                                    "ravel_localstate WHERE state_id=1), 0)) OR EXISTS (SELECT 1 FROM "
                                    "ravel_localauthors a WHERE a.change_id=c.change_id) AS sh FROM (SELECT 1) LEFT "
                                    "JOIN %3 r ON r.%1=NEW.%1 LEFT JOIN ravel_localchanges c ON c.tablename=%4 AND "
                                    "c.rowkey=NEW.%1) x)")
                         .arg(k, changedColumns(columns, QStringLiteral("r")), t, name)
                   : QStringLiteral("(SELECT CASE WHEN r.%1 IS NULL THEN 1 ELSE IFNULL(c.inserted, 0) END, -1, -1, "
                                    "NULL FROM (SELECT 1) LEFT JOIN %2 r ON r.%1=NEW.%1 LEFT JOIN ravel_localchanges c "
                                    "ON c.tablename=%3 AND c.rowkey=NEW.%1)")
                         .arg(k, t, name);
    const QString updateChanges =
        columnWise ? QStringLiteral("CASE WHEN OLD.%1 IS NOT NEW.%1 THEN -1 ELSE IFNULL((SELECT changedcolumns FROM "
                                    "ravel_localchanges WHERE tablename=%3 AND rowkey=NEW.%1), 0) | %2 END")
                         .arg(k, changedColumns(columns, QStringLiteral("OLD")), name)
                   : QStringLiteral("-1");
    // The trigger "ba": what an update over another user's columns changes.
    const QString sharedUpdate =
        QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges e WHERE e.tablename=%1 AND e.rowkey=OLD.%2 AND "
                       "(e.author NOT IN (0, IFNULL(%3, 0)) OR EXISTS (SELECT 1 FROM ravel_localauthors a WHERE "
                       "a.change_id=e.change_id)))")
            .arg(name, k, state.arg(QLatin1String("user_id")));
    const QString sharedWrite =
        QStringLiteral("UPDATE ravel_localstate SET writing=CASE WHEN OLD.%1 IS NOT NEW.%1 THEN -1 ELSE %2 END, "
                       "previous=(SELECT change_id FROM ravel_localchanges WHERE tablename=%3 AND rowkey=OLD.%1), "
                       "sharedtable=%3, sharedkey=OLD.%1 WHERE state_id=1 AND %4; ")
            .arg(k, changedColumns(columns, QStringLiteral("OLD")), name, sharedUpdate);
    // A later write of the marked row by one user alone: the mark (and an
    // entry noted by an insert that was then ignored) go before its
    // after-triggers choose.
    const QString unmark = QStringLiteral("UPDATE ravel_localstate SET previous=NULL, sharedtable=NULL, sharedkey=NULL "
                                          "WHERE state_id=1 AND NOT %1; ")
                               .arg(sharedUpdate);
    // The row a write over other users' columns is under (`sharedtable`,
    // `sharedkey`, set before the write): its after-triggers keep the
    // authors ("as", "ar"), those of every other write only the entry
    // ("ai", "au"). The mark stays after the write, which the bodies never
    // change: one of each pair runs, whichever SQLite runs first. The next
    // update of the row clears it first when it is one user's alone ("ba"),
    // the next insert sets it anew ("bn").
    const auto marked = [&](const char *row, bool shared) {
        return shared ? QStringLiteral("IFNULL((SELECT NOT applying AND sharedtable IS %1 AND sharedkey IS %2.%3 FROM "
                                       "ravel_localstate WHERE state_id=1), 0)")
                            .arg(name, QLatin1String(row), k)
                      : QStringLiteral("IFNULL((SELECT NOT applying AND (sharedtable IS NOT %1 OR sharedkey IS NOT "
                                       "%2.%3) FROM ravel_localstate WHERE state_id=1), 1)")
                            .arg(name, QLatin1String(row), k);
    };
    const QString held = QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=%2.%3)");
    QStringList values;
    for (const QString &c : columns)
        values << QStringLiteral("quote(NEW.%1)").arg(SyncDatabase::quoted(c));
    const QString clash = RowIdentity::arrivesOverAnother(table, key);
    // A server row for a row changed here column by column waits for
    // resolveClashes, which takes its values of the columns not changed
    // here. A row deleted, or changed as a whole, is held back.
    const QString serverRow = values.join(QLatin1String("||','||"));
    // A count row a message carried whose answer never came meets the
    // server's version too: its count is the server's plus what moved here.
    const QString merged = CountMovements::meetsCarried(table)
                               ? QStringLiteral("((inserted=0 AND changedcolumns<>-1) OR inserted=2)")
                               : QStringLiteral("inserted=0 AND changedcolumns<>-1");
    const auto merge = [&](const char *row, const QString &condition) {
        // The server's version is also what giving the change up returns to.
        return QStringLiteral("DELETE FROM ravel_localmerges WHERE tablename=%1 AND rowkey=%2.%3; "
                              "INSERT INTO ravel_localmerges (tablename, rowkey, serverrow) SELECT %1, %2.%3, %4 "
                              "WHERE EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=%2.%3 "
                              "AND %6)%5; "
                              "UPDATE ravel_localoriginals SET serverrow=%4, serverjson=%7 WHERE tablename=%1 AND "
                              "rowkey=%2.%3 AND EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND "
                              "rowkey=%2.%3 AND inserted=0 AND changedcolumns<>-1)%5; ")
            .arg(name, QLatin1String(row), k, serverRow, condition, merged, jsonRow(columns, QStringLiteral("NEW")));
    };
    const QString insertMerge = columnWise ? merge("NEW", QString()) : QString();
    const QString updateMerge = merge("OLD", QStringLiteral(" AND OLD.%1 IS NEW.%1").arg(k));
    const QString keep = QStringLiteral(
        "DELETE FROM ravel_localclashes WHERE tablename=%1 AND rowkey=NEW.%2; "
        "INSERT INTO ravel_localclashes (tablename, rowkey, serverrow) SELECT %1, NEW.%2, %3 WHERE %4; %5"
        "UPDATE ravel_localstate SET heldback=1 WHERE state_id=1 AND NOT EXISTS (SELECT 1 FROM ravel_localclashes "
        "WHERE tablename=%1 AND rowkey=NEW.%2) AND NOT EXISTS (SELECT 1 FROM ravel_localmerges WHERE tablename=%1 "
        "AND rowkey=NEW.%2); SELECT RAISE(IGNORE);")
                             .arg(name, k, serverRow, clash, insertMerge);
    const QString keepUpdate =
        columnWise ? QStringLiteral("%1UPDATE ravel_localstate SET heldback=1 WHERE state_id=1 AND NOT EXISTS "
                                    "(SELECT 1 FROM ravel_localmerges WHERE tablename=%2 AND rowkey=OLD.%3 AND "
                                    "OLD.%3 IS NEW.%3); SELECT RAISE(IGNORE);")
                         .arg(updateMerge, name, k)
                   : QString::fromLatin1(kHoldBack);
    QStringList shared;
    if (columnWise)
        shared << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN NOT %3 AND (%4 OR %5) BEGIN "
                                 "%6%7%8 END")
                      .arg(triggerName(table, "ba"), t, applying, sharedUpdate, marked("OLD", true), unmark,
                           sharedWrite, sides);
    const QString updated =
        QStringLiteral("UPDATE ravel_localstate SET carry=IFNULL((SELECT MAX(inserted) FROM ravel_localchanges "
                       "WHERE tablename=%1 AND rowkey IN (OLD.%2, NEW.%2)), 0), changing=%3 WHERE state_id=1; "
                       "DELETE FROM ravel_localchanges WHERE tablename=%1 AND rowkey=OLD.%2 AND OLD.%2 IS NOT NEW.%2; ")
            .arg(name, k, updateChanges)
        + record;
    QStringList after;
    if (columnWise)
        after << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN %3 BEGIN %4 END")
                     .arg(triggerName(table, "ai"), t, marked("NEW", false), record)
              << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN %3 BEGIN %4 END")
                     .arg(triggerName(table, "as"), t, marked("NEW", true), sides + record + rekey)
              << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4 END")
                     .arg(triggerName(table, "au"), t, marked("OLD", false), updated)
              << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4 END")
                     .arg(triggerName(table, "ar"), t, marked("OLD", true), updated + rekey);
    else
        after << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN NOT %3 BEGIN %4 END")
                     .arg(triggerName(table, "ai"), t, applying, record)
              << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 WHEN NOT %3 BEGIN %4 END")
                     .arg(triggerName(table, "au"), t, applying, updated);
    return shared + QStringList{
        // Whether the coming insert adds a row the server does not know,
        // and whether it writes over other users' columns.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN NOT %3 BEGIN "
                       "UPDATE ravel_localstate SET (carry, writing, changing%5)=%4 WHERE state_id=1; END")
            .arg(triggerName(table, "bn"), t, applying, insertChanges,
                 columnWise ? QStringLiteral(", previous, sharedtable, sharedkey") : QStringLiteral(", previous")),
    } + after + QStringList{
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 WHEN NOT %3 BEGIN "
                       "DELETE FROM ravel_localchanges WHERE tablename=%4 AND rowkey=OLD.%5; END")
            .arg(triggerName(table, "ad"), t, applying, name, k),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN %3 AND %4 BEGIN %5 END")
            .arg(triggerName(table, "bi"), t, applying, held.arg(name, QStringLiteral("NEW"), k), keep),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN %3 AND %4 BEGIN %5 END")
            .arg(triggerName(table, "bu"), t, applying, held.arg(name, QStringLiteral("OLD"), k), keepUpdate),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON %2 WHEN %3 AND %4 BEGIN %5 END")
            .arg(triggerName(table, "bd"), t, applying, held.arg(name, QStringLiteral("OLD"), k), kHoldBack),
    };
}

// An interaction's products travel inside the interaction: their changes
// mark the interaction, and they stay while it holds an entry.
QStringList interactionProductTriggers()
{
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    const QString record = QStringLiteral(
        "DELETE FROM ravel_localchanges WHERE tablename='interactions' AND rowkey=NEW.interaction_id; "
        "INSERT INTO ravel_localchanges (tablename, rowkey, author, inserted) VALUES ('interactions', "
        "NEW.interaction_id, IFNULL((SELECT user_id FROM ravel_localstate WHERE state_id=1), 0), "
        "IFNULL((SELECT carry FROM ravel_localstate WHERE state_id=1), 0));");
    // An interaction made here stays a local insert while its products change.
    const QString carry = QStringLiteral(
        "UPDATE ravel_localstate SET carry=IFNULL((SELECT inserted FROM ravel_localchanges WHERE "
        "tablename='interactions' AND rowkey=NEW.interaction_id), 0) WHERE state_id=1; ");
    const QString held = QStringLiteral(
        "EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename='interactions' AND rowkey=%1.interaction_id)");
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON interactionproducts WHEN NOT %2 BEGIN %3%4 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "ai"), applying, carry, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON interactionproducts WHEN NOT %2 BEGIN %3%4 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "au"), applying, carry, record),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN %4 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bi"), applying, held.arg(QStringLiteral("NEW")),
                 kHoldBack),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN %4 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bu"), applying, held.arg(QStringLiteral("OLD")),
                 kHoldBack),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE DELETE ON interactionproducts WHEN %2 AND %3 "
                       "BEGIN %4 END")
            .arg(triggerName(QStringLiteral("interactionproducts"), "bd"), applying, held.arg(QStringLiteral("OLD")),
                 kHoldBack),
    };
}

// The server's version of a row, kept before its first local change (an
// update, or an insert that replaces it) so that the change can be given up.
// Local inserts have an entry from the start and keep none.
QStringList originalTriggers(const QString &table, const QString &key, const QStringList &columns)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(key);
    const QString name = literal(table);
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    QStringList oldValues, storedValues;
    for (const QString &c : columns) {
        const QString q = SyncDatabase::quoted(c);
        oldValues << QStringLiteral("quote(OLD.%1)").arg(q);
        storedValues << QStringLiteral("quote(%1)").arg(q);
    }
    const QString unchanged =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=%2.%3)");
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN NOT %3 AND %4 BEGIN "
                       "INSERT OR REPLACE INTO ravel_localoriginals (tablename, rowkey, serverrow, serverjson) "
                       "VALUES (%5, OLD.%6, %7, %8); END")
            .arg(triggerName(table, "bo"), t, applying, unchanged.arg(name, QStringLiteral("OLD"), k), name, k,
                 oldValues.join(QLatin1String("||','||")), jsonRow(columns, QStringLiteral("OLD"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN NOT %3 AND %4 BEGIN "
                       "INSERT OR REPLACE INTO ravel_localoriginals (tablename, rowkey, serverrow, serverjson) "
                       "SELECT %5, %6, %7, %8 FROM %2 s WHERE %6=NEW.%6; END")
            .arg(triggerName(table, "bp"), t, applying, unchanged.arg(name, QStringLiteral("NEW"), k), name, k,
                 storedValues.join(QLatin1String("||','||")), jsonRow(columns, QStringLiteral("s"))),
    };
}

// What a local insert a message carried, its reply not yet heard, held
// before each change here: every version it was sent with is among them
// or is the row itself. A fresh copy under a new device id knows the stored
// row by one, once the row changed here (CarriedChanges). A JSON object of
// the columns but the key; JSON holds no blob, which goes as its SQL text.
QStringList sentTriggers(const QString &table, const QString &key, const QStringList &columns)
{
    if (table == QLatin1String("interactions"))
        return {}; // not carried across a fresh copy
    const QString k = SyncDatabase::quoted(key);
    const QString name = literal(table);
    const QString applying = QStringLiteral("IFNULL((SELECT applying FROM ravel_localstate WHERE state_id=1), 0)");
    QStringList members;
    for (const QString &c : columns) {
        if (c.compare(key, Qt::CaseInsensitive) != 0)
            members << QStringLiteral("json_quote(%1)||':'||CASE WHEN typeof(OLD.%2)='blob' THEN "
                                      "json_quote(quote(OLD.%2)) ELSE json_quote(OLD.%2) END")
                           .arg(literal(c), SyncDatabase::quoted(c));
    }
    if (members.isEmpty())
        return {};
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE ON %2 WHEN NOT %3 AND EXISTS (SELECT 1 FROM "
                           "ravel_localchanges WHERE tablename=%4 AND rowkey=OLD.%5 AND inserted=2) BEGIN "
                           "INSERT OR IGNORE INTO ravel_localsent (tablename, rowkey, sentrow) VALUES (%4, OLD.%5, "
                           "'{'||%6||'}'); END")
                .arg(triggerName(table, "bs"), SyncDatabase::quoted(table), applying, name, k,
                     members.join(QLatin1String("||','||")))};
}

using SyncDatabase::exec;

// A record made by an earlier build: the columns it lacks, with the values
// that keep its entries as they were (not local inserts, changed as a
// whole), and the triggers of this build in place of its own.
bool upgrade(QSqlDatabase &db, QString *error)
{
    const auto columnsOf = [&](const char *table, QStringList *columns) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            *columns << q.value(1).toString();
        return true;
    };
    QStringList changes, state, standIns, originals;
    if (!columnsOf(kChanges, &changes) || !columnsOf(kState, &state) || !columnsOf(kStandIns, &standIns)
        || !columnsOf(kOriginals, &originals))
        return false;
    // What a write changed and the entry it replaces, for the authors of
    // each column; and the server's versions as JSON, for an upload that
    // leaves another author's columns as the server has them. Older kept
    // versions have none: such a row goes up whole under its entry's author.
    if (!hasColumn(state, "writing")
        && !(exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN writing INTEGER NOT NULL DEFAULT -1"), {},
                  error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN previous INTEGER"), {}, error)))
        return false;
    // The row a write over other users' columns is under.
    if (!hasColumn(state, "sharedtable")
        && !(exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN sharedtable TEXT"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN sharedkey INTEGER"), {}, error)))
        return false;
    if (!hasColumn(originals, "serverjson")
        && !exec(db, QStringLiteral("ALTER TABLE ravel_localoriginals ADD COLUMN serverjson TEXT"), {}, error))
        return false;
    // A stand-in marked by an earlier build is known by its row as it is.
    if (!hasColumn(standIns, "serverrow")
        && !exec(db, QStringLiteral("ALTER TABLE ravel_localstandins ADD COLUMN serverrow TEXT"), {}, error))
        return false;
    QStringList missing;
    if (!hasColumn(changes, "inserted"))
        missing << QStringLiteral("ALTER TABLE ravel_localchanges ADD COLUMN inserted INTEGER NOT NULL DEFAULT 0");
    if (!hasColumn(changes, "changedcolumns"))
        missing << QStringLiteral("ALTER TABLE ravel_localchanges ADD COLUMN changedcolumns INTEGER NOT NULL DEFAULT -1");
    if (!hasColumn(state, "carry"))
        missing << QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN carry INTEGER NOT NULL DEFAULT 0");
    if (!hasColumn(state, "changing"))
        missing << QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN changing INTEGER NOT NULL DEFAULT -1");
    // The clock's offset from the server's needs no trigger of its own.
    if (!hasColumn(state, "clockoffset")
        && !exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN clockoffset INTEGER NOT NULL DEFAULT 0"), {},
                 error))
        return false;
    // Nor the server's time against the steady clock, and the system start it holds for.
    if (!hasColumn(state, "clockanchor")
        && !(exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN clockanchor INTEGER"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN clockboot TEXT"), {}, error)))
        return false;
    // The times the single messages name, kept over a restart (NamedTimes).
    if (!hasColumn(state, "helddownload")
        && !(exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN helddevice INTEGER"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN heldsince TEXT"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN helddownload TEXT"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN sentdevice INTEGER"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN sentsince TEXT"), {}, error)
             && exec(db, QStringLiteral("ALTER TABLE ravel_localstate ADD COLUMN sentnamed TEXT"), {}, error)))
        return false;
    if (missing.isEmpty())
        return true;
    QStringList triggers;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'ravel\\_lc\\_%' "
                                   "ESCAPE '\\'"))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            triggers << q.value(0).toString();
    }
    bool ok = true;
    for (const QString &sql : qAsConst(missing)) {
        if (ok)
            ok = exec(db, sql, {}, error);
    }
    for (const QString &name : qAsConst(triggers)) {
        if (ok)
            ok = exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SyncDatabase::quoted(name)), {}, error);
    }
    return ok;
}

} // namespace

bool isLocalTable(const QString &name)
{
    return name.compare(QLatin1String(kChanges), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kState), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kClashes), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kMerges), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kOriginals), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kSetAside), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kStandIns), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kSent), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kCopies), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kUnanswered), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kHeldKeys), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kAuthors), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kCheckSeen), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String(kStepAsked), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ravel_localfetched"), Qt::CaseInsensitive) == 0 // FetchedKeys
           || CountMovements::isOwnTable(name) || OnceActions::isOwnTable(name);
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
           && q.next() && tableExists(db, QLatin1String(kChanges)) && tableExists(db, QLatin1String(kSetAside))
           && tableExists(db, QLatin1String(kStandIns));
}

bool ensure(const QString &seedSince, QString *error)
{
    QSqlDatabase db = Database::connection();
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("the local database is not open");
        return false;
    }
    const bool fresh = !tableExists(db, QLatin1String(kChanges));
    QString failure;
    if (!Database::beginWrite(db, error))
        return false;
    // Set again meanwhile (on another thread), the author stays to be stored.
    const int author = g_author.load();
    bool ok = exec(db,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localchanges (change_id INTEGER PRIMARY KEY "
                                  "AUTOINCREMENT, tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, author INTEGER NOT "
                                  "NULL DEFAULT 0, inserted INTEGER NOT NULL DEFAULT 0, changedcolumns INTEGER NOT NULL "
                                  "DEFAULT -1, UNIQUE (tablename, rowkey))"),
                   {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localstate (state_id INTEGER PRIMARY KEY CHECK "
                                     "(state_id = 1), user_id INTEGER NOT NULL DEFAULT 0, applying INTEGER NOT NULL "
                                     "DEFAULT 0, heldback INTEGER NOT NULL DEFAULT 0, carry INTEGER NOT NULL DEFAULT 0, "
                                     "changing INTEGER NOT NULL DEFAULT -1, clockoffset INTEGER NOT NULL DEFAULT 0, "
                                     "clockanchor INTEGER, clockboot TEXT, writing INTEGER NOT NULL DEFAULT -1, "
                                     "previous INTEGER, sharedtable TEXT, sharedkey INTEGER)"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localclashes (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, serverrow TEXT NOT NULL, UNIQUE (tablename, rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localmerges (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, serverrow TEXT NOT NULL, UNIQUE (tablename, rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localoriginals (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, serverrow TEXT NOT NULL, serverjson TEXT, UNIQUE (tablename, "
                                     "rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localauthors (change_id INTEGER NOT NULL, "
                                     "author INTEGER NOT NULL, changedcolumns INTEGER NOT NULL, PRIMARY KEY "
                                     "(change_id, author))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localsetaside (change_id INTEGER PRIMARY KEY, "
                                     "tablename TEXT NOT NULL, rowkey INTEGER NOT NULL, reason TEXT NOT NULL)"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localstandins (tablename TEXT NOT NULL, "
                                     "rowkey INTEGER NOT NULL, serverrow TEXT, UNIQUE (tablename, rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localsent (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, sentrow TEXT NOT NULL, UNIQUE (tablename, rowkey, sentrow))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localcopies (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, UNIQUE (tablename, rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localunanswered (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, UNIQUE (tablename, rowkey))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localheldkeys (tablename TEXT NOT NULL, rowkey "
                                     "INTEGER NOT NULL, created TEXT, until TEXT NOT NULL, UNIQUE (tablename, rowkey, "
                                     "created))"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localcheckseen (stockinventory_id INTEGER "
                                     "PRIMARY KEY, status INTEGER NOT NULL, modified TEXT)"),
                      {}, &failure)
              // The checks whose copy step this device asked for, unless
              // the server refused its first asking.
              && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ravel_localstepasked (stockinventory_id INTEGER "
                                         "PRIMARY KEY)"),
                      {}, &failure)
              && exec(db, CountMovements::tableSql(), {}, &failure) && CountMovements::upgrade(db, &failure)
              && [&] {
                     for (const QString &index : CountMovements::indexSql()) {
                         if (!exec(db, index, {}, &failure))
                             return false;
                     }
                     return true;
                 }()
              && [&] {
                     for (const QString &sql : OnceActions::tableSql()) {
                         if (!exec(db, sql, {}, &failure))
                             return false;
                     }
                     return true;
                 }()
              && upgrade(db, &failure)
              // The rows new here, looked for on every download page; and
              // those a message carried, its answer never heard.
              && exec(db,
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localchanges_new ON ravel_localchanges "
                                     "(tablename, rowkey) WHERE inserted=1"),
                      {}, &failure)
              && exec(db,
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ravel_localchanges_sent ON ravel_localchanges "
                                     "(tablename, rowkey) WHERE inserted=2"),
                      {}, &failure)
              && exec(db, QStringLiteral("INSERT OR IGNORE INTO ravel_localstate (state_id) VALUES (1)"), {}, &failure)
              // A write cut off by a kill never leaves the switch on.
              && exec(db, QStringLiteral("UPDATE ravel_localstate SET user_id=?, applying=0 WHERE state_id=1"),
                      {author}, &failure);

    // A trigger an earlier build made with other text is made again.
    QHash<QString, QString> stored;
    if (ok) {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'"));
        while (ok && q.next())
            stored.insert(q.value(0).toString(), q.value(1).toString());
        if (!ok)
            failure = q.lastError().text();
    }
    const auto place = [&](const QString &sql) {
        static const QString create = QStringLiteral("CREATE TRIGGER IF NOT EXISTS ");
        if (sql.startsWith(create)) {
            const QString rest = sql.mid(create.size());
            QString name = rest.section(QLatin1Char(' '), 0, 0);
            if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            const auto found = stored.constFind(name);
            // SQLite keeps the text without "IF NOT EXISTS".
            if (found != stored.constEnd() && *found != QStringLiteral("CREATE TRIGGER ") + rest
                && !exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SyncDatabase::quoted(name)), {}, &failure))
                return false;
        }
        return exec(db, sql, {}, &failure);
    };

    // A database never synchronised holds no change of its own to seed.
    const bool seed = fresh && !seedSince.isEmpty() && seedSince != QLatin1String(kNever);
    for (const QString &table : trackedTables()) {
        if (!ok)
            break;
        const QStringList columns = SyncDatabase::columns(table);
        if (columns.isEmpty())
            continue;
        const QString key = SyncDatabase::keyColumn(table);
        // An interaction travels with its products: changed as a whole.
        for (const QString &sql : triggersOf(table, key, columns, table != QLatin1String("interactions"))
                                      + originalTriggers(table, key, columns) + sentTriggers(table, key, columns)
                                      + CountMovements::triggersOf(table, key, columns)) {
            if (!(ok = place(sql)))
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
    }
    if (ok && tableExists(db, QStringLiteral("interactionproducts"))) {
        for (const QString &sql : interactionProductTriggers()) {
            if (!(ok = place(sql)))
                break;
        }
    }
    if (ok && !db.commit()) {
        failure = db.lastError().text();
        ok = false;
    }
    if (ok && g_author.load() == author)
        g_authorUnstored.store(false);
    if (!ok) {
        db.rollback();
        qWarning() << "LocalChanges::ensure:" << failure;
        if (error)
            *error = failure;
    }
    return ok;
}

bool setAuthor(int userId)
{
    g_author.store(userId);
    g_authorUnstored.store(true);
    // A copy going in on a worker holds the write lock: the author is
    // stored as it ends (SyncDatabase), never waited for here.
    if (SyncDatabase::settling())
        return true;
    QString error;
    if (storeAuthor(&error))
        return true;
    qWarning() << "LocalChanges::setAuthor:" << error;
    return false;
}

bool storeAuthor(QString *error)
{
    if (!g_authorUnstored.load())
        return true;
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    // Before the start's verdict the file takes no writes: start-up stores
    // the author once it does; ensure() stores it with the record.
    if (!db.isOpen() || Database::checkPending() || !tableExists(db, QLatin1String(kState)))
        return true;
    QString failure;
    const int author = g_author.load();
    if (!exec(db, QStringLiteral("UPDATE ravel_localstate SET user_id=? WHERE state_id=1"), {author}, &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    if (g_author.load() == author)
        g_authorUnstored.store(false);
    return true;
}

int count(int userId, bool others)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    // No record yet (nothing copied) holds nothing unsent; a schema that
    // cannot be read says nothing.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=%1").arg(literal(QLatin1String(kChanges))))
        || (!q.next() && q.lastError().isValid())) {
        qWarning() << "LocalChanges::count: the record cannot be read:" << q.lastError().text();
        return -1;
    }
    if (!q.isValid())
        return 0;
    // A change with columns of several authors counts for each of them.
    const bool shared = coauthored();
    if (!shared)
        q.prepare(others ? QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges WHERE author NOT IN (0, ?)")
                         : QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges WHERE author IN (0, ?)"));
    else
        q.prepare(others ? QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges c WHERE c.author NOT IN (0, ?) OR "
                                          "EXISTS (SELECT 1 FROM ravel_localauthors a WHERE a.change_id=c.change_id "
                                          "AND a.author NOT IN (0, ?))")
                         : QStringLiteral("SELECT COUNT(*) FROM ravel_localchanges c WHERE c.author IN (0, ?) OR "
                                          "EXISTS (SELECT 1 FROM ravel_localauthors a WHERE a.change_id=c.change_id "
                                          "AND a.author=?)"));
    q.addBindValue(userId);
    if (shared)
        q.addBindValue(userId);
    if (!q.exec() || !q.next()) {
        qDebug() << "LocalChanges::count:" << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

namespace {

// Leaves out of an upload (c: the entry, r: the row of `table`) a stand-in
// and a row that names one: the server holds the stand-in under a key only
// its copy tells, so both wait until a download brings it (takeCopies).
QString awaitingCopies(const QString &table)
{
    // Nothing to leave out while there is no stand-in at all.
    {
        QSqlQuery any(QSqlDatabase::database());
        if (any.exec(QStringLiteral("SELECT 1 FROM ravel_localstandins LIMIT 1")) && !any.next())
            return QString();
    }
    QString sql = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ravel_localstandins s WHERE s.tablename=c.tablename "
                                 "AND s.rowkey=c.rowkey)");
    const auto naming = [](const QString &row, const QString &other) {
        QString out;
        const QStringList columns = SyncDatabase::columns(other);
        for (const QString &target : trackedTables()) {
            for (const auto &ref : RowIdentity::references(target, SyncDatabase::keyColumn(target), other, columns))
                out += QStringLiteral(" OR EXISTS (SELECT 1 FROM ravel_localstandins s WHERE s.tablename=%1 AND "
                                      "s.rowkey=%2.%3%4)")
                           .arg(literal(target), row, SyncDatabase::quoted(ref.first),
                                ref.second.isEmpty() ? QString() : QStringLiteral(" AND %1.%2").arg(row, ref.second));
        }
        return out;
    };
    const QString own = naming(QStringLiteral("r"), table);
    if (!own.isEmpty())
        sql += QStringLiteral(" AND NOT (0%1)").arg(own);
    // An interaction goes with its products.
    if (table == QLatin1String("interactions")) {
        const QString products = naming(QStringLiteral("p"), QStringLiteral("interactionproducts"));
        if (!products.isEmpty())
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM interactionproducts p WHERE "
                                  "p.interaction_id=r.interaction_id AND (0%1))")
                       .arg(products);
    }
    return sql;
}

} // namespace

namespace {

// The rows holdSentKeys leaves out of uploads: a row under a held key with
// the creation stamp held, but the sent row itself (still inserted=2, changed
// since it left), which the server rightly takes as sent again.
QString heldKeys(const QString &table)
{
    if (!SyncDatabase::columns(table).contains(QStringLiteral("created"), Qt::CaseInsensitive))
        return QString();
    QSqlQuery any(QSqlDatabase::database());
    if (!any.exec(QStringLiteral("SELECT 1 FROM ravel_localheldkeys LIMIT 1")) || !any.next())
        return QString();
    return QStringLiteral(" AND NOT (c.inserted<>2 AND EXISTS (SELECT 1 FROM ravel_localheldkeys h WHERE "
                          "h.tablename=c.tablename AND h.rowkey=c.rowkey AND h.created IS r.created))");
}

} // namespace

namespace {

// The uploader, bound once at the start of a statement that names it more
// than once (uploaderIs).
const char *kUploader = "WITH ravel_uploader (id) AS (SELECT ?) ";
const char *kUploaderId = "(SELECT id FROM ravel_uploader)";

// Whether the uploader (the first parameter) may send entry c: it or nobody
// made it, or some of its columns are the uploader's and the server's
// version of the others is known, to send in their place.
QString uploadable(bool shared)
{
    if (!shared)
        return QStringLiteral("c.author IN (0, ?)");
    return QStringLiteral("(c.author IN (0, %1) OR EXISTS (SELECT 1 FROM ravel_localauthors a JOIN "
                          "ravel_localoriginals o ON o.tablename=c.tablename AND o.rowkey=c.rowkey AND o.serverjson "
                          "IS NOT NULL WHERE a.change_id=c.change_id AND a.author=%1))")
        .arg(QLatin1String(kUploaderId));
}

// Whether entry c holds changes of users other than `uploader` (SQL).
QString coauthoredBy(const QString &uploader)
{
    return QStringLiteral("(c.author NOT IN (0, %1) OR EXISTS (SELECT 1 FROM ravel_localauthors a WHERE "
                          "a.change_id=c.change_id AND a.author NOT IN (0, %1)))")
        .arg(uploader);
}

// The columns of entry c that go as the server has them for `uploader`
// (SQL): those other users changed last, which wait for their authors.
QString othersColumns(const QString &uploader)
{
    return QStringLiteral("((CASE WHEN c.author IN (0, %1) THEN 0 ELSE c.changedcolumns & "
                          "~IFNULL((SELECT SUM(a.changedcolumns) FROM ravel_localauthors a WHERE "
                          "a.change_id=c.change_id), 0) END) | IFNULL((SELECT SUM(a.changedcolumns) FROM "
                          "ravel_localauthors a WHERE a.change_id=c.change_id AND a.author NOT IN (0, %1)), 0))")
        .arg(uploader);
}

} // namespace

QString pageSql(const QString &table, bool ownCopies)
{
    const bool shared = coauthored();
    const QString select =
        QStringLiteral("SELECT c.change_id AS ravel_change_id, %7r.* FROM ravel_localchanges c JOIN %1 r ON "
                       "r.%2=c.rowkey%8 WHERE c.tablename=%3 AND %9 AND c.change_id<=? AND c.rowkey>? "
                       "AND c.change_id NOT IN (SELECT change_id FROM ravel_localsetaside)%4%5%6 "
                       "ORDER BY c.rowkey LIMIT ?")
            .arg(SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), literal(table),
                 awaitingCopies(table), heldKeys(table), ownCopies ? CountMovements::ownCopyHolds(table) : QString(),
                 shared ? QStringLiteral("c.rowkey AS ravel_rowkey, o.serverjson AS ravel_serverjson, CASE WHEN "
                                         "o.serverjson IS NULL THEN 0 ELSE %1 END AS ravel_others, %2 AS "
                                         "ravel_coauthored, ")
                              .arg(othersColumns(QLatin1String(kUploaderId)), coauthoredBy(QLatin1String(kUploaderId)))
                        : QString(),
                 shared ? QStringLiteral(" LEFT JOIN ravel_localoriginals o ON o.tablename=c.tablename AND "
                                         "o.rowkey=c.rowkey")
                        : QString(),
                 uploadable(shared));
    if (!shared)
        return select;
    // The columns other users changed last go as the server has them; they
    // wait for their authors.
    const QStringList columns = SyncDatabase::columns(table);
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        const QString column = SyncDatabase::quoted(columns.at(i));
        // A count holds each user's movements: the uploader's go, over the
        // server's count, the others' at their own uploads.
        if (CountMovements::isCountColumn(table, columns.at(i))) {
            values << QStringLiteral("CASE WHEN x.ravel_coauthored THEN %1 ELSE x.%2 END AS %2")
                          .arg(CountMovements::carriedCount(columns.at(i), QStringLiteral("x"),
                                                            QLatin1String(kUploaderId)),
                               column);
            continue;
        }
        values << QStringLiteral("CASE WHEN (x.ravel_others >> %1) & 1 THEN json_extract(x.ravel_serverjson, %2) "
                                 "ELSE x.%3 END AS %3")
                      .arg(columnBit(i))
                      .arg(literal(QStringLiteral("$.") + SyncDatabase::quoted(columns.at(i))), column);
    }
    return QStringLiteral("%1SELECT x.ravel_change_id, %2 FROM (%3) x ORDER BY x.ravel_rowkey")
        .arg(QLatin1String(kUploader), values.join(QLatin1String(", ")), select);
}

QString carriedAsServerSql(const QString &table, const QString &column, const QString &change)
{
    const QStringList columns = SyncDatabase::columns(table);
    int index = -1;
    for (int i = 0; i < columns.size() && index < 0; ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0 || !coauthored())
        return QStringLiteral("NULL");
    // As pageSql chooses, for the record's author as the uploader.
    const QString uploader = QStringLiteral("IFNULL((SELECT user_id FROM ravel_localstate WHERE state_id=1), 0)");
    if (CountMovements::isCountColumn(table, column))
        return QStringLiteral("(SELECT CASE WHEN %1 THEN %2 END FROM ravel_localchanges c JOIN %3 r ON r.%4=c.rowkey "
                              "WHERE c.change_id=%5)")
            .arg(coauthoredBy(uploader), CountMovements::carriedCount(column, QStringLiteral("r"), uploader),
                 SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), change);
    return QStringLiteral("(SELECT CASE WHEN (%1 >> %2) & 1 THEN json_extract(o.serverjson, %3) END FROM "
                          "ravel_localchanges c JOIN ravel_localoriginals o ON o.tablename=c.tablename AND "
                          "o.rowkey=c.rowkey AND o.serverjson IS NOT NULL WHERE c.change_id=%4)")
        .arg(othersColumns(uploader))
        .arg(columnBit(index))
        .arg(literal(QStringLiteral("$.") + SyncDatabase::quoted(columns.at(index))), change);
}

QString countSql(const QString &table, bool ownCopies)
{
    const bool shared = coauthored();
    return QStringLiteral("%8SELECT COUNT(*) FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey "
                          "WHERE c.tablename=%3 AND %7 AND c.change_id<=? "
                          "AND c.change_id NOT IN (SELECT change_id FROM ravel_localsetaside)%4%5%6")
        .arg(SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), literal(table),
             awaitingCopies(table), heldKeys(table), ownCopies ? CountMovements::ownCopyHolds(table) : QString(),
             uploadable(shared), shared ? QLatin1String(kUploader) : QLatin1String(""));
}

bool holdSentKeys(const QHash<QString, QHash<qint64, QString>> &created, const QString &until, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!tableExists(db, QLatin1String(kHeldKeys)))
        return true;
    for (auto t = created.constBegin(); t != created.constEnd(); ++t) {
        for (auto it = t->constBegin(); it != t->constEnd(); ++it) {
            if (!exec(db,
                      QStringLiteral("INSERT OR REPLACE INTO ravel_localheldkeys (tablename, rowkey, created, until) "
                                     "VALUES (?, ?, ?, ?)"),
                      {t.key(), it.key(), it.value(), until}, error))
                return false;
        }
    }
    return true;
}

bool sentNewRows(const QHash<QString, QHash<qint64, qint64>> &sent, QHash<QString, QHash<qint64, QString>> *created,
                 QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    for (auto t = sent.constBegin(); t != sent.constEnd(); ++t) {
        if (t->isEmpty() || !SyncDatabase::columns(t.key()).contains(QStringLiteral("created"), Qt::CaseInsensitive))
            continue;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT c.rowkey, r.created FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey "
                                 "WHERE c.tablename=? AND c.inserted=2 AND c.rowkey IN (SELECT value FROM json_each(?))")
                      .arg(SyncDatabase::quoted(t.key()), SyncDatabase::quoted(SyncDatabase::keyColumn(t.key()))));
        q.addBindValue(t.key());
        q.addBindValue(SyncDatabase::keyArray(t->keys()));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            (*created)[t.key()].insert(q.value(0).toLongLong(), q.value(1).toString());
    }
    return true;
}

bool releaseSentKeys(const QString &lastSynced)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!tableExists(db, QLatin1String(kHeldKeys)))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localheldkeys h JOIN ravel_localchanges c ON "
                             "c.tablename=h.tablename AND c.rowkey=h.rowkey WHERE h.until<?)"));
    q.addBindValue(lastSynced);
    const bool waiting = q.exec() && q.next() && q.value(0).toBool();
    QString error;
    if (!exec(db, QStringLiteral("DELETE FROM ravel_localheldkeys WHERE until<=?"), {lastSynced}, &error))
        qWarning() << "LocalChanges::releaseSentKeys:" << error;
    return waiting;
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

bool acknowledge(const QList<qint64> &changeIds, QString *error, int *removed, int uploader)
{
    if (removed)
        *removed = 0;
    if (changeIds.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    // The columns other users changed last stay unsent, theirs: the entry
    // keeps them, under one of them, with its change number.
    if (uploader >= 0 && coauthored()) {
        const QString ids = SyncDatabase::keyArray(changeIds);
        // Binds: the change numbers sent, the uploader.
        const QString with = QStringLiteral("WITH ravel_acked (id) AS (SELECT value FROM json_each(?)), "
                                            "ravel_uploader (id) AS (SELECT ?) ");
        const QString sent = QStringLiteral("change_id IN (SELECT id FROM ravel_acked)");
        const QString uploaderIs = QStringLiteral("IN (0, (SELECT id FROM ravel_uploader))");
        if (!exec(db,
                  with
                      + QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=changedcolumns & ~IFNULL((SELECT "
                                       "SUM(a.changedcolumns) FROM ravel_localauthors a WHERE "
                                       "a.change_id=ravel_localchanges.change_id AND a.author %2), 0) WHERE %1 AND "
                                       "author NOT %2")
                            .arg(sent, uploaderIs),
                  {ids, uploader}, error)
            || !exec(db,
                     with
                         + QStringLiteral("UPDATE ravel_localchanges SET (author, changedcolumns)=(SELECT "
                                          "MIN(a.author), SUM(a.changedcolumns) FROM ravel_localauthors a WHERE "
                                          "a.change_id=ravel_localchanges.change_id AND a.author NOT %2) WHERE %1 AND "
                                          "author %2 AND EXISTS (SELECT 1 FROM ravel_localauthors a WHERE "
                                          "a.change_id=ravel_localchanges.change_id AND a.author NOT %2)")
                               .arg(sent, uploaderIs),
                     {ids, uploader}, error)
            || !exec(db,
                     with
                         + QStringLiteral("DELETE FROM ravel_localauthors WHERE %1 AND (author %2 OR author=(SELECT "
                                          "c.author FROM ravel_localchanges c WHERE "
                                          "c.change_id=ravel_localauthors.change_id))")
                               .arg(sent, uploaderIs),
                     {ids, uploader}, error))
            return false;
        QSqlQuery q(db);
        const QString drop =
            QStringLiteral("DELETE FROM ravel_localchanges WHERE %1 AND author %2").arg(sent, uploaderIs);
        if (!q.prepare(with + drop)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        q.addBindValue(ids);
        q.addBindValue(uploader);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (removed)
            *removed = q.numRowsAffected();
        return exec(db,
                    QStringLiteral("DELETE FROM ravel_localauthors WHERE change_id NOT IN (SELECT change_id FROM "
                                   "ravel_localchanges)"),
                    {}, error);
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM ravel_localchanges WHERE change_id IN (SELECT value FROM json_each(?))"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    q.addBindValue(SyncDatabase::keyArray(changeIds));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (removed)
        *removed = q.numRowsAffected();
    return true;
}

bool markSending(const QHash<QString, QList<qint64>> &rows, QString *error, QHash<QString, QList<qint64>> *marked)
{
    // inserted: 1 a local insert, 2 one a page that left the device carried
    // (the clash rule leaves it in place; the triggers carry the mark
    // through later writes).
    QSqlDatabase db = QSqlDatabase::database();
    const bool versions = tableExists(db, QLatin1String(kSent));
    const bool answers = tableExists(db, QLatin1String(kUnanswered));
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QString ids = SyncDatabase::keyArray(it.value());
        // A row marked now for the first time never meets what an earlier
        // row of its key held.
        if (versions
            && !exec(db,
                     QStringLiteral("DELETE FROM ravel_localsent WHERE tablename=? AND rowkey IN (SELECT rowkey FROM "
                                    "ravel_localchanges WHERE inserted=1 AND tablename=? AND rowkey IN (SELECT value "
                                    "FROM json_each(?)))"),
                     {it.key(), it.key(), ids}, error))
            return false;
        if (marked) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT rowkey FROM ravel_localchanges WHERE inserted=1 AND tablename=? AND "
                                     "rowkey IN (SELECT value FROM json_each(?))"));
            q.addBindValue(it.key());
            q.addBindValue(ids);
            if (!q.exec()) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            while (q.next())
                (*marked)[it.key()].append(q.value(0).toLongLong());
        }
        // Until the message's answer comes, the server may hold them or not.
        if (answers
            && !exec(db,
                     QStringLiteral("INSERT OR IGNORE INTO ravel_localunanswered (tablename, rowkey) SELECT tablename, "
                                    "rowkey FROM ravel_localchanges WHERE inserted=1 AND tablename=? AND rowkey IN "
                                    "(SELECT value FROM json_each(?))"),
                     {it.key(), ids}, error))
            return false;
        if (!exec(db,
                  QStringLiteral("UPDATE ravel_localchanges SET inserted=2 WHERE inserted=1 AND tablename=? AND "
                                 "rowkey IN (SELECT value FROM json_each(?))"),
                  {it.key(), ids}, error))
            return false;
    }
    return true;
}

namespace {

// The rows `keys` of `table` are no longer waiting for an answer.
template <typename Keys>
bool forgetUnanswered(QSqlDatabase &db, const QString &table, const Keys &keys, QString *error)
{
    return keys.isEmpty()
           || exec(db,
                   QStringLiteral("DELETE FROM ravel_localunanswered WHERE tablename=? AND rowkey IN (SELECT value "
                                  "FROM json_each(?))"),
                   {table, SyncDatabase::keyArray(keys)}, error);
}

} // namespace

bool markAnswered(const QHash<QString, QSet<qint64>> &rows, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!tableExists(db, QLatin1String(kUnanswered)))
        return true;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (!forgetUnanswered(db, it.key(), it.value(), error))
            return false;
    }
    return true;
}

bool dropConfirmedVersions(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    // The copies taken matter while a row of their table may still meet one.
    if (tableExists(db, QLatin1String(kCopies))
        && !exec(db,
                 QStringLiteral("DELETE FROM ravel_localcopies WHERE tablename NOT IN (SELECT tablename FROM "
                                "ravel_localchanges WHERE inserted=2) AND tablename NOT IN (SELECT tablename FROM "
                                "ravel_localstandins)"),
                 {}, error))
        return false;
    if (tableExists(db, QLatin1String(kUnanswered))
        && !exec(db,
                 QStringLiteral("DELETE FROM ravel_localunanswered WHERE NOT EXISTS (SELECT 1 FROM ravel_localchanges c "
                                "WHERE c.tablename=ravel_localunanswered.tablename AND "
                                "c.rowkey=ravel_localunanswered.rowkey AND c.inserted=2)"),
                 {}, error))
        return false;
    return !tableExists(db, QLatin1String(kSent))
           || exec(db,
                   QStringLiteral("DELETE FROM ravel_localsent WHERE NOT EXISTS (SELECT 1 FROM ravel_localchanges c "
                                  "WHERE c.tablename=ravel_localsent.tablename AND c.rowkey=ravel_localsent.rowkey AND "
                                  "c.inserted=2)"),
                   {}, error);
}

bool unmarkSending(const QHash<QString, QList<qint64>> &rows, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    const bool answers = tableExists(db, QLatin1String(kUnanswered));
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (answers && !forgetUnanswered(db, it.key(), it.value(), error))
            return false;
        if (!it.value().isEmpty()
            && !exec(db,
                     QStringLiteral("UPDATE ravel_localchanges SET inserted=1 WHERE inserted=2 AND tablename=? AND "
                                    "rowkey IN (SELECT value FROM json_each(?))"),
                     {it.key(), SyncDatabase::keyArray(it.value())}, error))
            return false;
    }
    return true;
}

bool markStandIns(const QString &table, const QList<qint64> &keys, QString *error)
{
    if (keys.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    const QString key = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    // The row as the server took it: how its copy is known under any key.
    return exec(db,
                QStringLiteral("INSERT OR REPLACE INTO ravel_localstandins (tablename, rowkey, serverrow) SELECT ?, "
                               "r.%1, %2 FROM %3 r WHERE r.%1 IN (SELECT value FROM json_each(?))")
                    .arg(key, rowText(table, QStringLiteral("r")), SyncDatabase::quoted(table)),
                {table, SyncDatabase::keyArray(keys)}, error);
}

bool acknowledgeInserts(const QString &table, const QList<qint64> &keys, QString *error)
{
    if (keys.isEmpty())
        return true;
    QSqlQuery q(QSqlDatabase::database());
    if (!q.prepare(QStringLiteral("UPDATE ravel_localchanges SET inserted=0 WHERE tablename=? AND rowkey IN "
                                  "(SELECT value FROM json_each(?)) AND inserted=1"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    q.addBindValue(table);
    q.addBindValue(SyncDatabase::keyArray(keys));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

namespace {
enum ApplyState { Untouched, Shielded, TriggersOff };

// The rows the server's statements wrote in the batch that applies on this
// thread (beginApplying to endApplying), by table and rowid: where the
// copies of sent rows can be. Not known outside such a batch.
struct Arrivals
{
    bool known = false;
    QHash<QString, QVector<qint64>> rows;
    QByteArray lastTable;
    QVector<qint64> *last = nullptr;
};

Arrivals &arrivals()
{
    thread_local Arrivals a;
    return a;
}

// One side of a noted write: up to four integer columns and, for the
// record's tables, what its table name names.
struct NotedRow
{
    qint64 v[4] = {0, 0, 0, 0};
    bool null[4] = {true, true, true, true};
    int kind = 0; // 1 history lines, 2 entries, 3 stock rows, 0 another table
    bool read = false;

    bool same(const NotedRow &o, int n) const
    {
        for (int i = 0; i < n; ++i) {
            if (null[i] != o.null[i] || (!null[i] && v[i] != o.v[i]))
                return false;
        }
        return true;
    }
};

// What the batches on this thread's connection know of the stock sets'
// totals (temp.ravel_settotals) and of the chain of the unsent history:
// the connection's pre-update hook notes, from its first batch on, the
// writes of the rows they read (noteWrite), old and new values alike.
struct SetTotals
{
    sqlite3 *handle = nullptr;
    bool hooked = false; // the hook notes every write on `handle`
    void *token = nullptr; // what the hook was given: a connection at the same address is another
    qint64 hookedSchema = -1;
    // Column indexes of the rows the hook reads, as the schema stood when hooked.
    int qpSet = -1, qpProduct = -1, qpTotal = -1;
    int lineEntry = -1, lineProduct = -1, lineOld = -1, lineNew = -1;
    int entryLocation = -1, entryOld = -1, entryNew = -1;
    int locationSet = -1;
    int changeTable = -1, changeKey = -1, changeInserted = -1;
    int countTable = -1, countKey = -1, countUnlined = -1;
    // A delete the next write may pair with (INSERT OR REPLACE of one key).
    struct Pending
    {
        int table = -1;
        qint64 key = 0;
        NotedRow row;
    } pending;
    // The batch applying now.
    bool applying = false;
    // The stock sets' totals: known as summed, but for the sets written since.
    bool totalsKnown = false;
    QSet<qint64> totalsWritten;
    // How each stock row written since stood when they were summed (none
    // once too many were written: their sets are summed again).
    struct Stood
    {
        bool existed;
        bool null;
        qint64 set, total;
    };
    QHash<qint64, Stood> totalsStood;
    bool totalsStoodAll = true;
    qint64 totalsVersion = -1;
    // The chain: known since it was last chained. What the batch applying
    // now wrote (chained at its end), and what was written outside a batch
    // or after a batch's chain: chained where a page meets it, or as the
    // upload reads its rows (waiting; all, until a chain of every line).
    bool chainKnown = false;
    ChainNotes notes;
    int noted = 0;
    ChainNotes waiting;
    int waitingNoted = 0;
    bool chained = false; // by the batch applying now
    qint64 chainedVersion = -1;
    qint64 chainedSchema = -1;
};

SetTotals &setTotals()
{
    thread_local SetTotals t;
    return t;
}

namespace {
// The integer a pragma answers on this handle; -1 when it cannot be read.
qint64 pragmaInteger(sqlite3 *handle, const char *pragma)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(handle, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}
} // namespace

qint64 dataVersion(sqlite3 *handle)
{
    return pragmaInteger(handle, "PRAGMA data_version");
}

qint64 schemaVersion(sqlite3 *handle)
{
    return pragmaInteger(handle, "PRAGMA schema_version");
}

// The tables whose writes the pre-update hook notes.
enum NotedTable { NotNoted = -1, Stock, Lines, Entries, Places, Changes, Counts };

NotedTable notedTable(const char *name)
{
    if (!name)
        return NotNoted;
    if (qstrcmp(name, "quantityproducts") == 0)
        return Stock;
    if (qstrcmp(name, "locationhistoryproducts") == 0)
        return Lines;
    if (qstrcmp(name, "locationhistory") == 0)
        return Entries;
    if (qstrcmp(name, "locations") == 0)
        return Places;
    if (qstrcmp(name, "ravel_localchanges") == 0)
        return Changes;
    if (qstrcmp(name, "ravel_localcounts") == 0)
        return Counts;
    return NotNoted;
}

// More notes than this and the chain is made again whole.
const int kMostNoted = 50000;

// The columns the hook reads of `table`, in NotedRow's order (the table
// name last, for the record's tables); how many.
int notedColumns(const SetTotals &t, NotedTable table, int out[4])
{
    const auto fill = [&](std::initializer_list<int> columns) {
        int n = 0;
        for (const int c : columns)
            out[n++] = c;
        return n;
    };
    switch (table) {
    case Stock:
        return fill({t.qpSet, t.qpProduct, t.qpTotal});
    case Lines:
        return fill({t.lineEntry, t.lineProduct, t.lineOld, t.lineNew});
    case Entries:
        return fill({t.entryLocation, t.entryOld, t.entryNew});
    case Places:
        return fill({t.locationSet});
    case Changes:
        return fill({t.changeKey, t.changeInserted, t.changeTable});
    case Counts:
        return fill({t.countKey, t.countUnlined, t.countTable});
    default:
        return 0;
    }
}

int namedKind(sqlite3_value *value)
{
    const char *name = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (!name)
        return 0;
    if (qstrcmp(name, "locationhistoryproducts") == 0)
        return 1;
    if (qstrcmp(name, "locationhistory") == 0)
        return 2;
    if (qstrcmp(name, "quantityproducts") == 0)
        return 3;
    return 0;
}

bool readNoted(sqlite3 *db, bool old, const int *columns, int count, bool named, NotedRow *row)
{
    const int ints = named ? count - 1 : count;
    for (int i = 0; i < count; ++i) {
        sqlite3_value *value = nullptr;
        if (columns[i] < 0
            || (old ? sqlite3_preupdate_old(db, columns[i], &value) : sqlite3_preupdate_new(db, columns[i], &value))
                   != SQLITE_OK
            || !value)
            return false;
        if (i < ints) {
            row->null[i] = sqlite3_value_type(value) == SQLITE_NULL;
            row->v[i] = row->null[i] ? 0 : sqlite3_value_int64(value);
        } else {
            row->kind = namedKind(value);
        }
    }
    row->read = true;
    return true;
}

// The notes a write goes to: the batch's while one applies, else those
// that wait.
ChainNotes &noteTarget(SetTotals &t)
{
    return t.applying ? t.notes : t.waiting;
}

void waitAll(SetTotals &t)
{
    t.waiting = ChainNotes();
    t.waiting.all = true;
    t.waitingNoted = 0;
}

// Too much to note, or not known: the notes written to now say all.
void notedTooMuch(SetTotals &t)
{
    if (!t.applying) {
        waitAll(t);
        return;
    }
    t.notes = ChainNotes();
    t.notes.all = true;
    t.noted = 0;
}

// Neither the batch's notes nor those waiting are known.
void knowNothing(SetTotals &t)
{
    t.notes = ChainNotes();
    t.notes.all = true;
    t.noted = 0;
    waitAll(t);
}

template <typename Set, typename Value>
void addNote(SetTotals &t, Set &set, const Value &value)
{
    ChainNotes &n = noteTarget(t);
    if (n.all)
        return;
    if (set.contains(value))
        return;
    set.insert(value);
    int &count = t.applying ? t.noted : t.waitingNoted;
    if (++count > kMostNoted)
        notedTooMuch(t);
}

template <typename Set>
void uniteNotes(Set &into, const Set &from)
{
    for (const auto &v : from)
        into.insert(v);
}

// The batch's notes, not chained, join those that wait.
void keepWaiting(SetTotals &t)
{
    const ChainNotes &n = t.notes;
    ChainNotes &w = t.waiting;
    if (!w.all && (n.all || t.waitingNoted + t.noted > kMostNoted)) {
        waitAll(t);
    } else if (!w.all) {
        uniteNotes(w.stock, n.stock);
        uniteNotes(w.lines, n.lines);
        uniteNotes(w.lineKeys, n.lineKeys);
        uniteNotes(w.entries, n.entries);
        uniteNotes(w.entryLocations, n.entryLocations);
        uniteNotes(w.entryKeys, n.entryKeys);
        uniteNotes(w.unlined, n.unlined);
        t.waitingNoted += t.noted;
    }
    t.notes = ChainNotes();
    t.notes.all = false;
    t.noted = 0;
}

// How stock row `key` stood before its first write since the totals were summed.
void stood(SetTotals &t, qint64 key, const NotedRow *row)
{
    if (!t.totalsKnown || !t.totalsStoodAll || t.totalsStood.contains(key))
        return;
    if (t.totalsStood.size() >= kMostNoted / 10) {
        t.totalsStoodAll = false;
        t.totalsStood.clear();
        return;
    }
    t.totalsStood.insert(key, row ? SetTotals::Stood{true, row->null[2], row->v[0], row->v[2]}
                                  : SetTotals::Stood{false, true, 0, 0});
}

void totalWritten(SetTotals &t, qint64 set)
{
    if (!t.totalsKnown)
        return;
    t.totalsWritten.insert(set);
    if (t.totalsWritten.size() > kMostNoted) {
        t.totalsKnown = false;
        t.totalsWritten.clear();
        t.totalsStood.clear();
    }
}

// A write of a row the chain or the stock sets' totals read, `before` and
// `after` as read (a side not read is absent): a batch's or one made here,
// whatever wrote it.
void noteRow(SetTotals &t, NotedTable table, qint64 fromKey, qint64 toKey, const NotedRow &before,
             const NotedRow &after)
{
    const bool was = before.read, is = after.read;
    const bool moved = fromKey != toKey;
    ChainNotes &n = noteTarget(t);
    switch (table) {
    case Stock: {
        stood(t, fromKey, was ? &before : nullptr);
        if (toKey != fromKey || !was)
            stood(t, toKey, nullptr);
        const bool regrouped = was && is && (moved || !before.same(after, 2));
        const bool counted = was && is && !before.same(after, 3);
        if (was && (!is || counted || regrouped))
            totalWritten(t, before.v[0]);
        if (is && (!was || counted || regrouped))
            totalWritten(t, after.v[0]);
        if (was && (!is || regrouped || counted))
            addNote(t, n.stock, qMakePair(before.v[0], before.v[1]));
        if (is && (!was || regrouped || counted))
            addNote(t, n.stock, qMakePair(after.v[0], after.v[1]));
        break;
    }
    case Lines: {
        const bool changed = was && is && (moved || !before.same(after, 4));
        if (was && (!is || changed))
            addNote(t, n.lines, qMakePair(before.v[0], before.v[1]));
        if (is && (!was || changed))
            addNote(t, n.lines, qMakePair(after.v[0], after.v[1]));
        break;
    }
    case Entries: {
        const bool regrouped = was && is && (moved || !before.same(after, 1));
        if (was && (!is || regrouped))
            addNote(t, n.entries, qMakePair(fromKey, before.v[0]));
        if (is && (!was || regrouped))
            addNote(t, n.entries, qMakePair(toKey, after.v[0]));
        if (was && is && !regrouped && !before.same(after, 3))
            addNote(t, n.entryLocations, before.v[0]);
        break;
    }
    case Places:
        // A location made, gone or given another stock set: rare, chained whole.
        if (!was || !is || moved || !before.same(after, 1))
            notedTooMuch(t);
        break;
    case Changes: {
        // Only whether a line or an entry is new here (inserted=1) is read.
        const int k0 = was && before.kind < 3 && !before.null[1] && before.v[1] == 1 ? before.kind : 0;
        const int k1 = is && after.kind < 3 && !after.null[1] && after.v[1] == 1 ? after.kind : 0;
        const bool same = k0 == k1 && k0 != 0 && before.v[0] == after.v[0];
        if (same)
            break;
        if (k0 != 0)
            addNote(t, k0 == 1 ? n.lineKeys : n.entryKeys, before.v[0]);
        if (k1 != 0)
            addNote(t, k1 == 1 ? n.lineKeys : n.entryKeys, after.v[0]);
        break;
    }
    case Counts: {
        const bool b = was && before.kind == 3 && !before.null[1];
        const bool a = is && after.kind == 3 && !after.null[1];
        if (b && a && before.v[0] == after.v[0] && before.v[1] == after.v[1])
            break;
        if (b)
            addNote(t, n.unlined, before.v[0]);
        if (a)
            addNote(t, n.unlined, after.v[0]);
        break;
    }
    default:
        break;
    }
}

void flushPending(SetTotals &t)
{
    if (t.pending.table < 0)
        return;
    const NotedRow none;
    noteRow(t, NotedTable(t.pending.table), t.pending.key, t.pending.key, t.pending.row, none);
    t.pending.table = -1;
}

void noteWrite(void *, sqlite3 *db, int op, const char *schema, const char *name, sqlite3_int64 fromKey,
               sqlite3_int64 toKey)
{
    SetTotals &t = setTotals();
    if (!t.hooked || t.handle != db || !schema || qstrcmp(schema, "main") != 0)
        return;
    const NotedTable table = notedTable(name);
    if (table == NotNoted)
        return;
    // The key before is given for an update or a delete, the key after for
    // an insert or an update.
    if (op == SQLITE_INSERT)
        fromKey = toKey;
    else if (op == SQLITE_DELETE)
        toKey = fromKey;
    int columns[4];
    const int count = notedColumns(t, table, columns);
    const bool named = table == Changes || table == Counts;
    NotedRow before, after;
    const bool read = (op == SQLITE_INSERT || readNoted(db, true, columns, count, named, &before))
                      && (op == SQLITE_DELETE || readNoted(db, false, columns, count, named, &after));
    if (!read) {
        // A schema the hook does not know: nothing is known.
        knowNothing(t);
        t.totalsKnown = false;
        return;
    }
    // INSERT OR REPLACE of one key: a delete, then the insert.
    if (op == SQLITE_INSERT && t.pending.table == table && t.pending.key == toKey) {
        const NotedRow was = t.pending.row;
        t.pending.table = -1;
        noteRow(t, table, toKey, toKey, was, after);
        return;
    }
    flushPending(t);
    if (op == SQLITE_DELETE) {
        t.pending.table = table;
        t.pending.key = fromKey;
        t.pending.row = before;
        return;
    }
    noteRow(t, table, fromKey, toKey, before, after);
}

// The column `column` of `table` on `handle`, by its place; -1 when absent.
int columnIndex(sqlite3 *handle, const char *table, const char *column)
{
    sqlite3_stmt *stmt = nullptr;
    int index = -1;
    if (sqlite3_prepare_v2(handle, "SELECT cid FROM pragma_table_info(?) WHERE name=?", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC) == SQLITE_OK
        && sqlite3_bind_text(stmt, 2, column, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        index = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return index;
}

// What the connection's hooks call for the record (its pre-update hook) and
// for the arrival notes (its update hook).
const char kRecordHook = 0;
const char kArrivalNotes = 1;

// The pre-update hook notes the writes on `handle` from now on.
void hookWrites(sqlite3 *handle)
{
    SetTotals &t = setTotals();
    const qint64 schema = schemaVersion(handle);
    if (t.hooked && t.hookedSchema == schema)
        return;
    if (!sqlite3_compileoption_used("ENABLE_PREUPDATE_HOOK"))
        return; // never known: chained whole, summed every batch
    flushPending(t);
    t.qpSet = columnIndex(handle, "quantityproducts", "quantity_id");
    t.qpProduct = columnIndex(handle, "quantityproducts", "product_id");
    t.qpTotal = columnIndex(handle, "quantityproducts", "total");
    t.lineEntry = columnIndex(handle, "locationhistoryproducts", "locationhistory_id");
    t.lineProduct = columnIndex(handle, "locationhistoryproducts", "product_id");
    t.lineOld = columnIndex(handle, "locationhistoryproducts", "old_quantity");
    t.lineNew = columnIndex(handle, "locationhistoryproducts", "new_quantity");
    t.entryLocation = columnIndex(handle, "locationhistory", "location_id");
    t.entryOld = columnIndex(handle, "locationhistory", "old_quantity");
    t.entryNew = columnIndex(handle, "locationhistory", "new_quantity");
    t.locationSet = columnIndex(handle, "locations", "quantity_id");
    t.changeTable = columnIndex(handle, "ravel_localchanges", "tablename");
    t.changeKey = columnIndex(handle, "ravel_localchanges", "rowkey");
    t.changeInserted = columnIndex(handle, "ravel_localchanges", "inserted");
    t.countTable = columnIndex(handle, "ravel_localcounts", "tablename");
    t.countKey = columnIndex(handle, "ravel_localcounts", "rowkey");
    t.countUnlined = columnIndex(handle, "ravel_localcounts", "unlined");
    // What was written under another schema, or before the hook, is not
    // known; the batch that hooks it has written nothing yet.
    waitAll(t);
    t.notes = ChainNotes();
    t.notes.all = !t.applying;
    t.noted = 0;
    t.chainKnown = false;
    t.totalsKnown = false;
    t.hooked = true;
    t.hookedSchema = schema;
    static std::atomic<quintptr> tokens{0};
    t.token = reinterpret_cast<void *>(++tokens);
    Database::Hooks::addPreupdate(handle, &kRecordHook, noteWrite, t.token);
}

// Whether the hook on `handle` is the one this thread gave it: a connection
// opened at the address of a closed one has none.
bool ownHook(sqlite3 *handle, const SetTotals &t)
{
    if (!t.hooked)
        return true;
    return Database::Hooks::has(handle, Database::Hooks::PreupdateHook, &kRecordHook, t.token);
}

void noteArrival(void *, int op, const char *, const char *table, sqlite3_int64 rowid)
{
    Arrivals &a = arrivals();
    if (!a.known || op == SQLITE_DELETE || !table || qstrncmp(table, "ravel_", 6) == 0)
        return;
    if (!a.last || a.lastTable != table) {
        a.lastTable = table;
        a.last = &a.rows[QString::fromUtf8(table)];
    }
    a.last->append(rowid);
}

// The arrival notes join the connection's update hook for the batch's span;
// what else it calls (the write notice) goes on.
void watchArrivals(sqlite3 *handle, bool on)
{
    arrivals() = Arrivals();
    arrivals().known = on;
    if (!on) {
        Database::Hooks::remove(handle, Database::Hooks::UpdateHook, &kArrivalNotes);
        return;
    }
    Database::Hooks::addUpdate(handle, &kArrivalNotes, noteArrival, nullptr);
    hookWrites(handle);
}

// The tables in which takeCopy took a copy since the set was last cleared.
QSet<QString> &takenTables()
{
    thread_local QSet<QString> tables;
    return tables;
}
}

int beginApplying(sqlite3 *handle)
{
    if (!handle)
        return Untouched;
    sqlite3_stmt *stmt = nullptr;
    bool any = true; // unknown: shield
    if (sqlite3_prepare_v2(handle, "SELECT EXISTS (SELECT 1 FROM ravel_localchanges)", -1, &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            any = sqlite3_column_int(stmt, 0) != 0;
        sqlite3_finalize(stmt);
    } else {
        sqlite3_finalize(stmt);
        setTotals().totalsKnown = false;
        setTotals().chainKnown = false;
        return Untouched; // no record here (a clean copy)
    }
    SetTotals &t = setTotals();
    if (t.handle != handle || !ownHook(handle, t)) {
        t = SetTotals();
        t.handle = handle;
    }
    // What was written before this batch waits; the batch notes its own.
    flushPending(t);
    if (t.hooked)
        keepWaiting(t);
    t.applying = any;
    t.chained = false;
    if (any) {
        setApplying(handle, true);
        watchArrivals(handle, true);
        return Shielded;
    }
    // Nothing to shield and nothing to record: the triggers stay out of the
    // way of this connection's batch.
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled);
    return TriggersOff;
}

int beginCopyPage(sqlite3 *handle)
{
    if (!handle)
        return Untouched;
    sqlite3_stmt *stmt = nullptr;
    bool any = true;
    if (sqlite3_prepare_v2(handle, "SELECT EXISTS (SELECT 1 FROM ravel_localchanges)", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        any = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    if (any)
        return beginApplying(handle);
    // Nothing saved meanwhile: the page goes in as into a copy with no
    // record, knowing nothing of what the batches summed before.
    setTotals().totalsKnown = false;
    setTotals().chainKnown = false;
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled);
    return TriggersOff;
}

bool runsUntriggered(int state)
{
    return state == TriggersOff;
}

void endApplying(sqlite3 *handle, int state)
{
    if (state == Shielded) {
        watchArrivals(handle, false);
        setApplying(handle, false);
    } else if (state == TriggersOff) {
        int enabled = 0;
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &enabled);
    }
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

NamedTimes namedTimes()
{
    NamedTimes times;
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("SELECT helddevice, heldsince, helddownload, sentdevice, sentsince, sentnamed FROM "
                               "ravel_localstate WHERE state_id=1"))
        || !q.next())
        return times;
    times.heldDevice = q.value(0).toInt();
    times.heldSince = q.value(1).toString();
    times.heldDownload = q.value(2).toString();
    times.sentDevice = q.value(3).toInt();
    times.sentSince = q.value(4).toString();
    times.sentNamed = q.value(5).toString();
    return times;
}

bool noteHeldDownload(int device, const QString &since, const QString &download, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    return !tableExists(db, QLatin1String(kState))
           || exec(db,
                   QStringLiteral("UPDATE ravel_localstate SET helddevice=?, heldsince=?, helddownload=? WHERE "
                                  "state_id=1"),
                   {download.isEmpty() ? QVariant() : QVariant(device), download.isEmpty() ? QVariant() : QVariant(since),
                    download.isEmpty() ? QVariant() : QVariant(download)},
                   error);
}

bool noteSentFrom(int device, const QString &since, const QString &named, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    return !tableExists(db, QLatin1String(kState))
           || exec(db, QStringLiteral("UPDATE ravel_localstate SET sentdevice=?, sentsince=?, sentnamed=? WHERE state_id=1"),
                   {device, since, named}, error);
}

bool takeHeldBack()
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("SELECT heldback FROM ravel_localstate WHERE state_id=1")) || !q.next())
        return false;
    const bool held = q.value(0).toInt() != 0;
    q.finish();
    if (held)
        q.exec(QStringLiteral("UPDATE ravel_localstate SET heldback=0 WHERE state_id=1"));
    return held;
}

namespace {

using SyncDatabase::step;

// The first column of the rows `sql` reads, as text. False when it cannot
// be read (no record here).
bool texts(sqlite3 *handle, const char *sql, QStringList *out)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return true;
}

qint64 number(sqlite3 *handle, const QString &sql, std::initializer_list<qint64> binds)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = 0;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        int i = 0;
        for (const qint64 b : binds)
            sqlite3_bind_int64(stmt, ++i, b);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
}

// Moves the local insert `key` of `table` to a free key (above `above`
// too), with its entry (author and change number kept) and the unsent local
// rows that refer to it; returns the new key, 0 on failure. Runs with the
// triggers off.
qint64 moveLocalRow(sqlite3 *handle, const QString &table, qint64 key, QString *error, qint64 above = 0)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const qint64 moved = number(handle, QStringLiteral("SELECT MAX(IFNULL(MAX(%1), 0), ?) + 1 FROM %2").arg(k, t),
                                {qMax(key, above)}); // above: keys a download handed out (FetchedKeys)
    if (moved <= key || !step(handle, QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(t, k), {moved, key}, error))
        return 0;
    if (!RowIdentity::repoint(handle, table, {{key, moved}}, error))
        return 0;
    // A count's base and set go with the row, as do the notes of an action that wrote it.
    if (!CountMovements::rekey(handle, table, key, moved, error) || !OnceActions::rekey(handle, table, key, moved, error))
        return 0;
    // The entry last: an interaction's products go by it.
    if (!step(handle, QStringLiteral("UPDATE ravel_localchanges SET rowkey=? WHERE tablename=%1 AND rowkey=?")
                          .arg(literal(table)),
              {moved, key}, error))
        return 0;
    return moved;
}

// Moves the local inserts `keys` (lowest first) of `table` to free keys
// above the table's (and above `above`), in their order, as moveLocalRow
// does one by one; the keys and the references in one statement each.
// Returns each old key's new one, empty on failure. Runs with the triggers off.
QHash<qint64, qint64> moveLocalRows(sqlite3 *handle, const QString &table, const QList<qint64> &keys, QString *error,
                                    qint64 above = 0)
{
    QHash<qint64, qint64> moves;
    if (keys.size() == 1) {
        const qint64 moved = moveLocalRow(handle, table, keys.first(), error, above);
        if (moved > 0)
            moves.insert(keys.first(), moved);
        return moves;
    }
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const qint64 base = number(handle, QStringLiteral("SELECT MAX(IFNULL(MAX(%1), 0), ?) + 1 FROM %2").arg(k, t),
                               {qMax(keys.isEmpty() ? 0 : keys.last(), above)});
    if (keys.isEmpty() || base <= keys.last())
        return moves;
    if (!step(handle, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ravel_movedkeys (old INTEGER PRIMARY KEY, new "
                                     "INTEGER NOT NULL)"),
              {}, error)
        || !step(handle, QStringLiteral("DELETE FROM temp.ravel_movedkeys"), {}, error))
        return moves;
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(handle, "INSERT INTO temp.ravel_movedkeys (old, new) VALUES (?, ?)", -1, &stmt, nullptr)
              == SQLITE_OK;
    for (int i = 0; ok && i < keys.size(); ++i) {
        sqlite3_reset(stmt);
        ok = sqlite3_bind_int64(stmt, 1, keys.at(i)) == SQLITE_OK && sqlite3_bind_int64(stmt, 2, base + i) == SQLITE_OK
             && sqlite3_step(stmt) == SQLITE_DONE;
        moves.insert(keys.at(i), base + i);
    }
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    const QString moved = QStringLiteral("(SELECT m.new FROM temp.ravel_movedkeys m WHERE m.old=%1)");
    ok = ok
         && step(handle,
                 QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2 IN (SELECT old FROM temp.ravel_movedkeys)")
                     .arg(t, k, moved.arg(k)),
                 {}, error)
         && RowIdentity::repoint(handle, table, moves, error);
    // A count's base and set go with each row, as do the notes of an action
    // that wrote it: for the keys the notes name.
    QSet<qint64> counts, once;
    const bool allCounts = !CountMovements::notedKeys(handle, table, &counts);
    const bool allOnce = !OnceActions::notedKeys(handle, table, &once);
    for (int i = 0; ok && i < keys.size(); ++i) {
        const qint64 from = keys.at(i), to = base + i;
        ok = (!(allCounts || counts.contains(from) || counts.contains(to))
              || CountMovements::rekey(handle, table, from, to, error))
             && (!(allOnce || once.contains(from) || once.contains(to))
                 || OnceActions::rekey(handle, table, from, to, error));
    }
    // The entries last: an interaction's products go by them.
    ok = ok
         && step(handle,
                 QStringLiteral("UPDATE ravel_localchanges SET rowkey=%1 WHERE tablename=%2 AND rowkey IN (SELECT old "
                                "FROM temp.ravel_movedkeys)")
                     .arg(moved.arg(QStringLiteral("ravel_localchanges.rowkey")), literal(table)),
                 {}, error);
    step(handle, QStringLiteral("DELETE FROM temp.ravel_movedkeys"), {}, nullptr);
    if (!ok)
        moves.clear();
    return moves;
}

// The stand-ins an unsent row names (an interaction by its products),
// looked for from the entries, which are few.
bool namedStandIns(sqlite3 *handle, QSet<RowKey> *out, QString *error)
{
    QStringList targets;
    if (!texts(handle, "SELECT DISTINCT tablename FROM ravel_localstandins", &targets))
        return true; // no record here
    QStringList tables = trackedTables();
    tables << QStringLiteral("interactionproducts");
    for (const QString &target : qAsConst(targets)) {
        // Names from the record, which only the synchronisation writes.
        if (!trackedTables().contains(target))
            continue;
        for (const QString &other : qAsConst(tables)) {
            const QStringList columns = SyncDatabase::columns(other);
            if (columns.isEmpty())
                continue;
            const bool products = other == QLatin1String("interactionproducts");
            const QString owner = products ? QStringLiteral("interactions") : other;
            const QString ownerKey = products ? QStringLiteral("interaction_id") : SyncDatabase::keyColumn(other);
            for (const auto &ref : RowIdentity::references(target, SyncDatabase::keyColumn(target), other, columns)) {
                const QString sql =
                    QStringLiteral("SELECT DISTINCT r.%1 FROM ravel_localchanges e JOIN %2 r ON r.%3=e.rowkey WHERE "
                                   "e.tablename=%4 AND r.%1 IN (SELECT rowkey FROM ravel_localstandins WHERE "
                                   "tablename=%5)%6")
                        .arg(SyncDatabase::quoted(ref.first), SyncDatabase::quoted(other),
                             SyncDatabase::quoted(ownerKey), literal(owner), literal(target),
                             ref.second.isEmpty() ? QString() : QStringLiteral(" AND r.") + ref.second);
                sqlite3_stmt *stmt = nullptr;
                int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
                while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    out->insert({target, sqlite3_column_int64(stmt, 0)});
                    rc = SQLITE_OK;
                }
                sqlite3_finalize(stmt);
                if (rc != SQLITE_DONE) {
                    if (error)
                        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200)
                                 + QLatin1Char(')');
                    return false;
                }
            }
        }
    }
    return true;
}

// The stand-ins under their local keys: each with whether it waits for its
// copy (changed here since, or named by an unsent row) or may simply go.
bool localStandIns(sqlite3 *handle, QHash<RowKey, bool> *out, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT s.tablename, s.rowkey, EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                           "c.tablename=s.tablename AND c.rowkey=s.rowkey) FROM ravel_localstandins s WHERE s.rowkey>0",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (trackedTables().contains(table))
            out->insert({table, sqlite3_column_int64(stmt, 1)}, sqlite3_column_int(stmt, 2) != 0);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    QSet<RowKey> named;
    if (!namedStandIns(handle, &named, error))
        return false;
    // A stand-in that waits waits with the stand-ins it names: its copy
    // names their copies, known only once they are found.
    QList<RowKey> from;
    {
        sqlite3_stmt *parked = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT tablename, rowkey FROM ravel_localstandins WHERE rowkey<0", -1, &parked,
                               nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(parked) == SQLITE_ROW)
                from << RowKey{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(parked, 0))),
                               sqlite3_column_int64(parked, 1)};
        }
        sqlite3_finalize(parked);
    }
    for (auto it = out->begin(); it != out->end(); ++it) {
        it.value() = it.value() || named.contains(it.key());
        if (it.value())
            from << it.key();
    }
    QSet<QString> targets;
    for (auto it = out->constBegin(); it != out->constEnd(); ++it)
        targets.insert(it.key().first);
    while (!from.isEmpty()) {
        const RowKey row = from.takeFirst();
        if (!trackedTables().contains(row.first))
            continue;
        const QStringList columns = SyncDatabase::columns(row.first);
        for (const QString &target : qAsConst(targets)) {
            for (const auto &ref : RowIdentity::references(target, SyncDatabase::keyColumn(target), row.first, columns)) {
                const qint64 key = number(handle,
                                          QStringLiteral("SELECT IFNULL((SELECT r.%1 FROM %2 r WHERE r.%3=?%4), 0)")
                                              .arg(SyncDatabase::quoted(ref.first), SyncDatabase::quoted(row.first),
                                                   SyncDatabase::quoted(SyncDatabase::keyColumn(row.first)),
                                                   ref.second.isEmpty() ? QString()
                                                                        : QStringLiteral(" AND r.") + ref.second),
                                          {row.second});
                const auto found = out->find({target, key});
                if (key > 0 && found != out->end() && !found.value()) {
                    found.value() = true;
                    from << found.key();
                }
            }
        }
    }
    return true;
}

// Moves the stand-in `key` of `table` to a key below any the server gives,
// with its entry, what giving its change up returns to and the unsent rows
// that name it: a server row may come under its local key meanwhile.
// Runs with the triggers off.
bool parkStandIn(sqlite3 *handle, const QString &table, qint64 key, QString *error)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const qint64 parked = number(handle, QStringLiteral("SELECT MIN(IFNULL(MIN(%1), 0), 0) - 1 FROM %2").arg(k, t), {});
    if (parked >= 0 || !step(handle, QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(t, k), {parked, key}, error)
        || !RowIdentity::repoint(handle, table, {{key, parked}}, error)
        // The notes of an action that wrote it follow: its key may be another row's.
        || !OnceActions::rekey(handle, table, key, parked, error))
        return false;
    for (const char *record : {"ravel_localchanges", "ravel_localoriginals", "ravel_localsetaside", "ravel_localstandins",
                               "ravel_localcounts"}) {
        if (!step(handle,
                  QStringLiteral("UPDATE %1 SET rowkey=? WHERE tablename=%2 AND rowkey=?")
                      .arg(QLatin1String(record), literal(table)),
                  {parked, key}, error))
            return false;
    }
    if (table == QLatin1String("interactions")
        && !step(handle, QStringLiteral("UPDATE interactionproducts SET interaction_id=? WHERE interaction_id=?"),
                 {parked, key}, error))
        return false;
    // The device's own place follows it (placeMoved).
    if (table == QLatin1String("locations") && key == SessionState::locationId())
        movedPlace() = parked;
    qDebug() << "LocalChanges: stand-in" << table << key << "waits for its server copy as" << parked;
    return true;
}

// The stand-in `parked` of `table` meets its server copy `copy`: its change
// goes onto the copy, with its entry, and the unsent rows that name it name
// the copy (unless `moves` gathers that for one repoint of many); the
// stand-in goes. Runs with the triggers off.
bool takeCopy(sqlite3 *handle, const QString &table, qint64 parked, qint64 copy, QString *error,
              QHash<qint64, qint64> *moves = nullptr)
{
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(SyncDatabase::keyColumn(table));
    const QString name = literal(table);
    const bool interaction = table == QLatin1String("interactions");
    bool changed = false;
    const qint64 columnsChanged =
        number(handle,
               QStringLiteral("SELECT IFNULL((SELECT changedcolumns FROM ravel_localchanges WHERE tablename=%1 AND "
                              "rowkey=?), 0)")
                   .arg(name),
               {parked});
    changed = number(handle, QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND "
                                            "rowkey=?)")
                                 .arg(name),
                     {parked})
              != 0;
    if (changed) {
        const QStringList columns = SyncDatabase::columns(table);
        QStringList written;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).compare(SyncDatabase::keyColumn(table), Qt::CaseInsensitive) != 0
                && (columnsChanged == -1 || ((columnsChanged >> columnBit(i)) & 1)))
                written << SyncDatabase::quoted(columns.at(i));
        }
        // Giving the change up returns to the copy as the server has it.
        if (!step(handle,
                  QStringLiteral("INSERT OR REPLACE INTO ravel_localoriginals (tablename, rowkey, serverrow) SELECT "
                                 "%1, ?, %2 FROM %3 r WHERE r.%4=?")
                      .arg(name, rowText(table, QStringLiteral("r")), t, k),
                  {copy, copy}, error)
            || !step(handle, QStringLiteral("DELETE FROM ravel_localoriginals WHERE tablename=%1 AND rowkey=?").arg(name),
                     {parked}, error)
            || (!written.isEmpty()
                && !step(handle,
                         QStringLiteral("UPDATE %1 SET (%2)=(SELECT %2 FROM %1 WHERE %3=?) WHERE %3=?")
                             .arg(t, written.join(QLatin1Char(',')), k),
                         {parked, copy}, error))
            || !step(handle,
                     QStringLiteral("UPDATE ravel_localchanges SET rowkey=?, inserted=0 WHERE tablename=%1 AND rowkey=?")
                         .arg(name),
                     {copy, parked}, error)
            || !step(handle, QStringLiteral("UPDATE ravel_localsetaside SET rowkey=? WHERE tablename=%1 AND rowkey=?")
                                 .arg(name),
                     {copy, parked}, error)
            // A count's base goes with its change.
            || !CountMovements::rekey(handle, table, parked, copy, error))
            return false;
        if (interaction
            && (!step(handle, QStringLiteral("DELETE FROM interactionproducts WHERE interaction_id=?"), {copy}, error)
                || !step(handle, QStringLiteral("UPDATE interactionproducts SET interaction_id=? WHERE interaction_id=?"),
                         {copy, parked}, error)))
            return false;
    }
    if (moves)
        moves->insert(parked, copy);
    // The notes of an action that wrote it follow it onto the copy.
    if (!OnceActions::rekey(handle, table, parked, copy, error))
        return false;
    if ((interaction && !step(handle, QStringLiteral("DELETE FROM interactionproducts WHERE interaction_id=?"), {parked}, error))
        || (!moves && !RowIdentity::repoint(handle, table, {{parked, copy}}, error))
        || !step(handle, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t, k), {parked}, error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localstandins WHERE tablename=%1 AND rowkey=?").arg(name),
                 {parked}, error))
        return false;
    takenTables().insert(table);
    // One copy stands for one row: no other row of ours takes it.
    if (!step(handle, QStringLiteral("INSERT OR IGNORE INTO ravel_localcopies (tablename, rowkey) VALUES (%1, ?)").arg(name),
              {copy}, error))
        return false;
    if (table == QLatin1String("locations") && (movedPlace() == parked || SessionState::locationId() == parked))
        movedPlace() = copy;
    qDebug() << "LocalChanges: stand-in" << table << parked << "is the server's row" << copy
             << (changed ? "and goes up on it" : "");
    return true;
}

// The stand-in that was row `from` of `table` when the server took it is
// the server's row `to`: the stand-ins still waiting that named it name `to`
// in what the server holds of them, as the server put it there.
bool renameInServerRows(sqlite3 *handle, const QString &table, qint64 from, qint64 to, QString *error)
{
    if (from == 0 || from == to)
        return true;
    struct Named {
        QString table;
        qint64 key;
        QByteArray serverRow;
    };
    QVector<Named> named;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT tablename, rowkey, serverrow FROM ravel_localstandins WHERE rowkey<0 AND "
                                   "serverrow IS NOT NULL",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        named.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                      sqlite3_column_int64(stmt, 1),
                      QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)))});
    sqlite3_finalize(stmt);
    for (const Named &n : qAsConst(named)) {
        if (!trackedTables().contains(n.table))
            continue;
        const QStringList columns = SyncDatabase::columns(n.table);
        QSet<int> refs;
        for (const auto &ref : RowIdentity::references(table, SyncDatabase::keyColumn(table), n.table, columns)) {
            if (ref.second.isEmpty())
                refs.insert(columns.indexOf(ref.first));
        }
        if (refs.isEmpty())
            continue;
        sqlite3_stmt *values = nullptr;
        if (sqlite3_prepare_v2(handle, QByteArray("SELECT " + n.serverRow).constData(), -1, &values, nullptr) != SQLITE_OK
            || sqlite3_column_count(values) != columns.size() || sqlite3_step(values) != SQLITE_ROW) {
            sqlite3_finalize(values);
            continue;
        }
        bool renamed = false;
        for (const int i : qAsConst(refs))
            renamed = renamed || (i >= 0 && sqlite3_column_type(values, i) == SQLITE_INTEGER
                                  && sqlite3_column_int64(values, i) == from);
        if (!renamed) {
            sqlite3_finalize(values);
            continue;
        }
        QStringList quoted;
        for (int i = 0; i < columns.size(); ++i)
            quoted << QStringLiteral("quote(?%1)").arg(i + 1);
        sqlite3_stmt *text = nullptr;
        int rc = sqlite3_prepare_v2(handle,
                                    QStringLiteral("UPDATE ravel_localstandins SET serverrow=%1 WHERE tablename=?%2 AND "
                                                   "rowkey=?%3")
                                        .arg(quoted.join(QLatin1String("||','||")))
                                        .arg(columns.size() + 1)
                                        .arg(columns.size() + 2)
                                        .toUtf8()
                                        .constData(),
                                    -1, &text, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < columns.size(); ++i) {
            if (refs.contains(i) && sqlite3_column_type(values, i) == SQLITE_INTEGER
                && sqlite3_column_int64(values, i) == from)
                rc = sqlite3_bind_int64(text, i + 1, to);
            else
                rc = sqlite3_bind_value(text, i + 1, sqlite3_column_value(values, i));
        }
        const QByteArray name = n.table.toUtf8();
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(text, columns.size() + 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(text, columns.size() + 2, n.key);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(text) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        if (rc != SQLITE_OK && error)
            *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(text);
        sqlite3_finalize(values);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// The stand-ins waiting for their copies that find them here: a server row
// with no entry, not a stand-in, that holds in every column but the key what
// the stand-in held as the server took it (sameValue). Runs with the
// triggers off; a stand-in whose copy is not here waits on. *found: one did.
bool takeCopiesOnce(sqlite3 *handle, bool *found, QString *error)
{
    struct Waiting {
        QString table;
        qint64 key;
        QByteArray serverRow;
    };
    *found = false;
    QVector<Waiting> waiting;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT s.tablename, s.rowkey, IFNULL(s.serverrow, (SELECT o.serverrow FROM "
                           "ravel_localoriginals o WHERE o.tablename=s.tablename AND o.rowkey=s.rowkey)) FROM "
                           "ravel_localstandins s WHERE s.rowkey<0 ORDER BY s.rowid",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
        waiting.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                        sqlite3_column_int64(stmt, 1), text ? QByteArray(text) : QByteArray()});
    }
    sqlite3_finalize(stmt);
    for (const Waiting &w : qAsConst(waiting)) {
        // Names from the record, which only the synchronisation writes.
        if (!trackedTables().contains(w.table))
            continue;
        const QStringList columns = SyncDatabase::columns(w.table);
        const QString key = SyncDatabase::keyColumn(w.table);
        const QByteArray row = w.serverRow.isEmpty()
                                   ? QStringLiteral("SELECT %1 FROM %2 r WHERE r.%3=%4")
                                         .arg(rowText(w.table, QStringLiteral("r")), SyncDatabase::quoted(w.table),
                                              SyncDatabase::quoted(key))
                                         .arg(w.key)
                                         .toUtf8()
                                   : "SELECT " + w.serverRow;
        sqlite3_stmt *values = nullptr;
        if (sqlite3_prepare_v2(handle, row.constData(), -1, &values, nullptr) != SQLITE_OK
            || sqlite3_column_count(values) != columns.size() || sqlite3_step(values) != SQLITE_ROW) {
            sqlite3_finalize(values);
            continue; // a table changed since: left to wait
        }
        QStringList same;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).compare(key, Qt::CaseInsensitive) != 0 && RowIdentity::compared(columns.at(i)))
                same << RowIdentity::sameValue(QStringLiteral("r.") + SyncDatabase::quoted(columns.at(i)),
                                  QStringLiteral("?%1").arg(i + 1));
        }
        const QString k = SyncDatabase::quoted(key);
        const QString find =
            QStringLiteral("SELECT r.%1 FROM %2 r WHERE r.%1>0 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE "
                           "c.tablename=%3 AND c.rowkey=r.%1) AND NOT EXISTS (SELECT 1 FROM ravel_localstandins s "
                           "WHERE s.tablename=%3 AND s.rowkey=r.%1)%5%4 ORDER BY r.%1 LIMIT 1")
                .arg(k, SyncDatabase::quoted(w.table), literal(w.table),
                     same.isEmpty() ? QString() : QStringLiteral(" AND ") + same.join(QLatin1String(" AND ")),
                     RowIdentity::copiesTaken(literal(w.table), QStringLiteral("r.") + k));
        sqlite3_stmt *candidate = nullptr;
        int rc = sqlite3_prepare_v2(handle, find.toUtf8().constData(), -1, &candidate, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < columns.size(); ++i) {
            if (columns.at(i).compare(key, Qt::CaseInsensitive) != 0 && RowIdentity::compared(columns.at(i)))
                rc = sqlite3_bind_value(candidate, i + 1, sqlite3_column_value(values, i));
        }
        qint64 copy = 0;
        if (rc == SQLITE_OK && sqlite3_step(candidate) == SQLITE_ROW)
            copy = sqlite3_column_int64(candidate, 0);
        // The key it had here when the server took it.
        qint64 localKey = 0;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).compare(key, Qt::CaseInsensitive) == 0)
                localKey = sqlite3_column_int64(values, i);
        }
        sqlite3_finalize(candidate);
        sqlite3_finalize(values);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + find.left(200)
                         + QLatin1Char(')');
            return false;
        }
        if (copy > 0
            && (!takeCopy(handle, w.table, w.key, copy, error) || !renameInServerRows(handle, w.table, localKey, copy, error)))
            return false;
        *found = *found || copy > 0;
    }
    return true;
}

// The sent rows `keys` of `table` met their copies (`copies`) unchanged
// since: nothing is left to send, so they go with their entries, as
// takeCopy lets an unchanged one go, all in a few statements.
bool dropTakenRows(sqlite3 *handle, const QString &table, const QList<qint64> &keys,
                   const QHash<qint64, qint64> &copies, bool versions, QString *error)
{
    const QString name = literal(table);
    const QString in = QStringLiteral(" IN (SELECT value FROM json_each('%1'))").arg(SyncDatabase::keyArray(keys));
    if (!step(handle, QStringLiteral("DELETE FROM ravel_localchanges WHERE tablename=%1 AND rowkey%2").arg(name, in), {},
              error)
        || (versions
            && !step(handle, QStringLiteral("DELETE FROM ravel_localsent WHERE tablename=%1 AND rowkey%2").arg(name, in),
                     {}, error))
        || !step(handle,
                 QStringLiteral("DELETE FROM %1 WHERE %2%3")
                     .arg(SyncDatabase::quoted(table), SyncDatabase::quoted(SyncDatabase::keyColumn(table)), in),
                 {}, error)
        || !step(handle, QStringLiteral("DELETE FROM ravel_localstandins WHERE tablename=%1 AND rowkey%2").arg(name, in),
                 {}, error))
        return false;
    takenTables().insert(table);
    // One copy stands for one row: no other row of ours takes these.
    QStringList taken;
    for (const qint64 key : keys)
        taken << QString::number(copies.value(key));
    if (!step(handle,
              QStringLiteral("INSERT OR IGNORE INTO ravel_localcopies (tablename, rowkey) SELECT %1, value FROM "
                             "json_each('[%2]')")
                  .arg(name, taken.join(QLatin1Char(','))),
              {}, error))
        return false;
    // Waiting stand-ins that named them as the server took them.
    if (number(handle, QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localstandins WHERE rowkey<0 AND serverrow "
                                      "IS NOT NULL)"),
               {})
        != 0) {
        for (const qint64 key : keys) {
            if (!renameInServerRows(handle, table, key, copies.value(key), error))
                return false;
        }
    }
    return true;
}

// A local insert a message carried, its reply never heard (inserted=2),
// may be stored under another key than its own: once a download brought
// that row (RowIdentity::sentCopies), the local row is that row. What names
// it names the copy, and a change made since goes up on it. Looks among the
// rows `arrived` when given; with `named`, only in the tables whose rows name
// one of those tables (a row repointed to a copy just taken may be alike a
// row that came earlier). Runs with the triggers off. Sets *found when one
// was taken.
bool takeSentCopiesOnce(sqlite3 *handle, const QHash<QString, QVector<qint64>> *arrived, const QSet<QString> *named,
                        bool *found, QString *error)
{
    *found = false;
    QStringList tables;
    // Through the index of the sent inserts, not a skip-scan of every
    // unsent change that the statistics would otherwise choose.
    if (!texts(handle, "SELECT DISTINCT tablename FROM ravel_localchanges WHERE inserted=2 AND +rowkey>0", &tables))
        return true; // no record here
    const bool versions = number(handle, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                                        "name='ravel_localsent'"),
                                 {})
                          > 0;
    for (const QString &table : qAsConst(tables)) {
        // Names from the record, placed in statements only when tracked. An
        // interaction is alike only with its products.
        if (!trackedTables().contains(table) || table == QLatin1String("interactions"))
            continue;
        const QVector<qint64> *candidates = nullptr;
        if (arrived) {
            const auto it = arrived->constFind(table);
            if (it == arrived->constEnd())
                continue;
            candidates = &it.value();
        } else if (named) {
            const QStringList columns = SyncDatabase::columns(table);
            bool names = false;
            for (const QString &target : *named)
                names = names || !RowIdentity::references(target, SyncDatabase::keyColumn(target), table, columns).isEmpty();
            if (!names)
                continue;
        }
        QVector<RowIdentity::SentCopy> matches;
        if (!RowIdentity::sentCopies(handle, table, candidates, versions, &matches, error))
            return false;
        const QString name = literal(table);
        // What names them is repointed once for all of them; those
        // unchanged since (nothing left to send) go together.
        QHash<qint64, qint64> moves;
        QList<qint64> unchanged;
        bool waiting = false;
        for (const RowIdentity::SentCopy &m : qAsConst(matches)) {
            if (!m.answered) {
                // Ours, or another device's alike row: it goes up again and
                // the server tells, while the device's last synchronisation
                // stays where the server knows the upload unheard.
                qDebug() << "LocalChanges: sent row" << table << m.local << "is alike the server's row" << m.copy
                         << "but its message was never answered: it goes again";
                waiting = true;
                continue;
            }
            const bool changedSince = m.changed != 0;
            qDebug() << "LocalChanges: sent row" << table << m.local << "is the server's row" << m.copy
                     << (changedSince ? "and its change since goes up on it" : "");
            *found = true;
            if (!changedSince && table != QLatin1String("locations")) {
                unchanged << m.local;
                moves.insert(m.local, m.copy);
                continue;
            }
            const bool recorded =
                changedSince ? step(handle,
                                    QStringLiteral("UPDATE ravel_localchanges SET changedcolumns=? WHERE tablename=%1 "
                                                   "AND rowkey=?")
                                        .arg(name),
                                    {m.changed, m.local}, error)
                             : step(handle,
                                    QStringLiteral("DELETE FROM ravel_localchanges WHERE tablename=%1 AND rowkey=?")
                                        .arg(name),
                                    {m.local}, error);
            if (!recorded
                || (versions
                    && !step(handle, QStringLiteral("DELETE FROM ravel_localsent WHERE tablename=%1 AND rowkey=?").arg(name),
                             {m.local}, error))
                || !takeCopy(handle, table, m.local, m.copy, error, &moves)
                || !renameInServerRows(handle, table, m.local, m.copy, error))
                return false;
        }
        if (!unchanged.isEmpty() && !dropTakenRows(handle, table, unchanged, moves, versions, error))
            return false;
        if (!RowIdentity::repoint(handle, table, moves, error))
            return false;
        if (waiting && !step(handle, QStringLiteral("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"), {}, error))
            return false;
    }
    return true;
}

// A copy found lets the stand-ins that name it find theirs: until none is.
// The first round looks for sent rows' copies among the rows the batch
// wrote (when known); a later one only where a copy just taken is named.
bool takeCopies(sqlite3 *handle, QString *error)
{
    Arrivals &a = arrivals();
    const bool known = a.known;
    const QHash<QString, QVector<qint64>> arrived = std::exchange(a.rows, {});
    a.last = nullptr;
    a.lastTable.clear();
    QSet<QString> taken;
    for (bool first = true;; first = false) {
        takenTables().clear();
        bool found = false;
        bool sent = false;
        if (!takeCopiesOnce(handle, &found, error)
            || !takeSentCopiesOnce(handle, first && known ? &arrived : nullptr, first ? nullptr : &taken, &sent, error))
            return false;
        if (!found && !sent)
            return true;
        taken = takenTables();
    }
}

} // namespace

QHash<QString, QSet<qint64>> standIns(bool *ok, bool *waiting)
{
    if (waiting)
        *waiting = false;
    QHash<QString, QSet<qint64>> out;
    QHash<RowKey, bool> rows;
    QString error;
    const bool read = localStandIns(Database::handleOf(QSqlDatabase::database()), &rows, &error);
    if (!read)
        qWarning() << "LocalChanges::standIns:" << error;
    for (auto it = rows.constBegin(); read && it != rows.constEnd(); ++it) {
        if (!it.value())
            out[it.key().first].insert(it.key().second);
        else if (waiting)
            *waiting = true;
    }
    if (ok)
        *ok = read;
    return out;
}

bool dropStandIns(QString *error)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    QHash<RowKey, bool> rows;
    if (!handle || !localStandIns(handle, &rows, error)) {
        if (error && handle)
            *error = QStringLiteral("the rows put back could not be read: ") + *error;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database();
    QHash<QString, QList<qint64>> drop;
    QList<RowKey> park;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (it.value())
            park << it.key();
        else
            drop[it.key().first] << it.key().second;
    }
    for (auto it = drop.constBegin(); it != drop.constEnd(); ++it) {
        const QString ids = SyncDatabase::keyArray(it.value());
        if (!exec(db,
                  QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?))")
                      .arg(SyncDatabase::quoted(it.key()), SyncDatabase::quoted(SyncDatabase::keyColumn(it.key()))),
                  {ids}, error))
            return false;
        if (it.key() == QLatin1String("interactions")
            && !exec(db, QStringLiteral("DELETE FROM interactionproducts WHERE interaction_id IN (SELECT value FROM "
                                        "json_each(?))"),
                     {ids}, error))
            return false;
    }
    if (!park.isEmpty()) {
        int enabled = 1;
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        bool ok = true;
        for (const RowKey &row : qAsConst(park)) {
            if (!(ok = parkStandIn(handle, row.first, row.second, error)))
                break;
        }
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
        if (!ok)
            return false;
    }
    // The parked ones stay marked: they wait for their copies.
    return exec(db, QStringLiteral("DELETE FROM ravel_localstandins WHERE rowkey>0"), {}, error);
}

namespace {

bool setMember(const QString &table)
{
    return table == QLatin1String("quantityproducts") || table == QLatin1String("quantitytags");
}

} // namespace

bool travellingWith(sqlite3 *handle, const QList<RowKey> &rows, QList<Traveller> *out, QString *error)
{
    if (out)
        out->clear();
    if (!handle || rows.isEmpty())
        return true;
    // How rows of each table are found from a row of a given table, worked
    // out once: each query's rows are a key of `owner` and its entry's
    // inserted flag.
    struct Ref
    {
        QString owner;
        QString sql; // %1: the keys
    };
    QHash<QString, QStringList> columnsOf;
    QHash<QString, QString> keyOf;
    const auto columns = [&](const QString &table) -> const QStringList & {
        auto it = columnsOf.find(table);
        if (it == columnsOf.end())
            it = columnsOf.insert(table, SyncDatabase::columns(table));
        return *it;
    };
    const auto keyColumn = [&](const QString &table) -> const QString & {
        auto it = keyOf.find(table);
        if (it == keyOf.end())
            it = keyOf.insert(table, SyncDatabase::keyColumn(table));
        return *it;
    };
    QHash<QString, QList<Ref>> plans;
    QStringList tables = trackedTables();
    tables << QStringLiteral("interactionproducts");
    const auto planOf = [&](const QString &target) -> const QList<Ref> & {
        auto it = plans.find(target);
        if (it != plans.end())
            return *it;
        QList<Ref> refs;
        const QString targetKey = keyColumn(target);
        // The unsent rows that name a row of `target` (an interaction for its products).
        for (const QString &other : qAsConst(tables)) {
            if (columns(other).isEmpty())
                continue;
            const bool products = other == QLatin1String("interactionproducts");
            const QString owner = products ? QStringLiteral("interactions") : other;
            const QString ownerKey = products ? QStringLiteral("interaction_id") : keyColumn(other);
            for (const auto &ref : RowIdentity::references(target, targetKey, other, columns(other)))
                refs.append({owner, QStringLiteral("SELECT DISTINCT r.%1, e.inserted FROM %2 r JOIN ravel_localchanges e "
                                                   "ON e.tablename=%3 AND e.rowkey=r.%1 WHERE r.%4 IN (%5)%6")
                                        .arg(SyncDatabase::quoted(ownerKey), SyncDatabase::quoted(other),
                                             literal(owner), SyncDatabase::quoted(ref.first), QStringLiteral("%1"),
                                             ref.second.isEmpty() ? QString()
                                                                  : QStringLiteral(" AND r.") + ref.second)});
        }
        // A new stock set belongs to the new row that holds it (not to the
        // rows in it).
        if (!setMember(target)) {
            for (const QString &column : columns(target)) {
                if (column.compare(targetKey, Qt::CaseInsensitive) == 0
                    || !column.endsWith(QLatin1String("quantity_id"), Qt::CaseInsensitive))
                    continue;
                refs.append({QStringLiteral("quantities"),
                             QStringLiteral("SELECT DISTINCT r.%1, e.inserted FROM %2 r JOIN ravel_localchanges e ON "
                                            "e.tablename='quantities' AND e.rowkey=r.%1 AND e.inserted<>0 "
                                            "WHERE r.%3 IN (%4)")
                                 .arg(SyncDatabase::quoted(column), SyncDatabase::quoted(target),
                                      SyncDatabase::quoted(targetKey), QStringLiteral("%1"))});
            }
        }
        return *plans.insert(target, refs);
    };

    for (const RowKey &root : rows) {
        QSet<RowKey> known{root};
        QHash<QString, QList<qint64>> frontier{{root.first, {root.second}}};
        while (!frontier.isEmpty()) {
            QHash<QString, QHash<qint64, bool>> found;
            for (auto target = frontier.constBegin(); target != frontier.constEnd(); ++target) {
                const QList<Ref> &refs = planOf(target.key());
                for (int from = 0; from < target.value().size() && !refs.isEmpty(); from += 500) {
                    QStringList keys;
                    for (const qint64 k : target.value().mid(from, 500))
                        keys << QString::number(k);
                    for (const Ref &ref : refs) {
                        const QString sql = ref.sql.arg(keys.join(QLatin1Char(',')));
                        sqlite3_stmt *stmt = nullptr;
                        int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
                        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                            found[ref.owner].insert(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1) != 0);
                            rc = SQLITE_OK;
                        }
                        if (rc != SQLITE_DONE) {
                            if (error)
                                *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (")
                                         + sql.left(200) + QLatin1Char(')');
                            sqlite3_finalize(stmt);
                            return false;
                        }
                        sqlite3_finalize(stmt);
                    }
                }
            }
            // Each row once; only new rows lead on, since the server knows the others.
            frontier.clear();
            for (auto table = found.constBegin(); table != found.constEnd(); ++table) {
                for (auto row = table.value().constBegin(); row != table.value().constEnd(); ++row) {
                    const RowKey key{table.key(), row.key()};
                    if (known.contains(key))
                        continue;
                    known.insert(key);
                    if (out)
                        out->append({key, root, row.value()});
                    if (row.value())
                        frontier[table.key()] << row.key();
                }
            }
        }
    }
    return true;
}

bool travellingWith(const QList<RowKey> &rows, QList<Traveller> *out, QString *error)
{
    return travellingWith(Database::handleOf(QSqlDatabase::database()), rows, out, error);
}

int changedColumnBit(int index)
{
    return columnBit(index);
}

namespace {

// The server's rows kept for rows changed here column by column: each local
// row takes the server's values of the columns not changed here and keeps
// its entry, so that the next upload carries both. A kept row that cannot
// be read back is held back instead. Runs with the triggers off; all of it
// or nothing.
bool mergeServerRows(sqlite3 *handle, QString *error)
{
    struct Merge {
        QString table;
        qint64 key;
        QByteArray values;
        qint64 changed;
    };
    QVector<Merge> merges;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           // Each entry found by its key, whatever the statistics say of the record's size.
                           "SELECT m.tablename, m.rowkey, m.serverrow, IFNULL((SELECT c.changedcolumns FROM "
                           "ravel_localchanges c WHERE c.tablename=m.tablename AND c.rowkey=m.rowkey), -1) FROM "
                           "ravel_localmerges m ORDER BY m.rowid",
                           -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        merges.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                       sqlite3_column_int64(stmt, 1),
                       QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))),
                       sqlite3_column_int64(stmt, 3)});
    sqlite3_finalize(stmt);
    if (merges.isEmpty())
        return true;

    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    bool ok = step(handle, QStringLiteral("SAVEPOINT ravel_merges"), {}, error);
    bool held = false;
    QHash<QString, QStringList> columnsOf;
    QHash<QString, QString> keyOf;
    // One update for each table and set of columns, and one reader of the
    // server's rows, for all the rows.
    QHash<QString, sqlite3_stmt *> updates;
    SyncDatabase::QuotedRow server(handle);
    for (const Merge &merge : qAsConst(merges)) {
        if (!ok)
            break;
        // Names from the record, which only its triggers write.
        if (!trackedTables().contains(merge.table) || merge.changed == -1) {
            held = true;
            continue;
        }
        auto columns = columnsOf.find(merge.table);
        if (columns == columnsOf.end())
            columns = columnsOf.insert(merge.table, SyncDatabase::columns(merge.table));
        auto keyIt = keyOf.find(merge.table);
        if (keyIt == keyOf.end())
            keyIt = keyOf.insert(merge.table, SyncDatabase::keyColumn(merge.table));
        const QString &key = *keyIt;
        sqlite3_stmt *update = nullptr;
        // The values as the trigger quoted them.
        if (!server.read(merge.values) || server.size() != columns->size()) {
            held = true;
            continue;
        }
        QStringList sets;
        QVector<int> taken;
        for (int i = 0; i < columns->size(); ++i) {
            if (columns->at(i).compare(key, Qt::CaseInsensitive) == 0)
                continue;
            if ((merge.changed >> columnBit(i)) & 1) {
                // A stock check's stage only moves on: a later one of the
                // server's stays (a deletion, stage 0, either side keeps).
                if (merge.table == QLatin1String("stockinventory")
                    && columns->at(i).compare(QLatin1String("status"), Qt::CaseInsensitive) == 0) {
                    sets << QStringLiteral("status=CASE WHEN status=0 OR IFNULL(?,0)=0 THEN status ELSE MAX(status, ?) END");
                    taken << i << i;
                }
                continue;
            }
            sets << SyncDatabase::quoted(columns->at(i)) + QStringLiteral("=?");
            taken << i;
        }
        if (!sets.isEmpty()) {
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                    .arg(SyncDatabase::quoted(merge.table), sets.join(QLatin1Char(',')),
                                         SyncDatabase::quoted(key));
            int rc = SQLITE_OK;
            update = updates.value(sql);
            if (!update) {
                rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &update, nullptr);
                if (rc == SQLITE_OK)
                    updates.insert(sql, update);
                else
                    sqlite3_finalize(std::exchange(update, nullptr));
            }
            for (int n = 0; rc == SQLITE_OK && n < taken.size(); ++n)
                rc = server.bind(update, n + 1, taken.at(n));
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(update, taken.size() + 1, merge.key);
            if (rc == SQLITE_OK)
                rc = sqlite3_step(update) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
            if (rc != SQLITE_OK) {
                ok = false;
                if (error)
                    *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200)
                             + QLatin1Char(')');
            }
            if (update) {
                sqlite3_reset(update);
                sqlite3_clear_bindings(update);
            }
        }
        if (ok && merges.size() <= 20)
            qDebug() << "LocalChanges: the server's row" << merge.table << merge.key << "gave" << sets.size()
                     << "columns not changed here";
    }
    for (sqlite3_stmt *update : qAsConst(updates))
        sqlite3_finalize(update);
    if (ok && merges.size() > 20)
        qDebug() << "LocalChanges: the server's" << merges.size() << "rows gave the columns not changed here";
    if (ok && held)
        ok = step(handle, QStringLiteral("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"), {}, error);
    if (ok)
        ok = step(handle, QStringLiteral("DELETE FROM ravel_localmerges"), {}, error);
    if (!ok) {
        sqlite3_exec(handle, "ROLLBACK TO ravel_merges", nullptr, nullptr, nullptr);
        // Should the batch commit all the same, the server's rows come again.
        sqlite3_exec(handle, "DELETE FROM ravel_localmerges", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "UPDATE ravel_localstate SET heldback=1 WHERE state_id=1", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(handle, "RELEASE ravel_merges", nullptr, nullptr, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    return ok;
}

} // namespace

namespace {
qint64 &movedPlace()
{
    thread_local qint64 place = 0;
    return place;
}
} // namespace

namespace {

// The local inserts of `table` to move off `keys`, lowest first. Where the
// keys order the rows (a location's history where times are equal, a
// product's lines there), the unsent inserts of the same location (and
// product) above the lowest of them move too, so that the device's rows
// keep the order it made them in.
QList<qint64> rowsToMove(sqlite3 *handle, const QString &table, QList<qint64> keys)
{
    std::sort(keys.begin(), keys.end());
    const bool entries = table == QLatin1String("locationhistory");
    if (keys.isEmpty() || (!entries && table != QLatin1String("locationhistoryproducts")))
        return keys;
    const QByteArray array = SyncDatabase::keyArray(keys).toUtf8();
    const char *sql =
        entries ? "SELECT c.rowkey FROM ravel_localchanges c JOIN locationhistory h ON h.locationhistory_id=c.rowkey "
                  "WHERE c.tablename='locationhistory' AND c.inserted=1 AND c.rowkey>?1 AND h.location_id IN (SELECT "
                  "k.location_id FROM locationhistory k WHERE k.locationhistory_id IN (SELECT value FROM json_each(?2))) "
                  "ORDER BY c.rowkey"
                : "SELECT c.rowkey FROM ravel_localchanges c JOIN locationhistoryproducts l ON "
                  "l.locationhistoryproduct_id=c.rowkey LEFT JOIN locationhistory h ON "
                  "h.locationhistory_id=l.locationhistory_id WHERE c.tablename='locationhistoryproducts' AND "
                  "c.inserted=1 AND c.rowkey>?1 AND EXISTS (SELECT 1 FROM locationhistoryproducts k LEFT JOIN "
                  "locationhistory kh ON kh.locationhistory_id=k.locationhistory_id WHERE k.locationhistoryproduct_id IN "
                  "(SELECT value FROM json_each(?2)) AND k.product_id IS l.product_id AND kh.location_id IS "
                  "h.location_id) ORDER BY c.rowkey";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_bind_int64(stmt, 1, keys.first()) == SQLITE_OK
        && sqlite3_bind_text(stmt, 2, array.constData(), array.size(), SQLITE_TRANSIENT) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            keys << sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Local inserts whose keys server rows took move out of their way.
bool moveClashingRows(sqlite3 *handle, QString *error)
{
    struct Clash {
        QString table;
        qint64 key;
        QString values;
    };
    QVector<Clash> clashes;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT tablename, rowkey, serverrow FROM ravel_localclashes ORDER BY rowid", -1,
                           &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true; // no record here
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        clashes.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                        sqlite3_column_int64(stmt, 1),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)))});
    sqlite3_finalize(stmt);
    if (clashes.isEmpty())
        return true;

    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // All of it or nothing: a row never parts from its entry.
    bool ok = step(handle, QStringLiteral("SAVEPOINT ravel_clashes"), {}, error);
    // Where a stand-in moved aside in the same transaction left it.
    qint64 place = movedPlace() != 0 ? movedPlace() : SessionState::locationId();
    // Each table's rows move before any server row takes a key, in their order.
    QHash<QString, QHash<qint64, qint64>> movedKeys;
    for (const Clash &clash : qAsConst(clashes)) {
        if (!ok)
            break;
        // Names from the record, which only its triggers write.
        if (!trackedTables().contains(clash.table) || movedKeys.contains(clash.table))
            continue;
        QList<qint64> keys;
        for (const Clash &other : qAsConst(clashes)) {
            if (other.table == clash.table)
                keys << other.key;
        }
        const QList<qint64> rows = rowsToMove(handle, clash.table, keys);
        const QHash<qint64, qint64> to = moveLocalRows(handle, clash.table, rows, error);
        ok = to.size() == rows.size();
        movedKeys.insert(clash.table, to);
    }
    for (const Clash &clash : qAsConst(clashes)) {
        if (!ok)
            break;
        if (!trackedTables().contains(clash.table))
            continue;
        const qint64 moved = movedKeys.value(clash.table).value(clash.key);
        QStringList columns;
        for (const QString &c : SyncDatabase::columns(clash.table))
            columns << SyncDatabase::quoted(c);
        // The server's row, as its statement gave it, now that its key is free.
        ok = moved > 0
             && step(handle,
                     QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                         .arg(SyncDatabase::quoted(clash.table), columns.join(QLatin1Char(',')), clash.values),
                     {}, error);
        if (!ok)
            break;
        qDebug() << "LocalChanges: local new row" << clash.table << clash.key << "moved to" << moved
                 << "for the server's row";
        if (clash.table == QLatin1String("locations") && place == clash.key)
            place = moved;
        // An interaction's products were left out with it: they come again.
        if (clash.table == QLatin1String("interactions"))
            ok = step(handle, QStringLiteral("UPDATE ravel_localstate SET heldback=1 WHERE state_id=1"), {}, error);
        if (!ok)
            break;
    }
    if (ok)
        ok = step(handle, QStringLiteral("DELETE FROM ravel_localclashes"), {}, error);
    if (!ok)
        sqlite3_exec(handle, "ROLLBACK TO ravel_clashes", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "RELEASE ravel_clashes", nullptr, nullptr, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    // The device's own place, when it was one of them, follows once the
    // batch has committed (placeMoved).
    movedPlace() = ok && place != SessionState::locationId() ? place : 0;
    return ok;
}

} // namespace

bool moveNewRows(const QString &table, const QList<qint64> &keys, qint64 above, QString *error)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    if (!handle || keys.isEmpty() || !trackedTables().contains(table))
        return true;
    QList<qint64> rows;
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray name = table.toUtf8();
        const QByteArray array = SyncDatabase::keyArray(keys).toUtf8();
        int rc = sqlite3_prepare_v2(handle,
                                    "SELECT rowkey FROM ravel_localchanges WHERE tablename=? AND inserted=1 AND rowkey "
                                    "IN (SELECT value FROM json_each(?)) ORDER BY rowkey",
                                    -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, 2, array.constData(), array.size(), SQLITE_TRANSIENT);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            rows << sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            return false;
        }
    }
    if (rows.isEmpty())
        return true;
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    qint64 place = movedPlace() != 0 ? movedPlace() : SessionState::locationId();
    bool ok = true;
    rows = rowsToMove(handle, table, rows);
    const QHash<qint64, qint64> moves = moveLocalRows(handle, table, rows, error, above);
    ok = moves.size() == rows.size();
    for (const qint64 key : qAsConst(rows)) {
        if (!ok)
            break;
        const qint64 moved = moves.value(key);
        qDebug() << "LocalChanges: local new row" << table << key << "moved to" << moved
                 << "off a key a download handed out";
        if (table == QLatin1String("locations") && place == key)
            place = moved;
    }
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    movedPlace() = ok && place != SessionState::locationId() ? place : 0;
    return ok;
}

bool resolveClashes(sqlite3 *handle, QString *error)
{
    if (!handle)
        return true;
    // Counts changed here: the device's movements go onto the server's values.
    if (!CountMovements::takeServerCounts(handle, error))
        return false;
    if (!mergeServerRows(handle, error) || !moveClashingRows(handle, error))
        return false;
    // Stand-ins whose copies came take them, all or none.
    int enabled = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    bool ok = step(handle, QStringLiteral("SAVEPOINT ravel_copies"), {}, error) && takeCopies(handle, error);
    if (!ok)
        sqlite3_exec(handle, "ROLLBACK TO ravel_copies", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "RELEASE ravel_copies", nullptr, nullptr, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
    // What another device did first is taken back here; then the unsent
    // stock history starts where the counts now stand.
    return ok && OnceActions::meet(handle, error) && CountMovements::noteTripsUnknownToCompletions(handle, error)
           && CountMovements::chainHistory(handle, error);
}

bool keepSavedRows(sqlite3 *handle, QString *error)
{
    return !handle || (mergeServerRows(handle, error) && moveClashingRows(handle, error));
}

bool setTotalsChanged(sqlite3 *handle, QSet<qint64> *sets, QString *stoodAt)
{
    SetTotals &t = setTotals();
    if (!t.applying || t.handle != handle)
        return false;
    flushPending(t);
    if (!t.hooked || !t.totalsKnown || t.totalsVersion != dataVersion(handle) || t.hookedSchema != schemaVersion(handle))
        return false;
    *sets = t.totalsWritten;
    stoodAt->clear();
    if (t.totalsStoodAll && !t.totalsStood.isEmpty()) {
        QStringList rows;
        rows.reserve(t.totalsStood.size());
        for (auto it = t.totalsStood.constBegin(); it != t.totalsStood.constEnd(); ++it)
            rows << QStringLiteral("[%1,%2,%3,%4]")
                        .arg(it.key())
                        .arg(it.value().existed ? 1 : 0)
                        .arg(it.value().set)
                        .arg(it.value().null ? QStringLiteral("null") : QString::number(it.value().total));
        *stoodAt = QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return true;
}

void setTotalsSummed(sqlite3 *handle)
{
    SetTotals &t = setTotals();
    if (t.handle != handle)
        return;
    // Summed outside a batch the notes follow (a single message's reply, a
    // carried copy): they hold what was noted since the last batch's sum,
    // and their transaction may yet be undone. The next batch sums again.
    if (!t.applying || !t.hooked) {
        t.totalsKnown = false;
        t.totalsWritten.clear();
        t.totalsStood.clear();
        t.totalsStoodAll = true;
        return;
    }
    flushPending(t);
    t.totalsKnown = true;
    t.totalsWritten.clear();
    t.totalsStood.clear();
    t.totalsStoodAll = true;
    t.totalsVersion = dataVersion(handle);
}

void noteStockWritten(sqlite3 *handle)
{
    // The hook notes each write; without it nothing is kept.
    SetTotals &t = setTotals();
    if (t.handle == handle && !t.hooked)
        t.totalsKnown = false;
}

ChainNotes chainNotes(sqlite3 *handle, bool waiting)
{
    SetTotals &t = setTotals();
    ChainNotes none;
    if (!t.applying || t.handle != handle)
        return none;
    flushPending(t);
    const qint64 schema = schemaVersion(handle);
    if (!t.hooked || t.hookedSchema != schema)
        return none;
    // Another connection may have written since the last chain: what waits is not known.
    if (!t.chainKnown || t.chainedVersion != dataVersion(handle) || t.chainedSchema != schema)
        waitAll(t);
    if (!waiting)
        return t.notes;
    ChainNotes both = t.waiting;
    if (both.all || t.notes.all || t.waitingNoted + t.noted > kMostNoted)
        return none;
    uniteNotes(both.stock, t.notes.stock);
    uniteNotes(both.lines, t.notes.lines);
    uniteNotes(both.lineKeys, t.notes.lineKeys);
    uniteNotes(both.entries, t.notes.entries);
    uniteNotes(both.entryLocations, t.notes.entryLocations);
    uniteNotes(both.entryKeys, t.notes.entryKeys);
    uniteNotes(both.unlined, t.notes.unlined);
    return both;
}

void chainDone(sqlite3 *handle, bool waiting)
{
    SetTotals &t = setTotals();
    if (!t.applying || t.handle != handle)
        return;
    flushPending(t);
    t.chained = true;
    t.chainKnown = t.hooked;
    t.notes = ChainNotes();
    t.notes.all = false;
    t.noted = 0;
    if (waiting) {
        t.waiting = ChainNotes();
        t.waiting.all = false;
        t.waitingNoted = 0;
    }
    t.chainedVersion = dataVersion(handle);
    t.chainedSchema = schemaVersion(handle);
}

int notesWaiting(sqlite3 *handle)
{
    SetTotals &t = setTotals();
    if (!t.applying || t.handle != handle)
        return -1;
    flushPending(t);
    const qint64 schema = schemaVersion(handle);
    if (!t.hooked || t.hookedSchema != schema || !t.chainKnown || t.chainedVersion != dataVersion(handle)
        || t.chainedSchema != schema || t.waiting.all || t.notes.all)
        return -1;
    return t.waitingNoted + t.noted;
}

void chainedSome(sqlite3 *handle)
{
    SetTotals &t = setTotals();
    if (!t.applying || t.handle != handle)
        return;
    flushPending(t);
    const qint64 schema = schemaVersion(handle);
    if (!t.hooked || t.hookedSchema != schema)
        return;
    // What another connection wrote since the last chain is not known: all waits.
    if (!t.chainKnown || t.chainedVersion != dataVersion(handle) || t.chainedSchema != schema)
        waitAll(t);
    // The batch wrote only the chain.
    t.notes = ChainNotes();
    t.notes.all = false;
    t.noted = 0;
    t.chainKnown = true;
    t.chainedVersion = dataVersion(handle);
    t.chainedSchema = schema;
}

bool chainWaits(sqlite3 *handle)
{
    SetTotals &t = setTotals();
    if (t.handle != handle || !t.hooked || !ownHook(handle, t))
        return true;
    flushPending(t);
    if (!t.chainKnown || t.chainedVersion != dataVersion(handle) || t.chainedSchema != schemaVersion(handle)
        || t.hookedSchema != t.chainedSchema)
        return true;
    const ChainNotes &n = t.waiting;
    return n.all || !n.stock.isEmpty() || !n.lines.isEmpty() || !n.lineKeys.isEmpty() || !n.entries.isEmpty()
           || !n.entryLocations.isEmpty() || !n.entryKeys.isEmpty() || !n.unlined.isEmpty();
}

void endBatch(sqlite3 *handle, bool committed)
{
    SetTotals &t = setTotals();
    if (!t.applying || t.handle != handle)
        return;
    // A batch undone may have undone a chain, and the totals summed in it.
    flushPending(t);
    if (!committed) {
        t.chainKnown = false;
        t.totalsKnown = false;
        knowNothing(t);
    }
    // What the batch wrote after its chain, or unchained, waits.
    keepWaiting(t);
    t.chained = false;
    t.applying = false;
}

void placeMoved(bool committed)
{
    const qint64 place = std::exchange(movedPlace(), 0);
    if (committed && place != 0) {
        SessionState::setLocationId(int(place));
        SettingsStore::write(QStringLiteral("location_id"), int(place));
    }
}

bool resolveClashes(QString *error)
{
    return resolveClashes(Database::handleOf(QSqlDatabase::database()), error);
}

bool isOwnTrigger(const char *trigger)
{
    return trigger && qstrncmp(trigger, kTriggerPrefix, qstrlen(kTriggerPrefix)) == 0;
}

bool noteCheckSeen(QSqlDatabase &db, qint64 check, QString *error)
{
    QSqlQuery q(db);
    const auto failed = [&] {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='%1'").arg(QLatin1String(kCheckSeen))))
        return failed();
    if (!q.next())
        return true; // no record here: nothing goes up that a note would hold back
    q.finish();
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (stockinventory_id, status, modified) SELECT stockinventory_id, "
                             "status, modified FROM stockinventory WHERE stockinventory_id=?")
                  .arg(QLatin1String(kCheckSeen)));
    q.addBindValue(check);
    return q.exec() || failed();
}

bool hasTable(sqlite3 *handle, const char *table)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArrayLiteral("SELECT 1 FROM ") + table + QByteArrayLiteral(" LIMIT 0");
    const bool ok = handle && sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace LocalChanges
