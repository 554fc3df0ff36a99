#pragma once
// Gzip framing of the synchronisation bodies: requests go out as one gzip
// member (RFC 1952) around zlib's raw deflate stream; gzip-encoded replies
// are inflated here, never past a fixed size.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

namespace GzipFraming {

// One gzip member holding the raw deflate stream of `data` (zlib's default level).
QByteArray gzipCompress(const QByteArray &data);
// CRC-32 of RFC 1952 (the same value as zlib's crc32()).
quint32 crc32(const QByteArray &data);

// The largest size a reply body may inflate to. A page of a clean copy of
// the demo catalogue at 100,000 products inflates to about 0.3 MB; the
// single-message clean copy of the whole catalogue to about 480 MB.
constexpr qint64 maxInflatedReply = 1024ll * 1024 * 1024;
// The largest reply of the paged requests (schema, data pages, uploads):
// far above any page of that catalogue.
constexpr qint64 maxPageReply = 64ll * 1024 * 1024;

// Inflates a gzip stream of at most `limit` bytes into *out. False with a
// message in *error when the stream is damaged, cut short or inflates past `limit`.
bool gzipInflate(const QByteArray &data, QByteArray *out, qint64 limit, QString *error);

// Asks for a gzip-encoded reply that readReply() inflates, instead of the
// network layer's own inflation, which has no size limit.
void acceptGzip(QNetworkRequest &request);

// The body of a finished reply, inflated when it came gzip-encoded to a
// request made with acceptGzip(). False with a message in *error when it
// cannot be inflated or holds more than `limit` bytes, as it came or inflated.
bool readReply(QNetworkReply *reply, QByteArray *body, QString *error, qint64 limit = maxInflatedReply);

// readReply in two steps: the body as it came, read on the reply's thread,
// and its inflation, which may run on any thread.
struct RawReply
{
    QByteArray data;
    bool gzipped = false;
};
bool takeReply(QNetworkReply *reply, RawReply *raw, QString *error, qint64 limit = maxInflatedReply);
bool inflateReply(const RawReply &raw, QByteArray *body, QString *error, qint64 limit = maxInflatedReply);

// The message for a reply body longer than `limit` bytes.
QString tooLargeText(qint64 limit);

} // namespace GzipFraming
