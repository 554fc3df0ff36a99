import QtQuick 2.2

// Move-and-resize handles of a zone item on the builder's board. Moves stay
// on the board; a resize is written to the zone in whole units, rounded up.
MouseArea {
    id: handles
    property string activeChild: ""
    property real pressX: 0
    property real pressY: 0
    property real pointerX: 0
    property real pointerY: 0
    readonly property var board: typeof interfaceBoard !== "undefined" ? interfaceBoard : null
    readonly property real boardScale: board && board.scale > 0 ? board.scale : 1
    readonly property real band: 10 / boardScale
    readonly property var item: parent

    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: Qt.LeftButton

    function partAt(mx, my) {
        var left = mx < band, right = mx > width - band
        var top = my < band, bottom = my > height - band
        var part = (top ? "top" : (bottom ? "bottom" : "")) + (left ? "left" : (right ? "right" : ""))
        return part === "" ? "grab" : part
    }

    function shapeFor(part) {
        if (part === "topleft" || part === "bottomright") return Qt.SizeFDiagCursor
        if (part === "topright" || part === "bottomleft") return Qt.SizeBDiagCursor
        if (part === "top" || part === "bottom") return Qt.SizeVerCursor
        if (part === "left" || part === "right") return Qt.SizeHorCursor
        return Qt.ClosedHandCursor
    }

    // The rectangle the held resize handle gives for a pointer on the board.
    function resized(px, py) {
        var l = item.x, t = item.y, r = item.x + item.width, b = item.y + item.height
        if (activeChild.indexOf("left") !== -1) l = px
        if (activeChild.indexOf("right") !== -1) r = px
        if (activeChild.indexOf("top") !== -1) t = py
        if (activeChild.indexOf("bottom") !== -1) b = py
        if (l < 0) l = 0
        if (t < 0) t = 0
        var x = Math.min(l, r), y = Math.min(t, b)
        var w = Math.abs(r - l), h = Math.abs(b - t)
        if (w > interfaceBoard.width - x) w = interfaceBoard.width - x
        if (h > interfaceBoard.height - y) h = interfaceBoard.height - y
        return { x: x, y: y, width: w, height: h }
    }

    // The end of a press: a resize is applied and written, and the zone
    // becomes the active one.
    function finish(px, py) {
        var wasResize = activeChild !== "grab" && activeChild !== ""
        if (wasResize) {
            console.log("activeChild resized")
            var g = resized(px, py)
            item.x = g.x
            item.y = g.y
            item.width = g.width
            item.height = g.height
        } else {
            console.log("activeChild grabbed")
        }
        var index = -1
        for (var i = 0; i < interfaceBoard.children.length; ++i)
            if (interfaceBoard.children[i] === item)
                index = i
        if (index !== -1) {
            if (wasResize) {
                templatebuildermodel.updateZoneValue(index, "width", Math.ceil(item.width))
                templatebuildermodel.updateZoneValue(index, "height", Math.ceil(item.height))
                templatebuildermodel.updateZoneValue(index, "x", Math.ceil(item.x))
                templatebuildermodel.updateZoneValue(index, "y", Math.ceil(item.y))
            }
            templatebuildermodel.activeZone = index
        }
        activeChild = ""
        outline.visible = false
    }

    drag.target: activeChild === "grab" ? item : null
    drag.minimumX: 0
    drag.maximumX: board && item ? Math.max(0, board.width - item.width) : 0
    drag.minimumY: 0
    drag.maximumY: board && item ? Math.max(0, board.height - item.height) : 0

    onPositionChanged: {
        if (!pressed) {
            cursorShape = shapeFor(partAt(mouse.x, mouse.y))
            return
        }
        pointerX = item.x + mouse.x
        pointerY = item.y + mouse.y
        if (activeChild !== "grab") {
            var g = resized(pointerX, pointerY)
            outline.x = g.x - item.x
            outline.y = g.y - item.y
            outline.width = g.width
            outline.height = g.height
            outline.visible = true
        }
    }
    onPressed: {
        console.log("dragArea onPressed")
        activeChild = partAt(mouse.x, mouse.y)
        cursorShape = shapeFor(activeChild)
        pointerX = item.x + mouse.x
        pointerY = item.y + mouse.y
    }
    onReleased: {
        console.log("dragArea onReleased")
        finish(item.x + mouse.x, item.y + mouse.y)
    }

    Repeater {
        model: [[0, 0], [1, 0], [0, 1], [1, 1]]
        Rectangle {
            width: handles.band
            height: handles.band
            x: modelData[0] * (handles.width - width)
            y: modelData[1] * (handles.height - height)
            color: Qt.rgba(0, 0, 0, 0.4)
        }
    }

    Rectangle {
        id: outline
        visible: false
        color: "transparent"
        border.color: "orange"
        border.width: 2 / handles.boardScale
    }
}
