// A report started while another connection holds the database locked
// waits for the lock instead of coming out empty.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "models/products/productfiltermodel.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

using SqlTest::exec;

class TestReportBusy : public QObject
{
    Q_OBJECT

private slots:
    void lockedDatabaseWaits()
    {
        QVERIFY(TestEnv::createDatabase());
        const QString when = QDate::currentDate().addDays(-1).toString(Qt::ISODate) + " 10:00:00";
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 100)");
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1)");
        exec("INSERT INTO products (product_id, title, sku) VALUES (1, 'P1', 'S1')");
        exec("INSERT INTO productinstances (productinstance_id, product_id) VALUES (1, 1)");
        exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (1, 11, ?, ?, 30)", {when, when});
        exec("INSERT INTO interactionproducts (interaction_id, productinstance_id, start, end, duration) VALUES (1, 1, ?, ?, 30)", {when, when});

        ProductFilterModel f1, f2;
        // Both filters share the range, which takes in yesterday's pick-up. The second one gets no
        // location.
        for (ProductFilterModel *f : {&f1, &f2}) {
            f->setRangestart(QDate::currentDate().addDays(-7));
            f->setRangeend(QDate::currentDate());
        }
        f1.setLocation("location:1");

        // The locker can take the database for itself only while no other
        // connection has it open.
        const QString path = QSqlDatabase::database().databaseName();
        QSqlDatabase::database().close();
        {
            // The block ends the life of the connection handle and its query. Qt wants no copies
            // of a connection left in use when removeDatabase() is called at the end.
            QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
            locker.setDatabaseName(path);
            QVERIFY(locker.open());
            QSqlQuery q(locker);
            // In this mode SQLite keeps its file lock after a statement has finished. The update
            // below changes no value but takes the write lock, which then stays until the
            // connection is closed.
            QVERIFY(q.exec("PRAGMA locking_mode=EXCLUSIVE"));
            QVERIFY2(q.exec("UPDATE products SET modified=modified"), qPrintable(q.lastError().text()));
        }
        // Opening succeeds despite the lock, because SQLite first needs a lock when a statement
        // touches the file.
        QVERIFY(QSqlDatabase::database().open());
        {
            QSqlQuery probe;
            QVERIFY(!probe.exec("SELECT COUNT(*) FROM products")); // busy without waiting
        }
        // Released a moment after the reports start, from this thread.
        QTimer::singleShot(1000, [] { QSqlDatabase::database("locker").close(); });

        // Both reports start while the lock is held. The timer fires only when this thread's event
        // loop runs, which happens inside qWaitFor() below.
        ReportTableModel m(nullptr, "interactions", &f1, &f2);
        ReportSummaryModel s(nullptr, &f1, &f2);
        // The limit leaves ample room beyond the one second for which the lock is held.
        QVERIFY(QTest::qWaitFor([&] { return m.dataready() && s.dataready(); }, 15000));
        // A report that gave up on the lock would be ready too, but with no row, so readiness
        // alone proves nothing.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.get(0).value("total1").toInt(), 1);
        QCOMPARE(s.data().value("productinteractions1").toInt(), 1);
        // Possible now that the timer has closed the connection and no handle to it is left.
        QSqlDatabase::removeDatabase("locker");
    }
};

RAVEL_TEST_MAIN(TestReportBusy)
#include "tst_reportbusy.moc"
