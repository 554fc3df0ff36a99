// Start-up and login as a person waits for them, with the program's own
// start sequence: from the process start to the login page's first frame,
// and from the login button to the home page's first frame (a login that
// syncs with the local server), each with a catalogue of 100,000 products
// beside a small one, interleaved, in fresh processes. Targets: each
// <= 1.5x the small catalogue's time (start-up: against an empty database).
// Before each process another device edits three products on the server,
// so the first login of each brings changes (the "first" line).
// A login waits for the server's answers (its getsync plans the rows changed
// since the device's last sync from indexes of changes, so a large catalogue
// does not lengthen it); the program's own part after the login chain
// (showHome to the home page's frame) is shown apart. The start's database
// check runs behind the login page while a person types; the first login is
// pressed at its verdict, and the time from the login page to the verdict is
// shown apart (bench_startcheck times the check itself).
// Last, cold starts: the database's pages dropped from the page cache before
// each process (as after a reboot), timed from the process start to the home
// page's first frame, after a clean end and after an unclean one (when the
// start reads every page first), 5 processes each; target: after a clean
// end <= 1.5x the small catalogue's time.
// Run by hand: bench_sessionpaths [products] [cold]   (default 100000; the
// server's stores are kept in $BENCH_STORES when set, so a second run skips
// building them; RAVEL_BENCH_RUNS sets the processes per warm case, default
// 7; "cold" runs the cold starts alone).
//
// In a child process (BENCH_SESSION_CHILD=<logins>) it runs the start
// sequence and prints "frame <ms>" for the login page, then logs in and out
// <logins> times printing "login <ms>" for each, then quits.

#include "app/appsettings.h"
#include "app/startup.h"
#include "bench/benchcommon.h"
#include "common/devserverprocess.h"
#include "common/logincycle.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Case
{
    QString name;
    QString folder; // the child's isolated home
};

// One child process in the case's folder; its printed figures by name.
// *startedAt (when given) gets the time, since the epoch, it was started at.
bool runChild(const Case &c, int logins, QMap<QString, QList<qint64>> *figures, qint64 *processMs,
              qint64 *startedAt = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BENCH_SESSION_CHILD"), QString::number(logins));
    env.insert(QStringLiteral("BENCH_SESSION_HOME"), c.folder);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    if (startedAt)
        *startedAt = QDateTime::currentMSecsSinceEpoch();
    p.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        std::fprintf(stderr, "bench_sessionpaths: the %s child did not end\n", qPrintable(c.name));
        return false;
    }
    *processMs = t.elapsed();
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    qint64 frameAt = -1;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            (*figures)[QString::fromLatin1(parts[0])] << parts[1].toLongLong();
        if (parts.size() == 2 && parts[0] == "frame")
            frameAt = parts[1].toLongLong();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || frameAt < 0) {
        std::fprintf(stderr, "bench_sessionpaths: the %s child failed (status %d, code %d)\n%s\n", qPrintable(c.name),
                     int(p.exitStatus()), p.exitCode(), p.readAllStandardError().right(3000).constData());
        return false;
    }
    return true;
}

struct Stats
{
    double min = 0, median = 0, max = 0;
};

Stats stats(QList<qint64> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    s.min = v.first();
    s.max = v.last();
    s.median = v.at(v.size() / 2);
    return s;
}

// Ratios of paired runs: min / median / max.
Stats ratios(const QList<qint64> &big, const QList<qint64> &small)
{
    QList<qint64> r;
    for (int i = 0; i < qMin(big.size(), small.size()); ++i)
        r << (small.at(i) > 0 ? big.at(i) * 1000 / small.at(i) : 0);
    Stats s = stats(r);
    s.min /= 1000;
    s.median /= 1000;
    s.max /= 1000;
    return s;
}

bool startServer(DevServerProcess &server, const QString &store, int products)
{
    QDir().mkpath(store);
    if (!server.start(store, {QStringLiteral("--demo-products"), QString::number(products), QStringLiteral("--quiet")})) {
        std::fprintf(stderr, "bench_sessionpaths: server for %d products: %s\n", products, qPrintable(server.errorString()));
        return false;
    }
    return true;
}

bool editElsewhere(const DevServerProcess &server, int products)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (server.storeExec(QStringLiteral("UPDATE products SET modified=? WHERE product_id IN (?, ?, ?)"),
                         {now, 1, products / 2, products}))
        return true;
    std::fprintf(stderr, "bench_sessionpaths: could not edit the server's products\n");
    return false;
}

// An isolated home whose settings point at the server; a home kept from an
// earlier run (with its database) is reused.
Case makeCase(const QString &name, const QString &folder, const QString &url, bool keep)
{
    if (!keep)
        QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/config/Merovant"));
    // the child's settings file, written by its path (the settings store
    // keeps the folder it first found for the whole process)
    QSettings st(folder + QStringLiteral("/config/Merovant/Ravel.conf"), QSettings::IniFormat);
    st.setValue(QStringLiteral("ravelurl"), url);
    st.setValue(QStringLiteral("rememberme"), false);
    // the demo store's first shop: the login goes to the home page
    st.setValue(QStringLiteral("location_id"), 1);
    st.sync();
    return Case{name, folder};
}

// Cold starts, the database's pages dropped before each: from the process
// start to the home page's first frame, the login pressed at the check's
// verdict. After a clean end (the usual start) and after an unclean one,
// when the start reads every page of the file first.
bool coldStarts(const Case &big, const Case &little, const DevServerProcess &bigServer,
                const DevServerProcess &smallServer, int products, int small)
{
    constexpr int kRuns = 5;
    struct Run
    {
        const Case *c;
        bool unclean;
        QList<qint64> ms;
    };
    Run runs[] = {{&big, false, {}}, {&little, false, {}}, {&big, true, {}}, {&little, true, {}}};
    for (int i = 0; i < kRuns; ++i) {
        if (!editElsewhere(bigServer, products) || !editElsewhere(smallServer, small))
            return false;
        for (Run &r : runs) {
            const QString file = r.c->folder + QStringLiteral("/work/ravel.rvd");
            if (r.unclean) {
                // as a killed run leaves it
                QFile marker(file + QStringLiteral(".running"));
                if (!marker.open(QIODevice::WriteOnly) || marker.write("running\n") < 0)
                    return false;
            }
            Bench::dropCached(file);
            QMap<QString, QList<qint64>> f;
            qint64 ms = 0, startedAt = 0;
            if (!runChild(*r.c, 1, &f, &ms, &startedAt))
                return false;
            r.ms << f.value(QStringLiteral("homeat")).value(0) - startedAt;
        }
        std::printf("  cold run %d: %lld / %lld ms, after an unclean end %lld / %lld ms\n", i + 1,
                    static_cast<long long>(runs[0].ms.last()), static_cast<long long>(runs[1].ms.last()),
                    static_cast<long long>(runs[2].ms.last()), static_cast<long long>(runs[3].ms.last()));
        std::fflush(stdout);
    }
    std::printf("Cold start to the home page, %d products against %d (min / median / max of %d processes)\n",
                products, small, kRuns);
    const auto line = [](const char *what, const QList<qint64> &a, const QList<qint64> &b, bool target) {
        const Stats sa = stats(a), sb = stats(b), r = ratios(a, b);
        std::printf("  %-34s %6.0f / %6.0f / %6.0f ms  vs %6.0f / %6.0f / %6.0f ms  ratio %.2f / %.2f / %.2f%s\n",
                    what, sa.min, sa.median, sa.max, sb.min, sb.median, sb.max, r.min, r.median, r.max,
                    target ? (r.median <= 1.5 ? "  (target <= 1.5x: met)" : "  (target <= 1.5x: MISSED)")
                           : "  (no target)");
    };
    line("after a clean end", runs[0].ms, runs[1].ms, true);
    line("after an unclean end (every page)", runs[2].ms, runs[3].ms, false);
    return true;
}

int parent(int products, bool coldOnly)
{
    QTemporaryDir tmp;
    const QString stores = qEnvironmentVariableIsEmpty("BENCH_STORES") ? tmp.path() : qEnvironmentVariable("BENCH_STORES");
    const int small = 300;
    DevServerProcess bigServer, smallServer;
    std::printf("Building or opening the server stores (%d and %d products)...\n", products, small);
    std::fflush(stdout);
    if (!startServer(bigServer, stores + QStringLiteral("/big-%1").arg(products), products)
        || !startServer(smallServer, stores + QStringLiteral("/small"), small))
        return 1;

    const bool keep = !qEnvironmentVariableIsEmpty("BENCH_STORES");
    const Case big = makeCase(QStringLiteral("big"), stores + QStringLiteral("/home-big-%1").arg(products), bigServer.baseUrl(), keep);
    const Case little = makeCase(QStringLiteral("small"), stores + QStringLiteral("/home-small"), smallServer.baseUrl(), keep);
    const Case empty = makeCase(QStringLiteral("empty"), tmp.path() + QStringLiteral("/empty"), smallServer.baseUrl(), false);

    // The first login of each copies the whole store (untimed).
    QMap<QString, QList<qint64>> ignored;
    qint64 ms = 0;
    for (const Case &c : {big, little}) {
        if (QFile::exists(c.folder + QStringLiteral("/work/ravel.rvd")))
            continue;
        std::printf("Clean copy for %s...\n", qPrintable(c.name));
        std::fflush(stdout);
        if (!runChild(c, 1, &ignored, &ms))
            return 1;
    }

    if (coldOnly)
        return coldStarts(big, little, bigServer, smallServer, products, small) ? 0 : 1;

    const int runs = Bench::runs();
    constexpr int kLogins = 3;
    QList<qint64> startBig, startEmpty, loginBig, loginSmall;
    QList<qint64> firstLoginBig, firstLoginSmall, homeBig, homeSmall, verdictBig, verdictSmall;
    for (int i = 0; i < runs; ++i) {
        QMap<QString, QList<qint64>> fb, fs, fe;
        // the empty database: the program's first start in a new folder
        QFile::remove(empty.folder + QStringLiteral("/work/ravel.rvd"));
        // Another device's edit of three products spread over the catalogue:
        // each process's first login brings them.
        if (!editElsewhere(bigServer, products) || !editElsewhere(smallServer, small))
            return 1;
        if (!runChild(empty, 0, &fe, &ms) || !runChild(big, kLogins, &fb, &ms) || !runChild(little, kLogins, &fs, &ms))
            return 1;
        startEmpty << fe.value(QStringLiteral("frame")).value(0);
        startBig << fb.value(QStringLiteral("frame")).value(0);
        loginBig << fb.value(QStringLiteral("login"));
        loginSmall << fs.value(QStringLiteral("login"));
        homeBig << fb.value(QStringLiteral("home"));
        homeSmall << fs.value(QStringLiteral("home"));
        firstLoginBig << fb.value(QStringLiteral("login")).value(0);
        verdictBig << fb.value(QStringLiteral("verdict")).value(0) - fb.value(QStringLiteral("frame")).value(0);
        verdictSmall << fs.value(QStringLiteral("verdict")).value(0) - fs.value(QStringLiteral("frame")).value(0);
        firstLoginSmall << fs.value(QStringLiteral("login")).value(0);
        std::printf("  run %d: start %lld / %lld ms, logins %s / %s ms\n", i + 1,
                    static_cast<long long>(startBig.last()), static_cast<long long>(startEmpty.last()),
                    qPrintable(QStringList([&] { QStringList l; for (qint64 v : fb.value("login")) l << QString::number(v); return l; }()).join(',')),
                    qPrintable(QStringList([&] { QStringList l; for (qint64 v : fs.value("login")) l << QString::number(v); return l; }()).join(',')));
        std::fflush(stdout);
    }

    auto line = [](const char *what, const QList<qint64> &a, const QList<qint64> &b, const char *target) {
        const Stats sa = stats(a), sb = stats(b), r = ratios(a, b);
        std::printf("  %-34s %6.0f / %6.0f / %6.0f ms  vs %6.0f / %6.0f / %6.0f ms  ratio %.2f / %.2f / %.2f  (target %s: %s)\n",
                    what, sa.min, sa.median, sa.max, sb.min, sb.median, sb.max, r.min, r.median, r.max, target,
                    r.median <= 1.5 ? "met" : "MISSED");
    };
    std::printf("Start-up and login, %d products against a small catalogue (min / median / max of %d processes)\n",
                products, runs);
    line("start-up to the login page", startBig, startEmpty, "<= 1.5x the empty database");
    line("login to the home page (every)", loginBig, loginSmall, "<= 1.5x 300 products");
    line("login to the home page (first)", firstLoginBig, firstLoginSmall, "<= 1.5x 300 products");
    line("  of it: chain's end to home frame", homeBig, homeSmall, "<= 1.5x 300 products");
    const Stats vb = stats(verdictBig), vs = stats(verdictSmall);
    std::printf("  %-34s %6.0f / %6.0f / %6.0f ms  vs %6.0f / %6.0f / %6.0f ms  (no target: behind the login page)\n",
                "login page to the check's verdict", vb.min, vb.median, vb.max, vs.min, vs.median, vs.max);
    return coldStarts(big, little, bigServer, smallServer, products, small) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray logins = qgetenv("BENCH_SESSION_CHILD");
    if (!logins.isEmpty()) {
        QElapsedTimer started;
        started.start();
        TestEnv::isolateIn(qEnvironmentVariable("BENCH_SESSION_HOME"));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
            Bench::quietLog(true);
        return LoginCycle::run(argc, argv, logins.toInt(), false, started);
    }
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    int products = 100000;
    bool coldOnly = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.toInt() > 0)
            products = arg.toInt();
        else if (arg == QLatin1String("cold"))
            coldOnly = true;
    }
    return parent(products, coldOnly);
}
