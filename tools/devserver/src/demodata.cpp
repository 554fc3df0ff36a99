/*
 * Fills a new store with one demo company: users, sites, a catalogue, stock, six weeks of history
 * and planogram areas. Rows go in through one Writer, which stops inserting after its first error,
 * so a run of inserts needs no check after each. Passwords, the OAuth client and the ageing update
 * bypass it and are checked on the spot. Ids returned by earlier inserts feed later rows, so the
 * order of the steps matters. Choices come from a generator with a fixed seed, and each draw
 * shifts the ones after it, so adding or moving a draw changes the data from there on.
 */
#include "demodata.h"

#include "password.h"
#include "store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace devserver {

namespace {

// Fixed audit time, so the audit columns do not depend on the day the store was made. The creation
// dates of product instances are replaced near the end of createDemoData.
const char *const kStamp = "2025-01-06 09:00:00";
// Keys of a permissions object. The administrators' group is built by looping over this list,
// while the staff group spells out the same eleven keys by hand, so a new section has to be added
// in both places.
const char *const kSections[] = {"locations", "products", "tags", "goodsin", "goodsout", "planograms",
                                 "stockchecks", "reports", "templates", "campaigns", "displaymode"};

// Small deterministic generator so every new store holds the same data.
class Lcg
{
public:
    explicit Lcg(quint32 seed) : m_state(seed) {}
    quint32 next()
    {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, which gives the same sequence on every
        // platform.
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat after short cycles, so the lowest eight
        // are dropped. Results lie between 0 and 16777215.
        return m_state >> 8;
    }
    // Both ends are included: for range(0, 2), a next() of 7 gives 7 % 3 = 1. The upper end must
    // not be below the lower one. An empty list would give range(0, -1) and a division by zero, so
    // callers check for empty lists first.
    int range(int low, int high) { return low + static_cast<int>(next() % static_cast<quint32>(high - low + 1)); }

private:
    quint32 m_state;
};

class Writer
{
public:
    Writer(Store &store, QString *error) : m_store(store), m_error(error) {}

    // Inserts a row with the audit columns filled; returns the new id (0 on failure).
    qint64 insert(const QString &table, QVariantMap values)
    {
        // After one failure, later inserts do nothing and return 0. The error text therefore stays
        // that of the first failure, and the zero ids handed on to later rows never reach the
        // database.
        if (m_failed)
            return 0;
        // Only "created" is looked up; a table that has it is taken to have the other three audit
        // columns as well. Values the caller passed under these names are overwritten.
        if (m_store.column(table, "created")) {
            values.insert("created", kStamp);
            values.insert("createdby", 1);
            values.insert("modified", kStamp);
            values.insert("modifiedby", 1);
        }
        QStringList names;
        QStringList marks;
        // A QVariantMap iterates in key order, so this loop and the binding loop below visit the
        // columns in the same sequence. That is what keeps each value with its own column name.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            names << Store::quoteIdentifier(it.key());
            marks << "?";
        }
        Statement insert(m_store.db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(Store::quoteIdentifier(table), names.join(", "), marks.join(", ")));
        // Parameters are numbered from 1, not 0.
        int index = 1;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            insert.bind(index++, it.value());
        if (!insert.exec()) {
            m_failed = true;
            *m_error = QStringLiteral("demo data (%1): %2").arg(table, insert.error());
            return 0;
        }
        // Has to be read before another insert runs on the same store, as it reports the latest
        // one.
        return m_store.lastInsertId();
    }

    bool failed() const { return m_failed; }

private:
    Store &m_store;
    QString *m_error;
    bool m_failed = false;
};

QString permissionsText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Expects an empty store, because some ids are written as literals, and a non-null error. On
// false, the rows inserted so far stay in the caller's open transaction, since nothing is rolled
// back here. With products at 0 the users, sites and template are still made, but there is no
// stock, interaction, sale or planogram area.
bool createDemoData(Store &store, int products, QString *error)
{
    Writer w(store, error);
    // The seed and the product count together fix all the draws. The clock moves only the time
    // stamps, never the number of draws, so products and quantities are the same on any day.
    Lcg rng(20211206);

    w.insert("client", {{"title", "Merovant Demo Optics"}, {"recurringcurrency", "GBP"}});

    const QList<QPair<QString, QString>> countries = {
        {"GB", "United Kingdom"}, {"IE", "Ireland"}, {"NL", "Netherlands"}, {"BE", "Belgium"},
        {"FR", "France"},         {"DE", "Germany"}, {"ES", "Spain"},       {"IT", "Italy"},
        {"US", "United States"}};
    for (const auto &c : countries)
        w.insert("countries", {{"country_code", c.first}, {"country", c.second}});

    const QStringList statuses = {"Packing", "Packed", "Shipped", "Delivered", "Checked In",
                                  "Cancelled", "Missing", "Returned", "Partial Check In"};
    // The id is given explicitly as position plus one, so "Packing" is 1 and "Partial Check In" is
    // 9. Inserting a title in the middle would renumber those behind it.
    for (int i = 0; i < statuses.size(); ++i)
        w.insert("shipmentstatuses", {{"shipmentstatus_id", i + 1}, {"title", statuses[i]}, {"ordering", i + 1}});

    // Users and groups. The administrator's group grants everything; the
    // clerk's group is restricted and the clerk's own filters name the shops.
    QJsonObject adminGroup;
    for (const char *section : kSections)
        adminGroup.insert(section, "write");
    QJsonObject staffGroup{{"locations", "restrictedread"}, {"products", "read"},   {"tags", "read"},
                           {"goodsin", "read"},             {"goodsout", "read"},   {"planograms", "read"},
                           {"stockchecks", "read"},         {"reports", "read"},    {"templates", "read"},
                           {"campaigns", "read"},           {"displaymode", "read"}};
    // These must be the first two groups in the table: the users below refer to them as
    // usergroup_id 1 and 2 instead of using the returned ids.
    w.insert("usergroups", {{"title", "Administrators"}, {"permissions", permissionsText(adminGroup)}});
    w.insert("usergroups", {{"title", "Shop staff"}, {"permissions", permissionsText(staffGroup)}});

    QJsonObject adminUser = adminGroup;
    adminUser.insert("usergroup_id", 1);
    adminUser.insert("location_filters", QJsonArray());
    // The filters name location 1 and store group 1 before either row exists. They fit only
    // because the Kensington shop and "London Shops" are later the first rows in their tables.
    QJsonObject clerkUser{{"usergroup_id", 2},
                          {"location_filters", QJsonArray{QJsonObject{{"location_id", 1}},
                                                          QJsonObject{{"storegroup_id", 1}}}}};
    const qint64 admin = w.insert("users", {{"name", "Demo Administrator"}, {"permissions", permissionsText(adminUser)}});
    const qint64 clerk = w.insert("users", {{"name", "Shop Clerk"}, {"permissions", permissionsText(clerkUser)}});
    // A user without a group whose own levels restrict writing to the
    // Manchester shop and to products of their own.
    QJsonObject keeperUser = staffGroup;
    keeperUser.insert("locations", "restrictedwrite");
    keeperUser.insert("products", "restrictedwrite");
    keeperUser.insert("stockchecks", "write");
    keeperUser.insert("location_filters", QJsonArray{QJsonObject{{"location_id", 2}}});
    const qint64 keeper = w.insert("users", {{"name", "Stock Keeper"}, {"permissions", permissionsText(keeperUser)}});
    // The passwords are stored outside the Writer, so its state is checked first; after a failed
    // insert the user ids could be 0.
    if (w.failed())
        return false;
    if (!store.setPassword(admin, kDemoAdminUser, kDemoAdminPassword)
        || !store.setPassword(clerk, kDemoClerkUser, kDemoClerkPassword)
        || !store.setPassword(keeper, kDemoKeeperUser, kDemoKeeperPassword)) {
        *error = QStringLiteral("demo credentials: %1").arg(store.lastError());
        return false;
    }
    {
        // The iteration count is saved next to the salt and hash, because the same count is needed
        // to compute the hash again for a comparison.
        const PasswordHash secret = hashPassword(kDemoOAuthClientSecret, store.passwordIterations());
        Statement client(store.db(), "INSERT INTO srv_oauthclients (client_id, salt, hash, iterations) VALUES (?, ?, ?, ?)");
        client.bind(1, QString(kDemoOAuthClientId))
            .bind(2, QByteArray::fromStdString(secret.salt))
            .bind(3, QByteArray::fromStdString(secret.hash))
            .bind(4, secret.iterations);
        if (!client.exec()) {
            *error = client.error();
            return false;
        }
    }

    // Estate: two shops and a warehouse, each with its stock set.
    struct Site { const char *title; const char *type; const char *address1; const char *city; const char *county; const char *postcode; };
    // The order matters beyond this table: indexes 0 and 1 are treated as the shops and index 2 as
    // the warehouse in the stock, history and planogram loops.
    const Site sites[] = {
        {"Kensington Shop", "STORE", "12 High Street", "London", "Greater London", "W8 5SA"},
        {"Manchester Shop", "STORE", "48 Market Street", "Manchester", "Greater Manchester", "M1 1PW"},
        {"Central Warehouse", "OTHER", "Unit 5, Trafford Park", "Manchester", "Greater Manchester", "M17 1AB"}};
    QList<qint64> locations;
    QList<qint64> locationSets;
    // The address and the quantity set come first because the location row holds their ids.
    // locations and locationSets grow in step, so the same index in both means the same site.
    for (const Site &s : sites) {
        const qint64 address = w.insert("addresses", {{"address1", s.address1}, {"address2", ""}, {"city", s.city},
                                                      {"county", s.county}, {"postcode", s.postcode},
                                                      {"country_code", "GB"}});
        const qint64 set = w.insert("quantities", {{"owner", "location"}});
        locations << w.insert("locations", {{"title", s.title}, {"type", s.type}, {"address_id", address},
                                            {"quantity_id", set}, {"contactname", "Store Manager"},
                                            {"contactemail", "manager@example.com"}, {"contactphone", "0161 000 0000"}});
        locationSets << set;
    }
    const qint64 group = w.insert("storegroups", {{"title", "London Shops"}});
    w.insert("storegrouplocations", {{"storegroup_id", group}, {"location_id", locations.value(0)}});
    const qint64 counterPc = w.insert("devices", {{"title", "Demo Counter PC"}, {"location_id", locations.value(0)}, {"version_app", 1331},
                                                  {"version_schema", 1}});

    // Catalogue.
    const QStringList brands = {"Aurelia", "Brightline", "Cobalt & Co", "Dunmore", "Elstree", "Fairview", "Granton", "Hollis"};
    const QStringList categories = {"Optical Frames", "Sunglasses", "Sports Eyewear", "Reading Glasses", "Accessories", "Contact Lens Care"};
    const QStringList manufacturers = {"Northlight Optics", "Meridian Eyewear", "Solent Frames", "Vantage Vision", "Orchard Labs"};
    const QStringList colours = {"Black", "Tortoise", "Gold", "Silver", "Navy", "Crystal", "Red", "Green"};
    QList<qint64> brandIds, categoryIds, manufacturerIds;
    for (const QString &t : brands)
        brandIds << w.insert("brands", {{"title", t}, {"description", t + " eyewear"}});
    for (const QString &t : categories)
        categoryIds << w.insert("categories", {{"title", t}});
    for (const QString &t : manufacturers)
        manufacturerIds << w.insert("manufacturers", {{"title", t}});
    // Inserted before the template, whose price field contains this id, and before the products,
    // whose selling prices refer to it.
    const qint64 retail = w.insert("productpricegroups", {{"title", "Retail"}, {"currency_code", "GBP"}, {"tax_rate", 20.0}});
    // The default template: the product's picture, title and selling price
    // (the Retail group: products.price is the cost price), and a row of
    // related products.
    const QByteArray standardProduct = QJsonDocument(QJsonObject{{"template", QJsonObject{
        {"title", "Standard Product"}, {"template_id", 0}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080},
        {"layout", "Landscape"}, {"scaling", "Letterbox"}, {"letterboxColour", "#FF000000"}, {"fonts", QJsonArray()},
        {"zones", QJsonArray{
            QJsonObject{{"type", "rectangle"}, {"title", "Background"}, {"x", 0}, {"y", 0}, {"width", 1920},
                        {"height", 1080}, {"colour", "#FFFFFFFF"}, {"radius", 0}},
            QJsonObject{{"type", "prodimage"}, {"title", "Picture"}, {"x", 80}, {"y", 80}, {"width", 900},
                        {"height", 600}, {"fillMode", "PreserveAspectFit"}, {"animation", "Fade In Left"},
                        {"animationduration", 600}},
            QJsonObject{{"type", "prodtext"}, {"title", "Title"}, {"field", "title"}, {"x", 1040}, {"y", 120},
                        {"width", 800}, {"height", 120}, {"colour", "#FF344459"}, {"fontFamily", "Arial"},
                        {"fontPixelSize", 56}, {"fontBold", true}, {"wrapMode", "WordWrap"}},
            QJsonObject{{"type", "prodtext"}, {"title", "Description"}, {"field", "description"}, {"x", 1040},
                        {"y", 280}, {"width", 800}, {"height", 160}, {"colour", "#FF000000"},
                        {"fontFamily", "Arial"}, {"fontPixelSize", 32}, {"wrapMode", "WordWrap"}},
            QJsonObject{{"type", "prodtext"}, {"title", "Price"},
                        {"field", QStringLiteral("productpricegroup:%1").arg(retail)}, {"x", 1040},
                        {"y", 480}, {"width", 800}, {"height", 100}, {"colour", "#FF344459"},
                        {"fontFamily", "Arial"}, {"fontPixelSize", 64}, {"fontBold", true}},
            QJsonObject{{"type", "text"}, {"title", "Related heading"}, {"text", "You may also like"}, {"x", 80},
                        {"y", 720}, {"width", 900}, {"height", 50}, {"colour", "#FF000000"},
                        {"fontFamily", "Arial"}, {"fontPixelSize", 32}},
            QJsonObject{{"type", "productlist"}, {"title", "Related"}, {"x", 80}, {"y", 780}, {"width", 1760},
                        {"height", 240}, {"listtype", "Related Products"}, {"listlayout", "Single Row"},
                        {"items", 4}, {"columns", 4}, {"rows", 1}, {"spacing", 20}, {"flow", "LeftToRight"},
                        {"matchfilter", QJsonArray{"category", "brand"}}, {"displaycontent", "Product Image"},
                        {"clickableitems", "Yes"}, {"popupcontent", "Product Template"}}}}}}})
        .toJson(QJsonDocument::Compact);
    w.insert("templates", {{"title", "Standard Product"}, {"defaulttemplate", 1}, {"json", QString::fromUtf8(standardProduct)}});
    w.insert("stockcustomreasons", {{"title", "Damaged in store"}, {"type", "MARKDOWN"}});
    w.insert("stockcustomreasons", {{"title", "Price match"}, {"type", "MARKDOWN"}});
    w.insert("stockcustomreasons", {{"title", "Premium finish"}, {"type", "MARKUP"}});

    // Runs on across products and sites, so every tagged item gets its own number and no EPC
    // repeats.
    int tagSerial = 0;
    QList<QList<qint64>> itemsAt{{}, {}, {}};
    QList<QPair<qint64, double>> soldProducts;
    // One tagged item per product among the tags the demo reader's field
    // holds (platform/nurapi/demo-field.json).
    const QSet<int> fieldSerials = {0x1,  0x2,  0x6,  0x7,  0xB,  0xC,  0xE,  0x18, 0x19, 0x20, 0x26, 0x29,
                                    0x2B, 0x2D, 0x2E, 0x38, 0x39, 0x3E, 0x3F, 0x43, 0x46, 0x4A, 0x4F, 0x50};
    QList<QPair<qint64, qint64>> fieldItems;
    QSet<qint64> fieldProducts;
    // Each product takes exactly nine draws: brand, colour, price, and two for each of the three
    // sites. A larger product count therefore keeps the earlier products as they were, but shifts
    // the history drawn afterwards.
    for (int p = 1; p <= products && !w.failed(); ++p) {
        const int b = rng.range(0, brandIds.size() - 1);
        const QString colour = colours[rng.range(0, colours.size() - 1)];
        // Drawn in whole pence, giving a cost from 15.00 to 199.99.
        const double price = rng.range(1500, 19999) / 100.0;
        const qint64 product = w.insert(
            "products", {{"title", QStringLiteral("%1 Model %2 %3").arg(brands[b]).arg(100 + p).arg(colour)},
                         {"description", QStringLiteral("%1 frame in %2").arg(categories[p % categories.size()], colour.toLower())},
                         {"sku", QStringLiteral("SKU-%1").arg(p, 5, 10, QChar('0'))},
                         {"gtin", Q_INT64_C(5060000000000) + p},
                         {"manufacturer_partno", QStringLiteral("MP-%1").arg(p * 7, 6, 10, QChar('0'))},
                         {"brand_id", brandIds[b]},
                         {"category_id", categoryIds[p % categoryIds.size()]},
                         {"manufacturer_id", manufacturerIds[p % manufacturerIds.size()]},
                         {"colour1", colour},
                         {"colour2", ""},
                         {"price", price}});
        // The selling price is two and a half times the cost, rounded to whole pence: a cost of
        // 20.00 becomes qRound(5000.0) / 100.0 = 50.00.
        w.insert("productprices", {{"product_id", product}, {"productpricegroup_id", retail},
                                   {"amount", qRound(price * 250.0) / 100.0}});
        soldProducts << qMakePair(product, price);

        // Stock per location: some tagged items and some untagged units.
        for (int l = 0; l < locations.size(); ++l) {
            // The warehouse holds up to four tagged items of a product, a shop up to two. Both
            // numbers are drawn before the test for zero, so a site without stock uses as many
            // draws as the others.
            const int tagged = rng.range(0, l == 2 ? 4 : 2);
            const int untagged = rng.range(0, 2);
            if (tagged + untagged == 0)
                continue;
            for (int t = 0; t < tagged; ++t) {
                ++tagSerial;
                // The serial fills the last twelve of the 24 hexadecimal digits, a 96-bit EPC.
                // Serial 26 ends in 00000000001A; toUpper is needed because arg writes hexadecimal
                // in lower case.
                const QString epc = QStringLiteral("E28011700000%1").arg(tagSerial, 12, 16, QChar('0')).toUpper();
                const qint64 transponder = w.insert("transponders", {{"epc", epc}});
                const qint64 instance = w.insert("productinstances", {{"product_id", product},
                                                                      {"transponder_id", transponder},
                                                                      {"location_id", locations[l]}});
                w.insert("quantitytags", {{"quantity_id", locationSets[l]}, {"productinstance_id", instance}});
                itemsAt[l] << instance;
                // Only the first matching tag of a product is kept, so fieldItems lists each
                // product once, with one instance to stand for it.
                if (fieldSerials.contains(tagSerial) && !fieldProducts.contains(product)) {
                    fieldProducts.insert(product);
                    fieldItems << qMakePair(product, instance);
                }
            }
            // The total must equal tagged plus untagged, and the tagged part must match the
            // quantitytags rows written above: 2 tagged and 1 untagged give a total of 3.
            w.insert("quantityproducts", {{"quantity_id", locationSets[l]}, {"product_id", product},
                                          {"total", tagged + untagged}, {"tagged", tagged}, {"untagged", untagged}});
        }
    }

    // Report history relative to today: a display device in each shop, six
    // weeks of customer interactions picking up the shop's tagged items,
    // sales at both shops, and tagged items of different ages.
    const qint64 manchesterDisplay = w.insert("devices", {{"title", "Demo Display Manchester"}, {"location_id", locations.value(1)},
                                                          {"version_app", 1331}, {"version_schema", 1}});
    // Read once, so that the whole history is measured from the same moment even if the inserts
    // take a while.
    const QDateTime now = Store::nowUtc();
    auto stamp = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    // Today's history lies between the store's midnight (the local time) and
    // now, so that today and this month hold some at any hour: what would
    // fall before midnight goes to the same share of the hours since, its
    // pick-ups shortened to fit when the day has just begun.
    const QDateTime midnight = QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC();
    const qint64 sinceMidnight = qMax<qint64>(0, midnight.secsTo(now));
    // Maps back from earliest..latest onto the hours since midnight, less the length, so that what
    // starts here also ends by now. At 02:00 a sale with back = 12600 is halfway between 3600 and
    // 21600, so it lands at 01:00. Multiplying before dividing keeps the fraction in whole
    // seconds.
    auto today = [&](int back, int earliest, int latest, qint64 length) {
        const qint64 room = qMax<qint64>(0, sinceMidnight - length);
        return midnight.addSecs(room * (back - earliest) / qMax(1, latest - earliest));
    };
    // Needs at least one entry in soldProducts, which callers check. Takes the generator as a
    // parameter so that the late sales can use one of their own without disturbing the main
    // sequence.
    auto sell = [&](Lcg &from, int shop, int day) {
        const qint64 set = w.insert("quantities", {{"owner", "order"}});
        const auto &sold = soldProducts[from.range(0, soldProducts.size() - 1)];
        const int units = from.range(1, 3);
        w.insert("quantityproducts", {{"quantity_id", set}, {"product_id", sold.first}, {"total", units},
                                      {"tagged", 0}, {"untagged", units}});
        const int back = from.range(3600, 6 * 3600);
        QDateTime sale = now.addDays(-day).addSecs(-back);
        // Only day 0 is moved. Earlier days keep their computed time, even where it slips past
        // midnight into the day before.
        if (day == 0 && sale < midnight)
            sale = today(back, 3600, 6 * 3600, 0);
        w.insert("orders", {{"location_id", locations.value(shop)}, {"quantity_id", set}, {"saledate", stamp(sale)}});
    };
    // A shop the generator gave no sale today gets one after the rest of the
    // data, so that every other row keeps its key.
    QList<int> unsoldToday;
    for (int day = 0; day < 42 && !w.failed(); ++day) {
        for (int shop = 0; shop < 2; ++shop) {
            const QList<qint64> &items = itemsAt[shop];
            // A shop without tagged items has nothing to pick up, so it gets no sessions and takes
            // no draw here; otherwise the item choice below would work on an empty list.
            const int sessions = items.isEmpty() ? 0 : rng.range(1, 6);
            for (int n = 0; n < sessions; ++n) {
                const int back = rng.range(3600, 8 * 3600);
                QDateTime start = now.addDays(-day).addSecs(-back);
                const int picked = rng.range(1, 4);
                int length = 0;
                QList<QPair<qint64, int>> pickups;
                for (int k = 0; k < picked; ++k) {
                    const int seconds = rng.range(5, 90);
                    pickups << qMakePair(items[rng.range(0, items.size() - 1)], seconds);
                    // The length counts each pick-up plus a pause of 2 to 20 seconds. Pick-ups are
                    // later placed only gap = 2 seconds apart, so the last one cannot end after
                    // the interaction: 30 and 40 seconds with pauses of 10 and 5 give a length of
                    // 85, and the second runs from 32 to 72.
                    length += seconds + rng.range(2, 20);
                }
                int gap = 2;
                if (day == 0 && start < midnight) {
                    if (length > sinceMidnight) {
                        // Splits the time since midnight evenly. With 100 seconds and four
                        // pick-ups, the share is 25 and the gap 2, so each is cut to at most 23
                        // and the total stays within 100. Below two seconds a share has no room
                        // for a gap, and dropping it keeps durations from going negative.
                        const int share = int(sinceMidnight / picked);
                        gap = share >= 2 ? 2 : 0;
                        length = 0;
                        for (auto &p : pickups) {
                            p.second = qMin(p.second, share - gap);
                            length += p.second + gap;
                        }
                    }
                    start = today(back, 3600, 8 * 3600, length);
                }
                const qint64 interaction = w.insert("interactions", {{"device_id", shop == 0 ? counterPc : manchesterDisplay},
                                                                     {"start", stamp(start)}, {"end", stamp(start.addSecs(length))},
                                                                     {"duration", length}});
                int offset = 0;
                for (const auto &p : pickups) {
                    w.insert("interactionproducts", {{"interaction_id", interaction}, {"productinstance_id", p.first},
                                                     {"start", stamp(start.addSecs(offset))}, {"end", stamp(start.addSecs(offset + p.second))},
                                                     {"duration", p.second}});
                    offset += p.second + gap;
                }
            }
            // Draws of 1 and 2 mean a sale, so a shop sells on about two days in three. The empty
            // test comes first because sell cannot choose from an empty list.
            if (!soldProducts.isEmpty() && rng.range(0, 2) > 0)
                sell(rng, shop, day);
            else if (day == 0 && !soldProducts.isEmpty())
                unsoldToday << shop;
        }
    }
    if (!w.failed()) {
        // Spreads the items over ages of 0 to 499 days by id: id 1 is 37 days old, id 14 is 518 %
        // 500 = 18. As 37 and 500 share no factor, 500 consecutive ids all get different ages.
        // This replaces the fixed stamp set by the Writer.
        Statement ages(store.db(), "UPDATE productinstances SET created=datetime('now', '-' || ((productinstance_id * 37) % 500) || ' day')");
        if (!ages.exec()) {
            *error = ages.error();
            return false;
        }
    }

    // Planogram areas, two per shop: three planned products each, two of them
    // present by a tag in the demo reader's field.
    const char *const areaTitles[] = {"Front Window", "Counter Display"};
    // Carries on from area to area, so neighbouring areas show different products until the list
    // is used up and the modulo starts it again.
    int nextItem = 0;
    for (int l = 0; l < 2 && l < locations.size() && !fieldItems.isEmpty(); ++l) {
        for (const char *title : areaTitles) {
            const qint64 actual = w.insert("quantities", {{"owner", "planogramactual"}});
            const qint64 expected = w.insert("quantities", {{"owner", "planogramexpected"}});
            QSet<qint64> planned;
            for (int k = 0; k < 3; ++k) {
                const QPair<qint64, qint64> item = fieldItems[nextItem++ % fieldItems.size()];
                // With fewer than three field items the index wraps within one area: two items
                // give 0, 1, 0, and the third is skipped so that a product is not planned twice.
                if (planned.contains(item.first))
                    continue;
                planned.insert(item.first);
                w.insert("quantityproducts", {{"quantity_id", expected}, {"product_id", item.first}, {"total", 2},
                                              {"tagged", 0}, {"untagged", 2}});
                // Each product is planned with two units, but the first two show one tagged unit
                // and the third none, so every area differs from its plan.
                if (k < 2) {
                    w.insert("quantityproducts", {{"quantity_id", actual}, {"product_id", item.first}, {"total", 1},
                                                  {"tagged", 1}, {"untagged", 0}});
                    w.insert("quantitytags", {{"quantity_id", actual}, {"productinstance_id", item.second}});
                }
            }
            w.insert("areas", {{"location_id", locations[l]}, {"title", title},
                               {"description", QStringLiteral("%1 display").arg(QString::fromLatin1(title))},
                               {"actualquantity_id", actual}, {"expectedquantity_id", expected}});
        }
    }
    // A separate generator with its own seed, run last, so the number of late sales has no effect
    // on the draws above.
    Lcg todays(20270101);
    for (int shop : unsoldToday)
        sell(todays, shop, 0);
    return !w.failed();
}

} // namespace devserver
