import QtQuick 2.0
import com.merovant.ravel 1.0
import "."

// A product row with "-" and "+" around the quantity the page keeps.
Rectangle {
    id: root
    property var imagesource: ""
    property alias categorytext: textcategory.text
    property alias titletext: texttitle.text
    property alias brandtext: textbrand.text
    property alias quantitytext: textquantity.text

    signal increase()
    signal decrease()

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Row {
        id: productrow
        anchors.fill: parent
        anchors.margins: appstyle.pads
        spacing: appstyle.pads
        Image {
            id: thumbnail
            source: Pictures.address(root.imagesource)
            sourceSize.width: Math.max(1, width)
            width: (productrow.width - 3 * appstyle.pads) * 0.25
            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
        }
        Column {
            width: (productrow.width - 3 * appstyle.pads) * 0.6
            Text { id: textcategory; font.italic: true; width: parent.width }
            Text { id: texttitle; width: parent.width }
            Text { id: textbrand; width: parent.width; color: Style.primaryColor }
            Row {
                spacing: appstyle.pads
                QuantityButton { objectName: "decbutton"; text: "-"; onClicked: root.decrease() }
                QuantityText { id: textquantity; objectName: "textquantity" }
                QuantityButton { objectName: "incbutton"; text: "+"; onClicked: root.increase() }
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
