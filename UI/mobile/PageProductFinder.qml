import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Walks the user up to a product's tags: the bar rises with the reader's
// signal strength for them.
Rectangle {
    id: root

    property alias product_id: productmodel.product_id
    property string pagetitle: "Product Finder"

    width: approot.width
    height: approot.height
    color: "lightgrey"

    function refresh() {
        productmodel.load(productmodel.product_id)
        reader.mode = 3
        reader.findProduct(productmodel.product_id)
    }

    ProductModel {
        id: productmodel
        onProduct_idChanged: reader.findProduct(productmodel.product_id)
    }

    readonly property var listsettings: appsettings.productlistsettings

    function line(field, caption, value, blank) {
        return listsettings.showFieldnames ? caption + value : "" + value
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Item {
            width: parent.width
            height: card.height + 20
            Rectangle {
                id: card
                x: 10
                y: 10
                width: parent.width - 20
                height: Math.max(textcolumn.implicitHeight, imagewrapper.height) + appstyle.padm + 1
                color: "#efefef"
                border.width: 1
                border.color: "grey"
                ProductThumbnail {
                    id: imagewrapper
                    objectName: "imagewrapper"
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    rowwidth: card.width
                    source: productmodel.image
                }
                Column {
                    id: textcolumn
                    x: imagewrapper.width + appstyle.pads + 10
                    width: card.width - x
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "findergtin"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.line("gtin", "GTIN: ", productmodel.gtin > 0 ? String(productmodel.gtin) : "")
                        visible: root.listsettings.value("gtin") && (root.listsettings.showEmpty || productmodel.gtin != 0)
                    }
                    Text {
                        objectName: "findersku"
                        width: parent.width
                        wrapMode: Text.Wrap
                        font.italic: true
                        text: root.line("sku", "SKU: ", productmodel.sku)
                        visible: root.listsettings.value("sku") && (root.listsettings.showEmpty || productmodel.sku !== "")
                    }
                    Text {
                        objectName: "findertitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        font.bold: true
                        text: root.line("title", "Title: ", productmodel.title)
                        visible: root.listsettings.value("title") && (root.listsettings.showEmpty || productmodel.title !== "")
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.line("category", "Category: ", productmodel.category)
                        visible: root.listsettings.value("category") && (root.listsettings.showEmpty || productmodel.category !== "")
                    }
                    Text {
                        objectName: "finderbrand"
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Style.primaryColor
                        text: root.line("brand", "Brand: ", productmodel.brand)
                        visible: root.listsettings.value("brand") && (root.listsettings.showEmpty || productmodel.brand !== "")
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.line("manufacturer", "Manufacturer: ", productmodel.manufacturer)
                        visible: root.listsettings.value("manufacturer") && (root.listsettings.showEmpty || productmodel.manufacturer !== "")
                    }
                }
            }
        }

        Text {
            id: statustext
            objectName: "statustext"
            width: parent.width
            height: appstyle.textfieldheight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: reader.isWaiting ? "Scanning..." : "Awaiting Scan"
        }

        Rectangle {
            id: bar
            objectName: "signalbar"
            width: parent.width
            height: column.height - y
            border.width: 1
            border.color: "grey"
            gradient: Gradient {
                GradientStop { position: 0.0; color: "red" }
                GradientStop { position: 1.0; color: "green" }
            }
            Rectangle {
                objectName: "signalcover"
                color: "white"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: (1 - reader.signalstrength) * bar.height
                Behavior on height { NumberAnimation { duration: 200 } }
            }
            Text {
                objectName: "signaltext"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize * 2
                text: (reader.signalstrength * 100).toFixed(0) + "%"
            }
        }
    }

    ElementScanSuggest {}
}
