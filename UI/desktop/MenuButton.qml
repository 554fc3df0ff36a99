import QtQuick 2.0
import "."

StyledRectangle {
    id: root

    property bool disabled: false
    property alias image: icon.source
    property alias title: label.text

    signal tap()

    function delay(delayTime, cb) {
        timer.interval = delayTime
        timer.repeat = false
        if (!timer.isConnected) {
            timer.triggered.connect(cb)
            timer.isConnected = true
        }
        timer.start()
    }

    width: 150
    height: width
    radius: width / 150 * 10
    gradient: Gradient {
        GradientStop { position: 0; color: root.disabled ? "#999999" : Style.gradientStartColor }
        GradientStop { position: 1; color: root.disabled ? "#999999" : Style.gradientEndColor }
    }

    Image {
        id: icon
        anchors.fill: parent
    }

    Text {
        id: label
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: root.height * 0.12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.width / 150 * 10
    }

    StyledMouseArea {
        id: mouseArea
        onClicked: {
            if (!mouseArea.enabled)
                return
            mouseArea.enabled = false
            console.debug("UHB> Started Tapp")
            root.tap()
            console.debug("UHB> Ended Tapp")
            root.delay(1000, function() {
                console.debug("printed after 1 second!")
                mouseArea.enabled = true
            })
        }
    }

    Timer {
        id: timer
        property bool isConnected: false
    }
}
