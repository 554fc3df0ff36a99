// The picture gate against pictures that hide their cost and servers that
// stall. The process's peak growth while cards (198 x 98) show JPEGs whose
// decode keeps every coefficient (a scan per component of 3 and of 4, an
// arithmetic one, a progressive one behind 1.1 MB of EXIF), PNGs of 64
// square with 10, 50 and 200 compressed texts of 8 MB, and icon files
// (named .jpg) claiming 256 square that hold a PNG of 10,000 and 20,000
// square, one card and two at once; then how long a server picture that
// stalls, or brings a byte every 5 s, stays Loading (at the stall bound the
// program uses).
// Run by hand: bench_picturegate   (RAVEL_BENCH_RUNS runs, default 5;
// RAVEL_BENCH_STALL=0 leaves the stalled pictures out; RAVEL_BENCH_ONLY=<text>
// keeps the pictures whose name holds it)
// Target: one card's peak within the gate's judged cost, two at once within
// its budget (400 MiB); a stalled picture Loading no longer than the bound.

#include "app/core/picturegate.h"
#include "app/qmltypes.h"
#include "common/craftedpictures.h"
#include "common/loopbackhttp.h"
#include "common/testenv.h"
#include "media/picturegate/hiddenjpegs.h"
#include "bench/benchcommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QObject *make(QQmlEngine &engine, const QString &items)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick 2.7; import com.merovant.ravel 1.0; Column { %1 }").arg(items).toUtf8(),
                      QUrl(QStringLiteral("qrc:/UI/desktop/picturebench.qml")));
    QObject *root = component.create();
    if (!root)
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return root;
}

QList<QQuickItem *> images(QObject *root)
{
    QList<QQuickItem *> out;
    for (QQuickItem *i : root->findChildren<QQuickItem *>())
        if (i->inherits("QQuickImage"))
            out.append(i);
    return out;
}

QString card(const QString &address)
{
    return QStringLiteral("Image { width: 198; height: 98; sourceSize: Qt.size(width, height); source: Pictures.address(\"%1\") }\n")
        .arg(address);
}

void print(const char *what, std::vector<double> v, const char *unit)
{
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.1f %s, median %.1f %s, max %.1f %s\n", what, v.front(), unit, v[v.size() / 2], unit, v.back(),
                unit);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    Bench::quietLog();
    registerModelQmlTypes();
    const int runs = qMax(1, qEnvironmentVariableIsSet("RAVEL_BENCH_RUNS") ? qEnvironmentVariableIntValue("RAVEL_BENCH_RUNS") : 5);
    QTemporaryDir dir;

    struct Hidden {
        const char *name;
        HiddenJpegs::Shape shape;
        std::function<QByteArray()> bytes; // set: not a JPEG of `shape`
    };
    std::vector<Hidden> hidden(4);
    hidden[0].name = "48 MP, a scan per component of 3";
    hidden[0].shape.splitScans = true;
    hidden[1].name = "24 MP, a scan per component of 4";
    hidden[1].shape.splitScans = true;
    hidden[1].shape.components = 4;
    hidden[1].shape.width = 6000;
    hidden[1].shape.height = 4000;
    hidden[2].name = "48 MP arithmetic, a scan per component of 3";
    hidden[2].shape.splitScans = true;
    hidden[2].shape.arithmetic = true;
    hidden[3].name = "48 MP progressive behind 1.1 MB of EXIF";
    hidden[3].shape.progressive = true;
    hidden[3].shape.metadataBytes = 1100 * 1000;
    hidden.push_back({"PNG of 64 square, 10 texts of 8 MB", {}, [] { return CraftedPictures::pngWithCompressedText(64, 64, 10, 7900 * 1000); }});
    hidden.push_back({"PNG of 64 square, 50 texts of 8 MB", {}, [] { return CraftedPictures::pngWithCompressedText(64, 64, 50, 7900 * 1000); }});
    hidden.push_back({"PNG of 64 square, 200 texts of 8 MB", {}, [] { return CraftedPictures::pngWithCompressedText(64, 64, 200, 7900 * 1000); }});
    hidden.push_back({"icon claiming 256 square, a PNG of 10,000 square", {}, [] { return CraftedPictures::iconHolding(CraftedPictures::plainPng(10000, 10000, 8, 6)); }});
    hidden.push_back({"icon claiming 256 square, a PNG of 20,000 square", {}, [] { return CraftedPictures::iconHolding(CraftedPictures::plainPng(20000, 20000, 8, 6)); }});
    const QString only = qEnvironmentVariable("RAVEL_BENCH_ONLY");
    int file = 0;
    for (const Hidden &h : hidden) {
        if (!QString::fromLatin1(h.name).contains(only))
            continue;
        const QByteArray bytes = h.bytes ? h.bytes() : HiddenJpegs::jpeg(h.shape);
        std::printf("%s (%.0f KB)\n", h.name, bytes.size() / 1000.0);
        for (int atOnce = 1; atOnce <= 2; ++atOnce) {
            std::vector<double> peaks;
            qint64 judged = 0;
            for (int r = 0; r < runs; ++r) {
                QString items;
                for (int k = 0; k < atOnce; ++k) {
                    // a name of its own: the picture cache keeps what shows by its address
                    const QString path = dir.filePath(QStringLiteral("hidden-%1.jpg").arg(++file));
                    QFile f(path);
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                        return 1;
                    f.close();
                    judged = PictureGate::judge(path, QSize(198, 98)).cost;
                    items += card(QUrl::fromLocalFile(path).toString());
                }
                QQmlEngine engine;
                CraftedPictures::resetPeakMemory();
                const qint64 before = CraftedPictures::residentMemoryKb();
                QScopedPointer<QObject> root(make(engine, items));
                if (!root)
                    return 1;
                for (QQuickItem *i : images(root.data()))
                    while (i->property("status").toInt() == 2)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                peaks.push_back((CraftedPictures::peakMemoryKb() - before) / 1024.0);
            }
            print(atOnce == 1 ? "  one card, peak growth" : "  two at once, peak growth", peaks, "MiB");
            if (atOnce == 1)
                std::printf("  judged %.1f MiB\n", judged / 1048576.0);
        }
    }

    if (qEnvironmentVariableIsSet("RAVEL_BENCH_STALL") && qEnvironmentVariableIntValue("RAVEL_BENCH_STALL") == 0)
        return 0;
    // stalled and trickling pictures, all at once, each timed until it ends
    std::atomic<bool> released{false};
    httplib::Server server;
    server.Get(R"(/(\w+)/(\d+))", [&](const httplib::Request &req, httplib::Response &res) {
        const bool trickle = req.matches[1] == "trickle";
        res.set_chunked_content_provider("image/jpeg", [&, trickle](size_t, httplib::DataSink &sink) {
            for (int waited = 0; !released && (!trickle || waited < 500); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return trickle && !released && sink.write("\xFF", 1);
        });
    });
    std::thread thread;
    const int port = serveOnLoopback(server, thread);
    if (port <= 0)
        return 1;
    QString items;
    for (int r = 0; r < runs; ++r)
        for (const char *kind : {"stall", "trickle"})
            items += card(QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(port).arg(QLatin1String(kind)).arg(r));
    {
        QQmlEngine engine;
        QElapsedTimer clock;
        clock.start();
        QScopedPointer<QObject> root(make(engine, items));
        if (!root)
            return 1;
        const QList<QQuickItem *> shown = images(root.data());
        std::vector<double> stalled, trickled;
        std::vector<bool> ended(size_t(shown.size()), false);
        for (int left = shown.size(); left > 0;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            for (int k = 0; k < shown.size(); ++k) {
                if (ended[size_t(k)] || shown[k]->property("status").toInt() == 2)
                    continue;
                ended[size_t(k)] = true;
                --left;
                (k % 2 ? trickled : stalled).push_back(clock.elapsed() / 1000.0);
            }
        }
        std::printf("stall bound %.0f s\n", PictureGate::stallBound() / 1000.0);
        print("a stalled picture, Loading for", stalled, "s");
        print("a byte every 5 s, Loading for", trickled, "s");
    }
    released = true;
    stopServing(server, thread);
    return 0;
}
