#include "messageapi.h"

#include "rights.h"
#include "store.h"
#include "syncapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>

namespace devserver {

namespace {

const QStringList kSections = {"locations", "products", "tags", "goodsin", "goodsout", "planograms",
                               "stockchecks", "reports", "templates", "campaigns", "displaymode"};

int levelRank(const QString &level)
{
    if (level == "write")
        return 5;
    if (level == "read+restrictedwrite")
        return 4;
    if (level == "restrictedwrite")
        return 3;
    if (level == "read")
        return 2;
    if (level == "restrictedread")
        return 1;
    return 0;
}

} // namespace

MessageApi::MessageApi(Store &store, SyncApi &sync) : m_store(store), m_sync(sync) {}

QJsonObject MessageApi::handle(const QJsonObject &message, bool *handled)
{
    *handled = true;
    qint64 user_id = 0;
    if (!m_sync.authenticate(message, &user_id))
        return SyncApi::error("Incorrect username or password");
    const QString task = message.value("task").toString();
    if (task == "login" || task == "clean_copy" || task == "sync") {
        const QString setAside = m_sync.setAsideRefusal(user_id, jsonInt(message.value("device_id")));
        if (!setAside.isEmpty())
            return SyncApi::error(setAside);
    }
    if (task == "login")
        return login(message, user_id);
    if (task == "clean_copy")
        return cleanCopy(message, user_id);
    if (task == "sync")
        return sync(message, user_id);
    if (task == "permissionoverride")
        return permissionOverride(message, user_id);
    return SyncApi::error(QStringLiteral("Unknown task \"%1\"").arg(task));
}

QJsonObject MessageApi::login(const QJsonObject &message, qint64 user_id)
{
    // The device follows up with "sync" or "clean_copy"; an unknown device
    // is registered by its clean copy, which names its title and location.
    const qint64 device_id = m_sync.knownDevice(jsonInt(message.value("device_id")));
    if (!m_sync.recordLogin(user_id, device_id))
        return SyncApi::error(m_sync.loginRefusal(Rights(m_store, user_id), device_id));
    QJsonObject reply = SyncApi::success("login", user_id, device_id);
    // A database unlike this server's schema takes a fresh copy, as on the
    // multi-part login.
    reply.insert("nextstep", device_id > 0 && m_sync.schemaMismatch(message.value("schema").toObject()).isEmpty()
                                 ? "sync"
                                 : "newcopy");
    return reply;
}

QJsonObject MessageApi::cleanCopy(const QJsonObject &message, qint64 user_id)
{
    const qint64 location_id = jsonInt(message.value("location_id"));
    const QString title = message.value("device_title").toString().trimmed();
    qint64 device_id = m_sync.knownDevice(jsonInt(message.value("device_id")));
    const QString refused = m_sync.notHeld(user_id, device_id);
    if (!refused.isEmpty())
        return SyncApi::error(refused);
    const Rights rights(m_store, user_id);
    Statement stored(m_store.db(), "SELECT location_id, title FROM devices WHERE device_id=?");
    stored.bind(1, device_id);
    const bool known = stored.next();
    const qint64 from = known ? stored.toInt(0) : 0;
    // Placing a device at a location, or moving it away from one, needs
    // access to that location.
    if (location_id > 0) {
        for (const qint64 location : {location_id, from == location_id ? 0 : from}) {
            if (location > 0 && !rights.allows("locations", "read", location))
                return SyncApi::error(QStringLiteral("You do not have access to location %1").arg(location));
        }
    }
    // The user whose login holds a known device (as every request naming
    // it needs) moves it where they may read, and renames it when their
    // login registered it; any other change needs "write" in locations
    // where it stands and where it goes.
    const bool renames = known && !title.isEmpty() && title != stored.toText(1);
    const bool changes = known && ((location_id > 0 && location_id != from) || renames);
    if (renames && !rights.registered(device_id)
        && !(rights.allows("locations", "write", from)
             && rights.allows("locations", "write", location_id > 0 ? location_id : from)))
        return SyncApi::error(QStringLiteral("You do not have the right to change device %1").arg(device_id));
    if (device_id == 0) {
        device_id = m_sync.registerDevice(user_id, location_id, title);
        m_sync.recordLogin(user_id, device_id);
    } else if (changes) {
        Statement update(m_store.db(), "UPDATE devices SET location_id=CASE WHEN :location>0 THEN :location ELSE location_id END, "
                                       "title=CASE WHEN :title<>'' THEN :title ELSE title END, modified=:now, "
                                       "modifiedby=:user WHERE device_id=:device");
        update.bind(":location", location_id).bind(":title", title).bind(":now", Store::now())
            .bind(":user", user_id).bind(":device", device_id).exec();
        m_store.markChanged("devices", device_id);
    }

    QStringList statements;
    for (const QString &table : m_sync.downloadTables())
        statements << m_sync.dataStatements(table, QString());
    // The device counts it as its last synchronisation from the moment it
    // has it, a time no earlier than now.
    const QString now = Store::now();
    m_sync.recordWholeDownload(device_id, user_id, now);
    if (jsonInt(message.value("device_id")) <= 0)
        m_sync.recordUnplacedDownload(user_id, now);

    QJsonObject reply = SyncApi::success("clean_copy", user_id, device_id);
    reply.insert("dbschema", m_store.schemaText());
    reply.insert("dbdata", QJsonArray::fromStringList(statements));
    return reply;
}

QJsonObject MessageApi::sync(const QJsonObject &message, qint64 user_id)
{
    const qint64 device_id = m_sync.knownDevice(jsonInt(message.value("device_id")));
    const QString refused = m_sync.notHeld(user_id, device_id);
    if (!refused.isEmpty())
        return SyncApi::error(refused);
    const QJsonObject data = message.value("syncdata").toObject();

    // Upload: the device's rows get server ids; its copies are deleted and
    // the server's copies come back in "toinsert".
    m_sync.noteRequest(message, device_id, user_id, SyncApi::Request::OpensUpload);
    const qint64 sync_id = m_sync.openUpload(user_id, device_id, message.value("thissyncdate").toString(),
                                             message.value("lastsyncdate").toString());
    // Rows go up whole: a column another device changed since this one's
    // last synchronisation, sent as it was then, keeps that device's value,
    // unless the download that synchronisation names brought the device
    // that change already (the device's value is then its own, built on it).
    const QString sentSince = message.value("lastsyncdate").toString();
    m_sync.setWritesSeen(m_sync.writesSeen(sentSince, device_id));
    const auto seenEnds = qScopeGuard([this] { m_sync.setWritesSeen(0); });
    for (const QString &table : m_sync.uploadOrder()) {
        const QJsonArray rows = data.value(table).toArray();
        QString refused;
        if (!rows.isEmpty())
            m_sync.applyRows(sync_id, table, rows, user_id, &refused, nullptr, sentSince);
        if (!refused.isEmpty())
            return SyncApi::error(refused);
    }
    // This path sends the products of interactions as a table of their own.
    for (const QJsonValue &entry : data.value("interactionproducts").toArray()) {
        const QJsonObject row = entry.toObject();
        Statement map(m_store.db(), "SELECT 1 FROM srv_idmap WHERE sync_id=? AND tbl='interactions' AND localid=?");
        map.bind(1, sync_id).bind(2, jsonInt(row.value("interaction_id")));
        if (!map.next())
            continue; // its interaction was not part of this message
        // Its interaction and tagged item ids are mapped to the server's.
        QString refused;
        m_sync.applyRows(sync_id, "interactionproducts", QJsonArray{row}, user_id, &refused);
        if (!refused.isEmpty())
            return SyncApi::error(refused);
    }
    QJsonObject todelete = m_sync.deletionList(sync_id);
    Statement done(m_store.db(), "UPDATE srv_uploads SET completed=? WHERE sync_id=?");
    done.bind(1, Store::now()).bind(2, sync_id).exec();

    // Download: every row changed since the device's last synchronisation.
    // Each is also deleted first, so that the device's insert cannot clash.
    const QString since = m_sync.sinceFor(message, device_id);
    QJsonObject toinsert;
    for (const QString &table : m_sync.downloadTables()) {
        // Rows deleted here since go too.
        QJsonArray deletions = todelete.value(table).toArray();
        for (const QJsonValue &gone : m_sync.deletedSince(table, since))
            deletions.append(gone);
        if (m_sync.changedCount(table, since) == 0) {
            if (!deletions.isEmpty())
                todelete.insert(table, deletions);
            continue;
        }
        const QString key = m_store.primaryKey(table);
        QJsonArray rows = m_sync.changedRows(table, since);
        for (const QJsonValue &row : qAsConst(rows)) {
            // Rows keyed by a code (countries) go first as well.
            const QJsonValue id = row.toObject().value(key);
            if (id.isDouble() || (id.isString() && !id.toString().isEmpty()))
                deletions.append(QJsonObject{{key, id}});
        }
        if (!deletions.isEmpty())
            todelete.insert(table, deletions);
        toinsert.insert(table, rows);
    }

    QString thissync = message.value("thissyncdate").toString();
    static const QRegularExpression time("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    if (!time.match(thissync).hasMatch())
        thissync = Store::now();
    // The device takes the echoed time as its last synchronisation.
    m_sync.recordWholeDownload(device_id, user_id, thissync);
    if (device_id <= 0)
        m_sync.recordUnplacedDownload(user_id, thissync, since);

    QJsonObject reply = SyncApi::success("sync", user_id, device_id);
    reply.insert("todelete", todelete);
    reply.insert("toinsert", toinsert);
    reply.insert("thissyncdate", thissync);
    return reply;
}

QJsonObject MessageApi::permissionOverride(const QJsonObject &message, qint64 user_id)
{
    const QString section = message.value("posection").toString();
    const QString level = message.value("polevel").toString();
    if (!kSections.contains(section))
        return SyncApi::error(QStringLiteral("Unknown section \"%1\"").arg(section));
    if (levelRank(level) == 0)
        return SyncApi::error(QStringLiteral("Unknown level \"%1\"").arg(level));

    qint64 granter = 0;
    const QJsonObject credentials{{"username", message.value("pouser")}, {"password", message.value("popass")}};
    if (!m_sync.authenticate(credentials, &granter))
        return SyncApi::error("Incorrect username or password for the permission override");

    // The granting user's own levels (the group's when the user has one);
    // a section that is not named counts as "write", as on the device.
    Statement find(m_store.db(), "SELECT permissions FROM users WHERE user_id=?");
    find.bind(1, granter);
    QJsonObject permissions = find.next() ? QJsonDocument::fromJson(find.toText(0).toUtf8()).object() : QJsonObject();
    const QJsonValue group = permissions.value("usergroup_id");
    if (group.isDouble() && group.toDouble() > 0) {
        Statement groupFind(m_store.db(), "SELECT permissions FROM usergroups WHERE usergroup_id=?");
        groupFind.bind(1, static_cast<qint64>(group.toDouble()));
        if (groupFind.next())
            permissions = QJsonDocument::fromJson(groupFind.toText(0).toUtf8()).object();
    }
    const QString granted = permissions.value(section).toString(QStringLiteral("write"));
    if (levelRank(granted) < levelRank(level))
        return SyncApi::error(QStringLiteral("That user cannot grant %1 access to %2").arg(level, section));

    QJsonObject reply = SyncApi::success("permissionoverride", user_id,
                                         m_sync.knownDevice(jsonInt(message.value("device_id"))));
    reply.insert("section", section);
    reply.insert("newlevel", level);
    return reply;
}

} // namespace devserver
