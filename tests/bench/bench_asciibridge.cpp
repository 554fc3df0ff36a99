// The bridge's merge of unasked tag batches into a large epcs list: batches
// of 500 EPCs (half of them already known) arrive from the layer's reader
// thread while epcs holds 20,000 and more. Each pendingcomplete is timed
// between its "processPending start" and "processPending end" lines and the
// total is set against a bare QSet merge of the same batches in the same
// run; a merge that rescans the whole list shows as a large ratio.
// Run by hand: bench_asciibridge [measured batches]

#include "asciibridge/asciibridge.h"
#include "tools/fakeserialreader/fakeserialreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr int kBatch = 500;
constexpr int kAccumulated = 20000;

QElapsedTimer clock_;
std::atomic<qint64> mergeStart{0};
std::atomic<qint64> mergeTotal{0};
std::atomic<int> merges{0};

void timeMerges(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message == QLatin1String("processPending start")) {
        mergeStart = clock_.nsecsElapsed();
    } else if (message == QLatin1String("processPending end")) {
        mergeTotal += clock_.nsecsElapsed() - mergeStart;
        ++merges;
    } else if (type >= QtWarningMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

QString epcOf(int i)
{
    return QStringLiteral("E2801160600002%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
}

// Sends one unasked batch and waits until the bridge merged it.
bool deliver(FakeSerialReader &fake, const QList<FakeSerialReader::Tag> &tags)
{
    const int before = merges;
    fake.sendInventory(tags);
    QElapsedTimer t;
    t.start();
    while (merges == before) {
        if (t.elapsed() > 10000)
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const int measured = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 40;
    clock_.start();
    qInstallMessageHandler(timeMerges);

    FakeSerialReader fake;
    AsciiBridge bridge;
    bridge.connectOnPort(fake.portName());
    if (!bridge.connected()) {
        std::fprintf(stderr, "cannot connect to the fake reader\n");
        return 1;
    }

    for (int start = 0; start < kAccumulated; start += kBatch) {
        QList<FakeSerialReader::Tag> tags;
        for (int i = start; i < start + kBatch; ++i)
            tags.append({epcOf(i), -60});
        if (!deliver(fake, tags)) {
            std::fprintf(stderr, "a batch did not arrive\n");
            return 1;
        }
    }
    if (bridge.epcs().size() != kAccumulated) {
        std::fprintf(stderr, "accumulated %d EPCs, not %d\n", int(bridge.epcs().size()), kAccumulated);
        return 1;
    }

    // Each measured batch: 250 known EPCs spread over the list, 250 new ones.
    QList<QStringList> batches;
    int next = kAccumulated;
    for (int b = 0; b < measured; ++b) {
        QStringList batch;
        for (int i = 0; i < kBatch / 2; ++i) {
            batch << epcOf((b * 7919 + i * 79) % kAccumulated);
            batch << epcOf(next++);
        }
        batches << batch;
    }
    mergeTotal = 0;
    for (const QStringList &batch : qAsConst(batches)) {
        QList<FakeSerialReader::Tag> tags;
        for (const QString &e : batch)
            tags.append({e, -60});
        if (!deliver(fake, tags)) {
            std::fprintf(stderr, "a batch did not arrive\n");
            return 1;
        }
    }
    const qint64 bridgeNs = mergeTotal;
    if (bridge.epcs().size() != next) {
        std::fprintf(stderr, "epcs holds %d, not %d\n", int(bridge.epcs().size()), next);
        return 1;
    }

    // The same batches into a bare set beside a list.
    QStringList list;
    for (int i = 0; i < kAccumulated; ++i)
        list << epcOf(i);
    QSet<QString> seen(list.begin(), list.end());
    QElapsedTimer bare;
    qint64 bareNs = 0;
    for (const QStringList &batch : qAsConst(batches)) {
        bare.restart();
        for (const QString &e : batch) {
            if (seen.contains(e))
                continue;
            seen.insert(e);
            list.append(e);
        }
        bareNs += bare.nsecsElapsed();
    }

    std::printf("pendingcomplete: %d batches of %d at %d+ EPCs: %.1f us per batch\n", measured, kBatch, kAccumulated,
                bridgeNs / 1000.0 / measured);
    std::printf("bare QSet merge of the same batches: %.1f us per batch\n", bareNs / 1000.0 / measured);
    std::printf("ratio: %.2f\n", bareNs > 0 ? double(bridgeNs) / double(bareNs) : 0.0);
    return 0;
}
