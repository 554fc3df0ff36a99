#include "stockproxymodel.h"

StockProxyModel::StockProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void StockProxyModel::setShowless(bool showless)
{
    if (m_showless == showless)
        return;
    m_showless = showless;
    emit showlessChanged(m_showless);
    invalidateFilter();
}

void StockProxyModel::setShowsame(bool showsame)
{
    if (m_showsame == showsame)
        return;
    m_showsame = showsame;
    emit showsameChanged(m_showsame);
    invalidateFilter();
}

void StockProxyModel::setShowmore(bool showmore)
{
    if (m_showmore == showmore)
        return;
    m_showmore = showmore;
    emit showmoreChanged(m_showmore);
    invalidateFilter();
}

bool StockProxyModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(source_row, 0, source_parent);
    if (!index.isValid())
        return false;
    const QHash<int, QByteArray> roles = source->roleNames();
    const QVariant missing = index.data(roles.key(QByteArrayLiteral("missing"), 0));
    const QVariant foundnew = index.data(roles.key(QByteArrayLiteral("foundnew"), 0));
    if (!missing.isValid() || !foundnew.isValid())
        return false;
    const int m = missing.toInt();
    const int f = foundnew.toInt();
    if (m > 0)
        return m_showless;
    if (m == 0 && f == 0)
        return m_showsame;
    if (m == 0 && f > 0)
        return m_showmore;
    return false;
}
