// The stock-check table against the database: a whole stock check through
// its stages, area checks, loading, the save's failures (each leaves the
// database as it was and ends with exactly one saveFailed), the busy flag,
// deletion and finding a check again.

#include "common/testenv.h"
#include "stock/stockcheck/fixture.h"
#include "models/stock/stockinventorytablemodel.h"

#include <QSignalSpy>
#include <QSqlQuery>

using namespace StockCheckFixture;

namespace {

QStringList shown(const StockInventoryTableModel &m, const char *column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << QStringLiteral("%1:%2").arg(m.getProduct_id(r)).arg(m.get(r).value(QLatin1String(column)).toInt());
    out.sort();
    return out;
}

// Makes the statements the trigger names ("INSERT ON quantities") fail.
bool inject(const QString &when)
{
    return StockTest::failOn(QStringLiteral("BEFORE ") + when);
}

} // namespace

class TestStockInventoryTableSave : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

    // A new check of location 1, saved once: stage 2 with its four sets.
    int startCheck(StockInventoryTableModel &m, int area = 0)
    {
        QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
        m.createStockCount(1, area);
        if (!ok.wait(20000))
            return 0;
        return m.getNewId();
    }

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init()
    {
        QVERIFY(StockFixture::fresh(kShop));
        setUser(m_app, 7);
    }

    void wholeLocationCheck()
    {
        StockInventoryTableModel starter;
        const int id = startCheck(starter);
        QVERIFY(id > 0);
        QCOMPARE(starter.stockinventory_id(), id);
        QCOMPARE(starter.status_id(), 2);
        QVERIFY(!starter.unsavedchanges());
        QCOMPARE(rows(QStringLiteral("SELECT location_id, area_id, status, createdby FROM stockinventory")),
                 QStringList{"1|0|2|7"});
        const QStringList sets = rows(QStringLiteral("SELECT expectedquantity_id, scan1quantity_id, scan2quantity_id, "
                                                     "confirmedquantity_id FROM stockinventory"))
                                     .value(0)
                                     .split('|');
        const int expected = sets.value(0).toInt(), scan1 = sets.value(1).toInt(), scan2 = sets.value(2).toInt(),
                  confirmed = sets.value(3).toInt();
        QCOMPARE((QStringList{owner(expected), owner(scan1), owner(scan2), owner(confirmed)}),
                 (QStringList{"scexpected", "scscan1", "scscan2", "scconfirmed"}));
        // The expected set is a copy of the location's stock.
        QCOMPARE(setProducts(expected), setProducts(10));
        QCOMPARE(liveItems(expected), liveItems(10));

        // First scan: tags and a typed count.
        StockInventoryTableModel page;
        page.setStockinventory_id(id);
        QCOMPARE(page.stagename(), QString("First Scan"));
        QCOMPARE(page.totalexpected(), 6);
        QVERIFY(!page.unsavedchanges());
        page.addTags({"E1", "E1", "E4", "E7", "E8", "E6"});
        page.setQuantity(4, 1);
        QCOMPARE(shown(page, "scan1"), (QStringList{"1:1", "2:1", "3:1", "4:1"}));
        QCOMPARE(page.totalmissing(), 3);
        QVERIFY(saveAndWait(page));
        QVERIFY(!page.unsavedchanges());
        QCOMPARE(setProducts(scan1), (QStringList{"1:1:0:1", "2:1:0:1", "3:1:0:1", "4:1:0:1"}));
        QCOMPARE(liveItems(scan1), (QStringList{"11", "14", "16"}));

        // A resumed scan does not count its saved tags again.
        StockInventoryTableModel resumed;
        resumed.setStockinventory_id(id);
        resumed.addTags({"E1", "E4", "E2"});
        QCOMPARE(shown(resumed, "scan1"), (QStringList{"1:2", "2:1", "3:1", "4:1"}));

        // Closing the first scan moves on to the verification scan.
        page.setStatus_id(3);
        QVERIFY(saveAndWait(page));
        QCOMPARE(page.status_id(), 4);
        QCOMPARE(rows("SELECT status FROM stockinventory"), QStringList{"4"});

        StockInventoryTableModel verify;
        verify.setStockinventory_id(id);
        QCOMPARE(verify.stagename(), QString("Verification Scan"));
        verify.addTags({"E1", "E2", "E3", "E4", "E5"});
        verify.removeTags({"E5"});
        verify.setQuantity(4, 1);
        QCOMPARE(shown(verify, "scan2"), (QStringList{"1:3", "2:1", "3:0", "4:1"}));
        // A product the confirmed set holds but neither scan counts.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, total) VALUES (%1, 5, 4, 4)")
                           .arg(confirmed)));
        verify.setLocalprocessing(true);
        verify.setStatus_id(5);
        QVERIFY(saveAndWait(verify));
        QCOMPARE(verify.status_id(), 6);
        QCOMPARE(setProducts(scan2), (QStringList{"1:3:0:3", "2:1:0:1", "4:1:0:1"}));
        QCOMPARE(liveItems(scan2), (QStringList{"11", "12", "13", "14"}));

        // Confirmed: per product the largest of both scans and their items.
        QCOMPARE(setProducts(confirmed), (QStringList{"1:3:0:3", "2:1:0:1", "3:1:0:1", "4:1:0:1", "5:0:0:0"}));
        // E5 was taken off the scan: it is not confirmed.
        QCOMPARE(liveItems(confirmed), (QStringList{"11", "12", "13", "14", "16"}));
        QCOMPARE(rows(QStringLiteral("SELECT product_id, reason, quantity FROM stockinventorydiscrepancies "
                                     "WHERE stockinventory_id=%1 ORDER BY product_id")
                          .arg(id)),
                 (QStringList{"1|0|0", "2|0|-1", "3|0|1", "4|0|0"}));

        StockInventoryTableModel report;
        report.setStockinventory_id(id);
        QCOMPARE(report.stagename(), QString("Discrepancy Report"));
        QCOMPARE(shown(report, "confirmed"), (QStringList{"1:3", "2:1", "3:1", "4:1"}));
        QCOMPARE(report.totalmissing(), 1);
        QCOMPARE(report.totalfoundnew(), 1);

        // From the discrepancy report on a save only stamps the row.
        const QStringList before = setProducts(confirmed);
        QVERIFY(saveAndWait(report));
        QCOMPARE(report.status_id(), 6);
        QCOMPARE(setProducts(confirmed), before);
    }

    // A scan page's table opened on the closed first scan (stage 3, where
    // the server leaves a check whose first scan it ended) moves the check
    // on to the verification scan at once: stored as a save in stage 3
    // stores it, the first scan untouched, tags counting into scan 2 from
    // the first. Other tables, and a user without the write right, leave
    // the check at stage 3, where nothing counts.
    void scanPageStartsTheVerificationScan_data()
    {
        QTest::addColumn<bool>("flagFirst"); // the page's flag set before the id
        QTest::addColumn<bool>("writeRight");
        QTest::newRow("flag, then check") << true << true;
        QTest::newRow("check, then flag") << false << true;
        QTest::newRow("no write right") << true << false;
    }

    void scanPageStartsTheVerificationScan()
    {
        QFETCH(bool, flagFirst);
        QFETCH(bool, writeRight);
        StockInventoryTableModel first;
        const int id = startCheck(first);
        QVERIFY(id > 0);
        first.addTags({"E1", "E4"});
        QVERIFY(saveAndWait(first));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("UPDATE stockinventory SET status=3, modifiedby=0, modified='2024-01-01 00:00:00'")));
        const QStringList sets = StockTest::dump({"quantities", "quantityproducts", "quantitytags"});

        // the details page's table
        StockInventoryTableModel details;
        details.setStockinventory_id(id);
        QCOMPARE(details.status_id(), 3);
        QCOMPARE(rows("SELECT status FROM stockinventory"), QStringList{"3"});

        if (!writeRight)
            TestEnv::setRight("stockchecks", "read");
        StockInventoryTableModel page;
        QSignalSpy wanted(&page, &StockInventoryTableModel::verificationStageWanted);
        QSignalSpy started(&page, &StockInventoryTableModel::verificationStarted);
        QSignalSpy failed(&page, &StockInventoryTableModel::verificationFailed);
        if (flagFirst) {
            page.setStartsverification(true);
            page.setStockinventory_id(id);
        } else {
            page.setStockinventory_id(id);
            QCOMPARE(page.status_id(), 3);
            page.setStartsverification(true);
        }
        // Nothing moves before the page has the server's stage.
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(started.count() + failed.count(), 0);
        QCOMPARE(rows("SELECT status FROM stockinventory"), QStringList{"3"});
        page.startVerification();
        TestEnv::setRight("stockchecks", "write");
        QCOMPARE(StockTest::dump({"quantities", "quantityproducts", "quantitytags"}), sets);
        if (!writeRight) {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(started.count(), 0);
            QCOMPARE(page.status_id(), 3);
            QCOMPARE(rows("SELECT status, modifiedby FROM stockinventory"), QStringList{"3|0"});
            page.addTags({"E2"});
            QCOMPARE(page.totalscan1() + page.totalscan2(), 2);
            return;
        }
        QCOMPARE(started.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(page.status_id(), 4);
        QCOMPARE(page.stagename(), QString("Verification Scan"));
        QVERIFY(!page.unsavedchanges());
        // the row as a save writes it, by whom and when
        QCOMPARE(rows("SELECT status, modifiedby, modified > '2024-01-01 00:00:00' FROM stockinventory"),
                 QStringList{"4|7|1"});

        // tags count into scan 2, those of the first scan too
        page.addTags({"E1", "E2", "E4"});
        QCOMPARE(shown(page, "scan2"), (QStringList{"1:2", "2:1", "4:0"}));
        QCOMPARE(shown(page, "scan1"), (QStringList{"1:1", "2:1", "4:0"}));
        QCOMPARE(page.totalscan2(), 3);
        QVERIFY(saveAndWait(page));
        QCOMPARE(setProducts(page.scan2quantity_id()), (QStringList{"1:2:0:2", "2:1:0:1"}));
        QCOMPARE(setProducts(page.scan1quantity_id()), (QStringList{"1:1:0:1", "2:1:0:1"}));

        // a check already at stage 4 is only loaded
        StockInventoryTableModel again;
        QSignalSpy againStarted(&again, &StockInventoryTableModel::verificationStarted);
        QSignalSpy againWanted(&again, &StockInventoryTableModel::verificationStageWanted);
        again.setStartsverification(true);
        again.setStockinventory_id(id);
        QCOMPARE(again.status_id(), 4);
        QCOMPARE(againWanted.count(), 0);
        QCOMPARE(againStarted.count(), 0);
        QCOMPARE(again.totalscan2(), 3);
    }

    // A save straight after a batch of thousands stores every tag of it,
    // though the table counts such a batch over several turns.
    void largeBatchSavedWhole()
    {
        StockInventoryTableModel m;
        const int id = startCheck(m);
        QVERIFY(id > 0);
        const QStringList epcs = manyTags(2500);
        m.addTags(epcs);
        QVERIFY(saveAndWait(m));
        QCOMPARE(setProducts(m.scan1quantity_id()), QStringList{"1:2500:0:2500"});
        QCOMPARE(liveItems(m.scan1quantity_id()).size(), 2500);
    }

    void skipVerify()
    {
        StockInventoryTableModel m;
        const int id = startCheck(m);
        QVERIFY(id > 0);
        m.addTags({"E1", "E2"});
        m.setSkipverify(true);
        m.setStatus_id(5);
        QVERIFY(saveAndWait(m));
        QCOMPARE(m.status_id(), 6);
        QCOMPARE(setProducts(m.scan1quantity_id()), QStringList{"1:2:0:2"});
        QCOMPARE(setProducts(m.scan2quantity_id()), QStringList{});
    }

    void areaCheck_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("merged on the device") << true;
        QTest::newRow("without local processing") << false;
    }
    void areaCheck()
    {
        QFETCH(bool, local);
        StockInventoryTableModel m;
        const int id = startCheck(m, 7);
        QVERIFY(id > 0);
        // An area check expects the area's planogram.
        QCOMPARE(setProducts(m.expectedquantity_id()), setProducts(70));
        // A stale confirmed set must not reach the area.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, 2, 9)")
                           .arg(m.confirmedquantity_id())));

        m.addTags({"E6"});
        QVERIFY(saveAndWait(m));
        m.setStatus_id(3);
        QVERIFY(saveAndWait(m));
        QCOMPARE(m.status_id(), 4);
        StockInventoryTableModel verify;
        verify.setStockinventory_id(id);
        verify.addTags({"E6", "E1"});
        verify.setLocalprocessing(local);
        verify.setStatus_id(5);
        QVERIFY(saveAndWait(verify));
        QCOMPARE(verify.status_id(), 8);
        QCOMPARE(rows("SELECT status FROM stockinventory"), QStringList{"8"});
        QCOMPARE(rows("SELECT product_id, total FROM quantityproducts WHERE quantity_id=71 AND total>0 ORDER BY product_id"),
                 (QStringList{"1|1", "3|1"}));
        QCOMPARE(liveItems(71), (QStringList{"11", "16"}));
        // Area checks leave discrepancies alone.
        QCOMPARE(rows("SELECT COUNT(*) FROM stockinventorydiscrepancies"), QStringList{"0"});
    }

    void loading()
    {
        StockInventoryTableModel m;
        const int id = startCheck(m);
        m.addTags({"E1", "E4"});
        QVERIFY(saveAndWait(m));

        // Id 0: an empty table, location kept, nothing unsaved.
        StockInventoryTableModel other;
        other.setStockinventory_id(id);
        QCOMPARE(other.rowCount(), 3 + 0);
        other.load(0);
        QCOMPARE(other.rowCount(), 0);
        QCOMPARE(other.scan1quantity_id(), 0);
        QCOMPARE(other.status_id(), 0);
        QCOMPARE(other.location_id(), 1);
        QVERIFY(!other.unsavedchanges());
        other.load(999);
        QCOMPARE(other.rowCount(), 0);

        // A product whose totals are all 0 is not loaded.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, 3, 0)")
                           .arg(m.scan1quantity_id())));
        other.load(id);
        QCOMPARE(shown(other, "scan1"), (QStringList{"1:1", "2:1", "4:0"}));
        QCOMPARE(other.get(0).value("origexpected").toInt() + other.get(1).value("origexpected").toInt()
                     + other.get(2).value("origexpected").toInt(),
                 6);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("new: stock set") << 1 << false << "INSERT ON quantities";
        QTest::newRow("new: check row") << 1 << false << "INSERT ON stockinventory";
        QTest::newRow("new: expected copy") << 1 << false << "INSERT ON quantityproducts";
        QTest::newRow("new: stage") << 1 << false << "UPDATE ON stockinventory";
        QTest::newRow("new: no user") << 1 << false << "";
        QTest::newRow("scan: clearing") << 2 << false << "UPDATE ON quantityproducts";
        QTest::newRow("scan: products") << 2 << false << "INSERT ON quantityproducts";
        QTest::newRow("scan: tags") << 2 << false << "INSERT ON quantitytags";
        QTest::newRow("scan: retiring tags") << 2 << false << "UPDATE ON quantitytags";
        QTest::newRow("scan: stage") << 2 << false << "UPDATE ON stockinventory";
        QTest::newRow("merge: discrepancies") << 2 << true << "INSERT ON stockinventorydiscrepancies";
        QTest::newRow("merge: confirmed tags") << 2 << true << "INSERT ON quantitytags WHEN NEW.quantity_id=(SELECT confirmedquantity_id FROM stockinventory)";
        QTest::newRow("closing verification") << 5 << true << "UPDATE ON stockinventory";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(bool, local);
        QFETCH(QString, trigger);
        StockInventoryTableModel m;
        if (status == 1) {
            m.setLocation_id(1);
            m.setStatus_id(1);
        } else {
            QVERIFY(startCheck(m) > 0);
            // The scan set already holds products and tags.
            m.addTags({"E1", "E2"});
            QVERIFY(saveAndWait(m));
            m.removeTags({"E2"});
            m.addTags({"E4", "E6"});
            m.setQuantity(4, 2);
            m.setLocalprocessing(local);
            m.setStatus_id(status);
        }
        if (trigger.isEmpty())
            setUser(m_app, 0);
        else
            QVERIFY(inject(trigger));
        const QStringList before = dump();
        const int id = m.stockinventory_id();
        int failures = 0;
        QVERIFY(!saveAndWait(m, &failures));
        QCOMPARE(failures, 1);
        QCOMPARE(dump(), before);
        QVERIFY(m.unsavedchanges());
        QCOMPARE(m.status_id(), status);
        QCOMPARE(m.stockinventory_id(), id);

        // The same save goes through once the fault is gone.
        QSqlQuery q;
        QVERIFY(q.exec("DROP TRIGGER IF EXISTS boom"));
        setUser(m_app, 7);
        QVERIFY(saveAndWait(m));
        QVERIFY(!m.unsavedchanges());
        QCOMPARE(rows("SELECT COUNT(*) FROM stockinventory"), QStringList{"1"});
    }

    void areaApplyFails()
    {
        StockInventoryTableModel m;
        QVERIFY(startCheck(m, 7) > 0);
        m.setStatus_id(3);
        QVERIFY(saveAndWait(m));
        m.addTags({"E6"});
        m.setStatus_id(5);
        const QStringList area = setProducts(71);
        QVERIFY(inject("UPDATE ON quantities"));
        int failures = 0;
        QVERIFY(!saveAndWait(m, &failures));
        QCOMPARE(failures, 1);
        // The area keeps its stock and the check stays in the stage it
        // was saved in.
        QCOMPARE(setProducts(71), area);
        QCOMPARE(rows("SELECT status FROM stockinventory"), QStringList{"4"});
        QCOMPARE(m.status_id(), 5);
        QVERIFY(m.unsavedchanges());
    }

    void noLocationFails()
    {
        StockInventoryTableModel m;
        m.setStatus_id(1);
        const QStringList before = dump();
        int failures = 0;
        QVERIFY(!saveAndWait(m, &failures));
        QCOMPARE(failures, 1);
        QCOMPARE(dump(), before);
    }

    void busy()
    {
        StockInventoryTableModel m;
        QVERIFY(startCheck(m) > 0);
        m.addTags({"E1"});
        QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
        QSignalSpy failed(&m, &StockInventoryTableModel::saveFailed);
        m.asyncSave();
        m.asyncSave();
        // Counted while the save runs: not in it, so still unsaved after it.
        m.addTags({"E2"});
        QVERIFY(ok.wait(20000));
        QCoreApplication::processEvents();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(m.unsavedchanges());
        QCOMPARE(setProducts(m.scan1quantity_id()), QStringList{"1:1:0:1"});

        // A page may start the next save from the outcome signal.
        QMetaObject::Connection again;
        again = connect(&m, &StockInventoryTableModel::saveSuccessful, &m, [&m, &again]() {
            QObject::disconnect(again);
            m.asyncSave();
        });
        m.asyncSave();
        QVERIFY(ok.wait(20000));
        if (ok.count() < 3)
            QVERIFY(ok.wait(20000));
        QCOMPARE(ok.count(), 3);
        QCOMPARE(setProducts(m.scan1quantity_id()), QStringList{"1:2:0:2"});
        QVERIFY(!m.unsavedchanges());
    }

    void destroyedWhileSaving()
    {
        auto *m = new StockInventoryTableModel;
        QVERIFY(startCheck(*m) > 0);
        m->addTags({"E1", "E4"});
        const int scan1 = m->scan1quantity_id();
        m->asyncSave();
        delete m;
        // The save ran to its end before the model went.
        QCOMPARE(setProducts(scan1), (QStringList{"1:1:0:1", "2:1:0:1"}));
        QCoreApplication::processEvents();
    }

    void findsItsOwnCheck()
    {
        StockInventoryTableModel first;
        const int id = startCheck(first);
        QVERIFY(id > 0);
        QCOMPARE(first.getNewId(), id);
        // A model of another location never answers with this check.
        StockInventoryTableModel other;
        other.setLocation_id(2);
        QCOMPARE(other.getNewId(), 0);
    }

    void trash()
    {
        StockInventoryTableModel none;
        QSignalSpy noneOk(&none, &StockInventoryTableModel::saveSuccessful);
        none.trash();
        QCOMPARE(noneOk.count(), 1);

        StockInventoryTableModel m;
        const int id = startCheck(m);
        QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
        m.trash();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.status_id(), 0);
        QCOMPARE(rows(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)),
                 QStringList{"0"});
    }

    void trashFailure()
    {
        StockInventoryTableModel m;
        const int id = startCheck(m);
        QVERIFY(id > 0);
        // A refused write is not reported as done.
        QVERIFY(inject(QStringLiteral("UPDATE ON stockinventory")));
        QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
        QSignalSpy failed(&m, &StockInventoryTableModel::saveFailed);
        m.trash();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(m.status_id(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)),
                 QStringList{"2"});
    }
};

RAVEL_TEST_MAIN(TestStockInventoryTableSave)
#include "tst_stockinventorytable_save.moc"
