#pragma once
// An HTTP server on loopback inside the test process, on its own thread.
// Tests add routes (the local server's media routes or hand-made ones)
// before start(); each request is counted by method and path before it is
// answered, so a client that has its answer sees the count.

#include <httplib.h>

#include <QMap>
#include <QString>

#include <mutex>
#include <thread>

class LocalServer
{
public:
    LocalServer()
    {
        http.set_post_routing_handler([this](const httplib::Request &req, httplib::Response &) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_hits[QString::fromStdString(req.method + " " + req.path)];
            m_lastRequest = req;
        });
    }

    ~LocalServer() { stop(); }

    // Binds 127.0.0.1 on a free port and serves; false when it cannot bind.
    bool start() { return bind() && run(); }

    // The two halves of start(), for routes that need the address.
    bool bind()
    {
        m_port = http.bind_to_any_port("127.0.0.1");
        return m_port > 0;
    }

    bool run()
    {
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { http.listen_after_bind(); });
        return true;
    }

    void stop()
    {
        http.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    int hits(const QString &methodAndPath) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hits.value(methodAndPath);
    }

    int hitsStartingWith(const QString &prefix) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (auto it = m_hits.cbegin(); it != m_hits.cend(); ++it) {
            if (it.key().startsWith(prefix))
                n += it.value();
        }
        return n;
    }

    httplib::Request lastRequest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastRequest;
    }

    httplib::Server http;

private:
    int m_port = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QMap<QString, int> m_hits;
    httplib::Request m_lastRequest;
};
