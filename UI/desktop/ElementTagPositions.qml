import QtQuick 2.4
import QtQuick.Controls 1.4

// Where the tags are, relative to the antennas of the connected readers:
// each tag dot is placed once a second at the signal-weighted sum of the
// positions of the antennas that heard it.
Canvas {
    id: canvas

    // Rows with the roles epc and antennabias (antenna key -> percent).
    property var model: null

    height: 500
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    renderTarget: Canvas.FramebufferObject
    renderStrategy: Canvas.Cooperative

    function markers() {
        var list = []
        for (var i = 0; i < readerdots.children.length; ++i) {
            var child = readerdots.children[i]
            if (child.antid !== undefined)
                list.push(child)
        }
        return list
    }

    function dots() {
        var list = []
        for (var i = 0; i < tagdots.children.length; ++i) {
            var child = tagdots.children[i]
            if (child.tagdot === true)
                list.push(child)
        }
        return list
    }

    // Places every tag dot.
    function toggle() {
        console.log("Toggling")
        var readermap = {}
        var antennas = markers()
        for (var i = 0; i < antennas.length; ++i) {
            console.log("readerdots.children[i].antid:" + antennas[i].antid)
            readermap[antennas[i].antid] = i
        }
        console.log("iterate tagdots")
        var tags = dots()
        for (var t = 0; t < tags.length; ++t) {
            var dot = tags[t]
            console.log("tagdots " + t)
            console.log("tagdots.children[i].antbias: " + JSON.stringify(dot.antbias))
            var x = 0
            var y = 0
            var bias = dot.antbias || {}
            for (var key in bias) {
                var weight = bias[key] / 100.0
                var at = readermap[key]
                if (at === undefined)
                    continue
                var marker = antennas[at]
                console.log("antbias " + key)
                console.log("readerdots.children[readermap[key]].x " + marker.x)
                console.log("tagdots.children[i].antbias[key] " + bias[key])
                console.log("(tagdots.children[i].antbias[key]/100.0) " + weight)
                x += marker.x * weight
                y += marker.y * weight
            }
            dot.x = x
            dot.y = y
        }
    }

    // Sets the antenna markers out on a circle.
    function organise() {
        var antennas = markers()
        var cx = width / 2
        var cy = height / 2
        var r = Math.min(width / 3, height / 3)
        var a = antennas.length > 0 ? 360 / antennas.length : 0
        console.log("readerdots.children.length:" + antennas.length)
        console.log("angle:" + a)
        for (var i = 0; i < antennas.length; ++i) {
            antennas[i].x = r * Math.cos(a * i * Math.PI / 180) + cx
            antennas[i].y = r * Math.sin(a * i * Math.PI / 180) + cy
        }
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = "white"
        ctx.fillRect(0, 0, width, height)
        ctx.lineWidth = 1
        ctx.strokeStyle = "lightgrey"
        var antennas = markers()
        console.log("readerdots.children.length: " + antennas.length)
        if (antennas.length === 0)
            return
        ctx.beginPath()
        ctx.moveTo(antennas[0].x + 10, antennas[0].y + 10)
        for (var i = antennas.length - 1; i >= 0; --i)
            ctx.lineTo(antennas[i].x + 10, antennas[i].y + 10)
        ctx.stroke()
    }

    Timer {
        running: true
        repeat: true
        onTriggered: canvas.toggle()
    }

    Item {
        id: readerdots
        objectName: "readerdots"
        Repeater {
            model: typeof reader !== "undefined" && reader ? reader.antennalist : []
            delegate: ElementTagPositionAntenna {
                property string antid: modelData
                text: modelData
                color: "blue"
                Behavior on x { NumberAnimation { duration: 1000 } }
                Behavior on y { NumberAnimation { duration: 1000 } }
                onXChanged: canvas.requestPaint()
                onYChanged: canvas.requestPaint()
            }
        }
    }

    Item {
        id: tagdots
        objectName: "tagdots"
        Repeater {
            model: canvas.model
            delegate: ElementTagPositionAntenna {
                readonly property bool tagdot: true
                property var antbias: model.antennabias
                text: model.epc
                color: "red"
                Behavior on x { NumberAnimation { duration: 1000 } }
                Behavior on y { NumberAnimation { duration: 1000 } }
                onXChanged: canvas.requestPaint()
                onYChanged: canvas.requestPaint()
            }
        }
    }

    Button {
        objectName: "organise"
        text: "Organise"
        onClicked: canvas.organise()
    }
}
