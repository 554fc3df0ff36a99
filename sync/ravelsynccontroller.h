#pragma once
// Carries out one synchronisation operation at a time against the server's
// "syncapi/" interface: a chain of gzip-compressed JSON posts taken one by
// one from a queue, each reply applied to the local database and free to
// queue follow-up requests.

#include "sync/countmovements.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVector>

#include "sync/checkfollow.h"
#include "sync/uploadbatch.h"

#include <functional>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class RavelSyncController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString operation READ operation WRITE setOperation NOTIFY operationChanged)
    Q_PROPERTY(QDateTime operationStarted READ operationStarted WRITE setOperationStarted NOTIFY operationStartedChanged)
    Q_PROPERTY(bool processing READ processing WRITE setProcessing NOTIFY processingChanged)
    Q_PROPERTY(int downloadMessageCurrent READ downloadMessageCurrent WRITE setDownloadMessageCurrent NOTIFY downloadMessageCurrentChanged)
    Q_PROPERTY(int downloadMessageTotal READ downloadMessageTotal WRITE setDownloadMessageTotal NOTIFY downloadMessageTotalChanged)
    Q_PROPERTY(int uploadMessageCurrent READ uploadMessageCurrent WRITE setUploadMessageCurrent NOTIFY uploadMessageCurrentChanged)
    Q_PROPERTY(int uploadMessageTotal READ uploadMessageTotal WRITE setUploadMessageTotal NOTIFY uploadMessageTotalChanged)
    Q_PROPERTY(int rowsPerMessageLimit READ rowsPerMessageLimit WRITE setRowsPerMessageLimit NOTIFY rowsPerMessageLimitChanged)
    Q_PROPERTY(qlonglong bytesReceived READ bytesReceived WRITE setBytesReceived NOTIFY bytesReceivedChanged)
    Q_PROPERTY(qlonglong bytesReceivedTotal READ bytesReceivedTotal WRITE setBytesReceivedTotal NOTIFY bytesReceivedTotalChanged)
    Q_PROPERTY(QString downloadSpeed READ downloadSpeed WRITE setDownloadSpeed NOTIFY downloadSpeedChanged)
    Q_PROPERTY(qlonglong bytesSent READ bytesSent WRITE setBytesSent NOTIFY bytesSentChanged)
    Q_PROPERTY(qlonglong bytesSentTotal READ bytesSentTotal WRITE setBytesSentTotal NOTIFY bytesSentTotalChanged)
    Q_PROPERTY(QString uploadSpeed READ uploadSpeed WRITE setUploadSpeed NOTIFY uploadSpeedChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errormsg READ errormsg WRITE setErrormsg NOTIFY errormsgChanged)
    Q_PROPERTY(int user_id READ user_id WRITE setUser_id NOTIFY user_idChanged)
    Q_PROPERTY(int device_id READ device_id WRITE setDevice_id NOTIFY device_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool displayunit READ displayunit WRITE setDisplayunit NOTIFY displayunitChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    Q_PROPERTY(QString operationStage READ operationStage WRITE setOperationStage NOTIFY operationStageChanged)
    Q_PROPERTY(int primaryid READ primaryid WRITE setPrimaryid NOTIFY primaryidChanged)
    Q_PROPERTY(QString exportemail READ exportemail WRITE setExportemail NOTIFY exportemailChanged)
    Q_PROPERTY(QString exportfilter READ exportfilter WRITE setExportfilter NOTIFY exportfilterChanged)
    // Whether the last operation that ended met no error reply, network
    // error, time-out or refused statement. Set before databaseDownloadComplete.
    Q_PROPERTY(bool lastOperationSucceeded READ lastOperationSucceeded NOTIFY lastOperationSucceededChanged)
    // What the page should know beyond the progress: changes waiting for
    // other users, a download done again. Empty when there is nothing.
    Q_PROPERTY(QString noticemsg READ noticemsg NOTIFY noticemsgChanged)
    // What a sync told the user that stays until they dismiss it (an action
    // done first on another device, a check taken further), oldest first.
    Q_PROPERTY(QStringList notices READ notices NOTIFY noticesChanged)
    // The logged-in user's changes that their rights refuse, set aside by
    // the last upload: one map per row with "table", "key" and "reason".
    Q_PROPERTY(QVariantList setaside READ setaside NOTIFY setasideChanged)

public:
    explicit RavelSyncController(QObject *parent = nullptr);
    ~RavelSyncController() override;

    QString operation() const { return m_operation; }
    QDateTime operationStarted() const { return m_operationStarted; }
    bool processing() const { return m_processing; }
    int downloadMessageCurrent() const { return m_downloadMessageCurrent; }
    int downloadMessageTotal() const { return m_downloadMessageTotal; }
    int uploadMessageCurrent() const { return m_uploadMessageCurrent; }
    int uploadMessageTotal() const { return m_uploadMessageTotal; }
    int rowsPerMessageLimit() const { return m_rowsPerMessageLimit; }
    qlonglong bytesReceived() const { return m_bytesReceived; }
    qlonglong bytesReceivedTotal() const { return m_bytesReceivedTotal; }
    QString downloadSpeed() const { return m_downloadSpeed; }
    qlonglong bytesSent() const { return m_bytesSent; }
    qlonglong bytesSentTotal() const { return m_bytesSentTotal; }
    QString uploadSpeed() const { return m_uploadSpeed; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString errormsg() const { return m_errormsg; }
    int user_id() const { return m_user_id; }
    int device_id() const { return m_device_id; }
    int location_id() const { return m_location_id; }
    bool displayunit() const { return m_displayunit; }
    QString processingmessage() const { return m_processingmessage; }
    QString operationStage() const { return m_operationStage; }
    int primaryid() const { return m_primaryid; }
    QString exportemail() const { return m_exportemail; }
    QString exportfilter() const { return m_exportfilter; }
    bool lastOperationSucceeded() const { return m_lastOperationSucceeded; }
    QString noticemsg() const { return m_noticemsg; }
    QStringList notices() const { return m_notices; }
    // Adds `text` to the notices (once: a text already waiting stays as it is).
    Q_INVOKABLE void postNotice(const QString &text);
    // The user has seen notice `index`, or all of them (-1).
    Q_INVOKABLE void dismissNotice(int index = -1);
    QVariantList setaside() const { return m_setaside; }
    // Reads the user's changes set aside again (after the rows moved).
    void reloadSetaside();
    // The single-message path's upload `batch` set changes aside: the
    // report, the notice and setasideReported follow as after an operation.
    // `also` (when given) follows the notice.
    void reportSetAside(const UploadBatch &batch, const QString &also = QString());

    Q_INVOKABLE QJsonObject getSchema();

    // Whether the local database holds changes the server has not
    // acknowledged, whoever made them.
    Q_INVOKABLE bool hasUnsentRows();
    // Unsent changes the logged-in user uploads, and those that wait for
    // other users (-1 when unreadable).
    Q_INVOKABLE int unsentCount();
    Q_INVOKABLE int othersUnsentCount();

    // Gives up a change set aside for the logged-in user: the row returns
    // to the server's version (a row the server never had is deleted).
    // Empty on success, else why not; refused while an operation runs.
    Q_INVOKABLE QString giveUp(const QString &table, qlonglong key);

    // Whether a clean copy began and did not finish: the database is not
    // ready, nothing uploads from it and the next login copies again.
    static bool copyPending();
    // Whether the local database knows `device` and `location`; moves the
    // device's row to `location` under `user` when the user may reach it.
    // `title`, when not null, is the name the user gave this device: the row
    // takes it with the location. A user who may not reach `location` does
    // not move the device: false, and `held` gets the row's location.
    static bool checkDevice(int location, int device, int user, const QString &title = QString(), int *held = nullptr);
    // Whether the last operation left out server rows that hold unsent
    // changes here: the synchronisation time must not pass them.
    bool rowsHeldBack() const { return m_rowsHeldBack; }
    // Marks the database as being copied (from before the wipe) or ready,
    // on the disk before it returns (any thread). False, with `error`, when
    // the settings file could not be written.
    static bool setCopyPending(bool pending, QString *error = nullptr);
    // The mark of a copy that begins, for SyncDatabase::copySchemaInBackground.
    static bool markCopyPending(QString *error);
    // A damaged database was set aside as `path` and a new one started: the
    // next login copies the server's database and says where the old one
    // went. Ready again (setCopyPending(false)) forgets the path.
    static void setDamagedKept(const QString &path);
    static QString damagedKept();
    // The ids of a success reply, for both message paths. A user id must be
    // a whole number from 1 up; a device id one from 0 up, 0 or absent only
    // while the device has none (`known` 0). A reply inside a sync
    // (`inSync`) must name `known`; a login or a fresh copy may give the
    // device a new id.
    enum class IdFault { None, User, Device, OtherDevice };
    static IdFault readReplyIds(const QJsonObject &reply, int known, bool inSync, int *user, int *device);
    // Whether a login reply asks for a fresh copy, for both message paths:
    // its `nextstep` is not "sync" (the server found the database unlike its
    // own), or, naming none, `unnamed`.
    static bool loginAsksForCopy(const QJsonObject &reply, bool unnamed);
    // The unsent scans (and, of a check deleted there, the discrepancy rows)
    // of stock checks the server holds past the scan's stage go back to the
    // server's versions, and the check with them, as does a completion made
    // here of a check another device completed meanwhile. *given: some did,
    // *checks gains them. Before an upload reads its rows, after its download.
    static bool giveUpStaleScans(bool *given, QString *error = nullptr, QList<qint64> *checks = nullptr);
    // A completion made here whose entry the server refused, the check
    // taken further there: it goes back to the server's, what moved here
    // since stays on top.
    static bool giveUpRefusedCompletion(qint64 check, QString *error);
    // A completion made here whose copy onto the location never went up, of
    // a check the server has copied already (its history entry of the
    // check came down): the copy made here goes back to the server's, what
    // moved here since stays on top. Before an upload reads its rows, after
    // its download, on both message paths. *given: the checks given up.
    static bool giveUpCopiedCompletions(QString *error = nullptr, QVector<qint64> *given = nullptr);
    // Unsent reasons or an unsent delete of a check with no note of the
    // stage they were made at (an earlier build's, or a writer's that notes
    // none) are noted at the stage held here: the server's as this device
    // last had it. Before anything downloads.
    static void noteUnnotedChecks();
    // What the user is told when that happened to `checks` (named by their
    // numbers), and whether `text` begins as such a notice.
    static QString checkTakenFurtherNotice(QList<qint64> checks = {});
    static bool isCheckTakenFurtherNotice(const QString &text);
    // A new attempt that is no step of a check: a notice of a check taken
    // further that an earlier operation showed goes.
    void dropCheckTakenFurtherNotice();
    // What the user is told when a completion sent from here landed after
    // another device's of the same check.
    static QString checkCompletedFirstNotice();

    // Longest wait for any sign of life from the server on one request
    // before it counts as a network error (milliseconds).
    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int msecs) { m_requestTimeout = qMax(1, msecs); }
    // Longest any one request may take in all, however steadily its answer
    // trickles in (milliseconds): time for a page far larger than any the
    // server sends, at 50 kB/s.
    int requestDeadline() const { return m_requestDeadline; }
    void setRequestDeadline(int msecs) { m_requestDeadline = qMax(1, msecs); }

    // Milliseconds until the clock's second is no longer `lastSynced` (0:
    // it is not). An operation that sends new rows takes a second other
    // than the last synchronisation it names: the server knows the device
    // heard an upload confirmed by its last synchronisation reaching that
    // upload's operation, which a second shared with the one before cannot show.
    static int msUntilSecondAfter(const QString &lastSynced);

    // The server tells the requests of one operation by the second it
    // started in ("thissyncdate"): a request of a later operation in the
    // second of one that may have opened an upload would count as that
    // upload's follow-up, as if its answer had been heard, and a row it
    // carried, sent again, would be stored twice. So no operation of this
    // device, on either path, starts in the second of the last one that
    // may have opened an upload; `started` notes such an operation's second
    // for the device `device` (its id, 0 when it has none).
    static void noteUploadSecond(int device, const QDateTime &started);
    // Milliseconds until an operation of `device` may start (0: now): after
    // the second of its last one that may have opened an upload.
    static int msUntilAfterUploadSecond(int device);

    // Upload pages the server may leave unconfirmed in a row before the
    // upload gives up with an error.
    static constexpr int maxUnconfirmedPages = 3;


signals:
    void databaseDownloadComplete();
    void syncDownloadComplete();
    void emailSent();
    void emailFailed();
    void operationComplete(QString operation);
    void operationChanged(QString operation);
    void processingChanged(bool processing);

    void bytesReceivedChanged(qlonglong bytesReceived);
    void bytesReceivedTotalChanged(qlonglong bytesReceivedTotal);
    void downloadSpeedChanged(QString downloadSpeed);
    void bytesSentChanged(qlonglong bytesSent);
    void bytesSentTotalChanged(qlonglong bytesSentTotal);
    void uploadSpeedChanged(QString uploadSpeed);
    void downloadMessageCurrentChanged(int downloadMessageCurrent);
    void downloadMessageTotalChanged(int downloadMessageTotal);
    void uploadMessageCurrentChanged(int uploadMessageCurrent);
    void uploadMessageTotalChanged(int uploadMessageTotal);
    void usernameChanged(QString username);
    void passwordChanged(QString password);
    void errormsgChanged(QString errormsg);
    void user_idChanged(int user_id);
    void device_idChanged(int device_id);
    void location_idChanged(int location_id);
    void processingmessageChanged(QString processingmessage);
    void operationStartedChanged(QDateTime operationStarted);
    void rowsPerMessageLimitChanged(int rowsPerMessageLimit);
    void operationStageChanged(QString operationStage);
    void primaryidChanged(int primaryid);
    void exportemailChanged(QString exportemail);
    void exportfilterChanged(QString exportfilter);
    void displayunitChanged(bool displayunit);
    void lastOperationSucceededChanged(bool lastOperationSucceeded);
    void noticemsgChanged(QString noticemsg);
    void noticesChanged();
    void setasideChanged();
    // An operation ended with changes set aside that the user has not been
    // told of yet.
    void setasideReported();
    // A clean copy is about to replace a database holding unsent rows; the
    // old database was kept at `path`.
    void databaseKept(const QString &path);

public slots:
    void performOperation(const QString &operation, int primaryid);
    void performOperation(const QString &operation);
    void downloadFinished();
    void replyReceived(QNetworkReply *reply);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesSentTotal);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesReceivedTotal);
    void processProgress(qlonglong bytes, qlonglong bytesTotal, bool upload);
    void startNextDownload();
    void singleshotNextDownload();
    void downloadfinishedNextDownload();
    bool validateDevice();

    void setOperation(const QString &value);
    void setOperationStarted(const QDateTime &value);
    void setProcessing(bool value);
    void setDownloadMessageCurrent(int value);
    void setDownloadMessageTotal(int value);
    void setUploadMessageCurrent(int value);
    void setUploadMessageTotal(int value);
    void setRowsPerMessageLimit(int value);
    void setBytesReceived(qlonglong value);
    void setBytesReceivedTotal(qlonglong value);
    void setDownloadSpeed(const QString &value);
    void setBytesSent(qlonglong value);
    void setBytesSentTotal(qlonglong value);
    void setUploadSpeed(const QString &value);
    void setUsername(const QString &value);
    void setPassword(const QString &value);
    void setErrormsg(const QString &value);
    void setUser_id(int value);
    void setDevice_id(int value);
    void setLocation_id(int value);
    void setDisplayunit(bool value);
    void setProcessingmessage(const QString &value);
    void setOperationStage(const QString &value);
    void setPrimaryid(int value);
    void setExportemail(const QString &value);
    void setExportfilter(const QString &value);

private:
    struct Pending
    {
        int sent = 0;
        int total = 0;
    };

    void append(const QUrl &url);
    void append(const QVector<QUrl> &urls);
    QUrl serverUrl(const QString &path) const;
    void endOperation();
    void endSettledOperation();
    void fail(const QString &message);
    // fail() without a text: what the user is told waits (m_heldRefusal).
    void halt();
    static bool isGetsync(const QUrl &url);
    void requestTimedOut();

    // Request building.
    QJsonObject commonKeys() const;
    void addRowCount(QJsonObject &message);
    void addUploadPage(QJsonObject &message, const QUrl &url);
    void addDiscrepancyPage(QJsonObject &message, const QUrl &url);
    QJsonObject changedRows(bool taken);
    QJsonArray selectRows(const QString &sql, const QVariantList &values, bool *ok);
    int discrepancyPageSize() const;
    int uploadPageSize() const;

    // Reply handling.
    void queuePages(const QJsonArray &dbrequests);
    bool processSchema(const QJsonObject &reply);
    // `rows`: the reply's "dbdata" statements when read from its text already.
    bool processData(const QJsonObject &reply, const QVector<QByteArray> *rows = nullptr);
    bool processSyncStart(const QJsonObject &reply);
    bool processSyncData(const QJsonObject &reply, const QVector<QByteArray> *rows = nullptr);
    bool processLogin(const QJsonObject &reply);
    bool processSyncUpload(const QJsonObject &reply);
    bool processStockUpdate(const QJsonObject &reply);
    bool processSyncComplete(const QJsonObject &reply);
    bool uploadAccounting(const QJsonObject &reply);
    bool allowAnotherPage(const QString &what);
    struct DeleteEntry
    {
        QString table;
        QString column;
        qint64 id;
    };
    QList<DeleteEntry> deletionList(const QJsonObject &reply, const char *prefix) const;
    bool applyServerDeletions(const QList<DeleteEntry> &named, bool pageOnly, int *applying = nullptr);
    bool holdRows(const QHash<QString, QSet<qint64>> &keys, QString *error);
    void restoreHeldRows();
    void abandonWaitingStart();
    void noteOnWire();
    void writeAnswered();
    QString uploadBuiltOn(const QString &operation) const;
    void namesBuiltOn(QJsonObject &message) const;
    void takeBackRefused(bool byServer);
    // The stock check a stock-count operation works on, known by its
    // location, area, creation and creator: when its row moves to another
    // key (a clash, the server storing it under another), the operation's
    // steps and primaryid follow it.
    void noteCheck(int primaryid);
    void followCheck();
    QUrl followedCheckUrl(const QUrl &url);
    bool checkGoesUpNew() const;
    // Whether the operation's check is, as held here, past the stages the
    // operation works in; its stale scan then gives way to the server's.
    // Before a discrepancy operation's first page (or a delete's step),
    // after its download: reasons and deletes of a check the server took
    // further go back to the server's (the user is told); whether the
    // operation's check still has reasons to send.
    bool discrepanciesStillDue();
    // Whether check `check` has unsent reasons or an unsent delete made at
    // a stage noted here: its operation's download comes first.
    static bool changedAtNotedStage(int check);
    // Whether the operation's check reads deleted here (or is not here).
    bool checkDeletedHere() const;
    bool checkPassedHere() const;
    bool completedFromHere() const;
    // The checks of m_ownCopySteps as the upload carried them, its completion's answer lost.
    void noteCompletionAnswersLost();
    // Whether the server held the operation's check completed (stage 8, its
    // count on the location) when this device last heard of it.
    bool completedOnServer() const;
    void noteCopyAsked();
    // Before a copy step (`url`) of a completion made here goes: the check
    // noted as seen completed, this device's step being what completes it
    // on the server. After an answer that refuses it: the note as before.
    bool noteOwnCompletionStep(const QUrl &url, QString *error);
    bool ownCompletionStepRefused(QString *error);
    // A copy step an upload asked for a completion made here, refused for
    // another reason than a check taken further: the refusal waits for the
    // download that follows (settleRefusedOwnCopies). False when the reply
    // is no such step's.
    bool holdOwnCopyRefusal(const QString &text);
    // Of the refused copy steps held: a check the download shows deleted
    // on the server gives up the completion made here (the count is the
    // server's, what moved here since on top) and the user hears that it
    // was deleted; any other refusal is told as it came.
    void settleRefusedOwnCopies();
    bool putBackAfterCopy(bool mayUpload);
    void takeCheckAsServerHolds();
    // The completions of checks the server holds whose count was applied
    // here and whose finish never ran, their entry not sent: their copy is
    // noted as this device's own (a check made here no other device knows).
    void noteAppliedCompletions();
    void takeOperationsCheck();
    void requestDeadlinePassed();

    // Local changes made while an operation runs. A row changed after the
    // upload read it is neither deleted nor overwritten by the server's
    // copies; it stays changed and the next upload sends it.
    QJsonArray unsentRows(const QString &table, qint64 after, int limit, bool taken, bool *ok);
    // The same rows, taken, as the indented JSON text of their array.
    struct PageRead;
    PageRead readPage(const QString &table, qint64 after, int limit) const;
    static void readPageRows(PageRead *page);
    QByteArray pageText(const QString &table, qint64 after, int limit, bool *ok);
    void readNextPage();
    QJsonObject messageBase() const;
    static QByteArray messageText(const QJsonObject &message, const QString &table, const QByteArray &rows);
    QJsonArray withInteractionProducts(QJsonArray rows, bool *ok);
    bool deleteAcknowledged(const QHash<QString, QSet<qint64>> &keys, QString *error);
    bool inWriteTransaction(const std::function<bool(QString *error)> &work, QString *error);
    void setNoticemsg(const QString &value);
    void refuseOperation(const QString &message);
    // Sets aside the uploader's refused changes before their rows are read;
    // the notice that tells of them (empty when none).
    QString setAsideRefused();
    void noticeUpload(const QStringList &parts);
    bool setAsideUntold();

    QString m_operation;
    QDateTime m_operationStarted;
    bool m_processing = false;
    int m_downloadMessageCurrent = 0;
    int m_downloadMessageTotal = 0;
    int m_uploadMessageCurrent = 0;
    int m_uploadMessageTotal = 0;
    int m_rowsPerMessageLimit = 500;
    qlonglong m_bytesReceived = 0;
    qlonglong m_bytesReceivedTotal = 0;
    QString m_downloadSpeed;
    qlonglong m_bytesSent = 0;
    qlonglong m_bytesSentTotal = 0;
    QString m_uploadSpeed;
    QString m_username;
    QString m_password;
    QString m_errormsg;
    int m_user_id = 0;
    int m_device_id = 0;
    int m_location_id = 0;
    bool m_displayunit = false;
    QString m_processingmessage;
    QString m_operationStage;
    int m_primaryid = 0;
    CheckFollow m_check; // the operation's stock check, empty when none
    QList<QUrl> m_stepsAfterDownload; // a new check's steps, after the pages of its copy
    bool m_checkTakenFurther = false;  // another device took the check past this operation's stages
    QList<qint64> m_furtherChecks; // the checks this operation found taken further
    bool m_discrepancyStaleDue = false; // a discrepancy page or delete waits for the download's stage of its check
    bool m_deleteGivenUp = false;       // the delete of the operation's check went back to the server's check
    bool m_checkStepRefused = false;   // the server refused a step of the check
    bool m_ownCompletionRefused = false; // the refused step was a completion the server may hold from here
    QString m_heldRefusal; // its refusal, told only if the download does not show it done from here
    QSet<qint64> m_ownCopySteps; // checks completed here whose copy an upload asked for (their finish never ran)
    QSet<qint64> m_refusedOwnCopies; // their copy steps refused, judged by the download after them
    // The running upload leaves out what waits for an own copy's step
    // (CountMovements::ownCopyHolds), and asked such a step.
    bool m_ownCopiesWait = false;
    bool m_heldCopyAsked = false;
    bool m_discrepancyPageRefused = false; // the server refused a discrepancy page of the check
    // The operation asked the server to copy its check's confirmed set over
    // the location; whether the check's count had reached it here then.
    bool m_copyAsked = false;
    bool m_checkAppliedBefore = false;
    // The stage noted of the check whose completion made here this
    // operation's copy step asks the server for, before the step (-1: none
    // raised); an answer that refuses the step puts it back.
    int m_seenBeforeStep = -1;
    // The checks whose copy step this device had asked for before this
    // operation asked again (ravel_localstepasked): the completed stage the
    // server shows may be of that asking.
    QSet<qint64> m_askedBefore;
    qint64 m_stepAsked = 0; // the check whose copy step is out now
    bool m_putBackUpload = false; // the upload of what went on top of the copy
    // The new rows the operation's upload carried, by table and key, with
    // their creation stamps: the put-back, in the same operation, leaves out
    // rows under those keys (LocalChanges::holdSentKeys).
    QHash<QString, QHash<qint64, QString>> m_sentNew;
    // The products whose discrepancy rows a page of this operation carried.
    QSet<qint64> m_discrepancyProductsSent;
    // The check of the last page, and the first row of its last product.
    qint64 m_discrepancyPageCheck = 0;
    qint64 m_discrepancyPageAfter = 0;
    QString m_exportemail;
    QString m_exportfilter;
    bool m_lastOperationSucceeded = false;

    QList<QUrl> m_downloadQueue;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_replyUrl;
    QElapsedTimer m_requestClock;
    QTimer *m_timeout = nullptr;
    int m_requestTimeout = 120000;
    bool m_timedOut = false;
    QTimer *m_deadline = nullptr;
    int m_requestDeadline = 600000;
    enum class Cut { None, Deadline, TooLarge } m_cut = Cut::None; // why the reply in flight was ended here
    // Rows deleted for the server's copies, kept until the operation ends:
    // those whose copies never came are put back when it fails.
    // Rows deleted for the server's copies are kept, until the operation
    // ends, in temporary tables of the database connection: copied there by
    // the database itself, however many a completion names.
    struct HeldRows
    {
        QString store;            // the temporary table that keeps them
        QStringList columns;      // the table's, in order
        QSet<qint64> named;       // keys the server's deletion list named (may come back under new keys)
        QSet<qint64> gone;        // keys the server deleted since: never put back
    };
    QHash<QString, HeldRows> m_heldRows;          // table -> rows
    HeldRows m_heldInteractionProducts;           // the products of the interactions kept
    QSet<QString> m_tablesArrived; // tables a page wrote since rows were held
    bool m_holdingNamed = false;
    bool m_singleShotPending = false;
    bool m_firstRequestWaits = false; // the operation starts once the second of the last sync has passed
    quint64 m_waitId = 0;             // the wait for that second, until given up
    quint64 m_operationEpoch = 0;     // the session the operation began in
    QHash<QString, Pending> m_pendingdata;
    QStringList m_synctables;
    int m_sync_id = 0;

    // State of the running operation.
    bool m_failed = false;          // an error reply, network error or refused statement
    bool m_answerLost = false;      // a request's answer never arrived whole: the server's state is unknown
    bool m_rowsCounted = false;     // the upload counted every changed row
    bool m_uploadComplete = false;  // ... and the server confirmed all of them
    bool m_lastRequestWasPage = false;
    int m_unconfirmedPages = 0;
    bool m_uploadedRowsDeleted = false; // rows the server took were deleted here at its word
    bool m_getsyncSent = false;         // the download of the server's copies has been asked for
    int m_pagesAhead = 0;               // pages of the download asked for not yet applied (FetchedKeys)
    UploadBatch m_upload; // the rows the upload carries, and what became of its messages
    qint64 m_uploadCeiling = 0;                        // the upload takes changes up to this number
    QHash<QString, qint64> m_pageCursor;               // table -> last key the server confirmed
    // The rows of the page being sent, as text: written into the message as
    // they are, without a document of their own.
    QString m_pageTable;
    QByteArray m_pageText;
    QHash<QString, qint64> m_pageLastKey;              // table -> last key of the page in flight
    // A page of plain rows read from the database: its text, and the keys
    // and change numbers of its rows.
    struct PageRead
    {
        QString table;
        qint64 after = 0;
        int limit = 0;
        int uploader = 0;
        qint64 ceiling = 0;
        bool ownCopiesWait = false; // leaving out what waits for an own copy's step
        QByteArray text;
        QHash<qint64, qint64> sent; // key -> change number
        qint64 lastKey = 0;
        int rows = 0;
        bool ok = true;
    };
    // The page that follows the one in flight, read while the server takes
    // that one: what to read (text null) until it is read.
    PageRead m_nextPage;
    bool m_nextPageDue = false; // to be read once the page in flight is sent
    // The message that would carry the next page, and its gzip form, made
    // with it: sent as is when the message comes out the same.
    QByteArray m_nextJson;
    QByteArray m_nextBody;
    int m_uploader = 0;                                // the user whose changes the upload carries
    QUrl m_uploadAfterDownload; // the upload's first request, sent once the server's rows are in
    bool m_operationDownloaded = false; // a download of this operation came (its pages go before what follows)
    QString m_uploadBuiltOn;            // what the upload's pages name as their last synchronisation
    QString m_noticemsg;
    QString m_onceNotice; // what the last operation took back, as told
    QStringList m_notices;
    QVariantList m_setaside;
    QSet<QString> m_setasideTold; // "user|table|key" of the rows reported

    // Clean copy after a login: this device's unsent rows go up first.
    int m_loginDeviceId = 0;        // the device id the login carried
    bool m_copyAfterUpload = false; // the running upload is followed by a clean copy
    bool m_schemaCopied = false;    // this operation wiped the database for a clean copy
    bool m_rowsHeldBack = false;    // the last operation skipped server rows with unsent changes
};
