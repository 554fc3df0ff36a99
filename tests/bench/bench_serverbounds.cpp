// What a broken or hostile server sends, against the interface thread: the
// longest gap of a 10 ms timer on it (the longest time the window cannot
// draw) while the program takes each of these in, and the time until it is
// done with it:
//   call    a page whose statement calls printf with huge widths
//   page    a page of statements each inside its budget, together past the page's
//   schema  a schema of 20,000 tables
//   index   a clean copy whose server index makes values too long
//   indexes the clean copy's own indexes over 100,000 products (the legitimate build)
//   reply   a 60 MB reply arriving, then read whole (120 MB with "reply 120"); "arrival"
//           is the stall while it arrives
//   file    a media file listed as 10 bytes that streams 2 GB
//   list    a media list of 100,000 entries taken in
// Run by hand: bench_serverbounds [case [size]]   (RAVEL_BENCH_RUNS runs, default 7)
// Targets: each stall within its budget (call, page, schema: the page's
// 20 s; index: the index build's 30 s), or 100 ms (reply, file, list).

#include "app/core/database.h"
#include "app/core/mediapath.h"
#include "sync/downloadmanager.h"
#include "sync/networkaccess.h"
#include "sync/syncdatabase.h"
#include "bench/benchcommon.h"
#include "media/localserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void dropDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

struct Figure
{
    double stall = 0; // ms
    double total = 0; // ms
};

// Runs `work` from the event loop; it calls `done` when it is over (at once
// for work that blocks). The longest gap of a 10 ms timer meanwhile.
Figure measure(const std::function<void(std::function<void()> done)> &work)
{
    QEventLoop loop;
    Bench::StallProbe probe(10);
    QElapsedTimer clock;
    probe.start();
    clock.start();
    QTimer::singleShot(0, [&] { work([&] { loop.quit(); }); });
    loop.exec();
    Figure f;
    f.total = clock.nsecsElapsed() / 1e6;
    f.stall = double(probe.stop());
    return f;
}

void report(const char *name, std::vector<Figure> figures)
{
    const auto line = [&](const char *what, double Figure::*member) {
        std::vector<double> v;
        for (const Figure &f : figures)
            v.push_back(f.*member);
        std::sort(v.begin(), v.end());
        std::printf("  %-8s %-6s min %9.1f ms, median %9.1f ms, max %9.1f ms\n", name, what, v.front(), v[v.size() / 2],
                    v.back());
    };
    line("stall", &Figure::stall);
    line("total", &Figure::total);
    std::fflush(stdout);
}

void blocking(std::function<void()> step, std::function<void()> done)
{
    step();
    done();
}

QString slowStatement()
{
    return QStringLiteral("INSERT INTO brands (title) SELECT 'slow' WHERE (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                          "SELECT n+1 FROM c WHERE n<30000000) SELECT count(*) FROM c) < 0");
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(dropDebug);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const qint64 size = argc > 2 ? std::atoll(argv[2]) : 0;
    const auto wanted = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    if (!Bench::createDatabase())
        return 1;
    QString error;
    // The program's schema as a server sends it, its tables, then its
    // indexes, read before the cases below replace it.
    QStringList schema;
    for (const char *type : {"table", "index"}) {
        QSqlQuery q(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='%1' AND sql IS NOT NULL "
                                   "AND name NOT LIKE 'sqlite_%'")
                        .arg(QLatin1String(type)));
        while (q.next())
            schema << q.value(0).toString();
    }

    if (wanted("call")) {
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i)
            f.push_back(measure([&](std::function<void()> done) {
                blocking([&] {
                    SyncDatabase::runPage({{"INSERT INTO brands (title) VALUES (printf('%.*c%.*c', 2147483647, 'x', "
                                            "2147483647, 'y'))",
                                            {}}},
                                          &error);
                },
                         done);
            }));
        std::printf("call: %s\n", qPrintable(error));
        report("call", f);
    }
    if (wanted("page")) {
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i) {
            QVector<SyncDatabase::Statement> page;
            for (int s = 0; s < 15; ++s)
                page.append(SyncDatabase::Statement{slowStatement(), {}});
            f.push_back(measure([&](std::function<void()> done) {
                blocking([&] { SyncDatabase::runPage(page, &error); }, done);
            }));
        }
        std::printf("page: %s\n", qPrintable(error.left(120)));
        report("page", f);
    }
    if (wanted("schema")) {
        QString text;
        for (int t = 0; t < 20000; ++t)
            text += QStringLiteral("CREATE TABLE extra%1 (a, b, c);").arg(t);
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i)
            f.push_back(measure([&](std::function<void()> done) {
                blocking([&] {
                    SyncDatabase::copySchema(text, &error);
                    SyncDatabase::settle();
                },
                         done);
            }));
        std::printf("schema: %s\n", qPrintable(error.left(120)));
        report("schema", f);
    }
    if (wanted("index")) {
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i) {
            SyncDatabase::copySchema(QStringLiteral("CREATE TABLE brands (brand_id INTEGER PRIMARY KEY, title TEXT);"
                                                    "CREATE INDEX brands_costly ON brands "
                                                    "(length(hex(zeroblob(20000000 + brand_id))))"));
            Bench::exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 100) "
                        "INSERT INTO brands SELECT x, 'b' FROM c");
            SyncDatabase::copyData(QVector<QByteArray>{});
            f.push_back(measure([&](std::function<void()> done) {
                blocking([&] { SyncDatabase::settle(&error); }, done);
            }));
        }
        std::printf("index: %s\n", qPrintable(error.left(160)));
        report("index", f);
    }
    if (wanted("indexes")) {
        // The legitimate build: the schema's own indexes over 100,000
        // products with three tags each.
        const int products = size > 0 ? int(size) : 100000;
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i) {
            if (!SyncDatabase::copySchema(schema.join(QLatin1Char(';')), &error)) {
                std::fprintf(stderr, "schema: %s\n", qPrintable(error));
                return 1;
            }
            QSqlDatabase::database().transaction();
            Bench::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < %1) "
                                       "INSERT INTO products (product_id, title, sku, created, modified) "
                                       "SELECT x, 'Product ' || x, 'SKU-' || x, '2024-01-01 00:00:00', "
                                       "'2024-01-01 00:00:00' FROM c")
                            .arg(products));
            QSqlDatabase::database().commit();
            QSqlDatabase::database().transaction();
            Bench::tagItems(products * 3, products);
            QSqlDatabase::database().commit();
            SyncDatabase::copyData(QVector<QByteArray>{});
            f.push_back(measure([&](std::function<void()> done) {
                blocking([&] {
                    if (!SyncDatabase::settle(&error))
                        std::fprintf(stderr, "indexes: %s\n", qPrintable(error));
                },
                         done);
            }));
        }
        report("indexes", f);
    }
    if (wanted("reply")) {
        const qint64 bytes = (size > 0 ? size : 60) * 1024 * 1024;
        LocalServer server;
        const auto body = std::make_shared<std::string>("{\"result\":\"success\",\"text\":\"" + std::string(size_t(bytes), 'a') + "\"}");
        server.http.Post("/big", [body](const httplib::Request &, httplib::Response &res) {
            res.set_content(*body, "application/json");
        });
        if (!server.start())
            return 1;
        // A message to the Ravel server, as the sync controller sends it.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.base());
        QNetworkAccessManager *manager = NetworkAccess::create(&app);
        std::vector<Figure> f, arrival;
        qint64 read = 0;
        for (int i = 0; i < Bench::runs(); ++i) {
            Bench::StallProbe probe(10);
            f.push_back(measure([&](std::function<void()> done) {
                probe.start();
                QNetworkRequest request(QUrl(server.base() + "big"));
                request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                QNetworkReply *reply = manager->post(request, QByteArray("{}"));
                QObject::connect(reply, &QNetworkReply::finished, [reply, done, &read, &probe, &arrival] {
                    // While it arrived; then the read of the whole.
                    arrival.push_back(Figure{double(probe.stop()), 0});
                    read = reply->readAll().size();
                    reply->deleteLater();
                    done();
                });
            }));
        }
        std::printf("reply: %lld bytes read\n", read);
        report("reply", f);
        report("arrival", arrival);
    }
    if (wanted("file") || wanted("list")) {
        LocalServer server;
        if (!server.bind())
            return 1;
        const QString folder = server.base() + QStringLiteral("imagecache/f/");
        const qint64 stream = (size > 0 ? size : 2048) * 1024 * 1024;
        const int entries = size > 0 ? int(size) : 100000;
        QByteArray list;
        if (only == QLatin1String("list")) {
            QJsonObject o;
            for (int n = 0; n < entries; ++n)
                o.insert(QStringLiteral("ravel://products/source/p%1.jpg").arg(n),
                         QJsonObject{{"url", folder + QStringLiteral("products/source/p%1.jpg").arg(n)},
                                     {"filesize", 10},
                                     {"filehash", "0123456789abcdef0123456789abcdef"}});
            list = QJsonDocument(o).toJson(QJsonDocument::Compact);
        } else {
            list = QJsonDocument(QJsonObject{{"ravel://products/source/big.jpg",
                                              QJsonObject{{"url", folder + "products/source/big.jpg"},
                                                          {"filesize", 10},
                                                          {"filehash", "0123456789abcdef0123456789abcdef"}}}})
                       .toJson(QJsonDocument::Compact);
        }
        const auto listBody = std::make_shared<std::string>(list.toStdString());
        server.http.Get("/imagecache/f/", [listBody](const httplib::Request &, httplib::Response &res) {
            res.set_content(*listBody, "application/json");
        });
        server.http.Get("/imagecache/f/products/source/big.jpg", [stream](const httplib::Request &, httplib::Response &res) {
            const auto chunk = std::make_shared<std::string>(256 * 1024, 'x');
            res.set_chunked_content_provider("image/jpeg", [chunk, stream](size_t offset, httplib::DataSink &sink) {
                if (qint64(offset) >= stream) {
                    sink.done();
                    return true;
                }
                return sink.write(chunk->data(), chunk->size());
            });
        });
        // The entries of the list are not there: each fails at once.
        if (!server.run())
            return 1;
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("cacheurl", folder);
        std::vector<Figure> f;
        for (int i = 0; i < Bench::runs(); ++i) {
            QDir(MediaPath::root()).removeRecursively();
            auto manager = std::make_unique<DownloadManager>();
            f.push_back(measure([&](std::function<void()> done) {
                if (only == QLatin1String("list")) {
                    // Until every entry is in the queue.
                    QObject::connect(manager.get(), &DownloadManager::filesTotalChanged, [done, entries](int total) {
                        if (total == entries)
                            done();
                    });
                } else {
                    QObject::connect(manager.get(), &DownloadManager::finished, done);
                }
                manager->getAll();
            }));
            manager.reset();
        }
        report(only == QLatin1String("list") ? "list" : "file", f);
    }
    return 0;
}
