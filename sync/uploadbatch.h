#pragma once
// One upload of this device's changes, whichever message path carries it
// (the paged requests of RavelSyncController or the single "sync" message):
// - before anything is read, the record holds the uploader as author and
//   the uploader's refused changes are set aside with what depends on them
//   (SetAside::choose); the rest goes, up to the change number of the start;
// - every row a message carries is noted with its change (carry), and its
//   new rows are marked as sent once the message has left (left);
// - a message the server answered with its own refusal stored nothing: its
//   marks are taken back and its rows no longer count as carried (refused);
//   a message the server took, or whose outcome is unknown, counts as sent;
// - the server's deletions after the upload apply only to rows it carried,
//   those of a page's reply only to that page's rows (applies).
// Default connection, main thread.

#include "sync/setaside.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class QNetworkReply;

class UploadBatch
{
public:
    // Starts the upload of `user`'s changes; false, with `error`, when the
    // record cannot take the user as author (a full disk): nothing may go
    // up then, as it would go under the user before. Nor when new rows under
    // keys a download handed out could not move off them (FetchedKeys).
    bool begin(int user, QString *error = nullptr);
    // Forgets the upload (a new operation).
    void clear();

    int uploader() const { return m_uploader; }
    // The highest change the upload takes (0 before begin).
    qint64 ceiling() const { return m_ceiling; }
    // The changes set aside by begin, and the notice that tells of them
    // (empty when none).
    const QList<SetAside::Row> &setAside() const { return m_setAside; }
    QString setAsideNotice() const;
    // Whether a notice is one of setAsideNotice's.
    static bool isSetAsideNotice(const QString &notice);

    // A new message is being made: none of its rows noted yet.
    void startMessage();
    // Row `key` of `table` goes in the message being made, with change `change`.
    void carry(const QString &table, qint64 key, qint64 change);
    // The message has left the device: its new rows keep their keys from now
    // on (LocalChanges::markSending). Once per message.
    bool left(QString *error = nullptr);
    // The whole message went out, or the server answered it: the server may
    // hold what it carried.
    bool onWire(QString *error = nullptr);
    // The message stored nothing: the server answered it with a refusal of
    // its own (`byServer`: of its rows, see refusedByServer), or it reached
    // no server.
    bool refused(bool byServer, QString *error = nullptr);
    // The server answered the message and counted `counted` (table -> rows
    // taken): the rows of each table it counted whole are held there
    // (LocalChanges::markAnswered). Noted now and written by
    // writeAnswered(), once the next request is on its way: until then they
    // stand as rows whose answer never came, as after a kill.
    void answered(const QJsonObject &counted);
    bool writeAnswered(QString *error = nullptr);
    // The rows `keys` of `table` of the message that follows the one in
    // flight, read while the server takes that one, are marked now, out of
    // the next request's way. The next left() keeps the marks of those its
    // message carries and gives the others back, as dropAhead() and clear()
    // do. A kill before that message leaves marks as a message with an
    // unknown outcome does: the rows go again and are known as sent.
    bool markAhead(const QString &table, const QList<qint64> &keys, QString *error = nullptr);
    bool dropAhead(QString *error = nullptr);

    // The server took the carried rows `keys` of `table`: the entries of
    // those not changed again since they were sent go, the others stay
    // (LocalChanges::acknowledgeInserts); the rows are no longer carried.
    // Inside the caller's transaction.
    bool acknowledge(const QString &table, const QSet<qint64> &keys, QString *error = nullptr);
    // The same for every row the upload carried.
    bool acknowledgeAll(QString *error = nullptr);

    // Every row the upload carried: table -> key -> change as sent.
    QHash<QString, QHash<qint64, qint64>> &sent() { return m_sent; }
    const QHash<QString, QHash<qint64, qint64>> &sent() const { return m_sent; }

    // Whether a server deletion of `table` where `column` is `id` applies
    // here: it names a row the upload carried (`messageOnly`: the last
    // message). Rows of interactionproducts go with their interaction.
    bool applies(const QString &table, const QString &column, qint64 id, bool messageOnly) const;

    // The time an upload's message names as its last synchronisation: the
    // download its rows were read after, `download` (its message's time;
    // empty when none came first), once later than `lastSynced`. The server
    // takes what that download brought as seen by the rows. Not while a row
    // changed here as a whole waits: a download holds the server's version
    // of it back, and its columns are judged by the writes since the last
    // synchronisation (`lastSynced` then; also when that cannot be read).
    static QString builtOn(const QString &lastSynced, const QString &download);

    // Whether `body` is a reply of the server's that refuses its request
    // (a whole JSON object whose result is "error").
    static bool isRefusal(const QByteArray &body);
    // Whether the request `reply` answers stored nothing: the server refused
    // it with an answer of its own (`body`), or it reached no server
    // (connection refused, no such host).
    static bool storedNothing(const QNetworkReply *reply, const QByteArray &body);
    // Whether a request that stored nothing was refused for its rows: the
    // server answered with a refusal of its own, not an HTTP failure (4xx,
    // 5xx: the rows go again); nor was it one that reached no server.
    static bool refusedByServer(const QNetworkReply *reply);

private:
    int m_uploader = 0;
    qint64 m_ceiling = 0;
    QList<SetAside::Row> m_setAside;
    QHash<QString, QHash<qint64, qint64>> m_sent;
    QHash<QString, QSet<qint64>> m_message;       // the rows of the last message
    QHash<QString, QList<qint64>> m_leaving;      // ... until it has left
    QHash<QString, QList<qint64>> m_marked;       // ... the new ones its leaving marked
    QHash<QString, QSet<qint64>> m_ahead;         // rows of the next message, marked ahead
    QHash<QString, QList<qint64>> m_aheadMarked;  // ... the new ones that marking marked
    QHash<QString, QSet<qint64>> m_answered;      // rows answered, not yet written so
    mutable QHash<QString, QString> m_keyColumns; // table -> key column, as read
};
