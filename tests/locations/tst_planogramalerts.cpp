// The planogram alert lists: days since an area changed and its stock as a
// percentage of its planogram, each against the area's own or the model's
// threshold.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/locations/planogramalerts.h"
#include "stock/stockfixture.h"

#include <QSignalSpy>

namespace {

// Checks the two alert lists, PlanogramAlertDays by the age of an area's last change and
// PlanogramAlertPercent by actual stock against expected stock. Dates are written relative to now,
// so the ages hold on whatever day the tests run, and most titles state the age under test. An
// area's own threshold, when not 0, replaces the model's. The lists differ in when a new model
// threshold acts: the days list reads again at once, the percent list waits for refresh().
const char *kFixture = R"SQL(
INSERT INTO areas (area_id, location_id, title, modified, alertdays, expectedquantity_id, actualquantity_id, alertpercent, status) VALUES
  (1, 1, '14 days', datetime('now', '-14 days'), 0, 10, 11, 0, 0),
  (2, 1, '13.5 days', datetime('now', '-13 days', '-12 hours', '-1 minute'), 0, 20, 21, 0, 0),
  (3, 1, '13 days 11 hours', datetime('now', '-13 days', '-11 hours'), 0, 30, 31, 0, 0),
  (4, 1, 'own 30 at 20', datetime('now', '-20 days'), 30, 40, 41, 0, 0),
  (5, 1, 'own 10 at 10', datetime('now', '-10 days'), 10, 50, 51, 0, 0),
  (6, 1, 'never changed', '0000-00-00 00:00:00', 0, 60, 61, 0, 0),
  (7, 1, 'empty modified', '', 0, 70, 71, 0, 0),
  (8, 1, 'deleted', datetime('now', '-99 days'), 0, 80, 81, 0, 1),
  (9, 2, 'elsewhere', datetime('now', '-30 days'), 0, 90, 91, 0, 0);
-- percent: area n has expected set 10n and actual set 10n+1
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES
  (10, 1, 60), (11, 1, 30),
  (20, 1, 40), (21, 1, 10),
  (30, 1, 60), (31, 1, 50), (31, 2, 40),
  (40, 1, 200), (41, 1, 99),
  (61, 1, 5),
  (81, 1, 1), (80, 1, 1),
  (90, 1, 1), (91, 1, 1);
)SQL";

QStringList titles(const QAbstractItemModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i, 0), Qt::UserRole + 3).toString();
    return out;
}

} // namespace

class TestPlanogramAlerts : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(StockFixture::fresh(kFixture)); }

    void days()
    {
        PlanogramAlertDays m;
        // Ages are rounded to whole days: 13.5 counts as 14 and is listed, 13 days 11 hours counts
        // as 13 and is not. "own 30 at 20" is old enough for the model's threshold but not for its
        // own. Areas with a zero or empty date, and deleted ones, are left out.
        QCOMPARE(titles(m), (QStringList{"13.5 days", "14 days", "elsewhere", "own 10 at 10"})); // every location
        m.setLocation_id(1);
        QCOMPARE(titles(m), (QStringList{"13.5 days", "14 days", "own 10 at 10"}));
        QCOMPARE(m.alerts(), 3);
        QVERIFY(m.get(0).value("daysold").toInt() == 14);
        QVERIFY(m.get(3).isEmpty());
        QCOMPARE(m.columnCount(), 5);

        // the model's threshold re-reads at once; 0 leaves only the areas' own
        QSignalSpy alerts(&m, &PlanogramAlertDays::alertsChanged);
        // Gives area 3 a threshold of its own, 5 against an age of 13, so it must appear once the
        // model's is 0. Area 4 stays out, at 20 of 30 days.
        QVERIFY(SqlTest::exec("UPDATE areas SET alertdays = 5 WHERE area_id = 3"));
        m.setAlertdays(0);
        QCOMPARE(titles(m), (QStringList{"13 days 11 hours", "own 10 at 10"}));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(m.alerts(), 2);
    }

    void percent_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QVariant>("accuracy");
        QTest::newRow("30 of 60") << 1 << QVariant(50.0);
        QTest::newRow("10 of 40") << 2 << QVariant(25.0);
        // Set 31 holds two products, 50 and 40; they are added up before the division, so 90 / 60
        // gives 150.
        QTest::newRow("90 of 60") << 3 << QVariant(150.0);
        QTest::newRow("99 of 200") << 4 << QVariant(49.5);
        // Area 6 has 5 in stock but no rows in its expected set, so there is no total to divide
        // by.
        QTest::newRow("nothing expected") << 6 << QVariant();
    }

    void percent()
    {
        QFETCH(int, area);
        QFETCH(QVariant, accuracy);
        PlanogramAlertPercent m;
        // The setter only stores the threshold, so the refresh() after it is needed. Areas at or
        // above the threshold are listed, hence 1 brings in even the 25 percent one.
        m.setAlertpercent(1); // list every area with a figure
        m.refresh();
        int row = -1;
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.get(i).value("area_id").toInt() == area)
                row = i;
        if (!accuracy.isValid()) {
            QCOMPARE(row, -1); // never listed
            return;
        }
        QVERIFY(row >= 0);
        QCOMPARE(m.get(row).value("accuracy").toDouble(), accuracy.toDouble());
    }

    void percentThresholds()
    {
        PlanogramAlertPercent m;
        m.setLocation_id(1);
        // Of 50, 25, 150 and 49.5 percent, only the 25 of area 2 falls short.
        QCOMPARE(titles(m), (QStringList{"13 days 11 hours", "14 days", "own 30 at 20"})); // 49.5 counts as 50
        m.setAlertpercent(80);
        QCOMPARE(m.alerts(), 3); // stored only
        // Emptying the table shows that refresh() filters figures already held: 150 passes 80 and
        // is still listed, though its area no longer exists.
        QVERIFY(SqlTest::exec("DELETE FROM areas"));
        m.refresh(); // applies 80 from memory
        QCOMPARE(titles(m), (QStringList{"13 days 11 hours"}));
        QCOMPARE(m.alerts(), m.rowCount());
    }
};

RAVEL_TEST_MAIN(TestPlanogramAlerts)
#include "tst_planogramalerts.moc"
