// Security events as the security feed page drives them: opening an event
// with its stock set, closing it with a shifted last sighting, photos (one
// event opened for the first), photo file names that never repeat, the
// open-events list, the photos list, and events opened with nobody logged in.
#include "app/appsettings.h"
#include "app/core/settingsstore.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/reports/securityevents.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest/QtTest>

namespace {

// One settings object serves the whole run: it is created on the first call and never deleted, so
// a user or device id set in one test stays until init() sets it again.
AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

// Reads one time column of an event straight from the database, so that a test compares the saved
// row and not the model's copy. The column name goes into the text because SQL cannot bind names;
// the id is bound.
QDateTime stored(const QString &column, int id)
{
    QDateTime t = QDateTime::fromString(
        SqlTest::scalar(QStringLiteral("SELECT %1 FROM securityevents WHERE securityevent_id=?").arg(column), {id}).toString(),
        "yyyy-MM-dd HH:mm:ss");
    // This relabels the parsed time without moving its digits: "10:00:00" becomes 10:00:00 UTC.
    // Left as local time, it would differ from currentDateTimeUtc() by the zone's offset.
    t.setTimeSpec(Qt::UTC);
    return t;
}

} // namespace

class TestSecurityEvents : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; if the check fails, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
    }

    // Runs before each test and each data row. Emptying the tables lets the tests count rows from
    // zero, and setting the ids again undoes noUser(), which leaves the user at 0 in both the
    // session and the settings store.
    void init()
    {
        for (const char *t : {"securityevents", "securityphotos", "quantities"})
            QVERIFY(SqlTest::exec(QStringLiteral("DELETE FROM %1").arg(t)));
        session()->setUser_id(5);
        session()->setDevice_id(42);
        SettingsStore().setValue("user_id", 5);
    }

    void newEvent()
    {
        SecurityEventModel m;
        QSignalSpy id(&m, &SecurityEventModel::securityevent_idChanged);
        QSignalSpy quantity(&m, &SecurityEventModel::quantity_idChanged);
        m.newEvent();
        QCOMPARE(id.count(), 1);
        QVERIFY(m.securityevent_id() > 0);
        QCOMPARE(quantity.count(), 1);
        QCOMPARE(SqlTest::scalar("SELECT owner FROM quantities WHERE quantity_id=?", {m.quantity_id()}).toString(),
                 QString("securityevent"));
        QCOMPARE(m.firstseen(), m.lastseen());
        // The model's time carries UTC digits without being marked as UTC, so it is rebuilt as UTC
        // before the comparison. The five seconds allow for a slow run.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(QDateTime(m.firstseen().date(), m.firstseen().time(), Qt::UTC))) < 5);
        QVERIFY(!m.resolved());
        QVERIFY(m.resolvedtime().isNull());
        const auto row = SqlTest::rows(QStringLiteral("SELECT resolved, status, createdby, modifiedby FROM securityevents "
                                                      "WHERE securityevent_id=%1").arg(m.securityevent_id()));
        // In column order: not resolved, status 0, and user 5 from init() as both creator and
        // modifier.
        QCOMPARE(row.value(0), (QVariantList{0, 0, 5, 5}));

        // a second event switches the object to it; the first stays open
        const int first = m.securityevent_id();
        m.newEvent();
        QVERIFY(m.securityevent_id() != first);
        SecurityEventsModel list;
        QCOMPARE(list.rowCount(), 2);
    }

    // With user id 0 the event row is still written, but no stock set is made: quantity_id stays 0
    // and the quantities table stays empty.
    void noUser()
    {
        session()->setUser_id(0);
        SettingsStore().setValue("user_id", 0);
        SecurityEventModel m;
        m.newEvent();
        QVERIFY(m.securityevent_id() > 0);
        QCOMPARE(m.quantity_id(), 0);
        QCOMPARE(SqlTest::number("SELECT COUNT(*) FROM quantities"), 0);
    }

    void closeEvent_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("ten seconds ago") << -10;
        QTest::newRow("now") << 0;
    }
    // The last sighting is measured against the row's own modified time, which makes the check
    // exact however long the run takes. With -10, a row modified at 12:00:20 must hold a last
    // sighting of 12:00:10.
    void closeEvent()
    {
        QFETCH(int, offset);
        SecurityEventModel m;
        m.newEvent();
        // A new event has equal first and last sightings, so this value also serves below as the
        // expected firstseen, which closing must leave alone.
        const QDateTime before = m.lastseen();
        QSignalSpy last(&m, &SecurityEventModel::lastseenChanged);
        // The zero row calls closeEvent() without an argument, to show that the default shift is
        // none.
        if (offset)
            m.closeEvent(offset);
        else
            m.closeEvent();
        const int id = m.securityevent_id();
        QCOMPARE(stored("modified", id).secsTo(stored("lastseen", id)), qint64(offset));
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(stored("modified", id))) < 5);
        QCOMPARE(stored("firstseen", id).toString(), QDateTime(before.date(), before.time(), Qt::UTC).toString());
        QCOMPARE(last.count(), 0); // the property is not reloaded
        QCOMPARE(m.securityevent_id(), id);
    }

    // Closing on an object that has no event must touch nothing. Another object's open event is
    // there as the row that a careless update would hit, and whole rows are compared so that a
    // change in any column shows.
    void closeWithoutEvent()
    {
        SecurityEventModel opened;
        opened.newEvent();
        const auto rows = SqlTest::rows("SELECT * FROM securityevents");
        SecurityEventModel m;
        m.closeEvent(-10);
        QCOMPARE(SqlTest::rows("SELECT * FROM securityevents"), rows);
    }

    void photos()
    {
        SecurityEventModel m;
        // An empty path is ignored before an event is opened, so neither an id nor a row appears.
        m.addPhoto(QString());
        QCOMPARE(m.securityevent_id(), 0);
        QCOMPARE(SqlTest::number("SELECT COUNT(*) FROM securityevents"), 0);

        m.addPhoto("/tmp/cam/a b.jpg");
        m.addPhoto("/tmp/cam/c.jpg");
        QCOMPARE(SqlTest::number("SELECT COUNT(*) FROM securityevents"), 1);
        const int id = m.securityevent_id();
        const auto row = SqlTest::rows(QStringLiteral("SELECT image, camera_id, device_id, createdby, status FROM "
                                                      "securityphotos WHERE securityevent_id=%1 ORDER BY securityphoto_id")
                                           .arg(id));
        QCOMPARE(row.size(), 2);
        // Device 42 and user 5 come from the session set in init(); the camera is empty text, and
        // the path is stored as a file URL.
        QCOMPARE(row.at(0), (QVariantList{QUrl::fromLocalFile("/tmp/cam/a b.jpg").toString(), "", 42, 5, 0}));

        // a photo without a file is never listed
        QVERIFY(SqlTest::exec("INSERT INTO securityphotos (securityevent_id, image) VALUES (?, '')", {id}));
        SecurityPhotosModel photos;
        QCOMPARE(photos.rowCount(), 0);
        QSignalSpy changed(&photos, &SecurityPhotosModel::securityevent_idChanged);
        photos.setSecurityevent_id(id);
        QCOMPARE(photos.rowCount(), 2);
        QCOMPARE(photos.get(0).value("device_id").toInt(), 42);
        QCOMPARE(photos.data(photos.index(1, 0), Qt::UserRole + 2).toString(), QUrl::fromLocalFile("/tmp/cam/c.jpg").toString());
        QVERIFY(photos.get(5).isEmpty());
        // Setting the same event again sends no second change signal.
        photos.setSecurityevent_id(id);
        QCOMPARE(changed.count(), 1);
    }

    // Two objects take turns, so the six names must differ between objects as well as within one.
    // Only names are handed out: the folder exists, but no file is created, and each name starts
    // with the device id 42.
    void imagePaths()
    {
        SecurityEventModel a;
        SecurityEventModel b;
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths << a.securityimagepath() << b.securityimagepath();
        paths.removeDuplicates();
        QCOMPARE(paths.size(), 6);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/web/security/source/";
        QVERIFY(QDir(folder).exists());
        for (const QString &p : paths) {
            QVERIFY2(p.startsWith(folder + "42_"), qPrintable(p));
            QVERIFY(p.endsWith(".jpg"));
            QVERIFY(!QFileInfo::exists(p));
        }
    }

    // Event 3 has status 1 and is left out; of the open ones the later event 2 comes first.
    // Setting an id on the single-event model also loads that row, without a separate load().
    void openList()
    {
        QVERIFY(SqlTest::exec("INSERT INTO securityevents (securityevent_id, firstseen, lastseen, quantity_id, status) VALUES "
                              "(1, '2026-01-01 10:00:00', '2026-01-01 10:05:00', 7, 0), "
                              "(2, '2026-01-02 10:00:00', '2026-01-02 10:01:00', 8, 0), "
                              "(3, '2026-01-03 10:00:00', '2026-01-03 10:01:00', 9, 1)"));
        SecurityEventsModel list;
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.columnCount(), 6);
        QCOMPARE(list.get(0).value("securityevent_id").toInt(), 2);
        QCOMPARE(list.data(list.index(1, 0), Qt::UserRole + 3).toString(), QString("2026-01-01 10:05:00"));
        QVERIFY(!list.data(list.index(0, 0), Qt::UserRole + 7).isValid());
        QVERIFY(list.get(-1).isEmpty());

        SecurityEventModel m;
        QSignalSpy id(&m, &SecurityEventModel::securityevent_idChanged);
        m.setSecurityevent_id(1);
        QCOMPARE(m.quantity_id(), 7);
        QCOMPARE(m.lastseen(), QDateTime::fromString("2026-01-01 10:05:00", "yyyy-MM-dd HH:mm:ss"));
        m.setSecurityevent_id(1);
        QCOMPARE(id.count(), 1);
        m.load(999); // no row: nothing changes
        QCOMPARE(m.quantity_id(), 7);
    }
};

RAVEL_TEST_MAIN(TestSecurityEvents)
#include "tst_securityevents.moc"
