#pragma once
// The program's network access. Every class that talks to a server gets its
// manager from NetworkAccess::create, so that the transfer time limit and a
// request hook are set in one place. Managers the QML engine asks for also
// prefer cached content and store what they load in a disk cache whose
// bodies under the user's media address land in the local media folder.

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QQmlNetworkAccessManagerFactory>

#include <functional>

class CurlMulti;
class QAuthenticator;
class QNetworkReply;
class RNetworkDiskCachePrivate;

namespace NetworkAccess {
// Process-wide set-up of the transport; called once at start-up, before
// other threads run.
void initialise();

// A new manager owned by `owner`, living in the calling thread (which must be
// the owner's thread; use it only there). `owner` may be null: the caller
// then deletes it.
QNetworkAccessManager *create(QObject *owner);

// A manager as above that prefers cached content and stores what it loads in
// the disk cache (the QML engine's managers).
QNetworkAccessManager *createCached(QObject *owner);

// The disk cache's copy of what those managers loaded from `url`, or null;
// the caller deletes it.
QIODevice *cachedData(const QUrl &url);

// Time limit in ms for every request of every manager made here that sets no
// limit of its own; 0 (the default) means none.
void setTransferTimeout(int ms);
int transferTimeout();

// Called, in the manager's thread, with every request before it is sent.
using RequestHook = std::function<void(QNetworkAccessManager::Operation op, QNetworkRequest &request)>;
void setRequestHook(const RequestHook &hook);

// The logged-in user's name and password, held in memory only. A server at
// the Ravel server's address ("ravelurl") that asks for credentials gets
// them once per request; any other host gets none.
void setServerCredentials(const QString &username, const QString &password);
// The password set there (empty when none).
QString serverPassword();

// Whether `url` lies under the Ravel server's address (scheme, host, port
// and path prefix).
bool isRavelServerUrl(const QUrl &url);
} // namespace NetworkAccess

namespace NetworkWait {
// Time limit for a request whose reply is awaited in a local event loop.
inline constexpr int defaultTimeoutMs = 60000;

// Runs a local event loop until the reply has finished, aborting the reply
// when it has not finished after timeoutMs. Returns false on time-out.
bool waitForReply(QNetworkReply *reply, int timeoutMs = defaultTimeoutMs);
} // namespace NetworkWait

class RNetworkDiskCache : public QAbstractNetworkCache
{
    Q_OBJECT
public:
    explicit RNetworkDiskCache(QObject *parent = nullptr);
    ~RNetworkDiskCache() override;

    QString cacheDirectory() const;
    void setCacheDirectory(const QString &cacheDir);

    qint64 maximumCacheSize() const;
    void setMaximumCacheSize(qint64 size);

    qint64 cacheSize() const override;
    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    void insert(QIODevice *device) override;

    QNetworkCacheMetaData fileMetaData(const QString &fileName) const;

    // The file that holds (or would hold) the body of a URL; empty for an
    // invalid URL.
    QString cacheFileName(const QUrl &url) const;
    // The local media folder beside this cache ("web/", ends with "/").
    QString mediaDirectory() const;

public slots:
    void clear() override;

protected:
    virtual qint64 expire();

private:
    friend class RNetworkDiskCachePrivate;
    RNetworkDiskCachePrivate *d;
};

// A manager of NetworkAccess::create: applies the common time limit and hook.
// Posts to the Ravel server go through libcurl (sync/curlreply.h), which
// sends each one without waiting for the server's delayed acknowledgement.
class ServerNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit ServerNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    void answerChallenge(QNetworkReply *reply, QAuthenticator *authenticator);

    CurlMulti *m_curl = nullptr;
};

class RavelNetworkAccessManager : public ServerNetworkAccessManager
{
    Q_OBJECT
public:
    explicit RavelNetworkAccessManager(QObject *parent = nullptr);

public slots:
    void debugReply(QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    void answerChallenge(QNetworkReply *reply, QAuthenticator *authenticator);
};

class RavelNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
