// Tags per second from a simulated field of 500 tags to the reader
// controller's published `epcs`, and the latency from the library's stream
// notification to the controller's epcsChanged. One batch is in flight at a
// time, through the whole path: the library's notification thread, the
// queued hand-over to the reader, 500 tag reads, the time element, the
// controller's freshness test.
// Run by hand: bench_readers [seconds] [--log]
//   --log keeps the debug output (send stderr to /dev/null); without it the
//   debug lines are still built but not written.

#include "common/testenv.h"
#include "platform/nurapi/nursim.h"
#include "readers/ravelcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTags = 500;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool log = args.contains(QStringLiteral("--log"));
    double seconds = 5;
    for (const QString &a : args.mid(1))
        if (a.toDouble() > 0)
            seconds = a.toDouble();
    if (!log)
        qInstallMessageHandler(quiet);
    qRegisterMetaType<RavelReader::State>("RavelReader::State");

    NurSim::reset();
    NurSim::DeviceInfo info;
    info.serial = QStringLiteral("BENCH1");
    const int dev = NurSim::addSerialReader(3, info);
    QList<NurSim::Tag> field;
    for (int i = 0; i < kTags; ++i) {
        NurSim::Tag t;
        t.epc = QByteArray::fromHex(QStringLiteral("E2801170%1").arg(i + 1, 16, 16, QLatin1Char('0')).toLatin1());
        t.rssi.insert(0, -40 - i % 40);
        field.append(t);
    }
    NurSim::setTags(dev, field);
    RavelController::setSerialPortLister([] {
        return QList<RavelController::SerialPort>{{QStringLiteral("COM3"), QStringLiteral("bench"), QStringLiteral("NUR Module")}};
    });

    RavelController controller;
    if (!controller.reader(QStringLiteral("COM3"))) {
        std::fprintf(stderr, "the simulated reader did not connect\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 publishedAt = -1;
    qint64 tagsPublished = 0;
    int batches = 0;
    QObject::connect(&controller, &RavelController::epcsChanged, [&](const QStringList &epcs) {
        publishedAt = clock.nsecsElapsed();
        tagsPublished += epcs.size();
        ++batches;
    });
    controller.pollStart();

    std::vector<double> latencies;
    int lost = 0;
    const qint64 start = clock.nsecsElapsed();
    const qint64 end = start + qint64(seconds * 1e9);
    while (clock.nsecsElapsed() < end) {
        const int before = batches;
        const qint64 sent = clock.nsecsElapsed();
        NurSim::streamCycle(dev);
        const qint64 deadline = sent + qint64(2e9);
        while (batches == before && clock.nsecsElapsed() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (batches == before) {
            ++lost;
            continue;
        }
        latencies.push_back(double(publishedAt - sent) / 1e6);
    }
    const double elapsed = double(clock.nsecsElapsed() - start) / 1e9;
    controller.pollEnd();

    const double rate = double(tagsPublished) / elapsed;
    std::printf("bench_readers: %d tags in the field, debug output %s\n", kTags, log ? "written" : "built, not written");
    std::printf("  batches published      %d in %.2f s (%d lost)\n", batches, elapsed, lost);
    std::printf("  tags per second        %.0f (target 10000: ten times the fastest readers' 1000 reads/s)\n", rate);
    std::printf("  notification -> epcsChanged latency: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
    std::printf("  %s\n", rate >= 10000 ? "PASS" : "BELOW TARGET");
    NurSim::reset();
    return rate >= 10000 ? 0 : 2;
}
