import QtQuick 2.0
import QtGraphicalEffects 1.0
import "."

// The customer screen for a product in hand: its colours, availability and
// price above the small kiosk menu. The host gives `product` and `template`.
Rectangle {
    id: root
    property string section: "frames"
    signal showFilter(string filtername)
    signal loadSection(string mainsection)

    // the lower menu; a host screen may put its own in
    property Component menu: smallmenu

    readonly property real u: height / 1080
    function px(v) { return Math.max(1, v * u) }
    readonly property var held: typeof product !== "undefined" ? product : null
    readonly property var shown: typeof template !== "undefined" ? template : null
    readonly property var price: shown ? shown.price : undefined

    color: Qt.rgba(0, 0, 0, 0.3)

    Rectangle {
        id: topmenu
        objectName: "topmenu"
        width: parent.width
        height: 720 * root.u
        color: Qt.rgba(0, 0, 0, 0.3)
        Column {
            anchors.fill: parent
            Item {
                width: parent.width
                height: 270 * root.u
                Text {
                    objectName: "heading"
                    anchors.fill: parent
                    color: "white"
                    font.weight: Font.Light
                    font.pixelSize: root.px(50)
                    lineHeight: 0.9
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("You are currently holding:")
                }
            }
            InfoPanel {
                objectName: "framepanel"
                caption: qsTr("Frame Colour:")
                value: root.held && root.held.framecolour !== undefined ? root.held.framecolour : ""
            }
            InfoPanel {
                objectName: "lenspanel"
                height: 90
                caption: qsTr("Lens Colour:")
                value: root.held && root.held.lenscolour !== undefined ? root.held.lenscolour : ""
            }
            InfoPanel {
                objectName: "availabilitypanel"
                caption: qsTr("Availability:")
                value: qsTr("In Stock Now")
            }
            InfoPanel {
                objectName: "pricepanel"
                captionheight: 18
                caption: qsTr("Price:")
                value: root.price !== undefined && root.price !== null ? root.price : ""
                visible: root.price ? true : false
            }
        }
    }

    Rectangle {
        id: bottommenu
        objectName: "bottommenu"
        width: parent.width
        height: 360 * root.u
        anchors.bottom: parent.bottom
        color: "transparent"
        Loader {
            id: menuloader
            anchors.fill: parent
            sourceComponent: root.menu
        }
        Connections {
            target: menuloader.item
            ignoreUnknownSignals: true
            function onLoadSection(mainsection) { root.loadSection(mainsection) }
        }
    }

    Component {
        id: smallmenu
        MainMenuSmall {
            objectName: "mainmenusmall"
            section: "frames"
        }
    }

    component InfoPanel: Rectangle {
        id: panel
        property string caption
        property string value
        property real captionheight: 18 * root.u
        width: parent ? parent.width : 0
        height: 90 * root.u
        color: "transparent"
        RadialGradient {
            anchors.fill: parent
            horizontalOffset: 0
            verticalOffset: -150 * root.u
            horizontalRadius: 300 * root.u
            verticalRadius: 150 * root.u
            angle: 0
            gradient: Gradient {
                GradientStop { position: 0; color: "#66FFFFFF" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Column {
            anchors.centerIn: parent
            width: parent.width
            Text {
                width: parent.width
                height: panel.captionheight
                color: "white"
                font.pixelSize: root.px(18)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: panel.caption
            }
            Text {
                objectName: "value"
                width: parent.width
                height: 24 * root.u
                color: "white"
                font.pixelSize: root.px(24)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: panel.value
            }
        }
    }
}
