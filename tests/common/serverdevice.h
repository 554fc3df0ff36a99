#pragma once
// This device against the local server, for tests that run the
// synchronisation controller end to end: the server in a temporary folder,
// reached directly or through a CuttingProxy, the program's settings and its
// default database. A test class derives from it after QObject, calls
// start() from initTestCase() and stop() from cleanupTestCase().

#include "app/appsettings.h"
#include "app/core/database.h"
#include "sync/ravelsynccontroller.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/syncoperation.h"
#include "common/testenv.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class ServerDevice
{
protected:
    enum Route { Direct, ThroughProxy };

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    CuttingProxy m_proxy;
    AppSettings *m_app = nullptr;

    static QSettings store() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

    // The server started with `serverArgs`, the settings naming it (or the
    // proxy in front of it), the database open.
    void start(Route route, const QStringList &serverArgs = {"--demo-products", "40", "--iterations", "1000"})
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), serverArgs), qPrintable(m_server.errorString() + m_server.output()));
        if (route == ThroughProxy)
            QVERIFY(m_proxy.listen(quint16(m_server.port())));
        TestEnv::clearSettings();
        store().setValue("ravelurl", route == ThroughProxy ? m_proxy.baseUrl() : m_server.baseUrl());
        m_app = new AppSettings;
        QVERIFY(Database::openDefault() || QSqlDatabase::database().isOpen());
    }

    void stop()
    {
        delete m_app;
        m_app = nullptr;
        m_server.stop();
    }

    void setLastSynced(const QString &time)
    {
        store().setValue("lastSynced", time);
        m_app->loadSettings();
    }

    bool run(RavelSyncController &c, const QString &operation, int primaryid = 0)
    {
        return runSyncOperation(c, operation, primaryid);
    }

    // What the login steps do with an outcome: lastSynced follows each
    // operation of `c` that succeeded and held nothing back.
    void followLastSynced(RavelSyncController &c)
    {
        QObject::connect(&c, &RavelSyncController::databaseDownloadComplete, &c, [this, &c] {
            if (c.lastOperationSucceeded() && !c.rowsHeldBack())
                setLastSynced(c.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss"));
        });
    }

    // The server's administrator, for the next login of `c`.
    static void login(RavelSyncController &c)
    {
        c.setUsername(DevServerProcess::AdminUser);
        c.setPassword(DevServerProcess::AdminPassword);
    }

    // A fresh device: no database files, never synchronised, then a login
    // and its clean copy, lastSynced following `c` from then on.
    void freshDevice(RavelSyncController &c)
    {
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            for (const char *suffix : {"", "-wal", "-shm", ".carried"})
                QFile::remove(QStringLiteral("ravel.rvd") + QLatin1String(suffix));
            QVERIFY(db.open());
        }
        setLastSynced("0000-00-00 00:00:00");
        followLastSynced(c);
        login(c);
        QVERIFY(run(c, "login"));
        QVERIFY2(c.lastOperationSucceeded(), qPrintable(c.errormsg()));
    }

    // The first column of the first row the server's store gives for `sql`.
    int serverCount(const QString &sql) { return m_server.storeRows(sql).value(0).toInt(); }
};
