/*
 * Keeps the session's values for the whole process: numbers and flags in separate atomics, and the
 * two sync times behind one mutex because they are written and compared as a pair. The atomics are
 * independent, so reading several of them gives no common snapshot.
 */
#include "app/core/sessionstate.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
std::atomic<int> g_userId{0};
std::atomic<int> g_deviceId{0};
std::atomic<int> g_locationId{0};
std::atomic<bool> g_offlineMode{false};
std::atomic<quint64> g_epoch{0};

// Built at first use, so that it exists even when called while other statics are being
// initialised.
QMutex &lastSyncedLock()
{
    static QMutex lock;
    return lock;
}

QString &lastSyncedValue()
{
    static QString value = QStringLiteral("0000-00-00 00:00:00");
    return value;
}

QString &lastSyncedEchoValue()
{
    static QString value = QStringLiteral("0000-00-00 00:00:00");
    return value;
}
} // namespace

namespace SessionState {

int userId() { return g_userId.load(); }
void setUserId(int value) { g_userId.store(value); }

int deviceId() { return g_deviceId.load(); }
void setDeviceId(int value) { g_deviceId.store(value); }

int locationId() { return g_locationId.load(); }
void setLocationId(int value) { g_locationId.store(value); }

bool offlineMode() { return g_offlineMode.load(); }
void setOfflineMode(bool value) { g_offlineMode.store(value); }

quint64 epoch() { return g_epoch.load(); }
void endSession() { ++g_epoch; }

QString lastSynced()
{
    QMutexLocker lock(&lastSyncedLock());
    return lastSyncedValue();
}

void setLastSynced(const QString &value) { setLastSynced(value, value); }

QString lastSyncedEcho()
{
    QMutexLocker lock(&lastSyncedLock());
    return lastSyncedEchoValue();
}

void setLastSynced(const QString &value, const QString &echo)
{
    QMutexLocker lock(&lastSyncedLock());
    lastSyncedValue() = value;
    // Without an echo both times are equal, and lastSyncedEarlier() is then false.
    lastSyncedEchoValue() = echo.isEmpty() ? value : echo;
}

bool lastSyncedEarlier()
{
    QMutexLocker lock(&lastSyncedLock());
    // Comparing as text works because the format has fixed width, largest unit first: "2024-05-01
    // 09:59:00" sorts before "2024-05-01 10:00:00".
    return lastSyncedValue() < lastSyncedEchoValue();
}

} // namespace SessionState
