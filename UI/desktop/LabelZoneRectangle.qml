import QtQuick 2.2
import "."

// A plain rectangle zone.
LabelZoneBase {
    property color borderColour: "white"
    property int borderWidth: 0
    property alias colour: inner.color
    Rectangle {
        id: inner
        anchors.fill: parent
        radius: parent.radius
        border.color: parent.borderColour
        border.width: parent.borderWidth
    }
    LabelZoneCaption { text: "Rectangle" }
    LabelZoneHandles {}
}
