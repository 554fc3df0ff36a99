// The single-message path to the Ravel server: one JSON object posted to the
// base address, one JSON object back.

#include "app/appsettings.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "app/core/synchold.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/core/ravelclock.h"
#include "app/core/permissions.h"
#include "app/core/transferspeed.h"
#include "framesdata/framesdatasettings.h"
#include "sync/carriedchanges.h"
#include "sync/countmovements.h"
#include "sync/fetchedkeys.h"
#include "sync/gzipframing.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/ravelsynccontroller.h"
#include "sync/replydump.h"
#include "sync/rowidentity.h"
#include "sync/serverclock.h"
#include "sync/syncdatabase.h"
#include "sync/uploadbatch.h"

#include <algorithm>

#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <limits>
#include <utility>

namespace {

const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";
const char *kEpochProperty = "ravelSessionEpoch";
const char *kTaskProperty = "ravelTask";
const char *kSectionProperty = "ravelSection";
const char *kDeviceProperty = "ravelDevice";
const char *kMessageProperty = "ravelMessage";
const char *kDownloadOnlyProperty = "ravelDownloadOnly";
const char *kAskedAloneProperty = "ravelAskedAlone";
const char *kNamesDownloadProperty = "ravelNamesDownload";
constexpr int kRequestTimeoutMs = 120000;

bool syncTimeValid(const QJsonValue &value)
{
    const QString text = value.toString();
    const QDateTime time = QDateTime::fromString(text, QLatin1String(kTimeFormat));
    return time.isValid() && time.toString(QLatin1String(kTimeFormat)) == text;
}

const QStringList &permissionLevels()
{
    static const QStringList levels{"write", "read", "read+restrictedwrite", "restrictedwrite", "restrictedread"};
    return levels;
}

QString quotedIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The local copy holds the device's row: the server gave the id and has
// not taken it back.
bool deviceRowHere(int device)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM devices WHERE device_id=:device_id"));
    q.bindValue(QStringLiteral(":device_id"), device);
    return q.exec() && q.next();
}

// Every row of a query as JSON objects of column name to value.
QJsonArray rowsOf(QSqlQuery &q)
{
    QJsonArray rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QJsonObject row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.isNull(i) ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(r.value(i)));
        rows.append(row);
    }
    return rows;
}

// The upload the last "sync" message carried: its reply clears only the
// changes it carried, so a row changed again since goes with the next message.
UploadBatch &upload()
{
    static UploadBatch batch;
    return batch;
}

// The number of the last "sync" message: only its reply speaks for the upload.
quint64 &messageNumber()
{
    static quint64 number = 0;
    return number;
}

// A "sync" message waiting for the second of the last synchronisation to
// pass: the session it was asked in, and which wait it is.
struct SecondWait
{
    bool pending = false;
    quint64 epoch = 0;
    quint64 id = 0;
};

SecondWait &secondWait()
{
    static SecondWait wait;
    return wait;
}

// A "sync" message that carried changes was refused: the user's levels may
// have changed on the server since they were last brought. The next "sync"
// carries nothing and asks for them (its download brings the user's row);
// when they changed, the sync goes once more, setting aside what they
// refuse with what depends on it, as the multi-part path, which downloads
// first, does. A sync that would move a stock check's stage downloads first
// the same way.
struct LevelsAsk
{
    bool pending = false; // the next "sync" asks for the levels
    bool thenSync = false; // ... and goes again after them, whatever they are
    bool replied = false; // the reply being applied answered that ask
    bool retry = false;   // the next "sync" follows the levels it brought
    quint64 epoch = 0;
    QString refusal;      // what the server said
    QStringList levels;   // the levels judged by before
    QStringList setAsideBy; // the levels that set aside changes of the reply's sync
};

LevelsAsk &levelsAsk()
{
    static LevelsAsk ask;
    return ask;
}

// Rows left out of uploads until the last synchronisation moved on
// (LocalChanges::holdSentKeys) may go, or a set line the answer showed
// unchained was started again: the next message follows at once.
bool &heldKeysReleased()
{
    static bool released = false;
    return released;
}

// A download went first because the last synchronisation named a time
// before its download (SessionState::lastSyncedEarlier): the sync that
// follows it sends the changes.
bool &earlierAsked()
{
    static bool asked = false;
    return asked;
}

// The last download applied here held server rows back: the last
// synchronisation stayed where it was, so a message sent now names a time
// before writes it merged. A server that keeps another device's column
// written since then over a value sent as it stood then would keep it over
// a set equal to it, and a set is meant to stand: the sets wait, once, for
// the next message, whose own download comes first. Kept with the record of
// changes, over a restart (LocalChanges::NamedTimes).
struct HeldDownload
{
    bool held = false;
    int device = 0;
    QString since; // the last synchronisation it left
    QString download; // the time its own message named
};

HeldDownload heldDownload()
{
    const LocalChanges::NamedTimes times = LocalChanges::namedTimes();
    return HeldDownload{!times.heldDownload.isEmpty(), times.heldDevice, times.heldSince, times.heldDownload};
}

// The message being applied named the download before it, not the last
// synchronisation (HeldDownload): what that one held back comes later.
bool &namedDownload()
{
    static bool named = false;
    return named;
}

// The last message here that carried changes, and the time it named: one
// sent again after its answer never came goes from the same time, as the
// server tells a resend by (its rows of that message stay unanswered).
// Kept as the held download is.
struct SentFrom
{
    int device = 0;
    QString since; // the last synchronisation as it went
    QString named;
};

SentFrom lastSentFrom()
{
    const LocalChanges::NamedTimes times = LocalChanges::namedTimes();
    return SentFrom{times.sentDevice, times.sentSince, times.sentNamed};
}

// Whether some of the rows `sent` (table to key to change) went in a
// message whose answer never came; true when that cannot be read.
bool resendsUnanswered(const QHash<QString, QHash<qint64, qint64>> &sent)
{
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localunanswered WHERE tablename=? AND rowkey IN "
                                 "(SELECT value FROM json_each(?)))"));
        q.addBindValue(it.key());
        q.addBindValue(SyncDatabase::keyArray(it.value().keys()));
        if (!q.exec() || !q.next() || q.value(0).toBool())
            return true;
    }
    return false;
}

// Sets were left out of the last message that carried changes: the next
// carries them, whatever its download held back.
bool &setsWaited()
{
    static bool waited = false;
    return waited;
}

// Whether the message being built leaves this device's sets out.
bool setsWaitForDownload()
{
    const HeldDownload d = heldDownload();
    return d.held && !setsWaited() && d.device == SessionState::deviceId() && d.since == SessionState::lastSynced();
}

// Whether the changes wait for a new row whose answer never came: the
// rights set every such row aside (`setAside`), so no message carries it
// now, and the message would name the held download's time, after which
// the server takes the download's row under its key as the row here and
// the row sent again as an edit of that one. Only its message's answer
// tells which server row it is; until a message carrying it goes, the
// changes wait (the set-aside notice tells of the rows held) and the
// messages only download, naming the last synchronisation. True when the
// rows cannot be read.
bool changesWaitForUnanswered(const QList<SetAside::Row> &setAside)
{
    const HeldDownload d = heldDownload();
    const QString last = SessionState::lastSynced();
    if (setAside.isEmpty() || !d.held || d.device != SessionState::deviceId() || d.since != last
        || d.download <= last || UploadBatch::builtOn(last, d.download) == last)
        return false;
    QHash<QString, QSet<qint64>> unanswered;
    QString error;
    if (!RowIdentity::unansweredRows(Database::handleOf(QSqlDatabase::database()), &unanswered, &error)) {
        qWarning() << "AppSettings: the rows whose answer never came could not be read:" << error;
        return true;
    }
    if (unanswered.isEmpty())
        return false;
    // One that goes with the message has it name what its message named.
    QHash<QString, QSet<qint64>> aside;
    for (const SetAside::Row &row : setAside)
        aside[row.table].insert(row.key);
    bool anyAside = false;
    for (auto it = unanswered.constBegin(); it != unanswered.constEnd(); ++it) {
        const QSet<qint64> held = aside.value(it.key());
        for (const qint64 key : it.value()) {
            if (!held.contains(key))
                return false;
            anyAside = true;
        }
    }
    return anyAside;
}

const char *kLevelsProperty = "ravelLevelsAsked";
const char *kRetryProperty = "ravelAfterLevels";
const char *kSetAsideProperty = "ravelSetAsideBy";
const char *kSetsLeftProperty = "ravelSetsLeftOut";

// The levels the device judges changes by, as stored.
QStringList storedLevels()
{
    SettingsStore settings;
    QStringList levels;
    for (const QString &section : Permissions::sections())
        levels << settings.value(QStringLiteral("permissions/") + section).toString();
    levels << QString::fromUtf8(
        QJsonDocument(QJsonArray::fromVariantList(
                          settings.value(QStringLiteral("permissions/location_filters")).toList()))
            .toJson(QJsonDocument::Compact));
    return levels;
}

// Whether `user` has an unsent move of a stock check the server holds from
// one stage to another: the server may have moved it on since, and the
// move must not set it back, so its stage comes down first.
bool stageMoveWaits(int user)
{
    const int status = SyncDatabase::columns(QStringLiteral("stockinventory")).indexOf(QStringLiteral("status"));
    const int bit = status < 0 ? -1 : LocalChanges::changedColumnBit(status);
    if (bit < 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM ravel_localchanges WHERE tablename='stockinventory' AND inserted=0 "
                             "AND author IN (0, ?) AND (changedcolumns=-1 OR (changedcolumns>>?)&1) LIMIT 1"));
    q.addBindValue(user);
    q.addBindValue(bit);
    return q.exec() && q.next();
}

// Whether `user` has unsent rows of a stock check's scans or reasons: the
// server may hold the check further on, and then they stay here, so its
// stage comes down first.
// The notice of a scan kept back at the message being sent, for its reply.
QString &checkNotice()
{
    static QString notice;
    return notice;
}

bool checkRowsWait(int user)
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT 1 FROM ravel_localchanges c WHERE c.author IN (0, ?) AND ((c.tablename='quantityproducts' AND EXISTS "
        "(SELECT 1 FROM quantityproducts r JOIN stockinventory s ON r.quantity_id IN (s.scan1quantity_id, "
        "s.scan2quantity_id) WHERE r.quantityproduct_id=c.rowkey AND r.quantity_id<>0)) OR (c.tablename='quantitytags' "
        "AND EXISTS (SELECT 1 FROM quantitytags r JOIN stockinventory s ON r.quantity_id IN (s.scan1quantity_id, "
        "s.scan2quantity_id) WHERE r.quantitytag_id=c.rowkey AND r.quantity_id<>0)) OR "
        "c.tablename='stockinventorydiscrepancies') LIMIT 1"));
    q.addBindValue(user);
    return q.exec() && q.next();
}

// Whether a refused message that followed a download went again, once,
// after the server's state of its stock checks came down.
bool &checkRefusalRetried()
{
    static bool retried = false;
    return retried;
}

// The checks whose completion made here a refused message carried, the
// check taken further on the server: they go back to the server's before
// the message goes again.
QSet<qint64> &refusedCompletions()
{
    static QSet<qint64> checks;
    return checks;
}

bool answersUpload(QNetworkReply *reply)
{
    return reply->property(kTaskProperty).toString() == QLatin1String("sync")
           && reply->property(kMessageProperty).toULongLong() == messageNumber();
}

// The checks whose completion entry made here the message carries.
QSet<qint64> completionsCarried()
{
    QSet<qint64> checks;
    const QList<qint64> entries = upload().sent().value(QStringLiteral("locationhistory")).keys();
    if (entries.isEmpty())
        return checks;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT DISTINCT cause_id FROM locationhistory WHERE cause=2 AND cause_id>0 AND "
                             "locationhistory_id IN (SELECT value FROM json_each(?))"));
    q.addBindValue(SyncDatabase::keyArray(entries));
    if (q.exec()) {
        while (q.next())
            checks.insert(q.value(0).toLongLong());
    }
    return checks;
}

// The unsent rows of `table` that the upload takes; they are noted as
// carried. *ok turns false when they could not be read.
QJsonArray unsentRows(const QString &table, bool *ok, const QSet<qint64> &leftOut = {})
{
    const int user = upload().uploader();
    const qint64 ceiling = upload().ceiling();
    QJsonArray rows;
    // The history the rows carry is chained first, their read inside its transaction.
    QString error;
    const bool chained = CountMovements::chainUnsent(
        table, user, ceiling, std::numeric_limits<qint64>::min(), -1,
        [&] {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.prepare(LocalChanges::pageSql(table));
            q.addBindValue(user);
            q.addBindValue(ceiling);
            q.addBindValue(std::numeric_limits<qint64>::min());
            q.addBindValue(-1);
            if (!q.exec()) {
                qDebug() << q.lastQuery() << q.lastError().text();
                // a table this database lacks has nothing to send
                if (!SyncDatabase::columns(table).isEmpty())
                    *ok = false;
            }
            rows = rowsOf(q);
        },
        &error);
    if (!chained) {
        qDebug() << "AppSettings: the unsent history of" << table << "could not be chained:" << error;
        *ok = false;
        return QJsonArray();
    }
    const QString key = SyncDatabase::keyColumn(table);
    QJsonArray carried;
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        const qint64 change = row.take(QStringLiteral("ravel_change_id")).toVariant().toLongLong();
        const qint64 rowKey = row.value(key).toVariant().toLongLong();
        if (leftOut.contains(rowKey))
            continue;
        upload().carry(table, rowKey, change);
        carried.append(row);
    }
    return carried;
}

} // namespace

// What reading a reply's body found.
struct SingleReply
{
    bool inflated = true;
    QString inflateError;
    int size = -1; // in characters, with the debug output on
    QString malformed;
    QJsonParseError parseError{0, QJsonParseError::NoError};
    QJsonDocument doc;
    // A clean copy's "dbdata" statements, when the reply has the key.
    bool hasRows = false;
    QVector<QByteArray> rows;
};

namespace {

// Inflates, dumps and parses a reply's body; touches nothing else, so a
// clean copy's, the whole database, is read off the interface thread. Its
// statements are read straight from the text, the rest as a document.
SingleReply readSingleReply(const GzipFraming::RawReply &raw, bool debug)
{
    SingleReply r;
    QByteArray body;
    if (!GzipFraming::inflateReply(raw, &body, &r.inflateError)) {
        r.inflated = false;
        return r;
    }
    if (debug)
        r.size = QString::fromUtf8(body).size();
    QByteArray rest = body;
    QVector<QByteArray> rows;
    bool taken = SyncDatabase::takeStatements(&rest, &rows);
    // The document parser reads malformed strings its own way: refused.
    const auto parse = [&r](const QByteArray &text) {
        if (!SyncDatabase::wellFormedJsonStrings(text, &r.malformed))
            return QJsonDocument();
        return QJsonDocument::fromJson(text, &r.parseError);
    };
    r.doc = parse(taken ? rest : body);
    if (taken
        && (!r.malformed.isEmpty() || r.parseError.error != QJsonParseError::NoError
            || r.doc.object().value(QLatin1String("task")).toString() != QLatin1String("clean_copy"))) {
        // the reply as it came, with its own error if any
        taken = false;
        rows.clear();
        r.malformed.clear();
        r.parseError = QJsonParseError{0, QJsonParseError::NoError};
        r.doc = parse(body);
    }
    rest.clear();
    const bool parsed = r.malformed.isEmpty() && r.parseError.error == QJsonParseError::NoError;
    ReplyDump::write(QStringLiteral("syncdump.txt"), body, parsed ? &r.doc : nullptr);
    const QJsonObject obj = r.doc.object();
    if (parsed && obj.value(QLatin1String("task")).toString() == QLatin1String("clean_copy")
        && obj.contains(QLatin1String("dbdata"))) {
        r.hasRows = true;
        if (taken) {
            r.rows = std::move(rows);
        } else {
            const QJsonArray dbdata = obj.value(QLatin1String("dbdata")).toArray();
            r.rows.reserve(dbdata.size());
            for (const QJsonValue &v : dbdata)
                r.rows.append(v.toString().toUtf8());
        }
    }
    return r;
}

} // namespace

void AppSettings::postMessage(const QString &message)
{
    qDebug() << "AppSettings::postMessage: " << message;
    dispatchMessage(message);
}

void AppSettings::dispatchMessage(const QString &message)
{
    // Only a login opens a session here, and a sync's answer outside one is
    // not read: the server would store its rows while they stay unconfirmed
    // on this device. They wait for the sync the next login sends; the error
    // the login page shows stays, and with none there it says why nothing
    // was sent: the sync did not happen.
    if (message == QLatin1String("sync") && !m_multipartsync && !m_loggedIn) {
        qDebug() << "AppSettings: not logged in, the sync is not sent";
        if (!m_isWaiting && !m_isSyncing) {
            if (m_errormsg.isEmpty())
                setErrormsg(tr("You are not logged in: nothing was sent to the server. Log in to send the changes."));
            emit showLoading(QString());
        }
        return;
    }
    // Nothing reaches the database before the start's check has passed it:
    // the message goes once the verdict is in.
    if (Database::checkPending()) {
        if (m_awaitingCheck.contains(message))
            return;
        m_awaitingCheck << message;
        setIsWaiting(true);
        setProcessingmessage(tr("Checking the local database"));
        Database::afterCheck(this, [this, message] {
            m_awaitingCheck.removeOne(message);
            setIsWaiting(false);
            setProcessingmessage(QString());
            // A damaged database: the login page says what became of it,
            // and the next login copies the server's anew.
            if (message == QLatin1String("login") && Database::startVerdict() == Database::Health::Damaged)
                return;
            dispatchMessage(message);
        });
        return;
    }
    // Nor while a clean copy's indexes are built: the message goes once they
    // are, unless its session has ended meanwhile.
    if (SyncDatabase::settling()) {
        if (m_awaitingSettle.contains(message))
            return;
        m_awaitingSettle << message;
        const quint64 epoch = SessionState::epoch();
        SyncDatabase::afterSettle(this, [this, message, epoch] {
            m_awaitingSettle.removeOne(message);
            if (message == QLatin1String("login") || sessionCurrent(epoch))
                dispatchMessage(message);
        });
        return;
    }
    if (SyncHold::held()) {
        qDebug() << "AppSettings::postMessage: after the print run in progress";
        SyncHold::whenReleased(this, [this, message] { dispatchMessage(message); });
        return;
    }
    setSuccessmsg(QString());
    // A new attempt: the same error text must reach the page again, also
    // when the controller meets the same error as last time.
    setErrormsg(QString());
    m_synccontroller->setErrormsg(QString());
    // So does a check's notice an earlier operation left: this one tells its own.
    m_synccontroller->dropCheckTakenFurtherNotice();
    if (message == QLatin1String("login"))
        m_loginPending = true;

    if (m_multipartsync) {
        if (message == QLatin1String("login")) {
            m_synccontroller->performOperation(QStringLiteral("login"));
            return;
        }
        if (message == QLatin1String("sync")) {
            qDebug() << "calling multimessage sync";
            m_synccontroller->performOperation(QStringLiteral("syncupload"));
            return;
        }
    }

    qDebug() << "calling original sync";
    // A sync of a session that ended, still waiting to be sent, gives way.
    if (secondWait().pending && !sessionCurrent(secondWait().epoch)) {
        secondWait().pending = false;
        ++secondWait().id;
        setIsWaiting(false);
    }
    if (m_isWaiting || m_isSyncing) {
        qDebug() << "already performing sync, don't start again";
        return;
    }
    // New rows go up in a later second than the last synchronisation, and
    // every sync in a later second than the last operation that may have
    // opened an upload (RavelSyncController::noteUploadSecond).
    if (message == QLatin1String("sync")) {
        const int lastSyncedWait = LocalChanges::count(SessionState::userId()) != 0
                                       ? RavelSyncController::msUntilSecondAfter(SessionState::lastSynced())
                                       : 0;
        const int wait = qMax(lastSyncedWait, RavelSyncController::msUntilAfterUploadSecond(SessionState::deviceId()));
        if (wait > 0) {
            setIsWaiting(true);
            // A logout meanwhile ends the session it was asked in: nothing is sent.
            const quint64 epoch = SessionState::epoch();
            const quint64 id = ++secondWait().id;
            secondWait() = SecondWait{true, epoch, id};
            QTimer::singleShot(wait, Qt::PreciseTimer, this, [this, message, epoch, id] {
                if (secondWait().id != id)
                    return; // given up for a later message
                secondWait().pending = false;
                setIsWaiting(false);
                if (sessionCurrent(epoch))
                    dispatchMessage(message);
            });
            return;
        }
    }
    setIsWaiting(true);
    setIsSyncing(true);
    // Before its download moves a check's stage here.
    if (message == QLatin1String("sync") || message == QLatin1String("clean_copy"))
        RavelSyncController::noteUnnotedChecks();

    // An id whose row the local copy holds stays this device's, placed or
    // not (its setup not finished, its place lost with a restart): the
    // server tells it from the user's other devices by it. An id whose row
    // is gone is given up.
    if (SessionState::deviceId() != 0 && !validateDevice() && !deviceRowHere(SessionState::deviceId()))
        setDevice_id(0);

    QJsonObject msg;
    msg.insert(QStringLiteral("username"), m_username);
    msg.insert(QStringLiteral("password"), m_password);
    msg.insert(QStringLiteral("device_id"), SessionState::deviceId());
    msg.insert(QStringLiteral("app_version"), QStringLiteral(RAVEL_VERSION));
    msg.insert(QStringLiteral("app_build"), QStringLiteral(RAVEL_BUILD_NUMBER));
    msg.insert(QStringLiteral("app_platform"), QStringLiteral("windows"));
    msg.insert(QStringLiteral("task"), message);

    QString section;
    bool namesDownload = false;
    bool sendsChanges = false;
    SentFrom sentFrom;
    bool downloadOnly = false;
    bool changesWait = false;
    bool setsLeftOut = false;
    QStringList setAsideBy;
    // A "sync" that asks for the user's levels after a refusal, or the one
    // that follows them.
    bool asksLevels = message == QLatin1String("sync") && std::exchange(levelsAsk().pending, false)
                      && sessionCurrent(levelsAsk().epoch);
    const bool followsLevels = message == QLatin1String("sync") && std::exchange(levelsAsk().retry, false)
                               && sessionCurrent(levelsAsk().epoch);
    // A move of a check's stage goes up over the server's stage, which this
    // message's download would bring only after it: that comes first.
    // So does the server's state of a record an unsent action of this
    // device's changed once (a cancellation, a check-in, a tag's sale):
    // another device may have done it first, and then it is taken back.
    // So do the counts a movement or a set here changed: the movement goes
    // onto what other devices' movements made of them.
    if (message == QLatin1String("sync") && !asksLevels && !followsLevels
        && (stageMoveWaits(SessionState::userId()) || checkRowsWait(SessionState::userId())
            || OnceActions::waiting(SessionState::userId())
            || CountMovements::waiting(SessionState::userId()))) {
        qDebug() << "AppSettings: a stock check's stage, a record's state or a count comes down before the change goes up";
        asksLevels = true;
        levelsAsk() = LevelsAsk{false, true, false, false, SessionState::epoch(), QString(), storedLevels()};
    }
    // A last synchronisation named earlier than the download it came from
    // (the clock found fast since it started) would have the server take
    // what that download brought as unseen by the changes going up: a
    // download goes first, once, and they name its time.
    if (message == QLatin1String("sync") && !asksLevels) {
        if (!(followsLevels && earlierAsked()) && SessionState::lastSyncedEarlier()
            && LocalChanges::count(SessionState::userId()) != 0) {
            qDebug() << "AppSettings: the last sync names a time before its download, a download goes first";
            earlierAsked() = true;
            asksLevels = true;
            levelsAsk() = LevelsAsk{false, true, false, false, SessionState::epoch(), QString(), storedLevels()};
        } else {
            earlierAsked() = false;
        }
    }
    if (message == QLatin1String("clean_copy")) {
        msg.insert(QStringLiteral("location_id"), SessionState::locationId());
        msg.insert(QStringLiteral("device_title"), m_device_title);
    } else if (message == QLatin1String("sync")) {
        setProcessingmessage(QStringLiteral("Generating Sync Message"));
        QString named = SessionState::lastSynced();
        const QDateTime started = ServerClock::operationStart();
        msg.insert(QStringLiteral("thissyncdate"), started.toString(QString::fromLatin1(kTimeFormat)));
        RavelSyncController::noteUploadSecond(SessionState::deviceId(), started);
        QJsonObject syncdata;
        if (!LocalChanges::active())
            LocalChanges::ensure(SessionState::lastSynced());
        if (asksLevels) {
            // Nothing goes up with it: only its download is wanted.
            upload().clear();
            for (const QString &table : syncTables())
                syncdata.insert(table, QJsonArray());
            syncdata.insert(QStringLiteral("interactions"), QJsonArray());
            syncdata.insert(QStringLiteral("interactionproducts"), QJsonArray());
        } else {
            // A scan of a check the server holds further on stays here.
            QString staleError;
            bool staleGiven = false;
            QList<qint64> further;
            if (!RavelSyncController::giveUpStaleScans(&staleGiven, &staleError, &further)) {
                replyFailed(tr("The local database could not take the server's stage of a stock check: %1").arg(staleError),
                            false);
                return;
            }
            for (const qint64 check : std::exchange(refusedCompletions(), {})) {
                if (!RavelSyncController::giveUpRefusedCompletion(check, &staleError)) {
                    replyFailed(tr("The local database could not take the server's stage of a stock check: %1")
                                    .arg(staleError),
                                false);
                    return;
                }
                staleGiven = true;
                further << check;
            }
            if (staleGiven)
                checkNotice() = RavelSyncController::checkTakenFurtherNotice(further);
            // A completion made here of a check the server copied already
            // adds no second copy: the download shows the outcome.
            if (!RavelSyncController::giveUpCopiedCompletions(&staleError)) {
                replyFailed(tr("The local database could not take the server's stage of a stock check: %1").arg(staleError),
                            false);
                return;
            }
            // The changes the rights refuse stay here, set aside; the rest go.
            QString authorError;
            if (!upload().begin(SessionState::userId(), &authorError)) {
                replyFailed(tr("The local database could not record who makes the changes: %1").arg(authorError), false);
                return;
            }
            // What a download never applied handed out is not known: this
            // message only downloads, its clashes move the new rows off those
            // keys, and the changes go with the next (FetchedKeys).
            downloadOnly = FetchedKeys::unknownAtRisk();
            if (downloadOnly)
                qDebug() << "AppSettings: a download never applied, this message downloads first";
            else if (!upload().setAside().isEmpty())
                setAsideBy = storedLevels();
            changesWait = !downloadOnly && changesWaitForUnanswered(upload().setAside());
            if (changesWait)
                qDebug() << "AppSettings: a new row whose answer never came waits set aside, the changes wait for it";
            m_synccontroller->reportSetAside(
                upload(), changesWait ? tr("Your other changes wait with them: one of them went to the server "
                                           "before without an answer, and only sending it again tells whether "
                                           "the server holds it.")
                                      : QString());
            const bool noChanges = downloadOnly || changesWait;
            bool read = true;
            // After a download that held rows back, the sets wait for one
            // that holds nothing back (HeldDownload).
            QSet<qint64> sets;
            if (!noChanges && setsWaitForDownload()) {
                if (!CountMovements::unsentSets(SessionState::userId(), &sets))
                    read = false;
                setsLeftOut = !sets.isEmpty();
                if (setsLeftOut)
                    qDebug() << "AppSettings: the last download held rows back, the sets wait for the next";
            }
            if (!noChanges)
                setsWaited() = setsLeftOut;
            for (const QString &table : syncTables())
                syncdata.insert(table, noChanges ? QJsonArray()
                                                    : unsentRows(table, &read,
                                                                 table == QLatin1String("quantityproducts") ? sets
                                                                                                            : QSet<qint64>()));
            const QJsonArray interactions =
                noChanges ? QJsonArray() : unsentRows(QStringLiteral("interactions"), &read);
            syncdata.insert(QStringLiteral("interactions"), interactions);
            QStringList ids;
            for (const QJsonValue &v : interactions)
                ids << QString::number(v.toObject().value(QStringLiteral("interaction_id")).toVariant().toLongLong());
            QJsonArray interactionProducts;
            if (!ids.isEmpty()) {
                QSqlQuery products;
                products.setForwardOnly(true);
                if (!products.exec(QStringLiteral("SELECT * FROM interactionproducts WHERE interaction_id IN (%1)")
                                       .arg(ids.join(QLatin1Char(','))))) {
                    qDebug() << products.lastQuery() << products.lastError().text();
                    read = false;
                }
                interactionProducts = rowsOf(products);
            }
            // A message without some of the changes is never sent: its reply
            // would clear what it did not carry.
            if (!read) {
                replyFailed(tr("The local database could not read the changes for sending"), false);
                return;
            }
            syncdata.insert(QStringLiteral("interactionproducts"), interactionProducts);
        }
        msg.insert(QStringLiteral("syncdata"), syncdata);
        // The changes that follow a download go onto what it brought, so they
        // name its time, as the server judges them by, even where it held
        // rows back and the last synchronisation stays behind it: those made
        // after it, and those of a message that asked for a download first.
        // What it held back comes with a message that carries none. Not a
        // row sent again whose answer never came: that names what its
        // message named. Nor while a row changed here as a whole waits
        // (UploadBatch::builtOn).
        sendsChanges = !asksLevels && !downloadOnly && !changesWait;
        const bool carries = std::any_of(upload().sent().cbegin(), upload().sent().cend(),
                                         [](const QHash<qint64, qint64> &rows) { return !rows.isEmpty(); });
        if ((followsLevels || carries) && sendsChanges) {
            const HeldDownload d = heldDownload();
            if (d.held && d.device == SessionState::deviceId() && d.since == named && d.download > named) {
                const SentFrom lost = lastSentFrom();
                if (resendsUnanswered(upload().sent())) {
                    if (lost.device == SessionState::deviceId() && lost.since == named && !lost.named.isEmpty())
                        named = lost.named;
                } else {
                    named = UploadBatch::builtOn(named, d.download);
                }
                namesDownload = named != SessionState::lastSynced();
            }
        }
        msg.insert(QStringLiteral("lastsyncdate"), named);
        sentFrom = SentFrom{SessionState::deviceId(), SessionState::lastSynced(), named};
    } else if (message == QLatin1String("permissionoverride")) {
        section = m_posection;
        if (section.startsWith(QLatin1String("permissions/")))
            section = section.mid(12);
        msg.insert(QStringLiteral("pouser"), m_pouser);
        msg.insert(QStringLiteral("popass"), m_popass);
        msg.insert(QStringLiteral("posection"), section);
        msg.insert(QStringLiteral("polevel"), m_polevel);
    } else if (message == QLatin1String("login")) {
        msg.insert(QStringLiteral("schema"), getSchema());
    }

    setProcessingmessage(QStringLiteral("Sending New Data To Server"));
    const QByteArray body = QJsonDocument(msg).toJson(QJsonDocument::Indented);
    QNetworkRequest request{QUrl(m_ravelurl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kRequestTimeoutMs);
    GzipFraming::acceptGzip(request);
    // Its new rows keep their keys from before it leaves: once out, the
    // server may store them, and a mark that could not be made then (a full
    // disk) would let them move aside for that very row and go up again.
    bool askedAlone = false;
    if (message == QLatin1String("sync")) {
        QString markError;
        // Its answer hands out keys: recorded until it applies (FetchedKeys).
        if (!FetchedKeys::asked(&markError, &askedAlone)) {
            replyFailed(tr("The local database could not record the download being asked for: %1").arg(markError),
                        false);
            return;
        }
        // What it names, before it leaves: a resend goes from the same time.
        if (sendsChanges && !LocalChanges::noteSentFrom(sentFrom.device, sentFrom.since, sentFrom.named, &markError)) {
            replyFailed(tr("The local database could not record the changes being sent: %1").arg(markError), false);
            return;
        }
        if (!upload().left(&markError)) {
            qWarning() << "AppSettings: the rows to be sent could not be marked, not sent:" << markError;
            replyFailed(tr("The local database could not record the changes being sent: %1").arg(markError), false);
            return;
        }
    }
    QNetworkReply *reply = m_network->post(request, body);
    ServerClock::sent(reply);
    reply->setProperty(kEpochProperty, SessionState::epoch());
    reply->setProperty(kTaskProperty, message);
    reply->setProperty(kSectionProperty, section);
    reply->setProperty(kDeviceProperty, SessionState::deviceId());
    reply->setProperty(kDownloadOnlyProperty, downloadOnly);
    reply->setProperty(kAskedAloneProperty, askedAlone);
    connect(reply, &QNetworkReply::uploadProgress, this, &AppSettings::uploadProgress);
    if (message == QLatin1String("sync")) {
        reply->setProperty(kMessageProperty, ++messageNumber());
        reply->setProperty(kLevelsProperty, asksLevels);
        reply->setProperty(kRetryProperty, followsLevels);
        reply->setProperty(kSetAsideProperty, followsLevels ? QStringList() : setAsideBy);
        reply->setProperty(kSetsLeftProperty, setsLeftOut);
        reply->setProperty(kNamesDownloadProperty, namesDownload);
    }
    connect(reply, &QNetworkReply::downloadProgress, this, &AppSettings::downloadProgress);
    m_transferClock.restart();

    qDebug() << "Message Away: " << LogSafe::redacted(body) << " To: " << LogSafe::redacted(QUrl(m_ravelurl));
    qDebug().noquote() << "Posted Message: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

QJsonObject AppSettings::getSchema()
{
    qDebug() << "getSchema test start";
    QJsonObject schema;
    QSqlQuery tables;
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList names;
    while (tables.next()) {
        if (LocalChanges::isLocalTable(tables.value(0).toString()))
            continue;
        names << tables.value(0).toString();
        qDebug() << "tablename:" << names.last();
    }
    for (const QString &name : qAsConst(names)) {
        QSqlQuery info;
        info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(name)));
        QJsonArray columns;
        while (info.next()) {
            columns.append(QJsonObject{{QStringLiteral("name"), info.value(1).toString()},
                                       {QStringLiteral("type"), info.value(2).toString()}});
        }
        schema.insert(name, columns);
    }
    qDebug() << "json: " << QJsonDocument(schema).toJson(QJsonDocument::Indented);
    qDebug() << "getSchema test end";
    return schema;
}

bool AppSettings::unsyncedData()
{
    QStringList totals;
    for (const QString &table : syncTables()) {
        QSqlQuery q;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedIdentifier(table));
        if (!q.exec(sql)) {
            qDebug() << sql << q.lastError().text();
            continue;
        }
        totals << (q.next() ? QStringLiteral("%1: %2").arg(table).arg(q.value(0).toLongLong())
                            : QStringLiteral("%1: UNKNOWN").arg(table));
    }
    setTabletotals(totals);

    // Any change the server has not acknowledged, whoever made it.
    return m_synccontroller->hasUnsentRows();
}

void AppSettings::uploadProgress(qlonglong bytesSent, qlonglong bytesSentTotal)
{
    qDebug() << "bytesSent:" << bytesSent;
    setBytesSent(bytesSent);
    setBytesSentTotal(bytesSentTotal);
    setUploadSpeed(transferSpeedText(bytesSent, m_transferClock.isValid() ? m_transferClock.elapsed() : 0));
    if (bytesSent > 0 && bytesSent == bytesSentTotal) {
        // Noted before anything else runs: the server may hold it already.
        noteOnWire(qobject_cast<QNetworkReply *>(sender()));
        setProcessingmessage(QStringLiteral("Server Is Processing Response"));
    }
}

// The "sync" message `reply` answers went out whole: the counts it carried
// may be the server's.
void AppSettings::noteOnWire(QNetworkReply *reply)
{
    if (!reply || !answersUpload(reply))
        return;
    QString error;
    if (!upload().onWire(&error))
        qWarning() << "AppSettings: the counts sent could not be noted as sent:" << error;
}

void AppSettings::downloadProgress(qlonglong bytesReceived, qlonglong bytesReceivedTotal)
{
    qDebug() << "bytesReceived:" << bytesReceived;
    // No reply is held past what any reply may hold.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && bytesReceived > GzipFraming::maxInflatedReply && reply->isRunning()) {
        qDebug() << "AppSettings: reply larger than" << GzipFraming::maxInflatedReply << "bytes, aborting";
        reply->setProperty("ravelTooLarge", true);
        reply->abort();
        return;
    }
    setBytesReceived(bytesReceived);
    setBytesReceivedTotal(bytesReceivedTotal);
    setDownloadSpeed(transferSpeedText(bytesReceived, m_transferClock.isValid() ? m_transferClock.elapsed() : 0));
    if (bytesReceived > 0 && bytesReceivedTotal > 0) {
        float percent = float(qCeil(double(bytesReceived) / double(bytesReceivedTotal) * 10000.0)) / 100.0f;
        percent = qBound(0.0f, percent, 100.0f);
        setProcessingmessage(QStringLiteral("Downloading Server Response (%1%)").arg(double(percent), 0, 'g', 6));
    }
}

// The "sync" message `reply` answers stored none of its rows (refused by
// the server, or not taken: a server briefly unable, or not reached): they
// are new rows here again.
void AppSettings::takeBackRefused(QNetworkReply *reply)
{
    if (!answersUpload(reply))
        return;
    QString error;
    if (!upload().refused(UploadBatch::refusedByServer(reply), &error))
        qWarning() << "AppSettings: the rows of a refused message stay marked as sent:" << error;
    // An action given up at this refusal: its user hears of it now.
    for (const QString &text : OnceActions::takeNotices())
        m_synccontroller->postNotice(text);
    // Nor did it hand anything out (FetchedKeys).
    if (reply->property(kAskedAloneProperty).toBool())
        FetchedKeys::nothingHandedOut();
}

void AppSettings::replyFailed(const QString &text, bool networkError)
{
    // a new error shown while logged out sends the login page itself
    const bool loginShown = !m_loggedIn && !text.isEmpty() && text != m_errormsg;
    setErrormsg(text);
    if (networkError && m_loggedIn)
        emit showLoading(QString());
    else if (!loginShown)
        emit showLogin();
    setIsWaiting(false);
    setIsSyncing(false);
}

void AppSettings::replyReceived(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Released once handled; a clean copy's reply once read.
    struct Release
    {
        QNetworkReply *reply;
        ~Release()
        {
            if (reply)
                reply->deleteLater();
        }
    } release{reply};
    qDebug().noquote() << "Received Reply: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    // An answer means the server had the whole message.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        noteOnWire(reply);
        ServerClock::measure(reply);
    }

    const QUrl url = reply->url();
    const bool updateCheck = url == QUrl(m_ravelurl + QStringLiteral("version/windows"));
    if (!updateCheck)
        emit showLoading(QStringLiteral("Processing Server Response"));
    if (url == QUrl(m_ravelurl + QStringLiteral("download/windows/latest")))
        return;

    if (reply->error() != QNetworkReply::NoError) {
        QByteArray body;
        QString unread;
        if (!GzipFraming::readReply(reply, &body, &unread))
            body.clear();
        // The server's own refusal, whatever its status, or no server
        // reached: it stored nothing.
        if (!reply->property("ravelTooLarge").toBool() && UploadBatch::storedNothing(reply, body))
            takeBackRefused(reply);
        const QString text = reply->property("ravelTooLarge").toBool()
                                 ? GzipFraming::tooLargeText(GzipFraming::maxInflatedReply)
                                 : reply->error() == QNetworkReply::OperationCanceledError
                                 ? tr("The server did not answer in time.")
                                 : reply->errorString();
        qDebug() << "Error occured (Network): Code " << text << "Reply: " << LogSafe::redacted(body);
        replyFailed(text, true);
        return;
    }

    GzipFraming::RawReply raw;
    QString inflateError;
    if (!GzipFraming::takeReply(reply, &raw, &inflateError)) {
        qDebug() << "Error occured (gzip): " << inflateError;
        replyFailed(inflateError, false);
        return;
    }
    const bool debug = QLoggingCategory::defaultCategory()->isDebugEnabled();
    if (reply->property(kTaskProperty).toString() == QLatin1String("clean_copy")) {
        // The whole database in one reply: inflated and read off the
        // interface thread, then handled as any other.
        setProcessingmessage(QStringLiteral("Reading Server Response"));
        release.reply = nullptr;
        const QPointer<QNetworkReply> held(reply);
        auto *watcher = new QFutureWatcher<SingleReply>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, held] {
            SingleReply read = watcher->result();
            watcher->deleteLater();
            if (!held) {
                setIsWaiting(false);
                setIsSyncing(false);
                return;
            }
            held->deleteLater();
            replyRead(held, read);
        });
        watcher->setFuture(QtConcurrent::run([raw, debug] { return readSingleReply(raw, debug); }));
        return;
    }
    SingleReply read = readSingleReply(raw, debug);
    raw = GzipFraming::RawReply();
    replyRead(reply, read);
}

void AppSettings::replyRead(QNetworkReply *reply, SingleReply &read)
{
    if (!read.inflated) {
        qDebug() << "Error occured (gzip): " << read.inflateError;
        replyFailed(read.inflateError, false);
        return;
    }
    if (read.size >= 0)
        qDebug() << "Reply Size: " << read.size;
    const QUrl url = reply->url();
    const bool updateCheck = url == QUrl(m_ravelurl + QStringLiteral("version/windows"));

    if (!read.malformed.isEmpty()) {
        qDebug() << "Error occured (JSON): Code " << read.malformed;
        replyFailed(read.malformed, false);
        return;
    }
    const QJsonParseError &parseError = read.parseError;
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Error occured (JSON): Code " << parseError.errorString();
        replyFailed(parseError.errorString(), false);
        return;
    }
    const QJsonDocument doc = std::exchange(read.doc, QJsonDocument());
    if (doc.isNull() || (doc.isObject() && doc.object().isEmpty()) || (doc.isArray() && doc.array().isEmpty())
        || !doc.isObject()) {
        qDebug() << "Error occured: Server returned blank response";
        replyFailed(QStringLiteral("Server returned blank response"), false);
        return;
    }
    const QJsonObject obj = doc.object();
    if (!obj.contains(QStringLiteral("result"))) {
        qDebug() << "Error occured: Server returned response without result";
        replyFailed(QStringLiteral("Server returned response without result"), false);
        return;
    }
    const QString result = obj.value(QStringLiteral("result")).toString();
    if (result != QLatin1String("success") && result != QLatin1String("error")) {
        qDebug() << "Error occured: Server returned unexpected result";
        replyFailed(QStringLiteral("Server returned unexpected result"), false);
        return;
    }
    if (result == QLatin1String("error")) {
        qDebug() << "Error occured: Server returned error";
        const QString refusal = obj.value(QStringLiteral("errormsg")).toString();
        // A refusal of changes the device let go by the levels it had: the
        // levels as the server has them now are asked for, once.
        const bool carried = answersUpload(reply) && !upload().sent().isEmpty()
                             && !reply->property(kLevelsProperty).toBool() && !reply->property(kRetryProperty).toBool();
        const bool followed = answersUpload(reply) && !upload().sent().isEmpty()
                              && reply->property(kRetryProperty).toBool();
        if (followed && refusal.contains(QLatin1String(" was taken further on another device: ")))
            refusedCompletions() = completionsCarried();
        takeBackRefused(reply);
        // Rows or a stage move of a stock check that the server took further
        // between the download and this message: its state comes down once more, and
        // what of them that stage passed stays here, the user told.
        if (followed && !checkRefusalRetried()
            && (checkRowsWait(SessionState::userId()) || stageMoveWaits(SessionState::userId())
                || !refusedCompletions().isEmpty())
            && m_loggedIn
            && sessionCurrent(reply->property(kEpochProperty).toULongLong())) {
            qDebug() << "AppSettings: the sync was refused after its download, the stock checks come down again";
            checkRefusalRetried() = true;
            setIsWaiting(false);
            setIsSyncing(false);
            postMessage(QStringLiteral("sync"));
            if (m_isWaiting || m_isSyncing)
                return;
        }
        if (carried && m_loggedIn && sessionCurrent(reply->property(kEpochProperty).toULongLong())) {
            qDebug() << "AppSettings: the sync was refused, asking for the user's levels";
            levelsAsk() = LevelsAsk{true, false, false, false, SessionState::epoch(), refusal, storedLevels()};
            setIsWaiting(false);
            setIsSyncing(false);
            postMessage(QStringLiteral("sync"));
            if (m_isWaiting || m_isSyncing)
                return;
            levelsAsk() = LevelsAsk();
        }
        replyFailed(refusal, false);
        return;
    }
    if (updateCheck) {
        applyUpdateCheckReply(obj);
        return;
    }
    // Once read, the keys a sync's answer hands out are known, whether it
    // then applies or not (FetchedKeys).
    if (reply->property(kTaskProperty).toString() == QLatin1String("sync"))
        FetchedKeys::handedOut(FetchedKeys::keysOf(obj.value(QStringLiteral("toinsert")).toObject()));

    // A reply to a message posted before a logout belongs to no session.
    const quint64 epoch = reply->property(kEpochProperty).toULongLong();
    if (!sessionCurrent(epoch)) {
        qDebug() << "AppSettings::replyReceived: reply from an ended session ignored";
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }

    const QString task = obj.value(QStringLiteral("task")).toString();
    // A sync's reply belongs to this device's session, whatever task it
    // names; a login or the fresh copy may give the device a new id.
    int userId = 0;
    int deviceId = 0;
    const bool inSync = task == QLatin1String("sync") || reply->property(kTaskProperty).toString() == QLatin1String("sync");
    switch (RavelSyncController::readReplyIds(obj, SessionState::deviceId(), inSync, &userId, &deviceId)) {
    case RavelSyncController::IdFault::None:
        break;
    case RavelSyncController::IdFault::User:
        qDebug() << "Error occured: Server returned no user";
        replyFailed(tr("The server's answer named no user."), false);
        return;
    case RavelSyncController::IdFault::Device:
        qDebug() << "Error occured: Server returned response without device_id";
        replyFailed(tr("The server's answer named no device."), false);
        return;
    case RavelSyncController::IdFault::OtherDevice:
        qDebug() << "Error occured: Server returned response for another device";
        replyFailed(tr("The server's answer was meant for another device."), false);
        return;
    }
    // A sync's answer gives the time the next one counts from: without a
    // valid one it is refused, its changes stay to be sent again.
    if (task == QLatin1String("sync") && !syncTimeValid(obj.value(QStringLiteral("thissyncdate")))) {
        qDebug() << "Error occured: Server returned no valid thissyncdate";
        replyFailed(tr("The server's answer named no valid sync time."), false);
        return;
    }
    // Only a login opens a session.
    if (!m_loggedIn && task != QLatin1String("login")) {
        qDebug() << "AppSettings::replyReceived: not logged in, " << task << " ignored";
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }

    qDebug() << "Returned message task successful";
    setUser_id(userId);
    setDevice_id(deviceId);
    // Nothing of the reply is acted on while the record would give the
    // changes made from now on to the user before (a full disk).
    QString authorError;
    if (!LocalChanges::storeAuthor(&authorError)) {
        qDebug() << "AppSettings::replyReceived: the author could not be stored:" << authorError;
        replyFailed(tr("The local database could not record who makes the changes: %1").arg(authorError), false);
        return;
    }
    m_loggedIn = true;
    emit loggedInChanged();
    setErrormsg(QString());

    if (task == QLatin1String("clean_copy")) {
        // The reply's device id is the server's answer; whether the copy
        // comes from the same server is what the message itself named.
        processCleanCopy(obj, read.hasRows ? &read.rows : nullptr, reply->property(kDeviceProperty).toInt() != 0,
                         [this, task, epoch](bool applied) {
            // A logout while the copy's indexes were built ended the session.
            if (!sessionCurrent(epoch)) {
                qDebug() << "AppSettings::replyReceived: the session ended during the copy - not continued";
                setIsWaiting(false);
                setIsSyncing(false);
                return;
            }
            replyApplied(task, epoch, applied, QJsonObject(), QString());
        });
        return;
    }
    bool applied = true;
    if (task == QLatin1String("sync")) {
        namedDownload() = reply->property(kNamesDownloadProperty).toBool();
        applied = processSync(obj);
        namedDownload() = false;
        if (applied && answersUpload(reply) && !reply->property(kLevelsProperty).toBool())
            checkRefusalRetried() = false;
        levelsAsk().replied = reply->property(kLevelsProperty).toBool();
        levelsAsk().setAsideBy = applied ? reply->property(kSetAsideProperty).toStringList() : QStringList();
    } else {
        qDebug() << "task not clean copy or sync: " << task;
    }
    replyApplied(task, epoch, applied, obj, reply->property(kSectionProperty).toString());
    // The changes a download went first for follow it, and so do those
    // left out until the last synchronisation moved on (holdSentKeys).
    // So do the sets left out.
    const bool setsFollow = reply->property(kSetsLeftProperty).toBool();
    if (applied && task == QLatin1String("sync")
        && (reply->property(kDownloadOnlyProperty).toBool() || std::exchange(heldKeysReleased(), false)
            || setsFollow)
        && sessionCurrent(epoch) && m_loggedIn)
        postMessage(QStringLiteral("sync"));
}

void AppSettings::replyApplied(const QString &task, quint64 epoch, bool applied, const QJsonObject &obj,
                               const QString &asked)
{
    // The steps below may wait for an answer while the window runs: a
    // logout meanwhile ends the session, which is then not continued.
    const auto ended = [this, epoch](const char *step) {
        if (sessionCurrent(epoch) && m_loggedIn)
            return false;
        qDebug() << "AppSettings::replyReceived: the session ended during" << step << "- not continued";
        return true;
    };
    saveSettings();
    setIsWaiting(false);
    setIsSyncing(false);
    qDebug() << "saveSettings complete";
    if (ended("the session save"))
        return;
    if (!applied) {
        // The local database is not usable as it is: back to the login page,
        // which shows the error and lets the person try again.
        levelsAsk() = LevelsAsk();
        m_loggedIn = false;
        emit loggedInChanged();
        emit showLogin();
        return;
    }
    // The sync goes once more after the levels came down; true while it runs.
    const auto syncAgain = [this, epoch](const char *why) {
        qDebug() << "AppSettings:" << why;
        levelsAsk().retry = true;
        levelsAsk().epoch = epoch;
        postMessage(QStringLiteral("sync"));
        if (m_isWaiting || m_isSyncing)
            return true;
        levelsAsk() = LevelsAsk();
        return false;
    };
    if (task == QLatin1String("sync") && std::exchange(levelsAsk().replied, false)) {
        // The user's row came with it: judged by the levels it holds, the
        // sync goes again when they differ; else the refusal stands.
        const LevelsAsk ask = std::exchange(levelsAsk(), LevelsAsk());
        Permissions::loadLevels(SessionState::userId());
        if ((ask.thenSync || storedLevels() != ask.levels)
            && syncAgain("the sync goes on after what the server holds came down"))
            return;
        if (!ask.thenSync) {
            replyFailed(ask.refusal, false);
            return;
        }
    }
    // Changes set aside by levels its download changed (a right that
    // returned): they go now, as on the multi-part path, where the download
    // comes first.
    const QStringList setAsideBy = task == QLatin1String("sync") ? std::exchange(levelsAsk().setAsideBy, {}) : QStringList();
    if (!setAsideBy.isEmpty()) {
        Permissions::loadLevels(SessionState::userId());
        if (storedLevels() != setAsideBy && syncAgain("the levels that set changes aside changed, the sync goes again"))
            return;
    }

    // What another device did first was taken back at this sync.
    if (task == QLatin1String("sync")) {
        QStringList once = OnceActions::takeNotices();
        // A scan kept back for a check taken further elsewhere.
        if (!checkNotice().isEmpty())
            once.prepend(std::exchange(checkNotice(), QString()));
        if (!once.isEmpty())
            setSuccessmsg(once.join(QLatin1Char(' ')));
        for (const QString &text : once)
            m_synccontroller->postNotice(text);
    }

    if (task == QLatin1String("login")) {
        qDebug() << "task: " << task;
        m_loginPending = false;
        // A copy that did not finish is done again; a database the server
        // finds unlike its own is copied afresh.
        postMessage(!RavelSyncController::copyPending() && validateDevice()
                            && !RavelSyncController::loginAsksForCopy(obj, false)
                        ? QStringLiteral("sync")
                        : QStringLiteral("clean_copy"));
        if (m_framesdata)
            m_framesdata->updateToken();
        if (ended("the catalogue sign-in"))
            return;
        updateApiToken();
    } else if (task == QLatin1String("permissionoverride")) {
        qDebug() << "task: " << task;
        const QString section = obj.value(QStringLiteral("section")).toString();
        const QString level = obj.value(QStringLiteral("newlevel")).toString();
        if (section.isEmpty() || section != asked || !permissionLevels().contains(level)) {
            qDebug() << "AppSettings::replyReceived: permission reply refused: section" << section << "level" << level;
            setErrormsg(tr("The server granted a permission that was not asked for."));
            return;
        }
        SettingsStore settings;
        settings.setValue(QStringLiteral("permissions/") + section, level);
        qDebug() << "Permissions '" << section << "': " << level;
        emit permissionUpgraded();
    } else if (validateDevice()) {
        qDebug() << "showhome";
        emit showHome();
    } else {
        qDebug() << "ShowDeviceSetup";
        emit showDeviceSetup();
    }
}

bool AppSettings::processSync(const QJsonObject &reply)
{
    QSqlDatabase db = QSqlDatabase::database();
    setProcessingmessage(QStringLiteral("Processing Server Response"));
    qDebug() << "process sync start";
    if (QString error; !Database::beginWrite(db, &error)) {
        setErrormsg(tr("The local database could not start the update: %1").arg(error));
        return false;
    }
    auto fail = [&](const QString &text) {
        db.rollback();
        qDebug() << "AppSettings::processSync: rolled back:" << text;
        setErrormsg(text);
        return false;
    };

    // The new rows the message carried, with their creation stamps: should
    // rows be held back, the last synchronisation stays, the server counts
    // the upload unheard, and rows under their keys wait (holdSentKeys).
    QHash<QString, QHash<qint64, QString>> sentNew;
    QString readError;
    if (!LocalChanges::sentNewRows(upload().sent(), &sentNew, &readError))
        return fail(tr("The local changes could not be read: %1").arg(readError));
    const QString thisSync = reply.value(QStringLiteral("thissyncdate")).toString();
    QString ackError;
    // The history lines it carried, as they went up: once the answer is in,
    // each set line starts where the server's chain ends before it, and a
    // completion among them may land after another device's of the same check.
    QVector<CountMovements::CarriedLine> carried;
    if (!CountMovements::carriedLines(upload().sent().value(QStringLiteral("locationhistoryproducts")).keys(), &carried,
                                      &ackError))
        return fail(tr("The local changes could not be read: %1").arg(ackError));
    // The checks whose completion it carried: each a set of every product.
    const QSet<qint64> completions = completionsCarried();
    if (!LocalChanges::holdSentKeys(sentNew, thisSync, &ackError))
        return fail(tr("The local changes could not be read: %1").arg(ackError));
    // The server took what the message carried. Rows written or changed
    // here since keep their entries, and with them their local values:
    // neither deleted nor replaced by the server's rows.
    if (!upload().acknowledgeAll(&ackError))
        return fail(tr("The local changes could not be read: %1").arg(ackError));
    LocalChanges::setApplying(true);
    // Rows put back after a failed download give way to the server's copies.
    if (!LocalChanges::dropStandIns(&ackError))
        return fail(tr("The local changes could not be read: %1").arg(ackError));

    // Table and column names from the reply are used only when they name a
    // synchronised table and one of its columns.
    const QJsonObject todelete = reply.value(QStringLiteral("todelete")).toObject();
    const QJsonObject toinsert = reply.value(QStringLiteral("toinsert")).toObject();
    // A download alone, after a message whose answer never came: what the
    // server made of its movements.
    bool storedNothing = false;
    if (upload().sent().isEmpty() && !CountMovements::judgeUnheard(toinsert, &storedNothing, &ackError))
        return fail(tr("The local changes could not be read: %1").arg(ackError));
    if (storedNothing)
        qDebug() << "AppSettings: the message whose answer never came stored nothing: its changes go again";
    QStringList tables = todelete.keys();
    tables.sort();
    // A history line deleted only to be written again keeps what the scans
    // noted of it, as a page's replacement of the row does.
    QVector<QPair<qint64, qint64>> scanNotes;
    for (const QString &table : qAsConst(tables)) {
        if (!SyncDatabase::isServerTable(table))
            return fail(tr("The server named an unknown table: %1").arg(table));
        // A row the reply sends again is deleted first to make room for it.
        // One changed here stays as it is and its insert judges it (merged,
        // moved aside or held back): its deletion holds nothing back, else
        // the sync's time would stay behind what the device holds.
        const QString keyColumn = SyncDatabase::keyColumn(table);
        QSet<qint64> sentAgain;
        for (const QJsonValue &row : toinsert.value(table).toArray()) {
            const QJsonValue id = row.toObject().value(keyColumn);
            if (id.isDouble())
                sentAgain.insert(id.toVariant().toLongLong());
        }
        QSet<qint64> changedHere;
        if (!sentAgain.isEmpty()) {
            QSqlQuery entries(db);
            entries.setForwardOnly(true);
            entries.prepare(QStringLiteral("SELECT rowkey FROM ravel_localchanges WHERE tablename=?"));
            entries.addBindValue(table);
            if (!entries.exec())
                return fail(tr("The local changes could not be read: %1").arg(entries.lastError().text()));
            while (entries.next()) {
                if (sentAgain.contains(entries.value(0).toLongLong()))
                    changedHere.insert(entries.value(0).toLongLong());
            }
        }
        if (table == QLatin1String("locationhistoryproducts")
            && !CountMovements::scanNotesOf(sentAgain - changedHere, &scanNotes, &ackError))
            return fail(tr("The local changes could not be read: %1").arg(ackError));
        for (const QJsonValue &element : todelete.value(table).toArray()) {
            const QJsonObject key = element.toObject();
            QStringList names = key.keys();
            if (names.isEmpty())
                continue;
            names.sort();
            const QString column = names.first();
            if (!SyncDatabase::isServerColumn(table, column))
                return fail(tr("The server named an unknown column: %1.%2").arg(table, column));
            const QJsonValue value = key.value(column);
            if (column.compare(keyColumn, Qt::CaseInsensitive) == 0 && value.isDouble()
                && changedHere.contains(value.toVariant().toLongLong()))
                continue;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(SyncDatabase::quoted(table), SyncDatabase::quoted(column)));
            // Keys are numbers but for the few tables keyed by a code.
            q.bindValue(QStringLiteral(":key"), value.isString() ? QVariant(value.toString())
                                                                 : QVariant(value.toVariant().toLongLong()));
            if (!q.exec()) {
                qDebug() << q.lastError().text() << " IN: " << q.lastQuery() << "primarykey: " << column
                         << "key_value: " << key.value(column).toVariant();
                return fail(tr("The local database refused a deletion in %1: %2").arg(table, q.lastError().text()));
            }
            qDebug() << q.lastQuery();
        }
    }

    setProcessingmessage(QStringLiteral("Adding Data From Server To Local Database"));
    tables = toinsert.keys();
    tables.sort();
    for (const QString &table : qAsConst(tables)) {
        if (!SyncDatabase::isServerTable(table))
            return fail(tr("The server named an unknown table: %1").arg(table));
        const QStringList columns = SyncDatabase::columns(table);
        QStringList quotedColumns, placeholders;
        for (const QString &c : columns) {
            quotedColumns << SyncDatabase::quoted(c);
            placeholders << QStringLiteral("?");
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SyncDatabase::quoted(table), quotedColumns.join(','), placeholders.join(',')));
        for (const QJsonValue &element : toinsert.value(table).toArray()) {
            const QJsonObject row = element.toObject();
            for (int i = 0; i < columns.size(); ++i) {
                const QJsonValue v = row.value(columns.at(i));
                q.bindValue(i, v.isUndefined() || v.isNull() ? QVariant() : v.toVariant());
            }
            if (!q.exec())
                return fail(tr("The local database refused a row of %1: %2").arg(table, q.lastError().text()));
        }
    }

    if (!CountMovements::keepScanNotes(scanNotes, &ackError))
        return fail(tr("The local database refused a row: %1").arg(ackError));
    // Local inserts whose keys server rows took move out of their way.
    QString clashError;
    if (!LocalChanges::resolveClashes(&clashError))
        return fail(tr("The local database refused a row: %1").arg(clashError));
    // Applied: what it handed out is here (FetchedKeys).
    if (!FetchedKeys::applied(&clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    LocalChanges::setApplying(false);
    // What the server's state calls for is written as this device's change.
    if (!OnceActions::followUp(Database::handleOf(db), &clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    bool late = false;
    bool lateRestarted = false;
    if (!CountMovements::chainLateCompletions(carried, &late, &lateRestarted, &clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    bool restarted = false;
    if (!CountMovements::chainCarriedSetLines(carried, &restarted, &clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    bool unheld = false;
    if (!CountMovements::setUnheldProducts(completions, SessionState::userId(), RavelClock::storedNow(), &unheld,
                                           &clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    restarted = restarted || lateRestarted || unheld;
    // Server rows left out for unsent changes here come again next time, as
    // do those of the download a message that named it went after.
    const bool held = LocalChanges::takeHeldBack() || namedDownload();
    const QDateTime echoed = RavelClock::storedUtc(thisSync);
    const QString heldTime = echoed.isValid() ? echoed.toString(QString::fromLatin1(kTimeFormat)) : thisSync;
    if (!LocalChanges::noteHeldDownload(SessionState::deviceId(), SessionState::lastSynced(), held ? heldTime : QString(),
                                        &clashError))
        return fail(tr("The local database could not save the update: %1").arg(clashError));
    qDebug() << "about to set m_lastSynced";
    const bool committed = db.commit();
    LocalChanges::placeMoved(committed);
    if (!committed)
        return fail(tr("The local database could not save the update: %1").arg(db.lastError().text()));
    // A completion sent from here that another device's came before.
    if (late)
        checkNotice() = RavelSyncController::checkCompletedFirstNotice();
    upload().clear();
    if (!held) {
        // The time the server echoes, earlier by what the clock was found fast since.
        setLastSyncedValue(echoed.isValid()
                               ? ServerClock::syncedSince(echoed).toString(QString::fromLatin1(kTimeFormat))
                               : thisSync,
                           echoed.isValid() ? echoed.toString(QString::fromLatin1(kTimeFormat)) : thisSync);
        // Rows left out until it moved on follow in the next message.
        heldKeysReleased() = LocalChanges::releaseSentKeys(thisSync);
    }
    // A set line started again goes up in the message that follows.
    if (restarted)
        heldKeysReleased() = true;
    // A check's copy this download showed: what moved after its scan goes
    // on top once, and up with the message that follows at once.
    bool putBack = false;
    QString putBackError;
    if (!CountMovements::standOnNotedCopies(SessionState::userId(), RavelClock::storedNow(), &putBack, &putBackError))
        return fail(tr("The movements after the stock check's scan could not be kept: %1").arg(putBackError));
    if (putBack)
        heldKeysReleased() = true;
    qDebug() << "process sync end";
    return true;
}

void AppSettings::processCleanCopy(const QJsonObject &reply, QVector<QByteArray> *rows, bool namedDevice,
                                   const std::function<void(bool applied)> &then)
{
    qDebug() << "process clean_copy start";
    QString error;
    // The person chose a fresh copy: rows not yet sent are kept in a copy of
    // the old database, never wiped silently. A file without a table (a
    // first login) holds none: no record of changes is made for it first.
    QSqlQuery anyTable;
    const bool empty = anyTable.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' LIMIT 1"))
                       && !anyTable.next();
    anyTable.finish();
    if (reply.contains(QStringLiteral("dbschema")) && !RavelSyncController::copyPending() && !empty
        && m_synccontroller->hasUnsentRows()) {
        const QString kept = Database::keepBackup(5, &error);
        if (kept.isEmpty()) {
            setErrormsg(tr("The local database holds changes not yet sent and no copy of it could be kept, "
                           "so it was not replaced: %1").arg(error));
            then(false);
            return;
        }
        qWarning() << "AppSettings::processCleanCopy: changes not yet sent were kept in" << kept;
        emit m_synccontroller->databaseKept(kept);
    }
    const bool wiping = reply.contains(QStringLiteral("dbschema"));
    const auto settled = [this, wiping, then](bool ok, const QString &settleError) {
        then(cleanCopySettled(ok, settleError, wiping));
    };
    // The rows of a fresh schema go in off the interface thread too, before
    // the indexes, in one transaction as ever.
    const bool hasRows = rows != nullptr;
    const auto applyRows = [this, wiping, hasRows, then, settled](QVector<QByteArray> data) {
        if (wiping && !data.isEmpty()) {
            setProcessingmessage(QStringLiteral("Adding Data From Server To Local Database"));
            SyncDatabase::copyInBackground(
                std::move(data), true, wiping, this,
                [this](int done, int total) {
                    setProcessingmessage(done < total
                                             ? QStringLiteral("Adding Data From Server To Local Database (%1%)")
                                                   .arg(qint64(done) * 100 / qMax(total, 1))
                                             : QStringLiteral("Preparing the Database"));
                },
                settled);
            return;
        }
        QString dataError;
        if (hasRows && !SyncDatabase::copyData(data, &dataError)) {
            SyncDatabase::settle();
            setErrormsg(tr("The database copy failed: %1").arg(dataError));
            then(false);
            return;
        }
        // The indexes (the server's and the program's own), the analysis and
        // the record of local changes are made off the interface thread: the
        // copy is done once they are.
        setProcessingmessage(QStringLiteral("Preparing the Database"));
        SyncDatabase::settleInBackground(true, wiping, this, settled);
    };
    QVector<QByteArray> data = rows ? std::exchange(*rows, {}) : QVector<QByteArray>();
    if (!wiping) {
        applyRows(std::move(data));
        return;
    }
    // Unsent changes go on after a copy from the same server: the message
    // that asked for it named this device.
    // From the wipe until the rows are in, the database is not ready: the
    // mark, on the disk before the wipe, makes the next login copy again
    // after an interruption. Both wait for the disk, off the interface thread.
    const bool started = CarriedChanges::stashAndCopySchema(
        reply.value(QStringLiteral("dbschema")).toString(), RavelSyncController::copyPending(), namedDevice,
        &RavelSyncController::markCopyPending, this,
        [this, then, applyRows, data](bool ok, const QString &schemaError) {
            if (!ok) {
                SyncDatabase::settle();
                setErrormsg(tr("The database copy failed: %1").arg(schemaError));
                then(false);
                return;
            }
            applyRows(data);
        },
        &error);
    if (!started) {
        setErrormsg(tr("The changes not yet sent could not be kept for the fresh copy, so it was not made: %1")
                        .arg(error));
        then(false);
    }
}

bool AppSettings::cleanCopySettled(bool settled, const QString &settleError, bool wiping)
{
    if (!settled) {
        setErrormsg(tr("The database copy failed: %1").arg(settleError));
        return false;
    }
    QString error;
    if (wiping) {
        QString carried;
        if (!CarriedChanges::restore(m_synccontroller->device_id(), &error, nullptr, &carried)) {
            setErrormsg(tr("The database copy failed: %1").arg(error));
            return false;
        }
        if (!carried.isEmpty())
            setSuccessmsg(successmsg().isEmpty() ? carried : successmsg() + QLatin1Char(' ') + carried);
        RavelSyncController::setCopyPending(false);
        m_synccontroller->reloadSetaside();
    }
    // Server rows a carried change kept out come again next time.
    if (!LocalChanges::takeHeldBack()) {
        setLastSyncedValue(RavelClock::storedNow());
        LocalChanges::releaseSentKeys(SessionState::lastSynced());
    }
    return true;
}
