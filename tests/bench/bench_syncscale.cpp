// A store of 100,000 products with 200,000 tagged items (every item in
// location 1's set), the record of local changes on, as the program runs:
//   download   an incremental download of another device's 2,000 product
//              edits in pages of 500 through SyncDatabase::runPage, beside the
//              same rows as a bare program writes them (plain prepared
//              inserts on the same connection, triggers off, one transaction):
//              the whole download, its longest page (the
//              longest the interface thread waits), and the ratio of the two;
//   lost       the same download while two once-only actions stay open (a
//              check-in of 20 tags whose completion's answer was lost, a sale
//              of 20 tags not yet answered);
//   list       the product list open during a sync page that changes the
//              last 1,000 products it shows: at its first page, scrolled to
//              10,000 rows and to its end: the longest stall of the interface
//              thread from the page's start until the list showed the change
//              and 100 ms after it;
//   sale       the order page's sale and its cancel of one row (stockRemove
//              and stockAdd of ProductQuantityTableModel) at location 1 (a row
//              per product) beside the same at a location of 1,000 rows;
//   copy       (alone) a clean copy of the store's rows in pages of 1,000
//              through copyData and settle, beside the same statements on a
//              plain connection to a fresh database of the schema, one
//              transaction, its plain indexes built after the rows, analysed.
// Each figure is the minimum, median and maximum of its runs
// (RAVEL_BENCH_RUNS, default 7; the list's at most 5, the copy's 3). The
// cases run as download, list, sale, lost (the open actions last), all but
// the copy when none is named.
// Run by hand: bench_syncscale [products] [items] [case...]

#include "bench/benchcommon.h"
#include "bench/benchpages.h"

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "models/products/productsmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

const char *kStamp = "2024-01-01 00:00:00";

void line(const char *what, const std::vector<double> &ms, const char *unit = "ms")
{
    const Bench::Spread s = Bench::spread(ms);
    std::printf("  %-62s min %8.1f  median %8.1f  max %8.1f %s\n", what, s.min, s.median, s.max, unit);
}

// Another device's edit of products first..first+count-1, as a page brings it.
QVector<SyncDatabase::Statement> productPage(int first, int count, int round)
{
    QVector<SyncDatabase::Statement> page;
    for (int i = first; i < first + count; ++i)
        page.append({QStringLiteral("INSERT OR REPLACE INTO products (product_id, title, sku, created, modified, "
                                    "status) VALUES (%1, 'Product %1 r%2', 'SKU-%1', '%3', '2025-02-02 00:00:%4', 0)")
                         .arg(i)
                         .arg(round)
                         .arg(QLatin1String(kStamp))
                         .arg(round % 60, 2, 10, QLatin1Char('0')),
                     {}});
    return page;
}

using Bench::Download;

// The same rows as a bare program applies a download: plain prepared
// inserts with bound values on the program's own connection (its cache,
// its settings), triggers off, the whole download in one transaction.
double plainRows(sqlite3 *plain, int round)
{
    int enabled = 1;
    sqlite3_db_config(plain, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled);
    QElapsedTimer whole;
    whole.start();
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(plain,
                       "INSERT OR REPLACE INTO products (product_id, title, sku, created, modified, status) VALUES "
                       "(?, ?, ?, ?, ?, 0)",
                       -1, &insert, nullptr);
    sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= 2000; ++i) {
        const QByteArray title = QStringLiteral("Product %1 r%2").arg(i).arg(round).toUtf8();
        const QByteArray sku = QStringLiteral("SKU-%1").arg(i).toUtf8();
        const QByteArray modified = QStringLiteral("2025-02-02 00:00:%1").arg(round % 60, 2, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, title.constData(), title.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, sku.constData(), sku.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, kStamp, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, modified.constData(), modified.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(plain));
        sqlite3_reset(insert);
    }
    sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    const double ms = whole.nsecsElapsed() / 1e6;
    sqlite3_db_config(plain, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &enabled);
    return ms;
}

int g_round = 0;

void download(const char *what, sqlite3 *plain)
{
    std::vector<double> total, longest, base, ratio;
    for (int run = 0; run < Bench::runs(); ++run) {
        QVector<QVector<SyncDatabase::Statement>> pages;
        ++g_round;
        const double plainMs = plainRows(plain, g_round);
        ++g_round;
        for (int first = 1; first <= 2000; first += 500)
            pages << productPage(first, 500, g_round);
        const Download d = Bench::applyPages(pages);
        total.push_back(d.total);
        longest.push_back(d.longest);
        base.push_back(plainMs);
        ratio.push_back(d.total / plainMs);
    }
    std::printf("%s\n", what);
    line("the whole download (4 pages of 500 products)", total);
    line("  its longest page", longest);
    line("  plain prepared inserts of the same rows, one transaction", base);
    line("  ratio to plain", ratio, "x");
}

// Two actions stay open: a check-in of tags 1..20 at location 1 whose
// completion's answer was lost (its rows carried), and a sale of tags
// 101..120 not yet answered.
void openActions()
{
    LocalChanges::setApplying(true);
    Bench::exec("INSERT INTO ravel_localonce (once_id, author, leftin) VALUES (1, 5, 1), (2, 5, 0)");
    Bench::exec("INSERT INTO ravel_localonceclaims (once_id, tablename, rowkey, col, value, label) VALUES (1, "
                "'shipmenthistory', 77, 'shipmentstatus_id', 5, 'Shipment 77 checked in')");
    for (int tag = 1; tag <= 20; ++tag) {
        Bench::exec(QStringLiteral("INSERT INTO ravel_localchanges (tablename, rowkey, author) VALUES ('quantitytags', %1, 5)")
                        .arg(tag));
        Bench::exec(QStringLiteral("INSERT INTO ravel_localoncerows (once_id, tablename, rowkey, had, change_id) SELECT 1, "
                                   "'quantitytags', %1, 2, change_id FROM ravel_localchanges WHERE "
                                   "tablename='quantitytags' AND rowkey=%1")
                        .arg(tag));
    }
    for (int tag = 101; tag <= 120; ++tag) {
        Bench::exec(QStringLiteral("INSERT INTO ravel_localchanges (tablename, rowkey, author) VALUES ('transponders', %1, 5)")
                        .arg(tag));
        Bench::exec(QStringLiteral("INSERT INTO ravel_localonceclaims (once_id, tablename, rowkey, col, value, label) "
                                   "VALUES (2, 'transponders', %1, 'status', 1, 'Tag sold')")
                        .arg(tag));
        Bench::exec(QStringLiteral("INSERT INTO ravel_localchanges (tablename, rowkey, author) VALUES ('quantitytags', %1, 5)")
                        .arg(tag));
        Bench::exec(QStringLiteral("INSERT INTO ravel_localoncerows (once_id, tablename, rowkey, had, change_id) SELECT 2, "
                                   "'quantitytags', %1, 0, change_id FROM ravel_localchanges WHERE "
                                   "tablename='quantitytags' AND rowkey=%1")
                        .arg(tag));
    }
    LocalChanges::setApplying(false);
}

// A sync page of 1,000 changed products while the product list is open at
// `shown` rows: the longest stall from the page's start until the list showed it.
void listDuringSync(int shown)
{
    std::vector<double> stall, page;
    const int runs = std::min(5, Bench::runs());
    for (int run = 0; run < runs; ++run) {
        ProductsModel list;
        QCoreApplication::processEvents();
        while (list.rowCount() < shown && list.canFetchMore(QModelIndex()))
            list.fetchMore(QModelIndex());
        QCoreApplication::processEvents();
        ++g_round;
        // The rows changed: the last 1,000 of those shown (in the window).
        QVector<SyncDatabase::Statement> statements;
        for (int r = std::max(0, list.rowCount() - 1000); r < list.rowCount(); ++r)
            statements << productPage(list.index(r, 0).data().toInt(), 1, g_round);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        Bench::StallProbe probe(5);
        probe.start();
        QElapsedTimer t;
        t.start();
        QString error;
        if (!SyncDatabase::runPage(statements, &error))
            std::fprintf(stderr, "a page failed: %s\n", qPrintable(error));
        page.push_back(t.nsecsElapsed() / 1e6);
        while (changed.isEmpty() && reset.isEmpty() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // And what follows it settles.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stall.push_back(probe.stop());
        if (changed.isEmpty() && reset.isEmpty())
            std::printf("  WRONG: the list did not follow the page\n");
    }
    const QByteArray what = QStringLiteral("list at %1 rows: the longest stall, the page and the list's follow")
                                .arg(shown)
                                .toUtf8();
    line(what.constData(), stall);
    line("  the page alone", page);
}

// The order page's sale of one row at `location`, then its cancel.
void sale(int location, int product, const char *where)
{
    std::vector<double> sold, cancelled;
    for (int run = 0; run < Bench::runs(); ++run) {
        ProductQuantityTableModel m;
        m.setQuantity(product, 1);
        QElapsedTimer t;
        t.start();
        if (!m.stockRemove(location, 3, 900 + run))
            std::printf("  WRONG: the sale failed\n");
        sold.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        if (!m.stockAdd(location, 4, 900 + run))
            std::printf("  WRONG: the cancel failed\n");
        cancelled.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("order page at %s\n", where);
    line("  sale of one row (stockRemove)", sold);
    line("  its cancel (stockAdd)", cancelled);
}

// A clean copy's pages (1,000 statements each) of the store: products,
// tagged items, location 1's counts and tags; applied through copyData and
// settled (its indexes built at the end), beside the same statements run on
// a plain connection to a fresh database of the schema, one transaction.
std::vector<QByteArray> copyStatements(int products, int items)
{
    std::vector<QByteArray> rows;
    for (int n = 1; n <= products; ++n)
        rows.push_back(QStringLiteral("INSERT INTO products (product_id, title, sku, created, modified, status) VALUES "
                                      "(%1, 'Product %1', 'SKU-%1', '%2', '%2', 0)")
                           .arg(n)
                           .arg(QLatin1String(kStamp))
                           .toUtf8());
    for (int n = 1; n <= items; ++n) {
        rows.push_back(QStringLiteral("INSERT INTO transponders (transponder_id, epc) VALUES (%1, '%2')")
                           .arg(n)
                           .arg(Bench::epcOf(n))
                           .toUtf8());
        rows.push_back(QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) "
                                      "VALUES (%1, %2, %1)")
                           .arg(n)
                           .arg((n - 1) % products + 1)
                           .toUtf8());
    }
    rows.push_back("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location')");
    rows.push_back("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Warehouse', 1)");
    for (int n = 1; n <= products; ++n)
        rows.push_back(QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, "
                                      "untagged, total) VALUES (%1, 1, %1, %2, 0, %2)")
                           .arg(n)
                           .arg(items / products)
                           .toUtf8());
    for (int n = 1; n <= items; ++n)
        rows.push_back(QStringLiteral("INSERT INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status) "
                                      "VALUES (%1, 1, %1, 0)")
                           .arg(n)
                           .toUtf8());
    return rows;
}

int copyRuns(int products, int items)
{
    const std::vector<QByteArray> rows = copyStatements(products, items);
    std::vector<double> device, plain, ratio;
    for (int run = 0; run < std::min(3, Bench::runs()); ++run) {
        QElapsedTimer t;
        t.start();
        QString error;
        bool ok = SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql()), &error);
        for (size_t first = 0; ok && first < rows.size(); first += 1000) {
            QVector<QByteArray> page;
            for (size_t i = first; i < std::min(rows.size(), first + 1000); ++i)
                page << rows[i];
            ok = SyncDatabase::copyData(page, &error);
        }
        ok = ok && SyncDatabase::settle(&error);
        device.push_back(t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "the copy failed: %s\n", qPrintable(error));
            return 1;
        }
        const QString file = QStringLiteral("plain-%1.db").arg(run);
        QFile::remove(file);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // The schema's plain indexes after the rows, as the copy builds them.
        QByteArray tables, indexes;
        for (const QByteArray &l : TestEnv::schemaSql().split('\n'))
            (l.startsWith("CREATE INDEX") ? indexes : tables).append(l).append('\n');
        t.start();
        sqlite3_exec(db, tables.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QByteArray &r : rows)
            sqlite3_exec(db, r.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, indexes.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
        plain.push_back(t.nsecsElapsed() / 1e6);
        sqlite3_close(db);
        ratio.push_back(device.back() / plain.back());
    }
    std::printf("clean copy of %zu statements in pages of 1,000 (copyData, then settle)\n", rows.size());
    line("the copy, its indexes and analysis", device);
    line("  plain connection, the same rows, indexes after them", plain);
    line("  ratio to plain", ratio, "x");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietLog(true);
    const int products = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int items = argc > 2 ? QByteArray(argv[2]).toInt() : 200000;
    QStringList cases;
    for (int i = 3; i < argc; ++i)
        cases << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&](const char *name) { return cases.isEmpty() || cases.contains(QLatin1String(name)); };
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!Bench::createDatabase() || !Database::configure(QSqlDatabase::database()))
        return 1;
    // The clean copy replaces the database: alone, in a run of its own.
    if (cases == QStringList{QStringLiteral("copy")})
        return copyRuns(products, items);
    Bench::taggedLocation(products, items);
    // A second location of 1,000 rows, for the order page's baseline.
    Bench::exec("INSERT INTO quantities (quantity_id, owner) VALUES (2, 'location')");
    Bench::exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (2, 'Shop', 2)");
    Bench::exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) SELECT 2, product_id, 0, "
                "5, 5 FROM products WHERE product_id<=1000");
    Bench::exec("INSERT INTO users (user_id, name) VALUES (5, 'Bench')");
    LocalChanges::setAuthor(5);
    if (!LocalChanges::ensure()) {
        std::fprintf(stderr, "cannot make the record of local changes\n");
        return 1;
    }
    ClientIndexes::create();
    Bench::exec("ANALYZE");
    SessionState::setUserId(5);
    Bench::setStoredUser(5);
    std::printf("%d products, %d tagged items, the record of local changes on\n", products, items);

    sqlite3 *plain = Database::handleOf(QSqlDatabase::database());

    if (wanted("download"))
        download("incremental download, no once-only action open", plain);
    if (wanted("list")) {
        std::printf("the product list open during a sync page of 1,000 changed products\n");
        for (const int shown : {100, 10000, products})
            listDuringSync(shown);
    }
    if (wanted("sale")) {
        sale(1, products / 2, "location 1 (a row per product)");
        sale(2, 500, "location 2 (1,000 rows)");
    }
    if (wanted("lost")) {
        openActions();
        download("the same after a lost completion (two once-only actions open)", plain);
        LocalChanges::setApplying(true);
        for (const char *t : {"ravel_localonce", "ravel_localonceclaims", "ravel_localoncerows"})
            Bench::exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        Bench::exec("DELETE FROM ravel_localchanges");
        LocalChanges::setApplying(false);
    }
    return 0;
}
