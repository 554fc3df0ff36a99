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
        QCOMPARE(CredentialStore::read(key, &ok), QString());
        QVERIFY(!ok);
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
