/*
 * Builds the product columns of a stock count table, loads their values in bulk or a page at a
 * time, sorts and formats them, and writes counts and tags back to the database. catalogueColumns
 * makes the Columns that the readers and QuantityTableBase share; records are filled lazily, and
 * marker keys inside a record tell whether it was read or confirmed. The model class keeps its
 * records in m_data and its visible order in m_indexlist, and passes reads on to the free
 * functions. A save stamps the set first, as the later rows need its id, then writes products,
 * tags, history and typed marks, and ends in one commit or rollback.
 */
#include "quantitytable.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "models/stock/rowsearch.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"

#include <QDebug>
#include <limits>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace QuantityTable {

// Only the presence of this key in a record counts; its value is an empty QVariant. Once it is
// there, fill skips the record, so it may be set only when the product columns are in place or
// there is nothing to read.
const QString kReadMark = QStringLiteral("\x01read");
// Set and removed by announceRowChanged. It says that the last edit left the count the row already
// showed, which quantity and origquantity alone can't tell from a row nobody touched.
const QString kEditMark = QStringLiteral("\x01edited");

namespace {

// The name a select-list entry gives its column ("expr AS name").
QString aliasOf(const QString &entry)
{
    // The last " AS " is the one that names the column: a subselect entry holds others for its own
    // tables. "(SELECT ... AS l ...) AS productfield7" gives "productfield7", and an entry without
    // an alias, such as "p.gtin", gives "gtin".
    const int at = entry.lastIndexOf(QLatin1String(" AS "), -1, Qt::CaseInsensitive);
    return at < 0 ? entry.section(QLatin1Char('.'), -1) : entry.mid(at + 4).trimmed();
}

} // namespace

// One column as the view is told of it. recordColumns reads the "field" entry back to learn which
// values a record has to hold.
QVariantMap field(const QString &name, const QString &title)
{
    return QVariantMap{{QStringLiteral("field"), name}, {QStringLiteral("title"), title}};
}

// A subselect tied to the outer row through p, so the statement around it must call products "p".
// Of several prices for one group the lowest productprice_id counts, the same choice fillPairs
// makes, and a product without one gets NULL.
QString priceGroupColumn(int productpricegroup_id, const QString &as)
{
    return QStringLiteral("(SELECT amount FROM productprices WHERE product_id=p.product_id AND productpricegroup_id=%1 "
                          "ORDER BY productprice_id LIMIT 1) AS %2")
        .arg(productpricegroup_id)
        .arg(as);
}

// Only links with status 0 count, and the lowest productfieldproduct_id wins. readValues reads the
// same values in bulk, so a change to either condition has to be made in both places.
QString customFieldColumn(int productfield_id, const QString &as)
{
    return QStringLiteral("(SELECT v.value FROM productfieldproducts AS l JOIN productfieldvalues AS v ON "
                          "v.productfieldvalue_id=l.productfieldvalue_id WHERE l.product_id=p.product_id AND l.status=0 "
                          "AND v.productfield_id=%1 ORDER BY l.productfieldproduct_id LIMIT 1) AS %2")
        .arg(productfield_id)
        .arg(as);
}

// Two select lists with the same aliases come out of this. selectfields finds each price group and
// custom field by a subselect per row, which suits a single product; bulkselectfields has NULL in
// their place, and readValues fetches those values for many products at once.
Columns catalogueColumns(QSqlDatabase db, const QVariantList &leading, const QStringList &extraSelect,
                         const QStringList &extraJoins)
{
    Columns c;
    c.roleList = leading;
    c.roleList << field("quantity", "Quantity") << field("imagesmall", "Image") << field("gtin", "GTIN")
               << field("sku", "SKU") << field("title", "Title") << field("description", "Description")
               << field("category", "Category") << field("brand", "Brand") << field("manufacturer", "Manufacturer")
               << field("manufacturer_partno", "Manufacturer Part No.") << field("colour1", "Colour 1")
               << field("colour2", "Colour 2") << field("price", "Cost Price");
    c.selectfields = QStringList{"p.product_id AS product_id", "p.gtin AS gtin", "p.sku AS sku", "p.title AS title",
                                 "p.description AS description", "p.category_id AS category_id",
                                 "c.title AS category", "p.brand_id AS brand_id", "b.title AS brand",
                                 "p.manufacturer_id AS manufacturer_id", "m.title AS manufacturer",
                                 "p.manufacturer_partno AS manufacturer_partno", "p.colour1 AS colour1",
                                 "p.colour2 AS colour2", "p.price AS price", "p.image AS image",
                                 "p.created AS created", "uc.name AS createdby", "p.modified AS modified",
                                 "um.name AS modifiedby"};
    c.selectfields << extraSelect;
    // Copied after extraSelect, so both lists carry the fixed and the extra entries. From here on
    // they differ only in the price groups and custom fields.
    c.bulkselectfields = c.selectfields;
    // Each join ends in a space because the list is later joined with an empty separator. Joins
    // passed in extraJoins have to bring their own space too.
    c.joins = QStringList{"LEFT JOIN categories AS c ON p.category_id = c.category_id ",
                          "LEFT JOIN brands AS b ON p.brand_id = b.brand_id ",
                          "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id ",
                          "LEFT JOIN users AS uc ON p.createdby=uc.user_id ",
                          "LEFT JOIN users AS um ON p.modifiedby=um.user_id "};
    c.joins << extraJoins;
    // The position in this list decides the role number, starting at kFirstRole. "formattedprice"
    // has no column behind it: formattedValue works it out from the price.
    const char *fixedRoles[] = {"product_id", "gtin", "sku", "title", "description", "category_id", "category",
                                "brand_id", "brand", "manufacturer_id", "manufacturer", "manufacturer_partno",
                                "colour1", "colour2", "price", "formattedprice", "image", "created",
                                "createdby", "modified", "modifiedby"};
    int role = kFirstRole;
    for (const char *name : fixedRoles)
        c.roles.insert(role++, QByteArray(name));

    QSqlQuery groups(db);
    // When this query fails, the table simply has no price-group columns; the fixed ones are
    // already in place.
    if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (groups.next()) {
            const int n = groups.value(QStringLiteral("productpricegroup_id")).toInt();
            const QString name = QStringLiteral("pricegroup%1").arg(n);
            c.roles.insert(role++, name.toLatin1());
            c.selectfields << priceGroupColumn(n, name);
            // The NULL keeps the column present under its alias, so the bulk result has the same
            // column names as the full one.
            c.bulkselectfields << QStringLiteral("NULL AS %1").arg(name);
            c.pricegroupids << n;
            c.roleList << field(name, groups.value(QStringLiteral("title")).toString());
            c.pricegroups << name;
            // Kept by group id, because formattedValue gets the id back out of the role name and
            // needs the currency for it.
            c.pricegroupcurrencies.insert(n, groups.value(QStringLiteral("currency_code")));
        }
    }
    QSqlQuery fields(db);
    if (fields.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
        while (fields.next()) {
            const int n = fields.value(QStringLiteral("productfield_id")).toInt();
            // The name is built from the id, not the title, so two fields with the same title stay
            // apart. fill and readValues build the same name and depend on this form.
            const QString name = QStringLiteral("productfield%1").arg(n);
            c.roles.insert(role++, name.toLatin1());
            c.selectfields << customFieldColumn(n, name);
            c.bulkselectfields << QStringLiteral("NULL AS %1").arg(name);
            c.fieldids << n;
            c.roleList << field(name, fields.value(QStringLiteral("title")).toString());
        }
    }
    c.roleList << field("created", "Created") << field("createdby", "Created By") << field("modified", "Modified")
               << field("modifiedby", "Modified By");
    // The catalogue is the set of aliases a product statement yields, price groups and custom
    // fields included. isProductColumn and ResultColumns test against it.
    for (const QString &entry : qAsConst(c.bulkselectfields))
        c.catalogue.insert(aliasOf(entry));
    // The first role number not yet used, so that a table can add roles of its own without
    // clashing with the product ones.
    c.nextRole = role;
    return c;
}

namespace {

// Ids 3 and 7 give "3,7" and an empty list gives an empty string. The elements are ints, so the
// text needs no quoting when it is placed in a statement.
QString idList(const QList<int> &ids)
{
    QStringList list;
    list.reserve(ids.size());
    for (int id : ids)
        list << QString::number(id);
    return list.join(QLatin1Char(','));
}

// Product ids as a JSON array, for json_each().
QString jsonIds(const QList<int> &ids)
{
    // Ids 3 and 7 give "[3,7]". However many ids there are, they travel as one bound value, so the
    // statement text stays the same and SQLite's limit on bound variables doesn't come into play.
    return QLatin1Char('[') + idList(ids) + QLatin1Char(']');
}

// The bulk select list of these products (with the table's bound values),
// run on q; false (logged) when it failed.
bool execProductStatement(QSqlQuery &q, const Columns &columns, const QList<int> &products)
{
    // Set before the statement runs, as Qt asks. The rows are read once from front to back, so the
    // driver needn't keep them.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM products AS p %2 WHERE p.product_id IN (SELECT value FROM json_each(:ids))")
                  .arg(columns.bulkselectfields.join(QStringLiteral(", ")), columns.joins.join(QString())));
    q.bindValue(QStringLiteral(":ids"), jsonIds(products));
    // The extra select entries and joins may hold placeholders of their own; their values travel
    // with the Columns and are bound here by name.
    for (auto b = columns.binds.cbegin(); b != columns.binds.cend(); ++b)
        q.bindValue(b.key(), b.value());
    if (q.exec())
        return true;
    qWarning() << "QuantityTable: product columns" << q.lastError().text();
    return false;
}

// Rows of (product_id, key id, value, row id), each product's rows
// together: of a product's rows of one key the one with the lowest row id
// (the first the per-product columns read) is the value, stored as
// prefix + key id.
void fillPairs(QSqlQuery &q, const QString &prefix, const QList<int> &keys, Rows *rows)
{
    // Names are made once per key, not once per result row.
    QHash<int, QString> names;
    for (int key : keys)
        names.insert(key, prefix + QString::number(key));
    // Cleared at each new product, which is why the statements must order by product_id. If a
    // product's rows came in two runs, the second would forget the row ids taken and could
    // overwrite the right value.
    QHash<int, qint64> first; // key -> row id taken, for the current product
    int lastProduct = 0;
    auto it = rows->end();
    while (q.next()) {
        const int product = q.value(0).toInt(), key = q.value(1).toInt();
        const qint64 rowid = q.value(3).toLongLong();
        if (product != lastProduct) {
            first.clear();
            // The record is looked up once per run of rows. A product without a record in rows is
            // passed over, never added.
            it = rows->find(product);
            lastProduct = product;
        }
        if (it == rows->end())
            continue;
        const auto taken = first.constFind(key);
        // Row ids 12, 9 and 15 for one key: 12 is stored, 9 replaces it, and 15 is skipped because
        // 9 is lower. The rows of a product may therefore come in any order of row id.
        if (taken != first.constEnd() && taken.value() < rowid)
            continue;
        first.insert(key, rowid);
        it.value().insert(names.value(key), q.value(2));
    }
}

// Runs a (product_id, key id, value, row id) statement over the products
// bound to :ids and stores its values under prefix + key id.
void readPairs(QSqlDatabase db, const QString &statement, const QString &products, const QString &prefix,
               const QList<int> &keys, Rows *rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The key ids go into the statement as text and the products are bound. If the statement
    // fails, that is logged and the records stay as they were.
    q.prepare(statement.arg(idList(keys)));
    q.bindValue(QStringLiteral(":ids"), products);
    if (q.exec())
        fillPairs(q, prefix, keys, rows);
    else
        qDebug() << "QuantityTable: values of" << prefix << q.lastError().text();
}

} // namespace

// Fills only records that are already in rows, so the caller inserts them first. A product without
// a price or field value gets no key for it, or keeps the value it had.
void readValues(QSqlDatabase db, const Columns &columns, Rows *rows, const QList<int> &ids)
{
    if (ids.isEmpty())
        return;
    const QString products = jsonIds(ids);
    if (!columns.pricegroupids.isEmpty())
        readPairs(db,
                  QStringLiteral("SELECT product_id, productpricegroup_id, amount, productprice_id FROM productprices "
                                 "WHERE product_id IN (SELECT value FROM json_each(:ids)) AND productpricegroup_id IN "
                                 "(%1) ORDER BY product_id"),
                  products, QStringLiteral("pricegroup"), columns.pricegroupids, rows);
    if (!columns.fieldids.isEmpty())
        readPairs(db,
                  QStringLiteral("SELECT l.product_id, v.productfield_id, v.value, l.productfieldproduct_id FROM "
                                 "productfieldproducts AS l JOIN productfieldvalues AS v ON "
                                 "v.productfieldvalue_id=l.productfieldvalue_id WHERE l.product_id IN (SELECT value "
                                 "FROM json_each(:ids)) AND l.status=0 AND v.productfield_id IN (%1) ORDER BY "
                                 "l.product_id"),
                  products, QStringLiteral("productfield"), columns.fieldids, rows);
}

namespace {

// The columns of a statement of one product column alone (SQLite leaves
// out the joins it does not use).
Columns columnAlone(const Columns &columns, const QString &key)
{
    // The copy keeps the joins, the bound values and the catalogue; only what is selected shrinks.
    // For "sku" that leaves product_id and sku and no group or field ids, so readValues runs no
    // statement. For "pricegroup2" it leaves product_id, the NULL entry and group 2.
    Columns one = columns;
    one.bulkselectfields.clear();
    for (const QString &entry : columns.bulkselectfields) {
        const QString alias = aliasOf(entry);
        // product_id has to stay, as fill uses it to match result rows to records.
        if (alias == key || alias == QLatin1String("product_id"))
            one.bulkselectfields << entry;
    }
    one.pricegroupids.clear();
    for (int id : columns.pricegroupids)
        if (key == QStringLiteral("pricegroup%1").arg(id))
            one.pricegroupids << id;
    one.fieldids.clear();
    for (int id : columns.fieldids)
        if (key == QStringLiteral("productfield%1").arg(id))
            one.fieldids << id;
    return one;
}

// Reads the product columns (keys) of the records of rowKeys that are
// unread and, for a single column, lack it; adds every column a record does
// not hold. Each record becomes read, or for a single column holds it (null
// when its product is gone).
void fill(QSqlDatabase db, const Columns &columns, const QStringList &keys, Rows *rows, const QList<int> &rowKeys,
          const std::function<int(int)> &productOf, bool single)
{
    // The records of each product to fill (several when rows are not keyed
    // by product).
    QHash<int, QList<int>> pending;
    // Without productOf a row key is the product id itself. With it, rows 11 and 12 that both show
    // product 5 become one entry, 5 with 11 and 12, and the product is read once for both.
    for (int key : rowKeys) {
        const auto it = rows->constFind(key);
        if (it == rows->constEnd() || it.value().contains(kReadMark) || (single && it.value().contains(keys.first())))
            continue;
        QList<int> &of = pending[productOf ? productOf(key) : key];
        // The caller may name a row twice; it is filled once.
        if (!of.contains(key))
            of.append(key);
    }
    if (pending.isEmpty())
        return;
    // QHash hands out its keys in no fixed order; sorted, the same products always give the same
    // list of ids.
    QList<int> products = pending.keys();
    std::sort(products.begin(), products.end());

    // The product statement's columns go straight into the records; the
    // price-group and custom-field values come from their own reads.
    QList<int> found; // the products that exist: only they have values
    // The statement returns these columns as NULL. They are left out of `taken` below, or the NULL
    // would be stored first and keep out the real value read later.
    QSet<QString> valueKeys;
    for (int id : columns.pricegroupids)
        valueKeys.insert(QStringLiteral("pricegroup%1").arg(id));
    for (int id : columns.fieldids)
        valueKeys.insert(QStringLiteral("productfield%1").arg(id));
    {
        // A failed read is logged and leaves the columns empty: a view asks
        // again for every cell, which must not run it again each time.
        QSqlQuery q(db);
        if (execProductStatement(q, columns, products)) {
            // Positions are looked up once for the whole result, not by name for every row.
            const ResultColumns at(q, keys, columns.catalogue);
            QVector<int> taken; // positions in keys the statement fills
            for (int i = 0; i < keys.size(); ++i)
                if (at.keys.at(i) >= 0 && !valueKeys.contains(keys.at(i)))
                    taken.append(i);
            while (q.next()) {
                const int product = q.value(at.product_id).toInt();
                const auto of = pending.constFind(product);
                if (of == pending.constEnd())
                    continue;
                found.append(product);
                for (int key : of.value()) {
                    // The key was found in rows when pending was built, so this never creates a
                    // record.
                    Record &record = (*rows)[key];
                    // A value the record already holds stays, so a later read doesn't overwrite
                    // it. If a join returns a product twice, its first row counts for the same
                    // reason.
                    for (int i : qAsConst(taken))
                        if (!record.contains(keys.at(i)))
                            record.insert(keys.at(i), q.value(at.keys.at(i)));
                }
            }
        }
    }
    if (!valueKeys.isEmpty() && !found.isEmpty()) {
        // The values are gathered by product in a map of their own, because rows may be keyed by
        // something else, and are then copied to every record that shows the product.
        Rows values;
        for (int product : qAsConst(found))
            values.insert(product, Record());
        readValues(db, columns, &values, found);
        for (auto v = values.cbegin(); v != values.cend(); ++v) {
            if (v.value().isEmpty())
                continue;
            for (int key : pending.value(v.key())) {
                Record &record = (*rows)[key];
                for (auto c = v.value().cbegin(); c != v.value().cend(); ++c)
                    if (!record.contains(c.key()))
                        record.insert(c.key(), c.value());
            }
        }
    }
    // This runs for every pending record, also when the read failed or the product no longer
    // exists. Without it such a record would still look unread and each cell of it would start the
    // query again.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        for (int key : it.value()) {
            Record &record = (*rows)[key];
            // A single column must not set the read mark, since the record's other columns may
            // still be unread. An empty value under the column's own key stops the repeat instead.
            if (!single)
                record.insert(kReadMark, QVariant());
            else if (!record.contains(keys.first()))
                record.insert(keys.first(), QVariant());
        }
}

} // namespace

// Reads the columns of every unread record among rowKeys in one go. Records that carry the read
// mark cost only a lookup, so it can be called freely for rows that may be filled already.
void fillUnread(QSqlDatabase db, const Columns &columns, const QStringList &keys, Rows *rows,
                const QList<int> &rowKeys, const std::function<int(int)> &productOf)
{
    fill(db, columns, keys, rows, rowKeys, productOf, false);
}

// Reads one column and leaves the records unread otherwise, which lets a sort over a long table
// avoid loading the rest.
void fillColumn(QSqlDatabase db, const Columns &columns, const QString &key, Rows *rows, const QList<int> &rowKeys,
                const std::function<int(int)> &productOf)
{
    fill(db, columnAlone(columns, key), {key}, rows, rowKeys, productOf, true);
}

// The two names tested by hand aren't in the catalogue, but they are worked out from price and
// image, so their cells need the product columns read just the same.
bool isProductColumn(const Columns &columns, const QByteArray &name)
{
    return name == "formattedprice" || name == "imagesmall" || columns.catalogue.contains(QString::fromLatin1(name));
}

// The rows to read when one row is needed: a quarter of the page before it and the rest from it
// onward, with the end exclusive. Row 100 of 1000 gives 85 to 145; row 5 of 30 gives 0 to 30. A
// valid row always lies inside its own page.
QPair<int, int> pageAround(int row, int rowCount)
{
    constexpr int kPage = 60;
    const int first = qMax(0, row - kPage / 4);
    return {first, qMin(rowCount, first + kPage)};
}

// Products that don't exist get no record in the result. ok turns false only when the cost price
// read fails; a failed price-group read is logged and leaves those values out.
Rows readPrices(QSqlDatabase db, const Columns &columns, const QList<int> &product_ids, bool *ok)
{
    Rows rows;
    if (ok)
        *ok = true;
    if (product_ids.isEmpty())
        return rows;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT product_id, price FROM products WHERE product_id IN (SELECT value FROM json_each(:ids))"));
        q.bindValue(QStringLiteral(":ids"), jsonIds(product_ids));
        if (!q.exec()) {
            qWarning() << "QuantityTable: prices" << q.lastError().text();
            if (ok)
                *ok = false;
            return rows;
        }
        while (q.next())
            rows.insert(q.value(0).toInt(), Record{{QStringLiteral("price"), q.value(1)}});
    }
    // Only the group ids are passed on, so readValues reads prices and no custom fields. It needs
    // the records inserted above, as it fills and never adds.
    Columns groups;
    groups.pricegroupids = columns.pricegroupids;
    readValues(db, groups, &rows, rows.keys());
    return rows;
}

// The C locale stands in when the query fails, when there is no client row and when the currency
// has no locale name.
QLocale clientCurrencyLocale(QSqlDatabase db)
{
    QString code;
    QSqlQuery client(db);
    if (client.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && client.next())
        code = RavelHelper::currencyLocale(client.value(0)).toString();
    return code.isEmpty() ? QLocale::c() : QLocale(code);
}

// Answers false and leaves *value alone for a name without a format of its own, so the caller can
// show the stored value. A missing price counts as 0 and is formatted like any other amount.
bool formattedValue(const QByteArray &name, const Record &record, const QLocale &currency,
                    const QHash<int, QVariant> &pricegroupcurrencies, QVariant *value)
{
    if (name == "formattedprice" || name == "price") {
        *value = RavelHelper::currencyText(record.value(QStringLiteral("price")).toDouble(), currency);
    } else if (name == "created" || name == "modified") {
        // stored in UTC, shown in the store's zone
        *value = RavelClock::localText(record.value(QString::fromLatin1(name)));
    } else if (name == "image") {
        *value = RavelHelper::getImage(record.value(QStringLiteral("image")));
    } else if (name == "imagesmall") {
        *value = RavelHelper::getImageSmall(record.value(QStringLiteral("image")));
    } else if (name.startsWith("pricegroup")) {
        // A locale per currency, built once: a page of rows formats many.
        static thread_local QHash<QString, QLocale> locales;
        // "pricegroup" has 10 characters, so "pricegroup12" gives group 12. A group that isn't in
        // the map gives an empty code, which is looked up and kept like the others.
        const QString code = pricegroupcurrencies.value(name.mid(10).toInt()).toString();
        auto locale = locales.constFind(code);
        if (locale == locales.constEnd())
            locale = locales.insert(code, QLocale(RavelHelper::currencyLocale(code).toString()));
        *value = RavelHelper::currencyText(record.value(QString::fromLatin1(name)).toDouble(), *locale);
    } else {
        return false;
    }
    return true;
}

// A record stores the image value once, under "image"; formattedValue makes both the full and the
// small picture from it. That is why "imagesmall" is never a record column.
QStringList recordColumns(const QVariantList &roleList)
{
    QStringList columns;
    for (const QVariant &entry : roleList) {
        const QString f = entry.toMap().value(QStringLiteral("field")).toString();
        columns << (f == QLatin1String("imagesmall") ? QStringLiteral("image") : f);
    }
    return columns;
}

// Finds the columns of a result once, so that reading a row needs no search by name. A name the
// result lacks gets position -1.
ResultColumns::ResultColumns(const QSqlQuery &q, const QStringList &keys, const QSet<QString> &catalogue)
{
    const QSqlRecord rec = q.record();
    this->keys.reserve(keys.size());
    for (const QString &key : keys)
        this->keys.append(rec.indexOf(key));
    product_id = rec.indexOf(QStringLiteral("product_id"));
    quantity = rec.indexOf(QStringLiteral("quantity"));
    // Complete means that the result has every catalogue column, and an empty catalogue never
    // counts as that. The bulk select list passes too, since its NULL columns are present, so
    // whoever loads with it has to fetch those values with readValues.
    complete = !catalogue.isEmpty();
    for (const QString &name : catalogue)
        complete = complete && rec.indexOf(name) >= 0;
}

// `at` has to be built from the same list of columns: the two are matched by position, not by
// name. A column the result lacks is stored with an empty value.
Record fillRecord(const QSqlQuery &q, const QStringList &columns, const ResultColumns &at)
{
    Record record;
    record.reserve(columns.size() + 3);
    for (int i = 0; i < columns.size(); ++i) {
        const int col = at.keys.value(i, -1);
        record.insert(columns.at(i), col >= 0 ? q.value(col) : QVariant());
    }
    // With every product column at hand there is nothing left to fetch, so the record is marked
    // and fill will pass it by.
    if (at.complete)
        record.insert(kReadMark, QVariant());
    return record;
}

// Looks the positions up for this one row. In a loop, build the ResultColumns once and use the
// other overload.
Record fillRecord(const QSqlQuery &q, const QStringList &columns)
{
    return fillRecord(q, columns, ResultColumns(q, columns));
}

void sortIds(QList<int> &ids, const Rows &rows, const QString &key, Qt::SortOrder order)
{
    // Each row's value read and classed once, not per comparison.
    struct Keyed
    {
        int id;
        int kind; // 0 invalid, 1 number, 2 text
        double number;
        // Points into rows, or at `none` when the row or the column is missing, so no value is
        // copied. rows must not change until the sort is done.
        const QVariant *value; // in the row, unchanged while sorting
        QString text;
    };
    static const QVariant none;
    QVector<Keyed> keyed;
    keyed.reserve(ids.size());
    bool anyText = false;
    // Walking backwards decides the order of equal values. The sort is stable, so ascending they
    // come out in the reverse of the order given, and descending, after the final reverse, in the
    // order given.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const auto row = rows.constFind(*it);
        const QVariant *value = &none;
        if (row != rows.constEnd()) {
            const auto field = row.value().constFind(key);
            if (field != row.value().constEnd())
                value = &field.value();
        }
        Keyed k{*it, 0, 0.0, value, QString()};
        if (value->isValid()) {
            if (Database::isNumeric(*value)) {
                k.kind = 1;
                k.number = value->toDouble();
            } else {
                k.kind = 2;
                k.text = value->toString();
                // Remembered so that numbers are turned into text only when there is text to
                // compare them with.
                anyText = true;
            }
        }
        keyed.append(k);
    }
    // A number meets text as its text.
    if (anyText)
        for (Keyed &k : keyed)
            if (k.kind == 1)
                k.text = k.value->toString();
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Rows without a value go before the others ascending and after them descending. Two such
        // rows are equal.
        if (a.kind == 0 || b.kind == 0)
            return int(a.kind != 0) < int(b.kind != 0);
        // As numbers 9 comes before 10; as text it would come after.
        if (a.kind == 1 && b.kind == 1)
            return a.number < b.number;
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < keyed.size(); ++i)
        ids[i] = keyed.at(i).id;
    if (order == Qt::DescendingOrder)
        std::reverse(ids.begin(), ids.end());
}

// The filter is a whole SQL statement that yields a product_id column. The result keeps the
// statement's order and drops products the table doesn't hold; an empty filter or a failed
// statement gives an empty list, not all rows.
QList<int> filteredIds(const QString &filter, const Rows &rows)
{
    QList<int> ids;
    if (filter.isEmpty())
        return ids;
    QSqlQuery q(QSqlDatabase::database());
    if (q.prepare(filter) && q.exec()) {
        while (q.next()) {
            const int id = q.value(QStringLiteral("product_id")).toInt();
            if (rows.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

void logEntry(int location_id, qint64 old_quantity, qint64 new_quantity, int cause, int cause_id, const QString &now,
              int user, int entry)
{
    qDebug() << "location_id: " << location_id;
    qDebug() << "old_quantity: " << old_quantity;
    qDebug() << "new_quantity: " << new_quantity;
    qDebug() << "variance: " << new_quantity - old_quantity;
    qDebug() << "cause: " << cause;
    qDebug() << "cause_id: " << cause_id;
    qDebug() << "created: " << now;
    qDebug() << "createdby: " << user;
    qDebug() << "modified: " << now;
    qDebug() << "modifiedby: " << user;
    qDebug() << "locationhistory_id: " << entry;
}

namespace {

// Returned as an array that owns its text. A caller that needs the pointer for longer than one
// expression keeps the array in a local, as writeSet does, because constData() is valid only as
// long as the array lives.
QByteArray queryFailed(const char *owner)
{
    return QByteArray(owner) + ": Query failed";
}

// Runs a prepared statement with the modified stamp bound, and logs it.
bool runStamped(QSqlQuery &q, int user, const QString &now, const char *owner)
{
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    if (q.exec()) {
        qDebug() << q.lastQuery();
        qDebug() << "query succeeded!";
        return true;
    }
    qDebug() << queryFailed(owner).constData() << q.lastQuery() << q.lastError().text();
    return false;
}

} // namespace

// With id 0 this creates the set and hands the new id back through the pointer; otherwise it only
// renews the stamp. It has to come first in a save, because the product and tag rows written later
// carry the id.
bool stampSet(QSqlDatabase db, int *quantity_id, int user, const QString &now, const char *owner)
{
    QSqlQuery q(db);
    // Both statements take the modified pair from runStamped. Only the insert has the created
    // pair, so an update leaves the creation stamp as it was.
    if (*quantity_id != 0) {
        q.prepare(QStringLiteral("UPDATE quantities SET modified=:modified, modifiedby=:modifiedby "
                                 "WHERE quantity_id=:quantity_id"));
        q.bindValue(QStringLiteral(":quantity_id"), *quantity_id);
    } else {
        q.prepare(QStringLiteral("INSERT INTO quantities (created, createdby, modified, modifiedby) "
                                 "VALUES (:created, :createdby, :modified, :modifiedby)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    if (!runStamped(q, user, now, owner))
        return false;
    if (*quantity_id == 0) {
        *quantity_id = q.lastInsertId().toInt();
        qDebug() << (QByteArray(owner) + ": new m_quantity_id is: ").constData() << *quantity_id;
    }
    return true;
}

// `written` lists the products whose rows the caller writes itself.
bool zeroSetProducts(QSqlDatabase db, int quantity_id, const QList<int> &written, int user, const QString &now,
                     const char *owner)
{
    QString err;
    if (StockSql::zeroOthers(db, quantity_id, written, user, now, &err))
        return true;
    qDebug() << queryFailed(owner).constData() << "zero the set's other products" << err;
    return false;
}

// Status 1 marks a tag as retired; tagsOfSetStatement reads only status 0. This hits every tag of
// the set, so it has to run before the present tags are written.
bool retireSetTags(QSqlDatabase db, int quantity_id, int user, const QString &now, const char *owner)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                             "WHERE quantity_id=:quantity_id"));
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    return runStamped(q, user, now, owner);
}

// Ends the transaction that the caller has begun; nothing here opens one. The result is true only
// if the writes and the commit both succeeded.
bool commitOrRollback(QSqlDatabase db, bool ok, const char *owner)
{
    if (ok) {
        ok = db.commit();
        qDebug() << (QByteArray(owner) + ": Attempted commit, outcome: ").constData() << ok;
    }
    // Tested again and not as an else branch, so a commit that fails is rolled back as well.
    if (!ok) {
        db.rollback();
        qDebug() << (QByteArray(owner) + ": Failed so rolling back").constData();
    }
    return ok;
}

namespace {

// A row whose last edit set the count it showed, the one loaded: a
// confirmed count.
bool confirmed(const Record &r)
{
    // Loaded with 5 and set to 5 again, the row has the mark and equal counts: confirmed. Loaded
    // with 5, set to 7 and then to 7 again, it has the mark too, but 7 differs from 5, so it is a
    // plain change.
    return r.contains(kEditMark)
           && r.value(QStringLiteral("quantity")).toInt() == r.value(QStringLiteral("origquantity")).toInt();
}

// The set's stamp, its product rows and its tags (`counted`: a location's,
// whose confirmed rows are written all the same). Failures are logged and
// make it answer false; it goes on with the rest.
bool writeSet(QSqlDatabase db, StockSql::SetWriter &writer, int *quantity_id, const Rows &rows,
              const QStringList &epcs, int user, const QString &now, const SaveLog &log, bool counted)
{
    const QByteArray failedText = queryFailed(log.owner);
    const char *failed = failedText.constData();
    bool ok = stampSet(db, quantity_id, user, now, log.owner);
    // The call stands to the left of "&& ok" so that it runs even after an earlier failure and
    // gets its own error logged. Turned round, the first failure would skip the step.
    ok = zeroSetProducts(db, *quantity_id, rows.keys(), user, now, log.owner) && ok;
    QString err;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        // A row whose count fell to 0 is written like the others: decreaseRow keeps its record for
        // this.
        const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
        if (log.detailed)
            qDebug() << "SQL: " << "upsert quantityproducts quantity_id" << *quantity_id << "product_id" << it.key()
                     << "total" << quantity;
        else
            qDebug() << "SQL: " << "upsert quantityproducts" << *quantity_id << it.key() << quantity;
        if (writer.product(*quantity_id, it.key(), 0, quantity, quantity, &err, counted && confirmed(it.value()))) {
            if (log.detailed)
                qDebug() << "query succeeded!";
        } else {
            qDebug() << failed << "upsert quantityproducts" << err;
            ok = false;
        }
    }
    // Retire first, then write the tags still present with status 0. The other way round, the tags
    // just written would be retired.
    ok = retireSetTags(db, *quantity_id, user, now, log.owner) && ok;
    {
        QSqlQuery find(db);
        find.setForwardOnly(true);
        // Prepared once and run again for each tag. The statement comes from the caller; it has to
        // take :epc and give the item's id in its first column.
        find.prepare(QString::fromLatin1(log.itemStatement));
        for (const QString &epc : epcs) {
            find.bindValue(QStringLiteral(":epc"), epc);
            if (!find.exec()) {
                qDebug() << failed << find.lastQuery() << find.lastError().text();
                ok = false;
                continue;
            }
            // 0 stands for a tag that belongs to no known item. It is skipped and doesn't make the
            // save fail.
            const int item = find.next() ? find.value(0).toInt() : 0;
            // Ends the read before the write that follows, and leaves the statement ready for the
            // next tag.
            find.finish();
            if (item == 0)
                continue;
            if (log.detailed)
                qDebug() << "SQL: " << "upsert quantitytags quantity_id" << *quantity_id << "productinstance_id" << item;
            else
                qDebug() << "SQL: " << "upsert quantitytags" << *quantity_id << item;
            if (writer.tag(*quantity_id, item, 0, &err)) {
                if (log.detailed)
                    qDebug() << "query succeeded!";
            } else {
                qDebug() << failed << "upsert quantitytags" << err;
                ok = false;
            }
        }
    }
    return ok;
}

// Declared ahead because writeSaveHistory uses it. The default for everyRow can stand only here,
// not again at the definition.
bool writeHistoryEntry(QSqlDatabase db, StockSql::SetWriter &writer, int location_id, const Rows &rows, qint64 oldTotal,
                       qint64 newTotal, int user, const QString &now, const char *owner, bool everyRow = false);

// Adds one entry for the whole save, or none when no count was changed or confirmed. Having
// nothing to record is a success.
bool writeSaveHistory(QSqlDatabase db, StockSql::SetWriter &writer, int location_id, const Rows &rows, int user,
                      const QString &now, const char *owner)
{
    bool changed = false;
    qint64 oldTotal = 0, newTotal = 0;
    for (const Record &r : rows) {
        const int quantity = r.value(QStringLiteral("quantity")).toInt();
        const int orig = r.value(QStringLiteral("origquantity")).toInt();
        // The totals run over every row, not just the changed ones: 5 to 7 and an untouched 4 give
        // 9 and 11. They are 64-bit because a sum of ints can outgrow an int.
        oldTotal += orig;
        newTotal += quantity;
        changed = changed || quantity != orig || confirmed(r);
    }
    // A set without a location (id 0) has no history.
    if (location_id == 0 || !changed)
        return true;
    return writeHistoryEntry(db, writer, location_id, rows, oldTotal, newTotal, user, now, owner);
}

// The entry of a save from oldTotal to newTotal and a line per row of
// `rows` whose count changed (`everyRow`: per row).
bool writeHistoryEntry(QSqlDatabase db, StockSql::SetWriter &writer, int location_id, const Rows &rows, qint64 oldTotal,
                       qint64 newTotal, int user, const QString &now, const char *owner, bool everyRow)
{
    const QByteArray failedText = queryFailed(owner);
    const char *failed = failedText.constData();
    QString err;
    // The entry goes in before its lines, as each line refers to it by id. An id of 0 means that
    // it failed, and then no line is written.
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, newTotal, 0, location_id, user, now, &err);
    if (entry == 0) {
        qDebug() << failed << "INSERT INTO locationhistory" << err;
        return false;
    }
    logEntry(location_id, oldTotal, newTotal, 0, location_id, now, user, entry);
    bool ok = true;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
        const int orig = it.value().value(QStringLiteral("origquantity")).toInt();
        // A confirmed row gets a line although its old and new counts are the same, so the history
        // shows that it was counted.
        if (quantity == orig && !everyRow && !confirmed(it.value()))
            continue;
        if (!writer.historyLine(entry, it.key(), orig, quantity, &err)) {
            qDebug() << failed << "INSERT INTO locationhistoryproducts" << err;
            ok = false;
        }
    }
    return ok;
}

} // namespace

// Writes the complete state of a set, without committing. Use writeChanges when only the
// differences are at hand: here every product of the set that is missing from rows is taken as
// gone.
bool writeSavedSet(QSqlDatabase db, int *quantity_id, const Rows &rows, const QStringList &epcs, int location_id,
                   int user, const QString &now, const SaveLog &log)
{
    StockSql::SetWriter writer(db, user, now);
    // The set counts as counted stock only if it belongs to a location; that flag lets confirmed
    // rows through to the writer.
    bool ok = writeSet(db, writer, quantity_id, rows, epcs, user, now, log, location_id != 0);
    ok = writeSaveHistory(db, writer, location_id, rows, user, now, log.owner) && ok;
    // A typed total says what is on the shelf: a set.
    QList<int> typed;
    // The same test decides which rows get a history line, so both must change together. With rows
    // 5 to 7, 4 confirmed and 3 untouched, the first two are marked.
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        if (it.value().value(QStringLiteral("quantity")).toInt() != it.value().value(QStringLiteral("origquantity")).toInt()
            || confirmed(it.value()))
            typed << it.key();
    }
    QString err;
    // Runs last and only if everything before it worked. By now *quantity_id holds the real id,
    // also for a set created in this save.
    if (ok && location_id != 0 && !typed.isEmpty() && !CountMovements::setCounted(db, *quantity_id, typed, now, &err)) {
        qDebug() << queryFailed(log.owner).constData() << "mark the typed totals" << err;
        ok = false;
    }
    return ok;
}

// The writes run while the argument is evaluated, so they are finished before commitOrRollback
// decides.
bool saveSet(QSqlDatabase db, int *quantity_id, const Rows &rows, const QStringList &epcs, int location_id,
             int user, const QString &now, const SaveLog &log)
{
    return commitOrRollback(db, writeSavedSet(db, quantity_id, rows, epcs, location_id, user, now, log), log.owner);
}

bool saveChanges(QSqlDatabase db, int quantity_id, const Rows &changed, qint64 oldTotal, qint64 newTotal,
                 const QStringList &added, const QStringList &dropped, int location_id, int user, const QString &now,
                 const SaveLog &log)
{
    return commitOrRollback(
        db, writeChanges(db, quantity_id, changed, oldTotal, newTotal, added, dropped, location_id, user, now, log),
        log.owner);
}

// Writes just the differences: products and tags that aren't named stay as they are. As `changed`
// doesn't hold the whole set, the caller has to supply both totals. The steps stop at the first
// failure, where writeSet goes on.
bool writeChanges(QSqlDatabase db, int quantity_id, const Rows &changed, qint64 oldTotal, qint64 newTotal,
                  const QStringList &added, const QStringList &dropped, int location_id, int user, const QString &now,
                  const SaveLog &log)
{
    const QByteArray failedText = queryFailed(log.owner);
    const char *failed = failedText.constData();
    StockSql::SetWriter writer(db, user, now);
    // A copy, because stampSet writes through the pointer it gets.
    int id = quantity_id;
    bool ok = stampSet(db, &id, user, now, log.owner);
    QString err;
    // Every row of `changed` is a set: one still at its count was confirmed,
    // written all the same so that it goes up as the set it is.
    const QList<int> typed = changed.keys();
    for (auto it = changed.constBegin(); ok && it != changed.constEnd(); ++it) {
        const int quantity = it.value().value(QStringLiteral("quantity")).toInt();
        // Tells the writer that the count is equal on purpose; here being in `changed` is enough,
        // and no edit mark is needed.
        const bool same = quantity == it.value().value(QStringLiteral("origquantity")).toInt();
        qDebug() << "SQL: " << "upsert quantityproducts" << id << it.key() << quantity;
        if (!writer.product(id, it.key(), 0, quantity, quantity, &err, same)) {
            qDebug() << failed << "upsert quantityproducts" << err;
            ok = false;
        }
    }
    // A tag taken off the table is retired, whatever its transponder now.
    {
        QSqlQuery retire(db);
        // The tag is found through its item's transponder. Rows that are already retired are left
        // out, so they keep the stamp of the time they were retired.
        retire.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                      "WHERE quantity_id=:quantity_id AND status<>1 AND productinstance_id IN (SELECT "
                                      "pi.productinstance_id FROM productinstances AS pi JOIN transponders AS t ON "
                                      "t.transponder_id=pi.transponder_id WHERE t.epc=:epc)"));
        // Dropped tags come before added ones, so for a tag in both lists the last write is the
        // one that adds it.
        for (const QString &epc : dropped) {
            if (!ok)
                break;
            retire.bindValue(QStringLiteral(":modified"), now);
            retire.bindValue(QStringLiteral(":modifiedby"), user);
            retire.bindValue(QStringLiteral(":quantity_id"), id);
            retire.bindValue(QStringLiteral(":epc"), epc);
            if (!retire.exec()) {
                qDebug() << failed << retire.lastQuery() << retire.lastError().text();
                ok = false;
            }
        }
    }
    {
        QSqlQuery find(db);
        find.setForwardOnly(true);
        find.prepare(QString::fromLatin1(log.itemStatement));
        for (const QString &epc : added) {
            if (!ok)
                break;
            find.bindValue(QStringLiteral(":epc"), epc);
            if (!find.exec()) {
                qDebug() << failed << find.lastQuery() << find.lastError().text();
                ok = false;
                break;
            }
            // As in writeSet, a tag without an item is passed over and isn't a failure.
            const int item = find.next() ? find.value(0).toInt() : 0;
            find.finish();
            if (item == 0)
                continue;
            qDebug() << "SQL: " << "upsert quantitytags" << id << item;
            if (!writer.tag(id, item, 0, &err)) {
                qDebug() << failed << "upsert quantitytags" << err;
                ok = false;
            }
        }
    }
    // everyRow is true because each row here was typed or confirmed, so each gets its line. Sets
    // without a location get neither history nor marks.
    if (ok && location_id != 0 && !typed.isEmpty())
        ok = writeHistoryEntry(db, writer, location_id, changed, oldTotal, newTotal, user, now, log.owner, true);
    // A typed total says what is on the shelf: a set.
    if (ok && location_id != 0 && !typed.isEmpty() && !CountMovements::setCounted(db, id, typed, now, &err)) {
        qDebug() << failed << "mark the typed totals" << err;
        ok = false;
    }
    return ok;
}

// The answer is 0 for a failed query, for an unknown location and for a location without a set. ok
// tells only the failure apart from the other two.
int locationSet(QSqlDatabase db, int location_id, bool *ok)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1"));
    q.bindValue(QStringLiteral(":location_id"), location_id);
    const bool good = q.exec();
    if (ok)
        *ok = good;
    return good && q.next() ? q.value(0).toInt() : 0;
}

// Tags in use only, by status 0. The left joins keep a tag whose item or transponder is gone; its
// epc is then NULL.
QString tagsOfSetStatement()
{
    return QStringLiteral("SELECT t.epc FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON "
                          "qt.productinstance_id = pi.productinstance_id LEFT JOIN transponders AS t ON "
                          "pi.transponder_id=t.transponder_id WHERE qt.quantity_id=:quantity_id AND qt.status=0");
}

// A product may have several rows in a set, and they are summed. Rows of 0 are dropped before the
// sum, not after it, so 3 and -3 still give the product, with a count of 0.
QString setCountsStatement()
{
    return QStringLiteral("SELECT product_id, SUM(total) AS quantity FROM quantityproducts WHERE quantity_id=:quantity_id "
                          "AND total != 0 GROUP BY product_id");
}

// The counts are summed in the inner select, before the joins, so a join that multiplies rows
// can't inflate them. A product that no longer exists keeps its row, with NULL product columns.
// Both lists are placed in one arg() call, so a percent sign inside the first isn't taken for a
// placeholder.
QString setRowsStatement(const QString &selectList, const QString &joinList)
{
    return QStringLiteral("SELECT %1, qp.quantity AS quantity FROM (SELECT product_id, SUM(total) AS quantity FROM "
                          "quantityproducts WHERE quantity_id=:quantity_id AND total != 0 GROUP BY product_id) AS qp "
                          "LEFT JOIN products AS p ON p.product_id=qp.product_id %2 GROUP BY qp.product_id")
        .arg(selectList, joinList);
}

// Adds to what counts, total and epcs already hold, so the caller passes them empty for a fresh
// read. Rows of 3 and 2 for product 7 give it 5 and raise the total by 5. After a false answer
// they may be partly filled.
bool readSet(QSqlDatabase db, int quantity_id, QMap<int, int> *counts, qint64 *total, QStringList *epcs)
{
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=:quantity_id AND total != 0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (!q.exec())
            return false;
        while (q.next()) {
            (*counts)[q.value(0).toInt()] += q.value(1).toInt();
            *total += q.value(1).toInt();
        }
    }
    QSqlQuery q(db);
    q.prepare(tagsOfSetStatement());
    q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
    if (!q.exec())
        return false;
    while (q.next())
        epcs->append(q.value(0).toString());
    return true;
}

// Adds in 64 bits, where two ints can't overflow, and then checks the range. 2147483647 and 1 make
// 2147483648, which is refused: *error is set and *sum stays untouched.
bool addToCount(int product_id, int old, int added, int *sum, QString *error)
{
    const qint64 total = qint64(old) + added;
    if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max()) {
        *error = QStringLiteral("the count of product %1 would be %2, beyond what a count holds").arg(product_id).arg(total);
        return false;
    }
    *sum = int(total);
    return true;
}

} // namespace QuantityTable

// ---- QuantityTableBase ----

int QuantityTableBase::rowCount(const QModelIndex &) const
{
    // Counts the listed rows, not the records: m_data can hold more, since decreaseRow takes a row
    // off the list and keeps its record.
    return m_indexlist.size();
}

int QuantityTableBase::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

QHash<int, QByteArray> QuantityTableBase::roleNames() const
{
    return m_roles;
}

// Tries the shared formats first, then the table's own values, then the plain stored value.
// ownValue is therefore never asked for a name that formattedValue handles.
QVariant QuantityTableBase::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int id = m_indexlist.at(index.row());
    const RoleKey &role_ = roleKey(role);
    const QByteArray &name = role_.name;
    // The id comes from the row key alone, so asking for it doesn't cause a read.
    if (name == "product_id")
        return productOfKey(id);
    // Only a product column makes the page around the row load. Other values, such as the count,
    // are taken from the record as it is.
    const Record &record = role_.product ? rowRecord(index.row()) : recordOf(id);
    QVariant value;
    if (formattedValue(name, record, &value) || ownValue(id, name, record, &value))
        return value;
    if (name.isEmpty())
        return QVariant();
    return record.value(role_.key);
}

// Keeps the name in both string forms and the product-column test for each role, since data()
// needs them for every cell. An entry isn't worked out again, so the columns and roles have to be
// set before the first cell is asked for.
const QuantityTableBase::RoleKey &QuantityTableBase::roleKey(int role) const
{
    auto it = m_roleKeys.constFind(role);
    if (it == m_roleKeys.constEnd()) {
        const QByteArray name = m_roles.value(role);
        it = m_roleKeys.insert(role, RoleKey{name, QString::fromLatin1(name), isProductColumn(name)});
    }
    return it.value();
}

// The hook for a table's own roles. False means that there is no special value and data() goes on
// to the record.
bool QuantityTableBase::ownValue(int, const QByteArray &, const Record &, QVariant *) const
{
    return false;
}

void QuantityTableBase::fillRecords(const QList<int> &keys) const
{
    // The read values are a cache of the database: filling them changes no
    // state the table's callers see.
    QuantityTable::fillUnread(QSqlDatabase::database(), m_columns, m_recordcolumns,
                              &const_cast<QMap<int, Record> &>(m_data), keys,
                              [this](int key) { return productOfKey(key); });
}

// Goes by the records, not the listed rows, so records that are off the list are read too.
void QuantityTableBase::fillAllRecords() const
{
    fillRecords(m_data.keys());
}

// Returns a reference to a shared empty record when there is none, so callers needn't test for
// null.
const QuantityTableBase::Record &QuantityTableBase::recordOf(int key) const
{
    static const Record empty;
    const auto it = m_data.constFind(key);
    return it == m_data.constEnd() ? empty : it.value();
}

// The first unread row that is shown loads its whole page, so the rows around it need no query of
// their own. The row must be in range; data() checks that.
const QuantityTableBase::Record &QuantityTableBase::rowRecord(int row) const
{
    const int key = m_indexlist.at(row);
    const auto it = m_data.constFind(key);
    if (it != m_data.constEnd() && !it.value().contains(QuantityTable::kReadMark)) {
        const auto page = QuantityTable::pageAround(row, m_indexlist.size());
        fillRecords(m_indexlist.mid(page.first, page.second - page.first));
    }
    // Looked up again, because filling writes to m_data and the iterator from before may no longer
    // be valid.
    return recordOf(key);
}

bool QuantityTableBase::isProductColumn(const QByteArray &name) const
{
    return QuantityTable::isProductColumn(m_columns, name);
}

void QuantityTableBase::readColumn(const QList<int> &keys, const QString &key) const
{
    // Only a product column the records hold is worth reading, and only it.
    if (!m_columns.catalogue.contains(key) || !m_recordcolumns.contains(key))
        return;
    QuantityTable::fillColumn(QSqlDatabase::database(), m_columns, key, &const_cast<QMap<int, Record> &>(m_data),
                              keys, [this](int k) { return productOfKey(k); });
}

// The column is read first, since sortIds takes an unread value for a missing one and would put
// all such rows together. For a column that isn't in the catalogue, readColumn does nothing and
// the stored values are used.
void QuantityTableBase::sortRows(QList<int> &keys, const QByteArray &role, Qt::SortOrder order) const
{
    const QString key = QString::fromUtf8(role);
    readColumn(keys, key);
    QuantityTable::sortIds(keys, m_data, key, order);
}

// The search looks at the records in memory, so every unread one has to be filled first; on a long
// table this is one large read.
QList<int> QuantityTableBase::searchRows(const QString &search) const
{
    fillAllRecords();
    return RowSearch::matchingKeys(m_data, search);
}

// Takes over the product columns and returns the first free role number, from which a table can
// add its own roles.
int QuantityTableBase::setColumns(const QuantityTable::Columns &columns)
{
    m_columns = columns;
    m_roles = columns.roles;
    m_roleList = columns.roleList;
    m_selectfields = columns.selectfields;
    m_joins = columns.joins;
    m_pricegroupcurrencies = columns.pricegroupcurrencies;
    return columns.nextRole;
}

QString QuantityTableBase::selectList() const
{
    return m_selectfields.join(QStringLiteral(", "));
}

QString QuantityTableBase::bulkSelectList() const
{
    return m_columns.bulkselectfields.join(QStringLiteral(", "));
}

// For records loaded with the bulk select list, whose group and field columns came back as NULL.
// They must be in m_data before this is called.
void QuantityTableBase::readValues(const QList<int> &ids)
{
    QuantityTable::readValues(QSqlDatabase::database(), m_columns, &m_data, ids);
}

QString QuantityTableBase::joinList() const
{
    return m_joins.join(QString());
}

// For one product that joins the table, with the count given as a constant column. It uses the
// full select list, so the row is complete without readValues. A product whose status isn't 0
// gives no row.
QString QuantityTableBase::productRowStatement(int product_id, int quantity) const
{
    return QStringLiteral("SELECT %1, %2 AS quantity FROM products AS p %3 WHERE p.product_id='%4' AND p.status=0 "
                          "GROUP BY p.product_id")
        .arg(selectList(), QString::number(quantity), joinList(), QString::number(product_id));
}

bool QuantityTableBase::formattedValue(const QByteArray &name, const Record &record, QVariant *value) const
{
    return QuantityTable::formattedValue(name, record, m_currencylocale, m_pricegroupcurrencies, value);
}

// 0 stands for a row out of range.
int QuantityTableBase::productAt(int row) const
{
    return row >= 0 && row < m_indexlist.size() ? m_indexlist.at(row) : 0;
}

// Call it once per edit, after the new count is stored: a second call without an edit would look
// like a confirmation. Loaded with 5 and set to 5, the row gets the edit mark; set to 7, it loses
// the mark and 7 becomes the shown count.
void QuantityTableBase::announceRowChanged(int product_id)
{
    // Every edit of a row announces it: one that leaves the count the row
    // showed set it over itself.
    const auto edited = m_data.find(product_id);
    if (edited != m_data.end()) {
        const int count = edited.value().value(QStringLiteral("quantity")).toInt();
        const auto shown = m_shown.constFind(product_id);
        // Before the first edit the row showed the count it was loaded with.
        const int before =
            shown != m_shown.constEnd() ? shown.value() : edited.value().value(QStringLiteral("origquantity")).toInt();
        if (count == before)
            edited.value().insert(QuantityTable::kEditMark, QVariant());
        else
            edited.value().remove(QuantityTable::kEditMark);
        m_shown.insert(product_id, count);
    }
    const int row = m_indexlist.indexOf(product_id);
    if (row < 0)
        return;
    // No roles are named in the signal, which in Qt means that any of them may have changed.
    const QModelIndex at = index(row, 1);
    emit dataChanged(at, at);
}

void QuantityTableBase::appendRow(int product_id, const Record &record)
{
    // Forgets the count shown for an earlier row of this product, so that the next edit is
    // compared with the new record.
    m_shown.remove(product_id);
    // The new row's position is the present row count, so this has to come before the append.
    // Views rely on the begin and end calls enclosing the change.
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    m_data.insert(product_id, record);
    m_indexlist.append(product_id);
    endInsertRows();
}

void QuantityTableBase::countResultRow(const QSqlQuery &q, const QuantityTable::ResultColumns &at)
{
    qDebug() << "Inside query while";
    const int product_id = q.value(at.product_id).toInt();
    const int n = q.value(at.quantity).toInt();
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        qDebug() << "m_indexlist contained product_id: " << product_id;
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + n);
        announceRowChanged(product_id);
        return;
    }
    qDebug() << "m_indexlist did not contain product_id: " << product_id;
    Record record = fillRecord(q, at);
    // The product wasn't in the loaded set, so its old count is 0. One scanned item then saves as
    // a change from 0 to 1.
    record.insert(QStringLiteral("origquantity"), 0);
    appendRow(product_id, record);
}

// Answers true if the row was merged into one already there. Unlike appendRow it sends no signal,
// so the caller has to tell the views.
bool QuantityTableBase::addSetRow(const QSqlQuery &q, const QuantityTable::ResultColumns &at)
{
    const int product_id = q.value(at.product_id).toInt();
    const int quantity = q.value(at.quantity).toInt();
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        // Set rows whose product is missing all come back as product 0.
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + quantity);
        return true;
    }
    Record record = fillRecord(q, at);
    // Old and new count start out equal, so a loaded row isn't a change until it is edited.
    record.insert(QStringLiteral("origquantity"), quantity);
    m_data.insert(product_id, record);
    m_indexlist.append(product_id);
    m_shown.remove(product_id);
    return false;
}

// Like addSetRow, but from values already in hand and also without a signal. A second call for the
// same product only raises the count and ignores `values`.
void QuantityTableBase::addCountRow(int product_id, int quantity, const Record &values)
{
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() + quantity);
        return;
    }
    Record record = values;
    record.insert(QStringLiteral("quantity"), quantity);
    record.insert(QStringLiteral("origquantity"), quantity);
    // There is no product 0 to read, so the record is marked as read from the start.
    if (product_id == 0)
        record.insert(QuantityTable::kReadMark, QVariant());
    m_data.insert(product_id, record);
    m_indexlist.append(product_id);
    m_shown.remove(product_id);
}

// The query must have run and give product id and count as its first two columns. Products the
// table doesn't hold are passed over, and a row stays listed whatever its count becomes.
void QuantityTableBase::takeCounts(QSqlQuery &q)
{
    while (q.next()) {
        const int product_id = q.value(0).toInt();
        const int n = q.value(1).toInt();
        auto it = m_data.find(product_id);
        if (it == m_data.end())
            continue;
        qDebug() << "REMOVING QUANTITY: " << n << " from product: " << product_id;
        it.value().insert(QStringLiteral("quantity"), it.value().value(QStringLiteral("quantity")).toInt() - n);
        announceRowChanged(product_id);
    }
}

bool QuantityTableBase::decreaseRow(int product_id)
{
    auto it = m_data.find(product_id);
    if (it == m_data.end())
        return false;
    // Never goes below 0, so a further call for a product already at 0 does no harm.
    const int quantity = qMax(0, it.value().value(QStringLiteral("quantity")).toInt() - 1);
    it.value().insert(QStringLiteral("quantity"), quantity);
    if (quantity > 0) {
        qDebug() << "quan>0: " << quantity;
        announceRowChanged(product_id);
    } else {
        qDebug() << "Removing row";
        const int row = m_indexlist.indexOf(product_id);
        if (row >= 0) {
            // Only the listing goes. The record stays in m_data with a count of 0 and its old
            // count, so that the next save writes the 0 and its history line.
            beginRemoveRows(QModelIndex(), row, row);
            m_indexlist.removeAt(row);
            endRemoveRows();
        }
    }
    return true;
}

// The list keeps the order in which tags came and the set answers quickly whether one is there.
// Both must hold the same tags, so change them only together.
void QuantityTableBase::appendEpcs(const QStringList &epcs)
{
    for (const QString &epc : epcs) {
        if (m_addedset.contains(epc))
            continue;
        m_addedset.insert(epc);
        m_addedepcs.append(epc);
    }
}

bool QuantityTableBase::takeEpc(const QString &epc)
{
    // The set is asked first, so an unknown tag doesn't cost a walk through the list.
    if (!m_addedset.remove(epc))
        return false;
    m_addedepcs.removeAll(epc);
    return true;
}

void QuantityTableBase::clearEpcs()
{
    m_addedepcs.clear();
    m_addedset.clear();
}

// Picks out the tags not yet in the table, each once and in the order given, without adding them.
// With A in the table, the batch A, B, B, C gives B, C.
QStringList QuantityTableBase::newEpcs(const QStringList &epcs) const
{
    QStringList batch;
    batch.reserve(epcs.size());
    QSet<QString> seen;
    for (const QString &epc : epcs) {
        if (m_addedset.contains(epc) || seen.contains(epc))
            continue;
        seen.insert(epc);
        batch.append(epc);
    }
    return batch;
}

// Returns the tags that were really there. One named twice is found once, since the first hit
// removes it.
QStringList QuantityTableBase::takeEpcs(const QStringList &epcs)
{
    QStringList found;
    for (const QString &epc : epcs) {
        if (takeEpc(epc)) {
            qDebug() << "REMOVING: " << epc << " - FOUND";
            found.append(epc);
        } else {
            qDebug() << "REMOVING: " << epc << " - MISSING";
        }
    }
    return found;
}
