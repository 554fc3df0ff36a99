/*
 * Recomputes what the server's database should hold after a soak run from what the devices
 * journaled, and returns the mismatches as lines of text while adding to the tallies of a Figures.
 * countStart has to be taken before the run's stock movements, because checkMovements builds the
 * expected warehouse counts and history chains on it. checkArea does the same for one area from
 * its sets and tag acts, and checkWrites follows catalogue rows column by column through the
 * journal and the recorded requests. compareDevice and serverDigest read whole tables instead,
 * through the shared serverTables and tableRows. Databases are reached by Qt connection name, so a
 * connection must have been added under that name before a call.
 */
#include "soakcheck.h"

#include "soak/device/soakwrites.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <functional>

namespace SoakCheck {

namespace {

// One server row of a table the soak writes, as checkWrites reads it. For a table without a
// description the version starts with an empty part, so a category of status 0 has the version
// "|0".
struct ServerRow
{
    qint64 id = 0;
    QString version;
    int createdby = 0;
    int modifiedby = 0;
    QHash<QString, QString> columns; // tracked column -> value as text
};

// Accepts a number sent either as JSON text or as a JSON number. A missing key, a null and text
// that is no number all read as 0, so a caller cannot tell them from a real 0.
int intOf(const QJsonValue &v)
{
    return v.isString() ? v.toString().toInt() : v.toInt();
}

// The same for 64-bit keys. A JSON number is held as a double, which is exact for whole numbers up
// to 2^53; a key sent as text is parsed whole.
qint64 keyOf(const QJsonValue &v)
{
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

// The one wording of a journal entry in the faults of checkWrites. The four texts go in through a
// single arg() call, so a percent sequence inside one of them is not filled with another.
QString describe(const QJsonObject &e)
{
    return QStringLiteral("%1 %2 \"%3\" -> \"%4\" by user %5 (device %6 write #%7)")
        .arg(e.value("kind").toString(), e.value("table").toString(), e.value("ident").toString(),
             e.value("version").toString())
        .arg(e.value("user").toInt())
        .arg(e.value("device").toString())
        .arg(e.value("seq").toInt());
}

// Rows of one table that count: the rows of writes nobody may upload stay
// where they were written, and so do the rows that hang on them.
QString countedRows(const QString &table, const QStringList &columns)
{
    // Becomes the quoted SQL pattern 'soak-u-%', which the conditions below share.
    const QString pattern = QStringLiteral("'") + SoakWrites::unauthorisedPrefix() + QStringLiteral("%'");
    QStringList where;
    // In SQL a NULL title gives NULL for NOT LIKE, and WHERE would then drop the row. IFNULL turns
    // it into '' so that an untitled row still counts.
    if (table == QLatin1String("brands") || table == QLatin1String("categories"))
        where << QStringLiteral("IFNULL(title,'') NOT LIKE ") + pattern;
    if (table == QLatin1String("products"))
        where << QStringLiteral("IFNULL(sku,'') NOT LIKE ") + pattern;
    // Other tables with a product_id leave out rows hanging on an unauthorised product. The
    // subquery runs on the connection being read, so a device's rows are judged by the keys in its
    // own products table. A row with a NULL product_id is tested as 0, since NULL NOT IN a filled
    // list would drop it.
    if (table != QLatin1String("products") && columns.contains(QStringLiteral("product_id")))
        where << QStringLiteral("IFNULL(product_id,0) NOT IN (SELECT product_id FROM products WHERE sku LIKE %1)")
                     .arg(pattern);
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

// A table's layout as the server has it; tableRows builds its query from this for the server and
// for a device alike, so the cells of both come in the same order.
struct TableShape
{
    QString name;
    QString key;
    QStringList columns;
};

// Reads the layouts from the server's own schema, so a table added to the server is compared
// without a change here. The order by name also matters: serverDigest hashes the tables in the
// order returned.
QList<TableShape> serverTables(const QString &server)
{
    QList<TableShape> shapes;
    QSqlQuery q(QSqlDatabase::database(server));
    // In LIKE a bare underscore matches any one character; the escaped form makes it a literal
    // underscore, so that a table whose name merely begins with "srv" stays in the list.
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'srv\\_%' ESCAPE '\\' "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'calendar_table' ORDER BY name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString &name : names) {
        TableShape shape{name, QString(), {}};
        QSqlQuery info(QSqlDatabase::database(server));
        info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name));
        while (info.next()) {
            shape.columns << info.value(1).toString();
            // Column 5 of table_info is the column's place in the primary key, counted from 1, and
            // 0 for a column outside it. With a key of several columns this picks the first of
            // them.
            if (info.value(5).toInt() == 1)
                shape.key = info.value(1).toString();
        }
        // A table that declares no primary key is keyed by its first column, because tableRows
        // needs some column to pair rows by.
        if (shape.key.isEmpty() && !shape.columns.isEmpty())
            shape.key = shape.columns.first();
        shapes << shape;
    }
    return shapes;
}

// Key -> the row's cells as text, on one connection.
bool tableRows(const QString &connection, const TableShape &shape, QMap<QString, QString> *rows, QString *error)
{
    // quote() writes a cell as an SQL literal, which keeps NULL, '' and 0 apart from each other
    // and the number 1 apart from the text '1'. It also keeps the joined row from turning NULL: in
    // SQLite one NULL operand of || makes the whole result NULL.
    QStringList cells;
    for (const QString &c : shape.columns)
        cells << QStringLiteral("quote(\"%1\")").arg(c);
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT quote(\"%1\"), %2 FROM \"%3\"%4")
                            .arg(shape.key, cells.join(QStringLiteral(" || ' | ' || ")), shape.name,
                                 countedRows(shape.name, shape.columns));
    // A table the connection does not have ends here, with the database's message in *error and
    // *rows as it was; compareDevice reports that as a fault of its own.
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        rows->insert(q.value(0).toString(), q.value(1).toString());
    return true;
}

// An upload that stopped after the page of a product's warehouse count and
// before its lines: the count moved without its line, which landed with the
// device's next request carrying lines of the product (`own`, as old and new
// figures), moving it by `moved`. `others`: the lines of the product another
// device first wrote between the two. The first of those starts off by
// `moved` from the line before it, and the landed line, which ends at the
// count, off by -`moved`: those two breaks are the window's, once each.
struct CutWindow
{
    int product = 0;
    int moved = 0;
    QSet<QPair<int, int>> others;
    // The figures of the landed line or lines, as (old, new) pairs; checkMovements accepts a break
    // only at a line whose two figures are in one of these sets.
    QSet<QPair<int, int>> own;
    // Set by checkMovements once it has met the break, so that a second break of the same size at
    // the same product is reported.
    bool otherSeen = false;
    bool ownSeen = false;
};

// Finds the windows in two passes over the recorded requests. The first gathers the stored history
// lines, the pages that carried the warehouse's counts and the uploads that were completed. The
// second takes each count page of an upload that was not completed and looks for the same device's
// next request with warehouse lines of that product. A page without such a request gives no
// window.
QVector<CutWindow> cutWindows(const QString &server, const QJsonArray &requests)
{
    QSqlQuery set(QSqlDatabase::database(server));
    set.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=?"));
    set.addBindValue(SoakWrites::movementLocation());
    const qint64 warehouseSet = set.exec() && set.next() ? set.value(0).toLongLong() : -1;
    static const QRegularExpression page(QStringLiteral("^syncapi/syncupload/(\\d+)$"));
    static const QRegularExpression complete(QStringLiteral("^syncapi/synccomplete/(\\d+)$"));
    // A history line as one request carried it. index is the request's place in the recording and
    // serves as the clock here; local is the key the device gave the line, which means something
    // only together with device.
    struct Line
    {
        int index;
        qint64 device;
        qint64 local;
        int product;
        int from;
        int to;
    };
    QList<Line> lines;
    QSet<QString> completed;
    struct Count
    {
        int index;
        qint64 device;
    };
    QHash<QString, QHash<int, Count>> counted; // upload -> product -> its count page
    QHash<QPair<qint64, qint64>, int> entryLocation; // (device, entry) -> location
    QHash<QPair<qint64, qint64>, qint64> lineEntry;  // (device, line) -> entry
    for (int i = 0; i < requests.size(); ++i) {
        const QJsonObject request = requests.at(i).toObject();
        const QString path = request.value("path").toString();
        // The outcome's first word names the task the server carried out; whatever follows the
        // first space is ignored.
        const QString task = request.value("outcome").toString().section(QLatin1Char(' '), 0, 0);
        const QJsonObject message = request.value("message").toObject();
        const qint64 device = keyOf(message.value("device_id"));
        const QRegularExpressionMatch done = complete.match(path);
        if (done.hasMatch() && task == QLatin1String("syncuploadcomplete"))
            completed.insert(done.captured(1));
        const QRegularExpressionMatch sent = page.match(path);
        // Lines are accepted from two kinds of request: a page of a numbered upload, and a request
        // recorded without a path whose task was "sync". Anything else, a failed page among them,
        // stored nothing that could explain a break.
        const bool stored = (sent.hasMatch() && task == QLatin1String("syncuploaddata"))
                            || (path.isEmpty() && task == QLatin1String("sync"));
        if (!stored)
            continue;
        const QJsonObject data = message.value("syncdata").toObject();
        for (const QJsonValue &row : data.value("locationhistory").toArray())
            entryLocation.insert({device, keyOf(row.toObject().value("locationhistory_id"))},
                                 intOf(row.toObject().value("location_id")));
        for (const QJsonValue &v : data.value("locationhistoryproducts").toArray()) {
            const QJsonObject row = v.toObject();
            lines << Line{i, device, keyOf(row.value("locationhistoryproduct_id")),
                          intOf(row.value("product_id")), intOf(row.value("old_quantity")),
                          intOf(row.value("new_quantity"))};
            lineEntry.insert({device, keyOf(row.value("locationhistoryproduct_id"))},
                             keyOf(row.value("locationhistory_id")));
        }
        // Only a numbered upload can be looked up among the completed ones, so a count page is
        // remembered for that kind alone. Its lines have already been collected above.
        if (!sent.hasMatch())
            continue;
        for (const QJsonValue &row : data.value("quantityproducts").toArray())
            if (keyOf(row.toObject().value("quantity_id")) == warehouseSet) {
                QHash<int, Count> &products = counted[sent.captured(1)];
                const int product = intOf(row.toObject().value("product_id"));
                // The first page with the product's count is the one that moved it. Keeping a
                // later page's index would shorten the window and lose lines another device wrote
                // early in it.
                if (!products.contains(product))
                    products.insert(product, {i, device});
            }
    }
    // A line of an entry known elsewhere than the warehouse is not the warehouse's.
    const auto atWarehouse = [&entryLocation, &lineEntry](const Line &l) {
        // Goes from the line to its entry and from the entry to its location, both under the
        // device's own keys. An entry whose location was in no stored request is taken as the
        // warehouse's.
        const auto location = entryLocation.constFind({l.device, lineEntry.value({l.device, l.local})});
        return location == entryLocation.constEnd() || location.value() == SoakWrites::movementLocation();
    };
    // A device may send a line again. The first request that held it dates the line, so a repeat
    // inside a window does not pass for a new line there.
    QHash<QPair<qint64, qint64>, int> firstWritten; // (device, line) -> request
    for (const Line &l : qAsConst(lines))
        if (!firstWritten.contains({l.device, l.local}))
            firstWritten.insert({l.device, l.local}, l.index);
    QVector<CutWindow> windows;
    // An upload that was completed brought its lines along with its counts, so it leaves no gap to
    // explain.
    for (auto upload = counted.constBegin(); upload != counted.constEnd(); ++upload) {
        if (completed.contains(upload.key()))
            continue;
        for (auto p = upload.value().constBegin(); p != upload.value().constEnd(); ++p) {
            const Count count = p.value();
            int landed = -1;
            CutWindow w;
            w.product = p.key();
            // The lines stand in request order. The first match after the count page fixes the
            // landing request, and the first match from a later request ends the search. Several
            // lines in the landing request add up: 9 to 8 and 8 to 7 make moved -2.
            for (const Line &l : qAsConst(lines)) {
                if (l.index <= count.index || l.device != count.device || l.product != w.product || !atWarehouse(l))
                    continue;
                if (landed >= 0 && l.index != landed)
                    break;
                landed = l.index;
                w.moved += l.to - l.from;
                w.own.insert({l.from, l.to});
            }
            if (landed < 0)
                continue;
            // Lines of other devices count only if first written strictly between the count page
            // and the landing, for just these were written on top of a count whose own line was
            // not there yet.
            for (const Line &l : qAsConst(lines)) {
                const int first = firstWritten.value({l.device, l.local});
                if (l.device != count.device && l.product == w.product && first > count.index && first < landed
                    && atWarehouse(l))
                    w.others.insert({l.from, l.to});
            }
            windows << w;
        }
    }
    return windows;
}

} // namespace

// Reads a file of one JSON object a line, in file order, which the checks rely on as the order of
// acts. A file that cannot be opened gives an empty list. Blank lines are skipped, while a line
// that does not parse comes back as an empty object.
QList<QJsonObject> readJournal(const QString &path)
{
    QList<QJsonObject> entries;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty())
            entries << QJsonDocument::fromJson(line).object();
    }
    return entries;
}

// Must run before the soak moves any stock: checkMovements starts from these totals and looks only
// at history lines whose key is above lastLine. Taken later, it would count movements twice and
// hide their lines.
CountStart countStart(const QString &server)
{
    CountStart start;
    QSqlQuery q(QSqlDatabase::database(server));
    // Every product it holds: a product trashed on the way leaves its place
    // among the moved ones to the next.
    q.prepare(QStringLiteral("SELECT qp.product_id, qp.total FROM quantityproducts qp JOIN locations l ON "
                             "l.quantity_id=qp.quantity_id WHERE l.location_id=?"));
    q.addBindValue(SoakWrites::movementLocation());
    if (q.exec())
        while (q.next())
            start.totals.insert(q.value(0).toInt(), q.value(1).toInt());
    // An empty history gives 0, so that every line with a positive key then counts as new.
    if (q.exec(QStringLiteral("SELECT IFNULL(MAX(locationhistoryproduct_id), 0) FROM locationhistoryproducts")) && q.next())
        start.lastLine = q.value(0).toLongLong();
    return start;
}

namespace {

// Where a tag's item is after its acts: 'W' the warehouse, 'P' packed, 'S'
// sold, '-' nowhere yet.
QChar whereAfter(const QList<QJsonObject> &events)
{
    // The events must come in the order they were made, since each step depends on the last.
    // Packing works only from the warehouse and a return only from packed, while a sale works from
    // anywhere. So made, packed, returned ends at 'W', and made, sold, returned stays at 'S'.
    QChar at = QLatin1Char('-');
    for (const QJsonObject &e : events) {
        const QString what = e.value("event").toString();
        if (what == QLatin1String("made"))
            at = QLatin1Char('W');
        else if (what == QLatin1String("sold"))
            at = QLatin1Char('S');
        else if (what == QLatin1String("packed") && at == QLatin1Char('W'))
            at = QLatin1Char('P');
        else if (what == QLatin1String("returned") && at == QLatin1Char('P'))
            at = QLatin1Char('W');
    }
    return at;
}

// The EPCs of the live tag rows of a set on the server.
QSet<QString> liveTags(const QString &server, qint64 set)
{
    QSet<QString> epcs;
    QSqlQuery q(QSqlDatabase::database(server));
    q.prepare(QStringLiteral("SELECT t.epc FROM quantitytags qt JOIN productinstances pi ON "
                             "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                             "t.transponder_id=pi.transponder_id WHERE qt.quantity_id=? AND qt.status=0"));
    q.addBindValue(set);
    // A query that fails gives the same empty set as a set without live tags.
    if (q.exec())
        while (q.next())
            epcs.insert(q.value(0).toString());
    return epcs;
}

// Binds the values in the order of the question marks and reads one number. A failed query gives
// -1, which no real count equals, so a caller that compares for equality reports it instead of
// passing it.
int serverCount(const QString &server, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(server));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Takes the tag, a location and a flag. With the flag 1 it counts the tag's live rows at that
// location, with 0 those at other locations. Locations whose quantity_id is 0 have no set and are
// left out of both.
const char *const kLiveAt = "SELECT COUNT(*) FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id "
                            "AND l.quantity_id<>0 JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                            "JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE t.epc=? AND qt.status=0 AND "
                            "(l.location_id=?)=?";

} // namespace

// Works out each product's expected count as its latest set, or its start total without one, plus
// what moved since, and compares that with the server's count. The sum in `moved` is built in
// stages: plain movements, tags that came or went, hand-counted units that left, and corrections
// at a count of zero. Afterwards the history lines are walked as a chain, and products nothing
// moved are held to their start. The acts of each tag in `tags` must be in the order made.
QStringList checkMovements(const QString &server, const CountStart &start, const QList<QJsonObject> &journaled,
                           const QJsonArray &requests, Figures *figures, const QList<QJsonObject> &tags)
{
    QStringList faults;
    // Not const, because the chain walk further down marks the breaks of a window as used.
    QVector<CutWindow> cuts = cutWindows(server, requests);
    // A movement names the product by the key its device held; a product
    // made on a device may be stored under another key by its upload: the
    // server's key is the one of the product with its identity.
    QList<QJsonObject> movements;
    {
        QSqlQuery key(QSqlDatabase::database(server));
        key.prepare(QStringLiteral("SELECT product_id FROM products WHERE sku=?"));
        // Each entry is copied so that its product key can be replaced. Everything below works on
        // these copies; an entry without a sku, or whose sku the server does not have, keeps the
        // device's key.
        for (QJsonObject m : journaled) {
            const QString sku = m.value("sku").toString();
            if (!sku.isEmpty()) {
                key.addBindValue(sku);
                if (key.exec() && key.next())
                    m.insert(QStringLiteral("product"), key.value(0).toInt());
                key.finish();
            }
            movements << m;
        }
    }
    // A check's scan counts only once the check is complete on the server:
    // its count is then a set of every product as of the scan, 0 for what
    // the scan did not find. A check is known by its creation stamp, the
    // same on every copy.
    QHash<QString, QList<QJsonObject>> scans;
    // One scan is journaled as several entries, one for a product. They are gathered by device and
    // creation stamp, so scans of two devices with the same stamp stay apart.
    for (const QJsonObject &m : movements)
        if (m.contains("scan"))
            scans[m.value("device").toString() + QLatin1Char('|') + m.value("scan").toString()] << m;
    // A scan whose check the server holds complete. t is the scan's time, not the completion's,
    // and confirmed is the key of the set the server made of it.
    struct Scan
    {
        qint64 t = 0;
        QHash<int, int> counted;
        qint64 confirmed = 0;
    };
    QList<Scan> completed;
    QSet<int> universe;
    // Collects the products a completed check speaks for. It has to be filled from the start
    // totals, the scans and the movements before the checks are offered as sets, or a product
    // missing from a scan would not get its 0.
    for (auto it = start.totals.constBegin(); it != start.totals.constEnd(); ++it)
        universe.insert(it.key());
    for (auto it = scans.constBegin(); it != scans.constEnd(); ++it) {
        const QString created = it.value().first().value("scan").toString();
        QSqlQuery c(QSqlDatabase::database(server));
        c.prepare(QStringLiteral("SELECT stockinventory_id, status, confirmedquantity_id FROM stockinventory WHERE "
                                 "location_id=? AND created=? AND status<>0 AND IFNULL(area_id, 0)=0"));
        c.addBindValue(SoakWrites::movementLocation());
        c.addBindValue(created);
        QList<QPair<qint64, qint64>> done;
        if (c.exec())
            while (c.next())
                if (c.value(1).toInt() == 8)
                    done.append({c.value(0).toLongLong(), c.value(2).toLongLong()});
        // A check that is not complete sets nothing, so its scan is dropped here and the movements
        // around it count as usual.
        if (done.isEmpty())
            continue;
        Scan scan;
        scan.t = qint64(it.value().first().value("t").toDouble());
        scan.confirmed = done.first().second;
        for (const QJsonObject &m : it.value()) {
            scan.counted.insert(intOf(m.value("product")), intOf(m.value("set")));
            universe.insert(intOf(m.value("product")));
        }
        ++figures->checksCompleted;
        // The server's confirmed set holds what the scan counted.
        QHash<int, int> confirmed;
        c.prepare(QStringLiteral("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id=? GROUP BY "
                                 "product_id HAVING SUM(total)<>0"));
        c.addBindValue(done.first().second);
        if (c.exec())
            while (c.next())
                confirmed.insert(c.value(0).toInt(), c.value(1).toInt());
        // Products scanned as 0 are left out, as the query leaves out sums of 0, so that a zero
        // and an absent row compare as equal. A scan of 3 of product 7 and 0 of product 9 wants
        // just {7: 3}.
        QHash<int, int> want;
        for (auto p = scan.counted.constBegin(); p != scan.counted.constEnd(); ++p)
            if (p.value() != 0)
                want.insert(p.key(), p.value());
        // More than one complete check with the stamp is a fault too, even when the first one's
        // set agrees with the scan.
        if (done.size() != 1 || confirmed != want) {
            ++figures->checkSetsOff;
            faults << QStringLiteral("the check of the warehouse scanned at %1 on %2 is complete on the server %3 "
                                     "times, its confirmed set unlike its scan")
                          .arg(created, it.value().first().value("device").toString())
                          .arg(done.size());
        }
        completed << scan;
    }
    // Every other check of the warehouse the server holds complete is one a
    // device scanned.
    {
        // Inside this block the name hides the parameter `journaled`. It holds the creation stamps
        // of the scans, whether or not their checks were completed.
        QSet<QString> journaled;
        for (const QList<QJsonObject> &entries : qAsConst(scans))
            journaled.insert(entries.first().value("scan").toString());
        QSqlQuery c(QSqlDatabase::database(server));
        // (The area's checks are counted apart.)
        c.prepare(QStringLiteral("SELECT stockinventory_id, created FROM stockinventory WHERE location_id=? AND status=8 "
                                 "AND IFNULL(area_id, 0)=0"));
        c.addBindValue(SoakWrites::movementLocation());
        if (c.exec())
            while (c.next())
                if (!journaled.contains(c.value(1).toString())) {
                    ++figures->checkSetsOff;
                    faults << QStringLiteral("check %1 of the warehouse, created at %2, is complete on the server, "
                                             "though no device scanned it then")
                                  .arg(c.value(0).toLongLong())
                                  .arg(c.value(1).toString());
                }
    }
    // The latest set of each product by the true clock wins (typed totals
    // and completed checks' counts); every movement made after it stays on
    // top of it, whichever reached the server first.
    struct Set
    {
        // Lies before any real time, so the first offer for a product always replaces it.
        qint64 t = -1;
        int value = 0;
    };
    QHash<int, Set> lastSet;
    // Only a strictly later time replaces a set. When times are equal the first offer stays, and
    // typed totals are offered before the checks' counts.
    const auto offer = [&lastSet](int product, qint64 t, int value) {
        Set &set = lastSet[product];
        if (t > set.t)
            set = {t, value};
    };
    for (const QJsonObject &m : movements)
        if (m.contains("set") && !m.contains("scan"))
            offer(intOf(m.value("product")), qint64(m.value("t").toDouble()), intOf(m.value("set")));
    for (const QJsonObject &m : movements)
        universe.insert(intOf(m.value("product")));
    // A completed check sets every product of the universe, with 0 for those its scan did not
    // count. This is why movements are added to the universe first.
    for (const Scan &scan : qAsConst(completed))
        for (const int product : qAsConst(universe))
            offer(product, scan.t, scan.counted.value(product, 0));
    // Units moved since each product's deciding set. With a start of 20, a movement of -2 at time
    // 90, a typed total of 12 at time 100 and +5 at time 110, the -2 is already inside the 12 and
    // drops out: moved is 5 and the expected count 17. A movement at the very time of the set
    // counts on top of it.
    QHash<int, int> moved;
    for (const QJsonObject &m : movements) {
        const int product = intOf(m.value("product"));
        if (m.contains("scan"))
            continue;
        // Counts typed totals as movements, since it comes before they are skipped, but not the
        // lines of a scan.
        ++figures->movements;
        if (m.contains("set"))
            continue;
        const auto set = lastSet.constFind(product);
        if (set == lastSet.constEnd() || qint64(m.value("t").toDouble()) >= set->t)
            moved[product] += intOf(m.value("moved"));
    }
    // Adding 0 creates the entry for a product that was set but not moved. The final comparison
    // goes over `moved`, so without this the product would be held to its start total as one
    // nothing touched.
    for (auto it = lastSet.constBegin(); it != lastSet.constEnd(); ++it)
        moved[it.key()] += 0;
    // The tags: what the latest complete check found, and where each is
    // since, for a tag that moved after it.
    QMap<QString, QList<QJsonObject>> byTag;
    // Placing a tag in an area and taking it out leave the warehouse's count alone; checkArea
    // deals with those two acts.
    for (const QJsonObject &e : tags)
        if (e.value("event").toString() != QLatin1String("placed") && e.value("event").toString() != QLatin1String("areaout"))
            byTag[e.value("epc").toString()] << e;
    // Points into `completed`, which must not change from here on. It stays null when no check was
    // completed, and then no tag counts as found.
    const Scan *latest = nullptr;
    for (const Scan &scan : qAsConst(completed))
        if (!latest || scan.t > latest->t)
            latest = &scan;
    const QSet<QString> found = latest ? liveTags(server, latest->confirmed) : QSet<QString>();
    // The tags the latest check missed that were there then and are gone
    // since, by product: its figure above its found tags (units counted by
    // hand) may be any of them.
    QHash<int, int> missedGone;
    for (auto it = byTag.constBegin(); it != byTag.constEnd(); ++it) {
        const QString &epc = it.key();
        const int product = intOf(it.value().first().value("product"));
        // Whether the tag's own acts decide where it should be, instead of the latest check.
        // Without any check they always do; with one, a single act at or after the scan is enough.
        bool after = !latest;
        QList<QJsonObject> before; // its acts before the latest check
        for (const QJsonObject &e : it.value()) {
            const bool since = latest && qint64(e.value("t").toDouble()) >= latest->t;
            after = after || since;
            if (latest && !since)
                before << e;
        }
        const QChar at = whereAfter(it.value());
        const bool wasFound = found.contains(epc);
        // A tag with an act since the check is live if its acts leave it at the warehouse. One
        // without is live exactly if the check found it, whatever its acts before the check say,
        // because the check replaced them.
        const bool live = after ? at == QLatin1Char('W') : wasFound;
        ++figures->tags;
        // Moves the count by the change since the check: -1 for a found tag that has left, +1 for
        // one that has come, 0 for one that is as the check had it. Without a check nothing was
        // found, so a tag at the warehouse adds 1 to the start total.
        moved[product] += int(live) - int(wasFound);
        // Such a tag changed nothing in the line above, being neither found nor live, yet the
        // check's figure may have held it as a unit counted by hand. It is noted for the step
        // after this loop.
        if (latest && !wasFound && at != QLatin1Char('W') && whereAfter(before) == QLatin1Char('W'))
            ++missedGone[product];
        const int here = serverCount(server, QString::fromLatin1(kLiveAt), {epc, SoakWrites::movementLocation(), 1});
        const int elsewhere = serverCount(server, QString::fromLatin1(kLiveAt), {epc, SoakWrites::movementLocation(), 0});
        const int sold = serverCount(server, QStringLiteral("SELECT COUNT(*) FROM transponders t JOIN productinstances "
                                                            "pi ON pi.transponder_id=t.transponder_id WHERE t.epc=? AND "
                                                            "(t.status<>0 OR pi.status<>0)"),
                                     {epc});
        QStringList acts;
        for (const QJsonObject &e : it.value())
            acts << e.value("event").toString() + QLatin1Char('@') + e.value("device").toString();
        // Three things have to agree: exactly one live row at the warehouse or none, as expected;
        // no live row at any other location; and a sold mark on the tag or its item if, and only
        // if, its acts end in a sale.
        if (here != int(live) || elsewhere != 0 || (sold > 0) != (at == QLatin1Char('S'))) {
            ++figures->tagRowsOff;
            faults << QStringLiteral("tag %1 of product %2 (%3; %4 the latest check): %5 live rows at the warehouse, "
                                     "want %6; %7 live elsewhere; reads %8 on the server, its item %9")
                          .arg(epc)
                          .arg(product)
                          .arg(acts.join(QLatin1Char(' ')),
                               !latest ? QStringLiteral("no check") : after ? QStringLiteral("moved after")
                                                                   : wasFound ? QStringLiteral("found by")
                                                                              : QStringLiteral("missed by"))
                          .arg(here)
                          .arg(int(live))
                          .arg(elsewhere)
                          .arg(sold > 0 ? QStringLiteral("sold") : QStringLiteral("unsold"),
                               at == QLatin1Char('S')   ? QStringLiteral("sold")
                               : at == QLatin1Char('P') ? QStringLiteral("packed")
                                                        : QStringLiteral("at the warehouse"));
        }
    }
    // The latest check's live tags of a product in its confirmed set.
    const auto foundTags = [&](int product) {
        // Reads latest without a test, so it may be called only when a check was completed. Both
        // uses keep to that: missedGone stays empty without one, and the walk below stands under
        // its own condition.
        return serverCount(server, QStringLiteral("SELECT COUNT(DISTINCT qt.productinstance_id) FROM quantitytags qt "
                                                  "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                                                  "WHERE qt.quantity_id=? AND qt.status=0 AND pi.product_id=?"),
                           {latest->confirmed, product});
    };
    // A unit counted by hand is a tag the scan missed as far as the figure
    // exceeds its found tags: as many of those gone since come off it,
    // never more than that excess (the rest it never held).
    for (auto it = missedGone.constBegin(); it != missedGone.constEnd(); ++it) {
        // When a typed total is later than the check, the count no longer rests on the check's
        // figure, and its hand-counted units do not matter.
        const auto set = lastSet.constFind(it.key());
        if (set == lastSet.constEnd() || set->t != latest->t)
            continue;
        // A figure of 5 with 3 found tags holds 2 units counted by hand. If 4 missed tags have
        // gone since, only 2 come off; if 1 has gone, 1 comes off.
        moved[it.key()] -= qMin(it.value(), qMax(0, set->value - foundTags(it.key())));
    }
    // A tag that leaves a count of none (the latest check's figure and
    // what moved after it, in the order made) is first corrected up to it,
    // as the sales and order pages and the shipment page do: its leaving
    // moves nothing. Walked from the check's figure where that is the
    // product's latest set.
    if (latest) {
        // One event of the walk, either a plain movement or a tag's act. An empty epc marks a
        // movement, and moved is used for that kind alone.
        struct Step
        {
            qint64 t;
            int product;
            int moved;       // a movement's units
            QString epc;     // else a tag's act
            QString event;
        };
        QVector<Step> steps;
        for (const QJsonObject &m : movements)
            if (!m.contains("scan") && !m.contains("set") && qint64(m.value("t").toDouble()) >= latest->t)
                steps.append({qint64(m.value("t").toDouble()), intOf(m.value("product")), intOf(m.value("moved")),
                              QString(), QString()});
        QHash<QString, QChar> at;     // where each tag is as the walk goes
        QHash<QString, bool> counted; // whether the count holds it
        // Splits each tag's acts at the check: later ones become steps, earlier ones give the
        // place where the tag stood when the walk begins. Whether the count holds the tag at that
        // point depends on the check having found it, not on its place.
        for (auto it = byTag.constBegin(); it != byTag.constEnd(); ++it) {
            QList<QJsonObject> before;
            for (const QJsonObject &e : it.value()) {
                if (qint64(e.value("t").toDouble()) >= latest->t)
                    steps.append({qint64(e.value("t").toDouble()), intOf(e.value("product")), 0, it.key(),
                                  e.value("event").toString()});
                else
                    before << e;
            }
            at.insert(it.key(), whereAfter(before));
            counted.insert(it.key(), found.contains(it.key()));
        }
        // The sort must be stable. Acts with equal times keep the order they were appended in, so
        // the acts of one tag are not swapped and a movement goes before a tag's act of the same
        // time.
        std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.t < b.t; });
        QHash<int, int> count, hand; // by product: the walked count; units counted by hand left to go
        QSet<int> walked;
        // Only products whose deciding set is the latest check are walked, for only there is the
        // count known at the moment the walk begins. Steps of other products are passed over
        // below.
        for (auto it = lastSet.constBegin(); it != lastSet.constEnd(); ++it) {
            if (it->t != latest->t)
                continue;
            walked.insert(it.key());
            count.insert(it.key(), it->value);
            hand.insert(it.key(), qMax(0, it->value - foundTags(it.key())));
        }
        for (const Step &s : qAsConst(steps)) {
            if (!walked.contains(s.product))
                continue;
            int &c = count[s.product];
            if (s.epc.isEmpty()) {
                c += s.moved;
                continue;
            }
            QChar &where = at[s.epc];
            bool &holds = counted[s.epc];
            // A newly made tag enters the count from here on, so a later sale takes it off as one
            // the count holds, though the check could not have found it.
            if (s.event == QLatin1String("made")) {
                where = QLatin1Char('W');
                holds = true;
                ++c;
            } else if (s.event == QLatin1String("returned") && where == QLatin1Char('P')) {
                where = QLatin1Char('W');
                holds = true;
                ++c;
            } else if (s.event == QLatin1String("sold") || s.event == QLatin1String("packed")) {
                // Only an item standing at the warehouse takes a unit with it. One that is sold
                // after being packed becomes 'S' but was already taken off when it was packed, so
                // the count is left as it is.
                const bool leaves = where == QLatin1Char('W');
                if (s.event == QLatin1String("sold") || leaves)
                    where = QLatin1Char(s.event == QLatin1String("sold") ? 'S' : 'P');
                if (!leaves)
                    continue;
                // A missed tag is in the count only as a unit counted by
                // hand, and only one that stays gone.
                const bool held = holds
                                  || (hand.value(s.product) > 0 && whereAfter(byTag.value(s.epc)) != QLatin1Char('W'));
                // The tag uses up one of the units counted by hand, so that no more missed tags
                // leave than the figure exceeded the found ones, the same limit as in the
                // missedGone step.
                if (!holds && held)
                    --hand[s.product];
                holds = false;
                // A tag the count never held leaves it unchanged, and nothing was taken off
                // `moved` for it either.
                if (!held)
                    continue;
                // The tag's leaving already stands as -1 in `moved`, and here it has to be undone.
                // Say the check counted 1, a found tag, then a movement of -1 brought the count to
                // 0 and the tag was sold. Movement and tag make -2; this adds 1, so the expected
                // count is 1 - 1 = 0 and not -1.
                if (c == 0)
                    ++moved[s.product]; // corrected up to the tag first
                else
                    --c;
            }
        }
    }
    QSqlQuery q(QSqlDatabase::database(server));
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it) {
        const int product = it.key();
        const auto set = lastSet.constFind(product);
        // A set replaces the start total altogether; a product that was not there at the start and
        // has no set begins at 0.
        const int first = set != lastSet.constEnd() ? set->value : start.totals.value(product);
        const int expected = first + it.value();
        q.prepare(QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                                 "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?"));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(product);
        // -1 stands for a query that failed. It is then reported as a count that is off, unless
        // the expected count is itself -1.
        const int total = q.exec() && q.next() ? q.value(0).toInt() : -1;
        if (total != expected) {
            ++figures->countsOff;
            faults << QStringLiteral("the warehouse's count of product %1 is %2 on the server, its movements make it "
                                     "%3 (%4 %5)")
                          .arg(product)
                          .arg(total)
                          .arg(expected)
                          .arg(first)
                          .arg(it.value() < 0 ? QString::number(it.value()) : QStringLiteral("+%1").arg(it.value()));
        }
        // Reads the lines written since the start in the order the server stored them. A line has
        // to begin at the figure the one before it ended at.
        q.prepare(QStringLiteral("SELECT lp.locationhistoryproduct_id, lp.old_quantity, lp.new_quantity FROM "
                                 "locationhistoryproducts lp JOIN locationhistory h ON "
                                 "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND lp.product_id=? "
                                 "AND lp.locationhistoryproduct_id>? ORDER BY lp.locationhistoryproduct_id"));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(product);
        q.addBindValue(start.lastLine);
        // The chain begins at the start total even where a later set decides the count, because
        // the lines have to lead from the one to the other without a gap.
        int at = start.totals.value(product);
        if (q.exec()) {
            while (q.next()) {
                const int from = q.value(1).toInt();
                const int to = q.value(2).toInt();
                bool cut = false;
                // Looks for a window that explains the break. The first test passes over lines
                // without a break, ends the matter once one window has taken it, and skips windows
                // of other products or of no net movement, which cause no break.
                for (CutWindow &w : cuts) {
                    if (from == at || cut || w.product != product || w.moved == 0)
                        continue;
                    if (!w.otherSeen && from - at == w.moved && w.others.contains({from, to}))
                        cut = w.otherSeen = true;
                    else if (!w.ownSeen && at - from == w.moved && w.own.contains({from, to}))
                        cut = w.ownSeen = true;
                }
                if (cut) {
                    ++figures->cutChains;
                } else if (from != at) {
                    ++figures->brokenChains;
                    faults << QStringLiteral("history line %1 of product %2 at the warehouse starts at %3, the line "
                                             "before it ended at %4")
                                  .arg(q.value(0).toLongLong())
                                  .arg(product)
                                  .arg(q.value(1).toInt())
                                  .arg(at);
                }
                // Goes on from where this line ended even after a break, so that one gap is
                // reported once and not again at every line that follows.
                at = q.value(2).toInt();
            }
        }
        // The last line must end at the count the server holds. This also catches a count that
        // changed without any line after it.
        if (at != total) {
            ++figures->brokenChains;
            faults << QStringLiteral("the history of product %1 at the warehouse ends at %2, its count is %3")
                          .arg(product)
                          .arg(at)
                          .arg(total);
        }
    }
    // What nothing moved keeps its count (trashed products' among them).
    for (auto it = start.totals.constBegin(); it != start.totals.constEnd(); ++it) {
        // Products with an entry in `moved`, an entry of 0 included, were compared above.
        if (moved.contains(it.key()))
            continue;
        q.prepare(QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                                 "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?"));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(it.key());
        const int total = q.exec() && q.next() ? q.value(0).toInt() : -1;
        if (total != it.value()) {
            ++figures->countsOff;
            faults << QStringLiteral("the warehouse's count of product %1, which nothing moved, is %2 on the server, "
                                     "it was %3")
                          .arg(it.key())
                          .arg(total)
                          .arg(it.value());
        }
    }
    // No count row or history line names no product.
    for (const char *table : {"quantityproducts", "locationhistoryproducts"}) {
        // A NULL product counts as 0 here. A query that fails gives -1 and is reported through the
        // same test, as any number but 0 is.
        const int rows = q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(product_id, 0) <= 0")
                                    .arg(QLatin1String(table)))
                             && q.next()
                         ? q.value(0).toInt()
                         : -1;
        if (rows != 0) {
            ++figures->countsOff;
            faults << QStringLiteral("the server holds %1 rows of %2 of product 0").arg(rows).arg(QLatin1String(table));
        }
    }
    return faults;
}

// Checks one area's tags and counts against its sets, which are typed figures and completed area
// checks. For each product the latest set is the base; tags placed or taken out since are added to
// it. Without a set the base is 0, since no start totals of the area are passed in. An area key of
// 0 or less means there is none to check, and the result is empty.
QStringList checkArea(const QString &server, int area, const QList<QJsonObject> &tags,
                      const QList<QJsonObject> &areaSets, Figures *figures)
{
    QStringList faults;
    if (area <= 0)
        return faults;
    // A set of one product's count in the area. A time of -1 means there has been none, and then
    // value 0 and no found tags are the right base as they stand. typed tells a figure a user
    // entered from a check's result, which heldBy treats differently.
    struct Set
    {
        qint64 t = -1;
        int value = 0;
        QSet<QString> found;
        QString what;
        bool typed = false;
    };
    QHash<int, Set> latest;       // product -> its latest set
    QHash<int, QList<Set>> setsOf; // product -> each of its sets
    QSet<int> products;
    // Keeps every set besides the latest, because working out which tags a typed figure held needs
    // the sets before it. For equal times the first one offered stays the latest.
    const auto offer = [&latest, &setsOf](int product, const Set &set) {
        setsOf[product] << set;
        if (set.t > latest.value(product).t)
            latest.insert(product, set);
    };
    // Filled from all the tag events, so a tag that was never placed in the area still has its
    // product known when a set lists it.
    QHash<QString, int> productOf;
    for (const QJsonObject &e : tags)
        productOf.insert(e.value("epc").toString(), intOf(e.value("product")));
    for (const QJsonObject &s : areaSets) {
        const qint64 t = qint64(s.value("t").toDouble());
        if (s.value("kind").toString() == QLatin1String("typed")) {
            // A typed figure sets a single product. Of the tags its page listed, those of other
            // products are ignored.
            Set set{t, intOf(s.value("set")), {}, QStringLiteral("typed %1").arg(intOf(s.value("set"))), true};
            const int product = intOf(s.value("product"));
            for (const QJsonValue &v : s.value("found").toArray())
                if (productOf.value(v.toString()) == product)
                    set.found.insert(v.toString());
            products.insert(product);
            offer(product, set);
            continue;
        }
        QSqlQuery c(QSqlDatabase::database(server));
        c.prepare(QStringLiteral("SELECT confirmedquantity_id FROM stockinventory WHERE area_id=? AND created=? AND "
                                 "status=8"));
        c.addBindValue(area);
        c.addBindValue(s.value("created").toString());
        // A check is matched by its creation stamp within the area. One the server does not hold
        // as complete sets nothing.
        if (!c.exec() || !c.next())
            continue;
        const qint64 confirmed = c.value(0).toLongLong();
        c.finish();
        ++figures->areaChecksCompleted;
        const QSet<QString> found = liveTags(server, confirmed);
        QHash<int, int> counted;
        c.prepare(QStringLiteral("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id=? GROUP BY "
                                 "product_id"));
        c.addBindValue(confirmed);
        if (c.exec())
            while (c.next())
                counted.insert(c.value(0).toInt(), c.value(1).toInt());
        // Gives each product of a known tag a count, 0 if the check did not find any, so that the
        // check also empties a product it found nothing of. Counts already read are unchanged by
        // adding 0.
        for (auto p = productOf.constBegin(); p != productOf.constEnd(); ++p)
            counted[p.value()] += 0;
        // A check covers the products of the sets handled so far as well as its own, each as a set
        // with its own share of the found tags.
        QSet<int> each = products;
        each.unite(QSet<int>(counted.keyBegin(), counted.keyEnd()));
        for (const int product : qAsConst(each)) {
            Set set{t, counted.value(product), {}, QStringLiteral("check of %1").arg(s.value("created").toString())};
            for (const QString &epc : found)
                if (productOf.value(epc) == product)
                    set.found.insert(epc);
            products.insert(product);
            offer(product, set);
        }
    }
    QMap<QString, QList<QJsonObject>> byTag;
    for (const QJsonObject &e : tags)
        if (e.value("event").toString() == QLatin1String("placed") || e.value("event").toString() == QLatin1String("areaout"))
            byTag[e.value("epc").toString()] << e;
    for (const Set &set : qAsConst(latest))
        for (const QString &epc : set.found)
            byTag[epc];
    QHash<int, int> moved;
    for (const QString &epc : byTag.keys())
        products.insert(productOf.value(epc));
    // Where each tag's item is (its acts off the area).
    QHash<QString, QList<QJsonObject>> actsOf;
    for (const QJsonObject &e : tags)
        if (e.value("event").toString() != QLatin1String("placed") && e.value("event").toString() != QLatin1String("areaout"))
            actsOf[e.value("epc").toString()] << e;
    // A typed figure counts what is there, its page listing the tags its
    // device knew there: a tag in the area just before it by these rules,
    // its item still at the warehouse, that the page did not list (its
    // placement not yet heard of) is among the units typed, as far as the
    // figure exceeds the listed tags. A sold or packed item is not there,
    // nor a tag an earlier set left out.
    QHash<QPair<int, qint64>, QSet<QString>> heldMemo;
    // inBefore and heldBy call each other, so one of them has to be declared before it has a body.
    // The recursion ends because each round goes to a set strictly earlier than the last, and
    // heldMemo keeps every answer from being worked out twice.
    std::function<QSet<QString>(int, const Set &)> heldBy;
    const QList<Set> noSets;
    // Tells whether a tag was in the area just before time t. The last set before t gives the
    // first answer, through its found tags or those its figure held, and acts from that set up to
    // t then override it in order. Without an earlier set only the acts speak.
    const auto inBefore = [&](const QString &epc, qint64 t) {
        const auto of = setsOf.constFind(productOf.value(epc));
        const QList<Set> &sets = of == setsOf.constEnd() ? noSets : of.value();
        const Set *before = nullptr;
        for (const Set &s : sets)
            if (s.t < t && (!before || s.t > before->t))
                before = &s;
        bool in = before && (before->found.contains(epc) || heldBy(productOf.value(epc), *before).contains(epc));
        for (const QJsonObject &e : byTag.value(epc)) {
            const qint64 at = qint64(e.value("t").toDouble());
            if (at < t && (!before || at >= before->t))
                in = e.value("event").toString() == QLatin1String("placed");
        }
        return in;
    };
    // Gives the tags a typed figure held without listing them. For a check it is empty, as a check
    // knows the tags it found.
    heldBy = [&](int product, const Set &set) {
        const QPair<int, qint64> key{product, set.t};
        const auto known = heldMemo.constFind(key);
        if (known != heldMemo.constEnd())
            return known.value();
        QSet<QString> unlisted;
        if (set.typed) {
            for (auto it = byTag.constBegin(); it != byTag.constEnd(); ++it) {
                if (productOf.value(it.key()) != product || set.found.contains(it.key()))
                    continue;
                QList<QJsonObject> acts;
                // Only acts before the figure was typed say where the item was at that moment; a
                // later sale must not take the tag out of it.
                for (const QJsonObject &e : actsOf.value(it.key()))
                    if (qint64(e.value("t").toDouble()) < set.t)
                        acts << e;
                if (whereAfter(acts) == QLatin1Char('W') && inBefore(it.key(), set.t))
                    unlisted.insert(it.key());
            }
            // The figure has room for value less found tags. A figure of 5 with 3 listed has room
            // for 2: two unlisted tags are both held, but of three there is no telling which are
            // meant, so none is.
            if (unlisted.size() > set.value - set.found.size())
                unlisted.clear();
        }
        heldMemo.insert(key, unlisted);
        return unlisted;
    };
    QSet<QString> heldByFigure;
    for (auto it = latest.constBegin(); it != latest.constEnd(); ++it)
        heldByFigure.unite(heldBy(it.key(), it.value()));
    for (auto it = byTag.constBegin(); it != byTag.constEnd(); ++it) {
        const QString &epc = it.key();
        const int product = productOf.value(epc);
        const Set set = latest.value(product);
        // Whether the latest set's figure includes the tag, listed or not. Acts since are measured
        // against this, so that taking out a tag the figure held unlisted still costs a unit.
        const bool was = set.found.contains(epc) || heldByFigure.contains(epc);
        bool in = was;
        bool after = false;
        // The last act at or after the set decides. With no set the time is -1, so all the tag's
        // acts count.
        for (const QJsonObject &e : it.value())
            if (qint64(e.value("t").toDouble()) >= set.t) {
                after = true;
                in = e.value("event").toString() == QLatin1String("placed");
            }
        // Adds 1 for a tag that came since the set, takes 1 off for one that left, and leaves the
        // count alone if it ended where it began.
        moved[product] += int(in) - int(was);
        const int rows = serverCount(server,
                                     QStringLiteral("SELECT COUNT(*) FROM areas ar JOIN quantitytags qt ON "
                                                    "qt.quantity_id=ar.actualquantity_id AND qt.status=0 JOIN "
                                                    "productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                                                    "JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE "
                                                    "ar.area_id=? AND t.epc=?"),
                                     {area, epc});
        // The area's actual set must hold exactly one live row of a tag that is in and none of one
        // that is out, so a doubled row is a fault as well.
        if (rows != int(in)) {
            ++figures->tagRowsOff;
            QStringList acts;
            for (const QJsonObject &e : it.value())
                acts << e.value("event").toString() + QLatin1Char('@') + e.value("device").toString();
            faults << QStringLiteral("tag %1 of product %2 (%3; %4 by the area's latest set, %5): %6 live rows in "
                                     "the area, want %7")
                          .arg(epc)
                          .arg(product)
                          .arg(acts.join(QLatin1Char(' ')),
                               set.t < 0 ? QStringLiteral("no set") : set.what,
                               after ? QStringLiteral("moved after it")
                                     : set.found.contains(epc) ? QStringLiteral("found")
                                     : was                     ? QStringLiteral("held by its figure")
                                                               : QStringLiteral("not found"))
                          .arg(rows)
                          .arg(int(in));
        }
    }
    // A typed figure of 5 whose tags since came to one placed and two taken out is expected as 5 -
    // 1 = 4. The products include those known only from a set, so an untouched figure is compared
    // too.
    for (const int product : qAsConst(products)) {
        const Set set = latest.value(product);
        const int expected = (set.t >= 0 ? set.value : 0) + moved.value(product);
        const int total = serverCount(server,
                                      QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM areas ar JOIN quantityproducts "
                                                     "qp ON qp.quantity_id=ar.actualquantity_id WHERE ar.area_id=? AND "
                                                     "qp.product_id=?"),
                                      {area, product});
        if (total != expected) {
            ++figures->areaCountsOff;
            faults << QStringLiteral("the area's count of product %1 is %2 on the server, its sets and tags make it "
                                     "%3 (%4 %5%6)")
                          .arg(product)
                          .arg(total)
                          .arg(expected)
                          .arg(set.t >= 0 ? set.what : QStringLiteral("no set"))
                          .arg(moved.value(product) < 0 ? QString() : QStringLiteral("+"))
                          .arg(moved.value(product));
        }
    }
    return faults;
}

// Works in four stages: it reads the server's rows by identity, notes which user uploaded which
// value, checks that the creates arrived once under their user and the unauthorised writes not at
// all, and last goes through each row's columns to see whether the values that should stand do.
// The journal has to be in the order written.
QStringList checkWrites(const QString &server, const QList<QJsonObject> &journal, const QJsonArray &requests,
                        Figures *figures)
{
    QStringList faults;

    // The server's rows of the written tables, by identity.
    QHash<QString, QHash<QString, QList<ServerRow>>> stored;
    for (const SoakWrites::Table *t = SoakWrites::tables(); t->name; ++t) {
        const QStringList tracked = SoakWrites::trackedColumns(QString::fromLatin1(t->name));
        QSqlQuery q(QSqlDatabase::database(server));
        // The columns are read back by position: six fixed ones, then the tracked ones from 6 on.
        // A column added in front shifts them all.
        q.exec(QStringLiteral("SELECT %1, %2, %3, status, createdby, modifiedby, %4 FROM %5")
                   .arg(QString::fromLatin1(t->key), QString::fromLatin1(t->ident),
                        t->hasDescription ? QStringLiteral("IFNULL(description,'')") : QStringLiteral("''"),
                        tracked.join(QStringLiteral(", ")), QString::fromLatin1(t->name)));
        while (q.next()) {
            ServerRow row{q.value(0).toLongLong(), SoakWrites::version(q.value(2).toString(), q.value(3).toInt()),
                          q.value(4).toInt(), q.value(5).toInt(), {}};
            for (int i = 0; i < tracked.size(); ++i)
                row.columns.insert(tracked.at(i), q.value(6 + i).toString());
            stored[QString::fromLatin1(t->name)][q.value(1).toString()].append(row);
        }
    }

    // What the server took in uploads that it answered as stored, and under
    // whose log-in. A row always carries its writer as modifiedby.
    QHash<QString, QSet<int>> uploadedBy; // "table|ident|column|value" -> users
    for (const QJsonValue &v : requests) {
        const QJsonObject request = v.toObject();
        const QString outcome = request.value("outcome").toString();
        // An upload the server refused proves nothing about what it took, so its values must not
        // count as uploaded.
        if (outcome.startsWith(QLatin1String("error")) || outcome == QLatin1String("not found"))
            continue;
        const QJsonObject message = request.value("message").toObject();
        const QJsonObject syncdata = message.value("syncdata").toObject();
        if (syncdata.isEmpty())
            continue;
        const QString userName = message.value("username").toString();
        const int user = SoakWrites::userId(userName);
        for (const SoakWrites::Table *t = SoakWrites::tables(); t->name; ++t) {
            for (const QJsonValue &r : syncdata.value(QString::fromLatin1(t->name)).toArray()) {
                const QJsonObject row = r.toObject();
                const QString ident = row.value(QString::fromLatin1(t->ident)).toString();
                const QString description = t->hasDescription ? row.value("description").toString() : QString();
                const QString version = SoakWrites::version(description, intOf(row.value("status")));
                for (const QString &column : SoakWrites::trackedColumns(QString::fromLatin1(t->name))) {
                    const QJsonValue v = row.value(column);
                    // The server's columns and the journal's values are compared as text, so a
                    // number is written out as well: a status of 8 becomes "8".
                    const QString text = v.isDouble() ? QString::number(v.toDouble()) : v.toString();
                    uploadedBy[QStringLiteral("%1|%2|%3|%4").arg(QString::fromLatin1(t->name), ident, column, text)]
                        .insert(user);
                }
                // A row without modifiedby reads as 0 and is reported, unless the log-in itself is
                // unknown to userId, which gives 0 too.
                const int writer = intOf(row.value("modifiedby"));
                if (writer != user) {
                    ++figures->wrongAuthor;
                    faults << QStringLiteral("%1 \"%2\" (version \"%3\", written by user %4) was uploaded by %5 "
                                             "(request %6)")
                                  .arg(QString::fromLatin1(t->name), ident, version)
                                  .arg(writer)
                                  .arg(userName, request.value("path").toString());
                }
            }
        }
    }

    // Per row: every committed version, the version each edit started from.
    struct History
    {
        QList<QJsonObject> entries;
    };
    QMap<QString, History> histories; // "table|ident"
    for (const QJsonObject &e : journal) {
        const QString table = e.value("table").toString();
        const QString ident = e.value("ident").toString();
        const QList<ServerRow> rows = stored.value(table).value(ident);
        // An unauthorised write is expected to be absent, so each row found under its identity is
        // a fault. It stays out of the histories: its values are not ones the server has to hold.
        if (!e.value("authorised").toBool()) {
            ++figures->refusedWrites;
            for (const ServerRow &row : rows) {
                ++figures->wrongAuthor;
                faults << QStringLiteral("a write its user may not make is on the server as %1 %2 (createdby %3, "
                                         "modifiedby %4): %5")
                              .arg(table)
                              .arg(row.id)
                              .arg(row.createdby)
                              .arg(row.modifiedby)
                              .arg(describe(e));
            }
            continue;
        }
        // A create must be found as exactly one row with the right createdby. An edit is only
        // counted here; whether it survived is judged by column below.
        if (e.value("kind").toString() == QLatin1String("create")) {
            ++figures->creates;
            if (rows.isEmpty()) {
                ++figures->lost;
                faults << QStringLiteral("lost: ") + describe(e);
            } else if (rows.size() > 1) {
                ++figures->duplicated;
                faults << QStringLiteral("duplicated %1 times on the server: ").arg(rows.size()) + describe(e);
            } else if (rows.first().createdby != e.value("user").toInt()) {
                ++figures->wrongAuthor;
                faults << QStringLiteral("stored with createdby %1: ").arg(rows.first().createdby) + describe(e);
            }
        } else {
            ++figures->edits;
        }
        histories[table + QLatin1Char('|') + ident].entries << e;
    }

    // Device and user pairs holding a write their user may not make: an
    // allowed write of theirs that never went up is stranded behind it.
    QSet<QString> refusedPairs;
    for (const QJsonObject &e : journal)
        if (!e.value("authorised").toBool())
            refusedPairs.insert(e.value("device").toString() + QLatin1Char('|') + QString::number(e.value("user").toInt()));

    // Column by column: each write sets some columns, an edit starting from
    // what the row held. The server must hold, in every column, a value no
    // later write replaced, written by the writer of one of them; writes of
    // other columns of the row never take a column's value back.
    for (auto it = histories.constBegin(); it != histories.constEnd(); ++it) {
        // The first bar ends the table name. The identity is everything after it, so one that
        // contains a bar itself stays whole.
        const QString table = it.key().section(QLatin1Char('|'), 0, 0);
        const QString ident = it.key().section(QLatin1Char('|'), 1);
        const QList<ServerRow> rows = stored.value(table).value(ident);
        if (rows.size() != 1)
            continue; // reported with the create, or a row of the demo data that is gone
        const ServerRow &row = rows.first();
        QSet<int> currentWriters;
        bool anyCurrent = false;
        QHash<QString, bool> columnCurrent;
        struct Head
        {
            QString column;
            QString value;
            QJsonObject write;
        };
        QList<Head> missed;
        for (const QString &column : SoakWrites::trackedColumns(table)) {
            QSet<QString> values, parents;
            QHash<QString, QJsonObject> writes;
            for (const QJsonObject &e : it.value().entries) {
                const QJsonObject columns = e.value("columns").toObject();
                if (!columns.contains(column))
                    continue;
                const QString v = columns.value(column).toString();
                values.insert(v);
                writes.insert(v, e);
                if (e.contains("before"))
                    parents.insert(e.value("before").toObject().value(column).toString());
            }
            if (values.isEmpty())
                continue;
            // The heads are the values no write started from. After a create with A and two edits,
            // A to B on one device and A to C on another, the values are A, B and C, the parents
            // just A, and the heads B and C. The server may hold either; the other goes to
            // `missed`.
            QSet<QString> heads = values;
            heads.subtract(parents);
            const QString held = row.columns.value(column);
            const bool current = heads.contains(held);
            columnCurrent.insert(column, current);
            if (current) {
                anyCurrent = true;
                currentWriters.insert(writes.value(held).value("user").toInt());
            } else if (!values.contains(held) && !parents.contains(held)) {
                faults << QStringLiteral("the server holds %1 \"%2\" %3 as \"%4\", a value no device wrote")
                              .arg(table, ident, column, held);
            }
            for (const QString &head : qAsConst(heads))
                if (head != held)
                    missed << Head{column, head, writes.value(head)};
        }
        // The server keeps one modifiedby for the whole row while its columns may come from
        // different users, so the writer of any column that is current will do. If no column is
        // current, the loop below judges the row.
        if (anyCurrent && !currentWriters.contains(row.modifiedby)) {
            ++figures->wrongAuthor;
            faults << QStringLiteral("the server holds %1 \"%2\" with modifiedby %3, who wrote none of its values")
                          .arg(table, ident)
                          .arg(row.modifiedby);
        }
        // Values written at the same time elsewhere lose to the last one
        // uploaded, but each must have reached the server under its writer;
        // one the server took must not give way to an older one.
        for (const Head &h : qAsConst(missed)) {
            const QJsonObject &e = h.write;
            const bool uploaded = uploadedBy.value(QStringLiteral("%1|%2|%3|%4").arg(table, ident, h.column, h.value))
                                      .contains(e.value("user").toInt());
            const QString held = row.columns.value(h.column);
            // A head that was not uploaded is lost, or stranded if its device and user also hold
            // an unauthorised write. One that was uploaded is in order if the column holds another
            // head, having merely lost to a write made at the same time. If the column holds an
            // older value, the server went back on it.
            if (!uploaded && e.value("kind").toString() != QLatin1String("create")) {
                const bool behindRefused =
                    refusedPairs.contains(e.value("device").toString() + QLatin1Char('|') + QString::number(e.value("user").toInt()));
                if (behindRefused)
                    ++figures->stranded;
                else
                    ++figures->lost;
                faults << QStringLiteral("%1 (never uploaded by its writer; the server holds %2 \"%3\"): ")
                              .arg(behindRefused ? QStringLiteral("stranded") : QStringLiteral("lost"), h.column, held)
                              + describe(e);
            } else if (uploaded && !columnCurrent.value(h.column)) {
                // Another column of the row moved on: the write that took this
                // one back changed that column only.
                bool otherMoved = false;
                // If another column of the row holds a head, only this column fell back and it
                // counts as a lost column. If none does, the whole row counts as reverted.
                for (auto c = columnCurrent.constBegin(); c != columnCurrent.constEnd(); ++c)
                    otherMoved = otherMoved || (c.key() != h.column && c.value());
                if (otherMoved)
                    ++figures->lostColumns;
                else
                    ++figures->reverted;
                faults << QStringLiteral("%1: the server went back to %2 \"%3\" (modifiedby %4) after taking ")
                                  .arg(otherMoved ? QStringLiteral("lost column") : QStringLiteral("reverted"), h.column, held)
                                  .arg(row.modifiedby)
                              + describe(e);
            }
        }
    }
    return faults;
}

// Compares a device's copy with the server table by table, pairing rows by key text and comparing
// their quoted cells. The tables and columns come from the server, and the filter of countedRows
// applies to both sides, so rows a device was right to keep to itself are no difference.
QStringList compareDevice(const QString &server, const QString &device, const QString &deviceName, Figures *figures)
{
    QStringList faults;
    for (const TableShape &shape : serverTables(server)) {
        QMap<QString, QString> theirs;
        QMap<QString, QString> mine;
        QString error;
        if (!tableRows(server, shape, &theirs, &error)) {
            faults << QStringLiteral("server table %1 unreadable: %2").arg(shape.name, error);
            continue;
        }
        if (!tableRows(device, shape, &mine, &error)) {
            ++figures->deviceDiffs;
            faults << QStringLiteral("%1: table %2 unreadable: %3").arg(deviceName, shape.name, error);
            continue;
        }
        QStringList missing, extra, differ;
        // Goes from the server's side, where a key is either absent on the device or has different
        // cells. Keys only the device has are found by the second loop.
        for (auto s = theirs.constBegin(); s != theirs.constEnd(); ++s) {
            const auto d = mine.constFind(s.key());
            if (d == mine.constEnd())
                missing << s.value();
            else if (d.value() != s.value())
                differ << QStringLiteral("server %1 / device %2").arg(s.value(), d.value());
        }
        for (auto d = mine.constBegin(); d != mine.constEnd(); ++d)
            if (!theirs.contains(d.key()))
                extra << d.value();
        if (missing.isEmpty() && extra.isEmpty() && differ.isEmpty())
            continue;
        // Adds up all the differing rows, although the text quotes no more than three of each
        // kind.
        figures->deviceDiffs += missing.size() + extra.size() + differ.size();
        QString text = QStringLiteral("%1: table %2 (%3 rows on the server): %4 missing, %5 not on the server, %6 differ")
                           .arg(deviceName, shape.name)
                           .arg(theirs.size())
                           .arg(missing.size())
                           .arg(extra.size())
                           .arg(differ.size());
        for (const QString &r : missing.mid(0, 3))
            text += QStringLiteral("\n    missing: ") + r;
        for (const QString &r : extra.mid(0, 3))
            text += QStringLiteral("\n    not on the server: ") + r;
        for (const QString &r : differ.mid(0, 3))
            text += QStringLiteral("\n    differs: ") + r;
        faults << text;
    }
    return faults;
}

// Gives a fingerprint of the server's counted rows: it stays equal as long as they do, so two
// calls tell whether anything changed in between. QMap hands the rows out sorted by key text,
// which makes the result independent of the order the query returned them in. Tables serverTables
// leaves out have no influence.
QByteArray serverDigest(const QString &server)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const TableShape &shape : serverTables(server)) {
        QMap<QString, QString> rows;
        QString error;
        tableRows(server, shape, &rows, &error);
        // The name keeps the same rows in two tables from looking alike. An error's text goes in
        // too, so a table that cannot be read gives another digest than an empty one.
        hash.addData(shape.name.toUtf8() + error.toUtf8());
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
            hash.addData(it.key().toUtf8() + '=' + it.value().toUtf8() + '\n');
    }
    return hash.result().toHex();
}

} // namespace SoakCheck
