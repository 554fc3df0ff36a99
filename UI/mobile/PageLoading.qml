import QtQuick 2.2
import QtQuick.Controls 1.2
import "."

// Busy overlay; taps pass through to the page below.
Item {
    id: root

    property alias message: messagetext.text
    property alias uploadfile: uploadline.text
    property alias uploadprogress: uploadbar.value
    property alias uploadtotal: uploadbar.maximumValue

    readonly property var sync: appsettings.synccontroller

    // The window's overlay also shows what a sync told the user, until
    // they have seen it, after the overlay itself has gone.
    property bool shownotices: objectName === "loading"
    readonly property bool busy: messagetext.text !== ""
    // notices to show: on their own, not through the overlay's visibility,
    // which follows them (a notice of a sync with no overlay shows too)
    readonly property bool noticesshown: shownotices && !!sync && sync.notices.length > 0
    // the height the notices take at the window's top; the pages start below it
    readonly property real noticeheight: noticesshown ? noticepanel.height : 0

    anchors.fill: parent
    visible: busy || noticesshown

    Component.onCompleted: console.log("Completed Running!" + Qt.formatDateTime(new Date(), "yyMMdd hhmmss"))

    Rectangle {
        id: overlay
        anchors.fill: parent
        visible: root.busy
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientStartColor }
            GradientStop { position: 1.0; color: Style.gradientEndColor }
        }

        Column {
            spacing: 20
            anchors.centerIn: parent
            width: root.width
            Image {
                source: "qrc:/images/WaitNotew.png"
                anchors.horizontalCenter: parent.horizontalCenter
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    loops: Animation.Infinite
                    running: overlay.visible
                }
            }
            Text {
                id: messagetext
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                width: root.width
                color: "grey"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: messagetext.font.pixelSize * 0.8
                text: "Larger changes may take a few minutes, please do not exit the app during this process"
            }
            // why the download runs again, changes waiting for other users
            Text {
                objectName: "syncnotice"
                width: root.width
                visible: text !== ""
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: root.sync ? root.sync.noticemsg : ""
            }
        }

        Column {
            spacing: 20
            visible: uploadbar.maximumValue !== 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: appstyle.padl
            Text {
                id: uploadline
                objectName: "uploadline"
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: uploadbar.value + "MB / " + uploadbar.maximumValue + "MB"
            }
            ProgressBar {
                id: uploadbar
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: 0
                value: 0
            }
        }

        Column {
            spacing: 20
            visible: !!root.sync && root.sync.processing
                     && (root.sync.downloadMessageTotal > 1 || root.sync.uploadMessageTotal > 1)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: appstyle.padl
            Text {
                visible: !!root.sync && root.sync.operationStage === "upload"
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: root.sync ? root.sync.uploadMessageCurrent + " of " + root.sync.uploadMessageTotal
                                  + " (" + root.sync.uploadSpeed + ")" : ""
            }
            ProgressBar {
                visible: !!root.sync && root.sync.operationStage === "upload"
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: root.sync ? Math.max(root.sync.uploadMessageTotal, root.sync.uploadMessageCurrent) : 0
                value: root.sync ? Math.min(root.sync.uploadMessageTotal, root.sync.uploadMessageCurrent) : 0
            }
            Text {
                visible: !!root.sync && root.sync.operationStage === "download"
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: root.sync ? root.sync.downloadMessageCurrent + " of " + root.sync.downloadMessageTotal
                                  + " (" + root.sync.downloadSpeed + ")" : ""
            }
            ProgressBar {
                visible: !!root.sync && root.sync.operationStage === "download"
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: root.sync ? Math.max(root.sync.downloadMessageTotal, root.sync.downloadMessageCurrent) : 0
                value: root.sync ? root.sync.downloadMessageCurrent : 0
            }
        }
    }

    Rectangle {
        id: noticepanel
        objectName: "noticepanel"
        visible: root.noticesshown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: noticecolumn.height + 2 * appstyle.padl
        color: "#303030"
        Column {
            id: noticecolumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: appstyle.padl
            spacing: appstyle.padl
            Repeater {
                model: root.sync ? root.sync.notices : []
                Item {
                    width: noticecolumn.width
                    height: Math.max(noticetext.implicitHeight, noticeok.height)
                    Text {
                        id: noticetext
                        objectName: "noticetext"
                        anchors.left: parent.left
                        anchors.right: noticeok.left
                        anchors.rightMargin: appstyle.padl
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        wrapMode: Text.WordWrap
                        text: modelData
                    }
                    Button {
                        id: noticeok
                        objectName: "noticeok"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "OK"
                        onClicked: root.sync.dismissNotice(index)
                    }
                }
            }
        }
    }
}
