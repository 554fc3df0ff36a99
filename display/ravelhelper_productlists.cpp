// RavelHelper: the products of a template's product-list zones.

#include "app/ravelhelper.h"
#include "app/core/logsafe.h"

#include "app/core/settingsstore.h"
#include "display/qmltext.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A field text of these two kinds is the prefix followed by an id, as in "productpricegroup:3".
// What follows the prefix is read with QmlText::whole, so it enters a statement as a number.
const QString kPriceGroup = QStringLiteral("productpricegroup:");
const QString kCustomField = QStringLiteral("customfield:");

struct DefaultTemplate
{
    QVariant template_id;
    QVariant json;
};

DefaultTemplate defaultTemplate()
{
    // Both values stay invalid when the query fails or no template is marked as default. Callers
    // fetch this once per list and pass it on for all entries.
    DefaultTemplate d;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT template_id, json FROM templates WHERE defaulttemplate=1 LIMIT 1")) && q.next()) {
        d.template_id = q.value(0);
        d.json = q.value(1);
    }
    return d;
}

// An entry's template: the row's own when it has a document, else the default.
void applyTemplateRule(QVariantMap &entry, const QVariant &template_id, const QVariant &json, const DefaultTemplate &d)
{
    // A product without a template row reads a NULL json through the LEFT JOIN and so takes the
    // default. The id and the document change together, so an entry never mixes two templates.
    if (json.toString().isEmpty()) {
        entry.insert(QStringLiteral("template_id"), d.template_id);
        entry.insert(QStringLiteral("json"), d.json);
    } else {
        entry.insert(QStringLiteral("template_id"), template_id);
        entry.insert(QStringLiteral("json"), json);
    }
}

// The entries of the products that `ids` (a statement or an id list) names.
QVariantList entriesFor(const QString &ids, const DefaultTemplate &d)
{
    // ids goes into the statement as text, so it has to be generated: a filter statement or the
    // output of joinIds. Entries come in the order the database returns them, not in that of the
    // ids; a repeated id gives one entry and an id without a product gives none.
    QVariantList list;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT p.product_id, p.image, p.template_id, t.json FROM products AS p LEFT JOIN "
                               "templates AS t ON p.template_id=t.template_id WHERE p.product_id IN (%1)")
                    .arg(ids)))
        return list;
    while (q.next()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("product_id"), q.value(0));
        entry.insert(QStringLiteral("image"), RavelHelper::getImage(q.value(1)));
        applyTemplateRule(entry, q.value(2), q.value(3), d);
        list << entry;
    }
    return list;
}

void logList(const QVariantList &list)
{
    // The list is first written to a string so that redactedText sees the whole text before it
    // reaches the log.
    QString text;
    QDebug(&text) << list;
    qDebug().noquote() << "outputlist: " << LogSafe::redactedText(text);
}

// Whether `name` is a column of `products` (the only field names that may
// enter a statement).
bool isProductColumn(const QString &name)
{
    // Column names can't be bound as query values, so a name goes in as text once it passes both
    // tests. isName runs first and saves the database a lookup for text that can't be a name.
    if (!QmlText::isName(name))
        return false;
    return QSqlDatabase::database().record(QStringLiteral("products")).contains(name);
}

QSet<int> idSet(QSqlQuery &q)
{
    // Expects a prepared and bound query. A failure gives an empty set, which getRelated then
    // treats as a filter that no product meets.
    QSet<int> set;
    if (!q.exec())
        return set;
    while (q.next())
        set.insert(q.value(0).toInt());
    return set;
}

QString joinIds(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QVariantList RavelHelper::getProductFilter(const QVariantMap &productfilter, int items)
{
    qDebug() << "RavelHelper::getProductFilter";
    const DefaultTemplate d = defaultTemplate();
    // The filter statement becomes the subquery of entriesFor, so it decides which products
    // appear, not their order.
    const QVariantList list = entriesFor(productFilterQuery(productfilter, items), d);
    logList(list);
    return list;
}

QVariantList RavelHelper::getSpecificProducts(const QVariantList &product_ids, int items)
{
    QList<int> ids;
    for (const QVariant &v : product_ids) {
        // 0 or less sets no limit. The cut comes before the lookup: with items 3 the first three
        // ids are taken, and if one of them has no product, two entries come back.
        if (items > 0 && ids.size() >= items)
            break;
        ids << int(QmlText::whole(v));
    }
    const DefaultTemplate d = defaultTemplate();
    const QVariantList list = entriesFor(joinIds(ids), d);
    logList(list);
    return list;
}

QVariantList RavelHelper::getProductVariations(int product_id, const QString &groupingfield,
                                               const QString &displayfield, bool unique, int items)
{
    Q_UNUSED(unique)
    Q_UNUSED(items)
    const DefaultTemplate d = defaultTemplate();
    QVariantList list;

    QLocale priceLocale{QString()};
    {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && q.next())
            priceLocale = QLocale(currencyLocale(q.value(0)).toString());
    }
    const QString type = displayfield == QLatin1String("image") ? QStringLiteral("image") : QStringLiteral("text");

    // All three selects list the same columns in the same order, as the loop below reads them by
    // position: 4 is the value, 5 the icon, 6 the type. Only the price-group select has a column
    // 7, the currency.
    QString select, group;
    bool priceDisplay = false;
    if (displayfield.startsWith(kPriceGroup)) {
        priceDisplay = true;
        // The price group is tested in the ON clause, so products without a price in it stay in,
        // with a NULL value and currency.
        select = QStringLiteral("SELECT p.product_id, p.image, p.template_id, t.json, pp.amount AS value, p.image AS icon, "
                                "'text' AS type, ppg.currency_code FROM products AS p LEFT JOIN templates AS t ON "
                                "p.template_id=t.template_id LEFT JOIN productprices AS pp ON pp.product_id=p.product_id "
                                "AND pp.productpricegroup_id=%1 LEFT JOIN productpricegroups AS ppg ON "
                                "pp.productpricegroup_id=ppg.productpricegroup_id WHERE p.product_id IN ")
                     .arg(QmlText::whole(displayfield.mid(kPriceGroup.size())));
        // One entry is left per distinct value; which of the products sharing it stands for them
        // is up to the database.
        group = QStringLiteral("GROUP BY pp.amount");
    } else if (displayfield.startsWith(kCustomField)) {
        // Here the field is tested in WHERE, so products without a value for it drop out.
        select = QStringLiteral("SELECT p.product_id, p.image, p.template_id, t.json, pfv.value, pfv.icon, pf.type FROM "
                                "products AS p LEFT JOIN templates AS t ON p.template_id=t.template_id LEFT JOIN "
                                "productfieldproducts AS pfp ON pfp.product_id=p.product_id LEFT JOIN productfieldvalues "
                                "AS pfv ON pfv.productfieldvalue_id=pfp.productfieldvalue_id LEFT JOIN productfields AS "
                                "pf ON pf.productfield_id=pfv.productfield_id WHERE pfv.productfield_id=%1 AND "
                                "pfp.status=0 AND p.product_id IN ")
                     .arg(QmlText::whole(displayfield.mid(kCustomField.size())));
        group = QStringLiteral("GROUP BY pfv.value");
    } else if (isProductColumn(displayfield)) {
        // the type as a text literal: in double quotes "image" would name
        // the image column
        select = QStringLiteral("SELECT p.product_id, p.image, p.template_id, t.json, p.%1 AS value, p.image AS icon, "
                                "'%2' AS type FROM products AS p LEFT JOIN templates AS t ON "
                                "p.template_id=t.template_id WHERE p.product_id IN ")
                     .arg(displayfield, type);
        group = QStringLiteral("GROUP BY p.%1").arg(displayfield);
    } else {
        logList(list);
        return list;
    }

    QString member;
    if (groupingfield.startsWith(kPriceGroup)) {
        const qlonglong g = QmlText::whole(groupingfield.mid(kPriceGroup.size()));
        // The products whose price in the group equals that of product_id, which is among them. If
        // product_id has no price there, the inner select is NULL and nothing matches.
        member = QStringLiteral("(SELECT product_id FROM productprices WHERE productpricegroup_id=%1 AND amount=(SELECT "
                                "amount FROM productprices WHERE productpricegroup_id=%1 AND product_id=%2 LIMIT 1) ) ")
                     .arg(g)
                     .arg(product_id);
    } else if (groupingfield.startsWith(kCustomField)) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT productfieldvalue_id FROM productfieldproducts WHERE product_id=:product_id AND "
                                 "status=0 AND productfieldvalue_id IN (SELECT productfieldvalue_id FROM "
                                 "productfieldvalues WHERE productfield_id=:productfield_id) LIMIT 1"));
        q.bindValue(QStringLiteral(":product_id"), product_id);
        q.bindValue(QStringLiteral(":productfield_id"), QmlText::whole(groupingfield.mid(kCustomField.size())));
        // 0 stands for a failed query and for a product without a value in this field; neither can
        // be grouped, so the list is empty.
        const qlonglong v = q.exec() && q.next() ? q.value(0).toLongLong() : 0;
        if (v == 0) {
            logList(list);
            return list;
        }
        member = QStringLiteral("(SELECT product_id FROM productfieldproducts WHERE status=0 AND productfieldvalue_id=%1) ")
                     .arg(v);
    } else if (isProductColumn(groupingfield)) {
        member = QStringLiteral("(SELECT product_id FROM products WHERE status=0 AND %1=(SELECT %1 FROM products WHERE "
                                "product_id=%2 LIMIT 1) ) ")
                     .arg(groupingfield)
                     .arg(product_id);
    } else {
        logList(list);
        return list;
    }

    // The parts join without separators: select ends in "IN ", and member brings its own brackets
    // and trailing space.
    const QString statement = select + member + group;
    qDebug() << "getProductVariations querystring: " << statement;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(statement)) {
        while (q.next()) {
            QVariantMap entry;
            entry.insert(QStringLiteral("product_id"), q.value(0));
            entry.insert(QStringLiteral("image"), getImage(q.value(1)));
            QVariant value = q.value(4);
            // A price group's amount is formatted in the currency of its own row, a plain price
            // column in the locale of the client's currency read above.
            if (priceDisplay)
                value = formatCurrency(value, q.value(7));
            else if (displayfield == QLatin1String("price"))
                value = RavelHelper::currencyText(value.toDouble(), priceLocale);
            entry.insert(QStringLiteral("value"), value);
            entry.insert(QStringLiteral("icon"), getImage(q.value(5)));
            entry.insert(QStringLiteral("type"), q.value(6));
            applyTemplateRule(entry, q.value(2), q.value(3), d);
            list << entry;
        }
    }
    logList(list);
    return list;
}

QVariantList RavelHelper::getRelated(int product_id, const QVariantList &matchfilter, int limit)
{
    qDebug() << "getRelated called: product_id: " << product_id << " limit: " << limit << " matchfilter: " << matchfilter;
    // The ids stay 0 when the product isn't found, and the filters below then compare with 0.
    int category_id = 0, brand_id = 0, manufacturer_id = 0;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT * FROM products WHERE product_id=:product_id LIMIT 1"));
        q.bindValue(QStringLiteral(":product_id"), product_id);
        if (q.exec() && q.next()) {
            category_id = q.value(QStringLiteral("category_id")).toInt();
            brand_id = q.value(QStringLiteral("brand_id")).toInt();
            manufacturer_id = q.value(QStringLiteral("manufacturer_id")).toInt();
        }
    }

    QList<QSet<int>> sets;
    for (const QVariant &v : matchfilter) {
        const QString name = v.toString();
        qDebug() << "Getting filter: " << name;
        QSqlQuery q;
        q.setForwardOnly(true);
        if (name == QLatin1String("category")) {
            q.prepare(QStringLiteral("SELECT product_id FROM products WHERE category_id=:category_id AND status=0"));
            q.bindValue(QStringLiteral(":category_id"), category_id);
        } else if (name == QLatin1String("brand")) {
            q.prepare(QStringLiteral("SELECT product_id FROM products WHERE brand_id=:brand_id AND status=0"));
            q.bindValue(QStringLiteral(":brand_id"), brand_id);
        } else if (name == QLatin1String("manufacturer")) {
            q.prepare(QStringLiteral("SELECT product_id FROM products WHERE manufacturer_id=:manufacturer_id AND status=0"));
            q.bindValue(QStringLiteral(":manufacturer_id"), manufacturer_id);
        } else if (name.startsWith(QLatin1String("custom:"))) {
            q.prepare(QStringLiteral(
                "SELECT p.product_id FROM productfieldproducts AS pf LEFT JOIN products AS p ON pf.product_id=p.product_id "
                "WHERE productfieldvalue_id = (SELECT pfp.productfieldvalue_id FROM productfieldproducts AS pfp LEFT JOIN "
                "productfieldvalues AS pfv ON pfp.productfieldvalue_id=pfv.productfieldvalue_id WHERE product_id=:product_id "
                "AND pfp.status=0 AND productfield_id=:productfield_id) AND p.product_id!=:product_id AND pf.status=0 AND "
                "p.status=0"));
            q.bindValue(QStringLiteral(":product_id"), product_id);
            // The 7 is the length of "custom:", so "custom:12" gives 12.
            q.bindValue(QStringLiteral(":productfield_id"), QmlText::whole(name.mid(7)));
        } else if (name == QLatin1String("instock")) {
            SettingsStore settings;
            q.prepare(QStringLiteral("SELECT product_id FROM quantityproducts WHERE product_id!=:product_id AND total>0 AND "
                                     "quantity_id=(SELECT quantity_id FROM locations WHERE location_id=:location_id)"));
            q.bindValue(QStringLiteral(":product_id"), product_id);
            q.bindValue(QStringLiteral(":location_id"), settings.value(QStringLiteral("location_id")).toInt());
        } else if (name == QLatin1String("instockany")) {
            q.prepare(QStringLiteral("SELECT DISTINCT product_id FROM quantityproducts WHERE product_id!=:product_id AND "
                                     "total>0 AND quantity_id IN (SELECT quantity_id FROM locations WHERE status=0)"));
            q.bindValue(QStringLiteral(":product_id"), product_id);
        } else if (name == QLatin1String("hasimage")) {
            q.prepare(QStringLiteral("SELECT product_id FROM products WHERE product_id!=:product_id AND status=0 AND "
                                     "image!=''"));
            q.bindValue(QStringLiteral(":product_id"), product_id);
        } else {
            // An unknown name adds no set, so it narrows nothing; a known filter without matches
            // adds an empty set, and no intersection that includes it finds a product.
            continue;
        }
        const QSet<int> set = idSet(q);
        qDebug() << "Filter Set: " << set.size() << "members";
        sets << set;
    }

    QList<int> related;
    QSet<int> seen;
    // A limit of 0 or less is full from the start and gives an empty list, unlike in
    // getSpecificProducts, where it means no limit.
    auto full = [&] { return related.size() >= limit; };
    auto add = [&](int id) {
        if (!full() && !seen.contains(id)) {
            seen.insert(id);
            related << id;
        }
    };
    // Earlier filters weigh more. With sets A, B and C, ids found in all three come first, then
    // those in A and B, then the rest of A; A is dropped, and B with C, B and at last C follow,
    // until the limit is reached.
    while (!full() && !sets.isEmpty()) {
        for (int k = sets.size(); k >= 1 && !full(); --k) {
            // the smallest set is walked; the others are tested
            int smallest = 0;
            for (int i = 1; i < k; ++i) {
                if (sets.at(i).size() < sets.at(smallest).size())
                    smallest = i;
            }
            // A QSet has no fixed order, so when the limit falls inside a set, which of its ids
            // get in may differ between runs.
            for (int id : sets.at(smallest)) {
                if (full())
                    break;
                bool inAll = true;
                for (int i = 0; i < k && inAll; ++i)
                    inAll = i == smallest || sets.at(i).contains(id);
                if (inAll)
                    add(id);
            }
        }
        // Each round takes a set away, so the loop ends even when nothing is added.
        sets.removeFirst();
    }
    if (!full()) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // Reading as many rows as the limit is enough to fill up: with a limit of 5 and 2 ids
        // found, at most 2 of the 5 rows repeat them and 3 are new.
        q.prepare(QStringLiteral("SELECT product_id FROM products LIMIT :limit"));
        q.bindValue(QStringLiteral(":limit"), limit);
        if (q.exec()) {
            while (!full() && q.next())
                add(q.value(0).toInt());
        }
    }

    const DefaultTemplate d = defaultTemplate();
    // The ranking picks the products but does not sort the entries, as entriesFor returns them in
    // database order.
    const QVariantList list = related.isEmpty() ? QVariantList() : entriesFor(joinIds(related), d);
    logList(list);
    return list;
}

int RavelHelper::firstProductFromFilter(const QVariant &filterjson)
{
    // Text that is no JSON object gives empty criteria. Without a match or after an error the
    // result is 0.
    const QVariantMap criteria = QJsonDocument::fromJson(filterjson.toString().toUtf8()).object().toVariantMap();
    QSqlQuery q;
    if (q.exec(productFilterQuery(criteria, 0)) && q.next())
        return q.value(0).toInt();
    return 0;
}
