/*
 * Gives each thread its own SQLite connection to one file. openDefault() names the file and opens
 * the connection of the application's thread; in other threads connection() clones its settings on
 * first use and keeps the clone's name as thread-local data. openDefault() must therefore run
 * before a worker first asks.
 */
#include "database.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>

namespace {

// Removes the thread's connection when the thread finishes.
struct ThreadConnection
{
    QString name;
    ~ThreadConnection()
    {
        if (name.isEmpty())
            return;
        {
            // The inner block ends this handle's life before removeDatabase(), which warns when a
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<ThreadConnection *> g_connections;

} // namespace

namespace Database {

bool openDefault(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::contains(QSqlDatabase::defaultConnection)
                          ? QSqlDatabase::database(QSqlDatabase::defaultConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // Wait for a worker thread's write instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return db.open();
}

// Judges by the stored type, not the content: the string "12" gives false, a bool gives true.
bool isNumeric(const QVariant &value)
{
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QSqlDatabase connection()
{
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
        return QSqlDatabase::database();

    if (!g_connections.hasLocalData()) {
        auto *tc = new ThreadConnection;
        // The thread object's address, in hex, differs between threads alive at the same time.
        tc->name = QStringLiteral("ravel-thread-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
        // The default connection belongs to the main thread: clone its
        // settings (the file) instead of using it from here.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection), tc->name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            qWarning() << "Database::connection: cannot open" << db.databaseName() << db.lastError().text();
        // Kept even when the open failed: database() below tries to open a closed connection
        // again.
        g_connections.setLocalData(tc);
    }
    return QSqlDatabase::database(g_connections.localData()->name);
}

} // namespace Database
