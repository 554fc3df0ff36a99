import QtQuick 2.7
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0

// A product's picture beside its identifying fields, as the encode popup
// shows the product to encode and the one a tag already belongs to.
Rectangle {
    id: root
    property var product: null

    function text(field) {
        if (!product)
            return ""
        var v = product[field]
        // a GTIN of 0 is none
        return v === undefined || v === null || (field === "gtin" && !(v > 0)) ? "" : String(v)
    }

    color: "#efefef"
    border.width: 1
    border.color: "grey"
    width: boxrow.implicitWidth + 20
    height: boxrow.implicitHeight + 20

    Row {
        id: boxrow
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            width: 200
            height: 100
            color: "white"
            clip: true
            Image {
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: Pictures.small(root.text("image"))
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 1
                border.color: "grey"
            }
        }
        GridLayout {
            columns: 2
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "GTIN:"; font.bold: true }
            Text { objectName: "boxgtin"; text: root.text("gtin") }
            Text { text: "SKU:"; font.bold: true }
            Text { objectName: "boxsku"; text: root.text("sku") }
            Text { text: "Title:"; font.bold: true }
            Text { objectName: "boxtitle"; text: root.text("title") }
            Text { text: "Category:"; font.bold: true }
            Text { text: root.text("category") }
            Text { text: "Brand:"; font.bold: true }
            Text { text: root.text("brand") }
            Text { text: "Manufacturer:"; font.bold: true }
            Text { text: root.text("manufacturer") }
        }
    }
}
