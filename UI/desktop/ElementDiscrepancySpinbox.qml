import QtQuick 2.2

Item {
    id: control

    property int value: 0
    property bool canIncrease: true
    property bool canDecrease: true
    property bool mirrored: false
    property int padding: 0
    property int topPadding: 0
    property int bottomPadding: 0
    property bool editable: false

    signal increased()
    signal decreased()

    implicitWidth: Math.max(background.implicitWidth,
                            contentItem.implicitWidth + 2 * padding + upindicator.implicitWidth
                            + downindicator.implicitWidth)
    implicitHeight: Math.max(contentItem.implicitHeight + topPadding + bottomPadding,
                             background.implicitHeight, upindicator.implicitHeight, downindicator.implicitHeight)
    baselineOffset: contentItem.y + contentItem.baselineOffset

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.width: 1
        border.color: "#e0e0e0"
    }

    Text {
        id: contentItem
        objectName: "value"
        z: 2
        anchors.fill: parent
        text: control.value
        color: "#353637"
        font.family: "Liberation Sans"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.3
    }

    Rectangle {
        id: upindicator
        objectName: "upindicator"
        implicitWidth: 24
        implicitHeight: 24
        width: implicitWidth
        height: control.height
        x: control.mirrored ? 0 : control.width - width
        color: up.pressed ? "#d0d0d0" : "#e0e0e0"
        Rectangle {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: parent.width / 3
            height: 2
            color: control.canIncrease ? "#353637" : "#bdbebf"
        }
        Rectangle {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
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
        implicitWidth: 24
        implicitHeight: 24
        width: implicitWidth
        height: control.height
        x: control.mirrored ? control.width - width : 0
        color: down.pressed ? "#d0d0d0" : "#e0e0e0"
        Rectangle {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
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
}
