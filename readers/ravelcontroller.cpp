/*
 * Keeps the registered RFID readers, merges their tag batches and carries out tag writes with the
 * stock changes that follow. Serial readers are connected directly and network readers after a
 * discovery answer; both end up in m_readerMap through registerReader, which routes their signals
 * here. A batch enters at setEpcs and goes on to listeners, to the worker thread through operate
 * and, during a scan, into the products table. Writing and finding use m_primary, the first serial
 * reader that connected. The discovery callback reaches the controller through a locked map and a
 * queued call, and stopWorker has to end the worker thread before the controller goes.
 */
#include "readers/ravelcontroller.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/core/settingsstore.h"

#include "models/stock/stocksql.h"

#include "app/core/database.h"
#include "app/core/workerthreads.h"
#include "models/stock/productquantitytablemodel.h"
#include "display/ravelepcprocessor.h"
#include "platform/nurapi/nursim.h"
#include "app/core/ravelclock.h"
#include "readers/ravelveror.h"
#include "readers/tagepc.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Discovery handle -> controller, for the discovery notification function.
struct DiscoveryMap {
    // Guards controllers, which the notification function reads while a controller may be adding
    // or removing its handle.
    std::mutex mutex;
    QMap<NUR_HANDLE, RavelController *> controllers;
};

DiscoveryMap &discoveryMap()
{
    static DiscoveryMap *map = new DiscoveryMap; // the library's thread may outlive static destruction
    return *map;
}

// The lister starts empty, and connectToReaders then uses systemPorts instead.
RavelController::SerialPortLister &portLister()
{
    static RavelController::SerialPortLister lister;
    return lister;
}

// The system's serial ports by the name a reader connects with: COM3 on
// Windows, the device path (/dev/ttyUSB0) elsewhere. The simulated readers'
// ports follow, when the simulation has any.
QList<RavelController::SerialPort> systemPorts()
{
    QList<RavelController::SerialPort> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        const QString name = info.systemLocation();
#endif
        ports.append({name, info.description(), info.manufacturer()});
    }
    const auto simulated = NurSim::serialPorts();
    for (const NurSim::SerialPort &port : simulated)
        ports.append({port.portName, port.description, port.manufacturer});
    return ports;
}


// Local time with a two-digit year, used as the prefix of log lines; the database rows below take
// their time from utcNow.
QString localNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
}

// One full turn in radians, with which timedUpdate maps the elapsed share of a run to sine
// periods.
constexpr double twoPi = 6.283185307179586;

} // namespace

// Takes effect at the next connectToReaders. The constructor already runs that, so a lister meant
// for the first search has to be set before the controller is created.
void RavelController::setSerialPortLister(SerialPortLister lister)
{
    portLister() = std::move(lister);
}

// The helper objects come first, because connectToReaders fills m_readertable and loadSettings
// uses m_displaymode. Serial readers are tried right here, which blocks until each one has
// answered or failed; network readers follow later through foundReader, once the event loop
// delivers the discovery answers.
RavelController::RavelController(QObject *parent)
    : QObject(parent)
{
    qDebug() << "RavelController created";
    m_livestats = new LiveStats(this);
    m_displaymode = new DisplayModeSettings(this);
    m_readertable = new RfidDevicesTableModel(this);

    connectToReaders();
    loadSettings();

    m_timedtimer = new QTimer(this);
    connect(m_timedtimer, &QTimer::timeout, this, &RavelController::timedUpdate);

    connect(this, &RavelController::foundReader, this, &RavelController::addReader);
    discoverReaders();
    // The tag-trigger engine, on a thread of its own; every connection is
    // queued. Its product map loads as the thread's first task, before any
    // tag batch reaches it, and the interface does not wait for it.
    auto *worker = new RavelEpcProcessor;
    worker->followSettings(m_displaymode);
    // moveToThread refuses an object that has a parent, so the worker is created without one.
    worker->moveToThread(&m_workerThread);
    m_worker = worker;
    // With no parent to delete it, the worker is freed by this connection; Qt still handles
    // deferred deletions after a thread's event loop has ended.
    connect(&m_workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &RavelController::operate, worker, &RavelEpcProcessor::doWork);
    connect(this, &RavelController::workerProductMap, worker, &RavelEpcProcessor::updateProductMap);
    connect(worker, &RavelEpcProcessor::loadProduct, this, &RavelController::emitLoadProduct);
    connect(worker, &RavelEpcProcessor::removeProduct, this, &RavelController::emitRemoveProduct);
    connect(worker, &RavelEpcProcessor::updateCurrentProducts, this, &RavelController::setCurrentproducts);
    connect(worker, &RavelEpcProcessor::resultReady, this, &RavelController::handleResults);
    // Its connection opens only once the start's check has passed the file.
    Database::afterCheck(this, [this] {
        // stopWorker may have run before the check was over; the pointer is null then and there is
        // nothing to load for.
        if (!m_worker)
            return;
        // Called directly on this thread, before the queued reload that it announces.
        m_worker->noteQueuedReload();
        QMetaObject::invokeMethod(m_worker, &RavelEpcProcessor::updateProductMap, Qt::QueuedConnection);
    });
    // The thread ends with the controller, and at the latest before the
    // application object and the database connections go: a map load
    // still running then stops instead of reading on while the process ends.
    WorkerThreads::onAppEnd(this, [this] { stopWorker(); });
    m_workerThread.start(QThread::InheritPriority);
}

// Clears m_worker first, so that later calls find no worker to post to. The interruption request
// comes before quit, as quit only ends the event loop between two tasks and a running map load has
// to notice the request itself. Calling this again is fine: a finished thread makes quit and wait
// return at once, which the destructor relies on after the application-end hook has run.
void RavelController::stopWorker()
{
    m_worker = nullptr;
    m_workerThread.requestInterruption();
    m_workerThread.quit();
    m_workerThread.wait();
}

// The readers are children and are deleted by the QObject base after this body. They are cut off
// here, while the members that their signals would lead to still exist.
RavelController::~RavelController()
{
    stopWorker();
    releaseDiscoveryHandle();
    for (RavelReader *r : qAsConst(m_readerMap))
        disconnect(r, nullptr, this, nullptr);
    m_readerMap.clear();
}

// ---- discovery and registration ----

void RavelController::connectToReaders()
{
    // Tries the matching ports one after another on the calling thread. The first reader that
    // connects becomes m_primary if there is none yet; this is the only place that chooses one, so
    // a network reader never takes that role.
    qDebug() << "RavelController::connectToReaders() called";
    const QList<SerialPort> ports = portLister() ? portLister()() : systemPorts();
    for (const SerialPort &port : ports) {
        qDebug() << "description(): " << port.description;
        qDebug() << "manufacturer(): " << port.manufacturer;
        qDebug() << "portName(): " << port.portName;
        // Other serial devices are never opened, so a search does not disturb them.
        if (port.manufacturer != QLatin1String("NUR Module"))
            continue;
        auto *r = new RavelVeror(this);
        r->readerconnect(port.portName);
        if (r->connected()) {
            registerReader(port.portName, r);
            if (!m_primary)
                m_primary = r;
        } else {
            // A reader that failed to connect was not registered, so no map entry or table row
            // refers to it.
            delete r;
        }
    }
    checkConnected();
}

// The map entry goes first, so that a notification arriving from now on finds no controller and is
// dropped. The lock is released before NurApiFree, which lets a callback waiting for it finish
// while the handle is being freed.
void RavelController::releaseDiscoveryHandle()
{
    if (m_discoveryHandle == NUR_INVALID_HANDLE)
        return;
    {
        DiscoveryMap &map = discoveryMap();
        std::lock_guard<std::mutex> lock(map.mutex);
        map.controllers.remove(m_discoveryHandle);
    }
    NurApiFree(m_discoveryHandle);
    m_discoveryHandle = NUR_INVALID_HANDLE;
}

// Issues a network search and returns; the answers arrive in discoveryNotification. The handle of
// an earlier search is freed first, so a controller owns at most one. A failed creation is logged
// and leaves m_discoveryHandle invalid.
void RavelController::discoverReaders()
{
    appendLog(QStringLiteral("%1: Looking for readers").arg(localNow()));
    releaseDiscoveryHandle();
    appendLog(QStringLiteral("%1: Create new NurApi object...").arg(localNow()));
    const NUR_HANDLE h = NurApiCreate();
    if (h == NUR_INVALID_HANDLE) {
        appendLog(QStringLiteral("%1: Cound not create NurApi object.").arg(localNow()));
        return;
    }
    m_discoveryHandle = h;
    {
        DiscoveryMap &map = discoveryMap();
        std::lock_guard<std::mutex> lock(map.mutex);
        // Inserted before the callback is set, as a notification for an unknown handle is dropped.
        map.controllers.insert(h, this);
    }
    appendLog(QStringLiteral("%1: Set notification callback...").arg(localNow()));
    logNurError(NurApiSetNotificationCallback(h, &RavelController::discoveryNotification));
    appendLog(QStringLiteral("%1: Network device discovery command issued...").arg(localNow()));
    logNurError(NurApiDiscoverDevices(h, 3000));
}

// The library passes only its handle, so the controller is looked up in the map. Device answers
// are posted to the controller's thread, because appendLog and addReader change members that no
// lock protects; the other notifications are only logged.
void RavelController::discoveryNotification(NUR_HANDLE hApi, uint32_t timestamp, int type, const void *data,
                                            int dataLen)
{
    Q_UNUSED(timestamp)
    qDebug() << "NURAPICALLBACK Triggered";
    DiscoveryMap &map = discoveryMap();
    // Held while posting: the controller leaves the map under this lock
    // before it goes, and its queued calls go with it.
    std::lock_guard<std::mutex> lock(map.mutex);
    RavelController *controller = map.controllers.value(hApi, nullptr);
    if (!controller)
        return;

    switch (type) {
    case NUR_NOTIFICATION_DEVSEARCH: {
        // A record shorter than the structure would be read past its end. The copy by memcpy also
        // makes the alignment of data irrelevant.
        if (!data || dataLen < int(sizeof(NUR_NETDEV_INFO))) {
            qDebug() << "NURAPICALLBACK: short device record, length: " << dataLen;
            return;
        }
        NUR_NETDEV_INFO info;
        std::memcpy(&info, data, sizeof info);
        const QString address = QStringLiteral("%1.%2.%3.%4").arg(info.ip[0]).arg(info.ip[1]).arg(info.ip[2]).arg(info.ip[3]);
        const QString host = QStringLiteral("%1.%2.%3.%4")
                                 .arg(info.hostIp[0]).arg(info.hostIp[1]).arg(info.hostIp[2]).arg(info.hostIp[3]);
        qDebug() << "hostMode: " << info.hostMode << " hostAddress: " << host << " hostPort: " << info.hostPort
                 << " address: " << address << " serverPort: " << info.serverPort;
        // A device that reports another server port appears in the debug output but is never
        // offered to addReader.
        if (info.serverPort != 4333)
            return;
        const QString line = QStringLiteral("%1: Ethernet device info found on network (%2)").arg(localNow(), address);
        // The text and address are captured by value, as the lambda runs after info is gone. The
        // log line comes first, then foundReader leads to addReader, which connects to the device.
        QMetaObject::invokeMethod(
            controller,
            [controller, line, address] {
                controller->appendLog(line);
                emit controller->foundReader(address);
            },
            Qt::QueuedConnection);
        break;
    }
    case NUR_NOTIFICATION_LOG: {
        // dataLen counts bytes and a UTF-16 unit has two, so 20 bytes give 10 units. Absent data
        // gives none, and NUL characters are taken out of the text.
        const int units = data && dataLen > 0 ? dataLen / 2 : 0;
        const QString text = QString::fromUtf16(static_cast<const char16_t *>(data), units).remove(QChar(0)).trimmed();
        qDebug() << "CONTROLLER => NURAPICALLBACK: LOG: " << text << " length: " << dataLen;
        break;
    }
    case NUR_NOTIFICATION_TRDISCONNECTED:
        qDebug() << "NURAPICALLBACK: Transport disconnected";
        break;
    case NUR_NOTIFICATION_MODULEBOOT:
        qDebug() << "NURAPICALLBACK: Module booted";
        break;
    case NUR_NOTIFICATION_TRCONNECTED:
        qDebug() << "NURAPICALLBACK: Transport connected";
        break;
    case NUR_NOTIFICATION_INVENTORYSTREAM: {
        int count = 0;
        if (NurApiGetTagCount(hApi, &count) == NUR_NO_ERROR) {
            for (int i = 0; i < count; ++i) {
                NUR_TAG_DATA tag;
                std::memset(&tag, 0, sizeof tag);
                // The record is zeroed before the call, and the EPC length is capped at
                // NUR_MAX_EPC_LENGTH so that the conversion to hex stays within tag.epc.
                if (NurApiGetTagData(hApi, i, &tag) == NUR_NO_ERROR)
                    qDebug() << "Tag Found: "
                             << QByteArray(reinterpret_cast<const char *>(tag.epc), qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH)).toHex().toUpper();
            }
        }
        // Empties the library's tag list, so that the next notification does not list these tags
        // again.
        NurApiClearTags(hApi);
        break;
    }
    default:
        qDebug() << "NURAPICALLBACK: Unhandled notification: " << type;
        break;
    }
}

// Sends an address down the same path as a discovery answer: foundReader leads to addReader.
void RavelController::emitReader(QString ip)
{
    emit foundReader(ip);
}

// Connects to one network device on the calling thread and keeps it under its address. Each way
// out ends with checkConnected, so the connected property is right whether the device was added,
// known already or refused.
void RavelController::addReader(QString ip)
{
    if (ip.isEmpty()) {
        // An empty address would mean the USB auto-connection, which a
        // network reader is never registered under.
        checkConnected();
        return;
    }
    // An entry whose connection is lost does not stop here. A new reader is tried, and
    // registerReader replaces the old one only if the new one connects.
    RavelReader *existing = m_readerMap.value(ip, nullptr);
    if (existing && existing->connected()) {
        // The same device answered discovery again; it is ours already.
        qDebug() << "RavelController::addReader already connected: " << ip;
        checkConnected();
        return;
    }
    auto *r = new RavelVeror(this);
    r->readerconnect(ip);
    // A connection alone is not enough: a device that reports no serial number is dropped.
    if (r->connected() && !r->serialnumber().isEmpty())
        registerReader(ip, r);
    else
        delete r;
    checkConnected();
}

// Takes a connected reader into use: it is stored under its port or address, its signals are
// routed here, and it gets a device row and antenna entries. An earlier reader under the same key
// is released first, as it would otherwise go on sending batches beside the new one.
void RavelController::registerReader(const QString &key, RavelReader *r)
{
    if (RavelReader *earlier = m_readerMap.value(key, nullptr); earlier && earlier != r)
        releaseReader(earlier);
    m_readerMap.insert(key, r);

    connect(r, &RavelReader::connectedChanged, this, &RavelController::checkConnected);
    connect(r, &RavelReader::epcsChanged, this, &RavelController::setEpcs);
    // Tag records are relayed only while something listens to tagdataChanged. connectNotify and
    // disconnectNotify switch the relay afterwards for the readers in the map.
    relayTagdata(r, isSignalConnected(QMetaMethod::fromSignal(&RavelController::tagdataChanged)));
    connect(r, &RavelReader::writingFailed, this, &RavelController::emitWritingFailed);
    connect(r, &RavelReader::writingComplete, this, &RavelController::emitWritingComplete);
    connect(r, &RavelReader::stateChanged, this, &RavelController::updatePolling);
    // The sweep's powers are held by the reader, not stored as its setting.
    connect(this, &RavelController::powerpercentChanged, r, [this, r](int power) {
        // r is the context object of this connection, so the connection ends with the reader, and
        // disconnecting this from r removes it earlier.
        if (m_sweeping)
            r->holdPower(power);
        else
            r->setPowerpercent(power);
    });

    m_readertable->addDevice(r->connectiontype(), r->connectionaddress(), r->devicename(), r->devicemanufacturer(),
                             r->devicetype(), r->serialnumber(), QStringLiteral("Connected"), r->settingspage());
    // Antennas are numbered from 1: a reader with the address COM3 and two antennas adds COM3:1
    // and COM3:2.
    for (int n = 1; n <= r->antennas(); ++n)
        m_antennalist.append(QStringLiteral("%1:%2").arg(r->connectionaddress()).arg(n));
}

// A reader replaced under its key: cut it off so it neither streams into the
// controller nor reconnects on power changes, and drop its rows.
void RavelController::releaseReader(RavelReader *r)
{
    disconnect(r, nullptr, this, nullptr);
    disconnect(this, nullptr, r, nullptr);
    // The colon belongs to the prefix, so that releasing COM1 does not also remove COM10:1.
    const QString prefix = r->connectionaddress() + QLatin1Char(':');
    // Runs backwards, because removeAt moves the later entries down by one.
    for (int i = m_antennalist.size() - 1; i >= 0; --i)
        if (m_antennalist.at(i).toString().startsWith(prefix))
            m_antennalist.removeAt(i);
    m_readertable->removeDevice(r->connectionaddress());
    if (m_primary == r)
        m_primary = nullptr;
    // The signals are already cut, so this disconnect does not come back through checkConnected.
    r->readerdisconnect();
    r->deleteLater();
}

// Sets connected to 1 if at least one registered reader is connected, otherwise to 0. A reader
// that lost its connection loses its table row but stays in the map, where addReader can later
// replace it under the same key.
void RavelController::checkConnected()
{
    int result = 0;
    // An implicitly shared copy: a slot that adds or removes readers meanwhile does not invalidate
    // these iterators.
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "RavelController::checkConnected reader: " << it.key();
        if (it.value()->connected())
            result = 1;
        else
            m_readertable->removeDevice(it.key());
    }
    setConnected(result);
}

// Looks a reader up by the key it was registered with, a serial port name or a network address;
// null when there is none.
RavelReader *RavelController::reader(QString port)
{
    return m_readerMap.value(port, nullptr);
}

// Drops all readers with their rows and then repeats both searches of the constructor. The serial
// search is over when this returns, while network readers come back as they answer.
void RavelController::refresh()
{
    qDebug() << "RavelController::refresh() called";
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "Disconnecting from reader: " << it.key();
        RavelReader *r = it.value();
        // Cuts all connections from the reader's signals, also those to other receivers such as
        // m_livestats. The next line cuts the opposite direction, from this controller to the
        // reader.
        r->disconnect();
        disconnect(this, nullptr, r, nullptr);
        // Let go of the port now: the discovery below connects to it again.
        r->readerdisconnect();
        r->deleteLater();
    }
    m_readerMap.clear();
    // Has to be cleared by hand: the old reader exists until the event loop deletes it, and
    // connectToReaders chooses a new primary only while this is null.
    m_primary = nullptr;
    m_readertable->clear();
    m_antennalist.clear();
    connectToReaders();
    discoverReaders();
}

void RavelController::openAppStore()
{
}

// Starts an empty count and forgets the product prepared for writing. The products table is
// emptied only if it exists, so a reset does not create one.
void RavelController::reset()
{
    if (m_products) {
        m_products->clearQuantities();
        setProductsfound(0);
    }
    // These two are cleared together. An EPC left in m_heldEpcs alone would count as seen and
    // never be added to the products table.
    m_heldEpcs.clear();
    m_uncounted.clear();
    setTotalcurrent(0);
    setTotalpending(0);
    m_prepProduct = 0;
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "RavelController::reset reader: " << it.key();
        it.value()->setEpcs(QStringList());
    }
}

void RavelController::emitWritingFailed()
{
    // a prepared product's search that found no tag is reported through nearest
    if (m_findingNearest)
        return;
    emit writingFailed();
}

void RavelController::emitWritingComplete()
{
    emit writingComplete();
}

void RavelController::appendLog(const QString &text)
{
    qDebug() << "LOGGER: " << text;
    m_log.append(text);
    emit logChanged(m_log);
}

// Success is silent, so each library call can be wrapped in this directly.
void RavelController::logNurError(int code)
{
    if (code == NUR_NO_ERROR)
        return;
    // The buffer starts as zeros and is converted in full; removing the NUL characters afterwards
    // leaves just the message, whatever its length.
    char16_t buffer[128] = {};
    NurApiGetErrorMessage(code, buffer, 128);
    const QString message = QString::fromUtf16(buffer, 128).remove(QChar(0)).trimmed();
    appendLog(QStringLiteral("%1: NurApi error %2: [%3]").arg(localNow()).arg(code).arg(message));
}

// ---- polling, scanning and tag batches ----

void RavelController::setEpcs(QStringList epcs)
{
    // a reader's batch: its records follow it
    if (auto *r = qobject_cast<RavelReader *>(sender()); r && !isSignalConnected(QMetaMethod::fromSignal(&RavelController::tagdataChanged)))
        m_tagReader = r;
    // A batch may begin with a time entry, which is removed so that it is never taken for an EPC.
    // A batch older than 100 ms is dropped whole: stamped 5000 and handled at 5150 it is skipped,
    // handled at 5080 it is used. This sheds batches that queued up while the thread was busy. A
    // list without a time entry is used whatever its age.
    qint64 t = 0;
    if (!epcs.isEmpty() && RavelReader::batchTime(epcs.first(), &t)) {
        epcs.removeFirst();
        const qint64 age = RavelClock::nowMs() - t;
        if (age > 100) {
            qDebug() << "RavelController::setEpcs Getting Old: " << age << " SKIPPING";
            return;
        }
        qDebug() << "RavelController::setEpcs Still New: " << age << " PROCESSING";
    }
    m_epcs = epcs;
    emit epcsChanged(m_epcs);
    emit operate(m_epcs);
    collectBatch(m_epcs);
}

// Adds a batch to the running set of the scan, in which an EPC counts once however many readers or
// rounds report it. With A and B held, a batch of B and C appends only C to m_uncounted and
// totalcurrent becomes 3. Batches that arrive outside scan(), such as those of polling, are not
// collected.
void RavelController::collectBatch(const QStringList &epcs)
{
    if (!m_scanning || epcs.isEmpty())
        return;
    for (const QString &epc : epcs) {
        if (m_heldEpcs.contains(epc))
            continue;
        m_heldEpcs.insert(epc);
        m_uncounted.append(epc);
    }
    setTotalcurrent(m_heldEpcs.size());
    // The products table is counted while a page shows its count; a scan
    // form that counts the batch itself leaves it until it is read.
    static const QMetaMethod found = QMetaMethod::fromSignal(&RavelController::productsfoundChanged);
    if (isSignalConnected(found))
        countHeld(true);
}

// Moves the outstanding EPCs into the products table. announce is false when a getter asks, so
// that reading productsfound does not emit its change signal from within the read.
void RavelController::countHeld(bool announce)
{
    if (m_uncounted.isEmpty())
        return;
    QStringList epcs;
    // Taken out before addTags runs, so a call that leads back here finds an empty list and does
    // not add the same tags twice.
    epcs.swap(m_uncounted);
    table()->addTags(epcs);
    if (announce)
        setProductsfound(m_products->products());
    else
        m_productsfound = m_products->products();
}

// Creates the table on first use and does no counting. countHeld needs that: through products() it
// would call itself.
ProductQuantityTableModel *RavelController::table()
{
    if (!m_products)
        m_products = new ProductQuantityTableModel(this);
    return m_products;
}

// Counts the outstanding EPCs first, so that a form which left the counting until now still gets a
// complete table.
ProductQuantityTableModel *RavelController::products()
{
    countHeld(false);
    return table();
}

int RavelController::productsfound()
{
    countHeld(false);
    return m_productsfound;
}

void RavelController::setTagdata(QVariantList tagdata)
{
    qDebug() << "RavelController passes tagdata up chain";
    // With no reader remembered, tagdata() returns the list stored here.
    m_tagReader = nullptr;
    m_tagdata = tagdata;
    emit tagdataChanged(m_tagdata);
}

// The records have two sources. While nothing listens to tagdataChanged, setEpcs just remembers
// the reader of the last batch, and its records are fetched when someone asks. With a listener,
// the relay has stored them in m_tagdata.
QVariantList RavelController::tagdata() const
{
    return m_tagReader ? m_tagReader->tagdata() : m_tagdata;
}

// Switching on happens again for each new listener. The unique connection keeps a reader from
// being connected twice and delivering its records twice.
void RavelController::relayTagdata(RavelReader *r, bool on)
{
    if (on)
        connect(r, &RavelReader::tagdataChanged, this, &RavelController::setTagdata, Qt::UniqueConnection);
    else
        disconnect(r, &RavelReader::tagdataChanged, this, &RavelController::setTagdata);
}

// Qt calls this for each connection made to a signal of this object. The first listener of
// tagdataChanged thereby turns on the relay for readers registered before it came.
void RavelController::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&RavelController::tagdataChanged))
        return;
    for (RavelReader *r : qAsConst(m_readerMap))
        relayTagdata(r, true);
}

void RavelController::disconnectNotify(const QMetaMethod &signal)
{
    // an invalid signal: a disconnect of everything
    if (signal.isValid() && signal != QMetaMethod::fromSignal(&RavelController::tagdataChanged))
        return;
    // A receiver's destructor calls this with a connection lock held, which
    // isSignalConnected() takes again (a deadlock against a thread that
    // emits): the check waits for the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Another listener may remain, or a new one may have connected since; the relay then
            // stays on.
            if (isSignalConnected(QMetaMethod::fromSignal(&RavelController::tagdataChanged)))
                return;
            for (RavelReader *r : qAsConst(m_readerMap))
                relayTagdata(r, false);
        },
        Qt::QueuedConnection);
}

// Starts continuous reading on the readers whose display mode is active, after asking the worker
// for a fresh product map. With timed polling on, it also starts the countdown and the power sweep
// that timedUpdate drives once a second; 5 minutes give 300 ticks.
void RavelController::pollStart()
{
    qDebug() << "RavelController::pollStart";
    qDebug() << "resetting polling stuff";
    m_epcs.clear();
    setCurrentproducts(0);
    if (m_timedpolling) {
        setTimedremaining(m_timedminutes * 60);
        if (m_timedtimer)
            m_timedtimer->start(1000);
        m_sweeping = true;
    }
    updateProductMap();
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "RavelController::pollStart reader: " << it.key();
        if (it.value()->displaymodeactive())
            it.value()->pollStart();
    }
}

// Stops all readers, also one whose display mode was switched off after the start. Live logging,
// the countdown and the sweep end with it, so this undoes both kinds of pollStart.
void RavelController::pollEnd()
{
    qDebug() << "RavelController::pollEnd";
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "RavelController::pollEnd reader: " << it.key();
        it.value()->pollEnd();
    }
    m_livestats->endLogging();
    if (m_timedtimer && m_timedtimer->isActive())
        m_timedtimer->stop();
    endSweep();
}

// Lets the readers go from the power held during a sweep. The flag is cleared before that, so a
// second call does nothing; timedUpdate makes one, as its pollEnd has already ended the sweep.
void RavelController::endSweep()
{
    if (!m_sweeping)
        return;
    m_sweeping = false;
    const auto readers = m_readerMap;
    for (RavelReader *r : readers)
        r->releasePower();
}

// Lets each connected reader scan in turn; their batches come back through setEpcs and are
// collected because m_scanning is set. Without a primary reader nothing is scanned, even if
// network readers are connected.
void RavelController::scan()
{
    if (!m_primary)
        return;
    // If events are handled during a reader's scan, the trigger timer can enter here again.
    // Restoring the earlier value keeps the inner call from ending the collection of the outer
    // one.
    const bool nested = m_scanning;
    m_scanning = true;
    setIsWaiting(true);
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        if (!it.value()->connected())
            continue;
        qDebug() << "RavelController::scan reader: " << it.key();
        it.value()->scan();
    }
    setIsWaiting(false);
    m_scanning = nested;
}

void RavelController::updatePolling(RavelReader::State readerstate)
{
    qDebug() << "RavelController::updatePolling: " << int(readerstate);
    if (readerstate == RavelReader::Polling) {
        qDebug() << "setPolling(true)";
        setPolling(true);
    } else {
        qDebug() << "setPolling(false)";
        setPolling(false);
    }
}

// The loop runs even if the flag stays the same, so a repeated call picks up readers added since
// and cuts off those whose display mode was turned off. The unique connection prevents feeding
// m_livestats twice.
void RavelController::setLogging(bool logging)
{
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        RavelReader *r = it.value();
        if (logging) {
            qDebug() << "RavelController::setLogging reader: " << it.key();
            if (r->displaymodeactive()) {
                connect(r, &RavelReader::epcsChanged, m_livestats, &LiveStats::dataFeed, Qt::UniqueConnection);
                continue;
            }
        }
        disconnect(r, &RavelReader::epcsChanged, m_livestats, &LiveStats::dataFeed);
    }
    if (m_logging == logging)
        return;
    m_logging = logging;
    emit loggingChanged(logging);
}

// Starts the countdown and the sweep only; unlike pollStart it does not start the readers.
void RavelController::timedStart()
{
    qDebug() << "RavelController::timedStart called";
    setTimedremaining(m_timedminutes * 60);
    if (m_timedtimer)
        m_timedtimer->start(1000);
    m_sweeping = true;
}

// One tick of a timed run, moving the power along a sine between the two limits. With 1 minute, 1
// cycle and limits 20 and 80, half is 30 and the middle 50. At 15 seconds the fraction is 0.25 and
// the sine 1, giving 80; at 45 seconds the sine is -1, giving 20. A run starts at the middle
// value.
void RavelController::timedUpdate()
{
    const int total = m_timedminutes * 60;
    const int elapsed = total - m_timedremaining;
    // A run of 0 minutes would divide by zero. The fraction is 0 then, and as elapsed is not below
    // total, the first tick ends the run.
    const double fraction = total != 0 ? double(elapsed) / double(total) : 0.0;
    const double angle = fraction * twoPi;
    qDebug() << "RavelController::timedUpdate() called";
    qDebug() << "RavelController::timedUpdate() currenttime:" << elapsed;
    qDebug() << "RavelController::timedUpdate() timefraction:" << fraction;
    qDebug() << "RavelController::timedUpdate() sin(currenttime) :" << std::sin(m_timedcycles * angle);

    if (elapsed < total) {
        // Settings never saved are read as 0, so the values are brought into 1 to 100 before use.
        setTimedcycles(qBound(1, m_timedcycles, 100));
        setTimedminpower(qBound(1, m_timedminpower, 100));
        setTimedmaxpower(qBound(1, m_timedmaxpower, 100));
        // Limits entered the wrong way round are exchanged: 80 and 30 become 30 and 80. Both are
        // copied first, as the first setter overwrites one of them.
        if (m_timedminpower > m_timedmaxpower) {
            const int low = m_timedmaxpower;
            const int high = m_timedminpower;
            setTimedminpower(low);
            setTimedmaxpower(high);
        }
        // Integer division rounds down: limits of 20 and 81 give a half of 30, so the sweep peaks
        // at 80.
        const int half = (m_timedmaxpower - m_timedminpower) / 2;
        const double value = std::sin(m_timedcycles * angle) * half + (m_timedminpower + half);
        const int power = static_cast<int>(std::trunc(value));
        setTimedcurrentpower(power);
        // The property follows each second, but the readers get a new power only every fifth one.
        if (elapsed % 5 == 0) {
            qDebug() << "RavelController::timedUpdate() m_timedcurrentpower:" << power;
            // Set before the power changes, so that the handler made in registerReader holds the
            // value instead of storing it as the reader's setting.
            m_sweeping = true;
            setPowerpercent(power);
            // Also when the power did not change: a reader may have been
            // released or registered since.
            const auto readers = m_readerMap;
            for (RavelReader *r : readers)
                r->holdPower(power);
        }
    } else {
        // In a run of 60 seconds the tick with 1 remaining has elapsed 59 and still sweeps; the
        // next one, with 0 remaining, arrives here.
        pollEnd();
        if (m_timedtimer)
            m_timedtimer->stop();
        endSweep();
    }
    setTimedremaining(m_timedremaining - 1);
}

// Keeps the countdown and its text together. Parts that are zero are left out: 3725 gives 1h2m5s
// and 3600 gives 1h. Anything below 1 reads Done.
void RavelController::setTimedremaining(int timedremaining)
{
    if (m_timedremaining == timedremaining)
        return;
    m_timedremaining = timedremaining;
    emit timedremainingChanged(timedremaining);

    const int hours = timedremaining / 3600;
    const int minutes = (timedremaining / 60) % 60;
    const int secs = timedremaining % 60;
    QString text;
    if (hours > 0)
        text += QStringLiteral("%1h").arg(hours);
    if (minutes > 0)
        text += QStringLiteral("%1m").arg(minutes);
    if (secs > 0)
        text += QStringLiteral("%1s").arg(secs);
    if (m_timedremaining < 1)
        text = QStringLiteral("Done");
    setTimedremainformatted(text);
    qDebug() << "setTimedremainformatted: " << text;
}

// Keys that are missing come back as 0. For cycles and powers timedUpdate corrects that on its
// first tick, while 0 minutes makes a timed run end at once.
void RavelController::loadSettings()
{
    SettingsStore settings;
    m_displaymode->loadSettings();
    qDebug() << "Loading Settings From: " << settings.fileName();
    // Timed polling is off after each load, whatever the settings hold.
    setTimedpolling(false);
    setTimedminutes(settings.value(QStringLiteral("timedscan/minutes")).toInt());
    setTimedcycles(settings.value(QStringLiteral("timedscan/cycles")).toInt());
    setTimedminpower(settings.value(QStringLiteral("timedscan/minpower")).toInt());
    setTimedmaxpower(settings.value(QStringLiteral("timedscan/maxpower")).toInt());
    setTimedremaining(0);
    setTimedcurrentpower(100);
}

void RavelController::saveSettings()
{
    qDebug() << "RavelController::saveSettings start";
    m_displaymode->saveSettings();
    qDebug() << "RavelController::saveSettings individual readers";
    const auto readers = m_readerMap;
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        qDebug() << "RavelController::saveSettings reader: " << it.key();
        it.value()->saveSettings();
    }
    SettingsStore settings;
    settings.setValue(QStringLiteral("timedscan/polling"), m_timedpolling);
    settings.setValue(QStringLiteral("timedscan/minutes"), m_timedminutes);
    settings.setValue(QStringLiteral("timedscan/cycles"), m_timedcycles);
    settings.setValue(QStringLiteral("timedscan/minpower"), m_timedminpower);
    settings.setValue(QStringLiteral("timedscan/maxpower"), m_timedmaxpower);
}

// Asks the worker to read its product map again. The request waits until the database check is
// over, so an early call does not open the file before that.
void RavelController::updateProductMap()
{
    qDebug() << "RavelController::updateProductMap called";
    Database::afterCheck(this, [this] {
        // Tested inside the callback, since stopWorker may have run between the request and the
        // end of the check.
        if (m_worker)
            m_worker->noteQueuedReload();
        emit workerProductMap();
    });
}

// Queued, as the worker's tag state belongs to its own thread and must not be changed from this
// one.
void RavelController::forgetDisplayTags()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &RavelEpcProcessor::forgetTags, Qt::QueuedConnection);
}

void RavelController::handleResults(QString result)
{
    qDebug() << "RavelController::handleResults: " << result;
}

// Runs on the controller's thread, so listeners of loadProduct are called there and need not know
// the worker.
void RavelController::emitLoadProduct(int product_id)
{
    qDebug() << "RavelController::emitLoadProduct: " << product_id;
    emit loadProduct(product_id);
}

void RavelController::emitRemoveProduct(int product_id)
{
    qDebug() << "RavelController::emitRemoveProduct: " << product_id;
    emit removeProduct(product_id);
}

// The query has no status condition, so each transponders row contributes its EPC. A failed query
// is logged and gives an empty list.
QStringList RavelController::getAllValidTags()
{
    QStringList tags;
    QSqlQuery query(Database::connection());
    const QString sql = QStringLiteral("SELECT epc FROM transponders");
    if (!query.exec(sql)) {
        qDebug() << sql << query.lastError().text();
        return tags;
    }
    while (query.next())
        tags.append(query.value(0).toString());
    return tags;
}

void RavelController::setReadPower(int power)
{
    if (m_readPower == power)
        return;
    m_readPower = power;
    emit readPowerChanged(m_readPower);
}

// Feeds random live EPCs through setEpcs as if a reader had sent them. The list has no time entry,
// so the age check does not apply to it.
void RavelController::debugAddTags(int limit)
{
    QStringList tags;
    QSqlQuery query(Database::connection());
    const QString sql = QStringLiteral("SELECT epc FROM transponders WHERE status=0 ORDER BY RANDOM() LIMIT :limit");
    query.prepare(sql);
    query.bindValue(QStringLiteral(":limit"), limit);
    if (query.exec()) {
        qDebug() << "test tags found";
        while (query.next()) {
            tags.append(query.value(0).toString());
            qDebug() << "test tag:" << tags.last();
        }
    } else {
        qDebug() << sql << query.lastError().text();
    }
    setEpcs(tags);
}

// ---- plain setters ----

void RavelController::setReadermodel(QString readermodel)
{
    // As in the setters below, an equal value returns early. Listeners hear of real changes only,
    // and two properties bound to each other cannot loop.
    if (m_readermodel == readermodel)
        return;
    m_readermodel = readermodel;
    emit readermodelChanged(readermodel);
}

void RavelController::setConnected(int connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
}

void RavelController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

// The signal is what carries the power to the readers, through the handler made in registerReader.
// An unchanged value therefore reaches none of them, which is why timedUpdate also calls holdPower
// itself.
void RavelController::setPowerpercent(int powerpercent)
{
    if (m_powerpercent == powerpercent)
        return;
    m_powerpercent = powerpercent;
    emit powerpercentChanged(powerpercent);
}

void RavelController::setPolling(bool polling)
{
    if (m_polling == polling)
        return;
    m_polling = polling;
    emit pollingChanged(polling);
}

// Stores just the property value; the registered readers live in m_readerMap and are not affected.
void RavelController::setReaders(QVariantMap readers)
{
    if (m_readersProperty == readers)
        return;
    m_readersProperty = readers;
    emit readersChanged(readers);
}

void RavelController::setCurrentproducts(int currentproducts)
{
    if (m_currentproducts == currentproducts)
        return;
    m_currentproducts = currentproducts;
    emit currentproductsChanged(currentproducts);
}

void RavelController::setAntennalist(QVariantList antennalist)
{
    if (m_antennalist == antennalist)
        return;
    m_antennalist = antennalist;
    emit antennalistChanged(antennalist);
}

void RavelController::setIsProcessing(bool isProcessing)
{
    if (m_isProcessing == isProcessing)
        return;
    m_isProcessing = isProcessing;
    emit isProcessingChanged(isProcessing);
}

void RavelController::setTimedpolling(bool timedpolling)
{
    if (m_timedpolling == timedpolling)
        return;
    m_timedpolling = timedpolling;
    emit timedpollingChanged(timedpolling);
}

void RavelController::setTimedminutes(int timedminutes)
{
    if (m_timedminutes == timedminutes)
        return;
    m_timedminutes = timedminutes;
    emit timedminutesChanged(timedminutes);
}

void RavelController::setTimedcycles(int timedcycles)
{
    if (m_timedcycles == timedcycles)
        return;
    m_timedcycles = timedcycles;
    emit timedcyclesChanged(timedcycles);
}

void RavelController::setTimedminpower(int timedminpower)
{
    if (m_timedminpower == timedminpower)
        return;
    m_timedminpower = timedminpower;
    emit timedminpowerChanged(timedminpower);
}

void RavelController::setTimedmaxpower(int timedmaxpower)
{
    if (m_timedmaxpower == timedmaxpower)
        return;
    m_timedmaxpower = timedmaxpower;
    emit timedmaxpowerChanged(timedmaxpower);
}

void RavelController::setTimedcurrentpower(int timedcurrentpower)
{
    if (m_timedcurrentpower == timedcurrentpower)
        return;
    m_timedcurrentpower = timedcurrentpower;
    emit timedcurrentpowerChanged(timedcurrentpower);
}

void RavelController::setTimedtimer(QTimer *timedtimer)
{
    if (m_timedtimer == timedtimer)
        return;
    m_timedtimer = timedtimer;
    emit timedtimerChanged(timedtimer);
}

void RavelController::setTimedremainformatted(QString timedremainformatted)
{
    if (m_timedremainformatted == timedremainformatted)
        return;
    m_timedremainformatted = timedremainformatted;
    emit timedremainformattedChanged(timedremainformatted);
}

void RavelController::setLog(QStringList log)
{
    if (m_log == log)
        return;
    m_log = log;
    emit logChanged(log);
}

void RavelController::setIncreasestockonwrite(bool increasestockonwrite)
{
    if (m_increasestockonwrite == increasestockonwrite)
        return;
    m_increasestockonwrite = increasestockonwrite;
    emit increasestockonwriteChanged(increasestockonwrite);
}

void RavelController::setDecreasestockonwrite(bool decreasestockonwrite)
{
    if (m_decreasestockonwrite == decreasestockonwrite)
        return;
    m_decreasestockonwrite = decreasestockonwrite;
    emit decreasestockonwriteChanged(decreasestockonwrite);
}

void RavelController::setOldepc(QString oldepc)
{
    if (m_oldepc == oldepc)
        return;
    m_oldepc = oldepc;
    emit oldepcChanged(oldepc);
}

void RavelController::setNewepc(QString newepc)
{
    if (m_newepc == newepc)
        return;
    m_newepc = newepc;
    emit newepcChanged(newepc);
}

// ---- tag rewriting and stock update ----

namespace {

QString utcNow()
{
    return RavelClock::storedNow();
}

// Runs a prepared query and logs a failure with the caller's text, the SQL and the database's
// message, so that callers can simply pass the result on.
bool execLogged(QSqlQuery &q, const char *what)
{
    if (q.exec())
        return true;
    qDebug() << what << q.lastQuery() << q.lastError().text();
    return false;
}

} // namespace

// Returns 0 for an unknown tag and also for a live one without a product: the LEFT JOIN keeps such
// a row, and its NULL product_id reads as 0.
int RavelController::findTaggedProduct(QString epc)
{
    qDebug() << "findTaggedProduct: " << epc;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT pi.product_id FROM transponders AS t "
                             "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                             "WHERE t.epc=:epc AND t.status=0"));
    // Reader and database code may differ in the case of hex digits, so the caller's text is
    // brought to upper case before the comparison.
    q.bindValue(QStringLiteral(":epc"), epc.toUpper());
    if (!q.exec()) {
        qDebug() << q.lastQuery() << q.lastError().text();
        return 0;
    }
    if (q.next()) {
        const int product_id = q.value(0).toInt();
        qDebug() << "match found: " << product_id;
        return product_id;
    }
    qDebug() << "no match found";
    return 0;
}

// Finds the nearest tag and writes it only if it has no product yet. Otherwise it ends in
// noTagsFound or rewriteConfirmation, and after the latter a caller goes on by calling rewriteTag.
// That signal carries the product already linked, not the one asked for, so the receiver has to
// remember product_id.
void RavelController::write(int product_id)
{
    if (!m_primary)
        return;
    setIsWaiting(true);
    const QString epc = m_primary->findNearestEpc();
    setIsWaiting(false);
    setNearest(epc);
    if (epc.isEmpty()) {
        qDebug() << "Should stop as no tags found";
        emit noTagsFound();
        return;
    }
    const int existing = findTaggedProduct(epc);
    if (existing != 0) {
        qDebug() << "Should stop as this tag is already linked";
        emit rewriteConfirmation(epc, existing);
        return;
    }
    rewriteTag(epc, product_id);
}

void RavelController::rewriteTag(QString currentepc, int product_id)
{
    // Checked before the tag is touched: a user who may not store the transponder must not leave a
    // tag with an EPC the database does not know.
    if (!Permissions::writeRefusal(QStringLiteral("transponders")).isEmpty()) {
        emit writingFailed();
        return;
    }
    if (!m_primary)
        return;
    // A tag written for no product would carry an EPC that resolves to nothing.
    if (product_id <= 0) {
        qDebug() << "ERROR: rewriteTag: no product to link the tag to: " << product_id;
        emit writingFailed();
        return;
    }
    const QString newepc = TagEpc::next();
    qDebug() << "rewriteTag: new epc: " << newepc;
    // A tag stores its EPC in 16-bit words of four hex digits each: 24 digits make 6 words, while
    // 22 would leave one incomplete.
    if (!TagEpc::isWholeWords(newepc)) {
        qDebug() << "ERROR: rewriteTag: the new epc is not a whole number of words: " << newepc;
        emit writingFailed();
        return;
    }
    // The checks above have to come before this call, since no database rollback can restore a tag
    // once it is written.
    if (!m_primary->writeTag(QByteArray::fromHex(currentepc.toLatin1()), QByteArray::fromHex(newepc.toLatin1()))) {
        emit writingFailed();
        return;
    }

    // The tag now carries the new EPC: link it and count it in one go, so
    // that a failure leaves no half-recorded item.
    const QString now = utcNow();
    const int user = SessionState::userId();
    QSqlDatabase db = Database::connection();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "ERROR: rewriteTag unable to begin a transaction: " << error;
        emit writingFailed();
        return;
    }
    // ok carries the first failure along. The remaining steps are skipped then, and the common
    // exit below rolls everything back.
    bool ok = true;
    int stock = 0;
    QVariant transponder_id;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO transponders (epc, created, createdby, modified, modifiedby, status) "
                                 "VALUES (:epc, :created, :createdby, :modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":epc"), newepc);
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        ok = execLogged(q, "ERROR: rewriteTag unable to INSERT INTO transponders: ");
        transponder_id = q.lastInsertId();
    }
    int productinstance_id = 0;
    if (ok) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO productinstances (transponder_id, location_id, product_id, created, "
                                 "createdby, modified, modifiedby, status) VALUES (:transponder_id, :location_id, "
                                 ":product_id, :created, :createdby, :modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":transponder_id"), transponder_id);
        q.bindValue(QStringLiteral(":location_id"), SessionState::locationId());
        q.bindValue(QStringLiteral(":product_id"), product_id);
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
        q.bindValue(QStringLiteral(":modified"), now);
        q.bindValue(QStringLiteral(":modifiedby"), user);
        ok = execLogged(q, "ERROR: rewriteTag unable to INSERT INTO productinstances: ");
        productinstance_id = q.lastInsertId().toInt();
    }
    // Only a negative result counts as failure. With 0 there was no place to count the item in,
    // and the new link is still kept.
    if (ok && m_increasestockonwrite && productinstance_id != 0) {
        stock = addToLocationStock(db, productinstance_id);
        ok = stock >= 0;
    }
    if (ok && m_decreasestockonwrite)
        ok = markOldTagSold(currentepc);
    // Commit is tried only if all steps succeeded, so ok being still true inside this branch means
    // that the commit itself failed.
    if (!ok || !db.commit()) {
        if (ok)
            qDebug() << "ERROR: rewriteTag unable to commit: " << db.lastError().text();
        db.rollback();
        // The tag keeps its new EPC despite the rollback; this line is what lets someone trace it.
        qDebug() << "ERROR: rewriteTag: the tag carries " << newepc << " but it is linked to no product";
        emit writingFailed();
        return;
    }
    // Announced after the commit, so listeners that read the stock again see the new numbers.
    if (stock > 0)
        emit stockUpdated();
    emit writingComplete();
}

namespace {

// Hex text of whole 16-bit words, as a tag's EPC bank holds it.
bool isEpcText(const QString &epc)
{
    // At least one group of four hex digits is needed: 3000ABCD passes, while 3000A and an empty
    // text do not.
    static const QRegularExpression words(QStringLiteral("^(?:[0-9A-Fa-f]{4})+$"));
    return words.match(epc).hasMatch();
}

} // namespace

// Writes m_newepc onto the tag that carries m_oldepc and touches the tag only: unlike rewriteTag,
// it records nothing in the database. The result is returned and also signalled.
bool RavelController::writeTag()
{
    const QString oldepc = m_oldepc.trimmed();
    const QString newepc = m_newepc.trimmed();
    qDebug() << "RavelController::writeTag: " << oldepc << " => " << newepc;
    if (!m_primary) {
        qDebug() << "ERROR: RavelController::writeTag: no reader to write with";
        emit writingFailed();
        return false;
    }
    // QByteArray::fromHex skips characters that are not hex digits, so a mistyped EPC would
    // silently become a shorter one without this test.
    if (!isEpcText(oldepc) || !isEpcText(newepc)) {
        qDebug() << "ERROR: RavelController::writeTag: an EPC is not hex text of whole 4-digit words";
        emit writingFailed();
        return false;
    }
    // The reader signals its own failure.
    if (!m_primary->writeTag(QByteArray::fromHex(oldepc.toLatin1()), QByteArray::fromHex(newepc.toLatin1())))
        return false;
    emit writingComplete();
    return true;
}

// Applies the two stock options for a tag that is already written and linked. The old tag is sold
// first and outside the transaction opened below, so a failure to add the new item does not undo
// that sale.
void RavelController::updateStock(int newproductinstance_id, QString oldepc)
{
    if (m_decreasestockonwrite)
        markOldTagSold(oldepc);
    if (newproductinstance_id == 0 || !m_increasestockonwrite)
        return;
    QSqlDatabase db = Database::connection();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "ERROR: updateStock unable to begin a transaction: " << error;
        return;
    }
    // Several tables are written here and the function leaves the commit to its caller. A result
    // of 0 is committed too, without a signal.
    const int stock = addToLocationStock(db, newproductinstance_id);
    if (stock < 0 || !db.commit()) {
        db.rollback();
        return;
    }
    if (stock > 0)
        emit stockUpdated();
}

// Uses a table of its own that holds just the old EPC, so markTagsSold works on that one tag and
// the count in m_products stays as it is.
bool RavelController::markOldTagSold(const QString &oldepc)
{
    ProductQuantityTableModel table;
    table.addTags({oldepc});
    table.setRemovestockconfirm(true);
    return table.markTagsSold(true);
}

// Adds one item to the stock set of the configured location and records it in the location
// history. Returns 1 when it was counted, 0 when there is no location, stock set or product to
// count for, and -1 on a database error. It runs inside the caller's transaction, which has to be
// rolled back on -1, as some rows may be written by then.
int RavelController::addToLocationStock(QSqlDatabase &db, int productinstance_id)
{
    const QString now = utcNow();
    const int user = SessionState::userId();
    const int location = SettingsStore::read(QStringLiteral("location_id")).toInt();
    if (location == 0)
        return 0;

    int quantity_id = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1"));
        q.bindValue(QStringLiteral(":location_id"), location);
        if (!execLogged(q, "ERROR: updateStock unable to look up the stock set: "))
            return -1;
        if (q.next())
            quantity_id = q.value(0).toInt();
    }
    // A location that does not exist and one without a stock set both leave 0 here.
    if (quantity_id == 0) {
        qDebug() << "ERROR: No Quantity ID for Location: " << location;
        return 0;
    }

    int product_id = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT product_id FROM productinstances WHERE productinstance_id=:id LIMIT 1"));
        q.bindValue(QStringLiteral(":id"), productinstance_id);
        if (!execLogged(q, "ERROR: updateStock unable to look up the product: "))
            return -1;
        if (q.next())
            product_id = q.value(0).toInt();
    }
    if (product_id == 0) {
        qDebug() << "ERROR: No Product ID for instance: " << productinstance_id;
        return 0;
    }

    // Read before the rows are written, because the history needs the sum of the set without the
    // new item.
    int oldglobal = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=:quantity_id AND total!=0"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        if (execLogged(q, "ERROR: updateStock unable to total the stock set: ") && q.next())
            oldglobal = q.value(0).toInt();
    }

    // The product's tagged count is kept; the new item is counted on top of
    // the old total.
    int oldtagged = 0, oldproduct = 0;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT tagged, total FROM quantityproducts "
                                 "WHERE quantity_id=:quantity_id AND product_id=:product_id "
                                 "ORDER BY quantityproduct_id LIMIT 1"));
        q.bindValue(QStringLiteral(":quantity_id"), quantity_id);
        q.bindValue(QStringLiteral(":product_id"), product_id);
        if (!execLogged(q, "ERROR: updateStock unable to read the product's stock: "))
            return -1;
        // A product that has no row in this set yet starts from 0 for both numbers.
        if (q.next()) {
            oldtagged = q.value(0).toInt();
            oldproduct = q.value(1).toInt();
        }
    }
    // With 3 tagged of 5 in total, the new total is 6 and the difference passed to the writer is
    // 3. With 8 tagged of 5 the difference would be -2, which qMax turns into 0.
    const int newproduct = oldproduct + 1;

    // Keyed upserts keep each row's key, created and createdby.
    QString error;
    StockSql::SetWriter writer(db, user, now);
    if (!writer.product(quantity_id, product_id, oldtagged, qMax(0, newproduct - oldtagged), newproduct, &error)
        || !writer.tag(quantity_id, productinstance_id, 0, &error)) {
        qDebug() << "ERROR: updateStock unable to write the stock set: " << error;
        return -1;
    }
    // Records the sum of the set before and after, for example 12 and 13. The key it returns ties
    // the product line below to this entry, and 0 means that the insert failed.
    const int history_id = StockSql::insertHistory(db, location, oldglobal, oldglobal + 1, 0, 0, user, now, &error);
    if (history_id == 0) {
        qDebug() << "ERROR: updateStock unable to INSERT INTO locationhistory: " << error;
        return -1;
    }
    qDebug() << "location_id: " << location << "old_quantity: " << oldglobal << "new_quantity: " << oldglobal + 1
             << "locationhistory_id: " << history_id;
    if (!writer.historyLine(history_id, product_id, oldproduct, newproduct, &error)) {
        qDebug() << "ERROR: updateStock unable to INSERT INTO locationhistoryproducts: " << error;
        return -1;
    }
    return 1;
}

// ---- handheld reader state ----

#define CONTROLLER_SETTER(Setter, Type, member, Signal) \
    void RavelController::Setter(Type value)           \
    {                                                   \
        if (member == value)                            \
            return;                                     \
        member = value;                                 \
        emit Signal(member);                            \
    }

// The mode decides what the trigger and the find timer do: 1 scans while the trigger is held, 2
// writes the prepared product, 3 shows the signal of the searched product and 5 looks for the
// nearest tag. Entering 3 starts the find timer if a product is chosen; findProduct makes the same
// test from its side, so the two calls may come in either order.
void RavelController::setMode(int mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged(m_mode);
    if (m_mode == 3 && m_findProduct != 0) {
        if (m_findTimer)
            m_findTimer->start();
    } else if (m_findTimer && m_findTimer->isActive()) {
        // Only a search that was running is stopped and its signal cleared, so changes between
        // other modes leave signalstrength alone.
        m_findTimer->stop();
        setSignalstrength(0);
    }
}
// Each line expands to a setter that ignores an equal value and emits the signal after the member
// has changed, so a listener that reads the property gets the new one.
CONTROLLER_SETTER(setBatteryLevel, int, m_batteryLevel, batteryLevelChanged)
CONTROLLER_SETTER(setIsWaiting, bool, m_isWaiting, isWaitingChanged)
CONTROLLER_SETTER(setNearest, QString, m_nearest, nearestChanged)
CONTROLLER_SETTER(setConfirmoverwrite, bool, m_confirmoverwrite, confirmoverwriteChanged)
CONTROLLER_SETTER(setProductsfound, int, m_productsfound, productsfoundChanged)
CONTROLLER_SETTER(setTriggerpressmode, int, m_triggerpressmode, triggerpressmodeChanged)
CONTROLLER_SETTER(setTotalpending, int, m_totalpending, totalpendingChanged)
CONTROLLER_SETTER(setTotalcurrent, int, m_totalcurrent, totalcurrentChanged)

// Every scan of the same code is news to the pages, so each one notifies.
void RavelController::setBarcode(QString barcode)
{
    // Only clearing a field that is already empty stays silent.
    if (m_barcode == barcode && barcode.isEmpty())
        return;
    m_barcode = barcode;
    emit barcodeChanged(m_barcode);
}

// The value is limited to 0 to 1. qFuzzyCompare works relative to its operands and is useless
// against 0, so both are shifted by 1: 0 and 0.01 are compared as 1 and 1.01 and count as
// different.
void RavelController::setSignalstrength(double signalstrength)
{
    signalstrength = qBound(0.0, signalstrength, 1.0);
    if (qFuzzyCompare(m_signalstrength + 1, signalstrength + 1))
        return;
    m_signalstrength = signalstrength;
    emit signalstrengthChanged(m_signalstrength);
}

void RavelController::setReaderSession(int readerSession)
{
    // A value outside 0 to 3 is ignored rather than limited, so the session in use stays as it
    // was.
    if (readerSession < 0 || readerSession > 3 || m_readerSession == readerSession)
        return;
    m_readerSession = readerSession;
    emit readerSessionChanged(m_readerSession);
}

// Turns a press or release of the trigger into the action of the current mode. A press in mode 5
// or 2 is a single action that needs a prepared product, while in mode 1 the scan repeats as long
// as the trigger is held.
void RavelController::setTriggerState(bool triggerState)
{
    if (m_triggerState == triggerState)
        return;
    m_triggerState = triggerState;
    emit triggerStateChanged(m_triggerState);
    if (!m_triggerTimer) {
        m_triggerTimer = new QTimer(this);
        m_triggerTimer->setInterval(300);
        connect(m_triggerTimer, &QTimer::timeout, this, &RavelController::scan);
    }
    // Looks for a tag without writing it. The write needs another press in mode 2, and only if
    // this search left an EPC in m_nearest.
    if (m_triggerState && m_prepProduct != 0 && m_mode == 5) {
        nearestPull();
        return;
    }
    if (m_triggerState && m_prepProduct != 0 && m_mode == 2 && !m_nearest.isEmpty()) {
        rewriteTag(m_nearest, m_prepProduct);
        return;
    }
    // Each press begins a new set, scans at once and then every 300 ms. The release lands in the
    // other branch, which stops the timer.
    if (m_triggerState && m_mode == 1 && m_triggerpressmode != 2) {
        m_heldEpcs.clear();
        setTotalcurrent(0);
        scan();
        m_triggerTimer->start();
    } else {
        m_triggerTimer->stop();
    }
}

// ---- writing prepared products and finding products ----

QString RavelController::nearestEpc()
{
    if (!m_primary)
        return QString();
    // While set, emitWritingFailed keeps quiet about a search without a result. It covers this one
    // call only; left on, it would also hide the failure of a real write.
    m_findingNearest = true;
    const QString epc = m_primary->findNearestEpc();
    m_findingNearest = false;
    return epc;
}

// Prepares a product for the trigger. The mode is set last, so that listeners of modeChanged
// already find the product stored and nearest empty.
void RavelController::prepWrite(int product_id)
{
    qDebug() << "RavelController::prepWrite" << product_id;
    m_prepProduct = product_id;
    setNearest(QString());
    setMode(5);
}

void RavelController::nearestPull()
{
    setIsWaiting(true);
    const QString epc = nearestEpc();
    setIsWaiting(false);
    // Assigned directly, since setNearest would drop a value equal to the last one.
    m_nearest = epc;
    // every search is news, also an empty one after an empty one
    emit nearestChanged(m_nearest);
}

// Loads the EPCs of the product's live tags and starts the search rounds if mode 3 is already on.
// Product 0 ends the search. If no tag is found or the query fails, the set stays empty and the
// rounds keep reporting a strength of 0.
void RavelController::findProduct(int product_id)
{
    qDebug() << "RavelController::findProduct" << product_id;
    m_findProduct = product_id;
    m_findEpcs.clear();
    if (product_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT t.epc FROM transponders t JOIN productinstances pi "
                                 "ON pi.transponder_id=t.transponder_id AND pi.status=0 "
                                 "WHERE t.status=0 AND pi.product_id=:product_id"));
        q.bindValue(QStringLiteral(":product_id"), product_id);
        if (q.exec()) {
            // Stored in upper case, the form in which findRound compares the EPCs it reads.
            while (q.next())
                m_findEpcs.insert(q.value(0).toString().toUpper());
        } else {
            qDebug() << "findProduct:" << q.lastError().text();
        }
    }
    if (!m_findTimer) {
        m_findTimer = new QTimer(this);
        m_findTimer->setInterval(300);
        connect(m_findTimer, &QTimer::timeout, this, &RavelController::findRound);
    }
    setSignalstrength(0);
    if (m_findProduct != 0 && m_mode == 3)
        m_findTimer->start();
    else
        m_findTimer->stop();
}

// One round of the search: reads the tags in range and shows the strength of the strongest one
// that belongs to the product.
void RavelController::findRound()
{
    // The timer may still fire once after the mode or product has changed; the round then stops it
    // and clears the signal.
    if (m_mode != 3 || m_findProduct == 0) {
        m_findTimer->stop();
        setSignalstrength(0);
        return;
    }
    // readRecords is called on a RavelVeror. With no primary reader, or one of another kind, the
    // cast gives null and the round is skipped.
    auto *veror = qobject_cast<RavelVeror *>(m_primary.data());
    if (!veror)
        return;
    setIsWaiting(true);
    const QVariantList records = veror->readRecords();
    setIsWaiting(false);
    // Tags of other products are passed over. If two tags of this one report 40 and 73, best is 73
    // and the signal becomes 0.73; with none in range it falls to 0.
    int best = 0;
    for (const QVariant &record : records) {
        const QVariantMap map = record.toMap();
        if (m_findEpcs.contains(map.value(QStringLiteral("epc")).toString().toUpper()))
            best = qMax(best, map.value(QStringLiteral("scaledRssi")).toInt());
    }
    setSignalstrength(best / 100.0);
}
