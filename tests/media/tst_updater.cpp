// The update path against the local server's update routes: the version
// check (only a higher version is offered), the installer download with its
// detached signature, and the start only of an installer whose signature
// matches the publisher key made for the test.

#include "localserver.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/updater.h"
#include "tools/devserver/src/media_routes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {
// QSettings cannot be copied, so returning one by value relies on the guaranteed copy elision of
// C++17.
QSettings store() { return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")); }

using TestEnv::writeFile;

// A signing key made at test time, with its public half as PEM and as a
// self-signed certificate.
struct TestKey
{
    // Owned by the struct and freed in the destructor. It stays null until make() succeeds, and a
    // copied TestKey would free the same key twice, so the two keys live as members and are not
    // passed around by value.
    EVP_PKEY *key = nullptr;
    QByteArray publicPem;
    QByteArray certificatePem;

    // Generates the key pair, then exports the public half in two forms. A false result leaves
    // m_haveKeys unset, and the tests that need a signature then skip instead of failing.
    bool make()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        // The chain stops at the first step that fails, a null context included. The OpenSSL calls
        // report success as 1 and may report failure as zero or a negative number, hence the
        // comparison with 1 rather than a plain truth test.
        const bool ok = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048) == 1
                        && EVP_PKEY_keygen(ctx, &key) == 1;
        // Released before the result is looked at, so both outcomes free it; a null context is
        // accepted.
        EVP_PKEY_CTX_free(ctx);
        if (!ok)
            return false;
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        // drain() also frees the BIO, which is why the variable can take a new one for the
        // certificate below.
        publicPem = drain(bio);

        X509 *cert = X509_new();
        // X.509 counts versions from zero, so 2 stands for version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // The certificate is valid from now for 3600 seconds, one hour, which has to cover the
        // whole test run.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This points into the certificate and is not a copy: the entry added next changes the
        // certificate itself, and the name must not be freed separately.
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Ravel test publisher"),
                                   -1, -1, 0);
        // Issuer and subject are the same name, and the key signs its own certificate. Signing
        // comes last because the signature covers the fields set before it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        certificatePem = drain(bio);
        X509_free(cert);
        return !publicPem.isEmpty() && !certificatePem.isEmpty();
    }

    // Returns a SHA-256 signature over the data, or a null array when a step fails.
    // publishRelease() treats a null signature as absent, so a failed signing would leave the .sig
    // file out.
    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        size_t length = 0;
        QByteArray signature;
        // The first Final call has no buffer and only reports the largest possible size, 256 bytes
        // for a 2048-bit key. The second call writes the signature and sets its true length, to
        // which the array is then cut.
        if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
            && EVP_DigestSignUpdate(ctx, data.constData(), size_t(data.size())) == 1
            && EVP_DigestSignFinal(ctx, nullptr, &length) == 1) {
            signature.resize(int(length));
            if (EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length) == 1)
                signature.resize(int(length));
            else
                signature.clear();
        }
        EVP_MD_CTX_free(ctx);
        return signature;
    }

    ~TestKey()
    {
        EVP_PKEY_free(key);
    }

    // Takes over the BIO. The data pointer leads into the BIO's own memory, so the bytes are
    // copied into the array before BIO_free() releases them.
    static QByteArray drain(BIO *bio)
    {
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        QByteArray out(data, int(length));
        BIO_free(bio);
        return out;
    }
};
} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private:
    QString m_storeDir;
    LocalServer *m_server = nullptr;
    // m_key plays the configured publisher. m_otherKey is just as valid but is not the configured
    // one, so its signatures are well formed and must still be refused.
    TestKey m_key;
    TestKey m_otherKey;
    bool m_haveKeys = false;
    // Counts the quit requests through the handler set in initTestCase(); init() puts it back to
    // zero for each data row.
    int m_quits = 0;

    QString updatesDir() const { return m_storeDir + QStringLiteral("/updates"); }
    // The installer script creates this file when it runs, so its existence shows a process that
    // really ran and not just a signal that was emitted.
    QString marker() const { return TestEnv::root() + QStringLiteral("/installer-ran"); }
    QString keyFile(const char *name) const { return TestEnv::root() + QStringLiteral("/keys/") + QLatin1String(name); }

    // Null and empty differ here. A null installer publishes a version with no file entry, and a
    // null signature leaves the .sig file out. An empty but non-null signature, QByteArray(""),
    // writes a .sig file of zero bytes.
    void publishRelease(const QString &version, const QByteArray &installer = QByteArray(),
                        const QByteArray &signature = QByteArray())
    {
        QJsonObject release{{"latestversion", version}, {"changelog", "Faster counts."}};
        if (!installer.isNull()) {
            release.insert("file", "installer.sh");
            writeFile(updatesDir() + "/installer.sh", installer);
            if (!signature.isNull())
                writeFile(updatesDir() + "/installer.sh.sig", signature);
        }
        writeFile(updatesDir() + "/version.json", QJsonDocument(release).toJson());
    }

    // The text depends only on the marker path, so a signature made from one call fits the file
    // written from another. The single quotes keep a path with spaces in one piece for the shell.
    QByteArray installerScript() const
    {
        return "#!/bin/sh\necho started > '" + QFile::encodeName(marker()) + "'\n";
    }

    // Runs the check; returns when its answer has been applied.
    bool check(AppSettings &settings)
    {
        settings.checkLatestVersion();
        // The wait runs the event loop, which lets the network answer be handled, and polls until
        // the status text has moved on. It gives false after 15 seconds.
        return QTest::qWaitFor([&] { return settings.updatestatus() != QLatin1String("Checking for updates..."); },
                               15000);
    }

    // Checks and downloads; returns whether both files arrived.
    bool checkAndDownload(AppSettings &settings)
    {
        // An empty address after the check means no update was offered, so there is nothing to
        // download.
        if (!check(settings) || settings.updateurl().isEmpty())
            return false;
        QSignalSpy ended(Updater::of(&settings), &Updater::downloadEnded);
        settings.downloadUpdate();
        // wait() counts just the signals that arrive while it waits. The result therefore depends
        // on downloadEnded coming from the event loop: emitted inside downloadUpdate() itself, it
        // would cost the full 15 seconds and give false.
        if (!ended.wait(15000))
            return false;
        return ended.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        m_storeDir = TestEnv::root() + QStringLiteral("/store");
        m_server = new LocalServer;
        devserver::registerMediaRoutes(m_server->http, m_storeDir);
        QVERIFY(m_server->start());
        // The second key is made only if the first one worked; both are needed before any
        // signature test runs.
        m_haveKeys = m_key.make() && m_otherKey.make();
        if (m_haveKeys) {
            writeFile(keyFile("publisher.pem"), m_key.publicPem);
            writeFile(keyFile("publisher.crt"), m_key.certificatePem);
            writeFile(keyFile("other.pem"), m_otherKey.publicPem);
        }
        writeFile(keyFile("garbage.pem"), "not a key");
        // The handler captures this object, so cleanupTestCase() replaces it with an empty one
        // before the object goes away.
        Updater::setQuitHandler([this] { ++m_quits; });
    }

    void cleanupTestCase()
    {
        Updater::setQuitHandler({});
        delete m_server;
    }

    // Runs before each test function and each of its data rows. The server address and the
    // publisher key are written anew because the settings are cleared first and some tests store
    // another publisher.
    void init()
    {
        TestEnv::clearSettings();
        QSettings s = store();
        s.setValue(QStringLiteral("ravelurl"), m_server->base());
        s.setValue(Updater::publisherKeySetting(), keyFile("publisher.pem"));
        s.sync();
        QDir(updatesDir()).removeRecursively();
        // A marker left from an earlier row would make verifiedInstallerStarts() pass without a
        // start, and leftover downloads would give runWithoutDownloadStartsNothing() something to
        // find.
        QFile::remove(marker());
        QFile::remove(Updater::installerPath());
        QFile::remove(Updater::signaturePath());
        m_quits = 0;
    }

    // Each candidate is compared with 1.3.31, the version fixed in the test function below.
    void isNewerVersion_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        QTest::newRow("next patch") << "1.3.32" << true;
        QTest::newRow("next minor") << "1.4" << true;
        // Parts compare as numbers: 100 is above 31, although as text "100" sorts before "31".
        QTest::newRow("two-digit part") << "1.3.100" << true;
        QTest::newRow("major above nine") << "10.0" << true;
        QTest::newRow("extra part") << "1.3.31.1" << true;
        QTest::newRow("leading zeros") << "01.003.032" << true;
        // 99999999999 does not fit a 32-bit int, whose limit is 2147483647, and must still rank
        // above 31 rather than fail or wrap.
        QTest::newRow("part beyond int") << "1.3.99999999999" << true;
        QTest::newRow("next major, one part") << "2" << true;
        QTest::newRow("trailing dot") << "1.3.32." << false;
        QTest::newRow("same") << "1.3.31" << false;
        QTest::newRow("same with space") << "1.3.31 " << false;
        QTest::newRow("same with trailing zero") << "1.3.31.0" << false;
        QTest::newRow("older") << "1.3.30" << false;
        // The reverse of the 1.3.100 row: 4 is below 31, although as text "4" sorts after "31".
        QTest::newRow("older, longer text") << "1.3.4" << false;
        QTest::newRow("not a version") << "latest" << false;
        // Malformed text is not newer even where its digits are higher: 1.3.40beta is refused as a
        // whole and is not read as 1.3.40.
        QTest::newRow("suffix") << "1.3.40beta" << false;
        QTest::newRow("empty part") << "1..40" << false;
        QTest::newRow("trailing dot") << "1.4." << false;
        QTest::newRow("sign") << "+1.4" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isNewerVersion()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(Updater::isNewerVersion(candidate, QStringLiteral("1.3.31")), newer);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("latest");
        QTest::newRow("newer") << "1.3.32" << "New version available (1.3.32)" << "1.3.32";
        QTest::newRow("equal") << "1.3.31" << "Current version up to date" << "1.3.31";
        // The latest version shown stays at the installed 1.3.31; the server's lower number is not
        // taken over.
        QTest::newRow("older") << "1.3.30" << "Current version up to date" << "1.3.31";
    }

    void versionCheck()
    {
        QFETCH(QString, offered);
        QFETCH(QString, status);
        QFETCH(QString, latest);
        publishRelease(offered);
        AppSettings settings;
        // The rows are built around this installed version. When the program's version changes,
        // this line fails first and points at the numbers to move.
        QCOMPARE(settings.currentversion(), QStringLiteral("1.3.31"));
        QVERIFY(check(settings));
        QCOMPARE(settings.updatestatus(), status);
        QCOMPARE(settings.latestversion(), latest);
        // Derived from the expected column: 1.3.32 differs from 1.3.31, so an address and a
        // changelog must be there. In the other rows both must be empty, although the server sent
        // a changelog with the release.
        const bool offeredUpdate = latest != settings.currentversion();
        QCOMPARE(settings.updateurl().isEmpty(), !offeredUpdate);
        QCOMPARE(settings.updatechangelog().isEmpty(), !offeredUpdate);
        if (offeredUpdate)
            QCOMPARE(settings.updateurl(), m_server->base() + QStringLiteral("download/windows/latest"));
    }

    // A signed installer is downloaded, verified and started; the program
    // is then asked to quit.
    void verifiedInstallerStarts_data()
    {
        QTest::addColumn<QString>("publisher");
        QTest::newRow("public key") << "publisher.pem";
        QTest::newRow("certificate") << "publisher.crt";
    }

    void verifiedInstallerStarts()
    {
        if (!m_haveKeys)
            QSKIP("built without OpenSSL");
        QFETCH(QString, publisher);
        QSettings s = store();
        // Replaces the publisher stored by init(), before the AppSettings object is made.
        s.setValue(Updater::publisherKeySetting(), keyFile(publisher.toLatin1().constData()));
        s.sync();
        publishRelease(QStringLiteral("1.3.32"), installerScript(), m_key.sign(installerScript()));

        AppSettings settings;
        QVERIFY(checkAndDownload(settings));
        QVERIFY(settings.updateReady());
        // Once the download is ready the address is cleared, so the same update is no longer
        // offered for download.
        QVERIFY(settings.updateurl().isEmpty());
        QVERIFY(settings.errormsg().isEmpty());
        QSignalSpy started(Updater::of(&settings), &Updater::installerStarted);
        settings.runUpdate();
        // There is no wait before these two checks, so runUpdate() must emit the signal and ask to
        // quit before it returns.
        QCOMPARE(started.count(), 1);
        QCOMPARE(m_quits, 1);
        // The marker is written by a separate process at its own pace, so it is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 15000);
    }

    // Anything short of a matching signature: nothing starts, the download
    // is deleted and the dialog says why.
    void unverifiedInstallerIsRefused_data()
    {
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("signedWith");
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<bool>("needsKeys");
        // The signature is made over the script, but the published file has one more line, so the
        // digests differ.
        QTest::newRow("changed after signing") << "publisher.pem" << "publisher" << true << true;
        QTest::newRow("signed by another key") << "publisher.pem" << "other" << false << true;
        QTest::newRow("publisher key not a key") << "garbage.pem" << "publisher" << false << true;
        // No test writes absent.pem, so the setting names a file that does not exist.
        QTest::newRow("publisher key missing") << "absent.pem" << "publisher" << false << true;
        QTest::newRow("no publisher configured") << "" << "publisher" << false << true;
        // Needs no signing, so this row also runs when no keys could be made.
        QTest::newRow("empty signature") << "publisher.pem" << "none" << false << false;
    }

    void unverifiedInstallerIsRefused()
    {
        QFETCH(QString, publisher);
        QFETCH(QString, signedWith);
        QFETCH(bool, tampered);
        QFETCH(bool, needsKeys);
        if (needsKeys && !m_haveKeys)
            QSKIP("built without OpenSSL");
        QSettings s = store();
        // An empty name is stored as an empty setting. Passed through keyFile() it would become
        // the path of the keys folder and test something else.
        s.setValue(Updater::publisherKeySetting(), publisher.isEmpty() ? QString() : keyFile(publisher.toLatin1().constData()));
        s.sync();
        const QByteArray script = installerScript();
        QByteArray signature = signedWith == QLatin1String("publisher") ? m_key.sign(script)
                               : signedWith == QLatin1String("other")   ? m_otherKey.sign(script)
                                                                        : QByteArray("");
        publishRelease(QStringLiteral("1.3.32"), tampered ? script + "echo changed\n" : script, signature);

        AppSettings settings;
        // The download itself succeeds in every row, bad signature or not, and the update counts
        // as ready. The refusal comes from runUpdate(), which is why the file is checked both
        // before and after that call.
        QVERIFY(checkAndDownload(settings));
        QVERIFY(settings.updateReady());
        QVERIFY(QFile::exists(Updater::installerPath()));
        QSignalSpy started(Updater::of(&settings), &Updater::installerStarted);
        settings.runUpdate();
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_quits, 0);
        QVERIFY(!settings.updateReady());
        QVERIFY(!QFile::exists(Updater::installerPath()));
        QVERIFY2(settings.updatestatus().contains(QLatin1String("could not be verified")), qPrintable(settings.updatestatus()));
    }

    // A download that does not complete never shows the install button.
    void incompleteDownloadIsNotReady_data()
    {
        QTest::addColumn<bool>("withInstaller");
        QTest::newRow("installer missing on the server") << false;
        QTest::newRow("signature missing on the server") << true;
    }

    void incompleteDownloadIsNotReady()
    {
        QFETCH(bool, withInstaller);
        // The null signature leaves installer.sh.sig out in both rows, so with an installer
        // present only the signature request can fail.
        publishRelease(QStringLiteral("1.3.32"), withInstaller ? installerScript() : QByteArray(), QByteArray());
        if (!withInstaller) {
            // The release names a file the server does not have.
            QJsonObject release{{"latestversion", "1.3.32"}, {"file", "gone.sh"}};
            // Overwrites the version.json just written, which had no file entry at all.
            writeFile(updatesDir() + "/version.json", QJsonDocument(release).toJson());
        }
        AppSettings settings;
        QVERIFY(!checkAndDownload(settings));
        QVERIFY(!settings.updateReady());
        settings.runUpdate();
        QCOMPARE(m_quits, 0);
    }

    // init() has removed the installer and the signature, so runUpdate() finds nothing to verify
    // and gives the same message as for a bad signature.
    void runWithoutDownloadStartsNothing()
    {
        AppSettings settings;
        settings.runUpdate();
        QCOMPARE(m_quits, 0);
        QVERIFY(settings.updatestatus().contains(QLatin1String("could not be verified")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for the test to link.
RAVEL_TEST_MAIN(TestUpdater)
#include "tst_updater.moc"
