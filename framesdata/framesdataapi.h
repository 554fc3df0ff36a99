#pragma once
// The FramesData catalogue service: its addresses, the partner id, the
// ticket of this run, the request forms, the picture addresses and the
// rules for reading its replies. Every catalogue class builds its requests
// here, so that values are percent-encoded and every request has a time
// limit.

#include <QJsonObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace FramesDataApi {

// Scheme, host and port of the service (setting "framesdata/apiurl"),
// without a closing "/".
QString apiAddress();
// The service's public web site (setting "framesdata/weburl").
QString webAddress();
// The partner id issued to this program (setting "framesdata/partnerid").
QString partnerId();

// The ticket the catalogue readers use (the stored ticket). Held in memory
// for the run only: the settings key "framesdata/authtoken" stays empty.
QString storedTicket();
void setStoredTicket(const QString &ticket);
// Stands in place of the ticket in a picture address kept in a product.
QString ticketPlaceholder();

// Time limit of every catalogue request, in ms.
int timeoutMs();
void setTimeoutMs(int ms);

// Request addresses.
QUrl authenticationUrl(const QString &user, const QString &szipcode, const QString &bzipcode, int locations);
QUrl agreementUrl(const QString &user);
QUrl manufacturersUrl(const QString &ticket);
QUrl styleConfigurationsByUpcUrl(const QString &ticket, const QString &upc);
QUrl styleConfigurationsByStyleUrl(const QString &styleId, const QString &ticket);
QUrl quickSearchUrl(const QString &ticket, const QString &keyword);
QUrl termsUrl();

// Picture addresses ("XL", "Thumb", "Large").
QString imageByStyle(const QString &ticket, const QString &size, qint64 styleId);
QString imageByConfiguration(const QString &ticket, const QString &size, const QString &fpc);
QString imageByManufacturer(qint64 manufacturerId, const QString &upc, const QString &ticket);
// Whether an address is a catalogue picture.
bool isImageAddress(const QString &address);
// The address with the value behind its first "auth=" (up to the next "&"
// or the end) replaced by `ticket`.
QString withTicket(const QString &address, const QString &ticket);

// A GET of the address with the time limit; the reply belongs to the manager.
QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url);
// The whole body of a finished reply ("" when it was aborted).
QByteArray body(QNetworkReply *reply);
// Waits in a local event loop until the reply has finished or the time limit
// has passed (the reply is then aborted). False on time-out.
bool wait(QNetworkReply *reply);

// Reading rules of the replies.
// A JSON string, else "".
QString text(const QJsonObject &object, const QString &key);
// A JSON number as a whole number, else 0.
qint64 id(const QJsonObject &object, const QString &key);
// A JSON number with an integral value inside the 32-bit range, else 0.
int id32(const QJsonObject &object, const QString &key);
// A string unchanged, a number in its shortest decimal form, a boolean as
// "true" or "false", anything else "".
QString anyValue(const QJsonObject &object, const QString &key);
// "TRUE" for JSON true, else "FALSE".
QString flag(const QJsonObject &object, const QString &key);

} // namespace FramesDataApi
