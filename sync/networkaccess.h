#pragma once
// Network access for the QML engine: every manager the engine asks for
// prefers cached content and stores what it loads in a disk cache whose
// bodies under the user's media address land in the local media folder.

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QQmlNetworkAccessManagerFactory>

class QNetworkReply;
class RNetworkDiskCachePrivate;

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

class RavelNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit RavelNetworkAccessManager(QObject *parent = nullptr);

public slots:
    void debugReply(QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;
};

class RavelNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
