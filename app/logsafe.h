#pragma once
// The one way secrets are kept out of the debug log and the reply dumps.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace LogSafe {

// True for keys whose values are secrets (passwords, client secrets, tokens).
bool isSecretKey(const QString &key);

// A copy of the object with every secret value (at any depth) replaced.
QJsonObject redacted(const QJsonObject &object);

// A JSON text (object) with its secrets replaced; text that is not a JSON
// object is returned unchanged unless it looks like a form body, whose
// secret fields are replaced too.
QByteArray redacted(const QByteArray &body);

// An address with any user info and secret query items removed.
QString redacted(const QUrl &url);

inline const char *mask = "********";

} // namespace LogSafe

namespace LogSafe {

// Free text (a row dump, a statement, an address) with the token of every
// catalogue image address in it masked.
QString redactedText(const QString &text);

} // namespace LogSafe
