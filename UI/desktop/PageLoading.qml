import QtQuick 2.2
import QtQuick.Controls 1.2
import "."

Item {
    id: root

    property alias message: messagetext.text
    property int filesreceived: 0
    property int filestotal: 0
    property string currentfile: ""
    // MiB; the bars show them against their totals
    property real queuereceived: 0
    property real queuetotal: 0
    property real downloadprogress: 0
    property real downloadtotal: 0
    property real uploadprogress: 0
    property real uploadtotal: 0
    property alias uploadfile: filenametext.text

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

    Component.onCompleted: console.log("Completed Running!", Qt.formatDateTime(new Date(), "yyMMdd hhmmss"))

    Rectangle {
        id: overlay
        anchors.fill: parent
        visible: root.busy
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientStartColor }
            GradientStop { position: 1.0; color: Style.gradientEndColor }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {}
        }

        Column {
            spacing: 20
            anchors.centerIn: parent
            width: root.width
            Image {
                id: waitimage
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
                font.pixelSize: appstyle.fontpixelsize
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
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

        // upload of a page's file
        Column {
            spacing: 20
            visible: root.uploadtotal !== 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: appstyle.padl
            Text {
                id: filenametext
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: Number(root.uploadprogress) + "MB / " + Number(root.uploadtotal) + "MB"
            }
            ProgressBar {
                id: uploadprogressbar
                objectName: "uploadprogressbar"
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: root.uploadtotal
                value: root.uploadprogress
            }
        }

        // the download queue
        Column {
            spacing: 20
            visible: root.filestotal !== 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: appstyle.padl
            Text {
                width: root.width
                color: "white"
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.RichText
                text: "File " + root.filesreceived + " of " + root.filestotal + " (" + Number(root.queuereceived)
                      + "MB / " + Number(root.queuetotal) + "MB)<br />" + root.currentfile
            }
            ProgressBar {
                id: downloadprogressbar
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: root.downloadtotal
                value: root.downloadprogress
            }
            ProgressBar {
                id: queueprogressbar
                anchors.horizontalCenter: parent.horizontalCenter
                minimumValue: 0
                maximumValue: root.queuetotal
                value: root.queuereceived
            }
        }

        // paged synchronisation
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
