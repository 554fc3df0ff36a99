#pragma once
// A small HTTP server on loopback for tests that script a peer's answers.
// Handlers run on the server's own thread.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ScriptedServer
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    ScriptedServer() = default;
    ~ScriptedServer() { stop(); }

    // Registers a handler for POST and GET of `path` (a regular expression).
    void on(const std::string &path, Handler handler)
    {
        m_server.Post(path, handler);
        m_server.Get(path, handler);
    }

    // Starts listening on a free loopback port; returns the port, or 0 when
    // it cannot bind or listen.
    int start()
    {
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return m_port = 0;
        m_listenEnded = false;
        m_thread = std::thread([this] {
            m_server.listen_after_bind();
            m_listenEnded = true;
        });
        while (!m_server.is_running()) {
            if (m_listenEnded) {
                m_thread.join();
                return m_port = 0;
            }
            std::this_thread::yield();
        }
        return m_port;
    }

    void stop()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_listenEnded{false};
};
