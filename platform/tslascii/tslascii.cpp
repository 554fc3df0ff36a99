/*
 * Builds a reader's text commands, sends them over a serial port and turns the lines that come
 * back into fields and handler calls. A reader thread cuts the bytes into lines and groups them
 * into responses: "CS:" opens one, an empty line ends it. A response that echoes the line just
 * sent is queued for the thread waiting in ExecuteCommand; others go, on the reader thread, to the
 * first added responder that claims them. Connect and AddSynchronousResponder must both come
 * before ExecuteCommand. m_lock guards what the threads share and is released before any responder
 * runs.
 */
#include "platform/tslascii/tslascii.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace TslAscii {

namespace {

// A line longer than this is not a response line; it is dropped.
constexpr int maxLineBytes = 64 * 1024;

// Empty text passes, as the loop finds nothing to reject; an empty password or selection is
// therefore accepted by the write command.
bool isHex(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// NotSpecified yields an empty string, so the option is left off the command line instead of being
// sent as on or off.
QString tri(const char *name, TriState value)
{
    switch (value) {
    case TriState::Yes:
        return QStringLiteral(" -%1 on").arg(QLatin1String(name));
    case TriState::No:
        return QStringLiteral(" -%1 off").arg(QLatin1String(name));
    case TriState::NotSpecified:
        break;
    }
    return QString();
}

QString bankName(Databank bank)
{
    switch (bank) {
    case Databank::ElectronicProductCode:
        return QStringLiteral("epc");
    case Databank::TransponderIdentifier:
        return QStringLiteral("tid");
    case Databank::User:
        return QStringLiteral("user");
    case Databank::Reserved:
        return QStringLiteral("reserved");
    }
    throw Error(QStringLiteral("Unknown memory bank %1").arg(int(bank)));
}

// Drops the three-character prefix and the blanks around the rest: "RI: -52" becomes "-52".
// Callers check the prefix first.
QString payload(const QString &line)
{
    return line.mid(3).trimmed();
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// A word is four hex digits: "3000" passes, "30001" throws, and empty text counts as zero words.
// The error quotes no more than 64 characters of the input.
DataBlock::DataBlock(const QString &hex)
    : m_hex(hex)
{
    if (!isHex(hex))
        throw Error(QStringLiteral("Data \"%1\" is not hexadecimal").arg(hex.left(64)));
    if (hex.size() % 4 != 0)
        throw Error(QStringLiteral("Data of %1 hex digits is not a whole number of words").arg(hex.size()));
}

// ---- commands ----

void AsciiCommandBase::BeginResponse()
{
    m_response = CommandResponse();
    Reset();
}

// Finish runs before the outcome is stored, so a transponder still held back reaches its handler
// ahead of the result. "ME:" lines only collect and do not settle the outcome.
void AsciiCommandBase::ProcessLine(const QString &line)
{
    if (line.startsWith(QLatin1String("OK:"))) {
        Finish();
        m_response.m_ok = true;
    } else if (line.startsWith(QLatin1String("ER:"))) {
        Finish();
        m_response.m_failed = true;
        m_response.m_errorCode = payload(line);
    } else if (line.startsWith(QLatin1String("ME:"))) {
        m_response.m_messages.append(payload(line));
    } else {
        ProcessDataLine(line);
    }
}

// Covers a response that ends without "OK:" or "ER:". After either of those, the second Finish
// finds nothing held and reports nothing twice.
void AsciiCommandBase::EndResponse()
{
    Finish();
}

QString InventoryCommand::CommandLine() const
{
    QString line = QStringLiteral(".iv");
    line += tri("fastid", FastIdentifier);
    line += tri("checksum", IncludeChecksum);
    line += tri("pc", IncludePC);
    line += tri("rssi", IncludeTransponderRssi);
    line += tri("index", IncludeIndex);
    if (OutputPower >= 0)
        line += QStringLiteral(" -power %1").arg(OutputPower);
    return line;
}

// The echo decides when there is one; the blank after ".iv" keeps a longer command name from
// matching. Without an echo, only a first line with a transponder is taken as an inventory.
bool InventoryCommand::Claims(const QString &echo, const QString &firstLine) const
{
    if (!echo.isEmpty())
        return echo == QLatin1String(".iv") || echo.startsWith(QLatin1String(".iv "));
    return firstLine.startsWith(QLatin1String("EP:"));
}

// A transponder is held until the next line shows what follows it, since its signal arrives on a
// later line. "EP: A", "RI: -50", "EP: B", "OK:" reports A with -50 and more to come, then B
// without a signal as the last one.
void InventoryCommand::ProcessDataLine(const QString &line)
{
    if (line.startsWith(QLatin1String("EP:"))) {
        if (m_held)
            flush(true);
        m_held = TransponderData{payload(line), std::nullopt};
    } else if (line.startsWith(QLatin1String("RI:")) && m_held) {
        bool ok = false;
        const int rssi = payload(line).toInt(&ok);
        if (ok)
            m_held->Rssi = rssi;
    }
}

void InventoryCommand::Finish()
{
    if (m_held)
        flush(false);
}

void InventoryCommand::Reset()
{
    m_held.reset();
}

// The held entry is copied and cleared before the handler runs, so a handler that throws does not
// cause the same transponder to be reported again.
void InventoryCommand::flush(bool moreAvailable)
{
    TransponderDataEventArgs args{*m_held, moreAvailable};
    m_held.reset();
    if (TransponderReceived)
        TransponderReceived(args);
}

QString BarcodeCommand::CommandLine() const
{
    return QStringLiteral(".bc");
}

bool BarcodeCommand::Claims(const QString &echo, const QString &firstLine) const
{
    if (!echo.isEmpty())
        return echo == QLatin1String(".bc") || echo.startsWith(QLatin1String(".bc "));
    return firstLine.startsWith(QLatin1String("BC:"));
}

void BarcodeCommand::ProcessDataLine(const QString &line)
{
    if (line.startsWith(QLatin1String("BC:")) && BarcodeReceived)
        BarcodeReceived(BarcodeEventArgs{payload(line)});
}

QString WriteSingleTransponderCommand::CommandLine() const
{
    // Every text goes on the line: only hex digits may.
    if (!isHex(Data) || !isHex(SelectData) || !isHex(AccessPassword))
        throw Error(QStringLiteral("Write data, selection and password must be hexadecimal"));
    // Bank and data go in through one two-argument call, then length and offset fill the remaining
    // places. Data "1234" for the EPC bank with length 1 and offset 2 gives ".wr -bank epc -data
    // 1234 -length 1 -offset 2".
    QString line = QStringLiteral(".wr -bank %1 -data %2 -length %3 -offset %4")
                       .arg(bankName(Bank), Data)
                       .arg(Length)
                       .arg(Offset);
    // Zero is a power that gets sent; only a negative value leaves the option out.
    if (OutputPower >= 0)
        line += QStringLiteral(" -power %1").arg(OutputPower);
    if (!AccessPassword.isEmpty())
        line += QStringLiteral(" -password %1").arg(AccessPassword);
    line += QStringLiteral(" -selbank %1 -seldata %2 -sellength %3 -seloffset %4")
                .arg(bankName(SelectBank), SelectData)
                .arg(SelectLength)
                .arg(SelectOffset);
    return line;
}

// Nothing is held back here: each "EP:" line is reported at once, without a signal and with no
// more announced.
void WriteSingleTransponderCommand::ProcessDataLine(const QString &line)
{
    if (line.startsWith(QLatin1String("EP:")) && TransponderReceived)
        TransponderReceived(TransponderDataEventArgs{TransponderData{payload(line), std::nullopt}, false});
}

QString VersionInformationCommand::CommandLine() const
{
    return QStringLiteral(".vr");
}

void VersionInformationCommand::ProcessDataLine(const QString &line)
{
    if (!line.startsWith(QLatin1String("VI:")))
        return;
    const QString field = payload(line);
    // Splits at the first "=", so a value may itself contain one: "SerialNumber=A=1" gives "A=1".
    // Names that match no field are ignored.
    const int eq = field.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const QString name = field.left(eq).trimmed();
    const QString value = field.mid(eq + 1).trimmed();
    QString *target = nullptr;
    if (name == QLatin1String("AntennaSerialNumber"))
        target = &AntennaSerialNumber;
    else if (name == QLatin1String("AsciiProtocol"))
        target = &AsciiProtocol;
    else if (name == QLatin1String("BluetoothAddress"))
        target = &BluetoothAddress;
    else if (name == QLatin1String("BootloaderVersion"))
        target = &BootloaderVersion;
    else if (name == QLatin1String("FirmwareVersion"))
        target = &FirmwareVersion;
    else if (name == QLatin1String("Manufacturer"))
        target = &Manufacturer;
    else if (name == QLatin1String("RadioBootloaderVersion"))
        target = &RadioBootloaderVersion;
    else if (name == QLatin1String("RadioFirmwareVersion"))
        target = &RadioFirmwareVersion;
    else if (name == QLatin1String("RadioSerialNumber"))
        target = &RadioSerialNumber;
    else if (name == QLatin1String("SerialNumber"))
        target = &SerialNumber;
    // A null field means the reader did not report it, which is what Reset restores; a value
    // reported as blank is stored as empty but not null to keep the two apart.
    if (target)
        *target = value.isNull() ? QStringLiteral("") : value;
}

void VersionInformationCommand::Reset()
{
    for (QString *field : {&AntennaSerialNumber, &AsciiProtocol, &BluetoothAddress, &BootloaderVersion,
                           &FirmwareVersion, &Manufacturer, &RadioBootloaderVersion, &RadioFirmwareVersion,
                           &RadioSerialNumber, &SerialNumber})
        *field = QString();
}

// ---- serial port ----

SerialPortWrapper::SerialPortWrapper(const QString &portName)
    : m_portName(portName)
{
}

SerialPortWrapper::~SerialPortWrapper()
{
    Close();
}

bool SerialPortWrapper::Open()
{
    Close();
    if (m_portName.isEmpty()) {
        m_error = QStringLiteral("No port name");
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and lets Read and Write do their
    // waiting in poll. O_NOCTTY keeps the port from becoming the process's controlling terminal.
    const int fd = ::open(m_portName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    // The lock is advisory: it keeps out other openers that also use flock, and it goes away when
    // the descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QStringLiteral("The port is in use");
        ::close(fd);
        return false;
    }
    termios tio;
    if (::tcgetattr(fd, &tio) != 0) {
        m_error = QStringLiteral("Not a serial port: %1").arg(systemError(errno));
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables receiving; hardware flow control is
    // turned off below.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    // Both pipe ends are non-blocking: Read can drain the pipe until it is empty, and Interrupt
    // cannot get stuck on a full one.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemError(errno);
        ::close(fd);
        m_wake[0] = m_wake[1] = -1;
        return false;
    }
    ::tcflush(fd, TCIOFLUSH); // nothing left over from an earlier connection
    // Stored only after every step has succeeded, so a failed Open leaves the wrapper closed.
    m_fd = fd;
    m_error.clear();
    return true;
}

void SerialPortWrapper::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    for (int &fd : m_wake)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    m_fd = -1;
}

void SerialPortWrapper::Write(const QByteArray &bytes)
{
    if (m_fd < 0)
        throw Error(QStringLiteral("The port is not open"));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The output buffer is full: wait up to five seconds for room, then go on from `done`. The
        // limit applies to each wait, not to the whole write.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                throw Error(QStringLiteral("Writing to the port timed out"));
            continue;
        }
        throw Error(QStringLiteral("Writing to the port failed: %1").arg(systemError(errno)));
    }
}

// Waits for data, a wake-up or the timeout. An empty result without `hangup` only means nothing
// came this time; a port that is not open counts as hung up, which ends the caller's loop.
QByteArray SerialPortWrapper::Read(int timeoutMs, bool *hangup)
{
    *hangup = false;
    if (m_fd < 0) {
        *hangup = true;
        return QByteArray();
    }
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int ready = ::poll(p, 2, timeoutMs);
    if (ready <= 0)
        return QByteArray();
    if (p[1].revents & POLLIN) {
        char drain[16];
        // Wake-up bytes left in the pipe would make the next poll return at once.
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
    QByteArray bytes;
    if (p[0].revents & POLLIN) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                bytes.append(buf, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A raw tty without VMIN reads 0 when it has nothing more.
            if (n < 0 && errno != EAGAIN)
                *hangup = true;
            break;
        }
    }
    // A hang-up is reported here only when no bytes came with it, so the last data is handed over
    // first and the next Read reports the end.
    if (bytes.isEmpty() && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
        *hangup = true;
    return bytes;
}

// Wakes a Read blocked in poll. A byte written before that poll begins stays in the pipe and ends
// it at once, so the wake-up is not lost.
void SerialPortWrapper::Interrupt()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

// ---- commander ----

AsciiCommander::AsciiCommander() = default;

AsciiCommander::~AsciiCommander()
{
    Disconnect();
}

// Ends the current connection first, even when the new port is null or fails to open. The shared
// state is reset while no reader thread runs, and the thread starts last.
bool AsciiCommander::Connect(std::shared_ptr<IAsciiSerialPort> port)
{
    Disconnect();
    if (!port)
        return false;
    if (!port->Open()) {
        qDebug().noquote() << QStringLiteral("AsciiCommander::Connect cannot open the port: ") + port->ErrorString();
        return false;
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_port = std::move(port);
        m_connected = true;
        m_stop = false;
        m_owner = Owner::None;
        m_unasked.reset();
        m_partial.clear();
    }
    m_reader = std::thread(&AsciiCommander::readLoop, this);
    return true;
}

bool AsciiCommander::IsConnected() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_connected;
}

// The order matters: set the stop flag, wake Read, join the thread, and only then close the port
// it was using. m_lock is free during the join because the reader thread needs it. Not to be
// called from a responder running on the reader thread, which would be joining itself.
void AsciiCommander::Disconnect()
{
    std::shared_ptr<IAsciiSerialPort> port;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = true;
        port = m_port;
    }
    if (port)
        port->Interrupt();
    if (m_reader.joinable())
        m_reader.join();
    if (port)
        port->Close();
    std::lock_guard<std::mutex> l(m_lock);
    m_port.reset();
    m_connected = false;
    m_changed.notify_all();
}

// Also withdraws the synchronous responder, so ExecuteCommand throws until AddSynchronousResponder
// is called again.
void AsciiCommander::ClearResponders()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_responders.clear();
    m_synchronous = false;
}

void AsciiCommander::AddSynchronousResponder()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_synchronous = true;
}

void AsciiCommander::AddResponder(std::shared_ptr<IAsciiResponder> responder)
{
    std::lock_guard<std::mutex> l(m_lock);
    if (responder)
        m_responders.push_back(std::move(responder));
}

// Runs one command at a time and calls the responder on the calling thread. m_execute stays held
// throughout, so a handler called from here must not run another command.
void AsciiCommander::ExecuteCommand(const std::shared_ptr<AsciiCommandBase> &command,
                                    const std::shared_ptr<IAsciiResponder> &responder)
{
    std::lock_guard<std::mutex> one(m_execute);
    if (!command || !responder)
        throw Error(QStringLiteral("No command to run"));
    const QString line = command->CommandLine();
    command->m_lastCommandLine = line;
    std::shared_ptr<IAsciiSerialPort> port;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (!m_connected || !m_port)
            throw Error(QStringLiteral("Not connected to a reader"));
        if (!m_synchronous)
            throw Error(QStringLiteral("No synchronous responder"));
        ++m_sequence;
        // Set before the line is written, so even an immediate reply finds a waiting command. The
        // new sequence number separates it from late lines of an earlier command that timed out.
        m_waiting = true;
        m_claimed = false;
        m_ended = false;
        m_lines.clear();
        m_sentLine = line;
        port = m_port;
    }
    // Clears the waiting state on every way out, exceptions included. It is declared before the
    // lock `l`, which is therefore released first when a throw unwinds, leaving m_lock free for
    // this destructor.
    struct Done {
        AsciiCommander *c;
        ~Done()
        {
            std::lock_guard<std::mutex> l(c->m_lock);
            c->m_waiting = false;
            c->m_lines.clear();
        }
    } done{this};

    responder->BeginResponse();
    port->Write((line + QStringLiteral("\r\n")).toUtf8());

    std::unique_lock<std::mutex> l(m_lock);
    for (;;) {
        // The timeout restarts with each batch: at 1000 ms, a reply with a line every 900 ms can
        // run on for any length of time.
        if (!m_changed.wait_for(l, std::chrono::milliseconds(ResponseTimeoutMs),
                                [this] { return !m_lines.empty() || m_ended || !m_connected; }))
            throw Error(QStringLiteral("No response from the reader to \"%1\"").arg(line));
        // Lines and flags are taken under the same lock, so when `ended` is set the batch holds
        // all remaining lines. They are processed unlocked, leaving the reader thread free to
        // queue more.
        std::deque<QString> lines;
        lines.swap(m_lines);
        const bool ended = m_ended;
        const bool connected = m_connected;
        l.unlock();
        for (const QString &text : lines)
            responder->ProcessLine(text);
        if (ended) {
            responder->EndResponse();
            return;
        }
        if (!connected)
            throw Error(QStringLiteral("The connection to the reader was lost"));
        l.lock();
    }
}

void AsciiCommander::readLoop()
{
    for (;;) {
        std::shared_ptr<IAsciiSerialPort> port;
        {
            std::lock_guard<std::mutex> l(m_lock);
            if (m_stop)
                break;
            port = m_port;
        }
        bool hangup = false;
        // The 200 ms bound how long a stop request can go unnoticed if no wake-up arrives.
        const QByteArray bytes = port->Read(200, &hangup);
        m_partial.append(bytes);
        int start = 0;
        // An unfinished line stays in m_partial for the next read: "EP: 12" followed by
        // "34\r\nRI:" handles "EP: 1234" and keeps "RI:". Decoding whole lines also keeps
        // characters split between reads intact.
        for (int nl = m_partial.indexOf('\n'); nl >= 0; nl = m_partial.indexOf('\n', start)) {
            QByteArray raw = m_partial.mid(start, nl - start);
            start = nl + 1;
            if (raw.endsWith('\r'))
                raw.chop(1);
            handleLine(QString::fromUtf8(raw));
        }
        m_partial.remove(0, start);
        if (m_partial.size() > maxLineBytes) {
            qDebug() << "AsciiCommander: a line of" << m_partial.size() << "bytes without end, dropped";
            m_partial.clear();
        }
        if (hangup) {
            // Closes an open response first, so an unasked responder still gets its EndResponse
            // and can report what it holds.
            if (m_owner != Owner::None)
                endResponse();
            std::lock_guard<std::mutex> l(m_lock);
            m_connected = false;
            m_changed.notify_all();
            qDebug() << "AsciiCommander: the reader hung up";
            break;
        }
    }
}

// A "CS:" line also closes a response whose empty end line never came. Empty lines between
// responses do nothing.
void AsciiCommander::handleLine(const QString &line)
{
    if (line.isEmpty()) {
        if (m_owner != Owner::None)
            endResponse();
        return;
    }
    if (line.startsWith(QLatin1String("CS:"))) {
        if (m_owner != Owner::None)
            endResponse();
        startResponse(payload(line));
        return;
    }
    if (m_owner == Owner::None)
        startResponse(QString()); // its echo line was lost
    deliver(line);
}

void AsciiCommander::startResponse(const QString &echo)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_echo = echo;
    m_unasked.reset();
    // The echo must equal the sent line exactly: after ".iv -power 20", an echo of ".iv" goes to
    // the added responders. An empty echo never matches, and m_claimed lets only one response
    // answer a command.
    if (m_waiting && !m_claimed && !echo.isEmpty() && echo == m_sentLine) {
        m_claimed = true;
        m_owner = Owner::Command;
        m_ownerSequence = m_sequence;
        return;
    }
    m_owner = Owner::Unknown;
}

void AsciiCommander::deliver(const QString &line)
{
    if (m_owner == Owner::Command) {
        std::lock_guard<std::mutex> l(m_lock);
        // Lines for a command that has since timed out no longer match the sequence and are
        // dropped.
        if (m_waiting && m_ownerSequence == m_sequence) {
            m_lines.push_back(line);
            m_changed.notify_all();
        }
        return;
    }
    if (m_owner == Owner::Unknown) {
        // Works on a copy so that Claims runs without m_lock; the order of adding decides who is
        // asked first.
        std::vector<std::shared_ptr<IAsciiResponder>> chain;
        {
            std::lock_guard<std::mutex> l(m_lock);
            chain = m_responders;
        }
        for (const auto &responder : chain) {
            if (responder->Claims(m_echo, line)) {
                m_unasked = responder;
                break;
            }
        }
        // The line is dropped but the owner stays Unknown, so the next line of this response is
        // offered to the responders again.
        if (!m_unasked) {
            qDebug().noquote() << QStringLiteral("AsciiCommander: no responder for: ") + line;
            return;
        }
        m_owner = Owner::Responder;
        m_unasked->BeginResponse();
    }
    m_unasked->ProcessLine(line);
}

// For a command this only sets a flag, and the waiting thread calls EndResponse itself after its
// queued lines; an unasked responder is ended right here.
void AsciiCommander::endResponse()
{
    if (m_owner == Owner::Command) {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_waiting && m_ownerSequence == m_sequence) {
            m_ended = true;
            m_changed.notify_all();
        }
    } else if (m_owner == Owner::Responder && m_unasked) {
        m_unasked->EndResponse();
    }
    std::lock_guard<std::mutex> l(m_lock);
    m_owner = Owner::None;
    m_unasked.reset();
}

} // namespace TslAscii
