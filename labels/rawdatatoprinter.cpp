#include "rawdatatoprinter.h"

#include "platform/spooler/spooler.h"

#include <QDebug>

BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount)
{
    qDebug() << "BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount)";
    Spooler::Api &spooler = Spooler::api();
    Spooler::Handle printer = nullptr;
    if (!spooler.openPrinterW(szPrinterName, &printer)) {
        qDebug() << "OpenPrinterW failed, try OpenPrinterA";
        if (!spooler.openPrinterA(szPrinterName.toLatin1(), &printer)) {
            qDebug() << "QWin32PrintEngine::initialize: OpenPrinter failed";
            return false;
        }
    }
    if (spooler.startDocPrinter(printer, QByteArrayLiteral("BarCode"), QByteArrayLiteral("RAW")) == 0) {
        spooler.closePrinter(printer);
        return false;
    }
    if (!spooler.startPagePrinter(printer)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return false;
    }
    const QByteArray bytes = lpData.toLocal8Bit();
    // Never more than the encoded text holds.
    const quint32 count = qMin<quint32>(dwCount, quint32(bytes.size()));
    quint32 written = 0;
    if (!spooler.writePrinter(printer, bytes.constData(), count, &written)) {
        spooler.endPagePrinter(printer);
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return false;
    }
    if (!spooler.endPagePrinter(printer)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return false;
    }
    const bool ended = spooler.endDocPrinter(printer);
    spooler.closePrinter(printer);
    if (!ended)
        return false;
    if (written != dwCount) {
        Spooler::showWarning(QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3"));
        return false;
    }
    return true;
}
