import QtQuick 2.7
import QtQuick.Controls 1.4
import "."

// Touch-style product picking for a shipment: search, tap a suggestion to
// add one, adjust with minus and plus, then clear or save.
Rectangle {
    id: root

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    // The objects this page works on, when its context offers them.
    readonly property var shipmentsobject: typeof shipments !== "undefined" ? shipments : null
    readonly property var activeshipment: shipmentsobject ? shipmentsobject.activeShipment : null
    readonly property var productsobject: typeof products !== "undefined" ? products : null
    readonly property var areasobject: typeof areas !== "undefined" ? areas : null
    readonly property var locationsobject: typeof locations !== "undefined" ? locations : null

    // Bumped after each change made here, so the shown quantities are read again.
    property int revision: 0

    function quantityOf(product_id) {
        return activeshipment ? activeshipment.getQuantity(product_id) : 0
    }

    function change(increase, product_id) {
        if (!activeshipment)
            return
        if (increase)
            activeshipment.increaseQuantity(product_id)
        else
            activeshipment.decreaseQuantity(product_id)
        revision++
    }

    function addProduct(product_id) {
        change(true, product_id)
        productsearch.text = ""
    }

    function saveShipment() {
        if (typeof stackView !== "undefined")
            stackView.pop()
        if (activeshipment)
            activeshipment.save()
        if (areasobject && locationsobject && locationsobject.activeLocation)
            areasobject.load(locationsobject.activeLocation.location_id)
    }

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        contentWidth: width
        contentHeight: content.height

        Column {
            id: content
            width: root.width

            TopArea {
                id: toparea
                objectName: "toparea"
                height: topgrid.height + 40
                Grid {
                    id: topgrid
                    columns: 3
                    spacing: 10
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    Button {
                        objectName: "clearbutton"
                        text: "Clear"
                        width: (topgrid.width - 10) / 2
                        height: appstyle.rowheight
                        onClicked: {
                            if (root.activeshipment)
                                root.activeshipment.clearQuantities()
                            root.revision++
                        }
                    }
                    Button {
                        objectName: "savebutton"
                        text: "Save"
                        width: (topgrid.width - 10) / 2
                        height: appstyle.rowheight
                        onClicked: root.saveShipment()
                    }
                }
            }

            Item {
                id: searcharea
                objectName: "searcharea"
                x: 20
                width: parent.width - 40
                height: productsearch.text === "" ? productsearch.height
                                                  : productsearch.height + suggestions.height
                TextField {
                    id: productsearch
                    objectName: "productsearch"
                    width: parent.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    style: Style.searchStyle
                    onTextChanged: if (root.productsobject) root.productsobject.search(text)
                    SearchClear { anchors.rightMargin: appstyle.padl }
                }
                ListView {
                    id: suggestions
                    objectName: "suggestions"
                    anchors.top: productsearch.bottom
                    width: parent.width
                    clip: true
                    visible: productsearch.text !== ""
                    height: Math.min(contentHeight, root.height / 2)
                    model: root.productsobject
                    delegate: ProductDelegate {
                        imagesource: image !== undefined ? image : ""
                        categorytext: category !== undefined ? category : ""
                        titletext: title !== undefined ? title : ""
                        brandtext: brand !== undefined ? brand : ""
                        onClicked: root.addProduct(product_id)
                    }
                }
            }

            ListTitle {
                x: 20
                width: parent.width - 40
                text: "Choose Products"
            }

            Column {
                objectName: "chosen"
                x: 20
                width: parent.width - 40
                Repeater {
                    objectName: "chosenrepeater"
                    model: root.activeshipment ? root.activeshipment.tempproducts : null
                    delegate: ProductDelegateEditQuantity {
                        // an entry of a list, or a row of a model
                        readonly property var entry: typeof modelData === "object" && modelData !== null ? modelData
                                                                                                          : model
                        readonly property int product_id: entry.product_id !== undefined ? entry.product_id : 0
                        imagesource: entry.image !== undefined ? entry.image : ""
                        categorytext: entry.category !== undefined ? entry.category : ""
                        titletext: entry.title !== undefined ? entry.title : ""
                        brandtext: entry.brand !== undefined ? entry.brand : ""
                        quantitytext: root.revision >= 0 ? String(root.quantityOf(product_id)) : ""
                        onIncrease: root.change(true, product_id)
                        onDecrease: root.change(false, product_id)
                    }
                }
            }
        }
    }

    ElementScrollIndicator {
        id: scrollindicator
        objectName: "scrollindicator"
        anchors.right: view.right
        y: view.y
        width: 12
        height: view.height - 12
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: scrollindicator; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }
    }
}
