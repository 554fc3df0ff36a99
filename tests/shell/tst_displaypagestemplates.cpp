// The template pages against the real application objects: the template
// list (search, thumbnails, preview window, preview product), the template
// form (save with an upload to the local Ravel server, refusal without
// the right, make default, delete), the template selector, and on a small
// test board the zone previews with their move and resize handles, the
// product multi-select and the screen-size picker. Saves screenshots.

#include "app/core/mediapath.h"
#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/orderedproductlist.h"
#include "shellfixture.h"
#include "sync/networkaccess.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

using SqlTest::exec;

class QQuickMouseEvent;

namespace {

std::unique_ptr<LogCapture> g_qmlWarnings;
std::unique_ptr<LogCapture> g_posts;

QString doc(const QString &text)
{
    return QStringLiteral("{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\","
                          "\"zones\":[{\"type\":\"text\",\"text\":\"%1\",\"x\":40,\"y\":40,\"width\":900,"
                          "\"height\":200}]}}").arg(text);
}

void setRight(const QString &level)
{
    TestEnv::setRight(QStringLiteral("templates"), level);
}

// The sync messages sent.
int syncPosts()
{
    int n = 0;
    for (const QString &m : g_posts->messages())
        if (m.contains(QLatin1String(R"(\"task\":\"sync\")")))
            ++n;
    return n;
}

QVariant column(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// A board of a zone editor, as the editors name it.
const char *const kBoard = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
Window {
    width: 900
    height: 700
    visible: true
    color: "white"
    property alias board: interfaceBoard
    property alias model: templatebuildermodel
    TemplateBuilderModel { id: templatebuildermodel; visible: false }
    Item {
        id: interfaceBoard
        width: 400
        height: 300
        transformOrigin: Item.TopLeft
    }
    function add(document, properties) {
        var c = Qt.createComponent(document)
        if (c.status !== Component.Ready) {
            console.warn(c.errorString())
            return null
        }
        return c.createObject(interfaceBoard, properties)
    }
}
)";

} // namespace

class TestDisplayPagesTemplates : public QObject
{
    Q_OBJECT

    ShellFixture f;
    QTemporaryDir m_dir;
    DevServerProcess m_server;

    QObject *page(const QString &name) const { return f.inPage(name); }

    void openList()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageTemplatesHome.qml")), QStringLiteral("PageTemplatesHome"));
        QCOMPARE(f.currentName(), QString("PageTemplatesHome"));
    }

    QQuickItem *openForm(int template_id)
    {
        return f.push(QUrl("qrc:/UI/desktop/FormTemplate.qml"),
                      QVariantMap{{"template_id", template_id}, {"objectName", "FormTemplate"}});
    }

    std::unique_ptr<QQuickWindow> board(qreal scale = 1)
    {
        QQmlComponent component(f.engine());
        component.setData(kBoard, QUrl(QStringLiteral("qrc:/UI/desktop/TestBoard.qml")));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
        if (!w) {
            qWarning() << component.errorString();
            return w;
        }
        boardOf(w.get())->setScale(scale);
        (void)QTest::qWaitForWindowExposed(w.get());
        return w;
    }
    static QQuickItem *boardOf(QQuickWindow *w) { return qvariant_cast<QQuickItem *>(w->property("board")); }
    static TemplateBuilderModel *modelOf(QQuickWindow *w)
    {
        return qvariant_cast<TemplateBuilderModel *>(w->property("model"));
    }
    static QQuickItem *add(QQuickWindow *w, const QString &document, const QVariantMap &properties)
    {
        QVariant result;
        QMetaObject::invokeMethod(w, "add", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, document),
                                  Q_ARG(QVariant, properties));
        return qvariant_cast<QQuickItem *>(result);
    }
    static QPoint at(QQuickItem *item, qreal x, qreal y)
    {
        return item->mapToScene(QPointF(x, y)).toPoint();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
        g_posts = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("Message Away:"));
        });
    }

    void init()
    {
        TestEnv::clearSettings();
        // A save posts a sync, which may bring the server's catalogue in.
        QVERIFY(exec("DELETE FROM categories"));
        QVERIFY(exec("DELETE FROM products"));
        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, category_id, price, status) VALUES "
                     "(1, 'Aviator', 'AV-1', 1, 99.5, 0), (2, 'Wayfarer', 'WF-2', 1, 80, 0), "
                     "(3, 'Retired', 'RT-3', 1, 10, 1)"));
        QVERIFY(exec("DELETE FROM templates"));
        QVERIFY(exec("DELETE FROM templatefields"));
        QVERIFY(exec("DELETE FROM users"));
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                     "(1, 'Window display', ?, '', 1, 0), (2, 'Price card', '', 'Rectangle {}', 0, 0), "
                     "(3, 'Old card', '', '', 0, 1)",
                     {doc("Window display")}));
        QVERIFY(exec("INSERT INTO templatefields (templatefield_id, template_id, title, fieldname, type, value) "
                     "VALUES (10, 2, 'Headline', 'headline', 'text', 'Hello'), "
                     "(11, 2, 'Picture', 'picture', 'image', ''), (12, 2, 'Strap', 'strap', 'text', '')"));
        setRight(QStringLiteral("write"));
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setTemplate_product_id(0);
        f.settings()->setUser_id(3);
        g_qmlWarnings->clear();
        g_posts->take();
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
    }

    void cleanup()
    {
        f.closeMain();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        m_server.stop();
        g_posts.reset();
        g_qmlWarnings.reset();
    }

    // ---- the template list ----

    void listSearchAndThumbnails()
    {
        openList();
        QObject *table = page("pagetable");
        QTRY_COMPARE(table->property("rowCount").toInt(), 2);
        // Every thumbnail cell of a template shows the template.
        QTRY_VERIFY(!qobject_cast<QQuickItem *>(page("previewimage"))->childItems().isEmpty());
        ShellFixture::shoot(f.window(), "templates-list");

        QObject *search = page("searchbox");
        search->setProperty("text", "price");
        QCOMPARE(table->property("rowCount").toInt(), 1);
        search->setProperty("text", "WINDOW");
        QCOMPARE(table->property("rowCount").toInt(), 1);
        ShellFixture::click(page("clearsearch"));
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(table->property("rowCount").toInt(), 2);

        // Nothing selected: no preview, no copy.
        QVERIFY(!shown(page("previewbutton")));
        QVERIFY(!shown(page("copybutton")));
        QVERIFY(shown(page("createbutton")));
        table->setProperty("currentRow", 0);
        QCOMPARE(f.current()->property("cRow").toInt(), 0);
        QVERIFY(shown(page("previewbutton")));
        QVERIFY(shown(page("copybutton")));
    }

    void previewWindow()
    {
        openList();
        page("pagetable")->setProperty("currentRow", 0);
        ShellFixture::click(page("previewbutton"));
        auto *window = qobject_cast<QQuickWindow *>(page("previewwindow"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->contentItem()->childItems().size(), 1);
        QPointer<QQuickItem> shownTemplate = window->contentItem()->childItems().first();
        QVERIFY(shownTemplate->property("clickToCloseEnabled").toBool());
        ShellFixture::shoot(window, "templates-preview-window");
        // The template's own close closes the window and removes it.
        QMetaObject::invokeMethod(shownTemplate, "close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!window->isVisible());
        QVERIFY(!shownTemplate);
    }

    void previewProductIsChosenAndKept()
    {
        openList();
        QPointer<QQuickItem> before = f.current();
        ShellFixture::click(page("choosepreviewproduct"));
        QVERIFY(shown(page("previewproductpopup")));
        QObject *products = page("producttable");
        QTRY_COMPARE(products->property("rowCount").toInt(), 2);
        QObject *model = qvariant_cast<QObject *>(products->property("model"));
        QJSValue row;
        QVERIFY(QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, 1)));
        const int expected = row.property("product_id").toInt();
        QVERIFY(expected > 0);
        products->setProperty("currentRow", 1);
        QMetaObject::invokeMethod(products, "activated", Q_ARG(int, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(f.settings()->property("template_product_id").toInt(), expected);
        QCOMPARE(SettingsStore::read("template_product_id").toInt(), expected);
        QCOMPARE(f.currentName(), QString("PageTemplatesHome"));
        QVERIFY(f.current() != before);
        QVERIFY(!shown(page("previewproductpopup")));
    }

    void rowsOpenTheirEditor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::newRow("design document: the content form") << 0 << "FormTemplateBuilderContent";
        QTest::newRow("QML text with fields: the form") << 1 << "";
    }
    void rowsOpenTheirEditor()
    {
        QFETCH(int, row);
        QFETCH(QString, opened);
        openList();
        QObject *table = page("pagetable");
        table->setProperty("currentRow", row);
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, row));
        QCoreApplication::processEvents();
        if (opened.isEmpty())
            QCOMPARE(f.current()->property("template_id").toInt(), 2);
        else
            QCOMPARE(f.currentName(), opened);
    }

    // With read only the list offers no template writes.
    void readOnlyHidesTheWrites()
    {
        setRight(QStringLiteral("read"));
        openList();
        page("pagetable")->setProperty("currentRow", 0);
        QVERIFY(!shown(page("createbutton")));
        QVERIFY(!shown(page("copybutton")));
        QVERIFY(shown(page("previewbutton")));
    }

    // ---- the template form ----

    void formSavesTitleAndFields()
    {
        QQuickItem *form = openForm(2);
        QCOMPARE(page("titlefield")->property("text").toString(), QString("Price card"));
        QTRY_COMPARE(itemsNamed(f.current(), "fieldrow").size(), 3);
        ShellFixture::shoot(f.window(), "templates-form");
        page("titlefield")->setProperty("text", "Price card 2");
        QQuickItem *strap = nullptr;
        for (QQuickItem *field : itemsNamed(form, "valuetext"))
            if (field->property("text").toString().isEmpty() && field->property("visible").toBool())
                strap = qobject_cast<QQuickItem *>(field);
        QVERIFY(strap);
        strap->setProperty("text", "Half price");
        const int depth = f.depth();
        ShellFixture::click(page("savebutton"));
        QCOMPARE(f.loadingMessage(), QString("Saving template and uploading content"));
        QTRY_COMPARE(f.depth(), depth - 1);
        QCOMPARE(column("SELECT title FROM templates WHERE template_id=2").toString(), QString("Price card 2"));
        QCOMPARE(column("SELECT value FROM templatefields WHERE templatefield_id=12").toString(), QString("Half price"));
        QCOMPARE(column("SELECT value FROM templatefields WHERE templatefield_id=10").toString(), QString("Hello"));
        // The save's sync may wait for the second after an earlier one.
        QTRY_COMPARE_WITH_TIMEOUT(syncPosts(), 1, 30000);
    }

    void formRefusals()
    {
        openForm(2);
        // An empty title: the page stays with the message.
        page("titlefield")->setProperty("text", "");
        const int depth = f.depth();
        ShellFixture::click(page("savebutton"));
        QTRY_COMPARE(page("alert")->property("message").toString(), QString("Please specify a title"));
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(syncPosts(), 0);

        // Read only ("clerk"): no write buttons, and a write refused.
        f.call(f.stack(), "cleanPop");
        setRight(QStringLiteral("read"));
        openForm(2);
        for (const char *name : {"savebutton", "defaultbutton", "deletebutton"})
            QVERIFY2(!shown(page(name)), name);
        page("titlefield")->setProperty("text", "Mine now");
        // each refusal is said: the write it answers is over
        for (const char *button : {"savebutton", "defaultbutton"}) {
            page("alert")->setProperty("message", QString());
            ShellFixture::click(page(button));
            QTRY_COMPARE(page("alert")->property("message").toString(),
                         QString("You do not have permission to change templates"));
        }
        QCOMPARE(column("SELECT title FROM templates WHERE template_id=2").toString(), QString("Price card"));
        QCOMPARE(column("SELECT defaulttemplate FROM templates WHERE template_id=2").toInt(), 0);
        QCOMPARE(syncPosts(), 0);
    }

    void makeDefaultAndDelete()
    {
        openForm(2);
        page("titlefield")->setProperty("text", "Not kept");
        int depth = f.depth();
        ShellFixture::click(page("defaultbutton"));
        QCOMPARE(f.depth(), depth - 1);
        QCOMPARE(column("SELECT defaulttemplate FROM templates WHERE template_id=2").toInt(), 1);
        QCOMPARE(column("SELECT defaulttemplate FROM templates WHERE template_id=1").toInt(), 0);
        QCOMPARE(column("SELECT title FROM templates WHERE template_id=2").toString(), QString("Price card"));
        // Its sync ends first: a request while one runs is not sent again.
        QTRY_COMPARE_WITH_TIMEOUT(syncPosts(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);

        openForm(2);
        depth = f.depth();
        ShellFixture::click(page("deletebutton"));
        QObject *confirm = page("confirmdelete");
        QVERIFY(shown(confirm));
        QMetaObject::invokeMethod(confirm, "cancelled");
        QVERIFY(!shown(confirm));
        QCOMPARE(f.depth(), depth);
        ShellFixture::click(page("deletebutton"));
        QMetaObject::invokeMethod(confirm, "confirmed");
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth - 1);
        QCOMPARE(column("SELECT status FROM templates WHERE template_id=2").toInt(), 1);
        // It may wait for the second after the first.
        QTRY_COMPARE_WITH_TIMEOUT(syncPosts(), 2, 30000);
    }

    // A picture chosen outside the media cache goes to the local Ravel
    // server and the field keeps the address the server gives.
    void formUploadsAPicture()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "5"}), qPrintable(m_server.errorString()));
        // Signed in as after a log-in: the session's server and credentials
        // saved the way a successful log-in saves them, the user's own row
        // giving the templates right.
        QVERIFY(exec("INSERT INTO users (user_id, name, permissions) VALUES (3, 'Demo', ?)",
                     {QStringLiteral("{\"templates\":\"write\"}")}));
        f.settings()->setUser_id(3);
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setUsername(DevServerProcess::AdminUser);
        f.settings()->setPassword(DevServerProcess::AdminPassword);
        QVERIFY(f.settings()->saveSettings());
        QCOMPARE(SettingsStore::read("permissions/templates").toString(), QString("write"));
        const QString path = m_dir.filePath("picked/shopfront.png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));

        QQuickItem *form = openForm(2);
        QTRY_COMPARE(itemsNamed(form, "fieldrow").size(), 3);
        QQuickItem *pictureField = nullptr;
        for (QQuickItem *field : itemsNamed(form, "valuetext"))
            if (!field->property("visible").toBool())
                pictureField = field;
        QVERIFY(pictureField);
        pictureField->setProperty("text", QUrl::fromLocalFile(path).toString());
        const int depth = f.depth();
        ShellFixture::click(page("savebutton"));
        QTRY_COMPARE_WITH_TIMEOUT(f.depth(), depth - 1, 20000);
        // The save's sync may upload the fixture's rows, which exist only
        // here: the server then gives them its own ids.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        const QString stored = column("SELECT f.value FROM templatefields f JOIN templates t "
                                      "ON t.template_id=f.template_id WHERE t.title='Price card' "
                                      "AND f.fieldname='picture'").toString();
        QVERIFY2(stored.startsWith("ravel://templates/"), qPrintable(stored));
        QVERIFY(QFile::exists(MediaPath::resolve(stored)));
        QCOMPARE(syncPosts(), 1);
    }

    // ---- the template selector ----

    void selector()
    {
        QVERIFY(exec("INSERT INTO templateproductfields (templatefield_id, product_id, value, status) "
                     "VALUES (10, 1, 'Aviator headline', 0)"));
        QQmlComponent component(f.engine());
        component.setData("import QtQuick 2.4\nimport QtQuick.Window 2.2\n"
                          "Window { width: 700; height: 900; visible: true\n"
                          "  property alias selector: s\n"
                          "  SelectorTemplate { id: s; width: 680; product_id: 1 } }",
                          QUrl(QStringLiteral("qrc:/UI/desktop/TestSelector.qml")));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(w, qPrintable(component.errorString()));
        auto *selector = qvariant_cast<QQuickItem *>(w->property("selector"));
        QObject *choice = ShellFixture::find(selector, "choicetitle");
        QCOMPARE(choice->property("text").toString(), QString("No Template Selected (Uses Default Template)"));
        QCOMPARE(ShellFixture::find(selector, "customfields")->property("height").toInt(), 0);

        QObject *list = ShellFixture::find(selector, "templatelistview");
        QTRY_COMPARE(list->property("count").toInt(), 3);
        ShellFixture::find(selector, "locsearch")->setProperty("text", "price");
        QTRY_COMPARE(list->property("count").toInt(), 2);

        QSignalSpy updates(selector, SIGNAL(templateFieldUpdate(int, QString)));
        selector->setProperty("template_id", 2);
        QCoreApplication::processEvents();
        QCOMPARE(choice->property("text").toString(), QString("Price card"));
        QTRY_COMPARE(itemsNamed(selector, "valuetext").size(), 3);
        QVERIFY(ShellFixture::find(selector, "customfields")->property("height").toInt() > 0);
        // The editors start from the product's own values.
        bool headline = false;
        for (const QList<QVariant> &u : qAsConst(updates))
            if (u.at(0).toInt() == 10 && u.at(1).toString() == "Aviator headline")
                headline = true;
        QVERIFY(headline);
        int emptyPictures = 0;
        for (QQuickItem *box : itemsNamed(selector, "noimage"))
            emptyPictures += box->isVisible() ? 1 : 0;
        QCOMPARE(emptyPictures, 1); // the image row only
        updates.clear();
        itemsNamed(selector, "valuetext").at(2)->setProperty("text", "Typed"); // the text row "Strap"
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.first().at(1).toString(), QString("Typed"));
        ShellFixture::find(selector, "templatesearch")->setProperty("visible", true);
        ShellFixture::shoot(w.get(), "templates-selector");

        // Back to the default template: no fields.
        selector->setProperty("template_id", 0);
        QCoreApplication::processEvents();
        QCOMPARE(choice->property("text").toString(), QString("No Template Selected (Uses Default Template)"));
        QTRY_COMPARE(ShellFixture::find(selector, "customfields")->property("height").toInt(), 0);
    }

    // ---- zone previews and handles ----

    void everyPreviewKind()
    {
        auto w = board();
        QVERIFY(w);
        const QList<QPair<QString, QVariantMap>> kinds{
            {"ElementTemplatePreviewText.qml", {{"text", "Hello"}, {"fontPixelSize", 20}}},
            {"ElementTemplatePreviewProdtext.qml", {{"field", "title"}}},
            {"ElementTemplatePreviewImage.qml", {{"source", ""}}},
            {"ElementTemplatePreviewProdimage.qml", {}},
            {"ElementTemplatePreviewVideo.qml", {}},
            {"ElementTemplatePreviewCamerafeed.qml", {}},
            {"ElementTemplatePreviewWebsite.qml", {{"url", "http://shop.example/"}}},
            {"ElementTemplatePreviewRectangle.qml", {{"colour", "#336699"}, {"radius", 8}, {"borderWidth", 2}}},
            {"ElementTemplatePreviewRelated.qml", {{"items", 4}, {"columns", 2}, {"rows", 2}}},
        };
        int i = 0;
        for (const auto &kind : kinds) {
            QVariantMap p = kind.second;
            p.insert("x", (i % 3) * 130 + 5);
            p.insert("y", (i / 3) * 100 + 5);
            p.insert("width", 120);
            p.insert("height", 90);
            p.insert("color", QColor::fromHsv(i * 40, 60, 250));
            QQuickItem *preview = add(w.get(), kind.first, p);
            QVERIFY2(preview, qPrintable(kind.first));
            QCOMPARE(preview->objectName(), QString("rect"));
            ++i;
        }
        QCOMPARE(boardOf(w.get())->childItems().size(), 9);
        // The product text shows the preview product's title.
        QTRY_COMPARE(ShellFixture::find(boardOf(w.get())->childItems().at(1), "maintext")->property("text").toString(),
                     QString("Aviator"));
        // An image zone with no file shows only its colour and caption.
        QVERIFY(!shown(ShellFixture::find(boardOf(w.get())->childItems().at(2), "mainimage")));
        // Settings the editors assign to any active preview are accepted.
        QQuickItem *list = boardOf(w.get())->childItems().at(8);
        QVERIFY(list->setProperty("colour", "red"));
        QVERIFY(list->setProperty("fontBold", "true"));
        ShellFixture::shoot(w.get(), "templates-board-previews");
    }

    void productText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("default: the SKU") << "sku" << "AV-1";
        QTest::newRow("title") << "title" << "Aviator";
        QTest::newRow("no such property") << "nosuch" << "";
        QTest::newRow("price group without a price") << "productpricegroup:7" << "";
        QTest::newRow("custom field without a value") << "customfield:3" << "";
    }
    void productText()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        f.settings()->setTemplate_product_id(1);
        auto w = board();
        QQuickItem *preview = add(w.get(), "ElementTemplatePreviewProdtext.qml",
                                  {{"x", 0}, {"y", 0}, {"width", 200}, {"height", 80}, {"field", field}});
        QTRY_COMPARE(ShellFixture::find(preview, "maintext")->property("text").toString(), text);
    }

    void captionKeepsItsScreenSize()
    {
        auto w = board(0.5);
        QQuickItem *preview = add(w.get(), "ElementTemplatePreviewText.qml",
                                  {{"x", 0}, {"y", 0}, {"width", 300}, {"height", 200}});
        auto *caption = qobject_cast<QQuickItem *>(ShellFixture::find(preview, "caption"));
        QCOMPARE(caption->property("text").toString(), QString("Text"));
        QCOMPARE(caption->property("font").value<QFont>().pixelSize(), 24);
        QCOMPARE(caption->x(), 20.0);
        QCOMPARE(caption->y(), 20.0);
    }

    void productListCells()
    {
        auto w = board();
        QQuickItem *preview = add(w.get(), "ElementTemplatePreviewRelated.qml",
                                  {{"x", 0}, {"y", 0}, {"width", 210}, {"height", 320}, {"items", 5},
                                   {"columns", 2}, {"rows", 3}, {"spacing", 10}});
        QCoreApplication::processEvents();
        const QList<QQuickItem *> cells = itemsNamed(preview, "listcell");
        QCOMPARE(cells.size(), 5);
        QList<QPointF> places;
        for (QQuickItem *cell : cells) {
            QCOMPARE(cell->width(), 100.0);
            QCOMPARE(cell->height(), 100.0);
            places << cell->position();
        }
        QVERIFY(places.contains(QPointF(110, 220)) == false);
        QVERIFY(places.contains(QPointF(0, 220)));
        QVERIFY(places.contains(QPointF(110, 110)));
    }

    // Release arithmetic on a 400 x 300 board at scale 1; zone 1 of two at
    // (10, 10, 100, 80). Points are in the preview's coordinates.
    void resizeRelease_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<QRect>("stored");
        QTest::newRow("top-left past the board's left edge")
            << QPointF(5, 5) << QPointF(-30, 5) << QRect(0, 15, 110, 75);
        QTest::newRow("right handle past the board's right edge")
            << QPointF(95, 40) << QPointF(440, 40) << QRect(10, 10, 390, 80);
        QTest::newRow("right handle left of the left edge")
            << QPointF(95, 40) << QPointF(-30, 40) << QRect(10, 10, 30, 80);
        QTest::newRow("bottom handle on the top edge")
            << QPointF(50, 75) << QPointF(50, 0) << QRect(10, 10, 100, 0);
        QTest::newRow("bottom-right corner inward")
            << QPointF(95, 75) << QPointF(60, 50) << QRect(10, 10, 60, 50);
        QTest::newRow("top handle past the board's top")
            << QPointF(50, 5) << QPointF(50, -40) << QRect(10, 0, 100, 90);
        QTest::newRow("a click on a handle moves its edge to the click")
            << QPointF(97, 40) << QPointF(97, 40) << QRect(10, 10, 97, 80);
    }
    void resizeRelease()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, release);
        QFETCH(QRect, stored);
        auto w = board();
        TemplateBuilderModel *model = modelOf(w.get());
        const QVariantMap zone{{"type", "text"}, {"x", 0}, {"y", 0}, {"width", 50}, {"height", 50}};
        QVariantMap second = zone;
        second.insert("x", 10);
        second.insert("y", 10);
        second.insert("width", 100);
        second.insert("height", 80);
        model->setZones({zone, second});
        add(w.get(), "ElementTemplatePreviewText.qml", {{"x", 300}, {"y", 200}, {"width", 50}, {"height", 50}});
        QQuickItem *preview = add(w.get(), "ElementTemplatePreviewText.qml",
                                  {{"x", 10}, {"y", 10}, {"width", 100}, {"height", 80}});
        QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, at(preview, press.x(), press.y()));
        QTest::mouseMove(w.get(), at(preview, release.x(), release.y()));
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, at(preview, release.x(), release.y()));
        QCOMPARE(QRectF(preview->x(), preview->y(), preview->width(), preview->height()), QRectF(stored));
        const QVariantMap z = model->zones().at(1).toMap();
        QCOMPARE(QRect(z.value("x").toInt(), z.value("y").toInt(), z.value("width").toInt(), z.value("height").toInt()),
                 stored);
        QCOMPARE(model->activeZone(), 1);
    }

    // Stored values are rounded up; the preview keeps its own.
    void resizeRoundsUp()
    {
        auto w = board();
        TemplateBuilderModel *model = modelOf(w.get());
        model->setZones({QVariantMap{{"type", "text"}, {"x", 10}, {"y", 10}, {"width", 99}, {"height", 80}}});
        QQuickItem *preview = add(w.get(), "ElementTemplatePreviewText.qml",
                                  {{"x", 10.25}, {"y", 10}, {"width", 99.5}, {"height", 80}});
        QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, at(preview, 50, 75));
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, at(preview, 50, 60));
        const QVariantMap z = model->zones().at(0).toMap();
        QCOMPARE(z.value("x").toInt(), 11);
        QCOMPARE(z.value("width").toInt(), 100);
        QCOMPARE(z.value("height").toInt(), 60);
        QCOMPARE(preview->x(), 10.25);
    }

    // A drag of the inner area moves the preview within the board, stores
    // nothing and makes the zone active.
    void moveSelectsOnly()
    {
        auto w = board();
        TemplateBuilderModel *model = modelOf(w.get());
        const QVariantMap zone{{"type", "text"}, {"x", 10}, {"y", 10}, {"width", 100}, {"height", 80}};
        model->setZones({zone, zone});
        model->setActiveZone(1);
        QQuickItem *first = add(w.get(), "ElementTemplatePreviewText.qml",
                                {{"x", 10}, {"y", 10}, {"width", 100}, {"height", 80}});
        add(w.get(), "ElementTemplatePreviewText.qml", {{"x", 200}, {"y", 150}, {"width", 100}, {"height", 80}});
        QPoint p = at(first, 50, 40);
        QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, p);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w.get(), p + QPoint(step * 10, step * 5));
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, p + QPoint(100, 50));
        QVERIFY(first->x() > 10);
        QCOMPARE(model->zones().at(0).toMap().value("x").toInt(), 10);
        QCOMPARE(model->activeZone(), 0);

        // Dragged far beyond the board it stops at the edge.
        p = at(first, 50, 40);
        QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, p);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w.get(), p + QPoint(step * 60, 0));
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, p + QPoint(600, 0));
        QCOMPARE(first->x(), 300.0);
    }

    // ---- pickers ----

    void multipleProductSelect()
    {
        OrderedProductListTableModel chosen;
        QQmlComponent component(f.engine());
        component.setData("import QtQuick 2.4\nimport QtQuick.Window 2.2\n"
                          "Window { width: 1200; height: 520; visible: true\n"
                          "  property alias picker: p\n"
                          "  ElementMultipleProductSelect { id: p; width: 1200; height: 500 } }",
                          QUrl(QStringLiteral("qrc:/UI/desktop/TestPicker.qml")));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(w, qPrintable(component.errorString()));
        auto *picker = qvariant_cast<QQuickItem *>(w->property("picker"));
        picker->setProperty("model", QVariant::fromValue<QObject *>(&chosen));
        QObject *products = ShellFixture::find(picker, "pagetable");
        QTRY_COMPARE(products->property("rowCount").toInt(), 2);
        products->setProperty("currentRow", 0);
        QMetaObject::invokeMethod(products, "activated", Q_ARG(int, 0));
        QMetaObject::invokeMethod(products, "activated", Q_ARG(int, 0));
        products->setProperty("currentRow", 1);
        QMetaObject::invokeMethod(products, "activated", Q_ARG(int, 1));
        QCOMPARE(chosen.rowCount(), 3);
        const QVariantList ids = chosen.product_ids();
        QCOMPARE(ids.at(0), ids.at(1));
        QVERIFY(ids.at(2) != ids.at(0));
        QObject *selected = ShellFixture::find(picker, "pagetable2");
        QTRY_COMPARE(selected->property("rowCount").toInt(), 3);
        ShellFixture::shoot(w.get(), "templates-multiselect");
        selected->setProperty("currentRow", 1);
        QMetaObject::invokeMethod(selected, "activated", Q_ARG(int, 1));
        QCOMPARE(chosen.product_ids(), (QVariantList{ids.at(0), ids.at(2)}));

        // Clear empties the field and lists every live product again.
        QObject *search = ShellFixture::find(picker, "prodsearchbox");
        search->setProperty("text", "wayf");
        ShellFixture::click(ShellFixture::find(picker, "searchbutton"));
        QTRY_COMPARE(products->property("rowCount").toInt(), 1);
        ShellFixture::click(ShellFixture::find(picker, "clearbutton"));
        QCOMPARE(search->property("text").toString(), QString());
        QTRY_COMPARE(products->property("rowCount").toInt(), 2);
    }

    void dimensionPicker()
    {
        QQmlComponent component(f.engine());
        component.setData("import QtQuick 2.4\nimport QtQuick.Window 2.2\n"
                          "Window { width: 300; height: 400; visible: true\n"
                          "  property alias picker: p\n"
                          "  ElementDeviceDimensionPicker { id: p; width: 200 } }",
                          QUrl(QStringLiteral("qrc:/UI/desktop/TestDimension.qml")));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(w, qPrintable(component.errorString()));
        auto *picker = qvariant_cast<QQuickItem *>(w->property("picker"));
        auto *box = qobject_cast<QQuickItem *>(ShellFixture::find(picker, "selectedbox"));
        QCOMPARE(picker->property("title").toString(), QString::fromUtf8("1920 × 1080"));
        QTRY_COMPARE(picker->height(), box->height());
        QObject *area = ShellFixture::find(picker, "dropbuttonarea");
        QMetaObject::invokeMethod(area, "clicked", Q_ARG(QQuickMouseEvent *, nullptr));
        auto *options = qobject_cast<QQuickItem *>(ShellFixture::find(picker, "dropdownoptions"));
        QVERIFY(options->isVisible());
        QVERIFY(options->height() <= 4 * box->height());
        QTRY_COMPARE(picker->height(), box->height() + options->height());
        QVERIFY(ShellFixture::find(picker, "option0")->property("highlight").toBool());
        QMetaObject::invokeMethod(ShellFixture::find(picker, "option3"), "clicked");
        QCOMPARE(picker->property("title").toString(), QString::fromUtf8("320 × 480"));
        QVERIFY(!options->isVisible());
        QTRY_COMPARE(picker->height(), box->height());
        ShellFixture::find(picker, "currentcategory")->setProperty("text", "1024 x 600");
        QCOMPARE(picker->property("title").toString(), QString("1024 x 600"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!ShellFixture::find(picker, QString("option%1").arg(i))->property("highlight").toBool());
        QCOMPARE(picker->property("dimension").toString(), QString::fromUtf8("1920 × 1080"));
    }
};

RAVEL_TEST_MAIN(TestDisplayPagesTemplates)
#include "tst_displaypagestemplates.moc"
