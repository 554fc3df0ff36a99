#pragma once
// Test isolation: every test executable runs in its own temporary working
// directory with its own settings, cache and data folders.

#include <QByteArray>
#include <QString>
#include <QtTest/QtTest>

namespace TestEnv {

// Creates a temporary home (working dir, XDG config/cache/data) and points
// the process at it. Call before the application object exists.
void isolate();

// The same in a folder of the caller's (one process of several sharing a
// test): working dir and XDG folders below `folder`, kept when it ends.
void isolateIn(const QString &folder);

// The temporary root created by isolate().
QString root();

// Ends the worker threads of the global pool, closing their connections:
// call before the database file is replaced (createDatabase does).
void releaseWorkerConnections();

// Opens the default connection on "ravel.rvd" in the working directory and
// creates every table from the one schema file. Returns false on failure.
bool createDatabase(const QString &connectionName = QString());

// Runs a multi-statement SQL script on a connection (sqlite3_exec).
bool execScript(const QString &connectionName, const QByteArray &sql, QString *error = nullptr);

// The schema file's text.
QByteArray schemaSql();

// Removes every key from the program's settings store but the rights of
// grantAllRights(), so that every test may write unless it sets its own.
void clearSettings();

// Stores "write" for every section, as an administrator's log-in does.
void grantAllRights();

// Writes a file, making its folders; returns its path.
QString writeFile(const QString &path, const QByteArray &content);

// Stores one key in the program's settings store at once.
void setSetting(const QString &key, const QVariant &value);

// The signed-in user's right on one section ("products": "read", "write"
// or ""), as a log-in stores it.
void setRight(const QString &section, const QString &level);

} // namespace TestEnv

// Like QTEST_MAIN, but isolated and with a QApplication (widgets, QML and
// the web engine all work under QT_QPA_PLATFORM=offscreen).
#define RAVEL_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                  \
    {                                                                 \
        TestEnv::isolate();                                           \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);   \
        QApplication app(argc, argv);                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        TestObject tc;                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&tc, argc, argv);                         \
    }
