// The label document model: storing, copying and deleting labels, the zone
// list, the document's JSON both ways, the picture dump, and the media pass
// of a save against the local server's media routes.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "media/localserver.h"

#include "app/core/mediapath.h"
#include "labels/labelbuildermodel.h"
#include "tools/devserver/src/media_routes.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Stores the address in the persistent settings and syncs at once, so that a QSettings object
// opened elsewhere reads the new value. The address must end in a slash, because paths such as
// "labels/gone.png" are appended to it as they are.
void setCacheUrl(const QString &url)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.setValue(QStringLiteral("cacheurl"), url);
    s.sync();
}

// Creates the parent folders first, since QFile makes none, and replaces earlier content. The file
// is closed by its destructor on return, so the caller finds the bytes written out.
QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

// Encodes a picture of one colour in memory. The format is named because a buffer has no file
// suffix to take it from.
QByteArray pngBytes(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Finds the new row by the highest label_id, which works while new ids lie above those in the
// table. Status 0 is a live label; trash() sets 1.
int insertLabel(const QString &title, const QByteArray &json = QByteArray(), int status = 0)
{
    SqlTest::exec("INSERT INTO labels (title, json, status) VALUES (?, ?, ?)", {title, json, status});
    return SqlTest::number("SELECT max(label_id) FROM labels");
}

// Returns a copy of the zone, so changing it leaves the model alone. The index must lie within the
// list.
QVariantMap zoneOf(const LabelBuilderModel &m, int i) { return m.zones().at(i).toMap(); }

} // namespace

// The tests share one database and one server for the whole run. Qt Test calls init() before each
// test function and each data row, and that is what keeps their rows, files and settings apart.
class TestLabelBuilder : public QObject
{
    Q_OBJECT

    QString m_storeDir;
    // Owned by this class without a QObject parent. It starts as null so that cleanupTestCase(),
    // which also runs after a failed initTestCase(), can delete it even if it was never created.
    LocalServer *m_server = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        m_server = new LocalServer;
        // A folder whose uploads the server refuses with an "error" reply.
        m_server->http.Post("/imagecache/refused/labels/",
                            [](const httplib::Request &, httplib::Response &res, const httplib::ContentReader &reader) {
                                // Reads the upload to its end and drops it; returning true asks
                                // for the next piece. No body bytes are then left on the
                                // connection when the reply goes out.
                                reader([](const char *, size_t) { return true; });
                                // No status is set, so httplib answers 200 and the refusal shows
                                // only in the body. A client that looked at the status alone would
                                // take the upload as stored.
                                res.set_content("{\"error\":\"not stored\"}", "application/json");
                            });
        // httplib tries handlers in the order they were added, so the refusing route above wins
        // over a later pattern that also matches its path.
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        QVERIFY(m_server->start());
    }

    void cleanupTestCase() { delete m_server; }

    void init()
    {
        // refusedStatementsReportFailure() leaves its triggers in the shared database. If they
        // stayed, later inserts would abort and its next row could not create them again under the
        // same names.
        SqlTest::exec("DROP TRIGGER IF EXISTS refuse_insert");
        SqlTest::exec("DROP TRIGGER IF EXISTS refuse_update");
        SqlTest::exec("DELETE FROM labels");
        // Pictures cached by an earlier test would otherwise still resolve locally, where a test
        // expects the server's address.
        QDir(MediaPath::root()).removeRecursively();
        // Puts back the accepting folder, because uploadsThatKeepTheLocalAddress() points the
        // setting elsewhere.
        setCacheUrl(m_server->base() + QStringLiteral("imagecache/u1/"));
    }

    // A new label is inserted once, then updated.
    void saveInsertsThenUpdates()
    {
        LabelBuilderModel m;
        QSignalSpy ok(&m, &LabelBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &LabelBuilderModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.count(), 0);
        const int id = m.label_id();
        QVERIFY(id > 0);
        const QJsonObject label = QJsonDocument::fromJson(SqlTest::scalar("SELECT json FROM labels WHERE label_id=?", {id}).toByteArray()).object().value("label").toObject();
        // The stored JSON holds 0 because the first save writes it before the row has an id. The
        // fallback of -1 tells a missing key from a real 0.
        QCOMPARE(label.value("label_id").toInt(-1), 0);
        QCOMPARE(label.value("resolutionWidth").toInt(), 1920);
        QCOMPARE(label.value("resolutionHeight").toInt(), 1080);
        QCOMPARE(label.value("zones").toArray().size(), 0);
        QCOMPARE(SqlTest::scalar("SELECT title FROM labels WHERE label_id=?", {id}).toString(), QString());

        m.setTitle("Shelf");
        m.save();
        // The model kept the id of its first save, so the second one updates that row and the
        // count stays at 1.
        QCOMPARE(SqlTest::number("SELECT count(*) FROM labels"), 1);
        QCOMPARE(SqlTest::scalar("SELECT title FROM labels WHERE label_id=?", {id}).toString(), QStringLiteral("Shelf"));
        QCOMPARE(ok.count(), 2);
    }

    // A refused statement is reported, never announced as saved.
    void refusedStatementsReportFailure_data()
    {
        // Whether the model starts on an existing row, which decides if "save" meets the insert
        // trigger or the update trigger.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("action");
        QTest::newRow("insert") << false << "save";
        QTest::newRow("update") << true << "save";
        QTest::newRow("trash") << true << "trash";
    }

    void refusedStatementsReportFailure()
    {
        QFETCH(bool, stored);
        QFETCH(QString, action);
        LabelBuilderModel m;
        if (stored)
            m.setLabel_id(insertLabel("Kept"));
        // The triggers come after insertLabel(), whose own insert they would refuse. Both are set
        // for each row, so the model's choice of statement is what decides which one fires.
        SqlTest::exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON labels BEGIN SELECT RAISE(ABORT, 'refused'); END");
        SqlTest::exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON labels BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QSignalSpy ok(&m, &LabelBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &LabelBuilderModel::saveFailed);
        m.setTitle("Changed");
        // Calling by name lets one body serve both actions. The name must be known to the
        // meta-object system, as a slot or an invokable method.
        QMetaObject::invokeMethod(&m, action.toLatin1().constData());
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The text given to RAISE must reach the signal's argument, so the user is told the
        // database's own reason.
        QVERIFY(failed.at(0).at(0).toString().contains("refused"));
        if (!stored)
            QCOMPARE(m.label_id(), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM labels WHERE status=0 AND title='Changed'"), 0);
    }

    void trashAndDefault()
    {
        const int a = insertLabel("A");
        const int b = insertLabel("B");
        // A is the default beforehand, so makeDefault() on B has a flag to move and not just one
        // to set.
        SqlTest::exec("UPDATE labels SET defaultlabel=1 WHERE label_id=?", {a});
        LabelBuilderModel m;
        m.setLabel_id(b);
        QSignalSpy close(&m, &LabelBuilderModel::saveAndClose);
        m.makeDefault();
        QCOMPARE(close.count(), 1);
        QCOMPARE(SqlTest::number("SELECT label_id FROM labels WHERE defaultlabel=1"), b);
        QSignalSpy ok(&m, &LabelBuilderModel::saveSuccessful);
        m.trash();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(SqlTest::number("SELECT status FROM labels WHERE label_id=?", {b}), 1);

        // A model without a stored label reports success on trash() but writes nothing: the count
        // of trashed rows stays at 1, which is B.
        LabelBuilderModel fresh;
        QSignalSpy freshOk(&fresh, &LabelBuilderModel::saveSuccessful);
        fresh.trash();
        QCOMPARE(freshOk.count(), 1);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM labels WHERE status=1"), 1);
    }

    void loadMissingLabelResets()
    {
        LabelBuilderModel m;
        m.setTitle("x");
        m.appendZone({{"type", "text"}});
        // The spy is created after the append, so it counts only what load() emits.
        QSignalSpy zones(&m, &LabelBuilderModel::zonesChanged);
        m.load(999);
        QCOMPARE(m.title(), QString());
        QCOMPARE(m.zones().size(), 0);
        QCOMPARE(m.resolutionWidth(), 1920);
        QCOMPARE(m.activeZone(), 0);
        // The list goes from one zone to none without zonesChanged. Code that shows the zones
        // cannot count on that signal after loading a missing label.
        QCOMPARE(zones.count(), 0);
    }

    void moves()
    {
        LabelBuilderModel m;
        for (const char *t : {"a", "b", "c"})
            m.appendZone({{"title", t}});
        QSignalSpy zones(&m, &LabelBuilderModel::zonesChanged);
        QSignalSpy active(&m, &LabelBuilderModel::activeZoneChanged);
        // The first zone cannot go further back nor the last further forward. Both calls leave the
        // list alone and emit nothing.
        m.moveBack(0);
        m.moveForward(2);
        QCOMPARE(zones.count(), 0);
        m.setActiveZone(2);
        active.clear();
        // Swaps the zone with its lower neighbour, so a, b, c becomes a, c, b. The active index
        // follows the moved zone from 2 to 1.
        m.moveBack(2);
        QCOMPARE(zoneOf(m, 1).value("title").toString(), QStringLiteral("c"));
        QCOMPARE(zoneOf(m, 2).value("title").toString(), QStringLiteral("b"));
        QCOMPARE(m.activeZone(), 1);
        QCOMPARE(active.count(), 1);
        // Moves b back, giving a, b, c again. The active index is set to 1, which it already is,
        // so activeZoneChanged stays at one while zonesChanged reaches two.
        m.moveBack(2); // active already 1
        QCOMPARE(active.count(), 1);
        QCOMPARE(zones.count(), 2);
        // An index past the end removes nothing, yet zonesChanged is still emitted and the count
        // goes to 3.
        m.deleteZone(5);
        QCOMPARE(m.zones().size(), 3);
        QCOMPARE(zones.count(), 3);
        // The copy is appended at the end of the list, at index 3, and not placed next to its
        // source.
        m.duplicateZone(0);
        QCOMPARE(m.zones().size(), 4);
        QCOMPARE(zoneOf(m, 3), zoneOf(m, 0));
        // An index outside the list is ignored; no zone is created to hold the value.
        m.updateZoneValue(7, "x", 1);
        QCOMPARE(m.zones().size(), 4);
    }

    void listLayouts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVariantList>("edits"); // key, value pairs
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Near square: the square root of 7 rounds up to 3 columns, and 7 / 3 rounds up to 3 rows.
        QTest::newRow("grid items 7") << "Grid" << QVariantList{"items", 7} << 3 << 3;
        // The typed column count holds and the rows follow from it: 7 / 2 rounds up to 4.
        QTest::newRow("grid columns 2") << "Grid" << QVariantList{"items", 7, "columns", 2} << 2 << 4;
        // The last edit wins. Typing 2 rows recomputes the columns as 7 / 2 rounded up, 4, and
        // replaces the 2 typed before.
        QTest::newRow("grid rows 2") << "Grid" << QVariantList{"items", 7, "columns", 2, "rows", 2} << 4 << 2;
        // A zero would be a divisor, so it counts as 1 and the 7 items fall into 7 rows.
        QTest::newRow("grid columns 0 counts as 1") << "Grid" << QVariantList{"items", 7, "columns", 0} << 1 << 7;
        QTest::newRow("grid rows 0 counts as 1") << "Grid" << QVariantList{"items", 7, "rows", 0} << 7 << 1;
        // Without items one column remains and the rows come to 0.
        QTest::newRow("grid no items") << "Grid" << QVariantList{"items", 0} << 1 << 0;
        QTest::newRow("single row") << "Single Row" << QVariantList{"items", 5} << 5 << 1;
        QTest::newRow("single column") << "Single Column" << QVariantList{"items", 5} << 1 << 5;
    }

    void listLayouts()
    {
        QFETCH(QString, layout);
        QFETCH(QVariantList, edits);
        QFETCH(int, columns);
        QFETCH(int, rows);
        LabelBuilderModel m;
        m.appendZone({{"type", "productlist"}, {"listlayout", layout}, {"columns", 1}, {"rows", 1}});
        // Takes the flat list two entries at a time, so its length must be even. The edits go in
        // one by one, as each recomputes the layout from the values before it.
        for (int i = 0; i < edits.size(); i += 2)
            m.updateZoneValue(0, edits.at(i).toString(), edits.at(i + 1));
        QCOMPARE(zoneOf(m, 0).value("columns").toInt(), columns);
        QCOMPARE(zoneOf(m, 0).value("rows").toInt(), rows);
    }

    void copyTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("copy");
        // A title without a number counts as the first of its kind, so its copy is (2). A number
        // in closing brackets is raised by one.
        QTest::newRow("plain") << "Shelf" << "Shelf (2)";
        QTest::newRow("(1)") << "Shelf (1)" << "Shelf (2)";
        QTest::newRow("(9)") << "Shelf (9)" << "Shelf (10)";
        // The space before the bracket is put in even where the original had none.
        QTest::newRow("no space") << "Shelf(3)" << "Shelf (4)";
        QTest::newRow("not a number") << "Shelf (x)" << "Shelf (x) (2)";
        // 99999999999 is beyond the 32-bit limit of 2147483647. The result fits a failed
        // conversion that yields 0, which is then raised to 1.
        QTest::newRow("too large") << "Shelf (99999999999)" << "Shelf (1)";
    }

    void copyTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, copy);
        const int id = insertLabel(title, "{\"label\":{\"resolutionWidth\":313,\"resolutionHeight\":709,\"zones\":[{\"type\":\"text\",\"text\":\"A\"}]}}");
        LabelBuilderModel m;
        // Takes over title and zones but leaves label_id at 0. The save below therefore inserts a
        // second row instead of overwriting the original.
        m.setDuplicatetemplate(id);
        QCOMPARE(m.title(), copy);
        QCOMPARE(m.label_id(), 0);
        QCOMPARE(m.zones().size(), 1);
        m.save();
        QCOMPARE(SqlTest::number("SELECT count(*) FROM labels"), 2);
    }

    void jsonRoundTrip()
    {
        LabelBuilderModel m;
        m.setTitle("Tag");
        m.setResolutionWidth(313);
        m.setResolutionHeight(709);
        // One value of each kind that a zone may hold. The same black appears as a QColor and as
        // text, to show that only the QColor is rewritten.
        m.appendZone({{"type", "text"}, {"x", 10}, {"y", 20.5}, {"text", "Hello"}, {"fontBold", true},
                      {"colour", QColor(Qt::black)}, {"plain", QString("#000000")}, {"list", QVariantList{1, "a"}},
                      {"file", QUrl("file:///tmp/a.png")}, {"nothing", QVariant()}});
        const QByteArray json = m.genJSON();
        // Holds for compact output only because no title or value in this document contains a
        // space.
        QVERIFY(!json.contains(' '));
        QVERIFY(json.contains("\"colour\":\"#FF000000\""));
        QVERIFY(json.contains("\"plain\":\"#000000\""));
        // The trailing comma proves that the integer is written as 10 and not as 10.0 or 100; y
        // follows x in the sorted keys.
        QVERIFY(json.contains("\"x\":10,"));
        QVERIFY(json.contains("\"file\":\"file:///tmp/a.png\""));
        QVERIFY(json.contains("\"nothing\":null"));
        QVERIFY(json.indexOf("\"resolutionHeight\"") < json.indexOf("\"resolutionWidth\""));

        LabelBuilderModel back;
        QSignalSpy jsonSpy(&back, &LabelBuilderModel::jsonChanged);
        back.setJson(QString::fromUtf8(json));
        QCOMPARE(back.resolutionWidth(), 313);
        QCOMPARE(back.resolutionHeight(), 709);
        QCOMPARE(back.zones().size(), 1);
        QCOMPARE(zoneOf(back, 0).keys(), zoneOf(m, 0).keys());
        // JSON has a single number type, so the integer 10 comes back as a double. The text
        // generated from it must still match.
        QCOMPARE(zoneOf(back, 0).value("x").userType(), int(QMetaType::Double));
        back.setTitle("Tag");
        QCOMPARE(back.genJSON(), json);

        // Setting the same text again is no change, so the count stays at the one signal of the
        // first call.
        back.setJson(QString::fromUtf8(json));
        QCOMPARE(jsonSpy.count(), 1);
        QSignalSpy zones(&back, &LabelBuilderModel::zonesChanged);
        // An empty string changes the json property and signals it, but the zones already loaded
        // are kept.
        back.setJson(QString());
        QCOMPARE(jsonSpy.count(), 2);
        QCOMPARE(zones.count(), 0);
        QCOMPARE(back.zones().size(), 1);

        // Text that does not parse, unlike an empty string, clears the zones and leaves the width
        // at 0, not at the default of 1920.
        back.setJson("not json");
        QCOMPARE(back.resolutionWidth(), 0);
        QCOMPARE(back.zones().size(), 0);
    }

    void colourEditsStoreText()
    {
        LabelBuilderModel m;
        m.appendZone({{"type", "text"}});
        m.updateZoneValue(0, "colour", QColor(255, 0, 16));
        m.updateZoneValue(0, "borderColour", QString("red"));
        // The order is alpha, red, green, blue: FF for opaque, then 255, 0 and 16 as FF, 00 and
        // 10. A colour given as text is stored as typed.
        QCOMPARE(zoneOf(m, 0).value("colour").toString(), QStringLiteral("#FFFF0010"));
        QCOMPARE(zoneOf(m, 0).value("borderColour").toString(), QStringLiteral("red"));
    }

    void setJsonResolvesMedia()
    {
        const QString cacheurl = m_server->base() + QStringLiteral("imagecache/u1/");
        // Only here.png exists in the media folder, so one reference resolves to a local file and
        // the other falls back to the server's address.
        writeFile(MediaPath::root() + "labels/here.png", pngBytes(2, 2, qRgb(0, 0, 0)));
        LabelBuilderModel m;
        m.setJson("{\"label\":{\"zones\":[{\"type\":\"image\",\"source\":\"ravel://labels/here.png\",\"thumbnail\":\"ravel://labels/gone.png\"},{\"type\":\"text\",\"text\":\"ravel://labels/here.png\"}]}}");
        QCOMPARE(QUrl(zoneOf(m, 0).value("source").toString()).toLocalFile(), MediaPath::root() + "labels/here.png");
        QCOMPARE(zoneOf(m, 0).value("thumbnail").toString(), cacheurl + "labels/gone.png");
        // The same reference in a text zone is wording to print, not media, and stays untouched.
        QCOMPARE(zoneOf(m, 1).value("text").toString(), QStringLiteral("ravel://labels/here.png"));

        // Saved unchanged, the references come back.
        m.save();
        // The resolved addresses, one local and one on the server, must both be turned back, or
        // the stored label would be tied to this machine and this server.
        const QByteArray stored = SqlTest::scalar("SELECT json FROM labels WHERE label_id=?", {m.label_id()}).toByteArray();
        QVERIFY2(stored.contains("\"source\":\"ravel://labels/here.png\""), stored.constData());
        QVERIFY(stored.contains("\"thumbnail\":\"ravel://labels/gone.png\""));
    }

    // The media pass of a save: local pictures go to "labels/" on the server.
    void saveUploadsLocalPictures()
    {
        const QString local = writeFile(TestEnv::root() + "/pictures/logo.png", pngBytes(8, 4, qRgb(0, 0, 0)));
        LabelBuilderModel m;
        m.appendZone({{"type", "image"}, {"source", QUrl::fromLocalFile(local).toString()}});
        m.appendZone({{"type", "text"}, {"text", QUrl::fromLocalFile(local).toString()}});
        m.save();
        const QString source = zoneOf(m, 0).value("source").toString();
        QVERIFY2(source.startsWith("ravel://labels/"), qPrintable(source));
        // The new reference must also resolve to a file on this machine, so the picture shows
        // without a download.
        QVERIFY(QFile::exists(MediaPath::resolve(source)));
        // The count runs over the server's whole life and is not reset by init(), so this asks for
        // at least one.
        QVERIFY(m_server->hitsStartingWith("POST /imagecache/u1/labels/") >= 1);
        QCOMPARE(zoneOf(m, 1).value("text").toString(), QUrl::fromLocalFile(local).toString());
        QVERIFY(SqlTest::scalar("SELECT json FROM labels").toByteArray().contains(source.toUtf8()));
    }

    void uploadsThatKeepTheLocalAddress_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("posts");
        // One request is made and refused; the zone keeps its local address.
        QTest::newRow("server answers error") << "refused" << pngBytes(3, 3, qRgb(1, 2, 3)) << 1;
        // The name ends in .png but the content is a script. It is judged by its bytes and never
        // sent, hence no request.
        QTest::newRow("not a picture") << "u1" << QByteArray("#!/bin/sh\necho hello\n") << 0;
    }

    void uploadsThatKeepTheLocalAddress()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, content);
        QFETCH(int, posts);
        setCacheUrl(m_server->base() + "imagecache/" + folder + "/");
        // The file is named after the data row, so the two rows never share a picture.
        const QString local = writeFile(TestEnv::root() + "/pictures/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".png", content);
        const QString address = QUrl::fromLocalFile(local).toString();
        const int before = m_server->hitsStartingWith("POST /imagecache/" + folder + "/labels/");
        LabelBuilderModel m;
        QSignalSpy ok(&m, &LabelBuilderModel::saveSuccessful);
        m.appendZone({{"type", "image"}, {"source", address}});
        m.save();
        QCOMPARE(zoneOf(m, 0).value("source").toString(), address);
        QCOMPARE(m_server->hitsStartingWith("POST /imagecache/" + folder + "/labels/") - before, posts);
        // A failed upload does not fail the save: the label is stored with its local address.
        QCOMPARE(ok.count(), 1);
    }

    // A file that no longer exists empties the source, whereas a failed upload of an existing file
    // keeps it. uploadContent() is called directly, without a save.
    void missingFileGivesEmptySource()
    {
        LabelBuilderModel m;
        m.appendZone({{"type", "video"}, {"source", QUrl::fromLocalFile(TestEnv::root() + "/nowhere.mp4").toString()}});
        m.uploadContent();
        QCOMPARE(zoneOf(m, 0).value("source").toString(), QString());
    }

    // The dumps return nothing to compare, so the test passes by getting through them: a zone
    // without a size, a missing file, then a sized zone with a plain path instead of a file
    // address.
    void dumpSurvivesEmptyZonesAndBadFiles()
    {
        const QString local = writeFile(TestEnv::root() + "/pictures/dump.png", pngBytes(4, 4, qRgb(0, 0, 0)));
        LabelBuilderModel m;
        m.appendZone({{"type", "image"}});
        m.setActiveZone(0);
        m.dumpImageData(QUrl::fromLocalFile(local).toString());
        m.dumpImageData(TestEnv::root() + "/nothing.png");
        m.updateZoneValue(0, "width", 16);
        m.updateZoneValue(0, "height", 2);
        m.dumpImageData(local);
        QCOMPARE(m.genZPL(), QByteArray("^FO50,50^GFA,100,100,10,1234567890^FS"));
    }
};

RAVEL_TEST_MAIN(TestLabelBuilder)
#include "tst_labelbuilder.moc"
