#pragma once
// Who works on this device: the logged-in user, the device and its location,
// the offline switch, and when this database last synchronised. One value of
// each for the process; read from any thread, written by the session on the
// main thread.

#include <QString>
#include <QtGlobal>

namespace SessionState {

int userId();
void setUserId(int value);

int deviceId();
void setDeviceId(int value);

int locationId();
void setLocationId(int value);

bool offlineMode();
void setOfflineMode(bool value);

// "yyyy-MM-dd HH:mm:ss" (UTC); all zeros before the first sync.
QString lastSynced();
void setLastSynced(const QString &value);
// The time the server gave the synchronisation lastSynced() came from:
// later than it when the device's clock was found fast meanwhile
// (ServerClock::syncedSince).
QString lastSyncedEcho();
void setLastSynced(const QString &value, const QString &echo);
// lastSynced() names a time earlier than the download it came from: a
// server may take what that download brought as unseen.
bool lastSyncedEarlier();

// Moves on at every logout. Work that waited (a reply, a dialog) compares
// the value from before its wait and does not continue a session that has
// ended meanwhile.
quint64 epoch();
void endSession();

} // namespace SessionState
