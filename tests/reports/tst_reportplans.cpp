// The report statements find the rows of their day ranges through the
// indexes the client creates itself, never by reading every pick-up, order
// or interaction.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "twolocationfixture.h"

#include "app/core/clientindexes.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using SqlTest::exec;

namespace {

// Returns the readable steps of SQLite's plan; column 3 of each EXPLAIN QUERY PLAN row is the
// detail text. The statement itself is not run. One that SQLite rejects is logged and gives an
// empty list.
QStringList plan(const QString &statement)
{
    QStringList out;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement))
        qWarning() << q.lastError().text() << statement;
    while (q.next())
        out << q.value(3).toString();
    return out;
}

// Plan steps that read a whole large table without an index.
QStringList fullScans(const QStringList &steps)
{
    // Anchored at both ends, so only a bare scan matches: "SCAN o" is caught, while "SCAN o USING
    // COVERING INDEX ..." and "SEARCH o USING INDEX ..." are not. Scans of other tables, such as
    // devices, are left alone.
    static const QRegularExpression scan(QStringLiteral("^SCAN (ip|o|i|interactionproducts|orders|interactions)$"));
    QStringList out;
    for (const QString &step : steps)
        if (scan.match(step).hasMatch())
            out << step;
    return out;
}

// Builds the same ten days for a given location. The SQL pieces begin with AND and end in a space,
// so they can follow an existing condition, and they need the aliases i and o in the statement.
// For location 2, loc is "AND o.location_id IN (2) ".
ReportData::FilterSnapshot filterAt(int location)
{
    ReportData::FilterSnapshot f;
    f.rangestart = QDate(2026, 3, 1);
    f.rangeend = QDate(2026, 3, 10);
    f.start = f.rangestart.toString(Qt::ISODate);
    f.end = f.rangeend.toString(Qt::ISODate);
    f.dev = QStringLiteral("AND i.device_id IN (SELECT device_id FROM devices WHERE location_id=%1) ").arg(location);
    f.loc = QStringLiteral("AND o.location_id IN (%1) ").arg(location);
    return f;
}

} // namespace

// Checks query plans rather than timings, so a lost index shows even on a small fixture.
// Statements come either from ReportData's recorder while a report is computed or from the models'
// own statement methods, and each goes through plan() and fullScans().
class TestReportPlans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        fillTwoLocations();
        // Uses the client's own index code, so an index dropped there makes these tests fail.
        ClientIndexes::create();
        // Plans as for a large history: without statistics the planner takes
        // every table to be large.
        exec("DELETE FROM sqlite_stat1");
        // Makes SQLite load its statistics again; after the delete alone, the open connection
        // would go on planning with the figures it already had in memory.
        exec("ANALYZE sqlite_schema");
    }

    void reportTypes_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"interactions", "duration", "sales", "productinteractionschart", "durationchart", "saleschart",
                                 "interactionschart"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void reportTypes()
    {
        QFETCH(QString, type);
        ReportData::Snapshot s;
        s.type = type;
        s.runnable = true;
        // Both filters are filled in, so the report is computed for two locations and not just the
        // first.
        s.filter2empty = false;
        s.f[0] = filterAt(1);
        s.f[1] = filterAt(2);
        QStringList statements;
        ReportData::recordStatements(&statements);
        ReportData::compute(s);
        // Recording stops before plan() runs its own queries, and before the local list that the
        // recorder points to goes out of scope.
        ReportData::recordStatements(nullptr);
        // With nothing recorded the loop below would pass without checking a single plan.
        QVERIFY(!statements.isEmpty());
        for (const QString &sql : statements) {
            const QStringList steps = plan(sql);
            // An empty plan would also have no full scans, so a statement that could not be
            // explained has to fail here.
            QVERIFY2(!steps.isEmpty(), qPrintable(sql));
            QVERIFY2(fullScans(steps).isEmpty(), qPrintable(steps.join(" | ") + "\n" + sql));
        }
    }

    void summary()
    {
        ReportSummaryModel::FilterInputs in;
        in.rangestart = QDate(2026, 3, 1);
        in.rangeend = QDate(2026, 3, 10);
        in.start = "2026-03-01";
        in.end = "2026-03-10";
        in.devices = filterAt(1).dev;
        in.locations = filterAt(1).loc;
        QStringList statements;
        QVariantMap out;
        ReportData::recordStatements(&statements);
        // The results land in out under keys ending in 1, and two of them are compared below,
        // because a plan cannot show whether a range condition still picks the right rows.
        ReportSummaryModel::figures(in, 1, out);
        ReportData::recordStatements(nullptr);
        QVERIFY(!statements.isEmpty());
        for (const QString &sql : statements)
            QVERIFY2(fullScans(plan(sql)).isEmpty(), qPrintable(plan(sql).join(" | ") + "\n" + sql));
        // The range form gives the DATE() form's figures.
        QCOMPARE(out.value("productinteractions1").toInt(), 5);
        QCOMPARE(out.value("sold1").toInt(), 7);
    }

    void twoLocationModels()
    {
        ReportProductInteraction r;
        r.setStartDate(QDate(2026, 3, 1));
        r.setEndDate(QDate(2026, 3, 10));
        r.setLocationIDFirst(1);
        r.setLocationIDSecond(2);
        ReportSales sales;
        sales.setLocationIDFirst(1);
        sales.setStartDate(QDate(2026, 3, 1));
        sales.setEndDate(QDate(2026, 3, 10));
        ReportInteraction pickups;
        pickups.setLocationIDFirst(1);
        pickups.setStartDate(QDate(2026, 3, 1));
        pickups.setEndDate(QDate(2026, 3, 10));
        // These statements are only explained, not run by the loop, so the models need their dates
        // and locations set but no wait for rows.
        for (const QString &sql : {r.interactionsTableStatement(), r.durationTableStatement(), r.salesTableStatement(),
                                   sales.statement(), pickups.statement()})
            QVERIFY2(fullScans(plan(sql)).isEmpty(), qPrintable(plan(sql).join(" | ") + "\n" + sql));
    }
};

RAVEL_TEST_MAIN(TestReportPlans)
#include "tst_reportplans.moc"
