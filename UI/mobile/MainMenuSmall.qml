import QtQuick 2.0
import "."

// The small section menu of the customer screens: the kiosk logo, five
// section buttons and the settings icon.

Rectangle {
    id: root
    property string section: "frames"
    signal loadSection(string mainsection)

    readonly property real u: height / 360

    color: "transparent"
    height: 360
    width: parent ? parent.width : 360

    Column {
        width: root.width

        Rectangle {
            color: "transparent"
            width: parent.width
            height: 180 * root.u
            StyledImage {
                id: mainlogo
                anchors.centerIn: parent
                source: "qrc:/images/kiosklogo.png"
                width: 164 * root.u
                height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                fillMode: Image.PreserveAspectFit
                smooth: true
                opacity: 0.8
                StyledMouseArea {
                    onClicked: root.loadSection("empty")
                }
            }
        }

        Grid {
            columns: 2
            width: parent.width
            MainMenuSmallButton { width: root.width / 2; height: 60 * root.u; text: qsTr("Frames"); onButtonPressed: root.loadSection("frames") }
            MainMenuSmallButton { width: root.width / 2; height: 60 * root.u; text: qsTr("Sunglasses"); onButtonPressed: root.loadSection("sunglasses") }
            MainMenuSmallButton { width: root.width / 2; height: 60 * root.u; text: qsTr("Lenses"); onButtonPressed: root.loadSection("lenses") }
            MainMenuSmallButton { width: root.width / 2; height: 60 * root.u; text: qsTr("Contacts"); onButtonPressed: root.loadSection("contacts") }
            MainMenuSmallButton { width: root.width / 2; height: 60 * root.u; text: qsTr("Media"); onButtonPressed: root.loadSection("media") }
            Rectangle {
                color: "transparent"
                width: root.width / 2
                height: 60 * root.u
                StyledImage {
                    anchors.centerIn: parent
                    source: "qrc:/images/settings.png"
                    width: 32 * root.u
                    height: 32 * root.u
                    smooth: true
                    StyledMouseArea {
                        // the host's settings overlay, where it gives one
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
