import QtQuick 2.4
import QtMultimedia 5.8
import "."

// Shows only the fill colour and the caption; the output exists for its fill mode.
ElementTemplatePreviewDragable {
    property alias fillMode: mainvid.fillMode
    property string videofield: ""

    VideoOutput {
        id: mainvid
        objectName: "mainvid"
        anchors.fill: parent
        fillMode: VideoOutput.Stretch
        visible: false
        source: MediaPlayer {
            source: ""
            volume: 0
            autoPlay: true
        }
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Video" }
}
