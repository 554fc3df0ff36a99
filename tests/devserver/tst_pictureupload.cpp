// Crafted product pictures uploaded to the local server as the product
// record uploads them: the server stays up, keeps its memory, stores each
// file as it came and makes a small copy only of a picture it may decode.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "common/handmadejpeg.h"
#include "common/testenv.h"
#include "tools/devserver/src/picturecost.h"

#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "sync/downloadmanager.h"
#include "sync/networkaccess.h"
#include "sync/raveluploader.h"

#include <QSettings>
#include <QSignalSpy>

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest/QtTest>

#include <httplib.h>

#include <thread>
#include <vector>

namespace {

using namespace CraftedPictures;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a picture the server does not decode may add to its peak memory:
// far below a whole decode of the pictures here (a 7,000-pixel square alone
// takes 196 MB).
constexpr qint64 kRefusedBoundKb = 64 * 1024;
// What the server's decoding may take in all, whatever arrives at once.
constexpr qint64 kDecodingBoundKb = 450 * 1024;
// Every upload is answered within seconds (a decode is bounded in its
// scans and chunks), far inside this on a loaded machine.
constexpr qint64 kAnswerBoundMs = 30000;

QByteArray basicLogin()
{
    return "Basic " + (QByteArray(DevServerProcess::AdminUser) + ':' + DevServerProcess::AdminPassword).toBase64();
}

QByteArray basicLogin(const QByteArray &user)
{
    return "Basic " + (user + ':' + user).toBase64();
}

// Sizes of the split-scan pictures: about 20 and 50 megapixels.
const QSize kTwentyMp(5472, 3648);
const QSize kFiftyMp(8160, 6120);

} // namespace

class TestPictureUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordyPicturesAtOnce();
    void craftedPictures_data();
    void craftedPictures();
    void costlyPicturesAtOnce();
    void picturesReachEveryUser();
    void judgedJpegs_data();
    void judgedJpegs();
    void mediaRights_data();
    void mediaRights();

private:
    QString serverFile(const QString &folder, const QString &name) const
    {
        return m_dir.path() + QStringLiteral("/devserver-store/media/") + m_folder + "/products/" + folder + '/' + name;
    }

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    QString m_folder;
    qint64 m_startPeakKb = 0;
};

void TestPictureUpload::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "10", "--iterations", "1000"}), qPrintable(m_srv.errorString()));
    m_folder = m_srv.signInForMedia();
    m_startPeakKb = peakMemoryKb(m_srv.processId());
    QVERIFY(m_startPeakKb > 0);
}

void TestPictureUpload::cleanupTestCase()
{
    DevServerProcess::signOut();
    m_srv.stop();
}

void TestPictureUpload::craftedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("small"); // the small copy's size; invalid: none
    QTest::addColumn<qint64>("boundKb"); // the server's peak growth so far

    const auto svg = [](const char *text) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                          "<text x=\"10\" y=\"50\">") + text + "</text></svg>";
    };
    QByteArray truncated = encoded(noise(300, 300), "png");
    truncated.truncate(truncated.size() / 2);

    // Pictures that are not decoded first: the peak grows by little.
    const qint64 refused = kRefusedBoundKb;
    QTest::newRow("SVG with text") << "sale.svg" << svg("Sale") << QSize() << refused;
    QTest::newRow("SVG with text under .jpg") << "sale-svg.jpg" << svg("Half price") << QSize() << refused;
    QTest::newRow("JPEG claiming 60,000 square") << "huge.jpg" << jpegClaiming(60000, 60000) << QSize() << refused;
    QTest::newRow("PNG claiming 60,000 square") << "huge.png" << pngClaiming(60000, 60000) << QSize() << refused;
    QTest::newRow("JPEG claiming 60,000 by 1") << "strip.jpg" << jpegClaiming(60000, 1) << QSize(200, 1) << refused;
    QTest::newRow("truncated PNG") << "cut.png" << truncated << QSize() << refused;
    QTest::newRow("text under .jpg") << "notes.jpg" << QByteArray("not a picture at all\n") << QSize() << refused;
    QTest::newRow("PNG under .jpg") << "really-png.jpg" << encoded(noise(400, 100), "png") << QSize(200, 50) << refused;
    QTest::newRow("interlaced PNG of 1,000 by 500") << "woven-small.png" << interlacedPng(1000, 500) << QSize(200, 100)
                                                    << refused;
    // A few hundred bytes cannot hold the pixels they claim.
    QTest::newRow("JPEG of 300 bytes claiming 7,000 square") << "large.jpg" << jpegClaiming(7000, 7000) << QSize()
                                                             << refused;
    QTest::newRow("progressive JPEG of 300 bytes claiming 7,071 square")
        << "large-progressive.jpg" << progressiveJpegClaiming(7071, 7071) << QSize() << refused;
    // Decoded whole, a 16-bit PNG takes 8 bytes a pixel and more.
    QTest::newRow("16-bit RGBA PNG of 7,000 square") << "deep.png" << plainPng(7000, 7000, 16, 6) << QSize() << refused;
    QTest::newRow("PNG with a text chunk of 100 MiB")
        << "wordy.png" << plainPng(100, 100, 8, 2, 100ll * 1024 * 1024) << QSize() << refused;
    QTest::newRow("progressive JPEG of 10,000 empty scans")
        << "rescanned.jpg" << jpegWithEmptyScans(2000, 2000, 10000) << QSize() << refused;
    // Texts of 8 MB each, 8 KB in the file: more than a small copy carries.
    for (int chunks : {10, 50, 200})
        QTest::addRow("PNG of 64 square with %d texts of 8 MB", chunks)
            << QStringLiteral("wordy-%1.png").arg(chunks) << pngWithCompressedText(64, 64, chunks, 7900 * 1000)
            << QSize() << refused;
    QTest::newRow("PNG with 2 texts of 1 MB") << "noted.png" << pngWithCompressedText(1000, 500, 2, 1000 * 1000)
                                               << QSize(200, 100) << refused;
    QImage profiled = noise(1000, 500);
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("PNG with a colour profile") << "profiled.png" << encoded(profiled, "png") << QSize(200, 100)
                                                << refused;
    QImage commented = noise(1000, 500);
    commented.setText(QStringLiteral("Comment"), QString(30000, QLatin1Char('x')));
    QTest::newRow("JPEG with a comment") << "commented.jpg" << encoded(commented, "jpg") << QSize(200, 100) << refused;
    // Icons are not decoded, whatever they hold.
    for (int edge : {10000, 20000})
        QTest::addRow("icon under .jpg holding a PNG of %d square", edge)
            << QStringLiteral("icon-%1.jpg").arg(edge) << iconHolding(plainPng(edge, edge, 8, 6)) << QSize() << refused;
    // Decoded one at a time within the budget: real pictures get their
    // small copy, however their format keeps them.
    const qint64 budget = kDecodingBoundKb;
    QTest::newRow("interlaced PNG of 5,000 square") << "woven.png" << interlacedPng(5000, 5000) << QSize(200, 200)
                                                    << budget;
    QTest::newRow("8-bit grey PNG of 7,000 square") << "grey.png" << plainPng(7000, 7000, 8, 0) << QSize(200, 200)
                                                    << budget;
    QTest::newRow("24 MP progressive photo") << "photo.jpg" << progressiveJpeg(photo(6000, 4000)) << QSize(200, 133)
                                             << budget;
}

void TestPictureUpload::craftedPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, small);
    QFETCH(qint64, boundKb);
    QVERIFY(!content.isEmpty());
    const QString path = m_dir.filePath(name);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), qint64(content.size()));
    }
    QDir(MediaPath::root()).removeRecursively();

    RavelUploader uploader;
    uploader.setSection("products");
    QElapsedTimer clock;
    clock.start();
    const QString reference = uploader.uploadFile(QUrl::fromLocalFile(path).toString());
    const qint64 took = clock.elapsed();
    QVERIFY2(reference == "ravel://products/source/" + name, qPrintable(reference + ": " + uploader.failure()));

    // The server is there for the next request, within its memory.
    QVERIFY(m_srv.isRunning());
    QCOMPARE(m_srv.request("GET", "imagecache/" + m_folder + "/products/source/" + name, QByteArray(), nullptr,
                           {{"Authorization", basicLogin()}}),
             200);
    const qint64 peak = peakMemoryKb(m_srv.processId());
    qInfo("%s: %lld ms, server peak %lld kB (%lld kB at start)", qPrintable(name), took, peak, m_startPeakKb);
    if (peaksMeasureTheProgram())
        QVERIFY2(peak - m_startPeakKb < boundKb, qPrintable(QStringLiteral("peak %1 kB").arg(peak)));
    QVERIFY2(took < kAnswerBoundMs, qPrintable(QStringLiteral("%1 ms").arg(took)));

    // The file as it came; a small copy only of a picture within the bound.
    QVERIFY(readFile(serverFile("source", name)) == content);
    if (!small.isValid()) {
        QVERIFY(!QFileInfo::exists(serverFile("small", name)));
    } else {
        const QImage copy(serverFile("small", name));
        QCOMPARE(copy.size(), small);
        QVERIFY2(copy.textKeys().isEmpty(), qPrintable(copy.textKeys().join(',')));
        // a PNG's critical chunks alone
        const QByteArray png = readFile(serverFile("small", name));
        if (png.startsWith("\x89PNG")) {
            for (int at = 8; at + 12 <= png.size(); at += 12 + int(qFromBigEndian<quint32>(png.constData() + at)))
                QVERIFY2(!(png.at(at + 4) & 0x20), png.mid(at + 4, 4).constData());
        }
    }
}

// Six PNGs of 64 square with ten texts of 8 MB each (78 KB in the file),
// uploaded at once: each stored as it came without a small copy, the
// server's peak far below a decode.
void TestPictureUpload::wordyPicturesAtOnce()
{
    std::vector<QByteArray> wordy;
    for (int i = 0; i < 6; ++i) // (of their own content: not one stored file)
        wordy.push_back(pngWithCompressedText(64, 64, 10, 7900 * 1000 + 1 + i));
    std::vector<int> statuses(6, -1);
    const std::string path = ("/imagecache/" + m_folder + "/products/").toStdString();
    const std::string login = basicLogin().toStdString();
    const int port = m_srv.port();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(300, 0);
            const std::string name = "wordy-at-once-" + std::to_string(i) + ".png";
            const httplib::MultipartFormDataItems items{{name, wordy[i].toStdString(), name, ""}};
            const auto res = client.Post(path.c_str(), {{"Authorization", login}}, items);
            statuses[i] = res ? res->status : 0;
        });
    }
    for (std::thread &t : threads)
        t.join();
    const qint64 peak = peakMemoryKb(m_srv.processId());
    qInfo("6 wordy PNGs at once: server peak %lld kB (%lld kB at start)", peak, m_startPeakKb);
    QVERIFY(m_srv.isRunning());
    for (size_t i = 0; i < statuses.size(); ++i) {
        QCOMPARE(statuses[i], 200);
        const QString name = QStringLiteral("wordy-at-once-%1.png").arg(i);
        QVERIFY(readFile(serverFile("source", name)) == wordy[i]);
        QVERIFY(!QFileInfo::exists(serverFile("small", name)));
    }
    if (peaksMeasureTheProgram())
        QVERIFY2(peak - m_startPeakKb < kRefusedBoundKb, qPrintable(QStringLiteral("peak %1 kB").arg(peak)));
}

// Costly pictures uploaded at once, each a decode of a few hundred MB: they
// are decoded one after the other, so the server's peak stays within its
// budget, and each gets its small copy.
void TestPictureUpload::costlyPicturesAtOnce()
{
    const QByteArray grey = plainPng(7000, 7000, 8, 0);
    const QByteArray photograph = progressiveJpeg(photo(6000, 4000));
    QVERIFY(!grey.isEmpty() && !photograph.isEmpty());
    struct Upload
    {
        QString name;
        QByteArray content;
        int status = -1;
    };
    std::vector<Upload> uploads;
    for (int i = 0; i < 3; ++i) {
        uploads.push_back({QStringLiteral("grey-at-once-%1.png").arg(i), grey});
        uploads.push_back({QStringLiteral("photo-at-once-%1.jpg").arg(i), photograph});
    }
    const std::string path = ("/imagecache/" + m_folder + "/products/").toStdString();
    const std::string login = basicLogin().toStdString();
    const int port = m_srv.port();
    std::vector<std::thread> threads;
    for (Upload &u : uploads) {
        threads.emplace_back([&u, path, login, port] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(300, 0);
            const std::string name = u.name.toStdString();
            const httplib::MultipartFormDataItems items{{name, u.content.toStdString(), name, ""}};
            const auto res = client.Post(path.c_str(), {{"Authorization", login}}, items);
            u.status = res ? res->status : 0;
        });
    }
    for (std::thread &t : threads)
        t.join();
    const qint64 peak = peakMemoryKb(m_srv.processId());
    qInfo("%d costly pictures at once: server peak %lld kB (%lld kB at start)", int(uploads.size()), peak, m_startPeakKb);
    QVERIFY(m_srv.isRunning());
    for (const Upload &u : uploads) {
        QCOMPARE(u.status, 200);
        QVERIFY2(!QImage(serverFile("small", u.name)).isNull(), qPrintable(u.name));
    }
    if (peaksMeasureTheProgram())
        QVERIFY2(peak - m_startPeakKb < kDecodingBoundKb, qPrintable(QStringLiteral("peak %1 kB").arg(peak)));
}

// demo uploads a product picture and a campaign picture into demo's media
// folder; clerk's device, signed in as clerk with clerk's own media address,
// finds both in its list, downloads them and has demo's bytes. A picture of
// the same name and other content from another user takes a name of its own.
void TestPictureUpload::picturesReachEveryUser()
{
    const auto upload = [this](const QString &section, const QString &name, const QByteArray &content) {
        const QString path = m_dir.filePath(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            return QString();
        f.close();
        RavelUploader uploader;
        uploader.setSection(section);
        return uploader.uploadFile(QUrl::fromLocalFile(path).toString());
    };
    const QByteArray product = encoded(photo(640, 480), "jpg");
    const QByteArray campaign = encoded(noise(300, 200), "png");
    m_srv.signInForMedia();
    QCOMPARE(upload("products", "shared-frame.jpg", product), QStringLiteral("ravel://products/source/shared-frame.jpg"));
    QCOMPARE(upload("campaigns", "winter-sale.png", campaign), QStringLiteral("ravel://campaigns/source/winter-sale.png"));

    // keeper stores products too: the same name with other content is
    // another file for everyone.
    {
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue(QStringLiteral("cacheurl"),
                          AppSettings::formCacheUrl(m_srv.baseUrl(), DevServerProcess::KeeperUser));
        settings.sync();
    }
    NetworkAccess::setServerCredentials(DevServerProcess::KeeperUser, DevServerProcess::KeeperPassword);
    QCOMPARE(upload("products", "shared-frame.jpg", encoded(noise(64, 64), "jpg")),
             QStringLiteral("ravel://products/source/shared-frame-1.jpg"));

    // clerk's device.
    {
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue(QStringLiteral("cacheurl"),
                          AppSettings::formCacheUrl(m_srv.baseUrl(), DevServerProcess::ClerkUser));
        settings.sync();
    }
    NetworkAccess::setServerCredentials(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
    const auto restore = qScopeGuard([this] { m_srv.signInForMedia(); });
    QDir(MediaPath::root()).removeRecursively();
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    manager.getAll();
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0; }, 120000));
    QCOMPARE(readFile(MediaPath::root() + "products/source/shared-frame.jpg"), product);
    QCOMPARE(readFile(MediaPath::root() + "campaigns/source/winter-sale.png"), campaign);
    QVERIFY(QFileInfo::exists(MediaPath::root() + "products/small/shared-frame.jpg"));
    QVERIFY(QFileInfo::exists(MediaPath::root() + "products/source/shared-frame-1.jpg"));

    // Served under clerk's own address, never sniffed as another type.
    QByteArray body;
    const QByteArray login = "Basic " + (QByteArray(DevServerProcess::ClerkUser) + ':' + DevServerProcess::ClerkPassword).toBase64();
    const QString clerkFolder = DevServerProcess::mediaFolder(QString::fromLatin1(DevServerProcess::ClerkUser));
    QCOMPARE(m_srv.request("GET", "imagecache/" + clerkFolder + "/campaigns/source/winter-sale.png", QByteArray(), &body,
                           {{"Authorization", login}}),
             200);
    QCOMPARE(body, campaign);
    QCOMPARE(m_srv.request("GET", "imagecache/" + clerkFolder + "/products/source/none.jpg", QByteArray(), nullptr,
                           {{"Authorization", login}}),
             404);
}

// What the server's judge says a JPEG costs to decode, against the
// coefficients libjpeg keeps for it: every block's 64 of 2 bytes when the
// picture comes in several scans (progressive, or a first scan of fewer
// components than the frame), none when one scan holds them all.
void TestPictureUpload::judgedJpegs_data()
{
    using namespace HandmadeJpeg;
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("kept"); // -1: refused

    const auto all = [](const QSize &size, int components) {
        return qint64(components) * blocks(size.width(), size.height()) * 128;
    };
    const int w = kTwentyMp.width();
    const int h = kTwentyMp.height();
    const qint64 exifBytes = 1100 * 1000;
    QTest::newRow("split-scan 3 components, 20 MP") << sequential(0xC0, w, h, {{1}, {2}, {3}}) << all(kTwentyMp, 3);
    QTest::newRow("split-scan 3 components, 50 MP")
        << sequential(0xC0, kFiftyMp.width(), kFiftyMp.height(), {{1}, {2}, {3}}) << all(kFiftyMp, 3);
    QTest::newRow("split-scan 4 components, extended, 20 MP")
        << sequential(0xC1, w, h, {{1}, {2}, {3}, {4}}) << all(kTwentyMp, 4);
    QTest::newRow("split-scan 4 components, 50 MP: over a decode's bound")
        << sequential(0xC0, kFiftyMp.width(), kFiftyMp.height(), {{1}, {2}, {3}, {4}}) << qint64(-1);
    QTest::newRow("first scan 2 of 3 components") << sequential(0xC0, w, h, {{1, 2}, {3}}) << all(kTwentyMp, 3);
    QTest::newRow("arithmetic-coded, split-scan 3 components")
        << sequential(0xC9, w, h, {{1}, {2}, {3}}) << all(kTwentyMp, 3);
    QTest::newRow("arithmetic-coded, one scan") << sequential(0xC9, w, h, {{1, 2, 3}}) << qint64(0);
    QTest::newRow("one scan") << sequential(0xC0, w, h, {{1, 2, 3}}) << qint64(0);
    QTest::newRow("split-scan behind 1.1 MB of Exif")
        << sequential(0xC0, w, h, {{1}, {2}, {3}}, exifBytes) << all(kTwentyMp, 3);
    QTest::newRow("progressive behind 1.1 MB of Exif") << progressive(w, h, exifBytes) << all(kTwentyMp, 3);
    QTest::newRow("progressive behind 1.1 MB of Exif, scans of a few bytes")
        << progressive(w, h, exifBytes, false) << qint64(-1);
    QTest::newRow("frame behind 17 MB of Exif") << sequential(0xC0, w, h, {{1, 2, 3}}, 17 * 1000 * 1000) << qint64(-1);
}

void TestPictureUpload::judgedJpegs()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, kept);
    QBuffer file(&content);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const devserver::PictureCost cost = devserver::judgePicture(file, 200);
    QCOMPARE(cost.format, QByteArray("jpeg"));
    if (kept < 0) {
        QVERIFY2(!cost.refusal.isEmpty(), qPrintable(QStringLiteral("judged %1 MB").arg(cost.decodeBytes / 1e6)));
        return;
    }
    QVERIFY2(cost.refusal.isEmpty(), qPrintable(cost.refusal));
    // Priced at what the decoder keeps, and near it.
    QVERIFY2(cost.decodeBytes >= kept && cost.decodeBytes < kept + 32 * 1000 * 1000,
             qPrintable(QStringLiteral("judged %1 MB, keeps %2 MB").arg(cost.decodeBytes / 1e6).arg(kept / 1e6)));
}

// keeper names keeper's own media folder and demo's, with the sections'
// read levels granted and withdrawn: the list, the file, its small copy and
// the existence check show a file only in a section keeper reads, whoever's
// folder holds it and whichever folder the address names.
void TestPictureUpload::mediaRights_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("folderOf");
    QTest::addColumn<QString>("products"); // keeper's levels
    QTest::addColumn<QString>("campaigns");
    QTest::addColumn<bool>("readsProducts");
    QTest::addColumn<bool>("readsCampaigns");
    struct Levels
    {
        const char *name, *products, *campaigns;
        bool readsProducts, readsCampaigns;
    };
    const Levels levels[] = {{"granted", "restrictedwrite", "read", true, true},
                             {"withdrawn", "none", "none", false, false},
                             {"campaigns withdrawn", "read", "none", true, false},
                             {"products withdrawn", "none", "read", false, true}};
    for (const Levels &l : levels) {
        for (const char *folder : {"keeper", "demo"}) {
            for (const char *route : {"list", "file", "small copy", "fileexists"}) {
                // Campaign pictures have no small copy.
                if (qstrcmp(route, "small copy") == 0 && l.readsProducts && !l.readsCampaigns)
                    continue;
                QTest::addRow("%s, %s's folder, %s", route, folder, l.name)
                    << route << folder << l.products << l.campaigns << l.readsProducts << l.readsCampaigns;
            }
        }
    }
}

void TestPictureUpload::mediaRights()
{
    QFETCH(QString, route);
    QFETCH(QString, folderOf);
    QFETCH(QString, products);
    QFETCH(QString, campaigns);
    QFETCH(bool, readsProducts);
    QFETCH(bool, readsCampaigns);
    struct File
    {
        QByteArray owner;
        QString section, name;
        QByteArray content;
    };
    static const std::vector<File> files{
        {"demo", "products", "rights-demo.jpg", encoded(noise(300, 200), "jpg")},
        {"demo", "campaigns", "rights-demo.png", encoded(noise(120, 80), "png")},
        {"keeper", "products", "rights-keeper.jpg", encoded(noise(240, 240), "jpg")},
        {"keeper", "campaigns", "rights-keeper.png", encoded(noise(90, 60), "png")}};
    const QString keeperLevels = QStringLiteral("SELECT permissions FROM users WHERE user_id=3");
    static const QString original = m_srv.storeRows(keeperLevels).value(0);
    QVERIFY(original.startsWith('{'));
    const auto restore = qScopeGuard([this] {
        m_srv.storeExec(QStringLiteral("UPDATE users SET permissions=? WHERE user_id=3"), {original});
    });
    static bool stored = false;
    if (!stored) {
        // keeper stores a campaign picture while keeper may.
        QVERIFY(m_srv.storeExec(QStringLiteral("UPDATE users SET permissions=json_set(permissions, '$.campaigns', "
                                               "'write') WHERE user_id=3")));
        for (const File &f : files) {
            const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"" + f.name.toUtf8() + "\"; filename=\""
                                    + f.name.toUtf8() + "\"\r\n\r\n" + f.content + "\r\n--XyZ--\r\n";
            QByteArray reply;
            QCOMPARE(m_srv.request("POST", "imagecache/" + DevServerProcess::mediaFolder(f.owner) + '/' + f.section + '/',
                                   body, &reply,
                                   {{"Content-Type", "multipart/form-data; boundary=XyZ"}, {"Authorization", basicLogin(f.owner)}}),
                     200);
            QVERIFY2(reply.contains("success"), reply.constData());
        }
        stored = true;
    }
    QVERIFY(m_srv.storeExec(QStringLiteral("UPDATE users SET permissions=json_set(permissions, '$.products', ?, "
                                           "'$.campaigns', ?) WHERE user_id=3"),
                            {products, campaigns}));

    const QString folder = DevServerProcess::mediaFolder(folderOf);
    const QList<QPair<QByteArray, QByteArray>> login{{"Authorization", basicLogin("keeper")}};
    const auto reads = [&](const QString &section) { return section == "products" ? readsProducts : readsCampaigns; };
    QByteArray body;
    if (route == "list") {
        QCOMPARE(m_srv.request("GET", "imagecache/" + folder + '/', QByteArray(), &body, login), 200);
        const QJsonObject list = QJsonDocument::fromJson(body).object();
        for (const File &f : files) {
            const QString name = "ravel://" + f.section + "/source/" + f.name;
            QVERIFY2(list.contains(name) == reads(f.section), qPrintable(name));
            QVERIFY(!reads(f.section) || list.value(name).toObject().value("url").toString().contains(folder));
        }
        // Nothing of a section keeper may not read.
        for (auto it = list.begin(); it != list.end(); ++it) {
            const QString section = it.key().mid(8).section('/', 0, 0);
            if (section == "products" || section == "campaigns")
                QVERIFY2(reads(section), qPrintable(it.key()));
        }
    } else if (route == "fileexists") {
        for (const File &f : files) {
            const QString path = QStringLiteral("fileexists/%1/%2/%3/%4/%5")
                                     .arg(folder, f.section,
                                          QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex()))
                                     .arg(f.content.size())
                                     .arg(f.name);
            QCOMPARE(m_srv.request("GET", path, QByteArray(), &body, login), 200);
            const QJsonObject reply = QJsonDocument::fromJson(body).object();
            QVERIFY2(reply.contains("success") == reads(f.section), body.constData());
            if (reads(f.section))
                QCOMPARE(reply.value("success").toObject().value("filename").toString(),
                         "ravel://" + f.section + "/source/" + f.name);
        }
    } else {
        const bool small = route == "small copy";
        for (const File &f : files) {
            if (small && f.section != "products")
                continue;
            const QString path = "imagecache/" + folder + '/' + f.section + (small ? "/small/" : "/source/") + f.name;
            const int status = m_srv.request("GET", path, QByteArray(), &body, login);
            QCOMPARE(status, reads(f.section) ? 200 : 404);
            if (reads(f.section) && small)
                QCOMPARE(QImage::fromData(body).width(), 200);
            else if (reads(f.section))
                QCOMPARE(body, f.content);
            else
                QVERIFY(!body.contains(f.content.left(64)));
        }
    }
}

RAVEL_TEST_MAIN(TestPictureUpload)
#include "tst_pictureupload.moc"
