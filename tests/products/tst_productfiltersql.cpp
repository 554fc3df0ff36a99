// The product-filter statement: criteria -> product ids, the location-scope
// clauses and the values written into the statement.

#include "filterfixture.h"

#include "app/ravelhelper.h"
#include "models/products/productfiltermodel.h"

using FilterFixture::ids;
using FilterFixture::liveIds;

// Builds product-filter statements from criteria maps, runs them on a small fixture database and
// compares the ids that come back. QtTest pairs a test slot with the slot of the same name ending
// in _data, whose columns QFETCH reads by name, and calls init() before each data row. The first
// tests go through RavelHelper::productFilterQuery() into liveIds() or ids(); the later ones set
// up a ProductFilterModel and check its SQL clauses. Database and current location are shared
// state, so a test that depends on a location sets it before asking for a result.
Q_DECLARE_METATYPE(QList<int>)

class TestProductFilterSql : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Tests insert and update rows without undoing it, so a data row counts on create() having
        // prepared the tables first. When this check fails, QtTest does not run the test function
        // for that row.
        QVERIFY(FilterFixture::create());
        // Location 0 means none is chosen. Some tests switch to location 1, and the setting could
        // otherwise carry over into a later test, where it decides what "instock" selects.
        FilterFixture::setCurrentLocation(0);
    }

    void criteriaSelectProducts_data()
    {
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<int>("location");
        QTest::addColumn<QList<int>>("expected");
        using M = QVariantMap;
        // Product 3 is left out because it is deleted: liveIds() drops it, even where the
        // statement itself still selects it.
        const QList<int> all{1, 2, 4, 5};
        QTest::newRow("no criteria") << M{} << 0 << all;
        QTest::newRow("scope and stock age are not product criteria")
            << M{{"location", "location:1"}, {"location_id", 1}, {"stockolderdays", "5"}} << 0 << all;
        QTest::newRow("category") << M{{"category_ids", "1"}} << 0 << QList<int>{1, 2, 4};
        // A list that was given but holds no usable id selects nothing. Treating it as absent
        // would widen the result to the whole catalogue.
        QTest::newRow("category list without numbers") << M{{"category_ids", "x,y"}} << 0 << QList<int>{};
        // The part "1;DROP TABLE products" is dropped whole, not cut down to 1: category 1 would
        // add products 1, 2 and 4, and only product 5 of category 3 is expected.
        QTest::newRow("category list with a stray part") << M{{"category_ids", "3, 1;DROP TABLE products"}} << 0 << QList<int>{5};
        QTest::newRow("two brands") << M{{"brand_ids", "1,3"}} << 0 << QList<int>{1, 2, 4};
        QTest::newRow("manufacturer") << M{{"manufacturer_ids", "2"}} << 0 << QList<int>{5};
        // Ids within one list are alternatives, while different criteria must hold together:
        // categories 1 and 3 give 1, 2, 4 and 5, and brand 4 leaves 5.
        QTest::newRow("categories and brands together") << M{{"category_ids", "1,3"}, {"brand_ids", "4"}} << 0 << QList<int>{5};
        QTest::newRow("minimum cost price") << M{{"pricemin", "12.50"}} << 0 << QList<int>{1, 2, 5};
        // "abc" is written as 0, so the upper bound stays in force as "at most 0", which only
        // product 4 meets.
        QTest::newRow("maximum that is no number") << M{{"pricemax", "abc"}} << 0 << QList<int>{4};
        QTest::newRow("price range") << M{{"pricemin", "12.6"}, {"pricemax", "30"}} << 0 << QList<int>{2};
        // With a price group the bounds apply to that group's amount instead of the product's own
        // price. Product 1 has exactly 19.99 in group 1, so the lower bound includes equality.
        QTest::newRow("group minimum exact") << M{{"pricegroup", 1}, {"pricemin", "19.99"}} << 0 << QList<int>{1};
        QTest::newRow("group maximum") << M{{"pricegroup", 2}, {"pricemax", "60"}} << 0 << QList<int>{5};
        // The group only says which amount the bounds are compared with; without a bound it adds
        // no condition.
        QTest::newRow("group without bounds") << M{{"pricegroup", 2}} << 0 << all;
        QTest::newRow("in stock here") << M{{"instock", true}} << 1 << QList<int>{1};
        // "instock" refers to the current location, which is not part of the criteria. With none
        // chosen the condition falls away instead of selecting nothing.
        QTest::newRow("in stock with no location") << M{{"instock", true}} << 0 << all;
        QTest::newRow("in stock at any live location") << M{{"instockany", true}} << 0 << QList<int>{1, 2};
        QTest::newRow("in stock any off") << M{{"instockany", false}} << 0 << all;
        // The double blank must not produce an empty word. Both words have to match the same
        // product, though not necessarily in the same column.
        QTest::newRow("two words") << M{{"searchstring", "acme  round"}} << 0 << QList<int>{1};
        QTest::newRow("apostrophe") << M{{"searchstring", "o'neil"}} << 0 << QList<int>{2};
        QTest::newRow("blanks only") << M{{"searchstring", "   "}} << 0 << all;
        QTest::newRow("custom field value") << M{{"searchstring", "red"}} << 0 << QList<int>{1};
        QTest::newRow("price group amount") << M{{"searchstring", "19.99"}} << 0 << QList<int>{1};
        QTest::newRow("category, manufacturer and user names") << M{{"searchstring", "sun other"}} << 0 << QList<int>{5};
        QTest::newRow("creator and modifier") << M{{"searchstring", "alice bob"}} << 0 << QList<int>{1};
        // Product 1 matches "round", as the row "two words" shows, so the result is empty only
        // because each word is required.
        QTest::newRow("a word in no column") << M{{"searchstring", "round zeta"}} << 0 << QList<int>{};
        // The quotes and brackets have to stay part of the searched text. If they closed the
        // literal, OR 1=1 would select the whole catalogue.
        QTest::newRow("search cannot break out") << M{{"searchstring", "x') OR 1=1 OR ('"}} << 0 << QList<int>{};
        // A search beside another condition is tested product by product.
        QTest::newRow("custom field value within brands") << M{{"searchstring", "red"}, {"brand_ids", "1,3"}} << 0 << QList<int>{1};
        // The rows in this block repeat earlier searches with a brand, category or price that
        // still admits the expected product, so both ways of searching must give the same answer.
        QTest::newRow("price group amount within brands") << M{{"searchstring", "19.99"}, {"brand_ids", "1,3"}} << 0 << QList<int>{1};
        QTest::newRow("names within categories") << M{{"searchstring", "sun other"}, {"category_ids", "1,3"}} << 0 << QList<int>{5};
        QTest::newRow("creator and modifier above a price")
            << M{{"searchstring", "alice bob"}, {"pricemin", "12.50"}} << 0 << QList<int>{1};
        // Product 1 matches both words but is not in brand 4, so the search must not bypass the
        // brand condition.
        QTest::newRow("two words outside the brand") << M{{"searchstring", "acme round"}, {"brand_ids", "4"}} << 0 << QList<int>{};
        QTest::newRow("blanks only within brands") << M{{"searchstring", "  "}, {"brand_ids", "1,3"}} << 0 << QList<int>{1, 2, 4};
        QTest::newRow("search beside a brand cannot break out")
            << M{{"searchstring", "x') OR 1=1 OR ('"}, {"brand_ids", "1,3"}} << 0 << QList<int>{};
        QTest::newRow("sku exact ignores case") << M{{"searchskutype", "exact"}, {"searchskustring", "ab-1"}} << 0 << QList<int>{1};
        // An empty text adds no condition, whereas the blank test in the next row works without
        // any text.
        QTest::newRow("sku starts with empty text") << M{{"searchskutype", "starts"}, {"searchskustring", ""}} << 0 << all;
        QTest::newRow("sku blank") << M{{"searchskutype", "isnull"}} << 0 << QList<int>{};
        QTest::newRow("sku unknown type is contains") << M{{"searchskutype", "weird"}, {"searchskustring", "C-"}} << 0 << QList<int>{4};
        // A gtin of 0 counts as blank. This row and the next split the live products between them,
        // 2 against 1, 4 and 5, so a change to one test has to be matched in the other.
        QTest::newRow("gtin blank counts 0") << M{{"searchgtintype", "isnull"}} << 0 << QList<int>{2};
        QTest::newRow("gtin not blank") << M{{"searchgtintype", "isnotnull"}} << 0 << QList<int>{1, 4, 5};
        QTest::newRow("title ends") << M{{"searchtitletype", "ends"}, {"searchtitlestring", "eye"}} << 0 << QList<int>{5};
        QTest::newRow("title quote") << M{{"searchtitletype", "contains"}, {"searchtitlestring", "'"}} << 0 << QList<int>{};
        QTest::newRow("custom field exact")
            << M{{"searchfield", "customfield:1"}, {"searchfieldtype", "exact"}, {"searchfieldstring", "Red"}} << 0 << QList<int>{1};
        // For an amount the type "starts" means "more than", and the currency sign in front of the
        // number is accepted.
        QTest::newRow("price group more than")
            << M{{"searchfield", "productpricegroup:2"}, {"searchfieldtype", "starts"}, {"searchfieldstring", "£40"}} << 0 << QList<int>{5};
        // Without a type, a price group field is compared for equality.
        QTest::newRow("price group equal")
            << M{{"searchfield", "productpricegroup:1"}, {"searchfieldstring", "19.99"}} << 0 << QList<int>{1};
        QTest::newRow("column not blank")
            << M{{"searchfield", "colour1"}, {"searchfieldtype", "isnotnull"}} << 0 << QList<int>{1};
        QTest::newRow("brand title")
            << M{{"searchfield", "brand"}, {"searchfieldtype", "contains"}, {"searchfieldstring", "zet"}} << 0 << QList<int>{5};
        // A field name that the product search cannot use gives an empty result, neither an SQL
        // error nor an ignored condition.
        QTest::newRow("catalogue key matches nothing")
            << M{{"searchfield", "fdsBrandName"}, {"searchfieldstring", "x"}} << 0 << QList<int>{};
        // The field name comes from the criteria and must not be copied into the statement: as
        // SQL, "OR 1" would select each live product.
        QTest::newRow("field that is no column")
            << M{{"searchfield", "sku IS NOT NULL OR 1"}, {"searchfieldstring", "x"}} << 0 << QList<int>{};
        QTest::newRow("default field is sku") << M{{"searchfieldstring", "EF"}} << 0 << QList<int>{5};
    }
    void criteriaSelectProducts()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(int, location);
        QFETCH(QList<int>, expected);
        // Must come before the statement is built, since productFilterQuery() has no location
        // argument.
        FilterFixture::setCurrentLocation(location);
        const QString statement = RavelHelper::productFilterQuery(criteria, 0);
        QCOMPARE(liveIds(statement), expected);
        // The same criteria read back from a stored document select the same.
        const QVariantMap stored = QJsonDocument::fromJson(QJsonDocument::fromVariant(criteria).toJson()).toVariant().toMap();
        // JSON does not keep the integer type of a value such as pricegroup 1, so it can come back
        // as another QVariant type. Comparing the statement text shows that this leaves no trace,
        // such as a differently written number.
        QCOMPARE(RavelHelper::productFilterQuery(stored, 0), statement);
    }

    // What the statement itself selects, before any caller's status test:
    // the search keeps live products only, over the whole catalogue and
    // beside another condition alike; amounts count in live price groups
    // only, also when the product has a matching amount in another group.
    void searchSelectsOwnRows_data()
    {
        QTest::addColumn<QVariantMap>("criteria");
        QTest::addColumn<QList<int>>("expected");
        using M = QVariantMap;
        // Without a search the statement does not look at the status, so callers have to exclude
        // deleted products themselves.
        QTest::newRow("brand alone keeps a deleted product") << M{{"brand_ids", "2"}} << QList<int>{3};
        QTest::newRow("deleted product's title") << M{{"searchstring", "deleted"}} << QList<int>{};
        QTest::newRow("deleted product's title within its brand") << M{{"searchstring", "deleted"}, {"brand_ids", "2"}} << QList<int>{};
        // Blanks hold no word to look for, yet the search still removes deleted product 3, which
        // brand 2 alone would select.
        QTest::newRow("blanks within brands") << M{{"searchstring", " "}, {"brand_ids", "1,2"}} << QList<int>{1, 4};
        QTest::newRow("amount in a live group") << M{{"searchstring", "88.75"}} << QList<int>{4};
        QTest::newRow("amount in a live group within brands") << M{{"searchstring", "88.75"}, {"brand_ids", "1,2"}} << QList<int>{4};
        QTest::newRow("amount in a deleted group") << M{{"searchstring", "77.25"}} << QList<int>{};
        QTest::newRow("amount in a deleted group within brands") << M{{"searchstring", "77.25"}, {"brand_ids", "1,2"}} << QList<int>{};
        QTest::newRow("amount of a deleted product") << M{{"searchstring", "66.5"}, {"brand_ids", "1,2"}} << QList<int>{};
        // Brand 1 holds products 1 and 4, so the digits themselves must single out product 4.
        QTest::newRow("number columns, word within brands") << M{{"searchstring", "36000291452"}, {"brand_ids", "1"}} << QList<int>{4};
        QTest::newRow("date, word within categories") << M{{"searchstring", "2026-01-02"}, {"category_ids", "1"}} << QList<int>{1};
    }
    void searchSelectsOwnRows()
    {
        QFETCH(QVariantMap, criteria);
        QFETCH(QList<int>, expected);
        // Product 4: 88.75 in live group 2, 77.25 in deleted group 3; the
        // deleted product 3: 66.5 in live group 1.
        QVERIFY(ProductFixture::exec("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES "
                                     "(4, 2, 88.75, 0), (4, 3, 77.25, 0), (3, 1, 66.5, 0)"));
        // ids() is used here because liveIds() would hide a deleted product selected by mistake.
        // The appended ORDER BY requires that a statement without a limit can be continued by the
        // caller.
        QCOMPARE(ids(RavelHelper::productFilterQuery(criteria, 0) + " ORDER BY product_id"), expected);
    }

    // A limit above 0 caps the products selected; 0 or less selects all.
    void limitCapsTheProducts_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rows");
        // -1 in "rows" stands for as many rows as the statement without a limit gives.
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("negative") << -3 << -1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("above the catalogue") << 500 << -1;
    }
    void limitCapsTheProducts()
    {
        QFETCH(int, limit);
        QFETCH(int, rows);
        const int all = ids(RavelHelper::productFilterQuery({}, 0)).size();
        // With two products or fewer, the row "two" would pass even if the limit had no effect.
        QVERIFY(all > 2);
        QCOMPARE(ids(RavelHelper::productFilterQuery({}, limit)).size(), rows < 0 ? all : rows);
        // with criteria too
        QCOMPARE(ids(RavelHelper::productFilterQuery({{"category_ids", "1"}}, 1)).size(), 1);
    }

    void boundsAreExact_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.50") << QVariant("12.50") << "12.5";
        QTest::newRow("100") << QVariant("100") << "100";
        // QString::number() with its default six significant digits would turn this into
        // 1.23457e+06 and so change the bound.
        QTest::newRow("seven digits") << QVariant("1234567") << "1234567";
        QTest::newRow("many decimals") << QVariant("1234567.891") << "1234567.891";
        QTest::newRow("0.1") << QVariant(0.1) << "0.1";
        QTest::newRow("not a number") << QVariant("abc") << "0";
        QTest::newRow("infinite") << QVariant("inf") << "0";
        QTest::newRow("comma") << QVariant("12,5") << "0";
    }
    void boundsAreExact()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(RavelHelper::filterNumber(value), text);
    }

    void largePriceBoundKeepsItsDigits()
    {
        QVERIFY(ProductFixture::exec("UPDATE products SET price=1234567.5 WHERE product_id=5"));
        // Rounded to six digits the bound would be 1234570, above the stored 1234567.5, and
        // product 5 would be lost. The next check, 0.1 higher, shows that the bound is not too
        // loose either.
        QCOMPARE(liveIds(RavelHelper::productFilterQuery({{"pricemin", "1234567.5"}}, 0)), QList<int>{5});
        QCOMPARE(liveIds(RavelHelper::productFilterQuery({{"pricemin", "1234567.6"}}, 0)), QList<int>{});
    }

    void scopes_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QList<int>>("locations");
        QTest::addColumn<QList<int>>("devices");
        QTest::addColumn<QList<int>>("quantities");
        // Without a scope, deleted location 4 still counts for locations, but its stock is missing
        // from the quantities.
        QTest::newRow("none") << "" << QList<int>{1, 2, 3, 4, 5} << QList<int>{7, 8, 9} << QList<int>{10, 20, 30, 50};
        // An unknown prefix acts like no scope, unlike a known prefix with an unusable id, which
        // selects nothing.
        QTest::newRow("other prefix") << "shop:1" << QList<int>{1, 2, 3, 4, 5} << QList<int>{7, 8, 9} << QList<int>{10, 20, 30, 50};
        QTest::newRow("location") << "location:2" << QList<int>{2} << QList<int>{8} << QList<int>{20};
        QTest::newRow("location letters") << "location:ab" << QList<int>{} << QList<int>{} << QList<int>{};
        // Closed (4, deleted) shares Main's city and is a member of the
        // store group: its sales and pick-ups stay in the scope, as in "All
        // Locations", and its stock leaves every scope, as it leaves "All
        // Locations".
        QTest::newRow("store group") << "storegroup:1" << QList<int>{2, 4} << QList<int>{8} << QList<int>{20};
        QTest::newRow("country") << "groupcountry:1" << QList<int>{1, 2, 3, 4} << QList<int>{7, 8, 9} << QList<int>{10, 20, 30};
        QTest::newRow("county") << "groupcounty:1" << QList<int>{1, 2, 4} << QList<int>{7, 8} << QList<int>{10, 20};
        QTest::newRow("city") << "groupcity:1" << QList<int>{1, 4} << QList<int>{7} << QList<int>{10};
        // A blank county must not widen the scope to the whole country, which would give locations
        // 1 to 4; only location 3 remains. The blank city in the next row behaves the same way.
        QTest::newRow("county left blank") << "groupcounty:3" << QList<int>{3} << QList<int>{9} << QList<int>{30};
        QTest::newRow("city left blank") << "groupcity:3" << QList<int>{3} << QList<int>{9} << QList<int>{30};
        QTest::newRow("missing address") << "groupcity:99" << QList<int>{} << QList<int>{} << QList<int>{};
    }
    void scopes()
    {
        QFETCH(QString, scope);
        QFETCH(QList<int>, locations);
        QFETCH(QList<int>, devices);
        QFETCH(QList<int>, quantities);
        // Makes deleted location 4 a member of store group 1, which the "store group" row expects
        // beside location 2.
        QVERIFY(ProductFixture::exec("INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (1, 4, 0)"));
        ProductFilterModel f;
        f.setLocation(scope);
        // The clauses start with AND and end with a blank, hence the "WHERE 1 " before them and
        // the ORDER BY directly after.
        QCOMPARE(ids("SELECT x.location_id FROM locations AS x WHERE 1 " + f.queryLocation_ids("x") + "ORDER BY 1"), locations);
        QCOMPARE(ids("SELECT d.device_id FROM devices AS d WHERE 1 " + f.queryDevice_ids() + "ORDER BY 1"), devices);
        QCOMPARE(ids("SELECT q.quantity_id FROM locations AS q WHERE 1 " + f.queryQuantity_ids() + "ORDER BY 1"), quantities);
    }

    void clauseShapes()
    {
        ProductFilterModel f;
        QCOMPARE(f.queryLocation_ids(), QString());
        QCOMPARE(f.queryProduct_ids("pi"), QString());
        // Unlike the two clauses above, this one is not empty without a scope: it still limits
        // stock to locations with status 0.
        QCOMPARE(f.queryQuantity_ids(), QStringLiteral("AND q.quantity_id IN (SELECT quantity_id FROM locations AS l WHERE l.status=0) "));
        f.addBrand(4, "Zeta");
        QCOMPARE(f.queryProduct_ids("pi"), QStringLiteral("AND pi.product_id IN (SELECT product_id FROM products WHERE brand_id IN (4)) "));
        f.setLocation("location:3");
        QCOMPARE(f.queryLocation_ids(), QStringLiteral("AND l.location_id=3 "));
        // An alias is a name, never a piece of SQL.
        QCOMPARE(f.queryLocation_ids("l.x=1 OR l"), QStringLiteral("AND lx1ORl.location_id=3 "));
    }

    void matchTest()
    {
        ProductFilterModel f;
        // An empty filter accepts any id, even one that the fixture's results do not contain.
        QVERIFY(f.productMatchesFilter(999));
        f.addBrand(1, "Acme");
        QVERIFY(f.productMatchesFilter(1));
        QVERIFY(!f.productMatchesFilter(5));
        FilterFixture::setCurrentLocation(1);
        f.setLocation("groupcity:1");
        // Product and current location must both fit. City 1 covers location 1, whereas store
        // group 1 covers location 2, so the same product fails after the next setLocation().
        QVERIFY(f.productMatchesFilter(1));
        f.setLocation("storegroup:1");
        QVERIFY(!f.productMatchesFilter(1));
        // Only the scope set: every product passes, the location decides.
        f.removeBrand(1);
        f.setLocation("location:1");
        QVERIFY(f.productMatchesFilter(5));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it; without that its meta-object would be undefined at link time.
RAVEL_TEST_MAIN(TestProductFilterSql)
#include "tst_productfiltersql.moc"
