#pragma once
// The reader session of one AsciiBridge: the connection to a TSL handheld
// reader and the commands the bridge runs, over the tslascii layer. Every
// operation catches the layer's errors; nothing is thrown to the bridge.
// Commands run on the caller's thread; reports nobody asked for (a trigger
// pulled on the handheld) arrive on the layer's reader thread.

#include "platform/tslascii/tslascii.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

class AsciiBridge;

class TslDotNet
{
public:
    explicit TslDotNet(AsciiBridge *parent);
    ~TslDotNet(); // closes the connection

    void connectOnPort(const QString &port);
    void disconnectFromPort();
    bool isConnected() const;
    void scan();
    void findNearestEpc();
    bool writeTag(const QByteArray &oldepc, const QByteArray &newepc);
    QMap<QString, QVariant> getInfo();
    void ReadCurrentValues();

private:
    void SynchronousTransponder_Received(const TslAscii::TransponderDataEventArgs &e);
    void NearestTransponder_Received(const TslAscii::TransponderDataEventArgs &e);
    void WriteTransponder_Received(const TslAscii::TransponderDataEventArgs &e);
    void SynchronousBarcode_Received(const TslAscii::BarcodeEventArgs &e);
    // The commander, or an error when there is none yet.
    TslAscii::AsciiCommander &requireCommander();

    AsciiBridge *m_parent;
    std::unique_ptr<TslAscii::AsciiCommander> commander;
    QString PortName;
    std::shared_ptr<TslAscii::BarcodeCommand> synchronousBarcodeCommand;
    std::shared_ptr<TslAscii::InventoryCommand> synchronousInventoryCommand;
    std::shared_ptr<TslAscii::WriteSingleTransponderCommand> writeCommand;
};
