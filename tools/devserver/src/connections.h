#pragma once
// The HTTP layer's connections: cpp-httplib parses and answers requests,
// this serves each connection. A request's line and headers must arrive
// within a deadline of their own (a trickle of bytes does not extend it),
// a connection waits a bounded time for its next request, and connections
// are capped per client address and in all. At a cap the oldest connection
// that waits (idle, or still sending its headers) is closed to make room,
// since clients may share one address; only when every connection is busy
// with a request is the new one turned away. Every connection gets a thread
// of its own, so held connections never keep a request from being served.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

struct ConnectionLimits
{
    std::chrono::milliseconds headerDeadline{10000}; // request line and headers
    std::chrono::milliseconds idleTimeout{5000};     // waiting for a (next) request
    std::chrono::milliseconds ioTimeout{5000};       // one read or write of a body
    size_t perAddress = 128;
    size_t total = 512;
    size_t requestsPerConnection = 5;
};

class HttpServer : public httplib::Server
{
public:
    explicit HttpServer(const ConnectionLimits &limits = ConnectionLimits());

    // Called with each request once its headers are read, before routing.
    void setHeadersRead(std::function<void(httplib::Request &)> callback) { m_headersRead = std::move(callback); }
    // Once bound: room for connections that arrive faster than they are
    // accepted (the library listens with a queue of five).
    void widenBacklog();
    // Stops listening and closes the connections that wait; busy ones end
    // after their answer.
    void shutdown();

private:
    enum class State { Idle, Headers, Busy };
    struct Connection
    {
        int fd = -1;
        std::string address;
        State state = State::Idle;
        std::chrono::steady_clock::time_point since;
    };
    using Entry = std::list<Connection>::iterator;

    bool process_and_close_socket(socket_t sock) override;
    static bool requestArrived(const Connection &connection);
    bool admit(int fd, const std::string &address, Entry *entry);
    // False once the server stops: the connection then ends.
    bool enter(Entry entry, State state);
    void forget(Entry entry);

    const ConnectionLimits m_limits;
    std::function<void(httplib::Request &)> m_headersRead;
    std::mutex m_mutex;
    std::list<Connection> m_connections;
    bool m_stopping = false;
};

// A thread per queued connection, reused, up to a bound above the
// connection cap: a connection never waits for another to end.
class ConnectionPool : public httplib::TaskQueue
{
public:
    explicit ConnectionPool(size_t maxThreads);
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void work();

    const size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::list<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_shutdown = false;
};

} // namespace devserver
