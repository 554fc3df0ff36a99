// A damaged local database: found at start by a check behind the login
// page, set aside whole and untouched, and copied anew from the local Ravel
// server at the next login; a login and the reader's product map wait for
// the check's verdict; an unreadable record of local changes counts as
// unknown.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/workerthreads.h"
#include "app/startup.h"
#include "common/devserverprocess.h"
#include "common/loginwait.h"
#include "common/gate.h"
#include "common/testenv.h"
#include "readers/ravelcontroller.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

enum class Damage { Truncate60, Truncate20, OverwriteHead, ForeignWal };

const QString kFile = QStringLiteral("ravel.rvd");
const QStringList kSuffixes{QString(), "-wal", "-journal"};

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The database files present beside `path` and their contents' digests.
QMap<QString, QByteArray> digests(const QString &path)
{
    QMap<QString, QByteArray> found;
    for (const QString &suffix : kSuffixes) {
        if (QFileInfo::exists(path + suffix))
            found.insert(suffix, digest(path + suffix));
    }
    return found;
}

// The files this process has open whose path contains `part`.
QStringList openFiles(const QString &part)
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.contains(part))
            found << target;
    }
    return found;
}

void closeDefault()
{
    // An index build a start queued runs on a worker: it ends before the file is looked at.
    QCoreApplication::sendPostedEvents();
    SyncDatabase::waitSettled();
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
}

// The log of another database, holding some of its pages: written to a
// database that has been checkpointed once, never checkpointed again.
QByteArray foreignLog(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + "/other.rvd");
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
        return QByteArray();
    const char *script = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE other (id INTEGER PRIMARY KEY, body TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                         "INSERT INTO other SELECT i, hex(randomblob(100)) FROM n;"
                         "PRAGMA wal_checkpoint(TRUNCATE);"
                         "UPDATE other SET body='changed' WHERE id % 40 = 0; CREATE TABLE more (x);";
    QByteArray log;
    if (sqlite3_exec(db, script, nullptr, nullptr, nullptr) == SQLITE_OK) {
        QFile wal(QFile::decodeName(path) + "-wal");
        if (wal.open(QIODevice::ReadOnly))
            log = wal.readAll();
    }
    sqlite3_close(db);
    return log;
}

bool damage(Damage kind, const QString &path, const QString &folder)
{
    QFile file(path);
    switch (kind) {
    case Damage::Truncate60:
        return file.resize(file.size() * 60 / 100);
    case Damage::Truncate20:
        return file.resize(file.size() * 20 / 100);
    case Damage::OverwriteHead:
        return file.open(QIODevice::ReadWrite) && file.write(QByteArray(8192, char(0xa5))) == 8192;
    case Damage::ForeignWal: {
        const QByteArray log = foreignLog(folder);
        QFile wal(path + "-wal");
        return !log.isEmpty() && wal.open(QIODevice::WriteOnly | QIODevice::Truncate) && wal.write(log) == log.size();
    }
    }
    return false;
}

} // namespace

class TestDamagedDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;

    static void usePath(bool multipart)
    {
        QSettings st("Merovant", "Ravel");
        st.setValue("multipartsync", multipart);
        st.sync();
    }

    // Logs in and waits for the interface's next stop.
    static QString loginAndWait(AppSettings &s)
    {
        return LoginWait::loginAndWait(s, DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    // The start's open with its check behind: what it told once done.
    // As the start does, the notice goes to the settings object once made.
    struct Opening
    {
        bool done = false;
        QString notice;
        QString kept;
        QPointer<AppSettings> shownOn;
    };
    std::shared_ptr<Opening> openBehind(const Startup::Checker &checker = Startup::Checker())
    {
        auto opening = std::make_shared<Opening>();
        Startup::openDatabaseBehind(kFile, this, [opening](const QString &notice, const QString &kept) {
            opening->done = true;
            opening->notice = notice;
            opening->kept = kept;
            if (opening->shownOn && !notice.isEmpty())
                opening->shownOn->setErrormsg(notice);
        }, checker);
        return opening;
    }

    // The real check, once the test opens the gate.
    static Startup::Checker gated(Gate &gate)
    {
        return [&gate](const QString &path, QString *detail, const std::atomic<bool> *stop) {
            gate.pass();
            return Database::check(path, detail, stop, false);
        };
    }

    static int rows(const QString &table)
    {
        QSqlQuery q;
        return q.exec("SELECT COUNT(*) FROM " + table) && q.next() ? q.value(0).toInt() : -1;
    }

    static void removeDatabases()
    {
        closeDefault();
        const QDir dir;
        for (const QString &name : dir.entryList({"ravel.rvd*", "other.rvd*"}, QDir::Files))
            QFile::remove(name);
        QDir().rmdir(kFile);
    }

    // Each damage, after a session on each synchronisation path or on one.
    static void addDamages(bool foreignLog = true, bool bothPaths = true)
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("multipart");
        const struct {
            const char *name;
            Damage kind;
        } cases[] = {{"truncated to 60 %", Damage::Truncate60},
                     {"truncated to 20 %", Damage::Truncate20},
                     {"first 8 KB overwritten", Damage::OverwriteHead},
                     {"another database's log beside it", Damage::ForeignWal}};
        for (const auto &c : cases) {
            if (c.kind == Damage::ForeignWal && !foreignLog)
                continue;
            QTest::addRow("%s, controller", c.name) << int(c.kind) << true;
            if (bothPaths)
                QTest::addRow("%s, single messages", c.name) << int(c.kind) << false;
        }
    }

    // A session against the server that leaves one edit unsent, then the
    // program ends and the file is damaged.
    void damagedSession(Damage kind, bool multipart)
    {
        usePath(multipart);
        {
            AppSettings s;
            const QString where = loginAndWait(s);
            QVERIFY2(where == "home" || where == "setup", qPrintable(where + " " + s.errormsg()));
            QSqlQuery edit;
            QVERIFY(edit.exec("UPDATE brands SET title='Edited here' WHERE brand_id=(SELECT MIN(brand_id) FROM brands)"));
            QCOMPARE(edit.numRowsAffected(), 1);
            QCOMPARE(LocalChanges::count(s.user_id()), 1);
        }
        closeDefault();
        QVERIFY(damage(kind, kFile, QDir::currentPath()));
    }

private slots:
    void initTestCase()
    {
        // before this process first uses SQLite, as the start does
        QVERIFY(Database::watchDamage());
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestEnv::clearSettings();
        removeDatabases();
        QVERIFY(Database::openDefault(kFile));
        QSettings st("Merovant", "Ravel");
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
    }

    void cleanup()
    {
        if (Database::checkPending())
            Database::endCheck(Database::Health::Sound);
        removeDatabases();
    }

    // The check runs while the reader starts and a login is pressed: the
    // reader's product map and the login wait, the file is set aside
    // untouched, the login page says where, and the next login copies anew.
    void startSetsTheDamagedDatabaseAside_data() { addDamages(); }
    void startSetsTheDamagedDatabaseAside()
    {
        QFETCH(int, kind);
        QFETCH(bool, multipart);
        damagedSession(Damage(kind), multipart);
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QByteArray> before = digests(kFile);
        QString detail;
        QCOMPARE(Database::check(kFile, &detail), Database::Health::Damaged);

        Gate gate;
        const auto opening = openBehind(gated(gate));
        QVERIFY(Database::checkPending());
        auto reader = std::make_unique<RavelController>();
        // the reader's worker has done what it does first
        reader->setCurrentproducts(-1);
        emit reader->operate(QStringList());
        QTRY_COMPARE(reader->currentproducts(), 0);
        AppSettings s;
        opening->shownOn = &s;
        QSignalSpy login(&s, &AppSettings::showLogin);
        QSignalSpy home(&s, &AppSettings::showHome);
        s.setUsername(DevServerProcess::AdminUser);
        s.setPassword(DevServerProcess::AdminPassword);
        s.postMessage("login");
        QTRY_COMPARE(gate.arrived(), 1);
        QVERIFY(s.isWaiting());
        QCOMPARE(s.processingmessage(), QString("Checking the local database"));
        QVERIFY(!opening->done);
        gate.open();

        QTRY_VERIFY(opening->done);
        QVERIFY(!Database::checkPending());
        const QString kept = opening->kept;
        QVERIFY(kept.endsWith(".damaged"));
        QVERIFY2(opening->notice.contains(QDir::toNativeSeparators(kept)), qPrintable(opening->notice));
        QCOMPARE(digests(kept), before);
        QVERIFY(RavelSyncController::copyPending());
        // the login pressed meanwhile stops at the login page with the notice
        QTRY_COMPARE(login.count(), 1);
        QVERIFY(home.isEmpty());
        QVERIFY(!s.isWaiting());
        QCOMPARE(s.errormsg(), opening->notice);
        QCOMPARE(s.synccontroller()->operation(), QString());
        // a new, empty database in its place
        QVERIFY(QSqlDatabase::database().isOpen());
        QCOMPARE(Database::check(kFile), Database::Health::Sound);
        QCOMPARE(LocalChanges::count(0), 0);
        // nothing has the damaged file open, nor closes it later
        QCOMPARE(openFiles(".damaged"), QStringList());
        reader.reset();
        QCOMPARE(digests(kept), before);

        const QString where = loginAndWait(s);
        QVERIFY2(where == "home" || where == "setup", qPrintable(where + " " + s.errormsg()));
        QVERIFY(rows("products") > 0);
        QVERIFY(rows("brands") > 0);
        QVERIFY(!RavelSyncController::copyPending());
        QVERIFY(RavelSyncController::damagedKept().isEmpty());
        if (multipart)
            QVERIFY2(s.synccontroller()->noticemsg().contains(QDir::toNativeSeparators(kept)),
                     qPrintable(s.synccontroller()->noticemsg()));

        // The copies of sound databases come and go; the damaged one stays.
        QVERIFY(!Database::keepBackup(1).isEmpty());
        QVERIFY(!Database::keepBackup(1).isEmpty());
        QCOMPARE(digests(kept), before);
    }

    // A login pressed while the check looks at a sound database waits and
    // then goes on as usual; changes are recorded from then on.
    void loginWaitsForTheVerdict_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::newRow("controller") << true;
        QTest::newRow("single messages") << false;
    }
    void loginWaitsForTheVerdict()
    {
        QFETCH(bool, multipart);
        usePath(multipart);
        {
            AppSettings first;
            const QString where = loginAndWait(first);
            QVERIFY2(where == "home" || where == "setup", qPrintable(where + " " + first.errormsg()));
        }
        closeDefault();

        Gate gate;
        const auto opening = openBehind(gated(gate));
        AppSettings s;
        QSignalSpy home(&s, &AppSettings::showHome);
        QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.setUsername(DevServerProcess::AdminUser);
        s.setPassword(DevServerProcess::AdminPassword);
        s.postMessage("login");
        s.postMessage("login"); // pressed twice: one login
        QTRY_COMPARE(gate.arrived(), 1);
        // the login waits, saying for what; nothing has gone to the server
        QVERIFY(s.isWaiting());
        QCOMPARE(s.processingmessage(), QString("Checking the local database"));
        QCOMPARE(s.synccontroller()->operation(), QString());
        // the file takes no write while the check reads it
        QSqlQuery write;
        QVERIFY(!write.exec("UPDATE brands SET title='Too early'"));
        gate.open();

        QTRY_VERIFY(opening->done);
        QCOMPARE(opening->notice, QString());
        QVERIFY(QTest::qWaitFor([&] {
            return (home.count() || setup.count() || login.count()) && !s.isWaiting() && !s.isSyncing()
                   && s.synccontroller()->operation().isEmpty();
        }, 120000));
        QVERIFY2(login.isEmpty(), qPrintable(s.errormsg()));
        QCOMPARE(home.count() + setup.count(), 1);
        QVERIFY(QDir().entryList({"*.damaged*"}, QDir::Files).isEmpty());
        QSqlQuery edit;
        QVERIFY(edit.exec("UPDATE brands SET title='Edited here' WHERE brand_id=(SELECT MIN(brand_id) FROM brands)"));
        QCOMPARE(LocalChanges::count(s.user_id()), 1);
    }

    // A program that ends while the check runs stops it: nothing is set
    // aside, the login pressed meanwhile never goes, the file stays as it
    // was.
    void quitWhileTheCheckRuns_data() { addDamages(true, false); }
    void quitWhileTheCheckRuns()
    {
        QFETCH(int, kind);
        QFETCH(bool, multipart);
        damagedSession(Damage(kind), multipart);
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QByteArray> before = digests(kFile);

        std::atomic<bool> checking{false};
        const auto opening = openBehind([&](const QString &path, QString *detail, const std::atomic<bool> *stop) {
            checking = true;
            while (!stop->load())
                std::this_thread::yield();
            return Database::check(path, detail, stop, false);
        });
        auto reader = std::make_unique<RavelController>();
        AppSettings s;
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.postMessage("login");
        QTRY_VERIFY(checking);
        // as the program's event loop ends
        WorkerThreads::stopAll();
        QCoreApplication::processEvents();
        QVERIFY(!opening->done);
        QVERIFY(login.isEmpty());
        QCOMPARE(s.synccontroller()->operation(), QString());
        reader.reset();
        closeDefault();
        QCOMPARE(digests(kFile), before);
        QVERIFY(QDir().entryList({"*.damaged*"}, QDir::Files).isEmpty());
    }

    // A clean copy on a database damaged while the program runs leaves it
    // as it is, for the next start to set aside. (A log placed beside a
    // closed database is read into it by any connection's close: only the
    // start's check, which reads alone, finds it before.)
    void cleanCopyLeavesADamagedFileAlone_data() { addDamages(false, false); }
    void cleanCopyLeavesADamagedFileAlone()
    {
        QFETCH(int, kind);
        QFETCH(bool, multipart);
        damagedSession(Damage(kind), multipart);
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QByteArray> before = digests(kFile);
        QVERIFY(Database::openDefault(kFile));
        QString error;
        QVERIFY(!SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql()), &error));
        QVERIFY2(error.contains("damaged"), qPrintable(error));
        SyncDatabase::settle();
        closeDefault();
        QCOMPARE(digests(kFile), before);
    }

    // A page of the products' table damaged after a session: the head and
    // the schema are sound. After an unclean end the start reads every page
    // and sets the file aside; after a clean one it reads the head and the
    // schema only, and the damage is met when the products are read: the
    // person is told to restart, and the next start sets the file aside
    // unread.
    void lastRunDecidesWhatTheStartReads_data()
    {
        QTest::addColumn<bool>("clean");
        QTest::addColumn<bool>("foreignLog"); // another database's log beside it, not a damaged page
        QTest::newRow("after a clean end") << true << false;
        QTest::newRow("after an unclean end") << false << false;
        QTest::newRow("a log beside it after a clean end") << true << true;
    }
    void lastRunDecidesWhatTheStartReads()
    {
        QFETCH(bool, clean);
        QFETCH(bool, foreignLog);
        usePath(true);
        {
            AppSettings s;
            const QString where = loginAndWait(s);
            QVERIFY2(where == "home" || where == "setup", qPrintable(where + " " + s.errormsg()));
        }
        qint64 page = 0, pageSize = 0;
        {
            QSqlQuery q;
            // every page in the file itself
            QVERIFY(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
            QVERIFY(q.exec("SELECT rootpage FROM sqlite_master WHERE name='products'") && q.next());
            page = q.value(0).toLongLong();
            QVERIFY(q.exec("PRAGMA page_size") && q.next());
            pageSize = q.value(0).toLongLong();
        }
        // the run that ends: its marker stays unless it ends cleanly
        QVERIFY(Database::beginRun(kFile));
        closeDefault();
        if (clean)
            Database::endRun();
        if (foreignLog) {
            QVERIFY(damage(Damage::ForeignWal, kFile, QDir::currentPath()));
        } else {
            QFile file(kFile);
            QVERIFY(page > 1);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize));
            QVERIFY(file.write(QByteArray(int(pageSize), char(0xa5))) == pageSize);
        }
        const QMap<QString, QByteArray> before = digests(kFile);

        const auto opening = openBehind();
        QTRY_VERIFY(opening->done);
        if (!clean || foreignLog) {
            QVERIFY(opening->kept.endsWith(".damaged"));
            QCOMPARE(digests(opening->kept), before);
            return;
        }
        QCOMPARE(opening->notice, QString());
        QVERIFY(opening->kept.isEmpty());

        AppSettings s;
        QSignalSpy told(&s, &AppSettings::syncFailed);
        QSqlQuery read;
        QVERIFY(!read.exec("SELECT SUM(length(title)) FROM products NOT INDEXED") || !read.next());
        QTRY_COMPARE(told.count(), 1);
        const QString notice = told.first().first().toString();
        QVERIFY2(notice.contains("start it again") && notice.contains("sets the damaged file aside"),
                 qPrintable(notice));
        QCOMPARE(s.errormsg(), notice);
        // the logout goes ahead, claiming nothing unsent
        QSignalSpy blocked(&s, &AppSettings::logoutBlocked);
        QSignalSpy login(&s, &AppSettings::showLogin);
        s.logout();
        QCOMPARE(login.count(), 1);
        QVERIFY(blocked.isEmpty());
        QCOMPARE(s.errormsg(), notice);
        // any later error says what to do too
        s.setErrormsg("The server did not answer");
        QVERIFY2(s.errormsg().startsWith("The server did not answer") && s.errormsg().contains(notice),
                 qPrintable(s.errormsg()));

        // the program ends and starts again
        closeDefault();
        QCOMPARE(Database::lastRun(kFile), Database::LastRun::Damaged);
        const QMap<QString, QByteArray> damaged = digests(kFile);
        const auto again = openBehind();
        QTRY_VERIFY(again->done);
        QVERIFY(again->kept.endsWith(".damaged"));
        QVERIFY2(again->notice.contains(QDir::toNativeSeparators(again->kept)), qPrintable(again->notice));
        QCOMPARE(digests(again->kept), damaged);
        QVERIFY(RavelSyncController::copyPending());
        QCOMPARE(Database::check(kFile), Database::Health::Sound);
    }

    // A sound database, or none, stays where it is and opens as before; so
    // does one that cannot be read at all, which says nothing of damage.
    void undamagedDatabaseStays_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<int>("health");
        QTest::newRow("no database yet") << "" << int(Database::Health::Sound);
        QTest::newRow("a database with rows") << "rows" << int(Database::Health::Sound);
        QTest::newRow("a folder in its place") << "folder" << int(Database::Health::Unreadable);
    }
    void undamagedDatabaseStays()
    {
        QFETCH(QString, present);
        QFETCH(int, health);
        closeDefault();
        QFile::remove(kFile);
        if (present == "rows") {
            QVERIFY(TestEnv::createDatabase());
            QSqlQuery q;
            QVERIFY(q.exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Kept')"));
            closeDefault();
        } else if (present == "folder") {
            QVERIFY(QDir().mkdir(kFile));
        }
        QCOMPARE(int(Database::check(kFile)), health);

        const auto opening = openBehind();
        QTRY_VERIFY(opening->done);
        QVERIFY(!Database::checkPending());
        QCOMPARE(opening->notice, QString());
        QVERIFY(opening->kept.isEmpty());
        QVERIFY(QDir().entryList({"*.damaged*"}, QDir::Files | QDir::Dirs).isEmpty());
        QVERIFY(!RavelSyncController::copyPending());
        if (present == "folder") {
            QVERIFY(QFileInfo(kFile).isDir());
            QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
            QVERIFY(QDir().rmdir(kFile));
            return;
        }
        QVERIFY(QSqlDatabase::database().isOpen());
        QCOMPARE(rows("brands"), present == "rows" ? 1 : -1);
    }

    // A check asked to stop ends without a verdict on the file.
    void checkStopsWhenAsked()
    {
        closeDefault();
        QVERIFY(TestEnv::createDatabase());
        closeDefault();
        std::atomic<bool> stop{true};
        QString detail;
        QCOMPARE(Database::check(kFile, &detail, &stop), Database::Health::Unreadable);
        stop = false;
        QCOMPARE(Database::check(kFile, &detail, &stop), Database::Health::Sound);
    }

    // Unsent changes that cannot be counted are unknown, never none: a
    // clean copy then keeps the old database first.
    void unreadableRecordCountsAsUnknown_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<int>("expected");
        QTest::newRow("no record yet") << "none" << 0;
        QTest::newRow("readable record") << "" << 1;
        QTest::newRow("schema unreadable") << "head" << -1;
        QTest::newRow("record unreadable") << "record" << -1;
    }
    void unreadableRecordCountsAsUnknown()
    {
        QFETCH(QString, breakage);
        QFETCH(int, expected);
        closeDefault();
        QFile::remove(kFile);
        QVERIFY(TestEnv::createDatabase());
        if (breakage != "none") {
            QVERIFY(LocalChanges::ensure());
            LocalChanges::setAuthor(0);
            QSqlQuery q;
            QVERIFY(q.exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Unsent')"));
        }
        qint64 recordPage = 0;
        {
            QSqlQuery q;
            QVERIFY(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
            if (q.exec("SELECT rootpage FROM sqlite_master WHERE name='ravel_localchanges'") && q.next())
                recordPage = q.value(0).toLongLong();
        }
        QSqlQuery size("PRAGMA page_size");
        QVERIFY(size.next());
        const qint64 pageSize = size.value(0).toLongLong();
        closeDefault();

        QFile file(kFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (breakage == "head") {
            QVERIFY(file.write(QByteArray(8192, char(0xa5))) == 8192);
        } else if (breakage == "record") {
            QVERIFY(recordPage > 1);
            QVERIFY(file.seek((recordPage - 1) * pageSize));
            QVERIFY(file.write(QByteArray(int(pageSize), char(0xa5))) == pageSize);
        }
        file.close();

        QVERIFY(Database::openDefault(kFile));
        QCOMPARE(LocalChanges::count(0), expected);
        RavelSyncController c;
        QCOMPARE(c.hasUnsentRows(), expected != 0);
    }
};

RAVEL_TEST_MAIN(TestDamagedDatabase)
#include "tst_damageddatabase.moc"
