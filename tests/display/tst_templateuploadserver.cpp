// A template's media saved through the builder against the local Ravel
// server: a file already in the media folder and an identical copy are not
// sent, a new file lands in the server's "templates/" section and is kept
// locally, and a refused upload (wrong password) leaves the local address.
#include "app/appsettings.h"
#include "app/mediapath.h"
#include "app/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "sync/networkaccess.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

QString write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

QVariantMap image(const QString &source)
{
    return {{"type", "image"}, {"title", "i"}, {"source", source}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
}

QString storedSource(int template_id)
{
    const QByteArray json = SqlTest::scalar("SELECT json FROM templates WHERE template_id=?", {template_id}).toByteArray();
    return QJsonDocument::fromJson(json).object()["template"].toObject()["zones"].toArray().at(0).toObject()["source"].toString();
}

} // namespace

class TestTemplateUploadServer : public QObject
{
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_dir;

    bool onServer(const QString &name) const
    {
        QDirIterator it(m_dir.path() + "/devserver-store/media", {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (it.next().contains("/templates/source/"))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "5"}), qPrintable(m_server.errorString()));
        QVERIFY(TestEnv::createDatabase());
        session()->setUser_id(3);
        SettingsStore settings;
        settings.setValue("ravelurl", m_server.baseUrl());
        settings.setValue("cacheurl", AppSettings::formCacheUrl(m_server.baseUrl(), DevServerProcess::AdminUser));
    }

    void init()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
    }

    void sources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sent");
        QTest::newRow("in the media folder") << "inside.jpg" << "media" << "ravel://templates/inside.jpg" << false;
        QTest::newRow("identical copy") << "copy.jpg" << "copy" << "ravel://products/source/copy.jpg" << false;
        QTest::newRow("new file") << "fresh.png" << "picked" << "ravel://templates/source/fresh.png" << true;
    }
    void sources()
    {
        QFETCH(QString, name);
        QFETCH(QString, where);
        QFETCH(QString, stored);
        QFETCH(bool, sent);
        const QByteArray content = "picture " + name.toUtf8();
        QString path;
        if (where == "media") {
            path = write(MediaPath::root() + "templates/" + name, content);
        } else {
            path = write(m_dir.filePath("picked/" + name), content);
            if (where == "copy")
                write(MediaPath::root() + "products/source/" + name, content);
        }
        TemplateBuilderModel m;
        m.setTitle("Window " + name);
        m.appendZone(image(QUrl::fromLocalFile(path).toString()));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(storedSource(m.template_id()), stored);
        QCOMPARE(onServer(name), sent);
        if (sent) // kept where the reference names it
            QVERIFY(QFile::exists(MediaPath::resolve(stored)));
    }

    void refusedUpload()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        const QString picked = QUrl::fromLocalFile(write(m_dir.filePath("picked/refused.png"), "refused picture")).toString();
        TemplateBuilderModel m;
        m.setTitle("Refused");
        m.appendZone(image(picked));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(storedSource(m.template_id()), picked);
        QVERIFY(!onServer("refused.png"));
    }
};

RAVEL_TEST_MAIN(TestTemplateUploadServer)
#include "tst_templateuploadserver.moc"
