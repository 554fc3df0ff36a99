// ravel-devserver: a local stand-in for the Ravel server.
//
//   ravel-devserver [--port N] [--store DIR] [--schema FILE] [--quiet]
//                   [--iterations N] [--demo-products N] [--test-control]
//                   [--body-budget BYTES] [--body-grace MS] [--fail mode[:path[:count[:delay_ms]]]]...
//                   [--clock-offset-ms MS]  (its clock this far from the machine's)
//
// Binds 127.0.0.1 only. Prints "listening on <port>" when ready.

#include "server.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#ifndef RAVEL_DEVSERVER_SCHEMA
// Used when the build does not define the path; --schema overrides either one.
#define RAVEL_DEVSERVER_SCHEMA "schema.sql"
#endif

namespace {

std::atomic<bool> g_stopRequested{false};

// Only sets the flag, as little else is allowed inside a signal handler; the watcher thread in
// main does the actual stopping.
void onSignal(int)
{
    g_stopRequested = true;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: ravel-devserver [--port N] [--store DIR] [--schema FILE] [--quiet]\n"
                 "                       [--iterations N] [--demo-products N] [--test-control]\n"
                 "                       [--body-budget BYTES] [--body-grace MS]\n"
                 "                       [--fail mode[:path[:count[:delay_ms]]]]... [--clock-offset-ms MS]\n"
                 "modes: refuse_login error malformed_json truncated_gzip drop_connection slow blank fail_commit\n");
}

} // namespace

int main(int argc, char *argv[])
{
    devserver::ServerOptions options;
    options.storeDir = QStringLiteral("devserver-store");
    options.schemaFile = QStringLiteral(RAVEL_DEVSERVER_SCHEMA);

    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it as
        // an option. With "--port 8080" at i = 1 it returns argv[2] and the loop goes on at 3. The
        // next argument is taken whatever it looks like; when there is none, the program exits
        // with 2.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(arg, "--port")) {
            options.port = std::atoi(value());
        } else if (!std::strcmp(arg, "--store")) {
            options.storeDir = QString::fromLocal8Bit(value());
        } else if (!std::strcmp(arg, "--schema")) {
            options.schemaFile = QString::fromLocal8Bit(value());
        } else if (!std::strcmp(arg, "--test-control")) {
            options.testControl = true;
        } else if (!std::strcmp(arg, "--quiet")) {
            options.quiet = true;
        } else if (!std::strcmp(arg, "--iterations")) {
            // Zero, a negative number or text that is no number (atoi gives 0) becomes 1.
            options.passwordIterations = std::max(1, std::atoi(value()));
        } else if (!std::strcmp(arg, "--clock-offset-ms")) {
            // Set on the Store class at once rather than carried in the options, so it is in force
            // before the server opens.
            devserver::Store::setClockOffsetMs(std::atoll(value()));
        } else if (!std::strcmp(arg, "--demo-products")) {
            options.demoProducts = std::max(0, std::atoi(value()));
        } else if (!std::strcmp(arg, "--body-budget")) {
            const long long bytes = std::atoll(value());
            // Also catches text without a number, which atoll turns into 0. It has to come before
            // the cast, where a negative value would become a huge size.
            if (bytes <= 0) {
                std::fprintf(stderr, "--body-budget: a positive number of bytes\n");
                return 2;
            }
            options.bodyBudget = static_cast<size_t>(bytes);
        } else if (!std::strcmp(arg, "--body-grace")) {
            const long long ms = std::atoll(value());
            if (ms <= 0) {
                std::fprintf(stderr, "--body-grace: a positive number of milliseconds\n");
                return 2;
            }
            options.bodyGrace = std::chrono::milliseconds(ms);
        } else if (!std::strcmp(arg, "--fail")) {
            devserver::FailureRule rule;
            QString error;
            if (!devserver::FailureRules::parse(QString::fromLocal8Bit(value()), &rule, &error)) {
                std::fprintf(stderr, "--fail: %s\n", qPrintable(error));
                return 2;
            }
            // Rules add up in command line order, while for single-valued options the last one
            // given wins.
            options.failures.push_back(rule);
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
    }

    // The order is open, bind, run. A failure in the first two exits with 1, while a bad command
    // line exits with 2.
    devserver::DevServer server;
    QString error;
    if (!server.open(options, &error)) {
        std::fprintf(stderr, "ravel-devserver: %s\n", qPrintable(error));
        return 1;
    }
    const int port = server.bind();
    if (port <= 0) {
        std::fprintf(stderr, "ravel-devserver: cannot bind 127.0.0.1:%d\n", options.port);
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a connection the client has closed would otherwise end the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> finished{false};
    // Polls every 50 ms, since run() below blocks the main thread. It uses server and finished by
    // reference, so it must be joined before main returns.
    std::thread watcher([&] {
        while (!finished) {
            // A stop before the server serves would be lost.
            if (g_stopRequested && server.running()) {
                server.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    std::printf("listening on %d\n", port);
    // Output to a pipe is buffered, so without the flush a program waiting for this line might not
    // see it while the server runs.
    std::fflush(stdout);
    server.run();
    // Lets the watcher end when run() returns without a signal; otherwise join() would wait
    // forever.
    finished = true;
    watcher.join();
    if (!options.quiet) {
        std::printf("stopped\n");
        std::fflush(stdout);
    }
    return 0;
}
