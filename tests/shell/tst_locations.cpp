// The location record and list that the shell's pages use.

#include "common/testenv.h"
#include "models/locations/locationmodel.h"
#include "models/locations/locationsmodel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>

// Checks the location list and the single location record against a small seeded database.
// initTestCase() fills that database once and no later case saves to it, so the expected titles,
// rows and ids follow from the four locations inserted there. The list cases build a new model,
// set its filters and compare titles() in row order, while the record cases set an id and look at
// what was loaded.
class TestLocations : public QObject
{
    Q_OBJECT

    static QStringList titles(const LocationsModel &m)
    {
        QStringList out;
        for (int i = 0; i < m.count(); ++i)
            out << m.title(i);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The tables have to exist before this runs. Location 2 points at address 0, which is not
        // inserted, and location 4 has status 1, yet both are expected in the unfiltered list. The
        // doubled quote is SQL escaping for O'Brien.
        QVERIFY(TestEnv::execScript(QString(), R"SQL(
            INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), ('IE', 'Ireland');
            INSERT INTO addresses (address_id, address1, city, country_code) VALUES
              (1, '1 High Street', 'London', 'GB'), (2, '9 Quay Road', 'Dublin', 'IE');
            INSERT INTO locations (location_id, title, type, address_id, quantity_id, contactname, status) VALUES
              (1, 'Kensington Shop', 'STORE', 1, 11, 'Ann', 0),
              (2, 'Central Warehouse', 'OTHER', 0, 12, '', 0),
              (3, 'Frames Ltd', 'SUPPLIER', 2, 13, 'O''Brien', 0),
              (4, 'Abbey Shop', 'STORE', 2, 14, '', 1);
        )SQL"));
    }

    void listsByTypeThenTitle()
    {
        LocationsModel m;
        // Types sort as text, OTHER before STORE before SUPPLIER, and titles sort within a type,
        // so Abbey Shop (id 4) precedes Kensington Shop (id 1).
        QCOMPARE(titles(m), (QStringList{"Central Warehouse", "Abbey Shop", "Kensington Shop", "Frames Ltd"}));
        const QHash<int, QByteArray> roles = m.roleNames();
        QVERIFY(roles.values().contains("title"));
        QVERIFY(roles.values().contains("city"));
        QVERIFY(roles.values().contains("country"));
    }

    void accessorsOutsideTheRows()
    {
        LocationsModel m;
        QCOMPARE(m.location_id(0), 2);
        QCOMPARE(m.location_id(-1), 0);
        QCOMPARE(m.location_id(m.count()), 0);
        QCOMPARE(m.getLocationID(3), 3);
        QCOMPARE(m.title(99), QString());
        QCOMPARE(m.indexOf(1), 2);
        // An unknown id gives 0, which is also the row of Central Warehouse, so a caller cannot
        // tell "not found" from the first row by this result.
        QCOMPARE(m.indexOf(424242), 0);
    }

    void filters_data()
    {
        QTest::addColumn<bool>("stores");
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("stores") << true << false << "" << QStringList() << QStringList{"Abbey Shop", "Kensington Shop"};
        QTest::newRow("suppliers") << false << true << "" << QStringList() << QStringList{"Frames Ltd"};
        // With both flags off just the OTHER location remains; with both on, as in the rows below,
        // it is listed beside the stores and suppliers.
        QTest::newRow("others") << false << false << "" << QStringList() << QStringList{"Central Warehouse"};
        // Words are split on any run of spaces and must all match, though in different columns:
        // "shop" fits two titles, but Abbey Shop is in Dublin, so London leaves one.
        QTest::newRow("two words, two columns") << true << true << "  shop   london " << QStringList()
                                                << QStringList{"Kensington Shop"};
        QTest::newRow("quote is literal") << true << true << "O'Brien" << QStringList() << QStringList{"Frames Ltd"};
        QTest::newRow("country") << true << true << "ireland" << QStringList() << QStringList{"Abbey Shop", "Frames Ltd"};
        QTest::newRow("excluded") << true << true << "" << QStringList{"2", "4"} << QStringList{"Kensington Shop", "Frames Ltd"};
        // An entry that is not a number must not reach the query as SQL; it drops out and the four
        // rows stay.
        QTest::newRow("excluded junk ignored") << true << true << "" << QStringList{"1) OR (1=1"} << QStringList{
            "Central Warehouse", "Abbey Shop", "Kensington Shop", "Frames Ltd"};
    }

    void filters()
    {
        QFETCH(bool, stores);
        QFETCH(bool, suppliers);
        QFETCH(QString, search);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, expected);
        LocationsModel m;
        m.setShowStores(stores);
        m.setShowSuppliers(suppliers);
        m.search(search);
        // The spy starts after the other setters, so it counts the signal of setExcluded() alone.
        // One is expected even where the list passed is empty.
        QSignalSpy changed(&m, &LocationsModel::excludedChanged);
        m.setExcluded(excluded);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(titles(m), expected);
    }

    void recordLoads_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("loadedId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("quantity");
        QTest::newRow("row") << 1 << 1 << "Kensington Shop" << 11;
        // Ids -1 and -2 have no row in the seeded table; the record supplies their titles itself
        // and uses the same number as quantity id.
        QTest::newRow("in stores") << -1 << -1 << "In Stores" << -1;
        QTest::newRow("in transit") << -2 << -2 << "In Transit" << -2;
        QTest::newRow("missing") << 999 << 0 << "" << 0;
    }

    void recordLoads()
    {
        QFETCH(int, id);
        QFETCH(int, loadedId);
        QFETCH(QString, title);
        QFETCH(int, quantity);
        LocationModel m;
        m.setLocation_id(id);
        QCOMPARE(m.location_id(), loadedId);
        QCOMPARE(m.title(), title);
        QCOMPARE(m.quantity_id(), quantity);
        // STORE is also the type left when id 999 finds nothing and the id falls back to 0.
        QCOMPARE(m.type(), QString("STORE"));
        QVERIFY(!m.unsavedchanges());
    }

    void autoloadOff()
    {
        LocationModel m;
        m.setAutoload(false);
        m.setLocation_id(1);
        QCOMPARE(m.title(), QString());
        QVERIFY(m.unsavedchanges());
        // Turning autoload back on loads the id that was set while it was off; until then the
        // record holds just the id and counts as unsaved.
        m.setAutoload(true);
        QCOMPARE(m.title(), QString("Kensington Shop"));
        QCOMPARE(LocationModel::getQuantity_id(3), 13);
        QCOMPARE(LocationModel::getQuantity_id(77), 0);
    }
};

RAVEL_TEST_MAIN(TestLocations)
#include "tst_locations.moc"
