/*
 * Checks for a newer version, downloads its installer and signature, and starts the installer once
 * the signature has been verified. A version reply stores the offer in the settings object;
 * downloadUpdate() then fetches the installer and finishStage() goes on to the signature, one
 * transfer at a time through the shared m_reply, m_file and m_stage. The reply signals are
 * connected to slots of the settings object rather than to this class. The ready flag tells that
 * both files have arrived; verification is left to runUpdate(), right before the start.
 */
#include "updater.h"
#include "app/core/settingsstore.h"

#include "app/appsettings.h"
#include "sync/networkaccess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <algorithm>
#include <memory>

namespace {
// Held in a function-local static, so it exists from its first use on. One handler serves the
// whole process; while it is empty, runUpdate() quits the application itself.
std::function<void()> &quitHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void Updater::setQuitHandler(std::function<void()> handler) { quitHandler() = std::move(handler); }

Updater::Updater(AppSettings *settings)
    : QObject(settings)
    , m_settings(settings)
    , m_manager(NetworkAccess::create(this))
{
}

Updater::~Updater()
{
    // abort() emits finished() at once. Disconnecting first keeps that signal from reaching the
    // settings object, which may itself be in destruction, as it is the parent of this one.
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
    }
    // The file is created without a parent, so nothing else deletes it.
    delete m_file;
}

Updater *Updater::of(AppSettings *settings)
{
    // Keeps one updater per settings object, found among its direct children, where the
    // constructor places it. `settings` must not be null.
    if (auto *existing = settings->findChild<Updater *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Updater(settings);
}

bool Updater::isVersionCheckReply(const QUrl &url, const QString &ravelurl)
{
    // Compares the whole address, built from the same two parts as the request in
    // checkLatestVersion(); a differing query or path is no match.
    return url == QUrl(ravelurl + versionCheckPath());
}

bool Updater::isInstallerReply(const QUrl &url, const QString &ravelurl)
{
    return url == QUrl(ravelurl + installerDownloadPath());
}

QString Updater::installerPath()
{
    // The name is fixed, so each download overwrites the installer of the one before.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/RavelUpdateInstaller.exe");
}

QString Updater::signaturePath() { return installerPath() + QStringLiteral(".sig"); }

namespace {
// Dot-separated decimal parts with leading zeros and trailing ".0" parts
// removed, so that equal versions give equal lists. With `strict`, anything
// but digits and single dots makes the text unreadable (an empty list);
// otherwise reading stops at the first part that is not a number.
QStringList versionParts(const QString &text, bool strict)
{
    QStringList parts;
    const QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    for (const QString &piece : pieces) {
        // Compares with ASCII digits on purpose of the range: QChar::isDigit() would also accept
        // digits of other scripts.
        const bool digits = !piece.isEmpty()
            && std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (!digits) {
            if (strict)
                return {};
            break;
        }
        int first = 0;
        // Stops before the last character, so 007 becomes 7 and 000 becomes 0 instead of an empty
        // part.
        while (first < piece.size() - 1 && piece.at(first) == QLatin1Char('0'))
            ++first;
        parts.append(piece.mid(first));
    }
    // Makes 2.0.0 and 2 the same list. A version of zeros only ends up empty, just like an
    // unreadable one.
    while (!parts.isEmpty() && parts.last() == QLatin1String("0"))
        parts.removeLast();
    return parts;
}

// Parts compare as numbers of any length: the longer one (without leading
// zeros) is the larger, equal lengths compare digit by digit.
int compareVersionParts(const QStringList &a, const QStringList &b)
{
    // A missing part counts as 0, so 2.1 is below 2.1.3.
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a.at(i) : QStringLiteral("0");
        const QString y = i < b.size() ? b.at(i) : QStringLiteral("0");
        // For 2.10 against 2.9 the second parts are 10 and 9: the longer one wins, where a plain
        // text comparison would put 9 on top. Nothing is converted to an integer, so no part can
        // overflow.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y))
            return c;
    }
    return 0;
}
} // namespace

// QVersionNumber::fromString is declared pure in Qt 5, yet writes its suffix
// index; optimised builds then read a stale index. Versions are read here.
bool Updater::isNewerVersion(const QString &candidate, const QString &current)
{
    // An unreadable offer gives no parts, which is never above anything.
    return compareVersionParts(versionParts(candidate, true), versionParts(current, false)) > 0;
}

// ---- check ----

void Updater::checkLatestVersion(QNetworkAccessManager *manager)
{
    QNetworkRequest request{QUrl(m_settings->ravelurl() + versionCheckPath())};
    request.setTransferTimeout(NetworkWait::defaultTimeoutMs);
    // Nothing is connected to the reply here, so the owner of `manager` has to handle the answer.
    manager->get(request);
    m_settings->setUpdatestatus(QStringLiteral("Checking for updates..."));
    qDebug() << "Posted Message: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

void Updater::applyVersionReply(const QJsonObject &reply)
{
    qDebug() << "CHECK VERSION REPLY";
    if (!m_settings->isOnline())
        m_settings->setIsOnline(true);

    const QString latest = reply.value(QStringLiteral("latestversion")).toString();
    const QString current = m_settings->currentversion();
    // A reply without the field gives an empty text, which has no parts and therefore ends up here
    // as not newer.
    if (!isNewerVersion(latest, current)) {
        // Only a higher version is ever offered; the same, an older or an
        // unreadable one leaves this version as the latest.
        qDebug() << "latestversion: " << latest << " is not newer than " << current;
        m_settings->setLatestversion(current);
        m_settings->setUpdatestatus(QStringLiteral("Current version up to date"));
        return;
    }
    m_settings->setLatestversion(latest);
    m_settings->setUpdatestatus(QStringLiteral("New version available (") + latest + QStringLiteral(")"));
    m_settings->setUpdateurl(reply.value(QStringLiteral("updateurl")).toString());
    m_settings->setUpdatechangelog(reply.value(QStringLiteral("changelog")).toString());
    qDebug() << "latestversion: " << latest;
    qDebug() << "changelog: " << m_settings->updatechangelog();
}

// ---- download ----

bool Updater::downloadUpdate()
{
    const QUrl url(m_settings->updateurl());
    // The address comes from the server's reply. The network manager would also open other
    // schemes, such as local files, hence the limit to these two. QUrl stores the scheme in lower
    // case, so the comparison needs no folding.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        qDebug() << "downloadUpdate: no installer address to download from: " << url.toString();
        return false;
    }
    // m_reply is also set while the signature is being fetched, so a second download cannot start
    // during either stage.
    if (m_reply) {
        qDebug() << "downloadUpdate: a download is already running";
        return false;
    }

    QDir().mkpath(QFileInfo(installerPath()).absolutePath());
    // Opened through a local pointer, so that a failure returns before the members, the old
    // signature or the ready flag are touched.
    auto *file = new QFile(installerPath());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete file;
        return false;
    }
    delete m_file;
    m_file = file;
    // The old signature belongs to the installer just overwritten and must not remain beside the
    // new one.
    QFile::remove(signaturePath());
    // The file on disk is being replaced: it is not ready until verified anew.
    m_settings->setUpdateReady(false);

    QNetworkRequest request(url);
    request.setTransferTimeout(NetworkWait::defaultTimeoutMs);
    m_stage = Stage::Installer;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, m_settings, &AppSettings::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, m_settings, &AppSettings::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, m_settings, &AppSettings::downloadReadyRead);

    m_signatureUrl = url;
    // Only the path is extended, so a query stays in place: /files/setup.exe becomes
    // /files/setup.exe.sig.
    m_signatureUrl.setPath(url.path() + QStringLiteral(".sig"));
    qDebug("Downloading %s...\n", url.toEncoded().constData());
    // An offered address serves one download. The next call is refused until another version reply
    // supplies an address; `url` is a copy and unaffected.
    m_settings->setUpdateurl(QString());
    return true;
}

void Updater::downloadReadyRead()
{
    // Writing each piece as it arrives keeps the installer from piling up in memory. Both pointers
    // are null between transfers, when a call does nothing.
    if (m_reply && m_file)
        m_file->write(m_reply->readAll());
}

void Updater::downloadFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || !reply->isFinished())
        return;
    // Must be cleared before finishStage(), which may store the signature's reply in m_reply;
    // clearing it afterwards would lose that one.
    m_reply = nullptr;
    if (m_stage == Stage::Installer)
        qDebug() << "downloadFinished";

    if (m_file) {
        // Bytes that arrived after the last readyRead are still in the reply and are fetched
        // before the file is closed.
        m_file->write(reply->readAll());
        m_file->close();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status is judged by its network error alone. With one, only 200 to
    // 299 passes, so a redirect that was not followed counts as failed.
    const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
    const bool ok = reply->error() == QNetworkReply::NoError && httpOk;
    if (!ok)
        qDebug("Failed: %s\n", qPrintable(reply->errorString()));
    // The reply may be the sender of the signal being handled, so it must not be deleted on the
    // spot.
    reply->deleteLater();
    finishStage(ok);
}

void Updater::finishStage(bool ok)
{
    const Stage stage = m_stage;
    // Reset before anything else, because starting the signature download sets the stage again and
    // a listener of downloadEnded may start a new download.
    m_stage = Stage::Idle;
    if (!ok) {
        // Removes the file of the current stage only. If the signature fails, the installer stays
        // on disk, but with the ready flag down runUpdate() will not start it.
        if (m_file)
            m_file->remove();
        delete m_file;
        m_file = nullptr;
        emit downloadEnded(false);
        return;
    }
    delete m_file;
    m_file = nullptr;
    if (stage == Stage::Installer) {
        qDebug("Succeeded.\n");
        startSignatureDownload();
    } else if (stage == Stage::Signature) {
        qDebug() << "Installer signature downloaded";
        // Ready means that both transfers ended without an error; the signature itself has not
        // been checked yet.
        m_settings->setUpdateReady(true);
        emit downloadEnded(true);
    }
}

void Updater::startSignatureDownload()
{
    auto *file = new QFile(signaturePath());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Failed: cannot write " << signaturePath();
        delete file;
        emit downloadEnded(false);
        return;
    }
    m_file = file;
    QNetworkRequest request(m_signatureUrl);
    request.setTransferTimeout(NetworkWait::defaultTimeoutMs);
    m_stage = Stage::Signature;
    m_reply = m_manager->get(request);
    // Download progress is not connected for this stage, so the reported progress covers the
    // installer alone.
    connect(m_reply, &QNetworkReply::finished, m_settings, &AppSettings::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, m_settings, &AppSettings::downloadReadyRead);
}

// ---- start ----

bool Updater::runUpdate()
{
    const QString path = installerPath();
    QString reason;
    bool verified = false;
    // The checks go from cheap to costly, and the first that fails supplies the reason shown to
    // the user. `verified` can become true only through verifySignature().
    if (!m_settings->updateReady()) {
        reason = QStringLiteral("no completed download");
    } else if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("the installer file is missing");
    } else {
        SettingsStore settings;
        // The setting holds the path of the key file, not the key. Without it nothing can be
        // verified, so the installer is not started.
        const QString key = settings.value(publisherKeySetting()).toString();
        if (key.isEmpty())
            reason = QStringLiteral("no publisher key is configured (setting %1)").arg(publisherKeySetting());
        else
            verified = verifySignature(path, signaturePath(), key, &reason);
    }

    if (!verified) {
        qDebug() << "runUpdate: the installer was not verified: " << reason;
        // Both files go and the flag drops, so another attempt needs a complete new download.
        QFile::remove(path);
        QFile::remove(signaturePath());
        m_settings->setUpdateReady(false);
        m_settings->setUpdatestatus(QStringLiteral("The installer could not be verified and was deleted (%1)").arg(reason));
        return false;
    }

    qDebug() << "Running command: " << path;
    // A freshly written file has no execute permission on Unix-like systems, and the start would
    // fail there. The other permissions are kept.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // Detached, so that the installer outlives this program. If the start fails, the verified
    // files and the ready flag stay, and the call can be repeated.
    if (!QProcess::startDetached(path, QStringList())) {
        qDebug() << "runUpdate: the installer could not be started: " << path;
        m_settings->setUpdatestatus(QStringLiteral("The installer could not be started"));
        return false;
    }
    // Emitted before quitting, so that directly connected listeners still run.
    emit installerStarted();
    if (quitHandler())
        quitHandler()();
    else
        QCoreApplication::quit();
    return true;
}

bool Updater::verifySignature(const QString &filePath, const QString &signatureFilePath,
                              const QString &publisherKeyPath, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QFile keyFile(publisherKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the publisher key cannot be read"));
    const QByteArray pem = keyFile.readAll();

    using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    KeyPtr key(nullptr, &EVP_PKEY_free);
    {
        // The memory BIO reads from `pem` without copying it, so the array has to outlive the BIO.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
        key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    }
    if (!key) {
        // The first attempt has already consumed its BIO, so the certificate is read from a new
        // one that starts at the beginning again.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr),
                                                         &X509_free);
        if (cert)
            key.reset(X509_get_pubkey(cert.get()));
    }
    // A certificate always fails the first attempt and leaves an entry in OpenSSL's per-thread
    // error queue, where later OpenSSL calls could take it for their own.
    ERR_clear_error();
    if (!key)
        return fail(QStringLiteral("the publisher key is not a PEM public key or certificate"));

    QFile signatureFile(signatureFilePath);
    if (!signatureFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the installer has no signature"));
    const QByteArray signature = signatureFile.readAll();
    if (signature.isEmpty())
        return fail(QStringLiteral("the installer has no signature"));

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the installer cannot be read"));

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest is fixed to SHA-256. This suits RSA and EC keys; an Ed25519 key fails here, as it
    // accepts no separate digest.
    bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1;
    while (ok && !file.atEnd()) {
        // Reads 64 KiB at a time, so the installer never has to fit into memory: 150000 bytes go
        // in as 65536, 65536 and 18928.
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty() && file.error() != QFile::NoError)
            ok = false;
        else
            ok = EVP_DigestVerifyUpdate(ctx.get(), chunk.constData(), size_t(chunk.size())) == 1;
    }
    // The final call gives 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so it is compared with 1 and not just tested for being non-zero.
    ok = ok
         && EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                  size_t(signature.size()))
                == 1;
    ERR_clear_error();
    if (!ok)
        return fail(QStringLiteral("the signature does not match the publisher key"));
    if (error)
        error->clear();
    return true;
}
