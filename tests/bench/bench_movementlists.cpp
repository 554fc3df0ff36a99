// Time of the shipment list's search over 10,000 shipments with 50,000
// history rows, beside the bare latest-status query of the same rows.
// Run by hand: bench_movementlists

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "bench/benchcommon.h"
#include "models/movements/shipmentsmodel.h"
#include "models/stock/stocksql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kShipments = 10000;
constexpr int kHistory = 5; // rows per shipment
constexpr int kLocations = 20;

// Fills the tables in one transaction, as a commit for each of the 60,000 and more inserts would
// dominate the set-up time.
void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery l, s, h, q;
    l.prepare("INSERT INTO locations (location_id, title, type, quantity_id) VALUES (?, ?, 'STORE', 0)");
    for (int n = 1; n <= kLocations; ++n) {
        l.addBindValue(n);
        l.addBindValue(QStringLiteral("Location %1").arg(n));
        l.exec();
    }
    // A single arg() fills every %1, so status 3 gets id 3, title S3 and ordering 3.
    for (int n = 1; n <= 6; ++n)
        Bench::exec(QStringLiteral("INSERT INTO shipmentstatuses (shipmentstatus_id, title, ordering) VALUES (%1, 'S%1', %1)").arg(n));
    s.prepare("INSERT INTO shipments (shipment_id, title, sender, recipient, quantity_id, date_sent, status) "
              "VALUES (?, ?, ?, ?, ?, ?, 0)");
    h.prepare("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) VALUES (?, ?, ?)");
    q.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, 1, 3)");
    for (int n = 1; n <= kShipments; ++n) {
        s.addBindValue(n);
        s.addBindValue(QStringLiteral("REF-%1").arg(n));
        // Sender and recipient stay within 1 to 20 and always differ: shipment 19 goes from
        // location 20 to location 1.
        s.addBindValue(n % kLocations + 1);
        s.addBindValue((n + 1) % kLocations + 1);
        // Each shipment has a quantity set of its own, 1001 to 11000, with one product row added
        // below.
        s.addBindValue(1000 + n);
        s.addBindValue(QStringLiteral("2024-01-01 %1:00:00").arg(n % 24, 2, 10, QLatin1Char('0')));
        s.exec();
        q.addBindValue(1000 + n);
        q.exec();
        // The days run 01, 02, 03, 04, 04, so the last two rows tie on created and the time alone
        // can't decide which is the latest.
        for (int k = 0; k < kHistory; ++k) {
            h.addBindValue(n);
            // Five successive statuses out of six, so none repeats within a shipment and the last
            // one varies between shipments: shipment 1 gets 2 to 6, shipment 2 gets 3 to 6 and
            // then 1.
            h.addBindValue((n + k) % 6 + 1);
            // Two rows of each shipment share their second.
            h.addBindValue(QStringLiteral("2024-02-%1 10:00:00").arg(qMin(k, 3) + 1, 2, 10, QLatin1Char('0')));
            h.exec();
        }
    }
    db.commit();
    ClientIndexes::create();
}

// Runs f five times and returns the shortest time in milliseconds, the one least disturbed by
// other work. As f repeats, it must set its results afresh rather than add to them.
template <typename F>
double best(F f)
{
    double best = 1e18;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    AppSettings settings;
    fixture();
    std::printf("shipments %d, history rows %d\n", Bench::number("SELECT COUNT(*) FROM shipments"),
                Bench::number("SELECT COUNT(*) FROM shipmenthistory"));

    ShipmentsModel model;
    model.setShowCancelled(true);
    int listed = 0;
    const double search = best([&] {
        // Lower case on purpose of the match: the titles are written REF-1 to REF-10000, and 1,112
        // of them begin with REF-1 once case is ignored.
        model.search(QStringLiteral("ref-1"));
        // The model hands out its rows in parts, so without this loop rowCount() would cover just
        // the first part and the time would be too short.
        while (model.canFetchMore())
            model.fetchMore();
        listed = model.rowCount();
    });
    int all = 0;
    const double full = best([&] {
        model.reset();
        while (model.canFetchMore())
            model.fetchMore();
        all = model.rowCount();
    });
    // What the person waits for as the page opens: the first rows shown.
    int shown = 0;
    // No fetchMore() here, unlike the two measurements above, so this is the cost up to the first
    // part of the list.
    const double first = best([&] {
        model.reset();
        shown = model.rowCount();
    });
    int bare = 0;
    const double latest = best([&] {
        QSqlQuery q;
        // Rows are read once in order, so Qt needn't keep those already passed.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT s.shipment_id, %1 FROM shipments s")
                   .arg(StockSql::latestShipmentHistory(QStringLiteral("shipmentstatus_id"),
                                                        QStringLiteral("s.shipment_id"))));
        // Cleared on each of the five runs, or the count would add up to 50,000. SQLite works out
        // rows as they are stepped through, so the loop to the end belongs to the time.
        bare = 0;
        while (q.next())
            ++bare;
    });
    std::printf("ShipmentsModel search \"ref-1\": %d rows in %.1f ms\n", listed, search);
    std::printf("ShipmentsModel whole list: %d rows in %.1f ms\n", all, full);
    std::printf("ShipmentsModel first rows shown: %d rows in %.1f ms\n", shown, first);
    std::printf("bare latest-status query: %d rows in %.1f ms\n", bare, latest);
    // Each ratio divides best times; above 1 the model took longer than the bare query.
    std::printf("ratio search / bare: %.2f, whole list / bare: %.2f, first rows / bare: %.2f\n", search / latest,
                full / latest, first / latest);
    return 0;
}
