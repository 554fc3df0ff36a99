// A save on the interface thread while a worker's connection holds the
// write lock: the save waits for the worker's commit and succeeds after it,
// instead of failing with "database is locked".

#include "common/testenv.h"
#include "stock/productquantitytable/fixture.h"

#include "app/core/database.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#include <memory>

#include <sqlite3.h>

using namespace PqtFixture;

namespace {

// Another connection's write, held on a worker thread until released.
class HeldWrite
{
public:
    HeldWrite()
    {
        // The lambda runs on the new thread, so Database::connection() is called there and not on
        // the interface thread. BEGIN IMMEDIATE takes SQLite's write lock at once, before the
        // UPDATE.
        m_thread.reset(QThread::create([this] {
            QSqlQuery q(Database::connection());
            m_began = q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                      && q.exec(QStringLiteral("UPDATE quantities SET modified='2021-02-03 04:05:06' WHERE quantity_id=51"));
            // Released even when the write failed, so the constructor cannot hang; began() then
            // reports the failure.
            m_held.release();
            m_release.acquire();
            m_committed = m_began && q.exec(QStringLiteral("COMMIT"));
            if (!m_committed)
                q.exec(QStringLiteral("ROLLBACK"));
            // Comes after the rollback too, so a busy handler waiting on m_done wakes whatever
            // became of the commit.
            m_done.release();
        }));
        m_thread->start();
        // Once this returns, the lock is held or the attempt has failed, and m_began can be read
        // from this thread.
        m_held.acquire();
    }
    // Covers a check that returns early from the test: the worker is still released and joined
    // before its QThread is destroyed.
    ~HeldWrite() { finish(); }

    bool began() const { return m_began; }
    bool committed() const { return m_committed; }
    int waits() const { return m_waits; }

    // The saving connection's first wait for the lock lets the worker
    // commit, then waits for that commit, then tries again.
    void waitOn(sqlite3 *handle)
    {
        m_handle = handle;
        sqlite3_busy_handler(
            handle,
            [](void *self, int) {
                auto *w = static_cast<HeldWrite *>(self);
                // Only the first call hands over. m_done is released once, so a second acquire
                // would block forever.
                if (w->m_waits++ == 0) {
                    w->m_release.release();
                    w->m_done.acquire();
                }
                // Non-zero tells SQLite to try for the lock again.
                return 1;
            },
            this);
    }

    void finish()
    {
        if (!m_thread)
            return;
        // If the busy handler never ran, the worker is still blocked on m_release, and the wait
        // below would not end.
        if (m_waits == 0)
            m_release.release();
        m_thread->wait();
        m_thread.reset();
        // Setting a timeout replaces the busy handler, which holds a pointer to this object and
        // must not outlive it.
        if (m_handle)
            sqlite3_busy_timeout(m_handle, 5000);
    }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_held, m_release, m_done;
    bool m_began = false;
    bool m_committed = false;
    int m_waits = 0;
    sqlite3 *m_handle = nullptr;
};

const QString kEntries = QStringLiteral(
    "SELECT location_id, cause, cause_id, old_quantity, new_quantity, variance FROM locationhistory "
    "ORDER BY locationhistory_id");

enum class Save { StockAdd, StockRemove, TagsSold };

} // namespace

// Lets QtTest carry Save in a data column; it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Save)

class TestSaveWhileWriting : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    void saveWaitsForTheWorker_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QStringList>("written");
        // Fields follow kEntries: location 1, cause 4, cause id 77, then 8 + 2 = 10 with a
        // variance of 2.
        QTest::newRow("stock add with history")
            << Save::StockAdd << QStringList{"1,4,77,8,10,2"};
        QTest::newRow("stock remove with history")
            << Save::StockRemove << QStringList{"1,3,77,8,6,-2"};
        QTest::newRow("tags held in stock marked sold")
            << Save::TagsSold << QStringList{"1,6,1,8,7,-1"};
    }
    void saveWaitsForTheWorker()
    {
        QFETCH(Save, save);
        QFETCH(QStringList, written);
        ProductQuantityTableModel m;
        // The model is filled before the worker takes the lock, leaving the save itself to meet
        // it.
        if (save == Save::TagsSold) {
            m.addTags({"E1"});
            m.setRemovestockconfirm(true);
        } else {
            m.setQuantity(1, 2);
        }
        QSignalSpy ok(&m, &ProductQuantityTableModel::saveSuccessful);
        QSignalSpy failed(&m, &ProductQuantityTableModel::saveFailed);

        HeldWrite worker;
        QVERIFY(worker.began());
        sqlite3 *handle = Database::handleOf(Database::connection());
        QVERIFY(handle);
        worker.waitOn(handle);
        bool saved = true;
        switch (save) {
        case Save::StockAdd: saved = m.stockAdd(1, 4, 77); break;
        case Save::StockRemove: saved = m.stockRemove(1, 3, 77); break;
        // Gives no result here, so saved stays true and the saveSuccessful count below stands in
        // for it.
        case Save::TagsSold: m.markTagsSold(true); break;
        }
        // Joins the worker before its flags and the tables are read.
        worker.finish();

        QVERIFY(saved);
        QCOMPARE(failed.count(), 0);
        if (save == Save::TagsSold)
            QCOMPARE(ok.count(), 1);
        // Without a wait the save never met the lock, and the other checks would prove nothing
        // about it.
        QVERIFY(worker.waits() > 0);
        QVERIFY(worker.committed());
        QCOMPARE(text(kEntries), written);
        // The worker's write stays too.
        QCOMPARE(text("SELECT modified FROM quantities WHERE quantity_id=51"), QStringList{"2021-02-03 04:05:06"});
    }
};

RAVEL_TEST_MAIN(TestSaveWhileWriting)
#include "tst_savewhilewriting.moc"
