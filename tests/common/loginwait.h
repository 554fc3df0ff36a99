#pragma once
// Logs a settings object in through the single-message login and waits for
// the interface's next stop, with nothing left running.

#include "app/appsettings.h"
#include "sync/ravelsynccontroller.h"

#include <QSignalSpy>
#include <QString>
#include <QTest>

namespace LoginWait {

// "home", "setup", "login" (the page it stopped at) or "timeout".
inline QString loginAndWait(AppSettings &s, const QString &user, const QString &password)
{
    QSignalSpy home(&s, &AppSettings::showHome);
    QSignalSpy setup(&s, &AppSettings::showDeviceSetup);
    QSignalSpy login(&s, &AppSettings::showLogin);
    s.setUsername(user);
    s.setPassword(password);
    s.postMessage(QStringLiteral("login"));
    const bool done = QTest::qWaitFor([&] {
        return (home.count() || setup.count() || login.count()) && !s.isWaiting() && !s.isSyncing()
               && s.synccontroller()->operation().isEmpty();
    }, 120000);
    if (!done)
        return QStringLiteral("timeout");
    return QLatin1String(home.count() ? "home" : setup.count() ? "setup" : "login");
}

} // namespace LoginWait
