// The security feed against the real reader controller with a simulated
// reader: the feed tick opening, continuing and closing security events
// (stock set, photos, history, sync), the alert popup of a History row,
// the reader's logging restored on leaving, and the settings overlay's
// Save and Cancel.
// Saves a screenshot of the feed.

#include "app/core/settingsstore.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/displaymodesettings.h"
#include "display/livestats.h"
#include "readers/ravelcontroller.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QDateTime>
#include <QImage>
#include <QSettings>
#include <QSqlQuery>
#include <memory>

using SqlTest::exec;

namespace {

QList<RavelController::SerialPort> g_ports;
std::unique_ptr<LogCapture> g_qmlWarnings;
std::unique_ptr<LogCapture> g_posts;

int syncPosts()
{
    int n = 0;
    for (const QString &m : g_posts->messages())
        if (m.contains(QLatin1String("\"sync\"")))
            ++n;
    return n;
}

QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    return SqlTest::scalar(sql, values);
}

} // namespace

class TestSecurityFeed : public QObject
{
    Q_OBJECT

    ShellFixture f;

    RavelController *reader() const { return f.reader(); }
    QObject *page(const QString &name) const { return f.inPage(name); }

    QQuickItem *openFeed()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageSecurityFeed.qml")), QStringLiteral("PageSecurityFeed"));
        QQuickItem *feed = f.current();
        // The test drives the ticks itself.
        page("feedtimer")->setProperty("running", false);
        return feed;
    }

    void tick(int products, const QStringList &epcs = {})
    {
        reader()->setCurrentproducts(products);
        if (!epcs.isEmpty())
            reader()->setEpcs(epcs);
        QMetaObject::invokeMethod(f.current(), "tick");
        QCoreApplication::processEvents();
    }

    int eventId() const
    {
        QObject *e = f.current()->findChild<QObject *>("secevent");
        return e ? e->property("securityevent_id").toInt() : -1;
    }

    int quietTicks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick(0);
        return f.current()->property("seentimeout").toInt();
    }

    // Back to the page below; waits until the feed page is destroyed.
    void leave()
    {
        QPointer<QQuickItem> feed = f.current();
        f.call(f.stack(), "cleanPop");
        QTRY_VERIFY_WITH_TIMEOUT(!feed, 5000);
    }

    int historyRows() const { return page("historytable")->property("rowCount").toInt(); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, category_id, price, status) VALUES "
                     "(1, 'Aviator', 'AV-1', 1, 99.5, 0), (2, 'Wayfarer', 'WF-2', 1, 80, 0)"));
        QVERIFY(exec("INSERT INTO transponders (transponder_id, epc, status, created) VALUES "
                     "(1, 'E0000000000000000000A001', 0, datetime('now')), "
                     "(2, 'E0000000000000000000A002', 0, datetime('now')), "
                     "(3, 'E0000000000000000000B001', 0, datetime('now'))"));
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) "
                     "VALUES (11, 1, 1, 0, datetime('now')), (12, 1, 2, 0, datetime('now')), "
                     "(13, 2, 3, 0, datetime('now'))"));
        RavelController::setSerialPortLister([] { return g_ports; });
        NurSim::reset();
        f.setUp();
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
        g_posts = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("AppSettings::postMessage"));
        });
    }

    void init()
    {
        TestEnv::clearSettings();
        reader()->displaymode()->loadSettings();
        QVERIFY(exec("DELETE FROM securityevents"));
        QVERIFY(exec("DELETE FROM securityphotos"));
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setUser_id(3);
        // The stock-set and event writers stamp rows with the stored user.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QStringLiteral("user_id"), 3);
        g_qmlWarnings->clear();
        g_posts->take();
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
    }

    void cleanup()
    {
        reader()->pollEnd();
        reader()->setLogging(false);
        f.closeMain();
        g_ports.clear();
        NurSim::reset();
        reader()->refresh();
        ReaderSim::deliver();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        g_posts.reset();
        g_qmlWarnings.reset();
    }

    // An event opens on the first tick with a detected product, keeps its
    // tags once each through nine quiet ticks, and closes once, on the
    // tenth: last seen 10 s before, stock set saved, sync posted, History
    // reloaded.
    void eventLifecycle()
    {
        openFeed();
        QCOMPARE(historyRows(), 0);
        const QString a1 = "E0000000000000000000A001", a2 = "E0000000000000000000A002",
                      b1 = "E0000000000000000000B001";
        tick(1, {a1});
        const int id = eventId();
        QVERIFY(id > 0);
        QCOMPARE(f.current()->property("newevent").toBool(), false);
        QObject *products = page("pagetable");
        QTRY_COMPARE(products->property("rowCount").toInt(), 1);

        // The same EPC on many ticks counts once; new ones join.
        tick(1, {a1});
        tick(2, {a1, a2, b1});
        QTRY_COMPARE(products->property("rowCount").toInt(), 2);

        // Nine quiet ticks, then a product: the same event goes on.
        QCOMPARE(quietTicks(9), 9);
        QCOMPARE(scalar("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=(SELECT quantity_id FROM "
                        "securityevents WHERE securityevent_id=?)", {id}).toInt(), 0);
        tick(1, {a1});
        QCOMPARE(eventId(), id);
        QCOMPARE(f.current()->property("seentimeout").toInt(), 0);
        QCOMPARE(syncPosts(), 0);

        // The tenth quiet tick closes it.
        QCOMPARE(quietTicks(9), 9);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        QCOMPARE(quietTicks(1), 10);
        QCOMPARE(f.current()->property("newevent").toBool(), true);
        QCOMPARE(syncPosts(), 1);
        QCOMPARE(historyRows(), 1);
        const QDateTime last = QDateTime::fromString(
            scalar("SELECT lastseen FROM securityevents WHERE securityevent_id=?", {id}).toString(),
            "yyyy-MM-dd HH:mm:ss");
        const qint64 offset = QDateTime(last.date(), last.time(), Qt::UTC).secsTo(before);
        QVERIFY2(offset >= 9 && offset <= 11, qPrintable(QString::number(offset)));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=(SELECT "
                                      "quantity_id FROM securityevents WHERE securityevent_id=%1) AND total>0 "
                                      "ORDER BY product_id").arg(id)));
        QList<QPair<int, int>> saved;
        while (q.next())
            saved << qMakePair(q.value(0).toInt(), q.value(1).toInt());
        QCOMPARE(saved, (QList<QPair<int, int>>{{1, 2}, {2, 1}}));

        // Later quiet ticks do nothing more; the next product opens a new
        // event with an empty table.
        QCOMPARE(quietTicks(5), 15);
        QCOMPARE(syncPosts(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM securityevents").toInt(), 1);
        tick(1, {b1});
        QVERIFY(eventId() != id);
        QTRY_COMPARE(products->property("rowCount").toInt(), 1);
        ShellFixture::shoot(f.window(), "security-feed");
    }

    // Quiet ticks with no event, Settings and leaving with none, write
    // nothing.
    void nothingWithoutAnEvent()
    {
        openFeed();
        QCOMPARE(quietTicks(12), 12);
        ShellFixture::click(page("settingsbutton"));
        QVERIFY(shown(page("settingspopup")));
        ShellFixture::click(page("cancelsettings"));
        QVERIFY(!shown(page("settingspopup")));
        leave();
        QCOMPARE(scalar("SELECT COUNT(*) FROM securityevents").toInt(), 0);
        QCOMPARE(syncPosts(), 0);
    }

    // Settings during an event saves it and keeps it open; leaving the page
    // saves it too.
    void settingsAndLeavingSaveAnOpenEvent()
    {
        openFeed();
        tick(1, {"E0000000000000000000B001"});
        const int id = eventId();
        ShellFixture::click(page("settingsbutton"));
        QCOMPARE(scalar("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=(SELECT quantity_id FROM "
                        "securityevents WHERE securityevent_id=?)", {id}).toInt(), 1);
        ShellFixture::click(page("cancelsettings"));
        tick(1, {"E0000000000000000000A001"});
        QCOMPARE(eventId(), id);
        leave();
        QCOMPARE(scalar("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=(SELECT quantity_id FROM "
                        "securityevents WHERE securityevent_id=?)", {id}).toInt(), 2);
    }

    // A History row opens the alert popup with the event's times, photos
    // (through the event model's addPhoto, as the camera would) and products.
    void alertPopupShowsAnEvent()
    {
        const QString photo = TestEnv::root() + "/camera/shot.jpg";
        QDir().mkpath(QFileInfo(photo).absolutePath());
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(photo, "JPEG"));

        openFeed();
        tick(1, {"E0000000000000000000A001"});
        QObject *event = f.current()->findChild<QObject *>("secevent");
        QMetaObject::invokeMethod(event, "addPhoto", Q_ARG(QString, photo));
        QMetaObject::invokeMethod(event, "addPhoto", Q_ARG(QString, QString())); // ignored
        quietTicks(10);
        QCOMPARE(historyRows(), 1);

        QObject *history = page("historytable");
        QMetaObject::invokeMethod(history, "activated", Q_ARG(int, 0));
        QCoreApplication::processEvents();
        QVERIFY(shown(page("alertpopup")));
        QTRY_COMPARE(page("photostrip")->property("count").toInt(), 1);
        QTRY_COMPARE(page("popupproducts")->property("rowCount").toInt(), 1);
        // the times as the store's clock read them (this test runs west of UTC)
        const auto local = [](const QVariant &stored) {
            QDateTime t = QDateTime::fromString(stored.toString(), "yyyy-MM-dd HH:mm:ss");
            t.setTimeSpec(Qt::UTC);
            return t.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        };
        const QString first = local(scalar("SELECT firstseen FROM securityevents"));
        const QString last = local(scalar("SELECT lastseen FROM securityevents"));
        QCOMPARE(page("alerttimes")->property("text").toString(), first + " - " + last);
        auto *events = qvariant_cast<QAbstractItemModel *>(page("historytable")->property("model"));
        QVERIFY(events);
        QCOMPARE(events->data(events->index(0, 0), events->roleNames().key("firstseen")).toString(), first);
        ShellFixture::shoot(f.window(), "security-alert");
    }

    // Leaving puts the reader's logging back as it was.
    void loggingRestoredOnLeaving_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void loggingRestoredOnLeaving()
    {
        QFETCH(bool, before);
        reader()->setLogging(before);
        openFeed();
        QVERIFY(reader()->logging());
        // Save in the overlay turns it on again meanwhile.
        ShellFixture::click(page("settingsbutton"));
        ShellFixture::click(page("savesettings"));
        leave();
        QCOMPARE(reader()->logging(), before);
    }

    // Save hands the trigger settings to the interaction log.
    void saveSetsTheLog_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("onpickup");
        QTest::addColumn<qlonglong>("delayrange");
        QTest::addColumn<qlonglong>("threshold");
        QTest::newRow("defaults") << "" << false << qlonglong(-1) << qlonglong(10000);
        QTest::newRow("in range") << "In Range" << false << qlonglong(2000) << qlonglong(7000);
        QTest::newRow("on pickup") << "On Pickup" << true << qlonglong(-1) << qlonglong(10000);
    }
    void saveSetsTheLog()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, onpickup);
        QFETCH(qlonglong, delayrange);
        QFETCH(qlonglong, threshold);
        if (delayrange >= 0)
            reader()->displaymode()->setDelayrange(delayrange);
        openFeed();
        ShellFixture::click(page("settingsbutton"));
        if (!trigger.isEmpty())
            ShellFixture::click(page(trigger == "In Range" ? "inrange" : "onpickup"));
        LiveStats *stats = reader()->livestats();
        stats->setOnpickup(!onpickup);
        ShellFixture::click(page("savesettings"));
        QVERIFY(!shown(page("settingspopup")));
        QCOMPARE(stats->onpickup(), onpickup);
        QCOMPARE(stats->threshold(), threshold);
        QCOMPARE(stats->minmissing(), qlonglong(1000));
        QCOMPARE(stats->maxmissing(), qlonglong(60000));
        QVERIFY(reader()->logging());
        if (!trigger.isEmpty())
            QCOMPARE(SettingsStore::read("displaymode/trigger").toString(), trigger);
    }
};

RAVEL_TEST_MAIN(TestSecurityFeed)
#include "tst_securityfeed.moc"
