import QtQuick 2.0
import com.merovant.ravel 1.0
import QtGraphicalEffects 1.0

Item {
    id: roundedroot
    property alias asynchronous: image.asynchronous
    property alias cache: image.cache
    property alias fillMode: image.fillMode
    property alias horizontalAlignment: image.horizontalAlignment
    property alias mirror: image.mirror
    property alias paintedHeight: image.paintedHeight
    property alias paintedWidth: image.paintedWidth
    property alias progress: image.progress
    property alias smooth: image.smooth
    // a picture address, shown through the bounded picture decoder
    property string source: ""
    property alias sourceSize: image.sourceSize
    property alias status: image.status
    property alias verticalAlignment: image.verticalAlignment
    property alias radius: mask.radius
    property alias border: borderrect.border

    Image {
        id: image
        source: Pictures.address(roundedroot.source)
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        anchors.fill: parent
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        visible: false
        clip: true
        radius: 30
        color: "black"
    }
    OpacityMask {
        anchors.fill: mask
        source: image
        maskSource: mask
    }
    Rectangle {
        id: borderrect
        anchors.fill: parent
        color: "transparent"
        radius: mask.radius
        border.width: 0
        border.color: "darkgrey"
    }
}
