#pragma once
// Fetches one "ravel://" file into the local media folder on demand.

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class CacheFile : public QObject
{
    Q_OBJECT
public:
    // Starts fetching at once; downloadEnd() follows in every case.
    explicit CacheFile(QString url, QObject *parent = nullptr);

    QString localPath() const { return m_localPath; }
    QString serverPath() const { return m_serverPath; }

signals:
    void downloadEnd();

public slots:
    void fileDownloaded();

private:
    QNetworkAccessManager *m_manager = nullptr;
    QString m_localPath;
    QString m_serverPath;
    QNetworkReply *m_reply = nullptr;
};
