// Two devices, each with a database of its own, and the local server: edits
// of different columns of one row made on different devices all end on the
// server and on both devices, whoever syncs first; a column both changed
// keeps the value of the later upload.
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::scalar;

namespace {

struct Device
{
    QString path; // its database file
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    RavelSyncController *controller = nullptr;
};

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

class TestColumnEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    Device m_devices[2];

    // The program works on `device`: its database, its last sync, its user.
    bool use(Device &device)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            if (db.isOpen())
                db.close();
        }
        if (!Database::openDefault(device.path))
            return false;
        SessionState::setLastSynced(device.lastSynced);
        LocalChanges::setAuthor(device.controller->user_id());
        return true;
    }

    // One operation on `device` to its end (a login hands over to a
    // second); the synchronisation time moves as the program moves it.
    bool run(Device &device, const QString &operation)
    {
        if (!use(device))
            return false;
        RavelSyncController &c = *device.controller;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation(operation, 0);
        if (!done.wait(60000) || (operation == "login" && c.processing() && !done.wait(60000)))
            return false;
        if (!c.lastOperationSucceeded()) {
            qWarning() << "operation" << operation << "failed:" << c.errormsg();
            return false;
        }
        if (!c.rowsHeldBack())
            device.lastSynced = c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
        return true;
    }

    bool edit(Device &device, const QString &sql, const QVariantList &values)
    {
        return use(device) && exec(sql, values);
    }

    QString localValue(Device &device, const QString &sql, const QVariantList &values)
    {
        return use(device) ? scalar(sql, values).toString() : QStringLiteral("unreadable");
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "40"}),
                 qPrintable(m_server.errorString() + m_server.output()));
        TestEnv::clearSettings();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", m_server.baseUrl());
        for (int i = 0; i < 2; ++i) {
            Device &device = m_devices[i];
            QVERIFY(QDir(m_dir.path()).mkpath(QString::number(i)));
            device.path = m_dir.filePath(QStringLiteral("%1/ravel.rvd").arg(i));
            device.controller = new RavelSyncController(this);
            device.controller->setUsername(DevServerProcess::AdminUser);
            device.controller->setPassword(DevServerProcess::AdminPassword);
            QVERIFY2(run(device, "login"), qPrintable(device.controller->errormsg()));
            QVERIFY(device.controller->device_id() > 0);
        }
        QVERIFY(m_devices[0].controller->device_id() != m_devices[1].controller->device_id());
    }

    void cleanupTestCase()
    {
        m_server.stop();
    }

    void bothChangesMeet_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row"); // a row of its own for each case
        QTest::addColumn<QString>("firstEdit");  // device A's, its value bound
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<QString>("secondEdit"); // device B's
        QTest::addColumn<QString>("secondValue");
        QTest::addColumn<bool>("secondSyncsFirst"); // B edits and syncs before A edits
        QTest::addColumn<QString>("expected");      // the columns read, joined by '|'
        QTest::addColumn<QString>("read");

        const QString trash = "UPDATE products SET status=?, modified=? WHERE product_id=?";
        const QString description = "UPDATE products SET description=?, modified=? WHERE product_id=?";
        const QString title = "UPDATE products SET title=?, modified=? WHERE product_id=?";
        QTest::newRow("trashed on one device, described on the other")
            << "products" << 0 << trash << "1" << description << "Described On B" << false
            << "1|Described On B" << "status || '|' || description";
        QTest::newRow("title after the server's new description")
            << "products" << 1 << title << "Titled On A" << description << "Described Before" << true
            << "Titled On A|Described Before" << "title || '|' || description";
        QTest::newRow("two columns of a brand")
            << "brands" << 0 << "UPDATE brands SET title=?, modified=? WHERE brand_id=?" << "Brand Title On A"
            << "UPDATE brands SET description=?, modified=? WHERE brand_id=?" << "Brand Text On B" << false
            << "Brand Title On A|Brand Text On B" << "title || '|' || description";
        // A save that writes a column's empty text back as NULL (or NULL as
        // an empty text) changes nothing of it: the other device's later
        // value of it stays.
        QTest::newRow("described with an empty colour written back, coloured on the other")
            << "products" << 3 << "UPDATE products SET description=?, colour2=NULLIF(colour2, ''), modified=? "
                                  "WHERE product_id=?"
            << "Described On A" << "UPDATE products SET colour2=?, modified=? WHERE product_id=?" << "Colour On B"
            << true << "Described On A|Colour On B" << "description || '|' || IFNULL(colour2, '')";
        // The same column on both: the later upload's value.
        QTest::newRow("one column on both") << "products" << 2 << title << "Title Of A" << title << "Title Of B" << false
                                            << "Title Of B|" << "title || '|'";
    }

    // Devices A and B change one row; both sync twice, A first (B first
    // where B's change reached the server before A's edit).
    void bothChangesMeet()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QString, firstEdit);
        QFETCH(QString, firstValue);
        QFETCH(QString, secondEdit);
        QFETCH(QString, secondValue);
        QFETCH(bool, secondSyncsFirst);
        QFETCH(QString, expected);
        QFETCH(QString, read);
        Device &a = m_devices[0];
        Device &b = m_devices[1];
        const QString key = table == "brands" ? "brand_id" : "product_id";
        QVERIFY(use(a));
        const qint64 id = scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1 OFFSET ?").arg(key, table),
                                 {row})
                              .toLongLong();
        QVERIFY(id > 0);

        QVERIFY(edit(b, secondEdit, {secondValue, now(), id}));
        if (secondSyncsFirst)
            QVERIFY(run(b, "syncupload"));
        QVERIFY(edit(a, firstEdit, {firstValue, now(), id}));
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(run(a, "syncupload"), qPrintable(a.controller->errormsg()));
            QVERIFY2(run(b, "syncupload"), qPrintable(b.controller->errormsg()));
        }

        const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(read, table, key);
        QCOMPARE(m_server.storeRows(select, {id}).value(0), expected);
        for (Device *device : {&a, &b}) {
            QCOMPARE(localValue(*device, select, {id}), expected);
            QCOMPARE(device->controller->unsentCount(), 0);
        }
    }
};

RAVEL_TEST_MAIN(TestColumnEdits)
#include "tst_columnedits.moc"
