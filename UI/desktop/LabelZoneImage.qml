import QtQuick 2.2
import "."

// An image zone.
LabelZoneBase {
    property alias source: inner.source
    property alias fillMode: inner.fillMode
    Image {
        id: inner
        anchors.fill: parent
        asynchronous: true
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
    }
    LabelZoneCaption { text: "Image" }
    LabelZoneHandles {}
}
