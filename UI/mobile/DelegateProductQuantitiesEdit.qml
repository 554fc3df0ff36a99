import QtQuick 2.0
import com.merovant.ravel 1.0
import "."

// A product row with the untagged quantity between "-" and "+", then the
// tagged quantity and the total.
Rectangle {
    id: root
    property var imagesource: ""
    property alias categorytext: textcategory.text
    property alias titletext: texttitle.text
    property alias brandtext: textbrand.text
    property alias taggedtext: texttagged.text
    property alias untaggedtext: textuntagged.text
    property alias totaltext: texttotal.text

    signal increase()
    signal decrease()
    signal clear()

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Row {
        id: productrow
        anchors.fill: parent
        anchors.margins: appstyle.pads
        spacing: appstyle.pads
        Rectangle {
            width: (productrow.width - 3 * appstyle.pads) * 0.25
            height: width
            Image { id: thumbnail; source: Pictures.address(root.imagesource); sourceSize: Qt.size(Math.max(1, width), Math.max(1, height)); anchors.fill: parent; fillMode: Image.PreserveAspectFit }
        }
        Column {
            width: (productrow.width - 3 * appstyle.pads) * 0.6
            spacing: root.height * 0.01
            Text { id: textcategory; font.italic: true; width: parent.width }
            Text { id: texttitle; width: parent.width }
            Text { id: textbrand; width: parent.width; color: Style.primaryColor }
            Row {
                spacing: appstyle.pads
                Rectangle {
                    width: appstyle.textfieldheight; height: width; radius: appstyle.pads; color: Style.primaryColor
                    Image { anchors.fill: parent; source: "qrc:/images/icon_norfid.png" }
                }
                QuantityButton {
                    id: decbutton
                    objectName: "decbutton"
                    text: "-"
                    color: pressed ? Style.buttonOnColor : Style.buttonOffColor
                    onClicked: root.decrease()
                }
                QuantityText { id: textuntagged; objectName: "textuntagged" }
                QuantityButton {
                    id: incbutton
                    objectName: "incbutton"
                    text: "+"
                    color: pressed ? Style.buttonOnColor : Style.buttonOffColor
                    onClicked: root.increase()
                }
            }
            Row {
                spacing: appstyle.pads
                Rectangle {
                    width: appstyle.textfieldheight; height: width; radius: appstyle.pads; color: Style.primaryColor
                    Image { anchors.fill: parent; source: "qrc:/images/icon_rfid.png" }
                }
                QuantityText { id: texttagged; objectName: "texttagged" }
            }
            Row {
                spacing: appstyle.pads
                Rectangle {
                    width: appstyle.textfieldheight; height: width; radius: appstyle.pads; color: Style.primaryColor
                    Text {
                        anchors.fill: parent
                        text: "Total"
                        color: Style.primaryTextColor
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                QuantityText { id: texttotal; objectName: "texttotal" }
            }
        }
    }
    Rectangle {
        y: root.height - 1
        height: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        color: Style.primaryColor
    }
}
