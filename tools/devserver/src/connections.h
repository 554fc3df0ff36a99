#pragma once
// The HTTP layer's connections: cpp-httplib parses and answers requests,
// this serves each connection. A request's line and headers must arrive
// within a deadline of their own (a trickle of bytes does not extend it),
// a connection waits a bounded time for its next request, and connections
// are capped per client address and in all. A request's body must keep to
// a floor on its rate once a grace time has passed, so a large body on a
// slow link arrives whole while a trickle is cut off. At a cap the oldest
// connection that waits (idle, or still sending its headers) is closed to
// make room, since clients may share one address, and failing that the one
// still sending a body that has sent nothing for the longest (a connection
// quiet for a second goes before one that has just connected or spoken);
// only when every connection is busy with a request whose body is read is
// the new one turned away. Every connection gets a thread of its own, so held
// connections never keep a request from being served.

#include <httplib.h>

#include <atomic>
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

class ConnectionStream;

struct ConnectionLimits
{
    std::chrono::milliseconds headerDeadline{10000}; // request line and headers
    std::chrono::milliseconds idleTimeout{5000};     // waiting for a (next) request
    std::chrono::milliseconds ioTimeout{5000};       // one read or write of a body
    std::chrono::milliseconds bodyGrace{10000};      // before a body's rate counts
    size_t bodyFloor = 8 * 1024;                     // bytes a second a body keeps to after that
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
    // Told by a route, on the thread that serves the request, once it has
    // read the request's body: the connection is busy from then on, no
    // longer one that may be closed for others. `whole`: false when the body
    // was left unread in part, and the connection closes after the answer.
    static void bodyRead(bool whole);
    // Reads and drops a body of `length` bytes that no route takes, on the
    // thread that serves the request, up to the bound of a refused body;
    // true when it was read whole (else the connection closes after the
    // answer).
    static bool dropBody(size_t length);
    // Waits `pause` on the thread that serves a request before it answers,
    // holding nothing: meanwhile the connection may be closed for others as
    // one still sending its body may.
    static void pause(std::chrono::milliseconds pause);

private:
    enum class State { Idle, Headers, Body, Busy };
    using Clock = std::chrono::steady_clock;
    struct Connection
    {
        Connection(int fd, const std::string &address) : fd(fd), address(address), since(Clock::now()) {}
        int fd = -1;
        std::string address;
        State state = State::Idle;
        Clock::time_point since;
        // While its body arrives: when it began, when a byte of it last
        // came, and how many have come.
        std::atomic<Clock::rep> bodyStart{0};
        std::atomic<Clock::rep> lastRead{0};
        std::atomic<unsigned long long> bodyBytes{0};
    };
    using Entry = std::list<Connection>::iterator;
    // The request a thread serves.
    struct Serving
    {
        HttpServer *server;
        Entry entry;
        ConnectionStream *stream;
        bool closeAfter;
    };
    static thread_local Serving *s_serving;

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

// Reads a request's body for its route: `keep` takes each piece until it
// returns false (none: nothing is kept). What it does not take is read and
// dropped, up to a bound, so that a client still sending gets the answer
// rather than a reset. True when the body was read to its end; otherwise
// the connection closes after the answer. (The HTTP layer hands over a
// multipart body's parts, not its bytes: `keep` then takes their contents.)
bool readBody(const httplib::Request &req, const httplib::ContentReader &reader, httplib::Response &res,
              const std::function<bool(const char *, size_t)> &keep = {});
// The same for a multipart body; `part` is told each part's headers.
bool readMultipartBody(const httplib::ContentReader &reader, httplib::Response &res,
                       const httplib::MultipartContentHeader &part,
                       const std::function<bool(const char *, size_t)> &keep);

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
