#pragma once
// The device's clock measured against the server's. Every answer of the
// server tells its time (its Date header; else a time it names, such as a
// single message's "thissyncdate"): the offset stays while it fits between
// when the request went and when its answer came, else it moves to the
// nearest value that fits (to the middle of what fits when far off), so it
// moves only when the device's clock is off by more than the measure can
// tell, and no further than it must. Stored rows are stamped in the corrected time (RavelClock::
// storedNow), so the rows of every device order in one clock. Between
// answers the corrected time runs with the steady clock, whatever the wall
// clock is set to. The offset to the wall clock is kept with the database
// (ravel_localstate), for the next start; and the corrected time against
// the steady clock, which a start of the same system takes up again.

#include <QDateTime>
#include <QString>

class QNetworkReply;

namespace ServerClock {

// The request of `reply` goes now.
void sent(QNetworkReply *reply);
// Its answer came: the offset measured from the server's time in it
// (`named`: a time the answer names, used when it has no Date header).
void measure(QNetworkReply *reply, const QString &named = QString());
// The offset after `current` that fits a server time `serverMs` (to the
// second) seen between the device's times `sentMs` and `receivedMs` (the
// steady clock's, the offset then against it).
qint64 fitted(qint64 current, qint64 serverMs, qint64 sentMs, qint64 receivedMs);

// An operation starts now: its time in the server's clock.
QDateTime operationStart();
// The time an operation that started at `started` takes as its last
// synchronisation: earlier by what the offset fell since it started (the
// device's clock found fast), so that nothing the server took meanwhile
// is missed.
QDateTime syncedSince(const QDateTime &started);

} // namespace ServerClock
