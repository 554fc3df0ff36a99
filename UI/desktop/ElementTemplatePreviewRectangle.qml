import QtQuick 2.4
import "."

ElementTemplatePreviewDragable {
    id: root
    property alias colour: mainrect.color
    property color borderColour: "white"
    property int borderWidth: 0

    Rectangle {
        id: mainrect
        objectName: "mainrect"
        anchors.fill: parent
        radius: root.radius
        border.color: root.borderColour
        border.width: root.borderWidth
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Rectangle" }
}
