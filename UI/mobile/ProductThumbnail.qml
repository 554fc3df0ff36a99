import QtQuick 2.4
import com.merovant.ravel 1.0

// A product's thumbnail: a quarter of the row's width, high by the picture's
// own proportions, or half as high as wide with a framed note without one.
Item {
    id: imagewrapper
    property real rowwidth: 0
    property var source: ""
    readonly property bool placeholder: thumbimg.source == "" || thumbimg.status === Image.Loading
                                        || thumbimg.status === Image.Error

    width: (rowwidth - 3 * appstyle.pads) / 4
    height: thumbimg.source != "" && thumbimg.implicitWidth > 0
            ? width * thumbimg.implicitHeight / thumbimg.implicitWidth : width / 2

    Image {
        id: thumbimg
        source: Pictures.address(imagewrapper.source)
        sourceSize.width: Math.max(1, width)
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        border.width: 1
        border.color: "lightgrey"
        color: imagewrapper.placeholder ? "white" : "transparent"
    }
    Text {
        objectName: "imageplaceholder"
        anchors.fill: parent
        anchors.margins: 5
        visible: imagewrapper.placeholder
        font.pixelSize: 10
        color: "lightgrey"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: thumbimg.status === Image.Loading ? "Loading..."
            : thumbimg.status === Image.Error ? "Error Loading Image" : "No Image"
    }
}
