#pragma once
// The Nordic ID reader driver over the NUR API library.
//
// Library notifications carry only the handle; a process-wide map, guarded
// by one lock, leads from it to the reader. The notification function never
// touches a reader: it hands the work to the reader's thread as a queued
// call, in notification order.

#include "platform/nurapi/nurapi.h"
#include "readers/ravelreader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

class RavelVeror : public RavelReader
{
    Q_OBJECT

public:
    explicit RavelVeror(QObject *parent = nullptr);
    ~RavelVeror() override;

    using RavelReader::readerconnect;

    QString findNearestEpc() override;
    // One inventory round: a record (epc, scaledRssi) per tag read.
    QVariantList readRecords();
    bool writeTag(QByteArray oldepc, QByteArray newepc) override;

    // Applies antenna mask, per-antenna power and receiver sensitivity.
    void configureReader();
    // Reads the device information and sets the device properties from it.
    QVariantMap getInfo();

    NUR_HANDLE handle() const { return m_handle; }

    // The NUR error name followed by a space; empty for unknown codes.
    static QString nurErrorName(int code);
    static void logNurErrorName(int code);

    // The transmit level for a global power in percent (0 full .. 19 lowest)
    // and for a per-antenna power.
    static int globalPowerLevel(int powerpercent);
    static int antennaPowerLevel(int powerpercent);

    // The reader registered for a library handle (null when none).
    static RavelVeror *readerForHandle(NUR_HANDLE handle);

public slots:
    void readerconnect(QString port) override;
    void readerdisconnect() override;
    void scan() override;
    void pollStart() override;
    void pollEnd() override;
    void loadSettings() override;
    void saveSettings() override;
    void adjustPower(int powerpercent);

private:
    static void notificationFunction(NUR_HANDLE hApi, uint32_t timestamp, int type,
                                     const void *data, int dataLen);
    void releaseHandle();
    void handleLog(NUR_HANDLE handle, const QString &text);
    void handleTransportDisconnected(NUR_HANDLE handle);
    void handleInventoryStream(NUR_HANDLE handle, bool stopped);
    // The hex text of an EPC read by the stream or a scan; a tag read before
    // costs a look-up, not a new text.
    QString streamEpcText(const uint8_t *epc, int len);

    // A stream round as the library gave it, published as a batch once each
    // EPC has its text. A round of many tags never read before gets its
    // texts a slice per turn of the event loop; rounds are published in the
    // order they came.
    struct StreamRead
    {
        int timestamp, rssi, scaledRssi, pc, channel, antennaId, epcLen;
        uint freq;
        int bytes; // of the EPC in StreamRound::epcs
    };
    struct StreamRound
    {
        QVector<StreamRead> reads;
        QByteArray epcs; // each read's EPC, one after another
        QStringList batch; // its time first, then the texts made so far
        int byteAt = 0;
        NUR_HANDLE handle = NUR_INVALID_HANDLE;
        bool restart = false; // the stream stopped: started again unless the handle changed
    };
    void textRounds();
    void publishRound(StreamRound &round);

    // Another connected reader of this process attached to the module with
    // this serial number (null when none).
    RavelVeror *attachedElsewhere(const QString &serial) const;

    NUR_HANDLE m_handle = NUR_INVALID_HANDLE;
    // The EPCs of the write in progress, each as long as its EPC.
    QByteArray m_oldEpc;
    QByteArray m_newEpc;
    // EPC bytes -> text of the tags the stream read lately (emptied when full).
    QHash<QByteArray, QString> m_epcTexts;
    QList<StreamRound> m_streamRounds;
    QTimer m_roundTimer;
};
