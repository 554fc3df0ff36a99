// A campaign saved with a local picture against the local Ravel server: the
// picture lands in the server's "templates/" section, the field row holds
// its "ravel://" address, the local copy sits where that address points and
// a reloaded record hands the local copy back; a refused upload keeps the
// file address so that the next save tries again.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/uploadserver.h"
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

QString picture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, "PNG");
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

class TestCampaignUploadServer : public UploadServerTest
{
    Q_OBJECT

    bool prepare() override
    {
        return SqlTest::exec("INSERT INTO templatefields (templatefield_id, template_id, fieldname, title, type, value) "
                             "VALUES (11, 1, 'picture', 'Picture', 'image', '')");
    }

private slots:
    void roundTrip()
    {
        const QString url = picture(m_up.filePath("picked/poster.png"), Qt::red);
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
        QVERIFY(m_up.onServer("poster.png", "/templates/"));
        const QString local = MediaPath::resolve(stored);
        QVERIFY(QFile::exists(local));

        CampaignModel back;
        back.setCampaign_id(m.campaign_id());
        QCOMPARE(back.getTemplateFieldValue(11), QUrl::fromLocalFile(local).toString());
    }

    void refusedUpload()
    {
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        const QString url = picture(m_up.filePath("picked/refused.png"), Qt::blue);
        CampaignModel m;
        m.setTitle("Refused week");
        m.updateTemplateFieldValue(11, url);
        m.save();
        QCOMPARE(SqlTest::scalar("SELECT value FROM templatecampaignfields WHERE campaign_id=? AND templatefield_id=11",
                                 {m.campaign_id()})
                     .toString(),
                 url);
        QVERIFY(!m_up.onServer("refused.png", "/templates/"));
    }
};

RAVEL_TEST_MAIN(TestCampaignUploadServer)
#include "tst_campaignuploadserver.moc"
