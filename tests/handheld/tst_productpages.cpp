// The handheld product pages in the handheld window, against the local
// Ravel server and the simulated handheld reader: the product list (search
// by tag batch and barcode, totals, chips), the filter drawer's actions, the
// field settings, the details page, the product form's checks and saves,
// the price group editor, a picture chosen and uploaded, the finder and the
// refusals for a user who may only read products.

#include "app/core/picturegate.h"
#include "common/craftedpictures.h"
#include "common/currencyrows.h"
#include "common/picturepeak.h"
#include "handheldpages.h"
#include "models/products/productlistsettings.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

namespace {
// Takes the first column of the result as text, in the order of the query. A failed query gives an
// empty list and no error, so callers have to give that case a meaning.
QStringList column(const QString &sql)
{
    QStringList values;
    QSqlQuery q;
    if (q.exec(sql))
        while (q.next())
            values << q.value(0).toString();
    return values;
}
} // namespace

// The slots run in declaration order on one session, and the database, reader and settings carry
// over from one to the next. Products are added and deleted along the way, so counts are read from
// the database when needed. Debug mode is meant to be on throughout: a test that turns it off
// turns it on again, as later ones rely on it for pages that would otherwise need a reader.
class TestProductPages : public QObject, public Session
{
    Q_OBJECT

public:
    TestProductPages() : Session(Options::readerPages()) {}

private:
    // The product list, opened from the home tile.
    void openList()
    {
        // Back to the home screen first, which closes an open product list. The next one is a new
        // page and starts with an empty filter.
        popToBottom();
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        f.click(control("tileProducts"));
        // The page the products tile opens answers to this name. Tests that return to the list,
        // such as after a delete, wait for the same name.
        QVERIFY(waitFor("PageTaggingHome"));
    }

    QObject *productsmodel() { return control("productsmodel"); }
    // Counts the rows the view shows after tags, barcode and filters, in contrast to
    // liveProducts(), which counts the table.
    int listCount() { return QQmlProperty::read(control("listview"), "count").toInt(); }
    QString totalLine()
    {
        // The text lives in the control's contentItem, not on the control itself. Without the row
        // an empty string comes back, which a comparison then reports.
        auto *row = qobject_cast<QQuickItem *>(control("rowtotal"));
        return row ? qvariant_cast<QQuickItem *>(row->property("contentItem"))->property("text").toString() : QString();
    }

    // Asks the database on each call and keeps nothing, so the number stays right after a product
    // has been added or deleted.
    int liveProducts() { return scalar("SELECT COUNT(*) FROM products WHERE status=0").toInt(); }

    // A live product of the fixture with two live tags.
    int productWithTags(QStringList *epcs)
    {
        // The grouping keeps products with at least two live tags and takes one of them. The
        // second query then fetches two of its EPCs, so the caller gets exactly two even when the
        // product has more.
        QSqlQuery q("SELECT pi.product_id, COUNT(*) FROM productinstances pi JOIN transponders t "
                    "ON t.transponder_id=pi.transponder_id AND t.status=0 JOIN products p ON p.product_id=pi.product_id "
                    "AND p.status=0 WHERE pi.status=0 GROUP BY pi.product_id HAVING COUNT(*)>=2 LIMIT 1");
        // With no such product the result is 0 and *epcs stays untouched, so the caller has to
        // test the id before using the tags.
        if (!q.next())
            return 0;
        const int id = q.value(0).toInt();
        *epcs = column(QStringLiteral("SELECT t.epc FROM transponders t JOIN productinstances pi ON "
                                      "pi.transponder_id=t.transponder_id AND pi.status=0 WHERE t.status=0 AND "
                                      "pi.product_id=%1 ORDER BY t.epc LIMIT 2").arg(id));
        return id;
    }


    // The product form, opened on a product (0: a new one).
    void openForm(int product_id)
    {
        // Popping first drops a form left open by an earlier test, so control() finds the fields
        // of the new one. Pushed straight on the home screen, the form has no product list below
        // it.
        popToBottom();
        pushPage("FormProduct.qml", {{"objectName", "FormProduct"}, {"product_id", product_id}});
        QVERIFY(waitFor("FormProduct"));
    }

    // Writes the property directly and sends no key presses, then lets queued updates run so that
    // the form has taken the value when the call returns. A missing field fails the test but ends
    // just this helper.
    void setText(const QString &name, const QString &text)
    {
        QObject *field = control(name);
        QVERIFY(field);
        field->setProperty("text", text);
        QCoreApplication::processEvents();
    }

    // Empty while no alert is shown. Tests set the message back to empty after reading it, so that
    // an old alert is not taken for a new one.
    QString alertText() { return control("alert")->property("message").toString(); }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        // Debug mode lets the pages offer tag encoding without a connected reader.
        settings()->setDebugmode(true);
        // The tests delete a product, compare brands and search for tags; with a handful of rows
        // those checks would say little.
        QVERIFY(liveProducts() > 5);
    }

    void cleanupTestCase() { stopHandheld(); }

    void cleanup()
    {
        m_server.resetFailures();
        checkWarnings();
    }

    // Every live product, then a tag batch, a barcode and an empty batch.
    void listSearchesByTagsAndBarcode()
    {
        openList();
        const int live = liveProducts();
        // The list fills in the background after the page has opened, so the count is waited for.
        QTRY_COMPARE(listCount(), live);
        QCOMPARE(totalLine(), QStringLiteral("Showing %1 SKUs").arg(live));

        QStringList epcs;
        const int product = productWithTags(&epcs);
        QVERIFY2(product != 0, "no product with two tags in the fixture");
        // two tags of one product: two rows of it; the total line stays
        reader()->setEpcs(epcs);
        // The list has a row per tag in this mode, not one per product, so two tags of one product
        // make two rows.
        QTRY_COMPARE(listCount(), 2);
        QCOMPARE(totalLine(), QStringLiteral("Showing %1 SKUs").arg(live));
        // the next batch replaces the last
        reader()->setEpcs(epcs.mid(0, 1));
        QTRY_COMPARE(listCount(), 1);
        // An empty batch lifts the tag search. It does not mean "show products with none of these
        // tags".
        reader()->setEpcs({});
        QTRY_COMPARE(listCount(), live);

        // a 13-digit barcode finds a GTIN stored as its first 12 digits
        QSqlQuery q;
        // The number is planted in the database. The 13-digit code 5012345678900 less its last
        // digit is 501234567890, which is the form stored here.
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET gtin=501234567890 WHERE product_id=%1").arg(product)));
        HandheldSim::scanBarcode(reader(), "5012345678900");
        QTRY_COMPARE(listCount(), 1);
        // A code without a match leaves the list empty instead of dropping the search. It must not
        // find products whose gtin is 0 either, should there be any.
        HandheldSim::scanBarcode(reader(), "0000000000000");
        QTRY_COMPARE(listCount(), 0);
        // The total line counts what the filter lets through, and a scan is not part of the
        // filter, so it stays even with no rows.
        QCOMPARE(totalLine(), QStringLiteral("Showing %1 SKUs").arg(live));
        // An empty code ends the barcode search, just as the empty batch ended the tag search.
        HandheldSim::scanBarcode(reader(), "");
        QTRY_COMPARE(listCount(), live);
    }

    // No reader and no debug mode: "Read Barcode Write Tag" says so.
    void barcodeToTagNeedsReader()
    {
        openList();
        // Both ways to the page have to be closed: debug mode would allow it, and so would a
        // connected reader.
        settings()->setDebugmode(false);
        reader()->setConnected(0); // as without a reader
        const int depth = f.depth();
        f.click(control("barcodetotag"));
        // The reader and debug mode are put back before the checks. A failing QCOMPARE returns at
        // once, and the following tests would then run without them.
        reader()->checkConnected();
        settings()->setDebugmode(true);
        // The same depth shows that the click was refused and no page was opened.
        QCOMPARE(f.depth(), depth);
        QVERIFY(control("alert")->property("message").toString().startsWith("No RFID reader connected."));
        control("alert")->setProperty("message", "");
        // The second click differs from the first in debug mode and the reader's state alone, and
        // now the page opens.
        f.click(control("barcodetotag"));
        QVERIFY(waitFor("PageBarcodeToTag"));
        QCOMPARE(reader()->mode(), 4);
    }

    // Each drawer action and what it changes.
    void drawerActions_data()
    {
        // A row names the drawer item, the object it acts on, that object's property and the value
        // expected afterwards. A new action needs no more than a new row, as long as it is tapped
        // or checked in one of the two ways below.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("target"); // reader, shared, list or filter
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("low power") << "powerlow" << "reader" << "readPower" << QVariant(10);
        QTest::newRow("medium power") << "powermed" << "reader" << "readPower" << QVariant(20);
        QTest::newRow("high power") << "powerhigh" << "reader" << "readPower" << QVariant(29);
        QTest::newRow("session 0") << "sessionlow" << "reader" << "readerSession" << QVariant(0);
        QTest::newRow("session 3") << "sessionhigher" << "reader" << "readerSession" << QVariant(3);
        QTest::newRow("rfid only") << "triggermode1" << "reader" << "triggerpressmode" << QVariant(1);
        QTest::newRow("barcode only") << "triggermode2" << "reader" << "triggerpressmode" << QVariant(2);
        // The two stock rows act on the page's filter; the rows above them act on the reader,
        // which is shared by the whole session.
        QTest::newRow("in stock here") << "checkthis" << "filter" << "instock" << QVariant(true);
        QTest::newRow("in stock anywhere") << "checkany" << "filter" << "instockany" << QVariant(true);
    }

    void drawerActions()
    {
        // The fetched name becomes a local variable that hides the method control(). That is why
        // the method is called as this->control() below.
        QFETCH(QString, control);
        QFETCH(QString, target);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        openList();
        // Drawer items are looked up through inDrawer(), while the filter they write to belongs to
        // the page.
        QObject *button = inDrawer(control);
        QVERIFY(button);
        // power and session buttons are rectangles with a tap; the rest check
        const bool level = button->metaObject()->indexOfProperty("lit") >= 0;
        if (level)
            QMetaObject::invokeMethod(button, "tapped");
        else
            button->setProperty("checked", true);
        QCoreApplication::processEvents();
        // The cast gives both branches of the conditional the same type. Any target other than
        // "reader" means the page's product filter.
        QObject *object = target == "reader" ? static_cast<QObject *>(reader()) : this->control("productfilter");
        QCOMPARE(object->property(qPrintable(property)), expected);
        // A level button has to light up from the reader's new value, so the way back from the
        // reader to the drawer is covered too.
        if (level)
            QVERIFY(button->property("lit").toBool());
    }

    // The two stock rows keep at most one flag on.
    void drawerStockRowsExclude()
    {
        openList();
        QObject *filter = control("productfilter");
        QMetaObject::invokeMethod(inDrawer("checkthis"), "toggle");
        QVERIFY(filter->property("instock").toBool());
        // Switching on "anywhere" has to switch "here" off in the filter, and the drawer's first
        // row has to follow. The state goes from instock alone to instockany alone.
        QMetaObject::invokeMethod(inDrawer("checkany"), "toggle");
        QVERIFY(filter->property("instockany").toBool());
        QVERIFY(!filter->property("instock").toBool());
        QVERIFY(!inDrawer("checkthis")->property("checked").toBool());
    }

    // Sorting writes the shared choice and the page's list; the next list
    // page starts with it.
    void drawerSort()
    {
        openList();
        QObject *combo = inDrawer("sortcombo");
        // The starting point is the created date, newest first. It holds as long as no earlier
        // test leaves another sort choice behind in the shared settings.
        QCOMPARE(combo->property("currentText").toString(), QString("Sort by Created Date"));
        QVERIFY(inDrawer("sortorder")->property("checked").toBool());
        combo->setProperty("currentIndex", 2); // SKU
        // One choice in the box has to reach two places: the shared settings, which outlive the
        // page, and the model of the list now open.
        QCOMPARE(settings()->productlistsettings()->sortRole(), QByteArray("sku"));
        QCOMPARE(productsmodel()->property("sortRole").toByteArray(), QByteArray("sku"));
        QMetaObject::invokeMethod(inDrawer("sortorder"), "toggle");
        // The checked box stood for descending order, so one toggle gives ascending.
        QCOMPARE(settings()->productlistsettings()->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(productsmodel()->property("sortOrder").value<Qt::SortOrder>(), Qt::AscendingOrder);
        QCOMPARE(inDrawer("sortorder")->property("text").toString(), QString("Ascending Order"));

        // This is a new page with a new model. It can know about the SKU order through the shared
        // settings alone.
        openList();
        QCOMPARE(productsmodel()->property("sortRole").toByteArray(), QByteArray("sku"));
        QCOMPARE(inDrawer("sortcombo")->property("currentText").toString(), QString("Sort by SKU"));
        QVERIFY(!inDrawer("sortorder")->property("checked").toBool());
        // back to the start
        inDrawer("sortcombo")->setProperty("currentIndex", 0);
        // The order goes back as well as the column, since the settings are shared with the tests
        // that follow.
        QMetaObject::invokeMethod(inDrawer("sortorder"), "toggle");
        QCOMPARE(settings()->productlistsettings()->sortOrder(), Qt::DescendingOrder);
    }

    // A brand chosen in the drawer narrows the list and shows a chip; the
    // chip's tap removes it and unchecks the drawer's row.
    void drawerFilterAndChips()
    {
        openList();
        const int live = liveProducts();
        QObject *filter = control("productfilter");
        QObject *brands = inDrawer("braoptions");
        QVERIFY(brands);
        // collapsed: only "Showing All"; expanded: every brand row
        QMetaObject::invokeMethod(inDrawer("braoptionsheader"), "buttonClicked");
        // The header's button shows the collapsed rows, so the brand rows exist before they are
        // collected.
        QVERIFY(inDrawer("braoptionsheader")->property("showall").toBool());
        auto *brandColumn = qobject_cast<QQuickItem *>(brands);
        QList<QQuickItem *> rows;
        // A std::function, because a lambda held in an auto variable cannot call itself. It walks
        // the whole item tree and keeps the items that have an item_id, which sets the option rows
        // apart from layout and captions.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->metaObject()->indexOfProperty("item_id") >= 0)
                    rows << child;
                collect(child);
            }
        };
        collect(brandColumn);
        // With a single brand the filter could leave the list as it was, and the checks below
        // would prove nothing.
        QVERIFY(rows.size() >= 2);
        const int brand_id = rows.first()->property("item_id").toInt();
        QMetaObject::invokeMethod(rows.first(), "toggle");
        bool held = false;
        // The filter is known here as a plain QObject, so its method is called by name. "held"
        // starts as false and so cannot pass by chance.
        QVERIFY(QMetaObject::invokeMethod(filter, "hasBrand", Q_RETURN_ARG(bool, held), Q_ARG(int, brand_id)));
        QVERIFY(held);
        const int inBrand = scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE status=0 AND brand_id=%1")
                                       .arg(brand_id)).toInt();
        // The model's own count and the rows on view are both waited for; the second follows the
        // first.
        QTRY_COMPARE(productsmodel()->property("filteredrows").toInt(), inBrand);
        QTRY_COMPARE(listCount(), inBrand);
        // With a filter on, the line gives both figures, such as "Showing 3 of 12 SKUs". Without
        // one it names just the total.
        QCOMPARE(totalLine(), QStringLiteral("Showing %1 of %2 SKUs").arg(inBrand).arg(live));
        QVERIFY(inDrawer("filterscaption")->property("buttonvisible").toBool());

        // a search word too
        inDrawer("searchtextfield")->setProperty("text", "Model");
        QCOMPARE(filter->property("searchstring").toString(), QString("Model"));

        // the brand's chip: tapping it removes only that criterion
        auto *chips = qobject_cast<QQuickItem *>(control("filtercolumn"));
        // The repeater that makes the chips is itself a child of the column. Two chips, brand and
        // search word, therefore give at least three children.
        QTRY_VERIFY(chips->childItems().size() >= 3); // two chips and the repeater
        QQuickItem *brandChip = nullptr;
        // The order of the chips is not assumed; the brand's chip is recognised by the start of
        // its text.
        for (QQuickItem *chip : chips->childItems())
            if (chip->property("text").toString().startsWith("Brand: "))
                brandChip = chip;
        QVERIFY(brandChip);
        f.click(brandChip);
        // The tap has to travel from the chip to the filter and on to the drawer, where the
        // brand's row loses its tick.
        QTRY_VERIFY(!rows.first()->property("checked").toBool());
        // The search word was set as a second criterion for this check: removing one chip must not
        // clear the other.
        QCOMPARE(filter->property("searchstring").toString(), QString("Model"));
        // clear everything
        QMetaObject::invokeMethod(inDrawer("filterscaption"), "buttonClicked");
        QCOMPARE(filter->property("searchstring").toString(), QString());
        // Covers criteria that the lines above do not look at, since the filter itself reports
        // that nothing is set.
        QVERIFY(filter->property("empty").toBool());
        QTRY_COMPARE(totalLine(), QStringLiteral("Showing %1 SKUs").arg(live));
    }

    // A match type of "Is Blank" hides the text and keeps it.
    void drawerMatchBlocks()
    {
        openList();
        QObject *filter = control("productfilter");
        inDrawer("matchskutext")->setProperty("text", "ABC");
        QCOMPARE(filter->property("searchskustring").toString(), QString("ABC"));
        // The fifth entry of the box maps to "isnull", which needs no text to compare with.
        inDrawer("matchskutype")->setProperty("currentIndex", 4);
        QCOMPARE(filter->property("searchskutype").toString(), QString("isnull"));
        QVERIFY(!inDrawer("matchskutext")->property("visible").toBool());
        // The text is hidden but still held by the filter, so going back to another match type
        // does not mean typing it again.
        QCOMPARE(filter->property("searchskustring").toString(), QString("ABC"));
        // the field and price lists wrote their first entries
        QVERIFY(!filter->property("searchfield").toString().isEmpty());
    }

    // Field settings: captions and blank fields follow at once.
    void fieldSettings()
    {
        openList();
        QObject *settingsObject = settings()->productlistsettings();
        QVERIFY(settingsObject->property("showFieldnames").toBool());
        auto *view = qobject_cast<QQuickItem *>(control("listview"));
        QTRY_VERIFY(view->property("count").toInt() > 0);
        // a title line reads its caption, then the title
        QQuickItem *content = nullptr;
        // Rows are built after the count is known, so the search for the first row's content is
        // repeated until it is there.
        QTRY_VERIFY((content = qobject_cast<QQuickItem *>(ShellFixture::find(view, "content"))) != nullptr);
        QQuickItem *titleLine = nullptr;
        // Which fields a row shows and in what order is a setting, so the title line is found by
        // its fieldname and not by its position.
        for (QQuickItem *line : content->childItems())
            if (line->property("fieldname").toString() == "title")
                titleLine = line;
        QVERIFY(titleLine);
        QVERIFY(titleLine->property("text").toString().startsWith("Title: "));
        // The same line object is read again straight after the change: the caption has to go
        // without the list being rebuilt or reopened.
        settingsObject->setProperty("showFieldnames", false);
        QVERIFY(!titleLine->property("text").toString().startsWith("Title: "));
        // This setting is shared by the product pages too, so captions are switched on again.
        settingsObject->setProperty("showFieldnames", true);
    }

    // The details page of a product, its delete confirmation.
    void detailsAndDelete()
    {
        openList();
        // The highest id is the product that goes. Tests that ask for the lowest id keep theirs.
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id DESC LIMIT 1").toInt();
        pushPage("PageProductsDetails.qml", {{"product_id", product}});
        // The page was pushed without an objectName, so the name to wait for is empty.
        QVERIFY(waitFor(""));
        QCOMPARE(control("skurow")->property("fieldvalue").toString(),
                 scalar(QStringLiteral("SELECT sku FROM products WHERE product_id=%1").arg(product)).toString());
        QVERIFY(control("encodetag")->property("enabled").toBool());
        settings()->setDebugmode(false);
        // Without debug mode, encoding is offered exactly when a reader is connected, whichever
        // state the reader is in during this run.
        QCOMPARE(control("encodetag")->property("enabled").toBool(), reader()->connected() != 0);
        settings()->setDebugmode(true);

        // "No" changes nothing
        f.click(control("deleteproduct"));
        QVERIFY(control("confirmdelete")->property("visible").toBool());
        // The signal is sent directly, which does not close the popup, so the next line hides it.
        QMetaObject::invokeMethod(control("confirmdelete"), "cancelled");
        control("confirmdelete")->setProperty("visible", false);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM products WHERE product_id=%1").arg(product)).toInt(), 0);
        // "Yes": deleted, synced, back on the list
        QMetaObject::invokeMethod(control("confirmdelete"), "confirmed");
        // A delete sets status to 1 and keeps the row. It is written before the sync ends, so it
        // can be read without waiting, while the return to the list below has to be waited for.
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM products WHERE product_id=%1").arg(product)).toInt(), 1);
        QVERIFY(waitFor("PageTaggingHome"));
        QTRY_COMPARE(listCount(), liveProducts());
    }

    // A user who may only read products: no edit or delete on the details
    // page, and a form opened anyway refuses to save.
    void readOnlyUserRefused()
    {
        popToBottom();
        // the administrator's changes go to the server before the clerk
        // logs in: none is left unsent for the clerk
        const auto unsent = [] { return LocalChanges::count(0) + LocalChanges::count(0, true); };
        // One sync may leave something behind, so up to three are tried, and the loop ends early
        // once nothing is unsent. Both kinds of count go into the sum, and the check after the
        // loop refuses to go on with anything left.
        for (int i = 0; i < 3 && unsent() != 0; ++i) {
            settings()->postMessage("sync");
            QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        }
        QCOMPARE(unsent(), 0);
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        // Set after the log-in, so that a missing right and not a missing reader is the reason the
        // encode button is hidden.
        settings()->setDebugmode(true);
        const int product = scalar("SELECT product_id FROM products WHERE status=0 LIMIT 1").toInt();
        pushPage("PageProductsDetails.qml", {{"product_id", product}});
        QCoreApplication::processEvents();
        QVERIFY(!control("editproduct")->property("visible").toBool());
        QVERIFY(!control("deleteproduct")->property("visible").toBool());
        QVERIFY(!control("encodetag")->property("visible").toBool());
        // Sends the confirmation although its button is hidden. The delete has to refuse by
        // itself; hiding the button is not enough.
        QMetaObject::invokeMethod(control("confirmdelete"), "confirmed");
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM products WHERE product_id=%1").arg(product)).toInt(), 0);
        // Clears the refusal, so the alert read after the form's save can come from that save
        // alone.
        control("alert")->setProperty("message", "");

        openForm(product);
        const QString sku = scalar(QStringLiteral("SELECT sku FROM products WHERE product_id=%1").arg(product)).toString();
        setText("skufield", sku + "-X");
        f.click(control("savebutton"));
        // The alert has to speak of permission. Another problem with the fields would also stop
        // the save, but would not prove that the right is checked.
        QVERIFY(alertText().contains("permission"));
        QVERIFY(f.loadingMessage().isEmpty());
        // Compared with the SKU read before the edit, so the refusal holds in the database and not
        // just on the page.
        QCOMPARE(scalar(QStringLiteral("SELECT sku FROM products WHERE product_id=%1").arg(product)).toString(), sku);
        control("alert")->setProperty("message", "");
        popToBottom();
        // The tests below create and change products, so the administrator's rights and debug mode
        // have to be back.
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        settings()->setDebugmode(true);
    }

    // The form's checks, one alert with the problems in key order.
    void formValidation_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<bool>("classified"); // category, brand, manufacturer chosen
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QStringList>("problems");
        // The _data functions run after initTestCase(), so the database is open here and the taken
        // values can come from real products instead of being written down.
        const QString takenSku = scalar("SELECT sku FROM products WHERE status=0 AND sku<>'' LIMIT 1").toString();
        // Products with a gtin of 0 are left out, because 0 stands for no GTIN and may occur many
        // times.
        const QString takenGtin = scalar("SELECT gtin FROM products WHERE status=0 AND gtin<>0 LIMIT 1").toString();
        // The order of the messages is part of what is checked. It follows the field names: brand,
        // category, manufacturer, SKU.
        QTest::newRow("nothing filled") << "" << false << ""
            << QStringList{"The brand field must not be empty", "The category field must not be empty",
                           "The manufacturer field must not be empty", "Please specify a SKU value"};
        QTest::newRow("sku taken") << takenSku << true << "" << QStringList{"A product with this SKU value already exists"};
        QTest::newRow("gtin taken") << "NEW-SKU-1" << true << takenGtin
            << QStringList{"A product with this GTIN value already exists, it must be either unique or blank"};
    }

    void formValidation()
    {
        QFETCH(QString, sku);
        QFETCH(bool, classified);
        QFETCH(QString, gtin);
        QFETCH(QStringList, problems);
        // Counts rows of any status, so even a product saved and marked as deleted would show up
        // in the comparison below.
        const int products = scalar("SELECT COUNT(*) FROM products").toInt();
        openForm(0);
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("New Product"));
        QCOMPARE(control("sectiontitle")->property("text").toString(), QString("Add New Product"));
        // A new product has no GTIN, and the field has to be blank for it and not show a 0.
        QCOMPARE(control("gtinfield")->property("text").toString(), QString());
        setText("skufield", sku);
        setText("gtinfield", gtin);
        // Choosing the three classifications takes their messages away, which leaves the duplicate
        // SKU or GTIN as the single problem of those rows.
        if (classified) {
            control("categorypicker")->setProperty("category_id", scalar("SELECT category_id FROM categories LIMIT 1").toInt());
            control("brandpicker")->setProperty("brand_id", scalar("SELECT brand_id FROM brands LIMIT 1").toInt());
            control("manufacturerpicker")->setProperty("manufacturer_id",
                                                       scalar("SELECT manufacturer_id FROM manufacturers LIMIT 1").toInt());
        }
        f.click(control("savebutton"));
        // A heading, then a line per problem, each ending in a break. For the taken SKU that is
        // the heading, one sentence and one break.
        QString expected = "The following errors need to be fixed before saving: <br />";
        for (const QString &problem : problems)
            expected += problem + "<br />";
        QCOMPARE(alertText(), expected);
        QVERIFY(f.loadingMessage().isEmpty());
        // The form has to stay open with its entries, so that the user can put them right.
        QCOMPARE(f.currentName(), QString("FormProduct"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM products").toInt(), products);
        control("alert")->setProperty("message", "");
    }

    // A new product with a picked category, a typed new brand, a picked
    // manufacturer and a price group amount; the form leaves after its sync.
    void formSavesNewProduct()
    {
        openForm(0);
        const int category = scalar("SELECT category_id FROM categories WHERE status=0 LIMIT 1").toInt();
        const int manufacturer = scalar("SELECT manufacturer_id FROM manufacturers WHERE status=0 LIMIT 1").toInt();
        setText("skufield", "HH-NEW-001");
        setText("titlefield", "Handheld Frame");
        setText("gtinfield", "412345678901");
        control("categorypicker")->setProperty("category_id", category);
        // The name is typed into the brand box and not picked. It belongs to no brand yet, so the
        // id checked next stays 0, and saving has to create the brand.
        setText("currentbrand", "Brand Typed On Handheld");
        QCOMPARE(control("brandpicker")->property("brand_id").toInt(), 0);
        control("manufacturerpicker")->setProperty("manufacturer_id", manufacturer);
        QObject *amount = control("pricegroupfield");
        QVERIFY2(amount, "the fixture has no price group");
        // A group without a price for this product shows an empty field, not 0.
        QCOMPARE(amount->property("text").toString(), QString());
        amount->setProperty("text", "42.5");
        QVERIFY(f.current()->property("unsavedchanges").toBool());
        // The form has a second save button, and this test uses it; the other form tests use the
        // first.
        f.click(control("savebutton2"));
        // Both conditions are needed. The form closes after its sync, and the session may still be
        // busy at that moment.
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "FormProduct" && idle(); }, 90000));

        // The new id is not known, so the product is found by its SKU. The join with brands
        // returns a row only if the typed brand was created and linked.
        QSqlQuery q("SELECT p.product_id, p.category_id, p.manufacturer_id, b.title, p.gtin, p.title FROM products p "
                    "JOIN brands b ON b.brand_id=p.brand_id WHERE p.sku='HH-NEW-001' AND p.status=0");
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        QCOMPARE(q.value(1).toInt(), category);
        QCOMPARE(q.value(2).toInt(), manufacturer);
        QCOMPARE(q.value(3).toString(), QString("Brand Typed On Handheld"));
        // A 12-digit GTIN does not fit into 32 bits, whose signed limit is 2147483647, so it is
        // read and compared as a 64-bit number.
        QCOMPARE(q.value(4).toLongLong(), 412345678901LL);
        QCOMPARE(q.value(5).toString(), QString("Handheld Frame"));
        QCOMPARE(scalar(QStringLiteral("SELECT amount FROM productprices WHERE product_id=%1 AND status=0").arg(id)).toDouble(), 42.5);
    }

    // Only the synchronisation the form posted after its own save closes it.
    void formIgnoresOtherSyncs()
    {
        const int product = scalar("SELECT product_id FROM products WHERE status=0 LIMIT 1").toInt();
        openForm(product);
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Edit Product"));
        // Filling the fields from the product must not count as an edit, or the form would ask on
        // leaving without any change.
        QVERIFY(!f.current()->property("unsavedchanges").toBool());
        // Calls for the home screen as the end of a sync would, although this form has saved
        // nothing. It has to stay open, or work in progress would be lost.
        QMetaObject::invokeMethod(settings(), "showHome");
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("FormProduct"));
        // a barcode goes into the GTIN field
        HandheldSim::scanBarcode(reader(), "498765432109");
        // The code arrives in the visible field and in the form's own value. Saving without the
        // second would drop the scan.
        QCOMPARE(control("gtinfield")->property("text").toString(), QString("498765432109"));
        QCOMPARE(f.current()->property("gtin").toLongLong(), 498765432109LL);
        // back asks before leaving unsaved changes; "No" leaves without saving
        QMetaObject::invokeMethod(f.named("header"), "back");
        QCoreApplication::processEvents();
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        // "cancelled" is the answer "No": the form goes, and the scanned GTIN must not reach the
        // product.
        QMetaObject::invokeMethod(control("confirmwithoutsave"), "cancelled");
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "FormProduct"; }, 10000));
        QVERIFY(scalar(QStringLiteral("SELECT gtin FROM products WHERE product_id=%1").arg(product)).toLongLong()
                != 498765432109LL);
    }

    // A new price group takes the currency its box shows.
    void priceGroupEditor()
    {
        openForm(0);
        // Counted before the group is created, so that both the table and the form's rows can be
        // checked for exactly one more.
        const int groups = scalar("SELECT COUNT(*) FROM productpricegroups WHERE status=0").toInt();
        QObject *editor = control("editpricegroups");
        f.click(control("editpricefields"));
        QVERIFY(editor->property("visible").toBool());
        f.click(control("pricegroupcreate"));
        // The editor switches between two states, the list of groups and the editing of one.
        // Saving has to lead back to the list.
        QCOMPARE(editor->property("state").toString(), QString("EDITOPTION"));
        setText("pricegrouptitle", "Trade Handheld");
        f.click(control("pricegroupsave"));
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        QCOMPARE(scalar("SELECT currency_code FROM productpricegroups WHERE title='Trade Handheld'").toString(),
                 control("pricegroupcurrency")->property("currentText").toString());
        // Without this check the comparison above would also pass when both the stored code and
        // the box were empty.
        QVERIFY(!scalar("SELECT currency_code FROM productpricegroups WHERE title='Trade Handheld'").toString().isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productpricegroups WHERE status=0").toInt(), groups + 1);
        // closing brings the form's price rows up to date
        f.click(control("pricegroupclose"));
        QTRY_COMPARE(f.current()->property("prices").value<QObject *>()->property("count").toInt(), groups + 1);
        // Saving the group leaves work running in the session. It is waited for, so that it does
        // not run on into the next test.
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
    }

    // A picture chosen through the gallery is shown and uploaded on save.
    void pictureUpload()
    {
        const QString file = m_dir.path() + "/frame.png";
        // Twice as wide as high, so that the check on the wrapper's shape can tell a picture shown
        // in proportion from a square frame.
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(file));
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        openForm(product);
        const QString url = QUrl::fromLocalFile(file).toString();
        // Sets the path as a choice in the gallery would; the gallery itself is not opened.
        control("gallery")->setProperty("imagePath", url);
        QCOMPARE(f.current()->property("image").toString(), url);
        QTRY_COMPARE(control("prodimage")->property("status").toInt(), 1); // Image.Ready
        // For an 80 x 40 picture the height is half the width, whatever width the page gives it.
        QCOMPARE(qobject_cast<QQuickItem *>(control("thumbwrapper"))->height(),
                 qobject_cast<QQuickItem *>(control("thumbwrapper"))->width() / 2);
        f.click(control("savebutton"));
        QVERIFY2(alertText().isEmpty(), qPrintable(alertText()));
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() != "FormProduct" && idle(); }, 90000));
        const QString stored = scalar(QStringLiteral("SELECT image FROM products WHERE product_id=%1").arg(product)).toString();
        // The local file address has been replaced by the server's form, which shows that the
        // upload happened and not just the save.
        QVERIFY2(stored.startsWith("ravel://"), qPrintable(stored));
        // the server copy needs a log-in to be shown; later pages show none
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET image='' WHERE product_id=%1").arg(product)));
    }


    // The product card's picture, whatever the file holds, costs the
    // process little and a camera's photo shows.
    void cardPictureCost_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("photo"); // false: a placeholder shows
        QTest::addColumn<int>("budgetMb"); // 0: measured only
        // The 64 MB limit means the file must not be decoded at the size it claims. At four bytes
        // a pixel, 60,000 x 60,000 would need about 14 GB.
        QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << false << 64;
        QTest::newRow("24 MP progressive photo") << "photo24.jpg" << true << 0;
    }

    // Each row starts from a quiet process. Pending decodes finish, the peak is reset, the present
    // use is noted, and only then does the page open. In another order, memory used by earlier
    // pictures would be charged to this one.
    void cardPictureCost()
    {
        QFETCH(QString, file);
        QFETCH(bool, photo);
        QFETCH(int, budgetMb);
        const QString path = CraftedPictures::storePicture(m_dir.path(), file);
        QVERIFY(!path.isEmpty());
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        QSqlQuery q;
        q.prepare("UPDATE products SET image=? WHERE product_id=?");
        // The address is bound as a value, so the characters in the path need no quoting in the
        // SQL text.
        q.addBindValue(QUrl::fromLocalFile(path).toString());
        q.addBindValue(product);
        QVERIFY(q.exec());
        QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        pushPage("PageProductsDetails.qml", {{"product_id", product}});
        QObject *wrapper = control("imagewrapper");
        QVERIFY(wrapper);
        QQuickItem *picture = nullptr;
        // The picture is recognised by the C++ class behind the QML Image, as it has no name to
        // ask for. If there are several, the last one found is used.
        for (QQuickItem *i : wrapper->findChildren<QQuickItem *>())
            if (i->inherits("QQuickImage"))
                picture = i;
        QVERIFY(picture);
        // Ready is expected in both rows: a refused file is replaced by a placeholder, which loads
        // as well.
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, 120000); // Image.Ready
        // and the card's label previews of it
        QTRY_VERIFY_WITH_TIMEOUT(PictureGate::decodesInFlight() == 0, 120000);
        // Both figures are in KB and the division drops the rest: a rise of 50000 KB counts as 48
        // MB.
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        qInfo("%s: peak grew %lld MB", qPrintable(file), grewMb);
        if (budgetMb > 0)
            QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
        if (photo) {
            // The picture has to be in the 3:2 shape of the photo, which a placeholder would not
            // be. The tolerance of 3 allows for rounding when it is scaled down: 600 x 401 gives
            // 1200 - 1203 = -3 and still passes.
            const int w = picture->property("implicitWidth").toInt();
            const int h = picture->property("implicitHeight").toInt();
            QVERIFY2(w > 0 && qAbs(w * 2 - h * 3) <= 3, qPrintable(QStringLiteral("%1 x %2").arg(w).arg(h)));
        }
        // The product is used again by later tests, so the crafted file is taken off it.
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET image='' WHERE product_id=%1").arg(product)));
    }

    // The product list's rows show a costly picture at their shown size.
    void listPictureCost_data() { PicturePeak::addRows(); }
    void listPictureCost()
    {
        const QString path = PicturePeak::file(m_dir.path());
        QVERIFY(!path.isEmpty());
        QSqlQuery q;
        // There is no condition, so all rows of the table get the picture and the list has a
        // costly one wherever it is looked at.
        q.prepare("UPDATE products SET image=?");
        q.addBindValue(QUrl::fromLocalFile(path).toString());
        QVERIFY(q.exec());
        // The two callbacks keep the page's part here: one opens the list, the other tells whether
        // the pictures in its view are gated. The second looks the view up anew, because the list
        // exists only after the first has run.
        PicturePeak::check([this] { openList(); },
                           [this] { return PicturePeak::gated(qobject_cast<QQuickItem *>(control("listview"))); });
        QVERIFY(q.exec("UPDATE products SET image=''"));
    }

    // The smaller pages load without warnings and show what they hold.
    void smallPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("locator's sample places") << "ProductLocator.qml" << "lastseen" << "count" << QVariant(6);
        QTest::newRow("tag found") << "TagFound.qml" << "productlist" << "count" << QVariant(1);
        // -1 is no real count. It tells the test below to compare with the number of live
        // products, which is not known while the row is written.
        QTest::newRow("search section") << "SectionSearch.qml" << "productlist" << "count" << QVariant(-1);
        QTest::newRow("details settings") << "PageProductDetailsSetting.qml" << "backbutton" << "text" << QVariant("Back");
        QTest::newRow("manual quantities") << "ManualAddProducts.qml" << "suggestions" << "visible" << QVariant(false);
    }

    void smallPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        popToBottom();
        pushPage(file, {});
        // The local variable from QFETCH hides the method of the same name, hence this->.
        QObject *o = this->control(control);
        QVERIFY(o);
        // The row with -1 takes this branch. The others compare with the expected value as it
        // stands, and both wait, since the lists fill after the page opens.
        if (expected == QVariant(-1))
            QTRY_COMPARE(o->property(qPrintable(property)).toInt(), liveProducts());
        else
            QTRY_COMPARE(o->property(qPrintable(property)), expected);
        popToBottom();
    }


    // The templates list searches and opens the form; the form refuses an
    // empty title and saves a new one.
    void templates()
    {
        const int count = scalar("SELECT COUNT(*) FROM templates WHERE status=0 AND campaigntemplate=0").toInt();
        // Without a display template there is nothing to search or edit, so the test is skipped
        // and not failed.
        if (count == 0)
            QSKIP("the fixture holds no display template");
        const QString title = scalar("SELECT title FROM templates WHERE status=0 AND campaigntemplate=0 "
                                     "ORDER BY template_id LIMIT 1").toString();
        // The same condition and order as for the title, so the id and the title come from one
        // row.
        const int id = scalar("SELECT template_id FROM templates WHERE status=0 AND campaigntemplate=0 "
                              "ORDER BY template_id LIMIT 1").toInt();
        popToBottom();
        pushPage("PageTemplatesHome.qml", {});
        QObject *list = control("templatelist");
        QTRY_COMPARE(list->property("count").toInt(), count);
        setText("templatesearch", "no template is called this");
        // An unmatched word has to empty the list, and clearing it has to bring the full count
        // back; together they show that the search and not a reload changed the list.
        QTRY_COMPARE(list->property("count").toInt(), 0);
        setText("templatesearch", "");
        QTRY_COMPARE(list->property("count").toInt(), count);

        pushPage("FormTemplate.qml", {{"template_id", id}});
        // The form loads its template after it is pushed. Emptying the field before that could be
        // undone by the load.
        QTRY_COMPARE(f.current()->property("title").toString(), title);
        setText("titlefield", "");
        f.click(control("savebutton"));
        QCOMPARE(alertText(), QString("Please specify a title"));
        // A refused save must not leave the loading message over the form.
        QVERIFY(f.loadingMessage().isEmpty());
        control("alert")->setProperty("message", "");
        setText("titlefield", title + " (handheld)");
        // The page has no name to wait for, so leaving it is noticed by comparing the current page
        // with this one. The pointer is compared and not used again.
        QObject *form = f.current();
        f.click(control("savebutton"));
        // saved: the form leaves at once and a sync runs
        QTRY_VERIFY(f.current() != form);
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        QCOMPARE(scalar(QStringLiteral("SELECT title FROM templates WHERE template_id=%1").arg(id)).toString(),
                 title + " (handheld)");
        popToBottom();
    }


    // The legacy tagging list opens the chosen product's details, whose
    // "Encode Tag" opens the encoding page for it; the legacy edit form
    // keeps the product's own template field values.
    void legacyTaggingAndEditForm()
    {
        popToBottom();
        pushPage("PageTaggingHome.qml", {});
        QObject *list = control("productlist");
        QTRY_COMPARE(list->property("count").toInt(), liveProducts());
        setText("productsearch", "Model 101");
        // Fewer rows than before, then at least one: the search has to narrow the list without
        // emptying it.
        QTRY_VERIFY(list->property("count").toInt() < liveProducts());
        QTRY_VERIFY(list->property("count").toInt() >= 1);
        QQuickItem *row = nullptr;
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)));
        QVERIFY(row);
        // The product is read from the row itself. Which one comes first depends on the list's
        // order, and a row without a model gives 0, which the next check refuses.
        const int product = row->property("rowModel").value<QObject *>()
                                ? QQmlProperty::read(row->property("rowModel").value<QObject *>(), "product_id").toInt()
                                : 0;
        QVERIFY(product != 0);
        f.click(row);
        // The button exists on the details page, so finding it means that page has opened.
        QTRY_VERIFY(control("encodetag") != nullptr);
        QCOMPARE(control("lastseen")->property("count").toInt(), 6);
        f.click(control("encodetag"));
        QVERIFY(waitFor("EncodingAnimation"));
        // The product has passed from the row through the details page to the encoding page.
        QCOMPARE(f.current()->property("product_id").toInt(), product);
        popToBottom();

        // the legacy edit form on the same product: a template field value
        const int templateId = scalar("SELECT template_id FROM templates WHERE status=0 AND campaigntemplate=0 "
                                      "ORDER BY template_id LIMIT 1").toInt();
        if (templateId == 0)
            QSKIP("the fixture holds no display template");
        QSqlQuery fixture;
        // Makes sure the template has at least one field to fill in, with an empty value of its
        // own, so that the text saved later can come from the product alone.
        QVERIFY(fixture.exec(QStringLiteral("INSERT INTO templatefields (template_id, title, fieldname, type, value, status) "
                                            "VALUES (%1, 'Tagline', 'tagline', 'text', '', 0)").arg(templateId)));
        // the value box shown first is the template's first field
        const int field = scalar(QStringLiteral("SELECT templatefield_id FROM templatefields WHERE template_id=%1 "
                                                "ORDER BY templatefield_id LIMIT 1").arg(templateId)).toInt();
        QSqlQuery q;
        // Written straight into the table before the form opens, so the form finds the product
        // with this template.
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET template_id=%1 WHERE product_id=%2").arg(templateId).arg(product)));
        // No id is handed over. That the selector shows the template set above means the form took
        // up the product chosen in the list earlier.
        pushPage("ModifyProduct.qml", {});
        QObject *selector = control("selector");
        QTRY_COMPARE(selector->property("template_id").toInt(), templateId);
        QObject *value = nullptr;
        QTRY_VERIFY((value = control("valuetext")) != nullptr);
        value->setProperty("text", "Handheld value");
        QObject *form = f.current();
        f.click(control("savebutton"));
        QTRY_VERIFY(f.current() != form);
        // The value is stored per product and template field, so both ids are needed to find it.
        // The template's own value is in another table.
        QCOMPARE(scalar(QStringLiteral("SELECT value FROM templateproductfields WHERE product_id=%1 AND status=0 "
                                       "AND templatefield_id=%2").arg(product).arg(field))
                     .toString(), QString("Handheld value"));
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        popToBottom();
    }

    // The tagging list's details page shows the price in the account
    // currency's form, as the product page does.
    void taggingDetailsPriceInCurrency_data()
    {
        // The currencies, prices and expected texts come from a shared helper, so other tests can
        // use the same rows.
        priceInCurrencyRows();
    }
    void taggingDetailsPriceInCurrency()
    {
        QFETCH(QString, currency);
        QFETCH(double, price);
        QFETCH(QString, shown);
        // The account's currency applies to the whole database. It is remembered here and put back
        // after the text has been read.
        const QString was = scalar("SELECT recurringcurrency FROM client LIMIT 1").toString();
        popToBottom();
        pushPage("PageTaggingHome.qml", {});
        QObject *list = control("productlist");
        QTRY_VERIFY(list->property("count").toInt() >= 1);
        QQuickItem *row = nullptr;
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)));
        QVERIFY(row && row->property("rowModel").value<QObject *>());
        const int product = QQmlProperty::read(row->property("rowModel").value<QObject *>(), "product_id").toInt();
        QVERIFY(product != 0);
        // The product's price is kept as well, as the row's price takes its place for the time of
        // the test.
        const double before = scalar(QStringLiteral("SELECT price FROM products WHERE product_id=%1").arg(product)).toDouble();
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("UPDATE client SET recurringcurrency='%1'").arg(currency)));
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET price=%1 WHERE product_id=%2").arg(price).arg(product)));
        // Clicked after both updates, so the details page is built from the new price and
        // currency.
        f.click(row);
        QTRY_VERIFY(control("encodetag") != nullptr);
        QString text;
        const auto fields = f.current()->findChildren<QQuickItem *>();
        // The price line is found by its fieldname among the page's items. If there is none, the
        // text stays empty and the last check reports it.
        for (QQuickItem *item : fields)
            if (item->property("fieldname").toString() == QLatin1String("Price"))
                text = item->property("fieldvalue").toString();
        // Currency and price go back before the result is judged, because a failing check returns
        // at once and would leave them changed for the next row.
        QVERIFY(q.exec(QStringLiteral("UPDATE client SET recurringcurrency='%1'").arg(was)));
        QVERIFY(q.exec(QStringLiteral("UPDATE products SET price=%1 WHERE product_id=%2").arg(before).arg(product)));
        popToBottom();
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // Pictures of the list, the drawer, the details page and the form.
    void screenshots()
    {
        openList();
        ShellFixture::shoot(f.window(), "handheld-product-list", ShellFixture::Still);
        // The drawer is opened for its picture and closed again, so that it does not lie over the
        // details page in the next one.
        QMetaObject::invokeMethod(control("viewsettingsdrawer"), "open");
        ShellFixture::shoot(f.window(), "handheld-product-drawer", ShellFixture::Still);
        QMetaObject::invokeMethod(control("viewsettingsdrawer"), "close");
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        pushPage("PageProductsDetails.qml", {{"product_id", product}});
        ShellFixture::shoot(f.window(), "handheld-product-details", ShellFixture::Still);
        openForm(product);
        ShellFixture::shoot(f.window(), "handheld-product-form", ShellFixture::Still);
        popToBottom();
    }
};

// The test environment is set apart first. Sharing the OpenGL contexts and initialising
// QtWebEngine have to come before the QApplication is created. The test object is made after it
// and so is destroyed before it.
int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestProductPages tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_productpages.moc"
