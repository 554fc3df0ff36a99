// The template builder element's content and text style panels and the
// loading of the active zone: edits reach the zone maps and canvas items,
// selecting a zone shows its values and stores nothing.

#include "templatebuilder/builderhost.h"
#include "common/testclip.h"
#include "display/templatefontsmodel.h"

#include <QImage>
#include <cmath>
#include <QProcess>
#include <QStandardPaths>

using namespace BuilderFixtures;

namespace {

// Zones of every type, with and without the keys the panels show.
QJsonArray panelZones()
{
    // Takes the zone's own keys by value and adds the shared ones, so a key given by the caller
    // under "type", "title" or a geometry name would be overwritten. The zones all lie at 100, 50
    // with 400 x 300, one on top of the other.
    auto at = [](QJsonObject z, const QString &type, int i) {
        z.insert("type", type);
        z.insert("title", QString("Z%1 %2").arg(i).arg(type));
        z.insert("x", 100);
        z.insert("y", 50);
        z.insert("width", 400);
        z.insert("height", 300);
        return z;
    };
    // The position in this array is the zone number the tests use, so a new zone belongs at the
    // end, and the count of 14 in miniaturesAndDropDown goes up with it. Zone 0 has the text keys
    // set and zone 10 has none. Some values are deliberately text: "18" in zone 7 and "true" in
    // zone 13.
    return QJsonArray{
        /* 0 */ at({{"text", "Hello"}, {"fontFamily", "NoSuchFont"}, {"fontPixelSize", 30}, {"colour", "#FFFF0000"},
                    {"fontBold", true}, {"wrapMode", "WrapAnywhere"}, {"horizontalAlignment", "AlignJustify"},
                    {"verticalAlignment", "AlignBottom"}}, "text", 0),
        /* 1 */ at({{"mutevideo", "Yes"}, {"fillMode", "PreserveAspectFit"}, {"source", ""}, {"thumbnail", ""}}, "video", 1),
        /* 2 */ at({{"source", ""}, {"fillMode", "PreserveAspectCrop"}, {"radius", 12}}, "image", 2),
        /* 3 */ at({{"url", "http://example.com/"}}, "website", 3),
        /* 4 */ at({{"colour", "#FF0000FF"}, {"radius", 8}}, "rectangle", 4),
        /* 5 */ at({{"field", "nosuchfield"}, {"colour", "#FF00FF00"}}, "prodtext", 5),
        /* 6 */ at({}, "prodimage", 6),
        /* 7 */ at({{"listtype", "Filtered Products"}, {"fontBold", true}, {"fontPixelSize", "18"}, {"wrapMode", "Wrap"},
                    {"items", 4}, {"listlayout", "Grid"}}, "productlist", 7),
        /* 8 */ at({}, "camerafeed", 8),
        /* 9 */ at({{"text", "odd"}, {"fontBold", true}}, "mystery", 9),
        /* 10 */ at({}, "text", 10),
        /* 11 */ at({{"imagefield", "customfield:99"}}, "prodimage", 11),
        /* 12 */ at({{"source", ""}, {"thumbnail", ""}}, "video", 12),
        /* 13 */ at({{"field", "title"}, {"fontItalic", "true"}, {"wrapMode", "WordWrap"}}, "prodtext", 13),
    };
}

QString panelDocument(const QString &layout = "Landscape")
{
    // The resolution stays 1920 x 1080 for a Portrait layout too; the rows that use it expect a
    // board 1080 wide and 1920 high.
    QJsonObject t{{"title", "Panels"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", layout},
                  {"scaling", "Letterbox"}, {"zones", panelZones()}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// panelsByType walks this list, not the names in its rows. A panel missing here is not checked at
// all, even where a row names it.
const QStringList kPanels{"imagedetails",    "textdetails",        "prodimagedetails",
                          "prodtextdetails", "generaltextdetails", "videodetails"};

// Qt enumeration values the canvas items take.
enum { AlignLeft = 0x1, AlignRight = 0x2, AlignHCenter = 0x4, AlignJustify = 0x8, AlignTop = 0x20, AlignBottom = 0x40,
       AlignVCenter = 0x80 };
// These numbers are not the drop-down positions. Option 2 of wrapDropDown stores "Wrap", which is
// 4 here, while option 3 is "WrapAnywhere", which is 3. The alignments differ as well: option 1 is
// AlignHCenter, 0x4.
enum { NoWrap = 0, WordWrap = 1, WrapAnywhere = 3, Wrap = 4 };

} // namespace

// Each test opens a host on a fresh document, selects a zone, works a control and then reads both
// the zone map and the canvas item, since one can change without the other. A slot ending in _data
// fills the rows for the slot it is named after. QObject has to stay the first base class, as moc
// requires it.
class TestTemplateBuilderPanels : public QObject, private BuilderHost
{
    Q_OBJECT

    QJsonArray zonesJson() const { return QJsonArray::fromVariantList(builder()->zones()); }
    // Relies on the canvas items coming in zone order. An index outside the list gives null, not
    // an assertion, so callers that dereference the result must pass an existing zone.
    QQuickItem *boardAt(int i) const { return items("interfaceBoard").value(i); }
    // -1 means that nothing is selected. A page item without a currentIndex property would read as
    // 0, the same as its first option.
    int index(const QString &name) const { return page(name)->property("currentIndex").toInt(); }
    bool fit(int w, int h)
    {
        // A function written in QML takes and returns QVariant, so the arguments are wrapped as
        // such. If the call does not get through, the result stays invalid and reads as false, the
        // same as a refused fit; videoFit therefore also has a call that must return true.
        QVariant result;
        QMetaObject::invokeMethod(builder(), "fitActiveZone", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, w),
                                  Q_ARG(QVariant, h));
        return result.toBool();
    }
    QString picture(int w, int h)
    {
        // The size is in the file name, so rows that want the same size share one picture, such as
        // the two with 800 x 600.
        const QString path = dir.filePath(QString("picture-%1x%2.png").arg(w).arg(h));
        if (!QFile::exists(path)) {
            QImage image(w, h, QImage::Format_RGB32);
            // A new QImage has uninitialised pixels, so it is filled before saving.
            image.fill(Qt::darkCyan);
            image.save(path);
        }
        return QUrl::fromLocalFile(path).toString();
    }

private slots:
    void initTestCase() { setUpCase(); }
    // Qt Test runs this before each test function and again before each data row, so edits to the
    // product fields do not carry over from one row to the next.
    void init()
    {
        setUpTest();
        // The table is emptied first so that the two fields below are the only custom ones. Zone
        // 11 names customfield:99, which must not exist.
        QVERIFY(SqlTest::exec("DELETE FROM productfields"));
        // The ids become part of the stored keys: productFields looks for "customfield:7" in the
        // image drop-down and "customfield:8" in the text one.
        QVERIFY(SqlTest::exec("INSERT INTO productfields (productfield_id, title, type, status) VALUES "
                              "(7, 'Lifestyle', 'image', 0), (8, 'Notes', 'text', 0)"));
    }
    // Qt Test calls this after a failed row as well, so the next row starts from a closed host.
    void cleanup() { tearDownTest(); }
    void cleanupTestCase() { tearDownCase(); }

    // Which of the content and text style panels show, by the active zone's type.
    void panelsByType_data()
    {
        QTest::addColumn<int>("zone");
        // The panels a row does not name must be hidden, so an empty list means that none of them
        // may show.
        QTest::addColumn<QStringList>("shownPanels");
        QTest::newRow("text") << 0 << QStringList{"textdetails", "generaltextdetails"};
        QTest::newRow("video") << 1 << QStringList{"videodetails"};
        QTest::newRow("image") << 2 << QStringList{"imagedetails"};
        QTest::newRow("website") << 3 << QStringList{};
        QTest::newRow("rectangle") << 4 << QStringList{};
        QTest::newRow("prodtext") << 5 << QStringList{"prodtextdetails", "generaltextdetails"};
        QTest::newRow("prodimage") << 6 << QStringList{"prodimagedetails"};
        // its display content is not "Product Text"
        QTest::newRow("productlist") << 7 << QStringList{};
        QTest::newRow("camerafeed") << 8 << QStringList{};
        // This zone has "text" and "fontBold" keys, yet no panel may show: the type decides, not
        // the keys present.
        QTest::newRow("unknown type") << 9 << QStringList{};
        QTest::newRow("no zone") << -1 << QStringList{};
    }
    void panelsByType()
    {
        QFETCH(int, zone);
        QFETCH(QStringList, shownPanels);
        openHost({{"doc", panelDocument()}});
        select(zone);
        for (const QString &panel : kPanels) {
            // A missing panel is reported by name here, before the next check asks whether it is
            // shown.
            QVERIFY2(page(panel), qPrintable(panel));
            QVERIFY2(shown(page(panel)) == shownPanels.contains(panel), qPrintable(panel));
        }
    }

    // Selecting zones in any order, to no zone and back, leaves every zone's
    // map as it was: no control stores what it shows for a zone.
    void selectingStoresNothing()
    {
        openHost({{"doc", panelDocument()}});
        const QJsonArray before = zonesJson();
        // Loading the document must not alter the zones either. The comparison is by JSON type
        // too, so the "18" of zone 7 has to remain text.
        QCOMPARE(before, panelZones());
        const int n = before.size();
        QList<int> order;
        for (int i = 0; i < n; ++i)
            order << i;
        // Backwards, with no zone selected after each one, so that each zone is also entered from
        // and left to an empty selection.
        for (int i = n - 1; i >= 0; --i)
            order << i << -1;
        // each zone after each other zone
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                order << a << b;
        // With 14 zones this makes 14 + 28 + 392 = 434 selections. Comparing after each of them,
        // not once at the end, names the selection that changed something.
        for (int i : order) {
            select(i);
            QVERIFY2(zonesJson() == before, qPrintable(QString("after selecting zone %1").arg(i)));
        }
        // the redraw and the reselection of the last zone store nothing either
        builder()->moveBack(3);
        // Lets work queued by the move run, so that a late write from a control would show up in
        // the checks below.
        QCoreApplication::processEvents();
        // Moving zone 3 back swaps it with zone 2, and the selection goes with the moved zone,
        // from 13 to 2.
        QCOMPARE(builder()->activeZone(), 2);
        QCOMPARE(zonesJson().at(2), before.at(3));
        QCOMPARE(zonesJson().at(3), before.at(2));
    }

    // The active zone's miniature is marked; the drop-down follows it.
    void miniaturesAndDropDown_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Each row starts from another zone, so the mark has to leave one miniature as well as
        // reach the next.
        QTest::newRow("to the first") << 13 << 0;
        QTest::newRow("to an unknown type") << 0 << 9;
        QTest::newRow("to a camera feed") << 4 << 8;
        QTest::newRow("to no zone") << 5 << -1;
    }
    void miniaturesAndDropDown()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        openHost({{"doc", panelDocument()}});
        select(from);
        select(to);
        const auto minis = items("previewRect");
        // One miniature for each zone in panelZones().
        QCOMPARE(minis.size(), 14);
        for (int i = 0; i < minis.size(); ++i) {
            // With "to" at -1 no index matches, so this demands a border of 0 on all the
            // miniatures.
            QCOMPARE(border(i), i == to ? 20 : 0);
            if (i == to)
                QCOMPARE(minis.at(i)->property("border").value<QObject *>()->property("color").value<QColor>(), QColor("orange"));
        }
        QCOMPARE(index("zonesDropDown"), to);
    }

    // The controls the handler sets from the zone, after a zone that set
    // other values in them.
    void controlIndexesByZone_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QVariantMap>("indexes");
        // Coming from zone 10, which has no keys, the positions must be found from zone 0's stored
        // text. "NoSuchFont" is not in the font list and a text zone has no product field, so both
        // of those show -1.
        QTest::newRow("text with every key") << 10 << 0
                                             << QVariantMap{{"wrapDropDown", 3}, {"horizontalAlignmentDropDown", 3},
                                                            {"verticalAlignmentDropDown", 2}, {"fontDropDown", -1},
                                                            {"prodtextfield", -1}};
        // The reverse way: the missing keys must bring the drop-downs back to 0 and not leave zone
        // 0's 3, 3 and 2 standing.
        QTest::newRow("text with none") << 0 << 10
                                        << QVariantMap{{"wrapDropDown", 0}, {"horizontalAlignmentDropDown", 0},
                                                       {"verticalAlignmentDropDown", 0}};
        QTest::newRow("prodtext field not listed") << 13 << 5 << QVariantMap{{"prodtextfield", -1}, {"wrapDropDown", 0}};
        QTest::newRow("prodtext title") << 5 << 13 << QVariantMap{{"prodtextfield", 2}, {"wrapDropDown", 1}};
        // A missing key and an unknown one are told apart: no "imagefield" shows the first option,
        // while "customfield:99" in the next row shows no selection.
        QTest::newRow("prodimage without a field") << 11 << 6 << QVariantMap{{"prodimagefield", 0}};
        QTest::newRow("prodimage field gone") << 6 << 11 << QVariantMap{{"prodimagefield", -1}};
        // a list loads its wrapping only
        QTest::newRow("list") << 0 << 7
                              << QVariantMap{{"wrapDropDown", 2}, {"horizontalAlignmentDropDown", 3},
                                             {"verticalAlignmentDropDown", 2}};
        // The fill mode drop-downs list stretch, crop and fit in that order. Zone 2 is cropped,
        // giving 1, and zone 1 is fitted, giving 2; zone 12 has no mode and shows 0.
        QTest::newRow("image mode") << 1 << 2 << QVariantMap{{"imagefillmode", 1}};
        QTest::newRow("video mode") << 2 << 1 << QVariantMap{{"videofillmode", 2}};
        QTest::newRow("video mode default") << 1 << 12 << QVariantMap{{"videofillmode", 0}};
    }
    void controlIndexesByZone()
    {
        QFETCH(int, from);
        QFETCH(int, zone);
        QFETCH(QVariantMap, indexes);
        openHost({{"doc", panelDocument()}});
        select(from);
        select(zone);
        // Only the drop-downs a row names are compared; the message gives the index found.
        for (auto it = indexes.begin(); it != indexes.end(); ++it)
            QVERIFY2(index(it.key()) == it.value().toInt(),
                     qPrintable(QString("%1: %2").arg(it.key()).arg(index(it.key()))));
    }

    // Values that follow the zone: text, pixel size, colour, style boxes, mute.
    void followingValues()
    {
        openHost({{"doc", panelDocument()}});
        select(0);
        QCOMPARE(page("textcontent")->property("text").toString(), QString("Hello"));
        QCOMPARE(page("fontsizefield")->property("text").toString(), QString("30"));
        // The name field shows the stored text with its alpha digits first, so #FFFF0000 is opaque
        // red.
        QCOMPARE(page("textcolourname")->property("text").toString(), QString("#FFFF0000"));
        QCOMPARE(page("textcolour")->property("color").value<QColor>(), QColor(Qt::red));
        QVERIFY(page("boldTextCheckbox")->property("checked").toBool());
        // Zone 5 has neither a "text" nor a "fontBold" key, so "Hello" and the checked box of zone
        // 0 must both go.
        select(5);
        QCOMPARE(page("textcontent")->property("text").toString(), QString());
        QCOMPARE(page("textcolourname")->property("text").toString(), QString("#FF00FF00"));
        QVERIFY(!page("boldTextCheckbox")->property("checked").toBool());
        select(13);
        // Zone 13 stores the text "true", not a boolean, and the box must still be checked.
        QVERIFY(page("italicTextCheckbox")->property("checked").toBool());
        // a list zone shows its own style
        select(7);
        QVERIFY(page("boldTextCheckbox")->property("checked").toBool());
        QCOMPARE(page("fontsizefield")->property("text").toString(), QString("18"));
        // Back from the list zone, the colour must follow the text zone again.
        select(0);
        QCOMPARE(page("textcolour")->property("color").value<QColor>(), QColor(Qt::red));
        select(1);
        QVERIFY(page("mutevideoyes")->property("checked").toBool());
        // Zone 12 has no "mutevideo" key, which counts as not muted, so the mark has to move over
        // from the Yes of zone 1.
        select(12);
        QVERIFY(page("mutevideono")->property("checked").toBool());
        QVERIFY(!page("mutevideoyes")->property("checked").toBool());
    }

    // The text area stores each change and shows it on the canvas.
    void textContent()
    {
        openHost({{"doc", panelDocument()}});
        select(10);
        // Quotes, a line break and braces must arrive as typed, both in the map and on the canvas.
        type("textcontent", "Line \"one\"\n{two}");
        QCOMPARE(zone(10).value("text").toString(), QString("Line \"one\"\n{two}"));
        QCOMPARE(boardAt(10)->property("text").toString(), QString("Line \"one\"\n{two}"));
        select(0);
        type("textcontent", "");
        QCOMPARE(zone(0).value("text"), QVariant(QString()));
        QCOMPARE(boardAt(0)->property("text").toString(), QString());
        // Zone 10 is read again so that clearing the text of zone 0 is known not to have touched
        // the zone edited before.
        QCOMPARE(zone(10).value("text").toString(), QString("Line \"one\"\n{two}"));
    }

    // The pixel size field: the number stored and shown, the field as typed.
    void pixelSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        // An empty field and a negative number both give 1, but a typed 0 is kept as 0. The upper
        // limit is 10000.
        QTest::newRow("empty") << "" << QVariant(1);
        QTest::newRow("negative") << "-5" << QVariant(1);
        QTest::newRow("zero") << "0" << QVariant(0);
        QTest::newRow("leading number") << "12px" << QVariant(12);
        QTest::newRow("fraction") << "3.7" << QVariant(3);
        QTest::newRow("too big") << "20000" << QVariant(10000);
        // 30 is what zone 0 had before: text with no leading number leaves the stored size alone.
        QTest::newRow("no number") << "abc" << QVariant(30);
    }
    void pixelSize()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        openHost({{"doc", panelDocument()}});
        select(0);
        type("fontsizefield", text);
        const QVariant v = zone(0).value("fontPixelSize");
        QCOMPARE(v.toInt(), stored.toInt());
        // toInt() above would also accept the text "12", so the type is checked apart: a number
        // must be stored.
        QVERIFY(v.type() != QVariant::String);
        // The field is not corrected to the stored value. "20000" stays in it while the zone holds
        // 10000.
        QCOMPARE(page("fontsizefield")->property("text").toString(), text);
        // For the zero row only the map and the field are checked, not the canvas item.
        if (stored.toInt() > 0)
            QCOMPARE(boardAt(0)->property("fontPixelSize").toInt(), stored.toInt());
    }

    // The option drop-downs store their stored text and set the item's value.
    void textOptions_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("dropdown");
        // "option" is the position set in the drop-down, "stored" the text expected in the map and
        // "itemValue" what the canvas item holds. An invalid itemValue skips the item check.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("itemValue");
        QTest::newRow("center") << 10 << "horizontalAlignmentDropDown" << 1 << "horizontalAlignment"
                                << QVariant("AlignHCenter") << QVariant(int(AlignHCenter));
        QTest::newRow("right") << 10 << "horizontalAlignmentDropDown" << 2 << "horizontalAlignment"
                               << QVariant("AlignRight") << QVariant(int(AlignRight));
        QTest::newRow("bottom") << 10 << "verticalAlignmentDropDown" << 2 << "verticalAlignment"
                                << QVariant("AlignBottom") << QVariant(int(AlignBottom));
        QTest::newRow("vcenter") << 13 << "verticalAlignmentDropDown" << 1 << "verticalAlignment"
                                 << QVariant("AlignVCenter") << QVariant(int(AlignVCenter));
        QTest::newRow("wrap") << 10 << "wrapDropDown" << 2 << "wrapMode" << QVariant("Wrap") << QVariant(int(Wrap));
        // Zone 0 is used because it starts at AlignJustify, option 3. Setting an index that is
        // already current sends no change, so a zone showing option 0 would store nothing.
        QTest::newRow("back to left") << 0 << "horizontalAlignmentDropDown" << 0 << "horizontalAlignment"
                                      << QVariant("AlignLeft") << QVariant(int(AlignLeft));
        // a list's items wrap but have no alignment
        QTest::newRow("list wraps") << 7 << "wrapDropDown" << 1 << "wrapMode" << QVariant("WordWrap") << QVariant("WordWrap");
        // An invalid value reads as empty text, just as a missing key does, so this row demands
        // that nothing is stored.
        QTest::newRow("list centre") << 7 << "horizontalAlignmentDropDown" << 1 << "horizontalAlignment" << QVariant()
                                     << QVariant();
    }
    void textOptions()
    {
        QFETCH(int, zone);
        QFETCH(QString, dropdown);
        QFETCH(int, option);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, itemValue);
        openHost({{"doc", panelDocument()}});
        select(zone);
        const QJsonArray before = zonesJson();
        set(dropdown, "currentIndex", option);
        // "this->" is needed because the fetched row value "zone" hides the method of the same
        // name.
        QCOMPARE(this->zone(zone).value(key).toString(), stored.toString());
        // The map key is also the name of the item's property. Comparing as text lets one line
        // serve both numbers, such as 4 as "4", and the list's text values.
        if (itemValue.isValid())
            QCOMPARE(boardAt(zone)->property(key.toUtf8().constData()).toString(), itemValue.toString());
        // The drop-downs are shared by the zones, so an edit must reach the selected zone and
        // leave the others as they were.
        for (int i = 0; i < before.size(); ++i)
            if (i != zone)
                QCOMPARE(zonesJson().at(i), before.at(i));
    }

    // The style boxes store true or false and set the item from the zone.
    void styleBoxes_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        // The zones in these rows do not have the key yet, so the box starts unchecked and
        // checking it is a real change.
        QTest::newRow("bold") << 10 << "boldTextCheckbox" << "fontBold";
        QTest::newRow("italic") << 5 << "italicTextCheckbox" << "fontItalic";
        QTest::newRow("underline") << 10 << "underlineTextCheckbox" << "fontUnderline";
        QTest::newRow("list italic") << 7 << "italicTextCheckbox" << "fontItalic";
    }
    void styleBoxes()
    {
        QFETCH(int, zone);
        QFETCH(QString, box);
        QFETCH(QString, key);
        openHost({{"doc", panelDocument()}});
        select(zone);
        set(box, "checked", true);
        QCOMPARE(this->zone(zone).value(key), QVariant(true));
        // Read as text, so the check holds whether the item has a boolean or the word.
        QCOMPARE(boardAt(zone)->property(key.toUtf8().constData()).toString(), QString("true"));
        set(box, "checked", false);
        QCOMPARE(this->zone(zone).value(key), QVariant(false));
        QCOMPARE(boardAt(zone)->property(key.toUtf8().constData()).toString(), QString("false"));
    }

    // A font of the template's list is stored by its family; one the list
    // lacks shows no selection.
    void fontFamily()
    {
        const QString source = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        // The test reads a font from the system, so it is skipped where that file is absent.
        if (!QFile::exists(source))
            QSKIP("the DejaVu fonts are not installed");
        openHost({{"doc", panelDocument()}});
        const QJsonArray before = zonesJson();
        // the list's reset changes no zone's font
        builder()->fonts()->addFont(QUrl::fromLocalFile(source).toString());
        // Lets the drop-down react to the changed font list before the zones are compared.
        QCoreApplication::processEvents();
        QCOMPARE(zonesJson(), before);
        // The file is the bold face, but the list is searched by family name, without the style.
        const int row = builder()->fonts()->indexOfFont("DejaVu Serif");
        QVERIFY(row >= 0);
        select(10);
        QCOMPARE(index("fontDropDown"), -1);
        set("fontDropDown", "currentIndex", row);
        QCOMPARE(zone(10).value("fontFamily").toString(), QString("DejaVu Serif"));
        QCOMPARE(boardAt(10)->property("fontFamily").toString(), QString("DejaVu Serif"));
        select(0);
        // Zone 0's font cannot be shown, yet its stored name must survive the empty selection.
        QCOMPARE(index("fontDropDown"), -1);
        QCOMPARE(zone(0).value("fontFamily").toString(), QString("NoSuchFont"));
        select(10);
        // Passing through zone 0 set the drop-down to -1; that must not have cleared the font
        // stored for zone 10.
        QCOMPARE(index("fontDropDown"), row);
    }

    // The product field drop-downs store the chosen field's key.
    void productFields_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("dropdown");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("image field") << 6 << "prodimagefield" << "imagefield" << "customfield:7";
        // Zone 11 starts with no selection, since its field does not exist, and must still accept
        // a new choice.
        QTest::newRow("main image over a gone field") << 11 << "prodimagefield" << "imagefield" << "image";
        QTest::newRow("text field") << 5 << "prodtextfield" << "field" << "title";
        QTest::newRow("custom text field") << 13 << "prodtextfield" << "field" << "customfield:8";
    }
    void productFields()
    {
        QFETCH(int, zone);
        QFETCH(QString, dropdown);
        QFETCH(QString, key);
        QFETCH(QString, field);
        openHost({{"doc", panelDocument()}});
        select(zone);
        // The position is looked up by key, so the test does not depend on the order of the
        // fields. It stays -1 if the lookup fails, which is caught before the drop-down is set.
        int found = -1;
        QMetaObject::invokeMethod(page(dropdown)->property("model").value<QObject *>(), "indexOf", Q_RETURN_ARG(int, found),
                                  Q_ARG(QString, field));
        QVERIFY(found >= 0);
        set(dropdown, "currentIndex", found);
        QCOMPARE(this->zone(zone).value(key).toString(), field);
        QCOMPARE(boardAt(zone)->property(key.toUtf8().constData()).toString(), field);
    }

    // Image and video modes store their stored text and set the item.
    void fillModes_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("dropdown");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("stored");
        QTest::newRow("image stretch") << 2 << "imagefillmode" << 0 << "Stretch";
        QTest::newRow("image fit") << 2 << "imagefillmode" << 2 << "PreserveAspectFit";
        QTest::newRow("video crop") << 1 << "videofillmode" << 1 << "PreserveAspectCrop";
        // Zone 12 has no mode and already shows option 0, so setting 0 changes nothing and the key
        // stays unset.
        QTest::newRow("video stretch") << 12 << "videofillmode" << 0 << "";
    }
    void fillModes()
    {
        QFETCH(int, zone);
        QFETCH(QString, dropdown);
        QFETCH(int, option);
        QFETCH(QString, stored);
        openHost({{"doc", panelDocument()}});
        select(zone);
        set(dropdown, "currentIndex", option);
        // the option the drop-down already showed stores nothing
        QCOMPARE(this->zone(zone).value("fillMode").toString(), stored);
        // Positions and Qt's fill mode numbers differ: option 0 is Stretch, 0; option 1 is
        // PreserveAspectCrop, 2; option 2 is PreserveAspectFit, 1.
        if (!stored.isEmpty())
            QCOMPARE(boardAt(zone)->property("fillMode").toInt(), option == 0 ? 0 : option == 1 ? 2 : 1);
    }

    // "Use Source Dimensions" on the board as laid out.
    void imageSourceDimensions_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRectF>("zoneAfter");
        // false: the zone names a picture of which this computer has no copy
        QTest::addColumn<bool>("copyKept");
        // On a board of 1920 x 1080 the height sets the scale: 1080 / 3000 = 0.36, giving 1440 x
        // 1080. At x 600 it would reach 2040, so x becomes 1920 - 1440 = 480, and y becomes 0.
        QTest::newRow("shrunk and moved") << "Landscape" << QSize(4000, 3000) << QPoint(600, 200)
                                          << QRectF(480, 0, 1440, 1080) << true;
        // 1080 / 1999 of 3000 is about 1620.81, and the zone must keep the fraction.
        QTest::newRow("not rounded") << "Landscape" << QSize(3000, 1999) << QPoint(0, 0)
                                     << QRectF(0, 0, 3000 * (1080.0 / 1999), 1080) << true;
        // The picture fits unscaled, but 1500 + 800 is past 1920, so only x changes, to 1120.
        QTest::newRow("moved left") << "Landscape" << QSize(800, 600) << QPoint(1500, 0) << QRectF(1120, 0, 800, 600)
                                    << true;
        QTest::newRow("kept in place") << "Landscape" << QSize(640, 360) << QPoint(100, 100)
                                       << QRectF(100, 100, 640, 360) << true;
        // Here the board is 1080 wide and 1920 high, so the width sets the scale: 1080 / 4000 =
        // 0.27, giving 1080 x 810.
        QTest::newRow("portrait board") << "Portrait" << QSize(4000, 3000) << QPoint(0, 0) << QRectF(0, 0, 1080, 810)
                                        << true;
        // 1500 + 600 passes the board's height of 1920, so y becomes 1320.
        QTest::newRow("portrait moved up") << "Portrait" << QSize(800, 600) << QPoint(0, 1500)
                                           << QRectF(0, 1320, 800, 600) << true;
        // A zone without a picture keeps its size, and the user is told nothing.
        QTest::newRow("no image") << "Landscape" << QSize() << QPoint(100, 50) << QRectF(100, 50, 400, 300) << true;
        QTest::newRow("no copy") << "Landscape" << QSize(800, 600) << QPoint(100, 50) << QRectF(100, 50, 400, 300)
                                 << false;
    }
    void imageSourceDimensions()
    {
        QFETCH(QString, layout);
        QFETCH(QSize, image);
        QFETCH(QPoint, at);
        QFETCH(QRectF, zoneAfter);
        QFETCH(bool, copyKept);
        openHost({{"doc", panelDocument(layout)}});
        select(2);
        // The position is set after loading, in board units, because a portrait layout has by then
        // scaled the zones of the document.
        builder()->updateZoneValue(2, "x", at.x());
        builder()->updateZoneValue(2, "y", at.y());
        if (!copyKept)
            builder()->updateZoneValue(2, "source", QUrl::fromLocalFile(dir.filePath("gone.png")).toString());
        else if (image.isValid())
            builder()->updateZoneValue(2, "source", picture(image.width(), image.height()));
        // Leaving the zone and coming back makes the panel load the values just written to the
        // map.
        select(0);
        select(2);
        auto *preview = page("previewImage");
        // The preview decodes the picture at its shown size; the zone takes
        // the picture's own size from its header.
        if (image.isValid() && copyKept) {
            // The picture may load in the background, so this waits until it is ready before the
            // sizes are read.
            QTRY_COMPARE(preview->property("status").toInt(), 1); // Image.Ready
            // The implicit size of an image item is the size it was decoded at. A 4000 x 3000
            // picture decoded in full would break the limit below.
            const QSizeF decoded(preview->property("implicitWidth").toReal(), preview->property("implicitHeight").toReal());
            const QSizeF shown(preview->property("width").toReal(), preview->property("height").toReal());
            // (Qt keeps the aspect and may fill rather than fit: within twice the shown size.)
            QVERIFY2(decoded.width() <= 2 * qMax(1.0, shown.width()) && decoded.height() <= 2 * qMax(1.0, shown.height()),
                     qPrintable(QStringLiteral("decoded %1 x %2, shown %3 x %4")
                                    .arg(decoded.width()).arg(decoded.height()).arg(shown.width()).arg(shown.height())));
        }
        // the portrait layout swaps the board and scales the fixture's zones
        const QVariantMap z0 = zone(2);
        // The message must be empty before the click, so that whatever is found afterwards comes
        // from the click.
        QVERIFY(page("builderalert")->property("message").toString().isEmpty());
        ShellFixture::click(page("imagesourcedimensions"));
        const QVariantMap z = zone(2);
        QCOMPARE(z.value("x").toDouble(), zoneAfter.x());
        QCOMPARE(z.value("y").toDouble(), zoneAfter.y());
        // the user is told when the size could not be read, and only then
        const QString told = page("builderalert")->property("message").toString();
        QVERIFY2(told.isEmpty() == copyKept, qPrintable(told));
        if (!copyKept) {
            // The QML warnings are taken out as well, and each must name the missing file, so an
            // unrelated warning still fails the test.
            QVERIFY2(told.contains("size could not be read"), qPrintable(told));
            // the preview's own complaint about the missing file is expected
            for (const QString &w : qmlWarnings->take())
                QVERIFY2(w.contains("gone.png"), qPrintable(w));
        }
        if (image.isValid() && copyKept) {
            QCOMPARE(z.value("width").toDouble(), zoneAfter.width());
            QCOMPARE(z.value("height").toDouble(), zoneAfter.height());
            QCOMPARE(boardAt(2)->width(), zoneAfter.width());
            QCOMPARE(items("previewRect").at(2)->height(), zoneAfter.height());
            // The field shows the width rounded up, such as 1621 for 1620.81, while the map and
            // the canvas item keep the fraction.
            QCOMPARE(page("widthTextField")->property("text").toString(), QString::number(std::ceil(zoneAfter.width())));
            QVERIFY(z.value("width").type() != QVariant::String);
        } else {
            // Without a readable size the whole map must be as before, not only its width and
            // height.
            QCOMPARE(z, z0);
        }
    }

    // The video panel's fit waits for a known size and uses the board as laid out.
    void videoFit()
    {
        openHost({{"doc", panelDocument("Portrait")}});
        select(1);
        // Taken after loading, since the portrait layout has already scaled the zone and the
        // numbers in panelZones() no longer apply.
        const QVariantMap before = zone(1);
        // no video loaded: its size is not known
        ShellFixture::click(page("videosourcedimensions"));
        QCOMPARE(zone(1), before);
        QVERIFY(!fit(0, 0));
        QCOMPARE(zone(1), before);
        // On the portrait board the width sets the scale: 1080 / 3840 = 0.28125, so 2160 becomes
        // 607.5, again not rounded. Filling the full width leaves 0 as the only x that fits.
        QVERIFY(fit(3840, 2160));
        QCOMPARE(zone(1).value("width").toDouble(), 1080.0);
        QCOMPARE(zone(1).value("height").toDouble(), 607.5);
        QCOMPARE(zone(1).value("x").toDouble(), 0.0);
    }

    // Mute buttons store their text when the user picks one.
    void muteVideo()
    {
        openHost({{"doc", panelDocument()}});
        // Zone 12 shows No without having the key, so Yes is picked first to make both picks real
        // changes.
        select(12);
        set("mutevideoyes", "checked", true);
        QCOMPARE(zone(12).value("mutevideo").toString(), QString("Yes"));
        set("mutevideono", "checked", true);
        QCOMPARE(zone(12).value("mutevideo").toString(), QString("No"));
        // Only the No button was set; the Yes button has to clear itself.
        QVERIFY(!page("mutevideoyes")->property("checked").toBool());
        // The other video zone keeps the Yes it had from the document.
        QCOMPARE(zone(1).value("mutevideo").toString(), QString("Yes"));
    }

    // A chosen video gets its still from the system's ffmpeg and goes to the
    // zone it was chosen for; the panel shows what the active zone holds.
    void preparedVideo()
    {
        QVERIFY2(!TestClip::ffmpeg().isEmpty(), "ffmpeg is needed (scripts/packages.txt)");
        // The still takes its name from the clip, hence the "clip.jpg" expected below.
        const QString clip = dir.filePath("clip.mp4");
        QVERIFY(TestClip::make(clip));
        openHost({{"doc", panelDocument()}});
        select(1);
        QVERIFY(shown(page("novideo")));
        builder()->setPendingvideo(QUrl::fromLocalFile(clip).toString());
        QVERIFY(shown(page("waitbox")));
        // The selection changes while the video is still being prepared. The result must go to
        // zone 1, not to the zone active when the work ends.
        select(12);
        QVERIFY(shown(page("waitbox")));
        // The pending video going empty marks the end of the work, which runs in an outside
        // program, so up to a minute is allowed.
        QTRY_VERIFY_WITH_TIMEOUT(builder()->pendingvideo().isEmpty(), 60000);
        QCOMPARE(zone(1).value("source").toString(), QUrl::fromLocalFile(clip).toString());
        QVERIFY(zone(1).value("thumbnail").toString().endsWith("clip.jpg"));
        // Zone 12 was active when the work ended, so both its map and the panel showing it must
        // still be empty.
        QCOMPARE(zone(12).value("source").toString(), QString());
        QVERIFY(page("videoThumb")->property("source").toUrl().isEmpty());
        QVERIFY(!shown(page("waitbox")));
        // The panel takes up the new video only when its zone is selected again.
        select(1);
        QCOMPARE(page("videoThumb")->property("source").toUrl().toString(), zone(1).value("thumbnail").toString());
        QCOMPARE(page("video")->property("source").toUrl().toString(), zone(1).value("source").toString());
        QVERIFY(shown(page("playbutton")));
        QVERIFY(!shown(page("novideo")));
    }

    // The element with a text zone and a video zone selected, the zone column
    // scrolled to their panels; the zones laid out apart on the board.
    void screenshots()
    {
        QJsonArray zones = panelZones();
        for (int i = 0; i < zones.size(); ++i) {
            QJsonObject z = zones.at(i).toObject();
            // Five columns 380 apart and rows 350 apart. Zone 13 is in column 3 of row 2, at 1170,
            // 730. The last column ends at 1890 and the last row at 1030, inside 1920 x 1080.
            z.insert("x", 30 + (i % 5) * 380);
            z.insert("y", 30 + (i / 5) * 350);
            z.insert("width", 340);
            z.insert("height", 300);
            // at() gave a copy of the zone, so the changed one has to be put back.
            zones.replace(i, z);
        }
        QJsonObject t{{"title", "Panels"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                      {"scaling", "Letterbox"}, {"zones", zones}};
        openHost({{"doc", QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact))}});
        QQuickItem *scroll = items("zonecolumnarea").value(0);
        QVERIFY(scroll);
        QObject *flick = scroll->property("flickableItem").value<QObject *>();
        QVERIFY(flick);
        // Called after select(), since the panels shown, and so their positions in the column,
        // depend on the active zone. The events are processed so that the scrolling is done before
        // the picture is taken.
        auto scrollTo = [&](const QString &panel) {
            flick->setProperty("contentY", qobject_cast<QQuickItem *>(page(panel))->y());
            QCoreApplication::processEvents();
        };
        select(0);
        scrollTo("textdetails");
        ShellFixture::shoot(f.window(), "templatebuilder-textzone");
        select(1);
        scrollTo("videodetails");
        ShellFixture::shoot(f.window(), "templatebuilder-videozone");
    }
};

// The class with Q_OBJECT is in a .cpp file, so the moc output has to be included below, after its
// definition.
RAVEL_TEST_MAIN(TestTemplateBuilderPanels)
#include "tst_templatebuilderpanels.moc"
