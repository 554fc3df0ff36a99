#include "ravelsynccontroller.h"
#include "sync/serverclock.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include "app/core/transferspeed.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "models/stock/stocksql.h"
#include "sync/gzipframing.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/replydump.h"
#include "sync/carriedchanges.h"
#include "sync/countmovements.h"
#include "sync/fetchedkeys.h"
#include "sync/setaside.h"
#include "sync/syncdatabase.h"
#include "sync/networkaccess.h"
#include "sync/uploadbatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
const QLoggingCategory &debugOutput()
{
    return *QLoggingCategory::defaultCategory();
}
} // namespace

// Every request and reply writes debug lines: their text is built only while
// debug output is on, and is the same text then.
#undef qDebug
#define qDebug(...) qCDebug(debugOutput, __VA_ARGS__)

namespace {

const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";
const char *kCopyAgainNotice = "The last download of the database did not finish: it is downloaded again.";
const char *kDamagedKey = "damagedDatabaseKept";
// Set by a login that named no device (after an address edit) and asked
// for a copy, until a copy is complete.
const char *kNewAddressCopyKey = "newAddressCopyPending";

// Upload order: level 1 first, each level in its order.
const QStringList &uploadLevels()
{
    static const QStringList levels{
        // level 1
        "brands", "categories", "manufacturers", "quantities", "templates", "transponders", "customers",
        "addresses", "productfields", "products_filters", "storegroups", "labels", "productpricegroups",
        "stockcustomreasons",
        // level 2
        "products", "locations", "shipments", "stockchecks", "templatefields", "customeraddresses", "orders",
        "productfieldvalues", "campaigns",
        // level 3
        "areas", "devices", "quantityproducts", "productinstances", "stockcheckareas", "templateproductfields",
        "shipmenthistory", "locationhistory", "locationhistoryproducts", "stockinventory",
        "stockinventorydiscrepancies", "productfieldproducts", "campaignlocations", "templatecampaignfields",
        "products_filters", "storegrouplocations", "productprices", "stocktransfers",
        // level 4
        "stocktransferrequests", "quantitytags", "interactions"};
    return levels;
}

const char *kCheckFurtherNotice = "This stock check was taken further on another device: it shows as the server "
                                  "holds it, and what was changed of it here was not sent.";
const char *kCheckCompletedFirstNotice = "This stock check was completed on another device first: its count stands "
                                        "once, as that device applied it, and what moved here since stays on top.";
const char *kCheckDeletedNotice = "This stock check was deleted on another device: its count was not applied, and "
                                  "the stock shows as the server holds it with what moved since.";

const QStringList &uploadOperations()
{
    static const QStringList names{"syncupload", "createstockcount", "updatescan1", "updatescan2"};
    return names;
}

bool isUploadPathOperation(const QString &op)
{
    static const QStringList names{"syncupload", "createstockcount", "updatescan1", "updatescan2",
                                   "finishscan1", "finishscan2", "updatelocation", "deletescan"};
    return names.contains(op);
}

// An operation whose requests may open an upload on the server.
bool opensUpload(const QString &op)
{
    return isUploadPathOperation(op) || op == QLatin1String("sync");
}

// An operation whose requests the server may take for the follow-up of an
// upload: all but a login and a fresh copy, which download no changes.
bool followsUploads(const QString &op)
{
    return op != QLatin1String("login") && op != QLatin1String("newcopy");
}

bool isDiscrepancyOperation(const QString &op)
{
    return op == QLatin1String("updatediscrepancies") || op == QLatin1String("finishdiscrepancies");
}

bool isEmailOperation(const QString &op)
{
    return op == QLatin1String("emaillocation") || op == QLatin1String("emailstockcount");
}

int ceilDiv(int count, int size)
{
    return size > 0 ? (count + size - 1) / size : count;
}

QJsonValue jsonValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v.toString();
    }
}

// `text` (UTF-8) as a JSON string.
void appendJsonString(QByteArray &out, const QByteArray &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += hex[uchar(c) >> 4];
                out += hex[uchar(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// A column's value as jsonValue() gives it, written as its JSON text.
void appendJsonValue(QByteArray &out, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        out += "\"\"";
        return;
    }
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        out += qIsFinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
        return;
    }
    default:
        appendJsonString(out, v.toString().toUtf8());
    }
}

} // namespace

RavelSyncController::RavelSyncController(QObject *parent)
    : QObject(parent)
    , m_network(NetworkAccess::create(this))
    , m_timeout(new QTimer(this))
    , m_deadline(new QTimer(this))
    , m_synctables(SyncDatabase::uploadTables())
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &RavelSyncController::requestTimedOut);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &RavelSyncController::requestDeadlinePassed);
}

RavelSyncController::~RavelSyncController() = default;

// ---- setters ----

#define RAVEL_PLAIN_SETTER(Name, member, Type)         \
    void RavelSyncController::set##Name(Type value)     \
    {                                                   \
        if (m_##member == value)                        \
            return;                                     \
        m_##member = value;                             \
        emit member##Changed(value);                    \
    }

RAVEL_PLAIN_SETTER(OperationStarted, operationStarted, const QDateTime &)
RAVEL_PLAIN_SETTER(Processing, processing, bool)
RAVEL_PLAIN_SETTER(DownloadMessageCurrent, downloadMessageCurrent, int)
RAVEL_PLAIN_SETTER(DownloadMessageTotal, downloadMessageTotal, int)
RAVEL_PLAIN_SETTER(UploadMessageCurrent, uploadMessageCurrent, int)
RAVEL_PLAIN_SETTER(UploadMessageTotal, uploadMessageTotal, int)
RAVEL_PLAIN_SETTER(RowsPerMessageLimit, rowsPerMessageLimit, int)
RAVEL_PLAIN_SETTER(BytesReceived, bytesReceived, qlonglong)
RAVEL_PLAIN_SETTER(BytesReceivedTotal, bytesReceivedTotal, qlonglong)
RAVEL_PLAIN_SETTER(DownloadSpeed, downloadSpeed, const QString &)
RAVEL_PLAIN_SETTER(BytesSent, bytesSent, qlonglong)
RAVEL_PLAIN_SETTER(BytesSentTotal, bytesSentTotal, qlonglong)
RAVEL_PLAIN_SETTER(UploadSpeed, uploadSpeed, const QString &)
RAVEL_PLAIN_SETTER(Username, username, const QString &)
RAVEL_PLAIN_SETTER(Password, password, const QString &)
RAVEL_PLAIN_SETTER(Location_id, location_id, int)
RAVEL_PLAIN_SETTER(Displayunit, displayunit, bool)
RAVEL_PLAIN_SETTER(OperationStage, operationStage, const QString &)
RAVEL_PLAIN_SETTER(Primaryid, primaryid, int)
RAVEL_PLAIN_SETTER(Exportemail, exportemail, const QString &)
#undef RAVEL_PLAIN_SETTER

void RavelSyncController::setOperation(const QString &value)
{
    if (m_operation == value)
        return;
    const QString old = m_operation;
    if (!old.isEmpty() && value.isEmpty())
        emit operationComplete(old);
    m_operation = value;
    emit operationChanged(value);
}

void RavelSyncController::setUser_id(int value)
{
    if (m_user_id == value)
        return;
    m_user_id = value;
    // Writes from now on are this user's.
    LocalChanges::setAuthor(value);
    emit user_idChanged(value);
    // The report shows the changes of the user logged in, no one else's.
    reloadSetaside();
}

void RavelSyncController::reloadSetaside()
{
    QVariantList list;
    if (m_user_id > 0 && QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen()) {
        for (const SetAside::Row &row : SetAside::rows(m_user_id))
            list << QVariantMap{{QStringLiteral("table"), row.table},
                                {QStringLiteral("key"), row.key},
                                {QStringLiteral("reason"), row.reason}};
    }
    if (list == m_setaside)
        return;
    m_setaside = list;
    emit setasideChanged();
}

QString RavelSyncController::setAsideRefused()
{
    QString error;
    if (!m_upload.begin(m_uploader, &error)) {
        fail(QStringLiteral("Database Error: %1").arg(error));
        return QString();
    }
    m_uploadCeiling = m_upload.ceiling();
    return m_upload.setAsideNotice();
}

bool RavelSyncController::setAsideUntold()
{
    // Changes set aside that the user has not heard of yet.
    reloadSetaside();
    bool untold = false;
    for (const QVariant &v : qAsConst(m_setaside)) {
        const QVariantMap row = v.toMap();
        const QString id = QStringLiteral("%1|%2|%3").arg(m_user_id).arg(row.value(QStringLiteral("table")).toString())
                               .arg(row.value(QStringLiteral("key")).toLongLong());
        if (!m_setasideTold.contains(id)) {
            m_setasideTold.insert(id);
            untold = true;
        }
    }
    return untold;
}

void RavelSyncController::reportSetAside(const UploadBatch &batch, const QString &also)
{
    const QString notice = batch.setAsideNotice();
    QStringList parts;
    if (!notice.isEmpty())
        parts << notice;
    if (!parts.isEmpty() && !also.isEmpty())
        parts << also;
    noticeUpload(parts);
    if (setAsideUntold())
        emit setasideReported();
}

void RavelSyncController::noticeUpload(const QStringList &parts)
{
    // A notice of changes set aside earlier gives way to this upload's.
    if (!parts.isEmpty() || UploadBatch::isSetAsideNotice(m_noticemsg))
        setNoticemsg(parts.join(QLatin1Char(' ')));
}

QString RavelSyncController::giveUp(const QString &table, qlonglong key)
{
    if (m_processing)
        return QStringLiteral("A synchronisation is running. Wait for it to end.");
    QString error;
    const bool done = SetAside::giveUp(m_user_id, table, key, &error);
    reloadSetaside();
    return done ? QString() : error;
}

void RavelSyncController::postNotice(const QString &text)
{
    if (text.isEmpty() || m_notices.contains(text))
        return;
    m_notices << text;
    emit noticesChanged();
}

void RavelSyncController::dismissNotice(int index)
{
    if (index < 0 && !m_notices.isEmpty())
        m_notices.clear();
    else if (index >= 0 && index < m_notices.size())
        m_notices.removeAt(index);
    else
        return;
    emit noticesChanged();
}

void RavelSyncController::setNoticemsg(const QString &value)
{
    if (m_noticemsg == value)
        return;
    m_noticemsg = value;
    emit noticemsgChanged(value);
}

bool RavelSyncController::copyPending()
{
    return SettingsStore::read(QStringLiteral("cleanCopyPending")).toBool();
}

bool RavelSyncController::setCopyPending(bool pending, QString *error)
{
    SettingsStore store;
    if (pending) {
        store.setValue(QStringLiteral("cleanCopyPending"), true);
    } else {
        store.remove(QStringLiteral("cleanCopyPending"));
        store.remove(QLatin1String(kDamagedKey));
        store.remove(QLatin1String(kNewAddressCopyKey));
    }
    if (store.sync())
        return true;
    if (error)
        *error = QStringLiteral("the settings file %1 could not be written").arg(store.fileName());
    return false;
}

bool RavelSyncController::markCopyPending(QString *error)
{
    if (setCopyPending(true, error))
        return true;
    if (error)
        *error = QStringLiteral("the copy could not be marked as begun, so nothing was wiped: ") + *error;
    return false;
}

void RavelSyncController::setDamagedKept(const QString &path)
{
    SettingsStore store;
    store.setValue(QStringLiteral("cleanCopyPending"), true);
    store.setValue(QLatin1String(kDamagedKey), path);
    store.sync();
}

QString RavelSyncController::damagedKept()
{
    return SettingsStore::read(QLatin1String(kDamagedKey)).toString();
}

void RavelSyncController::setErrormsg(const QString &value)
{
    qDebug() << "RavelSyncController::setErrormsg: " << value;
    if (m_errormsg == value)
        return;
    m_errormsg = value;
    emit errormsgChanged(value);
}

void RavelSyncController::setDevice_id(int value)
{
    qDebug() << "RavelSyncController::setDevice_id: " << value;
    if (m_device_id == value)
        return;
    m_device_id = value;
    emit device_idChanged(value);
}

void RavelSyncController::setProcessingmessage(const QString &value)
{
    qDebug() << "RavelSyncController::setProcessingmessage: " << value;
    if (m_processingmessage == value)
        return;
    m_processingmessage = value;
    emit processingmessageChanged(value);
}

void RavelSyncController::setExportfilter(const QString &value)
{
    qDebug() << "setExportfilter(" << value << ")";
    if (m_exportfilter == value)
        return;
    m_exportfilter = value;
    emit exportfilterChanged(value);
    qDebug() << "m_exportfilter => " << m_exportfilter;
}

// ---- operations ----

void RavelSyncController::performOperation(const QString &operation)
{
    performOperation(operation, 0);
}

void RavelSyncController::performOperation(const QString &operation, int primaryid)
{
    qDebug() << "RavelSyncController::performOperation: " << operation << "primaryid: " << primaryid;
    // An operation of a session that has ended, still waiting to send its
    // first request, gives way: nothing of it has left.
    if (m_processing && m_firstRequestWaits && !m_reply && m_operationEpoch != SessionState::epoch())
        abandonWaitingStart();
    if (m_processing) {
        qDebug() << "already performing sync, don't start again";
        return;
    }
    // A clean copy's indexes are still being built: the operation starts
    // once they are, unless its session has ended meanwhile.
    if (SyncDatabase::settling()) {
        const quint64 epoch = SessionState::epoch();
        SyncDatabase::afterSettle(this, [this, operation, primaryid, epoch] {
            if (operation == QLatin1String("login") || SessionState::epoch() == epoch)
                performOperation(operation, primaryid);
        });
        return;
    }

    // A new operation starts with a clean slate: nothing inherited from an
    // upload that ended early.
    m_failed = false;
    m_answerLost = false;
    m_rowsCounted = false;
    m_uploadComplete = false;
    m_lastRequestWasPage = false;
    m_unconfirmedPages = 0;
    m_uploadedRowsDeleted = false;
    m_getsyncSent = false;
    m_pagesAhead = 0;
    m_upload.clear();
    m_heldRows.clear();
    m_heldInteractionProducts = HeldRows();
    m_tablesArrived.clear();
    m_uploadCeiling = 0;
    m_pageCursor.clear();
    m_pageLastKey.clear();
    m_nextPage = PageRead();
    m_nextPageDue = false;
    m_nextJson.clear();
    m_nextBody.clear();
    m_uploader = m_user_id;
    m_uploadAfterDownload.clear();
    m_operationDownloaded = false;
    m_uploadBuiltOn.clear();
    m_stepsAfterDownload.clear();
    m_pendingdata.clear();
    m_sync_id = 0;
    m_rowsHeldBack = false;
    LocalChanges::takeHeldBack();

    m_operationEpoch = SessionState::epoch();
    setProcessing(true);
    setProcessingmessage(QStringLiteral("Establishing Connection With Server"));
    setOperation(operation);
    setOperationStarted(ServerClock::operationStart());
    // New rows go up in an operation of a later second than the last
    // synchronisation; in the rare case of the same second, the first
    // request waits for it to pass, and the operation starts then.
    m_firstRequestWaits = (msUntilSecondAfter(SessionState::lastSynced()) > 0
                           && (uploadOperations().contains(operation) || operation == QLatin1String("sync"))
                           && !copyPending() && unsentCount() != 0)
                          || (msUntilAfterUploadSecond(m_device_id) > 0 && followsUploads(operation));
    if (!m_firstRequestWaits && opensUpload(operation))
        noteUploadSecond(m_device_id, m_operationStarted);
    setPrimaryid(primaryid);
    noteCheck(primaryid);
    m_checkTakenFurther = false;
    m_furtherChecks.clear();
    // What an earlier operation told of a check taken further is not this one's.
    dropCheckTakenFurtherNotice();
    m_discrepancyStaleDue = false;
    m_deleteGivenUp = false;
    m_checkStepRefused = false;
    m_ownCompletionRefused = false;
    m_heldRefusal.clear();
    m_ownCopySteps.clear();
    m_refusedOwnCopies.clear();
    m_ownCopiesWait = false;
    m_heldCopyAsked = false;
    m_discrepancyPageRefused = false;
    m_copyAsked = false;
    m_seenBeforeStep = -1;
    m_askedBefore.clear();
    m_stepAsked = 0;
    m_putBackUpload = false;
    m_sentNew.clear();
    m_discrepancyProductsSent.clear();
    m_discrepancyPageCheck = 0;
    m_discrepancyPageAfter = 0;
    // What was left out until the last synchronisation moved on goes now.
    LocalChanges::releaseSentKeys(SessionState::lastSynced());
    // Whether the check's count reached the location here before anything
    // of this operation came (applied here, or a copy met already).
    m_checkAppliedBefore = false;
    if (primaryid > 0 && !CountMovements::countReached(primaryid, &m_checkAppliedBefore))
        m_checkAppliedBefore = false;

    if (operation == QLatin1String("login")) {
        m_loginDeviceId = m_device_id;
        setNoticemsg(QString());
        // A new session hears of the changes set aside again.
        m_setasideTold.clear();
    }

    static const QStringList untouched{"login", "newcopy", "mergescans", "emaillocation", "emailstockcount"};
    if (!untouched.contains(operation)) {
        // Half a copy is no database to send from or to work on.
        if (copyPending()) {
            refuseOperation(QStringLiteral("Database Error: the last download of the database did not finish. "
                                           "Log in again to download it again."));
            return;
        }
    }
    // A database from before the record of local changes gets one, holding
    // what the earlier rule counted as unsent.
    if (operation != QLatin1String("newcopy") && !copyPending() && !LocalChanges::active())
        LocalChanges::ensure(SessionState::lastSynced());
    if (operation != QLatin1String("login") && !copyPending())
        noteUnnotedChecks();

    const QString id = QString::number(primaryid);
    QString path;
    if (operation == QLatin1String("newcopy"))
        path = QStringLiteral("syncapi/getschema");
    else if (operation == QLatin1String("sync"))
        path = QStringLiteral("syncapi/sync/start");
    else if (operation == QLatin1String("mergescans"))
        path = QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id);
    else if (isDiscrepancyOperation(operation))
        path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id);
    else if (isUploadPathOperation(operation))
        path = QStringLiteral("syncapi/syncupload");
    else if (operation == QLatin1String("login"))
        path = QStringLiteral("syncapi/login");
    else if (operation == QLatin1String("emaillocation"))
        path = QStringLiteral("syncapi/location/%1/email").arg(id);
    else if (operation == QLatin1String("emailstockcount"))
        path = QStringLiteral("syncapi/stockcount/%1/email").arg(id);

    if (isUploadPathOperation(operation) || isDiscrepancyOperation(operation)) {
        setOperationStage(QStringLiteral("upload"));
        setProcessingmessage(QStringLiteral("Uploading Data To Server"));
    }

    if (isDiscrepancyOperation(operation)) {
        qDebug() << "primaryid: " << primaryid;
        const int pageSize = discrepancyPageSize();
        QSqlQuery q(QSqlDatabase::database());
        q.prepare(QStringLiteral("SELECT COUNT(DISTINCT product_id) FROM stockinventorydiscrepancies "
                                 "WHERE stockinventory_id=:stockinventory_id"));
        q.bindValue(QStringLiteral(":stockinventory_id"), primaryid);
        if (!q.exec() || !q.next()) {
            qDebug() << "updatediscrepancies ERROR (no quantityproducts rowcount)" << q.lastError().text();
        } else {
            const int count = q.value(0).toInt();
            if (count > 0) {
                m_pendingdata.insert(QStringLiteral("stockinventorydiscrepancies"), Pending{0, count});
                setUploadMessageTotal(m_uploadMessageTotal + ceilDiv(count, pageSize));
            }
        }
        qDebug() << "m_pendingdata: " << m_pendingdata.keys();
    }

    // Unsent changes go up over the server's latest rows: those come down
    // first, so that the columns not changed here take the server's values
    // before the rows are read for the upload.
    // So does, before an Update Location, what moved at the location: the
    // server's copy of the count erases it, and it goes on top again. And
    // before a discrepancy page's completion, an unsent action of this
    // device's that changed a record's state once (a tag's sale): it meets
    // what the server holds (the tag left in a shipment) before the copy.
    // So do, before a discrepancy page, the server's stage of its check:
    // reasons set at a stage the server has passed stay here.
    // A delete as well: one made at a stage the server has passed is not asked for.
    if ((isDiscrepancyOperation(operation) || operation == QLatin1String("deletescan")) && !m_copyAfterUpload
        && changedAtNotedStage(primaryid))
        m_discrepancyStaleDue = true;
    if (((uploadOperations().contains(operation) && unsentCount() != 0) || operation == QLatin1String("updatelocation")
         || (operation == QLatin1String("finishdiscrepancies") && OnceActions::waiting(m_user_id))
         || m_discrepancyStaleDue)
        && !m_copyAfterUpload) {
        m_uploadAfterDownload = serverUrl(path);
        append(serverUrl(QStringLiteral("syncapi/getsync")));
        return;
    }
    append(serverUrl(path));
}

namespace {

// The server's address `base` (setting "ravelurl") with `path` after it.
QUrl urlAt(const QString &base, const QString &path)
{
    return QUrl(base + path, QUrl::TolerantMode);
}

} // namespace

QUrl RavelSyncController::serverUrl(const QString &path) const
{
    return urlAt(SettingsStore::read(QStringLiteral("ravelurl")).toString(), path);
}

void RavelSyncController::append(const QUrl &url)
{
    append(QVector<QUrl>{url});
}

// Queues `urls` in order; the total moves once, however many they are.
void RavelSyncController::append(const QVector<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    if (m_downloadQueue.isEmpty() && !m_singleShotPending) {
        m_singleShotPending = true;
        QTimer::singleShot(0, this, &RavelSyncController::singleshotNextDownload);
    }
    for (const QUrl &url : urls) {
        qDebug() << "RavelSyncController::append QUrl" << LogSafe::redacted(url);
        m_downloadQueue.append(url);
    }
    setDownloadMessageTotal(m_downloadMessageTotal + urls.size());
}

void RavelSyncController::refuseOperation(const QString &message)
{
    fail(message);
    // The empty queue ends the operation on the next turn.
    m_singleShotPending = true;
    QTimer::singleShot(0, this, &RavelSyncController::singleshotNextDownload);
}

void RavelSyncController::fail(const QString &message)
{
    halt();
    setErrormsg(message);
}

void RavelSyncController::halt()
{
    m_failed = true;
    // A page waiting for the e-mail's outcome hears of every failure.
    if (isEmailOperation(m_operation))
        emit emailFailed();
    // The rest of a chain builds on the step that failed: the operation ends.
    if (!m_downloadQueue.isEmpty()) {
        qDebug() << "RavelSyncController: dropping" << m_downloadQueue.size() << "queued requests after an error";
        m_downloadQueue.clear();
    }
    // Uploaded rows already deleted here are replaced only by the server's
    // copies: that download still runs, though the operation has failed.
    if (m_uploadedRowsDeleted && !m_getsyncSent && !m_copyAfterUpload) {
        qDebug() << "RavelSyncController: fetching the server's copies of the uploaded rows";
        append(serverUrl(QStringLiteral("syncapi/getsync")));
    }
}

bool RavelSyncController::isGetsync(const QUrl &url)
{
    return url.path().endsWith(QLatin1String("syncapi/getsync"));
}

int RavelSyncController::msUntilSecondAfter(const QString &lastSynced)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(RavelClock::storedNowMs(), Qt::UTC);
    if (now.toString(QLatin1String(kTimeFormat)) != lastSynced)
        return 0;
    return int(1000 - now.toMSecsSinceEpoch() % 1000) + 1;
}

namespace {
// By device id: the second of its last operation that may have opened an upload.
QHash<int, QString> &uploadSeconds()
{
    static QHash<int, QString> seconds;
    return seconds;
}
} // namespace

void RavelSyncController::noteUploadSecond(int device, const QDateTime &started)
{
    uploadSeconds().insert(device, started.toUTC().toString(QLatin1String(kTimeFormat)));
}

int RavelSyncController::msUntilAfterUploadSecond(int device)
{
    const auto second = uploadSeconds().constFind(device);
    return second == uploadSeconds().constEnd() ? 0 : msUntilSecondAfter(*second);
}

void RavelSyncController::singleshotNextDownload()
{
    qDebug() << "RavelSyncController::singleshotNextDownload called";
    if (m_firstRequestWaits) {
        if (m_operationEpoch != SessionState::epoch()) {
            qDebug() << "RavelSyncController: the session ended while the operation waited; nothing sent";
            abandonWaitingStart();
            return;
        }
        if (const int wait = qMax(msUntilSecondAfter(SessionState::lastSynced()), msUntilAfterUploadSecond(m_device_id))) {
            const quint64 wait_id = m_waitId;
            QTimer::singleShot(wait, Qt::PreciseTimer, this, [this, wait_id] {
                if (wait_id == m_waitId)
                    singleshotNextDownload();
            });
            return;
        }
        m_firstRequestWaits = false;
        // The put-back keeps its operation's time: the server keys what the
        // operation's download showed this device by it.
        if (!m_putBackUpload)
            setOperationStarted(ServerClock::operationStart());
        if (opensUpload(m_operation) || m_putBackUpload)
            noteUploadSecond(m_device_id, m_putBackUpload ? ServerClock::operationStart() : m_operationStarted);
    }
    m_singleShotPending = false;
    startNextDownload();
}

// Ends the operation waiting to send its first request, with nothing sent.
void RavelSyncController::abandonWaitingStart()
{
    ++m_waitId; // the wait's timer goes unheard
    m_firstRequestWaits = false;
    m_singleShotPending = false;
    m_downloadQueue.clear();
    m_uploadAfterDownload.clear();
    m_copyAfterUpload = false;
    m_failed = true;
    endOperation();
}

void RavelSyncController::downloadfinishedNextDownload()
{
    qDebug() << "RavelSyncController::downloadfinishedNextDownload called";
    startNextDownload();
}

void RavelSyncController::endOperation()
{
    qDebug("%d/%d files downloaded successfully", m_downloadMessageCurrent, m_downloadMessageTotal);
    qDebug() << "operation complete: " << m_operation;
    writeAnswered();
    // Rows marked for a page that did not go are new rows again.
    QString ahead;
    if (!m_upload.dropAhead(&ahead))
        qWarning() << "RavelSyncController: rows marked for a page that did not go stay marked:" << ahead;
    restoreHeldRows();

    // A download that was to lead to the upload did not: nothing went up.
    if (!m_uploadAfterDownload.isEmpty()) {
        m_uploadAfterDownload.clear();
        if (!m_failed) {
            m_failed = true;
            setErrormsg(QStringLiteral("Upload Error: the server's changes did not arrive, so nothing was sent"));
        }
    }

    // An upload whose answer was lost may have been stored in part: its
    // rows stay as they are, to be sent again and stored once by the next
    // login's upload, before anything is wiped.
    if (m_copyAfterUpload && m_answerLost && !m_uploadComplete) {
        m_copyAfterUpload = false;
        qWarning() << "RavelSyncController: the upload before the clean copy lost an answer; no copy made";
        setErrormsg(m_errormsg + QStringLiteral(". The changes not yet sent stay on this device: log in again to "
                                                "send them before the fresh copy."));
    }
    if (m_copyAfterUpload) {
        // The login's clean copy follows the upload of this device's rows.
        m_copyAfterUpload = false;
        qDebug() << "RavelSyncController: unsent rows uploaded before the clean copy:" << (!m_failed && m_uploadComplete);
        setProcessing(false);
        performOperation(QStringLiteral("newcopy"), 0);
        return;
    }

    // The tables are analysed once the pages are in, and a clean copy's
    // relaxed sync ends here, before anything counts the copy as done. The
    // server's schema may lack the indexes the program's queries need. A
    // clean copy's indexes are built off the interface thread; the
    // operation ends once they are.
    // With them, a copy whose schema came gets the record of local changes,
    // which the server's schema never carries.
    const bool copy = m_operation == QLatin1String("newcopy");
    if (copy)
        setProcessingmessage(QStringLiteral("Preparing the Database"));
    const bool record = copy && m_schemaCopied && !m_failed;
    SyncDatabase::settleInBackground(copy, record, this, [this](bool settled, const QString &settleError) {
        if (!settled && !m_failed) {
            m_failed = true;
            setErrormsg(QStringLiteral("Database Error: ") + settleError);
        }
        endSettledOperation();
    });
}

void RavelSyncController::endSettledOperation()
{
    m_rowsHeldBack = LocalChanges::takeHeldBack();
    settleRefusedOwnCopies();
    if (m_discrepancyPageRefused) {
        QString error;
        bool given = false;
        if (!giveUpStaleScans(&given, &error, &m_furtherChecks)) {
            m_failed = true;
            setErrormsg(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        } else if (given && !(m_ownCompletionRefused && completedFromHere())) {
            m_checkTakenFurther = true;
        }
    }
    // A step the server refused for a check it holds further on, or a scan
    // kept back for one: the check is as the server holds it, and the user
    // hears why nothing of it went.
    // A completion done already whose result the download shows as this
    // user's at this check: the step had gone through, its answer lost.
    // A completion refused as another device's came first, the download in
    // and nothing else failed: told as that device's completion.
    const bool otherCompletion = m_ownCompletionRefused && !m_answerLost && m_errormsg.isEmpty()
                                 && m_heldRefusal.contains(QLatin1String(" was taken further on another device: "));
    if (m_ownCompletionRefused && !m_checkTakenFurther && completedFromHere()) {
        qDebug() << "RavelSyncController: stock check" << m_primaryid << "was completed by this user's earlier request";
        m_failed = false;
        setErrormsg(QString());
        if (isCheckTakenFurtherNotice(m_noticemsg))
            setNoticemsg(QString());
    } else if (m_checkTakenFurther || otherCompletion || (m_checkStepRefused && checkPassedHere())) {
        if ((m_checkStepRefused && !m_answerLost) || otherCompletion)
            m_failed = false;
        // Another device's copy, shown by the download: that device puts
        // back what moved after the scan, this one waits for no copy.
        QString error;
        if (m_ownCompletionRefused && (otherCompletion || checkPassedHere())
            && !CountMovements::forgoPutBack(m_primaryid, &error)) {
            m_failed = true;
            setErrormsg(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + error);
        }
        // The operation's own check, refused its step, or the checks met.
        if ((otherCompletion || m_checkStepRefused || m_furtherChecks.isEmpty()) && m_primaryid > 0
            && !m_furtherChecks.contains(m_primaryid))
            m_furtherChecks.prepend(m_primaryid);
        const QString notice = checkTakenFurtherNotice(m_furtherChecks);
        setNoticemsg(notice);
        postNotice(notice);
    } else if (isCheckTakenFurtherNotice(m_noticemsg)) {
        setNoticemsg(QString());
    }
    // A completion's refusal held for the download: the step was not this
    // user's, done already, so the user hears it (unless a failure since
    // says more).
    if (m_failed && !m_heldRefusal.isEmpty() && m_errormsg.isEmpty())
        setErrormsg(m_heldRefusal);
    m_heldRefusal.clear();
    // A copy met where the queue did not run out goes on top here; what it
    // writes goes up with the next sync.
    putBackAfterCopy(false);
    const bool succeeded = !m_failed;

    const bool untold = setAsideUntold();
    // What another device did first was taken back: the user hears it once.
    const QStringList once = OnceActions::takeNotices();
    if (!m_onceNotice.isEmpty() && m_noticemsg == m_onceNotice)
        setNoticemsg(QString());
    m_onceNotice = once.join(QLatin1Char(' '));
    for (const QString &text : once)
        postNotice(text);
    if (!m_onceNotice.isEmpty())
        setNoticemsg(m_noticemsg.isEmpty() ? m_onceNotice : m_noticemsg + QLatin1Char(' ') + m_onceNotice);
    if (m_lastOperationSucceeded != succeeded) {
        m_lastOperationSucceeded = succeeded;
        emit lastOperationSucceededChanged(succeeded);
    }

    static const QStringList others{"createstock", "updatescan1", "updatescan2", "updatediscrepancies",
                                    "finishscan1", "finishscan2", "finishdiscrepancies", "syncupload",
                                    "createstockcount", "updatelocation", "deletescan"};
    if (m_operation == QLatin1String("newcopy")) {
        if (m_schemaCopied && succeeded) {
            QString error;
            QString carried;
            if (CarriedChanges::restore(m_device_id, &error, nullptr, &carried)) {
                // The copy is complete: the database is ready. Server rows
                // a carried change kept out come again with the next download.
                setCopyPending(false);
                if (LocalChanges::takeHeldBack())
                    m_rowsHeldBack = true;
                reloadSetaside();
                if (m_noticemsg.startsWith(QLatin1String(kCopyAgainNotice)))
                    setNoticemsg(QString());
                if (!carried.isEmpty())
                    setNoticemsg(carried);
            } else {
                m_failed = true;
                m_lastOperationSucceeded = false;
                emit lastOperationSucceededChanged(false);
                setErrormsg(QStringLiteral("Database Error: ") + error);
            }
        }
        m_schemaCopied = false;
    }
    // An operation that succeeds ends what an earlier failure said.
    if (!m_failed)
        setErrormsg(QString());
    if (m_operation == QLatin1String("newcopy") && m_downloadMessageTotal > 1) {
        qDebug() << "calling databaseDownloadComplete (newcopy)";
        emit databaseDownloadComplete();
    } else if (others.contains(m_operation)) {
        qDebug() << "calling databaseDownloadComplete (other)";
        emit databaseDownloadComplete();
    }

    setBytesReceived(0);
    setBytesReceivedTotal(0);
    setBytesSent(0);
    setBytesSentTotal(0);
    setDownloadMessageCurrent(0);
    setDownloadMessageTotal(0);
    setUploadMessageCurrent(0);
    setUploadMessageTotal(0);
    setProcessing(false);
    setProcessingmessage(QString());
    setOperation(QString());
    setOperationStage(QString());
    if (untold)
        emit setasideReported();
}

// ---- requests ----

int RavelSyncController::uploadPageSize() const
{
    return qBound(100, m_rowsPerMessageLimit, 1000);
}

int RavelSyncController::discrepancyPageSize() const
{
    return int(std::ceil(0.2 * uploadPageSize()));
}

QJsonObject RavelSyncController::commonKeys() const
{
    QJsonObject o;
    o.insert(QStringLiteral("username"), m_username);
    o.insert(QStringLiteral("password"), m_password);
    o.insert(QStringLiteral("device_id"), m_device_id);
    o.insert(QStringLiteral("app_version"), QStringLiteral(RAVEL_VERSION));
    o.insert(QStringLiteral("app_build"), QStringLiteral(RAVEL_BUILD_NUMBER));
    o.insert(QStringLiteral("app_platform"), QStringLiteral("windows"));
    o.insert(QStringLiteral("displayunit"), m_displayunit);
    return o;
}

// The keys every message of the operation starts with.
QJsonObject RavelSyncController::messageBase() const
{
    QJsonObject message = commonKeys();
    qDebug() << "jsonmessage: " << LogSafe::redacted(message);
    message.insert(QStringLiteral("lastsyncdate"), SessionState::lastSynced());
    message.insert(QStringLiteral("thissyncdate"), m_operationStarted.toUTC().toString(QLatin1String(kTimeFormat)));
    return message;
}

// The indented text of `message`, with the page of `table` (JSON text,
// null when none) as its "syncdata".
QByteArray RavelSyncController::messageText(const QJsonObject &message, const QString &table, const QByteArray &rows)
{
    QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Indented);
    if (rows.isNull())
        return json;
    // The page's rows go in as written: "syncdata" last, at the
    // indentation of the rest.
    if (json.endsWith("\n}\n")) {
        json.chop(3);
        json.reserve(json.size() + table.size() + rows.size() + 64);
        json += ",\n    \"syncdata\": {\n        ";
        appendJsonString(json, table.toUtf8());
        json += ": ";
        json += rows;
        json += "\n    }\n}\n";
        return json;
    }
    QJsonObject whole = message;
    QJsonObject syncdata;
    syncdata.insert(table, QJsonDocument::fromJson(rows).array());
    whole.insert(QStringLiteral("syncdata"), syncdata);
    return QJsonDocument(whole).toJson(QJsonDocument::Indented);
}

void RavelSyncController::startNextDownload()
{
    qDebug() << "RavelSyncController::startNextDownload called," << m_downloadQueue.size() << "requests queued";

    if (m_reply) // one request in flight at a time
        return;
    if (m_downloadQueue.isEmpty()) {
        if (putBackAfterCopy(true))
            return;
        endOperation();
        return;
    }

    const QUrl url = followedCheckUrl(m_downloadQueue.takeFirst());
    const QString text = url.toString();
    if (m_discrepancyStaleDue && m_operation == QLatin1String("deletescan")
        && text.endsWith(QLatin1String("syncapi/syncupload"))) {
        m_discrepancyStaleDue = false;
        const bool deleted = checkDeletedHere();
        discrepanciesStillDue();
        m_deleteGivenUp = deleted && !checkDeletedHere();
    }
    if (m_discrepancyStaleDue && isDiscrepancyOperation(m_operation) && text.contains(QLatin1String("syncapi/stockcount"))) {
        m_discrepancyStaleDue = false;
        if (!discrepanciesStillDue()) {
            // Nothing of the check's reasons goes: the operation ends with
            // the download that showed the check taken further.
            m_downloadQueue.clear();
            m_pendingdata.clear();
            endOperation();
            return;
        }
    }
    if (isGetsync(url) && m_uploadAfterDownload.isEmpty())
        m_getsyncSent = true;
    QJsonObject message = messageBase();

    m_lastRequestWasPage = false;
    // What a request carries is made here; should making it fail, nothing
    // of it leaves the device.
    const bool failedBefore = m_failed;
    m_upload.startMessage();
    if (m_operation == QLatin1String("sync")) {
        // Only the first message's rows are taken; later ones repeat them.
        message.insert(QStringLiteral("syncdata"), changedRows(text.endsWith(QLatin1String("syncapi/sync/start"))));
    } else if (isDiscrepancyOperation(m_operation) && !m_putBackUpload) {
        if (text.contains(QLatin1String("syncapi/stockcount")))
            addDiscrepancyPage(message, url);
    } else if (uploadOperations().contains(m_operation) || m_putBackUpload) {
        qDebug() << "RavelSyncController::startNextDownload operation: syncupload";
        if (text.endsWith(QLatin1String("syncapi/syncupload"))) {
            // The download before may have moved the check aside from a
            // server row: its key follows while its row is here.
            followCheck();
            setOperationStage(QStringLiteral("upload"));
            addRowCount(message);
            m_uploadBuiltOn = uploadBuiltOn(message.value(QLatin1String("thissyncdate")).toString());
        } else if (text.contains(QLatin1String("syncapi/syncupload/"))) {
            addUploadPage(message, url);
            namesBuiltOn(message);
        }
    } else if (m_operation == QLatin1String("login")) {
        qDebug() << "RavelSyncController::startNextDownload operation: login";
        if (text.endsWith(QLatin1String("syncapi/login")))
            message.insert(QStringLiteral("schema"), getSchema());
    } else if (isEmailOperation(m_operation)) {
        qDebug() << "RavelSyncController::startNextDownload operation: email: " << m_exportemail
                 << " filter: " << m_exportfilter;
        message.insert(QStringLiteral("email"), m_exportemail);
        message.insert(QStringLiteral("filter"), m_exportfilter);
    }

    // The rows leave with the request: marked before it goes, so that no
    // kill after its bytes left finds them unmarked. A request that reached
    // no server gives them back.
    QString marking;
    if (!(m_failed && !failedBefore) && !m_upload.left(&marking))
        fail(QStringLiteral("Database Error: the rows sent could not be marked: ") + marking);
    if (m_failed && !failedBefore) {
        qDebug() << "RavelSyncController: the request was not sent, its preparation failed:"
                 << LogSafe::redacted(url);
        m_pageText.clear();
        m_nextJson.clear();
        m_nextBody.clear();
        m_lastRequestWasPage = false;
        // The queue goes on with what the failure left in it (a download
        // of uploaded rows the server named), else the operation ends.
        if (!m_singleShotPending) {
            m_singleShotPending = true;
            QTimer::singleShot(0, this, &RavelSyncController::singleshotNextDownload);
        }
        return;
    }
    const QByteArray json = messageText(message, m_pageTable, std::exchange(m_pageText, QByteArray()));
    // The next page's message was made and packed while the server took the
    // page before it: packed again only when it came out otherwise.
    const QByteArray body = !m_nextBody.isNull() && json == m_nextJson ? m_nextBody : GzipFraming::gzipCompress(json);
    m_nextJson.clear();
    m_nextBody.clear();
    qDebug().noquote() << "OUTGOING MESSAGE: "
                       << QString::fromUtf8(QJsonDocument(LogSafe::redacted(QJsonDocument::fromJson(json).object()))
                                                .toJson(QJsonDocument::Indented));

    // This device's copy step of a completion made here: the completed
    // stage the server then holds is of its own asking.
    if (QString noteError; !noteOwnCompletionStep(url, &noteError)) {
        fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + noteError);
        if (!m_singleShotPending) {
            m_singleShotPending = true;
            QTimer::singleShot(0, this, &RavelSyncController::singleshotNextDownload);
        }
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Content-Encoding", "gzip");
    GzipFraming::acceptGzip(request);
    m_timedOut = false;
    m_cut = Cut::None;
    m_replyUrl = url;
    m_reply = m_network->post(request, body);
    ServerClock::sent(m_reply);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &RavelSyncController::uploadProgress);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &RavelSyncController::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &RavelSyncController::downloadFinished);
    setDownloadMessageCurrent(m_downloadMessageCurrent + 1);
    qDebug("Downloading %s...\n", qPrintable(LogSafe::redacted(url)));
    m_requestClock.start();
    m_timeout->start(m_requestTimeout);
    m_deadline->start(m_requestDeadline);
    writeAnswered();
}

// What the pages of the upload starting now name as their last
// synchronisation (UploadBatch::builtOn): the download of this operation,
// whose message time is `operation`, when one came first. The upload's
// first request names the last synchronisation itself, which the server
// holds the upload's pages to. Not without a device id (the server tells
// such a device's messages by their times).
QString RavelSyncController::uploadBuiltOn(const QString &operation) const
{
    const QString last = SessionState::lastSynced();
    if (!m_operationDownloaded || m_device_id <= 0)
        return last;
    return UploadBatch::builtOn(last, operation);
}

// An upload page's rows were read after the download it names, as the
// server judges them by.
void RavelSyncController::namesBuiltOn(QJsonObject &message) const
{
    if (!m_uploadBuiltOn.isEmpty())
        message.insert(QStringLiteral("lastsyncdate"), m_uploadBuiltOn);
}

// The rows the last answers counted, written while the server takes the
// request that followed, or as the operation ends.
void RavelSyncController::writeAnswered()
{
    QString error;
    if (!m_upload.writeAnswered(&error))
        qWarning() << "RavelSyncController: the answered rows could not be recorded:" << error;
}

void RavelSyncController::requestDeadlinePassed()
{
    if (!m_reply)
        return;
    qDebug() << "RavelSyncController: the answer did not end within" << m_requestDeadline << "ms, aborting"
             << LogSafe::redacted(m_replyUrl);
    m_cut = Cut::Deadline;
    m_reply->abort();
}

void RavelSyncController::requestTimedOut()
{
    if (!m_reply)
        return;
    qDebug() << "RavelSyncController: no answer within" << m_requestTimeout << "ms, aborting"
             << LogSafe::redacted(m_replyUrl);
    m_timedOut = true;
    m_reply->abort();
}

QJsonArray RavelSyncController::selectRows(const QString &sql, const QVariantList &values, bool *ok)
{
    QJsonArray rows;
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    bool good = q.prepare(sql);
    if (good) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        good = q.exec();
    }
    if (!good) {
        qDebug() << "RavelSyncController: query failed" << sql << q.lastError().text();
        if (ok)
            *ok = false;
        return rows;
    }
    const QSqlRecord record = q.record();
    const int n = record.count();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << record.fieldName(i);
    while (q.next()) {
        QJsonObject row;
        for (int i = 0; i < n; ++i)
            row.insert(names.at(i), jsonValue(q.value(i)));
        rows.append(row);
    }
    return rows;
}

QJsonObject RavelSyncController::changedRows(bool taken)
{
    // The first message's rows are the ones taken; later ones repeat them.
    if (taken) {
        m_uploader = m_user_id;
        const QString setAside = setAsideRefused();
        noticeUpload(setAside.isEmpty() ? QStringList() : QStringList{setAside});
    }
    QJsonObject syncdata;
    bool ok = true;
    for (const QString &table : qAsConst(m_synctables)) {
        if (SyncDatabase::columns(table).isEmpty()) {
            syncdata.insert(table, QJsonArray());
            continue;
        }
        syncdata.insert(table, unsentRows(table, std::numeric_limits<qint64>::min(), -1, taken, &ok));
    }
    // Every changed row is in this message.
    m_rowsCounted = ok;
    if (!ok)
        fail(QStringLiteral("Database Error: the local changes could not be read"));
    return syncdata;
}

void RavelSyncController::addRowCount(QJsonObject &message)
{
    setProcessingmessage(QStringLiteral("Uploading Data To Server"));
    qDebug() << "url.toString().endsWith(syncapi/syncupload)";
    m_pendingdata.clear();
    m_pageCursor.clear();
    m_pageLastKey.clear();
    m_nextPage = PageRead();
    m_nextPageDue = false;
    m_nextJson.clear();
    m_nextBody.clear();
    // The upload carries the changes recorded up to now, of this user.
    m_uploader = m_user_id;
    // A scan of a check another device took further stays here.
    takeCheckAsServerHolds();
    // A count applied here by a completion whose finish never ran goes to
    // the server by the check's copy step, which the server refuses for a
    // check completed elsewhere meanwhile: the location's counts and
    // history wait for its outcome (not sent as this device's own entry).
    // An Update Location asks its own check's copy by its own rules.
    m_ownCopiesWait = !m_copyAfterUpload && !m_putBackUpload && m_operation != QLatin1String("updatelocation");
    if (m_ownCopiesWait)
        noteAppliedCompletions();
    const QString setAside = setAsideRefused();

    const int estimateSize = m_rowsPerMessageLimit >= 1 ? m_rowsPerMessageLimit : uploadPageSize();
    QJsonObject dbtotals;
    bool ok = true;
    QSqlDatabase db = QSqlDatabase::database();
    for (const QString &table : qAsConst(m_synctables)) {
        qDebug() << "foreach (const QString &tablename, m_synctables): " << table;
        if (SyncDatabase::columns(table).isEmpty())
            continue; // no such table here: nothing to send
        QSqlQuery q(db);
        const bool good = q.prepare(LocalChanges::countSql(table, m_ownCopiesWait));
        q.addBindValue(m_uploader);
        q.addBindValue(m_uploadCeiling);
        if (!good || !q.exec() || !q.next()) {
            qDebug() << "row count failed" << table << q.lastError().text();
            ok = false;
            continue;
        }
        const int count = q.value(0).toInt();
        if (count <= 0)
            continue;
        dbtotals.insert(table, count);
        const int pages = table == QLatin1String("interactions") ? ceilDiv(count, 10) : ceilDiv(count, estimateSize);
        qDebug() << "pages " << table << ": " << pages;
        m_pendingdata.insert(table, Pending{0, count});
        setUploadMessageTotal(m_uploadMessageTotal + pages);
    }
    m_rowsCounted = ok;
    if (!ok)
        fail(QStringLiteral("Database Error: the local changes could not be counted"));
    // Other users' changes stay here until they log in.
    QStringList notice;
    if (!setAside.isEmpty())
        notice << setAside;
    const int others = othersUnsentCount();
    if (others > 0)
        notice << QStringLiteral("%1 changes made on this device by other users were not sent: they wait for "
                                 "those users to log in.")
                      .arg(others);
    noticeUpload(notice);
    qDebug() << "uploadMessageTotal: " << m_uploadMessageTotal;
    qDebug() << "dbtotals: " << dbtotals;
    message.insert(QStringLiteral("dbtotals"), dbtotals);
}

void RavelSyncController::addUploadPage(QJsonObject &message, const QUrl &url)
{
    setProcessingmessage(QStringLiteral("Uploading Data To Server"));
    const QString text = url.toString();
    const QString tempurl = text.mid(text.indexOf(QLatin1String("syncapi/syncupload/")) + 19);
    qDebug() << "tempurl now: " << tempurl;
    qDebug() << "sync_id now: " << tempurl.toInt();
    qDebug() << "syncuploaddata Sending message";

    if (!m_pendingdata.isEmpty()) {
        QString table;
        for (const QString &name : uploadLevels()) {
            if (m_pendingdata.contains(name)) {
                table = name;
                break;
            }
        }
        if (!table.isEmpty()) {
            const Pending p = m_pendingdata.value(table);
            qDebug() << "tablename: " << table;
            qDebug() << "temp: " << p.sent << p.total;
            const int limit = table == QLatin1String("interactions") ? 100 : uploadPageSize();
            // Pages follow the key: a page starts after the last key the
            // server confirmed, whatever changed meanwhile.
            const qint64 after = m_pageCursor.value(table, std::numeric_limits<qint64>::min());
            qDebug() << "limit: " << limit;
            qDebug() << "after: " << after;
            bool ok = true;
            if (table == QLatin1String("interactions")) {
                const QJsonArray rows = unsentRows(table, after, limit, true, &ok);
                QJsonObject syncdata;
                syncdata.insert(table, rows);
                message.insert(QStringLiteral("syncdata"), syncdata);
            } else {
                // A page of plain rows is written straight from the query.
                m_pageTable = table;
                m_pageText = pageText(table, after, limit, &ok);
            }
            if (!ok)
                fail(QStringLiteral("Database Error: the rows of %1 could not be read").arg(table));
            m_lastRequestWasPage = true;
        }
    }
    setUploadMessageCurrent(m_uploadMessageCurrent + 1);
}

void RavelSyncController::addDiscrepancyPage(QJsonObject &message, const QUrl &url)
{
    setProcessingmessage(QStringLiteral("Uploading Data To Server"));
    const QString text = url.toString();
    QString tempurl = text.mid(text.indexOf(QLatin1String("syncapi/stockcount/")) + 19);
    tempurl.remove(QStringLiteral("/updatediscrepancies"));
    bool isNumber = false;
    int stockinventory_id = tempurl.toInt(&isNumber);
    if (!isNumber)
        stockinventory_id = 0;
    qDebug() << "tempurl now: " << tempurl;
    qDebug() << "stockinventory_id now: " << stockinventory_id;
    qDebug() << "updatediscrepancies Sending message";

    if (!m_pendingdata.isEmpty()) {
        const int pageSize = discrepancyPageSize();
        bool ok = true;
        QJsonArray discrepancies;
        QSqlQuery q(QSqlDatabase::database());
        q.setForwardOnly(true);
        // The products go in the order of their first rows. The page reads
        // the check's rows by key from the first row of the last product
        // sent: rows are keyed in the order they are written and nothing
        // comes down between an operation's pages, so every product not yet
        // sent has all its rows after it.
        if (stockinventory_id != m_discrepancyPageCheck) {
            m_discrepancyPageCheck = stockinventory_id;
            m_discrepancyPageAfter = 0;
        }
        q.prepare(QStringLiteral("SELECT stockinventorydiscrepancy_id, product_id FROM stockinventorydiscrepancies "
                                 "WHERE stockinventory_id=? AND stockinventorydiscrepancy_id>? "
                                 "ORDER BY stockinventorydiscrepancy_id"));
        q.addBindValue(stockinventory_id);
        q.addBindValue(m_discrepancyPageAfter);
        if (!q.exec()) {
            ok = false;
        } else {
            // A row the reply does not delete (the server's own, come down
            // unchanged) stays here: its product went with an earlier page
            // and the next page goes on with the products not yet sent.
            while (discrepancies.size() < pageSize && q.next()) {
                const qlonglong product = q.value(1).toLongLong();
                if (m_discrepancyProductsSent.contains(product))
                    continue;
                m_discrepancyProductsSent.insert(product);
                m_discrepancyPageAfter = q.value(0).toLongLong();
                QJsonObject entry;
                entry.insert(QStringLiteral("product_id"), product);
                const QJsonArray reasons =
                    selectRows(QStringLiteral("SELECT reason, quantity, stockinventorydiscrepancy_id "
                                              "FROM stockinventorydiscrepancies WHERE stockinventory_id=? "
                                              "AND product_id=? ORDER BY stockinventorydiscrepancy_id"),
                               {stockinventory_id, product}, &ok);
                // The reply's deletions acknowledge the rows as sent now.
                for (const QJsonValue &r : reasons) {
                    const qint64 key = r.toObject().value(QStringLiteral("stockinventorydiscrepancy_id")).toVariant().toLongLong();
                    const qint64 change = LocalChanges::changeOf(QStringLiteral("stockinventorydiscrepancies"), key);
                    if (change > 0)
                        m_upload.carry(QStringLiteral("stockinventorydiscrepancies"), key, change);
                }
                entry.insert(QStringLiteral("reasons"), reasons);
                discrepancies.append(entry);
            }
        }
        if (!ok)
            fail(QStringLiteral("Database Error: the discrepancies could not be read"));
        message.insert(QStringLiteral("discrepancies"), discrepancies);
        m_lastRequestWasPage = true;
    }
    setUploadMessageCurrent(m_uploadMessageCurrent + 1);
}

// ---- local changes made while an operation runs ----

namespace {
qint64 rowKey(const QJsonObject &row, const QString &key)
{
    return row.value(key).toVariant().toLongLong();
}
} // namespace

QJsonArray RavelSyncController::withInteractionProducts(QJsonArray rows, bool *ok)
{
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        row.insert(QStringLiteral("interactionproducts"),
                   selectRows(QStringLiteral("SELECT * FROM interactionproducts WHERE interaction_id=? "
                                             "ORDER BY interactionproduct_id"),
                              {row.value(QStringLiteral("interaction_id")).toVariant()}, ok));
        rows[i] = row;
    }
    return rows;
}

// The unsent rows of `table` that the upload carries, in key order after
// `after` (at most `limit`, -1 for all). Taken rows are noted with the
// change they carry: only that change is cleared when the server takes them.
QJsonArray RavelSyncController::unsentRows(const QString &table, qint64 after, int limit, bool taken, bool *ok)
{
    const qint64 ceiling = m_uploadCeiling > 0 ? m_uploadCeiling : LocalChanges::lastChange();
    // The history the rows carry is chained first, their read inside its transaction.
    QJsonArray rows;
    QString error;
    if (!CountMovements::chainUnsent(
            table, m_uploader, ceiling, after, limit,
            [&] {
                rows = selectRows(LocalChanges::pageSql(table, m_ownCopiesWait), {m_uploader, ceiling, after, limit}, ok);
            },
            &error)) {
        qDebug() << "RavelSyncController: the unsent history of" << table << "could not be chained:" << error;
        if (ok)
            *ok = false;
        return QJsonArray();
    }
    const QString key = SyncDatabase::keyColumn(table);
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        const qint64 change = row.take(QStringLiteral("ravel_change_id")).toVariant().toLongLong();
        const qint64 id = rowKey(row, key);
        if (taken) {
            m_upload.carry(table, id, change);
            m_pageLastKey.insert(table, id);
        }
        rows[i] = row;
    }
    if (table == QLatin1String("interactions"))
        rows = withInteractionProducts(rows, ok);
    return rows;
}

// A page of plain rows, written as JSON text straight from its query.
RavelSyncController::PageRead RavelSyncController::readPage(const QString &table, qint64 after, int limit) const
{
    PageRead page;
    page.table = table;
    page.after = after;
    page.limit = limit;
    page.uploader = m_uploader;
    page.ceiling = m_uploadCeiling > 0 ? m_uploadCeiling : LocalChanges::lastChange();
    page.ownCopiesWait = m_ownCopiesWait;
    // The history the page carries is chained first, the page read inside
    // its transaction.
    QString error;
    if (!CountMovements::chainUnsent(table, page.uploader, page.ceiling, after, limit, [&] { readPageRows(&page); },
                                     &error)) {
        qDebug() << "RavelSyncController: the unsent history of" << table << "could not be chained:" << error;
        page.ok = false;
        page.text = "[\n        ]";
        page.sent.clear();
        page.rows = 0;
    }
    return page;
}

// The rows of `page` (its table, after its key, at most its limit), as
// JSON text.
void RavelSyncController::readPageRows(PageRead *page)
{
    const QString &table = page->table;
    QByteArray &text = page->text;
    text = "[";
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    bool good = q.prepare(LocalChanges::pageSql(table, page->ownCopiesWait));
    if (good) {
        for (const QVariant &v : QVariantList{page->uploader, page->ceiling, page->after, page->limit})
            q.addBindValue(v);
        good = q.exec();
    }
    if (!good) {
        qDebug() << "RavelSyncController: query failed" << LocalChanges::pageSql(table, page->ownCopiesWait)
                 << q.lastError().text();
        page->ok = false;
        text += "\n        ]";
        return;
    }
    // The change first, then the row's columns.
    const QSqlRecord record = q.record();
    const int n = record.count();
    const QString key = SyncDatabase::keyColumn(table);
    int keyIndex = -1;
    QVector<QByteArray> names(n);
    for (int i = 1; i < n; ++i) {
        appendJsonString(names[i], record.fieldName(i).toUtf8());
        names[i] += ": ";
        if (record.fieldName(i) == key)
            keyIndex = i;
    }
    while (q.next()) {
        text += page->rows == 0 ? "\n            {" : ",\n            {";
        for (int i = 1; i < n; ++i) {
            text += i == 1 ? "\n                " : ",\n                ";
            text += names.at(i);
            appendJsonValue(text, q.value(i));
        }
        text += "\n            }";
        const qint64 id = keyIndex > 0 ? q.value(keyIndex).toLongLong() : 0;
        page->sent.insert(id, q.value(0).toLongLong());
        page->lastKey = id;
        ++page->rows;
    }
    text += "\n        ]";
}

// The text of the page of `table` after key `after`: read while the page
// before it was on its way when it was, else now. Its rows count as sent.
QByteArray RavelSyncController::pageText(const QString &table, qint64 after, int limit, bool *ok)
{
    PageRead page = std::exchange(m_nextPage, PageRead());
    m_nextPageDue = false;
    if (page.text.isNull() || !page.ok || page.table != table || page.after != after || page.limit != limit
        || page.uploader != m_uploader || m_uploadCeiling <= 0 || page.ceiling != m_uploadCeiling)
        page = readPage(table, after, limit);
    if (!page.ok && ok)
        *ok = false;
    for (auto it = page.sent.constBegin(); it != page.sent.constEnd(); ++it)
        m_upload.carry(table, it.key(), it.value());
    if (page.rows > 0)
        m_pageLastKey.insert(table, page.lastKey);
    // A full page is likely followed by another: it is read once this one
    // is sent, while the server takes it. Whatever it reads then is what
    // reading it after the reply would have sent, had the change come later.
    if (page.ok && page.rows == limit && m_uploadCeiling > 0) {
        m_nextPage.table = table;
        m_nextPage.after = page.lastKey;
        m_nextPage.limit = limit;
        m_nextPageDue = true;
    }
    return std::move(page.text);
}

// Reads the page noted to follow the one in flight, once that one is sent.
void RavelSyncController::readNextPage()
{
    if (!m_nextPageDue || !m_reply)
        return;
    m_nextPageDue = false;
    m_nextPage = readPage(m_nextPage.table, m_nextPage.after, m_nextPage.limit);
    if (m_nextPage.ok && m_nextPage.rows > 0) {
        // Its rows are marked as sent now, not in the way of its request;
        // else as it goes.
        QString error;
        if (!m_upload.markAhead(m_nextPage.table, m_nextPage.sent.keys(), &error))
            qWarning() << "RavelSyncController: the next page's rows are marked as it goes:" << error;
        QJsonObject message = messageBase();
        namesBuiltOn(message);
        m_nextJson = messageText(message, m_nextPage.table, m_nextPage.text);
        m_nextBody = GzipFraming::gzipCompress(m_nextJson);
    }
}

// The server holds the rows it acknowledged: their entries go, and so do the
// local copies the server's replace. A row changed again since it was sent
// keeps its entry, and its entry keeps it. Inside the caller's transaction.
bool RavelSyncController::deleteAcknowledged(const QHash<QString, QSet<qint64>> &keys, QString *error)
{
    if (!holdRows(keys, error))
        return false;
    // One statement per table: a large upload's completion deletes as many
    // rows as it sent.
    QVector<SyncDatabase::Statement> batch;
    for (auto t = keys.constBegin(); t != keys.constEnd(); ++t) {
        if (!m_upload.acknowledge(t.key(), t.value(), error))
            return false;
        if (t.value().isEmpty())
            continue;
        const QString ids = SyncDatabase::keyArray(t.value());
        batch.append(SyncDatabase::Statement{
            QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?))")
                .arg(SyncDatabase::quoted(t.key()), SyncDatabase::quoted(SyncDatabase::keyColumn(t.key()))),
            {ids}});
        if (t.key() == QLatin1String("interactions"))
            batch.append(SyncDatabase::Statement{
                QStringLiteral("DELETE FROM interactionproducts WHERE interaction_id IN (SELECT value FROM json_each(?))"),
                {ids}});
    }
    return batch.isEmpty() || SyncDatabase::run(batch, false, SyncDatabase::Scope::Data, error);
}

namespace {

// Runs `sql` on `handle` to its end, with `array` (when not null) bound to
// its one placeholder; `each` sees every row.
bool runHeld(sqlite3 *handle, const QString &sql, const QByteArray &array, QString *error,
             const std::function<void(sqlite3_stmt *)> &each = {})
{
    if (!handle) {
        if (error)
            *error = QStringLiteral("the local database is not open");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, text.constData(), text.size(), &stmt, nullptr);
    if (rc == SQLITE_OK && !array.isNull())
        rc = sqlite3_bind_text(stmt, 1, array.constData(), array.size(), SQLITE_STATIC);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        if (each)
            each(stmt);
    }
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

QString quotedColumns(const QStringList &columns, const QString &prefix = QString())
{
    QStringList names;
    for (const QString &c : columns)
        names << prefix + SyncDatabase::quoted(c);
    return names.join(QLatin1Char(','));
}

} // namespace

// Keeps the rows about to be deleted for the server's copies, so that those
// whose copies never come can be put back. Inside the caller's transaction.
bool RavelSyncController::holdRows(const QHash<QString, QSet<qint64>> &keys, QString *error)
{
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    // Copies the rows of `table` whose `column` holds one of `ids` into the
    // temporary table of `held` (made on first use, keyed as the table); a
    // row kept already stays as it was kept.
    static int stores = 0;
    const auto keep = [&](const QString &table, const QString &column, const QByteArray &ids, HeldRows &held) {
        if (held.store.isEmpty()) {
            held.columns = SyncDatabase::columns(table);
            if (held.columns.isEmpty())
                return true; // no such table here: nothing to keep
            held.store = QStringLiteral("ravel_held_%1_%2").arg(++stores).arg(table);
        }
        // Columns without a type keep every value as it is stored.
        return runHeld(handle,
                       QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (%3))")
                           .arg(SyncDatabase::quoted(held.store), quotedColumns(held.columns),
                                SyncDatabase::quoted(SyncDatabase::keyColumn(table))),
                       QByteArray(), error)
            && runHeld(handle,
                       QStringLiteral("INSERT OR IGNORE INTO temp.%1 SELECT * FROM main.%2 WHERE %3 IN "
                                      "(SELECT value FROM json_each(?))")
                           .arg(SyncDatabase::quoted(held.store), SyncDatabase::quoted(table),
                                SyncDatabase::quoted(column)),
                       ids, error);
    };
    for (auto t = keys.constBegin(); t != keys.constEnd(); ++t) {
        if (t.value().isEmpty())
            continue;
        HeldRows &held = m_heldRows[t.key()];
        if (m_holdingNamed)
            held.named.unite(t.value());
        const QByteArray ids = SyncDatabase::keyArray(t.value()).toUtf8();
        if (!keep(t.key(), SyncDatabase::keyColumn(t.key()), ids, held))
            return false;
        if (t.key() == QLatin1String("interactions")
            && !keep(QStringLiteral("interactionproducts"), QStringLiteral("interaction_id"), ids,
                     m_heldInteractionProducts))
            return false;
    }
    return true;
}

// Puts back, after an operation that failed, the held rows whose server
// copies did not come: those whose keys are free, unless the server may have
// sent them under new keys (it named them, and pages of their table came).
// The server holds each of them, perhaps under another key: they are put
// back as stand-ins for its copies (LocalChanges::standIns).
void RavelSyncController::restoreHeldRows()
{
    const QHash<QString, HeldRows> held = std::exchange(m_heldRows, {});
    const HeldRows products = std::exchange(m_heldInteractionProducts, {});
    const QSet<QString> arrived = std::exchange(m_tablesArrived, {});
    sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
    if (m_failed && !held.isEmpty()) {
        QVector<SyncDatabase::Statement> batch;
        QHash<QString, QList<qint64>> standIns;
        int count = 0;
        for (auto t = held.constBegin(); t != held.constEnd(); ++t) {
            if (t->store.isEmpty())
                continue;
            QSet<qint64> left = t->gone;
            if (arrived.contains(t.key().toLower()))
                left.unite(t->named);
            const QString table = SyncDatabase::quoted(t.key());
            const QString key = SyncDatabase::quoted(SyncDatabase::keyColumn(t.key()));
            const QString store = SyncDatabase::quoted(t->store);
            QList<qint64> putBack;
            QString error;
            if (!runHeld(handle,
                         QStringLiteral("SELECT h.%1 FROM temp.%2 h WHERE NOT EXISTS (SELECT 1 FROM main.%3 r WHERE "
                                        "r.%1=h.%1) AND h.%1 NOT IN (SELECT value FROM json_each(?))")
                             .arg(key, store, table),
                         SyncDatabase::keyArray(left).toUtf8(), &error,
                         [&](sqlite3_stmt *stmt) { putBack << sqlite3_column_int64(stmt, 0); })) {
                qWarning() << "RavelSyncController: the rows kept of" << t.key() << "could not be read:" << error;
                continue;
            }
            if (putBack.isEmpty())
                continue;
            const QString ids = SyncDatabase::keyArray(putBack);
            standIns.insert(t.key(), putBack);
            batch.append(SyncDatabase::Statement{
                QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM temp.%4 h WHERE h.%5 IN (SELECT value FROM "
                               "json_each(?)) AND NOT EXISTS (SELECT 1 FROM main.%1 r WHERE r.%5=h.%5)")
                    .arg(table, quotedColumns(t->columns), quotedColumns(t->columns, QStringLiteral("h.")), store, key),
                {ids}});
            count += putBack.size();
            if (t.key() == QLatin1String("interactions") && !products.store.isEmpty()) {
                batch.append(SyncDatabase::Statement{
                    QStringLiteral("INSERT INTO main.interactionproducts (%1) SELECT %1 FROM temp.%2 WHERE "
                                   "interaction_id IN (SELECT value FROM json_each(?))")
                        .arg(quotedColumns(products.columns), SyncDatabase::quoted(products.store)),
                    {ids}});
            }
        }
        QString error;
        if (batch.isEmpty())
            qDebug() << "RavelSyncController: no kept row to put back";
        // The server took them: they stand in for its copies until the next
        // download, never go up and never count as its rows.
        else if (inWriteTransaction(
                     [&](QString *err) {
                         if (!SyncDatabase::run(batch, false, SyncDatabase::Scope::Data, err))
                             return false;
                         for (auto it = standIns.constBegin(); it != standIns.constEnd(); ++it) {
                             if (!LocalChanges::markStandIns(it.key(), it.value(), err))
                                 return false;
                         }
                         return true;
                     },
                     &error))
            qWarning() << "RavelSyncController: put back" << count << "rows whose server copies did not arrive";
        else
            qWarning() << "RavelSyncController: rows whose server copies did not arrive could not be put back:" << error;
    }
    // The kept rows go with the operation.
    const auto drop = [handle](const HeldRows &h) {
        if (!h.store.isEmpty())
            runHeld(handle, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(SyncDatabase::quoted(h.store)),
                    QByteArray(), nullptr);
    };
    drop(products);
    for (const HeldRows &h : held)
        drop(h);
}

// Runs `work` in one write transaction on the default connection, so that
// no other writer comes between what it reads and what it writes.
bool RavelSyncController::inWriteTransaction(const std::function<bool(QString *error)> &work, QString *error)
{
    return Database::inWrite(QSqlDatabase::database(), work, error);
}

QJsonObject RavelSyncController::getSchema()
{
    qDebug() << "getSchema test start";
    QJsonObject schema;
    QSqlDatabase db = QSqlDatabase::database();
    QStringList tables;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        while (q.next()) {
            // The record of local changes is this device's own.
            if (LocalChanges::isLocalTable(q.value(0).toString()))
                continue;
            tables << q.value(0).toString();
            qDebug() << "tablename:" << tables.last();
        }
    }
    for (const QString &table : qAsConst(tables)) {
        qDebug() << "tablename:" << table;
        QJsonArray columns;
        QSqlQuery info(db);
        if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(SyncDatabase::quoted(table)))) {
            while (info.next()) {
                QJsonObject column;
                column.insert(QStringLiteral("name"), info.value(1).toString());
                column.insert(QStringLiteral("type"), info.value(2).toString());
                columns.append(column);
            }
        }
        schema.insert(table, columns);
    }
    qDebug().noquote() << "json: " << QString::fromUtf8(QJsonDocument(schema).toJson(QJsonDocument::Indented));
    qDebug() << "getSchema test end";
    return schema;
}

bool RavelSyncController::hasUnsentRows()
{
    if (!copyPending() && !LocalChanges::active())
        LocalChanges::ensure(SessionState::lastSynced());
    const int mine = unsentCount();
    const int others = othersUnsentCount();
    // Unknown counts as unsent: a copy is kept rather than risked.
    return mine != 0 || others != 0;
}

int RavelSyncController::unsentCount()
{
    return LocalChanges::count(m_user_id);
}

int RavelSyncController::othersUnsentCount()
{
    return LocalChanges::count(m_user_id, true);
}

bool RavelSyncController::validateDevice()
{
    return checkDevice(m_location_id, m_device_id, m_user_id);
}

bool RavelSyncController::checkDevice(int location, int device, int user, const QString &title, int *held)
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='devices';")) || !q.next()) {
        qDebug() << "Validate Stage 1 FAILED (sqlite_master): " << q.lastError().text();
        return false;
    }
    qDebug() << "Validate Stage 1 Sucess (sqlite_master): " << q.value(0).toString();

    q.prepare(QStringLiteral("SELECT location_id FROM locations WHERE location_id=:location_id;"));
    q.bindValue(QStringLiteral(":location_id"), location);
    if (!q.exec() || !q.next()) {
        qDebug() << "Validate Stage 2 FAILED (locations): " << q.lastError().text() << " m_location_id: " << location;
        return false;
    }
    qDebug() << "Validate Stage 2 Sucess (locations): " << q.value(0).toInt() << " SHOULD EQUAL: " << location;

    q.prepare(QStringLiteral("SELECT device_id, location_id, title FROM devices WHERE device_id=:device_id;"));
    q.bindValue(QStringLiteral(":device_id"), device);
    if (!q.exec() || !q.next()) {
        qDebug() << "Validate Stage 3 FAILED (devices): " << q.lastError().text() << " m_device_id: " << device;
        return false;
    }
    // The move is this user's change and goes up under their name: a user
    // shut out of the location leaves it to one who may make it, rather than
    // holding a change the server refuses them. The device is then not
    // placed at that location.
    bool move = false;
    if (q.value(1).toInt() != location) {
        move = Permissions::secureAccess(QStringLiteral("permissions/locations"), QStringLiteral("read"), location);
        if (!move) {
            qDebug() << "Validate Stage 3 FAILED: the device stays at location" << q.value(1).toInt()
                     << "for a user without access to location" << location;
            if (held)
                *held = q.value(1).toInt();
            return false;
        }
    }
    const bool rename = !title.isNull() && q.value(2).toString() != title;
    if (move || rename) {
        QSqlQuery update(QSqlDatabase::database());
        update.prepare(QStringLiteral("UPDATE devices SET %1%2modified=:modified, modifiedby=:modifiedby "
                                      "WHERE device_id=:device_id;")
                           .arg(move ? QStringLiteral("location_id=:location_id, ") : QString(),
                                rename ? QStringLiteral("title=:title, ") : QString()));
        if (move)
            update.bindValue(QStringLiteral(":location_id"), location);
        if (rename)
            update.bindValue(QStringLiteral(":title"), title);
        update.bindValue(QStringLiteral(":modified"), RavelClock::storedNow());
        update.bindValue(QStringLiteral(":modifiedby"), user);
        update.bindValue(QStringLiteral(":device_id"), device);
        if (!update.exec())
            qDebug() << "Validate: the device row was not updated:" << update.lastError().text();
    }
    qDebug() << "Validate Stage 3 Sucess (devices): " << q.value(0).toInt() << " SHOULD EQUAL: " << device;
    return true;
}

// ---- progress ----

void RavelSyncController::uploadProgress(qlonglong bytesSent, qlonglong bytesSentTotal)
{
    qDebug() << "uploadProgress:" << bytesSent;
    processProgress(bytesSent, bytesSentTotal, true);
    if (bytesSentTotal > 0 && bytesSent >= bytesSentTotal && sender() == m_reply) {
        noteOnWire();
        readNextPage();
    }
}

// The message in flight went out whole: the counts it carried may be the
// server's (CountMovements).
void RavelSyncController::noteOnWire()
{
    QString error;
    if (!m_upload.onWire(&error))
        qWarning() << "RavelSyncController: the counts sent could not be noted as sent:" << error;
}

// The message in flight stored none of its rows (refused `byServer`, or
// not taken): their marks as sent are taken back.
void RavelSyncController::takeBackRefused(bool byServer)
{
    QString error;
    if (!m_upload.refused(byServer, &error))
        qWarning() << "RavelSyncController: the rows of a refused message stay marked as sent:" << error;
}

void RavelSyncController::downloadProgress(qlonglong bytesReceived, qlonglong bytesReceivedTotal)
{
    qDebug() << "downloadProgress:" << bytesReceived;
    processProgress(bytesReceived, bytesReceivedTotal, false);
}

void RavelSyncController::processProgress(qlonglong bytes, qlonglong bytesTotal, bool upload)
{
    qDebug() << "processProgress:" << bytes;
    // Any sign of life restarts the time-out (not the request's deadline).
    if (m_timeout->isActive())
        m_timeout->start(m_requestTimeout);
    // No reply is held past what any reply may hold.
    if (!upload && bytes > GzipFraming::maxPageReply && m_reply && m_cut == Cut::None && sender() == m_reply) {
        qDebug() << "RavelSyncController: reply larger than" << GzipFraming::maxPageReply << "bytes, aborting";
        m_cut = Cut::TooLarge;
        m_reply->abort();
        return;
    }
    const QString text = transferSpeedText(bytes, m_requestClock.isValid() ? m_requestClock.elapsed() : 0);
    if (upload) {
        setBytesSent(bytes);
        setBytesSentTotal(bytesTotal);
        setUploadSpeed(text);
    } else {
        setBytesReceived(bytes);
        setBytesReceivedTotal(bytesTotal);
        setDownloadSpeed(text);
    }
    qDebug() << "processProgress done";
}

// ---- replies ----

void RavelSyncController::downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        reply = m_reply;
    if (!reply || reply != m_reply) {
        if (reply)
            reply->deleteLater();
        return;
    }
    m_timeout->stop();
    m_deadline->stop();
    qDebug() << "RavelSyncController::downloadFinished called";
    // An answer means the server had the whole message.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        noteOnWire();
        ServerClock::measure(reply);
    }
    replyReceived(reply);
    m_reply = nullptr;
    reply->deleteLater();
    // A handler that queued onto an empty queue has scheduled the next start
    // already; otherwise it starts here. Either way exactly one next request.
    if (!m_singleShotPending)
        downloadfinishedNextDownload();
}

RavelSyncController::IdFault RavelSyncController::readReplyIds(const QJsonObject &reply, int known, bool inSync,
                                                               int *user, int *device)
{
    // A whole number within the ids' range, or -1.
    const auto id = [](const QJsonValue &v) -> qint64 {
        if (!v.isDouble())
            return -1;
        const double d = v.toDouble();
        if (!(d >= 0 && d <= double(std::numeric_limits<int>::max())) || d != std::floor(d))
            return -1;
        return qint64(d);
    };
    const qint64 u = id(reply.value(QLatin1String("user_id")));
    if (u <= 0)
        return IdFault::User;
    const QJsonValue deviceValue = reply.value(QLatin1String("device_id"));
    const qint64 d = deviceValue.isUndefined() || deviceValue.isNull() ? 0 : id(deviceValue);
    if (d < 0 || (d == 0 && known != 0))
        return IdFault::Device;
    if (inSync && known != 0 && d != known)
        return IdFault::OtherDevice;
    *user = int(u);
    *device = int(d);
    return IdFault::None;
}

namespace {

qint64 completionStepCheck(const QUrl &url);
bool giveUpCompletion(qint64 check, QString *error, bool putBack);

// The checks completed here whose row went up in an upload whose completion
// answer was lost, by database file: the `modified` that row carried. The
// server's completed stage with that stamp is this device's own, its copy
// step still to ask.
QHash<QString, QHash<qint64, QString>> &completionAnswersLost()
{
    static QHash<QString, QHash<qint64, QString>> lost;
    return lost;
}

QString completionAnswerLost(qint64 check)
{
    return completionAnswersLost().value(QSqlDatabase::database().databaseName()).value(check);
}

void completionAnswered(qint64 check)
{
    if (check <= 0)
        return;
    auto it = completionAnswersLost().find(QSqlDatabase::database().databaseName());
    if (it != completionAnswersLost().end())
        it->remove(check);
}

// Check `check`'s completion made here, whose copy the server refused as
// another device completed the check: what it wrote here goes back to the
// server's, and the movements after the scan wait for no copy from here
// (the other device's copy put them back).
bool giveUpOwnCopyStep(qint64 check, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database();
    return Database::inWrite(db, [check](QString *error) {
        return giveUpCompletion(check, error, false) && CountMovements::forgoPutBack(check, error);
    }, error);
}

} // namespace

bool RavelSyncController::giveUpRefusedCompletion(qint64 check, QString *error)
{
    qDebug() << "RavelSyncController: stock check" << check
             << "completed here was refused as taken further on the server: it goes back to the server's";
    QSqlDatabase db = QSqlDatabase::database();
    return Database::inWrite(db, [&](QString *error) {
        // The refused message stored none of the entry: sent again after an
        // answer was lost, it is not on the server either.
        const QString rows = QStringLiteral(
            "(tablename='locationhistory' AND rowkey IN (SELECT locationhistory_id FROM locationhistory WHERE cause=2 "
            "AND cause_id=?)) OR (tablename='locationhistoryproducts' AND rowkey IN (SELECT "
            "l.locationhistoryproduct_id FROM locationhistoryproducts l JOIN locationhistory h ON "
            "h.locationhistory_id=l.locationhistory_id WHERE h.cause=2 AND h.cause_id=?))");
        return (!LocalChanges::hasTable(Database::handleOf(db), "ravel_localunanswered")
                || SyncDatabase::exec(db, QStringLiteral("DELETE FROM ravel_localunanswered WHERE %1").arg(rows),
                                      {check, check}, error))
               && SyncDatabase::exec(db,
                                     QStringLiteral("UPDATE ravel_localchanges SET inserted=1 WHERE inserted=2 AND (%1)")
                                         .arg(rows),
                                     {check, check}, error)
               && giveUpCompletion(check, error, false) && CountMovements::forgoPutBack(check, error);
    }, error);
}

void RavelSyncController::noteCompletionAnswersLost()
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT modified FROM stockinventory WHERE stockinventory_id=? AND status=8"));
    for (const qint64 check : qAsConst(m_ownCopySteps)) {
        q.addBindValue(check);
        if (q.exec() && q.next()) {
            qDebug() << "RavelSyncController: stock check" << check
                     << "went up completed from here, the answer to the upload's completion lost";
            completionAnswersLost()[QSqlDatabase::database().databaseName()].insert(check, q.value(0).toString());
        }
        q.finish();
    }
}

void RavelSyncController::replyReceived(QNetworkReply *reply)
{
    qDebug() << "Received Reply: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    setProcessingmessage(QStringLiteral("Processing Server Reply"));
    if (!reply)
        return;

    if (reply->error() != QNetworkReply::NoError) {
        QByteArray body;
        QString unread;
        if (!GzipFraming::readReply(reply, &body, &unread, GzipFraming::maxPageReply))
            body.clear();
        // The server's own refusal, whatever its status, or no server
        // reached: nothing was stored.
        const bool refused = m_cut == Cut::None && !m_timedOut && UploadBatch::storedNothing(reply, body);
        if (refused) {
            takeBackRefused(UploadBatch::refusedByServer(reply));
            completionAnswered(completionStepCheck(m_replyUrl));
        }
        // A copy step that never reached the server is no asking of it.
        if (QString noteError; refused && !ownCompletionStepRefused(&noteError)) {
            fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + noteError);
            return;
        }
        qDebug() << "Error occured (Network): Code " << reply->errorString();
        qDebug() << "Reply: " << LogSafe::redacted(body);
        if (m_cut == Cut::TooLarge)
            fail(QStringLiteral("Message Error: ") + GzipFraming::tooLargeText(GzipFraming::maxPageReply));
        else if (m_cut == Cut::Deadline)
            fail(QStringLiteral("Network Error: the server's answer did not end within %1 seconds")
                     .arg(m_requestDeadline / 1000.0, 0, 'g', 3));
        else if (m_timedOut)
            fail(QStringLiteral("Network Error: the server did not answer within %1 seconds")
                     .arg(m_requestTimeout / 1000.0, 0, 'g', 3));
        else
            fail(QStringLiteral("Network Error: ") + reply->errorString());
        if (!refused) {
            m_answerLost = true;
            if (m_replyUrl.path().contains(QLatin1String("/syncapi/synccomplete/")))
                noteCompletionAnswersLost();
        }
        return;
    }

    // The server answered the copy step: it holds the check as it says.
    completionAnswered(completionStepCheck(m_replyUrl));
    QByteArray body;
    QString inflateError;
    if (!GzipFraming::readReply(reply, &body, &inflateError, GzipFraming::maxPageReply)) {
        qDebug() << "Error occured (gzip): " << inflateError << " => " << LogSafe::redacted(m_replyUrl);
        fail(QStringLiteral("Message Error: ") + inflateError);
        m_answerLost = true;
        return;
    }
    // Diagnostics only: with the debug output off, no copy of every page.
    const bool diagnostics = debugOutput().isDebugEnabled();
    if (diagnostics)
        qDebug() << "Reply Size: " << QString::fromUtf8(body).size();
    const QString where = diagnostics ? LogSafe::redacted(m_replyUrl) : QString();

    // Set by the parser only: a reply refused for a malformed string before
    // it is parsed leaves it as it starts.
    QJsonParseError parseError{0, QJsonParseError::NoError};
    // A page's statements are read straight from the text, the rest of the
    // reply as a document.
    QByteArray rest = body;
    QVector<QByteArray> rows;
    bool rowsTaken = !diagnostics && SyncDatabase::takeStatements(&rest, &rows);
    // The document parser reads malformed strings its own way: refused here,
    // as the statements' reader refuses them.
    QString malformed;
    const auto parse = [&](const QByteArray &text) {
        if (!SyncDatabase::wellFormedJsonStrings(text, &malformed))
            return QJsonDocument();
        return QJsonDocument::fromJson(text, &parseError);
    };
    QJsonDocument doc = parse(rowsTaken ? rest : body);
    if (rowsTaken) {
        const QString task = doc.object().value(QLatin1String("task")).toString();
        if (!malformed.isEmpty() || parseError.error != QJsonParseError::NoError
            || (task != QLatin1String("getdata") && task != QLatin1String("syncdata"))) {
            rowsTaken = false; // the reply as it came, with its own error if any
            malformed.clear();
            doc = parse(body);
        }
    }
    rest.clear();
    if (diagnostics)
        ReplyDump::write(QStringLiteral("newsyncdump.txt"), body,
                         malformed.isEmpty() && parseError.error == QJsonParseError::NoError ? &doc : nullptr);

    if (!malformed.isEmpty()) {
        qDebug() << "Error occured (JSON): Code " << malformed << " => " << where;
        fail(QStringLiteral("Message Error: ") + malformed);
        return;
    }
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Error occured (JSON): Code " << parseError.errorString() << " => " << where;
        fail(QStringLiteral("Message Error: ") + parseError.errorString());
        return;
    }
    if (doc.isEmpty() || doc.isNull()) {
        qDebug() << "Error occured: Server returned blank response" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned blank response"));
        return;
    }
    const QJsonObject object = doc.object();
    if (!object.contains(QLatin1String("result"))) {
        qDebug() << "Error occured: Server returned response without result" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned response without result"));
        return;
    }
    const QString result = object.value(QLatin1String("result")).toString();
    if (result != QLatin1String("success") && result != QLatin1String("error")) {
        qDebug() << "Error occured: Server returned unexpected result" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned unexpected result"));
        return;
    }
    if (result == QLatin1String("error")) {
        qDebug() << "Error occured: Server returned error";
        const bool stepRefusedBefore = m_checkStepRefused;
        if (m_replyUrl.path().contains(QLatin1String("/syncapi/stockcount/")))
            m_checkStepRefused = true;
        // The server did not take this device's copy step.
        if (QString noteError; !ownCompletionStepRefused(&noteError)) {
            fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + noteError);
            return;
        }
        takeBackRefused(UploadBatch::refusedByServer(reply));
        QString text = object.value(QLatin1String("errormsg")).toString();
        if (text.isEmpty())
            text = QStringLiteral("Server Error: the server refused the request");
        // A completion refused as done already may be this device's own,
        // its answer lost: the download tells (completedFromHere).
        const bool completion = m_replyUrl.path().endsWith(QLatin1String("/updatelocation"))
                                && text.endsWith(QLatin1String("updatelocation was refused"));
        // The copy an upload asked for a completion made here whose finish
        // never ran, refused as another device took the check further
        // meanwhile (a copy from here would have followed an upload whose
        // completion deleted the check's unsent row, so none is asked
        // again): the completion here gives way to the server's, as a stale
        // one does, and the user is told so, not of a failure. The download
        // queued after the steps brings the check as the server holds it.
        if (const qint64 own = completionStepCheck(m_replyUrl);
            completion && m_ownCopySteps.contains(own)
            && text.contains(QLatin1String(" was taken further on another device: "))) {
            QString giveUpError;
            if (!giveUpOwnCopyStep(own, &giveUpError)) {
                fail(QStringLiteral("Database Error: the stock check could not take the server's stage: ")
                     + giveUpError);
                return;
            }
            qDebug() << "RavelSyncController: stock check" << own
                     << "was completed on another device: the completion made here goes back to the server's";
            // Nothing failed: no later failure is taken for this refusal.
            m_checkStepRefused = stepRefusedBefore;
            m_checkTakenFurther = true;
            if (!m_furtherChecks.contains(own))
                m_furtherChecks << own;
            return;
        }
        if (holdOwnCopyRefusal(text))
            return;
        // A refused discrepancy page: the server's check comes down, and
        // reasons set at a stage it has passed go back to its own (or, after
        // a completion from here whose answer was lost, were sent already).
        const bool page = m_replyUrl.path().endsWith(QLatin1String("/updatediscrepancies"));
        m_discrepancyPageRefused = m_discrepancyPageRefused || page;
        // A step refused for a check the server took further: the download
        // brings the check as the server holds it.
        const bool further = m_checkStepRefused && text.contains(QLatin1String(" was taken further on another device: "));
        // A completion the server may hold from here (its earlier answer
        // lost): the download judges it, and its refusal is told only then,
        // if the download does not show it done from here.
        const bool judged = (completion || page || further) && !m_getsyncSent && !m_copyAfterUpload;
        const bool mayBeOwn = judged && (completion || m_operation == QLatin1String("finishdiscrepancies"));
        if (mayBeOwn) {
            halt();
            setErrormsg(QString());
            m_heldRefusal = text;
        } else {
            fail(text);
        }
        const QUrl getsync = serverUrl(QStringLiteral("syncapi/getsync"));
        if (judged) {
            m_ownCompletionRefused = mayBeOwn;
            if (!m_downloadQueue.contains(getsync))
                append(getsync);
        }
        return;
    }

    // The replies of a sync belong to this device's session, whatever task
    // they name: a login may give the device a new id, they may not.
    const QString task = object.value(QLatin1String("task")).toString();
    static const QSet<QString> syncTasks{"getschema", "getdata", "syncStart", "getsync", "syncdata",
                                         "syncupload", "syncuploaddata", "syncuploadcomplete", "stockupdate",
                                         "updatescan1", "updatescan2", "updatediscrepancies", "sync"};
    const bool inSync = syncTasks.contains(task) || m_operation == QLatin1String("newcopy")
                        || m_operation == QLatin1String("sync") || m_operation == QLatin1String("mergescans")
                        || isUploadPathOperation(m_operation) || isDiscrepancyOperation(m_operation);
    int user = 0;
    int device = 0;
    switch (readReplyIds(object, m_device_id, inSync, &user, &device)) {
    case IdFault::None:
        break;
    case IdFault::User:
        qDebug() << "Error occured: Server returned response without a valid user_id" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned response without a valid user_id"));
        return;
    case IdFault::Device:
        qDebug() << "Error occured: Server returned response without device_id" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned response without device_id"));
        return;
    case IdFault::OtherDevice:
        qDebug() << "Error occured: Server returned response for another device" << " => " << where;
        fail(QStringLiteral("Message Error: Server returned response for another device"));
        return;
    }
    qDebug() << "Returned message task successful";
    if (isEmailOperation(m_operation))
        emit emailSent();
    setUser_id(user);
    setDevice_id(device);
    // Changes made from here on are this user's: nothing goes on while the
    // record would give them to the user before (a full disk).
    QString authorError;
    if (!LocalChanges::storeAuthor(&authorError)) {
        fail(QStringLiteral("Database Error: %1").arg(authorError));
        return;
    }
    qDebug() << "just before task check";

    if (task == QLatin1String("clean_copy") || task == QLatin1String("sync")) {
        // answers of the single-message path
    } else if (task == QLatin1String("getschema")) {
        setOperationStage(QStringLiteral("download"));
        processSchema(object);
    } else if (task == QLatin1String("getdata")) {
        processData(object, rowsTaken ? &rows : nullptr);
    } else if (task == QLatin1String("syncStart")) {
        processSyncStart(object);
    } else if (task == QLatin1String("getsync")) {
        setOperationStage(QStringLiteral("download"));
        setDownloadMessageCurrent(0);
        setDownloadMessageTotal(0);
        setUploadMessageCurrent(0);
        setUploadMessageTotal(0);
        processSyncStart(object);
    } else if (task == QLatin1String("stockupdate") || task == QLatin1String("updatescan1")
               || task == QLatin1String("updatescan2") || task == QLatin1String("updatediscrepancies")) {
        processStockUpdate(object);
    } else if (task == QLatin1String("syncdata")) {
        processSyncData(object, rowsTaken ? &rows : nullptr);
    } else if (task == QLatin1String("syncupload") || task == QLatin1String("syncuploaddata")) {
        processSyncUpload(object);
    } else if (task == QLatin1String("syncuploadcomplete")) {
        processSyncComplete(object);
    } else if (task == QLatin1String("login")) {
        processLogin(object);
    } else {
        qDebug() << "task not clean copy or sync: " << task;
    }
}

QList<RavelSyncController::DeleteEntry> RavelSyncController::deletionList(const QJsonObject &reply,
                                                                           const char *prefix) const
{
    QList<DeleteEntry> entries;
    const QJsonObject todelete = reply.value(QLatin1String("todelete")).toObject();
    QStringList tables = todelete.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : qAsConst(tables)) {
        const QStringList known = SyncDatabase::isServerTable(table) ? SyncDatabase::columns(table) : QStringList();
        for (const QJsonValue &v : todelete.value(table).toArray()) {
            const QJsonObject row = v.toObject();
            QStringList keys = row.keys();
            if (keys.isEmpty())
                continue;
            std::sort(keys.begin(), keys.end());
            const QString column = keys.first();
            const QJsonValue idValue = row.value(column);
            const qint64 id = idValue.isDouble() ? qint64(idValue.toDouble())
                                                 : (idValue.isString() ? idValue.toString().toLongLong() : 0);
            if (!known.contains(column, Qt::CaseInsensitive)) {
                qDebug() << prefix << "ignored: no synchronised table" << table << "with column" << column;
                continue;
            }
            qDebug() << prefix << QStringLiteral("DELETE FROM %1 WHERE %2=%3;").arg(table, column).arg(id);
            entries.append(DeleteEntry{table, column, id});
        }
    }
    return entries;
}

bool RavelSyncController::processSchema(const QJsonObject &reply)
{
    qDebug() << "process schema start";
    if (reply.contains(QLatin1String("dbtotals"))) {
        const QJsonObject totals = reply.value(QLatin1String("dbtotals")).toObject();
        for (auto it = totals.begin(); it != totals.end(); ++it)
            qDebug() << "dbtotals: " << it.key() << ": " << it.value().toVariant().toLongLong();
    }
    const bool paged = reply.contains(QLatin1String("dbrequests"));
    const QJsonArray pages = reply.value(QLatin1String("dbrequests")).toArray();
    if (!reply.contains(QLatin1String("dbschema"))) {
        if (paged)
            queuePages(pages);
        return true;
    }
    const QString schema = reply.value(QLatin1String("dbschema")).toString();
    QString error;
    // Unsent rows are never wiped silently: the old database is kept.
    // A copy that did not finish holds nothing of its own, and the copy
    // kept before it stays the newest.
    if (!copyPending() && hasUnsentRows()) {
        const QString kept = Database::keepBackup(5, &error);
        if (kept.isEmpty()) {
            fail(QStringLiteral("Database Error: the local database holds changes not yet sent and no copy "
                                "of it could be kept, so it was not replaced: ")
                 + error);
            return false;
        }
        qWarning() << "RavelSyncController: changes not yet sent were kept in" << kept;
        emit databaseKept(kept);
    }
    // Unsent changes go on after the copy when it comes from the same
    // server: the login named this device.
    // From the wipe until the last page is in, the database is not ready:
    // the mark, on the disk before the wipe, makes the next login copy
    // again after an interruption. Both wait for the disk, off the
    // interface thread; the operation goes on from the schema's end, which
    // asks for the pages (the next start is scheduled there).
    m_schemaCopied = true;
    m_singleShotPending = true;
    const bool started = CarriedChanges::stashAndCopySchema(
        schema, copyPending(), m_loginDeviceId != 0, &RavelSyncController::markCopyPending, this,
        [this, schema, paged, pages](bool ok, const QString &schemaError) {
            m_singleShotPending = false;
            if (!ok) {
                // No data pages for a schema that did not apply.
                fail(QStringLiteral("Database Error: ") + schemaError);
            } else {
                qDebug() << "multipleQueries: " << schema.split(QLatin1Char(';')).size() << "schema statements";
                if (paged)
                    queuePages(pages);
            }
            if (!m_singleShotPending) {
                m_singleShotPending = true;
                QTimer::singleShot(0, this, &RavelSyncController::singleshotNextDownload);
            }
        },
        &error);
    if (!started) {
        m_schemaCopied = false;
        m_singleShotPending = false;
        fail(QStringLiteral("Database Error: the changes not yet sent could not be kept for the fresh copy, "
                            "so it was not made: ")
             + error);
        return false;
    }
    return true;
}

void RavelSyncController::queuePages(const QJsonArray &dbrequests)
{
    // The address is read once for a plan of thousands of pages.
    const QString address = SettingsStore::read(QStringLiteral("ravelurl")).toString();
    const QUrl base = urlAt(address, QString());
    // The whole plan is checked before any of it is queued.
    QVector<QPair<QString, QUrl>> pages;
    pages.reserve(dbrequests.size());
    QSet<QUrl> seen;
    for (const QJsonValue &v : dbrequests) {
        const QString entry = v.toString();
        const QUrl url = urlAt(address, entry);
        // The credentials go with every request: only to our own server.
        if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
            || url.userInfo() != base.userInfo()) {
            fail(QStringLiteral("Message Error: Server asked for a page elsewhere"));
            return;
        }
        if (seen.contains(url)) {
            qDebug() << "dbrequests: the plan names a page twice:" << LogSafe::redacted(url);
            fail(QStringLiteral("Message Error: Server asked for the same page twice"));
            return;
        }
        seen.insert(url);
        pages.append({entry, url});
    }
    QVector<QUrl> urls;
    urls.reserve(pages.size());
    for (const auto &page : qAsConst(pages)) {
        qDebug() << "dbrequests: " << page.first;
        urls.append(page.second);
    }
    // Thousands of pages move the progress once.
    append(urls);
    setProcessingmessage(QStringLiteral("Downloading Database"));
}

bool RavelSyncController::processData(const QJsonObject &reply, const QVector<QByteArray> *rows)
{
    qDebug() << "process data start";
    if (!reply.contains(QLatin1String("dbdata")))
        return true;
    QString error;
    if (!(rows ? SyncDatabase::copyData(*rows, &error)
               : SyncDatabase::copyData(reply.value(QLatin1String("dbdata")).toArray(), &error))) {
        fail(QStringLiteral("Database Error: ") + error);
        return false;
    }
    return true;
}

bool RavelSyncController::processSyncStart(const QJsonObject &reply)
{
    qDebug() << "RavelSyncController::processSyncStart";
    if (reply.contains(QLatin1String("dbtotals"))) {
        const QJsonObject totals = reply.value(QLatin1String("dbtotals")).toObject();
        QStringList tables = totals.keys();
        std::sort(tables.begin(), tables.end());
        for (const QString &table : qAsConst(tables))
            qDebug() << "dbtotals: " << table << ": " << totals.value(table).toVariant().toLongLong();
    }
    // The server took every row of a one-message upload: their local copies
    // give way to the server's, which the pages bring. Only safe once all of
    // them reached it. A completion gave way with the rows its deletions
    // named; one it counted and did not name stays as sent, to meet its
    // copy or go again, as after a lost answer.
    if (m_uploadComplete && m_operation != QLatin1String("sync")) {
        for (auto t = m_upload.sent().constBegin(); t != m_upload.sent().constEnd(); ++t) {
            if (!t.value().isEmpty())
                qWarning() << "RavelSyncController: the completion did not name" << t.value().size()
                           << "sent rows of" << t.key() << "- they stay until the server's copies come";
        }
    }
    const bool uploaded = m_operation == QLatin1String("sync") && m_rowsCounted && !m_failed;
    if (uploaded && !m_upload.sent().isEmpty()) {
        QHash<QString, QSet<qint64>> keys;
        for (auto t = m_upload.sent().constBegin(); t != m_upload.sent().constEnd(); ++t) {
            for (auto r = t.value().constBegin(); r != t.value().constEnd(); ++r)
                keys[t.key()].insert(r.key());
        }
        QString error;
        if (!inWriteTransaction([&](QString *err) { return deleteAcknowledged(keys, err); }, &error)) {
            fail(QStringLiteral("Database Error: ") + error);
            return false;
        }
        m_upload.sent().clear();
    }
    // Rows put back after an earlier download failed stand in for the
    // server's copies, which this download brings (Last Sync has not moved
    // since): they go now, and come back as they were should it fail too.
    // Those changed or named since wait for their copies out of the way.
    bool read = true;
    bool waiting = false;
    const QHash<QString, QSet<qint64>> standIns = LocalChanges::standIns(&read, &waiting);
    if (!read) {
        fail(QStringLiteral("Database Error: the rows put back could not be read"));
        return false;
    }
    if (!standIns.isEmpty() || waiting) {
        QString error;
        const bool dropped = inWriteTransaction(
            [&](QString *err) {
                m_holdingNamed = true;
                const bool held = holdRows(standIns, err);
                m_holdingNamed = false;
                if (!held)
                    return false;
                LocalChanges::setApplying(true);
                const bool dropped = LocalChanges::dropStandIns(err);
                LocalChanges::setApplying(false);
                return dropped;
            },
            &error);
        LocalChanges::placeMoved(dropped);
        if (!dropped) {
            fail(QStringLiteral("Database Error: ") + error);
            return false;
        }
    }
    // The pages hand out keys: recorded until all of them applied (FetchedKeys).
    const QJsonArray pages = reply.value(QLatin1String("dbrequests")).toArray();
    if (!pages.isEmpty()) {
        QString error;
        if (!FetchedKeys::asked(&error)) {
            fail(QStringLiteral("Database Error: the download could not be recorded: ") + error);
            return false;
        }
        m_pagesAhead = pages.size();
    } else {
        // Nothing changed since: nothing handed out is missing here.
        FetchedKeys::applied();
    }
    if (reply.contains(QLatin1String("dbrequests")))
        queuePages(reply.value(QLatin1String("dbrequests")).toArray());
    m_operationDownloaded = true;
    // The upload follows the pages of the server's rows it goes up over,
    // and a new check's steps the pages that bring its copy.
    if (!m_uploadAfterDownload.isEmpty() && !m_failed)
        append(std::exchange(m_uploadAfterDownload, QUrl()));
    if (!m_stepsAfterDownload.isEmpty() && !m_failed) {
        for (const QUrl &url : std::exchange(m_stepsAfterDownload, {}))
            append(url);
    }
    return true;
}

bool RavelSyncController::processSyncData(const QJsonObject &reply, const QVector<QByteArray> *rows)
{
    qDebug() << "process data start";
    // Deletions and rows of one page apply together or not at all. Rows
    // holding a local change the server has not acknowledged are left as
    // they are (the record's triggers). The tables are analysed once, when
    // the operation's pages are all in.
    QVector<SyncDatabase::Statement> batch;
    bool present = false;
    if (reply.contains(QLatin1String("todelete"))) {
        present = true;
        for (const DeleteEntry &e : deletionList(reply, "processSyncData: "))
            batch.append(SyncDatabase::Statement{QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                                     .arg(SyncDatabase::quoted(e.table), SyncDatabase::quoted(e.column)),
                                                 {e.id}});
    }
    if (reply.contains(QLatin1String("dbdata"))) {
        present = true;
        const QJsonArray statements = rows ? QJsonArray() : reply.value(QLatin1String("dbdata")).toArray();
        batch.reserve(batch.size() + statements.size());
        for (const QJsonValue &v : statements)
            batch.append(SyncDatabase::Statement{v.toString(), {}});
    }
    if (!present) {
        if (m_pagesAhead > 0 && --m_pagesAhead == 0)
            FetchedKeys::applied();
        return true;
    }
    QString error;
    // A page of stock checks still to come judges the areas' sets this page meets.
    CountMovements::setCheckPagesAhead(std::any_of(m_downloadQueue.cbegin(), m_downloadQueue.cend(), [](const QUrl &u) {
        return u.path().contains(QLatin1String("/stockinventory/"));
    }));
    CountMovements::setShipmentPagesAhead(std::any_of(m_downloadQueue.cbegin(), m_downloadQueue.cend(), [](const QUrl &u) {
        const QString path = u.path();
        return path.contains(QLatin1String("/shipments/")) || path.contains(QLatin1String("/shipmenthistory/"))
               || path.contains(QLatin1String("/quantitytags/"));
    }));
    const bool applied = SyncDatabase::runPage(batch, rows ? *rows : QVector<QByteArray>(), &error);
    CountMovements::setCheckPagesAhead(false);
    CountMovements::setShipmentPagesAhead(false);
    if (!applied) {
        fail(QStringLiteral("Database Error: ") + error);
        return false;
    }
    // The download's last page is in (FetchedKeys); a record a kill leaves
    // here only costs the next single message a download of its own.
    if (m_pagesAhead > 0 && --m_pagesAhead == 0)
        FetchedKeys::applied();
    if (!m_heldRows.isEmpty()) {
        // Rows the server deleted are not put back; pages may bring named rows under new keys.
        for (const DeleteEntry &e : deletionList(reply, "held: ")) {
            if (e.column.compare(SyncDatabase::keyColumn(e.table), Qt::CaseInsensitive) == 0 && m_heldRows.contains(e.table))
                m_heldRows[e.table].gone.insert(e.id);
        }
        for (const QString &table : SyncDatabase::writtenTables())
            m_tablesArrived.insert(table);
    }
    return true;
}

bool RavelSyncController::loginAsksForCopy(const QJsonObject &reply, bool unnamed)
{
    if (!reply.contains(QLatin1String("nextstep"))) {
        qDebug() << "nextstep UNDEFINED";
        return unnamed;
    }
    return reply.value(QLatin1String("nextstep")).toString() != QLatin1String("sync");
}

bool RavelSyncController::processLogin(const QJsonObject &reply)
{
    const QString nextstep = loginAsksForCopy(reply, true) ? QStringLiteral("newcopy") : QStringLiteral("sync");
    setProcessing(false);
    // A copy that did not finish is done again, whatever the server says.
    if (copyPending()) {
        qDebug() << "RavelSyncController: the last clean copy did not finish, copying again";
        const QString kept = damagedKept();
        setNoticemsg(kept.isEmpty() ? QString::fromLatin1(kCopyAgainNotice)
                                    : QStringLiteral("The local database was damaged and was kept as %1: "
                                                     "a fresh copy is downloaded.")
                                          .arg(QDir::toNativeSeparators(kept)));
        performOperation(QStringLiteral("newcopy"), 0);
        return true;
    }
    // The upload sets aside what this user's rights refuse: their levels,
    // not the last session's.
    Permissions::loadLevels(m_user_id);
    // The copy a login after an address edit started (a login naming no
    // device) is made again by every login until it is complete, as that
    // first login made it, under the id the server gave: a lost reply before
    // its schema came leaves this database's unsent rows (this device's row
    // under its old id among them) for the copy's carry, never for a
    // straight upload the server refuses.
    if (m_loginDeviceId != 0 && SettingsStore::read(QLatin1String(kNewAddressCopyKey)).toBool()) {
        qDebug() << "RavelSyncController: the copy after the address edit did not finish, copying again";
        m_loginDeviceId = 0;
        performOperation(QStringLiteral("newcopy"), 0);
        return true;
    }
    if (nextstep == QLatin1String("sync")) {
        performOperation(QStringLiteral("syncupload"), 0);
        return true;
    }
    // A clean copy replaces the database. Rows this user has not sent go to
    // the server first when the database is this server's: the login named a
    // device (an edited server address resets it to 0). Other users' rows
    // are kept with the old database.
    // Not while a download never applied may have handed out the keys of new
    // rows here: they go with the copy's carry, which meets its rows first
    // (FetchedKeys). Nor while counts were changed here: the straight
    // upload would send them over server counts this device has seen under
    // a last synchronisation from before them; the carry meets them with
    // the copy's counts (CountMovements).
    if (m_loginDeviceId != 0 && unsentCount() > 0 && !FetchedKeys::unknownAtRisk()
        && !CountMovements::waiting(m_user_id)) {
        qDebug() << "RavelSyncController: uploading unsent rows before the clean copy";
        // Straight to the upload: this database may not take the server's rows.
        m_copyAfterUpload = true;
        performOperation(QStringLiteral("syncupload"), 0);
        return true;
    }
    if (m_loginDeviceId == 0)
        SettingsStore::write(QLatin1String(kNewAddressCopyKey), true);
    performOperation(QStringLiteral("newcopy"), 0);
    return true;
}

bool RavelSyncController::uploadAccounting(const QJsonObject &reply)
{
    bool progressed = false;
    if (!reply.contains(QLatin1String("rowsprocessed"))) {
        qDebug() << "rowsprocessed UNDEFINED";
        return false;
    }
    const QJsonObject processed = reply.value(QLatin1String("rowsprocessed")).toObject();
    QStringList tables = processed.keys();
    std::sort(tables.begin(), tables.end());
    qDebug() << "rowsprocessed defined";
    qDebug() << "dbtotalsObject keys:" << tables;
    for (const QString &table : qAsConst(tables)) {
        const QJsonValue v = processed.value(table);
        const int count = v.isDouble() ? v.toInt() : 0;
        qDebug() << "dbtotals: " << table << ": " << count;
        if (!m_pendingdata.contains(table)) {
            qDebug() << "m_pendingdata " << table << " not pending, ignored";
            continue;
        }
        Pending &p = m_pendingdata[table];
        qDebug() << "m_pendingdata " << table << " WAS: " << p.sent;
        if (count > 0) {
            p.sent += count;
            progressed = true;
            // The next page starts after the one the server took.
            if (m_pageLastKey.contains(table))
                m_pageCursor.insert(table, m_pageLastKey.value(table));
        }
        qDebug() << "m_pendingdata " << table << " NOW: " << p.sent << " TOTAL: " << p.total;
        if (p.sent >= p.total) {
            qDebug() << "m_pendingdata sent matches total, remove from pending";
            m_pendingdata.remove(table);
        } else {
            qDebug() << "m_pendingdata sent doesn't match total, work remains";
        }
    }
    return progressed;
}

bool RavelSyncController::allowAnotherPage(const QString &what)
{
    if (++m_unconfirmedPages <= maxUnconfirmedPages)
        return true;
    fail(QStringLiteral("Upload Error: the server did not confirm the %1").arg(what));
    return false;
}

namespace {

// The whole-location checks this upload carries at stage 8 that were
// completed here on a page whose finish never ran (the program died, or
// the step failed): their count reached the location neither here nor,
// as the download before the upload shows, on the server (its copy's
// history line would be here). Whatever stage the server holds: an
// upload of the stage whose answer was lost left it there alone.
QList<qint64> unfinishedCompletions(const QHash<qint64, qint64> &sent)
{
    QList<qint64> checks;
    if (sent.isEmpty())
        return checks;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT 1 FROM stockinventory s JOIN ravel_localchanges c ON c.tablename='stockinventory' "
                             "AND c.rowkey=s.stockinventory_id AND c.inserted=0 WHERE s.stockinventory_id=? AND "
                             "s.status=8 AND s.area_id=0"));
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        q.addBindValue(it.key());
        const bool completed = q.exec() && q.next();
        q.finish();
        bool reached = true;
        if (completed && CountMovements::countReached(it.key(), &reached) && !reached)
            checks.append(it.key());
    }
    std::sort(checks.begin(), checks.end());
    return checks;
}

} // namespace

bool RavelSyncController::processSyncUpload(const QJsonObject &reply)
{
    qDebug() << "processSyncUpload";
    qDebug() << "m_pendingdata: " << m_pendingdata.keys();
    const bool progressed = uploadAccounting(reply);
    if (progressed)
        m_unconfirmedPages = 0;
    // Failed since the page left (its rows could not be marked as sent):
    // nothing more of the upload goes.
    if (m_failed)
        return false;
    // The rows it counted are the server's: known by likeness from now on,
    // written once the next request is on its way (writeAnswered).
    if (progressed)
        m_upload.answered(reply.value(QLatin1String("rowsprocessed")).toObject());

    m_sync_id = 0;
    if (!reply.contains(QLatin1String("sync_id"))) {
        qDebug() << "sync_id UNDEFINED";
    } else {
        m_sync_id = reply.value(QLatin1String("sync_id")).toInt();
        qDebug() << "sync_id: " << m_sync_id << "m_sync_id: " << m_sync_id;
    }

    if (!m_pendingdata.isEmpty()) {
        qDebug() << "m_pendingdata remaining";
        if (m_lastRequestWasPage && !progressed
            && !allowAnotherPage(QStringLiteral("rows of %1").arg(m_pendingdata.keys().join(QLatin1String(", ")))))
            return false;
        const QString path = QStringLiteral("syncapi/syncupload/%1").arg(m_sync_id);
        qDebug() << "appended requesturl: " << path;
        append(serverUrl(path));
        return true;
    }

    qDebug() << "m_pendingdata isEmpty";
    const QString id = QString::number(m_primaryid);
    append(serverUrl(QStringLiteral("syncapi/synccomplete/%1").arg(m_sync_id)));
    // The upload of what went on top of a copy asks for its download alone.
    if (m_putBackUpload) {
        append(serverUrl(QStringLiteral("syncapi/getsync")));
        return true;
    }
    QList<QUrl> steps;
    if (m_operation == QLatin1String("createstockcount"))
        steps << serverUrl(QStringLiteral("syncapi/stockcount"));
    if ((m_operation == QLatin1String("updatescan1") || m_operation == QLatin1String("updatescan2"))
        && !m_checkTakenFurther) {
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id));
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id));
    }
    if (m_operation == QLatin1String("finishscan1"))
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/finishscan1").arg(id));
    if (m_operation == QLatin1String("finishscan2"))
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/finishscan2").arg(id));
    if (m_operation == QLatin1String("updatelocation")) {
        // The server's copy of the count erases what moved after the scan.
        noteCopyAsked();
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(id));
    }
    // A delete given up for a check taken further elsewhere is not asked for.
    if (m_operation == QLatin1String("deletescan") && !m_deleteGivenUp)
        steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/delete").arg(id));
    // A completion saved here whose finish never ran goes on as the
    // page's finish would: the server copies the count, and what moved
    // after the scan goes on top again once the download shows the copy.
    if (!m_copyAfterUpload && m_operation != QLatin1String("updatelocation")) {
        for (const qint64 check : unfinishedCompletions(m_upload.sent().value(QStringLiteral("stockinventory")))) {
            QString error;
            if (!CountMovements::awaitPutBack(check, &error)) {
                fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + error);
                return false;
            }
            qDebug() << "RavelSyncController: stock check" << check << "completed here goes on to the server's copy";
            m_ownCopySteps.insert(check);
            steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check));
        }
        // A count applied here that the upload held back: its check's copy.
        QList<qint64> held;
        QString error;
        if (m_ownCopiesWait && !CountMovements::heldForOwnCopy(&held, &error)) {
            fail(QStringLiteral("Database Error: the stock check's completion could not be read: ") + error);
            return false;
        }
        for (const qint64 check : qAsConst(held)) {
            if (m_ownCopySteps.contains(check))
                continue;
            qDebug() << "RavelSyncController: stock check" << check << "applied here goes on to the server's copy";
            m_ownCopySteps.insert(check);
            m_heldCopyAsked = true;
            steps << serverUrl(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(check));
        }
    }
    // A clean copy follows: nothing to download into this database.
    if (!m_copyAfterUpload)
        steps << serverUrl(QStringLiteral("syncapi/getsync"));
    // A check that went up as a new row may be stored under another key:
    // its steps follow the download that brings it (followCheck).
    if (!m_copyAfterUpload && steps.size() > 1 && checkGoesUpNew()) {
        append(serverUrl(QStringLiteral("syncapi/getsync")));
        m_stepsAfterDownload = steps;
        return true;
    }
    for (const QUrl &url : qAsConst(steps))
        append(url);
    return true;
}

namespace {

const QStringList &stockCountOperations()
{
    static const QStringList names{"updatescan1", "updatescan2", "finishscan1", "finishscan2", "updatelocation",
                                   "deletescan", "updatediscrepancies", "finishdiscrepancies", "mergescans",
                                   "emailstockcount"};
    return names;
}

} // namespace

namespace {

// The last stage a scan operation works in.
int lastStageOf(const QString &operation)
{
    if (operation == QLatin1String("updatescan1") || operation == QLatin1String("finishscan1"))
        return 3;
    if (operation == QLatin1String("updatescan2") || operation == QLatin1String("finishscan2"))
        return 5;
    if (operation == QLatin1String("updatelocation"))
        return 7;
    return -1;
}

} // namespace

bool RavelSyncController::discrepanciesStillDue()
{
    QString error;
    bool given = false;
    if (!giveUpStaleScans(&given, &error, &m_furtherChecks)) {
        fail(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        return false;
    }
    if (!given)
        return true;
    m_checkTakenFurther = true;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges c JOIN stockinventorydiscrepancies d ON "
                             "d.stockinventorydiscrepancy_id=c.rowkey WHERE c.tablename='stockinventorydiscrepancies' AND "
                             "d.stockinventory_id=?)"));
    q.addBindValue(m_primaryid);
    return q.exec() && q.next() && q.value(0).toBool();
}

bool RavelSyncController::changedAtNotedStage(int check)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM ravel_localcheckseen n WHERE n.stockinventory_id=?) AND (EXISTS (SELECT 1 FROM "
        "ravel_localchanges c JOIN stockinventorydiscrepancies d ON d.stockinventorydiscrepancy_id=c.rowkey WHERE "
        "c.tablename='stockinventorydiscrepancies' AND d.stockinventory_id=?) OR EXISTS (SELECT 1 FROM "
        "ravel_localchanges c JOIN stockinventory s ON s.stockinventory_id=c.rowkey WHERE c.tablename='stockinventory' "
        "AND s.stockinventory_id=? AND s.status=0))"));
    for (int i = 0; i < 3; ++i)
        q.addBindValue(check);
    return q.exec() && q.next() && q.value(0).toBool();
}

bool RavelSyncController::checkDeletedHere() const
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=?"));
    q.addBindValue(m_primaryid);
    return !q.exec() || !q.next() || q.value(0).toInt() == 0;
}

bool RavelSyncController::checkPassedHere() const
{
    const int last = lastStageOf(m_operation);
    if (last < 0 || m_primaryid <= 0)
        return false;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=?"));
    q.addBindValue(m_primaryid);
    return q.exec() && q.next() && q.value(0).toInt() > last;
}

// The server copied the check's confirmed set over the location's stock
// (an Update Location, a discrepancy page's finish) and the download brought
// it: what moved there after the scan goes on top again, and the counts
// that wait here (that put-back, the moves made here, a count applied here)
// go up in the same operation (`mayUpload`), before success is told. True
// when that upload is queued.
bool RavelSyncController::putBackAfterCopy(bool mayUpload)
{
    // A retried completion the download shows as done from here is a
    // success (as the operation's end tells it): its put-back goes up too.
    if (m_failed && mayUpload && m_copyAsked && m_ownCompletionRefused && !m_checkTakenFurther
        && !m_discrepancyPageRefused && completedFromHere()) {
        m_failed = false;
        setErrormsg(QString());
    }
    const bool asked = std::exchange(m_copyAsked, false);
    // In a whole database: the copies noted here (this operation's, or one
    // whose download was cut before) that a download showed go on top once.
    if (m_failed || copyPending())
        return false;
    QString error;
    // Without warehouse mode a count the page applied here gives way to the
    // copy its step asked once the download shows it.
    // A check another device completed is taken further first, as before
    // an upload.
    QVector<qint64> given;
    bool stale = false;
    // So does a count an upload held back for the copy it asked.
    const bool ownCopy = (asked && m_checkAppliedBefore && !SettingsStore::read(QStringLiteral("warehousemode")).toBool())
                         || std::exchange(m_heldCopyAsked, false);
    if (ownCopy
        && !(giveUpStaleScans(&stale, &error, &m_furtherChecks) && (m_checkTakenFurther = m_checkTakenFurther || stale, true)
             && giveUpCopiedCompletions(&error, &given))) {
        m_failed = true;
        setErrormsg(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        return false;
    }
    bool met = false;
    if (!CountMovements::standOnNotedCopies(m_user_id, RavelClock::storedNow(), &met, &error)) {
        m_failed = true;
        setErrormsg(QStringLiteral("Database Error: the movements after the stock check's scan could not be kept: ")
                    + error);
        return false;
    }
    // A count applied here before the copy goes up over it by itself; the
    // tags that came after the scan, which the copy took off, stay live
    // (standOnNotedCopies, by the note of the own copy).
    if (!mayUpload || !(asked || (met && uploadOperations().contains(m_operation))) || m_copyAfterUpload || m_putBackUpload
        || !CountMovements::waiting(m_user_id))
        return false;
    // The server counts the upload of this operation unheard until the last
    // synchronisation moves on to it, and would take a row sent under a key
    // that upload carried as new, with the same creation stamp, for that
    // row sent again: such rows wait for the next synchronisation.
    if (!m_sentNew.isEmpty()) {
        QString error;
        const QString until = m_operationStarted.toUTC().toString(QLatin1String(kTimeFormat));
        if (!inWriteTransaction([&](QString *err) { return LocalChanges::holdSentKeys(m_sentNew, until, err); },
                                &error)) {
            m_failed = true;
            setErrormsg(QStringLiteral("Database Error: ") + error);
            return false;
        }
    }
    m_putBackUpload = true;
    setOperationStage(QStringLiteral("upload"));
    // New rows go up in a later second than the last synchronisation and
    // the last upload, as a first request does (singleshotNextDownload
    // waits for it).
    m_firstRequestWaits = msUntilSecondAfter(SessionState::lastSynced()) > 0 || msUntilAfterUploadSecond(m_device_id) > 0;
    if (!m_firstRequestWaits)
        noteUploadSecond(m_device_id, ServerClock::operationStart());
    append(serverUrl(QStringLiteral("syncapi/syncupload")));
    return true;
}

void RavelSyncController::noteCopyAsked()
{
    // A count that reached the location here before the operation is not
    // erased by the copy (the server refuses it). A copy whose answer was
    // lost is met by the retry that asks again.
    m_copyAsked = m_primaryid > 0;
    // Noted for good before the step is asked: a download cut after it
    // leaves the put-back to the next one that shows the copy.
    // Over a count applied here, the copy is this device's own: noted too,
    // so that the download that shows it settles it, however late it comes.
    QString error;
    if (m_copyAsked
        && !(m_checkAppliedBefore ? CountMovements::awaitOwnCopy(m_primaryid, &error)
                                  : CountMovements::awaitPutBack(m_primaryid, &error)))
        fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + error);
}

namespace {

// The check whose copy step `url` asks for (0: none).
qint64 completionStepCheck(const QUrl &url)
{
    static const QRegularExpression step(QStringLiteral("/syncapi/stockcount/(\\d+)/updatelocation$"));
    const QRegularExpressionMatch match = step.match(url.path());
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

} // namespace

bool RavelSyncController::noteOwnCompletionStep(const QUrl &url, QString *error)
{
    m_seenBeforeStep = -1;
    const qint64 check = completionStepCheck(url);
    m_stepAsked = check;
    // The area's counts typed since the scan, as they stand once the
    // download before the step is in.
    if (check > 0 && check == m_primaryid && m_copyAsked && !m_checkAppliedBefore
        && !CountMovements::keepAreaSets(check, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database();
    if (check > 0 && LocalChanges::hasTable(Database::handleOf(db), "ravel_localstepasked")
        && !inWriteTransaction([&](QString *error) {
               QSqlQuery q(db);
               q.prepare(QStringLiteral("SELECT 1 FROM ravel_localstepasked WHERE stockinventory_id=?"));
               q.addBindValue(check);
               if (!q.exec()) {
                   *error = q.lastError().text();
                   return false;
               }
               if (q.next())
                   m_askedBefore.insert(check);
               q.finish();
               return SyncDatabase::exec(db, QStringLiteral("INSERT OR IGNORE INTO ravel_localstepasked "
                                                            "(stockinventory_id) VALUES (?)"),
                                         {check}, error);
           }, error))
        return false;
    if (check <= 0 || !LocalChanges::hasTable(Database::handleOf(db), "ravel_localcheckseen"))
        return true;
    return inWriteTransaction([&](QString *error) {
        // A completion made here, its stage not sent, that this device
        // noted at an earlier stage.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT n.status FROM ravel_localcheckseen n JOIN stockinventory s ON "
                                 "s.stockinventory_id=n.stockinventory_id JOIN ravel_localchanges c ON "
                                 "c.tablename='stockinventory' AND c.rowkey=s.stockinventory_id WHERE "
                                 "n.stockinventory_id=? AND s.status=8 AND n.status BETWEEN 0 AND 7"));
        q.addBindValue(check);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        if (!q.next())
            return true;
        const int seen = q.value(0).toInt();
        q.finish();
        if (!SyncDatabase::exec(db, QStringLiteral("UPDATE ravel_localcheckseen SET status=8 WHERE stockinventory_id=?"),
                                {check}, error))
            return false;
        m_seenBeforeStep = seen;
        return true;
    }, error);
}

bool RavelSyncController::ownCompletionStepRefused(QString *error)
{
    const int seen = std::exchange(m_seenBeforeStep, -1);
    const qint64 check = completionStepCheck(m_replyUrl);
    QSqlDatabase db = QSqlDatabase::database();
    // Refused at its first asking: the server holds nothing of this
    // device's asking, and a later one is a first again. A copy a download
    // shows then is another device's, which put back what moved after the
    // scan itself: none waits for a put-back from here.
    if (check > 0 && check == std::exchange(m_stepAsked, 0) && !m_askedBefore.contains(check)
        && LocalChanges::hasTable(Database::handleOf(db), "ravel_localstepasked")
        && !inWriteTransaction([&](QString *error) {
               return SyncDatabase::exec(db,
                                         QStringLiteral("DELETE FROM ravel_localstepasked WHERE stockinventory_id=?"),
                                         {check}, error)
                      && CountMovements::forgoPutBack(check, error, false);
           }, error))
        return false;
    if (seen < 0 || check <= 0)
        return true;
    return inWriteTransaction([&](QString *error) {
        return SyncDatabase::exec(db,
                                  QStringLiteral("UPDATE ravel_localcheckseen SET status=? WHERE stockinventory_id=? AND "
                                                 "status=8"),
                                  {seen, check}, error);
    }, error);
}

namespace {

// Column `column` (its index) of the server's version of a row kept beside
// a change made here (`serverrow`, the row's values as text); invalid when
// it cannot be read.
QVariant serverValueOf(const QVariant &serverrow, int column)
{
    if (serverrow.isNull() || column < 0)
        return QVariant();
    QSqlQuery v(QSqlDatabase::database());
    if (!v.exec(QStringLiteral("SELECT column%1 FROM (VALUES (%2))").arg(column + 1).arg(serverrow.toString()))
        || !v.next())
        return QVariant();
    return v.value(0);
}

QString serverColumnOf(const QVariant &serverrow, int column)
{
    return serverValueOf(serverrow, column).toString();
}

// The stage of the server's version of a check; -1 when it cannot be read.
int serverStageOf(const QVariant &serverrow, int statusColumn)
{
    const QVariant stage = serverValueOf(serverrow, statusColumn);
    return stage.isValid() ? stage.toInt() : -1;
}

} // namespace

bool RavelSyncController::completedOnServer() const
{
    const int statusColumn = SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("status"));
    if (m_primaryid <= 0 || statusColumn < 0)
        return false;
    QSqlQuery q(QSqlDatabase::database());
    // Stage 8 alone is no completion: a device's own save moves its check
    // there and an upload carries it before the location update. The count
    // reached the location once the server's history line of it came down.
    q.prepare(QStringLiteral("SELECT s.status, c.change_id IS NOT NULL, o.serverrow, EXISTS (SELECT 1 FROM "
                             "locationhistory h WHERE h.cause=2 AND h.cause_id=s.stockinventory_id AND NOT EXISTS "
                             "(SELECT 1 FROM ravel_localchanges hc WHERE hc.tablename='locationhistory' AND "
                             "hc.rowkey=h.locationhistory_id AND hc.inserted=1)) FROM stockinventory s LEFT JOIN "
                             "ravel_localchanges c ON c.tablename='stockinventory' AND c.rowkey=s.stockinventory_id "
                             "LEFT JOIN ravel_localoriginals o ON o.tablename='stockinventory' AND "
                             "o.rowkey=s.stockinventory_id WHERE s.stockinventory_id=?"));
    q.addBindValue(m_primaryid);
    if (!q.exec() || !q.next())
        return false;
    const int server = q.value(1).toBool() ? serverStageOf(q.value(2), statusColumn) : q.value(0).toInt();
    return server == 8 && q.value(3).toBool();
}

bool RavelSyncController::completedFromHere() const
{
    if (m_primaryid <= 0)
        return false;
    // Another device may be signed in as this user: the server's line of
    // the completion is this device's only where it asked the step before
    // (its answer lost). A line this device wrote and has not sent is its
    // own. A device without an id (a single message) judges by the user.
    const bool asked = m_device_id <= 0 || m_askedBefore.contains(m_primaryid);
    QSqlDatabase db = QSqlDatabase::database();
    if (!asked && !LocalChanges::hasTable(Database::handleOf(db), "ravel_localchanges"))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT s.status=8 AND EXISTS (SELECT 1 FROM locationhistory h WHERE h.cause=2 AND "
                             "h.cause_id=s.stockinventory_id AND h.createdby=?%1) FROM stockinventory s WHERE "
                             "s.stockinventory_id=?")
                  .arg(asked ? QString()
                             : QStringLiteral(" AND EXISTS (SELECT 1 FROM ravel_localchanges hc WHERE "
                                              "hc.tablename='locationhistory' AND hc.rowkey=h.locationhistory_id AND "
                                              "hc.inserted=1)")));
    q.addBindValue(m_user_id);
    q.addBindValue(m_primaryid);
    return q.exec() && q.next() && q.value(0).toBool();
}

void RavelSyncController::takeCheckAsServerHolds()
{
    takeOperationsCheck();
    if (m_failed)
        return;
    // Any other check whose scan here the server's stages passed.
    QString error;
    bool given = false;
    if (!giveUpStaleScans(&given, &error, &m_furtherChecks)) {
        fail(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        return;
    }
    if (given)
        m_checkTakenFurther = true;
    if (!giveUpCopiedCompletions(&error))
        fail(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
}

namespace {

// The stage the downloads left check `check` at on the server: its row
// here, or the server's version kept beside a change made here; -1 when
// not known.
int serverStageHere(qint64 check)
{
    const int statusColumn = SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("status"));
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT s.status, c.change_id IS NOT NULL, o.serverrow FROM stockinventory s LEFT JOIN "
                             "ravel_localchanges c ON c.tablename='stockinventory' AND c.rowkey=s.stockinventory_id LEFT "
                             "JOIN ravel_localoriginals o ON o.tablename='stockinventory' AND "
                             "o.rowkey=s.stockinventory_id WHERE s.stockinventory_id=?"));
    q.addBindValue(check);
    if (statusColumn < 0 || !q.exec() || !q.next())
        return -1;
    return q.value(1).toBool() ? serverStageOf(q.value(2), statusColumn) : q.value(0).toInt();
}

} // namespace

bool RavelSyncController::holdOwnCopyRefusal(const QString &text)
{
    const qint64 own = completionStepCheck(m_replyUrl);
    if (own <= 0 || !m_ownCopySteps.contains(own) || m_copyAfterUpload
        || !m_replyUrl.path().endsWith(QLatin1String("/updatelocation")))
        return false;
    halt();
    setErrormsg(QString());
    if (m_heldRefusal.isEmpty())
        m_heldRefusal = text;
    m_refusedOwnCopies.insert(own);
    const QUrl getsync = serverUrl(QStringLiteral("syncapi/getsync"));
    if (!m_downloadQueue.contains(getsync))
        append(getsync);
    return true;
}

void RavelSyncController::settleRefusedOwnCopies()
{
    const QSet<qint64> refused = std::exchange(m_refusedOwnCopies, {});
    if (m_noticemsg == QLatin1String(kCheckDeletedNotice))
        setNoticemsg(QString());
    // The download did not come: nothing is known of the checks.
    if (refused.isEmpty() || !m_errormsg.isEmpty())
        return;
    bool others = false;
    QList<qint64> deleted;
    for (const qint64 check : refused) {
        if (serverStageHere(check) == 0)
            deleted << check;
        else
            others = true;
    }
    QString error;
    const bool given = Database::inWrite(QSqlDatabase::database(), [&deleted](QString *error) {
        for (const qint64 check : qAsConst(deleted)) {
            // What it wrote here goes back to the server's, the check with it.
            if (!giveUpCompletion(check, error, false) || !CountMovements::forgoPutBack(check, error)
                || !OnceActions::giveUpChanges(QStringLiteral("stockinventorydiscrepancies"),
                                               QStringLiteral("stockinventory_id=?"), {check}, error)
                || !OnceActions::giveUpChanges(QStringLiteral("stockinventory"), QStringLiteral("stockinventory_id=?"),
                                               {check}, error))
                return false;
            qDebug() << "RavelSyncController: stock check" << check
                     << "was deleted on another device: the completion made here goes back to the server's";
        }
        return true;
    }, &error);
    if (!given) {
        m_failed = true;
        setErrormsg(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        return;
    }
    if (deleted.isEmpty())
        return;
    // Nothing failed but refusals of checks the server still holds.
    if (!others) {
        m_failed = false;
        m_heldRefusal.clear();
    }
    setNoticemsg(QString::fromLatin1(kCheckDeletedNotice));
    postNotice(QString::fromLatin1(kCheckDeletedNotice));
}

void RavelSyncController::noteAppliedCompletions()
{
    QSqlQuery q(QSqlDatabase::database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT s.stockinventory_id FROM ravel_localchanges c JOIN stockinventory s ON "
                               "s.stockinventory_id=c.rowkey WHERE c.tablename='stockinventory' AND c.inserted=0 AND "
                               "s.status=8 AND IFNULL(s.area_id, 0)=0 AND EXISTS (SELECT 1 FROM locationhistory h JOIN "
                               "ravel_localchanges hc ON hc.tablename='locationhistory' AND "
                               "hc.rowkey=h.locationhistory_id AND hc.inserted=1 WHERE h.cause=2 AND "
                               "h.cause_id=s.stockinventory_id AND h.location_id=s.location_id)"))) {
        // A database of an earlier schema holds no such completion.
        qDebug() << "RavelSyncController: the completions applied here could not be read:" << q.lastError().text();
        return;
    }
    QList<qint64> checks;
    while (q.next())
        checks.append(q.value(0).toLongLong());
    q.finish();
    for (const qint64 check : qAsConst(checks)) {
        QString error;
        if (!CountMovements::awaitOwnCopy(check, &error)) {
            fail(QStringLiteral("Database Error: the stock check's completion could not be noted: ") + error);
            return;
        }
    }
}

void RavelSyncController::takeOperationsCheck()
{
    if (m_operation != QLatin1String("updatescan1") && m_operation != QLatin1String("updatescan2"))
        return;
    followCheck();
    if (!checkPassedHere())
        return;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT scan1quantity_id, scan2quantity_id FROM stockinventory WHERE stockinventory_id=?"));
    q.addBindValue(m_primaryid);
    if (!q.exec() || !q.next())
        return;
    const qint64 set = q.value(m_operation == QLatin1String("updatescan1") ? 0 : 1).toLongLong();
    q.finish();
    // The scan the other device's later stages passed goes back to the
    // server's, and the check with it.
    QString error;
    const bool given = (set <= 0
                        || (OnceActions::giveUpChanges(QStringLiteral("quantityproducts"), QStringLiteral("quantity_id=?"),
                                                       {set}, &error)
                            && OnceActions::giveUpChanges(QStringLiteral("quantitytags"), QStringLiteral("quantity_id=?"),
                                                          {set}, &error)
                            && OnceActions::giveUpChanges(QStringLiteral("quantities"), QStringLiteral("quantity_id=?"),
                                                          {set}, &error)))
                       && OnceActions::giveUpChanges(QStringLiteral("stockinventory"),
                                                     QStringLiteral("stockinventory_id=?"), {m_primaryid}, &error);
    if (!given) {
        fail(QStringLiteral("Database Error: the stock check could not take the server's stage: ") + error);
        return;
    }
    qDebug() << "RavelSyncController: stock check" << m_primaryid << "was taken further on another device;"
             << m_operation << "sends nothing of its scan";
    m_checkTakenFurther = true;
    if (!m_furtherChecks.contains(m_primaryid))
        m_furtherChecks << m_primaryid;
}

QString RavelSyncController::checkTakenFurtherNotice(QList<qint64> checks)
{
    QString text = QString::fromLatin1(kCheckFurtherNotice);
    checks.removeAll(0);
    if (checks.isEmpty())
        return text;
    std::sort(checks.begin(), checks.end());
    checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
    QStringList numbers;
    for (const qint64 check : qAsConst(checks))
        numbers << QString::number(check);
    text.chop(1);
    return text + QStringLiteral(" (stock count%1 %2).")
                      .arg(numbers.size() > 1 ? QStringLiteral("s") : QString(), numbers.join(QStringLiteral(", ")));
}

bool RavelSyncController::isCheckTakenFurtherNotice(const QString &text)
{
    QString start = QString::fromLatin1(kCheckFurtherNotice);
    start.chop(1);
    return text.startsWith(start);
}

void RavelSyncController::dropCheckTakenFurtherNotice()
{
    if (isCheckTakenFurtherNotice(m_noticemsg))
        setNoticemsg(QString());
}

QString RavelSyncController::checkCompletedFirstNotice()
{
    return QString::fromLatin1(kCheckCompletedFirstNotice);
}

void RavelSyncController::noteUnnotedChecks()
{
    const int statusColumn = SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("status"));
    if (statusColumn < 0 || !LocalChanges::active())
        return;
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The checks the server holds (not new here) with unsent reasons, or
    // deleted here, and no note: the stage stored here, or, beside a change
    // made here, the server's as it came last.
    if (!q.exec(QStringLiteral(
            "SELECT s.stockinventory_id, s.status, s.modified, c.change_id IS NOT NULL, o.serverrow FROM stockinventory s "
            "LEFT JOIN ravel_localchanges c ON c.tablename='stockinventory' AND c.rowkey=s.stockinventory_id LEFT JOIN "
            "ravel_localoriginals o ON o.tablename='stockinventory' AND o.rowkey=s.stockinventory_id WHERE NOT EXISTS "
            "(SELECT 1 FROM ravel_localcheckseen n WHERE n.stockinventory_id=s.stockinventory_id) AND IFNULL(c.inserted, "
            "0)<>1 AND ((c.change_id IS NOT NULL AND s.status=0) OR s.stockinventory_id IN (SELECT d.stockinventory_id "
            "FROM ravel_localchanges dc JOIN stockinventorydiscrepancies d ON d.stockinventorydiscrepancy_id=dc.rowkey "
            "WHERE dc.tablename='stockinventorydiscrepancies'))"))) {
        qDebug() << "RavelSyncController: the stock checks' unnoted changes could not be read:" << q.lastError().text();
        return;
    }
    QVector<QVariantList> notes;
    while (q.next()) {
        int stage = q.value(1).toInt();
        if (q.value(3).toBool()) {
            stage = serverStageOf(q.value(4), statusColumn);
            if (stage < 0)
                continue;
        }
        notes.append({q.value(0), stage, q.value(2)});
    }
    q.finish();
    if (notes.isEmpty())
        return;
    // All notes or none, in one transaction (inside the caller's, if any).
    QString error;
    const bool outer = !Database::inTransaction(db);
    if (outer && !Database::beginWrite(db, &error)) {
        qDebug() << "RavelSyncController: the stock checks' stages could not be noted:" << error;
        return;
    }
    QSqlQuery note(db);
    note.prepare(QStringLiteral("INSERT OR IGNORE INTO ravel_localcheckseen (stockinventory_id, status, modified) "
                                "VALUES (?, ?, ?)"));
    bool ok = true;
    for (const QVariantList &n : qAsConst(notes)) {
        for (const QVariant &v : n)
            note.addBindValue(v);
        ok = note.exec();
        if (!ok) {
            qDebug() << "RavelSyncController: stock check" << n.first() << "stage could not be noted:"
                     << note.lastError().text();
            break;
        }
        qDebug() << "RavelSyncController: stock check" << n.first() << "unsent changes taken as made at stage" << n.at(1);
    }
    note.finish();
    if (outer && !(ok ? db.commit() : db.rollback()))
        qDebug() << "RavelSyncController: the stock checks' stages could not be noted:" << db.lastError().text();
}

namespace {

// Check `check`'s completion made here and never sent: its copy onto the
// location goes back to the server's rows, with its history entry and
// lines, in one transaction. The movements made here and not sent (a sale
// after it) stay, on top of the server's counts, and go up as movements.
// `putBack`: what the server's copy erased after the scan is noted to go
// on top once (standOnNotedCopies), in the same transaction.
bool giveUpCompletion(qint64 check, QString *error, bool putBack = false)
{
    QSqlDatabase db = QSqlDatabase::database();
    sqlite3 *handle = Database::handleOf(db);
    if (!handle)
        return true;
    bool ok = true;
    std::vector<std::pair<qint64, qint64>> entries; // entry, the location's set
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT h.locationhistory_id, l.quantity_id, h.location_id FROM locationhistory h JOIN ravel_localchanges c ON "
            "c.tablename='locationhistory' AND c.rowkey=h.locationhistory_id AND c.inserted=1 JOIN locations l ON "
            "l.location_id=h.location_id WHERE h.cause=2 AND h.cause_id=? AND IFNULL(l.quantity_id, 0)<>0"));
        q.addBindValue(check);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            entries.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    // Its copy (an area's check has no entry), noted as it was made.
    const bool copy = CountMovements::copyNoted(check);
    if (entries.empty() && !copy)
        return true;
    const bool outer = sqlite3_get_autocommit(handle) != 0;
    if (outer ? !Database::beginWrite(db, error)
              : !SyncDatabase::exec(db, QStringLiteral("SAVEPOINT ravel_completion"), {}, error))
        return false;
    const QString heldExists = QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='ravel_localheld'");
    bool held = false;
    {
        QSqlQuery q(db);
        held = q.exec(heldExists) && q.next();
    }
    for (const auto &e : entries) {
        if (!ok)
            break;
        const qint64 entry = e.first, set = e.second;
        // What moved here besides the completion, not sent: by product.
        QVector<QPair<qint64, qint64>> moved;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral(
                "SELECT lp.product_id, SUM(IFNULL(lp.new_quantity, 0)-IFNULL(lp.old_quantity, 0)) FROM "
                "locationhistoryproducts lp JOIN ravel_localchanges c ON c.tablename='locationhistoryproducts' AND "
                "c.rowkey=lp.locationhistoryproduct_id AND c.inserted=1 JOIN locationhistory h ON "
                "h.locationhistory_id=lp.locationhistory_id JOIN locations l ON l.location_id=h.location_id WHERE "
                "l.quantity_id=? AND h.locationhistory_id<>? GROUP BY lp.product_id"));
            q.addBindValue(set);
            q.addBindValue(entry);
            ok = q.exec();
            while (ok && q.next()) {
                if (q.value(1).toLongLong() != 0)
                    moved.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
            }
            if (!ok && error)
                *error = q.lastError().text();
        }
        // The set's rows back to the server's; a tag row an item's own
        // change here (its sale) wrote stays, and so does one the copy
        // noted (giveUpCopy).
        const QString noted = CountMovements::notedTagRows();
        ok = ok
             && OnceActions::giveUpChanges(QStringLiteral("quantityproducts"), QStringLiteral("quantity_id=?"), {set},
                                           error)
             && OnceActions::giveUpChanges(QStringLiteral("quantitytags"),
                                           QStringLiteral("quantity_id=? AND NOT EXISTS (SELECT 1 FROM ravel_localchanges "
                                                          "p WHERE p.tablename='productinstances' AND "
                                                          "p.rowkey=t.productinstance_id)%1")
                                               .arg(noted.isEmpty() ? QString()
                                                                    : QStringLiteral(" AND t.quantitytag_id NOT IN (%1)")
                                                                          .arg(noted)),
                                           noted.isEmpty() ? QVariantList{set} : QVariantList{set, check}, error)
             && OnceActions::giveUpChanges(QStringLiteral("quantities"), QStringLiteral("quantity_id=?"), {set}, error)
             && (!held
                 || SyncDatabase::exec(db,
                                       QStringLiteral("DELETE FROM ravel_localheld WHERE act IN (SELECT "
                                                      "locationhistoryproduct_id FROM locationhistoryproducts WHERE "
                                                      "locationhistory_id=?) OR line IN (SELECT locationhistoryproduct_id "
                                                      "FROM locationhistoryproducts WHERE locationhistory_id=?)"),
                                       {entry, entry}, error))
             && OnceActions::giveUpChanges(QStringLiteral("locationhistoryproducts"), QStringLiteral("locationhistory_id=?"),
                                           {entry}, error)
             && OnceActions::giveUpChanges(QStringLiteral("locationhistory"), QStringLiteral("locationhistory_id=?"),
                                           {entry}, error);
        // The movements go on the product's row (its lowest), recorded as
        // changes of this device's.
        const QString now = RavelClock::storedNow();
        const int user = SessionState::userId();
        for (const auto &m : qAsConst(moved)) {
            if (!ok)
                break;
            QSqlQuery u(db);
            u.prepare(QStringLiteral(
                "UPDATE quantityproducts SET total=IFNULL(total, 0)+?, tagged=MAX(0, MIN(IFNULL(tagged, 0), "
                "IFNULL(total, 0)+?)), untagged=IFNULL(total, 0)+?-MAX(0, MIN(IFNULL(tagged, 0), IFNULL(total, 0)+?)), "
                "modified=?, modifiedby=? WHERE quantityproduct_id=(SELECT MIN(quantityproduct_id) FROM "
                "quantityproducts WHERE quantity_id=? AND product_id=?)"));
            for (const QVariant &v : QVariantList{m.second, m.second, m.second, m.second, now, user, set, m.first})
                u.addBindValue(v);
            ok = u.exec();
            if (ok && u.numRowsAffected() == 0) {
                QSqlQuery i(db);
                i.prepare(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, "
                                         "created, createdby, modified, modifiedby) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)"));
                for (const QVariant &v : QVariantList{set, m.first, m.second, m.second, now, user, now, user})
                    i.addBindValue(v);
                ok = i.exec();
                if (!ok && error)
                    *error = i.lastError().text();
            } else if (!ok && error) {
                *error = u.lastError().text();
            }
        }
        if (ok)
            qDebug() << "RavelSyncController: stock check" << check << "completion made here goes back to the server's;"
                     << moved.size() << "products keep what moved here since";
    }
    ok = ok && (!copy || CountMovements::giveUpCopy(check, error));
    // The lines left are chained again from the counts as they stand.
    ok = ok && CountMovements::chainHistory(handle, error);
    ok = ok && CountMovements::forgoTrips(check, error) && (!putBack || CountMovements::awaitPutBack(check, error));
    if (outer) {
        if (ok && db.commit())
            return true;
        if (ok && error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (ok)
        return SyncDatabase::exec(db, QStringLiteral("RELEASE ravel_completion"), {}, error);
    SyncDatabase::exec(db, QStringLiteral("ROLLBACK TO ravel_completion"));
    SyncDatabase::exec(db, QStringLiteral("RELEASE ravel_completion"));
    return false;
}

} // namespace

namespace {

// Whether the server's completion of check `check` is this device's own
// copy step, asked before with its answer lost: the step is noted as asked
// here and the server's entry of the check is this user's.
bool completedByOwnStep(qint64 check, int user)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!LocalChanges::hasTable(Database::handleOf(db), "ravel_localstepasked"))
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localstepasked WHERE stockinventory_id=?) AND EXISTS "
                             "(SELECT 1 FROM locationhistory h WHERE h.cause=2 AND h.cause_id=? AND h.createdby=? AND "
                             "NOT EXISTS (SELECT 1 FROM ravel_localchanges c WHERE c.tablename='locationhistory' AND "
                             "c.rowkey=h.locationhistory_id AND c.inserted<>0))"));
    for (const QVariant &v : QVariantList{check, check, user})
        q.addBindValue(v);
    return q.exec() && q.next() && q.value(0).toBool();
}

// Whether check `check`'s completion made here has its entry on the
// location still unsent.
bool completionUnsent(qint64 check)
{
    bool unsent = false;
    return CountMovements::completionUnsent(check, &unsent) && unsent;
}

} // namespace

bool RavelSyncController::giveUpCopiedCompletions(QString *error, QVector<qint64> *given)
{
    // Without warehouse mode a page applies the count here and its own step
    // has the server copy it too: the server's entry stands alone, and what
    // the copy erased after the scan goes on top as it does in that mode.
    const bool withoutWarehouse = !SettingsStore::read(QStringLiteral("warehousemode")).toBool();
    QSqlDatabase db = QSqlDatabase::database();
    // A database of an earlier schema, without the record of changes or the
    // history's causes, holds no such completion.
    const QStringList history = SyncDatabase::columns(QStringLiteral("locationhistory"));
    if (!LocalChanges::hasTable(Database::handleOf(db), "ravel_localchanges")
        || !history.contains(QLatin1String("cause")) || !history.contains(QLatin1String("cause_id"))
        || !history.contains(QLatin1String("location_id")))
        return true;
    // A server row of the history: no entry, or the change of a row that
    // came down. A check made here and not yet taken names no server check.
    const QString serverRow = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM ravel_localchanges %1 WHERE %1.tablename='%2' AND %1.rowkey=%3 AND %1.inserted<>0)");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // From the few unsent entries, not the whole history.
    if (!q.exec(QStringLiteral("SELECT DISTINCT h.cause_id FROM ravel_localchanges c CROSS JOIN locationhistory h ON "
                               "h.locationhistory_id=c.rowkey WHERE c.tablename='locationhistory' AND c.inserted=1 AND "
                               "h.cause=2 AND %1 AND EXISTS (SELECT 1 FROM locationhistory s WHERE s.cause=2 AND "
                               "s.cause_id=h.cause_id AND s.location_id=h.location_id AND %2)")
                    .arg(serverRow.arg(QStringLiteral("k"), QStringLiteral("stockinventory"), QStringLiteral("h.cause_id")),
                         serverRow.arg(QStringLiteral("sc"), QStringLiteral("locationhistory"),
                                       QStringLiteral("s.locationhistory_id"))))) {
        qWarning() << "RavelSyncController: the completions made here could not be read:" << q.lastError().text();
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QVector<qint64> checks;
    while (q.next())
        checks.append(q.value(0).toLongLong());
    q.finish();
    for (const qint64 check : qAsConst(checks)) {
        // This device's own step copied it over the count applied here
        // (noted before it was asked, whatever the setting reads since).
        if (!giveUpCompletion(check, error, withoutWarehouse || CountMovements::ownCopyAwaited(check)))
            return false;
        if (given)
            given->append(check);
        qDebug() << "RavelSyncController: stock check" << check
                 << "was copied onto its location on the server already: the copy made here goes back to the server's";
    }
    return true;
}

bool RavelSyncController::giveUpStaleScans(bool *given, QString *error, QList<qint64> *checks)
{
    *given = false;
    QSqlDatabase db = QSqlDatabase::database();
    const int statusColumn = SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("status"));
    if (statusColumn < 0)
        return true;
    const int modifiedColumn =
        SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("modified"));
    // The checks with unsent rows of their scans or reasons, that the
    // server holds (not new here), with the stage the server gave them: the
    // row itself, or the server's version kept beside a change made here.
    const QString unsentOf = QStringLiteral(
        "EXISTS (SELECT 1 FROM ravel_localchanges c JOIN %1 r ON r.%2=c.rowkey WHERE c.tablename='%1' AND "
        "r.quantity_id=%3 AND %3<>0)");
    const QString scanSql = QStringLiteral("(%1 OR %2)");
    const auto scanOf = [&](const char *set) {
        return scanSql.arg(unsentOf.arg(QStringLiteral("quantityproducts"), QStringLiteral("quantityproduct_id"),
                                        QLatin1String(set)),
                           unsentOf.arg(QStringLiteral("quantitytags"), QStringLiteral("quantitytag_id"),
                                        QLatin1String(set)));
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT s.stockinventory_id, s.scan1quantity_id, s.scan2quantity_id, s.status, "
                               "c.change_id IS NOT NULL, IFNULL(c.inserted, 0), o.serverrow, %1, %2, EXISTS (SELECT 1 "
                               "FROM ravel_localchanges dc JOIN stockinventorydiscrepancies d ON "
                               "d.stockinventorydiscrepancy_id=dc.rowkey WHERE dc.tablename='stockinventorydiscrepancies' "
                               "AND d.stockinventory_id=s.stockinventory_id), IFNULL(n.status, -1), s.modified FROM stockinventory s "
                               "LEFT JOIN ravel_localchanges c ON c.tablename='stockinventory' AND "
                               "c.rowkey=s.stockinventory_id LEFT JOIN ravel_localoriginals o ON "
                               "o.tablename='stockinventory' AND o.rowkey=s.stockinventory_id LEFT JOIN "
                               "ravel_localcheckseen n ON n.stockinventory_id=s.stockinventory_id")
                    .arg(scanOf("s.scan1quantity_id"), scanOf("s.scan2quantity_id")))) {
        // A database of an earlier schema has no such rows to give up.
        qDebug() << "RavelSyncController: the stock checks' unsent scans could not be read:" << q.lastError().text();
        return true;
    }
    struct Stale
    {
        qint64 check, set1, set2;
        bool scan1, scan2, reasons, own, deletion, completion;
    };
    QVector<Stale> stale;
    while (q.next()) {
        const bool scan1 = q.value(7).toBool(), scan2 = q.value(8).toBool(), reasons = q.value(9).toBool();
        // A delete made here: the check's own change leaves it at stage 0.
        const bool deleted = q.value(4).toBool() && q.value(3).toInt() == 0;
        // The stage this device held the check at when it last changed its
        // reasons or deleted it (-1: not noted).
        const int seen = q.value(10).toInt();
        // A move of the check's stage alone made here (the verification
        // scan started offline, its stage noted) waits beside the server's
        // row too.
        const bool moved = q.value(4).toBool() && !deleted;
        if ((!scan1 && !scan2 && !reasons && !deleted && !moved) || q.value(5).toInt() == 1)
            continue;
        const int local = q.value(3).toInt();
        int server = local;
        if (q.value(4).toBool()) {
            server = serverStageOf(q.value(6), statusColumn);
            if (server < 0)
                continue;
        }
        // Completed there by this device's own upload, the answer to its
        // completion lost: the server's stage carries the stamp it sent,
        // and the copy step is still to ask.
        if (local == 8 && server == 8 && !scan1 && !scan2 && !deleted) {
            const QString sent = completionAnswerLost(q.value(0).toLongLong());
            if (!sent.isEmpty() && sent == q.value(11).toString()
                && sent == (q.value(4).toBool() ? serverColumnOf(q.value(6), modifiedColumn) : sent))
                continue;
        }
        // Completed there by this device's own copy step, its answer lost:
        // the completion here is that one again, whose count gives way to
        // the server's copy (giveUpCopiedCompletions); its reasons go up.
        if (local == 8 && server == 8 && !scan1 && !scan2 && !deleted
            && completedByOwnStep(q.value(0).toLongLong(), SessionState::userId()))
            continue;
        if (!scan1 && !scan2 && !reasons && !deleted) {
            // Taken past its scans, or deleted, there since this device
            // moved it on: the move goes back to the server's stage, and
            // the user hears why.
            if (seen >= 0 && seen < 6 && (server == 0 || (server >= 6 && server > seen)))
                stale.append(Stale{q.value(0).toLongLong(), 0, 0, false, false, false, true, false, false});
            // A completion made here of a check another device completed
            // (or deleted) there meanwhile: the server's stage is not one
            // this device's own copy step asked for (the step notes the
            // check as seen completed), and the server's row is not the one
            // this device wrote (its own that arrived carries its stamp) or
            // the completion's entry on the location is still to go up.
            // The check is completed once: this copy goes back to the server's.
            else if (local == 8 && seen >= 0 && (server == 0 || server > seen)
                     && (serverColumnOf(q.value(6), modifiedColumn) != q.value(11).toString()
                         || (seen >= 6 && completionUnsent(q.value(0).toLongLong()))))
                stale.append(Stale{q.value(0).toLongLong(), 0, 0, false, false, false, true, false, true});
            continue;
        }
        // Reasons set, or a delete made, at a stage the server's check has
        // passed since: they go back to the server's. Reasons a scan's merge
        // made hold through the rest of that scan's stages.
        const bool passed = seen >= 0 && server > seen;
        const int reasonsLast = seen == 2 ? 3 : seen == 4 ? 5 : seen;
        const Stale s{q.value(0).toLongLong(),
                      q.value(1).toLongLong(),
                      q.value(2).toLongLong(),
                      scan1 && (server == 0 || server > 3),
                      scan2 && (server == 0 || server > 5),
                      reasons && (server == 0 || (seen >= 0 && server > reasonsLast)),
                      q.value(4).toBool(),
                      deleted && server != 0 && passed,
                      // A completion here at a stage the server passed, or of a check deleted there.
                      q.value(4).toBool() && !deleted && (server == 0 || passed)};
        if (s.scan1 || s.scan2 || s.reasons || s.deletion)
            stale.append(s);
    }
    q.finish();
    for (const Stale &s : qAsConst(stale)) {
        bool ok = true;
        for (const qint64 set : {s.scan1 ? s.set1 : 0, s.scan2 ? s.set2 : 0}) {
            if (set > 0)
                ok = ok
                     && OnceActions::giveUpChanges(QStringLiteral("quantityproducts"), QStringLiteral("quantity_id=?"),
                                                   {set}, error)
                     && OnceActions::giveUpChanges(QStringLiteral("quantitytags"), QStringLiteral("quantity_id=?"),
                                                   {set}, error);
        }
        ok = ok && (!s.completion || giveUpCompletion(s.check, error));
        ok = ok
             && (!s.reasons
                 || OnceActions::giveUpChanges(QStringLiteral("stockinventorydiscrepancies"),
                                               QStringLiteral("stockinventory_id=?"), {s.check}, error))
             && (!s.own
                 || OnceActions::giveUpChanges(QStringLiteral("stockinventory"), QStringLiteral("stockinventory_id=?"),
                                               {s.check}, error));
        if (!ok)
            return false;
        qDebug() << "RavelSyncController: stock check" << s.check
                 << "is further on the server: what was changed of it here goes back to the server's";
        *given = true;
        if (checks && !checks->contains(s.check))
            checks->append(s.check);
    }
    return true;
}

void RavelSyncController::noteCheck(int primaryid)
{
    m_check.clear();
    if (primaryid > 0 && stockCountOperations().contains(m_operation))
        m_check.note(primaryid);
}

void RavelSyncController::followCheck()
{
    // Two alike, or none (its copy has not come): the key stays.
    const qint64 key = m_check.follow(m_primaryid);
    if (key > 0 && key != m_primaryid)
        setPrimaryid(int(key));
}

QUrl RavelSyncController::followedCheckUrl(const QUrl &url)
{
    if (m_check.isEmpty())
        return url;
    static const QRegularExpression step(QStringLiteral("/syncapi/stockcount/(\\d+)(/|$)"));
    const QString path = url.path();
    const QRegularExpressionMatch match = step.match(path);
    if (!match.hasMatch())
        return url;
    followCheck();
    const qint64 named = match.captured(1).toLongLong();
    if (named == m_primaryid || !m_check.hadKey(named))
        return url;
    QUrl followed(url);
    followed.setPath(path.left(match.capturedStart(1)) + QString::number(m_primaryid) + path.mid(match.capturedEnd(1)));
    return followed;
}

bool RavelSyncController::checkGoesUpNew() const
{
    if (m_check.isEmpty() || !m_upload.sent().value(QStringLiteral("stockinventory")).contains(m_primaryid))
        return false;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT inserted FROM ravel_localchanges WHERE tablename='stockinventory' AND rowkey=?"));
    q.addBindValue(m_primaryid);
    return q.exec() && q.next() && q.value(0).toInt() != 0;
}

bool RavelSyncController::processStockUpdate(const QJsonObject &reply)
{
    qDebug() << "process Stock Update";
    // Its deletions are of the rows of its page.
    if (reply.contains(QLatin1String("todelete"))
        && !applyServerDeletions(deletionList(reply, "processStockUpdate: "), true))
        return false;

    const bool progressed = uploadAccounting(reply);
    if (progressed)
        m_unconfirmedPages = 0;
    // Failed since the page left (its rows could not be marked as sent):
    // nothing more of the upload goes.
    if (m_failed)
        return false;
    qDebug() << "m_pendingdata: " << m_pendingdata.keys();
    qDebug() << "m_pendingdata remaining";

    const QString id = QString::number(m_primaryid);
    if (!m_pendingdata.isEmpty()) {
        qDebug() << "m_pendingdata remaining";
        if (m_lastRequestWasPage && !progressed && !allowAnotherPage(QStringLiteral("discrepancies")))
            return false;
        QString path;
        if (m_operation == QLatin1String("updatescan1") || m_operation == QLatin1String("finishscan1"))
            path = QStringLiteral("syncapi/stockcount/%1/updatescan1").arg(id);
        else if (m_operation == QLatin1String("updatescan2") || m_operation == QLatin1String("finishscan2"))
            path = QStringLiteral("syncapi/stockcount/%1/updatescan2").arg(id);
        else if (isDiscrepancyOperation(m_operation))
            path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id);
        else
            path = QStringLiteral("syncapi/stockcount/%1").arg(id);
        append(serverUrl(path));
        return true;
    }

    qDebug() << "m_pendingdata isEmpty";
    if ((m_operation == QLatin1String("updatescan1") || m_operation == QLatin1String("finishscan1")
         || m_operation == QLatin1String("updatescan2") || m_operation == QLatin1String("finishscan2"))
        && !m_checkTakenFurther) {
        append(serverUrl(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id)));
        append(serverUrl(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id)));
    } else if (m_operation == QLatin1String("finishdiscrepancies") && !m_checkTakenFurther && !completedOnServer()) {
        // A check the server completed already (as its last download here
        // shows) is not applied again: only its reasons went.
        noteCopyAsked();
        const QUrl copy = serverUrl(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(id));
        if (CountMovements::isAreaCheck(m_primaryid)) {
            // An area keeps no history: a count typed there since the scan
            // that this device has not yet downloaded comes down before the
            // copy erases it, and the step keeps it (noteOwnCompletionStep).
            append(serverUrl(QStringLiteral("syncapi/getsync")));
            m_stepsAfterDownload = {copy, serverUrl(QStringLiteral("syncapi/getsync"))};
            return true;
        }
        append(copy);
    }
    append(serverUrl(QStringLiteral("syncapi/getsync")));
    return true;
}

bool RavelSyncController::processSyncComplete(const QJsonObject &reply)
{
    qDebug() << "processSyncComplete";
    // The new rows it carried, before the deletions take them: a put-back
    // upload of this operation leaves rows under their keys out.
    QString readError;
    if (!LocalChanges::sentNewRows(m_upload.sent(), &m_sentNew, &readError)) {
        fail(QStringLiteral("Database Error: ") + readError);
        return false;
    }
    if (reply.contains(QLatin1String("todelete"))) {
        int applied = 0;
        if (!applyServerDeletions(deletionList(reply, "processSyncComplete: "), false, &applied))
            return false;
        if (applied > 0)
            m_uploadedRowsDeleted = true;
    }
    // Every counted row has been confirmed and the server closed the upload.
    m_uploadComplete = m_rowsCounted && m_pendingdata.isEmpty() && !m_failed;
    return true;
}

// The rows the server names after taking them: by key, they are
// acknowledged, and their local copies give way to the server's. Rows changed
// here after they were sent keep their entries and stay, to go up again.
// Only rows the upload carried (`pageOnly`: the page answered) are named so:
// any other is logged and left. *applied: the entries that applied.
bool RavelSyncController::applyServerDeletions(const QList<DeleteEntry> &named, bool pageOnly, int *applying)
{
    QList<DeleteEntry> entries;
    for (const DeleteEntry &e : named) {
        if (m_upload.applies(e.table, e.column, e.id, pageOnly))
            entries.append(e);
        else
            qWarning() << "RavelSyncController: the server named a row" << (pageOnly ? "its page" : "this upload")
                       << "did not carry, left as it is:" << e.table << e.column << e.id;
    }
    if (applying)
        *applying = entries.size();
    if (entries.isEmpty())
        return true;
    QString error;
    const bool applied = inWriteTransaction(
        [&](QString *err) {
            QHash<QString, QSet<qint64>> byKey;
            QVector<SyncDatabase::Statement> other;
            QHash<QString, QString> keyColumns;
            for (const DeleteEntry &e : entries) {
                auto key = keyColumns.find(e.table);
                if (key == keyColumns.end())
                    key = keyColumns.insert(e.table, SyncDatabase::keyColumn(e.table));
                if (e.column.compare(*key, Qt::CaseInsensitive) == 0) {
                    byKey[e.table].insert(e.id);
                    continue;
                }
                other.append(SyncDatabase::Statement{QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                                         .arg(SyncDatabase::quoted(e.table), SyncDatabase::quoted(e.column)),
                                                     {e.id}});
            }
            m_holdingNamed = true;
            const bool deleted = deleteAcknowledged(byKey, err);
            m_holdingNamed = false;
            return deleted && (other.isEmpty() || SyncDatabase::run(other, false, SyncDatabase::Scope::Data, err));
        },
        &error);
    if (!applied) {
        fail(QStringLiteral("Database Error: ") + error);
        return false;
    }
    // What the server holds is recorded: the statistics follow on their
    // own, and a disk too full for them leaves that record as it is (the
    // operation's end analyses again).
    QString analyseError;
    if (!SyncDatabase::run({SyncDatabase::Statement{QStringLiteral("ANALYZE;"), {}}}, false,
                           SyncDatabase::Scope::Data, &analyseError))
        qWarning() << "RavelSyncController: the tables could not be analysed after the server's deletions:"
                   << analyseError;
    return true;
}
