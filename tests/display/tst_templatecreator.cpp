// The simple template creator: its QML text (numbering, stop lists, escaped
// values), its two JSON forms (the computed one from text of any form), its
// saves, and its uploads limited to the two media folders.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/core/webviews.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/createnewtemplatemodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <mutex>

using SqlTest::exec;
using SqlTest::number;

namespace {

// The object is made on the first call and never deleted, so the whole run shares one session. A
// user id set by one test stays until another call changes it, which is why init() sets it again
// before each test.
AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

// The defaults are put in first and insert() replaces an existing key, so an entry in extra wins:
// zone("text", {{"x", 5}}) has x 5 and keeps y 0, width 100 and height 50.
QVariantMap zone(const QString &type, const QVariantMap &extra = {})
{
    QVariantMap z{{"type", type}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 50}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        z.insert(it.key(), it.value());
    return z;
}

// Cuts the zone items out of the generated QML, so that the tests need not repeat the frame around
// them. The 26 is the length of the start marker, its last space included, and has to change along
// with that text. The cut ends before the first "} MouseArea" after it.
QString body(CreateNewTemplateModel &m)
{
    const QString s = QString::fromLocal8Bit(m.genQML());
    const int from = s.indexOf("anchors.centerIn: parent; ") + 26;
    return s.mid(from, s.indexOf("} MouseArea") - from);
}

} // namespace

class TestTemplateCreator : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    // Guards m_path, which the request handler writes on a server thread while the test thread
    // clears and reads it.
    std::mutex m_lock;
    std::string m_path;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The answer is the same for each folder, so the returned name cannot show where a file
        // went. The recorded path does that in uploadFolders().
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_lock);
            m_path = req.path;
            res.set_content("{\"success\":{\"filename\":\"ravel://products/p.png\"}}", "application/json");
        });
        QVERIFY(m_server.start() > 0);
    }
    // Runs before each test and each data row. The trigger has to go because saves() leaves it
    // behind, where it would abort later updates, and the user id is put back because saves() ends
    // with it at 0.
    void init()
    {
        QVERIFY(exec("DROP TRIGGER IF EXISTS failing"));
        QVERIFY(exec("DELETE FROM templates"));
        session()->setUser_id(2);
    }

    void documents()
    {
        CreateNewTemplateModel m;
        // The two forms differ in more than their member names: this one is UTF-8 bytes with
        // "zones", a template_id and "0×0", while the computed one below is a string with "Zones",
        // a factor and spaces around the sign.
        QCOMPARE(m.genJSON(), QString("{\"template\":{\"layout\":\"Landscape\",\"resolution\":\"0\u00D70\","
                                      "\"scaling\":\"Letterbox\",\"template_id\":-1,\"title\":\"\",\"zones\":[]}}")
                                  .toUtf8());
        QCOMPARE(m.generatedJSON(), QString("{\"template\":{\"Zones\":[],\"factor\":0,\"layout\":\"Landscape\","
                                            "\"resolution\":\"0 \u00D7 0\",\"scaling\":\"LetterBox\",\"title\":\"\"}}"));
        // With mode 3 the computed form has no scaling member at all, rather than an empty one.
        m.setScalingMode(3);
        QVERIFY(!m.generatedJSON().contains("scaling"));
    }

    void generatedJsonReadsBackItsForm()
    {
        CreateNewTemplateModel m;
        m.setZoneTitles({"Headline", "Clip"});
        // The reader goes by lines, one member on each, and the values need not be valid QML:
        // Hello stands here without quotes. The player nested in the VideoOutput repeats the
        // member name "source" and brings an id of its own.
        m.setgeneratedQML("Rectangle {\n"
                          "    Text {\n"
                          "        text: Hello\n"
                          "        x: 10\n"
                          "    }\n"
                          "    VideoOutput {\n"
                          "        width: 300\n"
                          "        source: MediaPlayer {\n"
                          "            id: player2\n"
                          "            source: \"\"file:///v/clip.mp4\"\"\n"
                          "        }\n"
                          "    }\n"
                          "}");
        const QJsonArray zones =
            QJsonDocument::fromJson(m.generatedJSON().toUtf8()).object()["template"].toObject()["Zones"].toArray();
        // Three blocks lie inside the rectangle, but the MediaPlayer belongs to its VideoOutput,
        // so just two zones come out.
        QCOMPARE(zones.size(), 2);
        // The whole object is compared, so an extra member would fail too. Values stay strings as
        // read ("10", not 10), and the title comes from the zone titles by position, not from the
        // text.
        QCOMPARE(zones.at(0).toObject(), (QJsonObject{{"type", "Text"}, {"text", "Hello"}, {"x", "10"},
                                                      {"title", "Headline"}}));
        QCOMPARE(zones.at(1).toObject()["type"].toString(), QString("VideoOutput"));
        QCOMPARE(zones.at(1).toObject()["width"].toString(), QString("300"));
        QCOMPARE(zones.at(1).toObject()["title"].toString(), QString("Clip"));
    }

    // Each text breaks off or is shaped in a way that leaves a reader short of something it may
    // look for: a closing brace, a value after the colon, a next line or a next block.
    void generatedJsonOfOtherText_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::newRow("braces only") << "{{{{";
        QTest::newRow("one line") << QString::fromLocal8Bit(CreateNewTemplateModel().genQML());
        QTest::newRow("video last") << "a {\nb {\nVideoOutput {\n";
        QTest::newRow("member without value") << "a {\nb {\n  lonely\n  x:\n";
        QTest::newRow("video, short next chunk") << "a {\nVideoOutput {\nsource: MediaPlayer {\nonly";
    }
    // Only the outer shape is checked. Whatever the text holds, the result must parse as JSON and
    // Zones must be an array, since a missing member would not pass isArray().
    void generatedJsonOfOtherText()
    {
        QFETCH(QString, qml);
        CreateNewTemplateModel m; // no zone titles at all
        m.setgeneratedQML(qml);
        const QJsonDocument doc = QJsonDocument::fromJson(m.generatedJSON().toUtf8());
        QVERIFY(doc.object()["template"].toObject()["Zones"].isArray());
    }

    void zoneEdits()
    {
        CreateNewTemplateModel m;
        // The spy is in place before the first edit, so the zero at the end covers the appends,
        // the value changes and the setZones() call with an equal list. Code that shows zones
        // cannot wait for this signal after such edits.
        QSignalSpy spy(&m, &CreateNewTemplateModel::zonesChanged);
        m.appendZone({{"type", "text"}});
        m.appendZone({{"type", "image"}});
        // Two zones exist, so 0 and 1 are the valid indexes and 2 is ignored. The comparison of
        // the second zone below shows that the x did not land there or add anything.
        m.updateZoneValue(2, "x", 5);
        m.updateZoneValue(0, "x", 100);
        QCOMPARE(m.zones().at(0).toMap().value("x").toInt(), 100);
        QCOMPARE(m.zones().at(1).toMap(), (QVariantMap{{"type", "image"}}));
        m.setZones(m.zones());
        QCOMPARE(spy.count(), 0);
    }

    void qmlItems_data()
    {
        QTest::addColumn<QVariantList>("zones");
        QTest::addColumn<QString>("expected");
        // The number in an id is the zone's place in the list counted from 1, whatever its type,
        // so the second zone is prodtext2 and not prodtext1. A product field becomes a binding to
        // productmodel, without quotes.
        QTest::newRow("text and product text")
            << QVariantList{QVariantMap{{"type", "text"}, {"text", "Hello"}, {"x", 10}, {"y", 20}, {"width", 300},
                                        {"height", 40}},
                            zone("prodtext", {{"field", "title"}})}
            << "Text { id: textdelegate1; text: \"Hello\"; width: 300; height: 40; x: 10; y: 20; }"
               "Text { id: prodtext2; text: productmodel.title; width: 100; height: 50; x: 0; y: 0; }";
        // The unknown zone writes no item but still uses up number 1, so the rectangle is rect2.
        // Numbers therefore follow the list and not the items written.
        QTest::newRow("unknown type keeps its number")
            << QVariantList{zone("camerafeed"), zone("rectangle", {{"colour", "#ff0000"}})}
            << "Rectangle { id: rect2; color: \"#ff0000\"; width: 100; height: 50; x: 0; y: 0; }";
        // A product image shares the "web" prefix with web pages. The ids still differ, because
        // the number is unique within the list.
        QTest::newRow("web prefix twice")
            << QVariantList{zone("website", {{"url", "http://a.example/"}}), zone("prodimage")}
            << "WebEngineView { id: web1; url: \"http://a.example/\"; width: 100; height: 50; x: 0; y: 0; }"
               "Image { id: web2; source: Pictures.address(productmodel.image); "
               "sourceSize: Qt.size(Math.max(1, width), Math.max(1, height)); width: 100; height: 50; x: 0; y: 0; }";
        // Quotes, line breaks and backslashes in a text must arrive as QML escapes, or the string
        // literal would end early. The fill mode stands outside quotes and cannot be escaped, so
        // only its leading name is kept: "Stretch; Qt.quit()" becomes Image.Stretch.
        QTest::newRow("values escaped")
            << QVariantList{zone("text", {{"text", "say \"hi\"\n\\"}}),
                            zone("image", {{"source", "a\".png"}, {"fillMode", "Stretch; Qt.quit()"}})}
            << "Text { id: textdelegate1; text: \"say \\\"hi\\\"\\n\\\\\"; width: 100; height: 50; x: 0; y: 0; }"
               "Image { id: imagedelegate2; source: Pictures.address(\"a\\\".png\"); "
               "sourceSize: Qt.size(Math.max(1, width), Math.max(1, height)); width: 100; height: 50; x: 0; y: 0; "
               "fillMode: Image.Stretch; }";
        // The field would be written as code after "productmodel.", so a value that is not a plain
        // name is dropped and the text becomes an empty string.
        QTest::newRow("field not a name")
            << QVariantList{zone("prodtext", {{"field", "title; Qt.quit()"}})}
            << "Text { id: prodtext1; text: \"\"; width: 100; height: 50; x: 0; y: 0; }";
        // A position that does not read as a number becomes 0, and so do the missing y, width and
        // height. The missing colour gives an empty string.
        QTest::newRow("numbers only") << QVariantList{QVariantMap{{"type", "rectangle"}, {"x", "1); Qt.quit(); (1"}}}
                                      << "Rectangle { id: rect1; color: \"\"; width: 0; height: 0; x: 0; y: 0; }";
    }
    void qmlItems()
    {
        QFETCH(QVariantList, zones);
        QFETCH(QString, expected);
        WebViews::forceForTests(1); // the test machine may run as root
        CreateNewTemplateModel m;
        m.setZones(zones);
        QCOMPARE(body(m), expected);
        WebViews::forceForTests(-1);
    }

    // Where web pages are not shown, a web element is a notice in its place.
    void websiteWhereWebPagesAreNotShown()
    {
        WebViews::forceForTests(0);
        CreateNewTemplateModel m;
        m.setZones(QVariantList{zone("website", {{"url", "http://a.example/"}})});
        const QString text = body(m);
        // Set back before the comparison, because QCOMPARE leaves the method on a mismatch and the
        // forced 0 would then reach the tests that follow.
        WebViews::forceForTests(-1);
        QCOMPARE(text, QString("WebViewNotice { id: web1; width: 100; height: 50; x: 0; y: 0; }"));
    }

    void videoStopLists()
    {
        CreateNewTemplateModel m;
        QCOMPARE(QString::fromLocal8Bit(m.genQML()).count(".stop(); "), 1); // the timer only
        // The videos are zones 1 and 3. The text between them takes number 2 but has no player, so
        // the stop list must read player1, player3.
        m.setZones({zone("video", {{"source", "v.mp4"}, {"fillMode", "PreserveAspectFit"}}), zone("text"),
                    zone("video", {{"source", "w.mp4"}})});
        const QString s = QString::fromLocal8Bit(m.genQML());
        // The full list has to appear in both places that stop the players; a count of 1 would
        // mean that one of them leaves a video running.
        QCOMPARE(s.count("player1.stop(); player3.stop(); "), 2);
        // A video takes its fill mode from VideoOutput, where an image zone takes it from Image.
        QVERIFY(s.contains("fillMode: VideoOutput.PreserveAspectFit; }"));
        QVERIFY(!s.contains('\n'));
    }

    void saves()
    {
        CreateNewTemplateModel m;
        m.setTitle("Made");
        m.setgeneratedQML("Item {}");
        QSignalSpy ok(&m, &CreateNewTemplateModel::saveSuccessfull);
        QSignalSpy failed(&m, &CreateNewTemplateModel::saveFailed);
        // Saving twice without a template id inserts two rows. The model does not take over the id
        // of the row it made, or the second call would update the first row.
        m.save();
        m.save();
        QCOMPARE(number("SELECT COUNT(*) FROM templates WHERE title='Made' AND createdby=2"), 2);
        // The row starts as the default template with value 1. After the update the joined columns
        // read "Made0", so a save through this model also clears the default flag.
        QVERIFY(exec("INSERT INTO templates (template_id, title, defaulttemplate) VALUES (7, 'Old', 1)"));
        m.setTemplateId(7);
        m.save();
        QCOMPARE(SqlTest::scalar("SELECT title || defaulttemplate FROM templates WHERE template_id=7").toString(),
                 QString("Made0"));
        QCOMPARE(ok.count(), 3);

        // Aborts updates only, so the next save fails inside the database while inserts would
        // still work. The signal carries the fixed text "Save Failed", not the trigger's own
        // message.
        QVERIFY(exec("CREATE TRIGGER failing BEFORE UPDATE ON templates BEGIN SELECT RAISE(ABORT, 'x'); END"));
        m.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QString("Save Failed"));

        session()->setUser_id(0);
        // Going back to -1 makes this save an insert, which the trigger does not touch. The
        // failure can then only come from user id 0, and the row count stays at 3: two inserted by
        // the model and row 7.
        m.setTemplateId(-1);
        m.save();
        QCOMPARE(failed.count(), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM templates"), 3);
    }

    // An empty folder stands for a call without the second argument, which must fall back to
    // "products/". The last two rows name places outside the media folders and must not cause a
    // request.
    void uploadFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("sent");
        QTest::newRow("default") << "" << true;
        QTest::newRow("templates") << "templates/" << true;
        QTest::newRow("elsewhere") << "../other/" << false;
        QTest::newRow("absolute") << "http://evil.example/" << false;
    }
    void uploadFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, sent);
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        // Each row starts without the media folder, so files left by an earlier row cannot affect
        // the result.
        QDir(MediaPath::root()).removeRecursively();
        QFile f(m_dir.filePath("p.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png bytes");
        f.close();
        const QString file = QUrl::fromLocalFile(f.fileName()).toString();
        {
            // The inner block frees the lock before the upload. The handler needs the same lock to
            // answer, and uploadFile() waits for that answer, so holding it here would block both.
            std::lock_guard<std::mutex> g(m_lock);
            m_path.clear();
        }
        CreateNewTemplateModel m;
        const QString result = folder.isEmpty() ? m.uploadFile(file) : m.uploadFile(file, folder);
        // A refused upload hands back the address it was given, so the caller keeps a usable
        // value.
        QCOMPARE(result, sent ? QString("ravel://products/p.png") : file);
        std::lock_guard<std::mutex> g(m_lock);
        // An empty path shows that no request reached the server, which the returned address alone
        // would not prove.
        QCOMPARE(QString::fromStdString(m_path),
                 sent ? "/imagecache/u/" + (folder.isEmpty() ? QString("products/") : folder) : QString());
    }
};

RAVEL_TEST_MAIN(TestTemplateCreator)
#include "tst_templatecreator.moc"
