/*
 * Declares a flat table model, made for binding through properties, whose rows are pairs of
 * location and product. The public slots change private books keyed by those ids and then rebuild
 * the rows, while const readers fill in product columns on demand.
 */
#pragma once
// Plans a stock transfer into the current location: the desired products,
// the part of each still unassigned and the quantities assigned to each
// source location; writes one transfer with one request per source.

#include "models/stock/quantitytable.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The calls have an order: the desired products first, then any number of assignments, then
// sendRequests(). Setting the desired products again discards the assignments. Row, book and cache
// members depend on each other, so a change to the books has to be followed by calcTotals() and
// refresh().
class StockTransferCart : public QAbstractTableModel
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
    Q_PROPERTY(int untagcause READ untagcause WRITE setUntagcause NOTIFY untagcauseChanged)
    Q_PROPERTY(QVariantList quantityvalue READ quantityvalue WRITE setQuantityvalue NOTIFY quantityvalueChanged)
    Q_PROPERTY(QVariantList desiredproducts READ desiredproducts WRITE setDesiredproducts NOTIFY desiredproductsChanged)
    Q_PROPERTY(QVariantList assignedproducts READ assignedproducts WRITE setAssignedproducts NOTIFY assignedproductsChanged)
    Q_PROPERTY(QVariantList unassignedproducts READ unassignedproducts WRITE setUnassignedproducts NOTIFY unassignedproductsChanged)
    Q_PROPERTY(bool showAssigned READ showAssigned WRITE setShowAssigned NOTIFY showAssignedChanged)
    Q_PROPERTY(bool showUnassigned READ showUnassigned WRITE setShowUnassigned NOTIFY showUnassignedChanged)
    Q_PROPERTY(bool assignmentComplete READ assignmentComplete WRITE setAssignmentComplete NOTIFY assignmentCompleteChanged)

public:
    explicit StockTransferCart(QObject *parent = nullptr);

    // Zero below any valid parent, as the rows have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Counts the roles; data() looks at the role and not at the column.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The role hash is filled in the constructor and not changed afterwards, so views may keep it.
    QHash<int, QByteArray> roleNames() const override { return m_columns.roles; }

    int products() const { return m_products; }
    int totalquantity() const { return m_totalquantity; }
    int quantity_id() const { return m_quantity_id; }
    QString search() const { return m_search; }
    bool autoload() const { return m_autoload; }
    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QVariantMap filtermap() const { return m_filtermap; }
    // Declared CONSTANT above, which holds because the constructor alone builds the list.
    QVariantList roleList() const { return m_columns.roleList; }
    int location_id() const { return m_location_id; }
    bool removestockconfirm() const { return m_removestockconfirm; }
    QStringList removestockvalues() const { return m_removestockvalues; }
    int untagcause() const { return m_untagcause; }
    QVariantList quantityvalue() const { return m_quantityvalue; }
    QVariantList desiredproducts() const { return m_desiredproducts; }
    QVariantList assignedproducts() const { return m_assignedproducts; }
    QVariantList unassignedproducts() const { return m_unassignedproducts; }
    bool showAssigned() const { return m_showAssigned; }
    bool showUnassigned() const { return m_showUnassigned; }
    bool assignmentComplete() const { return m_assignmentComplete; }

signals:
    void saveSuccessful();
    // Sent by sendRequests() both when writing is not permitted and when a write failed; the
    // message tells which.
    void saveFailed(QString message);
    // Sent once for a whole plan, not per request.
    void requestsSent();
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
    void quantityvalueChanged(QVariantList quantityvalue);
    void untagcauseChanged(int untagcause);
    void desiredproductsChanged(QVariantList desiredproducts);
    void assignedproductsChanged(QVariantList assignedproducts);
    void unassignedproductsChanged(QVariantList unassignedproducts);
    void showAssignedChanged(bool showAssigned);
    void showUnassignedChanged(bool showUnassigned);
    void assignmentCompleteChanged(bool assignmentComplete);

public slots:
    // Returns to the desired list with nothing assigned; use refresh() when the assignments have
    // to survive.
    void reload();
    void sendRequests();
    // The quantity is the new total for the pair, not an addition: 4 and then 7 leaves 7 assigned.
    void setQuantity(int location_id, int product_id, int quantity);
    // Each entry is a map with product_id and quantity. A missing key reads as 0, so an entry
    // without product_id is refused and one without quantity sets the pair to 0; the other entries
    // are still booked.
    void setQuantities(int location_id, QVariantList productquantities);
    void clearQuantities();
    // Rebuilds the rows from the books in memory and runs no statement itself.
    void refresh();
    // Recomputes the unassigned list and the completion flag from the pool; the rows are left
    // alone.
    void calcTotals();
    void save() {}
    void setSearch(QString search);
    void setProducts(int products);
    void setTotalquantity(int totalquantity);
    void setQuantity_id(int quantity_id);
    void setAutoload(bool autoload);
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFiltermap(QVariantMap filtermap);
    void setLocation_id(int location_id);
    void setRemovestockconfirm(bool removestockconfirm);
    void setRemovestockvalues(QStringList removestockvalues);
    void setQuantityvalue(QVariantList quantityvalue);
    void setUntagcause(int untagcause);
    void setDesiredproducts(QVariantList desiredproducts);
    void setAssignedproducts(QVariantList assignedproducts);
    // calcTotals() overwrites this list, so a value set from outside lasts until the next change
    // of the books.
    void setUnassignedproducts(QVariantList unassignedproducts);
    void setShowAssigned(bool showAssigned);
    void setShowUnassigned(bool showUnassigned);
    // Also recomputed by calcTotals(), from whether any product has a positive rest.
    void setAssignmentComplete(bool assignmentComplete);

private:
    // Runs the product-id statement built from filtermap; it is never given
    // a statement from outside.
    void changeFilter(const QString &filter);
    // The product rows of the live products of the id list, their product
    // columns not read yet.
    void readProducts(const QString &ids);
    // The product columns of these products' rows, where not read yet.
    void readCatalogue(const QList<int> &products) const;
    // Those of a shown row, together with a page of rows around it.
    void readRows(int row) const;
    // setQuantity without the totals and rows; false when refused.
    // readProduct: a product without a product row is looked up.
    bool assign(int location_id, int product_id, int quantity, bool readProduct);
    // The writes of sendRequests; false when one failed.
    bool writeRequests();

    // Role numbers with their names, together with the catalogue's role list. The roles added by
    // the cart are in the first but not in the second.
    QuantityTable::Columns m_columns;
    QStringList m_recordColumns;
    QLocale m_locale;
    // Desired quantity by product id, as last loaded. Assignments do not change it.
    QHash<int, int> m_desired;
    // Quantity by location and then product, with the unassigned pool under key 0. Between reloads
    // an assignment keeps the sum over all locations of a product equal to its desired quantity:
    // 10 desired may stand as 3 in the pool, 5 at one location and 2 at another. Write to it
    // through assign() to keep that sum.
    QMap<int, QMap<int, int>> m_locationmap;
    // Quantity id and title by location id, including the made-up entry for the pool.
    QMap<int, QVariantMap> m_locationdata;
    // Cache of live products by id. It can lack a product that the books hold, so a lookup must
    // cope with a missing record.
    QuantityTable::Rows m_productdata;
    // The visible (location, product) pairs in row order. They are keys into the maps above and
    // hold no quantities, and they change only inside a model reset.
    QList<QPair<int, int>> m_rows;
    // Product ids that matched the search; they count only while m_search is not empty.
    QList<int> m_searchmatches;
    // Product ids that passed the filter; empty both without a filter and when nothing passed,
    // which m_filtermap decides.
    QList<int> m_filtermatches;

    int m_products = 0;
    int m_totalquantity = 0;
    int m_quantity_id = 0;
    QString m_search;
    bool m_autoload = false;
    QByteArray m_sortRole = QByteArrayLiteral("unassigned");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QVariantMap m_filtermap;
    int m_location_id = 0;
    bool m_removestockconfirm = false;
    QStringList m_removestockvalues;
    int m_untagcause = 6;
    QVariantList m_quantityvalue;
    QVariantList m_desiredproducts;
    QVariantList m_assignedproducts;
    QVariantList m_unassignedproducts;
    // With these two defaults the table shows what is assigned to source locations and hides the
    // pool.
    bool m_showAssigned = true;
    bool m_showUnassigned = false;
    // True at first because an empty cart has nothing left to assign.
    bool m_assignmentComplete = true;
};
