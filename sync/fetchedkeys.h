#pragma once
// What a download handed out before this device applied it.
//
// The server counts a download's rows as this device's once it has sent
// them, and takes a new row sent under such a key with that row's creation
// stamp for an edit of it. A device killed, cut off or short of disk space
// between the fetch and the apply still holds its own new rows under those
// keys: sent, they would overwrite another device's rows. The server cannot
// tell a fetched download from an applied one; the device can:
// - a download asked for (a sync message posted, a download's pages
//   planned) is recorded before its rows are fetched: until it applies, what
//   it handed out is not known here;
// - once its answer is read, the keys it hands out are recorded in its place
//   (committed before it applies);
// - applied in whole, the record goes (a download from the same last
//   synchronisation brings every row an earlier one handed out);
// - before an upload reads its rows, the local inserts no message carried
//   yet that hold a recorded key move above the keys handed out, with what
//   names them, as for a clash (LocalChanges::moveNewRows); then the keys
//   are forgotten;
// - while what a download handed out is not known and such rows exist, they
//   go up only after a download has applied and its clashes moved them
//   (unknownAtRisk): the paged upload downloads first anyway, the next single
//   message only downloads, and a login's fresh copy carries them rather
//   than sending them first.
// Default connection, main thread.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace FetchedKeys {

// The local table of the record.
bool isRecord(const QString &table);

// A download is asked for; its rows are not here until it applies.
// Committed at once; false (the download must not be asked for) when it
// cannot be recorded. `alone` tells whether no earlier download whose keys
// are not known stood in the record.
bool asked(QString *error = nullptr, bool *alone = nullptr);

// The download asked for (asked, alone) handed nothing out: no server was
// reached, or the server refused it. What stood for it goes.
bool nothingHandedOut(QString *error = nullptr);

// The keys the answer of a download hands out, by table, before it
// applies: they stand for it, and for a download asked for before whose
// keys are not known. Committed at once.
bool handedOut(const QHash<QString, QList<qint64>> &keys, QString *error = nullptr);

// The keys of the rows of a single message's "toinsert" (table to rows).
QHash<QString, QList<qint64>> keysOf(const QJsonObject &toinsert);

// A download applied in whole: the record goes. Inside the apply's
// transaction, or after it.
bool applied(QString *error = nullptr);

// Whether a download was asked for whose answer never applied and whose
// keys are not known, while a local insert no message carried could hold
// one of them.
bool unknownAtRisk();

// Before an upload reads its rows: the local inserts no message carried
// yet under recorded keys move above them; the keys are forgotten. In a
// transaction of its own.
bool moveNewRowsOff(QString *error = nullptr);

} // namespace FetchedKeys
