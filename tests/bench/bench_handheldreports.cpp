// Time of opening the handheld product interaction and sales report (the
// page hands its model two dates and two locations, so the model loads five
// times) over 90 days with 200,000 interactions at two stores, against one
// load of the report model alone measured in the same run.
// Run by hand: bench_handheldreports

#include "bench/benchcommon.h"
#include "shell/shellfixture.h"

#include "app/core/clientindexes.h"
#include "models/reports/reportproductinteraction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtWebEngine>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Bench::exec;

// Unset or not a number reads as 0, which qMax raises to 1, so the full size is the default. A
// value of 10 gives 500 products, 20,000 interactions and 2,000 orders; the days and the runs stay
// as they are.
const int kDivide = qMax(1, qEnvironmentVariableIntValue("RAVEL_BENCH_DIVIDE"));
const int kProducts = 5000 / kDivide;
const int kInteractions = 200000 / kDivide;
const int kOrders = 20000 / kDivide;
const int kDays = 90;
const int kRuns = 3;

// Prefix that yields x = 1 to %1 for the INSERT appended to it. Its %1 is filled before the two
// are joined, so the % operators and markers of the appended SQL are not touched by that arg().
const char *kSeries = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) ";

void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    for (int b = 1; b <= 20; ++b)
        exec(QStringLiteral("INSERT INTO brands (brand_id, title) VALUES (%1, 'Brand %1')").arg(b));
    // Odd device ids stand in store 1 and even ones in store 2, so interactions on 11 + x % 4
    // split evenly between the stores.
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 1), (2, 'Store B', 2)");
    exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2), (13, 1), (14, 2)");
    exec(QString::fromLatin1(kSeries).arg(kProducts)
         + "INSERT INTO products (product_id, sku, title, brand_id, price, status) "
           "SELECT x, 'SKU-' || x, 'Product ' || x, x % 20 + 1, (x % 50) + 0.5, 0 FROM n");
    // Two instances for each product: at full size x = 1 and x = 5001 both give product 2.
    exec(QString::fromLatin1(kSeries).arg(kProducts * 2)
         + QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, status, created) "
                          "SELECT x, x % %1 + 1, 0, '2024-01-01 00:00:00' FROM n")
               .arg(kProducts));
    // Interactions spread over the 90 days before today, one pick-up each.
    exec(QString::fromLatin1(kSeries).arg(kInteractions)
         + QStringLiteral("INSERT INTO interactions (interaction_id, device_id, start, end, duration) "
                          "SELECT x, 11 + x %% 4, datetime('now', '-' || (x %% %1) || ' day', 'start of day', "
                          "'+' || (8 + x %% 10) || ' hours'), datetime('now', '-' || (x %% %1) || ' day', "
                          "'start of day', '+' || (8 + x %% 10) || ' hours', '+40 seconds'), 40 FROM n")
               .arg(kDays)
               .replace("%%", "%"));
    // Reads the interactions just inserted, so it has to follow them. The instances are used in
    // turn: at full size interaction 10,000 wraps round to instance 1. Each pick-up lasts 30 of
    // its interaction's 40 seconds.
    exec(QString::fromLatin1(kSeries).arg(kInteractions)
         + QStringLiteral("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, "
                          "start, end, duration) SELECT i.interaction_id, i.interaction_id, "
                          "i.interaction_id % %1 + 1, i.start, datetime(i.start, '+30 seconds'), 30 "
                          "FROM interactions i")
               .arg(kProducts * 2));
    // An order reaches its lines through quantity_id 1000 + x, which the next statement uses
    // again. Order 7 is sold at store 2 seven days back, and its quantity 1007 holds 2 units of
    // product 50 at full size.
    exec(QString::fromLatin1(kSeries).arg(kOrders)
         + QStringLiteral("INSERT INTO orders (order_id, location_id, quantity_id, saledate) "
                          "SELECT x, x % 2 + 1, 1000 + x, datetime('now', '-' || (x % %1) || ' day', 'start of day', "
                          "'+12 hours') FROM n")
               .arg(kDays));
    exec(QString::fromLatin1(kSeries).arg(kOrders)
         + QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) "
                          "SELECT 1000 + x, (x * 7) % %1 + 1, x % 3 + 1 FROM n")
               .arg(kProducts));
    db.commit();
}

// Runs the three tables' queries, which run on a later turn of the event
// loop.
void settle()
{
    // The second pass gives work queued during the first one its turn before a caller reads its
    // timer.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Fastest of kRuns calls in milliseconds, so a run slowed by other load on the machine does not
// count. All that run() does is timed, its clean-up included.
double best(const std::function<void()> &run)
{
    double fastest = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        fastest = qMin(fastest, t.nsecsElapsed() / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TestEnv::isolate();
    // Qt reads this attribute when the application object is built, so it has to be set before
    // that.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Bench::quietLog(true);
    if (!Bench::createDatabase())
        return 1;
    QElapsedTimer filled;
    filled.start();
    fill();
    ClientIndexes::create();
    // The planner's statistics describe the tables as they stand now, so this follows the filling.
    exec("ANALYZE");
    std::printf("history: %d products, %d interactions over %d days at 2 stores (filled in %.1f s)\n", kProducts,
                kInteractions, kDays, filled.elapsed() / 1000.0);

    // The variable holds the path for a copy of the filled database; nothing is measured then.
    // QFile::copy does not overwrite an existing file.
    if (qEnvironmentVariableIsSet("RAVEL_BENCH_KEEP")) {
        QFile::copy(QSqlDatabase::database().databaseName(), qEnvironmentVariable("RAVEL_BENCH_KEEP"));
        return 0;
    }

    const QDate today = QDate::currentDate();
    // The rows lie 0 to 89 days back, so a range starting 90 days back takes in the oldest of
    // them.
    const QDateTime start(today.addDays(-kDays), QTime(12, 0));
    const QDateTime end(today, QTime(12, 0));

    // One load of the model alone: a location written, the tables run.
    double oneLoad = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        ReportProductInteraction m;
        m.setStartDate(start.date());
        m.setEndDate(end.date());
        m.setLocationIDSecond(2);
        settle();
        QElapsedTimer t;
        t.start();
        // The dates and the second location were set and settled before the timer started, so only
        // the load that this change causes is timed.
        m.setLocationIDFirst(1);
        settle();
        oneLoad = qMin(oneLoad, t.nsecsElapsed() / 1e6);
    }

    ShellFixture f;
    f.setUp();
    QQmlComponent component(f.engine(), QUrl("qrc:/UI/mobile/PageProductInteractionsAndSalesReport.qml"));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    const double page = best([&] {
        const QVariantMap given{{"startDate", start}, {"endDate", end}, {"location_id1", 1}, {"location_id2", 2},
                                {"objectName", "PageProductInteractionsAndSalesReport"}};
        // The item is destroyed when the lambda ends, so each run opens a new page and its
        // destruction is part of the time.
        std::unique_ptr<QObject> item(component.createWithInitialProperties(given));
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        settle();
    });

    std::printf("  one load of ReportProductInteraction      %9.1f ms\n", oneLoad);
    // A page of 500 ms against a load of 100 ms prints 5.00, the cost of five full loads.
    std::printf("  opening PageProductInteractionsAndSalesReport %9.1f ms   ratio %5.2f\n", page,
                oneLoad > 0 ? page / oneLoad : 0.0);
    return 0;
}
