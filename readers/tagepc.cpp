/*
 * Builds EPC texts and picks an unused one. next() starts at the clock's second, steps past the
 * last second noted in lastSeconds for the same prefix, then past EPCs found in the database. The
 * mutex is held from reading that note until the new one is stored, so two threads cannot pick
 * from the same note.
 */
#include "tagepc.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace TagEpc {

QString format(qint64 user_id, qint64 device_id, quint32 seconds)
{
    const auto hex = [](quint64 value, int width) {
        // The width is a minimum: 10 becomes 000A, while 70000 becomes 11170 and makes the EPC 25
        // digits long, which isWholeWords() rejects.
        return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("3E70A4B2") + hex(quint64(user_id), 4) + hex(quint64(device_id), 4) + hex(seconds, 8);
}

bool isWholeWords(const QString &epc)
{
    return !epc.isEmpty() && epc.size() % 4 == 0;
}

namespace {

QMutex lastLock;
// Last second given out, per user and device prefix.
QHash<QString, quint32> lastSeconds;

bool stored(const QString &epc)
{
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral("SELECT 1 FROM transponders WHERE epc=:epc LIMIT 1"));
    query.bindValue(QStringLiteral(":epc"), epc);
    if (!query.exec()) {
        qDebug() << "TagEpc::next" << query.lastError().text();
        return false;
    }
    return query.next();
}

} // namespace

QString next()
{
    const qint64 user = SessionState::userId();
    const qint64 device = SessionState::deviceId();
    // Formatting with 0 and cutting the 8 time digits leaves the user and device part as the key.
    const QString prefix = format(user, device, 0).chopped(8);
    quint32 seconds = quint32(RavelClock::nowMs() / 1000);

    QMutexLocker locker(&lastLock);
    // With 1000 noted and the clock set back to 998, the result starts at 1001.
    const auto last = lastSeconds.constFind(prefix);
    if (last != lastSeconds.constEnd() && seconds <= *last && *last < 0xFFFFFFFFu)
        seconds = *last + 1;
    while (seconds < 0xFFFFFFFFu && stored(format(user, device, seconds)))
        ++seconds;
    lastSeconds.insert(prefix, seconds);
    return format(user, device, seconds);
}

} // namespace TagEpc
