// The product edit form in the desktop main window: a new product, a copy
// and an edit saved to the database, validation, the sync it waits for
// (only its own), rights, the camera, the template picker. Saves a
// screenshot of the form.

#include "common/craftedpictures.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/settingsstore.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// Filled from initTestCase on and read by cleanup after each test row. It is a pointer so that
// capturing starts when initTestCase creates it, not during static initialisation.
std::unique_ptr<LogCapture> g_warnings;

// The text of the single zone is what tells one template from another, since the rest of the
// document is fixed. The same text gives the same compact string, so tests can compare whole
// documents for equality.
QString templateDocument(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
        {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
        {"zones", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}, {"x", 100}, {"y", 100},
                                         {"width", 1600}, {"height", 400}}}}}}}).toJson(QJsonDocument::Compact));
}

// init() splits this at each semicolon followed by a newline. A new statement therefore has to end
// that way, no value may contain that pair, and the last statement goes without a semicolon.
// Product 1, its SKU A-1, its GTIN and the group price of 12.5 are values the tests compare with.
const char *const kData = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (1, 'Trade', 'EUR', 0);
INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (1, 1, 12.5, 0);
INSERT INTO productfields (productfield_id, title, type, status) VALUES (1, 'Lens', 'text', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, status) VALUES (1, 1, 'Polarised', 0);
INSERT INTO productfieldproducts (productfieldproduct_id, productfieldvalue_id, product_id, status) VALUES (1, 1, 1, 0);
INSERT INTO products (product_id, title, sku, gtin, description, price, category_id, brand_id, manufacturer_id,
                      status, created, modified) VALUES
  (1, 'Red frame', 'A-1', 5012345678900, 'Round', 1.5, 1, 1, 1, 0, '2020-01-01 10:00:00', '2020-01-01 10:00:00');
INSERT INTO devices (device_id, title) VALUES (258, 'Desk')
)SQL";

} // namespace

// Each test row gets fresh tables and a freshly loaded main window from init(). The test pushes
// the form on the page stack and drives its items by object name, then checks the database as well
// as the items. cleanup() waits for a running sync, closes the window and fails the row on
// captured QML warnings.
class TestProductPagesForm : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // Looked up on each call: after a save this is the details page, no longer the form.
    QQuickItem *page() const { return f.current(); }
    // Searches the page on top at the moment of the call. A missing name gives null, and the log
    // line tells which one it was.
    QObject *in(const QString &name) const
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no" << name << "in the page";
        return o;
    }
    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }
    // For a Qt Quick item the visible property also reads false when a parent is hidden, so this
    // tells what is really on screen. A missing item counts as not shown.
    bool shown(const QString &name) const
    {
        QObject *o = in(name);
        return o && o->property("visible").toBool();
    }
    // A missing item gives a marker and not an empty string, so that a comparison with an empty
    // text fails when the item is gone.
    QString text(const QString &name) const
    {
        QObject *o = in(name);
        return o ? o->property("text").toString() : QStringLiteral("<missing>");
    }

    // Sets the object name itself, because saveAndFinishSync() and the tests recognise the form by
    // it. Returns null when something other than the form ends up on top, so callers wrap the call
    // in QVERIFY.
    QQuickItem *open(const QVariantMap &properties)
    {
        QVariantMap props = properties;
        props.insert("objectName", "FormProduct");
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/FormProduct.qml"), props);
        return f.currentName() == "FormProduct" ? page() : nullptr;
    }

    void setRight(const QString &level) { TestEnv::setRight(QStringLiteral("products"), level); }

    // Waiting and syncing are separate states. Both must be over before a test may go on, so
    // either one counts.
    bool syncPosted() const { return f.settings()->isWaiting() || f.settings()->isSyncing(); }

    // Category and manufacturer match rows in kData, but the brand does not, so saving a product
    // filled in here has to create a brand as well. The SKU and title are left to the caller, to
    // clash or not.
    void fill(const QString &sku, const QString &title)
    {
        in("fieldsku")->setProperty("text", sku);
        in("fieldtitle")->setProperty("text", title);
        in("fieldcategory")->setProperty("text", "Frames");
        in("fieldbrand")->setProperty("text", "New brand");
        in("fieldmanufacturer")->setProperty("text", "Maker");
        QCoreApplication::processEvents();
    }

    // Saves and lets the sync that the save posts run out; the end of that
    // sync is then announced as the main window hears it.
    void saveAndFinishSync()
    {
        ShellFixture::click(in("savebutton"));
        // The wait keeps the event loop running, which the sync needs to get on. On a timeout the
        // macro returns from this helper only, and the calling test continues with its own checks.
        QTRY_VERIFY_WITH_TIMEOUT(!syncPosted(), 20000);
        // Announced only while the form is still on top; if it has already made way for the
        // details page, nothing is left to announce.
        if (f.currentName() == "FormProduct")
            QMetaObject::invokeMethod(f.settings(), "showHome");
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // A loopback address, so that requests do not leave the machine.
        SettingsStore::write("framesdata/apiurl", "http://127.0.0.1:9");
        f.setUp();
        // Capturing starts after the fixture is set up, and keeps to warnings that name the form
        // or the details page it leads to.
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({"FormProduct.qml", "PageProductsDetails.qml"}));
    }

    // Runs before every test row, so each data row starts from the same records too.
    void init()
    {
        const QStringList tables{"products", "productprices", "productpricegroups", "productfields", "productfieldvalues",
                                 "productfieldproducts", "categories", "brands", "manufacturers", "client", "templates", "devices"};
        // Rows saved by an earlier test would break the counts, and the fixed ids in kData would
        // clash, so the tables are emptied first.
        for (const QString &table : tables)
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(table)));
        for (const QString &statement : QString::fromLatin1(kData).split(";\n", Qt::SkipEmptyParts))
            QVERIFY2(exec(statement), qPrintable(statement));
        // The documents are bound as parameters, which spares quoting JSON inside SQL. Template 1
        // is flagged as the default and template 2 is not; pickingTemplates() relies on that
        // difference.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate, campaigntemplate, status) "
                     "VALUES (1, 'Window', ?, 1, 0, 0), (2, 'Counter', ?, 0, 0, 0)",
                     {templateDocument("Window display"), templateDocument("Counter display")}));
        setRight("write");
        f.settings()->setUser_id(10);
        // The same id as the row in the devices table.
        f.settings()->setDevice_id(258);
        f.settings()->setMultipartsync(false);
        // a failed sync then leaves the pages where they are
        f.settings()->setLoggedIn(true);
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        // Loaded last, once the records, the right and the settings are in place.
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        // The sync has to end before the window goes, or it would run on into the next row's
        // setup.
        QTRY_VERIFY_WITH_TIMEOUT(!syncPosted(), 20000);
        f.closeMain();
        // Read after the window is closed, so that warnings raised while the pages are torn down
        // count as well.
        QStringList warnings = g_warnings->take();
        // Messages about files that cannot be opened are dropped before the check; whatever
        // remains fails the row.
        warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                      [](const QString &w) { return w.contains("Cannot open"); }),
                       warnings.end());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void newProductStartsEmpty()
    {
        QVERIFY(open({{"product_id", 0}}));
        QCOMPARE(page()->property("pagetitle").toString(), QString("New Product"));
        QCOMPARE(text("headermode"), QString("New Product"));
        QVERIFY(!shown("headertitle"));
        // 0 shows as an empty field, never as "0"
        for (const char *field : {"gtinfield", "fieldprice", "price 1"})
            QCOMPARE(text(field), QString());
        QVERIFY(shown("additionalfields"));
        // kData holds one custom field and one price group, hence one row in each list. The item
        // "price 1" belongs to price group 1.
        QCOMPARE(in("customfieldrows")->property("count").toInt(), 1);
        QCOMPARE(in("pricerows")->property("count").toInt(), 1);
        QVERIFY(!shown("masterlistbutton"));
        QVERIFY(!shown("framesdatabutton"));
        // no camera on this machine: no way to take a photo
        QVERIFY(!shown("takephoto"));
    }

    void validationShowsEveryMessage()
    {
        QVERIFY(open({{"product_id", 0}}));
        // Taken with the form open, so an unchanged depth after the click means that no page was
        // pushed or popped.
        const int depth = f.depth();
        ShellFixture::click(in("savebutton"));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.loadingMessage(), QString());
        for (const char *key : {"sku", "category", "brand", "manufacturer"})
            QVERIFY2(shown(QString::fromLatin1(key) + "error"), key);
        QVERIFY(!shown("gtinerror"));
        QCOMPARE(text("skuerror"), QString("Please specify a SKU value"));
        const QString alert = eval("alert.message").toString();
        QVERIFY(alert.startsWith("The following errors need to be fixed before saving: <br />"));
        // The heading brings one line break and the four failing fields account for the other
        // four: 1 + 4 = 5.
        QCOMPARE(alert.count("<br />"), 5);
        QCOMPARE(number("SELECT COUNT(*) FROM products"), 1);

        // a clash with another live product's SKU and GTIN
        fill("A-1", "Clash");
        // The same digits as product 1 has. The table was given them as a number and the form
        // holds them as text, and the clash has to be found all the same.
        in("gtinfield")->setProperty("text", "5012345678900");
        ShellFixture::click(in("savebutton"));
        QCOMPARE(text("skuerror"), QString("A product with this SKU value already exists"));
        QCOMPARE(text("gtinerror"), QString("A product with this GTIN value already exists, it must be either unique or blank"));
        QVERIFY(!shown("categoryerror"));
        shoot("productform-alert");
        // The first picture shows the form with the alert; the message is emptied for a second
        // picture of the form itself.
        eval("alert.message = ''");
        shoot();

        // the messages follow the values: another taken one keeps its
        // message, a free one makes it go, before any save
        in("fieldsku")->setProperty("text", "A-1");
        QCOMPARE(text("skuerror"), QString("A product with this SKU value already exists"));
        in("fieldsku")->setProperty("text", "A-1-new");
        QVERIFY(!shown("skuerror"));
        in("fieldsku")->setProperty("text", "");
        // Clearing the field removes the clash text without bringing up the "Please specify"
        // message, which appeared on saving.
        QCOMPARE(text("skuerror"), QString());
        // One higher than the GTIN of product 1, and so a free one.
        in("gtinfield")->setProperty("text", "5012345678901");
        QVERIFY(!shown("gtinerror"));
        QVERIFY(!shown("categoryerror"));
        QCOMPARE(number("SELECT COUNT(*) FROM products"), 1);
    }

    void savingNewProductWaitsForItsOwnSync()
    {
        // the list below the form goes too when the details page opens
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/PageProductsHome.qml"), {{"objectName", "PageTaggingHome"}});
        // Counted with the list on top. If that is d, the form makes it d + 1; after the save the
        // list and the form go and the details page comes, d + 1 - 2 + 1 = d. That is why the
        // depth compares equal at the end.
        const int depth = f.depth();
        QVERIFY(open({{"product_id", 0}}));
        fill("N-1", "New frame");
        in("fieldprice")->setProperty("text", "7.25");
        in("price 1")->setProperty("text", "9");

        // a sync that this form did not start leaves it and its edits alone
        QMetaObject::invokeMethod(f.settings(), "showHome");
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("FormProduct"));
        QCOMPARE(text("fieldtitle"), QString("New frame"));

        saveAndFinishSync();
        const int id = number("SELECT product_id FROM products WHERE sku='N-1' AND status=0");
        // Id 1 belongs to the product from kData, so a new record must have a higher one.
        QVERIFY(id > 1);
        QCOMPARE(scalar("SELECT price FROM products WHERE product_id=?", {id}).toDouble(), 7.25);
        // The brand typed in the form did not exist before; saving created it, and just once.
        QCOMPARE(number("SELECT COUNT(*) FROM brands WHERE title='New brand'"), 1);
        QCOMPARE(scalar("SELECT amount FROM productprices WHERE product_id=? AND productpricegroup_id=1 AND status=0", {id}).toDouble(), 9.0);
        // The details page carries no object name, so it is recognised by its title and product
        // id.
        QCOMPARE(f.currentName(), QString());
        QCOMPARE(page()->property("product_id").toInt(), id);
        QCOMPARE(page()->property("pagetitle").toString(), QString("Product Details"));
        QCOMPARE(f.depth(), depth);

        // a later sync does not navigate again
        QMetaObject::invokeMethod(f.settings(), "showHome");
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth);
    }

    // Each row names the form property that receives product 1: one opens it as the source of a
    // copy, the other for editing.
    void copyAndEditSave_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("copy") << "duplicateproduct";
        QTest::newRow("edit") << "product_id";
    }

    void copyAndEditSave()
    {
        QFETCH(QString, opened);
        QVERIFY(open({{opened, 1}}));
        if (opened == "duplicateproduct") {
            // SKU and GTIN must be unique among live products. The copy therefore gets a numbered
            // SKU and a blank GTIN.
            QCOMPARE(text("fieldsku"), QString("A-1 (2)"));
            QCOMPARE(text("gtinfield"), QString());
            QCOMPARE(text("headermode"), QString("New Product"));
        } else {
            QCOMPARE(text("headertitle"), QString("Red frame"));
            QCOMPARE(text("headermode"), QString("Edit Product"));
        }
        in("fieldtitle")->setProperty("text", "Changed");
        saveAndFinishSync();
        if (opened == "duplicateproduct") {
            QCOMPARE(number("SELECT COUNT(*) FROM products WHERE status=0"), 2);
            const int copy = number("SELECT product_id FROM products WHERE sku='A-1 (2)'");
            QVERIFY(copy > 1);
            QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QString("Red frame"));
            // the copy keeps the source's prices and custom field values
            QCOMPARE(scalar("SELECT amount FROM productprices WHERE product_id=? AND status=0", {copy}).toDouble(), 12.5);
            QCOMPARE(number("SELECT productfieldvalue_id FROM productfieldproducts WHERE product_id=? AND status=0", {copy}), 1);
            QCOMPARE(page()->property("product_id").toInt(), copy);
        } else {
            // Counted without a status filter: an edit changes the row in place and leaves no
            // retired copy behind.
            QCOMPARE(number("SELECT COUNT(*) FROM products"), 1);
            QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QString("Changed"));
            QCOMPARE(page()->property("product_id").toInt(), 1);
        }
    }

    void readingOnlyCannotSave()
    {
        setRight("read");
        QVERIFY(open({{"product_id", 1}}));
        QVERIFY(!shown("savebutton"));
        in("fieldtitle")->setProperty("text", "Changed");
        // Called directly, since hiding the button alone would not prove that saving is refused.
        // The function itself has to check the right, keep the record as it was and tell the user.
        QVERIFY(QMetaObject::invokeMethod(page(), "saveProduct"));
        QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QString("Red frame"));
        QVERIFY(!eval("alert.message").toString().isEmpty());
    }

    // The bar shows an upload from its first report: the total is set
    // before the progress, which the bar would otherwise hold at 0.
    void uploadProgressFromTheFirstReport()
    {
        QVERIFY(open({{"product_id", 1}}));
        QObject *loading = f.named("loading");
        QObject *bar = f.named("uploadprogressbar");
        QVERIFY(loading && bar);
        loading->setProperty("uploadtotal", 0);
        loading->setProperty("uploadprogress", 0);
        // The arguments are bytes done and bytes in total, and the bar counts in units of 1048576
        // bytes: 2621440 / 1048576 = 2.5 and 1048576 / 1048576 = 1.
        QVERIFY(QMetaObject::invokeMethod(page(), "uploadProgress", Q_ARG(qlonglong, 1048576), Q_ARG(qlonglong, 2621440)));
        QCOMPARE(bar->property("maximumValue").toDouble(), 2.5);
        QCOMPARE(bar->property("value").toDouble(), 1.0);
        loading->setProperty("uploadtotal", 0);
    }

    void backDropsEdits()
    {
        QVERIFY(open({{"product_id", 1}}));
        const int depth = f.depth();
        in("fieldtitle")->setProperty("text", "Changed");
        ShellFixture::click(in("backbutton"));
        QCOMPARE(f.depth(), depth - 1);
        QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QString("Red frame"));
    }

    void cameraPhotoAndWayOut_data()
    {
        QTest::addColumn<bool>("use");
        QTest::newRow("use this") << true;
        QTest::newRow("cancel") << false;
    }

    void cameraPhotoAndWayOut()
    {
        QFETCH(bool, use);
        QTemporaryDir dir;
        // The space and the # are deliberate. In a URL a bare # starts the fragment, so gluing a
        // scheme before the path would cut the name at "my photo "; encoded properly, the #
        // becomes %23 and the path survives the way back.
        const QString path = dir.filePath("my photo #1.png");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path));

        QVERIFY(open({{"product_id", 1}}));
        const QString before = page()->property("image").toString();
        // The popup is opened and the photo reported by hand, which lets the test run without a
        // camera.
        in("camerapopup")->setProperty("visible", true);
        QVERIFY(QMetaObject::invokeMethod(page(), "photoSaved", Q_ARG(QVariant, path)));
        QObject *preview = in("photoPreview");
        QVERIFY(preview->property("visible").toBool());
        // the saved path becomes a file address by the URL rules
        QCOMPARE(preview->property("source").toUrl(), QUrl::fromLocalFile(path));
        QCOMPARE(preview->property("source").toUrl().toLocalFile(), path);
        if (use) {
            // The clicked signal takes a pointer to a mouse event. The generic argument wants the
            // address of the value, here the address of a null pointer, so the handler runs with a
            // null event.
            void *event = nullptr;
            QVERIFY(QMetaObject::invokeMethod(in("usephoto"), "clicked", QGenericArgument("QQuickMouseEvent*", &event)));
            // The property holds a URL as text, so it is turned back into a path before comparing.
            QCOMPARE(QUrl(page()->property("image").toString()).toLocalFile(), path);
        } else {
            ShellFixture::click(in("cameracancel"));
            QCOMPARE(page()->property("image").toString(), before);
        }
        QVERIFY(!shown("camerapopup"));
    }

    // A picture whose header claims 23,000 pixels square (2 GB decoded whole)
    // is decoded at about the size it is shown, in a product list row and in
    // the form, and shown square.
    void hugePictureIsDecodedAtItsShownSize_data()
    {
        QTest::addColumn<bool>("inForm");
        QTest::newRow("product list row") << false;
        QTest::newRow("product form") << true;
    }

    void hugePictureIsDecodedAtItsShownSize()
    {
        QFETCH(bool, inForm);
        QTemporaryDir dir;
        const QString path = dir.filePath(inForm ? "form.jpg" : "row.jpg");
        {
            // The inner block closes the file, so that its contents are on disk before the picture
            // is loaded.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(CraftedPictures::jpegClaiming(23000, 23000));
        }
        const QString address = QUrl::fromLocalFile(path).toString();
        // Declared outside the branch, because the picture found inside it must live until the
        // last check.
        PageFixture::Window row;
        QObject *picture = nullptr;
        // Read before either branch gives the picture its address, so that the decode falls within
        // the measured growth.
        const qint64 before = CraftedPictures::peakMemoryKb();
        QVERIFY(before > 0);
        if (inForm) {
            QVERIFY(open({{"product_id", 1}}));
            page()->setProperty("image", address);
            picture = in("prodimage");
        } else {
            row.reset(PageFixture::element(f.engine(), "ProductDelegate", {{"imagesource", address}, {"width", 800}}));
            picture = PageFixture::child(row.data(), "thumbnail");
        }
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2, 60000); // not Image.Loading
        // Leaving the loading state can also mean an error, so success is checked on its own.
        QCOMPARE(picture->property("status").toInt(), 1);                            // Image.Ready
        // A sixteenth of the whole decode; at an eighth of each side it takes
        // 33 MB. The peak only rises: each row sees what it adds to the peaks
        // before it.
        const qint64 grown = CraftedPictures::peakMemoryKb() - before;
        qInfo("the peak grew by %lld kB", grown);
        // The whole picture at 4 bytes a pixel is 23000 x 23000 x 4 = 2,116,000,000 bytes, a
        // sixteenth of which is about 132 million. The limit of 128 x 1024 kB is about 134 million
        // bytes.
        QVERIFY2(grown < 128 * 1024, qPrintable(QStringLiteral("the peak grew by %1 kB").arg(grown)));
        const double width = picture->property("width").toDouble();
        // Without a real width the next check would prove nothing, as 0 equals 0.
        QVERIFY(width > 100);
        QCOMPARE(picture->property("height").toDouble(), width);
    }

    void pickingTemplates()
    {
        QVERIFY(open({{"product_id", 1}}));
        in("formtabs")->setProperty("currentIndex", 1);
        QCoreApplication::processEvents();
        QObject *button = in("templatebutton");
        QVERIFY(button);
        // A document of the product's own takes precedence in the name shown, and the pick that
        // follows has to clear it.
        page()->setProperty("json", templateDocument("Own"));
        QCOMPARE(text("templatename"), QString("Custom"));
        QVERIFY(QMetaObject::invokeMethod(page(), "pickTemplate", Q_ARG(QVariant, 2)));
        QCOMPARE(page()->property("template_id").toInt(), 2);
        QCOMPARE(page()->property("json").toString(), QString());
        QCOMPARE(text("templatetext"), QString("Counter"));
        // the template builder shows the picked template
        QVERIFY(shown("templatebuilder"));
        QCOMPARE(in("templatebuilder")->property("template_id").toInt(), 2);
        // the preview is the picked template's
        const QString shows = QStringLiteral("(function has(o, t) { if (o.text === t) return true; "
                                             "for (var i = 0; i < o.children.length; ++i) if (has(o.children[i], t)) return true; "
                                             "return false })(previewimage.children[0], '%1')");
        // The expression walks the preview's item tree depth first and looks for an item whose
        // text matches exactly. Finding the text of template 2 and not that of template 1 shows
        // that the preview did not fall back to the default.
        QVERIFY(eval(shows.arg("Counter display")).toBool());
        QVERIFY(!eval(shows.arg("Window display")).toBool());
        // a document saved in the builder becomes the product's own, shown at once
        in("templatebuilder")->setProperty("contentjson", templateDocument("Edited display"));
        QCoreApplication::processEvents();
        QCOMPARE(page()->property("json").toString(), templateDocument("Edited display"));
        QCOMPARE(text("templatename"), QString("Custom"));
        QVERIFY(eval(shows.arg("Edited display")).toBool());
        // the first row is the default template: no template of its own
        QVERIFY(QMetaObject::invokeMethod(page(), "pickTemplate", Q_ARG(QVariant, 0)));
        QCOMPARE(page()->property("template_id").toInt(), 0);
        QCOMPARE(text("templatetext"), QString("No Template Selected (Uses Default Template)"));
        QVERIFY(!shown("templatebuilder"));
        // Opened here just for the picture.
        in("templateselect")->setProperty("visible", true);
        shoot("productform-templates");
    }

private:
    void shoot(const QString &name = QStringLiteral("productform"))
    {
        QQuickWindow *window = f.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The stack is busy while a page slides in; a picture taken then would catch the
        // transition halfway.
        QTRY_VERIFY_WITH_TIMEOUT(!f.stack()->property("busy").toBool(), 10000);
        ShellFixture::shoot(window, name, ShellFixture::Still);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header; the class would not link without it.
RAVEL_TEST_MAIN(TestProductPagesForm)
#include "tst_productpagesform.moc"
