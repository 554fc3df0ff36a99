#include "testenv.h"

#include "app/core/credentialstore.h"
#include "app/core/database.h"
#include "app/core/permissions.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThreadPool>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {
QTemporaryDir *g_root = nullptr;
bool g_isolated = false; // in a folder of the caller's, or of isolate()
}

namespace TestEnv {

void isolate()
{
    if (g_root)
        return;
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/ravel-test-XXXXXX"));
    g_root->setAutoRemove(qEnvironmentVariableIsEmpty("RAVEL_KEEP_TEST_DIRS"));
    isolateIn(g_root->path());
    // Tests run as an administrator unless they set their own rights.
    grantAllRights();
    std::atexit([] { delete g_root; g_root = nullptr; });
}

void isolateIn(const QString &r)
{
    g_isolated = true;
    for (const char *sub : {"work", "config", "cache", "data", "runtime"})
        QDir(r).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + "/cache"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + "/data"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(r + "/runtime"));
    QDir::setCurrent(r + "/work");
    // Tests run in parallel against one secret service.
    CredentialStore::setService(QStringLiteral("Ravel-test-%1").arg(QCoreApplication::applicationPid()));
    QCoreApplication::setOrganizationName(QStringLiteral("Merovant"));
    QCoreApplication::setApplicationName(QStringLiteral("Ravel"));
}

QString root()
{
    return g_root ? g_root->path() : QString();
}

QByteArray schemaSql()
{
    QFile f(QStringLiteral(RAVEL_SCHEMA_FILE));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool execScript(const QString &connectionName, const QByteArray &sql, QString *error)
{
    QSqlDatabase db = connectionName.isEmpty() ? QSqlDatabase::database()
                                               : QSqlDatabase::database(connectionName);
    if (!db.isOpen())
        return false;
    auto *handle = *static_cast<sqlite3 **>(db.driver()->handle().data());
    char *msg = nullptr;
    const int rc = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg);
        qWarning() << "execScript failed:" << msg;
        sqlite3_free(msg);
        return false;
    }
    return true;
}

void releaseWorkerConnections()
{
    // Pool threads end, and their connections close, while the old file is
    // still in place: a connection closed later would delete the new file's
    // log by its name.
    QThreadPool::globalInstance()->waitForDone();
    Database::waitForLogCopy();
}

bool createDatabase(const QString &connectionName)
{
    // "ravel.rvd" is relative: outside the test's own folder it would be the
    // file every other test program running at the same time deletes and
    // rebuilds.
    if (!g_isolated) {
        qWarning() << "TestEnv::createDatabase: the test program is not isolated (use RAVEL_TEST_MAIN)";
        return false;
    }
    const QString name = connectionName.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection)
                                                  : connectionName;
    releaseWorkerConnections();
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (db.isOpen())
        db.close();
    // The log and index files of an earlier database must not meet the new one.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(QStringLiteral("ravel.rvd") + QLatin1String(suffix));
    db.setDatabaseName(QStringLiteral("ravel.rvd"));
    // The program's own connection settings: a busy wait and the write-ahead
    // log, so worker threads' writes meet the same locking as in the program.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return false;
    const QByteArray sql = schemaSql();
    if (sql.isEmpty())
        return false;
    return execScript(name, "BEGIN;\n" + sql + "\nCOMMIT;\n") && Database::configure(db);
}

void clearSettings()
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.clear();
    s.sync();
    grantAllRights();
}

void grantAllRights()
{
    for (const QString &section : Permissions::sections())
        setRight(section, QStringLiteral("write"));
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qWarning() << "cannot write" << path << f.errorString();
    return path;
}

void setSetting(const QString &key, const QVariant &value)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.setValue(key, value);
    s.sync();
}

void setRight(const QString &section, const QString &level)
{
    setSetting(QStringLiteral("permissions/") + section, level);
}

} // namespace TestEnv
