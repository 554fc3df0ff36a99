import QtQuick 2.7
import QtQuick.Controls 1.4
import "."

// Adds products to a shipment by hand. The host provides `shipments`
// (whose activeShipment is filled) and `products` (the search list).
Rectangle {
    id: root
    width: approot.width
    height: approot.height

    readonly property var activeShipment: typeof shipments !== "undefined" && shipments ? shipments.activeShipment : null
    readonly property var productlist: typeof products !== "undefined" ? products : null
    // the chosen rows: the shipment's own list where it keeps one apart
    readonly property var chosen: activeShipment ? (activeShipment.tempproducts !== undefined
                                                    ? activeShipment.tempproducts : activeShipment) : null

    Flickable {
        id: view
        objectName: "view"
        width: root.width
        height: root.height
        contentWidth: contentcol.childrenRect.width
        contentHeight: contentcol.childrenRect.height
        flickableDirection: Flickable.VerticalFlick
        clip: true

        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }

        Item {
            id: contentcol
            width: approot.width
            height: childrenRect.height

            TopArea {
                id: toparea
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 3
                    spacing: 10
                    Button {
                        objectName: "clearbutton"
                        text: "Clear"
                        width: (grid.width - 10) / 2
                        height: appstyle.rowheight
                        onClicked: if (root.activeShipment) root.activeShipment.clearQuantities()
                    }
                    Button {
                        objectName: "savebutton"
                        text: "Save"
                        width: (grid.width - 10) / 2
                        height: appstyle.rowheight
                        onClicked: {
                            var shipment = root.activeShipment
                            stackView.pop()
                            if (shipment)
                                shipment.save()
                        }
                    }
                }
            }

            Item {
                id: searcharea
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: toparea.bottom
                anchors.margins: 20
                height: productsearch.text === "" ? productsearch.height : productsearch.height + suggestions.height
                TextField {
                    id: productsearch
                    objectName: "productsearch"
                    width: searcharea.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    style: Style.searchStyle
                    onTextChanged: if (root.productlist) root.productlist.search(text)
                    SearchClear { }
                }
                ListView {
                    id: suggestions
                    objectName: "suggestions"
                    width: searcharea.width
                    anchors.top: productsearch.bottom
                    clip: true
                    visible: productsearch.text !== ""
                    height: contentHeight < approot.height / 2 ? contentHeight : approot.height / 2
                    model: root.productlist
                    delegate: ProductDelegate {
                        width: suggestions.width
                        roleList: root.productlist ? root.productlist.roleList : []
                        onClicked: {
                            console.log("increaseQuantity:" + product_id)
                            if (root.activeShipment)
                                root.activeShipment.increaseQuantity(product_id)
                            productsearch.text = ""
                        }
                    }
                }
            }

            ListTitle {
                id: listtitle
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: searcharea.bottom
                anchors.margins: 20
                text: "Choose Products"
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: listtitle.bottom
                anchors.margins: 20
                Repeater {
                    objectName: "chosenrows"
                    model: root.chosen
                    ProductDelegateEditQuantity {
                        width: parent.width
                        categorytext: model.category !== undefined ? model.category : ""
                        titletext: model.title !== undefined ? model.title : ""
                        brandtext: model.brand !== undefined ? model.brand : ""
                        imagesource: model.image !== undefined ? model.image : ""
                        quantitytext: root.activeShipment ? root.activeShipment.getQuantity(model.product_id) : ""
                        onIncrease: root.activeShipment.increaseQuantity(model.product_id)
                        onDecrease: root.activeShipment.decreaseQuantity(model.product_id)
                    }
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
    }
}
