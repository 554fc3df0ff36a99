/*
 * Sorts each source row into short, equal or over and shows it according to the flag for that
 * class. Changing a flag calls for the filter to be run again.
 */
#include "stockproxymodel.h"

#include "models/stock/stocksetter.h"

StockProxyModel::StockProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

STOCK_SETTER_THEN(StockProxyModel, setShowless, bool, m_showless, showlessChanged, invalidateFilter())
STOCK_SETTER_THEN(StockProxyModel, setShowsame, bool, m_showsame, showsameChanged, invalidateFilter())
STOCK_SETTER_THEN(StockProxyModel, setShowmore, bool, m_showmore, showmoreChanged, invalidateFilter())

bool StockProxyModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(source_row, 0, source_parent);
    if (!index.isValid())
        return false;
    const QHash<int, QByteArray> roles = source->roleNames();
    // A source without the role makes key() return 0, which is Qt::DisplayRole.
    const QVariant missing = index.data(roles.key(QByteArrayLiteral("missing"), 0));
    const QVariant foundnew = index.data(roles.key(QByteArrayLiteral("foundnew"), 0));
    if (!missing.isValid() || !foundnew.isValid())
        return false;
    const int m = missing.toInt();
    const int f = foundnew.toInt();
    // Missing 2 is short, both 0 is equal, and missing 0 with foundnew 3 is over. Negative figures
    // fit no class and stay hidden.
    if (m > 0)
        return m_showless;
    if (m == 0 && f == 0)
        return m_showsame;
    if (m == 0 && f > 0)
        return m_showmore;
    return false;
}
