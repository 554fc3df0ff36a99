#pragma once
// Two locations with display devices, pick-ups and orders in March 2026, for
// the reports that compare two locations.
//
// Brands: 1 "Alpha" (products 1, 2 and 5), 2 "Beta" (product 3); product 4
// has no brand. Location 1 and location 3 share a city; location 2 is
// elsewhere. Devices 1 and 4 stand at location 1, device 2 at location 2,
// device 3 at location 3.

#include "common/sqlhelpers.h"

inline void fillTwoLocations()
{
    using SqlTest::exec;
    exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Alpha'), (2, 'Beta')");
    exec("INSERT INTO products (product_id, title, brand_id, price) VALUES "
         "(1, 'Boot', 1, 10), (2, 'Belt', 1, 4), (3, 'Bag', 2, 7.9), (4, 'Loose', 0, 1), (5, 'Cap', 1, 6)");
    exec("INSERT INTO addresses (address_id, city, county, country_code) VALUES "
         "(1, 'Leeds', 'West Yorkshire', 'GB'), (2, 'York', 'North Yorkshire', 'GB')");
    exec("INSERT INTO locations (location_id, title, address_id, quantity_id) VALUES "
         "(1, 'Leeds One', 1, 30), (2, 'York', 2, 31), (3, 'Leeds Two', 1, 0)");
    exec("INSERT INTO devices (device_id, location_id) VALUES (1, 1), (2, 2), (3, 3), (4, 1)");
    exec("INSERT INTO productinstances (productinstance_id, product_id) VALUES (11, 1), (12, 2), (13, 3), (14, 4), (15, 1)");
    // Interactions: location 1 once on the 1st and twice on the 5th
    // (60 s, then 31 s and 40 s), location 2 once on the 3rd (90 s).
    exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES "
         "(1, 1, '2026-03-01 10:00:00', '2026-03-01 10:01:00', 60), "
         "(2, 2, '2026-03-03 11:00:00', '2026-03-03 11:01:30', 90), "
         "(3, 4, '2026-03-05 09:00:00', '2026-03-05 09:00:31', 31), "
         "(4, 1, '2026-03-05 12:00:00', '2026-03-05 12:00:40', 40), "
         "(5, 3, '2026-03-04 12:00:00', '2026-03-04 12:00:40', 40)");
    // Pick-ups; the range used by the tests is the 1st to the 10th.
    exec("INSERT INTO interactionproducts (interaction_id, productinstance_id, start, end, duration) VALUES "
         "(1, 11, '2026-03-01 10:00:00', '2026-03-01 10:00:30', 30), "
         "(1, 12, '2026-03-02 10:00:00', '2026-03-02 10:00:10', 10), "
         "(1, 13, '2026-03-02 11:00:00', '2026-03-02 11:00:20', 20), "
         "(3, 14, '2026-03-05 09:00:00', '2026-03-05 09:00:04', 4), "
         "(2, 11, '2026-03-03 11:00:00', '2026-03-03 11:00:50', 50), "
         "(5, 13, '2026-03-04 12:00:00', '2026-03-04 12:00:09', 9), "
         "(4, 15, '2026-03-10 09:00:00', '2026-03-10 09:00:10', 10), "   // the end day
         "(4, 11, '2026-02-28 23:59:59', '2026-03-01 00:00:05', 6), "    // the day before
         "(4, 11, '2026-03-11 00:00:00', '2026-03-11 00:00:05', 5)");   // the day after
    // Orders: location 1 on the 2nd (3 boots, a belt, a bag) and on the end
    // day (2 boots); location 2 on the 3rd (a cap, 2 bags); location 1 again
    // a day before the range.
    exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
         "(20, 1, 3), (20, 2, 1), (20, 3, 1), (21, 5, 1), (21, 3, 2), (22, 1, 2), (23, 2, 9)");
    exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES "
         "(1, 20, '2026-03-02 10:00:00'), (2, 21, '2026-03-03 10:00:00'), "
         "(1, 22, '2026-03-10 12:00:00'), (1, 23, '2026-02-28 23:59:59')");
}
