import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Builds a list of products with quantities by hand for the active area.
// No page names an active area yet: without one the list stays empty and
// "Clear" and "Save" change nothing.
Rectangle {
    id: root
    width: approot.width
    height: approot.height
    color: "white"

    ProductsModel { id: productlist }
    QtObject {
        id: products
        readonly property var roleList: productlist.roleList
        function search(text) { productlist.performSearch(text) }
    }
    QtObject {
        id: areas
        property var activeArea: null
        function load(location_id) {}
    }
    QtObject {
        id: locations
        property var activeLocation: null
    }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 40
        clip: true

        Column {
            id: content
            width: view.width
            spacing: 20

            TopArea {
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 2
                    spacing: 10
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Button {
                        objectName: "clearbutton"
                        width: (grid.width - 10) / 2
                        height: appstyle.rowheight
                        text: "Clear"
                        onClicked: if (areas.activeArea) areas.activeArea.clearQuantities()
                    }
                    Button {
                        objectName: "savebutton"
                        width: (grid.width - 10) / 2
                        height: appstyle.rowheight
                        text: "Save"
                        onClicked: {
                            stackView.pop()
                            if (areas.activeArea) {
                                areas.activeArea.save()
                                areas.load(locations.activeLocation ? locations.activeLocation.location_id : 0)
                            }
                        }
                    }
                }
            }

            Column {
                x: 20
                width: parent.width - 40
                TextField {
                    id: productsearch
                    objectName: "productsearch"
                    width: parent.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: products.search(text)
                    SearchClear {}
                }
                ListView {
                    id: suggestions
                    objectName: "suggestions"
                    width: parent.width
                    visible: productsearch.text !== ""
                    height: visible ? Math.min(contentHeight, approot.height / 2) : 0
                    clip: true
                    model: productlist
                    delegate: ProductDelegate {
                        roleList: products.roleList
                        onClicked: {
                            console.log("increaseQuantity:" + model.product_id)
                            if (areas.activeArea)
                                areas.activeArea.increaseQuantity(model.product_id)
                            productsearch.text = ""
                        }
                    }
                }
            }

            ListTitle {
                x: 20
                width: parent.width - 40
                text: "Choose Products"
            }

            Column {
                x: 20
                width: parent.width - 40
                Repeater {
                    model: areas.activeArea ? areas.activeArea.tempproducts : null
                    ProductDelegateEditQuantity {
                        width: parent.width
                        categorytext: model.category
                        titletext: model.title
                        brandtext: model.brand
                        imagesource: model.image
                        quantitytext: areas.activeArea.getQuantity(model.product_id)
                        onIncrease: areas.activeArea.increaseQuantity(model.product_id)
                        onDecrease: areas.activeArea.decreaseQuantity(model.product_id)
                    }
                }
            }
        }
    }

    ElementScrollIndicator {
        width: 12
        height: view.height - 12
        anchors.right: view.right
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: view.movingVertically ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
}
