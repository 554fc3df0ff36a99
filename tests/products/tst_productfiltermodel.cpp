// ProductFilterModel: criteria, the criteria document, saving and loading,
// titles, counts; the active-filter entries, saved filters, filter prices
// and the report filter.

#include "filterfixture.h"

#include "models/products/productfiltermodel.h"
#include "models/products/productsmodel.h"

#include <QSignalSpy>

using ProductFixture::exec;
using ProductFixture::scalar;

// Follows a product filter from its criteria to its results. Setters and add or remove calls
// change the criteria, and from these come the JSON document, the titles, the active-filter
// entries, the match count and the filtermap that ProductsModel takes. Other tests save and load
// that document through products_filters and campaigns, or cover the models for saved filters,
// filter prices and report filters. Before each test init() recreates the fixture and sets the
// location and user, which the models also read.
class TestProductFilterModel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(FilterFixture::create());
        // The current location ends up in the document, so a value left by another test would turn
        // the expected "{}" into one with a location_id.
        FilterFixture::setCurrentLocation(0);
        // save() records this user as createdby.
        ProductFixture::session()->setUser_id(5);
    }

    void freshModel()
    {
        ProductFilterModel f;
        QVERIFY(f.empty());
        QCOMPARE(f.title(), QStringLiteral(" - No Filter Currently Loaded - "));
        QCOMPARE(f.buttontitle(), QStringLiteral(" - None - "));
        QCOMPARE(f.locationtitle(), QStringLiteral("All Locations"));
        QCOMPARE(f.json(), QStringLiteral("{}"));
        QCOMPARE(f.matchingproducts(), 4);
        // Without criteria one of the matching products is returned, with no promise which, so the
        // test accepts each of the four.
        QVERIFY(QList<int>({1, 2, 4, 5}).contains(f.matchingproduct_id()));
    }

    void documentIsStable()
    {
        // The location_id in the expected text comes from here, not from a setter of the filter.
        // It is set before the models are built.
        FilterFixture::setCurrentLocation(12);
        ProductFilterModel a;
        a.addBrand(9, "Nine");
        a.addBrand(4, "Four");
        a.setInstock(true);
        a.setPricemax("50");
        a.setSearchskutype("starts");
        a.setSearchskustring("AB");
        // Keys come out in alphabetical order and ids in ascending order: brands added as 9, 4 are
        // written "4,9". Equal criteria therefore give equal text, whatever the order of the
        // calls, and b proves it with another order.
        const QString expected = QStringLiteral(
            "{\"brand_ids\":\"4,9\",\"instock\":true,\"location_id\":12,\"pricemax\":\"50\",\"searchskustring\":\"AB\",\"searchskutype\":\"starts\"}");
        QCOMPARE(a.json(), expected);
        ProductFilterModel b;
        b.addBrand(4, "Four");
        b.addBrand(9, "Nine");
        b.setPricemax("50");
        b.setInstock(true);
        b.setSearchskustring("AB");
        b.setSearchskutype("starts");
        QCOMPARE(b.json(), expected);
    }

    // An id without a row (a deleted category) stays a criterion: dropped,
    // the filter would select every product.
    void parseKeepsMissingIdsAndSearch()
    {
        ProductFilterModel f;
        // The document names location 77 while the current location is 0. The document written
        // back below has no location_id, so the stored one is not carried over.
        f.setJson(R"({"category_ids":"1,999","searchstring":"round","searchskustring":"AB","location_id":77})");
        QCOMPARE(f.category_ids(), (QVariantList{1, 999}));
        QVERIFY(f.hasCategory(1));
        QVERIFY(f.hasCategory(999));
        QCOMPARE(f.categoriestitle(), QStringLiteral("Frames, 999"));
        QCOMPARE(f.searchstring(), QStringLiteral("round"));
        // A sku search text without a type leaves the type empty, and the key is then left out of
        // the written document.
        QCOMPARE(f.searchskutype(), QString());
        QCOMPARE(f.json(), QStringLiteral("{\"category_ids\":\"1,999\",\"searchskustring\":\"AB\",\"searchstring\":\"round\"}"));
        // Two categories and two search texts are set, but only two entries appear. Row 1 stands
        // for category 999, which reads "Unknown" here, while the title above shows its number.
        QCOMPARE(f.activefilters()->rowCount(), 2);
        QCOMPARE(f.activefilters()->data(f.activefilters()->index(1, 0), Qt::UserRole + 2).toString(), QStringLiteral("Unknown"));
    }

    void searchOnlyFilterIsACriterion()
    {
        exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (3, 'Round ones', '{\"searchstring\":\"round\"}', 0)");
        ProductFilterModel f;
        f.load(3);
        QCOMPARE(f.searchstring(), QStringLiteral("round"));
        // A search text alone is enough to make the filter count as set; it narrows the four
        // products to one.
        QVERIFY(!f.empty());
        QCOMPARE(f.matchingproducts(), 1);
        QCOMPARE(f.matchingproduct_id(), 1);
        QVERIFY(f.productMatchesFilter(1));
        QVERIFY(!f.productMatchesFilter(2));
        // The list gets the same criteria through filtermap() and must agree with the filter's own
        // count of 1.
        ProductsModel list(nullptr, true);
        list.setFiltermap(f.filtermap());
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.filteredrows(), 1);
    }

    void pricegroupAloneIsEmpty()
    {
        ProductFilterModel f;
        // A price group is passed on in the filtermap but selects no products: the filter still
        // counts as empty and all 4 products match.
        f.setPricegroup(2);
        QVERIFY(f.empty());
        QCOMPARE(f.filtermap().value("pricegroup"), QVariant(2));
        QCOMPARE(f.buttontitle(), QStringLiteral(" - None - "));
        QCOMPARE(f.matchingproducts(), 4);
    }

    void addAndRemoveIds()
    {
        ProductFilterModel f;
        f.addCategory(1, "Frames");
        // Adding an id twice stores it twice. The match count is not affected, and one
        // removeCategory() call takes out both copies.
        f.addCategory(1, "Frames");
        QCOMPARE(f.category_ids(), QVariantList({1, 1}));
        QCOMPARE(f.matchingproducts(), 3);
        f.removeCategory(1);
        QVERIFY(f.category_ids().isEmpty());
        QVERIFY(f.empty());
        QCOMPARE(f.categoriestitle(), QStringLiteral(" - Any - "));
    }

    void removeFilterEntries()
    {
        ProductFilterModel f;
        f.setInstock(true);
        // Both stock switches share a single entry, and the wording for any location wins.
        f.setInstockany(true);
        QCOMPARE(f.activefilters()->rowCount(), 1);
        QCOMPARE(f.activefilters()->data(f.activefilters()->index(0, 0), Qt::UserRole + 2).toString(),
                 QStringLiteral("Products In Stock At Any Location"));
        QSignalSpy removed(&f, &ProductFilterModel::filterRemoved);
        // The shared entry has one key, so removing "instock" clears both switches.
        f.removeFilter("instock");
        QVERIFY(!f.instock());
        QVERIFY(!f.instockany());
        QCOMPARE(f.activefilters()->rowCount(), 0);
        // An unknown key changes nothing but still emits filterRemoved, which makes the count 2.
        f.removeFilter("nothing");
        QCOMPARE(removed.count(), 2);
        f.addBrand(3, "O'Neil");
        // The keys of id entries are the kind, a colon and the id.
        f.removeFilter("brand:3");
        QVERIFY(!f.hasBrand(3));
        QVERIFY(f.empty());
    }

    void clearEmitsTwice()
    {
        ProductFilterModel f;
        f.addBrand(1, "Acme");
        // Attached after addBrand(), so it counts only what clear() emits: first an empty string,
        // then the document of the cleared filter. Listeners have to accept both.
        QSignalSpy json(&f, &ProductFilterModel::jsonChanged);
        f.clear();
        QCOMPARE(json.count(), 2);
        QCOMPARE(json.at(0).at(0).toString(), QString());
        QCOMPARE(json.at(1).at(0).toString(), QStringLiteral("{}"));
        QVERIFY(!f.hasBrand(1));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");
        // The scope text is kind:id, and the kind decides both the label and the table that gives
        // the name.
        QTest::newRow("store") << "location:1" << "Store: Main" << "Store: Main, Category: Frames, Sun";
        QTest::newRow("store group") << "storegroup:1" << "Store Group: North Group" << "Store Group: North Group, Category: Frames, Sun";
        QTest::newRow("country") << "groupcountry:1" << "Country: United Kingdom" << "Country: United Kingdom, Category: Frames, Sun";
        QTest::newRow("city") << "groupcity:1" << "City: Leeds, West Yorkshire, United Kingdom"
                              << "City: Leeds, West Yorkshire, United Kingdom, Category: Frames, Sun";
        // An address that cannot be found falls back to "All Locations", and the category part of
        // the title is kept.
        QTest::newRow("missing address") << "groupcity:99" << "All Locations" << "All Locations, Category: Frames, Sun";
    }
    void titles()
    {
        QFETCH(QString, scope);
        QFETCH(QString, location);
        QFETCH(QString, button);
        ProductFilterModel f;
        // Added as 3, then 1, yet the expected title reads "Frames, Sun": the order of adding does
        // not show.
        f.addCategory(3, "Sun");
        f.addCategory(1, "Frames");
        f.setLocation(scope);
        QCOMPARE(f.locationtitle(), location);
        QCOMPARE(f.buttontitle(), button);
        QVERIFY(!f.empty());
    }

    void datesAndSync()
    {
        ProductFilterModel f;
        // In manual mode changes do not emit filterUpdated; only emitUpdateSignal() does. That is
        // why the spy still reads 0 after both dates are set.
        f.setManualupdatesignal(true);
        QSignalSpy updated(&f, &ProductFilterModel::filterUpdated);
        // Turned off so that the two ends of the range can be set one at a time.
        f.setSynceddates(false);
        f.setRangestart(QDate(2026, 1, 1));
        // A start date alone already replaces " - None - ", but the range itself is shown only
        // once both ends are set.
        QCOMPARE(f.buttontitle(), QStringLiteral("All Locations"));
        f.setRangeend(QDate(2026, 1, 31));
        // The expected dates are formatted by the same Qt call, so the test does not depend on how
        // Qt spells them.
        QCOMPARE(f.buttontitle(), QStringLiteral("All Locations, ") + QDate(2026, 1, 1).toString(Qt::TextDate)
                     + QStringLiteral(" - ") + QDate(2026, 1, 31).toString(Qt::TextDate));
        QCOMPARE(updated.count(), 0);
        f.emitUpdateSignal();
        QCOMPARE(updated.count(), 1);
        // The date is the same as before, yet the call still switches date syncing back on.
        f.setRangestartSync(QDate(2026, 1, 1));
        QVERIFY(f.synceddates());
    }

    void saveOutcomes()
    {
        ProductFilterModel f;
        QSignalSpy ok(&f, &ProductFilterModel::saveSuccessful);
        QSignalSpy failed(&f, &ProductFilterModel::saveFailed);
        // A new model's title is the placeholder text and not empty, so it has to be blanked to
        // reach the missing-title message.
        f.setTitle(QString());
        f.save();
        // takeFirst() also removes the entry, leaving the spy empty for later checks.
        QCOMPARE(failed.takeFirst().at(0).toString(), QStringLiteral("Please specify a filter title"));
        f.setTitle("Acme");
        f.addBrand(1, "Acme");
        f.save();
        QCOMPARE(ok.count(), 1);
        // save() gives the model the id of the row it created.
        const int id = f.filter_id();
        QVERIFY(id > 0);
        QCOMPARE(scalar(QString("SELECT json FROM products_filters WHERE filter_id=%1").arg(id)).toString(), f.json());
        QCOMPARE(scalar(QString("SELECT createdby FROM products_filters WHERE filter_id=%1").arg(id)).toInt(), 5);

        ProductFilterModel g;
        QSignalSpy gFailed(&g, &ProductFilterModel::saveFailed);
        g.setTitle("Acme");
        // The title belongs to a filter that is still live, so the save is refused.
        g.save();
        QCOMPARE(gFailed.takeFirst().at(0).toString(), QStringLiteral("A filter with this title already exists"));
        QSignalSpy gOk(&g, &ProductFilterModel::saveSuccessful);
        QSignalSpy gId(&g, &ProductFilterModel::filter_idChanged);
        // Trashing keeps the row and sets its status to 1. The next save then meets the title on a
        // trashed filter.
        f.trash();
        QCOMPARE(scalar(QString("SELECT status FROM products_filters WHERE filter_id=%1").arg(id)).toInt(), 1);
        // This call ends with neither saveSuccessful nor saveFailed: the only signal seen is one
        // filter_idChanged.
        g.save(true);
        QCOMPARE(gOk.count(), 0);
        QCOMPARE(gFailed.count(), 0);
        QCOMPARE(gId.count(), 1);
    }

    void trashReportsFailure()
    {
        ProductFilterModel f;
        QSignalSpy ok(&f, &ProductFilterModel::saveSuccessful);
        QSignalSpy failed(&f, &ProductFilterModel::saveFailed);
        // Nothing has been saved yet, and trash() still reports success.
        f.trash();
        QCOMPARE(ok.count(), 1);
        f.setTitle("Lost");
        f.save();
        QCOMPARE(ok.count(), 2);
        // Dropping the table makes the following SQL fail, so trash() and save() must each add one
        // saveFailed and no further success.
        QVERIFY(exec("DROP TABLE products_filters"));
        f.trash();
        QCOMPARE(ok.count(), 2);
        QCOMPARE(failed.count(), 1);
        f.save();
        QCOMPARE(failed.count(), 2);
        QCOMPARE(ok.count(), 2);
    }

    void loadMissingAndDeleted()
    {
        exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (4, 'Gone', '{\"brand_ids\":\"1\"}', 1)");
        ProductFilterModel f;
        // load() by id also accepts a filter with status 1, although the saved-filter list leaves
        // such rows out.
        f.load(4);
        QCOMPARE(f.title(), QStringLiteral("Gone"));
        QVERIFY(f.hasBrand(1));
        QSignalSpy id(&f, &ProductFilterModel::filter_idChanged);
        // No such row: the title becomes empty and the id signal is emitted, but the criteria of
        // the filter loaded before stay in place, as hasBrand(1) shows.
        f.load(99);
        QCOMPARE(id.count(), 1);
        QCOMPARE(f.title(), QString());
        QVERIFY(f.hasBrand(1));
        // Id 0 means that no filter is loaded and brings back the placeholder title.
        f.setFilter_id(0);
        QCOMPARE(f.title(), QStringLiteral(" - No Filter Currently Loaded - "));
    }

    void loadCampaign()
    {
        // A campaign keeps its criteria in the same JSON form as a saved filter.
        exec("UPDATE campaigns SET filter='{\"manufacturer_ids\":\"2\"}' WHERE campaign_id=2");
        ProductFilterModel f;
        f.loadCampaign(2);
        QVERIFY(f.hasManufacturer(2));
        QCOMPARE(f.matchingproducts(), 1);
        // Loading a campaign takes over its criteria without tying the model to a saved filter.
        QCOMPARE(f.filter_id(), 0);
    }

    void activeFiltersModel()
    {
        ProductActiveFiltersModel m;
        QSignalSpy total(&m, &ProductActiveFiltersModel::totalfiltersChanged);
        m.addFilter("brand:4", "Brand: Acme");
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(total.count(), 1);
        m.addFilter("pricemin", "Minimum Price: 3");
        // An existing key is replaced, not doubled: the old entry goes and the new one is added at
        // the end, which moves "pricemin" to row 0. The total stays at 2, so totalfiltersChanged
        // is not emitted.
        m.addFilter("brand:4", "Brand: Other");
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.data(m.index(1, 0), Qt::UserRole + 2).toString(), QStringLiteral("Brand: Other"));
        QCOMPARE(total.count(), 2);
        QVERIFY(!m.data(m.index(0, 0), Qt::UserRole + 3).isValid());
        QVERIFY(!m.data(m.index(5, 0), Qt::UserRole + 1).isValid());
        m.removeFilter("brand:4");
        // The key is already gone, so the second call does nothing and the signal count stops at
        // 3.
        m.removeFilter("brand:4");
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(total.count(), 3);
    }

    void savedFiltersList()
    {
        exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (1, 'Live', '{}', 0)");
        exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (2, 'Dead', '{}', 1)");
        ProductFiltersModel m;
        // Only filters with status 0 are listed.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(SqlQueryModel::rowAsText(&m, 0).value("filter_id").toString(), QStringLiteral("1"));
        exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (3, 'New', '{}', 0)");
        // The list keeps its earlier result until reset() runs the query again.
        QCOMPARE(m.rowCount(), 1);
        m.reset();
        QCOMPARE(m.rowCount(), 2);
    }

    void filterPrices()
    {
        ProductFilterPrices m;
        // The cost price comes first with group id 0, followed by the two live price groups. Its
        // currency code depends on the client row.
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.get(0).value("titlecode").toString(), QStringLiteral("Cost Price (GBP)"));
        QCOMPARE(m.get(0).value("productpricegroup_id").toInt(), 0);
        QCOMPARE(m.get(1).value("titlecode").toString(), QStringLiteral("Retail (EUR)"));
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(3).isEmpty());
        QVERIFY(!m.data(m.index(0, 0), Qt::UserRole + 5).isValid());
        // Without a client row there is no cost price entry, so Retail moves up to row 0.
        exec("DELETE FROM client");
        m.reset();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.get(0).value("title").toString(), QStringLiteral("Retail"));
    }

    void reportFilter()
    {
        ReportFilterModel r;
        QCOMPARE(r.buttontitle(), QStringLiteral(" - None - "));
        // A new report filter shows " - None - " until its title is generated; after that the
        // missing scope reads "All Locations".
        r.generateButtonTitle();
        QCOMPARE(r.buttontitle(), QStringLiteral("All Locations"));
        // Store 99 has no row, so both titles have nothing to show. The scope is still set, and
        // the filter does not count as empty.
        r.setLocation("location:99");
        QCOMPARE(r.locationtitle(), QString());
        QCOMPARE(r.buttontitle(), QStringLiteral(" - None - "));
        QVERIFY(!r.empty());
        r.loadCampaign(1);
        QCOMPARE(r.buttontitle(), QStringLiteral(", Category: Frames, Sun, Brand: Zeta"));
        r.setLocation("location:2");
        QCOMPARE(r.buttontitle(), QStringLiteral("Store: North, Category: Frames, Sun, Brand: Zeta"));
        // The second campaign's criteria replace those of the first, so category and brand vanish
        // from the title. The scope given to setLocation() outlives the load.
        r.loadCampaign(2);
        QCOMPARE(r.buttontitle(), QStringLiteral("Store: North"));
        // The base filter is untouched by the report filter's own scope.
        QCOMPARE(r.ProductFilterModel::location(), QString());
        // The qualified name asks the base class directly and so bypasses the report filter's own
        // answer.
        QVERIFY(r.ProductFilterModel::empty());
    }
};

RAVEL_TEST_MAIN(TestProductFilterModel)
#include "tst_productfiltermodel.moc"
