#pragma once
// Products, tags, two store locations and a planogram area for the product
// quantity table tests, and small readers of the database and the table.

#include "app/appsettings.h"
#include "models/stock/productquantitytablemodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QStringList>
#include <QVariantList>

namespace PqtFixture {

// Product 1 has two price rows in group 5 and two values of field 3, so the
// product joins return it four times.
// Tags: E1..E3 items of product 1, E4 and E5 of product 2, E6 an item that is
// retired, E7 a retired transponder, E8 an item of a deleted product; E9 is
// not registered. E1 and E4 were tagged today, the rest in 2020.
// Stock: location 1 "Shop" (set 10): product 1 x3 with E1 live, product 2 x5
// with E4 live; location 2 "Store" (set 20): product 1 x2 and product 3 x4,
// holding E2 in a retired tag row; location 3 is deleted (set 30, holds E3);
// location 4 has no set. Area 1 of location 1 keeps product 1 x2 in set 40
// with E1 live and E2 retired. Sets 50 and 51 are empty.
inline const char *kSql = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO users (user_id, name) VALUES (7, 'Ann');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Zeta');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (5, 'Retail', 'EUR', 0), (6, 'Old', 'GBP', 1);
INSERT INTO productfields (productfield_id, title, status) VALUES (3, 'Shape', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (31, 3, 'Round'), (32, 3, 'Oval');
INSERT INTO products (product_id, title, sku, gtin, brand_id, colour1, price, image, createdby, status) VALUES
  (1, 'Red frame', 'A-1', 5000000000011, 1, 'red', 1.5, '', 7, 0),
  (2, 'Blue frame', 'B-42', 5000000000028, 2, 'blue', 2, '', 7, 0),
  (3, 'Green frame', 'C-3', 5000000000035, 1, 'green', 3, 'images/secretword.png', 7, 0),
  (4, 'Gone', 'D', 5000000000042, 1, '', 0, '', 7, 1),
  (5, 'Blue twin', 'E', 5000000000028, 2, 'blue', 0, '', 7, 0);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 5, 10), (1, 5, 11), (2, 5, 20);
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 31, 0), (1, 32, 0);
INSERT INTO transponders (transponder_id, epc, status, created) VALUES
  (1, 'E1', 0, datetime('now')), (2, 'E2', 0, '2020-01-01 00:00:00'), (3, 'E3', 0, '2020-01-01 00:00:00'),
  (4, 'E4', 0, datetime('now')), (5, 'E5', 0, '2020-01-01 00:00:00'), (6, 'E6', 0, '2020-01-01 00:00:00'),
  (7, 'E7', 1, '2020-01-01 00:00:00'), (8, 'E8', 0, '2020-01-01 00:00:00');
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (11, 1, 1, 0, datetime('now')), (12, 1, 2, 0, '2020-01-01 00:00:00'), (13, 1, 3, 0, '2020-01-01 00:00:00'),
  (14, 2, 4, 0, datetime('now')), (15, 2, 5, 0, '2020-01-01 00:00:00'), (16, 3, 6, 1, '2020-01-01 00:00:00'),
  (17, 3, 7, 0, '2020-01-01 00:00:00'), (18, 4, 8, 0, '2020-01-01 00:00:00');
INSERT INTO quantities (quantity_id, created) VALUES (10, '2020-01-01 00:00:00'), (20, '2020-01-01 00:00:00'),
  (30, '2020-01-01 00:00:00'), (40, '2020-01-01 00:00:00'), (50, '2020-01-01 00:00:00'), (51, '2020-01-01 00:00:00');
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Shop', 'STORE', 10, 0), (2, 'Store', 'STORE', 20, 0), (3, 'Closed', 'STORE', 30, 1), (4, 'Bare', 'STORE', 0, 0);
INSERT INTO areas (area_id, location_id, title, actualquantity_id, status) VALUES (1, 1, 'Window', 40, 0);
INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total, created, createdby) VALUES
  (100, 10, 1, 1, 2, 3, '2020-01-01 00:00:00', 3), (101, 10, 2, 1, 4, 5, '2020-01-01 00:00:00', 3),
  (102, 20, 1, 0, 2, 2, '2020-01-01 00:00:00', 3), (103, 20, 3, 0, 4, 4, '2020-01-01 00:00:00', 3),
  (104, 30, 1, 0, 1, 1, '2020-01-01 00:00:00', 3), (105, 40, 1, 1, 1, 2, '2020-01-01 00:00:00', 3);
INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, created, createdby) VALUES
  (200, 10, 11, 0, '2020-01-01 00:00:00', 3), (201, 10, 14, 0, '2020-01-01 00:00:00', 3),
  (202, 20, 12, 1, '2020-01-01 00:00:00', 3), (203, 30, 13, 0, '2020-01-01 00:00:00', 3),
  (204, 40, 11, 0, '2020-01-01 00:00:00', 3), (205, 40, 12, 1, '2020-01-01 00:00:00', 3);
)SQL";

// Fresh database with the fixture; user 7 logged in at location 1.
inline bool fresh(AppSettings *app, const QByteArray &extra = QByteArray())
{
    TestEnv::clearSettings();
    StockTest::setUser(app, 7);
    app->setLocation_id(1);
    return StockFixture::fresh((QByteArray(kSql) + extra).constData());
}

using SqlTest::exec;
using SqlTest::number;
using SqlTest::rows;
using StockTest::cell;
using StockTest::setSetting;

// The rows of a statement as text: "a,b,c" per row.
inline QStringList text(const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : rows(sql)) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

// A whole-database fingerprint of the stock and tag tables.
inline QStringList snapshot()
{
    return StockTest::dump({"quantities", "quantityproducts", "quantitytags", "locationhistory",
                            "locationhistoryproducts", "transponders", "productinstances"});
}

// Visible rows as "product_id:quantity", in display order.
inline QStringList shown(const ProductQuantityTableModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << QStringLiteral("%1:%2").arg(cell(m, r, "product_id").toInt()).arg(cell(m, r, "quantity").toString());
    return out;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace PqtFixture
