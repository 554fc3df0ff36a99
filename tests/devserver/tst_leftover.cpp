// A test that ends abruptly (Qt Test's watchdog aborts it, or it crashes)
// leaves no local server behind: the server ends with the test process.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace {

// The same program, started again, takes this part: it starts a server,
// prints its process id and ends as named.
const char *const kChildEnv = "RAVEL_LEFTOVER_CHILD";

bool alive(qint64 pid)
{
    // A zombie still answers kill(0); its state in /proc says it ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

} // namespace

class TestLeftover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        const QByteArray how = qgetenv(kChildEnv);
        if (how.isEmpty())
            return;
        // The child: a server, its pid on stdout, then an abrupt end.
        static QTemporaryDir dir;
        static DevServerProcess server;
        if (!server.start(dir.path()))
            std::_Exit(3);
        std::printf("server-pid %lld\n", static_cast<long long>(server.processId()));
        std::fflush(stdout);
        if (how == "abort")
            std::abort();
        ::raise(how == "segv" ? SIGSEGV : SIGKILL);
    }

    void serverEndsWithTheTest_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("aborted (Qt Test's time limit)") << QByteArray("abort");
        QTest::newRow("crashed") << QByteArray("segv");
        QTest::newRow("killed") << QByteArray("kill");
    }
    void serverEndsWithTheTest()
    {
        QFETCH(QByteArray, how);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildEnv), QString::fromLatin1(how));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(-1), "the child did not end");
        // A sanitizer catches the crash itself, reports it and exits with an
        // error code instead: the child ends abruptly either way.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || (child.exitCode() != 0 && child.exitCode() != 3),
                 qPrintable(QStringLiteral("the child ended normally with code %1").arg(child.exitCode())));
        bool ok = false;
        const QRegularExpressionMatch printed =
            QRegularExpression(QStringLiteral("server-pid (\\d+)")).match(QString::fromLocal8Bit(child.readAllStandardOutput()));
        const qint64 server = printed.captured(1).toLongLong(&ok);
        QVERIFY2(ok && server > 0, "the child printed no server process id");
        QVERIFY2(QTest::qWaitFor([server] { return !alive(server); }, 60000),
                 qPrintable(QStringLiteral("ravel-devserver %1 outlived its test").arg(server)));
    }
};

RAVEL_TEST_MAIN(TestLeftover)
#include "tst_leftover.moc"
