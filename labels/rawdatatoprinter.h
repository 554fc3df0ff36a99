#pragma once
// Hands a label job unchanged to the print spooler as one raw document.

#include <QString>
#include <QtGlobal>

using DWORD = quint32;
using BOOL = int;

// True when the spooler took all `dwCount` bytes of `lpData` in the local
// 8-bit encoding as the document "BarCode" of data type "RAW" on the
// printer `szPrinterName`.
BOOL RawDataToPrinter(QString szPrinterName, QString lpData, DWORD dwCount);
