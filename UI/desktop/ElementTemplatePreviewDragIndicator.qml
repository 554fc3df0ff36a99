import QtQuick 2.4

// Moves a zone preview by its inner area and resizes it by eight handles;
// a release makes its zone the active one of the editor's model. Needs the
// editor's `interfaceBoard` (whose children are the previews in zone
// order) and `templatebuildermodel`.
MouseArea {
    id: dragArea
    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: Qt.LeftButton

    property var activeChild: undefined

    readonly property real s: typeof interfaceBoard !== "undefined" && interfaceBoard.scale > 0 ? interfaceBoard.scale : 1
    readonly property real handle: 10 / s
    readonly property real pw: parent ? parent.width : 0
    readonly property real ph: parent ? parent.height : 0

    function isLeft(c) { return c === resizetopleft || c === resizeleft || c === resizebottomleft }
    function isTop(c) { return c === resizetopleft || c === resizetop || c === resizetopright }
    function isHorizontalEdge(c) { return c === resizetop || c === resizebottom }
    function isVerticalEdge(c) { return c === resizeleft || c === resizeright }

    // The hit area under a point; a later area wins, and an area of
    // negative size is never hit.
    function areaAt(px, py) {
        var areas = [grabarea, resizetopleft, resizetop, resizetopright, resizeleft, resizeright,
                     resizebottomleft, resizebottom, resizebottomright]
        for (var i = areas.length - 1; i >= 0; --i) {
            var a = areas[i]
            if (a.width > 0 && a.height > 0 && px >= a.x && px < a.x + a.width && py >= a.y && py < a.y + a.height)
                return a
        }
        return null
    }

    function cursorFor(c) {
        if (c === resizetopleft || c === resizebottomright) return Qt.SizeFDiagCursor
        if (c === resizetopright || c === resizebottomleft) return Qt.SizeBDiagCursor
        if (c === resizetop || c === resizebottom) return Qt.SizeVerCursor
        if (c === resizeleft || c === resizeright) return Qt.SizeHorCursor
        if (c === grabarea) return Qt.ClosedHandCursor
        return Qt.ArrowCursor
    }

    // The rectangle a handle released at (mx, my) asks for, before the
    // board's limits.
    function resized(c, mx, my, w, h) {
        return {
            x: isLeft(c) ? mx : 0,
            y: isTop(c) ? my : 0,
            width: isLeft(c) ? w - mx : (isHorizontalEdge(c) ? w : mx),
            height: isTop(c) ? h - my : (isVerticalEdge(c) ? h : my)
        }
    }

    cursorShape: cursorFor(areaAt(mouseX, mouseY))

    drag.target: activeChild === grabarea ? parent : null
    drag.minimumX: 0
    drag.minimumY: 0
    drag.maximumX: typeof interfaceBoard !== "undefined" ? interfaceBoard.width - pw : 0
    drag.maximumY: typeof interfaceBoard !== "undefined" ? interfaceBoard.height - ph : 0

    onPressed: {
        console.log("dragArea onPressed")
        activeChild = areaAt(mouse.x, mouse.y)
    }

    onReleased: {
        console.log("dragArea onReleased")
        var preview = parent
        var moved = activeChild === grabarea
        if (moved) {
            console.log("activeChild grabbed")
        } else {
            console.log("activeChild resized")
            var x = preview.x, y = preview.y, w = preview.width, h = preview.height
            var bw = interfaceBoard.width, bh = interfaceBoard.height
            console.log("parent.x: " + x + " parent.y: " + y + " parent.width: " + w + " parent.height: " + h)
            console.log("mouseX: " + mouse.x + " mouseY: " + mouse.y)
            var r = resized(activeChild, mouse.x, mouse.y, w, h)
            var relx = r.x, rely = r.y, relwidth = r.width, relheight = r.height
            if (-relx > x) {
                relwidth = relwidth + relx + x
                relx = -x
            }
            if (-rely > y) {
                relheight = relheight + rely + y
                rely = -y
            }
            console.log("relx: " + relx + " rely: " + rely + " relwidth: " + relwidth + " relheight: " + relheight)
            relwidth = Math.abs(relwidth)
            relheight = Math.abs(relheight)
            preview.x = x + relx >= 0 ? x + relx : 0
            preview.y = y + rely >= 0 ? y + rely : 0
            preview.width = preview.x + relwidth <= bw ? relwidth : bw - preview.x
            preview.height = preview.y + relheight <= bh ? relheight : bh - preview.y
        }
        var kids = interfaceBoard.children
        for (var i = 0; i < kids.length; ++i) {
            if (kids[i] !== preview)
                continue
            if (!moved) {
                templatebuildermodel.updateZoneValue(i, "width", Math.ceil(preview.width))
                templatebuildermodel.updateZoneValue(i, "height", Math.ceil(preview.height))
                templatebuildermodel.updateZoneValue(i, "x", Math.ceil(preview.x))
                templatebuildermodel.updateZoneValue(i, "y", Math.ceil(preview.y))
            }
            templatebuildermodel.activeZone = i
            break
        }
    }

    Item {
        id: grabarea
        objectName: "grabarea"
        x: dragArea.handle
        y: dragArea.handle
        width: dragArea.pw - 2 * dragArea.handle
        height: dragArea.ph - 2 * dragArea.handle
    }
    Rectangle {
        id: resizetopleft
        objectName: "resizetopleft"
        x: 0; y: 0
        width: dragArea.handle; height: dragArea.handle
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    Item {
        id: resizetop
        objectName: "resizetop"
        x: dragArea.handle; y: 0
        width: dragArea.pw - 2 * dragArea.handle; height: dragArea.handle
        Rectangle { width: parent.width; height: 2 / dragArea.s; color: Qt.rgba(0, 0, 0, 0.5) }
    }
    Rectangle {
        id: resizetopright
        objectName: "resizetopright"
        x: dragArea.pw - dragArea.handle; y: 0
        width: dragArea.handle; height: dragArea.handle
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    Item {
        id: resizeleft
        objectName: "resizeleft"
        x: 0; y: dragArea.handle
        width: dragArea.handle; height: dragArea.ph - 2 * dragArea.handle
        Rectangle { width: 2 / dragArea.s; height: parent.height; color: Qt.rgba(0, 0, 0, 0.5) }
    }
    Item {
        id: resizeright
        objectName: "resizeright"
        x: dragArea.pw - dragArea.handle; y: dragArea.handle
        width: dragArea.handle; height: dragArea.ph - 2 * dragArea.handle
        Rectangle { anchors.right: parent.right; width: 2 / dragArea.s; height: parent.height; color: Qt.rgba(0, 0, 0, 0.5) }
    }
    Rectangle {
        id: resizebottomleft
        objectName: "resizebottomleft"
        x: 0; y: dragArea.ph - dragArea.handle
        width: dragArea.handle; height: dragArea.handle
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    Item {
        id: resizebottom
        objectName: "resizebottom"
        x: dragArea.handle; y: dragArea.ph - dragArea.handle
        width: dragArea.pw - 2 * dragArea.handle; height: dragArea.handle
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2 / dragArea.s; color: Qt.rgba(0, 0, 0, 0.5) }
    }
    Rectangle {
        id: resizebottomright
        objectName: "resizebottomright"
        x: dragArea.pw - dragArea.handle; y: dragArea.ph - dragArea.handle
        width: dragArea.handle; height: dragArea.handle
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    Rectangle {
        id: dragindicator
        objectName: "dragindicator"
        readonly property var outline: dragArea.activeChild && dragArea.activeChild !== grabarea
                                        ? dragArea.resized(dragArea.activeChild, dragArea.mouseX, dragArea.mouseY,
                                                           dragArea.pw, dragArea.ph)
                                        : { x: 0, y: 0, width: 0, height: 0 }
        x: outline.x
        y: outline.y
        width: outline.width
        height: outline.height
        visible: dragArea.pressed && dragArea.activeChild !== grabarea && outline.width >= 0 && outline.height >= 0
        color: "transparent"
        border.color: "orange"
        border.width: 5 / dragArea.s
    }
}
