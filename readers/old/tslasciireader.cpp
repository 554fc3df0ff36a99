/*
 * Talks to a serial tag reader in text lines and keeps the distinct EPCs it reports. Replies
 * gather in m_buffer until a blank line ends the block; parseData then sorts the lines by their
 * three-character prefix. A port has to be opened with openSerialPort before scan can reach the
 * reader.
 */
#include "tslasciireader.h"

#include <QDebug>
#include <QSerialPortInfo>

#include <cmath>

namespace {

// A reply block is a few hundred bytes; a stream that never ends one is
// dropped rather than kept without limit.
constexpr int maxBufferedBytes = 1 << 20;

// Empty until setPortLister fills it; availablePorts then asks it instead of the system.
TslAsciiReader::PortLister &portLister()
{
    static TslAsciiReader::PortLister lister;
    return lister;
}

QList<TslAsciiReader::PortInfo> availablePorts()
{
    if (portLister())
        return portLister()();
    QList<TslAsciiReader::PortInfo> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.description(), info.manufacturer()});
    return ports;
}

} // namespace

void TslAsciiReader::setPortLister(PortLister lister)
{
    portLister() = std::move(lister);
}

TslAsciiReader::TslAsciiReader(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    // Our own wording for the reply codes the reader reports.
    m_errors = {
        {1, QStringLiteral("Command not recognised")},
        {2, QStringLiteral("Command parameter not recognised")},
        {3, QStringLiteral("Command parameter value out of range")},
        {4, QStringLiteral("Command parameters conflict")},
        {5, QStringLiteral("No transponder found")},
        {6, QStringLiteral("Transponder did not answer")},
        {7, QStringLiteral("Transponder memory locked")},
        {8, QStringLiteral("Transponder write failed")},
        {9, QStringLiteral("Reader busy")},
        {10, QStringLiteral("Battery too low")},
    };
    connect(m_port, &QSerialPort::readyRead, this, &TslAsciiReader::readData);
    connect(m_port, &QSerialPort::errorOccurred, this, &TslAsciiReader::handleError);
}

void TslAsciiReader::openSerialPort()
{
    QString name;
    const auto ports = availablePorts();
    // The loop has no break, so with several matching adapters the last one listed is used.
    for (const PortInfo &info : ports)
        if (info.description == QLatin1String("USB Serial Port") && info.manufacturer == QLatin1String("FTDI"))
            name = info.portName;

    // Opening a port that is already open fails, so a reconnect closes it first.
    if (m_port->isOpen())
        m_port->close();
    m_port->setPortName(name);
    m_port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::HardwareControl);
    if (!name.isEmpty() && m_port->open(QIODevice::ReadWrite)) {
        qDebug() << "Connected";
        m_connected = true;
    } else {
        qDebug() << "Connection Error";
        m_connected = false;
    }
    emit connectedChanged();
}

void TslAsciiReader::closeSerialPort()
{
    if (m_port->isOpen())
        m_port->close();
    // Half a reply left from this connection would otherwise be joined to the first reply of the
    // next one.
    m_buffer.clear();
    m_connected = false;
    emit connectedChanged();
}

void TslAsciiReader::doInventory()
{
    m_port->write(".iv\r\n", 5);
}

void TslAsciiReader::scan()
{
    // Emptied before the command goes out, so the list then fills with the tags of this inventory
    // only.
    m_epcs.clear();
    emit epcsChanged();
    doInventory();
}

void TslAsciiReader::reset()
{
    m_epcs.clear();
    emit epcsChanged();
}

void TslAsciiReader::readData()
{
    m_buffer.append(m_port->readAll());
    if (m_buffer.size() > maxBufferedBytes) {
        qDebug() << "TslAsciiReader::readData: no reply block end in" << m_buffer.size() << "bytes, dropped";
        m_buffer.clear();
        return;
    }
    // Serial data arrives in arbitrary pieces, so parsing waits until the buffer ends with a line
    // end followed by an empty line.
    if (m_buffer.endsWith("\r\n\r\n")) {
        parseData();
        m_buffer.clear();
    }
}

void TslAsciiReader::parseData()
{
    QByteArray text = m_buffer;
    text.replace("\r\n", "\n");
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromLatin1(raw);
        const QString prefix = line.left(3);
        if (prefix == QLatin1String("CS:")) {
            qDebug().noquote() << "Command Sent: " + line.mid(4);
        } else if (prefix == QLatin1String("EP:")) {
            // The value starts at index 4, after the prefix and one separator: from "EP: 3000ABCD"
            // this takes 3000ABCD.
            const QString epc = line.mid(4);
            qDebug().noquote() << "EPC: " + epc;
            if (!m_epcs.contains(epc))
                m_epcs.append(epc);
        } else if (prefix == QLatin1String("OK:")) {
            qDebug() << "Message: Completed OK!";
        } else if (prefix == QLatin1String("ME:")) {
            qDebug().noquote() << "Message: " + line.mid(4);
        } else if (prefix == QLatin1String("ER:")) {
            const double value = line.mid(3).trimmed().toDouble();
            // Converting a double outside the range of int is undefined, so such values and NaN
            // become 0, which has no message. "ER:005" gives 5, and text that is no number gives
            // 0.
            const int code = std::isfinite(value) && std::fabs(value) < 2147483647.0 ? int(value) : 0;
            qDebug().noquote() << "Error: " + m_errors.value(code);
        } else {
            qDebug().noquote() << "UNRECOGNISED LINE: " + line;
        }
    }
    emit epcsChanged();
}

void TslAsciiReader::handleError(QSerialPort::SerialPortError error)
{
    // QSerialPort reports ResourceError when the device vanishes, for example when it is
    // unplugged; other errors leave the port open.
    if (error != QSerialPort::ResourceError)
        return;
    qDebug().noquote() << "Critical Error: " + m_port->errorString();
    closeSerialPort();
}
