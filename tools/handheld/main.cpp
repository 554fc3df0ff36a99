// ravel-handheld: the touch front end on this machine, with a side panel
// holding the handheld reader's trigger, barcode scanner and battery.

#include "app/startup.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv, QStringLiteral("qrc:/UI/mobile/main.qml"), [](QQmlApplicationEngine &engine) {
        QObject *handheld = engine.rootObjects().constFirst();
        engine.rootContext()->setContextProperty(QStringLiteral("handheldwindow"), handheld);
        engine.load(QUrl(QStringLiteral("qrc:/handheld/SidePanel.qml")));
    });
}
