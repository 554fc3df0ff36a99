// The location stock pages in the desktop window: the location stock form
// (tags, typed totals, manual totals, saving with history, the write right,
// the reader's timed-scan values), the stock breakdown element and the
// product row delegates. Saves a screenshot of the form with data.

#include "common/fulldisk.h"
#include "common/logcapture.h"
#include "common/testenv.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"
#include "stock/stockfixture.h"

#include "readers/ravelcontroller.h"

#include <QApplication>
#include <QQmlExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <memory>

namespace {

// Warnings that name one of the documents under test.
std::unique_ptr<LogCapture> g_warnings;

// LogCapture is built from these names, so a warning fails a case when it mentions one of them. A
// document that gets a test here has to be added, or its warnings pass unnoticed.
const QStringList kDocuments{"FormLocationStock.qml",  "ElementStockBreakdown.qml", "ProductDelegate.qml",
                             "StockReport.qml",        "PageStockCheckHome.qml",    "RunInventory.qml",
                             "InventoryAnimation.qml", "ProductModelMissing.qml"};

} // namespace

// Drives the QML documents through the shell fixture the way a user would: cases open a page, set
// properties or click items found by object name, then compare the page's models and the database.
// Form cases go through openForm(), which pushes the page into the main window; the breakdown and
// the delegates are built in a window of their own. init() rebuilds the stock for each case and
// data row, and cleanup() waits for background work, so cases do not depend on their order.
// Location 1 starts with 3, 150 and 5 units of products 1, 2 and 3, 158 together.
class TestLocationStockPages : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // Looked up on each call because saving, going back or opening the settings changes the
    // current page; a stored pointer could outlive its page.
    QQuickItem *page() const { return f.current(); }

    // Finds the model by its object name inside the current page, and gives null when there is no
    // page or the page has no such model. pushForm() checks this once, so cases can use the result
    // directly after openForm().
    QAbstractItemModel *stock() const
    {
        return page() ? page()->findChild<QAbstractItemModel *>(QStringLiteral("locationstock")) : nullptr;
    }

    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }

    // The form of a location, pushed as the location pages push it; false
    // (the case failed) when it did not open.
    bool openForm(int location_id)
    {
        // QVERIFY and QCOMPARE leave a function with a plain return, so they need one that returns
        // void. That is why the checks sit in pushForm() and the failure is read back here. A
        // failed check there does not stop the calling case by itself, hence the QVERIFY around
        // openForm() in the cases.
        pushForm(location_id);
        return !QTest::currentTestFailed();
    }

    void pushForm(int location_id)
    {
        QVERIFY(f.loadMain());
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/FormLocationStock.qml"),
                          {{"location_id", location_id}, {"objectName", "FormLocationStock"}});
        QCOMPARE(f.currentName(), QString("FormLocationStock"));
        QVERIFY(stock());
        // Waits until the original quantities are loaded. An edit made earlier would be measured
        // against an incomplete starting total.
        QTRY_COMPARE(eval("locationstock.totalorigquantity").toInt(), PageFixture::kLocationTotal);
    }

    void setRight(const QString &level) { TestEnv::setRight(QStringLiteral("locations"), level); }

private slots:
    void initTestCase()
    {
        QVERIFY(FullDisk::install());
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        f.settings()->setUser_id(7);
        // no server: a posted synchronisation fails at once
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        // The capture starts after the fixture is set up, and stays in place for the whole run;
        // cleanup() reads it after each case.
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    void cleanup()
    {
        // A case's save posts a sync, which may wait for the next second;
        // its end must not reach the next case's page.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        QCoreApplication::processEvents();
        // A case whose own checks all passed still fails here if one of the watched documents
        // logged a warning, such as a binding to a missing property. The wait above comes first so
        // that warnings from late replies are charged to the case that caused them.
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Runs before each data row too. The right and the sales mode are set again because
    // saveNeedsTheWriteRight() and formShowsTheLocationsStock() change them and do not put them
    // back.
    void init()
    {
        QVERIFY(StockFixture::fresh(PageFixture::kStock));
        setRight("write");
        f.settings()->setSalesmode(QStringLiteral("Sales"));
    }

    void cleanupTestCase()
    {
        // The window closes first, while the capture is still there to receive what its pages log
        // on the way out.
        f.closeMain();
        g_warnings.reset();
    }

    void formShowsTheLocationsStock()
    {
        QVERIFY(openForm(1));
        QCOMPARE(PageFixture::text(page(), "locationtitle"), QString("Kensington Shop"));
        QCOMPARE(PageFixture::quantities(stock()), PageFixture::kLoaded);
        QCOMPARE(eval("locationstock.getQuantity(3)").toInt(), 5);
        // A product that is not in the location's list reads as 0 and raises no error.
        QCOMPARE(eval("locationstock.getQuantity(99)").toInt(), 0);
        // The change list is empty straight after loading, since it holds products whose total
        // differs from the original one.
        QCOMPARE(eval("productfiltermodel.rowCount()").toInt(), 0);
        QVERIFY(f.inPage("manualaddbutton")->property("visible").toBool());
        // The page is already open when the mode changes, so this also shows that the button's
        // visibility follows the setting live.
        f.settings()->setSalesmode(QStringLiteral("Retail"));
        QVERIFY(!f.inPage("manualaddbutton")->property("visible").toBool());
    }

    void tagBatches_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::addColumn<QString>("expected");
        // The number given to epc() is not a product id. Tag 1 belongs to product 1 and is already
        // counted at this location; tag 3 belongs to product 2 and is not counted yet; tag 99
        // matches no product.
        const QString own = PageFixture::epc(1), fresh = PageFixture::epc(3), unknown = PageFixture::epc(99);
        QTest::newRow("own tag added: no change") << 0 << QList<QStringList>{{own}} << PageFixture::kLoaded;
        // Three reads of one tag, twice in a batch and once in the next, raise product 2 by one,
        // from 150 to 151. Readers report a tag repeatedly, so counting reads would inflate the
        // stock.
        QTest::newRow("new tag counts once") << 0 << QList<QStringList>{{fresh, fresh}, {fresh}}
                                             << QString("1:3 2:151 3:5");
        QTest::newRow("unknown tag ignored") << 0 << QList<QStringList>{{unknown}} << PageFixture::kLoaded;
        // Mode 1 takes tags away: product 1 falls from 3 to 2. The row after it shows that a tag
        // which was not counted cannot lower a total.
        QTest::newRow("own tag removed") << 1 << QList<QStringList>{{own}} << QString("1:2 2:150 3:5");
        QTest::newRow("uncounted tag removed: no change") << 1 << QList<QStringList>{{fresh}} << PageFixture::kLoaded;
    }

    void tagBatches()
    {
        QFETCH(int, mode);
        QFETCH(QList<QStringList>, batches);
        QFETCH(QString, expected);
        QVERIFY(openForm(1));
        // The mode has to be set before the batches arrive, as a batch is added or removed
        // according to the mode in force when it is read.
        f.inPage("scanmode")->setProperty("currentIndex", mode);
        for (const QStringList &batch : batches)
            f.reader()->setEpcs(batch);
        QCoreApplication::processEvents();
        QCOMPARE(PageFixture::quantities(stock()), expected);
    }

    void removedThenReadAgainCountsAgain()
    {
        QVERIFY(openForm(1));
        const QString fresh = PageFixture::epc(3);
        f.reader()->setEpcs({fresh});
        f.inPage("scanmode")->setProperty("currentIndex", 1);
        f.reader()->setEpcs({fresh});
        f.inPage("scanmode")->setProperty("currentIndex", 0);
        // Product 2 goes 150, 151, 150 and back to 151. The removal has to forget the tag as well
        // as lower the total; if the page still held it as seen, this last read would be dropped
        // as a repeat and 150 would remain.
        f.reader()->setEpcs({fresh});
        QCOMPARE(PageFixture::quantities(stock()), QString("1:3 2:151 3:5"));
    }

    // The "New Total" field of the selected row.
    void typedTotals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "12" << "1:3 2:150 3:12";
        QTest::newRow("above 99 kept") << "250" << "1:3 2:150 3:250";
        // Zero is a valid total and keeps the product in the list as 3:0, unlike an empty field,
        // which leaves the 5 alone.
        QTest::newRow("zero") << "0" << "1:3 2:150 3:0";
        QTest::newRow("letters: no change") << "abc" << PageFixture::kLoaded;
        QTest::newRow("empty: no change") << "" << PageFixture::kLoaded;
        // The whole text must be a number. A lenient parse, such as JavaScript's parseInt, would
        // take 7 from this, and 2 from the "2.5" below.
        QTest::newRow("trailing junk: no change") << "7x" << PageFixture::kLoaded;
        QTest::newRow("negative: no change") << "-3" << PageFixture::kLoaded;
        QTest::newRow("decimal: no change") << "2.5" << PageFixture::kLoaded;
    }

    void typedTotals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QVERIFY(openForm(1));
        // The row is looked up by product id, so the case does not depend on how the table is
        // sorted.
        const int row = PageFixture::rowOf(stock(), 3);
        QVERIFY(row >= 0);
        eval(QStringLiteral("pagetable2.currentRow = %1; pagetable2.selection.select(%1)").arg(row));
        QObject *field = nullptr;
        // The field may appear only after the selection has taken effect, so the lookup is
        // repeated until it gives something. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((field = f.inPage("newtotalfield")));
        QCOMPARE(field->property("text").toString(), QString("5"));
        field->setProperty("text", text);
        QCoreApplication::processEvents();
        QCOMPARE(PageFixture::quantities(stock()), expected);
    }

    // The manual total of a product keeps counts above 99.
    void manualTotal_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("entered");
        QTest::addColumn<QString>("expected");
        // The entered number replaces the total: 150 becomes 420, not 570. For a listed product
        // the box opens at its current total.
        QTest::newRow("listed above 99") << 2 << 150 << 420 << "1:3 2:420 3:5";
        QTest::newRow("listed") << 3 << 5 << 6 << "1:3 2:150 3:6";
        // Product 4 is not at the location, so the box opens at 1 and saving adds a new entry of
        // 130.
        QTest::newRow("not listed") << 4 << 1 << 130 << "1:3 2:150 3:5 4:130";
    }

    void manualTotal()
    {
        QFETCH(int, product);
        QFETCH(int, preset);
        QFETCH(int, entered);
        QFETCH(QString, expected);
        QVERIFY(openForm(1));
        const int count = eval("productsmodel.count()").toInt();
        QVERIFY(count > 0);
        int row = -1;
        // Searches the product list for the wanted id and stops at the first match, because the
        // condition also requires that no row was found yet. pickProduct() below takes this row
        // number, not the product id.
        for (int r = 0; r < count && row < 0; ++r)
            if (eval(QStringLiteral("parseInt(productsmodel.get(%1).product_id)").arg(r)).toInt() == product)
                row = r;
        QVERIFY(row >= 0);
        eval(QStringLiteral("pickProduct(%1)").arg(row));
        QObject *spin = f.inPage("manualval");
        QCOMPARE(spin->property("value").toInt(), preset);
        QVERIFY(eval("manualquantityPopup.opened").toBool());
        spin->setProperty("value", entered);
        // A spin box clamps its value to its range. Reading it back tells a limit that is too low,
        // such as 99, apart from a mistake in the saving step.
        QCOMPARE(spin->property("value").toInt(), entered);
        f.click(f.inPage("manualsavebutton"));
        QCOMPARE(PageFixture::quantities(stock()), expected);
        QVERIFY(eval("manualnotification.opened").toBool());
    }

    void saveWritesStockAndHistory()
    {
        QVERIFY(openForm(1));
        // The two edits come by different routes: the tag takes product 2 from 150 to 151, and the
        // typed total takes product 3 from 5 to 9. Together they add 5, which gives 163 and the
        // variance expected in the history.
        f.reader()->setEpcs({PageFixture::epc(3)});
        eval("locationstock.setQuantity(3, 9)");
        f.click(f.inPage("savebutton"));
        QVERIFY(eval("confirmchangesPopup.opened").toBool());
        QCOMPARE(eval("confirmchangesPopup.allowsave").toBool(), true);
        QCOMPARE(eval("productfiltermodel.rowCount()").toInt(), 2);
        QCOMPARE(f.inPage("confirmoldtotal")->property("fieldvalue").toString(), QString("158"));
        QCOMPARE(f.inPage("confirmnewtotal")->property("fieldvalue").toString(), QString("163"));
        f.click(f.inPage("confirmsavebutton"));
        // The overlay has to be up as soon as the save is confirmed, before the synchronisation
        // ends; the timed check below then waits for it to go.
        QVERIFY(!f.loadingMessage().isEmpty());
        QVERIFY(f.currentName() != QString("FormLocationStock"));
        // the synchronisation fails without a server, and the overlay goes
        QTRY_COMPARE_WITH_TIMEOUT(f.loadingMessage(), QString(), 30000);
        QCOMPARE(PageFixture::setTotals(10), QString("1:3 2:151 3:9"));
        QCOMPARE(PageFixture::rows("SELECT location_id, cause, cause_id, old_quantity, new_quantity, variance "
                                   "FROM locationhistory"),
                 QString("1,0,1,158,163,5"));
        // Product 1 is unchanged and gets no line here; the history lists just the products whose
        // total moved.
        QCOMPARE(PageFixture::rows("SELECT product_id, old_quantity, new_quantity FROM locationhistoryproducts "
                                   "ORDER BY product_id"),
                 QString("2,150,151;3,5,9"));
        // One tag was counted at the start and the scan added a second. A typed total changes a
        // number but creates no tags.
        QCOMPARE(PageFixture::rows("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=10 AND status=0"),
                 QString("2"));
    }

    // A synchronisation started elsewhere ignores the page's request: the
    // overlay follows that one instead of waiting for a reply that never comes.
    void saveWhileASynchronisationRuns()
    {
        QVERIFY(openForm(1));
        QObject *controller = f.settings()->property("synccontroller").value<QObject *>();
        QVERIFY(controller);
        // Setting the flag imitates a synchronisation in progress without any traffic, and
        // clearing it after save() imitates its end.
        controller->setProperty("processing", true);
        eval("locationstock.setQuantity(3, 9)");
        eval("save()");
        controller->setProperty("processing", false);
        QVERIFY(f.currentName() != QString("FormLocationStock"));
        QCOMPARE(f.loadingMessage(), f.settings()->property("processingmessage").toString());
        // The stock is written whether or not the page's own synchronisation request is accepted.
        QCOMPARE(PageFixture::setTotals(10), QString("1:3 2:150 3:9"));
    }

    void viewChangesWithoutEditsSavesNoHistory()
    {
        QVERIFY(openForm(1));
        f.click(f.inPage("viewchangesbutton"));
        QVERIFY(eval("confirmchangesPopup.opened").toBool());
        // The popup serves two purposes. Opened to look at changes it hides the save button and
        // offers "Close"; opened by the save button it lets the user confirm.
        QVERIFY(!f.inPage("confirmsavebutton")->property("visible").toBool());
        QCOMPARE(f.inPage("confirmclosebutton")->property("text").toString(), QString("Close"));
        QCOMPARE(eval("productfiltermodel.rowCount()").toInt(), 0);
        eval("confirmchangesPopup.close()");
        f.click(f.inPage("savebutton"));
        // Confirming with nothing edited still leaves the page, but must not write a history entry
        // with a variance of 0.
        f.click(f.inPage("confirmsavebutton"));
        QVERIFY(f.currentName() != QString("FormLocationStock"));
        QCOMPARE(PageFixture::rows("SELECT COUNT(*) FROM locationhistory"), QString("0"));
    }

    void productBroughtToZeroIsListedAsChanged()
    {
        QVERIFY(openForm(1));
        f.inPage("scanmode")->setProperty("currentIndex", 1);
        // Product 1 is first set from 3 to 1, then its one counted tag is removed, which brings it
        // to 0. It must still show as a change: a list that skipped zero totals would hide the
        // very product that ran out.
        eval("locationstock.setQuantity(1, 1)");
        f.reader()->setEpcs({PageFixture::epc(1)});
        f.click(f.inPage("viewchangesbutton"));
        QCOMPARE(eval("productfiltermodel.rowCount()").toInt(), 1);
        QCOMPARE(eval("locationstock.getQuantity(1)").toInt(), 0);
    }

    void saveNeedsTheWriteRight_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("saved");
        QTest::newRow("write") << "write" << true;
        QTest::newRow("read") << "read" << false;
        QTest::newRow("none") << "" << false;
        // This level permits writing for particular locations, and location 1 is not among those
        // of the test user, so it counts as no right here.
        QTest::newRow("restricted, other location") << "restrictedwrite" << false;
    }

    void saveNeedsTheWriteRight()
    {
        QFETCH(QString, level);
        QFETCH(bool, saved);
        // The right is set before the form opens, so the page starts with the level under test.
        setRight(level);
        QVERIFY(openForm(1));
        QCOMPARE(f.inPage("savebutton")->property("enabled").toBool(), saved);
        eval("locationstock.setQuantity(3, 9)");
        // save() is called directly because a disabled button takes no clicks. The function has to
        // refuse by itself, even when something other than the button calls it.
        eval("save()");
        QCOMPARE(PageFixture::setTotals(10), QString(saved ? "1:3 2:150 3:9" : "1:3 2:150 3:5"));
        // The save's sync (it may wait for the next second) ends in this case.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        if (!saved) {
            // A refusal keeps the user on the page, explains itself in the alert and leaves no
            // overlay behind. The stored total of product 3 stays 5.
            QCOMPARE(f.currentName(), QString("FormLocationStock"));
            QVERIFY(!f.inPage("alert")->property("message").toString().isEmpty());
            QCOMPARE(f.loadingMessage(), QString());
        }
    }

    void failedSaveKeepsThePageAndItsEdits()
    {
        QVERIFY(openForm(1));
        eval("locationstock.setQuantity(3, 9)");
        // The trigger makes the history insert fail while the stock tables remain writable, so the
        // save breaks partway instead of at its start.
        QVERIFY(TestEnv::execScript(QString(), "CREATE TRIGGER boom BEFORE INSERT ON locationhistory "
                                               "BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
        eval("save()");
        QCOMPARE(f.currentName(), QString("FormLocationStock"));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(f.inPage("alert")->property("message").toString(),
                 QString("The stock could not be saved; nothing was changed."));
        // The page and the database now differ on purpose: the form keeps the typed 9 so that the
        // user can try again, while the stored 5 shows that no part of the failed save remained.
        QCOMPARE(PageFixture::quantities(stock()), QString("1:3 2:150 3:9"));
        QCOMPARE(PageFixture::setTotals(10), QString("1:3 2:150 3:5"));
    }

    // A save on a full disk says so in a store's words, and keeps the page
    // with its edits.
    void fullDiskSaveSaysSo()
    {
        QVERIFY(openForm(1));
        eval("locationstock.setQuantity(3, 9)");
        FullDisk::setFull(true);
        eval("save()");
        const QString told = f.inPage("alert")->property("message").toString();
        // The disk is made usable again before the first comparison. A failing QCOMPARE returns at
        // once and would otherwise leave the simulated full disk in place for later cases. The
        // alert text is copied beforehand for the same reason.
        FullDisk::setFull(false);
        QCOMPARE(told, QString("Nothing was saved: the disk of this computer is full. Free some space on it (or ask "
                               "whoever looks after this computer), then save again."));
        QCOMPARE(f.currentName(), QString("FormLocationStock"));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(PageFixture::quantities(stock()), QString("1:3 2:150 3:9"));
        QCOMPARE(PageFixture::setTotals(10), QString("1:3 2:150 3:5"));
    }

    // Polling from the form runs at the current power without the sweep,
    // and the reader's own timed-scan values come back afterwards.
    void scanKeepsTheTimedScanSettings_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop button") << "stop";
        QTest::newRow("polling ends") << "polling";
        QTest::newRow("back") << "back";
        QTest::newRow("view changes") << "view";
        QTest::newRow("reader settings") << "settings";
        QTest::newRow("page destroyed") << "destroyed";
    }

    void scanKeepsTheTimedScanSettings()
    {
        QFETCH(QString, end);
        RavelController *r = f.reader();
        // The three timed values and the current power all differ, so a mix-up shows: during the
        // scan the lower and upper power must both be 60, and afterwards they must be 20 and 80
        // again.
        r->setTimedpolling(true);
        r->setTimedminpower(20);
        r->setTimedmaxpower(80);
        r->setPowerpercent(60);
        QVERIFY(openForm(1));
        QObject *scan = f.inPage("scanbutton");
        QCOMPARE(scan->property("text").toString(), QString("Start Scanning"));
        f.click(scan);
        QCOMPARE(r->timedpolling(), false);
        QCOMPARE(r->timedminpower(), 60);
        QCOMPARE(r->timedmaxpower(), 60);
        r->setPolling(true); // as a reader reports it
        QCOMPARE(scan->property("text").toString(), QString("Stop Scanning"));
        if (end == "stop") {
            f.click(scan);
        } else if (end == "polling") {
            r->setPolling(false);
        } else if (end == "back") {
            f.click(f.inPage("backbutton"));
        } else if (end == "view") {
            f.click(f.inPage("viewchangesbutton"));
        } else if (end == "settings") {
            f.click(f.inPage("readersettingsbutton"));
        } else {
            // Polling has ended, so the page has handed back its first set of values. The user
            // then switches timed polling off and starts another scan. The page has to remember
            // the new value at that start; returning the older one when it is destroyed would
            // switch timed polling on again.
            r->setPolling(false);
            r->setTimedpolling(false); // changed again while the page waits
            f.click(scan);
            QCOMPARE(r->timedpolling(), false);
            f.closeMain();
            QCOMPARE(r->timedpolling(), false);
            // Puts the flag back for later cases and leaves early, because the shared checks below
            // expect it to be on.
            r->setTimedpolling(true);
            return;
        }
        // The reader reports the end of polling in the other endings too, since a click on the
        // page merely asks it to stop. In the "polling" case this repeats the value already set.
        r->setPolling(false);
        QCOMPARE(r->timedpolling(), true);
        QCOMPARE(r->timedminpower(), 20);
        QCOMPARE(r->timedmaxpower(), 80);
        // Saves through the controller and reads the stored settings directly. If the page's
        // temporary values were still in force, 60 would be written and would survive a restart.
        r->saveSettings();
        QSettings st("Merovant", "Ravel");
        QCOMPARE(st.value("timedscan/minpower").toInt(), 20);
        QCOMPARE(st.value("timedscan/maxpower").toInt(), 80);
        QCOMPARE(st.value("timedscan/polling").toBool(), true);
    }

    void singleScanWhenNotContinuous()
    {
        QVERIFY(openForm(1));
        f.inPage("continuousscan")->setProperty("checked", false);
        QObject *scan = f.inPage("scanbutton");
        QCOMPARE(scan->property("text").toString(), QString("Scan"));
        f.reader()->setTimedpolling(true);
        f.click(scan);
        // A single scan does not poll, so the page has no reason to override the timed-scan values
        // and must leave the flag as it was.
        QCOMPARE(f.reader()->timedpolling(), true);
    }

    void searchNarrowsTheTableAndTheChanges()
    {
        QVERIFY(openForm(1));
        eval("locationstock.setQuantity(3, 9); locationstock.setQuantity(2, 140)");
        f.inPage("mainsearchbox")->setProperty("text", "green");
        // Just product 3 matches the search, and its edited total is shown, not the one it was
        // loaded with.
        QCOMPARE(PageFixture::quantities(stock()), QString("3:9"));
        f.click(f.inPage("viewchangesbutton"));
        // The search limits the listed changes to one product, but the totals still cover the
        // whole location: 3 + 140 + 9 = 152. A save is not limited by the search, so the figures
        // to confirm must not be either.
        QCOMPARE(eval("productfiltermodel.rowCount()").toInt(), 1);
        QCOMPARE(f.inPage("confirmoldtotal")->property("fieldvalue").toString(), QString("158"));
        QCOMPARE(f.inPage("confirmnewtotal")->property("fieldvalue").toString(), QString("152"));
        eval("confirmchangesPopup.close()");
        f.click(f.inPage("clearbutton"));
        // Clearing the search brings the hidden rows back with their edits, so filtering does not
        // discard the 140.
        QCOMPARE(PageFixture::quantities(stock()), QString("1:3 2:140 3:9"));
    }

    // The form with a freshly read tag, then the confirmation of a change.
    void screenshotOfTheForm()
    {
        QVERIFY(openForm(1));
        f.reader()->setEpcs({PageFixture::epc(3)});
        QCoreApplication::processEvents();
        QCOMPARE(PageFixture::quantities(stock()), QString("1:3 2:151 3:5"));
        eval("pagetable2.currentRow = 1; pagetable2.selection.select(1)");
        ShellFixture::shoot(f.window(), "location-stock-form");
        eval("locationstock.setQuantity(3, 9)");
        f.click(f.inPage("savebutton"));
        QVERIFY(eval("confirmchangesPopup.opened").toBool());
        QCOMPARE(f.inPage("confirmoldtotal")->property("fieldvalue").toString(), QString("158"));
        // The scanned tag and the typed total both count: 3 + 151 + 9 = 163.
        QCOMPARE(f.inPage("confirmnewtotal")->property("fieldvalue").toString(), QString("163"));
        ShellFixture::shoot(f.window(), "location-stock-confirmation");
        eval("confirmchangesPopup.close()");
    }

    void breakdown_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("category") << "category" << QStringList{"Frames", "Cases"};
        QTest::newRow("brand") << "brand" << QStringList{"Acme", "Zed"};
    }

    void breakdown()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, titles);
        PageFixture::Window window(PageFixture::element(f.engine(), "ElementStockBreakdown",
                                                                 {{"location_id", 1}, {"field", field}}));
        QVERIFY(window);
        QQuickItem *element = PageFixture::child(window.data(), "element");
        QVERIFY(element);
        // The element reports whether its model exists; without it there is nothing to chart, and
        // the case is skipped instead of failed.
        if (!PageFixture::eval(element, "stockbd !== null").toBool())
            QSKIP("this build has no stock breakdown model");
        // The slices may arrive after the element is created, hence the repeated check. Two pie
        // series draw the same groups, so their counts have to agree.
        QTRY_COMPARE(PageFixture::eval(element, "pieSeries1.count").toInt(), titles.size());
        QCOMPARE(PageFixture::eval(element, "pieSeries2.count").toInt(), titles.size());
        QStringList labels;
        for (int i = 0; i < titles.size(); ++i) {
            labels << PageFixture::eval(element, QStringLiteral("pieSeries1.at(%1).label").arg(i)).toString();
            QCOMPARE(PageFixture::eval(element, QStringLiteral("pieSeries1.at(%1).value").arg(i)).toInt(),
                     PageFixture::eval(element, QStringLiteral("stockbd.chartdata[%1].value").arg(i)).toInt());
        }
        // Both lists are sorted because the order of the groups is not part of what is tested. The
        // values were already compared with the model slice by slice, at the same index.
        labels.sort();
        titles.sort();
        QCOMPARE(labels, titles);
        const int group = PageFixture::eval(element, "stockbd.chartdata[0].value").toInt();
        // The location has two groups, so one of them must hold more than nothing and less than
        // 158. Without this, a drill-down that filtered nothing could still match its group below.
        QVERIFY(group > 0 && group < PageFixture::kLocationTotal);
        PageFixture::eval(element, "explode(1)");
        QVERIFY(PageFixture::eval(element, "pieSeries1.at(1).exploded && pieSeries2.at(1).exploded").toBool());
        QVERIFY(!PageFixture::eval(element, "pieSeries1.at(0).exploded").toBool());
        // drill down twice into the same group: the same products both times
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass reuses a model that is already filtered. A filter that was added to
            // the earlier one, or left the rows doubled, would change the count.
            PageFixture::eval(element, "drillDown(0)");
            // A popup with an opening transition becomes visible before it counts as opened, so
            // either state is accepted.
            QVERIFY(PageFixture::eval(element, "stocklistPopup.opened || stocklistPopup.visible").toBool());
            QCOMPARE(PageFixture::eval(element, "filteredbreakdownmodel.totalfilteredquantity").toInt(), group);
            QCOMPARE(PageFixture::eval(element, "countText()").toString(),
                     QStringLiteral("Showing %1 of %2 units").arg(group)
                         .arg(PageFixture::kLocationTotal));
        }
        QCOMPARE(PageFixture::eval(element, "pagetable.columnCount").toInt(),
                 PageFixture::eval(element, "filteredbreakdownmodel.roleList.length").toInt());
        PageFixture::eval(element, "deselect()");
        QVERIFY(!PageFixture::eval(element, "pieSeries1.at(1).exploded").toBool());
    }

    void screenshotOfTheBreakdown()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "ElementStockBreakdown",
                                                        {{"location_id", 1}, {"field", "category"}}));
        QVERIFY(window);
        QQuickItem *element = PageFixture::child(window.data(), "element");
        QTRY_COMPARE(PageFixture::eval(element, "pieSeries1.count").toInt(), 2);
        PageFixture::eval(element, "breakdowntable.selection.select(0); explode(0)");
        QVERIFY(PageFixture::eval(element, "pieSeries1.at(0).exploded && !pieSeries1.at(1).exploded").toBool());
        ShellFixture::shoot(window.data(), "location-stock-breakdown");
        PageFixture::eval(element, "drillDown(0)");
        QVERIFY(PageFixture::eval(element, "stocklistPopup.opened || stocklistPopup.visible").toBool());
        // The products listed after the drill-down must add up to the value of the slice that was
        // opened.
        QCOMPARE(PageFixture::eval(element, "filteredbreakdownmodel.totalfilteredquantity").toInt(),
                 PageFixture::eval(element, "stockbd.chartdata[0].value").toInt());
        ShellFixture::shoot(window.data(), "location-stock-breakdown-products");
    }

    // Only tags count by age: the location's one tag is more than a year old.
    void breakdownByAge()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "ElementStockBreakdown",
                                                        {{"location_id", 1}, {"field", "age"}}));
        QVERIFY(window);
        QQuickItem *element = PageFixture::child(window.data(), "element");
        QTRY_VERIFY(PageFixture::eval(element, "pieSeries1.count").toInt() > 0);
        const QVariantList bands = PageFixture::eval(element, "stockbd.chartdata").toList();
        // The band is found by its label, so its position in the chart does not matter. Adding up
        // the bands shows that the tag is counted in one band and that untagged units are in none.
        int row = -1, total = 0;
        for (int i = 0; i < bands.size(); ++i) {
            const QVariantMap band = bands.at(i).toMap();
            total += band.value("value").toInt();
            if (band.value("label").toString() == "More than 1 year old")
                row = i;
        }
        QVERIFY(row >= 0);
        QCOMPARE(total, 1);
        PageFixture::eval(element, QStringLiteral("drillDown(%1)").arg(row));
        QCOMPARE(PageFixture::eval(element, "filteredbreakdownmodel.totalquantity").toInt(), 1);
        // Product 1 has 3 units at the location but just one tag, and by age it therefore shows 1.
        // The text drops the "of" part and uses the singular.
        QCOMPARE(PageFixture::eval(element, "filteredbreakdownmodel.getQuantity(1)").toInt(), 1);
        QCOMPARE(PageFixture::eval(element, "countText()").toString(), QString("Showing 1 unit"));
    }

    // The older documents load and do what their members allow.
    void olderStockReport()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "StockReportDetails"));
        QVERIFY(window);
        QQuickItem *report = PageFixture::child(window.data(), "element");
        QCOMPARE(ShellFixture::find(report, "missingrows")->property("count").toInt(), 3);
        QCOMPARE(ShellFixture::find(report, "foundrows")->property("count").toInt(), 0);
        QObject *repeater = ShellFixture::find(report, "missingrows");
        QStringList rows;
        for (int i = 0; i < 3; ++i) {
            QQuickItem *row = nullptr;
            // The repeater is held as a plain QObject, so itemAt() is called by name through the
            // meta-object. The index must stay below the count of 3 checked above.
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            QVERIFY(row);
            QQuickItem *column = qobject_cast<QQuickItem *>(ShellFixture::find(row, "contentcol"));
            rows << column->childItems().value(0)->property("text").toString() + " "
                        + PageFixture::text(row, "textquantity");
        }
        QCOMPARE(rows, (QStringList{"Title: Product B 1", "Title: Product F 2", "Title: Product G 1"}));
    }

    void olderInventoryAnimation()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "InventoryAnimation"));
        QVERIFY(window);
        QQuickItem *view = PageFixture::child(window.data(), "element");
        // The timer adds products by itself; it is stopped so that the five calls below account
        // for the whole count.
        PageFixture::eval(view, "timer.stop()");
        for (int i = 0; i < 5; ++i)
            PageFixture::eval(view, "addRandomProduct()");
        QCOMPARE(PageFixture::eval(view, "scanned.count").toInt(), 5);
        QCOMPARE(PageFixture::text(view, "totaltext"), QString("Total Tags Seen:5"));
        QCOMPARE(PageFixture::text(view, "uniquetext"), QString("Unique:5"));
        QCOMPARE(PageFixture::text(view, "counttext"), QString("Count:5"));
        QCOMPARE(PageFixture::text(view, "scanstext"), QString("Number of Scans:1"));
        QVERIFY(!PageFixture::eval(view, "scanned.get(0).title").toString().isEmpty());
    }

    void olderRunInventory()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "RunInventory"));
        QVERIFY(window);
        QQuickItem *view = PageFixture::child(window.data(), "element");
        QVERIFY(ShellFixture::find(view, "grid")->property("visible").toBool());
        // A view that has just opened shows its grid, hides the reading part and has no product
        // rows.
        QVERIFY(!ShellFixture::find(view, "reading")->property("visible").toBool());
        QCOMPARE(ShellFixture::find(view, "productrows")->property("count").toInt(), 0);
    }

    void olderStockCheckHome()
    {
        QVERIFY(f.loadMain());
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/PageStockCheckHome.qml"),
                          {{"objectName", "PageStockCheckHome"}});
        QCOMPARE(f.currentName(), QString("PageStockCheckHome"));
        QCOMPARE(PageFixture::text(page(), "notice"), QString("The list of stock checks is not available in this build."));
        const int depth = f.depth();
        f.click(f.inPage("newstockcheckbutton"));
        // The button must leave the page stack as it was. Comparing the depth also catches a
        // second page of the same name, which the name check would miss.
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.currentName(), QString("PageStockCheckHome"));
    }

    // The counted-of-expected circle of the quantity row.
    void quantityRowProgress_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("arc");
        // The arc is 360 degrees times counted over expected, so 45 of 50 gives 0.9 x 360 = 324.
        QTest::newRow("45 of 50") << 45 << 50 << "90%" << "green" << 324.0;
        QTest::newRow("1 of 3") << 1 << 3 << "33.33%" << "red" << 120.0;
        // Together with the next row this pins the change of colour: 74.5% is orange, 74% is still
        // red.
        QTest::newRow("149 of 200") << 149 << 200 << "74.5%" << "orange" << 268.2;
        QTest::newRow("74 of 100") << 74 << 100 << "74%" << "red" << 266.4;
        // Counting more than expected stops the arc at a full circle, while the percentage goes on
        // above 100.
        QTest::newRow("120 of 100") << 120 << 100 << "120%" << "green" << 360.0;
        // Nothing was expected, so no percentage exists, but units were counted: the circle is
        // full and green. With 0 of 0 the division has no result and the arc is NaN.
        QTest::newRow("5 of 0") << 5 << 0 << "N/A" << "green" << 360.0;
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red" << qQNaN();
        // 250 / 150 is 166.666...%, shown as 166.66%: the text cuts off after two decimals and
        // does not round up.
        QTest::newRow("250 of 150") << 250 << 150 << "166.66%" << "green" << 360.0;
    }

    void quantityRowProgress()
    {
        QFETCH(int, counted);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        QFETCH(double, arc);
        PageFixture::Window window(PageFixture::element(
            f.engine(), "ProductDelegateQuantity", {{"currenttext", counted}, {"expectedtext", expected}}));
        QVERIFY(window);
        QQuickItem *row = PageFixture::child(window.data(), "element");
        QCOMPARE(PageFixture::text(row, "percenttext"), percent);
        QCOMPARE(PageFixture::text(row, "counttext"), QStringLiteral("(%1 of %2)").arg(counted).arg(expected));
        QObject *circle = ShellFixture::find(row, "progresscircle");
        QCOMPARE(circle->property("colorCircle").toString(), colour);
        const double end = circle->property("arcEnd").toDouble();
        // NaN equals nothing, not even itself, so it needs its own test. Other angles come from
        // floating-point division and are compared with a small tolerance.
        if (qIsNaN(arc))
            QVERIFY(qIsNaN(end));
        else
            QVERIFY2(qAbs(end - arc) < 0.01, qPrintable(QString::number(end)));
    }

    void quantityRowBadgesAndFields()
    {
        // Builds the map that QML sees as an object with field and title, the shape the delegate
        // reads from its role list.
        auto role = [](const char *field, const char *title) {
            return QVariantMap{{"field", field}, {"title", title}};
        };
        PageFixture::Window window(PageFixture::element(
            f.engine(), "ProductDelegateQuantity",
            {{"quantitytext", "150"},
             {"roleList", QVariantList{role("gtin", "GTIN"), role("title", "Title"), role("sku", "SKU"),
                                       role("brand", "Brand"), role("scan1", "Scan 1")}}}));
        QVERIFY(window);
        QQuickItem *row = PageFixture::child(window.data(), "element");
        // No counted or expected number was passed, so the row shows the plain quantity badge in
        // place of the progress display.
        QVERIFY(!ShellFixture::find(row, "progresssquare")->property("visible").toBool());
        QVERIFY(ShellFixture::find(row, "quantitybadge")->property("visible").toBool());
        QCOMPARE(PageFixture::text(row, "textquantity"), QString("150"));
        QQuickItem *column = qobject_cast<QQuickItem *>(ShellFixture::find(row, "contentcol"));
        // The column has four items for five roles, so an item's place in the column is not its
        // place in the role list. The bold and italic checks go by place in the column.
        QCOMPARE(column->childItems().size(), 4);
        QCOMPARE(column->childItems().at(1)->property("font").value<QFont>().bold(), true);
        QCOMPARE(column->childItems().at(2)->property("font").value<QFont>().italic(), true);
        PageFixture::eval(row, "roleList = [{field: \"title\", title: \"Title\"}]");
        // Replacing the list on a live row has to rebuild the column; leftovers from the first
        // list would make this more than one.
        QCOMPARE(column->childItems().size(), 1);
        QCOMPARE(PageFixture::text(row, "imageplaceholder"), QString("No Image"));
    }

    void taggedRowButtonsOnlySignal_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("wide");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("above 99") << "150" << false;
        QTest::newRow("long") << "1234567890123456" << true;
    }

    void taggedRowButtonsOnlySignal()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, wide);
        PageFixture::Window window(PageFixture::element(
            f.engine(), "ProductDelegateEditTaggedQuantity", {{"titletext", "Red frame"}, {"quantitytext", quantity}}));
        QVERIFY(window);
        QQuickItem *row = PageFixture::child(window.data(), "element");
        // The signals are declared in QML and have no C++ member to point to, so the spies take
        // them by their text signature.
        QSignalSpy ups(row, SIGNAL(increase()));
        QSignalSpy downs(row, SIGNAL(decrease()));
        PageFixture::clickItem(window.data(), ShellFixture::find(row, "decreasebutton"));
        PageFixture::clickItem(window.data(), ShellFixture::find(row, "increasebutton"));
        PageFixture::clickItem(window.data(), ShellFixture::find(row, "increasebutton"));
        // A click on decrease is reported even at "0": the row sets no lower limit, and its owner
        // has to.
        QCOMPARE(downs.count(), 1);
        QCOMPARE(ups.count(), 2);
        // The shown quantity stays as passed in after three clicks. The row just reports them, and
        // whoever uses it changes the number.
        QCOMPARE(PageFixture::text(row, "textquantity"), quantity);
        QQuickItem *text = qobject_cast<QQuickItem *>(ShellFixture::find(row, "textquantity"));
        // The expected width comes from the application style, so the check holds whatever size
        // the style uses.
        const int button = f.engine()->rootContext()->contextProperty("appstyle").value<QObject *>()
                               ->property("textfieldheight").toInt();
        // Short numbers get a fixed width of two buttons, which keeps rows aligned; the
        // sixteen-digit one must widen the field instead of being cut.
        if (wide)
            QVERIFY(text->width() > 2 * button);
        else
            QCOMPARE(int(text->width()), 2 * button);
    }
};

// The moc file included after this holds the meta-object code that Q_OBJECT needs for a class
// declared in a .cpp file; the test runner finds the private slots through it.
RAVEL_TEST_MAIN(TestLocationStockPages)
#include "tst_locationstockpages.moc"
