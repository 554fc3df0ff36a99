// The template builder model: its document text, zone operations and grid
// arithmetic, canvas rescaling, copy titles, lazy QML generation, and the
// template rows it saves, trashes and makes default (failures included).
#include "framesdata/framesdataapi.h"
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/templatefontsmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

using SqlTest::exec;
using SqlTest::number;

namespace {

// A text that does not parse, or has no "template" key, comes back as an empty object instead of
// an error. Checks on the result then fail on the missing value, so callers need no parse check of
// their own.
QJsonObject templateOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value("template").toObject();
}

// Hands back a copy, so changing the map leaves the model alone. The index must exist: QList::at()
// does no recovery from a bad one, which is why the tests that empty the zones compare the size
// instead of calling this.
QVariantMap zoneAt(const TemplateBuilderModel &m, int i)
{
    return m.zones().at(i).toMap();
}

// The smallest zone with a full geometry. Tests that reorder zones also use x as an identity,
// since nothing else tells two such boxes apart.
QVariantMap box(int x, int y, int w, int h)
{
    return {{"type", "rectangle"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

// Starts from 4 items in 2 columns and 2 rows. The gridArithmetic rows that change just columns or
// rows take their item count from here, so a new number changes their expected results too.
QVariantMap listZone(const QString &layout)
{
    return {{"type", "productlist"}, {"listlayout", layout}, {"items", 4}, {"columns", 2}, {"rows", 2}};
}

// One instance shared by the tests, made on the first call and kept for the life of the process.
// That first call comes from init(), after initTestCase() has created the database. The user id
// set on it is what the models write as createdby and modifiedby.
AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

} // namespace

// Tests share three things outside the models: the templates table, the session's user id and
// QSettings. init() resets the first two before each test function and each data row; a test that
// sets "cacheurl" removes it itself. The models are locals, so no zones or titles carry over.
class TestTemplateBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, since none of them would have a
        // templates table to work on.
        QVERIFY(TestEnv::createDatabase());
    }

    // Runs before each data row as well as each plain test, so writesReportFailures() can create
    // its trigger under one fixed name for all its rows, and tests may count rows in the table
    // without a WHERE clause.
    void init()
    {
        QVERIFY(exec("DROP TRIGGER IF EXISTS failing"));
        QVERIFY(exec("DELETE FROM templates"));
        // noWriteWithoutUser() leaves the id at 0, with which saving is refused. The value 7 is
        // also what the createdby and modifiedby checks look for.
        session()->setUser_id(7);
    }

    // Compared byte for byte, so key order, spacing and the upper-case colour are part of the
    // contract. It also fixes the starting canvas of 1920 by 1080 in Landscape, which the
    // rescaling tests build on without setting it.
    void newModelDocument()
    {
        TemplateBuilderModel m;
        QCOMPARE(m.genJSON(),
                 QByteArray("{\"template\":{\"fonts\":[],\"layout\":\"Landscape\",\"letterboxColour\":\"#FF000000\","
                            "\"resolutionHeight\":1080,\"resolutionWidth\":1920,\"scaling\":\"Letterbox\","
                            "\"template_id\":0,\"title\":\"\",\"zones\":[]}}"));
    }

    // Follows one model through three texts. The empty text equals what a new model holds, so it
    // is ignored; "x" is no document, so it clears the zones and zeroes the canvas; the empty text
    // is then a change and signals again. That makes two signals, and leaves the model without a
    // resolution for the second half.
    void setJsonCases()
    {
        TemplateBuilderModel m;
        m.appendZone(box(0, 0, 10, 10));
        QSignalSpy json(&m, &TemplateBuilderModel::jsonChanged);
        QSignalSpy zones(&m, &TemplateBuilderModel::zonesChanged);

        m.setJson(QString());          // already held: nothing
        QCOMPARE(json.count(), 0);
        m.setJson("x");
        m.setJson(QString());          // emptied: signalled, zones kept
        QCOMPARE(json.count(), 2);
        QCOMPARE(m.zones().size(), 0); // "x" itself left none
        QCOMPARE(m.resolutionWidth(), 0);
        QCOMPARE(m.resolutionHeight(), 0);
        QCOMPARE(m.scaling(), QString());
        QCOMPARE(m.layout(), QString());
        QVERIFY(!m.letterboxColour().isValid());

        // a document without resolution, then a change: no division by 0
        m.appendZone(box(10, 10, 10, 10));
        // The old width is 0 here, so a factor of new over old does not exist. The zone has to
        // keep its numbers through this change, the layout change and the height change, and x and
        // height stand for the two axes in the checks below.
        m.setResolutionWidth(800);
        m.setLayout("Landscape");
        m.setResolutionHeight(600);
        QCOMPARE(zoneAt(m, 0).value("x").toInt(), 10);
        QCOMPARE(zoneAt(m, 0).value("height").toInt(), 10);
    }

    // Stored documents hold portable references, while the model holds addresses that can be
    // displayed. Loading resolves them and genJSON() has to turn them back, or a saved template
    // would be tied to this machine's folder or to the current "cacheurl".
    void referencesRoundTrip()
    {
        QSettings().setValue("cacheurl", "http://media.example/u/");
        const QString cached = MediaPath::root() + "templates/have.jpg";
        QDir().mkpath(QFileInfo(cached).absolutePath());
        // With this file on disk the first zone resolves to a local address. The two "missing"
        // names have no such file, so they take the other branch, the "cacheurl" base followed by
        // the path after the scheme.
        QFile f(cached);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpg");
        f.close();
        const QString catalogue = RavelHelper::catalogueImagePrefix() + "/img?id=3&auth="
                                  + RavelHelper::catalogueTokenPlaceholder() + "&size=XL";
        const QJsonObject doc{{"template", QJsonObject{
            {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
            {"zones", QJsonArray{
                QJsonObject{{"type", "image"}, {"source", "ravel://templates/have.jpg"}},
                QJsonObject{{"type", "video"}, {"source", "ravel://templates/missing.mp4"},
                            {"thumbnail", "ravel://templates/missing.jpg"}},
                QJsonObject{{"type", "image"}, {"source", catalogue}}}}}}};
        TemplateBuilderModel m;
        m.setJson(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        // resolved for display
        QVERIFY(zoneAt(m, 0).value("source").toString().startsWith("file:"));
        QCOMPARE(zoneAt(m, 1).value("source").toString(), QString("http://media.example/u/templates/missing.mp4"));

        // The three sources cover a local file, a remote address and a catalogue address with its
        // token placeholder. The thumbnail is checked on its own because it is a second reference
        // key in the same zone, and must be restored as well as source.
        const QJsonArray zones = templateOf(m.genJSON()).value("zones").toArray();
        QCOMPARE(zones.at(0).toObject().value("source").toString(), QString("ravel://templates/have.jpg"));
        QCOMPARE(zones.at(1).toObject().value("source").toString(), QString("ravel://templates/missing.mp4"));
        QCOMPARE(zones.at(1).toObject().value("thumbnail").toString(), QString("ravel://templates/missing.jpg"));
        QCOMPARE(zones.at(2).toObject().value("source").toString(), catalogue);
        QSettings().remove("cacheurl");
    }

    // The ticket is put into the address while a template is shown, and has to be replaced by the
    // placeholder again on the way to the table. Both stored columns are checked, because the json
    // and the generated qml are separate texts that could each carry it.
    void catalogueTokenNeverStored()
    {
        const QString token = "12345678-aaaa-bbbb-cccc-1234567890ab";
        FramesDataApi::setStoredTicket(token);
        const QString stored = RavelHelper::catalogueImagePrefix() + "/img?id=3&auth="
                               + RavelHelper::catalogueTokenPlaceholder() + "&size=XL";
        const QJsonObject doc{{"template", QJsonObject{
            {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
            {"zones", QJsonArray{QJsonObject{{"type", "image"}, {"source", stored}}}}}}};
        TemplateBuilderModel m;
        m.setJson(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        QVERIFY(zoneAt(m, 0).value("source").toString().contains(token)); // shown with it
        m.setTitle("Catalogue");
        m.save();
        // No WHERE is needed: init() emptied the table, so the row just saved is the one found.
        const QString json = SqlTest::scalar("SELECT json FROM templates").toString();
        const QString qml = SqlTest::scalar("SELECT qml FROM templates").toString();
        // Cleared ahead of the checks, because a failing QVERIFY returns from the function at once
        // and would leave the ticket stored for the tests that follow.
        FramesDataApi::setStoredTicket(QString());
        QVERIFY(!json.contains(token));
        QVERIFY(json.contains(RavelHelper::catalogueTokenPlaceholder()));
        QVERIFY(!qml.contains(token));
        QVERIFY(qml.contains(RavelHelper::catalogueTokenPlaceholder()));
    }

    // Each row starts from zones with x 0, 1 and 2 and with zone 2 active. A move that happens
    // makes the moved zone the active one: moving index 0 forward gives 1, 0, 2 and active 1. A
    // copy goes to the end and leaves the active index at 2. Moves and copies that cannot be done
    // send no signal, while a delete signals once even for index 5, where the list stays as it
    // was.
    void zoneOrder_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("order"); // x of the zones afterwards
        QTest::addColumn<int>("zoneSignals");
        QTest::addColumn<int>("active");
        QTest::newRow("move back first") << "back" << 0 << QList<int>{0, 1, 2} << 0 << 2;
        QTest::newRow("move back") << "back" << 2 << QList<int>{0, 2, 1} << 1 << 1;
        QTest::newRow("move forward last") << "forward" << 2 << QList<int>{0, 1, 2} << 0 << 2;
        QTest::newRow("move forward") << "forward" << 0 << QList<int>{1, 0, 2} << 1 << 1;
        QTest::newRow("move forward outside") << "forward" << -3 << QList<int>{0, 1, 2} << 0 << 2;
        QTest::newRow("duplicate") << "duplicate" << 1 << QList<int>{0, 1, 2, 1} << 1 << 2;
        QTest::newRow("duplicate outside") << "duplicate" << 7 << QList<int>{0, 1, 2} << 0 << 2;
        QTest::newRow("delete") << "delete" << 0 << QList<int>{1, 2} << 1 << 2;
        QTest::newRow("delete outside") << "delete" << 5 << QList<int>{0, 1, 2} << 1 << 2;
    }
    void zoneOrder()
    {
        QFETCH(QString, op);
        QFETCH(int, index);
        QFETCH(QList<int>, order);
        QFETCH(int, zoneSignals);
        QFETCH(int, active);
        TemplateBuilderModel m;
        for (int x = 0; x < 3; ++x)
            m.appendZone(box(x, 0, 1, 1));
        m.setActiveZone(2);
        // Created after the zones are appended and the active zone is set, so the count covers the
        // one operation under test.
        QSignalSpy spy(&m, &TemplateBuilderModel::zonesChanged);
        if (op == "back")
            m.moveBack(index);
        else if (op == "forward")
            m.moveForward(index);
        else if (op == "duplicate")
            m.duplicateZone(index);
        else
            m.deleteZone(index);
        QList<int> got;
        for (const QVariant &z : m.zones())
            got << z.toMap().value("x").toInt();
        QCOMPARE(got, order);
        QCOMPARE(spy.count(), zoneSignals);
        QCOMPARE(m.activeZone(), active);
    }

    // In a Grid, a new item count picks the columns as the rounded-up square root and then enough
    // rows: 10 items give 4 columns, and 10 over 4 rounds up to 3 rows. Setting one side derives
    // the other, so 5 columns give 2 rows and 3 rows give 4 columns. The single layouts fix one
    // side at 1. A count of 0 is taken as 1, which turns 4 items with 0 columns into 1 column and
    // 4 rows.
    void gridArithmetic_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("grid items") << "Grid" << QStringList{"items"} << QVariantList{10} << 4 << 3;
        QTest::newRow("grid then columns") << "Grid" << QStringList{"items", "columns"} << QVariantList{10, 5} << 5 << 2;
        QTest::newRow("grid rows") << "Grid" << QStringList{"items", "rows"} << QVariantList{10, 3} << 4 << 3;
        QTest::newRow("single row") << "Single Row" << QStringList{"items"} << QVariantList{10} << 10 << 1;
        QTest::newRow("single column") << "Single Column" << QStringList{"items"} << QVariantList{10} << 1 << 10;
        QTest::newRow("layout to grid") << "Single Row" << QStringList{"items", "listlayout"}
                                        << QVariantList{9, "Grid"} << 3 << 3;
        QTest::newRow("grid columns 0") << "Grid" << QStringList{"columns"} << QVariantList{0} << 1 << 4;
        QTest::newRow("grid rows 0") << "Grid" << QStringList{"rows"} << QVariantList{0} << 4 << 1;
        QTest::newRow("grid items 0") << "Grid" << QStringList{"items"} << QVariantList{0} << 1 << 1;
    }
    void gridArithmetic()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, keys);
        QFETCH(QVariantList, values);
        QFETCH(int, columns);
        QFETCH(int, rows);
        TemplateBuilderModel m;
        m.appendZone(listZone(layout));
        // The keys are applied in list order, and each builds on the result before it. In "layout
        // to grid" the 9 items first make a row of 9 by 1, and the switch to Grid then works out 3
        // by 3 from the same 9.
        for (int i = 0; i < keys.size(); ++i)
            m.updateZoneValue(0, keys.at(i), values.at(i));
        QCOMPARE(zoneAt(m, 0).value("columns").toInt(), columns);
        QCOMPARE(zoneAt(m, 0).value("rows").toInt(), rows);
    }

    // Values arrive as Qt types but must be held in a form that JSON can carry: a colour becomes
    // text with alpha first, so opaque red is "#FFFF0000", and a string list becomes a plain
    // variant list. These edits send no zonesChanged, so a listener on that signal does not learn
    // of them.
    void zoneValues()
    {
        TemplateBuilderModel m;
        m.appendZone(box(0, 0, 1, 1));
        QSignalSpy spy(&m, &TemplateBuilderModel::zonesChanged);
        m.updateZoneValue(0, "colour", QColor(255, 0, 0));
        m.updateZoneValue(0, "matchfilter", QStringList{"brand"});
        m.updateZoneValue(0, "radius", 4);
        m.updateZoneValue(3, "radius", 9); // out of range: nothing
        QCOMPARE(zoneAt(m, 0).value("colour").toString(), QString("#FFFF0000"));
        QCOMPARE(zoneAt(m, 0).value("matchfilter").toList(), QVariantList{"brand"});
        QCOMPARE(zoneAt(m, 0).value("radius").toInt(), 4);
        QCOMPARE(m.zones().size(), 1);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(templateOf(m.genJSON()).value("zones").toArray().at(0).toObject().value("colour").toString(),
                 QString("#FFFF0000"));
    }

    // Width means the long side of the canvas, so the axis it scales depends on the layout. In
    // Landscape 1920 to 1280 takes x from 960 to 640; in Portrait the same change acts on y and
    // height instead. A layout change scales both axes in opposite directions: 150 times 1080/1920
    // is 84.375, kept as 84, and 150 times 1920/1080 is 266.67, kept as 266. Fractions are
    // dropped, not rounded.
    void rescaling_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("change"); // "w", "h", or a layout
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantMap>("zone");
        QTest::addColumn<QList<int>>("expected"); // x, y, width, height
        QTest::newRow("landscape width") << "Landscape" << "w" << QVariant(1280) << box(960, 90, 960, 300)
                                         << QList<int>{640, 90, 640, 300};
        QTest::newRow("landscape height") << "Landscape" << "h" << QVariant(540) << box(960, 90, 960, 300)
                                          << QList<int>{960, 45, 960, 150};
        QTest::newRow("portrait width") << "Portrait" << "w" << QVariant(1280) << box(90, 960, 300, 960)
                                        << QList<int>{90, 640, 300, 640};
        QTest::newRow("portrait height") << "Portrait" << "h" << QVariant(540) << box(90, 960, 300, 960)
                                         << QList<int>{45, 960, 150, 960};
        QTest::newRow("to portrait") << "Landscape" << "l" << QVariant("Portrait") << box(0, 0, 150, 150)
                                     << QList<int>{0, 0, 84, 266};
        // A layout name that is neither Landscape nor Portrait is scaled like a change to
        // Portrait, even when the old layout was Portrait already.
        QTest::newRow("portrait to other") << "Portrait" << "l" << QVariant("Upright") << box(0, 0, 150, 150)
                                           << QList<int>{0, 0, 84, 266};
        // -10 times 1080/1920 is -5.625. The expected -5 shows that the fraction is cut towards
        // zero; rounding down would give -6.
        QTest::newRow("negative x") << "Landscape" << "l" << QVariant("Portrait") << box(-10, 0, 0, 0)
                                    << QList<int>{-5, 0, 0, 0};
        QVariantMap bare{{"type", "text"}};
        QTest::newRow("missing keys written") << "Landscape" << "l" << QVariant("Portrait") << bare
                                              << QList<int>{0, 0, 0, 0};
    }
    void rescaling()
    {
        QFETCH(QString, layout);
        QFETCH(QString, change);
        QFETCH(QVariant, value);
        QFETCH(QVariantMap, zone);
        QFETCH(QList<int>, expected);
        TemplateBuilderModel m;
        // Set while the model has no zones, so this change has nothing to scale and the zone
        // appended next keeps the numbers from the data row.
        m.setLayout(layout);
        m.appendZone(zone);
        QSignalSpy zones(&m, &TemplateBuilderModel::zonesChanged);
        if (change == "w")
            m.setResolutionWidth(value.toInt());
        else if (change == "h")
            m.setResolutionHeight(value.toInt());
        else
            m.setLayout(value.toString());
        const QVariantMap z = zoneAt(m, 0);
        QCOMPARE((QList<int>{z.value("x").toInt(), z.value("y").toInt(), z.value("width").toInt(),
                             z.value("height").toInt()}),
                 expected);
        // One signal for the whole rescaling, although four values of the zone are rewritten.
        QCOMPARE(zones.count(), 1);
    }

    // Holds the loss from cutting fractions at a known size. Width goes 150, 84, then 84 times
    // 1920/1080, which is 149.33; height goes 150, 266, then 266 times 1080/1920, which is
    // 149.625. Both end at 149, so going back and forth is not an undo. Setting a value that is
    // already held must do nothing, or zones would shrink on repeated assignments.
    void layoutRoundTripLosesAPixel()
    {
        TemplateBuilderModel m;
        m.appendZone(box(0, 0, 150, 150));
        m.setLayout("Portrait");
        m.setLayout("Landscape");
        QCOMPARE(zoneAt(m, 0).value("width").toInt(), 149);
        QCOMPARE(zoneAt(m, 0).value("height").toInt(), 149);
        QSignalSpy spy(&m, &TemplateBuilderModel::zonesChanged);
        m.setLayout("Landscape"); // same value: nothing
        m.setResolutionWidth(1920);
        QCOMPARE(spy.count(), 0);
    }

    // A number counts only in brackets at the very end, and is read as a number, so 9 becomes 10.
    // Otherwise " (2)" is appended, also to an empty title, which then starts with a space.
    void copyTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("copy");
        QTest::newRow("plain") << "Window" << "Window (2)";
        QTest::newRow("numbered") << "Window (9)" << "Window (10)";
        QTest::newRow("number inside") << "Window (9) left" << "Window (9) left (2)";
        QTest::newRow("empty") << "" << " (2)";
    }
    void copyTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, copy);
        QCOMPARE(TemplateBuilderModel::copyTitle(title), copy);
    }

    // Takes the document of the source row but not its identity. The id stays 0, so save() inserts
    // a new row instead of overwriting number 40. The title comes from the row's title column, as
    // the json here has none, and goes through the same numbering as copyTitle().
    void duplicateTemplate()
    {
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, status) VALUES (40, 'Window (9)', ?, 0)",
                     {"{\"template\":{\"resolutionWidth\":800,\"resolutionHeight\":600,\"zones\":[{\"type\":\"text\"}]}}"}));
        TemplateBuilderModel m;
        m.setDuplicatetemplate(40);
        QCOMPARE(m.title(), QString("Window (10)"));
        QCOMPARE(m.template_id(), 0);
        QCOMPARE(m.resolutionWidth(), 800);
        QCOMPARE(m.zones().size(), 1);
        m.save();
        QCOMPARE(number("SELECT COUNT(*) FROM templates"), 2);
        QVERIFY(m.template_id() != 40 && m.template_id() != 0);
    }

    // qml() keeps its text until the model's content changes. A changed setting alone does not
    // renew it, whereas deleting a zone does.
    void lazyGeneration()
    {
        TemplateBuilderModel m;
        m.appendZone(QVariantMap{{"type", "text"}, {"text", "one"}});
        m.appendZone(QVariantMap{{"type", "text"}, {"text", "two"}});
        const QString first = m.qml();
        QVERIFY(first.contains("one"));
        // no change: the same text, not generated again
        QSettings().setValue("cacheurl", "http://changed.example/");
        QCOMPARE(m.qml(), first);
        QSettings().remove("cacheurl");
        m.deleteZone(0);
        QVERIFY(!m.qml().contains("one"));
        m.moveForward(0); // one zone: nothing moves, nothing regenerates
        m.setTitle("renamed");
        m.setActiveZone(0);
        // updateZoneValue() sends no zonesChanged, so the kept text has to be marked stale by the
        // edit itself and not by that signal. Without this, a saved template could hold the old
        // text.
        m.updateZoneValue(0, "text", "three");
        QVERIFY(m.qml().contains("three"));
    }

    // The id decides what save() does: at 0 it inserts and takes over the new row's id, after
    // which the same model updates that row. The count of 1 after the second save proves that no
    // second row was made. A fresh model then loads the row to show that title and zones survive
    // storage.
    void saveInsertsThenUpdates()
    {
        TemplateBuilderModel m;
        m.setTitle("Front window");
        m.appendZone(QVariantMap{{"type", "text"}, {"text", "hello"}});
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        const int id = m.template_id();
        QVERIFY(id > 0);
        QCOMPARE(SqlTest::scalar("SELECT title FROM templates WHERE template_id=?", {id}).toString(),
                 QString("Front window"));
        QCOMPARE(number("SELECT createdby FROM templates WHERE template_id=?", {id}), 7);
        QVERIFY(SqlTest::scalar("SELECT qml FROM templates WHERE template_id=?", {id}).toString().contains("hello"));
        m.setTitle("Back window");
        m.save();
        QCOMPARE(number("SELECT COUNT(*) FROM templates"), 1);
        QCOMPARE(SqlTest::scalar("SELECT title FROM templates WHERE template_id=?", {id}).toString(),
                 QString("Back window"));

        TemplateBuilderModel again;
        again.load(id);
        QCOMPARE(again.title(), QString("Back window"));
        QCOMPARE(again.zones().size(), 1);
    }

    // Each row names an operation and the statement that the database will refuse for it. Id 0
    // leads save() to an insert, id 1 to an update. The two "default" rows refuse either taking
    // the flag from the old default or giving it to the new one, so both halves of that change are
    // seen to fail.
    void writesReportFailures_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("templateId");
        QTest::newRow("insert") << "save" << "BEFORE INSERT ON templates" << 0;
        QTest::newRow("update") << "save" << "BEFORE UPDATE ON templates" << 1;
        QTest::newRow("trash") << "trash" << "BEFORE UPDATE ON templates" << 1;
        QTest::newRow("default, clearing") << "default" << "BEFORE UPDATE OF defaulttemplate ON templates "
                                                           "WHEN NEW.defaulttemplate=0" << 1;
        QTest::newRow("default, setting") << "default" << "BEFORE UPDATE OF defaulttemplate ON templates "
                                                          "WHEN NEW.defaulttemplate=1" << 1;
    }
    void writesReportFailures()
    {
        QFETCH(QString, op);
        QFETCH(QString, trigger);
        QFETCH(int, templateId);
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate, status) "
                     "VALUES (1, 'A', '', 0, 0), (2, 'B', '', 1, 0)"));
        // Created after the two rows are inserted, since the "insert" case would otherwise refuse
        // the test's own data. RAISE(ABORT) undoes the statement and passes "refused" on as the
        // error text, which is what saveFailed has to hand through.
        QVERIFY(exec(QString("CREATE TRIGGER failing %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
        TemplateBuilderModel m;
        m.load(templateId);
        m.setTitle("changed");
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy closed(&m, &TemplateBuilderModel::saveAndClose);
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        if (op == "save")
            m.save();
        else if (op == "trash")
            m.trash();
        else
            m.makeDefault();
        // save() and trash() report success through saveSuccessful and makeDefault() through
        // saveAndClose, so the sum covers all three operations with one check.
        QCOMPARE(ok.count() + closed.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains("refused"));
        // After a refused insert the id must still be 0, or the next save() would try to update a
        // row that does not exist.
        QCOMPARE(m.template_id(), templateId);
        // nothing half-written: the old default stays the one default
        QCOMPARE(number("SELECT template_id FROM templates WHERE defaulttemplate=1"), 2);
        // One query serves all cases: the title would betray a save that went through, and status
        // 1 a trash.
        QCOMPARE(number("SELECT COUNT(*) FROM templates WHERE status=1 OR title='changed'"), 0);
    }

    // Trashing keeps the row and sets its status to 1, with the user noted in modifiedby. A model
    // without a row has nothing to change in either operation, but still sends its signal so that
    // a caller waiting for it can go on.
    void trashAndDefault()
    {
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate, status) "
                     "VALUES (1, 'A', '', 0, 0), (2, 'B', '', 1, 0)"));
        TemplateBuilderModel m;
        m.load(1);
        QSignalSpy closed(&m, &TemplateBuilderModel::saveAndClose);
        m.makeDefault();
        QCOMPARE(closed.count(), 1);
        // group_concat joins the ids of all rows with the flag, so this proves both that row 1
        // gained it and that row 2 lost it.
        QCOMPARE(number("SELECT group_concat(template_id) FROM templates WHERE defaulttemplate=1"), 1);
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        m.trash();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(number("SELECT status FROM templates WHERE template_id=1"), 1);
        QCOMPARE(number("SELECT modifiedby FROM templates WHERE template_id=1"), 7);

        // no row yet: nothing runs, still answered
        TemplateBuilderModel fresh;
        QSignalSpy freshOk(&fresh, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy freshClosed(&fresh, &TemplateBuilderModel::saveAndClose);
        fresh.trash();
        fresh.makeDefault();
        QCOMPARE(freshOk.count(), 1);
        QCOMPARE(freshClosed.count(), 1);
        // The flag set through the first model is still there, so makeDefault() on the unsaved
        // model did not clear it from the others.
        QCOMPARE(number("SELECT defaulttemplate FROM templates WHERE template_id=1"), 1);
    }

    // User id 0 means that nobody is logged in. The three writes on an existing row each answer
    // with saveFailed and leave it alone, and an unsaved model adds no row.
    void noWriteWithoutUser()
    {
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate, status) "
                     "VALUES (1, 'A', '', 0, 0)"));
        session()->setUser_id(0);
        TemplateBuilderModel m;
        m.load(1);
        m.setTitle("changed");
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        m.trash();
        m.makeDefault();
        QCOMPARE(failed.count(), 3);
        // Title, status and default flag are joined into one text, so "A00" checks with a single
        // query that none of the three operations got through.
        QCOMPARE(SqlTest::scalar("SELECT title || status || defaulttemplate FROM templates").toString(),
                 QString("A00"));
        TemplateBuilderModel fresh;
        fresh.save();
        QCOMPARE(number("SELECT COUNT(*) FROM templates"), 1);
    }
};

// The moc output has to be included below because the Q_OBJECT class is defined in this source
// file and not in a header.
RAVEL_TEST_MAIN(TestTemplateBuilder)
#include "tst_templatebuilder.moc"
