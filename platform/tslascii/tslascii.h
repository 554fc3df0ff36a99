#pragma once
// Our stand-in for TSL's ASCII-protocol reader library: a commander on a
// serial port, the inventory, barcode, write and version commands, data
// blocks and transponder reports. Qt Core and POSIX termios only; compiled
// into the AsciiBridge library alone.
//
// Wire format (one line each, ended by CR LF; a blank line ends a response):
//   sent:      ".iv [-fastid on|off] [-checksum on|off] [-pc on|off]
//               [-rssi on|off] [-index on|off] [-power N]"   inventory
//              ".bc"                                          barcode
//              ".wr -bank B -data HEX -length WORDS -offset WORDS -power N
//               [-password HEX] -selbank B -seldata HEX -sellength BITS
//               -seloffset BITS"                              write one tag
//              ".vr"                                          version
//   received:  "CS: <command line>"  the command the response answers
//              "EP: <hex>"           a transponder's EPC
//              "RI: <n>"             the RSSI of the transponder before it
//              "BC: <text>"          a barcode
//              "VI: <Field>=<text>"  one version field
//              "ME: <text>"          a message
//              "OK:" / "ER:<code>"   the outcome
// A "CS:" line while a response is still open ends that response first, so
// a lost blank line costs one response, not the stream. Responses that no
// running command asked for (a trigger pulled on the handheld) go to the
// responder chain on the commander's reader thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace TslAscii {

// Every failure of the library is raised as this error.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// 0 leaves the setting to the reader's default.
enum class TriState { NotSpecified = 0, Yes = 1, No = 2 };
// 0 is the bank holding CRC, PC and EPC.
enum class Databank { ElectronicProductCode = 0, TransponderIdentifier = 1, User = 2, Reserved = 3 };

// A hexadecimal text and its length.
class DataBlock
{
public:
    // Raises Error unless the text is hex digits of whole 16-bit words.
    explicit DataBlock(const QString &hex);
    QString Base16() const { return m_hex; }
    int LengthWords() const { return m_hex.size() / 4; }
    int LengthBits() const { return m_hex.size() * 4; }

private:
    QString m_hex;
};

struct TransponderData {
    QString Epc;
    std::optional<int> Rssi;
};

struct TransponderDataEventArgs {
    TransponderData Transponder;
    bool MoreAvailable = false; // another transponder of the same response follows
};

struct BarcodeEventArgs {
    QString Barcode;
};

// The outcome of a command's response.
class CommandResponse
{
public:
    bool IsSuccessful() const { return m_ok && !m_failed; }
    QStringList Messages() const { return m_messages; }
    QString ErrorCode() const { return m_errorCode; }

private:
    friend class AsciiCommandBase;
    bool m_ok = false;
    bool m_failed = false;
    QString m_errorCode;
    QStringList m_messages;
};

// Takes the lines of one response.
class IAsciiResponder
{
public:
    virtual ~IAsciiResponder() = default;
    // Whether this responder takes a response nobody asked for: by the
    // command it echoes, or (echo lost) by its first line.
    virtual bool Claims(const QString &echo, const QString &firstLine) const = 0;
    virtual void BeginResponse() = 0;
    virtual void ProcessLine(const QString &line) = 0;
    virtual void EndResponse() = 0;
};

class AsciiCommandBase : public IAsciiResponder, public std::enable_shared_from_this<AsciiCommandBase>
{
public:
    // The line sent for this command, without CR LF.
    virtual QString CommandLine() const = 0;
    QString LastCommandLine() const { return m_lastCommandLine; }
    const CommandResponse &Response() const { return m_response; }
    std::shared_ptr<IAsciiResponder> Responder() { return shared_from_this(); }

    void BeginResponse() override;
    void ProcessLine(const QString &line) override;
    void EndResponse() override;

protected:
    friend class AsciiCommander;
    // Data lines (not OK:/ER:/ME:); the outcome line arrived when final.
    virtual void ProcessDataLine(const QString &line) { Q_UNUSED(line) }
    virtual void Finish() {}
    virtual void Reset() {}

    CommandResponse m_response;
    QString m_lastCommandLine;
};

class InventoryCommand : public AsciiCommandBase
{
public:
    TriState FastIdentifier = TriState::NotSpecified;
    TriState IncludeChecksum = TriState::NotSpecified;
    TriState IncludePC = TriState::NotSpecified;
    TriState IncludeTransponderRssi = TriState::NotSpecified;
    TriState IncludeIndex = TriState::NotSpecified;
    int OutputPower = -1; // -1: the reader's own
    bool IsLibraryCommand = false; // run by the library on the caller's behalf; not sent
    std::function<void(const TransponderDataEventArgs &)> TransponderReceived;

    QString CommandLine() const override;
    bool Claims(const QString &echo, const QString &firstLine) const override;

protected:
    void ProcessDataLine(const QString &line) override;
    void Finish() override;
    void Reset() override;

private:
    void flush(bool moreAvailable);
    std::optional<TransponderData> m_held; // reported once the next line shows whether more follow
};

class BarcodeCommand : public AsciiCommandBase
{
public:
    std::function<void(const BarcodeEventArgs &)> BarcodeReceived;

    QString CommandLine() const override;
    bool Claims(const QString &echo, const QString &firstLine) const override;

protected:
    void ProcessDataLine(const QString &line) override;
};

class WriteSingleTransponderCommand : public AsciiCommandBase
{
public:
    QString AccessPassword;
    Databank Bank = Databank::ElectronicProductCode;
    QString Data;
    int Length = 0;  // words
    int Offset = 0;  // words
    int OutputPower = -1;
    Databank SelectBank = Databank::ElectronicProductCode;
    QString SelectData;
    int SelectLength = 0; // bits
    int SelectOffset = 0; // bits
    std::function<void(const TransponderDataEventArgs &)> TransponderReceived;

    QString CommandLine() const override;
    bool Claims(const QString &, const QString &) const override { return false; }

protected:
    void ProcessDataLine(const QString &line) override;
};

class VersionInformationCommand : public AsciiCommandBase
{
public:
    // Null when the reader did not give the field.
    QString AntennaSerialNumber;
    QString AsciiProtocol;
    QString BluetoothAddress;
    QString BootloaderVersion;
    QString FirmwareVersion;
    QString Manufacturer;
    QString RadioBootloaderVersion;
    QString RadioFirmwareVersion;
    QString RadioSerialNumber;
    QString SerialNumber;

    QString CommandLine() const override;
    bool Claims(const QString &, const QString &) const override { return false; }

protected:
    void ProcessDataLine(const QString &line) override;
    void Reset() override;
};

class IAsciiSerialPort
{
public:
    virtual ~IAsciiSerialPort() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Blocks until every byte is written; raises Error on failure.
    virtual void Write(const QByteArray &bytes) = 0;
    // Waits up to timeoutMs for bytes; empty when none came. Sets *hangup
    // when the other side is gone. Returns early when Interrupt() is called.
    virtual QByteArray Read(int timeoutMs, bool *hangup) = 0;
    virtual void Interrupt() = 0;
    virtual QString ErrorString() const = 0;
};

// A serial device by path, raw 8N1 at 115200, locked against other users.
class SerialPortWrapper : public IAsciiSerialPort
{
public:
    explicit SerialPortWrapper(const QString &portName);
    ~SerialPortWrapper() override;
    QString PortName() const { return m_portName; }

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return m_fd >= 0; }
    void Write(const QByteArray &bytes) override;
    QByteArray Read(int timeoutMs, bool *hangup) override;
    void Interrupt() override;
    QString ErrorString() const override { return m_error; }

private:
    QString m_portName;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    QString m_error;
};

class AsciiCommander
{
public:
    AsciiCommander();
    ~AsciiCommander(); // disconnects

    // Opens the port and starts the reader thread; false when it cannot open.
    bool Connect(std::shared_ptr<IAsciiSerialPort> port);
    bool IsConnected() const;
    void Disconnect();

    void ClearResponders();
    void AddSynchronousResponder();
    void AddResponder(std::shared_ptr<IAsciiResponder> responder);

    // Sends the command and returns when its response is complete; its
    // lines are handled on this thread before it returns. Raises Error when
    // not connected, when the link is lost or when the reader stays silent
    // for ResponseTimeoutMs.
    void ExecuteCommand(const std::shared_ptr<AsciiCommandBase> &command,
                        const std::shared_ptr<IAsciiResponder> &responder);

    int ResponseTimeoutMs = 5000;

private:
    void readLoop();
    void handleLine(const QString &line);
    void startResponse(const QString &echo);
    void deliver(const QString &line);
    void endResponse();

    std::shared_ptr<IAsciiSerialPort> m_port;
    std::thread m_reader;
    bool m_stop = false;
    std::mutex m_execute; // one command at a time

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_connected = false;
    bool m_synchronous = false;
    std::vector<std::shared_ptr<IAsciiResponder>> m_responders;
    // The running command.
    bool m_waiting = false;
    QString m_sentLine;
    bool m_claimed = false;
    std::deque<QString> m_lines; // its lines, for the caller's thread
    bool m_ended = false;
    // The open response on the reader thread.
    quint64 m_sequence = 0;
    enum class Owner { None, Command, Responder, Unknown };
    Owner m_owner = Owner::None;
    quint64 m_ownerSequence = 0;
    QString m_echo;
    std::shared_ptr<IAsciiResponder> m_unasked;
    QByteArray m_partial;
};

} // namespace TslAscii
