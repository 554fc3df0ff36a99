// The handheld stock-check pages in the handheld window, against the local
// Ravel server and the simulated handheld reader: a whole stock check on the
// device path (list, creation, trigger-pull scans, saves and syncs, the
// overview's server steps, the location updated), a failing server step,
// the back button after hand counts and "Remove All Products", a user
// without the write right, and the product row's ring.

#include "handheldpages.h"

#include <QApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

class TestStockPages : public QObject, public Session
{
    Q_OBJECT

    QObject *stockmodel(const QString &name = QStringLiteral("stockmodel")) { return control(name); }

    // Scans the tags into the page's stock model, which then holds unsaved
    // changes.
    void scan(const QStringList &epcs, const char *totalProperty, int expectAtLeast)
    {
        scanInto(stockmodel(), epcs, totalProperty, expectAtLeast);
        QVERIFY(stockmodel()->property("unsavedchanges").toBool());
    }

    // Opens the list from the home tile and starts a new scan.
    void startNewScan()
    {
        popToBottom();
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        f.click(control("tileStockCheck"));
        QVERIFY(waitFor("PageStockInventoryHome"));
        f.click(control("newscanbutton"));
        QObject *suggest = control("suggestwarehousemodePopup");
        if (suggest && suggest->property("visible").toBool())
            f.click(control("suggestno"));
    }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        QCOMPARE(settings()->location_id(), 1);
        settings()->setWarehousemode(false);
        settings()->setDebugmode(true);
    }

    void cleanupTestCase() { stopHandheld(); }

    void cleanup()
    {
        m_server.resetFailures();
        checkWarnings();
    }

    // The ring of the stock-check product row: exact percentage, colour, arc.
    void productRowRing_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::newRow("2 of 3") << 2 << 3 << "66.66%" << "red";
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "green";
        QTest::newRow("57 of 100") << 57 << 100 << "57%" << "red";
        QTest::newRow("3 of 4") << 3 << 4 << "75%" << "orange";
        QTest::newRow("5 of 0") << 5 << 0 << "N/A" << "green";
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red";
        QTest::newRow("12 of 10") << 12 << 10 << "120%" << "green";
    }

    void productRowRing()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        // a file of its own per row: the engine caches documents by address
        const QString path = m_dir.path() + QStringLiteral("/RingProbe%1x%2.qml").arg(found).arg(expected);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\n"
                                  "ListView { width: 400; height: 300\n"
                                  "  model: ListModel { ListElement { expected: %1; imagesmall: \"\"; title: \"Frame\" } }\n"
                                  "  delegate: DelegateProductStockCheckSpinbox { width: 400; found: %2; roleList: [] } }\n")
                       .arg(expected)
                       .arg(found)
                       .toUtf8());
        file.close();
        QQmlComponent component(f.engine(), QUrl::fromLocalFile(path));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = qobject_cast<QQuickItem *>(
                         ShellFixture::find(qobject_cast<QQuickItem *>(view.get()), "percent"))) != nullptr);
        QCOMPARE(row->property("text").toString(), percent);
        QObject *ring = ShellFixture::find(qobject_cast<QQuickItem *>(view.get()), "ring");
        QCOMPARE(ring->property("colorCircle").toString(), colour);
        const double arc = ring->property("arcEnd").toDouble();
        QVERIFY(arc >= 0 && arc <= 360);
        QCOMPARE(ShellFixture::find(qobject_cast<QQuickItem *>(view.get()), "caption")->property("text").toString(),
                 QStringLiteral("(%1 of %2)").arg(found).arg(expected));
    }

    // A whole stock check on the device path, the database checked after
    // each step.
    void localStockCheckEndToEnd()
    {
        startNewScan();
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        QCOMPARE(f.depth(), 3); // home, list, form: the creation step replaced itself
        int id = f.current()->property("stockinventory_id").toInt();
        QVERIFY(id > 0);
        QCOMPARE(latestCheck(1), id);
        QCOMPARE(checkStatus(id), 2);
        QVERIFY(!f.current()->property("unsavedchanges").toBool());

        const QStringList epcs = heldEpcs(1, 6);
        QVERIFY2(epcs.size() >= 4, "the demo location holds too few tagged products");
        scan(epcs.mid(0, 3), "totalscan1", 1);
        const int scanned = stockmodel()->property("totalscan1").toInt();
        QCOMPARE(control("stage")->property("fieldvalue").toString(), QString("First Scan"));

        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), 3); // the overview took the form's place
        id = latestCheck(1);
        QCOMPARE(f.current()->property("stockinventory_id").toInt(), id);
        QCOMPARE(setTotal(id, "scan1quantity_id"), scanned);
        QCOMPARE(checkStatus(id), 2);

        // verification: the server ends the first scan and the form opens
        // at the verification scan, sent on as a save would send it
        f.click(control("verifybutton"));
        QVERIFY(control("scan1completePopup")->property("visible").toBool());
        f.click(control("scan1completePopupok"));
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        id = f.current()->property("stockinventory_id").toInt();
        // it moves on once a download has given it the server's stage
        QVERIFY(QTest::qWaitFor([&] { return checkStatus(id) == 4; }, 90000));
        QCOMPARE(control("stage")->property("fieldvalue").toString(), QString("Verification Scan"));
        QVERIFY(QTest::qWaitFor([&] {
            return idle() && m_server.storeRows("SELECT status FROM stockinventory ORDER BY stockinventory_id DESC LIMIT 1")
                                 == QStringList{"4"};
        }, 90000));
        QCOMPARE(f.currentName(), QString("FormStockInventoryPerformScan"));
        // the simulated reader's tags count as the verification scan at once
        scan(epcs.mid(2, 3), "totalscan2", 1);
        const int scanned2 = stockmodel()->property("totalscan2").toInt();
        QCOMPARE(stockmodel()->property("totalscan1").toInt(), scanned);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), 3); // back to the overview already on the stack
        id = latestCheck(1);
        QCOMPARE(setTotal(id, "scan2quantity_id"), scanned2);
        QVERIFY(setTotal(id, "confirmedquantity_id") >= qMax(scanned, scanned2));

        // the server ends the scanning; the discrepancy form opens
        f.click(control("categorisebutton"));
        QVERIFY(control("scan2completePopup")->property("visible").toBool());
        f.click(control("scan2completePopupok"));
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        QVERIFY(checkStatus(id) >= 5);
        // the discrepancy page and the overview give the same figures
        const char *figures[] = {"totalexpected", "totalconfirmed", "totalfoundexpected", "totalfoundnew",
                                 "totalmissing", "totalunknown"};
        QMap<QString, int> onForm;
        for (const char *name : figures)
            onForm.insert(name, control("stockdiscrepancymodel")->property(name).toInt());
        QVERIFY(onForm.value("totalmissing") > 0);
        QCOMPARE(control("uncategorised")->property("fieldvalue").toInt(), onForm.value("totalmissing"));
        back();
        QVERIFY(waitFor("PageStockInventoryOverview"));
        for (const char *name : figures)
            QCOMPARE(control("overviewmodel")->property(name).toInt(), onForm.value(name));

        // the location's stock becomes the final count
        const int confirmed = setTotal(id, "confirmedquantity_id");
        f.click(control("updatelocationbutton"));
        f.click(control("locationupdatecompletePopupok"));
        QVERIFY(QTest::qWaitFor([&] { return checkStatus(id) == 8 && idle(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageStockInventoryOverview"));
        QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(SUM(qp.total),0) FROM quantityproducts qp "
                                       "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=1"))
                     .toInt(),
                 confirmed);
        QTRY_VERIFY(control("completionbox")->property("visible").toBool());
        QVERIFY(!control("updatelocationbutton")->property("visible").toBool());

        // the list shows it complete
        back();
        QVERIFY(waitFor("PageStockInventoryHome"));
        QObject *list = control("listview");
        QTRY_VERIFY(list->property("count").toInt() >= 1);
    }

    // A server step that fails ends the wait with a message and opens nothing.
    void failingServerStepTellsTheUser()
    {
        startNewScan();
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        const int depth = f.depth();
        const int id = f.current()->property("stockinventory_id").toInt();
        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "finishscan1", -1));
        f.click(control("verifybutton"));
        f.click(control("scan1completePopupok"));
        QVERIFY(QTest::qWaitFor([&] { return idle() && !control("alert")->property("message").toString().isEmpty(); },
                                90000));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.currentName(), QString("PageStockInventoryOverview"));
        QVERIFY(checkStatus(id) <= 2);
        control("alert")->setProperty("message", "");

        // another page's sync completing does not move the overview on
        m_server.resetFailures();
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.currentName(), QString("PageStockInventoryOverview"));
    }

    // Hand counts and "Remove All Products" are unsaved work: the back
    // button asks before discarding them.
    void backAsksAfterHandCounts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("hand count") << "hand";
        QTest::newRow("remove all") << "clear";
    }

    void backAsksAfterHandCounts()
    {
        QFETCH(QString, change);
        startNewScan();
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        QObject *model = stockmodel();
        QVERIFY(!model->property("unsavedchanges").toBool());
        const int depth = f.depth();
        if (change == "hand") {
            const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
            QMetaObject::invokeMethod(model, "setQuantity", Q_ARG(int, product), Q_ARG(int, 2));
        } else {
            f.click(control("removeallok"));
        }
        QVERIFY(model->property("unsavedchanges").toBool());
        back();
        QCOMPARE(f.depth(), depth);
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        // "No" leaves without saving
        QMetaObject::invokeMethod(control("confirmwithoutsave"), "cancelled");
        QCoreApplication::processEvents();
        QTRY_COMPARE(f.depth(), depth - 1);
    }

    // Without the write right nothing is created or changed.
    void readOnlyUserIsRefused()
    {
        // the device's pending changes go up under the user who made them
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        if (QTest::currentTestFailed())
            return;
        const int checks = scalar("SELECT COUNT(*) FROM stockinventory").toInt();
        popToBottom();
        f.click(control("tileStockCheck"));
        QVERIFY(waitFor("PageStockInventoryHome"));
        f.click(control("newscanbutton"));
        QVERIFY(!control("alert")->property("message").toString().isEmpty());
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));

        // a form pushed anyway refuses to save
        const int id = latestCheck(1);
        pushPage("FormStockInventoryPerformScan.qml",
                 {{"objectName", "FormStockInventoryPerformScan"}, {"stockinventory_id", id}});
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        f.click(control("savebutton"));
        QVERIFY(!control("alert")->property("message").toString().isEmpty());
        QVERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory").toInt(), checks);
        popToBottom();
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    // Pictures of the scan form and the overview with data.
    void screenshots()
    {
        startNewScan();
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        QMetaObject::invokeMethod(stockmodel(), "debugAddTags", Q_ARG(int, 10));
        ShellFixture::shoot(f.window(), "handheld-stockcheck-scan", ShellFixture::Still);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        ShellFixture::shoot(f.window(), "handheld-stockcheck-overview", ShellFixture::Still);
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestStockPages tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_stockpages.moc"
