#pragma once
// Stock counts are the sum of their movements. A count column this device
// changed (`total`, `tagged`, `untagged` of a stock set's product row) goes
// up as the server's latest value plus this device's own movement, not as
// the value it last wrote over a stale one.
//
// The base of such a row is what the device held before its first unsent
// change (kept by triggers beside the record of local changes, in
// ravel_localcounts, so it lasts across a restart and, with the other
// unsent changes, across a fresh copy). Once a message carrying the row is
// on its way (all of it sent, or answered) the server may hold the version
// it carried: that version becomes the base, unless the server refused the
// message. A message whose outcome is never heard counts as stored. What
// is on its way needs no write to the database: a mark file beside it is
// made before a message carrying counts goes and removed once it is on its
// way, so a disk that fills meanwhile cannot make it count as kept here
// (and a movement count twice). When the
// download brings a server version of a row changed here, each count
// column the device changed becomes the server's value plus (local - base),
// and the server's value is the new base.
//
// The unsent history rows (locationhistory, locationhistoryproducts) are
// then chained back from the counts as they stand, in the order they go up
// (their keys): the last unsent line of a product at a location ends at its
// count, each line before it ends where the next begins, each keeping its
// own movement; the same for a location's entries and its total.
//
// A stock check's completion sets the counts it copies as counted: those
// rows go up as values (no base), so that the server stores what was
// counted; a movement another device reports after it goes on top.
//
// A planogram area's set has no history lines: its items' sales order it.
// An item it counts (a live tag) that another device sold at or after the
// set stays sold on top of it; a sale made here before a set another
// device made without knowing it (the set wrote the item's tag as live
// since) goes under it.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QJsonObject;
class QSqlDatabase;
struct sqlite3;

namespace CountMovements {

// Whether a row of `table` that a message carried, its answer never heard,
// meets the server's version of it as a changed row does (a count row).
bool meetsCarried(const QString &table);
// Whether `column` of `table` is a count column (total, tagged, untagged of
// a stock set's product row): a sum of movements, each its mover's.
bool isCountColumn(const QString &table, const QString &column);
// SQL giving what an upload by `uploader` (SQL) carries of count column
// `column` of the stock set's product row `row` (an alias with its columns):
// its value less what other users' unsent movement lines of the product at
// the set's location moved. Those go up with their own count step, at their
// users' uploads.
QString carriedCount(const QString &column, const QString &row, const QString &uploader);
// Whether `name` is the record's own table (never sent, never written by the server).
bool isOwnTable(const QString &name);
// The statement that creates the record's table, and those of its indexes
// (the rows prepared for a message, the sets that met the server's value).
QString tableSql();
QStringList indexSql();
// A record of an earlier build takes the columns it lacks.
bool upgrade(QSqlDatabase &db, QString *error);
// The rows doubled by earlier builds are looked for again as the record is
// next brought up to date (upgrade): a clean copy's record, made with its
// schema, before the rows came.
bool lookForDoubledAgain(QSqlDatabase &db, QString *error);
// The triggers that keep the base of the count rows of `table` (none for a
// table without counts). Their names carry the record's trigger prefix.
QStringList triggersOf(const QString &table, const QString &key, const QStringList &columns);

// The rows `rows` (keys by table) left the device in a message, each with
// the change it carried (`changes`, table -> key -> change): the version it
// carried is the base of its count row from now on; its movement lines are
// noted as they went (standOnNotedCopies). Default connection.
bool leaving(const QHash<QString, QList<qint64>> &rows, const QHash<QString, QHash<qint64, qint64>> &changes,
             QString *error = nullptr);
// The message that carried `rows` is on its way: the whole of it went out
// (or the server answered it), so the server may hold what it carried. Until
// then, as after a kill before it went, the bases are as before. Only the
// mark goes, nothing is written: it holds on a full disk.
bool onWire(const QHash<QString, QSet<qint64>> &rows, QString *error = nullptr);
// Whether the last message that carried counts went on its way (its mark
// is gone): what the next download and the next leaving judge it by.
bool wentOut(sqlite3 *handle);
// A mark beside the database of `handle`, named by `suffix`, kept as the
// counts' leaving mark is: made durable before a message goes, removed
// (needing no space) once it is on its way.
bool setLeavingMark(sqlite3 *handle, const char *suffix, QString *error = nullptr);
bool clearLeavingMark(sqlite3 *handle, const char *suffix, QString *error = nullptr);
bool leavingMarked(sqlite3 *handle, const char *suffix);
// The server refused the message that carried `rows`: it stored none of
// them, and their bases are as before the message left.
bool refused(const QHash<QString, QSet<qint64>> &rows, QString *error = nullptr);

// A message that carried movements went and its answer never came; the
// rows of a download (`toinsert`, not yet applied) tell what the server
// made of it, whatever the server sends of a device's own rows. For each
// count it carried where the download brings the server's value and the
// message a history line of that product and location: the download's
// other lines there that run from the count before the message to the
// server's value show the server holds none of the movement; a line of
// the message itself (its product, location, variance and creation stamp
// under any key), or other lines running from the message's count to it,
// show it holds it. *storedNothing: some count showed none and nothing
// showed the message stored. Its counts and new rows are then as never
// sent: the counts take the server's value plus their movements, and the
// rows go up again. Where nothing tells, it counts as stored. Default
// connection, inside the caller's transaction, before the rows apply.
bool judgeUnheard(const QJsonObject &toinsert, bool *storedNothing, QString *error = nullptr);

// A download's batch run on `handle` without the record's triggers (nothing
// unsent here): watchUnfit notes the count rows it writes that no count can
// hold; refuseUnfit, inside the batch's transaction once its statements
// ran, refuses each row that still holds such a count, as the triggers
// refuse it where they run: the row keeps what it held before the batch
// (a row the batch made goes), and the rest of the download goes on.
void watchUnfit(sqlite3 *handle, bool on);
bool refuseUnfit(sqlite3 *handle, QString *error = nullptr);

// Where the download meets rows changed here (inside its transaction, on
// `handle`, while applying, before the server's versions of those rows are
// merged): each count column changed here takes the server's value plus the
// device's movement.
bool takeServerCounts(sqlite3 *handle, QString *error = nullptr);
// Then, once the local rows have their keys (they go up in key order, and
// the server stores them so): a new row joins the server's row of its
// product and set, rows the server holds twice (earlier versions doubled
// them) fold into the lowest as movements that keep the sum (the others
// stay, at zero), and the unsent history is chained back from the counts,
// in key order: of the products and locations the batch's rows met; the
// rest waits for a later page that meets it, or for chainUnsent.
bool chainHistory(sqlite3 *handle, QString *error = nullptr);
// A check's completion applied here and still to go up that did not take a
// trip (a packing and its cancel) of an item its scan missed, which the
// download brought: the cancel's return goes on top of it once it went up,
// the item's tag live again. Inside the download's transaction.
bool noteTripsUnknownToCompletions(sqlite3 *handle, QString *error = nullptr);
// A clean copy's page (inside its transaction): only the new rows saved
// here while the copy comes in join the server's rows of their product and
// set, as chainHistory joins them; the chain waits for the copy's end.
bool joinFirstRows(sqlite3 *handle, QString *error = nullptr);
// The index joinFirstRows may build while a copy has no index of the sets
// yet; the copy's end drops it once the server's indexes are built.
extern const char kCopyFoldIndex[];
// Before an upload reads the rows of `table` it carries (those
// LocalChanges::pageSql gives for `uploader`, `ceiling`, `after` and
// `limit`), the unsent history that waits for its chain is chained from the
// counts where those rows meet it: every unsent line of the products at the
// locations of its history lines, or every unsent entry of the locations of
// its entries. In proportion to those rows, in a transaction of its own on
// the default connection, inside which `then` (the read) runs once chained;
// without a chain to make, `then` runs alone. What the rows do not meet
// waits. Another table has no chain. False when the chain failed (and
// `then` did not run) or did not commit (what `then` read does not hold).
bool chainUnsent(const QString &table, int uploader, qint64 ceiling, qint64 after, int limit,
                 const std::function<void()> &then = {}, QString *error = nullptr);

// The change of row `from` of `table` went to row `to`: so does its base.
// Triggers off, inside the caller's transaction.
bool rekey(sqlite3 *handle, const QString &table, qint64 from, qint64 to, QString *error = nullptr);
// The keys of `table` that the notes rekey moves name (it moves nothing
// for the rest); false when they could not be read.
bool notedKeys(sqlite3 *handle, const QString &table, QSet<qint64> *keys);

// The counts of stock set `quantity_id` (of `products`, all its rows
// changed here when empty) were set at `when` (a stock check's completion,
// a typed total): a set. The later set wins, and every movement made after
// it stays on top, whichever reached the server first. Later is known from
// what each device held when it acted (a set includes the movements it was
// made knowing, a movement made knowing a set stays on top of it); where
// neither knew of the other, from their times in the server's clock. `taken`: by product,
// the movements the server already held since `when` that the counts hold
// on top of the set.
bool setCounted(QSqlDatabase &db, int quantity_id, const QList<int> &products, const QString &when,
                QString *error = nullptr, const QHash<int, qint64> &taken = {});

// The items of `epcs` are sold here now, taken off the planogram areas
// whose live tags they have: each sale is made knowing those tags as they
// are, whatever the clocks say. Inside the sale's transaction.
bool noteAreaSale(QSqlDatabase &db, const QStringList &epcs, QString *error = nullptr);

// What moved at the location of whole-location check `check` after its
// scan that stays on top of its count, by product (`moved`): every move
// there after the scan (none the scan held, no set), less the leaving of
// the tagged items the scan missed (the count never held them), as far as
// the confirmed figure is its tags, but for one back from a shipment of
// the location cancelled since (its trip nets nothing here); `server`: of
// the moves, what the server holds. The count applied here and the
// put-back after the server's copy judge by the same rules. Inside the
// caller's transaction.
bool onTopOfScan(QSqlDatabase &db, qint64 check, QHash<int, qint64> *moved, QHash<int, qint64> *server,
                 QString *error = nullptr);

// Stock check `check`'s scan of `location` is saved here at `at`: the
// history lines of the location held here now that carry a time not
// before it are in the scan, whatever the clocks say (heldByScan). Inside
// the save's transaction.
bool noteScan(QSqlDatabase &db, qint64 check, int location, const QString &at, QString *error = nullptr);
// The scan notes (noteScan) of history lines `lines` (keys), which an
// answer deletes only to write again under the same keys: read before the
// deletion, written back (keepScanNotes) once the lines are in again.
// Default connection, inside the caller's transaction.
bool scanNotesOf(const QSet<qint64> &lines, QVector<QPair<qint64, qint64>> *notes, QString *error = nullptr);
bool keepScanNotes(const QVector<QPair<qint64, qint64>> &notes, QString *error = nullptr);
// Whether history line `line` (SQL, a line's key) was held here when stock
// check `check` (SQL) saved its scan, as noteScan noted it.
QString heldByScan(const QString &check, const QString &line);
// The products of `location` that a set made after stock check `check`'s
// scan of `at` counted (a typed total, another check's count; not a line
// the scan held): their later count is that set, not the check's.
bool setSinceScan(QSqlDatabase &db, qint64 check, int location, const QString &at, QSet<int> *products,
                  QString *error = nullptr);
// The same for planogram area set `set` counted at `at`: a count typed
// there since (the tags of its product written again by another device, or
// this device's own set of it).
bool setSinceScanOfArea(QSqlDatabase &db, qint64 set, const QString &at, QSet<int> *products,
                        QString *error = nullptr);
// While a download's pages of stock checks are still to come, the server's
// stamp of an area's row is not taken for a later set yet: it may be a
// check's copy, counted as of its scan; the page that brings the checks
// judges it (the sets stand meanwhile).
void setCheckPagesAhead(bool ahead);
// While a download's pages of shipments, their history or the sets' tags
// are still to come, an unsent leaving is not yet taken for one a check
// never counted: the item may be back from a cancelled shipment, on top of
// the count; the page that brings them judges it.
void setShipmentPagesAhead(bool ahead);

// Whether the count of whole-location stock check `check` reached its
// location here (its history line is here); an area check's is taken as
// not (the server's copy over the area erases its sales all the same).
// False when the check or its location is not here.
bool countReached(qint64 check, bool *reached);
// The server copied check `check`'s confirmed set over its location, and
// the download brought the copy (its line): the count is the set plus
// every move made there after the scan, once, whoever made it and whenever
// it reached the server. A move unsent here, or one that reached the
// server after the copy (made before it or after), stands on top of the
// copy already; what the copy erased (the count here falls short of the
// set plus the moves by it) stands on top again, under the causes of the
// moves made before the copy, with its history, as a movement made here
// that goes up over the server's count: its lines are made (`created`)
// now, after the copy's, and keep the time of the moves as their
// `modified`, which lineTime gives. A line in the scan (heldByScan), a
// typed total and a check's are not moves; a set made since the scan (a
// typed total, another check counted later) is the later count: the count
// is that set plus the moves made after it, the step from the copy to the
// set a correction.
// An area check's copy: each item it counted that was sold here after the
// scan comes off it again, and each tag placed in the area after the scan
// (the copy took it off, or it went up after the copy) is on top of it
// again, live. Nothing before the download shows the copy. One write
// transaction on the default connection, as `user` at `now`.
bool standOnCopy(qint64 check, int user, const QString &now, QString *error = nullptr);
// The server copied check `check`'s confirmed set over a count applied here
// already (its own line and counts go up after the copy, over it): the
// tags that came after the scan, which the copy took off, stay live on top
// of it, and a product that a set made since the scan counted (which the
// count here left as it was) is that set again plus the moves after it, as
// standOnCopy has it. One write transaction on the default connection, as
// `user` at `now`.
bool keepArrivedOnCopy(qint64 check, int user, const QString &now, QString *error = nullptr);
// A durable note that check `check`'s copy awaits its put-back, written
// before the step that copies it is asked: a lost answer, a kill or a
// restart leaves it for the next download.
bool awaitPutBack(qint64 check, QString *error = nullptr);
// Whether `check` is a planogram area's check.
bool isAreaCheck(qint64 check);
// An area check's note of what the area holds of the products a count typed
// there since its scan counted (its put-back sets them again after the
// server's copy), and of the items it counted whose sale since left them
// in the area (its put-back leaves them); nothing for another check.
bool keepAreaSets(qint64 check, QString *error = nullptr);
// A durable note, written before this device's own step asks the server to
// copy check `check`'s confirmed set over a count applied here already: the
// download that shows the copy, whichever operation or message path it
// comes by, settles it once (standOnNotedCopies, giveUpCompletion).
bool awaitOwnCopy(qint64 check, QString *error = nullptr);
bool ownCopyAwaited(qint64 check);
// The whole-location checks whose own copy is noted while the count
// applied here (its entry) has not gone up: their location's unsent counts
// and history wait for the outcome of that copy's step (ownCopyHolds).
bool heldForOwnCopy(QList<qint64> *checks, QString *error = nullptr);
// SQL to add to an upload's selection of the unsent rows of `table` (c: the
// change, r: the row) that leaves out what heldForOwnCopy holds back; empty
// when nothing is held.
QString ownCopyHolds(const QString &table);
// The note awaitPutBack (or awaitOwnCopy) wrote ends unmet: the copy of
// check `check` that the download shows is another device's, which put
// back what moved after the scan itself. `ownCopy` false: a note of the
// own copy stays.
bool forgoPutBack(qint64 check, QString *error = nullptr, bool ownCopy = true);
// Whether a completion of check `check` made here has its entry on the
// location still to go up (*unsent). Default connection.
bool completionUnsent(qint64 check, bool *unsent, QString *error = nullptr);
// For every noted check whose copy the download shows: standOnCopy and the
// note's end in one write transaction, once, whichever operation's
// download it is (`met`: one was). A note whose copy has not come stays.
// A noted own copy over a count applied here whose lines went up keeps the
// tags after the scan and the later sets on top (keepArrivedOnCopy), once.
// Then this device's movement lines that went up over the count before a
// whole-location check's copy (their download came first, their upload
// after the copy) start where the copy ends, and the count ends where they
// do, as this device's change (`met` too); lines another device chained
// after them leave them as they are.
// Then, on any device, the tags a completed area check counted that were
// sold after its scan leave the area's tag rows (its count holds the sale).
bool standOnNotedCopies(int user, const QString &now, bool *met, QString *error = nullptr);
// The notes of check `check`'s count applied here of the trips it netted
// (standOnNotedCopies) go: the count is given up. Default connection,
// inside the caller's transaction.
bool forgoTrips(qint64 check, QString *error = nullptr);
// What check `check`'s copy of its confirmed set onto `set` (its area's,
// `area`, or its location's) wrote there, noted inside the copy's
// transaction: `before` true ahead of it, false after it (giveUpCopy).
// The tag rows it changed of an area, and those of a location this device
// had changed and not sent; an area's figure of each product.
bool noteCopy(QSqlDatabase &db, qint64 check, qint64 set, bool area, bool before, QString *error = nullptr);
// The condition on a planogram area's `quantitytags` row (unaliased) that
// a counted item's sale left it there: live, its item live in the check's
// confirmed set `confirmed` (an SQL value) and sold or untagged since (the
// scan found it, whatever the seller's clock). A sale that took the item
// off retired the row.
QString leftBySale(const QString &confirmed);
// Whether check `check` has a copy noted.
bool copyNoted(qint64 check);
// SQL that names the tag rows noted of check `check`'s copy (its key
// bound first), or "" where no note can be.
QString notedTagRows();
// Check `check`'s copy, made here and given up: the noted tag rows, still
// as it left them and unsent, go back to the server's (or to this device's
// before it), and an area's figure of each product to the server's with
// what moved there since on top. Default connection, inside the caller's
// transaction.
bool giveUpCopy(qint64 check, QString *error = nullptr);

// A history line a single message carried: its product and location, the
// values it went up with, and its entry's cause and cause id.
struct CarriedLine
{
    qint64 product = 0;
    qint64 location = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 cause = 0;
    qint64 causeId = 0;
    bool set = false; // a set's line (a typed total, a check)
    QString created;
};
// The lines among the rows `keys` of locationhistoryproducts a single
// message carried, read before its answer is applied. Default connection.
bool carriedLines(const QList<qint64> &keys, QVector<CarriedLine> *out, QString *error = nullptr);
// Once the answer is applied, the server holds each set line of `lines` as
// it went up, whether an earlier message without an answer had stored it or
// this one did. One that starts where no line of its product at its location
// ended, or ends where the count less the lines after it does not (other
// lines landed before it while it waited: the moves made after the set
// are on its step), starts where the line before it in the server's chain
// ends and ends there, written as this device's change with its entry
// (*restarted: one was, to go up at once). Default connection, inside the
// caller's transaction.
bool chainCarriedSetLines(const QVector<CarriedLine> &lines, bool *restarted, QString *error = nullptr);

// Once the answer is applied, before chainCarriedSetLines: a stock check's
// completion among `lines` landed after another device's entry of the same
// check. The check's set stands once, as that entry applied it: this
// device's lines of the product after that entry's line start where the
// line before them ends, its movements keeping their steps, and its
// completion's line moves only what the count less the lines after it
// calls for (nothing where the count is the set plus the movements),
// written as this device's changes with their entries (*restarted: one
// was, to go up at once). *late: such a completion was found (its user is
// told). Default connection, inside the caller's transaction.
bool chainLateCompletions(const QVector<CarriedLine> &lines, bool *late, bool *restarted, QString *error = nullptr);

// Once the answer is applied, after chainCarriedSetLines: the completion
// of each whole-location stock check of `checks` that the message carried
// (its one entry at the location) is a set of every product as of its
// scan, also of one the count applied here held no row of (its row came
// with the answer, or with a download after the count). Such a product's
// count is what moved there after the scan (onTopOfScan), unless a set
// made since the scan counted it; its tags there from before the scan
// leave. Written as this device's change (a set as of the scan), its line
// in the completion's entry (*wrote: one was, to go up at once). The
// products the check's confirmed set or entry names were set by the count
// itself. Default connection, inside the caller's transaction.
bool setUnheldProducts(const QSet<qint64> &checks, int user, const QString &now, bool *wrote,
                       QString *error = nullptr);

// The server took this device's history lines `lines` (keys of
// locationhistoryproducts): `acknowledge` drops their entries. An unsent set
// of a product and location of theirs counted its own movements after it
// already: what they add to what the server holds after the set from then on
// counts as taken up by it, so that no answer moves a count. Default
// connection, inside the caller's transaction.
bool acknowledgingLines(const QList<qint64> &lines, const std::function<bool()> &acknowledge, QString *error = nullptr);

// When history line (or entry) `alias` was made, in the server's clock
// (SQL): its time, or an earlier one its `modified` holds: the one its
// maker capped it to on finding its clock had been ahead, or, for what a
// check's copy erased put back on top of it, the time of the moves it
// stands for (standOnCopy). `created` is never rewritten once it went up.
QString lineTime(const QString &alias);
// Whether history entry `h` is a correction written before a removal that
// takes a count below zero (SQL): of a correction's cause, raising the
// count or moving nothing as its line `l` moves it (the entry itself where
// no line is named; columns unqualified where `h` is empty). Tags marked
// sold under those causes lower it.
QString isCorrection(const QString &h, const QString &l = QString());
// The device's clock was found ahead of what it stamped: the unsent lines
// and entries stamped after now count as made now, when they go up (their
// `modified` says so to every device). Default connection.
bool capAhead(QString *error = nullptr);

// Whether `user` holds unsent count rows or history lines (a movement, a
// typed total, a completion): a sync sent in one message brings the
// server's counts down before these go up over them. Default connection.
bool waiting(int user);

// The unsent count rows of quantityproducts set as counted (a check's
// completion, a typed total) that `user` may upload, by key. False when
// unreadable. Default connection.
bool unsentSets(int user, QSet<qint64> *rows);

// The bases of the unsent count rows, the sets of new rows, and what the
// unsent history lines were made knowing, into the attached carry schema
// `schema`.
bool stash(const QString &schema, QString *error = nullptr);
// After the carried changes were made again over a fresh copy: each
// carried count column becomes the fresh copy's value plus the movement the
// device had made over its base. A set no message took away stays a set
// (its counts, its time, the movements after it already taken) and meets
// the fresh copy's value as a download's would. Default connection, inside
// the caller's transaction.
bool restore(const QString &schema, QString *error = nullptr);
// Before the carried changes are made again: what moved here, while the
// copy came in, on the fresh copy's rows of the carried counts, which
// restore() keeps on top. Default connection, inside the caller's transaction.
bool holdMovedInCopy(const QString &schema, QString *error = nullptr);

} // namespace CountMovements
