// The compiled-in canvas chart kit: every chart type draws its demonstration
// data, draws nothing for empty or unusable data without script errors, paints
// slices and bars in the colours it is given, and draws again when its data,
// its size or its chart object changes.

#include "common/qmlwindowhost.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The pixel positions in coloursFromPixels_data() are worked out for this window size, so changing
// it means working them all out again.
const int side = 200;

using WindowPixels::grab;

bool near(QRgb a, const QColor &b, int tolerance = 6) { return WindowPixels::near(a, b, tolerance); }

QString describe(QRgb c)
{
    return QColor(c).name();
}

// The mask drops the alpha byte, so white counts as white whatever its alpha. There is no
// tolerance: a pixel of 0xfffffe counts as painted, which is why a result of 0 proves that nothing
// at all was drawn.
int nonWhitePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) != 0xffffff ? 1 : 0;
    return n;
}

} // namespace

// Most tests follow one path: build a window from QML text through m_host, change the chart by
// property or script, then read pixels from settledGrab(). The window must be checked for null
// first, because chartOf() and settledGrab() use it directly.
class ChartKitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void drawsOrStaysEmpty_data();
    void drawsOrStaysEmpty();
    void coloursFromPixels_data();
    void coloursFromPixels();
    void redrawsOnDataAndSize();
    void nullChartRebuildsFromCurrentData();
    void repaintAnimates();
    void scaleKeysInsideTheData();
    void dataFromCpp();
    void scriptsImportedByPath();

private:
    // The body is QML text placed inside the Chart item, so it may hold several bindings,
    // separated by semicolons or line breaks.
    QQuickWindow *chartWindow(const QByteArray &chartBody, int width = side, int height = side);
    // Finds the item by the object name written into the QML text; a window without that name
    // gives null.
    QObject *chartOf(QQuickWindow *window) { return window->findChild<QObject *>(QStringLiteral("chart")); }
    QImage settledGrab(QQuickWindow *window);

    QmlWindowHost m_host;
};

void ChartKitTest::initTestCase()
{
    m_host.setUp();
}

// Runs after each test and each data row, even when a failed check has left the test function
// early, so no window is carried over to the next one.
void ChartKitTest::cleanup()
{
    m_host.checkAndClose();
}

// A white window holding one Chart (object name "chart") filling it.
QQuickWindow *ChartKitTest::chartWindow(const QByteArray &chartBody, int width, int height)
{
    // Animation is switched off here so that a single paint shows the finished chart; a test that
    // wants animation turns it on later.
    const QByteArray qml = "import QtQuick 2.15\nimport QtQuick.Window 2.2\nimport jbQuick.Charts 1.0\n"
                           "Window { width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height)
                           + "; visible: true; color: \"white\"\n"
                             "  Chart { objectName: \"chart\"; anchors.fill: parent; chartAnimated: false\n"
                           + chartBody + "\n  }\n}";
    return m_host.create(qml, QUrl(QStringLiteral("qrc:/tests/ChartKitTest.qml")));
}

// The window once the canvas has painted what it was last asked to: a
// paint asked for now draws the chart's present state.
QImage ChartKitTest::settledGrab(QQuickWindow *window)
{
    QObject *chart = chartOf(window);
    // The spy has to exist before the paint is asked for, or the signal could be missed.
    QSignalSpy painted(chart, SIGNAL(painted()));
    QMetaObject::invokeMethod(chart, "requestPaint");
    // A timeout only warns. The window is still grabbed, and the caller's pixel checks decide the
    // result.
    if (!painted.wait(10000))
        qWarning() << "the chart did not paint";
    return grab(window);
}

void ChartKitTest::drawsOrStaysEmpty_data()
{
    QTest::addColumn<QByteArray>("type");
    // The data column holds QML source, not a value: it is pasted after "chartData: ", so
    // undefined, null and [] are evaluated by the engine just as they would be in a page.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("drawn");

    // Types and samples are paired by position, so both lists must keep the same order and the
    // loop's bound of 6 must match their length.
    const QByteArray types[] = {"LINE", "BAR", "RADAR", "PIE", "DOUGHNUT", "POLAR"};
    const QByteArray samples[] = {"ChartLineData", "ChartBarData", "ChartRadarData",
                                  "ChartPieData", "ChartDoughnutData", "ChartPolarData"};
    for (int i = 0; i < 6; ++i) {
        const QByteArray t = types[i];
        QTest::newRow(t + " sample") << t << "ChartsData." + samples[i] << true;
        // The escaped quotes give the QML text "", an empty string; an empty byte array would
        // leave the binding with no expression.
        QTest::newRow(t + " empty text") << t << QByteArray("\"\"") << false;
        QTest::newRow(t + " unset") << t << QByteArray("undefined") << false;
        QTest::newRow(t + " null") << t << QByteArray("null") << false;
        QTest::newRow(t + " empty list") << t << QByteArray("[]") << false;
        // The parentheses make this an object; bare braces after a binding would be read as a
        // block of statements.
        QTest::newRow(t + " empty map") << t << QByteArray("({})") << false;
        QTest::newRow(t + " a number") << t << QByteArray("42") << false;
    }
    // the shape of the other family draws nothing
    QTest::newRow("LINE given slices") << QByteArray("LINE") << QByteArray("ChartsData.ChartPieData") << false;
    QTest::newRow("BAR given slices") << QByteArray("BAR") << QByteArray("ChartsData.ChartPieData") << false;
    QTest::newRow("PIE given datasets") << QByteArray("PIE") << QByteArray("ChartsData.ChartBarData") << false;
    QTest::newRow("BAR no datasets")
        << QByteArray("BAR") << QByteArray("({labels: [\"a\"], datasets: [], scaleBeginAtZero: true})") << false;
    // The dataset has a colour but no data key at all, and there are no labels either.
    QTest::newRow("LINE datasets without data")
        << QByteArray("LINE") << QByteArray("({labels: [], datasets: [{fillColor: \"red\"}]})") << false;
    // The values add up to 0, so no slice has a share of the circle.
    QTest::newRow("PIE slices worth 0")
        << QByteArray("PIE") << QByteArray("[{label: \"a\", value: 0, color: \"red\"}]") << false;
    QTest::newRow("DOUGHNUT junk entries") << QByteArray("DOUGHNUT") << QByteArray("[null, 3, \"x\"]") << false;
    // values given as text still draw; a lone point draws
    QTest::newRow("BAR values as text")
        << QByteArray("BAR") << QByteArray("({labels: [\"a\", \"b\"], datasets: [{data: [\"3\", \"4\"]}]})") << true;
    QTest::newRow("LINE one point")
        << QByteArray("LINE") << QByteArray("({labels: [\"a\"], datasets: [{data: [5]}]})") << true;
    // Zero is a real value for a line, so this chart draws, unlike the pie whose slices are worth
    // 0.
    QTest::newRow("LINE all zero")
        << QByteArray("LINE") << QByteArray("({labels: [\"a\", \"b\"], datasets: [{data: [0, 0]}]})") << true;
    QTest::newRow("PIE value as text")
        << QByteArray("PIE") << QByteArray("[{label: \"a\", value: \"7\", color: \"red\"}]") << true;
    // The type is 0, which names no chart, while the data is good; the missing type alone must
    // keep the canvas empty.
    QTest::newRow("no type") << QByteArray("0") << QByteArray("ChartsData.ChartBarData") << false;
}

// The two outcomes are judged differently. A drawn chart needs more than 100 painted pixels of the
// window's 40,000, while an empty one needs exactly 0, so even a stray axis line or label fails
// the row.
void ChartKitTest::drawsOrStaysEmpty()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, drawn);

    // The text "0" is passed on as a bare number; other types become a name such as
    // Charts.ChartType.PIE.
    const QByteArray typeExpr = type == "0" ? QByteArray("0") : "Charts.ChartType." + type;
    // the page-side way of reaching the scripts, besides the module's names
    const QByteArray qml = "import QtQuick 2.15\nimport QtQuick.Window 2.2\nimport jbQuick.Charts 1.0\n"
                           "Window { width: 200; height: 200; visible: true; color: \"white\"\n"
                           "  Chart { objectName: \"chart\"; anchors.fill: parent\n"
                           "    chartAnimated: false; chartType: " + typeExpr + "; chartData: " + data + "\n  }\n}";
    QQuickWindow *window = m_host.create(qml, QUrl(QStringLiteral("qrc:/tests/ChartKitTest.qml")));
    QVERIFY(window);
    const QImage image = settledGrab(window);
    QVERIFY(!image.isNull());
    const int painted = nonWhitePixels(image);
    if (drawn)
        QVERIFY2(painted > 100, qPrintable(QString::number(painted)));
    else
        QCOMPARE(painted, 0);
}

// Each row names one pixel and its colour. The points lie well inside or outside a shape, because
// pixels on an edge are blended and would match neither colour.
void ChartKitTest::coloursFromPixels_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    // Equal values give half a turn each, clockwise from the top: red takes the right half and
    // blue the left. So (150,100), 50 right of the centre, is red and (50,100) is blue.
    const QByteArray twoSlices = "[{label: \"a\", value: 1, color: \"#ff0000\"},"
                                 " {label: \"b\", value: 1, color: \"#0000ff\"}]";
    // The first value is 1 of 4, a quarter turn from the top. (140,60) lies at 45 degrees and is
    // red; (140,140) lies at 135 degrees and is green.
    const QByteArray quarterSlices = "[{label: \"a\", value: 1, color: \"#ff0000\"},"
                                     " {label: \"b\", value: 3, color: \"#00aa00\"}]";
    // centre 100,100; the pies' radius is 95
    QTest::newRow("pie first slice clockwise from the top")
        << "chartType: Charts.ChartType.PIE; chartData: " + twoSlices << QPoint(150, 100) << QColor("#ff0000");
    QTest::newRow("pie second slice")
        << "chartType: Charts.ChartType.PIE; chartData: " + twoSlices << QPoint(50, 100) << QColor("#0000ff");
    QTest::newRow("pie quarter slice top right")
        << "chartType: Charts.ChartType.PIE; chartData: " + quarterSlices << QPoint(140, 60) << QColor("#ff0000");
    QTest::newRow("pie three quarters")
        << "chartType: Charts.ChartType.PIE; chartData: " + quarterSlices << QPoint(140, 140) << QColor("#00aa00");
    // (3,3) is about 137 pixels from the centre, beyond the radius of 95, so the background shows.
    QTest::newRow("pie outside the disc")
        << "chartType: Charts.ChartType.PIE; chartData: " + twoSlices << QPoint(3, 3) << QColor("#ffffff");
    QTest::newRow("doughnut ring")
        << "chartType: Charts.ChartType.DOUGHNUT; chartData: " + twoSlices << QPoint(175, 100) << QColor("#ff0000");
    // Only 10 pixels from the centre, against 75 for the ring row above.
    QTest::newRow("doughnut hole")
        << "chartType: Charts.ChartType.DOUGHNUT; chartData: " + twoSlices << QPoint(110, 100) << QColor("#ffffff");
    // At 90 percent of a radius of 95 the hole reaches about 85 pixels out, so a point 60 from the
    // centre turns white.
    QTest::newRow("doughnut options widen the hole")
        << "chartType: Charts.ChartType.DOUGHNUT; chartOptions: ({percentageInnerCutout: 90}); chartData: " + twoSlices
        << QPoint(160, 100) << QColor("#ffffff");
    // A lone slice fills the whole disc, so any point inside it shows the palette's first colour.
    QTest::newRow("pie slice without a colour takes the palette")
        << QByteArray("chartType: Charts.ChartType.PIE; chartData: [{label: \"a\", value: 1}]") << QPoint(120, 60)
        << QColor("#F7464A");
    // polar: equal angles, radius by value (10 fills the scale, 5 half of it)
    const QByteArray polar = "chartType: Charts.ChartType.POLAR; chartData: [{label: \"a\", value: 10, color: \"#ff0000\"},"
                             " {label: \"b\", value: 5, color: \"#0000ff\"}]";
    QTest::newRow("polar full segment") << polar << QPoint(170, 110) << QColor("#ff0000");
    QTest::newRow("polar half segment inside") << polar << QPoint(70, 110) << QColor("#0000ff");
    // This point is about 61 pixels from the centre. The full radius cannot pass 100 in this
    // window, so a half segment ends at 50 or less; the row before it, at about 32 pixels, is
    // still inside.
    QTest::newRow("polar half segment ends") << polar << QPoint(40, 110) << QColor("#ffffff");

    // one label, two datasets: the bars stand side by side, first on the left
    const QByteArray bars = "chartType: Charts.ChartType.BAR; chartData: ({labels: [\"x\"], datasets: ["
                            "{fillColor: \"#ff0000\", strokeColor: \"#ff0000\", data: [10]},"
                            "{fillColor: \"#0000ff\", strokeColor: \"#0000ff\", data: [10]}]})";
    QTest::newRow("bar first dataset") << bars << QPoint(80, 120) << QColor("#ff0000");
    QTest::newRow("bar second dataset") << bars << QPoint(170, 120) << QColor("#0000ff");
    const QByteArray lowBar = "chartType: Charts.ChartType.BAR; chartData: ({labels: [\"x\", \"y\"], datasets: ["
                              "{fillColor: \"#00aa00\", strokeColor: \"#00aa00\", data: [10, 1]}]})";
    QTest::newRow("bar tall") << lowBar << QPoint(70, 40) << QColor("#00aa00");
    // Both columns are read at the same height, y = 40: the bar of 10 reaches it and the bar of 1
    // does not.
    QTest::newRow("bar short leaves the top white") << lowBar << QPoint(160, 40) << QColor("#ffffff");
    QTest::newRow("bar fill over its outline")
        << QByteArray("chartType: Charts.ChartType.BAR; chartData: ({labels: [\"x\"], datasets: ["
                      "{fillColor: \"#ffff00\", strokeColor: \"#000000\", data: [4]}]})")
        << QPoint(110, 120) << QColor("#ffff00");

    // Both points have the same value, so the line is flat and the pixel far below it shows the
    // fill, not the black stroke.
    QTest::newRow("line fills below its points")
        << QByteArray("chartType: Charts.ChartType.LINE; chartData: ({labels: [\"a\", \"b\"], datasets: ["
                      "{fillColor: \"#ff00ff\", strokeColor: \"#000000\", data: [10, 10]}]})")
        << QPoint(110, 120) << QColor("#ff00ff");
    // Three equal values make a triangle around the centre; the pixel is a little below and right
    // of the centre, where the three axes meet.
    QTest::newRow("radar fills its polygon")
        << QByteArray("chartType: Charts.ChartType.RADAR; chartData: ({labels: [\"a\", \"b\", \"c\"], datasets: ["
                      "{fillColor: \"#00cccc\", strokeColor: \"#000000\", data: [10, 10, 10]}]})")
        << QPoint(104, 112) << QColor("#00cccc");
}

void ChartKitTest::coloursFromPixels()
{
    QFETCH(QByteArray, body);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);

    QQuickWindow *window = chartWindow(body);
    QVERIFY(window);
    const QImage image = settledGrab(window);
    QVERIFY(!image.isNull());
    const QRgb seen = image.pixel(at);
    QVERIFY2(near(seen, colour), qPrintable(describe(seen) + " at " + QString::number(at.x()) + ","
                                            + QString::number(at.y()) + ", expected " + colour.name()));
}

// Checks that assigning new data, emptying it and resizing the window each reach the drawing. At
// 200 by 200 the point (120,60) is about 45 pixels from the centre, inside a disc that one slice
// fills.
void ChartKitTest::redrawsOnDataAndSize()
{
    QQuickWindow *window = chartWindow("chartType: Charts.ChartType.PIE\n"
                                       "chartData: [{label: \"a\", value: 1, color: \"#ff0000\"}]");
    QVERIFY(window);
    QObject *chart = chartOf(window);
    QVERIFY(chart);
    QVERIFY(near(settledGrab(window).pixel(120, 60), Qt::red));

    // a new list redraws in the new colour
    QQmlExpression(m_host.engine()->contextForObject(chart), chart,
                   QStringLiteral("chartData = [{label: 'b', value: 2, color: '#0000ff'}]"))
        .evaluate();
    QVERIFY(near(settledGrab(window).pixel(120, 60), Qt::blue));

    // emptied data clears the canvas
    chart->setProperty("chartData", QString());
    QCOMPARE(nonWhitePixels(settledGrab(window)), 0);
    // The slice is put back so that the resize below has something to move.
    QQmlExpression(m_host.engine()->contextForObject(chart), chart,
                   QStringLiteral("chartData = [{label: 'b', value: 2, color: '#0000ff'}]"))
        .evaluate();

    // a wider window moves the centre; the chart follows it
    window->resize(400, 200);
    // The window system may apply the new size later, so the test waits for it.
    QTRY_COMPARE(window->width(), 400);
    const QImage wide = settledGrab(window);
    // The centre is now (200,100) and the height still limits the radius to 95. (220,120) is about
    // 28 pixels from the new centre but 122 from the old one, so blue here means that the disc has
    // moved.
    QVERIFY2(near(wide.pixel(220, 120), Qt::blue), qPrintable(describe(wide.pixel(220, 120))));
    // This point was 80 pixels from the old centre, inside the old disc; white means that the old
    // drawing is gone.
    QVERIFY2(near(wide.pixel(20, 100), Qt::white), qPrintable(describe(wide.pixel(20, 100))));
}

void ChartKitTest::nullChartRebuildsFromCurrentData()
{
    // Data changed in place reaches the drawing only when the chart is rebuilt.
    QQuickWindow *window = chartWindow("chartType: Charts.ChartType.PIE\n"
                                       "chartData: [{label: \"a\", value: 1, color: \"#ff0000\"}]");
    QVERIFY(window);
    QObject *chart = chartOf(window);
    QVERIFY(near(settledGrab(window).pixel(120, 60), Qt::red));
    // After the first paint the item keeps the chart object it built; later paints reuse it until
    // it is set to null.
    QVERIFY(!chart->property("chart").value<QJSValue>().isNull());

    // Writing into an element does not assign chartData, so no change signal is sent and the kept
    // chart object goes on drawing red.
    QQmlExpression(m_host.engine()->contextForObject(chart), chart, QStringLiteral("chartData[0].color = '#00ff00'")).evaluate();
    chart->metaObject()->invokeMethod(chart, "requestPaint");
    QVERIFY(near(settledGrab(window).pixel(120, 60), Qt::red));

    // With the kept object gone, the next paint builds a new one from the list as it is now, and
    // the slice turns green.
    QQmlExpression(m_host.engine()->contextForObject(chart), chart, QStringLiteral("chart = null; requestPaint()")).evaluate();
    QVERIFY(near(settledGrab(window).pixel(120, 60), Qt::green));
    QVERIFY(!chart->property("chart").value<QJSValue>().isNull());
}

void ChartKitTest::repaintAnimates()
{
    QQuickWindow *window = chartWindow("chartType: Charts.ChartType.BAR; chartData: ChartsData.ChartBarData\n"
                                       "chartAnimationEasing: Easing.OutBounce; chartAnimationDuration: 300");
    QVERIFY(window);
    QObject *chart = chartOf(window);
    QCOMPARE(chart->property("chartAnimationProgress").toReal(), 1.0);

    chart->setProperty("chartAnimated", true);
    QMetaObject::invokeMethod(chart, "repaint");
    // No events are processed between repaint() and this line, so the 300 ms animation cannot have
    // finished; a progress below 1 shows that repaint() started it again.
    QVERIFY(chart->property("chartAnimationProgress").toReal() < 1.0);
    QTRY_COMPARE(chart->property("chartAnimationProgress").toReal(), 1.0);
    QVERIFY(nonWhitePixels(settledGrab(window)) > 100);

    // any easing curve is taken
    for (const char *easing : {"Easing.Linear", "Easing.InOutElastic", "Easing.InBounce", "Easing.OutElastic"}) {
        QQmlExpression(m_host.engine()->contextForObject(chart), chart,
                       QStringLiteral("chartAnimationEasing = %1; repaint()").arg(QLatin1String(easing)))
            .evaluate();
        // Bounce and elastic curves do not run evenly towards the end, but each must come to rest
        // at exactly 1.
        QTRY_COMPARE(chart->property("chartAnimationProgress").toReal(), 1.0);
    }

    // without animation a repaint draws the finished chart at once
    chart->setProperty("chartAnimated", false);
    QMetaObject::invokeMethod(chart, "repaint");
    // Compared without waiting: with animation off, repaint() must leave the progress at 1 before
    // it returns.
    QCOMPARE(chart->property("chartAnimationProgress").toReal(), 1.0);
}

void ChartKitTest::scaleKeysInsideTheData()
{
    // A fixed scale from 0 in 10 steps of 10 leaves a bar of 10 a tenth of the plot
    // high; the automatic scale makes the same bar the full height.
    const QByteArray fixed = "chartType: Charts.ChartType.BAR; chartData: ({labels: [\"x\"], datasets: ["
                             "{fillColor: \"#ff0000\", strokeColor: \"#ff0000\", data: [10]}],"
                             " scaleOverride: true, scaleSteps: 10, scaleStepWidth: 10, scaleStartValue: 0})";
    QQuickWindow *window = chartWindow(fixed);
    QVERIFY(window);
    QImage image = settledGrab(window);
    // The scale runs to 10 x 10 = 100, so the bar of 10 fills only the lowest tenth of the plot: y
    // = 165 is red, while y = 100, halfway up the window, is still white.
    QVERIFY2(near(image.pixel(120, 165), Qt::red), qPrintable(describe(image.pixel(120, 165))));
    QVERIFY2(near(image.pixel(120, 100), Qt::white), qPrintable(describe(image.pixel(120, 100))));

    // options given to the item win over keys in the data
    QObject *chart = chartOf(window);
    // The data still says scaleOverride: true. Only the item's options change, so a bar that now
    // reaches y = 40 proves that they take precedence.
    QQmlExpression(m_host.engine()->contextForObject(chart), chart, QStringLiteral("chartOptions = {scaleOverride: false}"))
        .evaluate();
    image = settledGrab(window);
    QVERIFY2(near(image.pixel(120, 40), Qt::red), qPrintable(describe(image.pixel(120, 40))));
}

void ChartKitTest::dataFromCpp()
{
    // Report models hand over QVariantMap and QVariantList values.
    QQuickWindow *window = chartWindow("chartType: Charts.ChartType.BAR");
    QVERIFY(window);
    QObject *chart = chartOf(window);
    // The lists arrive as different C++ types, a QVariantList for the values and a QStringList for
    // the labels, and the chart has to read both as arrays.
    const QVariantMap dataset{{QStringLiteral("fillColor"), QStringLiteral("#ff0000")},
                              {QStringLiteral("strokeColor"), QStringLiteral("#ff0000")},
                              {QStringLiteral("data"), QVariantList{10}}};
    chart->setProperty("chartData", QVariantMap{{QStringLiteral("labels"), QStringList{QStringLiteral("1 May")}},
                                                {QStringLiteral("datasets"), QVariantList{dataset}},
                                                {QStringLiteral("scaleBeginAtZero"), true},
                                                {QStringLiteral("scaleStartValue"), 0}});
    QImage image = settledGrab(window);
    QVERIFY2(near(image.pixel(120, 120), Qt::red), qPrintable(describe(image.pixel(120, 120))));

    // Until the next statement the pie type is paired with the bar's map. Nothing is grabbed in
    // between, and the "PIE given datasets" row shows that this pair draws nothing.
    QQmlExpression(m_host.engine()->contextForObject(chart), chart, QStringLiteral("chartType = Charts.ChartType.PIE")).evaluate();
    chart->setProperty("chartData",
                       QVariantList{QVariantMap{{QStringLiteral("label"), QStringLiteral("a")},
                                                {QStringLiteral("value"), 3},
                                                {QStringLiteral("color"), QStringLiteral("#0000ff")}}});
    image = settledGrab(window);
    QVERIFY2(near(image.pixel(120, 60), Qt::blue), qPrintable(describe(image.pixel(120, 60))));

    chart->setProperty("chartData", QVariantList());
    QCOMPARE(nonWhitePixels(settledGrab(window)), 0);
}

// The QML text compares the two names with ===, so the type must have the same value through the
// script's path as through the module, and it then draws a pie using only the names imported by
// path.
void ChartKitTest::scriptsImportedByPath()
{
    // Pages import the kit's scripts by their path beside the module; the
    // chart types are the same either way.
    const QByteArray qml = "import QtQuick 2.15\nimport QtQuick.Window 2.2\nimport jbQuick.Charts 1.0\n"
                           "import \"../jbQuick/Charts/QChart.js\" as Kit\n"
                           "import \"../jbQuick/Charts/QChartGallery.js\" as Gallery\n"
                           "Window { width: 200; height: 200; visible: true; color: \"white\"\n"
                           "  property bool sameTypes: Kit.ChartType.PIE === Charts.ChartType.PIE\n"
                           "  Chart { objectName: \"chart\"; anchors.fill: parent; chartAnimated: false\n"
                           "    chartType: Kit.ChartType.PIE; chartData: Gallery.ChartPieData }\n}";
    // The address decides where the relative imports lead: from qrc:/UI/desktop/,
    // "../jbQuick/Charts/QChart.js" becomes qrc:/UI/jbQuick/Charts/QChart.js. The qrc:/tests/
    // address of the other tests would lead elsewhere.
    QQuickWindow *window = m_host.create(qml, QUrl(QStringLiteral("qrc:/UI/desktop/ChartKitPathTest.qml")));
    QVERIFY(window);
    QVERIFY(window->property("sameTypes").toBool());
    // the largest sample slice (100 of 180) starts at 80 of 180 of the turn
    const QImage image = settledGrab(window);
    // The slice runs from 80/180 of a turn, 160 degrees, round to the top. (60,110) is 40 left of
    // and 10 below the centre, at about 256 degrees, so it falls inside.
    QVERIFY2(near(image.pixel(60, 110), QColor("#69D2E7")), qPrintable(describe(image.pixel(60, 110))));
}

// Creates the application object that the windows need, then runs the private slots in the order
// they are declared.
QTEST_MAIN(ChartKitTest)
#include "tst_chartkit.moc"
