// Counting as a person sees it: the stock-check scan form open in the main
// window (offscreen), the simulated desk reader's field holding 20,000 tagged
// items in a catalogue of 100,000 products, continuous scanning started with
// the form's button (on the handheld front end: the trigger held). Measures
// tags per second from the start of reading to the form's count of every
// tag, and the longest stall of the interface's event loop while counting
// and over a 5 s tail of the field repeating the tags counted already.
// Targets: 10,000 tags/s or more, no stall over 100 ms.
// Run by hand: bench_countingpath [--handheld] [products]
// (BENCH_LOG=1 keeps the debug log).

#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/stock/stockinventorytablemodel.h"
#include "platform/nurapi/nursim.h"
#include "readers/ravelcontroller.h"
#include "shell/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using Bench::epcOf;
using Bench::exec;

int g_products = 100000;
bool g_handheld = false;
constexpr int kItems = 20000;
constexpr int kIntervalMs = 100; // the reader's stream cycle
constexpr int kTickMs = 5;       // the stall probe's timer
constexpr int kTailMs = 5000;    // watched after every tag is counted

// One desk reader on a serial port with every item in its field.
bool writeField(const QString &path)
{
    QJsonArray tags;
    for (int n = 1; n <= kItems; ++n)
        tags.append(QJsonObject{{"epc", epcOf(n)}, {"antenna", 1}, {"rssi", -40}});
    const QJsonObject reader{{"connection", "serial"}, {"port", "/dev/ttyUSB0"}, {"serial", "DESK0001"},
                             {"name", "NUR-10W"}, {"antennas", 4}, {"tags", tags}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject{{"interval", kIntervalMs}, {"readers", QJsonArray{reader}}}).toJson());
    return true;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "bench_countingpath: %s\n", what);
    return false;
}

bool run()
{
    QTemporaryDir dir;
    const QString field = dir.path() + QStringLiteral("/field.json");
    if (!writeField(field))
        return fail("cannot write the field file");
    qputenv("RAVEL_SIMULATED_READER", "1");
    qputenv("RAVEL_SIMULATED_READER_FILE", field.toUtf8());

    if (!Bench::createDatabase())
        return false;
    Bench::setStoredUser(1);
    {
        QSettings st(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        st.setValue(QStringLiteral("permissions/stockchecks"), QStringLiteral("write"));
        st.setValue(QStringLiteral("location_id"), 1);
    }
    Bench::taggedLocation(g_products, kItems);

    ShellFixture f;
    f.setUp();
    f.settings()->setLocation_id(1);

    // the check, created on this device with its expected copy
    int id = 0;
    {
        StockInventoryTableModel creator;
        QSignalSpy saved(&creator, &StockInventoryTableModel::saveSuccessful);
        creator.createStockCount(1);
        if (saved.isEmpty() && !saved.wait(120000))
            return fail("the check was not created");
        id = creator.getNewId();
    }

    QQuickWindow *window = g_handheld ? f.loadMain(QStringLiteral("qrc:/UI/mobile/main.qml")) : f.loadMain();
    if (!window)
        return fail("the main window did not load");
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return fail("the window was not shown");
    QVariant result;
    const QString form = g_handheld ? QStringLiteral("FormStockInventoryPerformScan")
                                    : QStringLiteral("FormWarehouseModePerformScan");
    const QUrl formUrl(QStringLiteral("qrc:/UI/%1/%2.qml").arg(g_handheld ? "mobile" : "desktop", form));
    const QVariantMap description{{"item", formUrl},
                                  {"properties", QVariantMap{{"objectName", form}, {"stockinventory_id", id}}},
                                  {"immediate", true}};
    QMetaObject::invokeMethod(f.stack(), "push", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, description));
    QCoreApplication::processEvents();
    if (f.currentName() != form)
        return fail("the scan form did not open");
    QObject *stock = f.inPage(QStringLiteral("stockmodel"));
    QObject *found = g_handheld ? nullptr : f.inPage(QStringLiteral("foundproducts"));
    QObject *button = g_handheld ? nullptr : f.inPage(QStringLiteral("scanbutton"));
    if (!stock || (!g_handheld && (!found || !button)))
        return fail("the scan form lacks its controls");
    // the form's count of every tag: its "Found Products" field, or on the
    // handheld the first scan's total it shows
    auto formCount = [&] {
        return g_handheld ? stock->property("totalscan1").toString() : found->property("fieldvalue").toString();
    };
    auto startStop = [&](bool start) {
        if (g_handheld)
            f.reader()->setTriggerState(start);
        else
            QMetaObject::invokeMethod(button, "clicked");
    };
    if (stock->property("totalexpected").toInt() != kItems)
        return fail("the check does not expect every item");
    if (!QTest::qWaitFor([&] { return f.reader()->connected() > 0; }, 30000))
        return fail("the simulated reader did not connect");
    // let the window settle before measuring
    QTest::qWait(500);

    // The stall probe: the longest gap between the ticks of a short timer.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestGap = 0, longestEnd = 0, firstBatch = -1, counted = -1, startedAt = 0, tailGap = 0;
    int batches = 0;
    QObject::connect(f.reader(), &RavelController::epcsChanged, [&] {
        ++batches;
        if (firstBatch < 0)
            firstBatch = clock.elapsed() - startedAt;
    });
    QTimer probe;
    probe.setInterval(kTickMs);
    QList<QPair<qint64, qint64>> gaps; // stalls over 50 ms: length, end
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > 50 + kTickMs)
            gaps.append(qMakePair(now - lastTick - kTickMs, now - startedAt));
        if (counted >= 0)
            tailGap = qMax(tailGap, now - lastTick);
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestEnd = now - startedAt;
        }
        lastTick = now;
        if (counted < 0 && formCount() == QString::number(kItems))
            counted = now - startedAt;
    });

    startedAt = clock.elapsed();
    lastTick = startedAt;
    probe.start();
    startStop(true);
    const bool done = QTest::qWaitFor([&] { return counted >= 0; }, 120000);
    // the field keeps repeating the tags counted already: the tail a person
    // waits through while the form shows its final count
    QTest::qWait(kTailMs);
    probe.stop();
    startStop(false);
    QCoreApplication::processEvents();

    const int totalscan1 = stock->property("totalscan1").toInt();
    const qint64 stall = qMax<qint64>(0, longestGap - kTickMs);
    std::printf("Counting path: %s scan form in the main window, simulated reader field of %d tags,\n"
                "catalogue of %d products, stream cycle %d ms\n",
                g_handheld ? "handheld" : "desktop", kItems, g_products, kIntervalMs);
    if (!done) {
        std::printf("  the form's count did not reach %d within 120 s (at %s)\n", kItems,
                    qPrintable(formCount()));
        return false;
    }
    const double rate = counted > 0 ? kItems * 1000.0 / counted : 0;
    std::printf("  first batch at the controller          %8lld ms after the button\n", static_cast<long long>(firstBatch));
    std::printf("  every tag in the form's count          %8lld ms after the button\n", static_cast<long long>(counted));
    std::printf("  rate                                   %8.0f tags/s   (target 10,000: %s)\n", rate,
                rate >= 10000 ? "met" : "MISSED");
    std::printf("  longest event-loop stall               %8lld ms        (target 100: %s), ended %lld ms after the button\n",
                static_cast<long long>(stall), stall <= 100 ? "met" : "MISSED", static_cast<long long>(longestEnd));
    const qint64 tailStall = qMax<qint64>(0, tailGap - kTickMs);
    std::printf("  longest stall in the %d ms tail        %8lld ms        (target 100: %s)\n", kTailMs,
                static_cast<long long>(tailStall), tailStall <= 100 ? "met" : "MISSED");
    std::printf("  batches handed to the form             %8d\n", batches);
    std::printf("  stalls over 50 ms (length@end)         ");
    for (const auto &gap : qAsConst(gaps))
        std::printf(" %lld@%lld", static_cast<long long>(gap.first), static_cast<long long>(gap.second));
    std::printf("\n");
    std::printf("  %s\n", totalscan1 == kItems ? "results correct" : "RESULTS WRONG");
    return totalscan1 == kItems;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--handheld"))
            g_handheld = true;
        else if (arg.toInt() > 0)
            g_products = arg.toInt();
    }
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        Bench::quietLog();
    return run() ? 0 : 1;
}
