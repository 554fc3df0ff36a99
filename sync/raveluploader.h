#pragma once
// Puts one local file into a section folder of the user's media folder on
// the server (unless the server already holds the same content) and
// returns the "ravel://" reference to store in the record. postFile is the
// one upload of a file to the media folder that other uploads build on.

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

class RavelUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString filepath READ filepath WRITE setFilepath NOTIFY filepathChanged)

public:
    explicit RavelUploader(QObject *parent = nullptr);

    QString section() const { return m_section; }
    QString filepath() const { return m_filepath; }

    // A "file:" address is uploaded and its reference returned; any other
    // address comes back unchanged; a missing file gives the empty text.
    Q_INVOKABLE QString uploadFile(QString address);

    // The name a local file is uploaded under.
    static QString uploadName(const QString &fileName);
    // A value for a quoted parameter of Content-Disposition.
    static QByteArray quotedParameter(const QString &value);
    // The content type of an upload name ("image/jpeg", "image/png" or empty).
    static QString contentType(const QString &uploadName, bool ignoreCase = false);

    // Posts the local file `path` as a one-part form to `target` and waits
    // for the answer, giving up after `timeoutMs` without progress. Returns
    // the reference the server stored it under, after copying the file into
    // the local media folder when the reference leads there and no copy is
    // at that path; the empty text when the server did not store it.
    QString postFile(const QString &path, const QUrl &target, bool ignoreCaseOfType, int timeoutMs);

    // Time limit for each of the two requests.
    static void setTimeoutMs(int ms);

    // Why the last upload of uploadFile or postFile stored nothing (the
    // server's message or the network's error); empty after a success.
    QString failure() const { return m_failure; }

public slots:
    void setSection(QString section);
    void setFilepath(QString filepath);
    void getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

signals:
    void sectionChanged(QString section);
    void filepathChanged(QString filepath);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

private:
    QString m_section = QStringLiteral("templates");
    QString m_filepath;
    QString m_failure;
    QNetworkAccessManager *m_manager = nullptr;
};
