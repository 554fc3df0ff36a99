// The older store-group record and list: memberships added, kept and
// retired, a failed statement that leaves no half-written group, and the
// list's search and look-ups.

#include "common/testenv.h"
#include "models/locations/groupmodel.h"
#include "models/locations/groupsmodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QSignalSpy>

namespace {

// Exercises GroupModel, which saves one group and its memberships, and GroupsModel, which lists
// groups, against a database filled from this fixture. The fixture is loaded anew before each
// test, so the tests can use literal ids and row counts: three groups and four membership rows at
// the start. Most save tests set up a GroupModel, call save(), then read the tables back with SQL
// instead of asking the model. The failure tests compare dumps of both tables taken before and
// after save().
const char *kFixture = R"SQL(
INSERT INTO locations (location_id, title) VALUES (3, 'A'), (5, 'B'), (7, 'C');
INSERT INTO storegroups (storegroup_id, title, status, created) VALUES
  (1, 'North', 0, '2026-01-02 10:00:00'), (2, 'South', 0, ''), (5, 'Northern Old', 1, '');
INSERT INTO storegrouplocations (storegrouplocation_id, storegroup_id, location_id, status) VALUES
  (10, 1, 3, 0), (11, 1, 5, 0), (12, 1, 7, 1), (13, 2, 3, 0);
)SQL";

using SqlTest::number;

// The live members of a group, in id order.
QString members(int storegroup_id)
{
    // The inner SELECT sorts first because group_concat promises no order of its own. With no live
    // member it returns NULL, which toString() turns into an empty string, the value the "empty
    // list retires all" row expects.
    return SqlTest::scalar("SELECT group_concat(location_id) FROM (SELECT location_id FROM storegrouplocations "
                           "WHERE storegroup_id = ? AND status = 0 ORDER BY location_id)",
                           {storegroup_id})
        .toString();
}

} // namespace

class TestGroupModel : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }

    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // newGroup() later looks for this 4 in createdby.
        StockTest::setUser(m_app, 4);
    }

    void newGroup()
    {
        GroupModel g;
        g.setTitle(QStringLiteral("East"));
        g.addLocation(3);
        g.addLocation(5);
        // Location 3 goes in twice on purpose: members(6) must still be "3,5", with two rows
        // written and not three.
        g.addLocation(3);
        QSignalSpy id(&g, &GroupModel::storegroup_idChanged);
        g.save();
        QCOMPARE(id.count(), 1);
        // The highest fixture id is 5, so the inserted group gets 6.
        QCOMPARE(g.storegroup_id(), 6);
        QCOMPARE(SqlTest::scalar("SELECT title FROM storegroups WHERE storegroup_id = 6").toString(), QStringLiteral("East"));
        QCOMPARE(members(6), QStringLiteral("3,5"));
        QCOMPARE(number("SELECT COUNT(*) FROM storegrouplocations WHERE storegroup_id = 6 AND createdby = 4"), 2);

        // saved again it is an existing group: nothing new
        g.save();
        QCOMPARE(number("SELECT COUNT(*) FROM storegroups"), 4);
        QCOMPARE(number("SELECT COUNT(*) FROM storegrouplocations WHERE storegroup_id = 6"), 2);
    }

    // "rows" counts the memberships of all groups, 4 in the fixture. Retiring a member changes its
    // status and keeps its row, so the count falls for no case here.
    void existingGroup_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("north");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty list retires all") << QList<int>() << "" << 4;
        QTest::newRow("current member writes nothing") << QList<int>{3, 5} << "3,5" << 4;
        // From live members 3 and 5 to the wanted 5 and 7: row 10 (location 3) is retired, row 11
        // stays, and location 7 gets a new row although the retired row 12 already names it, so 4
        // rows become 5.
        QTest::newRow("one retired, one added") << QList<int>{5, 7} << "5,7" << 5;
    }

    void existingGroup()
    {
        QFETCH(QList<int>, ids);
        GroupModel g;
        g.load(1);
        QCOMPARE(g.title(), QStringLiteral("North"));
        // load() does not fill location_ids with the stored members. What the caller sets next is
        // the complete wanted membership, so saving an empty list retires everyone.
        QVERIFY(g.location_ids().isEmpty());
        g.setLocation_ids(ids);
        g.save();
        QTEST(members(1), "north");
        QTEST(number("SELECT COUNT(*) FROM storegrouplocations"), "rows");
        QCOMPARE(members(2), QStringLiteral("3")); // other groups untouched
    }

    void emptyTitleWritesNothing()
    {
        GroupModel g;
        g.addLocation(3);
        // The dump is taken after addLocation() and before save(), so a write by save() to either
        // table would show as a difference.
        const QStringList before = StockTest::dump({"storegroups", "storegrouplocations"});
        g.save();
        QCOMPARE(g.storegroup_id(), -1);
        QCOMPARE(StockTest::dump({"storegroups", "storegrouplocations"}), before);
    }

    void failedStatementRollsBack_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("new group, member insert") << -1 << "BEFORE INSERT ON storegrouplocations";
        // Going from 3, 5 to 5, 7 retires location 3 before the insert for 7 fails, so the
        // rollback has to bring 3 back to life as well.
        QTest::newRow("existing, member insert after a retire") << 1 << "BEFORE INSERT ON storegrouplocations";
        QTest::newRow("existing, retire") << 1 << "BEFORE UPDATE ON storegrouplocations";
    }

    void failedStatementRollsBack()
    {
        QFETCH(int, id);
        QFETCH(QString, trigger);
        GroupModel g;
        // A group that is not loaded keeps the id -1, which is why the new-group row uses -1 and
        // one final comparison serves both kinds.
        if (id > 0)
            g.load(id);
        g.setTitle(QStringLiteral("North"));
        g.setLocation_ids({5, 7});
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = StockTest::dump({"storegroups", "storegrouplocations"});
        g.save();
        QCOMPARE(StockTest::dump({"storegroups", "storegrouplocations"}), before);
        QCOMPARE(g.storegroup_id(), id); // no id from a rolled-back insert
    }

    // Works on the unsaved list alone. Location 9 has no row in the fixture, and hasLocation()
    // still reports it once added.
    void membershipFlags()
    {
        GroupModel g;
        g.addLocation(9);
        QVERIFY(g.hasLocation(9));
        g.removeLocation(9);
        QVERIFY(!g.hasLocation(9));
        QCOMPARE(g.rowCount(), 0);
    }

    void listSearch_data()
    {
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        // With an empty search the excluded ids play no part: group 1 is excluded here and North
        // is still listed.
        QTest::newRow("every row, deleted too") << QStringList{"1"} << "" << QStringList{"North", "South", "Northern Old"};
        QTest::newRow("contains") << QStringList() << "north" << QStringList{"North", "Northern Old"};
        QTest::newRow("excluded") << QStringList{"5"} << "north" << QStringList{"North"};
        // An entry that is not wholly a number is dropped, so North stays, while " 5 " is trimmed
        // and still excludes group 5.
        QTest::newRow("excluded junk ignored") << QStringList{"1) OR (1=1", " 5 "} << "north" << QStringList{"North"};
        QTest::newRow("quote in search") << QStringList() << "O'Brien" << QStringList();
    }

    void listSearch()
    {
        QFETCH(QStringList, excluded);
        QFETCH(QString, search);
        GroupsModel m;
        m.setExcluded(excluded);
        // The list is filled on construction, so all three rows are there before search() is
        // called.
        QCOMPARE(m.count(), 3); // excluded takes effect at the next search
        m.search(search);
        QStringList titles;
        for (int i = 0; i < m.count(); ++i)
            titles << m.title(i);
        QTEST(titles, "titles");
    }

    void listLookups()
    {
        GroupsModel m;
        // Takes a row, not an id: row 1 holds group 2.
        QCOMPARE(m.storegroup_id(1), 2);
        QCOMPARE(m.getGroupID(99), 0);
        QCOMPARE(m.title(-1), QString());
        QCOMPARE(m.indexOf(5), 2);
        // An unknown id gives 0, which is also a valid row number.
        QCOMPARE(m.indexOf(77), 0);
        QCOMPARE(m.getTitle(1), QStringLiteral("North"));
        // getTitle() looks up by id and leaves out deleted groups, although the list itself has a
        // row for group 5.
        QCOMPARE(m.getTitle(5), QString()); // deleted
        // The retired membership of location 7 is left out.
        QCOMPARE(m.getLocations(1), (QList<int>{3, 5}));
        QCOMPARE(m.getName(7), QStringLiteral("C"));
        QCOMPARE(m.getName(8), QString());
        const int created = m.roleNames().key("created");
        // The stored text is read as UTC and shown in local time, so the expected value is
        // converted too and the test holds in any time zone.
        QCOMPARE(m.data(m.index(0, 0), created).toString(),
                 QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC).toLocalTime().toString(Qt::TextDate));
    }
};

RAVEL_TEST_MAIN(TestGroupModel)
#include "tst_groupmodel.moc"
