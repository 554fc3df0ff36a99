#pragma once
// A small HTTP server on loopback for tests that script a peer's answers.
// Handlers run on the server's own thread.

#include "common/loopbackhttp.h"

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
        return m_port = serveOnLoopback(m_server, m_thread);
    }

    void stop() { stopServing(m_server, m_thread); }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};
