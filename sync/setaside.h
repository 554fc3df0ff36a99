#pragma once
// Unsent changes that the uploader's current rights refuse are set aside
// before an upload: the upload leaves them out (LocalChanges::pageSql), so
// the user's other changes still go up, and the server's refusal stays the
// backstop for anything the device does not know. A change set aside keeps
// its entry: it goes up with the first upload after the right returns, or
// the user gives it up and the row returns to the server's version.
//
// The test is the one the pages run before a save: the write right of the
// sections that guard the table (Permissions::writeRefusal, with the row's
// product or location for a restricted level), and access to every location
// the row belongs to (its own, or the location of the stock set, history
// entry or stock check it is part of). Stock moves with the work of the
// sections that count, ship or tag it: a stock row needs a write right in
// one of them. Default connection, main thread.

#include <QHash>
#include <QList>
#include <QString>

namespace SetAside {

struct Row
{
    QString table;
    qint64 key = 0;
    QString reason;
    bool inserted = false; // a row the server has never had
};

// Sets aside the unsent changes of `user` (up to change `ceiling`) that the
// current rights refuse, in place of the last choice, and returns them.
// Nothing is set aside unless the stored levels are that user's
// (Permissions::levelsOwner). False on a database error: nothing is set
// aside then.
bool choose(int user, qint64 ceiling, QList<Row> *rows, QString *error = nullptr);

// Whether the rights of `user` would set aside a change of row `key` of
// `table` holding `values` (the owner columns the test needs: product_id,
// location_id, quantity_id, ...): the refusal, empty when none. Refused
// unless the stored levels are that user's.
QString refusal(int user, const QString &table, qint64 key, const QHash<QString, qint64> &values);

// The changes of `user` set aside by the last choice that still wait.
QList<Row> rows(int user);

// Gives up the change set aside for `user` of row `key` of `table`: its
// entry goes and the row returns to the newest server version this device
// received (merged into the changed row meanwhile; one held back for a row
// changed as a whole comes with the next download); a row the server never
// had is deleted. A change written by an action that changes a record's
// state takes the rest of that action with it (OnceActions::giveUpActions).
// False with the reason
// when it is not set aside or the server's version is not kept here.
bool giveUp(int user, const QString &table, qint64 key, QString *error = nullptr);

} // namespace SetAside
