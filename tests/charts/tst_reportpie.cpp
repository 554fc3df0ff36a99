// The report ring chart: which pie list it follows, the stand-in ring while
// the slices add up to 0, the middle text of a hovered slice and the slice
// colours on screen.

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

#include <memory>

namespace {

using WindowPixels::grab;

// The tolerance of 8 applies wherever a caller names none, so the colour checks below share one
// limit.
bool near(QRgb a, const QColor &b, int tolerance = 8) { return WindowPixels::near(a, b, tolerance); }

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data feeds rows to its namesake.
// Tests share m_host but not a window: a test calls host() first, then drives the ring through
// eval(), and reads it back through eval(), pie() or middleText(). Most tests call the series'
// hovered signal directly; pointerOverASlice() moves a real pointer.
class ReportPieTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void followsItsList_data();
    void followsItsList();
    void hoverText_data();
    void hoverText();
    void hoverExplodesOneSlice();
    void refillAndModelChange();
    void listFromCpp();
    void pointerOverASlice();
    void sliceColoursOnScreen();

private:
    // A window with a stand-in report model `fake` and the ring `pie` on it.
    QQuickWindow *host(const QString &mode = QStringLiteral("filter1"));
    QVariant eval(const QString &expression);
    // Needs a window made by host(), since it searches the current window's object tree. The
    // search goes by objectName, not by QML id, which is why host() gives the ring both.
    QObject *pie() { return m_host.object()->findChild<QObject *>(QStringLiteral("pie")); }
    // The text in the middle of the ring.
    QString middleText()
    {
        // The text item is recognised by its shape, as it has no name to look up: the first direct
        // child with a wrapMode property and no children of its own. Another such child placed
        // ahead of it would be read instead.
        for (QQuickItem *child : qobject_cast<QQuickItem *>(pie())->childItems())
            if (child->property("wrapMode").isValid() && child->childItems().isEmpty())
                return child->property("text").toString();
        // A text that no test expects, so a lookup that finds nothing fails the comparison visibly
        // and is not mistaken for an empty middle.
        return QStringLiteral("<no middle text>");
    }

    QmlWindowHost m_host;
};

void ReportPieTest::initTestCase()
{
    m_host.setUp();
}

// Qt Test calls this after each test function and each data row, also when a QVERIFY or QCOMPARE
// returned early, so the tests need no closing code of their own.
void ReportPieTest::cleanup()
{
    m_host.checkAndClose();
}

// Starts with both lists empty, so a ring has nothing to show until a test assigns one. The mode
// is pasted between QML quotes as it is and must not contain a quote. The pixel tests rely on the
// size: 240 by 240 puts the centre at (120, 120).
QQuickWindow *ReportPieTest::host(const QString &mode)
{
    const QByteArray qml = "import QtQuick 2.15\nimport QtQuick.Window 2.2\n"
                           "Window { width: 240; height: 240; visible: true; color: \"white\"\n"
                           "  property alias fake: fake\n"
                           "  QtObject { id: fake; objectName: \"fake\"; property var piechartdata: []; property var piechart2data: [] }\n"
                           "  ElementReportPie { id: pie; objectName: \"pie\"; anchors.fill: parent; model: fake; mode: \""
                           + mode.toUtf8() + "\" }\n}";
    // The QML comes from memory, but its URL still matters: QML looks up ElementReportPie in the
    // directory the document claims to be in.
    return m_host.create(qml, QUrl(QStringLiteral("qrc:/UI/desktop/ReportPieTestHost.qml")));
}

// Evaluates `expression` in the window's scope, where `fake` and `pie` are ids.
QVariant ReportPieTest::eval(const QString &expression)
{
    return m_host.eval(expression);
}

// A list is written as an assignment without its owner; followsItsList() puts "fake." in front.
// The slice values 2, 3 and 5 give the total of 10, and a mode paired with a list it does not
// follow expects 0 slices.
void ReportPieTest::followsItsList_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("slices");
    QTest::addColumn<double>("total");

    const QString three = QStringLiteral("[{label:'a',value:2,color:'red'},{label:'b',value:3,color:'blue'},"
                                         "{label:'c',value:5,color:'green'}]");
    QTest::newRow("filter1 takes the first list") << "filter1" << "piechartdata = " + three << 3 << 10.0;
    QTest::newRow("filter1 ignores the second") << "filter1" << "piechart2data = " + three << 0 << 0.0;
    QTest::newRow("filter2 takes the second list") << "filter2" << "piechart2data = " + three << 3 << 10.0;
    QTest::newRow("filter2 ignores the first") << "filter2" << "piechartdata = " + three << 0 << 0.0;
    QTest::newRow("another mode shows nothing") << "merged" << "piechartdata = " + three << 0 << 0.0;
    QTest::newRow("slices worth 0 keep the empty ring")
        << "filter1" << QStringLiteral("piechartdata = [{label:'a',value:0,color:'red'}]") << 1 << 0.0;
    QTest::newRow("an empty list") << "filter1" << QStringLiteral("piechartdata = []") << 0 << 0.0;
}

void ReportPieTest::followsItsList()
{
    QFETCH(QString, mode);
    QFETCH(QString, list);
    QFETCH(int, slices);
    QFETCH(double, total);

    QVERIFY(host(mode));
    QObject *p = pie();
    QVERIFY(p);
    // The ring must be empty first, or the count below could not be credited to the assignment.
    QCOMPARE(eval(QStringLiteral("pie.series(0).count")).toInt(), 0);

    eval(QStringLiteral("fake.") + list);
    // Read straight after the assignment with no wait, so the ring has to refill within the change
    // signal itself.
    QCOMPARE(eval(QStringLiteral("pie.series(0).count")).toInt(), slices);
    QCOMPARE(p->property("totalvalue").toDouble(), total);
    // the stand-in ring shows exactly while the total is 0
    QObject *ring = nullptr;
    // The grey ring has no name either and is found by its colour among the direct children.
    for (QQuickItem *child : qobject_cast<QQuickItem *>(p)->childItems())
        if (child->property("color").value<QColor>() == QColor("lightgrey"))
            ring = child;
    QVERIFY(ring);
    // The total decides, not the slice count: the row with one slice worth 0 still expects the
    // ring to be visible.
    QCOMPARE(ring->property("visible").toBool(), total == 0.0);
}

// Percentages carry at most two decimals and drop trailing zeros: 1 of 3 gives 33.33, 2 of 3 gives
// 66.67, 1 of 8 gives 12.5 and 4 of 8 gives 50.
void ReportPieTest::hoverText_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("hovered");
    QTest::addColumn<QString>("text");

    QTest::newRow("a third") << "[1, 1, 1]" << 0 << "s0\n1 Interactions\n(33.33%)";
    QTest::newRow("a half") << "[4, 4]" << 1 << "s1\n4 Interactions\n(50%)";
    QTest::newRow("an eighth") << "[1, 7]" << 0 << "s0\n1 Interactions\n(12.5%)";
    QTest::newRow("two thirds round up") << "[2, 1]" << 0 << "s0\n2 Interactions\n(66.67%)";
    QTest::newRow("the whole ring") << "[5]" << 0 << "s0\n5 Interactions\n(100%)";
    QTest::newRow("a fractional value") << "[2.5, 7.5]" << 0 << "s0\n2.5 Interactions\n(25%)";
}

void ReportPieTest::hoverText()
{
    QFETCH(QString, values);
    QFETCH(int, hovered);
    QFETCH(QString, text);

    QVERIFY(host());
    // Turns the bare numbers into slices labelled by position, so [4, 4] becomes s0 and s1 with 4
    // each.
    eval(QStringLiteral("fake.piechartdata = %1.map(function(v, i) { return {label: 's' + i, value: v, color: 'red'}; })")
             .arg(values));
    // Calling a QML signal emits it, so the handler runs at once and no pointer or rendered frame
    // is needed.
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(%1), true)").arg(hovered));
    QCOMPARE(middleText(), text);
}

void ReportPieTest::hoverExplodesOneSlice()
{
    QVERIFY(host());
    eval(QStringLiteral("fake.piechartdata = [{label:'a',value:1,color:'red'},{label:'b',value:1,color:'blue'}]"));
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(1), true)"));
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(1).exploded")).toBool(), true);
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(1).explodeDistanceFactor")).toDouble(), 0.05);
    // leaving the slice does the same as entering it: it stays pulled out
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(1), false)"));
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(1).exploded")).toBool(), true);
    // Entering another slice is what pushes the earlier one back in, so one slice at a time stands
    // out.
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(0), true)"));
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(0).exploded")).toBool(), true);
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(1).exploded")).toBool(), false);
}

void ReportPieTest::refillAndModelChange()
{
    QVERIFY(host());
    QObject *p = pie();
    // The values 1 and 3 make slice a 1 of 4, the 25% expected below.
    eval(QStringLiteral("fake.piechartdata = [{label:'a',value:1,color:'red'},{label:'b',value:3,color:'blue'}]"));
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(0), true)"));
    const QString described = QStringLiteral("a\n1 Interactions\n(25%)");
    QCOMPARE(middleText(), described);

    // a refill replaces the slices but keeps the middle text
    eval(QStringLiteral("fake.piechartdata = [{label:'z',value:6,color:'green'}]"));
    // The count drops from 2 to 1, so the refill did not append to the old slices.
    QCOMPARE(eval(QStringLiteral("pie.series(0).count")).toInt(), 1);
    QCOMPARE(p->property("totalvalue").toDouble(), 6.0);
    QCOMPARE(middleText(), described);

    // a new model draws nothing until it announces a list
    eval(QStringLiteral("pie.model = Qt.createQmlObject('import QtQml 2.0; QtObject { property var piechartdata: "
                        "[{label:\"n\",value:2,color:\"red\"}] }', pie)"));
    QCOMPARE(eval(QStringLiteral("pie.series(0).count")).toInt(), 1);
    // The new model's list also has one entry, so the count alone proves nothing; the label z
    // shows that the old slice is still there. The list was set when the model was created, so no
    // change signal followed.
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(0).label")).toString(), QStringLiteral("z"));
}

void ReportPieTest::sliceColoursOnScreen()
{
    QQuickWindow *window = host();
    QVERIFY(window);
    QImage before = grab(window);
    // before any data: the grey stand-in ring around a white middle
    const QPoint centre(120, 120);
    // 100 pixels right of the centre lies within the grey ring, as the window reaches 120 pixels
    // to each side.
    QVERIFY(near(before.pixel(centre.x() + 100, centre.y()), QColor("lightgrey")));
    QVERIFY(near(before.pixel(centre.x(), centre.y()), Qt::white));

    eval(QStringLiteral("fake.piechartdata = [{label:'a',value:1,color:'#ff0000'},{label:'b',value:1,color:'#0000ff'}]"));
    // The plot area is in the ring's own coordinates. They match the window's because the ring
    // fills it from the top left corner.
    const QRectF plot = eval(QStringLiteral("pie.plotArea")).toRectF();
    QVERIFY(plot.isValid());
    const QPointF c = plot.center();
    // A radius inside the coloured band, between the hole and the rim: with a plot 200 pixels wide
    // it is 82, where the edge is at 100.
    const qreal r = 0.41 * qMin(plot.width(), plot.height());
    QImage image;
    // The chart may need several frames to paint, so the comma expression grabs a new picture on
    // each try. The checks that follow read the frame that passed.
    QTRY_VERIFY_WITH_TIMEOUT((image = grab(window), near(image.pixel((c + QPointF(r, 0)).toPoint()), Qt::red)), 5000);
    // the first slice runs clockwise from the top, the second fills the left
    QVERIFY(near(image.pixel((c - QPointF(r, 0)).toPoint()), Qt::blue));
    QVERIFY(near(image.pixel(c.toPoint()), Qt::white));
}

void ReportPieTest::listFromCpp()
{
    // The report model's lists arrive as QVariantList of QVariantMap.
    QVERIFY(host(QStringLiteral("filter2")));
    QObject *fake = m_host.object()->findChild<QObject *>(QStringLiteral("fake"));
    QVERIFY(fake);
    QVariantList list;
    // Eight entries of 5 add up to 40, so the slice hovered below is 5 of 40, or 12.5%.
    for (int i = 0; i < 8; ++i)
        list << QVariantMap{{QStringLiteral("label"), QStringLiteral("Brand %1").arg(i)},
                            {QStringLiteral("value"), 5},
                            {QStringLiteral("color"), QStringLiteral("#00ff00")}};
    // Setting the property from C++ raises the same change signal as an assignment in QML, so the
    // ring refills before the next line.
    fake->setProperty("piechart2data", list);
    QCOMPARE(eval(QStringLiteral("pie.series(0).count")).toInt(), 8);
    QCOMPARE(pie()->property("totalvalue").toDouble(), 40.0);
    QCOMPARE(eval(QStringLiteral("pie.series(0).at(3).color")).value<QColor>(), QColor("#00ff00"));
    eval(QStringLiteral("pie.series(0).hovered(pie.series(0).at(3), true)"));
    QCOMPARE(middleText(), QStringLiteral("Brand 3\n5 Interactions\n(12.5%)"));
}

void ReportPieTest::pointerOverASlice()
{
    QQuickWindow *window = host();
    QVERIFY(window);
    eval(QStringLiteral("fake.piechartdata = [{label:'a',value:1,color:'#ff0000'},{label:'b',value:1,color:'#0000ff'}]"));
    const QRectF plot = eval(QStringLiteral("pie.plotArea")).toRectF();
    const QPointF c = plot.center();
    const qreal r = 0.41 * qMin(plot.width(), plot.height());
    grab(window);
    // The left half belongs to b, the second of two equal slices. Hover arrives through the event
    // loop, hence the retrying comparison.
    QTest::mouseMove(window, (c - QPointF(r, 0)).toPoint());
    QTRY_COMPARE(middleText(), QStringLiteral("b\n1 Interactions\n(50%)"));
    QTest::mouseMove(window, (c + QPointF(r, 0)).toPoint());
    QTRY_COMPARE(middleText(), QStringLiteral("a\n1 Interactions\n(50%)"));
    // Checked after the text has changed to a, when the pointer is known to have reached the other
    // slice and b must be back in place.
    QVERIFY(!eval(QStringLiteral("pie.series(0).at(1).exploded")).toBool());
}

QTEST_MAIN(ReportPieTest)
#include "tst_reportpie.moc"
