#pragma once
// Work whose rows may still be taken back (a print run waiting for the
// spooler) holds synchronisation and logout off: what is asked for while
// the hold lasts runs, in order, when it ends. Interface thread only.

#include <QObject>
#include <functional>

namespace SyncHold {

bool held();
void begin();
// Ends the hold and runs what was put off meanwhile.
void end();
// Runs `action` once the hold ends (dropped when `context` is gone first).
void whenReleased(QObject *context, const std::function<void()> &action);

// Whether a synchronisation or login is under way (AppSettings keeps it).
bool syncing();
void setSyncing(bool syncing);

} // namespace SyncHold
