// Media of a template saved through the builder: files already in the media
// folder or with a copy there are not sent, others are posted to the
// "templates/" folder and kept locally; a refused post is reported; the
// zone list holds still while a post waits; the saved template is listed.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/templatelists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <mutex>

namespace {

AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

QString url(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

QString write(const QString &path, const QByteArray &content) { return TestEnv::writeFile(path, content); }

// The smallest image zone the tests need; the source is the one value that varies.
QVariantMap image(const QString &source)
{
    return {{"type", "image"}, {"title", "i"}, {"source", source}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
}

// Reads the zones back from the table, not from the model. Qt's JSON classes return empty values
// for missing keys, so a lost row would look like an empty source; the tests therefore check the
// save's signal as well.
QJsonArray storedZones(int template_id)
{
    const QByteArray json = SqlTest::scalar("SELECT json FROM templates WHERE template_id=?", {template_id}).toByteArray();
    return QJsonDocument::fromJson(json).object()["template"].toObject()["zones"].toArray();
}

} // namespace

// The scripted server counts posts and remembers the last path, while m_reply decides what it
// answers. Tests read and set these through posts() and reply(), because the handler runs on
// another thread.
class TestTemplateUpload : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_dir;
    std::mutex m_lock;
    int m_posts = 0;
    std::string m_path;
    std::string m_reply;

    int posts()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_posts;
    }
    void reply(const std::string &r)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_reply = r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_posts;
            // Kept so that sources() can check the folder part of the address to which a file was
            // posted.
            m_path = req.path;
            res.set_content(m_reply, "application/json");
        });
        QVERIFY(m_server.start() > 0);
    }

    void init()
    {
        QVERIFY(SqlTest::exec("DELETE FROM templates"));
        session()->setUser_id(3);
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        // Files kept by an earlier upload must go, or a later test could find a copy there and
        // send nothing.
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
        std::lock_guard<std::mutex> g(m_lock);
        m_posts = 0;
        m_reply = "{\"success\":{\"filename\":\"ravel://templates/c.png\"}}";
    }

    // "sent" is the number of posts expected. The identical copy has the name and bytes of the
    // picked file but lies in another folder, and the stored reference then names that folder. A
    // file that no longer exists ends up as an empty source, without failing the save.
    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("sent");
        const QString inFolder = write(MediaPath::root() + "templates/a.jpg", "aaa");
        const QString picked = write(m_dir.filePath("b.jpg"), "12345");
        write(MediaPath::root() + "products/source/b.jpg", "12345");
        const QString fresh = write(m_dir.filePath("c.png"), "new picture");
        QTest::newRow("in the media folder") << url(inFolder) << "ravel://templates/a.jpg" << 0;
        QTest::newRow("identical copy") << url(picked) << "ravel://products/source/b.jpg" << 0;
        QTest::newRow("uploaded") << url(fresh) << "ravel://templates/c.png" << 1;
        QTest::newRow("missing file") << url(m_dir.filePath("gone.png")) << "" << 0;
    }
    void sources()
    {
        QFETCH(QString, source);
        QFETCH(QString, stored);
        QFETCH(int, sent);
        // the data function ran before init() emptied the media folder
        write(MediaPath::root() + "templates/a.jpg", "aaa");
        write(MediaPath::root() + "products/source/b.jpg", "12345");
        TemplateBuilderModel m;
        m.setTitle("Window");
        m.appendZone(image(source));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(posts(), sent);
        QCOMPARE(storedZones(m.template_id()).at(0).toObject()["source"].toString(), stored);
        if (sent) {
            // The address ends with the folder, and the local copy lies under the name given in
            // the server's reply.
            QCOMPARE(m_path, std::string("/imagecache/u/templates/"));
            QVERIFY(QFile::exists(MediaPath::root() + "templates/c.png"));
        }
    }

    // Two ways to refuse: a proper error object, and a body that is no JSON at all.
    void refusedUpload_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("error") << "{\"error\":\"quota\"}";
        QTest::newRow("unexpected") << "<html>busy</html>";
    }
    void refusedUpload()
    {
        QFETCH(QString, answer);
        reply(answer.toStdString());
        const QString picked = url(write(m_dir.filePath("d.png"), "refused picture"));
        TemplateBuilderModel m;
        m.setTitle("Window");
        m.appendZone(image(picked));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // nothing saved that names the local file; the zone keeps it for the next try
        QCOMPARE(m.template_id(), 0);
        QCOMPARE(m.zones().value(0).toMap().value("source").toString(), picked);

        // The zone still names the local file, so a direct upload tries again, fails again and
        // adds a second signal.
        m.uploadContent();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 2);
    }

    // The edits must run in the middle of the upload. The timer is due at once but fires only when
    // events are processed, which uploadContent() does while it waits for the reply.
    void zonesHoldStillWhileUploading()
    {
        const QString picked = url(write(m_dir.filePath("e.png"), "slow picture"));
        TemplateBuilderModel m;
        m.appendZone(image(picked));
        m.appendZone(image(QString()));
        bool ran = false;
        QTimer::singleShot(0, &m, [&] {
            ran = true;
            // A failed QVERIFY leaves just this lambda, so "ran" is set before it and checked
            // outside.
            QVERIFY(m.busy());
            // Every kind of change is tried here: delete, append, edit, reorder, replace and load.
            // Any that got through would alter the number of zones or the source checked below.
            m.deleteZone(0);
            m.appendZone(image(QString()));
            m.updateZoneValue(0, "source", "");
            m.moveForward(0);
            m.setJson("{\"template\":{}}");
            m.load(99);
        });
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        m.uploadContent();
        QVERIFY(ran);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(m.zones().size(), 2);
        // The finished upload still reaches zone 0, which would be the wrong zone if the list had
        // shifted in the meantime.
        QCOMPARE(m.zones().at(0).toMap().value("source").toString(), QString("ravel://templates/c.png"));
        QVERIFY(!m.busy());
        const QJsonArray zones =
            QJsonDocument::fromJson(m.genJSON()).object()["template"].toObject()["zones"].toArray();
        QCOMPARE(zones.at(0).toObject()["source"].toString(), QString("ravel://templates/c.png"));
    }

    // Follows one template from the builder to the list. TemplatesModel is created after the save,
    // so it can pick up the new row when it loads.
    void savedTemplateIsListed()
    {
        const QString picked = url(write(m_dir.filePath("c.png"), "listed picture"));
        TemplateBuilderModel m;
        m.setTitle("Listed window");
        m.appendZone(image(picked));
        m.save();
        QVERIFY(m.template_id() > 0);
        TemplatesModel list;
        const int row = list.indexOf(m.template_id());
        QVERIFY(row >= 0);
        QVERIFY(list.hasJson(row));
        const QString shown = list.getTemplate(m.template_id());
        // Just the end of the path is compared, which holds whether the list gives a reference or
        // a resolved file.
        QVERIFY(shown.contains("templates/c.png"));
    }
};

RAVEL_TEST_MAIN(TestTemplateUpload)
#include "tst_templateupload.moc"
