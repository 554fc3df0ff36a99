// The single-message path to the Ravel server: one JSON object posted to the
// base address, one JSON object back.

#include "app/appsettings.h"
#include "app/settingsstore.h"
#include "app/synchold.h"

#include "app/clientindexes.h"
#include "app/database.h"
#include "app/logsafe.h"
#include "app/transferspeed.h"
#include "framesdata/framesdatasettings.h"
#include "sync/gzipframing.h"
#include "sync/ravelsynccontroller.h"
#include "sync/replydump.h"
#include "sync/syncdatabase.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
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
#include <QtMath>

namespace {

const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";
const char *kEpochProperty = "ravelSessionEpoch";
const char *kTaskProperty = "ravelTask";
const char *kSectionProperty = "ravelSection";
constexpr int kRequestTimeoutMs = 120000;

const QStringList &permissionLevels()
{
    static const QStringList levels{"write", "read", "read+restrictedwrite", "restrictedwrite", "restrictedread"};
    return levels;
}

QString quotedIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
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

// What the last "sync" message carried, row by row as it was read: rows
// changed after that are kept through its reply and go with the next one.
struct SentRows
{
    QString since;
    QHash<QString, QHash<qint64, QByteArray>> digests; // table -> key -> row digest
};
SentRows &sentRows()
{
    static SentRows sent;
    return sent;
}

QByteArray rowDigest(const QJsonObject &row)
{
    return QCryptographicHash::hash(QJsonDocument(row).toJson(QJsonDocument::Compact), QCryptographicHash::Md5);
}

void noteSent(const QString &table, const QJsonArray &rows)
{
    const QString key = SyncDatabase::keyColumn(table);
    QHash<qint64, QByteArray> &digests = sentRows().digests[table];
    for (const QJsonValue &v : rows)
        digests.insert(v.toObject().value(key).toVariant().toLongLong(), rowDigest(v.toObject()));
}

// Keys of the table's rows written or changed since the message read them.
QSet<qint64> changedSinceSent(const QString &table, bool *ok)
{
    QSet<qint64> keys;
    if (!AppSettings::syncTables().contains(table) && table != QLatin1String("interactions")
        && table != QLatin1String("interactionproducts"))
        return keys;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (table == QLatin1String("interactions")) {
        q.prepare(QStringLiteral("SELECT * FROM interactions WHERE start >= :since AND device_id = :device_id"));
        q.bindValue(QStringLiteral(":device_id"), AppSettings::currentDeviceId());
    } else if (table == QLatin1String("interactionproducts")) {
        q.prepare(QStringLiteral("SELECT * FROM interactionproducts WHERE interaction_id IN (SELECT interaction_id "
                                 "FROM interactions WHERE start >= :since AND device_id = :device_id)"));
        q.bindValue(QStringLiteral(":device_id"), AppSettings::currentDeviceId());
    } else {
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE created >= :since OR modified >= :since")
                      .arg(quotedIdentifier(table)));
    }
    q.bindValue(QStringLiteral(":since"), sentRows().since);
    if (!q.exec()) {
        qDebug() << q.lastQuery() << q.lastError().text();
        *ok = false;
        return keys;
    }
    const QString key = SyncDatabase::keyColumn(table);
    const QHash<qint64, QByteArray> sent = sentRows().digests.value(table);
    for (const QJsonValue &v : rowsOf(q)) {
        const QJsonObject row = v.toObject();
        const qint64 id = row.value(key).toVariant().toLongLong();
        const auto it = sent.constFind(id);
        if (it == sent.constEnd() || it.value() != rowDigest(row))
            keys.insert(id);
    }
    return keys;
}

} // namespace

void AppSettings::postMessage(const QString &message)
{
    qDebug() << "AppSettings::postMessage: " << message;
    if (SyncHold::held()) {
        qDebug() << "AppSettings::postMessage: after the print run in progress";
        SyncHold::whenReleased(this, [this, message] { postMessage(message); });
        return;
    }
    setSuccessmsg(QString());
    // A new attempt: the same error text must reach the page again.
    setErrormsg(QString());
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
    if (m_isWaiting || m_isSyncing) {
        qDebug() << "already performing sync, don't start again";
        return;
    }
    setIsWaiting(true);
    setIsSyncing(true);

    if (s_device_id.load() != 0 && !validateDevice())
        setDevice_id(0);

    QJsonObject msg;
    msg.insert(QStringLiteral("username"), m_username);
    msg.insert(QStringLiteral("password"), m_password);
    msg.insert(QStringLiteral("device_id"), s_device_id.load());
    msg.insert(QStringLiteral("app_version"), QStringLiteral(RAVEL_VERSION));
    msg.insert(QStringLiteral("app_build"), QStringLiteral(RAVEL_BUILD_NUMBER));
    msg.insert(QStringLiteral("app_platform"), QStringLiteral("windows"));
    msg.insert(QStringLiteral("task"), message);

    QString section;
    if (message == QLatin1String("clean_copy")) {
        msg.insert(QStringLiteral("location_id"), s_location_id.load());
        msg.insert(QStringLiteral("device_title"), m_device_title);
    } else if (message == QLatin1String("sync")) {
        setProcessingmessage(QStringLiteral("Generating Sync Message"));
        msg.insert(QStringLiteral("lastsyncdate"), s_lastSynced);
        msg.insert(QStringLiteral("thissyncdate"), QDateTime::currentDateTimeUtc().toString(QString::fromLatin1(kTimeFormat)));
        QJsonObject syncdata;
        sentRows() = SentRows{s_lastSynced, {}};
        for (const QString &table : syncTables()) {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE modified >= :lastsynced").arg(quotedIdentifier(table)));
            q.bindValue(QStringLiteral(":lastsynced"), s_lastSynced);
            if (!q.exec())
                qDebug() << q.lastQuery() << q.lastError().text();
            const QJsonArray rows = rowsOf(q);
            noteSent(table, rows);
            syncdata.insert(table, rows);
        }
        QSqlQuery inter;
        inter.setForwardOnly(true);
        inter.prepare(QStringLiteral("SELECT * FROM interactions WHERE start >= :lastsynced AND device_id = :device_id"));
        inter.bindValue(QStringLiteral(":lastsynced"), s_lastSynced);
        inter.bindValue(QStringLiteral(":device_id"), s_device_id.load());
        inter.exec();
        const QJsonArray interactions = rowsOf(inter);
        noteSent(QStringLiteral("interactions"), interactions);
        syncdata.insert(QStringLiteral("interactions"), interactions);
        QSqlQuery products;
        products.setForwardOnly(true);
        products.prepare(QStringLiteral(
            "SELECT * FROM interactionproducts WHERE interaction_id IN (SELECT interaction_id FROM interactions "
            "WHERE start >= :lastsynced AND device_id = :device_id)"));
        products.bindValue(QStringLiteral(":lastsynced"), s_lastSynced);
        products.bindValue(QStringLiteral(":device_id"), s_device_id.load());
        products.exec();
        const QJsonArray interactionProducts = rowsOf(products);
        noteSent(QStringLiteral("interactionproducts"), interactionProducts);
        syncdata.insert(QStringLiteral("interactionproducts"), interactionProducts);
        msg.insert(QStringLiteral("syncdata"), syncdata);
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
    QNetworkReply *reply = m_network->post(request, body);
    reply->setProperty(kEpochProperty, m_sessionEpoch);
    reply->setProperty(kTaskProperty, message);
    reply->setProperty(kSectionProperty, section);
    connect(reply, &QNetworkReply::uploadProgress, this, &AppSettings::uploadProgress);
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

    auto countRows = [](const QString &sql, const QVariantMap &values, const QString &table) -> int {
        QSqlQuery q;
        q.prepare(sql);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) {
            qDebug() << sql << q.lastError().text();
            return 0;
        }
        if (!q.next()) {
            qDebug() << "Unable to count table: " << table;
            return 0;
        }
        const int n = q.value(0).toInt();
        if (n == 0)
            qDebug() << "No changes to table: " << table;
        return n;
    };

    for (const QString &table : syncTables()) {
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE modified >= :lastsynced").arg(quotedIdentifier(table)),
                      {{"lastsynced", s_lastSynced}}, table) > 0)
            return true;
    }
    const QVariantMap mine{{"lastsynced", s_lastSynced}, {"device_id", s_device_id.load()}};
    if (countRows(QStringLiteral("SELECT COUNT(*) FROM interactions WHERE start >= :lastsynced AND device_id = :device_id"),
                  mine, QStringLiteral("interactions")) > 0)
        return true;
    return countRows(QStringLiteral("SELECT COUNT(*) FROM interactionproducts WHERE interaction_id IN "
                                    "(SELECT interaction_id FROM interactions WHERE start >= :lastsynced "
                                    "AND device_id = :device_id)"),
                     mine, QStringLiteral("interactionproducts"))
           > 0;
}

void AppSettings::uploadProgress(qlonglong bytesSent, qlonglong bytesSentTotal)
{
    qDebug() << "bytesSent:" << bytesSent;
    setBytesSent(bytesSent);
    setBytesSentTotal(bytesSentTotal);
    setUploadSpeed(transferSpeedText(bytesSent, m_transferClock.isValid() ? m_transferClock.elapsed() : 0));
    if (bytesSent > 0 && bytesSent == bytesSentTotal)
        setProcessingmessage(QStringLiteral("Server Is Processing Response"));
}

void AppSettings::downloadProgress(qlonglong bytesReceived, qlonglong bytesReceivedTotal)
{
    qDebug() << "bytesReceived:" << bytesReceived;
    setBytesReceived(bytesReceived);
    setBytesReceivedTotal(bytesReceivedTotal);
    setDownloadSpeed(transferSpeedText(bytesReceived, m_transferClock.isValid() ? m_transferClock.elapsed() : 0));
    if (bytesReceived > 0 && bytesReceivedTotal > 0) {
        float percent = float(qCeil(double(bytesReceived) / double(bytesReceivedTotal) * 10000.0)) / 100.0f;
        percent = qBound(0.0f, percent, 100.0f);
        setProcessingmessage(QStringLiteral("Downloading Server Response (%1%)").arg(double(percent), 0, 'g', 6));
    }
}

void AppSettings::replyFailed(const QString &text, bool networkError)
{
    setErrormsg(text);
    if (networkError && m_loggedIn)
        emit showLoading(QString());
    else
        emit showLogin();
    setIsWaiting(false);
    setIsSyncing(false);
}

void AppSettings::replyReceived(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->deleteLater();
    qDebug().noquote() << "Received Reply: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));

    const QUrl url = reply->url();
    const bool updateCheck = url == QUrl(m_ravelurl + QStringLiteral("version/windows"));
    if (!updateCheck)
        emit showLoading(QStringLiteral("Processing Server Response"));
    if (url == QUrl(m_ravelurl + QStringLiteral("download/windows/latest")))
        return;

    if (reply->error() != QNetworkReply::NoError) {
        const QByteArray body = reply->readAll();
        const QString text = reply->error() == QNetworkReply::OperationCanceledError
                                 ? tr("The server did not answer in time.")
                                 : reply->errorString();
        qDebug() << "Error occured (Network): Code " << text << "Reply: " << LogSafe::redacted(body);
        replyFailed(text, true);
        return;
    }

    QByteArray body;
    QString inflateError;
    if (!GzipFraming::readReply(reply, &body, &inflateError)) {
        qDebug() << "Error occured (gzip): " << inflateError;
        replyFailed(inflateError, false);
        return;
    }
    if (QLoggingCategory::defaultCategory()->isDebugEnabled())
        qDebug() << "Reply Size: " << QString::fromUtf8(body).size();
    ReplyDump::write(QStringLiteral("syncdump.txt"), body);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Error occured (JSON): Code " << parseError.errorString();
        replyFailed(parseError.errorString(), false);
        return;
    }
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
        replyFailed(obj.value(QStringLiteral("errormsg")).toString(), false);
        return;
    }
    if (updateCheck) {
        applyUpdateCheckReply(obj);
        return;
    }

    // A reply to a message posted before a logout belongs to no session.
    if (!sessionCurrent(reply->property(kEpochProperty).toULongLong())) {
        qDebug() << "AppSettings::replyReceived: reply from an ended session ignored";
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }

    const QString task = obj.value(QStringLiteral("task")).toString();
    const QJsonValue userValue = obj.value(QStringLiteral("user_id"));
    if (!userValue.isDouble() || userValue.toInt() <= 0) {
        qDebug() << "Error occured: Server returned no user";
        replyFailed(tr("The server's answer named no user."), false);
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
    setUser_id(userValue.toInt());
    setDevice_id(obj.value(QStringLiteral("device_id")).toInt());
    m_loggedIn = true;
    emit loggedInChanged();
    setErrormsg(QString());

    bool applied = true;
    if (task == QLatin1String("clean_copy"))
        applied = processCleanCopy(obj);
    else if (task == QLatin1String("sync"))
        applied = processSync(obj);
    else
        qDebug() << "task not clean copy or sync: " << task;

    saveSettings();
    setIsWaiting(false);
    setIsSyncing(false);
    qDebug() << "saveSettings complete";
    if (!applied) {
        // The local database is not usable as it is: back to the login page,
        // which shows the error and lets the person try again.
        m_loggedIn = false;
        emit loggedInChanged();
        emit showLogin();
        return;
    }

    if (task == QLatin1String("login")) {
        qDebug() << "task: " << task;
        m_loginPending = false;
        postMessage(validateDevice() ? QStringLiteral("sync") : QStringLiteral("clean_copy"));
        if (m_framesdata)
            m_framesdata->updateToken();
        updateApiToken();
    } else if (task == QLatin1String("permissionoverride")) {
        qDebug() << "task: " << task;
        const QString asked = reply->property(kSectionProperty).toString();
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
    if (!db.transaction()) {
        setErrormsg(tr("The local database could not start the update: %1").arg(db.lastError().text()));
        return false;
    }
    auto fail = [&](const QString &text) {
        db.rollback();
        qDebug() << "AppSettings::processSync: rolled back:" << text;
        setErrormsg(text);
        return false;
    };

    // Rows written or changed here after the message read them keep their
    // local values: neither deleted nor replaced by the server's rows.
    QHash<QString, QSet<qint64>> kept;
    bool readable = true;
    auto isKept = [&](const QString &table, qint64 id) {
        if (!kept.contains(table))
            kept.insert(table, changedSinceSent(table, &readable));
        if (!kept.value(table).contains(id))
            return false;
        qDebug() << "AppSettings::processSync: kept, changed here since the message was sent:" << table << id;
        return true;
    };

    // Table and column names from the reply are used only when they name a
    // synchronised table and one of its columns.
    const QJsonObject todelete = reply.value(QStringLiteral("todelete")).toObject();
    QStringList tables = todelete.keys();
    tables.sort();
    for (const QString &table : qAsConst(tables)) {
        if (!SyncDatabase::isServerTable(table))
            return fail(tr("The server named an unknown table: %1").arg(table));
        const QString keyColumn = SyncDatabase::keyColumn(table);
        for (const QJsonValue &element : todelete.value(table).toArray()) {
            const QJsonObject key = element.toObject();
            QStringList names = key.keys();
            if (names.isEmpty())
                continue;
            names.sort();
            const QString column = names.first();
            if (!SyncDatabase::isServerColumn(table, column))
                return fail(tr("The server named an unknown column: %1.%2").arg(table, column));
            if (column.compare(keyColumn, Qt::CaseInsensitive) == 0
                && isKept(table, key.value(column).toVariant().toLongLong()))
                continue;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(SyncDatabase::quoted(table), SyncDatabase::quoted(column)));
            q.bindValue(QStringLiteral(":key"), key.value(column).toVariant().toLongLong());
            if (!q.exec()) {
                qDebug() << q.lastError().text() << " IN: " << q.lastQuery() << "primarykey: " << column
                         << "key_value: " << key.value(column).toVariant();
                return fail(tr("The local database refused a deletion in %1: %2").arg(table, q.lastError().text()));
            }
            qDebug() << q.lastQuery();
        }
    }

    setProcessingmessage(QStringLiteral("Adding Data From Server To Local Database"));
    const QJsonObject toinsert = reply.value(QStringLiteral("toinsert")).toObject();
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
        const QString keyColumn = SyncDatabase::keyColumn(table);
        for (const QJsonValue &element : toinsert.value(table).toArray()) {
            const QJsonObject row = element.toObject();
            if (isKept(table, row.value(keyColumn).toVariant().toLongLong()))
                continue;
            for (int i = 0; i < columns.size(); ++i) {
                const QJsonValue v = row.value(columns.at(i));
                q.bindValue(i, v.isUndefined() || v.isNull() ? QVariant() : v.toVariant());
            }
            if (!q.exec())
                return fail(tr("The local database refused a row of %1: %2").arg(table, q.lastError().text()));
        }
    }

    if (!readable)
        return fail(tr("The local changes could not be read"));
    qDebug() << "about to set m_lastSynced";
    if (!db.commit())
        return fail(tr("The local database could not save the update: %1").arg(db.lastError().text()));
    setLastSyncedValue(reply.value(QStringLiteral("thissyncdate")).toString());
    qDebug() << "process sync end";
    return true;
}

bool AppSettings::processCleanCopy(const QJsonObject &reply)
{
    qDebug() << "process clean_copy start";
    QString error;
    // The person chose a fresh copy: rows not yet sent are kept in a copy of
    // the old database, never wiped silently.
    if (reply.contains(QStringLiteral("dbschema")) && m_synccontroller->hasUnsentRows()) {
        const QString kept = Database::keepBackup(5, &error);
        if (kept.isEmpty()) {
            setErrormsg(tr("The local database holds changes not yet sent and no copy of it could be kept, "
                           "so it was not replaced: %1").arg(error));
            return false;
        }
        qWarning() << "AppSettings::processCleanCopy: changes not yet sent were kept in" << kept;
        emit m_synccontroller->databaseKept(kept);
    }
    if (reply.contains(QStringLiteral("dbschema"))
        && !SyncDatabase::copySchema(reply.value(QStringLiteral("dbschema")).toString(), &error)) {
        SyncDatabase::settle();
        setErrormsg(tr("The database copy failed: %1").arg(error));
        return false;
    }
    if (reply.contains(QStringLiteral("dbdata"))
        && !SyncDatabase::copyData(reply.value(QStringLiteral("dbdata")).toArray(), &error)) {
        SyncDatabase::settle();
        setErrormsg(tr("The database copy failed: %1").arg(error));
        return false;
    }
    if (!SyncDatabase::settle(&error)) {
        setErrormsg(tr("The database copy failed: %1").arg(error));
        return false;
    }
    ClientIndexes::create();
    setLastSyncedValue(QDateTime::currentDateTimeUtc().toString(QString::fromLatin1(kTimeFormat)));
    return true;
}
