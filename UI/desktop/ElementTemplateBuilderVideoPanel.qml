import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import QtMultimedia 5.8
import "TemplateRules.js" as Rules

// The video zone's panel: its file and still, a silent preview player,
// sizing the zone to the video, muting and how the video fills the zone.
ColumnLayout {
    id: panel
    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    property alias video: video
    property alias videoThumb: videoThumb
    property alias mutevideoyes: mutevideoyes
    property alias mutevideono: mutevideono
    property alias videofillmode: videofillmode

    Layout.preferredWidth: typeof zonedetails !== "undefined" && zonedetails ? zonedetails.width : 270
    visible: builder !== null && builder.validZone("video")

    // Shows the zone's mute setting and video mode; called while the zone is
    // being selected. Another zone's type leaves the player empty.
    function loadActiveZone(zone) {
        var own = zone !== null && zone !== undefined && zone.type === "video"
        mutevideoyes.checked = own && zone.mutevideo === "Yes"
        mutevideono.checked = !mutevideoyes.checked
        if (own) {
            videofillmode.currentIndex = Rules.storedIndex(Rules.fillOptions, zone.fillMode)
        } else {
            video.stop()
            video.source = ""
            videoThumb.source = ""
        }
    }

    // The player and still of the active video zone, as stored.
    function showZoneVideo() {
        var z = builder !== null ? builder.activeMap() : null
        if (!z || z.type !== "video")
            return
        video.source = z.source === undefined || z.source === null ? "" : z.source
        videoThumb.source = z.thumbnail === undefined || z.thumbnail === null ? "" : z.thumbnail
    }

    function muteChosen(value) {
        var b = builder
        if (b === null || b.selecting || !b.validZone("video"))
            return
        if (b.activeMap().mutevideo !== value)
            b.updateZoneValue(b.activeZone, "mutevideo", value)
    }

    // A still is made for the zone the video was chosen for; the panel then
    // shows what the active zone holds.
    Connections {
        target: panel.builder
        ignoreUnknownSignals: true
        function onPendingvideoChanged() { panel.showZoneVideo() }
    }

    Text { text: qsTr("Video:"); Layout.fillWidth: true }
    Button {
        objectName: "selectvideo"
        Layout.fillWidth: true
        activeFocusOnPress: true
        text: "Select Video File.."
        onClicked: {
            if (typeof fileDialogvideo !== "undefined" && fileDialogvideo)
                fileDialogvideo.visible = true
        }
    }
    Item {
        id: vidpreviewbox
        objectName: "vidpreviewbox"
        Layout.preferredWidth: (typeof zonecolumnarea !== "undefined" && zonecolumnarea ? zonecolumnarea.width : 300) - 30
        Layout.preferredHeight: Layout.preferredWidth * 0.6666
        Rectangle {
            objectName: "novideo"
            anchors.fill: parent
            color: "white"
            border.color: "grey"
            border.width: 2
            visible: String(video.source) === ""
            Text { anchors.centerIn: parent; text: "No Video" }
        }
        Rectangle {
            objectName: "waitbox"
            anchors.fill: parent
            color: "white"
            border.color: "grey"
            border.width: 2
            visible: panel.builder !== null && panel.builder.pendingvideo !== ""
            Column {
                anchors.centerIn: parent
                Image {
                    id: waitimage
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: vidpreviewbox.height * 0.3
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/images/WaitNote.png"
                    NumberAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 1500
                        loops: Animation.Infinite
                        running: waitimage.visible
                    }
                }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Generating Thumbnail" }
            }
        }
        VideoOutput {
            id: valuevideo
            anchors.fill: parent
            anchors.margins: 1
            visible: String(video.source) !== ""
            source: video
            fillMode: VideoOutput.PreserveAspectFit
            Image {
                id: videoThumb
                objectName: "videoThumb"
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                visible: video.playbackState !== MediaPlayer.PlayingState && String(source) !== ""
            }
            Rectangle {
                objectName: "playbutton"
                anchors.centerIn: parent
                height: valuevideo.height * 0.3
                width: height
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.5)
                visible: video.playbackState !== MediaPlayer.PlayingState
                Text {
                    anchors.fill: parent
                    text: qsTr("\u25BA")
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: Math.max(1, parent.height * 0.4)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: video.playbackState === MediaPlayer.PlayingState ? video.pause() : video.play()
            }
        }
        MediaPlayer {
            id: video
            objectName: "video"
            autoPlay: false
            volume: 0
        }
    }
    Button {
        objectName: "videosourcedimensions"
        Layout.fillWidth: true
        activeFocusOnPress: true
        text: "Use Source Dimensions"
        onClicked: {
            if (panel.builder === null || !panel.builder.validZone("video"))
                return
            var r = video.metaData.resolution
            panel.builder.fitActiveZone(r ? r.width : 0, r ? r.height : 0)
        }
    }
    Text { text: qsTr("Mute Video:"); Layout.fillWidth: true }
    RowLayout {
        ExclusiveGroup { id: mutevideogroup }
        RadioButton {
            id: mutevideoyes
            objectName: "mutevideoyes"
            text: "Yes"
            activeFocusOnPress: true
            exclusiveGroup: mutevideogroup
            onCheckedChanged: if (checked) panel.muteChosen(text)
        }
        RadioButton {
            id: mutevideono
            objectName: "mutevideono"
            text: "No"
            checked: true
            activeFocusOnPress: true
            exclusiveGroup: mutevideogroup
            onCheckedChanged: if (checked) panel.muteChosen(text)
        }
    }
    Text { text: qsTr("Video Mode:"); Layout.fillWidth: true }
    ComboBox {
        id: videofillmode
        objectName: "videofillmode"
        Layout.fillWidth: true
        activeFocusOnPress: true
        model: Rules.texts(Rules.fillOptions)
        onCurrentIndexChanged: {
            var b = panel.builder
            if (b === null || b.selecting || currentIndex < 0 || !b.validZone("video"))
                return
            var item = b.boardItem()
            console.log("fillMode: " + (item ? item.fillMode : undefined))
            var row = Rules.fillOptions[currentIndex]
            if (!row || !item || item.fillMode === undefined)
                return
            item.fillMode = VideoOutput[row.qt]
            if (b.activeMap().fillMode !== row.stored)
                b.updateZoneValue(b.activeZone, "fillMode", row.stored)
        }
    }
}
