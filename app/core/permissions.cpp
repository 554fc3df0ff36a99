/*
 * Decides what a user may read or change. loadLevels copies the user's or the group's levels from
 * the database into the settings store; secureAccess later answers from that store and goes to the
 * database only for restricted levels, which depend on a location or product. writeRefusal sits on
 * top: it maps a table to its sections and asks secureAccess about each until one allows the
 * change. The owner of the stored levels is kept in memory beside them, so loadLevels has to run
 * before levelsOwner tells anything.
 */
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/settingsstore.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs a bound query; true when it returns a row. A failure counts as no row.
bool anyRow(const QString &sql, const QVariantMap &values)
{
    // The keys of `values` are the placeholder names without their colon, which is added while
    // binding.
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) {
        qDebug() << "ERROR: locationWithinFilter: " << q.lastError().text();
        return false;
    }
    return q.next();
}

// Absent keys compare as null and never match.
QVariant entryValue(const QVariantMap &entry, const char *key)
{
    // A null makes the SQL "=" neither true nor false, so an entry with a city but no county
    // matches no location.
    const QVariant v = entry.value(QString::fromLatin1(key));
    return v.isValid() ? v : QVariant(QVariant::String);
}

// Empty text, malformed JSON and a JSON array all give an empty object, so callers have no error
// case to handle.
QJsonObject parseLevels(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Set only once loadLevels has stored a full set of levels, and 0 before that.
int g_levelsOwner = 0;

// Ends in a space because callers append their own "AND ..." conditions. The inner join drops a
// location without an address row.
const char *kAddressMatch =
    "SELECT l.location_id FROM locations l JOIN addresses a ON a.address_id = l.address_id "
    "WHERE l.location_id = :location_id AND l.status = 0 ";

} // namespace

namespace Permissions {

bool locationWithinFilter(const QVariantList &location_filters, int location_id)
{
    // One matching entry is enough, and an empty list matches nothing. Within an entry the first
    // key found below decides alone: with both "location_id" and "city", the city is not looked
    // at. The narrower place comes first, since a city entry also carries its county and country,
    // and testing the country first would widen it to the whole country.
    for (const QVariant &item : location_filters) {
        const QVariantMap entry = item.toMap();
        bool match = false;
        if (entry.contains(QStringLiteral("location_id"))) {
            bool ok = false;
            const int id = entry.value(QStringLiteral("location_id")).toInt(&ok);
            // Without `ok`, an id that is no number would convert to 0 and be compared as if it
            // were one.
            match = ok && id == location_id;
        } else if (entry.contains(QStringLiteral("city"))) {
            match = anyRow(QString::fromLatin1(kAddressMatch)
                               + "AND a.city = :city AND a.county = :county AND a.country_code = :country_code",
                           {{"location_id", location_id},
                            {"city", entryValue(entry, "city")},
                            {"county", entryValue(entry, "county")},
                            {"country_code", entryValue(entry, "country_code")}});
        } else if (entry.contains(QStringLiteral("county"))) {
            match = anyRow(QString::fromLatin1(kAddressMatch) + "AND a.county = :county AND a.country_code = :country_code",
                           {{"location_id", location_id},
                            {"county", entryValue(entry, "county")},
                            {"country_code", entryValue(entry, "country_code")}});
        } else if (entry.contains(QStringLiteral("country_code"))) {
            match = anyRow(QString::fromLatin1(kAddressMatch) + "AND a.country_code = :country_code",
                           {{"location_id", location_id}, {"country_code", entryValue(entry, "country_code")}});
        } else if (entry.contains(QStringLiteral("storegroup_id"))) {
            match = anyRow(QStringLiteral("SELECT storegrouplocation_id FROM storegrouplocations "
                                          "WHERE storegroup_id = :storegroup_id AND location_id = :location_id "
                                          "AND status = 0"),
                           {{"storegroup_id", entryValue(entry, "storegroup_id")}, {"location_id", location_id}});
        }
        if (match)
            return true;
    }
    return false;
}

// Creator, product and live status are tested in one query, so a missing product, a deleted one
// and another user's product all give the same false. So does a failed query.
bool productCheckCreator(int product_id)
{
    // The user whose levels are stored, else the session's.
    const int user = g_levelsOwner > 0 ? g_levelsOwner : SettingsStore::read(QStringLiteral("user_id")).toInt();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT product_id FROM products WHERE product_id = :product_id "
                             "AND createdby = :createdby AND status = 0"));
    q.bindValue(QStringLiteral(":product_id"), product_id);
    q.bindValue(QStringLiteral(":createdby"), user);
    if (!q.exec()) {
        qDebug() << "ERROR: productCheckCreator: " << q.lastError().text();
        return false;
    }
    return q.next();
}

bool secureAccess(const QString &section, const QString &level, int id)
{
    SettingsStore settings;
    const QString stored = settings.value(section).toString();
    // This is also the state loadLevels leaves when it finds no user row: the keys are removed,
    // and every section refuses.
    if (stored.isEmpty())
        return false;
    // Plain levels are settled here, with "write" including "read". What goes on below is either a
    // restricted level or a refusal.
    if (stored == level || (level == QLatin1String("read") && stored == QLatin1String("write")))
        return true;

    const bool read = level == QLatin1String("read");
    const bool write = level == QLatin1String("write");
    // A lambda, so the filters are read from the store only when a restricted location level needs
    // them.
    auto filters = [&] { return settings.value(QStringLiteral("permissions/location_filters")).toList(); };

    if (section == QLatin1String("permissions/locations")) {
        if (read && stored == QLatin1String("read+restrictedwrite"))
            return true;
        // For locations a restricted level limits reading as well, to the places the filters name.
        if (read && (stored == QLatin1String("restrictedwrite") || stored == QLatin1String("restrictedread")))
            return locationWithinFilter(filters(), id);
        if (write && stored == QLatin1String("restrictedwrite"))
            return locationWithinFilter(filters(), id);
    } else if (section == QLatin1String("permissions/products")) {
        // Unlike locations, products under "restrictedwrite" can all be read; the restriction
        // falls on writing, which is left to the product's creator.
        if (read && stored == QLatin1String("restrictedwrite"))
            return true;
        if (write && stored == QLatin1String("restrictedwrite"))
            return productCheckCreator(id);
    }
    // Other sections have no restricted form, so "restrictedwrite" stored for "reports" gives
    // neither reading nor writing.
    return false;
}

// loadLevels stores and clears exactly these keys, so a section that secureAccess or writeSections
// names must be listed here to get a level from it.
const QStringList &sections()
{
    static const QStringList list{"locations", "products", "tags", "goodsin", "goodsout", "planograms",
                                  "stockchecks", "reports", "templates", "campaigns", "displaymode"};
    return list;
}

// Example: the user's row has "usergroup_id" 3, "products" as "read" and a filter for one city;
// group 3 has "products" as "write" and "locations" as "restrictedwrite". Stored are "write" for
// products, "restrictedwrite" for locations with the user's own city filter, and "write" for
// sections the group leaves out, such as tags.
bool loadLevels(int userId, QString *name)
{
    SettingsStore settings;
    QSqlQuery user(Database::connection());
    // A database no copy has filled yet has no users table: no level is known.
    const bool prepared = user.prepare(QStringLiteral("SELECT permissions, name FROM users WHERE user_id=:user_id"));
    if (prepared)
        user.bindValue(QStringLiteral(":user_id"), userId);
    // Kept apart from `text`, because a user whose permissions are empty still has a row.
    bool found = false;
    QString text;
    if (!prepared || !user.exec()) {
        qDebug() << "Permission Query Failed: " << user.lastError().text();
    } else if (user.next()) {
        found = true;
        text = user.value(0).toString();
        if (name)
            *name = user.value(1).toString();
    }
    qDebug() << "Permissions JSON Currently: " << text;

    // Cleared before the stored levels change, so that the early return below leaves no owner
    // behind.
    g_levelsOwner = 0;
    if (!found) {
        for (const QString &section : sections())
            settings.remove(QStringLiteral("permissions/") + section);
        settings.remove(QStringLiteral("permissions/location_filters"));
        return false;
    }

    QJsonObject permissions = parseLevels(text);
    // Taken before the group's levels replace `permissions`, since the filters stay the user's
    // own.
    const QJsonValue ownFilters = permissions.value(QStringLiteral("location_filters"));
    const QJsonValue group = permissions.value(QStringLiteral("usergroup_id"));
    // Only a positive JSON number names a group; an absent key, a 0 or a string such as "3" leaves
    // the user's own levels in force.
    if (group.isDouble() && group.toDouble() > 0) {
        QSqlQuery g(Database::connection());
        const bool groupPrepared =
            g.prepare(QStringLiteral("SELECT permissions FROM usergroups WHERE usergroup_id=:usergroup_id"));
        if (groupPrepared)
            g.bindValue(QStringLiteral(":usergroup_id"), group.toInt());
        // When the query fails or the group has no row, `permissions` is untouched and the user's
        // own levels are stored.
        if (!groupPrepared || !g.exec()) {
            qDebug() << "Permission Query Failed: " << g.lastError().text();
        } else if (g.next()) {
            permissions = parseLevels(g.value(0).toString());
            permissions.insert(QStringLiteral("location_filters"), ownFilters);
        }
    }

    // Without filters this stores an empty list, and a restricted location level then matches no
    // location.
    settings.setValue(QStringLiteral("permissions/location_filters"), ownFilters.toArray().toVariantList());
    for (const QString &section : sections()) {
        const QString key = QStringLiteral("permissions/") + section;
        if (permissions.contains(section)) {
            // A level that is not a string becomes empty text, which secureAccess treats as no
            // level.
            const QString level = permissions.value(section).toString();
            settings.setValue(key, level);
            qDebug() << "Permissions '" << section << "': " << level;
        } else {
            qDebug() << "Permissions couldn't find '" << section << "'";
            settings.setValue(key, QStringLiteral("write"));
        }
    }
    g_levelsOwner = userId;
    return true;
}

int levelsOwner()
{
    return g_levelsOwner;
}

// The groups are written as sections with their tables, then turned round once, on the first call,
// into a lookup by table: "shipments" gives "goodsin" and "goodsout". A table belongs in one group
// only, as a second insert would replace the first one's sections.
QStringList writeSections(const QString &table)
{
    static const QHash<QString, QStringList> sections = [] {
        QHash<QString, QStringList> map;
        const QList<QPair<QStringList, QStringList>> groups = {
            {{"products"},
             {"products", "productprices", "productfieldproducts", "productfieldvalues", "productfields",
              "brands", "categories", "manufacturers", "productpricegroups", "labels"}},
            {{"tags"}, {"transponders", "productinstances", "customers", "customeraddresses", "orders"}},
            {{"locations"}, {"locations", "addresses", "storegroups", "storegrouplocations", "areas"}},
            {{"goodsin", "goodsout"}, {"shipments", "shipmenthistory", "stocktransfers", "stocktransferrequests"}},
            {{"stockchecks"},
             {"stockinventory", "stockinventorydiscrepancies", "stockchecks", "stockcheckareas", "stockcustomreasons"}},
            {{"templates"}, {"templates", "templatefields", "templateproductfields"}},
            {{"campaigns"}, {"campaigns", "campaignlocations", "templatecampaignfields"}}};
        for (const auto &group : groups) {
            for (const QString &name : group.second)
                map.insert(name, group.first);
        }
        return map;
    }();
    return sections.value(table);
}

// `id` goes straight to secureAccess, so for a table such as "productprices" it must be the
// product's id, not that of the price row.
QString writeRefusal(const QString &table, int id)
{
    const QStringList sections = writeSections(table);
    for (const QString &section : sections) {
        if (secureAccess(QStringLiteral("permissions/") + section, QStringLiteral("write"), id))
            return QString();
    }
    // A table no section guards skips the loop above and may be changed by anyone.
    if (sections.isEmpty())
        return QString();
    const QString refusal = QStringLiteral("You do not have the right to change %1").arg(table);
    qDebug() << "Permissions::writeRefusal:" << refusal;
    return refusal;
}

} // namespace Permissions
