#include "productlistsettings.h"

ProductListSettings::ProductListSettings(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ProductListSettings::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 0;
}

int ProductListSettings::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ProductListSettings::data(const QModelIndex &, int) const
{
    return QVariant();
}
