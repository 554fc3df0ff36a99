import QtQuick 2.0

Rectangle {
    id: root
    property int scrollbarWidth: 7
    property bool hideScrollBarsWhenStopped: true
    default property alias children: scrollableContents.children
    property alias contentWidth: scrollable.contentWidth
    property alias contentHeight: scrollable.contentHeight
    property alias flickableDirection: scrollable.flickableDirection
    property alias moving: scrollable.moving
    property alias movingHorizontally: scrollable.movingHorizontally
    property alias movingVertically: scrollable.movingVertically
    property alias flicking: scrollable.flicking
    property alias flickingHorizontally: scrollable.flickingHorizontally
    property alias flickingVertically: scrollable.flickingVertically

    clip: true

    Flickable {
        id: scrollable
        anchors.fill: parent
        Item {
            id: scrollableContents
            anchors.fill: parent
        }
    }

    ScrollBarAlt {
        flickable: scrollable
        vertical: true
        scrollbarWidth: root.scrollbarWidth
        hideScrollBarsWhenStopped: root.hideScrollBarsWhenStopped
    }
}
