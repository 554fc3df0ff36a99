import QtQuick 2.4
import QtQuick.Controls 1.4
import com.merovant.ravel 1.0

TableViewColumn {
    role: "imagesmall"
    title: "Image"
    width: 100
    delegate: Item {
        anchors.fill: parent
        anchors.margins: 2
        Rectangle {
            anchors.fill: parent
            border.width: 1
            border.color: "lightgrey"
            Image {
                id: thumbimg
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                anchors.margins: 1
                source: Pictures.address(styleData.value !== undefined ? styleData.value : "")
                fillMode: Image.PreserveAspectCrop
            }
            Text {
                anchors.fill: parent
                anchors.margins: 5
                color: "lightgrey"
                font.pixelSize: 10
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                visible: styleData.value === "" || thumbimg.status === Image.Loading || thumbimg.status === Image.Error
                text: thumbimg.status === Image.Loading ? "Loading..."
                    : thumbimg.status === Image.Error ? "Error Loading Image" : "No Image"
            }
        }
    }
}
