// The product details page in the desktop main window against the real
// reader controller and a simulated serial reader: what it shows, its
// buttons and rights, deleting, the statistics presets, the print popup and
// every outcome of encoding a tag, with the database checked. Saves
// screenshots of its tabs and popups.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/picturepeak.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/mediapath.h"
#include "app/core/picturegate.h"
#include "app/core/ravelclock.h"
#include "app/core/settingsstore.h"
#include "framesdata/framesdatasettings.h"
#include "labels/printerwidget.h"
#include "models/stock/productquantitytablemodel.h"
#include "readers/ravelcontroller.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;
using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// Holds the warnings that name the page's QML files. It is created only once the shell is set up,
// and cleanup() empties it after every data row, so a warning is charged to the row that caused
// it.
std::unique_ptr<LogCapture> g_warnings;

// init() puts a tag with this EPC in front of the simulated reader. The clash tests store the same
// EPC in transponders first, which is what turns a free tag into one that already belongs to a
// product.
const char *kFieldEpc = "E2000000000000000000AAAA";

// init() cuts this text at each semicolon that ends a line, so a statement may span lines but no
// value may contain a semicolon followed by a line break. The ids are relied on throughout:
// product 1 has every field filled, product 2 has no GTIN, picture or second colour, and quantity
// 5 is the count of location 2, where device 258 stands.
const char *const kData = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO users (user_id, name) VALUES (10, 'Ann');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES
  (1, 'Trade', 'EUR', 0), (2, 'Retail', 'GBP', 0);
INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (1, 1, 12.5, 0);
INSERT INTO productfields (productfield_id, title, type, status) VALUES (1, 'Lens', 'text', 0), (2, 'Finish', 'text', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, status) VALUES (1, 1, 'Polarised', 0);
INSERT INTO productfieldproducts (productfieldproduct_id, productfieldvalue_id, product_id, status) VALUES (1, 1, 1, 0);
INSERT INTO products (product_id, title, sku, gtin, description, colour1, colour2, price, category_id, brand_id,
                      manufacturer_id, manufacturer_partno, image, status, created, createdby, modified, modifiedby) VALUES
  (1, 'Red frame', 'A-1', 5012345678900, 'Round and thin', 'red', 'black', 1.5, 1, 1, 1, 'MP-1',
   'qrc:/images/background.jpg', 0, '2020-01-01 10:00:00', 10, '2020-02-01 11:00:00', 10),
  (2, 'Blue frame', 'B-2', 0, '', 'blue', '', 2, 1, 1, 1, '', '', 0, '2020-01-02 10:00:00', 10, '2020-01-02 10:00:00', 10);
INSERT INTO quantities (quantity_id, owner) VALUES (5, 'location');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (2, 'Shop', 5, 0);
INSERT INTO devices (device_id, location_id, title) VALUES (258, 2, 'Desk');
)SQL";

} // namespace

// Each data row starts from the same state: init() refills the tables, resets the settings, plugs
// in a simulated reader and loads the main window. The test then pushes the details page through
// open() and works on it by object name. cleanup() waits for any sync, closes the window and fails
// the row if the page's QML files logged an unexpected warning.
class TestProductPagesDetails : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // The simulated reader that init() adds. The encoding tests need it to change the tags in the
    // field or to make a write fail.
    int m_device = 0;
    // Start of the fixed clock, in seconds since 1970. cleanup() moves it on, so no two data rows
    // begin at the same time.
    quint32 m_seconds = 0x60000000;

    QQuickItem *page() const { return f.current(); }
    // Logs the name that was not found, because a null result alone would not tell which of a
    // test's many lookups failed.
    QObject *in(const QString &name) const
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no" << name << "in the page";
        return o;
    }
    // Evaluates an expression in the page's own scope. This reaches things by their QML id, such
    // as alert.message, where in() needs an object name.
    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }
    // A missing object counts as not shown. For an item, visible is also false while a parent is
    // hidden, so a row inside a closed popup or another tab is not shown either.
    bool shown(const QString &name) const
    {
        QObject *o = in(name);
        return o && o->property("visible").toBool();
    }
    // The marker for a missing object differs from an empty text, so a comparison with an empty
    // string passes only when the object exists and is really empty.
    QString text(const QString &name) const
    {
        QObject *o = in(name);
        return o ? o->property("text").toString() : QStringLiteral("<missing>");
    }

    // Returns null when the page did not end up on top of the stack, so callers wrap it in QVERIFY
    // and stop there. The product id goes in as an initial property, and an id without a row, such
    // as 99, is allowed.
    QQuickItem *open(int product)
    {
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/PageProductsDetails.qml"),
                          {{"objectName", "PageProductsDetails"}, {"product_id", product}});
        return f.currentName() == "PageProductsDetails" ? page() : nullptr;
    }

    void setRight(const QString &level) { TestEnv::setRight(QStringLiteral("products"), level); }

    // A sync that is waiting to start counts as well as one that is running. Looking at the second
    // alone would let cleanup() go on just before a posted sync begins.
    bool syncPosted() const { return f.settings()->isWaiting() || f.settings()->isSyncing(); }

    // The window has to be exposed and the stack's transition over before the picture is taken, or
    // it would catch a page halfway in. A failed check in here marks the test as failed but
    // returns only from this helper, so the caller carries on.
    void shoot(const QString &name)
    {
        QQuickWindow *window = f.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(!f.stack()->property("busy").toBool(), 10000);
        ShellFixture::shoot(window, name, ShellFixture::Still);
    }

    // The rows of the details tab that show, by label.
    QStringList shownRows() const
    {
        QStringList out;
        auto *column = qobject_cast<QQuickItem *>(f.inPage("proddetailscol"));
        if (!column)
            return out;
        // Children without a fieldname property, such as layout helpers, are passed over. Labels
        // that occur more than once stay in the list, which detailsTabRows() uses to count them.
        for (QQuickItem *row : column->childItems())
            if (row->isVisible() && row->property("fieldname").isValid())
                out << row->property("fieldname").toString();
        return out;
    }
    QString rowValue(const QString &label) const
    {
        auto *column = qobject_cast<QQuickItem *>(f.inPage("proddetailscol"));
        if (!column)
            return QStringLiteral("<missing>");
        // Takes the first row with the label, whether it is visible or not. The two markers and an
        // empty value stay distinct: no column, no such row, or a row that shows nothing.
        for (QQuickItem *row : column->childItems())
            if (row->property("fieldname").toString() == label)
                return row->property("fieldvalue").toString();
        return QStringLiteral("<no row>");
    }

private slots:
    void initTestCase()
    {
        // Signals that carry these types can be queued or recorded by a QSignalSpy only when the
        // meta-type system knows them, so they are registered before the controller is set up.
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        QVERIFY(TestEnv::createDatabase());
        // Replaces the machine's real list of serial ports, so the result does not depend on what
        // is plugged in. COM3 matches the port number 3 under which init() adds the simulated
        // reader.
        RavelController::setSerialPortLister([] {
            return QList<RavelController::SerialPort>{{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}};
        });
        // nothing answers here: lookups and syncs fail at once
        SettingsStore::write("framesdata/apiurl", "http://127.0.0.1:9");
        NurSim::reset();
        f.setUp();
        QVERIFY(f.reader());
        // Started after the shell's own setup, so warnings from that stage are not held against
        // the first test.
        g_warnings = std::make_unique<LogCapture>(
            LogCapture::warningsNaming({"PageProductsDetails.qml", "ElementProductTagBox.qml", "FieldContent.qml"}));
    }

    void init()
    {
        // Every table that kData fills has to be listed, because its rows have fixed ids and would
        // clash on the second run. The rest are tables that encoding and the stock tests write to.
        const QStringList tables{"products", "productprices", "productpricegroups", "productfields", "productfieldvalues",
                                 "productfieldproducts", "transponders", "productinstances", "quantities",
                                 "quantityproducts", "quantitytags", "locations", "categories", "brands",
                                 "manufacturers", "client", "users", "devices"};
        for (const QString &table : tables)
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(table)));
        // Splitting also removes the semicolon, and each piece runs as one statement. On failure
        // the message is the statement itself, which points to the faulty row of the test data.
        for (const QString &statement : QString::fromLatin1(kData).split(";\n", Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                QVERIFY2(exec(statement), qPrintable(statement));
        setRight("write");
        // The cast comes before the multiplication because the product does not fit 32 bits:
        // 0x60000000 is 1,610,612,736 seconds, and times 1000 that is about 1.6 million million,
        // far above the 32-bit limit of about 4.3 thousand million.
        RavelClock::setNowMs(qint64(m_seconds) * 1000);
        // User, device and location match rows in kData: Ann, the desk and the shop whose count is
        // quantity 5. The stock checks after encoding look at that count.
        f.settings()->setUser_id(10);
        f.settings()->setDevice_id(258);
        f.settings()->setMultipartsync(false);
        // a failed sync then leaves the pages where they are
        f.settings()->setLoggedIn(true);
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        f.settings()->setLocation_id(2);
        SettingsStore::write("location_id", 2);
        // Both switches start off, which gives detailsTabRows() its plain row count before it
        // turns them on one after the other.
        f.settings()->framesdata()->setShowframesdata(false);
        f.settings()->setDebugmode(false);

        NurSim::reset();
        // The device and its tag must exist before refresh() looks for readers, and deliver() then
        // lets the controller take in what was found. Only after that can primaryReader() be
        // expected to return something.
        m_device = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(m_device, {tag(kFieldEpc)});
        f.reader()->refresh();
        deliver();
        QVERIFY(f.reader()->primaryReader());
        // The window loads last, so its pages start with the data, settings and reader already in
        // place.
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        // A sync set off by the test must end before the window goes and before the next init()
        // empties the tables under it. The address it calls gives no answer, so this normally
        // takes far less than the limit.
        QTRY_VERIFY_WITH_TIMEOUT(!syncPosted(), 20000);
        f.closeMain();
        RavelClock::useSystemTime();
        // The first chooser in printPopup() captures local variables by reference. cleanup() also
        // runs after a failed check, so dropping the chooser here keeps it from being called once
        // those variables are gone.
        PrinterWidget::setPrinterChooser({});
        // One step is 4096 seconds, a little over an hour.
        m_seconds += 0x1000;
        // pictures at made-up addresses fail to load; nothing else may warn
        QStringList warnings = g_warnings->take();
        // remove_if moves the warnings to keep to the front and erase cuts off the rest. The last
        // pattern comes from imageNames(): in "C:\pictures\red-frame.png" the drive letter is read
        // as the scheme of an address, which gives an unknown protocol "c".
        warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                      [](const QString &w) { return w.contains("Cannot open") || w.contains("Error transferring")
                                                                    || w.contains("Host requires authentication")
                                                                    || w.contains("Protocol \"c\" is unknown"); }),
                       warnings.end());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // ---- what the page shows ----

    void imageNames_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("shown");
        QTest::newRow("backslashes") << "C:\\pictures\\red-frame.png" << "red-frame.png";
        QTest::newRow("web address") << "http://cache.example/products/blue.jpg" << "blue.jpg";
        QTest::newRow("no folder") << "plain.png" << "plain.png";
        QTest::newRow("25 characters") << "/a/abcdefghijklmnopqrstu.png" << "abcdefghijklmnopqrstu.png";
        // The name is what follows the last slash or backslash. Up to 25 characters it shows
        // whole; beyond that only the last 25 remain, after three dots. Here 22 letters and ".png"
        // make 26, so the "a" is dropped and 28 characters show.
        QTest::newRow("26 characters") << "/a/abcdefghijklmnopqrstuv.png" << "...bcdefghijklmnopqrstuv.png";
        QTest::newRow("no image") << "" << "";
    }

    void imageNames()
    {
        QFETCH(QString, image);
        QFETCH(QString, shown);
        QVERIFY(open(2));
        // Product 2 has no picture of its own, so the name shown can only come from the value set
        // here, through the page's bindings.
        page()->setProperty("image", image);
        QCOMPARE(text("imagename"), shown);
    }

    // The page's picture, whatever the file holds, costs the process little
    // and a camera's photo shows.
    void pictureCost_data()
    {
        QTest::addColumn<QString>("file");
        // A default QSize is invalid, and pictureCost() uses that to tell a row that expects a
        // placeholder from one that expects the photo.
        QTest::addColumn<QSize>("size"); // as the picture shows; empty: a placeholder
        QTest::addColumn<int>("budgetMb"); // 0: measured only
        // Decoded in full at four bytes a pixel, 60,000 by 60,000 would take 14.4 thousand million
        // bytes. A growth below 64 MB therefore shows that the claimed size was never allocated.
        QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << QSize() << 64;
        QTest::newRow("24 MP progressive photo") << "photo24.jpg" << QSize(6000, 4000) << 0;
        QTest::newRow("12 MP baseline photo") << "photo12.jpg" << QSize(4000, 3000) << 0;
        QTest::newRow("12 MP progressive photo") << "photo12p.jpg" << QSize(4000, 3000) << 0;
    }

    void pictureCost()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, budgetMb);
        // Static, so the directory is shared by the data rows and its files last until the program
        // ends rather than until this row returns.
        static QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CraftedPictures::storePicture(dir.path(), file);
        QVERIFY(!path.isEmpty());
        QVERIFY(exec("UPDATE products SET image = ? WHERE product_id = 1", {QUrl::fromLocalFile(path).toString()}));
        // The order matters: the peak is reset, the current use is read as the baseline, and only
        // then does the page open. Without the reset, a higher peak from an earlier row would be
        // counted as this row's growth.
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        QVERIFY(open(1));
        QObject *picture = in("prodimage");
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, 120000); // Image.Ready
        // Whole megabytes, rounded down: a growth of 65,535 KB counts as 63 and passes a budget of
        // 64, while 65,536 KB counts as 64 and fails.
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        qInfo("%s: peak grew %lld MB", qPrintable(file), grewMb);
        if (budgetMb > 0)
            QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
        const QSize decoded(picture->property("implicitWidth").toInt(), picture->property("implicitHeight").toInt());
        // Compared with the decoded width below: a photo should be decoded at the width it is
        // shown at, give or take a pixel of rounding, and not at its full size.
        const qreal shownWidth = picture->property("width").toReal();
        if (size.isValid()) {
            // the photo itself at the width shown, not a placeholder
            QVERIFY2(qAbs(decoded.width() - shownWidth) <= 1, qPrintable(QStringLiteral("%1 x %2").arg(decoded.width()).arg(decoded.height())));
            // Compares the proportions by cross-multiplying, which avoids a division and allows
            // one pixel of height. For a 6000 x 4000 photo decoded 300 wide, a height of 200 gives
            // a difference of 0, 201 gives 6000 and still passes, and 202 gives 12,000 and fails.
            QVERIFY(qAbs(decoded.width() * size.height() - decoded.height() * size.width()) <= size.width());
        } else {
            // The lower bound of 1 lets a one-pixel placeholder pass when the picture has been
            // given no width at all.
            QVERIFY(decoded.width() <= qMax<qreal>(shownWidth, 1) && decoded.height() <= PictureGate::kShownBound);
        }
    }

    // A picture only on the server (not yet in the media folder) is fetched
    // by the picture gate and judged before it is decoded.
    void serverPictureCost_data() { PicturePeak::addRows(false); }
    void serverPictureCost()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QFETCH(QString, file);
        static QTemporaryDir dir;
        // Static like the directory, so one server serves all rows and is started again only if it
        // has stopped. It is declared after the directory and so destroyed before it, which ends
        // the server before its files are removed.
        static DevServerProcess server;
        if (!server.isRunning())
            QVERIFY2(server.start(dir.path(), {"--demo-products", "5"}), qPrintable(server.errorString()));
        const QString folder = server.signInForMedia();
        const QString reference = QStringLiteral("ravel://products/source/server-") + file;
        const QString onServer = dir.path() + "/devserver-store/media/" + folder + "/" + reference.mid(8);
        QVERIFY(QDir().mkpath(QFileInfo(onServer).absolutePath()));
        // QFile::copy refuses to replace an existing file, so a copy left by an earlier run of the
        // same name has to go first.
        QFile::remove(onServer);
        QVERIFY(QFile::copy(PicturePeak::file(dir.path()), onServer));
        // Removes the local copy as well. If it stayed, the page could show that one and nothing
        // would be fetched from the server.
        QFile::remove(MediaPath::resolve(reference));
        QVERIFY(exec("UPDATE products SET image = ? WHERE product_id = 1", {reference}));
        PicturePeak::check([this] { QVERIFY(open(1)); }, [this] { return qobject_cast<QQuickItem *>(in("prodimage")); }, false);
        // The source must go through the application's image provider and not point at a file or a
        // web address directly.
        QVERIFY(in("prodimage")->property("source").toString().startsWith("image://ravel/"));
        DevServerProcess::signOut();
    }

    void detailsTabRows()
    {
        QVERIFY(open(1));
        QCOMPARE(text("headertitle"), QString("Red frame"));
        QCOMPARE(text("imagename"), QString("background.jpg"));
        QCOMPARE(rowValue("GTIN"), QString("5012345678900"));
        QCOMPARE(rowValue("Cost Price"), QString("£1.50"));
        QCOMPARE(rowValue("Trade (EUR)"), QLocale("nl_NL").toCurrencyString(12.5, "€"));
        // Product 1 has a price in the Trade group only. A group without a price still gets its
        // row, with zero in the group's currency.
        QCOMPARE(rowValue("Retail (GBP)"), QString("£0.00"));
        QCOMPARE(rowValue("Color 2"), QString("black"));
        QCOMPARE(rowValue("Created By"), QString("Ann"));
        // every custom field has a row, also without a value
        QCOMPARE(rowValue("Lens"), QString("Polarised"));
        QCOMPARE(rowValue("Finish"), QString());

        // the catalogue rows follow the two switches
        QVERIFY(!shownRows().contains("<b>Additional Frames Data Information</b>"));
        const int plain = shownRows().size();
        f.settings()->framesdata()->setShowframesdata(true);
        // One heading and 85 catalogue rows come on top of the product's own. Debug mode adds
        // seven more, giving the 92 below. Counting from the plain number keeps the check
        // independent of how many rows the product itself has.
        QCOMPARE(shownRows().size(), plain + 1 + 85);
        QVERIFY(!shownRows().contains("FramePDID"));
        f.settings()->setDebugmode(true);
        QCOMPARE(shownRows().size(), plain + 1 + 92);
        // Three labels now occur twice, so rowValue() would reach only the first of each pair.
        QCOMPARE(shownRows().count("SKU"), 2);
        QCOMPARE(shownRows().count("Market"), 2);
        QCOMPARE(shownRows().count("StyleFramesMasterID"), 2);

        // a catalogue value shows in its row
        QObject *catalogue = in("framesdataproduct");
        // setProperty returns false when the object does not declare the property, so the check
        // also catches a renamed catalogue field.
        QVERIFY(catalogue->setProperty("fdcEyeSize", "52"));
        QCOMPARE(rowValue("Eye Size"), QString("52"));

        // a product without a GTIN (0) shows none
        page()->setProperty("product_id", 2);
        QCOMPARE(page()->property("gtin").toLongLong(), 0);
        QCOMPARE(rowValue("GTIN"), QString());
        shoot("productdetails");
    }

    void buttonsFollowProductAndRights_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("product");
        QTest::addColumn<QStringList>("shownButtons");
        const QStringList all{"encodebutton", "printbutton", "copybutton", "editbutton", "deletebutton", "backbutton"};
        QTest::newRow("a product, may write") << "write" << 1 << all;
        // No product has id 99. Encoding and printing need a product that was found, while the
        // other buttons depend on the right alone.
        QTest::newRow("no product") << "write" << 99
                                    << QStringList{"copybutton", "editbutton", "deletebutton", "backbutton"};
        QTest::newRow("reading only") << "read" << 1 << QStringList{"backbutton"};
    }

    void buttonsFollowProductAndRights()
    {
        QFETCH(QString, right);
        QFETCH(int, product);
        QFETCH(QStringList, shownButtons);
        setRight(right);
        QVERIFY(open(product));
        // All six buttons are checked in every row, so one that shows when it should be hidden
        // fails just like one that is missing.
        for (const char *button : {"encodebutton", "printbutton", "copybutton", "editbutton", "deletebutton", "backbutton"})
            QCOMPARE(shown(button), shownButtons.contains(button));
    }

    void openersAndBack()
    {
        QVERIFY(open(1));
        const int depth = f.depth();
        ShellFixture::click(in("editbutton"));
        QCOMPARE(f.depth(), depth + 1);
        // page() is looked up afresh on each call, so after the click it is the edit page and no
        // longer the details page.
        QCOMPARE(page()->property("product_id").toInt(), 1);
        QCOMPARE(page()->property("pagetitle").toString(), QString("Modify Product"));
        ShellFixture::click(in("backbutton"));
        QCOMPARE(f.depth(), depth);

        ShellFixture::click(in("copybutton"));
        // Id 0 marks a product not yet saved. The copy takes over the SKU with " (2)" added, so
        // the two differ, and starts without the original's GTIN.
        QCOMPARE(page()->property("product_id").toInt(), 0);
        QCOMPARE(page()->property("sku").toString(), QString("A-1 (2)"));
        QCOMPARE(page()->property("gtin").toLongLong(), 0);
        ShellFixture::click(in("backbutton"));

        // refreshed when shown again: a changed title shows
        QVERIFY(exec("UPDATE products SET title='Renamed' WHERE product_id=1"));
        QVERIFY(QMetaObject::invokeMethod(page(), "refresh"));
        QCOMPARE(text("headertitle"), QString("Renamed"));
        ShellFixture::click(in("backbutton"));
        QCOMPARE(f.depth(), depth - 1);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no") << "no";
        QTest::newRow("yes") << "yes";
        QTest::newRow("yes, but the row is gone") << "gone";
    }

    void deleting()
    {
        QFETCH(QString, answer);
        QVERIFY(open(1));
        const int depth = f.depth();
        ShellFixture::click(in("deletebutton"));
        QObject *confirm = in("confirmdelete");
        QVERIFY(confirm->property("visible").toBool());
        if (answer == "no") {
            // Emits the popup's own signal instead of clicking its button, so only the page's
            // handling of the answer is covered.
            QVERIFY(QMetaObject::invokeMethod(confirm, "cancelled"));
            QVERIFY(!confirm->property("visible").toBool());
            QCOMPARE(number("SELECT status FROM products WHERE product_id=1"), 0);
            QCOMPARE(f.depth(), depth);
            return;
        }
        // The row disappears while the question is still open, so confirming finds nothing to
        // change. That is how the failed delete is brought about.
        if (answer == "gone")
            QVERIFY(exec("DELETE FROM products WHERE product_id=1"));
        // Created just before confirming, so it counts only the messages that the deletion and its
        // sync cause.
        QSignalSpy syncs(f.settings(), &AppSettings::processingmessageChanged);
        QVERIFY(QMetaObject::invokeMethod(confirm, "confirmed"));
        QCoreApplication::processEvents();
        if (answer == "yes") {
            // Deleting keeps the row and sets its status from 0 to 1.
            QCOMPARE(number("SELECT status FROM products WHERE product_id=1"), 1);
            QCOMPARE(f.depth(), depth - 1);
            QVERIFY(syncs.count() > 0);
            return;
        }
        // a delete that failed: "Deleting" goes, the reason shows, the page stays
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.loadingMessage(), QString());
        QVERIFY(eval("alert.message").toString().contains("could not be deleted"));
        QVERIFY(!confirm->property("visible").toBool());
    }

    // ---- statistics ----

    void statisticsPresets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("last month in January") << "Last Month" << QDate(2025, 1, 15) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("this month, leap February") << "This Month" << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("this month, February") << "This Month" << QDate(2023, 2, 10) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        // Thirty days are subtracted from today and both ends count: 10 days back from 10 January
        // is 31 December, and 20 more is 11 December. The range therefore covers 31 dates.
        QTest::newRow("last 30 days across a year") << "Last 30 Days" << QDate(2025, 1, 10) << QDate(2024, 12, 11) << QDate(2025, 1, 10);
        // "This" periods run to the end of the month or year and not to today, so the last day can
        // lie in the future.
        QTest::newRow("this year") << "This Year" << QDate(2025, 6, 1) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        QTest::newRow("last year") << "Last Year" << QDate(2025, 6, 1) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    }

    void statisticsPresets()
    {
        QFETCH(QString, preset);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QVERIFY(open(1));
        QVariant result;
        // The day is handed in as an argument, so these cases do not depend on any clock. An
        // untyped QML function takes and returns QVariant, and the call would not be matched with
        // other argument types.
        QVERIFY(QMetaObject::invokeMethod(page(), "presetRange", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, preset),
                                          Q_ARG(QVariant, QDateTime(today, QTime(9, 0)))));
        const QVariantList days = result.toList();
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].toDateTime().date(), first);
        QCOMPARE(days[1].toDateTime().date(), last);
    }

    void statisticsAndStockTabs()
    {
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (5, 1, 2, 1, 3)"));
        QVERIFY(open(1));
        QObject *tabs = in("productdatacol");
        tabs->setProperty("currentIndex", 1);
        // Gives the newly chosen tab a turn of the event loop before its model is looked up.
        QCoreApplication::processEvents();
        auto *stock = qobject_cast<QAbstractItemModel *>(in("locationsstock"));
        QVERIFY(stock);
        QCOMPARE(stock->rowCount(), 2);
        // The role is found by its name, so the check holds when the model's role numbers change.
        QCOMPARE(stock->data(stock->index(0, 0), stock->roleNames().key("total")).toString(), QString("3"));
        shoot("productdetails-stock");

        tabs->setProperty("currentIndex", 2);
        QCoreApplication::processEvents();
        QObject *report = in("reportmodel");
        QVERIFY(report);
        QCOMPARE(report->property("product_id").toInt(), 1);
        QCOMPARE(report->property("rangeend").toDate(), RavelClock::today());
        // either date button toggles the one panel
        ShellFixture::click(in("startdatebutton"));
        QVERIFY(shown("dateoptions"));
        ShellFixture::click(in("enddatebutton"));
        QVERIFY(!shown("dateoptions"));
        // The panel was closed by the end date button just above and must be open again before a
        // preset in it can be clicked.
        ShellFixture::click(in("startdatebutton"));
        ShellFixture::click(in("preset Last Year"));
        // The expected year comes from the system date, which the fixed clock set in init() does
        // not move.
        const int year = QDate::currentDate().year() - 1;
        QCOMPARE(report->property("rangestart").toDate(), QDate(year, 1, 1));
        QCOMPARE(report->property("rangeend").toDate(), QDate(year, 12, 31));
        // the start calendar's latest date follows the range end
        QCOMPARE(in("calstart")->property("maximumDate").toDate(), QDate(year, 12, 31));
        QCOMPARE(in("calend")->property("minimumDate").toDate(), QDate(year, 1, 1));
        shoot("productdetails-statistics");
    }

    // ---- printing ----

    void labelDpi_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("after");
        QTest::newRow("300") << "300" << 1 << "300";
        QTest::newRow("203") << "203" << 0 << "203";
        // The list holds 203 at index 0 and 300 at index 1. Any other stored value falls back to
        // 203, and opening the page writes that back to the printer, as the last column shows.
        QTest::newRow("another") << "600" << 0 << "203";
        QTest::newRow("none") << "" << 0 << "203";
    }

    void labelDpi()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, after);
        QObject *printer = f.engine()->rootContext()->contextProperty("printer").value<QObject *>();
        QVERIFY(printer);
        // Set before the page opens, because the combo box picks its entry from the stored value
        // while the page is built.
        printer->setProperty("labeldpi", stored);
        QVERIFY(open(1));
        QCOMPARE(in("dpicombo")->property("currentIndex").toInt(), index);
        QCOMPARE(printer->property("labeldpi").toString(), after);
    }

    // A label made meanwhile (in the Label Manager) is offered at the next
    // "Print New Tag", and the label chosen stays chosen.
    void printListOffersNewLabels()
    {
        auto *printer = qobject_cast<PrinterWidget *>(f.engine()->rootContext()->contextProperty("printer").value<QObject *>());
        QVERIFY(printer);
        QVERIFY(open(1));
        QVERIFY(exec("INSERT INTO labels (label_id, title, status) VALUES (71, 'First', 0)"));
        ShellFixture::click(in("printbutton"));
        QObject *combo = in("labelcombo");
        const int before = combo->property("count").toInt();
        QVERIFY(before >= 1);
        // Chosen on the printer rather than in the list, so the checks after reopening show that
        // the combo box follows the printer's label even though the list has been filled again.
        printer->setProperty("label_id", 71);
        ShellFixture::click(in("printcancel"));
        QVERIFY(exec("INSERT INTO labels (label_id, title, status) VALUES (72, 'Made meanwhile', 0)"));
        ShellFixture::click(in("printbutton"));
        QCOMPARE(combo->property("count").toInt(), before + 1);
        QCOMPARE(printer->property("label_id").toInt(), 71);
        QCOMPARE(combo->property("currentText").toString(), QString("First"));
        ShellFixture::click(in("printcancel"));
        // init() does not empty the labels table, so the test takes its two rows out itself.
        QVERIFY(exec("DELETE FROM labels WHERE label_id IN (71, 72)"));
    }

    void printPopup()
    {
        auto *printer = qobject_cast<PrinterWidget *>(f.engine()->rootContext()->contextProperty("printer").value<QObject *>());
        QVERIFY(printer);
        QVERIFY(open(1));
        // Leaves another product in the queue, as an earlier print might. Opening the popup has to
        // clear it, or these four labels would be printed along with the new ones.
        printer->queuedproducts()->setQuantity(2, 4);
        ShellFixture::click(in("printbutton"));
        QVERIFY(shown("quantitypopup"));
        QCOMPARE(printer->queuedproducts()->rowCount(), 0);

        // quantities from 1 to 100 only; offsets whole numbers only
        QObject *quantity = in("printquantity");
        QObject *validator = quantity->property("validator").value<QObject *>();
        QVERIFY(validator);
        QCOMPARE(validator->property("bottom").toInt(), 1);
        QCOMPARE(validator->property("top").toInt(), 100);
        for (const char *offset : {"xoffset", "yoffset"})
            QVERIFY(in(offset)->property("validator").value<QObject *>());
        in("xoffset")->setProperty("text", "12");
        QCOMPARE(printer->labelxoffset(), QString("12"));

        // a cancelled print dialog still syncs and closes the popup
        quantity->setProperty("text", "3");
        // Starts at -1, so a chooser that was never called can be told from one that found an
        // empty queue.
        int queued = -1;
        // Runs in place of the print dialog, and returning false means the user cancelled. The
        // queue is read here because this is the moment when it must hold the quantity typed into
        // the popup.
        PrinterWidget::setPrinterChooser([&](QWidget *, QString *) {
            queued = printer->queuedproducts()->property("totalquantity").toInt();
            return false;
        });
        shoot("productdetails-print");
        QSignalSpy syncs(f.settings(), &AppSettings::processingmessageChanged);
        ShellFixture::click(in("printokay"));
        QCOMPARE(queued, 3);
        QVERIFY(!shown("quantitypopup"));
        QVERIFY(syncs.count() > 0);

        // a refused run says why and posts no sync
        SqlTest::exec("INSERT INTO labels (label_id, title, json, status) VALUES (90, 'Empty', '{\"label\":{\"resolutionWidth\":945,\"resolutionHeight\":567,\"zones\":[]}}', 0)");
        printer->setLabel_id(90);
        // This chooser accepts, so the refusal that follows can come only from the label, which
        // has an empty list of zones.
        PrinterWidget::setPrinterChooser([](QWidget *, QString *name) {
            *name = QStringLiteral("labels");
            return true;
        });
        ShellFixture::click(in("printbutton"));
        quantity->setProperty("text", "2");
        // Forgets the messages from the cancelled print above; otherwise the count of 0 expected
        // below could not hold.
        syncs.clear();
        ShellFixture::click(in("printokay"));
        QVERIFY(!shown("quantitypopup"));
        QVERIFY(eval("alert.message").toString().contains("no zones"));
        QCOMPARE(syncs.count(), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 0);
        // Puts the chooser, the label and the alert back, so the last part does not see leftovers
        // of the refused run.
        PrinterWidget::setPrinterChooser([](QWidget *, QString *) { return false; });
        printer->setLabel_id(0);
        eval("alert.message = ''");

        // Cancel queues and prints nothing
        ShellFixture::click(in("printbutton"));
        ShellFixture::click(in("printcancel"));
        QVERIFY(!shown("quantitypopup"));
        QCOMPARE(printer->queuedproducts()->rowCount(), 0);
    }

    // ---- encoding ----

    void encodeOutcomes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::newRow("free tag") << "free" << 1
                                  << "Press the \"Encode Another\" button to begin encoding process again" << "Encode Another";
        QTest::newRow("free tag, stock increase") << "increase" << 1
                                                  << "Press the \"Encode Another\" button to begin encoding process again"
                                                  << "Encode Another";
        QTest::newRow("write fails") << "failure" << 2 << "Press the \"Retry\" button to begin encoding process again"
                                     << "Retry";
        QTest::newRow("no tag") << "notag" << 2 << "Press the \"Retry\" button to begin encoding process again" << "Retry";
        // Without a reader the popup stays in state 0 and goes on waiting, while states 1 and 2
        // stand for a written tag and a failed attempt.
        QTest::newRow("no reader") << "noreader" << 0 << "Finding Nearest Tag" << "Start";
    }

    void encodeOutcomes()
    {
        QFETCH(QString, situation);
        QFETCH(int, state);
        QFETCH(QString, status);
        QFETCH(QString, start);
        QVERIFY(open(1));
        ShellFixture::click(in("encodebutton"));
        QObject *popup = in("encodepopup");
        QVERIFY(popup->property("visible").toBool());
        if (situation == "increase")
            in("increasestock")->setProperty("checked", true);
        // The fault is planted after the popup opens and before Start is clicked, so finding the
        // tag still works and only the write times out.
        if (situation == "failure")
            NurSim::setFailure(m_device, "NurApiWriteTagByEPC", NUR_ERROR_TR_TIMEOUT);
        if (situation == "notag")
            NurSim::setTags(m_device, {});
        if (situation == "noreader") {
            // Resetting the simulator takes the device away, but the controller notices only after
            // refresh() and deliver(), which the check on primaryReader() confirms.
            NurSim::reset();
            f.reader()->refresh();
            deliver();
            QVERIFY(!f.reader()->primaryReader());
        }
        QSignalSpy syncs(f.settings(), &AppSettings::processingmessageChanged);
        ShellFixture::click(in("startbutton"));
        // The reader's answers arrive through the event loop. The state, texts and rows below are
        // final only once they have been delivered.
        deliver();
        QCOMPARE(popup->property("encodestate").toInt(), state);
        QCOMPARE(text("statustext"), status);
        QCOMPARE(text("startbutton"), start);
        QCOMPARE(shown("waitimage"), situation == "noreader");
        QCOMPARE(shown("successrow"), state == 1);
        QCOMPARE(shown("stockrow"), false);
        QCOMPARE(shown("errorrow"), state == 2);
        const int tags = number("SELECT COUNT(*) FROM productinstances WHERE product_id=1 AND status=0");
        QCOMPARE(tags, state == 1 ? 1 : 0);
        // SUM over no rows gives NULL, which COALESCE turns into 0. Without the stock increase no
        // count exists for product 1, since init() emptied the table.
        QCOMPARE(number("SELECT COALESCE(SUM(total),0) FROM quantityproducts WHERE quantity_id=5 AND product_id=1"),
                 situation == "increase" ? 1 : 0);
        if (state == 1) {
            QTRY_VERIFY(syncs.count() > 0);
            shoot("productdetails-encoded");
        }
        // closing switches both stock options off, here and on the controller
        ShellFixture::click(in("encodeclose"));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(!f.reader()->increasestockonwrite());
        QVERIFY(!f.reader()->decreasestockonwrite());
        QVERIFY(!in("increasestock")->property("checked").toBool());
        QCOMPARE(text("startbutton"), QString("Start"));
    }

    void encodeClashConfirmAndRetry()
    {
        // the tag in the field belongs to product 2 and is counted at the shop
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (7, '%1', 0)").arg(kFieldEpc)));
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, location_id) "
                     "VALUES (70, 2, 7, 0, 2)"));
        // The total of 1 is exactly the tag stored above, linked through quantitytags. Taking that
        // tag out of the count later must therefore leave 0.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (5, 2, 1, 0, 1)"));
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (5, 70, 0)"));
        QVERIFY(open(1));
        ShellFixture::click(in("encodebutton"));
        ShellFixture::click(in("startbutton"));
        deliver();
        QObject *clashing = in("clashingproduct");
        QCOMPARE(clashing->property("product_id").toInt(), 2);
        QVERIFY(shown("clashbox"));
        QVERIFY(shown("confirmbutton"));
        QCOMPARE(text("startbutton"), QString("Retry"));
        QCOMPARE(in("encodepopup")->property("confirmepc").toString(), QString(kFieldEpc));
        // Still only the row inserted above, so finding a clash has written nothing. The overwrite
        // waits for Confirm.
        QCOMPARE(number("SELECT COUNT(*) FROM productinstances"), 1);
        // the shop's count holds the tag: the decrease row and its list show
        QVERIFY(shown("decreaserow"));
        ShellFixture::click(in("showlocations"));
        QVERIFY(shown("confirmremove"));
        shoot("productdetails-clash");
        ShellFixture::click(in("removeclose"));
        QVERIFY(!shown("confirmremove"));

        // Confirm overwrites it for this product and takes it out of the count
        in("decreasestock")->setProperty("checked", true);
        QVERIFY(f.reader()->decreasestockonwrite());
        ShellFixture::click(in("confirmbutton"));
        deliver();
        QCOMPARE(in("encodepopup")->property("encodestate").toInt(), 1);
        QCOMPARE(clashing->property("product_id").toInt(), 0);
        QVERIFY(!shown("clashbox"));
        QCOMPARE(number("SELECT COUNT(*) FROM productinstances WHERE product_id=1 AND status=0"), 1);
        // Product 2 loses the tag from its count, 1 less 1, while the tag now belongs to product
        // 1.
        QCOMPARE(number("SELECT total FROM quantityproducts WHERE quantity_id=5 AND product_id=2"), 0);
        // the emptied EPC is never offered for an overwrite
        QCOMPARE(in("encodepopup")->property("confirmepc").toString(), QString());
        QVERIFY(!shown("confirmbutton"));
    }

    void encodeClashThenFailedRetryHidesConfirm()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (7, '%1', 0)").arg(kFieldEpc)));
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (70, 1, 7, 0)"));
        QVERIFY(open(1));
        ShellFixture::click(in("encodebutton"));
        ShellFixture::click(in("startbutton"));
        deliver();
        // a tag of this very product is a clash too
        QCOMPARE(in("clashingproduct")->property("product_id").toInt(), 1);
        QVERIFY(shown("confirmbutton"));
        // Set only after the clash is on screen. The first attempt thus ends in the clash, and the
        // write that Confirm starts is the one that fails.
        NurSim::setFailure(m_device, "NurApiWriteTagByEPC", NUR_ERROR_TR_TIMEOUT);
        QSignalSpy rewrites(f.reader(), &RavelController::writingFailed);
        ShellFixture::click(in("confirmbutton"));
        deliver();
        // At least one, not exactly one, so the check does not depend on how many times a failed
        // write is tried or reported.
        QVERIFY(rewrites.count() >= 1);
        QCOMPARE(in("encodepopup")->property("encodestate").toInt(), 2);
        // After the failure the overwrite is no longer offered, so the user has to read the tag
        // again before replacing anything.
        QVERIFY(!shown("confirmbutton"));
        shoot("productdetails-encodefailed");
    }
};

// The class is declared in a .cpp file, so the .moc include that follows is needed; without it the
// signals and slots code of the Q_OBJECT class would be missing when linking.
RAVEL_TEST_MAIN(TestProductPagesDetails)
#include "tst_productpagesdetails.moc"
