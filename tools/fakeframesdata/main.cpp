// fake-framesdata: a local stand-in for the FramesData catalogue service.
//
//   fake-framesdata [--port N] [--fixture FILE] [--partner-id ID] [--quiet]
//                   [--test-control]
//
// Binds 127.0.0.1 only. Prints "listening on <port>" when ready.

#include "catalogue.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifndef FAKEFRAMESDATA_FIXTURE
#define FAKEFRAMESDATA_FIXTURE "fixture.json"
#endif

namespace {

// Set from the signal handler and polled by the watcher thread in main(). Nothing clears it, so a
// request that comes early stays pending until it can be acted on.
std::atomic<bool> g_stopRequested{false};

void onSignal(int)
{
    g_stopRequested = true;
}

void usage()
{
    std::fprintf(stderr, "usage: fake-framesdata [--port N] [--fixture FILE] [--partner-id ID] [--quiet] [--test-control]\n");
}

} // namespace

int main(int argc, char *argv[])
{
    fakeframesdata::Options options;
    options.fixture = QStringLiteral(FAKEFRAMESDATA_FIXTURE);
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Takes the word after the current option and moves i onto it, so the loop does not read
        // it as an option too. With "--port 8080" at i = 1 it returns argv[2] and the loop goes on
        // at 3. An option at the end of the line has no value, which prints the usage and exits
        // with 2.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(arg, "--port"))
            options.port = std::atoi(value());
        else if (!std::strcmp(arg, "--fixture"))
            options.fixture = QString::fromLocal8Bit(value());
        else if (!std::strcmp(arg, "--partner-id"))
            options.partnerId = QString::fromLocal8Bit(value());
        else if (!std::strcmp(arg, "--quiet"))
            options.quiet = true;
        else if (!std::strcmp(arg, "--test-control"))
            options.testControl = true;
        else {
            usage();
            return 2;
        }
    }
    if (options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
    }

    fakeframesdata::Catalogue catalogue;
    QString error;
    if (!catalogue.open(options, &error)) {
        std::fprintf(stderr, "fake-framesdata: %s\n", qPrintable(error));
        return 1;
    }
    // The port reported later is the one returned here, not options.port.
    const int port = catalogue.bind();
    if (port <= 0) {
        std::fprintf(stderr, "fake-framesdata: cannot bind 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a connection the client has closed would otherwise kill the process; ignored, the
    // write just fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> finished{false};
    // The handler only sets a flag, because little else is allowed inside a signal handler. This
    // thread turns the flag into a stop() call while the main thread is inside listen().
    std::thread watcher([&] {
        while (!finished) {
            // A stop before the server serves would be lost.
            if (g_stopRequested && catalogue.running()) {
                catalogue.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::printf("listening on %d\n", port);
    // A stdout that is a pipe is buffered in full, so without the flush a parent process waiting
    // for this line might not see it.
    std::fflush(stdout);
    catalogue.listen();
    // Lets the watcher leave its loop when listen() returned without a signal. The join must
    // follow, since destroying a joinable thread terminates the process and the thread refers to
    // locals of main().
    finished = true;
    watcher.join();
    return 0;
}
