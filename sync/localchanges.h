#pragma once
// The record of local changes not yet acknowledged by the server.
//
// Triggers on every synchronised table write one entry per changed row into
// a local table (table, key, author, a change number that grows with every
// write). Writes made while the synchronisation applies the server's rows
// record nothing, and those writes never touch a row that holds an entry.
// Only an acknowledged upload removes entries, and only those not changed
// again since they were sent.

#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace LocalChanges {

// New local rows take ids from here up, clear of the server's ids.
constexpr qint64 localIdFloor = 1000000000;

// The local tables of the record; never sent to the server, never written by it.
bool isLocalTable(const QString &name);

// Creates the record, its triggers and the id floor where they are missing,
// on the default connection. A record made anew on a database that already
// holds rows starts with the rows created or modified at or after
// `seedSince` (the rule before the record existed); an empty text or
// "never" seeds nothing. Safe to repeat.
bool ensure(const QString &seedSince = QString(), QString *error = nullptr);

// Whether the record and its triggers exist.
bool active();

// The user whose writes are recorded from now on (0: nobody logged in).
void setAuthor(int userId);

// Unsent changes that `userId` may upload (theirs and those made with nobody
// logged in), or with `others` those made by other users. -1 when unreadable.
int count(int userId, bool others = false);

// The tables that upload the rows: a change of an interaction's products
// counts as a change of the interaction.
const QStringList &trackedTables();

// SQL that selects the unsent rows of `table` for an uploader: "change_id"
// first, then every column of the row. Binds: user id, highest change id,
// key after which the page starts, page size.
QString pageSql(const QString &table);
// SQL that counts them. Binds: user id, highest change id.
QString countSql(const QString &table);

// The change number of a row's entry, 0 when it has none.
qint64 changeOf(const QString &table, qint64 key);

// The highest change number recorded so far (0 when none).
qint64 lastChange();

// Removes the entries whose change numbers are given: sent and acknowledged
// and not changed since. Runs on the default connection.
bool acknowledge(const QList<qint64> &changeIds, QString *error = nullptr);

// While the synchronisation applies the server's statements on `handle`
// (inside its transaction), the triggers record nothing and leave rows with
// entries untouched.
void setApplying(sqlite3 *handle, bool applying);
// The same on the default connection.
void setApplying(bool applying);

// Whether `trigger` (as SQLite names it to an authorizer) is one of the record's.
bool isOwnTrigger(const char *trigger);

} // namespace LocalChanges
