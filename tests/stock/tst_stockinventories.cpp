// The stock-check list: whole-location checks of a location, newest first,
// by completion, with their status label, type and local times.

#include "common/testenv.h"
#include "models/stock/stockinventoriesmodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QSignalSpy>

namespace {

// Location 1: checks 1 (status 8), 2 (status 3, newest), 3 (deleted), 4 (an
// area check), 5 (status 9); location 2: check 6 (status 8, unreadable time).
const char *kFixture = R"SQL(
INSERT INTO stockinventory (stockinventory_id, location_id, area_id, status, created, modified) VALUES
  (1, 1, 0, 8, '2021-03-04 05:06:07', '2021-03-04 05:06:07'),
  (2, 1, 0, 3, '2021-05-01 00:00:00', '2021-05-01 00:00:00'),
  (3, 1, 0, 0, '2021-06-01 00:00:00', '2021-06-01 00:00:00'),
  (4, 1, 5, 2, '2021-07-01 00:00:00', '2021-07-01 00:00:00'),
  (5, 1, 0, 9, '2021-01-01 00:00:00', '2021-01-01 00:00:00'),
  (6, 2, 0, 8, 'yesterday', 'yesterday');
)SQL";

using StockTest::cell;

// Ids are collected in row order, so comparing the result checks the sorting as well as the
// filtering.
QList<int> ids(const StockInventoriesModel &m)
{
    QList<int> out;
    for (int r = 0; r < m.count(); ++r)
        out << m.getStockInventoryID(r);
    return out;
}

} // namespace

class TestStockInventories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The rows are loaded once for the whole class, so a test that changed them would alter
        // what the later tests see.
        QVERIFY(StockFixture::fresh(kFixture));
    }

    void lists_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QList<int>>("expected");
        // Check 3 (status 0) and check 4 (area 5) stay out even with both flags on. The rest run
        // from May to March to January.
        QTest::newRow("both") << 1 << true << true << QList<int>{2, 1, 5};
        // Status 9 counts as neither complete nor incomplete: check 5 is missing here and in the
        // next row, and shows up only when both flags are on.
        QTest::newRow("complete") << 1 << true << false << QList<int>{1};
        QTest::newRow("incomplete") << 1 << false << true << QList<int>{2};
        QTest::newRow("neither") << 1 << false << false << QList<int>{};
        // Location 0 lifts the location filter. Check 6 comes first although its time is no date,
        // which fits a descending text comparison where "y" sorts after "2".
        QTest::newRow("every location") << 0 << true << true << QList<int>{6, 2, 1, 5};
        QTest::newRow("no checks") << 9 << true << true << QList<int>{};
    }
    void lists()
    {
        QFETCH(int, location);
        QFETCH(bool, complete);
        QFETCH(bool, incomplete);
        QFETCH(QList<int>, expected);
        StockInventoriesModel m;
        m.setLocation_id(location);
        m.setShowcomplete(complete);
        m.setShowincomplete(incomplete);
        // No refresh() comes before this, so the setters alone must bring the rows up to date.
        QCOMPARE(ids(m), expected);
        // Searching lists the same rows.
        m.search(QStringLiteral("anything"));
        QCOMPARE(ids(m), expected);
        m.refresh();
        QCOMPARE(ids(m), expected);
    }

    void roles()
    {
        StockInventoriesModel m;
        m.setLocation_id(1);
        const auto roles = m.roleNames();
        QVERIFY(roles.values().contains("stockinventory_id"));
        // Both flags are left at their defaults, so rows 0, 1 and 2 are checks 2, 1 and 5 with
        // statuses 3, 8 and 9. Status 9 has no label of its own and falls back to "Unknown".
        QCOMPARE(cell(m, 0, "statuslabel").toString(), QString("Process Incomplete"));
        QCOMPARE(cell(m, 1, "statuslabel").toString(), QString("Confirmation Complete"));
        QCOMPARE(cell(m, 2, "statuslabel").toString(), QString("Unknown"));
        QCOMPARE(cell(m, 0, "type").toString(), QString("Complete Store"));
        QCOMPARE(cell(m, 1, "location_id").toInt(), 1);
        // The stored text is read as UTC and shown in local time. Building the expected text by
        // the same conversion keeps the test independent of the machine's time zone.
        QCOMPARE(cell(m, 1, "created").toString(),
                 QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime().toString(Qt::TextDate));
        // Location 1 lists three rows, so 3 is one past the end. A row outside the list gives id
        // 0.
        QCOMPARE(m.getStockInventoryID(3), 0);
        QCOMPARE(m.getStockInventoryID(-1), 0);

        m.setLocation_id(2);
        // A time that can't be parsed becomes an empty string.
        QCOMPARE(cell(m, 0, "created").toString(), QString());
    }

    void signals_()
    {
        StockInventoriesModel m;
        QSignalSpy location(&m, &StockInventoriesModel::location_idChanged);
        QSignalSpy complete(&m, &StockInventoriesModel::showcompleteChanged);
        m.setLocation_id(1);
        m.setLocation_id(1);
        // The location setter signals even when the value stays the same, while setShowcomplete()
        // below is silent until the flag really changes.
        QCOMPARE(location.count(), 2);
        m.setShowcomplete(true);
        QCOMPARE(complete.count(), 0);
        m.setShowcomplete(false);
        QCOMPARE(complete.count(), 1);
        // With complete checks hidden the query itself carries the status limit, which shuts out
        // status 9 along with 8.
        QVERIFY(m.queryText().contains("s.status<8"));
    }
};

RAVEL_TEST_MAIN(TestStockInventories)
#include "tst_stockinventories.moc"
