#pragma once
// The editable table of products with quantities shared by the stock pages,
// stock movements, de-tagging and the reader controller: one row per product
// with its catalogue, price and custom-field columns, filled from stock sets,
// tag batches, barcodes and manual entries, saved as a stock set or applied
// to a location's stock with history.

#include <QAbstractTableModel>
#include <QDate>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "models/products/productfiltermodel.h"
#include "models/stock/quantitytable.h"

class QSqlQuery;

class ProductQuantityTableModel : public QuantityTableBase
{
    Q_OBJECT
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(qint64 totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
    Q_PROPERTY(qint64 totalorigquantity READ totalorigquantity WRITE setTotalorigquantity NOTIFY totalorigquantityChanged)
    Q_PROPERTY(qint64 totalfilteredquantity READ totalfilteredquantity WRITE setTotalfilteredquantity NOTIFY totalfilteredquantityChanged)
    // Products, not units: those the table holds with a count (what it shows
    // with no search or filter), and those of the rows it shows.
    Q_PROPERTY(int totalproducts READ totalproducts NOTIFY productCountsChanged)
    Q_PROPERTY(int filteredproducts READ filteredproducts NOTIFY productCountsChanged)
    Q_PROPERTY(int quantity_id READ quantity_id WRITE setQuantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool removestockconfirm READ removestockconfirm WRITE setRemovestockconfirm NOTIFY removestockconfirmChanged)
    Q_PROPERTY(bool removeplanogramconfirm READ removeplanogramconfirm WRITE setRemoveplanogramconfirm NOTIFY removeplanogramconfirmChanged)
    Q_PROPERTY(QStringList removestockvalues READ removestockvalues WRITE setRemovestockvalues NOTIFY removestockvaluesChanged)
    Q_PROPERTY(QStringList removeplanogramvalues READ removeplanogramvalues WRITE setRemoveplanogramvalues NOTIFY removeplanogramvaluesChanged)
    Q_PROPERTY(int untagcause READ untagcause WRITE setUntagcause NOTIFY untagcauseChanged)
    Q_PROPERTY(QVariantList quantityvalue READ quantityvalue WRITE setQuantityvalue NOTIFY quantityvalueChanged)
    Q_PROPERTY(QVariantList desiredproducts READ desiredproducts WRITE setDesiredproducts NOTIFY desiredproductsChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    Q_PROPERTY(QString salepricerole READ salepricerole CONSTANT)

public:
    explicit ProductQuantityTableModel(QObject *parent = nullptr);
    // As markTagsSold(confirm); `unitsTaken`: the caller took the tags'
    // units off the stock already (a sale), so their tag rows leave the
    // locations' sets as a confirmed removal's do, no count lowered again.
    bool markTagsSold(bool confirm, bool unitsTaken);

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    int products() const { return m_products; }
    qint64 totalquantity() const { return m_totalquantity; }
    qint64 totalorigquantity() const { return m_totalorigquantity; }
    qint64 totalfilteredquantity() const { return m_totalfilteredquantity; }
    int totalproducts() const { return m_totalproducts; }
    int filteredproducts() const { return m_filteredproducts; }
    int quantity_id() const { return m_quantity_id; }
    QString search() const { return m_search; }
    bool autoload() const { return m_autoload; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QVariantMap filtermap() const { return m_filtermap; }
    QVariantList roleList() const { return m_roleList; }
    // The role of the price a product sells at: its amount in the first live
    // price group (the retail price of the product report), or its cost
    // price where there is no price group.
    QString salepricerole() const { return m_pricefields.value(1, m_pricefields.value(0)); }
    int location_id() const { return m_location_id; }
    bool removestockconfirm() const { return m_removestockconfirm; }
    bool removeplanogramconfirm() const { return m_removeplanogramconfirm; }
    QStringList removestockvalues() const { return m_removestockvalues; }
    QStringList removeplanogramvalues() const { return m_removeplanogramvalues; }
    int untagcause() const { return m_untagcause; }
    QVariantList quantityvalue() const { return m_quantityvalue; }
    QVariantList desiredproducts() const { return m_desiredproducts; }
    QString processingmessage() const { return m_processingmessage; }

    Q_INVOKABLE int getProduct_id(int index);
    Q_INVOKABLE int getQuantity(int product_id);
    Q_INVOKABLE QStringList getTags();
    Q_INVOKABLE QVariantList quantitylist();
    Q_INVOKABLE void setQuantitylist(QVariantList qlist);
    Q_INVOKABLE QVariantList fulfillable();
    Q_INVOKABLE bool moreThanInStock();
    // Random live tags into the table; only while the debug-mode setting is on.
    Q_INVOKABLE void debugAddTags(int limit);
    Q_INVOKABLE void debugAddTags() { debugAddTags(1); }

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void productsChanged(int products);
    void productCountsChanged();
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
    void quantityvalueChanged(QVariantList quantityvalue);
    void untagcauseChanged(int untagcause);
    void desiredproductsChanged(QVariantList desiredproducts);
    void totalorigquantityChanged(qint64 totalorigquantity);
    void processingmessageChanged(QString processingmessage);
    void removeplanogramconfirmChanged(bool removeplanogramconfirm);
    void removeplanogramvaluesChanged(QStringList removeplanogramvalues);
    void totalfilteredquantityChanged(qint64 totalfilteredquantity);

public slots:
    void addTags(QStringList epcs);
    void removeTags(QStringList epcs);
    void addBarcode(QString barcode);
    void increaseQuantity(int product_id);
    void decreaseQuantity(int product_id);
    void setQuantity(int product_id, int quantity);
    void setRowQuantity(int row, int quantity);
    void clearQuantity(int product_id);
    void clearQuantities();
    void refresh();
    void calcTotals();
    void appendToLocationStock(int location_id);
    // Both answer whether the change was committed. A shipment (cause 1)
    // moves only its tags that are live: a tag sold since it was packed
    // does not arrive at a check-in (notArrived() names them). A sale
    // (cause 3) takes no unit here for a tag on its way in a shipment.
    bool stockAdd(int location_id, int causeval, int primary_id);
    // The tags the last check-in left out, each as "<epc> (<product>)".
    QStringList notArrived() const { return m_notarrived; }
    bool stockRemove(int location_id, int causeval, int primary_id);
    void addFromExistingQuantity(int quantity_id);
    void showChanges();
    void setProducts(int products);
    void setTotalquantity(qint64 totalquantity);
    void setQuantity_id(int quantity_id);
    void load(int quantity_id);
    void loadLocation(int location_id);
    void loadFromJson(QJsonArray jsonarray);
    void save();
    // Runs in a savepoint, so it joins a transaction the caller has open;
    // returns whether the marking was written.
    bool markTagsSold(bool confirm) { return markTagsSold(confirm, false); }
    void markTagsSold() { markTagsSold(false); }
    void removeTagsFromPlanograms();
    void loadStockTransferRequested(int stocktransfer_id);
    void loadStockTransferAccepted(int stocktransfer_id);
    void loadStockByAge(int location_id, QString agegroup);
    void loadFilteredStockByAge(ProductFilterModel *filtermodel, QDate rangestart, QDate rangeend);
    void setSearch(QString search);
    void setFiltermap(QVariantMap filtermap);
    void setAutoload(bool autoload);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setLocation_id(int location_id);
    void setRemovestockconfirm(bool removestockconfirm);
    void setRemoveplanogramconfirm(bool removeplanogramconfirm);
    void setRemovestockvalues(QStringList removestockvalues);
    void setRemoveplanogramvalues(QStringList removeplanogramvalues);
    void setUntagcause(int untagcause);
    void setQuantityvalue(QVariantList quantityvalue);
    void setDesiredproducts(QVariantList desiredproducts);
    void setTotalorigquantity(qint64 totalorigquantity);
    void setTotalfilteredquantity(qint64 totalfilteredquantity);
    void setProcessingmessage(QString processingmessage);

private:
    // "quantity" of an age-restricted table: "<tags of that age> of <count>".
    bool ownValue(int product_id, const QByteArray &name, const Record &record, QVariant *value) const override;
    // Runs the product-id statement built from filtermap; it is never given
    // a statement from outside.
    void changeFilter(const QString &filter);

    // Adds a product that has no record, from a product statement.
    void addProductRows(const QString &sql);
    qint64 filteredQuantity() const;
    // Recounts totalproducts and filteredproducts.
    void countProducts();
    void loadTransferSets(const char *column, int stocktransfer_id);
    void addEpcsOfQuery(QSqlQuery &q);
    bool changeLocationStock(int location_id, int causeval, int primary_id, bool add);
    // The prices of the loaded rows, read on a worker thread: the value
    // totals follow once they are in.
    void readLoadedPrices();
    void takePrices();
    // The planogram step on the given connection; false when a statement
    // failed. `retire`: a sale's, whose items' rows in the areas retire.
    bool takeTagsFromPlanograms(QSqlDatabase db, int user, const QString &now, bool retire = false);

    QList<int> m_filterlist;
    QList<int> m_searchlist;
    int m_products = 0;
    qint64 m_totalquantity = 0;
    qint64 m_totalorigquantity = 0;
    qint64 m_totalfilteredquantity = 0;
    int m_totalproducts = 0;
    int m_filteredproducts = 0;
    int m_quantity_id = 0;
    QString m_search;
    bool m_autoload = false;
    QByteArray m_sortRole = QByteArrayLiteral("quantity");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    int m_location_id = 0;
    bool m_removestockconfirm = false;
    bool m_removeplanogramconfirm = false;
    QStringList m_removestockvalues;
    QStringList m_removeplanogramvalues;
    int m_untagcause = 6;
    QStringList m_notarrived;
    QVariantList m_quantityvalue;
    QVariantList m_desiredproducts;
    QString m_processingmessage;
    QStringList m_pricefields;
    QHash<int, int> m_agecounts;
    // The set whose counts and tags the table loaded (0 when it holds none
    // as loaded), those counts by product and those tags: what a save of a
    // location's set is judged against.
    int m_loadedset = 0;
    QHash<int, int> m_loadedcounts;
    QSet<QString> m_loadedepcs;
    bool m_agerestricted = false;
    // Prices in a flat form: one allocation each, however many rows.
    struct Prices
    {
        bool ok = false; // the products could be read
        QStringList keys;
        QVector<int> ids;
        QVector<QVariant> values; // ids.size() x keys.size(), row by row
    };
    QFutureWatcher<Prices> m_prices;
    bool m_pricesPending = false;
};

// The rows of a product quantity table whose count differs from the count
// they were loaded with.
class ProductQuantityChangedFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ProductQuantityChangedFilterModel(QObject *parent = nullptr) : QSortFilterProxyModel(parent) {}

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
