import QtQuick 2.2
import QtQuick.Controls 1.2
import com.merovant.ravel 1.0
import "."

// The active product's details, where its tags were last seen, and the
// way to encode a tag for it.
Rectangle {
    id: root
    // the product shown; an opener that knows it sets it
    property int product_id: 0

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function longDate(d) {
        if (!d || isNaN(d.getTime()))
            return ""
        return d.toLocaleString(Qt.locale(), Locale.LongFormat)
    }

    function encodeTag() {
        var id = products.activeProduct.product_id
        if (id <= 0)
            return
        if (typeof reader !== "undefined" && reader !== null)
            reader.reset()
        stackView.push({ item: Qt.resolvedUrl("EncodingAnimation.qml"),
                         properties: { objectName: "EncodingAnimation", product_id: id } })
    }

    QtObject {
        id: products
        property ProductModel activeProduct: ProductModel {
            product_id: root.product_id
        }
    }

    Flickable {
        id: view
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        clip: true
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: root.width

            TopArea {
                id: toparea
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20

                    Button {
                        objectName: "encodebutton"
                        text: "Encode Tag"
                        enabled: products.activeProduct.product_id > 0
                        onClicked: root.encodeTag()
                    }
                    Rectangle {
                        objectName: "productimage"
                        width: grid.width
                        height: productimage.height + 2
                        border.width: 1
                        border.color: "grey"
                        Image {
                            id: productimage
                            sourceSize.width: Math.max(1, width)
                            x: 1
                            y: 1
                            width: parent.width - 2
                            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                            fillMode: Image.PreserveAspectFit
                            source: Pictures.address(products.activeProduct.image)
                        }
                    }
                    Column {
                        width: grid.width
                        FieldContent {
                            objectName: "field_GTIN"
                            fieldname: "GTIN"
                            fieldvalue: products.activeProduct.gtin > 0 ? String(products.activeProduct.gtin) : ""
                        }
                        FieldContent {
                            objectName: "field_SKU"
                            fieldname: "SKU"
                            fieldvalue: products.activeProduct.sku
                        }
                        FieldContent {
                            objectName: "field_Title"
                            fieldname: "Title"
                            fieldvalue: products.activeProduct.title
                        }
                        FieldContent {
                            objectName: "field_Description"
                            fieldname: "Description"
                            fieldvalue: products.activeProduct.description
                        }
                        FieldContent {
                            objectName: "field_Category"
                            fieldname: "Category"
                            fieldvalue: products.activeProduct.category
                        }
                        FieldContent {
                            objectName: "field_Brand"
                            fieldname: "Brand"
                            fieldvalue: products.activeProduct.brand
                        }
                        FieldContent {
                            objectName: "field_Manufacturer"
                            fieldname: "Manufacturer"
                            fieldvalue: products.activeProduct.manufacturer
                        }
                        FieldContent {
                            objectName: "field_Manufacturer Part Number"
                            fieldname: "Manufacturer Part Number"
                            fieldvalue: products.activeProduct.manufacturer_partno
                        }
                        FieldContent {
                            objectName: "field_Price"
                            fieldname: "Price"
                            fieldvalue: products.activeProduct.product_id > 0 ? products.activeProduct.formattedprice : ""
                        }
                        FieldContent {
                            objectName: "field_Created"
                            fieldname: "Created"
                            fieldvalue: root.longDate(products.activeProduct.created)
                        }
                        FieldContent {
                            objectName: "field_Created By"
                            fieldname: "Created By"
                            fieldvalue: products.activeProduct.createdby
                        }
                        FieldContent {
                            objectName: "field_Modified"
                            fieldname: "Modified"
                            fieldvalue: root.longDate(products.activeProduct.modified)
                        }
                        FieldContent {
                            objectName: "field_Modified By"
                            fieldname: "Modified By"
                            fieldvalue: products.activeProduct.modifiedby
                        }
                    }
                }
            }

            ListTitle {
                text: "Last Seen Locations"
            }

            Repeater {
                model: ProductLocationModel {}
                ProductLocationDelegate {
                    datetext: "Seen: " + seen
                    storetext: store + " @ " + location
                    locationtext: "TagID: " + tagid
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }
    }
}
