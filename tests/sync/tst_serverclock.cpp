// The device's clock measured against the server's from answers that tell
// the server's time to the second.

#include "sync/serverclock.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "sync/localchanges.h"
#include "sync/countmovements.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "common/datedreply.h"

#include <QLocale>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

class TestServerClock : public QObject
{
    Q_OBJECT

private slots:
    void fitsWhatTheAnswerTells_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("server"); // the Date header, to the second
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("expected");
        // The server's time lay in [10 000, 11 000), the device's in [10 000, 10 040].
        QTest::newRow("fits: kept") << qint64(300) << qint64(10000) << qint64(10000) << qint64(10040) << qint64(300);
        QTest::newRow("just too low: to the lowest that fits")
            << qint64(-300) << qint64(10000) << qint64(10000) << qint64(10040) << qint64(-40);
        QTest::newRow("just too high: to the highest that fits")
            << qint64(1500) << qint64(10000) << qint64(10000) << qint64(10040) << qint64(999);
        QTest::newRow("seconds too low: to the middle")
            << qint64(-5000) << qint64(10000) << qint64(10000) << qint64(10040) << qint64(479);
        QTest::newRow("a clock set minutes off: to the middle")
            << qint64(0) << qint64(610000) << qint64(10000) << qint64(10040) << qint64(600479);
        QTest::newRow("answer before the request: kept")
            << qint64(77) << qint64(10000) << qint64(12000) << qint64(10040) << qint64(77);
    }

    void fitsWhatTheAnswerTells()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, server);
        QFETCH(qint64, sent);
        QFETCH(qint64, received);
        QFETCH(qint64, expected);
        QCOMPARE(ServerClock::fitted(current, server, sent, received), expected);
    }

    // The wall clock set back or on after a measure moves no stamp: the
    // offset to it takes the move.
    void wallClockSetAfterAMeasure_data()
    {
        QTest::addColumn<qint64>("moved");
        QTest::newRow("10 minutes back") << qint64(-600000);
        QTest::newRow("10 minutes on") << qint64(600000);
    }

    void wallClockSetAfterAMeasure()
    {
        QFETCH(qint64, moved);
        RavelClock::setSkewMs(0);
        RavelClock::setServerOffsetMs(1234);
        const qint64 before = RavelClock::storedNowMs();
        RavelClock::setSkewMs(moved);
        const qint64 after = RavelClock::storedNowMs();
        RavelClock::setSkewMs(0);
        QVERIFY2(after >= before && after - before < 1000, qPrintable(QString::number(after - before)));
        RavelClock::setSkewMs(moved);
        QVERIFY(qAbs(RavelClock::serverOffsetMs() - (1234 - moved)) < 1000);
        RavelClock::setSkewMs(0);
        RavelClock::setServerOffsetMs(0);
    }

    // The wall clock set while the program was closed: started again on the
    // same system, the program's time is the server's as last measured; on
    // a system started again, only the offset to the wall clock is known.
    void startAfterTheClockWasSet_data()
    {
        QTest::addColumn<qint64>("moved");
        QTest::addColumn<bool>("sameSystem");
        QTest::addColumn<qint64>("off"); // how far the time is then from the server's
        QTest::newRow("10 minutes on, the same system") << qint64(600000) << true << qint64(0);
        QTest::newRow("10 minutes back, the same system") << qint64(-600000) << true << qint64(0);
        QTest::newRow("10 minutes on, the system started again") << qint64(600000) << false << qint64(600000);
    }

    void startAfterTheClockWasSet()
    {
        QFETCH(qint64, moved);
        QFETCH(bool, sameSystem);
        QFETCH(qint64, off);
        const auto clockRight = qScopeGuard([] {
            QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
            RavelClock::setSkewMs(0);
            RavelClock::setServerOffsetMs(0);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("device.rvd"));
        RavelClock::setSkewMs(0);
        RavelClock::setServerOffsetMs(0);
        QVERIFY(Database::openDefault(path));
        QVERIFY(LocalChanges::ensure());
        // An answer from a server whose clock is 5 s ahead.
        DatedReply answer(QDateTime::currentMSecsSinceEpoch() + 5000);
        ServerClock::measure(&answer);
        const qint64 offset = RavelClock::serverOffsetMs();
        QVERIFY2(qAbs(offset - 5000) < 1000, qPrintable(QString::number(offset)));
        if (!sameSystem)
            QVERIFY(SqlTest::exec("UPDATE ravel_localstate SET clockboot='an earlier system start'"));
        QSqlDatabase::database().close();
        RavelClock::setServerOffsetMs(0);
        RavelClock::setSkewMs(moved);
        QVERIFY(Database::openDefault(path));
        const qint64 server = QDateTime::currentMSecsSinceEpoch() + offset;
        const qint64 stamped = RavelClock::storedNowMs() - off;
        QVERIFY2(qAbs(stamped - server) < 1000, qPrintable(QString::number(stamped - server)));
    }

    // A device's first answers come before its store's tables are made (the
    // login's): a clock found slow then has nothing to cap, and says so.
    void capBeforeTheStoreIsMade()
    {
        const auto clockRight = qScopeGuard([] {
            QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
            RavelClock::setServerOffsetMs(0);
        });
        QTemporaryDir dir;
        QVERIFY(Database::openDefault(dir.filePath(QStringLiteral("device.rvd"))));
        QVERIFY(LocalChanges::ensure());
        QString error;
        QVERIFY2(CountMovements::capAhead(&error), qPrintable(error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Answers over hours from a server whose clock is `truth` ms ahead: the
    // offset soon lies within a second of it, and then hardly falls (each
    // fall moves the last synchronisation back into an earlier second).
    void settlesWithoutSwinging_data()
    {
        QTest::addColumn<qint64>("truth");
        QTest::newRow("right clock") << qint64(0);
        QTest::newRow("a quarter second") << qint64(250);
        QTest::newRow("just under a second") << qint64(999);
        QTest::newRow("two minutes slow") << qint64(123456);
        QTest::newRow("ten minutes fast") << qint64(-600400);
    }

    void settlesWithoutSwinging()
    {
        QFETCH(qint64, truth);
        for (quint32 seed = 1; seed <= 50; ++seed) {
            QRandomGenerator random(seed);
            qint64 offset = 0;
            qint64 device = 1700000000000LL + random.bounded(1000);
            qint64 fell = 0;
            for (int answer = 0; answer < 200; ++answer) {
                const qint64 trip = 5 + random.bounded(75);
                const qint64 serverAt = device + trip / 2 + truth;
                const qint64 next = ServerClock::fitted(offset, serverAt - serverAt % 1000, device, device + trip);
                if (answer >= 10) {
                    fell += qMax<qint64>(0, offset - next);
                    QVERIFY2(qAbs(next - truth) < 1000, qPrintable(QString::number(next - truth)));
                }
                offset = next;
                device += 1000 + random.bounded(59000);
            }
            QVERIFY2(fell < 1000, qPrintable(QStringLiteral("seed %1 fell %2 ms").arg(seed).arg(fell)));
        }
    }
};

RAVEL_TEST_MAIN(TestServerClock)
#include "tst_serverclock.moc"
