// The reader table: rows added and removed by connection address.

#include "common/testenv.h"
#include "readers/rfiddevicestablemodel.h"

#include <QApplication>
#include <QSignalSpy>

class TestRfidDevicesTableModel : public QObject
{
    Q_OBJECT

    static void add(RfidDevicesTableModel &m, const QString &address, const QString &serial)
    {
        m.addDevice(QStringLiteral("USB"), address, QStringLiteral("NUR-10W"), QStringLiteral("Nordic ID"),
                    QStringLiteral("Fixed"), serial, QStringLiteral("Connected"),
                    QStringLiteral("PageRfidSettingsNordic.qml"));
    }

private slots:
    void rowsAndRoles()
    {
        RfidDevicesTableModel m;
        QCOMPARE(m.columnCount(), 8);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        add(m, QStringLiteral("COM3"), QStringLiteral("A"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(m.rowCount(), 1);

        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("connectiontype"));
        QCOMPARE(roles.value(Qt::UserRole + 8), QByteArray("settingspage"));
        QCOMPARE(m.data(m.index(0, 5), Qt::UserRole + 2).toString(), QStringLiteral("COM3"));
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole + 6).toString(), QStringLiteral("A"));
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole + 7).toString(), QStringLiteral("Connected"));
        QVERIFY(!m.data(m.index(0, 0), Qt::DisplayRole).isValid());
        QVERIFY(!m.data(m.index(1, 0), Qt::UserRole + 1).isValid());
        QCOMPARE(m.get(0).value(QStringLiteral("devicetype")).toString(), QStringLiteral("Fixed"));
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(1).isEmpty());
    }

    void removeTakesTheLastMatch()
    {
        RfidDevicesTableModel m;
        add(m, QStringLiteral("COM3"), QStringLiteral("first"));
        add(m, QStringLiteral("COM4"), QStringLiteral("other"));
        add(m, QStringLiteral("COM3"), QStringLiteral("later"));
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.removeDevice(QStringLiteral("COM3"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.get(0).value(QStringLiteral("serialnumber")).toString(), QStringLiteral("first"));
        QCOMPARE(m.get(1).value(QStringLiteral("serialnumber")).toString(), QStringLiteral("other"));

        m.removeDevice(QStringLiteral("COM9"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.rowCount(), 2);
    }

    void clear()
    {
        RfidDevicesTableModel m;
        add(m, QStringLiteral("COM3"), QStringLiteral("A"));
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.columnCount(), 8);
    }
};

RAVEL_TEST_MAIN(TestRfidDevicesTableModel)
#include "tst_rfiddevicestablemodel.moc"
