#pragma once
// Data of the report page tests: two stores with tagged stock of known
// ages, dated relative to today.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDate>
#include <QSqlQuery>

namespace ReportFixture {

// A 24-character EPC.
inline QString epc(int n)
{
    return QStringLiteral("3000%1").arg(n, 20, 10, QLatin1Char('0'));
}

inline QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate) + QStringLiteral(" 09:30:00");
}

// Store 1 (Kensington Shop, stock set 10) holds Red Shoes tagged 0, 2 and 5
// days ago, Shoes tagged 1, 1, 2, 3, 4, 4 and 6 days ago, and Blue Boots
// tagged 20, 60, 120, 240 and 730 days ago. Store 2 (Central Warehouse,
// stock set 20) holds Red Shoes tagged 3 days ago and Blue Boots 20 days
// ago. Categories 1 (Shoes) and 12 (Red Shoes) are in use. Store 1 sold a
// pair of Red Shoes (brand Acme) and a pair of Shoes (brand Zed) yesterday.
inline bool load()
{
    const char *base = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Shoes', 0), (12, 'Red Shoes', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0), (2, 'Zed', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO products (product_id, title, sku, gtin, price, category_id, brand_id, manufacturer_id, status, created) VALUES
  (1, 'Red Shoes', 'RS-1', '5012345678900', 10, 12, 1, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Shoes', 'SH-2', '5012345678917', 20, 1, 2, 1, 0, '2020-01-01 00:00:02'),
  (3, 'Blue Boots', 'BB-3', '5012345678924', 30, 1, 1, 1, 0, '2020-01-01 00:00:03');
INSERT INTO quantities (quantity_id) VALUES (10), (20);
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Kensington Shop', 'STORE', 10, 0), (2, 'Central Warehouse', 'STORE', 20, 0);
INSERT OR IGNORE INTO calendar_table (dt, dw)
  WITH RECURSIVE days(d) AS (SELECT '2015-01-01' UNION ALL SELECT date(d, '+1 day') FROM days WHERE d < '2035-12-31')
  SELECT d, CAST(strftime('%w', d) AS INTEGER) + 1 FROM days;
)SQL";
    if (!TestEnv::execScript(QString(), base))
        return false;
    struct Item
    {
        int product;
        int quantity;
        int days;
    };
    const QList<Item> items{{1, 10, 0},  {1, 10, 2},   {1, 10, 5},   {2, 10, 1},   {2, 10, 1},
                            {2, 10, 2},  {2, 10, 3},   {2, 10, 4},   {2, 10, 4},   {2, 10, 6},
                            {3, 10, 20}, {3, 10, 60},  {3, 10, 120}, {3, 10, 240}, {3, 10, 730},
                            {1, 20, 3},  {3, 20, 20}};
    QMap<QPair<int, int>, int> totals;
    for (int i = 0; i < items.size(); ++i) {
        const Item &it = items.at(i);
        const int n = i + 1;
        if (!SqlTest::exec("INSERT INTO transponders (transponder_id, epc, status) VALUES (?, ?, 0)", {n, epc(n)})
            || !SqlTest::exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created)"
                              " VALUES (?, ?, ?, 0, ?)",
                              {n, it.product, n, daysAgo(it.days)})
            || !SqlTest::exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (?, ?, 0)",
                              {it.quantity, n}))
            return false;
        totals[qMakePair(it.quantity, it.product)] += 1;
    }
    // yesterday's sales at store 1: a pair of Red Shoes and a pair of Shoes
    if (!SqlTest::exec("INSERT INTO quantities (quantity_id) VALUES (30), (31)")
        || !SqlTest::exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES (1, 30, ?), (1, 31, ?)",
                          {daysAgo(1), daysAgo(1)}))
        return false;
    totals[qMakePair(30, 1)] = 1;
    totals[qMakePair(31, 2)] = 1;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        if (!SqlTest::exec("INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (?, ?, 0, ?)",
                           {it.key().first, it.key().second, it.value()}))
            return false;
    }
    return true;
}

// Tagged items per band of the stock age tab, youngest first.
const QList<int> kStore1Bands{10, 1, 1, 1, 1, 1};
const QList<int> kStore2Bands{1, 1, 0, 0, 0, 0};

} // namespace ReportFixture
