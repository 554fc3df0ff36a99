// The de-tagging form, the de-tagging history page and the quick-scan page in
// the desktop window, against the real reader controller and a simulated
// reader: tags read into the table, each way out of the confirmations with
// what it leaves in the database, the reader's timed-scan values, the
// locations list and the products a scan found. Saves screenshots.

#include "common/logcapture.h"
#include "common/picturepeak.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "taggingpages/urlredirect.h"
#include "../readers/readersim.h"

#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace {

std::unique_ptr<LogCapture> g_warnings;

const QStringList kDocuments{"FormUntag.qml", "PageDetaggingHistory.qml", "PageQuickScan.qml", "ReaderTimedScan.qml",
                             "ElementReaderPollingSettings.qml", "ProductDelegate.qml"};

// Tags 1 to 5 are live; tag 6 was retired before. Kensington (set 10) counts
// tags 1 and 3, Paris (set 20) tag 4; the closed shop (set 30) tag 5, which
// counts nowhere live; tag 2 is in no set.
const char *const kTags = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), ('FR', 'France');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0), (2, 'Cases', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0), (2, 'Zed', 0);
INSERT INTO products (product_id, title, sku, category_id, brand_id, status, created) VALUES
  (1, 'Red frame', 'A-1', 1, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Blue frame', 'B-2', 1, 2, 0, '2020-01-01 00:00:02'),
  (3, 'Green case', 'C-3', 2, 1, 0, '2020-01-01 00:00:03');
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, '300000000000000000000001', 0), (2, '300000000000000000000002', 0), (3, '300000000000000000000003', 0),
  (4, '300000000000000000000004', 0), (5, '300000000000000000000005', 0), (6, '300000000000000000000006', 1);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (11, 1, 1, 0), (12, 1, 2, 0), (13, 2, 3, 0), (14, 3, 4, 0), (15, 3, 5, 0), (16, 2, 6, 1);
INSERT INTO quantities (quantity_id) VALUES (10), (20), (30);
INSERT INTO addresses (address_id, address1, city, county, country_code) VALUES
  (1, '1 High Street', 'London', 'Greater London', 'GB'), (2, '2 Rue de Rivoli', 'Paris', 'Ile-de-France', 'FR');
INSERT INTO locations (location_id, title, type, address_id, quantity_id, contactname, contactemail, contactphone, status)
VALUES
  (1, 'Kensington Shop', 'STORE', 1, 10, 'Ann Lee', 'ann@example.com', '0207', 0),
  (2, 'Paris Shop', 'STORE', 2, 20, 'Jean Roy', 'jean@example.com', '0033', 0),
  (3, 'Closed Shop', 'STORE', 0, 30, '', '', '', 1);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, tagged, total) VALUES
  (10, 1, 2, 1, 3), (10, 2, 0, 1, 1), (20, 3, 4, 1, 5), (30, 3, 0, 1, 1);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (10, 11, 0), (10, 13, 0), (20, 14, 0),
  (30, 15, 0);
)SQL";

QString epc(int n)
{
    return QStringLiteral("3000%1").arg(n, 20, 10, QLatin1Char('0'));
}

QStringList epcs(std::initializer_list<int> ns)
{
    QStringList out;
    for (int n : ns)
        out << epc(n);
    return out;
}

QString rows(const QString &sql)
{
    return PageFixture::rows(sql);
}

// Live tags, by id.
QString liveTags()
{
    return rows("SELECT transponder_id FROM transponders WHERE status=0 ORDER BY 1");
}

// The stock sets' totals as "set:product:total".
QString totals()
{
    return rows("SELECT quantity_id || ':' || product_id || ':' || total FROM quantityproducts ORDER BY quantity_id, "
                "product_id");
}

QString countedTags()
{
    return rows("SELECT quantity_id || ':' || productinstance_id FROM quantitytags WHERE status=0 ORDER BY 1");
}

const char *const kTotals = "10:1:3;10:2:1;20:3:5;30:3:1";
const char *const kCounted = "10:11;10:13;20:14;30:15";

} // namespace

class TestDetagPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Makes the location details page a document that is not there.
    UrlRedirect m_missing{QStringLiteral("PageLocationDetails.qml"), QUrl(QStringLiteral("qrc:/UI/desktop/NoSuch.qml"))};
    int m_device = 0;

    QQuickItem *page() const { return f.current(); }
    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }

    QAbstractItemModel *model(const char *name) const
    {
        return page() ? page()->findChild<QAbstractItemModel *>(QString::fromLatin1(name)) : nullptr;
    }

    QString text(const char *name) const { return PageFixture::text(page(), name); }
    bool visible(const char *name) const
    {
        QObject *o = f.inPage(QString::fromLatin1(name));
        return o && o->property("visible").toBool();
    }
    QString alert() const
    {
        QObject *o = f.inPage("alert");
        return o ? o->property("message").toString() : QStringLiteral("<no alert>");
    }

    void open(const QString &file)
    {
        QVERIFY(f.loadMain());
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/") + file, {{"objectName", QFileInfo(file).baseName()}});
        QCOMPARE(f.currentName(), QFileInfo(file).baseName());
    }

    void openForm()
    {
        open("FormUntag.qml");
        QVERIFY(model("productquantities"));
        // the columns follow the model's role list once the page is complete
        QTRY_COMPARE(eval("pagetable.columnCount").toInt(), eval("productquantities.roleList.length").toInt());
    }

    // The scanned table as "product:quantity".
    QString table() const { return PageFixture::quantities(model("productquantities")); }

    // The simulated reader's field holds these tags.
    void field(const QStringList &tags)
    {
        QList<NurSim::Tag> list;
        for (const QString &t : tags)
            list << ReaderSim::tag(t.toLatin1().constData());
        NurSim::setTags(m_device, list);
    }

    // One inventory from the form (continuous scan off).
    void scanOnce(const QStringList &tags)
    {
        field(tags);
        f.inPage("continuousscan")->setProperty("checked", false);
        QCOMPARE(text("scanbutton"), QString("Scan"));
        f.click(f.inPage("scanbutton"));
        ReaderSim::deliver();
    }

    // "Delete Tags and Save", then "Yes".
    void deleteAndConfirm()
    {
        f.click(f.inPage("savebutton"));
        QVERIFY(visible("confirm"));
        QVERIFY(QMetaObject::invokeMethod(f.inPage("confirm"), "confirmed"));
        QCoreApplication::processEvents();
    }

    bool closed() const { return f.currentName() != QString("FormUntag"); }

    QString locquanRows() const
    {
        QAbstractItemModel *m = model("locquan");
        if (!m)
            return QStringLiteral("no model");
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << QStringLiteral("%1:%2:%3")
                       .arg(StockTest::cell(*m, r, "location").toString())
                       .arg(StockTest::cell(*m, r, "title").toString())
                       .arg(StockTest::cell(*m, r, "quantity").toString());
        out.sort();
        return out.join(QLatin1Char(';'));
    }

    void waitSyncEnds()
    {
        // the sync has no server here and fails; its overlay goes
        QTRY_COMPARE_WITH_TIMEOUT(f.loadingMessage(), QString(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        QVERIFY(TestEnv::createDatabase());
        RavelController::setSerialPortLister([] {
            return QList<RavelController::SerialPort>{
                {QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}};
        });
        NurSim::reset();
        f.setUp();
        f.settings()->setUser_id(7);
        f.settings()->setMultipartsync(false);
        // nothing answers here: a posted sync fails at once
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        // the pages stand in a session: only there is a sync sent
        f.settings()->setLoggedIn(true);
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    void init()
    {
        QVERIFY(StockFixture::fresh(kTags));
        StockTest::setUser(f.settings(), 7);
        StockTest::setSetting("planogramfromsales", false);
        f.settings()->setLocation_id(1);
        NurSim::reset();
        m_device = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        f.reader()->refresh();
        ReaderSim::deliver();
        QVERIFY(f.reader()->primaryReader());
        f.reader()->reset();
        m_missing.requests = 0;
    }

    void cleanup()
    {
        f.engine()->setUrlInterceptor(nullptr);
        // a page closing runs its transition out before the window goes
        QTRY_VERIFY(!f.stack() || !f.stack()->property("busy").toBool());
        f.reader()->pollEnd();
        ReaderSim::deliver();
        f.reader()->setPolling(false);
        waitSyncEnds();
        f.closeMain();
        QCoreApplication::processEvents();
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        f.closeMain();
        g_warnings.reset();
    }

    // ---- de-tagging form: reading ----

    void formReadsTagsFromTheReader()
    {
        openForm();
        QCOMPARE(eval("pagetitle").toString(), QString("Untag Products"));
        QCOMPARE(eval("confirmtable.columnCount").toInt(), eval("locquan.roleList.length").toInt());
        // one inventory of the simulated reader; the retired tag and an
        // unknown one add nothing
        scanOnce(epcs({1, 2, 3, 6, 99}));
        QCOMPARE(table(), QString("1:2 2:1"));
        // the same tags read again count once
        scanOnce(epcs({1, 2, 3}));
        QCOMPARE(table(), QString("1:2 2:1"));
        QVERIFY(!visible("confirmremove"));
    }

    void batchesAddOrRemove_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::addColumn<QString>("expected");
        QTest::newRow("added") << "scanadd" << QList<QStringList>{epcs({1, 4}), epcs({4, 5})} << "1:2 3:2";
        QTest::newRow("removed") << "scanremove" << QList<QStringList>{epcs({1})} << "1:1 3:1";
        QTest::newRow("not in the table: nothing") << "scanremove" << QList<QStringList>{epcs({3})} << "1:2 3:1";
    }

    // Batches while polling: "Add To List" adds them, "Remove From List"
    // takes them out of the table, so they are not de-tagged.
    void batchesAddOrRemove()
    {
        QFETCH(QString, mode);
        QFETCH(QList<QStringList>, batches);
        QFETCH(QString, expected);
        openForm();
        f.reader()->setEpcs(epcs({1, 2, 4}));
        QCOMPARE(table(), QString("1:2 3:1"));
        f.inPage(mode)->setProperty("checked", true);
        for (const QStringList &batch : batches)
            f.reader()->setEpcs(batch);
        QCOMPARE(table(), expected);
        if (mode == "scanremove") {
            // what is left is what gets de-tagged
            f.click(f.inPage("savebutton"));
            QVERIFY(QMetaObject::invokeMethod(f.inPage("confirm"), "confirmed"));
            QCoreApplication::processEvents();
            if (visible("confirmremove"))
                f.click(f.inPage("keepstockbutton"));
            QVERIFY(closed());
            QCOMPARE(liveTags(), QString(expected == "1:1 3:1" ? "1;3;5" : "3;5"));
        }
    }

    void clearEmptiesTheReaderAndTheTable()
    {
        openForm();
        f.reader()->setEpcs(epcs({1, 3}));
        QCOMPARE(table(), QString("1:1 2:1"));
        f.click(f.inPage("clearbutton"));
        QCOMPARE(table(), QString());
        QVERIFY(f.reader()->epcs().isEmpty());
        QCOMPARE(eval("productquantities.totalquantity").toInt(), 0);
        // cleared tags count again when read again
        f.reader()->setEpcs(epcs({1}));
        QCOMPARE(table(), QString("1:1"));
    }

    void scanButtonFollowsTheCheckBoxAndPolling()
    {
        openForm();
        QObject *scan = f.inPage("scanbutton");
        QObject *continuous = f.inPage("continuousscan");
        QVERIFY(continuous->property("checked").toBool());
        QCOMPARE(scan->property("text").toString(), QString("Start Scanning"));
        f.reader()->setPolling(true);
        QCOMPARE(scan->property("text").toString(), QString("Stop Scanning"));
        continuous->setProperty("checked", false);
        QCOMPARE(scan->property("text").toString(), QString("Scan"));
        continuous->setProperty("checked", true);
        QCOMPARE(scan->property("text").toString(), QString("Stop Scanning"));
        f.reader()->setPolling(false);
        QCOMPARE(scan->property("text").toString(), QString("Start Scanning"));
    }

    // Polling from the form runs at the current power without the sweep;
    // the reader's own timed-scan values come back however polling ends.
    void pollingKeepsTheTimedScanSettings_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop button") << "stop";
        QTest::newRow("polling ends") << "polling";
        QTest::newRow("back") << "back";
        QTest::newRow("delete tags and save") << "save";
        QTest::newRow("reader settings") << "settings";
        QTest::newRow("page destroyed") << "destroyed";
    }

    void pollingKeepsTheTimedScanSettings()
    {
        QFETCH(QString, end);
        RavelController *r = f.reader();
        r->setTimedpolling(true);
        r->setTimedminpower(20);
        r->setTimedmaxpower(80);
        r->setPowerpercent(60);
        openForm();
        QObject *scan = f.inPage("scanbutton");
        f.click(scan);
        QCOMPARE(r->timedpolling(), false);
        QCOMPARE(r->timedminpower(), 60);
        QCOMPARE(r->timedmaxpower(), 60);
        r->setPolling(true); // as a reader reports it
        if (end == "stop") {
            f.click(scan);
        } else if (end == "polling") {
            r->setPolling(false);
        } else if (end == "back") {
            f.click(f.inPage("backbutton"));
            QVERIFY(closed());
        } else if (end == "save") {
            f.click(f.inPage("savebutton"));
            QVERIFY(visible("confirm"));
        } else if (end == "settings") {
            f.click(f.inPage("readersettingsbutton"));
            QVERIFY(eval("readersettingsPopup.opened || readersettingsPopup.visible").toBool());
        } else {
            f.closeMain();
        }
        r->setPolling(false);
        QCOMPARE(r->timedpolling(), true);
        QCOMPARE(r->timedminpower(), 20);
        QCOMPARE(r->timedmaxpower(), 80);
    }

    // ---- de-tagging form: saving ----

    void emptyTableSavesAndCloses()
    {
        openForm();
        const QStringList before = StockTest::dump({"transponders", "productinstances", "quantityproducts"});
        deleteAndConfirm();
        QVERIFY(closed());
        QVERIFY(!f.loadingMessage().isEmpty());
        QCOMPARE(StockTest::dump({"transponders", "productinstances", "quantityproducts"}), before);
    }

    void noOnAskingWritesNothing()
    {
        openForm();
        f.reader()->setEpcs(epcs({2}));
        f.click(f.inPage("savebutton"));
        QVERIFY(visible("confirm"));
        QVERIFY(QMetaObject::invokeMethod(f.inPage("confirm"), "cancelled"));
        QCoreApplication::processEvents();
        QVERIFY(!visible("confirm"));
        QVERIFY(!closed());
        QCOMPARE(liveTags(), QString("1;2;3;4;5"));
        QCOMPARE(table(), QString("1:1"));
    }

    // Tags counted in no live location's stock are retired at once.
    void tagsHeldNowhereAreRetired()
    {
        openForm();
        f.reader()->setEpcs(epcs({2, 5}));
        QCOMPARE(table(), QString("1:1 3:1"));
        deleteAndConfirm();
        QVERIFY(!visible("confirmremove"));
        QVERIFY(closed());
        QVERIFY(!f.loadingMessage().isEmpty());
        QCOMPARE(liveTags(), QString("1;3;4"));
        QCOMPARE(rows("SELECT productinstance_id, modifiedby FROM productinstances WHERE status=1 ORDER BY 1"),
                 QString("12,7;15,7;16,0"));
        QCOMPARE(totals(), QString(kTotals));
        QCOMPARE(countedTags(), QString(kCounted));
        QCOMPARE(rows("SELECT COUNT(*) FROM locationhistory"), QString("0"));
        // the page emptied the reader's lists and its table as it left
        QVERIFY(f.reader()->epcs().isEmpty());
    }

    // Tags still counted by locations: the overlay lists where, and each
    // button leaves the database as it says.
    void heldTagsAskHowToProceed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("historyproducts");
        QTest::newRow("reduce") << "reducestockbutton" << true << "5"
                                << "10:1:2;10:2:0;20:3:4;30:3:1" << "30:15"
                                << "1,6,1,4,2,-2;2,6,2,5,4,-1" << "1,3,2;1,1,0;2,5,4";
        QTest::newRow("don't change") << "keepstockbutton" << true << "5" << kTotals << kCounted << "" << "";
        QTest::newRow("cancel") << "cancelchoicebutton" << false << "1;2;3;4;5" << kTotals << kCounted << "" << "";
    }

    void heldTagsAskHowToProceed()
    {
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QFETCH(QString, live);
        QFETCH(QString, stock);
        QFETCH(QString, counted);
        QFETCH(QString, history);
        QFETCH(QString, historyproducts);
        openForm();
        f.reader()->setEpcs(epcs({1, 2, 3, 4}));
        QCOMPARE(table(), QString("1:2 2:1 3:1"));
        deleteAndConfirm();
        QVERIFY(!visible("confirm"));
        QVERIFY(!closed());
        QVERIFY(visible("confirmremove"));
        QCOMPARE(eval("productquantities.removestockvalues.length").toInt(), 4);
        QCOMPARE(locquanRows(), QString("Kensington Shop:Blue frame:1;Kensington Shop:Red frame:1;"
                                        "Paris Shop:Green case:1"));
        QCOMPARE(liveTags(), QString("1;2;3;4;5"));

        f.click(f.inPage(button));
        QCOMPARE(closed(), closes);
        QCOMPARE(liveTags(), live);
        QCOMPARE(totals(), stock);
        QCOMPARE(countedTags(), counted);
        QCOMPARE(rows("SELECT location_id, cause, cause_id, old_quantity, new_quantity, variance FROM locationhistory "
                      "ORDER BY 1"),
                 history);
        QCOMPARE(rows("SELECT locationhistory_id, old_quantity, new_quantity FROM locationhistoryproducts "
                      "ORDER BY locationhistory_id, product_id"),
                 historyproducts);
        if (closes) {
            QVERIFY(!f.loadingMessage().isEmpty());
            return;
        }
        // "Cancel" keeps the table, and a later save asks again
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(table(), QString("1:2 2:1 3:1"));
        QCOMPARE(f.loadingMessage(), QString());
        deleteAndConfirm();
        QVERIFY(visible("confirmremove"));
        QCOMPARE(liveTags(), QString("1;2;3;4;5"));
        f.click(f.inPage("keepstockbutton"));
        QVERIFY(closed());
        QCOMPARE(liveTags(), QString("5"));
    }

    // A write that fails shows the model's message; nothing is retired and
    // the table stays for another try.
    void failedWriteShowsTheAlert_data()
    {
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("when");
        QTest::newRow("held nowhere") << QList<int>{2} << "" << "BEFORE UPDATE ON productinstances";
        QTest::newRow("reduce, history refused") << QList<int>{1, 2} << "reducestockbutton"
                                                 << "BEFORE INSERT ON locationhistory";
        QTest::newRow("don't change, tags refused") << QList<int>{1, 2} << "keepstockbutton"
                                                    << "BEFORE UPDATE ON transponders";
        QTest::newRow("holdings unreadable") << QList<int>{1, 2} << "" << "";
    }

    void failedWriteShowsTheAlert()
    {
        QFETCH(QList<int>, tags);
        QFETCH(QString, button);
        QFETCH(QString, when);
        openForm();
        QStringList list;
        for (int t : tags)
            list << epc(t);
        f.reader()->setEpcs(list);
        const QString before = table();
        const QStringList dumped = StockTest::dump({"transponders", "productinstances", "quantityproducts",
                                                    "quantitytags", "locationhistory", "locationhistoryproducts"});
        if (when.isEmpty()) {
            // the holdings statement cannot run without its table
            QVERIFY(TestEnv::execScript(QString(), "ALTER TABLE quantitytags RENAME TO quantitytags_gone;"));
        } else {
            QVERIFY(StockTest::failOn(when));
        }
        deleteAndConfirm();
        if (!button.isEmpty()) {
            QVERIFY(visible("confirmremove"));
            f.click(f.inPage(button));
        }
        if (when.isEmpty())
            QVERIFY(TestEnv::execScript(QString(), "ALTER TABLE quantitytags_gone RENAME TO quantitytags;"));
        QVERIFY(!closed());
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(alert(), QString("ProductQuantityTableModel: marking the tags sold failed, nothing was changed"));
        QVERIFY(visible("alert"));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(table(), before);
        QCOMPARE(StockTest::dump({"transponders", "productinstances", "quantityproducts", "quantitytags",
                                  "locationhistory", "locationhistoryproducts"}),
                 dumped);
    }

    void backLeavesWithoutWriting()
    {
        openForm();
        f.reader()->setEpcs(epcs({1, 2}));
        f.click(f.inPage("backbutton"));
        QVERIFY(closed());
        QCOMPARE(liveTags(), QString("1;2;3;4;5"));
        // the readers' lists stay as they were
        QCOMPARE(f.reader()->epcs(), epcs({1, 2}));
        QCOMPARE(f.loadingMessage(), QString());
    }

    void screenshotsOfTheForm()
    {
        openForm();
        f.reader()->setEpcs(epcs({1, 2, 3, 4}));
        QCOMPARE(table(), QString("1:2 2:1 3:1"));
        ShellFixture::shoot(f.window(), "detag-form");
        deleteAndConfirm();
        QVERIFY(visible("confirmremove"));
        ShellFixture::shoot(f.window(), "detag-form-locations");
        f.click(f.inPage("cancelchoicebutton"));
        f.click(f.inPage("savebutton"));
        ShellFixture::shoot(f.window(), "detag-form-question");
    }

    // ---- de-tagging history ----

    void historyListsAndSearchesLocations()
    {
        open("PageDetaggingHistory.qml");
        QCOMPARE(eval("pagetitle").toString(), QString("Detagging History"));
        QObject *table = f.inPage("pagetable");
        // every location, the closed one too
        QCOMPARE(table->property("rowCount").toInt(), 3);
        QCOMPARE(table->property("columnCount").toInt(), 8);
        const QList<QPair<QString, int>> searches{{"paris", 1}, {"Ann", 1}, {"United Kingdom", 1},
                                                   {"nowhere", 0}, {"", 3}};
        for (const auto &s : searches) {
            f.inPage("searchbox")->setProperty("text", s.first);
            QCoreApplication::processEvents();
            QVERIFY2(table->property("rowCount").toInt() == s.second, qPrintable(s.first));
        }
        f.inPage("searchbox")->setProperty("text", "jean");
        QCOMPARE(table->property("rowCount").toInt(), 1);
        f.click(f.inPage("clearbutton"));
        QCOMPARE(f.inPage("searchbox")->property("text").toString(), QString());
        QCOMPARE(table->property("rowCount").toInt(), 3);
        ShellFixture::shoot(f.window(), "detag-history");
    }

    // Runs before any test loads the details page: a page that fails to
    // load is logged and its error shown, and the history stays.
    void historyMissingDetailsPageSaysSo()
    {
        f.engine()->setUrlInterceptor(&m_missing);
        open("PageDetaggingHistory.qml");
        const QString history = f.currentName();
        LogCapture errors(LogCapture::warningsNaming({QStringLiteral("cannot open")}));
        m_missing.requests = 0;
        QVERIFY(QMetaObject::invokeMethod(f.inPage("pagetable"), "activated", Q_ARG(int, 0)));
        QCoreApplication::processEvents();
        QVERIFY(m_missing.requests > 0);
        QCOMPARE(f.currentName(), history);
        const QString shown = f.inPage("pushalert")->property("message").toString();
        QVERIFY2(shown.startsWith("Location Details could not be opened: ") && shown.contains("NoSuch.qml"),
                 qPrintable(shown));
        const QStringList logged = errors.take();
        QVERIFY2(logged.size() == 1 && logged.first().contains("cannot open") && logged.first().contains("NoSuch.qml"),
                 qPrintable(logged.join('\n')));
    }

    void historyRowOpensItsLocation_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("location");
        QTest::newRow("whole list") << "" << 2 << 2;
        QTest::newRow("narrowed") << "Paris" << 0 << 2;
        QTest::newRow("narrowed to the other") << "London" << 0 << 1;
    }

    void historyRowOpensItsLocation()
    {
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(int, location);
        open("PageDetaggingHistory.qml");
        f.inPage("searchbox")->setProperty("text", search);
        QCoreApplication::processEvents();
        QVERIFY(QMetaObject::invokeMethod(f.inPage("pagetable"), "activated", Q_ARG(int, row)));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageLocationDetails"));
        QCOMPARE(page()->property("location_id").toInt(), location);
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.currentName(), QString("PageDetaggingHistory"));
    }

    void historyBackCloses()
    {
        open("PageDetaggingHistory.qml");
        const int depth = f.depth();
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.depth(), depth - 1);
    }

    // ---- quick scan ----

    void quickScanListsWhatTheReaderFound()
    {
        open("PageQuickScan.qml");
        QCOMPARE(eval("pagetitle").toString(), QString("Quick Scan"));
        QCOMPARE(eval("productrows.count").toInt(), 0);
        field(epcs({4, 1, 2, 3, 6, 99}));
        f.click(f.inPage("scanbutton"));
        ReaderSim::deliver();
        QCOMPARE(f.reader()->productsfound(), 3);
        // ordered by title
        QCOMPARE(eval("productrows.count").toInt(), 3);
        QStringList titles;
        for (int i = 0; i < 3; ++i)
            titles << eval(QStringLiteral("productrows.itemAt(%1).titletext").arg(i)).toString();
        QCOMPARE(titles, QStringList({"Blue frame", "Green case", "Red frame"}));
        QCOMPARE(eval("productrows.itemAt(0).categorytext").toString(), QString("Frames"));
        QCOMPARE(eval("productrows.itemAt(0).brandtext").toString(), QString("Zed"));
        QVERIFY(!visible("reading"));

        f.click(f.inPage("clearbutton"));
        QVERIFY(f.reader()->epcs().isEmpty());
        QCOMPARE(f.reader()->productsfound(), 0);
        QCOMPARE(eval("productrows.count").toInt(), 0);
    }

    // The rows of what a scan found show a costly picture at their shown size.
    void quickScanPictureCost_data() { PicturePeak::addRows(); }
    void quickScanPictureCost()
    {
        static QTemporaryDir dir;
        const QString path = PicturePeak::file(dir.path());
        QVERIFY(!path.isEmpty());
        QVERIFY(SqlTest::exec("UPDATE products SET image = ?", {QUrl::fromLocalFile(path).toString()}));
        open("PageQuickScan.qml");
        PicturePeak::check(
            [this] {
                field(epcs({1}));
                f.click(f.inPage("scanbutton"));
                ReaderSim::deliver();
            },
            [this] { return PicturePeak::gated(page()); });
        QVERIFY(SqlTest::exec("UPDATE products SET image = ''"));
    }

    void quickScanPanelCoversTheButtonsWhileScanning()
    {
        open("PageQuickScan.qml");
        const qreal idle = eval("toparea.height").toReal();
        QCOMPARE(idle, eval("grid.implicitHeight + 40").toReal());
        f.reader()->setProductsfound(4);
        f.reader()->setIsWaiting(true);
        QVERIFY(visible("reading"));
        QCOMPARE(eval("toparea.height").toReal(), eval("reading.height").toReal());
        QCOMPARE(text("foundtext"), QString("Products Found: 4"));
        // the panel lies over the whole band, buttons included
        QVERIFY(eval("reading.y <= grid.y && reading.height >= grid.y + grid.implicitHeight").toBool());
        ShellFixture::shoot(f.window(), "quick-scan-scanning");
        f.reader()->setIsWaiting(false);
        f.reader()->setProductsfound(0);
        QVERIFY(!visible("reading"));
        QCOMPARE(eval("toparea.height").toReal(), idle);
    }

    void quickScanRowOpensItsProduct()
    {
        open("PageQuickScan.qml");
        field(epcs({1, 4}));
        f.click(f.inPage("scanbutton"));
        ReaderSim::deliver();
        QCOMPARE(eval("productrows.count").toInt(), 2);
        ShellFixture::shoot(f.window(), "quick-scan");
        // "Green case" sorts first
        QVERIFY(QMetaObject::invokeMethod(qvariant_cast<QObject *>(eval("productrows.itemAt(0)")), "clicked"));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageProductsDetails"));
        QCOMPARE(page()->property("product_id").toInt(), 3);
    }
};

RAVEL_TEST_MAIN(TestDetagPages)
#include "tst_detagpages.moc"
