import QtQuick 2.2
import "."

// A product-image zone; shows its place.
LabelZoneBase {
    property string imagefield: "image"
    property int fillMode: Image.Stretch
    LabelZoneCaption { text: "Product Image" }
    LabelZoneHandles {}
}
