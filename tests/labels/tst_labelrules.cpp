// The label builder's value rules (geometry, sizes, units, scale, source
// dimensions, match criteria) evaluated from the pages' own script library.

#include "common/scriptlibrary.h"

#include <QJsonDocument>
#include <QtTest/QtTest>

// Each data row holds a script expression and the JSON text of its result. The rules are thereby
// tested from the script file itself, with no copy of them in C++.
class TestLabelRules : public QObject
{
    Q_OBJECT

    ScriptLibrary library;

    // The result comes back as JSON text, so a string carries its quotes and a missing value reads
    // as null.
    QString eval(const QString &expression) { return library.eval(expression); }

private slots:
    void initTestCase()
    {
        // The path is fixed at build time from the source folder. A load error stops the run here,
        // as Qt Test skips the test functions once initTestCase() fails.
        const QString error = library.load(QStringLiteral(RAVEL_SOURCE_DIR "/UI/desktop/LabelRules.js"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        const QString zones = QStringLiteral("[{type:'text'},{type:'prodtext'},{type:'barcode'}]");
        auto row = [](const char *name, const QString &e, const char *x) { QTest::newRow(name) << e << QString::fromUtf8(x); };

        // An index of -1 means that no zone is active.
        row("validZone none active", "validZone(" + zones + ", -1, 'image')", "false");
        row("validZone list prodtext", "validZone(" + zones + ", 1, ['text','prodtext'])", "true");
        row("validZone list barcode", "validZone(" + zones + ", 2, ['text','prodtext'])", "false");
        row("validZone single", "validZone(" + zones + ", 2, 'barcode')", "true");
        // The type '1' is text and the wanted value a number, so a loose comparison would wrongly
        // match them.
        row("validZone strict", "validZone([{type:'1'}], 0, 1)", "false");

        // The zone for the geometry rows, on a board of 945 by 567: its right edge is at 200 and
        // its lower edge at 130.
        const QString z = QStringLiteral("{x:100, y:50, width:100, height:80}");
        // A width above the board's 945 is cut to the room right of x: 945 - 100 = 845.
        row("width past board", "geometryValue('width', '2000', 945, 567, " + z + ")", "845");
        // 900 is within 945 and is kept, though 100 + 900 passes the edge. The limit looks at the
        // typed width alone.
        row("width reaching past edge kept", "geometryValue('width', '900', 945, 567, " + z + ")", "900");
        // A position does take the size into account: 900 + 100 is past 945, so x becomes 945 -
        // 100 = 845.
        row("x past edge", "geometryValue('x', '900', 945, 567, " + z + ")", "845");
        row("x negative", "geometryValue('x', '-5', 945, 567, " + z + ")", "0");
        row("width cleared", "geometryValue('width', '', 945, 567, " + z + ")", "1");
        row("x cleared", "geometryValue('x', '', 945, 567, " + z + ")", "0");
        // A typed 0 stays 0, while a cleared or negative width becomes 1.
        row("width zero kept", "geometryValue('width', '0', 945, 567, " + z + ")", "0");
        row("width negative", "geometryValue('width', '-3', 945, 567, " + z + ")", "1");
        row("height fraction", "geometryValue('height', '12.7', 945, 567, " + z + ")", "12");
        // Same rule downwards: 567 - 50 = 517 for the height, and below 567 - 80 = 487 for y.
        row("height past board", "geometryValue('height', '900', 945, 567, " + z + ")", "517");
        row("y past edge", "geometryValue('y', '500', 945, 567, " + z + ")", "487");
        // Null tells the caller that there is no value to apply, which differs from a cleared
        // field.
        row("geometry no number", "geometryValue('x', 'abc', 945, 567, " + z + ")", "null");

        row("font empty", "fontPixelSize('')", "1");
        row("font negative", "fontPixelSize('-3')", "1");
        row("font zero", "fontPixelSize('0')", "0");
        row("font too big", "fontPixelSize('25000')", "10000");
        // The leading number is read and the rest dropped; with no leading digits the result is
        // null.
        row("font trailing text", "fontPixelSize('12px')", "12");
        row("font no number", "fontPixelSize('px')", "null");

        row("chars empty", "estimateChars('')", "0");
        row("chars negative", "estimateChars('-2')", "0");
        row("chars", "estimateChars('14')", "14");
        row("chars trailing text", "estimateChars('7abc')", "7");

        row("radius half width", "radius('30', 40)", "20");
        // The limit is half the width, rounded: 41 / 2 = 20.5 gives 21.
        row("radius half odd width rounds up", "radius('30', 41)", "21");
        row("radius negative", "radius('-5', 40)", "0");
        row("radius empty", "radius('', 40)", "0");
        row("radius within", "radius('7', 40)", "7");

        row("border negative", "borderWidth('-3')", "1");
        row("border too wide", "borderWidth('250')", "100");
        row("border empty", "borderWidth('')", "1");
        // As with the font size, 0 is accepted although empty and negative input give 1.
        row("border zero", "borderWidth('0')", "0");

        row("items negative", "listItems('-4')", "1");
        row("items too many", "listItems('250')", "100");
        row("items zero", "listItems('0')", "0");
        row("items empty", "listItems('')", "1");
        // Spacing may be absent, so its fallback is 0 where the item count falls back to 1.
        row("spacing empty", "listSpacing('')", "0");
        row("spacing negative", "listSpacing('-3')", "0");
        row("columns fraction", "listColumns('7.9')", "7");

        // Fits 0.08467 mm a dot: 945 x 0.08467 = 80.013. The exact 25.4 / 300 would give 80.010,
        // so the rounded factor shows in the text.
        row("mm 945", "mmText(945)", "\"80.013\"");
        // 300 dots make an inch: 945 / 300 = 3.15, shown with three decimals.
        row("inches 945", "inchText(945)", "\"3.150\"");
        row("mm 600", "mmText(600)", "\"50.802\"");
        row("inches 600", "inchText(600)", "\"2.000\"");
        row("dots typed", "readDots('945')", "945");
        // Rounds to the nearest dot, unlike geometryValue(), which cuts 12.7 to 12.
        row("dots rounded", "readDots('12.6')", "13");
        row("dots empty", "readDots('')", "null");
        row("dots no number", "readDots('abc')", "null");

        // The result is an index into the known sizes, or -1 when none has both this width and
        // this height.
        row("match 80x48", "matchResolution(945, 567)", "0");
        row("match custom", "matchResolution(600, 600)", "3");
        row("match none", "matchResolution(500, 500)", "-1");

        // The smaller ratio decides, so the whole label fits: 900 / 945 = 0.9524 against 600 / 567
        // = 1.058.
        row("scale wide label", "scaleText(scaleRatio(900, 600, 945, 567))", "\"95.24%\"");
        // Here the height decides: 500 / 709 = 0.7052 against 700 / 313 = 2.236.
        row("scale tall label", "scaleText(scaleRatio(700, 500, 313, 709))", "\"70.52%\"");

        // Scaled by 945 / 2000, which makes the height 472.5. At full width x must go to 0; y is
        // left out because 10 + 472.5 still fits in 600.
        row("source shrunk", "sourceDimensions(2000, 1000, 945, 600, 10, 10)", "{\"width\":945,\"height\":472.5,\"x\":0}");
        row("source fits", "sourceDimensions(300, 200, 945, 600, 10, 10)", "{\"width\":300,\"height\":200}");
        // Moved just far enough to fit: 945 - 300 = 645 and 600 - 200 = 400.
        row("source moved back", "sourceDimensions(300, 200, 945, 600, 700, 500)", "{\"width\":300,\"height\":200,\"x\":645,\"y\":400}");
        row("source none", "sourceDimensions(0, 0, 945, 600, 10, 10)", "{\"width\":0,\"height\":0}");
        row("video 1920x1080", "sourceDimensions(1920, 1080, 945, 567, 100, 0)", "{\"width\":945,\"height\":531.5625,\"x\":0}");

        row("fill crop", "fillModeIndex('PreserveAspectCrop')", "1");
        row("fill fit", "fillModeIndex('PreserveAspectFit')", "2");
        // Unknown and missing modes both fall back to the first entry.
        row("fill other", "fillModeIndex('Tile')", "0");
        row("fill missing", "fillModeIndex(undefined)", "0");

        // The comparison is by text, so the order in which newZone() sets its keys counts as well
        // as their values.
        row("new barcode", "newZone('barcode', 'B')",
            "{\"type\":\"barcode\",\"title\":\"B\",\"x\":0,\"y\":0,\"width\":450,\"height\":150,\"field\":\"gtin\","
            "\"barcodescale\":\"Auto\",\"format\":\"EAN-13\",\"estimatechars\":5,\"barcodetext\":true,\"upsidedown\":false}");
        row("new prodtext", "newZone('prodtext', 'P')",
            "{\"type\":\"prodtext\",\"title\":\"P\",\"x\":0,\"y\":0,\"width\":150,\"height\":150,\"field\":\"sku\","
            "\"colour\":\"#000000\",\"fontFamily\":\"Arial\",\"fontPixelSize\":12}");
        row("new image", "newZone('image', 'I')",
            "{\"type\":\"image\",\"title\":\"I\",\"x\":0,\"y\":0,\"width\":150,\"height\":150,\"fillMode\":\"Stretch\",\"source\":\"\"}");

        const QString fields = QStringLiteral("[{productfield_id:'5', title:'Lens'}, {productfield_id:'6', title:'Rim'}]");
        row("match stored order", "matchEntries(['brand', 'custom:6', 'amount:10'], " + fields + ").map(function(e){return e.filter + '|' + e.text})",
            "[\"brand|Match on Brand\",\"custom:6|Match on Custom Field: Rim\",\"amount:10|Match on Price +/- 10\"]");
        // An unknown criterion is dropped, but a custom field whose id is no longer listed is
        // kept, as the next row shows.
        row("match other strings dropped", "matchEntries(['zzz', 'hasimage'], " + fields + ").map(function(e){return e.filter})",
            "[\"hasimage\"]");
        row("match unknown field kept", "matchEntries(['custom:99'], " + fields + ")[0].filter", "\"custom:99\"");
        row("match none stored", "matchEntries(undefined, " + fields + ").length", "0");
        row("amount fraction", "amountEntry('12.7').filter", "\"amount:12\"");
        row("amount empty", "amountEntry('').filter", "\"amount:0\"");
        row("amount no number", "amountEntry('abc').filter", "\"amount:0\"");
        // The sign is kept; there is no lower limit of 0 here.
        row("amount negative", "amountEntry('-5').filter", "\"amount:-5\"");
        row("amount caption", "amountEntry('15').text", "\"Match on Price +/- 15\"");
        row("moved third to first", "moved(['a','b','c'], 2, 0)", "[\"c\",\"a\",\"b\"]");

        // The first zone fills the board exactly and counts as inside. 'Right edge' ends at 500 +
        // 450 = 950, past 945, and the untitled image starts at -1 and is named by its position.
        // The rectangle lies far outside but is not reported.
        const QString placed = QStringLiteral(
            "[{type:'text', title:'Inside', x:0, y:0, width:945, height:567},"
            " {type:'barcode', title:'Right edge', x:500, y:10, width:450, height:150},"
            " {type:'image', title:'', x:-1, y:0, width:10, height:10},"
            " {type:'prodtext', title:'Below', x:10, y:600, width:150, height:150},"
            " {type:'rectangle', title:'Never printed', x:2000, y:0, width:10, height:10}]");
        row("zones outside the label", "zonesOutside(" + placed + ", 945, 567)", "[\"Right edge\",\"Zone 3\",\"Below\"]");
        // The same first zone no longer fits on 600 by 600, since its width is 945.
        row("zones outside a smaller label", "zonesOutside(" + placed + ".slice(0, 1), 600, 600)", "[\"Inside\"]");
        row("outside message", "outsideMessage(['A', 'B'])", "\"Outside the label, will not print in full: A, B\"");
        row("nothing outside", "outsideMessage([])", "\"\"");

        row("palette wraps", "[coloursArray[8 % 8], coloursArray[9 % 8]]", "[\"#9bdaf3\",\"#ddcce2\"]");
        row("background 945", "backgroundFor(945)", "\"qrc:/images/label-80mm-x-48mm.png\"");
        row("background other", "backgroundFor(500)", "\"\"");
    }

    // Compares text with text, so number formatting and key order in the expected column must
    // match exactly.
    void rules()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(eval(expression), expected);
    }
};

// The rules need no window, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestLabelRules)
#include "tst_labelrules.moc"
