// A large upload against the local server beside another device's download
// of the same rows: device A adds a stock set per 200 products and a row per
// product of each (20,000 stock rows by default) and syncs them up, then
// device B syncs and brings them down. Both are the whole operation a user
// waits for, through the sync controller; each run adds new rows to the same
// server, so later runs also show how the upload keeps up as the server's
// record of earlier uploads grows. The upload is also shown in its phases:
// the download before it, the pages, the completion, the download after it.
// The process's peak memory after the two devices' clean copies (their
// first logins) is shown too.
// Run by hand: bench_uploaddownload [rows]   (RAVEL_BENCH_RUNS runs, default 7)
// Target: the upload's median within twice the download's.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "common/devserverprocess.h"
#include "bench/benchcommon.h"

#include <QApplication>
#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProducts = 200;

void dropDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// One device of the bench: its database file, its controller (which keeps
// its device id) and when it last synchronised.
struct Device
{
    QString file;
    RavelSyncController controller;
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
};

void use(Device &d)
{
    QSqlDatabase::database().close();
    Database::openDefault(d.file);
    SessionState::setLastSynced(d.lastSynced);
    SessionState::setDeviceId(d.controller.device_id());
}

// When the operation in progress asked for its upload, its completion and
// the download after it: the phases of an upload sync.
QElapsedTimer *g_clock = nullptr;
struct Phases
{
    double upload = -1, complete = -1, download = -1;
} g_phases;

// Runs an operation to its end (a login also to the clean copy it hands
// over to); the seconds taken, or -1 when it failed.
double timed(Device &d, const QString &operation)
{
    QElapsedTimer clock;
    clock.start();
    g_clock = &clock;
    g_phases = Phases();
    QEventLoop loop;
    QObject::connect(&d.controller, &RavelSyncController::operationComplete, &loop, [&] {
        if (!d.controller.processing())
            loop.quit();
    });
    d.controller.performOperation(operation);
    loop.exec();
    const double secs = clock.nsecsElapsed() / 1e9;
    g_clock = nullptr;
    if (!d.controller.lastOperationSucceeded()) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(operation), qPrintable(d.controller.errormsg()));
        return -1;
    }
    d.lastSynced = d.controller.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
    SessionState::setLastSynced(d.lastSynced);
    return secs;
}

// New stock sets, one per kProducts rows, each with a row per product.
bool addStockRows(int rows, int run)
{
    const QString t = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery set, row;
    set.prepare("INSERT INTO quantities (quantity_id, owner, status, created, modified) VALUES (?, 'bench', 0, ?, ?)");
    row.prepare("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, untagged, "
                "status, created, modified) VALUES (?, ?, ?, ?, 0, ?, 0, ?, ?)");
    const qint64 base = 90000000 + qint64(run) * 1000000;
    for (int n = 0; n < rows; ++n) {
        const qint64 quantity = base + n / kProducts;
        if (n % kProducts == 0) {
            set.addBindValue(quantity);
            set.addBindValue(t);
            set.addBindValue(t);
            if (!set.exec())
                return false;
        }
        row.addBindValue(base + n);
        row.addBindValue(quantity);
        row.addBindValue(n % kProducts + 1);
        row.addBindValue(n % 7 + 1);
        row.addBindValue(n % 7 + 1);
        row.addBindValue(t);
        row.addBindValue(t);
        if (!row.exec())
            return false;
    }
    return db.commit();
}

// A figure of the process's memory in MiB, as /proc/self/status gives it
// (VmHWM: the peak resident memory).
double statusMiB(const QByteArray &name = QByteArrayLiteral("VmHWM"))
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double peakMiB()
{
    return statusMiB();
}

struct Spread
{
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return Spread{v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG")) {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        qInstallMessageHandler(dropDebug);
    }
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    QTemporaryDir dir;
    DevServerProcess server;
    if (!server.start(dir.path(), {"--demo-products", QString::number(kProducts), "--quiet"})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Bench::setStoredUser(1);
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
    AppSettings settings;

    Device a, b;
    a.file = QDir(dir.path()).filePath("a.rvd");
    b.file = QDir(dir.path()).filePath("b.rvd");
    // What the process holds before any copy (libraries, the application),
    // then after each device's.
    std::vector<double> peaks{peakMiB()};
    for (Device *d : {&a, &b}) {
        d->controller.setUsername(DevServerProcess::AdminUser);
        d->controller.setPassword(DevServerProcess::AdminPassword);
        use(*d);
        if (timed(*d, "login") < 0)
            return 1;
        peaks.push_back(peakMiB());
    }
    const double copiesPeak = peaks.back();
    // Where the resident memory is then: the heap and stacks, mapped files
    // (the libraries' code among them), shared memory (the databases' logs).
    const double anon = statusMiB("RssAnon"), file = statusMiB("RssFile"), shmem = statusMiB("RssShmem");

    NetworkAccess::setRequestHook([](QNetworkAccessManager::Operation, QNetworkRequest &request) {
        if (!g_clock)
            return;
        const QString path = request.url().path();
        const double now = g_clock->nsecsElapsed() / 1e9;
        if (g_phases.upload < 0 && path.endsWith(QLatin1String("syncapi/syncupload")))
            g_phases.upload = now;
        else if (g_phases.complete < 0 && path.contains(QLatin1String("syncapi/synccomplete/")))
            g_phases.complete = now;
        else if (g_phases.complete >= 0 && g_phases.download < 0 && path.endsWith(QLatin1String("syncapi/getsync")))
            g_phases.download = now;
    });
    std::vector<double> up, down, before, pages, completion, after, sending;
    for (int run = 0; run < Bench::runs(); ++run) {
        use(a);
        if (!addStockRows(rows, run)) {
            std::fprintf(stderr, "cannot add the rows\n");
            return 1;
        }
        const double upload = timed(a, "syncupload");
        const Phases phases = g_phases;
        use(b);
        const double download = timed(b, "syncupload");
        if (upload < 0 || download < 0)
            return 1;
        QSqlQuery count;
        count.exec("SELECT COUNT(*) FROM quantityproducts WHERE status=0 AND quantity_id IN "
                   "(SELECT quantity_id FROM quantities WHERE owner='bench')");
        const qint64 arrived = count.next() ? count.value(0).toLongLong() : 0;
        if (arrived != qint64(rows) * (run + 1)) {
            std::fprintf(stderr, "device B holds %lld of the %lld rows\n", arrived, qint64(rows) * (run + 1));
            return 1;
        }
        // Device A's own rows, stamped by the server after its sync
        // started, come down once more with its next sync: not the next
        // run's share.
        use(a);
        if (timed(a, "syncupload") < 0)
            return 1;
        up.push_back(upload);
        down.push_back(download);
        before.push_back(phases.upload);
        pages.push_back(phases.complete - phases.upload);
        completion.push_back(phases.download - phases.complete);
        after.push_back(upload - phases.download);
        sending.push_back(phases.download - phases.upload);
        std::printf("run %d: upload %.2f s (download before %.2f s, pages %.2f s, completion %.2f s, download after "
                    "%.2f s), download %.2f s\n",
                    run + 1, upload, before.back(), pages.back(), completion.back(), after.back(), download);
        std::fflush(stdout);
    }
    const Spread u = spread(up), d = spread(down);
    std::printf("%d stock rows in %d sets, %d runs:\n", rows, (rows + kProducts - 1) / kProducts, int(up.size()));
    std::printf("  upload (device A):   min %.2f s, median %.2f s, max %.2f s\n", u.min, u.median, u.max);
    const auto phase = [](const char *name, const std::vector<double> &v) {
        const Spread s = spread(v);
        std::printf("    %-22s min %.2f s, median %.2f s, max %.2f s\n", name, s.min, s.median, s.max);
    };
    phase("download before:", before);
    phase("pages:", pages);
    phase("completion:", completion);
    phase("download after:", after);
    std::printf("  download (device B): min %.2f s, median %.2f s, max %.2f s\n", d.min, d.median, d.max);
    std::printf("  upload / download (medians): %.2f (target <= 2)\n", u.median / d.median);
    std::printf("  peak memory after the two clean copies: %.1f MiB (before them %.1f, after the first %.1f); after "
                "the runs: %.1f MiB\n",
                copiesPeak, peaks.at(0), peaks.at(1), peakMiB());
    std::printf("  resident after the copies: %.1f MiB anonymous, %.1f MiB of files, %.1f MiB shared\n", anon, file,
                shmem);
    // The rows' own way up, without the downloads the sync adds around it.
    std::printf("  pages and completion / download (medians): %.2f\n", spread(sending).median / d.median);
    server.stop();
    return u.median <= 2 * d.median ? 0 : 2;
}
