import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// A chosen product with minus and plus buttons around its quantity.
Item {
    id: root
    property var imagesource: ""
    property alias categorytext: textcategory.text
    property alias titletext: texttitle.text
    property alias brandtext: textbrand.text
    property alias quantitytext: textquantity.text
    signal increase()
    signal decrease()

    readonly property real columnspace: productrow.width - 3 * appstyle.pads

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Row {
        id: productrow
        objectName: "productrow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: appstyle.pads
        spacing: appstyle.pads
        Image {
            id: thumbnail
            objectName: "thumbnail"
            source: Pictures.address(root.imagesource ? root.imagesource : "")
            sourceSize.width: Math.max(1, width)
            width: root.columnspace * 0.25
            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Column {
            width: root.columnspace * 0.6
            Text { id: textcategory; width: parent.width; font.italic: true; elide: Text.ElideRight }
            Text { id: texttitle; width: parent.width; elide: Text.ElideRight }
            Text { id: textbrand; width: parent.width; color: Style.primaryColor; elide: Text.ElideRight }
            Row {
                spacing: appstyle.pads
                Rectangle {
                    objectName: "decreasebutton"
                    width: appstyle.textfieldheight
                    height: width
                    radius: appstyle.pads
                    color: Style.primaryColor
                    Text {
                        anchors.centerIn: parent
                        text: "-"
                        color: Style.primaryTextColor
                        font.pixelSize: appstyle.textfieldheight
                    }
                    StyledMouseArea { onClicked: root.decrease() }
                }
                Text {
                    id: textquantity
                    objectName: "quantitytext"
                    height: appstyle.textfieldheight
                    width: Math.max(implicitWidth, 2 * appstyle.textfieldheight)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Rectangle {
                    objectName: "increasebutton"
                    width: appstyle.textfieldheight
                    height: width
                    radius: appstyle.pads
                    color: Style.primaryColor
                    Text {
                        anchors.centerIn: parent
                        text: "+"
                        color: Style.primaryTextColor
                        font.pixelSize: appstyle.textfieldheight
                    }
                    StyledMouseArea { onClicked: root.increase() }
                }
            }
        }
    }
    Rectangle {
        x: 10
        y: root.height - 1
        width: root.width - 20
        height: 1
        color: Style.primaryColor
    }
}
