/*
 * Passes a block of bytes to the print spooler as one RAW document and tells acceptance, failure
 * and a short write apart. sendDocument makes the spooler calls in order, send adds the spooler's
 * error text for a failure, and RawDataToPrinter encodes a string for them and shows the warning
 * box.
 */
#include "rawdatatoprinter.h"

#include "platform/spooler/spooler.h"

#include <QDebug>

namespace RawPrint {

namespace {

Result sendDocument(Spooler::Api &spooler, const QString &printerName, const QByteArray &bytes, quint32 count)
{
    Spooler::Handle printer = nullptr;
    // The Latin-1 form of the name is tried only when the wide call fails; it cannot carry
    // characters outside that set.
    if (!spooler.openPrinterW(printerName, &printer)) {
        qDebug() << "OpenPrinterW failed, try OpenPrinterA";
        if (!spooler.openPrinterA(printerName.toLatin1(), &printer)) {
            qDebug() << "QWin32PrintEngine::initialize: OpenPrinter failed";
            return Result::Failed;
        }
    }
    // From here on an early return first ends what was started, innermost first, so that no open
    // document or printer handle stays behind.
    if (spooler.startDocPrinter(printer, QByteArrayLiteral("BarCode"), QByteArrayLiteral("RAW")) == 0) {
        spooler.closePrinter(printer);
        return Result::Failed;
    }
    if (!spooler.startPagePrinter(printer)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return Result::Failed;
    }
    // Never more than the encoded text holds.
    const quint32 sent = qMin<quint32>(count, quint32(bytes.size()));
    quint32 written = 0;
    if (!spooler.writePrinter(printer, bytes.constData(), sent, &written)) {
        spooler.endPagePrinter(printer);
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return Result::Failed;
    }
    if (!spooler.endPagePrinter(printer)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return Result::Failed;
    }
    const bool ended = spooler.endDocPrinter(printer);
    spooler.closePrinter(printer);
    if (!ended)
        return Result::Failed;
    // Compared with the count asked for, not the clamped one: asking for 10 with 8 bytes given
    // writes at most 8 and yields ShortWrite.
    return written == count ? Result::Accepted : Result::ShortWrite;
}

} // namespace

Result send(const QString &printerName, const QByteArray &bytes, quint32 count, QString *reason)
{
    Spooler::Api &spooler = Spooler::api();
    const Result result = sendDocument(spooler, printerName, bytes, count);
    if (reason)
        *reason = result == Result::Failed ? spooler.lastError() : QString();
    return result;
}

void warnShortWrite()
{
    Spooler::showWarning(QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3"));
}

} // namespace RawPrint

BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount)
{
    qDebug() << "BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount)";
    // dwCount counts encoded bytes, not characters: in a UTF-8 locale "é" needs 2.
    const RawPrint::Result result = RawPrint::send(szPrinterName, lpData.toLocal8Bit(), dwCount);
    if (result == RawPrint::Result::ShortWrite)
        RawPrint::warnShortWrite();
    return result == RawPrint::Result::Accepted;
}
