#include "craftedpictures.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace CraftedPictures {

QImage noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return picture;
}

QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return data;
}

QByteArray jpegClaiming(int width, int height)
{
    QByteArray data = encoded(noise(16, 16), "jpg");
    const int sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return QByteArray();
    // Marker, length (2), precision (1), then height and width (2 each).
    qToBigEndian<quint16>(quint16(height), data.data() + sof + 5);
    qToBigEndian<quint16>(quint16(width), data.data() + sof + 7);
    return data;
}

namespace {
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}
} // namespace

QByteArray pngClaiming(int width, int height)
{
    QByteArray data = encoded(noise(16, 16), "png");
    // Signature (8), then the IHDR chunk: length (4), type (4), width and
    // height (4 each) and five bytes more, then the CRC of type and data.
    qToBigEndian<quint32>(quint32(width), data.data() + 16);
    qToBigEndian<quint32>(quint32(height), data.data() + 20);
    qToBigEndian<quint32>(crc32(data.mid(12, 17)), data.data() + 29);
    return data;
}

qint64 peakMemoryKb(qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace CraftedPictures
