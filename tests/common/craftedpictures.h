#pragma once
// Pictures made for tests that attack a decoder: small files whose headers
// claim a size they do not hold, and the peak memory a process reached.

#include <QByteArray>
#include <QImage>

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

// The peak resident memory of a process in kB (VmHWM; 0: this one), 0
// when unknown.
qint64 peakMemoryKb(qint64 pid = 0);

} // namespace CraftedPictures
