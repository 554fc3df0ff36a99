#include "planogramchangedfiltermodel.h"

PlanogramChangedFilterModel::PlanogramChangedFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void PlanogramChangedFilterModel::setEditExpected(bool editExpected)
{
    if (m_editExpected == editExpected)
        return;
    m_editExpected = editExpected;
    emit editExpectedChanged(editExpected);
    invalidateFilter();
}

bool PlanogramChangedFilterModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(source_row, 0, source_parent);
    if (!index.isValid())
        return false;
    const QHash<int, QByteArray> roles = source->roleNames();
    // a name the source lacks reads through role 0
    const int current = roles.key(m_editExpected ? "expected" : "actual", 0);
    const int loaded = roles.key(m_editExpected ? "origexpected" : "origactual", 0);
    const QVariant now = index.data(current);
    const QVariant then = index.data(loaded);
    return now.isValid() && then.isValid() && now.toInt() != then.toInt();
}
