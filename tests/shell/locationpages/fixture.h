#pragma once
// Data of the location and planogram page tests.

#include "shell/locationstockpages/pagefixture.h"

namespace LocationPages {

// Two stores and a supplier with addresses; location 1 holds stock, has one
// history entry and is the device's location.
const char *const kLocations = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO users (user_id, name, status) VALUES (7, 'Tester', 0);
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), ('FR', 'France'),
  ('FI', 'Finland'), ('DE', 'Germany');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO products (product_id, title, sku, gtin, price, category_id, brand_id, status, created) VALUES
  (1, 'Red frame', 'A-1', '5012345678900', 1.5, 1, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Blue frame', 'B-42', '5012345678917', 2, 1, 1, 0, '2020-01-01 00:00:02'),
  (3, 'Green case', 'C-3', '5012345678924', 3, 1, 1, 0, '2020-01-01 00:00:03');
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, '300000000000000000000001', 0), (2, '300000000000000000000002', 0), (3, '300000000000000000000003', 0),
  (4, '300000000000000000000004', 0), (5, '300000000000000000000005', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (11, 1, 1, 0, '2020-01-01 00:00:00'), (12, 1, 2, 0, '2020-01-01 00:00:00'), (13, 2, 3, 0, '2020-01-01 00:00:00'),
  (14, 2, 4, 0, '2020-01-01 00:00:00'), (15, 3, 5, 0, '2020-01-01 00:00:00');
INSERT INTO addresses (address_id, address1, city, county, postcode, country_code) VALUES
  (1, '1 High Street', 'London', 'Greater London', 'W8 1AA', 'GB'),
  (2, '2 Rue Neuve', 'Paris', '', '75001', 'FR');
INSERT INTO quantities (quantity_id) VALUES (10), (20), (30);
INSERT INTO locations (location_id, title, type, address_id, quantity_id, contactname, status) VALUES
  (1, 'Kensington Shop', 'STORE', 1, 10, 'Ann', 0), (2, 'Paris Shop', 'STORE', 2, 20, 'Bob', 0),
  (3, 'Frame Supplier', 'SUPPLIER', 0, 30, '', 0);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (10, 1, 0, 3), (10, 2, 0, 7), (20, 2, 0, 4);
INSERT INTO locationhistory (locationhistory_id, location_id, cause, old_quantity, new_quantity, created)
  VALUES (1, 1, 1, 0, 10, '2024-03-01 10:00:00');
INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity)
  VALUES (1, 1, 0, 3), (1, 2, 0, 7);
INSERT INTO calendar_table (dt, dw)
  WITH RECURSIVE days(d) AS (SELECT '2019-01-01' UNION ALL SELECT date(d, '+1 day') FROM days WHERE d < '2035-12-31')
  SELECT d, 1 FROM days;
)SQL";

// Location 1 has the area "Window" (planned: product 1 x2 by tags 1 and 2,
// product 2 x3; current: product 1 x1 by tag 1) and location 2 the area
// "Counter"; a deleted area "Old" of location 1.
const char *const kAreas = R"SQL(
INSERT INTO quantities (quantity_id) VALUES (40), (41), (50), (51);
INSERT INTO areas (area_id, location_id, title, description, actualquantity_id, expectedquantity_id, status) VALUES
  (1, 1, 'Window', 'Front window', 41, 40, 0), (2, 2, 'Counter', '', 51, 50, 0), (3, 1, 'Old', '', 0, 0, 1);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (40, 1, 0, 2), (40, 2, 3, 3), (41, 1, 0, 1);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (40, 11, 0), (40, 12, 0), (41, 11, 0);
)SQL";

// "North" holds locations 1 and 2; "Empty" none.
const char *const kGroups = R"SQL(
INSERT INTO storegroups (storegroup_id, title, status) VALUES (1, 'North', 0), (2, 'Empty', 0);
INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (1, 1, 0), (1, 2, 0);
)SQL";

} // namespace LocationPages
