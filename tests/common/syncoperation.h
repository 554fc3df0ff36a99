#pragma once
// Runs one operation of the synchronisation controller to its end.

#include "sync/ravelsynccontroller.h"

#include <QSignalSpy>
#include <QString>

// False when it did not end within the guard. A login hands over to a
// second operation, whose end is waited for too.
inline bool runSyncOperation(RavelSyncController &c, const QString &operation, int primaryid = 0, int guardMs = 120000)
{
    QSignalSpy done(&c, &RavelSyncController::operationComplete);
    c.performOperation(operation, primaryid);
    if (!done.wait(guardMs))
        return false;
    if (operation == QLatin1String("login") && c.processing())
        return done.wait(guardMs);
    return true;
}
