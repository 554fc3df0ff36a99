// Our NUR API stand-in and the simulated readers behind it (nursim.h).
// One lock guards all library state; notifications are queued and delivered
// by a thread of the library's own without that lock held, so a callback may
// call back into the library.

#include "platform/nurapi/nurapi.h"
#include "platform/nurapi/nursim.h"

#include <QHash>
#include <QHostAddress>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

enum class Kind { Usb, Serial, Network };

struct Device {
    Kind kind = Kind::Usb;
    int port = 0;
    QString address;
    int serverPort = 4333;
    NurSim::DeviceInfo info;
    QList<NurSim::Tag> tags;
    QHash<QString, int> failures;
    NurSim::ModuleState module;
    QList<NurSim::WriteRecord> writes;
};

struct Handle {
    NotificationCallback callback = nullptr;
    int device = 0;
    bool usbAuto = false;
    bool streaming = false;
    int rounds = 0;
    QVector<NUR_TAG_DATA> moduleMemory;
    QVector<NUR_TAG_DATA> buffer;
};

struct Pending {
    NotificationCallback callback = nullptr;
    NUR_HANDLE handle = NUR_INVALID_HANDLE;
    uint32_t timestamp = 0;
    int type = 0;
    QByteArray data;
};

constexpr int maxCallLines = 10000;

struct Library {
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Pending> queue;
    bool delivering = false;
    bool threadStarted = false;

    QHash<int, Device> devices;
    QMap<NUR_HANDLE, Handle> handles;
    QMap<NUR_HANDLE, NotificationCallback> everCallbacks; // kept after a handle is freed
    NUR_HANDLE nextHandle = 1;
    int nextDevice = 1;
    bool createFails = false;
    QHash<QString, int> globalFailures;
    QList<NurSim::NetDevice> discoverable;
    QStringList calls;
    uint16_t tagClock = 0;
    uint32_t notifyClock = 0;
    int demoDevice = 0;
    int demoInterval = 0;

    // Caller holds m.
    void log(const QString &line)
    {
        calls.append(line);
        if (calls.size() > maxCallLines)
            calls.erase(calls.begin(), calls.begin() + (calls.size() - maxCallLines));
    }

    void post(NUR_HANDLE h, int type, const QByteArray &data)
    {
        auto it = handles.constFind(h);
        NotificationCallback cb = it == handles.constEnd() ? nullptr : it->callback;
        if (!cb)
            return;
        queue.push_back(Pending{cb, h, ++notifyClock, type, data});
        startThread();
        wake.notify_all();
    }

    void startThread()
    {
        if (threadStarted)
            return;
        threadStarted = true;
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            if (queue.empty()) {
                delivering = false;
                idle.notify_all();
                if (demoInterval > 0) {
                    if (wake.wait_for(lock, std::chrono::milliseconds(demoInterval)) == std::cv_status::timeout
                        && queue.empty() && demoDevice && devices.contains(demoDevice))
                        streamCycleLocked(demoDevice, false);
                } else {
                    wake.wait(lock);
                }
                continue;
            }
            Pending p = std::move(queue.front());
            queue.pop_front();
            delivering = true;
            lock.unlock();
            p.callback(p.handle, p.timestamp, p.type, p.data.constData(), p.data.size());
            lock.lock();
        }
    }

    Handle *handle(NUR_HANDLE h)
    {
        auto it = handles.find(h);
        return it == handles.end() ? nullptr : &it.value();
    }

    Device *deviceOf(Handle *hd)
    {
        if (!hd || !hd->device)
            return nullptr;
        auto it = devices.find(hd->device);
        return it == devices.end() ? nullptr : &it.value();
    }

    int failure(const Device *d, const char *op) const
    {
        const QString name = QString::fromLatin1(op);
        if (d && d->failures.value(name))
            return d->failures.value(name);
        return globalFailures.value(name);
    }

    bool inUse(int device) const
    {
        for (const Handle &h : handles)
            if (h.device == device)
                return true;
        return false;
    }

    void connectTo(NUR_HANDLE h, Handle *hd, int device)
    {
        hd->device = device;
        hd->streaming = false;
        hd->moduleMemory.clear();
        hd->buffer.clear();
        post(h, NUR_NOTIFICATION_TRCONNECTED, QByteArray());
    }

    void tryUsbAutoConnect(NUR_HANDLE h, Handle *hd)
    {
        if (!hd->usbAuto || hd->device)
            return;
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            if (it->kind == Kind::Usb && !inUse(it.key())) {
                connectTo(h, hd, it.key());
                return;
            }
        }
    }

    QVector<NUR_TAG_DATA> inventory(const Device &d)
    {
        QVector<NUR_TAG_DATA> found;
        for (const NurSim::Tag &t : d.tags) {
            int bestAnt = -1;
            int bestRssi = 0;
            for (auto a = t.rssi.constBegin(); a != t.rssi.constEnd(); ++a) {
                if (a.key() < 0 || a.key() >= 32 || !(d.module.antennaMaskEx & (1 << a.key())))
                    continue;
                if (bestAnt < 0 || a.value() > bestRssi) {
                    bestAnt = a.key();
                    bestRssi = a.value();
                }
            }
            if (bestAnt < 0)
                continue;
            NUR_TAG_DATA td;
            std::memset(&td, 0, sizeof td);
            td.timestamp = ++tagClock;
            td.rssi = static_cast<int8_t>(std::clamp(bestRssi, -128, 127));
            td.scaledRssi = static_cast<int8_t>(std::clamp(bestRssi + 100, -128, 127));
            td.channel = static_cast<uint8_t>(tagClock % 4);
            td.freq = 865700u + 600u * td.channel;
            td.pc = t.pc;
            td.antennaId = static_cast<uint8_t>(bestAnt);
            const int len = std::min<int>(t.epc.size(), NUR_MAX_EPC_LENGTH);
            td.epcLen = static_cast<uint8_t>(len);
            std::memcpy(td.epc, t.epc.constData(), len);
            found.append(td);
        }
        return found;
    }

    static void merge(QVector<NUR_TAG_DATA> &into, const QVector<NUR_TAG_DATA> &tags)
    {
        for (const NUR_TAG_DATA &t : tags) {
            auto same = std::find_if(into.begin(), into.end(), [&](const NUR_TAG_DATA &o) {
                return o.epcLen == t.epcLen && std::memcmp(o.epc, t.epc, t.epcLen) == 0;
            });
            if (same == into.end())
                into.append(t);
            else
                *same = t;
        }
    }

    void streamCycleLocked(int device, bool stopped)
    {
        auto dit = devices.find(device);
        if (dit == devices.end())
            return;
        for (auto it = handles.begin(); it != handles.end(); ++it) {
            if (it->device != device || !it->streaming)
                continue;
            const QVector<NUR_TAG_DATA> found = inventory(*dit);
            merge(it->buffer, found);
            NUR_INVENTORYSTREAM_DATA data{};
            data.tagsAdded = found.size();
            data.stopped = stopped ? 1 : 0;
            data.roundsDone = it->rounds;
            if (stopped)
                it->streaming = false;
            post(it.key(), NUR_NOTIFICATION_INVENTORYSTREAM,
                 QByteArray(reinterpret_cast<const char *>(&data), sizeof data));
        }
    }

    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        idle.wait(lock, [this] { return queue.empty() && !delivering; });
    }
};

Library &lib()
{
    static Library *l = new Library; // outlives every caller, including the notification thread
    return *l;
}

QString handleText(NUR_HANDLE h) { return QString::number(static_cast<qlonglong>(h)); }

void copyText(char16_t *dest, int units, const QString &text)
{
    std::memset(dest, 0, sizeof(char16_t) * units);
    const int n = std::min<int>(text.size(), units);
    std::memcpy(dest, text.utf16(), sizeof(char16_t) * n);
}

QString errorText(int code)
{
    switch (code) {
    case NUR_NO_ERROR: return QStringLiteral("No error");
    case NUR_ERROR_INVALID_COMMAND: return QStringLiteral("Invalid command");
    case NUR_ERROR_INVALID_LENGTH: return QStringLiteral("Invalid packet length");
    case NUR_ERROR_PARAMETER_OUT_OF_RANGE: return QStringLiteral("Parameter out of range");
    case NUR_ERROR_RECEIVE_TIMEOUT: return QStringLiteral("Receive timeout");
    case NUR_ERROR_INVALID_PARAMETER: return QStringLiteral("Invalid parameter");
    case NUR_ERROR_GENERAL: return QStringLiteral("General error");
    case NUR_ERROR_NO_TAG: return QStringLiteral("No tag(s) found");
    case NUR_ERROR_G2_WRITE: return QStringLiteral("Tag write error");
    case NUR_ERROR_INVALID_HANDLE: return QStringLiteral("Invalid handle");
    case NUR_ERROR_TRANSPORT: return QStringLiteral("Transport error");
    case NUR_ERROR_TR_NOT_CONNECTED: return QStringLiteral("Transport not connected");
    case NUR_ERROR_TR_TIMEOUT: return QStringLiteral("Transport timeout");
    case NUR_ERROR_BUFFER_TOO_SMALL: return QStringLiteral("Buffer too small");
    case NUR_ERROR_NOT_WORD_BOUNDARY: return QStringLiteral("Data not on word boundary");
    case NUR_ERROR_SERVER: return QStringLiteral("Server error");
    default: return QStringLiteral("Error %1").arg(code);
    }
}

} // namespace

// ---- the library operations ----

NUR_HANDLE NurApiCreate()
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    if (l.createFails) {
        l.log(QStringLiteral("NurApiCreate -1"));
        return NUR_INVALID_HANDLE;
    }
    const NUR_HANDLE h = l.nextHandle++;
    l.handles.insert(h, Handle());
    l.log(QStringLiteral("NurApiCreate %1").arg(handleText(h)));
    return h;
}

int NurApiFree(NUR_HANDLE hApi)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiFree %1").arg(handleText(hApi)));
    return l.handles.remove(hApi) ? NUR_NO_ERROR : NUR_ERROR_INVALID_HANDLE;
}

int NurApiSetNotificationCallback(NUR_HANDLE hApi, NotificationCallback callback)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiSetNotificationCallback %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    if (int e = l.failure(nullptr, "NurApiSetNotificationCallback"))
        return e;
    hd->callback = callback;
    l.everCallbacks.insert(hApi, callback);
    return NUR_NO_ERROR;
}

int NurApiSetUsbAutoConnect(NUR_HANDLE hApi, int enable)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiSetUsbAutoConnect %1 %2").arg(handleText(hApi)).arg(enable));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    for (const Device &d : qAsConst(l.devices))
        if (d.kind == Kind::Usb)
            if (int e = l.failure(&d, "NurApiSetUsbAutoConnect"))
                return e;
    if (int e = l.globalFailures.value(QStringLiteral("NurApiSetUsbAutoConnect")))
        return e;
    hd->usbAuto = enable != 0;
    if (hd->usbAuto) {
        l.tryUsbAutoConnect(hApi, hd);
    } else if (Device *d = l.deviceOf(hd); d && d->kind == Kind::Usb) {
        hd->device = 0;
        hd->streaming = false;
    }
    return NUR_NO_ERROR;
}

int NurApiConnectSerialPort(NUR_HANDLE hApi, int portNumber, int baudRate)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiConnectSerialPort %1 %2 %3").arg(handleText(hApi)).arg(portNumber).arg(baudRate));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    for (auto it = l.devices.begin(); it != l.devices.end(); ++it) {
        if (it->kind != Kind::Serial || it->port != portNumber)
            continue;
        if (int e = l.failure(&it.value(), "NurApiConnectSerialPort"))
            return e;
        if (baudRate != 115200)
            return NUR_ERROR_TR_TIMEOUT;
        if (l.inUse(it.key()) && hd->device != it.key())
            return NUR_ERROR_TRANSPORT;
        l.connectTo(hApi, hd, it.key());
        return NUR_NO_ERROR;
    }
    return NUR_ERROR_TRANSPORT;
}

int NurApiConnectSocket(NUR_HANDLE hApi, const char *address, int port)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    const QString addr = QString::fromUtf8(address ? address : "");
    l.log(QStringLiteral("NurApiConnectSocket %1 %2").arg(addr).arg(port));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    for (auto it = l.devices.begin(); it != l.devices.end(); ++it) {
        if (it->kind != Kind::Network || it->address != addr)
            continue;
        if (int e = l.failure(&it.value(), "NurApiConnectSocket"))
            return e;
        if (it->serverPort != port)
            return NUR_ERROR_TR_TIMEOUT;
        if (l.inUse(it.key()) && hd->device != it.key())
            return NUR_ERROR_TRANSPORT;
        l.connectTo(hApi, hd, it.key());
        return NUR_NO_ERROR;
    }
    return NUR_ERROR_TR_TIMEOUT;
}

int NurApiIsConnected(NUR_HANDLE hApi)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiIsConnected %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (int e = l.failure(d, "NurApiIsConnected"))
        return e;
    return NUR_NO_ERROR;
}

int NurApiDisconnect(NUR_HANDLE hApi)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiDisconnect %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    hd->device = 0;
    hd->usbAuto = false;
    hd->streaming = false;
    return NUR_NO_ERROR;
}

int NurApiPing(NUR_HANDLE hApi, char16_t *response)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiPing %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (int e = l.failure(d, "NurApiPing"))
        return e;
    if (response)
        copyText(response, 16, QStringLiteral("OK"));
    return NUR_NO_ERROR;
}

int NurApiSetLogLevel(NUR_HANDLE hApi, int level)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiSetLogLevel %1 %2").arg(handleText(hApi)).arg(level));
    return l.handle(hApi) ? NUR_NO_ERROR : NUR_ERROR_INVALID_HANDLE;
}

int NurApiGetModuleSetup(NUR_HANDLE hApi, uint32_t flags, NUR_MODULESETUP *setup, int setupSize)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiGetModuleSetup %1 %2").arg(handleText(hApi)).arg(flags));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (!setup || setupSize != int(sizeof(NUR_MODULESETUP)))
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiGetModuleSetup"))
        return e;
    const NurSim::ModuleState &m = d->module;
    if (flags & NUR_SETUP_TXLEVEL)
        setup->txLevel = m.txLevel;
    if (flags & NUR_SETUP_OPFLAGS)
        setup->opFlags = m.opFlags;
    if (flags & NUR_SETUP_ANTMASKEX)
        setup->antennaMaskEx = m.antennaMaskEx;
    if (flags & NUR_SETUP_PERANTPOWER_EX)
        std::copy(std::begin(m.antPowerEx), std::end(m.antPowerEx), setup->antPowerEx);
    if (flags & NUR_SETUP_RXSENS)
        setup->rxSensitivity = m.rxSensitivity;
    return NUR_NO_ERROR;
}

int NurApiSetModuleSetup(NUR_HANDLE hApi, uint32_t flags, NUR_MODULESETUP *setup, int setupSize)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiSetModuleSetup %1 %2").arg(handleText(hApi)).arg(flags));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (!setup || setupSize != int(sizeof(NUR_MODULESETUP)))
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiSetModuleSetup"))
        return e;
    // Validate everything before applying anything.
    if ((flags & NUR_SETUP_TXLEVEL) && (setup->txLevel < 0 || setup->txLevel > NUR_TXLEVEL_MAX))
        return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    if (flags & NUR_SETUP_PERANTPOWER_EX)
        for (int p : setup->antPowerEx)
            if (p < -1 || p > NUR_TXLEVEL_MAX)
                return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    if ((flags & NUR_SETUP_RXSENS) && (setup->rxSensitivity < 0 || setup->rxSensitivity > 2))
        return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    NurSim::ModuleState &m = d->module;
    if (flags & NUR_SETUP_TXLEVEL)
        m.txLevel = setup->txLevel;
    if (flags & NUR_SETUP_OPFLAGS)
        m.opFlags = setup->opFlags;
    if (flags & NUR_SETUP_ANTMASKEX)
        m.antennaMaskEx = setup->antennaMaskEx;
    if (flags & NUR_SETUP_PERANTPOWER_EX)
        std::copy(std::begin(setup->antPowerEx), std::end(setup->antPowerEx), m.antPowerEx);
    if (flags & NUR_SETUP_RXSENS)
        m.rxSensitivity = setup->rxSensitivity;
    return NUR_NO_ERROR;
}

int NurApiGetReaderInfo(NUR_HANDLE hApi, NUR_READERINFO *info, int infoSize)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiGetReaderInfo %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (!info || infoSize != int(sizeof(NUR_READERINFO)))
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiGetReaderInfo"))
        return e;
    std::memset(info, 0, sizeof *info);
    const NurSim::DeviceInfo &i = d->info;
    copyText(info->serial, 32, i.serial);
    copyText(info->altSerial, 32, i.altSerial);
    copyText(info->name, 32, i.name);
    copyText(info->fccId, 48, i.fccId);
    copyText(info->hwVersion, 16, i.hwVersion);
    info->swVerMajor = i.swMajor;
    info->swVerMinor = i.swMinor;
    info->devBuild = i.devBuild;
    info->numGpio = i.numGpio;
    info->numSensors = i.numSensors;
    info->numRegions = i.numRegions;
    info->numAntennas = i.numAntennas;
    info->maxAntennas = i.numAntennas;
    return NUR_NO_ERROR;
}

int NurApiGetFWINFO(NUR_HANDLE hApi, char16_t *buffer, int bufferLen)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiGetFWINFO %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (!buffer || bufferLen <= 0)
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiGetFWINFO"))
        return e;
    const QString text = d->info.fwInfo.isEmpty()
        ? QStringLiteral("<FWINFO>NAME=%1;FW=%2.%3-%4</FWINFO>")
              .arg(d->info.name).arg(d->info.swMajor).arg(d->info.swMinor).arg(QChar(d->info.devBuild))
        : d->info.fwInfo;
    copyText(buffer, bufferLen, text.left(bufferLen - 1));
    return NUR_NO_ERROR;
}

int NurApiGetErrorMessage(int error, char16_t *buffer, int bufferLen)
{
    if (!buffer || bufferLen <= 0)
        return NUR_ERROR_INVALID_PARAMETER;
    copyText(buffer, bufferLen, errorText(error).left(bufferLen - 1));
    return NUR_NO_ERROR;
}

int NurApiStartInventoryStream(NUR_HANDLE hApi, int rounds, int q, int session)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiStartInventoryStream %1 %2 %3 %4").arg(handleText(hApi)).arg(rounds).arg(q).arg(session));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (int e = l.failure(d, "NurApiStartInventoryStream"))
        return e;
    if (rounds < 0 || rounds > 10 || q < 0 || q > 15 || session < 0 || session > 3)
        return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    hd->streaming = true;
    hd->rounds = rounds;
    return NUR_NO_ERROR;
}

int NurApiStopInventoryStream(NUR_HANDLE hApi)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiStopInventoryStream %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (int e = l.failure(d, "NurApiStopInventoryStream"))
        return e;
    hd->streaming = false;
    return NUR_NO_ERROR;
}

int NurApiSimpleInventory(NUR_HANDLE hApi, NUR_INVENTORY_RESPONSE *response)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiSimpleInventory %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (!response)
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiSimpleInventory"))
        return e;
    const QVector<NUR_TAG_DATA> found = l.inventory(*d);
    Library::merge(hd->moduleMemory, found);
    std::memset(response, 0, sizeof *response);
    response->numTagsFound = found.size();
    response->numTagsMem = hd->moduleMemory.size();
    response->roundsDone = 1;
    return NUR_NO_ERROR;
}

int NurApiFetchTags(NUR_HANDLE hApi, int includeMeta, int *tagsAdded)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiFetchTags %1 %2").arg(handleText(hApi)).arg(includeMeta));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    if (int e = l.failure(d, "NurApiFetchTags"))
        return e;
    const int before = hd->buffer.size();
    Library::merge(hd->buffer, hd->moduleMemory);
    hd->moduleMemory.clear();
    if (tagsAdded)
        *tagsAdded = hd->buffer.size() - before;
    return NUR_NO_ERROR;
}

int NurApiGetTagCount(NUR_HANDLE hApi, int *count)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiGetTagCount %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    if (!count)
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(l.deviceOf(hd), "NurApiGetTagCount"))
        return e;
    *count = hd->buffer.size();
    return NUR_NO_ERROR;
}

int NurApiGetTagData(NUR_HANDLE hApi, int idx, NUR_TAG_DATA *tagData)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiGetTagData %1 %2").arg(handleText(hApi)).arg(idx));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    if (!tagData || idx < 0 || idx >= hd->buffer.size())
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(l.deviceOf(hd), "NurApiGetTagData"))
        return e;
    *tagData = hd->buffer.at(idx);
    return NUR_NO_ERROR;
}

int NurApiClearTags(NUR_HANDLE hApi)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiClearTags %1").arg(handleText(hApi)));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    if (int e = l.failure(l.deviceOf(hd), "NurApiClearTags"))
        return e;
    hd->buffer.clear();
    hd->moduleMemory.clear();
    return NUR_NO_ERROR;
}

int NurApiWriteTagByEPC(NUR_HANDLE hApi, uint32_t passwd, int secured,
                        const uint8_t *epcBuffer, uint32_t epcBufferLen,
                        uint8_t bank, uint32_t address, int byteCount, const uint8_t *data)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiWriteTagByEPC %1 %2 %3 %4 %5 %6 %7")
              .arg(handleText(hApi)).arg(passwd).arg(secured).arg(epcBufferLen).arg(bank).arg(address).arg(byteCount));
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    Device *d = l.deviceOf(hd);
    if (!d)
        return NUR_ERROR_TR_NOT_CONNECTED;
    NurSim::WriteRecord rec;
    rec.oldEpc = QByteArray(reinterpret_cast<const char *>(epcBuffer), epcBuffer ? int(epcBufferLen) : 0);
    rec.newEpc = QByteArray(reinterpret_cast<const char *>(data), data && byteCount > 0 ? byteCount : 0);
    rec.bank = bank;
    rec.address = int(address);
    rec.password = passwd;
    auto finish = [&](int result) {
        rec.result = result;
        d->writes.append(rec);
        return result;
    };
    if (!epcBuffer || !data || epcBufferLen == 0 || epcBufferLen > NUR_MAX_EPC_LENGTH || byteCount <= 0
        || byteCount > NUR_MAX_EPC_LENGTH)
        return finish(NUR_ERROR_INVALID_PARAMETER);
    if (byteCount % 2)
        return finish(NUR_ERROR_NOT_WORD_BOUNDARY);
    if (int e = l.failure(d, "NurApiWriteTagByEPC"))
        return finish(e);
    for (NurSim::Tag &t : d->tags) {
        if (t.epc != rec.oldEpc)
            continue;
        bool seen = false;
        for (auto a = t.rssi.constBegin(); a != t.rssi.constEnd(); ++a)
            if (a.key() >= 0 && a.key() < 32 && (d->module.antennaMaskEx & (1 << a.key())))
                seen = true;
        if (!seen)
            break;
        if (bank != 1)
            return finish(NUR_ERROR_G2_WRITE);
        // Bank 1 from word 2: the EPC itself, after CRC and PC words.
        if (address == 2) {
            t.epc = rec.newEpc;
            t.pc = static_cast<quint16>((t.pc & 0x07FF) | ((byteCount / 2) << 11));
        }
        return finish(NUR_NO_ERROR);
    }
    return finish(NUR_ERROR_NO_TAG);
}

int NurApiDiscoverDevices(NUR_HANDLE hApi, int timeoutMs)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiDiscoverDevices %1 %2").arg(handleText(hApi)).arg(timeoutMs));
    if (!l.handle(hApi))
        return NUR_ERROR_INVALID_HANDLE;
    if (int e = l.globalFailures.value(QStringLiteral("NurApiDiscoverDevices")))
        return e;
    for (const NurSim::NetDevice &n : qAsConst(l.discoverable)) {
        NUR_NETDEV_INFO info;
        std::memset(&info, 0, sizeof info);
        const quint32 ip = QHostAddress(n.address).toIPv4Address();
        const quint32 host = QHostAddress(n.hostAddress).toIPv4Address();
        for (int i = 0; i < 4; ++i) {
            info.ip[i] = static_cast<uint8_t>(ip >> (24 - 8 * i));
            info.hostIp[i] = static_cast<uint8_t>(host >> (24 - 8 * i));
        }
        info.hostMode = n.hostMode;
        info.hostPort = n.hostPort;
        info.serverPort = n.serverPort;
        copyText(info.name, 32, QStringLiteral("NUR"));
        l.post(hApi, NUR_NOTIFICATION_DEVSEARCH, QByteArray(reinterpret_cast<const char *>(&info), sizeof info));
    }
    return NUR_NO_ERROR;
}

// ---- the simulation controls ----

namespace NurSim {

void reset()
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    l.demoInterval = 0;
    l.demoDevice = 0;
    l.waitIdle(lock);
    l.devices.clear();
    l.handles.clear();
    l.createFails = false;
    l.globalFailures.clear();
    l.discoverable.clear();
    l.calls.clear();
    l.everCallbacks.clear();
}

static int addDevice(Device d)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    const int id = l.nextDevice++;
    l.devices.insert(id, d);
    if (d.kind == Kind::Usb)
        for (auto it = l.handles.begin(); it != l.handles.end(); ++it)
            l.tryUsbAutoConnect(it.key(), &it.value());
    return id;
}

int addUsbReader(const DeviceInfo &info)
{
    Device d;
    d.kind = Kind::Usb;
    d.info = info;
    return addDevice(d);
}

int addSerialReader(int portNumber, const DeviceInfo &info)
{
    Device d;
    d.kind = Kind::Serial;
    d.port = portNumber;
    d.info = info;
    return addDevice(d);
}

int addNetworkReader(const QString &address, const DeviceInfo &info, int serverPort)
{
    Device d;
    d.kind = Kind::Network;
    d.address = address;
    d.serverPort = serverPort;
    d.info = info;
    return addDevice(d);
}

void removeDevice(int device)
{
    dropConnection(device);
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.devices.remove(device);
}

void setDiscoverable(const QList<NetDevice> &devices)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.discoverable = devices;
}

void setCreateFails(bool fails)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.createFails = fails;
}

void setTags(int device, const QList<Tag> &tags)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    if (l.devices.contains(device))
        l.devices[device].tags = tags;
}

QList<Tag> tags(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    return l.devices.value(device).tags;
}

void setFailure(int device, const QString &operation, int error)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    QHash<QString, int> *map = device == 0 ? &l.globalFailures
                                           : (l.devices.contains(device) ? &l.devices[device].failures : nullptr);
    if (!map)
        return;
    if (error)
        map->insert(operation, error);
    else
        map->remove(operation);
}

void streamCycle(int device, bool stopped)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.streamCycleLocked(device, stopped);
}

void dropConnection(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    for (auto it = l.handles.begin(); it != l.handles.end(); ++it) {
        if (it->device != device)
            continue;
        it->device = 0;
        it->streaming = false;
        l.post(it.key(), NUR_NOTIFICATION_TRDISCONNECTED, QByteArray());
    }
}

void notify(NUR_HANDLE handle, int type, const QByteArray &data)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    // Delivered with the handle's callback even when the handle is gone,
    // as a notification already on its way would be.
    const NotificationCallback cb = l.everCallbacks.value(handle, nullptr);
    if (!cb)
        return;
    l.queue.push_back(Pending{cb, handle, ++l.notifyClock, type, data});
    l.startThread();
    l.wake.notify_all();
}

QList<NUR_HANDLE> handlesOf(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    QList<NUR_HANDLE> out;
    for (auto it = l.handles.constBegin(); it != l.handles.constEnd(); ++it)
        if (it->device == device)
            out.append(it.key());
    return out;
}

bool isStreaming(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    for (const Handle &h : qAsConst(l.handles))
        if (h.device == device && h.streaming)
            return true;
    return false;
}

int streamRounds(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    for (const Handle &h : qAsConst(l.handles))
        if (h.device == device)
            return h.rounds;
    return -1;
}

ModuleState module(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    return l.devices.value(device).module;
}

QList<WriteRecord> writes(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    return l.devices.value(device).writes;
}

int liveHandles()
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    return l.handles.size();
}

QStringList calls()
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    return l.calls;
}

void clearCalls()
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.calls.clear();
}

void waitForNotifications()
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    l.waitIdle(lock);
}

void installDemo(int intervalMs)
{
    DeviceInfo info;
    info.serial = QStringLiteral("DEMO0001");
    info.name = QStringLiteral("NUR-05WL2");
    const int id = addNetworkReader(QStringLiteral("127.0.0.1"), info);
    setDiscoverable({NetDevice{QStringLiteral("127.0.0.1")}});
    QList<Tag> field;
    const char *epcs[] = {"3E70A4B2000A01025FEE6600", "3E70A4B2000A01025FEE6601", "3E70A4B2000A01025FEE6602"};
    int rssi = -40;
    for (const char *e : epcs) {
        Tag t;
        t.epc = QByteArray::fromHex(e);
        t.rssi.insert(0, rssi);
        rssi -= 8;
        field.append(t);
    }
    setTags(id, field);
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.demoDevice = id;
    l.demoInterval = intervalMs > 0 ? intervalMs : 250;
    l.startThread();
    l.wake.notify_all();
}

} // namespace NurSim
