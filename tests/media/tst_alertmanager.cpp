// Alert counts on a small fixture database: transfer requests awaiting this
// location's answer, shipments by their newest status, and whether a stock
// check is due.

#include "common/testenv.h"
#include "common/sqlhelpers.h"

#include "app/alertmanager.h"
#include "app/appsettings.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest/QtTest>

#include <memory>

namespace {
// kHere is the location the settings report as our own. The transfer request rows below write 5
// and 6 out as literals, so a change here must be made there too.
const int kHere = 5;
const int kThere = 6;

using SqlTest::exec;

// The extra minute makes the row a little older than the whole number of days: daysAgo(28) is 28
// days and one minute old, so the age does not fall just short of the mark. The time is in UTC.
QString daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Writes the shipment and one history row for each status, oldest first; an empty history leaves
// the shipment without any. False means an insert failed, possibly after earlier rows were
// written.
bool addShipment(int id, int sender, int recipient, int status, const QList<int> &history)
{
    if (!exec(QStringLiteral("INSERT INTO shipments (shipment_id, sender, recipient, status) VALUES (%1, %2, %3, %4)")
                  .arg(id)
                  .arg(sender)
                  .arg(recipient)
                  .arg(status)))
        return false;
    // The position gives the date, so the last status is the newest: {1, 3} puts 1 on 2026-01-01
    // and 3 on 2026-01-02. The date has room for one digit, which limits a history to nine
    // entries.
    for (int i = 0; i < history.size(); ++i) {
        if (!exec(QStringLiteral("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created) "
                                 "VALUES (%1, %2, '2026-01-0%3 10:00:00')")
                      .arg(id)
                      .arg(history.at(i))
                      .arg(i + 1)))
            return false;
    }
    return true;
}
} // namespace

// One settings object serves the whole run and names the own location, while init() gives each
// test, and each data row, a new database. The tests insert their rows first, then build an
// AlertManager and call update(), and read the counts from its getters.
class TestAlertManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppSettings> m_settings;

private slots:
    void initTestCase()
    {
        // Must exist before a test builds its AlertManager, which is given no location by the
        // tests.
        m_settings = std::make_unique<AppSettings>();
        m_settings->setLocation_id(kHere);
    }

    void cleanupTestCase() { m_settings.reset(); }

    void init() { QVERIFY(TestEnv::createDatabase()); }

    void countsPendingWork()
    {
        // Transfer requests: two awaiting here; deleted, answered and
        // elsewhere ones do not count.
        QVERIFY(exec(QStringLiteral("INSERT INTO stocktransferrequests (recipient, response, status) VALUES "
                                    "(5, 'AWAITING RESPONSE', 0), (5, 'AWAITING RESPONSE', 0), "
                                    "(5, 'AWAITING RESPONSE', 1), (5, 'ACCEPTED', 0), (6, 'AWAITING RESPONSE', 0)")));
        // Shipments, by their newest history entry.
        QVERIFY(addShipment(1, kThere, kHere, 0, {1, 3}));    // in: sent, now in transit
        QVERIFY(addShipment(2, kThere, kHere, 0, {4}));       // in
        QVERIFY(addShipment(3, kThere, kHere, 0, {3, 5}));    // received: no longer pending
        QVERIFY(addShipment(4, kThere, kHere, 1, {3}));       // deleted
        QVERIFY(addShipment(5, kThere, kHere, 0, {}));        // no history
        QVERIFY(addShipment(6, kHere, kThere, 0, {2}));       // out
        QVERIFY(addShipment(7, kHere, kThere, 0, {1, 3}));    // on its way: not out any more
        QVERIFY(addShipment(8, kHere, kThere, 0, {1}));       // out

        AlertManager alerts;
        alerts.update();
        QCOMPARE(alerts.alertsstocktransfers(), 2);
        // Shipments 1 and 2 count as in, 6 and 8 as out. Shipment 5 has no newest status and
        // counts nowhere.
        QCOMPARE(alerts.alertsgoodsin(), 2);
        QCOMPARE(alerts.alertsgoodsout(), 2);
        // Never computed.
        QCOMPARE(alerts.alertsgeneral(), 0);
        QCOMPARE(alerts.alertsplanograms(), 0);
    }

    void stockCheckDue_data()
    {
        QTest::addColumn<int>("days");      // age of the newest check; -1: none at all
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expectedDays");
        QTest::addColumn<int>("due");
        QTest::newRow("never checked") << -1 << 1 << -1 << 1;
        QTest::newRow("today") << 0 << 1 << 0 << 0;
        // This row and the next one hold the edge of the default limit: 28 days is still in time,
        // 29 is due.
        QTest::newRow("28 days ago") << 28 << 1 << 28 << 0;
        QTest::newRow("29 days ago") << 29 << 3 << 29 << 1;
        // A deleted check is passed over: the older live one (40 days
        // before it) decides.
        QTest::newRow("newest deleted") << 2 << 0 << 42 << 1;
    }

    void stockCheckDue()
    {
        QFETCH(int, days);
        QFETCH(int, status);
        QFETCH(int, expectedDays);
        QFETCH(int, due);
        // With -1 the table stays empty. Otherwise the check under test gets two companions: an
        // older live one here, which decides when the first is deleted (2 + 40 = 42 days), and one
        // made today elsewhere, which would bring the age down to 0 if locations were mixed up.
        if (days >= 0) {
            QVERIFY(exec(QStringLiteral("INSERT INTO stockinventory (location_id, status, created) VALUES (%1, %2, '%3')")
                             .arg(kHere)
                             .arg(status)
                             .arg(daysAgo(days))));
            // An older check here and a newer one elsewhere.
            QVERIFY(exec(QStringLiteral("INSERT INTO stockinventory (location_id, status, created) VALUES (%1, 1, '%2'), "
                                        "(%3, 1, '%4')")
                             .arg(kHere)
                             .arg(daysAgo(days + 40))
                             .arg(kThere)
                             .arg(daysAgo(0))));
        }
        AlertManager alerts;
        alerts.update();
        QCOMPARE(alerts.stockcheckdays(), expectedDays);
        QCOMPARE(alerts.alertsstockchecks(), due);
    }

    void secondUpdateEmitsNothing()
    {
        QVERIFY(addShipment(1, kThere, kHere, 0, {3}));
        AlertManager alerts;
        alerts.update();
        // The spies are attached after the first update, whose changes are expected and must not
        // be counted.
        QSignalSpy goodsin(&alerts, &AlertManager::alertsgoodsinChanged);
        QSignalSpy days(&alerts, &AlertManager::stockcheckdaysChanged);
        QSignalSpy due(&alerts, &AlertManager::alertsstockchecksChanged);
        alerts.update();
        QCOMPARE(goodsin.count(), 0);
        QCOMPARE(days.count(), 0);
        QCOMPARE(due.count(), 0);
    }

    void limitAppliesFromTheNextUpdate()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO stockinventory (location_id, status, created) VALUES (%1, 1, '%2')")
                         .arg(kHere)
                         .arg(daysAgo(10))));
        AlertManager alerts;
        alerts.update();
        QCOMPARE(alerts.alertsstockchecks(), 0);
        // Ten days is within the default limit but beyond 7. The setter alone leaves the count as
        // it was; the next update() applies the new limit.
        alerts.setStockchecklimit(7);
        QCOMPARE(alerts.alertsstockchecks(), 0);
        alerts.update();
        QCOMPARE(alerts.alertsstockchecks(), 1);
    }

    // Without the tables the counts keep their values and a check is due.
    void failingQueriesKeepValues()
    {
        QVERIFY(addShipment(1, kThere, kHere, 0, {3}));
        AlertManager alerts;
        alerts.update();
        // The count has to be non-zero before the tables go, or a kept value could not be told
        // from one reset to 0.
        QCOMPARE(alerts.alertsgoodsin(), 1);
        QVERIFY(exec(QStringLiteral("DROP TABLE shipmenthistory")));
        QVERIFY(exec(QStringLiteral("DROP TABLE stockinventory")));
        alerts.update();
        QCOMPARE(alerts.alertsgoodsin(), 1);
        // A failed query reads the same as no check at all: -1 days, and due.
        QCOMPARE(alerts.stockcheckdays(), -1);
        QCOMPARE(alerts.alertsstockchecks(), 1);
    }
};

RAVEL_TEST_MAIN(TestAlertManager)
#include "tst_alertmanager.moc"
