// The report date chart's axis from a report filter's dates, which reach
// the chart as QDates: each end is the local midnight of the day it names,
// in zones west and east of UTC, and a range of one day spans that day.

#include "common/qmlwindowhost.h"

#include <QQmlContext>
#include <QtTest/QtTest>

#include <ctime>
#include <memory>

namespace {

// The two dates of a report filter, as the filter model hands them over.
class FilterDates : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDate rangestart MEMBER rangestart CONSTANT)
    Q_PROPERTY(QDate rangeend MEMBER rangeend CONSTANT)
public:
    FilterDates(const QDate &start, const QDate &end) : rangestart(start), rangeend(end) {}
    QDate rangestart;
    QDate rangeend;
};

const char *kModel =
    "  QtObject { id: fake\n"
    "    property var s1points: null\n"
    "    function setFilter1seriespoints(s) { s1points = s }\n"
    "  }\n";

} // namespace

class TestReportChartZones : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void axisEnds_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("min"); // local wall clocks
        QTest::addColumn<QString>("max");
        QTest::addColumn<QStringList>("labels"); // the tick labels
        const QDate d28(2026, 12, 28), d30(2026, 12, 30);
        for (const char *zone : {"UTC", "America/New_York", "America/Los_Angeles", "Pacific/Auckland", "Asia/Kolkata"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: 28 to 30 Dec").arg(zone)))
                << QByteArray(zone) << d28 << d30 << "2026-12-28 00:00:00.000" << "2026-12-30 00:00:00.000"
                << QStringList{"28 Dec 2026", "29 Dec 2026", "30 Dec 2026"};
            QTest::newRow(qPrintable(QStringLiteral("%1: 30 Dec alone").arg(zone)))
                << QByteArray(zone) << d30 << d30 << "2026-12-30 00:00:00.000" << "2026-12-30 23:59:59.999"
                << QStringList{"30 Dec 2026", "30 Dec 2026"};
        }
    }
    void axisEnds()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QStringList, labels);
        qputenv("TZ", zone);
        tzset();

        // an engine of its own reads the zone afresh
        QmlWindowHost host;
        host.setUp();
        FilterDates dates(start, end);
        host.engine()->rootContext()->setContextProperty("filterdates", &dates);
        const QString qml = QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.2\n"
                                           "Window { width: 600; height: 400; visible: true\n")
                            + QString::fromLatin1(kModel)
                            + QStringLiteral("  property var filter1: filterdates\n"
                                             "  ElementReportChart { id: chart; anchors.fill: parent; model: fake }\n}\n");
        QVERIFY(host.create(qml.toUtf8(), QUrl(QStringLiteral("qrc:/UI/desktop/ReportChartZonesHost.qml"))));
        const QDateTime shownMin = host.eval("chart.axisX(fake.s1points).min").toDateTime().toLocalTime();
        const QDateTime shownMax = host.eval("chart.axisX(fake.s1points).max").toDateTime().toLocalTime();
        const QString wall = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        QCOMPARE(shownMin.toString(wall), min);
        QCOMPARE(shownMax.toString(wall), max);
        // the labels the ticks carry, in the axis's own format
        const int ticks = host.eval("chart.axisX(fake.s1points).tickCount").toInt();
        QStringList shown;
        for (int i = 0; i < ticks; ++i) {
            const qint64 at = shownMin.toMSecsSinceEpoch()
                              + (shownMax.toMSecsSinceEpoch() - shownMin.toMSecsSinceEpoch()) * i / (ticks - 1);
            shown << QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("d MMM yyyy"));
        }
        QCOMPARE(shown, labels);
        // a day's figure placed at its local midnight is on the axis and shows
        host.eval(QStringLiteral("fake.s1points.append(%1, 4)").arg(QDateTime(end, QTime(0, 0)).toMSecsSinceEpoch()));
        QCOMPARE(host.eval("fake.s1points.count").toInt(), 1);
        QCOMPARE(host.eval("fake.s1points.pointsVisible").toBool(), start == end);
        host.checkAndClose();
    }
};

QTEST_MAIN(TestReportChartZones)
#include "tst_reportchartzones.moc"
