// The template content form's value rules (number fields, source fit, board
// and preview sizes, palette, option tables, match rules, new zones)
// evaluated from the pages' own script library.

#include "common/scriptlibrary.h"

#include <QtTest/QtTest>

// Checks the form's script functions as a table of expressions and expected texts. initTestCase()
// loads the script once into the shared library, and rules() then runs once for each row of
// rules_data(), passing the expression to eval() and comparing the result as text. Numbers come
// back bare, strings in quotes, and objects and arrays as JSON with their keys in order, so an
// expected text must be written the same way. A new rule needs just another row.
class TestTemplateRules : public QObject
{
    Q_OBJECT

    ScriptLibrary library;

    QString eval(const QString &expression) { return library.eval(expression); }

private slots:
    void initTestCase()
    {
        // load() returns an error text that is empty on success. RAVEL_SOURCE_DIR is a string
        // literal joined to the path at compile time, so the test reads the script from the source
        // tree and not from a copy.
        const QString error = library.load(QStringLiteral(RAVEL_SOURCE_DIR "/UI/desktop/TemplateRules.js"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Takes the expression as a QString because many are pieced together, and reads the
        // expected text as UTF-8.
        auto row = [](const char *name, const QString &e, const char *x) { QTest::newRow(name) << e << QString::fromUtf8(x); };

        // The third zone has no type, so an index inside the list can still be no match; -1 and 7
        // cover the two sides outside it.
        const QString zones = QStringLiteral("[{type:'text'},{type:'prodtext'},{title:'no type'}]");
        row("validZone none active", "validZone(" + zones + ", -1, 'text')", "false");
        row("validZone list hit", "validZone(" + zones + ", 1, ['text','prodtext'])", "true");
        row("validZone no type", "validZone(" + zones + ", 2, ['text','prodtext'])", "false");
        row("validZone past the list", "validZone(" + zones + ", 7, 'text')", "false");

        // board 1920 x 1080, zone x 100 y 50 width 300 height 200
        const QString z = QStringLiteral("{x:100, y:50, width:300, height:200}");
        // The zone must end on the board: 1920 - 300 leaves 1620 as the largest x.
        row("x past the right edge", "geometryValue('x', '1800', 1920, 1080, " + z + ")", "1620");
        // 5000 is wider than the board itself, so it is cut to the space right of the zone's x:
        // 1920 - 100 = 1820.
        row("width above the board", "geometryValue('width', '5000', 1920, 1080, " + z + ")", "1820");
        // 1900 is below the board's 1920 and is kept, although 100 + 1900 passes the right edge.
        // The cut depends on the board's width, not on the space left.
        row("width past the edge kept", "geometryValue('width', '1900', 1920, 1080, " + z + ")", "1900");
        // A cleared or negative size becomes 1, but a typed 0 stays 0. The same split holds for
        // pixel size, border and list items below, whereas x and y fall back to 0.
        row("width cleared", "geometryValue('width', '', 1920, 1080, " + z + ")", "1");
        row("width negative", "geometryValue('width', '-5', 1920, 1080, " + z + ")", "1");
        row("width zero", "geometryValue('width', '0', 1920, 1080, " + z + ")", "0");
        row("x cleared", "geometryValue('x', '', 1920, 1080, " + z + ")", "0");
        row("x negative", "geometryValue('x', '-3', 1920, 1080, " + z + ")", "0");
        // The same limits apply downwards: 1080 - 200 = 880 for y and, in the next row, 1080 - 50
        // = 1030 for the height.
        row("y past the bottom", "geometryValue('y', '1000', 1920, 1080, " + z + ")", "880");
        row("height above the board", "geometryValue('height', '2000', 1920, 1080, " + z + ")", "1030");
        // null means that there is no number to apply, which differs from an empty text: that one
        // does give a value.
        row("letters keep the zone's value", "geometryValue('x', 'abc', 1920, 1080, " + z + ")", "null");

        row("pixel size cleared", "fontPixelSize('')", "1");
        row("pixel size negative", "fontPixelSize('-4')", "1");
        row("pixel size zero", "fontPixelSize('0')", "0");
        row("pixel size too big", "fontPixelSize('20000')", "10000");
        row("pixel size letters", "fontPixelSize('big')", "null");
        row("border cleared", "borderWidth('')", "1");
        row("border negative", "borderWidth('-5')", "1");
        row("border zero", "borderWidth('0')", "0");
        row("border too wide", "borderWidth('250')", "100");
        // Leading digits count and the unit after them is dropped; a text that starts with letters
        // gives null.
        row("border with unit", "borderWidth('12px')", "12");
        row("border letters", "borderWidth('abc')", "null");
        row("radius cleared", "radius('', 301)", "0");
        row("radius negative", "radius('-3', 301)", "0");
        // The limit is half of the second argument, rounded up: 301 / 2 = 150.5 becomes 151.
        row("radius above half", "radius('200', 301)", "151");
        row("radius kept", "radius('100', 301)", "100");
        row("duration typed", "animationMs('750')", "750");
        row("duration cleared", "animationMs('')", "0");
        row("duration negative", "animationMs('-5')", "0");
        row("duration with unit", "animationMs('300ms')", "300");
        row("items cleared", "listItems('')", "1");
        row("items negative", "listItems('-4')", "1");
        row("items zero", "listItems('0')", "0");
        row("items too many", "listItems('250')", "100");
        row("spacing negative", "listSpacing('-3')", "0");
        row("spacing cleared", "listSpacing('')", "0");
        // Unlike the sizes above, an amount is never null here: letters and an empty text both
        // give 0.
        row("amount typed", "matchAmount('15')", "15");
        row("amount empty", "matchAmount('')", "0");
        row("amount letters", "matchAmount('x')", "0");
        // A typed text and a stored number count as equal when their values match, so '3' against
        // 3 is no change.
        row("loose compare equal", "differs('3', 3)", "false");
        row("loose compare differs", "differs('5', 3)", "true");

        // source fit on the board as laid out
        row("wide image shrunk and pulled in", "fitSource(3000, 1000, 1920, 1080, 100, 50)",
            "[{\"key\":\"x\",\"value\":0},{\"key\":\"width\",\"value\":1920},{\"key\":\"height\",\"value\":640}]");
        // A source that fits is not enlarged. x and y are listed only when they have to move, so a
        // zone at 0, 0 gets just its size.
        row("small video keeps its size", "fitSource(1280, 720, 1920, 1080, 0, 0)",
            "[{\"key\":\"width\",\"value\":1280},{\"key\":\"height\",\"value\":720}]");
        row("4k video fills the board", "fitSource(3840, 2160, 1920, 1080, 0, 0)",
            "[{\"key\":\"width\",\"value\":1920},{\"key\":\"height\",\"value\":1080}]");
        // The size fits but the place does not: x moves to 1920 - 400 = 1520 and y to 1080 - 300 =
        // 780.
        row("overhang pulled back", "fitSource(400, 300, 1920, 1080, 1800, 900)",
            "[{\"key\":\"x\",\"value\":1520},{\"key\":\"y\",\"value\":780},{\"key\":\"width\",\"value\":400},{\"key\":\"height\",\"value\":300}]");
        // The width decides: 1080 / 1920 = 0.5625, and 1080 * 0.5625 = 607.5. The fraction is
        // kept, not rounded.
        row("portrait board", "fitSource(1920, 1080, 1080, 1920, 0, 0)",
            "[{\"key\":\"width\",\"value\":1080},{\"key\":\"height\",\"value\":607.5}]");
        row("unknown source size waits", "fitSource(0, 0, 1920, 1080, 0, 0)", "null");

        row("layout landscape", "layoutSize(1920, 1080, 'Landscape')", "{\"width\":1920,\"height\":1080}");
        row("layout portrait", "layoutSize(1920, 1080, 'Portrait')", "{\"width\":1080,\"height\":1920}");
        // The smaller ratio wins, so that the whole board fits: 1000 / 1920 = 0.5208 against 600 /
        // 1080 = 0.5556. In portrait it is the height, 600 / 1920 = 0.3125.
        row("scale landscape", "scaleText(scaleRatio(1000, 600, 1920, 1080))", "\"52.08%\"");
        row("scale portrait", "scaleText(scaleRatio(1000, 600, 1080, 1920))", "\"31.25%\"");
        // The window is 0.8 of 1920 x 1080. In portrait the height stays at 864 and the width
        // follows the turned board: 864 * 1080 / 1920 = 486.
        row("preview landscape", "previewWindowSize(1920, 1080, 1920, 1080, 'Landscape')", "{\"width\":1536,\"height\":864}");
        row("preview portrait", "previewWindowSize(1920, 1080, 1920, 1080, 'Portrait')", "{\"width\":486,\"height\":864}");
        row("megabytes", "[megabytes(5 * 1048576), megabytes(10 * 1048576)]", "[\"5.00\",\"10.00\"]");

        // Eight colours in turn: zone 8 starts over with the colour of zone 0, and zone 9 already
        // has another one.
        row("palette zone 8 repeats zone 0", "[zoneColour(0), zoneColour(8), zoneColour(9)]", "[\"#9bdaf3\",\"#9bdaf3\",\"#ddcce2\"]");
        row("component of an unknown type", "componentFor('hologram')", "\"ElementTemplatePreviewDragable.qml\"");
        row("component of a product list", "componentFor('customproducts')", "\"ElementTemplatePreviewRelated.qml\"");

        row("wrap missing shows No Wrap", "storedIndex(wrapOptions, undefined)", "0");
        row("wrap stored", "storedIndex(wrapOptions, 'WrapAnywhere')", "3");
        // Both tables show the label "Center" but store different names, so a lookup has to use
        // the table of its own direction.
        row("horizontal centre", "optionByText(horizontalOptions, 'Center').stored", "\"AlignHCenter\"");
        row("vertical centre", "optionByText(verticalOptions, 'Center').stored", "\"AlignVCenter\"");
        row("NoWrap maps", "qtName(wrapOptions, 'NoWrap')", "\"NoWrap\"");
        row("unknown alignment maps to nothing", "qtName(horizontalOptions, 'middle')", "null");
        row("fill scale to fit", "optionByText(fillOptions, 'Scale to Fit').stored", "\"PreserveAspectFit\"");
        row("resolution listed", "resolutionIndex(1024, 768)", "3");
        row("resolution not listed", "resolutionIndex(800, 600)", "-1");

        // A title lookup that knows the id '7' alone. The strict comparison also requires that the
        // id arrives as text, cut from "custom:7".
        const QString titles = QStringLiteral("function(id){ return id === '7' ? 'Lens' : null }");
        row("rule brand", "matchRow('brand', " + titles + ")", "{\"filter\":\"brand\",\"text\":\"Match on Brand\"}");
        row("rule custom field", "matchRow('custom:7', " + titles + ")",
            "{\"filter\":\"custom:7\",\"text\":\"Match on Custom Field: Lens\"}");
        // The lookup returns null for 9. The rule must survive that, or a template would lose it
        // once its field is gone; the shown text is left open.
        row("rule of a removed field keeps its code", "matchRow('custom:9', " + titles + ").filter", "\"custom:9\"");
        row("rule amount", "matchRow('amount:10', " + titles + ")", "{\"filter\":\"amount:10\",\"text\":\"Match on Price +/- 10\"}");
        row("rule unknown", "matchRow('weather', " + titles + ")", "null");

        // The whole object is compared, so a renamed, added or reordered key fails this row.
        row("new text zone", "newZone('text', 'Headline')",
            "{\"title\":\"Headline\",\"type\":\"text\",\"x\":0,\"y\":0,\"width\":150,\"height\":150,\"colour\":\"#000000\","
            "\"fontFamily\":\"Arial\",\"fontPixelSize\":12,\"text\":\"\"}");
        row("new product list zone", "[newZone('productlist', ' ').width, newZone('productlist', ' ').matchfilter]",
            "[450,[\"category\",\"brand\",\"manufacturer\"]]");
        row("new camera zone", "newZone('camerafeed', 'c').mutevideo", "\"No\"");
        // Each call must build its own matchfilter. If the list were shared, the 'x' pushed for
        // the first zone would make the second one 4 long.
        row("new zones share no lists", "(function(){ var a = newZone('productlist','a'); a.matchfilter.push('x');"
                                        " return newZone('productlist','b').matchfilter.length })()", "3");
        row("animation of an unknown style", "animationOf({animation:'Spin'})", "\"None\"");
        row("animation listed", "animationOf({animation:'Fade In Left'})", "\"Fade In Left\"");
        row("negative delay shows 0", "positiveMs(-20)", "0");
    }
    void rules()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(eval(expression), expected);
    }
};

// Plain QTEST_MAIN is enough, as these rules need neither a database nor an upload server.
QTEST_MAIN(TestTemplateRules)
#include "tst_templaterules.moc"
