// The location record with its address and country, and the country list.

#include "common/testenv.h"
#include "models/locations/addressmodel.h"
#include "models/locations/countriesmodel.h"
#include "models/locations/locationmodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QLocale>
#include <QSignalSpy>

namespace {

// Checks how LocationModel loads and saves a location together with its AddressModel and that
// address's country, and how CountriesModel searches and indexes the country list. Location 1 has
// an address and a quantity set, 2 has neither, and 3 is deleted but still holds its title.
// Changes flow upwards from the address to the location's unsaved flag, and LocationModel::save()
// ends in either saveSuccessful or saveFailed with a message. The tests listen to those signals
// and then read the tables with SQL. The default locale is shared state here, since it picks the
// country of a new address.
const char *kFixture = R"SQL(
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), ('IE', 'Ireland'), ('CI', 'Côte d''Ivoire');
INSERT INTO addresses (address_id, address1, city, country_code) VALUES (1, '1 High Street', 'London', 'GB');
INSERT INTO quantities (quantity_id, owner) VALUES (11, 'location');
INSERT INTO locations (location_id, title, type, address_id, quantity_id, contactname, status) VALUES
  (1, 'Kensington Shop', 'STORE', 1, 11, 'Ann', 0),
  (2, 'Frames Ltd', 'SUPPLIER', 0, 0, '', 0),
  (3, 'Old Shop', 'OTHER', 0, 0, '', 1);
)SQL";

using SqlTest::number;

} // namespace

class TestLocationRecord : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        // Must come before the models are built: the GB that new addresses start with, and
        // defaultIndex(), depend on this locale and not on the machine's.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_app = new AppSettings;
    }

    void cleanupTestCase() { delete m_app; }

    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // saveNewLocation() expects this 5 in createdby.
        StockTest::setUser(m_app, 5);
    }

    void loads_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("location_id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("quantity_id");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::newRow("row") << 1 << 1 << "Kensington Shop" << "STORE" << 11 << "London" << "United Kingdom";
        QTest::newRow("supplier without address") << 2 << 2 << "Frames Ltd" << "SUPPLIER" << 0 << "" << "";
        // Ids -1 and -2 have no row in the fixture; the model supplies their titles itself and
        // uses the same negative number as the quantity_id.
        QTest::newRow("in stores") << -1 << -1 << "In Stores" << "STORE" << -1 << "" << "";
        QTest::newRow("in transit") << -2 << -2 << "In Transit" << "STORE" << -2 << "" << "";
        // An id that is not found leaves location_id at 0, not at 99, with the type back at STORE.
        QTest::newRow("missing") << 99 << 0 << "" << "STORE" << 0 << "" << "";
        QTest::newRow("zero") << 0 << 0 << "" << "STORE" << 0 << "" << "";
    }

    void loads()
    {
        QFETCH(int, id);
        LocationModel m;
        m.load(1); // start from a full record, so a load must empty it
        m.load(id);
        QTEST(m.location_id(), "location_id");
        QTEST(m.title(), "title");
        QTEST(m.type(), "type");
        QTEST(m.quantity_id(), "quantity_id");
        QTEST(m.address()->city(), "city");
        QTEST(m.address()->countryModel()->countryName(), "country");
        // Only location 1 has a contact name, so after any other load "Ann" would be a leftover of
        // the first load(1).
        QCOMPARE(m.contactName(), id == 1 ? QStringLiteral("Ann") : QString());
        QVERIFY(!m.unsavedchanges());
    }

    void unsavedFlags()
    {
        LocationModel m;
        m.setLocation_id(1);
        QVERIFY(!m.unsavedchanges());
        // The edit is made on the address alone, yet it has to raise the flag of the location that
        // owns it.
        m.address()->setCity(QStringLiteral("Leeds"));
        QVERIFY(m.unsavedchanges());
        QVERIFY(m.address()->save());
        QVERIFY(!m.address()->unsavedchanges());
        QVERIFY(m.unsavedchanges()); // a saved address never clears the location's flag
    }

    void countryOfAddress()
    {
        AddressModel fresh;
        QCOMPARE(fresh.country_code(), QStringLiteral("GB"));
        QCOMPARE(fresh.countryModel()->countryName(), QStringLiteral("United Kingdom"));

        // A code with no row in countries empties the country model; it does not keep the earlier
        // GB. The save below is then refused for want of a country.
        fresh.setCountry_code(QStringLiteral("ZZ"));
        QCOMPARE(fresh.countryModel()->countryCode(), QString());
        QCOMPARE(fresh.countryModel()->countryName(), QString());
        QSignalSpy failed(&fresh, &AddressModel::saveFailed);
        QVERIFY(!fresh.save());
        // The first value(0) is the first emission, the second its first argument. With no
        // emission, value() yields an empty default, so the comparison fails without reading out
        // of range.
        QCOMPARE(failed.value(0).value(0).toString(), QStringLiteral("Address was missing a country"));
        QCOMPARE(fresh.lastError(), QStringLiteral("Address was missing a country"));

        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        // The locale is read while the model is built, so it is switched just around this line. It
        // goes back before the comparison, because a failing QCOMPARE returns at once and would
        // leave fr_FR set for later tests. The fixture has no row for France, so no country is
        // chosen.
        AddressModel french;
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        QCOMPARE(french.countryModel()->countryCode(), QString());
    }

    void saveNewLocation()
    {
        LocationModel m;
        m.load(0);
        m.setTitle(QStringLiteral("Leeds Shop"));
        // After load(0) the address has no country, unlike a newly built AddressModel, so one has
        // to be set or the save is refused.
        m.address()->setCountry_code(QStringLiteral("IE"));
        m.address()->setCity(QStringLiteral("Cork"));
        QSignalSpy ok(&m, &LocationModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        // 3 is the highest id in the fixture.
        QVERIFY(m.location_id() > 3);
        QVERIFY(!m.unsavedchanges());
        // Kept for the second save, which must reuse this quantity set and not create another.
        const int set = m.quantity_id();
        QCOMPARE(number("SELECT COUNT(*) FROM quantities WHERE quantity_id = ? AND owner = 'location'", {set}), 1);
        QCOMPARE(number("SELECT quantity_id FROM locations WHERE location_id = ?", {m.location_id()}), set);
        QCOMPARE(number("SELECT createdby FROM locations WHERE location_id = ?", {m.location_id()}), 5);
        // The join goes through address_id, so it finds the row only if the location stored the id
        // of its newly saved address. 'Cork' and 'IE' joined give "CorkIE".
        QCOMPARE(SqlTest::scalar("SELECT a.city || a.country_code FROM locations l JOIN addresses a USING (address_id) "
                                 "WHERE l.location_id = ?",
                                 {m.location_id()})
                     .toString(),
                 QStringLiteral("CorkIE"));

        // a second save keeps the set and the row
        m.setContactName(QStringLiteral("Bo"));
        m.save();
        QCOMPARE(ok.count(), 2);
        QCOMPARE(m.quantity_id(), set);
        // Set 11 from the fixture plus the one made by the first save; likewise three fixture
        // locations plus one make 4 below.
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM locations"), 4);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("no title") << 0 << "" << "GB" << "" << "Please specify a location name";
        // Titles are unique across types: 'Frames Ltd' belongs to a supplier and still blocks a
        // new location.
        QTest::newRow("title of another type") << 0 << "Frames Ltd" << "GB" << "" << "A location with this name already exists";
        // Deleted locations keep their titles reserved, here against renaming location 1.
        QTest::newRow("title of a deleted one") << 1 << "Old Shop" << "GB" << "" << "A location with this name already exists";
        QTest::newRow("no country") << 0 << "New" << "" << "" << "Address was missing a country";
        QTest::newRow("address write fails") << 0 << "New" << "GB" << "BEFORE INSERT ON addresses"
                                             << "Address was unable to be saved to the database";
        QTest::newRow("location insert fails") << 0 << "New" << "GB" << "BEFORE INSERT ON locations"
                                               << "The location was unable to be saved to the database";
        // Needs id 1, because only an existing location is saved with an UPDATE; the insert case
        // above starts from id 0.
        QTest::newRow("location update fails") << 1 << "Renamed" << "GB" << "BEFORE UPDATE ON locations"
                                               << "The location was unable to be saved to the database";
    }

    void saveRefusals()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, country);
        QFETCH(QString, trigger);
        LocationModel m;
        m.load(id);
        m.setTitle(title);
        m.address()->setCountry_code(country);
        // The trigger goes in after load() and just before the save, so that the save is the step
        // that meets it.
        if (!trigger.isEmpty())
            QVERIFY(StockTest::failOn(trigger));
        // Only the locations table is compared; address and quantity rows are outside this check.
        const QStringList before = StockTest::dump({"locations"});
        QSignalSpy ok(&m, &LocationModel::saveSuccessful);
        QSignalSpy failed(&m, &LocationModel::saveFailed);
        QSignalSpy idChanged(&m, &LocationModel::location_idChanged);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QTEST(failed.value(0).value(0).toString(), "message");
        QCOMPARE(m.location_id(), id); // no id taken from a failed insert
        QCOMPARE(idChanged.count(), 0);
        QCOMPARE(StockTest::dump({"locations"}), before);
        // The edits remain marked as unsaved after a refusal, so the record can be corrected and
        // saved again.
        QVERIFY(m.unsavedchanges());
    }

    // The check for an existing title must skip the record's own row, or no location could be
    // saved twice under one name.
    void renameToOwnTitle()
    {
        LocationModel m;
        m.load(1);
        QSignalSpy ok(&m, &LocationModel::saveSuccessful);
        m.setContactPhone(QStringLiteral("0123"));
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.quantity_id(), 11);
        QCOMPARE(SqlTest::scalar("SELECT contactphone FROM locations WHERE location_id = 1").toString(), QStringLiteral("0123"));
    }

    void updateOfVanishedRowFails()
    {
        LocationModel m;
        m.load(1);
        QVERIFY(SqlTest::exec("DELETE FROM locations WHERE location_id = 1"));
        QSignalSpy failed(&m, &LocationModel::saveFailed);
        // An UPDATE that matches no row is not an SQL error, so the save has to notice the missing
        // row in some other way and report it.
        m.save();
        QCOMPARE(failed.count(), 1);
    }

    void countries_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        // Sorted by name and not by code: Côte d'Ivoire, Ireland, United Kingdom.
        QTest::newRow("all, by name") << "" << QStringList{"CI", "IE", "GB"};
        QTest::newRow("part of a name") << "land" << QStringList{"IE"};
        QTest::newRow("quote is literal") << "d'I" << QStringList{"CI"};
        QTest::newRow("no match") << "Narnia" << QStringList();
    }

    void countries()
    {
        QFETCH(QString, search);
        CountriesModel m;
        // Narrows the list to Ireland first, so that the next search must replace this one and not
        // look within its result.
        m.search(QStringLiteral("Ire"));
        m.search(search);
        QStringList codes;
        for (int i = 0; i < m.count(); ++i)
            codes << m.getCountryCode(i);
        QTEST(codes, "codes");
        // count() is one past the last row; the answer is an empty code.
        QCOMPARE(m.getCountryCode(m.count()), QString());
        // Reads the list again under the current search, so the count stays the same and does not
        // return to all three.
        m.refresh();
        QCOMPARE(m.count(), codes.size());
    }

    void countryIndexes()
    {
        CountriesModel m;
        // GB, the country of the en_GB locale, is in row 2 of the list sorted by name.
        QCOMPARE(m.defaultIndex(), 2);
        QCOMPARE(m.indexOf(QStringLiteral("IE")), 1);
        QCOMPARE(m.indexOf(QStringLiteral("ZZ")), -1);
        QCOMPARE(m.roleNames().value(Qt::UserRole + 2), QByteArray("country"));
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole + 2).toString(), QStringLiteral("Côte d'Ivoire"));
        QVERIFY(SqlTest::exec("DELETE FROM countries WHERE country_code = 'GB'"));
        m.refresh();
        // With GB gone from the table there is no default row, and -1 says so, as indexOf() does
        // for an unknown code.
        QCOMPARE(m.defaultIndex(), -1);
    }
};

RAVEL_TEST_MAIN(TestLocationRecord)
#include "tst_locationrecord.moc"
