// Goods out and a sale from the home screen against the local Ravel server
// and the simulated reader: a shipment scanned at one demo shop, Packed and
// Shipped from its goods-out list, then Delivered and Checked In from the
// other shop's goods-in list, each step synchronised, with the shipment, its history and both shops' stock
// checked on the device and on the server; then a sale from the sales tile,
// synchronised likewise; then the Reports tile on the synchronised demo
// history.

#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "platform/nurapi/nursim.h"
#include "models/movements/shipmentmodel.h"
#include "readers/ravelcontroller.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shell/shellfixture.h"
#include "sync/ravelsynccontroller.h"
#include "app/tableexport.h"
#include "app/core/ravelclock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <QTemporaryDir>
#include <memory>

namespace {

// Created in initTestCase() once the fixture is set up, read at the end of each test by cleanup(),
// and released in cleanupTestCase() after the window has closed.
std::unique_ptr<LogCapture> g_warnings;

// Names handed to the log capture. cleanup() fails a test when the capture has something to show,
// so a warning can fail a test whose own checks all passed.
const QStringList kDocuments{"PageHomeScreen.qml",    "PageGoodsOutboundHome.qml", "FormShipment",
                             "PageShipmentDetails",   "PageOrdersHome.qml",        "FormOrder.qml",
                             "FormCustomerDetails.qml", "PageReportLoader.qml", "ElementReport"};

// These are ids in the demo data, not combo box rows. The tests also compare the sender's name, so
// id and name have to agree. The sender's id is the lower one, which the expected row orders below
// rely on.
const int kSender = 1;    // Kensington Shop
const int kRecipient = 2; // Manchester Shop

// Rows of a statement as "a,b" text, on the device or on a database file.
QStringList rowsOn(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    // Cells are joined without quoting, so a row (1, 2, 0) becomes "1,2,0" and a null cell becomes
    // empty text. A failed statement returns the single row "error", which keeps it from passing
    // as an empty result.
    QStringList out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning() << "query failed:" << sql << q.lastError().text();
        return {QStringLiteral("error")};
    }
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

} // namespace

// One server, one device database and one main window serve all the tests, so each test starts
// from the data the previous ones left. The tests therefore read their starting figures first and
// check differences, not fixed totals. A typical step notes the upload count, clicks, waits in
// synced(), then compares device and server with same(). cleanup() brings the window back to the
// home screen and the device back to the sending shop.
class TestShipmentServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before it: the server is gone by the time the
    // directory it was started in is removed.
    DevServerProcess m_server;
    ShellFixture f;
    // Path of the JSON file describing the simulated reader. initTestCase() sets it before the
    // first writeField().
    QString m_field;

    RavelSyncController *sync() const { return f.settings()->synccontroller(); }

    // The simulated desk reader's field.
    bool writeField(const QStringList &epcs)
    {
        // The whole file is rewritten on each call, so the given tags replace the earlier ones. An
        // empty list still describes a connected reader, only with nothing in its field.
        QJsonArray tags;
        for (const QString &epc : epcs)
            tags.append(QJsonObject{{"epc", epc}, {"antenna", 1}, {"rssi", -40}});
        const QJsonObject reader{{"connection", "serial"}, {"port", "/dev/ttyUSB0"}, {"serial", "DESK0001"},
                                 {"name", "NUR-10W"}, {"antennas", 4}, {"tags", tags}};
        QFile file(m_field);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QJsonDocument(QJsonObject{{"interval", 100}, {"readers", QJsonArray{reader}}}).toJson());
        file.close();
        // The file is closed first so that buffered data is on disk before the simulator looks at
        // it.
        NurSim::checkFieldFile();
        return true;
    }

    QStringList local(const QString &sql, const QVariantList &binds = {}) const
    {
        return rowsOn(QSqlDatabase::database(), sql, binds);
    }

    // The same statement on the server's store, read while it runs.
    QStringList server(const QString &sql, const QVariantList &binds = {}) const { return m_server.storeRows(sql, binds); }

    // Both sides give the same rows, and they are these.
    void same(const QString &sql, const QVariantList &binds, const QStringList &expected)
    {
        // QCOMPARE returns only from this helper. A mismatch on the device marks the test failed
        // and skips the server comparison, while the calling test carries on with its next line.
        QCOMPARE(local(sql, binds), expected);
        QCOMPARE(server(sql, binds), expected);
    }

    // A location's stock of the given products as "product:total".
    static QString stockSql(const QStringList &products)
    {
        // The ids go straight into the IN list because they were read from the database as
        // numbers; only the location is bound. A product without a row for the location yields no
        // line at all, not "7:0", and moved() allows for that.
        return QStringLiteral("SELECT qp.product_id || ':' || qp.total FROM quantityproducts qp JOIN locations l "
                              "ON l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id IN (%1) "
                              "ORDER BY qp.product_id")
            .arg(products.join(QLatin1Char(',')));
    }

    // Live tags a location's set holds and no shipment carries, with their
    // products.
    QList<QPair<QString, QString>> heldTags(int location_id)
    {
        // All three status columns must be 0, and tags in any shipment's set are left out, so a
        // test run after the shipment test can't pick a tag that has already travelled. Sorting by
        // EPC makes the choice repeatable and lets the picked list be compared directly with
        // another query sorted the same way.
        QList<QPair<QString, QString>> out;
        for (const QString &row : local("SELECT t.epc, pi.product_id FROM quantitytags qt "
                                        "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                                        "JOIN transponders t ON t.transponder_id=pi.transponder_id "
                                        "JOIN locations l ON l.quantity_id=qt.quantity_id "
                                        "WHERE l.location_id=? AND qt.status=0 AND t.status=0 AND pi.status=0 "
                                        "AND qt.productinstance_id NOT IN (SELECT st.productinstance_id FROM "
                                        "quantitytags st JOIN shipments s ON s.quantity_id=st.quantity_id) "
                                        "ORDER BY t.epc",
                                        {location_id})) {
            const QStringList cells = row.split(QLatin1Char(','));
            out << qMakePair(cells.value(0), cells.value(1));
        }
        return out;
    }

    bool idle() const
    {
        // Loading message, sync controller and settings each report their own part of the work, so
        // all of them have to be quiet before a step counts as finished.
        return f.loadingMessage().isEmpty() && !sync()->processing() && !f.settings()->isSyncing()
               && !f.settings()->isWaiting();
    }

    bool waitFor(const QString &page)
    {
        // A page is recognised by its object name or by the start of its class name, because QML
        // appends a generated suffix to the class names of its types. Waiting for the stack to
        // stop being busy keeps clicks from landing in the middle of a page transition.
        return QTest::qWaitFor([&] {
            QQuickItem *current = f.current();
            return current && !f.stack()->property("busy").toBool() && idle()
                   && (current->objectName() == page
                       || QString::fromLatin1(current->metaObject()->className()).startsWith(page));
        }, 90000);
    }

    // Waits for the synchronisation a step posted, which must succeed.
    void synced(int before)
    {
        // `before` has to be read ahead of the click that posts the upload, or a fast upload would
        // already be included and the wait would time out. The count alone shows only that a
        // request was made; idle() adds that the device has finished with it.
        QVERIFY(QTest::qWaitFor([&] { return uploads() > before && idle(); }, 90000));
        QVERIFY(sync()->lastOperationSucceeded());
    }

    int uploads() { return m_server.requestPaths().filter(QStringLiteral("syncupload")).size(); }

    QObject *control(const char *name) const
    {
        // Looks only in the page on top, so the right page must be open first. A missing control
        // gives a warning and null.
        QObject *o = f.inPage(QString::fromLatin1(name));
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }
    // The expression runs in the current page's context, which is how the tests reach QML ids such
    // as shipmentsmodel and pagetable.
    QVariant eval(const QString &expression) { return PageFixture::eval(f.current(), expression); }
    QString alert() const
    {
        // Empty text means either no alert object or an alert without a message. Tests compare
        // against it right after saving, so a refused save shows its message in the failure.
        QObject *o = f.inPage(QStringLiteral("alert"));
        return o ? o->property("message").toString() : QString();
    }

    // Scans the field with continuous polling until the page's table holds
    // `rows` rows, then stops.
    void scan(const QStringList &epcs, int rows)
    {
        // `rows` counts table rows, which are products and not tags: three tags of two products
        // give 2. The tags are placed before polling starts, and the field is emptied at the end
        // so that a later scan doesn't pick them up again.
        QVERIFY(writeField(epcs));
        auto *table = qvariant_cast<QAbstractItemModel *>(f.current()->property("quantities"));
        QVERIFY(table);
        // The same button starts and stops the reader in this mode, which is why the test insists
        // on continuous scanning before the first click.
        QVERIFY(control("continuousscan")->property("checked").toBool());
        f.click(control("scanbutton"));
        QTRY_VERIFY_WITH_TIMEOUT(f.reader()->polling(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), rows, 15000);
        f.click(control("scanbutton"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.reader()->polling(), 10000);
        QVERIFY(writeField({}));
    }

    void setLocation(int location_id)
    {
        // The stored setting and the running settings object are changed together, so code reading
        // either one sees the same shop.
        QSettings("Merovant", "Ravel").setValue("location_id", location_id);
        f.settings()->setLocation_id(location_id);
    }

    // Opens a shipment's details from the goods list on top.
    void openFromList(int id)
    {
        // The list's order isn't assumed: rows are searched for the id, and the loop ends at the
        // first match. If none matches, listRow stays -1 and the check fails with the page's name.
        // The page on top must be one that has a shipmentsmodel.
        int listRow = -1;
        for (int r = 0; r < eval("shipmentsmodel.rowCount()").toInt() && listRow < 0; ++r)
            if (eval(QStringLiteral("shipmentsmodel.getShipmentID(%1)").arg(r)).toInt() == id)
                listRow = r;
        QVERIFY2(listRow >= 0, qPrintable(f.currentName()));
        eval(QStringLiteral("pagetable.currentRow = %1; root.openRow(%1)").arg(listRow));
        QVERIFY(waitFor("PageShipmentDetails"));
        QCOMPARE(f.current()->property("shipment_id").toInt(), id);
    }

    void home()
    {
        // Waiting for idle first avoids taking a page away while a synchronisation it started is
        // still running.
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QVariant result;
        while (f.depth() > 1) {
            // Pages are popped one at a time, with events processed in between, until only the
            // bottom page is left.
            QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            QCoreApplication::processEvents();
        }
        QVERIFY(waitFor("PageHomeScreen"));
    }

private slots:
    void initTestCase()
    {
        // A skip here skips every test in the class, so a machine without the server build reports
        // no failures.
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
        QVERIFY(TestEnv::createDatabase());
        m_field = m_dir.path() + "/field.json";
        // The variables and an empty field file are in place before the fixture is set up, so
        // whatever it creates already finds the simulated reader.
        qputenv("RAVEL_SIMULATED_READER", "1");
        qputenv("RAVEL_SIMULATED_READER_FILE", m_field.toUtf8());
        QVERIFY(writeField({}));
        f.setUp();
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
        sync()->setRequestTimeout(20000);

        // Device and location 0 stand for a device not yet set up, which is what leads from the
        // login to the first-time setup page. Values are written both to the stored settings and
        // to the live object, and flushed before the main window loads.
        QSettings st("Merovant", "Ravel");
        st.remove("permissions");
        st.setValue("device_id", 0);
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
        f.settings()->setDevice_id(0);
        f.settings()->setLocation_id(0);
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setMultipartsync(true);
        QVERIFY(f.loadMain());
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        f.inPage("username")->setProperty("text", DevServerProcess::AdminUser);
        f.inPage("password")->setProperty("text", DevServerProcess::AdminPassword);
        f.click(f.inPage("loginbutton"));
        QVERIFY(waitFor("FirstTimeSetup"));
        QObject *combo = control("locationcombo");
        QVERIFY(combo);
        QTRY_VERIFY(combo->property("count").toInt() >= 2);
        // The combo's row order needn't follow the location ids, so each row is activated in turn
        // until the settings show the sender. Emitting the signal stands in for a user's choice,
        // as changing the index from code wouldn't emit it.
        for (int i = 0; i < combo->property("count").toInt() && f.settings()->location_id() != kSender; ++i)
            QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, i));
        QCOMPARE(f.settings()->location_id(), kSender);
        f.inPage("devicename")->setProperty("text", "Kensington PC");
        f.click(f.inPage("savebutton"));
        QVERIFY(waitFor("PageHomeScreen"));
    }

    void cleanup()
    {
        // Runs after failed tests too. Going home comes before the warnings are taken, so warnings
        // raised while pages close also count against the test. The location is reset because the
        // shipment test ends in the receiving shop.
        home();
        setLocation(kSender);
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        f.closeMain();
        g_warnings.reset();
    }

    // From the goods-out tile: three tags of the sender scanned and saved,
    // then each status step, synchronised; the server ends with the
    // shipment, its five statuses, the tags at the recipient and both
    // shops' stock as the device has them.
    void shipmentFromShopToShop()
    {
        // The first three tags may share products. With products 7, 7 and 12, products becomes {7,
        // 12}, carried becomes 7:2 and 12:1, and the scan waits for two rows.
        const auto held = heldTags(kSender);
        QVERIFY(held.size() >= 3);
        QStringList epcs, products;
        for (int i = 0; i < 3; ++i) {
            epcs << held.at(i).first;
            if (!products.contains(held.at(i).second))
                products << held.at(i).second;
        }
        const QString stock = stockSql(products);
        const QStringList senderBefore = local(stock, {kSender});
        const QStringList recipientBefore = local(stock, {kRecipient});
        // Both sides must agree before anything moves; otherwise a later mismatch couldn't be put
        // down to the shipment.
        QCOMPARE(server(stock, {kSender}), senderBefore);
        QCOMPARE(server(stock, {kRecipient}), recipientBefore);
        // totals per product the shipment carries
        QHash<QString, int> carried;
        for (int i = 0; i < 3; ++i)
            carried[held.at(i).second]++;
        // Gives the stock lines expected after the move. With 7:2 and 12:1 carried, "7:5", "12:3"
        // and sign -1 give "7:3", "12:2". With sign +1, a product the shop had no row for is added
        // from zero, so an empty list gives "7:2", "12:1".
        auto moved = [&](const QStringList &before, int sign) {
            QHash<QString, int> totals;
            for (const QString &r : before)
                totals[r.section(':', 0, 0)] = r.section(':', 1).toInt();
            QStringList out;
            QStringList sorted = products;
            // Sorted as numbers, since text order would put "12" before "7" and disagree with the
            // query's order.
            std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
            for (const QString &p : sorted)
                if (totals.contains(p) || sign > 0)
                    out << p + ':' + QString::number(totals.value(p) + sign * carried.value(p));
            return out;
        };

        f.click(control("tile3"), "tap");
        QVERIFY(waitFor("PageGoodsOutboundHome"));
        f.click(control("newbutton"));
        QVERIFY(waitFor("FormShipment"));
        QCOMPARE(f.current()->property("sender").toInt(), kSender);
        QTRY_COMPARE(eval("sendercombo.currentText").toString(), QString("Kensington Shop"));
        // The combo works with row numbers, so the id is first turned into the model's row.
        const int row = eval(QStringLiteral("recipientsmodel.indexOf(%1)").arg(kRecipient)).toInt();
        QVERIFY(row >= 0);
        QMetaObject::invokeMethod(control("recipientcombo"), "activated", Q_ARG(int, row));
        QCOMPARE(f.current()->property("recipient").toInt(), kRecipient);
        control("referencefield")->setProperty("text", "KEN-MAN-1");
        scan(epcs, products.size());

        int before = uploads();
        f.click(control("savebutton"));
        QCOMPARE(alert(), QString());
        synced(before);
        QVERIFY(waitFor("PageGoodsOutboundHome"));
        const QStringList ids = local("SELECT shipment_id FROM shipments WHERE title='KEN-MAN-1'");
        QCOMPARE(ids.size(), 1);
        const int id = ids.first().toInt();
        // The shipment's own status column is 0 here; the stage it has reached is read from
        // shipmenthistory further down.
        same("SELECT sender, recipient, status FROM shipments WHERE shipment_id=?", {id},
             {QStringLiteral("%1,%2,0").arg(kSender).arg(kRecipient)});
        const QString tagsSql = QStringLiteral(
            "SELECT t.epc FROM shipments s JOIN quantitytags qt ON qt.quantity_id=s.quantity_id "
            "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
            "JOIN transponders t ON t.transponder_id=pi.transponder_id WHERE s.shipment_id=? ORDER BY t.epc");
        // epcs needs no sorting here because heldTags() already returned the tags in EPC order.
        same(tagsSql, {id}, epcs);

        openFromList(id);
        QCOMPARE(f.current()->property("direction").toInt(), int(ShipmentModel::Outbound));

        const QString historySql =
            QStringLiteral("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=? ORDER BY shipmentstatus_id");
        // In these queries cause 1 ties a location history line to a shipment, with cause_id
        // holding the shipment's id. The sale test uses cause 3 with an order's id.
        const QString locationHistorySql = QStringLiteral(
            "SELECT location_id FROM locationhistory WHERE cause=1 AND cause_id=? ORDER BY location_id");
        const QString sender = QString::number(kSender), recipient = QString::number(kRecipient);
        // One click on the details page and the state expected after it. `left` means the sender's
        // stock has dropped, `arrived` that the recipient's has risen.
        struct Step
        {
            const char *button;
            const char *popup;
            QStringList history;
            bool left, arrived;
            bool atRecipient; // taken at the receiving shop, from its goods-in list
        };
        // Order matters, as each row builds on the one before. Saving already wrote status 1, so
        // Packed leaves {1, 2}. Stock leaves the sender at Packed but reaches the recipient only
        // at Checked In, so in between neither shop counts the goods.
        const Step steps[] = {
            {"packedbutton", "packedpopup", {"1", "2"}, true, false, false},
            {"shippedbutton", nullptr, {"1", "2", "3"}, true, false, false},
            {"deliveredbutton", nullptr, {"1", "2", "3", "4"}, true, false, true},
            {"checkedinbutton", "checkedinpopup", {"1", "2", "3", "4", "5"}, true, true, true},
        };
        for (const Step &s : steps) {
            // Taken once, at Delivered. By Checked In the location is already the recipient's, so
            // that step continues on the same details page.
            if (s.atRecipient && f.settings()->location_id() != kRecipient) {
                // the device now stands in the receiving shop
                home();
                setLocation(kRecipient);
                f.click(control("tile2"), "tap");
                QVERIFY(waitFor("PageGoodsInboundHome"));
                openFromList(id);
                QCOMPARE(f.current()->property("direction").toInt(), int(ShipmentModel::Inbound));
                QCOMPARE(control("fieldsender")->property("fieldvalue").toString(), QString("Kensington Shop"));
            }
            before = uploads();
            f.click(control(s.button));
            // Steps without a popup act on the button click alone; the others do their work only
            // after the confirmation.
            if (s.popup) {
                QObject *popup = control(s.popup);
                QVERIFY2(popup && popup->property("visible").toBool(), s.popup);
                f.click(popup, "confirmed");
            }
            QCOMPARE(alert(), QString());
            synced(before);
            // Statuses run from 1 without gaps, so the length of the history equals the current
            // status: {1, 2, 3} means 3.
            QCOMPARE(f.current()->property("shipmentstatus_id").toInt(), s.history.size());
            same(historySql, {id}, s.history);
            same(stock, {kSender}, s.left ? moved(senderBefore, -1) : senderBefore);
            same(stock, {kRecipient}, s.arrived ? moved(recipientBefore, +1) : recipientBefore);
            QStringList where;
            if (s.left)
                where << sender;
            if (s.arrived)
                where << recipient;
            same(locationHistorySql, {id}, where);
        }
        // each shop's history lines: the carried counts left the one and
        // reached the other
        const QString linesSql = QStringLiteral(
            "SELECT lh.location_id || ':' || lhp.product_id || ':' || lhp.variance FROM locationhistory lh "
            "JOIN locationhistoryproducts lhp ON lhp.locationhistory_id=lh.locationhistory_id "
            "WHERE lh.cause=1 AND lh.cause_id=? ORDER BY lh.location_id, lhp.product_id");
        QStringList lines;
        // Sender lines come first with negative counts, then the recipient's, matching the query's
        // order by location. With 7:2 and 12:1 carried this gives "1:7:-2", "1:12:-1", "2:7:2",
        // "2:12:1".
        for (int sign : {-1, 1}) {
            QStringList sorted = carried.keys();
            std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
            for (const QString &p : qAsConst(sorted))
                lines << QStringLiteral("%1:%2:%3").arg(sign < 0 ? kSender : kRecipient).arg(p).arg(sign * carried.value(p));
        }
        same(linesSql, {id}, lines);
    }

    // From the sales tile: a tag of the shop sold without a customer; the
    // order, the retired tag and the lower stock reach the server.
    void saleFromTheSalesTile()
    {
        const auto held = heldTags(kSender);
        QVERIFY(!held.isEmpty());
        const QString epc = held.first().first;
        const QString product = held.first().second;
        const QString stock = stockSql({product});
        const QStringList stockBefore = local(stock, {kSender});
        // Exactly one row is needed, since the total is cut out of it: "7:5" gives 5, and 4 is
        // expected after the sale.
        QCOMPARE(stockBefore.size(), 1);
        const int total = stockBefore.first().section(':', 1).toInt();
        const QStringList ordersBefore = server("SELECT order_id FROM orders ORDER BY order_id");

        f.settings()->setSalesmode(QStringLiteral("Sales"));
        f.click(control("tile4"), "tap");
        QVERIFY(waitFor("PageOrdersHome"));
        f.click(control("neworderbutton"));
        QVERIFY(waitFor("FormOrder"));
        scan({epc}, 1);
        f.click(control("savebutton"));
        QVERIFY(control("saleoption")->property("checked").toBool());
        f.click(control("untagyes"));
        QVERIFY(control("customerdetails")->property("visible").toBool());
        // Read only now because the order is completed by skipping the customer details, not by
        // the earlier save click, which leads to the sale and untag choices.
        const int before = uploads();
        f.click(control("customerskipbutton"));
        QCOMPARE(alert(), QString());
        synced(before);

        const QStringList orders = local("SELECT order_id FROM orders WHERE location_id=? ORDER BY order_id DESC LIMIT 1",
                                         {kSender});
        QCOMPARE(orders.size(), 1);
        // The newest order on the device must be absent from the server's earlier list, which
        // proves this sale created it.
        QVERIFY(!ordersBefore.contains(orders.first()));
        same("SELECT location_id, status FROM orders WHERE order_id=?", {orders.first()},
             {QStringLiteral("%1,0").arg(kSender)});
        // Status 1 marks the tag as retired. heldTags() asks for 0, so the sold tag can't be
        // chosen again.
        same("SELECT status FROM transponders WHERE epc=?", {epc}, {"1"});
        same(stock, {kSender}, {product + ':' + QString::number(total - 1)});
        same("SELECT COUNT(*) FROM locationhistory WHERE location_id=? AND cause=3 AND cause_id=?",
             {kSender, orders.first()}, {"1"});
    }
    // From the Reports tile on the demo history the log-in synchronised: the
    // overview counts this month's sessions of every shop, Done recomputes
    // them for one shop, the stock age bands hold the tagged items, and the
    // bands save as CSV.
    void reportsFromTheReportsTile()
    {
        const QString saved = m_dir.filePath(QStringLiteral("stockage.csv"));
        QStringList names;
        // Replaces the file dialog, so the export runs without a user: the suggested name is
        // recorded and a fixed path returned. The callback refers to local variables, which is why
        // it is removed again after the export.
        TableExport::setSaveDialog([&](const QString &, const QString &name, const QString &) {
            names << name;
            return saved;
        });
        f.click(control("tile8"), "tap");
        QVERIFY(waitFor("PageReportLoader"));
        QObject *summary = control("reportsummary");
        QVERIFY(summary);
        const auto sessions = [&] { return summary->property("data").toMap().value("sessions1").toInt(); };
        QTRY_VERIFY_WITH_TIMEOUT(summary->property("dataready").toBool(), 30000);
        // The page opens on this month of the store's (local) calendar; the
        // demo data holds sessions in it at any hour.
        const QDate today = QDate::currentDate();
        const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));
        // The end is exclusive: any day in May gives 1 May 00:00 up to, but not including, 1 June
        // 00:00.
        const QDateTime monthEnd = monthStart.addMonths(1);
        // Sessions with a pick-up of this month, at every shop or at one.
        const auto sessionsOf = [&](int location) {
            // A session with several pick-ups gives several rows, so ids go into a set and count
            // once. Location 0 means every shop; a session without a known device location also
            // reads as 0, so it counts in the overall figure but for no single shop.
            QSet<QString> counted;
            for (const QString &row : local("SELECT i.interaction_id, IFNULL(d.location_id, 0), ip.start, ip.end "
                                            "FROM interactionproducts ip JOIN interactions i ON "
                                            "i.interaction_id=ip.interaction_id JOIN productinstances pi ON "
                                            "pi.productinstance_id=ip.productinstance_id JOIN products p ON "
                                            "p.product_id=pi.product_id LEFT JOIN devices d ON "
                                            "d.device_id=i.device_id")) {
                const QStringList cells = row.split(QLatin1Char(','));
                if (location && cells.value(1).toInt() != location)
                    continue;
                if (RavelClock::storedLocal(cells.value(2)) >= monthStart
                    && RavelClock::storedLocal(cells.value(3)) < monthEnd)
                    counted.insert(cells.value(0));
            }
            return counted.size();
        };
        const int everyShop = sessions();
        QCOMPARE(everyShop, sessionsOf(0));
        QVERIFY(everyShop > 0);

        // the second demo shop alone
        QObject *filter1 = control("filter1");
        f.click(control("filter1button"));
        filter1->setProperty("location", QStringLiteral("location:%1").arg(kRecipient));
        // Done recomputes: ready again, maybe before the click returns
        QSignalSpy readiness(summary, SIGNAL(datareadyChanged(bool)));
        // The data is already ready from the first report, so checking the property alone could
        // pass on old figures. The spy, set up before the click, requires a new signal whose
        // latest value is true, even if it arrives during the click.
        f.click(control("donebutton"));
        QTRY_VERIFY_WITH_TIMEOUT(!readiness.isEmpty() && readiness.last().at(0).toBool(), 30000);
        QCOMPARE(sessions(), sessionsOf(kRecipient));
        // A count above zero but below the overall one shows that the filter took effect and still
        // found sessions.
        QVERIFY2(sessions() > 0 && sessions() < everyShop, qPrintable(QStringLiteral("%1 of %2").arg(sessions()).arg(everyShop)));

        control("tabbedcontent")->setProperty("currentIndex", 5);
        // The tab's content comes from a loader, so its item is null until loading has finished.
        QTRY_VERIFY(control("stockageloader")->property("item").value<QObject *>());
        auto *tab = qobject_cast<QQuickItem *>(control("stockageloader")->property("item").value<QObject *>());
        QObject *bands = ShellFixture::find(tab, QStringLiteral("reportstockagechart"));
        QVERIFY(bands);
        QTRY_VERIFY_WITH_TIMEOUT(bands->property("dataready").toBool(), 30000);
        auto *rows = qobject_cast<QAbstractItemModel *>(bands);
        QVERIFY(rows && rows->rowCount() > 0);
        int tagged = 0;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QVariantMap band;
            // The model's get() is called by name because the test knows the object only through
            // its general Qt types.
            QMetaObject::invokeMethod(bands, "get", Q_RETURN_ARG(QVariantMap, band), Q_ARG(int, row));
            tagged += band.value(QStringLiteral("total1")).toInt();
        }
        QVERIFY(tagged > 0);
        f.click(ShellFixture::find(tab, QStringLiteral("exporttablebutton")));
        TableExport::setSaveDialog({});
        QCOMPARE(names.size(), 1);
        QVERIFY(names.first().startsWith(QStringLiteral("StockAgeSummary_")));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Rows end in CRLF, and skipping empty parts drops the piece after the last line end. More
        // than one line therefore means the header plus at least one band.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("agegroup,total1,percent1,total2,percent2,colour,rangestart,rangeend"));
        QVERIFY(lines.size() > 1);
    }
};

RAVEL_TEST_MAIN(TestShipmentServer)
#include "tst_shipmentserver.moc"
