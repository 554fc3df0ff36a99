/*
 * Writes and reads the stock tables: counts per product in quantityproducts, single items in
 * quantitytags, and the history of changes. rewriteSet is the central path: it stamps the set,
 * zeroes the products left out, writes the counts through SetWriter, turns EPCs into items and
 * then retires or revives their tag rows. Most writers return false and fill an optional error
 * text on failure, leaving earlier statements in place. A caller that needs all or nothing
 * therefore holds a Savepoint around the calls and passes the combined result to its release().
 */
#include "stocksql.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/settingsstore.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace StockSql {

namespace {

// The product's row of the set (the lowest, when earlier versions left
// several) takes what the others do not hold of the counts written, split
// as written; a row that already holds that is not written.
const char *kProductUpsert =
    "INSERT OR REPLACE INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total, "
    "created, createdby, modified, modifiedby) "
    "SELECT id, q, p, tg, tot-tg, tot, cr, crb, :modified, :modifiedby FROM (SELECT id, q, p, otg, oun, otot, cr, crb, "
    "tot, MAX(0, MIN(rawtg, MAX(tot, 0))) AS tg FROM (SELECT o.quantityproduct_id AS id, k.q AS q, k.p AS p, "
    "o.tagged AS otg, o.untagged AS oun, o.total AS otot, IFNULL(o.created, :created) AS cr, "
    "IFNULL(o.createdby, :createdby) AS crb, "
    ":total-IFNULL((SELECT SUM(x.total) FROM quantityproducts x WHERE x.quantity_id=k.q AND x.product_id=k.p AND "
    "x.quantityproduct_id<>o.quantityproduct_id), 0) AS tot, "
    ":tagged-IFNULL((SELECT SUM(x.tagged) FROM quantityproducts x WHERE x.quantity_id=k.q AND x.product_id=k.p AND "
    "x.quantityproduct_id<>o.quantityproduct_id), 0) AS rawtg "
    "FROM (SELECT :quantity_id AS q, :product_id AS p) AS k "
    "LEFT JOIN quantityproducts AS o ON o.quantity_id=k.q AND o.product_id=k.p "
    "ORDER BY o.quantityproduct_id LIMIT 1)) "
    "WHERE :force OR id IS NULL OR otot IS NOT tot OR otg IS NOT tg OR oun IS NOT tot-tg";

// The one-row subquery on the left of the join guarantees a result row, so one statement serves
// both insert and update. If the item already has a row in the set, its id and creation stamps
// carry over; otherwise they come up null and the bound stamps are used. Among several rows for
// the same item, the one with the lowest id is replaced.
const char *kTagUpsert =
    "INSERT OR REPLACE INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, "
    "created, createdby, modified, modifiedby) "
    "SELECT o.quantitytag_id, k.q, k.i, :status, IFNULL(o.created, :created), IFNULL(o.createdby, :createdby), "
    ":modified, :modifiedby "
    "FROM (SELECT :quantity_id AS q, :productinstance_id AS i) AS k "
    "LEFT JOIN quantitytags AS o ON o.quantity_id=k.q AND o.productinstance_id=k.i "
    "ORDER BY o.quantitytag_id LIMIT 1";

} // namespace

QString now()
{
    return RavelClock::storedNow();
}

int settingsUserId()
{
    SettingsStore settings;
    // A value that does not convert to a number gives user 0.
    return settings.value(QStringLiteral("user_id")).toInt();
}

// Accepts upper and lower case and checks no length: "30aF" passes, "30 AF" fails on the space.
bool isHexEpc(const QString &epc)
{
    if (epc.isEmpty())
        return false;
    for (const QChar c : epc) {
        // Comparing code units with ASCII ranges keeps out digits of other scripts, which
        // QChar::isDigit would accept.
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return false;
    }
    return true;
}

// Order and duplicates of the accepted EPCs are kept. The rejected ones are only counted in the
// log, under the name given by the caller.
QStringList hexEpcs(const QStringList &epcs, const char *caller)
{
    QStringList out;
    out.reserve(epcs.size());
    int dropped = 0;
    for (const QString &epc : epcs) {
        if (isHexEpc(epc))
            out.append(epc);
        else
            ++dropped;
    }
    if (dropped > 0)
        qWarning() << caller << "ignored EPCs that are not hexadecimal:" << dropped;
    return out;
}

// Builds an SQL condition that holds when a set belongs to a shipment, to either side of a
// transfer request, or to a location with status 0. The alias is pasted in as SQL text, so it must
// be a fixed table alias of the surrounding query. The outer parentheses let callers combine the
// condition with AND.
QString holdingSet(const char *alias)
{
    return QStringLiteral("(%1.quantity_id IN (SELECT quantity_id FROM shipments) OR %1.quantity_id IN (SELECT "
                          "requestedquantity_id FROM stocktransferrequests) OR %1.quantity_id IN (SELECT "
                          "acceptedquantity_id FROM stocktransferrequests) OR %1.quantity_id IN (SELECT quantity_id "
                          "FROM locations WHERE status=0))")
        .arg(QLatin1String(alias));
}

// Produces the inside of an IN (...) list: AB and CD become 'AB', 'CD'. The caller adds the
// parentheses.
QString epcInList(const QStringList &epcs, const char *caller)
{
    const QStringList clean = hexEpcs(epcs, caller);
    // With no usable EPC the list is a single empty literal, which matches no EPC that could have
    // passed hexEpcs.
    if (clean.isEmpty())
        return QStringLiteral("''");
    QString out;
    out.reserve(clean.size() * 30);
    for (int i = 0; i < clean.size(); ++i) {
        if (i)
            out += QLatin1String(", ");
        out += QLatin1Char('\'');
        out += QString(clean.at(i)).replace(QLatin1Char('\''), QLatin1String("''"));
        out += QLatin1Char('\'');
    }
    return out;
}

// User and time are fixed for the life of the writer, so the rows of one operation share the same
// stamps. Statements are prepared on first use.
SetWriter::SetWriter(QSqlDatabase db, int user_id, const QString &now)
    : m_db(db), m_user(user_id), m_now(now)
{
}

SetWriter::~SetWriter()
{
    // Deleting a null pointer does nothing, so statements that were not needed require no check.
    delete m_product;
    delete m_tag;
    delete m_line;
}

// True means that the statement ran, not that a row changed: a row that already holds the counts
// is left alone. With always set it is written regardless and gets a new modified stamp.
bool SetWriter::product(int quantity_id, int product_id, int tagged, int untagged, int total, QString *error,
                        bool always)
{
    // A count row names a product; 0 (a missing or unread id) is none.
    if (product_id <= 0) {
        const QString text = QStringLiteral("a stock count row needs a product: product %1 refused (set %2)")
                                 .arg(product_id)
                                 .arg(quantity_id);
        qWarning().noquote() << "SetWriter:" << text;
        if (error)
            *error = text;
        return false;
    }
    if (!m_product) {
        // The prepared statement is kept for later calls, so a loop over many products parses the
        // SQL once.
        m_product = new QSqlQuery(m_db);
        if (!m_product->prepare(QString::fromLatin1(kProductUpsert))) {
            if (error)
                *error = m_product->lastError().text();
            // Dropping the failed statement makes the next call prepare it anew instead of
            // executing an unusable one.
            delete m_product;
            m_product = nullptr;
            return false;
        }
    }
    QSqlQuery &q = *m_product;
    // tagged + untagged = total: the untagged units are what is not tagged.
    Q_UNUSED(untagged)
    q.bindValue(QStringLiteral(":tagged"), tagged);
    // The SQL subtracts what other rows of the same set and product hold. With total 10 and a
    // second row holding 3, the lowest row gets 7 and the sum stays 10. The tagged share is then
    // limited to 0 up to that row's total: with no second row, 12 tagged of 10 is stored as 10
    // tagged and 0 untagged.
    q.bindValue(QStringLiteral(":total"), total);
    q.bindValue(QStringLiteral(":force"), always ? 1 : 0);
    // The creation stamps take effect only for a new row or where the existing row has none.
    q.bindValue(QStringLiteral(":created"), m_now);
    q.bindValue(QStringLiteral(":createdby"), m_user);
    q.bindValue(QStringLiteral(":modified"), m_now);
    q.bindValue(QStringLiteral(":modifiedby"), m_user);
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    q.bindValue(QStringLiteral(":product_id"), product_id);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// Sets the status of one item in a set. Because an existing row is reused, a retired item becomes
// live again under its old row id and creation stamps.
bool SetWriter::tag(int quantity_id, int productinstance_id, int status, QString *error)
{
    if (!m_tag) {
        m_tag = new QSqlQuery(m_db);
        if (!m_tag->prepare(QString::fromLatin1(kTagUpsert))) {
            if (error)
                *error = m_tag->lastError().text();
            delete m_tag;
            m_tag = nullptr;
            return false;
        }
    }
    QSqlQuery &q = *m_tag;
    q.bindValue(QStringLiteral(":status"), status);
    q.bindValue(QStringLiteral(":created"), m_now);
    q.bindValue(QStringLiteral(":createdby"), m_user);
    q.bindValue(QStringLiteral(":modified"), m_now);
    q.bindValue(QStringLiteral(":modifiedby"), m_user);
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    q.bindValue(QStringLiteral(":productinstance_id"), productinstance_id);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// This is a plain insert, unlike the two methods above: calling it twice for the same product adds
// two lines to the entry.
bool SetWriter::historyLine(int locationhistory_id, int product_id, int old_quantity, int new_quantity, QString *error)
{
    if (product_id <= 0) {
        const QString text = QStringLiteral("a stock history line needs a product: product %1 refused (entry %2)")
                                 .arg(product_id)
                                 .arg(locationhistory_id);
        qWarning().noquote() << "SetWriter:" << text;
        if (error)
            *error = text;
        return false;
    }
    if (!m_line) {
        m_line = new QSqlQuery(m_db);
        if (!m_line->prepare(QStringLiteral(
                "INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, "
                "variance, created, createdby, modified, modifiedby) VALUES (:locationhistory_id, :product_id, "
                ":old_quantity, :new_quantity, :variance, :created, :createdby, :modified, :modifiedby)"))) {
            if (error)
                *error = m_line->lastError().text();
            delete m_line;
            m_line = nullptr;
            return false;
        }
    }
    QSqlQuery &q = *m_line;
    q.bindValue(QStringLiteral(":locationhistory_id"), locationhistory_id);
    q.bindValue(QStringLiteral(":product_id"), product_id);
    q.bindValue(QStringLiteral(":old_quantity"), old_quantity);
    q.bindValue(QStringLiteral(":new_quantity"), new_quantity);
    // Widening before the subtraction avoids int overflow: from -2000000000 to 2000000000 the
    // variance is 4000000000. A drop from 10 to 7 gives -3.
    q.bindValue(QStringLiteral(":variance"), qint64(new_quantity) - old_quantity);
    q.bindValue(QStringLiteral(":created"), m_now);
    q.bindValue(QStringLiteral(":createdby"), m_user);
    q.bindValue(QStringLiteral(":modified"), m_now);
    q.bindValue(QStringLiteral(":modifiedby"), m_user);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// Returns the id of the new entry, which historyLine takes to attach product lines, or 0 on
// failure. Callers have to test for 0 before adding lines.
int insertHistory(QSqlDatabase db, int location_id, qint64 old_quantity, qint64 new_quantity, int cause, int cause_id,
                  int user_id, const QString &now, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO locationhistory (location_id, old_quantity, new_quantity, variance, cause, cause_id, "
        "created, createdby, modified, modifiedby) VALUES (:location_id, :old_quantity, :new_quantity, :variance, "
        ":cause, :cause_id, :created, :createdby, :modified, :modifiedby)"));
    q.bindValue(QStringLiteral(":location_id"), location_id);
    q.bindValue(QStringLiteral(":old_quantity"), old_quantity);
    q.bindValue(QStringLiteral(":new_quantity"), new_quantity);
    // The variance is derived here so that it cannot disagree with the two quantities; it is
    // negative when stock falls.
    q.bindValue(QStringLiteral(":variance"), new_quantity - old_quantity);
    q.bindValue(QStringLiteral(":cause"), cause);
    q.bindValue(QStringLiteral(":cause_id"), cause_id);
    q.bindValue(QStringLiteral(":created"), now);
    q.bindValue(QStringLiteral(":createdby"), user_id);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user_id);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toInt();
}

// Sets the counts of products outside the written list to zero but keeps their rows.
bool zeroOthers(QSqlDatabase db, int quantity_id, const QList<int> &written, int user_id, const QString &now,
                QString *error)
{
    // The ids travel as one JSON array in a single parameter, so the SQL text stays the same for
    // any number of products; 3 and 7 become [3,7]. An empty list becomes [], and NOT IN then
    // holds for each row, so the whole set is zeroed.
    QJsonArray ids;
    for (const int p : written)
        ids.append(p);
    QSqlQuery q(db);
    // Rows that are already zero are filtered out, which preserves their modified stamps.
    q.prepare(QStringLiteral("UPDATE quantityproducts SET tagged=0, untagged=0, total=0, modified=:modified, "
                             "modifiedby=:modifiedby WHERE quantity_id=:quantity_id AND (tagged<>0 OR untagged<>0 OR "
                             "total<>0) AND product_id NOT IN (SELECT value FROM json_each(:written))"));
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user_id);
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    q.bindValue(QStringLiteral(":written"), QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Makes the set hold exactly the given counts and the items found for the EPCs. Without typed, tag
// rows are all retired and the wanted ones set live again. With typed, a list of product ids, only
// the differences and the items of those products are written. A false result can come after some
// writes have been made.
bool rewriteSet(QSqlDatabase db, int quantity_id, const QMap<int, int> &products, const QStringList &epcs,
                int user_id, const QString &now, QString *error, const QList<int> *typed)
{
    // Returns false itself, so a failing step can log, report and leave in one statement.
    auto fail = [&](const QSqlQuery &q, const char *message) {
        qDebug() << message << q.lastError().text();
        if (error)
            *error = q.lastError().text();
        return false;
    };

    // The set is stamped even if no count turns out to differ. An id without a row updates nothing
    // and is not an error.
    QSqlQuery touch(db);
    touch.prepare(QStringLiteral(
        "UPDATE quantities SET modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id"));
    touch.bindValue(QStringLiteral(":modified"), now);
    touch.bindValue(QStringLiteral(":modifiedby"), user_id);
    touch.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (!touch.exec())
        return fail(touch, "ERROR: updateQuantity unable to update quantity modified: ");

    // Only products missing from the map are zeroed. Those in the map are left to the upsert, so
    // an unchanged count keeps its stamp.
    if (!zeroOthers(db, quantity_id, products.keys(), user_id, now, error)) {
        qDebug() << "ERROR: updateQuantity unable to reset the quantity products table: " << (error ? *error : QString());
        return false;
    }

    SetWriter writer(db, user_id, now);
    // A local text is needed because error may be null while the log still wants the message.
    QString err;
    for (auto it = products.constBegin(); it != products.constEnd(); ++it) {
        qDebug() << "SQL: " << "upsert quantityproducts quantity_id" << quantity_id << "product_id" << it.key()
                 << "total" << it.value();
        // The whole count is passed as untagged. A product id of 0 or less is refused by the
        // writer and ends the rewrite.
        if (!writer.product(quantity_id, it.key(), 0, it.value(), it.value(), &err)) {
            qDebug() << "ERROR: updateQuantity unable to INSERT OR REPLACE INTO quantityproducts: " << err;
            if (error)
                *error = err;
            return false;
        }
    }

    // The item of the first live transponder with the EPC; a live item
    // is preferred when the transponder has several.
    QHash<int, int> wanted; // item -> product
    // QHash has no defined iteration order, so this list keeps the items in the order of their
    // EPCs.
    QList<int> order;
    {
        QSqlQuery find(db);
        // The inner join passes over live transponders that have no item. Sorting by item status
        // puts 0, the live state, ahead of 1.
        find.prepare(QStringLiteral(
            "SELECT pi.productinstance_id, pi.product_id FROM transponders AS t JOIN productinstances AS pi "
            "ON pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND t.status=0 "
            "ORDER BY t.transponder_id, pi.status, pi.productinstance_id LIMIT 1"));
        for (const QString &epc : epcs) {
            find.bindValue(QStringLiteral(":epc"), epc);
            if (!find.exec()) {
                qDebug() << "ERROR: updateQuantity unable to find productinstance_id for '" << epc << "': "
                         << find.lastError().text();
                continue;
            }
            const int item = find.next() ? find.value(0).toInt() : 0;
            const int product = item == 0 ? 0 : find.value(1).toInt();
            // Ends the read before the next EPC is bound, and leaves no cursor open when the tag
            // rows are written later.
            find.finish();
            // Skips EPCs without an item and further EPCs that lead to an item already found, so
            // each item is written at most once.
            if (item == 0 || wanted.contains(item))
                continue;
            wanted.insert(item, product);
            order << item;
        }
    }

    // Items live in the set that stay live and, with `typed`, need no write.
    QSet<int> keep;
    if (!typed) {
        QSqlQuery retire(db);
        retire.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                      "WHERE quantity_id=:quantity_id"));
        retire.bindValue(QStringLiteral(":modified"), now);
        retire.bindValue(QStringLiteral(":modifiedby"), user_id);
        retire.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!retire.exec())
            return fail(retire, "ERROR: updateQuantity unable to reset the quantity tags table: ");
    } else {
        // These are product ids, not items: an item of such a product is written again even when
        // it is already live, which renews its stamp.
        const QSet<int> counted(typed->cbegin(), typed->cend());
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("SELECT quantitytag_id, productinstance_id FROM quantitytags WHERE "
                                    "quantity_id=:quantity_id AND status=0"));
        rows.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!rows.exec())
            return fail(rows, "ERROR: updateQuantity unable to read the quantity tags table: ");
        // The ids are collected first and updated after the query is finished, so the table does
        // not change under an open read.
        QList<int> gone;
        // Example with typed = {7}: item 1 of product 7, item 2 of product 9 and item 3 are live,
        // and the EPCs lead to items 1 and 2. Item 3 is retired, item 2 goes into keep and stays
        // untouched, and item 1 is upserted below.
        while (rows.next()) {
            const int item = rows.value(1).toInt();
            auto it = wanted.constFind(item);
            if (it == wanted.constEnd())
                gone << rows.value(0).toInt();
            else if (!counted.contains(it.value()))
                keep.insert(item);
        }
        rows.finish();
        QSqlQuery retire(db);
        retire.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                      "WHERE quantitytag_id=:id"));
        for (const int id : qAsConst(gone)) {
            retire.bindValue(QStringLiteral(":modified"), now);
            retire.bindValue(QStringLiteral(":modifiedby"), user_id);
            retire.bindValue(QStringLiteral(":id"), id);
            if (!retire.exec())
                return fail(retire, "ERROR: updateQuantity unable to reset the quantity tags table: ");
        }
    }

    // This must follow the retiring step, which would otherwise switch off the rows that are set
    // live here.
    for (const int item : qAsConst(order)) {
        if (keep.contains(item))
            continue;
        qDebug() << "SQL: " << "upsert quantitytags quantity_id" << quantity_id << "productinstance_id" << item;
        if (!writer.tag(quantity_id, item, 0, &err)) {
            qDebug() << "ERROR: updateQuantity unable to INSERT OR REPLACE INTO quantitytags: " << err;
            if (error)
                *error = err;
            return false;
        }
    }
    return true;
}

// Zeroes the counts and retires the tags of a set without deleting rows. Unlike zeroOthers it has
// no filter, so rows that were already empty are stamped too. The quantities row is not touched.
bool emptySet(QSqlDatabase db, int quantity_id, int user_id, const QString &now, QString *error)
{
    QSqlQuery q(db);
    // Both statements use the same three placeholders, so one loop can bind either. If the second
    // fails, the first has already run.
    for (const QString &sql : {QStringLiteral("UPDATE quantityproducts SET tagged=0, untagged=0, total=0, "
                                              "modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id"),
                               QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, "
                                              "modifiedby=:modifiedby WHERE quantity_id=:quantity_id")}) {
        q.prepare(sql);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user_id);
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!q.exec()) {
            if (error)
                *error = q.lastQuery() + QLatin1String(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

// Returns 0 both for an empty set and for a failed query; only ok tells them apart.
qint64 setTotal(QSqlDatabase db, int quantity_id, bool *ok)
{
    QSqlQuery q(db);
    // SUM over no rows is null, so IFNULL turns a set without product rows into 0.
    q.prepare(QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=:quantity_id"));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    const bool good = q.exec() && q.next();
    if (ok)
        *ok = good;
    return good ? q.value(0).toLongLong() : 0;
}

// Builds a scalar subquery for one column of a shipment's newest history entry; it yields null
// when there is none. Both arguments are pasted in as SQL, so shipment may be a column of the
// outer query such as s.shipment_id, but neither may be outside input.
QString latestShipmentHistory(const QString &column, const QString &shipment)
{
    return QStringLiteral("(SELECT h.%1 FROM shipmenthistory h WHERE h.shipment_id = %2 ORDER BY %3 LIMIT 1)")
        .arg(column, shipment, shipmentHistoryOrder());
}

QString shipmentHistoryOrder()
{
    // The id decides between entries with the same created time, so the choice of the newest is
    // definite. The text relies on the alias h for shipmenthistory.
    return QStringLiteral("h.created DESC, h.shipmenthistory_id DESC");
}

Savepoint::Savepoint(QSqlDatabase db, const char *name)
    : m_db(db), m_name(QString::fromLatin1(name))
{
    // Outside a transaction it begins one that holds the write lock.
    if (!Database::inTransaction(m_db)) {
        QString error;
        // m_outer records that this object began the transaction and must therefore end it. Inside
        // an existing transaction, commit or rollback stays with whoever opened that one.
        m_outer = Database::beginWrite(m_db, &error);
        if (!m_outer) {
            qDebug() << "SAVEPOINT" << m_name << "failed:" << error;
            return;
        }
    }
    QSqlQuery q(m_db);
    // The name becomes part of the SQL, so it must be a plain identifier.
    m_began = q.exec(QStringLiteral("SAVEPOINT %1").arg(m_name));
    if (!m_began) {
        qDebug() << "SAVEPOINT" << m_name << "failed:" << q.lastError().text();
        // Without a savepoint the transaction just begun has no further use, and ending it gives
        // the write lock back.
        if (m_outer)
            q.exec(QStringLiteral("ROLLBACK"));
    }
    m_open = m_began;
}

Savepoint::~Savepoint()
{
    // Leaving the scope without calling release() undoes the work, so early returns need no
    // cleanup of their own.
    if (m_open)
        release(false);
}

// Keeps the work when ok is true and undoes it otherwise. True means it was kept; inside an outer
// transaction it is still only final once that one commits. A second call returns false.
bool Savepoint::release(bool ok)
{
    if (!m_open)
        return false;
    // Cleared before any SQL runs, so the destructor does not try to end the savepoint again,
    // whatever the outcome.
    m_open = false;
    QSqlQuery q(m_db);
    if (ok && q.exec(QStringLiteral("RELEASE %1").arg(m_name))) {
        if (!m_outer || q.exec(QStringLiteral("COMMIT")))
            return true;
        qDebug() << "COMMIT after" << m_name << "failed:" << q.lastError().text();
        // A failed COMMIT can leave the transaction open, so it is ended explicitly and the work
        // is lost.
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (ok)
        qDebug() << "RELEASE" << m_name << "failed:" << q.lastError().text();
    // Reached when ok is false or RELEASE failed. ROLLBACK TO undoes the changes but leaves the
    // savepoint on the stack, so the RELEASE after it is needed to remove it.
    q.exec(QStringLiteral("ROLLBACK TO %1").arg(m_name));
    q.exec(QStringLiteral("RELEASE %1").arg(m_name));
    if (m_outer)
        q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Maps a cause number to its display text. Renumbering a case would relabel history entries
// already stored with that number.
QString causeLabel(int cause)
{
    switch (cause) {
    case 1: return QStringLiteral("Shipment");
    case 2: return QStringLiteral("Stock Check");
    case 3: return QStringLiteral("Sale");
    case 4: return QStringLiteral("Return");
    case 5: return QStringLiteral("Printed");
    case 6: return QStringLiteral("Untagged");
    case 7: return QStringLiteral("Correction");
    case 8: return QStringLiteral("Correction (Shipment)");
    case 9: return QStringLiteral("Correction (Sale)");
    // Covers 0 and any number without a case of its own, so the result is a usable label for every
    // input.
    default: return QStringLiteral("User Adjustment");
    }
}

QString localTimeText(const QVariant &utc)
{
    return RavelClock::localText(utc);
}

} // namespace StockSql
