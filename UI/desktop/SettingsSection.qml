import QtQuick 2.4
import QtQuick.Window 2.2
import "."

// The display's hidden settings corner: a code keypad, then the choice to
// leave display mode, the next start's mode and the live statistics.
Rectangle {
    id: root
    color: Qt.rgba(0, 0, 0, 0.8)
    state: "DISABLED"

    property bool showStats: false

    // The display window and loader of the page that loaded the display;
    // absent in a window document of its own.
    function hostWindow() {
        return typeof displaymode !== "undefined" && displaymode ? displaymode : null
    }
    function hostLoader() {
        return typeof displaymodeloader !== "undefined" && displaymodeloader ? displaymodeloader : null
    }

    function leaveDisplayMode() {
        if (appsettings.startedindisplaymode) {
            console.log("displaymode onCLosing")
            var loader = hostLoader()
            if (loader) {
                if (loader.item)
                    loader.item.stopVideos()
                loader.source = ""
            }
            reader.pollEnd()
            reader.logging = false
            console.log("Qt.quit()")
            Qt.quit()
            return
        }
        var w = hostWindow()
        if (!w)
            w = root.Window.window
        if (w)
            w.close()
    }

    function chooseNextStart(displayMode) {
        appsettings.startindisplaymode = displayMode
        appsettings.save()
    }

    onVisibleChanged: fadein.restart()
    NumberAnimation {
        id: fadein
        target: root
        property: "opacity"
        from: 0
        to: 1
        duration: 300
    }

    MouseArea {
        objectName: "bareoverlay"
        anchors.fill: parent
        onClicked: root.state = "DISABLED"
    }

    PasswordKeypad {
        id: keypad
        objectName: "keypad"
        anchors.centerIn: parent
        onPasswordCorrect: root.state = "SETTINGS"
    }

    StyledRectangle {
        id: statsbutton
        objectName: "statsbutton"
        width: 150
        height: 100
        color: "darkgrey"
        radius: 10
        border.width: 2
        border.color: "lightgrey"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 50
        visible: root.state === "SETTINGS" || (root.state === "PASSWORD" && !appsettings.startedindisplaymode)
        Text {
            anchors.fill: parent
            anchors.margins: 30
            color: "white"
            font.pixelSize: 30
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: root.showStats ? "Hide Stats" : "Show Stats"
        }
        StyledMouseArea {
            objectName: "statsbuttonarea"
            onClicked: {
                root.showStats = !root.showStats
                root.state = "DISABLED"
            }
        }
    }

    Rectangle {
        id: settingsoptions
        objectName: "settingsoptions"
        anchors.fill: parent
        color: "transparent"

        Column {
            anchors.centerIn: parent
            spacing: 20

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Exit Display Mode?")
                color: "white"
                font.pixelSize: 30
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                SettingsSectionBox {
                    objectName: "exityes"
                    text: qsTr("Yes")
                    onClicked: root.leaveDisplayMode()
                }
                SettingsSectionBox {
                    objectName: "exitno"
                    text: qsTr("No")
                    onClicked: root.state = "DISABLED"
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                objectName: "nextstartquestion"
                visible: appsettings.startedindisplaymode
                text: qsTr("On Next Startup Load?")
                color: "white"
                font.pixelSize: 30
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                visible: appsettings.startedindisplaymode
                SettingsSectionBox {
                    objectName: "nextregular"
                    text: qsTr("Regular Ravel")
                    color: appsettings.startindisplaymode ? "black" : "green"
                    onClicked: root.chooseNextStart(false)
                }
                SettingsSectionBox {
                    objectName: "nextdisplaymode"
                    text: qsTr("Display Mode")
                    color: appsettings.startindisplaymode ? "green" : "black"
                    onClicked: root.chooseNextStart(true)
                }
            }
        }
    }

    Timer {
        id: timer
        objectName: "keypadtimer"
        interval: 10000
        repeat: false
        running: false
        onTriggered: root.state = "DISABLED"
    }

    states: [
        State {
            name: "DISABLED"
            PropertyChanges { target: root; visible: false }
            StateChangeScript { script: timer.stop() }
        },
        State {
            name: "PASSWORD"
            PropertyChanges { target: root; visible: true }
            PropertyChanges { target: keypad; visible: true }
            PropertyChanges { target: settingsoptions; visible: false }
            StateChangeScript { script: { keypad.reset(); timer.restart() } }
        },
        State {
            name: "SETTINGS"
            PropertyChanges { target: root; visible: true }
            PropertyChanges { target: keypad; visible: false }
            PropertyChanges { target: settingsoptions; visible: true }
            StateChangeScript { script: timer.stop() }
        }
    ]
}
