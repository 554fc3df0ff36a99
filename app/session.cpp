// The user's session: login steps, session save, device check, logout.

#include "app/appsettings.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "app/core/synchold.h"

#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/core/credentialstore.h"
#include "app/core/permissions.h"
#include "framesdata/framesdatasettings.h"
#include "sync/apitoken.h"
#include "sync/serverclock.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *kTimeFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace

bool AppSettings::sessionCurrent(quint64 epoch) const
{
    return epoch == SessionState::epoch();
}

void AppSettings::onControllerProcessing(bool processing)
{
    SyncHold::setSyncing(processing || m_isSyncing);
    if (processing)
        m_operationEpoch = SessionState::epoch();
}

void AppSettings::loginAndRedirect()
{
    qDebug() << "loginAndRedirect called";

    // An operation that began before a logout must not reopen the session,
    // and only a login opens one.
    if (!operationCurrent() || (!m_loggedIn && !m_loginPending)) {
        qDebug() << "loginAndRedirect: no session to continue, ignored";
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }
    const bool succeeded = m_synccontroller->lastOperationSucceeded();
    if (!m_loggedIn && !succeeded) {
        // The login chain failed: its error is already shown.
        m_loginPending = false;
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }
    m_loginPending = false;
    // The upload before a logout ends the logout, not here.
    if (m_logoutPending) {
        setIsWaiting(false);
        setIsSyncing(false);
        return;
    }

    setUser_id(m_synccontroller->user_id());
    setDevice_id(m_synccontroller->device_id());
    // Only a chain that finished cleanly moves the synchronisation time on,
    // so rows changed before a failed upload are sent next time.
    // Server rows left out for unsent changes here come again next time.
    if (succeeded && !m_synccontroller->rowsHeldBack() && m_synccontroller->operationStarted().isValid()) {
        const QDateTime started = m_synccontroller->operationStarted().toUTC();
        SessionState::setLastSynced(ServerClock::syncedSince(started).toString(QString::fromLatin1(kTimeFormat)),
                                    started.toString(QString::fromLatin1(kTimeFormat)));
        // Rows left out until it moved on go with the next sync.
        LocalChanges::releaseSentKeys(SessionState::lastSynced());
        emit lastSyncedChanged();
    }
    const bool wasLoggedIn = m_loggedIn;
    m_loggedIn = true;
    emit loggedInChanged();
    if (succeeded)
        setErrormsg(QString());
    else if (wasLoggedIn && m_synccontroller->operation() == QLatin1String("syncupload"))
        // A refused upload reaches the user who made the changes (the
        // stock pages show the failures of their own steps).
        emit syncFailed(Database::damageMet() ? Database::damageNotice() : m_synccontroller->errormsg());
    // Each step below may wait for an answer while the window runs: a
    // logout meanwhile ends the chain, whose session is then gone.
    const auto ended = [this](const char *step) {
        if (operationCurrent() && m_loggedIn)
            return false;
        qDebug() << "loginAndRedirect: the session ended during" << step << "- not continued";
        return true;
    };
    saveSettings();
    setIsWaiting(false);
    setIsSyncing(false);
    qDebug() << "saveSettings complete";
    if (ended("the session save"))
        return;

    if (!validateDevice()) {
        qDebug() << "ShowDeviceSetup";
        emit showDeviceSetup();
        return;
    }
    if (m_framesdata)
        m_framesdata->updateToken();
    if (ended("the catalogue sign-in"))
        return;
    updateApiToken();
    if (ended("the token request"))
        return;
    qDebug() << "showhome";
    emit showHome();
}

bool AppSettings::saveSettings()
{
    SettingsStore settings;
    if (settings.value(QStringLiteral("username")).toString() != m_username)
        m_template_product_id = 0;

    settings.setValue(QStringLiteral("username"), m_username);
    // The password is stored only at the user's word ("Remember me"); else
    // the session keeps it in memory and an earlier stored one goes.
    const bool kept = m_rememberme ? CredentialStore::write(QStringLiteral("password"), m_password)
                                   : CredentialStore::remove(QStringLiteral("password"));
    if (kept) {
        m_passwordNotKeptTold = false;
    } else if (m_rememberme && !m_password.isEmpty() && !m_passwordNotKeptTold) {
        m_passwordNotKeptTold = true;
        emit passwordNotRemembered(tr("Your password was not remembered: the credential store (the desktop's "
                                      "keyring) did not keep it. You will be asked for it at the next login."));
    }
    settings.setValue(QStringLiteral("user_id"), SessionState::userId());
    settings.setValue(QStringLiteral("device_id"), SessionState::deviceId());
    settings.setValue(QStringLiteral("location_id"), SessionState::locationId());
    settings.setValue(QStringLiteral("device_schema"), m_device_schema);
    settings.setValue(QStringLiteral("lastSynced"), SessionState::lastSynced());
    settings.setValue(QStringLiteral("lastSyncedEcho"), SessionState::lastSyncedEcho());
    settings.setValue(QStringLiteral("rememberme"), m_rememberme);
    settings.setValue(QStringLiteral("startindisplaymode"), m_startindisplaymode);
    // An address edited in the settings file since it was read (Ravel
    // open meanwhile) is the one to keep, not the older one held here.
    if (const QString onFile = settings.value(QStringLiteral("ravelurl")).toString();
        settings.contains(QStringLiteral("ravelurl")) && onFile != m_ravelurlRead)
        setRavelurl(onFile);
    settings.setValue(QStringLiteral("ravelurl"), m_ravelurl);
    m_ravelurlRead = m_ravelurl;

    storeCacheUrl(settings);

    settings.setValue(QStringLiteral("readertype"), m_readertype);
    settings.setValue(QStringLiteral("template_product_id"), m_template_product_id);
    settings.setValue(QStringLiteral("salesmode"), m_salesmode);
    writeFeatureSettings(settings);

    QSqlQuery client;
    if (client.exec(QStringLiteral("SELECT title FROM client LIMIT 1"))) {
        if (client.next())
            setClient(client.value(0).toString());
    } else {
        qDebug() << "Permission Query Failed: " << client.lastError().text();
    }

    QString name;
    const bool found = Permissions::loadLevels(SessionState::userId(), &name);
    if (found)
        setFullname(name);
    return found;
}

bool AppSettings::validateDevice()
{
    const int location = SessionState::locationId();
    int held = 0;
    bool valid = RavelSyncController::checkDevice(location, SessionState::deviceId(), SessionState::userId(),
                                                  m_savedDeviceTitle, &held);
    // A device its user may not move stays where its row places it, and the
    // session works there; a row placed nowhere yet asks for the setup.
    if (!valid && held > 0 && held != location) {
        qDebug() << "validateDevice: the session follows the device to location" << held;
        setLocation_id(held);
        SettingsStore::write(QStringLiteral("location_id"), held);
        valid = RavelSyncController::checkDevice(held, SessionState::deviceId(), SessionState::userId(),
                                                 m_savedDeviceTitle);
    }
    if (!valid)
        return false;
    // The row holds the name saved at setup now; it goes up with the next
    // sync. A name the row did not take stays, written at the next check.
    if (!m_savedDeviceTitle.isNull() && storedDeviceTitle() == m_savedDeviceTitle)
        m_savedDeviceTitle = QString();
    return true;
}

QString AppSettings::storedDeviceTitle(bool *found)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT title FROM devices WHERE device_id=:device_id"));
    q.bindValue(QStringLiteral(":device_id"), SessionState::deviceId());
    const bool here = q.exec() && q.next();
    if (found)
        *found = here;
    return here ? q.value(0).toString() : QString();
}

QString AppSettings::deviceRowTitle() const
{
    if (!m_savedDeviceTitle.isNull())
        return m_savedDeviceTitle;
    bool found = false;
    const QString stored = storedDeviceTitle(&found);
    return found ? stored : m_device_title;
}

void AppSettings::logout()
{
    if (SyncHold::held()) {
        qDebug() << "AppSettings::logout: after the print run in progress";
        SyncHold::whenReleased(this, [this] { logout(); });
        return;
    }
    if (m_logoutPending)
        return;
    // A damaged file tells nothing sure of what reached the server, and
    // sends nothing more: the logout goes ahead, with what to do.
    if (Database::damageMet()) {
        finishLogout();
        setErrormsg(Database::damageNotice());
        return;
    }
    // The user's changes go up while their credentials are valid; other
    // users' changes wait for them.
    const int unsent = m_loggedIn && !RavelSyncController::copyPending() ? m_synccontroller->unsentCount() : 0;
    if (unsent != 0) {
        if (m_synccontroller->processing()) {
            emit logoutBlocked(unsent, tr("A synchronisation is running. Wait for it to end before logging out."));
            return;
        }
        m_logoutPending = true;
        connect(m_synccontroller, &RavelSyncController::operationComplete, this, &AppSettings::logoutUploadEnded,
                Qt::UniqueConnection);
        m_synccontroller->performOperation(QStringLiteral("syncupload"));
        return;
    }
    finishLogout();
}

void AppSettings::logoutUploadEnded()
{
    disconnect(m_synccontroller, &RavelSyncController::operationComplete, this, &AppSettings::logoutUploadEnded);
    if (!m_logoutPending)
        return;
    m_logoutPending = false;
    const int unsent = m_synccontroller->unsentCount();
    // Nothing of the user's left unsent: the logout goes ahead.
    if (unsent == 0) {
        finishLogout();
        return;
    }
    if (Database::damageMet()) {
        finishLogout();
        setErrormsg(Database::damageNotice());
        return;
    }
    QString why = m_synccontroller->lastOperationSucceeded() ? QString() : m_synccontroller->errormsg();
    // Changes set aside wait for the right or for the user to give them up.
    if (why.isEmpty() && !m_synccontroller->setaside().isEmpty())
        why = tr("your rights do not allow %1 of them").arg(m_synccontroller->setaside().size());
    const QString text = tr("%1 of your changes could not be sent to the server%2. You are still logged in: "
                            "log out anyway and they wait on this device until you log in again.")
                             .arg(unsent < 0 ? tr("Some") : QString::number(unsent),
                                  why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    setErrormsg(text);
    emit logoutBlocked(unsent, text);
}

void AppSettings::logoutAnyway()
{
    if (m_logoutPending)
        return;
    finishLogout();
}

void AppSettings::finishLogout()
{
    // First: replies handled while the session is saved belong to no session.
    SessionState::endSession();
    m_loginPending = false;
    if (!m_rememberme) {
        setUsername(QString());
        setPassword(QString());
        // The REST tokens are credentials too: none stays for the next person.
        if (!ApiToken::forget())
            qWarning() << "AppSettings::logout: the credential store did not remove the REST tokens";
    }
    saveSettings();
    setUser_id(0);
    // What was said to the logged-in user (a refused upload's "you are still
    // logged in") is no longer true; a damaged database's notice still is.
    setErrormsg(Database::damageMet() ? Database::damageNotice() : QString());
    setSuccessmsg(QStringLiteral("Logged out successfully"));
    m_loggedIn = false;
    emit loggedInChanged();
    emit showLogin();
}

void AppSettings::analyseDb()
{
    ClientIndexes::create();
    // Sampled statistics: cheap on a large database, and run again it
    // changes nothing.
    QSqlQuery q;
    q.exec(QStringLiteral("PRAGMA analysis_limit=1000"));
    q.exec(QStringLiteral("ANALYZE;"));
    q.exec(QStringLiteral("PRAGMA analysis_limit=0"));
    emit saveSuccessful();
}

bool AppSettings::secureAccess(const QString &section, const QString &level, int location_id)
{
    return Permissions::secureAccess(section, level, location_id);
}

bool AppSettings::secureAccess(const QString &section, const QString &level)
{
    return Permissions::secureAccess(section, level, 0);
}
