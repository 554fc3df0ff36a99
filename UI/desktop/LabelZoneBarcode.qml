import QtQuick 2.2
import "."

// A barcode zone: a generic barcode picture at the zone's size and turn.
LabelZoneBase {
    property bool upsidedown: false
    Image {
        id: mainimage
        objectName: "mainimage"
        anchors.fill: parent
        fillMode: Image.Stretch
        source: "qrc:/images/fakebarcode.png"
        rotation: parent.upsidedown ? 180 : 0
    }
    LabelZoneHandles {}
    LabelZoneCaption { text: "Barcode" }
}
