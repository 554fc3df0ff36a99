#pragma once
// Uploads of product images and custom-field icons to the server's media
// cache, and the uploader seam that the product record saves through.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace ProductMedia {

using Progress = std::function<void(qint64 bytesSent, qint64 bytesTotal)>;

// The "ravel://" reference of a file in the local media folder with the same
// name, size and content (MD5) as the local file; empty when there is none.
QString findCachedCopy(const QString &localPath);

// The name a file is uploaded under: its own name, except that a pasted
// "capture.png" gets the MD5 of the current local time and a fixed suffix.
QString uploadName(const QString &fileName);

// The content type of an upload name ("image/jpeg", "image/png" or empty).
QString contentType(const QString &uploadName, bool ignoreCase);

// Turns a local "file:" address into the address the file is stored under in
// the media cache folder `folder` (ending in "/") below the "cacheurl"
// setting: a file in the media folder or a copy of it gives its "ravel://"
// reference without upload; a missing file gives the empty text; otherwise
// the file is posted and, on success, copied into the media folder and its
// "ravel://" reference returned; a failed upload returns `address` unchanged.
QString upload(QNetworkAccessManager *manager, const QString &address, const QString &folder,
               bool ignoreCaseOfType, const Progress &progress);

} // namespace ProductMedia

// The uploader the product record hands a newly chosen image to when it is
// saved. The media uploader of the synchronisation layer takes this place by
// registering a factory; until then the record uploads through
// ProductMedia::upload itself.
class ProductImageUploader : public QObject
{
    Q_OBJECT
public:
    explicit ProductImageUploader(QObject *parent = nullptr);

    // The stored address of a file: addresses that are not "file:/" come
    // back unchanged (see ProductMedia::upload for the rest).
    virtual QString uploadFile(const QString &filepath);
    virtual void setSection(const QString &section);
    QString section() const { return m_section; }

    using Factory = std::function<ProductImageUploader *(QObject *parent)>;
    static void setFactory(const Factory &factory);
    static ProductImageUploader *create(QObject *parent);

signals:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    QString m_section = QStringLiteral("templates");
    QNetworkAccessManager *m_manager = nullptr;
};
