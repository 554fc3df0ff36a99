import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "ActiveProduct.js" as ActiveProduct

// The product chosen on the tagging list: its fields, the places its tags
// were last seen (sample places) and "Encode Tag".
Rectangle {
    id: root

    width: approot.width
    height: approot.height
    color: "white"

    ProductModel {
        id: activeproduct
        Component.onCompleted: load(ActiveProduct.product_id)
    }
    QtObject {
        id: products
        readonly property var activeProduct: activeproduct
    }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        clip: true

        Column {
            id: column
            width: view.width

            TopArea {
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Button {
                        objectName: "encodetag"
                        width: grid.width
                        text: "Encode Tag"
                        onClicked: stackView.push({item: Qt.resolvedUrl("EncodingAnimation.qml"),
                                                   properties: {objectName: "EncodingAnimation",
                                                                product_id: products.activeProduct.product_id}})
                    }
                    Rectangle {
                        width: grid.width
                        height: image.implicitWidth > 0 ? width * image.implicitHeight / image.implicitWidth : 0
                        color: "transparent"
                        border.width: 1
                        border.color: "grey"
                        Image {
                            id: image
                            sourceSize.width: Math.max(1, width)
                            anchors.fill: parent
                            source: Pictures.address(products.activeProduct.image)
                        }
                    }
                    FieldContent { width: grid.width; fieldname: "GTIN"; fieldvalue: products.activeProduct.gtin > 0 ? String(products.activeProduct.gtin) : "" }
                    FieldContent { width: grid.width; fieldname: "SKU"; fieldvalue: products.activeProduct.sku }
                    FieldContent { width: grid.width; fieldname: "Title"; fieldvalue: products.activeProduct.title }
                    FieldContent { width: grid.width; fieldname: "Description"; fieldvalue: products.activeProduct.description }
                    FieldContent { width: grid.width; fieldname: "Category"; fieldvalue: products.activeProduct.category }
                    FieldContent { width: grid.width; fieldname: "Brand"; fieldvalue: products.activeProduct.brand }
                    FieldContent { width: grid.width; fieldname: "Manufacturer"; fieldvalue: products.activeProduct.manufacturer }
                    FieldContent { width: grid.width; fieldname: "Manufacturer Part Number"; fieldvalue: products.activeProduct.manufacturer_partno }
                    FieldContent { width: grid.width; fieldname: "Colour 1"; fieldvalue: products.activeProduct.colour1 }
                    FieldContent { width: grid.width; fieldname: "Colour 2"; fieldvalue: products.activeProduct.colour2 }
                    FieldContent { width: grid.width; fieldname: "Price"; fieldvalue: products.activeProduct.product_id > 0 ? products.activeProduct.formattedprice : "" }
                    FieldContent {
                        width: grid.width
                        fieldname: "Created"
                        fieldvalue: products.activeProduct.created ? products.activeProduct.created.toLocaleString(Qt.locale(), Locale.LongFormat) : ""
                    }
                    FieldContent { width: grid.width; fieldname: "Created By"; fieldvalue: products.activeProduct.createdby }
                    FieldContent {
                        width: grid.width
                        fieldname: "Modified"
                        fieldvalue: products.activeProduct.modified ? products.activeProduct.modified.toLocaleString(Qt.locale(), Locale.LongFormat) : ""
                    }
                    FieldContent { width: grid.width; fieldname: "Modified By"; fieldvalue: products.activeProduct.modifiedby }
                }
            }
            ListTitle { text: "Last Seen Locations" }
            Repeater {
                objectName: "lastseen"
                model: ProductLocationModel {}
                ProductLocationDelegate {
                    width: column.width
                    datetext: "Seen: " + model.seen
                    storetext: model.store + " @ " + model.location
                    locationtext: "TagID: " + model.tagid
                }
            }
        }
    }

    ElementScrollIndicator {
        id: indicator
        width: 12
        height: view.height - 12
        anchors.right: parent.right
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: view.movingVertically ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
}
