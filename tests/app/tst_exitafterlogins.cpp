// The program ends cleanly after repeated logins in a large store: each
// opening of the home page reloads the reader's EPC-to-product map on its
// worker thread, and the process may end while that load still reads. Runs
// the program's own start sequence in a child process against the local
// server, with a store of 400,000 tagged items.

#include "common/devserverprocess.h"
#include "common/logincycle.h"
#include "common/testenv.h"
#include "sync/localchanges.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

constexpr int kItems = 400000;

// Adds tagged items as a server's download would bring them (nothing
// recorded as a local change).
bool addItems(const QString &file, int items)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    LocalChanges::setApplying(db, true);
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *t = nullptr, *i = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)", -1, &t, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO productinstances (productinstance_id, product_id, transponder_id) "
                                      "SELECT ?, product_id, ? FROM products ORDER BY product_id LIMIT 1 OFFSET ?",
                                  -1, &i, nullptr) == SQLITE_OK;
    const int products = [&] {
        sqlite3_stmt *c = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM products", -1, &c, nullptr) == SQLITE_OK && sqlite3_step(c) == SQLITE_ROW)
            n = sqlite3_column_int(c, 0);
        sqlite3_finalize(c);
        return qMax(1, n);
    }();
    for (int n = 0; ok && n < items; ++n) {
        const qint64 id = 10000000 + n;
        const QByteArray epc = QStringLiteral("E2801170AAAA%1").arg(n, 12, 16, QLatin1Char('0')).toUpper().toLatin1();
        sqlite3_bind_int64(t, 1, id);
        sqlite3_bind_text(t, 2, epc.constData(), epc.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(i, 1, id);
        sqlite3_bind_int64(i, 2, id);
        sqlite3_bind_int(i, 3, n % products);
        ok = sqlite3_step(t) == SQLITE_DONE && sqlite3_step(i) == SQLITE_DONE;
        sqlite3_reset(t);
        sqlite3_reset(i);
    }
    sqlite3_finalize(t);
    sqlite3_finalize(i);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    LocalChanges::setApplying(db, false);
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestExitAfterLogins : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    QString m_home;

    // The program in the child's home: `logins` logins, the last one
    // quitting as soon as the home page shows. The child's whole output.
    bool runProgram(int logins, QByteArray *output, int *exitCode, QProcess::ExitStatus *status)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RAVEL_LOGIN_CYCLE"), QString::number(logins));
        env.insert(QStringLiteral("RAVEL_LOGIN_CYCLE_HOME"), m_home);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), QStringList());
        // the child ends by itself: its event loop quits after the logins
        const bool ended = p.waitForFinished(-1);
        *output = p.readAll();
        *exitCode = p.exitCode();
        *status = p.exitStatus();
        return ended;
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {QStringLiteral("--demo-products"), QStringLiteral("30")}),
                 qPrintable(m_server.errorString()));
        m_home = m_dir.path() + QStringLiteral("/home");
        for (const char *sub : {"work", "config/Merovant"})
            QDir().mkpath(m_home + QLatin1Char('/') + QLatin1String(sub));
        QSettings st(m_home + QStringLiteral("/config/Merovant/Ravel.conf"), QSettings::IniFormat);
        st.setValue(QStringLiteral("ravelurl"), m_server.baseUrl());
        st.setValue(QStringLiteral("rememberme"), false);
        st.setValue(QStringLiteral("location_id"), 1);
        st.sync();

        // The first login copies the store; then it grows to a large one.
        QByteArray out;
        int code = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QVERIFY(runProgram(1, &out, &code, &status));
        QVERIFY2(status == QProcess::NormalExit && code == 0, out.right(4000).constData());
        QVERIFY(addItems(m_home + QStringLiteral("/work/ravel.rvd"), kItems));
    }

    // Logs in, out and in again three times, and quits while the home
    // page's reload of the map runs: the process ends normally, twice.
    void cleanExitAfterRepeatedLogins()
    {
        for (int run = 0; run < 2; ++run) {
            QByteArray out;
            int code = -1;
            QProcess::ExitStatus status = QProcess::CrashExit;
            QVERIFY(runProgram(4, &out, &code, &status));
            QVERIFY2(status == QProcess::NormalExit, out.right(4000).constData());
            QCOMPARE(code, 0);
            QCOMPARE(out.count("login "), 3);
        }
    }
};

int main(int argc, char *argv[])
{
    const QByteArray logins = qgetenv("RAVEL_LOGIN_CYCLE");
    if (!logins.isEmpty()) {
        QElapsedTimer started;
        started.start();
        TestEnv::isolateIn(qEnvironmentVariable("RAVEL_LOGIN_CYCLE_HOME"));
        return LoginCycle::run(argc, argv, logins.toInt(), true, started);
    }
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestExitAfterLogins tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_exitafterlogins.moc"
