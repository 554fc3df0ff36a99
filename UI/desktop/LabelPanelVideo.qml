import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import QtMultimedia 5.4
import "."
import "LabelRules.js" as Rules

// The video of a video zone: its file, preview, size, sound and fill mode.
ColumnLayout {
    id: panel
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias video: video
    property alias videoThumb: videoThumb

    function isVideo() { return valid("video") }

    // Sizes the zone to the video's picture, shrunk to fit the label.
    function useSourceDimensions() {
        var resolution = video.metaData.resolution
        var z = templatebuildermodel.activeMap()
        if (!z || !resolution || !(resolution.width > 0) || !(resolution.height > 0))
            return
        sizeTo(resolution.width, resolution.height)
    }

    function sizeTo(w, h) {
        var index = templatebuildermodel.activeZone
        var z = templatebuildermodel.activeMap()
        var d = Rules.sourceDimensions(w, h, templatebuildermodel.resolutionWidth, templatebuildermodel.resolutionHeight, z.x, z.y)
        var keys = ["x", "y", "width", "height"]
        zonedetails.sizing = true
        for (var k = 0; k < keys.length; ++k) {
            var key = keys[k]
            if (d[key] === undefined)
                continue
            templatebuildermodel.updateZoneValue(index, key, d[key])
            if (interfaceBoard.children[index]) interfaceBoard.children[index][key] = d[key]
            if (previewRect.children[index]) previewRect.children[index][key] = d[key]
        }
        zonedetails.sizing = false
    }

    function sync() {
        var z = isVideo() ? templatebuildermodel.activeMap() : null
        mutevideoyes.checked = !!z && z.mutevideo === "Yes"
        mutevideono.checked = !!z && z.mutevideo === "No"
    }

    Connections {
        target: form
        function onActiveZoneChanged() { panel.sync() }
    }

    MediaPlayer {
        id: video
        objectName: "video"
        autoPlay: false
        volume: 0
        source: {
            var z = panel.isVideo() ? templatebuildermodel.activeMap() : null
            return z && z.source ? z.source : ""
        }
    }

    Text { text: "Video:" }
    Button {
        objectName: "selectvideobutton"
        text: "Select Video File.."
        onClicked: fileDialogvideo.visible = true
    }
    Item {
        id: vidpreviewbox
        objectName: "vidpreviewbox"
        Layout.preferredWidth: (typeof zonecolumnarea !== "undefined" ? zonecolumnarea.width : 300) - 30
        Layout.preferredHeight: 0.6666 * width
        Rectangle {
            anchors.fill: parent
            visible: video.source == ""
            color: "white"
            border.color: "grey"
            border.width: 2
            Text { anchors.centerIn: parent; text: "No Video" }
        }
        VideoOutput {
            id: valuevideo
            anchors.fill: parent
            anchors.margins: 1
            visible: video.source != ""
            source: video
            fillMode: VideoOutput.PreserveAspectFit
            Image {
                id: videoThumb
                objectName: "videoThumb"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                visible: video.playbackState !== MediaPlayer.PlayingState && source != ""
            }
            Rectangle {
                objectName: "playbadge"
                anchors.centerIn: parent
                width: valuevideo.height * 0.3
                height: width
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.5)
                visible: video.playbackState !== MediaPlayer.PlayingState
                Text {
                    anchors.centerIn: parent
                    text: "\u25BA"
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: parent.height * 0.4
                }
            }
            MouseArea {
                anchors.fill: parent
                onPressed: video.playbackState === MediaPlayer.PlayingState ? video.pause() : video.play()
            }
        }
    }
    Button {
        objectName: "videosourcedimensions"
        text: "Use Source Dimensions"
        onClicked: panel.useSourceDimensions()
    }
    Text { text: "Mute Video:" }
    RowLayout {
        ExclusiveGroup { id: mutevideogroup }
        RadioButton {
            id: mutevideoyes
            objectName: "mutevideoyes"
            text: "Yes"
            exclusiveGroup: mutevideogroup
            onCheckedChanged: if (checked && panel.isVideo()) templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "mutevideo", text)
        }
        RadioButton {
            id: mutevideono
            objectName: "mutevideono"
            text: "No"
            exclusiveGroup: mutevideogroup
            onCheckedChanged: if (checked && panel.isVideo()) templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "mutevideo", text)
        }
    }
    Text { text: "Video Mode:" }
    ComboBox {
        objectName: "videofillmode"
        Layout.fillWidth: true
        model: ["Stretch", "Scale and Crop", "Scale to Fit"]
        onCurrentIndexChanged: {
            if (!panel.isVideo() || currentIndex < 0)
                return
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item) {
                console.log("fillMode: " + item.fillMode)
                item.fillMode = [Image.Stretch, Image.PreserveAspectCrop, Image.PreserveAspectFit][currentIndex]
            }
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "fillMode", Rules.fillModeNames[currentIndex])
        }
    }
}
