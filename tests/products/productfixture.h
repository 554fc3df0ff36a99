/*
 * Gives each test a database of its own by copying a template file that holds the schema without
 * the fixture rows. create() makes the template if it is absent, closes the default connection,
 * replaces the working file, reopens it and inserts the rows, so it must run before a test uses
 * the database. session() is separate: one AppSettings object for the whole process, which
 * create() doesn't reset, so tests set the ids they depend on.
 */
#pragma once
// A small catalogue for the product tests: products, their classification,
// price groups, custom fields and tagged items.

#include "common/testenv.h"
#include "common/sqlhelpers.h"

#include "app/appsettings.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ProductFixture {

// Products and their classification use status 0 for live and 1 for deleted. Brand 2 is deleted
// and used only by the deleted product 3. Brand 3 is live, used by product 2, and stored as
// O'Neil, since a doubled quote is one quote in SQL. Product 1 alone has a price row and a custom
// value.
inline const char *rows = R"SQL(
INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP');
INSERT INTO users (user_id, name) VALUES (1, 'Alice');
INSERT INTO users (user_id, name) VALUES (2, 'Bob');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO categories (category_id, title, status) VALUES (2, 'Old', 1);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO brands (brand_id, title, status) VALUES (2, 'Gone', 1);
INSERT INTO brands (brand_id, title, status) VALUES (3, 'O''Neil', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO products (product_id, sku, gtin, title, description, category_id, brand_id, manufacturer_id, manufacturer_partno, colour1, colour2, price, image, template_id, created, createdby, modified, modifiedby, status)
  VALUES (1, 'AB-1', 4006381333931, 'Round', 'A round frame', 1, 1, 1, 'MP-1', 'Black', 'Gold', 12.5, 'ravel://products/source/a.jpg', 0, '2026-01-01 10:00:00', 1, '2026-01-02 11:00:00', 2, 0);
INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, created, modified, status)
  VALUES (2, 'CD-2', 0, 'Square', 1, 3, 1, '2026-01-01 10:00:00', '2026-01-01 10:00:00', 0);
INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, status)
  VALUES (3, 'DEL', 1234567890128, 'Deleted', 1, 2, 1, 1);
INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, status)
  VALUES (4, 'UPC-4', 36000291452, 'Upc', 1, 1, 1, 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (1, 'Retail', 'EUR', 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (2, 'Trade', 'GBP', 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (3, 'Old', 'USD', 1);
INSERT INTO productprices (productprice_id, product_id, productpricegroup_id, amount, created, createdby, status) VALUES (1, 1, 1, 19.99, '2025-12-01 09:00:00', 2, 0);
INSERT INTO productfields (productfield_id, title, type, status) VALUES (1, 'Colour', 'text', 0);
INSERT INTO productfields (productfield_id, title, type, status) VALUES (2, 'Photo', 'image', 0);
INSERT INTO productfields (productfield_id, title, type, status) VALUES (3, 'Gone', 'text', 1);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, icon) VALUES (1, 1, 'Red', '');
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, icon) VALUES (2, 1, 'Blue', '');
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, icon) VALUES (3, 2, 'Pic', 'ravel://productfieldvalues/p.png');
INSERT INTO productfieldproducts (productfieldproduct_id, product_id, productfieldvalue_id, status) VALUES (1, 1, 1, 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, 'E200AAAA', 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (2, 'E200BBBB', 1);
INSERT INTO productinstances (productinstance_id, transponder_id, product_id, status) VALUES (1, 1, 1, 1);
INSERT INTO productinstances (productinstance_id, transponder_id, product_id, status) VALUES (2, 2, 2, 0);
INSERT INTO templates (template_id, title, qml, json, defaulttemplate) VALUES (1, 'Default', 'Item {}', '', 1);
)SQL";

// A fresh database with the fixture rows. The schema is built once per
// test program and copied for each test.
inline bool create()
{
    const QString templ = QStringLiteral("products-template.rvd");
    if (!QFile::exists(templ)) {
        if (!TestEnv::createDatabase())
            return false;
        // Closing the connection lets SQLite finish writing to the main file, so that the copy is
        // complete.
        QSqlDatabase::database().close();
        if (!QFile::copy(QStringLiteral("ravel.rvd"), templ))
            return false;
    }
    TestEnv::releaseWorkerConnections();
    // The false stops Qt from opening the connection here, just before its file is replaced.
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    db.close();
    // SQLite could apply a leftover write-ahead log or journal to the new file of the same name,
    // so the side files go too.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(QStringLiteral("ravel.rvd") + QLatin1String(suffix));
    // QFile::copy() never overwrites, so this fails if the old file could not be removed.
    if (!QFile::copy(templ, QStringLiteral("ravel.rvd")))
        return false;
    QFile(QStringLiteral("ravel.rvd")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db.setDatabaseName(QStringLiteral("ravel.rvd"));
    if (!db.open())
        return false;
    // The setting belongs to the connection, so it is made after each open. It skips the waits for
    // the disk, as a test database need not survive a crash.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // The rows go into the copy and not the template, so changing them needs no new template.
    return TestEnv::execScript(QString(), rows);
}

using SqlTest::scalar;
using SqlTest::exec;

// The session ids that writes carry.
inline AppSettings *session()
{
    // Made on the first call and kept until the process ends, so an id set by one test is still
    // there in the next.
    static AppSettings *s = nullptr;
    if (!s)
        s = new AppSettings;
    return s;
}

} // namespace ProductFixture
