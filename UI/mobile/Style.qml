pragma Singleton
import QtQuick 2.0
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

QtObject {
    property int titleAlignment: Text.AlignHCenter
    property int titleFontSize: 30
    property color titleColor: "green"
    property color primaryColor: "#344459"
    property color primaryTextColor: "white"
    property color gradientStartColor: "#344459"
    property color gradientEndColor: "#293546"
    property color gradientTextColor: "white"
    property color buttonOnColor: "#222"
    property color buttonOffColor: "#485f73"
    property color buttonTextColor: "white"
    property color rowOnColor: "#11000000"
    property color rowOffColor: "white"
    property color rowTextColor: "black"

    property Component searchStyle: Component {
        TextFieldStyle {
            textColor: "black"
            font.pixelSize: appstyle.fontpixelsize
            background: Item {
                implicitWidth: control.width
                implicitHeight: appstyle.textfieldheight
                BorderImage {
                    anchors.fill: parent
                    border { left: 4; top: 4; right: 4; bottom: 4 }
                    source: control.activeFocus ? "qrc:/images/lineedit-bg-focus.png" : "qrc:/images/lineedit-bg.png"
                }
                Image {
                    id: clear
                    source: "qrc:/images/clear.png"
                    height: parent.height - 16
                    width: height
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: control.text !== ""
                    MouseArea {
                        anchors.fill: parent
                        onClicked: control.text = ""
                    }
                }
            }
        }
    }

    property Component touchStyle: Component {
        TextFieldStyle {
            textColor: "black"
            font.pixelSize: 28
            background: Item {
                implicitWidth: control.width
                implicitHeight: 50
                BorderImage {
                    source: "qrc:/images/textinput.png"
                    border.left: 8
                    border.right: 8
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
            }
        }
    }

    property Component comboStyle: Component {
        ComboBoxStyle {
            dropDownButtonWidth: 24
            background: Rectangle {
                color: primaryColor
                implicitWidth: 30
                implicitHeight: 30
                Text {
                    width: 30
                    height: 30
                    anchors.right: parent.right
                    text: "\u203A"
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    rotation: 90
                }
            }
            label: Label {
                anchors.fill: parent
                anchors.leftMargin: 5
                text: control.currentText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: appstyle.fontpixelsize
                color: control.enabled ? "#6F6E6E" : "#DADAD9"
            }
        }
    }
}
