#include "connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devserver {

using Clock = std::chrono::steady_clock;

namespace {

void addressOf(const sockaddr_storage &storage, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto *in = reinterpret_cast<const sockaddr_in6 *>(&storage);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// Waits for one of `events`; false on time-out. A closed or failed socket
// counts as ready: the read or write that follows reports it.
bool waitFor(int fd, short events, std::chrono::milliseconds wait)
{
    pollfd entry{fd, events, 0};
    const auto until = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// A connection's bytes, buffered; while a deadline is set (the request's
// line and headers) no read waits past it, and while a body arrives no read
// waits past the time its rate floor allows (bytes that have come are taken
// however late).
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(int fd, const ConnectionLimits &limits)
        : m_fd(fd), m_ioTimeout(limits.ioTimeout), m_bodyGrace(limits.bodyGrace), m_bodyFloor(limits.bodyFloor)
    {
    }

    void setDeadline(Clock::time_point deadline)
    {
        m_deadline = deadline;
        m_hasDeadline = true;
    }
    void clearDeadline() { m_hasDeadline = false; }
    // A body begins to arrive; `lastRead` and `bytes` are told when a byte
    // of it comes, `start` now.
    void startBody(std::atomic<Clock::rep> *start, std::atomic<Clock::rep> *lastRead,
                   std::atomic<unsigned long long> *bytes)
    {
        m_bodyStart = Clock::now();
        m_bodyBytes = 0;
        m_lastRead = lastRead;
        m_bytesRead = bytes;
        // What came with the headers is the body's too.
        m_bodyBuffered = m_size - m_offset;
        m_bytesRead->store(m_bodyBuffered);
        start->store(m_bodyStart.time_since_epoch().count());
        m_lastRead->store(m_bodyStart.time_since_epoch().count());
    }
    void endBody() { m_lastRead = nullptr; }
    bool expired() const { return m_expired; }
    bool buffered() const { return m_offset < m_size; }

    bool is_readable() const override { return buffered() || waitFor(m_fd, POLLIN, readWait()); }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, m_ioTimeout); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!buffered()) {
            const std::chrono::milliseconds wait = readWait();
            // A body's bytes that are there are taken even past its time.
            const bool ready = (wait.count() > 0 || m_lastRead)
                               && waitFor(m_fd, POLLIN, std::max(wait, std::chrono::milliseconds(0)));
            if (!ready) {
                m_expired = (m_hasDeadline && Clock::now() >= m_deadline) || (m_lastRead && wait.count() <= 0);
                return -1;
            }
            ssize_t n;
            do
                n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            m_offset = 0;
            m_size = static_cast<size_t>(n);
            if (m_lastRead) {
                m_bodyBytes += m_size;
                m_bytesRead->store(m_bodyBuffered + m_bodyBytes);
                m_lastRead->store(Clock::now().time_since_epoch().count());
            }
        }
        const size_t n = std::min(size, m_size - m_offset);
        std::memcpy(ptr, m_buffer + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!waitFor(m_fd, POLLOUT, m_ioTimeout))
            return -1;
        ssize_t n;
        do
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            addressOf(storage, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            addressOf(storage, ip, port);
    }

    socket_t socket() const override { return m_fd; }

private:
    std::chrono::milliseconds readWait() const
    {
        std::chrono::milliseconds wait = m_ioTimeout;
        const Clock::time_point now = Clock::now();
        if (m_hasDeadline)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - now));
        if (m_lastRead) {
            // The grace time, then as long as the bytes so far last at the floor rate.
            const Clock::time_point until = m_bodyStart + m_bodyGrace
                                            + std::chrono::milliseconds(m_bodyBytes * 1000 / std::max<size_t>(1, m_bodyFloor));
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
        }
        return wait;
    }

    const int m_fd;
    const std::chrono::milliseconds m_ioTimeout;
    const std::chrono::milliseconds m_bodyGrace;
    const size_t m_bodyFloor;
    Clock::time_point m_deadline;
    bool m_hasDeadline = false;
    Clock::time_point m_bodyStart;
    unsigned long long m_bodyBytes = 0;
    std::atomic<Clock::rep> *m_lastRead = nullptr;
    std::atomic<unsigned long long> *m_bytesRead = nullptr;
    size_t m_bodyBuffered = 0;
    bool m_expired = false;
    char m_buffer[16384];
    size_t m_offset = 0;
    size_t m_size = 0;
};

HttpServer::HttpServer(const ConnectionLimits &limits) : m_limits(limits)
{
    // Room for every connection the caps allow, and for the ones just
    // accepted that are about to close the oldest waiting ones.
    const size_t threads = limits.total + 32;
    new_task_queue = [threads] { return new ConnectionPool(threads); };
}

void HttpServer::widenBacklog()
{
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET)
        ::listen(sock, SOMAXCONN);
}

void HttpServer::shutdown()
{
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (Connection &connection : m_connections) {
        if (connection.state != State::Busy && connection.fd >= 0) {
            ::shutdown(connection.fd, SHUT_RDWR);
            connection.fd = -1;
        }
    }
}

// An idle connection whose request has begun to arrive is about to be
// served, not waiting.
bool HttpServer::requestArrived(const Connection &connection)
{
    int pending = 0;
    return connection.state == State::Idle && ::ioctl(connection.fd, FIONREAD, &pending) == 0 && pending > 0;
}

bool HttpServer::admit(int fd, const std::string &address, Entry *entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return false;
    m_connections.emplace_back(fd, address);
    *entry = std::prev(m_connections.end());
    // Which to close first: connections that wait (idle, or sending their
    // headers), then ones sending a body, those quiet for a while before
    // those that have just spoken (a request that has just connected is on
    // its way), and last a request whose headers have just begun to be
    // read; within each, the one quiet for longest. A body that has
    // come slower than the rate floor since its first second is not one on
    // its way, however recently a byte of it came.
    const Clock::time_point now = Clock::now();
    auto quietSince = [](const Connection &c) {
        return c.state == State::Body ? Clock::time_point(Clock::duration(c.lastRead.load())) : c.since;
    };
    auto belowFloor = [&](const Connection &c) {
        const Clock::time_point due = Clock::time_point(Clock::duration(c.bodyStart.load())) + std::chrono::seconds(1)
                                      + std::chrono::milliseconds(c.bodyBytes.load() * 1000
                                                                  / std::max<size_t>(1, m_limits.bodyFloor));
        return now > due;
    };
    auto rank = [&](const Connection &c) {
        // Headers that have just begun to be read are a request arriving.
        if (c.state == State::Headers && now - c.since < std::chrono::milliseconds(100))
            return 4;
        const bool settled = now - quietSince(c) >= std::chrono::seconds(1) || (c.state == State::Body && belowFloor(c));
        return (settled ? 0 : 2) + (c.state == State::Body ? 1 : 0);
    };
    auto before = [&](const Connection &a, const Connection &b) {
        const int rankA = rank(a), rankB = rank(b);
        return rankA != rankB ? rankA < rankB : quietSince(a) < quietSince(b);
    };
    for (const bool perAddress : {true, false}) {
        const size_t cap = perAddress ? m_limits.perAddress : m_limits.total;
        std::vector<const Connection *> arrived;
        for (;;) {
            size_t open = 0;
            Entry oldest = m_connections.end();
            for (Entry it = m_connections.begin(); it != m_connections.end(); ++it) {
                if (it->fd < 0 || (perAddress && it->address != address))
                    continue;
                ++open;
                if (it != *entry && it->state != State::Busy
                    && (oldest == m_connections.end() || before(*it, *oldest))
                    && std::find(arrived.begin(), arrived.end(), &*it) == arrived.end())
                    oldest = it;
            }
            if (open <= cap)
                break;
            if (oldest != m_connections.end() && requestArrived(*oldest)) {
                arrived.push_back(&*oldest);
                continue;
            }
            if (oldest == m_connections.end()) {
                // Every other connection is busy with a request whose body is read.
                m_connections.erase(*entry);
                return false;
            }
            // Its thread sees the connection end and leaves; the socket stays
            // open (and its number taken) until that thread closes it.
            ::shutdown(oldest->fd, SHUT_RDWR);
            oldest->fd = -1;
        }
    }
    return true;
}

thread_local HttpServer::Serving *HttpServer::s_serving = nullptr;

void HttpServer::bodyRead(bool whole)
{
    Serving *serving = s_serving;
    if (!serving)
        return;
    serving->stream->endBody();
    serving->server->enter(serving->entry, State::Busy);
    if (!whole)
        serving->closeAfter = true;
}

void HttpServer::pause(std::chrono::milliseconds pause)
{
    Serving *serving = s_serving;
    if (!serving) {
        std::this_thread::sleep_for(pause);
        return;
    }
    HttpServer *server = serving->server;
    State was;
    int fd;
    {
        std::lock_guard<std::mutex> lock(server->m_mutex);
        was = serving->entry->state;
        fd = serving->entry->fd;
        serving->entry->state = State::Body;
        serving->entry->lastRead.store(Clock::now().time_since_epoch().count());
    }
    // Ends early when the connection is closed for others.
    if (fd >= 0) {
        pollfd entry{fd, 0, 0};
        ::poll(&entry, 1, static_cast<int>(pause.count()));
    }
    server->enter(serving->entry, was);
}

bool HttpServer::enter(Entry entry, State state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (entry->fd < 0 || (m_stopping && state != State::Busy))
        return false;
    entry->state = state;
    entry->since = Clock::now();
    return true;
}

void HttpServer::forget(Entry entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.erase(entry);
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (::getpeername(sock, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            addressOf(storage, address, port);
    }
    Entry entry;
    if (!admit(sock, address, &entry)) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }

    ConnectionStream stream(sock, m_limits);
    Serving serving{this, entry, &stream, false};
    s_serving = &serving;
    bool served = false;
    for (size_t count = 1; count <= m_limits.requestsPerConnection; ++count) {
        // Waiting for a request: idle, closed first at a cap.
        if (!enter(entry, State::Idle) || (!stream.buffered() && !waitFor(sock, POLLIN, m_limits.idleTimeout)))
            break;
        // Its line and headers have a deadline of their own.
        if (!enter(entry, State::Headers))
            break;
        stream.setDeadline(Clock::now() + m_limits.headerDeadline);
        bool closed = false;
        served = process_request(stream, count == m_limits.requestsPerConnection, closed,
                                 [&](httplib::Request &req) {
                                     stream.clearDeadline();
                                     // A body to come keeps the connection one that may be
                                     // closed for others until its route has read it.
                                     const std::string length = req.get_header_value("Content-Length");
                                     const bool body = ((req.method == "POST" || req.method == "PUT"
                                                         || req.method == "PATCH" || req.method == "DELETE"
                                                         || req.method == "PRI")
                                                        && length != "0")
                                                       || (!length.empty() && length != "0")
                                                       || req.has_header("Transfer-Encoding");
                                     if (body)
                                         stream.startBody(&entry->bodyStart, &entry->lastRead, &entry->bodyBytes);
                                     enter(entry, body ? State::Body : State::Busy);
                                     if (m_headersRead)
                                         m_headersRead(req);
                                 });
        stream.endBody();
        if (stream.expired() || !served || closed || serving.closeAfter)
            break;
    }
    s_serving = nullptr;
    forget(entry);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

namespace {

// Bytes of a refused body read and dropped before the connection is closed.
constexpr size_t kMaxDrained = 64u * 1024u * 1024u;

// A receiver that passes pieces to `keep` until it refuses, then drops them.
httplib::ContentReceiver keepThenDrop(const std::function<bool(const char *, size_t)> &keep, bool &keeping,
                                      size_t &drained)
{
    return [&keep, &keeping, &drained](const char *data, size_t length) {
        if (keeping && keep && keep(data, length))
            return true;
        keeping = false;
        drained += length;
        return drained <= kMaxDrained;
    };
}

bool bodyDone(bool whole, httplib::Response &res)
{
    HttpServer::bodyRead(whole);
    if (!whole)
        res.set_header("Connection", "close");
    return whole;
}

} // namespace

bool HttpServer::dropBody(size_t length)
{
    Serving *serving = s_serving;
    size_t left = length;
    if (serving && length <= kMaxDrained) {
        char buffer[16384];
        while (left > 0) {
            const ssize_t n = serving->stream->read(buffer, std::min(left, sizeof buffer));
            if (n <= 0)
                break;
            left -= static_cast<size_t>(n);
        }
    }
    bodyRead(left == 0);
    return left == 0;
}

bool readBody(const httplib::Request &req, const httplib::ContentReader &reader, httplib::Response &res,
              const std::function<bool(const char *, size_t)> &keep)
{
    if (req.is_multipart_form_data())
        return readMultipartBody(reader, res, [](const httplib::MultipartFormData &) { return true; }, keep);
    bool keeping = true;
    size_t drained = 0;
    return bodyDone(reader(keepThenDrop(keep, keeping, drained)), res);
}

bool readMultipartBody(const httplib::ContentReader &reader, httplib::Response &res,
                       const httplib::MultipartContentHeader &part,
                       const std::function<bool(const char *, size_t)> &keep)
{
    bool keeping = true;
    size_t drained = 0;
    return bodyDone(reader(part, keepThenDrop(keep, keeping, drained)), res);
}

ConnectionPool::ConnectionPool(size_t maxThreads) : m_max(std::max<size_t>(1, maxThreads)) {}

void ConnectionPool::enqueue(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(fn));
    if (m_jobs.size() > m_idle && m_threads.size() < m_max)
        m_threads.emplace_back([this] { work(); });
    m_ready.notify_one();
}

void ConnectionPool::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shutdown = true;
    }
    m_ready.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void ConnectionPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_idle;
            m_ready.wait(lock, [this] { return m_shutdown || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty())
                return; // shut down
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace devserver
