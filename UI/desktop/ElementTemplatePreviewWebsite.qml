import QtQuick 2.4
import "."

ElementTemplatePreviewDragable {
    property alias url: maintext.text

    Text {
        id: maintext
        objectName: "maintext"
        anchors.centerIn: parent
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Website" }
}
