#pragma once
// Stock checks for the record, list and discrepancy tests: products, a
// location with its stock, a planogram area, and checks with their four
// stock sets and discrepancy rows.

#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace CheckFixture {

// Products 1 to 3 are live, 4 is deleted; 9 is in no table but sets.
// Location 1 holds set 10 (A 3 with three tagged items, B 2); location 2 set 20;
// location 3 has no set. Area 5 of location 1 holds actual set 50 (A 5).
// Check 1 (location 1, whole): expected 11 (A 3, B 2), confirmed 14 (A 1
// with item 101, B 4, C 1); discrepancy rows A -2, B +2, C +1 and product
// 4 split into unknown -1 and defective +1 (total 0).
// Check 2 (location 1, area 5): expected 21 (A 5), confirmed 24 (A 2);
// discrepancy row A -3. Check 3 (location 3, whole): nowhere to copy to.
inline const char *kChecks = R"SQL(
INSERT INTO categories (category_id, title) VALUES (1, 'Frames');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme');
INSERT INTO products (product_id, title, sku, gtin, colour1, image, category_id, brand_id, price, status) VALUES
  (1, 'Red frame', 'A-1', '111', 'red', 'images/zebra.png', 1, 1, 10, 0),
  (2, 'Blue frame', 'B-2', '222', 'blue', '', 1, 0, 20, 0),
  (3, 'Green lens', 'C-3', '333', 'green', '', 0, 1, 30, 0),
  (4, 'Old frame', 'D-4', '444', 'grey', '', 0, 0, 40, 1);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, 'E1', 0), (2, 'E2', 0), (3, 'E3', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (101, 1, 1, 0), (102, 1, 2, 0), (103, 1, 3, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (20, 'location'), (50, 'actual'),
  (11, 'scexpected'), (12, 'scscan1'), (13, 'scscan2'), (14, 'scconfirmed'),
  (21, 'scexpected'), (22, 'scscan1'), (23, 'scscan2'), (24, 'scconfirmed'), (34, 'scconfirmed');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0), (2, 'Store', 20, 0), (3, 'Bare', 0, 0);
INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id) VALUES (5, 1, 'Window', 50, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (10, 1, 3, 0, 3), (10, 2, 0, 2, 2),
  (11, 1, 3, 0, 3), (11, 2, 0, 2, 2),
  (12, 1, 1, 0, 1), (12, 2, 0, 3, 3),
  (13, 1, 1, 0, 1), (13, 2, 0, 4, 4), (13, 3, 0, 1, 1),
  (14, 1, 1, 0, 1), (14, 2, 0, 4, 4), (14, 3, 0, 1, 1),
  (50, 1, 0, 5, 5), (21, 1, 0, 5, 5), (24, 1, 0, 2, 2), (34, 1, 0, 1, 1);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES
  (10, 101, 0), (10, 102, 0), (10, 103, 0), (12, 101, 0), (13, 101, 0), (14, 101, 0);
INSERT INTO stockinventory (stockinventory_id, location_id, area_id, expectedquantity_id, scan1quantity_id, scan2quantity_id, confirmedquantity_id, status, created, createdby, modified, modifiedby) VALUES
  (1, 1, 0, 11, 12, 13, 14, 6, '2021-03-04 05:06:07', 7, '2021-03-05 05:06:07', 8),
  (2, 1, 5, 21, 22, 23, 24, 7, '2021-03-06 05:06:07', 7, '2021-03-06 05:06:07', 7),
  (3, 3, 0, 0, 0, 0, 34, 7, '2021-03-07 05:06:07', 7, '2021-03-07 05:06:07', 7);
INSERT INTO stockinventorydiscrepancies (stockinventorydiscrepancy_id, stockinventory_id, product_id, reason, quantity, created, createdby, modified, modifiedby) VALUES
  (1, 1, 1, 0, -2, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (2, 1, 2, 0, 2, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (3, 1, 3, 0, 1, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (4, 1, 4, 0, -1, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (5, 1, 4, -3, 1, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (6, 2, 1, 0, -3, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3),
  (7, 3, 1, 0, 1, '2021-01-01 00:00:00', 3, '2021-01-01 00:00:00', 3);
)SQL";

using SqlTest::rows;

inline int scalar(const QString &sql)
{
    return SqlTest::number(sql);
}

// The tables a stock-check save may write, to compare before and after.
inline QStringList dump()
{
    return StockTest::dump({"stockinventory", "stockinventorydiscrepancies", "quantities", "quantityproducts",
                            "quantitytags", "locationhistory", "locationhistoryproducts"});
}

// A set's products as "product:total" for totals other than 0, by product.
inline QStringList setTotals(int quantity_id)
{
    QStringList out;
    for (const QVariantList &r : rows(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE "
                                                     "quantity_id=%1 AND total!=0 ORDER BY product_id")
                                          .arg(quantity_id)))
        out << QStringLiteral("%1:%2").arg(r.at(0).toInt()).arg(r.at(1).toInt());
    return out;
}

} // namespace CheckFixture
