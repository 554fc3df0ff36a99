#pragma once
// The one way the program shows a picture file: judged from its headers
// first (every image a container holds, and what its reader inflates
// beside them), by the reader its content names, whatever its file name,
// decoded at the size it is shown (never larger than kShownBound on its
// long edge), one costly decode at a time and all at once within a
// budget, off the UI thread. A picture
// over kMaxPixels or whose file is implausibly small for the pixels it
// claims is never decoded: a plain placeholder shows instead.
//
// QML: `source: Pictures.address(x)` (com.merovant.ravel) turns a local
// "file:" or a server ("http:", "https:") address into
// "image://ravel/<hex of the address>"; other addresses pass unchanged. A
// server picture is shown from the media folder's copy when there is one,
// else fetched (through the disk cache) into a file first.

#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QQmlEngine;
class QUrl;

namespace PictureGate {

// The largest picture shown (the server's small-copy bound, 50 MP).
constexpr qint64 kMaxPixels = 50 * 1000 * 1000;
// A decode costing more than this waits for any other such decode.
constexpr qint64 kLargeDecodeBytes = 64ll * 1024 * 1024;
// Nothing decodes above this cost, and the decodes running at once cost no
// more than this together (the gate's budget).
constexpr qint64 kMaxDecodeBytes = 400ll * 1024 * 1024;
// The long edge a picture decodes at when its element asks no size.
constexpr int kShownBound = 2560;
// How far into a JPEG its frame header and first scan are looked for; a
// file that holds none before this is refused.
constexpr qint64 kFrameSearchBytes = 16ll * 1024 * 1024;
// What a PNG's chunks beside its pixels (text, colour profiles) hold in
// all once inflated, which its reader keeps several times over: a file
// holding more is refused. The compressed ones are inflated a piece at a
// time into a small buffer to count them, stopping at this bound.
constexpr qint64 kMaxPngTextBytes = 8ll * 1000 * 1000;
// Chunks of a PNG beside its picture data, and images of an icon file,
// that are read; a file of more is refused.
constexpr int kMaxPngChunks = 1000;
constexpr int kMaxIconImages = 256;

// A server picture whose fetch brings less than kSteadyBytesPerSecond for
// the stall bound ends as an error (and is fetched again when it is shown
// again). A fetch that brings less for a tenth of the bound no longer
// holds back the others waiting for the same server.
constexpr int kStallMs = 30000;
constexpr qint64 kSteadyBytesPerSecond = 1024;
// Fetches running at once per server, and connections a manager opens to
// one; the fetches that have gone quiet move to further managers, up to
// kManagers of them.
constexpr int kLivePerHost = 6;
constexpr int kConnectionsPerHost = 6;
constexpr int kManagers = 4;
// What a fetch holds unread; what the fetches' temporary files hold
// together (one file holds no more than kMaxDecodeBytes).
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr qint64 kMaxHeldBytes = 2 * kMaxDecodeBytes;

struct Judgement {
    QByteArray format;     // the reader that decodes it
    QSize size;            // the size that reader decodes, from the headers
    bool progressive = false;
    bool allCoefficients = false; // the decoder keeps every coefficient
    int components = 0;    // JPEG components, 0 when unknown
    qint64 cost = 0;       // bytes the decode needs
    QString refusal;       // why it is not decoded; empty: decode it
};

// Judges the picture in `path` for a decode at `shown` (invalid: any size).
Judgement judge(const QString &path, const QSize &shown);

// The picture in `path` decoded at no more than `requested` (invalid: the
// shown bound), or a plain placeholder when it is refused or unreadable.
// `refused` tells which.
QImage load(const QString &path, const QSize &requested, bool *refused = nullptr);

// Decodes asked of the gate that have not ended (waiting or running).
int decodesInFlight();

// The local file an "image://ravel/" id names; empty when it names none.
QString pathOfId(const QString &id);

// The address an "image://ravel/" id names (a "file:", "http:" or "https:"
// one); empty when it names none.
QString addressOfId(const QString &id);

// Whether the gate shows `address` (a local file or a server address).
bool isShown(const QString &address);

// The size a picture was stored at, read from its headers alone (its
// orientation applied; an icon's, of the image its reader decodes): a local "file:" address, a "ravel://" reference, an
// "image://ravel/" address or a server address with a copy in the media
// folder or in the pictures' disk cache. Invalid when it cannot be read;
// `why` then says why, as the user is told.
QSize storedSize(const QString &source, QString *why = nullptr);

// The stall bound in ms (kStallMs unless set; tests set a shorter one).
void setStallBound(int ms);
int stallBound();

// What the gate takes from the layers above it: set once at start-up,
// before any picture shows.
struct Services {
    // A new manager in the calling thread that stores what it loads in the
    // pictures' disk cache (unset: a plain one).
    std::function<QNetworkAccessManager *()> manager;
    // The disk cache's copy of a server picture, or null (the caller
    // deletes it).
    std::function<QIODevice *(const QUrl &)> cached;
    // The address of the server's small copy of a picture (unset: the
    // picture itself).
    std::function<QVariant(const QVariant &)> small;
};
void setServices(const Services &services);

// The provider id of the address `image://ravel/<id>` for a local file.
QString idOf(const QString &fileAddress);

// Adds the "ravel" image provider to `engine`.
void install(QQmlEngine *engine);

// The QML singleton "Pictures"; installs the provider in its engine.
class Addresses : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString address(const QVariant &source) const;
    // address() of the server's small copy of a picture, for a list, card or
    // row that shows it no larger than the small copy.
    Q_INVOKABLE QString small(const QVariant &source) const;
    // {width, height} of storedSize(); with "message", the text that tells
    // the user why the size could not be read (empty for no picture).
    Q_INVOKABLE QVariantMap sizeOf(const QVariant &source) const;
};

void registerQml(const char *uri);

class Provider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

} // namespace PictureGate
