#pragma once
// Products with quantities, one row per product, with the title of the
// location whose stock a row belongs to. The pages use it to show which
// locations' stock holds given tags (setRemovestockvalues).

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "models/stock/quantitytable.h"

class QSqlQuery;

class LocationsQuantitiesTableModel : public QuantityTableBase
{
    Q_OBJECT
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(qint64 totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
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
    explicit LocationsQuantitiesTableModel(QObject *parent = nullptr);

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    int products() const { return m_products; }
    qint64 totalquantity() const { return m_totalquantity; }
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

    Q_INVOKABLE int getProduct_id(int index);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void productsChanged(int products);
    void totalquantityChanged(qint64 totalquantity);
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
    void addTags(QStringList epcs);
    void removeTags(QStringList epcs);
    void increaseQuantity(int product_id);
    void decreaseQuantity(int product_id);
    void setQuantity(int product_id, int quantity);
    void clearQuantities();
    void refresh();
    void loadFromEpc(QString epc);
    void appendToLocationStock(int location_id);
    void setProducts(int products);
    void setTotalquantity(qint64 totalquantity);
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
    // Runs the product-filter statement built from filtermap; never a
    // statement from outside.
    void changeFilter(const QString &filter);
    static QString productFilterStatement(const QVariantMap &filtermap);

    void addRowsFrom(QSqlQuery &q);
    // The rows by product, what a save writes.
    QMap<int, Record> productRows() const;
    void recount();

    QList<int> m_filterlist;
    QList<int> m_searchlist;
    int m_products = 0;
    qint64 m_totalquantity = 0;
    int m_quantity_id = 0;
    QString m_search;
    bool m_autoload = false;
    QByteArray m_sortRole = QByteArrayLiteral("quantity");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    int m_location_id = 0;
    bool m_removestockconfirm = false;
    QStringList m_removestockvalues;
    // Since the set's load (or its last save), what a save writes: the
    // products edited, the tags read and those taken off, and the total
    // the set held.
    bool m_loaded = false;
    qint64 m_savedtotal = 0;
    QSet<int> m_touched;
    QSet<QString> m_tagsread;
    QSet<QString> m_tagstaken;
    void touch(int product_id) { m_touched.insert(product_id); }
    void tagsRead(const QStringList &epcs);
    void tagsTaken(const QStringList &epcs);
};
