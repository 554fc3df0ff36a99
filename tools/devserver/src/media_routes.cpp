#include "media_routes.h"

#include "connections.h"
#include "picturecost.h"

#include <httplib.h>

#include <QBuffer>
#include <QColorSpace>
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
#include <QScopeGuard>
#include <QUrl>
#include <QtEndian>

#include <condition_variable>
#include <memory>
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

// Every answer of these routes is taken as the type it names, never sniffed.
void noSniff(httplib::Response &res)
{
    res.set_header("X-Content-Type-Options", "nosniff");
}

void replyJson(httplib::Response &res, const QJsonObject &object, int status = 200)
{
    res.status = status;
    noSniff(res);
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

// The file is read a piece at a time as the connection takes it: a large
// file is never held in memory.
bool sendFile(httplib::Response &res, const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return false;
    noSniff(res);
    res.set_content_provider(size_t(file->size()), contentTypeOf(path),
                             [file](size_t offset, size_t length, httplib::DataSink &sink) {
                                 if (!file->seek(qint64(offset)))
                                     return false;
                                 const QByteArray piece = file->read(qMin<qint64>(qint64(length), 256 * 1024));
                                 if (piece.isEmpty())
                                     return false;
                                 return sink.write(piece.constData(), size_t(piece.size()));
                             });
    return true;
}

// The users' media folders below `mediaDir`, `own` first, the others in name
// order (the folder of unfinished uploads is hidden and never one).
QStringList mediaFolders(const QString &mediaDir, const QString &own)
{
    QStringList folders{own};
    const QStringList all = QDir(mediaDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : all) {
        if (f != own && !f.startsWith(QLatin1Char('.')))
            folders << f;
    }
    return folders;
}

// The section a relative media path lies in (its first segment).
QString sectionOfPath(const QString &rel)
{
    return rel.section(QLatin1Char('/'), 0, 0);
}

// The file an address's folder serves at `rel`, in a section the sender
// reads: that folder's, else the first other folder's; empty when none.
QString sharedFile(const QString &mediaDir, const QString &folder, const QString &rel, const SectionReads &reads)
{
    if (!safeRelative(rel) || (reads && !reads(sectionOfPath(rel))))
        return QString();
    const QStringList folders = mediaFolders(mediaDir, folder);
    for (int i = 0; i < folders.size(); ++i) {
        const QString path = mediaDir + QLatin1Char('/') + folders.at(i) + QLatin1Char('/') + rel;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// The longest side of a picture's small copy.
constexpr int kSmallEdge = 200;

// Decodes of small copies at once: together they take at most kDecodeBudget
// bytes, and one that takes more than kLargeDecode runs alone among the large
// ones, so the server's decoding stays within its budget whatever arrives.
constexpr qint64 kDecodeBudget = 448ll * 1000 * 1000;
constexpr qint64 kLargeDecode = 64ll * 1000 * 1000;

class DecodeBudget
{
public:
    void acquire(qint64 bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool large = bytes > kLargeDecode;
        ++m_waiting;
        m_changed.wait(lock, [&] {
            if (large && m_large)
                return false;
            return m_inUse == 0 || m_inUse + bytes <= kDecodeBudget;
        });
        --m_waiting;
        m_inUse += bytes;
        m_large = m_large || large;
    }

    void release(qint64 bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inUse -= bytes;
            if (bytes > kLargeDecode)
                m_large = false;
        }
        m_changed.notify_all();
    }

    int waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    qint64 m_inUse = 0;
    bool m_large = false;
};

DecodeBudget g_decodeBudget;

// A PNG with its critical chunks alone (header, palette, image data, end):
// the writer adds ancillary ones (the resolution) of its own.
QByteArray criticalChunks(const QByteArray &png)
{
    constexpr int kSignature = 8;
    if (png.size() < kSignature)
        return QByteArray();
    QByteArray out = png.left(kSignature);
    for (int at = kSignature; at + 12 <= png.size();) {
        const qint64 length = qFromBigEndian<quint32>(png.constData() + at);
        const qint64 whole = length + 12;
        if (whole > png.size() - at)
            return QByteArray();
        // ancillary chunks name themselves with a small first letter
        if (!(png.at(at + 4) & 0x20))
            out += png.mid(at, int(whole));
        at += int(whole);
    }
    return out;
}

// The small copy of a product picture, beside its folder "source" in
// "small" under the same name, as the product lists read it: the picture
// scaled to fit kSmallEdge (never enlarged), in its own format, its pixels
// alone (no text, profile or other ancillary chunk of the source). Only a JPEG
// or PNG that its headers show cheap enough to decode (judgePicture) is
// read, from its headers on, at the reduced size and within the decoding
// budget; any other file has none. One made already is kept.
void makeSmallCopy(const QString &sectionDir, const QString &name, const QString &partialDir)
{
    const QString source = sectionDir + QStringLiteral("/source/") + name;
    const QString small = sectionDir + QStringLiteral("/small/") + name;
    if (QFileInfo::exists(small))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const PictureCost cost = judgePicture(in, kSmallEdge);
    if (cost.format.isEmpty())
        return;
    if (!cost.refusal.isEmpty()) {
        qInfo("no small copy of %s: %s", qPrintable(name), qPrintable(cost.refusal));
        return;
    }
    // The reader keeps what the headers hold as it reads them.
    g_decodeBudget.acquire(cost.decodeBytes);
    const auto released = qScopeGuard([&] { g_decodeBudget.release(cost.decodeBytes); });
    // That format's reader alone, whatever the content or name says.
    QImageReader reader(&in, cost.format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (reader.size() != cost.size)
        return;
    const QSize size = cost.size;
    if (size.width() > kSmallEdge || size.height() > kSmallEdge) {
        const QSize fit = size.scaled(kSmallEdge, kSmallEdge, Qt::KeepAspectRatio);
        reader.setScaledSize(QSize(qMax(1, fit.width()), qMax(1, fit.height())));
    }
    pictureDecoding(name);
    QImage picture = reader.read();
    if (picture.isNull())
        return;
    // Its pixels alone, in sRGB: none of the source's text or profiles
    // goes into the copy that every list row decodes.
    if (picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace(QColorSpace::SRgb))
        picture.convertToColorSpace(QColorSpace::SRgb);
    picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QImage pixels(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                        picture.format());
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, cost.format);
        if (!writer.write(pixels))
            return;
    }
    if (cost.format == "png")
        encoded = criticalChunks(encoded);
    QDir().mkpath(sectionDir + QStringLiteral("/small"));
    // Written whole under a name of its own, then put in place.
    QTemporaryFile file(partialDir + QStringLiteral("/small-XXXXXX"));
    if (!file.open())
        return;
    if (encoded.isEmpty() || file.write(encoded) != encoded.size() || !file.flush())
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

int picturesWaitingToDecode()
{
    return g_decodeBudget.waiting();
}

void registerMediaRoutes(httplib::Server &server, const QString &storeDir, const Authorise &authorise,
                         const MediaReader &reader)
{
    auto allowed = [authorise](const httplib::Request &req, httplib::Response &res) {
        if (!authorise || authorise(req, res))
            return true;
        noSniff(res);
        return false;
    };
    // What the sender of a request that reads media may read (all without a
    // reader); false when the request is refused.
    auto readable = [allowed, reader](const httplib::Request &req, httplib::Response &res, SectionReads *reads) {
        if (!reader)
            return allowed(req, res);
        if (reader(req, res, reads))
            return true;
        noSniff(res);
        return false;
    };
    const QString mediaDir = QDir(storeDir).absoluteFilePath(QStringLiteral("media"));
    const QString updatesDir = QDir(storeDir).absoluteFilePath(QStringLiteral("updates"));
    QDir().mkpath(mediaDir);

    // The list of the media files in the sections the sender reads, the
    // named folder's first, each under this folder's address.
    server.Get(R"(/imagecache/([0-9A-Za-z]+)/)", [mediaDir, readable](const httplib::Request &req, httplib::Response &res) {
        SectionReads reads;
        if (!readable(req, res, &reads))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString prefix = baseUrl(req) + QStringLiteral("imagecache/") + folder + QLatin1Char('/');
        QJsonObject list;
        const QStringList folders = mediaFolders(mediaDir, folder);
        for (int i = 0; i < folders.size(); ++i) {
            const QString root = mediaDir + QLatin1Char('/') + folders.at(i);
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString rel = QDir(root).relativeFilePath(path);
                const QString name = QStringLiteral("ravel://") + rel;
                if (!safeRelative(rel) || list.contains(name) || (reads && !reads(sectionOfPath(rel))))
                    continue;
                list.insert(name, QJsonObject{{"url", prefix + encodedPath(rel)},
                                              {"filesize", double(QFileInfo(path).size())},
                                              {"filehash", md5Of(path)}});
            }
        }
        replyJson(res, list);
    });

    // One media file.
    server.Get(R"(/imagecache/([0-9A-Za-z]+)/(.+))", [mediaDir, readable](const httplib::Request &req, httplib::Response &res) {
        SectionReads reads;
        if (!readable(req, res, &reads))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString rel = QString::fromStdString(req.matches[2]);
        const QString path = sharedFile(mediaDir, folder, rel, reads);
        if (path.isEmpty() || !sendFile(res, path))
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
        const QString sectionDir = mediaDir + QLatin1Char('/') + folder + QLatin1Char('/') + section;
        const QString dir = sectionDir + QStringLiteral("/source");
        std::unique_lock<std::mutex> lock(g_uploadMutex);
        QDir().mkpath(dir);
        // An existing file is never replaced: the same content is the same
        // file, other content takes a name of its own. Names are the store's:
        // another user's folder holding the name takes it too.
        const QFileInfo info(name);
        const QString md5 = QString::fromLatin1(digest.result().toHex());
        const QStringList folders = mediaFolders(mediaDir, folder);
        QString stored = name;
        QString presentIn; // the section folder that holds this content already
        for (int n = 1; presentIn.isEmpty(); ++n) {
            bool taken = false;
            for (const QString &f : folders) {
                const QString other = mediaDir + QLatin1Char('/') + f + QLatin1Char('/') + section;
                const QString path = other + QStringLiteral("/source/") + stored;
                if (!QFileInfo(path).isFile())
                    continue;
                taken = true;
                if (md5Of(path) == md5) {
                    presentIn = other;
                    break;
                }
            }
            if (!taken || !presentIn.isEmpty())
                break;
            stored = info.completeBaseName() + QLatin1Char('-') + QString::number(n)
                     + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
        }
        const bool present = !presentIn.isEmpty();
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
            makeSmallCopy(present ? presentIn : sectionDir, stored, partialDir);
        replyJson(res, QJsonObject{{"result", "success"},
                                   {"success", QJsonObject{{"filename", QStringLiteral("ravel://") + section
                                                                            + QStringLiteral("/source/") + stored}}}});
    });

    // Whether a section already holds a file with this content.
    server.Get(R"(/fileexists/([0-9A-Za-z]+)/([^/]+)/([0-9a-fA-F]{32})/([0-9]+)/([^/]+))",
               [mediaDir, readable](const httplib::Request &req, httplib::Response &res) {
        SectionReads reads;
        if (!readable(req, res, &reads))
            return;
        const QString folder = QString::fromStdString(req.matches[1]);
        const QString section = QString::fromStdString(req.matches[2]);
        const QString digest = QString::fromStdString(req.matches[3]).toLower();
        const qint64 size = QString::fromStdString(req.matches[4]).toLongLong();
        if (safeRelative(section) && (!reads || reads(section))) {
            const QStringList folders = mediaFolders(mediaDir, folder);
            for (int i = 0; i < folders.size(); ++i) {
                const QString root = mediaDir + QLatin1Char('/') + folders.at(i);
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
