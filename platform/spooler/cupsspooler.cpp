#include "spooler.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

#include <cups/cups.h>

#include <atomic>

namespace Spooler {

namespace {

std::atomic<int> g_timeoutMs{15000};

// The server's answer to this thread's last failed call.
thread_local QString t_lastError;

QString refusal(const char *what)
{
    t_lastError = QString::fromUtf8(cupsLastErrorString());
    qWarning().noquote() << "Spooler:" << what << t_lastError;
    return t_lastError;
}

// A server that stops answering ends the call instead of holding it.
int giveUp(http_t *, void *)
{
    return 0;
}

// One open queue: its own connection to the CUPS server named by the
// environment (CUPS_SERVER) or the client configuration.
struct CupsPrinter
{
    QByteArray name;
    http_t *http = nullptr;
    int job = 0;
    bool documentOpen = false;
    qint64 written = 0;
};

class CupsApi : public Api
{
public:
    bool openPrinterW(const QString &name, Handle *handle) override { return open(name.toUtf8(), handle); }
    bool openPrinterA(const QByteArray &latin1Name, Handle *handle) override { return open(latin1Name, handle); }

    quint32 startDocPrinter(Handle handle, const QByteArray &docName, const QByteArray &dataType) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        if (!p || p->job)
            return 0;
        const char *format = dataType == "RAW" ? CUPS_FORMAT_RAW : dataType.constData();
        const int job = cupsCreateJob(p->http, p->name.constData(), docName.constData(), 0, nullptr);
        if (job <= 0) {
            refusal("job refused:");
            return 0;
        }
        if (cupsStartDocument(p->http, p->name.constData(), job, docName.constData(), format, 1) != HTTP_STATUS_CONTINUE) {
            refusal("document refused:");
            cupsCancelJob2(p->http, p->name.constData(), job, 0);
            return 0;
        }
        p->job = job;
        p->documentOpen = true;
        p->written = 0;
        return quint32(job);
    }

    // A raw document has no pages of its own.
    bool startPagePrinter(Handle handle) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        return p && p->documentOpen;
    }

    bool writePrinter(Handle handle, const char *data, quint32 count, quint32 *written) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        if (written)
            *written = 0;
        if (!p || !p->documentOpen)
            return false;
        if (count > 0 && cupsWriteRequestData(p->http, data, count) != HTTP_STATUS_CONTINUE) {
            refusal("write failed:");
            return false;
        }
        p->written += count;
        if (written)
            *written = count;
        return true;
    }

    bool endPagePrinter(Handle handle) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        return p && p->documentOpen;
    }

    bool endDocPrinter(Handle handle) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        if (!p || !p->documentOpen)
            return false;
        p->documentOpen = false;
        // CUPS refuses a document without data: an empty job is withdrawn,
        // which leaves the printer as an empty raw document would.
        if (p->written == 0) {
            cupsCancelJob2(p->http, p->name.constData(), p->job, 0);
            p->job = 0;
            return true;
        }
        const ipp_status_t status = cupsFinishDocument(p->http, p->name.constData());
        p->job = 0;
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
            refusal("document not accepted:");
            return false;
        }
        return true;
    }

    bool closePrinter(Handle handle) override
    {
        auto *p = static_cast<CupsPrinter *>(handle);
        if (!p)
            return false;
        if (p->documentOpen && p->job)
            cupsCancelJob2(p->http, p->name.constData(), p->job, 0);
        httpClose(p->http);
        delete p;
        return true;
    }

    QString lastError() const override { return t_lastError; }

private:
    static bool open(const QByteArray &name, Handle *handle)
    {
        *handle = nullptr;
        t_lastError.clear();
        if (name.isEmpty())
            return false;
        // The server named now (CUPS_SERVER or the client configuration),
        // not the one this thread saw first.
        cupsSetServer(nullptr);
        const int timeout = g_timeoutMs.load();
        http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeout, nullptr);
        if (!http) {
            refusal("no connection to the print server:");
            return false;
        }
        // Every wait on this connection (request, reply, data) is bounded.
        httpSetTimeout(http, timeout / 1000.0, giveUp, nullptr);
        // The queue's own attributes, asked on this connection: a queue
        // that is not there fails at once (the destination look-up of the
        // client library goes on to search the network when it is not).
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         name.constData());
        ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
        ipp_t *response = cupsDoRequest(http, request, "/");
        const bool found = response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        ippDelete(response);
        if (!found) {
            refusal(QByteArray("no printer " + name + ":").constData());
            httpClose(http);
            return false;
        }
        auto *p = new CupsPrinter;
        p->name = name;
        p->http = http;
        *handle = p;
        return true;
    }
};

CupsApi &cupsApi()
{
    static CupsApi instance;
    return instance;
}

Api *g_api = nullptr;
WarningBox g_box;

} // namespace

void setTimeoutMs(int ms)
{
    g_timeoutMs = qMax(1, ms);
}

int timeoutMs()
{
    return g_timeoutMs.load();
}

Api &api()
{
    return g_api ? *g_api : cupsApi();
}

void setApi(Api *api)
{
    g_api = api;
}

void showWarning(const QString &title, const QString &text, const QString &button)
{
    if (g_box) {
        g_box(title, text, button);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, nullptr);
    box.addButton(button, QMessageBox::AcceptRole);
    box.exec();
}

void setWarningBox(const WarningBox &box)
{
    g_box = box;
}

} // namespace Spooler
