// The server address as typed or as stored: every request joined onto it
// reaches that server, with or without a final slash.

#include "app/appsettings.h"
#include "app/core/settingsstore.h"
#include "sync/apitoken.h"
#include "sync/downloadmanager.h"
#include "sync/ravelsynccontroller.h"
#include "common/scriptedserver.h"
#include "common/testenv.h"

#include <QApplication>
#include <QSettings>
#include <QSqlQuery>

#include <mutex>

// Runs the program's login, token, update and media requests against a local server that records
// each path and answers 404, so what is judged is where a request lands and not what it brings
// back. Each data row gives one spelling of the address, either saved through AppSettings or
// already in the settings when AppSettings is created. The steps of a row share one list of paths,
// which is emptied between them once the earlier requests have ended.
class TestServerAddress : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    // Guards m_paths, which the server's handler fills on its own thread while the test polls it.
    std::mutex m_mutex;
    QStringList m_paths;

    QStringList paths()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paths.clear();
    }

private slots:
    void initTestCase()
    {
        // The pattern takes in every path, so a wrongly joined request is recorded too and shows
        // up in the comparison.
        m_server.on(".*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paths << QString::fromStdString(req.path);
            res.status = 404;
        });
        QVERIFY(m_server.start() > 0);
    }

    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(TestEnv::createDatabase());
        // The server outlives the rows, so paths left by the row before would otherwise count for
        // this one.
        forget();
    }

    void joins_data()
    {
        QTest::addColumn<QString>("address"); // %1: the server's port
        QTest::addColumn<bool>("saved");      // typed and saved, or found in the store
        QTest::addColumn<QString>("prefix");  // the path every request starts with
        const struct {
            const char *name;
            const char *address;
            const char *prefix;
        } rows[] = {
            {"slash", "http://127.0.0.1:%1/", "/"},
            {"no slash", "http://127.0.0.1:%1", "/"},
            {"path", "http://127.0.0.1:%1/ravel/", "/ravel/"},
            {"path, no slash", "http://127.0.0.1:%1/ravel", "/ravel/"},
            {"blanks around", "  http://127.0.0.1:%1/ravel ", "/ravel/"},
        };
        // Five spellings in two ways make ten rows, with names such as "stored, path, no slash".
        for (bool saved : {true, false}) {
            for (const auto &row : rows)
                QTest::addRow("%s, %s", saved ? "saved" : "stored", row.name)
                    << QString::fromLatin1(row.address) << saved << QString::fromLatin1(row.prefix);
        }
    }

    void joins()
    {
        QFETCH(QString, address);
        QFETCH(bool, saved);
        QFETCH(QString, prefix);
        address = address.arg(m_server.port());
        const QString base = QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(prefix);
        // Written before AppSettings exists, so that it starts from the address exactly as typed.
        if (!saved)
            QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", address);

        AppSettings s;
        if (saved) {
            s.setRavelurl(address);
            s.save();
            QVERIFY(SettingsStore::read("cacheurl").toString().startsWith(base + "imagecache/"));
        }
        QCOMPARE(s.ravelurl(), base);
        // Holds for the stored rows as well: the settings must end up with the tidied address, not
        // just the object.
        QCOMPARE(SettingsStore::read("ravelurl").toString(), base);
        s.setUsername("anna");
        s.setPassword("pw");

        // The login through the synchronisation controller.
        s.setMultipartsync(true);
        s.postMessage("login");
        // Waiting for the controller to finish as well keeps a late request out of the next step's
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(!paths().isEmpty() && !s.synccontroller()->processing(), 30000);
        QVERIFY2(paths().first().startsWith(prefix + "syncapi/"), qPrintable(paths().join(' ')));

        // The login as one message.
        forget();
        s.setMultipartsync(false);
        s.postMessage("login");
        QTRY_VERIFY_WITH_TIMEOUT(!paths().isEmpty() && !s.isWaiting(), 30000);
        // The whole list is compared: one request, to the bare prefix.
        QCOMPARE(paths(), QStringList{prefix});

        // The token request, the update check and the media upload.
        forget();
        SettingsStore::write("username", "anna");
        // The 404 makes the update fail, yet its request is still recorded.
        QVERIFY(!ApiToken::update());
        s.checkLatestVersion();
        DownloadManager media;
        media.uploadFile(QUrl::fromLocalFile(TestEnv::writeFile(TestEnv::root() + "/up.jpg", "jpeg")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(paths().size() == 3, 30000);
        QStringList asked = paths();
        // The three requests may arrive in any order; sorting makes the comparison independent of
        // it.
        asked.sort();
        QCOMPARE(asked, (QStringList{prefix + "api/oauth/token", prefix + "content.php", prefix + "version/windows"}));

        // The media list, at the user's address below the server's.
        if (saved) {
            forget();
            QSignalSpy listed(&media, &DownloadManager::finished);
            media.getAll();
            QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), 30000);
            QCOMPARE(paths().size(), 1);
            QVERIFY2(paths().first().startsWith(prefix + "imagecache/"), qPrintable(paths().first()));
        }
    }
};

RAVEL_TEST_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
