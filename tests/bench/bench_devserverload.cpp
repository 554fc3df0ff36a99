// The local server under load from clients that never authenticate:
//  - gzip bodies of {"pad":[0,0,...]} that inflate to 250 MB each, 32 at
//    once: the server's peak memory beside its body budget, and a normal
//    login's answer time meanwhile;
//  - 500 idle connections and 16 that send their headers a byte every 2 s,
//    held; then the same opened again as soon as the server closes them (a
//    client that keeps the server closing its connections): /health's and a
//    login's answer times meanwhile;
//  - 16 and 32 parallel 64 MB bodies to a route that does not exist, to a
//    GET, to the media upload without and with credentials and to the sync
//    route: the server's peak memory (VmHWM) against its body budget;
//  - 128 and 512 connections that send a POST's headers, then one body
//    byte every 2 s (opened again when closed): /health's and a login's
//    answer times meanwhile;
//  - a good login's answer time, quiet and while 100 clients send wrong
//    passwords (hashed with the default rounds);
//  - growth: a device's 10,000 operations of one new row each (upload,
//    completion, download), then 16 logins of 32 MB each (small on the
//    wire): the store's size, each operation's time and the server's
//    memory, min/median/max of 3 fresh servers (RAVEL_DEVSERVER names
//    another build of the server to compare with);
//  - kept: a device's 10,000 uploads refused at their page, then its
//    getsync beside a new device's; 10,000 single-message syncs of a device
//    without an id (one new brand and one edited product each; both tills
//    synchronise every 100), then such a sync beside the first ones; the
//    server's bookkeeping rows after each, min/median/max of 3 fresh servers.
// Run by hand: bench_devserverload [bombs|held|bodies|slow|flood|growth|kept]...
// (all when none is named).

#include "common/devserverprocess.h"
#include "common/gzippedzeros.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// VmRSS or VmHWM of a process, in MB.
long memoryOf(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// min/median/max of answer times; with a target (ms > 0), whether every
// answer came within it.
void report(const char *what, std::vector<double> ms, int failed, double targetMs = 0)
{
    if (ms.empty()) {
        std::printf("%-44s no answers\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s n=%zu failed=%d min=%.1f median=%.1f max=%.1f ms", what, ms.size(), failed, ms.front(),
                ms[ms.size() / 2], ms.back());
    if (targetMs > 0)
        std::printf(" (target: all within %.0f ms) %s", targetMs, failed == 0 && ms.back() <= targetMs ? "ok" : "MISSED");
    std::printf("\n");
}

// Logs in (and asks /health, when asked) until `done`, every 200 ms.
void probe(DevServerProcess &srv, const std::atomic<bool> &done, bool health, std::vector<double> *logins,
           int *loginFailures, std::vector<double> *healths, int *healthFailures)
{
    const QByteArray login = QJsonDocument(QJsonObject{{"username", "demo"}, {"password", "demo"}, {"device_id", 1}})
                                 .toJson(QJsonDocument::Compact);
    while (!done) {
        QElapsedTimer clock;
        if (health) {
            clock.start();
            QByteArray reply;
            const int status = srv.request("GET", "health", QByteArray(), &reply);
            healths->push_back(clock.nsecsElapsed() / 1e6);
            *healthFailures += status == 200 ? 0 : 1;
            if (status != 200)
                std::fprintf(stderr, "/health failed: HTTP %d\n", status);
        }
        clock.start();
        QByteArray reply;
        const int status = srv.request("POST", "syncapi/login", login, &reply);
        const bool ok = status == 200 && QJsonDocument::fromJson(reply).object().value("result").toString() == "success";
        logins->push_back(clock.nsecsElapsed() / 1e6);
        *loginFailures += ok ? 0 : 1;
        if (!ok)
            std::fprintf(stderr, "login failed: HTTP %d %s\n", status, reply.left(200).constData());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The local server with 40 demo products in `dir` (and `extra` arguments);
// false, with the reason on stderr, when it does not start.
bool startServer(const QTemporaryDir &dir, DevServerProcess &srv, const QStringList &extra = {})
{
    if (srv.start(dir.path(), QStringList{"--demo-products", "40"} + extra))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(srv.errorString()));
    return false;
}

void bombs(int count)
{
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!startServer(dir, srv))
        return;
    const QByteArray bomb = gzippedPad(250ll * 1000 * 1000);
    QByteArray reply;
    srv.request("GET", "__control/budget", QByteArray(), &reply);
    const double budget = QJsonDocument::fromJson(reply).object().value("total").toDouble() / (1024 * 1024);
    const long before = memoryOf(srv.processId(), "VmRSS:");

    std::atomic<bool> done{false};
    std::vector<double> logins, unused;
    int loginFailures = 0, unusedFailures = 0;
    std::thread prober(probe, std::ref(srv), std::cref(done), false, &logins, &loginFailures, &unused, &unusedFailures);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> senders;
    std::vector<int> statuses(count);
    for (int i = 0; i < count; ++i) {
        senders.emplace_back([&, i] {
            statuses[i] = srv.request("POST", "syncapi/login", bomb, nullptr, {{"Content-Encoding", "gzip"}});
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    const double elapsed = clock.elapsed() / 1000.0;
    done = true;
    prober.join();
    const long peak = memoryOf(srv.processId(), "VmHWM:");
    std::printf("%d bodies of %d KB (250 MB inflated): all answered in %.1f s; statuses 200: %ld, 503: %ld\n", count,
                bomb.size() / 1024, elapsed, long(std::count(statuses.begin(), statuses.end(), 200)),
                long(std::count(statuses.begin(), statuses.end(), 503)));
    std::printf("server memory: %ld MB before, peak %ld MB; body budget %.0f MB (target: peak below %.0f MB)\n", before,
                peak, budget, budget + 100 + before);
    report("login while the bodies are sent", logins, loginFailures);
}

void heldConnections(int idleCount, int tricklingCount, int seconds, bool reopened)
{
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!startServer(dir, srv))
        return;
    const int port = srv.port();
    std::atomic<bool> done{false};
    std::vector<int> idle;
    for (int i = 0; i < idleCount; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0)
            idle.push_back(fd);
    }
    // Idle connections the server closed are opened again, and so are the
    // trickling ones.
    std::thread reopen([&] {
        while (!done && reopened) {
            for (int &fd : idle) {
                char byte;
                if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                    ::close(fd);
                    fd = connectTo(port);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::vector<std::thread> tricklers;
    for (int i = 0; i < tricklingCount; ++i) {
        tricklers.emplace_back([&] {
            const QByteArray request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + QByteArray(100000, 'a');
            int fd = -1;
            int at = 0;
            while (!done) {
                if (fd < 0 && (at == 0 || reopened)) {
                    fd = connectTo(port);
                    at = 0;
                }
                if (fd >= 0 && ::send(fd, request.constData() + at++, 1, MSG_NOSIGNAL) != 1) {
                    ::close(fd);
                    fd = -1;
                }
                for (int k = 0; k < 20 && !done; ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> logins, healths;
    int loginFailures = 0, healthFailures = 0;
    std::thread prober(probe, std::ref(srv), std::cref(done), true, &logins, &loginFailures, &healths, &healthFailures);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    done = true;
    prober.join();
    reopen.join();
    for (std::thread &t : tricklers)
        t.join();
    for (int fd : idle) {
        if (fd >= 0)
            ::close(fd);
    }
    std::printf("%d idle and %d trickling connections %s for %d s (target: each answer within 1000 ms)\n", idleCount,
                tricklingCount, reopened ? "held and opened again when closed" : "held", seconds);
    report("/health", healths, healthFailures, 1000);
    report("login", logins, loginFailures, 1000);
}

// One request on its own connection: headers, then the body from a shared
// buffer (between `prefix` and `suffix`); the answer's status, 0 when none.
int sendBody(int port, const QByteArray &head, const QByteArray &prefix, const QByteArray &body,
             const QByteArray &suffix)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return 0;
    timeval wait{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    auto sendAll = [fd](const char *data, qint64 size) {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(std::min<qint64>(size, 1 << 20)), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    };
    const QByteArray request = head + "Content-Length: "
                               + QByteArray::number(prefix.size() + body.size() + suffix.size()) + "\r\n\r\n" + prefix;
    if (sendAll(request.constData(), request.size()) && sendAll(body.constData(), body.size()))
        sendAll(suffix.constData(), suffix.size());
    // The answer may have come before the body was all sent.
    QByteArray response;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        response.append(buffer, int(n));
    }
    ::close(fd);
    const QList<QByteArray> status = response.left(response.indexOf("\r\n")).split(' ');
    return status.size() > 1 ? status[1].toInt() : 0;
}

QByteArray basicAuth(const QByteArray &user, const QByteArray &password)
{
    return "Authorization: Basic " + (user + ':' + password).toBase64() + "\r\n";
}

// `count` parallel bodies of 64 MB to each route, a fresh server each time.
void bodiesAtRoutes(int count)
{
    const QByteArray body(64 * 1000 * 1000, 'x');
    const QString folder = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("demo+wimbrPEAT"), QCryptographicHash::Md5).toHex());
    const QByteArray upload = "POST /imagecache/" + folder.toLatin1() + "/products/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Connection: close\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n";
    const QByteArray part = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n";
    struct Case
    {
        const char *name;
        QByteArray head, prefix, suffix;
    };
    const std::vector<Case> cases{
        {"404 (POST /no/such/route)",
         "POST /no/such/route HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n",
         "{\"pad\":\"", "\"}"},
        {"404 (PUT /syncapi/login)",
         "PUT /syncapi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n",
         "{\"pad\":\"", "\"}"},
        {"body on GET /health (413)", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n", "", ""},
        {"media upload, no credentials (401)", upload, part, "\r\n--XyZ--\r\n"},
        {"media upload, credentials (stored)", upload + basicAuth("demo", "demo"), part, "\r\n--XyZ--\r\n"},
        {"sync route, wrong password",
         "POST /syncapi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n",
         "{\"username\":\"demo\",\"password\":\"wrong\",\"pad\":\"", "\"}"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        DevServerProcess srv;
        if (!startServer(dir, srv))
            return;
        QByteArray reply;
        srv.request("GET", "__control/budget", QByteArray(), &reply);
        const double budget = QJsonDocument::fromJson(reply).object().value("total").toDouble() / (1024 * 1024);
        const long before = memoryOf(srv.processId(), "VmRSS:");
        std::vector<int> statuses(size_t(count), 0);
        std::vector<std::thread> senders;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i)
            senders.emplace_back([&, i] { statuses[size_t(i)] = sendBody(srv.port(), c.head, c.prefix, body, c.suffix); });
        for (std::thread &sender : senders)
            sender.join();
        const double elapsed = clock.elapsed() / 1000.0;
        const long peak = memoryOf(srv.processId(), "VmHWM:");
        std::map<int, int> byStatus;
        for (int status : statuses)
            ++byStatus[status];
        QByteArray answered;
        for (const auto &entry : byStatus)
            answered += " " + QByteArray::number(entry.first) + "x" + QByteArray::number(entry.second);
        std::printf("%2d x 64 MB, %-36s peak %5ld MB (before %ld, budget %.0f, target <= %.0f) %s; %.1f s; statuses%s\n",
                    count, c.name, peak, before, budget, budget + 100, peak <= budget + 100 ? "ok" : "OVER", elapsed,
                    answered.constData());
        std::fflush(stdout);
    }
}

// `count` connections that send a POST's headers, then one body byte every
// 2 s, opened again when the server closes them; /health and a login are
// timed meanwhile.
void slowBodies(int count, int seconds)
{
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!startServer(dir, srv))
        return;
    const int port = srv.port();
    const QByteArray head = "POST /syncapi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: 100000\r\n\r\n{";
    auto open = [&] {
        const int fd = connectTo(port);
        if (fd >= 0 && ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size()) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        fds.push_back(open());
    std::atomic<bool> done{false};
    std::atomic<int> reopened{0};
    std::thread trickle([&] {
        while (!done) {
            for (int &fd : fds) {
                char byte;
                if (fd >= 0 && (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0 || ::send(fd, " ", 1, MSG_NOSIGNAL) != 1)) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd < 0) {
                    fd = open();
                    ++reopened;
                }
            }
            for (int k = 0; k < 20 && !done; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> logins, healths;
    int loginFailures = 0, healthFailures = 0;
    std::thread prober(probe, std::ref(srv), std::cref(done), true, &logins, &loginFailures, &healths, &healthFailures);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    done = true;
    prober.join();
    trickle.join();
    for (int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    std::printf("%d connections sending a body a byte every 2 s for %d s, %d opened again (target: each answer "
                "within 1000 ms)\n",
                count, seconds, reopened.load());
    report("/health", healths, healthFailures, 1000);
    report("login", logins, loginFailures, 1000);
    std::fflush(stdout);
}

// A good login, quiet and while `flooders` clients send wrong passwords,
// with passwords hashed as a store made by default hashes them.
void passwordFlood(int flooders, int logins)
{
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!startServer(dir, srv, {"--iterations", "10000"}))
        return;
    const QByteArray good = QJsonDocument(QJsonObject{{"username", "demo"}, {"password", "demo"}, {"device_id", 1}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray wrong = QJsonDocument(QJsonObject{{"username", "demo"}, {"password", "nope"}, {"device_id", 1}})
                                 .toJson(QJsonDocument::Compact);
    auto timeLogins = [&](std::vector<double> *ms, int *failed) {
        for (int i = 0; i < logins; ++i) {
            QElapsedTimer clock;
            clock.start();
            QByteArray reply;
            const bool ok = srv.request("POST", "syncapi/login", good, &reply) == 200
                            && QJsonDocument::fromJson(reply).object().value("result").toString() == "success";
            ms->push_back(clock.nsecsElapsed() / 1e6);
            *failed += ok ? 0 : 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    std::vector<double> quiet, flooded;
    int quietFailed = 0, floodedFailed = 0;
    timeLogins(&quiet, &quietFailed);
    std::atomic<bool> done{false};
    std::atomic<long> wrongSent{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < flooders; ++i) {
        flood.emplace_back([&] {
            while (!done) {
                srv.request("POST", "syncapi/login", wrong);
                ++wrongSent;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QElapsedTimer clock;
    clock.start();
    timeLogins(&flooded, &floodedFailed);
    const double seconds = clock.elapsed() / 1000.0;
    const long before = wrongSent;
    done = true;
    for (std::thread &t : flood)
        t.join();
    std::sort(quiet.begin(), quiet.end());
    std::sort(flooded.begin(), flooded.end());
    std::printf("good login, quiet and while %d clients send wrong passwords (%.0f wrong logins/s; target: flooded "
                "median within 5x the quiet one)\n",
                flooders, before / std::max(seconds, 0.001));
    report("login, quiet", quiet, quietFailed);
    report("login, flooded", flooded, floodedFailed);
    if (!quiet.empty() && !flooded.empty()) {
        const double ratio = flooded[flooded.size() / 2] / quiet[quiet.size() / 2];
        std::printf("ratio of the flooded login's median to the quiet one: %.1fx (target: <= 5x) %s\n", ratio,
                    ratio <= 5 ? "ok" : "MISSED");
    }
    std::fflush(stdout);
}

// One gzip member of `text`.
QByteArray gzipped(const QByteArray &text)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(text.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(out.size() - zs.avail_out));
    deflateEnd(&zs);
    return out;
}

// The store's files (database and its log), in MB.
double storeMb(const QTemporaryDir &dir)
{
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(dir.filePath("devserver-store")).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes / (1024.0 * 1024.0);
}

struct Growth
{
    double storeAt100 = 0, storeAtEnd = 0;      // MB
    double firstMedian = 0, lastMedian = 0;     // ms per operation: the first hundred, the last
    double slowest = 0;                         // ms
    long rssAfterUploads = 0;                   // MB
    long rssAfterLogins = 0, peakAfterLogins = 0; // MB
    double storeAfterLogins = 0;                // MB
    double budget = 0;                          // MB
    bool ok = true;
};

// A device as the program runs it: each operation uploads one new row,
// completes, then downloads what changed since its last synchronisation.
// The row goes from the device once sent (as its history rows do), so
// each new one takes the same local key; each has a creation stamp of its
// own.
Growth growthRun(int operations, int largeLogins)
{
    Growth g;
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!srv.start(dir.path())) { // the default demo data
        std::fprintf(stderr, "%s\n", qPrintable(srv.errorString()));
        g.ok = false;
        return g;
    }
    QByteArray reply;
    srv.request("GET", "__control/budget", QByteArray(), &reply);
    g.budget = QJsonDocument::fromJson(reply).object().value("total").toDouble() / (1024 * 1024);
    auto post = [&](const QString &path, const QJsonObject &message) {
        QByteArray body;
        const int status = srv.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
        const QJsonObject answer = QJsonDocument::fromJson(body).object();
        if (status != 200 || answer.value("result").toString() != "success") {
            std::fprintf(stderr, "%s failed: HTTP %d %s\n", qPrintable(path), status, body.left(200).constData());
            g.ok = false;
        }
        return answer;
    };
    const auto now = [] { return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss"); };
    QJsonObject base{{"username", "demo"}, {"password", "demo"}, {"device_id", 0}, {"device_title", "Growth"}};
    const qint64 device = post("syncapi/login", base).value("device_id").toVariant().toLongLong();
    base.insert("device_id", device);
    base.remove("device_title");
    QString last = now();
    QJsonObject copy = base;
    copy.insert("thissyncdate", last);
    for (const QJsonValue &page : post("syncapi/getschema", copy).value("dbrequests").toArray())
        post(page.toString(), copy);
    const qint64 key = post("syncapi/getdata/brands/0", copy).value("dbdata").toArray().size() + 1;
    const QDateTime stamps = QDateTime::currentDateTimeUtc().addDays(-30);

    std::vector<double> first, latest;
    for (int i = 0; i < operations && g.ok; ++i) {
        QJsonObject m = base;
        const QString operation = now();
        m.insert("lastsyncdate", last);
        m.insert("thissyncdate", operation);
        QElapsedTimer clock;
        clock.start();
        QJsonObject open = m;
        open.insert("dbtotals", QJsonObject{{"brands", 1}});
        const qint64 sync_id = post("syncapi/syncupload", open).value("sync_id").toVariant().toLongLong();
        QJsonObject page = m;
        const QString created = stamps.addSecs(i).toString("yyyy-MM-dd HH:mm:ss");
        page.insert("syncdata", QJsonObject{{"brands", QJsonArray{QJsonObject{
            {"brand_id", key}, {"title", QStringLiteral("Growth %1").arg(i)}, {"created", created},
            {"modified", created}}}}});
        post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
        post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
        for (const QJsonValue &request : post("syncapi/getsync", m).value("dbrequests").toArray())
            post(request.toString(), m);
        const double ms = clock.nsecsElapsed() / 1e6;
        last = operation;
        g.slowest = std::max(g.slowest, ms);
        if (i < 100)
            first.push_back(ms);
        if (i >= operations - 100)
            latest.push_back(ms);
        if (i == 99)
            g.storeAt100 = storeMb(dir);
    }
    std::sort(first.begin(), first.end());
    std::sort(latest.begin(), latest.end());
    g.firstMedian = first.empty() ? 0 : first[first.size() / 2];
    g.lastMedian = latest.empty() ? 0 : latest[latest.size() / 2];
    g.storeAtEnd = storeMb(dir);
    g.rssAfterUploads = memoryOf(srv.processId(), "VmRSS:");

    // Large logins: a 32 MB member each, a few kB on the wire.
    const QByteArray head = QJsonDocument(QJsonObject{{"username", "demo"}, {"password", "demo"}, {"device_id", device}})
                                .toJson(QJsonDocument::Compact)
                                .chopped(1);
    const QByteArray large = gzipped(head + ",\"pad\":\"" + QByteArray(32 * 1024 * 1024, 'a') + "\"}");
    for (int i = 0; i < largeLogins; ++i) {
        const int status = srv.request("POST", "syncapi/login", large, &reply, {{"Content-Encoding", "gzip"}});
        if (status != 200) {
            std::fprintf(stderr, "large login: HTTP %d\n", status);
            g.ok = false;
        }
    }
    g.rssAfterLogins = memoryOf(srv.processId(), "VmRSS:");
    g.peakAfterLogins = memoryOf(srv.processId(), "VmHWM:");
    g.storeAfterLogins = storeMb(dir);
    return g;
}

// min/median/max of one figure over the runs.
void figure(const char *what, std::vector<double> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-52s min %8.1f  median %8.1f  max %8.1f %s\n", what, values.front(), values[values.size() / 2],
                values.back(), unit);
}

void growth(int operations, int largeLogins, int repeats)
{
    std::vector<Growth> runs;
    for (int r = 0; r < repeats; ++r) {
        runs.push_back(growthRun(operations, largeLogins));
        if (!runs.back().ok) {
            std::printf("growth: run %d FAILED\n", r + 1);
            return;
        }
    }
    auto of = [&](double Growth::*field) {
        std::vector<double> v;
        for (const Growth &g : runs)
            v.push_back(g.*field);
        return v;
    };
    auto ofLong = [&](long Growth::*field) {
        std::vector<double> v;
        for (const Growth &g : runs)
            v.push_back(double(g.*field));
        return v;
    };
    std::printf("growth: %d operations of one new row, then %d logins of 32 MB; %d fresh servers\n", operations,
                largeLogins, repeats);
    figure("store after 100 operations", of(&Growth::storeAt100), "MB");
    figure(qPrintable(QStringLiteral("store after %1 operations").arg(operations)), of(&Growth::storeAtEnd), "MB");
    figure("operation, median of the first 100", of(&Growth::firstMedian), "ms");
    figure("operation, median of the last 100", of(&Growth::lastMedian), "ms");
    figure("slowest operation", of(&Growth::slowest), "ms");
    figure("server memory after the operations (VmRSS)", ofLong(&Growth::rssAfterUploads), "MB");
    figure("server memory after the large logins (VmRSS)", ofLong(&Growth::rssAfterLogins), "MB");
    figure("server peak memory (VmHWM)", ofLong(&Growth::peakAfterLogins), "MB");
    figure("store after the large logins", of(&Growth::storeAfterLogins), "MB");
    std::vector<double> storeRatio, timeRatio;
    for (const Growth &g : runs) {
        storeRatio.push_back(g.storeAtEnd / std::max(g.storeAt100, 0.001));
        timeRatio.push_back(g.lastMedian / std::max(g.firstMedian, 0.001));
    }
    std::sort(storeRatio.begin(), storeRatio.end());
    std::sort(timeRatio.begin(), timeRatio.end());
    const double budget = runs.front().budget;
    const std::vector<double> after = ofLong(&Growth::rssAfterLogins);
    const double rss = *std::max_element(after.begin(), after.end());
    std::printf("ratio of the store after %d operations to after 100 (median): %.2fx (target: <= 2x) %s\n", operations,
                storeRatio[storeRatio.size() / 2], storeRatio[storeRatio.size() / 2] <= 2 ? "ok" : "MISSED");
    std::printf("ratio of the last hundred's median operation to the first hundred's (median): %.2fx (target: <= 1.5x) "
                "%s\n",
                timeRatio[timeRatio.size() / 2], timeRatio[timeRatio.size() / 2] <= 1.5 ? "ok" : "MISSED");
    std::printf("server memory after the large logins, largest: %.0f MB (target: within the body budget, %.0f MB) %s\n", rss,
                budget, rss <= budget ? "ok" : "MISSED");
    std::fflush(stdout);
}


struct Kept
{
    double refusedDevice = 0, newDevice = 0;   // ms per getsync, medians
    double firstUnplaced = 0, lastUnplaced = 0; // ms per sync without an id: the first 100, the 100 after
    double refusedRows = 0, unplacedRows = 0;  // bookkeeping rows kept
    double columnWrites = 0;
    bool ok = true;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Kept keptRun(int refusals, int unplaced)
{
    Kept k;
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!srv.start(dir.path())) {
        std::fprintf(stderr, "%s\n", qPrintable(srv.errorString()));
        k.ok = false;
        return k;
    }
    auto post = [&](const QString &path, const QJsonObject &message, bool wanted = true) {
        QByteArray body;
        const int status = srv.request("POST", path, QJsonDocument(message).toJson(QJsonDocument::Compact), &body);
        const QJsonObject answer = QJsonDocument::fromJson(body).object();
        if (status != 200 || (answer.value("result").toString() == "success") != wanted) {
            std::fprintf(stderr, "%s: HTTP %d %s\n", qPrintable(path), status, body.left(200).constData());
            k.ok = false;
        }
        return answer;
    };
    const auto stamp = [](qint64 offset) {
        return QDateTime::currentDateTimeUtc().addSecs(offset).toString("yyyy-MM-dd HH:mm:ss");
    };
    auto count = [&](const QString &sql) { return srv.storeRows(sql).value(0).toDouble(); };
    // The clerk's till at the shop; the clerk may only read products, and
    // the till keeps sending its edit.
    auto till = [&](const QString &title) {
        const qint64 id = srv.registerDevice(title, 1).value("device_id").toVariant().toLongLong();
        QJsonObject m{{"username", "clerk"}, {"password", "clerk"}, {"device_id", id},
                      {"lastsyncdate", stamp(-3600)}, {"thissyncdate", stamp(0)}};
        post("syncapi/login", m);
        return m;
    };
    // Each getsync follows one a second before, as a device that keeps
    // synchronising does.
    auto timeGetsyncs = [&](QJsonObject m) {
        std::vector<double> ms;
        for (int i = 0; i < 100 && k.ok; ++i) {
            m.insert("lastsyncdate", stamp(-1));
            m.insert("thissyncdate", stamp(0));
            QElapsedTimer clock;
            clock.start();
            post("syncapi/getsync", m);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        return median(ms);
    };
    const QJsonObject refusing = till("Refused");
    for (int i = 0; i < refusals && k.ok; ++i) {
        QJsonObject open = refusing;
        open.insert("thissyncdate", stamp(0));
        open.insert("dbtotals", QJsonObject{{"products", 1}});
        const qint64 sync_id = post("syncapi/syncupload", open).value("sync_id").toVariant().toLongLong();
        QJsonObject page = open;
        page.remove("dbtotals");
        page.insert("syncdata", QJsonObject{{"products", QJsonArray{QJsonObject{
            {"product_id", 1}, {"title", QStringLiteral("Clerk's %1").arg(i)}, {"created", "2025-01-06 09:00:00"}}}}});
        post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page, false);
    }
    const qint64 refusedId = refusing.value("device_id").toVariant().toLongLong();
    k.refusedDevice = timeGetsyncs(refusing);
    const QJsonObject fresh = till("New");
    k.newDevice = timeGetsyncs(fresh);
    k.refusedRows = count(QStringLiteral("SELECT (SELECT COUNT(*) FROM srv_uploads WHERE device_id=%1) + (SELECT COUNT(*) "
                                         "FROM srv_uploadops WHERE device_id=%1) + (SELECT COUNT(*) FROM srv_uploadtables "
                                         "t JOIN srv_uploads u ON u.sync_id=t.sync_id WHERE u.device_id=%1) + (SELECT "
                                         "COUNT(*) FROM srv_unstored WHERE device_id=%1)").arg(refusedId));

    // A device without an id: each sync names the one before as its last.
    const qint64 firstKey = srv.rowCount("brands") + 1000;
    std::vector<double> first, latest;
    const int runs = unplaced + 100;
    QString last = stamp(-60);
    for (int i = 0; i < runs && k.ok; ++i) {
        // The tills keep synchronising meanwhile.
        if (i % 100 == 0) {
            for (QJsonObject m : {refusing, fresh}) {
                m.insert("lastsyncdate", stamp(-1));
                m.insert("thissyncdate", stamp(0));
                post("syncapi/getsync", m);
            }
        }
        const QString made = stamp(0);
        QJsonObject m{{"task", "sync"}, {"username", "demo"}, {"password", "demo"}, {"device_id", 0},
                      {"lastsyncdate", last}, {"thissyncdate", made}};
        last = made;
        m.insert("syncdata", QJsonObject{
            {"brands", QJsonArray{QJsonObject{{"brand_id", firstKey}, {"title", QStringLiteral("Unplaced %1").arg(i)},
                                              {"created", made}, {"modified", made}}}},
            {"products", QJsonArray{QJsonObject{{"product_id", 2}, {"title", QStringLiteral("Edited %1").arg(i)},
                                                {"created", "2025-01-06 09:00:00"}, {"modified", made}}}}});
        QElapsedTimer clock;
        clock.start();
        post(QString(), m);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i < 100)
            first.push_back(ms);
        else if (i >= unplaced)
            latest.push_back(ms);
    }
    k.firstUnplaced = median(first);
    k.lastUnplaced = median(latest);
    k.unplacedRows = count("SELECT (SELECT COUNT(*) FROM srv_uploads WHERE device_id<=0) + (SELECT COUNT(*) FROM "
                           "srv_uploadops WHERE device_id<=0) + (SELECT COUNT(*) FROM srv_idmap m JOIN srv_uploads u ON "
                           "u.sync_id=m.sync_id WHERE u.device_id<=0)");
    k.columnWrites = count("SELECT COUNT(*) FROM srv_columnwrites");
    return k;
}

void kept(int refusals, int unplaced, int repeats)
{
    std::vector<Kept> runs;
    for (int r = 0; r < repeats; ++r) {
        runs.push_back(keptRun(refusals, unplaced));
        if (!runs.back().ok) {
            std::printf("kept: run %d FAILED\n", r + 1);
            return;
        }
    }
    auto of = [&](double Kept::*field) {
        std::vector<double> v;
        for (const Kept &k : runs)
            v.push_back(k.*field);
        return v;
    };
    std::printf("kept: %d uploads refused at their page, %d syncs without an id; %d fresh servers\n", refusals, unplaced,
                repeats);
    figure(qPrintable(QStringLiteral("getsync after %1 refused uploads, median").arg(refusals)),
           of(&Kept::refusedDevice), "ms");
    figure("getsync of a new device, median", of(&Kept::newDevice), "ms");
    figure("bookkeeping rows of the refused device", of(&Kept::refusedRows), "rows");
    figure("sync without an id, median of the first 100", of(&Kept::firstUnplaced), "ms");
    figure(qPrintable(QStringLiteral("sync without an id after %1, median of 100").arg(unplaced)),
           of(&Kept::lastUnplaced), "ms");
    figure("bookkeeping rows of the uploads without an id", of(&Kept::unplacedRows), "rows");
    figure("column writes kept", of(&Kept::columnWrites), "rows");
    std::vector<double> ratio;
    for (const Kept &k : runs)
        ratio.push_back(k.refusedDevice / std::max(k.newDevice, 0.001));
    std::sort(ratio.begin(), ratio.end());
    std::printf("ratio of the refused device's getsync to a new device's (median): %.2fx (target: <= 1.5x) %s\n",
                ratio[ratio.size() / 2], ratio[ratio.size() / 2] <= 1.5 ? "ok" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty())
        parts = QStringList{"bombs", "held", "bodies", "slow", "flood", "growth", "kept"};
    if (parts.contains("bombs"))
        bombs(32);
    if (parts.contains("held")) {
        heldConnections(500, 16, 15, false);
        heldConnections(500, 16, 15, true);
    }
    if (parts.contains("bodies")) {
        bodiesAtRoutes(16);
        bodiesAtRoutes(32);
    }
    if (parts.contains("slow")) {
        slowBodies(128, 20);
        slowBodies(512, 20);
    }
    if (parts.contains("flood"))
        passwordFlood(100, 40);
    if (parts.contains("growth")) {
        const int operations = std::max(100, std::atoi(qgetenv("RAVEL_BENCH_GROWTH_OPERATIONS").constData()));
        // RAVEL_BENCH_GROWTH_RUNS=1 for one run (runs of their own side by side).
        const int repeats = std::max(1, std::atoi(qgetenv("RAVEL_BENCH_GROWTH_RUNS").constData()));
        growth(qEnvironmentVariableIsSet("RAVEL_BENCH_GROWTH_OPERATIONS") ? operations : 10000, 16,
               qEnvironmentVariableIsSet("RAVEL_BENCH_GROWTH_RUNS") ? repeats : 3);
    }
    if (parts.contains("kept")) {
        // RAVEL_BENCH_KEPT_OPERATIONS: fewer (or more) than 10,000 of each.
        const int operations = qEnvironmentVariableIsSet("RAVEL_BENCH_KEPT_OPERATIONS")
                                   ? std::max(100, std::atoi(qgetenv("RAVEL_BENCH_KEPT_OPERATIONS").constData()))
                                   : 10000;
        kept(operations, operations, qEnvironmentVariableIsSet("RAVEL_BENCH_GROWTH_RUNS")
                                         ? std::max(1, std::atoi(qgetenv("RAVEL_BENCH_GROWTH_RUNS").constData()))
                                         : 3);
    }
    return 0;
}
