#pragma once
// The local Ravel server started with a few demo products, the program's
// settings and login pointed at it and an empty media folder: the common
// ground of the tests that upload media on save.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "sync/networkaccess.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest/QtTest>

class UploadServer
{
public:
    // Call from initTestCase() through QVERIFY(..): starts the server and
    // the local database, and logs the session in as user 3.
    bool start()
    {
        if (!m_server.start(m_dir.path(), {"--demo-products", "5"})) {
            qWarning() << m_server.errorString();
            return false;
        }
        if (!TestEnv::createDatabase())
            return false;
        static AppSettings *session = new AppSettings;
        session->setUser_id(3);
        SettingsStore settings;
        settings.setValue("ravelurl", m_server.baseUrl());
        settings.setValue("cacheurl", AppSettings::formCacheUrl(m_server.baseUrl(), DevServerProcess::AdminUser));
        return true;
    }

    // Call from init(): the admin's login and an empty media folder.
    static void reset()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
    }

    // Whether a file `name` sits on the server under a path containing `section`.
    bool onServer(const QString &name, const QString &section) const
    {
        QDirIterator it(m_dir.path() + "/devserver-store/media", {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (it.next().contains(section))
                return true;
        }
        return false;
    }

    QString dirPath() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    DevServerProcess m_server;
    QTemporaryDir m_dir;
};

// The test class of an upload-on-save test: starts the server once (or skips
// when it is not built) and resets login and media folder before each test.
class UploadServerTest : public QObject
{
    Q_OBJECT

protected:
    UploadServer m_up;

    // Rows a test class needs besides the server's, once the server is up.
    virtual bool prepare() { return true; }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY(m_up.start());
        QVERIFY(prepare());
    }

    void init() { UploadServer::reset(); }
};
