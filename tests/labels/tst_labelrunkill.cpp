// A label run of three labels into the shop's stock, killed at each of its
// commits and at the spooler's steps, or on a disk that fills at each of
// its writes, then the program's next start (as the start opens the
// database): the run's tags, stock and print are one outcome. A job no
// spooler accepted leaves no live tag and no stock; an accepted one has its
// stock once, with one history line; the start says which, and nothing is
// left for a later start.

#include "common/killatcommit.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/startup.h"
#include "labels/printerwidget.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/standinspooler.h"
#include "sync/localchanges.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// ---- a disk that fills: from the n-th write to a file on (counted from
// the child's arm(); one write: the calls that write one file in a row),
// every write to a file fails as a full disk fails it.
// These calls stand in for the C library's for the whole process.

namespace FillingDisk {

std::atomic<long> g_writes{0};
std::atomic<int> g_lastFd{-1};
std::atomic<long> g_fullFrom{0}; // 0: never
std::atomic<long> g_refused{0};
thread_local bool t_bypass = false; // the test's own records

// Once this many commits began (RAVEL_KILL_AFTER_COMMIT), the first write
// to a file other than the database's or removal of one, the last commit
// landed, ends the process as a kill would.
int g_killAfter = 0;

bool toDatabase(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof(path) - 1);
    return n > 0 && std::strstr((path[n] = 0, path), "ravel.rvd");
}

bool refuse(int fd)
{
    if ((g_fullFrom.load() <= 0 && g_killAfter <= 0) || t_bypass)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (g_killAfter > 0 && KillAtCommit::detail::commits() >= g_killAfter && !toDatabase(fd))
        ::_exit(KillAtCommit::kKilled);
    if (g_fullFrom.load() <= 0)
        return false;
    // One write of the program: the calls that write one file in a row.
    if (fd != g_lastFd.exchange(fd))
        ++g_writes;
    if (g_writes.load() < g_fullFrom.load())
        return false;
    ++g_refused;
    errno = ENOSPC;
    return true;
}

template <typename F>
F real(const char *name)
{
    static_assert(sizeof(F) == sizeof(void *), "a function pointer");
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void arm()
{
    g_killAfter = qEnvironmentVariableIntValue("RAVEL_KILL_AFTER_COMMIT");
    g_writes = 0;
    g_lastFd = -1;
    g_refused = 0;
    g_fullFrom = qEnvironmentVariableIntValue("RAVEL_FULL_FROM");
}

// Writes the test's own record `text` to `path`, whatever the disk.
void record(const QString &path, const QString &text)
{
    t_bypass = true;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    file.close();
    t_bypass = false;
}

} // namespace FillingDisk

extern "C" {
ssize_t write(int fd, const void *data, size_t n)
{
    static const auto next = FillingDisk::real<ssize_t (*)(int, const void *, size_t)>("write");
    return FillingDisk::refuse(fd) ? -1 : next(fd, data, n);
}
ssize_t pwrite(int fd, const void *data, size_t n, off_t at)
{
    static const auto next = FillingDisk::real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return FillingDisk::refuse(fd) ? -1 : next(fd, data, n, at);
}
ssize_t pwrite64(int fd, const void *data, size_t n, off64_t at)
{
    static const auto next = FillingDisk::real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    return FillingDisk::refuse(fd) ? -1 : next(fd, data, n, at);
}
int unlink(const char *path)
{
    static const auto next = FillingDisk::real<int (*)(const char *)>("unlink");
    if (FillingDisk::g_killAfter > 0 && KillAtCommit::detail::commits() >= FillingDisk::g_killAfter
        && !std::strstr(path, "ravel.rvd-"))
        ::_exit(KillAtCommit::kKilled);
    return next(path);
}
ssize_t writev(int fd, const struct iovec *v, int n)
{
    static const auto next = FillingDisk::real<ssize_t (*)(int, const struct iovec *, int)>("writev");
    return FillingDisk::refuse(fd) ? -1 : next(fd, v, n);
}
}

namespace {

const char *kFixture = R"SQL(
INSERT INTO products (product_id, sku, title, gtin, price, status) VALUES (1, 'RF-1', 'Red frame', 4006381333931, 0, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (10, 1, 0, 2, 2);
)SQL";

constexpr int kLabels = 3;
// A child that ends on purpose: a kill.
constexpr int kKilled = KillAtCommit::kKilled;
// A run that ended on its own, some write refused on the full disk.
constexpr int kRefused = 10;

QString here(const QString &name)
{
    return QDir::current().absoluteFilePath(QStringLiteral("../") + name);
}

// The stand-in's record of a taken job is the printer's output, not the
// program's disk.
class Printer : public Spooler::StandIn
{
public:
    using StandIn::StandIn;
    bool endDocPrinter(Spooler::Handle h) override
    {
        FillingDisk::t_bypass = true;
        const bool ok = StandIn::endDocPrinter(h);
        FillingDisk::t_bypass = false;
        return ok;
    }
};

int childEnd()
{
    return FillingDisk::g_refused > 0 ? kRefused : 0;
}

// The first child: a fresh shop, then a run of three labels, into its
// stock unless RAVEL_RUN_STOCK is 0, through a spooler that takes every job
// or ends the process in its write (RAVEL_RUN_END "write") or once it took
// the job, before its answer ("answer").
int printRun()
{
    AppSettings app;
    // A database the program has started on before: its changes recorded.
    if (!StockFixture::fresh(kFixture) || !LocalChanges::ensure())
        return 3;
    StockTest::setUser(&app, 7);
    app.setDevice_id(2);
    app.setLocation_id(1);
    const QByteArray end = qgetenv("RAVEL_RUN_END");
    Printer spooler(end == "write"    ? Spooler::StandIn::End::InWrite
                             : end == "answer" ? Spooler::StandIn::End::BeforeAnswer
                                               : Spooler::StandIn::End::Never,
                             here(QStringLiteral("job.prn")), kKilled);
    Spooler::setApi(&spooler);
    PrinterWidget::setPrinterChooser([](QWidget *, QString *name) {
        *name = QStringLiteral("labels");
        return true;
    });
    const QString doc = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", 945}, {"resolutionHeight", 567},
                                                        {"zones", QJsonArray{QJsonObject{{"type", "prodtext"}, {"field", "title"}}}}}}})
            .toJson(QJsonDocument::Compact));
    SqlTest::exec("INSERT INTO labels (title, json, status) VALUES ('L', ?, 0)", {doc.toUtf8()});
    PrinterWidget p;
    p.setLabel_id(SqlTest::number("SELECT max(label_id) FROM labels"));
    p.setAddtoinventory(qEnvironmentVariable("RAVEL_RUN_STOCK") != QLatin1String("0"));
    p.queuedproducts()->setQuantity(1, kLabels);
    QSignalSpy printed(&p, &PrinterWidget::printed);
    QStringList told;
    QObject::connect(&p, &PrinterWidget::printFailed, [&told](const QString &m) { told << m; });
    KillAtCommit::arm();
    FillingDisk::arm();
    p.printQueuedLabels();
    (void)QTest::qWaitFor([&] { return printed.count() > 0; }, 600000);
    FillingDisk::g_fullFrom = 0;
    FillingDisk::record(here(QStringLiteral("told-run.txt")), told.join(QLatin1Char('\n')));
    Spooler::setApi(nullptr);
    return printed.count() == 1 ? childEnd() : 2;
}

// The next start, on what the run left: the database opened as the start
// opens it; what it tells is recorded in told-start<N>.txt (argv[2]).
int nextStart(const QString &which)
{
    FillingDisk::arm();
    const QString told = Startup::openDatabase(QStringLiteral("ravel.rvd"));
    FillingDisk::g_fullFrom = 0;
    FillingDisk::record(here(QStringLiteral("told-start%1.txt").arg(which)), told);
    return childEnd();
}

int number(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a folder's database and settings hold after the run and its starts.
struct Outcome
{
    int liveTags = -1;
    int stocked = -1;
    int total = -1;
    int split = -1; // tagged + untagged
    QStringList lines; // "old>new" of the product's history
    QString note;
    QString text() const
    {
        return QStringLiteral("%1 live tags, %2 in stock, count %3 (tagged+untagged %4), history %5, note '%6'")
            .arg(liveTags)
            .arg(stocked)
            .arg(total)
            .arg(split)
            .arg(lines.join(QLatin1Char(' ')), note);
    }
};

Outcome outcome(const QString &folder)
{
    Outcome o;
    const QString name = QStringLiteral("outcome-") + folder;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/work/ravel.rvd"));
        if (db.open()) {
            o.liveTags = number(db, "SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON "
                                    "pi.transponder_id=t.transponder_id WHERE t.status=0 AND pi.status=0");
            o.stocked = number(db, "SELECT COUNT(*) FROM quantitytags WHERE quantity_id=10 AND status=0");
            o.total = number(db, "SELECT SUM(total) FROM quantityproducts WHERE quantity_id=10 AND product_id=1");
            o.split = number(db, "SELECT SUM(tagged+untagged) FROM quantityproducts WHERE quantity_id=10 AND product_id=1");
            QSqlQuery q(db);
            q.exec("SELECT old_quantity||'>'||new_quantity FROM locationhistoryproducts WHERE product_id=1 ORDER BY "
                   "locationhistoryproduct_id");
            while (q.next())
                o.lines << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The run's notes beside the database.
    o.note = QDir(folder + QStringLiteral("/work/ravel.rvd.labelruns")).entryList(QDir::Files).join(QLatin1Char(' '));
    return o;
}

// Runs a child in `folder` with the environment `env` set for it.
int runChild(const QString &folder, int killAt, const QStringList &arguments, const QHash<QByteArray, QByteArray> &env)
{
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    const int code = KillAtCommit::run(folder, killAt, arguments);
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        qunsetenv(it.key().constData());
    return code;
}

} // namespace

class TestLabelRunKill : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

    QString newFolder() { return m_dir.filePath(QString::number(++m_folders)); }

    // The run's settled outcome: all of its labels' stock, or none of it and
    // no live tag; the count the sum of its movements, split whole; the
    // history chaining from the first count; nothing left noted.
    static void verifySettled(const Outcome &o, int tags, const QString &where)
    {
        const QString what = where + QStringLiteral(": ") + o.text();
        QVERIFY2(o.liveTags == tags, qPrintable(what));
        QVERIFY2(o.stocked == tags && o.total == 2 + tags && o.split == o.total, qPrintable(what));
        QVERIFY2(o.lines == (tags > 0 ? QStringList{QStringLiteral("2>%1").arg(2 + tags)} : QStringList()), qPrintable(what));
        QVERIFY2(o.note.isEmpty(), qPrintable(what));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void killAtEachCommit()
    {
        int kills = 0;
        for (int n = 1;; ++n) {
            const QString folder = newFolder();
            const int code = KillAtCommit::run(folder, n, {QStringLiteral("run")});
            QVERIFY2(code == 0 || code == kKilled, qPrintable(QStringLiteral("the run ended with %1").arg(code)));
            QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("1")}), 0);
            const Outcome o = outcome(folder);
            const QString where = QStringLiteral("killed at commit %1").arg(n);
            QVERIFY2(o.liveTags == 0 || o.liveTags == kLabels, qPrintable(where + ": " + o.text()));
            verifySettled(o, o.liveTags, where);
            if (code == 0) {
                QCOMPARE(o.liveTags, kLabels);
                break;
            }
            ++kills;
        }
        // Before the tags' commit and before their stock's at least.
        QVERIFY(kills >= 2);
    }

    // A kill at each step of the run, then two starts: the first settles
    // and says what it did, the second finds nothing to do.
    void killedRun_data()
    {
        QTest::addColumn<QByteArray>("end");  // the spooler's: "", "write", "answer"
        QTest::addColumn<bool>("stock");      // the run adds its tags to the stock
        QTest::addColumn<int>("killAt");      // before this commit lands
        QTest::addColumn<int>("killAfter");   // once this commit landed
        QTest::addColumn<int>("tags");        // the live tags at the end
        QTest::addColumn<QString>("told");    // a part of what the start tells
        const QString notPrinted = QStringLiteral("A label run of 3 labels at Shop was interrupted before the printer took it");
        const QString printed = QStringLiteral("An interrupted label run had printed its 3 labels: their tags are in the stock of Shop now.");
        QTest::newRow("in the spooler's write") << QByteArray("write") << true << 0 << 0 << 0 << notPrinted;
        QTest::newRow("job taken, before the spooler's answer") << QByteArray("answer") << true << 0 << 0 << 0 << notPrinted;
        QTest::newRow("no stock asked, in the spooler's write") << QByteArray("write") << false << 0 << 0 << 0 << notPrinted;
        QTest::newRow("accepted, before the stock") << QByteArray() << true << 2 << 0 << kLabels << printed;
        QTest::newRow("after the stock") << QByteArray() << true << 0 << 2 << kLabels << printed;
    }

    void killedRun()
    {
        QFETCH(QByteArray, end);
        QFETCH(bool, stock);
        QFETCH(int, killAt);
        QFETCH(int, killAfter);
        QFETCH(int, tags);
        QFETCH(QString, told);
        const QString folder = newFolder();
        // Commits are counted while a kill at one is armed.
        const int code = runChild(folder, killAfter > 0 ? 1000 : killAt, {QStringLiteral("run")},
                                  {{"RAVEL_RUN_END", end},
                                   {"RAVEL_RUN_STOCK", stock ? "1" : "0"},
                                   {"RAVEL_KILL_AFTER_COMMIT", QByteArray::number(killAfter)}});
        QCOMPARE(code, kKilled);
        // The stand-in took the job whole only where it answered or died answering.
        QCOMPARE(!readFile(folder + QStringLiteral("/job.prn")).isEmpty(), end != "write");
        QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("1")}), 0);
        QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("2")}), 0);
        const Outcome o = outcome(folder);
        if (stock)
            verifySettled(o, tags, QStringLiteral("after the starts"));
        else
            QVERIFY2(o.liveTags == 0 && o.stocked == 0 && o.total == 2 && o.note.isEmpty(), qPrintable(o.text()));
        const QString first = readFile(folder + QStringLiteral("/told-start1.txt"));
        QVERIFY2(first.startsWith(told), qPrintable(first));
        QCOMPARE(readFile(folder + QStringLiteral("/told-start2.txt")), QString());
    }

    // The disk fills at each write of a run in turn (the run goes on to its
    // end), then the start with the space back: where the spooler took the
    // job its stock is in once, else nothing is; the run never says that
    // printed labels' stock is lost.
    void diskFullInTheRun()
    {
        for (int n = 1;; ++n) {
            const QString folder = newFolder();
            const int code = runChild(folder, 0, {QStringLiteral("run")}, {{"RAVEL_FULL_FROM", QByteArray::number(n)}});
            QVERIFY2(code == 0 || code == kRefused, qPrintable(QStringLiteral("the run ended with %1").arg(code)));
            const bool printed = !readFile(folder + QStringLiteral("/job.prn")).isEmpty();
            const QString toldRun = readFile(folder + QStringLiteral("/told-run.txt"));
            const Outcome before = outcome(folder);
            const QString where = QStringLiteral("the disk full from write %1 of the run (%2), run told '%3'")
                                      .arg(n)
                                      .arg(printed ? "printed" : "not printed", toldRun);
            if (printed && before.stocked != kLabels)
                QVERIFY2(toldRun.contains(QStringLiteral("as soon as the disk allows")), qPrintable(where + ": " + before.text()));
            QVERIFY2(!toldRun.contains(QStringLiteral("could not be added to the stock of this location.")), qPrintable(where));
            QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("1")}), 0);
            verifySettled(outcome(folder), printed ? kLabels : 0, where);
            if (code == 0)
                break;
        }
    }

    // A run killed before the spooler took its job or after its acceptance,
    // then a start on a disk that fills at each of its writes in turn, then
    // a start with the space back: the first settles or says what waits, the
    // second settles.
    void diskFullAtTheStart_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<int>("killAt");
        QTest::addColumn<int>("tags");
        QTest::newRow("in the spooler's write") << QByteArray("write") << 0 << 0;
        QTest::newRow("accepted, before the stock") << QByteArray() << 2 << kLabels;
    }

    void diskFullAtTheStart()
    {
        QFETCH(QByteArray, end);
        QFETCH(int, killAt);
        QFETCH(int, tags);
        for (int n = 1;; ++n) {
            const QString folder = newFolder();
            QCOMPARE(runChild(folder, killAt, {QStringLiteral("run")}, {{"RAVEL_RUN_END", end}}), kKilled);
            const int code = runChild(folder, 0, {QStringLiteral("start"), QStringLiteral("1")},
                                      {{"RAVEL_FULL_FROM", QByteArray::number(n)}});
            QVERIFY2(code == 0 || code == kRefused, qPrintable(QStringLiteral("the start ended with %1").arg(code)));
            const Outcome full = outcome(folder);
            const QString first = readFile(folder + QStringLiteral("/told-start1.txt"));
            const QString where = QStringLiteral("the disk full from write %1 of the start, told '%2'").arg(n).arg(first);
            // What the full disk kept from being done is still noted and told.
            if (full.liveTags != tags || full.stocked != tags) {
                QVERIFY2(!full.note.isEmpty(), qPrintable(where + ": " + full.text()));
                QVERIFY2(first.contains(QStringLiteral("yet")), qPrintable(where + ": " + full.text()));
            }
            QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("2")}), 0);
            verifySettled(outcome(folder), tags, where);
            if (code == 0)
                break;
        }
    }

    // A file a kill leaves beside the database after a run that ended,
    // then a start: a lone mark of a label run, a note's write cut short and
    // an empty stash of a copy set aside go, with nothing to tell; a stash
    // set aside with anything in it stays.
    void startAfterALeftover_data()
    {
        QTest::addColumn<QString>("file"); // in the working folder
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a lone mark of a label run") << "ravel.rvd.labelruns/5d2e.sending" << QByteArray();
        QTest::newRow("a note's write cut short") << "ravel.rvd.labelruns/5d2e.json.Xq3sLk" << QByteArray("{\"loc");
        QTest::newRow("an empty stash set aside") << "ravel.rvd.carried.20270102-101010.damaged" << QByteArray();
        QTest::newRow("an empty later stash set aside") << "ravel.rvd.carried.2.20270102-101011-2.damaged" << QByteArray();
    }

    void startAfterALeftover()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const QString folder = newFolder();
        QCOMPARE(runChild(folder, 0, {QStringLiteral("run")}, {}), 0);
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        const QString path = folder + QStringLiteral("/work/") + file;
        const QString kept = folder + QStringLiteral("/work/ravel.rvd.carried.20270101-090000.damaged");
        QVERIFY(put(path, content));
        QVERIFY(put(kept, "SQLite format 3"));
        QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start"), QStringLiteral("1")}), 0);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(kept));
        QCOMPARE(readFile(folder + QStringLiteral("/told-start1.txt")), QString());
        verifySettled(outcome(folder), kLabels, QStringLiteral("after the start"));
    }
};

int main(int argc, char *argv[])
{
    if (KillAtCommit::isChild()) {
        const bool start = argc > 1 && qstrcmp(argv[1], "start") == 0;
        const QString which = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("1");
        return KillAtCommit::runChild(1, argv, start ? std::function<int()>([which] { return nextStart(which); })
                                                     : std::function<int()>(printRun));
    }
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestLabelRunKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_labelrunkill.moc"
