/*
 * Drives a handheld reader through one AsciiCommander and hands its reports to the parent bridge.
 * connectOnPort creates the commander and registers responders; scan, findNearestEpc, writeTag and
 * getInfo then build a command, execute it and use what it brought back. Scanned tags collect in
 * the bridge through appendPending until pendingcomplete closes the batch, while the nearest-tag
 * search keeps its running best in the bridge's lowestRssi and lowestEpc. Without a commander
 * these operations end in their catch blocks, so connectOnPort has to come first.
 */
#include "asciibridge/tsldotnet.h"

#include "asciibridge/asciibridge.h"

#include <QDebug>

using namespace TslAscii;

namespace {

// A text of the layer as the bridge passes it on: never null.
QString MarshalQString(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

void logLine(const QString &line)
{
    // noquote stops QDebug from putting quotes round the text and escaping characters in it, so
    // replies show up in the log as they were received.
    qDebug().noquote() << line;
}

void logError(const std::exception &e)
{
    logLine(QStringLiteral("Error occurred! ") + QString::fromStdString(e.what()));
}

QString messageOf(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

} // namespace

// Opens no connection: commander stays null until connectOnPort. The parent is held as a plain
// pointer and used by the report callbacks, so it has to outlive this object.
TslDotNet::TslDotNet(AsciiBridge *parent)
    : m_parent(parent)
{
    logLine(QStringLiteral("TslDotNet started"));
}

TslDotNet::~TslDotNet()
{
    // Disconnecting in the destructor body happens while the members still exist. The callbacks
    // capture this, so the link is closed before the strings and commands they may touch are
    // destroyed.
    if (commander)
        commander->Disconnect();
}

AsciiCommander &TslDotNet::requireCommander()
{
    // Tests that a commander exists, not that it is connected: after disconnectFromPort the object
    // is still there and passes. The throw is meant for the try block of the calling operation, so
    // call this inside one.
    if (!commander)
        throw Error(QStringLiteral("No connection to a reader"));
    return *commander;
}

void TslDotNet::connectOnPort(const QString &port)
{
    try {
        logLine(QStringLiteral("TslDotNet::connectOnPort AsciiCommander Setup"));
        // The port stays locked while a connection holds it: close it first,
        // so connecting again to the same port works.
        if (commander)
            commander->Disconnect();
        // A new commander starts without the responders of the previous one, which is why they are
        // registered again further down on every connect.
        commander = std::make_unique<AsciiCommander>();
        PortName = port;
        // An exception from here skips the responder setup and ends in the catch block, which only
        // logs. The caller gets no result from connectOnPort and has to ask isConnected().
        commander->Connect(std::make_shared<SerialPortWrapper>(PortName));
        logLine(QStringLiteral("PortName: ") + MarshalQString(PortName));
        logLine(commander->IsConnected() ? QStringLiteral("Connected") : QStringLiteral("Could Not Connect"));

        // These two commands are not executed. Their responders are registered to pick up reports
        // that arrive without a command from this class, and pass them to the same handlers as the
        // asked-for ones.
        auto inventory = std::make_shared<InventoryCommand>();
        inventory->TransponderReceived = [this](const TransponderDataEventArgs &e) { SynchronousTransponder_Received(e); };
        auto barcode = std::make_shared<BarcodeCommand>();
        barcode->BarcodeReceived = [this](const BarcodeEventArgs &e) { SynchronousBarcode_Received(e); };
        // Clearing comes before the adds; the other way round it would drop the responders just
        // registered.
        commander->ClearResponders();
        commander->AddSynchronousResponder();
        commander->AddResponder(inventory->Responder());
        commander->AddResponder(barcode->Responder());

        synchronousBarcodeCommand = std::make_shared<BarcodeCommand>();
        synchronousBarcodeCommand->BarcodeReceived = [this](const BarcodeEventArgs &e) { SynchronousBarcode_Received(e); };
        synchronousInventoryCommand = std::make_shared<InventoryCommand>();
        synchronousInventoryCommand->TransponderReceived = [this](const TransponderDataEventArgs &e) {
            SynchronousTransponder_Received(e);
        };
    } catch (const std::exception &e) {
        logError(e);
    }
}

void TslDotNet::disconnectFromPort()
{
    // Before any connection there is nothing to close.
    if (commander)
        commander->Disconnect();
}

bool TslDotNet::isConnected() const
{
    // The null test comes first, so asking before the first connectOnPort gives false instead of
    // following a null pointer.
    return commander && commander->IsConnected();
}

void TslDotNet::scan()
{
    try {
        logLine(QStringLiteral("TslDotNet::scan started"));
        // EPCs of an unasked report still being collected go into epcs
        // rather than being thrown away.
        m_parent->pendingcomplete();
        // A fresh command for each scan keeps the options and the callback set by findNearestEpc
        // out of it. Reusing that object would send the tags to NearestTransponder_Received, and
        // nothing would reach the pending list.
        synchronousInventoryCommand = std::make_shared<InventoryCommand>();
        synchronousInventoryCommand->TransponderReceived = [this](const TransponderDataEventArgs &e) {
            SynchronousTransponder_Received(e);
        };
        requireCommander().ExecuteCommand(synchronousInventoryCommand, synchronousInventoryCommand->Responder());
        logLine(QStringLiteral("TslDotNet::scan complete"));
    } catch (const std::exception &e) {
        logError(e);
        m_parent->setStatus(QStringLiteral("Terminal Registration failed! - ") + messageOf(e));
    }
}

// Adds one tag to the pending batch and closes the batch on the report that says no more follow.
// With three tags flagged true, true, false, pendingcomplete runs once, after the third append.
// Both scan and the responder registered in connectOnPort lead here.
void TslDotNet::SynchronousTransponder_Received(const TransponderDataEventArgs &e)
{
    const QString epc = MarshalQString(e.Transponder.Epc);
    logLine(QStringLiteral("SynchronousTransponder_Received: ") + epc);
    m_parent->appendPending(epc);
    if (!e.MoreAvailable)
        m_parent->pendingcomplete();
}

// Finds the tag with the strongest signal: each report goes through NearestTransponder_Received,
// which keeps the best so far in the bridge, and the winner is published with setNearest once the
// command has succeeded. A search that succeeds without a usable report publishes an empty EPC.
void TslDotNet::findNearestEpc()
{
    try {
        logLine(QStringLiteral("TslDotNet::findNearestEpc started"));
        synchronousInventoryCommand = std::make_shared<InventoryCommand>();
        synchronousInventoryCommand->FastIdentifier = TriState(1);
        synchronousInventoryCommand->IncludeChecksum = TriState(1);
        synchronousInventoryCommand->IncludePC = TriState(1);
        synchronousInventoryCommand->IncludeTransponderRssi = TriState(0);
        synchronousInventoryCommand->IncludeIndex = TriState(1);
        synchronousInventoryCommand->IsLibraryCommand = true;
        synchronousInventoryCommand->OutputPower = 20;
        synchronousInventoryCommand->TransponderReceived = [this](const TransponderDataEventArgs &e) {
            NearestTransponder_Received(e);
        };
        // The reset has to come before ExecuteCommand, or the best of an earlier search would
        // compete with the new reports. The start value lies below expected readings, so the first
        // tag with an RSSI replaces it.
        m_parent->setLowestRssi(-200);
        m_parent->setLowestEpc(QString());
        requireCommander().ExecuteCommand(synchronousInventoryCommand, synchronousInventoryCommand->Responder());
        if (synchronousInventoryCommand->Response().IsSuccessful()) {
            logLine(QStringLiteral("TslDotNet::findNearestEpc synchronousInventoryCommand.isSuccessful"));
            logLine(QStringLiteral("Final lowest is apparently: ") + m_parent->lowestEpc());
            m_parent->setNearest(m_parent->lowestEpc());
        } else {
            logLine(QStringLiteral("TslDotNet::findNearestEpc synchronousInventoryCommand failed"));
            // A reply that reports failure clears the nearest EPC but sets no status text; that
            // happens in the catch block.
            m_parent->setNearest(QString());
        }
        logLine(QStringLiteral("nearestTag end"));
    } catch (const std::exception &e) {
        logError(e);
        m_parent->setStatus(QStringLiteral("Terminal Registration failed! - ") + messageOf(e));
        // The previous search's EPC would send a following write to the
        // wrong tag.
        m_parent->setNearest(QString());
    }
}

void TslDotNet::NearestTransponder_Received(const TransponderDataEventArgs &e)
{
    const QString epc = MarshalQString(e.Transponder.Epc);
    // The RSSI is optional in a report. Without one the tag cannot be ranked, and dereferencing
    // the empty value below would be undefined.
    if (!e.Transponder.Rssi) {
        logLine(QStringLiteral("NearestTransponder_Received: ") + epc + QStringLiteral(" without RSSI, skipped"));
        return;
    }
    const int rssi = *e.Transponder.Rssi;
    logLine(QStringLiteral("NearestTransponder_Received: ") + epc + QStringLiteral(" RSSI: ") + QString::number(rssi));
    // Keeps the highest RSSI, although the bridge's names say lowest. Readings of -60, -45 and -70
    // store -60, then -45, and leave -45 in place. On a tie the first tag stays, as the comparison
    // is strict.
    if (rssi > m_parent->lowestRssi()) {
        m_parent->setLowestRssi(rssi);
        m_parent->setLowestEpc(epc);
    } else {
        logLine(QStringLiteral("Not Lower"));
    }
}

// Writes newepc to the tag selected by oldepc. The arguments are raw bytes, turned into hex text
// for the command. Returns true only for a successful response; a failed reply and an exception
// both give false, and the exception also sets the status.
bool TslDotNet::writeTag(const QByteArray &oldepc, const QByteArray &newepc)
{
    try {
        logLine(QStringLiteral("TslDotNet::writeTag old: ") + QString::fromLatin1(oldepc.toHex())
                + QStringLiteral(" => new: ") + QString::fromLatin1(newepc.toHex()));
        writeCommand = std::make_shared<WriteSingleTransponderCommand>();
        writeCommand->TransponderReceived = [this](const TransponderDataEventArgs &e) { WriteTransponder_Received(e); };
        const QString netnew = QString::fromLatin1(newepc.toHex());
        const QString netold = QString::fromLatin1(oldepc.toHex());
        logLine(QStringLiteral("netnew: ") + netnew);
        logLine(QStringLiteral("netold: ") + netold);

        const DataBlock data(netnew);
        writeCommand->AccessPassword = QStringLiteral("");
        writeCommand->Bank = Databank(0);
        writeCommand->Data = data.Base16();
        // The written length counts 16-bit words while the select length below counts bits. A
        // 12-byte EPC is 24 hex digits, so 6 words here and 96 bits there.
        writeCommand->Length = data.LengthWords();
        writeCommand->Offset = 2;
        writeCommand->OutputPower = 29;
        const DataBlock select(netold);
        writeCommand->SelectBank = Databank(0);
        writeCommand->SelectData = select.Base16();
        writeCommand->SelectLength = select.LengthBits();
        // Offsets follow the same units: 32 bits is the same place as the write offset of 2 words.
        // Change both together, or the tag is matched at one position and written at another.
        writeCommand->SelectOffset = 32;

        requireCommander().ExecuteCommand(writeCommand, writeCommand->Responder());
        const CommandResponse &response = writeCommand->Response();
        if (response.IsSuccessful()) {
            logLine(QStringLiteral("TslDotNet::writeTag writeCommand.isSuccessful"));
            return true;
        }
        for (const QString &message : response.Messages())
            logLine(QStringLiteral("Messages: ") + MarshalQString(message));
        logLine(QStringLiteral("ErrorCode: ") + MarshalQString(response.ErrorCode()));
        logLine(QStringLiteral("LastCommandLine: ") + MarshalQString(writeCommand->LastCommandLine()));
        logLine(QStringLiteral("TslDotNet::writeTag writeCommand failed"));
        return false;
    } catch (const std::exception &e) {
        logError(e);
        m_parent->setStatus(QStringLiteral("TSL Write Tag failed! - ") + messageOf(e));
        return false;
    }
}

// Only logs the tag; whether the write worked is decided in writeTag from the response.
void TslDotNet::WriteTransponder_Received(const TransponderDataEventArgs &e)
{
    logLine(QStringLiteral("WriteTransponder_Received: ") + MarshalQString(e.Transponder.Epc));
}

// Returns the reader's details under the keys below, or an empty map when the command throws,
// since nothing is inserted before it has run.
QMap<QString, QVariant> TslDotNet::getInfo()
{
    QMap<QString, QVariant> info;
    try {
        logLine(QStringLiteral("TslDotNet::getInfo()"));
        logLine(QStringLiteral("calling VersionInformationCommand"));
        auto version = std::make_shared<VersionInformationCommand>();
        requireCommander().ExecuteCommand(version, version->Responder());
        info.insert(QStringLiteral("AntennaSerialNumber"), MarshalQString(version->AntennaSerialNumber));
        info.insert(QStringLiteral("AsciiProtocol"), MarshalQString(version->AsciiProtocol));
        info.insert(QStringLiteral("BluetoothAddress"), MarshalQString(version->BluetoothAddress));
        info.insert(QStringLiteral("BootloaderVersion"), MarshalQString(version->BootloaderVersion));
        info.insert(QStringLiteral("FirmwareVersion"), MarshalQString(version->FirmwareVersion));
        // This key and serialnumber differ from the field names they are filled from; code that
        // looks values up has to use these exact spellings.
        info.insert(QStringLiteral("devicemanufacturer"), MarshalQString(version->Manufacturer));
        info.insert(QStringLiteral("RadioBootloaderVersion"), MarshalQString(version->RadioBootloaderVersion));
        info.insert(QStringLiteral("RadioFirmwareVersion"), MarshalQString(version->RadioFirmwareVersion));
        info.insert(QStringLiteral("RadioSerialNumber"), MarshalQString(version->RadioSerialNumber));
        info.insert(QStringLiteral("serialnumber"), MarshalQString(version->SerialNumber));
        QString text;
        QDebug(&text) << info;
        logLine(QStringLiteral("TSL DEVICE: ") + text);
    } catch (const std::exception &e) {
        logError(e);
    }
    return info;
}

void TslDotNet::SynchronousBarcode_Received(const BarcodeEventArgs &e)
{
    // The width of -8 pads on the right: the 7-character tag gets one extra space. The barcode is
    // substituted last, so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    logLine(QStringLiteral("IssueBarcodeMessage: ")
            + QStringLiteral("%1 Barcode: %2").arg(QStringLiteral("[Sync] "), -8).arg(MarshalQString(e.Barcode)));
}

void TslDotNet::ReadCurrentValues()
{
    try {
        logLine(QStringLiteral("TslDotNet::ReadCurrentValues started"));
        logLine(QStringLiteral("TslDotNet::ReadCurrentValues complete"));
    } catch (const std::exception &e) {
        logError(e);
        m_parent->setStatus(QStringLiteral("Terminal Registration failed! - ") + messageOf(e));
    }
}
