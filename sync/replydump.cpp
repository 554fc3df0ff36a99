#include "replydump.h"

#include "app/core/logsafe.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace {

// Past this size an earlier dump is not truncated in place: freeing the
// pages of a whole database's reply holds the thread for a third of a
// second. It is unlinked while open and closed on a worker, which frees them.
constexpr qint64 kLargeDump = 1024 * 1024;

void dropLarge(const QString &fileName)
{
    if (QFileInfo(fileName).size() <= kLargeDump)
        return;
    std::FILE *old = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!old)
        return;
    if (!QFile::remove(fileName)) {
        std::fclose(old);
        return;
    }
    QtConcurrent::run([old] { std::fclose(old); });
}

bool containsSecret(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (LogSafe::isSecretKey(it.key()) || containsSecret(it.value()))
                return true;
        }
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            if ((v.isObject() || v.isArray()) && containsSecret(v))
                return true;
        }
    }
    return false;
}

} // namespace

namespace ReplyDump {

bool write(const QString &fileName, const QByteArray &body, const QJsonDocument *parsed)
{
    QJsonDocument own;
    if (!parsed) {
        QJsonParseError error;
        own = QJsonDocument::fromJson(body, &error);
        parsed = &own;
    }
    dropLarge(fileName);
    QFile file(fileName);
    // Owner-only before anything goes into it.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (parsed->isObject() && containsSecret(parsed->object()))
        return file.write(QJsonDocument(LogSafe::redacted(parsed->object())).toJson(QJsonDocument::Indented)) >= 0;
    if (parsed->isArray() && containsSecret(parsed->array()))
        return file.write(LogSafe::redacted(body)) >= 0;
    return file.write(body) == body.size();
}

} // namespace ReplyDump
