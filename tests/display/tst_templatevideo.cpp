// Video stills of the template builder with the system's ffmpeg: the sample
// point, the still's file, the zone that receives it, and the cases where
// ffmpeg is missing or the file is no video.
#include "common/testenv.h"
#include "common/testclip.h"
#include "display/templatebuildermodel.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Source and thumbnail start out empty, so a value found there later was put in by the still's
// result.
QVariantMap videoZone()
{
    return {{"type", "video"}, {"title", "v"}, {"source", ""}, {"thumbnail", ""}};
}

} // namespace

// The tests with a still start it through setPendingvideo() and wait until pendingvideo is empty
// again, which is the sign that the run is over, whether it worked or not. The limit of 60 seconds
// leaves room for a slow machine.
class TestTemplateVideo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_ffmpeg;

    // A clip is made once and reused by later tests, so a name must always go with the same
    // length: "three.mp4" is 3 seconds long everywhere.
    QString clip(const QString &name, const QString &seconds)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path))
            TestClip::make(path, seconds);
        return QUrl::fromLocalFile(path).toString();
    }

    static QString cacheDir() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

private slots:
    void initTestCase()
    {
        m_ffmpeg = TestClip::ffmpeg();
        QVERIFY2(!m_ffmpeg.isEmpty(), "ffmpeg is needed (scripts/packages.txt)");
    }

    // The point is half the duration, but at most 2 seconds: 3 s gives 1.5, 0.5 s gives 0.25, and
    // an hour would give 1800 but stops at 2. Output without a duration gives 0, the very first
    // picture.
    void samplePoint_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<double>("t");
        QTest::newRow("3 s") << "  Duration: 00:00:03.00, start: 0.000000, bitrate" << 1.5;
        QTest::newRow("half a second") << "  Duration: 00:00:00.50, start: 0.0" << 0.25;
        QTest::newRow("an hour") << "  Duration: 01:00:00.00, start: 0.0" << 2.0;
        QTest::newRow("whole seconds") << "  Duration: 00:00:01, start: 0.0" << 0.5;
        QTest::newRow("no duration") << "junk.mp4: Invalid data found" << 0.0;
    }
    void samplePoint()
    {
        QFETCH(QString, output);
        QFETCH(double, t);
        QCOMPARE(TemplateBuilderModel::samplePoint(output), t);
    }

    // The name is cut at the last dot of the whole path, and the folder is removed afterwards. For
    // "/home/u.v/clip" that leaves "/home/u" and so "u.jpg". A path without a dot gets no suffix
    // either.
    void thumbnailFile_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/u/clips/clip.mp4" << "clip.jpg";
        QTest::newRow("two dots") << "/home/u/clip.final.mov" << "clip.final.jpg";
        QTest::newRow("no dot") << "/home/u/clip" << "clip";
        QTest::newRow("dot in folder only") << "/home/u.v/clip" << "u.jpg";
    }
    void thumbnailFile()
    {
        QFETCH(QString, video);
        QFETCH(QString, name);
        QCOMPARE(TemplateBuilderModel::thumbnailFile(video), QDir(cacheDir()).filePath(name));
    }

    // The lengths cover a sample point at half the clip (1.5 and 0.25) and one at the limit of 2
    // seconds.
    void stillWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("3 s") << "three.mp4" << "3";
        QTest::newRow("0.5 s") << "half.mp4" << "0.5";
        QTest::newRow("5 s") << "five.mp4" << "5";
    }
    void stillWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, seconds);
        const QString video = clip(name, seconds);
        const QString still = TemplateBuilderModel::thumbnailFile(QUrl(video).toLocalFile());
        // A still from an earlier run would satisfy the size check below, so it is removed first.
        QFile::remove(still);
        TemplateBuilderModel m;
        m.appendZone(videoZone());
        m.setActiveZone(0);
        QSignalSpy pending(&m, &TemplateBuilderModel::pendingvideoChanged);
        m.setPendingvideo(video);
        QCOMPARE(m.pendingvideo(), video);
        QTRY_COMPARE_WITH_TIMEOUT(m.pendingvideo(), QString(), 60000);
        // One change when the video is set and one when it is cleared at the end.
        QCOMPARE(pending.count(), 2);
        QVERIFY(QFileInfo(still).size() > 0);
        const QVariantMap z = m.zones().at(0).toMap();
        QCOMPARE(z.value("source").toString(), video);
        QCOMPARE(z.value("thumbnail").toString(), QUrl::fromLocalFile(still).toString());
    }

    void resultGoesToZoneActiveAtStart()
    {
        const QString video = clip("three.mp4", "3");
        TemplateBuilderModel m;
        m.appendZone(videoZone());
        m.appendZone(videoZone());
        m.setActiveZone(0);
        m.setPendingvideo(video);
        // The zone is fixed when the run starts. If the result went to the zone active at the end,
        // zone 1 would receive it.
        m.setActiveZone(1); // the user moves on while ffmpeg runs
        QTRY_COMPARE_WITH_TIMEOUT(m.pendingvideo(), QString(), 60000);
        QCOMPARE(m.zones().at(0).toMap().value("source").toString(), video);
        QCOMPARE(m.zones().at(1).toMap().value("source").toString(), QString());
    }

    void notAVideoZone()
    {
        const QString video = clip("three.mp4", "3");
        TemplateBuilderModel m;
        // The whole map is compared afterwards, so even an added empty key would count as a change
        // to the text zone.
        const QVariantMap text{{"type", "text"}, {"text", "a"}};
        m.appendZone(text);
        m.setActiveZone(0);
        m.setPendingvideo(video);
        QTRY_COMPARE_WITH_TIMEOUT(m.pendingvideo(), QString(), 60000);
        QCOMPARE(m.zones().at(0).toMap(), text);
    }

    // The name ends in .mp4 while the content is text, so the failure comes from ffmpeg's reading
    // and not from the suffix.
    void fileThatIsNoVideo()
    {
        const QString path = m_dir.filePath("notes.mp4");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text, no video");
        f.close();
        TemplateBuilderModel m;
        m.appendZone(videoZone());
        m.setActiveZone(0);
        m.setPendingvideo(QUrl::fromLocalFile(path).toString());
        // the page is never left waiting
        QTRY_COMPARE_WITH_TIMEOUT(m.pendingvideo(), QString(), 60000);
    }

    void noFfmpeg()
    {
        // The clip has to exist before PATH changes, as it could not be made without ffmpeg.
        const QString video = clip("three.mp4", "3");
        const QByteArray path = qgetenv("PATH");
        // The temporary folder holds clips but no programs, so a search along PATH finds no
        // ffmpeg.
        qputenv("PATH", m_dir.path().toUtf8());
        TemplateBuilderModel m;
        m.appendZone(videoZone());
        m.setActiveZone(0);
        QSignalSpy pending(&m, &TemplateBuilderModel::pendingvideoChanged);
        m.setPendingvideo(video);
        // Restored before the checks, because a failed QCOMPARE returns at once and would leave
        // later code with the wrong PATH.
        qputenv("PATH", path);
        // No waiting here: with nothing to start, the property is empty as soon as the setter
        // returns. One signal is still sent, so a page bound to it is refreshed.
        QCOMPARE(m.pendingvideo(), QString());
        QCOMPARE(pending.count(), 1);
        QCOMPARE(m.zones().at(0).toMap(), videoZone());
    }
};

RAVEL_TEST_MAIN(TestTemplateVideo)
#include "tst_templatevideo.moc"
