import QtQuick 2.0
import com.merovant.ravel 1.0
import "."

// A product search section: a search field over the list of products; a
// product opens the product locator.
Rectangle {
    id: root

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {}

    // The section's own list: no page hands it one.
    ProductsModel {
        id: products
        objectName: "products"
    }

    Column {
        anchors.fill: parent

        TopArea {
            id: toparea
            Item {
                anchors.fill: parent
                anchors.margins: 20
                SearchBox {
                    id: search
                    objectName: "search"
                    anchors.fill: parent
                    defaultText: "Find Product..."
                }
            }
        }

        ListTitle {
            id: listtitle
            text: "Products"
        }

        ListView {
            objectName: "productlist"
            width: parent.width
            height: parent.height - toparea.height - listtitle.height
            clip: true
            model: products
            delegate: ProductDelegate {
                categorytext: category === undefined || category === null ? "" : category
                titletext: title === undefined || title === null ? "" : title
                brandtext: brand === undefined || brand === null ? "" : brand
                imagesource: image === undefined || image === null ? "" : image
                onClicked: stackView.push({ item: Qt.resolvedUrl("ProductLocator.qml"),
                                            properties: { product_id: Number(product_id) } })
            }
        }
    }
}
