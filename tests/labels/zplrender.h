/*
 * Writes a ZPL job to a file, runs render.js on it under Node.js and reads the printed output as
 * the label count; available() is a separate check for node and the npm package, which labels()
 * does not repeat.
 */
#pragma once
// Renders a ZPL job with the npm renderer (tests/labels/zplcheck); the
// number of labels, or -1 when the renderer refused the job.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace ZplRender {

inline QString script() { return QStringLiteral(RAVEL_SOURCE_DIR "/tests/labels/zplcheck/render.js"); }

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
           && QDir(QStringLiteral(RAVEL_SOURCE_DIR "/tests/labels/zplcheck/node_modules/zpl-renderer-js")).exists();
}

inline int labels(const QByteArray &job, const QString &workDir, QString *error = nullptr, const QString &pngPrefix = QString())
{
    const QString path = workDir + QStringLiteral("/job.zpl");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(job);
    f.close();
    QProcess node;
    node.start(QStringLiteral("node"), {script(), path, pngPrefix});
    // False after two minutes or when node could not be started. Both return before *error is
    // filled, so the caller's string keeps its old content.
    if (!node.waitForFinished(120000))
        return -1;
    if (error)
        *error = QString::fromUtf8(node.readAllStandardError());
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return -1;
    return QString::fromUtf8(node.readAllStandardOutput()).trimmed().toInt();
}

} // namespace ZplRender
