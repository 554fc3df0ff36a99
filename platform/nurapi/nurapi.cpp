// Our NUR API stand-in and the simulated readers behind it (nursim.h).
// One lock guards all library state; notifications are queued and delivered
// by a thread of the library's own without that lock held, so a callback may
// call back into the library.

#include "platform/nurapi/nurapi.h"
#include "platform/nurapi/nursim.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// How a reader is attached. It decides which connect call can find the reader and which property
// identifies it.
enum class Kind { Usb, Serial, Network };

// One simulated reader. Handles refer to it by its key in Library::devices, so what is stored here
// (module settings, tags, write records) outlasts a connection and is seen by the next handle that
// connects.
struct Device {
    Kind kind = Kind::Usb;
    // The number for COM ports. It is -1 for a serial reader known only by a device path, which is
    // then reached by portName.
    int port = 0;
    QString portName;           // serial: "COM3" or a device path
    QString address;
    int serverPort = 4333;
    NurSim::DeviceInfo info;
    QList<NurSim::Tag> tags;
    // Errors to return on purpose, keyed by the name of the library function.
    QHash<QString, int> failures;
    NurSim::ModuleState module;
    QList<NurSim::WriteRecord> writes;
    bool fromFile = false;      // loaded from the field file; streams by itself
};

// The readers a field file describes.
struct Field {
    // Milliseconds between two stream cycles.
    int interval = 250;
    QList<Device> devices;
    QList<NurSim::NetDevice> discoverable;
};

// The identity that carries a device over a reload of the field file.
QString identity(const Device &d)
{
    // The prefix keeps the kinds apart, so a USB serial number that happens to equal a port name
    // is still a different reader.
    switch (d.kind) {
    case Kind::Usb: return QStringLiteral("usb:") + d.info.serial;
    case Kind::Serial: return QStringLiteral("serial:") + d.portName;
    case Kind::Network: return QStringLiteral("network:") + d.address;
    }
    return QString();
}

// Declared ahead because Library::pollField() calls it, while the parser itself comes after the
// class.
bool parseField(const QByteArray &content, Field *field, QString *error);

// The state of one caller's handle. Tags pass through two stores: a simple inventory fills
// moduleMemory, and fetching moves them into buffer, from which they are counted and read. Stream
// cycles write to buffer directly.
struct Handle {
    NotificationCallback callback = nullptr;
    // Key in Library::devices, or 0 when not connected. Keys start at 1, so 0 cannot be a reader.
    int device = 0;
    // Stays set when a connection drops, so that the handle attaches again when a USB reader is
    // added.
    bool usbAuto = false;
    bool streaming = false;
    int rounds = 0;
    QVector<NUR_TAG_DATA> moduleMemory;
    QVector<NUR_TAG_DATA> buffer;
};

// A notification waiting for delivery. It carries its own copy of the callback and data, so
// freeing the handle or changing its callback does not affect one already queued.
struct Pending {
    NotificationCallback callback = nullptr;
    NUR_HANDLE handle = NUR_INVALID_HANDLE;
    uint32_t timestamp = 0;
    int type = 0;
    QByteArray data;
};

// Upper limit of the call log; beyond it the oldest lines are dropped.
constexpr int maxCallLines = 10000;

// The whole state of the simulation and the thread that serves it. The thread delivers queued
// notifications first, and only with an empty queue runs stream cycles and looks at the field
// file. Members are read and written with m held; the methods expect the caller to hold it, and
// those that must release it for a while take the lock itself as a parameter.
struct Library {
    std::mutex m;
    // Signalled when the thread has something new to look at: a queued notification, or a changed
    // stream or poll schedule.
    std::condition_variable wake;
    // Signalled when the queue has run empty and no callback is running.
    std::condition_variable idle;
    std::deque<Pending> queue;
    // True while a callback runs without the lock. An empty queue alone does not mean that the
    // last notification has been handled.
    bool delivering = false;
    bool threadStarted = false;

    QHash<int, Device> devices;
    QMap<NUR_HANDLE, Handle> handles;
    QMap<NUR_HANDLE, NotificationCallback> everCallbacks; // kept after a handle is freed
    // Counts up and is not set back by reset(), so a late notification of an old handle cannot be
    // mistaken for one of a new handle.
    NUR_HANDLE nextHandle = 1;
    int nextDevice = 1;
    bool createFails = false;
    QHash<QString, int> globalFailures;
    QList<NurSim::NetDevice> discoverable;
    QStringList calls;
    // A running number given to each tag reading as its timestamp, not a time. It wraps to 0 after
    // 65535.
    uint16_t tagClock = 0;
    uint32_t notifyClock = 0;
    // Lets several handles attach to the same USB reader automatically. Otherwise a reader serves
    // one handle.
    bool sharedUsb = false;

    // Devices marked fromFile get a stream cycle every streamInterval ms.
    int streamInterval = 0;
    std::chrono::steady_clock::time_point nextStream;

    // The field file, looked at every fieldPollMs on the library's thread.
    QString fieldPath;
    QByteArray fieldContent;
    bool fieldLoaded = false;
    int fieldPollMs = 500;
    std::chrono::steady_clock::time_point nextPoll;
    quint64 fieldGeneration = 0; // bumped whenever the file or the devices are replaced

    // Caller holds m.
    void log(const QString &line)
    {
        calls.append(line);
        if (calls.size() > maxCallLines)
            calls.erase(calls.begin(), calls.begin() + (calls.size() - maxCallLines));
    }

    // Queues a notification for a handle; the caller holds m. Without a callback at this moment
    // the notification is dropped and not kept for later, so a callback has to be set before
    // connecting for the connected notification to arrive.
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

    // Starts the thread on first need; the caller holds m, which keeps two callers from starting
    // it twice. The thread is detached and its loop has no exit, so the Library object must not be
    // deleted.
    void startThread()
    {
        if (threadStarted)
            return;
        threadStarted = true;
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            // Reached with the lock held and no callback running, so this is the one point where
            // waitIdle() can be told that all is quiet.
            if (queue.empty()) {
                delivering = false;
                idle.notify_all();
                const Clock::time_point now = Clock::now();
                if (streamInterval > 0 && now >= nextStream) {
                    // Counted from now and not from the planned time, so missed cycles are not
                    // made up. With an interval of 250 ms, a callback that takes 1000 ms is
                    // followed by one cycle, not four.
                    nextStream = now + std::chrono::milliseconds(streamInterval);
                    const QList<int> ids = devices.keys();
                    for (int id : ids) {
                        auto it = devices.constFind(id);
                        if (it != devices.constEnd() && it->fromFile)
                            streamCycleLocked(id, false);
                    }
                    // Back to the top, so that what the cycle posted is delivered before anything
                    // else is done.
                    continue;
                }
                if (!fieldPath.isEmpty() && now >= nextPoll) {
                    // Set before the poll, because pollField() releases the lock and a caller may
                    // set a new time meanwhile.
                    nextPoll = now + std::chrono::milliseconds(fieldPollMs);
                    pollField(lock);
                    continue;
                }
                // Sleeps until the earlier of the two due times, or without a limit when neither
                // task is on. The loop checks everything again after waking, so a wake-up without
                // cause does no harm.
                if (streamInterval > 0 && !fieldPath.isEmpty())
                    wake.wait_until(lock, std::min(nextStream, nextPoll));
                else if (streamInterval > 0)
                    wake.wait_until(lock, nextStream);
                else if (!fieldPath.isEmpty())
                    wake.wait_until(lock, nextPoll);
                else
                    wake.wait(lock);
                continue;
            }
            Pending p = std::move(queue.front());
            queue.pop_front();
            // Set before the lock is released, so that waitIdle() cannot see an empty queue and
            // return while the callback is still running.
            delivering = true;
            lock.unlock();
            // The data pointer belongs to p and is valid only during the call; a callback that
            // needs the bytes later has to copy them.
            p.callback(p.handle, p.timestamp, p.type, p.data.constData(), p.data.size());
            lock.lock();
        }
    }

    // Looks up a handle; null for one unknown or freed. The pointer is into the map, so it is good
    // only while m is held and the map is not changed.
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

    // The error planted for an operation, or 0 for none. An error set for the reader wins over one
    // set for all readers. A null reader checks only the latter.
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

    // Attaches a handle to a reader; the caller has checked that the reader may be taken. Both tag
    // stores are emptied, so tags of an earlier reader do not show up as read by this one, and
    // streaming has to be started again.
    void connectTo(NUR_HANDLE h, Handle *hd, int device)
    {
        hd->device = device;
        hd->streaming = false;
        hd->moduleMemory.clear();
        hd->buffer.clear();
        post(h, NUR_NOTIFICATION_TRCONNECTED, QByteArray());
    }

    // Attaches an unconnected handle with auto-connect on to a free USB reader. The readers are in
    // a QHash, which has no defined order, so with several free ones the choice must not be relied
    // on.
    void tryUsbAutoConnect(NUR_HANDLE h, Handle *hd)
    {
        if (!hd->usbAuto || hd->device)
            return;
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            if (it->kind == Kind::Usb && (sharedUsb || !inUse(it.key()))) {
                connectTo(h, hd, it.key());
                return;
            }
        }
    }

    // What one inventory round of the reader sees: a reading for each tag that has a signal on an
    // enabled antenna. With a tag at -60 on antenna 0 and -45 on antenna 1, mask 1 reports antenna
    // 0 at -60, while mask 3 reports antenna 1 at -45.
    QVector<NUR_TAG_DATA> inventory(const Device &d)
    {
        QVector<NUR_TAG_DATA> found;
        for (const NurSim::Tag &t : d.tags) {
            int bestAnt = -1;
            int bestRssi = 0;
            for (auto a = t.rssi.constBegin(); a != t.rssi.constEnd(); ++a) {
                // Antenna numbers are bit positions in a 32-bit mask; numbers outside 0 to 31 have
                // no bit and are skipped.
                if (a.key() < 0 || a.key() >= 32 || !(d.module.antennaMaskEx & (1 << a.key())))
                    continue;
                if (bestAnt < 0 || a.value() > bestRssi) {
                    bestAnt = a.key();
                    bestRssi = a.value();
                }
            }
            // No enabled antenna hears the tag, so it is not reported at all.
            if (bestAnt < 0)
                continue;
            NUR_TAG_DATA td;
            std::memset(&td, 0, sizeof td);
            td.timestamp = ++tagClock;
            td.rssi = static_cast<int8_t>(std::clamp(bestRssi, -128, 127));
            // Shifts the signal by 100 before limiting it to the signed byte, so -45 becomes 55.
            td.scaledRssi = static_cast<int8_t>(std::clamp(bestRssi + 100, -128, 127));
            // Consecutive readings go through channels 0 to 3 in turn, which gives the frequencies
            // 865700, 866300, 866900 and 867500.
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

    // Adds the tags to a tag memory, a tag already there replaced in place.
    // Found by EPC through a hash, so a field of thousands stays linear.
    static void merge(QVector<NUR_TAG_DATA> &into, const QVector<NUR_TAG_DATA> &tags)
    {
        const auto key = [](const NUR_TAG_DATA &t) {
            return QByteArray(reinterpret_cast<const char *>(t.epc), t.epcLen);
        };
        QHash<QByteArray, int> at;
        at.reserve(into.size() + tags.size());
        // Filled from the end, so that if an EPC were in the list twice its first position would
        // be the one kept.
        for (int i = into.size() - 1; i >= 0; --i)
            at.insert(key(into.at(i)), i);
        for (const NUR_TAG_DATA &t : tags) {
            const QByteArray epc = key(t);
            const auto same = at.constFind(epc);
            if (same == at.cend()) {
                // The size before appending is the index the new tag will get. Positions of older
                // tags do not change: merging B and C into A, B gives A, B, C with B's reading
                // renewed in place.
                at.insert(epc, into.size());
                into.append(t);
            } else {
                into[same.value()] = t;
            }
        }
    }

    // One stream cycle for each streaming handle of the reader; the caller holds m. The tags are
    // stored in the handle's buffer before the notification is queued, so the callback finds them
    // there.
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
            // The number of tags seen in this cycle, including those the buffer held already.
            // NurApiFetchTags, in contrast, counts only new ones.
            data.tagsAdded = found.size();
            data.stopped = stopped ? 1 : 0;
            data.roundsDone = it->rounds;
            // A cycle marked as stopped ends the stream, and the handle gets no more cycles until
            // it starts one again.
            if (stopped)
                it->streaming = false;
            post(it.key(), NUR_NOTIFICATION_INVENTORYSTREAM,
                 QByteArray(reinterpret_cast<const char *>(&data), sizeof data));
        }
    }

    // Waits until all notifications are delivered, releasing the lock meanwhile. It must not be
    // reached from a callback: delivering stays true until that callback returns, so the wait
    // would not end.
    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        idle.wait(lock, [this] { return queue.empty() && !delivering; });
    }

    // Drops the transport of every handle on the device.
    void dropLocked(int device)
    {
        for (auto it = handles.begin(); it != handles.end(); ++it) {
            if (it->device != device)
                continue;
            // usbAuto and the tag stores are left alone. The handle can attach to a USB reader
            // added later, and the tags it has buffered can still be read until it connects again.
            it->device = 0;
            it->streaming = false;
            post(it.key(), NUR_NOTIFICATION_TRDISCONNECTED, QByteArray());
        }
    }

    // Reads the field file without the lock (a caller's library calls must
    // not wait for the disk) and applies it when its content changed.
    // False with the reason when the file cannot be read or parsed; the
    // readers stay as they were (a file being saved may be half written).
    bool pollField(std::unique_lock<std::mutex> &lock, QString *error = nullptr)
    {
        // Copies taken under the lock, for use while it is released. They also show afterwards
        // whether the library still wants this file.
        const QString path = fieldPath;
        const quint64 generation = fieldGeneration;
        const QByteArray previous = fieldLoaded ? fieldContent : QByteArray();
        const bool seen = fieldLoaded;
        lock.unlock();
        QFile file(path);
        const bool readable = file.open(QIODevice::ReadOnly);
        const QByteArray content = readable ? file.readAll() : QByteArray();
        // The usual outcome of a poll. It returns before parsing, so an unchanged file costs only
        // the reading.
        if (readable && seen && content == previous) {
            lock.lock();
            return true; // unchanged
        }
        Field field;
        QString why = readable ? QString() : QStringLiteral("cannot be read (%1)").arg(file.errorString());
        const bool parsed = readable && parseField(content, &field, &why);
        lock.lock();
        if (error)
            *error = why;
        // The generation also catches a reset, or the same path loaded afresh, where comparing
        // paths alone would let an outdated result through.
        if (generation != fieldGeneration || path != fieldPath)
            return parsed; // reset or another file meanwhile
        if (!readable)
            return false;
        // Another thread may have applied the same content while this one was reading, as when
        // checkFieldFile() meets the library's own poll.
        if (fieldLoaded && content == fieldContent)
            return parsed;
        // Remembered even if it did not parse, so a file with a mistake is reported once and not
        // at each poll. The next change to the file is parsed again.
        fieldContent = content;
        fieldLoaded = true;
        if (!parsed) {
            if (!error) // a caller that asks for the reason reports it
                qWarning().noquote() << QStringLiteral("Simulated reader file %1: %2").arg(path, why);
            return false;
        }
        applyField(field);
        return true;
    }

    // Replaces the readers of the previous field file with those of `field`;
    // a reader with the same identity keeps its connections and module state.
    void applyField(const Field &field)
    {
        // Only readers marked fromFile take part in the comparison; those added one by one through
        // addUsbReader() and its like are not touched by a reload.
        QHash<QString, int> existing;
        for (auto it = devices.constBegin(); it != devices.constEnd(); ++it)
            if (it->fromFile)
                existing.insert(identity(*it), it.key());
        QSet<int> kept;
        QList<int> added;
        for (const Device &d : field.devices) {
            // 0 means no such reader, as keys start at 1.
            const int id = existing.value(identity(d), 0);
            if (id) {
                Device &old = devices[id];
                // Only what the file describes is replaced. Connections hold the reader's key and
                // the module settings, planted errors and write records stay in the old entry, so
                // a program connected to the reader notices only the changed tags.
                old.info = d.info;
                old.tags = d.tags;
                old.serverPort = d.serverPort;
                kept.insert(id);
            } else {
                const int fresh = nextDevice++;
                devices.insert(fresh, d);
                kept.insert(fresh);
                added.append(fresh);
            }
        }
        // Readers no longer in the file: their handles are told of the lost connection before the
        // entry goes.
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
            if (kept.contains(it.value()))
                continue;
            dropLocked(it.value());
            devices.remove(it.value());
        }
        // Done after the removals, so a handle that has just lost its USB reader is free to take
        // one of the new ones.
        for (int id : added)
            if (devices.value(id).kind == Kind::Usb)
                for (auto h = handles.begin(); h != handles.end(); ++h)
                    tryUsbAutoConnect(h.key(), &h.value());
        discoverable = field.discoverable;
        // The schedule is moved only when the interval changes. Otherwise each save of the file
        // would put off the next cycle.
        if (streamInterval != field.interval) {
            streamInterval = field.interval;
            nextStream = std::chrono::steady_clock::now() + std::chrono::milliseconds(streamInterval);
        }
        int tagCount = 0;
        for (const Device &d : field.devices)
            tagCount += d.tags.size();
        qDebug().noquote() << QStringLiteral("Simulated reader file %1: %2 readers, %3 tags")
                                  .arg(fieldPath).arg(field.devices.size()).arg(tagCount);
        startThread();
        wake.notify_all();
    }
};

// The one Library object. Callers fetch it before they lock m, because the first call may run
// installDemo(), which takes the lock itself, and the mutex cannot be locked twice by one thread.
Library &lib()
{
    static Library *l = new Library; // outlives every caller, including the notification thread
    // With RAVEL_SIMULATED_READER set, the first use of the library installs
    // the demo field; its own calls back in here see the flag already set.
    static std::atomic<bool> demoChecked{false};
    if (!demoChecked.exchange(true) && qEnvironmentVariableIntValue("RAVEL_SIMULATED_READER"))
        NurSim::installDemo();
    return *l;
}

QString handleText(NUR_HANDLE h) { return QString::number(static_cast<qlonglong>(h)); }

// ---- the field file ----

bool readInt(const QJsonObject &o, const char *key, int low, int high, int fallback, int *out, QString *error,
             const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only an absent key takes the fallback. A key that is present with null is not undefined and
    // is refused below.
    if (v.isUndefined()) {
        *out = fallback;
        return true;
    }
    const double d = v.toDouble(-1e300);
    // A whole number survives the trip through qint64 unchanged: 2.0 passes, while 2.5 becomes 2,
    // differs and is refused. Text such as "2" fails isDouble().
    if (!v.isDouble() || d != double(qint64(d)) || d < low || d > high) {
        *error = QStringLiteral("%1: \"%2\" must be a whole number from %3 to %4").arg(where, QLatin1String(key)).arg(low).arg(high);
        return false;
    }
    *out = int(d);
    return true;
}

bool readText(const QJsonObject &o, const char *key, const QString &fallback, QString *out, QString *error,
              const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        *out = fallback;
        return true;
    }
    if (!v.isString()) {
        *error = QStringLiteral("%1: \"%2\" must be text").arg(where, QLatin1String(key));
        return false;
    }
    *out = v.toString().trimmed();
    return true;
}

// Reads one tag of a reader. The EPC is required, while antenna and signal fall back to 1 and -50.
bool parseTag(const QJsonValue &value, NurSim::Tag *tag, QString *error, const QString &where)
{
    if (!value.isObject()) {
        *error = where + QStringLiteral(": a tag must be an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    QString hex;
    if (!readText(o, "epc", QString(), &hex, error, where))
        return false;
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    // Checked here because QByteArray::fromHex() skips characters that are not hexadecimal and
    // would quietly give a different EPC. Two digits make a byte, hence the even count.
    if (hex.isEmpty() || hex.size() % 2 || hex.size() > 2 * NUR_MAX_EPC_LENGTH || !hexDigits.match(hex).hasMatch()) {
        *error = QStringLiteral("%1: \"epc\" must be 2 to %2 hexadecimal digits, an even number").arg(where).arg(2 * NUR_MAX_EPC_LENGTH);
        return false;
    }
    int antenna = 1;
    int rssi = -50;
    if (!readInt(o, "antenna", 1, NUR_MAX_ANTENNAS_EX, 1, &antenna, error, where)
        || !readInt(o, "rssi", -128, 127, -50, &rssi, error, where))
        return false;
    tag->epc = QByteArray::fromHex(hex.toLatin1());
    // The file numbers antennas from 1, the simulation from 0, so antenna 1 is bit 0 of the
    // antenna mask.
    tag->rssi = {{antenna - 1, rssi}};
    // The top five bits of the PC word hold the EPC length in 16-bit words, rounded up. An EPC of
    // 12 bytes is 6 words, and 6 shifted by 11 is 0x3000.
    tag->pc = static_cast<quint16>(((tag->epc.size() + 1) / 2) << 11);
    return true;
}

// Reads one reader of the file. The connection type decides which further keys are required. On
// failure d may be partly filled, and the caller discards it.
bool parseDevice(const QJsonValue &value, int index, Device *d, bool *discoverable, QString *error)
{
    const QString where = QStringLiteral("reader %1").arg(index + 1);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    QString connection;
    if (!readText(o, "connection", QString(), &connection, error, where))
        return false;
    *discoverable = false;
    if (connection == QLatin1String("serial")) {
        d->kind = Kind::Serial;
        if (!readText(o, "port", QString(), &d->portName, error, where))
            return false;
        // Stays -1 for a device path, which has no number. For "COM3" the digits after the prefix
        // give 3.
        d->port = -1;
        if (d->portName.startsWith(QLatin1String("COM"))) {
            bool ok = false;
            d->port = d->portName.mid(3).toInt(&ok);
            if (!ok || d->port <= 0) {
                *error = where + QStringLiteral(": \"port\" COM must be followed by a port number");
                return false;
            }
        } else if (!d->portName.startsWith(QLatin1String("/dev/")) || d->portName.size() <= 5) {
            *error = where + QStringLiteral(": \"port\" must be a COM port (COM3) or a device path (/dev/ttyUSB0)");
            return false;
        }
    } else if (connection == QLatin1String("usb")) {
        d->kind = Kind::Usb;
    } else if (connection == QLatin1String("network")) {
        d->kind = Kind::Network;
        if (!readText(o, "address", QString(), &d->address, error, where))
            return false;
        QHostAddress address;
        if (!address.setAddress(d->address) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = where + QStringLiteral(": \"address\" must be an IPv4 address");
            return false;
        }
        // Stored in Qt's own spelling of the address, because connecting and the identity compare
        // it as text.
        d->address = address.toString();
        if (!readInt(o, "serverPort", 1, 65535, 4333, &d->serverPort, error, where))
            return false;
        const QJsonValue found = o.value(QLatin1String("discoverable"));
        if (!found.isUndefined() && !found.isBool()) {
            *error = where + QStringLiteral(": \"discoverable\" must be true or false");
            return false;
        }
        *discoverable = found.toBool(true);
    } else {
        *error = where + QStringLiteral(": \"connection\" must be \"serial\", \"usb\" or \"network\"");
        return false;
    }
    // The default serial number comes from the position in the list: the first reader is SIM0001,
    // the second SIM0002. A USB reader is identified by its serial, so without one in the file,
    // changing the order of the readers changes which is which at a reload.
    if (!readText(o, "serial", QStringLiteral("SIM%1").arg(index + 1, 4, 10, QLatin1Char('0')), &d->info.serial, error, where)
        || !readText(o, "name", d->info.name, &d->info.name, error, where)
        || !readInt(o, "antennas", 1, NUR_MAX_ANTENNAS_EX, 4, &d->info.numAntennas, error, where))
        return false;
    const QJsonValue tags = o.value(QLatin1String("tags"));
    if (!tags.isUndefined() && !tags.isArray()) {
        *error = where + QStringLiteral(": \"tags\" must be a list");
        return false;
    }
    const QJsonArray list = tags.toArray();
    // Compares bytes and not digits, so "ab" and "AB" count as the same EPC. The check covers one
    // reader; two readers may both list a tag.
    QSet<QByteArray> seen;
    for (int i = 0; i < list.size(); ++i) {
        NurSim::Tag tag;
        if (!parseTag(list.at(i), &tag, error, QStringLiteral("%1, tag %2").arg(where).arg(i + 1)))
            return false;
        if (seen.contains(tag.epc)) {
            *error = QStringLiteral("%1, tag %2: EPC %3 is listed twice").arg(where).arg(i + 1)
                         .arg(QString::fromLatin1(tag.epc.toHex().toUpper()));
            return false;
        }
        seen.insert(tag.epc);
        d->tags.append(tag);
    }
    // Makes the reader stream by itself and marks it as one that the next reload may update or
    // remove.
    d->fromFile = true;
    return true;
}

// Turns the file's content into a Field and stops at the first mistake with a reason. The Field
// may be half filled by then, which is why it is applied only after the parse has succeeded as a
// whole.
bool parseField(const QByteArray &content, Field *field, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("must hold one JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    if (!readInt(o, "interval", 10, 60000, 250, &field->interval, error, QStringLiteral("field")))
        return false;
    const QJsonValue devices = o.value(QLatin1String("readers"));
    // The list is required but may be empty, which describes a field without readers.
    if (!devices.isArray()) {
        *error = QStringLiteral("\"readers\" must be a list");
        return false;
    }
    const QJsonArray list = devices.toArray();
    QSet<QString> identities;
    for (int i = 0; i < list.size(); ++i) {
        Device d;
        bool discoverable = false;
        if (!parseDevice(list.at(i), i, &d, &discoverable, error))
            return false;
        // Identities must be unique, because applyField() uses them to match the new readers with
        // the present ones.
        if (identities.contains(identity(d))) {
            *error = QStringLiteral("reader %1: another reader has the same port, address or (USB) serial").arg(i + 1);
            return false;
        }
        identities.insert(identity(d));
        if (discoverable)
            field->discoverable.append(NurSim::NetDevice{d.address, d.serverPort});
        field->devices.append(d);
    }
    return true;
}

// Copies text into a fixed field of UTF-16 units, cutting it to fit and filling the rest with
// zeros. Text that takes all units leaves no zero at the end, so a caller that needs one shortens
// the text first, as the firmware text and the error message do.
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
    // Numbers are not reused after a handle is freed. A failed creation returns above and uses up
    // no number.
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
    // Removing the handle also frees its reader for others, since inUse() looks only at existing
    // handles. Notifications already queued are still delivered.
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
    // Checked without a reader, so only an error set for all readers applies, even when the handle
    // is connected.
    if (int e = l.failure(nullptr, "NurApiSetNotificationCallback"))
        return e;
    hd->callback = callback;
    // A second record, which outlives the handle. NurSim::notify() uses it to deliver to a handle
    // already freed.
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
    // The handle may not be connected yet, so an error planted on any USB reader counts. The check
    // after the loop covers the case of no USB reader being present.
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

// Connects a handle to the first simulated serial device that `matches`.
template<typename Match>
static int connectSerial(Library &l, NUR_HANDLE hApi, int baudRate, Match matches)
{
    // The caller holds the lock. Port number and port name share this code and differ only in the
    // test they pass in.
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    for (auto it = l.devices.begin(); it != l.devices.end(); ++it) {
        if (it->kind != Kind::Serial || !matches(it.value()))
            continue;
        // Both serial connect calls look under this one name, so an error planted for
        // NurApiConnectSerialPort also hits NurApiConnectSerialDevice.
        if (int e = l.failure(&it.value(), "NurApiConnectSerialPort"))
            return e;
        // The simulated serial readers answer at 115200 only; at another speed the connection
        // times out.
        if (baudRate != 115200)
            return NUR_ERROR_TR_TIMEOUT;
        // A reader serves one handle at a time. The handle that already has it may connect again,
        // which empties its tag stores and sends a new connected notification.
        if (l.inUse(it.key()) && hd->device != it.key())
            return NUR_ERROR_TRANSPORT;
        l.connectTo(hApi, hd, it.key());
        return NUR_NO_ERROR;
    }
    return NUR_ERROR_TRANSPORT;
}

int NurApiConnectSerialPort(NUR_HANDLE hApi, int portNumber, int baudRate)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.log(QStringLiteral("NurApiConnectSerialPort %1 %2 %3").arg(handleText(hApi)).arg(portNumber).arg(baudRate));
    return connectSerial(l, hApi, baudRate, [&](const auto &device) { return device.port == portNumber; });
}

int NurApiConnectSerialDevice(NUR_HANDLE hApi, const char *portName, int baudRate)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    const QString name = QString::fromUtf8(portName ? portName : "");
    l.log(QStringLiteral("NurApiConnectSerialDevice %1 %2 %3").arg(handleText(hApi), name).arg(baudRate));
    return connectSerial(l, hApi, baudRate, [&](const auto &device) { return device.portName == name; });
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
    // The address is compared as text, so a host name does not find a reader listed by its number.
    // An unknown address and a wrong port both end in a timeout, while a reader held by another
    // handle gives a transport error.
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

// The answer is a result code and not a truth value: NUR_NO_ERROR means connected.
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
    // A disconnect the caller asked for, so no notification is sent, unlike a dropped connection.
    // Auto-connect is switched off as well, or the next USB reader added would attach to the
    // handle again.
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
    // The response buffer must have room for 16 units, because copyText() clears the full length
    // however short the text is.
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
    // The size shows whether the caller was built with the same structure layout; a different one
    // is refused before anything is written.
    if (!setup || setupSize != int(sizeof(NUR_MODULESETUP)))
        return NUR_ERROR_INVALID_PARAMETER;
    if (int e = l.failure(d, "NurApiGetModuleSetup"))
        return e;
    const NurSim::ModuleState &m = d->module;
    // Only the fields named in flags are filled in. The others keep what the caller had in them.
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
    // Each antenna's power may also be -1, which the general level above does not allow.
    if (flags & NUR_SETUP_PERANTPOWER_EX)
        for (int p : setup->antPowerEx)
            if (p < -1 || p > NUR_TXLEVEL_MAX)
                return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    if ((flags & NUR_SETUP_RXSENS) && (setup->rxSensitivity < 0 || setup->rxSensitivity > 2))
        return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    // The settings belong to the reader and not the handle, so they hold after a disconnect. Of
    // these, the antenna mask changes what is read: with mask 0 an inventory finds nothing.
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
    // Cleared only after all checks, so a call that fails leaves the caller's structure as it was.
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
    // A reader with no text of its own gets one built from its name and version. The build is
    // stored as a character code, so major 5, minor 1 and build 65 read as FW=5.1-A.
    const QString text = d->info.fwInfo.isEmpty()
        ? QStringLiteral("<FWINFO>NAME=%1;FW=%2.%3-%4</FWINFO>")
              .arg(d->info.name).arg(d->info.swMajor).arg(d->info.swMinor).arg(QChar(d->info.devBuild))
        : d->info.fwInfo;
    copyText(buffer, bufferLen, text.left(bufferLen - 1));
    return NUR_NO_ERROR;
}

// Needs no handle and touches no library state, so it takes no lock and leaves no line in the call
// log.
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
    // The accepted ranges are rounds 0 to 10, q 0 to 15 and session 0 to 3. q and session have no
    // effect on the simulated reading.
    if (rounds < 0 || rounds > 10 || q < 0 || q > 15 || session < 0 || session > 3)
        return NUR_ERROR_PARAMETER_OUT_OF_RANGE;
    // Starting only marks the handle. The cycles come from the library's thread for readers marked
    // fromFile, or from NurSim::streamCycle() for the others.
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
    // No final notification is sent, and those already queued still arrive after this call
    // returns. The buffer keeps its tags.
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
    // The result goes to the module memory, and NurApiFetchTags has to be called before the tags
    // can be read. With three tags in view, a second call again reports 3 found and 3 in memory,
    // as known tags are replaced.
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
    // Counts only tags new to the buffer: fetching A and B into a buffer that holds A gives 1.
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
    // A connection is not required here, so tags can still be counted and read after the reader
    // has dropped off. Without a reader only the errors set for all readers apply.
    if (int e = l.failure(l.deviceOf(hd), "NurApiGetTagCount"))
        return e;
    *count = hd->buffer.size();
    return NUR_NO_ERROR;
}

int NurApiGetTagData(NUR_HANDLE hApi, int idx, NUR_TAG_DATA *tagData)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    // Not in the call log: a reader's stream reads every tag of every
    // cycle, a copy from memory in the library; a line each would cost more
    // than the reading and push every other call out of the log.
    Handle *hd = l.handle(hApi);
    if (!hd)
        return NUR_ERROR_INVALID_HANDLE;
    // An index stays with its tag until the buffer is cleared or the handle connects again, since
    // merging adds at the end and replaces in place.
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
    // Both stores are emptied. If the module memory were kept, the next fetch would bring the old
    // tags back.
    hd->buffer.clear();
    hd->moduleMemory.clear();
    return NUR_NO_ERROR;
}

// Writes to the tag with the given EPC, provided an enabled antenna can see it. From here on each
// attempt on a connected reader is recorded with its result, whether it succeeds or fails.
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
    // Every return after this point goes through finish(), which is what puts the attempt into the
    // record; a plain return would leave it out.
    auto finish = [&](int result) {
        rec.result = result;
        d->writes.append(rec);
        return result;
    };
    if (!epcBuffer || !data || epcBufferLen == 0 || epcBufferLen > NUR_MAX_EPC_LENGTH || byteCount <= 0
        || byteCount > NUR_MAX_EPC_LENGTH)
        return finish(NUR_ERROR_INVALID_PARAMETER);
    // Tag memory is written in words of two bytes, so an odd count is refused.
    if (byteCount % 2)
        return finish(NUR_ERROR_NOT_WORD_BOUNDARY);
    if (int e = l.failure(d, "NurApiWriteTagByEPC"))
        return finish(e);
    for (NurSim::Tag &t : d->tags) {
        if (t.epc != rec.oldEpc)
            continue;
        bool seen = false;
        // The same antenna test as in inventory(): a tag that cannot be read cannot be written
        // either and ends as NUR_ERROR_NO_TAG.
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
            // Puts the new length in words into the top five bits and keeps the lower eleven.
            // Writing 8 bytes to a tag with PC 0x3000 gives 4 words and PC 0x2000.
            t.pc = static_cast<quint16>((t.pc & 0x07FF) | ((byteCount / 2) << 11));
        }
        return finish(NUR_NO_ERROR);
    }
    return finish(NUR_ERROR_NO_TAG);
}

// Reports each discoverable reader in a notification of its own. The call returns at once and the
// answers follow on the library's thread, so the handle needs a callback but no connection. The
// timeout is only logged.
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
            // Splits the address with the highest byte first: 0x0A000102 becomes 10, 0, 1, 2. Text
            // that is no IPv4 address gives four zeros.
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

// Returns the simulation to an empty state. It waits for running callbacks, so it must not be
// called from one.
void reset()
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    // Streaming and polling are switched off before the wait, because the wait releases the lock
    // and the thread could otherwise post new notifications meanwhile. The raised generation makes
    // a poll that is now reading the file discard its result.
    l.streamInterval = 0;
    l.fieldPath.clear();
    l.fieldContent.clear();
    l.fieldLoaded = false;
    ++l.fieldGeneration;
    l.sharedUsb = false;
    l.waitIdle(lock);
    l.devices.clear();
    l.handles.clear();
    l.createFails = false;
    l.globalFailures.clear();
    l.discoverable.clear();
    l.calls.clear();
    l.everCallbacks.clear();
}

// Registers a reader and returns its key. A new USB reader is offered to the handles in rising
// order, so unless sharing is on the oldest waiting handle gets it.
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

// A reader added by number gets the matching name as well, so it can be reached through either
// connect call.
int addSerialReader(int portNumber, const DeviceInfo &info)
{
    Device d;
    d.kind = Kind::Serial;
    d.port = portNumber;
    d.portName = QStringLiteral("COM%1").arg(portNumber);
    d.info = info;
    return addDevice(d);
}

int addSerialReader(const QString &port, const DeviceInfo &info)
{
    Device d;
    d.kind = Kind::Serial;
    // Remains -1 unless the name is COM with a number; such a reader is reached by its name.
    d.port = -1;
    if (port.startsWith(QLatin1String("COM"))) {
        bool ok = false;
        const int number = port.mid(3).toInt(&ok);
        if (ok)
            d.port = number;
    }
    d.portName = port;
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

// Connected handles are first told of the loss. dropConnection() takes the lock itself, so it has
// to be called before the lock is taken here.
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

void setSharedUsb(bool shared)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    l.sharedUsb = shared;
}

QList<SerialPort> serialPorts()
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    // The order is that of text, so COM10 comes before COM3. Readers sharing a port name appear
    // once.
    QMap<QString, SerialPort> ports; // in name order, as a system lists them
    for (const Device &d : qAsConst(l.devices))
        if (d.kind == Kind::Serial && !d.portName.isEmpty())
            ports.insert(d.portName, SerialPort{d.portName, QStringLiteral("NUR Module (simulated)"),
                                                QStringLiteral("NUR Module")});
    return ports.values();
}

void setTags(int device, const QList<Tag> &tags)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    // The check matters because operator[] on a QHash would create a reader for an unknown key.
    // New tags take effect with the next inventory or stream cycle.
    if (l.devices.contains(device))
        l.devices[device].tags = tags;
}

QList<Tag> tags(int device)
{
    Library &l = lib();
    std::lock_guard<std::mutex> g(l.m);
    // An unknown reader gives an empty list, as value() returns a default Device. EPCs rewritten
    // through NurApiWriteTagByEPC show up here.
    return l.devices.value(device).tags;
}

// Makes an operation fail with the given error until it is set back with 0. Device 0 stands for
// all readers. The operation is the text the library function passes to failure(), and a name no
// function asks for has no effect.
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

// Runs one cycle by hand, whether or not the reader streams by itself. It only queues the
// notifications; waitForNotifications() waits until they have been handled.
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
    l.dropLocked(device);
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

// The handles connected to a reader, in rising order. Device 0 lists the handles without a
// connection.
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

// The rounds given at the last stream start of the first handle on the reader, also after that
// stream has stopped; -1 when no handle is connected.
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

// The write attempts in the order they were made, failed ones included.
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

// Returns when the queue is empty and the last callback has finished. Calling it from a callback
// would wait for that same callback without end.
void waitForNotifications()
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    l.waitIdle(lock);
}

// Sets the file to watch and reads it at once. The result tells only about this first reading:
// after a failure the path stays set and is polled, so a file corrected or created later is still
// picked up.
bool loadFieldFile(const QString &path, QString *error, int pollMs)
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    l.fieldPath = path;
    l.fieldContent.clear();
    // Forgetting the earlier content makes the file count as new, so it is applied even if it is
    // the one already loaded. Until that succeeds the present readers stay.
    l.fieldLoaded = false;
    ++l.fieldGeneration;
    l.fieldPollMs = pollMs > 0 ? pollMs : 500;
    const bool ok = l.pollField(lock, error);
    // Counted from the end of the first reading, so the thread does not read the file again
    // straight away.
    l.nextPoll = std::chrono::steady_clock::now() + std::chrono::milliseconds(l.fieldPollMs);
    l.startThread();
    l.wake.notify_all();
    return ok;
}

// Looks at the file now instead of at the next poll. No reason is asked for, so a mistake in the
// file is written to the log as a warning.
void checkFieldFile()
{
    Library &l = lib();
    std::unique_lock<std::mutex> lock(l.m);
    if (!l.fieldPath.isEmpty())
        l.pollField(lock);
}

// Sets up readers without any calls from a test: from the field file if the variable names one,
// else a single network reader with three tags. The interval applies only to the latter, as a
// field file brings its own.
void installDemo(int intervalMs)
{
    const QString path = qEnvironmentVariable("RAVEL_SIMULATED_READER_FILE");
    if (!path.isEmpty()) {
        QString error;
        if (!loadFieldFile(path, &error))
            qWarning().noquote() << QStringLiteral("Simulated reader file %1: %2; watching it for changes").arg(path, error);
        return;
    }
    DeviceInfo info;
    info.serial = QStringLiteral("DEMO0001");
    info.name = QStringLiteral("NUR-05WL2");
    Device d;
    d.kind = Kind::Network;
    d.address = QStringLiteral("127.0.0.1");
    d.info = info;
    // The mark also makes this reader part of the next field file's reload, which removes it
    // unless the file lists a network reader with the same address.
    d.fromFile = true; // streams by itself
    // Three tagged items of the local server's demo data.
    const char *epcs[] = {"E28011700000000000000001", "E28011700000000000000002", "E28011700000000000000003"};
    int rssi = -40;
    for (const char *e : epcs) {
        Tag t;
        t.epc = QByteArray::fromHex(e);
        t.rssi.insert(0, rssi);
        // Each tag is 8 weaker than the one before, giving -40, -48 and -56, so the readings can
        // be told apart by signal.
        rssi -= 8;
        d.tags.append(t);
    }
    addDevice(d);
    setDiscoverable({NetDevice{QStringLiteral("127.0.0.1")}});
    Library &l = lib();
    // Taken only now, because addDevice() and setDiscoverable() above lock the mutex themselves.
    std::lock_guard<std::mutex> g(l.m);
    l.streamInterval = intervalMs > 0 ? intervalMs : 250;
    l.nextStream = std::chrono::steady_clock::now() + std::chrono::milliseconds(l.streamInterval);
    l.startThread();
    l.wake.notify_all();
}

} // namespace NurSim
