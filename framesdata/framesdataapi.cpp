/*
 * Builds the addresses of catalogue requests, sends them with a time limit and reads values out of
 * the JSON replies. Server addresses and the partner id are read from the settings on each call,
 * while the ticket and the time limit live in this file's shared variables. Callers usually take
 * the stored ticket, pass it to an address function and give the result to get(). The JSON readers
 * return a neutral value for a missing or wrongly typed entry, so callers need no checks of their
 * own.
 */
#include "framesdata/framesdataapi.h"

#include "app/core/settingsstore.h"
#include "sync/networkaccess.h"

#include <QJsonValue>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <atomic>
#include <cmath>
#include <limits>

namespace FramesDataApi {

namespace {

// Guards s_ticket, which is read and replaced as a whole string; the time limit is a single number
// and needs only an atomic.
QMutex s_ticketLock;
QString s_ticket;
std::atomic<int> s_timeoutMs{30000};

// Trims blanks and closing slashes, so that paths beginning with "/" can be appended without
// doubling it: " host// " becomes "host".
QString withoutClosingSlash(QString address)
{
    address = address.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Encodes one value, not a whole address: "a&b" becomes "a%26b" and cannot start a new parameter.
QString enc(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl apiUrl(const QString &pathAndQuery)
{
    // The values are already percent-encoded, so the text is parsed as encoded. Strict mode gives
    // an invalid QUrl for malformed text instead of repairing it.
    return QUrl::fromEncoded((apiAddress() + pathAndQuery).toUtf8(), QUrl::StrictMode);
}

} // namespace

QString apiAddress()
{
    return withoutClosingSlash(SettingsStore::read(QStringLiteral("framesdata/apiurl")).toString());
}

QString webAddress()
{
    return withoutClosingSlash(SettingsStore::read(QStringLiteral("framesdata/weburl")).toString());
}

QString partnerId()
{
    return SettingsStore::read(QStringLiteral("framesdata/partnerid")).toString().trimmed();
}

QString storedTicket()
{
    // The copy is made while the lock is held, so a ticket being set at the same time is seen
    // either old or new.
    QMutexLocker lock(&s_ticketLock);
    return s_ticket;
}

void setStoredTicket(const QString &ticket)
{
    QMutexLocker lock(&s_ticketLock);
    s_ticket = ticket;
}

QString ticketPlaceholder()
{
    return QStringLiteral("00000000-0000-0000-0000-000000000000");
}

int timeoutMs()
{
    return s_timeoutMs;
}

void setTimeoutMs(int ms)
{
    // Raises 0 and negative values to 1 ms, because a transfer timeout of 0 would switch the limit
    // off in Qt.
    s_timeoutMs = qMax(1, ms);
}

QUrl authenticationUrl(const QString &user, const QString &szipcode, const QString &bzipcode, int locations)
{
    // The values go into a single arg() call, which replaces the markers in one pass. Sequences
    // such as "%26" inside an encoded value are therefore not taken for markers.
    return apiUrl(QStringLiteral("/api/authenticatepms?partnerid=%1&username=%2&szipcode=%3&bzipcode=%4&locations=%5")
                      .arg(enc(partnerId()), enc(user), enc(szipcode), enc(bzipcode), QString::number(locations)));
}

QUrl agreementUrl(const QString &user)
{
    return apiUrl(QStringLiteral("/api/signreadmeagreement?partnerid=%1&username=%2").arg(enc(partnerId()), enc(user)));
}

QUrl manufacturersUrl(const QString &ticket)
{
    return apiUrl(QStringLiteral("/api/manufacturers?auth=%1").arg(enc(ticket)));
}

QUrl styleConfigurationsByUpcUrl(const QString &ticket, const QString &upc)
{
    return apiUrl(QStringLiteral("/api/styleconfigurations?auth=%1&upc=%2").arg(enc(ticket), enc(upc)));
}

QUrl styleConfigurationsByStyleUrl(const QString &styleId, const QString &ticket)
{
    // The style id is part of the path here; encoding turns a "/" inside it into "%2F", so it
    // stays one segment.
    return apiUrl(QStringLiteral("/api/styleconfigurations/%1?auth=%2").arg(enc(styleId), enc(ticket)));
}

QUrl quickSearchUrl(const QString &ticket, const QString &keyword)
{
    return apiUrl(QStringLiteral("/api/quicksearch?auth=%1&status=A&keyword=%2").arg(enc(ticket), enc(keyword)));
}

QUrl termsUrl()
{
    return QUrl(webAddress() + QStringLiteral("/terms/termsandconditions.pdf"));
}

// The picture functions return text rather than a QUrl, in the form that isImageAddress() and
// withTicket() work on.
QString imageByStyle(const QString &ticket, const QString &size, qint64 styleId)
{
    return apiAddress() + QStringLiteral("/api/images?auth=%1&size=%2&id=%3").arg(enc(ticket), size).arg(styleId);
}

QString imageByConfiguration(const QString &ticket, const QString &size, const QString &fpc)
{
    return apiAddress() + QStringLiteral("/api/images?auth=%1&size=%2&fpc=%3").arg(enc(ticket), size, enc(fpc));
}

QString imageByManufacturer(qint64 manufacturerId, const QString &upc, const QString &ticket)
{
    return apiAddress()
           + QStringLiteral("/api/images/%1/%2?auth=%3&size=Large").arg(QString::number(manufacturerId), enc(upc), enc(ticket));
}

// Accepts the picture path only when it ends there or continues with "/" or "?", so
// "/api/imagesets" does not match. With no service address configured the answer is false;
// otherwise the bare path would count as a match.
bool isImageAddress(const QString &address)
{
    const QString prefix = apiAddress() + QStringLiteral("/api/images");
    return !apiAddress().isEmpty() && address.startsWith(prefix)
           && (address.size() == prefix.size() || address.at(prefix.size()) == QLatin1Char('/')
               || address.at(prefix.size()) == QLatin1Char('?'));
}

// For "x?auth=abc&size=XL" and ticket "T1", auth= is found at 2, the value runs from 7 to 10, and
// the result is "x?auth=T1&size=XL". An address without "auth=" comes back unchanged.
QString withTicket(const QString &address, const QString &ticket)
{
    const int at = address.indexOf(QLatin1String("auth="));
    if (at < 0)
        return address;
    // 5 is the length of "auth=".
    const int from = at + 5;
    int end = address.indexOf(QLatin1Char('&'), from);
    if (end < 0)
        end = address.size();
    QString out = address;
    out.replace(from, end - from, enc(ticket));
    return out;
}

QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs());
    // Catalogue replies carry the ticket in their address: never cached.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The load attribute only bypasses the cache when reading; this one keeps the reply from being
    // stored.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return manager->get(request);
}

QByteArray body(QNetworkReply *reply)
{
    // An aborted reply is closed, and reading from a closed device would only produce a Qt
    // warning.
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

bool wait(QNetworkReply *reply)
{
    return NetworkWait::waitForReply(reply, timeoutMs());
}

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : QString();
}

// Drops a fraction, so 12.7 gives 12, whereas id32() gives 0 for it. A 0 can therefore mean either
// a real zero or an unusable entry.
qint64 id(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The bound lies just under the 64-bit limit of about 9.22e18; converting a larger double to
    // qint64 is undefined.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return 0;
    return qint64(d);
}

int id32(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Range and wholeness are tested on the double before the cast, so 12.5 and 3000000000 both
    // give 0 instead of a wrong id.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

QString anyValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // JSON numbers arrive as doubles. Up to about 9.007e15 they hold whole numbers exactly, so
        // 1234.0 becomes "1234" and not an exponent form, while 0.5 stays "0.5".
        const double d = v.toDouble();
        // Whole numbers in digits (ids and codes), others in their
        // shortest form.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Only a JSON boolean counts: the string "true" or the number 1 gives "FALSE".
QString flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isBool() && v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace FramesDataApi
