// The desktop stock-check pages against the local Ravel server: a whole
// stock check driven through the pages (create, first scan, verification,
// categorisation, location update) with the database checked after each
// step, a failing server step at each stage, reading the simulated
// reader's field, and the pages' guards (busy controller, write right,
// latest check, counts above 99, export file names). Screenshots go to the
// test's temporary folder and to RAVEL_SCREENSHOT_DIR when set; the
// offscreen platform draws none, a display (xvfb-run) does.

#include "common/logcapture.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shellfixture.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "readers/ravelcontroller.h"
#include "platform/nurapi/nursim.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

using SqlTest::scalar;

namespace {
// QML warnings of the stock-check documents, gathered for the whole run.
std::unique_ptr<LogCapture> g_qmlWarnings;

const QStringList kDocuments{"PageStockInventoryHome.qml",         "ElementCreateStockConnectionPage.qml",
                             "FormWarehouseModePerformScan.qml",   "PageStockInventoryDetails.qml",
                             "FormWarehouseModeDiscrepancies.qml", "ElementDiscrepancySpinbox.qml"};
} // namespace

class TestStockCheckPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    ShellFixture f;
    QString m_shots;
    QString m_field;

    // The simulated reader's field: one desk reader holding these tags.
    bool writeField(const QStringList &epcs)
    {
        QJsonArray tags;
        for (const QString &epc : epcs)
            tags.append(QJsonObject{{"epc", epc}, {"antenna", 1}, {"rssi", -40}});
        const QJsonObject reader{{"connection", "serial"}, {"port", "/dev/ttyUSB0"}, {"serial", "DESK0001"},
                                 {"name", "NUR-10W"}, {"antennas", 4}, {"tags", tags}};
        const QJsonObject field{{"interval", 100}, {"readers", QJsonArray{reader}}};
        QFile file(m_field);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QJsonDocument(field).toJson());
        file.close();
        NurSim::checkFieldFile();
        return true;
    }

    RavelSyncController *sync() const { return f.settings()->synccontroller(); }

    static int status(int id)
    {
        return scalar("SELECT status FROM stockinventory WHERE stockinventory_id=?", {id}).toInt();
    }

    // Sum of a stock set's product totals.
    static int setTotal(int quantity_id)
    {
        return scalar("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=?", {quantity_id})
            .toInt();
    }

    static int setId(int stockinventory_id, const char *column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM stockinventory WHERE stockinventory_id=?").arg(column),
                      {stockinventory_id})
            .toInt();
    }

    // Warehouse mode in the window's settings and in the store, which the
    // discrepancy save reads.
    void setWarehousemode(bool on)
    {
        f.settings()->setWarehousemode(on);
        QSettings st("Merovant", "Ravel");
        st.setValue("warehousemode", on);
        st.sync();
    }

    // Sum of a check's discrepancies under one reason.
    static int discrepancySum(int stockinventory_id, int reason)
    {
        return scalar("SELECT IFNULL(SUM(quantity),0) FROM stockinventorydiscrepancies WHERE stockinventory_id=? "
                      "AND reason=?",
                      {stockinventory_id, reason})
            .toInt();
    }

    void shoot(const QString &name)
    {
        QQuickWindow *window = f.window();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // let the page stack's transition end
        QTRY_VERIFY(!f.stack()->property("busy").toBool());
        // and one frame more, drawn after it
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        frames.wait(5000);
        const QImage image = window->grabWindow();
        if (image.isNull()) {
            qInfo() << "no screenshot on this platform:" << name;
            return;
        }
        QStringList folders{m_shots};
        const QString extra = qEnvironmentVariable("RAVEL_SCREENSHOT_DIR");
        if (!extra.isEmpty()) {
            QDir().mkpath(extra);
            folders << extra;
        }
        for (const QString &folder : folders) {
            const QString path = folder + "/" + name + ".png";
            QVERIFY(image.save(path));
            qInfo().noquote() << "screenshot" << path;
        }
    }

    // Nothing runs: no overlay, no server operation, no single-message sync.
    bool idle() const
    {
        return f.loadingMessage().isEmpty() && !sync()->processing() && !f.settings()->isSyncing()
               && !f.settings()->isWaiting();
    }

    bool waitFor(const QString &page)
    {
        return QTest::qWaitFor([&] { return f.currentName() == page && idle(); }, 90000);
    }

    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }

    QString alertText() { return control("alert") ? control("alert")->property("message").toString() : QString(); }
    void dismissAlert()
    {
        if (QObject *a = control("alert"))
            a->setProperty("message", QString());
        QCoreApplication::processEvents();
    }

    int pageInt(const char *property) { return f.current()->property(property).toInt(); }

    // What a field of the current page shows, by its name ("?" for none).
    QString field(const QString &name)
    {
        std::function<bool(QQuickItem *, QString *)> find = [&](QQuickItem *item, QString *value) {
            const auto children = item->childItems();
            for (QQuickItem *child : children) {
                if (child->property("fieldname").toString() == name) {
                    *value = child->property("fieldvalue").toString();
                    return true;
                }
                if (find(child, value))
                    return true;
            }
            return false;
        };
        QString value = QStringLiteral("?");
        find(f.current(), &value);
        return value;
    }

    // Live EPCs of the current location's stock.
    QStringList locationEpcs()
    {
        QStringList epcs;
        QSqlQuery q;
        q.prepare("SELECT t.epc FROM quantitytags qt JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                  "JOIN transponders t ON t.transponder_id=pi.transponder_id JOIN locations l ON l.quantity_id=qt.quantity_id "
                  "WHERE l.location_id=? AND qt.status=0 ORDER BY t.epc");
        q.addBindValue(f.settings()->location_id());
        if (q.exec())
            while (q.next())
                epcs << q.value(0).toString();
        return epcs;
    }

    // A batch as the reader controller publishes it.
    void feed(const QStringList &epcs)
    {
        f.reader()->setEpcs(epcs);
        QCoreApplication::processEvents();
    }

    // The details page's progress ring, once the page has loaded its counts.
    void expectRing(int found, int expected)
    {
        QObject *page = f.current();
        const auto ring = [page](const char *function) {
            QVariant value;
            QMetaObject::invokeMethod(page, function, Q_RETURN_ARG(QVariant, value));
            return value.toInt();
        };
        QTRY_COMPARE(ring("ringExpected"), expected);
        QTRY_COMPARE(ring("ringFound"), found);
        // and what the ring shows under its percentage
        const QString shown = QStringLiteral("(%1 of %2 expected)").arg(found).arg(expected);
        std::function<bool(QQuickItem *)> shows = [&](QQuickItem *item) {
            if (item->property("text").toString() == shown)
                return true;
            const auto children = item->childItems();
            return std::any_of(children.cbegin(), children.cend(), shows);
        };
        QVERIFY2(shows(f.current()), qPrintable("the ring does not show " + shown));
    }

    // Opens the details page of a check (id 0: an empty page).
    void pushDetails(int id)
    {
        f.push(QUrl("qrc:/UI/desktop/PageStockInventoryDetails.qml"),
               QVariantMap{{"objectName", "PageStockInventoryDetails"}, {"stockinventory_id", id}});
    }

    // Opens the list page, presses "New Scan" and waits for the scan form.
    int createCheck()
    {
        f.push(QUrl("qrc:/UI/desktop/PageStockInventoryHome.qml"), "PageStockInventoryHome");
        if (f.currentName() != "PageStockInventoryHome")
            return 0;
        f.click(control("newscanbutton"));
        if (!waitFor("FormWarehouseModePerformScan"))
            return 0;
        return pageInt("stockinventory_id");
    }

    void logInAndSetUp()
    {
        QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
        QVERIFY(TestEnv::createDatabase());
        QSettings st("Merovant", "Ravel");
        st.remove("permissions");
        st.setValue("device_id", 0);
        // the synchronisation controller reads the address from the store
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
        f.settings()->setDevice_id(0);
        f.settings()->setLocation_id(0);
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setMultipartsync(true);
        f.settings()->setWarehousemode(false);
        QVERIFY(f.loadMain());
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        f.inPage("username")->setProperty("text", DevServerProcess::AdminUser);
        f.inPage("password")->setProperty("text", DevServerProcess::AdminPassword);
        f.click(f.inPage("loginbutton"));
        QVERIFY(waitFor("FirstTimeSetup"));
        QObject *combo = f.inPage("locationcombo");
        QVERIFY(combo);
        QTRY_VERIFY(combo->property("count").toInt() >= 1);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0));
        QVERIFY(f.settings()->location_id() > 0);
        f.inPage("devicename")->setProperty("text", "Stock PC");
        f.click(f.inPage("savebutton"));
        QVERIFY(waitFor("PageHomeScreen"));
    }

    // Back to the home page with nothing pending.
    void home()
    {
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QVariant result;
        while (f.depth() > 1) {
            QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            QCoreApplication::processEvents();
        }
        f.named("loading")->setProperty("message", QString());
        m_server.resetFailures();
        QSettings("Merovant", "Ravel").setValue("permissions/stockchecks", "write");
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
        m_shots = TestEnv::root() + "/screenshots";
        QDir().mkpath(m_shots);
        QVERIFY(TestEnv::createDatabase());
        // a simulated desk reader with an empty field until a test fills it
        // (set before the library's first use, which installs the field)
        m_field = m_dir.path() + "/field.json";
        qputenv("RAVEL_SIMULATED_READER", "1");
        qputenv("RAVEL_SIMULATED_READER_FILE", m_field.toUtf8());
        QVERIFY(writeField({}));
        f.setUp();
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
        sync()->setRequestTimeout(20000);
        logInAndSetUp();
    }

    // Every test starts on the home page of a synchronised device.
    void init()
    {
        home();
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        sync()->performOperation("syncupload");
        QVERIFY(done.wait(90000));
        QVERIFY(sync()->lastOperationSucceeded());
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    // Runs whether the test passed or not.
    void cleanup()
    {
        setWarehousemode(false);
        home();
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        f.closeMain();
        g_qmlWarnings.reset();
    }

    // The whole stock check through the pages, the database checked after
    // each step. Off warehouse mode the device merges the scans and works out
    // the discrepancies; in warehouse mode the server creates the check and
    // does both, and the device gets its results with the download. Either
    // way the page's check is followed, as the download may renumber it.
    void fullStockCheck_data()
    {
        QTest::addColumn<bool>("warehousemode");
        QTest::newRow("checks merged on the device") << false;
        QTest::newRow("checks merged by the server") << true;
    }

    void fullStockCheck()
    {
        QFETCH(bool, warehousemode);
        setWarehousemode(warehousemode);
        const QStringList epcs = locationEpcs();
        QVERIFY2(epcs.size() >= 3, "the demo location holds too few tags");
        const int location = f.settings()->location_id();
        const int expected = scalar("SELECT IFNULL(SUM(total),0) FROM quantityproducts qp JOIN locations l "
                                    "ON l.quantity_id=qp.quantity_id WHERE l.location_id=?",
                                    {location})
                                 .toInt();
        QVERIFY(expected > 0);

        // 1. create: a new check at its first scan, known to the server
        const int serverChecks = m_server.rowCount("stockinventory");
        int id = createCheck();
        QVERIFY(id > 0);
        QCOMPARE(status(id), 2);
        QCOMPARE(scalar("SELECT location_id FROM stockinventory WHERE stockinventory_id=?", {id}).toInt(),
                 location);
        QCOMPARE(setTotal(setId(id, "expectedquantity_id")), expected);
        QCOMPARE(m_server.rowCount("stockinventory"), serverChecks + 1);
        if (warehousemode)
            QVERIFY(m_server.requestPaths().contains("syncapi/stockcount"));

        // 2. first scan: all but two tags read, in two batches (the second repeats the first)
        const QStringList first = epcs.mid(0, epcs.size() - 2);
        feed(first.mid(0, 2));
        feed(first);
        QObject *stock = control("stockmodel");
        QVERIFY(stock);
        QCOMPARE(stock->property("totalscan1").toInt(), first.size());
        QCOMPARE(control("foundproducts")->property("fieldvalue").toString(), QString::number(first.size()));
        shoot("scanform-firstscan");

        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        QCOMPARE(status(id), 2);
        QCOMPARE(setTotal(setId(id, "scan1quantity_id")), first.size());
        QVERIFY(m_server.requestPaths().join(' ').contains("mergescans"));
        // the merged count so far, and what it lacks against the expected stock
        QCOMPARE(setTotal(setId(id, "confirmedquantity_id")), first.size());
        QCOMPARE(discrepancySum(id, 0), first.size() - expected);
        expectRing(first.size(), expected);
        shoot("details-firstscan");

        // 3. close the first scan: the form that follows is at the
        // verification scan from the start, and the server has heard of it
        // as of a save at the closed first scan
        f.click(control("verificationbutton"));
        QObject *confirm = control("scan1completePopup");
        QVERIFY(confirm && confirm->property("visible").toBool());
        f.click(control("scan1completePopup_ok"));
        QVERIFY(waitFor("FormWarehouseModePerformScan"));
        id = pageInt("stockinventory_id");
        // it moves on once a download has given it the server's stage
        QVERIFY(QTest::qWaitFor([&] { return status(id) == 4 && pageInt("status_id") == 4; }, 90000));
        QCOMPARE(control("phase")->property("fieldname").toString(), QString("Performing Verification Scan"));
        QCOMPARE(control("stockmodel")->property("stagename").toString(), QString("Verification Scan"));
        const auto sentAfterFinish = [&] {
            const QStringList paths = m_server.requestPaths();
            const int finished = paths.lastIndexOf(QRegularExpression(".*/finishscan1$"));
            return finished >= 0 ? paths.mid(finished).filter("mergescans").size() : -1;
        };
        QVERIFY(QTest::qWaitFor([&] { return sentAfterFinish() == 1 && idle(); }, 90000));
        QCOMPARE(m_server.storeRows("SELECT status FROM stockinventory ORDER BY stockinventory_id DESC LIMIT 1"),
                 QStringList{"4"});
        QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));

        // 4. verification scan on this first visit, read from the simulated
        // reader: all but the last tag, which neither scan reads
        const QStringList second = epcs.mid(0, epcs.size() - 1);
        QVERIFY(writeField(second));
        f.click(control("scanbutton"));
        QTRY_VERIFY_WITH_TIMEOUT(f.reader()->polling(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(control("stockmodel")->property("totalscan2").toInt(), second.size(), 10000);
        QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), first.size());
        QCOMPARE(control("foundproducts")->property("fieldvalue").toString(), QString::number(second.size()));
        shoot("scanform-verification");
        f.click(control("saveandclosebutton"));
        QVERIFY(!f.reader()->polling());
        QVERIFY(writeField({}));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        QCOMPARE(setTotal(setId(id, "scan2quantity_id")), second.size());
        QCOMPARE(setTotal(setId(id, "confirmedquantity_id")), second.size());
        QCOMPARE(discrepancySum(id, 0), second.size() - expected);
        expectRing(second.size(), expected);

        // 5. close both scans: the discrepancy form follows
        QObject *categorise = control("categorisebutton");
        QVERIFY(categorise);
        QVERIFY2(categorise->property("visible").toBool(), "the unread tag leaves a discrepancy");
        f.click(categorise);
        f.click(control("scan2completePopup_ok"));
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        id = pageInt("stockinventory_id");
        QCOMPARE(status(id), 5);

        // 6. categorise one missing unit as stolen
        QObject *discrepancies = control("stockdiscrepancymodel");
        QVERIFY(discrepancies);
        QTRY_VERIFY(discrepancies->property("totalmissing").toInt() > 0);
        const int unknownBefore = discrepancies->property("totalunknown").toInt();
        QObject *spin = nullptr;
        QTRY_VERIFY((spin = control("spin_stolen_0")) != nullptr);
        QMetaObject::invokeMethod(spin, "increased");
        QCOMPARE(discrepancies->property("totalstolen").toInt(), 1);
        QCOMPARE(discrepancies->property("totalunknown").toInt(), unknownBefore - 1);
        QCOMPARE(control("categorised")->property("fieldvalue").toString(), QString("1"));
        shoot("discrepancyform");
        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        QCOMPARE(discrepancySum(id, -6), -1);
        QCOMPARE(discrepancySum(id, 0), second.size() - expected + 1);
        // both scans closed: the ring agrees with the summary's found expected
        QCOMPARE(pageInt("status_id"), 5);
        expectRing(second.size(), expected);
        QCOMPARE(f.current()->property("totalfoundexpected").toInt(), second.size());
        // the summary, the scan results and the discrepancy details agree,
        // the categorisation just saved included
        QObject *report = control("discrepancymodel");
        QVERIFY(report);
        for (const char *name : {"totalexpected", "totalconfirmed", "totalfoundexpected", "totalfoundnew",
                                 "totalmissing", "totalunknown"})
            QTRY_VERIFY2(report->property(name).toInt() == f.current()->property(name).toInt(), name);
        for (const char *name : {"totalexpected", "totalconfirmed"})
            QCOMPARE(control("maintable")->property(name).toInt(), report->property(name).toInt());
        QCOMPARE(report->property("totalexpected").toInt(), expected);
        QCOMPARE(report->property("totalunknown").toInt() + report->property("totalstolen").toInt(),
                 report->property("totalmissing").toInt());

        // 7. update the location's stock and complete the check
        f.click(control("updatelocationbutton"));
        f.click(control("locationupdatecompletePopup_ok"));
        QVERIFY(QTest::qWaitFor([&] { return idle() && status(pageInt("stockinventory_id")) == 8; }, 90000));
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        const int confirmed = setId(id, "confirmedquantity_id");
        QCOMPARE(scalar("SELECT IFNULL(SUM(qp.total),0) FROM quantityproducts qp JOIN locations l "
                        "ON l.quantity_id=qp.quantity_id WHERE l.location_id=?",
                        {location})
                     .toInt(),
                 setTotal(confirmed));
        // the tags read are the location's stock now, the unread one is not
        QCOMPARE(locationEpcs(), second);
        QCOMPARE(control("statusfield")->property("fieldvalue").toString(), QString("Confirmation Complete"));
        expectRing(second.size(), expected);
        shoot("details-complete");

        // the result tabs: the scan table and the discrepancies with their breakdown
        QObject *tabs = control("tabView");
        QVERIFY(tabs);
        tabs->setProperty("currentIndex", 1);
        QCoreApplication::processEvents();
        QObject *rows = nullptr;
        QTRY_VERIFY((rows = control("resultsrowcount")) != nullptr);
        QTRY_VERIFY(rows->property("text").toString() != "Showing 0 rows");
        QVERIFY(control("pagetable")->property("columnCount").toInt() >= 22);
        shoot("details-results");
        tabs->setProperty("currentIndex", 2);
        QCoreApplication::processEvents();
        QVariant ignored;
        QVERIFY(QMetaObject::invokeMethod(f.current(), "openBreakdown", Q_RETURN_ARG(QVariant, ignored),
                                          Q_ARG(QVariant, -6)));
        QObject *breakdown = control("discrepancybreakdownmodel");
        QVERIFY(breakdown);
        QCOMPARE(breakdown->property("count").toInt(), 1);
        shoot("details-breakdown");
        QMetaObject::invokeMethod(control("discrepancybreakdownPopup"), "close");
        tabs->setProperty("currentIndex", 0);
        QVERIFY(!control("deletebutton")->property("visible").toBool());

        // back on the list (through the details pages the scan forms left
        // on the stack), the check reads as complete
        for (int i = 0; i < 5 && f.currentName() == "PageStockInventoryDetails"; ++i)
            f.click(control("backbutton"));
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));
        QObject *list = control("stockinventoriesmodel");
        QVERIFY(list);
        int newest = 0;
        QVERIFY(QMetaObject::invokeMethod(list, "getStockInventoryID", Q_RETURN_ARG(int, newest), Q_ARG(int, 0)));
        QCOMPARE(newest, id);
    }

    // Continuous reading of the simulated reader's field counts each tag once.
    void pollingTheSimulatedField()
    {
        const QStringList epcs = locationEpcs().mid(0, 5);
        QCOMPARE(epcs.size(), 5);
        QVERIFY(writeField(epcs));
        const int id = createCheck();
        QVERIFY(id > 0);
        QObject *button = control("scanbutton");
        QVERIFY(control("continuousscan")->property("checked").toBool());
        QCOMPARE(button->property("text").toString(), QString("Start Scanning"));
        f.click(button);
        QTRY_VERIFY_WITH_TIMEOUT(f.reader()->polling(), 10000);
        QCOMPARE(button->property("text").toString(), QString("Stop Scanning"));
        QTRY_COMPARE_WITH_TIMEOUT(control("stockmodel")->property("totalscan1").toInt(), 5, 10000);
        // more cycles of the same field change nothing
        QSignalSpy batches(f.reader(), &RavelController::epcsChanged);
        QTRY_VERIFY_WITH_TIMEOUT(batches.count() >= 3, 10000);
        QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), 5);
        // saving stops the reading first
        f.click(control("saveandclosebutton"));
        QVERIFY(!f.reader()->polling());
        QVERIFY(waitFor("PageStockInventoryDetails"));
        QCOMPARE(setTotal(setId(pageInt("stockinventory_id"), "scan1quantity_id")), 5);
        QVERIFY(writeField({}));
    }

    // A server step that fails leaves the page where it is, with the reason,
    // and never opens the next form as if it had worked.
    //
    // Each operation opens with the upload of the device's changes; the
    // failure is injected there. (A failure later in the chain, after the
    // server took the upload, also loses the uploaded rows on the device
    // until the next download, the device record among them, and sends the
    // window to first-time setup: a fault of the synchronisation layer.)
    void failedServerStep_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("creation") << "create";
        QTest::newRow("first scan") << "updatescan1";
        QTest::newRow("close first scan") << "finishscan1";
        QTest::newRow("close both scans") << "finishscan2";
        QTest::newRow("location update") << "updatelocation";
        QTest::newRow("categorisation") << "categorise";
    }

    void failedServerStep()
    {
        QFETCH(QString, stage);
        const QString path = "syncapi/syncupload";
        if (stage == "create") {
            // the check stays on this device and the scan goes on locally
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, 1));
            const int serverChecks = m_server.rowCount("stockinventory");
            const int id = createCheck();
            QVERIFY(id > 0);
            QCOMPARE(status(id), 2);
            QCOMPARE(m_server.rowCount("stockinventory"), serverChecks);
            QVERIFY(!sync()->lastOperationSucceeded());
            return;
        }

        int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 2));

        if (stage == "updatescan1") {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, 1));
            f.click(control("saveandclosebutton"));
            QVERIFY(QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000));
            QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
            QVERIFY(alertText().contains("Injected failure"));
            // the counts stay on the page
            QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), 2);
            // and in the database
            QCOMPARE(setTotal(setId(id, "scan1quantity_id")), 2);
            dismissAlert();
            // trying again goes through and stores them
            f.click(control("saveandclosebutton"));
            QVERIFY(waitFor("PageStockInventoryDetails"));
            id = pageInt("stockinventory_id");
            QCOMPARE(status(id), 2);
            QCOMPARE(setTotal(setId(id, "scan1quantity_id")), 2);
            return;
        }

        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        if (stage == "categorise") {
            f.click(control("categorisebutton"));
            f.click(control("scan2completePopup_ok"));
            QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
            QObject *spin = nullptr;
            QTRY_VERIFY((spin = control("spin_defective_0")) != nullptr);
            QMetaObject::invokeMethod(spin, "increased");
            const int formDepth = f.depth();
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, 1));
            f.click(control("saveandclosebutton"));
            QVERIFY(QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000));
            QCOMPARE(f.currentName(), QString("FormWarehouseModeDiscrepancies"));
            QCOMPARE(f.depth(), formDepth);
            QVERIFY(alertText().contains("Injected failure"));
            // saved on the device all the same
            QCOMPARE(scalar("SELECT SUM(quantity) FROM stockinventorydiscrepancies WHERE stockinventory_id=? "
                            "AND reason=-3",
                            {id})
                         .toInt(),
                     -1);
            dismissAlert();
            f.click(control("saveandclosebutton"));
            QVERIFY(waitFor("PageStockInventoryDetails"));
            return;
        }
        const int depth = f.depth();
        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, 1));
        const int before = status(id);
        if (stage == "finishscan1") {
            f.click(control("verificationbutton"));
            f.click(control("scan1completePopup_ok"));
        } else if (stage == "finishscan2") {
            f.click(control("categorisebutton"));
            f.click(control("scan2completePopup_ok"));
        } else {
            f.click(control("updatelocationbutton"));
            f.click(control("locationupdatecompletePopup_ok"));
        }
        QVERIFY(QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(status(id), before);
        QVERIFY(alertText().contains("Injected failure"));
    }

    // The "taken further" notice stays until OK; meanwhile each check
    // page's breadcrumb bar and its Back button are in sight below it.
    void furtherNoticeLeavesBreadcrumbInSight()
    {
        setWarehousemode(true);
        int id = createCheck();
        QVERIFY(id > 0);
        QQuickWindow *window = f.window();
        // the window's own overlay, not a page's
        QObject *panel = ShellFixture::find(qobject_cast<QQuickItem *>(f.named("loading")), "noticepanel");
        QVERIFY(panel);
        // told at the end of a sync, as the overlay goes
        QObject *loading = f.named("loading");
        loading->setProperty("message", "Performing Sync");
        sync()->postNotice(RavelSyncController::checkTakenFurtherNotice());
        loading->setProperty("message", QString());
        // seen, however the test ends
        struct Dismiss {
            RavelSyncController *s;
            ~Dismiss() { s->dismissNotice(); }
        } dismiss{sync()};
        const auto inSight = [&](const QString &page) {
            QTRY_VERIFY(panel->property("visible").toBool());
            QTRY_VERIFY(ShellFixture::still(window));
            QQuickItem *back = qobject_cast<QQuickItem *>(control("backbutton"));
            QVERIFY(back && back->isVisible() && back->isEnabled());
            // the bar the button sits in: the breadcrumb trail
            QQuickItem *bar = back->parentItem() ? back->parentItem()->parentItem() : nullptr;
            QVERIFY(bar);
            QQuickItem *banner = qobject_cast<QQuickItem *>(panel);
            const QRectF covered = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
            const QRectF trail = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
            QVERIFY2(!covered.intersects(trail), qPrintable(page + ": the notice covers the breadcrumb"));
            QVERIFY(QRectF(0, 0, window->width(), window->height()).contains(trail));
        };
        inSight("scan form");
        if (QTest::currentTestFailed())
            return;
        feed(locationEpcs().mid(0, 2));
        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        inSight("details page");
        if (QTest::currentTestFailed())
            return;
        sync()->dismissNotice();
        QTRY_VERIFY(!panel->property("visible").toBool());
    }


    // This desktop last saw its check at its first scan; another device
    // completed it since. Start Verification Scan tells so and opens no
    // scan form: the server refuses to end a scan it has passed.
    void verificationOfACheckCompletedElsewhere()
    {
        int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 2));
        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        QCOMPARE(status(id), 2);
        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET status=8, modified=? WHERE stockinventory_id=?", {t, id}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('stockinventory', ?, ?)",
                                   {id, t}));
        const int depth = f.depth();
        f.click(control("verificationbutton"));
        f.click(control("scan1completePopup_ok"));
        QVERIFY(QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(alertText(),
                 QString("Stock count %1 was taken further on another device: no verification scan of it starts.").arg(id));
        QCOMPARE(status(id), 8);
        QCOMPARE(m_server.storeRows("SELECT status FROM stockinventory WHERE stockinventory_id=?", {id}).value(0),
                 QString("8"));
    }

    // This desktop last saw its check at its first scan; another device
    // deleted it since. Update Location Stock & Complete Process says so
    // (no retry mends it), applies no count, and the next sync goes through.
    void completionOfACheckDeletedElsewhere()
    {
        setWarehousemode(true);
        int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 2));
        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        id = pageInt("stockinventory_id");
        QCOMPARE(status(id), 2);
        const int shop = scalar("SELECT quantity_id FROM locations WHERE location_id=?", {f.settings()->location_id()})
                             .toInt();
        const int before = setTotal(shop);
        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET status=0, modified=? WHERE stockinventory_id=?", {t, id}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('stockinventory', ?, ?)",
                                   {id, t}));
        const int depth = f.depth();
        f.click(control("updatelocationbutton"));
        f.click(control("locationupdatecompletePopup_ok"));
        QVERIFY(QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000));
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(alertText(), QString("This stock check was deleted on another device: its count was not applied, and "
                                      "the stock shows as the server holds it with what moved since."));
        QCOMPARE(status(id), 0);
        QCOMPARE(setTotal(shop), before);
        dismissAlert();
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        sync()->performOperation("syncupload");
        QVERIFY(done.wait(90000));
        QVERIFY2(sync()->lastOperationSucceeded(), qPrintable(sync()->errormsg()));
        QCOMPARE(setTotal(shop), before);
    }

    // Two checks of the location made in the same second by the same person
    // are two checks: the step of the later one acts on it, also while its
    // row gives way to the server's copy after the upload, never on the other.
    void checksMadeInTheSameSecond()
    {
        const int older = createCheck();
        QVERIFY(older > 0);
        home();
        const int id = createCheck();
        QVERIFY(id > 0 && id != older);
        // the older one dated to the same second, here and on the server
        const QString created = scalar("SELECT created FROM stockinventory WHERE stockinventory_id=?", {id}).toString();
        QVERIFY(!created.isEmpty());
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET created=? WHERE stockinventory_id=?", {created, older}));
        LocalChanges::setApplying(true);
        const bool dated = SqlTest::exec("UPDATE stockinventory SET created=? WHERE stockinventory_id=?", {created, older});
        LocalChanges::setApplying(false);
        QVERIFY(dated);

        feed(locationEpcs().mid(0, 2));
        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        QCOMPARE(pageInt("stockinventory_id"), id);
        QCOMPARE(setTotal(setId(id, "scan1quantity_id")), 2);
        QCOMPARE(setTotal(setId(older, "scan1quantity_id")), 0);
        const QStringList paths = m_server.requestPaths();
        QVERIFY2(paths.contains(QString("syncapi/stockcount/%1/mergescans").arg(id)), qPrintable(paths.join(' ')));
        QVERIFY(!paths.contains(QString("syncapi/stockcount/%1/mergescans").arg(older)));
        QVERIFY(!paths.contains(QString("syncapi/stockcount/%1/generatediscrepancies").arg(older)));
    }

    // A synchronisation that another part of the program started does not
    // replace the scan form, and unsaved counts stay.
    void foreignSyncKeepsTheScanForm()
    {
        const int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 3));
        QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), 3);
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        sync()->performOperation("syncupload");
        QVERIFY(done.wait(90000));
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
        QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), 3);
    }

    // A busy controller refuses the page's step: the overlay goes and the
    // page says why instead of waiting for ever.
    void busyControllerLeavesNoOverlay()
    {
        const int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 1));
        QVERIFY(m_server.fail(DevServerProcess::Slow, "syncupload", 1, 3000));
        sync()->performOperation("syncupload");
        QVERIFY(sync()->processing());
        f.click(control("saveandclosebutton"));
        QVERIFY(QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 30000));
        QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
        // saved locally all the same (the page follows its check, which the
        // download may have renumbered)
        QCOMPARE(setTotal(setId(pageInt("stockinventory_id"), "scan1quantity_id")), 1);
    }

    // Warehouse mode: the server creates the check; a failed or refused
    // creation says so and lets the person leave.
    void warehouseModeCreationFailure_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("server error") << false;
        QTest::newRow("controller busy") << true;
    }

    void warehouseModeCreationFailure()
    {
        QFETCH(bool, busy);
        f.settings()->setWarehousemode(true);
        f.push(QUrl("qrc:/UI/desktop/PageStockInventoryHome.qml"), "PageStockInventoryHome");
        if (busy) {
            QVERIFY(m_server.fail(DevServerProcess::Slow, "syncupload", 1, 3000));
            sync()->performOperation("syncupload");
        } else {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, "syncapi/syncupload", 1));
        }
        f.click(control("newscanbutton"));
        QVERIFY(QTest::qWaitFor([&] { return !alertText().isEmpty() && f.loadingMessage().isEmpty(); }, 90000));
        QCOMPARE(f.currentName(), QString("ElementCreateStockConnectionPage"));
        dismissAlert();
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));
    }

    // Stage actions act on the latest check of a location only, unless the
    // debug mode lets them through.
    void olderCheckRefusesStageActions_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("normal") << false;
        QTest::newRow("debug mode") << true;
    }

    void olderCheckRefusesStageActions()
    {
        QFETCH(bool, debug);
        const int older = createCheck();
        QVERIFY(older > 0);
        home();
        QVERIFY(createCheck() > 0);
        home();
        f.settings()->setDebugmode(debug);
        pushDetails(older);
        QVERIFY(!f.current()->property("islatest").toBool());
        // who made and last changed it, by name as on the other pages
        const QString name = scalar("SELECT name FROM users WHERE user_id=(SELECT createdby FROM stockinventory "
                                    "WHERE stockinventory_id=?)", {older}).toString();
        QVERIFY(!name.isEmpty());
        QCOMPARE(field("Created By"), name);
        QCOMPARE(field("Last Updated By"), name);
        const int depth = f.depth();
        f.click(control("resumescanbutton"));
        f.settings()->setDebugmode(false);
        if (debug) {
            QCOMPARE(f.depth(), depth + 1);
            QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
        } else {
            QCOMPARE(f.depth(), depth);
            QObject *popup = control("notlatestPopup");
            QVERIFY(popup->property("visible").toBool());
            QCOMPARE(popup->property("message").toString(),
                     QString("There is a more recent stock check: the scan can be resumed only on the latest check."));
            // the other stage buttons are refused the same way, each saying
            // what it cannot do, and nothing is asked of the server
            f.click(control("notlatestPopup_ok"));
            f.click(control("verificationbutton"));
            QVERIFY(popup->property("visible").toBool());
            QCOMPARE(popup->property("message").toString(),
                     QString("There is a more recent stock check: the verification scan can be started only on the "
                             "latest check."));
            QVERIFY(!control("scan1completePopup")->property("visible").toBool());
            f.click(control("notlatestPopup_ok"));
            f.click(control("updatelocationbutton"));
            QVERIFY(popup->property("visible").toBool());
            QCOMPARE(popup->property("message").toString(),
                     QString("There is a more recent stock scan and only the latest scan can be used to update the "
                             "location's stock level."));
            QVERIFY(!control("locationupdatecompletePopup")->property("visible").toBool());
            QVERIFY(!sync()->processing());
        }
    }

    // Opening a check from the list and deleting it: the details page goes
    // and the list no longer shows the check.
    void deleteFromTheList()
    {
        const int id = createCheck();
        QVERIFY(id > 0);
        f.click(control("backbutton"));
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));
        QObject *list = control("stockinventoriesmodel");
        int newest = 0;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "getStockInventoryID", Q_RETURN_ARG(int, newest), Q_ARG(int, 0))
                    && newest == id);
        QVariant ignored;
        QVERIFY(QMetaObject::invokeMethod(f.current(), "openRow", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, 0)));
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QCOMPARE(pageInt("stockinventory_id"), id);
        f.click(control("deletebutton"));
        QVERIFY(control("deletescanPopup")->property("visible").toBool());
        f.click(control("deletescanPopup_ok"));
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));
        QCOMPARE(status(id), 0);
        list = control("stockinventoriesmodel");
        QVERIFY(QMetaObject::invokeMethod(list, "getStockInventoryID", Q_RETURN_ARG(int, newest), Q_ARG(int, 0)));
        QVERIFY(newest != id);
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QVERIFY(m_server.requestPaths().join(' ').contains(QString("stockcount/%1/delete").arg(id)));
    }

    // A check that cannot be created on the device says so and lets the
    // person leave, instead of waiting behind its overlay.
    void localCreationFailure()
    {
        const int location = f.settings()->location_id();
        const int before = scalar("SELECT COUNT(*) FROM stockinventory").toInt();
        f.push(QUrl("qrc:/UI/desktop/PageStockInventoryHome.qml"), "PageStockInventoryHome");
        f.settings()->setLocation_id(0);
        f.click(control("newscanbutton"));
        const bool failed = QTest::qWaitFor([&] { return !alertText().isEmpty() && f.loadingMessage().isEmpty(); },
                                            30000);
        f.settings()->setLocation_id(location);
        QVERIFY(failed);
        QCOMPARE(f.currentName(), QString("ElementCreateStockConnectionPage"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory").toInt(), before);
        dismissAlert();
        QCOMPARE(f.currentName(), QString("PageStockInventoryHome"));
    }

    // Without the write right nothing is created, saved or deleted.
    void readOnlyUserCannotWrite()
    {
        const int id = createCheck();
        QVERIFY(id > 0);
        feed(locationEpcs().mid(0, 1));
        QSettings("Merovant", "Ravel").setValue("permissions/stockchecks", "read");
        f.click(control("saveandclosebutton"));
        QVERIFY(!alertText().isEmpty());
        QVERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(setTotal(setId(id, "scan1quantity_id")), 0);
        dismissAlert();
        f.click(control("backbutton"));

        // the list offers no new scan
        f.push(QUrl("qrc:/UI/desktop/PageStockInventoryHome.qml"), "PageStockInventoryHome");
        QVERIFY(!control("newscanbutton")->property("enabled").toBool());

        // the details page deletes nothing
        pushDetails(id);
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QVERIFY(!control("deletebutton")->property("enabled").toBool());
        f.click(control("deletescanPopup_ok"));
        QCOMPARE(status(id), 2);
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
    }

    // Counts above 99 are kept; a timed-scan field that is not a number
    // changes nothing.
    void manualCountsAndFields()
    {
        const int id = createCheck();
        QVERIFY(id > 0);
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        QVERIFY(product > 0);
        QObject *popup = control("manualquantityPopup");
        QVERIFY(popup);
        popup->setProperty("currentproduct_id", product);
        control("manualval")->setProperty("value", 150);
        QCOMPARE(control("manualval")->property("value").toInt(), 150);
        f.click(control("manualsavebutton"));
        QCOMPARE(control("stockmodel")->property("totalscan1").toInt(), 150);
        int counted = 0;
        QVERIFY(QMetaObject::invokeMethod(control("stockmodel"), "getQuantity", Q_RETURN_ARG(int, counted),
                                          Q_ARG(int, product)));
        QCOMPARE(counted, 150);

        const int minutes = f.reader()->timedminutes();
        control("timedminutesfield")->setProperty("text", "abc");
        QCOMPARE(f.reader()->timedminutes(), minutes);
        control("timedminutesfield")->setProperty("text", "7");
        QCOMPARE(f.reader()->timedminutes(), 7);
        f.reader()->setTimedminutes(minutes);

        f.click(control("saveandclosebutton"));
        QVERIFY(waitFor("PageStockInventoryDetails"));
        QCOMPARE(scalar("SELECT total FROM quantityproducts WHERE quantity_id=? AND product_id=?",
                        {setId(pageInt("stockinventory_id"), "scan1quantity_id"), product})
                     .toInt(),
                 150);
    }

    // The scan form's ring: percentage cut to two decimals, colour from the
    // rounded percentage, no text when nothing was expected but some found.
    void scanFormRing_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("fresh");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("arc");
        QTest::newRow("nothing") << 0 << 0 << 0 << "0%" << "red" << qQNaN();
        QTest::newRow("new only") << 0 << 0 << 5 << "0%" << "red" << qQNaN();
        QTest::newRow("found, none expected") << 5 << 0 << 0 << "" << "green" << 360.0;
        QTest::newRow("one of three") << 1 << 3 << 0 << "33.33%" << "red" << 120.0;
        QTest::newRow("two of three, cut") << 2 << 3 << 0 << "66.66%" << "red" << 240.0;
        QTest::newRow("three of four") << 3 << 4 << 0 << "75%" << "orange" << 270.0;
        QTest::newRow("nine of ten") << 9 << 10 << 2 << "90%" << "green" << 324.0;
    }

    void scanFormRing()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(int, fresh);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        QFETCH(double, arc);
        f.push(QUrl("qrc:/UI/desktop/FormWarehouseModePerformScan.qml"), "FormWarehouseModePerformScan");
        QObject *stock = control("stockmodel");
        QVERIFY(stock);
        stock->setProperty("totalexpected", expected);
        stock->setProperty("totalfoundexpected", found);
        stock->setProperty("totalfoundnew", fresh);
        QCOMPARE(control("ringpercent")->property("text").toString(), percent);
        QCOMPARE(control("ringexpected")->property("text").toString(),
                 QString("(%1 of %2 expected)").arg(found).arg(expected));
        QCOMPARE(control("ringnew")->property("visible").toBool(), fresh > 0);
        if (fresh > 0)
            QCOMPARE(control("ringnew")->property("text").toString(), QString("+%1 new").arg(fresh));
        QObject *ring = control("ring");
        QCOMPARE(ring->property("colorCircle").toString(), colour);
        if (qIsNaN(arc))
            QTRY_VERIFY(!qIsFinite(ring->property("arcEnd").toDouble()));
        else
            QTRY_COMPARE(ring->property("arcEnd").toDouble(), arc);
    }

    // The scan form of an area check names the area; a plain check hides the row.
    void scanFormAreaTitle()
    {
        QVERIFY(SqlTest::exec("INSERT INTO areas (title, location_id, status) VALUES ('Window Display', 1, 0)"));
        const int area = SqlTest::number("SELECT MAX(area_id) FROM areas");
        f.push(QUrl("qrc:/UI/desktop/FormWarehouseModePerformScan.qml"), "FormWarehouseModePerformScan");
        QObject *stock = control("stockmodel");
        QVERIFY(stock);
        QObject *row = control("areafield");
        QVERIFY(row);
        QVERIFY(!row->property("visible").toBool());
        stock->setProperty("area_id", area);
        QTRY_VERIFY(row->property("visible").toBool());
        QCOMPARE(row->property("fieldvalue").toString(), QString("Window Display"));
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Planogram Replenishment"));
        stock->setProperty("area_id", 0);
        QCOMPARE(row->property("fieldvalue").toString(), QString());
        QVERIFY(SqlTest::exec("DELETE FROM areas WHERE area_id=?", {area}));
    }

    // A location title never puts a path separator or control character
    // into a proposed export file name.
    void exportFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "North Store" << "North Store";
        QTest::newRow("slash") << "../../etc/passwd" << ".._.._etc_passwd";
        QTest::newRow("backslash") << "C:\\Windows\\x" << "C__Windows_x";
        QTest::newRow("control") << "Line\nBreak\t\x01" << "Line_Break__";
    }

    void exportFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        pushDetails(0);
        QVariant name;
        QVERIFY(QMetaObject::invokeMethod(f.current(), "safeFileText", Q_RETURN_ARG(QVariant, name),
                                          Q_ARG(QVariant, title)));
        QCOMPARE(name.toString(), expected);
    }
};

RAVEL_TEST_MAIN(TestStockCheckPages)
#include "tst_stockcheckpages.moc"
