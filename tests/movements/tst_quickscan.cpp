// Quick scans on the server's REST interface: the requests' shapes against
// a scripted peer, the reply outcomes, and round trips with the local
// server, including a refused call's token refresh and its bound.

#include "app/appsettings.h"
#include "app/core/credentialstore.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "models/movements/quickscanmodels.h"
#include "models/stock/productquantitytablemodel.h"
#include "tests/common/devserverprocess.h"
#include "tests/common/logcapture.h"
#include "tests/common/scriptedserver.h"
#include "tests/common/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <mutex>

namespace {

// A request copied out of the HTTP layer, so a test can look at it after the handler has returned.
// The query field holds only the parameter names, each followed by a comma, while params maps
// names to decoded values and keeps one value per name.
struct Seen
{
    std::string method, path, query, authorization, contentType;
    QJsonObject body;
    QMap<QString, QString> params;
};

// A peer that records each request and answers with a scripted body.
class Peer
{
public:
    // The handler runs on a thread of the HTTP server while the test runs on its own, so
    // everything the two share is guarded by m_mutex.
    Peer()
    {
        m_server.on(R"(/api/.*)", [this](const httplib::Request &req, httplib::Response &res) {
            // Held until the handler returns, including while m_answer runs. A function passed to
            // answerWith() must therefore not call answer(), answerWith() or take(), because the
            // mutex is not recursive.
            std::lock_guard<std::mutex> lock(m_mutex);
            Seen seen;
            seen.method = req.method;
            seen.path = req.path;
            seen.authorization = req.get_header_value("Authorization");
            seen.contentType = req.get_header_value("Content-Type");
            // A body that is missing or is not a JSON object becomes an empty object, so a GET is
            // recorded with no body keys.
            seen.body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            for (const auto &p : req.params)
                seen.params.insert(QString::fromStdString(p.first), QString::fromStdString(p.second));
            // The parameters are held in a container ordered by name, so the result does not
            // depend on the order in which the client sent them. A name sent twice appears twice
            // here.
            std::string order;
            for (const auto &p : req.params)
                order += p.first + ",";
            seen.query = order;
            m_seen.push_back(seen);
            // A function set by answerWith() takes precedence over the fixed body.
            const QByteArray answer = m_answer ? m_answer(req) : m_body;
            res.status = m_status;
            res.set_content(answer.toStdString(), "application/json");
        });
    }
    bool start() { return m_server.start() > 0; }
    QString baseUrl() const { return m_server.baseUrl(); }
    // Stays in force for every later request, not only the next one. The function has to be
    // cleared, or it would go on overriding the new body.
    void answer(const QByteArray &body, int status = 200)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_body = body;
        m_status = status;
        m_answer = nullptr;
    }
    // Puts the status back to 200, so that an error status from an earlier answer() does not carry
    // over.
    void answerWith(std::function<QByteArray(const httplib::Request &)> f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(f);
        m_status = 200;
    }
    // Swapping empties the record as well as returning it. Tests call this before the step under
    // test to drop earlier requests, and afterwards to count what that step sent.
    std::vector<Seen> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> out;
        out.swap(m_seen);
        return out;
    }

private:
    ScriptedServer m_server;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    QByteArray m_body = "{\"result\":\"success\"}";
    int m_status = 200;
    std::function<QByteArray(const httplib::Request &)> m_answer;
};

// Runs the event loop until the model leaves Loading, and returns false after 20 seconds. A model
// that is not loading returns true at once, so this only waits for a reply if the call before it
// has already switched the status to Loading.
template <typename Model>
bool settled(Model &model)
{
    return QTest::qWaitFor([&] { return model.status() != Model::Loading; }, 20000);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the later ones depend on that. The
// first part talks to the scripted peer. From startServer() on, the tests use the local server,
// and roundTrip() leaves behind the access token that the tests after it start with.
class TestQuickScan : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions, so its scripted answer and any requests not yet taken carry
    // over from one to the next.
    Peer m_peer;
    DevServerProcess m_server;
    QTemporaryDir m_dir;

    // The base URL is a stored setting shared by the whole process, so each test selects its
    // server before its models send anything.
    void usePeer() { SettingsStore::write("ravelurl", m_peer.baseUrl()); }
    void useServer() { SettingsStore::write("ravelurl", m_server.baseUrl()); }

private slots:
    void initTestCase()
    {
        // The expected hours in listReplies() are Amsterdam local time. tzset() makes the C
        // library take up the changed variable.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        // The process id in the service name keeps this run's entries apart from those of other
        // runs. It has to be set before the first credential is read or written.
        CredentialStore::setService(QStringLiteral("RavelTest-quickscan-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(m_peer.start());
        QVERIFY(TestEnv::createDatabase());
    }

    void cleanupTestCase()
    {
        // Runs even when tests have failed, so the entries of this run's service name do not stay
        // in the store.
        CredentialStore::remove("ravelapi/access_token");
        CredentialStore::remove("password");
    }

    void requestShapes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        // Listed in alphabetical order, because the test compares them with the sorted keys of the
        // recorded body.
        QTest::addColumn<QStringList>("bodyKeys");
        QTest::newRow("submit") << "submit" << QByteArray("POST") << QByteArray("/api/quickscan") << QStringList{"data"};
        QTest::newRow("submit and e-mail") << "submitEmail" << QByteArray("POST") << QByteArray("/api/quickscan/email")
                                            << QStringList{"data", "exportemail", "exportfilter"};
        QTest::newRow("list") << "list" << QByteArray("GET") << QByteArray("/api/quickscans") << QStringList{};
        QTest::newRow("load") << "load" << QByteArray("GET") << QByteArray("/api/quickscan/7") << QStringList{};
        QTest::newRow("e-mail saved scan") << "loadEmail" << QByteArray("POST") << QByteArray("/api/quickscan/7/email")
                                            << QStringList{"exportemail", "exportfilter"};
    }

    void requestShapes()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, bodyKeys);
        usePeer();
        QVERIFY(CredentialStore::write("ravelapi/access_token", "tok-123"));
        if (!CredentialStore::available())
            QSKIP("no credential store on this session");
        // A load reply naming the asked scan, so that nothing is followed.
        m_peer.answer("{\"result\":\"success\",\"data\":{\"quickscan_id\":\"7\",\"products\":[]}}");
        // Drops requests recorded by earlier tests, so the count of one below covers this call
        // alone.
        m_peer.take();

        // All three models are built and filled in for every row, but just one of them is called.
        // The single recorded request therefore also shows that the setters send nothing by
        // themselves.
        QuickScanSubmitModel submit;
        QuickScansTableModel list;
        QuickScanModel scan;
        submit.setProducts({QVariantMap{{"product_id", 3}, {"quantity", 2}}});
        submit.setEpcs({"E1", "E2"});
        submit.setNote("front window");
        submit.setExportemail("someone@example.com");
        submit.setExportfilter("{\"brand\":[1]}");
        scan.setExportemail("someone@example.com");
        if (call == "submit")
            submit.submit();
        else if (call == "submitEmail")
            submit.email();
        else if (call == "list")
            list.load(4);
        else if (call == "load")
            scan.load(7);
        else
            scan.load(7, true);
        // The two models that were not called are not loading, so in effect this waits for the one
        // that was.
        QTRY_VERIFY_WITH_TIMEOUT(submit.status() != QuickScanSubmitModel::Loading
                                     && list.status() != QuickScansTableModel::Loading
                                     && scan.status() != QuickScanModel::Loading, 20000);

        const std::vector<Seen> seen = m_peer.take();
        QCOMPARE(int(seen.size()), 1);
        QCOMPARE(QByteArray::fromStdString(seen[0].method), method);
        QCOMPARE(QByteArray::fromStdString(seen[0].path), path);
        QCOMPARE(QString::fromStdString(seen[0].authorization), QString("Bearer tok-123"));
        // Checked for the GET rows as well, which carry the same content type although they have
        // no body.
        QCOMPARE(QString::fromStdString(seen[0].contentType), QString("application/json"));
        QStringList keys = seen[0].body.keys();
        keys.sort();
        QCOMPARE(keys, bodyKeys);
        if (bodyKeys.contains("data")) {
            const QJsonObject data = seen[0].body.value("data").toObject();
            QCOMPARE(data.value("products").toArray().at(0).toObject().value("quantity").toInt(), 2);
            QCOMPARE(data.value("epcs").toArray().size(), 2);
            QCOMPARE(data.value("note").toString(), QString("front window"));
            // The location must be sent as a JSON number; a numeric string would fail here.
            QVERIFY(data.value("location_id").isDouble());
        }
        if (bodyKeys.contains("exportemail"))
            QCOMPARE(seen[0].body.value("exportemail").toString(), QString("someone@example.com"));
        if (call == "list")
            QCOMPARE(seen[0].params.value("location_id"), QString("4"));
    }

    void missingTokenSendsBareBearer()
    {
        usePeer();
        // Earlier rows stored a token, which would otherwise be sent.
        CredentialStore::remove("ravelapi/access_token");
        m_peer.answer("{\"result\":\"success\",\"data\":{\"quickscan_id\":\"1\",\"products\":[]}}");
        m_peer.take();
        QuickScanModel scan;
        scan.load(1);
        QVERIFY(settled(scan));
        const auto seen = m_peer.take();
        QCOMPARE(int(seen.size()), 1);
        // The peer's HTTP layer trims the trailing space of a header value.
        QCOMPARE(QString::fromStdString(seen[0].authorization), QString("Bearer"));
        // Looks at the request before it is sent, the only place where the space after "Bearer"
        // can still be seen.
        QCOMPARE(QuickScanApi::request("api/quickscans").rawHeader("Authorization"), QByteArray("Bearer "));
    }

    void listQueryItems_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("names");
        // An offset of 0 and an empty search text are left out of the query, while the location is
        // sent in every row.
        QTest::newRow("defaults") << "" << 10 << 0 << "limit,location_id,";
        // A limit of 0 means that no limit parameter is sent, not that zero rows are asked for.
        QTest::newRow("no limit") << "" << 0 << 0 << "location_id,";
        QTest::newRow("all items") << "shelf" << 5 << 20 << "limit,location_id,offset,search,";
        // Delimiters in the search text stay inside its value.
        QTest::newRow("delimiters") << "a&limit=1+b #c" << 10 << 0 << "limit,location_id,search,";
    }

    void listQueryItems()
    {
        QFETCH(QString, search);
        QFETCH(int, limit);
        QFETCH(int, offset);
        QFETCH(QString, names);
        usePeer();
        m_peer.answer("{\"result\":\"success\",\"recordsTotal\":0,\"data\":[]}");
        QuickScansTableModel list;
        list.setLimit(limit);
        list.setOffset(offset);
        list.setSearchstring(search); // resets the offset and reloads when it changes
        // With an empty search text nothing changed and nothing was sent, so this returns at once.
        // Otherwise it waits for the reload that the setter started.
        QVERIFY(settled(list));
        // Needed again because a changed search text has set the offset back to 0. Without it the
        // "all items" row would send no offset.
        list.setOffset(offset);
        // Removes the request made by the search text change, leaving only the one from load() to
        // be checked.
        m_peer.take();
        list.load(2);
        QVERIFY(settled(list));
        const auto seen = m_peer.take();
        QCOMPARE(int(seen.size()), 1);
        QCOMPARE(QString::fromStdString(seen[0].query), names); // the peer lists them sorted by name
        // If the ampersand were sent unencoded, the names would list limit twice and the search
        // value would end at "a". An unencoded plus sign would come back as a space.
        if (!search.isEmpty())
            QCOMPARE(seen[0].params.value("search"), search);
        if (limit)
            QCOMPARE(seen[0].params.value("limit"), QString::number(limit));
    }

    void searchResetsOffsetAndReloads()
    {
        usePeer();
        m_peer.answer("{\"result\":\"success\",\"recordsTotal\":0,\"data\":[]}");
        QuickScansTableModel list;
        list.setOffset(30);
        m_peer.take();
        // Created after the offset was set to 30, so the one change it sees is the return to 0.
        QSignalSpy offsets(&list, &QuickScansTableModel::offsetChanged);
        list.setSearchstring("x");
        QCOMPARE(offsets.count(), 1);
        QCOMPARE(offsets.at(0).at(0).toInt(), 0);
        QVERIFY(settled(list));
        QCOMPARE(int(m_peer.take().size()), 1);
        list.setSearchstring("x"); // same text: nothing sent
        list.setLimit(3);          // takes effect at the next reload only
        // the next reload is the only request after the first
        list.reload();
        QVERIFY(settled(list));
        const auto seen = m_peer.take();
        // Also shows that neither the repeated search text nor the new limit sent a request of its
        // own, since nothing was taken since the first reload.
        QCOMPARE(int(seen.size()), 1);
        QCOMPARE(seen[0].params.value("limit"), QString("3"));
    }

    void submitOutcomes_data()
    {
        // With email set, a failure is reported by emailFailed in place of saveFailed, so those
        // rows have no reason text. The httpStatus column is what the peer answers with, and
        // status is the state the model must end in.
        QTest::addColumn<bool>("email");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("reason"); // what saveFailed's message says
        const int ready = QuickScanSubmitModel::Ready, error = QuickScanSubmitModel::Error;
        QTest::newRow("not json") << false << QByteArray("{oops") << 200 << error << "saveFailed" << "could not be read";
        QTest::newRow("blank") << false << QByteArray("") << 200 << error << "saveFailed" << "could not be read";
        QTest::newRow("empty object") << false << QByteArray("{}") << 200 << error << "saveFailed" << "no result";
        QTest::newRow("no result") << false << QByteArray("{\"data\":1}") << 200 << error << "saveFailed" << "no result";
        QTest::newRow("unexpected result") << false << QByteArray("{\"result\":\"maybe\"}") << 200 << error
                                           << "saveFailed" << "unknown result";
        // The same body with status 200 is reported as having no result, so the HTTP status has to
        // be judged before the body.
        QTest::newRow("server error") << false << QByteArray("{}") << 500 << error << "saveFailed"
                                      << "could not be reached or answered with an error";
        // The peer answers every path under /api/ with 403, including the request for a new token,
        // so the refresh fails and the submission ends there.
        QTest::newRow("refused, no new token") << false << QByteArray("{}") << 403 << error << "saveFailed"
                                               << "no new access token";
        QTest::newRow("saved") << false << QByteArray("{\"result\":\"success\"}") << 200 << ready << "saveSuccessful" << "";
        QTest::newRow("not saved") << false << QByteArray("{\"result\":\"error\"}") << 200 << error << "saveFailed"
                                   << "did not save it";
        QTest::newRow("e-mailed") << true << QByteArray("{\"result\":\"success\"}") << 200 << ready << "emailSent" << "";
        QTest::newRow("not e-mailed") << true << QByteArray("{\"result\":\"error\"}") << 200 << error << "emailFailed" << "";
        QTest::newRow("e-mail, server error") << true << QByteArray("{}") << 500 << error << "emailFailed" << "";
    }

    void submitOutcomes()
    {
        QFETCH(bool, email);
        QFETCH(QByteArray, reply);
        QFETCH(int, httpStatus);
        QFETCH(int, status);
        QFETCH(QString, signal);
        QFETCH(QString, reason);
        usePeer();
        m_peer.answer(reply, httpStatus);
        QuickScanSubmitModel model;
        QSignalSpy saved(&model, &QuickScanSubmitModel::saveSuccessful);
        QSignalSpy failed(&model, &QuickScanSubmitModel::saveFailed);
        QSignalSpy sent(&model, &QuickScanSubmitModel::emailSent);
        QSignalSpy notSent(&model, &QuickScanSubmitModel::emailFailed);
        model.submit(email);
        // The status has to change before submit() returns, or settled() would see the old status
        // and not wait.
        QCOMPARE(model.status(), QuickScanSubmitModel::Loading);
        QVERIFY(settled(model));
        QCOMPARE(int(model.status()), status);
        // Across the four counts exactly one signal is expected, emitted once, so a reply that
        // reported two outcomes would fail.
        QCOMPARE(saved.count(), signal == "saveSuccessful" ? 1 : 0);
        QCOMPARE(failed.count(), signal == "saveFailed" ? 1 : 0);
        if (failed.count()) {
            const QString message = failed.at(0).at(0).toString();
            // The message opens with a general sentence for the user and also contains the
            // specific cause, which tells apart failures that share the same status and signal.
            QVERIFY2(message.startsWith("The quick scan could not be saved.") && message.contains(reason),
                     qPrintable(message));
        }
        QCOMPARE(sent.count(), signal == "emailSent" ? 1 : 0);
        QCOMPARE(notSent.count(), signal == "emailFailed" ? 1 : 0);
    }

    void savedScanEmailErrorEndsReady()
    {
        usePeer();
        m_peer.answer("{\"result\":\"error\"}");
        QuickScanModel model;
        QSignalSpy notSent(&model, &QuickScanModel::emailFailed);
        model.load(5, true);
        QVERIFY(settled(model));
        // The scan itself is already stored, so a failed e-mail is reported by the signal alone.
        // The submit model, given the same reply, ends in Error.
        QCOMPARE(model.status(), QuickScanModel::Ready);
        QCOMPARE(notSent.count(), 1);
    }

    void listReplies()
    {
        usePeer();
        m_peer.answer("{\"result\":\"success\",\"recordsTotal\":12,\"data\":[{\"quickscan_id\":9,\"location_id\":2,"
                      "\"note\":\"n\",\"tags\":4,\"products\":1,\"created\":\"2026-01-10 10:00:00\","
                      "\"modified\":\"2026-07-10T10:00:00\",\"createdby\":\"ann\",\"modifiedby\":3,\"status\":0},7]}");
        QuickScansTableModel list;
        list.load(2);
        QVERIFY(settled(list));
        QCOMPARE(list.status(), QuickScansTableModel::Ready);
        // Taken from the reply's recordsTotal and not from the number of rows, which is 2 here.
        QCOMPARE(list.recordsTotal(), 12);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.columnCount(), 10);
        const QModelIndex first = list.index(0, 0);
        // Roles are given by number, counting from Qt::UserRole + 1 = 257, so adding a role in the
        // middle of the model's list would shift the ones checked here.
        QCOMPARE(list.data(first, 257).toInt(), 9);
        QCOMPARE(list.data(first, 266).toString(), QString("ann"));
        QVERIFY(!list.data(first, 262).isValid());
        // 10:00 UTC is 11:00 in winter and 12:00 in summer in Amsterdam.
        QCOMPARE(list.data(first, 265).toDateTime().toString("hh:mm"), QString("11:00"));
        // The two timestamps are written differently, one with a space and one with a T between
        // date and time. Both must be read as UTC.
        QCOMPARE(list.data(first, 267).toDateTime().toString("hh:mm"), QString("12:00"));
        // An element that is not an object is a row of empty values.
        QVERIFY(!list.data(list.index(1, 0), 257).isValid());
        // A row past the end gives an empty map.
        QVERIFY(list.get(5).isEmpty());

        // An error leaves no rows and keeps the count.
        m_peer.answer("{\"result\":\"error\",\"recordsTotal\":0}");
        list.reload();
        QVERIFY(settled(list));
        QCOMPARE(list.status(), QuickScansTableModel::Ready);
        QCOMPARE(list.rowCount(), 0);
        // The error reply carries a recordsTotal of 0, so 12 shows that the count is taken over
        // from successful replies only.
        QCOMPARE(list.recordsTotal(), 12);

        // A body that does not parse counts as an empty object.
        m_peer.answer("not json");
        list.reload();
        QVERIFY(settled(list));
        // The list ends in Ready even for an unreadable body, where the submit model reports an
        // error.
        QCOMPARE(list.status(), QuickScansTableModel::Ready);
        QCOMPARE(list.rowCount(), 0);
    }

    void differingIdIsFollowedOnce()
    {
        usePeer();
        // Every scan names the next one: the model follows one hop only.
        m_peer.answerWith([](const httplib::Request &req) {
            // The last part of the path is the scan asked for: for /api/quickscan/1 this is 1, and
            // the reply then names scan 2.
            const int id = QString::fromStdString(req.path).section('/', -1).toInt();
            return QJsonDocument(QJsonObject{{"result", "success"},
                                             {"data", QJsonObject{{"quickscan_id", QString::number(id + 1)},
                                                                  {"location_id", "3"},
                                                                  {"products", QJsonArray{}}}}})
                .toJson();
        });
        m_peer.take();
        QuickScanModel model;
        QSignalSpy ids(&model, &QuickScanModel::quickscan_idChanged);
        // Setting the id starts the load; no separate load() call is needed.
        model.setQuickscan_id(1);
        QVERIFY(settled(model)); // a followed load keeps the model loading
        const auto seen = m_peer.take();
        // One request for scan 1 and one for scan 2, which the first reply named. The second reply
        // names scan 3, and that one must not be requested.
        QCOMPARE(int(seen.size()), 2);
        QCOMPARE(QString::fromStdString(seen[1].path), QString("/api/quickscan/2"));
        QCOMPARE(model.status(), QuickScanModel::Ready);
        // The reply holds the location as the string "3", which the model turns into a number.
        QCOMPARE(model.location_id(), 3);
        QVERIFY(ids.count() >= 2);

        // A reply naming the asked scan is not followed at all.
        m_peer.answer("{\"result\":\"success\",\"data\":{\"quickscan_id\":\"8\",\"location_id\":\"3\",\"products\":[]}}");
        model.load(8);
        QVERIFY(settled(model));
        QCOMPARE(int(m_peer.take().size()), 1);
        QCOMPARE(model.quickscan_id(), 8);
    }

    // ---- against the local server ----

    void startServer()
    {
        // A skip ends only this function. The tests below check isRunning() for themselves and
        // skip in turn.
        if (!DevServerProcess::available())
            QSKIP("local server not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
        // The user name goes to the settings and the password to the credential store. Both have
        // to be in place before the first refused call, which logs in to get a token.
        SettingsStore::write("username", DevServerProcess::AdminUser);
        QVERIFY(CredentialStore::write("password", DevServerProcess::AdminPassword));
        if (!CredentialStore::available())
            QSKIP("no credential store on this session");
        // Removes the token left over from the peer tests, so that roundTrip() really starts
        // without one.
        CredentialStore::remove("ravelapi/access_token");
    }

    void roundTrip()
    {
        if (!m_server.isRunning())
            QSKIP("local server not running");
        useServer();
        // No token yet: the first refusal fetches one and the call is resent.
        QuickScanSubmitModel submit;
        QSignalSpy saved(&submit, &QuickScanSubmitModel::saveSuccessful);
        QSignalSpy sent(&submit, &QuickScanSubmitModel::emailSent);
        submit.setProducts({QVariantMap{{"product_id", 1}, {"quantity", 3}}});
        submit.setEpcs({"AA01", "AA02", "AA03"});
        submit.setNote("round trip");
        submit.setExportemail("clerk@example.com");
        // Starts before the first call, so the messages logged during the token refresh are
        // checked too.
        LogCapture log;
        submit.email();
        QVERIFY(settled(submit));
        // A refused e-mail call is resent as a plain submission.
        QCOMPARE(submit.status(), QuickScanSubmitModel::Ready);
        // Although email() was called, the outcome is a saved scan and not a sent e-mail.
        QCOMPARE(saved.count(), 1);
        QVERIFY(!CredentialStore::read("ravelapi/access_token").isEmpty());

        // A token is stored by now, so this call is not refused and goes through as an e-mail
        // call.
        submit.email();
        QVERIFY(settled(submit));
        QCOMPARE(sent.count(), 1);
        // One message for two calls: the first call was resent without its e-mail part and sent
        // none.
        QCOMPARE(m_server.outbox().size(), 1);
        const QString token = CredentialStore::read("ravelapi/access_token");
        const QStringList lines = log.messages();
        // Without this check the loop below would pass on an empty log without having checked
        // anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains("clerk@example.com"), qPrintable(line));
            QVERIFY2(!line.contains(DevServerProcess::AdminPassword + QString("&")), qPrintable(line));
        }

        QuickScansTableModel list;
        list.setSearchstring("round");
        QVERIFY(settled(list));
        QCOMPARE(list.status(), QuickScansTableModel::Ready);
        // Each of the two email() calls stored a scan with the note "round trip", and the search
        // text "round" matches both.
        QCOMPARE(list.recordsTotal(), 2);
        // The three EPCs that were submitted.
        QCOMPARE(list.get(0).value("tags").toInt(), 3);
        const int id = list.get(0).value("quickscan_id").toInt();
        QVERIFY(id > 0);

        QuickScanModel scan;
        scan.setQuickscan_id(id);
        QVERIFY(settled(scan));
        QCOMPARE(scan.status(), QuickScanModel::Ready);
        QCOMPARE(scan.products()->rowCount(), 1);
        // Looks the quantity up by product id: 3 pieces of product 1, as submitted.
        QCOMPARE(scan.products()->getQuantity(1), 3);
        // The test set no location on the submit model, so the scan must have been stored under
        // the session's current one.
        QCOMPARE(scan.location_id(), SessionState::locationId());
    }

    void refusalResendBound_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("expectedSends");
        QTest::addColumn<bool>("ready");
        QTest::newRow("one refusal") << 1 << 2 << true;
        QTest::newRow("refusals up to the bound") << QuickScanApi::kMaxResends << QuickScanApi::kMaxResends + 1 << true;
        // A count of -1 refuses every call until resetFailures(). The model gives up after the
        // first send and kMaxResends resends, which is where the + 1 comes from.
        QTest::newRow("refused every time") << -1 << QuickScanApi::kMaxResends + 1 << false;
    }

    void refusalResendBound()
    {
        QFETCH(int, refusals);
        QFETCH(int, expectedSends);
        QFETCH(bool, ready);
        if (!m_server.isRunning())
            QSKIP("local server not running");
        useServer();
        // Called before the failure is set up, because the exact request counts below must not
        // include calls from earlier tests or data rows.
        QVERIFY(m_server.resetFailures());
        QVERIFY(m_server.fail(DevServerProcess::Forbidden, "api/quickscans", refusals));
        QuickScansTableModel list;
        list.load(0);
        QVERIFY(settled(list)); // resends keep the list loading
        QCOMPARE(list.status(), ready ? QuickScansTableModel::Ready : QuickScansTableModel::Error);
        QCOMPARE(m_server.requestPaths().count("api/quickscans"), expectedSends);
        // Each resend is preceded by one token request, and the last send is not followed by
        // another. With one refusal that makes two sends and one token request.
        QCOMPARE(m_server.requestPaths().count("api/oauth/token"), expectedSends - 1);
        QVERIFY(m_server.resetFailures());
    }

    void failedRefreshEndsInError()
    {
        if (!m_server.isRunning())
            QSKIP("local server not running");
        useServer();
        QVERIFY(m_server.resetFailures());
        // The slash at the end limits the failure to paths below api/quickscan/, here the e-mail
        // call for scan 1, and leaves the list's api/quickscans alone.
        QVERIFY(m_server.fail(DevServerProcess::Forbidden, "api/quickscan/", 1));
        // Makes the token refresh itself fail, so the refused call has no new token to be resent
        // with.
        QVERIFY(m_server.fail(DevServerProcess::RefuseLogin, "api/oauth/token", 1));
        QuickScanModel scan;
        QSignalSpy sent(&scan, &QuickScanModel::emailSent);
        QSignalSpy notSent(&scan, &QuickScanModel::emailFailed);
        scan.load(1, true);
        QVERIFY(settled(scan));
        QCOMPARE(scan.status(), QuickScanModel::Error);
        // A failed refresh shows only in the status; neither of the two e-mail signals is emitted.
        QCOMPARE(sent.count() + notSent.count(), 0);
        // Sent once and not repeated, since there is no point in resending without a new token.
        QCOMPARE(m_server.requestPaths().count("api/quickscan/1/email"), 1);
        QVERIFY(m_server.resetFailures());
    }

    // Declared last so that it runs after every test that needs the server, and while the
    // temporary directory the server was started with still exists.
    void stopServer() { m_server.stop(); }
};

RAVEL_TEST_MAIN(TestQuickScan)
#include "tst_quickscan.moc"
