// The handheld warehouse-mode and discrepancy pages and the location stock
// form in the handheld window, against the local Ravel server and the
// simulated handheld reader: a whole warehouse-mode stock check (the server
// creates it, merges the scans, ends the stages and applies the count),
// refused server steps, a sync of another page, Back after hand counts and
// "Clear All", a re-sort keeping unsaved reasons, the area choice, the older
// discrepancy form, "Search / Filter" on each stock page, a read-only user
// and a location's stock corrected.

#include "handheldpages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

// Walks the handheld pages by clicking named controls and then checks the result from three sides:
// the properties of the page and its models, the rows in the device database, and the request log
// of the test server. The test slots share one session, one server and one database, and QTest
// runs them in the order they are declared, so checks saved by earlier tests are still there for
// later ones. Tests reach a known place through popToBottom(), either directly or through
// startWarehouseScan(), and cleanup() puts back the failure settings and modes between them.
// Server steps run asynchronously, so the tests wait for a page, a message or a database state
// before they compare. QVERIFY inside a helper leaves just that helper, so callers wait for the
// expected page themselves.
class TestWarehousePages : public QObject, public Session
{
    Q_OBJECT

    QString alertText() { return control("alert") ? control("alert")->property("message").toString() : QString(); }

    // Waits until the page has given up waiting: no overlay, a message.
    bool waitForAlert()
    {
        // Both halves are needed: idle() alone may hold before the step has begun, and a message
        // alone may show while the overlay is still up. A message left from an earlier step would
        // satisfy this at once, so clear it before waiting for a new one. On a timeout of 90
        // seconds the result is false, which callers check with QVERIFY.
        return QTest::qWaitFor([&] { return idle() && !alertText().isEmpty(); }, 90000);
    }

    // Pushes a page by its file with its object name, then gives it the
    // properties as an opener would.
    void push(const QString &file, const QVariantMap &properties)
    {
        // Drops the four characters of ".qml", so "FormLocationStock.qml" gets the object name
        // "FormLocationStock", the name the tests later pass to waitFor() and compare with
        // currentName(). The argument must therefore carry the extension.
        QString name = file;
        name.chop(4);
        f.push(QUrl("qrc:/UI/mobile/" + file), QVariantMap{{"objectName", name}});
        QVERIFY(f.current());
        // The page exists before its properties arrive, so it sees them as changes and not as
        // initial values. The keys must match the QML property names exactly: for an unknown name
        // setProperty() merely adds a dynamic property to the object.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            f.current()->setProperty(it.key().toUtf8().constData(), it.value());
        // Runs what the property changes have queued before the caller looks at the page.
        QCoreApplication::processEvents();
    }

    // Sums the product rows of the quantity set that the location points to. COALESCE turns the
    // NULL of an empty set into 0, so a location without stock compares as a number.
    int locationStock(int location_id)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(qp.total),0) FROM quantityproducts qp "
                                     "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=%1")
                          .arg(location_id))
            .toInt();
    }

    // From the home tile to a new warehouse-mode scan form.
    void startWarehouseScan()
    {
        // Returning to the home page first lets a test call this from wherever the previous one
        // stopped, including after a failure in the middle of a form.
        popToBottom();
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        f.click(control("tileStockCheck"));
        QVERIFY(waitFor("PageStockInventoryHome"));
        f.click(control("newscanbutton"));
        QVERIFY(waitFor("FormWarehouseModePerformScan"));
    }

    // A product of the check with missing items, on the discrepancy form.
    QString missingProduct(int id)
    {
        // Rows with reason 0 and a negative quantity are items missing without an explanation yet.
        // The lowest product_id is taken, so repeated calls on unchanged rows name the same
        // product. With nothing missing the result is an empty string, which callers test for; it
        // stays a string because the model's decrease() is invoked with a QString.
        return scalar(QStringLiteral("SELECT product_id FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                     "AND reason=0 AND quantity<0 ORDER BY product_id LIMIT 1")
                          .arg(id))
            .toString();
    }

    // The sum is signed: one item given the reason "stolen" reads as -1 under reason -6. In these
    // tests "defective" is stored under -3 and "untrackedsale" under -1. Without a matching row
    // the sum is 0, so a count before the first reason can be compared too.
    int reasonQuantity(int id, const QString &product, int reason)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(quantity),0) FROM stockinventorydiscrepancies WHERE "
                                     "stockinventory_id=%1 AND product_id=%2 AND reason=%3")
                          .arg(id)
                          .arg(product)
                          .arg(reason))
            .toInt();
    }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        // The SQL and the calls to latestCheck(), heldEpcs() and locationStock() below use
        // location 1 as a fixed number, so the device has to be set to it.
        QCOMPARE(settings()->location_id(), 1);
        // warehouse mode is on after every start
        QVERIFY(settings()->warehousemode());
        settings()->setDebugmode(true);
    }

    void cleanupTestCase() { stopHandheld(); }

    // QTest calls this after each test function and after each data row, also when the test has
    // failed. A refusal set up with fail() or a mode switched by a row therefore doesn't reach the
    // next one.
    void cleanup()
    {
        m_server.resetFailures();
        settings()->setWarehousemode(true);
        settings()->setMultipartsync(true);
        checkWarnings();
    }

    // A whole warehouse-mode stock check, the database checked after each
    // step: the server creates the check, merges both scans, ends the
    // stages, takes the reasons and applies the count to the location.
    void warehouseStockCheckEndToEnd()
    {
        // Noted before the form opens, so that the new check can be told from the one that was the
        // latest until then.
        const int before = latestCheck(1);
        startWarehouseScan();
        QCOMPARE(f.depth(), 3); // home, list, form: the creation step replaced itself
        int id = f.current()->property("stockinventory_id").toInt();
        QVERIFY(id > 0);
        QVERIFY(id != before);
        QCOMPARE(latestCheck(1), id); // the check the server created, not id 0
        // The status follows the check through this test: 2 in the first scan, 4 in the
        // verification scan, 5 with the discrepancies, 6 after a save past the scans and 8 once
        // the count is applied.
        QCOMPARE(checkStatus(id), 2);
        QCOMPARE(control("stage")->property("fieldvalue").toString(), QString("First Scan"));
        QCOMPARE(control("phase")->property("text").toString(), QString("Performing Initial Scan"));
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Stock Check"));

        const QStringList epcs = heldEpcs(1, 6);
        // With six tags the first scan reads numbers 0 to 2 and the second 2 to 4, so they share
        // tag 2 and cover five. Four tags are the least for which the second scan still has one
        // shared and one new tag.
        QVERIFY2(epcs.size() >= 4, "the demo location holds too few tagged products");
        QObject *model = control("stockmodel");
        scanInto(model, epcs.mid(0, 3), "totalscan1", 1);
        // The total is taken from the model and not assumed to be 3; the saved and merged
        // quantities are compared with this number further down.
        const int scanned = model->property("totalscan1").toInt();
        QVERIFY(model->property("unsavedchanges").toBool());

        m_server.resetFailures();
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), 3); // the overview took the form's place
        // The path carries the id of this check, so a merge sent for another check doesn't pass
        // for this one.
        QVERIFY(m_server.requestPaths().join(' ').contains(QStringLiteral("stockcount/%1/mergescans").arg(id)));
        id = f.current()->property("stockinventory_id").toInt();
        QCOMPARE(setTotal(id, "scan1quantity_id"), scanned);
        QCOMPARE(checkStatus(id), 2);
        // With one scan saved there is nothing to combine, so the confirmed total equals the first
        // scan's.
        QCOMPARE(setTotal(id, "confirmedquantity_id"), scanned); // merged by the server

        // the server ends the first scan; the form opens at the verification
        // scan, which the server hears of as of a save at the closed scan
        f.click(control("verifybutton"));
        // The button just opens a question; the first scan is ended by the OK of that popup.
        f.click(control("scan1completePopupok"));
        QVERIFY(waitFor("FormWarehouseModePerformScan"));
        // it moves on once a download has given it the server's stage
        QVERIFY(QTest::qWaitFor([&] { return checkStatus(id) == 4; }, 90000));
        QCOMPARE(control("stage")->property("fieldvalue").toString(), QString("Verification Scan"));
        QCOMPARE(control("phase")->property("text").toString(), QString("Performing Verification Scan"));
        QVERIFY(control("initialtotal")->property("visible").toBool());
        // Counts the merge requests sent since the last finishscan1 of this check. For the order
        // mergescans, finishscan1, mergescans it finds the finish at index 1 and returns 1,
        // leaving out the merge of the first save. Before the finish was sent it returns -1, which
        // can't be mistaken for "none yet". The leading ".*" is needed because the list search
        // matches the pattern against the whole path.
        const auto sentAfterFinish = [&] {
            const QStringList paths = m_server.requestPaths();
            const int finished = paths.lastIndexOf(QRegularExpression(QStringLiteral(".*stockcount/%1/finishscan1$").arg(id)));
            return finished >= 0 ? paths.mid(finished).filter(QStringLiteral("stockcount/%1/mergescans").arg(id)).size() : -1;
        };
        QVERIFY(QTest::qWaitFor([&] { return sentAfterFinish() == 1 && idle(); }, 90000));
        QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
        // the simulated reader's tags count as the verification scan at once
        model = control("stockmodel");
        // The model was fetched again above because this is a new form with a model of its own;
        // the pointer from the first form must not be used here. Tag 2 is read a second time on
        // purpose, so that the scans overlap.
        scanInto(model, epcs.mid(2, 3), "totalscan2", 1);
        const int scanned2 = model->property("totalscan2").toInt();
        // The verification reads go into totalscan2 and leave the first scan's total as it was.
        QCOMPARE(model->property("totalscan1").toInt(), scanned);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), 3); // back to the overview already on the stack
        QCOMPARE(setTotal(id, "scan2quantity_id"), scanned2);
        // Just a lower bound is checked, as the merged total depends on how the scans overlap:
        // with 3 and 3 items it must be at least 3, and new items of the second scan may raise it.
        QVERIFY(setTotal(id, "confirmedquantity_id") >= qMax(scanned, scanned2));

        // the server ends the scanning; the discrepancy form opens on the
        // discrepancies it generated
        f.click(control("categorisebutton"));
        f.click(control("scan2completePopupok"));
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        QCOMPARE(checkStatus(id), 5);
        // Read from the device database, so it also shows that the discrepancies made by the
        // server have been downloaded.
        const QString product = missingProduct(id);
        QVERIFY2(!product.isEmpty(), "the count left nothing missing");
        QObject *discrepancies = control("stockdiscrepancymodel");
        QVERIFY(discrepancies->property("totalmissing").toInt() > 0);
        // Gives one missing item of the product the reason "stolen" in the model, without saving.
        // The method is looked up by name at run time, so both arguments have to be passed with
        // the exact type QString.
        QMetaObject::invokeMethod(discrepancies, "decrease", Q_ARG(QString, "stolen"), Q_ARG(QString, product));
        QVERIFY(discrepancies->property("unsavedchanges").toBool());
        // The absolute value is compared, so the check holds whether the form shows the item as 1
        // or as -1.
        QCOMPARE(qAbs(control("categorised")->property("fieldvalue").toInt()), 1);
        // rows written by the server: the form counts what the overview counts
        const char *figures[] = {"totalexpected", "totalconfirmed", "totalfoundexpected", "totalfoundnew",
                                 "totalmissing", "totalunknown"};
        QMap<QString, int> onForm;
        // The figures are copied before the save because the form and its model give way to the
        // overview. The same property names are then read from the overview's model.
        for (const char *name : figures)
            onForm.insert(name, discrepancies->property(name).toInt());
        // Missing counts all absent items, unknown those still without a reason. With 4 missing
        // and one marked stolen, 3 stay unknown.
        QCOMPARE(onForm.value("totalunknown"), onForm.value("totalmissing") - 1);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(reasonQuantity(id, product, -6), -1);
        // The overview may show before its model has loaded, so each figure is retried until it
        // matches. The property name serves as the failure text and tells which figure differs.
        for (const char *name : figures)
            QTRY_VERIFY2(control("overviewmodel")->property(name).toInt() == onForm.value(name), name);
        QCOMPARE(checkStatus(id), 5);

        // a save past the scans asks the server nothing and leaves no overlay
        push("FormWarehouseModePerformScan.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormWarehouseModePerformScan"));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        // The save moved the status from 5 to 6 although nothing was scanned on the reopened form.
        QCOMPARE(checkStatus(id), 6);

        // confirming the reasons finishes the check on the server, which
        // applies the count to the location
        const int confirmed = setTotal(id, "confirmedquantity_id");
        push("FormWarehouseModeDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        // This status makes the next save the confirming one. The earlier save of the same form,
        // without it, stored the reasons and left the check at 5.
        control("stockdiscrepancymodel")->setProperty("status_id", 7);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QVERIFY(m_server.requestPaths().join(' ').contains(QStringLiteral("stockcount/%1/updatelocation").arg(id)));
        QCOMPARE(checkStatus(id), 8);
        // Saving the form a second time must not book the reason twice, so the quantity is still
        // -1 and not -2.
        QCOMPARE(reasonQuantity(id, product, -6), -1);
        // The count replaces the location's stock and is not added to it, so the two numbers are
        // equal.
        QCOMPARE(locationStock(1), confirmed);
    }

    // A server step that fails ends the wait with a message on the page
    // that asked for it; the counts stay on the device.
    void refusedServerStepTellsTheUser_data()
    {
        // "step" picks the branch of the test, and "path" is the part of the request path that the
        // server is told to refuse. The steps follow the life of a check, so later rows have to
        // get further before the refusal is set.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("path");
        QTest::newRow("createstockcount") << "create" << "syncapi/stockcount";
        QTest::newRow("updatescan1") << "scan" << "mergescans";
        QTest::newRow("finishscan1") << "finish1" << "finishscan1";
        QTest::newRow("finishdiscrepancies") << "discrepancies" << "updatelocation";
    }

    void refusedServerStepTellsTheUser()
    {
        QFETCH(QString, step);
        QFETCH(QString, path);
        if (step == "create") {
            popToBottom();
            f.click(control("tileStockCheck"));
            QVERIFY(waitFor("PageStockInventoryHome"));
            const int depth = f.depth();
            // The refusal is set when the list is already open, so that it meets the creation
            // request and not the way there.
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, -1));
            f.click(control("newscanbutton"));
            QVERIFY(waitForAlert());
            control("alert")->setProperty("message", ""); // OK
            // The creation step stays on the stack while its message shows and closes once the
            // message is cleared. Hence the list is waited for, and the depth must be what it was
            // before the click.
            QTRY_COMPARE(f.currentName(), QString("PageStockInventoryHome"));
            QCOMPARE(f.depth(), depth);
            return;
        }
        startWarehouseScan();
        const int id = f.current()->property("stockinventory_id").toInt();
        // Adds counts straight to the model without the simulated reader, which is enough where a
        // test needs something to save but not particular tags.
        QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 3));
        if (step == "scan") {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, -1));
            f.click(control("savebutton"));
            QVERIFY(waitForAlert());
            QCOMPARE(f.currentName(), QString("FormWarehouseModePerformScan"));
            // The counts are written to the device before the server is asked, so the refused
            // merge loses none of them.
            QVERIFY(setTotal(id, "scan1quantity_id") > 0); // saved on the device
            return;
        }
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        const int depth = f.depth();
        if (step == "finish1") {
            QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, -1));
            f.click(control("verifybutton"));
            f.click(control("scan1completePopupok"));
            QVERIFY(waitForAlert());
            QCOMPARE(f.depth(), depth);
            // The device must not move to the verification scan on its own: anything past 2 would
            // mean that the stage ended without the server.
            QVERIFY(checkStatus(id) <= 2);
            return;
        }
        // The discrepancy form is opened directly on a check still in its first scan, which spares
        // the test the verification scan. The refusal is set after the first save has gone
        // through, and status 7 makes the next save ask for the location update.
        push("FormWarehouseModeDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        QVERIFY(m_server.fail(DevServerProcess::ErrorReply, path, -1));
        control("stockdiscrepancymodel")->setProperty("status_id", 7);
        f.click(control("savebutton"));
        QVERIFY(waitForAlert());
        QCOMPARE(f.currentName(), QString("FormWarehouseModeDiscrepancies"));
    }

    // The overview still shows the first scan when another device has
    // completed the check: Start Verification Scan tells the user it was
    // taken further and opens no scan form; nothing asks to try again.
    void verificationOfACheckCompletedElsewhere_data()
    {
        // The device can fetch the changed status in two ways of syncing, and the outcome must be
        // the same in both.
        QTest::addColumn<bool>("multipart");
        QTest::newRow("multi-part sync") << true;
        QTest::newRow("single-message sync") << false;
    }

    void verificationOfACheckCompletedElsewhere()
    {
        QFETCH(bool, multipart);
        startWarehouseScan();
        QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 3));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        const int id = f.current()->property("stockinventory_id").toInt();
        QCOMPARE(checkStatus(id), 2);
        // Switched once the check exists and its first scan is merged, so both rows start from the
        // same state.
        settings()->setMultipartsync(multipart);
        // Writes to the server's store directly, as if another device had synced: status 8 in the
        // check and a change entry in srv_changes, both stamped in UTC. The device database still
        // holds 2 until its next download.
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET status=8, modified=? WHERE stockinventory_id=?",
                                   {QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss"), id}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('stockinventory', ?, ?)",
                                   {id, QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss")}));
        const int depth = f.depth();
        f.click(control("verifybutton"));
        f.click(control("scan1completePopupok"));
        QVERIFY(waitForAlert());
        QCOMPARE(alertText(),
                 QString("Stock count %1 was taken further on another device: no verification scan of it starts.").arg(id));
        QCOMPARE(f.currentName(), QString("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), depth);
        // The refusal came with the download, so the device now holds the server's status and no
        // longer its own 2.
        QCOMPARE(checkStatus(id), 8);
        control("alert")->setProperty("message", ""); // OK
    }

    // The overview still shows the first scan when another device has
    // deleted the check: Update Location Stock says so (no retry mends it)
    // and applies no count.
    void completionOfACheckDeletedElsewhere()
    {
        startWarehouseScan();
        QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 3));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        const int id = f.current()->property("stockinventory_id").toInt();
        QCOMPARE(checkStatus(id), 2);
        settings()->setMultipartsync(true);
        // Read after the save and before the deletion, so the final comparison shows just what the
        // refused completion did to the stock.
        const int before = locationStock(1);
        const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        // In stockinventory a status of 0 marks a deleted check. The row stays in the table, so
        // the device learns of the deletion as a change of status.
        QVERIFY(m_server.storeExec("UPDATE stockinventory SET status=0, modified=? WHERE stockinventory_id=?", {t, id}));
        QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('stockinventory', ?, ?)",
                                   {id, t}));
        const int depth = f.depth();
        f.click(control("updatelocationbutton"));
        f.click(control("locationupdatecompletePopupok"));
        QVERIFY(waitForAlert());
        QCOMPARE(alertText(), QString("This stock check was deleted on another device: its count was not applied, and "
                                      "the stock shows as the server holds it with what moved since."));
        QCOMPARE(f.currentName(), QString("PageStockInventoryOverview"));
        QCOMPARE(f.depth(), depth);
        // The deletion has reached the device, and the count saved there earlier was still not
        // applied to the location.
        QCOMPARE(checkStatus(id), 0);
        QCOMPARE(locationStock(1), before);
        control("alert")->setProperty("message", ""); // OK
    }

    // A sync that another page started does not move the scan form on or
    // close the discrepancy form: their counts and reasons stay.
    void anotherSyncMovesNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("scan form") << "FormWarehouseModePerformScan";
        QTest::newRow("discrepancy form") << "FormWarehouseModeDiscrepancies";
    }

    void anotherSyncMovesNothing()
    {
        QFETCH(QString, form);
        startWarehouseScan();
        const int id = f.current()->property("stockinventory_id").toInt();
        // Either form needs something to lose or a place to be thrown out of: the discrepancy form
        // is put on top of the scan form, while the scan form gets two unsaved counts.
        if (form == "FormWarehouseModeDiscrepancies") {
            push(form + ".qml", {{"stockinventory_id", id}});
            QVERIFY(waitFor(form));
        } else {
            QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 2));
        }
        const int depth = f.depth();
        // The sync is posted as a message and not started by a button of the open page, so the
        // page has no step of its own waiting for it.
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(f.currentName(), form);
        QCOMPARE(f.depth(), depth);
        if (form == "FormWarehouseModePerformScan")
            QVERIFY(control("stockmodel")->property("unsavedchanges").toBool());
    }

    // Hand counts and "Clear All" are unsaved work: Back asks first.
    void backAsksAfterHandCounts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("hand count") << "hand";
        QTest::newRow("clear all") << "clear";
    }

    void backAsksAfterHandCounts()
    {
        QFETCH(QString, change);
        startWarehouseScan();
        QObject *model = control("stockmodel");
        // A fresh form has to start without unsaved changes; otherwise the check after the change
        // would prove nothing.
        QVERIFY(!model->property("unsavedchanges").toBool());
        const int depth = f.depth();
        if (change == "hand") {
            f.click(control("manualadjustbutton"));
            // In products a status of 0 marks a row in use, the opposite of stockinventory, where
            // 0 is a deleted check.
            const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
            QMetaObject::invokeMethod(model, "setQuantity", Q_ARG(int, product), Q_ARG(int, 2));
            control("analysePopup")->setProperty("visible", false);
        } else {
            // Nothing was scanned on this form, so clearing counts as unsaved work even when the
            // count was empty.
            f.click(control("removeallok"));
        }
        QVERIFY(model->property("unsavedchanges").toBool());
        back();
        // Back opens the question and leaves the stack alone until it is answered.
        QCOMPARE(f.depth(), depth);
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        // Despite its name this signal is the answer that leaves without saving, so the form goes
        // and the depth drops by one. Keeping the edits means just closing the dialog.
        QMetaObject::invokeMethod(control("confirmwithoutsave"), "cancelled");
        QCoreApplication::processEvents();
        QTRY_COMPARE(f.depth(), depth - 1);
    }

    // The list buttons choose which rows the product list shows.
    void listButtonsChooseRows_data()
    {
        // The four flags are the state expected after the click: whether counts may be changed by
        // hand, and whether rows below, equal to or above the expected quantity are listed.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("more");
        QTest::newRow("Manually Adjust") << "manualadjustbutton" << true << true << true << true;
        QTest::newRow("Show Missing") << "showmissing" << false << true << false << false;
        QTest::newRow("Show Correct") << "showcorrect" << false << false << true << false;
        QTest::newRow("Show Extra") << "showextra" << false << false << false << true;
    }

    void listButtonsChooseRows()
    {
        QFETCH(QString, button);
        QFETCH(bool, manual);
        QFETCH(bool, less);
        QFETCH(bool, same);
        QFETCH(bool, more);
        // The rows share one form. Each button thus meets the flags left by the button before it
        // and must also switch off what it doesn't want: "Show Missing" follows "Manually Adjust",
        // which had turned on all three groups.
        if (f.currentName() != "FormWarehouseModePerformScan")
            startWarehouseScan();
        f.click(control(button));
        QObject *model = control("stockmodel");
        QCOMPARE(f.current()->property("allowmanualadjust").toBool(), manual);
        QCOMPARE(model->property("showless").toBool(), less);
        QCOMPARE(model->property("showsame").toBool(), same);
        QCOMPARE(model->property("showmore").toBool(), more);
        QVERIFY(control("analysePopup")->property("visible").toBool());
        QCOMPARE(control("manualaddbutton")->property("enabled").toBool(), manual);
        // Closed again so that the next row can click the buttons of the form itself.
        control("analysePopup")->setProperty("visible", false);
    }

    // Re-sorting the discrepancies keeps reasons not yet saved.
    void resortKeepsUnsavedReasons()
    {
        // Takes the newest check that isn't deleted and still has unexplained missing items,
        // whichever step left it there. If there is none, the empty result reads as 0 and the test
        // stops at the next check.
        const int id = scalar("SELECT d.stockinventory_id FROM stockinventorydiscrepancies d JOIN stockinventory s ON "
                              "s.stockinventory_id=d.stockinventory_id AND s.status<>0 WHERE d.reason=0 AND "
                              "d.quantity<0 ORDER BY d.stockinventory_id DESC LIMIT 1")
                           .toInt();
        QVERIFY2(id > 0, "no live check with missing items");
        const QString product = missingProduct(id);
        popToBottom();
        push("FormWarehouseModeDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        QObject *model = control("stockdiscrepancymodel");
        // The check may already carry defective items from before, so the test compares with this
        // starting value: 0 must become -1, and -2 must become -3.
        const int defective = reasonQuantity(id, product, -3);
        QMetaObject::invokeMethod(model, "decrease", Q_ARG(QString, "defective"), Q_ARG(QString, product));
        const int totaldefective = model->property("totaldefective").toInt();
        QVERIFY(model->property("unsavedchanges").toBool());
        // Role and order are two separate changes, and each may sort the list again; the unsaved
        // reason has to survive both.
        model->setProperty("sortRole", QByteArray("title"));
        model->setProperty("sortOrder", int(Qt::AscendingOrder));
        QCOMPARE(model->property("totaldefective").toInt(), totaldefective);
        QVERIFY(model->property("unsavedchanges").toBool());
        // the reason is still there to save
        f.click(control("savebutton"));
        // The form was opened straight from the home page, so the test waits for it to close and
        // doesn't fix which page comes next.
        QVERIFY(QTest::qWaitFor([&] { return idle() && f.currentName() != "FormWarehouseModeDiscrepancies"; }, 90000));
        QCOMPARE(reasonQuantity(id, product, -3), defective - 1);
    }

    // The area choice: the whole store or one area, always for the
    // device's location, into the scan form of the current mode.
    void areaChoice_data()
    {
        // An empty "form" marks the row in which the page must refuse. The first row picks an area
        // and still presses the whole-store button, so it shows that the picked area is then
        // ignored.
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<bool>("pickArea");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::newRow("whole store, warehouse") << true << true << "wholestorebutton" << "FormWarehouseModePerformScan";
        QTest::newRow("whole store, device") << false << false << "wholestorebutton" << "FormStockInventoryPerformScan";
        QTest::newRow("area, warehouse") << true << true << "areabutton" << "FormWarehouseModePerformScan";
        QTest::newRow("no area picked") << true << false << "areabutton" << "";
    }

    void areaChoice()
    {
        QFETCH(bool, warehouse);
        QFETCH(bool, pickArea);
        QFETCH(QString, button);
        QFETCH(QString, form);
        const int area = scalar("SELECT area_id FROM areas WHERE location_id=1 AND status=0 ORDER BY area_id LIMIT 1").toInt();
        QVERIFY2(area > 0, "the demo location has no area");
        // Set before the page opens, as the mode decides which scan form follows. The row that
        // turns it off relies on cleanup() to turn it on again.
        settings()->setWarehousemode(warehouse);
        popToBottom();
        push("FormStockInventorySelectArea.qml", {{"location_id", 1}});
        // If the page doesn't arrive, the failure message shows the text of the page that is open
        // instead.
        QVERIFY2(waitFor("FormStockInventorySelectArea"),
                 qPrintable(f.current() ? f.current()->property("text").toString() : QString()));
        if (pickArea)
            control("areapicker")->setProperty("area_id", area);
        // Counted before the click, so the refused row can show that no check was created.
        const int checks = scalar("SELECT COUNT(*) FROM stockinventory").toInt();
        f.click(control(button));
        if (form.isEmpty()) {
            QCOMPARE(alertText(), QString("You must select an area to use this option!"));
            QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory").toInt(), checks);
            return;
        }
        QVERIFY(waitFor(form));
        QCOMPARE(f.depth(), 2); // the choice replaced itself
        const int id = f.current()->property("stockinventory_id").toInt();
        QCOMPARE(scalar(QStringLiteral("SELECT location_id FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(), 1);
        // A check of the whole store has area_id 0. An empty column would read as 0 here too,
        // since toInt() of a null value gives 0.
        QCOMPARE(scalar(QStringLiteral("SELECT area_id FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(),
                 button == "areabutton" ? area : 0);
        QCOMPARE(f.current()->property("pagetitle").toString(),
                 QString(button == "areabutton" ? "Planogram Replenishment" : "Stock Check"));
    }

    // The older discrepancy form: "Pause" keeps the stage, confirming
    // completes the check; with warehouse mode on no location stock moves.
    void stockCheckDiscrepancyForm()
    {
        startWarehouseScan();
        QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 2));
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        const int id = f.current()->property("stockinventory_id").toInt();
        // The first save already leaves discrepancy rows on the device, so no verification scan is
        // needed here.
        const QString product = missingProduct(id);
        QVERIFY2(!product.isEmpty(), "nothing missing");
        const int stock = locationStock(1);

        push("FormStockInventoryDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormStockInventoryDiscrepancies"));
        QObject *model = control("stockdiscrepancymodel");
        QMetaObject::invokeMethod(model, "decrease", Q_ARG(QString, "untrackedsale"), Q_ARG(QString, product));
        f.click(control("pausebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        QCOMPARE(reasonQuantity(id, product, -1), -1);
        // Pausing stored the reason, yet the check is still in its first scan.
        QCOMPARE(checkStatus(id), 2);

        push("FormStockInventoryDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormStockInventoryDiscrepancies"));
        f.click(control("confirmbutton"));
        QVERIFY(control("confirm")->property("visible").toBool());
        // Emits the dialog's signal in place of a click on its button; the click above just opened
        // the question.
        QMetaObject::invokeMethod(control("confirm"), "confirmed");
        QVERIFY(waitFor("PageStockInventoryOverview"));
        // This form takes the check from 2 straight to 8, past the verification scan and the
        // stages the warehouse forms go through.
        QCOMPARE(checkStatus(id), 8);
        QCOMPARE(locationStock(1), stock);
    }

    // "Search / Filter" opens the page's own filter drawer over the page's
    // list; a search typed there narrows that list, clearing brings it back.
    void filterDrawer_data()
    {
        // "key" is the page property that receives the id, and "model" the object name of its
        // list. The two flags are what the drawer must report: whether it filters discrepancies,
        // and whether it can be pulled open from the edge.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("discrepancy");
        QTest::addColumn<bool>("swipe");
        QTest::newRow("warehouse scan") << "FormWarehouseModePerformScan" << "stockinventory_id" << "stockmodel" << false << false;
        QTest::newRow("stock-check scan") << "FormStockInventoryPerformScan" << "stockinventory_id" << "stockmodel" << false << false;
        QTest::newRow("details") << "PageStockInventoryDetails" << "stockinventory_id" << "detailsmodel" << false << true;
        QTest::newRow("discrepancies") << "FormWarehouseModeDiscrepancies" << "stockinventory_id" << "stockdiscrepancymodel" << true << true;
        QTest::newRow("location stock") << "FormLocationStock" << "location_id" << "locationstock" << false << false;
    }

    void filterDrawer()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, model);
        QFETCH(bool, discrepancy);
        QFETCH(bool, swipe);
        int id = scalar("SELECT stockinventory_id FROM stockinventorydiscrepancies WHERE reason=0 AND quantity<0 "
                        "ORDER BY stockinventory_id DESC LIMIT 1")
                     .toInt();
        if (id == 0) {
            // run on its own: count and save a check first
            startWarehouseScan();
            QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 2));
            f.click(control("savebutton"));
            QVERIFY(waitFor("PageStockInventoryOverview"));
            id = f.current()->property("stockinventory_id").toInt();
        }
        QVERIFY2(id > 0, "no check with missing items");
        popToBottom();
        // The location form is given location 1; the other pages get the check found or made
        // above.
        push(file + ".qml", {{key, key == "location_id" ? 1 : id}});
        QVERIFY(waitFor(file));
        // The details page is asked to load after its id is set; the other pages fill their lists
        // without such a call.
        if (file == "PageStockInventoryDetails")
            QMetaObject::invokeMethod(f.current(), "refresh");
        auto *list = qobject_cast<QAbstractItemModel *>(control(model));
        QVERIFY(list);
        // The list has to hold rows before the search, or shrinking to 0 and coming back would
        // show nothing.
        QTRY_VERIFY(list->rowCount() > 1);
        const int rows = list->rowCount();

        QObject *drawer = control("viewsettingsdrawer");
        QVERIFY(drawer);
        QVERIFY(!drawer->property("opened").toBool());
        f.click(control("searchfilter"));
        QTRY_VERIFY(drawer->property("opened").toBool());
        // Compares object identity, not content: the drawer must work on this page's list and
        // filter and not on those of another page still on the stack.
        QCOMPARE(qvariant_cast<QObject *>(drawer->property("listmodel")), static_cast<QObject *>(list));
        QCOMPARE(qvariant_cast<QObject *>(drawer->property("filtermodel")), control("productfilter"));
        QCOMPARE(drawer->property("stockcheck").toBool(), !discrepancy);
        QCOMPARE(drawer->property("discrepancy").toBool(), discrepancy);
        // A Qt Quick drawer with a drag margin of 0 can't be opened by swiping from the edge, so
        // the margin tells whether the gesture is on.
        QCOMPARE(drawer->property("dragMargin").toReal() > 0, swipe);

        inDrawer("searchtextfield")->setProperty("text", "no such product zq");
        // Retried, as the filter need not have run by the time the text is set.
        QTRY_COMPARE(list->rowCount(), 0);
        if (file == "FormLocationStock") {
            // the review covers every product: it clears the search first
            QMetaObject::invokeMethod(drawer, "close");
            f.click(control("viewchanges"));
            QCOMPARE(inDrawer("searchtextfield")->property("text").toString(), QString());
            control("confirmchangesPopup")->setProperty("visible", false);
        } else {
            QMetaObject::invokeMethod(drawer, "clearSearchAndFilters");
        }
        // The exact row count must come back, which shows that the search hid the rows and didn't
        // remove them.
        QTRY_COMPARE(list->rowCount(), rows);
        QMetaObject::invokeMethod(drawer, "close");
        QTRY_VERIFY(!drawer->property("opened").toBool());
    }

    // A location holding 3 of A reads 2 new A and 1 B: A 5, B 1; the
    // review lists both and the save writes the history 3 to 6.
    void locationStockCorrected()
    {
        // The two lowest products in use stand for A (index 0) and B (index 1) throughout the
        // test.
        const QStringList products = {scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toString(),
                                      scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1 OFFSET 1").toString()};
        QVERIFY(exec("INSERT INTO quantities (owner) VALUES ('location')"));
        // The highest id is taken as the row just inserted, so nothing else may insert into the
        // table in between. The same holds for the location, the transponders and the product
        // instances below.
        const int quantity = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        QVERIFY(exec(QStringLiteral("INSERT INTO locations (title, quantity_id) VALUES ('Back Room', %1)").arg(quantity)));
        const int location = scalar("SELECT MAX(location_id) FROM locations").toInt();
        QStringList epcs;
        // Makes six tags with the endings 0000 to 0005: 0 to 4 belong to product A and 5 to
        // product B. Tags 0 to 2 are also entered as held by the location; 3, 4 and 5 are known to
        // the database but new to its stock.
        for (int i = 0; i < 6; ++i) {
            const QString epc = QStringLiteral("E2801160600002049F7C%1").arg(i, 4, 10, QChar('0'));
            epcs << epc;
            QVERIFY(exec(QStringLiteral("INSERT INTO transponders (epc) VALUES ('%1')").arg(epc)));
            QVERIFY(exec(QStringLiteral("INSERT INTO productinstances (product_id, transponder_id, location_id) "
                                        "VALUES (%1, (SELECT MAX(transponder_id) FROM transponders), %2)")
                             .arg(i < 5 ? products[0] : products[1])
                             .arg(location)));
            if (i < 3)
                QVERIFY(exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id) "
                                            "VALUES (%1, (SELECT MAX(productinstance_id) FROM productinstances))")
                                 .arg(quantity)));
        }
        // The total of 3 has to agree with the three held tags entered above, as the page starts
        // from this row.
        QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged) VALUES (%1, %2, 3, 3)")
                         .arg(quantity)
                         .arg(products[0])));

        popToBottom();
        push("FormLocationStock.qml", {{"location_id", location}});
        QVERIFY(waitFor("FormLocationStock"));
        QObject *table = control("locationstock");
        QTRY_COMPARE(table->property("totalquantity").toInt(), 3);
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Edit Location Stock"));

        // the held tags again change nothing
        scanInto(table, epcs.mid(0, 3), "totalquantity", 3);
        // A tag the location already holds isn't counted again: the total stays 3 and doesn't
        // become 6.
        QCOMPARE(table->property("totalquantity").toInt(), 3);
        f.click(control("viewchanges"));
        QCOMPARE(f.current()->property("changedrows").toInt(), 0);
        QVERIFY(control("nochanges")->property("visible").toBool());
        control("confirmchangesPopup")->setProperty("visible", false);

        // two new A and one B, one of them twice
        scanInto(table, epcs.mid(3, 3), "totalquantity", 6);
        // The three new tags bring the total from 3 to 6. Reading tag 5 once more leaves it there,
        // as a tag counts once however often it is read.
        scanInto(table, epcs.mid(5, 1), "totalquantity", 6);
        QCOMPARE(table->property("totalquantity").toInt(), 6);
        // Both start at 0, so a call that fails to find the method leaves a value that the
        // comparisons reject.
        int a = 0, b = 0;
        QMetaObject::invokeMethod(table, "getQuantity", Q_RETURN_ARG(int, a), Q_ARG(int, products[0].toInt()));
        QMetaObject::invokeMethod(table, "getQuantity", Q_RETURN_ARG(int, b), Q_ARG(int, products[1].toInt()));
        QCOMPARE(a, 5);
        QCOMPARE(b, 1);
        QVERIFY(f.current()->property("unsavedchanges").toBool());
        f.click(control("viewchanges"));
        // A goes from 3 to 5 and B from 0 to 1, which makes two changed rows.
        QCOMPARE(f.current()->property("changedrows").toInt(), 2);
        QCOMPARE(control("oldtotal")->property("fieldvalue").toString(), QString("3"));
        QCOMPARE(control("newtotal")->property("fieldvalue").toString(), QString("6"));
        // Opened with "viewchanges" the popup is for reading and offers just "Close"; the same
        // popup gets its save button when "saveandcontinue" opens it below.
        QVERIFY(!control("changessave")->property("visible").toBool());
        QCOMPARE(control("changesclose")->property("text").toString(), QString("Close"));
        control("confirmchangesPopup")->setProperty("visible", false);

        // Back asks; "Cancel" keeps the edits
        back();
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        control("confirmwithoutsave")->setProperty("visible", false);

        f.click(control("saveandcontinue"));
        QVERIFY(control("changessave")->property("visible").toBool());
        f.click(control("changessave"));
        // Waits for the form to close and for the work behind it to end, since the history row is
        // read right after.
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "FormLocationStock" && idle(); }, 90000));
        QSqlQuery q;
        // Finds the location by its title, so the check doesn't depend on the id it was inserted
        // with. The newest history row must hold 3 before, 6 after and the difference of 3.
        QVERIFY(q.exec("SELECT h.old_quantity, h.new_quantity, h.variance, h.cause FROM locationhistory h "
                       "JOIN locations l ON l.location_id=h.location_id WHERE l.title='Back Room' "
                       "ORDER BY h.locationhistory_id DESC LIMIT 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 6);
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(scalar("SELECT COALESCE(SUM(qp.total),0) FROM quantityproducts qp JOIN locations l "
                        "ON l.quantity_id=qp.quantity_id WHERE l.title='Back Room'")
                     .toInt(),
                 6);
    }

    // Without the write right nothing is saved.
    void readOnlyUserIsRefused()
    {
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        // Lets the previous work finish and runs one more sync to its end before the user changes,
        // so the totals noted below are settled.
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        const int id = latestCheck(1);
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        // A failed check inside logIn() leaves just that function, so the test has to stop itself
        // here and not go on as the wrong user.
        if (QTest::currentTestFailed())
            return;
        const int checks = scalar("SELECT COUNT(*) FROM stockinventory").toInt();
        const int scans = setTotal(id, "scan1quantity_id");

        // Each entry pairs a page with the button that saves it and the id it needs. "changessave"
        // is clicked without opening the review first, so the refusal must come from the save
        // itself.
        const struct
        {
            const char *file;
            const char *button;
            QVariantMap properties;
        } pages[] = {
            {"FormWarehouseModePerformScan.qml", "savebutton", {{"stockinventory_id", id}}},
            {"FormWarehouseModeDiscrepancies.qml", "savebutton", {{"stockinventory_id", id}}},
            {"FormStockInventoryDiscrepancies.qml", "pausebutton", {{"stockinventory_id", id}}},
            {"FormLocationStock.qml", "changessave", {{"location_id", 1}}},
        };
        for (const auto &p : pages) {
            popToBottom();
            push(p.file, p.properties);
            QVERIFY(waitFor(QString(p.file).remove(".qml")));
            // The scan form gets two counts, so there is something whose saving can be refused.
            // The file name is wrapped in a QString because comparing two char pointers would
            // compare addresses.
            if (QString(p.file) == "FormWarehouseModePerformScan.qml")
                QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 2));
            f.click(control(p.button));
            // There is no wait here: the message has to be up as soon as the click returns, with
            // no loading overlay, so the refusal doesn't depend on an answer from the server.
            QVERIFY2(!alertText().isEmpty(), p.file);
            QVERIFY(f.loadingMessage().isEmpty());
            // Cleared so that the message of this page can't pass for that of the next.
            control("alert")->setProperty("message", "");
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory").toInt(), checks);
        QCOMPARE(setTotal(id, "scan1quantity_id"), scans);
        popToBottom();
        // The tests that follow save again and need the write right back.
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    // Pictures of the warehouse scan form, the overview and the discrepancy
    // form with data.
    void screenshots()
    {
        startWarehouseScan();
        QMetaObject::invokeMethod(control("stockmodel"), "debugAddTags", Q_ARG(int, 10));
        ShellFixture::shoot(f.window(), "handheld-warehouse-scan", ShellFixture::Still);
        f.click(control("savebutton"));
        QVERIFY(waitFor("PageStockInventoryOverview"));
        ShellFixture::shoot(f.window(), "handheld-warehouse-overview", ShellFixture::Still);
        const int id = f.current()->property("stockinventory_id").toInt();
        push("FormWarehouseModeDiscrepancies.qml", {{"stockinventory_id", id}});
        QVERIFY(waitFor("FormWarehouseModeDiscrepancies"));
        const QString product = missingProduct(id);
        // A reason is entered just if something is missing; without one the form is still opened
        // and its picture taken.
        if (!product.isEmpty())
            QMetaObject::invokeMethod(control("stockdiscrepancymodel"), "decrease", Q_ARG(QString, "stolen"),
                                      Q_ARG(QString, product));
        // Scrolls the list down, so that the picture shows rows further down and not its
        // beginning.
        control("listview")->setProperty("contentY", 500);
        ShellFixture::shoot(f.window(), "handheld-warehouse-discrepancies", ShellFixture::Still);
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Contexts are shared only if this attribute is set before the application object exists, and
    // QtWebEngine::initialize() likewise belongs before it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    // Made after the application and therefore destroyed before it, so the test object is gone
    // while the application still exists.
    TestWarehousePages tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_warehousepages.moc"
