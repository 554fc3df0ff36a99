// A template's media saved through the builder against the local Ravel
// server: a file already in the media folder and an identical copy are not
// sent, a new file lands in the server's "templates/" section and is kept
// locally, and a refused upload (wrong password) saves nothing and says why.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/uploadserver.h"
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

// Short name for the helper; its return value is the path that the tests turn into a URL.
QString write(const QString &path, const QByteArray &content) { return TestEnv::writeFile(path, content); }

QVariantMap image(const QString &source)
{
    return {{"type", "image"}, {"title", "i"}, {"source", source}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
}

// Takes the source of the first zone from the saved JSON. A missing row or zone reads as an empty
// string, which none of the expected references is.
QString storedSource(int template_id)
{
    const QByteArray json = SqlTest::scalar("SELECT json FROM templates WHERE template_id=?", {template_id}).toByteArray();
    return QJsonDocument::fromJson(json).object()["template"].toObject()["zones"].toArray().at(0).toObject()["source"].toString();
}

} // namespace

// The server fixture comes from the base class: m_up provides the folder for picked files and the
// look into what the server has stored.
class TestTemplateUploadServer : public UploadServerTest
{
    Q_OBJECT

private slots:
    // "where" tells sources() how to lay out the files: "media" puts the file straight into the
    // media folder, "copy" puts it outside with a twin inside, and "picked" leaves it outside
    // alone. The new file's reference contains "source/", a part that the server's answer adds to
    // "templates/".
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
        // The content includes the name, so no row's file can pass for a copy of another row's.
        const QByteArray content = "picture " + name.toUtf8();
        QString path;
        if (where == "media") {
            path = write(MediaPath::root() + "templates/" + name, content);
        } else {
            path = write(m_up.filePath("picked/" + name), content);
            if (where == "copy")
                write(MediaPath::root() + "products/source/" + name, content);
        }
        TemplateBuilderModel m;
        m.setTitle("Window " + name);
        m.appendZone(image(QUrl::fromLocalFile(path).toString()));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        // Checked before the success count, so a refused upload shows up as a failure and not as a
        // missing success.
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(storedSource(m.template_id()), stored);
        // Looks at the server's own storage, so an unneeded upload fails the test even if the
        // stored reference is right.
        QCOMPARE(m_up.onServer(name, "/templates/source/"), sent);
        // The reference is resolved the way a display would do it, which proves that the name
        // saved in the template leads to a file on this device.
        if (sent) // kept where the reference names it
            QVERIFY(QFile::exists(MediaPath::resolve(stored)));
    }

    void refusedUpload()
    {
        // Has to be set before save() posts. The credentials belong to NetworkAccess and not to
        // the model, so they stay wrong for whatever runs afterwards; this test is the last one in
        // the class.
        NetworkAccess::setServerCredentials(DevServerProcess::AdminUser, "not the password");
        const QString picked = QUrl::fromLocalFile(write(m_up.filePath("picked/refused.png"), "refused picture")).toString();
        TemplateBuilderModel m;
        m.setTitle("Refused");
        m.appendZone(image(picked));
        QSignalSpy ok(&m, &TemplateBuilderModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateBuilderModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // Told why, and no row names the file of this device.
        const QString message = failed.first().first().toString();
        // The server's reason must reach the user; if it does not, the actual message is printed.
        QVERIFY2(message.contains("Incorrect username or password"), qPrintable(message));
        QCOMPARE(m.template_id(), 0);
        // The id of 0 speaks for the model, and this count for the table: no half-saved row may
        // stay behind.
        QCOMPARE(SqlTest::scalar("SELECT COUNT(*) FROM templates WHERE title='Refused'").toInt(), 0);
        QVERIFY(!m_up.onServer("refused.png", "/templates/source/"));
    }
};

RAVEL_TEST_MAIN(TestTemplateUploadServer)
#include "tst_templateuploadserver.moc"
