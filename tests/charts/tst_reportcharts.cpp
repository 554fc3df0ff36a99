// The hand-drawn product bar chart (its scale and texts, and its bars on
// screen) and the report date chart (value axis, date axis, the read-out of
// the values nearest the pointer), on stand-in report models.

#include "common/qmlwindowhost.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <ctime>
#include <memory>

namespace {

// The initialiser of this namespace-scope constant runs before main(), so the zone is set before
// the application object or the QML engine exists. tzset() makes the C library take up the new TZ.
// The charts' dates are built in QML as local time and compared here with QDate values and day
// texts, so a machine's own zone must not shift them.
const bool kZone = [] {
    qputenv("TZ", "UTC");
    tzset();
    return true;
}();

// Grabs the window's content and falls back to a screen grab when grabWindow() returns a null
// image. In the fallback the spy is set up before update(), so the frame that update() causes
// can't be missed. Both paths end in RGB32, which gives the pixel checks one format without alpha.
QImage grab(QQuickWindow *window)
{
    QImage image = window->grabWindow();
    if (!image.isNull())
        return image.convertToFormat(QImage::Format_RGB32);
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    swapped.wait(10000);
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The default tolerance suits plain colours. The bar checks pass their own: 20 for the first bar's
// colour, 30 for the lighter shade and 3 for white.
bool near(QRgb a, const QColor &b, int tolerance = 12) { return WindowPixels::near(a, b, tolerance); }

// A stand-in report model: rows as maps, `count`, `reporttype`, `filter2`
// and the four series slots of the date chart.
const char *kFakeModel =
    "  QtObject { id: fake; objectName: 'fake'\n"
    "    property var rows: []\n"
    "    property int count: rows.length\n"
    "    property string reporttype: 'topinteractionproducts'\n"
    "    property var filter2: ({ empty: true })\n"
    "    property bool dataready: true\n"
    "    property var s1points: null; property var s2points: null\n"
    "    property var s1line: null; property var s2line: null\n"
    "    function get(i) { return rows[i] }\n"
    "    function setFilter1seriespoints(s) { s1points = s }\n"
    "    function setFilter2seriespoints(s) { s2points = s }\n"
    "    function setFilter1seriesline(s) { s1line = s }\n"
    "    function setFilter2seriesline(s) { s2line = s }\n"
    "  }\n";

} // namespace

// Each test builds its own QML window with host(), drives it with JavaScript through eval() and
// reads back values, item properties or pixels. No window outlives its test row, so state left in
// the fake model can't leak into the next one.
class ReportChartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void barScale_data();
    void barScale();
    void barScaleSecondFilter();
    void barTexts_data();
    void barTexts();
    void barsOnScreen_data();
    void barsOnScreen();

    void valueAxisFollowsPoints();
    void dateAxis_data();
    void dateAxis();
    void nearest_data();
    void nearest();
    void nearestWithoutPoints();

private:
    // The body is placed inside the Window after the fake model, so it can refer to `fake` by id.
    // An empty body is enough for tests that call just the BarChart script functions.
    QQuickWindow *host(const QString &body, int w = 800, int h = 300);
    QVariant eval(const QString &expression);

    QmlWindowHost m_host;
};

void ReportChartsTest::initTestCase()
{
    m_host.setUp();
}

// Qt Test calls this after every data row, also after a failed one, so the next host() call starts
// with the previous window gone.
void ReportChartsTest::cleanup()
{
    m_host.checkAndClose();
}

QQuickWindow *ReportChartsTest::host(const QString &body, int w, int h)
{
    // The two arg() calls bind to the header literal before the concatenation, so a percent sign
    // in the model or the body is never taken for a placeholder. The closing brace added at the
    // end completes the Window, so a body must be balanced in itself.
    const QString qml = QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.2\n"
                                       "import 'qrc:/UI/desktop/ElementProductBarChart.js' as BarChart\n"
                                       "Window { width: %1; height: %2; visible: true; color: 'white'\n")
                            .arg(w)
                            .arg(h)
                        + QString::fromLatin1(kFakeModel) + body + QStringLiteral("\n}");
    // The URL places the document in qrc:/UI/desktop, and QML looks up unknown types in the
    // document's own directory. That is how the bodies can use ElementProductBarChart and
    // ElementReportChart without an import.
    return m_host.create(qml.toUtf8(), QUrl(QStringLiteral("qrc:/UI/desktop/ReportChartsTestHost.qml")));
}

QVariant ReportChartsTest::eval(const QString &expression)
{
    return m_host.eval(expression);
}

// ---- product bar chart ----

void ReportChartsTest::barScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QVariantMap>("expected");

    // Without rows the scale behaves as if the top value were 10: the expected 12 is 10 plus a
    // fifth, and 20 is that rounded up to the next ten. The item width stays at its limit of 150.
    QTest::newRow("no rows") << 800 << 300 << "[]"
                             << QVariantMap{{"ymax", 12}, {"tempymax", 20}, {"yaxisoffset", 110}, {"itemwidth", 150},
                                            {"chartheight", 180}, {"ymajor", 2}, {"yminor", 1}};
    const QString ten37 = "[37, 1, 2, 3, 4, 5, 6, 7, 8, 9]";
    // The figures fit this arithmetic: 800 less 60 pixels of margin over 10 products gives a slot
    // of 74, and 10 less gives the image's 64. 37 times 1.2 is 44.4, rounded up to 45, and the
    // next multiple of the factor 10 is 50. The chart height is 300 - 72 - 10 = 218.
    QTest::newRow("ten products up to 37")
        << 800 << 300 << ten37
        << QVariantMap{{"xspacing", 74}, {"imagew", 64}, {"yaxisoffset", 72}, {"chartheight", 218}, {"ymax", 45},
                       {"factor", 10}, {"tempymax", 50}, {"ymajor", 3}, {"yminor", 1}};
    // The factor grows with the size of the maximum: 1234 times 1.2 is 1480.8, rounded up to 1481,
    // and the next multiple of 1000 is 2000.
    QTest::newRow("ten products up to 1234")
        << 800 << 300 << "[1234, 1, 2, 3, 4, 5, 6, 7, 8, 9]"
        << QVariantMap{{"ymax", 1481}, {"factor", 1000}, {"tempymax", 2000}, {"ymajor", 200}, {"yminor", 40}};
    QTest::newRow("every figure below 10") << 800 << 300 << "[3, 9.5]"
                                           << QVariantMap{{"ymax", 12}, {"tempymax", 20}};
    // Two products share 740 pixels, so the slot is 370 and the bar 360 wide, while the item width
    // stops at 150 and the image at 140.
    QTest::newRow("a wide slot keeps the image at 140") << 800 << 300 << "[5, 5]"
                                                        << QVariantMap{{"xspacing", 370}, {"itemwidth", 150},
                                                                       {"imagew", 140}, {"barwidth", 360}};
    // (380 - 60) / 4 gives the 80-pixel slot, and 10 characters come to 8 pixels for each.
    QTest::newRow("an 80-pixel slot allows 10 characters") << 380 << 300 << "[1, 2, 3, 4]"
                                                           << QVariantMap{{"xspacing", 80}, {"chars", 10}};
}

void ReportChartsTest::barScale()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, totals);
    QFETCH(QVariantMap, expected);
    QVERIFY(host(QString()));
    // The totals column is the text of a JavaScript array. It is mapped to model-like rows for
    // topValue(), while the plain array supplies the length, so the row count and the top value
    // come from the same data.
    const QString rows = totals + ".map(function(t) { return {total1: t, total2: 0} })";
    const QVariantMap g = eval(QStringLiteral("BarChart.layout(%1, %2, %3.length, BarChart.topValue(%4, false))")
                                   .arg(width)
                                   .arg(height)
                                   .arg(totals, rows))
                              .toMap();
    // Just the keys named in the row are compared. A key missing from the layout reads as 0 and
    // fails, because no expected figure is 0; that also matters for qFuzzyCompare, which is of no
    // use for comparing with zero.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(qFuzzyCompare(g.value(it.key()).toDouble(), it.value().toDouble()),
                 qPrintable(it.key() + ": " + g.value(it.key()).toString()));
}

// The second figure raises the scale only while the second filter is in use.
void ReportChartsTest::barScaleSecondFilter()
{
    // With the second filter in use the top value is 100 times 1.2 = 120. Without it total2 is
    // ignored, and 5 falls under the minimum of 10, which gives 12.
    QVERIFY(host(QString()));
    const QString rows = "[{total1: 5, total2: 100}]";
    QCOMPARE(eval("BarChart.topValue(" + rows + ", true)").toInt(), 120);
    QCOMPARE(eval("BarChart.topValue(" + rows + ", false)").toInt(), 12);
    // A top value of 12 gives an axis up to 20 in steps of 2, so the labels run from 0 to 20 with
    // both ends included: 11 of them.
    QCOMPARE(eval("BarChart.majorLabels(BarChart.layout(800, 300, 1, 12))").toList().size(), 11);
}

void ReportChartsTest::barTexts_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    // 3725 seconds are 3600 + 2 * 60 + 5, hence 1h2m5s. Leading units that are zero are left out,
    // as in 1m5s, but once a larger unit is shown the smaller ones stay, as in 1h0m0s.
    const QString d = "BarChart.valueText('topdurationproducts', %1)";
    QTest::newRow("1h2m5s") << d.arg(3725) << "1h2m5s";
    QTest::newRow("1m5s") << d.arg(65) << "1m5s";
    QTest::newRow("1h0m0s") << d.arg(3600) << "1h0m0s";
    QTest::newRow("5s") << d.arg(5) << "5s";
    QTest::newRow("0s") << d.arg(0) << "0s";
    QTest::newRow("59.5s") << d.arg(59.5) << "59.5s";
    // Pins the exact floating-point remainder left after the hours and minutes are taken off.
    // Rounding the seconds in valueText() would change this text.
    QTest::newRow("seconds not rounded after the subtractions") << d.arg(3725.46) << "1h2m5.460000000000036s";
    QTest::newRow("interactions") << "BarChart.valueText('topinteractionproducts', 12)" << "12";
    QTest::newRow("percentage line") << "BarChart.percentLine(4.16666)" << "(4.17%)";
    QTest::newRow("conversion") << "BarChart.valueText('highconversionproducts', 2.345)" << "2.35%";
    QTest::newRow("low conversion") << "BarChart.valueText('lowconversionproducts', 7)" << "7%";
    QTest::newRow("revenue without currency") << "BarChart.valueText('topprofitproducts', 19.999)" << "20";
    QTest::newRow("12-character SKU cut") << "BarChart.shortened('ABCDEFGHIJKL', 10)" << "ABCDEFGHIJ...";
    QTest::newRow("10-character SKU whole") << "BarChart.shortened('ABCDEFGHIJ', 10)" << "ABCDEFGHIJ";
    // The character limit comes from a division by pixels and may be fractional; 10.9 must act as
    // 10, not round up to 11.
    QTest::newRow("fraction of a character dropped") << "BarChart.shortened('ABCDEFGHIJKL', 10.9)" << "ABCDEFGHIJ...";
    // join() turns the three booleans into one string, so this case fits the same expression and
    // text columns as the others.
    QTest::newRow("percentage lines for two reports only")
        << "[BarChart.hasPercentLine('topinteractionproducts'), BarChart.hasPercentLine('topdurationproducts'),"
           " BarChart.hasPercentLine('topsalesproducts')].join()"
        << "true,true,false";
}

void ReportChartsTest::barTexts()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QVERIFY(host(QString()));
    QCOMPARE(eval(expression).toString(), text);
}

void ReportChartsTest::barsOnScreen_data()
{
    QTest::addColumn<bool>("second");
    QTest::newRow("one filter") << false;
    QTest::newRow("two filters") << true;
}

// Bars start at their colour at their left edge; the second bar starts where
// the first ends, in a lighter shade.
void ReportChartsTest::barsOnScreen()
{
    QFETCH(bool, second);
    QQuickWindow *window = host(
        "  ElementProductBarChart { id: bars; objectName: 'bars'; anchors.fill: parent; model: fake;"
        " bar1colour: '#1f421f' }\n");
    QVERIFY(window);
    // The whole object is replaced because QML bindings don't notice a change to a member inside a
    // `var` property. The rows below are assigned as a new array for the same reason, which also
    // updates `count`.
    eval(QStringLiteral("fake.filter2 = { empty: %1 }").arg(second ? "false" : "true"));
    eval("fake.rows = [{total1: 40, total2: 20, percent1: 50, percent2: 25, image: '', sku: 'S1', title: 'T1'},"
         " {total1: 10, total2: 30, percent1: 50, percent2: 75, image: '', sku: 'S2', title: 'T2'}]");
    eval("bars.requestPaint()");
    // The sample points are taken from the chart's own geometry, so they follow a change of
    // margins or slot width. What is fixed here is the 10-pixel gap between slots, 5 on each side
    // of the bars.
    const QVariantMap g = eval("bars.geometry()").toMap();
    const double startx = g.value("startx").toDouble();
    const double starty = g.value("starty").toDouble();
    const double slot = g.value("xspacing").toDouble();
    // With two filters the bars share the slot less its gap. For two products in an 800-pixel
    // window that is (370 - 10) / 2 = 180, so the second bar is sampled 187 pixels right of
    // startx.
    const double half = (slot - 10) / 2;
    // Five pixels above the base line is low enough to hit even the shortest bar of the data, so
    // one row of pixels serves both bars.
    const int y = int(starty - 5);
    QImage image;
    // Painting happens some time after requestPaint(), so a new grab is taken until the first
    // bar's colour appears. The inner parentheses make the comma an operator instead of a macro
    // separator. The image that passed is kept for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((image = grab(window), near(image.pixel(int(startx + 5 + 2), y), QColor("#1f421f"), 20)),
                             5000);
    const QColor lighter = QColor("#1f421f").lighter();
    // where the second bar starts when there is one
    const QRgb bar2 = image.pixel(int(startx + 5 + half + 2), y);
    // With one filter the same spot lies in the middle of the wide first bar: neither white nor
    // the lighter shade. The green channel is 66 in the base colour and about 99 in the lighter
    // one, so a tolerance much above 30 would blur the two.
    if (second)
        QVERIFY2(near(bar2, lighter, 30), qPrintable(QColor(bar2).name()));
    else
        QVERIFY2(!near(bar2, lighter, 30) && !near(bar2, Qt::white, 3), qPrintable(QColor(bar2).name()));
    // above the taller bar only the white background and grid lines
    QVERIFY(qRed(image.pixel(int(startx + 5 + 2), 12)) > 200);
}

// ---- report date chart ----

// During a fill the axis maximum before rounding is the largest value so far.
void ReportChartsTest::valueAxisFollowsPoints()
{
    // JavaScript counts months from 0, so 2 is March here, while QDate counts from 1.
    QVERIFY(host("  property var filter1: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  property var filter2: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  ElementReportChart { id: chart; anchors.fill: parent; model: fake }\n",
                 600, 400));
    // The chart hands its series to the model by itself; the test then plays the model's part and
    // appends points to it.
    QVERIFY(eval("fake.s1points !== null").toBool());
    QCOMPARE(eval("chart.highestvalue").toDouble(), 0.0);
    QList<double> seen;
    for (int v : {3, 7, 5}) {
        // The number of values seen so far gives the day, so the points fall on 1, 2 and 3 March.
        // The last value, 5, is below the maximum and must leave it at 7.
        eval(QStringLiteral("fake.s1points.append(new Date(2026, 2, %1).getTime(), %2)").arg(seen.size() + 1).arg(v));
        seen << eval("chart.highestvalue").toDouble();
    }
    QCOMPARE(seen, (QList<double>{3, 7, 7}));
    // The axis maximum may be rounded up past the largest value, so the check sets a lower bound
    // and not an exact figure.
    QVERIFY(eval("chart.axisY(fake.s1points).max").toDouble() >= 7);
    // clearing the series does not rescale
    eval("fake.s1points.clear()");
    QCOMPARE(eval("chart.highestvalue").toDouble(), 7.0);
}

void ReportChartsTest::dateAxis_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QDate>("min");
    QTest::addColumn<QDate>("max");
    // Filter 1 is fixed at 1 to 10 March in dateAxis(). This range starts and ends later, so a
    // merged axis has to take its start from one filter and its end from the other.
    const QString f2 = "({ rangestart: new Date(2026, 2, 5), rangeend: new Date(2026, 2, 20) })";
    QTest::newRow("filter1") << "filter1" << f2 << QDate(2026, 3, 1) << QDate(2026, 3, 10);
    QTest::newRow("filter2") << "filter2" << f2 << QDate(2026, 3, 5) << QDate(2026, 3, 20);
    QTest::newRow("merged: earlier start, later end") << "merged" << f2 << QDate(2026, 3, 1) << QDate(2026, 3, 20);
    QTest::newRow("merged: inside filter 1")
        << "merged" << "({ rangestart: new Date(2026, 2, 2), rangeend: new Date(2026, 2, 9) })" << QDate(2026, 3, 1)
        << QDate(2026, 3, 10);
    // An empty object leaves both range ends undefined, and these must not disturb filter 1's
    // dates.
    QTest::newRow("merged: filter 2 without a range") << "merged" << "({})" << QDate(2026, 3, 1) << QDate(2026, 3, 10);
}

void ReportChartsTest::dateAxis()
{
    QFETCH(QString, mode);
    QFETCH(QString, second);
    QFETCH(QDate, min);
    QFETCH(QDate, max);
    QVERIFY(host("  property var filter1: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  property var filter2: " + second + "\n"
                 "  ElementReportChart { id: chart; anchors.fill: parent; model: fake; mode: '" + mode + "' }\n",
                 600, 400));
    // The axis ends are moments in time, compared by day. The day is that of local time, which
    // kZone has set to UTC.
    QCOMPARE(eval("chart.axisX(chart.series(0)).min").toDateTime().date(), min);
    QCOMPARE(eval("chart.axisX(chart.series(0)).max").toDateTime().date(), max);
    // the series handed over, and filter 2 alone drawn green
    if (mode == "merged") {
        // Merged mode uses the line slots and leaves the point slots null; the single modes fill
        // the one point slot of their own filter. nearest() relies on this when it picks the
        // series to fill.
        QVERIFY(eval("fake.s1line !== null && fake.s2line !== null && fake.s1points === null").toBool());
    } else if (mode == "filter2") {
        QVERIFY(eval("fake.s2points !== null && fake.s1points === null").toBool());
        QCOMPARE(eval("fake.s2points.color").value<QColor>(), QColor("#99ca53"));
    } else {
        QVERIFY(eval("fake.s1points !== null && fake.s2points === null").toBool());
    }
}

void ReportChartsTest::nearest_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("first");  // [day, value] of filter 1
    QTest::addColumn<QString>("second"); // the same for filter 2
    QTest::addColumn<QString>("target"); // the point the pointer is over
    QTest::addColumn<QString>("text1");  // "" when hidden
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("top"); // the value at the top of the grey line

    const QString both1 = "[[2, 10], [3, 4]]";
    const QString both2 = "[[2, 6], [3, 8], [6, 9]]";
    // The target "s1, 1" is point 1 of series 1, [3, 8]. Filter 1 has the value 4 on the same day,
    // so both texts show, and the grey line reaches up to the larger value, 8.
    QTest::newRow("filter 2 nearest, filter 1 on the same day")
        << "merged" << both1 << both2 << "s1, 1" << "Value: 4" << "Value: 8" << "3 Mar 2026" << 8.0;
    QTest::newRow("filter 1 nearest, the larger value on top")
        << "merged" << both1 << both2 << "s0, 0" << "Value: 10" << "Value: 6" << "2 Mar 2026" << 10.0;
    QTest::newRow("equal values: filter 2's on top")
        << "merged" << "[[2, 5]]" << "[[2, 5]]" << "s0, 0" << "Value: 5" << "Value: 5" << "2 Mar 2026" << 5.0;
    // Filter 1 ends on day 3, so for day 6 it has no value to show and its text and marker are
    // hidden.
    QTest::newRow("filter 2 outside filter 1's days")
        << "merged" << both1 << both2 << "s1, 2" << "" << "Value: 9" << "6 Mar 2026" << 9.0;
    // Here series 0 of the chart is filter 2's, so the target is s0 and the value is expected in
    // text1.
    QTest::newRow("filter 2 alone shows in the first slot")
        << "filter2" << "[]" << "[[2, 3], [4, 7]]" << "s0, 1" << "Value: 7" << "" << "4 Mar 2026" << 7.0;
    QTest::newRow("filter 1 alone") << "filter1" << "[[2, 3], [4, 7]]" << "[]" << "s0, 0" << "Value: 3" << ""
                                    << "2 Mar 2026" << 3.0;
}

void ReportChartsTest::nearest()
{
    QFETCH(QString, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, target);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QString, date);
    QFETCH(double, top);
    // The added fill() function takes [day, value] pairs and appends them as March 2026 dates in
    // milliseconds, so the data columns can be pasted in as JavaScript.
    QVERIFY(host("  property var filter1: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  property var filter2: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  ElementReportChart { id: chart; anchors.fill: parent; model: fake; mode: '" + mode + "'\n"
                 "    function fill(s, points) { points.forEach(function(p) {"
                 " s.append(new Date(2026, 2, p[0]).getTime(), p[1]) }) } }\n",
                 600, 400));
    // positions map onto the plot once it is laid out
    QTRY_VERIFY(eval("chart.plotArea.width > 0 && chart.plotArea.height > 0").toBool());
    if (mode == "merged") {
        eval("chart.fill(fake.s1line, " + first + ")");
        eval("chart.fill(fake.s2line, " + second + ")");
    } else if (mode == "filter2") {
        eval("chart.fill(fake.s2points, " + second + ")");
    } else {
        eval("chart.fill(fake.s1points, " + first + ")");
    }
    // the pointer a little off the point: the read-out snaps to it
    const QStringList t = target.split(", ");
    // "s1, 1" splits into "s1" and "1"; dropping the leading letter leaves the index for
    // chart.series(), and the second part is the point's index.
    const QString s = QStringLiteral("chart.series(%1)").arg(t[0].mid(1));
    const QPointF at = eval(QStringLiteral("chart.mapToPosition(%1.at(%2), %1)").arg(s, t[1])).toPointF();
    eval(QStringLiteral("chart.findNearest(%1, %2)").arg(at.x() + 3).arg(at.y() - 2));

    // A hidden or absent text item gives an empty string, which is how the data rows write
    // "hidden". The text left in a hidden item is therefore not compared.
    auto shown = [this](const char *name) {
        QObject *o = m_host.object()->findChild<QObject *>(QLatin1String(name));
        return o && o->property("visible").toBool() ? o->property("text").toString() : QString();
    };
    QCOMPARE(shown("filter1text"), text1);
    QCOMPARE(shown("filter2text"), text2);
    QCOMPARE(m_host.object()->findChild<QObject *>("floatingpoint1")->property("visible").toBool(), !text1.isEmpty());
    QCOMPARE(m_host.object()->findChild<QObject *>("floatingpoint2")->property("visible").toBool(), !text2.isEmpty());
    QCOMPARE(m_host.object()->findChild<QObject *>("datetext")->property("text").toString(), date);
    QObject *box = m_host.object()->findChild<QObject *>("floatingbox");
    QVERIFY(box->property("visible").toBool());
    // the box's top is the higher point, its foot the zero line
    const QPointF topAt = eval(QStringLiteral("chart.mapToPosition(Qt.point(0, %1), chart.series(0))").arg(top)).toPointF();
    const QPointF zeroAt = eval("chart.mapToPosition(Qt.point(0, 0), chart.series(0))").toPointF();
    QVERIFY(qAbs(box->property("y").toDouble() - topAt.y()) < 0.5);
    QVERIFY(qAbs(box->property("height").toDouble() - (zeroAt.y() - topAt.y())) < 0.5);
    // Filter 2 keeps its green even though its value is shown in the first slot.
    if (mode == "filter2")
        QCOMPARE(m_host.object()->findChild<QObject *>("filter1text")->property("color").value<QColor>(), QColor("#99ca53"));
}

// Without points the pointer hides the box and both markers.
void ReportChartsTest::nearestWithoutPoints()
{
    QVERIFY(host("  property var filter1: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  property var filter2: ({ rangestart: new Date(2026, 2, 1), rangeend: new Date(2026, 2, 10) })\n"
                 "  ElementReportChart { id: chart; anchors.fill: parent; model: fake; mode: 'merged' }\n",
                 600, 400));
    // Both series are empty here, so there is no nearest point at any position and the coordinates
    // are arbitrary.
    eval("chart.findNearest(100, 100)");
    for (const char *name : {"floatingbox", "floatingpoint1", "floatingpoint2", "filter1text", "filter2text"})
        QVERIFY2(!m_host.object()->findChild<QObject *>(name)->property("visible").toBool(), name);
}

// Supplies main() with the application object that windows need. The moc include has to follow the
// class, because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ReportChartsTest)
#include "tst_reportcharts.moc"
