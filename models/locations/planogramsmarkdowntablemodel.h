#pragma once
// Which planogram areas, in any location, hold given tags in their actual
// stock: one row per area and product with the number of those tags it
// holds, the location and area titles and the product's catalogue columns.
// It only reads; its stock operations change nothing.

#include "models/stock/quantitytable.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class PlanogramsMarkdownTableModel : public QuantityTableBase
{
    Q_OBJECT
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(int totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
    Q_PROPERTY(int quantity_id READ quantity_id WRITE setQuantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool removestockconfirm READ removestockconfirm WRITE setRemovestockconfirm NOTIFY removestockconfirmChanged)
    Q_PROPERTY(QStringList removestockvalues READ removestockvalues WRITE setRemovestockvalues NOTIFY removestockvaluesChanged)

public:
    explicit PlanogramsMarkdownTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    int products() const { return m_products; }
    int totalquantity() const { return m_totalquantity; }
    int quantity_id() const { return m_quantity_id; }
    QString search() const { return m_search; }
    bool autoload() const { return m_autoload; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QVariantMap filtermap() const { return m_filtermap; }
    QVariantList roleList() const { return m_roleList; }
    int location_id() const { return m_location_id; }
    bool removestockconfirm() const { return m_removestockconfirm; }
    QStringList removestockvalues() const { return m_removestockvalues; }

    // The position, among the loaded rows, of the visible row at index;
    // -1 outside the visible rows.
    Q_INVOKABLE int getProduct_id(int index);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void productsChanged(int products);
    void totalquantityChanged(int totalquantity);
    void quantity_idChanged(int quantity_id);
    void searchChanged(QString search);
    void autoloadChanged(bool autoload);
    void sortRoleChanged(QByteArray sortRole);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void filtermapChanged(QVariantMap filtermap);
    void location_idChanged(int location_id);
    void removestockconfirmChanged(bool removestockconfirm);
    void removestockvaluesChanged(QStringList removestockvalues);

public slots:
    void increaseQuantity(int product_id);
    void decreaseQuantity(int product_id);
    void setQuantity(int product_id, int quantity);
    void clearQuantities();
    void refresh();
    void loadFromEpc(QString epc);
    void appendToLocationStock(int location_id);
    void setProducts(int products);
    void setTotalquantity(int totalquantity);
    void setQuantity_id(int quantity_id);
    void load(int quantity_id);
    void save();
    void setSearch(QString search);
    void setAutoload(bool autoload);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFiltermap(QVariantMap filtermap);
    void setLocation_id(int location_id);
    void setRemovestockconfirm(bool removestockconfirm);
    void setRemovestockvalues(QStringList removestockvalues);

protected:
    int productOfKey(int key) const override;

private:
    // Runs the product-id statement built from filtermap; it is never given
    // a statement from outside.
    void changeFilter(const QString &filter);
    // The loaded positions whose row matches the search, or whose product
    // the filter statement returns.
    void matchSearch();
    void matchFilter(const QString &filter);

    // m_data is keyed by the position of a row in the statement's result;
    // m_productids holds each position's product.
    QList<int> m_productids;
    QList<int> m_filtermatches;
    QList<int> m_searchmatches;
    int m_products = 0;
    int m_totalquantity = 0;
    int m_quantity_id = 0;
    QString m_search;
    bool m_autoload = false;
    QByteArray m_sortRole = QByteArrayLiteral("quantity");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    int m_location_id = 0;
    bool m_removestockconfirm = false;
    QStringList m_removestockvalues;
};
