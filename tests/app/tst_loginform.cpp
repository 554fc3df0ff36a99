/*
 * Checks LoginForm against a small HTTP server that runs on its own thread inside the test
 * process. A test puts the wanted answer in m_reply, calls submit() and then reads the signals,
 * the settings and m_lastBody, which holds what the server was sent. The port is picked once in
 * initTestCase(), and init() writes the matching address into cleared settings before each test.
 */
#include "app/loginform.h"
#include "common/logcapture.h"
#include "common/testenv.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

class TestLoginForm : public QObject
{
    Q_OBJECT

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::string m_reply;
    std::string m_lastBody;
    // Guards m_reply and m_lastBody, which the handler uses on the server thread and replies() on
    // the test's own.
    std::mutex m_mutex;

private slots:
    void initTestCase()
    {
        m_server.Post("/ravel/login.php", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastBody = req.body;
            res.set_content(m_reply, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        QVERIFY(m_port > 0);
        // The port is already bound here, so m_port is final before the thread starts and init()
        // can read it without a lock.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    void cleanupTestCase()
    {
        m_server.stop();
        // Not joinable when the bind check failed before the thread was made; join() would then
        // throw.
        if (m_thread.joinable())
            m_thread.join();
    }

    void init()
    {
        TestEnv::clearSettings();
        QSettings s("Merovant", "Ravel");
        s.setValue(LoginForm::urlKey(), QStringLiteral("http://127.0.0.1:%1/ravel/login.php").arg(m_port));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("Allow") << "Allow" << true;
        QTest::newRow("lower case") << "allow" << false;
        QTest::newRow("trailing newline") << "Allow\n" << false;
        QTest::newRow("refusal text") << "Unknown user" << false;
    }

    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, allowed);
        {
            // The lock must be released before submit(), because the handler takes it to answer.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reply = reply.toStdString();
        }
        LoginForm form;
        form.setUsername("anna");
        form.setPassword("topsecret");
        // A message left from before makes the change visible: "Allow" takes it from "old" to
        // empty, a refusal from "old" to the reply, so errormsgChanged counts one in both cases.
        form.setErrormsg("old");
        QSignalSpy allow(&form, &LoginForm::allowAccess);
        QSignalSpy err(&form, &LoginForm::errormsgChanged);

        QStringList log;
        {
            LogCapture capture;
            form.submit();
            log = capture.messages();
        }

        QCOMPARE(allow.count(), allowed ? 1 : 0);
        QCOMPARE(err.count(), 1);
        QCOMPARE(form.errormsg(), allowed ? QString() : reply);
        QSettings s("Merovant", "Ravel");
        QCOMPARE(s.value("username").toString(), allowed ? QString("anna") : QString());
        QVERIFY(!s.contains("password"));

        QJsonObject sent;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sent = QJsonDocument::fromJson(QByteArray::fromStdString(m_lastBody)).object();
        }
        QCOMPARE(sent.value("username").toString(), QString("anna"));
        QCOMPARE(sent.value("password").toString(), QString("topsecret"));
        for (const QString &line : qAsConst(log))
            QVERIFY2(!line.contains("topsecret"), qPrintable(line));
    }

    void unreachableServerIsARefusal()
    {
        QSettings s("Merovant", "Ravel");
        // Replaces the address from init(); nothing is expected to listen on port 1, so the form
        // gets no reply.
        s.setValue(LoginForm::urlKey(), QStringLiteral("http://127.0.0.1:1/ravel/login.php"));
        LoginForm form;
        form.setUsername("anna");
        QSignalSpy allow(&form, &LoginForm::allowAccess);
        form.submit();
        QCOMPARE(allow.count(), 0);
        QVERIFY(!form.errormsg().isEmpty());
    }

    void propertyWritesEmitNothing()
    {
        LoginForm form;
        QSignalSpy spy(&form, &LoginForm::usernameChanged);
        form.setProperty("username", "x");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(form.username(), QString("x"));
    }
};

RAVEL_TEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
