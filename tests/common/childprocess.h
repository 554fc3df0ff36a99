#pragma once
// A process that ends with the test that started it: an aborted test (a
// failed watchdog, a crash) leaves no server or device behind.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class ChildProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override
    {
        // Runs in the child between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != m_parent)
            ::_exit(127); // the test ended before the signal was armed
    }

private:
    const pid_t m_parent = ::getpid();
};
