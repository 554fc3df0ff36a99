#pragma once
// The record of local changes not yet acknowledged by the server.
//
// Triggers on every synchronised table write one entry per changed row into
// a local table (table, key, author, a change number that grows with every
// write). Writes made while the synchronisation applies the server's rows
// record nothing, and those writes never overwrite a column changed here.
// Only an acknowledged upload removes entries, and only those not changed
// again since they were sent. An entry also knows whether its row is a
// local insert the server has not acknowledged: when a server row arrives
// under that key, the local row moves to a free key (resolveClashes), unless
// a message that left the device may have stored it (markSending). And
// it knows which columns the local writes changed since the last upload the
// server took: when the server's version of such a row arrives, the row
// takes the server's values of the other columns (resolveClashes) and goes
// up with both. A local insert, an interaction and an entry of an older
// build count as changed in every column: the server's row is held back.
// The first local change of a server row keeps the row as it was, so that
// the change can be given up (SetAside).
// Each column of a server row's change is its last writer's: the entry's
// author holds the columns no other user changed after it, and a user who
// changed the row before keeps theirs. An upload sends the other users'
// columns as the server has them, and its acknowledgement leaves them
// unsent, theirs, for their own upload.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;
struct sqlite3;

namespace LocalChanges {

// The local tables of the record; never sent to the server, never written by it.
bool isLocalTable(const QString &name);

// Creates the record and its triggers where they are missing and brings a
// record of an older build up to date, on the default connection. A record
// made anew on a database that already holds rows starts with the rows
// created or modified at or after `seedSince` (the rule before the record
// existed; seeded rows count as changes, not local inserts); an empty text
// or "never" seeds nothing. Safe to repeat.
bool ensure(const QString &seedSince = QString(), QString *error = nullptr);

// Whether the record and its triggers exist.
bool active();

// The user whose writes are recorded from now on (0: nobody logged in).
// False when the record could not store it (a full disk): writes would be
// recorded under the user before, until storeAuthor() succeeds.
bool setAuthor(int userId);

// Stores the author set last if the record does not hold it yet; false
// while it still cannot.
bool storeAuthor(QString *error = nullptr);

// Unsent changes that `userId` may upload (theirs and those made with nobody
// logged in), or with `others` those made by other users; a row changed by
// both counts in both. -1 when unreadable.
int count(int userId, bool others = false);

// The tables that upload the rows: a change of an interaction's products
// counts as a change of the interaction.
const QStringList &trackedTables();

// SQL that selects the unsent rows of `table` for an uploader, leaving out
// the changes set aside (SetAside): "change_id" first, then every column of
// the row. A column another user changed last goes as the server has it
// (it waits for that user); a row holding the uploader's columns only
// beside another user's goes so as well. Binds: user id, highest change id, key after which the page
// starts, page size. `ownCopies`: also leaving out what waits for the step
// of an own copy (CountMovements::ownCopyHolds), as a paged upload that
// asks that step does.
QString pageSql(const QString &table, bool ownCopies = false);
// SQL that counts them. Binds: user id, highest change id.
QString countSql(const QString &table, bool ownCopies = false);

// SQL giving the value an upload by the record's author carries of
// `column` of the row whose entry is change `change` (SQL) where pageSql
// sends it as the server has it (another user changed it last); NULL where
// the row's own value goes.
QString carriedAsServerSql(const QString &table, const QString &column, const QString &change);

// The change number of a row's entry, 0 when it has none.
qint64 changeOf(const QString &table, qint64 key);

// The highest change number recorded so far (0 when none).
qint64 lastChange();

// Removes the entries whose change numbers are given: sent and acknowledged
// and not changed since. *removed (when given) is how many there were. Runs
// on the default connection. With `uploader` (the user the upload went
// under), the columns another user changed last, which the upload sent as
// the server has them (pageSql), stay unsent, that user's.
bool acknowledge(const QList<qint64> &changeIds, QString *error = nullptr, int *removed = nullptr,
                 int uploader = -1);

// The rows `rows` (keys by table) left the device in a message: from now
// until an upload's completion is heard, those of them that are local
// inserts keep their keys, since the server may have stored them already
// and knows a row sent again only by its local key and creation stamp. A
// server row arriving under such a key is held back, never moved aside for.
// A local insert no message carried yet is moved aside as any. Default
// connection.
// `marked` (when given) gets the rows this call marked: those a refusal
// of the message gives back (unmarkSending).
bool markSending(const QHash<QString, QList<qint64>> &rows, QString *error = nullptr,
                 QHash<QString, QList<qint64>> *marked = nullptr);
// The server answered the message that carried `rows` and counted them: it
// holds them. Until then a row markSending marked is known as its copy only
// by what the server says of it, never by likeness (RowIdentity::sentCopies).
// Default connection.
bool markAnswered(const QHash<QString, QSet<qint64>> &rows, QString *error = nullptr);
// What the record kept of rows sent and unconfirmed, before they changed
// here, goes for rows no longer so.
// Default connection.
bool dropConfirmedVersions(QString *error = nullptr);
// A message's answer was applied but the last synchronisation stays where
// it was (rows held back): the server counts its upload unheard, and takes
// a row sent later under a key the message carried as new, with the same
// creation stamp, for that row sent again, written over what it stored.
// Such rows (now the server's rows there, or other new ones) are left out
// of uploads until the last synchronisation reaches `until`, the message's
// own. `created` holds the new rows it carried: table -> key -> creation
// stamp. Default connection, inside the caller's transaction.
bool holdSentKeys(const QHash<QString, QHash<qint64, QString>> &created, const QString &until,
                  QString *error = nullptr);
// The new rows among `sent` (table -> key -> change, as a message carried
// them) with their creation stamps, for holdSentKeys: read before the
// answer's deletions take them. Default connection.
bool sentNewRows(const QHash<QString, QHash<qint64, qint64>> &sent, QHash<QString, QHash<qint64, QString>> *created,
                 QString *error = nullptr);
// The last synchronisation is `lastSynced` now: what holdSentKeys left out
// for it goes up again. True when some unsent row was left out for an
// earlier synchronisation (those held for `lastSynced` itself never were).
bool releaseSentKeys(const QString &lastSynced);

// The server refused the message that carried `rows` (as markSending marked
// them): it stored none of them, and they are local inserts as before.
bool unmarkSending(const QHash<QString, QList<qint64>> &rows, QString *error = nullptr);

// The server took the sent rows `keys` of `table`: rows changed again since
// keep their entries. A new row a message carried (inserted=2) stays a sent
// row: the server named it by the key it went up with, not the one it
// stored it under, so its change goes up on its copy once that comes
// (resolveClashes), never on its own key, which may hold another device's
// row. Default connection.
bool acknowledgeInserts(const QString &table, const QList<qint64> &keys, QString *error = nullptr);

// Rows the server confirmed it took, put back after the download of its
// copies failed: they stand in for those copies, which may come under other
// keys, and never go up under their own keys. Unchanged and unnamed, they
// go when the next download starts (where it fails too, they are put back
// again). One changed here since, or named by an unsent row, waits for its
// copy instead: it and the rows naming it stay unsent until a download
// brings the copy, then its change goes up on the copy and they name the
// copy (resolveClashes).
// Marks rows of `table` as stand-ins, as they are now. Default connection,
// inside the caller's transaction.
bool markStandIns(const QString &table, const QList<qint64> &keys, QString *error = nullptr);
// The stand-ins that go as a download starts, by table; *ok false when
// unreadable; *waiting true when others under their local keys wait for
// their copies.
QHash<QString, QSet<qint64>> standIns(bool *ok = nullptr, bool *waiting = nullptr);
// As a download starts: deletes the stand-ins that go (the server's copies
// come with it) and moves those that wait for their copies out of the way of
// the server's rows, under keys no server row takes. Default connection,
// inside the caller's transaction, while applying (setApplying); the
// device's location follows once it has committed (placeMoved).
bool dropStandIns(QString *error = nullptr);

// While the synchronisation applies the server's statements on `handle`
// (inside its write transaction), the triggers record nothing and leave rows
// with entries untouched; with no entry at all, the connection runs the
// batch without triggers. endApplying takes what beginApplying returned.
// Whether table `table` exists on `handle` (its statements prepare).
bool hasTable(sqlite3 *handle, const char *table);
int beginApplying(sqlite3 *handle);
// Whether the batch begun so runs without the triggers.
bool runsUntriggered(int state);
// The same for a clean copy's page: with nothing saved here meanwhile it
// goes in as into a copy with no record.
int beginCopyPage(sqlite3 *handle);
void endApplying(sqlite3 *handle, int state);
void setApplying(sqlite3 *handle, bool applying);
// The same on the default connection.
void setApplying(bool applying);

// What the single messages name as their last synchronisation, kept over
// a restart: the last download applied that held server rows back (its
// device, the last synchronisation it left and the time its message named;
// no download when none is held), and the last message that carried changes
// (its device, the last synchronisation as it went and the time it named).
struct NamedTimes
{
    int heldDevice = 0;
    QString heldSince;
    QString heldDownload;
    int sentDevice = 0;
    QString sentSince;
    QString sentNamed;
};
// Empty when it cannot be read (no record here).
NamedTimes namedTimes();
// `download` empty: none is held. Inside the caller's transaction.
bool noteHeldDownload(int device, const QString &since, const QString &download, QString *error = nullptr);
bool noteSentFrom(int device, const QString &since, const QString &named, QString *error = nullptr);

// Whether a server write was skipped since the last call because its row
// holds an unsent change (for instance a new local row whose id the server
// gave another device's row); clears the mark.
bool takeHeldBack();

// After the server's statements ran on `handle` (inside their transaction,
// still applying): every row changed here column by column whose server
// version arrived takes the server's values of the columns not changed
// here, keeping its entry; every local insert whose key a server row took (a row
// that is not our own upload) moves to a key above the table's highest,
// with its entry (author and change number kept), the unsent local rows
// that refer to it; then the server's row is stored. A stand-in waiting for
// its copy (dropStandIns) that finds it takes it: the copy is the server row
// without an entry that holds in every column but the key what the stand-in
// held when the server took it (sameValue). False when a write failed: the
// batch must not commit.
bool resolveClashes(sqlite3 *handle, QString *error = nullptr);
// The same on the default connection.
bool resolveClashes(QString *error = nullptr);
// A clean copy's page: only what was saved here while the copy comes in is
// kept, as resolveClashes keeps it (a row changed here takes the server's
// other columns, a local insert moves off a key a server row takes); the
// counts and actions are met once the copy is in (its carried changes, the
// next download), but for the new count rows (CountMovements::joinFirstRows).
bool keepSavedRows(sqlite3 *handle, QString *error = nullptr);
// The local inserts no message carried yet among the rows `keys` of
// `table` move above `above` and the table's highest key, as a clash moves
// them (resolveClashes): with their entries and the unsent rows that name
// them. Default connection, inside the caller's transaction; the device's
// location follows once it has committed (placeMoved).
bool moveNewRows(const QString &table, const QList<qint64> &keys, qint64 above, QString *error = nullptr);
// After the batch (or dropStandIns): when it committed and a moved row was
// the device's location, the device's location follows it.
void placeMoved(bool committed);

// What the batches on one connection know is written, from its first batch
// on, of the rows the chain of the unsent history reads
// (CountMovements::chainHistory): its pre-update hook notes every write on
// it, a batch's or one made here, the values before and after.
struct ChainNotes
{
    bool all = true; // not known: everything is chained again
    QSet<QPair<qint64, qint64>> stock;   // (quantity_id, product_id) of stock rows written
    QSet<QPair<qint64, qint64>> lines;   // (locationhistory_id, product_id) of history lines written
    QSet<qint64> lineKeys;               // lines that became or stopped being new here
    QSet<QPair<qint64, qint64>> entries; // (locationhistory_id, location_id) of entries made, gone or moved
    QSet<qint64> entryLocations;         // locations whose entries' quantities changed
    QSet<qint64> entryKeys;              // entries that became or stopped being new here
    QSet<qint64> unlined;                // stock rows whose units without a line changed
};
// What the batch applying on `handle` wrote so far, and with `waiting`
// also what waits: written outside a batch, or by a batch after its chain,
// since the chain of all that waited (all then, when another connection
// may have written, or not known). All, when the batch applying on
// `handle` is not one the notes follow, or they are not known.
ChainNotes chainNotes(sqlite3 *handle, bool waiting);
// The batch applying on `handle` chained the unsent history of what it
// wrote (and with `waiting`, of what waited).
void chainDone(sqlite3 *handle, bool waiting);
// How many notes of writes wait for the chain on `handle`, with those of the
// batch applying; -1 when all wait (or it is not known).
int notesWaiting(sqlite3 *handle);
// The batch applying on `handle` chained the unsent history of some rows,
// and wrote nothing else: what waited still waits.
void chainedSome(sqlite3 *handle);
// Whether some unsent history on `handle` may wait for its chain.
bool chainWaits(sqlite3 *handle);
// The stock sets' totals a batch summed (temp.ravel_settotals) are kept for
// the next batch on the same connection, but for the sets written since
// (`sets`); false when none hold (no other connection may have committed,
// nor a batch been undone, since they were summed). `stoodAt`: how each
// stock row written since stood when they were summed, a JSON array of
// [key, existed, quantity_id, total] (empty when too many were written).
bool setTotalsChanged(sqlite3 *handle, QSet<qint64> *sets, QString *stoodAt);
// They were summed on `handle`, as its rows stand now: kept when summed in
// the batch applying there, else held by no batch after.
void setTotalsSummed(sqlite3 *handle);
// The batch's statements wrote stock rows (whatever the hook saw).
void noteStockWritten(sqlite3 *handle);
// The batch applying on `handle` ended, committed or not.
void endBatch(sqlite3 *handle, bool committed);

// How a local row is known as a server row, and the references a move
// follows: RowIdentity.

// A row of a synchronised table: its table and key.
using RowKey = QPair<QString, qint64>;

struct Traveller
{
    RowKey row;
    RowKey with;   // the given new row it travels with
    bool inserted; // a local insert itself
};

// The rows that travel with each of the new rows `rows` (local inserts the
// server has not taken): every row with an unsent change that refers to it
// (by the references resolveClashes follows; an interaction for its
// products), and every new stock set it holds, then the same for each new
// row found, since the server knows the others. Traveller::with names the
// row of `rows` each travels with; a row listed in `rows` appears only as a
// traveller of another, and a row that travels with two of them is listed
// for each. False on a database error.
bool travellingWith(sqlite3 *handle, const QList<RowKey> &rows, QList<Traveller> *out, QString *error = nullptr);
// The same on the default connection.
bool travellingWith(const QList<RowKey> &rows, QList<Traveller> *out, QString *error = nullptr);

// The bit of the column at `index` (in SyncDatabase::columns order) in an
// entry's changed columns; -1 there means every column.
int changedColumnBit(int index);

// This device changes stock check `check`'s reasons or deletes it: the
// stage and modified time it holds the check at are kept, so that a later
// download tells whether the server's check was taken further meanwhile.
// Inside the caller's transaction on `db`.
bool noteCheckSeen(QSqlDatabase &db, qint64 check, QString *error = nullptr);

// Whether `trigger` (as SQLite names it to an authorizer) is one of the record's.
bool isOwnTrigger(const char *trigger);

} // namespace LocalChanges
