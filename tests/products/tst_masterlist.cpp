// Master-list search against the local server's master-list route.

#include "common/testenv.h"

#include "models/products/masterlistproductsmodel.h"
#include "tools/devserver/src/masterlist_routes.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QSettings>
#include <QSignalSpy>

#include <thread>

// Runs the master-list search model over real HTTP against a server inside the test process,
// backed by an SQLite database. initTestCase() fills the database, registers the routes and starts
// the server on its own thread; init() then points the host setting at its port before each test.
// A test starts a search, waits in finished(), and only then looks at the rows or at the keyword
// the server received.
class TestMasterList : public QObject
{
    Q_OBJECT

    sqlite3 *m_db = nullptr;
    // Shared with the route handlers. Members are destroyed in reverse order, so declaring it
    // before m_server keeps it alive longer than the server.
    std::mutex m_mutex;
    httplib::Server m_server;
    std::thread m_thread;
    // Written on a server thread by the pre-routing handler; the tests read it after finished()
    // has returned.
    std::string m_lastKeyword;
    int m_port = 0;

    // QSettings cannot be copied, so returning it by value relies on C++17 building the object
    // directly in the caller.
    static QSettings settings() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

    // Waits until the model's request has been answered.
    static bool finished(MasterListProductsModel &m)
    {
        // wait() runs the event loop, which the network reply needs, and returns early on a reset.
        // At 100 rounds of 100 ms the wait ends after about 10 seconds, even if no reply came.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        for (int i = 0; i < 100 && m.requestOutstanding(); ++i)
            reset.wait(100);
        return !m.requestOutstanding();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sqlite3_open("master.db", &m_db) == SQLITE_OK);
        QVERIFY(sqlite3_exec(m_db, TestEnv::schemaSql().constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
        // Searching "ab" must give products 1 and 2 only: AB-3 matches the text but has status 1.
        // Product 2 carries an image that is not a web address, and product 4 has a percent sign
        // in its sku.
        const char *rows = R"SQL(
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme');
INSERT INTO categories (category_id, title) VALUES (1, 'Frames');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Maker & Sons');
INSERT INTO products (product_id, sku, title, brand_id, category_id, manufacturer_id, image, status)
  VALUES (1, 'AB-1', 'Round #1', 1, 1, 1, 'http://img.example/round.jpg', 0);
INSERT INTO products (product_id, sku, title, brand_id, category_id, manufacturer_id, image, status)
  VALUES (2, 'AB-2', 'Square', 1, 1, 1, 'file:///etc/passwd', 0);
INSERT INTO products (product_id, sku, title, status) VALUES (3, 'AB-3', 'Gone', 1);
INSERT INTO products (product_id, sku, title, status) VALUES (4, '100%', 'Percent', 0);
)SQL";
        QVERIFY(sqlite3_exec(m_db, rows, nullptr, nullptr, nullptr) == SQLITE_OK);
        devserver::registerMasterListRoutes(m_server, m_db, m_mutex);
        // Sees each request before routing and notes the decoded keyword. Returning Unhandled lets
        // the normal route still answer.
        m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
            m_lastKeyword = req.get_param_value("searchstring");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // A successful HTTP reply whose JSON is cut off, so the failure comes from parsing and not
        // from the transfer.
        m_server.Get("/broken/catalogaccess.php", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{\"results\": [", "application/json");
        });
        m_server.Get("/noresults/catalogaccess.php", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{\"items\": []}", "application/json");
        });
        // The system picks a free port. Binding comes before the thread starts because init()
        // needs the number for the host setting.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        QVERIFY(m_port > 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Holds back the first test until the server loop is running.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    void cleanupTestCase()
    {
        // stop() makes listen_after_bind() return, so join() can finish; the database is closed
        // last because the handlers use it. The joinable() check covers a setup that failed before
        // the thread was started.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
    }

    void init()
    {
        // Set again before each test, since some tests store another host or remove the key.
        settings().setValue("masterlist/host", QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    }

    void searchFillsRows()
    {
        MasterListProductsModel m;
        m.setSearchstring("ab");
        QVERIFY(finished(m));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.getData(0, "sku"), QStringLiteral("AB-1"));
        QCOMPARE(m.getData(0, "manufacturer"), QStringLiteral("Maker & Sons"));
        QCOMPARE(m.getData(0, "image"), QStringLiteral("http://img.example/round.jpg"));
        QVERIFY(!m.getData(0, "imagesmall").isEmpty());
        // Only web addresses are taken from the reply.
        QCOMPARE(m.getData(1, "image"), QString());
        QCOMPARE(m.getData(1, "imagesmall"), QString());
        // A row past the end and an unknown field name both give an empty string.
        QCOMPARE(m.getData(2, "sku"), QString());
        QCOMPARE(m.getData(0, "nothing"), QString());
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole + 5).toString(), QStringLiteral("Round #1"));
        QVERIFY(!m.data(m.index(0, 0), Qt::UserRole + 8).isValid());
    }

    void keywordArrivesIntact_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("rows");
        // Left unencoded, "#" would start the URL fragment and cut the keyword short.
        QTest::newRow("hash") << "round #1" << 1;
        // An unencoded "&" would end the parameter after "maker ". Two rows match because products
        // 1 and 2 share the manufacturer.
        QTest::newRow("ampersand") << "maker & sons" << 2;
        QTest::newRow("percent is literal") << "100%" << 1;
        // An unencoded "+" would be decoded as a space, so the server would see "a b".
        QTest::newRow("plus") << "a+b" << 0;
    }
    void keywordArrivesIntact()
    {
        QFETCH(QString, keyword);
        QFETCH(int, rows);
        MasterListProductsModel m;
        m.search(keyword);
        QVERIFY(finished(m));
        QCOMPARE(QString::fromStdString(m_lastKeyword), keyword);
        QCOMPARE(m.rowCount(), rows);
    }

    void typingWhileWaiting()
    {
        MasterListProductsModel m;
        QSignalSpy changed(&m, &MasterListProductsModel::searchstringChanged);
        // The first text is sent at once. The next two arrive while that request is outstanding:
        // they change the property and signal, but send nothing, so the server has seen only "s".
        m.setSearchstring("s");
        m.setSearchstring("sq");
        m.setSearchstring("squ");
        QVERIFY(finished(m));
        QCOMPARE(QString::fromStdString(m_lastKeyword), QStringLiteral("s"));
        QCOMPARE(changed.count(), 3);
        m.setSearchstring("squ");
        QCOMPARE(changed.count(), 3);
        QVERIFY(!m.requestOutstanding());
        // With no request outstanding, a new text is sent again.
        m.setSearchstring("squa");
        QVERIFY(finished(m));
        QCOMPARE(QString::fromStdString(m_lastKeyword), QStringLiteral("squa"));
        QCOMPARE(m.rowCount(), 1);
    }

    void badRepliesLeaveAnEmptyTable_data()
    {
        QTest::addColumn<QString>("host");
        // Each value becomes a path in front of the page name, such as /broken/catalogaccess.php.
        // No route exists under missing/, so that one gets an HTTP error.
        QTest::newRow("broken JSON") << "broken/";
        QTest::newRow("no results key") << "noresults/";
        QTest::newRow("missing page") << "missing/";
    }
    void badRepliesLeaveAnEmptyTable()
    {
        QFETCH(QString, host);
        settings().setValue("masterlist/host", QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(host));
        MasterListProductsModel m;
        m.search("ab");
        QVERIFY(finished(m));
        QCOMPARE(m.rowCount(), 0);
    }

    void hostMustBeWebAddress()
    {
        // A scheme other than a web one gives an empty page URL, and search() then starts no
        // request at all.
        settings().setValue("masterlist/host", QStringLiteral("file:///tmp/"));
        QVERIFY(MasterListProductsModel::pageUrl("x").isEmpty());
        MasterListProductsModel m;
        m.search("ab");
        QVERIFY(!m.requestOutstanding());
        // With the key removed, pageUrl() falls back to its built-in local host; the space is
        // encoded as %20.
        settings().remove("masterlist/host");
        QCOMPARE(MasterListProductsModel::pageUrl("a b").toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:8480/catalogaccess.php?searchstring=a%20b"));
    }
};

RAVEL_TEST_MAIN(TestMasterList)
#include "tst_masterlist.moc"
