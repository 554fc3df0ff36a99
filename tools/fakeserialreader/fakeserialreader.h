#pragma once
// A TSL handheld reader played on the master side of a pseudo-terminal: the
// code under test opens portName() as its serial port. The fake answers the
// ASCII commands of platform/tslascii (inventory, barcode, write, version)
// from a scripted field of tags on a thread of its own, and a test can make
// it fail, stay silent, lose a line, or report inventories and barcodes
// nobody asked for (a trigger pulled on the handheld).
//
// With answering off it only records what arrives and sends what it is
// given, for drivers that speak the protocol themselves.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class FakeSerialReader
{
public:
    struct Tag {
        QString epc;             // hex, as the reader reports it
        std::optional<int> rssi; // none: the reader gives no RSSI for it
    };
    // A command line as received: its name (".iv") and "-name value" options.
    struct Command {
        QString line;
        QString name;
        QMap<QString, QString> options;
    };

    FakeSerialReader();
    ~FakeSerialReader();
    FakeSerialReader(const FakeSerialReader &) = delete;
    FakeSerialReader &operator=(const FakeSerialReader &) = delete;

    bool ok() const { return m_master >= 0; }
    QString portName() const { return m_portName; }

    void setAnswering(bool on);
    // Writes raw bytes to the port.
    bool send(const QByteArray &bytes);
    // Every byte received so far.
    QByteArray received() const;
    QList<Command> commands() const;
    // Waits until at least count commands have arrived.
    bool waitForCommands(int count, int timeoutMs = 5000) const;

    // The field every inventory reports, and what a write changes.
    void setTags(const QList<Tag> &tags);
    QList<Tag> tags() const;
    // The next inventory reports these instead of the field (one per call).
    void queueInventory(const QList<Tag> &tags);
    // Version fields by name ("SerialNumber", "Manufacturer", ...); a field
    // not in the map is not sent.
    void setVersion(const QMap<QString, QString> &fields);
    // The next command is answered "ER:<code>", after "ME: <message>" if given.
    void failNext(const QString &errorCode, const QString &message = QString());
    // The next command gets no answer.
    void silenceNext();
    // The next answer loses one line: index from 0, or from the end when
    // negative (-1 is the blank line that ends it).
    void dropLineOfNextAnswer(int index);

    // Unasked reports. beginInventory leaves the response open (answers to
    // commands wait) until endInventory finishes it.
    void sendInventory(const QList<Tag> &tags);
    void beginInventory(const QList<Tag> &tags);
    void endInventory(const QList<Tag> &tags = {});
    void sendBarcode(const QString &barcode);

    // Closes the reader's end: the port hangs up.
    void hangUp();

private:
    void run();
    void handleCommand(const QString &line);
    QByteArray answer(const Command &command);
    QStringList writeTag(const Command &command);
    static QByteArray join(const QStringList &lines);
    static QStringList tagLines(const QList<Tag> &tags, bool withRssi);
    bool writeAll(const QByteArray &bytes);
    void stop();

    int m_master = -1;
    int m_slave = -1; // kept open so the port lives between connections
    QString m_portName;
    std::thread m_thread;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    bool m_answering = true;
    QByteArray m_received;
    QByteArray m_partial;
    QList<Command> m_commands;
    QList<Tag> m_tags;
    std::deque<QList<Tag>> m_queued;
    QMap<QString, QString> m_version;
    std::optional<QPair<QString, QString>> m_fail;
    bool m_silence = false;
    std::optional<int> m_drop;
    bool m_open = false;            // an unasked response is still open
    QList<Command> m_deferred;      // commands to answer when it ends

    std::mutex m_writeLock;
};
