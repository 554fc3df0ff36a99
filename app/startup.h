#pragma once
// The program's start-up: the application-wide objects, the QML type
// registrations and the whole start sequence.

#include <QString>

class QQmlApplicationEngine;
class QQmlEngine;
class AlertManager;
class AppSettings;
class DownloadManager;
class RavelController;
class PrinterWidget;
class Style;

namespace Startup {

// Key of the single-instance shared-memory segment.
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

// Import paths of the QML engine.
void addImportPaths(QQmlEngine *engine);

// The whole start sequence; returns the process exit code.
int run(int argc, char *argv[]);

} // namespace Startup
