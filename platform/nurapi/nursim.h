#pragma once
// The simulated readers behind our NUR API stand-in. Everything is
// in-process and deterministic: tests (and the demo) add readers, put tags
// in their field, script failures and drive the inventory stream, network
// discovery and connection loss. Notifications go out on the library's own
// notification thread; waitForNotifications() blocks until it is idle.
// A person drives it from a JSON field file instead (README.md).

#include "platform/nurapi/nurapi.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace NurSim {

// A tag in a reader's field: its EPC and the signal each antenna (index from
// 0) receives it with. An antenna without entry does not see the tag. The
// scaled signal is rssi + 100, limited to -128..127.
struct Tag {
    QByteArray epc;
    QMap<int, int> rssi;
    quint16 pc = 0x3000;
};

struct DeviceInfo {
    QString serial = QStringLiteral("SIM0001");
    QString altSerial;
    QString name = QStringLiteral("NUR-10W");
    QString fccId = QStringLiteral("SIMFCC");
    QString hwVersion = QStringLiteral("1.0");
    int swMajor = 7;
    int swMinor = 2;
    char devBuild = 'A';
    int numGpio = 4;
    int numSensors = 2;
    int numRegions = 12;
    int numAntennas = 4;
    // Text returned by NurApiGetFWINFO; empty gives a default built from name.
    QString fwInfo;
};

// What a network device answers to discovery with.
struct NetDevice {
    QString address;            // IPv4 text
    int serverPort = 4333;
    int hostMode = 0;
    QString hostAddress = QStringLiteral("0.0.0.0");
    int hostPort = 0;
};

// Module state as the readers last configured it.
struct ModuleState {
    int txLevel = 0;
    int opFlags = 0;
    int antennaMaskEx = 1;
    int antPowerEx[NUR_MAX_ANTENNAS_EX];
    int rxSensitivity = 0;
    ModuleState() { for (int &p : antPowerEx) p = -1; }
};

struct WriteRecord {
    QByteArray oldEpc;
    QByteArray newEpc;
    int bank = 0;
    int address = 0;
    quint32 password = 0;
    int result = 0;
};

// Drops every device, handle and script; waits for pending notifications.
void reset();

// Readers. Each returns a device id.
int addUsbReader(const DeviceInfo &info = DeviceInfo());
int addSerialReader(int portNumber, const DeviceInfo &info = DeviceInfo());
// A serial reader on a named port: "COM3", or a device path such as
// "/dev/ttyUSB0".
int addSerialReader(const QString &port, const DeviceInfo &info = DeviceInfo());
int addNetworkReader(const QString &address, const DeviceInfo &info = DeviceInfo(), int serverPort = 4333);
void removeDevice(int device);

// Devices announced by NurApiDiscoverDevices (independent of the readers
// above, so an answer without a reader behind it can be scripted).
void setDiscoverable(const QList<NetDevice> &devices);

// NurApiCreate returns NUR_INVALID_HANDLE while set.
void setCreateFails(bool fails);

// While set, USB auto-connection attaches a handle to the first USB reader
// even when another handle already holds it, as a real library may.
void setSharedUsb(bool shared);

// The ports of the simulated serial readers, as the system would list them
// (manufacturer "NUR Module").
struct SerialPort {
    QString portName;
    QString description;
    QString manufacturer;
};
QList<SerialPort> serialPorts();

void setTags(int device, const QList<Tag> &tags);
QList<Tag> tags(int device);

// Makes an operation (by its function name, e.g. "NurApiSimpleInventory")
// fail with `error` on this device until cleared with error 0. Connecting
// operations ("NurApiConnectSerialPort", "NurApiConnectSocket",
// "NurApiSetUsbAutoConnect") fail too.
void setFailure(int device, const QString &operation, int error);

// Runs one stream cycle on every handle streaming from the device: the tags
// seen go to the handle's tag buffer and an inventory stream notification
// follows. With `stopped` the stream reports itself ended.
void streamCycle(int device, bool stopped = false);

// Drops the transport of every handle connected to the device: the handles
// are disconnected and get a "transport disconnected" notification.
void dropConnection(int device);

// Sends a notification of any type to a handle as the library would, also
// to a handle that has been freed meanwhile (a late notification).
void notify(NUR_HANDLE handle, int type, const QByteArray &data);

// The handles currently connected to the device.
QList<NUR_HANDLE> handlesOf(int device);
bool isStreaming(int device);
int streamRounds(int device);
ModuleState module(int device);
QList<WriteRecord> writes(int device);
int liveHandles();

// Every library call, one line each ("NurApiConnectSocket 10.0.0.5 4333").
QStringList calls();
void clearCalls();

// Blocks until every notification sent so far has been delivered.
void waitForNotifications();

// Loads the readers and their tags from a JSON field file (format in
// README.md) and reloads it whenever its content changes, looked at every
// `pollMs` on the library's thread. The readers of the file stream by
// themselves at the file's interval. A file that cannot be read or parsed
// leaves the readers as they were (false, with the reason in `error`); it
// is still watched.
bool loadFieldFile(const QString &path, QString *error = nullptr, int pollMs = 500);
// Looks at the field file now instead of at the next poll.
void checkFieldFile();

// For the demo: with RAVEL_SIMULATED_READER_FILE set, the field file it
// names; otherwise a network reader at 127.0.0.1 that discovery finds, with
// a few tags, whose stream produces a cycle every `intervalMs` by itself.
void installDemo(int intervalMs = 250);

} // namespace NurSim
