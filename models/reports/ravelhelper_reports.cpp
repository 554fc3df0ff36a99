// Readable texts of saved filter criteria, location scopes and durations.

#include "app/ravelhelper.h"

#include "app/core/database.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>

namespace {

// A null, empty or malformed text, or JSON that is not an object, gives an empty object. Each
// later lookup then reads as absent, which leads the callers to "All Products" or "All Locations".
QJsonObject criteria(const QVariant &value)
{
    qDebug() << "value: " << value;
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    qDebug() << "jobj: " << obj;
    return obj;
}

// Only JSON strings count: {"brand_id":"5"} yields "5", but {"brand_id":5} yields an empty text,
// just as a missing key does.
QString text(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// True only for the JSON literal true; the number 1 and the text "true" both fall back to false.
bool flag(const QJsonObject &obj, const char *key)
{
    return obj.value(QLatin1String(key)).toBool(false);
}

// The filter text carries its own <br /> markup, so titles and search words are escaped to show as
// plain characters.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// "Label: title, title<br />" for a list of ids.
QString titles(const QJsonObject &obj, const char *key, const char *keys, const char *sql, const char *label, bool logBrand = false)
{
    // The singular key wins; the plural one is read only when the first is missing, empty or not a
    // string.
    QString ids = text(obj, key);
    if (ids.isEmpty())
        ids = text(obj, keys);
    if (ids.isEmpty())
        return QString();
    if (logBrand) {
        qDebug() << "jobj brand_id: " << obj;
        qDebug() << "ids brand_id: " << ids;
    }
    QStringList found;
    // The list is pasted into the SQL at IN (%1) instead of being bound, so it has to pass through
    // filterIdList first.
    const QString list = RavelHelper::filterIdList(ids);
    // An empty list would make IN () match nothing, so the query is skipped. The label line is
    // still returned, as it is when the query fails or no id has a row, and the caller then no
    // longer falls back to "All Products".
    if (!list.isEmpty()) {
        QSqlQuery q(Database::connection());
        if (q.exec(QString::fromLatin1(sql).arg(list)))
            while (q.next())
                found << esc(q.value(0).toString());
    }
    return QLatin1String(label) + found.join(QStringLiteral(", ")) + QStringLiteral("<br />");
}

QString search(const QJsonObject &obj, const char *stringKey, const char *typeKey, const char *label)
{
    // With type "contains" and string "AB", the SKU call gives "SKU field contains 'AB'<br />".
    // Without a string the type is ignored and nothing is added.
    const QString s = text(obj, stringKey);
    if (s.isEmpty())
        return QString();
    return QLatin1String(label) + esc(text(obj, typeKey)) + QStringLiteral(" '") + esc(s) + QStringLiteral("'<br />");
}

// The returned query stands before its first row, so callers must call next() before reading a
// value. A failed exec() also makes next() false, which callers treat like a missing row.
QSqlQuery lookup(const QString &sql, const QString &name, const QVariant &id)
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(name, id);
    q.exec();
    return q;
}

} // namespace

// Lines come out in the order of the code, whatever the order of keys in the JSON. Each part
// brings its own trailing <br /> and an absent criterion adds nothing, so the parts can simply be
// appended.
QVariant RavelHelper::filterTitleFromJson(const QVariant &value)
{
    const QJsonObject obj = criteria(value);
    QString out;
    out += titles(obj, "category_id", "category_ids", "SELECT title FROM categories WHERE category_id IN (%1)", "Category: ");
    out += titles(obj, "brand_id", "brand_ids", "SELECT title FROM brands WHERE brand_id IN (%1)", "Brand: ", true);
    out += titles(obj, "manufacturer_id", "manufacturer_ids", "SELECT title FROM manufacturers WHERE manufacturer_id IN (%1)", "Manufacturer: ");
    if (!text(obj, "pricemin").isEmpty())
        out += QStringLiteral("Minimum Price: ") + esc(text(obj, "pricemin")) + QStringLiteral("<br />");
    if (!text(obj, "pricemax").isEmpty())
        out += QStringLiteral("Maximum Price: ") + esc(text(obj, "pricemax")) + QStringLiteral("<br />");
    if (flag(obj, "instock"))
        out += QStringLiteral("Items In Stock At This Location Only: Yes<br />");
    if (flag(obj, "instockany"))
        out += QStringLiteral("Items In Stock At Any Location Only: Yes<br />");
    out += search(obj, "searchskustring", "searchskutype", "SKU field ");
    out += search(obj, "searchgtinstring", "searchgtintype", "GTIN field ");
    out += search(obj, "searchtitlestring", "searchtitletype", "Title field ");
    const QString fieldText = text(obj, "searchfieldstring");
    if (!fieldText.isEmpty()) {
        const QString field = text(obj, "searchfield");
        QString title;
        // The number given to mid() is the length of the prefix: 18 here and 12 for
        // "customfield:", so "customfield:7" binds "7". Change a prefix and its number together.
        if (field.startsWith(QLatin1String("productpricegroup:"))) {
            QSqlQuery q = lookup(QStringLiteral("SELECT title, currency_code FROM productpricegroups WHERE productpricegroup_id=:productpricegroup_id"),
                                 QStringLiteral(":productpricegroup_id"), field.mid(18));
            // If no row is found, title stays empty and the line reads "Field ''" followed by the
            // type and text.
            if (q.next())
                title = QStringLiteral("%1 (%2)").arg(q.value(0).toString(), q.value(1).toString());
        } else if (field.startsWith(QLatin1String("customfield:"))) {
            QSqlQuery q = lookup(QStringLiteral("SELECT title FROM productfields WHERE productfield_id=:productfield_id"),
                                 QStringLiteral(":productfield_id"), field.mid(12));
            if (q.next())
                title = q.value(0).toString();
        } else {
            title = field;
        }
        out += QStringLiteral("Field '") + esc(title) + QStringLiteral("' ") + esc(text(obj, "searchfieldtype")) + QStringLiteral(" '")
            + esc(fieldText) + QStringLiteral("'<br />");
    }
    // Reached only when no criterion added a line.
    if (out.isEmpty())
        out = QStringLiteral("All Products");
    return out;
}

QVariant RavelHelper::locationsTitleFromJson(const QVariant &value)
{
    const QJsonObject obj = criteria(value);
    const QString location = text(obj, "location");
    qDebug() << "locationsTitleFromJson called: " << location;
    if (location.isEmpty())
        return QStringLiteral("All Locations");
    struct Scope
    {
        const char *prefix;
        const char *sql;
        const char *name;
    };
    // The switch below picks the label and the number of columns by position in this table, so
    // entries, cases and the loop bound of 5 must change together. No prefix begins another, so at
    // most one entry matches.
    static const Scope scopes[] = {
        {"groupcountry:", "SELECT c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id", ":address_id"},
        {"groupcounty:", "SELECT a.county, c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id", ":address_id"},
        {"groupcity:", "SELECT a.city, a.county, c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id", ":address_id"},
        {"location:", "SELECT title FROM locations WHERE location_id=:location_id", ":location_id"},
        {"storegroup:", "SELECT title FROM storegroups WHERE storegroup_id=:storegroup_id", ":storegroup_id"},
    };
    for (int i = 0; i < 5; ++i) {
        const QLatin1String prefix(scopes[i].prefix);
        if (!location.startsWith(prefix))
            continue;
        bool ok = false;
        // "location:12" gives 12; a rest that is not a number is looked up as id 0.
        int id = location.mid(prefix.size()).toInt(&ok);
        if (!ok)
            id = 0;
        QSqlQuery q = lookup(QString::fromLatin1(scopes[i].sql), QString::fromLatin1(scopes[i].name), id);
        if (!q.next())
            return QString();
        // The LEFT JOIN keeps an address whose country code has no match; its country is then NULL
        // and reads as an empty text.
        switch (i) {
        case 0: return QStringLiteral("Country: ") + q.value(0).toString();
        case 1: return QStringLiteral("County: ") + q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString();
        case 2:
            return QStringLiteral("City: ") + q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString() + QStringLiteral(", ")
                + q.value(2).toString();
        case 3: return QStringLiteral("Store: ") + q.value(0).toString();
        default: return QStringLiteral("Store Group: ") + q.value(0).toString();
        }
    }
    // A scope with an unknown prefix gives an empty text, unlike an empty scope, which means all
    // locations.
    return QString();
}

// Rounds to whole seconds, then splits: 3725.4 becomes 3725, which is 1 hour with 125 left, so 2
// minutes and 5 seconds, "1h2m5s". A value that is not a number gives "0s".
QVariant RavelHelper::secondsToDuration(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // llround has no defined result for NaN or infinity, so those are caught first.
    const qint64 s = ok && std::isfinite(d) ? qint64(std::llround(d)) : 0;
    const qint64 h = s / 3600;
    const qint64 r = s % 3600;
    const qint64 m = r / 60;
    QString out;
    if (h != 0)
        out += QStringLiteral("%1h").arg(h);
    // Minutes are kept once hours are shown, even when zero: 3600 gives "1h0m0s".
    if (h != 0 || m != 0)
        out += QStringLiteral("%1m").arg(m);
    out += QStringLiteral("%1s").arg(r % 60);
    return out;
}
