/*
 * Extends the base product database so that filter statements can be checked by the ids they
 * return. create() builds the base database first and then runs the rows here, so it has to
 * succeed before the other helpers are used. setCurrentLocation() changes state that lasts beyond
 * one database: a stored setting and the session object shared with ProductFixture. liveIds() and
 * ids() turn a statement into a list of ids, where a lone -1 means the SQL failed.
 */
#pragma once
// The product fixture plus a second classification, prices in both price
// groups, addresses, locations with stock sets, a store group, devices and
// campaigns: enough to tell every filter criterion and scope apart.

#include "productfixture.h"

#include <QSettings>

namespace FilterFixture {

// These rows build on the base ones, whose products already use ids 1 to 4. Several separate near
// cases: product 2 has total 0 in stock set 10 but 2 in set 20, location 4 has stock but status 1,
// location 5 has no address, and the store group links location 2 with status 0 and location 3
// with status 1.
inline const char *rows = R"SQL(
INSERT INTO categories (category_id, title, status) VALUES (3, 'Sun', 0);
INSERT INTO brands (brand_id, title, status) VALUES (4, 'Zeta', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (2, 'Other', 0);
UPDATE products SET price=30 WHERE product_id=2;
INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, colour1, price, created, modified, status)
  VALUES (5, 'EF-5', 501234567890, 'Cat Eye', 3, 4, 2, '', 99, '2026-02-01 10:00:00', '2026-02-01 10:00:00', 0);
INSERT INTO productprices (productprice_id, product_id, productpricegroup_id, amount, status) VALUES (2, 5, 2, 50, 0);
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom');
INSERT INTO addresses (address_id, city, county, country_code) VALUES (1, 'Leeds', 'West Yorkshire', 'GB');
INSERT INTO addresses (address_id, city, county, country_code) VALUES (2, 'Bradford', 'West Yorkshire', 'GB');
INSERT INTO addresses (address_id, city, county, country_code) VALUES (3, NULL, NULL, 'GB');
INSERT INTO addresses (address_id, city, county, country_code) VALUES (4, 'Leeds', 'West Yorkshire', 'GB');
INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES (1, 'Main', 1, 10, 0);
INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES (2, 'North', 2, 20, 0);
INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES (3, 'Far', 3, 30, 0);
INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES (4, 'Closed', 4, 40, 1);
INSERT INTO locations (location_id, title, address_id, quantity_id, status) VALUES (5, 'Nowhere', NULL, 50, 0);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (10, 1, 3);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (10, 2, 0);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (20, 2, 2);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (40, 4, 5);
INSERT INTO storegroups (storegroup_id, title) VALUES (1, 'North Group');
INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (1, 2, 0);
INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (1, 3, 1);
INSERT INTO devices (device_id, location_id) VALUES (7, 1);
INSERT INTO devices (device_id, location_id) VALUES (8, 2);
INSERT INTO devices (device_id, location_id) VALUES (9, 3);
INSERT INTO campaigns (campaign_id, title, filter) VALUES (1, 'Old style', '{"category_id":"1,3","brand_id":"4"}');
INSERT INTO campaigns (campaign_id, title, filter) VALUES (2, 'New style', '{"category_ids":"1"}');
)SQL";

inline bool create()
{
    if (!ProductFixture::create())
        return false;
    // Settings outlive the database file, so a location stored by an earlier test would otherwise
    // carry over.
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("location_id"));
    return TestEnv::execScript(QString(), rows);
}

inline void setCurrentLocation(int location_id)
{
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QStringLiteral("location_id"), location_id);
    ProductFixture::session()->setLocation_id(location_id);
}

// The live products a product-filter statement selects, in id order.
inline QList<int> liveIds(const QString &statement)
{
    QList<int> out;
    QSqlQuery q;
    // The statement becomes a subquery, so it must select one column and carry no closing
    // semicolon. If it picks all of category 1, products 1 to 4, the result is 1, 2, 4, because
    // product 3 has status 1.
    if (!q.exec(QStringLiteral("SELECT product_id FROM products WHERE status=0 AND product_id IN (%1) ORDER BY product_id").arg(statement))) {
        qWarning() << "liveIds failed" << statement << q.lastError().text();
        // No product has id -1, so a failed statement can't pass for an empty result.
        out << -1;
        return out;
    }
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Runs the query as given, so order, duplicates and deleted rows are up to the caller, unlike in
// liveIds().
inline QList<int> ids(const QString &sql)
{
    QList<int> out;
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning() << "ids failed" << sql << q.lastError().text();
        out << -1;
        return out;
    }
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace FilterFixture
