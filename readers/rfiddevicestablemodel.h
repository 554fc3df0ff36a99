#pragma once
// The connected readers for the interface: one row of texts per reader the
// controller registered, in registration order.

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

class RfidDevicesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RfidDevicesTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int index) const;

    void addDevice(const QString &connectiontype, const QString &connectionaddress, const QString &devicename,
                   const QString &devicemanufacturer, const QString &devicetype, const QString &serialnumber,
                   const QString &connected, const QString &settingspage);
    // Removes the last row with this connection address, if any.
    void removeDevice(const QString &connectionaddress);

public slots:
    void clear();

private:
    QList<QVariantMap> m_rows;
};
