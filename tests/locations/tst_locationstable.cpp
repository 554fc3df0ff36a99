// The desktop locations table: summary rows, the device's own location,
// order, grouping, type flags, search words and excluded ids.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/locations/locationstablemodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

namespace {

// Checks which rows LocationsTableModel shows and in what order, by comparing the list of titles
// after its flags, search text or excluded ids are set. The rows are chosen for the edge cases:
// two titles that differ only in case, one that starts with a digit and has status 1, and one of
// each further type. The flags and the search text act without a reset(), while excluded ids wait
// for one.
const char *kFixture = R"SQL(
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom');
INSERT INTO addresses (address_id, address1, city, country_code) VALUES (1, '1 High Street', 'London', 'GB');
INSERT INTO locations (location_id, title, type, address_id, contactname, status) VALUES
  (1, 'bath Shop', 'STORE', 1, 'Ann', 0),
  (2, 'Bath shop', 'STORE', 0, '', 0),
  (3, '24 Hour Store', 'STORE', 0, '', 1),
  (4, 'Acme Frames', 'SUPPLIER', 0, 'O''Neill', 0),
  (5, 'Warehouse', 'OTHER', 0, '', 0),
  (6, 'Head Office', 'GLOBAL', 0, '', 0),
  (7, 'Abbey', 'STORE', 0, '', 0);
)SQL";

QStringList titles(const LocationsTableModel &m)
{
    QStringList out;
    // Reads the titles in row order, through the role number and not by name, so the result shows
    // both content and sorting.
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i, 0), Qt::UserRole + 3).toString();
    return out;
}

} // namespace

class TestLocationsTable : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }

    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // Makes Abbey the device's own location; its title then carries "(THIS LOCATION)" and it
        // comes before the other stores.
        m_app->setLocation_id(7);
    }

    void emptyTable()
    {
        // The two summary rows come from the model and not from the table, so they remain when the
        // table is empty.
        QVERIFY(SqlTest::exec("DELETE FROM locations"));
        LocationsTableModel m;
        QCOMPARE(titles(m), (QStringList{"<b>ALL STORES</b>", "<b>IN TRANSIT</b>"}));
        QCOMPARE(m.get(1).value("address2").toString(), QStringLiteral("Currently In Transit"));
        QCOMPARE(m.get(0).value("location_id").toInt(), -1);
        QCOMPARE(m.columnCount(), 20);
        // Cells answer to the model's own roles; the standard display role gives an invalid value.
        QVERIFY(!m.data(m.index(0, 0), Qt::DisplayRole).isValid());
        // Rows 0 and 1 exist, so 2 and -1 lie just outside on either side and give an empty map.
        QVERIFY(m.get(2).isEmpty());
        QVERIFY(m.get(-1).isEmpty());
    }

    void views_data()
    {
        QTest::addColumn<bool>("stores");
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // digits before the summary rows; case ignored; titles equal but for case in
        // the reverse of the query's order (which puts "Bath shop" first)
        QTest::newRow("grouped") << true << true << true << "" << QStringList{
            "24 Hour Store", "<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "Abbey (THIS LOCATION)", "bath Shop", "Bath shop",
            "Acme Frames"};
        // Without grouping, suppliers are sorted in among the stores and the GLOBAL location
        // appears. Warehouse, of type OTHER, is in neither view.
        QTest::newRow("interleaved with global") << true << true << false << "" << QStringList{
            "24 Hour Store", "<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "Abbey (THIS LOCATION)", "Acme Frames", "bath Shop",
            "Bath shop", "Head Office"};
        // The summary rows go away together with the stores.
        QTest::newRow("suppliers only") << false << true << true << "" << QStringList{"Acme Frames"};
        QTest::newRow("none") << false << false << true << "" << QStringList();
        // Each word must match, but in any column: "bath" is in the title and "london" in the
        // city. "Bath shop" has no address and drops out. The double space adds no empty word, and
        // the summary rows stay whatever the search.
        QTest::newRow("two words, two columns") << true << true << true << "bath  london"
                                                << QStringList{"<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "bath Shop"};
        QTest::newRow("quote is literal") << true << true << true << "O'Neill"
                                          << QStringList{"<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "Acme Frames"};
        // The suffix is not part of the stored title, so Abbey does not match its own displayed
        // text.
        QTest::newRow("suffix not searched") << true << true << true << "THIS LOCATION"
                                             << QStringList{"<b>ALL STORES</b>", "<b>IN TRANSIT</b>"};
    }

    void views()
    {
        QFETCH(bool, stores);
        QFETCH(bool, suppliers);
        QFETCH(bool, grouped);
        QFETCH(QString, search);
        LocationsTableModel m;
        m.setShowStores(stores);
        m.setShowSuppliers(suppliers);
        m.setGroupresults(grouped);
        m.setSearchstring(search);
        QTEST(titles(m), "expected");
    }

    void excludedAppliesAtReset()
    {
        LocationsTableModel m;
        m.setExcluded({"7", "1) OR (1=1", "4"});
        // Still the two summary rows, four stores and one supplier. After reset() ids 7 and 4 are
        // gone, and the entry that is not a plain number excludes nothing, so location 1 stays.
        QCOMPARE(m.rowCount(), 7);
        m.reset();
        QCOMPARE(titles(m), (QStringList{"24 Hour Store", "<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "bath Shop", "Bath shop"}));
    }

    void rowWithAddress()
    {
        LocationsTableModel m;
        // indexOf() compares case here, so it finds location 1 and not its near twin "Bath shop".
        const QVariantMap row = m.get(titles(m).indexOf("bath Shop"));
        QCOMPARE(row.value("city").toString(), QStringLiteral("London"));
        QCOMPARE(row.value("country").toString(), QStringLiteral("United Kingdom"));
        QCOMPARE(row.size(), 20);
        QCOMPARE(m.get(titles(m).indexOf("Bath shop")).value("city").toString(), QString());
    }
};

RAVEL_TEST_MAIN(TestLocationsTable)
#include "tst_locationstable.moc"
