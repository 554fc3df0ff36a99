#pragma once
// The program's worker threads end before the application object goes.
// Each thread's owner registers how the thread stops and joins; the stops
// run on the main thread, the latest first, at the end of the program's
// event loop (stopAll) and in any case as the application object is
// destroyed, however the program or a test ends.

#include <functional>

class QObject;

namespace WorkerThreads {

// Registers `stop` (main thread). It runs once at most; with a `context`,
// it is dropped when the context goes first (its owner stopped the thread).
void onAppEnd(QObject *context, const std::function<void()> &stop);

// Runs every registered stop now (main thread).
void stopAll();

} // namespace WorkerThreads
