#include "media_routes.h"

#include "connections.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QUrl>

#include <mutex>

namespace devserver {

namespace {

std::mutex g_uploadMutex;
std::mutex g_seenMutex;
UploadPartSeen g_partSeen;
PictureDecoding g_decoding;

void partSeen(const httplib::MultipartFormData &part)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    if (g_partSeen)
        g_partSeen(part);
}

void pictureDecoding(const QString &name)
{
    PictureDecoding heard;
    {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        heard = g_decoding;
    }
    if (heard)
        heard(name);
}

void replyJson(httplib::Response &res, const QJsonObject &object, int status = 200)
{
    res.status = status;
    res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject errorReply(const QString &text)
{
    return QJsonObject{{"result", "error"}, {"errormsg", text}};
}

QString baseUrl(const httplib::Request &req)
{
    std::string host = req.get_header_value("Host");
    if (host.empty())
        host = "127.0.0.1";
    return QStringLiteral("http://") + QString::fromStdString(host) + QLatin1Char('/');
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// A relative path that stays inside its folder: no empty, "." or ".."
// segments, no absolute or drive paths.
bool safeRelative(const QString &rel)
{
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char('\\'))
        || rel.contains(QLatin1Char(':')) || rel.contains(QChar(0)))
        return false;
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
    }
    return true;
}

// The last component of an uploaded file name, made safe to store.
QString safeFileName(const std::string &raw)
{
    QString name = QString::fromStdString(raw);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':'))
            continue;
        out += c;
    }
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QString();
    return out;
}

QString encodedPath(const QString &rel)
{
    QStringList parts = rel.split(QLatin1Char('/'));
    for (QString &p : parts)
        p = QString::fromLatin1(QUrl::toPercentEncoding(p));
    return parts.join(QLatin1Char('/'));
}

std::string contentTypeOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("mp4"))
        return "video/mp4";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    if (suffix == QLatin1String("json"))
        return "application/json";
    return "application/octet-stream";
}

bool sendFile(httplib::Response &res, const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    res.set_content(data.constData(), size_t(data.size()), contentTypeOf(path).c_str());
    return true;
}

// The longest side of a picture's small copy.
constexpr int kSmallEdge = 200;

// The largest picture, in pixels, that gets a small copy. Decoded at the
// reduced size, a JPEG takes an eighth of each side at least (a few MB at
// this bound), a PNG a few rows; both take time with the pixels.
constexpr qint64 kSmallCopyMaxPixels = 50 * 1000 * 1000;
// An interlaced PNG is decoded whole: at most this many bytes (16
// megapixels of 8-bit channels, 8 of 16-bit ones).
constexpr qint64 kWholeDecodeMaxBytes = 64 * 1000 * 1000;

// The format of a product picture by its first bytes, as the uploader sends
// them: "jpeg", "png", or empty for anything else. `wholeBytes` is what a
// pixel takes when the picture is decoded whole whatever size is asked (an
// interlaced PNG), else 0.
QByteArray pictureFormat(QIODevice &file, int *wholeBytes)
{
    // A PNG's signature (8), its header's length and type (8), width and
    // height (8), bit depth, colour type, compression, filter, interlace.
    const QByteArray head = file.peek(29);
    *wholeBytes = 0;
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) {
        if (head.size() < 29 || head.at(28) != 0)
            *wholeBytes = head.size() >= 25 && head.at(24) == 16 ? 8 : 4;
        return QByteArrayLiteral("png");
    }
    return QByteArray();
}

// The small copy of a product picture, beside its folder "source" in
// "small" under the same name, as the product lists read it: the picture
// scaled to fit kSmallEdge (never enlarged), in its own format. Only a JPEG
// or PNG whose header gives at most kSmallCopyMaxPixels (and an interlaced
// PNG at most kWholeDecodeMaxBytes) is decoded, at the reduced size; any
// other file has none. One made already is kept.
void makeSmallCopy(const QString &sectionDir, const QString &name, const QString &partialDir)
{
    const QString source = sectionDir + QStringLiteral("/source/") + name;
    const QString small = sectionDir + QStringLiteral("/small/") + name;
    if (QFileInfo::exists(small))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    int wholeBytes = 0;
    const QByteArray format = pictureFormat(in, &wholeBytes);
    if (format.isEmpty())
        return;
    // That format's reader alone, whatever the content or name says.
    QImageReader reader(&in, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || pixels > kSmallCopyMaxPixels || (wholeBytes > 0 && pixels * wholeBytes > kWholeDecodeMaxBytes))
        return;
    if (size.width() > kSmallEdge || size.height() > kSmallEdge) {
        const QSize fit = size.scaled(kSmallEdge, kSmallEdge, Qt::KeepAspectRatio);
        reader.setScaledSize(QSize(qMax(1, fit.width()), qMax(1, fit.height())));
    }
    pictureDecoding(name);
    const QImage picture = reader.read();
    if (picture.isNull())
        return;
    QDir().mkpath(sectionDir + QStringLiteral("/small"));
    // Written whole under a name of its own, then put in place.
    QTemporaryFile file(partialDir + QStringLiteral("/small-XXXXXX"));
    if (!file.open())
        return;
    QImageWriter writer(&file, format);
    if (!writer.write(picture) || !file.flush())
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (file.rename(small))
        file.setAutoRemove(false);
}

QJsonObject readRelease(const QString &updatesDir)
{
    QFile file(updatesDir + QStringLiteral("/version.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

void setUploadPartSeen(const UploadPartSeen &seen)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_partSeen = seen;
}

void setPictureDecoding(const PictureDecoding &decoding)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_decoding = decoding;
}

void registerMediaRoutes(httplib::Server &server, const QString &storeDir, const Authorise &authorise)
{
    auto allowed = [authorise](const httplib::Request &req, httplib::Response &res) {
        return !authorise || authorise(req, res);
    };
    const QString mediaDir = QDir(storeDir).absoluteFilePath(QStringLiteral("media"));
    const QString updatesDir = QDir(storeDir).absoluteFilePath(QStringLiteral("updates"));
    QDir().mkpath(mediaDir);

    // The list of a user's media files.
    server.Get(R"(/imagecache/([0-9A-Za-z]+)/)", [mediaDir, allowed](const httplib::Request &req, httplib::Response &res) {
        if (!allowed(req, res))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString root = mediaDir + QLatin1Char('/') + folder;
        const QString prefix = baseUrl(req) + QStringLiteral("imagecache/") + folder + QLatin1Char('/');
        QJsonObject list;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(root).relativeFilePath(path);
            if (!safeRelative(rel))
                continue;
            list.insert(QStringLiteral("ravel://") + rel,
                        QJsonObject{{"url", prefix + encodedPath(rel)},
                                    {"filesize", double(QFileInfo(path).size())},
                                    {"filehash", md5Of(path)}});
        }
        replyJson(res, list);
    });

    // One media file.
    server.Get(R"(/imagecache/([0-9A-Za-z]+)/(.+))", [mediaDir, allowed](const httplib::Request &req, httplib::Response &res) {
        if (!allowed(req, res))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString rel = QString::fromStdString(req.matches[2]);
        if (!safeRelative(rel) || !sendFile(res, mediaDir + QLatin1Char('/') + folder + QLatin1Char('/') + rel))
            replyJson(res, errorReply(QStringLiteral("File not found")), 404);
    });

    // Upload into a section: the first file part is stored under its name.
    // Its credentials are checked before the body is read, and the file
    // goes to disk as it arrives, under a name of its own until it is whole.
    const QString partialDir = mediaDir + QStringLiteral("/.partial");
    QDir(partialDir).removeRecursively(); // what an earlier run left unfinished
    QDir().mkpath(partialDir);
    server.Post(R"(/imagecache/([0-9A-Za-z]+)/([0-9A-Za-z_-]+)/)",
                [mediaDir, partialDir, allowed](const httplib::Request &req, httplib::Response &res,
                                                const httplib::ContentReader &reader) {
        if (!allowed(req, res)) {
            readBody(req, reader, res);
            return;
        }
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString section = QString::fromStdString(req.matches[2]);
        if (!req.is_multipart_form_data()) {
            readBody(req, reader, res);
            replyJson(res, errorReply(QStringLiteral("No file in the upload")));
            return;
        }
        bool found = false;   // a part with a file name came
        bool writing = false; // the part that comes now is that one
        bool failed = false;
        QString name;
        QDir().mkpath(partialDir); // the media folder may have been emptied meanwhile
        QTemporaryFile file(partialDir + QStringLiteral("/upload-XXXXXX"));
        QCryptographicHash digest(QCryptographicHash::Md5);
        const bool whole = readMultipartBody(
            reader, res,
            [&](const httplib::MultipartFormData &part) {
                writing = !found && !part.filename.empty();
                if (writing) {
                    partSeen(part);
                    found = true;
                    name = safeFileName(part.filename);
                    writing = !name.isEmpty();
                    failed = writing && !file.open();
                }
                return true;
            },
            [&](const char *data, size_t length) {
                if (writing && !failed) {
                    digest.addData(data, int(length));
                    failed = file.write(data, qint64(length)) != qint64(length);
                }
                return true;
            });
        if (!whole) {
            replyJson(res, errorReply(QStringLiteral("The upload could not be read")), 400);
            return;
        }
        if (!found) {
            replyJson(res, errorReply(QStringLiteral("No file in the upload")));
            return;
        }
        if (name.isEmpty()) {
            replyJson(res, errorReply(QStringLiteral("Invalid file name")));
            return;
        }
        if (failed || !file.flush()) {
            replyJson(res, errorReply(QStringLiteral("Could not store the file")));
            return;
        }
        const QString dir = mediaDir + QLatin1Char('/') + folder + QLatin1Char('/') + section + QStringLiteral("/source");
        std::unique_lock<std::mutex> lock(g_uploadMutex);
        QDir().mkpath(dir);
        // An existing file is never replaced: the same content is the same
        // file, other content takes a name of its own.
        const QFileInfo info(name);
        const QString md5 = QString::fromLatin1(digest.result().toHex());
        QString stored = name;
        bool present = false;
        for (int n = 1; QFile::exists(dir + QLatin1Char('/') + stored); ++n) {
            if (md5Of(dir + QLatin1Char('/') + stored) == md5) {
                present = true;
                break;
            }
            stored = info.completeBaseName() + QLatin1Char('-') + QString::number(n)
                     + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
        }
        if (!present) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
            if (!file.rename(dir + QLatin1Char('/') + stored)) {
                replyJson(res, errorReply(QStringLiteral("Could not store the file")));
                return;
            }
            file.setAutoRemove(false);
        }
        // The name is taken: the small copy is made without holding others'
        // uploads. A product picture comes with it, which the lists show.
        lock.unlock();
        if (section == QLatin1String("products"))
            makeSmallCopy(mediaDir + QLatin1Char('/') + folder + QLatin1Char('/') + section, stored, partialDir);
        replyJson(res, QJsonObject{{"result", "success"},
                                   {"success", QJsonObject{{"filename", QStringLiteral("ravel://") + section
                                                                            + QStringLiteral("/source/") + stored}}}});
    });

    // Whether a section already holds a file with this content.
    server.Get(R"(/fileexists/([0-9A-Za-z]+)/([^/]+)/([0-9a-fA-F]{32})/([0-9]+)/([^/]+))",
               [mediaDir, allowed](const httplib::Request &req, httplib::Response &res) {
        if (!allowed(req, res))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString section = QString::fromStdString(req.matches[2]);
        const QString digest = QString::fromStdString(req.matches[3]).toLower();
        const qint64 size = QString::fromStdString(req.matches[4]).toLongLong();
        const QString root = mediaDir + QLatin1Char('/') + folder;
        if (safeRelative(section)) {
            const QString sectionDir = root + QLatin1Char('/') + section;
            QDirIterator it(sectionDir, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Small copies are the server's own, never an upload.
                if (QDir(sectionDir).relativeFilePath(path).startsWith(QLatin1String("small/")))
                    continue;
                if (QFileInfo(path).size() == size && md5Of(path) == digest) {
                    replyJson(res, QJsonObject{{"result", "success"},
                                               {"success", QJsonObject{{"filename", QStringLiteral("ravel://")
                                                                                        + QDir(root).relativeFilePath(path)}}}});
                    return;
                }
            }
        }
        replyJson(res, errorReply(QStringLiteral("File not found")));
    });

    // The newest release for the desktop program.
    server.Get("/version/windows", [updatesDir](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject release = readRelease(updatesDir);
        replyJson(res, QJsonObject{{"result", "success"},
                                   {"latestversion", release.value("latestversion").toString(QStringLiteral("0.0.0"))},
                                   {"updateurl", baseUrl(req) + QStringLiteral("download/windows/latest")},
                                   {"changelog", release.value("changelog").toString()}});
    });

    server.Get(R"(/download/windows/latest(\.sig)?)", [updatesDir](const httplib::Request &req, httplib::Response &res) {
        const QString file = readRelease(updatesDir).value("file").toString();
        const bool signature = req.matches[1].length() > 0;
        if (file.isEmpty() || !safeRelative(file)
            || !sendFile(res, updatesDir + QLatin1Char('/') + file + (signature ? QStringLiteral(".sig") : QString())))
            replyJson(res, errorReply(QStringLiteral("No installer available")), 404);
    });
}

} // namespace devserver
