/*
 * Holds the application's settings and session values as properties and ties them to the stores,
 * the sync controller and the network. The constructor first wires the signals and then loads the
 * stored settings, so loaded values that go through setters reach the sync controller. User,
 * device, location, last sync and offline mode live in SessionState, shared across the process,
 * while the other values are members of this object. Setters change memory only; save() and
 * saveDeviceSettings() write to the settings store. Changing the server address in save() drops
 * the device identity and sends the user back to login.
 */
#include "appsettings.h"

#include "app/core/credentialstore.h"
#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/core/sessionstate.h"
#include "sync/localchanges.h"
#include "app/core/settingsstore.h"
#include "app/core/synchold.h"
#include "app/tableexport.h"
#include "app/updater.h"
#include "app/core/userpermissions.h"
#include "models/stock/locationsstockmodel.h"
#include "framesdata/framesdatasettings.h"
#include "models/products/productlistsettings.h"
#include "sync/apitoken.h"
#include "sync/downloadmanager.h"
#include "sync/ravelsynccontroller.h"
#include "sync/networkaccess.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkConfigurationManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTimer>


// The order matters here: the controller and its connections come before loadSettings(), and the
// network manager, online state and helper objects come after it.
AppSettings::AppSettings(QQuickItem *parent)
    : QQuickItem(parent)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_reportend = now;
    // Reports open on the last calendar month up to now, in UTC: started on 15 May, the range
    // begins on 15 April at the same time.
    m_reportstart = now.addMonths(-1);
    m_currentversion = QStringLiteral(RAVEL_VERSION);

    m_synccontroller = new RavelSyncController(this);
    // String-based connections are matched by name at run time, so renaming a signal or slot on
    // either side still compiles and only gives a warning when this runs. These six keep the
    // controller's own copies of the session values in step.
    connect(this, SIGNAL(usernameChanged(QString)), m_synccontroller, SLOT(setUsername(QString)));
    connect(this, SIGNAL(passwordChanged(QString)), m_synccontroller, SLOT(setPassword(QString)));
    connect(this, SIGNAL(user_idChanged(int)), m_synccontroller, SLOT(setUser_id(int)));
    connect(this, SIGNAL(device_idChanged(int)), m_synccontroller, SLOT(setDevice_id(int)));
    connect(this, SIGNAL(location_idChanged(int)), m_synccontroller, SLOT(setLocation_id(int)));
    connect(this, SIGNAL(displayunitChanged(bool)), m_synccontroller, SLOT(setDisplayunit(bool)));
    connect(m_synccontroller, SIGNAL(errormsgChanged(QString)), this, SLOT(setErrormsg(QString)));
    // Once a downloaded database is in place, login runs against it without the user asking again.
    connect(m_synccontroller, SIGNAL(databaseDownloadComplete()), this, SLOT(loginAndRedirect()));
    connect(m_synccontroller, SIGNAL(processingmessageChanged(QString)), this, SLOT(setProcessingmessage(QString)));
    connect(m_synccontroller, SIGNAL(processingChanged(bool)), this, SLOT(setIsSyncing(bool)));
    // Qt calls slots in the order they were connected, so isSyncing is already up to date when
    // onControllerProcessing() runs.
    connect(m_synccontroller, &RavelSyncController::processingChanged, this, &AppSettings::onControllerProcessing);
    // Where the old database went when a clean copy replaced unsent changes.
    connect(m_synccontroller, &RavelSyncController::databaseKept, this, [this](const QString &path) {
        // The path is shown with the separators of the platform, such as backslashes on Windows.
        setSuccessmsg(tr("The local database held changes not yet sent to the server. A copy was kept as %1")
                          .arg(QDir::toNativeSeparators(path)));
    });

    // Damage met while the program runs: the person hears what to do.
    Database::onDamage(this, [this] {
        const QString notice = Database::damageNotice();
        // The text is the notice itself, so setErrormsg() does not append it a second time.
        // syncFailed() follows separately because setErrormsg() stays silent when the same message
        // is already showing.
        setErrormsg(notice);
        emit syncFailed(notice);
    });

    m_operationEpoch = SessionState::epoch();
    loadSettings();
    // Needed although setUser_id() also sets the author: that setter returns early when the stored
    // id equals the one the session already holds, for example 0 on both sides, and the author
    // would then stay unset.
    LocalChanges::setAuthor(SessionState::userId());

    qDebug() << "AppSettings::QNetworkAccessManager start";
    m_network = NetworkAccess::create(this);
    qDebug() << "AppSettings::QNetworkAccessManager connect";
    // Replies to requests sent through this manager arrive in one slot, including those of
    // checkLatestVersion(), which is given the same manager.
    connect(m_network, &QNetworkAccessManager::finished, this, &AppSettings::replyReceived);
    qDebug() << "AppSettings::QNetworkAccessManager done";

// The network configuration classes are deprecated in Qt 5.15, so the warning is silenced for this
// block only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    m_netconfig = new QNetworkConfigurationManager(this);
    // The signal reports changes only, so the state at startup has to be read once by hand.
    setIsOnline(m_netconfig->isOnline());
    connect(m_netconfig, &QNetworkConfigurationManager::onlineStateChanged, this, &AppSettings::setIsOnline);
QT_WARNING_POP
    qDebug() << "AppSettings::QNetworkConfigurationManager done";

    // Made with this object as parent, so Qt deletes them together with it. Until this point the
    // three pointers have not been given their objects, so code run from loadSettings() must not
    // rely on them.
    m_permissions = new UserPermissions(this);
    m_framesdata = new FramesDataSettings(this);
    m_productlistsettings = new ProductListSettings(this);
}

// The helper objects created with this as parent are deleted by QObject, so no explicit clean-up
// is needed here.
AppSettings::~AppSettings() = default;

const QStringList &AppSettings::syncTables()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const QStringList tables{
        "areas", "brands", "categories", "devices", "locations", "manufacturers", "productinstances",
        "products", "quantities", "quantityproducts", "quantitytags", "shipments", "shipmenthistory",
        "stockcheckareas", "stockchecks", "transponders", "templatefields", "templateproductfields",
        "locationhistory", "locationhistoryproducts", "stockinventory", "stockinventorydiscrepancies",
        "customers", "addresses", "customeraddresses", "orders", "campaigns", "campaignlocations",
        "templatecampaignfields", "products_filters", "productfields", "templates", "productfieldvalues",
        "productfieldproducts", "storegroups", "storegrouplocations", "labels", "productpricegroups",
        "productprices", "stocktransfers", "stocktransferrequests", "stockcustomreasons"};
    return tables;
}


bool AppSettings::updateApiToken() { return ApiToken::update(); }

// ---- process-wide values ----

int AppSettings::user_id() const { return SessionState::userId(); }
// These getters read SessionState and keep no copy here. A change made directly in SessionState is
// therefore visible at once, but the change signals are emitted only by the setters below.
int AppSettings::device_id() const { return SessionState::deviceId(); }
int AppSettings::location_id() const { return SessionState::locationId(); }
QString AppSettings::lastSynced() const { return SessionState::lastSynced(); }
bool AppSettings::offlineMode() const { return SessionState::offlineMode(); }

void AppSettings::setUser_id(int value)
{
    if (SessionState::userId() == value)
        return;
    // The session and the author are updated before the signal, so a slot that writes data or
    // reads the id already works as the new user.
    SessionState::setUserId(value);
    // Writes from now on are this user's.
    LocalChanges::setAuthor(value);
    emit user_idChanged(value);
}

// Changes the running session only; save() writes its reset to 0 into the store separately.
void AppSettings::setDevice_id(int value)
{
    qDebug() << "AppSettings::setDevice_id: " << value;
    if (SessionState::deviceId() == value)
        return;
    SessionState::setDeviceId(value);
    emit device_idChanged(value);
}

// A new location also becomes the first report location. Setting the current location again
// returns early and so leaves a report location the user picked in the meantime alone.
void AppSettings::setLocation_id(int value)
{
    if (SessionState::locationId() == value)
        return;
    SessionState::setLocationId(value);
    emit location_idChanged(value);
    setReportlocation1(value);
}

void AppSettings::setOfflineMode(bool value)
{
    if (SessionState::offlineMode() == value)
        return;
    SessionState::setOfflineMode(value);
    emit offlineModeChanged(value);
}

void AppSettings::setLastSyncedValue(const QString &value, const QString &echo)
{
    // The comparison has to come before the store call, which overwrites the old value. The store
    // call itself is unconditional, since the echo may differ while the time is the same; the
    // signal is about the time only.
    const bool changed = SessionState::lastSynced() != value;
    SessionState::setLastSynced(value, echo);
    if (changed)
        emit lastSyncedChanged();
}

// ---- setters that do more than compare, store and emit ----

void AppSettings::setErrormsg(const QString &text)
{
    // While the local database is damaged, every error says what to do.
    const QString notice = Database::damageMet() ? Database::damageNotice() : QString();
    // An empty text stays empty so that a message can be cleared, and a text that already holds
    // the notice is not extended. Otherwise the notice follows on a new line: "Upload failed"
    // becomes "Upload failed", a line break, then the notice.
    const QString value = notice.isEmpty() || text.isEmpty() || text.contains(notice)
                              ? text
                              : text + QLatin1Char('\n') + notice;
    qDebug() << "AppSettings::setErrormsg: " << value;
    // A repeated identical message stops here, so it also does not ask for the login page again.
    if (m_errormsg == value)
        return;
    m_errormsg = value;
    emit errormsgChanged(value);
    // Before login an error brings up the login page; clearing the message does not, and neither
    // does an error during a session.
    if (!value.isEmpty() && !m_loggedIn) {
        qDebug() << "AppSettings::setErrormsg: showLogin called";
        emit showLogin();
    }
}

void AppSettings::setProcessingmessage(const QString &value)
{
    qDebug() << "AppSettings::setProcessingmessage: " << value;
    if (m_processingmessage == value)
        return;
    m_processingmessage = value;
    emit processingmessageChanged(value);
}

// Has no equality check, so isOnlineChanged() goes out on every call, even when the state is the
// same. The constructor relies on this to announce the first state.
void AppSettings::setIsOnline(bool value)
{
    qDebug() << "setIsOnline: " << value;
    m_isOnline = value;
    emit isOnlineChanged(value);
}

// A plain progress figure: it does not touch bytesReceivedTotal or the download speed, which have
// setters of their own.
void AppSettings::setBytesReceived(qlonglong value)
{
    qDebug() << "setBytesReceived: " << value;
    if (m_bytesReceived == value)
        return;
    m_bytesReceived = value;
    emit bytesReceivedChanged(value);
    qDebug() << "emit bytesReceivedChanged";
}

void AppSettings::setBytesSent(qlonglong value)
{
    qDebug() << "setbytesSent: " << value;
    if (m_bytesSent == value)
        return;
    m_bytesSent = value;
    emit bytesSentChanged(value);
    qDebug() << "emit bytesbytesSent";
}

void AppSettings::setBytesSentTotal(qlonglong value)
{
    if (m_bytesSentTotal == value)
        return;
    m_bytesSentTotal = value;
    emit bytesSentTotalChanged(value);
}

void AppSettings::setUploadSpeed(const QString &value)
{
    if (m_uploadSpeed == value)
        return;
    m_uploadSpeed = value;
    emit uploadSpeedChanged(value);
}

// Emits even when the value is unchanged, so listeners must cope with repeated notices. save()
// sets the field directly and emits the same signal.
void AppSettings::setLoggedIn(bool value)
{
    m_loggedIn = value;
    emit loggedInChanged();
}

// ---- settings store ----

QString AppSettings::defaultRavelUrl()
{
    return SettingsStore::defaultValue(QStringLiteral("ravelurl")).toString();
}

// Builds the per-user image folder address. The base address must end in a slash, because
// "imagecache/" is joined straight on. The name is lower-cased first, so "Anna" and "anna" share
// one folder, and the MD5 digest gives a fixed 32 hex digits whatever the name contains. Changing
// a step of this changes the folder of existing users.
QString AppSettings::formCacheUrl(const QString &ravelurl, const QString &username)
{
    qDebug() << "Saving cacheurl using user: " << username;
    const QByteArray salted = (username.toLower() + QStringLiteral("+wimbrPEAT")).toLocal8Bit();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Md5).toHex());
    return ravelurl + QStringLiteral("imagecache/") + digest + QStringLiteral("/");
}

// Values that others must hear about go through setters, while the rest are assigned directly and
// emit nothing. A setter also stays silent when the stored value equals the current one, so
// listeners cannot count on a signal for every loaded setting.
void AppSettings::loadSettings()
{
    SettingsStore settings;
    qDebug() << "Loading Settings From: " << settings.fileName();

    // Comes before the later setters so that the name is known when the credentials are handed to
    // the network layer.
    setUsername(settings.value(QStringLiteral("username")).toString());
    // A password is filled in only when the user asked for it to be kept.
    if (settings.value(QStringLiteral("rememberme")).toBool())
        setPassword(CredentialStore::read(QStringLiteral("password")));
    else
        CredentialStore::remove(QStringLiteral("password"));
    // This session's credentials, whatever an earlier one left there.
    NetworkAccess::setServerCredentials(m_username, m_password);

    setUser_id(settings.value(QStringLiteral("user_id")).toInt());
    // Written straight to the session, without lastSyncedChanged(); the time and its echo are
    // always restored as a pair.
    SessionState::setLastSynced(settings.value(QStringLiteral("lastSynced")).toString(),
                                settings.value(QStringLiteral("lastSyncedEcho")).toString());
    m_device_schema = settings.value(QStringLiteral("device_schema")).toDouble();
    setDevice_id(settings.value(QStringLiteral("device_id")).toInt());

    const int location = settings.value(QStringLiteral("location_id")).toInt();
    setLocation_id(location);
    qDebug() << "locationID: " << location;

    m_ravelurl = settings.value(QStringLiteral("ravelurl")).toString();
    // Remembers the address as last read from or written to the store, so later edits of
    // m_ravelurl can be told apart from it. save() refreshes it too.
    m_ravelurlRead = m_ravelurl;
    m_readertype = settings.value(QStringLiteral("readertype")).toString();
    m_rememberme = settings.value(QStringLiteral("rememberme")).toBool();
    m_template_product_id = settings.value(QStringLiteral("template_product_id")).toInt();
    m_salesmode = settings.value(QStringLiteral("salesmode")).toString();
    m_showmasterproducts = settings.value(QStringLiteral("masterproducts/show")).toBool();

    // Not read from the store: each load turns it on, and a change through the setter holds until
    // the next load.
    m_warehousemode = true;

    m_multipartsync = settings.value(QStringLiteral("multipartsync")).toBool();
    m_planogramwarehousemode = settings.value(QStringLiteral("planogramwarehousemode")).toBool();
    m_debugmode = settings.value(QStringLiteral("debugmode")).toBool();
    m_planogramfromsales = settings.value(QStringLiteral("planogramfromsales")).toBool();
    m_planogramfromshipments = settings.value(QStringLiteral("planogramfromshipments")).toBool();
    m_autoSyncOnHome = settings.value(QStringLiteral("autoSyncOnHome")).toBool();
    m_autoSyncTimer = settings.value(QStringLiteral("autoSyncTimer")).toLongLong();
    m_autoSyncOnDisplay = settings.value(QStringLiteral("autoSyncOnDisplay")).toBool();
    m_autoSyncOnDisplayTimer = settings.value(QStringLiteral("autoSyncOnDisplayTimer")).toLongLong();

    // Uses the setter because displayunitChanged() is connected to the sync controller, which
    // needs the value as well.
    setDisplayunit(settings.value(QStringLiteral("displayunit")).toBool());
    setStartindisplaymode(settings.value(QStringLiteral("startindisplaymode")).toBool());

    qDebug() << "AppSettings::loadSettings done";
}

// Derives the address from the current server address and user name, so save() calls it only after
// the server address has been put in its final form.
void AppSettings::storeCacheUrl(SettingsStore &settings) const
{
    const QString cacheurl = formCacheUrl(m_ravelurl, m_username);
    settings.setValue(QStringLiteral("cacheurl"), cacheurl);
    qDebug() << "cacheurl: " << cacheurl;
}

// The feature flags and synchronisation options, written by both saves.
void AppSettings::writeFeatureSettings(SettingsStore &settings) const
{
    // The keys here must be spelled exactly as in loadSettings(), or a value would be written
    // under one name and read back from another.
    settings.setValue(QStringLiteral("masterproducts/show"), m_showmasterproducts);
    settings.setValue(QStringLiteral("warehousemode"), m_warehousemode);
    settings.setValue(QStringLiteral("multipartsync"), m_multipartsync);
    settings.setValue(QStringLiteral("planogramwarehousemode"), m_planogramwarehousemode);
    settings.setValue(QStringLiteral("debugmode"), m_debugmode);
    settings.setValue(QStringLiteral("planogramfromsales"), m_planogramfromsales);
    settings.setValue(QStringLiteral("planogramfromshipments"), m_planogramfromshipments);
    settings.setValue(QStringLiteral("autoSyncOnHome"), m_autoSyncOnHome);
    settings.setValue(QStringLiteral("autoSyncTimer"), m_autoSyncTimer);
    settings.setValue(QStringLiteral("autoSyncOnDisplay"), m_autoSyncOnDisplay);
    settings.setValue(QStringLiteral("autoSyncOnDisplayTimer"), m_autoSyncOnDisplayTimer);
    settings.setValue(QStringLiteral("displayunit"), m_displayunit);
}

// Stores the server address, display and feature settings, then decides by the address whether
// this is still the same server. On the same server it ends with saveSuccessful(); otherwise it
// forgets the device and asks for login, without that signal.
void AppSettings::save()
{
    SettingsStore settings;
    // No stored address yet counts as another server.
    const QString previous = settings.contains(QStringLiteral("ravelurl")) ? settings.value(QStringLiteral("ravelurl")).toString() : QString();
    // Goes through the setter so that a bound input field shows the address in the form actually
    // stored. The comparison with the previous address below also uses this form.
    setRavelurl(SettingsStore::serverAddress(m_ravelurl));
    settings.setValue(QStringLiteral("ravelurl"), m_ravelurl);
    m_ravelurlRead = m_ravelurl;

    storeCacheUrl(settings);

    settings.setValue(QStringLiteral("readertype"), m_readertype);
    settings.setValue(QStringLiteral("salesmode"), m_salesmode);
    settings.setValue(QStringLiteral("startindisplaymode"), m_startindisplaymode);

    // setFramesdata() accepts a null pointer, so there may be nothing to save here.
    if (m_framesdata)
        m_framesdata->save();

    writeFeatureSettings(settings);
    settings.sync();

    // The old address was read before the new one was written; reading it here would make the two
    // always equal.
    if (m_ravelurl == previous) {
        emit saveSuccessful();
        return;
    }

    // Another server: this device is unknown there.
    setDevice_id(0);
    // setDevice_id() changes the session and tells the controller but does not write to the store,
    // so without this line the old id would return at the next start.
    settings.setValue(QStringLiteral("device_id"), 0);
    // Product ids belong to the old server's data. With 0 held, template_product_id() picks a
    // product again on its next call.
    m_template_product_id = 0;
    settings.setValue(QStringLiteral("template_product_id"), 0);
    settings.sync();
    // The fields are reset and stored before these signals, so the login page that opens in
    // response sees no old device.
    m_loggedIn = false;
    emit loggedInChanged();
    emit showLogin();
}

// Checks the device name and the user's access to the location before it writes anything, so a
// false result leaves the stored settings as they were. True means that the location was stored
// and a sync message was posted; it says nothing about the server's answer.
bool AppSettings::saveDeviceSettings()
{
    // A device is known by its name on the server and in every list.
    if (m_device_title.trimmed().isEmpty()) {
        // A name made only of spaces counts as missing, because the test is on the trimmed text.
        qDebug() << "AppSettings::saveDeviceSettings: no device name, nothing saved";
        return false;
    }
    // The device goes only where its user may work.
    if (!Permissions::secureAccess(QStringLiteral("permissions/locations"), QStringLiteral("read"),
                                   SessionState::locationId())) {
        qDebug() << "AppSettings::saveDeviceSettings: location" << SessionState::locationId()
                 << "is not open to the user, nothing saved";
        return false;
    }
    {
        // The inner block ends the life of this store object before settingsSaved() is emitted and
        // the sync message is posted.
        SettingsStore settings;
        settings.setValue(QStringLiteral("location_id"), SessionState::locationId());
    }
    // The name is the device row's: written to it once the row is here.
    m_savedDeviceTitle = m_device_title.trimmed();
    // Listeners hear of the saved settings before the message goes to the server, so they can
    // still act on them first.
    emit settingsSaved();
    qDebug() << "emit settingsSaved()";
    postMessage(QStringLiteral("sync"));
    return true;
}

// ---- features that arrive with their own work ----
// The session (login, logout, device check) lives in app/session.cpp, the
// single-message path (postMessage, replyReceived, processSync) in
// app/messagepath.cpp, the REST token in app/apitoken.cpp. A successful
// update-check reply reaches applyUpdateCheckReply() below.

void AppSettings::applyUpdateCheckReply(const QJsonObject &reply)
{
    // The updater is looked up through this object, here and in the update methods further down,
    // rather than kept in a local field.
    Updater::of(this)->applyVersionReply(reply);
}




void AppSettings::clearCache()
{
    DownloadManager::clearLocalCopies();
    // Emitted after the local copies are dropped, so views that reload in response do not pick up
    // the old files.
    emit cacheCleared();
}
int AppSettings::stockAtLocation()
{
    return LocationsStockModel::stockAtLocation(SessionState::locationId());
}


void AppSettings::saveAsCSV(QAbstractItemModel *model, const QString &name)
{
    // The helper returns an empty string on success and the error text otherwise. Success gives no
    // signal, so callers only learn of failures.
    if (const QString error = TableExport::saveAsCSV(model, name); !error.isEmpty())
        emit exportFailed(error);
}

void AppSettings::saveAsPDF(QAbstractItemModel *model, const QString &name)
{
    // Follows the same convention as the CSV export and reports through the same signal, so a
    // listener cannot tell the format from the signal alone.
    if (const QString error = TableExport::saveAsPDF(model, name); !error.isEmpty())
        emit exportFailed(error);
}
void AppSettings::checkLatestVersion() { Updater::of(this)->checkLatestVersion(m_network); }
void AppSettings::downloadUpdate()
{
    // The clock restarts only when the updater returns true, so a refused request does not disturb
    // the timing of a running transfer.
    if (Updater::of(this)->downloadUpdate())
        m_transferClock.restart();
}
void AppSettings::runUpdate() { Updater::of(this)->runUpdate(); }
void AppSettings::downloadFinished() { Updater::of(this)->downloadFinished(); }
void AppSettings::downloadReadyRead() { Updater::of(this)->downloadReadyRead(); }

// ---- plain properties ----

QString AppSettings::username() const { return m_username; }

void AppSettings::setUsername(const QString &value)
{
    if (m_username == value)
        return;
    m_username = value;
    // The network layer takes name and password as a pair, so a change of either sends both. It
    // happens before the signal, so a request started by a slot already uses the new pair.
    NetworkAccess::setServerCredentials(m_username, m_password);
    emit usernameChanged(value);
}

QString AppSettings::password() const { return m_password; }

// Sets the password for this session only; the credential store is not written here.
void AppSettings::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    NetworkAccess::setServerCredentials(m_username, m_password);
    emit passwordChanged(value);
}

QString AppSettings::errormsg() const { return m_errormsg; }

QString AppSettings::successmsg() const { return m_successmsg; }

// An identical message emits nothing. To announce the same success twice, the text has to be
// cleared in between.
void AppSettings::setSuccessmsg(const QString &value)
{
    if (m_successmsg == value)
        return;
    m_successmsg = value;
    emit successmsgChanged(value);
}

bool AppSettings::rememberme() const { return m_rememberme; }

// Changes the flag in memory only, and save() does not write it. loadSettings() acts on the stored
// flag when it decides whether to fill in the password.
void AppSettings::setRememberme(bool value)
{
    if (m_rememberme == value)
        return;
    m_rememberme = value;
    emit remembermeChanged(value);
}

QString AppSettings::location_title() const { return m_location_title; }

void AppSettings::setLocation_title(const QString &value)
{
    if (m_location_title == value)
        return;
    m_location_title = value;
    emit location_titleChanged(value);
}

QString AppSettings::device_title() const { return m_device_title; }

// Keeps the text as typed, spaces included; saveDeviceSettings() trims its own copy.
void AppSettings::setDevice_title(const QString &value)
{
    if (m_device_title == value)
        return;
    m_device_title = value;
    emit device_titleChanged(value);
}

bool AppSettings::loggedIn() const { return m_loggedIn; }

QString AppSettings::fullname() const { return m_fullname; }

void AppSettings::setFullname(const QString &value)
{
    if (m_fullname == value)
        return;
    m_fullname = value;
    emit fullnameChanged(value);
}

QString AppSettings::client() const { return m_client; }

void AppSettings::setClient(const QString &value)
{
    if (m_client == value)
        return;
    m_client = value;
    emit clientChanged(value);
}

bool AppSettings::startindisplaymode() const { return m_startindisplaymode; }

void AppSettings::setStartindisplaymode(bool value)
{
    if (m_startindisplaymode == value)
        return;
    m_startindisplaymode = value;
    emit startindisplaymodeChanged(value);
}

// Separate from startindisplaymode, which is a stored preference. This one is neither loaded nor
// saved here and describes the running session.
bool AppSettings::startedindisplaymode() const { return m_startedindisplaymode; }

void AppSettings::setStartedindisplaymode(bool value)
{
    if (m_startedindisplaymode == value)
        return;
    m_startedindisplaymode = value;
    emit startedindisplaymodeChanged(value);
}

bool AppSettings::isWaiting() const { return m_isWaiting; }

void AppSettings::setIsWaiting(bool value)
{
    if (m_isWaiting == value)
        return;
    m_isWaiting = value;
    emit isWaitingChanged(value);
}

bool AppSettings::isSyncing() const { return m_isSyncing; }

void AppSettings::setIsSyncing(bool value)
{
    if (m_isSyncing == value)
        return;
    m_isSyncing = value;
    // The hold stays on while either source is busy: if value is false but the controller is still
    // processing, the result is true. The pointer test covers calls made without a controller. The
    // hold is set before the signal, so listeners see both in agreement.
    SyncHold::setSyncing(m_isSyncing || (m_synccontroller && m_synccontroller->processing()));
    emit isSyncingChanged(value);
}

QString AppSettings::ravelurl() const { return m_ravelurl; }

// Takes the address as given; it is brought into its stored form only in save().
void AppSettings::setRavelurl(const QString &value)
{
    if (m_ravelurl == value)
        return;
    m_ravelurl = value;
    emit ravelurlChanged(value);
}

QString AppSettings::readertype() const { return m_readertype; }

void AppSettings::setReadertype(const QString &value)
{
    if (m_readertype == value)
        return;
    m_readertype = value;
    emit readertypeChanged(value);
}

// The preview product: when none is held, the first live product becomes it
// (held and stored).
int AppSettings::template_product_id() const
{
    // Picks a product lazily, inside a const getter, so the field has to be mutable. No change
    // signal goes out, since a read causes the choice. If there is no product with status 0, the
    // value stays 0 and the query runs again on the next call.
    if (m_template_product_id == 0) {
        QSqlQuery query;
        // There is no ORDER BY, so which product comes first is up to the database. Storing the
        // choice keeps it the same across restarts.
        if (query.exec(QStringLiteral("SELECT product_id FROM products WHERE status=0 LIMIT 1")) && query.next())
            m_template_product_id = query.value(0).toInt();
        SettingsStore settings;
        settings.setValue(QStringLiteral("template_product_id"), m_template_product_id);
    }
    return m_template_product_id;
}

// Held in memory only. Passing 0 makes the next read of the property choose a product anew.
void AppSettings::setTemplate_product_id(int value)
{
    if (m_template_product_id == value)
        return;
    m_template_product_id = value;
    emit template_product_idChanged(value);
}

int AppSettings::reportlocation1() const { return m_reportlocation1; }

// Also called by setLocation_id(), so a choice made here lasts until the session moves to another
// location.
void AppSettings::setReportlocation1(int value)
{
    if (m_reportlocation1 == value)
        return;
    m_reportlocation1 = value;
    emit reportlocation1Changed(value);
}

int AppSettings::reportlocation2() const { return m_reportlocation2; }

// Independent of the session's location, unlike the first report location.
void AppSettings::setReportlocation2(int value)
{
    if (m_reportlocation2 == value)
        return;
    m_reportlocation2 = value;
    emit reportlocation2Changed(value);
}

QDateTime AppSettings::reportstart() const { return m_reportstart; }

// QDateTime compares moments, so the same instant given in another time zone counts as unchanged.
// The order of start and end is not checked, so callers must keep start before end.
void AppSettings::setReportstart(const QDateTime &value)
{
    if (m_reportstart == value)
        return;
    m_reportstart = value;
    emit reportstartChanged(value);
}

QDateTime AppSettings::reportend() const { return m_reportend; }

void AppSettings::setReportend(const QDateTime &value)
{
    if (m_reportend == value)
        return;
    m_reportend = value;
    emit reportendChanged(value);
}

bool AppSettings::isOnline() const { return m_isOnline; }

QString AppSettings::currentversion() const { return m_currentversion; }

// Begins as the version built into the program, set directly in the constructor.
void AppSettings::setCurrentversion(const QString &value)
{
    if (m_currentversion == value)
        return;
    m_currentversion = value;
    emit currentversionChanged(value);
}

QString AppSettings::latestversion() const { return m_latestversion; }

void AppSettings::setLatestversion(const QString &value)
{
    if (m_latestversion == value)
        return;
    m_latestversion = value;
    emit latestversionChanged(value);
}

QString AppSettings::updateurl() const { return m_updateurl; }

void AppSettings::setUpdateurl(const QString &value)
{
    if (m_updateurl == value)
        return;
    m_updateurl = value;
    emit updateurlChanged(value);
}

QString AppSettings::updatestatus() const { return m_updatestatus; }

void AppSettings::setUpdatestatus(const QString &value)
{
    if (m_updatestatus == value)
        return;
    m_updatestatus = value;
    emit updatestatusChanged(value);
}

QString AppSettings::updatechangelog() const { return m_updatechangelog; }

void AppSettings::setUpdatechangelog(const QString &value)
{
    if (m_updatechangelog == value)
        return;
    m_updatechangelog = value;
    emit updatechangelogChanged(value);
}

qlonglong AppSettings::bytesReceived() const { return m_bytesReceived; }

qlonglong AppSettings::bytesReceivedTotal() const { return m_bytesReceivedTotal; }

void AppSettings::setBytesReceivedTotal(qlonglong value)
{
    if (m_bytesReceivedTotal == value)
        return;
    m_bytesReceivedTotal = value;
    emit bytesReceivedTotalChanged(value);
}

QString AppSettings::downloadSpeed() const { return m_downloadSpeed; }

void AppSettings::setDownloadSpeed(const QString &value)
{
    if (m_downloadSpeed == value)
        return;
    m_downloadSpeed = value;
    emit downloadSpeedChanged(value);
}

bool AppSettings::updateReady() const { return m_updateReady; }

void AppSettings::setUpdateReady(bool value)
{
    if (m_updateReady == value)
        return;
    m_updateReady = value;
    emit updateReadyChanged(value);
}

QString AppSettings::salesmode() const { return m_salesmode; }

// Kept in memory until save() writes it, and read back by loadSettings().
void AppSettings::setSalesmode(const QString &value)
{
    if (m_salesmode == value)
        return;
    m_salesmode = value;
    emit salesmodeChanged(value);
}

// This value and the three that follow, popass, posection and polevel, are held in memory only:
// neither loadSettings() nor save() touches them.
QString AppSettings::pouser() const { return m_pouser; }

void AppSettings::setPouser(const QString &value)
{
    if (m_pouser == value)
        return;
    m_pouser = value;
    emit pouserChanged(value);
}

QString AppSettings::popass() const { return m_popass; }

void AppSettings::setPopass(const QString &value)
{
    if (m_popass == value)
        return;
    m_popass = value;
    emit popassChanged(value);
}

QString AppSettings::posection() const { return m_posection; }

void AppSettings::setPosection(const QString &value)
{
    if (m_posection == value)
        return;
    m_posection = value;
    emit posectionChanged(value);
}

QString AppSettings::polevel() const { return m_polevel; }

void AppSettings::setPolevel(const QString &value)
{
    if (m_polevel == value)
        return;
    m_polevel = value;
    emit polevelChanged(value);
}

UserPermissions* AppSettings::permissions() const { return m_permissions; }

// Swaps the pointer without deleting the old object or taking ownership of the new one. The object
// made in the constructor stays a child of this one and lives as long as it does; a replacement
// must be kept alive by its own parent or caller.
void AppSettings::setPermissions(UserPermissions* value)
{
    if (m_permissions == value)
        return;
    m_permissions = value;
    emit permissionsChanged(value);
}

FramesDataSettings* AppSettings::framesdata() const { return m_framesdata; }

// Ownership works as in setPermissions(). A null pointer is allowed, and save() then skips the
// frame settings.
void AppSettings::setFramesdata(FramesDataSettings* value)
{
    if (m_framesdata == value)
        return;
    m_framesdata = value;
    emit framesdataChanged(value);
}

bool AppSettings::showmasterproducts() const { return m_showmasterproducts; }

void AppSettings::setShowmasterproducts(bool value)
{
    if (m_showmasterproducts == value)
        return;
    m_showmasterproducts = value;
    emit showmasterproductsChanged(value);
}

ProductListSettings* AppSettings::productlistsettings() const { return m_productlistsettings; }

bool AppSettings::warehousemode() const { return m_warehousemode; }

void AppSettings::setWarehousemode(bool value)
{
    if (m_warehousemode == value)
        return;
    m_warehousemode = value;
    emit warehousemodeChanged(value);
}

bool AppSettings::multipartsync() const { return m_multipartsync; }

void AppSettings::setMultipartsync(bool value)
{
    if (m_multipartsync == value)
        return;
    m_multipartsync = value;
    emit multipartsyncChanged(value);
}

bool AppSettings::planogramwarehousemode() const { return m_planogramwarehousemode; }

void AppSettings::setPlanogramwarehousemode(bool value)
{
    if (m_planogramwarehousemode == value)
        return;
    m_planogramwarehousemode = value;
    emit planogramwarehousemodeChanged(value);
}

bool AppSettings::debugmode() const { return m_debugmode; }

void AppSettings::setDebugmode(bool value)
{
    if (m_debugmode == value)
        return;
    m_debugmode = value;
    emit debugmodeChanged(value);
}

bool AppSettings::planogramfromsales() const { return m_planogramfromsales; }

// Does not clear planogramfromshipments: the two flags are independent here and both can be on.
void AppSettings::setPlanogramfromsales(bool value)
{
    if (m_planogramfromsales == value)
        return;
    m_planogramfromsales = value;
    emit planogramfromsalesChanged(value);
}

bool AppSettings::planogramfromshipments() const { return m_planogramfromshipments; }

void AppSettings::setPlanogramfromshipments(bool value)
{
    if (m_planogramfromshipments == value)
        return;
    m_planogramfromshipments = value;
    emit planogramfromshipmentsChanged(value);
}

QString AppSettings::processingmessage() const { return m_processingmessage; }

// Created in the constructor and owned by this object, so callers must not delete it.
RavelSyncController* AppSettings::synccontroller() const { return m_synccontroller; }

QStringList AppSettings::tabletotals() const { return m_tabletotals; }

// The lists are compared entry by entry and in order, so the same totals in another order count as
// a change.
void AppSettings::setTabletotals(const QStringList &value)
{
    if (m_tabletotals == value)
        return;
    m_tabletotals = value;
    emit tabletotalsChanged(value);
}

bool AppSettings::autoSyncOnHome() const { return m_autoSyncOnHome; }

// The switch and its timer value are separate properties, so changing one leaves the other as it
// was. Both reach the store through writeFeatureSettings().
void AppSettings::setAutoSyncOnHome(bool value)
{
    if (m_autoSyncOnHome == value)
        return;
    m_autoSyncOnHome = value;
    emit autoSyncOnHomeChanged(value);
}

qlonglong AppSettings::autoSyncTimer() const { return m_autoSyncTimer; }

void AppSettings::setAutoSyncTimer(qlonglong value)
{
    if (m_autoSyncTimer == value)
        return;
    m_autoSyncTimer = value;
    emit autoSyncTimerChanged(value);
}

bool AppSettings::autoSyncOnDisplay() const { return m_autoSyncOnDisplay; }

void AppSettings::setAutoSyncOnDisplay(bool value)
{
    if (m_autoSyncOnDisplay == value)
        return;
    m_autoSyncOnDisplay = value;
    emit autoSyncOnDisplayChanged(value);
}

qlonglong AppSettings::autoSyncOnDisplayTimer() const { return m_autoSyncOnDisplayTimer; }

// Separate from autoSyncTimer, so the display mode can keep an interval of its own.
void AppSettings::setAutoSyncOnDisplayTimer(qlonglong value)
{
    if (m_autoSyncOnDisplayTimer == value)
        return;
    m_autoSyncOnDisplayTimer = value;
    emit autoSyncOnDisplayTimerChanged(value);
}

bool AppSettings::displayunit() const { return m_displayunit; }

// The signal also feeds the sync controller, so assigning the field directly would leave the
// controller with the old mode.
void AppSettings::setDisplayunit(bool value)
{
    if (m_displayunit == value)
        return;
    m_displayunit = value;
    emit displayunitChanged(value);
}
