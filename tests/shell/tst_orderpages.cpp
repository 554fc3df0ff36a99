// The order pages in the desktop window: the order form in both wordings
// (sales with the customer form, de-tagging with the location stock
// confirmation), the order list and the order details page, checked
// against the database after each step. Saves a screenshot of the form
// with its location confirmation.

#include "shell/shipmentpages/movementpages.h"

#include "models/movements/ordermodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "readers/ravelcontroller.h"

#include <memory>

using namespace MovementsFixture;

namespace {

// Lives for the whole run, from initTestCase() to cleanupTestCase(). cleanup() empties it into a
// check after each test, so a matching warning fails the test that caused it.
std::unique_ptr<LogCapture> g_warnings;

// Names handed to LogCapture::warningsNaming(). A new page used by these tests must be added here,
// or its warnings are not asked for.
const QStringList kDocuments{"FormOrder.qml", "FormCustomerDetails.qml", "PageOrdersHome.qml", "PageOrderDetails"};

// Tag E2 (product 1) is held by Store (2) as well; E4 (product 2) by nobody.
const char *const kExtra = R"SQL(
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (20, 12, 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (4, 'E4', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (14, 2, 4, 0);
)SQL";

// SQLite runs this before any row of transponders is updated and aborts the statement, so retiring
// a tag fails while inserts still work. init() drops it by the name "refuse", so the two must
// agree.
const char *const kRefuseRetirement =
    "CREATE TRIGGER refuse BEFORE UPDATE ON transponders BEGIN SELECT RAISE(ABORT, 'refused'); END";

// Sorted and joined with spaces, so two retired tags read "E1 E2" whatever order they were written
// in, and none gives an empty string.
QString retired() { return text("SELECT epc FROM transponders WHERE status=1 ORDER BY epc").join(' '); }

// A stored sale of one product 2 at the current location.
int makeOrder(const QString &firstname, const QString &lastname, const QString &email = QString())
{
    // Goes through the model alone, without a window or tags. The sale takes one product 2 out of
    // stock, so a test that starts with 2:3 continues with 2:2. Two empty names give an order
    // without a customer.
    OrderModel m;
    m.quantities()->increaseQuantity(2);
    m.customer()->setFirstname(firstname);
    m.customer()->setLastname(lastname);
    m.customer()->setEmail(email);
    m.save();
    // Read after save(), because the callers need the id of the stored row and a new order has id
    // 0.
    return m.order_id();
}

} // namespace

// Slots do not build on one another: init() resets the database, the reader and the sync log
// before each test and each data row. Expected stock therefore starts from 1:5 and 2:3 at the shop
// and 1:1 at the store.
class TestOrderPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Must stay declared after f, since members are built in declaration order and this one is
    // built from f.
    MovementPages::Pages p{f};
    // Replaced in init(), so the posts counted belong to one test.
    std::unique_ptr<LogCapture> m_posts;
    // The tests that check syncs call this once, after the action, and compare the total since
    // init().
    int syncs() const { return m_posts->take().size(); }

    QAbstractItemModel *quantities() const
    {
        // Looked up again on each call, because saving can put a fresh form in the page's place. A
        // model pointer kept from before the save would belong to the old page.
        return qvariant_cast<QAbstractItemModel *>(p.page()->property("quantities"));
    }

    void openForm(const char *salesmode)
    {
        // Set before the window loads, so the form is created with the wording and buttons of this
        // mode.
        f.settings()->setSalesmode(QString::fromLatin1(salesmode));
        QVERIFY(f.loadMain());
        // The objectName marks this particular page. A form that later replaces it is created
        // without the name, so an empty currentName() tells the tests that the replacement took
        // place.
        p.push("FormOrder.qml", {{"objectName", "FormOrder"}});
        QCOMPARE(f.currentName(), QString("FormOrder"));
    }

    void openList()
    {
        f.settings()->setSalesmode(QStringLiteral("Sales"));
        QVERIFY(f.loadMain());
        // Named so that sale() can recognise the list once the order form above it has closed.
        p.push("PageOrdersHome.qml", {{"objectName", "PageOrdersHome"}});
        QCOMPARE(f.currentName(), QString("PageOrdersHome"));
    }

    bool untagOpen() const { return p.eval("untagcat.opened").toBool(); }

    // "Save", then the untagging question answered for another reason.
    void detag(int reasonIndex)
    {
        p.click("savebutton");
        QVERIFY(untagOpen());
        p.click("otherreason");
        // Choosing the other reason must clear saveasorder. Otherwise the next click would lead to
        // the customer form instead of retiring the tags.
        QVERIFY(!p.page()->property("saveasorder").toBool());
        // A negative index leaves the chooser alone, which tests the reason that applies when the
        // user picks none.
        if (reasonIndex >= 0)
            p.item("reasonchooser")->setProperty("currentIndex", reasonIndex);
        p.click("untagyes");
    }

    // "Save", the sale chosen, and the customer form shown.
    void toCustomerForm()
    {
        p.click("savebutton");
        QVERIFY(untagOpen());
        // The sale is expected to be preselected, not clicked. This also holds in Detagging mode,
        // where failedRetirement() uses this helper.
        QVERIFY(p.item("saleoption")->property("checked").toBool());
        p.click("untagyes");
        QVERIFY(p.shown("customerdetails"));
    }

    int rows(const char *model) const
    {
        auto *m = qobject_cast<QAbstractItemModel *>(p.item(model));
        // A missing item or one that is not a model gives -1, which cannot be mistaken for an
        // empty list when a test expects 0 rows.
        return m ? m->rowCount() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    void init()
    {
        // Comes first because failedRetirement() leaves the trigger in the database, where it
        // would block tag updates in later tests. IF EXISTS covers the tests that never created
        // it.
        QVERIFY(exec("DROP TRIGGER IF EXISTS refuse"));
        QVERIFY(fresh(f.settings(), kExtra));
        MovementPages::holdSyncs(f.settings());
        MovementPages::setRights("write");
        // Clears the tags of the previous test, so they are not carried into the next form.
        f.reader()->setEpcs({});
        // Started last, so that posts made during the setup above are not counted by syncs().
        m_posts = std::make_unique<LogCapture>(MovementPages::syncPosts, false);
    }

    void cleanup()
    {
        // The window is closed before the warnings are collected, so warnings raised while the
        // pages are torn down count against this test too.
        f.closeMain();
        m_posts.reset();
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase() { g_warnings.reset(); }

    void wording_data()
    {
        QTest::addColumn<QString>("salesmode");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<bool>("manual");
        QTest::newRow("sales") << "Sales" << "Add To Cart" << "Remove From Cart" << true;
        QTest::newRow("detagging") << "Detagging" << "Add To List" << "Remove From List" << false;
        // A mode that is neither of the two named ones gets the de-tagging wording and no manual
        // add button, so the cart wording belongs to "Sales".
        QTest::newRow("other") << "Retail" << "Add To List" << "Remove From List" << false;
    }

    void wording()
    {
        QFETCH(QString, salesmode);
        QFETCH(QString, add);
        QFETCH(QString, remove);
        QFETCH(bool, manual);
        // The temporary byte array lives until the call returns, so the pointer stays valid for as
        // long as openForm() uses it.
        openForm(salesmode.toLatin1().constData());
        QCOMPARE(p.text("scanadd"), add);
        QCOMPARE(p.text("scanremove"), remove);
        QCOMPARE(p.shown("manualaddbutton"), manual);
        QCOMPARE(p.text("crumbaction"), QString("New Record"));
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("New Order"));
        // Staying on the form is the default. detagHeldByTwoLocations() relies on it to get a
        // fresh form, and tests that want to leave must untick the box.
        QVERIFY(p.item("staycheckbox")->property("checked").toBool());
        QVERIFY(!p.shown("cancelorderbutton"));
        QVERIFY(!p.shown("confirmremove"));
        QVERIFY(!p.shown("customerdetails"));
    }

    // A sale through either button of the customer form, with and without
    // a customer, staying on the form or returning to the order list.
    void sale_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("firstname");
        QTest::addColumn<bool>("stay");
        // The four rows pair each button with a typed name and with none, and each button with
        // staying and leaving.
        QTest::newRow("skip, no customer, stay") << "customerskipbutton" << "" << true;
        QTest::newRow("skip, typed name, back to list") << "customerskipbutton" << "Ann" << false;
        QTest::newRow("save, typed name, stay") << "customersavebutton" << "Ann" << true;
        QTest::newRow("save, no customer, back to list") << "customersavebutton" << "" << false;
    }

    void sale()
    {
        QFETCH(QString, button);
        QFETCH(QString, firstname);
        QFETCH(bool, stay);
        openList();
        p.click("neworderbutton");
        QCOMPARE(p.page()->property("order_id").toInt(), 0);
        // Taken with the form already on top of the list. Staying swaps one form for another and
        // keeps this depth, while returning removes the form and leaves one page fewer.
        const int depth = f.depth();
        f.reader()->setEpcs({"E1"});
        // The text is product:quantity, so tag E1 has become one of product 1.
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1"));
        if (!stay)
            p.item("staycheckbox")->setProperty("checked", false);
        QCOMPARE(p.page()->property("stayonorderform").toBool(), stay);
        toCustomerForm();
        p.item("customer_firstname")->setProperty("text", firstname);
        QCOMPARE(p.eval("ordermodel.customer.firstname").toString(), firstname);
        p.click(button.toLatin1().constData());

        QCOMPARE(number("SELECT COUNT(*) FROM orders WHERE location_id=1 AND status=0"), 1);
        // The typed name decides whether a customer is stored, not the button: skipping with "Ann"
        // in the field still creates the row.
        QCOMPARE(number("SELECT COUNT(*) FROM customers"), firstname.isEmpty() ? 0 : 1);
        if (!firstname.isEmpty())
            QCOMPARE(text("SELECT firstname FROM customers"), QStringList{firstname});
        // Product 1 drops from 5 to 4 for the one tag sold. Product 2 was not in the sale and
        // keeps its 3.
        QCOMPARE(stock(10), (QStringList{"1:4", "2:3"}));
        QCOMPARE(number("SELECT COUNT(*) FROM locationhistory WHERE location_id=1 AND cause=3"), 1);
        QCOMPARE(retired(), QString("E1"));
        QCOMPARE(syncs(), 1);
        // The page change finishes after the click has returned, so depth and page name are read
        // once things have settled.
        QTRY_VERIFY(p.settled());
        QCOMPARE(f.depth(), stay ? depth : depth - 1);
        if (stay) {
            // The form opened by neworderbutton has no objectName, so an empty name here means a
            // form is on top and not the named list.
            QCOMPARE(f.currentName(), QString());
            QCOMPARE(quantities()->rowCount(), 0);
            QVERIFY(!p.shown("customerdetails"));
        } else {
            QCOMPARE(f.currentName(), QString("PageOrdersHome"));
            QCOMPARE(rows("ordersmodel"), 1);
        }
    }

    // A sale of products picked by hand only: no tag retired.
    void saleOfPickedProducts()
    {
        openForm("Sales");
        // Two single increases of product 2 make a quantity of 2, so its stock goes from 3 to 1.
        // No tag was read, so there is nothing to retire.
        p.eval("ordermodel.quantities.increaseQuantity(2); ordermodel.quantities.increaseQuantity(2)");
        toCustomerForm();
        p.click("customerskipbutton");
        QCOMPARE(stock(10), (QStringList{"1:5", "2:1"}));
        QCOMPARE(retired(), QString());
    }

    // The customer form covers the page, writes as typed and keeps it.
    void customerForm()
    {
        openForm("Sales");
        f.reader()->setEpcs({"E1"});
        toCustomerForm();
        QQuickItem *form = qobject_cast<QQuickItem *>(p.item("customerdetails"));
        // Compared with the window and not with the page, so the form must also cover whatever
        // surrounds the page.
        QCOMPARE(form->width(), qreal(f.window()->width()));
        QCOMPARE(form->height(), qreal(f.window()->height()));
        p.item("customer_lastname")->setProperty("text", "Bo");
        QCOMPARE(p.eval("ordermodel.customer.lastname").toString(), QString("Bo"));
        p.click("customerbackbutton");
        QVERIFY(!p.shown("customerdetails"));
        // Going back must not have stored anything; the order is written by the form's skip or
        // save button.
        QCOMPARE(number("SELECT COUNT(*) FROM orders"), 0);
        // A second pass through the same question shows that going back kept the typed name, both
        // in the field and in the order.
        toCustomerForm();
        QCOMPARE(p.item("customer_lastname")->property("text").toString(), QString("Bo"));
        // Emptying the field must reach the order as well, or a name the user deleted would still
        // be saved.
        p.item("customer_lastname")->setProperty("text", "");
        QCOMPARE(p.eval("ordermodel.customer.lastname").toString(), QString());
    }

    // De-tagging of tags held by two locations through each button of the
    // location confirmation.
    void detagHeldByTwoLocations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reasonIndex");
        QTest::addColumn<QStringList>("shop");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QString>("retiredTags");
        QTest::addColumn<QStringList>("history");
        // The starting stock of both locations, expected unchanged by cancelling and by keeping
        // the stock.
        const QStringList shop{"1:5", "2:3"}, store{"1:1"};
        QTest::newRow("cancel") << "removecancelbutton" << 3 << shop << store << "" << QStringList();
        QTest::newRow("keep stock") << "keepstockbutton" << 3 << shop << store << "E1 E2" << QStringList();
        // Two tags leave, one unit from each location: the shop goes from 5 to 4 and the store
        // from 1 to 0. Each location gets a history row, written here as "location,cause".
        QTest::newRow("reduce, defective") << "reducestockbutton" << 3 << QStringList{"1:4", "2:3"}
                                           << QStringList{"1:0"} << "E1 E2" << QStringList{"1,9", "2,9"};
        // Same stock result as the row above, but with the chooser left alone the recorded cause
        // is 6 instead of 9.
        QTest::newRow("reduce, reason untouched") << "reducestockbutton" << -1 << QStringList{"1:4", "2:3"}
                                                  << QStringList{"1:0"} << "E1 E2" << QStringList{"1,6", "2,6"};
    }

    void detagHeldByTwoLocations()
    {
        QFETCH(QString, button);
        QFETCH(int, reasonIndex);
        QFETCH(QStringList, shop);
        QFETCH(QStringList, store);
        QFETCH(QString, retiredTags);
        QFETCH(QStringList, history);
        openForm("Detagging");
        f.reader()->setEpcs({"E1", "E2"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:2"));
        detag(reasonIndex);
        QVERIFY(!untagOpen());
        QVERIFY(p.shown("confirmremove"));
        // One row for each location that holds a scanned tag, here the shop and the store.
        QCOMPARE(rows("locquan"), 2);
        // The question comes before any write. If tags were retired already, the cancel button
        // could not leave them as they were.
        QCOMPARE(retired(), QString());
        p.click(button.toLatin1().constData());
        QCOMPARE(stock(10), shop);
        QCOMPARE(stock(20), store);
        QCOMPARE(retired(), retiredTags);
        QCOMPARE(text("SELECT location_id, cause FROM locationhistory ORDER BY location_id"), history);
        QCOMPARE(number("SELECT COUNT(*) FROM orders"), 0);
        // Cancelling changes nothing and posts no sync. Keeping the stock still posts one, because
        // the tags were retired.
        QCOMPARE(syncs(), retiredTags.isEmpty() ? 0 : 1);
        QTRY_VERIFY(p.settled());
        // An empty list of retired tags identifies the "cancel" row, where the same page must
        // remain with its products and chosen reason so the user can try again.
        if (retiredTags.isEmpty()) {
            QCOMPARE(f.currentName(), QString("FormOrder"));
            QVERIFY(!p.shown("confirmremove"));
            QCOMPARE(PageFixture::quantities(quantities()), QString("1:2"));
            QVERIFY(p.item("otherreason")->property("checked").toBool());
        } else {
            // a fresh form took the page's place
            QCOMPARE(f.currentName(), QString());
            QCOMPARE(quantities()->rowCount(), 0);
            QVERIFY(p.item("saleoption")->property("checked").toBool());
        }
    }

    // Tags that no location holds are retired at once.
    void detagHeldNowhere()
    {
        openForm("Detagging");
        // Takes the route that leaves the form, where the two-location test covers the route that
        // replaces it.
        p.item("staycheckbox")->setProperty("checked", false);
        f.reader()->setEpcs({"E4"});
        detag(1);
        // E4 is in no location's stock, so there is no stock to reduce and nothing to confirm.
        QVERIFY(!p.shown("confirmremove"));
        QCOMPARE(retired(), QString("E4"));
        QVERIFY(f.currentName() != QString("FormOrder"));
    }

    // A tag retirement that fails shows its message and keeps the rows.
    void failedRetirement_data()
    {
        QTest::addColumn<bool>("asSale");
        QTest::addColumn<QString>("message");
        QTest::newRow("sale") << true << "The order could not be saved";
        QTest::newRow("de-tagging") << false
                                    << "ProductQuantityTableModel: marking the tags sold failed, nothing was changed";
    }

    void failedRetirement()
    {
        QFETCH(bool, asSale);
        QFETCH(QString, message);
        // Installed before the form opens. E4 is held nowhere, so the de-tagging row meets the
        // trigger directly, without a location confirmation in between.
        QVERIFY(exec(kRefuseRetirement));
        openForm("Detagging");
        f.reader()->setEpcs({"E4"});
        if (asSale) {
            toCustomerForm();
            p.click("customerskipbutton");
        } else {
            detag(0);
        }
        QCOMPARE(p.alert(), message);
        // The loading message must be cleared on the failure path too, or it would stay over the
        // form.
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(f.currentName(), QString("FormOrder"));
        QCOMPARE(PageFixture::quantities(quantities()), QString("2:1"));
        // For the sale row this shows that the order does not outlive the failed tag update:
        // order, stock and tags change together or not at all.
        QCOMPARE(number("SELECT COUNT(*) FROM orders"), 0);
        QCOMPARE(stock(10), (QStringList{"1:5", "2:3"}));
        QVERIFY(!p.shown("confirmremove"));
    }

    void noProductsSelected()
    {
        openForm("Sales");
        RavelController *r = f.reader();
        // 10 and 90 differ from the power of 40 set below, so restored sweep values cannot be
        // confused with those used while scanning.
        r->setTimedminpower(10);
        r->setTimedmaxpower(90);
        r->setTimedpolling(true);
        r->setPowerpercent(40);
        p.click("scanbutton");
        // Scanning by hand lowers the upper sweep limit from 90 to the chosen 40. The old values
        // have to be kept somewhere until the poll ends.
        QCOMPARE(r->timedmaxpower(), 40);
        // Save ends the poll even though it then refuses the empty order, so the restore must not
        // depend on a successful save.
        p.click("savebutton");
        QCOMPARE(p.alert(), QString("No products have been selected"));
        QVERIFY(!untagOpen());
        // the poll ended and the sweep settings are back
        QCOMPARE(r->timedminpower(), 10);
        QCOMPARE(r->timedmaxpower(), 90);
        QVERIFY(r->timedpolling());
    }

    void clearAllAndTypedQuantities()
    {
        openForm("Sales");
        f.reader()->setEpcs({"E1", "E3"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1 2:1"));
        p.click("clearallbutton");
        QCOMPARE(quantities()->rowCount(), 0);
        // E1 was read before the clearing and must count again. Clearing therefore has to forget
        // the tags as well as the rows.
        f.reader()->setEpcs({"E1"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:1"));
        // The dialog is reopened on row 0 for each text. The list is compared after the last one,
        // where 5 replaces the scanned 1; adding would give 6.
        for (const char *t : {"", "x", "5"}) {
            p.eval("ordermodel.editQuantity(0)");
            p.item("textinput")->setProperty("text", QString::fromLatin1(t));
            p.click("updatebutton");
        }
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:5"));
        p.item("scanremove")->setProperty("checked", true);
        // E3 is of product 2, which is not on the list. Removing it must neither create a row nor
        // touch product 1.
        f.reader()->setEpcs({"E3"});
        QCOMPARE(PageFixture::quantities(quantities()), QString("1:5"));
    }

    // The list's search, "N/A" for no customer, no cancelled orders, and
    // the details page of a row.
    void orderListAndDetails()
    {
        const int ann = makeOrder("Ann", "Smith", "ann@example.com");
        makeOrder("", "");
        OrderModel cancelled;
        cancelled.quantities()->increaseQuantity(1);
        cancelled.customer()->setFirstname("Cyd");
        cancelled.save();
        // Saved first and then cancelled, so the row exists in the database and the list has to
        // filter it out.
        cancelled.cancel();
        openList();
        QCOMPARE(rows("ordersmodel"), 2);
        auto *orders = qobject_cast<QAbstractItemModel *>(p.item("ordersmodel"));
        // Roles are found by name, because their numbers are an internal matter of the model.
        const int customerRole = orders->roleNames().key("customer");
        QStringList customers;
        for (int r = 0; r < orders->rowCount(); ++r)
            customers << orders->data(orders->index(r, 0), customerRole).toString();
        customers.sort();
        QCOMPARE(customers.join('|').contains("N/A"), true);
        QCOMPARE(customers.join('|').contains("Ann"), true);
        p.item("searchbox")->setProperty("text", "Ann");
        QCOMPARE(rows("ordersmodel"), 1);
        // "N/A" is text shown in place of a missing customer and is not stored, so searching for
        // it finds nothing.
        p.item("searchbox")->setProperty("text", "N/A");
        QCOMPARE(rows("ordersmodel"), 0);
        // The cancelled order stays hidden even when the search matches its customer.
        p.item("searchbox")->setProperty("text", "Cyd");
        QCOMPARE(rows("ordersmodel"), 0);
        p.click("clearbutton");
        QCOMPARE(rows("ordersmodel"), 2);
        // Narrows the list to Ann's order, so row 0 is known to be hers without relying on the
        // sort order.
        p.item("searchbox")->setProperty("text", "Smith");
        p.eval("pagetable.currentRow = 0; root.openRow(0)");
        QCOMPARE(p.page()->property("order_id").toInt(), ann);
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("Modify Order"));
        QCOMPARE(p.item("summarycustomer")->property("fieldvalue").toString(), QString("Ann Smith"));
        QCOMPARE(p.item("summarybilling")->property("fieldvalue").toString(), QString());
        p.eval("tabs.currentIndex = 1");
        QCOMPARE(p.item("detaillocation")->property("fieldvalue").toString(), QString("Shop"));
        QCOMPARE(p.item("detailtotal")->property("fieldvalue").toString(), QString("1"));
        QVERIFY(p.shown("customerheading"));
        // Contact fields appear when they hold a value: the order has an email address but no
        // phone number.
        QVERIFY(p.shown("customer_email"));
        QVERIFY(!p.shown("customer_phone"));
        QVERIFY(!p.shown("billingsection"));
        p.click("backbutton");
        QCOMPARE(f.currentName(), QString("PageOrdersHome"));
        QCOMPARE(p.item("searchbox")->property("text").toString(), QString("Smith"));
        // The search text is still in the box after returning, but both orders are listed.
        QCOMPARE(rows("ordersmodel"), 2);
    }

    // A stored order opened in the form can be cancelled; its stock stays out.
    void cancelStoredOrder()
    {
        const int id = makeOrder("Ann", "Smith");
        f.settings()->setSalesmode(QStringLiteral("Sales"));
        QVERIFY(f.loadMain());
        // A nonzero order_id given at creation makes the form edit that order, which changes the
        // title and shows the cancel button.
        p.push("FormOrder.qml", {{"objectName", "FormOrder"}, {"order_id", id}});
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("Modify Order"));
        QCOMPARE(p.text("crumbaction"), QString("Edit Record"));
        QVERIFY(p.shown("cancelorderbutton"));
        p.click("cancelorderbutton");
        QVERIFY(p.shown("confirmdelete"));
        // Declining the question first shows that the button alone does not cancel: status stays 0
        // until the confirmation below sets it to 1.
        ShellFixture::click(p.item("confirmdelete"), "cancelled");
        QCOMPARE(number("SELECT status FROM orders WHERE order_id=?", {id}), 0);
        p.click("cancelorderbutton");
        p.confirm("confirmdelete");
        QCOMPARE(number("SELECT status FROM orders WHERE order_id=?", {id}), 1);
        // The sale took product 2 from 3 to 2, and cancelling does not put the unit back.
        QCOMPARE(stock(10), (QStringList{"1:5", "2:2"}));
        QCOMPARE(syncs(), 1);
        QTRY_VERIFY(p.settled());
        // After cancelling, the form holds a new, unsaved order, so a later save cannot write to
        // the cancelled one.
        QCOMPARE(p.page()->property("order_id").toInt(), 0);
    }

    // The sale lists' "Price" is what the product sells at (its amount in
    // the first price group), not its cost price.
    void priceColumnShowsSalePrice_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("order details") << "PageOrderDetails.qml";
        QTest::newRow("order form") << "FormOrder.qml";
    }
    void priceColumnShowsSalePrice()
    {
        QFETCH(QString, document);
        // Cost 10, first group 24 and second group 18 are all different, so the displayed £24.00
        // can have come from one source only.
        QVERIFY(exec("UPDATE products SET price=10 WHERE product_id=2"));
        QVERIFY(exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES "
                     "(5, 'Retail', 'GBP', 0), (6, 'Trade', 'GBP', 0)"));
        QVERIFY(exec("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (2, 5, 24), (2, 6, 18)"));
        const int id = makeOrder("Ann", "Smith");
        f.settings()->setSalesmode(QStringLiteral("Sales"));
        QVERIFY(f.loadMain());
        p.push(document.toLatin1().constData(), {{"objectName", "Sale"}, {"order_id", id}});
        auto *table = qobject_cast<QAbstractItemModel *>(quantities());
        QVERIFY(table);
        QTRY_COMPARE(table->rowCount(), 1);
        // The role is taken from the column itself, so the test reads what the column displays
        // even if the model offers several prices.
        const QByteArray role = p.item("pricecolumn")->property("role").toString().toLatin1();
        QTRY_COMPARE(table->data(table->index(0, 0), table->roleNames().key(role)).toString(), QString::fromUtf8("£24.00"));
    }

    void detailsWithoutCustomer()
    {
        const int id = makeOrder("", "");
        QVERIFY(f.loadMain());
        p.push("PageOrderDetails.qml", {{"objectName", "Details"}, {"order_id", id}});
        // The summary joins first and last name with a space, so two empty names leave just the
        // space.
        QCOMPARE(p.item("summarycustomer")->property("fieldvalue").toString(), QString(" "));
        p.eval("tabs.currentIndex = 1");
        QVERIFY(!p.shown("customerheading"));
        QVERIFY(!p.shown("customername"));
        // The window is loaded again so that the page for order 0 starts without the previous
        // details page beneath it.
        QVERIFY(f.loadMain());
        p.push("PageOrderDetails.qml", {{"objectName", "Details"}, {"order_id", 0}});
        QCOMPARE(p.page()->property("pagetitle").toString(), QString("New Order"));
    }

    void screenshots()
    {
        openForm("Detagging");
        // Three tags put both products on the form, two of product 1 and one of product 2.
        f.reader()->setEpcs({"E1", "E2", "E3"});
        ShellFixture::shoot(f.window(), "order-form", ShellFixture::Still);
        detag(3);
        // Checked before the picture is taken, so a missing confirmation fails the test instead of
        // saving a picture of the wrong state.
        QVERIFY(p.shown("confirmremove"));
        ShellFixture::shoot(f.window(), "order-form-location-confirmation", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestOrderPages)
#include "tst_orderpages.moc"
