/*
 * Declares two Qt models that offer their state as properties, so views bind to them and drive
 * them through slots. The first keeps the parts of an SQL query (columns, joins, base, filter,
 * order) as separate members beside the finished statement, together with the property values for
 * sorting, filtering and searching. The second is a flat one-column table whose rows stand for
 * product ids, read through an invokable getter and not through roles.
 */
#pragma once
// Live products with their category, brand and manufacturer titles for
// de-tagging work, sorted by a chosen column and narrowed by product filter
// criteria; and the replenishment list of a location, which loads nothing.

#include "app/core/sqlquerymodel.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The sort properties have no change signal, so a binding that reads them does not follow later
// changes. The role names and the role list are CONSTANT, which tells Qt that they keep one value
// for the life of the object.
class DetagListModel : public SqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder)
    Q_PROPERTY(QString filterjson READ filterjson WRITE setFilterjson NOTIFY filterjsonChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QStringList customRoleNames READ customRoleNames CONSTANT)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    explicit DetagListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    // Views look up their roles by these names instead of those of the base class, so the hash has
    // to be filled before a view is attached.
    QHash<int, QByteArray> roleNames() const override { return m_customRoles; }

    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QString filterjson() const { return m_filterjson; }
    QVariantMap filtermap() const { return m_filtermap; }
    QStringList customRoleNames() const;
    QVariantList roleList() const { return m_roleList; }
    QString search() const { return m_search; }
    QString statement() const { return m_statement; }

    // Being a plain invokable without a signal, the result is a snapshot: a binding does not run
    // again when the rows change.
    Q_INVOKABLE int count() { return rowCount(); }

    // The column a sort role orders by; p.created for any other text.
    static QString orderColumn(const QByteArray &sortRole);

signals:
    void filterjsonChanged(QString filterjson);
    void filtermapChanged(QVariantMap filtermap);
    void searchChanged(QString search);

public slots:
    void reset();
    void refresh();
    void setSortRole(QByteArray sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setFilterjson(QString filterjson);
    void setFiltermap(QVariantMap filtermap);
    void setSearch(QString search);

private:
    // Narrows the list to the ids of the statement built from filtermap;
    // it is never given a statement from outside.
    void changeFilter(const QString &filter);
    // It takes no arguments, so whatever it depends on has to be stored in the members before the
    // call.
    void run();

    QStringList m_columns;
    QStringList m_joins;
    QHash<int, QByteArray> m_customRoles;
    QVariantList m_roleList;
    QString m_base;
    QString m_filter;
    QString m_order;
    QString m_statement;
    // Together with the descending order below, this puts the newest products first until a caller
    // picks another sorting.
    QByteArray m_sortRole = QByteArrayLiteral("created");
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QString m_filterjson;
    QVariantMap m_filtermap;
    QString m_search;
};

class ReplenishmentListTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(int totalquantity READ totalquantity WRITE setTotalquantity NOTIFY totalquantityChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)

public:
    explicit ReplenishmentListTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent is itself a row, and rows have no children. With three ids the root
        // reports 3 and each row reports 0; without the test, every row would seem to contain the
        // whole list again.
        return parent.isValid() ? 0 : m_productids.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }

    int products() const { return m_products; }
    int totalquantity() const { return m_totalquantity; }
    int location_id() const { return m_location_id; }
    QString search() const { return QString(); }
    bool autoload() const { return m_autoload; }

    // 0 outside the rows.
    Q_INVOKABLE int getProduct_id(int index) { return m_productids.value(index, 0); }

signals:
    void productsChanged(int products);
    void totalquantityChanged(int totalquantity);
    void searchChanged(QString search);
    void autoloadChanged(bool autoload);
    void location_idChanged(int location_id);

public slots:
    void load(int) {}
    void setProducts(int products);
    void setTotalquantity(int totalquantity);
    void setSearch(QString) {}
    void setAutoload(bool autoload);
    void setLocation_id(int location_id);

private:
    // One id per row, in row order. rowCount() takes its size and getProduct_id() reads it with
    // value(), which checks the bounds: with ids 5 and 9, index 1 gives 9, while index 2 or -1
    // gives 0. A change to it must be wrapped in the model's reset or insert and remove calls, or
    // attached views keep a stale row count.
    QList<int> m_productids;
    int m_products = 0;
    int m_totalquantity = 0;
    int m_location_id = 0;
    bool m_autoload = false;
};
