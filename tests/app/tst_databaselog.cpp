// The interface thread's log stays within a few times its 1,000-page mark
// over saves made back to back, with a long list open or none, and a sync's
// end empties it.

#include "common/historysave.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/core/database.h"
#include "models/stock/locationhistorymodel.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace {

constexpr int kSaves = 2000;
// Four times the mark, and one save's pages, in frames of a 4 KiB page.
constexpr qint64 kLargestLog = 32 + (4 * 1000 + 50) * (4096 + 24);

qint64 logSize()
{
    return QFileInfo(QFileInfo(QSqlDatabase::database().databaseName()).absoluteFilePath() + "-wal").size();
}

} // namespace

class TestDatabaseLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(SqlTest::exec("INSERT INTO quantities (quantity_id) VALUES (1)"));
        QVERIFY(SqlTest::exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                              "INSERT INTO locationhistory (location_id, cause, created) "
                              "SELECT 1, 4, '2020-01-01 00:00:00' FROM n"));
    }

    void logBoundedOverSaves_data()
    {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("no list") << false;
        QTest::newRow("a history of 300 rows open, a worker's write") << true;
    }
    void logBoundedOverSaves()
    {
        QFETCH(bool, listOpen);
        std::unique_ptr<LocationHistoryModel> list;
        if (listOpen) {
            list = std::make_unique<LocationHistoryModel>();
            list->setLocation_id(1);
            QVERIFY(list->rowCount() >= 256);
            bool wrote = false;
            std::unique_ptr<QThread> worker(QThread::create([&wrote] {
                QSqlQuery q(Database::connection());
                wrote = q.exec("UPDATE quantities SET created='2021-01-01' WHERE quantity_id=1");
            }));
            worker->start();
            worker->wait();
            QVERIFY(wrote);
        }
        qint64 largest = 0;
        for (int n = 0; n < kSaves; ++n) {
            QVERIFY2(saveHistoryLine(n), qPrintable(QString::number(n)));
            largest = qMax(largest, logSize());
        }
        QVERIFY2(largest <= kLargestLog, qPrintable(QString::number(largest)));

        // A sync's end: the log emptied.
        QVERIFY(Database::setRelaxedSync(false));
        Database::waitForLogCopy();
        QCOMPARE(logSize(), 0);
    }
};

RAVEL_TEST_MAIN(TestDatabaseLog)
#include "tst_databaselog.moc"
