import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Window 2.2
import "."

// Display mode in a window of its own (Windowed).
ApplicationWindow {
    id: approot
    title: "Ravel Display Mode"
    width: 1280
    height: 720
    visible: true
    visibility: Window.Windowed

    PageDisplayMode {
        id: page
        anchors.fill: parent
    }

    Component.onCompleted: reader.pollStart()

    // Leaving ends polling and logging and posts one sync.
    onClosing: {
        console.log("displaymode onCLosing")
        page.stopVideos()
        reader.pollEnd()
        reader.logging = false
        appsettings.postMessage("sync")
    }
}
