// A timed wait lasts until its deadline on the steady clock, also where the
// wall clock is moved (the date check runs this test too): a join that gave
// up at once would leave a thread running while the process exits.

#include "common/testenv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

class TestTimedWaits : public QObject
{
    Q_OBJECT

    static constexpr int kWaitMs = 300;

private slots:
    void threadJoin()
    {
        QSemaphore release;
        QScopedPointer<QThread> thread(QThread::create([&release] { release.acquire(); }));
        thread->start();
        QElapsedTimer elapsed;
        elapsed.start();
        const bool joined = thread->wait(QDeadlineTimer(kWaitMs));
        const qint64 waited = elapsed.elapsed();
        release.release();
        QVERIFY(thread->wait());
        QVERIFY(!joined);
        QVERIFY2(waited >= kWaitMs - 5, qPrintable(QString::number(waited)));
    }

    void conditionDeadline()
    {
        QMutex mutex;
        QWaitCondition condition;
        QMutexLocker lock(&mutex);
        QElapsedTimer elapsed;
        elapsed.start();
        const bool woken = condition.wait(&mutex, QDeadlineTimer(kWaitMs));
        const qint64 waited = elapsed.elapsed();
        QVERIFY(!woken);
        QVERIFY2(waited >= kWaitMs - 5, qPrintable(QString::number(waited)));
    }

    void semaphoreTimeout()
    {
        QSemaphore none;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!none.tryAcquire(1, kWaitMs));
        const qint64 waited = elapsed.elapsed();
        QVERIFY2(waited >= kWaitMs - 5, qPrintable(QString::number(waited)));
    }
};

RAVEL_TEST_MAIN(TestTimedWaits)
#include "tst_timedwaits.moc"
