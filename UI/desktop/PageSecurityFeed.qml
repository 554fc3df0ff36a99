import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtMultimedia 5.4
import QtQuick.Window 2.2
import com.merovant.ravel 1.0
import "."

// The security monitor: while the readers detect products an event is kept
// open with the tags read and camera photos; ten quiet seconds close it.
Item {
    id: root
    objectName: "PageSettings"
    width: 100
    height: 62

    property int seentimeout: 0
    property bool newevent: true
    // `logging` of the reader as it was before this page turned it on.
    property bool loggingbefore: false
    // The camera, made only when one is available (null otherwise).
    readonly property var camera: cameraloader.item ? cameraloader.item.camera : null
    readonly property size resolution: camera && camera.viewfinder.resolution.width > 0
                                       && camera.viewfinder.resolution.height > 0
                                       ? camera.viewfinder.resolution : Qt.size(16, 9)

    // One feed tick: record detected products, or count a quiet second.
    function tick() {
        if (reader.currentproducts > 0) {
            if (root.newevent) {
                secevent.newEvent()
                root.newevent = false
            }
            secproducts.addTags(reader.epcs)
            if (root.camera) {
                root.camera.imageCapture.captureToLocation(secevent.securityimagepath())
                secevent.addPhoto(root.camera.imageCapture.capturedImagePath)
            }
            root.seentimeout = 0
            return
        }
        root.seentimeout = root.seentimeout + 1
        if (root.seentimeout === 10 && secevent.securityevent_id !== 0) {
            secevent.closeEvent(-10)
            secproducts.save()
            root.newevent = true
            appsettings.postMessage("sync")
            secevents.reset()
        }
    }

    function openSettings() {
        reader.pollEnd()
        settingspopup.visible = true
        if (!root.newevent) {
            secevent.closeEvent()
            secproducts.save()
        }
    }

    function openEvent(row) {
        if (row < 0)
            return
        alertpopup.visible = true
        var id = secevents.get(row).securityevent_id
        console.log("QML loading popupevent.security_id:" + id)
        popupevent.securityevent_id = id
        secphotos.securityevent_id = id
    }

    Component.onCompleted: {
        root.loggingbefore = reader.logging
        reader.logging = true
        reader.pollStart()
    }
    Component.onDestruction: {
        reader.pollEnd()
        if (!root.newevent) {
            secevent.closeEvent()
            secproducts.save()
        }
        reader.logging = root.loggingbefore
    }

    SecurityEventModel {
        id: secevent
        objectName: "secevent"
    }
    ProductQuantityTableModel {
        id: secproducts
        autoload: true
        quantity_id: secevent.quantity_id
    }
    SecurityPhotosModel {
        id: secphotos
    }

    Timer {
        id: feedtimer
        objectName: "feedtimer"
        interval: 1000
        repeat: true
        running: true
        onTriggered: root.tick()
    }


    Rectangle {
        id: breadcrumb
        objectName: "breadcrumb"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: trailrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Security Mode"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "settingsbutton"
                text: "Settings"
                onClicked: root.openSettings()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    SplitView {
        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: livepane
            width: 300
            height: root.height
            Layout.minimumWidth: 200
            ColumnLayout {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 5
                Text { text: "Live Feed" }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: width / root.resolution.width * root.resolution.height
                    color: "white"
                    border.width: 1
                    border.color: "grey"
                    Loader {
                        id: cameraloader
                        anchors.fill: parent
                        anchors.margins: 1
                        active: QtMultimedia.availableCameras.length > 0
                        sourceComponent: Item {
                            property alias camera: camera
                            Camera {
                                id: camera
                                deviceId: reader.displaymode.camera_deviceId
                                imageProcessing.whiteBalanceMode: CameraImageProcessing.WhiteBalanceFlash
                                exposure.exposureMode: Camera.ExposurePortrait
                                exposure.exposureCompensation: -1.0
                                flash.mode: Camera.FlashRedEyeReduction
                                imageCapture {
                                    onImageCaptured: photoPreview.source = preview
                                }
                            }
                            VideoOutput {
                                anchors.fill: parent
                                source: camera
                                focus: visible
                            }
                        }
                    }
                }
                ElementRealtimeStats {
                    id: chartcontainer
                    objectName: "chartcontainer"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    width: livepane.width - 10
                    height: 200
                }
                ListView {
                    id: livelist
                    objectName: "livestats"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 400
                    spacing: 5
                    clip: true
                    model: reader.livestats
                    footerPositioning: ListView.OverlayFooter
                    footer: Button {
                        objectName: "resetlivestats"
                        width: livelist.width
                        height: 50
                        text: "Reset Live Stats"
                        visible: reader.livestats.maxInteractions !== 0
                        onClicked: reader.livestats.reset()
                        z: 2
                    }
                    delegate: DelegateSecurityLiveStat {
                        stats: reader.livestats
                    }
                }
            }
        }

        Item {
            id: eventpane
            width: 800
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 5
                Text { text: "Most Recent" }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    Rectangle {
                        Layout.preferredHeight: 200
                        Layout.preferredWidth: 200 / root.resolution.height * root.resolution.width
                        color: "white"
                        border.width: 1
                        border.color: "grey"
                        Image {
                            id: photoPreview
                            objectName: "photoPreview"
                            anchors.fill: parent
                            anchors.margins: 1
                            fillMode: Image.PreserveAspectFit
                        }
                    }
                    DelegateSecurityProducts {
                        id: pagetable
                        objectName: "pagetable"
                        model: secproducts
                        Layout.fillWidth: true
                        Layout.preferredHeight: 200
                        height: 200
                    }
                }
                Text { text: "History" }
                TableView {
                    id: historytable
                    objectName: "historytable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: SecurityEventsModel {
                        id: secevents
                    }
                    onActivated: root.openEvent(row)
                    TableViewColumn { title: "First Seen"; role: "firstseen"; width: 150 }
                    TableViewColumn { title: "Last Seen"; role: "lastseen"; width: 150 }
                    TableViewColumn { title: "Resolved"; role: "resolved"; width: 100 }
                }
            }
        }
    }

    Rectangle {
        id: alertpopup
        objectName: "alertpopup"
        anchors.fill: parent
        z: 11
        visible: false
        color: Qt.rgba(1, 1, 1, 0.5)

        SecurityEventModel {
            id: popupevent
        }
        MouseArea {
            anchors.fill: parent
            onClicked: alertpopup.visible = false
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 40
            color: "white"
            border.width: 1
            border.color: "grey"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                Text { text: "Security Alert"; font.pixelSize: 30 }
                Text { text: "Time of occurance:" }
                Text {
                    objectName: "alerttimes"
                    text: Qt.formatDateTime(popupevent.firstseen, "yyyy-MM-dd HH:mm:ss") + " - "
                          + Qt.formatDateTime(popupevent.lastseen, "yyyy-MM-dd HH:mm:ss")
                }
                Text { text: "People seen at time:" }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    color: "grey"
                    ListView {
                        objectName: "photostrip"
                        anchors.fill: parent
                        anchors.margins: 1
                        orientation: ListView.Horizontal
                        clip: true
                        model: secphotos
                        delegate: Rectangle {
                            height: 198
                            width: secphoto.implicitHeight > 0 ? 198 * secphoto.implicitWidth / secphoto.implicitHeight : 198
                            color: "white"
                            border.width: 1
                            border.color: "grey"
                            Image {
                                id: secphoto
                                anchors.fill: parent
                                anchors.margins: 1
                                sourceSize.height: 196
                                source: Pictures.address(image)
                            }
                        }
                    }
                }
                Text { text: "Products detected:" }
                DelegateSecurityProducts {
                    objectName: "popupproducts"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: ProductQuantityTableModel {
                        autoload: true
                        quantity_id: popupevent.quantity_id
                    }
                }
            }
        }
    }

    ElementSecuritySettings {
        id: settingspopup
        objectName: "settingspopup"
        camera: root.camera
    }
}
