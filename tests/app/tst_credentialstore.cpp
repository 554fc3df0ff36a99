/*
 * Exercises writing, reading and removing secrets in the session's own credential store, including
 * an answer that arrives after the wait has run out. Tests that need a stored secret skip when no
 * store answers. Their keys carry the process id, so runs side by side do not touch each other's
 * entries.
 */
#include "app/core/credentialstore.h"
#include "common/testenv.h"

#include <QApplication>

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        const QString key = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
        const bool wrote = CredentialStore::write(key, QStringLiteral("s3cr3t"));
        // Only a failed write with no store available leads to a skip; if the store is available,
        // the failure reaches QVERIFY(wrote) below.
        if (!wrote && !CredentialStore::available()) {
            if (qEnvironmentVariableIntValue("RAVEL_REQUIRE_KEYRING"))
                QFAIL("no credential store answered");
            QSKIP("no secret service on this session");
        }
        QVERIFY(wrote);
        bool ok = false;
        QCOMPARE(CredentialStore::read(key, &ok), QStringLiteral("s3cr3t"));
        QVERIFY(ok);

        QVERIFY(CredentialStore::write(key, QStringLiteral("changed")));
        QCOMPARE(CredentialStore::read(key), QStringLiteral("changed"));

        QVERIFY(CredentialStore::remove(key));
        // The flag tells a missing entry from a stored empty string, which the returned text alone
        // cannot.
        QCOMPARE(CredentialStore::read(key, &ok), QString());
        QVERIFY(!ok);
    }

    // A request the store answers after its wait: the job lives on until the
    // answer, calls meanwhile fail at once, and a removal asked meanwhile
    // is made after the late write, not undone by it.
    void lateAnswer()
    {
        const QString key = QStringLiteral("late-%1").arg(QCoreApplication::applicationPid());
        if (!CredentialStore::write(key, QStringLiteral("early")) && !CredentialStore::available())
            QSKIP("no secret service on this session");

        // A wait of 0 makes the write give up before the answer. The setting is static, so it is
        // restored before any skip can leave the function.
        CredentialStore::setTimeout(0);
        const bool wrote = CredentialStore::write(key, QStringLiteral("late"));
        CredentialStore::setTimeout(5000);
        if (wrote)
            QSKIP("the store answered without a wait");
        QVERIFY(!CredentialStore::available());

        bool ok = true;
        QCOMPARE(CredentialStore::read(key, &ok), QString());
        QVERIFY(!ok);
        QVERIFY(!CredentialStore::remove(key));
        // Keeps the event loop turning, so the late answer can be delivered.
        QTRY_VERIFY_WITH_TIMEOUT(CredentialStore::answering(), 60000);

        QCOMPARE(CredentialStore::read(key, &ok), QString());
        QVERIFY(!ok);
        QVERIFY(CredentialStore::available());
    }

    void missingKeyReadsEmpty()
    {
        bool ok = true;
        QCOMPARE(CredentialStore::read(QStringLiteral("never-written"), &ok), QString());
        QVERIFY(!ok);
    }
};

RAVEL_TEST_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
