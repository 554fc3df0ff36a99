#pragma once
// Stock of three locations for the breakdown tests.
//   location 1: set 1 with products of two categories, a product without a
//               category (id 0), one whose category has no row (9), one with
//               no products row (7), a deleted product (6) and counts of 0
//               and below (8, 9); tagged items of several ages and statuses.
//   location 2: no stock set.    location 3: set 3, one tagged item.
// The calendar covers the same days as the server's copy.

namespace BreakdownFixture {

inline const char *stock()
{
    return R"SQL(
INSERT INTO calendar_table (dt, dw)
WITH RECURSIVE days(d) AS (SELECT '2015-01-01' UNION ALL SELECT date(d, '+1 day') FROM days WHERE d < '2035-12-31')
SELECT d, 1 FROM days;
INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP');
INSERT INTO categories (category_id, title) VALUES (1, 'Frames'), (2, 'Lenses');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Other');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker');
INSERT INTO products (product_id, title, category_id, brand_id, manufacturer_id, price, status) VALUES
  (1, 'P1', 1, 1, 1, 10, 0),
  (2, 'P2', 1, 2, 1, 2.5, 0),
  (3, 'P3', 2, 1, 0, NULL, 0),
  (4, 'P4', 0, 1, 1, 4, 0),
  (5, 'P5', 9, 2, 1, 1, 0),
  (6, 'P6', 1, 1, 1, 100, 1),
  (8, 'P8', 2, 1, 1, 1000, 0),
  (9, 'P9', 2, 1, 1, 1000, 0);
INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1), (2, 'Empty', 0), (3, 'Other', 3);
INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (3, 'location');
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (1, 1, 3, 0, 3), (1, 2, 0, 2, 2), (1, 3, 0, 4, 4), (1, 4, 0, 1, 1), (1, 5, 0, 2, 2), (1, 6, 0, 1, 1),
  (1, 7, 0, 5, 5), (1, 8, 0, 0, 0), (1, 9, 0, -2, -2),
  (3, 1, 1, 0, 1);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (1, 1, 1, 0, '2026-06-14 10:00:00'),
  (2, 2, 2, 0, '2026-06-01 10:00:00'),
  (3, 1, 3, 0, '2026-06-01 11:00:00'),
  (4, 3, 4, 0, '2024-01-01 10:00:00'),
  (5, 1, 5, 1, '2026-06-14 10:00:00'),
  (6, 6, 6, 0, '2026-06-14 10:00:00'),
  (7, 1, 7, 0, '2026-06-14 10:00:00'),
  (8, 1, 8, 0, '2026-06-14 10:00:00');
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES
  (1, 1, 0), (1, 2, 0), (1, 3, 0), (1, 4, 0), (1, 5, 0), (1, 6, 0), (1, 7, 1), (3, 8, 0);
)SQL";
}

} // namespace BreakdownFixture
