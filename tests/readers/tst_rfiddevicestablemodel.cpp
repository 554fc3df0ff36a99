// The reader table: rows added and removed by connection address.

#include "common/testenv.h"
#include "readers/rfiddevicestablemodel.h"

#include <QApplication>
#include <QSignalSpy>

// Each test fills a fresh table through add() and checks both the rows and the signals that tell a
// view about them. An added device arrives as an inserted row, whereas removing and clearing are
// announced as a reset of the whole model.
class TestRfidDevicesTableModel : public QObject
{
    Q_OBJECT

    static void add(RfidDevicesTableModel &m, const QString &address, const QString &serial)
    {
        // Only address and serial vary. Rows may share an address, so the serial tells which of
        // them is left after a removal.
        m.addDevice(QStringLiteral("USB"), address, QStringLiteral("NUR-10W"), QStringLiteral("Nordic ID"),
                    QStringLiteral("Fixed"), serial, QStringLiteral("Connected"),
                    QStringLiteral("PageRfidSettingsNordic.qml"));
    }

private slots:
    // A device's fields reach the table's views by role name, in any column.
    void rowsAndRoles()
    {
        RfidDevicesTableModel m;
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        add(m, QStringLiteral("COM3"), QStringLiteral("A"));
        QCOMPARE(inserted.count(), 1);
        // The second argument of rowsInserted is the first new row, here 0 in an empty table.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(m.rowCount(), 1);

        const QHash<int, QByteArray> roles = m.roleNames();
        // An unknown role name becomes role -1, so a misspelt name shows up as an empty string in
        // the comparison.
        auto field = [&](int column, const char *name) {
            return m.data(m.index(0, column), roles.key(name, -1)).toString();
        };
        const int last = m.columnCount() - 1;
        QCOMPARE(field(0, "connectiontype"), QStringLiteral("USB"));
        QCOMPARE(field(last, "connectionaddress"), QStringLiteral("COM3"));
        QCOMPARE(field(0, "serialnumber"), QStringLiteral("A"));
        QCOMPARE(field(0, "connected"), QStringLiteral("Connected"));
        QCOMPARE(field(0, "settingspage"), QStringLiteral("PageRfidSettingsNordic.qml"));
        // The cells answer only to the named roles; the display role stays empty.
        QVERIFY(!m.data(m.index(0, 0), Qt::DisplayRole).isValid());
        QVERIFY(!m.data(m.index(1, 0), roles.key("connectiontype")).isValid());
        QCOMPARE(m.get(0).value(QStringLiteral("devicetype")).toString(), QStringLiteral("Fixed"));
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(1).isEmpty());
    }

    // Two rows share COM3, and one call takes out just the later one. The remaining rows keep
    // their order, so "other" moves to no new place.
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

        // An address that is not in the table must not cause a reset.
        m.removeDevice(QStringLiteral("COM9"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.rowCount(), 2);
    }

    // Afterwards even row 0 is out of range, and get() returns an empty map for it.
    void clear()
    {
        RfidDevicesTableModel m;
        add(m, QStringLiteral("COM3"), QStringLiteral("A"));
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.clear();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.get(0).isEmpty());
    }
};

RAVEL_TEST_MAIN(TestRfidDevicesTableModel)
#include "tst_rfiddevicestablemodel.moc"
