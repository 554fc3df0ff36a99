/*
 * Exposes per-product counts of a stock set to QML as notifying properties, invokable lookups and
 * slots. The counts sit in three hashes that share one key, the product id as text, while history
 * lines carry the id as an integer, so ids must convert both ways. The slots with a location,
 * cause and primary id take what a history entry needs besides the set id.
 */
#pragma once
// An older in-memory editor of one stock set: tagged, manual and total
// counts per product and the EPCs the set holds.

#include <QHash>
#include <QQuickItem>
#include <QStringList>

#include "models/products/productsmodel.h"

// quantity_id, products and count have no WRITE accessor, so QML can bind to them but not assign
// them.
class ProductQuantitiesModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int quantity_id READ quantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(ProductsModel* products READ products NOTIFY productsChanged)
    Q_PROPERTY(QStringList tagepcs READ tagepcs WRITE setTagepcs NOTIFY tagepcsChanged)
    Q_PROPERTY(qint64 count READ count NOTIFY countChanged)
    Q_PROPERTY(bool removestock READ removestock WRITE setRemovestock NOTIFY removestockChanged)
    Q_PROPERTY(double pricetotal READ pricetotal WRITE setPricetotal NOTIFY pricetotalChanged)

public:
    explicit ProductQuantitiesModel(QQuickItem *parent = nullptr);

    int quantity_id() const { return m_quantity_id; }
    ProductsModel *products() const { return m_products; }
    QStringList tagepcs() const { return m_tagepcs; }
    qint64 count() const { return m_count; }
    bool removestock() const { return m_removestock; }
    double pricetotal() const { return m_pricetotal; }

    Q_INVOKABLE int getQuantity(QString product_id);
    Q_INVOKABLE int getTagged(QString product_id);
    Q_INVOKABLE int getUntagged(QString product_id);
    Q_INVOKABLE int getTotal(QString product_id);
    Q_INVOKABLE void setTagepcs(QStringList t);
    Q_INVOKABLE void setQuantity(QString product_id, int quantity);

signals:
    // The first four signals carry no value, so a handler has to read the property; the last two
    // pass the new value along.
    void quantity_idChanged();
    void productsChanged();
    void tagepcsChanged();
    void countChanged();
    void removestockChanged(bool removestock);
    void pricetotalChanged(double pricetotal);

public slots:
    void load(int quantity_id);
    void appendContents(int quantity_id, bool dorefresh = true);
    void appendContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id);
    void removeContents(int quantity_id);
    void removeContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id);
    void diffContentsSaveHistory(int quantity_id, int location_id, QString cause, int primary_id);
    void markTagsSold();
    void save();
    void refresh();
    void increaseQuantity(QString product_id);
    void decreaseQuantity(QString product_id);
    void clearQuantities();
    void addTag(QString epc);
    void removeTag(QString epc);
    int isSame(int quantity_id);
    void setRemovestock(bool removestock);
    void setPricetotal(double pricetotal);

private:
    // A product's count before and after a change: 5 then 3 is a drop of 2.
    struct Line
    {
        int product_id;
        int old_quantity;
        int new_quantity;
    };

    void mergeRows(int quantity_id);
    void mergeTags(int quantity_id);
    void takeOutRows(int quantity_id);
    QStringList tagsOf(int quantity_id) const;
    void finishChange(const char *message);
    void listProducts(const QStringList &ids);
    bool writeHistory(int location_id, qint64 oldTotal, qint64 newTotal, int cause, int cause_id,
                      const QList<Line> &lines, bool logValues);
    // Static, so it sees just the two maps handed in; the earlier one must be copied before the
    // live map is altered.
    static QList<Line> changedLines(const QHash<QString, int> &before, const QHash<QString, int> &after);
    static int causeCode(const QString &cause, bool append);
    // The result is 64-bit, so int counts can add up past 2147483647.
    static qint64 sum(const QHash<QString, int> &map);

    int m_quantity_id = 0;
    ProductsModel *m_products = nullptr;
    QStringList m_tagepcs;
    // Keys match by exact text: "7" and "07" would be two different products.
    QHash<QString, int> m_tagged;
    QHash<QString, int> m_untagged;
    QHash<QString, int> m_total;
    qint64 m_count = 0;
    bool m_removestock = false;
    double m_pricetotal = 0;
};
