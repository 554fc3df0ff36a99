import QtQuick 2.0
import QtGraphicalEffects 1.0
import com.merovant.ravel 1.0
import "."

// Prototype customer screen for a product picked up: its picture, title and
// brand beside the customer menu. It closes itself after a time-out or a
// touch on the background; the host gives `product`, `template` and
// `settings`.
Rectangle {
    id: root
    property alias product_id: productmodel.product_id
    property bool clickToCloseEnabled: true
    property bool timeoutEnabled: true
    property int timeoutTimer: 10000
    signal close()

    readonly property real u: height / 1080
    function px(v) { return Math.max(1, v * u) }

    anchors.fill: parent
    color: "#344459"
    clip: true
    visible: false
    state: "START"

    ProductModel {
        id: productmodel
    }

    Image {
        id: imagedelegate
        anchors.fill: parent
        source: "qrc:/images/background.jpg"
        fillMode: Image.Stretch
    }

    MouseArea {
        objectName: "clicktoclose"
        anchors.fill: parent
        onClicked: {
            if (root.clickToCloseEnabled) {
                root.state = "STOP"
                root.close()
            }
        }
    }

    Rectangle {
        id: contentarea
        objectName: "contentarea"
        color: "transparent"
        width: 1440 * root.u
        height: parent.height

        Row {
            anchors.fill: parent
            anchors.margins: 30 * root.u
            spacing: 30 * root.u

            Column {
                spacing: 30 * root.u
                Rectangle {
                    objectName: "productpanel"
                    width: 900 * root.u
                    height: 840 * root.u
                    color: Qt.rgba(0, 0, 0, 0.5)
                    radius: 10 * root.u
                    Rectangle {
                        width: 900 * root.u
                        height: 670 * root.u
                        radius: 10 * root.u
                        color: "white"
                        Image {
                            id: productimage
                            objectName: "productimage"
                            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                            anchors.centerIn: parent
                            width: parent.width
                            height: width / 2
                            fillMode: Image.Stretch
                            source: Pictures.address(productmodel.image)
                            onSourceChanged: {
                                root.state = "STOP"
                                root.state = "START"
                            }
                        }
                    }
                    Item {
                        anchors.bottom: parent.bottom
                        width: 900 * root.u
                        height: 170 * root.u
                        Text {
                            objectName: "title"
                            anchors.centerIn: parent
                            color: "white"
                            font.pixelSize: root.px(60)
                            font.weight: Font.Light
                            text: productmodel.title
                        }
                    }
                }
                Rectangle {
                    width: 900 * root.u
                    height: 130 * root.u
                    color: Qt.rgba(1, 1, 1, 0.5)
                    radius: 10 * root.u
                    Row {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.leftMargin: 20 * root.u
                        anchors.topMargin: 30 * root.u
                        spacing: 25 * root.u
                        Text {
                            width: 100 * root.u
                            height: 72 * root.u
                            color: "white"
                            font.pixelSize: 18
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            text: qsTr("Also Available:")
                        }
                    }
                }
            }

            Rectangle {
                id: brandinfo
                objectName: "brandinfo"
                width: 420 * root.u
                height: 1010 * root.u
                color: Qt.rgba(0, 0, 0, 0.5)
                radius: 10 * root.u
                clip: true

                Rectangle {
                    id: scrollcontainer
                    property int scrollbarWidth: 7
                    property bool hideScrollBarsWhenStopped: true
                    property alias contentWidth: scrollable.contentWidth
                    property alias contentHeight: scrollable.contentHeight
                    property alias flickableDirection: scrollable.flickableDirection
                    property alias moving: scrollable.moving
                    property alias movingHorizontally: scrollable.movingHorizontally
                    property alias movingVertically: scrollable.movingVertically
                    property alias flicking: scrollable.flicking
                    property alias flickingHorizontally: scrollable.flickingHorizontally
                    property alias flickingVertically: scrollable.flickingVertically
                    property alias contents: scrollableContents.children
                    anchors.fill: parent
                    anchors.margins: 20 * root.u
                    // no fill of its own: the white brand text stays legible
                    color: "transparent"
                    clip: true

                    Flickable {
                        id: scrollable
                        objectName: "scrollable"
                        anchors.fill: parent
                        // sized to the text, so a long brand text scrolls
                        contentHeight: Math.max(height, brandcontent.height)
                        contentWidth: width
                        Item {
                            id: scrollableContents
                            width: scrollable.width
                            height: Math.max(scrollable.height, brandcontent.height)
                            Column {
                                id: brandcontent
                                width: brandinfo.width - 40 * root.u
                                spacing: 20 * root.u
                                Text {
                                    objectName: "brandtext"
                                    width: parent.width
                                    color: "white"
                                    font.pixelSize: root.px(40)
                                    wrapMode: Text.WordWrap
                                    text: qsTr("About ") + productmodel.brand
                                }
                            }
                        }
                    }

                    Rectangle {
                        id: scrollbar
                        property variant flickable: scrollable
                        property bool vertical: true
                        property bool hideScrollBarsWhenStopped: scrollcontainer.hideScrollBarsWhenStopped
                        property int scrollbarWidth: scrollcontainer.scrollbarWidth

                        function sbOpacity() {
                            if (!hideScrollBarsWhenStopped)
                                return 0.5
                            if (!flickable.flicking && !flickable.moving)
                                return 0
                            if (vertical)
                                return height >= scrollcontainer.height ? 0 : 0.5
                            return width >= scrollcontainer.width ? 0 : 0.5
                        }

                        color: "black"
                        width: vertical ? scrollbarWidth : flickable.visibleArea.widthRatio * scrollcontainer.width
                        height: vertical ? flickable.visibleArea.heightRatio * scrollcontainer.height : scrollbarWidth
                        x: vertical ? scrollcontainer.width - width : flickable.visibleArea.xPosition * scrollcontainer.width
                        y: vertical ? flickable.visibleArea.yPosition * scrollcontainer.height : scrollcontainer.height - height
                        radius: vertical ? width / 2 : height / 2
                        opacity: sbOpacity()
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                    }
                }
            }
        }
    }

    RavelMenu {
        id: menupanel
        objectName: "menupanel"
        x: contentarea.width
        width: Math.max(0, root.width - contentarea.width)
        height: root.height
        menu: mmrootcomponent
    }

    Component {
        id: mmrootcomponent
        Rectangle {
            id: mmroot
            objectName: "mmroot"
            property string section: "frames"
            signal loadSection(string mainsection)
            readonly property real w: height / 360
            color: "transparent"

            Column {
                width: mmroot.width
                Rectangle {
                    color: "transparent"
                    width: parent.width
                    height: 180 * mmroot.w
                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/images/kiosklogo.png"
                        width: 164 * mmroot.w
                        height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        opacity: 0.8
                        MouseArea {
                            anchors.fill: parent
                            onClicked: mmroot.loadSection("empty")
                        }
                    }
                }
                Grid {
                    columns: 2
                    width: parent.width
                    Repeater {
                        model: [qsTr("Frames"), qsTr("Sunglasses"), qsTr("Lenses"), qsTr("Contacts"), qsTr("Media")]
                        Loader {
                            id: slot
                            width: mmroot.width / 2
                            height: 60 * mmroot.w
                            sourceComponent: mainmenubutton
                            onStatusChanged: {
                                if (status === Loader.Ready)
                                    item.text = modelData
                            }
                        }
                    }
                    Rectangle {
                        color: "transparent"
                        width: mmroot.width / 2
                        height: 60 * mmroot.w
                        Image {
                            anchors.centerIn: parent
                            source: "qrc:/images/settings.png"
                            width: 32 * mmroot.w
                            height: 32 * mmroot.w
                            smooth: true
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    if (typeof settings !== "undefined" && settings)
                                        settings.state = "PASSWORD"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: mainmenubutton
        Rectangle {
            id: mmbroot
            property alias text: mmblabel.text
            signal buttonPressed()
            readonly property real v: height / 60
            color: "transparent"
            smooth: true
            state: "OFF"
            Behavior on scale { NumberAnimation { duration: 200 } }
            Gradient {
                id: gradoff
                GradientStop { position: 0; color: "#66FFFFFF" }
                GradientStop { position: 1; color: "transparent" }
            }
            Gradient {
                id: gradon
                GradientStop { position: 1; color: "#33000000" }
            }
            RadialGradient {
                id: radgrad
                anchors.fill: parent
                horizontalOffset: 0
                verticalOffset: -150 * mmbroot.v
                horizontalRadius: 300 * mmbroot.v
                verticalRadius: 150 * mmbroot.v
                angle: 0
                gradient: gradoff
            }
            Text {
                id: mmblabel
                anchors.fill: parent
                color: "white"
                opacity: 0.8
                font.pixelSize: Math.max(1, 18 * mmbroot.v)
                font.capitalization: Font.AllUppercase
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
            MouseArea {
                anchors.fill: parent
                onPressed: mmbroot.scale = 0.9
                onReleased: mmbroot.scale = 1
                onClicked: {
                    console.debug(mmblabel.text + " clicked")
                    mmbroot.buttonPressed()
                }
            }
            states: [
                State { name: "OFF"; PropertyChanges { target: radgrad; gradient: gradoff } },
                State { name: "ON"; PropertyChanges { target: radgrad; gradient: gradon } }
            ]
        }
    }

    Rectangle {
        id: popupwindow
        objectName: "popupwindow"
        property var source: ""
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false
        onVisibleChanged: popupanimation.restart()

        ParallelAnimation {
            id: popupanimation
            NumberAnimation { target: popupwindow; property: "opacity"; from: 0; to: 1; duration: 400 }
            NumberAnimation { target: popcontent; property: "scale"; from: 0.5; to: 1; duration: 500; easing.type: Easing.OutBack }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.ArrowCursor
            onClicked: popupwindow.visible = false
        }

        Rectangle {
            id: popcontent
            anchors.centerIn: parent
            width: popimg.width
            height: popimg.height + 250 * root.u
            color: "white"
            Column {
                spacing: 10 * root.u
                Image {
                    id: popimg
                    source: Pictures.address(popupwindow.source ? popupwindow.source : "")
                    sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                    width: 1000 * root.u
                    height: 500 * root.u
                    smooth: true
                    fillMode: Image.Stretch
                }
                Text { id: poptitle; width: popimg.width; horizontalAlignment: Text.AlignHCenter; color: "black"; font.pixelSize: root.px(40) }
                Text { id: popframecolour; width: popimg.width; horizontalAlignment: Text.AlignHCenter; color: "black"; font.pixelSize: root.px(26) }
                Text { id: poplenscolour; width: popimg.width; horizontalAlignment: Text.AlignHCenter; color: "black"; font.pixelSize: root.px(26) }
            }
            Rectangle {
                id: closebutton
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10 * root.u
                height: 50 * root.u
                width: height * 3
                radius: 10 * root.u
                smooth: true
                gradient: Gradient {
                    GradientStop { position: 0; color: "#757675" }
                    GradientStop { position: 1; color: "#1c1c1c" }
                }
                Text {
                    anchors.fill: parent
                    color: "white"
                    font.pixelSize: Math.max(1, closebutton.height * 0.3)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Close")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: popupwindow.visible = false
                }
            }
        }
    }

    SequentialAnimation {
        id: productanimation
        PropertyAction { target: productimage; property: "opacity"; value: 0 }
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1 }
        ParallelAnimation {
            NumberAnimation { target: productimage; property: "scale"; from: 0.5; to: 1 }
            NumberAnimation { target: productimage; property: "opacity"; from: 0; to: 1 }
        }
    }

    Timer {
        id: timer
        objectName: "timeout"
        interval: root.timeoutTimer
        repeat: false
        running: false
        onTriggered: {
            if (root.timeoutEnabled) {
                root.state = "STOP"
                root.close()
            }
        }
    }

    states: [
        State {
            name: "START"
            StateChangeScript {
                script: {
                    timer.restart()
                    root.visible = true
                    productanimation.start()
                    popupwindow.visible = false
                }
            }
        },
        State {
            name: "STOP"
            StateChangeScript {
                script: {
                    timer.stop()
                    root.visible = false
                    productanimation.stop()
                    popupwindow.visible = false
                }
            }
        }
    ]
}
