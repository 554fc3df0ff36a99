/*
 * Decides when a row made on this device and a row held by the server are the same one, and moves
 * the keys by which other rows name it. The smaller functions only return SQL text; repoint,
 * CarriedReferences, unansweredRows and sentCopies run statements, on a raw sqlite3 handle or on
 * the default Qt connection. Both movers take their columns from references, in its order, which
 * matters for the history rows. sentCopies finds likely pairs by a cheap text and confirms each
 * with the SQL of sameValue or sameAsSent. The ravel_local* tables supply the state of each local
 * row and are only read here.
 */
#include "rowidentity.h"

#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace RowIdentity {

namespace {

using SyncDatabase::literal;

using SyncDatabase::step;

} // namespace

// IS treats two NULLs as equal and yields 0 or 1, so the whole condition is never NULL and can be
// negated or joined freely. NULL against '' fails the IS but passes the second half; 0 against ''
// fails both.
QString sameValue(const QString &a, const QString &b)
{
    return QStringLiteral("(%1 IS %2 OR (IFNULL(%1, '')='' AND IFNULL(%2, '')=''))").arg(a, b);
}

// The column name is quoted inside the JSON path, so characters such as a dot in it do not split
// the path. A column the version does not hold extracts as NULL and therefore matches a NULL or
// empty value. A blob cannot equal the JSON text directly, so its quote() form is compared: x'01'
// matches the text X'01'.
QString sameAsSent(const QString &value, const QString &version, const QString &column)
{
    const QString sent =
        QStringLiteral("json_extract(%1, %2)").arg(version, literal(QStringLiteral("$.\"%1\"").arg(column)));
    // A blob went as its SQL text.
    return QStringLiteral("(%1 OR (typeof(%2)='blob' AND quote(%2) IS %3))").arg(sameValue(value, sent), value, sent);
}

// The kind of cause a history row names tells which table its cause_id
// keys: 1 a shipment, 2 a stock check, 3 and 4 an order, 5 none. A
// correction (8, 9) raises the count (or, judged again, moves nothing)
// before its shipment's or sale's removal (1, 3, the same location, time,
// user and cause_id) and names that record; it moves first, while the
// removal's key has not. Every other entry names its location (a user's
// adjustment, tags marked sold under any reason, 8 and 9 among them,
// lowering the count, and their correction 7), or 0.
QList<QPair<QString, QString>> references(const QString &target, const QString &targetKey, const QString &table,
                                          const QStringList &columns)
{
    // The text of this condition enters the static map below on the first call only; later calls
    // reuse the conditions built then.
    const QString corrects = CountMovements::isCorrection(QString());
    const auto correction = [&corrects](int cause, int removal) {
        return QStringLiteral("cause=%1 AND %3 AND (location_id, cause_id, created, createdby) IN (SELECT "
                              "location_id, cause_id, created, createdby FROM locationhistory WHERE cause=%2)")
            .arg(QString::number(cause), QString::number(removal), corrects);
    };
    // For one cause_id at most one of these tables applies. A row of cause 8 that is a correction
    // belongs to shipments if a cause 1 row shares its location, key, time and user; without such
    // a row no table claims it. A row of cause 8 that is no correction falls to locations. Within
    // a list the correction stands before the removal, because its subquery compares the two
    // cause_id values and would find no match once the removal had moved.
    static const QHash<QString, QStringList> causes{
        {QStringLiteral("shipments"), {correction(8, 1), QStringLiteral("cause=1")}},
        {QStringLiteral("stockinventory"), {QStringLiteral("cause=2")}},
        {QStringLiteral("orders"), {correction(9, 3), QStringLiteral("cause IN (3, 4)")}},
        {QStringLiteral("locations"),
         {QStringLiteral("cause NOT IN (1, 2, 3, 4, 5) AND NOT (cause IN (8, 9) AND %1)").arg(corrects)}}};
    // A table's own key identifies its rows and is no reference, even when its name fits one of
    // the patterns below.
    const QString ownKey = SyncDatabase::keyColumn(table);
    QList<QPair<QString, QString>> out;
    for (const QString &c : columns) {
        if (c.compare(ownKey, Qt::CaseInsensitive) == 0)
            continue;
        const QString name = c.toLower();
        bool refers = table != target && name == targetKey.toLower();
        // A suffix test: a column with any prefix before quantity_id counts, also within the
        // quantities table itself.
        if (target == QLatin1String("quantities"))
            refers = refers || name.endsWith(QLatin1String("quantity_id"));
        else if (target == QLatin1String("locations"))
            refers = refers || name == QLatin1String("sender") || name == QLatin1String("recipient");
        else if (target == QLatin1String("addresses"))
            refers = refers || name == QLatin1String("billingaddress_id") || name == QLatin1String("shippingaddress_id");
        else if (target == QLatin1String("stockcustomreasons"))
            refers = refers || (table == QLatin1String("stockinventorydiscrepancies") && name == QLatin1String("reason"));
        if (refers)
            out.append({c, QString()});
        else if (table == QLatin1String("locationhistory") && name == QLatin1String("cause_id") && causes.contains(target)) {
            // The same column is listed once per condition, and callers run one statement for each
            // entry. The conditions for one target must therefore not overlap, or a row could be
            // moved twice: 9 to 10 by the first statement and 10 to 11 by the second.
            for (const QString &condition : causes.value(target))
                out.append({c, condition});
        }
    }
    return out;
}

// Usable only inside a trigger, since it names NEW. A row with inserted=2 does not satisfy it,
// because the arriving row may then be that very row.
QString arrivesOverAnother(const QString &table, const QString &key)
{
    const QString k = SyncDatabase::quoted(key);
    // No message carried ours: the server's row is another's, even alike
    // in every column (another device of the same login, the same second).
    return QStringLiteral("EXISTS (SELECT 1 FROM ravel_localchanges WHERE tablename=%1 AND rowkey=NEW.%2 AND inserted=1)")
        .arg(literal(table), k);
}

bool repoint(sqlite3 *handle, const QString &table, const QHash<qint64, qint64> &moves, QString *error)
{
    if (moves.isEmpty())
        return true;
    // One statement per column with the whole map: a row is moved by the
    // key it named before, never by the key it was just given.
    QByteArray map = "{";
    // Builds an object such as {"9":10,"10":11}. JSON keys are text, which is why the UPDATE below
    // casts the column to an integer and then to text before looking it up.
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it) {
        if (map.size() > 1)
            map += ',';
        map += '"' + QByteArray::number(it.key()) + "\":" + QByteArray::number(it.value());
    }
    map += '}';
    const QString keyColumn = SyncDatabase::keyColumn(table);
    // interactionproducts is added by hand, and its rows are judged unsent by the entry of the
    // interaction they belong to, not by one of their own.
    QStringList tables = SyncDatabase::uploadTables();
    tables << QStringLiteral("interactionproducts");
    for (const QString &other : qAsConst(tables)) {
        const QStringList columns = SyncDatabase::columns(other);
        if (columns.isEmpty())
            continue;
        // Any entry in ravel_localchanges counts as unsent, whatever its inserted value; rows
        // without an entry are left alone.
        const QString unsent = other == QLatin1String("interactionproducts")
                                   ? QStringLiteral("interaction_id IN (SELECT rowkey FROM ravel_localchanges WHERE "
                                                    "tablename='interactions')")
                                   : QStringLiteral("%1 IN (SELECT rowkey FROM ravel_localchanges WHERE tablename=%2)")
                                         .arg(SyncDatabase::quoted(SyncDatabase::keyColumn(other)), literal(other));
        // With 9 to 10 and 10 to 11 in the map, a row naming 9 is set to 10 and is not visited
        // again by that statement, whereas one UPDATE per move would carry it on to 11. The WHERE
        // clause limits the update to keys in the map; without it the subquery would set other
        // references to NULL.
        for (const auto &ref : references(table, keyColumn, other, columns)) {
            const QString c = SyncDatabase::quoted(ref.first);
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2=(SELECT m.value FROM json_each(?1) m WHERE m.key=CAST(CAST(%2 AS INTEGER) AS TEXT)) "
                               "WHERE %2 IN (SELECT CAST(key AS INTEGER) FROM json_each(?1)) AND %3%4")
                    .arg(SyncDatabase::quoted(other), c, unsent,
                         ref.second.isEmpty() ? QString() : QStringLiteral(" AND ") + ref.second);
            // No transaction is opened here, so after a failure the columns already updated stay
            // changed unless the caller rolls back.
            if (!step(handle, sql, {map}, error))
                return false;
        }
    }
    return true;
}

CarriedReferences::CarriedReferences(const QHash<QString, QString> &tables)
    : m_tables(tables)
{
}

// Takes a snapshot of which kept rows name which key, before this reference is first updated.
// Later moves work from the snapshot and not from the column, whose values may by then be new
// keys.
bool CarriedReferences::read(Reference &r, QString *error)
{
    r.read = true;
    QSqlQuery q(QSqlDatabase::database());
    // Only values stored as integers are taken; NULL and text references are passed over and stay
    // as they are.
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1)='integer'%3")
                            .arg(SyncDatabase::quoted(r.column), r.table,
                                 r.condition.isEmpty() ? QString() : QStringLiteral(" AND ") + r.condition);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
        return false;
    }
    // Rows are remembered by rowid, so the kept tables must keep their rowids until the last move
    // is done.
    while (q.next())
        r.named[q.value(1).toLongLong()].append(q.value(0).toLongLong());
    return true;
}

// The references to a target are looked up on its first move and cached; each one is read just
// before its own first update. Example: row A names 5 and row B names 6. Moving 5 to 6 updates A;
// moving 6 to 7 then takes only B from the snapshot, although A now holds 6 as well.
bool CarriedReferences::move(const QString &target, qint64 from, qint64 to, QString *error)
{
    auto refs = m_references.find(target);
    if (refs == m_references.end()) {
        QList<Reference> found;
        for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it) {
            QStringList columns;
            QSqlQuery q(QSqlDatabase::database());
            // The kept rows' own columns, which an older schema may have had.
            const int dot = it.value().indexOf(QLatin1Char('.'));
            if (q.exec(QStringLiteral("PRAGMA %1table_info(%2)")
                           .arg(dot < 0 ? QString() : it.value().left(dot + 1), it.value().mid(dot + 1)))) {
                while (q.next())
                    columns << q.value(1).toString();
            }
            // A condition's own look at the table looks at the kept rows.
            for (const auto &ref : references(target, SyncDatabase::keyColumn(target), it.key(), columns))
                found.append({it.value(), ref.first,
                              QString(ref.second).replace(QStringLiteral(" FROM %1 ").arg(it.key()),
                                                          QStringLiteral(" FROM %1 ").arg(it.value())),
                              {}, false});
        }
        // An empty list is stored too, so a target that nothing refers to is not searched for
        // again.
        refs = m_references.insert(target, found);
    }
    for (Reference &r : *refs) {
        // Reading happens inside the loop, one reference after another. A correction's condition
        // compares it with its removal row, so it has to be read before the removal is updated;
        // the order given by references ensures this.
        if (!r.read && !read(r, error))
            return false;
        // Each kept row by the key it was kept with, once.
        const QList<qint64> rows = r.named.take(from);
        if (rows.isEmpty())
            continue;
        QSqlDatabase db = QSqlDatabase::database();
        if (!SyncDatabase::exec(db,
                                QStringLiteral("UPDATE %1 SET %2=? WHERE rowid IN (SELECT value FROM json_each(?))")
                                    .arg(r.table, SyncDatabase::quoted(r.column)),
                                {to, SyncDatabase::keyArray(rows)}, error))
            return false;
    }
    return true;
}

namespace {

// A value as one text that two values the server holds the same share
// (sameValue, sameAsSent): an empty text is NULL, an integer is the real
// it equals, a blob its SQL text. Rows that differ may share it too; the
// pairs it finds are checked with the rule itself.
QString canonical(const QString &value)
{
    // The prefix keeps numbers and texts apart: 5 and 5.0 both give n5.0, while the text '5' gives
    // t5. A blob shares its text with the quoted form in which it was sent. Very large integers
    // can fall together when cast to REAL, one reason why equal texts are only a first hint.
    return QStringLiteral("CASE WHEN IFNULL(%1, '')='' THEN '' WHEN typeof(%1) IN ('integer', 'real') THEN "
                          "'n'||CAST(%1 AS REAL) WHEN typeof(%1)='blob' THEN 't'||quote(%1) ELSE 't'||%1 END")
        .arg(value);
}

// The separator keeps column borders visible, so that 'ab','c' and 'a','bc' differ. Texts can be
// compared only if their values were listed in the same column order.
QString canonicalRow(const QStringList &values)
{
    QStringList parts;
    for (const QString &v : values)
        parts << canonical(v);
    return parts.join(QLatin1String("||char(31)||"));
}

// Reads rows of (key, second number, text) from `sql`, binding `bind` as ?1 when given.
bool readTexts(sqlite3 *handle, const QString &sql, const QByteArray *bind,
               const std::function<void(qint64, qint64, const QByteArray &)> &row, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK && bind)
        rc = sqlite3_bind_text(stmt, 1, bind->constData(), bind->size(), SQLITE_TRANSIENT);
    // A row resets rc to SQLITE_OK to keep the loop going, so it ends on SQLITE_DONE or an error.
    // A failed prepare or bind skips the loop and is reported by the same check below.
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The text is fetched before its byte count, because fetching may convert the value and
        // the count must be that of the converted text. NULL becomes an empty array.
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
        row(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
            QByteArray(text ? text : "", sqlite3_column_bytes(stmt, 2)));
        rc = SQLITE_OK;
    }
    // The message is read before sqlite3_finalize, while it still belongs to this statement's
    // error.
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

} // namespace

bool compared(const QString &column)
{
    return column.compare(QLatin1String("createdby"), Qt::CaseInsensitive) != 0
           && column.compare(QLatin1String("modifiedby"), Qt::CaseInsensitive) != 0;
}

QString copiesTaken(const QString &tableLiteral, const QString &key)
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ravel_localcopies x WHERE x.tablename=%1 AND x.rowkey=%2)")
        .arg(tableLiteral, key);
}

bool unansweredRows(sqlite3 *handle, QHash<QString, QSet<qint64>> *out, QString *error)
{
    out->clear();
    if (!LocalChanges::hasTable(handle, "ravel_localunanswered") || !LocalChanges::hasTable(handle, "ravel_localchanges"))
        return true;
    // The join drops records whose row has no entry any more or is no longer at inserted=2, so
    // leftovers in ravel_localunanswered do no harm.
    const char *sql = "SELECT u.tablename, u.rowkey FROM ravel_localunanswered u JOIN ravel_localchanges c ON "
                      "c.tablename=u.tablename AND c.rowkey=u.rowkey AND c.inserted=2";
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        (*out)[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))].insert(
            sqlite3_column_int64(stmt, 1));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Works in three steps: the sent rows are hashed by their canonical text, each candidate server
// row looks up its text there, and each hit is checked with the exact rule. The confirmed pairs
// are then sorted and dealt out one to one. An empty result with true means that no copy was
// found; false means a query failed.
bool sentCopies(sqlite3 *handle, const QString &table, const QVector<qint64> *arrived, bool versions,
                QVector<SentCopy> *out, QString *error)
{
    out->clear();
    const QStringList columns = SyncDatabase::columns(table);
    const QString keyColumn = SyncDatabase::keyColumn(table);
    const QString t = SyncDatabase::quoted(table);
    const QString k = SyncDatabase::quoted(keyColumn);
    const QString name = literal(table);
    QStringList own, sentValues, candidate, alike, alikeSent, bits;
    bool created = false;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns.at(i);
        if (c.compare(keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        created = created || c.compare(QLatin1String("created"), Qt::CaseInsensitive) == 0;
        const QString q = SyncDatabase::quoted(c);
        // Sets bit i when column i has changed here since this version was sent: a change in
        // column 3 alone gives 8. Columns from 62 on share bit 62, which keeps the mask positive
        // in 64 bits. The audit columns get their bits too, because they are left out only after
        // this step.
        bits << QStringLiteral("((NOT %1) << %2)")
                    .arg(sameAsSent(QStringLiteral("l.") + q, QStringLiteral("v.sentrow"), c))
                    .arg(qMin(i, 62));
        if (!compared(c))
            continue;
        // These lists grow together, so each holds the same columns in the same order, as the
        // comparison of canonical texts requires.
        own << QStringLiteral("l.") + q;
        sentValues << QStringLiteral("json_extract(v.sentrow, %1)").arg(literal(QStringLiteral("$.\"%1\"").arg(c)));
        candidate << QStringLiteral("s.") + q;
        alike << sameValue(QStringLiteral("s.") + q, QStringLiteral("l.") + q);
        alikeSent << sameAsSent(QStringLiteral("s.") + q, QStringLiteral("v.sentrow"), c);
    }
    // With no column to compare, nothing could tell one row from another, so no copy is claimed.
    if (alike.isEmpty())
        return true;

    // The sent rows as they are (version 0) and as each message carried them.
    struct Sent
    {
        qint64 local;
        qint64 version;
    };
    QHash<QByteArray, QVector<Sent>> sent;
    QSet<QByteArray> stamps;
    // One text may belong to several local rows, or to several versions of one row, so each text
    // keeps a list.
    const auto keep = [&](qint64 local, qint64 version, const QByteArray &text) { sent[text].append({local, version}); };
    // Version 0 stands for the row as it is now; any other number is the rowid of a kept version
    // in ravel_localsent. Both queries join the table itself, so an entry whose row is gone yields
    // nothing.
    if (!readTexts(handle,
                   QStringLiteral("SELECT l.%1, 0, %2 FROM ravel_localchanges c JOIN %3 l ON l.%1=c.rowkey WHERE "
                                  "c.tablename=%4 AND c.inserted=2 AND c.rowkey>0")
                       .arg(k, canonicalRow(own), t, name),
                   nullptr, keep, error)
        || (versions
            && !readTexts(handle,
                          QStringLiteral("SELECT l.%1, v.rowid, %2 FROM ravel_localsent v JOIN ravel_localchanges c ON "
                                         "c.tablename=v.tablename AND c.rowkey=v.rowkey AND c.inserted=2 JOIN %3 l ON "
                                         "l.%1=v.rowkey WHERE v.tablename=%4 AND v.rowkey>0")
                              .arg(k, canonicalRow(sentValues), t, name),
                          nullptr, keep, error)))
        return false;
    if (sent.isEmpty())
        return true;

    // The rows that may be copies: server rows, no other local row's; those
    // that arrived when they are known, else those of a sent row's second.
    QString where = QStringLiteral("s.%1>0 AND NOT EXISTS (SELECT 1 FROM ravel_localchanges e WHERE e.tablename=%2 AND "
                                   "e.rowkey=s.%1) AND NOT EXISTS (SELECT 1 FROM ravel_localstandins w WHERE "
                                   "w.tablename=%2 AND w.rowkey=s.%1)%3")
                        .arg(k, name, copiesTaken(name, QStringLiteral("s.") + k));
    QByteArray rowids;
    // A null pointer means the arrivals are unknown, and the search falls back on creation times,
    // or on the whole table if it has no created column. An empty list means that nothing arrived,
    // so there can be no copy.
    if (arrived) {
        if (arrived->isEmpty())
            return true;
        rowids = SyncDatabase::keyArray(*arrived).toUtf8();
        where = QStringLiteral("s.rowid IN (SELECT value FROM json_each(?1)) AND ") + where;
    } else if (created) {
        where += QStringLiteral(" AND s.created IN (SELECT l.created FROM ravel_localchanges c JOIN %1 l ON l.%2=c.rowkey "
                                "WHERE c.tablename=%3 AND c.inserted=2%4)")
                     .arg(t, k, name,
                          versions ? QStringLiteral(" UNION SELECT json_extract(sentrow, '$.created') FROM "
                                                    "ravel_localsent WHERE tablename=%1")
                                         .arg(name)
                                   : QString());
    }
    struct Pair
    {
        qint64 local;
        qint64 copy;
        qint64 version;
    };
    QVector<Pair> pairs;
    if (!readTexts(handle, QStringLiteral("SELECT s.%1, 0, %2 FROM %3 s WHERE %4").arg(k, canonicalRow(candidate), t, where),
                   arrived ? &rowids : nullptr,
                   [&](qint64 copy, qint64, const QByteArray &text) {
                       const auto found = sent.constFind(text);
                       if (found == sent.constEnd())
                           return;
                       for (const Sent &s : *found) {
                           if (s.local != copy)
                               pairs.append({s.local, copy, s.version});
                       }
                   },
                   error))
        return false;
    if (pairs.isEmpty())
        return true;

    // Each pair by the rule itself: alike as it is, or alike a version it
    // was sent with (with the columns changed here since).
    sqlite3_stmt *asIs = nullptr;
    sqlite3_stmt *asSent = nullptr;
    const QString asIsSql = QStringLiteral("SELECT 0 FROM %1 l, %1 s WHERE l.%2=?1 AND s.%2=?2 AND %3")
                                .arg(t, k, alike.join(QLatin1String(" AND ")));
    const QString asSentSql = QStringLiteral("SELECT %4 FROM %1 l, ravel_localsent v, %1 s WHERE l.%2=?1 AND s.%2=?2 AND "
                                             "v.rowid=?3 AND v.tablename=%5 AND v.rowkey=l.%2 AND %3")
                                  .arg(t, k, alikeSent.join(QLatin1String(" AND ")), bits.join(QLatin1String(" | ")), name);
    int rc = sqlite3_prepare_v2(handle, asIsSql.toUtf8().constData(), -1, &asIs, nullptr);
    // Without versions this statement stays null; no pair then has a version other than 0, so it
    // is not needed.
    if (rc == SQLITE_OK && versions)
        rc = sqlite3_prepare_v2(handle, asSentSql.toUtf8().constData(), -1, &asSent, nullptr);
    QVector<SentCopy> found;
    for (int i = 0; rc == SQLITE_OK && i < pairs.size(); ++i) {
        const Pair &p = pairs.at(i);
        sqlite3_stmt *stmt = p.version == 0 ? asIs : asSent;
        if (!stmt)
            continue;
        // The statements are reused for every pair, and a stepped statement must be reset before
        // it takes new bindings.
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, p.local);
        sqlite3_bind_int64(stmt, 2, p.copy);
        if (p.version != 0)
            sqlite3_bind_int64(stmt, 3, p.version);
        rc = sqlite3_step(stmt);
        // A row confirms the pair and carries the mask of changed columns, which is the constant 0
        // for a row compared as it is. SQLITE_DONE means the texts agreed but the exact rule did
        // not; the pair is dropped and the loop goes on.
        if (rc == SQLITE_ROW)
            found.append({p.local, p.copy, sqlite3_column_int64(stmt, 0), p.version != 0});
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(asIs);
    sqlite3_finalize(asSent);
    if (rc != SQLITE_OK)
        return false;
    // The rows whose message's answer never came: the server may hold them
    // or not. A record of an older build has none.
    QSet<qint64> unanswered;
    // The result is not checked: if the table cannot be read, the set stays empty and each pair
    // counts as answered.
    readTexts(handle, QStringLiteral("SELECT rowkey, 0, '' FROM ravel_localunanswered WHERE tablename=%1").arg(name),
              nullptr, [&](qint64 key, qint64, const QByteArray &) { unanswered.insert(key); }, nullptr);
    for (SentCopy &m : found)
        m.answered = !unanswered.contains(m.local);
    // Answered first, alike as it is first, then the lowest key; one copy
    // each, and one local row each.
    std::sort(found.begin(), found.end(), [](const SentCopy &a, const SentCopy &b) {
        // Answered rows choose first, so an unanswered row cannot take a copy that an answered one
        // matches.
        if (a.answered != b.answered)
            return a.answered;
        if (a.local != b.local)
            return a.local < b.local;
        // Only whether something changed counts here, not which columns: the mask is a set of bits
        // and its size has no meaning as a rank.
        if ((a.changed != 0) != (b.changed != 0))
            return a.changed == 0;
        return a.copy < b.copy;
    });
    // Each pair is taken in sorted order unless one of its sides is used up. If locals 12 and 13
    // both match copies 20 and 21, the order is 12-20, 12-21, 13-20, 13-21; the first and last are
    // kept. Unanswered pairs are handed out as well, so callers must look at answered before
    // treating a pair as a copy.
    QSet<qint64> locals, copies;
    for (const SentCopy &m : qAsConst(found)) {
        if (locals.contains(m.local) || copies.contains(m.copy))
            continue;
        locals.insert(m.local);
        copies.insert(m.copy);
        out->append(m);
    }
    return true;
}

} // namespace RowIdentity
