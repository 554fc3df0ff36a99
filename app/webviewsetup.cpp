#include "startup.h"

#include <QDebug>
#include <QLibrary>
#include <QLibraryInfo>

// The web view's engine plugin sets the web engine up when it loads; loaded
// only once a QML page imports the web view, it would do so after the
// application object exists, which the web engine does not support.
void Startup::prepareWebView()
{
    static QLibrary plugin;
    if (plugin.isLoaded())
        return;
    plugin.setFileName(QLibraryInfo::location(QLibraryInfo::PluginsPath)
                       + QStringLiteral("/webview/libqtwebview_webengine"));
    if (!plugin.load())
        qDebug() << "web view plugin not loaded:" << plugin.errorString();
}
