/*
 * Sums the items sold per day over a fixed window and turns them into rows and a line chart.
 * reset() works out the window, writes the statement and passes it to run(); refresh() passes the
 * previous statement to run() again. run() executes the text and builds the chart map from the
 * rows. The calendar table leads the join, so its days appear even without a sale.
 */
#include "models/reports/reportpointofsale.h"

#include "app/core/ravelclock.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"

#include <QDebug>
#include <QSqlRecord>

namespace {
// One date shared by all instances. It starts invalid, which lastDay() reads as "use the clock";
// setting an invalid date brings the clock back.
QDate &lastDayOverride()
{
    static QDate day;
    return day;
}
} // namespace

ReportPointOfSale::ReportPointOfSale(QObject *parent)
    : ReportQueryModel(parent)
{
    reset();
}

QDate ReportPointOfSale::lastDay()
{
    return lastDayOverride().isValid() ? lastDayOverride() : RavelClock::today();
}

void ReportPointOfSale::setLastDayForTesting(const QDate &day) { lastDayOverride() = day; }

// Id 0 stands for all locations, since reset() then adds no location condition. The signal goes
// out before the reload, so a handler still sees the old chart data.
void ReportPointOfSale::setLocation_id(int id)
{
    m_location_id = id;
    emit location_idChanged();
    reset();
}

void ReportPointOfSale::setChartdata(QVariantMap arg)
{
    if (m_chartdata == arg)
        return;
    m_chartdata = arg;
    emit chartdataChanged(m_chartdata);
}

void ReportPointOfSale::reset()
{
    qDebug() << "ReportPointOfSale::reset start";
    const QString last = lastDay().toString(Qt::ISODate);
    // Both ends count, hence 1 - 30 = -29 days: a window ending on 30 March starts on 1 March.
    const QString first = lastDay().addDays(1 - kDays).toString(Qt::ISODate);
    // The sales are read for the window's days only; the calendar join
    // would drop the others anyway.
    QString sales = QStringLiteral("SELECT %1 AS dt, SUM(qp.total) AS total FROM orders AS o "
                                   "LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id WHERE ")
                        .arg(ReportDays::localDay(QStringLiteral("o.saledate"), first, last))
        + ReportOrders::sale() + QStringLiteral(" AND ") + ReportDays::within(QStringLiteral("o.saledate"), first, last) + QLatin1Char(' ');
    // Pieces are joined as plain text, so each must end in a space before the next keyword.
    if (m_location_id != 0)
        sales += QStringLiteral("AND o.location_id=%1 ").arg(m_location_id);
    sales += QStringLiteral("GROUP BY dt");
    // Days without a sale have no partner in the join, and ifnull turns their missing total into
    // 0. The three values go in through one arg() call, which does not search the inserted
    // subquery for further markers.
    const QString sql = QStringLiteral("SELECT c.dt, c.dw, ifnull(o.total,0) AS total FROM calendar_table AS c "
                                       "LEFT JOIN (%1) AS o ON o.dt=c.dt WHERE c.dt BETWEEN '%2' AND '%3' ORDER BY c.dt")
                            .arg(sales, first, last);
    qDebug() << sql;
    run(sql);
    qDebug() << "ReportPointOfSale::reset end";
}

// Keeps the window and location written into the last statement. After midnight it is reset() that
// moves the window on.
void ReportPointOfSale::refresh()
{
    qDebug() << "ReportPointOfSale::refresh start";
    const QString sql = lastQuery();
    qDebug() << sql;
    run(sql);
    qDebug() << "ReportPointOfSale::refresh end";
}

void ReportPointOfSale::run(const QString &sql)
{
    runQuery(sql);
    const QSqlRecord rec = record();

    QVariantList labels, values;
    // Columns are looked up by name once, before the loop, so the order in the SELECT may change
    // but the aliases may not.
    const int dtColumn = rec.indexOf(QStringLiteral("dt"));
    const int dwColumn = rec.indexOf(QStringLiteral("dw"));
    const int totalColumn = rec.indexOf(QStringLiteral("total"));
    for (int r = 0; r < rowCount(); ++r) {
        const QSqlRecord row = record(r);
        values.append(row.value(totalColumn).toInt());
        // A row whose dw is not 1 gets an empty label instead of none, so labels and values keep
        // the same length and stay aligned.
        labels.append(row.value(dwColumn).toInt() == 1 ? row.value(dtColumn).toString() : QString());
    }
    const QVariantMap dataset{{"label", QStringLiteral("Sales Over Time")},
                              {"fillColor", QStringLiteral("rgba(151,187,205,0.2)")},
                              {"strokeColor", QStringLiteral("rgba(151,187,205,1)")},
                              {"pointColor", QStringLiteral("rgba(151,187,205,1)")},
                              {"pointStrokeColor", QStringLiteral("#fff")},
                              {"pointHighlightFill", QStringLiteral("#fff")},
                              {"pointHighlightStroke", QStringLiteral("rgba(151,187,205,1)")},
                              {"data", values}};
    m_chartdata = {{"labels", labels},
                   {"datasets", QVariantList{dataset}},
                   {"scaleOverride", true},
                   {"scaleSteps", 10},
                   {"scaleStepWidth", 1},
                   {"scaleStartValue", 0}};
    emit chartdataChanged(m_chartdata);
}
