/*
 * Holds the catalogue account, obtains the ticket that other requests need, and fills in missing
 * product pictures. A ticket can arrive in two ways: updateToken() waits for the reply itself,
 * while verify() returns at once and replyFinished() handles the answer. Both end in takeTicket()
 * and setShowframesdata(), which keep the member, the stored ticket and the setting in step.
 * updateImages() needs that ticket; it gathers addresses over the network first and writes them to
 * the database in one transaction afterwards.
 */
#include "framesdata/framesdatasettings.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/logsafe.h"
#include "app/core/settingsstore.h"
#include "framesdata/framesdataapi.h"
#include "sync/networkaccess.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace {

// Text that is not valid JSON, including the empty body of a failed request, gives an empty
// object. Callers therefore test for keys and need no separate parse check.
QJsonObject parseObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// Replies can carry the authorisation ticket, so they pass through redaction before they reach the
// log.
QString logText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(LogSafe::redacted(object)).toJson(QJsonDocument::Compact));
}

// For replies that matched no known form. The body is redacted once as bytes and again as text,
// since it may not be JSON at all.
QString logText(const QByteArray &body)
{
    return LogSafe::redactedText(QString::fromUtf8(LogSafe::redacted(body)));
}

// A manufacturer name as the map keys it: "®" removed, lower case.
QString normalised(QString name)
{
    name.remove(QChar(0x00AE));
    return name.toLower();
}

// Maps other spellings to the one name used for the lookup. The comparison is exact, so the name
// must already have gone through normalised(): "Luxottica Group" would not match, "luxottica
// group" does.
QString withAlias(const QString &name)
{
    if (name == QLatin1String("luxotica"))
        return QStringLiteral("luxottica");
    if (name == QLatin1String("luxottica group"))
        return QStringLiteral("luxottica");
    return name;
}

// Sends a GET and waits for the whole body ("" when it failed or timed out).
QByteArray fetch(QNetworkAccessManager *manager, const QUrl &url)
{
    // Pass a manager other than m_manager. The finished signal of that one is connected to
    // replyFinished(), which would treat this reply as the answer to a verification.
    QNetworkReply *reply = FramesDataApi::get(manager, url);
    FramesDataApi::wait(reply);
    const QByteArray body = FramesDataApi::body(reply);
    reply->deleteLater();
    return body;
}

} // namespace

FramesDataSettings::FramesDataSettings(QObject *parent)
    : QObject(parent)
{
    m_manager = NetworkAccess::create(this);
    load();
    // The catalogue is off until a ticket is obtained; the setting says so
    // from the start.
    SettingsStore::write(QStringLiteral("framesdata/showframesdata"), false);
    // Each request sent through m_manager ends in replyFinished(), so this manager is kept for
    // verify().
    connect(m_manager, &QNetworkAccessManager::finished, this, &FramesDataSettings::replyFinished);
}

// Restores the account fields but drops any ticket left from an earlier run, so each start has to
// obtain a new one.
void FramesDataSettings::load()
{
    SettingsStore settings;
    m_framesdatauser = settings.value(QStringLiteral("framesdata/user")).toString();
    m_framesdataszipcode = settings.value(QStringLiteral("framesdata/szipcode")).toString();
    m_framesdatabzipcode = settings.value(QStringLiteral("framesdata/bzipcode")).toString();
    m_framesdatalocations = settings.value(QStringLiteral("framesdata/locations")).toInt();
    settings.setValue(QStringLiteral("framesdata/authtoken"), QString());
    FramesDataApi::setStoredTicket(QString());
}

void FramesDataSettings::save()
{
    {
        SettingsStore settings;
        settings.setValue(QStringLiteral("framesdata/user"), m_framesdatauser);
        settings.setValue(QStringLiteral("framesdata/szipcode"), m_framesdataszipcode);
        settings.setValue(QStringLiteral("framesdata/bzipcode"), m_framesdatabzipcode);
        settings.setValue(QStringLiteral("framesdata/locations"), m_framesdatalocations);
        settings.setValue(QStringLiteral("framesdata/authtoken"), QString());
    }
    // Must come before updateToken(), which returns early while a ticket is held. Otherwise edited
    // account details would be saved without being tried.
    m_ticket.clear();
    FramesDataApi::setStoredTicket(QString());
    updateToken();
    // The outcome of updateToken() is reported through framesdataerror, so messages from an
    // earlier verify() would be out of date here.
    setVerifysuccess(QString());
    setVerifyerror(QString());
}

void FramesDataSettings::takeTicket(const QString &ticket)
{
    m_ticket = ticket;
    FramesDataApi::setStoredTicket(ticket);
}

// Waits for the reply before returning. Does nothing for a blank user or when a ticket is already
// held, so calling it again costs no request.
void FramesDataSettings::updateToken()
{
    if (m_framesdatauser.trimmed().isEmpty() || !m_ticket.isEmpty()) {
        qDebug() << "No Frames Data User, or already authorised skipping connection";
        return;
    }
    const QUrl url = FramesDataApi::authenticationUrl(m_framesdatauser, m_framesdataszipcode, m_framesdatabzipcode,
                                                      m_framesdatalocations);
    qDebug().noquote() << "Frames Data User Supplied, attempting auth token aquisition => " << LogSafe::redacted(url);
    // A separate manager keeps this reply away from replyFinished().
    QNetworkAccessManager *manager = NetworkAccess::create(this);
    const QByteArray body = fetch(manager, url);
    manager->deleteLater();

    const QJsonObject reply = parseObject(body);
    if (reply.contains(QLatin1String("auth"))) {
        qDebug().noquote() << "Frames Data Auth Token Recieved: " << logText(reply);
        const QJsonObject auth = reply.value(QLatin1String("auth")).toObject();
        takeTicket(FramesDataApi::text(auth, QStringLiteral("AuthorizationTicket")));
        // Set on success too: a renewal notice appears in the error property although the ticket
        // was granted, and an empty one clears an older error.
        setFramesdataerror(FramesDataApi::text(auth, QStringLiteral("RenewalMessage")));
        // An auth object without a ticket does not switch the catalogue on.
        setShowframesdata(!m_ticket.isEmpty());
    } else if (reply.contains(QLatin1String("Message"))) {
        qDebug().noquote() << "Frames Data Returned Error: " << logText(reply);
        setFramesdataerror(FramesDataApi::text(reply, QStringLiteral("Message")));
        setShowframesdata(false);
    } else {
        qDebug().noquote() << "Frames Data Response Error: " << logText(body);
        setFramesdataerror(QStringLiteral("Unable to connect to FramesData"));
        setShowframesdata(false);
    }
}

// Starts one request and leaves the result to replyFinished(). Agreeing to the terms takes two
// rounds: the first authenticates and shows the terms, and the second, once they are agreed, sends
// the agreement instead.
void FramesDataSettings::verify()
{
    // m_busy stays true until replyFinished() ends, so a second click cannot start an overlapping
    // request.
    if (m_busy) {
        qDebug() << "FramesDataSettings::verify: a verification is already waiting for its reply";
        return;
    }
    setVerifysuccess(QString());
    if (m_framesdatauser.trimmed().isEmpty()) {
        setVerifyerror(QStringLiteral("No user details entered"));
        qDebug() << "No Frames Data User, skipping connection";
        return;
    }
    QUrl url = FramesDataApi::authenticationUrl(m_framesdatauser, m_framesdataszipcode, m_framesdatabzipcode,
                                                m_framesdatalocations);
    // Both flags are needed: the terms must have been shown after a verification and then agreed
    // to. Hiding them again makes the next call an ordinary authentication.
    if (m_showterms && m_agreeterms) {
        url = FramesDataApi::agreementUrl(m_framesdatauser);
        setShowterms(false);
    }
    qDebug().noquote() << "Frames Data User Supplied, attempting auth token aquisition => " << LogSafe::redacted(url);
    setBusy(true);
    setVerifyerror(QString());
    FramesDataApi::get(m_manager, url);
}

void FramesDataSettings::replyFinished(QNetworkReply *reply)
{
    const QByteArray body = FramesDataApi::body(reply);
    const QJsonObject object = parseObject(body);
    const bool authenticated = object.contains(QLatin1String("auth"));
    // Keys are case-sensitive, and the case tells the two replies apart: "auth" is reported as a
    // verification, "Auth" as a confirmation of the terms.
    if (authenticated || object.contains(QLatin1String("Auth"))) {
        qDebug().noquote() << "Frames Data Auth Token Recieved: " << logText(object);
        const QJsonObject auth = object.value(QLatin1String(authenticated ? "auth" : "Auth")).toObject();
        takeTicket(FramesDataApi::text(auth, QStringLiteral("AuthorizationTicket")));
        QString success = authenticated ? QStringLiteral("Verification Successful!")
                                        : QStringLiteral("Confirmation Successful!");
        const QString renewal = FramesDataApi::text(auth, QStringLiteral("RenewalMessage"));
        if (!renewal.isEmpty())
            success += QStringLiteral(" (%1)").arg(renewal);
        setVerifysuccess(success);
        // The ticket has been taken by now, so success and this reminder are shown together. A
        // reply under "Auth" skips this step, which ends the round of agreement.
        if (authenticated && !m_agreeterms) {
            setVerifyerror(QStringLiteral("But you still need to agree to the terms of use"));
            setShowterms(true);
        }
        setShowframesdata(!m_ticket.isEmpty());
    } else if (object.contains(QLatin1String("Message"))) {
        qDebug().noquote() << "Frames Data Returned Error: " << logText(object);
        setShowframesdata(false);
        setVerifyerror(FramesDataApi::text(object, QStringLiteral("Message")));
    } else {
        qDebug().noquote() << "Frames Data Response Error: " << logText(body);
        setShowframesdata(false);
        setVerifyerror(QStringLiteral("Unable to connect to FramesData"));
    }
    reply->deleteLater();
    // Comes last, so that anything reacting to busyChanged finds the messages and the ticket
    // settled and may call verify() again.
    setBusy(false);
}

void FramesDataSettings::triggerTerms()
{
    QDesktopServices::openUrl(FramesDataApi::termsUrl());
}

// Looks the name up as given, so it must already be in the form of the map's keys, lower case and
// without "®". Gives 0 for an unknown name, and for any name before updateImages() has filled the
// map.
int FramesDataSettings::getManufacturerFramesMasterID(QString manufacturer)
{
    return m_manumap.value(manufacturer, 0);
}

// Tries the manufacturer's name first because that needs no request, then asks the catalogue by
// UPC. For example, "Luxotica®" becomes "luxotica", then "luxottica", and is looked up under that
// key. An empty result means neither way gave an id.
QString FramesDataSettings::pictureOf(QNetworkAccessManager *manager, const QString &gtin, const QString &manufacturer)
{
    // The address is stored with the product, so it carries the placeholder instead of the current
    // ticket, which is replaced at each start.
    const QString placeholder = FramesDataApi::ticketPlaceholder();
    const int byName = m_manumap.value(withAlias(normalised(manufacturer)), 0);
    if (byName != 0) {
        qDebug() << "Manufacturer match";
        return FramesDataApi::imageByManufacturer(byName, gtin, placeholder);
    }
    // This request is used at once, so it takes the real ticket. It waits for the network, once
    // for each product whose manufacturer is not in the map.
    const QJsonObject reply = parseObject(fetch(manager, FramesDataApi::styleConfigurationsByUpcUrl(m_ticket, gtin)));
    const QJsonObject style = reply.value(QLatin1String("StyleConfigurations")).toObject();
    const qint64 byUpc = FramesDataApi::id(style, QStringLiteral("ManufacturerFramesMasterID"));
    if (byUpc != 0) {
        qDebug() << "UPC match";
        return FramesDataApi::imageByManufacturer(byUpc, gtin, placeholder);
    }
    return QString();
}

// Works in three stages: refresh the manufacturer map, find an address for each product with an
// empty image, then write the addresses found. Products that get none keep their empty image and
// are picked up again by the next run.
void FramesDataSettings::updateImages()
{
    if (!Permissions::writeRefusal(QStringLiteral("products")).isEmpty())
        return;
    if (!m_showframesdata || m_ticket.isEmpty())
        return;
    if (m_updating) {
        qDebug() << "FramesDataSettings::updateImages: an update is already running";
        return;
    }
    // The network waits below can let other events run, and one of them could call this method
    // again. There is no return between here and the reset at the end, and a new one would have to
    // clear the flag first.
    m_updating = true;
    QNetworkAccessManager *manager = NetworkAccess::create(this);

    const QUrl manufacturersUrl = FramesDataApi::manufacturersUrl(m_ticket);
    qDebug().noquote() << "manufacturersurl => " << LogSafe::redacted(manufacturersUrl);
    const QJsonObject manufacturers = parseObject(fetch(manager, manufacturersUrl));
    // A reply without this key leaves the map from an earlier run in use.
    if (manufacturers.contains(QLatin1String("Manufacturers"))) {
        m_manumap.clear();
        const QJsonArray list = manufacturers.value(QLatin1String("Manufacturers")).toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject m = v.toObject();
            // Names that differ just in case or "®" share one key, and the later entry replaces
            // the earlier. Aliases are applied at lookup, not here.
            m_manumap.insert(normalised(FramesDataApi::text(m, QStringLiteral("ManufacturerName"))),
                             FramesDataApi::id32(m, QStringLiteral("ManufacturerFramesMasterID")));
        }
        qDebug() << "m_manumap: " << m_manumap;
    }

    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery count(db);
    int total = 0;
    // Uses the same condition as the select below, so the total matches the rows to be processed.
    // A NULL image does not equal '' in SQL and is left out of both.
    if (count.exec(QStringLiteral("SELECT COUNT(*) FROM products WHERE image=''")) && count.next())
        total = count.value(0).toInt();
    else
        qWarning() << "FramesDataSettings::updateImages count failed:" << count.lastError().text();
    count.finish();
    setRowsTotal(total);
    qDebug() << "Products without images = " << total;
    setRowsProcessed(0);

    struct Row {
        int productId;
        QString gtin;
        QString manufacturer;
    };
    // All rows are read into memory and the query is closed before the first request, so no cursor
    // stays open during the network waits.
    QVector<Row> rows;
    {
        QSqlQuery select(db);
        select.setForwardOnly(true);
        // The left join keeps products that have no manufacturer; their name arrives as empty
        // text.
        if (select.exec(QStringLiteral("SELECT product_id, gtin, m.title AS manufacturer FROM products AS p "
                                       "LEFT JOIN manufacturers AS m ON p.manufacturer_id=m.manufacturer_id "
                                       "WHERE image=''"))) {
            while (select.next())
                rows.append({select.value(0).toInt(), select.value(1).toString(), select.value(2).toString()});
        } else {
            qWarning() << "FramesDataSettings::updateImages select failed:" << select.lastError().text();
        }
    }

    QMap<int, QString> pending;
    for (const Row &row : qAsConst(rows)) {
        // A gtin of "0" is skipped without a request but still counts as processed, so the
        // progress reaches the total.
        const QString address = row.gtin == QLatin1String("0") ? QString() : pictureOf(manager, row.gtin, row.manufacturer);
        qDebug().noquote() << "Product" << m_rowsProcessed << ":" << row.gtin << " image: " << LogSafe::redactedText(address);
        if (!address.isEmpty())
            pending.insert(row.productId, address);
        setRowsProcessed(m_rowsProcessed + 1);
    }
    manager->deleteLater();

    // No network wait from here on: the transaction is never open while
    // other events run.
    Database::beginWrite(db);
    // The transaction is opened even with nothing to write, so the commit below always has its
    // counterpart.
    if (!pending.isEmpty()) {
        // Taken once, so all products changed in this run carry the same time.
        const QString now = RavelClock::storedNow();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE products SET image=:image, modified=:modified, modifiedby=:modifiedby "
                                      "WHERE product_id=:product_id"));
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            update.bindValue(QStringLiteral(":image"), it.value());
            update.bindValue(QStringLiteral(":modified"), now);
            update.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
            update.bindValue(QStringLiteral(":product_id"), it.key());
            // A failed row is logged and the loop goes on, so one bad product does not hold back
            // the others.
            if (!update.exec())
                qWarning() << "FramesDataSettings::updateImages update failed:" << update.lastError().text();
        }
    }
    // Returns the total to zero whether or not the commit succeeds. The processed count stays
    // until the next run resets it.
    setRowsTotal(0);
    const bool committed = db.commit();
    qDebug() << "FramesDataSettings:updateImages Attempted commit, outcome: " << committed;
    if (committed) {
        qDebug() << "FramesDataSettings:updateImages saveSuccessful";
    } else {
        db.rollback();
        qDebug() << "FramesDataSettings:updateImages Failed so rolling back";
    }
    m_updating = false;
}

// Any earlier verdict was about the old account details, so it is cleared as soon as one of them
// changes.
void FramesDataSettings::accountEdited()
{
    setVerifysuccess(QString());
    setVerifyerror(QString());
}

// Generates a setter that returns early on an equal value, which stops two bound properties from
// updating each other endlessly. The member is assigned before the signal, so a slot that reads
// the property sees the new value; the extra step runs last.
#define FRAMESDATA_SETTER(Setter, Type, member, Signal, after) \
    void FramesDataSettings::Setter(Type value)                \
    {                                                          \
        if (member == value)                                   \
            return;                                            \
        member = value;                                        \
        emit Signal(value);                                    \
        after;                                                 \
    }

// The four account fields clear the verification messages through accountEdited(). The others pass
// (void)0, which does nothing. The message setters must stay that way, because calling
// accountEdited() from them would wipe the text just set.
FRAMESDATA_SETTER(setFramesdatauser, const QString &, m_framesdatauser, framesdatauserChanged, accountEdited())
FRAMESDATA_SETTER(setFramesdataszipcode, const QString &, m_framesdataszipcode, framesdataszipcodeChanged, accountEdited())
FRAMESDATA_SETTER(setFramesdatabzipcode, const QString &, m_framesdatabzipcode, framesdatabzipcodeChanged, accountEdited())
FRAMESDATA_SETTER(setFramesdatalocations, int, m_framesdatalocations, framesdatalocationsChanged, accountEdited())
FRAMESDATA_SETTER(setFramesdataerror, const QString &, m_framesdataerror, framesdataerrorChanged, (void)0)
FRAMESDATA_SETTER(setBusy, bool, m_busy, busyChanged, (void)0)
FRAMESDATA_SETTER(setVerifysuccess, const QString &, m_verifysuccess, verifysuccessChanged, (void)0)
FRAMESDATA_SETTER(setVerifyerror, const QString &, m_verifyerror, verifyerrorChanged, (void)0)
FRAMESDATA_SETTER(setShowterms, bool, m_showterms, showtermsChanged, (void)0)
FRAMESDATA_SETTER(setAgreeterms, bool, m_agreeterms, agreetermsChanged, (void)0)
FRAMESDATA_SETTER(setRowsProcessed, int, m_rowsProcessed, rowsProcessedChanged, (void)0)
FRAMESDATA_SETTER(setRowsTotal, int, m_rowsTotal, rowsTotalChanged, (void)0)
#undef FRAMESDATA_SETTER

void FramesDataSettings::setShowframesdata(bool showframesdata)
{
    // Written by hand because this flag is also kept in the settings. An unchanged value is not
    // written again, so the constructor stores the initial false directly.
    if (m_showframesdata == showframesdata)
        return;
    // Stored before the signal, so a listener that reads the setting gets the new value.
    SettingsStore::write(QStringLiteral("framesdata/showframesdata"), showframesdata);
    m_showframesdata = showframesdata;
    emit showframesdataChanged(showframesdata);
}
