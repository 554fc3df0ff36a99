#pragma once
// The synchronisation interface under "syncapi/": login, clean copy, paged
// upload with server-assigned ids, incremental download, stock-count steps
// and e-mail requests. Every request carries the user's name and password,
// which are checked each time.

#include "password.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace devserver {

class Rights;
class Statement;
class Store;

class SyncApi
{
public:
    explicit SyncApi(Store &store);
    ~SyncApi();

    // path: relative to the server root, e.g. "syncapi/login".
    // Returns the reply object; false in *handled when the path is unknown.
    QJsonObject handle(const QString &path, const QJsonObject &message, bool *handled);

    // Rows per download page: kPageSize unless set otherwise (a server
    // may page at any size; at least one row).
    static constexpr int kPageSize = 500;
    static int pageSize();
    static void setPageSize(int rows);

    // Shared with the single-message path.
    bool authenticate(const QJsonObject &message, qint64 *user_id);
    // authenticate in two steps, so that the hashing needs no lock: what the
    // store holds for the message's user (read under the store's lock),
    // then whether the message's password holds against it.
    struct StoredCredentials
    {
        bool verified = false; // the request's credentials, checked already
        qint64 user_id = 0;    // 0: no such user (checked against a dummy)
        PasswordHash hash;     // no iterations: no user name at all
    };
    StoredCredentials storedCredentials(const QJsonObject &message);
    static bool passwordHolds(const QJsonObject &message, const StoredCredentials &stored, qint64 *user_id);
    // Credentials checked already for the request in hand (before its body
    // was parsed): authenticate takes them without hashing again. An empty
    // name forgets them.
    void setVerified(const QString &username, const QString &password, qint64 user_id);
    qint64 knownDevice(qint64 device_id);
    qint64 registerDevice(qint64 user_id, qint64 location_id, const QString &title);
    // syncapi/login's new device: an id set aside, whose row (and that
    // login, as its registration) adoptDevice makes once a request of the
    // same user names the id.
    qint64 reserveDevice(qint64 user_id, const QString &title);
    void adoptDevice(qint64 user_id, qint64 device_id);
    // Every request naming a device id: refused (the reason) when another
    // user's login set it aside, else adoptDevice.
    QString setAsideRefusal(qint64 user_id, qint64 device_id);
    // A user's login on a device, recorded as its last when the user's
    // login may hold it (Rights::mayHold); false, and nothing recorded,
    // when it may not.
    bool recordLogin(qint64 user_id, qint64 device_id);
    // The refusal of a request naming a device whose last login is not the
    // user's (or holds no more); empty when it is, or names none.
    QString notHeld(qint64 user_id, qint64 device_id);
    // Why a login of the user may not hold the device (no access to its
    // location, or an unplaced device another user's login registered);
    // empty when it may.
    QString loginRefusal(const Rights &rights, qint64 device_id);
    static QJsonObject success(const QString &task, qint64 user_id, qint64 device_id);
    static QJsonObject error(const QString &text);
    QStringList downloadTables() const;
    QStringList uploadOrder() const;
    // Applies uploaded rows of one table; returns the number of rows stored.
    // Stops at the first row the user may not write, with the reason in *refused.
    // *again counts the stored rows that this upload had stored before (a
    // page sent again): they update those rows.
    // `sentSince`: the device's last synchronisation, when it sends its rows
    // whole (single messages): a column another device wrote since that
    // comes back as it was then keeps that device's value.
    int applyRows(qint64 sync_id, const QString &table, const QJsonArray &rows, qint64 user_id, QString *refused,
                  int *again = nullptr, const QString &sentSince = QString());
    QJsonObject deletionList(qint64 sync_id);
    // The reply members a handler wrote as JSON text (a large upload's
    // deletion list), to go into the reply it returned; taken once.
    QByteArray takeReplyText() { return std::exchange(m_replyText, QByteArray()); }
    // operation: the "thissyncdate" of the device's operation that opens it.
    qint64 openUpload(qint64 user_id, qint64 device_id, const QString &operation = QString(),
                      const QString &lastSynced = QString());
    // `message`, a page of upload `sync_id`, with the last synchronisation
    // the upload opened with as its lastsyncdate (none when not known).
    QJsonObject openedWith(const QJsonObject &message, qint64 sync_id, qint64 device_id);
    // What a request tells of the device's earlier uploads: one whose
    // operation went on after its completion (a request of the same
    // operation that is no upload's), or whose operation the device counts
    // as its last synchronisation, was heard by the device, which then holds
    // no row under the keys it sent. A new upload of the same operation time
    // is another operation started within the same second.
    enum class Request { Other, Upload, OpensUpload, FollowsUp };
    void noteRequest(const QJsonObject &message, qint64 device_id, qint64 user_id, Request kind);
    // The rule of which uploads a device has heard, by the last
    // synchronisation a request of it names: sets srv_uploadops.heard, which
    // stays set. heardCondition: the SQL test of a srv_uploadops row (alias
    // `ops`) whose upload the device has heard, so that the keys it sends
    // are the server's ("followed", a download of the upload's own
    // operation, may still be withdrawn by an upload of the same second).
    void noteHeard(qint64 device_id, qint64 user_id, const QString &lastSync);
    static QString heardCondition(const QString &ops);
    // The newest upload of a device that the device has heard for good,
    // and so every upload of it before (0: none): what served a resend of
    // them is dropped by noteRequest.
    qint64 lastHeardUpload(qint64 device_id, qint64 user_id);
    // Drops the id maps, tables and operations of a user's uploads on a
    // device up to `through` (and the uploads, but for the newest).
    void forgetUploads(qint64 device_id, qint64 user_id, qint64 through);
    // Rows of a table deleted on the server since a time, as a deletion list
    // ({key: id} objects).
    QJsonArray deletedSince(const QString &table, const QString &since);
    // Statements of the (changed) rows with afterId < key <= lastId, in key order.
    // changes: about how many changed rows the table has (0: unknown); a
    // range of keys much wider than that is read by the indexes of changes
    // rather than row by row.
    QStringList dataStatements(const QString &table, const QString &since,
                               qint64 afterId = std::numeric_limits<qint64>::min(),
                               qint64 lastId = std::numeric_limits<qint64>::max(), qint64 changes = 0);
    // Fixes the key ranges of a table's pages for a device; returns the rows.
    // A user's pages on a device are the user's own.
    int planPages(qint64 device_id, qint64 user_id, const QString &table, const QString &since);
    void forgetPages(qint64 device_id, qint64 user_id);
    // One planned page.
    // `handed`, when given: the highest key the page hands out.
    QStringList pageStatements(qint64 device_id, qint64 user_id, const QString &table, const QString &since, int page,
                               qint64 *handed = nullptr);
    int changedCount(const QString &table, const QString &since);
    QJsonArray changedRows(const QString &table, const QString &since);
    QString schemaMismatch(const QJsonObject &deviceSchema) const;
    // Start of the rows a device needs: its last synchronisation as the
    // server and the device know it, whichever is earlier.
    // The column writes that reached the device with the download of its
    // operation `named` (a message's lastsyncdate: the download its rows
    // were read after); 0 when that download is not the device's last.
    qint64 writesSeen(const QString &named, qint64 device_id);
    // For the rows a request sends now: the column writes that reached the
    // device already (writesSeen); 0 when none are known.
    void setWritesSeen(qint64 seen) { m_writesSeen = seen; }
    QString sinceFor(const QJsonObject &message, qint64 device_id);
    // A download of every row to a user's device that names no id (which
    // then names `at` as its last synchronisation): the keys it handed out,
    // the newest few per user (see applyRows). Asked from `since`, it is also
    // recorded as a fetch from that time (recordUnplacedFetch).
    void recordUnplacedDownload(qint64 user_id, const QString &at, const QString &since = QString());
    // Rows up to `maxid` of `table` went to a user's device that names no id
    // and asked from its last synchronisation `since`. A device that keeps
    // that time (server rows held back for its unsent changes) holds them
    // all the same (see applyRows).
    void recordUnplacedFetch(qint64 user_id, const QString &since, const QString &table, qint64 maxid);
    // Each request starts with nothing noted of it.
    void beginRequest();
    // The request just handled was refused or stored nothing (its changes
    // were rolled back): the new rows it carried (keys above what the
    // device's downloads handed out) are remembered as the device's own
    // under those keys, in a transaction of the caller's. The device may not
    // know that nothing was stored: while it holds such a row, a download
    // may hand out another device's row of the same stamp under the key,
    // which it holds back; the row sent again under that key is then the
    // device's new row, not an edit of that one (applyRows). Forgotten once
    // stored, or once the device took a download that handed the key out.
    void recordUnstored();
    // A download of every row in one reply (clean copy, single-message sync).
    // start: the "thissyncdate" the device takes as its last synchronisation
    // once it has the download (empty: none).
    void recordWholeDownload(qint64 device_id, qint64 user_id, const QString &start);

private:
    // Keeps the newest few times of a user's fetch records.
    void forgetUnplacedFetches(qint64 user_id);
    QJsonObject login(const QJsonObject &message, qint64 user_id);
    QJsonObject getSchema(qint64 user_id, qint64 device_id, const QString &operation);
    QJsonObject getData(const QStringList &parts, qint64 user_id, qint64 device_id);
    QJsonObject syncStart(const QJsonObject &message, qint64 user_id, qint64 device_id, const QString &task);
    QJsonObject syncData(const QStringList &parts, qint64 user_id, qint64 device_id);
    QJsonObject uploadStart(const QJsonObject &message, qint64 user_id, qint64 device_id);
    QJsonObject uploadPage(qint64 sync_id, const QJsonObject &message, qint64 user_id, qint64 device_id);
    QJsonObject uploadComplete(qint64 sync_id, qint64 user_id, qint64 device_id);
    QJsonObject stockCount(const QStringList &parts, const QJsonObject &message, qint64 user_id, qint64 device_id);
    QJsonObject updateDiscrepancies(qint64 stockinventory_id, const QJsonObject &message, qint64 user_id, qint64 device_id);
    QJsonObject stockCountStep(const QStringList &parts, const QJsonObject &message, qint64 user_id, qint64 device_id);
    QJsonObject createStockCount(const Rights &rights, qint64 device_id, const QString &requested);
    QJsonObject mergeScans(qint64 stockinventory_id, qint64 user_id, qint64 device_id);
    QJsonObject generateDiscrepancies(qint64 stockinventory_id, qint64 user_id, qint64 device_id);
    QJsonObject updateLocation(qint64 stockinventory_id, qint64 user_id, qint64 device_id);
    qint64 deviceLocation(qint64 device_id);
    // Runs one statement with named values; false (and *error set) on failure.
    bool run(const QString &sql, const QList<QPair<const char *, QVariant>> &values, QString *error);
    QJsonObject email(const QString &subject, const QJsonObject &message, qint64 user_id, qint64 device_id);
    bool uploadBelongs(qint64 sync_id, qint64 user_id, bool *completed);
    // The refusal of a request of an upload that its device has replaced
    // by a later one; empty while it has not.
    QString givenUp(qint64 sync_id);
    // The same for a discrepancy page of a stock count: refused once the
    // device has sent one of a later operation for the check.
    QString discrepancyPageGivenUp(qint64 device_id, qint64 stockinventory_id, const QString &operation);
    // A download answered now; start: the operation time it carries.
    void recordDownload(qint64 device_id, qint64 user_id, const QString &start);
    // Column writes no request can ask for any more go: those before where
    // every device's downloads start (as for deletions) and before the
    // recent last synchronisations of devices without an id.
    void forgetColumnWrites();
    // The records of a device's uploads `records` names go, and the uploads
    // `uploads` names (subqueries of sync ids).
    void forgetUploadRows(const QString &uploads, const QString &records);
    // Deletion records every device's downloads have passed are dropped;
    // deletionsSince: the newest time of one dropped (kNever: none), after
    // which they are all kept.
    void forgetDeletions();
    QString deletionsSince();
    static constexpr int kQuietDays = 30;
    // Keys up to maxid of a table have reached the device.
    void markReceived(qint64 device_id, const QString &table, qint64 maxid, const QString &at = QString());
    // Whether the device's row `localId` of `table` is one recordUnstored
    // remembered, with the same creation stamp.
    bool unstored(qint64 device_id, const QString &table, qint64 localId, const QJsonObject &row);
    qint64 receivedUpTo(qint64 device_id, const QString &table);
    QString referencedTable(const QString &table, const QString &column, const QJsonObject &row) const;
    // Deletes a row and keeps its key for the downloads of other devices.
    bool deleteRow(const QString &table, qint64 id, const QString &when, QString *error);
    // The server's id of a row this upload stored under `localId`, 0 when
    // it stored none; mappedId gives `localId` then.
    qint64 uploadedId(qint64 sync_id, const QString &table, qint64 localId);
    qint64 mappedId(qint64 sync_id, const QString &table, qint64 localId);
    // Columns of row `target` that a device other than `device_id` wrote
    // since `since`: those `values` gives as they were then take the stored value.
    void keepOthersColumns(const QString &table, qint64 target, qint64 device_id, qint64 user_id, const QString &since,
                           const QStringList &names, const QVariantList &stored, QVariantList *values);
    // A row sent again whose earlier write (upload `attempt`) stored it as
    // `target`: the columns that changed since that write, and that the
    // device did not change itself, keep their stored values in *values.
    void keepLaterChanges(qint64 attempt, const QString &table, qint64 localId, qint64 target,
                          const QStringList &names, QVariantList *values);
    // A history step of row `id` of `table` refused: the stamp columns this
    // upload wrote on the row take back what they held before. False on a
    // failed write.
    bool keepStamp(qint64 sync_id, const QString &table, qint64 id, qint64 device_id, qint64 user_id);
    // A change of stored row `target` of a shipment, transfer, request or
    // stock check:
    // the columns of a state the row has passed keep the stored state, and
    // `modified` stays when the change is no later step or is older.
    void keepPassedState(const QString &table, qint64 target, const QStringList &names, QVariantList *values);
    bool sameRow(const QString &table, qint64 id, const QJsonObject &row);
    // Whether the sender had heard of stock check `check` as it stands: a
    // download it took (its last synchronisation, `lastsync` for a sender
    // without a device) came after the check last changed, or its own write
    // (upload `sync_id` among them) gave the check its stage since.
    bool heardOfCheck(qint64 check, qint64 device_id, qint64 user_id, const QString &lastsync, qint64 sync_id);
    QString uploadRefusal(const Rights &rights, const QString &table, const QStringList &names,
                          const QVariantList &values, qint64 target);
    // Whether a change of a stored row leaves every column but its location
    // and stamps as stored.
    bool onlyMoves(const QString &table, qint64 target, const QStringList &names, const QVariantList &values);
    QString deviceRowRefusal(qint64 device_id, qint64 localId, qint64 *target) const;
    // The two ends of each row that holds a stock set (both the same location
    // but for shipments and transfer requests).
    QList<QPair<qint64, qint64>> setOwners(qint64 quantity_id);
    qint64 storedInt(const QString &table, const QString &column, qint64 id);
    // The keys changed since a time, as a subquery; inRange: only those
    // with :after < key <= :last.
    QString changedKeys(const QString &table, bool inRange) const;
    QString changedCondition(const QString &table, const QString &since) const;
    QString changedSelect(const QString &table, const QString &columns, const QString &since) const;

    Store &m_store;
    QString m_verifiedName;
    QString m_verifiedPassword;
    qint64 m_verifiedUser = 0;
    QHash<QString, QString> m_keyOwners; // key column name -> table
    QHash<qint64, QList<QPair<qint64, qint64>>> m_setOwners; // stock set -> setOwners(), within one page
    // Statements of the rows of one page, prepared once and run again.
    Statement &prepared(const QString &sql);
    QByteArray m_replyText;
    std::map<QString, std::unique_ptr<Statement>> m_prepared;
    QHash<QString, QHash<qint64, qint64>> m_mapped; // table -> local id -> server id (0: none), within one page
    QHash<qint64, QString> m_downloadSince; // device -> start of the download in hand (sinceFor)
    // The request in hand: its operation time and the last synchronisation
    // it names, and the rows it carried (see recordUnstored).
    QString m_requestTime;
    QString m_requestFrom;
    // Column writes up to this one reached the device uploading now with a
    // download of the same operation.
    qint64 m_writesSeen = 0;
    qint64 m_carriedBy = 0;
    QJsonObject m_carried;
};

// Text helpers shared by the handlers.
qint64 jsonInt(const QJsonValue &value);
QString sinceToPath(const QString &since);
QString sinceFromPath(const QString &digits);

} // namespace devserver
