#pragma once
// What decoding an uploaded picture would cost, judged from its headers and
// chunk layout before any decoder sees it: the format, the size it claims,
// the memory a decode at a reduced size takes with Qt's readers (a JPEG of
// several scans, progressive or not, keeps every coefficient; a PNG other
// than 8-bit RGB(A) without interlacing is decoded whole; a PNG's text and
// profiles are kept, inflated), and whether the file's picture data can
// hold the pixels it claims at all.

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace devserver {

struct PictureCost
{
    QByteArray format;       // "jpeg", "png"; empty for anything else
    QSize size;              // as the header claims it
    qint64 decodeBytes = 0;  // peak memory of a decode to a small copy
    QString refusal;         // why it is not decoded; empty when it may be
};

// The largest picture, in pixels, that is decoded for a small copy.
constexpr qint64 kSmallCopyMaxPixels = 50 * 1000 * 1000;
// The most one decode may take.
constexpr qint64 kMaxDecodeBytes = 400ll * 1000 * 1000;
// Scans of a JPEG and chunks of a PNG beside its image data: real files
// have a handful; each costs a pass over the picture.
constexpr int kMaxJpegScans = 100;
constexpr int kMaxPngChunks = 1000;
// The largest PNG chunk other than image data (text, profiles) read.
constexpr qint64 kMaxPngChunkBytes = 1024 * 1024;
// What a PNG's chunks beside its image data (text, profiles) hold in all
// once inflated, which the reader keeps several times over and a small
// copy would carry: a file of more is not decoded. The compressed ones are
// inflated a piece at a time into a small buffer to count them, stopping
// at this bound.
constexpr qint64 kMaxPngTextBytes = 8ll * 1000 * 1000;
// Segments of a JPEG beside its scans' data (tables, Exif, profiles,
// comments), and their bytes in all: real files have a few dozen and a few
// MB, wherever they lie.
constexpr int kMaxJpegSegments = 1000;
constexpr qint64 kMaxJpegSegmentBytes = 16ll * 1000 * 1000;

// Reads `file` from its start (it is left at its start again).
PictureCost judgePicture(QIODevice &file, int smallEdge);

} // namespace devserver
