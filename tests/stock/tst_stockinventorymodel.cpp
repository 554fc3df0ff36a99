// The stock-check record: loading a check with its figures, labels, the
// latest check of a location, saving (status steps, new rows, failures),
// the asynchronous save and deletion.

#include "app/appsettings.h"
#include "common/testenv.h"
#include "models/stock/stockinventorymodel.h"
#include "stock/discrepancy/checkfixture.h"

#include <QSignalSpy>

using CheckFixture::rows;
using CheckFixture::scalar;

// These tests load, save and trash one StockInventoryModel at a time and compare its properties,
// its signals and the rows left in the database. Most work on check 1 of the fixture, which
// expects 5 units and has 6 confirmed: 3 that were expected and 3 that were not, so 2 are missing.
// Setup SQL runs before the load when the model is to see it, and after the load when the save is
// to run into it. Spies are attached after the load, unless the load's own signals are counted.
// The settings object lives for the whole run, while data and user are set anew for each data row.
class TestStockInventoryModel : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

    static bool run(const QString &sql)
    {
        // Empty SQL counts as success, so a data row that needs no setup can leave the column
        // empty and still pass the QVERIFY around this call.
        return sql.isEmpty() || TestEnv::execScript(QString(), sql.toUtf8());
    }

private slots:
    void initTestCase()
    {
        m_app = new AppSettings;
    }
    void cleanupTestCase()
    {
        delete m_app;
    }
    void init()
    {
        // QtTest calls init before each test function and again before each data row. Tests may
        // therefore delete or rewrite check 1 without a later test seeing it.
        QVERIFY(StockFixture::fresh(CheckFixture::kChecks));
        // The saves below are expected to write this user's id 7 into createdby and modifiedby.
        StockTest::setUser(m_app, 7);
    }

    void loadsRowAndSetTotals()
    {
        // the users by name; one this device does not know
        QVERIFY(run("INSERT INTO users (user_id, name) VALUES (7, 'Ann Baker')"));
        StockInventoryModel m;
        // A model that has loaded nothing stands at status 1, "Not Started". That differs from a
        // failed load, which leaves 0, as checked at the end of this test.
        QCOMPARE(m.status_id(), 1);
        // The spy is attached before the first load, so the count of 2 further down is one signal
        // for each of the two loads, though the date is the same both times.
        QSignalSpy created(&m, &StockInventoryModel::createdChanged);
        m.setStockinventory_id(1);
        QCOMPARE(m.location_id(), 1);
        QCOMPARE(m.area_id(), 0);
        QCOMPARE(m.expectedquantity_id(), 11);
        QCOMPARE(m.confirmedquantity_id(), 14);
        QCOMPARE(m.status_id(), 6);
        QCOMPARE(m.statuslabel(), QString("Confirmation Pending"));
        // The column holds "2021-03-04 05:06:07" with no time zone, and the model must read it as
        // UTC. QDateTime compares instants, so a local time that falls on the same instant would
        // pass here; the next line checks the time spec by itself.
        QCOMPARE(m.created(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
        QCOMPARE(m.created().timeSpec(), Qt::UTC);
        QCOMPARE(m.createdby(), QString("Ann Baker"));
        // The modifying user has no row in users, so the name comes back empty; the id is not
        // shown in its place.
        QCOMPARE(m.modifiedby(), QString());
        QCOMPARE(m.totalexpected(), 5);
        QCOMPARE(m.totalscan1(), 4);
        QCOMPARE(m.totalscan2(), 6);
        QCOMPARE(m.totalconfirmed(), 6);
        QCOMPARE(m.totaltagsscan1(), 1);
        QCOMPARE(m.totaltagsscan2(), 1);
        QCOMPARE(m.totaltagsconfirmed(), 1);
        QVERIFY(m.islatest());

        // Writing the same id loads again and announces the row again.
        m.setReturntoform(true);
        // Attached after the flag was set to true, this spy counts just the reset to false that
        // the second load makes.
        QSignalSpy returned(&m, &StockInventoryModel::returntoformChanged);
        m.setStockinventory_id(1);
        QCOMPARE(created.count(), 2);
        QCOMPARE(returned.count(), 1);
        QCOMPARE(m.returntoform(), false);

        // A check that does not exist.
        m.load(99);
        // Loading an unknown id clears the values of check 1 still in the model. Were they kept,
        // the page would show one check's location and totals under another id.
        QCOMPARE(m.location_id(), 0);
        QCOMPARE(m.status_id(), 0);
        QCOMPARE(m.statuslabel(), QString("Unknown"));
        QVERIFY(!m.islatest());
        QCOMPARE(m.totalexpected(), 0);
    }

    void figures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("foundexpected");
        QTest::addColumn<int>("foundnew");
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("unknown");
        // Each data row first removes the fixture's discrepancy rows, so its figures depend only
        // on the rows it inserts itself.
        const QString none = "DELETE FROM stockinventorydiscrepancies;";
        // The base case: 5 expected and 6 confirmed, of which 3 were expected and 3 were not.
        // Missing is 5 - 3 = 2, and with no reason recorded both units are unknown.
        QTest::newRow("no discrepancy rows") << none << 5 << 3 << 3 << 2 << 2;
        // One of the two missing units of product 1 has a reason, so unknown falls to 2 - 1 = 1.
        // Missing stays 2, because a reason explains a gap but does not close it.
        QTest::newRow("a categorised reason") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 1, -1, -1);"
                                               << 5 << 3 << 3 << 2 << 1;
        // The same reason under check 2 must leave check 1 alone: the sum has to be limited to the
        // loaded check.
        QTest::newRow("another check's reason") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (2, 1, -1, -1);"
                                                 << 5 << 3 << 3 << 2 << 2;
        // product 1 is 2 short, left uncategorised; product 3, not expected,
        // is found once and put down to "Untracked Transfer": it explains
        // no missing unit
        QTest::newRow("a found item put down to a reason") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 3, -2, 1);"
                                                            << 5 << 3 << 3 << 2 << 2;
        // Reasons are weighed product by product. Product 1's -2 explains both missing units, and
        // product 3's +1 under the same reason must not be set against it: netting them to -1
        // would leave 1 unknown where 0 is right.
        QTest::newRow("one reason over a missing and a found product") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 1, -1, -2), (1, 3, -1, 1);"
                                                                             << 5 << 3 << 3 << 2 << 0;
        // product 3, found once, put down to "Untracked Transfer" with the
        // plus button: its reason holds -1 and unknown +2; still no missing
        // unit explained
        QTest::newRow("a found item's reason below zero") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 3, -2, -1), (1, 3, 0, 2);"
                                                           << 5 << 3 << 3 << 2 << 2;
        // product 1, 2 short, with 3 put down as stolen: at most its 2
        QTest::newRow("more put down than missing") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 1, -6, -3), (1, 1, 0, 1);"
                                                     << 5 << 3 << 3 << 2 << 0;
        // product 1: 2 as untracked sales, -1 as defective: 1 explained
        QTest::newRow("a reason below zero and one above") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 1, -1, -2), (1, 1, -3, 1), (1, 1, 0, -1);"
                                                            << 5 << 3 << 3 << 2 << 1;
        // Reason 0 is the unknown one. A quantity under it explains nothing, so unknown stays at
        // 2.
        QTest::newRow("unknown reason only") << none + "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, quantity) VALUES (1, 1, 0, -1);"
                                              << 5 << 3 << 3 << 2 << 2;
        // With no confirmed set nothing counts as found, so all 5 expected units are missing and
        // all 5 are unknown.
        QTest::newRow("nothing confirmed yet") << none + "UPDATE stockinventory SET confirmedquantity_id=0 WHERE stockinventory_id=1;"
                                                << 5 << 0 << 0 << 5 << 5;
        // Product 9 raises the expected total to 5 + 4 = 9, but its 4 units do not appear among
        // the missing, which stay at 2. The expected total and the missing figure therefore do not
        // cover the same products.
        QTest::newRow("expected product not in the catalogue") << none + "INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (11, 9, 4);"
                                                                << 9 << 3 << 3 << 2 << 2;
    }
    void figures()
    {
        QFETCH(QString, setup);
        QFETCH(int, expected);
        QFETCH(int, foundexpected);
        QFETCH(int, foundnew);
        QFETCH(int, missing);
        QFETCH(int, unknown);
        // The setup has to run before the load, since the figures are compared straight after it
        // with no further call to the model.
        QVERIFY(run(setup));
        StockInventoryModel m;
        m.load(1);
        QCOMPARE(m.totalexpected(), expected);
        QCOMPARE(m.totalfoundexpected(), foundexpected);
        QCOMPARE(m.totalfoundnew(), foundnew);
        QCOMPARE(m.totalmissing(), missing);
        QCOMPARE(m.totalunknown(), unknown);
    }

    void labels_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        // The position in the list is the status. Positions 0 and 9 lie just outside the named
        // statuses 1 to 8, so the loop also covers both edges.
        const QStringList labels = {"Unknown", "Not Started", "Scan Paused", "Scan Complete", "Verification Paused",
                                    "Verification Complete", "Confirmation Pending", "Processing Confirmation",
                                    "Confirmation Complete", "Unknown"};
        for (int i = 0; i < labels.size(); ++i)
            QTest::addRow("%d", i) << i << labels.at(i);
        QTest::newRow("negative") << -1 << "Unknown";
    }
    void labels()
    {
        QFETCH(int, status);
        QFETCH(QString, label);
        StockInventoryModel m;
        // The label follows the status set here with no check loaded, so it needs nothing from the
        // database.
        m.setStatus_id(status);
        QCOMPARE(m.statuslabel(), label);
    }

    void latest_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("latest");
        // The placeholders are location, area and status. Id 4 is free in the fixture, and the
        // 2022 date falls after check 1's of 2021, so by date alone the new check would win.
        const QString later = "INSERT INTO stockinventory (stockinventory_id, location_id, area_id, status, created) VALUES (4, %1, %2, %3, '2022-01-01 00:00:00');";
        QTest::newRow("only check") << "" << 1 << true;
        QTest::newRow("a later check") << later.arg(1).arg(0).arg(2) << 1 << false;
        QTest::newRow("the later check") << later.arg(1).arg(0).arg(2) << 4 << true;
        // Status 0 marks a deleted check. It does not push check 1 from its place, and the next
        // row shows that it is not the latest itself either.
        QTest::newRow("a later deleted check") << later.arg(1).arg(0).arg(0) << 1 << true;
        QTest::newRow("a deleted check") << later.arg(1).arg(0).arg(0) << 4 << false;
        // Check 1 has area 0. The latest check is judged within location and area together, so a
        // newer one for area 5 does not compete with it.
        QTest::newRow("a later check of an area") << later.arg(1).arg(5).arg(2) << 1 << true;
        QTest::newRow("a later check elsewhere") << later.arg(2).arg(0).arg(2) << 1 << true;
        // Location 0 stands for no location, so a check there is the latest of nothing, however
        // new it is.
        QTest::newRow("no location") << later.arg(0).arg(0).arg(2) << 4 << false;
        // made in the same second as check 1: the later id is the latest
        const QString sameSecond = "INSERT INTO stockinventory (stockinventory_id, location_id, area_id, status, created) "
                                   "SELECT 4, location_id, area_id, 2, created FROM stockinventory WHERE stockinventory_id=1;";
        QTest::newRow("same second, older id") << sameSecond << 1 << false;
        QTest::newRow("same second, newer id") << sameSecond << 4 << true;
    }
    void latest()
    {
        QFETCH(QString, setup);
        QFETCH(int, check);
        QFETCH(bool, latest);
        QVERIFY(run(setup));
        StockInventoryModel m;
        m.load(check);
        QCOMPARE(m.islatest(), latest);
    }

    void saveSteps_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // A save moves a check on only from 5 to 6 and from 7 to 8 among these rows. Statuses 2
        // and 6 are written back unchanged, so saving in the middle of those steps does not close
        // them.
        QTest::newRow("first scan") << 2 << 2;
        QTest::newRow("verification closed") << 5 << 6;
        QTest::newRow("discrepancy report") << 6 << 6;
        QTest::newRow("processing confirmation") << 7 << 8;
    }
    void saveSteps()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        // The status is set in the database and not through the setter, so the save starts from a
        // loaded record.
        QVERIFY(run(QStringLiteral("UPDATE stockinventory SET status=%1 WHERE stockinventory_id=1;").arg(before)));
        StockInventoryModel m;
        m.load(1);
        QSignalSpy ok(&m, &StockInventoryModel::saveSuccessful);
        QSignalSpy failed(&m, &StockInventoryModel::saveFailed);
        m.save();
        // The signal is already counted when save() returns: this path is synchronous, unlike
        // asyncSave() below.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(m.status_id(), after);
        // The row carries the new status and user 7 as modifier, while created keeps its old text.
        // An update that stamped created again would change which check is the latest.
        QCOMPARE(rows("SELECT status, modifiedby, created FROM stockinventory WHERE stockinventory_id=1").first(),
                 (QVariantList{after, 7, "2021-03-04 05:06:07"}));
        // The record moves no stock.
        QCOMPARE(CheckFixture::setTotals(10), (QStringList{"1:3", "2:2"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM locationhistory"), 0);
    }

    void saveNewFindsItsOwnRow()
    {
        // Another location's check, newer than any other.
        QVERIFY(run("INSERT INTO stockinventory (stockinventory_id, location_id, status, created) VALUES (40, 3, 2, '2099-01-01 00:00:00');"));
        StockInventoryModel m;
        m.setLocation_id(2);
        m.setExpectedquantity_id(20);
        QSignalSpy idChanged(&m, &StockInventoryModel::stockinventory_idChanged);
        QSignalSpy ok(&m, &StockInventoryModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        // The new row follows id 40 and so gets 41. Finding it by the newest created date would
        // give 40, dated 2099, and the model would then go on writing to another location's check.
        QCOMPARE(m.stockinventory_id(), 41);
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(idChanged.first().first().toInt(), 41);
        // The model was not loaded again, so the save itself must have brought this flag up to
        // date.
        QVERIFY(m.islatest());
        // Comparing the two stamps inside SQL gives 1 when they are equal, whatever the clock
        // says. The status of 1 in the expected row is the one a new model starts with.
        const auto row = rows("SELECT location_id, expectedquantity_id, status, createdby, created=modified FROM "
                              "stockinventory WHERE stockinventory_id=41");
        QCOMPARE(row.first(), (QVariantList{2, 20, 1, 7, 1}));
    }

    void failedSave_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("check");
        QTest::newRow("update refused") << QString(StockTest::boom("BEFORE UPDATE ON stockinventory")) << 1;
        // Check 0 stands for a new record: nothing is loaded, so the save has to insert, and it is
        // the insert that the setup refuses.
        QTest::newRow("insert refused") << QString(StockTest::boom("BEFORE INSERT ON stockinventory")) << 0;
        // An UPDATE that matches no row is no SQL error. The save must notice that nothing was
        // changed and report a failure.
        QTest::newRow("row gone") << "DELETE FROM stockinventory WHERE stockinventory_id=1;" << 1;
    }
    void failedSave()
    {
        QFETCH(QString, setup);
        QFETCH(int, check);
        // Status 5 is chosen because a successful save would turn it into 6. Finding 5 afterwards
        // shows that the model did not step forward on a failed write.
        QVERIFY(run("UPDATE stockinventory SET status=5 WHERE stockinventory_id=1;"));
        StockInventoryModel m;
        if (check)
            m.load(1);
        else
            m.setStatus_id(5);
        // The setup runs after the load, as a row deleted earlier could not have been loaded. The
        // dump is taken after the setup, so any difference comes from the save.
        QVERIFY(run(setup));
        const QStringList before = CheckFixture::dump();
        QSignalSpy ok(&m, &StockInventoryModel::saveSuccessful);
        QSignalSpy failed(&m, &StockInventoryModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(m.status_id(), 5);
        // After a refused insert the id is still 0, so the model does not claim a row that was not
        // written.
        QCOMPARE(m.stockinventory_id(), check);
        QCOMPARE(CheckFixture::dump(), before);
    }

    void asyncSave()
    {
        QVERIFY(run("UPDATE stockinventory SET status=5 WHERE stockinventory_id=1;"));
        // The model is on the heap so that the test can choose when it ends: its destructor is
        // part of what is checked below.
        auto *m = new StockInventoryModel;
        m->load(1);
        QSignalSpy ok(m, &StockInventoryModel::saveSuccessful);
        // The slot copies the status while the signal is being sent. This shows that the status
        // has already moved from 5 to 6 when listeners hear of the save; reading it after the wait
        // could not show that.
        int statusAtSignal = -1;
        connect(m, &StockInventoryModel::saveSuccessful, this, [&] { statusAtSignal = m->status_id(); });
        const int area = scalar("SELECT area_id FROM stockinventory WHERE stockinventory_id=1");
        m->asyncSave();
        m->setArea_id(area + 7); // only a second save would write this
        m->asyncSave(); // refused while the first runs
        QVERIFY(ok.wait(20000));
        // One more turn of the event loop lets the result of a second save arrive, had one been
        // started, before the signals are counted.
        QCoreApplication::processEvents();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(statusAtSignal, 6);
        QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=1"), 6);
        // The model's end waits for a save still running: none wrote more.
        delete m;
        QCOMPARE(scalar("SELECT area_id FROM stockinventory WHERE stockinventory_id=1"), area);

        // A new record saved on the worker gets its id before the signal.
        StockInventoryModel fresh;
        fresh.setLocation_id(2);
        QSignalSpy freshOk(&fresh, &StockInventoryModel::saveSuccessful);
        int idAtSignal = -1;
        connect(&fresh, &StockInventoryModel::saveSuccessful, this, [&] { idAtSignal = fresh.stockinventory_id(); });
        fresh.asyncSave();
        QVERIFY(freshOk.wait(20000));
        // 4 is the next free id after the fixture's checks. Had the signal come before the id was
        // taken over, the slot would have stored the id of an unsaved record.
        QCOMPARE(idAtSignal, 4);
        QCOMPARE(scalar("SELECT location_id FROM stockinventory WHERE stockinventory_id=4"), 2);
    }

    void trash()
    {
        StockInventoryModel none;
        QSignalSpy noneOk(&none, &StockInventoryModel::saveSuccessful);
        none.trash();
        // With no id there is nothing to delete: trash() reports success, and the count below
        // shows that no row was marked.
        QCOMPARE(noneOk.count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory WHERE status=0"), 0);

        StockInventoryModel m;
        m.load(1);
        QSignalSpy ok(&m, &StockInventoryModel::saveSuccessful);
        m.trash();
        QCOMPARE(ok.count(), 1);
        // trash() writes status 0 to the database but leaves the model's own status at 6. The
        // deletion shows only after the next load.
        QCOMPARE(m.status_id(), 6);
        QCOMPARE(m.statuslabel(), QString("Confirmation Pending"));
        m.load(1);
        QCOMPARE(m.status_id(), 0);
        QCOMPARE(m.statuslabel(), QString("Unknown"));
        QVERIFY(!m.islatest());

        // A refused write is not reported as done.
        QVERIFY(StockTest::failOn("BEFORE UPDATE ON stockinventory"));
        StockInventoryModel other;
        other.load(2);
        QSignalSpy otherOk(&other, &StockInventoryModel::saveSuccessful);
        QSignalSpy otherFailed(&other, &StockInventoryModel::saveFailed);
        other.trash();
        QCOMPARE(otherOk.count(), 0);
        QCOMPARE(otherFailed.count(), 1);
        QCOMPARE(scalar("SELECT status FROM stockinventory WHERE stockinventory_id=2"), 7);
    }

    void processTagepcsDoesNothing()
    {
        StockInventoryModel m;
        m.load(1);
        // Attached after the load, whose own status change would otherwise be counted.
        QSignalSpy status(&m, &StockInventoryModel::status_idChanged);
        m.processTagepcs({"E1", "E2"});
        QCOMPARE(status.count(), 0);
        QCOMPARE(m.totalconfirmed(), 6);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the generated moc file has to be
// included after it; without that include the test does not link.
RAVEL_TEST_MAIN(TestStockInventoryModel)
#include "tst_stockinventorymodel.moc"
