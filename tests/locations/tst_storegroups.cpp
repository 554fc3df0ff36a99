// The store group record and list: memberships reused and retired, refused
// titles, a failed statement that leaves the group as it was, and trash.

#include "common/testenv.h"
#include "models/locations/storegroupmodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QSignalSpy>

namespace {

// Group 1 carries each membership case: 3 and 5 are live, 7 is a live membership of a deleted
// location, and 9 is a retired membership of a live location. Row 13 has its own created date and
// user so that a reused row can be told from a fresh one. The highest group id is 8, and
// newGroup() relies on that.
const char *kFixture = R"SQL(
INSERT INTO locations (location_id, title, status) VALUES (3, 'Zeta', 0), (5, 'Alpha', 0), (7, 'Gone', 1), (9, 'Mid', 0);
INSERT INTO storegroups (storegroup_id, title, status) VALUES (1, 'North', 0), (2, 'South', 0), (4, 'Old', 1), (6, 'Empty', 0), (8, 'O''Neill', 0);
INSERT INTO storegrouplocations (storegrouplocation_id, storegroup_id, location_id, status, created, createdby) VALUES
  (10, 1, 3, 0, '2020-01-01 00:00:00', 2), (11, 1, 5, 0, '2020-01-01 00:00:00', 2), (12, 1, 7, 0, '2020-01-01 00:00:00', 2),
  (13, 1, 9, 1, '2020-02-02 00:00:00', 3), (14, 2, 3, 0, '2020-01-01 00:00:00', 2);
)SQL";

using SqlTest::number;

// Looks at the membership's status only, not the location's: on the fresh fixture group 1 gives
// "3,5,7". The inner ORDER BY fixes the order of the joined ids. With no live rows group_concat
// yields NULL, which becomes an empty string.
QString live(int storegroup_id)
{
    return SqlTest::scalar("SELECT group_concat(location_id) FROM (SELECT location_id FROM storegrouplocations "
                           "WHERE storegroup_id = ? AND status = 0 ORDER BY location_id)",
                           {storegroup_id})
        .toString();
}

// Sorted, so callers check which groups are listed and not the order the model gives them.
QStringList titles(const StoreGroupsModel &m)
{
    QStringList out;
    const int role = m.roleNames().key("title");
    for (int i = 0; i < m.count(); ++i)
        out << m.data(m.index(i, 0), role).toString();
    out.sort();
    return out;
}

} // namespace

class TestStoreGroups : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }

    // Runs before every test and every data row, so no case sees rows or triggers left by another.
    // It needs the m_app made in initTestCase().
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        // User 4 appears nowhere in the fixture, so createdby = 4 can only come from a save made
        // by the test.
        StockTest::setUser(m_app, 4);
    }

    void loadsLiveMembersOfLiveLocations()
    {
        StoreGroupModel g;
        // Loading group 2 first shows that a second load replaces the members: Zeta belongs to
        // both groups and must still appear once.
        g.setStoregroup_id(2);
        g.setStoregroup_id(1);
        QCOMPARE(g.title(), QStringLiteral("North"));
        QCOMPARE(g.locations(), (QVariantList{"Zeta", "Alpha"})); // by location id, not title
        QVERIFY(g.inGroup(3));
        QVERIFY(!g.inGroup(7)); // deleted location
        QVERIFY(!g.inGroup(9)); // retired membership
    }

    void newGroup()
    {
        StoreGroupModel g;
        g.setStoregroup_id(0);
        g.setTitle(QStringLiteral("north")); // letter case differs: allowed
        g.insert(5);
        g.insert(9);
        // The spies are attached after the setters, so they count only what save() emits: the id
        // going from 0 to 9, and no title change.
        QSignalSpy id(&g, &StoreGroupModel::storegroup_idChanged);
        QSignalSpy title(&g, &StoreGroupModel::titleChanged);
        QSignalSpy ok(&g, &StoreGroupModel::saveSuccessful);
        g.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(id.count(), 1);
        QCOMPARE(title.count(), 0);
        QCOMPARE(g.storegroup_id(), 9);
        QCOMPARE(live(9), QStringLiteral("5,9"));
        QCOMPARE(number("SELECT COUNT(*) FROM storegroups WHERE storegroup_id = 9 AND createdby = 4 AND status = 0"), 1);
    }

    void membershipRowsReusedAndRetired()
    {
        StoreGroupModel g;
        g.setStoregroup_id(1);
        g.remove(3);
        g.insert(9); // rejoins: row 13 again
        QSignalSpy ok(&g, &StoreGroupModel::saveSuccessful);
        g.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(live(1), QStringLiteral("5,9"));
        QCOMPARE(StockTest::joined(SqlTest::rows("SELECT storegrouplocation_id, status, created, createdby FROM "
                                                 "storegrouplocations WHERE storegroup_id = 1 AND location_id = 9")
                                       .value(0)),
                 QStringLiteral("13|0|2020-02-02 00:00:00|3"));
        QCOMPARE(number("SELECT COUNT(*) FROM storegrouplocations"), 5);  // none added, none deleted
        QCOMPARE(number("SELECT status FROM storegrouplocations WHERE storegrouplocation_id = 12"), 1); // deleted location
        // Group 2 also holds location 3, so retiring it in group 1 must be limited to that group's
        // rows.
        QCOMPARE(live(2), QStringLiteral("3"));

        // Saves the same object a second time, now with no members: an empty group is valid and
        // its own row stays live.
        g.remove(5);
        g.remove(9);
        g.save();
        QCOMPARE(live(1), QString());
        QCOMPARE(number("SELECT status FROM storegroups WHERE storegroup_id = 1"), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << 0 << "" << "Please specify a store group name";
        // Group 4 has status 1, yet its title stays taken.
        QTest::newRow("title of a deleted group") << 0 << "Old" << "A store groups with this name already exists";
        QTest::newRow("title of another group") << 1 << "South" << "A store groups with this name already exists";
    }

    void refusals()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        StoreGroupModel g;
        g.setStoregroup_id(id);
        g.setTitle(title);
        const QStringList before = StockTest::dump({"storegroups", "storegrouplocations"});
        QSignalSpy failed(&g, &StoreGroupModel::saveFailed);
        g.save();
        QCOMPARE(failed.count(), 1);
        // The first argument of the first saveFailed is the message shown to the user.
        QTEST(failed.value(0).value(0).toString(), "message");
        QCOMPARE(StockTest::dump({"storegroups", "storegrouplocations"}), before);
    }

    // The duplicate title check has to leave out the group being saved, or no existing group could
    // be saved under its present name.
    void renameToOwnTitle()
    {
        StoreGroupModel g;
        g.setStoregroup_id(1);
        QSignalSpy ok(&g, &StoreGroupModel::saveSuccessful);
        g.save();
        QCOMPARE(ok.count(), 1);
    }

    void failedStatementLeavesGroupWhole_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("new group row") << 0 << "BEFORE INSERT ON storegroups";
        // The group row itself can be inserted here, so the unchanged dump requires that row to be
        // undone along with the member.
        QTest::newRow("new group member") << 0 << "BEFORE INSERT ON storegrouplocations";
        QTest::newRow("group row update") << 1 << "BEFORE UPDATE ON storegroups";
        // retiring ran, then the member upsert fails: the group keeps its members
        QTest::newRow("member after retire") << 1 << "BEFORE INSERT ON storegrouplocations";
    }

    void failedStatementLeavesGroupWhole()
    {
        QFETCH(int, id);
        QFETCH(QString, trigger);
        StoreGroupModel g;
        g.setStoregroup_id(id);
        g.setTitle(QStringLiteral("East"));
        g.insert(9);
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = StockTest::dump({"storegroups", "storegrouplocations"});
        QSignalSpy ok(&g, &StoreGroupModel::saveSuccessful);
        QSignalSpy failed(&g, &StoreGroupModel::saveFailed);
        g.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.value(0).value(0).toString(), QStringLiteral("The store group was unable to be saved to the database"));
        // A new group must keep id 0 after the failure, so that it doesn't point at a row that was
        // never kept.
        QCOMPARE(g.storegroup_id(), id);
        QCOMPARE(StockTest::dump({"storegroups", "storegrouplocations"}), before);
    }

    void trash_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("status");
        QTest::newRow("saved group") << 1 << false << 1;
        // No group has id 0, so the status query finds no row and number() gives -1.
        QTest::newRow("never saved") << 0 << false << -1;
        QTest::newRow("update fails") << 2 << true << 0;
    }

    void trash()
    {
        QFETCH(int, id);
        QFETCH(bool, fails);
        StoreGroupModel g;
        g.setStoregroup_id(id);
        // Set after the group is loaded, so only the update made by trash() fails.
        if (fails)
            QVERIFY(StockTest::failOn(QStringLiteral("BEFORE UPDATE ON storegroups")));
        QSignalSpy ok(&g, &StoreGroupModel::saveSuccessful);
        QSignalSpy failed(&g, &StoreGroupModel::saveFailed);
        g.trash();
        QCOMPARE(ok.count() + failed.count(), 1); // the form never waits
        QCOMPARE(failed.count(), fails ? 1 : 0);
        QTEST(number("SELECT status FROM storegroups WHERE storegroup_id = ?", {id}), "status");
    }

    void list_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all live") << "" << QStringList{"Empty", "North", "O'Neill", "South"};
        // Matching ignores letter case and looks inside the title: "OR" is found in "North" but
        // not in "O'Neill".
        QTest::newRow("contains") << "OR" << QStringList{"North"};
        QTest::newRow("quote") << "O'N" << QStringList{"O'Neill"};
        QTest::newRow("none") << "zzz" << QStringList();
    }

    void list()
    {
        QFETCH(QString, search);
        StoreGroupsModel m;
        // A narrower search comes first, so the "all live" row proves that an empty search lifts
        // the earlier filter.
        m.search(QStringLiteral("South"));
        m.search(search);
        QTEST(titles(m), "titles");
        // Refreshing must keep the current search and not add the rows a second time.
        m.refresh();
        QTEST(titles(m), "titles");
    }

    void listCounts()
    {
        StoreGroupsModel m;
        const int role = m.roleNames().key("locations");
        QHash<QString, int> counts;
        for (int i = 0; i < m.count(); ++i)
            counts.insert(m.data(m.index(i, 0), m.roleNames().key("title")).toString(), m.data(m.index(i, 0), role).toInt());
        // the members the group's page lists: a deleted location's
        // membership (Gone) and a retired one (Mid) leave the count
        StoreGroupModel north;
        north.setStoregroup_id(1);
        QCOMPARE(north.locations().size(), 2);
        QCOMPARE(counts.value("North"), 2);
        QCOMPARE(counts.value("South"), 1);
        QCOMPARE(counts.value("Empty"), 0);
        // value() also returns 0 for a missing key, so this check proves that a group without
        // members is still listed.
        QVERIFY(counts.contains("Empty"));
    }
};

RAVEL_TEST_MAIN(TestStoreGroups)
#include "tst_storegroups.moc"
