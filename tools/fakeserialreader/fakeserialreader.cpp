/*
 * A worker thread polls the master end of the terminal, cuts the incoming bytes into lines, parses
 * each into a command and writes the reply back through the same descriptor. The setters only
 * change scripted state, which the next reply picks up. m_lock guards that state and the logs,
 * while m_writeLock keeps whole messages from mixing on the wire. Where both are held, m_writeLock
 * is taken first; the opposite order could deadlock.
 */
#include "tools/fakeserialreader/fakeserialreader.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

FakeSerialReader::FakeSerialReader()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // With no terminal the thread is not started, ok() reports false and writeAll() refuses to
        // write.
        m_master = m_slave = -1;
        return;
    }
    m_portName = QString::fromLocal8Bit(name);
    termios tio;
    // Raw mode stops the terminal from echoing replies back to the master, where run() would read
    // them as commands, and from translating the line endings.
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Started last, so that the thread finds the descriptors fully set up.
    m_thread = std::thread(&FakeSerialReader::run, this);
}

FakeSerialReader::~FakeSerialReader()
{
    hangUp();
}

// Can be called again: once joined, the thread is no longer joinable. m_lock must be released
// before the join, because run() takes it to read m_stop.
void FakeSerialReader::stop()
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
}

void FakeSerialReader::hangUp()
{
    // The thread has to end before the descriptors close, or it could poll a closed or reused
    // number. Setting both to -1 lets the destructor call this again after an explicit hangUp().
    stop();
    std::lock_guard<std::mutex> w(m_writeLock);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void FakeSerialReader::setAnswering(bool on)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_answering = on;
}

bool FakeSerialReader::send(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> w(m_writeLock);
    return writeAll(bytes);
}

// Called with m_writeLock held. The master is non-blocking, so a full terminal buffer shows up as
// EAGAIN; each such stall waits up to five seconds for room. On false, part of the bytes may
// already have gone out.
bool FakeSerialReader::writeAll(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

QByteArray FakeSerialReader::received() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_received;
}

QList<FakeSerialReader::Command> FakeSerialReader::commands() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_commands;
}

bool FakeSerialReader::waitForCommands(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(m_lock);
    // The predicate is checked before waiting too, so commands that arrived earlier count. On a
    // timeout the result is false.
    return m_changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return m_commands.size() >= count; });
}

void FakeSerialReader::setTags(const QList<Tag> &tags)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_tags = tags;
}

QList<FakeSerialReader::Tag> FakeSerialReader::tags() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_tags;
}

void FakeSerialReader::queueInventory(const QList<Tag> &tags)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_queued.push_back(tags);
}

void FakeSerialReader::setVersion(const QMap<QString, QString> &fields)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_version = fields;
}

void FakeSerialReader::failNext(const QString &errorCode, const QString &message)
{
    std::lock_guard<std::mutex> l(m_lock);
    // Holds a single failure: a second call before the next answer replaces the first.
    m_fail = qMakePair(errorCode, message);
}

void FakeSerialReader::silenceNext()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_silence = true;
}

void FakeSerialReader::dropLineOfNextAnswer(int index)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_drop = index;
}

QStringList FakeSerialReader::tagLines(const QList<Tag> &tags, bool withRssi)
{
    QStringList lines;
    for (const Tag &tag : tags) {
        lines << QStringLiteral("EP: ") + tag.epc;
        if (withRssi && tag.rssi)
            lines << QStringLiteral("RI: %1").arg(*tag.rssi);
    }
    return lines;
}

QByteArray FakeSerialReader::join(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

void FakeSerialReader::sendInventory(const QList<Tag> &tags)
{
    beginInventory(tags);
    endInventory();
}

void FakeSerialReader::beginInventory(const QList<Tag> &tags)
{
    std::lock_guard<std::mutex> w(m_writeLock);
    writeAll(join(QStringList{QStringLiteral("CS: .iv")} + tagLines(tags, true)));
    // m_open is set while m_writeLock is still held, so handleCommand() cannot slip a reply in
    // between the opening lines and the flag.
    std::lock_guard<std::mutex> l(m_lock);
    m_open = true;
}

void FakeSerialReader::endInventory(const QList<Tag> &tags)
{
    std::lock_guard<std::mutex> w(m_writeLock);
    // The empty string becomes the blank line that ends a response.
    writeAll(join(tagLines(tags, true) + QStringList{QStringLiteral("OK:"), QString()}));
    QList<Command> deferred;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_open = false;
        // Taken out under m_lock but answered after releasing it, since answer() locks it again.
        // m_writeLock is held throughout, so the waiting commands are answered in order of
        // arrival, ahead of newer ones.
        deferred.swap(m_deferred);
    }
    for (const Command &command : deferred)
        writeAll(answer(command));
}

void FakeSerialReader::sendBarcode(const QString &barcode)
{
    std::lock_guard<std::mutex> w(m_writeLock);
    writeAll(join({QStringLiteral("CS: .bc"), QStringLiteral("BC: ") + barcode, QStringLiteral("OK:"), QString()}));
}

void FakeSerialReader::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> l(m_lock);
            if (m_stop)
                return;
        }
        pollfd p{m_master, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request goes unnoticed on an idle port.
        if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        QStringList lines;
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_received.append(buf, int(n));
            m_partial.append(buf, int(n));
            int nl;
            // A read may end in mid-line, so the rest stays in m_partial: ".i" followed by "v\r\n"
            // gives one line, ".iv". Blank lines are skipped.
            while ((nl = m_partial.indexOf('\n')) >= 0) {
                QByteArray raw = m_partial.left(nl);
                m_partial.remove(0, nl + 1);
                if (raw.endsWith('\r'))
                    raw.chop(1);
                if (!raw.isEmpty())
                    lines << QString::fromUtf8(raw);
            }
            // Lines that arrive while answering is off are dropped for good: they stay in
            // received() but never reach commands().
            if (!m_answering)
                lines.clear();
        }
        // Runs without m_lock, because handleCommand() takes m_writeLock first.
        for (const QString &line : lines)
            handleCommand(line);
    }
}

void FakeSerialReader::handleCommand(const QString &line)
{
    Command command;
    command.line = line;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.name = words.value(0);
    for (int i = 1; i < words.size(); ++i) {
        if (words.at(i).startsWith(QLatin1Char('-'))) {
            // A word starting with "-" is never taken as a value. ".iv -x -rssi off" stores x with
            // an empty value and rssi with "off".
            const bool hasValue = i + 1 < words.size() && !words.at(i + 1).startsWith(QLatin1Char('-'));
            command.options.insert(words.at(i).mid(1), hasValue ? words.at(i + 1) : QString());
            if (hasValue)
                ++i;
        }
    }
    std::lock_guard<std::mutex> w(m_writeLock);
    {
        std::lock_guard<std::mutex> l(m_lock);
        // Logged before the answer is written, so waitForCommands() may return before the reply is
        // on the wire.
        m_commands.append(command);
        m_changed.notify_all();
        if (m_open) {
            m_deferred.append(command);
            return;
        }
    }
    writeAll(answer(command));
}

QByteArray FakeSerialReader::answer(const Command &command)
{
    std::lock_guard<std::mutex> l(m_lock);
    // Returns before the failure and the dropped line are looked at, so those stay set for the
    // next command that is answered.
    if (std::exchange(m_silence, false))
        return QByteArray();
    QStringList lines{QStringLiteral("CS: ") + command.line};
    if (m_fail) {
        if (!m_fail->second.isEmpty())
            lines << QStringLiteral("ME: ") + m_fail->second;
        lines << QStringLiteral("ER:") + m_fail->first;
        m_fail.reset();
    } else if (command.name == QLatin1String(".iv")) {
        // A queued inventory is used up by one .iv command; with the queue empty, the standing
        // field is reported each time.
        const QList<Tag> tags = m_queued.empty() ? m_tags : m_queued.front();
        if (!m_queued.empty())
            m_queued.pop_front();
        lines << tagLines(tags, command.options.value(QStringLiteral("rssi")) != QLatin1String("off"));
        lines << QStringLiteral("OK:");
    } else if (command.name == QLatin1String(".bc")) {
        lines << QStringLiteral("OK:");
    } else if (command.name == QLatin1String(".vr")) {
        for (auto it = m_version.cbegin(); it != m_version.cend(); ++it)
            lines << QStringLiteral("VI: %1=%2").arg(it.key(), it.value());
        lines << QStringLiteral("OK:");
    } else if (command.name == QLatin1String(".wr")) {
        lines << writeTag(command);
    } else {
        lines << QStringLiteral("ER:001");
    }
    lines << QString();
    if (m_drop) {
        // With four lines, -1 gives index 3, the blank one, and -2 gives the "OK:" before it. An
        // index outside the answer removes nothing, but the request is still used up.
        const int index = *m_drop < 0 ? lines.size() + *m_drop : *m_drop;
        if (index >= 0 && index < lines.size())
            lines.removeAt(index);
        m_drop.reset();
    }
    return join(lines);
}

// Writes into the EPC of the first tag the selection matches; the selection
// and the data address the EPC bank (the EPC starts at word 2, bit 32).
// Called with m_lock held.
QStringList FakeSerialReader::writeTag(const Command &command)
{
    const auto opt = [&](const char *name) { return command.options.value(QLatin1String(name)); };
    const QString data = opt("data").toUpper();
    const QString select = opt("seldata").toUpper();
    const int length = opt("length").toInt();
    const int offset = opt("offset").toInt();
    const int selLength = opt("sellength").toInt();
    const int selOffset = opt("seloffset").toInt();
    // Lengths must agree with the hex given: length counts 16-bit words of four digits, sellength
    // counts bits, four to a digit. The offset limits keep the positions below from going
    // negative, and selOffset must fall on a whole digit.
    if (opt("bank") != QLatin1String("epc") || opt("selbank") != QLatin1String("epc") || data.size() != length * 4
        || selLength != select.size() * 4 || offset < 2 || selOffset < 32 || selOffset % 4 != 0)
        return {QStringLiteral("ER:003")};
    // Bits to hex digits: seloffset 48 gives digit 4 of the EPC.
    const int selAt = (selOffset - 32) / 4;
    for (Tag &tag : m_tags) {
        const QString epc = tag.epc.toUpper();
        if (epc.mid(selAt, select.size()) != select || epc.size() < selAt + select.size())
            continue;
        // Words to hex digits: offset 3 gives digit 4. The write must fit inside the present EPC,
        // so its length never changes.
        const int at = (offset - 2) * 4;
        if (epc.size() < at + data.size())
            return {QStringLiteral("ER:003")};
        QString written = epc;
        written.replace(at, data.size(), data);
        tag.epc = written;
        // Reports the EPC as it was before the write; tags() shows the new one.
        return {QStringLiteral("EP: ") + epc, QStringLiteral("OK:")};
    }
    return {QStringLiteral("ER:005")};
}
