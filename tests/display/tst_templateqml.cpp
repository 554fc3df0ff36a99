// Generated template QML: the pieces small documents give, live and static
// and nested; values from a document reach the text only escaped; every
// zone type of a fixture template is created by the QML engine with the
// real module, Multimedia and WebEngine.
#include "app/appsettings.h"
#include "app/qmltypes.h"
#include "app/ravelhelper.h"
#include "app/core/picturegate.h"
#include "app/core/settingsstore.h"
#include "app/core/webviews.h"
#include "common/craftedpictures.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/contentzones.h"
#include "framesdata/framesdataapi.h"
#include "display/templatebuildermodel.h"
#include "app/startup.h"
#include "models/products/productmodel.h"
#include "readers/ravelcontroller.h"
#include "app/alertmanager.h"
#include "app/style.h"
#include "sync/downloadmanager.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest/QtTest>

using SqlTest::exec;

namespace {

// Wraps zones in a 1920 x 1080 landscape document. A key in `extra` replaces the one set here, so
// {"layout": null} takes the layout away and {"scaling": ...} is added beside the others.
QString doc(const QJsonArray &zones, QJsonObject extra = {})
{
    QJsonObject t{{"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"}, {"zones", zones}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        t.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// Wraps a single zone written as JSON text. Text that does not parse becomes an empty zone without
// any error, so a typo in a literal shows up as a missing piece.
QString zoneDoc(const char *zoneJson)
{
    return doc(QJsonArray{QJsonDocument::fromJson(zoneJson).object()});
}

// Generates with the values that most tests share. Product 5 is live, and instance 1 gives the ids
// rooti1 and productmodeli1 that the expected pieces name. Product 0 asks for the preview product,
// and a nested document is given a higher instance with imports off.
QString gen(const QString &json, bool live, int product = 5, bool imports = true, int instance = 1)
{
    return RavelHelper::qmlFromJson(json, product, live, imports, instance).toString();
}

// Lets LogCapture keep messages of every level and origin, for tests that look at the log itself
// and not just at QML warnings.
bool anyMessage(QtMsgType, const QMessageLogContext &, const QString &) { return true; }

} // namespace

// Checks generated template text in two ways: by the exact pieces it holds, and by letting a real
// QML engine create it. The engine, the settings object and the database last for the whole run,
// so a test that needs other products or templates has to change the tables itself.
class TestTemplateQml : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    // Known to the generated text as `appsettings`. Setting a context property does not pass
    // ownership, so cleanupTestCase() deletes the object.
    AppSettings *m_settings = nullptr;

    // Creates a generated text inside a host item, as the pages do; the QML
    // warnings raised meanwhile are returned through `warnings`.
    QObject *create(const QString &text, QQuickItem *host, QStringList *warnings)
    {
        // The capture starts before the text is compiled, so warnings from compiling, creating and
        // the first events are all collected.
        LogCapture capture(&LogCapture::qmlWarnings);
        QQmlComponent component(m_engine);
        component.setData(text.toUtf8(), QUrl(QStringLiteral("file:///generated/generatedTemplate")));
        if (component.isError()) {
            *warnings << component.errorString();
            // With a text that does not compile, the caller gets null and the engine's errors in
            // `warnings`, so the result must be checked before use.
            return nullptr;
        }
        // Creation is split so that the host is in place before the object is completed. The root
        // fills its parent, and with plain create() it would be finished with no parent to take a
        // size from.
        QObject *object = component.beginCreate(m_engine->rootContext());
        if (auto *item = qobject_cast<QQuickItem *>(object))
            item->setParentItem(host);
        component.completeCreate();
        // Runs work that was queued during creation, so that its warnings still fall within this
        // capture. The host is just the visual parent: the caller owns the object and has to
        // delete it.
        QCoreApplication::processEvents();
        *warnings << capture.messages();
        return object;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // Products 5 and 6 are live and 7 is not. Product 5 is the one gen() uses unless told
        // otherwise, and the first live one for the preview rule.
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, image, status) VALUES "
                     "(5, 'Aviator', 'AV-5', '', 0), (6, 'Round', 'RO-6', '', 0), (7, 'Cat', 'CA-7', '', 1)"));
        registerModelQmlTypes();
        // The test machine may run as root: web elements are web views
        // unless a test says otherwise.
        WebViews::forceForTests(1);
        // The types are registered above, before the engine compiles a text that uses them.
        m_engine = new QQmlEngine(this);
        m_settings = new AppSettings(nullptr);
        m_engine->rootContext()->setContextProperty(QStringLiteral("appsettings"), m_settings);
    }

    void cleanupTestCase()
    {
        // Ends the forced choice that the tests work with.
        WebViews::forceForTests(-1);
        // The engine goes first, since its root context still refers to the settings object.
        // Deleting it here also takes it off this object's list of children, so it is not deleted
        // twice.
        delete m_engine;
        delete m_settings;
    }

    // Resets the settings but not the tables: products and templates stay as the previous test
    // left them.
    void init() { TestEnv::clearSettings(); }

    void errorScreens_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not json") << "abc" << "Couldn't Parse JSON";
        QTest::newRow("empty text") << "" << "Couldn't Parse JSON";
        // An empty object and an empty array parse well but count as empty. A filled array,
        // further down, gets as far as the check for the template key.
        QTest::newRow("empty object") << "{}" << "JSON was empty";
        QTest::newRow("empty array") << "[]" << "JSON was empty";
        QTest::newRow("array") << "[1]" << "JSON missing template property";
        QTest::newRow("no template key") << "{\"zones\":[]}" << "JSON missing template property";
    }

    void errorScreens()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        LogCapture log(&anyMessage);
        // All reasons give the same screen, live or static, so the text is compared with that of
        // an unrelated message. What went wrong is told in the log alone.
        for (bool live : {true, false})
            QCOMPARE(gen(json, live), RavelHelper::errorTemplate("x").toString());
        QVERIFY(log.contains(QStringLiteral("Template Error: ")));
        QVERIFY(log.contains(message));
        // a nested document stands inside another text: no import line
        const QString nested = gen(json, false, 5, false, 10000);
        // An import line in the middle of a QML text is a syntax error, so even the error screen
        // must start with its root element when it is nested.
        QVERIFY(nested.startsWith(QStringLiteral("Rectangle { \n")));
        QVERIFY(!nested.contains(QStringLiteral("import")));
    }

    // Pieces of small documents, as the generated text must hold them.
    void pieces_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const QString onlyText = zoneDoc("{\"type\":\"text\",\"text\":\"Hello\"}");
        // The pieces are compared with their indent and line ends, so a change in the spacing of
        // the generator shows up here too.
        QTest::newRow("text zone: four lines") << onlyText << false
            << QStringList{"        Text { \n          id: txt1; \n          text: \"Hello\"; \n        } \n"} << QStringList{};

        const QString left = zoneDoc("{\"type\":\"text\",\"animation\":\"Fade In Left\",\"width\":300,\"x\":100}");
        // The zone starts one width left of the canvas, at -300, unseen, and moves to its own x of
        // 100. No duration is given, so none is written, which leaves the double blank before the
        // brace.
        QTest::newRow("fade in left, live") << left << true
            << QStringList{"            x: -300; \n", "            opacity: 0; \n",
                           "            ParallelAnimation { running:true; \n",
                           "            NumberAnimation { target: txt1; property: \"x\"; to: 100;  } \n",
                           "            } \n"}
            << QStringList{"SequentialAnimation"};
        // A static document puts the zone at its final place, x 100, with no opacity or animation.
        QTest::newRow("fade in left, static") << left << false << QStringList{"            x: 100; \n"}
                                              << QStringList{"NumberAnimation", "opacity"};
        // Portrait swaps the canvas to 1080 wide and 1920 high. The zone starts at 1920, which
        // lies beyond the right edge of that canvas.
        QTest::newRow("fade in right, portrait")
            << doc(QJsonArray{QJsonObject{{"type", "rectangle"}, {"animation", "Fade In Right"}, {"x", 5}}},
                   QJsonObject{{"layout", "Portrait"}})
            << true << QStringList{"            x: 1920; \n", "        width: 1080; \n", "        height: 1920; \n"}
            << QStringList{};
        // The delay is an animation of the opacity from 0 to 0 that takes 500 ms, followed by the
        // real one. Only the outer SequentialAnimation has running, since the inner group is
        // started by its parent. A duration of 0 is left out.
        QTest::newRow("delay without duration")
            << zoneDoc("{\"type\":\"text\",\"animation\":\"Fade In\",\"animationdelay\":500,\"animationduration\":0}") << true
            << QStringList{"            SequentialAnimation { running:true; \n",
                           "            NumberAnimation { target: txt1; property: \"opacity\"; to: 0.0; duration: 500 } \n",
                           "            ParallelAnimation { \n",
                           "            NumberAnimation { target: txt1; property: \"opacity\"; to: 1.0;  } \n",
                           "            } } \n"}
            << QStringList{"running:true; \n            ParallelAnimation { running"};
        QTest::newRow("animation None") << zoneDoc("{\"type\":\"text\",\"animation\":\"None\"}") << true << QStringList{}
                                        << QStringList{"opacity"};
        // The value is compared with its case, so "yes" leaves the sound on.
        QTest::newRow("mute only on exact Yes") << zoneDoc("{\"type\":\"video\",\"source\":\"a.mp4\",\"mutevideo\":\"yes\"}")
                                                << true << QStringList{"        id: player1; \n"}
                                                << QStringList{"muted"};
        // A live video also brings in the multimedia import, which documents without a video do
        // not have.
        QTest::newRow("muted video") << zoneDoc("{\"type\":\"video\",\"source\":\"a.mp4\",\"mutevideo\":\"Yes\"}") << true
                                     << QStringList{"        muted: true; \n", "import QtMultimedia 5.4; \n"}
                                     << QStringList{};
        // The zone is clickable and has a linked page, but a static document leaves out both the
        // click area and the model that would load the page.
        QTest::newRow("no click piece in a static document")
            << zoneDoc("{\"type\":\"image\",\"source\":\"a.png\",\"clickableitem\":\"Yes\",\"linkedpagetemplate\":4}") << false
            << QStringList{} << QStringList{"MouseArea", "tbmodel"};
        // The videos of the document are paused first, then template 4 is loaded and generated for
        // product 5, the product on show.
        QTest::newRow("click piece in a live document")
            << zoneDoc("{\"type\":\"rectangle\",\"clickableitem\":\"Yes\",\"linkedpagetemplate\":4}") << true
            << QStringList{"            rooti1.pauseAllVideos(); \n            tbmodel.load(4); ",
                           "Qt.createQmlObject(tbmodel.genQML(5),popuparea,\"generatedTemplate\"); "}
            << QStringList{};
        // A static document stands a grey box in for the video, so it needs neither a player nor
        // the multimedia import.
        QTest::newRow("static video without thumbnail")
            << zoneDoc("{\"type\":\"video\",\"source\":\"a.mp4\",\"x\":10,\"y\":20,\"width\":300,\"height\":200}") << false
            << QStringList{"Rectangle { color: \"darkgrey\"; width: 300; height: 200; x: 10; y: 20; border.color: \"white\"; "}
            << QStringList{"MediaPlayer", "QtMultimedia"};
        // The still is decoded within a square of the longer side of the zone, here 300, and
        // Math.max(1, ...) keeps that size from reaching 0.
        QTest::newRow("static video with thumbnail")
            << zoneDoc("{\"type\":\"video\",\"source\":\"a.mp4\",\"thumbnail\":\"t.jpg\",\"width\":300,\"fillMode\":\"Stretch\"}")
            << false << QStringList{"Image { \nsourceSize: Qt.size(Math.max(1, Math.max(width, height)), Math.max(1, Math.max(width, height))); \n"
                                    "source: Pictures.address(\"t.jpg\"); \nwidth: 300; \nfillMode: Image.Stretch; \nRectangle { "}
            << QStringList{"MediaPlayer"};
        // A field is either a property of the product or a prefix with a number.
        // "productpricegroup:3" becomes a lookup of group 3 and "customfield:7" one of field 7,
        // while "title" is read directly.
        QTest::newRow("price group field") << zoneDoc("{\"type\":\"prodtext\",\"field\":\"productpricegroup:3\"}") << false
            << QStringList{"text: productmodeli1.prices.getPricegroup(3).formattedamount; "} << QStringList{};
        QTest::newRow("custom field text") << zoneDoc("{\"type\":\"prodtext\",\"field\":\"customfield:7\"}") << false
            << QStringList{"text: productmodeli1.customfields.getField(7).value; "} << QStringList{};
        QTest::newRow("property field") << zoneDoc("{\"type\":\"prodtext\",\"field\":\"title\"}") << false
            << QStringList{"text: productmodeli1.title; "} << QStringList{};
        QTest::newRow("custom field image") << zoneDoc("{\"type\":\"prodimage\",\"imagefield\":\"customfield:9\"}")
            << false << QStringList{"source: Pictures.address(productmodeli1.customfields.getField(9).icon); "} << QStringList{};
        QTest::newRow("product image") << zoneDoc("{\"type\":\"prodimage\",\"imagefield\":\"image\"}") << false
            << QStringList{"source: Pictures.address(productmodeli1.image); "} << QStringList{};
        // The player takes its number from the position of the zone, here 1, and the text must
        // stop it under that name.
        QTest::newRow("live product video") << zoneDoc("{\"type\":\"prodvideo\",\"videofield\":\"customfield:12\"}")
            << true
            << QStringList{"source: productmodeli1.customfields.getField(12).icon; ", "                player1.stop(); \n"}
            << QStringList{};
        // Numbers follow the position in the document, not the zones written. "banner" is unknown
        // and "Text" differs in case, so 2 and 3 are used up without output and the last zone is
        // txt4.
        QTest::newRow("unknown type keeps its number")
            << doc(QJsonArray{QJsonObject{{"type", "text"}}, QJsonObject{{"type", "banner"}},
                              QJsonObject{{"type", "Text"}, {"text", "x"}}, QJsonObject{{"type", "text"}}})
            << false << QStringList{"id: txt1; ", "id: txt4; "} << QStringList{"txt2", "txt3"};
        // The videos are zones 2 and 4, so the players have those numbers. All three blocks that
        // stop or pause must name both, in zone order. The plain timer restart, present in a live
        // document without videos, must be missing here.
        QTest::newRow("two videos in zone order")
            << doc(QJsonArray{QJsonObject{{"type", "text"}}, QJsonObject{{"type", "video"}, {"source", "a.mp4"}},
                              QJsonObject{{"type", "text"}}, QJsonObject{{"type", "video"}, {"source", "b.mp4"}}})
            << true
            << QStringList{"                player2.stop(); \n                player4.stop(); \n",
                           "        player2.pause(); \n        player4.pause(); \n",
                           "                    player2.stop();  \n                    player4.stop();  \n",
                           "import QtMultimedia 5.4; \n"}
            << QStringList{"                    timer.restart(); \n"};
        // A static document shows the address as text and does not import the web engine.
        QTest::newRow("static website") << zoneDoc("{\"type\":\"website\",\"url\":\"http://example.com\"}") << false
            << QStringList{"Text { text: \"http://example.com\"; "} << QStringList{"QtWebEngine", "WebEngineView"};
        // A static document has no states, signals, timers or click areas, and its pause function
        // is there but empty.
        QTest::newRow("static head and tail") << onlyText << false
            << QStringList{"    layer.enabled: true; \n", "    function pauseAllVideos() { \n    } \n"}
            << QStringList{"state:", "signal close", "timeoutTimer", "property alias", "MouseArea", "tbmodel",
                           "Timer", "states:"};
        // The live form adds the state, the timeout and the alias through which the product can be
        // changed from outside. With no video or website zone, neither of the large modules is
        // imported.
        QTest::newRow("live head and tail") << onlyText << true
            << QStringList{"    state: \"START\";  \n", "    property int timeoutTimer: 5000; \n",
                           "    property alias product_id: productmodeli1.product_id; \n",
                           "                    timer.restart(); \n", "        product_id: 5; \n"}
            << QStringList{"layer.enabled", "QtMultimedia", "QtWebEngine"};
        // A missing layout counts as portrait, so the stored 1920 x 1080 becomes a canvas of 1080
        // x 1920.
        QTest::newRow("no layout: portrait canvas") << doc(QJsonArray{}, QJsonObject{{"layout", QJsonValue()}})
            << false << QStringList{"        width: 1080; \n", "scale: Math.min((rooti1.width/1080),(rooti1.height/1920)); \n"}
            << QStringList{};
        // Cropping takes the larger of the two ratios, the usual scaling the smaller. On an area
        // of 960 x 1080 the ratios are 0.5 and 1, so cropping draws at 1 and cuts the sides, while
        // the usual way draws at 0.5 with bars.
        QTest::newRow("scale and crop") << doc(QJsonArray{}, QJsonObject{{"scaling", "Scale & Crop"}}) << false
            << QStringList{"        anchors.centerIn: parent; \n        scale: Math.max((rooti1.width/1920),(rooti1.height/1080)); \n"}
            << QStringList{};
        // Each axis gets its own ratio and the canvas is not centred, since it fills the area
        // exactly.
        QTest::newRow("distort") << doc(QJsonArray{}, QJsonObject{{"scaling", "Distort"}}) << false
            << QStringList{"        transform: Scale { xScale: (rooti1.width/1920); yScale: (rooti1.height/1080); } \n"}
            << QStringList{"anchors.centerIn"};
        // QJsonValue::toInt() gives its default of 0 for a number with a fraction. Zone sizes are
        // treated differently: there 12.6 is rounded to 13.
        QTest::newRow("fractional resolution counts as 0") << doc(QJsonArray{}, QJsonObject{{"resolutionWidth", 19.5}})
            << false << QStringList{"        width: 0; \n"} << QStringList{};
        QTest::newRow("letterbox colour") << doc(QJsonArray{}, QJsonObject{{"letterboxColour", "#FF112233"}}) << false
            << QStringList{"    color: \"#FF112233\"; \n"} << QStringList{};
        // The area is emptied with an empty list, not an empty text, and before the videos resume.
        QTest::newRow("closing a pop-up resumes the videos") << onlyText << true
            << QStringList{"                popuparea.children=[]; \n                rooti1.resumeAllVideos(); \n"}
            << QStringList{"children=\"\""};
    }

    void pieces()
    {
        QFETCH(QString, json);
        QFETCH(bool, live);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString text = gen(json, live);
        // The whole generated text is part of the failure message, because a missing piece is
        // mostly a matter of blanks or of a neighbouring line.
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(QStringLiteral("missing: ") + p + QStringLiteral("\nin:\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(QStringLiteral("unexpected: ") + a));
    }

    // A 12 MP picture in an image zone, a product picture zone and a video's
    // still is decoded at the size its zone is drawn, never whole.
    void picturesDecodeAtShownSize()
    {
        const QString path = TestEnv::root() + QStringLiteral("/pictures/twelve.jpg");
        QDir().mkpath(QFileInfo(path).absolutePath());
        // 4000 x 3000 is 12 million pixels, far above the 300 x 200 of the zones, so a picture
        // decoded whole can't pass the size check below.
        QVERIFY(CraftedPictures::photo(4000, 3000).save(path, "jpg"));
        const QString address = QUrl::fromLocalFile(path).toString();
        QVERIFY(exec(QStringLiteral("UPDATE products SET image='%1' WHERE product_id=5").arg(address)));
        const auto zone = [&](const char *type, const char *key) {
            return QJsonObject{{"type", type}, {key, address}, {"x", 10}, {"y", 10}, {"width", 300}, {"height", 200}};
        };
        const QString json = doc(QJsonArray{zone("image", "source"), zone("prodimage", "imagefield"),
                                            zone("video", "thumbnail")});
        QQuickItem host;
        // The host has the size of the canvas, so the document is drawn at a scale of 1.
        host.setSize(QSizeF(1920, 1080));
        for (const bool live : {true, false}) {
            QStringList warnings;
            // The object is deleted at the end of each round, before the host it is shown in.
            QScopedPointer<QObject> object(create(gen(json, live), &host, &warnings));
            QVERIFY2(object, qPrintable(warnings.join('\n')));
            int pictures = 0;
            for (QQuickItem *item : object->findChildren<QQuickItem *>()) {
                // QQuickImage is a private class of Qt Quick, so it is recognised by name. The
                // document's address is passed through PictureGate before comparing, as the
                // generated text does by way of Pictures.address().
                if (!item->inherits("QQuickImage") || item->property("source").toUrl() != QUrl(PictureGate::Addresses().address(address)))
                    continue;
                ++pictures;
                QTRY_COMPARE(item->property("status").toInt(), 1); // Image.Ready
                // The limit for both sides is 300, the longer side of the zone. The 4 to 3 picture
                // fits into that square as 300 x 225.
                QVERIFY2(item->implicitWidth() <= 300 && item->implicitHeight() <= 300,
                         qPrintable(QStringLiteral("decoded at %1 x %2").arg(item->implicitWidth()).arg(item->implicitHeight())));
            }
            // The static document shows three pictures, the still of the video among them. The
            // live one has a player in that place, so two are enough. Without this count the loop
            // could pass by finding nothing.
            QVERIFY2(pictures >= (live ? 2 : 3), qPrintable(QString::number(pictures)));
        }
    }

    // A live web element is a web view, or a notice where web pages are
    // not shown; the web engine is imported only for a web view.
    void liveWebsite_data()
    {
        QTest::addColumn<bool>("webPages");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("web pages shown") << true
            << QStringList{"import QtWebEngine 1.3; \n", "WebEngineView { url: \"http://example.com\"; "}
            << QStringList{"WebViewNotice"};
        // The notice must not show the address of the page, so that is checked for as well.
        QTest::newRow("web pages not shown") << false << QStringList{"WebViewNotice { ", "id: web1; "}
                                             << QStringList{"QtWebEngine", "WebEngineView", "example.com"};
    }

    void liveWebsite()
    {
        QFETCH(bool, webPages);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The choice is read while the text is generated, so it has to be forced before gen() is
        // called.
        WebViews::forceForTests(webPages ? 1 : 0);
        const QString text = gen(zoneDoc("{\"type\":\"website\",\"url\":\"http://example.com\"}"), true);
        // Set back before the checks, because a failing one returns from the function at once and
        // would leave the other value to the tests that follow.
        WebViews::forceForTests(1);
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(QStringLiteral("missing: ") + p + QStringLiteral("\nin:\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(QStringLiteral("unexpected: ") + a));
    }

    // The text of an empty template, exactly, and with imports off.
    void emptyTemplateFrame()
    {
        const QString text = gen(doc(QJsonArray{}), false);
        // Compares the whole text, so it also catches a line that was added or moved, which the
        // piece tests can't see.
        QCOMPARE(text, QStringLiteral(
            "import QtQuick 2.2; \nimport com.merovant.ravel 1.0; \nRectangle { \n    id :rooti1; \n"
            "    anchors.fill: parent; \n    color: \"black\"; \n    clip: true; \n    layer.enabled: true; \n"
            "    ProductModel { \n        id: productmodeli1; \n        product_id: 5; \n    } \n    Item { \n"
            "        width: 1920; \n        height: 1080; \n        anchors.centerIn: parent; \n"
            "        scale: Math.min((rooti1.width/1920),(rooti1.height/1080)); \n    } \n"
            "    function pauseAllVideos() { \n    } \n    function resumeAllVideos() { \n    } \n}"));
        // With imports off the text starts at the root element, as a cell inside another document
        // needs.
        QVERIFY(gen(doc(QJsonArray{}), false, 5, false).startsWith(QStringLiteral("Rectangle { \n")));
    }

    void timeoutAndPreviewProduct()
    {
        SettingsStore s;
        // A timeout below one second is raised to 1000 ms, while 8000 is taken as it is. Without
        // the setting the live text has 5000.
        s.setValue("displaymode/contenttimeoutms", 200);
        QVERIFY(gen(doc(QJsonArray{}), true).contains(QStringLiteral("    property int timeoutTimer: 1000; \n")));
        s.setValue("displaymode/contenttimeoutms", 8000);
        QVERIFY(gen(doc(QJsonArray{}), true).contains(QStringLiteral("    property int timeoutTimer: 8000; \n")));

        // Product 0 stands for the preview product. With none stored, the text binds to the
        // settings object, which then picks one; once 12 is stored, that number is written into
        // the text.
        QVERIFY(gen(doc(QJsonArray{}), false, 0)
                    .contains(QStringLiteral("        product_id: appsettings.template_product_id; \n")));
        s.setValue("template_product_id", 12);
        QVERIFY(gen(doc(QJsonArray{}), false, 0).contains(QStringLiteral("        product_id: 12; \n")));
    }

    // The preview product: the first live product when none is held, then
    // kept (and stored) until set back to 0.
    void previewProductReadRule()
    {
        AppSettings s(nullptr);
        // Setting 0 means that no product is held. The next read is what picks one and stores it,
        // so the getter changes the settings.
        s.setTemplate_product_id(0);
        QCOMPARE(s.template_product_id(), 5);
        QCOMPARE(SettingsStore().value("template_product_id").toInt(), 5);
        QVERIFY(exec("UPDATE products SET status=1 WHERE product_id=5"));
        // Product 5 is no longer live, but a product that is held is not checked again.
        QCOMPARE(s.template_product_id(), 5);
        s.setTemplate_product_id(0);
        // A new choice skips 5, which now has status 1, and takes 6.
        QCOMPARE(s.template_product_id(), 6);
        // init() does not rebuild the products, so the tests that follow need 5 to be live again.
        QVERIFY(exec("UPDATE products SET status=0 WHERE product_id=5"));
    }

    // Values from a document never end a literal or add a line.
    void escaping_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        // The value begins with a backslash before a quote. Escaping the quote alone would leave
        // an escaped backslash followed by a bare quote, which ends the literal. U+2028 and U+2029
        // are here because JavaScript counts them as line ends.
        const QString nasty = QStringLiteral("a\\\"; color: \"red\n\r\t\x01") + QChar(0x2028) + QChar(0x2029) + "z";
        const QString escaped = QStringLiteral("a\\\\\\\"; color: \\\"red\\n\\r\\t\\u0001\\u2028\\u2029z");
        QTest::newRow("text") << QString(QJsonDocument(QJsonObject{{"type", "text"}, {"text", nasty}}).toJson())
                              << "          text: \"" + escaped + "\"; \n" << "color: \"red";
        // A colour that is not valid is left out as a whole instead of being escaped, so the line
        // is missing altogether.
        QTest::newRow("colour") << QString(QJsonDocument(QJsonObject{{"type", "rectangle"}, {"colour", nasty}}).toJson())
                                << QString() << "            color:";
        // Both hex values with alpha and colour names are accepted.
        QTest::newRow("valid colour") << "{\"type\":\"rectangle\",\"colour\":\"#80112233\",\"borderColour\":\"teal\"}"
                                      << "            color: \"#80112233\"; \n            border.color: \"teal\"; \n"
                                      << QString();
        QTest::newRow("border colour") << "{\"type\":\"rectangle\",\"borderColour\":\"#12\\\"\"}" << QString()
                                       << "border.color";
        QTest::newRow("font family") << QString(QJsonDocument(QJsonObject{{"type", "prodtext"}, {"fontFamily", nasty}}).toJson())
                                     << "font.family: \"" + escaped + "\"; " << "color: \"red";
        // Names written without quotes, such as enumerators and properties, can't be escaped, so
        // one with other characters in it drops the line.
        QTest::newRow("enumerator name") << "{\"type\":\"text\",\"wrapMode\":\"Wrap; color: 'red'\"}" << QString()
                                         << "wrapMode";
        QTest::newRow("fill mode name") << "{\"type\":\"image\",\"fillMode\":\"Stretch }\"}" << QString() << "fillMode";
        QTest::newRow("property name") << "{\"type\":\"prodtext\",\"field\":\"title; color: 'red'\"}" << QString()
                                       << "text:";
        // An id that is not a number becomes 0, so what follows the 3 does not reach the text.
        QTest::newRow("id as text") << "{\"type\":\"prodtext\",\"field\":\"productpricegroup:3); Qt.quit(\"}"
                                    << "getPricegroup(0)" << "Qt.quit";
        // Text that is a number as a whole is accepted, "40" giving 40. "12; color: 'red'" is not
        // read as 12 but becomes 0.
        QTest::newRow("number as text") << "{\"type\":\"text\",\"x\":\"12; color: 'red'\",\"width\":\"40\"}"
                                        << "          width: 40; \n            x: 0; \n" << "red";
        QTest::newRow("fraction rounded") << "{\"type\":\"text\",\"width\":12.6}" << "          width: 13; \n" << "12.6";
        // The source stands inside a function call, and its quotes are escaped there as well.
        QTest::newRow("image source") << "{\"type\":\"image\",\"source\":\"a.png\\\"; visible: false; x: \\\"\"}"
                                      << "            source: Pictures.address(\"a.png\\\"; visible: false; x: \\\"\"); \n" << QString();
        QTest::newRow("url") << "{\"type\":\"website\",\"url\":\"u\\\"; x: \\\"\"}" << "text: \"u\\\"; x: \\\"\"; " << QString();
    }

    void escaping()
    {
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        const QString text = gen(doc(QJsonArray{QJsonDocument::fromJson(zone.toUtf8()).object()}), false);
        // An empty text in the table means that there is nothing to check. The test is needed for
        // `absent`, since each string contains the empty one and the check would fail.
        if (!expected.isEmpty())
            QVERIFY2(text.contains(expected), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
        // still one document the engine reads
        QQuickItem host;
        QStringList warnings;
        // The pieces alone do not prove that the literals are closed properly; that the engine can
        // create the object does.
        QScopedPointer<QObject> object(create(text, &host, &warnings));
        QVERIFY2(object, qPrintable(warnings.join('\n')));
    }

    void colourToHex()
    {
        // The alpha comes first: red 1, green 2, blue 255 and alpha 128 give #80, 01, 02, FF.
        QCOMPARE(RavelHelper::colourToHex(QColor(1, 2, 255, 128)).toString(), QStringLiteral("#800102FF"));
        QCOMPARE(RavelHelper::colourToHex(QColor(Qt::red)).toString(), QStringLiteral("#FFFF0000"));
        // A text is handed back as it came, without an alpha being added.
        QCOMPARE(RavelHelper::colourToHex(QStringLiteral("#112233")).toString(), QStringLiteral("#112233"));
    }

    // Grids: cell sizes, zero columns or rows, flow, placeholders.
    void productListGrid_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Three gaps of 20 leave 940 of the width, which over 4 columns is 235. One gap leaves 480
        // of the height, or 240 for each of the 2 rows.
        QTest::newRow("cells of 235")
            << "{\"type\":\"productlist\",\"width\":1000,\"height\":500,\"columns\":4,\"rows\":2,\"spacing\":20,\"listlayout\":\"Grid\",\"items\":3}"
            << QStringList{"columns: 4; rows: 2; spacing: 20; ", "width: 235; height: 240; radius: 20; "}
            << QStringList{};
        // 1001 less 60 is 941, and a quarter of that is 235.25, so the fraction is dropped.
        QTest::newRow("remainder dropped")
            << "{\"type\":\"productlist\",\"width\":1001,\"height\":500,\"columns\":4,\"rows\":2,\"spacing\":20,\"listlayout\":\"Grid\",\"items\":1}"
            << QStringList{"width: 235; "} << QStringList{};
        // Columns and rows count for nothing without a list layout, so the cells have no size.
        QTest::newRow("no layout: no shape, cells 0")
            << "{\"type\":\"productlist\",\"width\":1000,\"columns\":4,\"rows\":2,\"items\":2}"
            << QStringList{"width: 0; height: 0; "} << QStringList{"columns:", "rows:"};
        // Dividing by 0 columns or rows must give cells of size 0 and not fail. Missing columns,
        // further down, count as 0 as well.
        QTest::newRow("zero columns and rows")
            << "{\"type\":\"productlist\",\"width\":1000,\"height\":500,\"columns\":0,\"rows\":0,\"listlayout\":\"Grid\",\"items\":2}"
            << QStringList{"columns: 0; rows: 0; ", "width: 0; height: 0; "} << QStringList{};
        QTest::newRow("missing columns")
            << "{\"type\":\"productlist\",\"width\":1000,\"height\":500,\"listlayout\":\"Grid\",\"items\":1}"
            << QStringList{"width: 0; height: 0; "} << QStringList{};
        QTest::newRow("flow top to bottom") << "{\"type\":\"productlist\",\"flow\":\"TopToBottom\"}"
                                            << QStringList{"flow: Grid.TopToBottom; "} << QStringList{};
        // The flow is compared with its case, and a value that does not match gives left to right.
        QTest::newRow("flow in other case") << "{\"type\":\"productlist\",\"flow\":\"toptobottom\"}"
                                            << QStringList{"flow: Grid.LeftToRight; "} << QStringList{};
        QTest::newRow("no items") << "{\"type\":\"productlist\",\"items\":0,\"listlayout\":\"Grid\"}" << QStringList{"Grid { "}
                                  << QStringList{"RoundedImage"};
    }

    void productListGrid()
    {
        QFETCH(QString, zone);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString text = gen(doc(QJsonArray{QJsonDocument::fromJson(zone.toUtf8()).object()}), false);
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(p + "\n" + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
        // A static list draws one placeholder with the product's own picture per item, whatever
        // products it would show live. Zones without `items` count as 0, which the flow rows rely
        // on.
        const int items = QJsonDocument::fromJson(zone.toUtf8()).object().value("items").toInt();
        QCOMPARE(text.count(QStringLiteral("source: productmodeli1.image; ")), items);
    }

    // Live lists nest one static document per entry, each with ids of its own.
    void nestedCells()
    {
        QVERIFY(exec("DELETE FROM templates"));
        // Two zones in the cell let the test check that zone ids carry the instance too, such as
        // txt2_10000.
        const QString cell = doc(QJsonArray{QJsonObject{{"type", "prodtext"}, {"field", "title"}},
                                            QJsonObject{{"type", "text"}, {"text", "cell"}}});
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate) VALUES (3, 'Cell', ?, 1)", {cell}));
        const QString json = doc(QJsonArray{
            QJsonObject{{"type", "text"}, {"text", "top"}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Custom Products"}, {"specificproducts", QJsonArray{5, 6, 7}},
                        {"items", 3}, {"listlayout", "Grid"}, {"columns", 3}, {"rows", 1}, {"width", 900},
                        {"height", 300}, {"displaycontent", "Product Template"}, {"clickableitems", "Yes"},
                        {"popupcontent", "Specific Template"}, {"popupcontenttemplate", 42}}});
        const QString text = gen(json, true);
        // Cells take their instance numbers from 10000 in steps of 100. Three entries thus use
        // 10000, 10100 and 10200, and the check below sees that 10300 is not used.
        for (int instance : {10000, 10100, 10200}) {
            QVERIFY(text.contains(QStringLiteral("    id :rooti%1; \n").arg(instance)));
            QVERIFY(text.contains(QStringLiteral("        id: productmodeli%1; \n").arg(instance)));
            QVERIFY(text.contains(QStringLiteral("id: txt2_%1; ").arg(instance)));
        }
        QVERIFY(!text.contains(QStringLiteral("rooti10300")));
        // a second list in the same document continues the numbers
        QJsonObject two = QJsonDocument::fromJson(json.toUtf8()).object();
        QJsonObject t = two.value("template").toObject();
        QJsonArray zones = t.value("zones").toArray();
        // Appends a copy of the list zone, so the document has two equal lists with six cells
        // between them.
        zones << zones.at(1);
        t.insert("zones", zones);
        const QString twoLists = gen(QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson()), true);
        // An id may stand just once in a QML component, so the second list must go on at 10300 and
        // not start again at 10000.
        for (int instance : {10000, 10100, 10200, 10300, 10400, 10500})
            QCOMPARE(twoLists.count(QStringLiteral("    id :rooti%1; \n").arg(instance)), 1);
        // One click piece per cell loads the pop-up's template 42.
        QCOMPARE(text.count(QStringLiteral("tbmodel.load(42); ")), 3);
        // The two import lines are those at the top; cells are nested without theirs.
        QCOMPARE(text.count(QStringLiteral("import ")), 2);
        QQuickItem host;
        host.setSize(QSizeF(1920, 1080));
        QStringList warnings;
        // Declared after the host, so the object is deleted before the item it is shown in.
        QScopedPointer<QObject> object(create(text, &host, &warnings));
        QVERIFY2(object, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

        // a "Specific Template" cell without a template shows the error
        // screen, embedded without its import line
        const QString missing = doc(QJsonArray{QJsonObject{{"type", "productlist"}, {"listtype", "Custom Products"},
                                                           {"specificproducts", QJsonArray{5}}, {"items", 1},
                                                           {"displaycontent", "Specific Template"},
                                                           {"displaycontenttemplate", 99}}});
        // There is no template 99: the table was emptied above and holds just template 3.
        const QString withError = gen(missing, true);
        QVERIFY(withError.contains(QStringLiteral("text: \"Template Error\"")));
        QCOMPARE(withError.count(QStringLiteral("import QtQuick")), 1);
        QScopedPointer<QObject> second(create(withError, &host, &warnings));
        QVERIFY2(second, qPrintable(warnings.join('\n')));
    }

    // Every zone type, live and static, created by the engine without
    // errors; the only warnings are the ones named below.
    void fixtureTemplateCompiles_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("webPages");
        QTest::newRow("live") << true << true;
        // Repeats the live document with web pages turned off, so the notice is created by the
        // engine too.
        QTest::newRow("live, web pages not shown") << true << false;
        QTest::newRow("static") << false << true;
    }

    void fixtureTemplateCompiles()
    {
        QFETCH(bool, live);
        QFETCH(bool, webPages);
        WebViews::forceForTests(webPages ? 1 : 0);
        QVERIFY(exec("DELETE FROM templates"));
        // Template 2 is the default, the pop-up, the linked page and the cell of a list in one, so
        // the fixture needs no other row.
        const QString cell = doc(QJsonArray{QJsonObject{{"type", "prodimage"}}, QJsonObject{{"type", "prodtext"}, {"field", "sku"}}});
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate) VALUES (2, 'Cell', ?, 1)", {cell}));
        // One zone of each type with most of its settings given, and one product list for each
        // list type used here. The sources do not exist on purpose: creating the elements is what
        // counts, not playing or drawing them.
        const QJsonArray zones{
            QJsonObject{{"type", "rectangle"}, {"width", 1920}, {"height", 1080}, {"colour", "#FFEEEEEE"}, {"radius", 4},
                        {"borderColour", "#FF000000"}, {"borderWidth", 2}, {"clickableitem", "Yes"}, {"linkedpagetemplate", 2}},
            QJsonObject{{"type", "text"}, {"text", "Quote \" and \\ and\nbreak"}, {"x", 10}, {"y", 10}, {"width", 400},
                        {"height", 60}, {"colour", "#FF000000"}, {"fontPixelSize", 30}, {"fontFamily", "Arial"},
                        {"fontBold", true}, {"fontItalic", false}, {"fontUnderline", true},
                        {"horizontalAlignment", "AlignHCenter"}, {"verticalAlignment", "AlignVCenter"},
                        {"wrapMode", "WordWrap"}, {"animation", "Fade In Left"}, {"animationduration", 300},
                        {"animationdelay", 100}},
            QJsonObject{{"type", "image"}, {"source", "ravel://templates/none.png"}, {"x", 500}, {"y", 10}, {"width", 200},
                        {"height", 200}, {"fillMode", "PreserveAspectFit"}, {"clickableitem", "Yes"},
                        {"linkedpagetemplate", 2}, {"animation", "Fade In Right"}},
            QJsonObject{{"type", "video"}, {"source", "ravel://templates/none.mp4"}, {"thumbnail", "ravel://templates/none.jpg"},
                        {"x", 750}, {"y", 10}, {"width", 300}, {"height", 200}, {"fillMode", "Stretch"}, {"mutevideo", "Yes"}},
            QJsonObject{{"type", "website"}, {"url", "about:blank"}, {"x", 1100}, {"y", 10}, {"width", 300}, {"height", 200}},
            QJsonObject{{"type", "camerafeed"}, {"x", 1450}, {"y", 10}, {"width", 300}, {"height", 200},
                        {"fillMode", "PreserveAspectCrop"}},
            QJsonObject{{"type", "prodtext"}, {"field", "title"}, {"x", 10}, {"y", 300}, {"width", 600}, {"height", 60},
                        {"colour", "#FF112233"}, {"fontPixelSize", 40}, {"fontFamily", "Arial"}, {"fontBold", true},
                        {"fontItalic", true}, {"fontUnderline", false}, {"horizontalAlignment", "AlignLeft"},
                        {"verticalAlignment", "AlignTop"}, {"wrapMode", "Wrap"}, {"animation", "Fade In"}},
            QJsonObject{{"type", "prodtext"}, {"field", "productpricegroup:1"}, {"x", 10}, {"y", 380}},
            QJsonObject{{"type", "prodtext"}, {"field", "customfield:1"}, {"x", 10}, {"y", 420}},
            QJsonObject{{"type", "prodimage"}, {"x", 650}, {"y", 300}, {"width", 300}, {"height", 300}},
            QJsonObject{{"type", "prodimage"}, {"imagefield", "customfield:2"}, {"x", 1000}, {"y", 300}, {"width", 100}, {"height", 100}},
            QJsonObject{{"type", "prodvideo"}, {"videofield", "customfield:3"}, {"x", 1150}, {"y", 300}, {"width", 300},
                        {"height", 200}, {"fillMode", "Stretch"}, {"mutevideo", "Yes"}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Related Products"}, {"matchfilter", QJsonArray{"category"}},
                        {"items", 2}, {"listlayout", "Grid"}, {"columns", 2}, {"rows", 1}, {"spacing", 10},
                        {"flow", "LeftToRight"}, {"x", 10}, {"y", 650}, {"width", 600}, {"height", 200},
                        {"displaycontent", "Product Image"}, {"clickableitems", "Yes"}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Custom Products"}, {"specificproducts", QJsonArray{5, 6}},
                        {"items", 2}, {"listlayout", "Grid"}, {"columns", 2}, {"rows", 1}, {"x", 650}, {"y", 650},
                        {"width", 600}, {"height", 200}, {"displaycontent", "Product Template"},
                        {"clickableitems", "Yes"}, {"popupcontent", "Specific Template"}, {"popupcontenttemplate", 2}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Product Variations"}, {"groupingfield", "status"},
                        {"displayfield", "title"}, {"items", 2}, {"listlayout", "Grid"}, {"columns", 2}, {"rows", 1},
                        {"x", 1300}, {"y", 650}, {"width", 600}, {"height", 200}, {"displaycontent", "Product Text"},
                        {"colour", "#FF000000"}, {"fontPixelSize", 20}, {"wrapMode", "WordWrap"}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Filtered Products"}, {"items", 2}, {"listlayout", "Grid"},
                        {"columns", 2}, {"rows", 1}, {"x", 10}, {"y", 870}, {"width", 600}, {"height", 200},
                        {"displaycontent", "Specific Template"}, {"displaycontenttemplate", 2}}};
        const QString text = gen(doc(zones, QJsonObject{{"letterboxColour", "#FF101010"}}), live);
        // Generation is over, so the usual choice is put back before a check can end the test
        // early.
        WebViews::forceForTests(1);
        // The notice belongs to a live document where web pages are turned off; a static one shows
        // the address as text.
        QCOMPARE(text.contains(QLatin1String("WebViewNotice { ")), live && !webPages);
        QQuickItem host;
        host.setSize(QSizeF(1280, 720));
        QStringList warnings;
        QScopedPointer<QObject> object(create(text, &host, &warnings));
        if (!object) {
            const QStringList lines = text.split('\n');
            for (int i = 270; i < 300 && i < lines.size(); ++i)
                qDebug().noquote() << i + 1 << lines.at(i);
        }
        QVERIFY2(object, qPrintable(warnings.join('\n')));
        // The warnings the bindings of the generated text cause at run time:
        // the live camera asks for the system's second camera, which a
        // machine without one does not list; a price group or custom field
        // the product has no value in binds to an undefined member. The
        // media files of this fixture do not exist.
        QStringList unexpected;
        for (const QString &w : qAsConst(warnings)) {
            if (!w.contains(QLatin1String("availableCameras")) && !w.contains(QLatin1String("deviceId"))
                && !w.contains(QLatin1String("Unable to assign [undefined]"))
                && !w.contains(QLatin1String("Cannot open: file:///generated/templates/none")))
                unexpected << w;
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        // The state and the product alias are part of the live form, so a static object has
        // nothing to compare here.
        if (live) {
            QCOMPARE(object->property("state").toString(), QStringLiteral("START"));
            QCOMPARE(object->property("product_id").toInt(), 5);
        }
    }

    // A pop-up opened from a live document closes, and its host resumes.
    void popupOpensAndCloses()
    {
        QVERIFY(exec("DELETE FROM templates"));
        const QString popup = doc(QJsonArray{QJsonObject{{"type", "prodtext"}, {"field", "title"}}});
        QVERIFY(exec("INSERT INTO templates (template_id, title, json) VALUES (8, 'Popup', ?)", {popup}));
        // The clickable zone is needed for the model behind `tbmodel` to be part of the text.
        const QString text = gen(doc(QJsonArray{QJsonObject{{"type", "rectangle"}, {"width", 100}, {"height", 100},
                                                            {"clickableitem", "Yes"}, {"linkedpagetemplate", 8}}}),
                                 true);
        QQuickItem host;
        host.setSize(QSizeF(1920, 1080));
        QStringList warnings;
        QScopedPointer<QObject> object(create(text, &host, &warnings));
        QVERIFY(object);
        // open the pop-up as the click piece does
        TemplateBuilderModel *tb = object->findChild<TemplateBuilderModel *>();
        QVERIFY(tb);
        // load() has to come before genQML(), which generates the template that was loaded last.
        tb->load(8);
        QCOMPARE(tb->title(), QStringLiteral("Popup"));
        // The pop-up is generated for product 6 while its host shows 5, which proves that the
        // argument is used. It is a live document with a state of its own.
        const QString popupText = tb->genQML(6).toString();
        QVERIFY(popupText.contains(QStringLiteral("        product_id: 6; \n")));
        QVERIFY(popupText.contains(QStringLiteral("    state: \"START\";  \n")));
        // The capture inside create() ended with that call, so opening and closing the pop-up
        // needs another.
        LogCapture qml(&LogCapture::qmlWarnings);
        // The expression is evaluated in the context of the created object, because the ids
        // `tbmodel` and `popuparea` are known there and not in the root context.
        QQmlExpression open(m_engine->contextForObject(object.data()), object.data(),
                            QStringLiteral("Qt.createQmlObject(tbmodel.genQML(6),popuparea,\"generatedTemplate\")"));
        QObject *created = qvariant_cast<QObject *>(open.evaluate());
        QVERIFY2(created, qPrintable(open.error().toString()));
        // the host's handler empties the area at once (before the pop-up is
        // deleted) and goes on to resume the videos
        QQmlExpression close(m_engine->contextForObject(object.data()), object.data(),
                             QStringLiteral("popuparea.children[0].close(); popuparea.children.length"));
        // The value of an evaluated script is that of its last expression, so this is the number
        // of children right after close().
        QCOMPARE(close.evaluate().toInt(), 0);
        QVERIFY2(!close.hasError(), qPrintable(close.error().toString()));
        // An object given to deleteLater() is not deleted by processEvents() alone when no event
        // loop is running, so the deferred deletions are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QQmlExpression count(m_engine->contextForObject(object.data()), object.data(),
                             QStringLiteral("popuparea.children.length"));
        // Counted again to see that the area is still empty once the pop-up has really been
        // deleted.
        QCOMPARE(count.evaluate().toInt(), 0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QVERIFY2(qml.messages().isEmpty(), qPrintable(qml.messages().join('\n')));
    }

    // Catalogue images carry the stored token into the text (the picture
    // needs it), never into the log.
    void catalogueTokenNeverLogged()
    {
        const QString token = QStringLiteral("0123abcd-0000-1111-2222-333344445555");
        // The token has to be stored before the text is generated, as the generator puts it in
        // place of the placeholder.
        FramesDataApi::setStoredTicket(token);
        // The products hold the placeholder, not the token, so the token found in the text below
        // must have been put in during generation.
        const QString image = RavelHelper::catalogueImagePrefix() + "?auth=" + RavelHelper::catalogueTokenPlaceholder()
                              + "&size=XL&fpc=9";
        QVERIFY(exec("UPDATE products SET image=? WHERE product_id IN (5, 6)", {image}));
        // The picture reaches the text by three ways here: an image zone, the products of a list,
        // and a variation list that displays the image field.
        const QString json = doc(QJsonArray{
            QJsonObject{{"type", "image"}, {"source", image}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Custom Products"}, {"specificproducts", QJsonArray{5, 6}},
                        {"items", 2}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Product Variations"}, {"groupingfield", "status"},
                        {"displayfield", "image"}, {"displaycontent", "Product Text"}}});
        LogCapture log(&anyMessage, false);
        const QString text = gen(json, true);
        QVERIFY(text.contains(token));
        // Makes sure that the generated text was logged at all. Without that, the loop below would
        // pass even if the token were never replaced in the log.
        QVERIFY(log.contains(QStringLiteral("import QtQuick 2.2;"))); // the whole text is logged
        for (const QString &m : log.messages())
            QVERIFY2(!m.contains(token), qPrintable(m));
        // Undone by hand, because init() clears neither the product rows nor, as far as this test
        // relies on, the stored token.
        QVERIFY(exec("UPDATE products SET image='' WHERE product_id IN (5, 6)"));
        FramesDataApi::setStoredTicket(QString());
    }

    // Start-up registers the generator: a product with a document of its
    // own gets its text.
    void startupRegistersGenerator()
    {
        QQmlEngine engine;
        Startup::AppObjects objects = Startup::createAppObjects(&engine);
        ProductModel p;
        p.setProduct_id(5);
        // No test of this class registers a builder itself, so the text below can come only from
        // the one that createAppObjects() has set.
        p.setJson(doc(QJsonArray{QJsonObject{{"type", "prodtext"}, {"field", "title"}}}));
        QVERIFY(p.getTemplate().contains(QStringLiteral("text: productmodeli1.title; ")));
        // Removes the builder that start-up registered, which would otherwise outlive the objects
        // of this test.
        ProductModel::setTemplateQmlBuilder({});
        // The objects belong to the test and are deleted one by one while the engine they were
        // created with still exists.
        delete objects.reader;
        delete objects.alertmanager;
        delete objects.downloader;
        delete objects.appstyle;
        delete objects.appsettings;
    }

    void contentZoneClasses()
    {
        ContentImage image;
        QSignalSpy x(&image, &ContentZone::xChanged);
        // 0 is already the value, so setting it gives no signal; of the two calls with 4 just the
        // first one does.
        image.setX(0);
        QCOMPARE(x.size(), 0);
        image.setX(4);
        image.setX(4);
        QCOMPARE(x.size(), 1);
        // setProperty() returns true for a declared property only. For an unknown name it adds a
        // dynamic one and returns false, so a missing property would be noticed.
        QVERIFY(image.setProperty("source", "a.png"));
        QVERIFY(image.setProperty("title", "Logo"));
        QCOMPARE(image.property("source").toString(), QStringLiteral("a.png"));
        ContentText text;
        QSignalSpy changed(&text, &ContentText::textChanged);
        QVERIFY(text.setProperty("text", "Hi"));
        QVERIFY(text.setProperty("width", 30));
        // Changing the width must not signal a change of the text.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(text.width(), 30);
        // Looked up in the meta object, which lists declared properties and so shows that a text
        // zone has no source.
        QVERIFY(text.metaObject()->indexOfProperty("source") < 0);
    }
};

RAVEL_TEST_MAIN(TestTemplateQml)
#include "tst_templateqml.moc"
