// Writes on a catalogue of 100,000 products while the record of local
// changes is on, as the program runs: a bulk edit of one column of every
// product in one transaction (and the read of every page of the upload that
// follows, also while one row holds another user's column), an import of
// new products, product saves with
// a commit each, and a page of the server's rows applied over rows changed
// here and over rows that are not. Then the same for a location's stock of
// every product: a stock edit of every count, a page of the server's counts
// over counts moved here, and a page of other rows and one of counts while
// every count has an unsent history line, then the preparation of the
// upload that follows (also by an uploader held to some locations by the
// location filters; before the stock, the preparation that drops the
// server's versions kept for the products' changes once they went up),
// and after another stock edit of every count an
// upload's preparation and the read of each page of its history (each
// chained as it is read). Last, the download pages that follow an upload
// whose completion's answer was lost, its rows left sent and unconfirmed:
// 2,000 stock rows while another device changed 2,000 products,
// and 3,000 stock rows (stored by the server) with 33,000 stock rows of the
// same second to download. For those the whole download and its longest
// page (the longest the interface thread waits) are given.
// Then a warehouse of the demo's size (a stock row for 93% of the products,
// tagged items among them) with 20 and 200 unsent movements, each a tagged
// item moved in through RavelHelper::increaseStockByTags: a server page of
// 500 products, a download of another device's 2,000 product edits in pages
// of 500, and a page of 500 counts moved here. Last, the same against the
// local server at its demo data of as many products: the device moves 20
// and 200 items into the Central Warehouse, another device's 2,000 product
// edits wait on the server, and the device syncs; the whole sync and the
// longest stall of the interface thread meanwhile (RAVEL_BENCH_SYNC_RUNS
// runs, default 3; RAVEL_BENCH_NO_SERVER=1 leaves it out,
// RAVEL_BENCH_SERVER_ONLY=1 runs it alone).
// Each figure is the minimum, median and maximum of its runs.
// Run by hand: bench_localchanges [products] [sent rows] [rows of one second]
// (100,000, 3,000 and 33,000 by default; the sent rows of the first
// download are two thirds of the second's sent rows).

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "app/ravelhelper.h"
#include "models/stock/locationsquantitiestablemodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"
#include "sync/syncdatabase.h"
#include "sync/uploadbatch.h"
#include "common/devserverprocess.h"
#include "benchcommon.h"
#include "benchpages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

const char *kStamp = "2024-01-01 00:00:00";

void report(const char *what, const std::vector<double> &ms)
{
    const Bench::Spread s = Bench::spread(ms);
    std::printf("%-58s min %9.3f  median %9.3f  max %9.3f ms  (%zu runs)\n", what, s.min, s.median, s.max,
                ms.size());
    std::fflush(stdout);
}

std::vector<double> timed(int runs, const std::function<void(int)> &work)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        work(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

bool catalogue(int products)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery q;
    q.prepare("INSERT INTO products (product_id, title, description, sku, brand_id, price, created, modified, status) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (int i = 1; i <= products; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Product %1").arg(i));
        q.addBindValue(QStringLiteral("Description of product %1").arg(i));
        q.addBindValue(QStringLiteral("SKU-%1").arg(i));
        q.addBindValue(i % 50 + 1);
        q.addBindValue(9.99 + i % 100);
        q.addBindValue(QString::fromLatin1(kStamp));
        q.addBindValue(QString::fromLatin1(kStamp));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

// The server's version of products first..first+count-1, as its pages write them.
QVector<SyncDatabase::Statement> serverPage(int first, int count, int round)
{
    QVector<SyncDatabase::Statement> page;
    for (int i = first; i < first + count; ++i)
        page.append({QStringLiteral("INSERT OR REPLACE INTO products (product_id, title, description, sku, brand_id, "
                                    "price, created, modified, status) VALUES (%1, 'Product %1', 'Server text %2 "
                                    "of %1', 'SKU-%1', %3, 19.5, '%4', '2025-02-02 00:00:00', 0)")
                         .arg(i)
                         .arg(round)
                         .arg(i % 50 + 1)
                         .arg(QLatin1String(kStamp)),
                     {}});
    return page;
}

// A stock set holding a row per product, as the server sent it.
bool stockOfEveryProduct(int products)
{
    QSqlDatabase db = QSqlDatabase::database();
    LocalChanges::setApplying(true);
    db.transaction();
    QSqlQuery q;
    q.prepare("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, tagged, untagged, "
              "status, created, modified) VALUES (?, 1, ?, ?, 0, ?, 0, ?, ?)");
    bool ok = Bench::exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner, status, created, modified) "
                                         "VALUES (1, 'store', 0, '%1', '%1')")
                              .arg(QLatin1String(kStamp)));
    for (int i = 1; ok && i <= products; ++i) {
        q.addBindValue(i);
        q.addBindValue(i);
        q.addBindValue(i % 9);
        q.addBindValue(i % 9);
        q.addBindValue(QString::fromLatin1(kStamp));
        q.addBindValue(QString::fromLatin1(kStamp));
        ok = q.exec();
    }
    ok = db.commit() && ok;
    LocalChanges::setApplying(false);
    return ok;
}

// The values of stock row n of a set (n counts from 0): the product and counts.
QString stockValues(qint64 key, qint64 set, int n, const QString &created)
{
    return QStringLiteral("%1, %2, %3, %4, 0, %4, 0, '%5', 5, '%5', 5")
        .arg(key)
        .arg(set)
        .arg(n % 1000 + 1)
        .arg(n % 7 + 1)
        .arg(created);
}

const char *kStockColumns = "quantityproduct_id, quantity_id, product_id, total, tagged, untagged, status, created, "
                            "createdby, modified, modifiedby";

// `rows` new stock rows of set `set` from key `first`, made here in one
// transaction and sent in an upload whose completion's answer never came.
bool sentStockRows(qint64 first, qint64 set, int rows, const QString &created)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    bool ok = Bench::exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner, status, created, modified) "
                                         "VALUES (%1, 'bench', 0, '%2', '%2')")
                              .arg(set)
                              .arg(created));
    for (int n = 0; ok && n < rows; ++n)
        ok = Bench::exec(QStringLiteral("INSERT INTO quantityproducts (%1) VALUES (%2)")
                             .arg(QLatin1String(kStockColumns), stockValues(first + n, set, n, created)));
    ok = db.commit() && ok;
    QHash<QString, QList<qint64>> marked;
    QList<qint64> keys;
    for (int n = 0; n < rows; ++n)
        keys << first + n;
    marked.insert(QStringLiteral("quantityproducts"), keys);
    marked.insert(QStringLiteral("quantities"), {set});
    // The server counted them: the completion's answer was the one lost.
    QHash<QString, QSet<qint64>> counted;
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it)
        counted.insert(it.key(), QSet<qint64>(it.value().cbegin(), it.value().cend()));
    return ok && LocalChanges::markSending(marked) && LocalChanges::markAnswered(counted);
}

// A page of the unsent rows of `table` the upload of user 5 carries, after
// key `after`, read as the upload reads it: its rows as JSON text.
const int kHistoryPage = 1000;
struct HistoryPage
{
    int rows = 0;
    qint64 lastKey = 0;
};
HistoryPage readHistoryPage(const QString &table, qint64 ceiling, qint64 after)
{
    HistoryPage page;
    // Chained as the upload chains it, then read inside its transaction.
    CountMovements::chainUnsent(table, 5, ceiling, after, kHistoryPage, [&] {
        QByteArray text("[");
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(LocalChanges::pageSql(table));
        for (const QVariant &v : QVariantList{5, ceiling, after, kHistoryPage})
            q.addBindValue(v);
        if (!q.exec())
            return;
        const QString key = SyncDatabase::keyColumn(table);
        while (q.next()) {
            QJsonObject row;
            const QSqlRecord record = q.record();
            for (int i = 1; i < record.count(); ++i)
                row.insert(record.fieldName(i), QJsonValue::fromVariant(q.value(i)));
            text += QJsonDocument(row).toJson();
            page.lastKey = q.value(key).toLongLong();
            ++page.rows;
        }
    });
    return page;
}

// A download applied page by page: the whole and the longest page, in ms.
using Bench::Download;
using Bench::applyPages;

void reportDownloads(const char *what, const std::vector<Download> &runs)
{
    std::vector<double> total, longest;
    for (const Download &d : runs) {
        total.push_back(d.total);
        longest.push_back(d.longest);
    }
    if (*what)
        std::printf("%s\n", what);
    report("  the whole download", total);
    report("  its longest page", longest);
}


// Every stock row, location and history line goes, with the record's
// entries first: a row with one is kept while the download applies.
void dropStock()
{
    LocalChanges::setApplying(true);
    for (const char *sql : {"DELETE FROM ravel_localchanges", "DELETE FROM ravel_localcounts",
                            "DELETE FROM locationhistoryproducts", "DELETE FROM locationhistory",
                            "DELETE FROM quantityproducts", "DELETE FROM quantities", "DELETE FROM locations"})
        Bench::exec(QLatin1String(sql));
    LocalChanges::setApplying(false);
}

// The demo's warehouse: location 3, stock set 3, a row for each product
// but every fifteenth, tagged = p % 3 of its units (items tagged with
// epcOf(4p + k)), untagged 1 + (p / 3) % 2; as the server sent it. Beside it a
// shop (location 1, set 1) holding one tagged item of each product of
// `movable`, which the movements bring into the warehouse.
const int kWarehouse = 3;

qint64 warehouseItem(int product)
{
    return qint64(product) * 4 + 3;
}

bool demoWarehouse(int products, const std::vector<int> &movable)
{
    QSqlDatabase db = QSqlDatabase::database();
    LocalChanges::setApplying(true);
    db.transaction();
    const QString t = QLatin1String(kStamp);
    bool ok = Bench::exec(QStringLiteral("INSERT INTO quantities (quantity_id, owner, status, created, modified) VALUES "
                                         "(1, 'location', 0, '%1', '%1'), (3, 'location', 0, '%1', '%1')")
                              .arg(t))
              && Bench::exec(QStringLiteral("INSERT INTO locations (location_id, title, quantity_id, created, modified) "
                                            "VALUES (1, 'Shop', 1, '%1', '%1'), (3, 'Central Warehouse', 3, '%1', '%1')")
                                 .arg(t));
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1), "
                                           "k(j) AS (VALUES (0), (1)) ")
                                .arg(products);
    const QString tagged = QStringLiteral(" FROM n, k WHERE i%15<>0 AND j<i%3");
    ok = ok
         && Bench::exec(numbers
                        + QStringLiteral("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, "
                                         "tagged, untagged, total, status, created, modified) SELECT i, 3, i, i%3, "
                                         "1+(i/3)%2, 1+i%3+(i/3)%2, 0, '%1', '%1' FROM n WHERE i%15<>0")
                              .arg(t))
         && Bench::exec(numbers
                        + QStringLiteral("INSERT INTO transponders (transponder_id, epc, status, created, modified) "
                                         "SELECT 4*i+j, printf('E2801160600002%010X', 4*i+j), 0, '%1', '%1'")
                              .arg(t)
                        + tagged)
         && Bench::exec(numbers
                        + QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, "
                                         "status, created, modified) SELECT 4*i+j, i, 4*i+j, 0, '%1', '%1'")
                              .arg(t)
                        + tagged)
         && Bench::exec(numbers
                        + QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, "
                                         "modified) SELECT 3, 4*i+j, 0, '%1', '%1'")
                              .arg(t)
                        + tagged);
    for (size_t m = 0; ok && m < movable.size(); ++m) {
        const qint64 item = warehouseItem(movable[m]);
        ok = Bench::exec("INSERT INTO transponders (transponder_id, epc, status, created, modified) VALUES (?, ?, 0, ?, ?)",
                         {item, Bench::epcOf(int(item)), t, t})
             && Bench::exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, "
                            "created, modified) VALUES (?, ?, ?, 0, ?, ?)",
                            {item, movable[m], item, t, t})
             && Bench::exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, modified) "
                            "VALUES (1, ?, 0, ?, ?)",
                            {item, t, t});
    }
    ok = db.commit() && ok;
    LocalChanges::setApplying(false);
    return ok;
}

// Movements first..last-1 of `movable`: each its product's item moved into
// the warehouse, one call each, as a label run or a check-in of one item.
bool moveIn(const std::vector<int> &movable, int first, int last)
{
    for (int m = first; m < last; ++m) {
        if (!RavelHelper::increaseStockByTags(kWarehouse, {Bench::epcOf(int(warehouseItem(movable[m])))}))
            return false;
    }
    return true;
}

// Runs a synchronisation operation of `controller` to its end: the whole
// in ms and the longest stall of this (the interface) thread meanwhile, or
// a total below 0 when it failed.
Download syncOnce(RavelSyncController &controller, const QString &operation, QString *lastSynced)
{
    Download d;
    Bench::StallProbe probe;
    QElapsedTimer clock;
    QEventLoop loop;
    const auto connection = QObject::connect(&controller, &RavelSyncController::operationComplete, &loop, [&] {
        if (!controller.processing())
            loop.quit();
    });
    clock.start();
    probe.start();
    controller.performOperation(operation);
    loop.exec();
    d.longest = double(probe.stop());
    d.total = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    if (!controller.lastOperationSucceeded()) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(operation), qPrintable(controller.errormsg()));
        d.total = -1;
        return d;
    }
    if (!controller.rowsHeldBack())
        *lastSynced = controller.operationStarted().toUTC().toString("yyyy-MM-dd HH:mm:ss");
    SessionState::setLastSynced(*lastSynced);
    return d;
}

int envNumber(const char *name, int fallback)
{
    const int n = std::atoi(qgetenv(name).constData());
    return n > 0 ? n : fallback;
}

// The sync after the device moved 20 and 200 items into the demo's
// Central Warehouse while another device edited 2,000 products: against
// the local server at its demo data of `products` products.
int serverSync(int products)
{
    if (!DevServerProcess::available()) {
        std::printf("the local server is not built: the sync at the demo's warehouse is left out\n");
        return 0;
    }
    QTemporaryDir dir;
    DevServerProcess server;
    if (!server.start(dir.path(), {"--demo-products", QString::number(products), "--quiet"})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Bench::setStoredUser(1);
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
    AppSettings settings;
    QSqlDatabase::database().close();
    if (!Database::openDefault(QDir(dir.path()).filePath(QStringLiteral("device.rvd")))) {
        std::fprintf(stderr, "cannot open the device's database\n");
        return 1;
    }
    RavelSyncController controller;
    controller.setUsername(DevServerProcess::AdminUser);
    controller.setPassword(DevServerProcess::AdminPassword);
    QString lastSynced = QStringLiteral("0000-00-00 00:00:00");
    SessionState::setLastSynced(lastSynced);
    const Download login = syncOnce(controller, QStringLiteral("login"), &lastSynced);
    if (login.total < 0)
        return 1;
    SessionState::setUserId(controller.user_id());
    LocalChanges::setAuthor(controller.user_id());
    Bench::setStoredUser(controller.user_id());
    const int rows = Bench::number(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=(SELECT "
                                                  "quantity_id FROM locations WHERE location_id=%1)")
                                       .arg(kWarehouse));
    std::printf("the local server's demo data of %d products: a clean copy in %.1f s, the Central Warehouse holds %d "
                "stock rows\n",
                products, login.total / 1000, rows);
    // Items of the other locations the warehouse does not hold.
    QStringList epcs;
    {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT t.epc FROM quantitytags qt JOIN productinstances pi ON "
                              "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                              "t.transponder_id=pi.transponder_id WHERE qt.status=0 AND qt.quantity_id<>(SELECT "
                              "quantity_id FROM locations WHERE location_id=%1) AND pi.productinstance_id NOT IN "
                              "(SELECT productinstance_id FROM quantitytags WHERE quantity_id=(SELECT quantity_id FROM "
                              "locations WHERE location_id=%1)) GROUP BY pi.product_id ORDER BY pi.product_id")
                   .arg(kWarehouse));
        while (q.next())
            epcs << q.value(0).toString();
    }
    const int runs = envNumber("RAVEL_BENCH_SYNC_RUNS", 3);
    int next = 0;
    for (const int movements : {20, 200}) {
        std::vector<Download> syncs;
        for (int run = 0; run < runs; ++run) {
            if (next + movements > epcs.size()) {
                std::fprintf(stderr, "too few items to move\n");
                return 1;
            }
            for (int m = 0; m < movements; ++m) {
                if (!RavelHelper::increaseStockByTags(kWarehouse, {epcs.at(next++)})) {
                    std::fprintf(stderr, "a movement failed\n");
                    return 1;
                }
            }
            // Another device's edits of 2,000 products.
            if (!server.storeExec(QStringLiteral("UPDATE products SET description='Edited %1 '||product_id, "
                                                 "modified=? WHERE product_id IN (SELECT product_id FROM products "
                                                 "ORDER BY product_id LIMIT 2000 OFFSET %2)")
                                      .arg(movements * 100 + run)
                                      .arg(run * 2000),
                                  {QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss")})) {
                std::fprintf(stderr, "cannot edit the server's products\n");
                return 1;
            }
            const Download sync = syncOnce(controller, QStringLiteral("syncupload"), &lastSynced);
            if (sync.total < 0)
                return 1;
            if (controller.unsentCount() != 0) {
                std::fprintf(stderr, "the sync left %d changes unsent\n", controller.unsentCount());
                return 1;
            }
            std::printf("  run %d at %d movements: the sync %.0f ms, its longest stall %.0f ms\n", run + 1, movements,
                        sync.total, sync.longest);
            std::fflush(stdout);
            syncs.push_back(sync);
        }
        std::vector<double> total, longest;
        for (const Download &d : syncs) {
            total.push_back(d.total);
            longest.push_back(d.longest);
        }
        std::printf("sync at the warehouse with %d unsent movements, 2,000 products edited elsewhere\n", movements);
        report("  the whole sync", total);
        report("  the interface thread's longest stall", longest);
    }
    server.stop();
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
    const int sentRows = argc > 2 ? QByteArray(argv[2]).toInt() : 3000;
    const int sameSecondRows = argc > 3 ? QByteArray(argv[3]).toInt() : 33000;
    // RAVEL_BENCH_SERVER_ONLY=1: the sync against the local server alone.
    if (qEnvironmentVariableIntValue("RAVEL_BENCH_SERVER_ONLY") == 1)
        return Bench::createDatabase() ? serverSync(products) : 1;
    if (!Bench::createDatabase() || !Database::configure(QSqlDatabase::database()) || !catalogue(products)) {
        std::fprintf(stderr, "cannot build the catalogue\n");
        return 1;
    }
    LocalChanges::setAuthor(5);
    if (!LocalChanges::ensure()) {
        std::fprintf(stderr, "cannot make the record of local changes\n");
        return 1;
    }
    // The program's indexes, as its start builds them in the background.
    ClientIndexes::create();
    // The uploader's row, as a download brings it: an upload's preparation
    // judges every unsent change by that user's rights.
    LocalChanges::setApplying(true);
    Bench::exec("INSERT OR REPLACE INTO users (user_id, name) VALUES (5, 'Bench')");
    LocalChanges::setApplying(false);
    std::printf("%d products, the record of local changes on\n", products);

    // A price change over the whole catalogue, as one statement.
    report("bulk edit of every product's price, one transaction", timed(5, [&](int run) {
               QSqlDatabase db = QSqlDatabase::database();
               db.transaction();
               Bench::exec(QStringLiteral("UPDATE products SET price=price+%1, modified='2025-01-01 00:00:%2'")
                               .arg(run + 1)
                               .arg(run, 2, 10, QLatin1Char('0')));
               db.commit();
           }));
    // The pages an upload reads of those changes, as JSON text; then the
    // same while one row holds another user's column too, which goes as
    // the server has it.
    const auto productPages = [&] {
        const qint64 ceiling = LocalChanges::lastChange();
        qint64 after = std::numeric_limits<qint64>::min();
        int rows = 0;
        for (;;) {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.prepare(LocalChanges::pageSql(QStringLiteral("products")));
            for (const QVariant &v : QVariantList{5, ceiling, after, 500})
                q.addBindValue(v);
            if (!q.exec())
                return -1;
            int page = 0;
            QByteArray text("[");
            while (q.next()) {
                QJsonObject row;
                const QSqlRecord record = q.record();
                for (int i = 1; i < record.count(); ++i)
                    row.insert(record.fieldName(i), QJsonValue::fromVariant(q.value(i)));
                text += QJsonDocument(row).toJson();
                after = q.value(QStringLiteral("product_id")).toLongLong();
                ++page;
            }
            rows += page;
            if (page < 500)
                return rows;
        }
    };
    int rowsRead = 0;
    report("upload's pages of every product's change, pages of 500", timed(3, [&](int) { rowsRead = productPages(); }));
    std::printf("  rows read: %d\n", rowsRead);
    LocalChanges::setAuthor(6);
    Bench::exec("UPDATE products SET title=title || ' (another user)' WHERE product_id=1");
    LocalChanges::setAuthor(5);
    report("  the same, one row holding another user's column too", timed(3, [&](int) { rowsRead = productPages(); }));
    std::printf("  rows read: %d\n", rowsRead);
    Bench::exec("DELETE FROM ravel_localchanges");
    Bench::exec("DELETE FROM ravel_localauthors");

    // An import of new products, and the same rows written again over them.
    QSqlQuery add;
    add.prepare("INSERT OR REPLACE INTO products (product_id, title, sku, price, created, modified) "
                "VALUES (?, ?, ?, ?, '2025-01-01 00:00:00', '2025-01-01 00:00:00')");
    const int imported = products / 10;
    report("import of 10% new products, one transaction, then again", timed(2, [&](int run) {
               QSqlDatabase db = QSqlDatabase::database();
               db.transaction();
               for (int i = 1; i <= imported; ++i) {
                   add.addBindValue(products + i);
                   add.addBindValue(QStringLiteral("Imported %1").arg(i));
                   add.addBindValue(QStringLiteral("IMP-%1").arg(i));
                   add.addBindValue(run == 0 ? 5.0 : 6.0);
                   add.exec();
               }
               db.commit();
           }));
    Bench::exec("DELETE FROM ravel_localchanges");

    // The product page's save: every column written, one commit each.
    QSqlQuery save;
    save.prepare("UPDATE products SET title=?, description=?, sku=?, brand_id=?, price=?, modified=?, modifiedby=5 "
                 "WHERE product_id=?");
    report("product saves, a commit each", timed(500, [&](int i) {
               const int id = 1 + (i * 197) % products;
               save.addBindValue(QStringLiteral("Product %1").arg(id));
               save.addBindValue(QStringLiteral("Edited description %1").arg(i));
               save.addBindValue(QStringLiteral("SKU-%1").arg(id));
               save.addBindValue(id % 50 + 1);
               save.addBindValue(12.5);
               save.addBindValue(QStringLiteral("2025-01-02 00:00:00"));
               save.addBindValue(id);
               save.exec();
           }));
    Bench::exec("DELETE FROM ravel_localchanges");

    // Download pages of 500 rows: over rows without changes here, and over
    // rows whose title was changed here.
    const int pageRows = std::min(500, products / 4);
    report("server page of 500 rows, none changed here", timed(10, [&](int run) {
               SyncDatabase::runPage(serverPage(1 + (run % 2) * pageRows, pageRows, run));
           }));
    const int changedFirst = products / 2;
    Bench::exec(QStringLiteral("UPDATE products SET title=title || ' (edited)' WHERE product_id BETWEEN %1 AND %2")
                    .arg(changedFirst)
                    .arg(changedFirst + pageRows - 1));
    report("server page of 500 rows, each changed here", timed(10, [&](int run) {
               SyncDatabase::runPage(serverPage(changedFirst, pageRows, run));
           }));

    // The server took every change above: the upload's preparation that
    // follows drops the server's versions those rows kept (every product's),
    // and the figures below start without them.
    Bench::exec("DELETE FROM ravel_localchanges");
    report("upload's preparation after every product's change went up", timed(1, [&](int) {
               UploadBatch upload;
               upload.begin(5);
               upload.clear();
           }));

    // A location's stock of every product, its counts moved here.
    {
        QSqlDatabase db = QSqlDatabase::database();
        LocalChanges::setApplying(true);
        db.transaction();
        Bench::exec("INSERT OR REPLACE INTO locations (location_id, title, quantity_id, created, modified) VALUES "
                    "(1, 'Shop', 1, '2024-01-01 00:00:00', '2024-01-01 00:00:00')");
        Bench::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) INSERT "
                                   "INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, "
                                   "untagged, total, created, modified) SELECT i, 1, i, 0, 5, 5, '%2', '%2' FROM n")
                        .arg(products)
                        .arg(QLatin1String(kStamp)));
        db.commit();
        LocalChanges::setApplying(false);
    }
    // The server's pages that brought those rows looked through them as
    // they came (rows doubled on the server are looked for once).
    SyncDatabase::runPage({});
    report("stock edit of every count of a location, one transaction", timed(3, [&](int run) {
               QSqlDatabase db = QSqlDatabase::database();
               db.transaction();
               Bench::exec(QStringLiteral("UPDATE quantityproducts SET total=total+1, untagged=untagged+1, "
                                          "modified='2025-01-03 00:00:%1'")
                               .arg(run, 2, 10, QLatin1Char('0')));
               db.commit();
           }));
    const auto countPage = [&](int first, int round) {
        QVector<SyncDatabase::Statement> page;
        for (int i = first; i < first + pageRows; ++i)
            page.append({QStringLiteral("INSERT OR REPLACE INTO quantityproducts (quantityproduct_id, quantity_id, "
                                        "product_id, tagged, untagged, total, created, modified) VALUES (%1, 1, %1, "
                                        "0, %2, %2, '%3', '2025-02-02 00:00:00')")
                             .arg(i)
                             .arg(7 + round)
                             .arg(QLatin1String(kStamp)),
                         {}});
        return page;
    };
    report("server page of 500 counts, each moved here", timed(10, [&](int run) {
               SyncDatabase::runPage(countPage(1 + (run % 4) * pageRows, run));
           }));
    // Every count with an unsent history line: a page of other rows chains them.
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        Bench::exec("INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, new_quantity, variance, "
                    "cause, cause_id, created, modified) VALUES (1, 1, 0, 0, 0, 0, 1, '2025-01-04 00:00:00', "
                    "'2025-01-04 00:00:00')");
        Bench::exec("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, "
                    "variance, created, modified) SELECT 1, product_id, total-1, total, 1, '2025-01-04 00:00:00', "
                    "'2025-01-04 00:00:00' FROM quantityproducts WHERE quantity_id=1");
        db.commit();
        // The sync comes after the log of that write was copied, as it is
        // meanwhile (a page's commit past a long log waits for the copy).
        Database::waitForLogCopy();
    }
    report("server page of 500 rows, every count with an unsent line", timed(10, [&](int run) {
               SyncDatabase::runPage(serverPage(1 + (run % 2) * pageRows, pageRows, run + 20));
           }));
    // The server's counts of products with unsent lines: those lines chain again.
    report("server page of 500 counts, every count with an unsent line", timed(10, [&](int run) {
               SyncDatabase::runPage(countPage(1 + (run % 4) * pageRows, run + 30));
           }));
    // The upload that follows: its preparation.
    std::printf("%d unsent changes\n", Bench::number("SELECT COUNT(*) FROM ravel_localchanges"));
    report("upload's preparation, every count with an unsent line", timed(3, [&](int) {
               UploadBatch upload;
               upload.begin(5);
               upload.clear();
           }));
    // Another device's history line on the key of the first unsent line
    // here: every unsent line moves above it, in its order.
    report("server page of a history line on the first unsent line's key", timed(3, [&](int) {
               const int first = Bench::number("SELECT MIN(rowkey) FROM ravel_localchanges WHERE "
                                               "tablename='locationhistoryproducts' AND inserted=1");
               SyncDatabase::runPage({{QStringLiteral("INSERT OR REPLACE INTO locationhistoryproducts "
                                                      "(locationhistoryproduct_id, locationhistory_id, product_id, "
                                                      "old_quantity, new_quantity, variance, created, modified) VALUES "
                                                      "(%1, 900000, 1, 0, 1, 1, '%2', '%2')")
                                           .arg(first)
                                           .arg(QLatin1String(kStamp)),
                                       {}}});
           }));
    // The same by an uploader who reaches the shop through the location
    // filters: each change is judged by the location its stock belongs to.
    const auto uploaderLevels = [](const char *permissions) {
        LocalChanges::setApplying(true);
        QSqlQuery q;
        q.prepare("UPDATE users SET permissions=? WHERE user_id=5");
        q.addBindValue(permissions ? QVariant(QString::fromLatin1(permissions)) : QVariant(QVariant::String));
        q.exec();
        LocalChanges::setApplying(false);
    };
    uploaderLevels(R"({"locations":"restrictedwrite","location_filters":[{"location_id":1}]})");
    bool noneAside = true;
    report("  the same, the uploader held to some locations", timed(3, [&](int) {
               UploadBatch upload;
               upload.begin(5);
               noneAside = noneAside && upload.setAsideNotice().isEmpty();
               upload.clear();
           }));
    std::printf("  none of them set aside: %s\n", noneAside ? "yes" : "NO");
    uploaderLevels(nullptr);
    // The upload after another stock edit of every count: its preparation,
    // then every page of the history it carries read as the upload reads
    // it, until the last is read.
    {
        std::vector<double> prepared, pages, whole;
        bool chained = true;
        for (int run = 0; run < 3; ++run) {
            {
                QSqlDatabase db = QSqlDatabase::database();
                db.transaction();
                Bench::exec(QStringLiteral("UPDATE quantityproducts SET total=total+1, untagged=untagged+1, "
                                           "modified='2025-01-05 00:00:%1' WHERE quantity_id=1")
                                .arg(run, 2, 10, QLatin1Char('0')));
                db.commit();
            }
            QElapsedTimer all, t;
            all.start();
            t.start();
            UploadBatch upload;
            upload.begin(5);
            prepared.push_back(t.nsecsElapsed() / 1e6);
            for (const char *table : {"locationhistory", "locationhistoryproducts"}) {
                qint64 after = std::numeric_limits<qint64>::min();
                for (;;) {
                    t.start();
                    const HistoryPage page = readHistoryPage(QLatin1String(table), upload.ceiling(), after);
                    pages.push_back(t.nsecsElapsed() / 1e6);
                    if (page.rows < kHistoryPage)
                        break;
                    after = page.lastKey;
                }
            }
            whole.push_back(all.nsecsElapsed() / 1e6);
            upload.clear();
            // Every line read ended at its product's count (the lines this
            // device holds unsent: another device's lines stay as stored).
            chained = chained
                      && Bench::number("SELECT COUNT(*) FROM locationhistoryproducts l JOIN ravel_localchanges c ON "
                                       "c.tablename='locationhistoryproducts' AND c.rowkey=l.locationhistoryproduct_id "
                                       "JOIN quantityproducts q ON q.quantity_id=1 AND q.product_id=l.product_id WHERE "
                                       "l.new_quantity<>q.total")
                             == 0;
        }
        report("upload after a stock edit of every count: preparation", prepared);
        report("  each page of its history read (pages of 1,000)", pages);
        report("  preparation and every page", whole);
        std::printf("  every line read chained to its count: %s\n", chained ? "yes" : "NO");
    }
    // The stock rows above go: the next figures make their own.
    dropStock();
    SyncDatabase::settle();

    // The next sync after a lost completion: 2,000 new stock rows left sent
    // and unconfirmed, while another device changed 2,000 products; the
    // download brings the products in pages of 500.
    if (!stockOfEveryProduct(products)) {
        std::fprintf(stderr, "cannot make the stock\n");
        return 1;
    }
    const qint64 stockBase = qint64(products) + 1000000;
    const int firstSent = sentRows * 2 / 3;
    if (!sentStockRows(stockBase, 1000000, firstSent, QStringLiteral("2025-03-01 10:00:00"))) {
        std::fprintf(stderr, "cannot make the sent rows\n");
        return 1;
    }
    const int changedProducts = std::min(firstSent, products);
    std::vector<Download> afterLost;
    for (int run = 0; run < 3; ++run) {
        QVector<QVector<SyncDatabase::Statement>> pages;
        for (int first = 1; first <= changedProducts; first += 500)
            pages << serverPage(first, std::min(500, changedProducts - first + 1), 100 + run);
        afterLost.push_back(applyPages(pages));
    }
    std::printf("download of %d changed products in pages of 500, %d stock rows sent and unconfirmed\n",
                changedProducts, firstSent);
    reportDownloads("", afterLost);
    const bool unconfirmedStay = Bench::number("SELECT COUNT(*) FROM ravel_localchanges WHERE inserted=2") == firstSent + 1;

    // A login after a lost completion: 3,000 stock rows stored by the server
    // under other keys, among 33,000 rows of the same second to download in
    // pages of 1,000.
    std::vector<Download> sameSecond;
    bool copiesTaken = true;
    for (int run = 0; run < 3; ++run) {
        Bench::exec("DELETE FROM ravel_localchanges");
        const QString created = QStringLiteral("2025-03-02 10:00:%1").arg(run, 2, 10, QLatin1Char('0'));
        const qint64 set = 2000000 + run;
        const qint64 ours = stockBase + 100000 + qint64(run) * 100000;
        if (!sentStockRows(ours, set, sentRows, created)) {
            std::fprintf(stderr, "cannot make the sent rows\n");
            return 1;
        }
        // The server's keys: ours stored 50,000 up, the other rows beside them.
        QVector<QVector<SyncDatabase::Statement>> pages;
        QVector<SyncDatabase::Statement> page;
        page.append({QStringLiteral("INSERT OR REPLACE INTO quantities (quantity_id, owner, status, created, "
                                    "modified) VALUES (%1, 'another device', 0, '%2', '%2')")
                         .arg(set + 500)
                         .arg(created),
                     {}});
        for (int n = 0; n < sameSecondRows; ++n) {
            const bool copy = n < sentRows;
            const qint64 key = ours + 50000 + n;
            page.append({QStringLiteral("INSERT OR REPLACE INTO quantityproducts (%1) VALUES (%2)")
                             .arg(QLatin1String(kStockColumns),
                                  copy ? stockValues(key, set, n, created) : stockValues(key, set + 500, n, created)),
                         {}});
            if (page.size() == 1000) {
                pages << page;
                page.clear();
            }
        }
        if (!page.isEmpty())
            pages << page;
        sameSecond.push_back(applyPages(pages));
        copiesTaken = copiesTaken
                      && Bench::number(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantityproduct_id "
                                                      "BETWEEN %1 AND %2")
                                           .arg(ours)
                                           .arg(ours + sentRows - 1))
                             == 0;
    }
    std::printf("download of %d stock rows of one second in pages of 1,000, %d of them sent here unconfirmed\n",
                sameSecondRows, sentRows);
    reportDownloads("", sameSecond);
    SyncDatabase::settle();
    if (!unconfirmedStay || !copiesTaken) {
        std::fprintf(stderr, "the sent rows did not meet their copies as they should (%d, %d)\n", unconfirmedStay,
                     copiesTaken);
        return 1;
    }

    // Edit Location Stock at that location of every product: one count
    // typed and saved, its history and set with it (the page's save, on
    // the interface thread).
    {
        SessionState::setUserId(5);
        Bench::setStoredUser(5);
        SettingsStore::write(QStringLiteral("permissions/locations"), QStringLiteral("write"));
        const int product = 1 + products / 3;
        const QString count =
            QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=1 AND product_id=%1").arg(product);
        const int first = Bench::number(count);
        int saved = 0;
        std::vector<double> ms;
        for (int run = 0; run < 5; ++run) {
            // The page as it opens (not timed), one row typed, then its save.
            LocationsQuantitiesTableModel page;
            page.setLocation_id(1);
            page.load(1);
            QObject::connect(&page, &LocationsQuantitiesTableModel::saveSuccessful, [&saved] { ++saved; });
            page.setQuantity(product, first + 1 + run);
            QElapsedTimer t;
            t.start();
            page.save();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("Edit Location Stock at a location of %d stock rows\n",
                    Bench::number("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=1"));
        report("  the save of one typed count", ms);
        std::printf("  saved %d of 5; the count now %d (want %d)\n", saved,
                    Bench::number(count), first + 5);
    }

    // The same page as the window's Edit Location Stock holds it: the
    // location's set loaded as it opens, one row typed, then its save.
    {
        const int product = 2 + products / 3;
        const QString count =
            QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=1 AND product_id=%1").arg(product);
        const int first = Bench::number(count);
        int saved = 0;
        std::vector<double> ms;
        for (int run = 0; run < 5; ++run) {
            ProductQuantityTableModel page;
            page.setLocation_id(1);
            page.setAutoload(true);
            page.setQuantity_id(1);
            QObject::connect(&page, &ProductQuantityTableModel::saveSuccessful, [&saved] { ++saved; });
            page.setQuantity(product, first + 1 + run);
            QElapsedTimer t;
            t.start();
            page.save();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        report("  the save of one typed count on the window's page", ms);
        std::printf("  saved %d of 5; the count now %d (want %d)\n", saved, Bench::number(count), first + 5);
    }

    // The demo's warehouse, its tagged items moved in here and not sent.
    dropStock();
    Bench::setStoredUser(5);
    std::vector<int> movable;
    for (int m = 0; int(movable.size()) < 700 && m < products; ++m) {
        const int p = 1 + int((qint64(m) * 7919) % products);
        if (p % 15 != 0)
            movable.push_back(p);
    }
    if (int(movable.size()) < 700 || !demoWarehouse(products, movable)) {
        std::fprintf(stderr, "cannot make the warehouse\n");
        return 1;
    }
    SyncDatabase::settle();
    std::printf("a warehouse of %d stock rows and %d tagged items\n",
                Bench::number("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=3"),
                Bench::number("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=3"));
    int moved = 0;
    for (const int movements : {20, 200}) {
        QElapsedTimer clock;
        clock.start();
        if (!moveIn(movable, moved, movements)) {
            std::fprintf(stderr, "a movement failed\n");
            return 1;
        }
        std::printf("%d more items moved in, one call each: %.0f ms\n", movements - moved, clock.nsecsElapsed() / 1e6);
        moved = movements;
        std::printf("%d unsent movements at the warehouse\n", movements);
        report("  server page of 500 products", timed(5, [&](int run) {
                   SyncDatabase::runPage(serverPage(1 + (run % 2) * pageRows, pageRows, 300 + movements + run));
               }));
        std::vector<Download> edits;
        for (int run = 0; run < 3; ++run) {
            QVector<QVector<SyncDatabase::Statement>> pages;
            for (int first = 1; first <= std::min(2000, products); first += 500)
                pages << serverPage(first, std::min(500, products - first + 1), 400 + movements + run);
            edits.push_back(applyPages(pages));
        }
        reportDownloads("  download of 2,000 products edited elsewhere, pages of 500", edits);
    }
    // 500 counts moved here in one call, then the server's versions of them.
    {
        QStringList epcs;
        for (int m = moved; m < moved + 500; ++m)
            epcs << Bench::epcOf(int(warehouseItem(movable[m])));
        if (!RavelHelper::increaseStockByTags(kWarehouse, epcs)) {
            std::fprintf(stderr, "the movement of 500 items failed\n");
            return 1;
        }
        report("  server page of 500 counts, each moved here", timed(5, [&](int run) {
                   QVector<SyncDatabase::Statement> page;
                   for (int m = moved; m < moved + 500; ++m) {
                       const int p = movable[m];
                       const int tagged = p % 3, untagged = 1 + (p / 3) % 2 + run % 2;
                       page.append({QStringLiteral("INSERT OR REPLACE INTO quantityproducts (quantityproduct_id, "
                                                   "quantity_id, product_id, tagged, untagged, total, status, created, "
                                                   "modified) VALUES (%1, 3, %1, %2, %3, %4, 0, '%5', '2025-02-0%6 "
                                                   "00:00:00')")
                                        .arg(p)
                                        .arg(tagged)
                                        .arg(untagged)
                                        .arg(tagged + untagged)
                                        .arg(QLatin1String(kStamp))
                                        .arg(run + 1),
                                    {}});
                   }
                   SyncDatabase::runPage(page);
               }));
    }
    SyncDatabase::settle();

    if (qEnvironmentVariableIntValue("RAVEL_BENCH_NO_SERVER") == 1)
        return 0;
    return serverSync(products);
}
