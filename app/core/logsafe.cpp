/*
 * Masks secrets in whatever is about to be logged: a JSON object, a raw body, an address or free
 * text. The structured forms share one key test, isSecretKey, and put the same mask in place of
 * the value. Free text has no keys to walk, so redactedText works by patterns instead. The input
 * is left alone and the caller gets a copy.
 */
#include "logsafe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace LogSafe {

// Listed names must match whole, in any case, so "author" stays readable although it starts with
// "auth". The suffix test is looser and catches names such as "oldPassword".
bool isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k == QLatin1String("password") || k == QLatin1String("popass") || k == QLatin1String("pass")
        || k == QLatin1String("client_secret") || k == QLatin1String("access_token")
        || k == QLatin1String("refresh_token") || k == QLatin1String("token") || k == QLatin1String("secret")
        || k == QLatin1String("auth") || k == QLatin1String("partnerid")
        || k == QLatin1String("authorizationticket")
        || k.endsWith(QLatin1String("password"));
}

static QJsonValue redactValue(const QJsonValue &v);

QJsonObject redacted(const QJsonObject &object)
{
    QJsonObject out;
    // A secret key masks its whole value, even a nested object or a number, without descending
    // into it.
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QString::fromLatin1(mask)) : redactValue(it.value()));
    return out;
}

// Calls redacted() back for objects, which carries the key test to any depth. Array elements have
// no key, so a bare string in an array stays as it is.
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
        bool changed = false;
        QUrlQuery out;
        for (const auto &item : items) {
            const bool secret = isSecretKey(item.first);
            changed |= secret;
            out.addQueryItem(item.first, secret ? QString::fromLatin1(mask) : item.second);
        }
        // Decoding and encoding again can change the bytes, so a body without secret fields is
        // returned as it came.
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

QString redactedText(const QString &text)
{
    // The value ends at "&", "#", white space or a quote: "?partnerid=42&x=1" becomes
    // "?partnerid=&x=1".
    static const QRegularExpression query(QStringLiteral("(auth|partnerid)=[^&#\\s\"']*"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The closing quote is optional, so a ticket cut off by the end of the text is masked too.
    static const QRegularExpression ticket(QStringLiteral("(\"AuthorizationTicket\"\\s*:\\s*)\"[^\"]*\"?"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(query, QStringLiteral("\\1="));
    out.replace(ticket, QStringLiteral("\\1\"%1\"").arg(QLatin1String(mask)));
    return out;
}

} // namespace LogSafe
