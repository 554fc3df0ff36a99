#pragma once
// A location's current stock broken down by category, brand, manufacturer or
// age: one table row per group (title, quantity, share of the units, stock
// value, product filter) and two chart lists (quantities and stock values).

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QVariantHash>
#include <QVariantList>

class StockBreakdownModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(QVariantList chartdata READ chartdata WRITE setChartdata NOTIFY chartdataChanged)
    Q_PROPERTY(QVariantList chartvalue READ chartvalue WRITE setChartvalue NOTIFY chartvalueChanged)

public:
    explicit StockBreakdownModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int location_id() const { return m_location_id; }
    QString field() const { return m_field; }
    QVariantList chartdata() const { return m_chartdata; }
    QVariantList chartvalue() const { return m_chartvalue; }

    Q_INVOKABLE QVariantHash get(int row);
    Q_INVOKABLE QString getFilter(int row);
    Q_INVOKABLE int getRole(QByteArray rolename);

    // The statements behind the groupings; empty for an unknown grouping.
    static QString groupingStatement(const QString &field);
    static QString ageStatement();

signals:
    void location_idChanged(int location_id);
    void fieldChanged(QString field);
    void chartdataChanged(QVariantList chartdata);
    void chartvalueChanged(QVariantList chartvalue);

public slots:
    void load();
    void setLocation_id(int location_id);
    void setField(QString field);
    void setChartdata(QVariantList chartdata);
    void setChartvalue(QVariantList chartvalue);

private:
    int m_location_id = 0;
    QString m_field;
    QHash<int, QByteArray> m_roles;
    QVariantList m_data;
    QVariantList m_chartdata;
    QVariantList m_chartvalue;
    QString m_currencylocale;
    QLocale m_locale;
};
