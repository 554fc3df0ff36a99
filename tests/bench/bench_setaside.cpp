// Times of what setting refused changes aside adds: a save of many first
// changes (each keeps the server's version of its row), beside the same save
// without that; the choice before an upload over every unsent row; and the
// upload's reading of its pages, which leaves the rows set aside out.
// Run by hand: bench_setaside

#include "app/core/permissions.h"
#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "sync/localchanges.h"
#include "sync/setaside.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Bench::exec;

constexpr int kRows = 20000; // half at each of two locations
constexpr int kKeeper = 3;   // writes at location 2 only

void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec("INSERT INTO users (user_id, name, permissions) VALUES (3, 'Keeper', '{\"locations\":\"restrictedwrite\","
         "\"products\":\"restrictedwrite\",\"stockchecks\":\"write\",\"location_filters\":[{\"location_id\":2}]}')");
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'location')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'A', 1), (2, 'B', 2)");
    QSqlQuery q;
    q.prepare("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total, created, modified) "
              "VALUES (?, ?, ?, 1, '2024-01-01 00:00:00', '2024-01-01 00:00:00')");
    for (int n = 1; n <= kRows; ++n) {
        q.addBindValue(n);
        q.addBindValue(n % 2 + 1);
        q.addBindValue((n - 1) % 500 + 1);
        q.exec();
    }
    db.commit();
}

// Min, median and max of runs() calls of step, each after setup.
void report(const char *what, const std::function<void()> &setup, const std::function<void()> &step)
{
    const std::vector<double> ms = Bench::timesMs(setup, step);
    std::printf("%-62s min %8.1f  median %8.1f  max %8.1f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

void forget()
{
    exec("DELETE FROM ravel_localchanges");
    exec("DELETE FROM ravel_localoriginals");
    exec("DELETE FROM ravel_localsetaside");
}

// Every row changed once by the keeper, in one transaction.
void save()
{
    QSqlDatabase db = QSqlDatabase::database();
    LocalChanges::setAuthor(kKeeper);
    db.transaction();
    exec("UPDATE quantityproducts SET total=total+1");
    db.commit();
    LocalChanges::setAuthor(0);
}

void benchSave()
{
    report("save of 20,000 first changes", forget, save);
    // The same save without keeping the server's versions.
    exec("DROP TRIGGER ravel_lc_quantityproducts_bo");
    exec("DROP TRIGGER ravel_lc_quantityproducts_bp");
    report("save of 20,000 first changes, no server versions kept", forget, save);
    LocalChanges::ensure();
}

void benchChoice()
{
    forget();
    save();
    Permissions::loadLevels(kKeeper);
    int held = 0;
    report("choice over 20,000 unsent rows (10,000 refused)", [] {}, [&held] {
        QList<SetAside::Row> rows;
        SetAside::choose(kKeeper, LocalChanges::lastChange(), &rows);
        held = rows.size();
    });
    std::printf("  set aside: %d\n", held);

    int carried = 0;
    report("upload's count and pages of 500 over the 10,000 that go up", [] {}, [&carried] {
        const qint64 ceiling = LocalChanges::lastChange();
        carried = 0;
        QSqlQuery count;
        count.prepare(LocalChanges::countSql("quantityproducts"));
        count.addBindValue(kKeeper);
        count.addBindValue(ceiling);
        count.exec();
        qint64 after = std::numeric_limits<qint64>::min();
        for (;;) {
            QSqlQuery page;
            page.setForwardOnly(true);
            page.prepare(LocalChanges::pageSql("quantityproducts"));
            page.addBindValue(kKeeper);
            page.addBindValue(ceiling);
            page.addBindValue(after);
            page.addBindValue(500);
            page.exec();
            int n = 0;
            while (page.next()) {
                after = page.value(1).toLongLong();
                ++n;
            }
            carried += n;
            if (n < 500)
                break;
        }
    });
    std::printf("  carried: %d\n", carried);

    // New rows: each refused one is searched for the rows that travel with it.
    forget();
    LocalChanges::setAuthor(kKeeper);
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery q;
    q.prepare("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total) VALUES (?, ?, ?, 1)");
    for (int n = 1; n <= kRows / 2; ++n) {
        q.addBindValue(kRows + n);
        q.addBindValue(n % 2 + 1);
        q.addBindValue((n - 1) % 500 + 1);
        q.exec();
    }
    db.commit();
    LocalChanges::setAuthor(0);
    report("choice over 10,000 new rows (5,000 refused)", [] {}, [&held] {
        QList<SetAside::Row> rows;
        SetAside::choose(kKeeper, LocalChanges::lastChange(), &rows);
        held = rows.size();
    });
    std::printf("  set aside: %d\n", held);

    // New stock checks refused whole: each with two new sets of 25 rows.
    forget();
    LocalChanges::setAuthor(kKeeper);
    db.transaction();
    QSqlQuery set, check, row;
    set.prepare("INSERT INTO quantities (quantity_id, owner) VALUES (?, 'stockcheckscan1')");
    check.prepare("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, scan1quantity_id) "
                  "VALUES (?, 1, ?, ?)");
    row.prepare("INSERT INTO quantityproducts (quantityproduct_id, quantity_id, product_id, total) VALUES (?, ?, ?, 1)");
    int key = 2 * kRows;
    for (int n = 1; n <= 200; ++n) {
        const int expected = 1000 + 2 * n, scanned = expected + 1;
        for (int q : {expected, scanned}) {
            set.addBindValue(q);
            set.exec();
            for (int p = 1; p <= 25; ++p) {
                row.addBindValue(++key);
                row.addBindValue(q);
                row.addBindValue(p);
                row.exec();
            }
        }
        check.addBindValue(n);
        check.addBindValue(expected);
        check.addBindValue(scanned);
        check.exec();
    }
    db.commit();
    LocalChanges::setAuthor(0);
    report("choice over 200 new checks refused whole (10,600 rows)", [] {}, [&held] {
        QList<SetAside::Row> rows;
        SetAside::choose(kKeeper, LocalChanges::lastChange(), &rows);
        held = rows.size();
    });
    std::printf("  set aside: %d\n", held);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fixture();
    if (!LocalChanges::ensure())
        return 1;
    benchSave();
    benchChoice();
    return 0;
}
