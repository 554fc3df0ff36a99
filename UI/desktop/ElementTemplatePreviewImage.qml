import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

ElementTemplatePreviewDragable {
    property alias source: mainimage.source
    property alias fillMode: mainimage.fillMode

    RoundedImage {
        id: mainimage
        objectName: "mainimage"
        anchors.fill: parent
        fillMode: Image.Stretch
        source: ""
        visible: source != ""
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Image" }
}
