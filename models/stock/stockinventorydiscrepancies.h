#pragma once
// Reason counts of one stock check: per product the difference between an
// expected and a found stock set, split over the discrepancy reasons, kept
// in stockinventorydiscrepancies.

#include "models/products/productsmodel.h"

#include <QMap>
#include <QMetaType>
#include <QQuickItem>
#include <QString>

// Product id (decimal text) -> reason id (decimal text) or "total" -> count.
typedef QMap<QString, int> ReasonCounts;
typedef QMap<QString, ReasonCounts> ReasonMap;
Q_DECLARE_METATYPE(ReasonMap)

class StockInventoryDiscrepancies : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int stockinventory_id READ stockinventory_id WRITE setStockinventory_id NOTIFY stockinventory_idChanged)
    Q_PROPERTY(ProductsModel *products READ products NOTIFY productsChanged)
    Q_PROPERTY(ReasonMap reasonmap READ reasonmap NOTIFY reasonmapChanged)

public:
    explicit StockInventoryDiscrepancies(QQuickItem *parent = nullptr);

    int stockinventory_id() const { return m_stockinventory_id; }
    ProductsModel *products() const { return m_products; }
    ReasonMap reasonmap() const { return m_reasonmap; }

    Q_INVOKABLE int getTotal(QString product_id);
    Q_INVOKABLE int getReasonTotal(QString reason, QString product_id);
    Q_INVOKABLE void increase(QString reason, QString product_id);
    Q_INVOKABLE void decrease(QString reason, QString product_id);

    // The reason ids a caller may count under: "0" (not yet explained) and
    // the named reasons "-1" to "-6".
    static bool isKnownReason(const QString &reason);

signals:
    void stockinventory_idChanged(int stockinventory_id);
    void productsChanged(ProductsModel *products);
    void reasonmapChanged();
    void saveSuccessful();
    void saveFailed();

public slots:
    void generate(int stockinventory_id, int expectedquantity_id, int foundquantity_id);
    void load(int stockinventory_id);
    void save();
    void setStockinventory_id(int stockinventory_id);

private:
    void logMap() const;
    // Moves `step` units onto a reason from "0" (not yet explained).
    void change(const QString &reason, const QString &product_id, int step);

    int m_stockinventory_id = 0;
    ProductsModel *m_products = nullptr;
    ReasonMap m_reasonmap;
};
