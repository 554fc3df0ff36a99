#pragma once
// Which locations could supply a set of desired products, and how much of
// the desired total each could cover after what is already assigned to it.

#include <QAbstractTableModel>
#include <QMap>
#include <QVariantList>
#include <QVariantMap>

class LocationFulfilment : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList desiredproducts READ desiredproducts WRITE setDesiredproducts NOTIFY desiredproductsChanged)
    Q_PROPERTY(QVariantList assignedproducts READ assignedproducts WRITE setAssignedproducts NOTIFY assignedproductsChanged)

public:
    explicit LocationFulfilment(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    QVariantList desiredproducts() const { return m_desiredproducts; }
    QVariantList assignedproducts() const { return m_assignedproducts; }

signals:
    void desiredproductsChanged(QVariantList desiredproducts);
    void assignedproductsChanged(QVariantList assignedproducts);

public slots:
    void reload();
    void setQuantity(int location_id, int product_id, int quantity);
    void setQuantities(int location_id, QVariantList productquantities);
    void setDesiredproducts(QVariantList desiredproducts);
    void setAssignedproducts(QVariantList assignedproducts);
    // Keeps the locations whose title or address holds the text (ignoring
    // case); the empty text keeps every location.
    void search(const QString &text);

private:
    QHash<int, QByteArray> m_roles;
    QMap<int, QVariantMap> m_locations;
    QList<int> m_rows;
    QVariantList m_desiredproducts;
    QVariantList m_assignedproducts;
    QMap<int, QMap<int, int>> m_assignments;
    QString m_search;
};
