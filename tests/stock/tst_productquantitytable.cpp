// The product quantity table: columns, loading (one row per product, the
// combined views), sorting, search, filters and stock age, hand edits and
// totals, tag batches, barcodes and the plain-list exchange.

#include "common/testenv.h"
#include "stock/productquantitytable/fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <limits>

using namespace PqtFixture;

// Drives the quantity table model through its public calls and reads back the visible rows, mostly
// as "id:count" strings, together with totals, tags and signals. Counts enter by loading a set or
// combined view, by hand, by tag batch, by barcode or from a plain list, and several tests run
// both by hand and loaded because the two paths get their product columns differently. Two rules
// recur: totalquantity ignores what search and filters hide, and refresh is what re-sorts and
// re-filters rows after an edit. The database is made anew before each test and data row.
class TestProductQuantityTable : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    void columns_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::addColumn<int>("roles");
        QTest::addColumn<int>("entries");
        // The bare count is 21 fixed roles, 257 to 277, plus the 5 in tail. Every price group and
        // every product field adds one role and one entry in the role list.
        QTest::newRow("no price groups or fields") << true << 26 << 18;
        QTest::newRow("one price group and one field") << false << 28 << 20;
    }
    void columns()
    {
        QFETCH(bool, bare);
        QFETCH(int, roles);
        QFETCH(int, entries);
        if (bare)
            QVERIFY(exec("DELETE FROM productpricegroups") && exec("DELETE FROM productfields"));
        ProductQuantityTableModel m;
        const auto names = m.roleNames();
        QCOMPARE(names.size(), roles);
        QCOMPARE(m.columnCount(), roles);
        QCOMPARE(m.roleList().size(), entries);
        QCOMPARE(names.value(257), QByteArray("product_id"));
        QCOMPARE(names.value(277), QByteArray("modifiedby"));
        // Price group and field columns sit between the fixed roles and the tail, so one of each
        // moves the tail from 278 to 280. Code that stored a tail role as a number would break
        // when a group is added; look roles up by name.
        const int k = bare ? 278 : 280;
        if (!bare) {
            QCOMPARE(names.value(278), QByteArray("pricegroup5"));
            QCOMPARE(names.value(279), QByteArray("productfield3"));
            // The role list has its own order and fewer entries than the roles, so positions 13
            // and 14 here do not follow from role numbers 278 and 279.
            QCOMPARE(m.roleList().at(13).toMap().value("title").toString(), QString("Retail"));
            QCOMPARE(m.roleList().at(14).toMap().value("title").toString(), QString("Shape"));
        }
        const QList<QByteArray> tail{"instock", "imagesmall", "quantity", "origquantity", "desiredquantity"};
        for (int i = 0; i < tail.size(); ++i)
            QCOMPARE(names.value(k + i), tail.at(i));
        QCOMPARE(m.roleList().first().toMap().value("field").toString(), QString("quantity"));
        QCOMPARE(m.roleList().last().toMap().value("title").toString(), QString("In Stock"));
    }

    // One row per product, however often its price rows and field values
    // repeat it; the stock of the current location and the set's tags.
    void loadStockSet()
    {
        ProductQuantityTableModel m;
        QSignalSpy idChanged(&m, &ProductQuantityTableModel::quantity_idChanged);
        m.load(10);
        // The id is already 10 by the time load returns, yet no change signal was emitted for it.
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(m.quantity_id(), 10);
        // The order matters here: largest count first is the default sort.
        QCOMPARE(shown(m), (QStringList{"2:5", "1:3"}));
        QCOMPARE(m.products(), 2);
        QCOMPARE(m.totalquantity(), 8);
        QCOMPARE(m.totalorigquantity(), 8);
        QCOMPARE(cell(m, 1, "origquantity").toInt(), 3);
        QCOMPARE(cell(m, 1, "instock").toInt(), 3);
        // The column shows a user's name, not a user id.
        QCOMPARE(cell(m, 1, "createdby").toString(), QString("Ann"));
        QCOMPARE(cell(m, 1, "title").toString(), QString("Red frame"));
        QCOMPARE(sorted(m.getTags()), (QStringList{"E1", "E4"}));
        // A set's tag counts as held: scanning it again adds nothing.
        m.addTags({"E1", "E4"});
        QCOMPARE(m.totalquantity(), 8);
        // E2 is not among the set's tags, so it raises product 1 from 3 to 4.
        m.addTags({"E2"});
        QCOMPARE(m.getQuantity(1), 4);
    }

    void loadViews_data()
    {
        QTest::addColumn<int>("quantity_id");
        QTest::addColumn<QStringList>("rows");
        // Stores: the live STORE locations' sets (the deleted location left out).
        QTest::newRow("in stores") << -1 << QStringList{"1:5", "2:5", "3:4"};
        // In transit: shipment 1's latest status is 3, shipment 2's is 5.
        QTest::newRow("in transit") << -2 << QStringList{"2:2"};
        // Other stores than location 1: every live product, 0s included.
        QTest::newRow("other stores") << -3 << QStringList{"1:2", "2:0", "3:4", "5:0"};
        // Ids below 0 select the combined views. 0 is neither a view nor a set and gives an empty
        // table.
        QTest::newRow("no set of id 0") << 0 << QStringList{};
        QTest::newRow("set without rows") << 50 << QStringList{};
    }
    void loadViews()
    {
        QFETCH(int, quantity_id);
        QFETCH(QStringList, rows);
        QVERIFY(exec("INSERT INTO quantities (quantity_id) VALUES (60), (61)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (60, 2, 2), (61, 3, 9)"));
        QVERIFY(exec("INSERT INTO shipments (shipment_id, quantity_id) VALUES (1, 60), (2, 61)"));
        // Shipment 2 passed through status 3 before reaching 5. Its set holds 9 of product 3,
        // which would show up if any history entry counted instead of the latest by creation time.
        QVERIFY(exec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES "
                     "(1, 1, '2024-01-01 00:00:00'), (1, 3, '2024-01-02 00:00:00'), "
                     "(2, 3, '2024-01-01 00:00:00'), (2, 5, '2024-01-03 00:00:00')"));
        ProductQuantityTableModel m;
        m.load(quantity_id);
        QCOMPARE(sorted(shown(m)), rows);
        // Combined views bring counts but no tags, so tags scanned afterwards would not be
        // recognised as already held.
        QVERIFY(m.getTags().isEmpty());
        int total = 0;
        for (const QString &r : rows)
            total += r.section(':', 1).toInt();
        QCOMPARE(m.totalquantity(), total);
    }

    void loadSetRowWithoutProduct()
    {
        // Products 98 and 99 do not exist. An inner join on products would lose these rows, and
        // grouping by the joined id would merge them into one.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (50, 99, 2), (50, 98, 3)"));
        ProductQuantityTableModel m;
        m.load(50);
        // Each missing product keeps its own row and count.
        QCOMPARE(shown(m), (QStringList{"98:3", "99:2"}));
        QCOMPARE(cell(m, 0, "origquantity").toInt(), 3);
        // The title is null, not an empty string: there is no product row to read it from.
        QVERIFY(cell(m, 0, "title").isNull());
    }

    void loadLocation_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("location_id");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("location with a set") << 2 << 2 << QStringList{"1:2", "3:4"};
        QTest::newRow("location without a set") << 4 << 0 << QStringList{"9:1"};
        QTest::newRow("no such location") << 99 << 0 << QStringList{"9:1"};
    }
    void loadLocation()
    {
        QFETCH(int, location);
        QFETCH(int, location_id);
        QFETCH(QStringList, rows);
        QVERIFY(exec("INSERT INTO products (product_id, title) VALUES (9, 'Spare')"));
        ProductQuantityTableModel m;
        // Gives the model something to lose. A location with a set replaces this row; without a
        // set, or with an unknown location, the row stays and location_id remains 0. Product 9 is
        // inserted first because an unknown product would be refused.
        m.setQuantity(9, 1);
        QSignalSpy changed(&m, &ProductQuantityTableModel::location_idChanged);
        m.loadLocation(location);
        QCOMPARE(m.location_id(), location_id);
        QCOMPARE(changed.count(), location_id ? 1 : 0);
        QCOMPARE(sorted(shown(m)), rows);
    }

    void autoload()
    {
        ProductQuantityTableModel m;
        // With autoload off, setting the id loads nothing.
        m.setQuantity_id(10);
        QCOMPARE(m.rowCount(), 0);
        // Switching autoload on loads the id that was set earlier; from then on each new id loads
        // by itself.
        m.setAutoload(true);
        QCOMPARE(m.totalquantity(), 8);
        m.setQuantity_id(20);
        QCOMPARE(m.totalquantity(), 6);
    }

    // Rows filled by hand come with their product columns; a loaded set's
    // rows read them when sorted on, searched or shown.
    static void fill(ProductQuantityTableModel &m, bool loaded, const QList<QPair<int, int>> &counts)
    {
        // fill stands among the slots, but Qt Test runs only slots without parameters, so it is
        // never taken for a test. It must return void, because QVERIFY leaves the function with a
        // plain return.
        if (!loaded) {
            for (const auto &c : counts)
                m.setQuantity(c.first, c.second);
            return;
        }
        // The loaded path writes the counts as a set of its own and reads them back, so the
        // original quantities equal the counts. Rows filled by hand have an original quantity of
        // 0.
        QVERIFY(exec("INSERT INTO quantities (quantity_id) VALUES (70)"));
        for (const auto &c : counts)
            QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (70, %1, %2)")
                             .arg(c.first)
                             .arg(c.second)));
        m.load(70);
    }

    void sorting_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        for (const bool loaded : {false, true}) {
            // The suffix keeps the names of the two passes apart, so a failure tells which path
            // broke.
            const char *how = loaded ? " (loaded)" : " (by hand)";
            // Products 1 and 3 both hold 4.
            QTest::newRow(qPrintable(QStringLiteral("default: largest first, ties by ascending id") + how))
                << loaded << QByteArray("quantity") << int(Qt::DescendingOrder) << QStringList{"2:5", "1:4", "3:4"};
            QTest::newRow(qPrintable(QStringLiteral("ascending: ties by descending id") + how))
                << loaded << QByteArray("quantity") << int(Qt::AscendingOrder) << QStringList{"3:4", "1:4", "2:5"};
            QTest::newRow(qPrintable(QStringLiteral("by title") + how))
                << loaded << QByteArray("title") << int(Qt::AscendingOrder) << QStringList{"2:5", "3:4", "1:4"};
            // Retail prices are 20 for product 2 and 10 for product 1. Product 3 adds nothing to
            // the retail value and comes last.
            QTest::newRow(qPrintable(QStringLiteral("by a price group") + how))
                << loaded << QByteArray("pricegroup5") << int(Qt::DescendingOrder) << QStringList{"2:5", "1:4", "3:4"};
            QTest::newRow(qPrintable(QStringLiteral("by a custom field") + how))
                << loaded << QByteArray("productfield3") << int(Qt::AscendingOrder) << QStringList{"3:4", "2:5", "1:4"};
            // With nothing to compare, every row ties and the tie rule alone decides. Descending
            // order breaks ties by ascending id, hence 1, 2, 3.
            QTest::newRow(qPrintable(QStringLiteral("field no record has") + how))
                << loaded << QByteArray("product_id") << int(Qt::DescendingOrder) << QStringList{"1:4", "2:5", "3:4"};
        }
    }
    void sorting()
    {
        QFETCH(bool, loaded);
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QStringList, rows);
        ProductQuantityTableModel m;
        // The counts go in as 3, 2, 1 on purpose: none of the expected orders equals the order of
        // insertion.
        fill(m, loaded, {{3, 4}, {2, 5}, {1, 4}});
        m.setSortRole(role);
        m.setSortOrder(Qt::SortOrder(order));
        // Called after both setters, so the rows checked below reflect the final pair of role and
        // order.
        m.refresh();
        QCOMPARE(shown(m), rows);
    }

    void search_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("filtered");
        for (const bool loaded : {false, true}) {
            const QString how = loaded ? " (loaded)" : " (by hand)";
            // Every word has to match, but each may match in a different field, and case is
            // ignored.
            QTest::newRow(qPrintable("two words in two fields" + how)) << loaded << "BLUE 42" << QStringList{"2:5"} << 5;
            QTest::newRow(qPrintable("a word in every row" + how))
                << loaded << "frame" << QStringList{"1:3", "2:5", "3:4"} << 12;
            // Compare with the next case: "round" finds product 1 while "oval" finds nothing, so a
            // match on custom fields stops at the first value.
            QTest::newRow(qPrintable("a custom field's value" + how)) << loaded << "oval" << QStringList{} << 0;
            QTest::newRow(qPrintable("the first custom field value" + how)) << loaded << "round" << QStringList{"1:3"} << 3;
            QTest::newRow(qPrintable("nothing matches" + how)) << loaded << "zzz" << QStringList{} << 0;
            // Blanks contain no word to look for and act like an empty search.
            QTest::newRow(qPrintable("blanks only" + how)) << loaded << "   " << QStringList{"1:3", "2:5", "3:4"} << 12;
            QTest::newRow(qPrintable("the image path is not searched" + how))
                << loaded << "secretword" << QStringList{} << 0;
        }
    }
    void search()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(int, filtered);
        ProductQuantityTableModel m;
        fill(m, loaded, {{1, 3}, {2, 5}, {3, 4}});
        m.setSearch(text);
        QCOMPARE(sorted(shown(m)), rows);
        // Searching changes the filtered total only; the full total stays 3 + 5 + 4 = 12.
        QCOMPARE(m.totalfilteredquantity(), filtered);
        QCOMPARE(m.totalquantity(), 12);
    }

    // Each count fits an int; their totals need not.
    void totalsBeyondOneCount_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<int>>("counts"); // of products 1, 2, 3
        // The int limits make each case leave the 32-bit range or cancel within it. Three times
        // the most is 6442450941, and {least, -1, least} gives -4294967297; the most beside the
        // least and 1 comes back to 0.
        const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
        const QList<QPair<const char *, QList<int>>> cases{
            {"the most beside 12", {12, most, 0}},
            {"two of the most", {most, most, 0}},
            {"three of the most", {most, most, most}},
            {"the most beside a negative", {most, -5, 12}},
            {"the least beside negatives", {least, -1, least}},
            {"the most beside the least", {most, least, 1}},
        };
        for (const bool loaded : {false, true})
            for (const auto &c : cases)
                QTest::newRow(qPrintable(QString::fromLatin1(c.first) + (loaded ? " (loaded)" : " (by hand)")))
                    << loaded << c.second;
    }
    void totalsBeyondOneCount()
    {
        QFETCH(bool, loaded);
        QFETCH(QList<int>, counts);
        QList<QPair<int, int>> rows;
        // The expected sum is kept in 64 bits as well; an int would overflow here, which is
        // undefined behaviour.
        qint64 sum = 0;
        for (int i = 0; i < counts.size(); ++i) {
            // A count of 0 is left out, so the product has no row at all and must still add
            // nothing to the sums.
            if (counts.at(i) != 0)
                rows.append({i + 1, counts.at(i)});
            sum += counts.at(i);
        }
        ProductQuantityTableModel m;
        fill(m, loaded, rows);
        QCOMPARE(m.totalquantity(), sum);
        QCOMPARE(m.totalfilteredquantity(), sum);
        if (loaded)
            QCOMPARE(m.totalorigquantity(), sum);
        // The shown rows' total: product 2 alone matches.
        m.setSearch("BLUE 42");
        QCOMPARE(m.totalfilteredquantity(), qint64(counts.at(1)));
        m.setSearch(QString());
        QCOMPARE(m.totalfilteredquantity(), sum);
        // QML reads the totals as whole numbers.
        QCOMPARE(m.property("totalquantity").toLongLong(), sum);
        // QML numbers are doubles. Sums of this size are far below 2^53, so they convert exactly
        // and can be compared for equality.
        QCOMPARE(m.property("totalfilteredquantity").toDouble(), double(sum));
    }

    // A loaded set's value totals come from prices read off the interface
    // thread, and count the edits made meanwhile.
    void loadedValueTotals()
    {
        ProductQuantityTableModel m;
        m.load(10);
        QVERIFY(m.quantityvalue().isEmpty());
        QCOMPARE(m.totalquantity(), 8);
        // This edit comes before the prices have arrived. The totals below must use 6, not the
        // loaded 5.
        m.setQuantity(2, 6);
        // QTRY_VERIFY keeps the event loop running while it waits, which the result from the other
        // thread needs in order to be delivered.
        QTRY_VERIFY(!m.quantityvalue().isEmpty());
        // Cost price times count: 6 × 2.0 for product 2 and 3 × 1.5 for product 1 make 16.5.
        QCOMPARE(m.quantityvalue().at(0).toMap().value("value").toString(), QLocale("en_gb").toCurrencyString(16.5));
        // Retail likewise: 6 × 20 + 3 × 10 = 150.
        QCOMPARE(m.quantityvalue().at(1).toMap().value("value").toString(), QLocale("nl_nl").toCurrencyString(150.0));
        // A new load drops the totals until its own prices are in.
        m.load(20);
        QVERIFY(m.quantityvalue().isEmpty());
        QTRY_VERIFY(!m.quantityvalue().isEmpty());
        // 15.0 differs from the 16.5 above, so set 10's figure cannot pass for set 20's.
        QCOMPARE(m.quantityvalue().at(0).toMap().value("value").toString(), QLocale("en_gb").toCurrencyString(15.0));
    }

    // Rows past the first page read their columns when shown; counts never
    // need the product rows; a product deleted after the load keeps its row
    // with empty columns.
    void loadedRowsReadColumnsWhenShown()
    {
        QVERIFY(exec("INSERT INTO quantities (quantity_id) VALUES (71)"));
        // The recursive query yields the ids 1000 to 1249, which is 250 products with one piece
        // each.
        QVERIFY(exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i+1 FROM n WHERE i<1249) "
                     "INSERT INTO products (product_id, title, status) SELECT i, 'P' || i, 0 FROM n"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) SELECT 71, product_id, 1 FROM "
                     "products WHERE product_id >= 1000"));
        ProductQuantityTableModel m;
        m.load(71);
        QCOMPARE(m.rowCount(), 250);
        // Waits until the background price read has finished; renaming the products table while it
        // still ran would disturb that read.
        QTRY_VERIFY(!m.quantityvalue().isEmpty());
        // With the table gone under its name, any query on products would fail. The counts
        // therefore have to come from memory.
        QVERIFY(exec("ALTER TABLE products RENAME TO products_away"));
        for (int row = 0; row < m.rowCount(); ++row) {
            QCOMPARE(cell(m, row, "quantity").toInt(), 1);
            QCOMPARE(cell(m, row, "origquantity").toInt(), 1);
        }
        QVERIFY(exec("ALTER TABLE products_away RENAME TO products"));
        // All counts are equal, so rows run by ascending id and product 1200 sits at row 200, well
        // down the list.
        QVERIFY(exec("DELETE FROM products WHERE product_id=1200"));
        // Goes from the last row upwards, so rows not yet read are asked for first and not in the
        // order a view would scroll.
        for (int row = m.rowCount() - 1; row >= 0; --row) {
            const int id = m.getProduct_id(row);
            QCOMPARE(cell(m, row, "title"), id == 1200 ? QVariant() : QVariant(QStringLiteral("P%1").arg(id)));
        }
    }

    void searchKeptAfterClear()
    {
        ProductQuantityTableModel m;
        m.setQuantity(2, 5);
        m.setSearch("blue");
        m.clearQuantities();
        m.setQuantity(1, 1);
        // A product added by hand is visible until a refresh, whatever the search says. Without
        // this call the row would still show.
        m.refresh();
        QCOMPARE(m.rowCount(), 0);
        m.setSearch("red");
        QCOMPARE(shown(m), QStringList{"1:1"});
    }

    void productFilter()
    {
        ProductQuantityTableModel m;
        m.load(10);
        QSignalSpy changed(&m, &ProductQuantityTableModel::filtermapChanged);
        m.setFiltermap({{"brand_ids", "2"}});
        // Setting an equal map again is ignored, hence the single signal below.
        m.setFiltermap({{"brand_ids", "2"}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown(m), QStringList{"2:5"});
        QCOMPARE(m.totalfilteredquantity(), 5);
        // The changed rows replace the filter's ids; none changed here and
        // the filter map is set, so nothing shows.
        m.showChanges();
        QCOMPARE(m.rowCount(), 0);
        // Clearing the map also lifts the restriction that showChanges put in place.
        m.setFiltermap({});
        QCOMPARE(m.rowCount(), 2);
    }

    // Stock age: E1 was tagged today, E2 and E3 in 2020.
    void stockAge_data()
    {
        QTest::addColumn<QVariantMap>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("filtered");
        // With an age filter the quantity cell turns into text, "matching of held". The filtered
        // total adds up the matching part, here 1.
        QTest::newRow("younger than 30 days") << QVariantMap{{"stockyoungerdays", 30}} << QStringList{"1:1 of 3"} << 1;
        QTest::newRow("older than 30 days") << QVariantMap{{"stockolderdays", 30}}
                                           << QStringList{"1:2 of 3", "2:1 of 1"} << 3;
        // The names read backwards at first: stockyoungerdate is the lower bound, since tags must
        // be younger than it, and stockolderdate is the upper bound.
        QTest::newRow("between two dates")
            << QVariantMap{{"stockyoungerdate", QDate(2019, 12, 31)}, {"stockolderdate", QDate(2021, 1, 1)}}
            << QStringList{"1:2 of 3", "2:1 of 1"} << 3;
        QTest::newRow("the older date's own day is outside")
            << QVariantMap{{"stockyoungerdate", QDate(2019, 12, 31)}, {"stockolderdate", QDate(2020, 1, 1)}}
            << QStringList{} << 0;
    }
    void stockAge()
    {
        QFETCH(QVariantMap, filter);
        QFETCH(QStringList, rows);
        QFETCH(int, filtered);
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2", "E3", "E5"});
        m.setFiltermap(filter);
        QCOMPARE(sorted(shown(m)), rows);
        QCOMPARE(m.totalfilteredquantity(), filtered);
        // The changed-rows proxy reads the text quantity as 0.
        ProductQuantityChangedFilterModel proxy;
        // These rows came from tags, so their original quantity is 0, the same as the text read as
        // a number. That is why none of them counts as changed.
        proxy.setSourceModel(&m);
        QCOMPARE(proxy.rowCount(), 0);
    }

    void changedRows()
    {
        ProductQuantityTableModel m;
        m.load(10);
        ProductQuantityChangedFilterModel proxy;
        proxy.setSourceModel(&m);
        QCOMPARE(proxy.rowCount(), 0);
        // Product 1 was loaded with 3, so 7 makes it the one row that differs from its original
        // quantity.
        m.setQuantity(1, 7);
        m.refresh();
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.data(proxy.index(0, 0), m.roleNames().key("product_id")).toInt(), 1);
        m.showChanges();
        QCOMPARE(shown(m), QStringList{"1:7"});
        // Without changes and without a filter map every row stays.
        m.setQuantity(1, 3);
        // Setting 3 again undoes the change: the comparison is with the loaded count, not with
        // whether an edit took place.
        m.showChanges();
        QCOMPARE(m.rowCount(), 2);
    }

    void handEdits()
    {
        ProductQuantityTableModel m;
        m.load(10);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        // Product 3 is not in set 10, so the first increase creates its row, at the end and with
        // an original quantity of 0.
        m.increaseQuantity(3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(shown(m).last(), QString("3:1"));
        QCOMPARE(cell(m, 2, "origquantity").toInt(), 0);
        // Decreasing this added product to 0 removes its row at once, whereas setQuantity to 0
        // further down leaves it standing.
        m.decreaseQuantity(3);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.getQuantity(3), 0);
        QCOMPARE(m.totalquantity(), 8);
        m.increaseQuantity(3);
        QCOMPARE(shown(m).last(), QString("3:1"));
        // Zero stays visible until the next refresh; negatives are kept.
        m.setQuantity(3, 0);
        QCOMPARE(shown(m).last(), QString("3:0"));
        m.setQuantity(2, -2);
        // 3 for product 1, 0 for product 3 and -2 for product 2 make 1. Negative counts take part
        // in the total.
        QCOMPARE(m.totalquantity(), 1);
        // The refresh drops the row at 0 but keeps the one at -2: the test is for zero, not for
        // positive.
        m.refresh();
        QCOMPARE(sorted(shown(m)), (QStringList{"1:3", "2:-2"}));
        // Refused ids, deleted products, rows outside the view.
        m.increaseQuantity(0);
        // None of the next six calls may change a count or add a row: id 0, the deleted product 4,
        // the unknown product 99, and row numbers just before and just after the view.
        m.setQuantity(0, 4);
        m.setQuantity(4, 4);
        m.increaseQuantity(99);
        m.setRowQuantity(-1, 5);
        m.setRowQuantity(m.rowCount(), 5);
        QCOMPARE(m.totalquantity(), 1);
        // Row numbers refer to the current view, so the product id is read back through the same
        // row instead of being assumed.
        m.setRowQuantity(0, 6);
        QCOMPARE(m.getQuantity(m.getProduct_id(0)), 6);
    }

    void clearQuantity()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2", "E4"});
        m.setSearch("blue");
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        m.clearQuantity(1); // hidden by the search
        // Product 1 has no visible row, so no removal may be announced. Its count and its tags E1
        // and E2 go all the same.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(m.getTags(), QStringList{"E4"});
        QCOMPARE(m.totalquantity(), 1);
        // Its tags count again.
        m.addTags({"E1"});
        // Had clearing left E1 in the tag list, this scan would be taken as a repeat and the count
        // would stay 0.
        QCOMPARE(m.getQuantity(1), 1);
    }

    void totalsAndValues()
    {
        ProductQuantityTableModel m;
        QSignalSpy values(&m, &ProductQuantityTableModel::quantityvalueChanged);
        m.calcTotals();
        QCOMPARE(values.count(), 1);
        // Even an empty table lists one entry for the cost price and one per price group, each at
        // zero.
        QCOMPARE(m.quantityvalue().size(), 2);
        QCOMPARE(m.quantityvalue().at(0).toMap().value("value").toString(), QLocale("en_gb").toCurrencyString(0.0));
        m.setQuantity(2, 3);
        m.setQuantity(3, 1);
        const QVariantMap cost = m.quantityvalue().at(0).toMap();
        const QVariantMap retail = m.quantityvalue().at(1).toMap();
        QCOMPARE(cost.value("title").toString(), QString("Total Value (Cost Price)"));
        // 3 × 2.0 for product 2 plus 1 × 3.0 for product 3 gives 9.
        QCOMPARE(cost.value("value").toString(), QLocale("en_gb").toCurrencyString(9.0));
        QCOMPARE(retail.value("title").toString(), QString("Total Value (Retail)"));
        // Only product 2 contributes here, 3 × 20. The price group has its own currency and
        // locale, separate from the cost price.
        QCOMPARE(retail.value("value").toString(), QLocale("nl_nl").toCurrencyString(60.0));
        QCOMPARE(cell(m, 0, "price").toString(), QLocale("en_gb").toCurrencyString(2.0));
        QCOMPARE(cell(m, 0, "pricegroup5").toString(), QLocale("nl_nl").toCurrencyString(20.0));
    }

    void plainLists()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2"});
        m.setQuantity(3, 3);
        // A row at 0 is left out of the exported list, which therefore has two entries, not three.
        m.setQuantity(5, 0);
        const QVariantList list = m.quantitylist();
        QCOMPARE(list.size(), 2);
        ProductQuantityTableModel other;
        other.setQuantitylist(list);
        QCOMPARE(sorted(shown(other)), (QStringList{"1:2", "3:3"}));
        // The list carries plain counts. Product 1's two pieces came from tags, but the receiving
        // table knows no EPCs, so scanning E1 there would count it once more.
        QVERIFY(other.getTags().isEmpty());
        QCOMPARE(other.totalorigquantity(), 0);
    }

    void desiredAndFulfillable()
    {
        ProductQuantityTableModel m;
        m.setQuantity(1, 3);
        m.setQuantity(2, 3);
        m.setQuantity(3, 3);
        QSignalSpy desiredChanged(&m, &ProductQuantityTableModel::desiredproductsChanged);
        const QVariantList desired{QVariantMap{{"product_id", 1}, {"quantity", 5}},
                                   QVariantMap{{"product_id", 2}, {"quantity", 2}},
                                   QVariantMap{{"product_id", 9}, {"quantity", 4}}};
        m.setDesiredproducts(desired);
        // Unlike the filter map, an identical list is announced again, so the signal count is 2.
        m.setDesiredproducts(desired);
        QCOMPARE(desiredChanged.count(), 2);
        // Only wanted products show; product 9 is wanted but not held.
        QCOMPARE(sorted(shown(m)), (QStringList{"1:3", "2:3"}));
        QCOMPARE(cell(m, 0, "desiredquantity").isValid(), true);
        QStringList got;
        for (const QVariant &v : m.fulfillable())
            got << QStringLiteral("%1:%2").arg(v.toMap().value("product_id").toInt()).arg(v.toMap().value("quantity").toInt());
        // The smaller of held and wanted: product 1 has 3 of 5, product 2 needs 2 of 3. Product 9
        // would come to 0 and is left out, as is product 3, which nobody asked for.
        QCOMPARE(got, (QStringList{"1:3", "2:2"}));
    }

    void moreThanInStock_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("more");
        QTest::newRow("within the shop's 3") << 1 << 3 << false;
        // Being equal to the stock is still allowed; the answer turns true from one piece above
        // it.
        QTest::newRow("above the shop's 3") << 1 << 4 << true;
        QTest::newRow("a product the shop lacks") << 3 << 1 << true;
    }
    void moreThanInStock()
    {
        QFETCH(int, product);
        QFETCH(int, quantity);
        QFETCH(bool, more);
        ProductQuantityTableModel m;
        // An empty table asks for nothing, so it cannot exceed the stock.
        QVERIFY(!m.moreThanInStock());
        m.setQuantity(product, quantity);
        QCOMPARE(m.moreThanInStock(), more);
    }

    void addTags_data()
    {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one tag three times") << QStringList{"E1", "E1", "E1"} << QStringList{"1:1"};
        QTest::newRow("two products") << QStringList{"E1", "E2", "E4"} << QStringList{"1:2", "2:1"};
        // No count rises for these four, yet all of them enter the tag list, which the unique
        // comparison in the test checks.
        QTest::newRow("unregistered, retired, deleted") << QStringList{"E9", "E6", "E7", "E8"} << QStringList{};
        QTest::newRow("not hexadecimal") << QStringList{"E1') OR ('1'='1"} << QStringList{};
    }
    void addTags()
    {
        QFETCH(QStringList, batch);
        QFETCH(QStringList, rows);
        ProductQuantityTableModel m;
        m.addTags(batch);
        QCOMPARE(sorted(shown(m)), rows);
        // Every new EPC is recorded as added, resolved or not.
        QStringList unique = batch;
        unique.removeDuplicates();
        QCOMPARE(sorted(m.getTags()), sorted(unique));
        // For batches without a row this reads a missing cell, and an invalid QVariant also
        // converts to 0, so the check holds in every case.
        QCOMPARE(cell(m, 0, "origquantity").toInt(), 0);
    }

    // A repeated batch ends before the database: with the tag tables gone
    // it still changes nothing and runs no totals step.
    void seenBatchSkipsDatabase()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2", "E9"});
        // Any lookup of a tag would now fail. E9 matters in the repeated batch: it never resolved
        // to a product, but it is remembered like the others and not looked up again.
        QVERIFY(exec("ALTER TABLE transponders RENAME TO transponders_away"));
        QSignalSpy totals(&m, &ProductQuantityTableModel::quantityvalueChanged);
        m.addTags({"E2", "E1", "E9", "E1"});
        // The name is restored before the checks, so a failing comparison does not leave the table
        // renamed.
        QVERIFY(exec("ALTER TABLE transponders_away RENAME TO transponders"));
        QCOMPARE(totals.count(), 0);
        QCOMPARE(m.totalquantity(), 2);
    }

    // Adding and removing the same tags balances, with repeated joins too.
    void addRemoveBalances()
    {
        ProductQuantityTableModel m;
        m.load(10);
        const QStringList epcs{"E2", "E3", "E5"};
        m.addTags(epcs);
        // Three tags, three pieces: 8 + 3 = 11. A join that returned a tag twice would count it
        // twice and show up here.
        QCOMPARE(m.totalquantity(), 11);
        m.removeTags(epcs);
        QCOMPARE(m.getQuantity(1), 3);
        QCOMPARE(m.getQuantity(2), 5);
        QCOMPARE(m.totalquantity(), 8);
    }

    void removeTags()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1", "E2"});
        QSignalSpy totals(&m, &ProductQuantityTableModel::quantityvalueChanged);
        // E9 is not held, so the batch ends early, without the totals step.
        m.removeTags({"E9"});
        QCOMPARE(totals.count(), 0);
        // The repeated EPC takes off one piece, not two.
        m.removeTags({"E1", "E1"});
        QCOMPARE(m.getQuantity(1), 1);
        m.removeTags({"E2"});
        // At 0 the row stays until the next refresh.
        QCOMPARE(shown(m), QStringList{"1:0"});
        m.refresh();
        QCOMPARE(m.rowCount(), 0);
        // Removing a tag also forgets it, so the same EPC can be added again.
        m.addTags({"E1"});
        QCOMPARE(m.getQuantity(1), 1);
        // A count lowered by hand can go below 0.
        m.setQuantity(1, 0);
        // setQuantity changed the count to 0 but left E1 in the tag list. Removing E1 still takes
        // off its piece, hence -1.
        m.removeTags({"E1"});
        QCOMPARE(m.getQuantity(1), -1);
    }

    void hiddenAndNewRows()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1"});
        m.setSearch("zzz");
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.addTags({"E2"});
        // The changed product has no visible row, so there is no index to report. The count rises
        // to 2 nonetheless.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m.getQuantity(1), 2);
        // A new product shows at the end until the next refresh.
        m.addTags({"E4"});
        QCOMPARE(shown(m), QStringList{"2:1"});
        // E4's product was shown although it does not match "zzz"; the refresh applies the search
        // to it.
        m.refresh();
        QCOMPARE(m.rowCount(), 0);
    }

    void barcodes()
    {
        ProductQuantityTableModel m;
        m.addBarcode("5000000000011");
        // A barcode names a product, not a single piece, so each scan counts. The same EPC scanned
        // twice would count once.
        m.addBarcode("5000000000011");
        QCOMPARE(m.getQuantity(1), 2);
        // Two live products share this GTIN: the lower id is taken.
        m.addBarcode("5000000000028");
        QCOMPARE(m.getQuantity(2), 1);
        QCOMPARE(m.getQuantity(5), 0);
        QSignalSpy totals(&m, &ProductQuantityTableModel::quantityvalueChanged);
        m.addBarcode("5000000000042"); // deleted product
        m.addBarcode("' OR 1=1 --");
        // Both barcodes find no live product and leave the counts alone, but the totals step still
        // runs for each, unlike a repeated tag batch.
        QCOMPARE(totals.count(), 2);
        QCOMPARE(m.totalquantity(), 3);
        QVERIFY(m.getTags().isEmpty());
    }

    void debugAddTags_data()
    {
        QTest::addColumn<bool>("debugmode");
        QTest::addColumn<int>("added");
        QTest::newRow("debug mode off") << false << 0;
        QTest::newRow("debug mode on") << true << 1;
    }
    void debugAddTags()
    {
        QFETCH(bool, debugmode);
        QFETCH(int, added);
        setSetting("debugmode", debugmode);
        ProductQuantityTableModel m;
        m.debugAddTags();
        // With debug mode on, one call adds a single tag; with it off the call does nothing.
        QCOMPARE(m.getTags().size(), added);
    }

    void loadStockByAge_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("this week") << "Less than 1 week old" << QStringList{"1:1", "2:1"};
        QTest::newRow("over a year") << "More than 1 year old" << QStringList{"1:1"};
        // A label that is not recognised applies no age limit. The counts are the set's live tags,
        // not its stored totals of 3 and 5.
        QTest::newRow("any other label") << "All" << QStringList{"1:2", "2:1"};
    }
    void loadStockByAge()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, rows);
        // The shop also holds E2 (2020) live.
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (10, 12, 0)"));
        ProductQuantityTableModel m;
        // This row must be gone after the load, which replaces the contents instead of adding to
        // them.
        m.setQuantity(3, 9);
        m.loadStockByAge(1, group);
        QCOMPARE(sorted(shown(m)), rows);
    }

    void loadFilteredStockByAge_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("rows");
        const QDate today = QDate::currentDate(); // pi.created is UTC; a day either side covers it
        QTest::newRow("today's tags") << today.addDays(-1) << today.addDays(2) << QStringList{"1:1", "2:1"};
        // The range includes its start day and excludes its end day. E2 dates from 1 January 2020,
        // so ending on that day misses it, while the next row, which starts on it, finds it.
        QTest::newRow("end day excluded") << QDate(2019, 1, 1) << QDate(2020, 1, 1) << QStringList{};
        QTest::newRow("start day included") << QDate(2020, 1, 1) << QDate(2020, 1, 2) << QStringList{"1:1"};
        // An invalid date gives an empty table, not a range that is open on one side.
        QTest::newRow("invalid date") << QDate() << today.addDays(2) << QStringList{};
    }
    void loadFilteredStockByAge()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, rows);
        // E2 is put into set 20 this time, while the other tags sit in set 10: the call names no
        // location, and tags from both sets are found.
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (20, 12, 0)"));
        ProductFilterModel filter;
        ProductQuantityTableModel m;
        m.loadFilteredStockByAge(&filter, start, end);
        QCOMPARE(sorted(shown(m)), rows);
    }

    void transfersAndExistingSets()
    {
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (50, 2, 2), (51, 2, 3), (51, 3, 1), "
                     "(52, 3, 7)"));
        // the third request is cancelled: its sets count nowhere
        QVERIFY(exec("INSERT INTO stocktransferrequests (stocktransfer_id, requestedquantity_id, acceptedquantity_id, status) "
                     "VALUES (8, 50, 51, 0), (8, 51, 0, 0), (8, 52, 52, 1)"));
        ProductQuantityTableModel m;
        m.load(10);
        m.loadStockTransferRequested(8);
        // Sets 50 and 51 were requested, so product 2 has 2 + 3 = 5 and product 3 has 1. The
        // cancelled request's 7 would make product 3 show 8.
        QCOMPARE(sorted(shown(m)), (QStringList{"2:5", "3:1"}));
        // The rows were replaced, but the model still reports the id of the set loaded before.
        QCOMPARE(m.quantity_id(), 10);
        QVERIFY(m.getTags().isEmpty());
        m.loadStockTransferAccepted(8);
        // Only set 51 was accepted; the second request has 0 for its accepted set and adds
        // nothing.
        QCOMPARE(sorted(shown(m)), (QStringList{"2:3", "3:1"}));
        // This call adds to what is shown, where the two loads above replace it: 3 + 3 and 1 + 1.
        m.addFromExistingQuantity(51);
        QCOMPARE(sorted(shown(m)), (QStringList{"2:6", "3:2"}));
        QCOMPARE(m.totalorigquantity(), 0);
    }

    void loadFromJson()
    {
        ProductQuantityTableModel m;
        m.addTags({"E1"});
        // Three things are mixed on purpose: ids as text, an id as a number, and product 2 twice
        // with different quantities.
        QJsonArray array{QJsonObject{{"product_id", "2"}, {"quantity", 4}, {"title", "Blue frame"}},
                         QJsonObject{{"product_id", 7}, {"quantity", 1}},
                         QJsonObject{{"product_id", "2"}, {"quantity", 6}}};
        m.loadFromJson(array);
        // Rows keep the order of the array. The numeric 7 is read as id 0, and both rows of
        // product 2 show 6, as the later entry replaces the earlier count.
        QCOMPARE(shown(m), (QStringList{"2:6", "0:1", "2:6"}));
        QCOMPARE(cell(m, 0, "origquantity").toInt(), 6);
        // The title in the JSON is not taken over.
        QVERIFY(!cell(m, 0, "title").isValid());
        // The tag list survives this load, although product 1's row does not.
        QCOMPARE(m.getTags(), QStringList{"E1"});
        // Product 2 counts once even though it is shown twice: 6 + 1 = 7.
        QCOMPARE(m.totalquantity(), 7);
        // No in-stock count: any positive quantity is more than in stock.
        QVERIFY(m.moreThanInStock());
        // Clearing a product shown twice takes both rows.
        m.clearQuantity(2);
        QCOMPARE(shown(m), QStringList{"0:1"});
        QCOMPARE(m.totalquantity(), 1);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, or its
// meta-object code would be missing when linking.
RAVEL_TEST_MAIN(TestProductQuantityTable)
#include "tst_productquantitytable.moc"
