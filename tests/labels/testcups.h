#pragma once
// A private CUPS server for one test program, with one raw queue whose
// device is a file (platform/spooler/testcupsd.sh).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <cups/cups.h>
#include <signal.h>

class TestCups
{
public:
    ~TestCups() { stop(); }

    static bool available() { return QFile::exists(QStringLiteral("/usr/sbin/cupsd")) && QFile::exists(QStringLiteral("/usr/sbin/lpadmin")); }

    // The server's folder lies outside the test's private home: the
    // server's unprivileged user must reach the queue's file.
    bool start(const QString &queue)
    {
        if (!m_dir.isValid())
            return false;
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther);
        const QString dir = m_dir.path();
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        const int port = probe.serverPort();
        probe.close();
        m_output = dir + QStringLiteral("/out/") + queue + QStringLiteral(".prn");
        QProcess p;
        p.start(QStringLiteral(RAVEL_SOURCE_DIR "/platform/spooler/testcupsd.sh"),
                {dir + QStringLiteral("/cups"), QString::number(port), queue, m_output});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            m_error = QString::fromUtf8(p.readAllStandardError());
            if (m_error.isEmpty())
                m_error = p.errorString();
            return false;
        }
        m_pid = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLongLong();
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toLatin1());
        return m_pid > 0;
    }

    // The server is gone when this returns: a TERM it missed (one sent while
    // it starts) is followed by a KILL.
    void stop()
    {
        if (m_pid <= 0)
            return;
        const pid_t pid = pid_t(m_pid);
        m_pid = 0;
        ::kill(pid, SIGTERM);
        if (!QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 10000))
            ::kill(pid, SIGKILL);
    }

    QString output() const { return m_output; }
    QString error() const { return m_error; }

    // The jobs the queue has taken to print (waiting, printing or done),
    // withdrawn ones aside. A job is taken before the call that sends it
    // returns, so this needs no waiting.
    static int jobsToPrint(const QString &queue)
    {
        cupsSetServer(nullptr); // CUPS_SERVER as set by start()
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        int count = 0;
        for (int i = 0; i < n; ++i) {
            if (jobs[i].state != IPP_JSTATE_CANCELED && jobs[i].state != IPP_JSTATE_ABORTED)
                ++count;
        }
        cupsFreeJobs(n, jobs);
        return count;
    }

    // Makes the queue refuse new jobs (cupsreject) or take them again.
    static bool setAccepting(const QString &queue, bool accepting)
    {
        cupsSetServer(nullptr);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.toUtf8().constData());
        ipp_t *request = ippNewRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
        return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    }

    QByteArray printed() const
    {
        QFile f(m_output);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/ravel-cups-XXXXXX")};
    qint64 m_pid = 0;
    QString m_output;
    QString m_error;
};
