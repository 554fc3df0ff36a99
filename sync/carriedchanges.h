#pragma once
// Unsent changes carried across a fresh copy of the database. Before the
// copy wipes the file, every change not yet on the server (set aside by the
// rights, another user's, or left by an upload that failed) is written with
// its row to a file beside the database; once the copy is in, the changes
// are made again over the server's rows, under their own authors, and go
// up with a later upload, as if the copy had been a download:
// - a change of a server row writes only the columns it changed (all of
//   them for a row changed as a whole), and the server's version becomes
//   what giving the change up returns to;
// - a row the server no longer has comes back whole;
// - a local insert whose key a server row now holds moves to a free key,
//   with the unsent rows that refer to it (LocalChanges::resolveClashes);
//   one the server holds as it is here (its upload went through, the reply
//   did not) is not made again; one a page of an unfinished upload carried
//   keeps its key over the server's row, which is held back
//   (LocalChanges::takeHeldBack, read after restore) and comes again;
//   under a new device id (the server ties no earlier upload to it) such a
//   row is one the copy holds as it is, under its key or another (the rows
//   naming it then name that key), or else a new row.
// Columns the new schema lacks are dropped, and so are tables it lacks. An
// interaction (which travels with its products) is not carried. The kept
// copy of the old database (Database::keepBackup) still holds everything.
// Default connection, main thread.

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QObject;

namespace CarriedChanges {

// The carry file of the default connection's database ("<file>.carried");
// after a copy that did not finish, what was saved in it is carried in
// "<file>.carried.2" (and so on), made again after the first.
QString path();

// What the record of local changes of `db` holds, as a text that any write
// recorded since changes (any thread's connection).
QString recordMark(const QSqlDatabase &db);

// Writes the unsent changes of the default database to the carry file,
// before a fresh copy wipes it. With `copyPending` (the last copy did not
// finish) a carry file already there is kept as it is: it holds what the
// copy before took out. Without `sameServer` (the server's address was
// edited: the copy may come from another server) the changes are made
// again only if the fresh copy holds the same client row. False, with
// `error`, when the changes could not be written: the copy must not wipe
// the database then. `mark` gets recordMark() as the stash read the record.
bool stash(bool copyPending, bool sameServer, QString *error = nullptr, QString *mark = nullptr);

// A fresh copy's start on either message path: stash(), then
// SyncDatabase::copySchemaInBackground (`mark` first). A change saved between
// the stash and the wipe keeps the database as it is: the stash is made
// again with it, then the wipe. False, with `error`, when the first stash
// failed (nothing started); a later one that fails ends in `done`, unwiped.
bool stashAndCopySchema(const QString &dbschema, bool copyPending, bool sameServer,
                        const std::function<bool(QString *)> &mark, QObject *context,
                        const std::function<void(bool ok, const QString &error)> &done, QString *error = nullptr);

// Makes the carried changes again over the fresh copy, in one transaction,
// then removes the carry file. The record of local changes must be in place
// (LocalChanges::ensure). A change its table or row cannot take is left out
// (it stays in the kept copy) and logged, and so is a change of a devices
// row other than `deviceId`'s (the id the server gives this device now). A carry file that cannot be read,
// or whose changes are another server's (the client rows differ), is kept
// aside (Database::setAside, never pruned) and left out; an empty one (a
// stash a kill cut short) holds nothing and goes. False,
// with `error`, when the database refused the transaction: nothing changed,
// and the file stays for the next try.
// `notice` gets what the user is to hear of changes left out or kept aside
// (empty when every change was made again). Then the actions saved while
// the copy came in, or carried, meet the copy's state as a download's do
// (OnceActions::followUp), in a transaction of their own.
bool restore(int deviceId, QString *error = nullptr, int *restored = nullptr, QString *notice = nullptr);

// At start: removes what a kill inside a stash leaves, a carry file set
// aside that holds nothing (0 bytes, no log). One with anything in it stays.
void pruneEmptyAside();

} // namespace CarriedChanges
