// The handheld goods lists, shipment form, details page and reference form
// in the handheld window, against the local Ravel server and the simulated
// reader: what the lists show, shipments filled by tags and by hand, the
// save decisions and refusals, status changes that move stock, a read-only
// user and a sync that ends while a form is open.

#include "common/picturepeak.h"
#include "handheld/handheldpages.h"

#include <QApplication>

using namespace HandheldPages;

class TestShipmentPages : public QObject
{
    Q_OBJECT

    Host h;

    QObject *shipment() { return h.f.current(); }

    // A new shipment from the outbound (or inbound) list.
    void newShipment(bool inbound)
    {
        h.popToBottom();
        h.loadSection(inbound ? "PageGoodsInboundHome.qml" : "PageGoodsOutboundHome.qml");
        QVERIFY(h.waitForDocument(inbound ? "PageGoodsInboundHome" : "PageGoodsOutboundHome"));
        h.f.click(h.control("newshipment"));
        if (inbound) {
            QVERIFY(h.visible("confirmstartPopup"));
            h.f.click(h.control("confirmstartok"));
        }
        QVERIFY(h.waitFor("FormShipment"));
    }

    // Picks a location in the form's picker by its title.
    void pick(bool sender, const QString &title)
    {
        h.f.click(h.control(sender ? "senderbutton" : "recipientbutton"));
        QVERIFY(h.visible("locationsearchPopup"));
        h.control("locationsearch")->setProperty("text", title);
        auto *list = qobject_cast<QQuickItem *>(h.control("locationlist"));
        QVERIFY(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY([&] {
            const auto items = qvariant_cast<QQuickItem *>(list->property("contentItem"))->childItems();
            for (QQuickItem *i : items) {
                if (QString::fromLatin1(i->metaObject()->className()).startsWith("StoreDelegate")) {
                    row = i;
                    return true;
                }
            }
            return false;
        }());
        h.f.click(row);
        QVERIFY(!h.visible("locationsearchPopup"));
    }

    // The product chosen by hand with a quantity.
    void addByHand(int product, int instock, int quantity)
    {
        QMetaObject::invokeMethod(shipment(), "chooseProduct", Q_ARG(QVariant, product), Q_ARG(QVariant, instock));
        QVERIFY(h.visible("manualquantityPopup"));
        h.control("manualval")->setProperty("value", quantity);
        h.f.click(h.control("manualsave"));
    }

    int total() { return h.eval("quantities.totalquantity").toInt(); }

private slots:
    void initTestCase()
    {
        h.start();
        h.holdSyncs(true);
    }

    void cleanupTestCase() { h.stop(); }

    void cleanup() { h.reset(); }

    // A shipment's rows show a costly picture at their shown size.
    void detailsPictureCost_data() { PicturePeak::addRows(); }
    void detailsPictureCost()
    {
        const QString path = PicturePeak::file(h.dir.path());
        QVERIFY(!path.isEmpty());
        QSqlQuery q;
        q.prepare("UPDATE products SET image=?");
        q.addBindValue(QUrl::fromLocalFile(path).toString());
        QVERIFY(q.exec());
        const Ends e = h.makeEnds(1, 2);
        const int id = h.makeShipment(e.a, e.b, 1, e.product, 1);
        h.at(e.a);
        PicturePeak::check(
            [&] {
                h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
                QVERIFY(h.waitForDocument("PageShipmentDetails"));
            },
            [this] { return PicturePeak::gated(h.f.current()); });
        QVERIFY(q.exec("UPDATE products SET image=''"));
    }

    // Without the write rights: nothing to create, change or save.
    void readOnlyUser()
    {
        // first: no row of this test waits for upload, which the clerk may not do
        h.at(1); // a shop the clerk may work in
        h.holdSyncs(false);
        h.logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        if (QTest::currentTestFailed())
            return;
        h.holdSyncs(true);
        const Ends e = h.makeEnds(1, 2);
        const int id = h.makeShipment(e.a, e.b, 1, e.product, 1);
        h.at(e.a);
        for (const char *page : {"PageGoodsInboundHome", "PageGoodsOutboundHome"}) {
            h.popToBottom();
            h.loadSection(QString::fromLatin1(page) + ".qml");
            QVERIFY(h.waitForDocument(page));
            QVERIFY(!h.visible("newshipment"));
        }
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        for (const char *b : {"carrierbutton", "packedbutton", "cancelbutton", "editbutton"})
            QVERIFY2(!h.visible(b), b);
        // a form reached anyway refuses to save
        h.push("FormShipment.qml", {{"objectName", "FormShipment"}, {"shipment_id", id}});
        QVERIFY(h.waitFor("FormShipment"));
        h.eval("shipmentstatus_id = 2");
        h.f.click(h.control("savebutton"));
        QCOMPARE(h.alert(), QString("You do not have permission to change this shipment."));
        QCOMPARE(h.shipmentStatus(id), 1);
        QVERIFY(!h.visible("addsupplier"));
        h.clearAlert();
        h.popToBottom();
        h.at(1);
        h.holdSyncs(false);
        h.logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        h.holdSyncs(true);
    }

    // Rows, their texts and warning marks, the stage filters and the search.
    void goodsLists()
    {
        const Ends e = h.makeEnds(0, 5);
        const int other = h.location("Goods Elsewhere", h.stockSet());
        // (sender, recipient, status, title)
        struct Row { int sender, recipient, status; const char *title; };
        const QList<Row> rows = {
            {e.a, e.b, 1, "OUT-PACKING"},   // marked outbound
            {e.a, e.b, 2, "OUT-PACKED"},    // marked outbound
            {e.a, e.b, 3, "OUT-SHIPPED"},   // not marked
            {e.a, e.b, 6, "OUT-CANCELLED"}, // hidden until shown
            {other, e.a, 2, "IN-PACKED"},   // not marked
            {other, e.a, 3, "IN-SHIPPED"},  // marked inbound
            {other, e.a, 4, "IN-DELIVERED"},// marked inbound
            {other, e.a, 5, "IN-CHECKED"},  // not marked
            {other, e.a, 0, "IN-NOHISTORY"},// never listed
        };
        for (const Row &r : rows)
            h.makeShipment(r.sender, r.recipient, r.status, e.product, 2, QString::fromLatin1(r.title));
        h.at(e.a);

        struct Case { bool inbound; QStringList titles; int marks; };
        const QList<Case> cases = {
            {true, {"IN-PACKED", "IN-SHIPPED", "IN-DELIVERED", "IN-CHECKED"}, 2},
            {false, {"OUT-PACKING", "OUT-PACKED", "OUT-SHIPPED"}, 2}, // the outbound page stays for the steps below
        };
        for (const Case &c : cases) {
            h.popToBottom();
            h.loadSection(c.inbound ? "PageGoodsInboundHome.qml" : "PageGoodsOutboundHome.qml");
            QVERIFY(h.waitForDocument(c.inbound ? "PageGoodsInboundHome" : "PageGoodsOutboundHome"));
            QCOMPARE(h.eval("pagetitle").toString(), QString(c.inbound ? "Goods Inbound" : "Goods Outbound"));
            QTRY_COMPARE(h.count("shipmentsmodel"), c.titles.size());
            QStringList shown;
            for (QQuickItem *t : h.all("texttitle"))
                shown << t->property("text").toString();
            shown.sort();
            QStringList expected;
            for (const QString &t : c.titles)
                expected << "Ref #: " + t;
            expected.sort();
            QCOMPARE(shown, expected);
            int marks = 0;
            for (QQuickItem *m : h.all("warningmark"))
                marks += m->isVisible() ? 1 : 0;
            QCOMPARE(marks, c.marks);
            // route and product lines of the first row
            const QString route = h.all("locationitem").value(0)->property("text").toString();
            QVERIFY2(route.contains("=>") && !route.contains(" =>"), qPrintable(route));
            QVERIFY(h.all("productsline").value(0)->property("text").toString() == "Products: 2");
        }

        // the cancelled one comes with its check box; clearing every stage lists none
        h.f.click(h.control("searchfilter"));
        QTRY_VERIFY(ShellFixture::find(h.overlay(), "option_showCancelled"));
        QObject *cancelled = h.control("option_showCancelled");
        QVERIFY(cancelled->property("checked").toBool() == false);
        cancelled->setProperty("checked", true);
        QTRY_COMPARE(h.count("shipmentsmodel"), 4);
        for (const char *flag : {"showPacking", "showPacked", "showShipped", "showDelivered", "showCheckedin", "showCancelled"})
            h.control(QStringLiteral("option_") + flag)->setProperty("checked", false);
        QTRY_COMPARE(h.count("shipmentsmodel"), 0);
        for (const char *flag : {"showPacking", "showPacked", "showShipped"})
            h.control(QStringLiteral("option_") + flag)->setProperty("checked", true);
        QTRY_COMPARE(h.count("shipmentsmodel"), 3);

        QMetaObject::invokeMethod(h.control("viewsettingsdrawer"), "close");
        // search by reference and by location title; clearing restores all
        QObject *search = h.control("searchfield");
        search->setProperty("text", "PACKED");
        QTRY_COMPARE(h.count("shipmentsmodel"), 1);
        search->setProperty("text", "Goods Store");
        QTRY_COMPARE(h.count("shipmentsmodel"), 3);
        search->setProperty("text", "no such shipment");
        QTRY_COMPARE(h.count("shipmentsmodel"), 0);
        search->setProperty("text", "");
        QTRY_COMPARE(h.count("shipmentsmodel"), 3);

        // a tap on a row opens its details
        QList<QQuickItem *> delegates;
        collect(qobject_cast<QQuickItem *>(h.control("listview")), "texttitle", delegates);
        QVERIFY(!delegates.isEmpty());
        ShellFixture::click(delegates.first()->parentItem()->parentItem());
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        QVERIFY(h.eval("shipment_id").toInt() > 0);

        // the inbound popup's "Cancel" opens nothing
        h.popToBottom();
        h.loadSection("PageGoodsInboundHome.qml");
        QVERIFY(h.waitForDocument("PageGoodsInboundHome"));
        h.f.click(h.control("newshipment"));
        QVERIFY(h.visible("confirmstartPopup"));
        h.f.click(h.control("confirmstartcancel"));
        QCOMPARE(h.f.depth(), 2);
    }

    // The new forms' ends and statuses.
    void formModes()
    {
        const Ends e = h.makeEnds(0, 0);
        h.at(e.a);
        newShipment(true);
        QCOMPARE(h.eval("pagetitle").toString(), QString("New Shipment"));
        QCOMPARE(h.control("senderbutton")->property("text").toString(), QString("- None Selected -"));
        QVERIFY(h.control("senderbutton")->property("enabled").toBool());
        QCOMPARE(h.control("recipientbutton")->property("text").toString(), QString("Goods Shop %1").arg(h.batch));
        QVERIFY(!h.control("recipientbutton")->property("enabled").toBool());
        QCOMPARE(h.control("statustext")->property("text").toString(), QString("Delivered"));
        QVERIFY(h.eval("unsavedchanges").toBool()); // the recipient counts as a change

        newShipment(false);
        QCOMPARE(h.control("senderbutton")->property("text").toString(), QString("Goods Shop %1").arg(h.batch));
        QVERIFY(!h.control("senderbutton")->property("enabled").toBool());
        QCOMPARE(h.control("recipientbutton")->property("text").toString(), QString("- None Selected -"));
        QCOMPARE(h.control("statustext")->property("text").toString(), QString("Packing"));
        QCOMPARE(h.control("statusdescription")->property("text").toString(),
                 QString("This status indicates the shipment is just being set up"));
        QVERIFY(!h.eval("unsavedchanges").toBool());
        // a status outside 1 to 6 has a name and no description
        h.eval("shipmentstatus_id = 7");
        QCOMPARE(h.control("statustext")->property("text").toString(), QString("Missing"));
        QCOMPARE(h.control("statusdescription")->property("text").toString(), QString());
    }

    // Tags in batches count once each; by hand a quantity replaces the
    // product's; the in-stock check applies to goods out from here.
    void productsByTagsAndHand()
    {
        const Ends e = h.makeEnds(3, 4);
        h.at(e.a);
        newShipment(false);
        h.reader()->setEpcs(e.epcs.mid(0, 2));
        h.reader()->setEpcs(e.epcs);
        h.reader()->setEpcs(e.epcs.mid(1, 1));
        QTRY_COMPARE(total(), 3);
        QVERIFY(h.eval("unsavedchanges").toBool());

        // hand entry: disabled until manual adjustments are allowed
        QVERIFY(!h.control("manualadd")->property("enabled").toBool());
        h.control("allowmanual")->setProperty("checked", true);
        QVERIFY(h.control("manualadd")->property("enabled").toBool());
        QMetaObject::invokeMethod(shipment(), "chooseProduct", Q_ARG(QVariant, e.product), Q_ARG(QVariant, 4));
        QCOMPARE(h.control("manualval")->property("value").toInt(), 3); // its current quantity
        QVERIFY(h.visible("instockline"));
        QCOMPARE(h.control("instockline")->property("text").toString(), QString("In Stock: 4"));
        // exactly the stock: no question
        h.control("manualval")->setProperty("value", 4);
        h.f.click(h.control("manualsave"));
        QVERIFY(!h.visible("morethaninstock"));
        QVERIFY(h.visible("manualnotification"));
        QCOMPARE(total(), 4);
        h.f.click(h.control("manualnotificationdone"));
        // one more: asked; "No" keeps 4, "Yes" sets 150 (no cut at 99)
        QMetaObject::invokeMethod(shipment(), "chooseProduct", Q_ARG(QVariant, e.product), Q_ARG(QVariant, 4));
        h.control("manualval")->setProperty("value", 150);
        QCOMPARE(h.control("manualval")->property("value").toInt(), 150);
        h.f.click(h.control("manualsave"));
        QVERIFY(h.visible("morethaninstock"));
        h.f.click(h.control("moreno"));
        QCOMPARE(total(), 4);
        h.f.click(h.control("manualsave"));
        h.f.click(h.control("moreyes"));
        QCOMPARE(total(), 150);
        h.f.click(h.control("manualnotificationdone"));
        // a row's spin box takes large numbers too
        // the row's delegate may come a frame after the total
        QObject *box = nullptr;
        QTRY_VERIFY((box = h.f.inPage("box")) != nullptr);
        box->setProperty("value", 1000);
        QCOMPARE(total(), 1000);

        // remove all, then the same tags count again from zero
        h.f.click(h.control("removeall"));
        h.f.click(h.control("removeallok"));
        QCOMPARE(total(), 0);
        h.reader()->setEpcs(e.epcs);
        QTRY_COMPARE(total(), 3);

        // goods in: no in-stock line whatever the number
        newShipment(true);
        QMetaObject::invokeMethod(shipment(), "chooseProduct", Q_ARG(QVariant, e.product), Q_ARG(QVariant, 0));
        QCOMPARE(h.control("manualval")->property("value").toInt(), 1);
        QVERIFY(!h.visible("instockline"));
        h.control("manualval")->setProperty("value", 500);
        h.f.click(h.control("manualsave"));
        QVERIFY(!h.visible("morethaninstock"));
        QCOMPARE(total(), 500);
    }

    // Which question "Save and Continue" asks first.
    void saveDecisions_data()
    {
        QTest::addColumn<bool>("inbound");
        QTest::addColumn<int>("quantity"); // of a product the sender holds 4 of
        QTest::addColumn<QString>("first");
        QTest::newRow("goods out, excess") << false << 6 << "confirmshipcorrection";
        QTest::newRow("goods out, in stock") << false << 4 << "suggestautopacked";
        QTest::newRow("goods in") << true << 6 << QString();
    }

    void saveDecisions()
    {
        QFETCH(bool, inbound);
        QFETCH(int, quantity);
        QFETCH(QString, first);
        const Ends e = h.makeEnds(0, 4);
        h.at(e.a);
        newShipment(inbound);
        pick(inbound, QString("Goods Store %1").arg(h.batch));
        h.eval(QStringLiteral("quantities.setQuantity(%1, %2)").arg(e.product).arg(quantity));
        const int before = scalar("SELECT COUNT(*) FROM shipments").toInt();
        h.f.click(h.control("savebutton"));
        for (const char *popup : {"confirmshipcorrection", "suggestautopacked"})
            QCOMPARE(h.visible(popup), first == popup);
        if (first == "confirmshipcorrection") {
            h.f.click(h.control("correctionno")); // nothing stored
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments").toInt(), before);
            h.f.click(h.control("savebutton"));
            h.f.click(h.control("correctionyes"));
            QVERIFY(h.visible("suggestautopacked"));
        }
        if (!first.isEmpty()) {
            h.f.click(h.control("packedcancel")); // nothing stored
            QCOMPARE(scalar("SELECT COUNT(*) FROM shipments").toInt(), before);
            QVERIFY(!h.visible("suggestautopacked"));
            return;
        }
        // goods in saves at once, at stage 4, without moving stock
        QCOMPARE(scalar("SELECT COUNT(*) FROM shipments").toInt(), before + 1);
        const int id = scalar("SELECT MAX(shipment_id) FROM shipments").toInt();
        QCOMPARE(h.shipmentStatus(id), 4);
        QCOMPARE(h.stock(e.qa, e.product), 4);
        QCOMPARE(h.f.loadingMessage(), QString("Performing Sync"));
    }

    // A goods-out shipment packed on saving: stock leaves the sender with
    // history; the end of the sync opens its details in the form's place.
    void saveAsPackedMovesStock()
    {
        const Ends e = h.makeEnds(2, 5);
        h.at(e.a);
        newShipment(false);
        const int depth = h.f.depth();
        pick(false, QString("Goods Store %1").arg(h.batch));
        h.reader()->setEpcs(e.epcs);
        QTRY_COMPARE(total(), 2);
        h.f.click(h.control("savebutton"));
        h.f.click(h.control("packedyes"));
        QCOMPARE(h.alert(), QString());
        const int id = scalar("SELECT MAX(shipment_id) FROM shipments").toInt();
        QCOMPARE(h.shipmentStatus(id), 2);
        QCOMPARE(h.stock(e.qa, e.product), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT cause || ':' || cause_id || ':' || variance FROM locationhistory "
                                         "WHERE location_id=%1").arg(e.a)).toString(),
                 QStringLiteral("1:%1:-2").arg(id));
        QCOMPARE(h.f.loadingMessage(), QString("Performing Sync"));
        QCOMPARE(h.f.currentName(), QString("FormShipment"));
        emit h.settings()->showHome();
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        QCOMPARE(h.f.depth(), depth);
        QCOMPARE(h.eval("shipment_id").toInt(), id);
        QCOMPARE(h.control("field_status")->property("fieldvalue").toString(), QString("Packed"));
    }

    // The model's refusals reach the page's alert; the page keeps its entries.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sender") << "nosender" << "Please specify the sender";
        QTest::newRow("same ends") << "same" << "The sender and recipient must be different locations";
        QTest::newRow("no products") << "empty" << "A shipment must contain products";
        QTest::newRow("reference taken") << "reference" << "A shipment with this reference number already exists";
    }

    void saveRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        const Ends e = h.makeEnds(1, 1);
        h.at(e.a);
        newShipment(true);
        if (setup != "nosender")
            pick(true, setup == "same" ? QString("Goods Shop %1").arg(h.batch) : QString("Goods Store %1").arg(h.batch));
        if (setup != "empty") {
            h.reader()->setEpcs(e.epcs);
            QTRY_COMPARE(total(), 1);
        }
        if (setup == "reference") {
            h.makeShipment(e.b, e.a, 6, e.product, 1, "TAKEN-REF");
            h.eval("title = 'TAKEN-REF'");
        }
        const int before = scalar("SELECT COUNT(*) FROM shipments").toInt();
        h.f.click(h.control("savebutton"));
        QCOMPARE(h.alert(), message);
        QCOMPARE(h.f.loadingMessage(), QString());
        QCOMPARE(scalar("SELECT COUNT(*) FROM shipments").toInt(), before);
        QCOMPARE(total(), setup == "empty" ? 0 : 1);
        // "Yes" of the leave question saves too, and its refusal shows above it
        h.clearAlert();
        QMetaObject::invokeMethod(shipment(), "confirmSkipSave");
        QVERIFY(h.visible("confirmwithoutsave"));
        ShellFixture::click(h.control("confirmwithoutsave"), "confirmed");
        QCOMPARE(h.alert(), message);
        QVERIFY(h.visible("confirmwithoutsave"));
        ShellFixture::click(h.control("confirmwithoutsave"), "cancelled");
        QVERIFY(h.waitForDocument("PageGoodsInboundHome"));
    }

    // A sync that ends while the form is open, with nothing saved by it,
    // leaves the form and its counted products alone.
    void foreignSyncKeepsForm()
    {
        const Ends e = h.makeEnds(2, 2);
        h.at(e.a);
        newShipment(false);
        h.reader()->setEpcs(e.epcs);
        QTRY_COMPARE(total(), 2);
        emit h.settings()->showHome(); // answered at once: no page pushed or transition begun
        QVERIFY(h.settled());
        QCOMPARE(h.f.currentName(), QString("FormShipment"));
        QCOMPARE(total(), 2);
        QVERIFY(h.eval("unsavedchanges").toBool());
        // a refused save does not arm it either
        h.f.click(h.control("savebutton"));
        h.f.click(h.control("packedno"));
        QCOMPARE(h.alert(), QString("Please specify the recipient"));
        h.clearAlert();
        emit h.settings()->showHome(); // answered at once: no page pushed or transition begun
        QVERIFY(h.settled());
        QCOMPARE(h.f.currentName(), QString("FormShipment"));
        QCOMPARE(total(), 2);
    }

    // The details page's buttons by status and location.
    void detailButtons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("where"); // sender, recipient, other
        QTest::addColumn<QStringList>("shown");
        const QStringList s1 = {"carrierbutton", "packedbutton", "cancelbutton", "editbutton"};
        QTest::newRow("1 sender") << 1 << "sender" << s1;
        QTest::newRow("2 sender") << 2 << "sender" << QStringList{"carrierbutton", "shippedbutton", "cancelbutton"};
        QTest::newRow("3 sender") << 3 << "sender" << QStringList{"carrierbutton", "cancelbutton"};
        QTest::newRow("1 recipient") << 1 << "recipient" << QStringList{"carrierbutton", "cancelbutton", "editbutton"};
        QTest::newRow("3 recipient") << 3 << "recipient" << QStringList{"carrierbutton", "deliveredbutton", "cancelbutton"};
        QTest::newRow("4 recipient") << 4 << "recipient" << QStringList{"checkedinbutton"};
        QTest::newRow("5 recipient") << 5 << "recipient" << QStringList{};
        QTest::newRow("6 other") << 6 << "other" << QStringList{"deletebutton"};
        QTest::newRow("7 sender") << 7 << "sender" << QStringList{};
        QTest::newRow("no history") << 0 << "sender" << s1;
    }

    void detailButtons()
    {
        QFETCH(int, status);
        QFETCH(QString, where);
        QFETCH(QStringList, shown);
        const Ends e = h.makeEnds(0, 0);
        const int id = h.makeShipment(e.a, e.b, status, e.product, 1);
        h.at(where == "sender" ? e.a : where == "recipient" ? e.b : 1);
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        for (const char *b : {"carrierbutton", "packedbutton", "shippedbutton", "deliveredbutton", "checkedinbutton",
                              "cancelbutton", "deletebutton", "editbutton"})
            QVERIFY2(h.visible(b) == shown.contains(b), b);
    }

    // The steps 2, 3, 4 and 5 from the locations whose turn it is, each
    // with its history and stock, then a cancel that undoes a packing.
    void statusChangesMoveStock()
    {
        const Ends e = h.makeEnds(0, 5);
        const int id = h.makeShipment(e.a, e.b, 1, e.product, 3, "MOVE-1");
        h.at(e.a);
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        h.f.click(h.control("packedbutton"));
        ShellFixture::click(h.control("packedpopup"), "confirmed");
        QCOMPARE(h.alert(), QString());
        QCOMPARE(h.shipmentStatus(id), 2);
        QCOMPARE(h.stock(e.qa, e.product), 2);
        QCOMPARE(h.f.loadingMessage(), QString("Performing Sync"));
        QVERIFY(h.visible("shippedbutton"));
        h.f.click(h.control("shippedbutton"));
        QCOMPARE(h.shipmentStatus(id), 3);
        h.at(e.b);
        QVERIFY(h.visible("deliveredbutton"));
        h.f.click(h.control("deliveredbutton"));
        QCOMPARE(h.shipmentStatus(id), 4);
        h.f.click(h.control("checkedinbutton"));
        ShellFixture::click(h.control("checkedinpopup"), "confirmed");
        QCOMPARE(h.shipmentStatus(id), 5);
        QCOMPARE(h.stock(e.qb, e.product), 3);
        QCOMPARE(h.stock(e.qa, e.product), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(shipmentstatus_id) FROM (SELECT shipmentstatus_id FROM "
                                         "shipmenthistory WHERE shipment_id=%1 ORDER BY shipmenthistory_id)").arg(id)).toString(),
                 QString("1,2,3,4,5"));
        QCOMPARE(h.control("historyrows")->property("count").toInt(), 5);
        for (const char *b : {"carrierbutton", "cancelbutton", "checkedinbutton"})
            QVERIFY2(!h.visible(b), b);

        // packed, then cancelled: the stock goes back to the sender
        const int second = h.makeShipment(e.a, e.b, 1, e.product, 2, "MOVE-2");
        h.at(e.a);
        h.popToBottom();
        h.push("PageShipmentDetails.qml", {{"shipment_id", second}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        h.f.click(h.control("packedbutton"));
        ShellFixture::click(h.control("packedpopup"), "confirmed");
        QCOMPARE(h.stock(e.qa, e.product), 0);
        h.f.click(h.control("cancelbutton"));
        ShellFixture::click(h.control("cancelpopup"), "confirmed");
        QCOMPARE(h.shipmentStatus(second), 6);
        QCOMPARE(h.stock(e.qa, e.product), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE location_id=%1 AND cause=1 AND cause_id=%2")
                              .arg(e.a).arg(second)).toInt(), 2);
        // then deleted: the page closes and the shipment is gone
        QVERIFY(h.visible("deletebutton"));
        const int depth = h.f.depth();
        h.f.click(h.control("deletebutton"));
        ShellFixture::click(h.control("deletepopup"), "confirmed");
        QTRY_COMPARE(h.f.depth(), depth - 1);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM shipments WHERE shipment_id=%1").arg(second)).toInt(), 1);
        QCOMPARE(h.stock(e.qa, e.product), 2);
    }

    // A failed status change says why and shows the stored status again.
    void failedStatusChangeReloads()
    {
        const Ends e = h.makeEnds(0, 5);
        const int id = h.makeShipment(e.a, e.b, 1, e.product, 0);
        h.at(e.a);
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        h.f.click(h.control("packedbutton"));
        ShellFixture::click(h.control("packedpopup"), "confirmed");
        QCOMPARE(h.alert(), QString("A shipment must contain products"));
        QCOMPARE(h.f.loadingMessage(), QString());
        QCOMPARE(h.shipmentStatus(id), 1);
        QCOMPARE(h.control("field_status")->property("fieldvalue").toString(), QString("Packing"));
        QVERIFY(h.visible("packedbutton"));
        QVERIFY(!h.visible("shippedbutton"));
        QVERIFY(!h.visible("packedpopup"));
    }

    // The reference typed, then replaced by a barcode; the carrier typed;
    // a reference that another shipment holds is refused.
    void referenceForm()
    {
        const Ends e = h.makeEnds(0, 0);
        const int id = h.makeShipment(e.a, e.b, 2, e.product, 1, "");
        h.makeShipment(e.b, e.a, 6, e.product, 1, "DUP-REF");
        h.at(e.a);
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        h.f.click(h.control("carrierbutton"));
        QVERIFY(h.waitFor("FormShipmentReference"));
        QCOMPARE(h.reader()->property("mode").toInt(), 4);
        h.control("referencefield")->setProperty("text", "TYPED");
        QCOMPARE(h.eval("title").toString(), QString("TYPED"));
        HandheldSim::scanBarcode(h.reader(), "DUP-REF");
        QCOMPARE(h.control("referencefield")->property("text").toString(), QString("DUP-REF"));
        h.control("currenttextvalue")->setProperty("text", "Parcel Express");
        QCOMPARE(h.eval("carrier").toString(), QString("Parcel Express"));
        h.f.click(h.control("savebutton"));
        QCOMPARE(h.alert(), QString("A shipment with this reference number already exists"));
        QCOMPARE(h.f.currentName(), QString("FormShipmentReference"));
        h.clearAlert();
        HandheldSim::scanBarcode(h.reader(), QStringLiteral("REF-%1").arg(id));
        h.f.click(h.control("savebutton"));
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        QCOMPARE(scalar(QStringLiteral("SELECT title || '|' || carrier FROM shipments WHERE shipment_id=%1").arg(id)).toString(),
                 QStringLiteral("REF-%1|Parcel Express").arg(id));
        QCOMPARE(h.control("field_carrier")->property("fieldvalue").toString(), QString("Parcel Express"));
        QCOMPARE(h.shipmentStatus(id), 2); // no status change
        // the carrier is offered to later shipments, whatever the case typed
        h.f.click(h.control("carrierbutton"));
        QVERIFY(h.waitFor("FormShipmentReference"));
        h.control("currenttextvalue")->setProperty("text", "parcel");
        QTRY_VERIFY(h.control("textoptionlist")->property("visible").toBool());
        h.control("currenttextvalue")->setProperty("text", "nothing like it");
        QVERIFY(!h.control("textoptionlist")->property("visible").toBool());
    }



    // Pictures of the goods-in list, a filled form and the details page.
    void screenshots()
    {
        const Ends e = h.makeEnds(3, 3);
        h.makeShipment(e.b, e.a, 3, e.product, 4, "SHOT-IN-1");
        const int id = h.makeShipment(e.b, e.a, 4, e.product, 2, "SHOT-IN-2");
        h.at(e.a);
        h.loadSection("PageGoodsInboundHome.qml");
        QVERIFY(h.waitForDocument("PageGoodsInboundHome"));
        ShellFixture::shoot(h.f.window(), "handheld-goods-in", ShellFixture::Still);
        h.popToBottom();
        newShipment(false);
        pick(false, QString("Goods Store %1").arg(h.batch));
        h.reader()->setEpcs(e.epcs);
        QTRY_COMPARE(total(), 3);
        ShellFixture::shoot(h.f.window(), "handheld-shipment-form", ShellFixture::Still);
        h.popToBottom();
        h.push("PageShipmentDetails.qml", {{"shipment_id", id}});
        QVERIFY(h.waitForDocument("PageShipmentDetails"));
        ShellFixture::shoot(h.f.window(), "handheld-shipment-details", ShellFixture::Still);
    }


    // The whole way with the local server: a new goods-in shipment saved,
    // synchronised, and shown on its details page under its stored id.
    void saveAndSyncWithServer()
    {
        const Ends e = h.makeEnds(2, 0);
        h.at(e.a);
        newShipment(true);
        pick(true, QString("Goods Store %1").arg(h.batch));
        h.reader()->setEpcs(e.epcs);
        QTRY_COMPARE(total(), 2);
        h.holdSyncs(false);
        h.f.click(h.control("savebutton"));
        QCOMPARE(h.alert(), QString());
        QVERIFY(h.waitForDocument("PageShipmentDetails", 90000));
        QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 90000));
        const int id = h.eval("shipment_id").toInt();
        QVERIFY(id > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT recipient FROM shipments WHERE shipment_id=%1").arg(id)).toInt(), e.a);
        QCOMPARE(h.control("field_total")->property("fieldvalue").toString(), QString("2"));
        h.holdSyncs(true);
    }
};

RAVEL_TEST_MAIN(TestShipmentPages)
#include "tst_shipmentpages.moc"
