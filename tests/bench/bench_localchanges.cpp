// Writes on a catalogue of 100,000 products while the record of local
// changes is on, as the program runs: a bulk edit of one column of every
// product in one transaction, an import of new products, product saves with
// a commit each, and a page of the server's rows applied over rows changed
// here and over rows that are not. Then the same for a location's stock of
// every product: a stock edit of every count, a page of the server's counts
// over counts moved here, and a page of other rows while every count has an
// unsent history line.
// Each figure is the minimum, median and maximum of its runs.
// Run by hand: bench_localchanges [products]

#include "app/core/database.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"
#include "benchcommon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char *kStamp = "2024-01-01 00:00:00";

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s min %9.3f  median %9.3f  max %9.3f ms  (%zu runs)\n", what, ms.front(), ms[ms.size() / 2],
                ms.back(), ms.size());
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

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog(true);
    const int products = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    if (!Bench::createDatabase() || !Database::configure(QSqlDatabase::database()) || !catalogue(products)) {
        std::fprintf(stderr, "cannot build the catalogue\n");
        return 1;
    }
    LocalChanges::setAuthor(5);
    if (!LocalChanges::ensure()) {
        std::fprintf(stderr, "cannot make the record of local changes\n");
        return 1;
    }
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
    Bench::exec("DELETE FROM ravel_localchanges");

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

    // A location's stock of every product, its counts moved here.
    Bench::exec("DELETE FROM ravel_localchanges");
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
    }
    report("server page of 500 rows, every count with an unsent line", timed(10, [&](int run) {
               SyncDatabase::runPage(serverPage(1 + (run % 2) * pageRows, pageRows, run + 20));
           }));
    SyncDatabase::settle();
    return 0;
}
