#pragma once
// What changes a record's state happens once across devices: an order's
// cancellation, a shipment's packing, check-in or cancellation, a tag's sale
// or untagging, a transfer request's acceptance. Each such action notes,
// while it runs, the rows it writes (with the count each stock row moved)
// and what it claims: the state it gives a record (for a packing also that
// the shipment is not cancelled). When a download brings a record in the
// claimed state from the server, another device did it first: the
// action's movements are taken back (the rows it wrote return to the
// server's versions, its new rows go, its counts move back) before the
// unsent history is chained again, and the user is told at that sync. A tag sold or untagged elsewhere takes back
// that tag's part of the action only; a sale's order gives up that tag's
// unit (an order left with none is cancelled, with nothing returned). A take-back undoes only what the
// action wrote: a row changed here before keeps those changes (its values
// before and after the action are kept). A state the server's version
// already held when the action ran (this device's own earlier action undid
// it here) is no claim. An action stays open until every row of it that
// left is answered; a row a message carried that the server holds as this
// device sent it is its own, not another device's. Met after a lost or cut
// answer, what the server may hold of it is undone by changes that go up:
// a stock row moves back by what the action moved (its history line turned
// into that of the moving back), a shipment it made goes up deleted. A row
// of an action counts as carried only once the message taking it went, as
// counts do (a kill before it went leaves it never carried and its new rows
// never sent: no moving back goes up, no shipment goes up deleted, no
// packing counts as stored, a server row under a new row's key is another
// device's). A stock row changed again here after the action keeps
// that change: only what the action moved goes back. A tag
// another device sold first takes back this device's later actions on it
// too (a return of its sale, a sale again). A packing or a cancel of a
// shipment that moved a tag the server holds sold moves neither the tag nor
// its unit: the sale took it (a packing lowers its sender by it no more, a
// cancel returns it nowhere); a sale at a shipment's recipient that a cancel
// of its check-in met stands, and the cancel gives back only what was left
// there. An action the server stored in
// part and refuses the rest of a second time is given up whole, the user
// told: no action stays half stored. An answer to a transfer request the
// server may hold is never given up: the server keeps a request's first
// answer, so the answer goes up as it is.
//
// The notes live in local tables beside the record of local changes
// (ravel_localonce, ravel_localoncerows, ravel_localonceclaims,
// ravel_localonceimages) and are carried across a fresh copy. The orders a
// meeting left to give up a unit wait in ravel_localonceorders for followUp.

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

namespace OnceActions {

// A transfer request's answer as the value of a claim on its "response":
// 1 "ACCEPTED", 2 "PARTIALLY ACCEPTED", 3 "DECLINED", 0 none.
int answerCode(const QString &response);

// Whether `name` is one of the notes' own tables.
bool isOwnTable(const QString &name);
// The statements that create them.
QStringList tableSql();

// One action on `db`, from construction to keep(): its writes are noted.
// Actions inside another join it. Not kept (a failure the caller rolled
// back), nothing is noted.
class Action
{
public:
    explicit Action(QSqlDatabase db);
    ~Action();
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    // The action sets `column` of row `key` of `table` to `value`; `label`
    // is what the user is told when another device did that first.
    void claim(const QString &table, qint64 key, const QString &column, qint64 value, const QString &label);
    // The action gives shipment `shipment` a history row of status `status`.
    void claimShipmentStatus(qint64 shipment, int status, const QString &label);
    // A cancel of shipment `shipment` that moved nothing here: when the
    // server is found holding it packed, its units return to the sender.
    void returnIfPacked(qint64 shipment, const QString &label);
    // The tags `epcs` that are live now go sold or untagged with the action.
    void claimTags(const QStringList &epcs, const QString &label);
    // The action succeeded: what it wrote is noted. False with `error`
    // when the notes could not be written (the caller rolls back).
    bool keep(QString *error = nullptr);

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_kept = false;
};

// Where the download meets this device's unsent changes (inside its
// transaction, on `handle`, once the server's rows are merged and before
// the unsent history is chained): actions another device did first are
// taken back.
bool meet(sqlite3 *handle, QString *error = nullptr);

// Row `from` of `table` moved to key `to` (to a free key, parked as a
// stand-in, onto its server copy), or joined row `to` (its units went
// there): the notes of the actions that wrote it follow, so a note's key is
// always its row's. Before the row's entry goes; inside the caller's
// transaction.
bool rekey(sqlite3 *handle, const QString &table, qint64 from, qint64 to, QString *error = nullptr);
// The keys of `table` that the notes rekey moves name (it moves nothing
// for the rest); false when they could not be read.
bool notedKeys(sqlite3 *handle, const QString &table, QSet<qint64> *keys);

// After meet, with the download's rows in and changes recorded again (same
// transaction): the changes an action calls for once the server's state is
// known are written (a cancel met by a packing returns the packed units; an
// order whose tag's sale was taken back gives up that unit, as changes of
// the order's author that go up).
bool followUp(sqlite3 *handle, QString *error = nullptr);

// The orders a meeting outside a download (a fresh copy's carried changes
// meeting the copy) left to give up a unit give it up now, as followUp
// does, inside the caller's transaction: written with the take-back, the
// give-up is a change that goes up, whatever comes before the next sync.
bool ordersGiveUp(sqlite3 *handle, QString *error = nullptr);

// Before a message leaves, and as an operation starts: the rows of actions
// the message before was taking are carried if it went on its way, else
// never carried. Default connection.
bool settle(QString *error = nullptr);
// The rows `rows` (keys by table) leave in a message: the actions that
// wrote them stay open until those rows are answered. Called once the
// counts of the message are marked leaving (CountMovements::leaving).
bool leaving(const QHash<QString, QList<qint64>> &rows, QString *error = nullptr);
// The message is on its way (as CountMovements::onWire): the rows it takes
// are carried. Nothing is written.
bool onWire(QString *error = nullptr);
// That message stored nothing: they are this device's again, to go again.
// `byServer`: the server refused the rows (not a server briefly gone, busy
// or unreached). An action part of which the server stored, refused by it a
// second time for the rest, is given up whole (as giveUpActions gives it
// up): what the server stored of it goes back by changes that go up, and
// the user is told (takeNotices); an answer to a transfer request the
// server may hold stays to go again, the user told so. One transaction.
bool refused(const QHash<QString, QSet<qint64>> &rows, bool byServer, QString *error = nullptr);

// The actions that wrote changes `changes` (being given up) are given up
// whole, as `user`, inside the caller's transaction: their rows not sent
// return to the server's versions, and what the server stored of them is
// put back by changes that go up (a stock row moved back, with a history
// entry). Rows in `skip` ("table|key") the caller gives up itself. False,
// with the reason, for an answer to a transfer request that the server may
// hold: it keeps a request's first answer, so nothing of it is given up.
bool giveUpActions(const QList<qint64> &changes, const QSet<QString> &skip, int user, QString *error = nullptr);

// Whether `user` (or nobody) has an action no message carried yet.
bool waiting(int user);

// The unsent changes of the rows of `table` that `where` (SQL on the
// table's columns, `values` bound) selects return to the newest server
// versions held here; new rows go, and so do the notes of the actions that
// wrote them (what they moved there went with the change). Default
// connection.
bool giveUpChanges(const QString &table, const QString &where, const QVariantList &values, QString *error = nullptr);

// The notes of the unsent actions go to `schema` (the carry file, attached)
// before a fresh copy wipes the database, and come back over the copy once
// the carried changes are made again: an action carried across a fresh copy
// is still met. Default connection.
bool stash(const QString &schema, QString *error = nullptr);
bool restore(const QString &schema, QString *error = nullptr);

// What the last meetings took back, for the user; cleared.
QStringList takeNotices();

} // namespace OnceActions
