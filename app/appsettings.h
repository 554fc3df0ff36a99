/*
 * Keeps account, device, synchronisation, report and update state in one object whose properties
 * QML binds to, and declares the operations that change it. A posted message goes out through
 * dispatchMessage or waits in one of two queues; its answer enters at replyReceived, goes to
 * replyRead once the body is read, and replyApplied does what follows its task. A full copy of the
 * data takes the longer way through processCleanCopy, whose callback may come later. Work is tied
 * to a session epoch, so that a reply arriving after a logout cannot reopen the session. Outcomes
 * reach the pages as signals.
 */
#pragma once
// The one settings and session object, published to QML as `appsettings`.

#include <QDateTime>
#include <QElapsedTimer>
#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

// Named here without their headers, because this class uses them only through pointers and
// references. A source file that calls their members has to include the real headers itself.
class QAbstractItemModel;
class QFile;
class QNetworkAccessManager;
class QNetworkConfigurationManager;
class QNetworkReply;
class SettingsStore;
struct SingleReply;
class FramesDataSettings;
class ProductListSettings;
class RavelSyncController;
class UserPermissions;

// Being a QQuickItem, the object belongs to the interface thread. Work done on another thread,
// such as building the indexes of a clean copy, has to hand its outcome back there before fields
// are touched or signals reach bindings.
class AppSettings : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errormsg READ errormsg WRITE setErrormsg NOTIFY errormsgChanged)
    Q_PROPERTY(QString successmsg READ successmsg WRITE setSuccessmsg NOTIFY successmsgChanged)
    Q_PROPERTY(bool rememberme READ rememberme WRITE setRememberme NOTIFY remembermeChanged)
    Q_PROPERTY(int user_id READ user_id WRITE setUser_id NOTIFY user_idChanged)
    Q_PROPERTY(QString lastSynced READ lastSynced NOTIFY lastSyncedChanged)
    Q_PROPERTY(int device_id READ device_id WRITE setDevice_id NOTIFY device_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString location_title READ location_title WRITE setLocation_title NOTIFY location_titleChanged)
    Q_PROPERTY(QString device_title READ device_title WRITE setDevice_title NOTIFY device_titleChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn WRITE setLoggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(QString fullname READ fullname WRITE setFullname NOTIFY fullnameChanged)
    Q_PROPERTY(QString client READ client WRITE setClient NOTIFY clientChanged)
    Q_PROPERTY(bool startindisplaymode READ startindisplaymode WRITE setStartindisplaymode NOTIFY startindisplaymodeChanged)
    Q_PROPERTY(bool startedindisplaymode READ startedindisplaymode WRITE setStartedindisplaymode NOTIFY startedindisplaymodeChanged)
    Q_PROPERTY(bool isWaiting READ isWaiting WRITE setIsWaiting NOTIFY isWaitingChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing WRITE setIsSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString ravelurl READ ravelurl WRITE setRavelurl NOTIFY ravelurlChanged)
    Q_PROPERTY(QString readertype READ readertype WRITE setReadertype NOTIFY readertypeChanged)
    Q_PROPERTY(int template_product_id READ template_product_id WRITE setTemplate_product_id NOTIFY template_product_idChanged)
    Q_PROPERTY(bool offlineMode READ offlineMode WRITE setOfflineMode NOTIFY offlineModeChanged)
    Q_PROPERTY(int reportlocation1 READ reportlocation1 WRITE setReportlocation1 NOTIFY reportlocation1Changed)
    Q_PROPERTY(int reportlocation2 READ reportlocation2 WRITE setReportlocation2 NOTIFY reportlocation2Changed)
    Q_PROPERTY(QDateTime reportstart READ reportstart WRITE setReportstart NOTIFY reportstartChanged)
    Q_PROPERTY(QDateTime reportend READ reportend WRITE setReportend NOTIFY reportendChanged)
    Q_PROPERTY(bool isOnline READ isOnline WRITE setIsOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(QString currentversion READ currentversion WRITE setCurrentversion NOTIFY currentversionChanged)
    Q_PROPERTY(QString latestversion READ latestversion WRITE setLatestversion NOTIFY latestversionChanged)
    Q_PROPERTY(QString updateurl READ updateurl WRITE setUpdateurl NOTIFY updateurlChanged)
    Q_PROPERTY(QString updatestatus READ updatestatus WRITE setUpdatestatus NOTIFY updatestatusChanged)
    Q_PROPERTY(QString updatechangelog READ updatechangelog WRITE setUpdatechangelog NOTIFY updatechangelogChanged)
    Q_PROPERTY(qlonglong bytesReceived READ bytesReceived WRITE setBytesReceived NOTIFY bytesReceivedChanged)
    Q_PROPERTY(qlonglong bytesReceivedTotal READ bytesReceivedTotal WRITE setBytesReceivedTotal NOTIFY bytesReceivedTotalChanged)
    Q_PROPERTY(QString downloadSpeed READ downloadSpeed WRITE setDownloadSpeed NOTIFY downloadSpeedChanged)
    Q_PROPERTY(bool updateReady READ updateReady WRITE setUpdateReady NOTIFY updateReadyChanged)
    Q_PROPERTY(QString salesmode READ salesmode WRITE setSalesmode NOTIFY salesmodeChanged)
    Q_PROPERTY(QString pouser READ pouser WRITE setPouser NOTIFY pouserChanged)
    Q_PROPERTY(QString popass READ popass WRITE setPopass NOTIFY popassChanged)
    Q_PROPERTY(QString posection READ posection WRITE setPosection NOTIFY posectionChanged)
    Q_PROPERTY(QString polevel READ polevel WRITE setPolevel NOTIFY polevelChanged)
    Q_PROPERTY(UserPermissions* permissions READ permissions WRITE setPermissions NOTIFY permissionsChanged)
    Q_PROPERTY(FramesDataSettings* framesdata READ framesdata WRITE setFramesdata NOTIFY framesdataChanged)
    Q_PROPERTY(bool showmasterproducts READ showmasterproducts WRITE setShowmasterproducts NOTIFY showmasterproductsChanged)
    Q_PROPERTY(ProductListSettings* productlistsettings READ productlistsettings CONSTANT)
    Q_PROPERTY(bool warehousemode READ warehousemode WRITE setWarehousemode NOTIFY warehousemodeChanged)
    Q_PROPERTY(bool multipartsync READ multipartsync WRITE setMultipartsync NOTIFY multipartsyncChanged)
    Q_PROPERTY(bool planogramwarehousemode READ planogramwarehousemode WRITE setPlanogramwarehousemode NOTIFY planogramwarehousemodeChanged)
    Q_PROPERTY(bool debugmode READ debugmode WRITE setDebugmode NOTIFY debugmodeChanged)
    Q_PROPERTY(bool planogramfromsales READ planogramfromsales WRITE setPlanogramfromsales NOTIFY planogramfromsalesChanged)
    Q_PROPERTY(bool planogramfromshipments READ planogramfromshipments WRITE setPlanogramfromshipments NOTIFY planogramfromshipmentsChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)
    Q_PROPERTY(RavelSyncController* synccontroller READ synccontroller CONSTANT)
    Q_PROPERTY(QStringList tabletotals READ tabletotals WRITE setTabletotals NOTIFY tabletotalsChanged)
    Q_PROPERTY(bool autoSyncOnHome READ autoSyncOnHome WRITE setAutoSyncOnHome NOTIFY autoSyncOnHomeChanged)
    Q_PROPERTY(qlonglong autoSyncTimer READ autoSyncTimer WRITE setAutoSyncTimer NOTIFY autoSyncTimerChanged)
    Q_PROPERTY(bool autoSyncOnDisplay READ autoSyncOnDisplay WRITE setAutoSyncOnDisplay NOTIFY autoSyncOnDisplayChanged)
    Q_PROPERTY(qlonglong autoSyncOnDisplayTimer READ autoSyncOnDisplayTimer WRITE setAutoSyncOnDisplayTimer NOTIFY autoSyncOnDisplayTimerChanged)
    Q_PROPERTY(bool displayunit READ displayunit WRITE setDisplayunit NOTIFY displayunitChanged)

public:
    // The parent item is also the QObject parent, so a non-null `parent` destroys this object with
    // itself. With the default null, whoever creates the object has to delete it.
    explicit AppSettings(QQuickItem *parent = nullptr);
    ~AppSettings() override;

    // The 42 synchronised tables, in upload order.
    static const QStringList &syncTables();

    QString username() const;
    QString password() const;
    QString errormsg() const;
    QString successmsg() const;
    bool rememberme() const;
    // user_id, lastSynced, device_id, location_id and offlineMode have no field in this class,
    // unlike the other properties. Their accessors take the value from elsewhere, so do not look
    // for an m_ member to change.
    int user_id() const;
    // Read-only for QML: the property has no WRITE and there is no public setter. The class moves
    // the value through the private setLastSyncedValue, so a page cannot shift the point a
    // synchronisation counts from.
    QString lastSynced() const;
    int device_id() const;
    int location_id() const;
    QString location_title() const;
    // Backed by m_device_title, which is a different thing from the name in the device's database
    // row. Use deviceRowTitle() when the row's name is wanted; the two can differ.
    QString device_title() const;
    bool loggedIn() const;
    QString fullname() const;
    QString client() const;
    bool startindisplaymode() const;
    // Differs from startindisplaymode by two letters, and both are bool, so swapping them compiles
    // without a warning. Check which of the two a call means.
    bool startedindisplaymode() const;
    bool isWaiting() const;
    bool isSyncing() const;
    QString ravelurl() const;
    QString readertype() const;
    // Not a plain read: although const, it may choose a product and keep it in the mutable field
    // when that holds 0. Calling it early, even from a binding or a log line, can therefore settle
    // the value.
    int template_product_id() const;
    bool offlineMode() const;
    int reportlocation1() const;
    int reportlocation2() const;
    // Without a date set the value is an invalid QDateTime, which is different from an early date.
    // Test isValid() before using either end of the range in a comparison or a query.
    QDateTime reportstart() const;
    QDateTime reportend() const;
    bool isOnline() const;
    QString currentversion() const;
    QString latestversion() const;
    QString updateurl() const;
    QString updatestatus() const;
    QString updatechangelog() const;
    // The counters are 64 bits wide because an int stops at 2,147,483,647: a 3 GiB transfer is
    // 3,221,225,472 bytes and would not fit. QML reads them as doubles, which stay exact up to
    // 9,007,199,254,740,992.
    qlonglong bytesReceived() const;
    qlonglong bytesReceivedTotal() const;
    QString downloadSpeed() const;
    bool updateReady() const;
    QString salesmode() const;
    QString pouser() const;
    QString popass() const;
    QString posection() const;
    QString polevel() const;
    // The change signal tells bindings that another object was assigned. A change inside the same
    // object is announced by that object's own signals, so a page bound to one of its values
    // depends on those.
    UserPermissions* permissions() const;
    FramesDataSettings* framesdata() const;
    bool showmasterproducts() const;
    ProductListSettings* productlistsettings() const;
    bool warehousemode() const;
    bool multipartsync() const;
    bool planogramwarehousemode() const;
    bool debugmode() const;
    bool planogramfromsales() const;
    bool planogramfromshipments() const;
    QString processingmessage() const;
    RavelSyncController* synccontroller() const;
    QStringList tabletotals() const;
    bool autoSyncOnHome() const;
    qlonglong autoSyncTimer() const;
    bool autoSyncOnDisplay() const;
    qlonglong autoSyncOnDisplayTimer() const;
    bool displayunit() const;

    void loadSettings();
    // Pages call it after they change the preview product.
    Q_INVOKABLE bool saveSettings();
    bool validateDevice();
    // This device's name as its row holds it (or as saved for the row).
    Q_INVOKABLE QString deviceRowTitle() const;
    bool updateApiToken();

    // Replies of the single-message path.
    bool processSync(const QJsonObject &reply);
    // `then` hears whether the copy was applied: at once, or once its
    // indexes, built off the interface thread, are in.
    // `rows`: the reply's "dbdata" statements (null without the key).
    void processCleanCopy(const QJsonObject &reply, QVector<QByteArray> *rows, bool namedDevice,
                          const std::function<void(bool applied)> &then);
    // Handles a reply once its body is read.
    void replyRead(QNetworkReply *reply, SingleReply &read);
    bool cleanCopySettled(bool settled, const QString &settleError, bool wiping);
    // What follows a reply's task, applied or not.
    void replyApplied(const QString &task, quint64 epoch, bool applied, const QJsonObject &reply,
                      const QString &askedSection);
    // The success reply of the update check.
    void applyUpdateCheckReply(const QJsonObject &reply);

    // Forms this user's media folder address on the server.
    static QString formCacheUrl(const QString &ravelurl, const QString &username);
    // The server address used when none is stored.
    static QString defaultRavelUrl();

    // Both overloads are registered for QML, which picks one by the number of arguments. `section`
    // and `level` are both strings, so exchanging them still compiles and simply asks a different
    // question. The shorter form names no location.
    Q_INVOKABLE bool secureAccess(const QString &section, const QString &level, int location_id);
    Q_INVOKABLE bool secureAccess(const QString &section, const QString &level);
    Q_INVOKABLE void clearCache();
    // QML receives the result as a plain JavaScript object. It is a copy, so what a page changes
    // in it does not come back here.
    Q_INVOKABLE QJsonObject getSchema();
    // Answers yes or no. The number of unsent changes reaches a page with logoutBlocked instead.
    Q_INVOKABLE bool unsyncedData();
    Q_INVOKABLE int stockAtLocation();

public slots:
    // These setters are the WRITE side of the properties, so an ordinary assignment in QML runs
    // them. Renaming one means changing its Q_PROPERTY line too, and an assignment from QML script
    // replaces a binding that was set on the same property.
    void setUsername(const QString &value);
    void setPassword(const QString &value);
    void setErrormsg(const QString &value);
    void setSuccessmsg(const QString &value);
    void setRememberme(bool value);
    void setUser_id(int value);
    void setDevice_id(int value);
    void setLocation_id(int value);
    void setLocation_title(const QString &value);
    void setDevice_title(const QString &value);
    void setLoggedIn(bool value);
    void setFullname(const QString &value);
    void setClient(const QString &value);
    void setStartindisplaymode(bool value);
    void setStartedindisplaymode(bool value);
    void setIsWaiting(bool value);
    void setIsSyncing(bool value);
    void setRavelurl(const QString &value);
    void setReadertype(const QString &value);
    void setTemplate_product_id(int value);
    void setOfflineMode(bool value);
    void setReportlocation1(int value);
    void setReportlocation2(int value);
    void setReportstart(const QDateTime &value);
    void setReportend(const QDateTime &value);
    void setIsOnline(bool value);
    void setCurrentversion(const QString &value);
    void setLatestversion(const QString &value);
    void setUpdateurl(const QString &value);
    void setUpdatestatus(const QString &value);
    void setUpdatechangelog(const QString &value);
    void setBytesReceived(qlonglong value);
    void setBytesReceivedTotal(qlonglong value);
    void setDownloadSpeed(const QString &value);
    void setUpdateReady(bool value);
    void setSalesmode(const QString &value);
    void setPouser(const QString &value);
    void setPopass(const QString &value);
    void setPosection(const QString &value);
    void setPolevel(const QString &value);
    void setPermissions(UserPermissions* value);
    void setFramesdata(FramesDataSettings* value);
    void setShowmasterproducts(bool value);
    void setWarehousemode(bool value);
    void setMultipartsync(bool value);
    void setPlanogramwarehousemode(bool value);
    void setDebugmode(bool value);
    void setPlanogramfromsales(bool value);
    void setPlanogramfromshipments(bool value);
    void setProcessingmessage(const QString &value);
    void setTabletotals(const QStringList &value);
    void setAutoSyncOnHome(bool value);
    void setAutoSyncTimer(qlonglong value);
    void setAutoSyncOnDisplay(bool value);
    void setAutoSyncOnDisplayTimer(qlonglong value);
    void setDisplayunit(bool value);
    // The three upload setters have no Q_PROPERTY and no accessor, unlike their download
    // counterparts. QML can call them and listen to bytesSentChanged, bytesSentTotalChanged and
    // uploadSpeedChanged, but cannot bind to the values; a page has to take them from the signal
    // arguments.
    void setBytesSent(qlonglong value);
    void setBytesSentTotal(qlonglong value);
    void setUploadSpeed(const QString &value);

    // False, saving nothing, when the device has no name or its location is
    // not one the user may read.
    bool saveDeviceSettings();
    // Returning does not mean the message was sent. It may be held in m_awaitingCheck until the
    // start's check has its verdict, or in m_awaitingSettle while a clean copy's indexes are
    // built. Either way the answer comes later, through replyReceived, so code after the call must
    // not count on its effects.
    void postMessage(const QString &message);
    void replyReceived(QNetworkReply *reply);
    void save();
    // Sends the user's unsent changes first; when they cannot be sent, the
    // user stays logged in and hears of it through logoutBlocked.
    void logout();
    // Logs out although changes are unsent: they wait for this user.
    void logoutAnyway();
    void analyseDb();
    // Returns nothing, so a page that wants to report a failed export has to listen to
    // exportFailed. Any item model is accepted, but one that loads its rows in steps counts just
    // those fetched so far: fetch the rest first if the file is to hold the whole table.
    void saveAsCSV(QAbstractItemModel *model, const QString &name);
    void saveAsPDF(QAbstractItemModel *model, const QString &name);
    // The update steps depend on each other: the check's success reply goes to
    // applyUpdateCheckReply, the download needs an address, and the run needs a downloaded file.
    // Calls out of this order find the earlier results missing.
    void checkLatestVersion();
    void downloadUpdate();
    void runUpdate();
    void loginAndRedirect();
    // The parameters match QNetworkReply's progress signals, whose qint64 is the same type as
    // qlonglong. Keep them so, or the connection no longer fits.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesSentTotal);
    // Qt passes -1 as the total when the length is unknown. A percentage has to allow for that:
    // 50,000 bytes of -1 would come out as 50,000 * 100 / -1 = -5,000,000. A total of 0 must not
    // be divided by either.
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesReceivedTotal);
    // Neither this slot nor downloadReadyRead is given the reply, and the class has no field for
    // it. sender() can name it, but only while the slot runs because of a signal; in a direct call
    // it is null.
    void downloadFinished();
    void downloadReadyRead();

signals:
    // QML handlers can use a signal's arguments by their declared names, so `value` is part of the
    // interface: renaming it breaks pages that read it without any error from the C++ compiler.
    void usernameChanged(QString value);
    void passwordChanged(QString value);
    void errormsgChanged(QString value);
    void successmsgChanged(QString value);
    void remembermeChanged(bool value);
    void user_idChanged(int value);
    // Carries no value, as loggedInChanged does not either. A handler has to read the property
    // itself, so the new value must be in place before the signal is emitted.
    void lastSyncedChanged();
    void device_idChanged(int value);
    void location_idChanged(int value);
    void location_titleChanged(QString value);
    void device_titleChanged(QString value);
    void loggedInChanged();
    void fullnameChanged(QString value);
    void clientChanged(QString value);
    void startindisplaymodeChanged(bool value);
    void startedindisplaymodeChanged(bool value);
    void isWaitingChanged(bool value);
    void isSyncingChanged(bool value);
    void ravelurlChanged(QString value);
    void readertypeChanged(QString value);
    void template_product_idChanged(int value);
    void offlineModeChanged(bool value);
    void reportlocation1Changed(int value);
    void reportlocation2Changed(int value);
    void reportstartChanged(QDateTime value);
    void reportendChanged(QDateTime value);
    void isOnlineChanged(bool value);
    void currentversionChanged(QString value);
    void latestversionChanged(QString value);
    void updateurlChanged(QString value);
    void updatestatusChanged(QString value);
    void updatechangelogChanged(QString value);
    void bytesReceivedChanged(qlonglong value);
    void bytesReceivedTotalChanged(qlonglong value);
    void downloadSpeedChanged(QString value);
    void updateReadyChanged(bool value);
    void salesmodeChanged(QString value);
    void pouserChanged(QString value);
    void popassChanged(QString value);
    void posectionChanged(QString value);
    void polevelChanged(QString value);
    void permissionsChanged(UserPermissions* value);
    void framesdataChanged(FramesDataSettings* value);
    void showmasterproductsChanged(bool value);
    void warehousemodeChanged(bool value);
    void multipartsyncChanged(bool value);
    void planogramwarehousemodeChanged(bool value);
    void debugmodeChanged(bool value);
    void planogramfromsalesChanged(bool value);
    void planogramfromshipmentsChanged(bool value);
    void processingmessageChanged(QString value);
    void tabletotalsChanged(QStringList value);
    void autoSyncOnHomeChanged(bool value);
    void autoSyncTimerChanged(qlonglong value);
    void autoSyncOnDisplayChanged(bool value);
    void autoSyncOnDisplayTimerChanged(qlonglong value);
    void displayunitChanged(bool value);

    void allowAccess();
    void settingsSaved();
    void thisDeviceChanged();
    void thisLocationChanged();
    void readyToSync();
    // The show signals ask for a page without naming a QML file, which leaves navigation to
    // whoever is connected. With no receiver connected yet, an emitted signal is lost and not
    // repeated, so the connections must exist before the start-up flow runs.
    void showLogin();
    void showDeviceSetup();
    void showHome();
    void showConnectionRequired();
    void showLoading(QString newMessage);
    void cacheCleared();
    void saveSuccessful();
    void bytesSentChanged(qlonglong bytesSent);
    void bytesSentTotalChanged(qlonglong bytesSentTotal);
    void uploadSpeedChanged(QString uploadSpeed);
    void permissionUpgraded();
    // The logout did not happen: `unsent` changes of the user could not be
    // sent (`message` says why).
    void logoutBlocked(int unsent, const QString &message);
    // A synchronisation of the logged-in user failed: `message` says why.
    void syncFailed(const QString &message);
    // Remember me was asked but the credential store did not keep the
    // password (told once until a later write succeeds).
    void passwordNotRemembered(const QString &message);
    // A table export whose file could not be written whole (it was removed).
    void exportFailed(const QString &message);

private:
    // postMessage's work, also for a message that waited: logged once, as asked.
    void dispatchMessage(const QString &message);
    // A logout comes in two parts because sending changes takes time. logout() begins the upload
    // and m_logoutPending marks the wait; logoutUploadEnded() takes over when the upload is done.
    // It ends either here or in logoutBlocked, with the user still logged in.
    void finishLogout();
    void logoutUploadEnded();
    // `echo`: the server's time it came from, when later (the clock found fast).
    void setLastSyncedValue(const QString &value, const QString &echo = QString());
    void replyFailed(const QString &text, bool networkError);
    void noteOnWire(QNetworkReply *reply);
    void takeBackRefused(QNetworkReply *reply);
    // Both writers put their values into the store the caller passes instead of opening one, so
    // one save can go through a single store. They are const because they read the fields and
    // change none.
    void storeCacheUrl(SettingsStore &settings) const;
    void writeFeatureSettings(SettingsStore &settings) const;
    void onControllerProcessing(bool processing);
    // A logout ends the session (SessionState::epoch): work started before
    // it must not reopen it.
    bool sessionCurrent(quint64 epoch) const;
    // Asks whether the session in which the current operation began is still running. Say it began
    // in epoch 4: once a logout has ended that session, a late reply gets false and must stop
    // before it changes any state.
    bool operationCurrent() const { return sessionCurrent(m_operationEpoch); }
    // One field holds one epoch, and a later operation overwrites it. Work that can overlap
    // another has to carry its own number, as replyApplied does with its `epoch` argument.
    quint64 m_operationEpoch = 0;
    bool m_loginPending = false;
    // There are two queues because the two waits end at different moments, and emptying one says
    // nothing about the other. A list keeps the order of posting and also repeated messages.
    QStringList m_awaitingCheck; // messages posted before the start's check gave its verdict
    QStringList m_awaitingSettle; // messages posted while a clean copy's indexes are built
    bool m_logoutPending = false; // the logout waits for the user's changes to go up
    // Keeps passwordNotRemembered from repeating at every save. Two failed writes in a row tell
    // the user once; after a successful write clears the flag, the next failure is told again.
    bool m_passwordNotKeptTold = false;
    // Null and empty mean different things here, so test it with isNull(): isEmpty() is also true
    // for a saved name of no characters.
    QString m_savedDeviceTitle; // saved at setup, not yet in the device row (null: none)
    // The device row's name, and whether the row is here.
    static QString storedDeviceTitle(bool *found = nullptr);
    // Counts elapsed time instead of comparing dates, so that a correction of the system clock
    // does not distort a measured speed. 5,000,000 bytes in 2,000 ms are 2,500,000 bytes a second,
    // but just after the start the elapsed time can be 0 ms, which must not become a divisor.
    QElapsedTimer m_transferClock;

    // The empty braces give defined values before any settings are loaded: false, 0, null
    // pointers, null strings and invalid dates. Without them the bool, number and pointer fields
    // would start with arbitrary contents.
    QString m_username{};
    QString m_password{};
    QString m_errormsg{};
    QString m_successmsg{};
    bool m_rememberme{};
    QString m_location_title{};
    QString m_device_title{};
    bool m_loggedIn{};
    QString m_fullname{};
    QString m_client{};
    bool m_startindisplaymode{};
    bool m_startedindisplaymode{};
    bool m_isWaiting{};
    bool m_isSyncing{};
    QString m_ravelurl{};
    // Kept apart from m_ravelurl to tell who changed the address. If the file held A when last
    // read and m_ravelurl is now B, the change was made in memory; if the file now holds C while
    // this is still A, it was made in the file.
    QString m_ravelurlRead{}; // the address the settings file held when last read or written
    QString m_readertype{};
    mutable int m_template_product_id{}; // the read accessor picks one when 0
    int m_reportlocation1{};
    int m_reportlocation2{};
    QDateTime m_reportstart{};
    QDateTime m_reportend{};
    bool m_isOnline{};
    QString m_currentversion{};
    QString m_latestversion{};
    QString m_updateurl{};
    QString m_updatestatus{};
    QString m_updatechangelog{};
    qlonglong m_bytesReceived{};
    qlonglong m_bytesReceivedTotal{};
    QString m_downloadSpeed{};
    bool m_updateReady{};
    QString m_salesmode{};
    QString m_pouser{};
    QString m_popass{};
    QString m_posection{};
    QString m_polevel{};
    UserPermissions* m_permissions{};
    FramesDataSettings* m_framesdata{};
    bool m_showmasterproducts{};
    // Published as CONSTANT, as m_synccontroller is, so bindings read the pointer once and hear of
    // no replacement. Assign both before QML first reads them and keep the same objects while
    // pages are alive.
    ProductListSettings* m_productlistsettings{};
    bool m_warehousemode{};
    bool m_multipartsync{};
    bool m_planogramwarehousemode{};
    bool m_debugmode{};
    bool m_planogramfromsales{};
    bool m_planogramfromshipments{};
    QString m_processingmessage{};
    RavelSyncController* m_synccontroller{};
    QStringList m_tabletotals{};
    bool m_autoSyncOnHome{};
    qlonglong m_autoSyncTimer{};
    bool m_autoSyncOnDisplay{};
    qlonglong m_autoSyncOnDisplayTimer{};
    bool m_displayunit{};

    qlonglong m_bytesSent = 0;
    qlonglong m_bytesSentTotal = 0;
    QString m_uploadSpeed;
    // Compares as a number, not as dotted version text: 1.10 is the same value as 1.1 and
    // therefore lower than 1.9.
    double m_device_schema = 0;
    // This and the next two pointers start null, so code that uses them must run after they are
    // created. Raw pointers free nothing by themselves: a QObject parent or an explicit delete has
    // to do it.
    QNetworkAccessManager *m_network = nullptr;
    QNetworkConfigurationManager *m_netconfig = nullptr;
    QFile *m_updateFile = nullptr;
};
