#pragma once
// Items sold per day over the last 30 days, for one location or for all of
// them, as rows over the calendar and as line chart data.

#include <QDate>
#include <QHash>
#include <QSqlQueryModel>
#include <QVariantMap>

class ReportPointOfSale : public QSqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QVariantMap chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
public:
    explicit ReportPointOfSale(QObject *parent = nullptr);

    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int location_id() const { return m_location_id; }
    void setLocation_id(int id);
    QVariantMap chartdata() const { return m_chartdata; }

    // The first and last day of the report; the last is today by default.
    static QDate lastDay();
    static void setLastDayForTesting(const QDate &day);
    static constexpr int kDays = 30;

    Q_INVOKABLE int count() const { return rowCount(); }

signals:
    void location_idChanged();
    void chartdataChanged(QVariantMap arg);

public slots:
    void reset();
    void refresh();
    void setChartdata(QVariantMap arg);

private:
    void run(const QString &sql);

    int m_location_id = 0;
    QHash<int, QByteArray> m_roles;
    QString m_lastQuery;
    QVariantMap m_chartdata;
};
