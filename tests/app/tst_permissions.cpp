/*
 * Checks permission decisions by writing a level, location filters and a user id to the
 * application's settings, then asking Permissions or AppSettings whether an action is allowed.
 * Restricted levels are judged against a small set of rows inserted once before the tests, so the
 * ids in the table and in the later tests refer to those rows. Each test clears the settings
 * before writing its own, which keeps one case's level or filters from leaking into the next.
 */
#include "app/appsettings.h"
#include "app/core/permissions.h"
#include "common/testenv.h"

#include <QApplication>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>

#include <memory>

using Filters = QVariantList;
Q_DECLARE_METATYPE(Filters)

class TestPermissions : public QObject
{
    Q_OBJECT

    static void exec(const char *sql)
    {
        // Uses the default database connection, so the test database must be open first. A failed
        // statement marks the test as failed but returns only from this helper; the caller carries
        // on with its next insert.
        QSqlQuery q;
        QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        exec("INSERT INTO addresses (address_id, city, county, country_code) VALUES "
             "(1, 'Leeds', 'West Yorkshire', 'GB'), (2, 'York', 'North Yorkshire', 'GB'), (3, 'Lille', 'Nord', 'FR')");
        // Locations 10 and 13 share the Leeds address and differ only in status, which lets a case
        // isolate the effect of status 1. Location 11 is in York and 12 in Lille.
        exec("INSERT INTO locations (location_id, address_id, status) VALUES (10, 1, 0), (11, 2, 0), (12, 3, 0), (13, 1, 1)");
        // Location 12 is itself live, but its link to group 4 has status 1, so a refusal through
        // that group comes from the link and not from the location.
        exec("INSERT INTO storegrouplocations (storegroup_id, location_id, status) VALUES (3, 11, 0), (4, 12, 1)");
        // Products 100 and 102 carry creator 7, the user id the tests store; 101 belongs to
        // someone else.
        exec("INSERT INTO products (product_id, createdby, status) VALUES (100, 7, 0), (101, 8, 0), (102, 7, 1)");
    }

    void access_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("id");
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<bool>("allowed");

        const Filters none;
        const Filters group3{QVariantMap{{"storegroup_id", 3}}};
        const Filters group4{QVariantMap{{"storegroup_id", 4}}};
        const Filters loc10{QVariantMap{{"location_id", 10}}};
        const Filters leeds{QVariantMap{{"city", "Leeds"}, {"county", "West Yorkshire"}, {"country_code", "GB"}}};
        const Filters leedsNoCounty{QVariantMap{{"city", "Leeds"}, {"country_code", "GB"}}};
        const Filters northYorks{QVariantMap{{"county", "North Yorkshire"}, {"country_code", "GB"}}};
        const Filters france{QVariantMap{{"country_code", "FR"}}};
        // One entry with no keys, unlike the list above that has no entries. Both must grant
        // nothing under a restricted level.
        const Filters empty{QVariantMap{}};
        // Location 10 is in GB, so the country alone would match, yet id 99 must win and refuse
        // it. The order can't come from the map, since QVariantMap sorts its keys and would give
        // country_code first.
        const Filters firstKeyDecides{QVariantMap{{"location_id", 99}, {"country_code", "GB"}}};

        QTest::newRow("write reads") << "write" << "permissions/tags" << "read" << 0 << none << true;
        QTest::newRow("write writes") << "write" << "permissions/tags" << "write" << 0 << none << true;
        QTest::newRow("read reads") << "read" << "permissions/tags" << "read" << 0 << none << true;
        QTest::newRow("read cannot write") << "read" << "permissions/tags" << "write" << 0 << none << false;
        QTest::newRow("absent refuses read") << "" << "permissions/tags" << "read" << 0 << none << false;
        QTest::newRow("unknown level refuses") << "admin" << "permissions/tags" << "read" << 0 << none << false;
        // Location 5 isn't in the fixture and no filter is set, so this passes only if the plain
        // read half of the level skips the restricted checks.
        QTest::newRow("r+rw reads locations") << "read+restrictedwrite" << "permissions/locations" << "read" << 5 << none << true;
        QTest::newRow("r+rw refuses products") << "read+restrictedwrite" << "permissions/products" << "read" << 5 << none << false;
        // The filter does match location 10, so the refusal comes from the level and not from the
        // filter.
        QTest::newRow("r+rw cannot write locations") << "read+restrictedwrite" << "permissions/locations" << "write" << 10 << loc10 << false;
        QTest::newRow("rw products read") << "restrictedwrite" << "permissions/products" << "read" << 0 << none << true;
        QTest::newRow("rw own product") << "restrictedwrite" << "permissions/products" << "write" << 100 << none << true;
        QTest::newRow("rw other's product") << "restrictedwrite" << "permissions/products" << "write" << 101 << none << false;
        QTest::newRow("rw deleted product") << "restrictedwrite" << "permissions/products" << "write" << 102 << none << false;
        // Id 0 may be read at this level, as the products read case above shows, but a write needs
        // an existing product created by the user.
        QTest::newRow("rw product 0") << "restrictedwrite" << "permissions/products" << "write" << 0 << none << false;
        QTest::newRow("rw elsewhere refused") << "restrictedwrite" << "permissions/tags" << "read" << 0 << none << false;
        QTest::newRow("rr group read") << "restrictedread" << "permissions/locations" << "read" << 11 << group3 << true;
        QTest::newRow("rr group write") << "restrictedread" << "permissions/locations" << "write" << 11 << group3 << false;
        QTest::newRow("rr dead group link") << "restrictedread" << "permissions/locations" << "read" << 12 << group4 << false;
        QTest::newRow("rw empty filters") << "restrictedwrite" << "permissions/locations" << "write" << 10 << none << false;
        QTest::newRow("rw location id") << "restrictedwrite" << "permissions/locations" << "write" << 10 << loc10 << true;
        QTest::newRow("rw two-arg form") << "restrictedwrite" << "permissions/locations" << "write" << 0 << loc10 << false;
        QTest::newRow("city") << "restrictedread" << "permissions/locations" << "read" << 10 << leeds << true;
        QTest::newRow("city other") << "restrictedread" << "permissions/locations" << "read" << 11 << leeds << false;
        QTest::newRow("city deleted location") << "restrictedread" << "permissions/locations" << "read" << 13 << leeds << false;
        // A city entry must also give its county: location 10 is in Leeds, GB, but is refused. The
        // reverse isn't needed, as the county case below passes without a city.
        QTest::newRow("city without county") << "restrictedread" << "permissions/locations" << "read" << 10 << leedsNoCounty << false;
        QTest::newRow("county") << "restrictedread" << "permissions/locations" << "read" << 11 << northYorks << true;
        QTest::newRow("country") << "restrictedread" << "permissions/locations" << "read" << 12 << france << true;
        QTest::newRow("entry without keys") << "restrictedread" << "permissions/locations" << "read" << 10 << empty << false;
        QTest::newRow("first key decides") << "restrictedread" << "permissions/locations" << "read" << 10 << firstKeyDecides << false;
        QTest::newRow("rr elsewhere refused") << "restrictedread" << "permissions/reports" << "read" << 0 << none << false;
    }

    void access()
    {
        QFETCH(QString, stored);
        QFETCH(QString, section);
        QFETCH(QString, level);
        QFETCH(int, id);
        QFETCH(Filters, filters);
        QFETCH(bool, allowed);
        TestEnv::clearSettings();
        QSettings s("Merovant", "Ravel");
        // An empty level stands for a missing key, so the entry is removed instead of being stored
        // as an empty string.
        if (stored.isEmpty())
            s.remove(section);
        else
            s.setValue(section, stored);
        s.setValue("permissions/location_filters", filters);
        // Matches the creator of products 100 and 102, which the ownership cases depend on.
        s.setValue("user_id", 7);
        s.sync();
        QCOMPARE(Permissions::secureAccess(section, level, id), allowed);
    }

    // A restricted test runs its query on the calling thread's own
    // connection, so a save running off the main thread gets the same answer.
    void restrictedTestsOnAWorkerThread()
    {
        TestEnv::clearSettings();
        QSettings s("Merovant", "Ravel");
        s.setValue("permissions/products", "restrictedwrite");
        s.setValue("permissions/locations", "restrictedwrite");
        s.setValue("permissions/location_filters", QVariantList{QVariantMap{{"city", "York"}, {"county", "North Yorkshire"}, {"country_code", "GB"}}});
        s.setValue("user_id", 7);
        s.sync();
        // Each flag starts at the opposite of its expected value, so a worker that never ran its
        // checks would fail the test.
        bool product = false;
        bool location = false;
        bool otherLocation = true;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            // An empty refusal means the write is allowed. The section is passed here without the
            // "permissions/" prefix used in the stored key.
            product = Permissions::writeRefusal("products", 100).isEmpty();
            location = Permissions::writeRefusal("locations", 11).isEmpty();
            otherLocation = Permissions::writeRefusal("locations", 10).isEmpty();
        }));
        worker->start();
        // The flags are captured by reference and written by the worker, so they may be read only
        // once it has finished.
        QVERIFY(worker->wait(30000));
        QVERIFY(product);
        QVERIFY(location);
        QVERIFY(!otherLocation);
    }

    void settingsObjectForwards()
    {
        TestEnv::clearSettings();
        QSettings s("Merovant", "Ravel");
        s.setValue("permissions/locations", "restrictedread");
        // The filter names location 0, so the call without an id passes while the one for location
        // 10 is refused.
        s.setValue("permissions/location_filters", QVariantList{QVariantMap{{"location_id", 0}}});
        s.sync();
        AppSettings app;
        QVERIFY(app.secureAccess("permissions/locations", "read"));
        QVERIFY(!app.secureAccess("permissions/locations", "read", 10));
        // a level stored later takes effect at once
        s.setValue("permissions/locations", "write");
        s.sync();
        // The same object is asked again, so a level remembered from the earlier calls would fail
        // here. The filter still names only location 0, which shows that a full write level isn't
        // narrowed by it.
        QVERIFY(app.secureAccess("permissions/locations", "write", 10));
    }
};

RAVEL_TEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
