// The location quantities table: columns, loading (one row per product),
// sorting, search, edits, tags, stock held elsewhere, saving with history
// and appending to a location's stock.

#include "app/appsettings.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "app/tableexport.h"
#include "models/stock/locationsquantitiestablemodel.h"

#include <QSignalSpy>

#include <limits>

namespace {

// Product 1 has two price rows in group 5 and two values of field 3, so the
// product joins return it four times.
const char *kFixture = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (5, 'Retail', 'EUR', 0), (6, 'Old', 'GBP', 1);
INSERT INTO productfields (productfield_id, title, status) VALUES (3, 'Shape', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (31, 3, 'Round'), (32, 3, 'Oval');
INSERT INTO products (product_id, title, sku, colour1, price, status) VALUES
  (1, 'Red frame', 'A-1', 'red', 1.5, 0), (2, 'Blue frame', 'B-42', 'blue', 2, 0), (3, 'Green frame', 'C-3', 'green', 3, 0), (4, 'Gone', 'D', '', 0, 1);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 5, 10), (1, 5, 11), (2, 5, 20);
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 31, 0), (1, 32, 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, 'E1', 0), (2, 'E2', 0), (3, 'E3', 0), (4, 'E4', 0), (5, 'E5', 0), (6, 'E6', 1);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (11, 1, 1, 0), (12, 1, 2, 0), (13, 2, 3, 0), (14, 2, 4, 0), (15, 3, 5, 1), (16, 3, 6, 0);
INSERT INTO quantities (quantity_id) VALUES (10), (20), (30);
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0), (2, 'Store', 20, 0), (3, 'Closed', 30, 1), (4, 'Bare', 0, 0);
INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, untagged, total, created) VALUES
  (100, 10, 1, 3, 3, '2020-01-01 00:00:00'), (101, 10, 2, 5, 5, '2020-01-01 00:00:00'), (102, 10, 3, 0, 0, '2020-01-01 00:00:00');
INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status, created) VALUES
  (200, 10, 11, 0, '2020-01-01 00:00:00'), (201, 20, 12, 1, '2020-01-01 00:00:00'), (202, 20, 13, 0, '2020-01-01 00:00:00'),
  (203, 30, 14, 0, '2020-01-01 00:00:00');
)SQL";

// Products 101..360 in set 40 of location 5 ("Depot"), with categories,
// brands, users, prices (two rows of group 5 for every tenth product, the
// older one counting) and field values; each has one tag (EPC "F<id>") in
// the Depot, products 101..150 one more in the Shop.
const char *kManyProducts = R"SQL(
INSERT INTO users (user_id, name) VALUES (8, 'Bo'), (9, 'Cy');
INSERT INTO categories (category_id, title) VALUES (1, 'Optical'), (2, 'Sun'), (3, 'Sport');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Crest'), (4, 'Dune');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker A'), (2, 'Maker B');
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO products (product_id, title, sku, gtin, colour1, price, image, category_id, brand_id, manufacturer_id,
                      createdby, modifiedby, created, status)
  SELECT i, 'Frame ' || (i * 7 % 260), 'S-' || i, 4000000000000 + i, CASE i % 3 WHEN 0 THEN 'red' WHEN 1 THEN 'blue' ELSE '' END,
         i % 50 + 0.25, 'img/' || i || '.png', i % 4, i % 5, i % 3, 8 + i % 2, 9, '2021-0' || (1 + i % 9) || '-01 00:00:00', 0
  FROM n;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO productprices (product_id, productpricegroup_id, amount) SELECT i, 5, i % 40 FROM n WHERE i % 7 != 0;
INSERT INTO productprices (product_id, productpricegroup_id, amount) SELECT product_id, 5, 99 FROM products WHERE product_id % 10 = 0;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) SELECT i, 31 + i % 2, 0 FROM n WHERE i % 4 != 0;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO transponders (transponder_id, epc, status) SELECT i, 'F' || i, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) SELECT i, i, i, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 150)
INSERT INTO transponders (transponder_id, epc, status) SELECT i + 1000, 'C' || i, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 150)
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) SELECT i + 1000, i, i + 1000, 0 FROM n;
INSERT INTO quantities (quantity_id) VALUES (40);
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (5, 'Depot', 40, 0);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) SELECT 40, product_id, 0, 1 + product_id % 5 FROM products WHERE product_id > 100;
INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 40, productinstance_id, 0 FROM productinstances WHERE productinstance_id BETWEEN 101 AND 360;
INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 10, productinstance_id, 0 FROM productinstances WHERE productinstance_id > 1000;
)SQL";

// The EPCs of the many products' tags: one per product, and the Shop's too.
QStringList manyEpcs()
{
    // Gives 260 + 50 = 310 EPCs. The ranges mirror the inserts in kManyProducts and have to change
    // with them, as the tests count on exactly these numbers.
    QStringList epcs;
    for (int i = 101; i <= 360; ++i)
        epcs << QStringLiteral("F%1").arg(i);
    for (int i = 101; i <= 150; ++i)
        epcs << QStringLiteral("C%1").arg(i);
    return epcs;
}

// The same products and counts read eagerly, a product statement each:
// the reference the tables' on-demand reads must agree with.
void eagerCopy(const LocationsQuantitiesTableModel &from, LocationsQuantitiesTableModel *to)
{
    // setQuantity() replaces a count instead of adding to it, so a product that fills two rows of
    // the source ends up as one row here. Callers with such a source have to look rows up by
    // product, not by position.
    for (int r = 0; r < from.rowCount(); ++r)
        to->setQuantity(StockTest::cell(from, r, "product_id").toInt(), StockTest::cell(from, r, "quantity").toInt());
}

// Every role of a row except the table's own, as text.
QStringList productColumns(const LocationsQuantitiesTableModel &m, int row)
{
    // A QHash has no fixed order, so the role numbers are sorted to make two tables' lists
    // comparable item by item. The name in front of each value tells which column differs when a
    // comparison fails.
    QStringList out;
    const QHash<int, QByteArray> roles = m.roleNames();
    QList<int> keys = roles.keys();
    std::sort(keys.begin(), keys.end());
    for (int role : keys)
        if (roles.value(role) != "location" && roles.value(role) != "quantity")
            out << roles.value(role) + "=" + StockTest::joined({m.data(m.index(row, 0), role)});
    return out;
}

using SqlTest::rows;

using StockTest::cell;

// Visible rows as "product_id:quantity".
QStringList shown(const LocationsQuantitiesTableModel &m)
{
    // Keeps the table's own row order. A test that does not care about the order sorts the result
    // first, and as text.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << QStringLiteral("%1:%2").arg(cell(m, r, "product_id").toInt()).arg(cell(m, r, "quantity").toInt());
    return out;
}

} // namespace

// The tests fill a table by loading a set, typing counts or adding tags, then compare its rows
// and, after a save or an append, the stored tables. Session user and stored user are set apart
// from each other because writing needs both and the tests take away one at a time.
class TestLocationsQuantities : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

    // The two ids come from different places: the store's goes through StockTest, the session's
    // through AppSettings. Passing 0 for one of them stands for nobody on that side.
    void setUsers(int session, int store)
    {
        StockTest::setStoredUser(store);
        m_app->setUser_id(session);
    }

private slots:
    // One AppSettings serves the whole run. It has to exist before the first init(), which sets
    // the session user through it.
    void initTestCase()
    {
        m_app = new AppSettings;
    }
    void cleanupTestCase()
    {
        delete m_app;
    }
    // Besides the fresh database this puts both users back to 7, since saveFailures() and
    // appendToLocationStockRefused() leave one of them at 0 for some of their rows.
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        setUsers(7, 7);
    }

    void columns()
    {
        LocationsQuantitiesTableModel m;
        // the live price group and field, the image, the count and where
        const QList<QByteArray> roles = m.roleNames().values();
        // The numbers in the role names are the ids of the fixture's live price group and field,
        // so these two columns come from the database and not from a fixed list.
        for (const char *name : {"pricegroup5", "productfield3", "imagesmall", "quantity", "location"})
            QVERIFY2(roles.contains(name), name);
        QCOMPARE(m.roleList().first().toMap().value("field").toString(), QString("location"));
        // Position 14 counts the columns in front of the first price group; a column added or
        // removed before it moves this index.
        QCOMPARE(m.roleList().at(14).toMap().value("title").toString(), QString("Retail"));
    }

    void loadOneRowPerProduct()
    {
        LocationsQuantitiesTableModel m;
        QSignalSpy idChanged(&m, &LocationsQuantitiesTableModel::quantity_idChanged);
        m.load(10);
        // load() takes over the id without a quantity_idChanged, unlike setQuantity_id() in
        // autoload().
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(m.quantity_id(), 10);
        // Product 1 once with 3 however many price rows and field values it has.
        QCOMPARE(m.products(), 2);
        // 3 of product 1 and 5 of product 2. Product 3 is in the set with a count of 0 and so gets
        // no row. Were the joined rows summed, product 1 would count four times.
        QCOMPARE(m.totalquantity(), 8);
        QStringList got = shown(m);
        got.sort();
        QCOMPARE(got, (QStringList{"1:3", "2:5"}));
        // The set's tag counts as held: scanning it again adds nothing.
        m.addTags({"E1"});
        QCOMPARE(m.totalquantity(), 8);
        // E2 also belongs to product 1, but set 10 does not hold its tag, so it adds one: 8
        // becomes 9.
        m.addTags({"E2"});
        QCOMPARE(m.totalquantity(), 9);
    }

    void autoload()
    {
        LocationsQuantitiesTableModel m;
        QSignalSpy idChanged(&m, &LocationsQuantitiesTableModel::quantity_idChanged);
        m.setQuantity_id(10);
        QCOMPARE(m.rowCount(), 0); // not loaded without autoload
        // Switching autoload on loads the id that was set earlier; from then on each new id loads
        // at once.
        m.setAutoload(true);
        QCOMPARE(m.totalquantity(), 8);
        m.setQuantity_id(20);
        QCOMPARE(idChanged.count(), 2);
        // Set 20 has a live tag but no count rows. The total comes from the count rows, so it is
        // 0.
        QCOMPARE(m.totalquantity(), 0);
        // E1 is a tag of set 10, yet the call leaves the total at the 0 of set 20.
        m.loadFromEpc("E1");
        QCOMPARE(m.totalquantity(), 0);
    }

    void roles()
    {
        LocationsQuantitiesTableModel m;
        m.load(10);
        // load() leaves the rows by product id; refresh() applies the default sort, larger count
        // first. The row numbers below rest on that: row 0 is product 2 with 5, row 1 is product 1
        // with 3.
        m.refresh();
        QCOMPARE(cell(m, 1, "product_id").toInt(), 1);
        // The cost price is formatted in the client's currency, GBP, and a price group in its own,
        // EUR, hence the two locales. Product 2 tells the columns apart: its cost price is 2, its
        // group price 20.
        QCOMPARE(cell(m, 1, "price"), QVariant(QLocale("en_gb").toCurrencyString(1.5)));
        QCOMPARE(cell(m, 1, "formattedprice"), cell(m, 1, "price"));
        QCOMPARE(cell(m, 0, "pricegroup5"), QVariant(QLocale("nl_nl").toCurrencyString(20.0)));
        // A product with two rows of a price group or field shows its first.
        QCOMPARE(cell(m, 1, "pricegroup5"), QVariant(QLocale("nl_nl").toCurrencyString(10.0)));
        QCOMPARE(cell(m, 1, "productfield3").toString(), QString("Round"));
        // Product 2 has no value for field 3, which reads as null. The two checks after it are for
        // cells that give no value at all: category_id, and location in a table filled from a set.
        QVERIFY(cell(m, 0, "productfield3").isNull());
        QVERIFY(!cell(m, 1, "category_id").isValid());
        QVERIFY(!cell(m, 1, "location").isValid());
        QCOMPARE(m.getProduct_id(0), 2);
    }

    // Of two rows of one price group or field the older shows, whether the
    // product came with the set or was added by hand; the index order of
    // the rows (amount, value id) says otherwise.
    void olderOfTwoValueRows_data()
    {
        QTest::addColumn<bool>("withSet");
        QTest::newRow("loaded with the set") << true;
        QTest::newRow("added by hand") << false;
    }
    void olderOfTwoValueRows()
    {
        QFETCH(bool, withSet);
        // The order inside the VALUES lists is the point of the test: 30 is inserted before 25 and
        // value 32 before 31, so picking the smallest amount or id would give 25 and Round instead
        // of 30 and Oval.
        SqlTest::exec("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (3, 5, 30), (3, 5, 25)");
        SqlTest::exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (3, 32, 0), (3, 31, 0)");
        // Product 3 is in set 10 with a count of 0 and would not be loaded, so it gets a count of
        // 2 first. Otherwise setQuantity() adds it after the load, and its columns are read by
        // that other way.
        if (withSet)
            SqlTest::exec("UPDATE quantityproducts SET untagged=2, total=2 WHERE quantityproduct_id=102");
        LocationsQuantitiesTableModel m;
        m.load(10);
        if (!withSet)
            m.setQuantity(3, 2);
        // Stays -1 when the product has no row, and the check after the loop then stops the test
        // before a cell of row -1 is read.
        int row = -1;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.getProduct_id(r) == 3)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(cell(m, row, "pricegroup5"), QVariant(QLocale("nl_nl").toCurrencyString(30.0)));
        QCOMPARE(cell(m, row, "productfield3").toString(), QString("Oval"));
    }

    void sorting_data()
    {
        // The order column holds the value of Qt::SortOrder, 0 for ascending and 1 for descending.
        // Rows that tie are ordered by product id against the direction: ascending ids when
        // sorting down, descending ids when sorting up.
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quantity descending, ties by ascending id") << QByteArray("quantity") << 1 << QStringList{"2:5", "1:4", "3:4"};
        QTest::newRow("quantity ascending, ties by descending id") << QByteArray("quantity") << 0 << QStringList{"3:4", "1:4", "2:5"};
        QTest::newRow("title ascending") << QByteArray("title") << 0 << QStringList{"2:5", "3:4", "1:4"};
        // imagesmall and formattedprice have no value to sort on, so all rows tie and the id rule
        // alone decides: 1, 2, 3 going down and 3, 2, 1 going up.
        QTest::newRow("no such field, descending") << QByteArray("imagesmall") << 1 << QStringList{"1:4", "2:5", "3:4"};
        QTest::newRow("no such field, ascending") << QByteArray("formattedprice") << 0 << QStringList{"3:4", "2:5", "1:4"};
    }
    void sorting()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        LocationsQuantitiesTableModel m;
        m.load(10);
        // Products 1 and 3 both get 4 to force a tie beside the 5 of product 2. Product 3 was not
        // among the loaded rows and is added by this.
        m.setQuantity(1, 4);
        m.setQuantity(3, 4);
        m.setSortRole(role);
        m.setSortOrder(Qt::SortOrder(order));
        m.refresh();
        QCOMPARE(shown(m), expected);
    }

    void searchAndFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QVariantMap>("filter");
        QTest::addColumn<QStringList>("expected");
        // Each word may match in a different column and anywhere inside it: "42" is found in the
        // sku B-42, "blue" in the title.
        QTest::newRow("two words, any case, any fields") << "RED a-1" << QVariantMap() << QStringList{"1:3"};
        QTest::newRow("number inside text") << "42 BLUE" << QVariantMap() << QStringList{"2:5"};
        QTest::newRow("nothing matches") << "purple" << QVariantMap() << QStringList{};
        // No product of the fixture has a brand, so the filter returns nothing, and the table then
        // shows no rows instead of dropping the filter.
        QTest::newRow("filter matches nothing") << "" << QVariantMap{{"brand_ids", "1"}} << QStringList{};
        // The lower bound is inclusive, so product 2 at exactly 2 stays. Product 3 costs 3 and
        // passes too, but its count is 0 and a filter does not add rows.
        QTest::newRow("filter by cost price") << "" << QVariantMap{{"pricemin", 2}} << QStringList{"2:5"};
        QTest::newRow("filter and search") << "red" << QVariantMap{{"pricemin", 1}} << QStringList{"1:3"};
    }
    void searchAndFilter()
    {
        QFETCH(QString, search);
        QFETCH(QVariantMap, filter);
        QFETCH(QStringList, expected);
        LocationsQuantitiesTableModel m;
        m.load(10);
        m.setSearch(search);
        m.setFiltermap(filter);
        QCOMPARE(shown(m), expected);
        // Search and filter hide rows without touching the counts; the total is still 3 + 5.
        QCOMPARE(m.totalquantity(), 8);
    }

    void edits()
    {
        LocationsQuantitiesTableModel m;
        m.load(10);
        // Neither product 0 nor the deleted product 4 can be added; both calls leave rows and
        // total alone.
        m.increaseQuantity(0);
        m.increaseQuantity(4); // deleted product
        QCOMPARE(m.totalquantity(), 8);
        // Product 3 goes from 0 to 1 and its new row is put at the end, without sorting.
        m.increaseQuantity(3);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(cell(m, 2, "product_id").toInt(), 3);
        // A count set to 0 keeps its row, so three are still shown, while a decrease that reaches
        // 0 takes the row out, as the next call does with product 3. The total is then the 5 of
        // product 2.
        m.setQuantity(1, 0);
        QCOMPARE(m.rowCount(), 3);
        m.decreaseQuantity(3);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.totalquantity(), 5);
        m.increaseQuantity(3); // stays hidden until refresh
        QCOMPARE(m.rowCount(), 2);
        // Rebuilds the visible rows from the counts: product 1 at 0 goes, product 3 at 1 comes
        // back.
        m.refresh();
        QCOMPARE(shown(m), (QStringList{"2:5", "3:1"}));
        // Negative counts are accepted and enter the total: -2 for product 2 and 1 for product 3
        // make -1.
        m.setQuantity(2, -2);
        QCOMPARE(m.totalquantity(), -1);
    }

    void tags()
    {
        LocationsQuantitiesTableModel m;
        // E1 twice counts once; product 1 is counted per tag, not per join row;
        // E5's item is sold, E6's tag retired, the last one is no EPC.
        m.addTags({"E1", "E1", "E2", "E3", "E5", "E6", "X') OR 1=1 --"});
        m.refresh();
        // E1 and E2 are two items of product 1, E3 is one of product 2, which makes 3 in all.
        QCOMPARE(shown(m), (QStringList{"1:2", "2:1"}));
        QCOMPARE(m.totalquantity(), 3);
        // E9 was never added and changes nothing, so the total falls by one. Taking E2 out also
        // forgets it, which is why adding it again counts.
        m.removeTags({"E2", "E9"});
        QCOMPARE(m.totalquantity(), 2);
        m.addTags({"E2"});
        QCOMPARE(m.totalquantity(), 3);
    }

    void stockHeldElsewhere_data()
    {
        QTest::addColumn<QStringList>("epcs");
        QTest::addColumn<QStringList>("expected"); // product:quantity:location
        QTest::newRow("empty list") << QStringList{} << QStringList{};
        // The quantity is the number of given tags held at the location, not its stock: Shop has 3
        // of product 1, but the row says 1.
        QTest::newRow("one location") << QStringList{"E1"} << QStringList{"1:1:Shop"};
        // Product 1 is held in Shop (E1) and in Store (E2, its tag row
        // retired there): one row for each location.
        QTest::newRow("two locations") << QStringList{"E1", "E2", "E3"}
                                       << QStringList{"1:1:Shop", "1:1:Store", "2:1:Store"};
        // E4 is held in set 30, whose location has status 1. E5 and E6 are in no set at all, so
        // there is no location to show them under.
        QTest::newRow("closed location ignored") << QStringList{"E4"} << QStringList{};
        QTest::newRow("no location") << QStringList{"E5", "E6"} << QStringList{};
    }
    void stockHeldElsewhere()
    {
        QFETCH(QStringList, epcs);
        QFETCH(QStringList, expected);
        LocationsQuantitiesTableModel m;
        // A first list is set so that the next one is a change in every data row. For the empty
        // list the model would otherwise go from empty to empty and have nothing to signal.
        m.setRemovestockvalues({"E3"});
        QSignalSpy changed(&m, &LocationsQuantitiesTableModel::removestockvaluesChanged);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        m.setRemovestockvalues(epcs);
        QCOMPARE(changed.count(), 1);
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << QStringLiteral("%1:%2:%3").arg(cell(m, r, "product_id").toInt()).arg(cell(m, r, "quantity").toInt())
                       .arg(cell(m, r, "location").toString());
        got.sort();
        QCOMPARE(got, expected);
        // Setting the list it already has must neither signal nor reset the model, so the reset
        // count taken here has to stay as it is.
        const int resetCount = resets.count();
        m.setRemovestockvalues(epcs);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(resets.count(), resetCount);
    }

    // The product columns are read when rows are shown, sorted on, searched
    // or exported: what the table shows, in which order, and what an
    // export writes, is what the product statement of each row gives.
    void readOnDemandAsRead_data()
    {
        // An empty sort role means the test leaves the table's default role alone; the order is
        // still set and the rows refreshed.
        QTest::addColumn<QByteArray>("sortRole");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("search");
        QTest::newRow("loaded order") << QByteArray() << 1 << QString();
        QTest::newRow("title ascending") << QByteArray("title") << 0 << QString();
        QTest::newRow("title descending") << QByteArray("title") << 1 << QString();
        QTest::newRow("price group") << QByteArray("pricegroup5") << 0 << QString();
        QTest::newRow("custom field") << QByteArray("productfield3") << 1 << QString();
        QTest::newRow("brand") << QByteArray("brand") << 0 << QString();
        QTest::newRow("created by") << QByteArray("createdby") << 1 << QString();
        QTest::newRow("cost price") << QByteArray("price") << 0 << QString();
        QTest::newRow("count") << QByteArray("quantity") << 1 << QString();
        QTest::newRow("search of two words") << QByteArray("title") << 0 << QStringLiteral("frame 1");
        QTest::newRow("search in joined columns") << QByteArray("quantity") << 1 << QStringLiteral("acme oval");
        // Every tenth product has a 99 row, but the older row counts, so the price group shows 99
        // just for 140, 210, 280 and 350, the multiples of 7 that got no earlier row. Other
        // products match through their sku or title, such as S-199.
        QTest::newRow("search in a price group") << QByteArray("sku") << 0 << QStringLiteral("99");
    }
    void readOnDemandAsRead()
    {
        QFETCH(QByteArray, sortRole);
        QFETCH(int, order);
        QFETCH(QString, search);
        // Adds to the fixture instead of replacing it: the new rows refer to its price group 5,
        // its field values 31 and 32 and its set 10.
        QVERIFY(TestEnv::execScript(QString(), kManyProducts));
        LocationsQuantitiesTableModel lazy, eager;
        lazy.load(40);
        // Products 101 to 360, each with a count of 1 + id % 5. That is at least 1, so none is
        // left out.
        QCOMPARE(lazy.rowCount(), 260);
        // The copy is made while the rows are still in loaded order, so that equal row numbers
        // mean equal products in the comparison that follows; row 230 is product 331 in both.
        eagerCopy(lazy, &eager);
        // A row far down read first: its page, not the first, is read.
        QCOMPARE(productColumns(lazy, 230), productColumns(eager, 230));
        // Both tables go through the same steps in the same order. The search comes last, on rows
        // already sorted, and has to find text in columns that may not have been read yet.
        for (LocationsQuantitiesTableModel *m : {&lazy, &eager}) {
            if (!sortRole.isEmpty())
                m->setSortRole(sortRole);
            m->setSortOrder(Qt::SortOrder(order));
            m->refresh();
            m->setSearch(search);
        }
        QCOMPARE(lazy.rowCount(), eager.rowCount());
        // Two empty tables would agree as well, so the comparison means something just when rows
        // are left.
        QVERIFY(lazy.rowCount() > 0);
        QCOMPARE(TableExport::buildHtml(&lazy), TableExport::buildHtml(&eager));
        QCOMPARE(lazy.totalquantity(), eager.totalquantity());
    }

    // The rows of the locations holding the tags are read on demand too,
    // each row its product's columns.
    void stockHeldElsewhereReadOnDemand()
    {
        QVERIFY(TestEnv::execScript(QString(), kManyProducts));
        LocationsQuantitiesTableModel lazy, eager;
        lazy.setRemovestockvalues(manyEpcs());
        // One row for each product and location: 260 in the Depot and 50 in the Shop. Each row
        // stands for a single tag, so the total is 310 too.
        QCOMPARE(lazy.rowCount(), 310);
        QCOMPARE(lazy.totalquantity(), 310);
        eagerCopy(lazy, &eager);
        // The copy has one row per product, 260 in all, so its rows are found by product id and
        // not by the row number in the other table.
        QHash<int, int> eagerRow;
        for (int r = 0; r < eager.rowCount(); ++r)
            eagerRow.insert(eager.getProduct_id(r), r);
        QStringList locations;
        // Goes from the bottom up, so the pages far down are the first to be read.
        for (int r = lazy.rowCount() - 1; r >= 0; --r) {
            const int product = lazy.getProduct_id(r);
            QCOMPARE(productColumns(lazy, r), productColumns(eager, eagerRow.value(product)));
            locations << QStringLiteral("%1:%2").arg(product).arg(cell(lazy, r, "location").toString());
        }
        // Product 120 is held twice, by tag F120 in the Depot and C120 in the Shop, and both rows
        // must keep their own location.
        QVERIFY(locations.contains("120:Shop"));
        QVERIFY(locations.contains("120:Depot"));
        lazy.setSortRole("sku");
        lazy.setSortOrder(Qt::AscendingOrder);
        // Product 101 is held in two locations, so the lowest sku fills the first two rows. The
        // ids all have three digits, so sorting them as text gives the same order as by number.
        QCOMPARE(cell(lazy, 0, "sku").toString(), QString("S-101"));
        QCOMPARE(cell(lazy, 1, "sku").toString(), QString("S-101"));
        lazy.setSearch(QStringLiteral("S-120"));
        QCOMPARE(lazy.rowCount(), 2);
        // The filter selects the rows of the products it returns.
        lazy.setSearch(QString());
        // The price is id % 50 + 0.25, so 49 lets through 49.25, the ids ending in 49 or 99.
        // Product 149 is below 151 and so has a Shop row as well, which is why it comes twice.
        lazy.setFiltermap({{"pricemin", 49}});
        QStringList filtered;
        for (int r = 0; r < lazy.rowCount(); ++r)
            filtered << QString::number(lazy.getProduct_id(r));
        filtered.sort();
        QCOMPARE(filtered, (QStringList{"149", "149", "199", "249", "299", "349"}));
    }

    // A product deleted after the load and before its row is shown shows
    // no product columns; one shown before keeps what was read; counts,
    // totals and the save are as loaded.
    void productDeletedAfterLoad()
    {
        QVERIFY(TestEnv::execScript(QString(), kManyProducts));
        LocationsQuantitiesTableModel m;
        m.setLocation_id(5);
        m.load(40); // rows by product id
        QCOMPARE(m.getProduct_id(0), 101);
        // The title is made from 101 * 7 % 260 = 187. Reading it before the delete is what makes
        // the table keep it; product 350 is left unread on purpose.
        QCOMPARE(cell(m, 0, "title").toString(), QString("Frame 187"));
        SqlTest::exec("DELETE FROM products WHERE product_id IN (101, 350)");
        QCOMPARE(cell(m, 0, "title").toString(), QString("Frame 187"));
        // The ids run without a gap from 101 in loaded order, so product 350 is at row 249. Its
        // count of 1 + 350 % 5 = 1 belongs to the table's own row and does not need the product.
        const int row = 350 - 101;
        QCOMPARE(m.getProduct_id(row), 350);
        QCOMPARE(cell(m, row, "quantity").toInt(), 1);
        QVERIFY(cell(m, row, "title").isNull());
        // Unlike the title, a price group cell of a deleted product is not empty text.
        QVERIFY(cell(m, row, "pricegroup5").toString().contains("0"));
        // 260 rows of at least 1, plus 52 rounds of 0 + 1 + 2 + 3 + 4 for the id % 5 part: 260 +
        // 520 = 780. The deleted products still count.
        QCOMPARE(m.totalquantity(), 780);
        // Sorted by title the row without one comes first.
        m.setSortOrder(Qt::AscendingOrder);
        // The setter reorders the rows by itself; no refresh() is needed before row 0 is read.
        m.setSortRole("title");
        QCOMPARE(m.getProduct_id(0), 350);
        m.setQuantity(102, 9);
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        // The count typed for 102 is written, and the rows of the two deleted products keep their
        // loaded counts of 2 and 1 instead of being dropped or zeroed.
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=40 AND product_id IN (101, 102, 350) "
                      "ORDER BY product_id"),
                 (QList<QVariantList>{{101, 2}, {102, 9}, {350, 1}}));
    }

    // Set rows whose products do not exist here keep their own rows; a
    // save writes them back under those products, none under product 0.
    void setRowOfMissingProduct()
    {
        // No product 77 or 78 exists. There are two of them so that rows mixed up under one common
        // id, such as 0, would show in the counts.
        SqlTest::exec("INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (10, 77, 2, 2), (10, 78, 4, 4)");
        LocationsQuantitiesTableModel m;
        m.load(10);
        QStringList got = shown(m);
        got.sort();
        QCOMPARE(got, (QStringList{"1:3", "2:5", "77:2", "78:4"}));
        QCOMPARE(m.totalquantity(), 14);
        // Ids above 2 are just 77 and 78 here, since product 3 has a count of 0 and no row.
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.getProduct_id(r) > 2)
                QVERIFY(cell(m, r, "title").isNull());
        // Changes another product, so that the save has something to write while the rows without
        // a product have to come through it unharmed.
        m.setQuantity(1, 6);
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{{1, 6}, {2, 5}, {3, 0}, {77, 2}, {78, 4}}));
    }

    // The rows of the locations holding tags are written by product: a
    // product held in two locations counts both.
    void writeRowsOfLocations_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<QList<QVariantList>>("expected"); // product, total of the written set
        // Product 1 has two rows of 1, Shop and Store, written as one count of 2. A save makes a
        // new set from the tags' counts alone; an append adds them to the Shop's stock, 3 + 2 = 5
        // and 5 + 1 = 6.
        QTest::newRow("save") << false << QList<QVariantList>{{1, 2}, {2, 1}};
        QTest::newRow("append to the Shop") << true << QList<QVariantList>{{1, 5}, {2, 6}, {3, 0}};
    }
    void writeRowsOfLocations()
    {
        QFETCH(bool, append);
        QFETCH(QList<QVariantList>, expected);
        LocationsQuantitiesTableModel m;
        m.setRemovestockvalues({"E1", "E2", "E3"});
        QCOMPARE(m.rowCount(), 3);
        // The Shop's set, which the append changes. The save branch replaces it with the id of the
        // set it creates, known only once save() has run.
        int set = 10;
        if (append) {
            m.appendToLocationStock(1);
            // One history line per product with the whole step, 3 to 5, and not a line for each of
            // the two rows.
            QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity FROM locationhistoryproducts ORDER BY product_id"),
                     (QList<QVariantList>{{1, 3, 5}, {2, 5, 6}}));
        } else {
            QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
            m.save();
            QCOMPARE(ok.count(), 1);
            set = m.quantity_id();
        }
        QCOMPARE(rows(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=%1 ORDER BY product_id").arg(set)),
                 expected);
    }

    void saveNewSet()
    {
        LocationsQuantitiesTableModel m;
        m.setQuantity(1, 2);
        m.setQuantity(2, 0);
        m.setQuantity(3, 4);
        // Tags add to typed counts: product 1 becomes 2 + 1 = 3, product 2 becomes 0 + 1 = 1.
        m.addTags({"E1", "E3"});
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        QSignalSpy failed(&m, &LocationsQuantitiesTableModel::saveFailed);
        QSignalSpy idChanged(&m, &LocationsQuantitiesTableModel::quantity_idChanged);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(idChanged.count(), 1);
        const int id = m.quantity_id();
        // Set 30 is the highest in the fixture, so a larger id shows that a new set was made.
        QVERIFY(id > 30);
        // The whole count is stored as untagged, also the part that came from tags; the tags
        // themselves are written to quantitytags.
        QCOMPARE(rows(QStringLiteral("SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=%1 ORDER BY product_id").arg(id)),
                 (QList<QVariantList>{{1, 0, 3, 3}, {2, 0, 1, 1}, {3, 0, 4, 4}}));
        QCOMPARE(rows(QStringLiteral("SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=%1 ORDER BY 1").arg(id)),
                 (QList<QVariantList>{{11, 0}, {13, 0}}));
        // No location was set on this table, so the save writes stock without history.
        QCOMPARE(rows("SELECT COUNT(*) FROM locationhistory"), (QList<QVariantList>{{0}}));
    }

    void saveWithHistory()
    {
        LocationsQuantitiesTableModel m;
        m.setLocation_id(1);
        m.load(10);
        m.setQuantity(1, 6);  // 3 -> 6
        // The tag is added on top of the typed count, so product 2 ends at 1 + 1 = 2.
        m.setQuantity(2, 1);
        m.addTags({"E3"});    // 5 -> 2
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        // The gains and losses cancel out, +3 and -3, so the location's total goes from 8 to 8.
        // The history line must be written all the same, since its product lines did change.
        QCOMPARE(rows("SELECT location_id, old_quantity, new_quantity, variance, cause, cause_id, createdby FROM locationhistory"),
                 (QList<QVariantList>{{1, 8, 8, 0, 0, 1, 7}}));
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts ORDER BY product_id"),
                 (QList<QVariantList>{{1, 3, 6, 3}, {2, 5, 2, -3}}));
        // Keys and created values stay; the product the table lacks is zeroed.
        QCOMPARE(rows("SELECT quantityproduct_id, product_id, total, created FROM quantityproducts WHERE quantity_id=10 ORDER BY 1"),
                 (QList<QVariantList>{{100, 1, 6, "2020-01-01 00:00:00"}, {101, 2, 2, "2020-01-01 00:00:00"}, {102, 3, 0, "2020-01-01 00:00:00"}}));
        // The tag that was already in the set keeps its key 200, and E3's item is added as a new
        // row behind the fixture's last key, 203.
        QCOMPARE(rows("SELECT quantitytag_id, productinstance_id, status FROM quantitytags WHERE quantity_id=10 ORDER BY 1"),
                 (QList<QVariantList>{{200, 11, 0}, {204, 13, 0}}));
    }

    // Each count fits an int; the location's total and its history's need not.
    void totalsBeyondOneCount_data()
    {
        QTest::addColumn<QList<int>>("counts"); // products 1 and 2 as loaded, product 3 typed
        // The largest and smallest int. With the first data row the loaded total is 12 +
        // 2147483647 = 2147483659, already more than an int can hold.
        const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        QTest::newRow("the most beside 12") << QList<int>{12, most, 5};
        QTest::newRow("three of the most") << QList<int>{most, most, most};
        QTest::newRow("the most beside negatives") << QList<int>{most, -5, -7};
        QTest::newRow("the least beside negatives") << QList<int>{least, -1, least};
    }
    void totalsBeyondOneCount()
    {
        QFETCH(QList<int>, counts);
        QVERIFY(SqlTest::exec(QStringLiteral("UPDATE quantityproducts SET untagged=total, total=%1 WHERE quantityproduct_id=100")
                                  .arg(counts.at(0))));
        QVERIFY(SqlTest::exec(QStringLiteral("UPDATE quantityproducts SET untagged=total, total=%1 WHERE quantityproduct_id=101")
                                  .arg(counts.at(1))));
        // The first operand is widened before the addition; adding two ints and widening the sum
        // would overflow first.
        const qint64 loaded = qint64(counts.at(0)) + counts.at(1);
        const qint64 typed = loaded + counts.at(2);
        LocationsQuantitiesTableModel m;
        m.setLocation_id(1);
        m.load(10);
        QCOMPARE(m.totalquantity(), loaded);
        m.setQuantity(3, counts.at(2));
        QCOMPARE(m.totalquantity(), typed);
        // The property is read as well as the getter, because its declared type has to carry the
        // wide value too.
        QCOMPARE(m.property("totalquantity").toLongLong(), typed);
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(rows("SELECT old_quantity, new_quantity, variance FROM locationhistory"),
                 (QList<QVariantList>{{loaded, typed, qint64(counts.at(2))}}));
        // Products 1 and 2 are unchanged since the load and get no line. The location's variance
        // is thus the count of product 3 alone, which goes from 0 to the typed value.
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts"),
                 (QList<QVariantList>{{3, 0, counts.at(2), counts.at(2)}}));
        QCOMPARE(rows("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=10"), (QList<QVariantList>{{typed}}));
    }

    // A loaded set writes what changed since its load: a tag taken off is
    // retired and its count falls, a row left as loaded is not written
    // (another device's count that came meanwhile stays), and a second
    // save of the same table writes nothing again.
    void saveWritesWhatChanged()
    {
        LocationsQuantitiesTableModel m;
        m.setLocation_id(1);
        m.load(10);
        // Written behind the table's back after its load, as a sync would do. The table still
        // believes in 5 for product 2.
        SqlTest::exec("UPDATE quantityproducts SET untagged=6, total=6 WHERE quantityproduct_id=101");
        m.removeTags({"E1"}); // product 1: 3 -> 2
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        m.save();
        // Both saves report success, but the history and its product lines checked below show a
        // single entry, so the second wrote nothing.
        m.save();
        QCOMPARE(ok.count(), 2);
        // Product 2 keeps the 6 that came in between, because its row was not changed in this
        // table.
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{{1, 2}, {2, 6}, {3, 0}}));
        QCOMPARE(rows("SELECT quantitytag_id, status FROM quantitytags WHERE quantity_id=10 ORDER BY 1"),
                 (QList<QVariantList>{{200, 1}}));
        // The history speaks from what the table loaded, 3 + 5 = 8, down to 7; the 6 stored
        // meanwhile for product 2 does not enter it.
        QCOMPARE(rows("SELECT old_quantity, new_quantity FROM locationhistory"), (QList<QVariantList>{{8, 7}}));
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity FROM locationhistoryproducts"),
                 (QList<QVariantList>{{1, 3, 2}}));
    }

    void saveTagOfSoldItem()
    {
        // E5's transponder is live but its item was sold: this table still
        // writes the tag.
        LocationsQuantitiesTableModel m;
        m.load(10);
        // As tags() shows, this EPC adds nothing to the count. The tag row is written
        // nevertheless.
        m.addTags({"E5"});
        m.save();
        QCOMPARE(rows("SELECT status FROM quantitytags WHERE quantity_id=10 AND productinstance_id=15"), (QList<QVariantList>{{0}}));
    }

    void saveFailures_data()
    {
        QTest::addColumn<int>("sessionUser");
        QTest::addColumn<QString>("message");
        // The trigger is installed for both rows, but without a session user the message is about
        // the login, so that check has to come before the failing write.
        QTest::newRow("write fails") << 7 << "LocationsQuantitiesTableModel: Failed so rolling back";
        QTest::newRow("nobody logged in") << 0 << "No user is logged in";
    }
    void saveFailures()
    {
        QFETCH(int, sessionUser);
        QFETCH(QString, message);
        setUsers(sessionUser, 7);
        // Makes the count rows fail, a step that comes after the new set itself was inserted, so
        // there is something to roll back.
        QVERIFY(StockTest::failOn("BEFORE INSERT ON quantityproducts"));
        LocationsQuantitiesTableModel m;
        m.setQuantity(1, 2);
        QSignalSpy ok(&m, &LocationsQuantitiesTableModel::saveSuccessful);
        QSignalSpy failed(&m, &LocationsQuantitiesTableModel::saveFailed);
        QSignalSpy idChanged(&m, &LocationsQuantitiesTableModel::quantity_idChanged);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), message);
        // The rolled-back set's id is not kept, and nothing stays written.
        QCOMPARE(m.quantity_id(), 0);
        QCOMPARE(idChanged.count(), 0);
        // The three sets of the fixture and no fourth one: the insert into quantities was undone
        // with the rest.
        QCOMPARE(rows("SELECT COUNT(*) FROM quantities"), (QList<QVariantList>{{3}}));
        // The typed count survives the failure, so the user's work is still in the table.
        QCOMPARE(m.totalquantity(), 2);
    }

    void appendToLocationStock()
    {
        LocationsQuantitiesTableModel m;
        m.setQuantity(1, 2);
        // A typed 0 keeps product 3 in the table, and the append then writes a history line of 0,
        // 0, 0 for it. In writeRowsOfLocations(), where product 3 is not in the table, there is no
        // such line.
        m.setQuantity(3, 0);
        m.addTags({"E3"}); // product 2 x1
        m.appendToLocationStock(1);
        // Shop held 1:3, 2:5 (8); the table adds 3.
        QCOMPARE(rows("SELECT old_quantity, new_quantity, variance, cause, cause_id FROM locationhistory"),
                 (QList<QVariantList>{{8, 11, 3, 5, 0}}));
        QCOMPARE(rows("SELECT product_id, old_quantity, new_quantity, variance FROM locationhistoryproducts ORDER BY product_id"),
                 (QList<QVariantList>{{1, 3, 5, 2}, {2, 5, 6, 1}, {3, 0, 0, 0}}));
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=10 ORDER BY product_id"),
                 (QList<QVariantList>{{1, 5}, {2, 6}, {3, 0}}));
        // The tag is added to the tags the Shop had already; an append does not retire those the
        // table does not know.
        QCOMPARE(rows("SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=10 ORDER BY 1"),
                 (QList<QVariantList>{{11, 0}, {13, 0}}));
    }

    // History and stock change are written together or not at all.
    void appendToLocationStockRefused_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("sessionUser");
        QTest::addColumn<int>("storeUser");
        QTest::addColumn<QString>("trigger");
        // SQL that is run before the append to give the Shop a count near the end of the int
        // range.
        QTest::addColumn<QString>("held"); // a count the location holds
        QTest::newRow("location without a set") << 4 << 7 << 7 << "" << "";
        QTest::newRow("nobody logged in") << 1 << 0 << 7 << "" << "";
        QTest::newRow("no user for the stock set") << 1 << 7 << 0 << "" << "";
        QTest::newRow("stock change fails") << 1 << 7 << 7
            << "BEFORE INSERT ON quantitytags" << "";
        QTest::newRow("history line fails") << 1 << 7 << 7
            << "BEFORE INSERT ON locationhistoryproducts" << "";
        // The table adds 2 of product 1, and 2147483646 + 2 = 2147483648 is one more than an int
        // holds.
        QTest::newRow("a count beyond what one holds") << 1 << 7 << 7 << ""
            << "UPDATE quantityproducts SET untagged=2147483646, total=2147483646 WHERE quantityproduct_id=100";
        // Product 2 stands at -3 + 1 = -2 in the table, and -2147483647 - 2 = -2147483649 is one
        // below the smallest int.
        QTest::newRow("a count below what one holds") << 1 << 7 << 7 << ""
            << "UPDATE quantityproducts SET untagged=0, total=-2147483647 WHERE quantityproduct_id=101";
    }
    void appendToLocationStockRefused()
    {
        QFETCH(int, location);
        QFETCH(int, sessionUser);
        QFETCH(int, storeUser);
        QFETCH(QString, trigger);
        QFETCH(QString, held);
        if (!held.isEmpty())
            QVERIFY(SqlTest::exec(held));
        LocationsQuantitiesTableModel m;
        m.setQuantity(1, 2);
        m.setQuantity(2, -3);
        m.addTags({"E3"});
        // The users are changed after the table is filled, so that the append alone meets the
        // absent one.
        setUsers(sessionUser, storeUser);
        if (!trigger.isEmpty())
            QVERIFY(StockTest::failOn(trigger));
        const auto tables = {"quantityproducts", "quantitytags", "locationhistory", "quantities"};
        // Taken after the held count and the trigger are in place, so a difference can come from
        // the append alone. Each data row must leave all four tables exactly as they were, not
        // just the one whose write failed.
        const QStringList before = StockTest::dump(tables);
        m.appendToLocationStock(location);
        QCOMPARE(StockTest::dump(tables), before);
        // The fixture has no product history lines, so any row here would be left over from the
        // refused append.
        QCOMPARE(rows("SELECT COUNT(*) FROM locationhistoryproducts"), (QList<QVariantList>{{0}}));
    }
};

RAVEL_TEST_MAIN(TestLocationsQuantities)
#include "tst_locationsquantities.moc"
