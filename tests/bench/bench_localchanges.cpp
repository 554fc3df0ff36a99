// Writes on a catalogue of 100,000 products while the record of local
// changes is on, as the program runs: a bulk edit of one column of every
// product in one transaction, an import of new products, product saves with
// a commit each, and a page of the server's rows applied over rows changed
// here and over rows that are not. Then the same for a location's stock of
// every product: a stock edit of every count, a page of the server's counts
// over counts moved here, and a page of other rows while every count has an
// unsent history line. Last, the download pages that follow an
// upload whose completion's answer was lost, its rows left sent and
// unconfirmed: 2,000 stock rows while another device changed 2,000 products,
// and 3,000 stock rows (stored by the server) with 33,000 stock rows of the
// same second to download. For those the whole download and its longest
// page (the longest the interface thread waits) are given.
// Each figure is the minimum, median and maximum of its runs.
// Run by hand: bench_localchanges [products] [sent rows] [rows of one second]
// (100,000, 3,000 and 33,000 by default; the sent rows of the first
// download are two thirds of the second's sent rows).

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

// A download applied page by page: the whole and the longest page, in ms.
struct Download
{
    double total = 0;
    double longest = 0;
};

Download applyPages(const QVector<QVector<SyncDatabase::Statement>> &pages)
{
    Download d;
    QElapsedTimer whole, page;
    whole.start();
    for (const auto &statements : pages) {
        page.start();
        QString error;
        if (!SyncDatabase::runPage(statements, &error))
            std::fprintf(stderr, "a page failed: %s\n", qPrintable(error));
        d.longest = std::max(d.longest, page.nsecsElapsed() / 1e6);
    }
    d.total = whole.nsecsElapsed() / 1e6;
    return d;
}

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

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog(true);
    const int products = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int sentRows = argc > 2 ? QByteArray(argv[2]).toInt() : 3000;
    const int sameSecondRows = argc > 3 ? QByteArray(argv[3]).toInt() : 33000;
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
    // The stock rows above go: the next figures make their own.
    {
        LocalChanges::setApplying(true);
        // The entries first: a row with one is kept while the download applies.
        for (const char *sql : {"DELETE FROM ravel_localchanges", "DELETE FROM ravel_localcounts",
                                "DELETE FROM locationhistoryproducts", "DELETE FROM locationhistory",
                                "DELETE FROM quantityproducts", "DELETE FROM quantities", "DELETE FROM locations"})
            Bench::exec(QLatin1String(sql));
        LocalChanges::setApplying(false);
    }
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
    return 0;
}
