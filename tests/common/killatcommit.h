#pragma once
// A kill at a chosen commit: the test program runs itself again as a child
// that ends at once (as a kill would: no cleanup, no rollback) just before
// the n-th commit of its database lands, on any connection and thread. The
// parent then looks at what the child's folder holds.
//
//   int main(int argc, char **argv) {
//       if (KillAtCommit::isChild())
//           return KillAtCommit::runChild(argc, argv, [] { ...the work...; return 0; });
//       ...the usual test main...
//   }

#include "common/testenv.h"
#include "app/core/connectionhooks.h"

#include <QApplication>
#include <QProcess>
#include <QString>

#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace KillAtCommit {

// The exit code of a child that reached its kill.
constexpr int kKilled = 86;

namespace detail {
inline std::atomic<int> &commits()
{
    static std::atomic<int> n{0};
    return n;
}
inline std::atomic<int> &killAt()
{
    static std::atomic<int> n{0};
    return n;
}
inline int onCommit(void *)
{
    const int at = killAt().load();
    if (at > 0 && commits().fetch_add(1) + 1 == at)
        ::_exit(kKilled);
    return 0;
}
inline int onOpen(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    static const char owner = 0;
    Database::Hooks::addCommit(db, &owner, &onCommit, nullptr);
    return SQLITE_OK;
}
} // namespace detail

inline bool isChild()
{
    return qEnvironmentVariableIsSet("RAVEL_KILL_AT_COMMIT");
}

// From here on the child counts commits; the n-th ends it.
inline void arm()
{
    detail::commits() = 0;
    detail::killAt() = qEnvironmentVariableIntValue("RAVEL_KILL_AT_COMMIT");
}

// The child's main: isolated in the folder the parent gave, every
// connection it opens hooked. `work` sets up, calls arm(), does the work
// and returns the exit code (0: done without reaching the kill).
inline int runChild(int argc, char **argv, const std::function<int()> &work)
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&detail::onOpen));
    TestEnv::isolateIn(qEnvironmentVariable("RAVEL_KILL_FOLDER"));
    QApplication app(argc, argv);
    // As in every test program: an administrator's rights.
    TestEnv::grantAllRights();
    return work();
}

// Runs this program as a child in `folder` (made), killed at commit n.
// Its exit code: kKilled, 0 when the work ended first, or another failure
// (-1 when it did not run or crashed).
inline int run(const QString &folder, int n, const QStringList &arguments = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVEL_KILL_AT_COMMIT"), QString::number(n));
    env.insert(QStringLiteral("RAVEL_KILL_FOLDER"), folder);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace KillAtCommit
