import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// A shipment's product with its quantity, as its user fills it in.
Rectangle {
    id: root
    property var image: ""
    property alias category: textcategory.text
    property alias title: texttitle.text
    property alias brand: textbrand.text
    property alias quantity: textquantity.text

    readonly property real w: width - 4 * appstyle.pads

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Row {
        id: productrow
        anchors.fill: parent
        anchors.margins: appstyle.pads
        spacing: appstyle.pads
        Item {
            width: 0.3 * root.w
            height: width
            Image {
                id: thumbnail
                source: Pictures.address(root.image)
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
            }
        }
        Column {
            width: 0.6 * root.w
            Text { id: textcategory; width: parent.width; font.italic: true }
            Text { id: texttitle; width: parent.width }
            Text { id: textbrand; width: parent.width; color: Style.primaryColor }
        }
        Text {
            id: textquantity
            width: 0.1 * root.w
            height: appstyle.textfieldheight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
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
