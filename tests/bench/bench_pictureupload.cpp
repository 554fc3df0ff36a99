// Product pictures uploaded to the local server as the product record
// uploads them, each timed as the user waits for it (the existence check,
// the upload and the server's small copy, until the reference comes back):
// ordinary 12-megapixel photos, each of new content, then JPEGs whose
// headers claim 23,000 and 60,000 pixels square. The server's peak memory
// (VmHWM) is shown after each kind.
// Run by hand: bench_pictureupload [side ...]   (RAVEL_BENCH_RUNS photos,
// default 15; the sides the crafted JPEGs claim, default 23000 60000)
// Target: a photo's median within 100 ms; the server's peak at most 64 MB
// above its start.

#include "common/craftedpictures.h"
#include "common/devserverprocess.h"
#include "bench/benchcommon.h"

#include "app/core/mediapath.h"
#include "sync/raveluploader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A photo-like picture (soft gradients, a few shapes) that differs by `n`.
QImage photo(int n)
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(40 + n % 200, 90, 160));
    sky.setColorAt(1, QColor(230, 200, 120 + n % 100));
    painter.fillRect(picture.rect(), sky);
    for (int k = 0; k < 40; ++k) {
        painter.setBrush(QColor((k * 37 + n) % 256, (k * 91) % 256, (k * 53 + 2 * n) % 256));
        painter.drawEllipse(QPoint((k * 997 + n * 13) % 4000, (k * 613) % 3000), 80 + k * 5, 60 + k * 3);
    }
    // The grain of a camera's sensor, so that it encodes as a photo does.
    painter.setOpacity(0.12);
    painter.drawImage(0, 0, CraftedPictures::noise(4000, 3000));
    return picture;
}

// Uploads the file and returns the milliseconds until the reference came
// back, -1 when it did not.
double upload(const QString &path)
{
    RavelUploader uploader;
    uploader.setSection(QStringLiteral("products"));
    QElapsedTimer clock;
    clock.start();
    const QString reference = uploader.uploadFile(QUrl::fromLocalFile(path).toString());
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!reference.startsWith(QLatin1String(MediaPath::scheme))) {
        std::fprintf(stderr, "%s was not stored: %s\n", qPrintable(path), qPrintable(reference));
        return -1;
    }
    return ms;
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog();
    if (!DevServerProcess::available()) {
        std::fprintf(stderr, "ravel-devserver is not built\n");
        return 1;
    }
    const int runs = std::max(1, qEnvironmentVariableIntValue("RAVEL_BENCH_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("RAVEL_BENCH_RUNS") : 15);
    QTemporaryDir dir;
    DevServerProcess server;
    if (!server.start(dir.path(), {"--demo-products", "10", "--quiet"})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    server.signInForMedia();
    const double startMiB = CraftedPictures::peakMemoryKb(server.processId()) / 1024.0;

    std::vector<double> photos;
    qint64 bytes = 0;
    for (int n = 0; n < runs; ++n) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("photo-%1.jpg").arg(n));
        const QByteArray jpeg = CraftedPictures::encoded(photo(n), "jpg");
        bytes += jpeg.size();
        if (!write(path, jpeg))
            return 1;
        const double ms = upload(path);
        if (ms < 0)
            return 1;
        photos.push_back(ms);
    }
    std::sort(photos.begin(), photos.end());
    const double median = photos[photos.size() / 2];
    const double photoPeak = CraftedPictures::peakMemoryKb(server.processId()) / 1024.0;
    std::printf("%d photos of 12 megapixels (%.1f MB each): min %.1f ms, median %.1f ms, max %.1f ms\n", runs,
                double(bytes) / runs / 1e6, photos.front(), median, photos.back());
    std::printf("server peak: %.1f MiB at start, %.1f MiB after the photos\n", startMiB, photoPeak);

    double peak = photoPeak;
    std::vector<int> sides;
    for (int a = 1; a < argc; ++a)
        sides.push_back(std::atoi(argv[a]));
    if (sides.empty())
        sides = {23000, 60000};
    for (const int side : sides) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("claims-%1.jpg").arg(side));
        if (!write(path, CraftedPictures::jpegClaiming(side, side)))
            return 1;
        const double ms = upload(path);
        if (ms < 0)
            return 1;
        peak = CraftedPictures::peakMemoryKb(server.processId()) / 1024.0;
        std::printf("a JPEG claiming %d pixels square: %.1f ms, server peak %.1f MiB\n", side, ms, peak);
    }
    std::printf("photo median: %.1f ms (target <= 100), ratio %.2f\n", median, median / 100.0);
    std::printf("server peak above its start: %.1f MiB (target <= 64), ratio %.2f\n", peak - startMiB,
                (peak - startMiB) / 64.0);
    DevServerProcess::signOut();
    server.stop();
    return 0;
}
