import QtQuick 2.2
import "."

// A video zone; labels show only its place.
LabelZoneBase {
    property string videofield: ""
    property int fillMode: Image.Stretch
    LabelZoneCaption { text: "Video" }
    LabelZoneHandles {}
}
