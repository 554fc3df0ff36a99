#pragma once
// The EPC given to a tag when it is (re)written: "3E70A4B2", the user id and
// the device id in at least 4 upper-case hex digits each, then the UTC time
// in seconds in 8.

#include <QString>

namespace TagEpc {

QString format(qint64 user_id, qint64 device_id, quint32 seconds);

// Whether the EPC fills whole 16-bit words, as a tag stores it; a user or
// device id above FFFF gives an EPC that does not.
bool isWholeWords(const QString &epc);

// A new EPC for the current user and device at the readers' clock. Two
// calls in one second do not give the same EPC: the time moves on past any
// second this process already gave out for them and past any EPC a
// transponders row (of any status) carries.
QString next();

} // namespace TagEpc
