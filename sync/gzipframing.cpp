#include "gzipframing.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>

#include <zlib.h>

namespace {

void appendLittleEndian(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

namespace GzipFraming {

quint32 crc32(const QByteArray &data)
{
    // zlib's, which reads several bytes a step: the same value.
    return quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

QByteArray gzipCompress(const QByteArray &data)
{
    // The raw deflate stream at zlib's default level: the same bytes qCompress()
    // puts between its zlib header and Adler-32 trailer, and valid for empty input.
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray deflated(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(deflated.data());
    zs.avail_out = uInt(deflated.size());
    const int rc = deflate(&zs, Z_FINISH);
    const int produced = int(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return QByteArray();
    deflated.truncate(produced);

    QByteArray out;
    out.reserve(10 + deflated.size() + 8);
    static const char header[10] = {'\x1f', '\x8b', '\x08', 0, 0, 0, 0, 0, 0, '\x0b'};
    out.append(header, sizeof header);
    out.append(deflated);
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, quint32(data.size()));
    return out;
}

namespace {

// 16 added to the window bits: a gzip wrapper, whose CRC-32 and length zlib checks.
constexpr int kGzipWindow = 16 + MAX_WBITS;

// Inflates one gzip member into *out, growing it as the data comes, never
// past `limit` bytes. Returns zlib's last code (Z_STREAM_END: whole); with
// *over set when the member inflates to more than `limit`.
int inflateMember(const QByteArray &data, QByteArray *out, qint64 limit, bool *over)
{
    z_stream zs{};
    *over = false;
    if (inflateInit2(&zs, kGzipWindow) != Z_OK)
        return Z_MEM_ERROR;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    limit = qMin<qint64>(limit, std::numeric_limits<int>::max() - 4096); // what one array holds
    qint64 capacity = qMin(limit + 1, qMax<qint64>(65536, qint64(data.size()) * 4));
    out->resize(int(capacity));
    qint64 size = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (size == capacity) {
            if (capacity > limit) {
                *over = true;
                break;
            }
            capacity = qMin(limit + 1, capacity * 2);
            out->resize(int(capacity));
        }
        zs.next_out = reinterpret_cast<Bytef *>(out->data() + size);
        zs.avail_out = uInt(capacity - size);
        rc = inflate(&zs, Z_NO_FLUSH);
        size = capacity - zs.avail_out;
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            rc = Z_BUF_ERROR; // the input ended before the stream did
    }
    inflateEnd(&zs);
    if (size > limit)
        *over = true;
    out->resize(int(qMin(size, limit)));
    return rc;
}

// The inflated size of one gzip member, counted without keeping the output;
// stops once it passes `limit`. Returns zlib's last code (Z_STREAM_END: whole).
int measureMember(const QByteArray &data, qint64 limit, qint64 *size)
{
    z_stream zs{};
    *size = 0;
    if (inflateInit2(&zs, kGzipWindow) != Z_OK)
        return Z_MEM_ERROR;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    char scratch[65536];
    int rc = Z_OK;
    while (rc == Z_OK && *size <= limit) {
        zs.next_out = reinterpret_cast<Bytef *>(scratch);
        zs.avail_out = sizeof scratch;
        rc = inflate(&zs, Z_NO_FLUSH);
        *size += qint64(sizeof scratch - zs.avail_out);
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            rc = Z_BUF_ERROR; // the input ended before the stream did
    }
    inflateEnd(&zs);
    return rc;
}

// Inflates one gzip member into exactly `size` bytes at `target`.
bool inflateExactly(const QByteArray &data, char *target, qint64 size)
{
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(target);
    zs.avail_out = uInt(size);
    const int rc = inflate(&zs, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && zs.avail_out == 0;
    inflateEnd(&zs);
    return whole;
}

} // namespace

bool gzipInflate(const QByteArray &data, QByteArray *out, qint64 limit, QString *error)
{
    out->clear();
    // A body that inflates to a few megabytes at most (every page) is
    // inflated in one pass. A larger one is measured first, so that a body
    // past the limit is refused before it is allocated, and a body within it
    // is allocated once.
    constexpr qint64 onePass = 16ll * 1024 * 1024;
    bool over = false;
    int rc = inflateMember(data, out, qMin(limit, onePass), &over);
    if (over && limit > onePass) {
        out->clear();
        qint64 size = 0;
        rc = measureMember(data, limit, &size);
        over = size > limit;
        if (!over && rc == Z_STREAM_END && size > 0) {
            out->resize(int(size));
            if (!inflateExactly(data, out->data(), size))
                rc = Z_DATA_ERROR;
        }
    }
    if (over) {
        out->clear();
        *error = QStringLiteral("the reply inflates to more than %1 bytes").arg(limit);
        return false;
    }
    if (rc != Z_STREAM_END) {
        out->clear();
        *error = QStringLiteral("the reply's gzip body is damaged or incomplete");
        return false;
    }
    return true;
}

void acceptGzip(QNetworkRequest &request)
{
    // With the header set by the caller, the network layer leaves the body as it came.
    request.setRawHeader("Accept-Encoding", "gzip");
}

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("the reply is larger than %1 bytes").arg(limit);
}

bool takeReply(QNetworkReply *reply, RawReply *raw, QString *error, qint64 limit)
{
    if (reply->bytesAvailable() > limit) {
        *error = tooLargeText(limit);
        return false;
    }
    raw->data = reply->readAll();
    // Without acceptGzip() on its request the network layer has inflated the
    // body already (and still reports the header).
    const bool ours = !reply->request().rawHeader("Accept-Encoding").isEmpty();
    raw->gzipped = ours && reply->rawHeader("Content-Encoding").trimmed().toLower() == "gzip";
    return true;
}

bool inflateReply(const RawReply &raw, QByteArray *body, QString *error, qint64 limit)
{
    if (!raw.gzipped) {
        *body = raw.data;
        return true;
    }
    return gzipInflate(raw.data, body, limit, error);
}

bool readReply(QNetworkReply *reply, QByteArray *body, QString *error, qint64 limit)
{
    RawReply raw;
    return takeReply(reply, &raw, error, limit) && inflateReply(raw, body, error, limit);
}

} // namespace GzipFraming
