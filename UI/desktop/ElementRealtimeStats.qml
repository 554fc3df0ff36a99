import QtQuick 2.4

// A line chart of the tags detected now, sampled once a second over the
// last minute; each sample scrolls the line and rescales the axis in a
// one-second animation.
Canvas {
    id: canvas

    property var ypoints: zeros(60)
    property int ymax: 10
    property int ylastmax: 10
    property real morphProgress: 0
    property bool arrowFormState: false

    width: 256
    height: 256
    renderTarget: Canvas.FramebufferObject
    renderStrategy: Canvas.Cooperative

    function zeros(n) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push(0)
        return list
    }

    function currentTags() {
        if (typeof reader === "undefined" || !reader || !reader.livestats)
            return 0
        return reader.livestats.currenttags
    }

    // Takes one sample and starts the step animation.
    function toggle() {
        morphProgress = 0
        arrowFormState = !arrowFormState
        var points = ypoints.slice(1)
        points.push(currentTags())
        ypoints = points
        ylastmax = ymax
        var top = 10
        for (var i = 0; i < points.length; ++i)
            top = Math.max(top, points[i])
        ymax = top
        console.log("ylastmax: " + ylastmax + " ymax: " + ymax)
        if (ylastmax !== ymax)
            console.log("dont match anymore")
    }

    onMorphProgressChanged: requestPaint()

    Timer {
        running: true
        repeat: true
        onTriggered: canvas.toggle()
    }

    states: [
        State {
            name: "formon"
            when: canvas.arrowFormState
            PropertyChanges { target: canvas; morphProgress: 1 }
        },
        State {
            name: "formoff"
            when: !canvas.arrowFormState
            PropertyChanges { target: canvas; morphProgress: 1 }
        }
    ]

    transitions: Transition {
        NumberAnimation { property: "morphProgress"; duration: 1000; easing.type: Easing.Linear }
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = "white"
        ctx.fillRect(0, 0, width, height)

        var pw = width - 40
        var ph = height - 40
        var base = height - 30
        var scale = ph / ylastmax
        if (ylastmax !== ymax) {
            var s0 = ph / ylastmax
            scale = s0 + morphProgress * (ph / ymax - s0)
        }

        ctx.lineWidth = 1
        ctx.strokeStyle = "lightgrey"
        ctx.beginPath()
        for (var i = 0; i <= ylastmax; ++i) {
            var gy = base - i * scale
            ctx.moveTo(25, gy)
            ctx.lineTo(25 + pw, gy)
        }
        ctx.stroke()

        ctx.font = "12px sans-serif"
        ctx.fillStyle = "grey"
        ctx.textAlign = "right"
        ctx.textBaseline = "middle"
        for (var j = 0; j <= ylastmax; ++j)
            ctx.fillText(j, 20, base - j * scale)

        ctx.textAlign = "center"
        ctx.fillText("Tags Currently Detected: " + ypoints[ypoints.length - 1], width / 2, height - 12)

        ctx.lineWidth = 3
        ctx.strokeStyle = "grey"
        ctx.beginPath()
        ctx.moveTo(25, 10)
        ctx.lineTo(25, base)
        ctx.lineTo(25 + pw, base)
        ctx.stroke()

        var step = pw / ypoints.length
        ctx.strokeStyle = "orange"
        ctx.lineWidth = 2
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        for (var n = 0; n < ypoints.length; ++n) {
            var py = base - ypoints[n] * scale
            if (n === 0)
                ctx.moveTo(25, py)
            else
                ctx.lineTo(25 + step * (n - morphProgress), py)
        }
        ctx.stroke()

        ctx.fillStyle = "white"
        for (var k = 0; k < ypoints.length; ++k) {
            var px = Math.max(25, 25 + step * (k - morphProgress))
            ctx.beginPath()
            ctx.arc(px, base - ypoints[k] * scale, 3, 0, 2 * Math.PI, false)
            ctx.fill()
            ctx.stroke()
        }
    }
}
