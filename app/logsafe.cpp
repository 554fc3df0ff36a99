/*
 * Masks secret values in JSON, form bodies, addresses and free text. For the structured kinds the
 * key decides, through isSecretKey(), while redactedText() looks for `auth=` inside catalogue
 * image addresses. Bytes are tried as JSON first, then as a form body. The functions return copies
 * and leave their input as it was.
 */
#include "logsafe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace LogSafe {

// Ignores case and matches whole names, except for the ending: "userPassword" counts,
// "password_hint" does not.
bool isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k == QLatin1String("password") || k == QLatin1String("popass") || k == QLatin1String("pass")
        || k == QLatin1String("client_secret") || k == QLatin1String("access_token")
        || k == QLatin1String("refresh_token") || k == QLatin1String("token") || k == QLatin1String("secret")
        || k == QLatin1String("auth")
        || k.endsWith(QLatin1String("password"));
}

// Declared ahead because it and redacted() call each other to reach nested objects.
static QJsonValue redactValue(const QJsonValue &v);

QJsonObject redacted(const QJsonObject &object)
{
    // A secret key's whole value gives way to the mask, even an object or array; other values are
    // searched further down.
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QString::fromLatin1(mask)) : redactValue(it.value()));
    return out;
}

static QJsonValue redactValue(const QJsonValue &v)
{
    if (v.isObject())
        return redacted(v.toObject());
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue &e : v.toArray())
            a.append(redactValue(e));
        return a;
    }
    return v;
}

QByteArray redacted(const QByteArray &body)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error == QJsonParseError::NoError && doc.isObject())
        return QJsonDocument(redacted(doc.object())).toJson(QJsonDocument::Compact);
    if (err.error == QJsonParseError::NoError && doc.isArray())
        return QJsonDocument(redactValue(doc.array()).toArray()).toJson(QJsonDocument::Compact);
    if (body.contains('=') && !body.contains('\n')) {
        QUrlQuery q(QString::fromUtf8(body));
        const auto items = q.queryItems(QUrl::FullyDecoded);
        // Rebuilding can change the encoding, so the original bytes are returned unless a field
        // was masked.
        bool changed = false;
        QUrlQuery out;
        for (const auto &item : items) {
            const bool secret = isSecretKey(item.first);
            changed |= secret;
            out.addQueryItem(item.first, secret ? QString::fromLatin1(mask) : item.second);
        }
        if (changed)
            return out.toString(QUrl::FullyEncoded).toUtf8();
    }
    return body;
}

QString redacted(const QUrl &url)
{
    QUrl u = url;
    u.setUserInfo(QString());
    if (u.hasQuery()) {
        QUrlQuery q(u);
        QUrlQuery out;
        for (const auto &item : q.queryItems(QUrl::FullyDecoded))
            out.addQueryItem(item.first, isSecretKey(item.first) ? QString::fromLatin1(mask) : item.second);
        u.setQuery(out);
    }
    return u.toString();
}

} // namespace LogSafe

#include "app/ravelhelper.h"

namespace LogSafe {

QString redactedText(const QString &text)
{
    const QString prefix = RavelHelper::catalogueImagePrefix();
    QString out = text;
    int from = 0;
    while (true) {
        const int at = out.indexOf(prefix, from);
        if (at < 0)
            break;
        // The address runs to the first character that cannot be part of it.
        int end = at + prefix.size();
        while (end < out.size() && !out.at(end).isSpace() && !QStringLiteral("\"'<>(),").contains(out.at(end)))
            ++end;
        const QString address = out.mid(at, end - at);
        QString masked = address;
        int a = 0;
        while ((a = masked.indexOf(QLatin1String("auth="), a)) >= 0) {
            // 5 is the length of "auth=", and the value runs to the next '&' or the end:
            // "auth=abc&w=2" becomes "auth=********&w=2".
            int stop = masked.indexOf(QLatin1Char('&'), a + 5);
            if (stop < 0)
                stop = masked.size();
            masked.replace(a + 5, stop - (a + 5), QString::fromLatin1(mask));
            // Steps past "auth=", or the search would find the same one forever.
            a += 5;
        }
        out.replace(at, address.size(), masked);
        // Counts the masked length, since mask and token can differ in size and shift what
        // follows.
        from = at + masked.size();
    }
    return out;
}

} // namespace LogSafe
