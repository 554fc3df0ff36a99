#pragma once
// The products a user picks one by one for a fixed product list (a template
// zone's "Custom Products", a label's product list), in the order picked.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVariantList>

class OrderedProductListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit OrderedProductListTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void addProduct(int product_id);
    void removeRow(int row);
    // Swap the row with the one above or below it.
    void moveUp(int row);
    void moveDown(int row);
    QVariantList product_ids();

private:
    QHash<int, QByteArray> m_roles;
    QList<QHash<int, QVariant>> m_rows;
};
