import QtQuick 2.4
import "."

// One key of the code keypad.
StyledRectangle {
    id: root
    property alias text: label.text
    signal clicked()

    width: 100
    height: 100
    radius: 5
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#333333" }
        GradientStop { position: 0.5; color: "#000000" }
        GradientStop { position: 1.0; color: "#000000" }
    }

    Text {
        id: label
        anchors.fill: parent
        color: "white"
        font.pixelSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    StyledMouseArea {
        onClicked: root.clicked()
    }
}
