// The custom product field pages in the desktop main window against the
// local Ravel server: the field list, the field form and its copy, the field
// details page with its value popup (text, image and video fields, uploads),
// and, in a small stand-in of the product form, the value editor, the custom
// field selector and the price group editor; then the category, brand and
// manufacturer pickers. Screenshots go to the test's screenshots folder and
// to RAVEL_SCREENSHOT_DIR when set.

#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/products/productprices.h"
#include "models/products/productsql.h"
#include "shellfixture.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

using SqlTest::exec;
using SqlTest::scalar;

namespace {
// Gathers the QML warnings that name one of the documents below. It is created in initTestCase()
// after f.setUp() and before the login, so warnings from the first load of the main window count
// too; they fall to the first test's cleanup(). When initTestCase() skips, it stays empty and its
// reset() does nothing.
std::unique_ptr<LogCapture> g_qmlWarnings;

// File names the log filter looks for. A warning that names none of them fails no test, so a newly
// covered document has to be added here as well. HostForm.qml is the test's own page around the
// editors and the selector, and is held to the same rule.
const QStringList kDocuments{"PageProductFieldsHome.qml",         "PageProductFieldsDetails.qml",
                             "FormProductField.qml",              "FormProductFieldValue.qml",
                             "ElementProductCustomFieldEdit.qml", "ElementProductCustomFieldSelect.qml",
                             "ElementProductPriceGroupsEdit.qml",  "ElementBrandPicker.qml",
                             "ElementCategoryPicker.qml",         "ElementManufacturerPicker.qml",
                             "HostForm.qml"};

// Compared word for word with the alert on two screens, the value popup in valueUploads() and the
// value editor in editorRefusals(), so both must show the same text.
const QString kRefused = QStringLiteral("The file could not be uploaded to the server, the value was not saved");
// Expected from the details page when it was opened with an id that is not stored, and from the
// value editor when its productfield_id is 0.
const QString kNoField = QStringLiteral("This field is not stored, so no value can be saved for it");

// A null object counts as not visible, so a check that a control is hidden also holds when the
// name was not found; control() and in() log the name in that case. For a Quick item the property
// is the effective one: it is also false while a parent item is hidden.
bool visible(QObject *o)
{
    return o && o->property("visible").toBool();
}
} // namespace

// The tests share one server, one local database and one logged-in main window, and what a test
// stores stays there for the next ones. So each test uses titles of its own and takes row counts
// just before the step it checks. Qt Test runs the slots in the order they are declared, with
// init() and cleanup() around each data row. Ids of rows written locally can change in a sync,
// which is why the tests read them again by title after syncNow().
class TestProductFieldPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order: the fixture goes first, then this server object, and
    // the temporary folder the server was started in goes last.
    DevServerProcess m_server;
    ShellFixture f;
    // The live product with the lowest id, read once after the first sync; 0 until then. The host
    // form is opened on it, and editorSavesAndSelectsTheSavedValue() counts its links.
    int m_product = 0;

    // Asked of the settings at each call instead of being kept. The first use is in
    // initTestCase(), after f.setUp().
    RavelSyncController *sync() const { return f.settings()->synccontroller(); }

    // All four signs must be quiet at the same moment. One alone is not enough, because a loading
    // message, the controller's work and the settings' sync and wait flags are set separately.
    bool idle() const
    {
        return f.loadingMessage().isEmpty() && !sync()->processing() && !f.settings()->isSyncing()
               && !f.settings()->isWaiting();
    }
    // Returns at once when everything is already quiet, so it belongs after the click or call that
    // starts the work. A timeout after 90 seconds gives false, which the callers turn into a
    // failure with QVERIFY.
    bool waitIdle() { return QTest::qWaitFor([&] { return idle(); }, 90000); }

    // Uploads local changes and takes the server's answer. True needs three things in this order:
    // the end signal within 90 seconds, success reported by the controller, and a quiet program.
    // Ids read before the call may be out of date afterwards.
    bool syncNow()
    {
        // The spy has to exist before the operation starts. Its wait() counts only signals that
        // arrive while it is waiting.
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        sync()->performOperation("syncupload");
        return done.wait(90000) && sync()->lastOperationSucceeded() && waitIdle();
    }

    // The name goes in as the page's objectName and is then compared with the name of the current
    // page. A document that failed to load, or another page on top, therefore gives null, and a
    // QVERIFY around the push fails right there.
    QQuickItem *pushPage(const QUrl &url, const QString &name, const QVariantMap &properties = {})
    {
        QVariantMap props = properties;
        props.insert("objectName", name);
        f.push(url, props);
        return f.currentName() == name ? f.current() : nullptr;
    }
    // The page is named after its file: "PageProductFieldsHome.qml" becomes
    // "PageProductFieldsHome", the name the tests later compare with f.currentName().
    QQuickItem *pushDesktop(const QString &file, const QVariantMap &properties = {})
    {
        return pushPage(QUrl("qrc:/UI/desktop/" + file), QFileInfo(file).baseName(), properties);
    }
    // This page is read from the test's source folder and not from the program's resources. The
    // page object is itself a ProductModel, so the tests can save it as a product and ask it for
    // its custom fields.
    QQuickItem *pushHost()
    {
        return pushPage(QUrl::fromLocalFile(QFINDTESTDATA("productfieldpages/HostForm.qml")), "HostForm",
                        {{"product_id", m_product}});
    }

    // Searches the current page anew at each call, so after a push or a pop the same name can mean
    // another control. A pointer kept from an earlier page must not be used for the new one. A
    // missing name is logged and gives null.
    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }
    // Searches below one element instead of the whole page. The host form holds several editors
    // with equal names inside, for example a "createnewbutton" in both the value editor and the
    // price group editor, and only the root tells them apart.
    static QObject *in(QObject *root, const QString &name)
    {
        QObject *o = ShellFixture::find(qobject_cast<QQuickItem *>(root), name);
        if (!o)
            qWarning() << "no" << name << "in" << root;
        return o;
    }
    // An empty string means that no message is up, or that the page has no alert.
    QString alertText() { return control("alert") ? control("alert")->property("message").toString() : QString(); }
    // An empty message closes the alert, which fieldFormSaves() checks. Tests that provoke several
    // refusals call this in between, so that the next message they read comes from the next step.
    void dismissAlert()
    {
        if (QObject *a = control("alert"))
            a->setProperty("message", QString());
    }

    // Calls a function written in QML. Such functions are known to the meta-object system with
    // QVariant arguments and a QVariant result, and the number of arguments must match, hence one
    // branch per count. The list may hold three arguments at most. An unknown function is logged
    // and gives an invalid result.
    static QVariant call(QObject *target, const char *function, const QVariantList &args = {})
    {
        QVariant result;
        bool ok = false;
        switch (args.size()) {
        case 0:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result));
            break;
        case 1:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]));
            break;
        case 2:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]),
                                           Q_ARG(QVariant, args[1]));
            break;
        default:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]),
                                           Q_ARG(QVariant, args[1]), Q_ARG(QVariant, args[2]));
        }
        if (!ok)
            qWarning() << "no function" << function << "on" << target;
        // Handles what the call left in the event queue before the caller looks at the page.
        QCoreApplication::processEvents();
        return result;
    }
    // Emits the table's own signal, as a user's choice of a row would; rows count from 0. A failed
    // QVERIFY here leaves only this helper: the test is marked as failed, but its next line still
    // runs.
    static void activate(QObject *table, int row)
    {
        QVERIFY(table);
        QVERIFY(QMetaObject::invokeMethod(table, "activated", Q_ARG(int, row)));
        QCoreApplication::processEvents();
    }

    // Rows of this test's fields, by title.
    static int fieldId(const QString &title)
    {
        // Gives 0 when there is no such title. Tests rely on that to ask whether a field exists,
        // for example that the old title is gone after a rename.
        return scalar("SELECT productfield_id FROM productfields WHERE title=?", {title}).toInt();
    }
    // When the same text was stored twice for a field, the row with the highest id is taken.
    static int valueId(int field, const QString &value)
    {
        return scalar("SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=? AND value=? "
                      "ORDER BY productfieldvalue_id DESC",
                      {field, value})
            .toInt();
    }
    // Deleted values (status 1) are counted as well, since the query has no filter on the status.
    static int valueCount(int field)
    {
        return scalar("SELECT COUNT(*) FROM productfieldvalues WHERE productfield_id=?", {field}).toInt();
    }
    // Rows written here as the program writes them, so that the next sync
    // takes them to the server.
    int addField(const QString &title, const QString &type)
    {
        const QString now = ProductSql::now();
        exec("INSERT INTO productfields (title, type, editable, created, createdby, modified, modifiedby) "
             "VALUES (?, ?, 1, ?, ?, ?, ?)",
             {title, type, now, f.settings()->user_id(), now, f.settings()->user_id()});
        // This is the local id. It serves as long as no sync runs; after syncNow() it has to be
        // read again with fieldId().
        return fieldId(title);
    }
    // The creation time can be set apart from the time of change, which stays at the present.
    // editorSelectsTheEditedValueNotTheNewest() uses this to store one value as older than the
    // other.
    int addValue(int field, const QString &value, const QString &icon = QString(), QString created = QString())
    {
        const QString now = ProductSql::now();
        if (created.isEmpty())
            created = now;
        exec("INSERT INTO productfieldvalues (productfield_id, value, icon, created, createdby, modified, modifiedby, "
             "status) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
             {field, value, icon, created, f.settings()->user_id(), now, f.settings()->user_id()});
        return valueId(field, value);
    }
    static QVariantMap valueRow(QObject *values, int row)
    {
        return qobject_cast<ProductCustomFieldValuesModel *>(values)->get(row);
    }
    // Reads the field as the host form holds it in memory, so a pick in a selector can be seen
    // here before the product is saved.
    static QVariantMap fieldRow(QObject *host, int productfield_id)
    {
        return qobject_cast<ProductModel *>(host)->customfields()->getField(productfield_id);
    }

    // A picture of this size in the test's folder, as a "file:" address.
    QString picture(const QString &name, int w, int h, QColor colour = Qt::darkCyan)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.path() + "/" + name;
        // The suffix of the name decides the picture format, so callers pass names such as
        // "badge.png".
        image.save(path);
        return QUrl::fromLocalFile(path).toString();
    }
    // A picture in the local media folder, as its "ravel://" reference.
    static QString cachedPicture(const QString &name, QColor colour)
    {
        // The file path and the returned reference end in the same "productfieldvalues/source/"
        // part. That is what lets the reference find this file without an upload having taken
        // place.
        const QString path = MediaPath::root() + "productfieldvalues/source/" + name;
        // Saving an image does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(colour);
        // Paints a white disc of radius 30 around the centre (80, 50), so that the picture can be
        // told from a plain area in a screenshot. On the middle line x = 109 is white (29 * 29 =
        // 841), while x = 110 is not (30 * 30 = 900).
        for (int x = 0; x < 160; ++x)
            for (int y = 0; y < 100; ++y)
                if ((x - 80) * (x - 80) + (y - 50) * (y - 50) < 900)
                    image.setPixelColor(x, y, Qt::white);
        image.save(path);
        return "ravel://productfieldvalues/source/" + name;
    }

    // Waits until the window is on screen and the page stack has ended its transition; otherwise
    // the picture could show two pages halfway through their change.
    void shoot(const QString &name)
    {
        QQuickWindow *window = f.window();
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!f.stack()->property("busy").toBool());
        ShellFixture::shoot(window, name, ShellFixture::Still);
    }

    // Writes the right to the settings store. A test that lowers it does so before it pushes the
    // pages it looks at, and home() sets it back to "write", so the next test is not affected.
    void setProductsRight(const QString &level)
    {
        QSettings st("Merovant", "Ravel");
        st.setValue("permissions/products", level);
        st.sync();
    }

    // Brings a fresh installation to the home screen: login, first time setup with location and
    // device name, home. The device id and the server address are written both to the stored
    // settings and to the running settings object, and before the main window loads, since the
    // first page is expected to be the login. Each step waits for its page and for quiet.
    void logInAndSetUp()
    {
        QSettings st("Merovant", "Ravel");
        st.remove("permissions");
        st.setValue("device_id", 0);
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
        f.settings()->setDevice_id(0);
        f.settings()->setLocation_id(0);
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setMultipartsync(true);
        QVERIFY(f.loadMain());
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
        f.inPage("username")->setProperty("text", DevServerProcess::AdminUser);
        f.inPage("password")->setProperty("text", DevServerProcess::AdminPassword);
        f.click(f.inPage("loginbutton"));
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() == "FirstTimeSetup" && idle(); }, 90000));
        QObject *combo = f.inPage("locationcombo");
        QVERIFY(combo);
        // The locations come in after the page is shown, so row 0 cannot be chosen right away.
        QTRY_VERIFY(combo->property("count").toInt() >= 1);
        // A change of a combo box's index from code does not emit this signal, so it is sent by
        // hand to run what a user's choice would run.
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0));
        f.inPage("devicename")->setProperty("text", "Fields PC");
        f.click(f.inPage("savebutton"));
        QVERIFY(QTest::qWaitFor([&] { return f.currentName() == "PageHomeScreen" && idle(); }, 90000));
    }

    // Puts back the state each test starts from: only the first page on the stack, no loading
    // message, the write right and the valid password. It runs before and after each test, so a
    // test that stopped at a failed check between two changes leaves nothing behind for the next
    // one. Waiting comes first, so that no page is removed while a save or a sync is still
    // running.
    void home()
    {
        QVERIFY(waitIdle());
        QVariant result;
        while (f.depth() > 1) {
            QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            QCoreApplication::processEvents();
        }
        f.named("loading")->setProperty("message", QString());
        setProductsRight("write");
        // Tests that provoke a refused upload switch to a wrong password for a moment.
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

private slots:
    // The order matters: the server must run before the login needs it, the database must exist
    // before the main window opens, and the demo products are there only after the first sync.
    // Only then can a product be chosen. A skip here skips all the tests.
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
        // Twenty seconds per request stay well below the 90 seconds that the waits allow, so a
        // request without an answer ends while a test is still waiting for it.
        sync()->setRequestTimeout(20000);
        logInAndSetUp();
        f.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        m_product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        QVERIFY(m_product > 0);
    }

    void init() { home(); }

    // The pages are removed before the warnings are taken, so what a page logs while it is closed
    // counts against the test that opened it. One warning is enough to fail a test in which all
    // other checks passed.
    void cleanup()
    {
        home();
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The window is closed while the capture still exists. What is logged at this point is dropped
    // with it and fails nothing.
    void cleanupTestCase()
    {
        f.closeMain();
        g_qmlWarnings.reset();
    }

    // ---- the field list ----

    void homeListsSearchesAndOpens()
    {
        addField("Lens Finish", "text");
        addField("Temple Logo", "image");
        QVERIFY(syncNow());
        // Read after the sync, because the field may have received a new id there.
        const int finish = fieldId("Lens Finish");
        QVERIFY(pushDesktop("PageProductFieldsHome.qml"));
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Custom Product Fields"));
        QObject *table = control("pagetable");
        QObject *box = control("searchbox");
        // Counted from the table instead of written as a number, since the database may hold more
        // fields than the two added here.
        const int all = scalar("SELECT COUNT(*) FROM productfields").toInt();
        QCOMPARE(table->property("rowCount").toInt(), all);

        // a text is matched anywhere in the title, without regard to case;
        // its wildcard characters are plain text
        const QList<QPair<QString, int>> searches{
            {"finish", 1}, {"Temple", 1}, {"%", 0}, {"_", 0}, {"e", -1}, {"", all}};
        // An expected count of -1 stands for "count it with LIKE", which suits the letter "e",
        // found in many titles. "finish" and "Temple" match one title each only because this test
        // runs early: "Arm Finish" and "Temple Tip" are added by later tests.
        for (const auto &s : searches) {
            box->setProperty("text", s.first);
            QCoreApplication::processEvents();
            const int expected = s.second >= 0 ? s.second
                                               : scalar("SELECT COUNT(*) FROM productfields WHERE title LIKE '%e%'")
                                                     .toInt();
            QVERIFY2(table->property("rowCount").toInt() == expected, qPrintable(s.first));
        }
        box->setProperty("text", "finish");
        f.click(control("clearbutton"));
        QCOMPARE(box->property("text").toString(), QString());
        QCOMPARE(table->property("rowCount").toInt(), all);

        // a row opens the field of that row, not the field with the row's number
        box->setProperty("text", "Lens");
        activate(table, 0);
        QCOMPARE(f.currentName(), QString("PageProductFieldsDetails"));
        QCOMPARE(f.current()->property("productfield_id").toInt(), finish);
        QCOMPARE(f.current()->property("title").toString(), QString("Lens Finish"));
    }

    // The save runs a sync and then takes the form off the stack. The list underneath is the page
    // opened before, so the extra row shows that it reloads its data on return.
    void newFieldFromTheListIsListedOnReturn()
    {
        QVERIFY(pushDesktop("PageProductFieldsHome.qml"));
        QObject *table = control("pagetable");
        const int before = table->property("rowCount").toInt();
        f.click(control("createfieldbutton"));
        QCOMPARE(f.currentName(), QString("FormProductField"));
        QCOMPARE(f.current()->property("productfield_id").toInt(), 0);
        control("titlefield")->setProperty("text", "Bridge Width");
        f.click(control("savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(f.currentName(), QString("PageProductFieldsHome"));
        QCOMPARE(control("pagetable")->property("rowCount").toInt(), before + 1);
        QVERIFY(fieldId("Bridge Width") > 0);
    }

    // ---- the field form ----

    void fieldFormOpens_data()
    {
        QTest::addColumn<QString>("storedType");   // empty: a new field
        QTest::addColumn<QStringList>("crumbs");    // field title, last crumb
        QTest::addColumn<QString>("pagetitle");
        // Row 0 of the combo is text, 1 is image and 2 is video. The save tests choose the type by
        // the same numbers.
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<QString>("type");
        QTest::newRow("new field") << QString() << QStringList{"", "New Field"} << "New Field" << 0 << "text";
        QTest::newRow("image field") << "image" << QStringList{"Form Image", "Edit Field"} << "Modify Field" << 1
                                     << "image";
        QTest::newRow("video field") << "video" << QStringList{"Form Video", "Edit Field"} << "Modify Field" << 2
                                     << "video";
        // a type that is none of the three opens as "Text" and becomes "text"
        QTest::newRow("unknown type") << "swatch" << QStringList{"Form Swatch", "Edit Field"} << "Modify Field" << 0
                                      << "text";
    }

    void fieldFormOpens()
    {
        QFETCH(QString, storedType);
        QFETCH(QStringList, crumbs);
        QFETCH(QString, pagetitle);
        QFETCH(int, comboIndex);
        QFETCH(QString, type);
        // An id of 0 opens the form for a new field, with an empty title and without the field
        // crumb. The stored types get a field each, with no sync, since the form reads the local
        // row.
        const int id = storedType.isEmpty() ? 0 : addField(crumbs[0], storedType);
        QVERIFY(pushDesktop("FormProductField.qml", {{"productfield_id", id}}));
        QCOMPARE(f.current()->property("pagetitle").toString(), pagetitle);
        QCOMPARE(visible(control("fieldcrumb")), id != 0);
        if (id)
            QCOMPARE(control("fieldcrumb")->property("text").toString(), crumbs[0]);
        QCOMPARE(control("lastcrumb")->property("text").toString(), crumbs[1]);
        QCOMPARE(control("titlefield")->property("text").toString(), id ? crumbs[0] : QString());
        QCOMPARE(control("typecombo")->property("currentIndex").toInt(), comboIndex);
        QCOMPARE(f.current()->property("type").toString(), type);
    }

    void fieldFormSaves_data()
    {
        QTest::addColumn<QString>("title");       // the field opened; empty: a new one
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<QString>("refusal");     // empty: saved
        QTest::addColumn<QString>("storedType");
        QTest::newRow("new image field") << "" << "Frame Shape" << 1 << "" << "image";
        QTest::newRow("retitled and retyped") << "Rim Style" << "Rim Look" << 2 << "" << "video";
        // The check for a title in use must not count the field being edited, or it could not be
        // saved under its own name.
        QTest::newRow("own title kept") << "Hinge" << "Hinge" << 0 << "" << "text";
        QTest::newRow("empty title") << "" << "" << 0 << "Please specify a field name" << "";
        QTest::newRow("title of another field")
            << "" << "Lens Finish" << 0 << "A field with this name already exists, please enter a different title" << "";
    }

    void fieldFormSaves()
    {
        QFETCH(QString, title);
        QFETCH(QString, newTitle);
        QFETCH(int, comboIndex);
        QFETCH(QString, refusal);
        QFETCH(QString, storedType);
        // Makes sure that the title for the refusal row is taken, also when this test is run
        // alone.
        if (!fieldId("Lens Finish"))
            addField("Lens Finish", "text");
        if (!title.isEmpty())
            addField(title, "text");
        // Fields that earlier tests left only in the local database go to the server now.
        // Otherwise the sync that follows the save would take them along, and the server's count
        // would grow by more than the one field checked below.
        QVERIFY(syncNow());
        const int id = title.isEmpty() ? 0 : fieldId(title);
        const int fields = scalar("SELECT COUNT(*) FROM productfields").toInt();
        const int serverFields = m_server.rowCount("productfields");
        // The list is pushed under the form, because a successful save returns to the page below,
        // and that return is how the test recognises it. After a refusal the form must still be on
        // top.
        QVERIFY(pushDesktop("PageProductFieldsHome.qml"));
        QVERIFY(pushDesktop("FormProductField.qml", {{"productfield_id", id}}));
        control("titlefield")->setProperty("text", newTitle);
        control("typecombo")->setProperty("currentIndex", comboIndex);
        f.click(control("savebutton"));
        QVERIFY(waitIdle());
        if (!refusal.isEmpty()) {
            QCOMPARE(f.currentName(), QString("FormProductField"));
            QCOMPARE(alertText(), refusal);
            QVERIFY(visible(control("alert")));
            dismissAlert();
            QVERIFY(!visible(control("alert")));
            // The refused title must not have left a row behind.
            QCOMPARE(scalar("SELECT COUNT(*) FROM productfields").toInt(), fields);
            return;
        }
        QCOMPARE(f.currentName(), QString("PageProductFieldsHome"));
        QCOMPARE(scalar("SELECT type FROM productfields WHERE title=?", {newTitle}).toString(), storedType);
        // An edited field keeps its row, a new one adds a row. For "Rim Style" changed to "Rim
        // Look" the count stays the same, and for "Frame Shape" it rises by one.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfields").toInt(), fields + (id ? 0 : 1));
        // the sync took the field to the server
        QCOMPARE(m_server.rowCount("productfields"), serverFields + (id ? 0 : 1));
        if (id && title != newTitle)
            QCOMPARE(fieldId(title), 0);
    }

    // In this form the combo stays on row 0 although the field is an image field, while the type
    // property keeps the stored "image". FormProductField behaves differently: fieldFormOpens()
    // expects its combo on row 1 for the same type.
    void valueFormCopyKeepsTheStoredType()
    {
        const int id = addField("Copy Form Field", "image");
        QVERIFY(pushDesktop("FormProductFieldValue.qml", {{"productfield_id", id}}));
        QCOMPARE(control("typecombo")->property("currentIndex").toInt(), 0);
        QCOMPARE(f.current()->property("type").toString(), QString("image"));
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Modify Field"));
    }

    // Saving returns to the same details page, which has to read the field again: the crumb, the
    // title and the type change, and the picture column, hidden for a text field, appears because
    // the type is now "image".
    void detailsEditShowsTheChangedField()
    {
        addField("Arm Material", "text");
        QVERIFY(syncNow());
        const int id = fieldId("Arm Material");
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        QVERIFY(!visible(control("iconcolumn")));
        f.click(control("editbutton"));
        QCOMPARE(f.currentName(), QString("FormProductField"));
        QCOMPARE(f.current()->property("productfield_id").toInt(), id);
        control("titlefield")->setProperty("text", "Arm Finish");
        control("typecombo")->setProperty("currentIndex", 1);
        f.click(control("savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(f.currentName(), QString("PageProductFieldsDetails"));
        QCOMPARE(control("fieldcrumb")->property("text").toString(), QString("Arm Finish"));
        QCOMPARE(control("titlecontent")->property("fieldvalue").toString(), QString("Arm Finish"));
        QCOMPARE(control("typecontent")->property("fieldvalue").toString(), QString("image"));
        QVERIFY(visible(control("iconcolumn")));
    }

    // ---- the details page ----

    void detailsPerType_data()
    {
        // The label and the file filter are compared for all types, also where the file row is
        // hidden. Text fields and unknown types therefore pin the fallbacks "Image:" and the video
        // filter. A type that is none of the three shows neither a value field nor a file row.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("iconColumn");
        QTest::addColumn<bool>("fileRow");
        QTest::addColumn<bool>("previewBox");
        QTest::addColumn<bool>("valueField");
        QTest::addColumn<bool>("fileAddress");
        QTest::addColumn<QString>("fileLabel");
        QTest::addColumn<QString>("filter");
        QTest::newRow("text") << "text" << false << false << false << true << false << "Image:"
                              << "Video File (*.mp4)";
        QTest::newRow("image") << "image" << true << true << true << true << false << "Image:"
                               << "Image File (*.png *.jpg)";
        QTest::newRow("video") << "video" << false << true << false << false << true << "Video:"
                               << "Video File (*.mp4)";
        QTest::newRow("other") << "swatch" << false << false << false << false << false << "Image:"
                               << "Video File (*.mp4)";
    }

    void detailsPerType()
    {
        QFETCH(QString, type);
        QFETCH(bool, iconColumn);
        QFETCH(bool, fileRow);
        QFETCH(bool, previewBox);
        QFETCH(bool, valueField);
        QFETCH(bool, fileAddress);
        QFETCH(QString, fileLabel);
        QFETCH(QString, filter);
        const int id = addField("Per Type " + type, type);
        // listed by value text, a deleted value too
        addValue(id, "Zebra");
        addValue(id, "Amber");
        // Status 1 marks the value as deleted. The details page still lists it, so two rows are
        // expected.
        exec("UPDATE productfieldvalues SET status=1 WHERE productfield_id=? AND value='Zebra'", {id});
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        QObject *table = control("pagetable");
        QCOMPARE(table->property("rowCount").toInt(), 2);
        QCOMPARE(valueRow(control("valuesmodel"), 0).value("value").toString(), QString("Amber"));
        QCOMPARE(visible(control("iconcolumn")), iconColumn);

        f.click(control("addvaluebutton"));
        QVERIFY(visible(control("valuepopup")));
        QCOMPARE(visible(control("filerow")), fileRow);
        QCOMPARE(visible(control("filelabel")), fileRow);
        QCOMPARE(control("filelabel")->property("text").toString(), fileLabel);
        QCOMPARE(visible(control("previewbox")), previewBox);
        QCOMPARE(visible(control("valueval")), valueField);
        QCOMPARE(visible(control("fileaddress")), fileAddress);
        QCOMPARE(control("newimagedialog")->property("nameFilters").toStringList(), QStringList{filter});
        if (previewBox)
            QVERIFY(visible(control("noimage")));

        // "Close" keeps what was typed for the next "Add New Value"
        control("valueval")->setProperty("text", "Typed");
        f.click(control("closebutton"));
        QVERIFY(!visible(control("valuepopup")));
        f.click(control("addvaluebutton"));
        QCOMPARE(control("valuemodel")->property("value").toString(), QString("Typed"));
        f.click(control("closebutton"));

        // a row loads its stored value; the same row again keeps the edits
        activate(table, 1);
        QCOMPARE(control("valuemodel")->property("value").toString(), QString("Zebra"));
        control("valueval")->setProperty("text", "Zebra edited");
        f.click(control("closebutton"));
        activate(table, 1);
        QCOMPARE(control("valuemodel")->property("value").toString(), QString("Zebra edited"));
        // The popup loads a row only when it differs from the one it holds. Going to row 0 and
        // back makes row 1 load again, and the unsaved "Zebra edited" gives way to the stored
        // text.
        activate(table, 0);
        activate(table, 1);
        QCOMPARE(control("valuemodel")->property("value").toString(), QString("Zebra"));
    }

    void fileRowFollowsThePicture_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("rowHeight");
        // The heights fit 50 / width * height, kept between 20 and 50. A picture of 200x100 gives
        // 25. One of 400x100 would give 12.5 and is raised to 20, and one of 100x200 would give
        // 100 and is held at 50.
        QTest::newRow("200x100") << 200 << 100 << 25.0;
        QTest::newRow("400x100") << 400 << 100 << 20.0;
        QTest::newRow("100x200") << 100 << 200 << 50.0;
        QTest::newRow("100x100") << 100 << 100 << 50.0;
    }

    void fileRowFollowsThePicture()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(double, rowHeight);
        // The data rows share one field. Adding it each time would store several fields with the
        // same title, and fieldId() finds rows by title.
        const int id = fieldId("Row Height") ? fieldId("Row Height") : addField("Row Height", "image");
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        f.click(control("addvaluebutton"));
        // Without a picture the row has its full height of 50, so the 100x200 and 100x100 cases
        // end at the height they began with.
        QCOMPARE(control("filerow")->property("height").toDouble(), 50.0);
        call(f.current(), "fileChosen", {picture(QString("row%1x%2.png").arg(w).arg(h), w, h)});
        // Status 1 is Image.Ready. The picture is loaded after the call returns, and the row's
        // height can follow only once its size is known.
        QTRY_COMPARE(control("previewimg")->property("status").toInt(), 1);
        QTRY_COMPARE(control("filerow")->property("height").toDouble(), rowHeight);
        QVERIFY(!visible(control("noimage")));
    }

    // The file need not exist, as nothing is saved here. The last part of the address becomes the
    // value, the full address is shown as text, and the row keeps its height because a clip has no
    // picture to measure.
    void videoValueIsTheFileName()
    {
        const int id = addField("Promo Clip", "video");
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        f.click(control("addvaluebutton"));
        const QString url = QUrl::fromLocalFile("/media/clips/2026/promo.mp4").toString();
        call(f.current(), "fileChosen", {url});
        QCOMPARE(control("valuemodel")->property("value").toString(), QString("promo.mp4"));
        QCOMPARE(control("fileaddress")->property("text").toString(), url);
        QCOMPARE(control("filerow")->property("height").toDouble(), 50.0);
    }

    void valueUploads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::newRow("image") << "image" << "badge.png" << false;
        QTest::newRow("video") << "video" << "promo.mp4" << false;
        QTest::newRow("refused image") << "image" << "refused.png" << true;
    }

    void valueUploads()
    {
        QFETCH(QString, type);
        QFETCH(QString, file);
        QFETCH(bool, refused);
        // The data tag is part of the title, so each data row works on a field of its own and the
        // value counts below start at 0.
        const int id = addField("Upload " + QString(QTest::currentDataTag()), type);
        QVERIFY(syncNow());
        const int field = fieldId("Upload " + QString(QTest::currentDataTag()));
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", field}}));
        Q_UNUSED(id);
        QString url;
        if (file.endsWith(".png")) {
            url = picture(file, 120, 60, refused ? Qt::red : Qt::darkBlue);
        } else {
            const QString path = m_dir.path() + "/" + file;
            QFile clip(path);
            QVERIFY(clip.open(QIODevice::WriteOnly));
            // The content is plain filler; only the name and the transfer of the file matter to
            // the checks below.
            clip.write(QByteArray(4096, 'v'));
            clip.close();
            url = QUrl::fromLocalFile(path).toString();
        }
        const int serverValues = m_server.rowCount("productfieldvalues");
        f.click(control("addvaluebutton"));
        call(f.current(), "fileChosen", {url});
        if (type == "image")
            control("valueval")->setProperty("text", "Badge");
        // The wrong password is set after the sync above and taken back right after the click. So
        // only what the click itself starts is refused, and the sync in the refused branch can
        // work again.
        if (refused)
            NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        f.click(control("savevaluebutton"));
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QVERIFY(waitIdle());
        if (refused) {
            QCOMPARE(alertText(), kRefused);
            QVERIFY(visible(control("valuepopup")));
            QCOMPARE(valueCount(field), 0);
            // The value keeps the address of the local file, so the user can try the same save
            // again.
            QCOMPARE(control("valuemodel")->property("icon").toString(), url);
            // A sync that succeeds would send a half-saved value. That the server's count stays
            // the same shows that nothing was left to send.
            QVERIFY(syncNow());
            QCOMPARE(m_server.rowCount("productfieldvalues"), serverValues);
            return;
        }
        QVERIFY(!visible(control("valuepopup")));
        QCOMPARE(valueCount(field), 1);
        // A video value is named after its file, while an image value has the text that was typed.
        const QString value = type == "video" ? file : QString("Badge");
        const QString icon = scalar("SELECT icon FROM productfieldvalues WHERE productfield_id=?", {field}).toString();
        QCOMPARE(icon, "ravel://productfieldvalues/source/" + file);
        QCOMPARE(scalar("SELECT value FROM productfieldvalues WHERE productfield_id=?", {field}).toString(), value);
        QCOMPARE(control("pagetable")->property("rowCount").toInt(), 1);
        // the file is on the server and the value reached it
        QDirIterator it(m_dir.path() + "/devserver-store/media", {file}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QVERIFY(it.next().contains("/productfieldvalues/source/"));
        QCOMPARE(m_server.rowCount("productfieldvalues"), serverValues + 1);
    }

    // An id that is not stored makes the page fall back to field 0 of type "text". The value input
    // is therefore shown, and the save can be tried. The refusal comes at once, which is why the
    // test reads the message without waiting, and no loading message may be left up.
    void valueSaveWithoutAStoredField()
    {
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", 987654}}));
        QCOMPARE(f.current()->property("productfield_id").toInt(), 0);
        QCOMPARE(f.current()->property("type").toString(), QString("text"));
        const int values = scalar("SELECT COUNT(*) FROM productfieldvalues").toInt();
        f.click(control("addvaluebutton"));
        control("valueval")->setProperty("text", "Orphan");
        f.click(control("savevaluebutton"));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(alertText(), kNoField);
        QVERIFY(visible(control("valuepopup")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues").toInt(), values);
    }

    void screenshotDetailsOfAnImageField()
    {
        // The rows and their pictures are local, so no sync is needed. They are listed by text:
        // Amber, Plum, Teal, and row 0 below is the amber one.
        const int id = addField("Brand Badge", "image");
        addValue(id, "Teal Badge", cachedPicture("teal.png", QColor("#1f7a7a")));
        addValue(id, "Amber Badge", cachedPicture("amber.png", QColor("#d98c1f")));
        addValue(id, "Plum Badge", cachedPicture("plum.png", QColor("#6b3a6b")));
        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        QCOMPARE(control("pagetable")->property("rowCount").toInt(), 3);
        shoot("productfield-details-image");
        activate(control("pagetable"), 0);
        QTRY_COMPARE(control("previewimg")->property("status").toInt(), 1);
        // the picture's proportions, as decoded at the size it is shown (to a pixel)
        QTRY_VERIFY(qAbs(control("filerow")->property("height").toDouble() - 50.0 / 160 * 100) < 0.5);
        shoot("productfield-details-valuepopup");
    }

    // ---- write right ----

    void withoutWriteRightNothingChanges()
    {
        // Each screen is tried in two ways: its button must be hidden, and the function behind it,
        // called directly, must refuse too. The counts taken here are compared at the end, after
        // all the attempts. The field is added while the right is still "write", and the right is
        // lowered before the first page is pushed.
        const int id = addField("Guarded", "text");
        const int values = scalar("SELECT COUNT(*) FROM productfieldvalues").toInt();
        const int groups = scalar("SELECT COUNT(*) FROM productpricegroups").toInt();
        setProductsRight("read");

        QVERIFY(pushDesktop("PageProductFieldsHome.qml"));
        QVERIFY(!visible(control("createfieldbutton")));
        call(f.current(), "createField");
        QCOMPARE(f.currentName(), QString("PageProductFieldsHome"));

        QVERIFY(pushDesktop("PageProductFieldsDetails.qml", {{"productfield_id", id}}));
        QVERIFY(!visible(control("addvaluebutton")));
        QVERIFY(!visible(control("editbutton")));
        QVERIFY(!visible(control("savevaluebutton")));
        call(f.current(), "addValue");
        QVERIFY(!visible(control("valuepopup")));
        // Clears what the refused call may have shown, so that a later check for a message cannot
        // be met by an older one.
        dismissAlert();
        call(f.current(), "editField");
        QCOMPARE(f.currentName(), QString("PageProductFieldsDetails"));
        dismissAlert();
        call(f.current(), "saveValue");
        QVERIFY(!alertText().isEmpty());
        dismissAlert();

        QVERIFY(pushDesktop("FormProductField.qml", {{"productfield_id", id}}));
        QVERIFY(!visible(control("savebutton")));
        control("titlefield")->setProperty("text", "Guarded Renamed");
        call(f.current(), "saveField");
        QVERIFY(!alertText().isEmpty());
        // The form held the new title, so finding the old one under the same id shows that nothing
        // was written.
        QCOMPARE(fieldId("Guarded"), id);

        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        call(f.current(), "editOptions", {id});
        QVERIFY(!visible(in(editor, "createnewbutton")));
        call(editor, "createNew");
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        call(editor, "saveValue");
        QVERIFY(!alertText().isEmpty());
        dismissAlert();
        // Hides the value editor before the price group editor is opened on the same page.
        editor->setProperty("visible", false);
        QObject *prices = control("editpricegroups");
        prices->setProperty("visible", true);
        QVERIFY(!visible(in(prices, "createnewbutton")));
        call(prices, "createNew");
        QCOMPARE(prices->property("state").toString(), QString("LISTOPTIONS"));
        call(prices, "save");
        QVERIFY(!alertText().isEmpty());

        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues").toInt(), values);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productpricegroups").toInt(), groups);
        // A refused save must not leave a loading message over the page.
        QCOMPARE(f.loadingMessage(), QString());
    }

    // ---- the value editor of the product form ----

    void editorPerType_data()
    {
        // For a text field the hidden label falls back to "Video:" here, while the popup of the
        // details page falls back to "Image:" in detailsPerType_data().
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("valueRow");
        QTest::addColumn<bool>("fileRow");
        QTest::addColumn<QString>("fileLabel");
        QTest::newRow("text") << "text" << true << false << "Video:";
        QTest::newRow("image") << "image" << true << true << "Image:";
        QTest::newRow("video") << "video" << false << true << "Video:";
    }

    void editorPerType()
    {
        QFETCH(QString, type);
        QFETCH(bool, valueRow);
        QFETCH(bool, fileRow);
        QFETCH(QString, fileLabel);
        const int id = addField("Editor " + type, type);
        addValue(id, "First");
        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        call(f.current(), "editOptions", {id});
        QVERIFY(visible(editor));
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        QCOMPARE(in(editor, "valuetable")->property("rowCount").toInt(), 1);
        // The editor has two states: LISTOPTIONS shows the table of values, EDITOPTION shows the
        // form in its place.
        f.click(in(editor, "createnewbutton"));
        QCOMPARE(editor->property("state").toString(), QString("EDITOPTION"));
        QVERIFY(visible(in(editor, "valueform")));
        QVERIFY(!visible(in(editor, "valuetable")));
        QCOMPARE(visible(in(editor, "valueval")), valueRow);
        QCOMPARE(visible(in(editor, "filerow")), fileRow);
        QCOMPARE(visible(in(editor, "filelabel")), fileRow);
        QCOMPARE(in(editor, "filelabel")->property("text").toString(), fileLabel);
        QCOMPARE(visible(in(editor, "previewbox")), fileRow);
        QVERIFY(visible(in(editor, "notice")));
        if (fileRow)
            QVERIFY(visible(in(editor, "noimage")));
        // A clip cannot be shown as a picture. The "no image" text goes away because a file is
        // chosen, but the preview gets no source and the row keeps its full height.
        if (type == "video") {
            call(editor, "fileChosen", {QUrl::fromLocalFile("/clips/promo.mp4").toString()});
            QCOMPARE(in(editor, "valuemodel")->property("value").toString(), QString("promo.mp4"));
            QVERIFY(!visible(in(editor, "noimage")));
            QCOMPARE(in(editor, "previewimg")->property("source").toUrl(), QUrl());
            QCOMPARE(in(editor, "filerow")->property("height").toDouble(), 50.0);
        }

        // "Back", then "Create New" again, shows what was typed
        in(editor, "valuemodel")->setProperty("value", "Half typed");
        f.click(in(editor, "backbutton"));
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        f.click(in(editor, "createnewbutton"));
        QCOMPARE(in(editor, "valuemodel")->property("value").toString(), QString("Half typed"));

        // closing in the form and opening again shows the list
        f.click(in(editor, "closebutton"));
        QVERIFY(!visible(editor));
        // The editor was closed while its form was open. The state must not carry over to the next
        // opening.
        call(f.current(), "editOptions", {id});
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
    }

    void editorSavesAndSelectsTheSavedValue()
    {
        const int id = addField("Lens Tint", "image");
        addValue(id, "Smoke", cachedPicture("smoke.png", Qt::darkGray));
        QVERIFY(syncNow());
        const int field = fieldId("Lens Tint");
        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        // The selector is a QML object handed back in a QVariant. It stays in use through both
        // saves, so the test sees how the editor changes it.
        QObject *selector = call(f.current(), "selector", {field}).value<QObject *>();
        QVERIFY(selector);
        call(f.current(), "editOptions", {field});
        f.click(in(editor, "createnewbutton"));
        in(editor, "valueval")->setProperty("text", "Rose");
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        QVERIFY(visible(editor));
        // the sync may have given the value the server's id: it is found again
        const int rose = valueId(field, "Rose");
        QVERIFY(rose > 0);
        QCOMPARE(selector->property("productfieldvalue_id").toString(), QString::number(rose));
        QCOMPARE(in(selector, "currentimagevalue")->property("text").toString(), QString("Rose"));
        QCOMPARE(in(editor, "valuetable")->property("rowCount").toInt(), 2);

        // "Create New" after the save starts an empty value, which is added
        f.click(in(editor, "createnewbutton"));
        QCOMPARE(in(editor, "valueval")->property("text").toString(), QString());
        // An id of 0 marks a new value. If the id of "Rose" were still held here, saving "Amber"
        // would write over it; the count of 3 below (Smoke, Rose, Amber) rules that out.
        QCOMPARE(in(editor, "valuemodel")->property("productfieldvalue_id").toInt(), 0);
        in(editor, "valueval")->setProperty("text", "Amber");
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(valueCount(field), 3);
        QVERIFY(valueId(field, "Rose") > 0);
        QCOMPARE(selector->property("productfieldvalue_id").toString(), QString::number(valueId(field, "Amber")));

        // the product saved with the selection links that value, on the server too
        auto *product = qobject_cast<ProductModel *>(f.current());
        QSignalSpy saved(product, &ProductModel::saveSuccessful);
        product->save();
        // No waiting is needed, since the signal comes during save(). The save is local: the
        // server's links are counted after it and rise by one only with the sync.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=? AND productfieldvalue_id=? "
                        "AND status=0",
                        {m_product, valueId(field, "Amber")})
                     .toInt(),
                 1);
        const int links = m_server.rowCount("productfieldproducts");
        QVERIFY(syncNow());
        QCOMPARE(m_server.rowCount("productfieldproducts"), links + 1);
        // Loading the fields again replaces the selection in memory, so "Amber" now comes from the
        // stored link.
        product->customfields()->load(m_product);
        QCOMPARE(fieldRow(product, field).value("value").toString(), QString("Amber"));
    }

    // Refusals leave the editor on its form with what was entered.
    void editorRefusals()
    {
        addField("Lens Coating", "image");
        QVERIFY(syncNow());
        const int field = fieldId("Lens Coating");
        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        QObject *selector = call(f.current(), "selector", {field}).value<QObject *>();
        call(f.current(), "editOptions", {field});
        f.click(in(editor, "createnewbutton"));
        in(editor, "valueval")->setProperty("text", "Mirror");
        const QString url = picture("mirror.png", 90, 40, Qt::magenta);
        call(editor, "fileChosen", {url});

        // the upload refused: nothing saved, nothing selected
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        f.click(in(editor, "savebutton"));
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QVERIFY(waitIdle());
        QCOMPARE(alertText(), kRefused);
        QCOMPARE(editor->property("state").toString(), QString("EDITOPTION"));
        QCOMPARE(in(editor, "valuemodel")->property("icon").toString(), url);
        QCOMPARE(valueCount(field), 0);
        dismissAlert();
        // A sync that ends well after a failed save must not be taken for the end of that save.
        // The selector stays empty.
        QVERIFY(syncNow());
        QCOMPARE(selector->property("productfieldvalue_id").toString(), QString());

        // no field: refused with a message, no "Saving" left up
        editor->setProperty("productfield_id", 0);
        f.click(in(editor, "savebutton"));
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(alertText(), kNoField);
        QCOMPARE(editor->property("state").toString(), QString("EDITOPTION"));
    }

    void editorSelectsTheEditedValueNotTheNewest()
    {
        const int id = addField("Temple Tip", "text");
        // "Rubber" is two months older than "Metal", and it is the one edited below. An editor
        // that selected the value created last would show "Metal" and fail the check on the
        // selected id.
        addValue(id, "Rubber", QString(), "2026-01-01 09:00:00");
        addValue(id, "Metal", QString(), "2026-03-01 09:00:00");
        QVERIFY(syncNow());
        const int field = fieldId("Temple Tip");
        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        QObject *selector = call(f.current(), "selector", {field}).value<QObject *>();
        call(f.current(), "editOptions", {field});
        QObject *table = in(editor, "valuetable");
        QCOMPARE(table->property("rowCount").toInt(), 2);
        // rows by value text: Metal, Rubber
        activate(table, 1);
        QCOMPARE(in(editor, "valueval")->property("text").toString(), QString("Rubber"));
        in(editor, "valueval")->setProperty("text", "Soft Rubber");
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        const int edited = valueId(field, "Soft Rubber");
        QVERIFY(edited > 0);
        QCOMPARE(selector->property("productfieldvalue_id").toString(), QString::number(edited));
        QCOMPARE(in(selector, "currenttextvalue")->property("text").toString(), QString("Soft Rubber"));
        // The edit changed the row in place, so there are still two values.
        QCOMPARE(valueCount(field), 2);
    }

    // The selection after a save is made when the sync ends. Here the editor is open while a sync
    // runs that it did not ask for, and a value exists that it could pick by mistake.
    void syncTheEditorDidNotStartSelectsNothing()
    {
        const int id = addField("Nose Pad", "image");
        addValue(id, "Silicone");
        QVERIFY(syncNow());
        const int field = fieldId("Nose Pad");
        QVERIFY(pushHost());
        QObject *selector = call(f.current(), "selector", {field}).value<QObject *>();
        const QString before = selector->property("productfieldvalue_id").toString();
        call(f.current(), "editOptions", {field});
        // the sync's end is answered as a save's sync is (selecting there)
        QSignalSpy done(sync(), &RavelSyncController::operationComplete);
        f.settings()->postMessage("sync");
        QVERIFY(done.wait(90000));
        QVERIFY(waitIdle());
        QCOMPARE(selector->property("productfieldvalue_id").toString(), before);
    }

    void editorScreenshot()
    {
        const int id = addField("Frame Colour Chip", "image");
        addValue(id, "Teal", cachedPicture("chip-teal.png", QColor("#1f7a7a")));
        addValue(id, "Amber", cachedPicture("chip-amber.png", QColor("#d98c1f")));
        QVERIFY(pushHost());
        QObject *editor = control("editfieldvalues");
        call(f.current(), "editOptions", {id});
        shoot("productfield-valueeditor-list");
        // The rows are sorted by text, so row 1 is "Teal". The form is pictured only after its
        // preview has loaded.
        activate(in(editor, "valuetable"), 1);
        QTRY_COMPARE(in(editor, "previewimg")->property("status").toInt(), 1);
        shoot("productfield-valueeditor-form");
    }

    // ---- the selector ----

    void selectorLayouts_data()
    {
        // The type chooses the layout: text has an input, image and video share the picture
        // layout, and an unknown type has neither. The closed height is 30 for text and 50 for the
        // rest.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("textLayout");
        QTest::addColumn<bool>("pictureLayout");
        QTest::addColumn<double>("closedHeight");
        QTest::newRow("text") << "text" << true << false << 30.0;
        QTest::newRow("image") << "image" << false << true << 50.0;
        QTest::newRow("video") << "video" << false << true << 50.0;
        QTest::newRow("other") << "swatch" << false << false << 50.0;
    }

    void selectorLayouts()
    {
        QFETCH(QString, type);
        QFETCH(bool, textLayout);
        QFETCH(bool, pictureLayout);
        QFETCH(double, closedHeight);
        const int id = addField("Layout " + type, type);
        addValue(id, "Only");
        QVERIFY(pushHost());
        QObject *selector = call(f.current(), "selector", {id}).value<QObject *>();
        QVERIFY(selector);
        QCOMPARE(visible(in(selector, "textlayout")), textLayout);
        QCOMPARE(visible(in(selector, "picturelayout")), pictureLayout);
        QCOMPARE(selector->property("height").toDouble(), closedHeight);
        // Open, the selector is 300 high for all types, also for the one without a layout. Opening
        // and closing must not choose a value.
        call(selector, "toggle");
        QCOMPARE(selector->property("height").toDouble(), 300.0);
        if (textLayout)
            QVERIFY(visible(in(selector, "textoptionlist")));
        if (pictureLayout)
            QVERIFY(visible(in(selector, "imageoptionlist")));
        call(selector, "toggle");
        QCOMPARE(selector->property("height").toDouble(), closedHeight);
        QCOMPARE(selector->property("productfieldvalue_id").toString(), QString());
    }

    void selectorPicks()
    {
        const int text = addField("Pick Text", "text");
        const int image = addField("Pick Image", "image");
        addValue(text, "Gloss");
        const int logo = addValue(image, "Round", cachedPicture("round.png", Qt::darkGreen));
        // This value's text is the same as the one shown when nothing is chosen. The selector sets
        // it in italics by its text, although it is a stored value with an id.
        const int none = addValue(image, "No Value Currently Selected");
        QVERIFY(pushHost());

        // typing, then picking a text option: the option's text, no id
        QObject *textSelector = call(f.current(), "selector", {text}).value<QObject *>();
        in(textSelector, "currenttextvalue")->setProperty("text", "Typed");
        QCOMPARE(textSelector->property("value").toString(), QString("Typed"));
        call(textSelector, "toggle");
        call(textSelector, "pickText", {"Gloss"});
        QCOMPARE(in(textSelector, "currenttextvalue")->property("text").toString(), QString("Gloss"));
        QCOMPARE(textSelector->property("value").toString(), QString("Gloss"));
        // A text field is kept by its text. An empty id is right here, while a picture option
        // below is kept by its id.
        QCOMPARE(textSelector->property("productfieldvalue_id").toString(), QString());
        QCOMPARE(textSelector->property("state").toString(), QString("HIDEOPTIONS"));
        QCOMPARE(fieldRow(f.current(), text).value("value").toString(), QString("Gloss"));

        // picking a picture option: its id, its text and picture shown
        QObject *imageSelector = call(f.current(), "selector", {image}).value<QObject *>();
        call(imageSelector, "toggle");
        QCOMPARE(in(imageSelector, "imageoptionlist")->property("count").toInt(), 2);
        call(imageSelector, "pickPicture", {"Round", RavelHelper::getImage("ravel://productfieldvalues/source/round.png"),
                                            QString::number(logo)});
        QCOMPARE(imageSelector->property("productfieldvalue_id").toString(), QString::number(logo));
        QCOMPARE(in(imageSelector, "currentimagevalue")->property("text").toString(), QString("Round"));
        QTRY_COMPARE(in(imageSelector, "currentimagepreview")->property("status").toInt(), 1);
        QVERIFY(!in(imageSelector, "currentimagevalue")->property("font").value<QFont>().italic());
        QCOMPARE(fieldRow(f.current(), image).value("productfieldvalue_id").toString(),
                 QString::number(logo));

        // an id set from outside shows that value, in italics for the "none" text
        imageSelector->setProperty("productfieldvalue_id", QString::number(none));
        QCoreApplication::processEvents();
        QCOMPARE(in(imageSelector, "currentimagevalue")->property("text").toString(),
                 QString("No Value Currently Selected"));
        QVERIFY(in(imageSelector, "currentimagevalue")->property("font").value<QFont>().italic());
        imageSelector->setProperty("productfieldvalue_id", QString::number(logo));
        QCoreApplication::processEvents();
        QCOMPARE(in(imageSelector, "currentimagevalue")->property("text").toString(), QString("Round"));
        QTRY_COMPARE(in(imageSelector, "currentimagepreview")->property("status").toInt(), 1);
        QVERIFY(!in(imageSelector, "currentimagepreview")->property("source").toUrl().isEmpty());
    }

    // ---- the price group editor ----

    void priceGroupEditor()
    {
        QObject *editor = nullptr;
        QObject *prices = nullptr;
        // A deleted group. It must not be listed, and the count of live groups below leaves it
        // out, unlike the values of a field, which the details page lists even when deleted.
        exec("INSERT INTO productpricegroups (title, currency_code, status, created, modified) "
             "VALUES ('Gone', 'EUR', 1, ?, ?)",
             {ProductSql::now(), ProductSql::now()});
        QVERIFY(syncNow());
        const int live = scalar("SELECT COUNT(*) FROM productpricegroups WHERE status=0").toInt();
        QVERIFY(scalar("SELECT productpricegroup_id FROM productpricegroups WHERE title='Retail'").toInt() > 0);
        QVERIFY(pushHost());
        editor = control("editpricegroups");
        prices = f.current()->property("prices").value<QObject *>();

        f.click(control("modifyprices"));
        QVERIFY(visible(editor));
        QObject *list = in(editor, "grouptable");
        QCOMPARE(list->property("rowCount").toInt(), live);
        int row = -1;
        QObject *groups = in(editor, "valuesmodel");
        // Looks the row up by title, so the test does not depend on the order of the groups.
        for (int i = 0; i < live; ++i)
            if (qobject_cast<ProductPriceGroupsModel *>(groups)->get(i).value("title").toString() == "Retail")
                row = i;
        QVERIFY(row >= 0);

        // a loaded group shows its own currency and keeps it
        activate(list, row);
        QCOMPARE(editor->property("state").toString(), QString("EDITOPTION"));
        QCOMPARE(in(editor, "titlefield")->property("text").toString(), QString("Retail"));
        QCOMPARE(in(editor, "currencybox")->property("currentText").toString(), QString("GBP"));
        in(editor, "titlefield")->setProperty("text", "Retail Plus");
        shoot("productfield-pricegroups-edit");
        // Taken before the edit. The edit adds no row on the server and the two new groups add one
        // each, hence the + 2 further down.
        const int serverGroups = m_server.rowCount("productpricegroups");
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        QCOMPARE(scalar("SELECT currency_code FROM productpricegroups WHERE title='Retail Plus'").toString(),
                 QString("GBP"));

        // a new group after that edit: empty title, the currency the box shows
        f.click(in(editor, "createnewbutton"));
        QCOMPARE(in(editor, "titlefield")->property("text").toString(), QString());
        // The currency box is left alone for this group. The group has to be stored with what the
        // box shows, even though no currency was picked.
        const QString shown = in(editor, "currencybox")->property("currentText").toString();
        QVERIFY(!shown.isEmpty());
        in(editor, "titlefield")->setProperty("text", "Trade");
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        QCOMPARE(scalar("SELECT currency_code FROM productpricegroups WHERE title='Trade'").toString(), shown);
        // The edited group is still there once, so "Trade" was added and did not replace it.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productpricegroups WHERE title='Retail Plus'").toInt(), 1);
        QCOMPARE(in(editor, "grouptable")->property("rowCount").toInt(), live + 1);

        // a picked currency is saved; an empty title is no refusal; the group
        // just saved is left as it is
        f.click(in(editor, "createnewbutton"));
        QCOMPARE(in(editor, "titlefield")->property("text").toString(), QString());
        in(editor, "titlefield")->setProperty("text", "");
        // Row 2 of the box is USD, as the check on the stored code shows.
        in(editor, "currencybox")->setProperty("currentIndex", 2);
        f.click(in(editor, "savebutton"));
        QVERIFY(waitIdle());
        // The title may be stored as null or as an empty text, and the query accepts both. The
        // newest such group comes first.
        QCOMPARE(scalar("SELECT currency_code FROM productpricegroups WHERE IFNULL(title,'')='' "
                        "ORDER BY productpricegroup_id DESC")
                     .toString(),
                 QString("USD"));
        QCOMPARE(scalar("SELECT currency_code FROM productpricegroups WHERE title='Trade'").toString(), shown);
        QCOMPARE(in(editor, "grouptable")->property("rowCount").toInt(), live + 2);
        QCOMPARE(m_server.rowCount("productpricegroups"), serverGroups + 2);
        // No group at all may be without a currency, whichever way it was stored.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productpricegroups WHERE currency_code IS NULL OR currency_code=''")
                     .toInt(),
                 0);

        // back to the list on every opening; the form's prices follow
        f.click(in(editor, "createnewbutton"));
        f.click(in(editor, "closebutton"));
        QVERIFY(!visible(editor));
        f.click(control("modifyprices"));
        QCOMPARE(editor->property("state").toString(), QString("LISTOPTIONS"));
        // The product form holds one price per live group, so the two new groups appear there too.
        QCOMPARE(prices->property("count").toInt(), live + 2);
    }

    // ---- the category, brand and manufacturer pickers ----

    void pickers_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("picked");       // the id is the first row's
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<bool>("grown");        // the picker grew to hold the list
        const QList<QPair<QString, QString>> pickers{
            {"ElementBrandPicker.qml", "brand"}, {"ElementCategoryPicker.qml", "category"},
            {"ElementManufacturerPicker.qml", "manufacturer"}};
        for (const auto &p : pickers) {
            const QString name = p.second;
            QTest::newRow(qPrintable(name + ": typing a title in use")) << p.first << name << "type title" << false << true << false;
            QTest::newRow(qPrintable(name + ": typing a title of none")) << p.first << name << "type none" << false << false << false;
            QTest::newRow(qPrintable(name + ": drop-down button")) << p.first << name << "button" << false << true << true;
            QTest::newRow(qPrintable(name + ": picking a row")) << p.first << name << "pick" << true << false << false;
            QTest::newRow(qPrintable(name + ": id set from outside")) << p.first << name << "set id" << true << false << false;
            // Emptying the input has two outcomes. After an id was loaded the id goes back to 0
            // and the whole list opens; after mere typing the list stays closed.
            QTest::newRow(qPrintable(name + ": emptied while loaded")) << p.first << name << "empty loaded" << false << true << false;
            QTest::newRow(qPrintable(name + ": emptied after typing")) << p.first << name << "empty typed" << false << false << false;
            QTest::newRow(qPrintable(name + ": setValue")) << p.first << name << "setValue" << false << false << false;
        }
    }

    void pickers()
    {
        QFETCH(QString, document);
        QFETCH(QString, table);
        QFETCH(QString, action);
        QFETCH(bool, picked);
        QFETCH(bool, listShown);
        QFETCH(bool, grown);
        const QString idName = table + "_id";
        // Table names are built from the picker's name: brand gives brand_id and brands. Only
        // category has an irregular plural.
        const QString plural = table == "category" ? "categories" : table + "s";
        // the first row of the list: in use by a live product, first by title
        QSqlQuery q;
        QVERIFY(q.exec(QString("SELECT %1, title FROM %2 WHERE %1 IN (SELECT %1 FROM products WHERE status=0) "
                               "ORDER BY title COLLATE NOCASE LIMIT 1")
                           .arg(idName, plural)));
        QVERIFY(q.next());
        const int firstId = q.value(0).toInt();
        const QString firstTitle = q.value(1).toString();
        // The length of the full list: titles that no live product uses are left out, as in the
        // query above.
        const int inUse = scalar(QString("SELECT COUNT(*) FROM %2 WHERE %1 IN (SELECT %1 FROM products WHERE status=0)")
                                     .arg(idName, plural))
                              .toInt();

        QQmlComponent component(f.engine(), QUrl("qrc:/UI/desktop/" + document));
        // The picker is created without a page. Setting its parent item below gives it a place in
        // the window but no owner, so this pointer deletes it when the test function ends, also
        // after a failed check.
        std::unique_ptr<QObject> picker(component.create());
        QVERIFY2(picker, qPrintable(component.errorString()));
        // in the window, where its list lays out its rows
        qobject_cast<QQuickItem *>(picker.get())->setParentItem(f.window()->contentItem());
        picker->setProperty("width", 300);
        QObject *input = in(picker.get(), "input");
        QObject *dropdown = in(picker.get(), "dropdownoptions");
        QObject *list = in(picker.get(), "droplist");
        // Read while the list is closed, for the height check at the end.
        const double boxHeight = in(picker.get(), "selectedbox")->property("height").toDouble();
        QTRY_VERIFY(list->property("contentHeight").toDouble() > 0);

        if (action == "type title") {
            input->setProperty("text", firstTitle);
        } else if (action == "type none") {
            input->setProperty("text", "no such title anywhere");
        } else if (action == "button" || action == "pick") {
            call(picker.get(), "toggleList");
            QCOMPARE(list->property("count").toInt(), inUse);
            if (action == "pick") {
                QQuickItem *row = nullptr;
                // The list gives null until it has made the item for row 0, so the question is
                // repeated until there is one.
                QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                                      Q_ARG(int, 0))
                            && row);
                QVERIFY(QMetaObject::invokeMethod(row, "clicked"));
                QCoreApplication::processEvents();
            }
        } else if (action == "set id") {
            picker->setProperty(qPrintable(idName), firstId);
        } else if (action == "empty loaded") {
            picker->setProperty(qPrintable(idName), firstId);
            // The id is loaded at this point, and emptying the input must list all titles, not
            // just those that match the title loaded before.
            input->setProperty("text", "");
            QCOMPARE(list->property("count").toInt(), inUse);
        } else if (action == "empty typed") {
            input->setProperty("text", "no such title anywhere");
            input->setProperty("text", "");
        } else if (action == "setValue") {
            // An id is set first, so the expected 0 at the end shows that setValue() drops the
            // link to a stored row and keeps only the text.
            picker->setProperty(qPrintable(idName), firstId);
            call(picker.get(), "setValue", {"Own Title"});
        }
        QCoreApplication::processEvents();

        // Typing the exact title of a row does not choose it: the id stays 0 until a row is picked
        // or an id is set.
        QCOMPARE(picker->property(qPrintable(idName)).toInt(), picked ? firstId : 0);
        QCOMPARE(visible(dropdown), listShown);
        if (picked)
            QCOMPARE(picker->property("title").toString(), firstTitle);
        if (action == "type none" || action == "type title")
            QCOMPARE(picker->property("title").toString(), input->property("text").toString());
        if (action == "setValue")
            QCOMPARE(input->property("text").toString(), QString("Own Title"));
        // Only the rows for the drop-down button check the height; false leaves it unchecked. The
        // list may take up to five times the height of the box, and the picker must then be as
        // high as the box and the list together.
        if (grown) {
            const double expected = boxHeight + dropdown->property("height").toDouble();
            QVERIFY(dropdown->property("height").toDouble() <= 5 * boxHeight);
            QTRY_COMPARE(picker->property("height").toDouble(), expected);
        }
    }
};

RAVEL_TEST_MAIN(TestProductFieldPages)
#include "tst_productfieldpages.moc"
