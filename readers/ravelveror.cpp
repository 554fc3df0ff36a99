/*
 * Drives one RFID module through the NUR API library and turns its tag reads into the batches and
 * records the base class publishes. Connecting creates a library handle, enters it in a
 * process-wide map, then identifies the module and applies the stored settings. The library's
 * callback finds the reader through that map and only queues calls, so the handlers run on the
 * reader's own thread. Continuous reads are copied first, turned into text in short turns and
 * published round by round, while a scan does its work within one call. A failed connect, scan or
 * poll ends in a disconnect, which leaves the state Idle.
 */
#include "readers/ravelveror.h"
#include "app/core/settingsstore.h"

#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QVector>
#include <QLoggingCategory>
#include <QMap>

#include <cstring>
#include <mutex>

namespace {

// One line per tag read: off unless the rules turn it on
// (QT_LOGGING_RULES="ravel.reader.tags.debug=true").
Q_LOGGING_CATEGORY(lcReaderTags, "ravel.reader.tags", QtInfoMsg)

// Library handle -> reader, shared by all readers and the notification
// function. Every access holds the lock; lookups never add entries.
struct HandleMap {
    std::mutex mutex;
    // The pointers are borrowed. An entry goes in when a handle is created and comes out in
    // releaseHandle, which the destructor reaches too, so no entry outlives its reader.
    QMap<NUR_HANDLE, RavelVeror *> readers;
};

// Either thread may be the first to call this; the language makes the initialisation of a local
// static thread-safe.
HandleMap &handleMap()
{
    static HandleMap *map = new HandleMap; // the library's thread may outlive static destruction
    return *map;
}

// handleLog compares this with a whole message that utf16Text has already trimmed, so a message
// with anything more around it does not match.
const QString connectionLostText = QStringLiteral("<E>COM_ReadDataFunction() error 22");

// Meant for the library's fixed-size buffers. The count is explicit, so conversion does not stop
// at the first NUL; all NULs are removed afterwards and the ends trimmed. Four units holding A, B,
// NUL, NUL give "AB", and a count of 0 gives an empty text.
QString utf16Text(const char16_t *units, int count)
{
    return QString::fromUtf16(units, count).remove(QChar(0)).trimmed();
}

// Two digits per byte with leading zeros kept: the bytes 0x0A 0xF3 give "0AF3". Unlike
// streamEpcText it remembers nothing, which suits the one-off reads that use it.
QString hexUpper(const uint8_t *bytes, int count)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), count).toHex()).toUpper();
}

// The buffer starts zeroed, so if the library writes nothing the result is an empty text rather
// than stray characters.
QString nurErrorMessage(int code)
{
    char16_t buffer[128] = {};
    NurApiGetErrorMessage(code, buffer, 128);
    return utf16Text(buffer, 128);
}

// Runs a library call only while the reader holds a handle; without one the
// call's failure path is taken.
template<typename F>
int nurCall(NUR_HANDLE handle, F call)
{
    return handle == NUR_INVALID_HANDLE ? int(NUR_ERROR_INVALID_HANDLE) : call(handle);
}

} // namespace

RavelVeror::RavelVeror(QObject *parent)
    : RavelReader(parent)
{
    qDebug() << "RavelVeror created";
    // Whatever emits powerpercentChanged reaches the module through this connection. Code that
    // wants another level on the module without changing the property calls adjustPower itself.
    connect(this, &RavelReader::powerpercentChanged, this, &RavelVeror::adjustPower);
    m_roundTimer.setSingleShot(true);
    // With a zero interval the timer fires when control is back in the event loop, so other events
    // get their turn between two turns of textRounds. Being single-shot, it must be started again
    // by each turn that leaves work behind.
    m_roundTimer.setInterval(0);
    connect(&m_roundTimer, &QTimer::timeout, this, &RavelVeror::textRounds);
}

RavelVeror::~RavelVeror()
{
    // This must happen before any member is destroyed: it takes the handle out of the map under
    // the lock, after which the library's thread can no longer find this reader.
    readerdisconnect();
}

// The lock is gone when this returns, so the pointer may be used only where the reader cannot be
// destroyed meanwhile. notificationFunction does its own lookup in order to keep the lock while it
// posts.
RavelVeror *RavelVeror::readerForHandle(NUR_HANDLE handle)
{
    HandleMap &map = handleMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    return map.readers.value(handle, nullptr);
}

// A known code gives its name with a trailing space, ready to stand before other text: 4098 gives
// "NUR_ERROR_TR_NOT_CONNECTED ". A code that is not in the table, such as 9, gives an empty
// string, and logNurErrorName then prints nothing.
QString RavelVeror::nurErrorName(int code)
{
    static const QMap<int, const char *> names = {
        {1, "NUR_ERROR_INVALID_COMMAND"}, {2, "NUR_ERROR_INVALID_LENGTH"},
        {3, "NUR_ERROR_PARAMETER_OUT_OF_RANGE"}, {4, "NUR_ERROR_RECEIVE_TIMEOUT"},
        {5, "NUR_ERROR_INVALID_PARAMETER"}, {6, "NUR_ERROR_PROGRAM_FAILED"},
        {7, "NUR_ERROR_PARAMETER_MISMATCH"}, {8, "NUR_ERROR_HW_MISMATCH"},
        {10, "NUR_ERROR_PAGE_PROGRAM"}, {11, "NUR_ERROR_CRC_CHECK"}, {12, "NUR_ERROR_CRC_MISMATCH"},
        {13, "NUR_ERROR_NOT_READY"}, {14, "NUR_ERROR_APP_NOT_PRESENT"}, {16, "NUR_ERROR_GENERAL"},
        {32, "NUR_ERROR_NO_TAG"}, {33, "NUR_ERROR_RESP_AIR"}, {34, "NUR_ERROR_G2_SELECT"},
        {35, "NUR_ERROR_MISSING_SELDATA"}, {36, "NUR_ERROR_G2_ACCESS"}, {48, "NUR_ERROR_G2_READ"},
        {49, "NUR_ERROR_G2_RD_PART"}, {64, "NUR_ERROR_G2_WRITE"}, {65, "NUR_ERROR_G2_WR_PART"},
        {66, "NUR_ERROR_G2_TAG_RESP"}, {80, "NUR_ERROR_G2_SPECIAL"}, {96, "NUR_ERROR_READER_HW"},
        {4096, "NUR_ERROR_INVALID_HANDLE"}, {4097, "NUR_ERROR_TRANSPORT"},
        {4098, "NUR_ERROR_TR_NOT_CONNECTED"}, {4099, "NUR_ERROR_TR_TIMEOUT"},
        {4100, "NUR_ERROR_BUFFER_TOO_SMALL"}, {4101, "NUR_ERROR_NOT_SUPPORTED"},
        {4102, "NUR_ERROR_NO_PAYLOAD"}, {4103, "NUR_ERROR_INVALID_PACKET"},
        {4104, "NUR_ERROR_PACKET_TOO_LONG"}, {4105, "NUR_ERROR_PACKET_CS_ERROR"},
        {4106, "NUR_ERROR_NOT_WORD_BOUNDARY"}, {4107, "NUR_ERROR_FILE_NOT_FOUND"},
        {4108, "NUR_ERROR_FILE_INVALID"}, {4109, "NUR_ERROR_MCU_ARCH"},
        {4110, "NUR_ERROR_G2_TAG_MEM_OVERRUN"}, {4111, "NUR_ERROR_G2_TAG_MEM_LOCKED"},
        {4112, "NUR_ERROR_G2_TAG_INSUF_POWER"}, {4113, "NUR_ERROR_G2_TAG_NON_SPECIFIC"},
        {4114, "NUR_ERROR_TR_SUSPENDED"}, {4115, "NUR_ERROR_SERVER"},
    };
    const char *name = names.value(code, nullptr);
    return name ? QString::fromLatin1(name) + QLatin1Char(' ') : QString();
}

void RavelVeror::logNurErrorName(int code)
{
    const QString name = nurErrorName(code);
    if (!name.isEmpty())
        qDebug().noquote() << name;
}

// The module's scale runs the other way: level 0 is full power and 19 the weakest, in steps of 5
// percent. 100 gives 0 and 50 gives 10; 0 would give 20 and is held at 19. The division rounds
// towards more power, so 97 still gives 0.
int RavelVeror::globalPowerLevel(int powerpercent)
{
    const int p = qBound(0, powerpercent, 100);
    return qMin(19, (100 - p) / 5);
}

// Same scale as globalPowerLevel, but rounded towards less power: 97 gives 20 - 19 = 1, where the
// global level is 0. Anything below 10 percent ends at 19, and values above 100 are held at 0.
int RavelVeror::antennaPowerLevel(int powerpercent)
{
    int q = powerpercent / 5;
    if (q == 0)
        q = 1;
    return qBound(0, 20 - q, 19);
}

// ---- connection ----

void RavelVeror::readerconnect(QString port)
{
    // The order is fixed: handle, map entry, callback, transport, module flags, identification,
    // settings. An empty port leaves finding a module to the library's USB connection; a path
    // under /dev/ or a name starting with COM is serial, and anything else is taken as a network
    // host.
    qDebug() << "RavelVeror::readerconnect";
    // m_handle is overwritten below, so a handle still held has to be freed here or it would leak
    // together with its map entry.
    if (m_handle != NUR_INVALID_HANDLE)
        releaseHandle();

    auto fail = [this](const QString &message) {
        setErrormsg(message);
        readerdisconnect();
    };

    const NUR_HANDLE h = NurApiCreate();
    if (h == NUR_INVALID_HANDLE) {
        // m_handle is still invalid at this point, so the disconnect inside fail frees nothing and
        // only resets the flags.
        fail(QStringLiteral("Veror: INVALID_HANDLE_VALUE"));
        return;
    }
    // Stored before anything else can fail, because readerdisconnect frees only what m_handle
    // names.
    m_handle = h;
    {
        // The entry must exist before the callback is set, or the first notifications would find
        // no reader. The block ends the lock before the next library call: the mutex is not
        // recursive, so a notification delivered within such a call would block on it.
        HandleMap &map = handleMap();
        std::lock_guard<std::mutex> lock(map.mutex);
        map.readers.insert(h, this);
    }
    if (NurApiSetNotificationCallback(h, &RavelVeror::notificationFunction) != NUR_NO_ERROR) {
        fail(QStringLiteral("Veror: NurApiSetNotificationCallback Failed"));
        return;
    }

    if (port.isEmpty()) {
        if (NurApiSetUsbAutoConnect(h, 1) != NUR_NO_ERROR) {
            fail(QStringLiteral("Veror: NurApiSetUsbAutoConnect Failed"));
            return;
        }
    } else {
        setConnectionaddress(port);
        // Switched off so that the library does not pick up a USB module by itself while a
        // particular port is being opened.
        if (NurApiSetUsbAutoConnect(h, 0) != NUR_NO_ERROR) {
            fail(QStringLiteral("Veror: NurApiSetUsbAutoConnect Failed"));
            return;
        }
        if (port.startsWith(QLatin1String("/dev/"))) {
            // A serial port where ports are device paths rather than numbers.
            const int rc = NurApiConnectSerialDevice(h, port.toUtf8().constData(), 115200);
            if (rc != NUR_NO_ERROR) {
                logNurErrorName(rc);
                fail(QStringLiteral("Veror: NurApiConnectSerialPort Failed"));
                return;
            }
        } else if (port.left(3) == QLatin1String("COM")) {
            bool ok = false;
            // "COM7" gives 7. A suffix that is not a number gives 0, which is still passed on, so
            // the library's answer decides.
            int number = port.mid(3).toInt(&ok);
            if (!ok)
                number = 0;
            const int rc = NurApiConnectSerialPort(h, number, 115200);
            if (rc != NUR_NO_ERROR) {
                logNurErrorName(rc);
                fail(QStringLiteral("Veror: NurApiConnectSerialPort Failed"));
                return;
            }
        } else {
            setConnectiontype(QStringLiteral("Ethernet"));
            qDebug() << "tchest: " << port;
            const int rc = NurApiConnectSocket(h, port.toUtf8().constData(), 4333);
            if (rc != NUR_NO_ERROR) {
                qDebug().noquote() << QStringLiteral("%1: NurApi error %2: [%3]")
                                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss")))
                                          .arg(rc)
                                          .arg(nurErrorMessage(rc));
                fail(QStringLiteral("Veror: NurApiConnectSocket Failed"));
                return;
            }
        }
    }

    // Common to all transports. On the automatic USB path it is the first check that a module is
    // really there, as the call above only switched the search on.
    if (NurApiIsConnected(h) != NUR_NO_ERROR) {
        fail(QStringLiteral("Veror: NurApiIsConnected Failed"));
        return;
    }

    NUR_MODULESETUP setup;
    std::memset(&setup, 0, sizeof setup);
    setup.opFlags = NUR_OPFLAGS_INVSTREAM_ZEROS;
    if (NurApiSetModuleSetup(h, NUR_SETUP_OPFLAGS, &setup, sizeof setup) != NUR_NO_ERROR) {
        fail(QStringLiteral("Unable to set NUR_OPFLAGS_INVSTREAM_ZEROS"));
        return;
    }

    // This has to come before getInfo, which calls readerconnect when the reader is not marked
    // connected and would start the whole connection again from inside itself.
    setConnected(true);
    // On success the map holds at least the device name and the serial number, even if both are
    // blank, so an empty map can only mean failure.
    if (getInfo().isEmpty())
        return; // disconnected by getInfo
    // Two readers that lost their transports at once both try the automatic
    // USB connection; only one of them may hold the module.
    if (const RavelVeror *other = attachedElsewhere(m_serialnumber)) {
        // The check needs the serial number that getInfo has just stored, so it cannot come
        // earlier. Only this reader's new handle is released; the other reader keeps its own.
        fail(QStringLiteral("Veror: reader %1 is already connected at %2").arg(m_serialnumber, other->connectionaddress()));
        return;
    }
    // Comes last because the settings keys contain the serial number and the set of antennas
    // depends on the device name, both filled in by getInfo.
    loadSettings();
}

// An empty serial number matches nobody, since modules that report none could not be told apart.
// The lock protects the map, not the members read from each reader, so this relies on the readers
// living on one thread.
RavelVeror *RavelVeror::attachedElsewhere(const QString &serial) const
{
    if (serial.isEmpty())
        return nullptr;
    HandleMap &map = handleMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    for (RavelVeror *r : qAsConst(map.readers))
        if (r != this && r->m_connected && r->m_handle != NUR_INVALID_HANDLE && r->m_serialnumber == serial)
            return r;
    return nullptr;
}

// The entry leaves the map before the handle is freed, so no notification can be matched to a
// freed handle. The lock is not held during the library calls. Notifications already queued still
// carry the old handle, and the handlers drop them because m_handle has changed.
void RavelVeror::releaseHandle()
{
    if (m_handle == NUR_INVALID_HANDLE)
        return;
    const NUR_HANDLE h = m_handle;
    if (NurApiIsConnected(h) == NUR_NO_ERROR)
        NurApiDisconnect(h);
    {
        HandleMap &map = handleMap();
        std::lock_guard<std::mutex> lock(map.mutex);
        map.readers.remove(h);
    }
    NurApiFree(h);
    m_handle = NUR_INVALID_HANDLE;
}

// May be called in any state and more than once. The handle goes before the flags change: a slot
// that reconnects when it hears of the loss would otherwise have its new handle released here.
void RavelVeror::readerdisconnect()
{
    qDebug() << "RavelVeror::readerdisconnect";
    releaseHandle();
    setConnected(false);
    setState(Idle);
}

// Called within readerconnect it only asks the module; called on its own it connects first if
// needed. If that fails there is no handle, nurCall reports an error, and the message set here
// replaces the one from the connection attempt.
QVariantMap RavelVeror::getInfo()
{
    qDebug() << "RavelVeror::getInfo() called";
    if (!m_connected)
        readerconnect(QString());

    NUR_READERINFO ri;
    std::memset(&ri, 0, sizeof ri);
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetReaderInfo(h, &ri, sizeof ri); }) != NUR_NO_ERROR) {
        setErrormsg(QStringLiteral("NurApiGetReaderInfo failed"));
        readerdisconnect();
        return QVariantMap();
    }

    const QString serial = utf16Text(ri.serial, 32);
    const QString name = utf16Text(ri.name, 32);
    qDebug() << "RavelVeror::getInfo()";
    qDebug() << "Module serial number: " << serial;
    qDebug() << "Alternative manufacturer serial number: " << utf16Text(ri.altSerial, 32);
    qDebug() << "Module name: " << name;
    qDebug() << "FCC ID: " << utf16Text(ri.fccId, 48);
    qDebug() << "Hardware version identifier: " << utf16Text(ri.hwVersion, 16);
    qDebug() << "Software major version number: " << ri.swVerMajor;
    qDebug() << "Software minor version number: " << ri.swVerMinor;
    qDebug() << "Software development build identifier: " << QChar::fromLatin1(ri.devBuild);
    qDebug() << "Number of GPIOs on module: " << ri.numGpio;
    qDebug() << "Number of sensors on module: " << ri.numSensors;
    qDebug() << "Number of regions on module: " << ri.numRegions;
    qDebug() << "Number of enabled antennas on module: " << ri.numAntennas;

    // Entries of the firmware text are added to the same map later and would replace these two if
    // they had the same keys. The properties are therefore set from the map, not from the local
    // variables.
    QVariantMap info;
    info.insert(QStringLiteral("devicename"), name);
    info.insert(QStringLiteral("serialnumber"), serial);

    char16_t fw[96];
    std::memset(fw, 0, sizeof fw);
    QString fwText;
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetFWINFO(h, fw, 96); }) == NUR_NO_ERROR)
        fwText = utf16Text(fw, 96);
    qDebug() << "NurApiGetFWINFO: " << fwText;
    // Takes the content between the tags apart at semicolons: "<FWINFO>A=1;B</FWINFO>" gives A
    // with the value 1, and B with itself as value. Only the first equals sign divides, so "A=1=2"
    // keeps "1=2". If the text could not be read, the split still yields one empty part, and the
    // map gets an empty key.
    const int end = fwText.indexOf(QLatin1String("</FWINFO>"));
    if (end >= 0)
        fwText = fwText.left(end);
    fwText.remove(QStringLiteral("<FWINFO>"));
    const QStringList parts = fwText.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            info.insert(part, part);
        else
            info.insert(part.left(eq), part.mid(eq + 1));
    }
    qDebug() << "Veror Info: " << info;

    QString deviceName = info.value(QStringLiteral("devicename")).toString();
    QString manufacturer = QStringLiteral("Nordic ID");
    // Only the properties get the other name; the returned map keeps the name the module reported.
    // loadSettings later compares the property, so its device names must match what is set here.
    if (deviceName == QLatin1String("NUR-05WL2")) {
        deviceName = QStringLiteral("Ravel Reader");
        manufacturer = QStringLiteral("Merovant Ltd.");
    }
    setDevicename(deviceName);
    setDevicemanufacturer(manufacturer);
    setDevicetype(QStringLiteral("Fixed"));
    const QString serialNumber = info.value(QStringLiteral("serialnumber")).toString();
    setSerialnumber(serialNumber);
    if (!serialNumber.isEmpty())
        setSettingspage(QStringLiteral("PageRfidSettingsNordic.qml"));
    return info;
}

// ---- settings ----

void RavelVeror::loadSettings()
{
    SettingsStore settings;
    qDebug() << "RavelVeror::loadSettings called";
    qDebug() << "Loading Settings From: " << settings.fileName();

    // These values go straight into the members rather than through the setters, so loading them
    // raises no change signals.
    m_displaymodeactive = settings.value(settingsKey(QStringLiteral("displaymodeactive"))).toBool();
    m_globalpower = settings.value(settingsKey(QStringLiteral("globalpower"))).toBool();
    const int power = settings.value(settingsKey(QStringLiteral("powerpercent"))).toInt();
    // With a sweep holding 30 and 80 in the settings, m_powerpercent stays 30 and only the saved
    // value becomes 80.
    if (m_powerHeld)
        m_savedPowerpercent = power; // in use again when the sweep lets go
    else
        m_powerpercent = power;
    qDebug() << "m_sensitivity was:" << m_sensitivity;
    m_sensitivity = settings.value(settingsKey(QStringLiteral("sensitivity"))).toInt();
    qDebug() << "m_sensitivity now:" << m_sensitivity;
    m_rounds = settings.value(settingsKey(QStringLiteral("rounds"))).toInt();

    auto antenna = [&](int n) {
        return settings.value(settingsKey(QStringLiteral("antenna%1").arg(n))).toBool();
    };
    auto antennaPower = [&](int n) {
        return settings.value(settingsKey(QStringLiteral("antennapower%1").arg(n))).toInt();
    };

    setAntenna(1, antenna(1));
    setAntPower(1, antennaPower(1));
    // The device name decides how many antennas are loaded: a STIX has the first only, an AR52 all
    // sixteen, any other device four. Antennas not loaded keep what the maps already held, and
    // configureReader treats one without an entry as off.
    if (m_devicename != QLatin1String("STIX")) {
        for (int n = 2; n <= 4; ++n)
            setAntenna(n, antenna(n));
        for (int n = 2; n <= 4; ++n)
            setAntPower(n, antennaPower(n));
    }
    if (m_devicename == QLatin1String("AR52")) {
        for (int n = 5; n <= 16; ++n)
            setAntenna(n, antenna(n));
        for (int n = 5; n <= 16; ++n)
            setAntPower(n, antennaPower(n));
    }
    configureReader();
}

void RavelVeror::saveSettings()
{
    qDebug() << "RavelVeror::saveSettings";
    {
        SettingsStore settings;
        settings.setValue(settingsKey(QStringLiteral("displaymodeactive")), m_displaymodeactive);
        settings.setValue(settingsKey(QStringLiteral("globalpower")), m_globalpower);
        // While a sweep holds 30 over a saved 80, this writes 80, so saving during a sweep does
        // not make its power permanent.
        settings.setValue(settingsKey(QStringLiteral("powerpercent")), savedPowerpercent());
        // All sixteen are written whatever the device, while loadSettings reads back only those
        // its device name allows.
        for (int n = 1; n <= 16; ++n)
            settings.setValue(settingsKey(QStringLiteral("antenna%1").arg(n)), getAntenna(n));
        for (int n = 1; n <= 16; ++n)
            settings.setValue(settingsKey(QStringLiteral("antennapower%1").arg(n)), getAntPower(n));
        settings.setValue(settingsKey(QStringLiteral("sensitivity")), m_sensitivity);
        settings.setValue(settingsKey(QStringLiteral("rounds")), m_rounds);
    }
    configureReader();
}

void RavelVeror::configureReader()
{
    // Sends the settings in groups, each with its own flag that names the fields concerned, so one
    // struct can serve for all of them. The reads after each write are only for the log. Failures
    // are logged as well and neither set an error message nor disconnect; without a handle every
    // call fails and nothing else happens.
    qDebug() << "RavelVeror::configureReader()";
    const QString who = m_connectionaddress;
    const auto get = [this](uint32_t flags, NUR_MODULESETUP *s) {
        return nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetModuleSetup(h, flags, s, sizeof *s); });
    };
    const auto set = [this](uint32_t flags, NUR_MODULESETUP *s) {
        return nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiSetModuleSetup(h, flags, s, sizeof *s); });
    };
    NUR_MODULESETUP setup;
    std::memset(&setup, 0, sizeof setup);

    // Antenna mask.
    if (get(NUR_SETUP_ANTMASKEX, &setup) == NUR_NO_ERROR)
        qDebug().noquote() << who << "Mask was: " << setup.antennaMaskEx;
    // Antenna n is bit n - 1: antennas 1 and 3 give 1 + 4 = 5, and antenna 16 alone gives 32768.
    int mask = 0;
    for (int n = 1; n <= 16; ++n)
        if (m_antennas.value(n, false))
            mask |= 1 << (n - 1);
    qDebug().noquote() << who << "Trying to make mask: " << mask;
    setup.antennaMaskEx = mask;
    if (set(NUR_SETUP_ANTMASKEX, &setup) == NUR_NO_ERROR)
        qDebug().noquote() << who << " Updated Antenna Settings";
    else
        qDebug().noquote() << who << " Unable to update Antenna Settings";
    if (get(NUR_SETUP_ANTMASKEX, &setup) == NUR_NO_ERROR) {
        qDebug().noquote() << who << " Checking Setup...";
        qDebug().noquote() << who << " setup.antennaMaskEx: " << setup.antennaMaskEx;
    } else {
        qDebug().noquote() << who << " Unable to NurApiGetModuleSetup NUR_SETUP_ANTMASKEX";
    }

    // Per-antenna power; with one global power the module's entries stay.
    if (!m_globalpower) {
        if (get(NUR_SETUP_PERANTPOWER_EX, &setup) == NUR_NO_ERROR) {
            for (int i = 0; i < NUR_MAX_ANTENNAS_EX; ++i)
                qDebug().noquote() << who << " orig setup.antPowerEx(" << i << ") " << setup.antPowerEx[i];
        } else {
            qDebug().noquote() << who << " Unable to NurApiGetModuleSetup NUR_SETUP_PERANTPOWER_EX";
        }
        for (int n = 1; n <= NUR_MAX_ANTENNAS_EX; ++n) {
            // Antennas count from 1 and the module's entries from 0. An active antenna at 50
            // percent gets level 10; one that is off gets -1, which lies outside the levels 0 to
            // 19.
            const int level = m_antennas.value(n, false) ? antennaPowerLevel(getAntPower(n)) : -1;
            setup.antPowerEx[n - 1] = level;
            qDebug().noquote() << who << " trying to setup.antPowerEx(" << n - 1 << ") " << level;
        }
        if (set(NUR_SETUP_PERANTPOWER_EX, &setup) == NUR_NO_ERROR)
            qDebug().noquote() << who << " Updated NUR_SETUP_PERANTPOWER_EX Settings";
        else
            qDebug().noquote() << who << " Unable to update NUR_SETUP_PERANTPOWER_EX Settings";
        if (get(NUR_SETUP_PERANTPOWER_EX, &setup) == NUR_NO_ERROR) {
            for (int i = 0; i < NUR_MAX_ANTENNAS_EX; ++i)
                qDebug().noquote() << who << " check again setup.antPowerEx(" << i << ") " << setup.antPowerEx[i];
        } else {
            qDebug().noquote() << who << " Unable to NurApiGetModuleSetup NUR_SETUP_PERANTPOWER_EX";
        }
    }

    // Receiver sensitivity.
    setup.rxSensitivity = m_sensitivity == 0 ? NUR_RXSENS_LOW : (m_sensitivity == 100 ? NUR_RXSENS_HIGH : NUR_RXSENS_NOMINAL);
    // Only exactly 0 and exactly 100 select low and high. Everything else is nominal, so 1, the
    // default 50 and 99 make no difference to the module.
    if (set(NUR_SETUP_RXSENS, &setup) == NUR_NO_ERROR)
        qDebug().noquote() << who << " Updated NUR_SETUP_RXSENS Settings";
    else
        qDebug().noquote() << who << " Unable to update NUR_SETUP_RXSENS Settings";
    if (get(NUR_SETUP_RXSENS, &setup) == NUR_NO_ERROR)
        qDebug().noquote() << who << " setup.rxSensitivity: " << setup.rxSensitivity;
    else
        qDebug().noquote() << who << " Unable to NurApiGetModuleSetup NUR_SETUP_RXSENS";
}

// Changes the module only and leaves m_powerpercent alone, which lets findNearestEpc and writeTag
// go to full power and back without touching the property. It connects a disconnected reader
// first. If the module refuses the level, the error message is set but the connection stays.
void RavelVeror::adjustPower(int powerpercent)
{
    if (!m_connected) {
        readerconnect(QString());
        if (!m_connected) {
            setErrormsg(QStringLiteral("Unable to change reader power setting (no reader)"));
            return;
        }
    }
    const int level = globalPowerLevel(powerpercent);
    qDebug() << "New Power Level: " << level;
    NUR_MODULESETUP setup;
    std::memset(&setup, 0, sizeof setup);
    setup.txLevel = level;
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiSetModuleSetup(h, NUR_SETUP_TXLEVEL, &setup, sizeof setup); })
        == NUR_NO_ERROR)
        qDebug() << "Power setting updated!";
    else
        setErrormsg(QStringLiteral("Unable to change reader power setting"));
}

// ---- notifications ----

void RavelVeror::notificationFunction(NUR_HANDLE hApi, uint32_t timestamp, int type, const void *data, int dataLen)
{
    // The data belongs to the library and the queued calls run later, so whatever is needed from
    // it is copied here first. The handle travels along so that a handler can tell whether the
    // reader has changed handles in the meantime.
    Q_UNUSED(timestamp)
    HandleMap &map = handleMap();
    // The lock is held while the work is posted: a reader leaves the map
    // under the same lock before it is destroyed, and its destruction drops
    // the calls still queued for it.
    std::lock_guard<std::mutex> lock(map.mutex);
    RavelVeror *reader = map.readers.value(hApi, nullptr);
    if (!reader)
        return;
    // The debug lines too are written on the main thread: the library's
    // thread only hands work over.
    const auto log = [reader](const QString &line) {
        QMetaObject::invokeMethod(reader, [line] { qDebug().noquote() << line; }, Qt::QueuedConnection);
    };
    log(QStringLiteral("NURAPICALLBACK Triggered"));

    switch (type) {
    case NUR_NOTIFICATION_LOG: {
        // The length is in bytes and a unit takes two, so 10 bytes give 5 units and an odd last
        // byte is dropped. Without data the count is 0 and the text empty.
        const int units = data && dataLen > 0 ? dataLen / 2 : 0;
        const QString text = utf16Text(static_cast<const char16_t *>(data), units);
        log(QStringLiteral("VEROR => NURAPICALLBACK: LOG: length: %1 message: %2").arg(dataLen).arg(text));
        QMetaObject::invokeMethod(reader, [reader, hApi, text] { reader->handleLog(hApi, text); }, Qt::QueuedConnection);
        break;
    }
    case NUR_NOTIFICATION_TRDISCONNECTED:
        QMetaObject::invokeMethod(reader, [reader, hApi] { reader->handleTransportDisconnected(hApi); },
                                  Qt::QueuedConnection);
        break;
    case NUR_NOTIFICATION_MODULEBOOT:
        log(QStringLiteral("NURAPICALLBACK: Module booted"));
        break;
    case NUR_NOTIFICATION_TRCONNECTED:
        log(QStringLiteral("NURAPICALLBACK: Transport connected"));
        break;
    case NUR_NOTIFICATION_INVENTORYSTREAM: {
        // Copied rather than read through a cast pointer, because the data need not be aligned for
        // 32-bit access. A payload shorter than two words leaves zeros, which counts as a stream
        // still running.
        qint32 words[2] = {0, 0};
        if (data && dataLen >= int(sizeof words))
            std::memcpy(words, data, sizeof words);
        const bool stopped = words[1] != 0;
        QMetaObject::invokeMethod(reader, [reader, hApi, stopped] { reader->handleInventoryStream(hApi, stopped); },
                                  Qt::QueuedConnection);
        break;
    }
    default:
        log(QStringLiteral("NURAPICALLBACK: Unhandled notification: %1").arg(type));
        break;
    }
}

// Every log message of the library arrives here, and all but the one text are ignored. Unlike a
// reported transport loss, this one does not try to connect again.
void RavelVeror::handleLog(NUR_HANDLE handle, const QString &text)
{
    if (handle != m_handle || text != connectionLostText)
        return;
    qDebug() << "CONNECTION LOST: DISCONNECTING";
    setConnected(false);
    setState(Idle);
    readerdisconnect();
}

void RavelVeror::handleTransportDisconnected(NUR_HANDLE handle)
{
    if (handle != m_handle)
        return; // a handle this reader has already let go
    qDebug() << "NURAPICALLBACK: Transport disconnected";
    // The loss is made known before the new attempt, so that receivers see it even if the attempt
    // succeeds at once. readerconnect frees the dead handle itself. The state stays Idle: a poll
    // that was running is not started again here.
    setConnected(false);
    setState(Idle);
    readerconnect(QString());
}

// ---- inventory ----

QString RavelVeror::streamEpcText(const uint8_t *epc, int len)
{
    // A field holds some thousands of tags; a store's readers see many more
    // over a day, so the table starts again when it has grown that far.
    constexpr int kMaxTexts = 200000;
    // The lookup key only points at the caller's bytes, so finding a known tag copies nothing. The
    // key inserted further down must be a real copy, because those bytes are overwritten or freed
    // after the call.
    const auto found = m_epcTexts.constFind(QByteArray::fromRawData(reinterpret_cast<const char *>(epc), len));
    if (found != m_epcTexts.constEnd())
        return found.value();
    // Texts already handed out are not affected by this, since a QString shares its data and keeps
    // it alive.
    if (m_epcTexts.size() >= kMaxTexts)
        m_epcTexts.clear();
    static const char digits[] = "0123456789ABCDEF";
    // The characters start undefined and the loop writes every one of them, high half of the byte
    // first: 0xA5 becomes 'A' and then '5'.
    QString text(len * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < len; ++i) {
        *out++ = QLatin1Char(digits[epc[i] >> 4]);
        *out++ = QLatin1Char(digits[epc[i] & 0x0F]);
    }
    m_epcTexts.insert(QByteArray(reinterpret_cast<const char *>(epc), len), text);
    return text;
}

void RavelVeror::handleInventoryStream(NUR_HANDLE handle, bool stopped)
{
    if (handle != m_handle)
        return;
    qDebug() << "NURAPICALLBACK: INVENTORYSTREAM_DATA available";

    int count = 0;
    int rc = NurApiGetTagCount(handle, &count);
    if (rc != NUR_NO_ERROR) {
        qDebug() << "NurApiGetTagCount failed" << rc;
        return;
    }

    // The round's reads are copied now and the library's buffer emptied;
    // the texts and records are made from the copy.
    StreamRound round;
    round.reads.reserve(count);
    // The 12 bytes per tag are only a hint for the allocation; longer EPCs make the array grow.
    round.epcs.reserve(count * 12);
    for (int idx = 0; idx < count; ++idx) {
        NUR_TAG_DATA tag;
        std::memset(&tag, 0, sizeof tag);
        if (NurApiGetTagData(handle, idx, &tag) != NUR_NO_ERROR) {
            qDebug() << "NurApiGetTagData failed idx:" << idx;
            continue;
        }
        // The EPC bytes are packed end to end without separators, so each read records how many it
        // added. That can be less than the reported epcLen, which goes into the record unchanged.
        // A tag that cannot be read is skipped in both lists, which keeps them in step.
        const int len = qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH);
        round.epcs.append(reinterpret_cast<const char *>(tag.epc), len);
        round.reads.append(StreamRead{int(tag.timestamp), int(tag.rssi), int(tag.scaledRssi), int(tag.pc),
                                      int(tag.channel), int(tag.antennaId) + 1, int(tag.epcLen), uint(tag.freq), len});
    }
    rc = NurApiClearTags(handle);
    if (rc != NUR_NO_ERROR)
        qDebug() << "NurApiClearTags failed" << rc;
    round.handle = handle;
    // The stream is started again only if it had stopped and the buffer was really emptied;
    // otherwise the next round would deliver the same reads once more.
    round.restart = stopped && rc == NUR_NO_ERROR;
    // The batch's time element goes first: its place is kept now, so that
    // the list is not moved to put it there.
    round.batch.reserve(round.reads.size() + 1);
    round.batch.append(QString());

    // If rounds are already waiting, either the timer is running or a textRounds further up the
    // call stack will reach this one. Starting another pass here would gain nothing, and the
    // rounds are published in order of arrival either way.
    const bool waiting = !m_streamRounds.isEmpty();
    m_streamRounds.append(round);
    if (!waiting)
        textRounds();
}

void RavelVeror::textRounds()
{
    // A turn makes so many new texts at most, for about so long; a round
    // of tags read before takes a fraction of it.
    constexpr int kNewTextsPerTurn = 4096;
    constexpr qint64 kTurnMs = 8;
    QElapsedTimer spent;
    spent.start();
    int made = 0;
    // The timer may fire after another call has emptied the queue; the turn then ends at once.
    while (!m_streamRounds.isEmpty()) {
        {
            StreamRound &round = m_streamRounds.first();
            const auto *bytes = reinterpret_cast<const uint8_t *>(round.epcs.constData());
            const int count = round.reads.size();
            // The batch holds the place of the time plus one text per finished read, so its size
            // tells where to go on: with 301 elements, reads 0 to 299 are done and the next is
            // 300. byteAt keeps the matching position in the packed bytes.
            for (int i = round.batch.size() - 1; i < count; ++i) {
                // The clock is looked at only once in 256 reads, at index 255, 511 and so on, to
                // keep its cost off the other reads. A turn that stops at such an index does not
                // get stuck there, because the next one starts with a fresh clock and count.
                if (made >= kNewTextsPerTurn || ((i & 255) == 255 && spent.elapsed() >= kTurnMs)) {
                    m_roundTimer.start();
                    return;
                }
                const int len = round.reads.at(i).bytes;
                const int known = m_epcTexts.size();
                const QString epc = streamEpcText(bytes + round.byteAt, len);
                // The size of the table shows whether a text was new. A known tag leaves it
                // unchanged, a new one adds an entry, and when the table starts again at its limit
                // the size falls from 200000 to 1, which counts as new too.
                made += m_epcTexts.size() != known ? 1 : 0;
                round.byteAt += len;
                round.batch.append(epc);
                qCDebug(lcReaderTags) << "Tag Found: " << epc;
            }
        }
        // Off the queue before it is published: the batch's receivers may
        // bring the next round in.
        StreamRound round = m_streamRounds.takeFirst();
        publishRound(round);
        // Looked at only after a round has been published, so a turn that has finished a round
        // delivers it before giving way.
        if (!m_streamRounds.isEmpty() && spent.elapsed() >= kTurnMs) {
            m_roundTimer.start();
            return;
        }
    }
}

void RavelVeror::publishRound(StreamRound &round)
{
    // This is the time of publishing, not of the module's notification; a round that waited for
    // several turns carries the later time.
    round.batch.first() = QString::number(RavelClock::nowMs());
    // The records may be built much later, when tagdata is first read. The function therefore
    // captures its own values, address included, instead of the reader; the lists are shared, not
    // duplicated. Read 0 belongs to element 1 of the batch, because element 0 is the time.
    const QStringList epcs = round.batch; // the tags from index 1
    const QVector<StreamRead> reads = round.reads;
    const QString address = m_connectionaddress;
    auto records = [epcs, reads, address] {
        QVariantList out;
        out.reserve(reads.size());
        for (int i = 0; i < reads.size(); ++i) {
            const StreamRead &r = reads.at(i);
            QVariantMap record;
            record.insert(QStringLiteral("epc"), epcs.at(i + 1));
            record.insert(QStringLiteral("timestamp"), r.timestamp);
            record.insert(QStringLiteral("rssi"), r.rssi);
            record.insert(QStringLiteral("scaledRssi"), r.scaledRssi);
            record.insert(QStringLiteral("freq"), r.freq);
            record.insert(QStringLiteral("pc"), r.pc);
            record.insert(QStringLiteral("channel"), r.channel);
            record.insert(QStringLiteral("antennaId"), r.antennaId);
            record.insert(QStringLiteral("epcLen"), r.epcLen);
            record.insert(QStringLiteral("readeraddress"), address);
            qCDebug(lcReaderTags) << "transponder:" << record;
            out.append(record);
        }
        return out;
    };
    setEpcs(round.batch);
    qDebug() << "RavelReader passes tagdata up chain";
    publishTagdata(records);
    // The receivers called above may have disconnected or reconnected the reader. A changed handle
    // means that the stopped stream belonged to an earlier connection, so it is not started again.
    if (round.restart && round.handle == m_handle)
        pollStart();
}

void RavelVeror::pollStart()
{
    qDebug() << "RavelVeror::pollStart";
    if (!m_connected)
        readerconnect(QString());
    // Keeps a stored value within 0 to 10: 12 becomes 10 and -1 becomes 0.
    const int rounds = qBound(0, m_rounds, 10);
    // Also the place where a failed automatic connection shows up: there is no handle then, and
    // the failure branch below is taken. The state becomes Polling only once the module has
    // accepted the start.
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiStartInventoryStream(h, rounds, 0, 0); }) == NUR_NO_ERROR) {
        qDebug() << "Veror: NurApiStartInventoryStream Didn't die";
        qDebug() << "Veror: NurApiStartInventoryStream Ended";
        setState(Polling);
    } else {
        qDebug() << "Veror: NurApiStartInventoryStream DIED";
        setErrormsg(QStringLiteral("Veror: NurApiStartInventoryStream Failed"));
        readerdisconnect();
    }
}

void RavelVeror::pollEnd()
{
    qDebug() << "RavelVeror::pollEnd";
    // A reader that is not connected is not connected just to be stopped, but the disconnect still
    // brings its state back to Idle. Rounds already copied from the library stay queued and are
    // published after polling has ended.
    if (!m_connected) {
        setErrormsg(QStringLiteral("Veror: pollEnd Failed, Reader already disconnected"));
        readerdisconnect();
        return;
    }
    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiStopInventoryStream(h); }) == NUR_NO_ERROR) {
        setState(Idle);
    } else {
        qDebug() << "Veror: NurApiStopInventoryStream DIED";
        setErrormsg(QStringLiteral("Veror: NurApiStopInventoryStream Failed"));
        readerdisconnect();
    }
}

void RavelVeror::scan()
{
    qDebug() << "RavelVeror::scan";
    if (!m_connected)
        readerconnect(QString());
    // Emptied without a signal. Receivers hear of the scan once, at its end, and if a step fails
    // they get the error message and the disconnect instead of a batch.
    m_epcs.clear();

    auto fail = [this](const QString &message) {
        setErrormsg(message);
        readerdisconnect();
    };
    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiClearTags(h); }) != NUR_NO_ERROR) {
        fail(QStringLiteral("Unable to NurApiClearTags"));
        return;
    }
    NUR_INVENTORY_RESPONSE response;
    std::memset(&response, 0, sizeof response);
    // Each inventory overwrites the response, so the test below sees the count after the third
    // one.
    for (int i = 0; i < 3; ++i) {
        if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiSimpleInventory(h, &response); }) != NUR_NO_ERROR) {
            fail(QStringLiteral("Unable to NurApiSimpleInventory"));
            return;
        }
    }
    if (response.numTagsMem > 0) {
        if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiFetchTags(h, 1, nullptr); }) != NUR_NO_ERROR) {
            fail(QStringLiteral("Unable to NurApiFetchTags"));
            return;
        }
        int count = 0;
        if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetTagCount(h, &count); }) != NUR_NO_ERROR) {
            fail(QStringLiteral("Unable to NurApiGetTagCount"));
            return;
        }
        for (int idx = 0; idx < count; ++idx) {
            NUR_TAG_DATA tag;
            std::memset(&tag, 0, sizeof tag);
            // The handle is used directly, since the count just read through it shows that it is
            // valid. A tag that cannot be read is left out and the scan goes on.
            if (NurApiGetTagData(m_handle, idx, &tag) != NUR_NO_ERROR)
                continue;
            m_epcs.append(streamEpcText(tag.epc, qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH)));
        }
    }
    // The list was filled in place, so the signal is emitted by hand. It is also sent for an empty
    // list, which is how receivers learn that a scan found nothing.
    emit epcsChanged(m_epcs);
}

// One inventory at the power now in use, with records that hold only epc and scaledRssi. Once
// connected, a failing library call just returns an empty list, with no message and no disconnect,
// so a caller cannot tell it from a field without tags.
QVariantList RavelVeror::readRecords()
{
    QVariantList records;
    if (!m_connected)
        readerconnect(QString());
    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiClearTags(h); }) != NUR_NO_ERROR)
        return records;
    NUR_INVENTORY_RESPONSE response;
    std::memset(&response, 0, sizeof response);
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiSimpleInventory(h, &response); }) != NUR_NO_ERROR
        || response.numTagsMem == 0)
        return records;
    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiFetchTags(h, 1, nullptr); }) != NUR_NO_ERROR)
        return records;
    int count = 0;
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetTagCount(h, &count); }) != NUR_NO_ERROR)
        return records;
    for (int idx = 0; idx < count; ++idx) {
        NUR_TAG_DATA tag;
        std::memset(&tag, 0, sizeof tag);
        if (NurApiGetTagData(m_handle, idx, &tag) != NUR_NO_ERROR)
            continue;
        records.append(QVariantMap{{QStringLiteral("epc"), hexUpper(tag.epc, qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH))},
                                   {QStringLiteral("scaledRssi"), int(tag.scaledRssi)}});
    }
    return records;
}

QString RavelVeror::findNearestEpc()
{
    qDebug() << "RavelVeror::findNearestEpc";
    if (!m_connected)
        readerconnect(QString());
    QString result;
    int best = 0;

    auto fail = [this](const QString &message, bool disconnect) {
        setErrormsg(message);
        if (disconnect)
            readerdisconnect();
        emit writingFailed();
    };

    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiClearTags(h); }) != NUR_NO_ERROR) {
        fail(QStringLiteral("Unable to NurApiClearTags"), true);
        return QString();
    }

    // adjustPower does not alter m_powerpercent, so this is the power to go back to. Every way out
    // after the change to full power has to restore it.
    const int remembered = m_powerpercent;
    adjustPower(100);
    NUR_INVENTORY_RESPONSE response;
    std::memset(&response, 0, sizeof response);
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiSimpleInventory(h, &response); }) != NUR_NO_ERROR) {
        fail(QStringLiteral("NurApiSimpleInventory failed"), true);
        // The failure has just disconnected the reader, so this call first tries to connect it
        // again and then sets the power.
        adjustPower(remembered);
        return QString();
    }
    if (response.numTagsMem == 0) {
        // Finding no tag is no fault of the connection, so the reader stays connected, though
        // writingFailed is still emitted.
        fail(QStringLiteral("invResp.numTagsMem found no tags"), false);
        adjustPower(remembered);
        return QString();
    }
    // The inventory is over and its tags only need fetching, so full power is not needed any
    // longer and the returns below have nothing to restore.
    adjustPower(remembered);

    if (nurCall(m_handle, [](NUR_HANDLE h) { return NurApiFetchTags(h, 1, nullptr); }) != NUR_NO_ERROR) {
        fail(QStringLiteral("NurApiFetchTags failed"), true);
        return QString();
    }
    int count = 0;
    if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetTagCount(h, &count); }) != NUR_NO_ERROR) {
        fail(QStringLiteral("NurApiGetTagCount failed"), true);
        return QString();
    }
    for (int idx = 0; idx < count; ++idx) {
        NUR_TAG_DATA tag;
        std::memset(&tag, 0, sizeof tag);
        if (nurCall(m_handle, [&](NUR_HANDLE h) { return NurApiGetTagData(h, idx, &tag); }) != NUR_NO_ERROR) {
            fail(QStringLiteral("NurApiGetTagData failed"), true);
            // A tag that cannot be read ends the search, and the best EPC so far is returned
            // although writingFailed has been emitted.
            return result;
        }
        const QString epc = hexUpper(tag.epc, qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH));
        qDebug() << "Tag: " << epc.toLower() << " scaledRssi: " << tag.scaledRssi;
        // Strictly greater, so of equal strengths the first wins: 40, 65, 65 gives the second tag.
        // As the comparison starts from 0, a tag with a scaledRssi of 0 is never chosen, and the
        // result can be empty without any failure signal.
        if (tag.scaledRssi > best) {
            result = epc;
            best = tag.scaledRssi;
        }
    }
    return result;
}

bool RavelVeror::writeTag(QByteArray oldepc, QByteArray newepc)
{
    qDebug() << "RavelVeror::writeTag: " << oldepc.toHex() << " => " << newepc.toHex();
    if (!m_connected)
        readerconnect(QString());

    // The buffers take each EPC whole, up to the longest EPC a tag holds;
    // nothing is cut or padded.
    if (oldepc.isEmpty() || newepc.isEmpty() || oldepc.size() > NUR_MAX_EPC_LENGTH
        || newepc.size() > NUR_MAX_EPC_LENGTH) {
        setErrormsg(QStringLiteral("Veror: an EPC must be 1 to %1 bytes").arg(NUR_MAX_EPC_LENGTH));
        emit writingFailed();
        return false;
    }
    m_oldEpc = oldepc;
    m_newEpc = newepc;

    // During a timed sweep m_powerpercent is the held power, so the module goes back to the
    // sweep's level and not to the saved one.
    const int remembered = m_powerpercent;
    adjustPower(100);
    // Both lengths are in bytes, not digits: an EPC shown as 24 hex digits is passed as 12.
    // Without a handle nurCall returns an error, and a failed connection is reported like a failed
    // write.
    const int rc = nurCall(m_handle, [&](NUR_HANDLE h) {
        return NurApiWriteTagByEPC(h, 0, 0, reinterpret_cast<const uint8_t *>(m_oldEpc.constData()),
                                   uint32_t(m_oldEpc.size()), 1, 2, m_newEpc.size(),
                                   reinterpret_cast<const uint8_t *>(m_newEpc.constData()));
    });
    bool ok = true;
    if (rc != NUR_NO_ERROR) {
        logNurErrorName(rc);
        // A failed write leaves the reader connected, since the cause may be the tag alone, and
        // the power is restored below as after a success. Success itself is told only by the
        // return value.
        setErrormsg(QStringLiteral("NurApiWriteTagByEPC failed"));
        emit writingFailed();
        ok = false;
    }
    adjustPower(remembered);
    return ok;
}
