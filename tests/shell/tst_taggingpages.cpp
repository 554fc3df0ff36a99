// The tagging pages in the desktop main window against the real reader
// controller and a simulated serial reader: the product finder, the found-tag
// and product tagging pages, tag encoding (written, linked, refused, failed)
// and the hand-typed tag rewrite. Saves screenshots of the pages.

#include "common/currencyrows.h"
#include "common/productlists.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/tagepc.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QSettings>
#include <QSignalSpy>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

// The EPC of the single tag that init puts in the field. It is spelled in upper case because
// fieldTagEpc returns upper-case hex and the tests compare the two as plain strings.
const char *fieldEpc = "E2000000000000000000AAAA";

using SqlTest::exec;
using SqlTest::scalar;

// Reads the text property of a QML item. A null object gives "<missing>" and not an empty string,
// so a check against QString() cannot pass just because an item's name was not found.
QString text(QObject *o)
{
    return o ? o->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

// Every text the loading overlay shows, in order (the sync's own messages
// follow the page's at once).
class MessageLog : public QObject
{
    Q_OBJECT
public:
    // The overlay is known here only as a QObject, so the signal is looked up by name at run time.
    // The overlay is not owned.
    explicit MessageLog(QObject *overlay) : m_overlay(overlay)
    {
        connect(overlay, SIGNAL(messageChanged()), this, SLOT(changed()));
    }
    // Starts empty: a message already on show when the log is built is not recorded. Build the log
    // just before the step under test, and read it with value(0), which gives an empty string if
    // nothing was shown.
    QStringList seen;
private slots:
    // With both objects in one thread this slot runs inside the signal, so it reads the text
    // before the next message can replace it. Reading the property after the step would give only
    // the last message.
    void changed() { seen << m_overlay->property("message").toString(); }
private:
    QObject *m_overlay;
};

// Drives the QML pages as a user would and then checks three places: the page's own items, the
// database and the simulated tag. The database and its products are made once in initTestCase and
// shared, so a test that changes a product or the client row must put it back. Tags, links, the
// reader and the main window are made afresh in init.
class TestTaggingPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // The simulator's handle for the reader, renewed by init for each test. After the
    // NurSim::reset in the "noreader" case of encodeFailures it names no reader until the next
    // init.
    int m_device = 0;
    // Each test writes in a second of its own, so that new EPCs differ.
    quint32 m_seconds = 0x5FEE6600;

    // The EPC a write in the current test should produce. The numbers 10 and 258 are the user and
    // device ids set in init, and m_seconds is the second at which init stops the clock, so a
    // change there must be made here too.
    QString expectedEpc() const { return TagEpc::format(10, 258, m_seconds); }
    // Reads the EPC from the simulated tag itself and not from the controller, so it shows what
    // was really written. An empty field gives an empty string.
    QString fieldTagEpc() const
    {
        // The raw EPC bytes become two hex digits each, in upper case, so a byte of 0xE2 reads
        // "E2".
        const QList<NurSim::Tag> field = NurSim::tags(m_device);
        return field.isEmpty() ? QString() : QString::fromLatin1(field.first().epc.toHex().toUpper());
    }

    // Shows the window and waits until it is exposed before taking the picture. It checks with
    // QVERIFY, which returns without a value, so this helper has to stay void.
    void shoot(const QString &name)
    {
        QQuickWindow *window = f.window();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // let a push or pop finish its transition
        QTRY_VERIFY_WITH_TIMEOUT(!f.stack()->property("busy").toBool(), 10000);
        ShellFixture::shoot(window, name);
    }

    // Opens a page by its file name under the desktop folder, with the given initial properties.
    // Returns what the fixture's push returns, which finderSearchesAndClears checks for null.
    QQuickItem *pushPage(const QString &file, const QVariantMap &properties = {})
    {
        QVariantMap props = properties;
        // The base name becomes the objectName, so "PageTaggingHome.qml" is later found as
        // "PageTaggingHome" by nameAt. An objectName passed in by the caller is overwritten.
        props.insert("objectName", QFileInfo(file).baseName());
        return f.push(QUrl("qrc:/UI/desktop/" + file), props);
    }

    // Presses a styled button (a rectangle with a styled mouse area).
    static void press(QObject *mouse)
    {
        // The mouse area's clicked signal carries an event pointer. A null one is passed, so a
        // handler reached through this helper must not read the event. The type name in the
        // argument has to match the signal's for the call to be found.
        QVERIFY2(mouse, "no such button");
        void *event = nullptr;
        QVERIFY(QMetaObject::invokeMethod(mouse, "clicked", QGenericArgument("QQuickMouseEvent*", &event)));
        QCoreApplication::processEvents();
    }

    // Invoking a signal by name emits it, which runs the connected QML handlers. It suits signals
    // that can be emitted with no arguments. The events are processed afterwards so that queued
    // work is done before the test looks.
    static void emitSignal(QObject *o, const char *signal)
    {
        QVERIFY2(o, "no such object");
        QVERIFY(QMetaObject::invokeMethod(o, signal));
        QCoreApplication::processEvents();
    }

    // A sync counts from the moment it is requested: waiting covers the time before it starts and
    // syncing the time it runs. Checking one of them alone could miss it.
    bool syncPosted() const { return f.settings()->isWaiting() || f.settings()->isSyncing(); }

    // Adds an active product whose SKU, part number and dates come from its id: id 2 gives SKU2,
    // MP-2 and a creation date one day after that of id 1. The date text has room for one digit,
    // so ids must be 1 to 9. The title goes into the SQL as it is and must hold no single quote.
    void addProduct(int id, const QString &title, int category, int brand, double price)
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO products (product_id, title, sku, gtin, description, category_id, "
                                    "brand_id, manufacturer_id, manufacturer_partno, price, status, created, modified) "
                                    "VALUES (%1, '%2', 'SKU%1', 5012345678900, 'About %2', %3, %4, 1, 'MP-%1', %5, 0, "
                                    "'2020-01-0%1 10:00:00', '2020-02-0%1 11:30:00')")
                         .arg(id)
                         .arg(title)
                         .arg(category)
                         .arg(brand)
                         .arg(price)));
    }

    // A missing table gives -1, which cannot be mistaken for a table with 0 rows.
    int rows(QObject *table) const { return table ? table->property("rowCount").toInt() : -1; }

private slots:
    void initTestCase()
    {
        // Registered types can be carried by queued connections and recorded by signal spies.
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        QVERIFY(TestEnv::createDatabase());
        // The port list is replaced before the fixture is set up, so that the reader code sees
        // this one port and not those of the machine running the test.
        RavelController::setSerialPortLister(
            [] { return QList<RavelController::SerialPort>{{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}}; });
        NurSim::reset();
        f.setUp();
        QVERIFY(f.reader());

        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames'), (2, 'Cases')"));
        QVERIFY(exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Other')"));
        QVERIFY(exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker Ltd')"));
        QVERIFY(exec("INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP')"));
        // The finder tests rely on how these three overlap: two titles hold "Frame", two hold
        // "Red", and the first two share the brand Acme. Their ids also fix the newest-first order
        // as 3, 2, 1.
        addProduct(1, "Red Frame", 1, 1, 120.5);
        addProduct(2, "Blue Frame", 1, 1, 99);
        addProduct(3, "Red Case", 2, 2, 15);
    }

    void init()
    {
        // The clock stands still at this second for the whole test, which is what lets expectedEpc
        // know the new EPC in advance. The cast comes before the multiplication because 1609459200
        // * 1000 does not fit in 32 bits.
        RavelClock::setNowMs(qint64(m_seconds) * 1000);
        f.settings()->setUser_id(10);
        f.settings()->setDevice_id(258);
        f.settings()->setMultipartsync(false);
        // nothing answers here: a posted sync fails at once
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        // the pages stand in a session: only there is a sync sent
        f.settings()->setLoggedIn(true);
        // The link written by encodeTagWritesAndLinks is expected to carry this location id.
        f.settings()->setLocation_id(2);
        for (const char *table : {"transponders", "productinstances"})
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));

        // Clears what the last test left in the simulator, failures set with setFailure included,
        // before the new reader and its tag are added.
        NurSim::reset();
        m_device = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(m_device, {tag(fieldEpc)});
        f.reader()->refresh();
        // The refresh alone is not enough: the simulator's pending events are delivered here, and
        // after that the controller must have a primary reader. The main window is loaded last, so
        // the pages start with the reader connected.
        deliver();
        QVERIFY(f.reader()->primaryReader());
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        // Runs after a failed test as well, so the trigger from encodeFailures cannot make the
        // next tests fail. Without a trigger the statement does nothing.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS failing"));
        // let a posted sync run out before the next test
        QTRY_VERIFY_WITH_TIMEOUT(!syncPosted(), 20000);
        // The window is closed only after the sync has ended, and the clock is given back after
        // that.
        f.closeMain();
        RavelClock::useSystemTime();
        // Moves the next test on by 4096 seconds, so its EPC differs from the ones written before.
        m_seconds += 0x1000;
    }

    // ---- the product finder ----

    void finderSearchesAndClears()
    {
        QQuickItem *page = pushPage("PageTaggingHome.qml");
        QVERIFY(page);
        QCOMPARE(page->property("pagetitle").toString(), QString("Tagging"));
        QObject *table = f.inPage("producttable");
        QObject *box = f.inPage("searchbox");
        QVERIFY(table && box);
        // With no search text the three products are listed.
        QCOMPARE(rows(table), 3);

        // typing only stores the text
        box->setProperty("text", "frame RED");
        QCOMPARE(rows(table), 3);
        // Both words must match, in any order and letter case: "frame RED" finds Red Frame, while
        // Blue Frame and Red Case each have just one of the words.
        f.click(f.inPage("searchbutton"));
        QVERIFY(productListsSettled(page));
        QCOMPARE(rows(table), 1);

        // "Clear" empties the field and the stored search; the rows stay
        f.click(f.inPage("clearbutton"));
        QCOMPARE(text(box), QString());
        // The list model keeps its own copy of the search text, so clearing the field alone would
        // leave the old search to be used by the next run.
        QCOMPARE(table->property("model").value<QObject *>()->property("search").toString(), QString());
        QCOMPARE(rows(table), 1);
        f.click(f.inPage("searchbutton"));
        QCOMPARE(rows(table), 3);

        // finishing the edit runs the search as well
        box->setProperty("text", "acme");
        // Setting the text property from code does not finish an edit, so the signal is emitted by
        // hand. "acme" stands in no title; it matches the brand of products 1 and 2, which gives 2
        // rows.
        QMetaObject::invokeMethod(box, "editingFinished");
        QVERIFY(productListsSettled(page));
        QCOMPARE(rows(table), 2);
        shoot("tagging-home");
    }

    void finderOpensTheActivatedProduct()
    {
        pushPage("PageTaggingHome.qml");
        QObject *table = f.inPage("producttable");
        QVERIFY(table);
        // Taken before the details page opens. The same number minus one is therefore the index of
        // the finder, which must still lie beneath the details page at the end.
        const int depth = f.depth();
        // newest first: the last row is the first product
        QVERIFY(QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 2)));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth + 1);
        // the product details page shows it
        QCOMPARE(f.current()->property("product_id").toInt(), 1);
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Product Details"));
        QCOMPARE(text(f.inPage("headertitle")), QString("Red Frame"));
        QCOMPARE(f.nameAt(depth - 1), QString("PageTaggingHome"));
    }

    void finderBackShowsOnlyAboveAnotherPage()
    {
        pushPage("PageTaggingHome.qml");
        // The main window already has a page on its stack, so the finder is not the bottom one
        // here.
        QVERIFY(f.depth() > 1);
        QVERIFY(f.inPage("backbutton")->property("visible").toBool());
        const int depth = f.depth();
        f.click(f.inPage("backbutton"));
        QCOMPARE(f.depth(), depth - 1);

        // With the stack emptied the finder becomes the bottom page. There is nothing to go back
        // to, and its button must be hidden.
        QMetaObject::invokeMethod(f.stack(), "clear");
        pushPage("PageTaggingHome.qml");
        QCOMPARE(f.depth(), 1);
        QVERIFY(!f.inPage("backbutton")->property("visible").toBool());
    }

    void finderWithEmptyCatalogue()
    {
        // The finder lists products with status 0, so this empties it. It has to happen before the
        // page is pushed, and it is undone at the end because init does not restore products.
        QVERIFY(exec("UPDATE products SET status=1"));
        pushPage("PageTaggingHome.qml");
        QObject *table = f.inPage("producttable");
        QCOMPARE(rows(table), 0);
        const int depth = f.depth();
        // Row 0 does not exist in an empty table. Activating it must open nothing, so the depth
        // stays the same.
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth);
        QVERIFY(exec("UPDATE products SET status=0"));
    }

    // ---- found tag and product tagging details ----

    void everyFoundTagButtonOpensTheDetails_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("link") << "linkbutton";
        QTest::newRow("rewrite") << "rewritebutton";
        QTest::newRow("print") << "printbutton";
        QTest::newRow("cancel") << "cancelbutton";
    }

    // The four buttons lead to the same page. None of them passes a product on, so the details
    // stay blank and "Encode Tag" is disabled.
    void everyFoundTagButtonOpensTheDetails()
    {
        QFETCH(QString, button);
        pushPage("TagFound.qml");
        QObject *list = f.inPage("productlist");
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 1);
        // The page looks the same in the four rows, so one picture is enough.
        if (button == "linkbutton")
            shoot("tag-found");
        const int depth = f.depth();
        QObject *b = f.inPage(button);
        QVERIFY(b);
        emitSignal(b, "clicked");
        QCOMPARE(f.depth(), depth + 1);
        // the details page, with no product to show
        QObject *encode = f.inPage("encodebutton");
        QVERIFY(encode);
        QVERIFY(!encode->property("enabled").toBool());
        QCOMPARE(f.inPage("field_Title")->property("fieldvalue").toString(), QString());
    }

    void detailsShowTheProduct()
    {
        // Product 1 points at category, brand and manufacturer 1, and the page must show their
        // titles, not their ids.
        pushPage("PageTaggingProductDetails.qml", {{"product_id", 1}});
        QCOMPARE(f.inPage("field_Title")->property("fieldvalue").toString(), QString("Red Frame"));
        QCOMPARE(f.inPage("field_SKU")->property("fieldvalue").toString(), QString("SKU1"));
        QCOMPARE(f.inPage("field_GTIN")->property("fieldvalue").toString(), QString("5012345678900"));
        QCOMPARE(f.inPage("field_Category")->property("fieldvalue").toString(), QString("Frames"));
        QCOMPARE(f.inPage("field_Brand")->property("fieldvalue").toString(), QString("Acme"));
        QCOMPARE(f.inPage("field_Manufacturer")->property("fieldvalue").toString(), QString("Maker Ltd"));
        QCOMPARE(f.inPage("field_Price")->property("fieldvalue").toString(), QString::fromUtf8("£120.50"));
        // Only checked for having a value; the form of the date is left open.
        QVERIFY(!f.inPage("field_Created")->property("fieldvalue").toString().isEmpty());
        // no image: the image row is empty and the fields follow it
        QObject *image = f.inPage("productimage");
        QVERIFY(image);
        QVERIFY(image->property("height").toReal() <= 2);
        QVERIFY(f.inPage("encodebutton")->property("enabled").toBool());
        shoot("tagging-product-details");
    }

    // The price in the account currency's form, as the product page shows it.
    void detailsPriceInCurrency_data()
    {
        priceInCurrencyRows();
    }
    void detailsPriceInCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, shown);
        // The currency and the price are set before the page is pushed, so that it reads the new
        // values when it loads.
        QVERIFY(exec(QStringLiteral("UPDATE client SET recurringcurrency='%1'").arg(currency)));
        QVERIFY(exec(QStringLiteral("UPDATE products SET price=%1 WHERE product_id=1").arg(price)));
        pushPage("PageTaggingProductDetails.qml", {{"product_id", 1}});
        // This local hides the helper text() for the rest of the function.
        const QString text = f.inPage("field_Price")->property("fieldvalue").toString();
        // The rows are put back before the result is compared. A failed check leaves the function
        // at once, and the changed price would then reach later tests.
        QVERIFY(exec("UPDATE client SET recurringcurrency='GBP'"));
        QVERIFY(exec("UPDATE products SET price=120.5 WHERE product_id=1"));
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // ---- tag encoding ----

    // From the details page: "Encode Tag" empties the readers' lists, the
    // encoding page writes a new EPC onto the tag in the field and links it;
    // two seconds later a sync is posted and the page closes.
    void encodeTagWritesAndLinks()
    {
        pushPage("PageTaggingProductDetails.qml", {{"product_id", 2}});
        // Gives the readers' list an entry first, so that the check after the click proves "Encode
        // Tag" emptied it.
        f.reader()->setEpcs({QString::fromLatin1(fieldEpc)});
        QCOMPARE(f.reader()->epcs().size(), 1);
        f.click(f.inPage("encodebutton"));
        QVERIFY(f.reader()->epcs().isEmpty());
        QCOMPARE(f.currentName(), QString("EncodingAnimation"));
        QCOMPARE(f.current()->property("product_id").toInt(), 2);
        const int depth = f.depth();
        QCOMPARE(text(f.inPage("statustext")), QString("Press start to begin encoding process"));
        shoot("encoding-ready");

        // The simulated write finishes inside the click, so the result is checked at once, with no
        // waiting.
        press(f.inPage("startmouse"));

        QCOMPARE(text(f.inPage("statustext")), QString("Writing Complete"));
        QVERIFY(!f.inPage("startbutton")->property("visible").toBool());
        QVERIFY(!f.inPage("waitimage")->property("visible").toBool());
        QCOMPARE(fieldTagEpc(), expectedEpc());
        QCOMPARE(f.reader()->findTaggedProduct(expectedEpc()), 2);
        // Looks behind findTaggedProduct: there must be exactly one active tag with the new EPC,
        // joined to exactly one active link for product 2 at location 2.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM transponders AS t JOIN productinstances AS pi ON "
                                       "pi.transponder_id=t.transponder_id WHERE t.epc='%1' AND t.status=0 AND "
                                       "pi.status=0 AND pi.product_id=2 AND pi.location_id=2")
                            .arg(expectedEpc()))
                     .toInt(),
                 1);
        // The timer is checked for running with 2000 ms, and then its signal is emitted by hand to
        // save the two seconds.
        QObject *timer = f.inPage("closetimer");
        QVERIFY(timer->property("running").toBool());
        QCOMPARE(timer->property("interval").toInt(), 2000);
        shoot("encoding-complete");

        // The sync belongs to the timer, not to the write. The log is built after this point so
        // that its first entry is the page's own message.
        QVERIFY(!syncPosted());
        MessageLog log(f.named("loading"));
        emitSignal(timer, "triggered");
        QCOMPARE(log.seen.value(0), QString("Performing Sync"));
        QVERIFY(syncPosted());
        QCOMPARE(f.depth(), depth - 1);
        QCOMPARE(f.currentName(), QString("PageTaggingProductDetails"));
    }

    // Failures end the page like a success: "Writing Failed", then the sync
    // and the close; nothing is linked.
    void encodeFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        QTest::newRow("no tag in the field") << "notag" << "Writing Failed";
        QTest::newRow("reader refuses the write") << "write" << "Writing Failed";
        QTest::newRow("database refuses the link") << "database" << "Writing Failed";
        QTest::newRow("no reader") << "noreader" << "Writing Failed: no reader is connected";
    }

    // Each failure is set up before the page opens and is undone by the next init or cleanup, not
    // here. The page must reach the closing timer in the four cases.
    void encodeFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, status);
        if (failure == "notag") {
            NurSim::setTags(m_device, {});
        } else if (failure == "write") {
            NurSim::setFailure(m_device, "NurApiWriteTagByEPC", NUR_ERROR_TR_TIMEOUT);
        } else if (failure == "database") {
            // The trigger rejects the insert of the link itself, so the tag can be reached but not
            // linked to the product.
            QVERIFY(exec("CREATE TRIGGER failing BEFORE INSERT ON productinstances BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            NurSim::reset();
            f.reader()->refresh();
            deliver();
            QVERIFY(!f.reader()->primaryReader());
        }
        // The spies are attached after the failure is set up, so signals from the refresh above
        // are not counted.
        QSignalSpy none(f.reader(), &RavelController::noTagsFound);
        QSignalSpy complete(f.reader(), &RavelController::writingComplete);
        pushPage("EncodingAnimation.qml", {{"product_id", 3}});
        const int depth = f.depth();

        press(f.inPage("startmouse"));

        QCOMPARE(text(f.inPage("statustext")), status);
        QVERIFY(!f.inPage("waitimage")->property("visible").toBool());
        QCOMPARE(complete.count(), 0);
        // An empty field has its own signal, and the other failures must not raise it.
        QCOMPARE(none.count(), failure == "notag" ? 1 : 0);
        // init emptied this table, so a count of 0 proves that no link was left behind.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productinstances").toInt(), 0);
        if (failure == "database")
            shoot("encoding-failed");

        MessageLog log(f.named("loading"));
        emitSignal(f.inPage("closetimer"), "triggered");
        QCOMPARE(log.seen.value(0), QString("Performing Sync"));
        QVERIFY(syncPosted());
        QCOMPARE(f.depth(), depth - 1);
    }

    // A tag linked to another product: the question, then "Yes" rewrites it
    // for this page's product, "No" closes the page with no write and no sync.
    void encodeLinkedTagAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void encodeLinkedTagAsks()
    {
        QFETCH(bool, yes);
        // The tag in the field is already known and belongs to product 1, while the page is opened
        // for product 3. That mismatch is what raises the question.
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (50, '%1', 0)")
                         .arg(QLatin1String(fieldEpc))));
        QVERIFY(exec("INSERT INTO productinstances (transponder_id, product_id, status) VALUES (50, 1, 0)"));
        pushPage("EncodingAnimation.qml", {{"product_id", 3}});
        const int depth = f.depth();

        press(f.inPage("startmouse"));

        QObject *confirm = f.inPage("confirm");
        QVERIFY(confirm->property("visible").toBool());
        QCOMPARE(confirm->property("epc").toString(), QString::fromLatin1(fieldEpc));
        // Nothing may be written to the tag while the question is open.
        QVERIFY(NurSim::writes(m_device).isEmpty());
        if (yes)
            shoot("encoding-confirm");

        if (yes) {
            emitSignal(confirm, "confirmed");
            QVERIFY(!confirm->property("visible").toBool());
            QCOMPARE(text(f.inPage("statustext")), QString("Writing Complete"));
            QCOMPARE(fieldTagEpc(), expectedEpc());
            // The tag now has a new EPC, and that EPC leads to product 3.
            QCOMPARE(f.reader()->findTaggedProduct(expectedEpc()), 3);
            QVERIFY(f.inPage("closetimer")->property("running").toBool());
        } else {
            // the overlay's own "No": signal, then it hides itself
            emitSignal(confirm, "cancelled");
            QCOMPARE(f.depth(), depth - 1);
            QVERIFY(NurSim::writes(m_device).isEmpty());
            QCOMPARE(fieldTagEpc(), QString::fromLatin1(fieldEpc));
            QVERIFY(!syncPosted());
            QCOMPARE(f.loadingMessage(), QString());
        }
    }

    // Both the reader and the controller may report one failure: the timer
    // restarts and the page closes once.
    void encodeSecondOutcomeRestartsTheTimer()
    {
        pushPage("EncodingAnimation.qml", {{"product_id", 3}});
        const int depth = f.depth();
        QObject *timer = f.inPage("closetimer");
        // The signals are emitted straight from the controller, without a write, so the page's
        // handling of a repeated failure is tested alone.
        emitSignal(f.reader(), "writingFailed");
        emitSignal(f.reader(), "writingFailed");
        QCOMPARE(text(f.inPage("statustext")), QString("Writing Failed"));
        QVERIFY(timer->property("running").toBool());
        // Attached after both failures, so it counts what the timer does: one change means one
        // sync was posted, not one for each failure.
        QSignalSpy waiting(f.settings(), &AppSettings::isWaitingChanged);
        emitSignal(timer, "triggered");
        QCOMPARE(f.depth(), depth - 1);
        QCOMPARE(waiting.count(), 1);
    }

    // This signal is a notice, not an outcome. The "notag" case of encodeFailures ends in "Writing
    // Failed", so another signal must follow it there to end the page.
    void noTagsFoundAloneChangesNothing()
    {
        pushPage("EncodingAnimation.qml", {{"product_id", 3}});
        emitSignal(f.reader(), "noTagsFound");
        QCOMPARE(text(f.inPage("statustext")), QString("Press start to begin encoding process"));
        QVERIFY(f.inPage("startbutton")->property("visible").toBool());
        QVERIFY(!f.inPage("closetimer")->property("running").toBool());
    }

    // ---- hand-typed tag rewrite ----

    void rewritePageBindsAndWrites()
    {
        // The controller outlives a single test, so EPCs left by an earlier one are cleared before
        // the page binds to them.
        f.reader()->setOldepc(QString());
        f.reader()->setNewepc(QString());
        pushPage("TestWrite.qml");
        QObject *oldField = f.inPage("oldepc");
        QObject *newField = f.inPage("newepc");
        QVERIFY(oldField && newField);

        // An EPC one character short must reach the controller too: the binding passes on each
        // change and does not wait for a full EPC.
        oldField->setProperty("text", "E2000000000000000000AAA");
        QCOMPARE(f.reader()->oldepc(), QString("E2000000000000000000AAA"));
        oldField->setProperty("text", QString::fromLatin1(fieldEpc));
        QCOMPARE(f.reader()->oldepc(), QString::fromLatin1(fieldEpc));
        newField->setProperty("text", "3E70A4B2000A01025FEE0001");
        QCOMPARE(f.reader()->newepc(), QString("3E70A4B2000A01025FEE0001"));
        // nothing written until "Save and Continue"
        QVERIFY(NurSim::writes(m_device).isEmpty());
        shoot("tag-rewrite");

        QSignalSpy complete(f.reader(), &RavelController::writingComplete);
        emitSignal(f.inPage("savebutton"), "clicked");
        QCOMPARE(complete.count(), 1);
        // The typed EPC is written as it stands, unlike on the encoding page, where a new one is
        // made from the ids and the time.
        QCOMPARE(fieldTagEpc(), QString("3E70A4B2000A01025FEE0001"));
        QCOMPARE(text(f.inPage("statustext")), QString("Writing Complete"));

        // a tag no longer in the field
        QSignalSpy failed(f.reader(), &RavelController::writingFailed);
        // The same tag and the same fields are used again, with the write call now made to time
        // out. The status must change from the earlier success.
        NurSim::setFailure(m_device, "NurApiWriteTagByEPC", NUR_ERROR_TR_TIMEOUT);
        emitSignal(f.inPage("savebutton"), "clicked");
        // At least one, since one failure may be reported more than once.
        QVERIFY(failed.count() >= 1);
        QCOMPARE(text(f.inPage("statustext")), QString("Writing Failed"));
    }

    // The clear buttons must empty the controller's properties and leave the bindings whole: a
    // value set in the controller afterwards still has to appear in the field.
    void rewriteClearButtonsEmptyTheProperties()
    {
        f.reader()->setOldepc(QString::fromLatin1(fieldEpc));
        f.reader()->setNewepc("3E70A4B2000A01025FEE0001");
        pushPage("TestWrite.qml");
        QCOMPARE(text(f.inPage("oldepc")), QString::fromLatin1(fieldEpc));
        QCOMPARE(text(f.inPage("newepc")), QString("3E70A4B2000A01025FEE0001"));
        for (const char *name : {"oldepcclear", "newepcclear"}) {
            QObject *clear = f.inPage(name);
            QVERIFY(clear);
            // Without a name, findChild returns the first item found below the button, which has
            // to be its mouse area.
            QObject *mouse = clear->findChild<QQuickItem *>();
            QVERIFY(mouse);
            press(mouse);
        }
        QCOMPARE(f.reader()->oldepc(), QString());
        QCOMPARE(f.reader()->newepc(), QString());
        // set elsewhere, the fields follow
        f.reader()->setNewepc("ABCD");
        QCOMPARE(text(f.inPage("newepc")), QString("ABCD"));
    }
};

// The classes with Q_OBJECT are declared in this .cpp, so the moc output has to be included after
// them.
RAVEL_TEST_MAIN(TestTaggingPages)
#include "tst_taggingpages.moc"
