-- Ravel database schema, sent by the server with every clean copy.
-- Rules for this file: one statement per group, each ended by a semicolon,
-- no semicolon anywhere else (not in comments, not in strings), no triggers.
-- Times are UTC text "yyyy-MM-dd HH:mm:ss", and '0000-00-00 00:00:00' means never.
-- status 0 is a live row unless a table says otherwise.

-- Server-filled reference tables (read only on the device)

CREATE TABLE client (
  client_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  recurringcurrency TEXT DEFAULT 'GBP',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE countries (
  country_code TEXT PRIMARY KEY NOT NULL,
  country TEXT DEFAULT ''
);

CREATE TABLE users (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT DEFAULT '',
  permissions TEXT DEFAULT '{}',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE usergroups (
  usergroup_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  permissions TEXT DEFAULT '{}',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE shipmentstatuses (
  shipmentstatus_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  ordering INTEGER DEFAULT 0
);

-- One row per day, dw 1 = Monday .. 7 = Sunday
CREATE TABLE calendar_table (
  dt TEXT PRIMARY KEY NOT NULL,
  dw INTEGER DEFAULT 0
);

INSERT INTO calendar_table (dt, dw)
WITH RECURSIVE days(d) AS (
  SELECT '2015-01-01'
  UNION ALL
  SELECT date(d, '+1 day') FROM days WHERE d < '2035-12-31'
)
SELECT d, ((CAST(strftime('%w', d) AS INTEGER) + 6) % 7) + 1 FROM days;

-- Estate: addresses, locations, areas, store groups, devices

CREATE TABLE addresses (
  address_id INTEGER PRIMARY KEY AUTOINCREMENT,
  address1 TEXT DEFAULT '',
  address2 TEXT DEFAULT '',
  city TEXT DEFAULT '',
  county TEXT DEFAULT '',
  postcode TEXT DEFAULT '',
  country_code TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- type: 'STORE', 'SUPPLIER' or 'OTHER'
CREATE TABLE locations (
  location_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  type TEXT DEFAULT 'STORE',
  address_id INTEGER DEFAULT 0,
  quantity_id INTEGER DEFAULT 0,
  contactname TEXT DEFAULT '',
  contactemail TEXT DEFAULT '',
  contactphone TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE areas (
  area_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER DEFAULT 0,
  title TEXT DEFAULT '',
  description TEXT DEFAULT '',
  sublocation INTEGER DEFAULT 0,
  same INTEGER DEFAULT 1,
  actualquantity_id INTEGER DEFAULT 0,
  expectedquantity_id INTEGER DEFAULT 0,
  alertdays INTEGER DEFAULT 0,
  alertpercent INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE storegroups (
  storegroup_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- status 0 member, 1 removed
CREATE TABLE storegrouplocations (
  storegrouplocation_id INTEGER PRIMARY KEY AUTOINCREMENT,
  storegroup_id INTEGER DEFAULT 0,
  location_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE devices (
  device_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER DEFAULT 0,
  title TEXT DEFAULT '',
  version_app INTEGER DEFAULT 0,
  version_schema INTEGER DEFAULT 0,
  syncs INTEGER DEFAULT 0,
  lastsync TEXT DEFAULT '0000-00-00 00:00:00',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Products and their attributes

CREATE TABLE brands (
  brand_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  description TEXT DEFAULT '',
  bgimage TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE categories (
  category_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE manufacturers (
  manufacturer_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- gtin: 64-bit barcode number, 0 = none. price: cost price in the client currency.
-- template_id 0 = default template. json: the product's own display template.
CREATE TABLE products (
  product_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  description TEXT DEFAULT '',
  sku TEXT DEFAULT '',
  gtin INTEGER DEFAULT 0,
  manufacturer_partno TEXT DEFAULT '',
  brand_id INTEGER DEFAULT 0,
  category_id INTEGER DEFAULT 0,
  manufacturer_id INTEGER DEFAULT 0,
  colour1 TEXT DEFAULT '',
  colour2 TEXT DEFAULT '',
  price REAL DEFAULT 0,
  image TEXT DEFAULT '',
  json TEXT DEFAULT '',
  template_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- type: 'text', 'image' or 'video'
CREATE TABLE productfields (
  productfield_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  type TEXT DEFAULT 'text',
  editable INTEGER DEFAULT 1,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE productfieldvalues (
  productfieldvalue_id INTEGER PRIMARY KEY AUTOINCREMENT,
  productfield_id INTEGER DEFAULT 0,
  value TEXT DEFAULT '',
  icon TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE productfieldproducts (
  productfieldproduct_id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER DEFAULT 0,
  productfieldvalue_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE productpricegroups (
  productpricegroup_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  currency_code TEXT DEFAULT 'GBP',
  tax_rate REAL DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE productprices (
  productprice_id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER DEFAULT 0,
  productpricegroup_id INTEGER DEFAULT 0,
  amount REAL DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- json: the filter criteria document
CREATE TABLE products_filters (
  filter_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  json TEXT DEFAULT '',
  filterstring TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Tagged items: a transponder (the EPC, upper-case hex) linked to a product

CREATE TABLE transponders (
  transponder_id INTEGER PRIMARY KEY AUTOINCREMENT,
  epc TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE productinstances (
  productinstance_id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER DEFAULT 0,
  transponder_id INTEGER DEFAULT 0,
  location_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Stock sets: a quantities row holds product totals and tagged items

CREATE TABLE quantities (
  quantity_id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE quantityproducts (
  quantityproduct_id INTEGER PRIMARY KEY AUTOINCREMENT,
  quantity_id INTEGER DEFAULT 0,
  product_id INTEGER DEFAULT 0,
  total INTEGER DEFAULT 0,
  tagged INTEGER DEFAULT 0,
  untagged INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- status 0 in the set, 1 retired
CREATE TABLE quantitytags (
  quantitytag_id INTEGER PRIMARY KEY AUTOINCREMENT,
  quantity_id INTEGER DEFAULT 0,
  productinstance_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Location history: cause 1 Shipment, 2 Stock Check, 3 Sale, 4 Return, ...

CREATE TABLE locationhistory (
  locationhistory_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER DEFAULT 0,
  cause INTEGER DEFAULT 0,
  cause_id INTEGER DEFAULT 0,
  old_quantity INTEGER DEFAULT 0,
  new_quantity INTEGER DEFAULT 0,
  variance INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE locationhistoryproducts (
  locationhistoryproduct_id INTEGER PRIMARY KEY AUTOINCREMENT,
  locationhistory_id INTEGER DEFAULT 0,
  product_id INTEGER DEFAULT 0,
  old_quantity INTEGER DEFAULT 0,
  new_quantity INTEGER DEFAULT 0,
  variance INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE stockcustomreasons (
  stockcustomreason_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  type TEXT DEFAULT 'MARKDOWN',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Stock checks. stockinventory.status is the stage: 0 deleted, 1 not started,
-- 2/3 first scan open/closed, 4/5 verification open/closed, 6 discrepancy
-- report, 7 processing confirmation, 8 complete. area_id 0 = whole location.

CREATE TABLE stockinventory (
  stockinventory_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER DEFAULT 0,
  area_id INTEGER DEFAULT 0,
  expectedquantity_id INTEGER DEFAULT 0,
  scan1quantity_id INTEGER DEFAULT 0,
  scan2quantity_id INTEGER DEFAULT 0,
  confirmedquantity_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 1,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- reason: 0 unknown, negative fixed reasons, positive custom reason ids
CREATE TABLE stockinventorydiscrepancies (
  stockinventorydiscrepancy_id INTEGER PRIMARY KEY AUTOINCREMENT,
  stockinventory_id INTEGER DEFAULT 0,
  product_id INTEGER DEFAULT 0,
  quantity INTEGER DEFAULT 0,
  reason INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE stockchecks (
  stockcheck_id INTEGER PRIMARY KEY AUTOINCREMENT,
  location_id INTEGER DEFAULT 0,
  title TEXT DEFAULT '',
  quantity_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE stockcheckareas (
  stockcheckarea_id INTEGER PRIMARY KEY AUTOINCREMENT,
  stockcheck_id INTEGER DEFAULT 0,
  area_id INTEGER DEFAULT 0,
  quantity_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Stock movements: shipments, transfers, sales

CREATE TABLE shipments (
  shipment_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  carrier TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  sender INTEGER DEFAULT 0,
  recipient INTEGER DEFAULT 0,
  quantity_id INTEGER DEFAULT 0,
  date_sent TEXT DEFAULT '0000-00-00 00:00:00',
  date_received TEXT DEFAULT '0000-00-00 00:00:00',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE shipmenthistory (
  shipmenthistory_id INTEGER PRIMARY KEY AUTOINCREMENT,
  shipment_id INTEGER DEFAULT 0,
  shipmentstatus_id INTEGER DEFAULT 0,
  notes TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- state: 'PENDING' or 'COMPLETE'
CREATE TABLE stocktransfers (
  stocktransfer_id INTEGER PRIMARY KEY AUTOINCREMENT,
  sender INTEGER DEFAULT 0,
  state TEXT DEFAULT 'PENDING',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- response: UNSENT, AWAITING RESPONSE, ACCEPTED, PARTIALLY ACCEPTED, DECLINED
CREATE TABLE stocktransferrequests (
  stocktransferrequest_id INTEGER PRIMARY KEY AUTOINCREMENT,
  stocktransfer_id INTEGER DEFAULT 0,
  sender INTEGER DEFAULT 0,
  recipient INTEGER DEFAULT 0,
  requestedquantity_id INTEGER DEFAULT 0,
  acceptedquantity_id INTEGER DEFAULT 0,
  response TEXT DEFAULT 'UNSENT',
  responded TEXT DEFAULT '0000-00-00 00:00:00',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE customers (
  customer_id INTEGER PRIMARY KEY AUTOINCREMENT,
  honorific TEXT DEFAULT '',
  firstname TEXT DEFAULT '',
  lastname TEXT DEFAULT '',
  email TEXT DEFAULT '',
  phone TEXT DEFAULT '',
  mobile TEXT DEFAULT '',
  fax TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE customeraddresses (
  customeraddress_id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER DEFAULT 0,
  address_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- status 0 regular sale, 1 cancelled. customer_id 0 = no customer.
CREATE TABLE orders (
  order_id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id INTEGER DEFAULT 0,
  location_id INTEGER DEFAULT 0,
  quantity_id INTEGER DEFAULT 0,
  billingaddress_id INTEGER DEFAULT 0,
  shippingaddress_id INTEGER DEFAULT 0,
  saledate TEXT DEFAULT '0000-00-00 00:00:00',
  returned INTEGER DEFAULT 0,
  returndate TEXT,
  returnstockoncancel INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Display templates, campaigns, labels

CREATE TABLE templates (
  template_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  qml TEXT DEFAULT '',
  json TEXT DEFAULT '',
  defaulttemplate INTEGER DEFAULT 0,
  campaigntemplate INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE templatefields (
  templatefield_id INTEGER PRIMARY KEY AUTOINCREMENT,
  template_id INTEGER DEFAULT 0,
  title TEXT DEFAULT '',
  fieldname TEXT DEFAULT '',
  type TEXT DEFAULT 'text',
  value TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE templateproductfields (
  templateproductfield_id INTEGER PRIMARY KEY AUTOINCREMENT,
  templatefield_id INTEGER DEFAULT 0,
  product_id INTEGER DEFAULT 0,
  value TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- status 0 live, 1 cancelled, 2 removed. Open start or end: '0000-00-00 00:00:00'.
CREATE TABLE campaigns (
  campaign_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  filter TEXT DEFAULT '',
  json TEXT DEFAULT '',
  template_id INTEGER DEFAULT 0,
  product_override INTEGER DEFAULT 0,
  all_locations INTEGER DEFAULT 0,
  campaign_start TEXT DEFAULT '0000-00-00 00:00:00',
  campaign_end TEXT DEFAULT '0000-00-00 00:00:00',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE campaignlocations (
  campaignlocation_id INTEGER PRIMARY KEY AUTOINCREMENT,
  campaign_id INTEGER DEFAULT 0,
  location_id INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE templatecampaignfields (
  templatecampaignfield_id INTEGER PRIMARY KEY AUTOINCREMENT,
  campaign_id INTEGER DEFAULT 0,
  templatefield_id INTEGER DEFAULT 0,
  value TEXT DEFAULT '',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- json: the label document. defaultlabel 1 = the default label.
CREATE TABLE labels (
  label_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  json TEXT DEFAULT '',
  defaultlabel INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Display-mode interaction log (no audit columns)

CREATE TABLE interactions (
  interaction_id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id INTEGER DEFAULT 0,
  start TEXT,
  end TEXT,
  duration INTEGER DEFAULT 0
);

CREATE TABLE interactionproducts (
  interactionproduct_id INTEGER PRIMARY KEY AUTOINCREMENT,
  interaction_id INTEGER DEFAULT 0,
  productinstance_id INTEGER DEFAULT 0,
  start TEXT,
  end TEXT,
  duration INTEGER DEFAULT 0
);

-- Security events, kept on the device that records them

CREATE TABLE securityevents (
  securityevent_id INTEGER PRIMARY KEY AUTOINCREMENT,
  quantity_id INTEGER DEFAULT 0,
  firstseen TEXT DEFAULT '0000-00-00 00:00:00',
  lastseen TEXT DEFAULT '0000-00-00 00:00:00',
  resolved INTEGER DEFAULT 0,
  resolvedtime TEXT,
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

CREATE TABLE securityphotos (
  securityphoto_id INTEGER PRIMARY KEY AUTOINCREMENT,
  securityevent_id INTEGER DEFAULT 0,
  device_id INTEGER DEFAULT 0,
  camera_id TEXT DEFAULT '',
  image TEXT DEFAULT '',
  taken TEXT DEFAULT '0000-00-00 00:00:00',
  status INTEGER DEFAULT 0,
  created TEXT DEFAULT '0000-00-00 00:00:00',
  createdby INTEGER DEFAULT 0,
  modified TEXT DEFAULT '0000-00-00 00:00:00',
  modifiedby INTEGER DEFAULT 0
);

-- Lookup indexes

CREATE INDEX idx_products_gtin ON products (gtin);
CREATE INDEX idx_products_sku ON products (sku);
CREATE INDEX idx_products_title ON products (title);
CREATE INDEX idx_transponders_epc ON transponders (epc);
CREATE INDEX idx_productinstances_transponder ON productinstances (transponder_id);
CREATE INDEX idx_productinstances_product ON productinstances (product_id);
CREATE INDEX idx_quantityproducts_set ON quantityproducts (quantity_id, product_id);
CREATE INDEX idx_quantitytags_set ON quantitytags (quantity_id, productinstance_id);
CREATE INDEX idx_quantitytags_item ON quantitytags (productinstance_id);
CREATE INDEX idx_locationhistoryproducts_entry ON locationhistoryproducts (locationhistory_id);
CREATE INDEX idx_stockinventorydiscrepancies_check ON stockinventorydiscrepancies (stockinventory_id, product_id);
CREATE INDEX idx_stockinventorydiscrepancies_checkkey ON stockinventorydiscrepancies (stockinventory_id, stockinventorydiscrepancy_id);
CREATE INDEX idx_shipmenthistory_shipment ON shipmenthistory (shipment_id);
CREATE INDEX idx_productprices_product ON productprices (product_id);
CREATE INDEX idx_productfieldproducts_product ON productfieldproducts (product_id);
CREATE INDEX idx_interactionproducts_interaction ON interactionproducts (interaction_id);
