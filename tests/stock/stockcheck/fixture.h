#pragma once
// A small shop for the stock-check tests: location 1 holds products 1 (3
// tagged items), 2 (2 tagged) and 4 (1 untagged); area 7 of it expects two
// of product 3 and actually holds one of product 1. Tags: E1-E3 product 1,
// E4-E5 product 2, E6 product 3, E7 a deleted product, E8 a dead
// transponder, E9 a sold item.

#include "app/appsettings.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace StockCheckFixture {

inline const char *kShop = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'gbp');
INSERT INTO users (user_id, name) VALUES (7, 'Ann');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (5, 'Retail', 'EUR', 0), (6, 'Old', 'GBP', 1);
INSERT INTO productfields (productfield_id, title, status) VALUES (3, 'Shape', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (31, 3, 'Round');
INSERT INTO products (product_id, title, sku, gtin, colour1, price, created, createdby, status) VALUES
  (1, 'Red frame', 'A-1', 5012345000011, 'red', 12.5, '2024-01-01 00:00:00', 7, 0),
  (2, 'Blue frame', 'B-2', 5012345000028, 'blue', 20, '2024-01-02 00:00:00', 7, 0),
  (3, 'Green frame', 'C-3', 5012345000035, 'green', 30, '2024-01-03 00:00:00', 7, 0),
  (4, 'Case', 'D-4', 5012345000042, 'black', 5, '2024-01-04 00:00:00', 7, 0),
  (5, 'Gone', 'E-5', 0, '', 1, '2024-01-05 00:00:00', 7, 1);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 5, 15);
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 31, 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, 'E1', 0), (2, 'E2', 0), (3, 'E3', 0), (4, 'E4', 0), (5, 'E5', 0), (6, 'E6', 0), (7, 'E7', 0), (8, 'E8', 1), (9, 'E9', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (11, 1, 1, 0), (12, 1, 2, 0), (13, 1, 3, 0), (14, 2, 4, 0), (15, 2, 5, 0), (16, 3, 6, 0), (17, 5, 7, 0), (18, 1, 8, 0), (19, 2, 9, 1);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (70, 'areaexpected'), (71, 'areaactual');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0), (2, 'Bare', 0, 0);
INSERT INTO areas (area_id, location_id, title, expectedquantity_id, actualquantity_id) VALUES (7, 1, 'Window', 70, 71);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (10, 1, 3, 0, 3), (10, 2, 2, 0, 2), (10, 4, 0, 1, 1), (70, 3, 0, 2, 2), (71, 1, 1, 0, 1);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES
  (10, 11, 0), (10, 12, 0), (10, 13, 0), (10, 14, 0), (10, 15, 0), (71, 11, 0);
)SQL";

// Tags of product 1 beyond the fixture's, enough for several slices of
// counting: their EPCs, in reading order.
inline QStringList manyTags(int count)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery t, i;
    t.prepare("INSERT INTO transponders (transponder_id, epc, status) VALUES (?, ?, 0)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (?, 1, ?, 0)");
    QStringList epcs;
    for (int n = 0; n < count; ++n) {
        const QString epc = QStringLiteral("F%1").arg(n, 6, 16, QLatin1Char('0')).toUpper();
        t.addBindValue(1000 + n);
        t.addBindValue(epc);
        t.exec();
        i.addBindValue(1000 + n);
        i.addBindValue(1000 + n);
        i.exec();
        epcs << epc;
    }
    db.commit();
    return epcs;
}

// Rows of a statement, each as its values joined by "|".
inline QStringList rows(const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : SqlTest::rows(sql))
        out << StockTest::joined(r);
    return out;
}

// A set's product counts as "product:tagged:untagged:total".
inline QStringList setProducts(int quantity_id)
{
    return rows(QStringLiteral("SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=%1 "
                               "ORDER BY product_id")
                    .arg(quantity_id))
        .replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
}

// A set's live items.
inline QStringList liveItems(int quantity_id)
{
    return rows(QStringLiteral("SELECT productinstance_id FROM quantitytags WHERE quantity_id=%1 AND status=0 "
                               "ORDER BY productinstance_id")
                    .arg(quantity_id));
}

// Everything a stock-check save may write.
inline QStringList dump()
{
    return StockTest::dump({"quantities", "quantityproducts", "quantitytags", "stockinventory",
                            "stockinventorydiscrepancies", "locationhistory", "areas"});
}

// The owner label of a stock set.
inline QString owner(int quantity_id)
{
    return rows(QStringLiteral("SELECT owner FROM quantities WHERE quantity_id=%1").arg(quantity_id)).value(0);
}

using StockTest::setUser;

// Runs the model's asynchronous save to its end; true on saveSuccessful.
// Exactly one outcome signal must arrive.
template <class Model>
bool saveAndWait(Model &m, int *failures = nullptr)
{
    QSignalSpy ok(&m, &Model::saveSuccessful);
    QSignalSpy failed(&m, &Model::saveFailed);
    m.asyncSave();
    for (int i = 0; i < 100 && ok.count() + failed.count() == 0; ++i)
        ok.wait(200);
    QCoreApplication::processEvents();
    if (failures)
        *failures = failed.count();
    if (ok.count() + failed.count() != 1)
        qWarning() << "outcome signals:" << ok.count() << failed.count();
    return ok.count() == 1 && failed.count() == 0;
}

} // namespace StockCheckFixture
