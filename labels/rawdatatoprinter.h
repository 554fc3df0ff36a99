#pragma once
// Hands a label job unchanged to the print spooler as one raw document.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

using DWORD = quint32;
using BOOL = int;

// True when the spooler took all `dwCount` bytes of `lpData` in the local
// 8-bit encoding as the document "BarCode" of data type "RAW" on the
// printer `szPrinterName`.
BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount);

namespace RawPrint {

enum class Result { Accepted, Failed, ShortWrite };

// The spooler calls of one raw document holding `count` of these bytes,
// without the warning box of a short write: safe off the interface thread.
// A failed send leaves the spooler's answer, when it gave one, in `reason`.
Result send(const QString &printerName, const QByteArray &bytes, quint32 count, QString *reason = nullptr);

// The warning box of a short write (interface thread).
void warnShortWrite();

} // namespace RawPrint
