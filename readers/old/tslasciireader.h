#pragma once
// An older driver for a TSL UHF reader behind an FTDI USB serial adapter,
// speaking TSL's ASCII protocol: it sends the inventory command, collects
// the EPCs the reader reports and logs its other replies. Nothing in the
// program creates it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QStringList>

#include <functional>

class TslAsciiReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(QStringList epcs READ epcs NOTIFY epcsChanged)

public:
    // A serial port as the system lists it.
    struct PortInfo {
        QString portName;
        QString description;
        QString manufacturer;
    };
    using PortLister = std::function<QList<PortInfo>()>;
    // Replaces the system's serial port list (tests); an empty function
    // goes back to QSerialPortInfo.
    static void setPortLister(PortLister lister);

    explicit TslAsciiReader(QObject *parent = nullptr);

    bool connected() const { return m_connected; }
    QStringList epcs() const { return m_epcs; }
    QSerialPort *port() const { return m_port; }

    // The message for a reply's error code; empty for an unknown code.
    QString errorMessage(int code) const { return m_errors.value(code); }

signals:
    void connectedChanged();
    void epcsChanged();

public slots:
    void doInventory();
    void scan();
    void reset();
    void openSerialPort();
    void closeSerialPort();
    void readData();
    void parseData();
    void handleError(QSerialPort::SerialPortError error);

private:
    QSerialPort *m_port = nullptr;
    QByteArray m_buffer;
    QHash<int, QString> m_errors;
    bool m_connected = false;
    QStringList m_epcs;
};
