import QtQuick 2.0

Rectangle {
    id: scrollbar
    property variant flickable
    property bool vertical: true
    property bool hideScrollBarsWhenStopped: true
    property int scrollbarWidth: 7

    readonly property Item area: parent
    readonly property var visibleArea: flickable ? flickable.visibleArea : null

    function sbOpacity() {
        if (!hideScrollBarsWhenStopped)
            return 0.5
        if (!flickable || (!flickable.flicking && !flickable.moving))
            return 0
        if (vertical)
            return height >= (area ? area.height : 0) ? 0 : 0.5
        return width >= (area ? area.width : 0) ? 0 : 0.5
    }

    color: "black"
    radius: vertical ? width / 2 : height / 2
    width: vertical ? scrollbarWidth : (visibleArea && area ? visibleArea.widthRatio * area.width : 0)
    height: vertical ? (visibleArea && area ? visibleArea.heightRatio * area.height : 0) : scrollbarWidth
    x: vertical ? (area ? area.width - width : 0) : (visibleArea && area ? visibleArea.xPosition * area.width : 0)
    y: vertical ? (visibleArea && area ? visibleArea.yPosition * area.height : 0) : (area ? area.height - height : 0)
    opacity: sbOpacity()

    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }
}
