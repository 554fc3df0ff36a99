// Times of the report tables, the summary and the report generator over a
// large store history (20,000 products, 200,000 tagged items, 1,000,000
// pick-ups, 100,000 orders), each beside the bare SQLite run of the same
// statements in the same run, on the indexes the client creates itself.
// Run by hand: bench_reports

#include "bench/benchcommon.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "models/products/productfiltermodel.h"
#include "models/reports/reportcomparison.h"
#include "models/reports/reportgeneratormodel.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportpointofsale.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reportstockbybrand.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

#include <QApplication>
#include <QtCharts/QLineSeries>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QtTest/QtTest>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using Bench::exec;

// RAVEL_BENCH_DIVIDE shrinks the history for a quick look.
const int kDivide = qMax(1, qEnvironmentVariableIntValue("RAVEL_BENCH_DIVIDE"));
// Integer division cuts all sizes by the same factor: a divisor of 100 leaves 200 products, 2,000
// items and 10,000 pick-ups, still ten items to a product. The sizes are also moduli in fill(), so
// kProducts, kItems and kInteractions must not fall to 0.
const int kProducts = 20000 / kDivide;
const int kItems = 200000 / kDivide;
const int kInteractions = 100000 / kDivide;
const int kPickups = 1000000 / kDivide;
const int kOrders = 100000 / kDivide;

// Shipment x points at stock set 1000 + x, which belongs to order x, so this must not exceed
// kOrders.
const int kShipments = 20000 / kDivide;

// Prefix for the bulk inserts: the numbers 1 to %1 as rows of n, from which the appended SELECT
// derives its columns. Row 1 comes without a test, so a count of 0 would still give one row.
const char *kSeries = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) ";

// Derives the bulk rows from their number x by modulo, with no random source, so runs of the same
// size have the same keys and links; only the dates move, as they count back from now. Tables
// refer to each other through these formulas alone, so a changed modulus must be matched wherever
// another insert points at those rows.
void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    // Products below take brand x % 29 + 1 and manufacturer x % 23 + 1, so brand 30 and makers 24
    // to 30 stay without products.
    for (int c = 1; c <= 30; ++c) {
        exec(QStringLiteral("INSERT INTO categories (category_id, title) VALUES (%1, 'Category %1')").arg(c));
        exec(QStringLiteral("INSERT INTO brands (brand_id, title) VALUES (%1, 'Brand %1')").arg(c));
        exec(QStringLiteral("INSERT INTO manufacturers (manufacturer_id, title) VALUES (%1, 'Maker %1')").arg(c));
    }
    // Sets 1 and 2 are the stores' own stock; orders number theirs from 1001 so that the two kinds
    // never mix.
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 1), (2, 'Store B', 2)");
    exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2)");
    // arg() binds tighter than +, so here it sees only the prefix. Where a SELECT has an arg() of
    // its own, the space in "x % 700" matters: a percent sign directly before a digit would be
    // taken as a place marker.
    exec(QString::fromLatin1(kSeries).arg(kProducts)
         + "INSERT INTO products (product_id, sku, title, category_id, brand_id, manufacturer_id, price, status) "
           "SELECT x, 'SKU-' || x, 'Product ' || x, x % 30 + 1, x % 29 + 1, x % 23 + 1, (x % 50) + 0.5, 0 FROM n");
    exec(QString::fromLatin1(kSeries).arg(kItems)
         + QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, status, created) "
                          "SELECT x, x % %1 + 1, 0, datetime('now', '-' || (x % 700) || ' day') FROM n")
               .arg(kProducts));
    // Odd items go to set 2, even ones to set 1. While kProducts is even, all items of a product
    // share a parity and so a store: items 1, 20001 and 40001 are all of product 2 and all in set
    // 2.
    exec(QString::fromLatin1(kSeries).arg(kItems)
         + "INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT x % 2 + 1, x, 0 FROM n");
    // Visits fall on 60 days, 0 to 59 days back in UTC, which is what SQLite's 'now' gives. The
    // end lies two minutes after the start to agree with the stored duration of 120.
    exec(QString::fromLatin1(kSeries).arg(kInteractions)
         + "INSERT INTO interactions (interaction_id, device_id, start, end, duration) "
           "SELECT x, 11 + x % 2, datetime('now', '-' || (x % 60) || ' day', 'start of day', '+10 hours'), "
           "datetime('now', '-' || (x % 60) || ' day', 'start of day', '+10 hours', '+2 minutes'), 120 FROM n");
    // The day comes from the interaction's number, not from x, so that a pick-up falls on the day
    // of its interaction. At full size x = 100007 belongs to interaction 8 and lies 8 days back
    // like it; x % 60 would have put it 47 days back.
    exec(QString::fromLatin1(kSeries).arg(kPickups)
         + QStringLiteral("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, duration) "
                          "SELECT x, x % %1 + 1, x % %2 + 1, datetime('now', '-' || ((x % %1 + 1) % 60) || ' day', 'start of day', '+10 hours'), "
                          "datetime('now', '-' || ((x % %1 + 1) % 60) || ' day', 'start of day', '+10 hours', '+30 seconds'), 30 FROM n")
               .arg(kInteractions)
               .arg(kItems));
    exec(QString::fromLatin1(kSeries).arg(kOrders)
         + "INSERT INTO orders (order_id, location_id, quantity_id, saledate) "
           "SELECT x, x % 2 + 1, 1000 + x, datetime('now', '-' || (x % 60) || ' day', 'start of day', '+12 hours') FROM n");
    // One product line per order. 7 and 20,000 share no factor, so at full size the 100,000 orders
    // reach every product five times; order 1 sells two pieces of product 8.
    exec(QString::fromLatin1(kSeries).arg(kOrders)
         + QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) SELECT 1000 + x, (x * 7) % %1 + 1, x % 3 + 1 FROM n")
               .arg(kProducts));
    // Shipments between the two stores (reusing the orders' stock sets) and
    // a weekly stock check at each.
    exec(QString::fromLatin1(kSeries).arg(kShipments)
         + "INSERT INTO shipments (sender, recipient, quantity_id, date_sent) "
           "SELECT x % 2 + 1, 2 - x % 2, 1000 + x, datetime('now', '-' || (x % 60) || ' day', 'start of day', '+9 hours') FROM n");
    // Both ids follow the parity of x, so a check refers to its store's own stock set. The rows
    // lie 7 to 112 days back and alternate between the stores, which puts one store's checks 14
    // days apart.
    exec(QString::fromLatin1(kSeries).arg(16)
         + "INSERT INTO stockinventory (location_id, confirmedquantity_id, created) "
           "SELECT x % 2 + 1, 1 + x % 2, datetime('now', '-' || (x * 7) || ' day') FROM n");
    db.commit();
}

// Steps every row of each statement through SQLite itself on the default
// connection's handle.
void bare(const QStringList &statements)
{
    QSqlDatabase db = QSqlDatabase::database();
    // The driver hands out a QVariant holding the sqlite3 pointer, and data() is the address of
    // that pointer, hence the double indirection. It is read in the same expression because the
    // QVariant is a temporary. This works only with Qt's SQLite driver on an open connection.
    auto *handle = *static_cast<sqlite3 **>(db.driver()->handle().data());
    for (const QString &sql : statements) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        // Compiles only the first statement of the text, so a list entry must hold exactly one. An
        // entry that does not compile is reported and its time is missing from the bare figure.
        if (sqlite3_prepare_v2(handle, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(handle));
            continue;
        }
        const int columns = sqlite3_column_count(st);
        // Ends at the first result that is not a row, be it the end or an error. Values are
        // fetched but not converted, so the baseline has no cost for building Qt types.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                sqlite3_column_value(st, c);
        sqlite3_finalize(st);
    }
}

// Every statement SQLite runs on the default connection, with its bound
// values written in, while it is alive.
class StatementTrace
{
public:
    // SQLite keeps one trace callback per connection and this call replaces it, so two live
    // objects would displace each other. The sink must outlive the object, as the callback appends
    // to it directly.
    explicit StatementTrace(QStringList *sink)
        : m_handle(*static_cast<sqlite3 **>(QSqlDatabase::database().driver()->handle().data()))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::onStatement, sink);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }

private:
    // For SQLITE_TRACE_STMT the third argument is the prepared statement that starts to run.
    // Writing its bound values into the text lets bare() run it later without binding anything.
    static int onStatement(unsigned, void *sink, void *stmt, void *)
    {
        char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        // Null means that memory ran out or the expanded text passed SQLite's length limit; the
        // statement is then not recorded. Otherwise the text belongs to the caller and needs
        // sqlite3_free.
        if (text) {
            static_cast<QStringList *>(sink)->append(QString::fromUtf8(text));
            sqlite3_free(text);
        }
        return 0;
    }
    sqlite3 *m_handle;
};

// The same statement with its day ranges written as DATE(column) bounds,
// the form the report statements had before.
QString withDateCalls(QString sql)
{
    // Matches only a >= bound followed by a < bound, both plain ISO days; other text passes
    // through unchanged. The columns are captured separately and may differ.
    static const QRegularExpression range(QStringLiteral("([\\w.]+) >= '(\\d{4}-\\d\\d-\\d\\d)' AND ([\\w.]+) < '(\\d{4}-\\d\\d-\\d\\d)'"));
    QRegularExpressionMatch m;
    int from = 0;
    while ((m = range.match(sql, from)).hasMatch()) {
        // The raw range excludes its upper day while the DATE() form includes it, so the bound
        // moves back by one: below the 8th becomes up to the 7th.
        const QString last = QDate::fromString(m.captured(4), Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        const QString old = QStringLiteral("DATE(%1) >= '%2' AND DATE(%3) <= '%4'").arg(m.captured(1), m.captured(2), m.captured(3), last);
        sql.replace(m.capturedStart(), m.capturedLength(), old);
        // Resumes behind the inserted text, whose length differs from that of the text it
        // replaced.
        from = m.capturedStart() + old.size();
    }
    return sql;
}

// Wall time and the process's CPU time (every thread, user and system):
// on a busy machine the wall time mostly measures the wait for a core.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Both in milliseconds. The CPU figure can exceed the wall time when several threads compute at
// once.
struct Span
{
    double wall;
    double cpu;
};

class Clock
{
public:
    void start() { restart(); }
    void restart()
    {
        m_wall.restart();
        m_cpu = cpuMs();
    }
    qint64 elapsed() const { return m_wall.elapsed(); }
    Span span() const { return {m_wall.nsecsElapsed() / 1e6, cpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

Span msSince(const Clock &t)
{
    return t.span();
}

// The owner deletes the filter. Filters made here share the range from a month ago to today and
// differ only in location, so both sides of a report cover the same days.
ProductFilterModel *filter(QObject *owner, const QString &location)
{
    auto *f = new ProductFilterModel;
    f->setParent(owner);
    f->setRangestart(QDate::currentDate().addMonths(-1));
    f->setRangeend(QDate::currentDate());
    f->setLocation(location);
    return f;
}

// A ratio above 1 means the model took longer than SQLite alone: 150 ms against 100 ms prints
// 1.50. A bare time of 0 prints 0.00 instead of dividing by it.
void line(const char *what, Span model, Span plain)
{
    std::printf("  %-34s model %9.1f ms (cpu %9.1f)   bare SQLite %9.1f ms (cpu %9.1f)   ratio %5.2f (cpu %5.2f)\n", what,
                model.wall, model.cpu, plain.wall, plain.cpu, plain.wall > 0 ? model.wall / plain.wall : 0.0,
                plain.cpu > 0 ? model.cpu / plain.cpu : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Unbuffered, so that each line shows as soon as it is measured, even when the output goes to
    // a file.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog(true);
    if (!Bench::createDatabase())
        return 1;
    AppSettings session;
    session.setLocation_id(1);

    Clock timer;
    timer.start();
    fill();
    QStringList dropped;
    {
        // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no sql text and cannot
        // be dropped, so they are left out. The names are collected first because an index cannot
        // be dropped while a SELECT is still open on the connection.
        QSqlQuery q("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
        while (q.next())
            dropped << q.value(0).toString();
    }
    for (const QString &name : dropped)
        exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    ClientIndexes::create();
    // Runs after the indexes exist and the tables are full, so the planner's statistics cover
    // both.
    exec("ANALYZE");
    // The clock has run since before fill(), so the printed time includes the index work and
    // ANALYZE.
    std::printf("history: %d products, %d tagged items, %d pick-ups, %d orders (filled in %.1f s)\n\n", kProducts, kItems, kPickups,
                kOrders, timer.elapsed() / 1000.0);

    // The variable's value is the path of the copy. QFile::copy does not replace an existing file,
    // so an older copy stays as it is.
    if (qEnvironmentVariableIsSet("RAVEL_BENCH_KEEP"))
        QFile::copy(QSqlDatabase::database().databaseName(), qEnvironmentVariable("RAVEL_BENCH_KEEP"));

    QObject owner;
    ProductFilterModel *f1 = filter(&owner, "location:1");
    ProductFilterModel *f2 = filter(&owner, "location:2");

    std::printf("request to dataready, one type of each family:\n");
    // With the same variable set the run ends here: it prints the statements of one report, ready
    // to try on the copy, and measures nothing.
    if (qEnvironmentVariableIsSet("RAVEL_BENCH_KEEP")) {
        QStringList statements;
        ReportData::recordStatements(&statements);
        ReportTableModel model(&owner, QStringLiteral("interactions"), f1, f2);
        QLineSeries series;
        model.setXySeries(&series);
        for (const QString &s : statements)
            std::printf("%s;\n", qPrintable(s));
        return 0;
    }
    QVector<QPair<QString, QStringList>> ranged; // statements with day ranges, by report
    for (const char *type : {"interactions", "productinteractionschart", "stockagechart", "brandoverview", "topinteractionproducts",
                             "topinteractionproductsfull"}) {
        ReportTableModel model(&owner);
        model.setReporttype(QString::fromLatin1(type));
        model.setFilter1(f1);
        // The clock starts right before the last input the model is given, so the span runs from
        // there to dataready. The wait handles events and gives up after ten minutes.
        timer.restart();
        model.setFilter2(f2);
        QTest::qWaitFor([&] { return model.dataready(); }, 600000);
        const Span ms = msSince(timer);

        // the same computation on this thread (setXySeries), recorded
        QStringList statements;
        // The model's span is already taken, so this second computation counts in neither figure.
        // Recording stops before bare() goes through the list.
        ReportData::recordStatements(&statements);
        QLineSeries series;
        model.setXySeries(&series);
        ReportData::recordStatements(nullptr);
        timer.restart();
        bare(statements);
        line(type, ms, msSince(timer));
        ranged.append({QString::fromLatin1(type), statements});
    }

    {
        ReportSummaryModel summary(nullptr);
        summary.setFilter1(f1);
        timer.restart();
        summary.setFilter2(f2);
        QTest::qWaitFor([&] { return summary.dataready(); }, 600000);
        const Span ms = msSince(timer);
        QStringList statements;
        ReportData::recordStatements(&statements);
        QVariantMap out;
        ReportSummaryModel::FilterInputs in[2];
        ProductFilterModel *fs[2] = {f1, f2};
        // figures() is called directly, once per filter, as numbers 1 and 2. Only the recorded
        // statements matter; the map it fills is dropped.
        for (int n = 0; n < 2; ++n) {
            in[n].rangestart = fs[n]->rangestart();
            in[n].rangeend = fs[n]->rangeend();
            in[n].start = in[n].rangestart.toString(Qt::ISODate);
            in[n].end = in[n].rangeend.toString(Qt::ISODate);
            in[n].devices = fs[n]->queryDevice_ids("i");
            in[n].locations = fs[n]->queryLocation_ids("o");
            in[n].products = fs[n]->queryProduct_ids("p");
            ReportSummaryModel::figures(in[n], n + 1, out);
        }
        ReportData::recordStatements(nullptr);
        timer.restart();
        bare(statements);
        line("summary", ms, msSince(timer));
        ranged.append({QStringLiteral("summary"), statements});
    }

    {
        // Starts before the constructor, because the generator gets no further input and its own
        // setup belongs to the measured time.
        timer.restart();
        ReportGeneratorModel generator;
        // Taken once, after construction, and from direct children only: a table nested deeper
        // would be neither waited for nor part of the baseline.
        const QList<ReportTableModel *> tables = generator.findChildren<ReportTableModel *>(QString(), Qt::FindDirectChildrenOnly);
        QTest::qWaitFor([&] {
            for (ReportTableModel *t : tables)
                if (!t->dataready())
                    return false;
            return generator.summary()->dataready();
        }, 1200000);
        const Span ms = msSince(timer);

        // baseline: the same statements one after another on one connection
        QStringList statements;
        ReportData::recordStatements(&statements);
        for (ReportTableModel *t : tables) {
            QLineSeries series;
            t->setXySeries(&series);
        }
        QVariantMap out;
        ReportSummaryModel::FilterInputs in;
        in.rangestart = generator.filter1()->rangestart();
        in.rangeend = generator.filter1()->rangeend();
        in.start = in.rangestart.toString(Qt::ISODate);
        in.end = in.rangeend.toString(Qt::ISODate);
        in.devices = generator.filter1()->queryDevice_ids("i");
        in.locations = generator.filter1()->queryLocation_ids("o");
        in.products = generator.filter1()->queryProduct_ids("p");
        ReportSummaryModel::figures(in, 1, out);
        ReportData::recordStatements(nullptr);
        timer.restart();
        bare(statements);
        std::printf("\ngenerator, construction to all nineteen ready (%d statements):\n", int(statements.size()));
        line("generator", ms, msSince(timer));
    }

    // The two-location report models compute on the main thread; each
    // step's statements are traced as SQLite runs them.
    std::printf("\ntwo-location report models, one step each:\n");
    const QDate from = QDate::currentDate().addMonths(-1);
    const QDate to = QDate::currentDate();
    // Runs one step under the trace, then replays what it ran through bare(). With keep set, the
    // statements also join the day-range comparison at the end.
    auto olderLine = [&](const char *what, const std::function<void()> &step, bool keep) {
        QStringList statements;
        {
            // The block must end before bare() runs: a live trace would append the replayed
            // statements to the very list bare() is walking. Writing out the traced texts counts
            // towards the model's time.
            StatementTrace trace(&statements);
            timer.restart();
            step();
        }
        const Span ms = msSince(timer);
        timer.restart();
        bare(statements);
        line(what, ms, msSince(timer));
        if (keep)
            ranged.append({QString::fromLatin1(what), statements});
    };
    {
        // The setters stay outside the timed step, so whatever they run is neither timed nor
        // traced.
        ReportStockByBrand m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(from);
        m.setEndDate(to);
        olderLine("ReportStockByBrand reset()", [&] { m.reset(); }, false);
    }
    {
        ReportProductInteraction m;
        m.setStartDate(from);
        m.setEndDate(to);
        m.setLocationIDSecond(2);
        // The first location is written last and inside the step, and the events are handled there
        // too, so that the queued work falls under both the clock and the trace.
        olderLine("ReportProductInteraction write", [&] {
            m.setLocationIDFirst(1);
            QCoreApplication::processEvents(); // the three tables run now
        }, true);
    }
    {
        ReportInteraction m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(from);
        m.setEndDate(to);
        olderLine("ReportInteraction reset()", [&] { m.reset(); }, false);
    }
    {
        ReportSales m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(from);
        m.setEndDate(to);
        olderLine("ReportSales reset()", [&] { m.reset(); }, false);
    }
    {
        ReportPointOfSale m;
        // The location write is itself the timed step here; reset() is not called from outside.
        olderLine("ReportPointOfSale reset()", [&] { m.setLocation_id(1); }, true);
    }
    {
        ReportPlanogramPerformance m;
        olderLine("ReportPlanogramPerformance reset()", [&] { m.reset(); }, false);
    }
    {
        ReportCategoryComparison m;
        olderLine("ReportCategoryComparison reset()", [&] { m.reset(); }, false);
    }
    {
        ReportManufacturerComparison m;
        olderLine("ReportManufacturerComparison reset()", [&] { m.reset(); }, false);
    }

    // Day ranges: the statements above as they ran (range on the raw column,
    // the client's report indexes), as they ran before (DATE(column) bounds,
    // without those indexes), and the new form without the new indexes.
    std::printf("\nday ranges, bare SQLite: DATE() bounds without the report indexes -> raw-column ranges, without / with them:\n");
    // The names must match those ClientIndexes creates: DROP INDEX IF EXISTS passes over an
    // unknown name silently, and the columns without indexes would then still use that index.
    const QStringList reportIndexes{"IDX_InteractionProducts_Start", "IDX_Interactions_DeviceStart", "IDX_Interactions_Start",
                                    "IDX_Orders_LocationSaledate",
                                    "IDX_Orders_Saledate"};
    auto runAll = [&](const QStringList &statements) {
        timer.restart();
        bare(statements);
        return msSince(timer);
    };
    // Measured before the report indexes are dropped, since these are the runs that need them. The
    // results keep the order of ranged and are looked up by position further down.
    QVector<Span> after;
    for (const auto &r : ranged)
        after << runAll(r.second);
    // The same statements over the last week only (the history covers 60
    // days, so a month is half of it).
    const QString monthStart = from.toString(Qt::ISODate);
    // Six days back plus today makes seven days.
    const QString weekStart = to.addDays(-6).toString(Qt::ISODate);
    auto lastWeek = [&](const QStringList &statements) {
        QStringList out;
        // Works on the text: wherever the month's first day appears it becomes the week's, and
        // upper bounds stay. The loop copies each statement because replace() edits in place.
        for (QString sql : statements)
            out << sql.replace(monthStart, weekStart);
        return out;
    };
    QVector<Span> afterWeek;
    for (const auto &r : ranged)
        afterWeek << runAll(lastWeek(r.second));
    for (const QString &name : reportIndexes)
        exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name));
    // First pass the month, second the week. The first two columns run now, without the report
    // indexes; the third comes from the runs made earlier. The speed-up compares the outer two:
    // 300 ms before and 20 ms with indexes print 15.0x.
    for (int week = 0; week < 2; ++week) {
        std::printf(week ? "  the last week:\n" : "  the last month:\n");
        for (int i = 0; i < ranged.size(); ++i) {
            const QStringList now = week ? lastWeek(ranged.at(i).second) : ranged.at(i).second;
            QStringList old;
            for (const QString &sql : now)
                old << withDateCalls(sql);
            const Span before = runAll(old);
            const Span noIndex = runAll(now);
            const Span with = week ? afterWeek.at(i) : after.at(i);
            std::printf("  %-34s before %9.1f ms (cpu %9.1f)   ranges %9.1f ms (cpu %9.1f)   ranges+indexes %9.1f ms (cpu %9.1f)"
                        "   speed-up %5.1fx (cpu %5.1fx)\n",
                        qPrintable(ranged.at(i).first), before.wall, before.cpu, noIndex.wall, noIndex.cpu, with.wall, with.cpu,
                        with.wall > 0 ? before.wall / with.wall : 0.0, with.cpu > 0 ? before.cpu / with.cpu : 0.0);
        }
    }
    // Puts back the report indexes dropped for the comparison. No time is held against a target,
    // so the exit code is 0 however slow the run was.
    ClientIndexes::create();
    return 0;
}
