/*
 * Sorts a source list for QML, turning a role name into the source's role number before handing it
 * to QSortFilterProxyModel. The name and order are kept here, and a change of either sorts again
 * at once. Role names come from the source, so a name can be resolved only while a source is set.
 */
#include "sortfilterproxymodel.h"

#include "app/core/sqlquerymodel.h"

#include <QDebug>

SortFilterProxyModel::SortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    connect(this, &QSortFilterProxyModel::rowsInserted, this, &SortFilterProxyModel::countChanged);
    connect(this, &QSortFilterProxyModel::rowsRemoved, this, &SortFilterProxyModel::countChanged);
}

void SortFilterProxyModel::setSource(QObject *source)
{
    setSourceModel(qobject_cast<QAbstractItemModel *>(source));
}

QHash<int, QByteArray> SortFilterProxyModel::roleNames() const
{
    if (QAbstractItemModel *src = sourceModel())
        return src->roleNames();
    return {};
}

int SortFilterProxyModel::roleKey(const QByteArray &name) const
{
    const auto roles = roleNames();
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

void SortFilterProxyModel::setSortRole(const QByteArray &role)
{
    qDebug() << "SortFilterProxyModel::setSortRole: " << role << " current: " << m_sortRole;
    if (m_sortRole == role)
        return;
    m_sortRole = role;
    // Without a source, or for a name it lacks, this is -1; componentComplete() looks the name up
    // again.
    const int key = roleKey(role);
    QSortFilterProxyModel::setSortRole(key);
    sort(0, m_sortOrder);
    qDebug() << "sort role: " << key << " order: " << m_sortOrder;
}

void SortFilterProxyModel::setSortOrder(Qt::SortOrder order)
{
    qDebug() << "SortFilterProxyModel::setSortOrder: " << order;
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    sort(0, order);
    qDebug() << "sort role: " << roleKey(m_sortRole) << " order: " << order;
}

void SortFilterProxyModel::componentComplete()
{
    m_complete = true;
    // QML may assign sortRole before source, so a number found then may be -1.
    if (!m_sortRole.isEmpty())
        QSortFilterProxyModel::setSortRole(roleKey(m_sortRole));
}

QJSValue SortFilterProxyModel::get(int index)
{
    return rowToScriptObject(this, this, index);
}
