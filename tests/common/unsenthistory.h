#pragma once
// A shop's stock with unsent history of every product (the default connection).

#include "common/sqlhelpers.h"
#include "sync/syncdatabase.h"

namespace UnsentHistory {

// Location 1's set holds `products` products at 5 from the server; here
// every product moved from 4 to 5, product 7 again from 5 to 6 (line
// products+1), all in entry 1; then a stock edit moved every count up by 2.
inline bool everyCountMovedHere(int products)
{
    return SyncDatabase::runPage(
               {{"INSERT INTO quantities (quantity_id, owner, status) VALUES (1, 'location', 0)", {}},
                {"INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1)", {}},
                {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) INSERT INTO "
                                "quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total) "
                                "SELECT i, 1, i, 0, 5, 5 FROM n")
                     .arg(products),
                 {}}})
           && SqlTest::exec(QStringLiteral("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, "
                                           "new_quantity, variance, cause) VALUES (1, 1, %1, %2, %3, 3)")
                                .arg(products * 4)
                                .arg(products * 5 + 1)
                                .arg(products + 1))
           && SqlTest::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                           "INSERT INTO locationhistoryproducts (locationhistoryproduct_id, "
                                           "locationhistory_id, product_id, old_quantity, new_quantity, variance) "
                                           "SELECT i, 1, i, 4, 5, 1 FROM n UNION ALL SELECT %2, 1, 7, 5, 6, 1")
                                .arg(products)
                                .arg(products + 1))
           && SqlTest::exec("UPDATE quantityproducts SET untagged=6, total=6 WHERE product_id=7")
           && SqlTest::exec("UPDATE quantityproducts SET untagged=untagged+2, total=total+2");
}

} // namespace UnsentHistory
