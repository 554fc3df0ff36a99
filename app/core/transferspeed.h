#pragma once

#include <QString>

// The speed of a transfer as the interface shows it: bytes × 1000 ÷ the
// milliseconds since it began, "%1 %2" with one decimal right-aligned in at
// least 3 characters and the unit "bytes/sec", "kB/s" or "MB/s". Under one
// millisecond counts as one.
QString transferSpeedText(qint64 bytes, qint64 elapsedMs);
