#include "uploadbatch.h"

#include "app/core/database.h"
#include "app/core/permissions.h"
#include "sync/countmovements.h"
#include "sync/fetchedkeys.h"
#include "sync/localchanges.h"
#include "sync/onceactions.h"
#include "sync/syncdatabase.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QStringList>

#include <utility>

namespace {
const char *kSetAsideNotice = "your rights do not allow them";

// Takes the keys `keys` names (table -> keys) out of `from` (table -> keys
// or key -> value); a table left with none goes.
template <typename Map, typename Keys>
void removeKeys(Map &from, const Keys &keys)
{
    for (auto t = keys.constBegin(); t != keys.constEnd(); ++t) {
        auto held = from.find(t.key());
        if (held == from.end())
            continue;
        for (const qint64 key : t.value())
            held->remove(key);
        if (held->isEmpty())
            from.erase(held);
    }
}
} // namespace

bool UploadBatch::begin(int user, QString *error)
{
    clear();
    m_uploader = user;
    // Changes made from here on are the uploader's: nothing goes up while
    // the record would give them to the user before.
    QString authorError;
    if (!LocalChanges::storeAuthor(&authorError)) {
        if (error)
            *error = authorError;
        return false;
    }
    // New rows under keys a download handed out but never applied move off
    // them before anything is read (FetchedKeys).
    if (!FetchedKeys::moveNewRowsOff(&authorError)) {
        if (error)
            *error = authorError;
        return false;
    }
    m_ceiling = LocalChanges::lastChange();
    // Judged by the rights the last download brought, not those loaded at
    // login. Without the user's row here (nothing brought it yet) the levels
    // loaded at login stay.
    if (user > 0) {
        QSqlQuery row(Database::connection());
        row.prepare(QStringLiteral("SELECT 1 FROM users WHERE user_id=?"));
        row.addBindValue(user);
        if (row.exec() && row.next())
            Permissions::loadLevels(user);
    }
    QString chooseError;
    if (!SetAside::choose(user, m_ceiling, &m_setAside, &chooseError)) {
        qWarning() << "UploadBatch: the changes the rights refuse could not be set aside:" << chooseError;
        m_setAside.clear();
    }
    return true;
}

QString UploadBatch::builtOn(const QString &lastSynced, const QString &download)
{
    if (download.isEmpty() || download <= lastSynced)
        return lastSynced;
    QSqlQuery q(Database::connection());
    const bool wholeRowsWait =
        !q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ravel_localchanges WHERE inserted=0 AND "
                               "changedcolumns=-1)"))
        || !q.next() || q.value(0).toBool();
    return wholeRowsWait ? lastSynced : download;
}

void UploadBatch::clear()
{
    QString error;
    // A message of the operation before that never went (a kill) took none
    // of its actions' rows: judged before a download meets them.
    if (!OnceActions::settle(&error))
        qWarning() << "UploadBatch: the rows of actions a message was taking could not be settled:" << error;
    if (!writeAnswered(&error))
        qWarning() << "UploadBatch: the answered rows could not be recorded:" << error;
    if (!dropAhead(&error))
        qWarning() << "UploadBatch: rows marked for a message that did not go stay marked:" << error;
    m_uploader = 0;
    m_ceiling = 0;
    m_setAside.clear();
    m_sent.clear();
    startMessage();
}

QString UploadBatch::setAsideNotice() const
{
    if (m_setAside.isEmpty())
        return QString();
    return QStringLiteral("%1 of your changes were not sent: %2. They wait on this device until the right returns "
                          "or you give them up.")
        .arg(m_setAside.size())
        .arg(QLatin1String(kSetAsideNotice));
}

bool UploadBatch::isSetAsideNotice(const QString &notice)
{
    return notice.contains(QLatin1String(kSetAsideNotice));
}

void UploadBatch::startMessage()
{
    m_message.clear();
    m_leaving.clear();
    m_marked.clear();
}

void UploadBatch::carry(const QString &table, qint64 key, qint64 change)
{
    m_sent[table].insert(key, change);
    m_message[table].insert(key);
    m_leaving[table].append(key);
}

bool UploadBatch::left(QString *error)
{
    // Every row this message carries, those marked ahead among them.
    const QHash<QString, QList<qint64>> carried = m_leaving;
    // Its answer is still to come: no earlier answer noted clears it.
    removeKeys(m_answered, carried);
    // Rows marked ahead: those this message carries are marked already, the
    // others are given back.
    QHash<QString, QList<qint64>> giveBack;
    for (auto t = m_ahead.constBegin(); t != m_ahead.constEnd(); ++t) {
        QSet<qint64> going;
        auto leaving = m_leaving.find(t.key());
        if (leaving != m_leaving.end()) {
            QList<qint64> rest;
            for (const qint64 key : qAsConst(*leaving)) {
                if (t.value().contains(key))
                    going.insert(key);
                else
                    rest.append(key);
            }
            if (rest.isEmpty())
                m_leaving.erase(leaving);
            else
                *leaving = rest;
        }
        for (const qint64 key : m_aheadMarked.value(t.key()))
            (going.contains(key) ? m_marked[t.key()] : giveBack[t.key()]).append(key);
    }
    m_ahead.clear();
    m_aheadMarked.clear();
    if (!giveBack.isEmpty() && !LocalChanges::unmarkSending(giveBack, error))
        return false;
    // The stock rows of actions the message before took are judged by its
    // counts' mark before this message marks its own.
    if (!carried.isEmpty() && !OnceActions::settle(error))
        return false;
    // The counts carried are what the server holds from now on.
    if (!carried.isEmpty() && !CountMovements::leaving(carried, m_sent, error))
        return false;
    // What an action wrote has left: the server may hold it from now on.
    if (!carried.isEmpty() && !OnceActions::leaving(carried, error))
        return false;
    if (m_leaving.isEmpty())
        return true;
    return LocalChanges::markSending(std::exchange(m_leaving, {}), error, &m_marked);
}

bool UploadBatch::onWire(QString *error)
{
    // A request that carried no rows (a download) says nothing of one that did.
    return CountMovements::onWire(m_message, error) && (m_message.isEmpty() || OnceActions::onWire(error));
}

bool UploadBatch::markAhead(const QString &table, const QList<qint64> &keys, QString *error)
{
    if (!dropAhead(error))
        return false;
    if (keys.isEmpty())
        return true;
    QHash<QString, QList<qint64>> marked;
    if (!LocalChanges::markSending({{table, keys}}, error, &marked))
        return false;
    m_ahead.insert(table, QSet<qint64>(keys.cbegin(), keys.cend()));
    m_aheadMarked = marked;
    return true;
}

bool UploadBatch::dropAhead(QString *error)
{
    m_ahead.clear();
    return m_aheadMarked.isEmpty() || LocalChanges::unmarkSending(std::exchange(m_aheadMarked, {}), error);
}

bool UploadBatch::refused(bool byServer, QString *error)
{
    m_leaving.clear();
    // The counts it carried keep the bases they had before it left.
    if (!CountMovements::refused(m_message, error) || !OnceActions::refused(m_message, byServer, error))
        return false;
    removeKeys(m_sent, m_message);
    m_message.clear();
    // Rows the message marked as it left are new again: a server row that
    // arrives under their keys is another device's.
    return LocalChanges::unmarkSending(std::exchange(m_marked, {}), error);
}

void UploadBatch::answered(const QJsonObject &counted)
{
    for (auto t = m_message.constBegin(); t != m_message.constEnd(); ++t) {
        const QJsonValue count = counted.value(t.key());
        if (count.isDouble() && count.toDouble() >= t.value().size())
            m_answered[t.key()].unite(t.value());
    }
}

bool UploadBatch::writeAnswered(QString *error)
{
    return m_answered.isEmpty() || LocalChanges::markAnswered(std::exchange(m_answered, {}), error);
}

bool UploadBatch::acknowledge(const QString &table, const QSet<qint64> &keys, QString *error)
{
    QList<qint64> changes, rows;
    auto it = m_sent.find(table);
    if (it == m_sent.end())
        return true;
    for (const qint64 key : keys) {
        const auto sent = it->constFind(key);
        if (sent == it->constEnd())
            continue;
        changes << sent.value();
        rows << key;
        it->erase(sent);
    }
    // The entries that go first: only those changed again since are left
    // to mark as no longer local inserts. A row has one entry at most, so
    // when every sent entry went, none is left to mark.
    const auto take = [&] {
        int removed = 0;
        if (!LocalChanges::acknowledge(changes, error, &removed, m_uploader))
            return false;
        // The server's answer spoke for them.
        if (!LocalChanges::markAnswered({{table, QSet<qint64>(rows.cbegin(), rows.cend())}}, error))
            return false;
        return removed == rows.size() || LocalChanges::acknowledgeInserts(table, rows, error);
    };
    // History lines the server now holds stay as counted by the sets here.
    if (table == QLatin1String("locationhistoryproducts"))
        return CountMovements::acknowledgingLines(rows, take, error);
    return take();
}

bool UploadBatch::acknowledgeAll(QString *error)
{
    const QStringList tables = m_sent.keys();
    for (const QString &table : tables) {
        const QList<qint64> keys = m_sent.value(table).keys();
        if (!acknowledge(table, QSet<qint64>(keys.cbegin(), keys.cend()), error))
            return false;
    }
    return true;
}

bool UploadBatch::applies(const QString &table, const QString &column, qint64 id, bool messageOnly) const
{
    const auto carried = [&](const QString &t, qint64 key) {
        if (messageOnly)
            return m_message.value(t).contains(key);
        const auto rows = m_sent.constFind(t);
        return rows != m_sent.constEnd() && rows->contains(key);
    };
    auto key = m_keyColumns.constFind(table);
    if (key == m_keyColumns.constEnd())
        key = m_keyColumns.insert(table, SyncDatabase::keyColumn(table));
    if (column.compare(*key, Qt::CaseInsensitive) == 0)
        return carried(table, id);
    if (table == QLatin1String("interactionproducts")
        && column.compare(QLatin1String("interaction_id"), Qt::CaseInsensitive) == 0)
        return carried(QStringLiteral("interactions"), id);
    return false;
}

bool UploadBatch::storedNothing(const QNetworkReply *reply, const QByteArray &body)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return isRefusal(body);
    return reply->error() == QNetworkReply::ConnectionRefusedError || reply->error() == QNetworkReply::HostNotFoundError;
}

bool UploadBatch::refusedByServer(const QNetworkReply *reply)
{
    // An HTTP failure (4xx or 5xx) is a failed transfer, whatever its body
    // says: only an answer the server gave as such refuses the rows.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() < 400;
}

bool UploadBatch::isRefusal(const QByteArray &body)
{
    QString malformed;
    if (!SyncDatabase::wellFormedJsonStrings(body, &malformed))
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    return parseError.error == QJsonParseError::NoError && doc.isObject()
           && doc.object().value(QLatin1String("result")).toString() == QLatin1String("error");
}
