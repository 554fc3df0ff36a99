/*
 * Holds a list of string maps, one per row, and serves their values to views by named role. The
 * role names double as the map keys, so addDevice(), roles() and data() must agree on their
 * spelling. Changes to the list run between the model's begin and end calls, which keeps attached
 * views in step with m_rows.
 */
#include "readers/rfiddevicestablemodel.h"

namespace {
const QHash<int, QByteArray> &roles()
{
    static const QHash<int, QByteArray> r = {
        {Qt::UserRole + 1, "connectiontype"},
        {Qt::UserRole + 2, "connectionaddress"},
        {Qt::UserRole + 3, "devicename"},
        {Qt::UserRole + 4, "devicemanufacturer"},
        {Qt::UserRole + 5, "devicetype"},
        {Qt::UserRole + 6, "serialnumber"},
        {Qt::UserRole + 7, "connected"},
        {Qt::UserRole + 8, "settingspage"},
    };
    return r;
}
} // namespace

RfidDevicesTableModel::RfidDevicesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int RfidDevicesTableModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int RfidDevicesTableModel::columnCount(const QModelIndex &) const
{
    // Eight, one per role, but data() does not look at the column: a role gives the same value in
    // each column of a row.
    return roles().size();
}

QVariant RfidDevicesTableModel::data(const QModelIndex &index, int role) const
{
    // Qt::DisplayRole is not among the roles, so a call with the default role gets an invalid
    // QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || !roles().contains(role))
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(roles().value(role)));
}

QHash<int, QByteArray> RfidDevicesTableModel::roleNames() const
{
    return roles();
}

QVariantMap RfidDevicesTableModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QVariantMap();
    return m_rows.at(index);
}

void RfidDevicesTableModel::addDevice(const QString &connectiontype, const QString &connectionaddress,
                                      const QString &devicename, const QString &devicemanufacturer,
                                      const QString &devicetype, const QString &serialnumber,
                                      const QString &connected, const QString &settingspage)
{
    QVariantMap row;
    row.insert(QStringLiteral("connectiontype"), connectiontype);
    row.insert(QStringLiteral("connectionaddress"), connectionaddress);
    row.insert(QStringLiteral("devicename"), devicename);
    row.insert(QStringLiteral("devicemanufacturer"), devicemanufacturer);
    row.insert(QStringLiteral("devicetype"), devicetype);
    row.insert(QStringLiteral("serialnumber"), serialnumber);
    row.insert(QStringLiteral("connected"), connected);
    row.insert(QStringLiteral("settingspage"), settingspage);
    // First and last new row are the same index: with 3 rows present, row 3 is announced as 3 to 3
    // before the append.
    const int at = m_rows.size();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void RfidDevicesTableModel::removeDevice(const QString &connectionaddress)
{
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows.at(i).value(QStringLiteral("connectionaddress")).toString() == connectionaddress) {
            // The reset starts only once a match is found, so an unknown address leaves views and
            // their selection undisturbed.
            beginResetModel();
            m_rows.removeAt(i);
            endResetModel();
            return;
        }
    }
}

void RfidDevicesTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
