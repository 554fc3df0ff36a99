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

// Free text (an address, a reply dump, a row value) with the values of
// "auth=" and "partnerid=" left out and any "AuthorizationTicket" value
// masked.
QString redactedText(const QString &text);

inline const char *mask = "********";

} // namespace LogSafe
