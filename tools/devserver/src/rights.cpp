/*
 * Loads a user's section levels once, at construction, and answers access questions from that
 * snapshot, while the location, product and device tests query the store on every call. allows()
 * decides plain levels by comparing strings and turns to locationWithinFilter() or
 * createdProduct() for restricted ones. The device tests build on allows(), so a device's rights
 * follow its location's. writesFor() is coarser: it asks about a table's section and not about a
 * row. In the request server, callers hold the store mutex while they build and use an object,
 * which keeps a reference to the store.
 */
#include "rights.h"

#include "store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace devserver {

namespace {

// The sections the constructor gives a level. One missing here is refused by allows(). "goods" and
// "stock" from sectionOf() are not among them, so writesFor() has to expand those two.
const char *const kSections[] = {"locations", "products", "tags", "goodsin", "goodsout", "planograms",
                                 "stockchecks", "reports", "templates", "campaigns", "displaymode"};

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Ends in a space because callers append further "AND ..." conditions. The join means a location
// without an address row matches no place filter.
const char *kAddressMatch = "SELECT 1 FROM locations l JOIN addresses a ON a.address_id=l.address_id "
                            "WHERE l.location_id=:location AND l.status=0 ";

} // namespace

Rights::Rights(Store &store, qint64 user_id) : m_store(store), m_user(user_id)
{
    Statement user(store.db(), "SELECT permissions FROM users WHERE user_id=?");
    user.bind(1, user_id);
    if (!user.next())
        return; // no levels: every test refuses
    // Set even when the permissions hold nothing: it tells a known user from a missing one.
    m_known = true;
    QJsonObject permissions = parse(user.toText(0));
    // Taken before a group's permissions can replace the user's own below, so the filters stay
    // personal.
    m_filters = permissions.value("location_filters").toArray();
    const QJsonValue group = permissions.value("usergroup_id");
    // Only a positive JSON number names a group. If the group's row is not found, the user's own
    // permissions stay in force.
    if (group.isDouble() && group.toDouble() > 0) {
        Statement find(store.db(), "SELECT permissions FROM usergroups WHERE usergroup_id=?");
        find.bind(1, static_cast<qint64>(group.toDouble()));
        if (find.next())
            permissions = parse(find.toText(0));
    }
    for (const char *section : kSections) {
        const QString name = QString::fromLatin1(section);
        // A section that is named, but with something other than a string, gets an empty level,
        // which allows() refuses.
        m_levels.insert(name, permissions.contains(name) ? permissions.value(name).toString() : QStringLiteral("write"));
    }
}

QString Rights::level(const QString &section) const
{
    return m_levels.value(section);
}

bool Rights::allows(const QString &section, const QString &level, qint64 id) const
{
    const QString stored = m_levels.value(section);
    // An empty level is refused before the comparison below, so an empty requested level cannot
    // equal it.
    if (!m_known || stored.isEmpty())
        return false;
    // Write includes read, but not the reverse: "read" asked of "write" passes here, "write" asked
    // of "read" falls through to false.
    if (stored == level || (level == "read" && stored == "write"))
        return true;
    if (section == "locations") {
        if (level == "read" && stored == "read+restrictedwrite")
            return true;
        // Both restricted levels limit reading to the filtered locations, unlike
        // "read+restrictedwrite" above, which reads them all.
        if (level == "read" && (stored == "restrictedwrite" || stored == "restrictedread"))
            return locationWithinFilter(id);
        if (level == "write" && stored == "restrictedwrite")
            return locationWithinFilter(id);
    } else if (section == "products") {
        // Reading products is unrestricted at this level, so id does not matter; only writing
        // looks at who created the product.
        if (level == "read" && stored == "restrictedwrite")
            return true;
        if (level == "write" && stored == "restrictedwrite")
            return createdProduct(id);
    }
    return false;
}

QString Rights::sectionOf(const QString &table)
{
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even with several threads.
    static const QHash<QString, QString> sections = [] {
        QHash<QString, QString> map;
        const QList<QPair<const char *, QStringList>> groups = {
            {"products", {"products", "productprices", "productfieldproducts", "productfieldvalues", "productfields",
                          "products_filters", "brands", "categories", "manufacturers", "productpricegroups", "labels"}},
            // The display mode logs interactions whoever is signed in: no
            // section guards them, as on the device.
            {"tags", {"transponders", "productinstances", "customers", "customeraddresses", "orders"}},
            {"locations", {"locations", "addresses", "storegroups", "storegrouplocations", "areas"}},
            {"goods", {"shipments", "shipmenthistory", "stocktransfers", "stocktransferrequests"}},
            {"stockchecks", {"stockinventory", "stockinventorydiscrepancies", "stockchecks", "stockcheckareas",
                             "stockcustomreasons"}},
            {"templates", {"templates", "templatefields", "templateproductfields"}},
            {"campaigns", {"campaigns", "campaignlocations", "templatecampaignfields"}},
            {"stock", {"quantities", "quantityproducts", "quantitytags", "locationhistory", "locationhistoryproducts"}}};
        for (const auto &group : groups) {
            for (const QString &table : group.second)
                map.insert(table, QString::fromLatin1(group.first));
        }
        return map;
    }();
    return sections.value(table);
}

bool Rights::writesFor(const QString &table) const
{
    // For example, "shipments" gives "goods", so write on either "goodsin" or "goodsout" is
    // enough. For an unknown user m_levels is empty and the result is false in every branch.
    const QString section = sectionOf(table);
    QStringList candidates;
    if (section == "goods")
        candidates = QStringList{"goodsin", "goodsout"};
    else if (section == "stock")
        candidates = QStringList{"products", "tags", "goodsin", "goodsout", "stockchecks"};
    else if (section.isEmpty())
        candidates = m_levels.keys();
    else
        candidates = QStringList{section};
    for (const QString &name : qAsConst(candidates)) {
        const QString stored = m_levels.value(name);
        if (stored == "write" || stored == "read+restrictedwrite" || stored == "restrictedwrite")
            return true;
    }
    return false;
}

bool Rights::anyRow(const QString &sql, const QList<QPair<const char *, QVariant>> &values) const
{
    // The names in values must match the placeholders in sql. The first row settles the answer, so
    // no more are fetched.
    Statement find(m_store.db(), sql);
    for (const auto &value : values)
        find.bind(value.first, value.second);
    return find.next();
}

bool Rights::locationWithinFilter(qint64 location_id) const
{
    // Absent values compare as null and match nothing.
    auto text = [](const QJsonObject &entry, const char *key) {
        const QJsonValue v = entry.value(key);
        return v.isString() ? QVariant(v.toString()) : QVariant();
    };
    // Entries are alternatives: one match is enough, and an empty list matches nothing. Within an
    // entry the first key found in this order decides alone, so {"location_id": 7, "city": "Oslo"}
    // covers location 7 and not the rest of Oslo. A city entry must also carry its county and
    // country code, since an absent one is bound as null.
    for (const QJsonValue &item : m_filters) {
        const QJsonObject entry = item.toObject();
        bool match = false;
        if (entry.contains("location_id")) {
            const QJsonValue v = entry.value("location_id");
            // Accepts 12 and "12" alike. Without the type check a null would convert to 0 and
            // match a location id of 0.
            match = (v.isDouble() || v.isString()) && v.toVariant().toLongLong() == location_id;
        } else if (entry.contains("city")) {
            match = anyRow(QString::fromLatin1(kAddressMatch) + "AND a.city=:city AND a.county=:county AND a.country_code=:country",
                           {{":location", location_id}, {":city", text(entry, "city")},
                            {":county", text(entry, "county")}, {":country", text(entry, "country_code")}});
        } else if (entry.contains("county")) {
            match = anyRow(QString::fromLatin1(kAddressMatch) + "AND a.county=:county AND a.country_code=:country",
                           {{":location", location_id}, {":county", text(entry, "county")},
                            {":country", text(entry, "country_code")}});
        } else if (entry.contains("country_code")) {
            match = anyRow(QString::fromLatin1(kAddressMatch) + "AND a.country_code=:country",
                           {{":location", location_id}, {":country", text(entry, "country_code")}});
        } else if (entry.contains("storegroup_id")) {
            const QJsonValue v = entry.value("storegroup_id");
            match = anyRow("SELECT 1 FROM storegrouplocations WHERE storegroup_id=:group AND location_id=:location "
                           "AND status=0",
                           {{":group", v.isNull() ? QVariant() : v.toVariant()}, {":location", location_id}});
        }
        if (match)
            return true;
    }
    return false;
}

bool Rights::createdProduct(qint64 product_id) const
{
    return anyRow("SELECT 1 FROM products WHERE product_id=:product AND createdby=:user AND status=0",
                  {{":product", product_id}, {":user", m_user}});
}

bool Rights::mayHold(qint64 device_id) const
{
    if (device_id <= 0)
        return false;
    Statement find(m_store.db(), "SELECT location_id FROM devices WHERE device_id=?");
    find.bind(1, device_id);
    if (!find.next())
        return false;
    const qint64 location = find.toInt(0);
    // A placed device depends on its location alone, even for the user who registered it;
    // registration counts only while it has no location.
    return location > 0 ? allows("locations", "read", location) : registered(device_id);
}

bool Rights::registered(qint64 device_id) const
{
    return device_id > 0
           && anyRow("SELECT 1 FROM srv_devicelogins WHERE device_id=:device AND user_id=:user AND registered=1",
                     {{":device", device_id}, {":user", m_user}});
}

// The login row alone is not enough: mayHold() runs on each call, so a device moved to a location
// the user may not read is no longer held, though the row remains.
bool Rights::holds(qint64 device_id) const
{
    // Each user's login on a device holds for that user's own requests: a
    // later login of another user changes nothing of theirs.
    return device_id > 0
           && anyRow("SELECT 1 FROM srv_devicelogins WHERE device_id=:device AND user_id=:user",
                     {{":device", device_id}, {":user", m_user}})
           && mayHold(device_id);
}

} // namespace devserver
