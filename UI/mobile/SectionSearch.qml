import QtQuick 2.7
import com.merovant.ravel 1.0
import "."
import "ActiveProduct.js" as ActiveProduct

// Searching products: a search box over the product rows; a row opens the
// product locator.
Rectangle {
    id: root
    width: approot.width
    height: approot.height
    color: "white"

    ProductsModel { id: products }

    Column {
        anchors.fill: parent
        TopArea {
            id: toparea
            SearchBox {
                id: search
                objectName: "search"
                x: 20
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                defaultText: "Find Product..."
            }
        }
        ListTitle { id: listtitle; text: "Products" }
        ListView {
            objectName: "productlist"
            width: root.width
            height: root.height - toparea.height - listtitle.height
            clip: true
            model: products
            delegate: ProductDelegate {
                roleList: products.roleList
                onClicked: {
                    ActiveProduct.product_id = model.product_id
                    approot.loadSection("ProductLocator.qml")
                }
            }
        }
    }
}
