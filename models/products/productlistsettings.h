#pragma once
// Column settings of the product list.

#include <QAbstractTableModel>

class ProductListSettings : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ProductListSettings(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
