// The shipment pages in the desktop window: the goods-in and goods-out
// lists, the shipment form and the details page that takes a shipment
// through its statuses, checked against the database after each step; the
// status picker, the manual add page and the row elements. Saves
// screenshots of the goods-in list, the form and the details page.

#include "shell/shipmentpages/movementpages.h"

#include "common/picturepeak.h"

#include "app/tableexport.h"
#include "labels/printerwidget.h"
#include "models/movements/shipmentmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "readers/ravelcontroller.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <memory>
#include <time.h>

using namespace MovementsFixture;

namespace {

// Warnings that name one of the documents below. cleanup() takes them after each test and fails
// the test if there are any; taking them also empties the capture, so one test's warnings are not
// charged to the next.
std::unique_ptr<LogCapture> g_warnings;

// Only warnings that name one of these entries can fail a test, so a document added to these pages
// has to be added here to be watched.
const QStringList kDocuments{"PageGoodsInboundHome.qml",   "PageGoodsOutboundHome.qml", "PageShipmentsHome.qml",
                             "ShipmentsDelegate.qml",      "FormShipment",              "PageShipmentDetails",
                             "DelegateShipmentHistory.qml", "ElementShipmentStatusPicker.qml",
                             "ManualAddShipmentProducts.qml", "ProductDelegateEditQuantity.qml",
                             "ReplenishmentDelegate.qml"};

// A shipment from Shop (1) to Store (2) holding the tags, saved at Packing
// and then taken one status at a time up to `status` (at most 5).
int makeShipment(int status, const QString &title = QStringLiteral("S-1"), const QStringList &tags = {"E1"})
{
    ShipmentModel m;
    m.setSender(1);
    m.setRecipient(2);
    m.setTitle(title);
    m.setShipmentstatus_id(1);
    m.quantities()->addTags(tags);
    m.save();
    // Status 3, for example, is saved as 1, then 2, then 3, so stock moves as it does through the
    // pages: out of the sender at 2 and into the recipient at 5. A larger argument stops at 5; the
    // statuses above that are set with forceStatus().
    for (int s = 2; s <= qMin(status, 5); ++s) {
        m.setShipmentstatus_id(s);
        m.save();
    }
    return m.shipment_id();
}

// Makes a status the latest of a shipment without moving stock.
void forceStatus(int shipment_id, int status)
{
    // The far-off date sorts after the rows the model writes with the present time, so this status
    // counts as the latest. Only the history gets a row, which is why no stock moves.
    QVERIFY(exec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES (?, ?, ?)",
                 {shipment_id, status, QStringLiteral("2999-01-01 00:00:00")}));
}

QString latestStatus(int shipment_id)
{
    // Rows with the same created value are told apart by the higher history id, so two steps saved
    // at the same moment still give the later one.
    return SqlTest::scalar(QStringLiteral("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=%1 "
                               "ORDER BY created DESC, shipmenthistory_id DESC LIMIT 1").arg(shipment_id)).toString();
}

// Stand-ins for the objects the manual add page finds in its context.
class FakeShipment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList tempproducts READ tempproducts NOTIFY tempproductsChanged)
public:
    // Product id to quantity. A product whose count has fallen to 0 keeps its key, and so its row
    // in tempproducts, until clearQuantities() runs.
    QMap<int, int> counts;
    int saves = 0;
    // Built anew from counts on each read, in order of product id. The quantity is not part of an
    // entry; a row has to ask getQuantity() for it.
    QVariantList tempproducts() const
    {
        QVariantList out;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            out << QVariantMap{{"product_id", it.key()}, {"category", "Frames"},
                               {"title", QStringLiteral("Product %1").arg(it.key())}, {"brand", "Acme"}, {"image", ""}};
        return out;
    }
    Q_INVOKABLE void clearQuantities() { counts.clear(); emit tempproductsChanged(); }
    Q_INVOKABLE void save() { ++saves; }
    Q_INVOKABLE void increaseQuantity(int id) { counts[id]++; emit tempproductsChanged(); }
    Q_INVOKABLE void decreaseQuantity(int id)
    {
        // value() does not insert an unknown id, and the test keeps a count from going below 0.
        // The entries of tempproducts hold no quantity, so a decrease leaves that list as it was
        // and no change is signalled.
        if (counts.value(id) > 0)
            counts[id]--;
    }
    Q_INVOKABLE int getQuantity(int id) { return counts.value(id); }
signals:
    void tempproductsChanged();
};

class FakeShipments : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *activeShipment READ activeShipment CONSTANT)
public:
    // Held by value and handed out by address, so this object must outlive the page that uses it.
    // The same holds for FakeLocations below.
    FakeShipment shipment;
    QObject *activeShipment() { return &shipment; }
};

class FakeProducts : public QStandardItemModel
{
    Q_OBJECT
public:
    QStringList searches;
    // The numbers must match those search() passes to setData(); the page reaches the values by
    // these names only.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole + 1, "product_id"}, {Qt::UserRole + 2, "category"}, {Qt::UserRole + 3, "title"},
                {Qt::UserRole + 4, "brand"}, {Qt::UserRole + 5, "image"}};
    }
    Q_INVOKABLE void search(const QString &text)
    {
        // Each call is recorded, the ones with empty text included, because manualAddPage()
        // compares the exact sequence. Empty text leaves the model without rows; other text gives
        // one row, for product 5, whatever was typed.
        searches << text;
        clear();
        if (text.isEmpty())
            return;
        auto *row = new QStandardItem;
        row->setData(5, Qt::UserRole + 1);
        row->setData("Frames", Qt::UserRole + 2);
        row->setData("Found " + text, Qt::UserRole + 3);
        row->setData("Acme", Qt::UserRole + 4);
        row->setData("", Qt::UserRole + 5);
        // The model takes ownership of the item, so the next clear() deletes it.
        appendRow(row);
    }
};

class FakeAreas : public QObject
{
    Q_OBJECT
public:
    QList<int> loads;
    Q_INVOKABLE void load(int location_id) { loads << location_id; }
};

class FakeLocation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id CONSTANT)
public:
    // manualAddPage() expects this id in FakeAreas::loads once the page has saved.
    int location_id() const { return 3; }
};

class FakeLocations : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *activeLocation READ activeLocation CONSTANT)
public:
    FakeLocation location;
    QObject *activeLocation() { return &location; }
};

} // namespace

// The tests count on the same starting data. Location 1 is Shop, with five of product 1 and three
// of product 2; location 2 is Store, with one of product 1. Tags E1 and E2 belong to product 1 and
// E3 to product 2. Stock and quantities are written as product:quantity, so "1:5" means five of
// product 1.
class TestShipmentPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Built from f, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    MovementPages::Pages p{f};
    // Made anew in init() and dropped in cleanup(), so posts are counted for one test at a time.
    std::unique_ptr<LogCapture> m_posts;
    // Reading the count also empties the capture, so each call gives the posts since the last
    // call. That is why the loop over the statuses expects 1 after each step and not a growing
    // number.
    int syncs() const { return m_posts->take().size(); }

    QString m_exportName;

    void openList(bool inbound)
    {
        // Loads the main window again, so a test can call this or the other open helpers several
        // times and start from a new page stack. The objectName passed with the page is what
        // currentName() reports.
        QVERIFY(f.loadMain());
        p.push(inbound ? "PageGoodsInboundHome.qml" : "PageGoodsOutboundHome.qml",
               {{"objectName", inbound ? "PageGoodsInboundHome" : "PageGoodsOutboundHome"}});
        QCOMPARE(f.currentName(), QString(inbound ? "PageGoodsInboundHome" : "PageGoodsOutboundHome"));
    }

    // The direction decides which right applies to the page, goods in or goods out;
    // writeRightOfTheDirection() covers both.
    void openDetails(int shipment_id, int direction = ShipmentModel::Outbound)
    {
        QVERIFY(f.loadMain());
        p.push("PageShipmentDetails.qml",
               {{"objectName", "PageShipmentDetails"}, {"direction", direction}, {"shipment_id", shipment_id}});
        QCOMPARE(f.currentName(), QString("PageShipmentDetails"));
    }

    void openForm(const QVariantMap &properties)
    {
        QVERIFY(f.loadMain());
        QVariantMap all = properties;
        all.insert("objectName", "FormShipment");
        p.push("FormShipment.qml", all);
        QCOMPARE(f.currentName(), QString("FormShipment"));
        // Lets work queued while the form was opening run before the test changes any of its
        // fields.
        QCoreApplication::processEvents();
    }

    QAbstractItemModel *quantities() const
    {
        // The model belongs to the page now shown, so it has to be fetched again after another
        // page is opened.
        return qvariant_cast<QAbstractItemModel *>(p.page()->property("quantities"));
    }

    int rows(const char *model) const { return p.eval(QStringLiteral("%1.rowCount()").arg(model)).toInt(); }

    // Which of the header buttons are shown, by their first letters.
    QString buttons() const
    {
        // The names come out in the order of the list below, not in their order on the screen, and
        // without "button". Expected strings must keep that order: a cancelled shipment gives
        // "delete back home".
        QStringList shown;
        for (const char *b : {"packedbutton", "shippedbutton", "deliveredbutton", "checkedinbutton", "cancelbutton",
                              "deletebutton", "printbutton", "exportbutton", "editbutton", "backbutton", "homebutton"})
            if (p.shown(b))
                shown << QString::fromLatin1(b).remove("button");
        return shown.join(' ');
    }

    QString orangeMarkers() const
    {
        // Gives "3" for a shipped shipment. Statuses 6 to 9 have no marker of their own, so they
        // are expected to give an empty string.
        QStringList out;
        for (int i = 1; i <= 5; ++i) {
            QObject *m = p.item(QStringLiteral("marker%1").arg(i).toLatin1().constData());
            if (m && m->property("color").value<QColor>() == QColor("orange"))
                out << QString::number(i);
        }
        return out.join(' ');
    }

private slots:
    // A shipment's rows show a costly picture at their shown size.
    void detailsPictureCost_data() { PicturePeak::addRows(); }
    void detailsPictureCost()
    {
        // Static, so the directory and its picture outlive a single data row; a local one would be
        // deleted at the end of the row.
        static QTemporaryDir dir;
        const QString path = PicturePeak::file(dir.path());
        QVERIFY(!path.isEmpty());
        // Every product gets the picture, so the shipment's row shows it whichever tag the
        // shipment holds.
        QVERIFY(exec("UPDATE products SET image = ?", {QUrl::fromLocalFile(path).toString()}));
        const int shipment = makeShipment(1);
        // The page does not exist until the first function has run, so the second looks it up when
        // called and not beforehand.
        PicturePeak::check([&] { openDetails(shipment); }, [this] { return PicturePeak::gated(p.page()); });
    }

    void initTestCase()
    {
        // dates must survive an edit away from UTC
        qputenv("TZ", "Pacific/Auckland");
        // Makes the C library take up the new zone. It is done before the database and the window
        // exist, so that none of their times are converted in the machine's own zone.
        tzset();
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        MovementPages::holdSyncs(f.settings());
        // Takes the place of the save dialog, which would wait for a user, and keeps the proposed
        // file name for exportName(). The function captures this object, so cleanupTestCase()
        // removes it again.
        TableExport::setSaveDialog([this](const QString &, const QString &name, const QString &) {
            m_exportName = name;
            return QString();
        });
        // Started after setUp(), so warnings given while the fixture is built do not count against
        // the first test.
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    void init()
    {
        QVERIFY(fresh(f.settings()));
        MovementPages::holdSyncs(f.settings());
        // Set again for each test, because writeRightOfTheDirection() changes the rights from row
        // to row.
        MovementPages::setRights("write");
        // An empty scan list keeps tags of the last test from being counted by the next form. The
        // capture of posts starts after this, so the preparation itself is not counted.
        f.reader()->setEpcs({});
        m_posts = std::make_unique<LogCapture>(MovementPages::syncPosts, false);
    }

    void cleanup()
    {
        // The window is closed before the warnings are taken, so those given while its pages are
        // torn down fail the test as well.
        f.closeMain();
        m_posts.reset();
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        TableExport::setSaveDialog({});
        g_warnings.reset();
    }

    // From the goods-out list: a scanned shipment saved, then packed,
    // shipped, delivered and checked in, with both locations' stock and
    // history after each step.
    void goodsOutShipmentThroughEveryStatus()
    {
        openList(false);
        QCOMPARE(p.text("hometext"), QString("Home"));
        p.click("newbutton");
        QTRY_VERIFY(p.is("FormShipment"));
        QCOMPARE(p.page()->property("sender").toInt(), 1);
        QCOMPARE(p.text("statustext"), QString("Packing"));
        QCOMPARE(p.text("statusexplanation"), QString("This status indicates the shipment is just being set up"));
        QTRY_COMPARE(p.eval("sendercombo.currentText").toString(), QString("Shop"));
        QCOMPARE(p.eval("recipientcombo.currentIndex").toInt(), -1);

        // The row is looked up by location id, since the order of the list is not fixed here. A
        // combo box emits activated for a user's choice but not when currentIndex is set from
        // code, so the signal is sent by hand.
        const int row = p.eval("recipientsmodel.indexOf(2)").toInt();
        QMetaObject::invokeMethod(p.item("recipientcombo"), "activated", Q_ARG(int, row));
        QCOMPARE(p.page()->property("recipient").toInt(), 2);
        p.item("referencefield")->setProperty("text", "OUT-1");
        f.reader()->setEpcs({"E1", "E3"});
        // Tags that drop out of the reader's list stay counted: after E1 and E3, a list with E1
        // alone still leaves one of each product.
        f.reader()->setEpcs({"E1"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1 2:1"));
        p.click("savebutton");
        QTRY_COMPARE(f.currentName(), QString("PageGoodsOutboundHome"));
        // Going back to the list is a transition, so wait until it has ended before the page is
        // used again.
        QTRY_VERIFY(p.settled());
        QCOMPARE(syncs(), 1);
        const int id = number("SELECT shipment_id FROM shipments WHERE title='OUT-1'");
        QVERIFY(id > 0);
        // The columns of a row come back joined by commas, so sender 1 and recipient 2 read "1,2".
        QCOMPARE(text(QStringLiteral("SELECT sender, recipient FROM shipments WHERE shipment_id=%1").arg(id)),
                 QStringList{"1,2"});
        QCOMPARE(latestStatus(id), QString("1"));
        QCOMPARE(rows("shipmentsmodel"), 1);

        p.eval("pagetable.currentRow = 0; root.openRow(0)");
        QTRY_VERIFY(p.is("PageShipmentDetails"));
        QCOMPARE(p.page()->property("shipment_id").toInt(), id);
        QCOMPARE(p.item("fieldsender")->property("fieldvalue").toString(), QString("Shop"));
        QCOMPARE(p.item("fieldrecipient")->property("fieldvalue").toString(), QString("Store"));

        // One press of a button and the state expected after it. The popup is null where the step
        // is taken at once, without a confirmation.
        struct Step
        {
            const char *button;
            const char *popup;
            int status;
            QStringList shop, store;
            int shopHistory, storeHistory;
            const char *buttons;
        };
        // The rows build on each other and must stay in this order. Packed takes one of each
        // product from the shop, from 1:5 2:3 to 1:4 2:2, and writes the shop's history row.
        // Shipped and Delivered move nothing. Checked In adds both to the store, from 1:1 to 1:2
        // 2:1, and writes the store's history row.
        const Step steps[] = {
            {"packedbutton", "packedpopup", 2, {"1:4", "2:2"}, {"1:1"}, 1, 0, "shipped cancel print export edit back home"},
            {"shippedbutton", nullptr, 3, {"1:4", "2:2"}, {"1:1"}, 1, 0, "delivered cancel print export edit back home"},
            {"deliveredbutton", nullptr, 4, {"1:4", "2:2"}, {"1:1"}, 1, 0, "checkedin print export edit back home"},
            {"checkedinbutton", "checkedinpopup", 5, {"1:4", "2:2"}, {"1:2", "2:1"}, 1, 1, "print export edit back home"},
        };
        for (const Step &s : steps) {
            p.click(s.button);
            if (s.popup)
                p.confirm(s.popup);
            QCOMPARE(latestStatus(id), QString::number(s.status));
            QCOMPARE(p.page()->property("shipmentstatus_id").toInt(), s.status);
            QCOMPARE(orangeMarkers(), QString::number(s.status));
            QCOMPARE(stock(10), s.shop);
            QCOMPARE(stock(20), s.store);
            // Counts only the rows that this shipment caused, so a second row for the same move
            // would show up here.
            QCOMPARE(number("SELECT COUNT(*) FROM locationhistory WHERE location_id=1 AND cause=1 AND cause_id=?", {id}),
                     s.shopHistory);
            QCOMPARE(number("SELECT COUNT(*) FROM locationhistory WHERE location_id=2 AND cause=1 AND cause_id=?", {id}),
                     s.storeHistory);
            QCOMPARE(buttons(), QString::fromLatin1(s.buttons));
            QCOMPARE(p.alert(), QString());
            // Exactly one post for each step; the count was emptied by the check after the first
            // save and by each pass of this loop.
            QCOMPARE(syncs(), 1);
        }
        QCOMPARE(p.item("checkedoutnote")->property("color").value<QColor>(), QColor("green"));
        QCOMPARE(p.item("checkedinnote")->property("color").value<QColor>(), QColor("green"));

        p.click("backbutton");
        QTRY_COMPARE(f.currentName(), QString("PageGoodsOutboundHome"));
        QCOMPARE(rows("shipmentsmodel"), 1);
    }

    // Cancelling after Packed puts the stock back at the sender; deleting
    // the cancelled shipment returns to the list, which no longer has it.
    void cancelAfterPackedThenDelete()
    {
        const int id = makeShipment(2);
        // The shipment holds only E1, so packing it took one of product 1, from 5 to 4, and left
        // product 2 alone. Cancelling has to bring back exactly that one, and the store must not
        // change.
        QCOMPARE(stock(10), (QStringList{"1:4", "2:3"}));
        openList(false);
        QCOMPARE(rows("shipmentsmodel"), 1);
        p.eval("root.openRow(0)");
        QTRY_VERIFY(p.is("PageShipmentDetails"));
        p.click("cancelbutton");
        p.confirm("cancelpopup");
        QCOMPARE(latestStatus(id), QString("6"));
        QCOMPARE(stock(10), (QStringList{"1:5", "2:3"}));
        QCOMPARE(stock(20), QStringList{"1:1"});
        QCOMPARE(buttons(), QString("delete back home"));
        QCOMPARE(orangeMarkers(), QString());
        QCOMPARE(p.item("checkedoutnote")->property("color").value<QColor>(), QColor("green"));
        QVERIFY(!p.shown("cancelpopup"));

        p.click("deletebutton");
        p.confirm("deletepopup");
        // Deleting keeps the row and sets this column to 1. It is not the shipment's status, which
        // is read from shipmenthistory.
        QCOMPARE(number("SELECT status FROM shipments WHERE shipment_id=?", {id}), 1);
        QTRY_COMPARE(f.currentName(), QString("PageGoodsOutboundHome"));
        QCOMPARE(rows("shipmentsmodel"), 0);
    }

    // A refused step leaves the stored status and the page shows it: the
    // next step offered is the one after the stored status.
    void refusedStepShowsTheStoredStatus()
    {
        const int id = makeShipment(1);
        // Takes the products away in the database, before the page opens, so that the page still
        // offers Packed and the refusal comes from the step itself.
        QVERIFY(exec("DELETE FROM quantityproducts WHERE quantity_id=(SELECT quantity_id FROM shipments "
                     "WHERE shipment_id=?)", {id}));
        openDetails(id);
        p.click("packedbutton");
        p.confirm("packedpopup");
        QCOMPARE(p.alert(), QString("A shipment must contain products"));
        // A refused step must also take down the loading message, or the page would stay covered.
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(latestStatus(id), QString("1"));
        QCOMPARE(p.page()->property("shipmentstatus_id").toInt(), 1);
        QCOMPARE(orangeMarkers(), QString("1"));
        QCOMPARE(buttons(), QString("packed cancel print export edit back home"));
        QCOMPARE(stock(10), (QStringList{"1:5", "2:3"}));
        // Still the single row from the first save: the refused step has left no trace in the
        // history, and no sync is posted for it either.
        QCOMPARE(number("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=?", {id}), 1);
        QCOMPARE(syncs(), 0);
    }

    void buttonsAndMarkersByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("orange");
        QTest::addColumn<QString>("title");
        // Statuses 1 to 4 offer the step that follows them. Cancel is offered up to 3 and is gone
        // once the shipment is delivered. Only a cancelled shipment can be deleted, and it offers
        // nothing else but the way back. Statuses 7 to 9 offer neither a step nor a cancel.
        QTest::newRow("1") << 1 << "packed cancel print export edit back home" << "1" << "Packing";
        QTest::newRow("2") << 2 << "shipped cancel print export edit back home" << "2" << "Packed";
        QTest::newRow("3") << 3 << "delivered cancel print export edit back home" << "3" << "Shipped";
        QTest::newRow("4") << 4 << "checkedin print export edit back home" << "4" << "Delivered";
        QTest::newRow("5") << 5 << "print export edit back home" << "5" << "Checked In";
        QTest::newRow("6") << 6 << "delete back home" << "" << "Cancelled";
        QTest::newRow("7") << 7 << "print export edit back home" << "" << "Missing";
        QTest::newRow("8") << 8 << "print export edit back home" << "" << "Returned";
        QTest::newRow("9") << 9 << "print export edit back home" << "" << "Partial Check In";
    }

    void buttonsAndMarkersByStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, buttons);
        QFETCH(QString, orange);
        QFETCH(QString, title);
        const int id = makeShipment(1);
        // makeShipment() cannot go beyond 5, so the status is put in the history directly, for the
        // lower statuses too, which treats all rows alike.
        forceStatus(id, status);
        openDetails(id);
        QCOMPARE(p.item("fieldstatus")->property("fieldvalue").toString(), title);
        // The fetched variable hides the method of the same name, hence this->.
        QCOMPARE(this->buttons(), buttons);
        QCOMPARE(orangeMarkers(), orange);
    }

    // Without the write right of the page's direction the changes are
    // neither offered on the details page nor stored by the form.
    void writeRightOfTheDirection_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("goodsin");
        QTest::addColumn<QString>("goodsout");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<bool>("saved");
        // The other direction has a different right in each row, so a page that asks for the wrong
        // one fails. Here goods in may be written while goods out may only be read.
        QTest::newRow("out, read") << int(ShipmentModel::Outbound) << "write" << "read" << "print export back home"
                                   << false;
        QTest::newRow("out, write") << int(ShipmentModel::Outbound) << "read" << "write"
                                    << "packed cancel print export edit back home" << true;
        QTest::newRow("in, read") << int(ShipmentModel::Inbound) << "read" << "write" << "print export back home"
                                  << false;
        QTest::newRow("in, write") << int(ShipmentModel::Inbound) << "write" << "none"
                                   << "packed cancel print export edit back home" << true;
    }

    void writeRightOfTheDirection()
    {
        QFETCH(int, direction);
        QFETCH(QString, goodsin);
        QFETCH(QString, goodsout);
        QFETCH(QString, buttons);
        QFETCH(bool, saved);
        const int id = makeShipment(1);
        MovementPages::setRight("permissions/goodsin", goodsin.toLatin1().constData());
        MovementPages::setRight("permissions/goodsout", goodsout.toLatin1().constData());
        openDetails(id, direction);
        QCOMPARE(this->buttons(), buttons);
        // the status change itself refuses too
        p.eval("shipmentmodel.setStatus(2)");
        // Calls the model past the hidden button. With the right the shipment is now Packed, so
        // the form below edits a shipment whose products are locked; its notes can still be saved.
        QCOMPARE(latestStatus(id), QString(saved ? "2" : "1"));
        QCOMPARE(p.alert(), saved ? QString() : QString("You do not have permission to change this shipment"));

        // Taken before the form opens, so a refused save is compared with the stored data as a
        // whole and not just with the notes.
        const QStringList before = snapshot();
        openForm({{"direction", direction}, {"shipment_id", id}});
        p.item("notesfield")->setProperty("text", "changed");
        p.click("savebutton");
        if (saved) {
            QCOMPARE(text(QStringLiteral("SELECT notes FROM shipments WHERE shipment_id=%1").arg(id)),
                     QStringList{"changed"});
        } else {
            QCOMPARE(p.alert(), QString("You do not have permission to save this shipment"));
            QCOMPARE(snapshot(), before);
        }
    }

    // A new goods-in shipment: the current location receives, no sender is
    // chosen (not even the list's first row), Delivered, dates now.
    void newGoodsInWithoutSender()
    {
        openList(true);
        p.click("newbutton");
        QTRY_VERIFY(p.is("FormShipment"));
        QCOMPARE(p.page()->property("recipient").toInt(), 1);
        QCOMPARE(p.page()->property("sender").toInt(), 0);
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("New Shipment"));
        QCOMPARE(p.text("crumbaction"), QString("New Shipment"));
        QVERIFY(!p.shown("crumbtitle"));
        QCOMPARE(p.text("statustext"), QString("Delivered"));
        QCOMPARE(p.text("statusexplanation"),
                 QString("Indicates the stock has arrives at the destination but has not yet been added to the store "
                         "stock"));
        QTRY_COMPARE(p.eval("recipientcombo.currentText").toString(), QString("Shop"));
        // The combo boxes fill after the form has opened. Running the queued events gives a late
        // choice of the first row the chance to happen, so that the checks below would see it.
        QCoreApplication::processEvents();
        QCOMPARE(p.eval("sendercombo.currentIndex").toInt(), -1);
        QCOMPARE(p.page()->property("sender").toInt(), 0);
        const QDateTime sent = p.page()->property("date_sent").toDateTime();
        // Compared in UTC with a minute to spare either way; a date taken as local time would be
        // off by the twelve or thirteen hours of the zone set in initTestCase().
        QVERIFY(qAbs(sent.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        f.reader()->setEpcs({"E1"});
        p.click("savebutton");
        QCOMPARE(p.alert(), QString("Please specify the sender"));
        QCOMPARE(number("SELECT COUNT(*) FROM shipments"), 0);
        // The refused save stores nothing but leaves the scanned tag in the form, so the user can
        // add the sender and save again.
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1"));
    }

    // A sender or recipient missing from the list shows nothing chosen and
    // is kept.
    void missingLocationShowsNothingChosen()
    {
        const int id = makeShipment(1);
        // No location has this id. The wait for the sender's name below shows that the lists are
        // filled, so the -1 for the recipient does not merely come from an empty list.
        QVERIFY(exec("UPDATE shipments SET recipient=99 WHERE shipment_id=?", {id}));
        openForm({{"shipment_id", id}});
        QTRY_COMPARE(p.eval("sendercombo.currentText").toString(), QString("Shop"));
        QCoreApplication::processEvents();
        QCOMPARE(p.eval("recipientcombo.currentIndex").toInt(), -1);
        QCOMPARE(p.page()->property("recipient").toInt(), 99);
    }

    void formTagBatches_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::addColumn<QString>("expected");
        // E1 is read four times in three batches and still counts once.
        QTest::newRow("same tag in several batches") << false << QList<QStringList>{{"E1"}, {"E1", "E1"}, {"E1"}}
                                                     << "1:1";
        QTest::newRow("unknown tag") << false << QList<QStringList>{{"NOPE"}} << "";
        // Before the batches E2 and E3 are counted, which gives 1:1 2:1. E1 is of the same product
        // as E2 but was not counted itself, so removing it changes nothing.
        QTest::newRow("uncounted tag removed") << true << QList<QStringList>{{"E1"}} << "1:1 2:1";
        // The first E3 takes product 2 from 1 to 0, and the second finds nothing more to remove.
        // The product stays in the list with 0.
        QTest::newRow("counted tag removed") << true << QList<QStringList>{{"E3"}, {"E3"}} << "1:1 2:0";
    }

    void formTagBatches()
    {
        QFETCH(bool, remove);
        QFETCH(QList<QStringList>, batches);
        QFETCH(QString, expected);
        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", 0}, {"shipmentstatus_id", 1}});
        if (remove) {
            // The tags must be counted while the form still adds; only then is it switched to
            // removing.
            f.reader()->setEpcs({"E2", "E3"});
            p.item("scanremove")->setProperty("checked", true);
            QVERIFY(!p.item("scanadd")->property("checked").toBool());
        }
        for (const QStringList &b : batches) {
            // Emptying the list first makes each batch a new reading, even when it holds the same
            // tags as the one before.
            f.reader()->setEpcs({});
            f.reader()->setEpcs(b);
        }
        QCOMPARE(PageFixture::quantities(quantities()), expected);
    }

    // Picks, typed quantities and the editor's refusals.
    void formPicksAndTypedQuantities()
    {
        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", 0}, {"shipmentstatus_id", 1}});
        QVERIFY(!p.shown("manualproductadd"));
        p.click("manualaddbutton");
        QVERIFY(p.shown("manualproductadd"));
        QTRY_COMPARE(rows("productsmodel") > 0, true);
        // Finds the row of product 2 by its id, since its place in the list is not fixed. The
        // result is -1 if it is missing, and the check below stops the test there.
        const int row = p.eval("(function(){ for (var i = 0; i < productsmodel.rowCount(); ++i) "
                               "if (productsmodel.get(i).product_id == 2) return i; return -1 })()").toInt();
        QVERIFY(row >= 0);
        // Each pick adds one, so picking the same row twice gives 2:2.
        p.eval(QStringLiteral("pagetable.currentRow = %1; shipmentmodel.pickProduct(pagetable.currentRow); "
                              "shipmentmodel.pickProduct(pagetable.currentRow)").arg(row));
        QCOMPARE(PageFixture::quantities(quantities()), QString("2:2"));
        p.click("manualaddbutton");
        QVERIFY(!p.shown("manualproductadd"));
        // The column may still be closing when the button reports it hidden, so its width is
        // polled.
        QTRY_COMPARE(p.item("leftcol")->property("width").toInt(), 0);

        struct Typed { const char *text; const char *expected; };
        // The cases run one after the other on the same row. 7 is taken; empty text and 1001 are
        // refused and leave the 7; 0 is taken and keeps the product in the list with nothing. The
        // editor closes each time, whether the text was taken or not.
        for (const Typed &t : {Typed{"7", "2:7"}, Typed{"", "2:7"}, Typed{"1001", "2:7"}, Typed{"0", "2:0"}}) {
            p.eval("shipmentmodel.editQuantity(0)");
            QVERIFY(p.shown("quantityeditor"));
            p.item("textinput")->setProperty("text", QString::fromLatin1(t.text));
            p.click("updatebutton");
            QVERIFY(!p.shown("quantityeditor"));
            QCOMPARE(PageFixture::quantities(quantities()), QString::fromLatin1(t.expected));
        }
    }

    // The scan button's modes, and continuous polling keeps the reader's
    // timed sweep settings.
    void formScanButtonKeepsTimedSweep()
    {
        RavelController *r = f.reader();
        // Three different numbers, so it shows which one ends up where: continuous scanning has to
        // set both ends of the sweep to 55, and leaving the form has to bring back 10 and 90.
        r->setPowerpercent(55);
        r->setTimedminpower(10);
        r->setTimedmaxpower(90);
        r->setTimedpolling(true);
        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", 0}, {"shipmentstatus_id", 1}});
        // The reader is shared by the tests and may already be polling when the form opens, so the
        // expected text follows its state.
        QCOMPARE(p.text("scanbutton"), r->polling() ? QString("Stop Scanning") : QString("Start Scanning"));
        p.click("scanbutton");
        QCOMPARE(r->timedminpower(), 55);
        QCOMPARE(r->timedmaxpower(), 55);
        QVERIFY(!r->timedpolling());
        p.click("backbutton");
        QCOMPARE(r->timedminpower(), 10);
        QCOMPARE(r->timedmaxpower(), 90);
        QVERIFY(r->timedpolling());

        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", 0}, {"shipmentstatus_id", 1}});
        p.item("continuousscan")->setProperty("checked", false);
        QCOMPARE(p.text("scanbutton"), QString("Scan"));
        p.click("scanbutton");
        // A single scan leaves the sweep alone, so the lower end is still 10 and not 55. Closing
        // the window instead of using the back button must not change it either.
        QCOMPARE(r->timedminpower(), 10);
        p.click("scanbutton");
        f.closeMain();
        QCOMPARE(r->timedmaxpower(), 90);
    }

    // Editing keeps both dates where they were, away from UTC too; a typed
    // date is local time.
    void editKeepsDates()
    {
        const int id = makeShipment(1, "DATES");
        // Both dates come back as one string, "sent,received", whose second part is used again at
        // the end of the test.
        const QStringList before = text(QStringLiteral("SELECT date_sent, date_received FROM shipments "
                                                       "WHERE shipment_id=%1").arg(id));
        openDetails(id);
        p.click("editbutton");
        QTRY_VERIFY(p.is("FormShipment"));
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("Modify Shipment"));
        QCOMPARE(p.text("crumbtitle"), QString("DATES"));
        QCOMPARE(p.text("crumbaction"), QString("Edit Shipment"));
        p.item("notesfield")->setProperty("text", "fragile");
        p.click("savebutton");
        QCOMPARE(text(QStringLiteral("SELECT notes FROM shipments WHERE shipment_id=%1").arg(id)),
                 QStringList{"fragile"});
        QCOMPARE(text(QStringLiteral("SELECT date_sent, date_received FROM shipments WHERE shipment_id=%1").arg(id)),
                 before);
        QTRY_COMPARE(f.currentName(), QString("PageShipmentDetails"));
        QTRY_VERIFY(p.settled());

        p.click("editbutton");
        QTRY_VERIFY(p.is("FormShipment"));
        p.item("datesentfield")->setProperty("text", "2026-07-01T12:30:00");
        // Text that is not a date must leave the stored one as it was. The query below compares
        // date_received with the value read at the start and gives 1 when they are equal, while
        // the typed 12:30 becomes 00:30 UTC.
        p.item("datereceivedfield")->setProperty("text", "not a date");
        p.click("savebutton");
        // Auckland is UTC+12 in July
        QCOMPARE(text(QStringLiteral("SELECT date_sent, date_received = '%2' FROM shipments WHERE shipment_id=%1")
                          .arg(id).arg(before.value(0).section(',', 1))),
                 QStringList{"2026-07-01 00:30:00,1"});
    }

    // Once the products left the sender, the form shows them read-only.
    void packedShipmentIsReadOnlyInTheForm()
    {
        const int id = makeShipment(2);
        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", id}});
        QVERIFY(p.shown("lockednote"));
        for (const char *name : {"sendercombo", "recipientcombo", "manualaddbutton", "scanbutton", "scanadd"})
            QVERIFY2(!p.item(name)->property("enabled").toBool(), name);
        // A scanned tag is ignored once the products are locked. Without that, E3 would add 2:1 to
        // the shipment although its stock has already been taken.
        f.reader()->setEpcs({"E3"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1"));
        p.eval("shipmentmodel.editQuantity(0)");
        QVERIFY(!p.shown("quantityeditor"));
        p.item("notesfield")->setProperty("text", "late");
        p.click("savebutton");
        QCOMPARE(text(QStringLiteral("SELECT notes FROM shipments WHERE shipment_id=%1").arg(id)),
                 QStringList{"late"});
        // Saving the notes must not take the stock a second time: product 1 stays at 4, as packing
        // left it.
        QCOMPARE(stock(10), (QStringList{"1:4", "2:3"}));
    }

    void exportName_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "OUT-7" << "Shipment_OUT-7.csv";
        QTest::newRow("empty") << "" << "Shipment_.csv";
        // Each slash and backslash becomes one underscore, while the dots stay, so the reference
        // cannot lead into another folder. The doubled backslash in the literal is a single
        // character. Line breaks and tabs are replaced in the same way.
        QTest::newRow("separators") << "../a\\b/c" << "Shipment_.._a_b_c.csv";
        QTest::newRow("control") << QString("x\ny\tz") << "Shipment_x_y_z.csv";
    }

    void exportName()
    {
        QFETCH(QString, reference);
        QFETCH(QString, name);
        const int id = makeShipment(1, reference);
        openDetails(id);
        // Emptied so that a name left by the row before cannot pass for this one if the button
        // does nothing.
        m_exportName.clear();
        p.click("exportbutton");
        QCOMPARE(m_exportName, name);
    }

    // "Print Tags" puts the shipment's products in the print queue, each time.
    void printTagsFillsTheQueueEveryTime()
    {
        const int id = makeShipment(1, "P", {"E1", "E3"});
        PrinterWidget *printer = f.engine()->rootContext()->contextProperty("printer").value<PrinterWidget *>();
        QVERIFY(printer);
        for (int i = 0; i < 2; ++i) {
            openDetails(id);
            printer->queuedproducts()->clearQuantities();
            // The queue already holds one of product 2. Printing replaces its contents: adding to
            // them would give 2:2 and not the expected 2:1. The second round does the same from a
            // newly opened page.
            printer->queuedproducts()->increaseQuantity(2);
            p.eval("shipmentmodel.printTags()");
            QCOMPARE(PageFixture::quantities(printer->queuedproducts()), QString("1:1 2:1"));
        }
    }

    // Searching narrows the list; clearing and a refresh list all again.
    void listSearchAndRefresh()
    {
        makeShipment(1, "ALPHA");
        makeShipment(1, "BETA", {"E3"});
        const int gone = makeShipment(1, "GONE", {"E2"});
        // A cancelled shipment is left out of the list, so two of the three are expected.
        forceStatus(gone, 6);
        openList(false);
        QCOMPARE(rows("shipmentsmodel"), 2);
        p.item("searchbox")->setProperty("text", "ALP");
        QCOMPARE(rows("shipmentsmodel"), 1);
        p.click("clearbutton");
        QCOMPARE(p.item("searchbox")->property("text").toString(), QString());
        QCOMPARE(rows("shipmentsmodel"), 2);
        p.item("searchbox")->setProperty("text", "BET");
        p.eval("root.refresh()");
        // The refresh drops the search along with reading the list again; had "BET" still applied,
        // there would be one row.
        QCOMPARE(rows("shipmentsmodel"), 2);
        // another current location
        f.settings()->setLocation_id(2);
        // The shipments go from location 1 to 2. Seen from 2 none goes out, and both appear in the
        // goods-in list opened next.
        QCOMPARE(rows("shipmentsmodel"), 0);
        openList(true);
        QCOMPARE(rows("shipmentsmodel"), 2);
        f.settings()->setLocation_id(1);
    }

    void shipmentsHomeTabs()
    {
        makeShipment(1, "ALPHA");
        QVERIFY(f.loadMain());
        p.push("PageShipmentsHome.qml", {{"objectName", "PageShipmentsHome"}});
        QCOMPARE(p.eval("tabs.count").toInt(), 2);
        p.eval("tabs.currentIndex = 1");
        QObject *out = p.item("shipmentsoutmodel");
        QVERIFY(out);
        // The shipment leaves from the current location, so it belongs to the list of the second
        // tab.
        QCOMPARE(qobject_cast<QAbstractItemModel *>(out)->rowCount(), 1);
        p.click("newbutton");
        QTRY_VERIFY(p.is("FormShipment"));
        QCOMPARE(p.page()->property("shipmentstatus_id").toInt(), 4);
        QCOMPARE(p.page()->property("recipient").toInt(), 1);
    }

    void statusPicker()
    {
        PageFixture::Window window(PageFixture::element(f.engine(), "ElementShipmentStatusPicker",
                                                        {{"shipmentstatus_id", 5}}));
        QVERIFY(window);
        QQuickItem *picker = PageFixture::child(window.data(), "element");
        // The picker starts with the first status although it was created with 5.
        QCOMPARE(picker->property("shipmentstatus_id").toInt(), 1);
        QCOMPARE(picker->property("title").toString(), QString("Packing"));
        QQuickItem *box = PageFixture::child(window.data(), "selectedbox");
        QQuickItem *drop = PageFixture::child(window.data(), "dropdownoptions");
        QVERIFY(!drop->isVisible());
        PageFixture::clickItem(window.data(), PageFixture::child(window.data(), "dropbutton"));
        QVERIFY(drop->isVisible());
        // nine statuses do not fit in five box heights
        QCOMPARE(drop->height(), box->height() * 5);
        // Takes the row in the list, counted from 0, and not the status id: row 2 is the third
        // status, Shipped, with id 3.
        QMetaObject::invokeMethod(picker, "choose", Q_ARG(QVariant, 2));
        QCOMPARE(picker->property("shipmentstatus_id").toInt(), 3);
        QCOMPARE(picker->property("title").toString(), QString("Shipped"));
        QVERIFY(!drop->isVisible());
        // The picker may shrink back over some time after the list is hidden, so the height is
        // polled.
        QTRY_COMPARE(picker->height(), box->height());
    }

    void statusPickerWithoutStatuses()
    {
        QVERIFY(exec("DELETE FROM shipmentstatuses"));
        PageFixture::Window window(PageFixture::element(f.engine(), "ElementShipmentStatusPicker"));
        QQuickItem *picker = PageFixture::child(window.data(), "element");
        // With no rows there is no first status to start from, and the picker must settle on 0 and
        // an empty title without a warning.
        QCOMPARE(picker->property("shipmentstatus_id").toInt(), 0);
        QCOMPARE(picker->property("title").toString(), QString());
    }

    // The manual add page against stand-ins for its context objects, and
    // without them.
    void manualAddPage()
    {
        QVERIFY(f.loadMain());
        p.push("ManualAddShipmentProducts.qml", {{"objectName", "ManualAdd"}});
        QCOMPARE(f.currentName(), QString("ManualAdd"));
        // In this first part the names are not set in the context. Clicking and typing must still
        // give no warnings, which cleanup() checks.
        p.click("clearbutton");
        p.item("productsearch")->setProperty("text", "x");
        f.closeMain();

        FakeShipments shipments;
        FakeProducts products;
        FakeAreas areas;
        FakeLocations locations;
        QQmlContext *root = f.engine()->rootContext();
        root->setContextProperty("shipments", &shipments);
        root->setContextProperty("products", &products);
        root->setContextProperty("areas", &areas);
        root->setContextProperty("locations", &locations);
        QVERIFY(f.loadMain());
        p.push("ManualAddShipmentProducts.qml", {{"objectName", "ManualAdd"}});
        QQuickItem *area = qobject_cast<QQuickItem *>(p.item("searcharea"));
        QQuickItem *field = qobject_cast<QQuickItem *>(p.item("productsearch"));
        // Without suggestions the search area takes no more room than the field itself.
        QCOMPARE(area->height(), field->height());
        QVERIFY(!p.shown("suggestions"));
        for (int i = 0; i < 2; ++i) {
            field->setProperty("text", "frame");
            QVERIFY(p.shown("suggestions"));
            QCOMPARE(products.rowCount(), 1);
            // Adding the product empties the field, and that starts a search for empty text, which
            // hides the suggestions. Two rounds therefore record "frame" and an empty text twice
            // and bring product 5 to a count of 2.
            p.eval("addProduct(5)");
            QCOMPARE(field->property("text").toString(), QString());
        }
        QCOMPARE(products.searches, (QStringList{"frame", "", "frame", ""}));
        QCOMPARE(shipments.shipment.counts.value(5), 2);
        QTRY_VERIFY(p.item("quantitytext"));
        QCOMPARE(p.text("quantitytext"), QString("2"));
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(p.item("chosen")), "productrow")->parent(),
                            "decrease");
        QCOMPARE(shipments.shipment.counts.value(5), 1);
        QCOMPARE(p.text("quantitytext"), QString("1"));
        p.click("savebutton");
        QCOMPARE(shipments.shipment.saves, 1);
        QCOMPARE(areas.loads, QList<int>{3});
        f.closeMain();
        // The engine is shared with the later tests and outlives these locals, so the names are
        // cleared once the window that used them is closed.
        for (const char *name : {"shipments", "products", "areas", "locations"})
            root->setContextProperty(name, QVariant());
    }

    void rowElements()
    {
        {
            PageFixture::Window window(PageFixture::element(
                f.engine(), "ReplenishmentDelegate",
                {{"titletext", QString("A very long area title that stays on one single line of text")},
                 {"quantitytext", "3 / 10"}}));
            QQuickItem *row = PageFixture::child(window.data(), "element");
            // The signal is declared in QML and has no C++ member to point to, so the spy needs
            // the SIGNAL() form.
            QSignalSpy clicks(row, SIGNAL(clicked()));
            QQuickItem *title = PageFixture::child(window.data(), "textitem");
            QQuickItem *quantity = PageFixture::child(window.data(), "quantityitem");
            // The height follows from the two texts plus a fixed 40. The long title must stay on
            // one line, or the row would grow with it.
            QCOMPARE(row->height(), title->height() + quantity->height() + 40);
            QCOMPARE(title->property("lineCount").toInt(), 1);
            PageFixture::clickItem(window.data(), row);
            QCOMPARE(clicks.count(), 1);
            // pressed, then released outside: highlight gone, no click
            const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
            QTest::mousePress(window.data(), Qt::LeftButton, Qt::NoModifier, centre);
            QVERIFY(PageFixture::child(window.data(), "highlight")->isVisible());
            QTest::mouseRelease(window.data(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x(), 590));
            QVERIFY(!PageFixture::child(window.data(), "highlight")->isVisible());
            QCOMPARE(clicks.count(), 1);
        }
        {
            PageFixture::Window window(PageFixture::element(
                f.engine(), "ShipmentsDelegate",
                {{"titletext", "OUT-1"}, {"locationtext", "Store"}, {"fromdatetext", "a"}, {"todatetext", "b"}}));
            QQuickItem *card = PageFixture::child(window.data(), "element");
            QSignalSpy clicks(card, SIGNAL(clicked()));
            PageFixture::clickItem(window.data(), card);
            QCOMPARE(clicks.count(), 1);
        }
        {
            PageFixture::Window window(PageFixture::element(f.engine(), "DelegateShipmentHistory",
                                                            {{"status", "Packed"}, {"timestamp", "now"}}));
            QQuickItem *row = PageFixture::child(window.data(), "element");
            QCOMPARE(row->property("status").toString(), QString("Packed"));
            QVERIFY(row->height() > 0);
        }
    }

    void documentsLoadWithoutWarnings_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("goods in") << "PageGoodsInboundHome.qml" << QVariantMap{};
        QTest::newRow("goods out") << "PageGoodsOutboundHome.qml" << QVariantMap{};
        QTest::newRow("shipments home") << "PageShipmentsHome.qml" << QVariantMap{};
        QTest::newRow("form") << "FormShipment.qml" << QVariantMap{{"shipment_id", 0}};
        QTest::newRow("details of none") << "PageShipmentDetails.qml" << QVariantMap{{"shipment_id", 0}};
        QTest::newRow("manual add") << "ManualAddShipmentProducts.qml" << QVariantMap{};
    }

    // Loading is all the body does; the warnings themselves are checked in cleanup(). A
    // shipment_id of 0 opens the form for a new shipment and the details page without one.
    void documentsLoadWithoutWarnings()
    {
        QFETCH(QString, document);
        QFETCH(QVariantMap, properties);
        QVERIFY(f.loadMain());
        properties.insert("objectName", "Loaded");
        p.push(document.toLatin1().constData(), properties);
        QCOMPARE(f.currentName(), QString("Loaded"));
    }

    void screenshots()
    {
        makeShipment(2, "OUT-1001", {"E1", "E3"});
        const int id = makeShipment(5, "OUT-1002", {"E2"});
        openList(true);
        // Both shipments go to location 2, so the goods-in list shows them only after this change.
        f.settings()->setLocation_id(2);
        ShellFixture::shoot(f.window(), "shipment-goods-in-list", ShellFixture::Still);
        openDetails(id);
        ShellFixture::shoot(f.window(), "shipment-details", ShellFixture::Still);
        openForm({{"direction", int(ShipmentModel::Outbound)}, {"shipment_id", 0}, {"shipmentstatus_id", 1}});
        p.item("referencefield")->setProperty("text", "OUT-1003");
        f.reader()->setEpcs({"E1", "E3"});
        p.click("manualaddbutton");
        ShellFixture::shoot(f.window(), "shipment-form", ShellFixture::Still);
        f.settings()->setLocation_id(1);
    }
};

// The .moc file is included below because classes with Q_OBJECT are declared in this source file;
// without it their meta-object code would be missing when linking.
RAVEL_TEST_MAIN(TestShipmentPages)
#include "tst_shipmentpages.moc"
