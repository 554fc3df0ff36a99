import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// An image zone.
LabelZoneBase {
    id: zone
    property var source: ""
    property alias fillMode: inner.fillMode
    Image {
        id: inner
        source: Pictures.address(zone.source ? zone.source : "")
        anchors.fill: parent
        asynchronous: true
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
    }
    LabelZoneCaption { text: "Image" }
    LabelZoneHandles {}
}
