// The small handheld shipment and transfer elements on probe pages of the
// handheld window: stage indicator, swipeable quantity row, fulfilment row,
// carrier picker, status picker, stock-by-shipment popup, the shipments tab
// page and the manual add page with a host's objects.

#include "app/appsettings.h"
#include "handheldpages.h"
#include "models/products/productlistsettings.h"

#include <QApplication>
#include <memory>

using namespace HandheldPages;

// Checks small QML elements one at a time by building a page around each from a string of QML. A
// test stores the rows or settings the element reads, pushes the page, drives it by taps, clicks
// or property writes, then compares the properties of items found by objectName. The order
// matters: rows written after a page is up are not counted on to reach it, so tests push a fresh
// page after inserting. The database is made once and shared, so tests that count rows empty their
// tables first. Warnings are checked after each test.
class TestTransferElements : public QObject, public ProbeSession
{
    Q_OBJECT


    // Pushes a page made of `body` (QML inside an Item filling the page).
    QQuickItem *page(const QByteArray &body)
    {
        // The body lands directly inside the root Item, so it may declare properties as well as
        // children. The row tests use this to supply `model` by name, as a view would do for its
        // delegate.
        return pushProbe("import QtQuick 2.7\nimport com.merovant.ravel 1.0\nimport \"qrc:/UI/mobile\"\nItem {\n"
                         "width: approot.width; height: approot.height\n" + body + "\n}\n");
    }

    // A tap at the middle of an item.
    void tap(QObject *o)
    {
        // A failed QVERIFY in this helper returns from tap() only. The calling test is marked as
        // failed but carries on with its next line.
        auto *item = qobject_cast<QQuickItem *>(o);
        QVERIFY(item);
        // The mouse event needs window coordinates, while width and height are the item's own. A
        // 40 by 20 item at scene position (100, 50) is pressed at (120, 60).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    // Walks the visual children depth first, in childItems() order, so delegates of a Repeater
    // come out in model order and can be compared by index. The root itself is not tested, and a
    // null root gives an empty list.
    QList<QQuickItem *> all(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        if (!root)
            return out;
        for (QQuickItem *c : root->childItems()) {
            if (c->objectName() == name)
                out << c;
            // The search goes on below a match too, so an item nested in another of the same name
            // is also found.
            out << all(c, name);
        }
        return out;
    }
    // Looks at direct children only and returns their texts in child order, so the order of lines
    // is checked along with their content.
    QStringList shownTexts(QQuickItem *root)
    {
        QStringList out;
        if (!root)
            return out;
        for (QQuickItem *c : root->childItems()) {
            // Having both `text` and `wrapMode` picks out text items; a button has the first but
            // not the second. isVisible() also takes the ancestors into account, so a hidden
            // parent gives an empty list.
            if (c->isVisible() && c->metaObject()->indexOfProperty("text") >= 0 && c->metaObject()->indexOfProperty("wrapMode") >= 0)
                out << c->property("text").toString();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // On failure this returns before the probes are started.
        QVERIFY(TestEnv::createDatabase());
        startProbes();
    }

    // QtTest calls this after every data row as well, so a warning is tied to the row that ran
    // last.
    void cleanup() { checkWarnings(); }

    void cleanupTestCase() { stopProbes(); }

    // Finished, current and coming stages.
    void stageIndicator_data()
    {
        // Each string holds one character per stage. "gog" with "x--" means stage 0 is grey and
        // ticked, stage 1 is orange, and stage 2 is grey without a tick.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("circles"); // o orange, g light grey
        QTest::addColumn<QString>("checks");  // x shown
        QTest::newRow("first") << 0 << "ogg" << "---";
        QTest::newRow("second") << 1 << "gog" << "x--";
        // Index 3 lies one past the last stage, 2: every stage is finished and none is current.
        // With -1 none is finished or current.
        QTest::newRow("past the end") << 3 << "ggg" << "xxx";
        QTest::newRow("negative") << -1 << "ggg" << "---";
    }

    void stageIndicator()
    {
        QFETCH(int, current);
        QFETCH(QString, circles);
        QFETCH(QString, checks);
        // The index is written into the QML text, so the element has it from creation and not
        // through a later change.
        QQuickItem *p = page(QByteArray("ElementStageIndicator { objectName: \"stages\"; width: 300; "
                                        "model: [\"Select Products\", \"Choose Store\", \"Send Request\"]; currentIndex: ")
                             + QByteArray::number(current) + " }");
        QVERIFY(p);
        const QList<QQuickItem *> dots = all(p, "circle");
        const QList<QQuickItem *> marks = all(p, "stagecheck");
        const QList<QQuickItem *> names = all(p, "stagename");
        QCOMPARE(dots.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dots[i]->property("color").value<QColor>(), QColor(circles[i] == 'o' ? "orange" : "lightgrey"));
            QCOMPARE(marks[i]->isVisible(), checks[i] == 'x');
            // The name's colour follows the tick, not the circle: the current stage keeps a black
            // name like the coming ones. For index 1 the names are grey, black, black.
            QCOMPARE(names[i]->property("color").value<QColor>(), QColor(checks[i] == 'x' ? "grey" : "black"));
        }
        // The delegates may be gone once the model changes, so the pointers in dots, marks and
        // names are not used again and all() searches afresh.
        in("stages")->setProperty("model", QVariantList());
        QCoreApplication::processEvents();
        QCOMPARE(all(p, "circle").size(), 0);
    }

    // Which field lines the swipeable row shows, and its badge.
    void swipeableRow_data()
    {
        QTest::addColumn<bool>("fieldnames");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("names, empties") << true << true << QStringList{"Title: Red", "GTIN: 0", "SKU: "};
        QTest::newRow("values only") << false << true << QStringList{"Red", "0", ""};
        // A numeric 0 in gtin counts as empty here, just like the empty sku, so only the title is
        // left.
        QTest::newRow("no empties") << true << false << QStringList{"Title: Red"};
    }

    void swipeableRow()
    {
        QFETCH(bool, fieldnames);
        QFETCH(bool, empty);
        QFETCH(QStringList, lines);
        // This settings object outlives the page, so both values are set before the page is made
        // and put back at the end for later tests.
        ProductListSettings *settings = f.settings()->productlistsettings();
        settings->setShowFieldnames(fieldnames);
        settings->setShowEmpty(empty);
        QQuickItem *p = page("property var model: ({ title: \"Red\", gtin: 0, sku: \"\", quantity: 4 })\n"
                             "DelegateProductQuantitySwipeable { objectName: \"row\"; width: 400; quantitytext: \"0\"; "
                             "roleList: [{field: \"quantity\", title: \"Quantity\"}, {field: \"imagesmall\", title: \"Image\"}, "
                             "{field: \"title\", title: \"Title\"}, {field: \"gtin\", title: \"GTIN\"}, {field: \"sku\", title: \"SKU\"}] }");
        QVERIFY(p);
        // quantity and imagesmall are in roleList but add no text line; the other three come in
        // roleList order.
        QCOMPARE(shownTexts(qobject_cast<QQuickItem *>(in("content"))), lines);
        // "0" is a quantity to show; no image says so on white
        QVERIFY(in("quantityrow")->property("visible").toBool());
        QVERIFY(!in("pairrow")->property("visible").toBool());
        QCOMPARE(in("imagestate")->property("text").toString(), QString("No Image"));
        auto *wrapper = qobject_cast<QQuickItem *>(in("imagewrapper"));
        QCOMPARE(wrapper->height(), wrapper->width() / 2);
        // An earlier failed compare skips this reset, but each row of this test sets both values
        // itself.
        settings->setShowFieldnames(true);
        settings->setShowEmpty(true);
    }

    // The fulfilment row's lines and badge.
    void fulfilmentRow()
    {
        QQuickItem *p = page("property var model: ({ title: \"North\", address1: \"1 Road\", address2: \"\", city: \"Leeds\", "
                             "county: \"\", country: \"\", postcode: \"\", locationmatches: 3, desiredtotal: 5, availability: \"60%\" })\n"
                             "Item { width: 400; height: 200; DelegateLocationFulfilment { objectName: \"row\" } }");
        QVERIFY(p);
        QObject *row = in("row");
        // The model matches 3 of 5 wanted, hence 60%. The percentage is supplied ready-made by the
        // model, and the row adds only the brackets.
        QCOMPARE(in("badge")->property("color").value<QColor>(), QColor("orange"));
        QCOMPARE(in("matches")->property("text").toString(), QString("3"));
        QCOMPARE(in("desired")->property("text").toString(), QString("5"));
        QCOMPARE(in("availability")->property("text").toString(), QString("(60%)"));
        // Counts the visible text items beside the title. Four of the seven fields (address2,
        // county, country and postcode) are empty and must take no line, which leaves 3.
        int shown = 0;
        for (QQuickItem *c : qobject_cast<QQuickItem *>(in("locationtitle"))->parentItem()->childItems())
            shown += c->isVisible() && c->metaObject()->indexOfProperty("text") >= 0 ? 1 : 0;
        QCOMPARE(shown, 3); // title, address1, city
        Q_UNUSED(row);
    }

    // Known carriers offered while typing; any text accepted.
    void carrierPicker()
    {
        // Carriers are offered from stored shipments, so the table has to be empty for the first
        // half of the test.
        QVERIFY(exec("DELETE FROM shipments"));
        QQuickItem *p = page("ElementShipmentCarrierPicker { objectName: \"picker\" }");
        QObject *picker = in("picker");
        QObject *list = in("textoptionlist");
        // no carrier stored: the button still opens an empty list
        tap(in("dropdown"));
        QCOMPARE(picker->property("state").toString(), QString("SHOWOPTIONS"));
        QCOMPARE(list->property("count").toInt(), 0);
        tap(in("dropdown"));
        QCOMPARE(picker->property("state").toString(), QString("HIDEOPTIONS"));
        // Four shipments, but three options are expected below: the two spellings of the parcel
        // carrier count separately and the empty carrier is left out.
        QVERIFY(exec("INSERT INTO shipments (carrier, status) VALUES ('PARCEL EXPRESS', 0), ('Road Freight', 1), "
                     "('parcel express', 0), ('', 0)"));
        // A second page is pushed so that the picker loads the new rows. The picker and list
        // pointers belong to the first page and must be looked up again.
        p = page("ElementShipmentCarrierPicker { objectName: \"picker\"; existingvalue: \"Road Freight\"; carrier: \"Road Freight\" }");
        picker = in("picker");
        list = in("textoptionlist");
        QObject *input = in("currenttextvalue");
        input->setProperty("text", "");
        QCOMPARE(picker->property("state").toString(), QString("SHOWOPTIONS"));
        QCOMPARE(list->property("count").toInt(), 3);
        // "xpre" sits in the middle of both "PARCEL EXPRESS" and "parcel express", so the filter
        // matches any part of the name and ignores case.
        input->setProperty("text", "xpre");
        QCOMPARE(list->property("count").toInt(), 2);
        // With no match the list closes by itself, yet the typed text still becomes the carrier.
        input->setProperty("text", "Nobody Carries");
        QCOMPARE(picker->property("state").toString(), QString("HIDEOPTIONS"));
        QCOMPARE(picker->property("carrier").toString(), QString("Nobody Carries"));
        Q_UNUSED(p);
    }

    // The first status by ordering is chosen at completion; a tap chooses.
    void statusPicker()
    {
        QVERIFY(exec("DELETE FROM shipmentstatuses"));
        page("ElementShipmentStatusPicker { objectName: \"picker\"; shipmentstatus_id: 4 }");
        QCOMPARE(in("picker")->property("shipmentstatus_id").toInt(), 4); // no first status: kept
        // Id order and `ordering` differ on purpose: Packing has id 1 but comes last with 9, while
        // Packed has id 2 and comes first with 1.
        QVERIFY(exec("INSERT INTO shipmentstatuses (shipmentstatus_id, title, ordering) VALUES (1, 'Packing', 9), "
                     "(2, 'Packed', 1), (3, 'Shipped', 2), (4, 'Delivered', 3), (5, 'Checked In', 4), (6, 'Cancelled', 5), "
                     "(7, 'Missing', 6), (8, 'Returned', 7), (9, 'Partial Check In', 8)"));
        QQuickItem *p = page("ElementShipmentStatusPicker { objectName: \"picker\"; shipmentstatus_id: 4 }");
        QObject *picker = in("picker");
        // The 4 given at creation is replaced by 2, the status with the lowest ordering. Choosing
        // by lowest id would give 1, Packing.
        QCOMPARE(picker->property("shipmentstatus_id").toInt(), 2);
        QCOMPARE(picker->property("title").toString(), QString("Packed"));
        QCOMPARE(in("currentshipmentstatus")->property("text").toString(), QString("Packed"));
        tap(in("dropbutton"));
        QVERIFY(in("dropdownoptions")->property("visible").toBool());
        auto *box = qobject_cast<QQuickItem *>(in("currentshipmentstatus"))->parentItem();
        // Nine statuses are stored, but the open list is only five rows high; the rest are reached
        // by scrolling.
        QCOMPARE(in("dropdownoptions")->property("height").toReal(), 5 * box->height());
        QList<QQuickItem *> options;
        // The content item can hold more than delegates, so rows are recognised by their clicked()
        // signal. A view makes only the delegates it needs, hence the check for at least three
        // instead of nine.
        for (QQuickItem *c : qvariant_cast<QQuickItem *>(in("droplist")->property("contentItem"))->childItems())
            if (c->metaObject()->indexOfSignal("clicked()") >= 0)
                options << c;
        QVERIFY(options.size() >= 3);
        // The third option by ordering is Packed, Shipped, then Delivered, whose id is 4.
        ShellFixture::click(options[2]);
        QCOMPARE(picker->property("shipmentstatus_id").toInt(), 4);
        QCOMPARE(picker->property("title").toString(), QString("Delivered"));
        QVERIFY(!in("dropdownoptions")->property("visible").toBool());
        Q_UNUSED(p);
    }

    // One product's stock in transit, and the totals row.
    void stockByShipment()
    {
        QVERIFY(exec("DELETE FROM shipments"));
        QVERIFY(exec("DELETE FROM shipmenthistory"));
        QVERIFY(exec("INSERT INTO locations (location_id, title, status) VALUES (501, 'From', 0), (502, 'To', 0)"));
        // (status, quantity): listed only at 2, 3 and 4 with a quantity
        const QList<QPair<int, int>> rows = {{1, 5}, {2, 3}, {3, 4}, {4, 0}, {5, 7}, {6, 9}, {4, 2}};
        int n = 0;
        for (const auto &r : rows) {
            ++n;
            // Row n becomes shipment n with quantity set 600 + n, so the third row is shipment 3
            // with set 603.
            const int set = 600 + n;
            QVERIFY(exec(QStringLiteral("INSERT INTO quantities (quantity_id) VALUES (%1)").arg(set)));
            QVERIFY(exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, 77, %2)")
                             .arg(set).arg(r.second)));
            // n also fills the day of the month after a fixed zero, so this pattern works for at
            // most nine rows.
            QVERIFY(exec(QStringLiteral("INSERT INTO shipments (shipment_id, title, sender, recipient, quantity_id, created, status) "
                                        "VALUES (%1, 'S%1', 501, 502, %2, '2026-01-0%1 10:00:00', 0)").arg(n).arg(set)));
            // The status that decides is this history entry. The shipment's own status is 0 in all
            // seven rows.
            QVERIFY(exec(QStringLiteral("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES (%1, %2, '2026-01-01')")
                             .arg(n).arg(r.first)));
        }
        page("ElementPopupStockByShipment { objectName: \"stock\" }");
        QObject *popup = in("stock");
        QVERIFY(!popup->property("visible").toBool());
        popup->setProperty("product_id", 77);
        QTRY_VERIFY(popup->property("visible").toBool());
        QObject *list = in("stocklist");
        // Three shipments plus the totals row.
        QTRY_COMPARE(list->property("count").toInt(), 4);
        QStringList values;
        for (QQuickItem *c : qvariant_cast<QQuickItem *>(list->property("contentItem"))->childItems())
            if (c->metaObject()->indexOfProperty("fieldvalue") >= 0)
                values << c->property("fieldvalue").toString();
        // Sorting makes the compare independent of the order in which the delegates were made. "<"
        // sorts after the digits, so the bold total ends up last: 3 + 4 + 2 = 9.
        values.sort();
        QCOMPARE(values, (QStringList{"2", "3", "4", "<b>9</b>"}));
        ShellFixture::click(in("stockbyshipmentdone"));
        // Closing must set the id back to 0. Writing 77 over 77 would be no change to the
        // property, and the popup would not open a second time.
        QCOMPARE(popup->property("product_id").toInt(), 0);
        QTRY_VERIFY(!popup->property("visible").toBool());
        // the same product opens it again
        popup->setProperty("product_id", 77);
        QTRY_VERIFY(popup->property("visible").toBool());
    }

    // Tabs follow swipes and the other way round; refresh() reaches both.
    void shipmentsTabs()
    {
        f.push(QUrl("qrc:/UI/mobile/PageShipmentsHome.qml"), QVariantMap());
        QObject *bar = in("bar");
        QObject *swipe = in("swipe");
        QCOMPARE(bar->property("currentIndex").toInt(), 0);
        swipe->setProperty("currentIndex", 1);
        QCOMPARE(bar->property("currentIndex").toInt(), 1);
        // Writing the other side second also shows that the first write did not break the link
        // between the two.
        bar->setProperty("currentIndex", 0);
        QCOMPARE(swipe->property("currentIndex").toInt(), 0);
        QVERIFY(in("goodsin") && in("goodsout"));
        // Nothing is compared after the call; the warning check in cleanup() is what follows it.
        QMetaObject::invokeMethod(f.current(), "refresh");
    }

    // Picks raise a product by one and empty the search; "Save" leaves
    // the page before the shipment saves.
    void manualAdd()
    {
        QVERIFY(exec("INSERT INTO products (product_id, title, status) VALUES (88, 'Hand Product', 0)"));
        // The loaded page finds `shipments` and `products` by name in the scope of the Loader, so
        // the probe plays the host. The search function stands in for a real query: any text gives
        // product 88, and an empty text gives no rows.
        QQuickItem *p = page(
            "property QtObject shipments: QtObject { property var activeShipment: table }\n"
            "property var products: ListModel {\n"
            "  property var roleList: [{field: \"title\", title: \"Title\"}]\n"
            "  property string searched: \"none\"\n"
            "  function search(text) { searched = text; clear(); if (text !== \"\") append({product_id: 88, title: \"Hand Product\", imagesmall: \"\"}) }\n"
            "}\n"
            "ProductQuantityTableModel { id: table; objectName: \"table\" }\n"
            "Loader { anchors.fill: parent; source: \"qrc:/UI/mobile/ManualAddShipmentProducts.qml\" }");
        QVERIFY(p);
        QObject *table = in("table");
        QObject *search = in("productsearch");
        QVERIFY(search);
        QVERIFY(!in("suggestions")->property("visible").toBool());
        search->setProperty("text", "Hand");
        QVERIFY(in("suggestions")->property("visible").toBool());
        QObject *row = nullptr;
        // The view may make its delegate some time after the model gets its row, so the lookup is
        // repeated until a clickable child appears.
        QTRY_VERIFY([&] {
            for (QQuickItem *c : qvariant_cast<QQuickItem *>(in("suggestions")->property("contentItem"))->childItems())
                if (c->metaObject()->indexOfSignal("clicked()") >= 0)
                    row = c;
            return row != nullptr;
        }());
        ShellFixture::click(row);
        QCOMPARE(search->property("text").toString(), QString());
        int quantity = 0;
        // Read from the host's own table, which shows that the pick went into the active shipment
        // and not into a copy held by the page.
        QMetaObject::invokeMethod(table, "getQuantity", Q_RETURN_ARG(int, quantity), Q_ARG(int, 88));
        QCOMPARE(quantity, 1);
        ShellFixture::click(in("clearbutton"));
        QMetaObject::invokeMethod(table, "getQuantity", Q_RETURN_ARG(int, quantity), Q_ARG(int, 88));
        QCOMPARE(quantity, 0);
        // Clearing empties the shipment but stays on the page: the probe page is still on top of
        // the bottom one.
        QCOMPARE(f.depth(), 2);
    }
};

RAVEL_TEST_MAIN(TestTransferElements)
#include "tst_transferelements.moc"
