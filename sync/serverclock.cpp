#include "serverclock.h"

#include "app/core/ravelclock.h"
#include "sync/countmovements.h"

#include <QDebug>
#include <QLocale>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *kSent = "ravelSentWallMs";

// The offset an operation started with.
qint64 &startOffset()
{
    static qint64 offset = 0;
    return offset;
}

qint64 parsedDate(const QByteArray &header)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(header).trimmed(),
                                          QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!t.isValid())
        return -1;
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

// The offset kept with the database, unless it holds it already (a fresh
// copy's holds none).
void keep(qint64 offset)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT clockoffset FROM ravel_localstate WHERE state_id=1")) || !q.next()
        || q.value(0).toLongLong() == offset)
        return;
    q.finish();
    q.prepare(QStringLiteral("UPDATE ravel_localstate SET clockoffset=? WHERE state_id=1"));
    q.addBindValue(offset);
    if (!q.exec())
        qDebug() << "ServerClock: the offset is not kept:" << q.lastError().text();
}

} // namespace

namespace ServerClock {

void sent(QNetworkReply *reply)
{
    if (reply)
        reply->setProperty(kSent, RavelClock::wallMs());
}

qint64 fitted(qint64 current, qint64 serverMs, qint64 sentMs, qint64 receivedMs)
{
    // The server's time lies in [serverMs, serverMs + 1 s), the device's
    // at that moment in [sentMs, receivedMs]. An offset just outside moves
    // no further than it must (to the middle, it would swing by up to half
    // a second at every other answer, and every fall moves the last
    // synchronisation back: syncedSince); one far off (the clock was set)
    // goes to the middle, the nearest guess.
    const qint64 low = serverMs - receivedMs;
    const qint64 high = serverMs + 999 - sentMs;
    if (low > high || (current >= low && current <= high))
        return current;
    const qint64 width = high - low;
    if (current < low - width || current > high + width)
        return low + width / 2;
    return current < low ? low : high;
}

void measure(QNetworkReply *reply, const QString &named)
{
    if (!reply)
        return;
    const qint64 received = RavelClock::wallMs();
    qint64 server = -1;
    if (reply->hasRawHeader("Date"))
        server = parsedDate(reply->rawHeader("Date"));
    if (server < 0 && !named.isEmpty()) {
        const QDateTime t = RavelClock::storedUtc(named);
        server = t.isValid() ? t.toMSecsSinceEpoch() : -1;
    }
    if (server < 0)
        return;
    const QVariant went = reply->property(kSent);
    const qint64 sentMs = went.isValid() ? qMin(went.toLongLong(), received) : received;
    const qint64 current = RavelClock::serverOffsetMs();
    const qint64 offset = fitted(current, server, sentMs, received);
    if (offset != current) {
        qDebug() << "ServerClock: the server's clock is" << offset << "ms ahead of this device's (was" << current << ")";
        RavelClock::setServerOffsetMs(offset);
        // What was stamped ahead of the server's clock goes up as made now.
        QString error;
        if (offset < current && !CountMovements::capAhead(&error))
            qDebug() << "ServerClock: the lines stamped ahead are not capped:" << error;
    }
    keep(offset);
}

QDateTime operationStart()
{
    startOffset() = RavelClock::serverOffsetMs();
    return QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
}

QDateTime syncedSince(const QDateTime &started)
{
    const qint64 fell = startOffset() - RavelClock::serverOffsetMs();
    return fell > 0 ? started.addMSecs(-fell) : started;
}

} // namespace ServerClock
