import QtQuick 2.2
import "."

// A website zone; shows its address.
LabelZoneBase {
    property alias url: inner.text
    Text {
        id: inner
        anchors.fill: parent
        anchors.margins: 10
        wrapMode: Text.WrapAnywhere
        clip: true
    }
    LabelZoneCaption { text: "Website" }
    LabelZoneHandles {}
}
