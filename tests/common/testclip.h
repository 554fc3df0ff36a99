#pragma once
// A short test-pattern video made by the system's ffmpeg.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace TestClip {

inline QString ffmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

// Writes a 64 x 48 clip of `seconds` to `path`; false when ffmpeg is missing or fails.
inline bool make(const QString &path, const QString &seconds = QStringLiteral("1"))
{
    const QString program = ffmpeg();
    if (program.isEmpty())
        return false;
    QProcess p;
    p.start(program, {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", seconds,
                      "-pix_fmt", "yuv420p", path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace TestClip
