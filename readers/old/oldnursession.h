#pragma once
// The NUR API sequences the older reader classes share: each operation
// opens a library handle of its own with the automatic USB connection and
// frees it before it returns.

#include "platform/nurapi/nurapi.h"

#include <QString>

namespace OldNurSession {

// Creates a handle (log level 2, automatic USB connection) and checks the
// connection, pings the module and clears its tag buffer. Returns the handle,
// or NUR_INVALID_HANDLE with the failure's text ("NurApiPing failed", ...)
// in `failure`; a failed handle is freed.
NUR_HANDLE open(QString *failure);

// Frees a handle; an invalid one is not passed to the library.
void close(NUR_HANDLE handle);

// One single inventory; the EPC of the last tag the library lists, in hex
// of the given case ("" when none). On a failure `failure` holds its text
// and the result is what was read before it.
QString readLastTag(NUR_HANDLE handle, bool upperCase, QString *failure);

// Writes `newepc` over the tag that carries `oldepc` (EPC bank from word 2,
// no password). Returns the library's code; an EPC that no tag can hold is
// refused before the library as NUR_ERROR_INVALID_PARAMETER.
int writeEpc(NUR_HANDLE handle, const QByteArray &oldepc, const QByteArray &newepc);

// Records a newly written tag for the current user and location: its
// transponders row and its productinstances row, in one transaction.
// False (with the database's error) when either could not be written; then
// neither row is kept.
bool recordTag(const QString &epc, int product_id, QString *error);

// The product linked to a live transponder with this EPC (upper-cased), 0
// for none.
int findTaggedProduct(const QString &epc);

// Writes a new EPC over the tag `currentepc` and links it to the product;
// true only when the tag was written and recorded. `who` names the caller in
// the log.
bool rewriteTag(const QString &currentepc, int product_id, const char *who);

} // namespace OldNurSession
