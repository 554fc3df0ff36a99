// The handheld stock transfer pages in the handheld window, against the
// local Ravel server: the wizard's stages and what "Done" writes, the
// received list opening the answer form on its request, acceptances that
// create a shipment, declines and impossible acceptances that create none,
// and the sent transfer and request pages.

#include "handheld/handheldpages.h"

#include <QApplication>

using namespace HandheldPages;

// Plays both sides of a stock transfer against the local database. Most tests write their rows by
// SQL through makeRequest(), choose the location to work from, push a page and then compare what
// it shows with what its buttons store; the wizard instead builds its transfer through the page.
// The location has to be chosen before the page is pushed. All tests share one host and one
// database, so counts are compared with a value taken just before the step, and each test makes
// its own pair of locations. Syncs are held except around the logins.
class TestTransferPages : public QObject
{
    Q_OBJECT

    Host h;

    // Row ids of one transfer with one request. `requested` and `accepted` are ids of quantity
    // sets, not amounts; the amounts are in quantityproducts.
    struct Request {
        int transfer = 0, request = 0, requested = 0, accepted = 0;
    };

    // A pending transfer of `sender` with one request to `recipient` for
    // `quantity` of the product (none when 0).
    Request makeRequest(int sender, int recipient, int product, int quantity, const QString &response = "AWAITING RESPONSE")
    {
        Request r;
        exec(QStringLiteral("INSERT INTO stocktransfers (sender, state, created, modified, status) "
                            "VALUES (%1, 'PENDING', '%2', '%2', 0)").arg(sender).arg(now()));
        // Each new id is read back as the highest one straight after its insert, so no other
        // insert into the same table may come between the two statements.
        r.transfer = scalar("SELECT MAX(stocktransfer_id) FROM stocktransfers").toInt();
        exec("INSERT INTO quantities (owner) VALUES ('strequested')");
        r.requested = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        // The accepted set is made but stays empty, even when the response passed in is
        // "ACCEPTED". A test that needs accepted units adds them itself.
        exec("INSERT INTO quantities (owner) VALUES ('staccepted')");
        r.accepted = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        // With 0 the requested set exists but has no product row, which is how the "no products"
        // refusal is set up.
        if (quantity > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, %3)")
                     .arg(r.requested).arg(product).arg(quantity));
        // The all-zero `responded` stands for a request not yet answered; impossibleAcceptance()
        // checks that it is still there after a refusal.
        exec(QStringLiteral("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, requestedquantity_id, "
                            "acceptedquantity_id, response, responded, created, modified, status) "
                            "VALUES (%1, %2, %3, %4, %5, '%6', '0000-00-00 00:00:00', '%7', '%7', 0)")
                 .arg(r.transfer).arg(sender).arg(recipient).arg(r.requested).arg(r.accepted).arg(response).arg(now()));
        r.request = scalar("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests").toInt();
        return r;
    }

    // Reads the stored answer instead of the page, so a form that only looks answered does not
    // pass.
    QString response(int request)
    {
        return scalar(QStringLiteral("SELECT response FROM stocktransferrequests WHERE stocktransferrequest_id=%1")
                          .arg(request)).toString();
    }
    // Counts every shipment, those of earlier tests included, so callers compare it with a count
    // taken before the answer.
    int shipments() { return scalar("SELECT COUNT(*) FROM shipments").toInt(); }

    void openAnswer(int request)
    {
        // Emptying the stack first puts the form at depth 2. The depth checks after an answer rely
        // on this: 1 means the form has closed, 2 that it is still there or was replaced.
        h.popToBottom();
        h.push("FormStockTransferConfirm.qml", {{"stocktransferrequest_id", request}});
        QVERIFY(h.waitForDocument("FormStockTransferConfirm"));
    }

    // Finds a row by its exact title and returns the title's grandparent, so it depends on how the
    // delegate nests its label. The null result is used as well, to see that a row has left the
    // list.
    QQuickItem *locationRow(const QString &title)
    {
        for (QQuickItem *t : h.all("locationtitle")) {
            if (t->property("text").toString() == title)
                return t->parentItem()->parentItem();
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        h.start();
        // Held for the whole run, so that rows written by the tests stay local. Only
        // readOnlyUser() lifts this, for its two logins.
        h.holdSyncs(true);
    }

    void cleanupTestCase() { h.stop(); }

    void cleanup() { h.reset(); }

    // Without goodsout write an answer is refused; without goodsin write
    // nothing can be requested or deleted.
    void readOnlyUser()
    {
        // first: no row of this test waits for upload, which the clerk may not do
        h.at(1); // a shop the clerk may work in
        // The login is done with syncs let through, and they are held again before the first row
        // is written below.
        h.holdSyncs(false);
        h.logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        // A failed check inside a helper does not stop this function, so it is asked for here; the
        // rest makes sense only as the clerk.
        if (QTest::currentTestFailed())
            return;
        h.holdSyncs(true);
        const Ends e = h.makeEnds(0, 0);
        // The request is written by SQL because this user could not make it through the pages.
        const Request r = makeRequest(e.a, e.b, e.product, 2);
        h.at(e.b);
        openAnswer(r.request);
        // The accept button is there for this user too. The refusal comes after the click as an
        // alert, and the stored response must not have moved.
        h.f.click(h.control("acceptbutton"));
        QCOMPARE(h.alert(), QString("You do not have permission to change this transfer request."));
        QCOMPARE(response(r.request), QString("AWAITING RESPONSE"));
        h.clearAlert();
        h.popToBottom();
        h.push("PageStockTransfersHome.qml", {});
        QVERIFY(h.waitForDocument("PageStockTransfersHome"));
        // Here the missing right hides the control altogether, unlike the answer form, which lets
        // the click happen and then refuses.
        QVERIFY(!h.visible("requesttransfer"));
        h.push("PageStockTransfer.qml", {{"stocktransfer_id", r.transfer}});
        QVERIFY(h.waitForDocument("PageStockTransfer"));
        QVERIFY(!h.visible("deleterecord"));
        h.popToBottom();
        // Later tests write through the pages, so the admin is logged in again from the same shop
        // in which the clerk was logged in.
        h.at(1);
        h.holdSyncs(false);
        h.logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        h.holdSyncs(true);
    }

    // Select, choose, review and send: one transfer and one request per
    // chosen location, with the requested quantities.
    void wizard()
    {
        const Ends e = h.makeEnds(0, 0);
        // the other store holds 200 of the product
        exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, 200)")
                 .arg(e.qb).arg(e.product));
        // The wizard runs from the asking side, so the store with the 200 units counts as stock
        // elsewhere.
        h.at(e.a);
        h.popToBottom();
        h.push("PageStockTransfersHome.qml", {});
        QVERIFY(h.waitForDocument("PageStockTransfersHome"));
        h.f.click(h.control("requesttransfer"));
        QVERIFY(h.waitFor("FormStockTransfer"));
        QObject *stages = h.control("stageindicator");
        QCOMPARE(stages->property("currentIndex").toInt(), 0);

        // nothing wanted yet: the stage stays
        h.f.click(h.control("forward"));
        QVERIFY(h.visible("noproductsPopup"));
        h.f.click(h.control("noproductsok"));
        QCOMPARE(stages->property("currentIndex").toInt(), 0);

        // a product without stock elsewhere cannot be added
        QMetaObject::invokeMethod(h.f.current(), "chooseProduct", Q_ARG(QVariant, e.product), Q_ARG(QVariant, 0));
        // chooseProduct() takes the product and the stock found elsewhere. With 0 it shows this
        // notice and must not go on to ask for a quantity; with 200, below, it does ask.
        QVERIFY(h.visible("noneavailable"));
        QVERIFY(!h.visible("manualquantityPopup"));
        h.f.click(h.control("noneavailableok"));
        // wanted: 150, above the usual 99 of a spin box
        QMetaObject::invokeMethod(h.f.current(), "chooseProduct", Q_ARG(QVariant, e.product), Q_ARG(QVariant, 200));
        // The quantity popup starts at 1, so saving at once would ask for one unit.
        QCOMPARE(h.control("manualval")->property("value").toInt(), 1);
        // A spin box left at its default upper limit would cut this to 99, and the total below
        // would not be 150.
        h.control("manualval")->setProperty("value", 150);
        h.f.click(h.control("manualsave"));
        QVERIFY(h.visible("manualnotification"));
        h.f.click(h.control("manualnotificationdone"));
        QCOMPARE(h.eval("requestedquantity.totalquantity").toInt(), 150);
        // a zero quantity counts as nothing wanted
        h.eval(QStringLiteral("requestedquantity.setQuantity(%1, 0)").arg(e.product));
        h.f.click(h.control("forward"));
        QVERIFY(h.visible("noproductsPopup"));
        h.f.click(h.control("noproductsok"));
        // Puts the wanted quantity back after the zero check. Everything after this step counts on
        // 150.
        h.eval(QStringLiteral("requestedquantity.setQuantity(%1, 150)").arg(e.product));
        h.f.click(h.control("forward"));
        QCOMPARE(stages->property("currentIndex").toInt(), 1);
        QVERIFY(h.visible("previous"));

        // stage 1: the indicator and the location list
        QList<QQuickItem *> checks = h.all("stagecheck");
        // Finished and current stage at index 1: the first is ticked, the second is orange without
        // a tick.
        QCOMPARE(checks.size(), 3);
        QCOMPARE(checks[0]->isVisible(), true);
        QCOMPARE(checks[1]->isVisible(), false);
        QCOMPARE(h.all("circle")[1]->property("color").value<QColor>(), QColor("orange"));
        // The batch number in the title tells this test's store from those that other tests leave
        // in the same database.
        const QString store = QString("Goods Store %1").arg(h.batch);
        QQuickItem *row = nullptr;
        // The list may fill after the stage has changed, so the row is polled for. The assignment
        // inside the condition keeps the row that was found for the click.
        QTRY_VERIFY((row = locationRow(store)) != nullptr);
        // the search narrows the list
        h.control("locationsearch")->setProperty("text", "no such place");
        QTRY_VERIFY(locationRow(store) == nullptr);
        // The title is typed in lower case, so the search has to ignore case, while locationRow()
        // still compares the title exactly as stored.
        h.control("locationsearch")->setProperty("text", store.toLower());
        // The row is looked up again because its delegate may have been destroyed when the first
        // search emptied the list.
        QTRY_VERIFY((row = locationRow(store)) != nullptr);
        ShellFixture::shoot(h.f.window(), "handheld-transfer-wizard", ShellFixture::Still);
        ShellFixture::click(row);
        QVERIFY(h.visible("stockatlocationPopup"));
        // The store has 200 and 150 are wanted, so this one location covers everything.
        h.f.click(h.control("requestall"));
        // everything wanted has a source: the review shows at once
        QTRY_COMPARE(stages->property("currentIndex").toInt(), 2);
        QVERIFY(h.visible("assignmentcompletePopup"));
        h.f.click(h.control("assignmentok"));
        QCOMPARE(h.control("forward")->property("text").toString(), QString("Done"));

        // Taken just before "Done": other tests also leave transfers behind, and the depth shows
        // that exactly one page closes.
        const int transfers = scalar("SELECT COUNT(*) FROM stocktransfers").toInt();
        const int depth = h.f.depth();
        h.f.click(h.control("forward"));
        QTRY_COMPARE(h.f.depth(), depth - 1);
        QCOMPARE(h.f.loadingMessage(), QString("Performing Sync"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM stocktransfers").toInt(), transfers + 1);
        const int transfer = scalar("SELECT MAX(stocktransfer_id) FROM stocktransfers").toInt();
        // Joining the columns into one string lets a single compare check them together, for
        // example "12:PENDING" for sender 12.
        QCOMPARE(scalar(QStringLiteral("SELECT sender || ':' || state FROM stocktransfers WHERE stocktransfer_id=%1")
                            .arg(transfer)).toString(),
                 QStringLiteral("%1:PENDING").arg(e.a));
        // Checked first, so that the joined row read next can only belong to the one request.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM stocktransferrequests WHERE stocktransfer_id=%1").arg(transfer)).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT r.sender || ':' || r.recipient || ':' || r.response || ':' || p.product_id || ':' || p.total "
                                       "FROM stocktransferrequests r JOIN quantityproducts p ON p.quantity_id = r.requestedquantity_id "
                                       "WHERE r.stocktransfer_id=%1").arg(transfer)).toString(),
                 QStringLiteral("%1:%2:AWAITING RESPONSE:%3:150").arg(e.a).arg(e.b).arg(e.product));
    }

    // A tap on a received request opens its answer form on the request.
    void receivedRowOpensRequest()
    {
        const Ends e = h.makeEnds(0, 0);
        const Request r = makeRequest(e.a, e.b, e.product, 2);
        // Works from the recipient's side, since the list holds requests received by the current
        // location. The location is new, so exactly one is expected.
        h.at(e.b);
        h.popToBottom();
        h.push("PageStockTransfersHome.qml", {});
        QVERIFY(h.waitForDocument("PageStockTransfersHome"));
        QQuickItem *list = qobject_cast<QQuickItem *>(h.control("receivedlist"));
        QTRY_COMPARE(list->property("count").toInt(), 1);
        // The count changes before the view has made the row's delegate.
        const auto tappableRow = [list]() -> QQuickItem * {
            // The content item can be null while the view is being set up, in which case an empty
            // list is walked. Rows are recognised by their tapped() signal, as other children may
            // lie beside them.
            QQuickItem *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
            for (QQuickItem *i : content ? content->childItems() : QList<QQuickItem *>()) {
                if (i->metaObject()->indexOfSignal("tapped()") >= 0)
                    return i;
            }
            return nullptr;
        };
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = tappableRow()) != nullptr);
        ShellFixture::click(row, "tapped");
        QVERIFY(h.waitForDocument("FormStockTransferConfirm"));
        // The form must have been given the id of the tapped request; the fields below then show
        // that it loaded that request, with the shop asking and the store being asked.
        QCOMPARE(h.eval("stocktransferrequest_id").toInt(), r.request);
        QCOMPARE(h.control("field_sender")->property("fieldvalue").toString(), QString("Goods Shop %1").arg(h.batch));
        QCOMPARE(h.control("field_recipient")->property("fieldvalue").toString(), QString("Goods Store %1").arg(h.batch));
        QCOMPARE(h.control("field_requested")->property("fieldvalue").toString(), QString("2"));
    }

    // The three answers and what they store.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shipped"); // products in the new shipment, -1: none made
        // Both 120 and 101 lie above 99, so a quantity cut at that limit on its way to the
        // shipment would show up.
        QTest::newRow("accept") << "accept" << "ACCEPTED" << 120;
        QTest::newRow("partial") << "partial" << "PARTIALLY ACCEPTED" << 101;
        QTest::newRow("decline") << "decline" << "DECLINED" << -1;
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(int, shipped);
        const Ends e = h.makeEnds(0, 0);
        const Request r = makeRequest(e.a, e.b, e.product, 120);
        h.at(e.b);
        openAnswer(r.request);
        // Counted after the form is open and before the answer, so only the answer can change it.
        const int before = shipments();
        if (answer == "accept") {
            h.f.click(h.control("acceptbutton"));
        } else if (answer == "decline") {
            h.f.click(h.control("declinebutton"));
        } else {
            h.f.click(h.control("partialbutton"));
            QVERIFY(h.visible("stockatlocationPopup"));
            // A partial answer starts from the full request, 120, and is then lowered; saving it
            // untouched would accept everything.
            QCOMPARE(h.eval("acceptedquantity.totalquantity").toInt(), 120);
            QMetaObject::invokeMethod(h.f.current(), "clearAcceptedSearch");
            // Stands in for picking the product in the popup. The value saved next applies to this
            // product.
            h.control("locationparitalPopup")->setProperty("currentproduct_id", e.product);
            h.control("partialval")->setProperty("value", 101);
            QCOMPARE(h.control("partialval")->property("value").toInt(), 101); // no cut to 99
            // This saves the figure of one product into acceptedquantity, 120 becoming 101. The
            // answer itself is sent only by the second save button.
            h.f.click(h.control("partialsave"));
            QCOMPARE(h.eval("acceptedquantity.totalquantity").toInt(), 101);
            h.f.click(h.control("partialacceptsave"));
        }
        QCOMPARE(h.alert(), QString());
        QCOMPARE(response(r.request), stored);
        // A declined request makes no shipment, so there is no form to follow and the answer form
        // just closes.
        if (shipped < 0) {
            QCOMPARE(shipments(), before);
            QTRY_COMPARE(h.f.depth(), 1);
            QCOMPARE(h.f.loadingMessage(), QString("Performing Sync"));
            return;
        }
        // the new shipment opens in the shipment form in the answer's place
        QCOMPARE(shipments(), before + 1);
        QVERIFY(h.waitFor("FormShipment"));
        // A depth of 2 shows that the shipment form replaced the answer form; pushed on top of it,
        // the depth would be 3.
        QCOMPARE(h.f.depth(), 2);
        const int id = scalar("SELECT MAX(shipment_id) FROM shipments").toInt();
        QCOMPARE(h.eval("shipment_id").toInt(), id);
        // The direction turns round: the location that was asked sends the goods, and the one that
        // asked receives them.
        QCOMPARE(h.eval("sender").toInt(), e.b);
        QCOMPARE(h.eval("recipient").toInt(), e.a);
        // The shipment takes the accepted amounts, not the requested ones: 101 of 120 for the
        // partial answer.
        QCOMPARE(h.eval("quantities.totalquantity").toInt(), shipped);
        // a second answer keeps the first time and makes no second shipment
        const QString responded = scalar(QStringLiteral("SELECT responded FROM stocktransferrequests WHERE "
                                                        "stocktransferrequest_id=%1").arg(r.request)).toString();
        // Opening the form again clears the shipment form off the stack first. In the "partial"
        // row this second answer also differs from the first, as it accepts in full.
        openAnswer(r.request);
        h.f.click(h.control("acceptbutton"));
        // Still one more than before the first answer, not two.
        QCOMPARE(shipments(), before + 1);
        QCOMPARE(scalar(QStringLiteral("SELECT responded FROM stocktransferrequests WHERE stocktransferrequest_id=%1")
                            .arg(r.request)).toString(), responded);
        QTRY_COMPARE(h.f.depth(), 1);
    }

    // An acceptance that cannot make its shipment says why, stores no
    // answer and leaves the request to be answered again.
    void impossibleAcceptance_data()
    {
        QTest::addColumn<bool>("sameLocation");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("message");
        // The locations differ here and the products are missing. The next row has 3 units but one
        // location on both sides, so each row breaks a single rule.
        QTest::newRow("no products") << false << 0
                                     << "This request cannot be accepted: A shipment must contain products";
        QTest::newRow("same location") << true << 3
                                       << "This request cannot be accepted: The sender and recipient must be different locations";
    }

    void impossibleAcceptance()
    {
        QFETCH(bool, sameLocation);
        QFETCH(int, quantity);
        QFETCH(QString, message);
        const Ends e = h.makeEnds(0, 0);
        // For the same-location case the store asks itself: e.b is both sender and recipient.
        const Request r = makeRequest(sameLocation ? e.b : e.a, e.b, e.product, quantity);
        h.at(e.b);
        openAnswer(r.request);
        const int before = shipments();
        h.f.click(h.control("acceptbutton"));
        QCOMPARE(h.alert(), message);
        // No sync message may appear, since a refused acceptance has stored nothing to send.
        QCOMPARE(h.f.loadingMessage(), QString());
        QCOMPARE(response(r.request), QString("AWAITING RESPONSE"));
        // The zero time has to survive together with the response; a time left behind would make
        // the request look answered.
        QCOMPARE(scalar(QStringLiteral("SELECT responded FROM stocktransferrequests WHERE stocktransferrequest_id=%1")
                            .arg(r.request)).toString(), QString("0000-00-00 00:00:00"));
        QCOMPARE(shipments(), before);
        // The form stays open after the refusal, so the user can answer again without going back
        // to the list.
        QCOMPARE(h.f.depth(), 2);
        // answered again: declined
        h.clearAlert();
        // Declining needs no shipment, so the rules that stopped the acceptance do not apply and
        // the same request goes through.
        h.f.click(h.control("declinebutton"));
        QCOMPARE(h.alert(), QString());
        QCOMPARE(response(r.request), QString("DECLINED"));
        QCOMPARE(shipments(), before);
    }

    // The sent transfer: totals, its requests and deletion.
    void sentTransferPage()
    {
        const Ends e = h.makeEnds(0, 0);
        // A third location is needed because both requests belong to one transfer but go to
        // different recipients.
        const int third = h.location("Goods Third", h.stockSet());
        const Request r = makeRequest(e.a, e.b, e.product, 4);
        // a second request of the same transfer
        exec(QStringLiteral("INSERT INTO quantities (owner) VALUES ('strequested')"));
        // Read back before any further insert, in the same way as in makeRequest().
        const int set = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, 3)").arg(set).arg(e.product));
        // Unlike the rows of makeRequest(), this request is stored without an accepted set or an
        // answer time, so the page has to show a transfer with such a request too.
        exec(QStringLiteral("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, requestedquantity_id, "
                            "response, created, status) VALUES (%1, %2, %3, %4, 'AWAITING RESPONSE', '%5', 0)")
                 .arg(r.transfer).arg(e.a).arg(third).arg(set).arg(now()));
        h.at(e.a);
        h.popToBottom();
        h.push("PageStockTransfersHome.qml", {});
        QVERIFY(h.waitForDocument("PageStockTransfersHome"));
        QTRY_VERIFY(h.count("stocktransferssent") >= 1);
        h.push("PageStockTransfer.qml", {{"stocktransfer_id", r.transfer}});
        QVERIFY(h.waitForDocument("PageStockTransfer"));
        QCOMPARE(h.control("field_status")->property("fieldvalue").toString(), QString("PENDING"));
        // The sum over both requests: 4 from the store and 3 from the third location.
        QCOMPARE(h.control("field_requested")->property("fieldvalue").toString(), QString("7"));
        QTRY_COMPARE(h.control("requestslist")->property("count").toInt(), 2);
        const int depth = h.f.depth();
        h.f.click(h.control("deleterecord"));
        QVERIFY(h.visible("confirmdelete"));
        h.f.click(h.control("deletesave"));
        QTRY_COMPARE(h.f.depth(), depth - 1);
        // Deleting marks the row with status 1 and keeps it. The sum of 2 over two requests means
        // that both were marked along with their transfer.
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM stocktransfers WHERE stocktransfer_id=%1").arg(r.transfer)).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(status) FROM stocktransferrequests WHERE stocktransfer_id=%1").arg(r.transfer)).toInt(), 2);
    }

    // A transfer asks the store for product 1 and a third location for
    // product 2; a cancelled (deleted) request leaves the page's totals
    // and its product table, as it leaves the request list.
    void cancelledRequestLeavesThePage_data()
    {
        QTest::addColumn<bool>("complete");
        // In each pair the first number is requested and the second accepted; 0 means no product
        // row is stored at all.
        QTest::addColumn<QList<int>>("store");    // requested, accepted
        QTest::addColumn<QList<int>>("third");    // requested, accepted
        QTest::addColumn<QString>("cancelled");   // "store" or "third"
        QTest::addColumn<QList<int>>("totals");   // Requested Stock, Accepted Stock
        QTest::addColumn<QList<int>>("products"); // requested units of products 1 and 2
        // The store's 4 of product 1 remain. The 3 units of product 2 go with the third location's
        // request, so its count drops to 0.
        QTest::newRow("pending, third's cancelled")
            << false << QList<int>{4, 0} << QList<int>{3, 0} << "third" << QList<int>{4, 0} << QList<int>{4, 0};
        QTest::newRow("complete, third's cancelled")
            << true << QList<int>{2, 2} << QList<int>{5, 5} << "third" << QList<int>{2, 2} << QList<int>{2, 0};
        // The other way round: the store's 2 and 2 disappear and the third location's 5 and 5
        // remain, so product 1 drops to 0 and product 2 shows 5.
        QTest::newRow("complete, store's cancelled")
            << true << QList<int>{2, 2} << QList<int>{5, 5} << "store" << QList<int>{5, 5} << QList<int>{0, 5};
    }

    void cancelledRequestLeavesThePage()
    {
        QFETCH(bool, complete);
        QFETCH(QList<int>, store);
        QFETCH(QList<int>, third);
        QFETCH(QString, cancelled);
        QFETCH(QList<int>, totals);
        QFETCH(QList<int>, products);
        const Ends e = h.makeEnds(0, 0);
        // Takes the second active product by id. The check below makes sure it differs from the
        // first, as otherwise the two per-product counts would mix.
        const int second = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1 OFFSET 1").toInt();
        QVERIFY(second > e.product);
        const int thirdAt = h.location("Goods Third", h.stockSet());
        const QString answer = complete ? "ACCEPTED" : "AWAITING RESPONSE";
        const Request r = makeRequest(e.a, e.b, e.product, store.at(0), answer);
        // makeRequest() fills only the requested set, so accepted units are added to its second
        // set here.
        if (store.at(1) > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, %3)")
                     .arg(r.accepted).arg(e.product).arg(store.at(1)));
        // sets[0] is the requested set and sets[1] the accepted one, in the same order as the
        // numbers in `third`. {3, 0} puts 3 into the first and leaves the second empty.
        int sets[2];
        for (int &set : sets) {
            exec("INSERT INTO quantities (owner) VALUES ('strequested')");
            set = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        }
        for (int i = 0; i < 2; ++i)
            if (third.at(i) > 0)
                exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, %3)")
                         .arg(sets[i]).arg(second).arg(third.at(i)));
        exec(QStringLiteral("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, requestedquantity_id, "
                            "acceptedquantity_id, response, created, status) VALUES (%1, %2, %3, %4, %5, '%6', '%7', 0)")
                 .arg(r.transfer).arg(e.a).arg(thirdAt).arg(sets[0]).arg(sets[1]).arg(answer).arg(now()));
        const int thirdRequest = scalar("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests").toInt();
        // The state is written straight into the row, because no answer passes through a form in
        // this test.
        if (complete)
            exec(QStringLiteral("UPDATE stocktransfers SET state='COMPLETE' WHERE stocktransfer_id=%1").arg(r.transfer));
        // The cancellation is stored before the page opens, so this checks what the page loads and
        // not how it follows a change.
        exec(QStringLiteral("UPDATE stocktransferrequests SET status=1 WHERE stocktransferrequest_id=%1")
                 .arg(cancelled == "store" ? r.request : thirdRequest));

        h.at(e.a);
        h.popToBottom();
        h.push("PageStockTransfer.qml", {{"stocktransfer_id", r.transfer}});
        QVERIFY(h.waitForDocument("PageStockTransfer"));
        QCOMPARE(h.control("field_status")->property("fieldvalue").toString(), QString(complete ? "COMPLETE" : "PENDING"));
        QCOMPARE(h.control("field_requested")->property("fieldvalue").toString(), QString::number(totals.at(0)));
        QCOMPARE(h.control("field_accepted")->property("fieldvalue").toString(), QString::number(totals.at(1)));
        // A product that no live request asks for is expected to count as 0.
        QCOMPARE(h.eval(QStringLiteral("requestedquantity.getQuantity(%1)").arg(e.product)).toInt(), products.at(0));
        QCOMPARE(h.eval(QStringLiteral("requestedquantity.getQuantity(%1)").arg(second)).toInt(), products.at(1));
        // one product row per product still asked for, as the request list
        // holds one row per request still live
        QTRY_COMPARE(h.control("listview")->property("count").toInt(), 1);
        QTRY_COMPARE(h.control("requestslist")->property("count").toInt(), 1);
    }

    // One request: the table it shows follows its response; deleting it
    // leaves the transfer.
    void outgoingRequestPage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        // An unanswered request shows what was asked for, 4 units. A declined one shows nothing:
        // its requested set still has the 4, but they must not be listed.
        QTest::newRow("awaiting") << "AWAITING RESPONSE" << 4;
        QTest::newRow("declined") << "DECLINED" << 0;
    }

    void outgoingRequestPage()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        const Ends e = h.makeEnds(0, 0);
        const Request r = makeRequest(e.a, e.b, e.product, 4, stored);
        h.at(e.a);
        // Pushed straight onto the bottom page, which is why the depth is expected to be 1 after
        // the deletion.
        h.push("PageStockTransferRequest.qml", {{"stocktransferrequest_id", r.request}});
        QVERIFY(h.waitForDocument("PageStockTransferRequest"));
        QCOMPARE(h.control("field_status")->property("fieldvalue").toString(), stored);
        // Counts product rows, not units: 4 units of one product make one row.
        QCOMPARE(h.control("listview")->property("count").toInt(), shown ? 1 : 0);
        h.f.click(h.control("deleterecord"));
        h.f.click(h.control("deletesave"));
        QTRY_COMPARE(h.f.depth(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM stocktransferrequests WHERE stocktransferrequest_id=%1").arg(r.request)).toInt(), 1);
        // The transfer stays live even though its only request has been deleted. Marks go from a
        // transfer down to its requests, as in sentTransferPage(), but not upwards.
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM stocktransfers WHERE stocktransfer_id=%1").arg(r.transfer)).toInt(), 0);
    }

};

RAVEL_TEST_MAIN(TestTransferPages)
#include "tst_transferpages.moc"
