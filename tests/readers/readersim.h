#pragma once
// Shared bits of the reader tests: simulated tags and delivery of the
// library's notifications to the main thread.

#include "platform/nurapi/nursim.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace ReaderSim {

// A 96-bit EPC from its hex text, seen by the given antennas (index from 0)
// with the given signal.
inline NurSim::Tag tag(const char *hex, QMap<int, int> rssi = {{0, -40}})
{
    NurSim::Tag t;
    t.epc = QByteArray::fromHex(hex);
    t.rssi = rssi;
    return t;
}

// Lets every notification sent so far reach its reader or controller.
inline void deliver()
{
    NurSim::waitForNotifications();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline NurSim::DeviceInfo device(const QString &serial, const QString &name = QStringLiteral("NUR-10W"))
{
    NurSim::DeviceInfo info;
    info.serial = serial;
    info.name = name;
    return info;
}

} // namespace ReaderSim
