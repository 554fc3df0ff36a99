#pragma once
// The program's own start sequence (the desktop window) driven through
// logins, for tests and benchmarks that run it as a child process: once the
// login page shows, logs in as the local server's demo user and out again,
// a number of times, then quits. Prints "frame <ms>" (process start to the
// login page's first frame), "login <ms>" (button to the home page's first
// frame), "home <ms>" (the login chain's end to that frame), "homeat
// <ms since the epoch>" (when that frame showed) and "verdict <ms>"
// (process start to the database check's verdict) lines on stdout.

#include "app/appsettings.h"
#include "app/startup.h"
#include "app/core/database.h"
#include "common/devserverprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace LoginCycle {

inline void print(const char *what, qint64 ms)
{
    std::printf("%s %lld\n", what, static_cast<long long>(ms));
    std::fflush(stdout);
}

inline QString currentPage(QQuickWindow *window)
{
    auto *stack = window->findChild<QObject *>(QStringLiteral("stackView"));
    auto *item = stack ? qvariant_cast<QObject *>(QQmlProperty::read(stack, QStringLiteral("currentItem"))) : nullptr;
    return item ? item->objectName() : QString();
}

// Runs `then` after the first frame shown once `ready` holds.
inline void afterFrame(QQuickWindow *window, std::function<bool()> ready, std::function<void()> then)
{
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        if (!ready())
            return;
        QObject::disconnect(*conn);
        then();
    });
    window->update();
}

// `started` runs from the process start. With quitAtHome the last login
// quits as soon as the home page shows (the work its opening started still
// running), else after its logout. Returns the exit code of the event loop.
inline int run(int argc, char *argv[], int logins, bool quitAtHome, const QElapsedTimer &started)
{
    return Startup::run(argc, argv, QString::fromLatin1(Startup::desktopMain()), [=](QQmlApplicationEngine &engine) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        auto *settings = qobject_cast<AppSettings *>(
            engine.rootContext()->contextProperty(QStringLiteral("appsettings")).value<QObject *>());
        auto left = std::make_shared<int>(logins);
        auto step = std::make_shared<std::function<void()>>();
        auto onPage = [window](const char *name) { return [=] { return currentPage(window) == QLatin1String(name); }; };
        *step = [=] {
            if (*left == 0) {
                QCoreApplication::quit();
                return;
            }
            --*left;
            settings->setUsername(QString::fromLatin1(DevServerProcess::AdminUser));
            settings->setPassword(QString::fromLatin1(DevServerProcess::AdminPassword));
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            if (quitAtHome && *left == 0) {
                QObject::connect(settings, &AppSettings::showHome, window, [] { QCoreApplication::quit(); });
                settings->postMessage(QStringLiteral("login"));
                return;
            }
            // from the chain's end (showHome) to the home page's frame: the
            // program's own part after the server's last answer
            auto home = std::make_shared<QElapsedTimer>();
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(settings, &AppSettings::showHome, window, [=] {
                QObject::disconnect(*once);
                home->start();
            });
            settings->postMessage(QStringLiteral("login"));
            afterFrame(window, onPage("PageHomeScreen"), [=] {
                print("login", clock->elapsed());
                print("homeat", QDateTime::currentMSecsSinceEpoch());
                print("home", home->isValid() ? home->elapsed() : -1);
                settings->logout();
                afterFrame(window, onPage("PageLoginScreen"), [=] { QTimer::singleShot(0, *step); });
            });
        };
        // A person types a name and a password before the first press; the
        // start's database check runs behind the page meanwhile. Its verdict
        // is printed ("verdict", from the process start) and the first login
        // pressed once it is in, so a login's figure is the login's own.
        afterFrame(window, onPage("PageLoginScreen"), [=] {
            print("frame", started.elapsed());
            Database::afterCheck(window, [=] {
                print("verdict", started.elapsed());
                QTimer::singleShot(0, *step);
            });
        });
    });
}

} // namespace LoginCycle
