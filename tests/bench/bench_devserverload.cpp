// The local server under load from clients that never authenticate:
//  - gzip bodies of {"pad":[0,0,...]} that inflate to 250 MB each, 32 at
//    once: the server's peak memory beside its body budget, and a normal
//    login's answer time meanwhile;
//  - 500 idle connections and 16 that send their headers a byte every 2 s,
//    held; then the same opened again as soon as the server closes them (a
//    client that keeps the server closing its connections): /health's and a
//    login's answer times meanwhile.
// Run by hand: bench_devserverload [bombs] [idle] [trickling] [seconds]

#include "common/devserverprocess.h"
#include "common/gzippedzeros.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

void report(const char *what, std::vector<double> ms, int failed)
{
    if (ms.empty()) {
        std::printf("%-44s no answers\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s n=%zu failed=%d min=%.1f median=%.1f max=%.1f ms\n", what, ms.size(), failed, ms.front(),
                ms[ms.size() / 2], ms.back());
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
            const bool ok = srv.request("GET", "health", QByteArray(), &reply) == 200;
            healths->push_back(clock.nsecsElapsed() / 1e6);
            *healthFailures += ok ? 0 : 1;
        }
        clock.start();
        QByteArray reply;
        const bool ok = srv.request("POST", "syncapi/login", login, &reply) == 200
                        && QJsonDocument::fromJson(reply).object().value("result").toString() == "success";
        logins->push_back(clock.nsecsElapsed() / 1e6);
        *loginFailures += ok ? 0 : 1;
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

void bombs(int count)
{
    QTemporaryDir dir;
    DevServerProcess srv;
    if (!srv.start(dir.path(), {"--demo-products", "40"})) {
        std::fprintf(stderr, "%s\n", qPrintable(srv.errorString()));
        return;
    }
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
    if (!srv.start(dir.path(), {"--demo-products", "40"})) {
        std::fprintf(stderr, "%s\n", qPrintable(srv.errorString()));
        return;
    }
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
    report("/health", healths, healthFailures);
    report("login", logins, loginFailures);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 32;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 500;
    const int trickling = argc > 3 ? std::atoi(argv[3]) : 16;
    const int seconds = argc > 4 ? std::atoi(argv[4]) : 15;
    if (count > 0)
        bombs(count);
    if (idle + trickling > 0) {
        heldConnections(idle, trickling, seconds, false);
        heldConnections(idle, trickling, seconds, true);
    }
    return 0;
}
