/*
 * Declares the tree node, which owns its children, and the read-only item model that serves one
 * tree of such nodes and finds them by value.
 */
#pragma once
// The tree of location scopes a filter can choose: all locations grouped by
// country, county and city, and the live store groups.

#include <QAbstractItemModel>
#include <QList>
#include <QVariant>
#include <QVariantList>

// Deleting a node deletes its children, so deleting the root frees the whole tree. A child must
// not be deleted on its own while its parent still lists it.
class StoreGroupTreeItem
{
public:
    explicit StoreGroupTreeItem(const QVariantList &data, StoreGroupTreeItem *parent = nullptr);
    ~StoreGroupTreeItem();

    StoreGroupTreeItem *appendChild(StoreGroupTreeItem *child);
    StoreGroupTreeItem *child(int row) const;
    int childCount() const { return m_children.size(); }
    // The size of the node's own data, which is two for the nodes build() makes, so the model has
    // two columns at each level.
    int columnCount() const { return m_data.size(); }
    QVariant data(int column) const;
    StoreGroupTreeItem *parentItem() const { return m_parent; }
    int row() const;

private:
    QList<StoreGroupTreeItem *> m_children;
    QVariantList m_data;
    // Not owned; null marks the root.
    StoreGroupTreeItem *m_parent;
};

class StoreGroupsTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit StoreGroupsTreeModel(QObject *parent = nullptr);
    ~StoreGroupsTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    Q_INVOKABLE QVariantList getChildrenIndexes();
    Q_INVOKABLE QModelIndex getChildIndex(const QString &location) const;
    // An unknown name gives 0, which is also the value of Qt::DisplayRole.
    Q_INVOKABLE int role(const QByteArray &rolename) const { return m_roles.key(rolename, 0); }
    Q_INVOKABLE void refresh();

private:
    void build();
    void collect(StoreGroupTreeItem *item, QVariantList *out) const;
    QModelIndex find(StoreGroupTreeItem *item, const QString &value) const;
    QModelIndex indexOf(StoreGroupTreeItem *item) const;

    // Owned. refresh() replaces it, and with it goes each node that an earlier QModelIndex points
    // to.
    StoreGroupTreeItem *m_root = nullptr;
    QHash<int, QByteArray> m_roles;
    QVariantList m_indexes;
};
