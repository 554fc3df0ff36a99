import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "ActiveProduct.js" as ActiveProduct

// An earlier tagging flow: search the products, tap one to see it and
// encode a tag for it.
Rectangle {
    id: root
    property string pagetitle: "Tagging"

    width: approot.width
    height: approot.height
    color: "white"

    ProductsModel { id: productlist }
    QtObject {
        id: products
        readonly property var roleList: productlist.roleList
        readonly property var activeProduct: activeproduct
        function search(text) { productlist.performSearch(text) }
    }
    ProductModel { id: activeproduct }

    Column {
        anchors.fill: parent
        TopArea {
            id: toparea
            height: grid.height + 40
            Grid {
                id: grid
                columns: 1
                spacing: 10
                x: 20
                y: 20
                width: parent.width - 40
                TextField {
                    objectName: "productsearch"
                    width: grid.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: products.search(text)
                    SearchClear {}
                }
            }
        }
        ListTitle { id: listtitle; text: "Products" }
        ListView {
            objectName: "productlist"
            width: root.width
            height: root.height - toparea.height - listtitle.height
            clip: true
            model: productlist
            delegate: ProductDelegate {
                roleList: products.roleList
                onClicked: {
                    products.activeProduct.load(model.product_id)
                    ActiveProduct.product_id = model.product_id
                    approot.loadSection("PageTaggingProductDetails.qml")
                }
            }
        }
    }
}
