#pragma once
// Passes loopback connections through to a server, and cuts the answer to
// the first request whose request line starts with the armed text: after the
// given number of its bytes, both connections close. The server has applied
// the request; its answer is lost on the way back. Armed to refuse, it then
// takes no new connection until reopened.
//
// Runs on the thread it lives on (moveToThread for a test that blocks its
// own event loop); arm(), beforeRequest() and cuts() may be called from any
// thread.

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

class CuttingProxy : public QObject
{
public:
    bool listen(quint16 target)
    {
        m_target = target;
        connect(m_listener, &QTcpServer::newConnection, this, &CuttingProxy::accept);
        if (!m_listener->listen(QHostAddress::LocalHost))
            return false;
        m_port = m_listener->serverPort();
        return true;
    }

    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }

    // `thenRefuse`: from the cut on, new connections are refused (the
    // server gone, the network left) until reopen().
    void arm(const QByteArray &requestLine, int bytes, bool thenRefuse = false)
    {
        QMutexLocker lock(&m_mutex);
        m_line = requestLine;
        m_bytes = bytes;
        m_armed = true;
        m_thenRefuse = thenRefuse;
        m_when = nullptr;
    }

    // Cuts the answer to the first such request after which `when` holds,
    // asked on the proxy's thread as the answer arrives (the server has
    // applied the request by then).
    void armWhen(const QByteArray &requestLine, int bytes, std::function<bool()> when)
    {
        arm(requestLine, bytes);
        QMutexLocker lock(&m_mutex);
        m_when = std::move(when);
    }

    // Listens again on the same port after a cut that refused. On the
    // proxy's thread.
    bool reopen()
    {
        return m_listener->isListening() || m_listener->listen(QHostAddress::LocalHost, m_port);
    }

    // Runs `before` once, on the proxy's thread, as the first request whose
    // request line starts with `requestLine` arrives, before the request
    // goes on to the server (e.g. to set a failure for what follows it).
    void beforeRequest(const QByteArray &requestLine, std::function<void()> before)
    {
        QMutexLocker lock(&m_mutex);
        m_beforeLine = requestLine;
        m_before = std::move(before);
    }

    void disarm()
    {
        QMutexLocker lock(&m_mutex);
        m_armed = false;
        m_thenRefuse = false;
        m_before = nullptr;
        m_when = nullptr;
    }

    int cuts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cuts;
    }

private:
    struct Pipe
    {
        QTcpSocket *client = nullptr;
        QTcpSocket *server = nullptr;
        QByteArray waiting; // for the server, until it is connected
        QByteArray head;    // the start of the client's next request
        bool atRequest = true;
        bool cutting = false;
        bool judging = false; // the answer is cut if the armed condition holds
        int bytes = 0;      // of the answer to pass before the cut
        int passed = 0;
    };

    void accept()
    {
        while (QTcpSocket *client = m_listener->nextPendingConnection()) {
            auto pipe = std::make_shared<Pipe>();
            pipe->client = client;
            pipe->server = new QTcpSocket(client);
            connect(pipe->server, &QTcpSocket::connected, client, [pipe] {
                pipe->server->write(pipe->waiting);
                pipe->waiting.clear();
            });
            connect(client, &QTcpSocket::readyRead, client, [this, pipe] { fromClient(*pipe); });
            connect(pipe->server, &QTcpSocket::readyRead, client, [this, pipe] { fromServer(*pipe); });
            connect(pipe->server, &QTcpSocket::disconnected, client, [pipe] { pipe->client->disconnectFromHost(); });
            connect(client, &QTcpSocket::disconnected, client, [pipe] {
                pipe->server->abort();
                pipe->client->deleteLater();
            });
            pipe->server->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    void fromClient(Pipe &pipe)
    {
        const QByteArray data = pipe.client->readAll();
        // A request starts with the first bytes after the last answer.
        if (pipe.atRequest) {
            pipe.head += data;
            std::function<void()> before;
            {
                QMutexLocker lock(&m_mutex);
                const int known = qMax(m_line.size(), m_before ? m_beforeLine.size() : 0);
                if (pipe.head.size() >= known || pipe.head.contains('\n')) {
                    if (m_armed && pipe.head.startsWith(m_line)) {
                        pipe.cutting = !m_when;
                        pipe.judging = bool(m_when);
                        pipe.bytes = m_bytes;
                        m_armed = pipe.judging;
                    }
                    if (m_before && pipe.head.startsWith(m_beforeLine))
                        std::swap(before, m_before);
                    pipe.atRequest = false;
                    pipe.head.clear();
                }
            }
            if (before)
                before();
        }
        if (pipe.server->state() == QAbstractSocket::ConnectedState)
            pipe.server->write(data);
        else
            pipe.waiting += data;
    }

    void fromServer(Pipe &pipe)
    {
        const QByteArray data = pipe.server->readAll();
        if (pipe.judging) {
            pipe.judging = false;
            std::function<bool()> when;
            {
                QMutexLocker lock(&m_mutex);
                when = m_when;
            }
            if (when && when()) {
                QMutexLocker lock(&m_mutex);
                m_armed = false;
                m_when = nullptr;
                pipe.cutting = true;
            }
        }
        if (!pipe.cutting) {
            pipe.client->write(data);
            pipe.atRequest = true;
            return;
        }
        const int room = pipe.bytes - pipe.passed;
        pipe.client->write(data.left(room));
        pipe.passed += qMin(room, data.size());
        if (pipe.passed < pipe.bytes)
            return;
        pipe.cutting = false;
        bool refuse = false;
        {
            QMutexLocker lock(&m_mutex);
            ++m_cuts;
            refuse = std::exchange(m_thenRefuse, false);
        }
        if (refuse)
            m_listener->close();
        pipe.server->abort();
        pipe.client->disconnectFromHost();
    }

    QTcpServer *m_listener = new QTcpServer(this); // moves with the proxy
    quint16 m_target = 0;
    quint16 m_port = 0;
    bool m_thenRefuse = false;
    mutable QMutex m_mutex;
    QByteArray m_line;
    int m_bytes = 0;
    bool m_armed = false;
    QByteArray m_beforeLine;
    std::function<void()> m_before;
    std::function<bool()> m_when;
    int m_cuts = 0;
};
