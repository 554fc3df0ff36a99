/*
 * Builds chart data sets and holds the larger setters of the two-location reports, which store the
 * value and emit its signal without comparing it to the old one, so setting equal data again still
 * notifies the page.
 */
#include "models/reports/twolocationreport.h"

QVariantMap chartDataSet(const char *label, const char *rgb, const QVariantList &values)
{
    const QString c = QLatin1String(rgb);
    // One colour gives each shade: "10,20,30" becomes "rgba(10,20,30,0.2)" for the fill and
    // "rgba(10,20,30,1)" for the strokes.
    return {{"label", QLatin1String(label)},
            {"fillColor", QStringLiteral("rgba(%1,0.2)").arg(c)},
            {"strokeColor", QStringLiteral("rgba(%1,1)").arg(c)},
            {"highlightFill", QStringLiteral("#fff")},
            {"highlightStroke", QStringLiteral("rgba(%1,1)").arg(c)},
            {"data", values}};
}

TwoLocationReport::TwoLocationReport(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TwoLocationReport::setLineChartData(const QVariantMap &m)
{
    m_line = m;
    emit lineChartDataChanged(m_line);
}

bool TwoLocationReport::containsBrand(QString brand_id) { return m_selection.contains(brand_id); }

QHash<int, QByteArray> TwoLocationReport::columnRoleNames(const char *const *names, int count)
{
    QHash<int, QByteArray> roles;
    // The position in names fixes the role: names[2] gets Qt::UserRole + 2, which is 258.
    for (int i = 0; i < count; ++i)
        roles.insert(Qt::UserRole + i, names[i]);
    return roles;
}

TwoLocationPieReport::TwoLocationPieReport(QObject *parent)
    : TwoLocationReport(parent)
{
}

void TwoLocationPieReport::setPieChartDataStore1(const QVariantList &l)
{
    m_pie1 = l;
    emit pieChartDataStore1Changed(m_pie1);
}

void TwoLocationPieReport::setGraphNo(int n)
{
    m_graphNo = n;
    emit graphNoChanged();
}
