/*
 * Declares a Qt Quick item that turns four inputs, two dates and two location ids, into three
 * chart maps and three query models. QML writes the inputs through properties and can only read
 * the outputs, because those properties have no WRITE; it learns of new results from their NOTIFY
 * signals. The SQL text for the tables comes from separate const functions, apart from the private
 * generators that fill the chart members.
 */
#pragma once
// Two locations compared over a date range on pick-ups at their display
// devices, average interaction time and sales: a daily line chart and a
// per-product table for each measure. Every setter recomputes.

#include "app/core/sqlquerymodel.h"
#include "models/locations/locationmodel.h"

#include <QDate>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

class ReportProductInteraction : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int locationIDFirst READ locationIDFirst WRITE setLocationIDFirst NOTIFY locationIDFirstChanged)
    Q_PROPERTY(int locationIDSecond READ locationIDSecond WRITE setLocationIDSecond NOTIFY locationIDSecondChanged)
    Q_PROPERTY(QVariantMap chartinteractions READ chartinteractions NOTIFY chartinteractionsChanged)
    Q_PROPERTY(QVariantMap chartduration READ chartduration NOTIFY chartdurationChanged)
    Q_PROPERTY(QVariantMap chartsales READ chartsales NOTIFY chartsalesChanged)
    Q_PROPERTY(SqlQueryModel *tableinteractions READ tableinteractions NOTIFY tableinteractionsChanged)
    Q_PROPERTY(SqlQueryModel *tableduration READ tableduration NOTIFY tabledurationChanged)
    Q_PROPERTY(SqlQueryModel *tablesales READ tablesales NOTIFY tablesalesChanged)
    Q_PROPERTY(LocationModel *location1 READ location1 NOTIFY location1Changed)
    Q_PROPERTY(LocationModel *location2 READ location2 NOTIFY location2Changed)
    Q_PROPERTY(QString loc1 READ loc1 WRITE setLoc1 NOTIFY loc1Changed)
    Q_PROPERTY(QString loc2 READ loc2 WRITE setLoc2 NOTIFY loc2Changed)
public:
    explicit ReportProductInteraction(QQuickItem *parent = nullptr);
    ~ReportProductInteraction() override;

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int locationIDFirst() const { return m_locationIDFirst; }
    int locationIDSecond() const { return m_locationIDSecond; }
    // The maps are returned by value, so QML holds a copy of the moment. A binding sees newer data
    // only after the matching changed signal makes it read the property again.
    QVariantMap chartinteractions() const { return m_chartinteractions; }
    QVariantMap chartduration() const { return m_chartduration; }
    QVariantMap chartsales() const { return m_chartsales; }
    // These getters hand out the raw member pointers, which start as null. An object read through
    // a property stays under C++ ownership, so the QML engine does not delete it.
    SqlQueryModel *tableinteractions() const { return m_tableinteractions; }
    SqlQueryModel *tableduration() const { return m_tableduration; }
    SqlQueryModel *tablesales() const { return m_tablesales; }
    LocationModel *location1() const { return m_location1; }
    LocationModel *location2() const { return m_location2; }
    QString loc1() const { return m_loc1; }
    QString loc2() const { return m_loc2; }

    void setStartDate(const QDate &d);
    void setEndDate(const QDate &d);
    void setLocationIDFirst(int id);
    void setLocationIDSecond(int id);

    // The device clause of the interactions table for a location id, or for
    // a country, county, city or location scope when one is given.
    static QString locationClause(int locationId, const QString &scope);

    // The three per-product statements of the current inputs.
    QString interactionsTableStatement() const;
    // Like its two neighbours this is const: it yields SQL text and leaves the item's members as
    // they were.
    QString durationTableStatement() const;
    QString salesTableStatement() const;

signals:
    void locationIDFirstChanged();
    void locationIDSecondChanged();
    void chartdataChanged(QVariantMap arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();
    // This signal and the next two carry the new map as their argument, as a NOTIFY signal may;
    // the table signals carry none, so a handler has to read the property.
    void chartinteractionsChanged(QVariantMap chartinteractions);
    void chartdurationChanged(QVariantMap chartduration);
    void chartsalesChanged(QVariantMap chartsales);
    void tableinteractionsChanged();
    void tabledurationChanged();
    void tablesalesChanged();
    void location1Changed(LocationModel *location1);
    void location2Changed(LocationModel *location2);
    void loc1Changed(QString loc1);
    void loc2Changed(QString loc2);

public slots:
    // Being slots, these two can be called from QML by name as well as through their properties,
    // unlike the date and id setters above.
    void setLoc1(QString loc1);
    void setLoc2(QString loc2);

private:
    // Selects which of the three figures dailyChart() works out.
    enum class Measure { Interactions, Duration, Sales };

    void reload();
    void generateChartinteractions();
    void generateChartduration();
    void generateChartsales();
    // Const, so it can only return the map; storing it in a member and emitting the signal is left
    // to a non-const caller.
    QVariantMap dailyChart(Measure measure) const;

    // A default QDate is null and not valid, which is the state of both dates until they are
    // assigned.
    QDate m_startDate;
    QDate m_endDate;
    int m_locationIDFirst = 0;
    int m_locationIDSecond = 0;
    LocationModel *m_location1 = nullptr;
    LocationModel *m_location2 = nullptr;
    QVariantMap m_chartinteractions;
    QVariantMap m_chartduration;
    QVariantMap m_chartsales;
    SqlQueryModel *m_tableinteractions = nullptr;
    SqlQueryModel *m_tableduration = nullptr;
    SqlQueryModel *m_tablesales = nullptr;
    QString m_loc1;
    QString m_loc2;
};
