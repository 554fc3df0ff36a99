// Saving a template sends only the local files picked in the editor (and
// the stills the model makes of them), never a "file:" address or font
// listed by a stored or synced document; the font list finds families.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/templatefontsmodel.h"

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

// Builds a document with one image zone. An empty font gives an empty list rather than a list
// holding an empty name, so the model sees no font entry at all.
QString document(const QString &source, const QString &font)
{
    QJsonObject zone{{"type", "image"}, {"title", "i"}, {"source", source}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
    QJsonObject t{{"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                  {"zones", QJsonArray{zone}}, {"fonts", font.isEmpty() ? QJsonArray{} : QJsonArray{font}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// Reads what save() really wrote, not what the model holds. A missing row or broken JSON gives an
// empty object, so the comparisons on its members then fail.
QJsonObject stored(int template_id)
{
    const QByteArray json = SqlTest::scalar("SELECT json FROM templates WHERE template_id=?", {template_id}).toByteArray();
    return QJsonDocument::fromJson(json).object()["template"].toObject();
}

} // namespace

class TestTemplateDocumentFiles : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_dir;
    std::mutex m_lock;
    // Uploads that reached the server since init(). The handler adds to it on a server thread, so
    // the test reads it through posts(), which takes the lock.
    int m_posts = 0;

    int posts()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_posts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_posts;
            res.set_content("{\"success\":{\"filename\":\"ravel://templates/up.bin\"}}", "application/json");
        });
        QVERIFY(m_server.start() > 0);
    }

    // Also sets the count back to 0 for each data row, so the tests can compare posts() with exact
    // numbers. The media folder is emptied and its templates folder made again, so no copy from an
    // earlier row remains.
    void init()
    {
        QVERIFY(SqlTest::exec("DELETE FROM templates"));
        session()->setUser_id(3);
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
        std::lock_guard<std::mutex> g(m_lock);
        m_posts = 0;
    }

    // A stored document naming a private local file keeps the name and
    // sends nothing; the same file picked in the editor is sent.
    void documentFilesStayLocal_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<int>("sent");
        QTest::newRow("named by the document") << false << 0;
        QTest::newRow("picked in the editor") << true << 1;
    }
    void documentFilesStayLocal()
    {
        QFETCH(bool, picked);
        QFETCH(int, sent);
        // Both rows use the same file and address, so the way the address came into the model is
        // the only difference between them.
        const QString secret = url(write(m_dir.filePath("private/secret.png"), "private bytes"));
        TemplateBuilderModel m;
        m.setTitle("Synced");
        m.setJson(document(secret, QString()));
        // The zone already holds this very address from the document. The edit changes no value,
        // yet it must mark the file as picked, so a shortcut that skips equal values before noting
        // the pick would break the second row.
        if (picked)
            m.updateZoneValue(0, "source", secret);
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        m.save();
        // Checked straight after save() without waiting, so the signal has to come before save()
        // returns.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(posts(), sent);
        const QString source = stored(m.template_id())["zones"].toArray().at(0).toObject()["source"].toString();
        // A file that was not picked keeps its "file:" address in the stored document; it is
        // neither replaced nor emptied.
        QCOMPARE(source, picked ? QString("ravel://templates/up.bin") : secret);
    }

    void documentFontsStayLocal()
    {
        const QString fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        if (!QFile::exists(fontFile))
            QSKIP("the DejaVu fonts are not installed");
        const QString copy = m_dir.filePath("Mono.ttf");
        // QFile::copy() does not overwrite, so an older copy has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(fontFile, copy));
        TemplateBuilderModel m;
        m.setTitle("Fonts");
        m.setJson(document(QString(), url(copy)));
        // A font named by the document is still loaded on this machine, so its family can be found
        // and shown. Only the sending is held back.
        QVERIFY(m.fonts()->indexOfFont("DejaVu Sans Mono") >= 0);
        QCOMPARE(m.fonts()->indexOfFont("No Such Family"), -1);
        m.save();
        QCOMPARE(posts(), 0);
        QCOMPARE(stored(m.template_id())["fonts"].toArray().at(0).toString(), url(copy));

        // added in the editor: sent
        TemplateBuilderModel picked;
        picked.setTitle("Picked font");
        // The same file as before, but added through the font list, which counts as a pick in the
        // same way as updateZoneValue() does for a zone.
        picked.fonts()->addFont(url(copy));
        picked.save();
        // The count runs on from the first half of the test: 0 after the first save and 1 now, so
        // this save sent the font exactly once.
        QCOMPARE(posts(), 1);
        QCOMPARE(stored(picked.template_id())["fonts"].toArray().at(0).toString(), QString("ravel://templates/up.bin"));
    }

    // A "ravel://" font name that leaves the media folder registers nothing.
    void fontNamesStayInTheMediaFolder()
    {
        TemplateFontsModel fonts;
        // A new list may already hold installed families, so the count is compared with its own
        // start and not with 0.
        const int rows = fonts.rowCount();
        // The "../" steps would lead out of the media folder to a system font. Both the family
        // search and the row count must show no trace of it.
        fonts.addFont("ravel://../../../../usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        QCOMPARE(fonts.indexOfFont("DejaVu Serif"), -1);
        QCOMPARE(fonts.rowCount(), rows);
    }
};

RAVEL_TEST_MAIN(TestTemplateDocumentFiles)
#include "tst_templatedocumentfiles.moc"
