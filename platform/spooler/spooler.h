#pragma once
// The print spooler's raw-job calls (open, start document, start page,
// write, end page, end document, close). The program's own layer runs them
// on CUPS raw queues; tests put a recording stand-in in its place.

#include <QByteArray>
#include <QString>
#include <functional>

namespace Spooler {

using Handle = void *;

class Api
{
public:
    virtual ~Api() = default;
    // Nonzero results mean success, as the spooler's own calls report it.
    virtual bool openPrinterW(const QString &name, Handle *handle) = 0;
    virtual bool openPrinterA(const QByteArray &latin1Name, Handle *handle) = 0;
    // The job id, 0 on failure.
    virtual quint32 startDocPrinter(Handle handle, const QByteArray &docName, const QByteArray &dataType) = 0;
    virtual bool startPagePrinter(Handle handle) = 0;
    virtual bool writePrinter(Handle handle, const char *data, quint32 count, quint32 *written) = 0;
    virtual bool endPagePrinter(Handle handle) = 0;
    virtual bool endDocPrinter(Handle handle) = 0;
    virtual bool closePrinter(Handle handle) = 0;
    // The spooler's answer to the last call of this thread that failed
    // ("client-error-bad-request", ...); empty when it gave none.
    virtual QString lastError() const { return QString(); }
};

// The calls in use: the CUPS layer unless a stand-in was set.
Api &api();
// Puts a stand-in in place (not owned); nullptr restores the CUPS layer.
void setApi(Api *api);

// Longest wait of any one spooler call on the print server (connect,
// request, reply, data) before it fails; 15 s unless set.
void setTimeoutMs(int ms);
int timeoutMs();

// The modal warning box of a short write: title, text, button.
using WarningBox = std::function<void(const QString &title, const QString &text, const QString &button)>;
void showWarning(const QString &title, const QString &text, const QString &button);
// Replaces the box (tests); an empty function restores the message box.
void setWarningBox(const WarningBox &box);

} // namespace Spooler
