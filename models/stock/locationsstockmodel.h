#pragma once
// One product's stock in every location, with a closing total row.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

class LocationsStockModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)

public:
    explicit LocationsStockModel(QObject *parent = nullptr);

    int product_id() const { return m_product_id; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Total items in a location's stock set; 0 when it has none or the read
    // fails (what AppSettings::stockAtLocation answers for the current location).
    static int stockAtLocation(int location_id);

signals:
    void product_idChanged(int product_id);

public slots:
    void reset();
    void setProduct_id(int product_id);

private:
    QHash<int, QByteArray> m_roles;
    QList<QHash<int, QVariant>> m_rows;
    int m_product_id = 0;
};
