// The main window's status bar: the time of the last sync, stored in UTC,
// shown in the local time of a zone away from UTC.

#include "common/testenv.h"
#include "shellfixture.h"

#include <QApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <ctime>

class TestAppStatus : public QObject
{
    Q_OBJECT

    ShellFixture f;

    QString shown()
    {
        QObject *text = f.named(QStringLiteral("lastsync"));
        return text ? text->property("text").toString() : QStringLiteral("<no lastsync text>");
    }

private slots:
    void initTestCase()
    {
        // India has no daylight saving time: the offset is +05:30 all year.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        QCOMPARE(QDateTime(QDate(2026, 3, 1), QTime(12, 0)).offsetFromUtc(), 5 * 3600 + 1800);
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
    }

    void cleanup() { f.closeMain(); }

    void lastSyncShownInLocalTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("clock"); // a pattern of the local time of day
        const auto local = [](const QString &utc) {
            QDateTime t = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            t.setTimeSpec(Qt::UTC);
            return QStringLiteral("Last Sync: ") + QLocale().toString(t.toLocalTime(), QLocale::LongFormat);
        };
        QTest::newRow("same day") << "2026-03-01 10:00:00" << local("2026-03-01 10:00:00") << "\\b(15|3):30:00\\b";
        // late evening in UTC is the next morning in the zone
        QTest::newRow("next day") << "2026-03-01 22:45:00" << local("2026-03-01 22:45:00") << "\\b0?4:15:00\\b";
        QTest::newRow("never synced") << "0000-00-00 00:00:00" << "Last Sync: never" << "";
        QTest::newRow("unreadable") << "yesterday" << "Last Sync: never" << "";
        QTest::newRow("empty") << "" << "Last Sync: never" << "";
    }

    void lastSyncShownInLocalTime()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QString, clock);
        {
            QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            settings.setValue(QStringLiteral("lastSynced"), stored);
        }
        f.settings()->loadSettings();
        QCOMPARE(f.settings()->lastSynced(), stored);
        QVERIFY(f.loadMain());
        QCOMPARE(shown(), expected);
        QVERIFY2(shown().contains(QRegularExpression(clock)), qPrintable(shown()));
    }
};

RAVEL_TEST_MAIN(TestAppStatus)
#include "tst_appstatus.moc"
