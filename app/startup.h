#pragma once
// The program's start-up: the application-wide objects, the QML type
// registrations and the whole start sequence.

#include "app/core/database.h"

#include <QString>

#include <atomic>
#include <functional>

class QQmlApplicationEngine;
class QQmlEngine;
class AlertManager;
class AppSettings;
class DownloadManager;
class RavelController;
class PrinterWidget;
class Style;

namespace Startup {

// Key of the single-instance shared-memory segment: one per user and
// runtime folder (XDG_RUNTIME_DIR).
QString instanceKey();

// Writes a start-up milestone, followed by the local time when timed.
void milestone(const char *text, bool timed = true);

// The application-wide objects; created once, never deleted.
struct AppObjects
{
    AppSettings *appsettings = nullptr;
    Style *appstyle = nullptr;
    DownloadManager *downloader = nullptr;
    AlertManager *alertmanager = nullptr;
    RavelController *reader = nullptr;
    PrinterWidget *printer = nullptr;
};

// Creates the application-wide objects in start-up order (each logs its
// milestone), registers the meta-types, the placeholder types and the reader
// driver type, and publishes the objects on the engine's root context.
AppObjects createAppObjects(QQmlEngine *engine);

// Registers the meta-types that pass through properties and queued signals.
void registerTypes();

// Adds the embedded fonts; returns how many were added.
int loadFonts();

// Loads the web view module's platform plugin before the application object
// exists, as the web view needs; call it before QApplication.
void prepareWebView();

// Import paths of the QML engine.
void addImportPaths(QQmlEngine *engine);

// Opens the local database at `path` as the default connection. A damaged
// database is first moved aside whole (Database::setAside) and a new one
// started, which the next login fills with a fresh copy; `kept` gets where
// the damaged one went. Label runs a kill or a full disk left unsettled are
// settled (PrinterWidget::completePendingStock). Returns what the person
// must be told, or an empty text. A database that cannot be opened is logged and start-up goes on.
QString openDatabase(const QString &path, QString *kept = nullptr);

// Looks at the database at `path` for damage.
using Checker = std::function<Database::Health(const QString &path, QString *detail, const std::atomic<bool> *stop)>;
// Gets what the person must be told (or an empty text) and where a damaged
// database went.
using Verdict = std::function<void(const QString &notice, const QString &kept)>;

// As openDatabase, with the check on a thread of its own: returns at once
// with the default connection open for reading only (Database::checkPending
// holds until the verdict). On the verdict, on the thread of `context`: a
// damaged database is set aside as openDatabase does and a new one opened,
// else the connection takes writes; then `done` runs and what waited for
// the verdict (Database::afterCheck). A program that quits meanwhile stops
// the check and changes nothing. Without a file to check it all happens at
// once. `checker` stands in for Database::check.
void openDatabaseBehind(const QString &path, QObject *context, const Verdict &done,
                        const Checker &checker = Checker());

// The desktop window's main document.
inline const char *desktopMain() { return "qrc:/UI/desktop/main.qml"; }

// Called once the main window shows, with the engine that loaded it.
using ShownHook = std::function<void(QQmlApplicationEngine &engine)>;

// The whole start sequence with this main document; returns the process
// exit code.
int run(int argc, char *argv[], const QString &mainDocument = QString::fromLatin1(desktopMain()),
        const ShownHook &shown = ShownHook());

} // namespace Startup
