import QtQuick 2.4
import "."

ElementTemplatePreviewDragable {
    property alias text: maintext.text
    property alias colour: maintext.color
    property alias fontPixelSize: maintext.font.pixelSize
    property alias fontFamily: maintext.font.family
    property alias fontBold: maintext.font.bold
    property alias fontItalic: maintext.font.italic
    property alias fontUnderline: maintext.font.underline
    property alias horizontalAlignment: maintext.horizontalAlignment
    property alias verticalAlignment: maintext.verticalAlignment
    property alias wrapMode: maintext.wrapMode

    Text {
        id: maintext
        objectName: "maintext"
        anchors.fill: parent
        anchors.margins: 10
        text: ""
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Text" }
}
