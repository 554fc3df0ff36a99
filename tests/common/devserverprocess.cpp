/*
 * Starts the server on a port the system picks, reads that port from its output, and then talks to
 * it in two ways: over a bare TCP socket, and straight into its SQLite store. request() is the one
 * HTTP path; the control calls, the plain JSON posts and the shutdown in stop() all go through it,
 * and it gives up at once while m_port is 0. start() must therefore have succeeded before any of
 * them. The store path is set by start() and outlives stop(), so storeRows() and storeExec() don't
 * need a running server.
 */
#include "devserverprocess.h"

#include "childprocess.h"

#include "sync/networkaccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>

namespace {

// The names are the "mode" values fail() sends to the control route, so each must match the
// server's spelling. With no default case, a compiler that warns about switches can point out an
// enumerator added without a name; the empty string is left for values outside the enum.
const char *failureName(DevServerProcess::Failure failure)
{
    switch (failure) {
    case DevServerProcess::RefuseLogin: return "refuse_login";
    case DevServerProcess::ErrorReply: return "error";
    case DevServerProcess::MalformedJson: return "malformed_json";
    case DevServerProcess::TruncatedGzip: return "truncated_gzip";
    case DevServerProcess::DropConnection: return "drop_connection";
    case DevServerProcess::Slow: return "slow";
    case DevServerProcess::Blank: return "blank";
    case DevServerProcess::Forbidden: return "forbidden";
    case DevServerProcess::FailCommit: return "fail_commit";
    }
    return "";
}

} // namespace

// Stopping here means that a test which returns early on a failed check leaves no server behind.
DevServerProcess::~DevServerProcess()
{
    stop();
}

qint64 DevServerProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString DevServerProcess::binary()
{
    // Another build of the server (a benchmark comparing two builds).
    const QString other = qEnvironmentVariable("RAVEL_DEVSERVER");
    // The environment wins over the path built in, so another server can be tried without
    // rebuilding the tests. With neither, the path is empty and available() is false.
    if (!other.isEmpty())
        return other;
#ifdef RAVEL_DEVSERVER_BIN
    return QStringLiteral(RAVEL_DEVSERVER_BIN);
#else
    return QString();
#endif
}

bool DevServerProcess::available()
{
    const QString bin = binary();
    return !bin.isEmpty() && QFileInfo(bin).isExecutable();
}

bool DevServerProcess::start(const QString &folder, const QStringList &extraArgs)
{
    // A second start() replaces the running server: the old one must be gone before m_process,
    // m_port and the store path are set anew.
    stop();
    m_error.clear();
    m_output.clear();
    if (!available()) {
        m_error = QStringLiteral("ravel-devserver is not built");
        return false;
    }
    const QString store = QDir(folder).filePath(QStringLiteral("devserver-store"));
    m_store = QDir(store).filePath(QStringLiteral("devserver.db"));
    m_process = new ChildProcess;
    // Error output joins standard output, so the wait below sees the listening line on either
    // channel and m_error can quote whatever the server said before it died.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Few hash rounds keep the per-request password check quick in tests.
    // The control routes (failure injection, request log, shutdown) exist
    // only with --test-control.
    QStringList args{"--port", "0", "--store", store, "--quiet", "--iterations", "1000"};
    if (m_testControl)
        args << "--test-control";
    args << extraArgs;
    m_process->start(binary(), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary(), m_process->errorString());
        // Nothing ran, so there is nothing to stop. m_process goes back to null because stop(),
        // isRunning() and processId() take a non-null pointer to mean there is a process to ask.
        delete m_process;
        m_process = nullptr;
        return false;
    }
    // Building a large demo store can take minutes: wait for the listening
    // line for as long as the server lives.
    static const QRegularExpression ready(QStringLiteral("listening on (\\d+)"));
    for (;;) {
        // The state is taken before the read. If the server exits in between, this pass still
        // collects its last output and the next one ends the loop; checking afterwards could lose
        // the message that explains the exit.
        const bool running = m_process->state() == QProcess::Running;
        if (running)
            m_process->waitForReadyRead(200);
        // Output is gathered over all passes and matched as a whole, since the line may arrive in
        // pieces: "listen" in one read and "ing on 40123" in the next still give port 40123.
        m_output += QString::fromLocal8Bit(m_process->readAll());
        const QRegularExpressionMatch match = ready.match(m_output);
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
        if (!running)
            break;
    }
    const QString how = m_process->exitStatus() == QProcess::CrashExit
            ? QStringLiteral("crashed")
            : QStringLiteral("exited with code %1").arg(m_process->exitCode());
    // The message is put together before stop(), which deletes the process that the exit code came
    // from.
    m_error = QStringLiteral("server %1 before it listened: %2").arg(how, m_output.trimmed());
    stop();
    return false;
}

// Goes from gentle to forced: the shutdown route if the port is known and the control routes are
// on, otherwise terminate(); then terminate() after 5 s and kill() after 3 s more. Does nothing
// without a process, so repeated calls are harmless.
void DevServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        if (m_port > 0 && m_testControl)
            request("POST", QStringLiteral("__control/shutdown"), QByteArray());
        else
            m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
    }
    // The last output must be read before the process object goes, as output() is still asked for
    // after a stop.
    m_output += QString::fromLocal8Bit(m_process->readAll());
    delete m_process;
    m_process = nullptr;
    m_port = 0;
}

bool DevServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// The name is lower-cased before hashing, so "Demo" and "demo" give the same 32 hex digits.
QString DevServerProcess::mediaFolder(const QString &user)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(user.toLower().toUtf8() + "+wimbrPEAT", QCryptographicHash::Md5).toHex());
}

// Needs a started server, as both addresses carry its port. The credentials are set for the whole
// test process, not for this object; signOut() clears them but leaves the two settings in place.
QString DevServerProcess::signInForMedia() const
{
    const QString folder = mediaFolder();
    QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    settings.setValue(QStringLiteral("ravelurl"), baseUrl());
    settings.setValue(QStringLiteral("cacheurl"), baseUrl() + QStringLiteral("imagecache/") + folder + QLatin1Char('/'));
    // Written out now, so that code reading the settings through another QSettings object or
    // process finds the new addresses.
    settings.sync();
    NetworkAccess::setServerCredentials(QString::fromLatin1(AdminUser), QString::fromLatin1(AdminPassword));
    return folder;
}

void DevServerProcess::signOut()
{
    NetworkAccess::setServerCredentials(QString(), QString());
}

QString DevServerProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// `path` comes without a leading slash, which is added here: "__control/reset" is asked for as
// "/__control/reset". Blocks until the server closes the connection or about 30 s have passed. The
// body is handed back as received, neither unzipped nor checked against its stated length, so a
// test can look at a damaged answer.
int DevServerProcess::request(const QByteArray &method, const QString &path, const QByteArray &body,
                              QByteArray *replyBody, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // Cleared first, so that a failed call leaves an empty body and not the one of an earlier
    // call.
    if (replyBody)
        replyBody->clear();
    if (m_port <= 0)
        return 0;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
    if (!socket.waitForConnected(5000))
        return 0;
    QByteArray head = method + " /" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    bool hasType = false;
    for (const auto &h : headers) {
        head += h.first + ": " + h.second + "\r\n";
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A caller's own Content-Type, in whatever case, takes the place of the JSON default, so the
    // header is not sent twice.
    if (!hasType)
        head += "Content-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket.write(head + body);
    QByteArray response;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        // "Connection: close" makes the server's close the end of the answer. A second without
        // data on an open connection is only a slow server, so the loop goes on; it ends early
        // only when the socket is no longer connected.
        if (!socket.waitForReadyRead(1000) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        response += socket.readAll();
    }
    response += socket.readAll();
    const int headerEnd = response.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return 0;
    // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK", so the second part is the status.
    const QList<QByteArray> statusLine = response.left(response.indexOf("\r\n")).split(' ');
    if (replyBody)
        *replyBody = response.mid(headerEnd + 4);
    return statusLine.size() > 1 ? statusLine[1].toInt() : 0;
}

// Any status but 200 gives an empty object, whose "result" reads as an empty string. The callers
// that compare it with "success" thus return false without a check of their own.
QJsonObject DevServerProcess::controlJson(const QByteArray &method, const QString &path, const QByteArray &body)
{
    QByteArray reply;
    if (request(method, path, body, &reply) != 200)
        return QJsonObject();
    return QJsonDocument::fromJson(reply).object();
}

bool DevServerProcess::fail(Failure failure, const QString &path, int count, int delayMs)
{
    const QJsonObject rule{{"mode", failureName(failure)}, {"path", path}, {"count", count}, {"delay_ms", delayMs}};
    return controlJson("POST", QStringLiteral("__control/fail"), QJsonDocument(rule).toJson(QJsonDocument::Compact))
               .value("result")
               .toString()
           == QLatin1String("success");
}

bool DevServerProcess::resetFailures()
{
    return controlJson("POST", QStringLiteral("__control/reset")).value("result").toString() == QLatin1String("success");
}

bool DevServerProcess::setPageSize(int rows)
{
    // Zero or a negative number sends an object without "rows", which asks for the server's
    // default.
    const QJsonObject body = rows > 0 ? QJsonObject{{"rows", rows}} : QJsonObject{};
    return controlJson("POST", QStringLiteral("__control/pagesize"), QJsonDocument(body).toJson(QJsonDocument::Compact))
               .value("result")
               .toString()
           == QLatin1String("success");
}

QJsonArray DevServerProcess::requests()
{
    QByteArray reply;
    // The log is a JSON array, which controlJson() would turn into an empty object, so the request
    // is made directly; outbox() does the same.
    if (request("GET", QStringLiteral("__control/requests"), QByteArray(), &reply) != 200)
        return QJsonArray();
    return QJsonDocument::fromJson(reply).array();
}

QStringList DevServerProcess::requestPaths()
{
    QStringList paths;
    for (const QJsonValue &entry : requests())
        paths << entry.toObject().value("path").toString();
    return paths;
}

QJsonArray DevServerProcess::outbox()
{
    QByteArray reply;
    if (request("GET", QStringLiteral("__control/outbox"), QByteArray(), &reply) != 200)
        return QJsonArray();
    return QJsonDocument::fromJson(reply).array();
}

int DevServerProcess::rowCount(const QString &table)
{
    const QJsonObject reply = controlJson("GET", QStringLiteral("__control/count?table=%1").arg(table));
    // The key is looked for first, so a failed call (-1) is not taken for an empty table (0).
    return reply.contains("count") ? reply.value("count").toInt() : -1;
}

// Opens a connection of its own for the one statement, with `binds` filling the placeholders in
// order. A lock held by the server is waited for, up to 5 s, before the statement fails.
bool DevServerProcess::storeExec(const QString &sql, const QVariantList &binds) const
{
    const QString connection = QStringLiteral("devserverstorewrite");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_store);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        // An empty file name would have SQLite open a temporary database, and the statement would
        // miss the store; this is the case before the first start().
        if (!m_store.isEmpty() && db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            ok = q.exec();
            if (!ok)
                qWarning() << "store statement failed:" << sql << q.lastError().text();
        }
        db.close();
    }
    // Removed only after the block above has destroyed the database handle and its query; Qt warns
    // that a connection is still in use otherwise.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Opened read-only, so a query cannot change the store under test. No matching rows gives an empty
// list, unlike a failure, which gives the single entry "error".
QStringList DevServerProcess::storeRows(const QString &sql, const QVariantList &binds) const
{
    const QString connection = QStringLiteral("devserverstore");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_store);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (m_store.isEmpty() || !db.open()) {
            out << QStringLiteral("error");
        } else {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            if (!q.exec()) {
                qWarning() << "store query failed:" << sql << q.lastError().text();
                out << QStringLiteral("error");
            }
            // After a failed exec() the query is not active and next() is false at once, so
            // "error" stays the only entry.
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                // A NULL cell becomes empty text: the row 7, NULL, "ab" reads "7,,ab".
                out << cells.join(QLatin1Char(','));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

// The status is not looked at: an error answer that holds a JSON object is returned like any
// other, and no answer gives an empty object.
QJsonObject DevServerProcess::postJson(const QString &path, const QJsonObject &message)
{
    QByteArray body;
    request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
    return QJsonDocument::fromJson(body).object();
}

QJsonObject DevServerProcess::registerDevice(const QString &title, qint64 location)
{
    // The empty path posts to the server's root, and device id 0 stands for a device that has no
    // id yet.
    return postJson(QString(), QJsonObject{{"task", "clean_copy"},
                                           {"username", "demo"},
                                           {"password", "demo"},
                                           {"device_id", 0},
                                           {"device_title", title},
                                           {"location_id", location}});
}
