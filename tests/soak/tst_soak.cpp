// Three devices, each a program of its own (tests/soak/device), share the
// local Ravel server: random catalogue writes, stock-count steps, log-ins of
// different users, syncs, server failures and kills part way through an
// operation, the same action that happens once done on two devices (a
// cancel, a check-in, a tag's sale, an acceptance) with answers cut, gaps in
// the server's keys, new rows made in the same second on
// two devices, downloads that fail after an upload's completion, a stock
// check's right taken away between its steps, schema changes while changes
// wait and a device's disk that fills; stock checks of the warehouse
// completed on the discrepancy page or through Update Location while the
// other devices trade, and device clocks set on or back between syncs. Some devices, chosen from the seed,
// sync by single messages (the multipartsync setting off). At the end
// every device syncs until nothing changes, and no
// committed write may be lost, reverted, duplicated or stored under another
// user, and every device must hold what the server holds.
//
// RAVEL_SOAK_SEED picks one run (printed on failure; by default the fixed runs
// CI takes, "random" for a new one), RAVEL_SOAK_OPS its length (default 60; each CI run has its own),
// RAVEL_SOAK_LOGGING the devices' logging rules (their logs stay on failure).

#include "common/childprocess.h"
#include "common/cuttingproxy.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"
#include "soak/device/soakwrites.h"
#include "soak/soakcheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>
#include <memory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int kReplyGuardMs = 240000; // a hang guard only: every wait is for a reply or an exit

struct User
{
    const char *name;
    const char *password;
};
const User kDemo{"demo", "demo"};
const User kClerk{"clerk", "clerk"};
const User kKeeper{"keeper", "keeper"};

// The shop locations each user may read.
bool readsLocation(const QString &user, qint64 location)
{
    if (user == QLatin1String(kDemo.name))
        return location >= 1 && location <= 3;
    return location == (user == QLatin1String(kClerk.name) ? 1 : 2);
}

const User *userNamed(const QString &name)
{
    for (const User *u : {&kDemo, &kClerk, &kKeeper})
        if (name == QLatin1String(u->name))
            return u;
    return nullptr;
}

struct Device
{
    QString name;
    QString folder;
    int location = 0;
    QString user;            // logged in, or empty
    QProcess *process = nullptr;
    bool diskFull = false;   // filled, or set to fill, since the program started
    bool single = false;     // syncs by single messages
    bool sessionEnded = false; // its last answer left it logged out, with no logout
    qint64 clockMs = 0;      // how far its clock runs off the true time
};

struct Failure
{
    const char *mode;
    DevServerProcess::Failure failure;
};

const Failure kFailures[] = {{"error", DevServerProcess::ErrorReply},
                             {"malformed_json", DevServerProcess::MalformedJson},
                             {"truncated_gzip", DevServerProcess::TruncatedGzip},
                             {"drop_connection", DevServerProcess::DropConnection},
                             {"blank", DevServerProcess::Blank},
                             {"fail_commit", DevServerProcess::FailCommit},
                             {"slow", DevServerProcess::Slow}};

const char *const kFailurePaths[] = {"syncapi/syncupload", "syncapi/synccomplete", "syncapi/getsync",
                                     "syncapi/syncdata",   "syncapi/stockcount",   "syncapi/login",
                                     "syncapi/getschema",  "syncapi/getdata/",     "syncapi/getdata/transponders",
                                     ""};

// Qt Test's per-function limit (300 s) would abort a long run: it is set
// from the run's length before the test starts, unless given.
const bool kTimeoutSet = [] {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        const int ops = qMax(200, qEnvironmentVariableIntValue("RAVEL_SOAK_OPS"));
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qMax(300, 300 + 6 * ops) * 1000));
    }
    return true;
}();

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevServerProcess> m_server;
    // The device program and the library it loads as they were built when
    // the test started: a build of the tree that relinks them meanwhile (in
    // place) leaves a device that starts again the same program.
    QTemporaryDir m_program;
    // The devices reach the server through it: it loses the answers it is
    // told to, on a thread of its own (this one blocks on the devices).
    QThread m_proxyThread;
    CuttingProxy *m_proxy = nullptr;
    QList<Device> m_devices;  // the traders
    QList<Device> m_checkers; // at the warehouse, where they check the stock

    QList<Device *> everyDevice()
    {
        QList<Device *> all;
        for (Device &d : m_devices)
            all << &d;
        for (Device &d : m_checkers)
            all << &d;
        return all;
    }
    // The runs CI repeats, the same operations every time, with their
    // lengths: seed 5 once caught a user locked out by a change they never
    // made; seed 1126984203 a typed total beside trashed products that moved
    // their units onto a product 0.
    struct CiRun
    {
        quint32 seed;
        int operations;
    };
    static constexpr CiRun kCiRuns[] = {{8, 60}, {5, 60}, {1126984203u, 200}};
    QRandomGenerator m_rnd;
    // The actions done on two devices (onceOnTwo), drawn apart from the
    // operations' numbers, so a seed's other operations stay as they were.
    QRandomGenerator m_onceRnd;
    struct Once
    {
        QString kind;
        int record = 0;
        int product = 0;
        QString epc;
        int shipmentsBefore = 0; // an acceptance: the server's last shipment before it
        QString line;            // what was done, for the failure message
    };
    QList<Once> m_once;
    QList<QJsonObject> m_onceMovements; // what they move, once
    // The stock checks of the warehouse and the clocks moved, drawn apart
    // from the operations' numbers too.
    QRandomGenerator m_checkRnd;
    struct OpenCheck
    {
        int device = -1;   // where it was scanned
        QString created;   // its creation stamp, the same on every copy
        int attempts = 0;  // completions tried
        // The devices whose completion may be on the server untold (its
        // answer cut, the device killed part way, or its saved page left
        // to go with a later sync).
        QSet<QString> mayBeStored;
    };
    OpenCheck m_open;
    // The soak's tags at the warehouse, its area and its shipments of tags,
    // drawn apart from the operations' numbers too.
    QRandomGenerator m_tagRnd;
    struct SoakTag
    {
        QString epc;
        int product = 0;
        QChar at = QLatin1Char('W'); // the warehouse, 'P' packed, 'S' sold
        bool inArea = false;         // placed in the area, and never taken off or out
    };
    QList<SoakTag> m_tags;
    QList<QJsonObject> m_tagEvents; // what SoakCheck::checkMovements and checkArea read
    QList<QJsonObject> m_areaSets;
    struct TagShipment
    {
        QString title;
        QStringList epcs;
        bool cancelled = false;
    };
    QList<TagShipment> m_shipments;
    QList<int> m_tagProducts; // the products of the soak's tags: no other movement touches them
    int m_area = 0;           // the warehouse's planogram area on the server
    struct AreaCheck
    {
        int device = -1;
        QString created;
    };
    AreaCheck m_areaOpen;

    // A login refused on a device its user may not use: one whose server row
    // stands where the user may not read, or an unplaced one another user
    // registered.
    bool mayNotUse(const QString &user, const QString &error) const
    {
        static const QRegularExpression named("do not have access to device (\\d+)");
        const QRegularExpressionMatch match = named.match(error);
        if (!match.hasMatch())
            return false;
        const QStringList row = m_server->storeRows(
            "SELECT d.location_id, d.createdby = (SELECT user_id FROM srv_credentials WHERE username=?) "
            "FROM devices d WHERE d.device_id=?", {user, match.captured(1).toLongLong()});
        if (row.isEmpty())
            return false;
        const qint64 location = row.first().section(',', 0, 0).toLongLong();
        return location > 0 ? !readsLocation(user, location) : row.first().section(',', 1, 1) != QLatin1String("1");
    }
    quint32 m_seed = 0;
    QJsonArray m_requests;   // every request the server answered
    QStringList m_history;   // what was done, for the failure message
    QStringList m_faults;
    QStringList m_notes;     // failures the run caused on purpose
    QHash<QString, int> m_count;
    QSet<QString> m_refusedWriters; // "device|user" holding writes their user may not upload
    QString m_lastMoveSecond;       // when the last stock movement or typed total ended
    qint64 m_lastMoveMs = 0;        // when the last stock movement ended (the true clock)
    qint64 m_lastSetMs = 0;         // when the last typed total ended
    bool m_demoRevoked = false;     // the administrator may not change the catalogue now
    bool m_rightsChanged = false;   // since the last settle: refusals of the administrator are expected
    bool m_keeperRevoked = false;   // the keeper may not count stock at their shop now
    bool m_keeperChanged = false;   // since the last settle: refusals of the keeper are expected

    QString seedText() const
    {
        return QStringLiteral("RAVEL_SOAK_SEED=%1 RAVEL_SOAK_OPS=%2").arg(m_seed).arg(m_count.value("budget"));
    }

    // ---- device processes ----

    bool startDevice(Device &d)
    {
        delete d.process;
        d.process = new ChildProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", qEnvironmentVariable("RAVEL_SOAK_LOGGING", "*.debug=false;qt.qpa.*=false"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("RAVEL_SOAK_CLOCK_MS", QString::number(d.clockMs));
        const QString libraries = env.value(QStringLiteral("LD_LIBRARY_PATH"));
        env.insert("LD_LIBRARY_PATH", m_program.path() + (libraries.isEmpty() ? QString() : QLatin1Char(':') + libraries));
        d.process->setProcessEnvironment(env);
        d.process->setStandardErrorFile(d.folder + "/device.log", QIODevice::Append);
        QStringList arguments{d.folder, m_proxy->baseUrl(), d.name};
        if (d.single)
            arguments << QStringLiteral("single");
        d.process->start(m_program.filePath(QFileInfo(QStringLiteral(RAVEL_SOAK_DEVICE_BIN)).fileName()), arguments);
        d.user.clear();
        d.diskFull = false;
        bool died = false;
        const QJsonObject ready = reply(d, &died);
        return !died && ready.value("ready").toBool();
    }

    // The device's answer to the last command; `died` when it ended first.
    QJsonObject reply(Device &d, bool *died)
    {
        *died = false;
        while (!d.process->canReadLine()) {
            if (d.process->state() != QProcess::NotRunning && d.process->waitForReadyRead(kReplyGuardMs))
                continue;
            if (d.process->canReadLine())
                break;
            if (d.process->state() != QProcess::NotRunning) {
                m_faults << QStringLiteral("%1 did not answer").arg(d.name);
                d.process->kill();
            }
            d.process->waitForFinished(-1);
            *died = true;
            d.user.clear();
            return {};
        }
        return QJsonDocument::fromJson(d.process->readLine()).object();
    }

    QJsonObject send(Device &d, const QString &command, bool *died)
    {
        d.process->write(command.toUtf8() + '\n');
        d.process->waitForBytesWritten(-1);
        return reply(d, died);
    }

    // The server's request log since the last call: kept, then cleared
    // with any failure rule not yet used.
    void collectRequests()
    {
        m_proxy->disarm();
        for (const QJsonValue &v : m_server->requests())
            m_requests.append(v);
        m_server->resetFailures();
    }

    // ---- operations ----

    QString injectFailure(const Device &d)
    {
        // A lost answer: the server applied the request, the device never
        // hears so (the connection closes at once, or inside the status line).
        if (m_rnd.bounded(4) == 0) {
            static const char *const lines[] = {"POST /syncapi/syncupload", "POST /syncapi/stockcount"};
            // A single message goes to the base address.
            const QByteArray line(d.single && m_rnd.bounded(2) == 0 ? "POST / " : lines[m_rnd.bounded(2)]);
            const int bytes = m_rnd.bounded(2) == 0 ? 0 : 10;
            m_proxy->arm(line, bytes);
            ++m_count["injected"];
            ++m_count["cutsarmed"];
            return QStringLiteral("answer to \"%1\" cut after %2 bytes").arg(QString::fromLatin1(line)).arg(bytes);
        }
        const Failure &f = kFailures[m_rnd.bounded(int(std::size(kFailures)))];
        QString path = QString::fromLatin1(kFailurePaths[m_rnd.bounded(int(std::size(kFailurePaths)))]);
        // Every request of the single messages' meets it (they name no path).
        if (d.single && m_rnd.bounded(2) == 0)
            path.clear();
        m_server->fail(f.failure, path, 1, f.failure == DevServerProcess::Slow ? 300 : 0);
        ++m_count["injected"];
        return QStringLiteral("%1 on \"%2\"").arg(QString::fromLatin1(f.mode), path);
    }

    // Runs one command; a failure that nothing injected or caused on purpose
    // is a fault.
    QJsonObject operate(Device &d, const QString &command, const QString &injected, bool armed, bool *died)
    {
        const QString who = d.user.isEmpty() ? QStringLiteral("-") : d.user;
        // A session that ended on its own (an answer the device could not
        // apply shows the login page) syncs nothing until its next login.
        const bool outside = d.sessionEnded && !command.startsWith(QLatin1String("login "));
        const QJsonObject r = send(d, command, died);
        if (*died)
            d.sessionEnded = false;
        else if (r.contains(QLatin1String("loggedIn")))
            d.sessionEnded = !r.value("loggedIn").toBool();
        collectRequests();
        QString line = QStringLiteral("#%1 %2 %3 %4").arg(m_history.size() + 1).arg(d.name, who, command);
        if (!injected.isEmpty())
            line += QStringLiteral(" [failure: %1]").arg(injected);
        if (armed)
            line += QStringLiteral(" [armed]");
        if (*died) {
            line += QStringLiteral(" -> killed");
        } else {
            line += r.value("ok").toBool() ? QStringLiteral(" -> ok") : QStringLiteral(" -> failed: ") + r.value("error").toString();
            if (r.contains("blocked"))
                line += QStringLiteral(" (logged out anyway after: %1)").arg(r.value("blocked").toString());
            if (r.contains("step"))
                line += QStringLiteral(" (%1 %2)").arg(r.value("step").toString()).arg(r.value("check").toInt());
            if (r.contains("done"))
                line += r.value("done").toBool() ? QStringLiteral(" (done)") : QStringLiteral(" (not done here)");
            if (!r.value("told").toString().isEmpty())
                line += QStringLiteral(" (told \"%1\")").arg(r.value("told").toString());
        }
        m_history << line;
        qInfo().noquote() << line;
        if (*died || r.value("ok").toBool() || !injected.isEmpty())
            return r;
        const QString error = r.value("error").toString();
        const QString actor = command.startsWith(QLatin1String("login ")) ? command.section(' ', 1, 1) : d.user;
        const bool ownRefusal = (m_refusedWriters.contains(d.name + '|' + actor)
                                 || (m_rightsChanged && actor == QLatin1String(kDemo.name))
                                 || (m_keeperChanged && actor == QLatin1String(kKeeper.name)))
                                && (error.contains("right to change") || error.contains("do not have access"));
        const bool stockStep = command.startsWith(QLatin1String("stock"));
        const bool refusal = error.contains("right to change") || error.contains("do not have access");
        const bool notTheirs = command.startsWith(QLatin1String("login ")) && mayNotUse(actor, error);
        // A full disk fails what writes to the database, on purpose.
        // A check another device has not heard of yet is not there to complete.
        const bool noCheck = r.value("nocheck").toBool();
        if (command.startsWith(QLatin1String("write")) || ownRefusal || stockStep || d.diskFull || notTheirs || outside
            || noCheck)
            m_notes << line;
        else if (refusal)
            m_faults << QStringLiteral("refused, though its user made no refused write here: ") + line;
        else if (error.isEmpty())
            m_faults << QStringLiteral("failed without a message: ") + line;
        else
            m_faults << QStringLiteral("failed with nothing injected: ") + line;
        return r;
    }

    bool login(Device &d, const User &user, const QString &injected = QString(), bool armed = false, bool *died = nullptr)
    {
        bool gone = false;
        const QJsonObject r = operate(d, QStringLiteral("login %1 %2").arg(user.name, user.password), injected, armed, &gone);
        if (died)
            *died = gone;
        ++m_count["logins"];
        if (!gone && r.value("ok").toBool()) {
            d.user = QString::fromLatin1(user.name);
            return true;
        }
        d.user.clear();
        return false;
    }

    void logout(Device &d)
    {
        bool died = false;
        const QJsonObject r = operate(d, QStringLiteral("logout"), QString(), false, &died);
        if (!r.value("loggedIn").toBool())
            d.user.clear();
    }

    // After a kill: the program starts again and its user logs in.
    void restart(Device &d, const User &user)
    {
        if (!startDevice(d)) {
            m_faults << QStringLiteral("%1 does not start again after a kill").arg(d.name);
            return;
        }
        login(d, user);
    }

    // The administrator's right to change the catalogue, taken away or given
    // back on the server, as an administrator's tool would; devices learn it
    // with their next download. Writes made meanwhile wait for the right.
    bool setDemoCatalogueRight(bool granted)
    {
        const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString permissions = granted ? QStringLiteral("json_set(permissions, '$.usergroup_id', 1, '$.products', 'write')")
                                            : QStringLiteral("json_set(permissions, '$.usergroup_id', 0, '$.products', 'read')");
        const bool ok = m_server->storeExec(QStringLiteral("UPDATE users SET permissions=%1, modified=? WHERE user_id=1").arg(permissions),
                                            {now})
                        && m_server->storeExec(QStringLiteral("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('users', 1, ?)"),
                                               {now});
        if (!ok) {
            m_faults << QStringLiteral("the administrator's rights could not be changed on the server");
            return false;
        }
        m_demoRevoked = !granted;
        m_rightsChanged = true;
        m_history << QStringLiteral("-- the administrator %1 the right to change the catalogue")
                         .arg(granted ? QStringLiteral("gets back") : QStringLiteral("loses"));
        qInfo().noquote() << m_history.last();
        ++m_count[granted ? "rightsback" : "rightsgone"];
        return true;
    }

    // The keeper's right to count stock at their shop, taken away on the
    // server (the stock-check right, or the shop itself out of their
    // filters) or given back.
    bool setKeeperCountRight(bool granted)
    {
        const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const bool shop = m_rnd.bounded(2) == 0;
        const QString permissions =
            granted ? QStringLiteral("json_set(permissions, '$.stockchecks', 'write', '$.location_filters', "
                                     "json('[{\"location_id\":2}]'))")
            : shop  ? QStringLiteral("json_set(permissions, '$.location_filters', json('[]'))")
                    : QStringLiteral("json_set(permissions, '$.stockchecks', 'read')");
        const bool ok = m_server->storeExec(QStringLiteral("UPDATE users SET permissions=%1, modified=? WHERE user_id=3").arg(permissions),
                                            {now})
                        && m_server->storeExec(QStringLiteral("INSERT OR REPLACE INTO srv_changes (tbl, id, changed) VALUES ('users', 3, ?)"),
                                               {now});
        if (!ok) {
            m_faults << QStringLiteral("the keeper's rights could not be changed on the server");
            return false;
        }
        m_keeperRevoked = !granted;
        m_keeperChanged = true;
        m_history << (granted ? QStringLiteral("-- the keeper gets back the right to count stock at the shop")
                              : QStringLiteral("-- the keeper loses %1").arg(shop ? QStringLiteral("access to the shop")
                                                                                  : QStringLiteral("the right to change stock checks")));
        qInfo().noquote() << m_history.last();
        ++m_count[granted ? "keeperback" : "keepergone"];
        return true;
    }

    // The devices' clocks, measured against the server's, agree to about a
    // second: a set (a typed total, a check's scan) and any movement or set
    // on either side of it are two seconds apart or more by the true clock,
    // so that which came first is plain.
    void keepApart(bool set)
    {
        const qint64 after = (set ? qMax(m_lastMoveMs, m_lastSetMs) : m_lastSetMs) + 2000;
        if (!QTest::qWaitFor([after] { return QDateTime::currentMSecsSinceEpoch() >= after; }, 5000))
            m_faults << QStringLiteral("the true clock stands still");
    }

    // A running device with `user` logged in.
    bool ready(Device &d, const User &user)
    {
        if (!d.process || d.process->state() != QProcess::Running)
            restart(d, user);
        if (d.user == QLatin1String(user.name))
            return true;
        if (!d.user.isEmpty())
            logout(d);
        return login(d, user);
    }

    // A catalogue write; true when committed.
    bool write(Device &d, const QString &kind)
    {
        bool died = false;
        const QJsonObject w = operate(d, QStringLiteral("write %1 %2").arg(kind).arg(m_rnd.generate()), QString(), false, &died);
        if (!w.value("ok").toBool())
            return false;
        ++m_count["writes"];
        if (!w.value("entry").toObject().value("authorised").toBool())
            m_refusedWriters.insert(d.name + '|' + d.user);
        return true;
    }

    QString newRowKind()
    {
        static const char *const kinds[] = {"brand", "product", "category"};
        return QString::fromLatin1(kinds[m_rnd.bounded(3)]);
    }

    // The server's keys run ahead of what the devices expect, as after rows
    // made and deleted on the server: a device's next new rows of the table
    // are stored under other keys than their own.
    void serverKeyGap()
    {
        static const char *const tables[] = {"brands", "products", "categories", "stockinventory", "quantities",
                                             "quantityproducts", "stockinventorydiscrepancies"};
        const QString table = QString::fromLatin1(tables[m_rnd.bounded(int(std::size(tables)))]);
        const int gap = 1 + m_rnd.bounded(40);
        if (!m_server->storeExec(QStringLiteral("UPDATE sqlite_sequence SET seq=seq+? WHERE name=?"), {gap, table})) {
            m_faults << QStringLiteral("the server's keys of %1 could not be moved on").arg(table);
            return;
        }
        m_history << QStringLiteral("-- the server's keys of %1 jump by %2").arg(table).arg(gap);
        qInfo().noquote() << m_history.last();
        ++m_count["keygaps"];
    }

    // Two devices make new rows of one table back to back, within a second
    // and most likely under the same local keys, then both sync.
    void sameSecondRows()
    {
        const int first = m_rnd.bounded(m_devices.size());
        const int second = (first + 1 + m_rnd.bounded(m_devices.size() - 1)) % m_devices.size();
        Device &a = m_devices[first];
        Device &b = m_devices[second];
        if (!ready(a, kDemo) || !ready(b, kDemo))
            return;
        const QString kind = newRowKind();
        const int rows = 1 + m_rnd.bounded(3);
        m_history << QStringLiteral("-- %1 and %2 make new %3 rows in the same second").arg(a.name, b.name, kind);
        qInfo().noquote() << m_history.last();
        for (int i = 0; i < rows; ++i) {
            write(a, kind);
            write(b, kind);
        }
        bool died = false;
        for (Device *d : m_rnd.bounded(2) == 0 ? QList<Device *>{&a, &b} : QList<Device *>{&b, &a})
            operate(*d, QStringLiteral("sync"), QString(), false, &died);
        ++m_count["samesecond"];
    }

    // The server stores an upload and confirms its completion; then the
    // download of its copies fails.
    void downloadFailsAfterCompletion()
    {
        Device &d = m_devices[m_rnd.bounded(m_devices.size())];
        const bool stock = d.location == 2 && m_rnd.bounded(3) == 0;
        if (!ready(d, stock ? kKeeper : kDemo))
            return;
        const int rows = 1 + m_rnd.bounded(3);
        for (int i = 0; !stock && i < rows; ++i)
            write(d, newRowKind());
        static const char *const downloads[] = {"syncapi/getsync", "syncapi/syncdata/"};
        const QString path = QString::fromLatin1(downloads[m_rnd.bounded(2)]);
        const Failure &f = kFailures[m_rnd.bounded(int(std::size(kFailures)) - 1)]; // not the slow answer
        const QByteArray after = stock ? QByteArray("POST /syncapi/stockcount") : QByteArray("POST /syncapi/synccomplete");
        DevServerProcess *server = m_server.get();
        const DevServerProcess::Failure failure = f.failure;
        m_proxy->beforeRequest(after, [server, failure, path] { server->fail(failure, path, 1); });
        ++m_count["injected"];
        ++m_count["downloadfails"];
        const QString injected = QStringLiteral("%1 on \"%2\" after \"%3\"").arg(QString::fromLatin1(f.mode), path,
                                                                               QString::fromLatin1(after));
        bool died = false;
        if (stock) {
            operate(d, QStringLiteral("stock %1").arg(m_rnd.generate()), injected, false, &died);
            ++m_count["stocksteps"];
        } else {
            operate(d, QStringLiteral("sync"), injected, false, &died);
            ++m_count["syncs"];
        }
    }

    // The keeper starts a check at their shop; the right to count there is
    // taken away on the server before the scan is sent, and given back later.
    void countRightTakenBetweenSteps()
    {
        if (m_keeperRevoked) {
            setKeeperCountRight(true);
            return;
        }
        Device &d = m_devices[1 + m_rnd.bounded(m_devices.size() - 1)]; // at the second shop
        if (!ready(d, kKeeper))
            return;
        bool died = false;
        const QJsonObject created = operate(d, QStringLiteral("stock %1 new").arg(m_rnd.generate()), QString(), false, &died);
        ++m_count["stocksteps"];
        if (died || !created.value("ok").toBool())
            return;
        if (!setKeeperCountRight(false))
            return;
        operate(d, QStringLiteral("stock %1 scan %2").arg(m_rnd.generate()).arg(created.value("check").toInt()), QString(),
                false, &died);
        ++m_count["stocksteps"];
    }

    // Changes wait on a device whose database is older than the server's
    // schema; the next login uploads them, then copies afresh. The program
    // was killed, or its logout could not send them.
    void schemaChangeWithUnsentWork()
    {
        Device &d = m_devices[m_rnd.bounded(m_devices.size())];
        const User &user = m_rnd.bounded(4) == 0 ? kClerk : kDemo;
        if (!ready(d, user))
            return;
        bool died = false;
        const int rows = 1 + m_rnd.bounded(3);
        for (int i = 0; i < rows; ++i)
            write(d, m_rnd.bounded(3) == 0 && &user == &kDemo ? QStringLiteral("productedit") : newRowKind());
        operate(d, QStringLiteral("oldschema"), QString(), false, &died);
        ++m_count["oldschemas"];
        ++m_count["oldschemaunsent"];
        if (m_rnd.bounded(2) == 0) {
            m_history << QStringLiteral("-- %1 killed").arg(d.name);
            qInfo().noquote() << m_history.last();
            d.process->kill();
            d.process->waitForFinished(-1);
            ++m_count["kills"];
            if (!startDevice(d)) {
                m_faults << QStringLiteral("%1 does not start again after a kill").arg(d.name);
                return;
            }
        } else {
            m_server->fail(DevServerProcess::ErrorReply, QStringLiteral("syncapi/syncupload"), 1);
            ++m_count["injected"];
            operate(d, QStringLiteral("logout"), QStringLiteral("error on \"syncapi/syncupload\""), false, &died);
            d.user.clear();
        }
        // The login's upload may lose an answer; a second login then goes on.
        QString injected;
        if (m_rnd.bounded(3) == 0) {
            static const char *const lines[] = {"POST /syncapi/syncupload", "POST /syncapi/synccomplete"};
            const QByteArray line(lines[m_rnd.bounded(2)]);
            const int bytes = m_rnd.bounded(2) == 0 ? 0 : 10;
            m_proxy->arm(line, bytes);
            ++m_count["injected"];
            ++m_count["cutsarmed"];
            injected = QStringLiteral("answer to \"%1\" cut after %2 bytes").arg(QString::fromLatin1(line)).arg(bytes);
        }
        ++m_count["freshcopies"];
        if (!login(d, user, injected, false, &died) && !died && !injected.isEmpty())
            login(d, user);
    }

    // A device's disk fills, at once or as a statement of a kind begins,
    // for an operation or longer; space returns later.
    void diskFills()
    {
        Device &d = m_devices[m_rnd.bounded(m_devices.size())];
        if (!ready(d, d.user.isEmpty() ? kDemo : *userNamed(d.user)))
            return;
        static const char *const points[] = {"", "ANALYZE", "INSERT", "UPDATE", "DELETE", "UPDATE ravel_localchanges",
                                             "INSERT INTO ravel_localchanges"};
        const QString at = QString::fromLatin1(points[m_rnd.bounded(int(std::size(points)))]);
        bool died = false;
        d.diskFull = true;
        operate(d, at.isEmpty() ? QStringLiteral("disk full") : QStringLiteral("disk fillat ") + at, QString(), false, &died);
        ++m_count["diskfills"];
        const int what = m_rnd.bounded(4);
        if (what == 0 && d.user == QLatin1String(kDemo.name))
            write(d, newRowKind());
        else if (what == 1)
            logout(d);
        if (d.user.isEmpty())
            login(d, kDemo);
        else
            operate(d, QStringLiteral("sync"), QString(), false, &died);
        if (m_rnd.bounded(2) == 0)
            freeDisk(d);
    }

    void freeDisk(Device &d)
    {
        if (!d.diskFull || !d.process || d.process->state() != QProcess::Running)
            return;
        bool died = false;
        operate(d, QStringLiteral("disk free"), QString(), false, &died);
        d.diskFull = false;
    }

    // One action that happens once (an order's cancel with its stock
    // returned, a shipment's check-in, a tag's sale, a transfer request's
    // acceptance) on a record one device made at the warehouse and both
    // heard of: both do it before either syncs, and either's answer may be
    // cut. The action counts once on the server and every device.
    void onceOnTwo()
    {
        static const char *const kinds[] = {"cancel", "checkin", "tagsale", "accept"};
        Once o;
        o.kind = QString::fromLatin1(kinds[m_onceRnd.bounded(4)]);
        const int first = m_onceRnd.bounded(m_devices.size());
        const int second = (first + 1 + m_onceRnd.bounded(m_devices.size() - 1)) % m_devices.size();
        Device &a = m_devices[first];
        Device &b = m_devices[second];
        if (!ready(a, kDemo) || !ready(b, kDemo))
            return;
        freeDisk(a);
        freeDisk(b);
        bool died = false;
        keepApart(false);
        const QJsonObject made = operate(a, QStringLiteral("ready %1 %2").arg(o.kind).arg(m_onceRnd.generate()), QString(),
                                         false, &died);
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !made.value("ok").toBool()) {
            m_notes << m_history.last();
            return;
        }
        // The record goes to the server and to the other device. Its key is
        // the server's newest before the other device syncs: that sync may
        // bring up records of its own (a tag's sale by the order page, say).
        if (!operate(a, QStringLiteral("sync"), QString(), false, &died).value("ok").toBool())
            return;
        static const struct
        {
            const char *kind;
            const char *sql;
        } records[] = {{"cancel", "SELECT MAX(order_id) FROM orders"},
                       {"checkin", "SELECT MAX(shipment_id) FROM shipments"},
                       {"tagsale", "SELECT 0"},
                       {"accept", "SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests"}};
        for (const auto &r : records) {
            if (o.kind == QLatin1String(r.kind))
                o.record = m_server->storeRows(QString::fromLatin1(r.sql)).value(0).toInt();
        }
        if (!operate(b, QStringLiteral("sync"), QString(), false, &died).value("ok").toBool())
            return;
        o.product = made.value("product").toInt();
        o.epc = made.value("epc").toString();
        o.shipmentsBefore = m_server->storeRows(QStringLiteral("SELECT IFNULL(MAX(shipment_id), 0) FROM shipments")).value(0).toInt();
        m_history << QStringLiteral("-- %1 and %2 both: %3 of %4 (product %5)")
                         .arg(a.name, b.name, o.kind)
                         .arg(o.record)
                         .arg(o.product);
        qInfo().noquote() << m_history.last();
        o.line = m_history.last();
        keepApart(false);
        const QString at = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const qint64 atMs = QDateTime::currentMSecsSinceEpoch();
        // What a device could not do moves nothing: the action counts once
        // if either did it. Both held the record after their syncs, so
        // neither doing it is a fault of its own.
        QStringList notDone;
        bool allTold = true; // every device that could not do it was told why
        for (Device *d : {&a, &b}) {
            const QJsonObject r = operate(*d, QStringLiteral("once %1 %2 %3").arg(o.kind).arg(o.record).arg(o.epc),
                                          QString(), false, &died);
            if (r.value("done").toBool())
                continue;
            allTold = allTold && !r.value("told").toString().isEmpty();
            notDone << QStringLiteral("%1 (status %2, told \"%3\")")
                               .arg(d->name)
                               .arg(r.value("status").toInt())
                               .arg(r.value("told").toString());
        }
        m_lastMoveSecond = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        // A tag of a product trashed on another device (before the tag was
        // made where that was not heard of yet) is no item any page sells;
        // a request of such a product has nothing a shipment can send: both
        // devices are told it cannot be accepted.
        const bool trashed = (o.kind == QLatin1String("tagsale") || (o.kind == QLatin1String("accept") && allTold))
                             && m_server->storeRows("SELECT status FROM products WHERE product_id=?", {o.product}).value(0)
                                    != QLatin1String("0");
        if (notDone.size() == 2 && trashed) {
            m_notes << QStringLiteral("%1: its product is in the trash: %2").arg(o.line, notDone.join(QLatin1String(", ")));
        } else if (notDone.size() == 2) {
            m_faults << QStringLiteral("%1: neither device could do it: %2").arg(o.line, notDone.join(QLatin1String(", ")));
        } else {
            const int units = made.value("units").toInt();
            const int moved = o.kind == QLatin1String("tagsale") ? -1 : o.kind == QLatin1String("accept") ? 0 : units;
            if (moved != 0)
                m_onceMovements << QJsonObject{
                    {"device", "once"}, {"product", o.product}, {"moved", moved}, {"at", at}, {"t", double(atMs)}};
            m_once << o;
        }
        // Each syncs, its answer lost at times; then both again.
        for (Device *d : m_onceRnd.bounded(2) == 0 ? QList<Device *>{&a, &b} : QList<Device *>{&b, &a}) {
            QString injected;
            if (m_onceRnd.bounded(2) == 0) {
                static const char *const lines[] = {"POST /syncapi/syncupload/", "POST /syncapi/synccomplete"};
                const QByteArray line(d->single ? "POST / " : lines[m_onceRnd.bounded(2)]);
                const int bytes = m_onceRnd.bounded(2) == 0 ? 0 : 10;
                m_proxy->arm(line, bytes);
                ++m_count["injected"];
                ++m_count["cutsarmed"];
                injected = QStringLiteral("answer to \"%1\" cut after %2 bytes").arg(QString::fromLatin1(line)).arg(bytes);
            }
            operate(*d, QStringLiteral("sync"), injected, false, &died);
            if (died)
                restart(*d, kDemo);
        }
        for (Device *d : {&a, &b})
            operate(*d, QStringLiteral("sync"), QString(), false, &died);
        ++m_count["oncepairs"];
    }

    // A stock check of the warehouse: the administrator scans it on one
    // device and sends it; later, while the others trade, the scanning device
    // or another that has heard of it completes it on the discrepancy page
    // (the desktop's form, or the handheld's where the device syncs by
    // single messages) or through Update Location, its answer cut at times.
    // Whatever moved after the scan stays on top of its count, once.
    void checkStep()
    {
        bool died = false;
        if (m_open.created.isEmpty()) {
            const int at = m_checkRnd.bounded(m_checkers.size());
            Device &d = m_checkers[at];
            if (!ready(d, kDemo))
                return;
            freeDisk(d);
            keepApart(true);
            const QJsonObject r = operate(d, QStringLiteral("checkscan %1 %2").arg(m_checkRnd.generate()).arg(absentTags()),
                                          QString(), false, &died);
            m_lastSetMs = QDateTime::currentMSecsSinceEpoch();
            ++m_count["checkscans"];
            if (died) {
                restart(d, kDemo);
                return;
            }
            if (r.contains(QLatin1String("warehousemode")) && !r.value("warehousemode").toBool())
                m_faults << QStringLiteral("warehousemode is false after a login: ") + m_history.last();
            if (r.contains(QLatin1String("created")))
                m_open = {at, r.value("created").toString(), 0};
            return;
        }
        // While the report waits, the checking device may trade too: a
        // sale or a check-in after the scan, sent or left unsent.
        const int what = m_checkRnd.bounded(6);
        if (what < 2) {
            Device &d = m_checkers[m_checkRnd.bounded(m_checkers.size())];
            if (!ready(d, kDemo))
                return;
            keepApart(false);
            const QJsonObject w = operate(d, QStringLiteral("move %1").arg(m_checkRnd.generate()), QString(), false, &died);
            m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
            if (w.value("ok").toBool())
                ++m_count["movements"];
            if (what == 1)
                operate(d, QStringLiteral("sync"), QString(), false, &died);
            return;
        }
        // The scanning device, or the other after its sync.
        const bool elsewhere = m_checkRnd.bounded(2) == 0;
        const int at = elsewhere ? 1 - m_open.device : m_open.device;
        const bool update = m_checkRnd.bounded(3) == 0;
        const int fault = m_checkRnd.bounded(10);
        completeCheck(m_checkers[at], update, elsewhere, fault);
    }

    void completeCheck(Device &d, bool update, bool syncFirst, int fault)
    {
        bool died = false;
        if (!ready(d, kDemo))
            return;
        freeDisk(d);
        if (syncFirst && !operate(d, QStringLiteral("sync"), QString(), false, &died).value("ok").toBool())
            return;
        // The answer lost after the server took it, an error before, or the
        // program killed part way.
        QString injected;
        if (fault == 3) {
            operate(d, QStringLiteral("arm %1").arg(1 + m_checkRnd.bounded(6)), QString(), false, &died);
        } else if (fault < 2) {
            const QByteArray line(d.single && !update ? "POST / " : "POST /syncapi/stockcount");
            m_proxy->arm(line, fault == 0 ? 0 : 10);
            ++m_count["injected"];
            ++m_count["cutsarmed"];
            injected = QStringLiteral("answer to \"%1\" cut after %2 bytes").arg(QString::fromLatin1(line)).arg(fault == 0 ? 0 : 10);
        } else if (fault == 2) {
            m_server->fail(DevServerProcess::ErrorReply, d.single && !update ? QString() : QStringLiteral("syncapi/stockcount"), 1);
            ++m_count["injected"];
            injected = QStringLiteral("error on the stock count");
        }
        QString created = m_open.created;
        const int cutsBefore = m_proxy->cuts();
        const QJsonObject r = operate(d, QStringLiteral("checkdone %1 %2").arg(created.replace(QLatin1Char(' '), QLatin1Char('T')), update ? QStringLiteral("update") : QStringLiteral("page")),
                                      injected, fault == 3, &died);
        ++m_open.attempts;
        ++m_count[update ? "checksupdate" : "checkspage"];
        // Another device's completion the server may hold: this one is told
        // the check was taken further, and that is no failure.
        bool storedElsewhere = false;
        for (const QString &name : qAsConst(m_open.mayBeStored))
            storedElsewhere = storedElsewhere || name != d.name;
        const bool cut = died || m_proxy->cuts() != cutsBefore;
        // A page saved here whose sending failed goes with the next sync.
        const bool left = !update && r.contains(QLatin1String("check")) && !r.value("ok").toBool();
        if (cut || left)
            m_open.mayBeStored.insert(d.name);
        if (died) {
            ++m_count["kills"];
            restart(d, kDemo);
            return;
        }
        if (fault == 3)
            ++m_count["killsmissed"];
        const QString told = r.value("error").toString() + r.value("notice").toString();
        // The handheld's page hears it with the single message's answer.
        const QString heard = told + (d.single && !update ? r.value("success").toString() : QString());
        // Told of this check: a notice that names checks names it.
        const QRegularExpression numbered(QStringLiteral("[Ss]tock counts? [0-9]"));
        const QRegularExpression named(QStringLiteral("[Ss]tock counts? ([0-9]+, )*%1\\b").arg(r.value("check").toInt()));
        const bool further = heard.contains(QLatin1String("taken further on another device"))
                             && (!heard.contains(numbered) || heard.contains(named));
        if (further && !storedElsewhere) {
            m_faults << QStringLiteral("a completion told \"%1\" where no other device's may be stored: %2")
                            .arg(heard, m_history.last());
        } else if (further) {
            // The other device's completion stands; a failure beside it only
            // where this attempt lost an answer of its own.
            if (!r.value("ok").toBool() && !cut)
                m_faults << QStringLiteral("a completion another device made first told as a failure \"%1\": %2")
                                .arg(heard, m_history.last());
            ++m_count["checksdone"];
            m_open = {};
        } else if (r.value("ok").toBool()) {
            ++m_count["checksdone"];
            m_open = {};
            // Told success alone.
            if (told.contains(QLatin1String("Stock count")) || told.contains(QLatin1String("refused")))
                m_faults << QStringLiteral("a completion told \"%1\" beside its success: %2").arg(told, m_history.last());
        } else if (r.value("nocheck").toBool() && &d == &m_checkers[m_open.device] && !r.contains("status")) {
            // The check left the scanning device (its fresh copy, say) before it went up.
            m_open = {};
        }
    }

    // ---- tags at the warehouse ----

    SoakTag *tagNamed(const QString &epc)
    {
        for (SoakTag &t : m_tags)
            if (t.epc == epc)
                return &t;
        return nullptr;
    }

    void tagEvent(const QString &epc, const char *event, const Device &d)
    {
        const SoakTag *t = tagNamed(epc);
        m_tagEvents << QJsonObject{{"epc", epc},
                                   {"product", t ? t->product : 0},
                                   {"event", QLatin1String(event)},
                                   {"device", d.name},
                                   {"t", double(QDateTime::currentMSecsSinceEpoch())}};
    }

    // What is not where the devices may think it is: the tags sold or packed.
    QString absentTags() const
    {
        QStringList gone;
        for (const SoakTag &t : m_tags)
            if (t.at != QLatin1Char('W'))
                gone << t.epc;
        return gone.isEmpty() ? QStringLiteral("-") : gone.join(QLatin1Char(','));
    }

    QList<const SoakTag *> tagsAt(QChar at) const
    {
        QList<const SoakTag *> out;
        for (const SoakTag &t : m_tags)
            if (t.at == at)
                out << &t;
        return out;
    }

    // The devices that trade tags at the warehouse: its desktop, its
    // handheld (which takes sold tags off the planograms) and the first
    // shop's desktop.
    Device *tagDevice(const Device *not1 = nullptr, const Device *not2 = nullptr)
    {
        QList<Device *> all{&m_checkers[0], &m_checkers[1], &m_devices[0]};
        all.removeAll(const_cast<Device *>(not1));
        all.removeAll(const_cast<Device *>(not2));
        return all.at(m_tagRnd.bounded(all.size()));
    }

    // A device ready for the warehouse's stock; it syncs first when told to
    // (it then knows what went up before).
    bool tagReady(Device &d, bool syncFirst)
    {
        if (!ready(d, kDemo))
            return false;
        freeDisk(d);
        bool died = false;
        if (syncFirst)
            operate(d, QStringLiteral("sync"), QString(), false, &died);
        return !died;
    }

    void tagSync(Device &d)
    {
        bool died = false;
        operate(d, QStringLiteral("sync"), QString(), false, &died);
        if (died)
            restart(d, kDemo);
    }

    bool makeTag(Device &d, bool area)
    {
        if (m_tagProducts.isEmpty() || !tagReady(d, m_tagRnd.bounded(2) == 0))
            return false;
        const int product = m_tagProducts.at(m_tagRnd.bounded(m_tagProducts.size()));
        keepApart(false);
        bool died = false;
        const QJsonObject r = operate(d, QStringLiteral("tagnew %1 %2%3").arg(product).arg(m_tagRnd.generate())
                                             .arg(area ? QStringLiteral(" area") : QString()),
                                      QString(), false, &died);
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !r.value("done").toBool())
            return false;
        SoakTag t;
        t.epc = r.value("epc").toString();
        t.product = product;
        t.inArea = r.value("placed").toBool();
        m_tags << t;
        tagEvent(t.epc, "made", d);
        if (t.inArea)
            tagEvent(t.epc, "placed", d);
        ++m_count["tagsmade"];
        return true;
    }

    // A tag sold on the sales page or the order page; the seller syncs
    // first or not (it then knows of a packing, or not).
    void sellTag(Device &d, const QString &epc, bool syncFirst)
    {
        if (!tagReady(d, syncFirst))
            return;
        const bool order = m_tagRnd.bounded(2) == 0;
        keepApart(false);
        bool died = false;
        const QJsonObject r = operate(d, QStringLiteral("tagsell %1 %2").arg(epc, order ? QLatin1String("order") : QLatin1String("page")), QString(),
                                      false, &died);
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !r.value("done").toBool())
            return;
        SoakTag *t = tagNamed(epc);
        t->at = QLatin1Char('S');
        tagEvent(epc, "sold", d);
        ++m_count[order ? "tagsalesorder" : "tagsalespage"];
        // The handheld takes a sold tag off the planograms it knows it on,
        // by either page.
        if (d.name == QLatin1String("w2") && r.value("inarea").toBool()) {
            t->inArea = false;
            tagEvent(epc, "areaout", d);
        }
    }

    // A shipment of one or two tags packed at the warehouse on one device;
    // another sells one of them, knowing of the packing or not; a third (or
    // the first) cancels the shipment at times, knowing of the sale or not.
    void packAndSell()
    {
        QList<const SoakTag *> here = tagsAt(QLatin1Char('W'));
        if (here.isEmpty())
            return;
        Device &packer = *tagDevice();
        Device &seller = *tagDevice(&packer);
        // Both know the tags that went up.
        if (!tagReady(seller, true) || !tagReady(packer, true))
            return;
        QStringList epcs;
        for (int i = 0, n = qMin(here.size(), 1 + m_tagRnd.bounded(2)); i < n; ++i)
            epcs << here.takeAt(m_tagRnd.bounded(here.size()))->epc;
        // The sale first at times, sent before the packing device, which
        // has not heard of it, packs the sold tag.
        const bool saleFirst = m_tagRnd.bounded(3) == 0;
        if (saleFirst) {
            sellTag(seller, epcs.at(m_tagRnd.bounded(epcs.size())), false);
            tagSync(seller);
        }
        TagShipment shipment;
        shipment.title = QStringLiteral("soak-ship-%1").arg(m_shipments.size() + 1);
        shipment.epcs = epcs;
        keepApart(false);
        bool died = false;
        const QJsonObject r = operate(packer, QStringLiteral("pack %1 %2").arg(shipment.title, epcs.join(QLatin1Char(','))),
                                      QString(), false, &died);
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !r.value("done").toBool())
            return;
        m_history << QStringLiteral("-- %1 packs %2: %3").arg(packer.name, shipment.title, epcs.join(QLatin1Char(' ')));
        qInfo().noquote() << m_history.last();
        for (const QString &epc : qAsConst(epcs)) {
            SoakTag *t = tagNamed(epc);
            if (t->at == QLatin1Char('W'))
                t->at = QLatin1Char('P');
            tagEvent(epc, "packed", packer);
        }
        m_shipments << shipment;
        ++m_count["packings"];
        // The seller hears of the packing before its sale, or not; which
        // reaches the server first is chance.
        const bool packingFirst = m_tagRnd.bounded(2) == 0;
        if (packingFirst)
            tagSync(packer);
        if (!saleFirst)
            sellTag(seller, epcs.at(m_tagRnd.bounded(epcs.size())), packingFirst && m_tagRnd.bounded(2) == 0);
        // A cancel on the packing device before it can know of the sale, or
        // on any device after its sync.
        const int cancel = m_tagRnd.bounded(3);
        if (cancel == 1)
            cancelShipment(packer, m_shipments.size() - 1, false);
        tagSync(seller);
        if (!packingFirst)
            tagSync(packer);
        if (cancel == 2)
            cancelShipment(*tagDevice(), m_shipments.size() - 1, true);
    }

    void cancelShipment(Device &d, int index, bool syncFirst)
    {
        if (!tagReady(d, syncFirst))
            return;
        TagShipment &shipment = m_shipments[index];
        keepApart(false);
        bool died = false;
        const QJsonObject r = operate(d, QStringLiteral("cancelship %1").arg(shipment.title), QString(), false, &died);
        m_lastMoveMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !r.value("done").toBool())
            return;
        shipment.cancelled = true;
        for (const QString &epc : qAsConst(shipment.epcs)) {
            SoakTag *t = tagNamed(epc);
            if (t->at == QLatin1Char('P'))
                t->at = QLatin1Char('W');
            tagEvent(epc, "returned", d);
        }
        ++m_count["cancels"];
        if (m_tagRnd.bounded(2) == 0)
            tagSync(d);
    }

    // Edit Current Stock: the area's count of a tag product typed, a set.
    void typeAreaCount()
    {
        Device &d = *tagDevice();
        if (m_area == 0 || !tagReady(d, m_tagRnd.bounded(2) == 0))
            return;
        const int product = m_tagProducts.at(m_tagRnd.bounded(m_tagProducts.size()));
        const int n = m_tagRnd.bounded(5);
        keepApart(true);
        bool died = false;
        const QJsonObject r = operate(d, QStringLiteral("areaedit %1 %2").arg(product).arg(n), QString(), false, &died);
        m_lastSetMs = QDateTime::currentMSecsSinceEpoch();
        if (died || !r.value("done").toBool())
            return;
        m_areaSets << QJsonObject{{"kind", "typed"}, {"product", product}, {"set", n},
                                  {"t", r.value("t").toDouble()}, {"found", r.value("area").toArray()}};
        ++m_count["areatyped"];
        if (m_tagRnd.bounded(2) == 0)
            tagSync(d);
    }

    // An area check: scanned on a warehouse device and sent; a later step
    // completes it on the discrepancy page, there or on the other after its
    // sync.
    void areaCheckStep()
    {
        if (m_area == 0)
            return;
        bool died = false;
        if (m_areaOpen.created.isEmpty()) {
            const int at = m_tagRnd.bounded(m_checkers.size());
            Device &d = m_checkers[at];
            if (!tagReady(d, true))
                return;
            keepApart(true);
            const QJsonObject r = operate(d, QStringLiteral("areascan %1").arg(absentTags()), QString(), false, &died);
            m_lastSetMs = QDateTime::currentMSecsSinceEpoch();
            ++m_count["areascans"];
            if (died) {
                restart(d, kDemo);
                return;
            }
            if (r.contains(QLatin1String("created"))) {
                m_areaOpen = {at, r.value("created").toString()};
                m_areaSets << QJsonObject{{"kind", "scan"}, {"created", m_areaOpen.created},
                                          {"t", r.value("t").toDouble()}, {"device", d.name}};
            }
            return;
        }
        const bool elsewhere = m_tagRnd.bounded(2) == 0;
        Device &d = m_checkers[elsewhere ? 1 - m_areaOpen.device : m_areaOpen.device];
        if (!tagReady(d, elsewhere))
            return;
        QString created = m_areaOpen.created;
        const QJsonObject r = operate(d, QStringLiteral("checkdone %1 page area").arg(created.replace(QLatin1Char(' '), QLatin1Char('T'))),
                                      QString(), false, &died);
        ++m_count["areacompletions"];
        if (died) {
            restart(d, kDemo);
            return;
        }
        if (r.value("ok").toBool() || (r.value("nocheck").toBool() && !elsewhere))
            m_areaOpen = {};
    }

    void tagStep()
    {
        if (m_tagProducts.isEmpty())
            return;
        const int what = m_tagRnd.bounded(10);
        if (what < 3 || tagsAt(QLatin1Char('W')).size() < 2) {
            makeTag(*tagDevice(), m_area > 0 && m_tagRnd.bounded(2) == 0);
        } else if (what < 5) {
            packAndSell();
        } else if (what < 6) {
            const QList<const SoakTag *> here = tagsAt(QLatin1Char('W'));
            sellTag(*tagDevice(), here.at(m_tagRnd.bounded(here.size()))->epc, m_tagRnd.bounded(2) == 0);
        } else if (what < 7) {
            typeAreaCount();
        } else {
            areaCheckStep();
        }
    }

    // A device's wall clock set on or back by minutes while its program
    // runs (a time service, a wake from sleep, a user), between syncs.
    void clockMove()
    {
        const QList<Device *> all = everyDevice();
        Device &d = *all[m_checkRnd.bounded(all.size())];
        const qint64 minutes = 1 + m_checkRnd.bounded(10);
        // Towards the true time once it is ten minutes off.
        const bool back = qAbs(d.clockMs) > 600000 ? d.clockMs > 0 : m_checkRnd.bounded(2) == 0;
        const qint64 by = (back ? -minutes : minutes) * 60000 + m_checkRnd.bounded(1000);
        if (!d.process || d.process->state() != QProcess::Running)
            return;
        bool died = false;
        if (operate(d, QStringLiteral("clock %1").arg(by), QString(), false, &died).value("ok").toBool()) {
            d.clockMs += by;
            ++m_count["clockmoves"];
        }
    }

    // Each action done on two devices holds its state once on the server.
    QStringList checkOnce()
    {
        QStringList faults;
        for (int i = 0; i < m_once.size(); ++i) {
            const Once &o = m_once.at(i);
            int held = 0;
            if (o.kind == QLatin1String("cancel"))
                held = m_server->storeRows("SELECT COUNT(*) FROM orders WHERE order_id=? AND status=1", {o.record}).value(0).toInt();
            else if (o.kind == QLatin1String("checkin"))
                held = m_server->storeRows("SELECT COUNT(*) FROM shipmenthistory WHERE shipment_id=? AND shipmentstatus_id=5",
                                           {o.record})
                           .value(0)
                           .toInt();
            else if (o.kind == QLatin1String("tagsale"))
                held = m_server->storeRows("SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON "
                                           "pi.transponder_id=t.transponder_id WHERE t.epc=? AND t.status<>0 AND pi.status<>0",
                                           {o.epc})
                           .value(0)
                           .toInt();
            else {
                int next = 0;
                for (int j = i + 1; j < m_once.size() && next == 0; ++j)
                    next = m_once.at(j).kind == QLatin1String("accept") ? m_once.at(j).shipmentsBefore : 0;
                // (The soak's shipments of tags are not the acceptance's.)
                held = m_server->storeRows("SELECT COUNT(*) FROM shipments WHERE shipment_id>? AND (?=0 OR shipment_id<=?) "
                                           "AND sender=? AND status=0 AND IFNULL(title, '') NOT LIKE 'soak-ship-%'",
                                           {o.shipmentsBefore, next, next, SoakWrites::movementLocation()})
                           .value(0)
                           .toInt();
            }
            if (held != 1)
                faults << QStringLiteral("%1: the server holds its state %2 times").arg(o.line).arg(held);
        }
        return faults;
    }

    void randomOperation()
    {
        if (m_onceRnd.bounded(100) < 6)
            onceOnTwo();
        if (m_tagRnd.bounded(100) < 10)
            tagStep();
        const int check = m_checkRnd.bounded(100);
        if (check < 5)
            checkStep();
        else if (check < 8)
            clockMove();
        const int special = m_rnd.bounded(100);
        if (special < 4) {
            setDemoCatalogueRight(m_demoRevoked);
            return;
        }
        if (special < 22) {
            switch ((special - 4) / 3) {
            case 0: serverKeyGap(); break;
            case 1: sameSecondRows(); break;
            case 2: downloadFailsAfterCompletion(); break;
            case 3: countRightTakenBetweenSteps(); break;
            case 4: schemaChangeWithUnsentWork(); break;
            default: diskFills(); break;
            }
            return;
        }
        Device &d = m_devices[m_rnd.bounded(m_devices.size())];
        if (!d.process || d.process->state() != QProcess::Running)
            restart(d, kDemo);
        if (d.diskFull && m_rnd.bounded(3) == 0)
            freeDisk(d);
        if (d.user.isEmpty() && !login(d, kDemo))
            return;
        const User &user = *userNamed(d.user);
        const bool admin = &user == &kDemo;
        const bool counts = admin || (&user == &kKeeper && d.location == 2);
        const int r = m_rnd.bounded(100);
        bool died = false;

        if (r < 10 && admin) {
            // A sale or a check-in at the warehouse, which other devices move
            // too; a first row of a product there, which another device may
            // make too; a typed total (a set), never in the second of the
            // movement before it, so that which came first is plain.
            const int what = m_rnd.bounded(10);
            const QString second = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
            const QString kind = what < 2 ? QStringLiteral(" new")
                                 : what < 4 && second != m_lastMoveSecond ? QStringLiteral(" set")
                                                                           : QString();
            // The devices' clocks, measured against the server's, agree to
            // about a second: a set and a movement on either side of it are
            // two seconds apart or more (by the true clock), so that which
            // came first is plain.
            keepApart(kind == QLatin1String(" set"));
            const QJsonObject w = operate(d, QStringLiteral("move %1%2").arg(m_rnd.generate()).arg(kind), QString(),
                                          false, &died);
            m_lastMoveSecond = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
            (kind == QLatin1String(" set") ? m_lastSetMs : m_lastMoveMs) = QDateTime::currentMSecsSinceEpoch();
            if (w.value("ok").toBool()) {
                ++m_count[kind == QLatin1String(" set") ? "typed totals" : "movements"];
                if (w.value("first").toBool())
                    ++m_count["first rows"];
            }
        } else if (r < 40 && (admin || &user == &kClerk)) {
            static const char *const anyone[] = {"brand", "product", "category"};
            static const char *const admins[] = {"brand", "brandedit", "brandedit", "product", "productedit",
                                                 "productedit", "productcolour", "producttrash", "category"};
            const QString kind = QString::fromLatin1(admin ? admins[m_rnd.bounded(int(std::size(admins)))]
                                                           : anyone[m_rnd.bounded(int(std::size(anyone)))]);
            const QJsonObject w = operate(d, QStringLiteral("write %1 %2").arg(kind).arg(m_rnd.generate()), QString(),
                                          false, &died);
            if (w.value("ok").toBool()) {
                ++m_count["writes"];
                if (!w.value("entry").toObject().value("authorised").toBool())
                    m_refusedWriters.insert(d.name + '|' + d.user);
            }
        } else if (r < 75) {
            const bool stock = r >= 60 && counts;
            const QString injected = m_rnd.bounded(10) < 3 ? injectFailure(d) : QString();
            operate(d, stock ? QStringLiteral("stock %1").arg(m_rnd.generate()) : QStringLiteral("sync"), injected,
                    false, &died);
            ++m_count[stock ? "stocksteps" : "syncs"];
        } else if (r < 85) {
            static const User *const users[] = {&kDemo, &kDemo, &kKeeper, &kClerk};
            const User &next = *users[m_rnd.bounded(4)];
            logout(d);
            login(d, next);
        } else {
            // Killed part way: a sync, a stock step, a login or a fresh copy.
            int what = m_rnd.bounded(10);
            if (what == 5 && !counts)
                what = 0;
            if (what >= 8 && !syncedFirst(d))
                return;
            if (what == 6 || what == 7)
                logout(d);
            if (what == 9 && m_rnd.bounded(2) == 0) {
                // The address saved in another form: the login copies afresh.
                operate(d, QStringLiteral("readdress"), QString(), false, &died);
                d.user.clear();
                ++m_count["readdresses"];
            } else if (what == 9) {
                // A database older than the server's schema: likewise.
                operate(d, QStringLiteral("oldschema"), QString(), false, &died);
                logout(d);
                ++m_count["oldschemas"];
            }
            const int progressSteps = what == 8 ? 3 : what == 9 ? 80 : 12;
            if (what == 9 && m_rnd.bounded(2) == 0) {
                static const char *const pages[] = {"transponders", "productinstances", "quantitytags", "products"};
                operate(d, QStringLiteral("armpath syncapi/getdata/%1/").arg(pages[m_rnd.bounded(4)]), QString(), false,
                        &died);
            } else {
                operate(d, QStringLiteral("arm %1").arg(1 + m_rnd.bounded(progressSteps)), QString(), false, &died);
            }
            const QString injected = m_rnd.bounded(10) < 2 ? injectFailure(d) : QString();
            if (what < 5) {
                operate(d, QStringLiteral("sync"), injected, true, &died);
            } else if (what == 5) {
                operate(d, QStringLiteral("stock %1").arg(m_rnd.generate()), injected, true, &died);
            } else if (what < 8 || what == 9) {
                login(d, user, injected, true, &died);
            } else {
                operate(d, QStringLiteral("freshcopy"), injected, true, &died);
                ++m_count["freshcopies"];
            }
            if (died) {
                ++m_count["kills"];
                restart(d, user);
            } else {
                ++m_count["killsmissed"];
            }
        }
    }

    // A fresh copy replaces the database: what the user wrote goes up first.
    bool syncedFirst(Device &d)
    {
        bool died = false;
        return operate(d, QStringLiteral("sync"), QString(), false, &died).value("ok").toBool();
    }

    // Every device's users upload what they wrote, then every device syncs
    // until a whole round changes nothing on the server.
    void settle()
    {
        m_server->resetFailures();
        m_history << QStringLiteral("-- settle");
        if (m_demoRevoked)
            setDemoCatalogueRight(true);
        if (m_keeperRevoked)
            setKeeperCountRight(true);
        for (Device *each : everyDevice()) {
            Device &d = *each;
            if ((!d.process || d.process->state() != QProcess::Running) && !startDevice(d)) {
                m_faults << d.name + QStringLiteral(" does not start");
                continue;
            }
            freeDisk(d);
            // Only the administrator works at the warehouse: its devices sync below.
            if (d.location == SoakWrites::movementLocation() && d.user == QLatin1String(kDemo.name))
                continue;
            const QList<const User *> users = d.location == 2 ? QList<const User *>{&kKeeper, &kDemo}
                                                              : QList<const User *>{&kDemo};
            for (const User *u : users) {
                if (!d.user.isEmpty())
                    logout(d);
                login(d, *u);
            }
        }
        // A check left open is completed on the device that scanned it.
        for (int attempt = 0; !m_open.created.isEmpty() && attempt < 3; ++attempt) {
            Device &d = m_checkers[m_open.device];
            completeCheck(d, false, false, 9);
            if (attempt == 2 && !m_open.created.isEmpty()) {
                m_faults << QStringLiteral("the check of %1 could not be completed").arg(m_open.created);
                m_open = {};
            }
        }
        // An area check left open likewise.
        for (int attempt = 0; !m_areaOpen.created.isEmpty() && attempt < 3; ++attempt) {
            Device &d = m_checkers[m_areaOpen.device];
            bool died = false;
            if (!tagReady(d, false))
                continue;
            QString created = m_areaOpen.created;
            const QJsonObject r = operate(d, QStringLiteral("checkdone %1 page area").arg(created.replace(QLatin1Char(' '), QLatin1Char('T'))),
                                          QString(), false, &died);
            if (r.value("ok").toBool() || r.value("nocheck").toBool())
                m_areaOpen = {};
        }
        QByteArray before = SoakCheck::serverDigest("soakserver");
        for (int round = 1;; ++round) {
            bool allSynced = true;
            for (Device *each : everyDevice()) {
                Device &d = *each;
                bool died = false;
                if (d.user.isEmpty() && !login(d, kDemo)) {
                    allSynced = false;
                    continue;
                }
                allSynced = operate(d, QStringLiteral("sync"), QString(), false, &died).value("ok").toBool() && allSynced;
            }
            const QByteArray after = SoakCheck::serverDigest("soakserver");
            if (allSynced && after == before) {
                m_count["settlerounds"] = round;
                return;
            }
            if (round == 6) {
                m_faults << QStringLiteral("the devices never settle: six rounds of syncs still change the server "
                                           "or fail");
                return;
            }
            before = after;
        }
    }

    // A planogram area of the warehouse on the server, empty: its key.
    int newArea()
    {
        if (!m_server->storeExec("INSERT INTO quantities (owner) VALUES ('planogramactual')")
            || !m_server->storeExec("INSERT INTO areas (location_id, title, actualquantity_id) SELECT ?, 'Bay', "
                                    "MAX(quantity_id) FROM quantities",
                                    {SoakWrites::movementLocation()}))
            return 0;
        return m_server->storeRows("SELECT MAX(area_id) FROM areas").value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY(m_program.isValid());
        for (const char *built : {RAVEL_SOAK_DEVICE_BIN, RAVEL_SOAK_DEVICE_LIB}) {
            const QString from = QString::fromUtf8(built);
            QVERIFY2(QFile::copy(from, m_program.filePath(QFileInfo(from).fileName())), built);
        }
    }

    // Each run has its own server, devices and folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<DevServerProcess>();
        m_devices.clear();
        m_checkers.clear();
        m_requests = QJsonArray();
        m_history.clear();
        m_faults.clear();
        m_notes.clear();
        m_count.clear();
        m_refusedWriters.clear();
        m_demoRevoked = false;
        m_rightsChanged = false;
        m_keeperRevoked = false;
        m_keeperChanged = false;
        QVERIFY(m_dir->isValid());
        QVERIFY2(m_server->start(m_dir->path(), {"--demo-products", "30"}),
                 qPrintable(m_server->errorString() + m_server->output()));
        m_proxy = new CuttingProxy;
        m_proxy->moveToThread(&m_proxyThread);
        connect(&m_proxyThread, &QThread::finished, m_proxy, &QObject::deleteLater);
        m_proxyThread.start();
        bool listening = false;
        const quint16 port = quint16(m_server->port());
        QMetaObject::invokeMethod(m_proxy, [this, port, &listening] { listening = m_proxy->listen(port); },
                                  Qt::BlockingQueuedConnection);
        QVERIFY(listening);
        QSqlDatabase server = QSqlDatabase::addDatabase("QSQLITE", "soakserver");
        server.setDatabaseName(m_dir->path() + "/devserver-store/devserver.db");
        server.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000");
        QVERIFY(server.open());
    }

    void cleanup()
    {
        for (Device *each : everyDevice()) {
            Device &d = *each;
            if (d.process && d.process->state() == QProcess::Running) {
                d.process->write("quit\n");
                d.process->waitForFinished(-1);
            }
            delete d.process;
        }
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.startsWith(QLatin1String("soak")))
                QSqlDatabase::removeDatabase(name);
        m_server->stop();
        m_devices.clear();
        m_checkers.clear();
        m_proxyThread.quit();
        m_proxyThread.wait();
        m_proxy = nullptr;
    }

    void noWriteIsLost_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("operations");
        bool ok = false;
        const QByteArray seed = qgetenv("RAVEL_SOAK_SEED");
        const quint32 chosen = seed == "random" ? QRandomGenerator::global()->generate() : seed.toUInt(&ok);
        if (seed == "random" || ok) {
            QTest::addRow("seed %u", chosen) << chosen << 60;
            return;
        }
        for (const CiRun &ci : kCiRuns)
            QTest::addRow("seed %u, %d operations", ci.seed, ci.operations) << ci.seed << ci.operations;
    }

    void noWriteIsLost()
    {
        QFETCH(quint32, seed);
        QFETCH(int, operations);
        m_seed = seed;
        m_rnd.seed(m_seed);
        m_onceRnd.seed(m_seed ^ 0x0ace0ace);
        m_checkRnd.seed(m_seed ^ 0xc4ecc4ec);
        m_open = {};
        m_once.clear();
        m_onceMovements.clear();
        m_tagRnd.seed(m_seed ^ 0x7a9e7a9e);
        m_tags.clear();
        m_tagEvents.clear();
        m_areaSets.clear();
        m_shipments.clear();
        m_tagProducts.clear();
        m_areaOpen = {};
        const int budget = qEnvironmentVariableIsSet("RAVEL_SOAK_OPS") ? qEnvironmentVariableIntValue("RAVEL_SOAK_OPS")
                                                                        : operations;
        m_count["budget"] = budget;
        qInfo().noquote() << "soak:" << seedText();

        // Three devices: one at the first shop, two at the second.
        for (int i = 0; i < 3; ++i) {
            Device d;
            d.name = QStringLiteral("d%1").arg(i + 1);
            d.folder = m_dir->path() + QLatin1Char('/') + d.name;
            d.location = i == 0 ? 1 : 2;
            QVERIFY(QDir().mkpath(d.folder));
            m_devices << d;
        }
        // Two more stand at the warehouse, where its checks are made: a
        // desktop and a handheld that syncs by single messages.
        for (int i = 0; i < 2; ++i) {
            Device d;
            d.name = QStringLiteral("w%1").arg(i + 1);
            d.folder = m_dir->path() + QLatin1Char('/') + d.name;
            d.location = SoakWrites::movementLocation();
            d.single = i == 1;
            QVERIFY(QDir().mkpath(d.folder));
            m_checkers << d;
        }
        // One device or more syncs by single messages, drawn apart from the
        // operations' numbers.
        QRandomGenerator paths(m_seed ^ 0x5157u);
        const int surely = paths.bounded(m_devices.size());
        QStringList singles;
        for (int i = 0; i < m_devices.size(); ++i) {
            m_devices[i].single = i == surely || paths.bounded(4) == 0;
            if (m_devices[i].single)
                singles << m_devices[i].name;
        }
        for (const Device &d : qAsConst(m_checkers))
            if (d.single)
                singles << d.name;
        // The warehouse's units half tagged, as after a stock check.
        QVERIFY(m_server->storeExec("UPDATE quantityproducts SET tagged=total/2, untagged=total-total/2 WHERE total>0 "
                                    "AND quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=?)",
                                    {SoakWrites::movementLocation()}));
        // A planogram area at the warehouse, empty, where its tags are
        // placed and counted.
        QVERIFY(m_server->storeExec("INSERT INTO quantities (owner, created, modified) VALUES ('planogramactual', "
                                    "datetime('now'), datetime('now'))"));
        QVERIFY(m_server->storeExec("INSERT INTO quantities (owner, created, modified) VALUES ('planogramexpected', "
                                    "datetime('now'), datetime('now'))"));
        QVERIFY(m_server->storeExec(
            "INSERT INTO areas (location_id, title, description, actualquantity_id, expectedquantity_id, created, "
            "modified) VALUES (?, 'Goods In Bay', 'Goods in bay display', (SELECT MAX(quantity_id) - 1 FROM "
            "quantities), (SELECT MAX(quantity_id) FROM quantities), datetime('now'), datetime('now'))",
            {SoakWrites::movementLocation()}));
        m_area = m_server->storeRows("SELECT MAX(area_id) FROM areas").value(0).toInt();
        // The tags' products: the catalogue's last two, which the warehouse
        // holds no row of, far from the first products the movements take.
        for (const QString &p : m_server->storeRows(
                 "SELECT product_id FROM products WHERE status=0 AND product_id NOT IN (SELECT qp.product_id FROM "
                 "quantityproducts qp JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=?) ORDER BY "
                 "product_id DESC LIMIT 2",
                 {SoakWrites::movementLocation()}))
            m_tagProducts << p.toInt();
        QVERIFY(m_area > 0 && m_tagProducts.size() == 2);
        m_history << QStringLiteral("-- single messages: %1").arg(singles.join(QStringLiteral(", ")));
        qInfo().noquote() << m_history.last();
        // Each device's clock runs minutes off the true time (up to ten
        // either way), drawn apart from the operations' numbers.
        QRandomGenerator clocks(m_seed ^ 0xC10Cu);
        QStringList offsets;
        for (Device *each : everyDevice()) {
            Device &d = *each;
            d.clockMs = (qint64(clocks.bounded(1201)) - 600) * 1000 + clocks.bounded(1000);
            offsets << QStringLiteral("%1 %2 s").arg(d.name).arg(d.clockMs / 1000.0, 0, 'f', 1);
        }
        m_history << QStringLiteral("-- clocks: %1").arg(offsets.join(QStringLiteral(", ")));
        qInfo().noquote() << m_history.last();
        for (Device *each : everyDevice()) {
            Device &d = *each;
            QVERIFY2(startDevice(d), qPrintable(d.name + " does not start"));
            QVERIFY2(login(d, kDemo), qPrintable(m_history.join('\n')));
            bool died = false;
            QVERIFY2(operate(d, QStringLiteral("place %1").arg(d.location), QString(), false, &died).value("ok").toBool(),
                     qPrintable(m_history.join('\n')));
        }
        // The handheld's settings page: take sold tags off the planograms.
        {
            bool died = false;
            QVERIFY(operate(m_checkers[1], QStringLiteral("setting planogramfromsales 1"), QString(), false, &died)
                        .value("ok")
                        .toBool());
        }

        const SoakCheck::CountStart counts = SoakCheck::countStart("soakserver");
        for (int op = 0; op < budget; ++op)
            randomOperation();
        settle();

        for (Device *each : everyDevice()) {
            Device &d = *each;
            d.process->write("quit\n");
            d.process->waitForFinished(-1);
        }
        SoakCheck::Figures figures;
        QList<QJsonObject> journal;
        for (const Device *d : everyDevice())
            journal << SoakCheck::readJournal(d->folder + "/journal.jsonl");
        m_faults << SoakCheck::checkWrites("soakserver", journal, m_requests, &figures);
        QList<QJsonObject> movements;
        for (const Device *d : everyDevice())
            movements << SoakCheck::readJournal(d->folder + "/movements.jsonl");
        movements << m_onceMovements;
        m_faults << SoakCheck::checkMovements("soakserver", counts, movements, m_requests, &figures, m_tagEvents);
        m_faults << SoakCheck::checkArea("soakserver", m_area, m_tagEvents, m_areaSets, &figures);
        m_faults << checkOnce();
        for (const Device *d : everyDevice()) {
            const QString connection = "soak" + d->name;
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
            db.setDatabaseName(d->folder + "/work/ravel.rvd");
            QVERIFY(db.open());
            m_faults << SoakCheck::compareDevice("soakserver", connection, d->name, &figures);
        }

        const QString summary =
            QStringLiteral("soak %1: %2 operations, %3 committed writes (%4 creates, %5 edits/deletes, %6 its user "
                           "may not make), %7 syncs, %8 stock steps, %9 log-ins, %10 fresh copies (%20 logins after a new address, %21 after a schema change), %11 kills (%12 "
                           "armed kills not reached), %13 injected failures, %14 settle rounds; lost %15, "
                           "duplicated %16, reverted %17, wrong author %18, device rows unlike the server %19, stranded %22, "
                           "lost columns %23; answers cut %24 (armed %25); catalogue right taken %26 times, given back %27; "
                           "%28 key gaps, %29 same-second pairs, %30 downloads failed after a completion, stock right "
                           "taken %31 times, %32 schema changes with unsent work, %33 full disks; single messages on %34; %35 stock "
                           "movements, counts off %36, broken history chains %37 (and %45 in the windows of uploads stopped "
                           "between their count and their lines); %38 actions done on two devices; "
                           "%39 stock checks of the warehouse scanned, %40 completed (%41 tries on the discrepancy page, "
                           "%42 by Update Location), %43 confirmed sets unlike their scan; %44 clock moves")
                .arg(seedText())
                .arg(budget)
                .arg(m_count.value("writes"))
                .arg(figures.creates)
                .arg(figures.edits)
                .arg(figures.refusedWrites)
                .arg(m_count.value("syncs"))
                .arg(m_count.value("stocksteps"))
                .arg(m_count.value("logins"))
                .arg(m_count.value("freshcopies"))
                .arg(m_count.value("kills"))
                .arg(m_count.value("killsmissed"))
                .arg(m_count.value("injected"))
                .arg(m_count.value("settlerounds"))
                .arg(figures.lost)
                .arg(figures.duplicated)
                .arg(figures.reverted)
                .arg(figures.wrongAuthor)
                .arg(figures.deviceDiffs)
                .arg(m_count.value("readdresses"))
                .arg(m_count.value("oldschemas"))
                .arg(figures.stranded)
                .arg(figures.lostColumns)
                .arg(m_proxy->cuts())
                .arg(m_count.value("cutsarmed"))
                .arg(m_count.value("rightsgone"))
                .arg(m_count.value("rightsback"))
                .arg(m_count.value("keygaps"))
                .arg(m_count.value("samesecond"))
                .arg(m_count.value("downloadfails"))
                .arg(m_count.value("keepergone"))
                .arg(m_count.value("oldschemaunsent"))
                .arg(m_count.value("diskfills"))
                .arg(singles.join(QStringLiteral(", ")))
                .arg(figures.movements)
                .arg(figures.countsOff)
                .arg(figures.brokenChains)
                .arg(m_count.value("oncepairs"))
                .arg(m_count.value("checkscans"))
                .arg(figures.checksCompleted)
                .arg(m_count.value("checkspage"))
                .arg(m_count.value("checksupdate"))
                .arg(figures.checkSetsOff)
                .arg(m_count.value("clockmoves"))
                .arg(figures.cutChains);
        qInfo().noquote() << summary;
        qInfo().noquote() << QStringLiteral("stock at the warehouse: %1 movements (first rows of new products among "
                                            "them %2), %3 typed totals")
                                 .arg(m_count.value("movements"))
                                 .arg(m_count.value("first rows"))
                                 .arg(m_count.value("typed totals"));
        qInfo().noquote() << QStringLiteral("tags at the warehouse: %1 made (%2 in the checker), %3 sold on the sales "
                                            "page, %4 on the order page, %5 shipments packed, %6 cancelled; tag rows off "
                                            "%7; the area: %8 typed counts, %9 checks scanned, %10 completion tries, %11 "
                                            "complete, counts off %12")
                                 .arg(m_count.value("tagsmade"))
                                 .arg(figures.tags)
                                 .arg(m_count.value("tagsalespage"))
                                 .arg(m_count.value("tagsalesorder"))
                                 .arg(m_count.value("packings"))
                                 .arg(m_count.value("cancels"))
                                 .arg(figures.tagRowsOff)
                                 .arg(m_count.value("areatyped"))
                                 .arg(m_count.value("areascans"))
                                 .arg(m_count.value("areacompletions"))
                                 .arg(figures.areaChecksCompleted)
                                 .arg(figures.areaCountsOff);
        if (!m_faults.isEmpty()) {
            qInfo().noquote() << "faults:\n" + m_faults.join('\n');
            // The devices' logs, journals and databases stay for a look.
            m_dir->setAutoRemove(false);
            QFile log(m_dir->path() + "/requests.json");
            if (log.open(QIODevice::WriteOnly))
                log.write(QJsonDocument(m_requests).toJson());
            qInfo().noquote() << "kept:" << m_dir->path();
        }
        // Named here too: a long run's log may pass the test's cap on
        // messages before they are listed.
        QVERIFY2(m_faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, %2: %3")
                                                    .arg(m_faults.size())
                                                    .arg(seedText(), m_faults.join(QLatin1String("; ")))));
    }

    // The checker's account of a tag: its acts say where its item is, and
    // its rows on the server must be live there alone. acts: the tag's acts
    // in order; rows: "W" live at the warehouse, "A" live in the area, "S"
    // the tag read sold; off: the tag rows the checker finds off.
    void tagRowsFollowTheItem_data()
    {
        QTest::addColumn<QString>("acts");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("off");
        QTest::newRow("made, live") << "made" << "W" << 0;
        QTest::newRow("made, its row gone") << "made" << "" << 1;
        QTest::newRow("sold, retired") << "made sold" << "S" << 0;
        QTest::newRow("sold, live again") << "made sold" << "WS" << 1;
        QTest::newRow("sold, reading unsold") << "made sold" << "" << 1;
        QTest::newRow("packed, retired") << "made packed" << "" << 0;
        QTest::newRow("packed, live at the sender") << "made packed" << "W" << 1;
        QTest::newRow("packed, sold, the shipment cancelled") << "made packed sold returned" << "S" << 0;
        QTest::newRow("packed, sold, the cancel returning the sold tag") << "made packed sold returned" << "WS" << 1;
        QTest::newRow("packed and cancelled, back") << "made packed returned" << "W" << 0;
        QTest::newRow("packed and cancelled, not back") << "made packed returned" << "" << 1;
        QTest::newRow("sold, then packed where that was not known") << "made sold packed" << "S" << 0;
        QTest::newRow("placed in the area") << "made placed" << "WA" << 0;
        QTest::newRow("placed, its area row gone") << "made placed" << "W" << 1;
        QTest::newRow("sold off the area") << "made placed sold areaout" << "S" << 0;
        QTest::newRow("sold off the area, its area row live") << "made placed sold areaout" << "AS" << 1;
    }

    void tagRowsFollowTheItem()
    {
        QFETCH(QString, acts);
        QFETCH(QString, rows);
        QFETCH(int, off);
        const int warehouse = SoakWrites::movementLocation();
        const int area = newArea();
        QVERIFY(area > 0);
        const int product = m_server->storeRows("SELECT MAX(product_id) FROM products").value(0).toInt();
        const QString epc = QStringLiteral("3E70A4B3990000000000000001");
        QVERIFY(m_server->storeExec("INSERT INTO transponders (epc, status) VALUES (?, ?)",
                                    {epc, rows.contains(QLatin1Char('S')) ? 1 : 0}));
        QVERIFY(m_server->storeExec("INSERT INTO productinstances (product_id, transponder_id) SELECT ?, "
                                    "MAX(transponder_id) FROM transponders",
                                    {product}));
        const struct
        {
            QChar flag;
            const char *set;
        } places[] = {{QLatin1Char('W'), "SELECT quantity_id FROM locations WHERE location_id=?"},
                      {QLatin1Char('A'), "SELECT actualquantity_id FROM areas WHERE area_id=?"}};
        for (const auto &place : places)
            if (rows.contains(place.flag))
                QVERIFY(m_server->storeExec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id) "
                                                           "SELECT (%1), MAX(productinstance_id) FROM productinstances")
                                                .arg(QString::fromLatin1(place.set)),
                                            {place.flag == QLatin1Char('W') ? warehouse : area}));
        QList<QJsonObject> events;
        double t = 1000;
        for (const QString &act : acts.split(QLatin1Char(' ')))
            events << QJsonObject{{"epc", epc}, {"product", product}, {"event", act}, {"device", "w1"}, {"t", t += 1000}};
        SoakCheck::Figures figures;
        const QStringList faults =
            SoakCheck::checkMovements("soakserver", SoakCheck::countStart("soakserver"), {}, QJsonArray(), &figures, events)
            + SoakCheck::checkArea("soakserver", area, events, {}, &figures);
        QVERIFY2(figures.tagRowsOff == off, qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The checker's account of a check's figure beside the tags its scan
    // missed: the units it counted beyond its found tags are those missed
    // tags (the tag products have no other units), so each of them gone
    // since (sold or packed) comes off the figure, as far as the figure
    // holds them; the rest never were in the count. figure: the check's
    // count of the product; found: its live tags in the confirmed set (all
    // still there); fates: each missed tag after the scan, "s" still
    // there, "x" sold, "b" packed. soldFound: the first found tag is sold
    // before them; from a figure of none it is corrected up to it first,
    // so its sale moves nothing.
    void checkFigureHoldsMissedTags_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("fates");
        QTest::addColumn<bool>("soldFound");
        QTest::addColumn<int>("count");
        const QStringList fates{"s s", "s x", "s b", "x x", "x b", "b b"};
        for (int figure = 0; figure <= 3; ++figure) {
            for (int found = 0; found <= 2; ++found) {
                for (const bool soldFound : {false, true}) {
                    if ((found == 2 && !soldFound) || (found == 0 && soldFound))
                        continue;
                    for (const QString &f : fates) {
                        const int gone = f.count(QLatin1Char('x')) + f.count(QLatin1Char('b'));
                        const int held = qMin(gone, qMax(0, figure - found));
                        QTest::newRow(qPrintable(QStringLiteral("figure %1, %2 found%3, missed: %4")
                                                     .arg(figure)
                                                     .arg(found)
                                                     .arg(QLatin1String(soldFound ? ", one sold" : ""), f)))
                            << figure << found << f << soldFound
                            << figure - held - (soldFound && figure > 0 ? 1 : 0);
                    }
                }
            }
        }
    }

    void checkFigureHoldsMissedTags()
    {
        QFETCH(int, figure);
        QFETCH(int, found);
        QFETCH(QString, fates);
        QFETCH(bool, soldFound);
        QFETCH(int, count);
        const int warehouse = SoakWrites::movementLocation();
        const SoakCheck::CountStart start = SoakCheck::countStart("soakserver");
        QVERIFY(m_server->storeExec("INSERT INTO products (title, status) VALUES ('missed', 0)"));
        const int product = m_server->storeRows("SELECT MAX(product_id) FROM products").value(0).toInt();
        QVERIFY(m_server->storeExec("INSERT INTO quantities (owner) VALUES ('scconfirmed')"));
        const qint64 confirmed = m_server->storeRows("SELECT MAX(quantity_id) FROM quantities").value(0).toLongLong();
        QVERIFY(m_server->storeExec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                                    "VALUES (?, ?, 0, ?, ?)",
                                    {confirmed, product, figure, figure}));
        const QString created = QStringLiteral("2030-01-01 00:00:%1").arg(product % 60, 2, 10, QLatin1Char('0'));
        QVERIFY(m_server->storeExec("INSERT INTO stockinventory (location_id, area_id, confirmedquantity_id, status, "
                                    "created) VALUES (?, 0, ?, 8, ?)",
                                    {warehouse, confirmed, created}));
        // The next case's journal does not hold this check.
        const auto uncomplete = qScopeGuard([&] {
            m_server->storeExec("UPDATE stockinventory SET status=1 WHERE confirmedquantity_id=?", {confirmed});
        });
        const double scanned = 5000;
        QList<QJsonObject> events;
        const QStringList missed = fates.split(QLatin1Char(' '));
        for (int i = 0; i < found + missed.size(); ++i) {
            const QString epc = QStringLiteral("3E70A4B398%1%2").arg(product, 8, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'));
            const QString fate = i < found ? QLatin1String(soldFound && i == 0 ? "x" : "s") : missed.at(i - found);
            QVERIFY(m_server->storeExec("INSERT INTO transponders (epc, status) VALUES (?, ?)",
                                        {epc, fate == QLatin1String("x") ? 1 : 0}));
            QVERIFY(m_server->storeExec("INSERT INTO productinstances (product_id, transponder_id, status) SELECT ?, "
                                        "MAX(transponder_id), ? FROM transponders",
                                        {product, fate == QLatin1String("x") ? 1 : 0}));
            if (i < found)
                QVERIFY(m_server->storeExec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT ?, "
                                            "MAX(productinstance_id), 0 FROM productinstances",
                                            {confirmed}));
            if (i < found && fate == QLatin1String("s"))
                QVERIFY(m_server->storeExec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT "
                                            "(SELECT quantity_id FROM locations WHERE location_id=?), "
                                            "MAX(productinstance_id), 0 FROM productinstances",
                                            {warehouse}));
            events << QJsonObject{{"epc", epc}, {"product", product}, {"event", "made"}, {"device", "w1"}, {"t", 1000}};
            if (fate != QLatin1String("s"))
                events << QJsonObject{{"epc", epc},
                                      {"product", product},
                                      {"event", fate == QLatin1String("x") ? "sold" : "packed"},
                                      {"device", "d1"},
                                      {"t", scanned + 1000 + i}};
        }
        QVERIFY(m_server->storeExec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                                    "SELECT quantity_id, ?, 0, ?, ? FROM locations WHERE location_id=?",
                                    {product, count, count, warehouse}));
        const QJsonObject scan{{"device", "w1"}, {"product", product}, {"set", figure}, {"scan", created}, {"t", scanned}};
        SoakCheck::Figures figures;
        const QStringList faults =
            SoakCheck::checkMovements("soakserver", start, {scan}, QJsonArray(), &figures, events);
        const QString mine = QStringLiteral("count of product %1 ").arg(product);
        QStringList off;
        for (const QString &fault : faults)
            if (fault.contains(mine))
                off << fault;
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        QCOMPARE(figures.tagRowsOff, 0);
        QCOMPARE(figures.checkSetsOff, 0);
    }

    // The checker's account of a typed figure of the area beside tags
    // placed before it that its page did not list (their placement not yet
    // heard of on the typing device): the figure holds them as far as it
    // exceeds the listed tags, and then their rows stay live; beyond that
    // the figure never counted them, nor an item that is not there when it
    // is typed (sold or packed since, or left out by an area check scanned
    // after its placement). figure: the typed count; listed: the page's
    // tags; unlisted: tags placed before it it did not list; before: what
    // befell those tags between their placement and the figure; live:
    // whether their rows are live in the area on the server.
    void typedAreaFigureHoldsUnlistedTags_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("unlisted");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("off");
        // Whether the item is in the area when the figure is typed.
        const struct
        {
            const char *acts;
            bool there;
        } befores[] = {{"", true},
                       {"sold", false},
                       {"packed", false},
                       {"packed returned", true},
                       {"missed", false}};
        for (int figure = 0; figure <= 3; ++figure)
            for (int listed = 0; listed <= qMin(1, figure); ++listed)
                for (int unlisted = 1; unlisted <= 2; ++unlisted)
                    for (const auto &before : befores)
                        for (const bool live : {true, false}) {
                            const bool held = before.there && unlisted <= figure - listed;
                            QTest::addRow("figure %d, %d listed, %d unlisted%s%s, their rows %s", figure, listed,
                                          unlisted, *before.acts ? ", then " : "", before.acts,
                                          live ? "live" : "retired")
                                << figure << listed << unlisted << QString::fromLatin1(before.acts) << live
                                << (live == held ? 0 : unlisted);
                        }
    }

    void typedAreaFigureHoldsUnlistedTags()
    {
        QFETCH(int, figure);
        QFETCH(int, listed);
        QFETCH(int, unlisted);
        QFETCH(QString, before);
        QFETCH(bool, live);
        QFETCH(int, off);
        const int area = newArea();
        QVERIFY(area > 0);
        const qint64 set = m_server->storeRows("SELECT actualquantity_id FROM areas WHERE area_id=?", {area})
                               .value(0)
                               .toLongLong();
        QVERIFY(m_server->storeExec("INSERT INTO products (title, status) VALUES ('typed', 0)"));
        const int product = m_server->storeRows("SELECT MAX(product_id) FROM products").value(0).toInt();
        QVERIFY(m_server->storeExec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
                                    "VALUES (?, ?, 0, ?, ?)",
                                    {set, product, figure, figure}));
        QList<QJsonObject> events;
        QJsonArray page;
        const bool sold = before == QLatin1String("sold");
        for (int i = 0; i < listed + unlisted; ++i) {
            const QString epc = QStringLiteral("3E70A4B397%1%2").arg(product, 8, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'));
            const int state = i >= listed && sold ? 1 : 0;
            QVERIFY(m_server->storeExec("INSERT INTO transponders (epc, status) VALUES (?, ?)", {epc, state}));
            QVERIFY(m_server->storeExec("INSERT INTO productinstances (product_id, transponder_id, status) SELECT ?, "
                                        "MAX(transponder_id), ? FROM transponders",
                                        {product, state}));
            QVERIFY(m_server->storeExec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT ?, "
                                        "MAX(productinstance_id), ? FROM productinstances",
                                        {set, i < listed || live ? 0 : 1}));
            if (i < listed)
                page.append(epc);
            events << QJsonObject{{"epc", epc}, {"product", product}, {"event", "made"}, {"device", "w2"}, {"t", 1000}}
                   << QJsonObject{{"epc", epc}, {"product", product}, {"event", "placed"}, {"device", "w2"}, {"t", 1000}};
            if (i < listed || before == QLatin1String("missed"))
                continue;
            double t = 2000;
            for (const QString &act : before.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                events << QJsonObject{{"epc", epc}, {"product", product}, {"event", act}, {"device", "d1"}, {"t", t += 500}};
        }
        QList<QJsonObject> sets;
        if (before == QLatin1String("missed")) {
            // An area check scanned after the placements, on a device that
            // did not know them: its confirmed set holds none of them.
            QVERIFY(m_server->storeExec("INSERT INTO quantities (owner) VALUES ('scconfirmed')"));
            const qint64 confirmed = m_server->storeRows("SELECT MAX(quantity_id) FROM quantities").value(0).toLongLong();
            const QString created = QStringLiteral("2030-01-02 00:00:%1").arg(area % 60, 2, 10, QLatin1Char('0'));
            QVERIFY(m_server->storeExec("INSERT INTO stockinventory (location_id, area_id, confirmedquantity_id, status, "
                                        "created) VALUES (?, ?, ?, 8, ?)",
                                        {SoakWrites::movementLocation(), area, confirmed, created}));
            sets << QJsonObject{{"kind", "scan"}, {"created", created}, {"t", 2500}};
        }
        sets << QJsonObject{{"kind", "typed"}, {"product", product}, {"set", figure}, {"t", 5000}, {"found", page}};
        SoakCheck::Figures figures;
        const QStringList faults = SoakCheck::checkArea("soakserver", area, events, sets, &figures);
        QVERIFY2(figures.tagRowsOff == off, qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY2(figures.areaCountsOff == 0, qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The oracle's excuse for an upload stopped between its count page and
    // its lines covers that window's two breaks alone. requests: "D#" device
    // D's upload sends the page of the product's count and stops; "D$" that
    // upload completes; "D:o>n" device D stores a line of the product from
    // o to n (from its start) in an upload of its own. The server holds the
    // lines in that order, and the count where the last ends.
    void cutUploadExcusesOnlyItsWindow_data()
    {
        QTest::addColumn<QString>("requests");
        QTest::addColumn<int>("broken");
        QTest::addColumn<int>("cut");
        QTest::newRow("another device's line in the window, then the late line")
            << "2# 3:-1>0 2:1>0" << 0 << 2;
        QTest::newRow("another device's break after the late line") << "2# 3:-1>0 2:1>0 3:5>6" << 1 << 2;
        QTest::newRow("a break by another amount in the window") << "2# 3:1>2 2:2>1" << 1 << 0;
        QTest::newRow("a second break in the window") << "2# 3:-1>0 3:4>5 2:6>5" << 1 << 2;
        QTest::newRow("a later break of the stopped device") << "2# 3:-1>0 2:1>0 2:3>2" << 1 << 2;
        QTest::newRow("the upload completed") << "2# 2$ 3:-1>0 2:1>0" << 2 << 0;
    }

    void cutUploadExcusesOnlyItsWindow()
    {
        QFETCH(QString, requests);
        QFETCH(int, broken);
        QFETCH(int, cut);
        const int warehouse = SoakWrites::movementLocation();
        const qint64 set = m_server->storeRows("SELECT quantity_id FROM locations WHERE location_id=?", {warehouse})
                               .value(0)
                               .toLongLong();
        const QStringList held = m_server
                                     ->storeRows("SELECT product_id||','||total FROM quantityproducts WHERE "
                                                 "quantity_id=? AND total>0 ORDER BY product_id LIMIT 1",
                                                 {set})
                                     .value(0)
                                     .split(QLatin1Char(','));
        QCOMPARE(held.size(), 2);
        const int product = held.at(0).toInt();
        const int start = held.at(1).toInt();
        const SoakCheck::CountStart counts = SoakCheck::countStart("soakserver");
        QJsonArray log;
        int at = start;
        int key = 0;
        for (const QString &step : requests.split(QLatin1Char(' '))) {
            const qint64 device = step.left(1).toLongLong();
            const QString stopped = QStringLiteral("syncapi/syncupload/%1").arg(900 + device);
            if (step.endsWith(QLatin1Char('#'))) {
                const QJsonObject row{{"quantity_id", set}, {"product_id", product}};
                log.append(QJsonObject{{"path", stopped},
                                       {"outcome", "syncuploaddata"},
                                       {"message", QJsonObject{{"device_id", device},
                                                               {"syncdata", QJsonObject{{"quantityproducts",
                                                                                         QJsonArray{row}}}}}}});
                continue;
            }
            if (step.endsWith(QLatin1Char('$'))) {
                log.append(QJsonObject{{"path", QStringLiteral("syncapi/synccomplete/%1").arg(900 + device)},
                                       {"outcome", "syncuploadcomplete"},
                                       {"message", QJsonObject{{"device_id", device}}}});
                continue;
            }
            const QStringList figures = step.mid(2).split(QLatin1Char('>'));
            QCOMPARE(figures.size(), 2);
            const int from = start + figures.at(0).toInt();
            at = start + figures.at(1).toInt();
            QVERIFY(m_server->storeExec("INSERT INTO locationhistory (location_id, old_quantity, new_quantity, "
                                        "variance) VALUES (?, ?, ?, ?)",
                                        {warehouse, from, at, at - from}));
            QVERIFY(m_server->storeExec("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, "
                                        "old_quantity, new_quantity, variance) SELECT MAX(locationhistory_id), ?, ?, "
                                        "?, ? FROM locationhistory",
                                        {product, from, at, at - from}));
            ++key;
            const QJsonObject entry{{"locationhistory_id", key}, {"location_id", warehouse}};
            const QJsonObject line{{"locationhistoryproduct_id", key}, {"locationhistory_id", key},
                                   {"product_id", product},        {"old_quantity", from},
                                   {"new_quantity", at}};
            const QString upload = QString::number(1000 + key);
            log.append(QJsonObject{
                {"path", QStringLiteral("syncapi/syncupload/") + upload},
                {"outcome", "syncuploaddata"},
                {"message", QJsonObject{{"device_id", device},
                                        {"syncdata", QJsonObject{{"locationhistory", QJsonArray{entry}},
                                                                 {"locationhistoryproducts", QJsonArray{line}}}}}}});
            log.append(QJsonObject{{"path", QStringLiteral("syncapi/synccomplete/") + upload},
                                   {"outcome", "syncuploadcomplete"},
                                   {"message", QJsonObject{{"device_id", device}}}});
        }
        QVERIFY(m_server->storeExec("UPDATE quantityproducts SET total=?, untagged=?-tagged WHERE quantity_id=? AND "
                                    "product_id=?",
                                    {at, at, set, product}));
        const QJsonObject moved{{"device", "d1"}, {"product", product}, {"moved", at - start}, {"t", 1.0}};
        SoakCheck::Figures figures;
        const QStringList faults = SoakCheck::checkMovements("soakserver", counts, {moved}, log, &figures);
        QVERIFY2(figures.brokenChains == broken && figures.cutChains == cut,
                 qPrintable(QStringLiteral("broken %1, apart %2: %3")
                                .arg(figures.brokenChains)
                                .arg(figures.cutChains)
                                .arg(faults.join(QStringLiteral("; ")))));
        QCOMPARE(figures.countsOff, 0);
    }
};

RAVEL_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
