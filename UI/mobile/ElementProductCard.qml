import QtQuick 2.7
import "."
import com.merovant.ravel 1.0

// A product's picture and its main fields on a grey card.
Rectangle {
    id: root
    property var product: null
    property int extra: 20

    color: "#efefef"
    border.width: 1
    border.color: "grey"
    width: cardcontent.width + extra
    height: cardcontent.height + 20

    Column {
        id: cardcontent
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 100
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true
            Image {
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectCrop
                source: Pictures.small(root.product ? root.product.image : "")
            }
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            columnSpacing: 10
            rowSpacing: 4
            Text { text: "GTIN:"; font.bold: true }
            Text { objectName: "cardgtin"; text: root.product && root.product.gtin > 0 ? String(root.product.gtin) : "" }
            Text { text: "SKU:"; font.bold: true }
            Text { objectName: "cardsku"; text: root.product ? root.product.sku : "" }
            Text { text: "Title:"; font.bold: true }
            Text { objectName: "cardtitle"; text: root.product ? root.product.title : "" }
            Text { text: "Category:"; font.bold: true }
            Text { text: root.product ? root.product.category : "" }
            Text { text: "Brand:"; font.bold: true }
            Text { text: root.product ? root.product.brand : "" }
            Text { text: "Manufacturer:"; font.bold: true }
            Text { text: root.product ? root.product.manufacturer : "" }
        }
    }
}
