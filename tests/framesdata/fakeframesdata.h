/*
 * Runs the catalogue service in one child process and talks to it over a plain QTcpSocket, so a
 * test's own checks do not pass through the program's network classes. start() reads the port from
 * the child's output, keeps it in m_port and writes the resulting address to the settings. Control
 * calls and plain GETs then share http(), which connects to that port afresh for each request.
 * Control calls are POSTs whose JSON reply decides the result. stop() asks for shutdown by the
 * same route, so m_port must stay set until that request has gone out.
 */
#pragma once
// Runs the fake catalogue service (fake-framesdata) as a child process for a
// test: a free loopback port, its control routes, a clean stop. The program
// is pointed at it through the catalogue address settings.

#include "app/core/settingsstore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

class FakeFramesData
{
public:
    ~FakeFramesData() { stop(); }

    // The path is fixed at compile time; without the macro the empty result makes start() fail
    // with a message before any process is created.
    static QString binary()
    {
#ifdef RAVEL_FAKEFRAMESDATA_BIN
        return QStringLiteral(RAVEL_FAKEFRAMESDATA_BIN);
#else
        return QString();
#endif
    }

    // Starts the service (its own fixture unless `fixture` is given) and
    // points the catalogue settings at it.
    bool start(const QString &fixture = QString())
    {
        // A second start() replaces the running child; on the first call there is no process and
        // this returns at once.
        stop();
        if (binary().isEmpty() || !QFileInfo(binary()).isExecutable()) {
            m_error = QStringLiteral("fake-framesdata is not built");
            return false;
        }
        m_process = new QProcess;
        // With both streams merged, the ready line is found on either one and a start-up complaint
        // ends up in m_error.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"--port", "0", "--quiet", "--test-control"};
        if (!fixture.isEmpty())
            args << "--fixture" << fixture;
        m_process->start(binary(), args);
        // On failure the process object stays in m_process; the next stop(), start() or the
        // destructor deletes it.
        if (!m_process->waitForStarted(10000)) {
            m_error = m_process->errorString();
            return false;
        }
        static const QRegularExpression ready(QStringLiteral("listening on (\\d+)"));
        QString output;
        QElapsedTimer clock;
        clock.start();
        // Ends early when the child exits, otherwise after 20 seconds; 200 ms is only the polling
        // step. The output accumulates, so a failure reports all of it.
        while (clock.elapsed() < 20000 && m_process->state() == QProcess::Running) {
            m_process->waitForReadyRead(200);
            output += QString::fromLocal8Bit(m_process->readAll());
            const QRegularExpressionMatch m = ready.match(output);
            if (m.hasMatch()) {
                // Must come before the settings are written, because baseUrl() builds the address
                // from m_port.
                m_port = m.captured(1).toInt();
                SettingsStore::write(QStringLiteral("framesdata/apiurl"), baseUrl());
                SettingsStore::write(QStringLiteral("framesdata/weburl"), baseUrl());
                return true;
            }
        }
        m_error = QStringLiteral("fake-framesdata did not start: ") + output;
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() == QProcess::Running) {
            // The reply is ignored; what counts is that the process ends within 5 seconds, or it
            // is killed. If start() never learned a port, http() sends nothing and the kill ends
            // the child.
            control("shutdown");
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
        delete m_process;
        m_process = nullptr;
        // With port 0, http() returns 0 without trying to connect.
        m_port = 0;
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString errorString() const { return m_error; }

    // Failure injection for the next `count` requests whose path contains
    // `path`: refuse, http_error, malformed_json, blank, no_envelope,
    // string_ids, rename, slow, hang, drop_connection.
    bool fail(const QString &mode, const QString &path = QString(), int count = 1, const QJsonObject &more = {})
    {
        // The named arguments are inserted last, so they win over equal keys in `more`.
        QJsonObject body = more;
        body.insert("mode", mode);
        body.insert("path", path);
        body.insert("count", count);
        return control("fail", body).value("result").toString() == QLatin1String("success");
    }
    bool reset() { return control("reset").value("result").toString() == QLatin1String("success"); }
    // Here any non-empty JSON object counts as success, while fail() and reset() want a "result"
    // of "success".
    bool setTicketLength(int length) { return !control("ticket_length", {{"length", length}}).isEmpty(); }
    bool expireTickets() { return !control("expire").isEmpty(); }

    // What the service received, oldest first: {"path", "params", "outcome"};
    // "partnerid" reads "<partner>" or "<wrong>", "auth" "<ticket>",
    // "<invalid>" or "".
    QJsonArray requests() { return control("requests").value("requests").toArray(); }
    // Compares the whole path, so "/api/images" does not pick up "/api/images/1".
    QJsonArray requests(const QString &path)
    {
        QJsonArray out;
        for (const QJsonValue &r : requests())
            if (r.toObject().value("path").toString() == path)
                out.append(r);
        return out;
    }

    // A plain GET without the program's classes; returns the HTTP status.
    int get(const QString &pathAndQuery, QByteArray *body = nullptr)
    {
        return http("GET", pathAndQuery, QByteArray(), body);
    }

private:
    // A failed connection, a reply without a complete header and a body that is not a JSON object
    // all give an empty object, so callers see failure as missing keys.
    QJsonObject control(const QString &what, const QJsonObject &body = {})
    {
        QByteArray reply;
        http("POST", QStringLiteral("/__control/") + what, QJsonDocument(body).toJson(QJsonDocument::Compact), &reply);
        return QJsonDocument::fromJson(reply).object();
    }

    // Returns the status code, or 0 when there is no port, no connection or no complete header.
    int http(const QByteArray &method, const QString &path, const QByteArray &body, QByteArray *replyBody)
    {
        // Cleared before the early returns, so a failed call cannot leave an older body in the
        // caller's buffer.
        if (replyBody)
            replyBody->clear();
        if (m_port <= 0)
            return 0;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (!socket.waitForConnected(5000))
            return 0;
        // "Connection: close" has the server hang up after its reply, which is what ends the read
        // loop below before its 10 seconds are up.
        socket.write(method + " " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                     + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n" + body);
        QByteArray response;
        QElapsedTimer clock;
        clock.start();
        // A quiet 500 ms is no reason to stop while the socket is still connected; a slow reply
        // may yet come.
        while (clock.elapsed() < 10000) {
            if (!socket.waitForReadyRead(500) && socket.state() != QAbstractSocket::ConnectedState)
                break;
            response += socket.readAll();
        }
        response += socket.readAll();
        const int split = response.indexOf("\r\n\r\n");
        if (split < 0)
            return 0;
        if (replyBody)
            *replyBody = response.mid(split + 4);
        // "HTTP/1.1 200 OK" splits into three parts, and the second gives 200.
        const QList<QByteArray> status = response.left(response.indexOf("\r\n")).split(' ');
        return status.size() > 1 ? status.at(1).toInt() : 0;
    }

    QProcess *m_process = nullptr;
    int m_port = 0;
    QString m_error;
};
