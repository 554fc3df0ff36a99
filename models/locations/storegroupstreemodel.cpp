/*
 * Builds a two-column tree of location scopes from the database and serves it as a Qt item model.
 * build() makes the nodes under a root that also holds the column headings; each node carries a
 * value such as location:12 and a label to show. A QModelIndex made here carries a raw node
 * pointer, which index(), parent() and data() cast back, so it must not be used after refresh()
 * has deleted the tree. getChildrenIndexes() and getChildIndex() walk the nodes directly to hand
 * out indexes.
 */
#include "storegroupstreemodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// ---- StoreGroupTreeItem ----

StoreGroupTreeItem::StoreGroupTreeItem(const QVariantList &data, StoreGroupTreeItem *parent)
    : m_data(data)
    , m_parent(parent)
{
}

StoreGroupTreeItem::~StoreGroupTreeItem()
{
    qDeleteAll(m_children);
}

// Takes ownership of the child but does not set its parent pointer. The child must have been built
// with this item as its parent; with another one, row() would not find it in that parent's list
// and would give -1.
StoreGroupTreeItem *StoreGroupTreeItem::appendChild(StoreGroupTreeItem *child)
{
    m_children.append(child);
    return child;
}

StoreGroupTreeItem *StoreGroupTreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

QVariant StoreGroupTreeItem::data(int column) const
{
    return column >= 0 && column < m_data.size() ? m_data.at(column) : QVariant();
}

int StoreGroupTreeItem::row() const
{
    return m_parent ? m_parent->m_children.indexOf(const_cast<StoreGroupTreeItem *>(this)) : 0;
}

// ---- StoreGroupsTreeModel ----

StoreGroupsTreeModel::StoreGroupsTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    m_roles.insert(Qt::UserRole + 1, "groupname");
    m_roles.insert(Qt::UserRole + 2, "title");
    build();
}

StoreGroupsTreeModel::~StoreGroupsTreeModel()
{
    delete m_root;
}

// The whole tree is replaced inside one reset, which tells views to drop the indexes they hold.
// build() makes a new root even when its queries fail, so the model then still has its two fixed
// top nodes.
void StoreGroupsTreeModel::refresh()
{
    beginResetModel();
    delete m_root;
    m_root = nullptr;
    build();
    endResetModel();
}

void StoreGroupsTreeModel::build()
{
    m_root = new StoreGroupTreeItem({QStringLiteral("Group Name"), QStringLiteral("Title")});
    auto node = [](StoreGroupTreeItem *parent, const QString &value, const QString &label) {
        return parent->appendChild(new StoreGroupTreeItem({value, label}, parent));
    };
    StoreGroupTreeItem *all = node(m_root, QString(), QStringLiteral("All Locations"));
    StoreGroupTreeItem *groups = node(m_root, QStringLiteral("unselectable"), QStringLiteral("Custom Store Group"));

    QSqlQuery query;
    if (query.exec(QStringLiteral(
            "SELECT c.country, a.address_id, a.county, a.city, l.title, l.location_id FROM locations AS l "
            "LEFT JOIN addresses AS a ON l.address_id=a.address_id LEFT JOIN countries AS c "
            "ON a.country_code = c.country_code WHERE l.status=0 ORDER BY c.country, a.county, a.city, l.title"))) {
        QString country, county, city;
        StoreGroupTreeItem *countryNode = nullptr, *countyNode = nullptr, *cityNode = nullptr;
        // A row is compared only with the names before it, so the ORDER BY is what gathers a
        // country, county or city under one node. Address 9 (Spain, Girona, Blanes, location 4)
        // followed by address 7 (Spain, Girona, Roses, location 12) gives groupcountry:9,
        // groupcounty:9, groupcity:9 and location:4, then only groupcity:7 and location:12. A
        // group's value thus holds the address id of the row that opened it.
        while (query.next()) {
            const QString rowCountry = query.value(0).toString();
            const QString address = QString::number(query.value(1).toInt());
            const QString rowCounty = query.value(2).toString();
            const QString rowCity = query.value(3).toString();
            if (!rowCountry.isEmpty() && rowCountry != country) {
                country = rowCountry;
                countryNode = node(all, QStringLiteral("groupcountry:") + address, rowCountry);
                // A county or city of the same name in the next country needs its own node, so the
                // remembered names are cleared with the country.
                county.clear();
                city.clear();
            }
            // A level that is empty in the row is skipped: a location without an address has no
            // country, county or city and hangs directly under All Locations.
            StoreGroupTreeItem *parent = rowCountry.isEmpty() ? all : countryNode;
            if (!rowCounty.isEmpty() && rowCounty != county) {
                county = rowCounty;
                countyNode = node(parent, QStringLiteral("groupcounty:") + address, rowCounty);
                city.clear();
            }
            if (!rowCounty.isEmpty())
                parent = countyNode;
            if (!rowCity.isEmpty() && rowCity != city) {
                city = rowCity;
                cityNode = node(parent, QStringLiteral("groupcity:") + address, rowCity);
            }
            if (!rowCity.isEmpty())
                parent = cityNode;
            node(parent, QStringLiteral("location:") + QString::number(query.value(5).toInt()), query.value(4).toString());
        }
    } else {
        qDebug() << "StoreGroupsTreeModel" << query.lastError().text();
    }

    if (query.exec(QStringLiteral("SELECT title, storegroup_id FROM storegroups WHERE status=0 ORDER BY title"))) {
        while (query.next())
            node(groups, QStringLiteral("storegroup:") + QString::number(query.value(1).toInt()), query.value(0).toString());
    } else {
        qDebug() << "StoreGroupsTreeModel" << query.lastError().text();
    }
}

QModelIndex StoreGroupsTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    StoreGroupTreeItem *p = parent.isValid() ? static_cast<StoreGroupTreeItem *>(parent.internalPointer()) : m_root;
    StoreGroupTreeItem *c = p->child(row);
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex StoreGroupsTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    StoreGroupTreeItem *p = static_cast<StoreGroupTreeItem *>(index.internalPointer())->parentItem();
    // Top-level nodes report no parent, since views know the root as the invalid index. The index
    // that getChildrenIndexes() makes for the root itself has no parent item and ends here too.
    if (!p || p == m_root)
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int StoreGroupsTreeModel::rowCount(const QModelIndex &parent) const
{
    // Children belong to column 0 only, which is also the column parent() gives its indexes.
    if (parent.column() > 0)
        return 0;
    StoreGroupTreeItem *p = parent.isValid() ? static_cast<StoreGroupTreeItem *>(parent.internalPointer()) : m_root;
    return p->childCount();
}

int StoreGroupsTreeModel::columnCount(const QModelIndex &parent) const
{
    StoreGroupTreeItem *p = parent.isValid() ? static_cast<StoreGroupTreeItem *>(parent.internalPointer()) : m_root;
    return p->columnCount();
}

QVariant StoreGroupsTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const StoreGroupTreeItem *item = static_cast<StoreGroupTreeItem *>(index.internalPointer());
    const QByteArray name = m_roles.value(role);
    qDebug() << "StoreGroupsTreeModel::data" << name << index.column() << (role == Qt::DisplayRole);
    if (name == "groupname")
        return item->data(0);
    if (name == "title")
        return item->data(1);
    // A role outside m_roles has an empty name and falls through to here, so a view can read a
    // node either by role name or by Qt::DisplayRole and column.
    if (role == Qt::DisplayRole)
        return item->data(index.column());
    return QVariant();
}

QVariant StoreGroupsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_root->data(section);
    return QVariant();
}

Qt::ItemFlags StoreGroupsTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QModelIndex StoreGroupsTreeModel::indexOf(StoreGroupTreeItem *item) const
{
    return createIndex(item->row(), 0, item);
}

void StoreGroupsTreeModel::collect(StoreGroupTreeItem *item, QVariantList *out) const
{
    for (int i = 0; i < item->childCount(); ++i) {
        StoreGroupTreeItem *c = item->child(i);
        qDebug() << "StoreGroupsTreeModel node" << c->data(0);
        out->append(QVariant::fromValue(indexOf(c)));
        collect(c, out);
    }
}

// The list starts with an index for the root and goes on depth first, each node before its
// children. Its entries hold node pointers, so after refresh() it has to be fetched again.
QVariantList StoreGroupsTreeModel::getChildrenIndexes()
{
    m_indexes.clear();
    m_indexes.append(QVariant::fromValue(createIndex(0, 0, m_root)));
    collect(m_root, &m_indexes);
    return m_indexes;
}

// A node that matches wins over its descendants; a later child's match
// wins over an earlier one's.
QModelIndex StoreGroupsTreeModel::find(StoreGroupTreeItem *item, const QString &value) const
{
    // The root is left out, as its first value is a column heading and not a scope.
    if (item != m_root && item->data(0).toString() == value)
        return indexOf(item);
    QModelIndex found;
    for (int i = 0; i < item->childCount(); ++i) {
        const QModelIndex m = find(item->child(i), value);
        if (m.isValid())
            found = m;
    }
    return found;
}

// Gives an invalid index when no node has the value.
QModelIndex StoreGroupsTreeModel::getChildIndex(const QString &location) const
{
    return find(m_root, location);
}
