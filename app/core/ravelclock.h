#pragma once
// The wall clock the readers stamp and age tag batches with. Tests fix it.

#include <QtGlobal>

namespace RavelClock {

// Milliseconds since 1970-01-01 UTC: the system time, or the fixed time.
qint64 nowMs();

// Fixes the clock at `ms` (tests); advance() moves a fixed clock on.
void setNowMs(qint64 ms);
void advance(qint64 ms);

// Back to the system time.
void useSystemTime();

} // namespace RavelClock
