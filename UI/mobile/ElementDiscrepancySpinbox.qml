import QtQuick 2.7

// A spin box that only asks: its buttons report a wish to go up or down
// when allowed, and the owner binds the resulting number back to `value`.
Item {
    id: control

    property int value: 0
    // fades the number and frame only; the buttons follow canIncrease and canDecrease
    property bool enabled: true
    property bool canIncrease: true
    property bool canDecrease: true
    property bool mirrored: false
    property bool editable: false
    property int padding: 0
    property int topPadding: 0
    property int bottomPadding: 0

    signal increased()
    signal decreased()

    implicitWidth: Math.max(background.implicitWidth,
                            contentItem.implicitWidth + 2 * padding + upindicator.implicitWidth + downindicator.implicitWidth)
    implicitHeight: Math.max(contentItem.implicitHeight + topPadding + bottomPadding, background.implicitHeight,
                             upindicator.implicitHeight, downindicator.implicitHeight)
    height: implicitHeight
    baselineOffset: contentItem.y + contentItem.baselineOffset

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.width: 1
        border.color: "#e0e0e0"
    }

    Rectangle {
        id: upindicator
        objectName: "upindicator"
        implicitWidth: 40
        implicitHeight: 40
        width: implicitWidth
        height: control.height
        x: control.mirrored ? 0 : control.width - width
        color: up.pressed ? "#d0d0d0" : "#e0e0e0"
        Rectangle {
            objectName: "upglyph"
            anchors.centerIn: parent
            width: parent.width / 3
            height: 2
            color: control.canIncrease ? "#353637" : "#bdbebf"
        }
        Rectangle {
            anchors.centerIn: parent
            width: 2
            height: parent.width / 3
            color: control.canIncrease ? "#353637" : "#bdbebf"
        }
        MouseArea {
            id: up
            objectName: "up"
            anchors.fill: parent
            onClicked: if (control.canIncrease) control.increased()
        }
    }

    Rectangle {
        id: downindicator
        objectName: "downindicator"
        implicitWidth: 40
        implicitHeight: 40
        width: implicitWidth
        height: control.height
        x: control.mirrored ? control.width - width : 0
        color: down.pressed ? "#d0d0d0" : "#e0e0e0"
        Rectangle {
            objectName: "downglyph"
            anchors.centerIn: parent
            width: parent.width / 3
            height: 2
            color: control.canDecrease ? "#353637" : "#bdbebf"
        }
        MouseArea {
            id: down
            objectName: "down"
            anchors.fill: parent
            onClicked: if (control.canDecrease) control.decreased()
        }
    }

    Rectangle {
        id: background
        implicitWidth: 140
        anchors.fill: parent
        color: "transparent"
        border.color: "#e0e0e0"
        opacity: control.enabled ? 1 : 0.3
    }

    Text {
        id: contentItem
        objectName: "valuetext"
        z: 2
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: control.value
        color: "#353637"
        font.family: "Liberation Sans"
        opacity: control.enabled ? 1 : 0.3
    }
}
