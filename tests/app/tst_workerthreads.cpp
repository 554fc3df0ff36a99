// No worker thread of the program outlives the application object: a
// process whose application object goes while a worker is busy (a test's
// end: no aboutToQuit, the application-wide objects never deleted) stops
// and joins the worker first.

#include "app/core/database.h"
#include "app/startup.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "readers/ravelcontroller.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTags = 60000;

// What the child saw of its worker, from its log (any thread).
std::atomic<int> g_rows{0};
std::atomic<bool> g_stopped{false};
QtMessageHandler g_previous = nullptr;

void childLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("EPC MAP: ")))
        ++g_rows;
    else if (message.contains(QLatin1String("updateProductMap stopped: the thread ends")))
        g_stopped = true;
    else if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}

// The child: the application object goes while the worker named in argv[1]
// is busy. Prints "stopped" when the worker stopped before it had gone,
// "done" when the worker had finished anyway, "running" when it ran on.
int child(int argc, char *argv[])
{
    TestEnv::isolateIn(qEnvironmentVariable("RAVEL_WORKER_CHILD"));
    const QByteArray worker = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    g_previous = qInstallMessageHandler(childLog);
    std::atomic<bool> checking{false};
    std::atomic<bool> checkStopped{false};
    {
        QApplication app(argc, argv);
        if (worker == "tagengine") {
            // As the shell tests hold it: created once, never deleted.
            QLoggingCategory::setFilterRules(QStringLiteral("ravel.display.tags.debug=true"));
            Database::openDefault();
            RavelController::setSerialPortLister([] { return QList<RavelController::SerialPort>(); });
            new RavelController;
            // The map is loading: its first rows are in.
            while (g_rows == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else if (worker == "startcheck") {
            Startup::openDatabaseBehind(QString::fromLatin1(Database::fileName), &app,
                                        [](const QString &, const QString &) {},
                                        [&](const QString &, QString *, const std::atomic<bool> *stop) {
                                            checking = true;
                                            while (!*stop)
                                                QThread::msleep(1);
                                            checkStopped = true;
                                            return Database::Health::Unreadable;
                                        });
            while (!checking)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    } // the application object goes here
    const char *outcome = "running";
    if (worker == "tagengine")
        outcome = g_stopped ? "stopped" : g_rows >= kTags ? "done" : "running";
    else if (worker == "startcheck")
        outcome = checkStopped ? "stopped" : "running";
    std::fputs(outcome, stdout);
    std::fflush(stdout);
    // A worker still running would meet the process's end: the exit code
    // says what was seen, whatever that end would do.
    if (QByteArray(outcome) == "running")
        std::_Exit(1);
    return 0;
}

} // namespace

class TestWorkerThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // Many tags on one product: loading the map takes a while.
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, title, sku) VALUES (1, 'Frame', 'F1')"));
        QVERIFY(SqlTest::exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO transponders (transponder_id, epc) SELECT i, printf('3E70A4B2%016X', i) FROM n",
                              {kTags}));
        QVERIFY(SqlTest::exec("INSERT INTO productinstances (product_id, transponder_id) "
                              "SELECT 1, transponder_id FROM transponders"));
        QSqlDatabase::database().close();
    }

    void stopsBeforeTheApplicationObjectGoes_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<int>("runs");
        QTest::newRow("tag engine loading its map") << "tagengine" << 12;
        QTest::newRow("start's database check") << "startcheck" << 3;
    }

    void stopsBeforeTheApplicationObjectGoes()
    {
        QFETCH(QString, worker);
        QFETCH(int, runs);
        int stopped = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("RAVEL_WORKER_CHILD"), TestEnv::root());
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(), {worker});
            QVERIFY(process.waitForFinished(120000));
            const QByteArray outcome = process.readAllStandardOutput();
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     qPrintable(QStringLiteral("run %1: the worker %2 (exit %3)")
                                    .arg(run)
                                    .arg(QString::fromLatin1(outcome.isEmpty() ? "crashed" : outcome.constData()))
                                    .arg(process.exitCode())));
            if (outcome == "stopped")
                ++stopped;
        }
        // Each run ended mid-work but the odd one on a loaded machine.
        QVERIFY2(stopped > 0, "no run ended while the worker was busy");
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("RAVEL_WORKER_CHILD"))
        return child(argc, argv);
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestWorkerThreads tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workerthreads.moc"
