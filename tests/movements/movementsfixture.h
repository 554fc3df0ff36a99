#pragma once
// Three store locations with stock, two products with tags, and the status
// names, for the stock movement tests.

#include "app/appsettings.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QStringList>

namespace MovementsFixture {

// Location 1 "Shop" (set 10): product 1 x5, product 2 x3, tags E1 (product 1)
// and E3 (product 2) live. Location 2 "Store" (set 20): product 1 x1.
// Location 3 "100% Cotton" (set 30) is empty; location 4 has no set.
inline const char *kSql = R"SQL(
INSERT INTO users (user_id, name) VALUES (7, 'Ann');
INSERT INTO products (product_id, title, status) VALUES (1, 'Red frame', 0), (2, 'Blue frame', 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, 'E1', 0), (2, 'E2', 0), (3, 'E3', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (11, 1, 1, 0), (12, 1, 2, 0), (13, 2, 3, 0);
INSERT INTO quantities (quantity_id) VALUES (10), (20), (30);
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Shop', 'STORE', 10, 0), (2, 'Store', 'STORE', 20, 0), (3, '100% Cotton', 'STORE', 30, 0),
  (4, 'Bare', 'STORE', 0, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (10, 1, 1, 4, 5), (10, 2, 1, 2, 3), (20, 1, 0, 1, 1);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (10, 11, 0), (10, 13, 0);
INSERT INTO shipmentstatuses (shipmentstatus_id, title, ordering) VALUES
  (1, 'Packing', 1), (2, 'Packed', 2), (3, 'Shipped', 3), (4, 'Delivered', 4), (5, 'Checked In', 5),
  (6, 'Cancelled', 6), (7, 'Missing', 7), (8, 'Returned', 8), (9, 'Partial Check In', 9);
)SQL";

// Fresh database with the fixture; user 7 logged in at location 1.
inline bool fresh(AppSettings *app, const QByteArray &extra = QByteArray())
{
    TestEnv::clearSettings();
    StockTest::setUser(app, 7);
    app->setLocation_id(1);
    StockTest::setSetting("location_id", 1);
    return StockFixture::fresh((QByteArray(kSql) + extra).constData());
}

using SqlTest::exec;
using SqlTest::number;
using SqlTest::rows;
using StockTest::cell;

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

// A location's stock as "product:total" for products with a row.
inline QStringList stock(int quantity_id)
{
    return text(QStringLiteral("SELECT product_id || ':' || total FROM quantityproducts WHERE quantity_id=%1 "
                               "ORDER BY product_id")
                    .arg(quantity_id));
}

// Every table a movement writes, for "nothing changed" checks.
inline QStringList snapshot()
{
    return StockTest::dump({"shipments", "shipmenthistory", "quantities", "quantityproducts", "quantitytags",
                            "locationhistory", "locationhistoryproducts", "transponders", "productinstances"});
}

} // namespace MovementsFixture
