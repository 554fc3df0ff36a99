// The product-filter statement: criteria map -> "SELECT product_id FROM
// products ..." that other statements embed as a sub-select. Every value
// that came from a person or a stored filter is written as a whole number,
// a plain number or a quoted literal with its quotes doubled.

#include "app/core/database.h"
#include "app/core/settingsstore.h"
#include "app/ravelhelper.h"

#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

const QString kBareStatement = QStringLiteral("SELECT product_id FROM products");

// Text inside single quotes: quotes doubled, NUL characters dropped.
QString quoted(QString text)
{
    text.remove(QChar(0));
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool isContainsOrOther(const QString &type)
{
    return type != QLatin1String("starts") && type != QLatin1String("ends") && type != QLatin1String("exact")
        && type != QLatin1String("isnull") && type != QLatin1String("isnotnull");
}

// A LIKE/blank test of one column expression.
QString textCondition(const QString &column, const QString &type, const QString &text, bool gtinZeroBlank = false)
{
    const QString v = quoted(text);
    if (type == QLatin1String("starts"))
        return QStringLiteral("%1 LIKE '%2%'").arg(column, v);
    if (type == QLatin1String("ends"))
        return QStringLiteral("%1 LIKE '%%2'").arg(column, v);
    if (type == QLatin1String("exact"))
        return QStringLiteral("%1 LIKE '%2'").arg(column, v);
    if (type == QLatin1String("isnull"))
        return gtinZeroBlank ? QStringLiteral("(%1 IS NULL OR %1='' OR %1='0')").arg(column)
                             : QStringLiteral("(%1 IS NULL OR %1='')").arg(column);
    if (type == QLatin1String("isnotnull"))
        return gtinZeroBlank ? QStringLiteral("(%1 IS NOT NULL AND %1!='' AND %1!='0')").arg(column)
                             : QStringLiteral("(%1 IS NOT NULL AND %1!='')").arg(column);
    return QStringLiteral("%1 LIKE '%%2%'").arg(column, v);
}

QString amountCondition(const QString &type, const QString &number)
{
    if (type == QLatin1String("starts"))
        return QStringLiteral("amount > %1").arg(number);
    if (type == QLatin1String("ends"))
        return QStringLiteral("amount < %1").arg(number);
    if (type == QLatin1String("isnull"))
        return QStringLiteral("(amount IS NULL OR amount='')");
    if (type == QLatin1String("isnotnull"))
        return QStringLiteral("(amount IS NOT NULL AND amount!='')");
    return QStringLiteral("amount = %1").arg(number);
}

bool isProductsColumn(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        return false;
    const QSqlRecord rec = Database::connection().record(QStringLiteral("products"));
    return rec.indexOf(name) >= 0;
}

// "column IN (ids)"; the id 0 stands for the products without one, whose
// column is 0 or null.
QString idCondition(const QString &column, const QString &ids)
{
    const QString in = QStringLiteral("%1 IN (%2)").arg(column, ids);
    if (!ids.split(QLatin1Char(',')).contains(QStringLiteral("0")))
        return in;
    return QStringLiteral("(%1 OR %2 IS NULL)").arg(in, column);
}

} // namespace

QString RavelHelper::filterIdList(const QString &ids)
{
    QStringList out;
    const QStringList parts = ids.split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const qlonglong id = part.trimmed().toLongLong(&ok);
        if (ok)
            out << QString::number(id);
    }
    return out.join(QLatin1Char(','));
}

QString RavelHelper::filterNumber(const QVariant &value)
{
    bool ok = false;
    double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        d = 0;
    // Shortest text that reads back as the same double, never in a locale.
    QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString RavelHelper::productFilterQuery(const QVariantMap &filter, int limit)
{
    QStringList conditions;
    QString search;
    QString skuType = QStringLiteral("contains"), gtinType = skuType, titleType = skuType, fieldType = skuType;
    QString skuText, gtinText, titleText, fieldText;
    QString field = QStringLiteral("sku");
    const int pricegroup = filter.value(QStringLiteral("pricegroup")).toInt();

    // QVariantMap iterates in ascending key order.
    for (auto it = filter.constBegin(); it != filter.constEnd(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        qDebug() << "productFilterQuery" << key << value;
        if (key == QLatin1String("category_ids")) {
            conditions << idCondition(QStringLiteral("category_id"), filterIdList(value.toString()));
        } else if (key == QLatin1String("brand_ids")) {
            conditions << idCondition(QStringLiteral("brand_id"), filterIdList(value.toString()));
        } else if (key == QLatin1String("manufacturer_ids")) {
            conditions << idCondition(QStringLiteral("manufacturer_id"), filterIdList(value.toString()));
        } else if (key == QLatin1String("pricemin") || key == QLatin1String("pricemax")) {
            const QString op = key == QLatin1String("pricemin") ? QStringLiteral(">=") : QStringLiteral("<=");
            const QString bound = filterNumber(value);
            if (pricegroup != 0)
                conditions << QStringLiteral("product_id IN (SELECT product_id FROM productprices WHERE productpricegroup_id = %1 AND amount %2 %3)")
                                  .arg(QString::number(pricegroup), op, bound);
            else
                conditions << QStringLiteral("price %1 %2").arg(op, bound);
        } else if (key == QLatin1String("instock")) {
            const int location = SettingsStore::read(QStringLiteral("location_id")).toInt();
            if (value.toBool() && location > 0)
                conditions << QStringLiteral("product_id IN (SELECT product_id FROM quantityproducts WHERE total>0 AND quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=%1))")
                                  .arg(location);
        } else if (key == QLatin1String("instockany")) {
            if (value.toBool())
                conditions << QStringLiteral("product_id IN (SELECT product_id FROM quantityproducts WHERE total>0 AND quantity_id IN (SELECT quantity_id FROM locations WHERE status=0))");
        } else if (key == QLatin1String("searchskutype")) {
            skuType = value.toString();
        } else if (key == QLatin1String("searchskustring")) {
            skuText = value.toString();
        } else if (key == QLatin1String("searchgtintype")) {
            gtinType = value.toString();
        } else if (key == QLatin1String("searchgtinstring")) {
            gtinText = value.toString();
        } else if (key == QLatin1String("searchtitletype")) {
            titleType = value.toString();
        } else if (key == QLatin1String("searchtitlestring")) {
            titleText = value.toString();
        } else if (key == QLatin1String("searchfieldtype")) {
            fieldType = value.toString();
        } else if (key == QLatin1String("searchfieldstring")) {
            fieldText = value.toString();
        } else if (key == QLatin1String("searchfield")) {
            field = value.toString();
        } else if (key == QLatin1String("searchstring")) {
            search = value.toString();
        }
    }

    auto isSet = [](const QString &type, const QString &text) {
        return type == QLatin1String("isnull") || type == QLatin1String("isnotnull") || !text.isEmpty();
    };
    if (isSet(skuType, skuText))
        conditions << textCondition(QStringLiteral("sku"), skuType, skuText);
    if (isSet(gtinType, gtinText))
        conditions << textCondition(QStringLiteral("gtin"), gtinType, gtinText, true);
    if (isSet(titleType, titleText))
        conditions << textCondition(QStringLiteral("title"), titleType, titleText);
    if (isSet(fieldType, fieldText)) {
        if (field.startsWith(QLatin1String("productpricegroup:"))) {
            QString digits = fieldText;
            digits.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
            conditions << QStringLiteral("product_id IN (SELECT product_id FROM productprices WHERE productpricegroup_id=%1 AND %2)")
                              .arg(QString::number(field.mid(18).toInt()), amountCondition(fieldType, filterNumber(digits)));
        } else if (field.startsWith(QLatin1String("customfield:"))) {
            conditions << QStringLiteral("product_id IN (SELECT product_id FROM productfieldproducts WHERE status=0 AND productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=%1 AND %2))")
                              .arg(QString::number(field.mid(12).toInt()), textCondition(QStringLiteral("value"), fieldType, fieldText));
        } else if (field == QLatin1String("category") || field == QLatin1String("brand") || field == QLatin1String("manufacturer")) {
            // Tested through the entry's title.
            const QString table = field == QLatin1String("category") ? QStringLiteral("categories")
                                : field == QLatin1String("brand") ? QStringLiteral("brands") : QStringLiteral("manufacturers");
            const QString column = QStringLiteral("(SELECT x.title FROM %1 AS x WHERE x.%2_id=products.%2_id)").arg(table, field);
            conditions << textCondition(column, fieldType, fieldText);
        } else if (field != QLatin1String("image") && isProductsColumn(field)) {
            conditions << textCondition(field, fieldType, fieldText, field == QLatin1String("gtin"));
        } else {
            // A field that no column of products holds matches no product.
            qDebug() << "productFilterQuery: no column for search field" << field;
            conditions << QStringLiteral("0");
        }
    }

    // Tested last, and on each product the other conditions let through when
    // there are any, rather than over the whole catalogue.
    if (filter.contains(QStringLiteral("searchstring")))
        conditions << freeTextCondition(search, !conditions.isEmpty());

    QString statement = kBareStatement;
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (limit > 0)
        statement += QStringLiteral(" LIMIT %1").arg(limit);
    return statement;
}

QString RavelHelper::freeTextCondition(const QString &searchstring, bool perProduct)
{
    // Every word in some searched column of a live product: the product's own
    // columns, then its classification titles, user names, price-group amounts
    // and custom-field values. Over the whole catalogue each joined table is
    // tested as "one of the products whose value matches", read once; per
    // product (perProduct, for a statement whose other conditions narrow the
    // products) through the product's own rows.
    // The columns a word most often matches come first and those read as
    // text per row (numbers; a price most of all) last, so that a product
    // that matches stops testing early.
    static const QStringList own{QStringLiteral("title"), QStringLiteral("sku"), QStringLiteral("gtin"),
                                 QStringLiteral("description"), QStringLiteral("manufacturer_partno"), QStringLiteral("colour1"),
                                 QStringLiteral("colour2"), QStringLiteral("created"), QStringLiteral("modified"),
                                 QStringLiteral("product_id"), QStringLiteral("category_id"), QStringLiteral("brand_id"),
                                 QStringLiteral("manufacturer_id"), QStringLiteral("price")};
    const QString p = perProduct ? QStringLiteral("products.") : QStringLiteral("p.");
    QStringList joined{QStringLiteral("%1category_id IN (SELECT category_id FROM categories WHERE title LIKE '%%2%')").arg(p, QStringLiteral("%1")),
                       QStringLiteral("%1brand_id IN (SELECT brand_id FROM brands WHERE title LIKE '%%2%')").arg(p, QStringLiteral("%1")),
                       QStringLiteral("%1manufacturer_id IN (SELECT manufacturer_id FROM manufacturers WHERE title LIKE '%%2%')").arg(p, QStringLiteral("%1")),
                       QStringLiteral("%1createdby IN (SELECT user_id FROM users WHERE name LIKE '%%2%')").arg(p, QStringLiteral("%1")),
                       QStringLiteral("%1modifiedby IN (SELECT user_id FROM users WHERE name LIKE '%%2%')").arg(p, QStringLiteral("%1"))};
    QStringList groupIds, fieldIds;
    QSqlQuery groups(Database::connection());
    if (groups.exec(QStringLiteral("SELECT productpricegroup_id FROM productpricegroups WHERE status=0"))) {
        while (groups.next())
            groupIds << QString::number(groups.value(0).toLongLong());
    }
    QSqlQuery fields(Database::connection());
    if (fields.exec(QStringLiteral("SELECT productfield_id FROM productfields WHERE status=0"))) {
        while (fields.next())
            fieldIds << QString::number(fields.value(0).toLongLong());
    }
    const QString values = QStringLiteral("SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id IN (%1) "
                                          "AND value LIKE '%%2%'")
                               .arg(fieldIds.join(QLatin1Char(',')), QStringLiteral("%1"));
    // An amount is tested as the text LIKE would read it, written as the
    // cast so that the text comes from the client's price index rather than
    // being made from the number on each row.
    if (perProduct) {
        if (!fieldIds.isEmpty())
            joined << QStringLiteral("EXISTS (SELECT 1 FROM productfieldproducts AS l WHERE l.product_id=products.product_id AND "
                                     "l.status=0 AND l.productfieldvalue_id IN (%1))")
                          .arg(values);
        // The product's amounts in one index range (one look-up, not one per
        // group); the group is tested only on an amount that matches.
        if (!groupIds.isEmpty())
            joined << QStringLiteral("EXISTS (SELECT 1 FROM productprices AS pp WHERE pp.product_id=products.product_id AND "
                                     "CAST(pp.amount AS TEXT) LIKE '%%2%' AND +pp.productpricegroup_id IN (%1))")
                          .arg(groupIds.join(QLatin1Char(',')), QStringLiteral("%1"));
    } else {
        if (!groupIds.isEmpty())
            joined << QStringLiteral("p.product_id IN (SELECT product_id FROM productprices WHERE productpricegroup_id IN (%1) AND CAST(amount AS TEXT) LIKE '%%2%')")
                          .arg(groupIds.join(QLatin1Char(',')), QStringLiteral("%1"));
        if (!fieldIds.isEmpty())
            joined << QStringLiteral("p.product_id IN (SELECT product_id FROM productfieldproducts WHERE status=0 AND productfieldvalue_id IN (%1))")
                          .arg(values);
    }
    QString words;
    const QStringList parts = searchstring.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : parts) {
        const QString w = quoted(word);
        QStringList ors;
        for (const QString &column : own)
            ors << QStringLiteral("%1%2 LIKE '%%3%'").arg(p, column, w);
        for (const QString &term : qAsConst(joined))
            ors << QString(term).replace(QStringLiteral("%1"), w);
        words += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    }
    // Most products are live: the status ("+": not through its index) is
    // tested on each product read in table order, or found through the other
    // conditions' own look-ups, rather than each live row fetched by id.
    if (perProduct)
        return QStringLiteral("(+products.status=0%1) ").arg(words);
    return QStringLiteral("product_id IN (SELECT p.product_id FROM products AS p WHERE +p.status=0%1) ").arg(words);
}
