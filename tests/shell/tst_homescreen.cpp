// The home screen's tiles for a user with every right and for a
// restricted one (rights in the settings store), and what a tap does.

#include "common/testenv.h"
#include "shellfixture.h"

#include <QApplication>
#include <QSettings>
#include <QSqlQuery>

// Checks the home screen by writing rights and settings, loading the main window, tapping tiles
// and reading back what changed. Each test calls setRights() first and openHome() after it, then
// judges the result by the depth of the page stack, the name of the current page and the request
// held in posection and polevel. One fixture serves all tests, so init() resets the settings that
// would leak from one to the next, and cleanup() closes the window. Rights stay in the settings
// store between tests, which is why no test relies on those it finds.
class QQuickMouseEvent;

namespace {
// setRights() writes every one of these on each call, so no right from an earlier test survives.
// It goes by name, so the order here does not matter to it.
const char *const kSections[] = {"products", "goodsin", "goodsout", "tags", "locations", "planograms",
                                 "stockchecks", "reports", "templates", "campaigns", "displaymode"};
}

class TestHomeScreen : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // Gives each section the right in all unless except has an entry for it. An empty string is
    // stored as "no right" and does not fall back to all: "read" with {"displaymode", ""} stores
    // "" for displaymode and "read" for the other ten. A key in except that is not in kSections
    // has no effect.
    static void setRights(const QString &all, const QMap<QString, QString> &except = {})
    {
        QSettings settings("Merovant", "Ravel");
        for (const char *section : kSections) {
            const QString name = QString::fromLatin1(section);
            settings.setValue("permissions/" + name, except.value(name, all));
        }
        // Writes the values out now, so that they are in the store before a test loads the main
        // window.
        settings.sync();
    }

    QObject *tile(int number) { return f.inPage(QString("tile%1").arg(number)); }
    bool grey(int number) { return tile(number)->property("disabled").toBool(); }

    // The window is loaded before showHome is emitted, because a signal sent with no receiver yet
    // is lost.
    void openHome()
    {
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
    }

    void init()
    {
        // A request left over here would grey tiles 1 to 11 in the next test. The sales mode
        // matters too, since it decides what tile 4 shows and opens.
        f.settings()->setPosection(QString());
        f.settings()->setSalesmode("Detagging");
        f.settings()->setLoggedIn(false);
    }

    // Runs after each data row as well, and also after a failed one, so every row starts with a
    // newly loaded window.
    void cleanup() { f.closeMain(); }

    void tileColours_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QVariantMap>("except");
        QTest::addColumn<QList<int>>("greyTiles");
        QTest::newRow("every right") << "write" << QVariantMap() << QList<int>{};
        QTest::newRow("no right") << "" << QVariantMap() << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // read everywhere: the two tiles that need "write" for their colour are grey
        QTest::newRow("read only") << "read" << QVariantMap() << QList<int>{4, 8};
        // Tiles 4 and 8 are grey for the same reason as in the row above; 5 is added by the
        // "restrictedread" on locations and 11 by the empty right on displaymode.
        QTest::newRow("restricted") << "read"
                                    << QVariantMap{{"locations", "restrictedread"}, {"displaymode", ""}}
                                    << QList<int>{4, 5, 8, 11};
    }

    void tileColours()
    {
        QFETCH(QString, all);
        QFETCH(QVariantMap, except);
        QFETCH(QList<int>, greyTiles);
        QMap<QString, QString> map;
        for (auto it = except.cbegin(); it != except.cend(); ++it)
            map.insert(it.key(), it.value().toString());
        setRights(all, map);
        openHome();
        // Compares both ways: a listed tile must be grey and an unlisted one must not be.
        for (int n = 1; n <= 12; ++n)
            QVERIFY2(grey(n) == greyTiles.contains(n), qPrintable(QString("tile %1").arg(n)));
        QVERIFY(!grey(12));

        // a pending request greys every feature tile
        f.settings()->setPosection("permissions/reports");
        // The page is not reloaded, so the colours must follow the setting while it is shown, even
        // in the row with every right.
        for (int n = 1; n <= 11; ++n)
            QVERIFY(grey(n));
        QVERIFY(!grey(12));
    }

    void tapOpensOrAsks_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("tileNumber");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("level");
        // An empty "opened" means the prompt is expected, with the section and level it asks for;
        // otherwise the named page must open.
        QTest::newRow("products, read") << "read" << 1 << "PageTaggingHome" << "" << "";
        // Colour and tap differ for this tile: with "read" it is grey in tileColours(), yet a tap
        // still opens the page.
        QTest::newRow("reports, read opens") << "read" << 8 << "PageReportLoader" << "" << "";
        QTest::newRow("reports, none asks write") << "" << 8 << "" << "permissions/reports" << "write";
        QTest::newRow("display mode, read asks write") << "read" << 11 << "" << "permissions/displaymode" << "write";
        QTest::newRow("display mode, write") << "write" << 11 << "PageDisplayModeSettings" << "" << "";
        QTest::newRow("detagging, write") << "write" << 4 << "FormOrder" << "" << "";
        QTest::newRow("detagging, read asks") << "read" << 4 << "" << "permissions/tags" << "write";
        QTest::newRow("stock check, none") << "" << 7 << "" << "permissions/stockchecks" << "read";
    }

    void tapOpensOrAsks()
    {
        QFETCH(QString, right);
        QFETCH(int, tileNumber);
        QFETCH(QString, opened);
        QFETCH(QString, section);
        QFETCH(QString, level);
        setRights(right);
        openHome();
        f.click(tile(tileNumber), "tap");
        QObject *prompt = f.named("nopermissionmsg");
        if (opened.isEmpty()) {
            // Depth 1 is the home screen alone; an opened page makes it 2.
            QCOMPARE(f.depth(), 1);
            QVERIFY(prompt->property("visible").toBool());
            QCOMPARE(f.settings()->posection(), section);
            QCOMPARE(f.settings()->polevel(), level);
        } else {
            QCOMPARE(f.depth(), 2);
            QCOMPARE(f.currentName(), opened);
            QVERIFY(!prompt->property("visible").toBool());
            QCOMPARE(f.settings()->posection(), QString());
        }
        prompt->setProperty("visible", false);
    }

    void salesModeChoosesTheFourthTile()
    {
        setRights("write");
        f.settings()->setSalesmode("Sales");
        openHome();
        QCOMPARE(tile(4)->property("title").toString(), QString("Sales & Returns"));
        f.click(tile(4), "tap");
        QCOMPARE(f.currentName(), QString("PageOrdersHome"));
        // Changed while the window stays loaded, so the title checked below must follow the
        // setting without a reload.
        f.settings()->setSalesmode("Detagging");
        f.call(f.stack(), "cleanPop");
        QCOMPARE(tile(4)->property("title").toString(), QString("Detagging"));
    }

    void pendingRequestRetargetsThePrompt()
    {
        setRights("write");
        openHome();
        // With "write" a tap on tile 1 would normally open its page. While a request is pending it
        // opens nothing, and the request for reports/write is replaced by products/read.
        f.settings()->setPosection("permissions/reports");
        f.settings()->setPolevel("write");
        f.click(tile(1), "tap");
        QCOMPARE(f.depth(), 1);
        QCOMPARE(f.settings()->posection(), QString("permissions/products"));
        QCOMPARE(f.settings()->polevel(), QString("read"));
    }

    void syncTileShowsTheOverlay()
    {
        // The sync tile must work without any right.
        setRights("");
        f.settings()->setRavelurl("http://127.0.0.1:1/");
        f.settings()->setMultipartsync(false);
        // the home screen stands in a session: only there is a sync sent
        f.settings()->setLoggedIn(true);
        openHome();
        f.click(tile(12), "tap");
        QVERIFY(!f.loadingMessage().isEmpty());
        // Waits for the sync to end, so that cleanup() does not close the window in the middle of
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
    }

    // The tile's own timer stands for the second that passes: it is held
    // while the second tap comes and fired by hand after it.
    void tileIgnoresASecondTapWithinASecond()
    {
        setRights("write");
        openHome();
        QObject *area = nullptr;
        QObject *timer = nullptr;
        for (QObject *child : tile(1)->children()) {
            // The class name of a QML object can carry a generated suffix, hence contains() and
            // not an exact match.
            const QString type = child->metaObject()->className();
            if (type.contains("MouseArea"))
                area = child;
            else if (type.contains("Timer"))
                timer = child;
        }
        QVERIFY(area);
        QVERIFY(timer);
        // Emits the signal directly with a null event, so the tile's click handler must not read
        // the event.
        QMetaObject::invokeMethod(area, "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 2);
        QVERIFY(timer->property("running").toBool());
        // Stopping the timer does not emit triggered, so the tile goes on ignoring taps however
        // slowly the test runs.
        timer->setProperty("running", false);
        f.call(f.stack(), "cleanPop");
        QMetaObject::invokeMethod(area, "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 1);
        // The second is over: the next tap opens the page again.
        QVERIFY(QMetaObject::invokeMethod(timer, "triggered"));
        QMetaObject::invokeMethod(area, "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), 2);
        f.call(f.stack(), "cleanPop");
    }

    // Three rows of four equal square tiles, the grid centred inside the
    // page with room for the location box below it.
    void layoutAt1280x720()
    {
        setRights("write");
        openHome();
        QQuickItem *page = f.current();
        QCOMPARE(page->width(), f.stack()->width());
        QQuickItem *grid = page->findChild<QQuickItem *>("menugrid");
        QVERIFY(grid);
        QList<QRectF> tiles;
        for (int n = 1; n <= 12; ++n) {
            auto *t = qobject_cast<QQuickItem *>(tile(n));
            QVERIFY(t);
            // Brings all tiles into the page's coordinates, so that their edges can be compared.
            tiles << t->mapRectToItem(page, QRectF(0, 0, t->width(), t->height()));
        }
        for (int n = 0; n < 12; ++n) {
            QVERIFY(tiles.at(n).width() > 50);
            QCOMPARE(tiles.at(n).height(), tiles.at(n).width());
            QCOMPARE(tiles.at(n).size(), tiles.at(0).size());
            // rows of four, left to right, without overlap
            QCOMPARE(tiles.at(n).top(), tiles.at(n - n % 4).top());
            // Tile n=6 must start right of n=5; n=8 opens a row and must lie below n=4. Checking
            // the first of a row is enough, as tops within a row and all sizes are equal.
            if (n % 4)
                QVERIFY(tiles.at(n).left() >= tiles.at(n - 1).right());
            else if (n)
                QVERIFY(tiles.at(n).top() >= tiles.at(n - 4).bottom());
        }
        // the whole grid and the location box stay inside the page
        const QRectF g = grid->mapRectToItem(page, QRectF(0, 0, grid->width(), grid->height()));
        QVERIFY(g.left() >= 0 && g.right() <= page->width());
        QVERIFY(qAbs(g.center().x() - page->width() / 2) < 1);
        QVERIFY(g.bottom() + 20 + 50 <= page->height());
    }

    // The location box names the current location, and hands its title to
    // the other pages' breadcrumbs, also after the location changes.
    void currentLocationTitle()
    {
        QSqlQuery q;
        // REPLACE lets the insert succeed even if these ids already exist.
        QVERIFY(q.exec("INSERT OR REPLACE INTO locations (location_id, title) VALUES (41, 'North Store'), (42, 'South Store')"));
        f.settings()->setLocation_id(41);
        // Emptied so that the title found later can only come from looking up the id.
        f.settings()->setLocation_title(QString());
        setRights("write");
        openHome();
        QObject *box = f.inPage("currentlocation");
        QVERIFY(box);
        QCOMPARE(box->property("text").toString(), QString("Current Location: <b>North Store</b>"));
        QCOMPARE(f.settings()->location_title(), QString("North Store"));
        f.settings()->setLocation_id(42);
        QTRY_COMPARE(f.settings()->location_title(), QString("South Store"));
        // init() does not reset the location, so it is done here.
        f.settings()->setLocation_id(0);
    }
};

RAVEL_TEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"
