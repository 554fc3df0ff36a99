#include "startup.h"

#include "app/alertmanager.h"
#include "app/appsettings.h"
#include "app/core/picturegate.h"
#include "app/core/clientindexes.h"
#include "app/core/database.h"
#include "app/devicemodel.h"
#include "display/livestats.h"
#include "app/dummyobject.h"
#include "app/qmltypes.h"
#include "app/ravelhelper.h"
#include "app/core/sqlquerymodel.h"
#include "app/style.h"
#include "app/core/userpermissions.h"
#include "app/core/workerthreads.h"
#include "models/products/productmodel.h"
#include "labels/printerwidget.h"
#include "readers/ravelcontroller.h"
#include "sync/carriedchanges.h"
#include "sync/downloadmanager.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSharedMemory>
#include <QSqlRecord>
#include <QThread>
#include <QtWebEngine>

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace Startup {

QString instanceKey()
{
    // One running Ravel per user and runtime folder: another user of the
    // same PC starts his own, and so does a program given its own folder.
    QByteArray scope = qgetenv("XDG_RUNTIME_DIR");
#ifdef Q_OS_UNIX
    scope += ':' + QByteArray::number(uint(::getuid()));
#else
    scope += ':' + qgetenv("USERNAME");
#endif
    return QStringLiteral("o2o8m9f1-dq36-cz21-wl35-kl909l2w22u4-")
        + QString::fromLatin1(QCryptographicHash::hash(scope, QCryptographicHash::Sha1).toHex().left(12));
}

void milestone(const char *text, bool timed)
{
    if (timed)
        qDebug().noquote() << text << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    else
        qDebug().noquote() << text;
}

void addImportPaths(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("UI"));
    engine->addImportPath(QStringLiteral("UI/jbQuick/Charts"));
    engine->addImportPath(QStringLiteral("../UI/jbQuick/Charts"));
    engine->addImportPath(QStringLiteral("../Resources/UI"));
    engine->addImportPath(QStringLiteral("qrc:/UI"));
}

int loadFonts()
{
    static const char *fonts[] = {
        ":UI/fonts/fontawesome-webfont.ttf",       ":UI/fonts/LiberationSans-Bold.ttf",
        ":UI/fonts/LiberationSans-BoldItalic.ttf", ":UI/fonts/LiberationSans-Italic.ttf",
        ":UI/fonts/LiberationSans-Regular.ttf",
    };
    int added = 0;
    for (const char *font : fonts) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) >= 0)
            ++added;
    }
    return added;
}

AppObjects createAppObjects(QQmlEngine *engine)
{
    AppObjects objects;
    QQmlContext *context = engine->rootContext();

    objects.appsettings = new AppSettings(nullptr);
    milestone("AppSettings Created");
    context->setContextProperty(QStringLiteral("appsettings"), objects.appsettings);
    milestone("AppSettings setContextProperty");

    objects.appstyle = new Style();
    context->setContextProperty(QStringLiteral("appstyle"), objects.appstyle);
    milestone("Style Created");

    objects.downloader = new DownloadManager();
    context->setContextProperty(QStringLiteral("downloader"), objects.downloader);
    milestone("DownloadManager Created");

    objects.alertmanager = new AlertManager();
    milestone("AlertManager Created");
    context->setContextProperty(QStringLiteral("alertmanager"), objects.alertmanager);

    registerTypes();
    milestone("Settings Loaded");
    milestone("Reader Loaded");

    registerQmlTypes();
    PictureGate::install(engine);
    // products with a template document of their own get generated text
    ProductModel::setTemplateQmlBuilder([](const QVariant &json, int product_id, bool live, bool imports, int index) {
        return RavelHelper::qmlFromJson(json, product_id, live, imports, index);
    });

    objects.reader = new RavelController();
    context->setContextProperty(QStringLiteral("reader"), objects.reader);
    qRegisterMetaType<RavelReader *>("RavelReader");
    qRegisterMetaType<RavelReader::State>("RavelReader::State");
    registerReaderQmlTypes();
    milestone("Platform Specific Reader Loaded");

    // Parent: the widget with the keyboard focus now (normally none).
    objects.printer = new PrinterWidget(QApplication::focusWidget());
    context->setContextProperty(QStringLiteral("printer"), objects.printer);
    return objects;
}

void registerTypes()
{
    qRegisterMetaType<QSqlRecord>("QSqlRecord");
    qRegisterMetaType<SqlQueryModel *>("SqlQueryModel");
    qRegisterMetaType<DeviceModel *>("DeviceModel");
    qRegisterMetaType<LiveStats *>("LiveStats");
    qRegisterMetaType<UserPermissions *>("UserPermissions");
}

// On Linux a segment outlives a killed process; release it when no running
// instance holds it any more.
static void releaseStaleSegment(const QString &key)
{
    QSharedMemory stale(key);
    if (stale.attach())
        stale.detach();
}

namespace {

// Sets a damaged database aside; returns what the person must be told.
QString setAsideDamaged(const QString &path, const QString &detail, QString *kept)
{
    qWarning() << "Startup: the local database is damaged:" << detail;
    QString error;
    const QString aside = Database::setAside(path, &error);
    if (aside.isEmpty()) {
        return QCoreApplication::translate("Startup", "The local database is damaged and could not be set "
                                                      "aside (%1). Close Ravel and move %2 elsewhere.")
            .arg(error, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
    // The new file is empty: the next login copies the server's database
    // into it, whatever the server says.
    RavelSyncController::setDamagedKept(aside);
    if (kept)
        *kept = aside;
    return QCoreApplication::translate("Startup", "The local database was damaged, so it was set aside "
                                                  "unchanged as %1. Changes in it not yet sent to the server "
                                                  "are not sent from there. The next login downloads a "
                                                  "fresh copy.")
        .arg(QDir::toNativeSeparators(aside));
}

// Writes are recorded from the first one on; a copy that did not finish
// is done again at the login instead. A database an earlier build made
// gets the program's indexes it lacks, built off the interface thread once
// the start's check has let other connections open.
// What it must tell: the label runs a kill or a full disk left unsettled.
QString recordChanges()
{
    QString told;
    if (!RavelSyncController::copyPending()) {
        LocalChanges::ensure(SettingsStore::read(QStringLiteral("lastSynced")).toString());
        told = PrinterWidget::completePendingStock();
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { SyncDatabase::indexInBackground(); },
                                      Qt::QueuedConnection);
        else
            ClientIndexes::create();
    }
    return told;
}

QString joined(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char('\n') + second;
}

} // namespace

QString openDatabase(const QString &path, QString *kept)
{
    QString notice;
    QString detail;
    switch (Database::check(path, &detail)) {
    case Database::Health::Sound:
        break;
    case Database::Health::Unreadable:
        // Nothing known about its content: it stays, and every statement
        // that fails on it says so.
        qWarning() << "Startup: the local database could not be checked:" << detail;
        break;
    case Database::Health::Damaged:
        notice = setAsideDamaged(path, detail, kept);
        break;
    }
    if (!notice.isEmpty())
        qWarning().noquote() << "Startup:" << notice;

    Database::openDefault(path);
    CarriedChanges::pruneEmptyAside();
    return joined(notice, recordChanges());
}

void openDatabaseBehind(const QString &path, QObject *context, const Verdict &done, const Checker &checker)
{
    // Every page is read only after a run that did not end cleanly; a file
    // SQLite found damaged then is set aside unread.
    QString recorded;
    const Database::LastRun last = Database::lastRun(path, &recorded);
    Database::beginRun(path);
    switch (last) {
    case Database::LastRun::Clean:
        qDebug() << "Startup: the last run ended cleanly: the database's head and schema are checked";
        break;
    case Database::LastRun::Unclean:
        qDebug() << "Startup: the last run did not end cleanly: every page of the database is checked";
        break;
    case Database::LastRun::Damaged:
        qWarning() << "Startup: the last run found the database damaged:" << recorded;
        break;
    }
    // No plain file: nothing to read at length, and no connection may meet
    // a log without its database before the check has.
    if (!QFileInfo(path).isFile() || !context) {
        QString kept;
        const QString notice = openDatabase(path, &kept);
        done(notice, kept);
        return;
    }
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    if (!Database::openDefaultReading(path)) {
        QString kept;
        const QString notice = openDatabase(path, &kept);
        done(notice, kept);
        return;
    }
    Database::beginCheck();

    struct Outcome
    {
        Database::Health health = Database::Health::Unreadable;
        QString detail;
        std::atomic<bool> stop{false};
    };
    auto outcome = std::make_shared<Outcome>();
    Checker check = checker;
    if (!check && last == Database::LastRun::Damaged) {
        check = [recorded](const QString &, QString *detail, const std::atomic<bool> *) {
            if (detail)
                *detail = recorded;
            return Database::Health::Damaged;
        };
    } else if (!check) {
        const bool walk = last == Database::LastRun::Unclean;
        check = [walk](const QString &file, QString *detail, const std::atomic<bool> *stop) {
            // the default connection has the file open: its log stays
            return Database::check(file, detail, stop, false, walk);
        };
    }
    QThread *thread = QThread::create([outcome, check, path] {
        outcome->health = check(path, &outcome->detail, &outcome->stop);
    });
    thread->setObjectName(QStringLiteral("ravel-startcheck"));

    // The log and its index that the reading made, when it wrote nothing
    // to them: they go again (the reading connection neither writes nor
    // removes them by name at its close).
    const auto tidy = [=] {
        if (!hadWal && QFileInfo(wal).size() == 0) {
            QFile::remove(wal);
            if (!hadShm)
                QFile::remove(shm);
        }
    };

    // A program that ends meanwhile stops the check and applies nothing;
    // the connection stays, reading only, to the end.
    WorkerThreads::onAppEnd(thread, [=] {
        outcome->stop = true;
        thread->wait();
        Database::abandonCheck();
        tidy();
    });
    QObject::connect(thread, &QThread::finished, context, [=] {
        thread->deleteLater();
        if (outcome->stop)
            return;
        QString notice;
        QString kept;
        switch (outcome->health) {
        case Database::Health::Unreadable:
            qWarning() << "Startup: the local database could not be checked:" << outcome->detail;
            Q_FALLTHROUGH();
        case Database::Health::Sound:
            if (!Database::endReading())
                qWarning() << "Startup: the local database could not be opened for writing";
            break;
        case Database::Health::Damaged:
            // Nothing may have it open while it is renamed.
            Database::closeDefaultUntouched();
            tidy();
            notice = setAsideDamaged(path, outcome->detail, &kept);
            Database::openDefault(path);
            break;
        }
        if (!notice.isEmpty())
            qWarning().noquote() << "Startup:" << notice;
        notice = joined(notice, recordChanges());
        LocalChanges::setAuthor(SessionState::userId());
        done(notice, kept);
        Database::endCheck(outcome->health);
    });
    thread->start();
}

#ifdef Q_OS_UNIX
namespace {

int g_quitPipe[2] = {-1, -1};

void askToQuit(int)
{
    const char byte = 1;
    if (::write(g_quitPipe[1], &byte, 1) < 0) {
        // nothing more can be done inside a signal handler
    }
}

// The session's end or a plain kill asks the program to end: it ends as
// when its window closes, cleanly.
void quitOnTermination(QCoreApplication *app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_quitPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        if (::read(g_quitPipe[0], &byte, 1) < 0) {
            // the quit follows all the same
        }
        qDebug() << "Startup: asked to end";
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = askToQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace
#endif

int run(int argc, char *argv[], const QString &mainDocument, const ShownHook &shown)
{
    milestone("Application Start");
    // before anything opens a database
    Database::watchDamage();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    prepareWebView();

    NetworkAccess::initialise();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Merovant"));
    QCoreApplication::setApplicationName(QStringLiteral("Ravel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RAVEL_VERSION));

    releaseStaleSegment(instanceKey());
    QSharedMemory instance(instanceKey());
    if (!instance.create(512, QSharedMemory::ReadWrite)) {
        qWarning() << "Can't start more than one instance of the application.";
        return 0;
    }
    qDebug() << "Application started successfully.";
#ifdef Q_OS_UNIX
    quitOnTermination(&app);
#endif

    QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));

    QQmlApplicationEngine engine;
    addImportPaths(&engine);
    loadFonts();

    // The check runs behind the login page; what it finds is shown there.
    QPointer<AppSettings> settings;
    QString notice;
    openDatabaseBehind(QString::fromLatin1(Database::fileName), &app, [&settings, &notice](const QString &found, const QString &) {
        if (found.isEmpty())
            return;
        if (settings)
            settings->setErrormsg(found);
        else
            notice = found;
    });
    qDebug() << "FONTS: " << QFontDatabase().families();
    qDebug() << "PC Database Setup";
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen())
        qDebug() << "Unable to open Database";
    qDebug() << "databaseName: " << db.databaseName();
    milestone("Database Started");

    AppObjects objects = createAppObjects(&engine);
    settings = objects.appsettings;
    if (!notice.isEmpty())
        objects.appsettings->setErrormsg(notice);

    registerModelQmlTypes();
    milestone("Loaded qmlRegisterTypes");
    milestone("attempting viewer.load desktop");

    if (objects.appsettings->startindisplaymode())
        objects.appsettings->setStartedindisplaymode(true);

    engine.load(QUrl(mainDocument));

    milestone("starting setNetworkAccessManagerFactory");
    engine.setNetworkAccessManagerFactory(new RavelNetworkAccessManagerFactory());
    milestone("completed setNetworkAccessManagerFactory");

    QQuickWindow *window = engine.rootObjects().isEmpty()
                               ? nullptr
                               : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        qCritical() << "Startup: the main document did not produce a window";
        return 1;
    }
    milestone("About to Show UI");
    window->show();
    milestone("Window Showing");
    if (shown)
        shown(engine);

    if (!objects.appsettings->startindisplaymode())
        objects.appsettings->checkLatestVersion();

    const int code = app.exec();
    // The workers let go of the database before its log is emptied; a
    // clean end: the next start reads no page it need not.
    WorkerThreads::stopAll();
    Database::endRun();
    return code;
}

} // namespace Startup
