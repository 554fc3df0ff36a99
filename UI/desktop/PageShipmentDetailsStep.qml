import QtQuick 2.2

// A round status step marker: orange while the shipment is at this step.
Rectangle {
    id: root
    property int number: 0
    property int current: 0
    readonly property bool active: current === number

    width: 24
    height: width
    radius: width / 2
    color: active ? "orange" : "lightgrey"

    Text {
        anchors.centerIn: parent
        text: String(root.number)
        color: "white"
        font.pixelSize: root.height * 0.8
    }
}
