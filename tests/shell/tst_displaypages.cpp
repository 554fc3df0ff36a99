// Display mode from its settings page and at program start, against the
// real reader controller with a simulated reader: the options and their
// keys, Start and the log's limits, the product content layer, the hidden
// corner's keypad, the timing calibration and the closing steps. Saves
// screenshots of the settings page and the display window.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/settingsstore.h"
#include "app/core/webviews.h"
#include "display/displaymodesettings.h"
#include "display/templatebuildermodel.h"
#include "display/livestats.h"
#include "readers/ravelcontroller.h"
#include "shellfixture.h"
#include "../readers/readersim.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QSettings>
#include <memory>

// Drives the QML pages by object name inside ShellFixture's main window and checks what they write
// to DisplayModeSettings, LiveStats and the reader controller. A typical test sets options through
// dm(), opens the page or presses Start, then plays pick-ups and put-backs with load() and
// putBack(). Tests that need polling first call connectReader(), and call ReaderSim::deliver()
// before they look at the reader's state. The database, the settings object, the port list and the
// two log captures are shared by all tests, so init() and cleanup() reset much of that state, and
// a test that changes anything else puts it back itself.
class QQuickMouseEvent;

using TestEnv::setRight;

namespace {

// The port lister installed in initTestCase() returns this list, so a reader "plugs in" when an
// entry is appended and the controller refreshes. cleanup() empties it again.
QList<RavelController::SerialPort> g_ports;
// QML warnings that name a qrc:/UI/ document. init() clears the capture and cleanup() fails the
// test if anything was added in between, so every test also checks that its pages load and close
// without warnings.
std::unique_ptr<LogCapture> g_qmlWarnings;
// Log lines of AppSettings::postMessage, the trace by which tests see that a sync was requested.
// init() empties it, so syncPosts() starts at zero in each test.
std::unique_ptr<LogCapture> g_posts;

// The text goes into the JSON unescaped, so it must hold no quotation mark or backslash. The
// document has a single text zone, which homeScreenTemplateChoice() later finds in the builder.
QString doc(const QString &text)
{
    return QStringLiteral("{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\","
                          "\"zones\":[{\"type\":\"text\",\"text\":\"%1\",\"x\":0,\"y\":0,\"width\":600,"
                          "\"height\":100}]}}").arg(text);
}

// The "sync" posts seen so far.
int syncPosts()
{
    int n = 0;
    // messages() is read without emptying the capture, so the count grows through a test. Tests
    // compare it with a fixed number or with an earlier count. The quoted word is part of the
    // match, so other posted messages are left out.
    for (const QString &m : g_posts->messages())
        if (m.contains(QLatin1String("AppSettings::postMessage")) && m.contains(QLatin1String("\"sync\"")))
            ++n;
    return n;
}

// Every value a property takes, in order.
class OverlayWatch : public QObject
{
    Q_OBJECT
public:
    // Takes the property as a QMetaProperty because a property declared in QML has no C++ signal
    // to name in an ordinary connect(). The property must have a notify signal. The target and the
    // list are not owned and have to outlive the watch.
    OverlayWatch(QObject *target, const QMetaProperty &property, QStringList *values)
        : m_target(target), m_property(property), m_values(values)
    {
        // Connects by method index: the property's notify signal to record() of this object. The
        // index lookup needs the meta-object, hence Q_OBJECT on so small a class.
        QMetaObject::connect(target, property.notifySignalIndex(), this, metaObject()->indexOfSlot("record()"));
    }
public slots:
    // The connection is direct within one thread, so the value is read while the change is being
    // announced. Values that last only a moment, such as an overlay text replaced within the same
    // call, are still recorded.
    void record() { m_values->append(m_property.read(m_target).toString()); }
private:
    QObject *m_target;
    QMetaProperty m_property;
    QStringList *m_values;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so every
// row gets a newly loaded main window.
class TestDisplayPages : public QObject
{
    Q_OBJECT

    ShellFixture f;

    DisplayModeSettings *dm() const { return f.reader()->displaymode(); }
    LiveStats *stats() const { return f.reader()->livestats(); }

    // The simulated device is registered first and its port listed second, so that refresh() finds
    // both. deliver() then hands over what the simulator has waiting before the test goes on.
    void connectReader()
    {
        NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("DM0001")));
        g_ports.append({QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")});
        f.reader()->refresh();
        ReaderSim::deliver();
    }

    // The lookups through page() search the page on top of the stack, so tests call this, or
    // startDisplay(), before they use them.
    QQuickItem *openSettings()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageDisplayModeSettings.qml")),
               QStringLiteral("PageDisplayModeSettings"));
        return f.current();
    }

    QObject *page(const QString &name) const { return f.inPage(name); }
    QQuickWindow *displayWindow() const { return qobject_cast<QQuickWindow *>(page("displaymodewindow")); }
    // Null when the loader is missing and also when it holds no item. Tests use the second case as
    // the sign that a display has ended and its page is gone.
    QQuickItem *displayPage() const
    {
        QObject *loader = page("displaymodeloader");
        return loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    }
    QObject *inDisplay(const QString &name) const { return ShellFixture::find(displayPage(), name); }
    QQuickItem *inDisplayItem(const QString &name) const { return qobject_cast<QQuickItem *>(inDisplay(name)); }

    // The product content is whatever the loader item has as children, so an empty list means that
    // no product shows. The display page must be loaded, since the item is used without a null
    // check.
    QList<QQuickItem *> content() const { return inDisplayItem("raveltemplateloader")->childItems(); }
    // One child for each menu entry, in the order in which the products were picked up. Tests rely
    // on this: after load(1) and load(2), at(1) is the entry of product 2.
    QList<QQuickItem *> rightMenu() const { return inDisplayItem("verticalseenproducts")->childItems(); }

    void load(int product_id)
    {
        // Calls the reader's signal by name, as if a product had just been picked up. This
        // bypasses tags and timing, so the content tests need no connected reader.
        QMetaObject::invokeMethod(f.reader(), "emitLoadProduct", Q_ARG(int, product_id));
        QCoreApplication::processEvents();
    }
    void putBack(int product_id)
    {
        QMetaObject::invokeMethod(f.reader(), "emitRemoveProduct", Q_ARG(int, product_id));
        QCoreApplication::processEvents();
    }
    static void settle()
    {
        // A plain processEvents() does not carry out deleteLater() at this level, so closed
        // content would remain a child of its loader and content().size() would count it. The
        // deletions are sent explicitly, then their follow-up events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Returns null when Start was refused or the page failed to load, so a test can verify the
    // result directly.
    QQuickItem *startDisplay()
    {
        // Set before the click because the fresh default is full screen, which would cover the
        // test machine's desktop.
        dm()->setWindow(QStringLiteral("Windowed"));
        openSettings();
        ShellFixture::click(page("startbutton"));
        return displayPage();
    }

    // Finds the first direct child whose class name contains "Timer", because the QML timer class
    // is private to Qt and cannot be named in a cast. Timers nested deeper are not found, and null
    // means there is none.
    static QObject *timerIn(QObject *o)
    {
        for (QObject *child : o->children())
            if (QByteArray(child->metaObject()->className()).contains("Timer"))
                return child;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(SqlTest::exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')"));
        QVERIFY(SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Ray')"));
        // Products 1 to 4 share one category and one brand. The tests refer to them by these ids
        // in load() and putBack().
        for (int id = 1; id <= 4; ++id)
            QVERIFY(SqlTest::exec("INSERT INTO products (product_id, title, sku, category_id, brand_id, status) "
                                  "VALUES (?, ?, ?, 1, 1, 0)",
                                  {id, QString("Frame %1").arg(id), QString("SKU%1").arg(id)}));
        // Template 1 is the only one in the list, which is why homeScreenTemplateChoice() expects
        // a row count of 1. A test that adds or rewrites a template has to undo it, as the
        // database is created once for the whole run.
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, defaulttemplate, status) VALUES "
                              "(1, 'Window display', ?, 1, 0)",
                              {doc("Welcome to the shop")}));
        // Installed before the fixture is set up, so the controller is given g_ports and not the
        // serial ports of the machine that runs the test.
        RavelController::setSerialPortLister([] { return g_ports; });
        NurSim::reset();
        // The test machine may run as root: web pages show unless a test
        // says otherwise.
        WebViews::forceForTests(1);
        f.setUp();
        // Created after the fixture's own setup, so messages from that setup are not held against
        // the first test.
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
        g_posts = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("AppSettings::postMessage"));
        });
    }

    void init()
    {
        // Clearing the store alone is not enough: dm() lives on between tests and would keep the
        // values of the last one. loadSettings() makes it read the empty store and so return to
        // its defaults.
        TestEnv::clearSettings();
        dm()->loadSettings();
        dm()->setTriggertiming(QStringLiteral("Fixed"));
        setRight(QStringLiteral("displaymode"), QStringLiteral("write"));
        // Port 1 on the local machine normally has no listener, so a sync started by a test fails
        // quickly and reaches no real server.
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setStartedindisplaymode(false);
        // Both captures are emptied before the main window loads, so warnings raised by that
        // loading count against the test about to run.
        g_qmlWarnings->clear();
        g_posts->take();
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
    }

    void cleanup()
    {
        // Qt Test also calls cleanup() after a failed check, when the test did not reach its own
        // closing lines. Polling and logging are therefore stopped here whatever state the test
        // left.
        f.reader()->pollEnd();
        f.reader()->setLogging(false);
        f.closeMain();
        // The port list and the simulator are emptied before refresh(), so the controller finds no
        // reader and drops the one it had. In the other order the next test would begin with a
        // connected reader.
        g_ports.clear();
        NurSim::reset();
        f.reader()->refresh();
        ReaderSim::deliver();
        // Closing a display posts a sync, which may still be running here. Waiting for idle keeps
        // it from spilling into the next test, whose counts and settings it could disturb.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        // Taken last, so warnings from closing the window, from the reader's departure and from
        // the sync are included.
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        WebViews::forceForTests(-1);
        g_posts.reset();
        g_qmlWarnings.reset();
    }

    // ---- the settings page ----

    // A fresh installation's options, and the rows that follow the trigger,
    // the trigger timing and the menu switch.
    void freshOptionsAndHiddenRows()
    {
        // init() has just cleared the store and reloaded the settings, so the values checked below
        // are the program's defaults and not leftovers.
        openSettings();
        QVERIFY(page("homewebsite")->property("checked").toBool());
        QVERIFY(page("windowFullscreen")->property("checked").toBool());
        QVERIFY(page("triggerInRange")->property("checked").toBool());
        QVERIFY(page("contenttimeoutTimer")->property("checked").toBool());
        QVERIFY(page("menuYes")->property("checked").toBool());
        QVERIFY(page("timingFixed")->property("checked").toBool());
        QCOMPARE(page("menuposition")->property("currentText").toString(), QString("Right"));
        QCOMPARE(page("menucolourname")->property("text").toString(), QString("#000000"));
        QCOMPARE(page("menuwidthfield")->property("text").toString(), QString("200"));
        QCOMPARE(page("menupaddingfield")->property("text").toString(), QString("20"));
        // Each slider has an inner item named "slidertext", so the search starts at this slider
        // and not at the page.
        QCOMPARE(ShellFixture::find(qobject_cast<QQuickItem *>(page("delayrangeslider")), "slidertext")
                     ->property("text").toString(), QString("5000 msecs"));
        QVERIFY(shown(page("delayrangeslider")));
        QVERIFY(!shown(page("pickuplostslider")));
        QVERIFY(shown(page("urlfield")));
        QVERIFY(!shown(page("templategrid")));

        // Choosing "On Pickup" swaps the range delay for the pick-up delay and the lost time. With
        // "Fixed" timing the sliders set the values and the calibration button stays hidden.
        ShellFixture::click(page("triggerOnPickup"));
        QCOMPARE(dm()->trigger(), QString("On Pickup"));
        QVERIFY(!shown(page("delayrangeslider")));
        QVERIFY(shown(page("delaypickupslider")));
        QVERIFY(shown(page("pickuplostslider")));
        QVERIFY(!shown(page("setuptiming")));
        // Sets the property instead of clicking, so the page has to store the option when
        // "checked" changes. "Dynamic" then hides the pick-up slider and offers the calibration in
        // its place.
        page("timingDynamic")->setProperty("checked", true);
        QCOMPARE(dm()->triggertiming(), QString("Dynamic"));
        QVERIFY(shown(page("setuptiming")));
        QVERIFY(!shown(page("delaypickupslider")));

        ShellFixture::click(page("menuNo"));
        QVERIFY(!dm()->menuactive());
        for (const char *name : {"menuposition", "menuwidthfield", "menupaddingfield", "menucolour"})
            QVERIFY2(!shown(page(name)), name);
        page("homecontent")->setProperty("checked", true);
        // Both sides are cast to int so that a failed comparison prints the numbers.
        QCOMPARE(int(dm()->homescreen()), int(DisplayModeSettings::Template));
        QVERIFY(shown(page("templategrid")));
        QVERIFY(!shown(page("urlfield")));

        // Stored at once, under their keys.
        QCOMPARE(SettingsStore::read("displaymode/trigger").toString(), QString("On Pickup"));
        // Reads the store and not dm(), so an option that changed only in memory fails here. The
        // home screen is kept as a number, 1 for Template, so renumbering the enum would change
        // the meaning of settings already saved.
        QCOMPARE(SettingsStore::read("displaymode/menuactive").toBool(), false);
        QCOMPARE(SettingsStore::read("displaymode/homescreen").toInt(), 1);
        ShellFixture::shoot(f.window(), "displaymode-settings");
    }

    // Position relabels the size field; the stored value stays menuwidth.
    void menuPositionRelabelsTheSize()
    {
        openSettings();
        QObject *box = page("menuposition");
        // Index 0 is "Bottom". The fresh setting is "Right", so this is a real change and the page
        // has to react to it.
        box->setProperty("currentIndex", 0);
        QCoreApplication::processEvents();
        QCOMPARE(dm()->menuposition(), QString("Bottom"));
        QCOMPARE(page("menuwidthlabel")->property("text").toString(), QString("Menu Height (px):"));
        page("menuwidthfield")->setProperty("text", "120");
        // For a menu at the bottom, menuwidth holds its height. Code that reads the setting has to
        // look at menuposition to know which side it measures.
        QCOMPARE(dm()->menuwidth(), 120);
    }

    // "stored" is what reaches the settings and "shown" is what the field displays afterwards. The
    // two differ on purpose in the row for an empty field.
    void sizeFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        // An emptied field stores 0 but stays empty, so a user can delete the old number and type
        // a new one without a 0 appearing in between.
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("letters") << "abc" << 0 << "0";
        // A number below the limit is not raised to -10000: it becomes 0, in the settings and in
        // the field. The last row shows that -10000 itself is still accepted.
        QTest::newRow("below -10000") << "-20000" << 0 << "0";
        QTest::newRow("negative") << "-50" << -50 << "-50";
        // As with JavaScript's parseInt, the leading number counts and the rest is ignored, so "75
        // px" stores 75, "0x10" stores 16 and "  +12" stores 12. The text stays as typed, because
        // rewriting it would disturb someone still typing.
        QTest::newRow("with a unit") << "75 px" << 75 << "75 px";
        QTest::newRow("unit attached") << "250px" << 250 << "250px";
        QTest::newRow("hexadecimal") << "0x10" << 16 << "0x10";
        QTest::newRow("leading space and plus") << "  +12" << 12 << "  +12";
        QTest::newRow("lowest kept") << "-10000" << -10000 << "-10000";
    }
    void sizeFields()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        openSettings();
        for (const char *name : {"menuwidthfield", "menupaddingfield"}) {
            QObject *field = page(name);
            // Puts both fields at a known, accepted value first. If the page merely ignored "abc",
            // the stored value would stay 33 and the row expecting 0 would fail.
            field->setProperty("text", "33");
            field->setProperty("text", typed);
            // Width and padding follow the same rules, so each row runs against both fields.
            const int value = QString(name) == "menuwidthfield" ? dm()->menuwidth() : dm()->menupadding();
            QCOMPARE(value, stored);
            QCOMPARE(field->property("text").toString(), shown);
        }
    }

    void colourTexts_data()
    {
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque") << QColor(255, 0, 0) << "#ff0000";
        QTest::newRow("grey") << QColor(0x12, 0x34, 0x56) << "#123456";
        // QColor takes the alpha value last, but the text form puts it first: red 10, green 20,
        // blue 30 and alpha 80 become #80102030. An opaque colour has only six digits. The stored
        // text has to stay in this order, because QColor reads it back that way.
        QTest::newRow("translucent, alpha first") << QColor(0x10, 0x20, 0x30, 0x80) << "#80102030";
    }
    void colourTexts()
    {
        QFETCH(QColor, chosen);
        QFETCH(QString, text);
        openSettings();
        ShellFixture::click(page("choosecolour"));
        QObject *dialog = page("colorDialog");
        QVariant ignored;
        // Calls the dialog's accept function with the colour as its argument, so the test does not
        // have to operate the dialog's controls.
        QMetaObject::invokeMethod(dialog, "accept", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, chosen));
        QCOMPARE(dm()->menucolour(), text);
        QCOMPARE(page("menucolourname")->property("text").toString(), text);
        // Turns the stored text back into a colour and compares it with the swatch, which shows
        // that no channel is lost or swapped on the way, alpha included.
        QCOMPARE(page("menucolour")->property("color").value<QColor>(), QColor(text));
        // A cancelled choice changes nothing.
        QMetaObject::invokeMethod(dialog, "rejected");
        QCOMPARE(dm()->menucolour(), text);
    }

    // Sliders: a stored value off the steps shows at the nearest step
    // while the text shows the stored value, and nothing is written back.
    void slidersKeepOffStepValues()
    {
        dm()->setTrigger(QStringLiteral("On Pickup"));
        // The slider ends at 10000, so 20000 cannot be shown on it. Its handle sits at 10000 while
        // the text and the setting stay at 20000.
        dm()->setDelaypickup(20000);
        dm()->setPickuplost(45);
        openSettings();
        auto *delay = qobject_cast<QQuickItem *>(page("delaypickupslider"));
        QCOMPARE(ShellFixture::find(delay, "slidertext")->property("text").toString(), QString("20000 msecs"));
        QCOMPARE(delay->property("value").toDouble(), 10000.0);
        // Guards against a slider that writes its own limited value back on opening. Merely
        // visiting the page would then change 20000 to 10000.
        QCOMPARE(dm()->delaypickup(), 20000LL);
        QCOMPARE(dm()->pickuplost(), 45LL);
        // A change of the slider itself, unlike the opening of the page, has to reach the
        // settings.
        delay->setProperty("value", 1500);
        QCOMPARE(dm()->delaypickup(), 1500LL);
        // The lost-time slider took the value once and does not follow.
        auto *lost = qobject_cast<QQuickItem *>(page("pickuplostslider"));
        lost->setProperty("value", 90);
        QCOMPARE(dm()->pickuplost(), 90LL);
        dm()->setPickuplost(120);
        QCOMPARE(lost->property("value").toDouble(), 90.0);
    }

    // Without the display-mode write right nothing on the page writes and
    // Start refuses; the File menu asks for the right like the home tile.
    void rightsGuardStartAndOptions()
    {
        // The right is lowered before the page opens, so the page is built for a user who may only
        // read.
        setRight(QStringLiteral("displaymode"), QStringLiteral("read"));
        openSettings();
        QVERIFY(!page("settingfields")->property("enabled").toBool());
        QVERIFY(!page("startbutton")->property("enabled").toBool());
        QVariant ignored;
        // Calls start() on the window directly. A disabled button stops a click but not a call
        // from elsewhere, so start() has to check the right itself.
        QMetaObject::invokeMethod(displayWindow(), "start", Q_RETURN_ARG(QVariant, ignored));
        QVERIFY(!displayWindow()->isVisible());
        QVERIFY(!f.reader()->logging());

        f.call(f.stack(), "cleanPop");
        const int depth = f.depth();
        QMetaObject::invokeMethod(f.window(), "openDisplayModeSettings", Q_RETURN_ARG(QVariant, ignored));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth);
        QVERIFY(f.named("nopermissionmsg")->property("visible").toBool());
        // A refusal records which section was asked for, so the message and this value belong
        // together. Both are reset below before the second attempt.
        QCOMPARE(f.settings()->posection(), QString("permissions/displaymode"));
        f.named("nopermissionmsg")->setProperty("visible", false);
        f.settings()->setPosection(QString());

        setRight(QStringLiteral("displaymode"), QStringLiteral("write"));
        QMetaObject::invokeMethod(f.window(), "openDisplayModeSettings", Q_RETURN_ARG(QVariant, ignored));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth + 1);
    }

    // The home screen's template: chosen from the list with previews; a
    // choice drops any customisation; "Customise" is not in this build.
    void homeScreenTemplateChoice()
    {
        dm()->setHomescreen(DisplayModeSettings::Template);
        // A non-empty document counts as a customisation even if it holds no zones, so the button
        // reads "Custom" and not a template's title.
        dm()->setJson(QStringLiteral("{\"template\":{}}"));
        openSettings();
        QCOMPARE(page("templatebutton")->property("text").toString(), QString("Custom"));
        QVERIFY(!shown(page("customisebutton")));
        ShellFixture::click(page("templatebutton"));
        QVERIFY(shown(page("templateselect")));
        QObject *table = page("templatetable");
        // The rows and their preview pictures may arrive after the popup is shown, so both are
        // waited for.
        QTRY_COMPARE(table->property("rowCount").toInt(), 1);
        QTRY_VERIFY(ShellFixture::find(f.current(), "listpreviewimage"));
        table->setProperty("currentRow", 0);
        // Emits the table's signal for row 0, standing in for a user's choice of that row.
        // currentRow is set first so that both agree.
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        QCoreApplication::processEvents();
        // The old document must go along with the choice. Otherwise it would still take the place
        // of the template with the id stored next to it.
        QCOMPARE(dm()->json(), QString());
        QCOMPARE(dm()->template_id(), 1);
        QVERIFY(!shown(page("templateselect")));
        QCOMPARE(page("templatebutton")->property("text").toString(), QString("Window display"));
        QVERIFY(shown(page("customisebutton")));
        QVERIFY(!qobject_cast<QQuickItem *>(page("previewimage"))->childItems().isEmpty());
        ShellFixture::shoot(f.window(), "displaymode-settings-template");
        // "Customise" opens the template builder on the chosen template
        ShellFixture::click(page("customisebutton"));
        QCOMPARE(f.currentName(), QString("PageDisplayModeSettings"));
        QVERIFY(shown(page("templateeditorpopup")));
        auto *builder = qobject_cast<TemplateBuilderModel *>(page("templatebuilder"));
        QVERIFY(builder);
        QCOMPARE(builder->template_id(), 1);
        QCOMPARE(builder->zones().size(), 1);
        // The text comes from doc() in initTestCase(), which shows that the builder loaded the
        // stored template and not an empty one.
        QCOMPARE(builder->zones().at(0).toMap().value("text").toString(), QString("Welcome to the shop"));
        // Opened on an existing template, the builder goes straight to editing: neither the dialog
        // for setting up a template nor the one for adding a zone may be in front.
        QVERIFY(!shown(ShellFixture::find(qobject_cast<QQuickItem *>(builder), "setuptemplatepopup")));
        QVERIFY(!shown(ShellFixture::find(qobject_cast<QQuickItem *>(builder), "addzonepopup")));
        ShellFixture::shoot(f.window(), "displaymode-settings-builder", ShellFixture::Still);
        // its Cancel closes it and changes nothing
        ShellFixture::click(page("cancelbuilder"));
        QVERIFY(!shown(page("templateeditorpopup")));
        QCOMPARE(dm()->json(), QString());
    }

    // The builder in the settings page edits, previews and saves the chosen
    // template against the local Ravel server: the overlay reads "Saving",
    // shows the upload and then "Performing Sync"; the sync is posted
    // before the page takes the document, which then names the uploaded
    // picture.
    void customiseSavesAgainstTheServer()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DevServerProcess server;
        QVERIFY2(server.start(dir.path(), {"--demo-products", "5"}), qPrintable(server.errorString()));
        // The local user row gives rights on both display mode and templates, as this test edits a
        // template from the display-mode page. It is deleted at the end.
        QVERIFY(SqlTest::exec("INSERT OR REPLACE INTO users (user_id, name, permissions) VALUES (3, 'Demo', ?)",
                              {QStringLiteral("{\"displaymode\":\"write\",\"templates\":\"write\"}")}));
        f.settings()->setUser_id(3);
        // Replaces the unreachable address from init() with the server started above, together
        // with its login. saveSettings() then stores them.
        f.settings()->setRavelurl(server.baseUrl());
        f.settings()->setUsername(DevServerProcess::AdminUser);
        f.settings()->setPassword(DevServerProcess::AdminPassword);
        QVERIFY(f.settings()->saveSettings());
        const QString picture = dir.filePath("picked/shopfront.png");
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture));

        dm()->setHomescreen(DisplayModeSettings::Template);
        dm()->setTemplate_id(1);
        openSettings();
        ShellFixture::click(page("customisebutton"));
        auto *builder = qobject_cast<TemplateBuilderModel *>(page("templatebuilder"));
        QVERIFY(builder);
        auto in = [builder](const char *name) { return ShellFixture::find(builder, QString::fromLatin1(name)); };

        // a renamed zone and an image zone with a picked picture
        in("zonename")->setProperty("text", "Greeting");
        ShellFixture::click(in("addzone"));
        QVERIFY(shown(in("addzonepopup")));
        in("newzonename")->setProperty("text", "Shopfront");
        in("zonetype_image")->setProperty("checked", true);
        ShellFixture::click(in("addzoneok"));
        QCOMPARE(builder->zones().size(), 2);
        // A new zone becomes the active one. The picture chosen next goes to the active zone,
        // which is why it is expected in zone 1 and not in the renamed zone 0.
        QCOMPARE(builder->activeZone(), 1);
        QVariant ignored;
        // Calls the function with a chosen file's address, so no file dialog has to be operated.
        QVERIFY(QMetaObject::invokeMethod(builder, "imageChosen", Q_RETURN_ARG(QVariant, ignored),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(picture))));
        QCOMPARE(builder->zones().at(1).toMap().value("source").toString(), QUrl::fromLocalFile(picture).toString());

        // the preview window shows the edited template
        auto *window = builder->findChild<QQuickWindow *>("previewwindow");
        QVERIFY(window);
        ShellFixture::click(in("previewbutton"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->contentItem()->childItems().size(), 1);
        window->close();
        QCoreApplication::processEvents();

        QObject *loading = f.named("loading");
        QStringList overlay;
        // Stays -1 if the page never takes the document. The later comparison expects at least 1,
        // so a missing change fails just as a wrong order does.
        int postsWhenStored = -1;
        const QMetaProperty messageProperty = loading->metaObject()->property(loading->metaObject()->indexOfProperty("message"));
        OverlayWatch watch(loading, messageProperty, &overlay);
        // Notes the number of syncs at the moment the document reaches the settings. With n posts
        // before saving it must read n + 1: had the page taken the document first, it would read
        // n.
        auto stored = connect(dm(), &DisplayModeSettings::jsonChanged, dm(), [&postsWhenStored] { postsWhenStored = syncPosts(); });
        const int postsBefore = syncPosts();
        QSignalSpy progress(builder, &TemplateBuilderModel::uploadProgress);
        // The checks follow without any waiting, so the click has to return only after the upload,
        // the sync request and the storing of the document are done.
        ShellFixture::click(in("savechanges"));
        disconnect(stored);

        QVERIFY2(overlay.size() >= 2 && overlay.at(0) == "Saving" && overlay.at(1) == "Performing Sync", qPrintable(overlay.join(" | ")));
        // the picture's upload reported its progress on the way
        bool reported = false;
        // Reports whose second argument is 0 do not count, since they would not show that anything
        // had been sent.
        for (const QList<QVariant> &step : qAsConst(progress))
            reported = reported || step.at(1).toLongLong() > 0;
        QVERIFY(reported);
        QCOMPARE(postsWhenStored, postsBefore + 1);
        QVERIFY(!shown(page("templateeditorpopup")));
        const QJsonObject t = QJsonDocument::fromJson(dm()->json().toUtf8()).object()["template"].toObject();
        const QJsonArray zones = t["zones"].toArray();
        QCOMPARE(zones.size(), 2);
        QCOMPARE(zones.at(0).toObject()["title"].toString(), QString("Greeting"));
        QVERIFY2(zones.at(1).toObject()["source"].toString().startsWith("ravel://templates/"), qPrintable(dm()->json()));
        // One leftover local address would leave a display elsewhere without its picture, so the
        // whole document is searched and not just the new zone.
        QVERIFY(!dm()->json().contains("file:"));
        QCOMPARE(page("templatebutton")->property("text").toString(), QString("Custom"));
        // The sync still needs the server, which stops when this function ends. Its address is
        // therefore replaced only once the program is idle.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 60000);
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        QVERIFY(f.settings()->saveSettings());
        QVERIFY(SqlTest::exec("DELETE FROM users WHERE user_id=3"));
        f.settings()->setUser_id(0);
    }

    // ---- Start, the display window and closing ----

    void startSetsTheLogAndCloseSyncsOnce()
    {
        connectReader();
        dm()->setTrigger(QStringLiteral("On Pickup"));
        dm()->setDelaypickup(1000);
        dm()->setPickuplost(60);
        dm()->setDelayrange(5000);
        // Deliberately wrong values for the threshold and the timed polling, so the checks below
        // pass only if Start sets both itself.
        stats()->setThreshold(1);
        f.reader()->setTimedpolling(true);
        QQuickItem *display = startDisplay();
        QVERIFY(display);
        QVERIFY(stats()->onpickup());
        // The pick-up delay is already in milliseconds and is taken as it is, while the lost time
        // is in seconds: 60 becomes 60000. The threshold is 5000 more than the range delay, so
        // 5000 gives 10000.
        QCOMPARE(stats()->minmissing(), 1000LL);
        QCOMPARE(stats()->maxmissing(), 60000LL);
        QCOMPARE(stats()->threshold(), 10000LL);
        QVERIFY(f.reader()->logging());
        QVERIFY(!f.reader()->timedpolling());
        QVERIFY(displayWindow()->isVisible());
        QVERIFY(page("backgroundsyncing")->property("running").toBool());
        ReaderSim::deliver();
        QTRY_VERIFY(f.reader()->polling());

        // Start again: the page is not reloaded.
        ShellFixture::click(page("startbutton"));
        // The same pointer means the same page. A reload would throw away the content and menu
        // already on display.
        QCOMPARE(displayPage(), display);
        // Starting does not request a sync. The one expected further down therefore comes from
        // closing.
        QCOMPARE(syncPosts(), 0);

        displayWindow()->close();
        QCoreApplication::processEvents();
        ReaderSim::deliver();
        QVERIFY(!displayPage());
        QVERIFY(!f.reader()->logging());
        QTRY_VERIFY(!f.reader()->polling());
        QVERIFY(!page("backgroundsyncing")->property("running").toBool());
        QCOMPARE(syncPosts(), 1);
    }

    void backgroundSyncFollowsTheSwitch_data()
    {
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<int>("posts");
        QTest::newRow("on") << true << 1;
        QTest::newRow("off") << false << 0;
    }
    void backgroundSyncFollowsTheSwitch()
    {
        QFETCH(bool, autoSync);
        QFETCH(int, posts);
        f.settings()->setAutoSyncOnDisplay(autoSync);
        startDisplay();
        // Fires the timer's signal by hand instead of waiting for its interval.
        QMetaObject::invokeMethod(page("backgroundsyncing"), "triggered");
        QCOMPARE(syncPosts(), posts);
        displayWindow()->close();
        QCoreApplication::processEvents();
        // The switch governs only the timer. Closing adds one sync either way, so the totals are 2
        // with the switch on and 1 with it off.
        QCOMPARE(syncPosts(), posts + 1);
        // init() does not set this switch, so it is put back here for the tests that follow.
        f.settings()->setAutoSyncOnDisplay(true);
    }

    // Leaving the page while its display runs ends the display as closing
    // the window would.
    void leavingThePageEndsTheDisplay()
    {
        connectReader();
        startDisplay();
        ReaderSim::deliver();
        QTRY_VERIFY(f.reader()->polling());
        // Popping the page may destroy the window with it. The guarded pointer turns null in that
        // case, and the check accepts a destroyed window as well as a hidden one.
        QPointer<QQuickWindow> window = displayWindow();
        f.call(f.stack(), "cleanPop");
        QTRY_VERIFY(!window || !window->isVisible());
        ReaderSim::deliver();
        QVERIFY(!f.reader()->logging());
        QTRY_VERIFY(!f.reader()->polling());
        // Hiding the window and destroying the page both belong to the ending, yet only one sync
        // may result.
        QCOMPARE(syncPosts(), 1);
    }

    // The start in display mode gives the log the same limits as Start.
    void programStartInDisplayMode()
    {
        dm()->setDelayrange(3000);
        dm()->setDelaypickup(700);
        dm()->setPickuplost(30);
        dm()->setWindow(QStringLiteral("Windowed"));
        stats()->setThreshold(1);
        QVariant ignored;
        QMetaObject::invokeMethod(f.window(), "startDisplayMode", Q_RETURN_ARG(QVariant, ignored));
        QCoreApplication::processEvents();
        // Same rule as for Start: 3000 for the range delay plus 5000 gives 8000, replacing the 1
        // set above. The lost time of 30 seconds becomes 30000.
        QCOMPARE(stats()->threshold(), 8000LL);
        QCOMPARE(stats()->minmissing(), 700LL);
        QCOMPARE(stats()->maxmissing(), 30000LL);
        // The trigger keeps its default, "in range", so the pick-up mode stays off although both
        // pick-up times are handed over.
        QVERIFY(!stats()->onpickup());
        // This window belongs to the main window and not to the settings page, so it is looked up
        // with f.named() and not with page().
        auto *window = qobject_cast<QQuickWindow *>(f.named("displaymode"));
        QVERIFY(window->isVisible());
        QVERIFY(f.named("displaymodeloader")->property("item").value<QObject *>());
        window->close();
        QCoreApplication::processEvents();
        QVERIFY(!f.reader()->logging());
        QCOMPARE(syncPosts(), 1);
    }

    // ---- the home screen ----

    void homeScreen_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<bool>("live");
        QTest::newRow("chosen template") << 1 << true;
        QTest::newRow("none chosen: error screen") << 0 << false;
    }
    void homeScreen()
    {
        QFETCH(int, templateId);
        QFETCH(bool, live);
        dm()->setHomescreen(DisplayModeSettings::Template);
        dm()->setTemplate_id(templateId);
        startDisplay();
        // With a template as home screen the web view must stay without an address, or it would
        // load a page behind the template.
        QCOMPARE(inDisplay("webview")->property("url").toUrl(), QUrl());
        const QList<QQuickItem *> home = inDisplayItem("ravelbacklayer")->childItems();
        QCOMPARE(home.size(), 1);
        if (live) {
            // The same kind of template closes on a tap or after a time when it shows a product.
            // As the home screen it has to stay, because nothing lies behind it.
            QCOMPARE(home.first()->property("clickToCloseEnabled").toBool(), false);
            QCOMPARE(home.first()->property("timeoutEnabled").toBool(), false);
            ShellFixture::shoot(displayWindow(), "displaymode-home-template");
        } else {
            // The error screen is told from a template by the lack of this property, so giving it
            // one would break this check.
            QVERIFY(!home.first()->property("timeoutEnabled").isValid());
        }
        // Content still shows over it.
        load(2);
        QCOMPARE(content().size(), 1);
        g_qmlWarnings->take(); // the error screen's missing members are reported as debug lines only
    }

    // Where web pages are not shown (a process running as root), display
    // mode starts with a notice in place of the home page's web view and of
    // a template's web element, says why in the log, and shows content.
    void webPagesNotShownAsRoot_data()
    {
        QTest::addColumn<bool>("website");
        QTest::newRow("web page home") << true;
        QTest::newRow("template with a web element") << false;
    }
    void webPagesNotShownAsRoot()
    {
        QFETCH(bool, website);
        // Makes the program behave as if web pages could not be shown. It is set before Start,
        // because the display decides while loading whether to create a web view.
        WebViews::forceForTests(0);
        LogCapture why([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.startsWith(QLatin1String("Web pages are not shown"));
        });
        const QString web = QStringLiteral(
            "{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\",\"zones\":["
            "{\"type\":\"website\",\"url\":\"http://127.0.0.1:1/\",\"x\":0,\"y\":0,\"width\":600,\"height\":400}]}}");
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, status) VALUES (9, 'Web', ?, 0)", {web}));
        if (website) {
            dm()->setHomescreen(DisplayModeSettings::Website);
            dm()->setUrl(QStringLiteral("http://127.0.0.1:1/"));
        } else {
            dm()->setHomescreen(DisplayModeSettings::Template);
            dm()->setTemplate_id(9);
        }
        QVERIFY(startDisplay());
        // The web view must not exist at all: hiding it behind the notice would not be enough.
        QVERIFY(!inDisplay("webview"));
        QObject *notice = inDisplay("webviewnotice");
        QVERIFY(notice);
        QVERIFY(notice->property("visible").toBool());
        QVERIFY(ShellFixture::find(qobject_cast<QQuickItem *>(notice), "webviewnoticetext")
                    ->property("text").toString().contains("root"));
        // One line for each start, so the reason is in the log without being repeated for every
        // element.
        QCOMPARE(why.messages().size(), 1);
        ShellFixture::shoot(displayWindow(), website ? "displaymode-webpage-notice" : "displaymode-template-notice");
        // Content still shows over it.
        load(2);
        QCOMPARE(content().size(), 1);
        // init() does not touch this setting, so web pages are switched on again here. The added
        // template is removed for the same reason.
        WebViews::forceForTests(1);
        QVERIFY(SqlTest::exec("DELETE FROM templates WHERE template_id=9"));
    }

    // ---- the product content layer ----

    void contentAndMenu()
    {
        LogCapture log;
        startDisplay();
        load(1);
        QCOMPARE(content().size(), 1);
        QCOMPARE(content().first()->property("product_id").toInt(), 1);
        // The default content time in milliseconds, taken over from the settings when the content
        // is created.
        QCOMPARE(content().first()->property("timeoutTimer").toInt(), 5000);
        // its time running out (a slow machine) would show the next product
        QMetaObject::invokeMethod(content().first(), "cancelCountdown");
        QCOMPARE(rightMenu().size(), 1);
        QCOMPARE(rightMenu().first()->property("prodid").toInt(), 1);

        // A second product: its own entry, the content stays.
        load(2);
        QCOMPARE(content().first()->property("product_id").toInt(), 1);
        // While a product shows, another pick-up does not replace it. The busy message names the
        // product on display, and the new one gets only a menu entry.
        QVERIFY(log.messages().join('\n').contains("Ravel Template Busy: 1"));
        QCOMPARE(rightMenu().size(), 2);

        // Put back and picked up again: the entry fades, then revives.
        putBack(2);
        // An entry put back is not removed at once: its own timer runs first. A new pick-up within
        // that time stops the timer and keeps the entry, so product 2 is not listed twice.
        QObject *countdown = timerIn(rightMenu().at(1));
        QVERIFY(countdown->property("running").toBool());
        load(2);
        QVERIFY(!countdown->property("running").toBool());
        QCOMPARE(rightMenu().size(), 2);
        load(3);
        QCOMPARE(rightMenu().size(), 3);
        // The menu takes its default width of 200 from the content area. The width is waited for,
        // as it may not have its final value at once.
        QTRY_COMPARE(inDisplayItem("raveltemplateloader")->width(), displayPage()->width() - 200);
        ShellFixture::shoot(displayWindow(), "displaymode-content-menu", ShellFixture::Still);

        // A close shows the last other product of the menu.
        QMetaObject::invokeMethod(content().first(), "close");
        settle();
        QCOMPARE(content().size(), 1);
        // The menu holds 1, 2 and 3, and product 1 is being closed. The last entry that is not the
        // closed product is 3, so that one follows and not 2.
        QCOMPARE(content().first()->property("product_id").toInt(), 3);

        // A tap on an entry replaces the content.
        QVariant ignored;
        // Unlike load(), this call replaces content that is still showing: product 1 takes over
        // from 3. settle() then has to run, or the old item could still be counted.
        QMetaObject::invokeMethod(inDisplay("ravellayer"), "newLoadProduct", Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, 1));
        settle();
        QCOMPARE(content().size(), 1);
        QCOMPARE(content().first()->property("product_id").toInt(), 1);
    }

    // The product's picture in a template zone, whatever the file holds,
    // costs the process little and a camera's photo shows.
    void pictureCost_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("photo"); // false: a placeholder shows
        QTest::addColumn<int>("budgetMb"); // 0: measured only
        // Decoded in full at 4 bytes a pixel, 60,000 x 60,000 would take about 14.4 GB. The limit
        // of 64 MB therefore holds only if the claimed size is refused before memory is set aside
        // for it.
        QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << false << 64;
        QTest::newRow("24 MP progressive photo") << "photo24.jpg" << true << 0;
        QTest::newRow("12 MP baseline photo") << "photo12.jpg" << true << 0;
        QTest::newRow("12 MP progressive photo") << "photo12p.jpg" << true << 0;
    }

    void pictureCost()
    {
        QFETCH(QString, file);
        QFETCH(bool, photo);
        QFETCH(int, budgetMb);
        // Static, so all rows share one directory that lasts until the program ends.
        static QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CraftedPictures::storePicture(dir.path(), file);
        QVERIFY(!path.isEmpty());
        QVERIFY(SqlTest::exec("UPDATE products SET image = ? WHERE product_id = 1", {QUrl::fromLocalFile(path).toString()}));
        const QString withPicture = QStringLiteral(
            "{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\","
            "\"zones\":[{\"type\":\"prodimage\",\"x\":0,\"y\":0,\"width\":600,\"height\":400}]}}");
        QVERIFY(SqlTest::exec("UPDATE templates SET json = ? WHERE template_id = 1", {withPicture}));
        // the display itself first: what the picture costs is measured
        QVERIFY(startDisplay());
        settle();
        // Done once the display has settled, so its own start-up does not count. The peak has to
        // be reset as well, because an earlier, larger peak would hide or inflate the growth.
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        load(1);
        QCOMPARE(content().size(), 1);
        QMetaObject::invokeMethod(content().first(), "cancelCountdown");
        QQuickItem *picture = nullptr;
        // The search repeats until the zone has created its image. It accepts only an image whose
        // source goes through the program's own provider, so a zone that opened the file directly
        // would not be found.
        QTRY_VERIFY_WITH_TIMEOUT((picture = [this]() -> QQuickItem * {
                                      for (QQuickItem *i : content().first()->findChildren<QQuickItem *>())
                                          if (i->inherits("QQuickImage")
                                              && i->property("source").toString().startsWith("image://ravel/"))
                                              return i;
                                      return nullptr;
                                  }()),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, 120000); // Image.Ready
        // From the level before loading to the highest point during it, so memory used briefly
        // while decoding counts too. The division turns KB into whole MB and rounds down.
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        qInfo("%s: peak grew %lld MB", qPrintable(file), grewMb);
        const QSize decoded(picture->property("implicitWidth").toInt(), picture->property("implicitHeight").toInt());
        // Neither side may exceed 1280, even for the photos of 12 and 24 megapixels, so pictures
        // are scaled down before they reach the window.
        QVERIFY(decoded.width() > 0 && decoded.width() <= 1280 && decoded.height() <= 1280);
        if (photo) // the photo's own shape, not a square placeholder
            QVERIFY2(decoded.width() != decoded.height(), qPrintable(QStringLiteral("%1 x %2").arg(decoded.width()).arg(decoded.height())));
        if (budgetMb > 0)
            QVERIFY2(grewMb < budgetMb, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
        // The template and the product are rewritten for each row. Later tests expect the original
        // text zone and a product without a picture.
        QVERIFY(SqlTest::exec("UPDATE templates SET json = ? WHERE template_id = 1", {doc("Welcome to the shop")}));
        QVERIFY(SqlTest::exec("UPDATE products SET image = '' WHERE product_id = 1"));
    }

    // "Tag": held content stays; putting it back starts its countdown.
    void tagTimeout()
    {
        dm()->setContenttimeout(QStringLiteral("Tag"));
        dm()->setContenttimeoutms(7000);
        startDisplay();
        load(4);
        QQuickItem *shownContent = content().first();
        // Content is still created with its time of 7000, but the countdown is off while the
        // product is held. Putting the product back only has to switch it on.
        QCOMPARE(shownContent->property("timeoutEnabled").toBool(), false);
        QCOMPARE(shownContent->property("timeoutTimer").toInt(), 7000);
        putBack(4);
        QCOMPARE(shownContent->property("timeoutEnabled").toBool(), true);
        QVERIFY(timerIn(rightMenu().first())->property("running").toBool());

        // The last entry's end clears the content before the menu leaves.
        QMetaObject::invokeMethod(timerIn(rightMenu().first()), "triggered");
        settle();
        QTRY_COMPARE(content().size(), 0);
    }

    // With the menu off nothing is listed and a close finds no next product.
    void menuOff()
    {
        dm()->setMenuactive(false);
        startDisplay();
        // Two products are loaded so that a next one would exist. With the menu off the second is
        // not remembered, so closing the first leaves the display empty.
        load(1);
        load(2);
        QCOMPARE(rightMenu().size(), 0);
        QTRY_COMPARE(inDisplayItem("raveltemplateloader")->width(), displayPage()->width());
        QMetaObject::invokeMethod(content().first(), "close");
        settle();
        QCOMPARE(content().size(), 0);
    }

    // Destroying the page stops the content's videos (its state "STOP").
    void closingStopsTheContent()
    {
        startDisplay();
        load(1);
        // Closing may delete the content. The guarded pointer allows for that, and content that is
        // still there must have reached the state that stops its videos.
        QPointer<QQuickItem> shownContent = content().first();
        displayWindow()->close();
        QCoreApplication::processEvents();
        QVERIFY(!shownContent || shownContent->property("state").toString() == "STOP");
    }

    // ---- the hidden corner ----

    void keypad_data()
    {
        // In "keys" a digit presses that key, S presses submit and R presses reset. "display" is
        // the text the keypad shows after the last key.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("right code") << "1234" << "1234S" << "Correct Code" << true;
        // The entry holds four digits. A fifth neither shows nor pushes out an earlier one, so
        // "12345" leaves 1234, which the next row then submits with success.
        QTest::newRow("fifth digit ignored") << "1234" << "12345" << "****" << false;
        QTest::newRow("fifth digit, then submit") << "1234" << "12345S" << "Correct Code" << true;
        QTest::newRow("short entry") << "1234" << "123S" << "Incorrect Code" << false;
        QTest::newRow("wrong code") << "1234" << "4321S" << "Incorrect Code" << false;
        // The message of a refused entry is not part of the next one: after "9S" the digit 1
        // starts afresh and shows a single star.
        QTest::newRow("after a wrong code one star") << "1234" << "9S1" << "*" << false;
        QTest::newRow("reset") << "1234" << "12R" << "Enter Code" << false;
        // With no code stored, an empty entry would equal it in a plain comparison. The keypad
        // must still refuse, or anyone could unlock it by pressing submit.
        QTest::newRow("no code stored") << "" << "S" << "Incorrect Code" << false;
        QTest::newRow("no code stored, digits") << "" << "0000S" << "Incorrect Code" << false;
        // Only a stored code of exactly four digits can unlock. "123" is refused even when it is
        // typed exactly, and "12345" is not matched by its first four digits.
        QTest::newRow("three-digit code") << "123" << "123S" << "Incorrect Code" << false;
        QTest::newRow("five-digit code") << "12345" << "1234S" << "Incorrect Code" << false;
        // A letter in the stored code must not be read as 0, which would let 1204 open "12a4".
        QTest::newRow("code with a letter") << "12a4" << "1204S" << "Incorrect Code" << false;
    }
    void keypad()
    {
        QFETCH(QString, code);
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(bool, unlocked);
        dm()->setKeypadcode(code);
        startDisplay();
        QObject *corner = inDisplay("settingssection");
        // The mouse area's signal carries an event, so the argument's type has to be named for the
        // call to match. The forward declaration at the top is enough for a null pointer, and the
        // handler has to work without using the event.
        QMetaObject::invokeMethod(inDisplay("settingsiconarea"), "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        QCOMPARE(corner->property("state").toString(), QString("PASSWORD"));
        QVERIFY(inDisplay("keypadtimer")->property("running").toBool());
        for (const QChar key : keys) {
            const QString name = key == 'S' ? "keySubmit" : key == 'R' ? "keyReset" : QString("key") + key;
            QMetaObject::invokeMethod(inDisplay(name), "clicked");
        }
        QCOMPARE(inDisplay("keypaddisplay")->property("text").toString(), display);
        QCOMPARE(corner->property("state").toString(), QString(unlocked ? "SETTINGS" : "PASSWORD"));
        // The timer closes an unfinished keypad. It keeps running after a wrong code but must stop
        // on success, or the settings would vanish while in use.
        QCOMPARE(inDisplay("keypadtimer")->property("running").toBool(), !unlocked);
        if (unlocked) {
            QVERIFY(shown(inDisplay("settingsoptions")));
            QVERIFY(!shown(inDisplay("nextstartquestion")));
        }
    }

    void keypadTimesOutAndStatsToggle()
    {
        startDisplay();
        QObject *corner = inDisplay("settingssection");
        corner->setProperty("state", "PASSWORD");
        // Lets the time run out at once instead of waiting for it.
        QMetaObject::invokeMethod(inDisplay("keypadtimer"), "triggered");
        QCOMPARE(corner->property("state").toString(), QString("DISABLED"));
        QVERIFY(!shown(corner));

        // Started from the page: the stats button works without the code.
        corner->setProperty("state", "PASSWORD");
        QVERIFY(shown(inDisplay("statsbutton")));
        QVERIFY(!shown(inDisplay("statspanel")));
        QMetaObject::invokeMethod(inDisplay("statsbuttonarea"), "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        QCOMPARE(corner->property("state").toString(), QString("DISABLED"));
        QVERIFY(shown(inDisplay("statspanel")));

        // The reset button shows while an interaction is logged.
        stats()->setMaxInteractions(3);
        QObject *reset = inDisplay("resetlivestats");
        QVERIFY(reset);
        QVERIFY(shown(reset));
        ShellFixture::click(reset);
        QCOMPARE(stats()->maxInteractions(), 0);
        QVERIFY(!shown(reset));
        corner->setProperty("state", "SETTINGS");
        ShellFixture::shoot(displayWindow(), "displaymode-corner");
    }

    // "Yes" closes the page's display window: the closing steps run once.
    void leaveThroughTheKeypad()
    {
        connectReader();
        dm()->setKeypadcode(QStringLiteral("2468"));
        startDisplay();
        ReaderSim::deliver();
        QTRY_VERIFY(f.reader()->polling());
        QObject *corner = inDisplay("settingssection");
        corner->setProperty("state", "PASSWORD");
        // The digits of the stored code 2468 are pressed in order. The keys belong to the display
        // page and work whether or not a reader is connected.
        for (const char *key : {"key2", "key4", "key6", "key8", "keySubmit"})
            QMetaObject::invokeMethod(inDisplay(key), "clicked");
        QCOMPARE(corner->property("state").toString(), QString("SETTINGS"));
        QMetaObject::invokeMethod(inDisplay("exityes"), "clicked");
        QCoreApplication::processEvents();
        ReaderSim::deliver();
        QVERIFY(!displayWindow()->isVisible());
        QVERIFY(!displayPage());
        QVERIFY(!f.reader()->logging());
        QTRY_VERIFY(!f.reader()->polling());
        // "Yes" and the closing of the window it causes could each start the closing steps. A
        // count of 1 shows that they run only once.
        QCOMPARE(syncPosts(), 1);
    }

    // Started in display mode: the next start can be chosen, and "Yes"
    // quits without a sync.
    void startedInDisplayModeQuits()
    {
        // The two settings differ by a few letters. "Started" says how this run began and decides
        // what the corner offers, while "start" is the choice for the next run.
        f.settings()->setStartedindisplaymode(true);
        f.settings()->setStartindisplaymode(true);
        QVariant ignored;
        QMetaObject::invokeMethod(f.window(), "startDisplayMode", Q_RETURN_ARG(QVariant, ignored));
        QCoreApplication::processEvents();
        auto *loader = f.named("displaymodeloader");
        auto *display = qvariant_cast<QQuickItem *>(loader->property("item"));
        QVERIFY(display);
        QObject *corner = ShellFixture::find(display, "settingssection");
        corner->setProperty("state", "PASSWORD");
        // In this mode the statistics are not offered before the code is entered, unlike in a
        // display started from the settings page.
        QVERIFY(!shown(ShellFixture::find(display, "statsbutton")));
        corner->setProperty("state", "SETTINGS");
        QVERIFY(shown(ShellFixture::find(display, "nextstartquestion")));
        QMetaObject::invokeMethod(ShellFixture::find(display, "nextregular"), "clicked");
        QVERIFY(!f.settings()->startindisplaymode());
        // Checked in the store as well, since the choice matters only after the program has ended.
        QCOMPARE(SettingsStore::read("startindisplaymode").toBool(), false);
        QCOMPARE(ShellFixture::find(display, "nextregular")->property("color").value<QColor>(), QColor("green"));

        // The quit is caught here instead of ending the test run.
        QObject::disconnect(f.engine(), &QQmlEngine::quit, nullptr, nullptr);
        // The spy is created after the disconnect, which removes every receiver of the signal and
        // would have removed the spy too.
        QSignalSpy quit(f.engine(), &QQmlEngine::quit);
        QMetaObject::invokeMethod(ShellFixture::find(display, "exityes"), "clicked");
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 1);
        QVERIFY(!loader->property("item").value<QObject *>());
        QVERIFY(!f.reader()->logging());
        QCOMPARE(syncPosts(), 0);
        // init() resets this one too. The other setting was already changed by the click on
        // "nextregular".
        f.settings()->setStartedindisplaymode(false);
    }

    // A standalone display window ends polling and logging and syncs once
    // when it closes.
    void standaloneWindows_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("windowed") << "qrc:/UI/desktop/mainDisplayMode.qml";
        QTest::newRow("full screen") << "qrc:/UI/desktop/mainDisplayModeFullscreen.qml";
    }
    void standaloneWindows()
    {
        QFETCH(QString, document);
        connectReader();
        // There is no Start button here to switch logging on, so the test does it and can then see
        // that closing switches it off.
        f.reader()->setLogging(true);
        QQmlComponent component(f.engine(), QUrl(document));
        // A created root object belongs to the caller. The pointer is declared after the
        // component, so the window is destroyed before it.
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        ReaderSim::deliver();
        // Nothing but the creation of the window has asked for polling, so the window has to start
        // it by itself.
        QTRY_VERIFY(f.reader()->polling());
        qobject_cast<QQuickWindow *>(window.get())->close();
        QCoreApplication::processEvents();
        ReaderSim::deliver();
        QVERIFY(!f.reader()->logging());
        QTRY_VERIFY(!f.reader()->polling());
        QCOMPARE(syncPosts(), 1);
    }

    // ---- timing calibration ----

    void calibration()
    {
        connectReader();
        dm()->setTrigger(QStringLiteral("On Pickup"));
        dm()->setTriggertiming(QStringLiteral("Dynamic"));
        openSettings();
        ShellFixture::click(page("setuptiming"));
        QVERIFY(shown(page("timingcalibrationpopup")));
        // No timing has been measured in the cleared settings, so the popup says so before the
        // first calibration.
        QVERIFY(shown(page("nocalibration")));
        QObject *button = page("calibratebutton");
        QCOMPARE(button->property("text").toString(), QString("Calibrate"));
        ShellFixture::click(button);
        ReaderSim::deliver();
        QTRY_VERIFY(f.reader()->polling());
        QCOMPARE(button->property("text").toString(), QString("Cancel Calibration"));
        QVERIFY(shown(page("calibrating")));
        QCOMPARE(page("calibratingtext")->property("text").toString(), QString("Calibrating (60 seconds remaining)"));
        QObject *timer = page("caltimer");
        QVERIFY(timer->property("running").toBool());
        ShellFixture::shoot(f.window(), "displaymode-calibration");
        // The countdown starts at 60, and each tick takes one off, so 60 ticks bring it to 0 with
        // the reader still polling. Only the tick that finds 0 ends the calibration, which makes
        // 61 ticks in all.
        for (int i = 0; i < 60; ++i)
            QMetaObject::invokeMethod(timer, "triggered");
        QCOMPARE(page("timingcalibrationpopup")->property("countdowntimer").toInt(), 0);
        QVERIFY(f.reader()->polling());
        QMetaObject::invokeMethod(timer, "triggered"); // the last tick ends polling
        ReaderSim::deliver();
        QTRY_VERIFY(!f.reader()->polling());
        QVERIFY(!timer->property("running").toBool());
    }

    // A countdown that runs out while the page's display runs leaves the
    // display's polling and logging running.
    void calibrationLeavesARunningDisplay()
    {
        connectReader();
        dm()->setTrigger(QStringLiteral("On Pickup"));
        dm()->setTriggertiming(QStringLiteral("Dynamic"));
        // The display is started first, so polling and logging belong to it before the calibration
        // begins.
        startDisplay();
        ReaderSim::deliver();
        QTRY_VERIFY(f.reader()->polling());
        ShellFixture::click(page("setuptiming"));
        QObject *timer = page("caltimer");
        QObject *popup = page("timingcalibrationpopup");
        // With the countdown at 0 the next tick is the last one, so the end is reached without 60
        // ticks.
        popup->setProperty("countdowntimer", 0);
        timer->setProperty("running", true);
        QMetaObject::invokeMethod(timer, "triggered");
        ReaderSim::deliver();
        QVERIFY(f.reader()->polling());
        // The calibration uses the same reader as the display. Ending its polling without regard
        // to the display would leave the window open but blind to pick-ups.
        QVERIFY(f.reader()->logging());
        // and cancelling a calibration leaves it too
        ShellFixture::click(page("calibratebutton"));
        ReaderSim::deliver();
        QVERIFY(f.reader()->polling());
        displayWindow()->close();
    }
};

// The moc output is included below because classes with Q_OBJECT are defined in this source file
// and not in a header. Without it their slots and meta-objects would be missing at link time.
RAVEL_TEST_MAIN(TestDisplayPages)
#include "tst_displaypages.moc"
