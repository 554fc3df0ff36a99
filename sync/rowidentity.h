#pragma once
// How this device knows a local row as a server row: the one set of rules
// that the download's meeting of rows (LocalChanges::resolveClashes), the
// carry across a fresh copy (CarriedChanges) and the set-aside's travellers
// (SetAside, through LocalChanges::travellingWith) follow. A row here is a
// row of a synchronised table; its entry is its line in the record of local
// changes (inserted: 0 a server row changed here, 1 a local insert no
// message carried, 2 one a message carried whose reply was not heard).
//
// | what the device knows                      | what it concludes                 | the row ends on           | rows naming it end on |
// |--------------------------------------------|-----------------------------------|---------------------------|-----------------------|
// | inserted=1, a server row arrives under its | another row took the key, alike   | a free key above the      | that key              |
// |   key (a download, a fresh copy's carry)   |   or not: none of ours left here  |   table's highest         |                       |
// | inserted=2, a server row arrives under its | it may be ours, stored there:     | its own key; the server's | its own key           |
// |   key                                      |   the server's row is held back   |   row comes again         |                       |
// | inserted=2, the server answered its        | the server stored ours there,     | the copy's key (a change  | the copy's key        |
// |   message and counted it, and a row with   |   unless another row of ours took |   since goes up on it)    |                       |
// |   no entry arrives alike in every column   |   that copy already (the copies   |                           |                       |
// |   but the key, or alike a version it was   |   taken are kept while rows wait) |                           |                       |
// |   sent with                                |                                   |                           |                       |
// | inserted=2, its message's answer never     | the server may hold ours or not:  | its own key; it goes up   | its own key           |
// |   came, and such a row arrives             |   the row may be another device's |   again, and the server   |                       |
// |                                            |   alike one. The server's row is  |   tells by the rows of    |                       |
// |                                            |   held back, as under its key     |   the upload it answered  |                       |
// | inserted=2, the server's answer named it   | stored, under a key the answer    | as an answered inserted=2 | as it                 |
// |   and it changed here since it left        |   does not tell: still a sent row |   row: its copy's key     |                       |
// | a stand-in (confirmed, its copy lost),     | the copy comes with the download  | goes                      | (none)                |
// |   unchanged and unnamed                    |                                   |                           |                       |
// | a stand-in changed here or named since     | it waits below every server key   | its copy's key, known by  | its copy's key        |
// |                                            |   for its copy                    |   what the server took    |                       |
// | a carried row, same device id, inserted=1  | as a download's inserted=1        | a free key                | that key              |
// | a carried row, same device id, inserted=2  | as a download's inserted=2        | its own key               | its own key           |
// | a carried row under a new device id,       | the copy holds it (as it is, or   | the copy's key, or its    | its row's final key,  |
// |   inserted=2                               |   as it was sent), or it is new   |   own as a new row        |   moved once          |
// | a new row set aside                        | what names it travels with it     | its own key               | its own key           |
// | inserted=1 under a key a download handed   | that download's row holds the key | a free key above every    | that key              |
// |   out that never applied (FetchedKeys)     |   on the server: not ours         |   key it handed out       |                       |
// | inserted=1, a download never applied whose | they are not known: the next      | as the download's clash   | as the clash          |
// |   keys are not known                       |   message only downloads first    |   moves it                |                       |
//
// "Alike" is sameValue column by column (an empty text is NULL to the
// server); a version it was sent with is sameAsSent. The audit columns
// (createdby, modifiedby) are left out (compared): the server may stamp
// them with the user signed in there.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

struct sqlite3;

namespace RowIdentity {

// SQL that holds when the values `a` and `b` (SQL expressions) are the same
// to the server, which stores an empty text of a nullable column as NULL.
QString sameValue(const QString &a, const QString &b);

// SQL that holds when `value` is what a kept version of a sent row (the
// sentrow text `version`, see ravel_localsent) held in `column`.
QString sameAsSent(const QString &value, const QString &version, const QString &column);

// The columns of `table` (its `columns`) that hold a key of `target` (key
// column `targetKey`), each with the condition its rows add (empty when
// none): the references every move of a row follows.
QList<QPair<QString, QString>> references(const QString &target, const QString &targetKey, const QString &table,
                                          const QStringList &columns);

// SQL for a trigger before the server's insert into `table` (key column
// `key`, NEW its row): holds when the row arrives over a local insert of
// another row, which moves to a free key for it (the clash rule).
QString arrivesOverAnother(const QString &table, const QString &key);

// Points the unsent local rows that refer to rows of `table` at their new
// keys, each row once: `moves` maps an old key to its new one, and a row
// moved to a key that is another's old key is not moved again. Only rows
// with unsent changes can refer to a row the server never had. Runs with
// the triggers off.
bool repoint(sqlite3 *handle, const QString &table, const QHash<qint64, qint64> &moves, QString *error = nullptr);

// The references of kept rows outside the synchronised tables (a carry
// file's rows), moved to their rows' copies: every reference once, from the
// key it was kept with, however many rounds of finding copies follow (a
// batch stored a key up moves 9 to 10 and 10 to 11, never 9 to 11). Default
// connection.
class CarriedReferences
{
public:
    // `tables` maps a synchronised table to the SQL name of the table that
    // keeps its rows.
    explicit CarriedReferences(const QHash<QString, QString> &tables);

    // The kept rows that named row `from` of `target` as they were kept name `to`.
    bool move(const QString &target, qint64 from, qint64 to, QString *error = nullptr);

private:
    struct Reference
    {
        QString table; // SQL name of the kept rows
        QString column;
        QString condition;
        QHash<qint64, QList<qint64>> named; // by the key kept: the rows (rowid)
        bool read = false;
    };
    bool read(Reference &r, QString *error);

    QHash<QString, QString> m_tables;
    QHash<QString, QList<Reference>> m_references; // by target
};

// SQL (" AND ...") that holds when the server row of key `key` (an SQL
// expression) of the table `tableLiteral` (an SQL text) is no copy taken
// already by another row of ours (ravel_localcopies): one copy stands for
// one row.
QString copiesTaken(const QString &tableLiteral, const QString &key);

// Whether `column` counts when a copy is known by likeness: not the audit
// columns, which the server may stamp with the user signed in there.
bool compared(const QString &column);

// A sent local insert (inserted=2) and the server row that is its copy.
struct SentCopy
{
    qint64 local = 0;
    qint64 copy = 0;
    qint64 changed = 0; // the columns changed here since it left (0: none)
    bool asSent = false;  // alike a version it was sent with, not the row as it is
    bool answered = true; // the server answered the message that carried it (LocalChanges::markAnswered)
};

// The local inserts a message carried whose answer never came (inserted=2,
// in ravel_localunanswered): table -> keys. Until a message carrying them
// is answered, the server tells one sent again as new only while no
// message of this device names a time after a download that handed out
// its key. False when they cannot be read; none without the record (a
// database of an older build).
bool unansweredRows(sqlite3 *handle, QHash<QString, QSet<qint64>> *out, QString *error = nullptr);

// The copies of the sent local inserts of `table` among its server rows:
// among the rows `arrived` (rowids) when given, else among every row of a
// sent row's creation second, never a copy another row of ours took
// (copiesTaken). One copy each and one local row each, the rows whose
// message the server answered first; a local row alike its copy as it is
// first, then the copy of the lowest key. A pair whose message's answer
// never came (SentCopy::answered false) is no copy: the row waits for what
// the server says of it.
// Costs in proportion to the rows read, not to their product.
bool sentCopies(sqlite3 *handle, const QString &table, const QVector<qint64> *arrived, bool versions,
                QVector<SentCopy> *out, QString *error = nullptr);

} // namespace RowIdentity
