#pragma once
// An httplib server on loopback, serving from a thread of its own.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

// Binds `server` to a free port on 127.0.0.1 and serves on `thread` until
// stopServing(). The port, or 0 when it cannot bind or listen.
inline int serveOnLoopback(httplib::Server &server, std::thread &thread)
{
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 0;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread = std::thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    while (!server.is_running()) {
        if (*ended) {
            thread.join();
            return 0;
        }
        std::this_thread::yield();
    }
    return port;
}

inline void stopServing(httplib::Server &server, std::thread &thread)
{
    server.stop();
    if (thread.joinable())
        thread.join();
}
