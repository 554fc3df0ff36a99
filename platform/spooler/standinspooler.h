#pragma once
// A stand-in for the spooler's raw-job calls (Spooler::setApi): it takes
// every job, or ends the process at a chosen point of one, as a kill or a
// crash there would. A job it takes is appended to `jobFile` when one is set
// (the printer's output, which the process's end does not take back).

#include "platform/spooler/spooler.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace Spooler {

class StandIn : public Api
{
public:
    enum class End {
        Never,        // every job taken and answered
        InWrite,      // the process ends while the job's bytes are written
        BeforeAnswer, // the job is taken whole, the process ends before the answer
    };

    explicit StandIn(End end = End::Never, const QString &jobFile = QString(), int exitCode = 86)
        : m_end(end), m_jobFile(jobFile), m_exitCode(exitCode)
    {
    }

    bool openPrinterW(const QString &, Handle *h) override { return (*h = this, true); }
    bool openPrinterA(const QByteArray &, Handle *h) override { return (*h = this, true); }
    quint32 startDocPrinter(Handle, const QByteArray &, const QByteArray &) override
    {
        m_job.clear();
        return 7;
    }
    bool startPagePrinter(Handle) override { return true; }
    bool writePrinter(Handle, const char *data, quint32 count, quint32 *written) override
    {
        if (m_end == End::InWrite)
            ::_exit(m_exitCode);
        m_job.append(data, int(count));
        *written = count;
        return true;
    }
    bool endPagePrinter(Handle) override { return true; }
    bool endDocPrinter(Handle) override
    {
        if (!m_jobFile.isEmpty()) {
            QFile file(m_jobFile);
            if (file.open(QIODevice::Append))
                file.write(m_job);
        }
        ++m_taken;
        if (m_end == End::BeforeAnswer)
            ::_exit(m_exitCode);
        return true;
    }
    bool closePrinter(Handle) override { return true; }

    int taken() const { return m_taken; }

private:
    End m_end;
    QString m_jobFile;
    int m_exitCode;
    QByteArray m_job;
    int m_taken = 0;
};

} // namespace Spooler
