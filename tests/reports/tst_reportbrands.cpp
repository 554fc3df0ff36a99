// Parameters of the two-location brand report: dates and location records.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "models/reports/reportbrands.h"

#include <QSignalSpy>

using SqlTest::exec;

class TestReportBrands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The records have to exist before a report is given their ids, as it reads the titles
        // when an id is set.
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 100), (2, 'Store B', 200)");
    }

    void initialDates()
    {
        ReportBrands r;
        // addMonths() falls back to the last day of a shorter month: three months before 31 May
        // 2026 is 28 February.
        QCOMPARE(r.startDate(), QDate::currentDate().addMonths(-3));
        QCOMPARE(r.endDate(), QDate::currentDate());
        QCOMPARE(r.locationIDFirst(), 0);
        // Both location records exist before any id is set, and they are separate objects.
        QVERIFY(r.location1() && r.location2() && r.location1() != r.location2());
    }

    void locationsLoadOnChangeOnly()
    {
        ReportBrands r;
        // Kept to show that setting an id loads into the same object, so a pointer taken earlier
        // stays usable.
        LocationModel *first = r.location1();
        QSignalSpy ids(&r, &ReportBrands::locationIDFirstChanged);
        QSignalSpy second(&r, &ReportBrands::locationIDSecondChanged);
        r.setLocationIDFirst(1);
        r.setLocationIDSecond(2);
        QCOMPARE(r.location1(), first);
        QCOMPARE(r.location1()->title(), QString("Store A"));
        QCOMPARE(r.location2()->title(), QString("Store B"));
        QCOMPARE(ids.count(), 1);
        QCOMPARE(ids.first().first().toInt(), 1);

        // The same id again neither reloads nor emits.
        exec("UPDATE locations SET title = 'Renamed' WHERE location_id = 1");
        // The title has changed in the database in the meantime, so still reading the old one
        // proves that nothing was loaded again.
        r.setLocationIDFirst(1);
        QCOMPARE(ids.count(), 1);
        QCOMPARE(r.location1()->title(), QString("Store A"));
        r.setLocationIDSecond(2);
        // One signal for two calls with id 2.
        QCOMPARE(second.count(), 1);
    }

    void datesEmitOnChange()
    {
        ReportBrands r;
        QSignalSpy start(&r, &ReportBrands::startDateChanged);
        QSignalSpy end(&r, &ReportBrands::endDateChanged);
        // Setting the current value again must stay silent.
        r.setStartDate(r.startDate());
        QCOMPARE(start.count(), 0);
        r.setStartDate(QDate(2026, 2, 28));
        r.setEndDate(QDate(2026, 5, 31));
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 1);
    }
};

RAVEL_TEST_MAIN(TestReportBrands)
#include "tst_reportbrands.moc"
