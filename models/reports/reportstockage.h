/*
 * Declares a flat, read-only table model that also offers its summary figures as properties, so a
 * view can bind to both. The rows, band texts and chart data are a snapshot taken by reset(),
 * which the constructor runs once. Changing the location alone leaves that snapshot as it was
 * until reset() is called again. The selected product ids are kept apart from the rows, so a reset
 * doesn't clear them.
 */
#pragma once
// Age of the tagged stock of one location: one row per product of the
// location's stock set, and seven age bands as texts and pie-chart data.

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class ReportStockAge : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
    Q_PROPERTY(QDate startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QDate endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(int tabNumber READ tabNumber WRITE setTabNumber NOTIFY tabNumberChanged)
    Q_PROPERTY(int locationID READ locationID WRITE setLocationID NOTIFY locationIDChanged)
    Q_PROPERTY(QString stock_month READ stock_month NOTIFY stock_monthChanged)
    Q_PROPERTY(QString stock_12month READ stock_12month WRITE setStock_12month NOTIFY stock_12monthChanged)
    Q_PROPERTY(QString stock_23month READ stock_23month WRITE setStock_23month NOTIFY stock_23monthChanged)
    Q_PROPERTY(QString stock_36month READ stock_36month WRITE setStock_36month NOTIFY stock_36monthChanged)
    Q_PROPERTY(QString stock_69month READ stock_69month WRITE setStock_69month NOTIFY stock_69monthChanged)
    Q_PROPERTY(QString stock_912month READ stock_912month WRITE setStock_912month NOTIFY stock_912monthChanged)
    Q_PROPERTY(QString stock_year READ stock_year WRITE setStock_year NOTIFY stock_yearChanged)
public:
    // One product's line in the table. The three dates are local days as "yyyy-MM-dd" text, empty
    // when there is none. The ages are whole days up to the moment of the reset and don't move on
    // by themselves at midnight.
    struct StockAgeRow
    {
        QString productId;
        QString title;
        int newestAge = 0;
        int oldestAge = 0;
        QString created;
        QString newest;
        QString oldest;
        QString colour;
    };

    explicit ReportStockAge(QObject *parent = nullptr);

    // Gives 0 for a valid parent, as a table has no child rows.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList chartdata() const { return m_chartdata; }
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    int tabNumber() const { return m_tabNumber; }
    int locationID() const { return m_locationID; }
    // Band 0 is read-only from outside; the other six texts can also be set as properties.
    QString stock_month() const { return m_bands[0]; }
    QString stock_12month() const { return m_bands[1]; }
    QString stock_23month() const { return m_bands[2]; }
    QString stock_36month() const { return m_bands[3]; }
    QString stock_69month() const { return m_bands[4]; }
    QString stock_912month() const { return m_bands[5]; }
    QString stock_year() const { return m_bands[6]; }

    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    void setTabNumber(int n) { m_tabNumber = n; }
    // Stores the id and signals, without running a query; call reset() afterwards to load the new
    // location.
    void setLocationID(int id);
    void setStock_12month(const QString &s) { setBand(1, s); }
    void setStock_23month(const QString &s) { setBand(2, s); }
    void setStock_36month(const QString &s) { setBand(3, s); }
    void setStock_69month(const QString &s) { setBand(4, s); }
    void setStock_912month(const QString &s) { setBand(5, s); }
    void setStock_year(const QString &s) { setBand(6, s); }

    // "#rrggbb" from three draws of the process's generator, each component
    // modulo 255.
    static QString randomChartColour();
    // "%1 Products (%2%)"; a zero total gives a share of 0.
    static QString bandText(int count, float total);

signals:
    void locationIDChanged();
    void stock_monthChanged(QString str);
    void stock_12monthChanged(QString str);
    void stock_23monthChanged(QString str);
    void stock_36monthChanged(QString str);
    void stock_69monthChanged(QString str);
    void stock_912monthChanged(QString str);
    void stock_yearChanged(QString str);
    void chartdataChanged(QVariantList arg);
    void startDateChanged();
    void endDateChanged();
    void tabNumberChanged();

public slots:
    // Reads everything anew and blocks until the queries are done. Model indexes held from before
    // become invalid.
    void reset();
    void selectProductWithID(QString product_id);
    void deselectProductWithID(QString product_id);
    bool containsProduct(QString product_id);
    // Replaces the chart data only; the band texts keep their values, and the next reset() with a
    // location other than 0 overwrites what was set here.
    void setChartdata(QVariantList arg);

private:
    // The shared path for band texts, both from the property setters and from computeBands(), so
    // that each change sends its band's own signal.
    void setBand(int band, const QString &text);
    void computeBands();

    QVector<StockAgeRow> m_rows;
    // Product ids in the order they were selected; an id needn't be among the current rows.
    QStringList m_selection;
    // One map per band, youngest first, with "label", "value" as a percentage from 0 to 100, and
    // "color".
    QVariantList m_chartdata;
    QDate m_startDate;
    QDate m_endDate;
    int m_tabNumber = 0;
    int m_locationID = 0;
    // Indexed by band, from the youngest at 0 to over a year at 6.
    QString m_bands[7];
};
