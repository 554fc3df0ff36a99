import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

// A page's failure message above everything of the page, its open popups
// included; shown while `message` is not empty.
Popup {
    id: layer
    property alias message: pagealert.message
    x: 0
    y: 0
    z: 100
    width: typeof approot !== "undefined" ? approot.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: message !== ""
    background: Item { }
    PageAlert {
        id: pagealert
        anchors.fill: parent
    }
}
