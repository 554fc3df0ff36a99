// A device whose clock runs 7 minutes ahead of the server's: the times it
// stamps its rows with are the server's clock as it measured it, on the
// device as saved and on the server after the upload, by either message
// path.
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "models/movements/ordermodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/products/productmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "sync/serverclock.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

// Every stock row the test makes or checks belongs to this location, and the single-message
// session is set to it as well.
const int kShop = 1; // the demo's Kensington Shop
// In milliseconds, 420000. It is passed to the server negated, so the machine's own clock is left
// alone and the server's is set back.
const qint64 kFast = 7 * 60 * 1000; // how far the machine's clock runs ahead of the server's

// The server's clock now.
QDateTime serverNow()
{
    // Taken from the machine's clock and the known shift, not from RavelClock, so the window the
    // rows are checked against does not depend on the offset under test. With the machine at
    // 12:07:00 this gives 12:00:00.
    return QDateTime::currentDateTimeUtc().addMSecs(-kFast);
}

} // namespace

// All data rows share one server, one device database and one sync mark, and each leaves its
// changes behind for the next. A new case must therefore find its own rows by key or order and
// cannot assume the demo's first state.
class TestStoredTimes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Runs inside m_dir. Declared after it, so it is destroyed before the directory is removed.
    DevServerProcess m_server;
    // Parented to the test object, which deletes it.
    RavelSyncController *m_controller = nullptr;
    // The sync mark shared by both message paths: each puts it into SessionState before a sync and
    // takes the new one after a success, so a path carries on from where the other left off. A
    // failed sync leaves it as it was.
    QString m_lastSynced = QStringLiteral("0000-00-00 00:00:00");
    // Set at the end of initTestCase, which Qt Test runs before the data function, so the row
    // strings there can use it.
    int m_product = 0; // a product the shop holds
    // Made by the first syncSingle() and kept logged in for the later ones. It has no parent, so
    // cleanupTestCase deletes it.
    AppSettings *m_session = nullptr; // the same device syncing by single messages

    // One sync by single messages, as a handheld with the multi-part sync
    // off makes it; its first logs the session in, which measures the
    // clock anew.
    bool syncSingle()
    {
        SessionState::setLastSynced(m_lastSynced);
        // The session is built only once. The first call posts "login" because it is not logged in
        // yet, later calls post "sync".
        if (!m_session) {
            m_session = new AppSettings;
            m_session->setMultipartsync(false);
            m_session->setUsername(DevServerProcess::AdminUser);
            m_session->setPassword(DevServerProcess::AdminPassword);
            // Takes the controller's device id, so both paths reach the server as one device. The
            // controller must have logged in before this runs.
            m_session->setDevice_id(m_controller->device_id());
            m_session->setLocation_id(kShop);
        }
        AppSettings &s = *m_session;
        // The spy has to exist before the message is posted, or a showHome sent at once would be
        // missed.
        QSignalSpy home(&s, &AppSettings::showHome);
        s.postMessage(s.loggedIn() ? QStringLiteral("sync") : QStringLiteral("login"));
        // Reaching home is not enough: the session must also have stopped waiting and syncing,
        // within 60 seconds, and have no error text. Otherwise the next step would run while
        // messages are still under way.
        if (!QTest::qWaitFor([&] { return home.count() && !s.isWaiting() && !s.isSyncing(); }, 60000)
            || !s.errormsg().isEmpty()) {
            qWarning() << "single-message sync failed:" << s.errormsg();
            return false;
        }
        // Here the new mark is read back from SessionState, while run() works it out from the
        // controller's start time.
        m_lastSynced = SessionState::lastSynced();
        return true;
    }

    // Performs one controller operation and waits for it to end. Returns false on a timeout or a
    // failed operation, and then leaves the mark, the user and the author unchanged.
    bool run(const QString &operation)
    {
        SessionState::setLastSynced(m_lastSynced);
        QSignalSpy done(m_controller, &RavelSyncController::operationComplete);
        m_controller->performOperation(operation, 0);
        // A login can signal completion while the controller is still processing; then a second
        // signal is awaited, with its own 60 seconds. Other operations end at the first.
        if (!done.wait(60000) || (operation == "login" && m_controller->processing() && !done.wait(60000)))
            return false;
        // The signal only tells that the operation ended, so success is asked for separately.
        if (!m_controller->lastOperationSucceeded()) {
            qWarning() << operation << "failed:" << m_controller->errormsg();
            return false;
        }
        // With rows held back the mark stays put, so the next sync starts from the same point
        // again. Otherwise it is derived from when the operation started, not when it ended, so
        // that changes made meanwhile are not passed over.
        if (!m_controller->rowsHeldBack())
            m_lastSynced =
                ServerClock::syncedSince(m_controller->operationStarted().toUTC()).toString("yyyy-MM-dd HH:mm:ss");
        // Set after each success, so that the user is in place before the test saves its first
        // model.
        SessionState::setUserId(m_controller->user_id());
        LocalChanges::setAuthor(m_controller->user_id());
        return true;
    }

    // The `n`th product (from 0) the shop holds some of.
    int heldProduct(int n = 0)
    {
        // Asks for a total of at least 3, not just any stock. Ordering by id makes n = 0, 1 and 2
        // different products. Callers check that the result is above 0.
        return scalar("SELECT qp.product_id FROM quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id "
                      "WHERE l.location_id=? AND qp.total>=3 ORDER BY qp.product_id LIMIT 1 OFFSET ?",
                      {kShop, n})
            .toInt();
    }

    // The order of the shop's row of `product` in "table|order|columns":
    // the lowest key first (`lowest`), else the highest.
    static QString shopRow(int product, bool lowest = true)
    {
        // Made to stand before the "DESC LIMIT 1" of verifyTimes. The comparison is 1 for the
        // wanted rows and 0 for others, so descending order puts them first. The minus sign then
        // turns the key order round: of keys 40 and 90, -40 sorts above -90 and 40 is taken;
        // without it, 90 is. The commas are harmless, as only the column part is split on them,
        // but a "|" would break the row string.
        return QStringLiteral("quantity_id=(SELECT quantity_id FROM locations WHERE location_id=%1) AND product_id=%2 "
                              "DESC, %3quantityproduct_id")
            .arg(kShop)
            .arg(product)
            .arg(lowest ? "-" : "");
    }

    // A stock check of the shop at its first scan (stage 2), as the scan
    // page leaves it before saving.
    int checkAtFirstScan(int product)
    {
        // A fixed time that the save has to replace: if it stayed in the check's modified column,
        // it would fall outside the window verifyTimes allows.
        const QString t = QStringLiteral("2026-12-31 12:00:00");
        // Keys are given by hand as the highest plus one; in an empty table that is 1.
        const qint64 set = scalar("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities").toLongLong();
        const qint64 check = scalar("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory").toLongLong();
        // The order follows the references: the quantity set, its single line of 2 untagged items,
        // then the check at status 2 that points to the set as its first scan. The first insert to
        // fail ends the chain and gives 0, which the caller tests for.
        if (!exec("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, modifiedby) VALUES "
                  "(?, 'scscan1', ?, 1, ?, 1)",
                  {set, t, t})
            || !exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, created, "
                     "createdby, modified, modifiedby) VALUES (?, ?, 0, 2, 2, ?, 1, ?, 1)",
                     {set, product, t, t})
            || !exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, scan1quantity_id, status, "
                     "created, createdby, modified, modifiedby) VALUES (?, ?, 0, ?, 2, ?, 1, ?, 1)",
                     {check, kShop, set, t, t}))
            return 0;
        return int(check);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole test, so the data function and the cases need no
        // check of their own.
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        // The offset goes in as -420000, which sets the server back and so makes this device the
        // fast one.
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "20", "--clock-offset-ms", QString::number(-kFast)}),
                 qPrintable(m_server.errorString() + m_server.output()));
        TestEnv::clearSettings();
        // Written after the server has started, since its base URL is one of the values, and
        // before the controller is made.
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue("ravelurl", m_server.baseUrl());
        settings.setValue("user_id", 1);
        settings.setValue("warehousemode", true); // as the first login leaves it
        QVERIFY(Database::openDefault(m_dir.filePath(QStringLiteral("ravel.rvd"))));
        m_controller = new RavelSyncController(this);
        m_controller->setUsername(DevServerProcess::AdminUser);
        m_controller->setPassword(DevServerProcess::AdminPassword);
        QVERIFY2(run("login"), qPrintable(m_controller->errormsg()));
        QVERIFY(run("syncupload")); // the user's rights as the pages check them
        // The login measured the clock 7 minutes fast.
        QVERIFY2(qAbs(RavelClock::serverOffsetMs() + kFast) < 2000, qPrintable(QString::number(RavelClock::serverOffsetMs())));
        // Looked up only after the login and sync, when the device's database has the server's
        // stock.
        m_product = heldProduct();
        QVERIFY(m_product > 0);
    }

    void cleanupTestCase()
    {
        // The session goes before the server it talks to is stopped. If no single-message case
        // ran, the pointer is null and the delete does nothing.
        delete m_session;
        m_session = nullptr;
        m_server.stop();
    }

    void onTheServersClock_data()
    {
        // The rows whose times are checked, each "table|order|columns": the
        // table's first row in that order, descending.
        QTest::addColumn<bool>("single");
        // Picks the branch of the test that makes the change. The doubled case also carries its
        // product id after a space.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("rows");
        // The paged cases come first and use the offset measured by the controller's login. The
        // first single-message case then clears that offset and measures anew, so the order
        // matters.
        for (const bool single : {false, true}) {
            const char *path = single ? "by single message: " : "paged: ";
            QTest::newRow(qPrintable(path + QStringLiteral("a shipment made, sent and received"))) << single
                << "shipment" << QStringList{"shipments|shipment_id|date_sent,date_received,created,modified",
                                             "shipmenthistory|shipmenthistory_id|created,modified"};
            // The order is a comparison, 1 for this product and 0 for the rest, so descending
            // order puts its row first.
            QTest::newRow(qPrintable(path + QStringLiteral("a product's title edited"))) << single << "title"
                << QStringList{QStringLiteral("products|product_id=%1|modified").arg(m_product)};
            // Nothing in the test keeps the new shipment's id; it is found as the highest
            // shipment_id, the one the acceptance has just made.
            QTest::newRow(qPrintable(path + QStringLiteral("a transfer request accepted, and the shipment it makes")))
                << single << "transfer"
                << QStringList{"stocktransfers|stocktransfer_id|created,modified",
                               "stocktransferrequests|stocktransferrequest_id|responded,created,modified",
                               "shipments|shipment_id|date_sent,date_received,created,modified"};
            QTest::newRow(qPrintable(path + QStringLiteral("a stock check's first scan saved"))) << single << "check"
                << QStringList{"stockinventory|stockinventory_id|modified"};
            QTest::newRow(qPrintable(path + QStringLiteral("a stock check's first scan saved, its scans merged here")))
                << single << "merged"
                << QStringList{"stockinventory|stockinventory_id|modified",
                               "stockinventorydiscrepancies|stockinventorydiscrepancy_id|created,modified",
                               "quantityproducts|modified|created,modified"};
            QTest::newRow(qPrintable(path + QStringLiteral("an order at the shop"))) << single << "order"
                << QStringList{"orders|order_id|saledate,created,modified",
                               "locationhistory|locationhistory_id|created,modified",
                               QStringLiteral("quantityproducts|%1|modified").arg(shopRow(m_product))};
            QTest::newRow(qPrintable(path + QStringLiteral("a total typed at the shop"))) << single << "typed"
                << QStringList{"locationhistory|locationhistory_id|created,modified",
                               QStringLiteral("quantityproducts|%1|modified").arg(shopRow(m_product))};
            // The sale changes an instance and a quantity tag that exist already, so the highest
            // key would not find them; the latest modified time does. Only the history row is new,
            // and so is checked for created too.
            QTest::newRow(qPrintable(path + QStringLiteral("a tag at the shop sold on the untag page"))) << single
                << "tag"
                << QStringList{"productinstances|modified|modified", "quantitytags|modified|modified",
                               "locationhistory|locationhistory_id|created,modified"};
            // Rows an earlier build left doubled on the server: the download
            // folds them into the lowest, the other at zero.
            const int doubled = heldProduct(single ? 2 : 1);
            // The paged case takes the second held product and the single one the third, so
            // neither path meets a product the other has doubled, nor m_product, the first. Both
            // rows are checked, the lowest key and the highest.
            QTest::newRow(qPrintable(path + QStringLiteral("a product's rows doubled on the server, folded")))
                << single << QStringLiteral("doubled %1").arg(doubled)
                << QStringList{QStringLiteral("quantityproducts|%1|modified").arg(shopRow(doubled)),
                               QStringLiteral("quantityproducts|%1|modified").arg(shopRow(doubled, false))};
        }
    }

    void onTheServersClock()
    {
        QFETCH(bool, single);
        QFETCH(QString, what);
        QFETCH(QStringList, rows);
        const int product = m_product;
        // The receiving side of the shipment and the transfer, which must differ from the shop.
        const int other = scalar("SELECT MIN(location_id) FROM locations WHERE location_id<>? AND status=0", {kShop}).toInt();
        QVERIFY(other > 0);
        // Only the first single-message case comes here. With the offset put to 0, a value near
        // -420000 afterwards can only come from this session's own login.
        if (single && !m_session) {
            // The device on single messages measures the clock itself.
            RavelClock::setServerOffsetMs(0);
            QVERIFY(syncSingle());
            QVERIFY2(qAbs(RavelClock::serverOffsetMs() + kFast) < 2000,
                     qPrintable(QString::number(RavelClock::serverOffsetMs())));
        }
        // Stored times are to the second.
        QDateTime from = serverNow().addSecs(-1);
        // Drops the milliseconds: at 12:00:05.700 the start becomes 12:00:04.000, so a row stamped
        // 12:00:05 or a second early still fits. Taken before the change is made, and after the
        // session's first login.
        from.setTime(QTime(from.time().hour(), from.time().minute(), from.time().second()));
        if (what == QLatin1String("shipment")) {
            ShipmentModel s;
            s.setSender(kShop);
            s.setRecipient(other);
            s.quantities()->setQuantity(product, 1);
            s.setShipmentstatus_id(1);
            QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
            s.save();
            // Checked with no wait in between, so the signal must be sent during save() itself.
            // The other cases count on the same.
            QCOMPARE(saved.count(), 1);
            // Each later stage is saved through a new model that is given just the shipment's id,
            // as when it is opened again. The id must be set before the stage.
            for (int stage : {2, 5}) {
                ShipmentModel next;
                next.setShipment_id(s.shipment_id());
                QSignalSpy done(&next, &ShipmentModel::saveSuccessful);
                next.setShipmentstatus_id(stage);
                next.save();
                QCOMPARE(done.count(), 1);
            }
        } else if (what == QLatin1String("title")) {
            ProductModel p;
            p.load(product);
            QSignalSpy saved(&p, &ProductModel::saveSuccessful);
            // Text is added to the current title, so the second path's run still makes a real
            // change to a product already retitled by the first.
            p.setTitle(p.title() + QStringLiteral(" (retitled)"));
            p.save();
            QCOMPARE(saved.count(), 1);
        } else if (what == QLatin1String("transfer")) {
            StockTransferModel t;
            t.setSender_id(kShop);
            t.setState(QStringLiteral("PENDING"));
            t.save();
            // The request below needs this id, so the transfer has to be saved first.
            QVERIFY(t.stocktransfer_id() > 0);
            StockTransferRequestModel r;
            r.setStocktransfer_id(t.stocktransfer_id());
            r.setSender_id(kShop);
            r.setRecipient_id(other);
            r.setResponse(QStringLiteral("AWAITING RESPONSE"));
            r.requestedquantity()->setQuantity(product, 1);
            r.save();
            QVERIFY(r.stocktransferrequest_id() > 0);
            StockTransferRequestModel answer;
            answer.setStocktransferrequest_id(r.stocktransferrequest_id());
            // The request's id must be set before this, since requestedquantity_id() is read from
            // the answer itself. The full requested quantity is accepted.
            answer.acceptedquantity()->addFromExistingQuantity(answer.requestedquantity_id());
            answer.setResponse(QStringLiteral("ACCEPTED"));
            // An accepted answer is reported by saveAndRedirect, not by the saveSuccessful the
            // other cases watch.
            QSignalSpy made(&answer, &StockTransferRequestModel::saveAndRedirect);
            answer.save();
            QCOMPARE(made.count(), 1);
        } else if (what == QLatin1String("order")) {
            OrderModel o;
            o.quantities()->setQuantity(product, 1);
            o.setLocation_id(kShop);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            QCOMPARE(saved.count(), 1);
        } else if (what.startsWith(QLatin1String("doubled"))) {
            // From "doubled 12" this takes 12. A product that was not found is 0 and stops here.
            const int doubled = what.section(QLatin1Char(' '), 1).toInt();
            QVERIFY(doubled > 0 && doubled != product);
            // The second row goes straight into the server's store, past the device, so it is
            // stamped here with the server's time. Its total of 3 is 1 tagged and 2 untagged.
            const QString t = serverNow().toString("yyyy-MM-dd HH:mm:ss");
            QVERIFY(m_server.storeExec("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, untagged, "
                                       "status, created, createdby, modified, modifiedby) SELECT quantity_id, ?, 3, 1, 2, "
                                       "0, ?, 1, ?, 1 FROM locations WHERE location_id=?",
                                       {doubled, t, t, kShop}));
            // A direct insert needs its change entry written by hand too. The highest key is the
            // row just inserted.
            QVERIFY(m_server.storeExec("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) SELECT "
                                       "'quantityproducts', MAX(quantityproduct_id), ? FROM quantityproducts",
                                       {t}));
            // This sync brings the doubled row down to the device; the one after the first time
            // check sends the folded rows back.
            QVERIFY(single ? syncSingle() : run("syncupload"));
            // Hides the fetched list of the same name within this branch only; verifyTimes still
            // uses the list.
            const QString rows = QStringLiteral("SELECT COUNT(*) FROM quantityproducts qp JOIN locations l ON "
                                                "l.quantity_id=qp.quantity_id WHERE l.location_id=%1 AND qp.product_id=%2")
                                     .arg(kShop)
                                     .arg(doubled);
            // Folding keeps both rows: there must still be two, with exactly one at zero.
            QCOMPARE(scalar(rows).toInt(), 2);
            QCOMPARE(scalar(rows + QStringLiteral(" AND qp.total=0")).toInt(), 1);
        } else if (what == QLatin1String("tag")) {
            // Takes the first tag at the shop whose quantity tag, instance and transponder all
            // have status 0, so the sale has a live tag to work on.
            const QString epc =
                scalar("SELECT t.epc FROM quantitytags qt JOIN locations l ON l.quantity_id=qt.quantity_id JOIN "
                       "productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                       "t.transponder_id=pi.transponder_id WHERE l.location_id=? AND qt.status=0 AND pi.status=0 AND "
                       "t.status=0 ORDER BY qt.quantitytag_id LIMIT 1",
                       {kShop})
                    .toString();
            QVERIFY(!epc.isEmpty());
            ProductQuantityTableModel sale;
            sale.addTags({epc});
            sale.setRemovestockconfirm(true);
            QVERIFY(sale.markTagsSold(true));
        } else if (what == QLatin1String("typed")) {
            ProductQuantityTableModel m;
            m.loadLocation(kShop);
            QSignalSpy saved(&m, &ProductQuantityTableModel::saveSuccessful);
            // Sets a new total, not a difference: a product at 5 is saved as 7. The location must
            // be loaded first, as the old total is read from the model.
            m.setQuantity(product, m.getQuantity(product) + 2);
            m.save();
            QCOMPARE(saved.count(), 1);
        } else {
            // Serves both "check" and "merged", which differ only in the local processing flag. A
            // new case name without a branch of its own would end up here as well.
            const int check = checkAtFirstScan(product);
            QVERIFY(check > 0);
            StockInventoryTableModel page;
            page.setStockinventory_id(check);
            page.setLocalprocessing(what == QLatin1String("merged"));
            QSignalSpy saved(&page, &StockCheckTable::saveSuccessful);
            // Moves the check on from the status 2 that checkAtFirstScan gave it.
            page.setStatus_id(3);
            page.save();
            QCOMPARE(saved.count(), 1);
        }
        // Checks every listed column on one side, device or server, against the window from `from`
        // to `until`. The start stays the same in all three calls and only the end moves on.
        const auto verifyTimes = [&](bool onServer, const QDateTime &until) {
            for (const QString &row : rows) {
                const QStringList p = row.split(QLatin1Char('|'));
                // Joins the columns into one text value, so that one query form serves both
                // databases: "orders|order_id|saledate,created" becomes SELECT
                // saledate||'|'||created FROM orders ORDER BY order_id DESC LIMIT 1. A null in any
                // of several columns makes the whole value null, and the size check below then
                // fails.
                const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                                        .arg(QString(p.at(2)).replace(QLatin1Char(','), QStringLiteral("||'|'||")),
                                             p.at(0), p.at(1));
                const QStringList columns = p.at(2).split(QLatin1Char(','));
                const QStringList values =
                    (onServer ? m_server.storeRows(sql).value(0) : scalar(sql).toString()).split(QLatin1Char('|'));
                QCOMPARE(values.size(), columns.size());
                for (int i = 0; i < columns.size(); ++i) {
                    const QDateTime at = RavelClock::storedUtc(values.at(i));
                    // A time stamped with the machine's own clock would lie about 7 minutes past
                    // `until`, far beyond the second of slack.
                    QVERIFY2(at >= from && at <= until,
                             qPrintable(QStringLiteral("%1 %2.%3 = %4, the server's clock %5 to %6")
                                            .arg(onServer ? "server" : "device", p.at(0), columns.at(i), values.at(i),
                                                 from.toString(Qt::ISODate), until.toString(Qt::ISODate))));
                }
            }
        };
        // As saved, on the server after the upload, and here as it came back.
        verifyTimes(false, serverNow().addSecs(1));
        // A failed check inside the lambda returns from the lambda alone, so the test has to ask
        // and stop by itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(single ? syncSingle() : run("syncupload"));
        // The same window holds for the server's copy, so the upload may not shift the times by
        // the offset a second time.
        verifyTimes(true, serverNow().addSecs(1));
        if (QTest::currentTestFailed())
            return;
        // The sync may have written these rows again on the device, so they are read once more.
        verifyTimes(false, serverNow().addSecs(1));
    }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included below.
RAVEL_TEST_MAIN(TestStoredTimes)
#include "tst_storedtimes.moc"
