// The area record: load, save with its stock sets, trash, and the readers
// of an area's stock sets.

#include "common/testenv.h"
#include "models/locations/areamodel.h"
#include "models/stock/stockinventorysql.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QLocale>
#include <QSignalSpy>

namespace {

// Ids here are relied on below: the highest area is 3 and the highest set is 22, so larger ids
// must come from a save. Area 1 has both sets and a modifier, 99, without a users row. Area 2 is
// trashed but shares location 1 with area 1. Area 3 is live in location 2 and has 0 for both sets.
const char *kFixture = R"SQL(
INSERT INTO users (user_id, name) VALUES (5, 'Ann');
INSERT INTO products (product_id, title, sku, status) VALUES (1, 'Red Shirt', 'S1', 0);
INSERT INTO quantities (quantity_id, owner) VALUES (11, 'location'), (12, 'location'),
  (21, 'planogramactual'), (22, 'planogramexpected');
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Kensington Shop', 'STORE', 11, 0), (2, 'Chelsea Shop', 'STORE', 12, 0);
INSERT INTO areas (area_id, location_id, title, description, sublocation, same, actualquantity_id,
  expectedquantity_id, status, created, createdby, modified, modifiedby) VALUES
  (1, 1, 'Front Shelf', 'By the door', 1, 0, 21, 22, 0, '2026-03-01 09:30:00', 5, '2026-03-02 10:00:00', 99),
  (2, 1, 'Back Room', '', 0, 1, 0, 0, 1, '2026-03-01 09:31:00', 5, '2026-03-01 09:31:00', 5),
  (3, 2, 'Window', '', 0, 1, 0, 0, 0, '2026-03-01 09:32:00', 5, '2026-03-01 09:32:00', 5);
)SQL";

using SqlTest::number;
using SqlTest::scalar;

// Gives an empty string when the signal was not emitted, so one comparison with an expected error
// of "" also covers the case where no failure is expected.
QString lastMessage(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

} // namespace

// The models are created without being handed m_app, yet saves are expected to use its user 5 and,
// unless a test sets another, its location 1. Changing either in init() changes what the save
// tests must find in the rows.
class TestAreaModel : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        // Set before the settings object and the models exist, so that the machine's own locale
        // does not influence text formatted with the default one.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_app = new AppSettings;
    }

    void cleanupTestCase() { delete m_app; }

    // Qt Test runs this before each test function and again for each data row, so a row that
    // saves, trashes or deletes areas does not affect the next. User and location are set again
    // too, as m_app lives for the whole run.
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StockTest::setUser(m_app, 5);
        m_app->setLocation_id(1);
    }

    // A row of any status loads with its location and users' names; a
    // missing id gives a new, empty area.
    void loads_data()
    {
        // area_id is a column of its own because the loaded id can differ from the requested one:
        // asking for 99 must give 0. An empty created means that the time is not compared.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("area_id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("sublocation");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("createdby");
        QTest::addColumn<QString>("modifiedby");
        QTest::addColumn<QString>("created");
        QTest::newRow("live, modifier without user row")
            << 1 << 1 << "Front Shelf" << "Kensington Shop" << true << false << "Ann" << "" << "2026-03-01 09:30:00";
        QTest::newRow("trashed") << 2 << 2 << "Back Room" << "Kensington Shop" << false << true << "Ann" << "Ann"
                                 << "2026-03-01 09:31:00";
        // The flags expected here are the defaults of a new area: not a sub-location, and same set
        // to true. Area 3, loaded just before, has the same flags, so it is the id, title, names
        // and location that show it was cleared.
        QTest::newRow("missing") << 99 << 0 << "" << "" << false << true << "" << "" << "";
    }

    void loads()
    {
        QFETCH(int, id);
        QFETCH(QString, created);
        AreaModel m;
        m.setArea_id(3); // a loaded area first, so a missing id must clear it
        m.setArea_id(id);
        QTEST(m.area_id(), "area_id");
        QTEST(m.title(), "title");
        QTEST(m.location()->title(), "location");
        QTEST(m.sublocation(), "sublocation");
        QTEST(m.same(), "same");
        QTEST(m.createdby(), "createdby");
        QTEST(m.modifiedby(), "modifiedby");
        // Checked for the missing id as well: a default QDateTime is in local time, so even an
        // empty area must carry a time marked as UTC.
        QCOMPARE(m.created().timeSpec(), Qt::UTC);
        if (!created.isEmpty())
            QCOMPARE(m.created().toString("yyyy-MM-dd HH:mm:ss"), created);
        // Filling the fields from the database must not count as an edit.
        QVERIFY(!m.unsavedchanges());
    }

    // The record's readers and the stock check's read the same column.
    void setReaders_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::newRow("area with sets") << 1 << 21 << 22;
        QTest::newRow("area without sets") << 3 << 0 << 0;
        // An unknown area and an area without sets both read as 0, so a caller cannot tell the two
        // apart by this value.
        QTest::newRow("no area") << 99 << 0 << 0;
    }

    void setReaders()
    {
        QFETCH(int, id);
        QTEST(AreaModel::getActualquantity_id(id), "actual");
        QTEST(AreaModel::getExpectedquantity_id(id), "expected");
        QTEST(StockInventorySql::areaSetId(id, StockInventorySql::AreaSet::Actual), "actual");
    }

    // A new area's title is checked against the live areas of its location.
    void saveNew_data()
    {
        // Location 0 means that the test leaves the model's location alone, and the area must then
        // land in the current location, 1. An empty error marks a save that must succeed.
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error");
        QTest::newRow("no title") << 0 << "" << "Please specify an area name";
        QTest::newRow("taken at current location")
            << 0 << "Front Shelf" << "A area with this title in this location already exists";
        // Area 2 holds this title in location 1 but has status 1, so it does not block the new
        // one.
        QTest::newRow("title of a trashed area") << 0 << "Back Room" << "";
        QTest::newRow("taken at another location") << 2 << "Front Shelf" << "";
        QTest::newRow("fresh") << 0 << "Till Point" << "";
    }

    void saveNew()
    {
        QFETCH(int, location);
        QFETCH(QString, title);
        QFETCH(QString, error);
        const int before = number("SELECT COUNT(*) FROM areas");
        AreaModel m;
        if (location)
            m.setLocation_id(location);
        m.setTitle(title);
        // The spies are attached after the setters and just before save(), so the counts below
        // belong to that one call.
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        QSignalSpy failed(&m, &AreaModel::saveFailed);
        m.save();
        QCOMPARE(lastMessage(failed), error);
        if (!error.isEmpty()) {
            QCOMPARE(ok.count(), 0);
            // A refused save must leave the model a new area, with id 0, and write no row.
            QCOMPARE(m.area_id(), 0);
            QCOMPARE(number("SELECT COUNT(*) FROM areas"), before);
            return;
        }
        QCOMPARE(ok.count(), 1);
        QVERIFY(m.area_id() > 3);
        QVERIFY(!m.unsavedchanges());
        QCOMPARE(number("SELECT location_id FROM areas WHERE area_id=?", {m.area_id()}), location ? location : 1);
        QCOMPARE(number("SELECT createdby FROM areas WHERE area_id=?", {m.area_id()}), 5);
        // The column holds the model's UTC time as plain text to the second, so both sides are
        // compared in that format.
        QCOMPARE(scalar("SELECT created FROM areas WHERE area_id=?", {m.area_id()}).toString(),
                 m.created().toString("yyyy-MM-dd HH:mm:ss"));
    }

    // The first save makes the two sets and stores their ids; the next
    // save updates the same row with the same ids.
    void saveKeepsSets()
    {
        AreaModel m;
        m.setTitle("Till Point");
        m.save();
        const int id = m.area_id();
        const int actual = AreaModel::getActualquantity_id(id);
        const int expected = AreaModel::getExpectedquantity_id(id);
        // Anything above 22 is a set made by this save. The two must also differ, since expected
        // and actual stock are counted separately.
        QVERIFY(actual > 22 && expected > 22 && actual != expected);
        QCOMPARE(scalar("SELECT owner FROM quantities WHERE quantity_id=?", {actual}).toString(),
                 QString("planogramactual"));
        QCOMPARE(scalar("SELECT owner FROM quantities WHERE quantity_id=?", {expected}).toString(),
                 QString("planogramexpected"));
        // Counted after the first save has made its two sets, so an unchanged count later shows
        // that the second save reused them.
        const int sets = number("SELECT COUNT(*) FROM quantities");

        m.setDescription("Next to the till");
        // Created between the two saves, so a count of 1 is the second save alone.
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.area_id(), id);
        QCOMPARE(number("SELECT COUNT(*) FROM areas WHERE title='Till Point'"), 1);
        QCOMPARE(AreaModel::getActualquantity_id(id), actual);
        QCOMPARE(AreaModel::getExpectedquantity_id(id), expected);
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), sets);
        QCOMPARE(scalar("SELECT description FROM areas WHERE area_id=?", {id}).toString(),
                 QString("Next to the till"));
    }

    // An existing area keeps its own title and sets.
    void renameToOwnTitle()
    {
        // The title stays "Front Shelf", which a live area of location 1 already has: this one.
        // The save can succeed only if the title check leaves out the area's own row.
        AreaModel m;
        m.setArea_id(1);
        m.setDescription("Moved");
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT actualquantity_id FROM areas WHERE area_id=1"), 21);
        QCOMPARE(number("SELECT expectedquantity_id FROM areas WHERE area_id=1"), 22);
        // The fixture has 99 here, so 5 shows that the update wrote the current user.
        QCOMPARE(number("SELECT modifiedby FROM areas WHERE area_id=1"), 5);
    }

    // A failing statement is reported, no id is taken and the area rows stay.
    void saveFailures_data()
    {
        // The id picks the statement that fails: 0 keeps the area new, so its save inserts, while
        // 1 loads area 1, so its save updates. The trigger text is handed to failOn(), and stock
        // sets have an error message of their own.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("error");
        QTest::newRow("insert") << 0 << "BEFORE INSERT ON areas" << "The area was unable to be saved to the database";
        QTest::newRow("update") << 1 << "BEFORE UPDATE ON areas" << "The area was unable to be saved to the database";
        QTest::newRow("stock sets") << 0 << "BEFORE INSERT ON quantities"
                                    << "An error occured when trying to save the product quantities";
    }

    void saveFailures()
    {
        QFETCH(int, id);
        QFETCH(QString, trigger);
        QFETCH(QString, error);
        AreaModel m;
        if (id)
            m.setArea_id(id);
        m.setTitle("Till Point");
        // Taken after the title is changed in memory but before save(), so an equal dump
        // afterwards means that nothing of the edit reached the table.
        const QStringList before = StockTest::dump({"areas"});
        QVERIFY(StockTest::failOn(trigger));
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        QSignalSpy failed(&m, &AreaModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(lastMessage(failed), error);
        QCOMPARE(m.area_id(), id);
        // The edit must still count as unsaved, or a user could leave the area believing that it
        // was stored.
        QVERIFY(m.unsavedchanges());
        QCOMPARE(StockTest::dump({"areas"}), before);
    }

    // A failed area insert leaves none of the sets it made, nor their rows;
    // the retried save makes the two once, held by the area.
    void failedInsertLeavesNoSet()
    {
        AreaModel m;
        m.setTitle("Till Point");
        // Gives the new area a quantity before its sets exist, so the first save has quantity rows
        // to write, and to take back, besides the sets themselves.
        m.products()->setQuantity(1, 2, true);
        const int sets = number("SELECT COUNT(*) FROM quantities");
        const int rows = number("SELECT COUNT(*) FROM quantityproducts");
        QVERIFY(StockTest::failOn("BEFORE INSERT ON areas"));
        m.save();
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), sets);
        QCOMPARE(number("SELECT COUNT(*) FROM quantityproducts"), rows);
        // The model must drop the ids of the sets that were undone. If it kept them, the retry
        // could store an area pointing at sets that no longer exist.
        QCOMPARE(m.actualquantity_id(), 0);
        QCOMPARE(m.expectedquantity_id(), 0);
        // The trigger made by failOn() is called boom. Until it is dropped, the retry would fail
        // in the same way.
        QVERIFY(SqlTest::exec("DROP TRIGGER boom"));
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), sets + 2);
        // Counts set rows that exist and are named by the area. A result of 2 also proves that the
        // ids differ, as one shared set would be counted once.
        QCOMPARE(number("SELECT COUNT(*) FROM quantities WHERE quantity_id IN (SELECT actualquantity_id FROM areas "
                        "WHERE area_id=?) OR quantity_id IN (SELECT expectedquantity_id FROM areas WHERE area_id=?)",
                        {m.area_id(), m.area_id()}),
                 2);
        // The 2 units entered before the failed save must survive in the model and end up in the
        // expected set on the retry.
        QCOMPARE(number("SELECT total FROM quantityproducts WHERE product_id=1 AND quantity_id=(SELECT "
                        "expectedquantity_id FROM areas WHERE area_id=?)",
                        {m.area_id()}),
                 2);
    }

    // trash() marks the row deleted and keeps its sets; an unsaved area
    // writes nothing; a failing write is reported.
    void trash_data()
    {
        // The -1 for the area that was never saved is not compared with anything, because the test
        // reads the status just for a non-zero id.
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<int>("status");
        QTest::newRow("saved area") << 1 << false << 1;
        QTest::newRow("never saved") << 0 << false << -1;
        QTest::newRow("write fails") << 1 << true << 0;
    }

    void trash()
    {
        QFETCH(int, id);
        QFETCH(bool, fail);
        AreaModel m;
        if (id)
            m.setArea_id(id);
        const int rows = number("SELECT COUNT(*) FROM areas");
        if (fail)
            QVERIFY(StockTest::failOn("BEFORE UPDATE ON areas"));
        QSignalSpy ok(&m, &AreaModel::saveSuccessful);
        QSignalSpy failed(&m, &AreaModel::saveFailed);
        m.trash();
        // An area that was never saved also reports success, although there is no row to mark.
        QCOMPARE(ok.count(), fail ? 0 : 1);
        QCOMPARE(failed.count(), fail ? 1 : 0);
        QCOMPARE(number("SELECT COUNT(*) FROM areas"), rows);
        if (id) {
            QTEST(number("SELECT status FROM areas WHERE area_id=?", {id}), "status");
            // The set id must stay on the row whether the write succeeds or fails, so a trashed
            // area still leads to its stock.
            QCOMPARE(number("SELECT actualquantity_id FROM areas WHERE area_id=?", {id}), 21);
        }
    }

    // After a synchronisation gives the row a new id, getNewId finds it;
    // with no matching row it keeps the old one.
    void newId()
    {
        AreaModel m;
        m.setTitle("Till Point");
        m.save();
        const int old = m.area_id();
        QCOMPARE(m.getNewId(), old);
        // Changes the id behind the model's back, as a synchronisation would, while the model
        // still holds the old one.
        QVERIFY(SqlTest::exec("UPDATE areas SET area_id=500 WHERE area_id=?", {old}));
        QCOMPARE(m.getNewId(), 500);
        // getNewId() returns the id it finds but does not store it in the model.
        QCOMPARE(m.area_id(), old);
        QVERIFY(SqlTest::exec("DELETE FROM areas WHERE area_id=500"));
        QCOMPARE(m.getNewId(), old);
    }
};

RAVEL_TEST_MAIN(TestAreaModel)
#include "tst_areamodel.moc"
