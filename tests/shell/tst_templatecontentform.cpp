// The template content form against the real application objects on a
// fixture database: new, copied and stored templates, one zone of each
// type with its panels, the edits of each panel as stored in the zone maps,
// zone switching, the popups, the preview window, saving against the local
// Ravel server and the rights. Saves screenshots.

#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/picturepeak.h"
#include "common/testclip.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/templatefontsmodel.h"
#include "shellfixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

using SqlTest::exec;

namespace {

// Both captures are pointers, so listening starts in initTestCase() and ends in cleanupTestCase(),
// not during static construction and destruction. This one collects warnings that name a qrc:/UI/
// file, and cleanup() fails the test that left one behind.
std::unique_ptr<LogCapture> g_qmlWarnings;
// Holds the log lines that contain AppSettings::postMessage. The save and delete tests search them
// for "sync" to learn that a synchronisation was requested. take() empties the capture, so a test
// calls it just before the click whose posts it wants to see.
std::unique_ptr<LogCapture> g_posts;

// Returns the first column of the first row. A failed query or an empty result gives an invalid
// QVariant, which toInt() turns into 0 and toString() into an empty string.
QVariant column(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

void setRight(const QString &level)
{
    TestEnv::setRight(QStringLiteral("templates"), level);
}

// One zone of each of the ten types, in this order.
const QStringList kTypes{"text",      "video",     "image",     "website",     "rectangle",
                         "prodtext",  "prodimage", "prodvideo", "productlist", "camerafeed"};

// Builds the stored JSON that the fixture templates share. A zone's index is its place in kTypes,
// and the tests address zones by that number: 0 is text, 4 the rectangle, 8 the product list.
// Reordering kTypes therefore changes what activate(4) means throughout.
QString allZones()
{
    QJsonArray zones;
    int i = 0;
    for (const QString &type : kTypes) {
        // Five zones to a row, 380 apart, with the second row shifted by 10. Zone 8 gets x = 3 *
        // 380 + 10 = 1150 and y = 20 + 300 = 320. Zone 0 starts at x 0, which nudgeMode() needs
        // for its edge check. The odd width of 301 makes half the width a fraction, which the
        // radius row of panelEdits_data() uses.
        QJsonObject z{{"type", type}, {"title", "Zone " + type}, {"x", (i % 5) * 380 + 10 * (i / 5)}, {"y", 20 + (i / 5) * 300}, {"width", 301}, {"height", 120}};
        if (type == "text")
            z.insert("text", "Hello");
        if (type == "rectangle")
            z.insert("colour", "#FFFF0000");
        if (type == "productlist") {
            z.insert("listtype", "Related Products");
            z.insert("listlayout", "Grid");
            z.insert("items", 4);
            z.insert("columns", 2);
            z.insert("rows", 2);
            z.insert("flow", "LeftToRight");
            // Three kinds of rule: a plain one, one that refers to product field 7, which init()
            // inserts, and one with a number. matchRules() expects these codes back in this order.
            z.insert("matchfilter", QJsonArray{"brand", "custom:7", "amount:10"});
            z.insert("displaycontent", "Product Text");
        }
        // The one zone with a stored animation. switchingZonesKeepsValues() reads "Fade In" and
        // 400 back from the panel after other zones have been active.
        if (type == "prodvideo") {
            z.insert("animation", "Fade In");
            z.insert("animationduration", 400);
        }
        zones.append(z);
        ++i;
    }
    QJsonObject t{{"title", "All zones"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080},
                  {"layout", "Landscape"}, {"scaling", "Letterbox"}, {"zones", zones}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each of its data rows, so a test
// starts from the same two templates, three products and write right, with the template list on
// top of the page stack. Tests then push the form over the list with openForm(), pick a zone with
// activate(), change controls by object name and compare the zone maps of the model, the board
// elements or the database rows. The server and the temporary directory are shared by the whole
// run.
class TestTemplateContentForm : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Declared before the server, so it is destroyed after it: members go in reverse order, and
    // the server keeps its files in this directory. The font, the clip and the picked picture are
    // written here too, and stay until the run ends.
    QTemporaryDir m_dir;
    DevServerProcess m_server;

    QObject *page(const QString &name) const { return f.inPage(name); }
    // Null when the page on top is not the template form. zone(), activate() and call() use the
    // result unchecked, so they need an opened form that is still the current page.
    TemplateBuilderModel *form() const { return qobject_cast<TemplateBuilderModel *>(f.current()); }
    // An index out of range gives an empty map instead of a crash, as value() returns a default
    // QVariant. A contains() check on such a map is false for any key.
    QVariantMap zone(int i) const { return form()->zones().value(i).toMap(); }
    // Relies on the board's child items standing in zone order, so that child i draws zone i.
    // Gives null for a missing board or an index past the end, but a negative index is not caught.
    QQuickItem *boardChild(int i) const
    {
        auto *board = qobject_cast<QQuickItem *>(page("interfaceBoard"));
        return board && i < board->childItems().size() ? board->childItems().at(i) : nullptr;
    }
    int children(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(page(name));
        // -1 stands for a missing item, so it can't pass for an empty board in the "new" row of
        // listOpensTheForm(), where 0 children are expected.
        return item ? item->childItems().size() : -1;
    }
    void activate(int i)
    {
        // The model changes first, then the pending events are handled, so panel updates that were
        // queued by the change are done before the caller looks at a control.
        form()->setActiveZone(i);
        QCoreApplication::processEvents();
    }
    // Calls a function of the form with exactly the arguments given.
    QVariant call(const char *function, const QVariantList &args = {})
    {
        QVariant result;
        // A default QGenericArgument has no name, and invokeMethod() stops counting arguments at
        // the first such entry. That way one call serves functions with none to three parameters,
        // and the signature still has to match exactly. Arguments past the third are dropped.
        QGenericArgument a[3];
        // Q_ARG keeps a pointer to the value, not a copy. args.at(i) refers into the caller's
        // list, which outlives the call; a temporary made inside the loop would be gone before
        // invokeMethod() reads it.
        for (int i = 0; i < args.size() && i < 3; ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        QMetaObject::invokeMethod(form(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2]);
        QCoreApplication::processEvents();
        return result;
    }
    // Sets the whole text in one step, so the field's change handlers see "5000" at once and not
    // 5, 50, 500 in turn. It also works for hidden fields, which switchingZonesKeepsValues() uses.
    // A missing field fails the test, but QVERIFY2 returns from this helper alone and the calling
    // test runs on.
    void type(const QString &field, const QString &text)
    {
        QObject *o = page(field);
        QVERIFY2(o, qPrintable(field));
        o->setProperty("text", text);
        QCoreApplication::processEvents();
    }

    QQuickItem *openForm(const QVariantMap &properties)
    {
        const int depth = f.depth();
        f.push(QUrl("qrc:/UI/desktop/FormTemplateBuilderContent.qml"), properties);
        // The depth must have grown by exactly one. If the push was refused, or another page was
        // opened as well, the result is null and the caller's QVERIFY stops the test before form()
        // is used.
        return f.depth() == depth + 1 ? f.current() : nullptr;
    }

    void openList()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageTemplatesHome.qml")), QStringLiteral("PageTemplatesHome"));
    }

    // Signs in to the local Ravel server as the demo user on a registered
    // device (the applied sync then shows home).
    void useServer()
    {
        // The server is started by the first test that needs it and then stays up until
        // cleanupTestCase(), so its stored rows carry over from one server test to the next. The
        // QVERIFY checks here return from this function alone, which is why callers look at
        // QTest::currentTestFailed() afterwards.
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "5"}), qPrintable(m_server.errorString()));
        // The local users are replaced by one row with id 3, the same id that init() sets as the
        // signed-in user, and its permissions grant write on templates.
        QVERIFY(exec("DELETE FROM users"));
        QVERIFY(exec("INSERT INTO users (user_id, name, permissions) VALUES (3, 'Demo', ?)",
                     {QStringLiteral("{\"templates\":\"write\"}")}));
        QVERIFY(exec("INSERT OR REPLACE INTO locations (location_id, title, status) VALUES (900, 'Shop', 0)"));
        QVERIFY(exec("INSERT OR REPLACE INTO devices (device_id, location_id, title, status) VALUES (900, 900, 'Desk', 0)"));
        f.settings()->setLocation_id(900);
        f.settings()->setDevice_id(900);
        // Replaces the unreachable address that init() has set. init() puts that address back
        // before the next test, so a test that wants the server has to call useServer() itself.
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setUsername(DevServerProcess::AdminUser);
        f.settings()->setPassword(DevServerProcess::AdminPassword);
        QVERIFY(f.settings()->saveSettings());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        // Created after the database and the fixture are set up, so messages from those two steps
        // are not collected.
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
        g_posts = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("AppSettings::postMessage"));
        });
    }

    // Order matters here: the settings are cleared before new ones are written, the rows exist
    // before the main window loads, and the captures are emptied last before the window is built,
    // so that QML warnings from loading it count against this test.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(exec("DELETE FROM products"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, price, status) VALUES "
                     "(1, 'Aviator', 'AV-1', 99.5, 0), (2, 'Wayfarer', 'WF-2', 80, 0), (3, 'Round', 'RD-3', 70, 0)"));
        QVERIFY(exec("DELETE FROM productfields"));
        QVERIFY(exec("INSERT INTO productfields (productfield_id, title, type, status) VALUES (7, 'Lens', 'text', 0)"));
        QVERIFY(exec("DELETE FROM templates"));
        // Templates 1 and 12 share the same zones but differ in title, which lets linkedTemplate()
        // tell the linked page from the edited one. The stored QML of template 1 logs a line if it
        // is ever instantiated; previewWindow() listens for that line.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                     "(1, 'All zones', ?, 'Rectangle { Component.onCompleted: console.log(\"stored qml ran\") }', 0, 0),"
                     "(12, 'Linked page', ?, '', 0, 0)",
                     {allZones(), allZones()}));
        setRight(QStringLiteral("write"));
        // Nothing is expected to answer on port 1 of the local machine, so a sync started by a
        // test without useServer() fails. makeDefaultAndFailedSync() depends on this.
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setTemplate_product_id(1);
        f.settings()->setUser_id(3);
        g_qmlWarnings->clear();
        g_posts->take();
        QVERIFY(f.loadMain());
        // Home comes first and the list is pushed above it, so the form later opens with the list
        // directly below, as it does in the program.
        emit f.settings()->showHome();
        openList();
    }

    void cleanup()
    {
        f.closeMain();
        // Work still running after the window has closed must end before the next init() deletes
        // and refills the tables. The warnings are taken after this wait, so those raised while
        // closing fail the test as well.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        m_server.stop();
        // The captures go in the reverse order of their creation, and before the process reaches
        // static destruction.
        g_posts.reset();
        g_qmlWarnings.reset();
    }

    // The list's three ways in open the content form.
    void listOpensTheForm_data()
    {
        // An empty button name stands for opening the row itself through the table's activated
        // signal. The zone count decides two more things: the active zone is the last one, 10 - 1
        // = 9, or -1 for the empty new template, and the set-up popup shows when there are none.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("zones");
        QTest::addColumn<int>("template_id");
        QTest::addColumn<QString>("title");
        QTest::newRow("stored") << "" << 10 << 1 << "All zones";
        // A copy carries the zones but has id 0 until it is saved, and its title gets " (2)". With
        // id 0 there is no row to act on, so Delete and Make Default stay hidden.
        QTest::newRow("copy") << "copybutton" << 10 << 0 << "All zones (2)";
        QTest::newRow("new") << "createbutton" << 0 << 0 << "";
    }
    void listOpensTheForm()
    {
        QFETCH(QString, button);
        QFETCH(int, zones);
        QFETCH(int, template_id);
        QFETCH(QString, title);
        QObject *table = page("pagetable");
        // The copy button works on the table's current row, so the row is chosen before the click.
        // Row 0 is template 1.
        table->setProperty("currentRow", 0);
        if (button.isEmpty())
            QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        else
            ShellFixture::click(page(button));
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("FormTemplateBuilderContent"));
        QCOMPARE(form()->zones().size(), zones);
        QCOMPARE(form()->template_id(), template_id);
        QCOMPARE(form()->title(), title);
        QCOMPARE(children("interfaceBoard"), zones);
        QCOMPARE(children("previewRect"), zones);
        QCOMPARE(form()->activeZone(), zones - 1);
        QCOMPARE(shown(page("setuptemplatepopup")), zones == 0);
        QCOMPARE(shown(page("deletebutton")), template_id != 0);
        QCOMPARE(shown(page("defaultbutton")), template_id != 0);
    }

    // A new template: set-up, then the first zone.
    void newTemplateSetupAndFirstZone()
    {
        // No properties means no template_id, which gives an empty template and opens the set-up
        // popup at once.
        QVERIFY(openForm({}));
        QVERIFY(shown(page("setuptemplatepopup")));
        QVERIFY(!shown(page("addzonepopup")));
        QCOMPARE(page("resolutioncombo")->property("currentIndex").toInt(), 1);
        ShellFixture::shoot(f.window(), "templatecontent-setup");
        // OK with an empty title must show the error and keep the popup open. The scaling buttons
        // are tried in the same popup, and the second OK, after a title was typed, moves on to the
        // first zone.
        ShellFixture::click(page("setupok"));
        QVERIFY(shown(page("notitleerror")));
        QVERIFY(shown(page("setuptemplatepopup")));
        ShellFixture::click(page("scaling_1"));
        QCOMPARE(form()->scaling(), QString("Scale & Crop"));
        // The letterbox colour belongs to the Letterbox scaling, so its control goes away with
        // "Scale & Crop" and returns when scaling_0 is clicked.
        QVERIFY(!shown(page("letterboxcol")));
        ShellFixture::click(page("scaling_0"));
        QVERIFY(shown(page("letterboxcol")));
        type("templatetitlefield", "Spring window");
        QCOMPARE(page("templatetitle")->property("text").toString(), QString("Spring window"));
        ShellFixture::click(page("setupok"));
        QVERIFY(!shown(page("setuptemplatepopup")));
        QVERIFY(shown(page("addzonepopup")));
        // While the template has no zone, Cancel leaves the popup open, so the user can't reach an
        // empty board this way. OK without a name shows the error and adds nothing.
        ShellFixture::click(page("addzonecancel"));
        QVERIFY(shown(page("addzonepopup")));
        ShellFixture::click(page("addzoneok"));
        QVERIFY(shown(page("errorTxt")));
        QCOMPARE(form()->zones().size(), 0);
        type("newzonename", "Headline");
        ShellFixture::click(page("addzoneok"));
        QVERIFY(!shown(page("addzonepopup")));
        QCOMPARE(form()->zones().size(), 1);
        // Type, width and font were not entered, so these checks fix the defaults of a fresh zone:
        // text, 150 wide, Arial. The new zone also becomes the active one, which brings up the
        // text panel.
        const QVariantMap z = zone(0);
        QCOMPARE(z.value("title").toString(), QString("Headline"));
        QCOMPARE(z.value("type").toString(), QString("text"));
        QCOMPARE(z.value("width").toInt(), 150);
        QCOMPARE(z.value("fontFamily").toString(), QString("Arial"));
        QCOMPARE(form()->activeZone(), 0);
        QVERIFY(shown(page("textdetails")));
        // the orientation swaps the board and its text
        form()->setLayout("Portrait");
        QCoreApplication::processEvents();
        QCOMPARE(page("resolutiontext")->property("text").toString(), QString("Template Resolution: 1080 x 1920"));
    }

    // Which panels show for each zone type.
    void panelsPerType_data()
    {
        // The index is the zone's place in kTypes. A product list has no link panel, a website
        // zone no animation panel, and a camera feed neither animation nor a panel of its own.
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("panels");
        const QStringList all{"imagedetails",    "textdetails",      "prodimagedetails", "prodtextdetails",
                              "generaltextdetails", "prodvideodetails", "videodetails",   "websitedetails",
                              "rectangledetails", "radiusdetails",    "productlistdetails", "nonlistlinks",
                              "animationdetails"};
        Q_UNUSED(all)
        QTest::newRow("text") << 0 << QStringList{"textdetails", "generaltextdetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("video") << 1 << QStringList{"videodetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("image") << 2 << QStringList{"imagedetails", "radiusdetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("website") << 3 << QStringList{"websitedetails", "nonlistlinks"};
        QTest::newRow("rectangle") << 4 << QStringList{"rectangledetails", "radiusdetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("prodtext") << 5 << QStringList{"prodtextdetails", "generaltextdetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("prodimage") << 6 << QStringList{"prodimagedetails", "radiusdetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("prodvideo") << 7 << QStringList{"prodvideodetails", "videodetails", "nonlistlinks", "animationdetails"};
        QTest::newRow("productlist") << 8 << QStringList{"productlistdetails", "generaltextdetails", "animationdetails"};
        QTest::newRow("camerafeed") << 9 << QStringList{"nonlistlinks"};
    }
    void panelsPerType()
    {
        QFETCH(int, index);
        QFETCH(QStringList, panels);
        QVERIFY(openForm({{"template_id", 1}}));
        activate(index);
        const QStringList all{"imagedetails",       "textdetails",      "prodimagedetails", "prodtextdetails",
                              "generaltextdetails", "prodvideodetails", "videodetails",     "websitedetails",
                              "rectangledetails",   "radiusdetails",    "productlistdetails", "nonlistlinks",
                              "animationdetails"};
        QVERIFY(shown(page("zonedetails")));
        // Compares both ways: a listed panel that is hidden fails, and so does an unlisted one
        // that shows. A new panel has to be added to the list above, or it goes unchecked.
        for (const QString &p : all)
            QVERIFY2(shown(page(p)) == panels.contains(p), qPrintable(p));
        // The outlines in the preview stand in zone order, like the board's children. The active
        // zone's outline is marked by a border 20 wide.
        auto *outline = qobject_cast<QQuickItem *>(page("previewRect"))->childItems().at(index);
        QCOMPARE(outline->property("border").value<QObject *>()->property("width").toInt(), 20);
    }

    // Each panel's edit as stored in the active zone.
    void panelEdits_data()
    {
        // Each row gives the zone index, the control, the text set in it, the zone key to read and
        // the value expected there. An invalid QVariant as expected value means the edit must
        // leave the key as it was.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // Width is capped at the board: 5000 becomes 1920.
        QTest::newRow("size above the board") << 0 << "widthTextField" << "5000" << "width" << QVariant(1920);
        // The zone has to stay on the board with its width intact, so the largest x is 1920 - 301
        // = 1619, and 1800 is pulled back to that.
        QTest::newRow("x past the edge") << 0 << "xField" << "1800" << "x" << QVariant(1619);
        // An empty field counts as the smallest size, 1, while letters, as in the next row, are
        // refused and the old value stays.
        QTest::newRow("height cleared") << 0 << "heightTextField" << "" << "height" << QVariant(1);
        QTest::newRow("geometry letters keep the value") << 0 << "yField" << "abc" << "y" << QVariant(20);
        QTest::newRow("text with line break") << 0 << "textcontent" << "A \"quote\"\n{brace}" << "text"
                                              << QVariant("A \"quote\"\n{brace}");
        QTest::newRow("pixel size too big") << 0 << "fontsizefield" << "20000" << "fontPixelSize" << QVariant(10000);
        QTest::newRow("pixel size letters keep the value") << 0 << "fontsizefield" << "px" << "fontPixelSize" << QVariant();
        QTest::newRow("website address") << 3 << "websiteurl" << "https://example.com/a?b=1" << "url"
                                         << QVariant("https://example.com/a?b=1");
        QTest::newRow("border too wide") << 4 << "borderwidthfield" << "250" << "borderWidth" << QVariant(100);
        QTest::newRow("border cleared") << 4 << "borderwidthfield" << "" << "borderWidth" << QVariant(1);
        // The radius limit is half the zone's width: 301 / 2 = 150.5, rounded up to 151.
        QTest::newRow("radius above half the width") << 4 << "radiusfield" << "200" << "radius" << QVariant(151);
        QTest::newRow("image radius") << 2 << "radiusfield" << "-3" << "radius" << QVariant(0);
        // The leading number is taken and the unit after it ignored, unlike "px" in the font size
        // row, which has no number to take.
        QTest::newRow("duration with unit") << 0 << "animationduration" << "300ms" << "animationduration" << QVariant(300);
        QTest::newRow("delay negative") << 0 << "animationdelay" << "-5" << "animationdelay" << QVariant(0);
        // Edits one key and reads another: the item count also sets the grid's columns. The
        // fixture's 4 items stand in 2 columns; 12 items give 4.
        QTest::newRow("items of a grid") << 8 << "itemsfield" << "12" << "columns" << QVariant(4);
        QTest::newRow("items too many") << 8 << "itemsfield" << "250" << "items" << QVariant(100);
        QTest::newRow("spacing negative") << 8 << "spacingfield" << "-3" << "spacing" << QVariant(0);
    }
    void panelEdits()
    {
        QFETCH(int, index);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QVERIFY(openForm({{"template_id", 1}}));
        activate(index);
        // Chosen before the old value is read, so whatever this change writes into the zone is
        // already part of "before" and isn't taken for an effect of the edit.
        page("animationstyle")->setProperty("currentIndex", 1);
        const QVariant before = zone(index).value(key);
        type(field, text);
        const QVariant after = zone(index).value(key);
        // Compared as text, so it makes no difference whether the zone map holds a number as an
        // int, a double or a string: 1920 reads the same in each case.
        if (expected.isValid())
            QCOMPARE(after.toString(), expected.toString());
        else
            QCOMPARE(after, before);
        // the same edit reached the zone's board element
        if (key == "borderWidth" || key == "radius" || key == "x" || key == "width")
            QCOMPARE(boardChild(index)->property(qPrintable(key)).toString(), after.toString());
    }

    // Nudge mode moves the active zone by one pixel per arrow key, never
    // past the board's edges, and ends when another control takes the focus.
    void nudgeMode()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        activate(0);
        // Real mouse and key events need an exposed window, since focus decides where a key goes.
        // Setting properties, as the other tests do, would not show that nudge mode gains and
        // loses the focus.
        f.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        auto *nudge = qobject_cast<QQuickItem *>(page("nudgemode"));
        QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier,
                          nudge->mapToScene(QPointF(nudge->width() / 2, nudge->height() / 2)).toPoint());
        QVERIFY(nudge->property("checked").toBool());
        QVERIFY(nudge->hasActiveFocus());
        QTest::keyClick(f.window(), Qt::Key_Left);
        // Zone 0 starts at x 0, so Left has nowhere to go. The Right key then gives 1, which also
        // shows that the refused step was not remembered as -1.
        QCOMPARE(zone(0).value("x").toInt(), 0);
        QTest::keyClick(f.window(), Qt::Key_Right);
        QTest::keyClick(f.window(), Qt::Key_Down);
        QCOMPARE(zone(0).value("x").toInt(), 1);
        QCOMPARE(zone(0).value("y").toInt(), 21);
        QCOMPARE(boardChild(0)->x(), 1.0);
        // The outline in the small preview uses the same template coordinates as the board, so
        // both move from y 20 to 21 with one Down key.
        QCOMPARE(qobject_cast<QQuickItem *>(page("previewRect"))->childItems().at(0)->y(), 21.0);
        // Taking the focus away must switch the mode off. The Down key that follows goes to the
        // field, and y stays at 21.
        qobject_cast<QQuickItem *>(page("xField"))->forceActiveFocus();
        QVERIFY(!nudge->property("checked").toBool());
        QTest::keyClick(f.window(), Qt::Key_Down);
        QCOMPARE(zone(0).value("y").toInt(), 21);
    }

    // Loading a zone never puts another zone's values into it.
    void switchingZonesKeepsValues()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        activate(0);
        type("fontsizefield", "44");
        type("radiusfield", "9"); // hidden for text: not written
        QCOMPARE(zone(0).value("fontPixelSize").toInt(), 44);
        QVERIFY(!zone(0).contains("radius"));
        // A snapshot of the image zone before it is ever active. Passing through it from a zone
        // with a font size of 44 must not leave text values in it.
        const QVariantMap image = zone(2);
        activate(2);
        activate(5);
        activate(0);
        QVariantMap imageAfter = zone(2);
        // Showing a zone may add these four keys to its map. The fixture's image zone has none of
        // them, so they are taken out before the comparison; any other new or changed key still
        // fails it.
        for (const QString &k : {"animation", "animationduration", "animationdelay", "clickableitem"})
            imageAfter.remove(k);
        QCOMPARE(imageAfter, image);
        // Zone 5 shows the same general text panel as zone 0, so a value left over in the shared
        // field would end up here.
        QVERIFY(!zone(5).contains("fontPixelSize"));
        QCOMPARE(zone(0).value("fontPixelSize").toInt(), 44);
        // a product video zone shows its stored animation
        activate(7);
        QCOMPARE(page("animationstyle")->property("currentText").toString(), QString("Fade In"));
        QCOMPARE(page("animationduration")->property("text").toString(), QString("400"));
    }

    // The match rules popup opens on the zone's rules; a removed custom
    // field keeps its code; drag order is what is stored.
    void matchRules()
    {
        // Removes product field 7 before the form opens, so "custom:7" refers to a field that is
        // gone and the choice of custom fields is empty.
        QVERIFY(exec("DELETE FROM productfields"));
        QVERIFY(openForm({{"template_id", 1}}));
        activate(8);
        QVERIFY(shown(page("productlistdetails")));
        ShellFixture::click(page("editmatchrules"));
        QVERIFY(shown(page("relatedmatchpopup")));
        auto *list = page("matchlistroot");
        QTRY_COMPARE(list->property("count").toInt(), 3);
        // A plain rule can be used once: its button is disabled while the rule is in the list.
        // brand is there from the start, instock after the click below.
        QVERIFY(!page("rule_brand")->property("enabled").toBool());
        QVERIFY(page("rule_instock")->property("enabled").toBool());
        ShellFixture::click(page("rule_instock"));
        QVERIFY(!page("rule_instock")->property("enabled").toBool());
        ShellFixture::click(page("addcustomrule")); // no field to choose: nothing added
        type("matchvariance", "15");
        ShellFixture::click(page("addamountrule"));
        // Three stored rules, plus instock, plus the new amount rule make five. The custom button
        // added none, and "amount:15" stands beside "amount:10" instead of replacing it.
        QTRY_COMPARE(list->property("count").toInt(), 5);
        ShellFixture::shoot(f.window(), "templatecontent-matchpopup");
        ShellFixture::click(page("matchok"));
        QCOMPARE(zone(8).value("matchfilter").toStringList(),
                 (QStringList{"brand", "custom:7", "amount:10", "instock", "amount:15"}));
        QVERIFY(!shown(page("relatedmatchpopup")));
        // Opens the popup a second time on what was just stored. Clearing must reach the zone as
        // an empty list once OK is clicked.
        ShellFixture::click(page("editmatchrules"));
        ShellFixture::click(page("clearrules"));
        ShellFixture::click(page("matchok"));
        QCOMPARE(zone(8).value("matchfilter").toList().size(), 0);
    }

    // The filter and product popups show the active zone's own values.
    void listPopupsOpenOnTheZone()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        // 3 before 1 on purpose: the popup has to give the products back in their stored order,
        // not sorted by id.
        form()->updateZoneValue(8, "specificproducts", QVariantList{3, 1});
        activate(8);
        ShellFixture::click(page("editproductlist"));
        QVERIFY(shown(page("listcustompopup")));
        ShellFixture::click(page("customok"));
        QCOMPARE(zone(8).value("specificproducts").toList(), (QVariantList{3, 1}));
        // a zone without products stores none, not the other zone's
        form()->duplicateZone(8);
        QCoreApplication::processEvents();
        form()->updateZoneValue(10, "specificproducts", QVariantList{});
        activate(10);
        ShellFixture::click(page("editproductlist"));
        ShellFixture::click(page("customok"));
        QCOMPARE(zone(10).value("specificproducts").toList().size(), 0);
        ShellFixture::click(page("editfilter"));
        QVERIFY(shown(page("listfilterpopup")));
        ShellFixture::click(page("filterok"));
        QVERIFY(!shown(page("listfilterpopup")));
        // Confirming the filter popup writes the key even when nothing was chosen in it; the
        // fixture's zone has no such key.
        QVERIFY(zone(10).contains("productfilter"));
    }

    // Choosing a linked template stores its id and shows one preview; a zone
    // without a link shows the placeholder.
    void linkedTemplate()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        activate(4);
        page("clickableitemyes")->setProperty("checked", true);
        QCoreApplication::processEvents();
        QCOMPARE(zone(4).value("clickableitem").toString(), QString("Yes"));
        ShellFixture::click(page("chooselinkedtemplate"));
        QVERIFY(shown(page("templateselectpopup")));
        auto *table = page("templatetable");
        QTRY_COMPARE(table->property("rowCount").toInt(), 2);
        // Chooses row 1, which is template 12, and returns the preview object made for it. It is
        // called twice to see that a second choice makes a new preview and drops the old one.
        auto choose = [&] {
            table->setProperty("currentRow", 1);
            QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 1));
            QCoreApplication::processEvents();
            return qvariant_cast<QObject *>(page("linkedpagepreview")->property("preview"));
        };
        QPointer<QObject> first = choose();
        QVERIFY(first);
        QObject *second = choose();
        QVERIFY(second && second != first.data());
        // QPointer turns null when its object is destroyed. The check is polled because a deferred
        // deletion happens in a later turn of the event loop.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(zone(4).value("linkedpagetemplate").toInt(), 12);
        QCOMPARE(page("linkedpagetitle")->property("text").toString(), QString("Linked page"));
        QVERIFY(!shown(page("linkedplaceholder")));
        ShellFixture::shoot(f.window(), "templatecontent-linkedpage");
        activate(0);
        // Zone 0 has no link, so both the preview and the title must be cleared when it becomes
        // active. Going back to zone 4 builds the preview again from the stored id.
        QVERIFY(!page("linkedpagepreview")->property("preview").value<QObject *>());
        QCOMPARE(page("linkedpagetitle")->property("text").toString(), QString());
        activate(4);
        QVERIFY(page("linkedpagepreview")->property("preview").value<QObject *>());
    }

    // The colour dialog writes the text form of the chosen colour.
    void colours()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        activate(4);
        // openColour() notes which value is being edited and the two controls that show it;
        // colourChosen() then brings the dialog's answer. A call to colourChosen() therefore
        // refers to the openColour() before it.
        call("openColour", {"borderColour", QVariant::fromValue(page("bordercolour")), QVariant::fromValue(page("bordercolourname"))});
        call("colourChosen", {QColor(26, 43, 60, 128)});
        // The text form puts alpha first: 128, 26, 43, 60 become 80, 1A, 2B, 3C. The zone's fill
        // colour must stay as it was, since a rectangle has both.
        QCOMPARE(zone(4).value("borderColour").toString(), QString("#801A2B3C"));
        QCOMPARE(zone(4).value("colour").toString(), QString("#FFFF0000"));
        QCOMPARE(page("bordercolourname")->property("text").toString(), QString("#801A2B3C"));
        // This colour belongs to the template, not to the zone. Zone 4 is still active, so the
        // last check makes sure the choice did not land in its border colour too.
        call("openColour", {"letterboxColour", QVariant::fromValue(page("letterboxcol")), QVariant::fromValue(page("letterboxcolname"))});
        call("colourChosen", {QColor(Qt::blue)});
        QCOMPARE(form()->letterboxColour(), QColor(Qt::blue));
        QCOMPARE(zone(4).value("borderColour").toString(), QString("#801A2B3C"));
    }

    // A bundled free font is offered to the text zones once added.
    void fonts()
    {
        const QString source = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        if (!QFile::exists(source))
            QSKIP("the DejaVu fonts are not installed");
        const QString copy = m_dir.filePath("Brand.ttf");
        // QFile::copy() does not overwrite, so a file of the same name has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(source, copy));
        QVERIFY(openForm({{"template_id", 1}}));
        activate(0);
        ShellFixture::click(page("editfonts"));
        QVERIFY(shown(page("fontmanagerpopup")));
        ShellFixture::click(page("addfont"));
        call("fontChosen", {QUrl::fromLocalFile(copy)});
        // The name is read from the font itself: the file is called Brand.ttf, yet the family is
        // "DejaVu Serif". That family name is what the zone stores.
        QCOMPARE(form()->fonts()->fontname(), QString("DejaVu Serif"));
        ShellFixture::click(page("savefont"));
        QVERIFY(!shown(page("fontdetailspopup")));
        const int row = form()->fonts()->indexOfFont("DejaVu Serif");
        QVERIFY(row >= 0);
        QCOMPARE(form()->fonts()->get(row).value("type").toString(), QString("Custom"));
        page("fontDropDown")->setProperty("currentIndex", row);
        QCoreApplication::processEvents();
        QCOMPARE(zone(0).value("fontFamily").toString(), QString("DejaVu Serif"));
        // Leaves the zone and comes back, so the drop-down has to find its row again from the
        // stored family name.
        activate(2);
        activate(0);
        QCOMPARE(page("fontDropDown")->property("currentIndex").toInt(), row);
    }

    // The preview window shows the generated document, never the stored
    // QML text; a second preview replaces the first; closing destroys it.
    void previewWindow_data()
    {
        // Both sizes fit into 80 percent of the 1920 x 1080 passed to showPreview(). Landscape
        // gives 1536 x 864. Portrait is limited by the height of 864, so its width is 864 * 1080 /
        // 1920 = 486.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape") << "Landscape" << QSize(1536, 864);
        QTest::newRow("portrait") << "Portrait" << QSize(486, 864);
    }
    void previewWindow()
    {
        QFETCH(QString, layout);
        QFETCH(QSize, size);
        QVERIFY(openForm({{"template_id", 1}}));
        // no camera on the test machine: the generated camera zone would warn
        form()->deleteZone(9);
        QCoreApplication::processEvents();
        activate(0);
        // Quotes, a backslash, braces, a line break and a closing "');" would end or break a
        // string literal if they went into the generated document unescaped.
        type("textcontent", "Say \"hi\" \\ {x}\nnext line');");
        form()->setLayout(layout);
        QCoreApplication::processEvents();
        // Listens for the line that the stored QML of template 1 logs on completion. The capture
        // must be in place before the first showPreview(), or a run of that text would go
        // unnoticed.
        LogCapture stored([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("stored qml ran"));
        });
        call("showPreview", {1920, 1080});
        call("showPreview", {1920, 1080});
        auto *window = qobject_cast<QQuickWindow *>(page("previewwindow"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), size);
        // A QPointer, because the content is destroyed when the window closes and a plain pointer
        // would be left dangling. The window object stays, and it is reused for the next preview
        // below.
        QPointer<QObject> content = qvariant_cast<QObject *>(form()->property("previewContent"));
        QVERIFY(content);
        QCOMPARE(content->property("width").toInt(), size.width());
        QVERIFY(stored.take().isEmpty());
        window->close();
        QCoreApplication::processEvents();
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(content.isNull());

        // the content's own close (its time-out, a click) closes the window
        call("showPreview", {1920, 1080});
        content = qvariant_cast<QObject *>(form()->property("previewContent"));
        QVERIFY(content && window->isVisible());
        QMetaObject::invokeMethod(content, "close");
        QCoreApplication::processEvents();
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(content.isNull());
    }

    // An image zone's picture, on the board, in its panel and in the preview
    // window, costs the page a bounded decode whatever the file claims.
    void previewPictureCost_data() { PicturePeak::addRows(false); }
    void previewPictureCost()
    {
        // Static, so the directory outlives a single data row and is removed when the program
        // ends.
        static QTemporaryDir dir;
        const QString path = PicturePeak::file(dir.path());
        QVERIFY(!path.isEmpty());
        // Qt's JSON objects and arrays are values, so each level taken out here is a copy. The
        // changed image has to be put back into the array, the array into the template and the
        // template into the document, or the edit is lost.
        QJsonObject doc = QJsonDocument::fromJson(allZones().toUtf8()).object();
        QJsonObject t = doc.value("template").toObject();
        QJsonArray zones = t.value("zones").toArray();
        QJsonObject image = zones.at(2).toObject();
        image.insert("source", QUrl::fromLocalFile(path).toString());
        zones.replace(2, image);
        zones.removeLast(); // no camera on the test machine
        t.insert("zones", zones);
        doc.insert("template", t);
        QVERIFY(exec("UPDATE templates SET json = ? WHERE template_id = 1",
                     {QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact))}));
        PicturePeak::check(
            [this] {
                QVERIFY(openForm({{"template_id", 1}}));
                activate(2);
                call("showPreview", {1920, 1080});
            },
            // the preview's picture, once the board's and the panel's are decoded too
            [this]() -> QQuickItem * {
                // Null means not ready yet. The picture appears in three places, and the preview's
                // one is handed over once the other two have finished loading, so that their
                // decodes fall inside the measured time.
                QObject *panel = page("previewImage");
                QQuickItem *board = PicturePeak::gated(boardChild(2));
                if (!panel || !panel->property("source").toString().startsWith(QLatin1String("image://ravel/")) || !board)
                    return nullptr;
                if (panel->property("status").toInt() == 2 || board->property("status").toInt() == 2) // Image.Loading
                    return nullptr;
                auto *content = qobject_cast<QQuickItem *>(qvariant_cast<QObject *>(form()->property("previewContent")));
                return PicturePeak::gated(content);
            },
            false);
        auto *window = qobject_cast<QQuickWindow *>(page("previewwindow"));
        QVERIFY(window);
        window->close();
    }

    // A chosen video gets a still from the system's ffmpeg and goes into the
    // zone it was chosen for, even when another zone is active by then.
    void videoStill()
    {
        QVERIFY2(!TestClip::ffmpeg().isEmpty(), "ffmpeg is needed (scripts/packages.txt)");
        const QString clip = m_dir.filePath("clip.mp4");
        QVERIFY(TestClip::make(clip));
        QVERIFY(openForm({{"template_id", 1}}));
        activate(1);
        call("videoChosen", {QUrl::fromLocalFile(clip)});
        // The still is made in the background, and pendingvideo() is non-empty until it is done.
        // Switching to zone 0 in between creates the case in question: the result must follow the
        // zone that was active when the video was chosen.
        QVERIFY(!form()->pendingvideo().isEmpty());
        QVERIFY(shown(page("waitbox")));
        activate(0);
        QTRY_VERIFY_WITH_TIMEOUT(form()->pendingvideo().isEmpty(), 60000);
        QCOMPARE(zone(1).value("source").toString(), QUrl::fromLocalFile(clip).toString());
        QVERIFY(zone(1).value("thumbnail").toString().endsWith("clip.jpg"));
        // Zone 0 was active when the still arrived and must not have received it.
        QVERIFY(!zone(0).contains("thumbnail"));
        activate(1);
        QCOMPARE(page("videoThumb")->property("source").toUrl().toString(), zone(1).value("thumbnail").toString());
        QVERIFY(!shown(page("waitbox")));
    }

    // Without the write right the form saves, deletes and defaults nothing.
    void readOnlyRefusesWrites()
    {
        // Set before the form opens, in place of the write right given by init().
        setRight(QStringLiteral("read"));
        QVERIFY(openForm({{"template_id", 1}}));
        QVERIFY(!shown(page("savebutton")));
        QVERIFY(!shown(page("deletebutton")));
        QVERIFY(!shown(page("defaultbutton")));
        // With the buttons hidden, the functions are called directly to show that they check the
        // right themselves. An unchanged status and default flag, the form still on top and no
        // loading message together show that nothing was written or started.
        call("saveAndClose");
        call("deleteTemplate");
        call("makeTemplateDefault");
        QCOMPARE(column("SELECT status FROM templates WHERE template_id=1").toInt(), 0);
        QCOMPARE(column("SELECT defaulttemplate FROM templates WHERE template_id=1").toInt(), 0);
        QCOMPARE(f.currentName(), QString("FormTemplateBuilderContent"));
        QVERIFY(f.loadingMessage().isEmpty());
    }

    // Make Default leaves the form open; a failed sync ends the overlay.
    void makeDefaultAndFailedSync()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        ShellFixture::click(page("defaultbutton"));
        QCOMPARE(column("SELECT defaulttemplate FROM templates WHERE template_id=1").toInt(), 1);
        QCOMPARE(f.currentName(), QString("FormTemplateBuilderContent"));
        // no server answers: the save stands, the overlay ends with the error
        ShellFixture::click(page("savebutton"));
        // The row was written before the sync was tried, so a failure costs no work: the form
        // stays open with the error in its alert and the overlay gone.
        QTRY_VERIFY_WITH_TIMEOUT(page("alert")->property("message").toString().contains("synchronisation failed"), 30000);
        QTRY_VERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(f.currentName(), QString("FormTemplateBuilderContent"));
    }

    // Save against the local Ravel server: the picked picture is uploaded
    // with its figures on the overlay, then a sync and a fresh list.
    void saveAgainstTheServer()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        useServer();
        if (QTest::currentTestFailed())
            return;
        // a picture of noise, large enough for the figures to read above 0
        const QString path = m_dir.filePath("picked/shopfront.png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Noise barely compresses, so the PNG stays near its raw size of 720 * 720 * 3 = 1555200
        // bytes, above the 1048576 checked below. The fixed seed makes the same picture in each
        // run.
        QImage picture(720, 720, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                picture.setPixel(x, y, seed >> 8);
            }
        QVERIFY(picture.save(path));
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size > 1048576);

        QVERIFY(openForm({{"template_id", 1}}));
        activate(2);
        call("imageChosen", {QUrl::fromLocalFile(path)});
        QCOMPARE(zone(2).value("source").toString(), QUrl::fromLocalFile(path).toString());
        // the overlay's figures as each progress report leaves them
        QObject *loading = f.named(QStringLiteral("loading"));
        QVERIFY(loading);
        QList<QPair<qlonglong, qlonglong>> reports;
        QList<QPair<double, double>> figures;
        // Connected after the form was built. Direct connections run in the order they were made,
        // so the form's own handlers have already updated the overlay when this lambda reads its
        // figures.
        const auto watch = connect(form(), &TemplateBuilderModel::uploadProgress, this,
                                   [&](qlonglong sent, qlonglong total) {
                                       reports << qMakePair(sent, total);
                                       figures << qMakePair(loading->property("uploadprogress").toDouble(),
                                                            loading->property("uploadtotal").toDouble());
                                   });
        g_posts->take();
        ShellFixture::click(page("savebutton"));
        QString posted;
        // take() empties the capture and the macro evaluates its condition repeatedly, once more
        // after it first holds. Adding to "posted" keeps earlier lines; testing take() alone would
        // lose the match.
        QTRY_VERIFY_WITH_TIMEOUT((posted += g_posts->take().join(' ')).contains("\"sync\""), 30000);
        // The form outlives this function, but the lambda refers to its local lists, so the
        // connection must end here.
        disconnect(watch);
        // each report shows in megabytes with two decimals; the whole file
        // was sent (a finished reply may add a report of nothing)
        const auto mb = [](qlonglong bytes) { return qRound(bytes / 1048576.0 * 100) / 100.0; };
        qlonglong whole = 0;
        for (int i = 0; i < reports.size(); ++i) {
            QCOMPARE(figures.at(i).first, mb(reports.at(i).first));
            QCOMPARE(figures.at(i).second, mb(reports.at(i).second));
            // A report of 0 of 0 would also have equal numbers, so the total must be above 0. The
            // total is compared with >= because it may be larger than the file itself.
            if (reports.at(i).second > 0 && reports.at(i).first == reports.at(i).second)
                whole = reports.at(i).second;
        }
        QVERIFY2(whole >= size, qPrintable(QStringLiteral("%1 of %2 bytes reported").arg(whole).arg(size)));
        // the sync is applied (the stand-in knows no such device: the
        // program then asks for the device set-up) and the overlay ends
        QTRY_VERIFY_WITH_TIMEOUT(f.loadingMessage().isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.settings()->isSyncing(), 60000);
        // the synced rows carry the uploaded picture's cached-media name
        QSqlQuery q;
        QVERIFY(q.exec("SELECT json FROM templates WHERE status=0 AND title='All zones'"));
        QString stored;
        while (q.next()) {
            const QJsonObject t = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object()["template"].toObject();
            stored = t["zones"].toArray().at(2).toObject()["source"].toString();
        }
        QVERIFY2(stored.startsWith("ravel://templates/"), qPrintable(stored));
    }

    // A confirmed delete against the local Ravel server: the row is retired
    // here and on the server, and the sync ends on a list without it.
    void deleteAgainstTheServer()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        useServer();
        if (QTest::currentTestFailed())
            return;
        // Its own title lets the row be found on the server, where its id may be different.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                     "(5, 'Old window', ?, '', 0, 0)", {allZones()}));
        QVERIFY(openForm({{"template_id", 5}}));
        ShellFixture::click(page("deletebutton"));
        QVERIFY(shown(page("confirmdelete")));
        // The click alone must not touch the row; status 0 is a live template. The status turns to
        // 1 with the confirmation, and is checked before any server answer is waited for.
        QCOMPARE(column("SELECT status FROM templates WHERE template_id=5").toInt(), 0);
        g_posts->take();
        QMetaObject::invokeMethod(page("confirmdelete"), "confirmed");
        QCOMPARE(column("SELECT status FROM templates WHERE template_id=5").toInt(), 1);
        QVERIFY(g_posts->take().join(' ').contains("\"sync\""));
        // the sync is applied (the stand-in knows no such device: the
        // program then asks for the device set-up) and the form has gone
        QTRY_VERIFY_WITH_TIMEOUT(f.loadingMessage().isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.settings()->isSyncing(), 60000);
        QVERIFY(f.currentName() != QLatin1String("FormTemplateBuilderContent"));
        const QStringList stored = m_server.storeRows("SELECT status FROM templates WHERE title='Old window'");
        // The server must know the row, so an empty answer fails too, and no row of that title may
        // still have status 0 there.
        QVERIFY2(!stored.isEmpty() && !stored.contains("0"), qPrintable(stored.join(',')));
        QCOMPARE(column("SELECT COUNT(*) FROM templates WHERE title='Old window' AND status=0").toInt(), 0);
    }

    // The end of the sync a save started replaces the list below with a
    // fresh one, which ends the form.
    void syncedSaveOpensAFreshList()
    {
        // Kept for a comparison of addresses at the end. The list object may be gone by then, so
        // it must not be used for anything else.
        QObject *list = f.current();
        const int depth = f.depth();
        QVERIFY(openForm({{"template_id", 1}}));
        type("zonename", "Renamed zone");
        ShellFixture::click(page("savebutton"));
        // By its title: the save's sync moves this device's own row off a
        // key the server's last answer handed out for its own template.
        QVERIFY(column("SELECT json FROM templates WHERE title='All zones'").toString().contains("Renamed zone"));
        // Stands in for the end of the sync, since no server answers in this test. The form goes
        // and the old list is replaced rather than covered, so the depth is the same as before the
        // form opened.
        emit f.settings()->showHome();
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageTemplatesHome"));
        QCOMPARE(f.depth(), depth);
        QVERIFY(f.current() != list);
    }

    // The form with every zone type and the product list panel.
    void screenshots()
    {
        QVERIFY(openForm({{"template_id", 1}}));
        activate(8);
        ShellFixture::shoot(f.window(), "templatecontent-productlist");
        activate(0);
        ShellFixture::shoot(f.window(), "templatecontent-text");
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, after the class.
RAVEL_TEST_MAIN(TestTemplateContentForm)
#include "tst_templatecontentform.moc"
