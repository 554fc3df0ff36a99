#pragma once
// The one download queue for the user's media: mirrors the server's list of
// media files into the local media folder, one file after the other.

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class DownloadManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong bytesReceived READ bytesReceived WRITE setBytesReceived NOTIFY bytesReceivedChanged)
    Q_PROPERTY(qlonglong bytesTotal READ bytesTotal WRITE setBytesTotal NOTIFY bytesTotalChanged)
    Q_PROPERTY(QString downloadSpeed READ downloadSpeed WRITE setDownloadSpeed NOTIFY downloadSpeedChanged)
    Q_PROPERTY(qlonglong queueReceived READ queueReceived WRITE setQueueReceived NOTIFY queueReceivedChanged)
    Q_PROPERTY(qlonglong queueTotal READ queueTotal WRITE setQueueTotal NOTIFY queueTotalChanged)
    Q_PROPERTY(int filesTotal READ filesTotal WRITE setFilesTotal NOTIFY filesTotalChanged)
    Q_PROPERTY(int filesReceived READ filesReceived WRITE setFilesReceived NOTIFY filesReceivedChanged)
    Q_PROPERTY(QString currentFile READ currentFile WRITE setCurrentFile NOTIFY currentFileChanged)

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    qlonglong bytesReceived() const { return m_bytesReceived; }
    qlonglong bytesTotal() const { return m_bytesTotal; }
    QString downloadSpeed() const { return m_downloadSpeed; }
    qlonglong queueReceived() const { return m_queueReceived; }
    qlonglong queueTotal() const { return m_queueTotal; }
    int filesTotal() const { return m_filesTotal; }
    int filesReceived() const { return m_filesReceived; }
    QString currentFile() const { return m_currentFile; }

    // Synchronises the local copies with the server's list of the user's files.
    Q_INVOKABLE void getAll();

    // The short name shown for a local media path (products/a.jpg for
    // .../products/source/a.jpg).
    static QString shortName(const QString &localPath);

    // MD5 of a file's content as lower-case hex; empty when it cannot be read.
    static QString fileDigest(const QString &path);

    // Deletes the local media folder with everything in it.
    static void clearLocalCopies();

    // Time limit for the list request and for a stalled transfer.
    static void setTimeoutMs(int ms);

    // The most a file whose list entry gives no size may bring.
    static constexpr qint64 unlistedCap = 512ll * 1024 * 1024;
    static void setUnlistedCap(qint64 bytes);

public slots:
    void getUrl(QUrl url);
    void startNextDownload();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished();
    void downloadReadyRead();

    void uploadFile(QString path);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void uploadFinished();
    void uploadReadyRead();

    void setBytesReceived(qlonglong value);
    void setBytesTotal(qlonglong value);
    void setDownloadSpeed(const QString &value);
    void setQueueReceived(qlonglong value);
    void setQueueTotal(qlonglong value);
    void setFilesTotal(int value);
    void setFilesReceived(int value);
    void setCurrentFile(QString value);

signals:
    void finished();
    void downloadQueueChanged();
    void bytesReceivedChanged();
    void bytesTotalChanged();
    void downloadSpeedChanged();
    void queueReceivedChanged(qlonglong queueReceived);
    void queueTotalChanged(qlonglong queueTotal);
    void filesTotalChanged(int filesTotal);
    void filesReceivedChanged(int filesReceived);
    void currentFileChanged(QString currentFile);

private:
    // One entry of the server's list that is to be fetched.
    struct Listed
    {
        QUrl url;
        QString hash;
        qint64 size = 0;
    };
    // Reads the list and checks the local copies (off the interface thread).
    static QVector<Listed> readList(const QByteArray &body, const QString &cacheurl);
    void takeListedSlice();

    void enqueue(const QUrl &url);
    void scheduleNext();
    // Moves what has arrived into the file; false when it passes the limit.
    bool takeArrived(QNetworkReply *reply);
    void stopCurrent(const QString &why);

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkAccessManager *m_listManager = nullptr;
    QQueue<QUrl> m_queue;
    QNetworkReply *m_current = nullptr;
    QFile *m_output = nullptr;
    QNetworkReply *m_upload = nullptr;
    QElapsedTimer m_clock;
    bool m_nextScheduled = false;
    qlonglong m_finishedBytes = 0;
    int m_downloadedCount = 0;
    int m_totalCount = 0;
    // Listed digests by address, to check each finished download.
    QHash<QString, QString> m_expectedHash;
    QString m_currentHash;
    // Listed sizes by address: a download stops there.
    QHash<QString, qint64> m_expectedSize;
    qint64 m_currentLimit = 0;
    qint64 m_currentWritten = 0;
    QCryptographicHash m_digest{QCryptographicHash::Md5};
    QString m_currentFailure;
    // The list as read, taken into the queue in slices.
    QFutureWatcher<QVector<Listed>> m_listWatcher;
    QVector<Listed> m_listed;
    int m_listedNext = 0;
    bool m_takingList = false;

    qlonglong m_bytesReceived = 0;
    qlonglong m_bytesTotal = 0;
    QString m_downloadSpeed;
    qlonglong m_queueReceived = 0;
    qlonglong m_queueTotal = 0;
    int m_filesTotal = 0;
    int m_filesReceived = 0;
    QString m_currentFile;
};
