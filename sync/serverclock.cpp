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

const char *kSent = "ravelSentSteadyMs";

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

// The offset kept with the database, and the server's time against the
// steady clock with the system start it holds for, unless it holds them
// already (a fresh copy's holds none). The wall clock and the steady one
// drift apart by milliseconds between answers: a change under that is not
// written.
void keep(qint64 offset, qint64 anchor)
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen())
        return;
    const QString boot = RavelClock::bootId();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT clockoffset, clockanchor, clockboot FROM ravel_localstate WHERE state_id=1"))
        || !q.next()
        || (qAbs(q.value(0).toLongLong() - offset) < 50 && !q.value(1).isNull()
            && qAbs(q.value(1).toLongLong() - anchor) < 50 && q.value(2).toString() == boot))
        return;
    q.finish();
    q.prepare(QStringLiteral("UPDATE ravel_localstate SET clockoffset=?, clockanchor=?, clockboot=? WHERE state_id=1"));
    q.addBindValue(offset);
    q.addBindValue(anchor);
    q.addBindValue(boot.isEmpty() ? QVariant(QVariant::String) : QVariant(boot));
    if (!q.exec())
        qDebug() << "ServerClock: the offset is not kept:" << q.lastError().text();
}

} // namespace

namespace ServerClock {

void sent(QNetworkReply *reply)
{
    if (reply)
        reply->setProperty(kSent, RavelClock::steadyMs());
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
    // The device's times are the steady clock's: a wall clock set between
    // answers moves no stamp, and the measure holds across it.
    const qint64 received = RavelClock::steadyMs();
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
    const qint64 current = RavelClock::storedAnchorMs();
    const qint64 anchor = fitted(current, server, sentMs, received);
    if (anchor != current) {
        const qint64 was = RavelClock::serverOffsetMs();
        RavelClock::setStoredAnchorMs(anchor);
        qDebug() << "ServerClock: the server's clock is" << RavelClock::serverOffsetMs()
                 << "ms ahead of this device's (was" << was << ")";
        // What was stamped ahead of the server's clock goes up as made now.
        // Nothing was when no time told since the last cap is ahead of now
        // (to the second, as rows are stamped): the cap costs nothing then.
        const qint64 now = RavelClock::storedNowMs();
        const qint64 ceiling = RavelClock::storedCeilingMs();
        QString error;
        if (anchor < current && ceiling / 1000 > now / 1000 && !CountMovements::capAhead(&error))
            qDebug() << "ServerClock: the lines stamped ahead are not capped:" << error;
    }
    keep(RavelClock::serverOffsetMs(), RavelClock::storedAnchorMs());
}

QDateTime operationStart()
{
    startOffset() = RavelClock::storedAnchorMs();
    return QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
}

QDateTime syncedSince(const QDateTime &started)
{
    const qint64 fell = startOffset() - RavelClock::storedAnchorMs();
    return fell > 0 ? started.addMSecs(-fell) : started;
}

} // namespace ServerClock
