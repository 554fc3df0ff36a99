/*
 * Turns bytes and elapsed time into a speed text with a unit chosen by powers of 1024.
 */
#include "transferspeed.h"

#include <QtGlobal>

QString transferSpeedText(qint64 bytes, qint64 elapsedMs)
{
    double speed = double(bytes) * 1000.0 / double(qMax<qint64>(elapsedMs, 1));
    QString unit = QStringLiteral("bytes/sec");
    // 3145728 bytes in 2000 ms are 1572864 per second: "1.5 MB/s".
    if (speed >= 1048576) {
        speed /= 1048576;
        unit = QStringLiteral("MB/s");
    } else if (speed >= 1024) {
        speed /= 1024;
        unit = QStringLiteral("kB/s");
    }
    return QStringLiteral("%1 %2").arg(speed, 3, 'f', 1).arg(unit);
}
