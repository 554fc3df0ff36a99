#include "syncapi.h"

#include "password.h"
#include "rights.h"
#include "store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace devserver {

namespace {

const char *const kSaveUnplacedFetch =
    "INSERT INTO srv_unplacedfetched (user_id, since, tbl, maxid) VALUES (?, ?, ?, ?) "
    "ON CONFLICT (user_id, tbl, since) DO UPDATE SET maxid=MAX(maxid, excluded.maxid)";

const QString kNever = QStringLiteral("0000-00-00 00:00:00");

std::atomic<int> g_pageSize{SyncApi::kPageSize};

// Upload levels as the device sends them; a table's rows may refer to the
// rows of the tables before it, whose new ids are known by then.
const char *const kUploadLevels[] = {
    "brands", "categories", "manufacturers", "quantities", "templates", "transponders", "customers",
    "addresses", "productfields", "products_filters", "storegroups", "labels", "productpricegroups",
    "stockcustomreasons",
    "products", "locations", "shipments", "stockchecks", "templatefields", "customeraddresses", "orders",
    "productfieldvalues", "campaigns",
    "areas", "devices", "quantityproducts", "productinstances", "stockcheckareas", "templateproductfields",
    "shipmenthistory", "locationhistory", "locationhistoryproducts", "stockinventory",
    "stockinventorydiscrepancies", "productfieldproducts", "campaignlocations", "templatecampaignfields",
    "storegrouplocations", "productprices", "stocktransfers",
    "stocktransferrequests", "quantitytags", "interactions"};

bool validTime(const QString &text)
{
    static const QRegularExpression pattern("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}$");
    return pattern.match(text).hasMatch();
}

QString normaliseTime(QString text)
{
    text.replace('T', ' ');
    return text;
}

// A JSON value from a device as a value for a column. The device sends SQL
// NULL as the empty string.
QVariant columnValue(const QJsonValue &value, const Column &column)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        if (column.notNull)
            return column.isNumeric() ? QVariant(qint64(0)) : QVariant(QString());
        return QVariant();
    case QJsonValue::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QVariant(static_cast<qint64>(d));
        return QVariant(d);
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.isEmpty()) {
            if (!column.notNull)
                return QVariant();
            return column.isNumeric() ? QVariant(qint64(0)) : QVariant(QString());
        }
        return QVariant(text);
    }
    case QJsonValue::Array:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    }
    return QVariant();
}

// What a write left in the columns it carried, as they compare later (SQL
// NULL and the empty text alike): "<column>:<length>:<text>" one after
// another, cheap to write for every stored row.
QString writtenText(const QStringList &names, const QVariantList &values)
{
    QString written;
    for (int i = 0; i < names.size(); ++i) {
        const QString text = values.at(i).toString();
        written += names.at(i);
        written += QLatin1Char(':');
        written += QString::number(text.size());
        written += QLatin1Char(':');
        written += text;
    }
    return written;
}

QHash<QString, QString> readWritten(const QString &written)
{
    QHash<QString, QString> columns;
    int at = 0;
    while (at < written.size()) {
        const int name = written.indexOf(QLatin1Char(':'), at);
        const int length = name < 0 ? -1 : written.indexOf(QLatin1Char(':'), name + 1);
        if (length < 0)
            break;
        bool ok = false;
        const int size = written.midRef(name + 1, length - name - 1).toInt(&ok);
        if (!ok || size < 0 || length + 1 + size > written.size())
            break;
        columns.insert(written.mid(at, name - at), written.mid(length + 1, size));
        at = length + 1 + size;
    }
    return columns;
}

// Who made and last changed a row: the server's to say.
bool isAuditColumn(const QString &name)
{
    return name == QLatin1String("createdby") || name == QLatin1String("modifiedby");
}

// Whether a row a message without a device carries is the one an earlier
// such message wrote (`written`, writtenText) sent again, not another
// device's of the same key and stamp: edited since (another "modified"), or
// holding what that write left in every column.
bool sentAgain(const QString &written, const QStringList &names, const QVariantList &values)
{
    const QHash<QString, QString> left = readWritten(written);
    const int modified = names.indexOf(QStringLiteral("modified"));
    const auto wasModified = left.constFind(QStringLiteral("modified"));
    if (modified >= 0 && wasModified != left.constEnd() && values.at(modified).toString() != wasModified.value())
        return true;
    // Who wrote it is the server's to say, not what the row carries.
    for (int i = 0; i < names.size(); ++i) {
        const auto was = left.constFind(names.at(i));
        if (was != left.constEnd() && !isAuditColumn(names.at(i)) && values.at(i).toString() != was.value())
            return false;
    }
    return true;
}

QJsonArray toArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &s : list)
        array.append(s);
    return array;
}

} // namespace

int SyncApi::pageSize()
{
    return g_pageSize.load();
}

void SyncApi::setPageSize(int rows)
{
    g_pageSize = std::max(1, rows);
}

qint64 jsonInt(const QJsonValue &value)
{
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

// Whether a history entry raises its location's count, as a correction
// before a removal does (or, judged again, moves nothing).
static bool correctionRaises(const QJsonObject &row)
{
    return jsonInt(row.value("new_quantity")) >= jsonInt(row.value("old_quantity"));
}

QString sinceToPath(const QString &since)
{
    QString digits = since;
    digits.remove(QRegularExpression("[^0-9]"));
    return digits;
}

QString sinceFromPath(const QString &digits)
{
    static const QRegularExpression pattern("^\\d{14}$");
    if (!pattern.match(digits).hasMatch())
        return QString();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(digits.mid(0, 4), digits.mid(4, 2), digits.mid(6, 2), digits.mid(8, 2), digits.mid(10, 2),
             digits.mid(12, 2));
}

SyncApi::SyncApi(Store &store) : m_store(store)
{
    for (const QString &table : store.tables()) {
        const QString key = store.primaryKey(table);
        if (key.endsWith("_id"))
            m_keyOwners.insert(key, table);
    }
    // The order in which the checks changed and the devices' downloads
    // were planned, beside their whole-second times (heardOfCheck): each
    // check's last change through this server, with the stage and stamp it
    // left, and each device's last download. Kept for this run of the
    // server only; without it the times decide.
    QString fault;
    if (!m_store.exec("CREATE TEMP TABLE IF NOT EXISTS srv_checkorder (what TEXT NOT NULL, id INTEGER NOT NULL, at "
                      "TEXT NOT NULL, state TEXT, seq INTEGER NOT NULL, PRIMARY KEY (what, id));"
                      "CREATE INDEX IF NOT EXISTS temp.srv_checkorder_seq ON srv_checkorder (seq);"
                      "CREATE TEMP TRIGGER IF NOT EXISTS srv_checkorder_changed AFTER INSERT ON main.srv_changes WHEN "
                      "NEW.tbl='stockinventory' BEGIN INSERT OR REPLACE INTO srv_checkorder (what, id, at, state, seq) "
                      "VALUES ('check', NEW.id, NEW.changed, (SELECT status||' '||modified FROM stockinventory WHERE "
                      "stockinventory_id=NEW.id), (SELECT IFNULL(MAX(seq), 0)+1 FROM srv_checkorder)); END;",
                      &fault))
        fprintf(stderr, "the order of checks and downloads is not kept: %s\n", qPrintable(fault));
}

SyncApi::~SyncApi() = default;

QJsonObject SyncApi::success(const QString &task, qint64 user_id, qint64 device_id)
{
    return QJsonObject{{"result", "success"}, {"task", task}, {"user_id", user_id}, {"device_id", device_id}};
}

QJsonObject SyncApi::error(const QString &text)
{
    return QJsonObject{{"result", "error"}, {"errormsg", text}};
}

QStringList SyncApi::downloadTables() const
{
    QStringList tables = m_store.tables();
    tables.removeAll("calendar_table"); // filled by the schema itself
    return tables;
}

QStringList SyncApi::uploadOrder() const
{
    QStringList order;
    for (const char *name : kUploadLevels)
        order << QString::fromLatin1(name);
    return order;
}

bool SyncApi::authenticate(const QJsonObject &message, qint64 *user_id)
{
    return passwordHolds(message, storedCredentials(message), user_id);
}

SyncApi::StoredCredentials SyncApi::storedCredentials(const QJsonObject &message)
{
    StoredCredentials stored;
    const QString username = message.value("username").toString();
    const QString password = message.value("password").toString();
    if (username.isEmpty())
        return stored;
    if (username == m_verifiedName && password == m_verifiedPassword) {
        stored.verified = true;
        stored.user_id = m_verifiedUser;
        return stored;
    }
    Statement find(m_store.db(), "SELECT c.user_id, c.salt, c.hash, c.iterations FROM srv_credentials c "
                                 "JOIN users u ON u.user_id=c.user_id WHERE c.username=? AND u.status=0");
    find.bind(1, username);
    if (!find.next()) {
        // Same work as for a known name, so the answer time does not tell
        // which user names exist.
        static const PasswordHash dummy = hashPassword("unknown user", m_store.passwordIterations());
        stored.hash = dummy;
        return stored;
    }
    stored.user_id = find.toInt(0);
    stored.hash.salt = find.value(1).toByteArray().toStdString();
    stored.hash.hash = find.value(2).toByteArray().toStdString();
    stored.hash.iterations = static_cast<int>(find.toInt(3));
    return stored;
}

bool SyncApi::passwordHolds(const QJsonObject &message, const StoredCredentials &stored, qint64 *user_id)
{
    if (stored.verified) {
        *user_id = stored.user_id;
        return true;
    }
    if (stored.hash.iterations <= 0)
        return false; // no user name
    if (!verifyPassword(message.value("password").toString().toStdString(), stored.hash) || stored.user_id <= 0)
        return false;
    *user_id = stored.user_id;
    return true;
}

void SyncApi::setVerified(const QString &username, const QString &password, qint64 user_id)
{
    m_verifiedName = username;
    m_verifiedPassword = password;
    m_verifiedUser = user_id;
}

qint64 SyncApi::knownDevice(qint64 device_id)
{
    if (device_id <= 0)
        return 0;
    Statement find(m_store.db(), "SELECT device_id FROM devices WHERE device_id=?");
    find.bind(1, device_id);
    return find.next() ? device_id : 0;
}

qint64 SyncApi::registerDevice(qint64 user_id, qint64 location_id, const QString &title)
{
    const QString now = Store::now();
    Statement insert(m_store.db(), "INSERT INTO devices (location_id, title, created, createdby, modified, modifiedby) "
                                   "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, location_id).bind(2, title).bind(3, now).bind(4, user_id).bind(5, now).bind(6, user_id);
    if (!insert.exec())
        return 0;
    const qint64 id = m_store.lastInsertId();
    if (title.isEmpty()) {
        Statement name(m_store.db(), "UPDATE devices SET title=? WHERE device_id=?");
        name.bind(1, QStringLiteral("Device %1").arg(id)).bind(2, id).exec();
    }
    m_store.markChanged("devices", id);
    // An unplaced device is the registering user's alone to log in on.
    Statement owner(m_store.db(), "INSERT OR REPLACE INTO srv_devicelogins (device_id, user_id, registered) VALUES (?, ?, 1)");
    owner.bind(1, id).bind(2, user_id).exec();
    return id;
}

qint64 SyncApi::reserveDevice(qint64 user_id, const QString &title)
{
    // A login that names no device the server has: the id is set aside,
    // the row made when a request names it (its copy comes). Logins nothing
    // follows leave no device row for every download to carry; a user keeps
    // the newest few set aside.
    // Taken from the table's own sequence, so that no row stored later gets it.
    Statement next(m_store.db(), "UPDATE sqlite_sequence SET seq=MAX(seq, IFNULL((SELECT MAX(device_id) FROM devices), 0)) "
                                 "+ 1 WHERE name='devices'");
    Statement first(m_store.db(), "INSERT INTO sqlite_sequence (name, seq) SELECT 'devices', IFNULL(MAX(device_id), 0) + 1 "
                                  "FROM devices");
    Statement taken(m_store.db(), "SELECT seq FROM sqlite_sequence WHERE name='devices'");
    if (!next.exec() || (m_store.changes() == 0 && !first.exec()) || !taken.next())
        return 0;
    const qint64 id = taken.toInt(0);
    Statement keep(m_store.db(), "INSERT INTO srv_newdevices (device_id, user_id, title, registered) VALUES (?, ?, ?, ?)");
    keep.bind(1, id).bind(2, user_id).bind(3, title).bind(4, Store::now()).exec();
    Statement oldest(m_store.db(), "DELETE FROM srv_newdevices WHERE user_id=:user AND device_id NOT IN (SELECT device_id "
                                   "FROM srv_newdevices WHERE user_id=:user ORDER BY device_id DESC LIMIT 16)");
    oldest.bind(":user", user_id).exec();
    return id;
}

QString SyncApi::setAsideRefusal(qint64 user_id, qint64 device_id)
{
    // An id another user's login set aside is that user's device to be.
    Statement other(m_store.db(), "SELECT 1 FROM srv_newdevices WHERE device_id=? AND user_id<>?");
    other.bind(1, device_id).bind(2, user_id);
    if (device_id > 0 && other.next())
        return QStringLiteral("You do not have access to device %1").arg(device_id);
    adoptDevice(user_id, device_id);
    return QString();
}

void SyncApi::adoptDevice(qint64 user_id, qint64 device_id)
{
    // A request of the user whose login set the id aside: the device's row
    // now, registered by that login, which holds it.
    Statement find(m_store.db(), "SELECT title FROM srv_newdevices WHERE device_id=? AND user_id=?");
    find.bind(1, device_id).bind(2, user_id);
    if (device_id <= 0 || !find.next())
        return;
    const QString title = find.toText(0).isEmpty() ? QStringLiteral("Device %1").arg(device_id) : find.toText(0);
    const QString now = Store::now();
    Statement insert(m_store.db(), "INSERT INTO devices (device_id, location_id, title, created, createdby, modified, "
                                   "modifiedby) VALUES (?, 0, ?, ?, ?, ?, ?)");
    insert.bind(1, device_id).bind(2, title).bind(3, now).bind(4, user_id).bind(5, now).bind(6, user_id);
    Statement forget(m_store.db(), "DELETE FROM srv_newdevices WHERE device_id=?");
    forget.bind(1, device_id);
    if (!insert.exec() || !forget.exec())
        return;
    m_store.markChanged("devices", device_id);
    Statement owner(m_store.db(), "INSERT OR REPLACE INTO srv_devicelogins (device_id, user_id, registered) VALUES (?, ?, 1)");
    owner.bind(1, device_id).bind(2, user_id).exec();
    recordLogin(user_id, device_id);
}

bool SyncApi::recordLogin(qint64 user_id, qint64 device_id)
{
    if (device_id <= 0)
        return true;
    // A login names the device it comes from, and a name proves nothing:
    // it holds only on a device the user may use (see Rights::mayHold).
    if (!Rights(m_store, user_id).mayHold(device_id))
        return false;
    Statement save(m_store.db(), "INSERT INTO srv_devicelogins (device_id, user_id, latest) VALUES (?, ?, "
                                 "(SELECT IFNULL(MAX(latest), 0) + 1 FROM srv_devicelogins)) "
                                 "ON CONFLICT (device_id, user_id) DO UPDATE SET latest=excluded.latest");
    save.bind(1, device_id).bind(2, user_id).exec();
    return true;
}

QString SyncApi::notHeld(qint64 user_id, qint64 device_id)
{
    // Each user's uploads, download plans and what they heard on a device
    // are their own, and only their login on it acts on them; a message
    // that merely names the device is refused.
    if (device_id <= 0)
        return QString();
    const Rights rights(m_store, user_id);
    if (rights.holds(device_id))
        return QString();
    // Logged in on it once: the reason it holds no more.
    Statement logged(m_store.db(), "SELECT 1 FROM srv_devicelogins WHERE device_id=? AND user_id=?");
    logged.bind(1, device_id).bind(2, user_id);
    const QString reason = logged.next() ? loginRefusal(rights, device_id) : QString();
    if (!reason.isEmpty())
        return reason;
    return QStringLiteral("You do not have access to device %1: log in on it first").arg(device_id);
}

QString SyncApi::loginRefusal(const Rights &rights, qint64 device_id)
{
    if (device_id <= 0 || rights.mayHold(device_id))
        return QString();
    if (deviceLocation(device_id) > 0)
        return QStringLiteral("You do not have access to device %1: no access to its location").arg(device_id);
    return QStringLiteral("You do not have access to device %1").arg(device_id);
}

QJsonObject SyncApi::handle(const QString &path, const QJsonObject &message, bool *handled)
{
    *handled = true;
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts[0] != "syncapi") {
        *handled = false;
        return {};
    }
    const QString op = parts[1];
    static const QStringList known = {"login", "getschema", "getdata", "sync", "getsync", "syncdata",
                                      "syncupload", "synccomplete", "stockcount", "location"};
    if (!known.contains(op)) {
        *handled = false;
        return {};
    }

    qint64 user_id = 0;
    if (!authenticate(message, &user_id))
        return error("Incorrect username or password");
    if (op == "login")
        return login(message, user_id);

    const QString setAside = setAsideRefusal(user_id, jsonInt(message.value("device_id")));
    if (!setAside.isEmpty())
        return error(setAside);
    const qint64 device_id = knownDevice(jsonInt(message.value("device_id")));
    const QString refused = notHeld(user_id, device_id);
    if (!refused.isEmpty())
        return error(refused);
    Request kind = Request::Other;
    if (op == "synccomplete" || (op == "syncupload" && parts.size() == 3))
        kind = Request::Upload;
    else if (op == "syncupload" || (op == "sync" && message.value("syncdata").isObject()))
        kind = Request::OpensUpload;
    else if (op == "getsync" || op == "syncdata" || (op == "stockcount" && parts.value(3) != "updatediscrepancies"))
        kind = Request::FollowsUp;
    // An upload page names the download its rows were read after: the
    // device's last synchronisation is the one its upload opened with.
    if (op == "syncupload" && parts.size() == 3)
        noteRequest(openedWith(message, parts[2].toLongLong(), device_id), device_id, user_id, kind);
    else
        noteRequest(message, device_id, user_id, kind);
    if (op == "getschema" && parts.size() == 2)
        return getSchema(user_id, device_id, message.value("thissyncdate").toString());
    if (op == "getdata" && parts.size() == 4)
        return getData(parts, user_id, device_id);
    if (op == "sync" && parts.size() == 3 && parts[2] == "start")
        return syncStart(message, user_id, device_id, "syncStart");
    if (op == "getsync" && parts.size() == 2)
        return syncStart(message, user_id, device_id, "getsync");
    if (op == "syncdata" && parts.size() == 5)
        return syncData(parts, user_id, device_id);
    if (op == "syncupload" && parts.size() == 2)
        return uploadStart(message, user_id, device_id);
    if (op == "syncupload" && parts.size() == 3)
        return uploadPage(parts[2].toLongLong(), message, user_id, device_id);
    if (op == "synccomplete" && parts.size() == 3)
        return uploadComplete(parts[2].toLongLong(), user_id, device_id);
    if (op == "stockcount" && parts.size() <= 4)
        return stockCount(parts, message, user_id, device_id);
    if (op == "location" && parts.size() == 4 && parts[3] == "email") {
        const qint64 location_id = parts[2].toLongLong();
        Statement find(m_store.db(), "SELECT title FROM locations WHERE location_id=?");
        find.bind(1, location_id);
        if (!find.next())
            return error(QStringLiteral("Unknown location %1").arg(location_id));
        if (!Rights(m_store, user_id).allows("locations", "read", location_id))
            return error(QStringLiteral("You do not have access to location %1").arg(location_id));
        return email(QStringLiteral("Stock at %1").arg(find.toText(0)), message, user_id, device_id);
    }
    *handled = false;
    return {};
}

QString SyncApi::schemaMismatch(const QJsonObject &deviceSchema) const
{
    for (const QString &table : m_store.tables()) {
        if (!deviceSchema.contains(table))
            return QStringLiteral("table %1 missing").arg(table);
        QSet<QString> names;
        for (const QJsonValue &column : deviceSchema.value(table).toArray())
            names.insert(column.toObject().value("name").toString());
        for (const Column &column : m_store.columns(table)) {
            if (!names.contains(column.name))
                return QStringLiteral("column %1.%2 missing").arg(table, column.name);
        }
    }
    return QString();
}

QJsonObject SyncApi::login(const QJsonObject &message, qint64 user_id)
{
    const qint64 named = jsonInt(message.value("device_id"));
    const QString setAside = setAsideRefusal(user_id, named);
    if (!setAside.isEmpty())
        return error(setAside);
    qint64 device_id = knownDevice(named);
    const bool known = device_id > 0;
    if (known && !recordLogin(user_id, device_id))
        return error(loginRefusal(Rights(m_store, user_id), device_id));
    if (!known)
        device_id = reserveDevice(user_id, message.value("device_title").toString());

    const QString lastsync = message.value("lastsyncdate").toString();
    const bool synced = validTime(lastsync) && lastsync != kNever;
    const bool schemaOk = schemaMismatch(message.value("schema").toObject()).isEmpty();
    // Deletions from before the device's last synchronisation are no longer
    // kept: only a fresh copy drops what it still holds of them.
    const bool deletionsKept = normaliseTime(lastsync) > deletionsSince();
    QJsonObject reply = success("login", user_id, device_id);
    reply.insert("nextstep", known && synced && schemaOk && deletionsKept ? "sync" : "newcopy");
    return reply;
}

void SyncApi::recordDownload(qint64 device_id, qint64 user_id, const QString &start)
{
    if (device_id <= 0)
        return;
    // Where the device's next download starts at the earliest: where this
    // one started (both ends of a download's start only move on), or now
    // for a download of every row.
    const QString now = Store::now();
    QString since = m_downloadSince.take(device_id);
    if (since <= kNever)
        since = now;
    // The column writes stored so far reach the device with this download.
    Statement save(m_store.db(), "INSERT OR REPLACE INTO srv_devicesync (device_id, lastsync, since, operation, "
                                 "columnwrites) VALUES (?, ?, ?, ?, (SELECT IFNULL(MAX(rowid), 0) FROM "
                                 "srv_columnwrites))");
    save.bind(1, device_id).bind(2, now).bind(3, since).bind(4, normaliseTime(start)).exec();
    // Its place among the checks' changes: what it brought of a check
    // changed within its second (heardOfCheck).
    Statement order(m_store.db(), "INSERT OR REPLACE INTO srv_checkorder (what, id, at, state, seq) VALUES "
                                  "('download', ?, ?, NULL, (SELECT IFNULL(MAX(seq), 0)+1 FROM srv_checkorder))");
    order.bind(1, device_id).bind(2, now).exec();
    forgetDeletions();
    forgetColumnWrites();
    // It brings every row that the user's completed uploads on the device
    // stored: once the device counts it as its last synchronisation, it has
    // heard them (see noteHeard). Another user's download says nothing of
    // them.
    const QString time = normaliseTime(start);
    if (!validTime(time))
        return;
    Statement covered(m_store.db(), "UPDATE srv_uploadops SET covered=? WHERE device_id=? AND covered IS NULL AND "
                                    "EXISTS (SELECT 1 FROM srv_uploads u WHERE u.sync_id=srv_uploadops.sync_id AND "
                                    "u.completed IS NOT NULL AND u.user_id=?)");
    covered.bind(1, time).bind(2, device_id).bind(3, user_id).exec();
}

void SyncApi::forgetColumnWrites()
{
    // A column write matters to a message whose last synchronisation lies
    // before it: no device's next download starts before where its last
    // one started, nor does a recent one of a device without an id.
    const QString stale = Store::nowUtc().addDays(-kQuietDays).toString("yyyy-MM-dd HH:mm:ss");
    Statement oldest(m_store.db(), "SELECT MIN(t) FROM (SELECT MIN(IFNULL(since, '')) AS t FROM srv_devicesync WHERE "
                                   "lastsync>=:stale UNION ALL SELECT MIN(at) FROM srv_unplacedreceived WHERE at>=:stale "
                                   "UNION ALL SELECT MIN(since) FROM srv_unplacedfetched WHERE since>=:stale)");
    oldest.bind(":stale", stale);
    const QString horizon = oldest.next() && !oldest.value(0).isNull() ? oldest.toText(0) : Store::now();
    // The newest write stays: rowids keep rising, and a download's mark of
    // the writes it brought (srv_devicesync.columnwrites) stays true.
    Statement forget(m_store.db(), "DELETE FROM srv_columnwrites WHERE written<? AND rowid<(SELECT MAX(rowid) FROM "
                                   "srv_columnwrites)");
    forget.bind(1, horizon).exec();
}

QString SyncApi::deletionsSince()
{
    Statement find(m_store.db(), "SELECT value FROM srv_marks WHERE name='deletedsince'");
    return find.next() ? find.toText(0) : kNever;
}

void SyncApi::forgetDeletions()
{
    // A deletion is kept until every device's downloads start after it; a
    // device silent for a month holds none back, and gets a fresh copy.
    const QString stale = Store::nowUtc().addDays(-kQuietDays).toString("yyyy-MM-dd HH:mm:ss");
    Statement oldest(m_store.db(), "SELECT MIN(IFNULL(since, '')) FROM srv_devicesync WHERE lastsync>=?");
    oldest.bind(1, stale);
    const QString horizon = oldest.next() && !oldest.value(0).isNull() ? oldest.toText(0) : Store::now();
    Statement newest(m_store.db(), "SELECT MAX(deleted) FROM srv_deleted WHERE deleted<?");
    newest.bind(1, horizon);
    if (!newest.next() || newest.value(0).isNull())
        return;
    const QString dropped = newest.toText(0);
    Statement forget(m_store.db(), "DELETE FROM srv_deleted WHERE deleted<?");
    Statement mark(m_store.db(), "INSERT OR REPLACE INTO srv_marks (name, value) VALUES ('deletedsince', "
                                 "MAX(?, IFNULL((SELECT value FROM srv_marks WHERE name='deletedsince'), '')))");
    if (forget.bind(1, horizon).exec())
        mark.bind(1, dropped).exec();
}

QJsonObject SyncApi::getSchema(qint64 user_id, qint64 device_id, const QString &operation)
{
    QJsonObject totals;
    QStringList requests;
    forgetPages(device_id, user_id);
    const int size = pageSize();
    for (const QString &table : downloadTables()) {
        const int count = planPages(device_id, user_id, table, QString());
        if (count <= 0)
            continue;
        totals.insert(table, count);
        for (int page = 0; page * size < count; ++page)
            requests << QStringLiteral("syncapi/getdata/%1/%2").arg(table).arg(page);
    }
    recordDownload(device_id, user_id, operation);
    QJsonObject reply = success("getschema", user_id, device_id);
    reply.insert("dbschema", m_store.schemaText());
    reply.insert("dbtotals", totals);
    reply.insert("dbrequests", toArray(requests));
    return reply;
}

QString SyncApi::changedKeys(const QString &table, bool inRange) const
{
    // Both kinds of change found by an index (the change log's, the
    // modified column's); the key bounds are only checked ("+"), never used
    // to walk the table's rows between them.
    QString keys = "SELECT id FROM srv_changes WHERE tbl=:tbl AND changed>=:since";
    if (inRange)
        keys += " AND +id>:after AND +id<=:last";
    if (m_store.column(table, "modified")) {
        keys += QStringLiteral(" UNION SELECT rowid FROM %1 WHERE modified>=:since").arg(Store::quoteIdentifier(table));
        if (inRange)
            keys += " AND +rowid>:after AND +rowid<=:last";
    }
    return keys;
}

QString SyncApi::changedCondition(const QString &table, const QString &since) const
{
    if (since.isEmpty() || since <= kNever)
        return QString();
    // "rowid IN (log) OR modified>=since" would read the whole table.
    return "rowid IN (" + changedKeys(table, false) + ")";
}

QString SyncApi::changedSelect(const QString &table, const QString &columns, const QString &since) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, Store::quoteIdentifier(table));
    const QString changed = changedCondition(table, since);
    if (!changed.isEmpty())
        sql += " WHERE " + changed;
    return sql;
}

void SyncApi::forgetPages(qint64 device_id, qint64 user_id)
{
    // A new chain replaces the user's earlier one on the device.
    Statement clear(m_store.db(), "DELETE FROM srv_pages WHERE device_id=? AND user_id=?");
    clear.bind(1, device_id).bind(2, user_id).exec();
    Statement marks(m_store.db(), "DELETE FROM srv_planmarks WHERE device_id=? AND user_id=?");
    marks.bind(1, device_id).bind(2, user_id).exec();
}

void SyncApi::markReceived(qint64 device_id, const QString &table, qint64 maxid, const QString &at)
{
    if (device_id <= 0)
        return;
    Statement save(m_store.db(), "INSERT INTO srv_received (device_id, tbl, maxid) VALUES (?, ?, ?) "
                                 "ON CONFLICT (device_id, tbl) DO UPDATE SET maxid=MAX(maxid, excluded.maxid)");
    save.bind(1, device_id).bind(2, table).bind(3, maxid).exec();
    // The first download that hands out a key the device holds a row of
    // its own under (see recordUnstored).
    const QString time = normaliseTime(at.isEmpty() ? m_requestTime : at);
    Statement handed(m_store.db(), "UPDATE srv_unstored SET handed=?, handedfrom=? WHERE device_id=? AND tbl=? AND "
                                   "localid<=? AND handed IS NULL");
    handed.bind(1, validTime(time) ? time : Store::now()).bind(2, m_requestFrom).bind(3, device_id).bind(4, table);
    handed.bind(5, maxid).exec();
}

void SyncApi::recordUnplacedDownload(qint64 user_id, const QString &at, const QString &since)
{
    const QString time = normaliseTime(at);
    if (user_id <= 0 || !validTime(time))
        return;
    const QString from = normaliseTime(since);
    const bool fetched = validTime(from) && from > kNever;
    Statement save(m_store.db(), "INSERT OR REPLACE INTO srv_unplacedreceived (user_id, at, tbl, maxid) VALUES (?, ?, ?, ?)");
    Statement fetch(m_store.db(), kSaveUnplacedFetch);
    for (const QString &table : downloadTables()) {
        const qint64 highest = m_store.highestRowid(table);
        save.reset();
        save.bind(1, user_id).bind(2, time).bind(3, table).bind(4, highest).exec();
        if (fetched) {
            fetch.reset();
            fetch.bind(1, user_id).bind(2, from).bind(3, table).bind(4, highest).exec();
        }
    }
    // A user's unplaced devices name one of their latest downloads.
    Statement forget(m_store.db(), "DELETE FROM srv_unplacedreceived WHERE user_id=:user AND at NOT IN (SELECT DISTINCT "
                                   "at FROM srv_unplacedreceived WHERE user_id=:user ORDER BY at DESC LIMIT 16)");
    forget.bind(":user", user_id).exec();
    if (fetched)
        forgetUnplacedFetches(user_id);
    forgetColumnWrites();
}

void SyncApi::recordUnplacedFetch(qint64 user_id, const QString &since, const QString &table, qint64 maxid)
{
    const QString time = normaliseTime(since);
    if (user_id <= 0 || !validTime(time) || time <= kNever)
        return;
    Statement save(m_store.db(), kSaveUnplacedFetch);
    save.bind(1, user_id).bind(2, time).bind(3, table).bind(4, maxid).exec();
    forgetUnplacedFetches(user_id);
}

void SyncApi::forgetUnplacedFetches(qint64 user_id)
{
    // The newest few times per user, as for the downloads.
    Statement forget(m_store.db(), "DELETE FROM srv_unplacedfetched WHERE user_id=:user AND since NOT IN (SELECT "
                                   "DISTINCT since FROM srv_unplacedfetched WHERE user_id=:user ORDER BY since DESC "
                                   "LIMIT 16)");
    forget.bind(":user", user_id).exec();
}

void SyncApi::beginRequest()
{
    m_requestTime.clear();
    m_requestFrom.clear();
    m_carriedBy = 0;
    m_carried = QJsonObject();
}

void SyncApi::recordUnstored()
{
    if (m_carriedBy <= 0 || m_carried.isEmpty())
        return;
    Statement save(m_store.db(), "INSERT INTO srv_unstored (device_id, tbl, localid, created) VALUES (?, ?, ?, ?) "
                                 "ON CONFLICT (device_id, tbl, localid) DO UPDATE SET created=excluded.created, "
                                 "handed=NULL, handedfrom=NULL WHERE created<>excluded.created");
    for (const QString &table : uploadOrder()) {
        const QJsonArray rows = m_carried.value(table).toArray();
        if (rows.isEmpty() || !m_store.column(table, "created"))
            continue;
        const QString key = m_store.primaryKey(table);
        // Keys above every row handed out to the device are rows it made.
        const qint64 received = receivedUpTo(m_carriedBy, table);
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const qint64 localId = jsonInt(row.value(key));
            const QString created = normaliseTime(row.value("created").toString());
            if (localId <= received || !validTime(created))
                continue;
            save.reset();
            save.bind(1, m_carriedBy).bind(2, table).bind(3, localId).bind(4, created).exec();
        }
    }
    m_carriedBy = 0;
    m_carried = QJsonObject();
}

bool SyncApi::unstored(qint64 device_id, const QString &table, qint64 localId, const QJsonObject &row)
{
    Statement &find = prepared("SELECT 1 FROM srv_unstored WHERE device_id=? AND tbl=? AND localid=? AND created=?");
    find.bind(1, device_id).bind(2, table).bind(3, localId).bind(4, normaliseTime(row.value("created").toString()));
    return find.next();
}

qint64 SyncApi::receivedUpTo(qint64 device_id, const QString &table)
{
    if (device_id <= 0)
        return 0;
    Statement find(m_store.db(), "SELECT maxid FROM srv_received WHERE device_id=? AND tbl=?");
    find.bind(1, device_id).bind(2, table);
    return find.next() ? find.toInt(0) : 0;
}

void SyncApi::recordWholeDownload(qint64 device_id, qint64 user_id, const QString &start)
{
    recordDownload(device_id, user_id, start);
    for (const QString &table : downloadTables())
        markReceived(device_id, table, m_store.highestRowid(table), start);
}

int SyncApi::planPages(qint64 device_id, qint64 user_id, const QString &table, const QString &since)
{
    // Pages are ranges of keys fixed when the device is told how many there
    // are: rows that change or appear while it fetches them cannot shift a
    // row into a page it has fetched already or out of the last one.
    const QString plan = since.isEmpty() ? QStringLiteral("") : since; // never null: a key column
    Statement clear(m_store.db(), "DELETE FROM srv_pages WHERE device_id=? AND user_id=? AND since=? AND tbl=?");
    clear.bind(1, device_id).bind(2, user_id).bind(3, plan).bind(4, table).exec();
    Statement keys(m_store.db(), changedSelect(table, "rowid", since) + " ORDER BY rowid");
    keys.bind(":tbl", table).bind(":since", since);
    Statement save(m_store.db(), "INSERT INTO srv_pages (device_id, user_id, since, tbl, page, after_id, last_id) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)");
    const int size = pageSize();
    int rows = 0;
    int page = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 last = after;
    auto close = [&]() {
        save.reset();
        save.bind(1, device_id).bind(2, user_id).bind(3, plan).bind(4, table).bind(5, page).bind(6, after).bind(7, last);
        save.exec();
        ++page;
        after = last;
    };
    while (keys.next()) {
        last = keys.toInt(0);
        if (++rows % size == 0)
            close();
    }
    if (rows % size != 0)
        close();
    // Every row up to this key is the device's once it has the plan's last
    // page (at once when there is no page); see pageStatements.
    const qint64 highest = m_store.highestRowid(table);
    if (device_id > 0) {
        Statement mark(m_store.db(), "INSERT OR REPLACE INTO srv_planmarks (device_id, user_id, since, tbl, maxid) "
                                     "VALUES (?, ?, ?, ?, ?)");
        mark.bind(1, device_id).bind(2, user_id).bind(3, plan).bind(4, table).bind(5, highest).exec();
    }
    if (rows == 0)
        markReceived(device_id, table, highest);
    return rows;
}

QStringList SyncApi::pageStatements(qint64 device_id, qint64 user_id, const QString &table, const QString &since,
                                    int page, qint64 *handed)
{
    auto find = [&](qint64 *after, qint64 *last) {
        Statement range(m_store.db(), "SELECT after_id, last_id FROM srv_pages WHERE device_id=? AND user_id=? AND "
                                      "since=? AND tbl=? AND page=?");
        range.bind(1, device_id).bind(2, user_id).bind(3, since.isEmpty() ? QStringLiteral("") : since).bind(4, table);
        range.bind(5, page);
        if (!range.next())
            return false;
        *after = range.toInt(0);
        *last = range.toInt(1);
        return true;
    };
    qint64 after = 0;
    qint64 last = 0;
    // A page asked for without a plan (a restarted server): plan it now.
    if (!find(&after, &last)) {
        planPages(device_id, user_id, table, since);
        if (!find(&after, &last))
            return QStringList();
    }
    Statement pages(m_store.db(), "SELECT COUNT(*) FROM srv_pages WHERE device_id=? AND user_id=? AND since=? AND tbl=?");
    pages.bind(1, device_id).bind(2, user_id).bind(3, since.isEmpty() ? QStringLiteral("") : since).bind(4, table);
    const qint64 changes = pages.next() ? pages.toInt(0) * pageSize() : 0;
    const QStringList statements = dataStatements(table, since, after, last, changes);
    // The device has the rows up to this page's last key once it has the
    // page (rows of earlier pages it failed to fetch lie below keys it has,
    // so none of its new rows can take their ids); every row up to the
    // plan's mark once it has the last page.
    markReceived(device_id, table, last);
    if (handed)
        *handed = last;
    Statement lastPage(m_store.db(), "SELECT m.maxid FROM srv_planmarks m WHERE m.device_id=:device AND m.user_id=:user "
                                  "AND m.since=:since AND m.tbl=:tbl AND :page=(SELECT MAX(page) FROM srv_pages p WHERE "
                                  "p.device_id=:device AND p.user_id=:user AND p.since=:since AND p.tbl=:tbl)");
    lastPage.bind(":device", device_id).bind(":user", user_id).bind(":since", since.isEmpty() ? QStringLiteral("") : since)
        .bind(":tbl", table).bind(":page", page);
    if (lastPage.next()) {
        markReceived(device_id, table, lastPage.toInt(0));
        if (handed)
            *handed = qMax(*handed, lastPage.toInt(0));
    }
    return statements;
}

QStringList SyncApi::dataStatements(const QString &table, const QString &since, qint64 afterId, qint64 lastId,
                                    qint64 changes)
{
    const QString name = Store::quoteIdentifier(table);
    QString sql;
    if (since.isEmpty() || since <= kNever) {
        sql = QStringLiteral("SELECT * FROM %1 WHERE rowid>:after AND rowid<=:last ORDER BY rowid").arg(name);
    } else {
        // A range dense with changes is read by key; one whose keys lie far
        // apart (a few changes in a large table) by the indexes of changes.
        Statement lowest(m_store.db(), QStringLiteral("SELECT MIN(rowid) FROM %1").arg(name));
        const double from = qMax(static_cast<double>(afterId), lowest.next() ? lowest.toInt(0) - 1.0 : 0.0);
        const double span = static_cast<double>(lastId) - from;
        const bool sparse = changes > 0 && span > 4.0 * static_cast<double>(changes);
        if (sparse) {
            sql = QStringLiteral("SELECT * FROM %1 WHERE rowid IN (%2) ORDER BY rowid")
                      .arg(name, changedKeys(table, true));
        } else {
            QString changed = "rowid IN (SELECT id FROM srv_changes WHERE tbl=:tbl AND id>:after AND id<=:last "
                              "AND changed>=:since)";
            if (m_store.column(table, "modified"))
                changed += " OR modified>=:since";
            sql = QStringLiteral("SELECT * FROM %1 WHERE (%2) AND rowid>:after AND rowid<=:last ORDER BY rowid")
                      .arg(name, changed);
        }
    }
    Statement select(m_store.db(), sql);
    select.bind(":tbl", table).bind(":since", since).bind(":after", afterId).bind(":last", lastId);
    QStringList statements;
    QStringList names;
    for (int i = 0; i < select.columnCount(); ++i)
        names << Store::quoteIdentifier(select.columnName(i));
    const QString head = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (")
                             .arg(Store::quoteIdentifier(table), names.join(", "));
    while (select.next()) {
        QStringList values;
        for (int i = 0; i < select.columnCount(); ++i)
            values << Store::sqlLiteral(select.value(i));
        statements << head + values.join(", ") + ");";
    }
    return statements;
}

QJsonArray SyncApi::changedRows(const QString &table, const QString &since)
{
    Statement select(m_store.db(), changedSelect(table, "*", since) + " ORDER BY rowid");
    select.bind(":tbl", table).bind(":since", since);
    QJsonArray rows;
    while (select.next()) {
        QJsonObject row;
        for (int i = 0; i < select.columnCount(); ++i) {
            const QVariant v = select.value(i);
            QJsonValue cell(QJsonValue::Null);
            if (v.userType() == QMetaType::LongLong)
                cell = static_cast<double>(v.toLongLong());
            else if (v.userType() == QMetaType::Double)
                cell = v.toDouble();
            else if (v.userType() == QMetaType::QString)
                cell = v.toString();
            else if (v.userType() == QMetaType::QByteArray)
                cell = QString::fromUtf8(v.toByteArray());
            row.insert(select.columnName(i), cell);
        }
        rows.append(row);
    }
    return rows;
}

int SyncApi::changedCount(const QString &table, const QString &since)
{
    Statement count(m_store.db(), changedSelect(table, "COUNT(*)", since));
    count.bind(":tbl", table).bind(":since", since);
    return count.next() ? static_cast<int>(count.toInt(0)) : 0;
}

QJsonObject SyncApi::getData(const QStringList &parts, qint64 user_id, qint64 device_id)
{
    const QString table = parts[2];
    if (!downloadTables().contains(table))
        return error(QStringLiteral("Unknown table %1").arg(table));
    const int page = qMax(0, parts[3].toInt());
    QJsonObject reply = success("getdata", user_id, device_id);
    reply.insert("dbdata", toArray(pageStatements(device_id, user_id, table, QString(), page)));
    return reply;
}

qint64 SyncApi::writesSeen(const QString &named, qint64 device_id)
{
    if (device_id <= 0)
        return 0;
    Statement find(m_store.db(), "SELECT columnwrites FROM srv_devicesync WHERE device_id=? AND operation=?");
    find.bind(1, device_id).bind(2, normaliseTime(named));
    return find.next() ? find.value(0).toLongLong() : 0;
}

QString SyncApi::sinceFor(const QJsonObject &message, qint64 device_id)
{
    const QString client = normaliseTime(message.value("lastsyncdate").toString());
    if (!validTime(client) || client <= kNever) {
        m_downloadSince.remove(device_id);
        return kNever;
    }
    QString since = client;
    if (device_id > 0) {
        Statement find(m_store.db(), "SELECT lastsync FROM srv_devicesync WHERE device_id=?");
        find.bind(1, device_id);
        if (find.next() && find.toText(0) < since)
            since = find.toText(0);
        m_downloadSince.insert(device_id, since);
    }
    return since;
}

QJsonObject SyncApi::syncStart(const QJsonObject &message, qint64 user_id, qint64 device_id, const QString &task)
{
    if (task == "syncStart" && message.value("syncdata").isObject()) {
        // The whole change set in one message: applied as a one-page upload.
        const QJsonObject data = message.value("syncdata").toObject();
        const qint64 sync_id = openUpload(user_id, device_id, message.value("thissyncdate").toString(),
                                             message.value("lastsyncdate").toString());
        for (const QString &table : uploadOrder()) {
            const QJsonArray rows = data.value(table).toArray();
            QString refused;
            if (!rows.isEmpty())
                applyRows(sync_id, table, rows, user_id, &refused, nullptr, message.value("lastsyncdate").toString());
            if (!refused.isEmpty())
                return error(refused);
        }
        Statement done(m_store.db(), "UPDATE srv_uploads SET completed=? WHERE sync_id=?");
        done.bind(1, Store::now()).bind(2, sync_id).exec();
    }

    const QString since = sinceFor(message, device_id);
    QJsonObject totals;
    QStringList requests;
    forgetPages(device_id, user_id);
    const int size = pageSize();
    for (const QString &table : downloadTables()) {
        const int count = planPages(device_id, user_id, table, since);
        // Rows deleted since come with the table's first page.
        if (count <= 0 && deletedSince(table, since).isEmpty())
            continue;
        totals.insert(table, qMax(count, 0));
        for (int page = 0; page == 0 || page * size < count; ++page)
            requests << QStringLiteral("syncapi/syncdata/%1/%2/%3").arg(sinceToPath(since), table).arg(page);
    }
    recordDownload(device_id, user_id, message.value("thissyncdate").toString());
    QJsonObject reply = success(task, user_id, device_id);
    reply.insert("serverlastsync", since);
    reply.insert("dbtotals", totals);
    reply.insert("dbrequests", toArray(requests));
    return reply;
}

QJsonObject SyncApi::syncData(const QStringList &parts, qint64 user_id, qint64 device_id)
{
    const QString since = sinceFromPath(parts[2]);
    const QString table = parts[3];
    if (since.isEmpty())
        return error(QStringLiteral("Bad page address"));
    if (!downloadTables().contains(table))
        return error(QStringLiteral("Unknown table %1").arg(table));
    const int page = qMax(0, parts[4].toInt());
    QJsonObject reply = success("syncdata", user_id, device_id);
    qint64 handed = 0;
    reply.insert("dbdata", toArray(pageStatements(device_id, user_id, table, since, page, &handed)));
    if (device_id <= 0)
        recordUnplacedFetch(user_id, since, table, handed);
    // The device deletes them before it writes the page's rows.
    const QJsonArray deleted = page == 0 ? deletedSince(table, since) : QJsonArray();
    if (!deleted.isEmpty())
        reply.insert("todelete", QJsonObject{{table, deleted}});
    return reply;
}

QJsonArray SyncApi::deletedSince(const QString &table, const QString &since)
{
    QJsonArray rows;
    // A download of every row holds only the rows there are.
    if (since.isEmpty() || since <= kNever)
        return rows;
    const QString key = m_store.primaryKey(table);
    Statement find(m_store.db(), "SELECT id FROM srv_deleted WHERE tbl=? AND deleted>=? ORDER BY id");
    find.bind(1, table).bind(2, since);
    while (find.next())
        rows.append(QJsonObject{{key, find.toInt(0)}});
    return rows;
}

bool SyncApi::deleteRow(const QString &table, qint64 id, const QString &when, QString *error)
{
    Statement remove(m_store.db(), QStringLiteral("DELETE FROM %1 WHERE %2=?")
                                       .arg(Store::quoteIdentifier(table), Store::quoteIdentifier(m_store.primaryKey(table))));
    Statement keep(m_store.db(), "INSERT OR REPLACE INTO srv_deleted (tbl, id, deleted) VALUES (?, ?, ?)");
    // A row no download has handed out yet is on no device: nothing to keep.
    Statement handedOut(m_store.db(), "SELECT 1 FROM srv_received WHERE tbl=? AND maxid>=? LIMIT 1");
    handedOut.bind(1, table).bind(2, id);
    if (remove.bind(1, id).exec() && (!handedOut.next() || keep.bind(1, table).bind(2, id).bind(3, when).exec()))
        return true;
    if (error)
        *error = m_store.lastError();
    return false;
}

qint64 SyncApi::openUpload(qint64 user_id, qint64 device_id, const QString &operation, const QString &lastSynced)
{
    Statement open(m_store.db(), "INSERT INTO srv_uploads (device_id, user_id, started) VALUES (?, ?, ?)");
    open.bind(1, device_id).bind(2, user_id).bind(3, Store::now()).exec();
    const qint64 sync_id = m_store.lastInsertId();
    const QString time = normaliseTime(operation);
    if (device_id > 0 && validTime(time)) {
        Statement op(m_store.db(), "INSERT OR REPLACE INTO srv_uploadops (sync_id, device_id, operation, openedlast) "
                                   "VALUES (?, ?, ?, ?)");
        op.bind(1, sync_id).bind(2, device_id).bind(3, time).bind(4, normaliseTime(lastSynced)).exec();
    } else if (device_id <= 0 && validTime(normaliseTime(lastSynced)) && normaliseTime(lastSynced) > kNever) {
        // A device without an id: the last synchronisation its message
        // names tells the rows it downloaded (applyRows).
        Statement op(m_store.db(), "INSERT OR REPLACE INTO srv_uploadops (sync_id, device_id, operation, openedlast) "
                                   "VALUES (?, 0, ?, ?)");
        op.bind(1, sync_id).bind(2, time).bind(3, normaliseTime(lastSynced)).exec();
    }
    // A later upload's completion frees no earlier one: it need not carry
    // every row the device holds unconfirmed (rows set aside by the rights,
    // or those of a message of the other path still in flight). What serves
    // a resend goes once the device heard the upload (noteRequest).
    if (device_id > 0) {
        // An earlier upload of the user on the device that never completed
        // and stored nothing (refused, given up) serves nothing now.
        const QString idle = QStringLiteral("SELECT u.sync_id FROM srv_uploads u WHERE u.device_id=%1 AND u.user_id=%2 "
                                            "AND u.sync_id<%3 AND u.completed IS NULL AND NOT EXISTS (SELECT 1 FROM "
                                            "srv_idmap m WHERE m.sync_id=u.sync_id)")
                                 .arg(device_id).arg(user_id).arg(sync_id);
        forgetUploadRows(idle, idle);
    } else {
        // Without a device a message is told only by its user and its
        // chain: the user's newest few are kept for a message sent again.
        const QString older = QStringLiteral("SELECT sync_id FROM srv_uploads WHERE device_id=0 AND user_id=%1 AND "
                                             "sync_id NOT IN (SELECT sync_id FROM srv_uploads WHERE device_id=0 AND "
                                             "user_id=%1 ORDER BY sync_id DESC LIMIT 16)").arg(user_id);
        forgetUploadRows(older, older);
    }
    return sync_id;
}

QString SyncApi::heardCondition(const QString &ops)
{
    return QStringLiteral("IFNULL(%1.heard OR %1.followed, 0)").arg(ops);
}

void SyncApi::noteHeard(qint64 device_id, qint64 user_id, const QString &lastSync)
{
    // A device's last synchronisation moves on only when an operation's
    // download ended well, to that operation's start. Once it stands at or
    // after the start of a download answered after an upload's completion
    // (or at the upload's own operation), the device has the server's copies
    // of that upload's rows under the server's keys: it has heard it, for
    // good. A last synchronisation that already stood there when the upload
    // opened was an earlier operation of the same second: it says nothing.
    // Only the user's own requests tell of the user's uploads.
    const QString last = normaliseTime(lastSync);
    if (device_id <= 0 || !validTime(last) || last <= kNever)
        return;
    Statement heard(m_store.db(), "UPDATE srv_uploadops SET heard=1 WHERE device_id=:device AND heard=0 AND "
                                  "(operation=:last OR covered<=:last) AND IFNULL(openedlast, '') <> :last AND "
                                  "EXISTS (SELECT 1 FROM srv_uploads u WHERE u.sync_id=srv_uploadops.sync_id "
                                  "AND u.completed IS NOT NULL AND u.user_id=:user)");
    heard.bind(":device", device_id).bind(":last", last).bind(":user", user_id).exec();
    // A row of its own the device held under a key that a download handed
    // out: once it took that download, the key holds the server's row there.
    Statement took(m_store.db(), "DELETE FROM srv_unstored WHERE device_id=:device AND handed IS NOT NULL AND "
                                 "(handed<:last OR (handed=:last AND IFNULL(handedfrom, '')<:last))");
    took.bind(":device", device_id).bind(":last", last).exec();
}

qint64 SyncApi::lastHeardUpload(qint64 device_id, qint64 user_id)
{
    // A device that heard an upload's completion deleted its rows under
    // the keys it sent, and so did it for every upload of the user before.
    Statement heard(m_store.db(), "SELECT IFNULL(MAX(o.sync_id), 0) FROM srv_uploadops o JOIN srv_uploads u ON "
                                  "u.sync_id=o.sync_id WHERE o.device_id=? AND o.heard=1 AND u.user_id=?");
    heard.bind(1, device_id).bind(2, user_id);
    return heard.next() ? heard.toInt(0) : 0;
}

void SyncApi::forgetUploads(qint64 device_id, qint64 user_id, qint64 through)
{
    if (device_id <= 0 || through <= 0)
        return;
    forgetUploadRows(QStringLiteral("SELECT sync_id FROM srv_uploads WHERE device_id=%1 AND user_id=%2 AND sync_id<=%3 "
                                    "AND sync_id<>(SELECT MAX(sync_id) FROM srv_uploads WHERE device_id=%1 AND "
                                    "user_id=%2)").arg(device_id).arg(user_id).arg(through),
                     QStringLiteral("SELECT sync_id FROM srv_uploads WHERE device_id=%1 AND user_id=%2 AND sync_id<=%3")
                         .arg(device_id).arg(user_id).arg(through));
}

void SyncApi::forgetUploadRows(const QString &uploads, const QString &records)
{
    // The callers keep what must stay: the newest upload of each user of a
    // device, which a stock count asked for again is known by.
    for (const char *table : {"srv_idmap", "srv_uploadtables", "srv_uploadops"}) {
        Statement forget(m_store.db(), QStringLiteral("DELETE FROM %1 WHERE sync_id IN (%2)").arg(table, records));
        forget.exec();
    }
    Statement forget(m_store.db(), QStringLiteral("DELETE FROM srv_uploads WHERE sync_id IN (%1)").arg(uploads));
    forget.exec();
}

QJsonObject SyncApi::openedWith(const QJsonObject &message, qint64 sync_id, qint64 device_id)
{
    QJsonObject opened = message;
    Statement find(m_store.db(), "SELECT openedlast FROM srv_uploadops WHERE sync_id=? AND device_id=? AND "
                                 "openedlast IS NOT NULL");
    find.bind(1, sync_id).bind(2, device_id);
    if (find.next())
        opened.insert("lastsyncdate", find.toText(0));
    else
        opened.remove("lastsyncdate"); // nothing is heard by it
    return opened;
}

void SyncApi::noteRequest(const QJsonObject &message, qint64 device_id, qint64 user_id, Request kind)
{
    if (device_id <= 0)
        return;
    static const QString completed = "EXISTS (SELECT 1 FROM srv_uploads u WHERE u.sync_id=srv_uploadops.sync_id "
                                     "AND u.completed IS NOT NULL AND u.user_id=?)";
    static const QString own = "EXISTS (SELECT 1 FROM srv_uploads u WHERE u.sync_id=srv_uploadops.sync_id AND u.user_id=?)";
    noteHeard(device_id, user_id, message.value("lastsyncdate").toString());
    m_requestTime = normaliseTime(message.value("thissyncdate").toString());
    m_requestFrom = normaliseTime(message.value("lastsyncdate").toString());
    if (message.value("syncdata").isObject()) {
        m_carriedBy = device_id;
        m_carried = message.value("syncdata").toObject();
    }
    const QString operation = normaliseTime(message.value("thissyncdate").toString());
    const bool timed = validTime(operation);
    if (timed && kind == Request::OpensUpload) {
        Statement again(m_store.db(), "UPDATE srv_uploadops SET followed=0 WHERE device_id=? AND operation=? AND "
                                      "followed=1 AND " + own);
        again.bind(1, device_id).bind(2, operation).bind(3, user_id).exec();
    } else if (timed && kind == Request::FollowsUp) {
        Statement followed(m_store.db(), "UPDATE srv_uploadops SET followed=1 WHERE device_id=? AND operation=? AND "
                                         "followed=0 AND " + completed);
        followed.bind(1, device_id).bind(2, operation).bind(3, user_id).exec();
    }
    // What serves a resend of the uploads the device has heard goes.
    forgetUploads(device_id, user_id, lastHeardUpload(device_id, user_id));
}

QJsonObject SyncApi::uploadStart(const QJsonObject &message, qint64 user_id, qint64 device_id)
{
    const qint64 sync_id = openUpload(user_id, device_id, message.value("thissyncdate").toString(),
                                             message.value("lastsyncdate").toString());
    const QJsonObject totals = message.value("dbtotals").toObject();
    const QStringList uploadable = uploadOrder();
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        const qint64 total = jsonInt(it.value());
        if (!uploadable.contains(it.key()) || total <= 0)
            continue;
        Statement add(m_store.db(), "INSERT INTO srv_uploadtables (sync_id, tbl, total) VALUES (?, ?, ?)");
        add.bind(1, sync_id).bind(2, it.key()).bind(3, total).exec();
    }
    QJsonObject reply = success("syncupload", user_id, device_id);
    reply.insert("sync_id", sync_id);
    reply.insert("rowsprocessed", QJsonObject());
    return reply;
}

bool SyncApi::uploadBelongs(qint64 sync_id, qint64 user_id, bool *completed)
{
    Statement find(m_store.db(), "SELECT completed, device_id FROM srv_uploads WHERE sync_id=? AND user_id=?");
    find.bind(1, sync_id).bind(2, user_id);
    if (!find.next())
        return false;
    *completed = !find.value(0).isNull();
    // Its device's, whatever device the request names.
    return notHeld(user_id, find.toInt(1)).isEmpty();
}

QString SyncApi::givenUp(qint64 sync_id)
{
    // A device runs one operation at a time: once it has opened another
    // upload, it gave this one up (a request it stopped waiting for, handled
    // late), and the newer upload carries the rows.
    Statement later(m_store.db(), "SELECT l.sync_id FROM srv_uploads u JOIN srv_uploads l ON l.sync_id>u.sync_id "
                                  "AND l.device_id=u.device_id AND l.user_id=u.user_id WHERE u.sync_id=? AND "
                                  "u.device_id>0 ORDER BY l.sync_id LIMIT 1");
    later.bind(1, sync_id);
    if (!later.next())
        return QString();
    return QStringLiteral("Upload %1 was given up: its device has opened upload %2 since").arg(sync_id).arg(later.toInt(0));
}

QString SyncApi::discrepancyPageGivenUp(qint64 device_id, qint64 stockinventory_id, const QString &operation)
{
    // Such pages carry no upload: their operation tells them apart. A page
    // of an earlier operation than one the device has sent for the check
    // since is one it stopped waiting for, handled late; the later one
    // carries the device's view.
    const QString time = normaliseTime(operation);
    if (device_id <= 0 || !validTime(time))
        return QString();
    Statement later(m_store.db(), "SELECT operation FROM srv_discrepancyops WHERE device_id=? AND stockinventory_id=? "
                                  "AND operation>?");
    later.bind(1, device_id).bind(2, stockinventory_id).bind(3, time);
    if (later.next())
        return QStringLiteral("A discrepancy page of stock count %1 was given up: its device has sent one of a later "
                              "operation since").arg(stockinventory_id);
    Statement save(m_store.db(), "INSERT OR REPLACE INTO srv_discrepancyops (device_id, stockinventory_id, operation) "
                                 "VALUES (?, ?, ?)");
    save.bind(1, device_id).bind(2, stockinventory_id).bind(3, time).exec();
    return QString();
}

QJsonObject SyncApi::uploadPage(qint64 sync_id, const QJsonObject &message, qint64 user_id, qint64 device_id)
{
    bool completed = false;
    if (!uploadBelongs(sync_id, user_id, &completed) || completed)
        return error(QStringLiteral("Unknown upload %1").arg(sync_id));
    const QString stale = givenUp(sync_id);
    if (!stale.isEmpty())
        return error(stale);

    // A page that confirms nothing makes the device ask again; a bound on the
    // pages of one upload ends such a loop with an error reply.
    Statement limit(m_store.db(), "SELECT u.pages, IFNULL((SELECT SUM((t.total + 99) / 100) FROM srv_uploadtables t "
                                  "WHERE t.sync_id=u.sync_id), 0) FROM srv_uploads u WHERE u.sync_id=?");
    limit.bind(1, sync_id);
    if (limit.next() && limit.toInt(0) >= limit.toInt(1) + 20)
        return error(QStringLiteral("Upload %1 sent more pages than its totals call for").arg(sync_id));
    Statement count(m_store.db(), "UPDATE srv_uploads SET pages=pages+1 WHERE sync_id=?");
    count.bind(1, sync_id).exec();

    const QJsonObject data = message.value("syncdata").toObject();
    const QStringList uploadable = uploadOrder();
    QStringList tables;
    for (const QString &table : uploadable) {
        if (data.contains(table))
            tables << table;
    }
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!uploadable.contains(it.key()))
            return error(QStringLiteral("Table %1 cannot be uploaded").arg(it.key()));
    }
    QJsonObject processed;
    for (const QString &table : qAsConst(tables)) {
        const QJsonArray rows = data.value(table).toArray();
        QString refused;
        int again = 0;
        // Rows go up whole on this path too, and a login's upload goes
        // before its download: a column another device changed since this
        // one's last synchronisation, sent as it was then, keeps that value,
        // unless the download the page names (its operation's own, when its
        // rows were read after it) brought the device that change already
        // (its value is then the device's own).
        m_writesSeen = writesSeen(message.value("lastsyncdate").toString(), device_id);
        const int stored = applyRows(sync_id, table, rows, user_id, &refused, &again,
                                     message.value("lastsyncdate").toString());
        m_writesSeen = 0;
        if (!refused.isEmpty())
            return error(refused);
        // Confirmations of new rows never pass the total the device
        // announced, so its count ends exactly there even when rows shifted
        // during the upload; an empty page means it found no more: what is
        // left is confirmed. Rows this upload held already come from a page
        // sent again, whose reply the device never read: they are confirmed
        // again, as that reply did, and counted once.
        int taken = stored - again;
        Statement left(m_store.db(), "SELECT total - processed FROM srv_uploadtables WHERE sync_id=? AND tbl=?");
        left.bind(1, sync_id).bind(2, table);
        if (left.next()) {
            const int remaining = static_cast<int>(qMax<qint64>(0, left.toInt(0)));
            taken = rows.isEmpty() ? remaining : qMin(taken, remaining);
        }
        Statement add(m_store.db(), "UPDATE srv_uploadtables SET processed=processed+? WHERE sync_id=? AND tbl=?");
        add.bind(1, taken).bind(2, sync_id).bind(3, table).exec();
        processed.insert(table, taken + again);
    }
    QJsonObject reply = success("syncuploaddata", user_id, device_id);
    reply.insert("sync_id", sync_id);
    reply.insert("rowsprocessed", processed);
    return reply;
}

QJsonObject SyncApi::deletionList(qint64 sync_id)
{
    // Each table's list is built whole, then added once.
    QJsonObject todelete;
    QString table;
    QString key;
    QJsonArray rows;
    auto add = [&] {
        if (!rows.isEmpty())
            todelete.insert(table, rows);
        rows = QJsonArray();
    };
    Statement list(m_store.db(), "SELECT tbl, localid FROM srv_idmap WHERE sync_id=? ORDER BY tbl, localid");
    list.bind(1, sync_id);
    while (list.next()) {
        const QString next = list.toText(0);
        if (next != table) {
            add();
            table = next;
            key = m_store.primaryKey(table);
        }
        rows.append(QJsonObject{{key, list.toInt(1)}});
    }
    add();
    return todelete;
}

QJsonObject SyncApi::uploadComplete(qint64 sync_id, qint64 user_id, qint64 device_id)
{
    bool completed = false;
    if (!uploadBelongs(sync_id, user_id, &completed))
        return error(QStringLiteral("Unknown upload %1").arg(sync_id));
    const QString stale = givenUp(sync_id);
    if (!stale.isEmpty())
        return error(stale);
    if (!completed) {
        Statement done(m_store.db(), "UPDATE srv_uploads SET completed=? WHERE sync_id=?");
        done.bind(1, Store::now()).bind(2, sync_id).exec();
    }
    // The deletion list names every row the upload stored: written as text
    // as it is read, not built as a document first.
    QByteArray todelete;
    QString table;
    Statement list(m_store.db(), "SELECT tbl, localid FROM srv_idmap WHERE sync_id=? ORDER BY tbl, localid");
    list.bind(1, sync_id);
    QByteArray entry; // {"key":
    while (list.next()) {
        const QString next = list.toText(0);
        if (next != table || todelete.isEmpty()) {
            todelete += todelete.isEmpty() ? "{" : "],";
            table = next;
            todelete += QJsonDocument(QJsonArray{table}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            todelete += ":[";
            entry = "{" + QJsonDocument(QJsonArray{m_store.primaryKey(table)}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                    + ":";
        } else {
            todelete += ',';
        }
        todelete += entry;
        todelete += QByteArray::number(list.toInt(1));
        todelete += '}';
    }
    if (!todelete.isEmpty())
        m_replyText = "\"todelete\":" + todelete + "]}";
    return success("syncuploadcomplete", user_id, device_id);
}

QString SyncApi::referencedTable(const QString &table, const QString &column, const QJsonObject &row) const
{
    if (column == m_store.primaryKey(table) || column == "createdby" || column == "modifiedby")
        return QString();
    if (column.endsWith("quantity_id"))
        return "quantities";
    if (column == "sender" || column == "recipient")
        return "locations";
    if (column == "billingaddress_id" || column == "shippingaddress_id")
        return "addresses";
    if (table == "locationhistory" && column == "cause_id") {
        // Every entry but these names its location (a user's adjustment,
        // tags marked sold under any reason, their correction 7).
        if (!row.contains("cause"))
            return QString();
        switch (jsonInt(row.value("cause"))) {
        case 1: return "shipments";
        case 2: return "stockinventory";
        case 3:
        case 4: return "orders";
        case 5: return QString();
        case 8:
        case 9:
            // A correction raises the count before its removal, whose record
            // it names (applyRows pairs them); tags sold under 8 or 9 lower it.
            if (!row.contains("old_quantity") || !row.contains("new_quantity") || correctionRaises(row))
                return QString();
            return "locations";
        default: return "locations";
        }
    }
    if (table == "stockinventorydiscrepancies" && column == "reason")
        return "stockcustomreasons"; // positive reasons are custom reason ids
    return m_keyOwners.value(column);
}

bool SyncApi::sameRow(const QString &table, qint64 id, const QJsonObject &row)
{
    const bool hasCreated = m_store.column(table, "created") != nullptr;
    Statement &existing = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                       .arg(hasCreated ? "created, 0" : "start, device_id",
                                            Store::quoteIdentifier(table),
                                            Store::quoteIdentifier(m_store.primaryKey(table))));
    existing.bind(1, id);
    if (!existing.next())
        return false;
    if (hasCreated)
        return existing.toText(0) == row.value("created").toString();
    return existing.toText(0) == row.value("start").toString() && existing.toInt(1) == jsonInt(row.value("device_id"));
}

bool SyncApi::heardOfCheck(qint64 check, qint64 device_id, qint64 user_id, const QString &lastsync, qint64 sync_id)
{
    // The check's last change came before the sender's last download: in
    // an earlier second, or in the same one before the download was
    // planned (as this server recorded them, the check as that change left
    // it); a device without an id, by its times alone.
    Statement heard(m_store.db(),
                    "SELECT NOT EXISTS (SELECT 1 FROM srv_changes c WHERE c.tbl='stockinventory' AND c.id=:id AND "
                    "c.changed>=IFNULL((SELECT lastsync FROM srv_devicesync WHERE device_id=:device AND :device>0), "
                    "MIN(REPLACE(:lastsync, 'T', ' '), :now)) AND NOT EXISTS (SELECT 1 FROM srv_devicesync ds JOIN "
                    "srv_checkorder d ON d.what='download' AND d.id=ds.device_id AND d.at=ds.lastsync JOIN "
                    "srv_checkorder k ON k.what='check' AND k.id=:id AND k.at=c.changed AND k.seq<d.seq WHERE "
                    "ds.device_id=:device AND :device>0 AND ds.lastsync=c.changed AND k.state=(SELECT "
                    "status||' '||modified FROM stockinventory WHERE stockinventory_id=:id))) OR EXISTS (SELECT 1 FROM "
                    "srv_columnwrites w WHERE "
                    "w.rowid=(SELECT MAX(rowid) FROM srv_columnwrites WHERE tbl='stockinventory' AND id=:id AND "
                    "col='status') AND ((:device>0 AND w.device_id=:device AND IFNULL(w.user_id, :user)=:user) OR "
                    "(w.device_id<=0 AND w.user_id=:user AND w.operation=REPLACE(:lastsync, 'T', ' '))) AND "
                    "w.written>=IFNULL((SELECT changed FROM srv_changes WHERE tbl='stockinventory' AND id=:id), '')) "
                    "OR EXISTS (SELECT 1 FROM srv_idmap WHERE sync_id=:upload AND :upload>0 AND tbl='stockinventory' "
                    "AND serverid=:id)");
    heard.bind(":id", check).bind(":device", device_id).bind(":user", user_id).bind(":lastsync", lastsync);
    heard.bind(":now", Store::now()).bind(":upload", sync_id);
    return heard.next() && heard.toInt(0) != 0;
}

void SyncApi::keepOthersColumns(const QString &table, qint64 target, qint64 device_id, qint64 user_id,
                                const QString &since, const QStringList &names, const QVariantList &stored,
                                QVariantList *values)
{
    // The earliest write since of each column by another device or user:
    // what it held before is what the device downloaded. The sender's own
    // writes never count: on a device, the same user's; without a device,
    // the same user's messages of the chain that led to the last
    // synchronisation this one names (the message whose answer gave it,
    // and those sent from it whose answer never came). Nor do the writes
    // this operation's own download brought the device (m_writesSeen).
    Statement &find = prepared("SELECT col, was FROM srv_columnwrites WHERE tbl=:tbl AND id=:id AND written>=:since AND "
                               "NOT IFNULL(CASE WHEN :device>0 THEN device_id=:device AND IFNULL(user_id, :user)=:user "
                               "ELSE device_id<=0 AND user_id=:user AND (operation=:since OR (openedlast=:since AND "
                               "operation>:since)) END, 0) AND rowid>:seen ORDER BY written, rowid");
    find.bind(":tbl", table).bind(":id", target).bind(":since", since).bind(":device", device_id).bind(":user", user_id)
        .bind(":seen", m_writesSeen);
    QHash<QString, QVariant> was;
    while (find.next()) {
        const QString column = find.toText(0);
        if (!was.contains(column))
            was.insert(column, find.value(1));
    }
    for (int i = 0; i < names.size(); ++i) {
        const auto then = was.constFind(names.at(i));
        if (then != was.constEnd() && values->at(i).toString() == then.value().toString())
            (*values)[i] = stored.at(i);
    }
}

void SyncApi::keepLaterChanges(qint64 attempt, const QString &table, qint64 localId, qint64 target,
                               const QStringList &names, QVariantList *values)
{
    Statement &find = prepared("SELECT written FROM srv_idmap WHERE sync_id=? AND tbl=? AND localid=? AND "
                               "written IS NOT NULL");
    find.bind(1, attempt).bind(2, table).bind(3, localId);
    if (!find.next())
        return; // written before such records were kept: sent again whole
    const QHash<QString, QString> left = readWritten(find.toText(0));
    QStringList columns;
    for (const QString &name : names)
        columns << Store::quoteIdentifier(name);
    Statement &stored = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                     .arg(columns.join(", "), Store::quoteIdentifier(table),
                                          Store::quoteIdentifier(m_store.primaryKey(table))));
    stored.bind(1, target);
    if (!stored.next())
        return;
    // A column someone else changed since keeps their value unless the
    // device changed it too (an edit made on the device since that attempt):
    // each side's own changes stand. A stock count the device holds under
    // the server's key goes up as the server's plus what moved there: the
    // writes this operation's download brought it (m_writesSeen) are under
    // what it sends, as for a first attempt, and it stands.
    QSet<QString> unseen;
    const bool builtOn = m_writesSeen > 0 && localId == target && table == QLatin1String("quantityproducts");
    if (builtOn) {
        Statement &later = prepared("SELECT DISTINCT col FROM srv_columnwrites WHERE tbl=? AND id=? AND rowid>?");
        later.bind(1, table).bind(2, target).bind(3, m_writesSeen);
        while (later.next())
            unseen.insert(later.toText(0));
    }
    for (int i = 0; i < names.size(); ++i) {
        const auto was = left.constFind(names.at(i));
        if (was != left.constEnd() && stored.value(i).toString() != was.value()
            && values->at(i).toString() == was.value() && (!builtOn || unseen.contains(names.at(i))))
            (*values)[i] = stored.value(i);
    }
}

bool SyncApi::keepStamp(qint64 sync_id, const QString &table, qint64 id, qint64 device_id, qint64 user_id)
{
    // The stamp columns this upload's write of the row changed, none written
    // again since: each goes back to what it held before.
    Statement &find = prepared(
        "SELECT w.col, w.was FROM srv_columnwrites w WHERE w.tbl=:tbl AND w.id=:id AND w.col IN ('modified', "
        "'modifiedby') AND w.device_id=:device AND IFNULL(w.user_id, :user)=:user AND w.written>=(SELECT started FROM "
        "srv_uploads WHERE sync_id=:sync) AND EXISTS (SELECT 1 FROM srv_idmap m WHERE m.sync_id=:sync AND m.tbl=:tbl "
        "AND m.serverid=:id) AND w.rowid=(SELECT MAX(rowid) FROM srv_columnwrites l WHERE l.tbl=:tbl AND l.id=:id AND "
        "l.col=w.col)");
    find.bind(":tbl", table).bind(":id", id).bind(":device", device_id).bind(":user", user_id).bind(":sync", sync_id);
    QList<QPair<QString, QVariant>> before;
    while (find.next())
        before << qMakePair(find.toText(0), find.value(1));
    for (const auto &column : qAsConst(before)) {
        Statement put(m_store.db(), QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                                        .arg(Store::quoteIdentifier(table), Store::quoteIdentifier(column.first),
                                             Store::quoteIdentifier(m_store.primaryKey(table))));
        put.bind(1, column.second).bind(2, id);
        if (!put.exec())
            return false;
    }
    return before.isEmpty() || m_store.markChanged(table, id);
}

void SyncApi::keepPassedState(const QString &table, qint64 target, const QStringList &names, QVariantList *values)
{
    const bool request = table == QLatin1String("stocktransferrequests");
    const bool transfer = table == QLatin1String("stocktransfers");
    const bool check = table == QLatin1String("stockinventory");
    if (!request && !transfer && !check && table != QLatin1String("shipments"))
        return;
    const QStringList state = request    ? QStringList{"status", "response", "responded", "acceptedquantity_id"}
                              : transfer ? QStringList{"status", "state"}
                              : check    ? QStringList{"status"}
                                         : QStringList();
    QStringList columns{"modified", "modifiedby"};
    columns += state;
    QStringList quotedColumns;
    for (const QString &c : qAsConst(columns))
        quotedColumns << Store::quoteIdentifier(c);
    Statement &read = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(quotedColumns.join(", "), Store::quoteIdentifier(table),
                                        Store::quoteIdentifier(m_store.primaryKey(table))));
    read.bind(1, target);
    if (!read.next())
        return;
    QHash<QString, QVariant> held;
    QHash<QString, QVariant> sent;
    for (int i = 0; i < columns.size(); ++i) {
        held.insert(columns.at(i), read.value(i));
        const int at = names.indexOf(columns.at(i));
        sent.insert(columns.at(i), at >= 0 ? values->at(at) : read.value(i));
    }
    const auto text = [](const QVariant &v) { return normaliseTime(v.toString()); };
    const auto answered = [&](const QHash<QString, QVariant> &row) {
        return validTime(text(row.value("responded"))) && text(row.value("responded")) > kNever;
    };
    // A stock check's status is its stage, 0 when deleted.
    const qint64 deletedStatus = check ? 0 : 1;
    // How far a row has come: live and open, answered (a request) or
    // complete (a transfer), deleted.
    const auto rank = [&](const QHash<QString, QVariant> &row) {
        if (state.isEmpty())
            return 0; // a shipment's state is its history
        if (row.value("status").toLongLong() == deletedStatus)
            return 2;
        if (request)
            return answered(row) ? 1 : 0;
        return row.value("state").toString() == QLatin1String("COMPLETE") ? 1 : 0;
    };
    const int heldRank = rank(held);
    const int sentRank = rank(sent);
    // Columns of a state the row has passed keep the state: a deletion
    // stands, a request is answered once (a deleted one not at all), a
    // complete transfer stays complete, a deleted stock check deleted.
    QStringList kept;
    if (!state.isEmpty() && held.value("status").toLongLong() == deletedStatus
        && sent.value("status").toLongLong() != deletedStatus)
        kept << "status";
    if (request && ((answered(held) && (text(sent.value("responded")) != text(held.value("responded"))
                                        || sent.value("response").toString() != held.value("response").toString()))
                    || (heldRank == 2 && !answered(held) && answered(sent))))
        kept << "response" << "responded" << "acceptedquantity_id";
    if (transfer && held.value("state").toString() == QLatin1String("COMPLETE")
        && sent.value("state").toString() != QLatin1String("COMPLETE"))
        kept << "state";
    // A step no later than the state held (the same deletion too) moves no
    // `modified`; nor does a change older than the stored one, a stock
    // check's aside (its stages have their own guard).
    const bool passed = sentRank <= heldRank && (!kept.isEmpty() || heldRank == 2);
    if (passed || (!check && text(sent.value("modified")) < text(held.value("modified"))))
        kept << "modified" << "modifiedby";
    for (const QString &c : qAsConst(kept)) {
        const int at = names.indexOf(c);
        if (at >= 0)
            (*values)[at] = held.value(c);
    }
    if (passed)
        fprintf(stderr, "upload %s row %lld: a state it has passed keeps the stored one\n", qPrintable(table), target);
}

qint64 SyncApi::uploadedId(qint64 sync_id, const QString &table, qint64 localId)
{
    QHash<qint64, qint64> &known = m_mapped[table];
    const auto it = known.constFind(localId);
    if (it != known.constEnd())
        return it.value();
    Statement &find = prepared("SELECT serverid FROM srv_idmap WHERE sync_id=? AND tbl=? AND localid=?");
    find.bind(1, sync_id).bind(2, table).bind(3, localId);
    const qint64 serverId = find.next() ? find.toInt(0) : 0;
    known.insert(localId, serverId);
    return serverId;
}

qint64 SyncApi::mappedId(qint64 sync_id, const QString &table, qint64 localId)
{
    const qint64 serverId = uploadedId(sync_id, table, localId);
    return serverId > 0 ? serverId : localId;
}

Statement &SyncApi::prepared(const QString &sql)
{
    std::unique_ptr<Statement> &statement = m_prepared[sql];
    if (statement)
        statement->reset();
    else
        statement.reset(new Statement(m_store.db(), sql));
    return *statement;
}

QList<QPair<qint64, qint64>> SyncApi::setOwners(qint64 quantity_id)
{
    // One pair per row that holds the set: a location's stock, an area's
    // sets, a stock check's sets, an order's; a shipment's or a transfer
    // request's set belongs to either end.
    static const char *const sql =
        "SELECT location_id, location_id FROM locations WHERE quantity_id=:q "
        "UNION ALL SELECT location_id, location_id FROM areas WHERE actualquantity_id=:q OR expectedquantity_id=:q "
        "UNION ALL SELECT location_id, location_id FROM stockinventory WHERE expectedquantity_id=:q "
        "OR scan1quantity_id=:q OR scan2quantity_id=:q OR confirmedquantity_id=:q "
        "UNION ALL SELECT location_id, location_id FROM stockchecks WHERE quantity_id=:q "
        "UNION ALL SELECT a.location_id, a.location_id FROM stockcheckareas s JOIN areas a ON a.area_id=s.area_id "
        "WHERE s.quantity_id=:q "
        "UNION ALL SELECT c.location_id, c.location_id FROM stockcheckareas s JOIN stockchecks c "
        "ON c.stockcheck_id=s.stockcheck_id WHERE s.quantity_id=:q "
        "UNION ALL SELECT location_id, location_id FROM orders WHERE quantity_id=:q "
        "UNION ALL SELECT sender, recipient FROM shipments WHERE quantity_id=:q "
        "UNION ALL SELECT sender, recipient FROM stocktransferrequests WHERE requestedquantity_id=:q "
        "OR acceptedquantity_id=:q";
    QList<QPair<qint64, qint64>> owners;
    if (quantity_id <= 0)
        return owners;
    const auto known = m_setOwners.constFind(quantity_id);
    if (known != m_setOwners.constEnd())
        return known.value();
    Statement find(m_store.db(), QString::fromLatin1(sql));
    find.bind(":q", quantity_id);
    while (find.next())
        owners << qMakePair(find.toInt(0), find.toInt(1));
    m_setOwners.insert(quantity_id, owners);
    return owners;
}

bool SyncApi::onlyMoves(const QString &table, qint64 target, const QStringList &names, const QVariantList &values)
{
    static const QStringList moves{"location_id", "created", "createdby", "modified", "modifiedby"};
    QStringList columns;
    for (const QString &name : names)
        columns << Store::quoteIdentifier(name);
    Statement stored(m_store.db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                       .arg(columns.join(", "), Store::quoteIdentifier(table),
                                            Store::quoteIdentifier(m_store.primaryKey(table))));
    stored.bind(1, target);
    if (!stored.next())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        if (!moves.contains(names.at(i)) && stored.value(i).toString() != values.at(i).toString())
            return false;
    }
    return true;
}

qint64 SyncApi::storedInt(const QString &table, const QString &column, qint64 id)
{
    if (id <= 0 || !m_store.column(table, column))
        return 0;
    Statement find(m_store.db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                     .arg(Store::quoteIdentifier(column), Store::quoteIdentifier(table),
                                          Store::quoteIdentifier(m_store.primaryKey(table))));
    find.bind(1, id);
    return find.next() ? find.toInt(0) : 0;
}

QString SyncApi::uploadRefusal(const Rights &rights, const QString &table, const QStringList &names,
                               const QVariantList &values, qint64 target)
{
    auto valueOf = [&](const char *name) -> qint64 {
        const int i = names.indexOf(QString::fromLatin1(name));
        return i >= 0 ? values.at(i).toLongLong() : 0;
    };
    auto storedOf = [&](const char *column) {
        return target > 0 ? storedInt(table, QString::fromLatin1(column), target) : 0;
    };
    // A column as the row will hold it: as uploaded, or as stored when a
    // change leaves it out.
    auto heldOf = [&](const char *column) {
        return target <= 0 || names.contains(QLatin1String(column)) ? valueOf(column) : storedOf(column);
    };
    const QString section = Rights::sectionOf(table);
    bool allowed = true;
    if (section == "goods") {
        allowed = rights.allows("goodsin", "write", 0) || rights.allows("goodsout", "write", 0);
    } else if (section == "stock") {
        allowed = false;
        for (const char *moves : {"products", "tags", "goodsin", "goodsout", "stockchecks"})
            allowed = allowed || rights.allows(moves, "write", 0);
    } else if ((section == "products" || section == "locations") && rights.level(section) != "write") {
        // A restricted writer changes only live products of their own (rows
        // of locations inside the filters), and a row of such an owner never
        // moves to another, nor another's to them: the owner as stored and
        // as it will be.
        const char *owner = section == "products" ? "product_id" : "location_id";
        if (table == section) {
            allowed = rights.allows(section, "write", target);
        } else {
            allowed = rights.allows(section, "write", heldOf(owner));
            if (allowed && target > 0 && m_store.column(table, QString::fromLatin1(owner)))
                allowed = rights.allows(section, "write", storedOf(owner));
        }
    } else if (!section.isEmpty()) {
        allowed = rights.allows(section, "write", 0);
    }
    if (!allowed)
        return QStringLiteral("You do not have the right to change %1").arg(table);

    // A device's row changes for the user whose login holds it when that
    // user's login registered it (its setup), or when the change only moves
    // it (the device's own check; where it goes needs read access as any
    // row's location); any other change needs "write" in locations where
    // it stands and where it goes.
    if (table == "devices" && target > 0
        && !(rights.holds(target) && (rights.registered(target) || onlyMoves(table, target, names, values)))
        && !(rights.allows("locations", "write", storedOf("location_id"))
             && rights.allows("locations", "write", heldOf("location_id"))))
        return QStringLiteral("You do not have the right to change device %1").arg(target);

    // Store groups decide whom a location filter lets in: a group and its
    // members change only for a user who may write at every location the
    // group holds, as stored and as it will be.
    if (table == "storegroups" || table == "storegrouplocations") {
        const QList<qint64> groups = table == "storegroups"
                                         ? QList<qint64>{target}
                                         : QList<qint64>{heldOf("storegroup_id"), storedOf("storegroup_id")};
        for (const qint64 group : groups) {
            if (group <= 0)
                continue;
            Statement members(m_store.db(), "SELECT location_id FROM storegrouplocations WHERE storegroup_id=? AND status=0");
            members.bind(1, group);
            while (members.next()) {
                if (!rights.allows("locations", "write", members.toInt(0)))
                    return QStringLiteral("You do not have the right to change store group %1").arg(group);
            }
        }
    }

    // The locations the row belongs to, as uploaded and (for a change) as
    // stored: its own location, or the location of the stock set, history
    // entry or stock check it is part of.
    QList<QPair<qint64, qint64>> owners;
    auto ownedBy = [&](qint64 location) { owners << qMakePair(location, location); };
    auto bothValues = [&](const char *column, const std::function<void(qint64)> &add) {
        add(valueOf(column));
        if (target > 0)
            add(storedInt(table, QString::fromLatin1(column), target));
    };
    if (table != "locations" && m_store.column(table, "location_id"))
        bothValues("location_id", ownedBy);
    if (table == "quantities") {
        owners << setOwners(target);
    } else if (table == "quantityproducts" || table == "quantitytags") {
        bothValues("quantity_id", [&](qint64 set) { owners << setOwners(set); });
    } else if (table == "locationhistoryproducts") {
        bothValues("locationhistory_id", [&](qint64 entry) { ownedBy(storedInt("locationhistory", "location_id", entry)); });
    } else if (table == "stockinventorydiscrepancies") {
        bothValues("stockinventory_id", [&](qint64 check) { ownedBy(storedInt("stockinventory", "location_id", check)); });
    } else if (table == "stockcheckareas") {
        // An area of a stock check belongs to the check's location as well
        // as to the area's.
        bothValues("stockcheck_id", [&](qint64 check) { ownedBy(storedInt("stockchecks", "location_id", check)); });
        bothValues("area_id", [&](qint64 area) { ownedBy(storedInt("areas", "location_id", area)); });
    }
    for (const auto &owner : qAsConst(owners)) {
        if (owner.first <= 0 && owner.second <= 0)
            continue;
        if ((owner.first > 0 && rights.allows("locations", "read", owner.first))
            || (owner.second > 0 && rights.allows("locations", "read", owner.second)))
            continue;
        return QStringLiteral("You do not have access to location %1").arg(owner.first > 0 ? owner.first : owner.second);
    }

    // The stock sets and areas a row names (a check's sets and area, a
    // location's or an area's stock), as uploaded and as stored, are those
    // of locations where the user may write such a row (a location's or an
    // area's: write in locations there; any other: access to it): no row
    // takes over another location's stock. A set no row holds yet is new
    // and free to take.
    if (table == "quantities" || table == "quantityproducts" || table == "quantitytags")
        return QString();
    QList<QPair<qint64, qint64>> named;
    for (const Column &column : m_store.columns(table)) {
        if (!column.primaryKey && column.name.endsWith("quantity_id"))
            bothValues(column.name.toLatin1().constData(), [&](qint64 set) { named << setOwners(set); });
    }
    if (table != "areas" && m_store.column(table, "area_id")) {
        bothValues("area_id", [&](qint64 area) {
            const qint64 location = storedInt("areas", "location_id", area);
            named << qMakePair(location, location);
        });
    }
    const QString level = section == "locations" ? QStringLiteral("write") : QStringLiteral("read");
    for (const auto &owner : qAsConst(named)) {
        if (owner.first <= 0 && owner.second <= 0)
            continue;
        if ((owner.first > 0 && rights.allows("locations", level, owner.first))
            || (owner.second > 0 && rights.allows("locations", level, owner.second)))
            continue;
        return QStringLiteral("You do not have access to location %1").arg(owner.first > 0 ? owner.first : owner.second);
    }
    return QString();
}

// A device writes only its own row, the one of the device that uploads,
// known by its id (its copy may carry other stamps than the server's). A
// device the server does not know has no row here yet: what it sends is
// stored as a new row, never as a change of another device's.
QString SyncApi::deviceRowRefusal(qint64 device_id, qint64 localId, qint64 *target) const
{
    if (device_id <= 0) {
        *target = 0;
        return QString();
    }
    if (localId != device_id)
        return QStringLiteral("You do not have the right to change devices");
    *target = device_id;
    return QString();
}

int SyncApi::applyRows(qint64 sync_id, const QString &table, const QJsonArray &rows, qint64 user_id, QString *refused,
                       int *again, const QString &sentSince)
{
    const QString key = m_store.primaryKey(table);
    const QString quoted = Store::quoteIdentifier(table);
    const bool hasCreated = m_store.column(table, "created") != nullptr;
    const Rights rights(m_store, user_id);
    Statement device(m_store.db(), "SELECT device_id FROM srv_uploads WHERE sync_id=?");
    device.bind(1, sync_id);
    const qint64 device_id = device.next() ? device.toInt(0) : 0;
    const qint64 received = receivedUpTo(device_id, table);
    // A device without an id names its last synchronisation instead; its
    // message's operation and that last synchronisation tell its chain.
    QString unplacedSince;
    QString chainOperation;
    QString chainLast;
    if (device_id <= 0) {
        Statement since(m_store.db(), "SELECT operation, openedlast FROM srv_uploadops WHERE sync_id=? AND device_id=0");
        since.bind(1, sync_id);
        if (since.next()) {
            chainOperation = since.toText(0);
            chainLast = since.toText(1);
        }
    }
    qint64 unplacedReceived = -1; // keys the download it names handed out (-1: unknown)
    if (device_id <= 0 && hasCreated) {
        unplacedSince = chainLast;
        Statement handed(m_store.db(), "SELECT maxid FROM srv_unplacedreceived WHERE user_id=? AND tbl=? AND at<=? "
                                       "ORDER BY at DESC LIMIT 1");
        handed.bind(1, user_id).bind(2, table).bind(3, unplacedSince);
        if (!unplacedSince.isEmpty() && handed.next())
            unplacedReceived = handed.toInt(0);
        // Rows a download asked from that same time handed out since: a
        // device whose last synchronisation stayed (rows held back) took them.
        Statement fetched(m_store.db(), "SELECT maxid FROM srv_unplacedfetched WHERE user_id=? AND tbl=? AND since=?");
        fetched.bind(1, user_id).bind(2, table).bind(3, normaliseTime(unplacedSince));
        if (!unplacedSince.isEmpty() && fetched.next())
            unplacedReceived = qMax(unplacedReceived, fetched.toInt(0));
    }
    // Owners of stock sets are looked up once per page (rows of a stock
    // table do not change who owns a set).
    m_setOwners.clear();
    // The page's statements are prepared once, and so are the ids this
    // upload mapped; none outlives the page.
    struct Release
    {
        std::map<QString, std::unique_ptr<Statement>> &statements;
        QHash<QString, QHash<qint64, qint64>> &mapped;
        ~Release()
        {
            statements.clear();
            mapped.clear();
        }
    } release{m_prepared, m_mapped};
    m_mapped.clear();
    // What each column needs, worked out once: the table its ids refer to
    // (a history row's cause names it row by row).
    struct ColumnPlan
    {
        const Column *column;
        QString target;
        bool targetPerRow;
    };
    QVector<ColumnPlan> plan;
    for (const Column &column : m_store.columns(table)) {
        if (column.primaryKey)
            continue;
        const bool perRow = table == "locationhistory" && column.name == "cause_id";
        plan.append({&column, perRow ? QString() : referencedTable(table, column.name, QJsonObject()), perRow});
    }
    // The writes of the rows, by the columns they carry.
    QHash<QByteArray, Statement *> inserts;
    QHash<QByteArray, Statement *> updates;
    // Every row of the page is stamped with the page's time.
    const QString changed = Store::now();
    int stored = 0;
    // The id map and the change record take the page's rows a hundred to a
    // statement once the rows are stored. Without them a page sent again
    // would store its rows twice and no other device would hear of them: a
    // write that fails fails the page.
    QVector<QPair<qint64, qint64>> mappedRows; // local id, server id
    QVector<QString> writtenRows;                // what each mapped row's write left (writtenText)
    QVector<qint64> changedRows;
    const auto recordFailed = [&](const QString &what, const QString &error) {
        if (refused)
            *refused = QStringLiteral("The server could not record the %1 of %2: %3").arg(what, table, error);
        return stored;
    };
    const auto writeRecord = [&]() -> int {
        constexpr int kRows = 100;
        for (int at = 0; at < mappedRows.size(); at += kRows) {
            const int n = qMin(kRows, mappedRows.size() - at);
            QString sql =
                QStringLiteral("INSERT OR REPLACE INTO srv_idmap (sync_id, tbl, localid, serverid, written) VALUES ");
            for (int k = 0; k < n; ++k)
                sql += k == 0 ? QLatin1String("(?, ?, ?, ?, ?)") : QLatin1String(", (?, ?, ?, ?, ?)");
            Statement &map = prepared(sql);
            for (int k = 0; k < n; ++k) {
                map.bind(5 * k + 1, sync_id).bind(5 * k + 2, table);
                map.bind(5 * k + 3, mappedRows.at(at + k).first).bind(5 * k + 4, mappedRows.at(at + k).second);
                map.bind(5 * k + 5, writtenRows.at(at + k));
            }
            if (!map.exec())
                return recordFailed(QStringLiteral("ids"), map.error());
        }
        if (!m_store.markChanged(table, changedRows, changed))
            return recordFailed(QStringLiteral("changes"), m_store.lastError());
        return stored;
    };
    if (again)
        *again = 0;

    // What this upload and this device's earlier ones stored under the
    // page's keys, read for the whole page at once. An earlier upload's
    // stands only while the device has not heard that upload confirmed: it
    // then deleted its rows under those keys, and a key it sends since is
    // the server's own.
    QHash<qint64, QPair<qint64, qint64>> earlierIds; // local id -> newest earlier upload's server id (0: heard), that upload
    QHash<qint64, QString> earlierWritten; // without a device: what that upload's write left (writtenText)
    {
        QString ids;
        QHash<qint64, qint64> &mine = m_mapped[table];
        for (const QJsonValue &entry : rows) {
            const qint64 localId = entry.isObject() ? jsonInt(entry.toObject().value(key)) : 0;
            if (localId <= 0)
                continue;
            ids += (ids.isEmpty() ? QLatin1Char('[') : QLatin1Char(',')) + QString::number(localId);
            mine.insert(localId, 0);
        }
        if (!ids.isEmpty()) {
            ids += QLatin1Char(']');
            Statement own(m_store.db(), "SELECT localid, serverid FROM srv_idmap WHERE sync_id=? AND tbl=? AND "
                                        "localid IN (SELECT value FROM json_each(?))");
            own.bind(1, sync_id).bind(2, table).bind(3, ids);
            while (own.next())
                mine.insert(own.toInt(0), own.toInt(1));
            if ((hasCreated || table == "interactions") && device_id > 0) {
                // Only the newest of this device's uploads that stored the
                // key counts: found from the device's own uploads, newest
                // first, never by reading every upload of the key.
                Statement earlier(m_store.db(),
                                  "SELECT m.localid, m.serverid, m.sync_id, " + heardCondition("o") +
                                  " FROM json_each(:ids) j CROSS JOIN srv_idmap m LEFT JOIN srv_uploadops o ON "
                                  "o.sync_id=m.sync_id WHERE m.tbl=:tbl AND m.localid=j.value AND m.sync_id=("
                                  "SELECT u.sync_id FROM srv_uploads u WHERE u.device_id=:device AND u.sync_id<>:sync "
                                  "AND EXISTS (SELECT 1 FROM srv_idmap n WHERE n.sync_id=u.sync_id AND n.tbl=:tbl "
                                  "AND n.localid=j.value) ORDER BY u.sync_id DESC LIMIT 1)");
                earlier.bind(":ids", ids).bind(":tbl", table).bind(":device", device_id).bind(":sync", sync_id);
                while (earlier.next()) {
                    earlierIds.insert(earlier.toInt(0), earlier.toInt(3) != 0
                                                            ? qMakePair(qint64(0), qint64(0))
                                                            : qMakePair(earlier.toInt(1), earlier.toInt(2)));
                }
            } else if (!unplacedSince.isEmpty()) {
                // Without a device the message tells a row sent again only by
                // what it carries: the newest earlier message of the same
                // user without a device, opened at the same last
                // synchronisation, that stored the key. Had the device heard
                // it, its last synchronisation would have moved on to it.
                Statement earlier(m_store.db(),
                                  "SELECT m.localid, m.serverid, m.sync_id, m.written FROM json_each(:ids) j CROSS JOIN "
                                  "srv_idmap m WHERE m.tbl=:tbl AND m.localid=j.value AND m.sync_id=("
                                  "SELECT o.sync_id FROM srv_uploadops o JOIN srv_uploads u ON u.sync_id=o.sync_id "
                                  "WHERE o.device_id=0 AND o.operation>:last AND o.openedlast=:last AND "
                                  "u.device_id<=0 AND u.user_id=:user AND o.sync_id<>:sync AND EXISTS (SELECT 1 FROM "
                                  "srv_idmap n WHERE n.sync_id=o.sync_id AND n.tbl=:tbl AND n.localid=j.value) "
                                  "ORDER BY o.sync_id DESC LIMIT 1)");
                earlier.bind(":ids", ids).bind(":tbl", table).bind(":last", unplacedSince).bind(":user", user_id);
                earlier.bind(":sync", sync_id);
                while (earlier.next()) {
                    earlierIds.insert(earlier.toInt(0), qMakePair(earlier.toInt(1), earlier.toInt(2)));
                    earlierWritten.insert(earlier.toInt(0), earlier.toText(3));
                }
            }
        }
    }

    // A correction before a shipment's (8) or a sale's (9) removal raises
    // the count and names the removal's record where that removal came too:
    // the entry of the same location, time and cause_id with cause 1 or 3,
    // in this page or stored by this upload before. Marking tags sold writes
    // those causes lowering the count, with a location's id, which a removal
    // of a record of the same number beside them does not change.
    QSet<QString> pageRemovals;
    const auto removalKey = [](qint64 cause, qint64 location, qint64 causeId, const QString &created) {
        return QStringLiteral("%1|%2|%3|%4").arg(cause).arg(location).arg(causeId).arg(created);
    };
    if (table == QLatin1String("locationhistory")) {
        for (const QJsonValue &entry : rows) {
            const QJsonObject r = entry.toObject();
            const qint64 cause = jsonInt(r.value("cause"));
            if (cause == 1 || cause == 3)
                pageRemovals.insert(removalKey(cause, jsonInt(r.value("location_id")), jsonInt(r.value("cause_id")),
                                               r.value("created").toString()));
        }
    }
    const auto correctionOf = [&](const QJsonObject &r) -> QString {
        const qint64 cause = jsonInt(r.value("cause"));
        if ((cause != 8 && cause != 9) || !correctionRaises(r))
            return QString();
        const qint64 removal = cause == 8 ? 1 : 3;
        const QString target = cause == 8 ? QStringLiteral("shipments") : QStringLiteral("orders");
        const qint64 location = jsonInt(r.value("location_id"));
        const qint64 causeId = jsonInt(r.value("cause_id"));
        const QString created = r.value("created").toString();
        if (pageRemovals.contains(removalKey(removal, location, causeId, created)))
            return target;
        Statement &before = prepared("SELECT 1 FROM srv_idmap m JOIN locationhistory h ON "
                                     "h.locationhistory_id=m.serverid WHERE m.sync_id=? AND m.tbl='locationhistory' "
                                     "AND h.cause=? AND h.location_id=? AND h.cause_id=? AND h.created=? LIMIT 1");
        before.bind(1, sync_id).bind(2, removal).bind(3, mappedId(sync_id, "locations", location));
        before.bind(4, mappedId(sync_id, target, causeId)).bind(5, created);
        return before.next() ? target : QString();
    };

    for (const QJsonValue &entry : rows) {
        if (!entry.isObject())
            continue; // never stored as an empty row, so not counted
        const QJsonObject row = entry.toObject();
        const qint64 localId = jsonInt(row.value(key));

        QStringList names;
        QVariantList values;
        names.reserve(plan.size());
        values.reserve(plan.size());
        QByteArray carried(plan.size(), '\0');
        for (int c = 0; c < plan.size(); ++c) {
            const ColumnPlan &column = plan.at(c);
            const auto given = row.constFind(column.column->name);
            // Who made and changed a row is the signed-in user (set below),
            // whatever the row carries.
            const bool audit = isAuditColumn(column.column->name);
            if (given == row.constEnd() && !audit)
                continue;
            QVariant value = given == row.constEnd() ? QVariant(user_id) : columnValue(given.value(), *column.column);
            QString target = column.targetPerRow ? referencedTable(table, column.column->name, row) : column.target;
            if (column.targetPerRow && target.isEmpty())
                target = correctionOf(row);
            if (!target.isEmpty() && value.userType() == QMetaType::LongLong && value.toLongLong() > 0)
                value = mappedId(sync_id, target, value.toLongLong());
            names << column.column->name;
            values << value;
            carried[c] = 1;
        }

        // A row the device had from the server: one its downloads handed
        // out (key up to what it received) with the same creation stamp.
        // Rows other devices added since and rows this upload inserted lie
        // above that key, so a new row never takes them over, whatever its
        // stamp. The same device sending again a row that an earlier upload
        // already stored (its completion reply was lost): that stored row.
        // Otherwise the row is new and gets an id here.
        qint64 target = 0;
        bool storedBefore = false;
        qint64 attempt = 0; // the upload whose write of this row is sent again
        // A row this upload stored already: its page came again (the device
        // never read the reply). It updates that row, never makes another.
        if (localId > 0) {
            const qint64 mapped = uploadedId(sync_id, table, localId);
            if (mapped > 0 && sameRow(table, mapped, row)) {
                target = mapped;
                storedBefore = true;
                attempt = sync_id;
            }
        }
        // The row an unheard earlier upload stored comes first: the key the
        // device gave it may since hold another device's row of the same stamp.
        if (target == 0 && localId > 0 && (hasCreated || table == "interactions")) {
            const QPair<qint64, qint64> previous = earlierIds.value(localId);
            if (previous.first > 0 && sameRow(table, previous.first, row)
                && (device_id > 0 || sentAgain(earlierWritten.value(localId), names, values))) {
                target = previous.first;
                attempt = previous.second;
            }
            // Not a row the device holds as its own under a key it sent
            // before in a request that stored nothing.
            if (target == 0 && localId <= received && sameRow(table, localId, row)
                && !unstored(device_id, table, localId, row))
                target = localId;
            // Without an id: a row whose key the download its last sync
            // names handed out, holding the same creation stamp, is one it
            // downloaded; another device's row of that stamp stored since
            // lies above. Without a record of that download, a row made
            // before the last sync (its new rows are made since).
            if (target == 0 && !unplacedSince.isEmpty()) {
                const QString created = normaliseTime(row.value("created").toString());
                const bool handedOut = unplacedReceived >= 0 ? localId <= unplacedReceived
                                                             : validTime(created) && created < unplacedSince;
                if (handedOut && sameRow(table, localId, row))
                    target = localId;
            }
        }
        const QString notOwn = table == "devices" ? deviceRowRefusal(device_id, localId, &target) : QString();
        if (!notOwn.isEmpty()) {
            if (refused)
                *refused = notOwn;
            return stored;
        }
        const bool update = target > 0;
        // Sent again: a column someone else changed since that attempt keeps
        // their value (the device takes it with its next download).
        if (update && attempt > 0 && !names.isEmpty())
            keepLaterChanges(attempt, table, localId, target, names, &values);
        // What the row holds before this write: the columns it changes are
        // recorded with their earlier values.
        QVariantList before;
        if (update && !names.isEmpty()) {
            QStringList columns;
            for (const QString &name : qAsConst(names))
                columns << Store::quoteIdentifier(name);
            Statement &read = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                           .arg(columns.join(", "), quoted, Store::quoteIdentifier(key)));
            read.bind(1, target);
            if (read.next()) {
                for (int i = 0; i < names.size(); ++i)
                    before << read.value(i);
            }
            const QString since = normaliseTime(sentSince);
            if (!before.isEmpty() && validTime(since) && since > kNever)
                keepOthersColumns(table, target, device_id, user_id, since, names, before, &values);
        }
        // The row is stored under the signed-in user's name: as its last
        // writer, and as its maker when it is new; a change keeps its maker.
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i) == QLatin1String("modifiedby"))
                values[i] = user_id;
            else if (names.at(i) == QLatin1String("createdby"))
                values[i] = !update ? QVariant(user_id)
                                    : i < before.size() ? before.at(i) : QVariant(storedInt(table, "createdby", target));
        }
        // A stock check stays at its location unless the user may write at
        // both the old and the new one.
        if (update && (table == "stockinventory" || table == "stockchecks")) {
            const int i = names.indexOf("location_id");
            const qint64 storedLocation = storedInt(table, "location_id", target);
            if (i >= 0 && values.at(i).toLongLong() != storedLocation
                && !(rights.allows("locations", "write", storedLocation)
                     && rights.allows("locations", "write", values.at(i).toLongLong())))
                values[i] = storedLocation;
        }
        // A step of a shipment older than the state it holds here (a later
        // or the same live status, cancel aside) adds no history line, nor
        // moves the shipment's `modified`: what this upload wrote there goes
        // back. The device takes the record as stored here.
        if (table == QLatin1String("shipmenthistory") && !update) {
            const int s = names.indexOf(QStringLiteral("shipment_id"));
            const int st = names.indexOf(QStringLiteral("shipmentstatus_id"));
            const int live = names.indexOf(QStringLiteral("status"));
            const qint64 step = st >= 0 ? values.at(st).toLongLong() : 0;
            if (s >= 0 && step >= 1 && step <= 5 && (live < 0 || values.at(live).toLongLong() == 0)) {
                Statement later(m_store.db(), "SELECT 1 FROM shipmenthistory WHERE shipment_id=? AND status=0 AND "
                                              "shipmentstatus_id BETWEEN ? AND 5 LIMIT 1");
                later.bind(1, values.at(s).toLongLong()).bind(2, step);
                if (later.next()) {
                    fprintf(stderr, "upload shipmenthistory row %lld: shipment %lld holds a later step\n", localId,
                            values.at(s).toLongLong());
                    if (!keepStamp(sync_id, "shipments", values.at(s).toLongLong(), device_id, user_id))
                        return recordFailed(QStringLiteral("stamp"), m_store.lastError());
                    continue;
                }
            }
        }
        if (update)
            keepPassedState(table, target, names, &values);
        const QString refusal = uploadRefusal(rights, table, names, values, target);
        if (!refusal.isEmpty()) {
            if (refused)
                *refused = refusal;
            return stored;
        }
        // A completed check's reasons come only from a sender that had heard
        // of its completion, as on its discrepancy page.
        if (table == QLatin1String("stockinventorydiscrepancies")) {
            const int at = names.indexOf(QStringLiteral("stockinventory_id"));
            for (const qint64 check : {at >= 0 ? values.at(at).toLongLong() : 0,
                                       target > 0 ? storedInt(table, "stockinventory_id", target) : 0}) {
                if (check > 0 && storedInt("stockinventory", "status", check) >= 8
                    && !heardOfCheck(check, device_id, user_id, device_id > 0 ? sentSince : chainLast, sync_id)) {
                    if (refused)
                        *refused = QStringLiteral("Stock count %1 was taken further on another device: its "
                                                  "discrepancies were refused")
                                       .arg(check);
                    return stored;
                }
            }
        }
        // A whole location takes a check's count once: a second entry of a
        // check's completion is refused, as a second copy step is.
        if (table == QLatin1String("locationhistory") && !update) {
            const int cause = names.indexOf(QStringLiteral("cause"));
            const int causeId = names.indexOf(QStringLiteral("cause_id"));
            const qint64 check = cause >= 0 && causeId >= 0 && values.at(cause).toLongLong() == 2
                                     ? values.at(causeId).toLongLong()
                                     : 0;
            if (check > 0 && storedInt("stockinventory", "area_id", check) == 0) {
                Statement done(m_store.db(), "SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=?");
                done.bind(1, check);
                if (done.next() && done.toInt(0) > 0) {
                    if (refused)
                        *refused = QStringLiteral("Stock count %1 was taken further on another device: its "
                                                  "completion was refused")
                                       .arg(check);
                    return stored;
                }
            }
        }

        qint64 serverId = 0;
        if (update) {
            if (!names.isEmpty()) {
                Statement *&form = updates[carried];
                if (!form) {
                    QStringList sets;
                    for (const QString &name : qAsConst(names))
                        sets << Store::quoteIdentifier(name) + "=?";
                    form = &prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                         .arg(quoted, sets.join(", "), Store::quoteIdentifier(key)));
                } else {
                    form->reset();
                }
                Statement &write = *form;
                int i = 1;
                for (const QVariant &v : qAsConst(values))
                    write.bind(i++, v);
                write.bind(i, target);
                if (!write.exec()) {
                    fprintf(stderr, "upload %s row %lld refused: %s\n", qPrintable(table), localId,
                            qPrintable(write.error()));
                    continue;
                }
                Statement &record = prepared("INSERT INTO srv_columnwrites (tbl, id, col, was, device_id, written, "
                                             "user_id, operation, openedlast) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
                for (int c = 0; c < before.size(); ++c) {
                    if (before.at(c).toString() == values.at(c).toString() && before.at(c).isNull() == values.at(c).isNull())
                        continue;
                    record.reset();
                    record.bind(1, table).bind(2, target).bind(3, names.at(c)).bind(4, before.at(c));
                    record.bind(5, device_id).bind(6, changed).bind(7, user_id);
                    record.bind(8, device_id > 0 ? QVariant() : QVariant(chainOperation));
                    record.bind(9, device_id > 0 ? QVariant() : QVariant(chainLast));
                    if (!record.exec())
                        return recordFailed(QStringLiteral("column writes"), record.error());
                }
            }
            serverId = target;
        } else {
            Statement *&form = inserts[carried];
            if (!form) {
                QStringList marks;
                QStringList quotedNames;
                for (const QString &name : qAsConst(names)) {
                    quotedNames << Store::quoteIdentifier(name);
                    marks << "?";
                }
                form = &prepared(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted)
                                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                       .arg(quoted, quotedNames.join(", "), marks.join(", ")));
            } else {
                form->reset();
            }
            Statement &write = *form;
            int i = 1;
            for (const QVariant &v : qAsConst(values))
                write.bind(i++, v);
            if (!write.exec()) {
                fprintf(stderr, "upload %s row %lld refused: %s\n", qPrintable(table), localId,
                        qPrintable(write.error()));
                continue;
            }
            serverId = m_store.lastInsertId();
        }

        if (localId > 0) {
            if (device_id > 0) {
                Statement &forget = prepared("DELETE FROM srv_unstored WHERE device_id=? AND tbl=? AND localid=?");
                forget.bind(1, device_id).bind(2, table).bind(3, localId).exec();
            }
            mappedRows.append(qMakePair(localId, serverId));
            writtenRows.append(writtenText(names, values));
            m_mapped[table].insert(localId, serverId);
        }
        changedRows.append(serverId);
        ++stored;
        if (again && storedBefore)
            ++*again;

        // A removal whose correction an earlier page of this upload stored:
        // the correction takes the key the removal's record took.
        const qint64 removalCause = table == QLatin1String("locationhistory") && !update ? jsonInt(row.value("cause")) : 0;
        if (removalCause == 1 || removalCause == 3) {
            const qint64 causeId = jsonInt(row.value("cause_id"));
            const qint64 moved = mappedId(sync_id, removalCause == 1 ? "shipments" : "orders", causeId);
            if (moved != causeId) {
                Statement &earlier = prepared(
                    "SELECT h.locationhistory_id FROM srv_idmap m JOIN locationhistory h ON "
                    "h.locationhistory_id=m.serverid WHERE m.sync_id=? AND m.tbl='locationhistory' AND h.cause=? AND "
                    "h.location_id=? AND h.cause_id=? AND h.created=? AND h.locationhistory_id<>? AND "
                    "IFNULL(h.new_quantity, 0)>=IFNULL(h.old_quantity, 0)");
                earlier.bind(1, sync_id).bind(2, removalCause == 1 ? 8 : 9);
                earlier.bind(3, mappedId(sync_id, "locations", jsonInt(row.value("location_id"))));
                earlier.bind(4, causeId).bind(5, row.value("created").toString()).bind(6, serverId);
                QVector<qint64> corrections;
                while (earlier.next())
                    corrections.append(earlier.toInt(0));
                for (const qint64 id : qAsConst(corrections)) {
                    Statement &move = prepared("UPDATE locationhistory SET cause_id=? WHERE locationhistory_id=?");
                    move.bind(1, moved).bind(2, id);
                    if (!move.exec())
                        return recordFailed(QStringLiteral("correction"), move.error());
                    changedRows.append(id);
                }
            }
        }

        if (table == "interactions" && row.value("interactionproducts").isArray()) {
            if (update) {
                Statement clear(m_store.db(), "DELETE FROM interactionproducts WHERE interaction_id=?");
                clear.bind(1, serverId).exec();
            }
            for (const QJsonValue &item : row.value("interactionproducts").toArray()) {
                const QJsonObject product = item.toObject();
                QStringList cols{"interaction_id"};
                QVariantList vals{serverId};
                for (const Column &column : m_store.columns("interactionproducts")) {
                    if (column.primaryKey || column.name == "interaction_id" || !product.contains(column.name))
                        continue;
                    QVariant value = columnValue(product.value(column.name), column);
                    if (column.name == "productinstance_id" && value.toLongLong() > 0)
                        value = mappedId(sync_id, "productinstances", value.toLongLong());
                    cols << Store::quoteIdentifier(column.name);
                    vals << value;
                }
                QStringList marks;
                for (int k = 0; k < cols.size(); ++k)
                    marks << "?";
                Statement write(m_store.db(), QStringLiteral("INSERT INTO interactionproducts (%1) VALUES (%2)")
                                                  .arg(cols.join(", "), marks.join(", ")));
                int i = 1;
                for (const QVariant &v : qAsConst(vals))
                    write.bind(i++, v);
                if (write.exec() && !m_store.markChanged("interactionproducts", m_store.lastInsertId()))
                    return recordFailed(QStringLiteral("changes"), m_store.lastError());
            }
        }
    }
    return writeRecord();
}

QJsonObject SyncApi::updateDiscrepancies(qint64 stockinventory_id, const QJsonObject &message, qint64 user_id,
                                         qint64 device_id)
{
    const QString stale = discrepancyPageGivenUp(device_id, stockinventory_id, message.value("thissyncdate").toString());
    if (!stale.isEmpty())
        return error(stale);
    const QString now = Store::now();
    // A whole number a count holds: a JSON number without a fraction, or
    // such a number written out; anything else refuses the page.
    const auto whole = [](const QJsonValue &value, qint64 *out) {
        if (value.isDouble()) {
            const double d = value.toDouble();
            // 2^63 itself is out of range; every double below it fits.
            if (d != std::floor(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
                return false;
            *out = static_cast<qint64>(d);
            return true;
        }
        if (value.isString()) {
            bool ok = false;
            *out = value.toString().trimmed().toLongLong(&ok);
            return ok;
        }
        return false;
    };
    const QJsonValue rowsValue = message.value("discrepancies");
    if (!rowsValue.isUndefined() && !rowsValue.isNull() && !rowsValue.isArray())
        return error(QStringLiteral("The discrepancies of stock count %1 are not a list").arg(stockinventory_id));
    const QJsonArray entries = rowsValue.toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject product = entry.toObject();
        qint64 n = 0;
        bool valid = entry.isObject() && whole(product.value("product_id"), &n) && n > 0
                     && (product.value("reasons").isUndefined() || product.value("reasons").isArray());
        for (const QJsonValue &r : product.value("reasons").toArray()) {
            const QJsonObject reason = r.toObject();
            const QJsonValue key = reason.value("stockinventorydiscrepancy_id");
            valid = valid && r.isObject() && whole(reason.value("reason"), &n) && whole(reason.value("quantity"), &n)
                    && (key.isUndefined() || key.isNull() || whole(key, &n));
        }
        if (!valid)
            return error(QStringLiteral("A discrepancy row of stock count %1 does not name a product, a reason and a "
                                        "quantity as whole numbers")
                             .arg(stockinventory_id));
    }
    // An empty page stores nothing and is answered as any page: a device
    // sends it again after the answer to the first was lost, and bounds the
    // pages the server does not confirm itself.
    QJsonArray deleted;
    int stored = 0; // products whose rows were all stored
    for (const QJsonValue &entry : entries) {
        const QJsonObject product = entry.toObject();
        const qint64 product_id = jsonInt(product.value("product_id"));
        // The device sends every reason row of the product: they replace the
        // server's. A reason the server holds keeps its row (other devices
        // hold it under that key); what the device no longer has is deleted
        // and the deletion reaches them with their next download.
        QMap<qint64, QList<qint64>> held; // reason -> the server's rows of it, oldest first
        Statement rows(m_store.db(), "SELECT stockinventorydiscrepancy_id, reason FROM stockinventorydiscrepancies "
                                     "WHERE stockinventory_id=? AND product_id=? ORDER BY stockinventorydiscrepancy_id");
        rows.bind(1, stockinventory_id).bind(2, product_id);
        while (rows.next())
            held[rows.toInt(1)].append(rows.toInt(0));
        bool whole = true;
        for (const QJsonValue &r : product.value("reasons").toArray()) {
            const QJsonObject reason = r.toObject();
            const qint64 code = jsonInt(reason.value("reason"));
            const qint64 localId = jsonInt(reason.value("stockinventorydiscrepancy_id"));
            QList<qint64> &same = held[code];
            qint64 id = same.contains(localId) ? localId : same.value(0);
            same.removeOne(id);
            if (id > 0) {
                Statement update(m_store.db(), "UPDATE stockinventorydiscrepancies SET quantity=?, modified=?, "
                                               "modifiedby=? WHERE stockinventorydiscrepancy_id=?");
                update.bind(1, jsonInt(reason.value("quantity"))).bind(2, now).bind(3, user_id).bind(4, id);
                if (!update.exec()) {
                    whole = false;
                    continue; // the device keeps a row the server did not take
                }
            } else {
                Statement insert(m_store.db(),
                                 "INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, quantity, reason, "
                                 "created, createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
                insert.bind(1, stockinventory_id)
                    .bind(2, product_id)
                    .bind(3, jsonInt(reason.value("quantity")))
                    .bind(4, code)
                    .bind(5, now)
                    .bind(6, user_id)
                    .bind(7, now)
                    .bind(8, user_id);
                if (!insert.exec()) {
                    whole = false;
                    continue;
                }
                id = m_store.lastInsertId();
            }
            if (!m_store.markChanged("stockinventorydiscrepancies", id))
                return error("The server could not record the changes of stockinventorydiscrepancies: "
                             + m_store.lastError());
            // The device's copy gives way to the server's, which its next
            // download brings; its next page starts after this product.
            if (localId > 0)
                deleted.append(QJsonObject{{"stockinventorydiscrepancy_id", localId}});
        }
        if (!whole)
            continue;
        for (const QList<qint64> &left : qAsConst(held)) {
            for (const qint64 id : left) {
                QString fault;
                if (!deleteRow("stockinventorydiscrepancies", id, now, &fault))
                    return error("The server could not delete a row of stockinventorydiscrepancies: " + fault);
            }
        }
        ++stored;
    }
    QJsonObject reply = success("updatediscrepancies", user_id, device_id);
    QJsonObject processed;
    if (!entries.isEmpty())
        processed.insert("stockinventorydiscrepancies", stored);
    reply.insert("rowsprocessed", processed);
    if (!deleted.isEmpty())
        reply.insert("todelete", QJsonObject{{"stockinventorydiscrepancies", deleted}});
    return reply;
}

QJsonObject SyncApi::email(const QString &subject, const QJsonObject &message, qint64 user_id, qint64 device_id)
{
    static const QRegularExpression address("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
    const QString recipient = message.value("email").toString().trimmed();
    if (!address.match(recipient).hasMatch())
        return error("Please enter a valid e-mail address");
    Statement queue(m_store.db(), "INSERT INTO srv_outbox (recipient, subject, body, created) VALUES (?, ?, ?, ?)");
    queue.bind(1, recipient).bind(2, subject).bind(3, message.value("filter").toString()).bind(4, Store::now()).exec();
    return success("email", user_id, device_id);
}

} // namespace devserver
