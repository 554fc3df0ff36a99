#pragma once
// Runs the local Ravel server (ravel-devserver) as a child process for a
// test: a free loopback port, a fresh store in a folder of the test's
// choosing, failure injection and a clean stop.
//
//   DevServerProcess srv;
//   QVERIFY2(srv.start(tempDir.path()), qPrintable(srv.errorString()));
//   appsettings.setRavelurl(srv.baseUrl());            // "http://127.0.0.1:<port>/"
//   srv.fail(DevServerProcess::ErrorReply, "syncapi/getsync");

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class DevServerProcess
{
public:
    // Log-ins of the demo data.
    static constexpr const char *AdminUser = "demo";
    static constexpr const char *AdminPassword = "demo";
    static constexpr const char *ClerkUser = "clerk";
    static constexpr const char *ClerkPassword = "clerk";
    static constexpr const char *KeeperUser = "keeper";
    static constexpr const char *KeeperPassword = "keeper";
    // OAuth client registered in the demo data (the program's defaults).
    static constexpr const char *OAuthClientId = "7b1e03f5a92c48d06e3f1a8b5c09d274";
    static constexpr const char *OAuthClientSecret = "3fa81c07d6e2b5940c7e19a2f6d38b05";

    enum Failure {
        RefuseLogin,     // login refused as with a wrong password
        ErrorReply,      // {"result":"error","errormsg":"Injected failure"}
        MalformedJson,   // body that is not JSON
        TruncatedGzip,   // gzip-encoded body cut in half
        DropConnection,  // connection closed mid-body
        Slow,            // real answer after delayMs
        Blank,           // empty body
        FailCommit,      // request processed, its commit fails
        Forbidden        // REST call refused with 403 (expired token)
    };

    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // True when the server binary was built (RAVEL_DEVSERVER_BIN; the
    // environment's RAVEL_DEVSERVER names another).
    static bool available();
    static QString binary();

    // Starts the server with its store in <folder>/devserver-store (created
    // with the demo data when absent; reused when present). Waits until it
    // listens. extraArgs go to the command line as they are, e.g.
    // {"--demo-products", "30"} for a quicker clean copy.
    bool start(const QString &folder, const QStringList &extraArgs = {});
    // Whether start() gives the server its test-only control routes
    // (failure injection, request log, shutdown); on by default.
    void setTestControl(bool on) { m_testControl = on; }
    // Asks the server to shut down and waits; kills it if it does not go.
    void stop();
    bool isRunning() const;

    // The media folder of a user on the server (the MD5 of the lower-case
    // name and "+wimbrPEAT"), as the login names it.
    static QString mediaFolder(const QString &user = QString::fromLatin1(AdminUser));
    // Points the program's settings at this server and at the demo user's
    // media folder, with that user's credentials, as a log-in leaves them;
    // returns the folder. signOut() takes the credentials back.
    QString signInForMedia() const;
    static void signOut();

    int port() const { return m_port; }
    qint64 processId() const;
    QString baseUrl() const;   // "http://127.0.0.1:<port>/"
    QString errorString() const { return m_error; }
    QString output() const { return m_output; }

    // Failure injection: applies to the next `count` requests whose path
    // contains `path` (empty: every request); count -1 = until reset.
    bool fail(Failure failure, const QString &path = QString(), int count = 1, int delayMs = 0);
    bool resetFailures();   // also clears the request log
    // Rows per download page from the next plan on (the server's default
    // when `rows` is 0).
    bool setPageSize(int rows);

    // What the server received, oldest first: {"path", "message", "outcome"}
    // (passwords masked).
    QJsonArray requests();
    QStringList requestPaths();
    // E-mails the server accepted: {"email", "subject", "filter", "created"}.
    QJsonArray outbox();
    // Rows of one schema table in the server's store (-1 on failure).
    int rowCount(const QString &table);
    // A statement's rows on the server's own store, read beside the running
    // server, each as its cells joined by commas ({"error"} on failure).
    QStringList storeRows(const QString &sql, const QVariantList &binds = {}) const;
    // A change made on the server's store behind its back, as an
    // administrator's tool would (a user's rights, for instance).
    bool storeExec(const QString &sql, const QVariantList &binds = {}) const;

    // Plain HTTP to the server without the program's classes. `body` is sent
    // as it is; returns the HTTP status (0 on connection failure).
    int request(const QByteArray &method, const QString &path, const QByteArray &body,
                QByteArray *replyBody = nullptr, const QList<QPair<QByteArray, QByteArray>> &headers = {});

    // A message posted as plain JSON; the reply's object (empty when it is
    // not one).
    QJsonObject postJson(const QString &path, const QJsonObject &message);
    // A clean copy for a new device of demo's at `location`: the whole reply,
    // whose "device_id" is the id the server gave it.
    QJsonObject registerDevice(const QString &title, qint64 location);

private:
    QJsonObject controlJson(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray());

    QProcess *m_process = nullptr;
    bool m_testControl = true;
    int m_port = 0;
    QString m_error;
    QString m_output;
    QString m_store;
};
