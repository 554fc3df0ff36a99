// The desktop label pages in the main window: the label list, the label
// builder with its board, panels and popups (a label made, saved with its
// picture to the local server's media routes, reopened and copied), and the
// batch print page printing to a private CUPS queue. Screenshots go to the
// test's screenshots folder and to RAVEL_SCREENSHOT_DIR when set.

#include "common/productlists.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "labels/testcups.h"
#include "labels/zplrender.h"
#include "media/localserver.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include "app/core/mediapath.h"
#include "labels/printerwidget.h"
#include "readers/ravelcontroller.h"
#include "tools/devserver/src/media_routes.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QSettings>
#include <memory>

namespace {

// The counts in the cases rest on these rows. Labels 1 to 3 have status 0 and label 4 has status
// 1, so the label list shows 3. Product 3 has status 1, so the batch page lists 2 products. Stock
// set 30 holds 2 of product 1 and 3 of product 2, which makes a print run of 5 labels, and the one
// transponder grows to 6 rows after it. A row added here shifts those expected numbers.
const char *const kFixture = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO products (product_id, title, sku, gtin, price, category_id, status, created) VALUES
  (1, 'Red frame', 'RF-1', '5012345678900', 1.5, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Blue frame', 'BF-2', '5012345678917', 2, 1, 0, '2020-01-01 00:00:02'),
  (3, 'Old frame', 'OF-3', '5012345678924', 3, 1, 1, '2020-01-01 00:00:03');
INSERT INTO productfields (productfield_id, title, type, status) VALUES (5, 'Lens', 'text', 0), (6, 'Rim', 'text', 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES (1, '300000000000000000000001', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (11, 2, 1, 0, '2020-01-01 00:00:00');
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (30, 'shipment');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (30, 1, 2, 2), (30, 2, 3, 3);
INSERT INTO labels (label_id, title, json, status) VALUES
  (1, 'Shelf A', '{"label":{"resolutionWidth":945,"resolutionHeight":567,"zones":[]}}', 0),
  (2, 'Shelf B', '{"label":{"resolutionWidth":945,"resolutionHeight":567,"zones":[]}}', 0),
  (3, 'Window', '{"label":{"resolutionWidth":945,"resolutionHeight":567,"zones":[]}}', 0),
  (4, 'Old', '{"label":{"resolutionWidth":945,"resolutionHeight":567,"zones":[]}}', 1);
)SQL";

// Used both as the queue that initTestCase starts and as the printer that init puts into m_chosen,
// so a run that changes neither prints to the private queue.
const char *kQueue = "labelpages";

QVariant eval(QObject *scope, const QString &expression)
{
    return PageFixture::eval(scope, expression);
}

// Builds the same layout as the json column in the fixture, a "label" object with the size in dots
// and the zones. The defaults of 945 x 567 match the first entry of the size combo, so a label
// built without a size reopens with that entry chosen.
QString labelJson(const QJsonArray &zones, int width = 945, int height = 567)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", width}, {"resolutionHeight", height}, {"zones", zones}}}})
            .toJson(QJsonDocument::Compact));
}

// The id is left to the database and read back as the greatest one, which holds while nothing else
// inserts labels between the two statements. Status 0 makes the row a live label, so the lists
// show it.
int insertLabel(const QString &title, const QString &json)
{
    SqlTest::exec("INSERT INTO labels (title, json, status) VALUES (?, ?, 0)", {title, json});
    return SqlTest::number("SELECT max(label_id) FROM labels");
}

// Written through a separate QSettings object, so sync() pushes the value to the shared storage at
// once. Without it the code under test could still read the previous address when it next looks.
void setCacheUrl(const QString &url)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.setValue(QStringLiteral("cacheurl"), url);
    s.sync();
}

} // namespace

// One main window, one media server and one print queue serve the whole run, since they are set up
// in initTestCase and taken down in cleanupTestCase. What a case may change is put back by init:
// the database, the settings, the media cache, the chooser's answers, the printed file and the
// queued products. A new case can rely on that state, but must leave no QML warnings behind,
// because they are counted at the very end.
class TestLabelPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Collects QML warnings from before the window loads until it has closed. A case that provokes
    // a warning on purpose has to remove it with take(), as sourceDimensionsUnreadable does, or
    // cleanupTestCase fails.
    std::unique_ptr<LogCapture> m_warnings;
    // Owned by this class through a plain pointer and deleted in cleanupTestCase after the window
    // has closed, so the pages still have a server to talk to while they shut down.
    LocalServer *m_server = nullptr;
    TestCups m_cups;
    // Stays false where CUPS is not available or the private server does not start. The batchPrint
    // rows then skip, apart from the cancelled one, which ends before a printer is needed.
    bool m_cupsUp = false;
    // The answer the replaced printer chooser gives: true picks m_chosen, false stands for a
    // cancelled dialog. Both members are read when the chooser runs, so a case sets them before it
    // starts the print.
    bool m_accept = true;
    QString m_chosen;
    QString m_storeDir;

    // Looked up again on each call, so in(), ev() and the zone helpers follow the shell to
    // whichever page is current. An object that must outlast a page change has to be kept in a
    // local pointer.
    QQuickItem *page() const { return f.current(); }
    // Most callers use the result straight away, so a wrong name ends in a null dereference. The
    // warning printed first tells which name was missing and on which page.
    QObject *in(const char *name) const
    {
        QObject *o = f.inPage(QString::fromLatin1(name));
        if (!o)
            qWarning() << "no" << name << "on" << f.currentName();
        return o;
    }
    QVariant ev(const QString &expression) const { return eval(page(), expression); }
    // While the stack is busy it is still moving between pages, and the current page may be the
    // old one. A timeout here records the failure and returns from this helper only; the calling
    // case runs on, which also goes for the checks inside the other void helpers.
    void settle() { QTRY_VERIFY(!QQmlProperty::read(f.stack(), "busy").toBool()); }
    // Sets the property instead of typing keys, so the field's change handlers run without needing
    // focus. Processing events afterwards lets queued work finish before the case reads the model.
    void setText(const char *field, const QString &text) { QVERIFY(in(field)); in(field)->setProperty("text", text); QCoreApplication::processEvents(); }
    // Returns a copy of the zone as it is now. Edits made later do not show in it, which lets a
    // case keep one as a "before" picture and compare it with a fresh call. An index with no zone
    // gives an empty map.
    QVariantMap zone(int i) const { return ev(QStringLiteral("templatebuildermodel.zones[%1]").arg(i)).toMap(); }
    int zoneCount() const { return ev("templatebuildermodel.zones.length").toInt(); }
    // The index into the model's zones, or -1 when the label has none left.
    int active() const { return ev("templatebuildermodel.activeZone").toInt(); }

    // Popping to a null item unwinds a stack view to its first page. The wait before it keeps the
    // pop from landing in a running transition, and the one after it keeps the next push from
    // doing so.
    void toFirstPage()
    {
        settle();
        QMetaObject::invokeMethod(f.stack(), "pop", Q_ARG(QVariant, QVariant::fromValue<QObject *>(nullptr)));
        QCoreApplication::processEvents();
        settle();
    }

    // The file name is relative to the desktop folder in the resources, and the properties are set
    // on the new page. Waiting until the window has drawn matters because later steps click on
    // items, which need their final place and size.
    void pushPage(const char *file, const QVariantMap &properties = {})
    {
        settle();
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/") + QString::fromLatin1(file), properties);
        QVERIFY(ShellFixture::drawn(f.window()));
    }

    // Opens the builder as the label list does and returns whether it shows.
    bool openBuilder(const QVariantMap &properties = {})
    {
        // The label list goes underneath first because the builder returns to the page below it:
        // after a save or a click on back, the cases expect to be on PageLabelsHome.
        pushPage("PageLabelsHome.qml");
        // The properties choose the mode. None gives a new label with its setup popup, label_id
        // opens a stored label, and duplicatetemplate loads another label's zones while label_id
        // stays 0, so that a save makes a new row.
        pushPage("FormLabelBuilder.qml", properties);
        return f.currentName() == QLatin1String("FormLabelBuilder");
    }

    // Adds a zone through the add-zone popup.
    void addZone(const char *typeButton, const QString &name)
    {
        // On a new label the popup is already open once the setup is accepted, because there are
        // no zones yet; on a label with zones this click opens it. The check that follows holds in
        // both cases.
        f.click(in("addzonebutton"));
        QVERIFY(ev("addzonepopup.visible").toBool());
        in(typeButton)->setProperty("checked", true);
        // The name has to be filled in, since the popup refuses an empty one and stays open. The
        // new zone becomes the active one, so callers can go straight on to edit it in the panels.
        setText("zonenamefield", name);
        f.click(in("addzoneok"));
        QVERIFY(!ev("addzonepopup.visible").toBool());
    }

    // The size matters more than the content: cases that use the source dimensions derive the
    // zone's geometry from w and h. The folder is made first, because saving an image does not
    // create it.
    QString pngFile(const QString &name, int w, int h, const QColor &colour)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = TestEnv::root() + QStringLiteral("/pictures/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        img.save(path);
        return path;
    }

    // A sync shows up in the log as one of these messages, so an empty list means that the page
    // started none. The capture has to exist before the click that might sync.
    QStringList syncPosts(LogCapture &log)
    {
        return log.messages().filter(QStringLiteral("AppSettings::postMessage:"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        m_server = new LocalServer;
        // The routes go in before the server starts, so no request can arrive while they are
        // missing. Uploaded pictures land in the store folder under the test root.
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        QVERIFY(m_server->start());
        // Stands in for the printer dialog, which would block an unattended run. It reads the
        // members through this at each print, so one registration serves every case.
        PrinterWidget::setPrinterChooser([this](QWidget *, QString *name) {
            *name = m_chosen;
            return m_accept;
        });
        PrinterWidget::setWaitTimeoutMs(3000);
        if (TestCups::available())
            m_cupsUp = m_cups.start(QString::fromLatin1(kQueue));
        // Started just before the window loads, so warnings from creating the main QML count as
        // well.
        m_warnings = std::make_unique<LogCapture>(LogCapture::qmlWarnings);
        QVERIFY(f.loadMain());
    }

    void cleanupTestCase()
    {
        // The last print's sync fails against no server and moves the shell
        // on: that ends before the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        settle();
        f.closeMain();
        // The messages are copied out before the capture is destroyed, and they are judged last. A
        // failing check returns at once, so placing it earlier would leave the print server
        // running and the media server undeleted.
        const QStringList warnings = m_warnings ? m_warnings->messages() : QStringList();
        m_warnings.reset();
        m_cups.stop();
        delete m_server;
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StockTest::setUser(f.settings(), 7);
        f.settings()->setLocation_id(1);
        // Pictures cached by an earlier case would otherwise be found on this computer, and cases
        // that depend on a missing copy would take another path.
        QDir(MediaPath::root()).removeRecursively();
        // Points the application's media address at the local server. The "u1" part comes back in
        // the upload path that saveReopenCopy counts on the server.
        setCacheUrl(m_server->base() + QStringLiteral("imagecache/u1/"));
        m_chosen = QString::fromLatin1(kQueue);
        m_accept = true;
        // Leftover output from an earlier job would look like a fresh one: batchPrint takes the
        // existence of this file as proof that something was printed.
        QFile::remove(m_cups.output());
        emit f.settings()->showHome();
        QCoreApplication::processEvents();
        toFirstPage();
        QObject *printer = f.engine()->rootContext()->contextProperty("printer").value<QObject *>();
        QVERIFY(printer);
        // The queue hangs on the printer object, a property of the engine's root context that
        // outlives the pages. Products queued by one case would still be there in the next.
        QMetaObject::invokeMethod(printer->property("queuedproducts").value<QObject *>(), "clearQuantities");
    }

    void cleanup()
    {
        // A print's sync fails against no server and sends the shell to the
        // login page: that ends before the next case opens its pages.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        // Clears what the last sync left on the loading overlay, so that a later case which
        // expects an empty message, such as failedSaveKeepsTheBuilder, does not see an old one.
        f.named("loading")->setProperty("message", QString());
        toFirstPage();
    }

    // The list of live labels: search, copy, create and open.
    void labelList()
    {
        pushPage("PageLabelsHome.qml");
        QCOMPARE(f.currentName(), QString("PageLabelsHome"));
        QCOMPARE(ev("labelsmodel.rowCount()").toInt(), 3);
        QVERIFY(!in("copybutton")->property("visible").toBool());
        setText("searchbox", "Shelf");
        // Two of the three live titles contain "Shelf". The count changes without any button, so
        // this search follows the typing, unlike the one on the batch print page.
        QCOMPARE(ev("labelsmodel.rowCount()").toInt(), 2);
        f.click(in("clearbutton"));
        QCOMPARE(in("searchbox")->property("text").toString(), QString());
        QCOMPARE(ev("labelsmodel.rowCount()").toInt(), 3);
        f.shoot(f.window(), "labelpages-list", ShellFixture::Still);

        // a search survives a visit of the builder, re-read
        setText("searchbox", "Win");
        f.click(in("createbutton"));
        settle();
        QCOMPARE(f.currentName(), QString("FormLabelBuilder"));
        QCOMPARE(ev("templatebuildermodel.label_id").toInt(), 0);
        // Inserted behind the list's back while the builder covers it. On return the list has to
        // show "Window" and "Window 2", which proves both that the search text "Win" was kept and
        // that the rows were read again.
        insertLabel("Window 2", labelJson({}));
        f.click(in("backbutton"));
        settle();
        QCOMPARE(f.currentName(), QString("PageLabelsHome"));
        QCOMPARE(ev("labelsmodel.rowCount()").toInt(), 2);

        ev("pagetable.currentRow = 1");
        QCOMPARE(ev("cRow").toInt(), 1);
        QVERIFY(in("copybutton")->property("visible").toBool());
        // Read from the list before the click, since the model with that name is gone from reach
        // once the builder is the current page.
        const int copied = ev("labelsmodel.label_id(1)").toInt();
        f.click(in("copybutton"));
        settle();
        QCOMPARE(f.currentName(), QString("FormLabelBuilder"));
        QCOMPARE(ev("templatebuildermodel.duplicatetemplate").toInt(), copied);
        QCOMPARE(ev("templatebuildermodel.label_id").toInt(), 0);
        f.click(in("backbutton"));
        settle();

        // Emitting the signal does what a double click or Enter on the row would. The list is
        // still filtered by "Win", and its first row is label 3.
        QMetaObject::invokeMethod(in("pagetable"), "activated", Q_ARG(int, 0));
        settle();
        QCOMPARE(f.currentName(), QString("FormLabelBuilder"));
        QCOMPARE(ev("templatebuildermodel.label_id").toInt(), 3);
        QCOMPARE(ev("templatebuildermodel.title").toString(), QString("Window"));
        QVERIFY(!ev("setuplabelpopup.visible").toBool());
        QVERIFY(ev("addzonepopup.visible").toBool()); // a stored label without zones
    }

    // A new label: its setup popup, sizes and units, then the add-zone popup.
    void newLabelPopups()
    {
        QVERIFY(openBuilder());
        QVERIFY(ev("setuplabelpopup.visible").toBool());
        QVERIFY(!ev("addzonepopup.visible").toBool());
        // A new label starts with the second size, 313 x 709 dots. The width row stays hidden for
        // it and appears with the last entry tried here, index 3, which starts at a width of 600.
        QCOMPARE(in("labelsizecombo")->property("currentIndex").toInt(), 1);
        QCOMPARE(ev("templatebuildermodel.resolutionWidth").toInt(), 313);
        QCOMPARE(ev("templatebuildermodel.resolutionHeight").toInt(), 709);
        QVERIFY(!in("widthrow")->property("visible").toBool());

        in("labelsizecombo")->setProperty("currentIndex", 3);
        QCoreApplication::processEvents();
        QCOMPARE(ev("templatebuildermodel.resolutionWidth").toInt(), 600);
        QVERIFY(in("widthrow")->property("visible").toBool());
        // Held so that the lookups below search inside this row and not in the whole page.
        QObject *row = in("widthrow");
        auto field = [&](QObject *r, const char *name) { return ShellFixture::find(qobject_cast<QQuickItem *>(r), name)->property("text").toString(); };
        // The expected values fit 300 dots to an inch and 0.08467 mm to a dot: 600 dots give 2.000
        // inches and 50.802 mm, and 945 dots give 3.150 inches and 80.013 mm. The rounded factor
        // is why the first is not 50.800.
        QCOMPARE(field(row, "mm"), QString("50.802"));
        QCOMPARE(field(row, "inches"), QString("2.000"));
        ShellFixture::find(qobject_cast<QQuickItem *>(row), "dots")->setProperty("text", "945");
        QCoreApplication::processEvents();
        QCOMPARE(ev("templatebuildermodel.resolutionWidth").toInt(), 945);
        QCOMPARE(field(row, "mm"), QString("80.013"));
        QCOMPARE(field(row, "inches"), QString("3.150"));
        f.shoot(f.window(), "labelpages-setup", ShellFixture::Still);
        // Text that is no number leaves the stored width alone, so the label keeps its 945 dots
        // while the user is still typing.
        ShellFixture::find(qobject_cast<QQuickItem *>(row), "dots")->setProperty("text", "abc");
        QCoreApplication::processEvents();
        QCOMPARE(ev("templatebuildermodel.resolutionWidth").toInt(), 945);
        // Changing the unit must only change how the size is entered. If the switch wrote a
        // converted value back, the rounding would show up in the millimetres.
        in("measureinches")->setProperty("checked", true);
        QCOMPARE(field(row, "mm"), QString("80.013"));

        // The setup has a title as its one condition here: without it the popup stays open and
        // shows the error, and the same click succeeds once the title is set.
        f.click(in("setupok"));
        QVERIFY(in("notitleerror")->property("visible").toBool());
        QVERIFY(ev("setuplabelpopup.visible").toBool());
        setText("labeltitle", "Shelf");
        f.click(in("setupok"));
        QVERIFY(!in("notitleerror")->property("visible").toBool());
        QVERIFY(!ev("setuplabelpopup.visible").toBool());

        QVERIFY(ev("addzonepopup.visible").toBool());
        QVERIFY(in("typetext")->property("checked").toBool());
        f.click(in("addzonecancel"));
        QVERIFY(ev("addzonepopup.visible").toBool()); // no zones yet
        // The name field is still empty, so the zone is refused and the count stays at 0.
        f.click(in("addzoneok"));
        QVERIFY(in("errorTxt")->property("visible").toBool());
        QCOMPARE(zoneCount(), 0);
        setText("zonenamefield", "Name");
        f.click(in("addzoneok"));
        QVERIFY(!in("errorTxt")->property("visible").toBool());
        QCOMPARE(zoneCount(), 1);
        QCOMPARE(active(), 0);
        QVERIFY(in("textdetails")->property("visible").toBool());

        // deleting every zone does not bring the popup back by itself
        f.click(in("zonedelete"));
        QCOMPARE(zoneCount(), 0);
        QCOMPARE(active(), -1);
        QVERIFY(!ev("addzonepopup.visible").toBool());
        QVERIFY(!in("textdetails")->property("visible").toBool());
        f.click(in("addzonebutton"));
        QVERIFY(ev("addzonepopup.visible").toBool());
        // The name typed for the deleted zone must not be offered again, so the popup has to clear
        // its field each time it opens.
        QCOMPARE(in("zonenamefield")->property("text").toString(), QString());
    }

    // Zones that a smaller label leaves hanging over its edge are named under
    // the board: the printer would drop them or cut them off.
    void zonesOutsideTheLabel()
    {
        QVERIFY(openBuilder());
        setText("labeltitle", "Edges");
        in("labelsizecombo")->setProperty("currentIndex", 0);
        f.click(in("setupok"));
        addZone("typetext", "Caption");
        addZone("typebarcode", "Code");
        QVERIFY(!in("outsidewarning")->property("visible").toBool());
        // A new barcode zone is 450 dots wide, which fits on 945 but not on 313, so its title is
        // listed. The text zone still fits and is left out of the message. Narrowing the barcode
        // to 300 brings it back inside and hides the warning.
        ev("templatebuildermodel.resolutionWidth = 313");
        QVERIFY(in("outsidewarning")->property("visible").toBool());
        QCOMPARE(in("outsidewarning")->property("text").toString(), QString("Outside the label, will not print in full: Code"));
        ev("templatebuildermodel.activeZone = 1");
        setText("widthTextField", "300");
        QCOMPARE(zone(1).value("width").toInt(), 300);
        QVERIFY(!in("outsidewarning")->property("visible").toBool());
    }

    // Four zones added, the active zone after each change, the panels that
    // show, and the geometry fields' limits.
    void zonesAndGeometry()
    {
        QVERIFY(openBuilder());
        setText("labeltitle", "Four");
        in("labelsizecombo")->setProperty("currentIndex", 0);
        f.click(in("setupok"));
        // Each row ties a button of the add-zone popup to the type stored in the model and to the
        // panel that has to open for it.
        const struct { const char *button; const char *name; const char *type; const char *panel; } kinds[] = {
            {"typetext", "Caption", "text", "textdetails"},
            {"typeprodtext", "Sku", "prodtext", "prodtextdetails"},
            {"typeimage", "Picture", "image", "imagedetails"},
            {"typebarcode", "Code", "barcode", "barcodedetails"},
        };
        const QStringList panels{"textdetails", "prodtextdetails", "imagedetails", "barcodedetails", "generaltextdetails", "radiusdetails"};
        int n = 0;
        for (const auto &k : kinds) {
            addZone(k.button, k.name);
            ++n;
            QCOMPARE(zoneCount(), n);
            QCOMPARE(active(), n - 1);
            QCOMPARE(zone(n - 1).value("type").toString(), QString(k.type));
            // Board and preview hold one child per zone, in the model's order. The rest of the
            // file relies on this when it addresses children[i] as the drawing of zone i.
            QCOMPARE(ev("interfaceBoard.children.length").toInt(), n);
            QCOMPARE(ev("previewRect.children.length").toInt(), n);
            QVERIFY(in(k.panel)->property("visible").toBool());
            QCOMPARE(ev("titlesArray").toStringList().last(), QString(k.name));
        }
        const QVariantMap barcode = zone(3);
        // The defaults of a new barcode zone. EAN-13 needs no estimate of its length, yet the
        // value 5 is stored from the start, ready for a format of variable length.
        QCOMPARE(barcode.value("width").toInt(), 450);
        QCOMPARE(barcode.value("format").toString(), QString("EAN-13"));
        QCOMPARE(barcode.value("barcodescale").toString(), QString("Auto"));
        QCOMPARE(barcode.value("estimatechars").toInt(), 5);
        QCOMPARE(barcode.value("barcodetext").toBool(), true);
        QCOMPARE(zone(1).value("field").toString(), QString("sku"));
        // the active zone is outlined on the small preview
        QCOMPARE(ev("previewRect.children[3].border.width").toInt(), 20);
        QCOMPARE(ev("previewRect.children[0].border.width").toInt(), 0);
        QCOMPARE(ev("zonesDropDown.currentIndex").toInt(), 3);
        QCOMPARE(ev("zonesDropDown.currentText").toString(), QString("Code"));
        // palette and component per zone
        QCOMPARE(ev("String(interfaceBoard.children[1].color)").toString(), QString("#ddcce2"));

        // the panels of each type
        for (int i = 0; i < 4; ++i) {
            ev(QStringLiteral("templatebuildermodel.activeZone = %1").arg(i));
            QStringList shown;
            for (const QString &p : panels)
                if (f.inPage(p)->property("visible").toBool())
                    shown << p;
            // The image panel comes with the corner radius, the two text types share the general
            // text panel, and a barcode has its own panel alone. Checking the full list also
            // catches a panel that fails to hide.
            const QStringList expected[] = {{"textdetails", "generaltextdetails"},
                                            {"prodtextdetails", "generaltextdetails"},
                                            {"imagedetails", "radiusdetails"},
                                            {"barcodedetails"}};
            QCOMPARE(shown, expected[i]);
        }

        // geometry of the text zone on a 945 x 567 label
        ev("templatebuildermodel.activeZone = 0");
        // Gives the zone the x of 100 from which the first row of the table starts.
        setText("xField", "100");
        QCOMPARE(zone(0).value("x").toInt(), 100);
        // The rows build on each other, so their order matters. With x at 100 a width of 2000
        // becomes 945 - 100 = 845, while 900 is below the label's own width and is kept. After the
        // width is 100, an x of 900 becomes 945 - 100 = 845. The height is 0 by the last row, so y
        // stops at 567 - 0 = 567. An empty width counts as 1 and an empty x as 0.
        const struct { const char *field; const char *text; const char *key; int stored; } geometry[] = {
            {"widthTextField", "2000", "width", 845},
            {"widthTextField", "900", "width", 900},
            {"widthTextField", "100", "width", 100},
            {"xField", "900", "x", 845},
            {"xField", "-5", "x", 0},
            {"widthTextField", "", "width", 1},
            {"xField", "", "x", 0},
            {"heightTextField", "0", "height", 0},
            {"yField", "600", "y", 567},
        };
        for (const auto &g : geometry) {
            setText(g.field, g.text);
            QVERIFY2(zone(0).value(g.key).toInt() == g.stored, g.text);
            // An edit has to reach three places: the model that gets saved, the item on the board
            // and the small preview. Checking the model alone would miss a drawing left behind.
            QCOMPARE(ev(QStringLiteral("interfaceBoard.children[0].%1").arg(g.key)).toInt(), g.stored);
            QCOMPARE(ev(QStringLiteral("previewRect.children[0].%1").arg(g.key)).toInt(), g.stored);
        }
        // a stored fraction is written back rounded up when the zone is chosen
        ev("templatebuildermodel.updateZoneValue(0, 'width', 120.4); redrawPreviews(); resetTitles()");
        // Rebuilding the titles makes the last zone active, which is needed here: choosing zone 0
        // is then a real change, and that change is what writes the rounded value back.
        QCOMPARE(active(), 3);
        ev("templatebuildermodel.activeZone = 0");
        QCOMPARE(in("widthTextField")->property("text").toString(), QString("121"));
        QCOMPARE(zone(0).value("width").toInt(), 121);

        // moves, copies and the edges of the list
        f.click(in("zoneback"));
        // The first zone cannot go further back and the last cannot go further forward; both
        // clicks leave the order and the active index as they are.
        QCOMPARE(zone(0).value("title").toString(), QString("Caption"));
        QCOMPARE(active(), 0);
        ev("templatebuildermodel.activeZone = 3");
        f.click(in("zoneforward"));
        QCOMPARE(zone(3).value("title").toString(), QString("Code"));
        // The zone moves from index 3 to 2 and stays the active one, so the index has to move with
        // it. The copy made next is appended at the end, as index 4, and becomes active in turn;
        // deleting it makes the new last zone active.
        f.click(in("zoneback"));
        QCOMPARE(zone(2).value("title").toString(), QString("Code"));
        QCOMPARE(active(), 2);
        f.click(in("zoneduplicate"));
        QCOMPARE(zoneCount(), 5);
        QCOMPARE(active(), 4);
        QCOMPARE(zone(4).value("type").toString(), QString("barcode"));
        f.click(in("zonedelete"));
        QCOMPARE(zoneCount(), 4);
        QCOMPARE(active(), 3);

        // the name field renames the active zone
        ev("templatebuildermodel.activeZone = 0");
        // The list of titles is a separate array from the zones, so a rename has to update both.
        setText("zonename", "Headline");
        QCOMPARE(zone(0).value("title").toString(), QString("Headline"));
        QCOMPARE(ev("titlesArray[0]").toString(), QString("Headline"));
    }

    // Use Source Dimensions tells why it cannot read the picture's size,
    // and leaves the zone as it was.
    void sourceDimensionsUnreadable_data()
    {
        // Three ways in which a picture has no readable size: a local path without a file, a
        // picture known only by a server address where nothing listens, and a file that exists but
        // holds plain text. The first two share one message, because in both there is no local
        // copy.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("message");
        const QString noCopy = "The picture's size could not be read: there is no copy of it on this computer yet";
        QTest::newRow("file gone") << QUrl::fromLocalFile(TestEnv::root() + "/pictures/gone.png").toString() << noCopy;
        QTest::newRow("only on the server") << "http://127.0.0.1:9/imagecache/x/labels/source/far.png" << noCopy;
        QTest::newRow("no picture") << QUrl::fromLocalFile(TestEnv::root() + "/pictures/notes.png").toString()
                                    << "The picture's size could not be read: the file is no picture";
    }
    void sourceDimensionsUnreadable()
    {
        QFETCH(QString, picture);
        QFETCH(QString, message);
        QDir().mkpath(TestEnv::root() + "/pictures");
        // Has a picture's name but not its content, so it passes a check for existence and fails
        // only when it is read as an image.
        QFile notes(TestEnv::root() + "/pictures/notes.png");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        const QJsonArray zones{QJsonObject{{"type", "image"}, {"title", "I"}, {"x", 10}, {"y", 10}, {"width", 40}, {"height", 40},
                                           {"fillMode", "PreserveAspectFit"}}};
        QVERIFY(openBuilder({{"label_id", insertLabel("Unread", labelJson(zones, 945, 600))}}));
        ev("templatebuildermodel.activeZone = 0");
        ev(QStringLiteral("imageChosen('%1')").arg(picture));
        // The loading has to be over, whether it worked or not, so that the click below meets a
        // settled state. The empty alert checked next shows that choosing the picture is not what
        // reports the problem.
        QTRY_VERIFY(ev("previewImage.status").toInt() != 2); // not Image.Loading
        QCOMPARE(in("alert")->property("message").toString(), QString());
        const QVariantMap before = zone(0);
        f.click(in("imagesourcedimensions"));
        QCOMPARE(in("alert")->property("message").toString(), message);
        QCOMPARE(zone(0), before);
        if (picture.startsWith("http")) {
            // the preview and the zone on the board tell that nothing answers
            QTRY_COMPARE(m_warnings->messages().filter("Connection refused").size(), 2);
            // Taking the warnings out of the capture keeps cleanupTestCase from failing on them.
            // Each one is still checked, so an unrelated warning raised in the meantime is not
            // swallowed.
            for (const QString &w : m_warnings->take())
                QVERIFY2(w.contains("Connection refused"), qPrintable(w));
        }
    }

    // The type panels write only into zones of their own type.
    void panelsWriteTheirOwnZones()
    {
        // One zone for each panel tested below, with values that differ from the defaults, so a
        // panel that writes into the wrong zone leaves a visible trace. The field name "gone"
        // matches no entry of the combo on purpose.
        QJsonArray zones{
            QJsonObject{{"type", "text"}, {"title", "T"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 100}, {"text", "Hello"},
                        {"fontPixelSize", 24}, {"fontBold", true}, {"colour", "#FF112233"}},
            QJsonObject{{"type", "barcode"}, {"title", "B"}, {"x", 0}, {"y", 200}, {"width", 450}, {"height", 150}, {"field", "title"},
                        {"format", "Code 39"}, {"barcodescale", "3"}, {"estimatechars", 12}, {"barcodetext", true}, {"upsidedown", true}},
            QJsonObject{{"type", "prodtext"}, {"title", "P"}, {"x", 300}, {"y", 0}, {"width", 200}, {"height", 100}, {"field", "gone"}},
            QJsonObject{{"type", "image"}, {"title", "I"}, {"x", 10}, {"y", 10}, {"width", 40}, {"height", 40}, {"fillMode", "PreserveAspectFit"}},
            QJsonObject{{"type", "rectangle"}, {"title", "R"}, {"x", 0}, {"y", 0}, {"width", 60}, {"height", 60}, {"colour", "#ff0000"}},
        };
        const int id = insertLabel("Panels", labelJson(zones, 945, 600));
        QVERIFY(openBuilder({{"label_id", id}}));
        // A stored label opens with its last zone active, which is the rectangle here.
        QCOMPARE(active(), 4);
        // The board shows the rectangle in its own colour, the preview in a colour from its
        // palette, so the zones can be told apart there.
        QCOMPARE(ev("String(interfaceBoard.children[4].color)").toString(), QString("#ff0000"));
        QCOMPARE(ev("String(previewRect.children[4].color)").toString(), QString("#fec9b8"));
        QCOMPARE(ev("interfaceBoard.children[0].fontPixelSize").toInt(), 24);
        QCOMPARE(ev("interfaceBoard.children[1].upsidedown").toBool(), true);
        QCOMPARE(ev("interfaceBoard.children[1].children[0].rotation").toInt(), 180);

        // text zone: its own values, then style edits
        ev("templatebuildermodel.activeZone = 0");
        QCOMPARE(in("textcontent")->property("text").toString(), QString("Hello"));
        QVERIFY(in("boldTextCheckbox")->property("checked").toBool());
        QCOMPARE(in("textcolourname")->property("text").toString(), QString("#FF112233"));
        // An empty or negative size becomes 1, a typed 0 is kept, large values stop at 10000, and
        // trailing letters are ignored, so "12px" gives 12.
        const struct { const char *text; int stored; } sizes[] = {{"", 1}, {"-3", 1}, {"0", 0}, {"25000", 10000}, {"12px", 12}};
        for (const auto &s : sizes) {
            setText("fontpixelsize", s.text);
            QCOMPARE(zone(0).value("fontPixelSize").toInt(), s.stored);
            if (s.stored > 0) // a font takes no size of 0
                QCOMPARE(ev("interfaceBoard.children[0].fontPixelSize").toInt(), s.stored);
        }
        setText("textcontent", "Line one\nLine two");
        QCOMPARE(zone(0).value("text").toString(), QString("Line one\nLine two"));
        QCOMPARE(ev("interfaceBoard.children[0].text").toString(), QString("Line one\nLine two"));
        in("italicTextCheckbox")->setProperty("checked", true);
        QCOMPARE(zone(0).value("fontItalic").toBool(), true);
        QCOMPARE(ev("interfaceBoard.children[0].fontItalic").toBool(), true);
        f.click(in("textcolourchoose"));
        // The real dialog is closed again and its result is passed in by hand. Opening it through
        // the button matters, because that is what makes the text colour the target. Opaque blue
        // comes back as #FF0000FF, with the alpha first.
        ev("colorDialog.close()");
        ev("colourChosen(Qt.rgba(0, 0, 1, 1))");
        QCOMPARE(zone(0).value("colour").toString(), QString("#FF0000FF"));
        QCOMPARE(in("textcolourname")->property("text").toString(), QString("#FF0000FF"));

        // a barcode zone: its own entries; the text panel empties and writes nothing
        ev("templatebuildermodel.activeZone = 1");
        QCOMPARE(in("textcontent")->property("text").toString(), QString());
        QVERIFY(!in("boldTextCheckbox")->property("checked").toBool());
        // Emptying the text panel fires the same handlers as a user's edit. If they did not look
        // at the zone's type, the barcode would now carry an empty text and a bold flag, and both
        // would be saved.
        QVERIFY(!zone(1).contains("text"));
        QVERIFY(!zone(1).contains("fontBold"));
        QCOMPARE(in("barcodefield")->property("currentIndex").toInt(), 2);
        QCOMPARE(in("barcodescaling")->property("currentIndex").toInt(), 3);
        QVERIFY(in("estimatechars")->property("visible").toBool());
        QCOMPARE(in("estimatechars")->property("text").toString(), QString("12"));
        // The estimate takes whole numbers from 0 up: empty and negative input give 0, and "7abc"
        // is read up to the first letter as 7.
        const struct { const char *text; int stored; } chars[] = {{"", 0}, {"-2", 0}, {"14", 14}, {"7abc", 7}};
        for (const auto &c : chars) {
            setText("estimatechars", c.text);
            QCOMPARE(zone(1).value("estimatechars").toInt(), c.stored);
        }
        // EAN-13 has a fixed length, so the field for the estimated characters hides. The checks
        // after it make sure that changing the format leaves the product field alone.
        in("barcodeformat")->setProperty("currentIndex", 0);
        QCoreApplication::processEvents();
        QCOMPARE(zone(1).value("format").toString(), QString("EAN-13"));
        QVERIFY(!in("estimatechars")->property("visible").toBool());
        QCOMPARE(zone(1).value("field").toString(), QString("title"));
        in("barcodescaling")->setProperty("currentIndex", 0);
        QCOMPARE(zone(1).value("barcodescale").toString(), QString("Auto"));
        in("flipCheckbox")->setProperty("checked", false);
        QCOMPARE(zone(1).value("upsidedown").toBool(), false);
        QCOMPARE(ev("interfaceBoard.children[1].upsidedown").toBool(), false);

        // leaving the barcode zone writes nothing into the next one
        ev("templatebuildermodel.activeZone = 2");
        // The field falls back to its default of 5 when a zone without that entry is chosen. The
        // default may appear in the panel but not in the zone.
        QCOMPARE(in("estimatechars")->property("text").toString(), QString("5"));
        QVERIFY(!zone(2).contains("estimatechars"));
        // A stored field that the combo does not know shows as no choice and stays in the zone. It
        // is replaced only when an entry is picked, so opening a label does not alter it.
        QCOMPARE(in("prodtextfield")->property("currentIndex").toInt(), -1);
        QCOMPARE(zone(2).value("field").toString(), QString("gone"));
        in("prodtextfield")->setProperty("currentIndex", 0);
        QCOMPARE(zone(2).value("field").toString(), QString("gtin"));

        // image zone: fill mode, radius
        ev("templatebuildermodel.activeZone = 3");
        QCOMPARE(in("imagefillmode")->property("currentIndex").toInt(), 2);
        in("imagefillmode")->setProperty("currentIndex", 1);
        QCOMPARE(zone(3).value("fillMode").toString(), QString("PreserveAspectCrop"));
        // The image zone is 40 x 40, so a radius of 30 stops at half the side, 20. Negative and
        // empty input give 0.
        const struct { const char *text; int stored; } radii[] = {{"30", 20}, {"-5", 0}, {"", 0}, {"7", 7}};
        for (const auto &r : radii) {
            setText("radiusfield", r.text);
            QCOMPARE(zone(3).value("radius").toInt(), r.stored);
            QCOMPARE(ev("interfaceBoard.children[3].radius").toInt(), r.stored);
            QCOMPARE(ev("previewRect.children[3].radius").toInt(), r.stored);
        }

        // Use Source Dimensions with a picture bigger than the label
        ev(QStringLiteral("imageChosen('%1')").arg(QUrl::fromLocalFile(pngFile("big.png", 2000, 1000, Qt::blue)).toString()));
        QTRY_COMPARE(ev("previewImage.status").toInt(), 1);
        f.click(in("imagesourcedimensions"));
        QCOMPARE(zone(3).value("width").toDouble(), 945.0);
        QCOMPARE(zone(3).value("height").toDouble(), 472.5);
        QCOMPARE(zone(3).value("x").toDouble(), 0.0);
        QCOMPARE(zone(3).value("y").toDouble(), 10.0);
        QCOMPARE(ev("interfaceBoard.children[3].height").toDouble(), 472.5);
        QCOMPARE(ev("previewRect.children[3].width").toDouble(), 945.0);

        // rectangle: border width and border colour
        ev("templatebuildermodel.activeZone = 4");
        // The width is held between 1 and 100, with an empty field counting as 1, but a typed 0 is
        // kept and means no border.
        const struct { const char *text; int stored; } borders[] = {{"-3", 1}, {"250", 100}, {"", 1}, {"0", 0}};
        for (const auto &b : borders) {
            setText("borderwidth", b.text);
            QCOMPARE(zone(4).value("borderWidth").toInt(), b.stored);
        }
        // One dialog serves several colours, and the target says which entry the result goes to.
        // The fill colour is checked afterwards to show that it was not overwritten.
        ev("colorDialog.colourPreviewTarget = 'borderColour'; colourChosen(Qt.rgba(0, 1, 0, 1))");
        QCOMPARE(zone(4).value("borderColour").toString(), QString("#FF00FF00"));
        QCOMPARE(zone(4).value("colour").toString(), QString("#ff0000"));
    }

    // A product-list zone: layouts, the stored filter shown, match criteria
    // kept as stored and written in the order shown.
    void productListZone()
    {
        // Of the five stored criteria, "custom:6" has a field in the fixture, "custom:99" has
        // none, and "zzz" has no known form. The first two are named or kept as they are and the
        // last is dropped, which leaves 4 entries.
        QJsonArray zones{QJsonObject{{"type", "productlist"}, {"title", "L"}, {"x", 0}, {"y", 0}, {"width", 500}, {"height", 300},
                                     {"listtype", "Related Products"}, {"items", 5}, {"listlayout", "Grid"},
                                     {"matchfilter", QJsonArray{"brand", "custom:6", "amount:10", "custom:99", "zzz"}},
                                     {"productfilter", QJsonObject{{"searchstring", "frame"}}}}};
        const int id = insertLabel("List", labelJson(zones));
        QVERIFY(openBuilder({{"label_id", id}}));
        QVERIFY(in("productlistdetails")->property("visible").toBool());
        QCOMPARE(ev("relatedmatchmodel.count").toInt(), 4);
        QCOMPARE(ev("relatedmatchmodel.get(1).text").toString(), QString("Match on Custom Field: Rim"));
        QCOMPARE(ev("relatedmatchmodel.get(3).filter").toString(), QString("custom:99"));

        // a drag moves the shown order only
        f.click(in("editmatchbutton"));
        QVERIFY(ev("relatedmatchpopup.visible").toBool());
        QVERIFY(!ShellFixture::find(page(), "criterion_brand")->property("enabled").toBool());
        // Moving entry 2 to the front puts "amount:10" before "brand" and "custom:6". The move is
        // made in the visual model, so OK has to read the order from there; the underlying model
        // still starts with "brand", as the last check of this step shows.
        ev("relatedmatchpopup.visualModel.items.move(2, 0)");
        f.click(in("matchok"));
        QCOMPARE(zone(0).value("matchfilter").toStringList(), QStringList({"amount:10", "brand", "custom:6", "custom:99"}));
        QCOMPARE(ev("relatedmatchmodel.get(0).filter").toString(), QString("brand"));

        // the list filter popup shows the zone's own filter
        in("listtypecombo")->setProperty("currentIndex", 1);
        QCOMPARE(zone(0).value("listtype").toString(), QString("Filtered Products"));
        f.click(in("editfilterbutton"));
        // The popup has to be filled from the zone before it is shown. If it opened empty,
        // pressing OK without a change would wipe the stored filter.
        QCOMPARE(ev("listfilterpopup.productfilter.filtermap.searchstring").toString(), QString("frame"));
        f.click(in("listfilterok"));
        QCOMPARE(zone(0).value("productfilter").toMap().value("searchstring").toString(), QString("frame"));

        // the custom list popup stores the chosen products in their order
        in("listtypecombo")->setProperty("currentIndex", 2);
        f.click(in("editlistbutton"));
        QVERIFY(ev("listcustompopup.visible").toBool());
        f.click(in("customlistok"));
        // Accepting the popup without choosing anything stores an empty list and does not fail.
        QCOMPARE(zone(0).value("specificproducts").toList().size(), 0);
        f.click(in("editlistbutton"));
        QVERIFY(in("productchoices"));
        // Added against the order of the ids, so a list that came back sorted would be noticed.
        ev("listcustompopup.orderedproductlist.addProduct(2); listcustompopup.orderedproductlist.addProduct(1)");
        f.click(in("customlistok"));
        QCOMPARE(zone(0).value("specificproducts").toList(), QVariantList({2, 1}));

        // layouts and their derived grid
        in("layoutcombo")->setProperty("currentIndex", 2);
        QCOMPARE(zone(0).value("listlayout").toString(), QString("Single Row"));
        QCOMPARE(zone(0).value("columns").toInt(), 5);
        QCOMPARE(zone(0).value("rows").toInt(), 1);
        QCOMPARE(ev("interfaceBoard.children[0].columns").toInt(), 5);
        QVERIFY(!in("columnsfield")->property("visible").toBool());
        in("layoutcombo")->setProperty("currentIndex", 0);
        QCOMPARE(zone(0).value("columns").toInt(), 3);
        QCOMPARE(zone(0).value("rows").toInt(), 2);
        setText("columnsfield", "5");
        QCOMPARE(zone(0).value("rows").toInt(), 1);
        // The number of items is held between 1 and 100, and the spacing does not go below 0.
        setText("itemsfield", "-4");
        QCOMPARE(zone(0).value("items").toInt(), 1);
        setText("itemsfield", "250");
        QCOMPARE(zone(0).value("items").toInt(), 100);
        setText("spacingfield", "-3");
        QCOMPARE(zone(0).value("spacing").toInt(), 0);

        // the label select popup stores the chosen label's id
        in("displaycontentdropdown")->setProperty("currentIndex", 2);
        f.click(in("choosedisplaylabel"));
        QVERIFY(ev("labelselectpopup.visible").toBool());
        // A row has to be chosen before OK, as the popup stores the id of the label in that row.
        // The title shown in the panel is looked up from that id.
        in("labellist")->setProperty("currentRow", 0);
        f.click(in("labelselectok"));
        QVERIFY(!ev("labelselectpopup.visible").toBool());
        QVERIFY(zone(0).value("displaycontentlabel").toInt() > 0);
        QVERIFY(!in("displaylabeltitle")->property("text").toString().isEmpty());
    }

    // A four-zone label made, saved with its picture, reopened and copied.
    void saveReopenCopy()
    {
        // Created before any step, with debug messages included, so the sync started by the save
        // is in it.
        LogCapture log({}, true);
        QVERIFY(openBuilder());
        setText("labeltitle", "Shelf");
        in("labelsizecombo")->setProperty("currentIndex", 0);
        f.click(in("setupok"));
        addZone("typetext", "Caption");
        setText("textcontent", "Sale");
        addZone("typeprodtext", "Sku");
        addZone("typeimage", "Logo");
        const QString picture = pngFile("logo.png", 120, 60, Qt::red);
        ev(QStringLiteral("imageChosen('%1')").arg(QUrl::fromLocalFile(picture).toString()));
        // The image zone was added last and is therefore the active one, so this x belongs to it.
        // The same goes for the y of 300 set after the barcode is added; both are looked for again
        // when the label is reopened.
        setText("xField", "600");
        addZone("typebarcode", "Code");
        setText("yField", "300");
        f.shoot(f.window(), "labelpages-builder", ShellFixture::Still);

        f.click(in("savebutton"));
        // Waited for, because the picture goes to the server before the builder gives way to the
        // list. The checks on the upload and on the stored row can then run without further
        // waiting.
        QTRY_COMPARE(f.currentName(), QString("PageLabelsHome"));
        QVERIFY(!f.loadingMessage().isEmpty());
        QVERIFY(!syncPosts(log).isEmpty());
        const int id = SqlTest::number("SELECT label_id FROM labels WHERE title='Shelf' AND status=0");
        QVERIFY(id > 0);
        const QString json = SqlTest::rows(QStringLiteral("SELECT json FROM labels WHERE label_id=%1").arg(id)).value(0).value(0).toString();
        // A saved label must not point to a file on this computer, since others could not open it.
        // The local path is therefore replaced by a reference to the shared media, and the picture
        // itself is posted to the server.
        QVERIFY2(json.contains("ravel://labels/"), qPrintable(json));
        QVERIFY(!json.contains(picture));
        QVERIFY(m_server->hitsStartingWith("POST /imagecache/u1/labels") >= 1);
        QCOMPARE(ev("labelsmodel.rowCount()").toInt(), 4);
        // Nothing else takes the overlay's message away here, and the case goes on to use the
        // pages beneath it.
        f.named("loading")->setProperty("message", QString());

        // reopened: four zones, the last one active, no popup
        QVERIFY(openBuilder({{"label_id", id}}));
        QCOMPARE(zoneCount(), 4);
        QCOMPARE(active(), 3);
        QVERIFY(!ev("setuplabelpopup.visible").toBool());
        QVERIFY(!ev("addzonepopup.visible").toBool());
        QCOMPARE(zone(0).value("text").toString(), QString("Sale"));
        QCOMPARE(zone(2).value("x").toInt(), 600);
        QCOMPARE(zone(3).value("y").toInt(), 300);
        QCOMPARE(in("labelsizecombo")->property("currentIndex").toInt(), 0);
        QCOMPARE(ev("templatebuildermodel.resolutionWidth").toInt(), 945);
        QCOMPARE(in("scaletext")->property("text").toString().left(14), QString("Scale Factor: "));
        f.click(in("backbutton"));

        // copied: a new label with the same zones
        QVERIFY(openBuilder({{"duplicatetemplate", id}}));
        QCOMPARE(zoneCount(), 4);
        QCOMPARE(ev("templatebuildermodel.label_id").toInt(), 0);
        f.click(in("savebutton"));
        QTRY_COMPARE(f.currentName(), QString("PageLabelsHome"));
        // The original and its copy both refer to the uploaded picture, which makes 2. The
        // fixture's labels have no zones and do not count.
        QCOMPARE(SqlTest::number("SELECT count(*) FROM labels WHERE status=0 AND instr(CAST(json AS TEXT), 'ravel://labels/') > 0"), 2);
    }

    // A refused save keeps the builder open with its edits and says why.
    void failedSaveKeepsTheBuilder()
    {
        QVERIFY(openBuilder());
        setText("labeltitle", "Refused");
        f.click(in("setupok"));
        addZone("typetext", "Caption");
        // Makes the database itself refuse the row, so the failure takes the same path as a real
        // one. The word "refused" is looked for in the alert, which proves that the database's
        // reason reaches the user.
        SqlTest::exec("CREATE TRIGGER boom BEFORE INSERT ON labels BEGIN SELECT RAISE(ABORT, 'refused'); END");
        LogCapture log({}, true);
        f.click(in("savebutton"));
        // Checked at once and without waiting: the page must not have moved, the zone and the
        // title must still be there, and no sync may have been posted for a label that was not
        // stored.
        QCOMPARE(f.currentName(), QString("FormLabelBuilder"));
        QCOMPARE(f.loadingMessage(), QString());
        QVERIFY(in("alert")->property("message").toString().contains("refused"));
        QCOMPARE(zoneCount(), 1);
        QCOMPARE(ev("templatebuildermodel.title").toString(), QString("Refused"));
        QVERIFY(syncPosts(log).isEmpty());
        SqlTest::exec("DROP TRIGGER boom");
    }

    // A scale that follows the pane, and the picture of the stock by width.
    void scaleAndBackground_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("picture");
        // The background picture is picked by the label's size. The two known stock sizes have
        // their own, and a size that matches neither falls back to the transparent pattern.
        QTest::newRow("80 x 48") << 945 << 567 << "qrc:/images/label-80mm-x-48mm.png";
        QTest::newRow("26 x 60") << 313 << 709 << "qrc:/images/label-26mm-x-60mm.png";
        QTest::newRow("other") << 500 << 500 << "qrc:/images/transparentback.png";
    }

    void scaleAndBackground()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, picture);
        // The zone has no x, y, width or height, which lets the last check show that missing
        // values do not turn the item's own width of 50 into 0.
        const int id = insertLabel("Sized", labelJson({QJsonObject{{"type", "text"}, {"title", "T"}}}, width, height));
        QVERIFY(openBuilder({{"label_id", id}}));
        QCOMPARE(ev("ibback.source").toUrl().toString(), picture);
        QCOMPARE(in("previewback")->property("source").toUrl().toString(), picture);
        const double ratio = ev("ibback.scaleRatio").toDouble();
        const double aw = ev("availablearea.width").toDouble(), ah = ev("availablearea.height").toDouble();
        // The smaller of the two ratios makes the whole label fit. A pane of 1890 x 567 around a
        // 945 x 567 label gives 2 and 1, so the label is drawn at 1 and not cut off below.
        QCOMPARE(ratio, qMin(aw / width, ah / height));
        QCOMPARE(in("resolutiontext")->property("text").toString(), QStringLiteral("label Resolution: %1 x %2").arg(width).arg(height));
        QCOMPARE(in("scaletext")->property("text").toString(), QStringLiteral("Scale Factor: %1%").arg(100 * ratio, 0, 'f', 2));
        // a zone without geometry keeps the item's own size
        QCOMPARE(ev("interfaceBoard.children[0].width").toInt(), 50);
    }

    // Resizing on the board writes whole units, rounded up, kept on the board.
    void boardResize()
    {
        const int id = insertLabel("Board", labelJson({QJsonObject{{"type", "text"}, {"title", "A"}, {"x", 100}, {"y", 100}, {"width", 200}, {"height", 100}},
                                                       QJsonObject{{"type", "text"}, {"title", "B"}, {"x", 500}, {"y", 100}, {"width", 200}, {"height", 100}}}));
        QVERIFY(openBuilder({{"label_id", id}}));
        // The resize handles are the last child of a zone's item on the board. They are called
        // directly, as a drag by mouse would depend on the scale of the board.
        QObject *handles = ev("interfaceBoard.children[0].children[interfaceBoard.children[0].children.length - 1]").value<QObject *>();
        QVERIFY(handles);
        handles->setProperty("activeChild", "right");
        // The two numbers are a position on the board. The zone starts at x 100, so a right edge
        // at 220.3 makes it 120.3 wide, which is stored as 121.
        QMetaObject::invokeMethod(handles, "finish", Q_ARG(QVariant, 220.3), Q_ARG(QVariant, 150));
        QCOMPARE(zone(0).value("width").toInt(), 121);
        QCOMPARE(active(), 0);
        handles->setProperty("activeChild", "left");
        // Dragging the left edge keeps the right one in place, at 100 + 121 = 221. The position of
        // -30 lies outside the board and is held at 0, so the width becomes 221.
        QMetaObject::invokeMethod(handles, "finish", Q_ARG(QVariant, -30), Q_ARG(QVariant, 150));
        QCOMPARE(zone(0).value("x").toInt(), 0);
        QCOMPARE(zone(0).value("width").toInt(), 221);
        // a click away from the edges makes the zone active and changes nothing
        ev("templatebuildermodel.activeZone = 1");
        const QVariantMap before = zone(0);
        handles->setProperty("activeChild", "grab");
        QMetaObject::invokeMethod(handles, "finish", Q_ARG(QVariant, 50), Q_ARG(QVariant, 150));
        QCOMPARE(active(), 0);
        QCOMPARE(zone(0), before);
    }

    // The chosen video becomes the zone's source, and sizes the zone.
    void videoZone()
    {
        const QString clip = TestEnv::root() + QStringLiteral("/clip.mp4");
        const int id = insertLabel("Video", labelJson({QJsonObject{{"type", "video"}, {"title", "V"}, {"x", 100}, {"y", 0}, {"width", 100}, {"height", 100},
                                                                   {"mutevideo", "No"}}}));
        QVERIFY(openBuilder({{"label_id", id}}));
        QVERIFY(in("videodetails")->property("visible").toBool());
        QVERIFY(in("mutevideono")->property("checked").toBool());
        in("mutevideoyes")->setProperty("checked", true);
        QCOMPARE(zone(0).value("mutevideo").toString(), QString("Yes"));
        // The clip is made further down, so this part needs no playable file: it shows that the
        // choice is stored as a URL and that playback does not start by itself.
        ev(QStringLiteral("videoChosen('%1')").arg(QUrl::fromLocalFile(clip).toString()));
        QCOMPARE(zone(0).value("source").toString(), QUrl::fromLocalFile(clip).toString());
        QCOMPARE(ev("video.playbackState").toInt(), 0);

        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            QSKIP("no ffmpeg to make a clip");
        QProcess ff;
        ff.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=blue:s=1920x1080:d=1", "-pix_fmt", "yuv420p", clip});
        QVERIFY(ff.waitForFinished(60000));
        QCOMPARE(ff.exitCode(), 0);
        // The same address is assigned again after the file has been written. Going through an
        // empty source makes that a change, so the player loads the file anew.
        ev("video.source = ''");
        ev(QStringLiteral("video.source = '%1'").arg(QUrl::fromLocalFile(clip).toString()));
        ev("video.play()");
        // Reading the size takes a working video backend, which not every machine has. The case
        // then skips, after the checks on the panel and the source have already run.
        if (!QTest::qWaitFor([&] { return ev("video.metaData.resolution ? video.metaData.resolution.width : 0").toInt() > 0; }, 10000))
            QSKIP("the media backend reads no video here");
        f.click(in("videosourcedimensions"));
        // The 1920 x 1080 clip is scaled to the label's width: 945 * 1080 / 1920 = 531.5625, which
        // is below the label's 567. At full width x has to move from 100 to 0.
        QCOMPARE(zone(0).value("width").toDouble(), 945.0);
        QCOMPARE(zone(0).value("height").toDouble(), 531.5625);
        QCOMPARE(zone(0).value("x").toDouble(), 0.0);
        ev("video.stop()");
    }

    // The batch print page fills the queue from a stock set every time it is
    // opened for it, and from the products activated.
    void batchQueue()
    {
        QObject *queue = f.engine()->rootContext()->contextProperty("printer").value<QObject *>()->property("queuedproducts").value<QObject *>();
        // Opened twice, with the queue emptied in between, because a page that loaded the stock
        // set only the first time would pass a single round.
        for (int opening = 0; opening < 2; ++opening) {
            QMetaObject::invokeMethod(queue, "clearQuantities");
            pushPage("PageBatchPrint.qml", {{"autoload", true}, {"quantity_id", 30}});
            QCOMPARE(f.currentName(), QString("PageBatchPrint"));
            QVERIFY2(queue->property("products").toInt() == 2, qPrintable(QString::number(opening)));
            f.click(in("backbutton"));
        }
        QMetaObject::invokeMethod(queue, "clearQuantities");
        pushPage("PageBatchPrint.qml");
        QCOMPARE(queue->property("products").toInt(), 0);
        QCOMPARE(ev("productsmodel.rowCount()").toInt(), 2);
        // Three activations of the same row add up to a quantity of 3 on one queue entry, not to
        // three entries.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(in("pagetable"), "activated", Q_ARG(int, 0));
        QCOMPARE(queue->property("products").toInt(), 1);
        QCOMPARE(PageFixture::productAt(qobject_cast<QAbstractItemModel *>(queue), 0), ev("Number(productsmodel.get(0).product_id)").toInt());
        QCOMPARE(ev("queue.getQuantity(queue.getProduct_id(0))").toInt(), 3);

        // the quantity editor; an empty quantity keeps the row with 0
        ev("editQuantity(0, 3)");
        QVERIFY(in("quantityeditor")->property("visible").toBool());
        QCOMPARE(in("textinput")->property("text").toString(), QString("3"));
        // An empty quantity is taken as 0 and keeps its row, so the user can still correct it.
        // Activating a queued row is different: it takes one away, so from 2 the first leaves the
        // row and the second removes it.
        setText("textinput", "");
        f.click(in("updatebutton"));
        QCOMPARE(queue->property("products").toInt(), 1);
        QCOMPARE(ev("queue.getQuantity(queue.getProduct_id(0))").toInt(), 0);
        ev("editQuantity(0, 0)");
        setText("textinput", "2");
        f.click(in("updatebutton"));
        QMetaObject::invokeMethod(in("pagetable2"), "activated", Q_ARG(int, 0));
        QCOMPARE(queue->property("products").toInt(), 1);
        QMetaObject::invokeMethod(in("pagetable2"), "activated", Q_ARG(int, 0));
        QCOMPARE(queue->property("products").toInt(), 0);

        // search runs on Enter or Search only; a scan lists the tags' products
        setText("searchbox", "Blue");
        // The text is in the field but the list still has both products, as this search waits for
        // the button.
        QCOMPARE(ev("productsmodel.rowCount()").toInt(), 2);
        f.click(in("searchbutton"));
        QVERIFY(productListsSettled(page()));
        QCOMPARE(ev("productsmodel.rowCount()").toInt(), 1);
        f.click(in("searchclearbutton"));
        QCOMPARE(ev("productsmodel.rowCount()").toInt(), 2);
        // The tag belongs to the instance of product 2 in the fixture, so the list narrows to that
        // product. Clearing the tags afterwards keeps them from affecting what follows.
        f.reader()->setEpcs({"300000000000000000000001"});
        QCoreApplication::processEvents();
        QCOMPARE(ev("productsmodel.rowCount()").toInt(), 1);
        QCOMPARE(ev("productsmodel.get(0).sku").toString(), QString("BF-2"));
        f.reader()->setEpcs({});

        // the settings panel follows the printer's values
        QObject *printer = f.engine()->rootContext()->contextProperty("printer").value<QObject *>();
        // The two ways of having no usable label differ: an id of 0 leaves the combo without a
        // choice, while the id of a deleted label shows the first entry. An empty resolution shows
        // the first entry too.
        printer->setProperty("label_id", 0);
        printer->setProperty("labeldpi", "");
        f.click(in("printbutton"));
        QVERIFY(in("printsettings")->property("visible").toBool());
        QCOMPARE(in("labelcombo")->property("currentIndex").toInt(), -1);
        QCOMPARE(in("dpicombo")->property("currentIndex").toInt(), 0);
        printer->setProperty("label_id", 4); // deleted
        QCOMPARE(in("labelcombo")->property("currentIndex").toInt(), 0);
        printer->setProperty("labeldpi", "300");
        QCOMPARE(in("dpicombo")->property("currentIndex").toInt(), 1);
        // Sends the signal that a user's pick sends. Setting the index alone would not do, as the
        // panel also moves it when the printer's value changes.
        QMetaObject::invokeMethod(in("labelcombo"), "activated", Q_ARG(int, 2));
        QCOMPARE(printer->property("label_id").toInt(), ev("labelsmodel.label_id(2)").toInt());
        setText("xoffset", "12");
        QCOMPARE(printer->property("labelxoffset").toString(), QString("12"));
        in("addtostockyes")->setProperty("checked", true);
        QCOMPARE(printer->property("addtoinventory").toBool(), true);
        in("addtostockno")->setProperty("checked", true);
        QCOMPARE(printer->property("addtoinventory").toBool(), false);
        // Cancel closes the panel without undoing anything: values go to the printer as they are
        // entered, so the offset of 12 stays.
        f.click(in("cancelbutton"));
        QVERIFY(!in("printsettings")->property("visible").toBool());
        QCOMPARE(printer->property("labelxoffset").toString(), QString("12"));

        // a run started elsewhere does not close the page
        m_accept = false;
        QMetaObject::invokeMethod(printer, "printQueuedLabels");
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageBatchPrint"));
    }

    // Print runs from the page: printed, cancelled and failed.
    void batchPrint_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("printed") << "printed";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("no such printer") << "failed";
        QTest::newRow("job refused") << "refused";
        QTest::newRow("empty queue") << "empty";
    }

    void batchPrint()
    {
        QFETCH(QString, outcome);
        // A cancelled run stops at the chooser, so it can be tested without a print server.
        if (outcome != "cancelled" && !m_cupsUp)
            QSKIP(qPrintable("no private CUPS server: " + m_cups.error()));
        // The fixed text appears on each label and the sku tells the products apart, so counting
        // both in the job shows how many labels were printed and for which product.
        QJsonArray zones{
            QJsonObject{{"type", "text"}, {"title", "T"}, {"x", 20}, {"y", 20}, {"width", 400}, {"height", 60}, {"text", "SALE"}, {"fontPixelSize", 40}},
            QJsonObject{{"type", "prodtext"}, {"title", "P"}, {"x", 20}, {"y", 100}, {"width", 400}, {"height", 60}, {"field", "sku"}, {"fontPixelSize", 40}},
            QJsonObject{{"type", "barcode"}, {"title", "B"}, {"x", 20}, {"y", 250}, {"width", 450}, {"height", 150}, {"format", "EAN-13"}, {"barcodescale", "Auto"}, {"barcodetext", true}},
        };
        const int label = insertLabel("Printed", labelJson(zones));
        QObject *printer = f.engine()->rootContext()->contextProperty("printer").value<QObject *>();
        // The printer object keeps its values from case to case, so the settings this run depends
        // on are all written here and not assumed.
        printer->setProperty("label_id", label);
        printer->setProperty("labeldpi", "300");
        printer->setProperty("labelxoffset", "0");
        printer->setProperty("labelyoffset", "0");
        printer->setProperty("addtoinventory", false);
        m_accept = outcome != "cancelled";
        if (outcome == "failed")
            m_chosen = QStringLiteral("nosuchqueue");
        // the queue is there but takes no job
        if (outcome == "refused")
            QVERIFY(TestCups::setAccepting(m_chosen, false));
        // Runs on each way out, a failed check included. The queue is shared, and left closed it
        // would refuse the jobs of later rows.
        const auto accepting = qScopeGuard([&] {
            if (outcome == "refused")
                TestCups::setAccepting(QString::fromLatin1(kQueue), true);
        });

        if (outcome == "empty")
            pushPage("PageBatchPrint.qml");
        else
            pushPage("PageBatchPrint.qml", {{"autoload", true}, {"quantity_id", 30}});
        QObject *queue = printer->property("queuedproducts").value<QObject *>();
        QCOMPARE(queue->property("products").toInt(), outcome == "empty" ? 0 : 2);
        if (outcome == "printed")
            f.shoot(f.window(), "labelpages-batchqueue", ShellFixture::Still);
        f.click(in("printbutton"));
        if (outcome == "printed")
            f.shoot(f.window(), "labelpages-batchprint", ShellFixture::Still);
        LogCapture log({}, true);
        // Taken before the click, so that a failed run can be shown to have added no job, whatever
        // is still waiting from earlier rows.
        const int jobs = m_cupsUp ? TestCups::jobsToPrint(QString::fromLatin1(kQueue)) : 0;
        f.click(in("okaybutton"));
        // a failed run keeps the queue for another try
        const bool failed = outcome == "failed" || outcome == "refused" || outcome == "empty";
        // A refused or failed run leaves both products queued. The printed and the cancelled run
        // leave an empty queue, and the empty one had nothing in it to begin with.
        QCOMPARE(queue->property("products").toInt(), failed && outcome != "empty" ? 2 : 0);
        if (failed) {
            // the page stays with the reason, sends nothing and syncs nothing
            QCOMPARE(f.currentName(), QString("PageBatchPrint"));
            const QString message = in("alert")->property("message").toString();
            // The alert has to name the actual cause, the missing queue, the queue that takes no
            // jobs or the empty list, and not just that printing failed.
            const QString reason = outcome == "failed" ? "nosuchqueue" : outcome == "refused" ? "accepting" : "nothing to print";
            QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
            QVERIFY(syncPosts(log).isEmpty());
            // The transponder from the fixture is still the only one: a failed run must not record
            // tags for labels that do not exist.
            QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 1);
            QVERIFY(!QFile::exists(m_cups.output()));
            QCOMPARE(TestCups::jobsToPrint(QString::fromLatin1(kQueue)), jobs);
            return;
        }
        QVERIFY(f.currentName() != QLatin1String("PageBatchPrint"));
        QVERIFY(!f.loadingMessage().isEmpty());
        // Cancelling leaves the page and syncs just as printing does, once in either case. The
        // difference shows in the transponders, of which a cancelled run adds none.
        QCOMPARE(syncPosts(log).size(), 1);
        if (outcome == "cancelled") {
            QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 1);
            return;
        }
        // The job passes through CUPS and is written by another process, so the file appears some
        // time after the page has moved on.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_cups.output()) && QFileInfo(m_cups.output()).size() > 0, 20000);
        QFile out(m_cups.output());
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray job = out.readAll();
        // In ZPL each label starts with ^XA, and ^BE prints an EAN-13 barcode. The stock set asks
        // for 2 of RF-1 and 3 of BF-2, which gives 5 labels with 5 fixed texts and 5 barcodes.
        QCOMPARE(job.count("^XA"), 5);
        QCOMPARE(job.count("SALE"), 5);
        QCOMPARE(job.count("RF-1"), 2);
        QCOMPARE(job.count("BF-2"), 3);
        QCOMPARE(job.count("^BE"), 5);
        // Each printed label gets a transponder of its own: the 1 from the fixture and 5 new ones.
        QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 6);

        // what prints is what is drawn: the job's first label beside the board
        if (ZplRender::available()) {
            const QString extra = qEnvironmentVariable("RAVEL_SCREENSHOT_DIR");
            const QString dir = extra.isEmpty() ? TestEnv::root() + QStringLiteral("/screenshots") : extra;
            QDir().mkpath(dir);
            QString error;
            // Renders the job into pictures for comparison by eye with the builder's board, shot
            // below from the same label. The only thing checked is that all 5 labels could be
            // rendered.
            QCOMPARE(ZplRender::labels(job, TestEnv::root(), &error, dir + QStringLiteral("/labelpages-printed")), 5);
        }
        f.named("loading")->setProperty("message", QString());
        QVERIFY(openBuilder({{"label_id", label}}));
        f.shoot(f.window(), "labelpages-printedboard");
    }

    // A label made in the Label Manager over the Batch Print page is
    // offered there once the page is shown again.
    void batchPrintListsNewLabels()
    {
        pushPage("PageBatchPrint.qml");
        // Kept as a pointer, because in() searches the current page, and that is the label list
        // for the next few steps. The batch page stays alive below it on the stack.
        QObject *combo = in("labelcombo");
        QVERIFY(combo);
        const int before = combo->property("count").toInt();
        // File > Label Manager, where a label is made (stored as the
        // builder's save stores it)
        pushPage("PageLabelsHome.qml");
        // Stored while the batch page is hidden, so its combo can learn of the label only by
        // reading the list again when the page is shown.
        const int id = insertLabel("Fresh", labelJson({QJsonObject{{"type", "text"}, {"title", "T"}, {"x", 20}, {"y", 20},
                                                                    {"width", 400}, {"height", 60}, {"text", "NEW"}}}));
        f.click(in("backbutton"));
        settle();
        QCOMPARE(f.currentName(), QString("PageBatchPrint"));
        QCOMPARE(combo->property("count").toInt(), before + 1);
        // The count alone could rise for another reason, so the new label's own id is looked up
        // too; a negative index would mean that it is not in the list.
        QVERIFY(ev(QStringLiteral("labelsmodel.indexOf(%1)").arg(id)).toInt() >= 0);
    }
};

// The moc file has to be included after it, since the class with Q_OBJECT is declared in this
// source file and not in a header.
RAVEL_TEST_MAIN(TestLabelPages)
#include "tst_labelpages.moc"
