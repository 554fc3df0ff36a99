import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// One product of a list: thumbnail, then category, title and brand.
Rectangle {
    id: root
    // a picture address, shown through the bounded picture decoder
    property var imagesource: ""
    property alias categorytext: textcategory.text
    property alias titletext: texttitle.text
    property alias brandtext: textbrand.text
    signal clicked()

    readonly property real columnspace: productrow.width - 3 * appstyle.pads

    width: parent ? parent.width : 0
    height: productrow.implicitHeight + 2 * appstyle.pads

    Rectangle {
        anchors.fill: parent
        color: Style.rowOnColor
        visible: mouse.pressed
    }
    Row {
        id: productrow
        anchors.fill: parent
        anchors.margins: appstyle.pads
        spacing: appstyle.pads
        Image {
            id: thumbnail
            objectName: "thumbnail"
            source: Pictures.address(root.imagesource ? root.imagesource : "")
            sourceSize.width: Math.max(1, width)
            width: root.columnspace / 4
            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Column {
            objectName: "textcolumn"
            width: root.columnspace * 3 / 4
            Text { id: textcategory; width: parent.width; font.italic: true; elide: Text.ElideRight }
            Text { id: texttitle; width: parent.width; elide: Text.ElideRight }
            Text { id: textbrand; width: parent.width; color: Style.primaryColor; elide: Text.ElideRight }
        }
    }
    Rectangle {
        x: 10
        y: root.height - 1
        width: root.width - 20
        height: 1
        color: Style.primaryColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
