// Six product pictures uploaded to the local server at once, each a JPEG
// whose decode keeps every coefficient (made by hand, no pixels encoded):
// the server's peak memory (VmHWM) until all six are answered, a fresh
// server each run, and the time until the last answer.
//   split3  50 MP, its three components in a scan each (300 MB of coefficients)
//   split4  30 MP, four components (CMYK) in a scan each (240 MB)
//   arith   50 MP, arithmetic-coded, three components in a scan each
//   exif    50 MP progressive behind 1.1 MB of Exif
//   mix     one split3, one arith, one exif, and three 10 MP split-scan
//           pictures of three components (60 MB each, beside a large one)
// Run by hand: bench_picturesatonce [case ...]   (RAVEL_BENCH_RUNS runs, default 7)
// Target: the server's peak under 500 MB whatever arrives at once.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/handmadejpeg.h"
#include "common/testenv.h"
#include "bench/benchcommon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace HandmadeJpeg;

std::vector<QByteArray> pictures(const QString &kind)
{
    const QByteArray split3 = sequential(0xC0, 8160, 6120, {{1}, {2}, {3}});
    const QByteArray split4 = sequential(0xC0, 6400, 4700, {{1}, {2}, {3}, {4}});
    const QByteArray arith = sequential(0xC9, 8160, 6120, {{1}, {2}, {3}});
    const QByteArray exif = progressive(8160, 6120, 1100 * 1000);
    if (kind == QLatin1String("split3"))
        return std::vector<QByteArray>(6, split3);
    if (kind == QLatin1String("split4"))
        return std::vector<QByteArray>(6, split4);
    if (kind == QLatin1String("arith"))
        return std::vector<QByteArray>(6, arith);
    if (kind == QLatin1String("exif"))
        return std::vector<QByteArray>(6, exif);
    const QByteArray small3 = sequential(0xC0, 3648, 2736, {{1}, {2}, {3}});
    return {split3, small3, arith, small3, exif, small3};
}

struct Figure
{
    double peakMb = 0;   // the server's peak
    double growthMb = 0; // above its start
    double ms = 0;       // until the last answer
    bool ok = false;
};

// One run: a fresh server, then the six uploads at once, each under a name
// of its own (the same content is stored once otherwise).
Figure run(const std::vector<QByteArray> &files)
{
    Figure f;
    QTemporaryDir dir;
    DevServerProcess server;
    if (!server.start(dir.path(), {"--demo-products", "10", "--iterations", "1000", "--quiet"})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return f;
    }
    const qint64 startKb = CraftedPictures::peakMemoryKb(server.processId());
    const std::string path = ("/imagecache/" + DevServerProcess::mediaFolder() + "/products/").toStdString();
    const std::string login = ("Basic " + QByteArray("demo:demo").toBase64()).toStdString();
    const int port = server.port();
    std::vector<int> statuses(files.size(), 0);
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < files.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(600, 0);
            const std::string name = "at-once-" + std::to_string(i) + ".jpg";
            // Each file differs in its last byte before the end, so none is
            // taken for another's content.
            QByteArray content = files[i];
            content.insert(content.size() - 2, QByteArray(int(i + 1), '\0'));
            const httplib::MultipartFormDataItems items{{name, content.toStdString(), name, "image/jpeg"}};
            const auto res = client.Post(path.c_str(), {{"Authorization", login}}, items);
            statuses[i] = res ? res->status : 0;
        });
    }
    for (std::thread &t : threads)
        t.join();
    f.ms = clock.nsecsElapsed() / 1e6;
    const qint64 peakKb = CraftedPictures::peakMemoryKb(server.processId());
    f.peakMb = peakKb / 1024.0;
    f.growthMb = (peakKb - startKb) / 1024.0;
    f.ok = server.isRunning();
    for (const int status : statuses)
        f.ok = f.ok && status == 200;
    server.stop();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    QStringList kinds;
    for (int a = 1; a < argc; ++a)
        kinds << QString::fromLocal8Bit(argv[a]);
    if (kinds.isEmpty())
        kinds = QStringList{"split3", "split4", "arith", "exif", "mix"};
    double worst = 0;
    for (const QString &kind : qAsConst(kinds)) {
        const std::vector<QByteArray> files = pictures(kind);
        std::vector<double> peaks, growths, times;
        for (int i = 0; i < Bench::runs(); ++i) {
            const Figure f = run(files);
            if (!f.ok) {
                std::printf("%s: WRONG, an upload was not answered or the server stopped\n", qPrintable(kind));
                return 1;
            }
            peaks.push_back(f.peakMb);
            growths.push_back(f.growthMb);
            times.push_back(f.ms);
        }
        const Bench::Spread peak = Bench::spread(peaks);
        const Bench::Spread growth = Bench::spread(growths);
        const Bench::Spread time = Bench::spread(times);
        std::printf("%-6s six at once: server peak min %.1f MiB, median %.1f MiB, max %.1f MiB "
                    "(above its start: %.1f / %.1f / %.1f); answered in %.0f / %.0f / %.0f ms\n",
                    qPrintable(kind), peak.min, peak.median, peak.max, growth.min, growth.median, growth.max,
                    time.min, time.median, time.max);
        std::fflush(stdout);
        worst = std::max(worst, peak.max);
    }
    std::printf("server peak: %.1f MiB at most (target < 500 MB = 476.8 MiB), ratio %.2f\n", worst,
                worst / (500e6 / 1048576.0));
    return 0;
}
