import QtQuick 2.2
import "."

// A zone of a type the builder does not know: drawn as a plain placeholder
// so that every zone keeps its own item.
LabelZoneBase {
    property string typename: ""
    LabelZoneCaption { text: parent.typename }
    LabelZoneHandles {}
}
