#pragma once
// Sends one "sync" by the single-message path of `app` and waits for its
// reply to be handled.

#include "app/appsettings.h"
#include "common/devserverprocess.h"

#include <QTest>

// As the administrator of the demo data, for `user` on `device` (the
// setting multipartsync off for it). False when it did not end within the
// guard or its reply reported an error.
inline bool runSingleMessage(AppSettings &app, int user, int device, int guardMs = 120000)
{
    app.setMultipartsync(false);
    app.setUsername(DevServerProcess::AdminUser);
    app.setPassword(DevServerProcess::AdminPassword);
    app.setUser_id(user);
    app.setDevice_id(device);
    app.setLoggedIn(true);
    app.postMessage("sync");
    const bool ended = QTest::qWaitFor([&app] { return !app.isSyncing() && !app.isWaiting(); }, guardMs);
    app.setMultipartsync(true);
    return ended && app.errormsg().isEmpty();
}
