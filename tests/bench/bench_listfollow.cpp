// An open list follows a one-row write: the time from a save's commit (or a
// sync page's) to the list showing it, the first window of a list of
// 100,000 rows read again. Orders and products; min/median/max of runs()
// writes each, and whether any took over 100 ms (a stall). Then the same
// lists scrolled to their end (every row shown, the view far down) during
// a sync page that inserts, removes, reorders or changes a row: the
// longest stall of the interface thread from the page until the list is
// what a fresh read gives (checked after).
// Run by hand: bench_listfollow [rows]

#include "bench/benchcommon.h"

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "models/movements/ordersmodel.h"
#include "models/products/productsmodel.h"
#include "sync/syncdatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

int kRows = 100000; // or the first argument

void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    Bench::exec("INSERT INTO locations (location_id, title, type, status) VALUES (1, 'Store', 'STORE', 0)");
    QSqlQuery p, o;
    p.prepare("INSERT INTO products (product_id, title, sku, status, created) VALUES (?, ?, ?, 0, ?)");
    o.prepare("INSERT INTO orders (order_id, location_id, status, saledate, created) VALUES (?, 1, 0, ?, ?)");
    for (int n = 1; n <= kRows; ++n) {
        const QString when = QStringLiteral("2024-01-01 00:00:00");
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg((n * 7919) % kRows));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(when);
        p.exec();
        o.addBindValue(n);
        o.addBindValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        o.addBindValue(when);
        o.exec();
    }
    db.commit();
}

// A save's write on the interface thread's connection, in its own transaction.
void save(const QString &sql)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!Database::beginWrite(db))
        std::fprintf(stderr, "no write transaction\n");
    Bench::exec(sql);
    Bench::exec(QStringLiteral("COMMIT"));
}

void syncPage(const QString &sql)
{
    QString error;
    if (!SyncDatabase::runPage({{sql, {}}}, &error))
        std::fprintf(stderr, "sync page failed: %s\n", qPrintable(error));
}

// The time from the write's start until the list told a view of it.
std::vector<double> follow(QAbstractItemModel *list, const std::function<void(int)> &write)
{
    std::vector<double> ms;
    for (int i = 0; i < Bench::runs(); ++i) {
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
        QElapsedTimer timer;
        timer.start();
        write(i);
        while (inserted.isEmpty() && changed.isEmpty() && removed.isEmpty() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// Whether a list's follow has all its rows in (a build whose follow reads
// them at once has no such question).
template <typename T>
auto followedOf(const T &list, int) -> decltype(list.followed())
{
    return list.followed();
}
template <typename T>
bool followedOf(const T &, long)
{
    return true;
}

// The longest stall from `write` until `settled`, and whether the list is
// then what `fresh` gives.
std::vector<double> stalls(QAbstractItemModel *list, const std::function<void(int)> &write,
                           const std::function<bool()> &settled, const std::function<QList<qint64>()> &fresh,
                           bool *wrong)
{
    std::vector<double> ms;
    const int idColumn = 0;
    for (int i = 0; i < std::min(5, Bench::runs()); ++i) {
        // The view far down the list.
        list->index(list->rowCount() * 3 / 4, 0).data();
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
        Bench::StallProbe probe(5);
        probe.start();
        QElapsedTimer timer;
        timer.start();
        write(i);
        while ((inserted.isEmpty() && changed.isEmpty() && removed.isEmpty()) || !settled()) {
            if (timer.elapsed() > 20000)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ms.push_back(probe.stop());
        QList<qint64> shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->index(r, idColumn).data().toLongLong();
        if (shown != fresh())
            *wrong = true;
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

QList<qint64> ids(const QString &statement)
{
    QList<qint64> out;
    QSqlQuery q;
    q.exec(statement);
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

bool line(const char *what, const std::vector<double> &ms, int rows, bool held = true)
{
    const Bench::Spread s = Bench::spread(ms);
    const bool stall = s.max > 100.0;
    std::printf("%-52s min %7.1f ms   median %7.1f ms   max %7.1f ms   rows shown %d   %s\n", what, s.min, s.median,
                s.max, rows, !held ? "(for comparison)" : stall ? "STALL" : "ok");
    return !stall;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0)
        kRows = QString::fromLocal8Bit(argv[1]).toInt();
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fixture();
    ClientIndexes::create();

    OrdersModel orders;
    orders.setLocation_id(1);
    ProductsModel products;
    QCoreApplication::processEvents();
    std::printf("rows: %d orders, %d products\n", kRows, kRows);
    // What a list's first window costs to read, for comparison.
    line("orders, the first window read anew", Bench::timesMs([] {}, [&orders] { orders.setLocation_id(1); }),
         orders.rowCount(), false);
    line("products, the first page read anew", Bench::timesMs([] {}, [&products] { products.reset(); }),
         products.rowCount(), false);
    bool ok = true;
    ok = line("orders, a save inserts a newest order", follow(&orders, [](int i) {
                  save(QStringLiteral("INSERT INTO orders (order_id, location_id, status, saledate, created) "
                                      "VALUES (%1, 1, 0, '2030-01-01 00:00:%2', '2030-01-01')")
                           .arg(kRows + 1 + i)
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
              }), orders.rowCount()) && ok;
    ok = line("orders, a sync page deletes an order in view", follow(&orders, [](int i) {
                  syncPage(QStringLiteral("DELETE FROM orders WHERE order_id=%1").arg(kRows - 10 - i));
              }), orders.rowCount()) && ok;
    ok = line("products, a save edits a product in view", follow(&products, [](int i) {
                  save(QStringLiteral("UPDATE products SET title='Edited %1' WHERE product_id=%2").arg(i).arg(1 + i));
              }), products.rowCount()) && ok;
    ok = line("products, a sync page adds a newest product", follow(&products, [](int i) {
                  syncPage(QStringLiteral("INSERT INTO products (product_id, title, status, created) "
                                          "VALUES (%1, 'New', 0, '2030-01-01 00:00:%2')")
                               .arg(kRows + 1 + i)
                               .arg(i % 60, 2, 10, QLatin1Char('0')));
              }), products.rowCount()) && ok;

    // Scrolled to the end.
    while (orders.canFetchMore())
        orders.fetchMore();
    while (products.canFetchMore())
        products.fetchMore();
    QCoreApplication::processEvents();
    bool wrong = false;
    const QString ordersFresh = QStringLiteral("SELECT order_id FROM orders WHERE status=0 AND location_id=1 ORDER BY "
                                               "julianday(saledate) DESC, julianday(created) DESC, order_id DESC");
    const auto ordersTrue = [&] { return ids(ordersFresh); };
    const auto ordersSettled = [&orders] { return followedOf(orders, 0); };
    int next = 3 * kRows;
    const QList<QPair<const char *, std::function<QString(int)>>> orderWrites = {
        {"orders at their end, a sync page inserts an order", [&next](int) {
             ++next;
             return QStringLiteral("INSERT INTO orders (order_id, location_id, status, saledate, created) VALUES (%1, 1, 0, "
                                   "'2024-01-01 06:00:00', '2024-01-01')").arg(next);
         }},
        {"orders at their end, a sync page removes an order", [](int i) {
             return QStringLiteral("DELETE FROM orders WHERE order_id=%1").arg(kRows / 2 + i);
         }},
        {"orders at their end, a sync page moves an order to the top", [](int i) {
             return QStringLiteral("UPDATE orders SET saledate='2031-01-01 00:00:%2' WHERE order_id=%1")
                 .arg(kRows / 3 + i).arg(i, 2, 10, QLatin1Char('0'));
         }},
        {"orders at their end, a sync page changes an order in view", [](int i) {
             return QStringLiteral("UPDATE orders SET customer_id=%2 WHERE order_id=%1").arg(kRows / 4 + 3 + i).arg(i + 1);
         }},
    };
    for (const auto &w : orderWrites) {
        const auto write = w.second;
        ok = line(w.first, stalls(&orders, [&write](int i) { syncPage(write(i)); }, ordersSettled, ordersTrue, &wrong),
                  orders.rowCount()) && ok;
    }
    const QString productsFresh =
        QStringLiteral("SELECT product_id FROM products WHERE status=0 ORDER BY created DESC, product_id ASC");
    const auto productsTrue = [&] { return ids(productsFresh); };
    // The product list's rows away from the view are read again a page a turn after it.
    QElapsedTimer quiet;
    const auto productsSettled = [&quiet] {
        if (!quiet.isValid())
            quiet.start();
        if (quiet.elapsed() < 3000)
            return false;
        quiet.invalidate();
        return true;
    };
    const QList<QPair<const char *, std::function<QString(int)>>> productWrites = {
        {"products at their end, a sync page inserts a product", [&next](int) {
             ++next;
             return QStringLiteral("INSERT INTO products (product_id, title, status, created) VALUES (%1, 'New', 0, "
                                   "'2024-01-01 00:00:00')").arg(next);
         }},
        {"products at their end, a sync page removes a product", [](int i) {
             return QStringLiteral("UPDATE products SET status=1 WHERE product_id=%1").arg(kRows / 2 + i);
         }},
        {"products at their end, a sync page moves a product to the top", [](int i) {
             return QStringLiteral("UPDATE products SET created='2031-01-01 00:00:%2' WHERE product_id=%1")
                 .arg(kRows / 3 + i).arg(i, 2, 10, QLatin1Char('0'));
         }},
    };
    for (const auto &w : productWrites) {
        const auto write = w.second;
        ok = line(w.first, stalls(&products, [&write](int i) { syncPage(write(i)); }, productsSettled, productsTrue, &wrong),
                  products.rowCount()) && ok;
    }
    if (wrong)
        std::printf("WRONG: a list differed from a fresh read after its follow\n");
    return ok && !wrong ? 0 : 2;
}
