#pragma once
// Pictures made for tests that attack a decoder: small files whose headers
// claim a size they do not hold, and the peak memory a process reached.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace CraftedPictures {

// A picture full of detail, so that its encoding is not trivially small.
QImage noise(int width, int height);

// `picture` encoded in `format` ("jpg", "png").
QByteArray encoded(const QImage &picture, const char *format);

// A small JPEG whose frame header (SOF0) claims width x height.
QByteArray jpegClaiming(int width, int height);

// A small PNG whose header (IHDR) claims width x height, its checksum good.
QByteArray pngClaiming(int width, int height);

// A PNG of one colour, width x height, interlaced (Adam7): a decoder reads
// it whole whatever size it is asked for.
QByteArray interlacedPng(int width, int height);

// A picture like a photo: smooth light and shade with fine detail, so that
// it encodes to the size a camera's file has.
QImage photo(int width, int height);

// `picture` as a progressive JPEG.
QByteArray progressiveJpeg(const QImage &picture);

// A small progressive JPEG whose frame header (SOF2) claims width x height.
QByteArray progressiveJpegClaiming(int width, int height);

// A progressive JPEG claiming width x height followed by `scans` scans
// without data, each of which a decoder runs over the whole picture.
QByteArray jpegWithEmptyScans(int width, int height, int scans);

// A PNG of one colour (every byte 0), width x height at `depth` bits of the
// colour type `colour` (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6
// RGBA), its data deflated row by row; `textBytes` > 0 adds a plain text
// chunk of that size first.
QByteArray plainPng(int width, int height, int depth, int colour, qint64 textBytes = 0);

// plainPng() of 8-bit RGB with `chunks` compressed text chunks (zTXt) after
// its header, each a few KB that inflate to `inflated` bytes of text.
QByteArray pngWithCompressedText(int width, int height, int chunks, qint64 inflated);

// An icon file (ICO) of the images `pngs`, whose directory claims 256 x 256
// for each.
QByteArray iconHolding(const QByteArray &png);
QByteArray iconHolding(const QList<QByteArray> &pngs);

// The peak resident memory of a process in kB (VmHWM; 0: this one), 0
// when unknown.
qint64 peakMemoryKb(qint64 pid = 0);

// Whether peak memory measures the program's own use: not in a sanitizer
// build, whose allocator holds freed blocks back and adds shadow memory.
bool peaksMeasureTheProgram();

// Writes (once) into `dir` the picture a store might meet, by name:
// "huge.jpg" (progressive, claiming 60,000 x 60,000), "photo24.jpg" (a
// 6000 x 4000 progressive photo), "photo12.jpg" (4000 x 3000 baseline),
// "photo12p.jpg" (4000 x 3000 progressive). Its path, empty on failure.
QString storePicture(const QString &dir, const QString &name);

// Resets this process's peak resident memory to what is resident now;
// false when it cannot.
bool resetPeakMemory();

// This process's resident memory in kB (VmRSS), 0 when unknown.
qint64 residentMemoryKb();

} // namespace CraftedPictures
