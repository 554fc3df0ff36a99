// Print runs of 1,000 labels with a 945 x 567 picture, the title, a custom
// field, a price group's price and a barcode at 300 dpi (job built once, each
// label filled, an EPC generated and registered per label, the job handed to
// a spooler stand-in that writes it to a file): 1,000 labels of one product,
// and one label each of 1,000 products. Each run sits beside the bare work of
// the run in the same process: the same print bytes written to a file and the
// same tag and item rows inserted in one transaction. The runs alternate,
// RAVEL_BENCH_RUNS times (default 7), after one label that is not counted.
// Then, with the record of local changes on, the run of one label each of
// 1,000 products started from the event loop as a page starts it, with and
// without "add to this location's stock" at a location of 90,000 stock rows:
// the longest stall of the interface thread, and the time until printed()
// (the tags in the stock).
// Run by hand: bench_labelprint [labels] [stock rows]

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/mediapath.h"
#include "labels/printerwidget.h"
#include "models/stock/productquantitytablemodel.h"
#include "platform/spooler/spooler.h"
#include "sync/localchanges.h"
#include "benchcommon.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Writes the job to a file, as a spooler hands it to its printer port.
class FileSpooler : public Spooler::Api
{
public:
    QString path;
    bool openPrinterW(const QString &, Spooler::Handle *h) override { *h = this; return true; }
    bool openPrinterA(const QByteArray &, Spooler::Handle *h) override { *h = this; return true; }
    quint32 startDocPrinter(Spooler::Handle, const QByteArray &, const QByteArray &) override { return 1; }
    bool startPagePrinter(Spooler::Handle) override { return true; }
    bool writePrinter(Spooler::Handle, const char *data, quint32 count, quint32 *written) override
    {
        QFile f(path);
        *written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) ? quint32(f.write(data, count)) : 0;
        return true;
    }
    bool endPagePrinter(Spooler::Handle) override { return true; }
    bool endDocPrinter(Spooler::Handle) override { return true; }
    bool closePrinter(Spooler::Handle) override { return true; }
};

sqlite3 *handle()
{
    const QVariant v = QSqlDatabase::database().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.data());
}

// The same bytes to a file, then the same rows in one transaction.
double plainWork(int count, const QByteArray &job, const QString &path)
{
    sqlite3 *db = handle();
    sqlite3_stmt *tag = nullptr, *item = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO transponders (epc, created, createdby, modified, modifiedby, status) "
                           "VALUES (?, '2024-01-01 00:00:00', 5, '2024-01-01 00:00:00', 5, 0)", -1, &tag, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO productinstances (transponder_id, location_id, product_id, created, createdby, "
                           "modified, modifiedby, status) VALUES (?, 1, 1, '2024-01-01 00:00:00', 5, "
                           "'2024-01-01 00:00:00', 5, 0)", -1, &item, nullptr);
    QElapsedTimer t;
    t.start();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(job) != job.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const QByteArray epc = Bench::epcOf(i).toLatin1();
        sqlite3_bind_text(tag, 1, epc.constData(), epc.size(), SQLITE_STATIC);
        sqlite3_step(tag);
        sqlite3_reset(tag);
        sqlite3_bind_int64(item, 1, sqlite3_last_insert_rowid(db));
        sqlite3_step(item);
        sqlite3_reset(item);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(tag);
    sqlite3_finalize(item);
    return ms;
}

struct Figures
{
    std::vector<double> ratios;
    bool complete = true;
};

// One run of the queued labels and its bare work; the ratio of the two.
double printOnce(PrinterWidget &printer, const QString &spooled, const QList<QPair<int, int>> &queue, int labels,
                 bool *complete)
{
    Bench::exec(QStringLiteral("DELETE FROM productinstances"));
    Bench::exec(QStringLiteral("DELETE FROM transponders"));
    for (const auto &entry : queue)
        printer.queuedproducts()->setQuantity(entry.first, entry.second);
    QElapsedTimer t;
    t.start();
    printer.printQueuedLabels();
    const double runMs = t.nsecsElapsed() / 1e6;
    const int stored = Bench::number(QStringLiteral("SELECT count(*) FROM productinstances"));
    QByteArray job;
    {
        QFile f(spooled);
        if (f.open(QIODevice::ReadOnly))
            job = f.readAll();
    }
    QFile::remove(spooled);
    const double plainMs = plainWork(labels, job, TestEnv::root() + QStringLiteral("/plain.prn"));
    std::printf("    run %8.1f ms, %d tags stored, %.1f MB sent; bare work %7.1f ms\n", runMs, stored, job.size() / 1e6,
                plainMs);
    if (stored != labels)
        *complete = false;
    return plainMs > 0 ? runMs / plainMs : 0.0;
}

// The stock of location 1 as the server holds it: set 1 with a row of two
// untagged units for each of products 1..rows, nothing printed yet.
void freshStock(int rows)
{
    LocalChanges::setApplying(true);
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    for (const char *sql : {"DELETE FROM ravel_localchanges", "DELETE FROM ravel_localcounts", "DELETE FROM quantitytags",
                            "DELETE FROM productinstances", "DELETE FROM transponders",
                            "DELETE FROM locationhistoryproducts", "DELETE FROM locationhistory",
                            "DELETE FROM quantityproducts"})
        Bench::exec(QLatin1String(sql));
    Bench::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) INSERT INTO "
                               "quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total, "
                               "status, created, modified) SELECT i, 1, i, 0, 2, 2, 0, '2024-01-01 00:00:00', "
                               "'2024-01-01 00:00:00' FROM n")
                    .arg(rows));
    db.commit();
    LocalChanges::setApplying(false);
}

struct Stall
{
    std::vector<double> longest, whole;
    bool complete = true;
};

// A run started from the event loop, as the page's button starts it; the
// loop runs until printed().
void stalledRun(PrinterWidget &printer, const QList<QPair<int, int>> &queue, int labels, int stockRows, Stall *figures)
{
    freshStock(stockRows);
    for (const auto &entry : queue)
        printer.queuedproducts()->setQuantity(entry.first, entry.second);
    QEventLoop loop;
    const auto done = QObject::connect(&printer, &PrinterWidget::printed, &loop, &QEventLoop::quit);
    Bench::StallProbe probe;
    QElapsedTimer t;
    QTimer::singleShot(0, &printer, [&] {
        t.start();
        printer.printQueuedLabels();
    });
    probe.start();
    loop.exec();
    const double wholeMs = t.nsecsElapsed() / 1e6;
    figures->longest.push_back(double(probe.stop()));
    figures->whole.push_back(wholeMs);
    QObject::disconnect(done);
    const int stored = Bench::number(QStringLiteral("SELECT count(*) FROM productinstances"));
    const int stocked = Bench::number(QStringLiteral("SELECT count(*) FROM quantitytags WHERE quantity_id=1 AND status=0"));
    std::printf("    longest stall %6.0f ms, printed() after %7.1f ms, %d tags stored, %d in the stock\n",
                figures->longest.back(), wholeMs, stored, stocked);
    if (stored != labels || stocked != (printer.addtoinventory() ? labels : 0))
        figures->complete = false;
}

void reportStall(const char *what, Stall figures)
{
    const auto line = [](const char *name, const std::vector<double> &v) {
        const Bench::Spread s = Bench::spread(v);
        std::printf("  %-40s min %7.1f, median %7.1f, max %7.1f ms\n", name, s.min, s.median, s.max);
    };
    std::printf("%s%s\n", what, figures.complete ? "" : "  INCOMPLETE RUNS");
    line("the interface thread's longest stall:", figures.longest);
    line("until printed():", figures.whole);
}

void report(const char *what, Figures figures)
{
    const Bench::Spread r = Bench::spread(figures.ratios);
    std::printf("ratio run / bare work, %s: min %.1f, median %.1f, max %.1f (target 10)%s\n", what, r.min, r.median,
                r.max, figures.complete ? "" : "  INCOMPLETE RUNS");
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog(true);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int stockRows = std::max(count, argc > 2 ? QByteArray(argv[2]).toInt() : 90000);
    AppSettings session;
    session.setUser_id(5);
    session.setDevice_id(12);
    session.setLocation_id(1);
    Bench::setStoredUser(5);
    if (!Bench::createDatabase())
        return 1;
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO products (product_id, sku, title, gtin, status) VALUES (?, ?, ?, ?, 0)"));
        for (int id = 1; id <= count; ++id) {
            q.addBindValue(id);
            q.addBindValue(QStringLiteral("B-%1").arg(id));
            q.addBindValue(QStringLiteral("Bench frame %1").arg(id));
            q.addBindValue(4006381000000LL + id);
            q.exec();
        }
        // Every product has a value in each of 8 custom fields and a price in
        // each of 4 price groups; the label shows one of each.
        for (int field = 1; field <= 8; ++field) {
            Bench::exec(QStringLiteral("INSERT INTO productfields (productfield_id, title, type, status) VALUES (?, ?, 'text', 0)"),
                        {field, QStringLiteral("Field %1").arg(field)});
            for (int v = 1; v <= 20; ++v)
                Bench::exec(QStringLiteral("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, status) VALUES (?, ?, ?, 0)"),
                            {field * 100 + v, field, QStringLiteral("%1 mm").arg(40 + v)});
        }
        for (int group = 1; group <= 4; ++group)
            Bench::exec(QStringLiteral("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (?, ?, 'GBP', 0)"),
                        {group, QStringLiteral("Group %1").arg(group)});
        QSqlQuery link;
        link.prepare(QStringLiteral("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (?, ?, 0)"));
        QSqlQuery price;
        price.prepare(QStringLiteral("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (?, ?, ?, 0)"));
        for (int id = 1; id <= count; ++id) {
            for (int field = 1; field <= 8; ++field) {
                link.addBindValue(id);
                link.addBindValue(field * 100 + 1 + id % 20);
                link.exec();
            }
            for (int group = 1; group <= 4; ++group) {
                price.addBindValue(id);
                price.addBindValue(group);
                price.addBindValue(10 + id % 90 + group / 4.0);
                price.exec();
            }
        }
        db.commit();
    }

    // A picture in the media folder with shapes and text.
    QImage picture(945, 567, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setBrush(Qt::black);
        for (int i = 0; i < 20; ++i)
            p.drawEllipse(QPoint(40 * i + 30, 280), 15 + i, 200 - 8 * i);
        p.drawText(QRect(0, 0, 945, 80), Qt::AlignCenter, QStringLiteral("Bench label"));
    }
    QDir().mkpath(MediaPath::root() + QStringLiteral("labels"));
    picture.save(MediaPath::root() + QStringLiteral("labels/bench.png"));
    const QJsonArray zones{
        QJsonObject{{"type", "image"}, {"x", 0}, {"y", 0}, {"width", 945}, {"height", 567}, {"source", "ravel://labels/bench.png"}},
        QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 30}, {"fontPixelSize", 40}, {"field", "title"}},
        QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 100}, {"fontPixelSize", 40}, {"field", "customfield:3"}},
        QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 170}, {"fontPixelSize", 40}, {"field", "productpricegroup:2"}},
        QJsonObject{{"type", "barcode"}, {"x", 30}, {"y", 400}, {"width", 450}, {"height", 150}, {"barcodetext", true}}};
    const QByteArray doc = QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", 945}, {"resolutionHeight", 567}, {"zones", zones}}}})
                               .toJson(QJsonDocument::Compact);
    Bench::exec(QStringLiteral("INSERT INTO labels (label_id, title, json, status) VALUES (1, 'Bench', ?, 0)"), {doc});

    FileSpooler spooler;
    spooler.path = TestEnv::root() + QStringLiteral("/spooled.prn");
    Spooler::setApi(&spooler);
    PrinterWidget::setPrinterChooser([](QWidget *, QString *name) {
        *name = QStringLiteral("bench");
        return true;
    });
    PrinterWidget printer;
    printer.setLabel_id(1);
    printer.setLabeldpi(QStringLiteral("300"));

    const QList<QPair<int, int>> oneProduct{{1, count}};
    QList<QPair<int, int>> manyProducts;
    for (int id = 1; id <= count; ++id)
        manyProducts.append({id, 1});

    std::printf("%d labels (945 x 567 picture, 300 dpi), journal %s; bare work: the same bytes written, the same rows "
                "inserted in one transaction\n",
                count, qPrintable(Database::journalMode(QSqlDatabase::database())));
    // One label first: what a process does once (fonts, the picture's first
    // conversion) stays out of the runs.
    {
        bool ignored = true;
        printOnce(printer, spooler.path, {{1, 1}}, 1, &ignored);
    }
    Figures one, many;
    for (int i = 0; i < Bench::runs(); ++i) {
        std::printf("  %d labels of one product:\n", count);
        one.ratios.push_back(printOnce(printer, spooler.path, oneProduct, count, &one.complete));
        std::printf("  one label each of %d products:\n", count);
        many.ratios.push_back(printOnce(printer, spooler.path, manyProducts, count, &many.complete));
    }
    report("one product", one);
    report("many products", many);

    // The location's stock, the record of local changes on as in the program.
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        Bench::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i+1 FROM n WHERE i<%2) INSERT "
                                   "INTO products (product_id, sku, title, status) SELECT i, 'B-'||i, 'Bench frame '||i, "
                                   "0 FROM n")
                        .arg(count + 1)
                        .arg(stockRows));
        Bench::exec("INSERT INTO quantities (quantity_id, owner, status) VALUES (1, 'location', 0)");
        Bench::exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 1, 0)");
        db.commit();
    }
    if (!Database::configure(QSqlDatabase::database()) || !LocalChanges::ensure() || !LocalChanges::setAuthor(5)) {
        std::fprintf(stderr, "cannot make the record of local changes\n");
        return 1;
    }
    Stall plain, stocked;
    for (int i = 0; i < Bench::runs(); ++i) {
        std::printf("  one label each of %d products, at a location of %d stock rows:\n", count, stockRows);
        printer.setAddtoinventory(false);
        stalledRun(printer, manyProducts, count, stockRows, &plain);
        printer.setAddtoinventory(true);
        stalledRun(printer, manyProducts, count, stockRows, &stocked);
    }
    reportStall("the run, its tags not added to the stock", plain);
    reportStall("the run, its tags added to the stock", stocked);
    Spooler::setApi(nullptr);
    return one.complete && many.complete && plain.complete && stocked.complete ? 0 : 1;
}
