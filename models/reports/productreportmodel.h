/*
 * Serves report rows to Qt views and QML through the table model interface, with a product, two
 * dates and a price group as writable properties. The getters hand back the stored inputs, while
 * the setters and updateData() are slots, so bindings and signal connections can drive them. Each
 * row is kept as a QVariantMap, the same type that get() returns for a single row.
 */
#pragma once
// One product's report per location over a date range: pick-ups, their
// time, units sold, cost, retail and margin, with a total row.

#include <QAbstractTableModel>
#include <QDate>
#include <QVariantMap>

class ProductReportModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(QDate rangestart READ rangestart WRITE setRangestart NOTIFY rangestartChanged)
    Q_PROPERTY(QDate rangeend READ rangeend WRITE setRangeend NOTIFY rangeendChanged)
    Q_PROPERTY(int productpricegroup_id READ productpricegroup_id WRITE setProductpricegroup_id NOTIFY productpricegroup_idChanged)
public:
    explicit ProductReportModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The base class defaults role to Qt::DisplayRole, but this override has no default, so a call
    // through ProductReportModel itself must pass a role.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Invokable, so QML can call it directly; the map arrives there as a JavaScript object.
    Q_INVOKABLE QVariantMap get(int index);
    Q_INVOKABLE void dumpData();

    int product_id() const { return m_product_id; }
    QDate rangestart() const { return m_rangestart; }
    QDate rangeend() const { return m_rangeend; }
    int productpricegroup_id() const { return m_productpricegroup_id; }

signals:
    void product_idChanged(int product_id);
    void rangestartChanged(QDate rangestart);
    void rangeendChanged(QDate rangeend);
    void productpricegroup_idChanged(int productpricegroup_id);

public slots:
    void updateData();
    void setProduct_id(int product_id);
    void setRangestart(QDate rangestart);
    void setRangeend(QDate rangeend);
    void setProductpricegroup_id(int productpricegroup_id);

private:
    int m_product_id = 0;
    // Both dates start null, for which isValid() is false, until they are set.
    QDate m_rangestart;
    QDate m_rangeend;
    int m_productpricegroup_id = 0;
    QString m_groupCurrency = QStringLiteral("GBP");
    QString m_accountCurrency = QStringLiteral("GBP");
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_data;
};
