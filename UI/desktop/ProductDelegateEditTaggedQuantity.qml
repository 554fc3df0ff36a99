import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

// A product row with its quantity between "-" and "+" buttons. The buttons
// only report the click; the owner changes its model and sets the text back.
Rectangle {
    id: root

    property var imagesource: ""
    property alias categorytext: textcategory.text
    property alias titletext: texttitle.text
    property alias brandtext: textbrand.text
    property alias quantitytext: textquantity.text

    signal increase()
    signal decrease()

    readonly property int pads: appstyle.pads
    readonly property int buttonsize: appstyle.textfieldheight

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * pads

    Row {
        id: productrow
        objectName: "productrow"
        anchors.fill: parent
        anchors.margins: root.pads
        spacing: root.pads

        Image {
            id: thumbnail
            objectName: "thumbnail"
            source: Pictures.address(root.imagesource ? root.imagesource : "")
            sourceSize.width: Math.max(1, width)
            width: (productrow.width - 3 * root.pads) * 0.25
            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
        }

        Column {
            objectName: "textcolumn"
            width: (productrow.width - 3 * root.pads) * 0.6

            Text {
                id: textcategory
                objectName: "textcategory"
                width: parent.width
                font.italic: true
            }
            Text {
                id: texttitle
                objectName: "texttitle"
                width: parent.width
            }
            Text {
                id: textbrand
                objectName: "textbrand"
                width: parent.width
                color: Style.primaryColor
            }
            Row {
                spacing: root.pads

                StyledRectangle {
                    objectName: "decreasebutton"
                    width: root.buttonsize
                    height: root.buttonsize
                    radius: root.pads
                    color: Style.primaryColor
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.primaryTextColor
                        font.pixelSize: root.buttonsize
                        text: "-"
                    }
                    StyledMouseArea {
                        onClicked: root.decrease()
                    }
                }
                Text {
                    id: textquantity
                    objectName: "textquantity"
                    height: root.buttonsize
                    width: Math.max(implicitWidth, 2 * root.buttonsize)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                StyledRectangle {
                    objectName: "increasebutton"
                    width: root.buttonsize
                    height: root.buttonsize
                    radius: root.pads
                    color: Style.primaryColor
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Style.primaryTextColor
                        font.pixelSize: root.buttonsize
                        text: "+"
                    }
                    StyledMouseArea {
                        onClicked: root.increase()
                    }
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
