#pragma once
// The reply dumps of the two synchronisation paths ("newsyncdump.txt",
// "syncdump.txt" in the working directory): each reply replaces the file's
// content; the file is readable by its owner only and carries no secrets.

#include <QByteArray>
#include <QString>

class QJsonDocument;

namespace ReplyDump {

// Writes `body` to `fileName`. A JSON body holding secret keys is written
// with their values masked; `parsed` (optional) is the body already parsed.
// Returns false when the file cannot be written.
bool write(const QString &fileName, const QByteArray &body, const QJsonDocument *parsed = nullptr);

} // namespace ReplyDump
