// Runs the real program: start-up order, the single instance and recovery
// from a segment left by a killed instance.

#include "common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // The runtime folder keys the single instance: the programs started here
    // never meet a Ravel the user runs, nor each other across folders.
    static QString runtimeFolder(const QString &name)
    {
        const QString dir = TestEnv::root() + "/" + name;
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }

    QProcessEnvironment env(const QString &runtime = QStringLiteral("runtime-a")) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_RUNTIME_DIR", runtimeFolder(runtime));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("QT_QUICK_BACKEND", "software");
        e.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        e.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        return e;
    }

    // Starts the program and waits until its window shows.
    bool startRavel(QProcess &p, QByteArray &log, const QString &runtime = QStringLiteral("runtime-a"))
    {
        return startRavel(p, log, runtime, {"Window Showing"});
    }

    // Starts the program and waits until its log holds every one of `marks`.
    bool startRavel(QProcess &p, QByteArray &log, const QString &runtime, const QList<QByteArray> &marks)
    {
        const auto seen = [&] {
            return std::all_of(marks.begin(), marks.end(), [&](const QByteArray &m) { return log.contains(m); });
        };
        p.setProcessEnvironment(env(runtime));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(RAVEL_BIN), QStringList());
        if (!p.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (!p.waitForReadyRead(1000) && p.state() != QProcess::Running)
                break;
            log += p.readAll();
            if (seen())
                return true;
        }
        log += p.readAll();
        return false;
    }

    static void stop(QProcess &p, bool hard = false)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        if (hard)
            ::kill(pid_t(p.processId()), SIGKILL);
        else
            p.terminate();
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private slots:
    void milestonesInOrderAndSingleInstance()
    {
        QProcess first;
        QByteArray log;
        QVERIFY2(startRavel(first, log), log.constData());

        const QList<QByteArray> order{"Application Start",
                                      "Application started successfully.",
                                      "PC Database Setup",
                                      "Database Started",
                                      "AppSettings Created",
                                      "Style Created",
                                      "DownloadManager Created",
                                      "AlertManager Created",
                                      "Settings Loaded",
                                      "Reader Loaded",
                                      "Platform Specific Reader Loaded",
                                      "Loaded qmlRegisterTypes",
                                      "attempting viewer.load desktop",
                                      "starting setNetworkAccessManagerFactory",
                                      "About to Show UI",
                                      "Window Showing"};
        int at = -1;
        for (const QByteArray &m : order) {
            const int next = log.indexOf(m, at + 1);
            QVERIFY2(next > at, m.constData());
            at = next;
        }
        QVERIFY(log.contains("databaseName:  \"ravel.rvd\""));
        QVERIFY(!log.contains("QQmlApplicationEngine failed"));
        QVERIFY(QFile::exists("ravel.rvd"));

        QProcess second;
        second.setProcessEnvironment(env());
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(RAVEL_BIN), QStringList());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray out = second.readAll();
        QVERIFY2(out.contains("Can't start more than one instance of the application."), out.constData());
        QVERIFY(!out.contains("Window Showing"));

        // the first instance is undisturbed
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // Another user (another runtime folder) on the same machine starts his
    // own Ravel beside the running one.
    void onePerRuntimeFolder()
    {
        QProcess first;
        QByteArray log;
        QVERIFY2(startRavel(first, log), log.constData());
        QProcess other;
        QByteArray log2;
        QDir().mkpath(TestEnv::root() + "/other-work");
        other.setWorkingDirectory(TestEnv::root() + "/other-work");
        QVERIFY2(startRavel(other, log2, "runtime-b"), log2.constData());
        QVERIFY(!log2.contains("Can't start more than one instance"));
        QCOMPARE(first.state(), QProcess::Running);
        stop(other);
        stop(first);
    }

    void startsAfterKilledInstance()
    {
        QProcess first;
        QByteArray log;
        QVERIFY2(startRavel(first, log), log.constData());
        stop(first, true);

        QProcess again;
        QByteArray log2;
        QVERIFY2(startRavel(again, log2), log2.constData());
        QVERIFY(!log2.contains("Can't start more than one instance"));
        stop(again);
    }

    // A run asked to end ends cleanly and leaves the next start to read the
    // database's head and schema only; a run killed leaves it to read every
    // page.
    void lastRunDecidesTheStartsCheck()
    {
        QProcess first;
        QByteArray log;
        QVERIFY2(startRavel(first, log), log.constData());
        stop(first);
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFile::exists("ravel.rvd.running"));

        QProcess second;
        QByteArray log2;
        QVERIFY2(startRavel(second, log2, "runtime-a", {"Window Showing", "the last run ended cleanly"}),
                 log2.constData());
        QVERIFY(!log2.contains("did not end cleanly"));
        QVERIFY(QFile::exists("ravel.rvd.running"));
        stop(second, true);

        QProcess third;
        QByteArray log3;
        QVERIFY2(startRavel(third, log3, "runtime-a", {"Window Showing", "did not end cleanly"}), log3.constData());
        stop(third);
        QVERIFY(!QFile::exists("ravel.rvd.running"));
    }

    // A file that is no database is set aside untouched, the start goes on
    // with a new one, and the log names where the old one went.
    void damagedDatabaseIsSetAside()
    {
        QDir here;
        for (const QString &name : here.entryList({"ravel.rvd*"}, QDir::Files))
            QVERIFY(QFile::remove(name));
        const QByteArray damaged = QByteArray("not a database ").repeated(2000);
        TestEnv::writeFile(here.absoluteFilePath("ravel.rvd"), damaged);

        // the check's verdict comes behind the window
        QProcess p;
        QByteArray log;
        QVERIFY2(startRavel(p, log, "runtime-a", {"Window Showing", "set aside unchanged as"}), log.constData());
        stop(p);
        const QStringList kept = here.entryList({"ravel.rvd.*.damaged"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(log.contains(QDir::toNativeSeparators(here.absoluteFilePath(kept.first())).toUtf8()), log.constData());
        QFile file(kept.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        QVERIFY(log.contains("databaseName:  \"ravel.rvd\""));
    }
};

RAVEL_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
