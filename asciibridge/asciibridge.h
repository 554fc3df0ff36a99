#pragma once
// AsciiBridge: a RavelReader for TSL handheld UHF readers (the 1128 and the
// 1153 wearable) on a serial port. The one class the library exports.
//
// epcs is the duplicate-free list of every EPC the reader reported since the
// bridge was created (or a host last replaced it with setEpcs), in the order
// first reported; it carries no time element. Reports the reader sends
// unasked arrive on the layer's reader thread: the pending list, the merge
// and epcs share the interface's mutex, and epcsChanged is emitted on the
// thread that merged (queued to receivers elsewhere).

#include "asciibridge/asciibridge_global.h"
#include "asciibridge/ravelreader.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TslDotNet;

class ASCIIBRIDGE_EXPORT AsciiBridge : public RavelReader
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString nearest READ nearest WRITE setNearest NOTIFY nearestChanged)
    Q_PROPERTY(int lowestRssi READ lowestRssi WRITE setLowestRssi NOTIFY lowestRssiChanged)
    Q_PROPERTY(QString lowestEpc READ lowestEpc WRITE setLowestEpc NOTIFY lowestEpcChanged)

public:
    explicit AsciiBridge(QObject *parent = nullptr);
    ~AsciiBridge() override; // closes the connection

    QString findNearestEpc() override;
    bool writeTag(QByteArray oldepc, QByteArray newepc) override;

    QString status() const { return m_status; }
    QString nearest() const { return m_nearest; }
    int lowestRssi() const { return m_lowestRssi; }
    QString lowestEpc() const { return m_lowestEpc; }

    // Opens the connection only: no address, no identification.
    void connectOnPort(QString port);
    void disconnectFromPort();
    // Identifies the reader and fills the device properties.
    QMap<QString, QVariant> getInfo();
    // Merges the pending EPCs into epcs.
    void pendingcomplete();
    void test();

    using RavelReader::readerconnect;

signals:
    void statusChanged(QString status);
    void nearestChanged(QString nearest);
    void lowestRssiChanged(int lowestRssi);
    void lowestEpcChanged(QString lowestEpc);

public slots:
    void readerconnect(QString port) override;
    void readerdisconnect() override;
    void scan() override;
    void pollStart() override;
    void pollEnd() override;
    void loadSettings() override;
    void saveSettings() override;

    void setStatus(QString status);
    void setNearest(QString nearest);
    void setLowestRssi(int lowestRssi);
    void setLowestEpc(QString lowestEpc);

private:
    friend class TslDotNet;
    void appendPending(const QString &epc);

    QStringList m_pending;              // guarded by m_epcsMutex
    QSet<QString> m_seen;               // what m_epcs holds, for a linear merge
    quint64 m_seenGeneration = 0;       // m_epcsGeneration m_seen was built for
    std::unique_ptr<TslDotNet> m_session;
    QString m_status = QStringLiteral("No Status");
    QString m_nearest;
    int m_lowestRssi = -200;
    QString m_lowestEpc;
};
