#pragma once
// The update path of the settings object: asks the server for the newest
// version, downloads its installer with a detached signature, verifies the
// signature against the publisher's key and starts the installer.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class AppSettings;
class QFile;
class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

class Updater : public QObject
{
    Q_OBJECT
public:
    explicit Updater(AppSettings *settings);
    ~Updater() override;

    // The updater of a settings object (created on first use, its child).
    static Updater *of(AppSettings *settings);

    // Addresses below the server address.
    static QString versionCheckPath() { return QStringLiteral("version/windows"); }
    static QString installerDownloadPath() { return QStringLiteral("download/windows/latest"); }
    static bool isVersionCheckReply(const QUrl &url, const QString &ravelurl);
    static bool isInstallerReply(const QUrl &url, const QString &ravelurl);

    // Where the installer and its signature are downloaded to.
    static QString installerPath();
    static QString signaturePath();

    // Settings key naming the publisher's PEM public key or certificate.
    static QString publisherKeySetting() { return QStringLiteral("update/publisherkey"); }

    // Whether `candidate` is a well-formed version number above `current`.
    static bool isNewerVersion(const QString &candidate, const QString &current);

    // Checks a detached signature (SHA-256, RSA or ECDSA) of a file against
    // a PEM public key or certificate.
    static bool verifySignature(const QString &filePath, const QString &signatureFilePath,
                                const QString &publisherKeyPath, QString *error = nullptr);

    // What ends the program once the installer runs (tests replace it;
    // an empty function restores QCoreApplication::quit).
    static void setQuitHandler(std::function<void()> handler);

    void checkLatestVersion(QNetworkAccessManager *manager);
    // Applies a successful answer of the version check.
    void applyVersionReply(const QJsonObject &reply);
    // Starts the installer download; false when nothing was requested.
    bool downloadUpdate();
    void downloadReadyRead();
    void downloadFinished();
    // Verifies and starts the installer; true when it was started.
    bool runUpdate();

signals:
    void installerStarted();
    // The installer download and its signature have ended (ok: both arrived).
    void downloadEnded(bool ok);

private:
    void startSignatureDownload();
    void finishStage(bool ok);

    enum class Stage { Idle, Installer, Signature };

    AppSettings *m_settings = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    Stage m_stage = Stage::Idle;
    QUrl m_signatureUrl;
};
