import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// One product's details above the places its tagged items were last seen.
Rectangle {
    id: root
    // the product shown; an opener that knows it sets it
    property int product_id: 0

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        products.activeProduct.load(root.product_id)
    }

    function longDate(d) {
        if (!d || isNaN(d.getTime()))
            return ""
        return Qt.formatDateTime(d, Qt.SystemLocaleLongDate)
    }

    QtObject {
        id: products
        property ProductModel activeProduct: ProductModel {
            objectName: "activeProduct"
            product_id: root.product_id
        }
    }

    Flickable {
        id: view
        objectName: "view"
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
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20

                    Image {
                        id: image
                        objectName: "image"
                        sourceSize.width: Math.max(1, width)
                        width: grid.width
                        height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                        source: Pictures.address(products.activeProduct.image)
                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            border.width: 1
                            border.color: "grey"
                        }
                    }
                    Column {
                        objectName: "fields"
                        width: grid.width
                        FieldContent { fieldname: "GTIN"; fieldvalue: products.activeProduct.gtin > 0 ? String(products.activeProduct.gtin) : "" }
                        FieldContent { fieldname: "SKU"; fieldvalue: products.activeProduct.sku }
                        FieldContent { fieldname: "Title"; fieldvalue: products.activeProduct.title }
                        FieldContent { fieldname: "Description"; fieldvalue: products.activeProduct.description }
                        FieldContent { fieldname: "Category"; fieldvalue: products.activeProduct.category }
                        FieldContent { fieldname: "Brand"; fieldvalue: products.activeProduct.brand }
                        FieldContent { fieldname: "Manufacturer"; fieldvalue: products.activeProduct.manufacturer }
                        FieldContent {
                            fieldname: "Manufacturer Part Number"
                            fieldvalue: products.activeProduct.manufacturer_partno
                        }
                        FieldContent { fieldname: "Price"; fieldvalue: products.activeProduct.price }
                        FieldContent { fieldname: "Created"; fieldvalue: root.longDate(products.activeProduct.created) }
                        FieldContent { fieldname: "Created By"; fieldvalue: products.activeProduct.createdby }
                        FieldContent { fieldname: "Modified"; fieldvalue: root.longDate(products.activeProduct.modified) }
                        FieldContent { fieldname: "Modified By"; fieldvalue: products.activeProduct.modifiedby }
                    }
                }
            }

            ListTitle {
                id: listtitle
                text: "Last Seen Locations"
            }

            Repeater {
                objectName: "locations"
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
        objectName: "verticalScrollBar"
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
