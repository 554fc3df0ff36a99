// A campaign saved with a local picture against the local Ravel server: the
// picture lands in the server's "templates/" section, the field row holds
// its "ravel://" address, the local copy sits where that address points and
// a reloaded record hands the local copy back; a refused upload keeps the
// file address so that the next save tries again.
#include "app/appsettings.h"
#include "app/mediapath.h"
#include "app/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/reports/campaignmodel.h"
#include "sync/networkaccess.h"

#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

QString picture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, "PNG");
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

class TestCampaignUploadServer : public QObject
{
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_dir;

    bool onServer(const QString &name) const
    {
        QDirIterator it(m_dir.path() + "/devserver-store/media", {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (it.next().contains("/templates/"))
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
        QVERIFY(SqlTest::exec("INSERT INTO templatefields (templatefield_id, template_id, fieldname, title, type, value) "
                              "VALUES (11, 1, 'picture', 'Picture', 'image', '')"));
    }

    void init()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
    }

    void roundTrip()
    {
        const QString url = picture(m_dir.filePath("picked/poster.png"), Qt::red);
        CampaignModel m;
        m.setTitle("Poster week");
        m.updateTemplateFieldValue(11, url);
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        QSignalSpy progress(&m, &CampaignModel::uploadProgress);
        m.save();
        QCOMPARE(ok.count(), 1);
        QVERIFY(progress.count() > 0);
        const QString stored = SqlTest::scalar("SELECT value FROM templatecampaignfields WHERE campaign_id=? AND "
                                               "templatefield_id=11", {m.campaign_id()})
                                   .toString();
        QVERIFY2(stored.startsWith("ravel://templates/"), qPrintable(stored));
        QVERIFY(onServer("poster.png"));
        const QString local = MediaPath::resolve(stored);
        QVERIFY(QFile::exists(local));

        CampaignModel back;
        back.setCampaign_id(m.campaign_id());
        QCOMPARE(back.getTemplateFieldValue(11), QUrl::fromLocalFile(local).toString());
    }

    void refusedUpload()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        const QString url = picture(m_dir.filePath("picked/refused.png"), Qt::blue);
        CampaignModel m;
        m.setTitle("Refused week");
        m.updateTemplateFieldValue(11, url);
        m.save();
        QCOMPARE(SqlTest::scalar("SELECT value FROM templatecampaignfields WHERE campaign_id=? AND templatefield_id=11",
                                 {m.campaign_id()})
                     .toString(),
                 url);
        QVERIFY(!onServer("refused.png"));
    }
};

RAVEL_TEST_MAIN(TestCampaignUploadServer)
#include "tst_campaignuploadserver.moc"
