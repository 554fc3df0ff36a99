import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// One product: actions, picture, fields, prices, custom values, catalogue
// attributes and its display template with a preview.
Rectangle {
    id: root

    // The record can go while the page is open (a sync, another page's save).
    RowWatch {
        id: removal
        objectName: "removalwatch"
        table: "products"
        keyColumn: "product_id"
        key: productmodel.product_id
        liveOnly: true
    }
    Rectangle {
        objectName: "removednotice"
        visible: removal.removed
        z: 100
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: removedtext.implicitHeight + 16
        color: "#fff3cd"
        Text {
            id: removedtext
            objectName: "removedtext"
            anchors.centerIn: parent
            width: parent.width - 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: removal.notice
        }
    }

    property alias product_id: productmodel.product_id
    property bool editable: true
    property string pagetitle: "Product Details"
    // a user without the write right sees no edit, delete or encode action
    readonly property bool maywrite: appsettings.secureAccess("permissions/products", "write")
    readonly property bool readerready: appsettings.debugmode || reader.connected != 0

    width: approot.width
    height: approot.height
    color: "white"

    function refresh() {
        productmodel.load(productmodel.product_id)
    }

    function buildPreview() {
        var text = productmodel.getTemplate()
        try {
            Qt.createQmlObject(text, productpreviewbox, "dynamicSnippet1")
        } catch (e) {
            console.log("preview: " + e)
        }
    }

    ProductModel {
        id: productmodel
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            stackView.cleanPop()
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = message
        }
    }

    TemplateModel {
        id: tmodel
        template_id: productmodel.template_id
    }

    FramesDataProductModel {
        id: framesdataproduct
        searchstring: appsettings.framesdata.showframesdata && productmodel.gtin != 0 ? "" + productmodel.gtin : ""
    }

    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: fieldcolumn.height + 20
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: fieldcolumn
            x: 10
            width: flick.width - 20
            spacing: 10

            Item { width: 1; height: 1 }
            Button {
                enabled: !removal.removed
                objectName: "editproduct"
                width: parent.width
                text: "Edit Product"
                visible: root.editable && root.maywrite
                onClicked: stackView.push({item: Qt.resolvedUrl("FormProduct.qml"),
                                           properties: {objectName: "FormProduct", product_id: productmodel.product_id}})
            }
            Button {
                enabled: !removal.removed
                objectName: "deleteproduct"
                width: parent.width
                text: "Delete Product"
                visible: root.editable && root.maywrite
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "encodetag"
                width: parent.width
                text: "Encode Tag"
                visible: root.maywrite
                enabled: (root.readerready) && !removal.removed
                onClicked: stackView.push({item: Qt.resolvedUrl("EncodingAnimation.qml"),
                                           properties: {objectName: "EncodingAnimation", product_id: productmodel.product_id}})
            }
            Button {
                objectName: "productfinder"
                width: parent.width
                text: "Product Finder"
                enabled: (root.readerready) && !removal.removed
                onClicked: stackView.push({item: Qt.resolvedUrl("PageProductFinder.qml"),
                                           properties: {objectName: "PageProductFinder", product_id: productmodel.product_id}})
            }
            Button {
                enabled: !removal.removed
                objectName: "stockbylocationbutton"
                width: parent.width
                text: "Stock By Location"
                onClicked: stockbylocation.product_id = productmodel.product_id
            }

            ProductThumbnail {
                id: imagewrapper
                objectName: "imagewrapper"
                rowwidth: 4 * parent.width + 3 * appstyle.pads
                source: productmodel.image
            }

            Column {
                width: parent.width
                FieldContent { objectName: "gtinrow"; fieldname: "GTIN"; fieldvalue: "" + productmodel.gtin }
                FieldContent { objectName: "skurow"; fieldname: "SKU"; fieldvalue: productmodel.sku }
                FieldContent { objectName: "titlerow"; fieldname: "Title"; fieldvalue: productmodel.title }
                FieldContent { fieldname: "Description"; fieldvalue: productmodel.description }
                FieldContent { objectName: "categoryrow"; fieldname: "Category"; fieldvalue: productmodel.category }
                FieldContent { objectName: "brandrow"; fieldname: "Brand"; fieldvalue: productmodel.brand }
                FieldContent { fieldname: "Manufacturer"; fieldvalue: productmodel.manufacturer }
                FieldContent { fieldname: "Manufacturer Part Number"; fieldvalue: productmodel.manufacturer_partno }
                FieldContent { objectName: "pricerow"; fieldname: "Cost Price"; fieldvalue: productmodel.formattedprice }
                Repeater {
                    model: productmodel.prices
                    FieldContent {
                        objectName: "pricegrouprow"
                        fieldname: model.title + " (" + model.currency_code + ")"
                        fieldvalue: model.formattedamount
                    }
                }
                FieldContent {
                    fieldname: "Created"
                    fieldvalue: productmodel.created ? productmodel.created.toLocaleString(Qt.locale(), Locale.LongFormat) : ""
                }
                FieldContent { fieldname: "Created By"; fieldvalue: productmodel.createdby }
                FieldContent {
                    fieldname: "Modified"
                    fieldvalue: productmodel.modified ? productmodel.modified.toLocaleString(Qt.locale(), Locale.LongFormat) : ""
                }
                FieldContent { fieldname: "Modified By"; fieldvalue: productmodel.modifiedby }
                FieldContent { fieldname: "Color 1"; fieldvalue: productmodel.colour1 }
                FieldContent { fieldname: "Color 2"; fieldvalue: productmodel.colour2 }
                Repeater {
                    model: productmodel.customfields
                    FieldContent {
                        objectName: "customfieldrow"
                        fieldname: model.title
                        fieldvalue: model.value
                        fieldicon: model.icon
                    }
                }
                ElementFramesDataAttributes {
                    width: parent.width
                    source: framesdataproduct
                }

                Item {
                    id: templatesection
                    width: parent.width
                    height: templatename.height + container.height
                    Rectangle { width: parent.width; height: 1; color: "grey"; anchors.top: parent.top }
                    Item {
                        id: templatename
                        width: parent.width
                        height: 40
                        Text {
                            text: "Template"
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "templatename"
                            color: "grey"
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: productmodel.json !== "" ? "Custom"
                                : productmodel.template_id !== 0 ? tmodel.title : "None (Uses Default Template)"
                        }
                    }
                    Rectangle {
                        id: container
                        anchors.top: templatename.bottom
                        width: parent.width
                        height: width / 16 * 9
                        color: "white"
                        border.width: 1
                        border.color: "grey"
                        clip: true
                        Item {
                            id: productpreviewbox
                            objectName: "productpreviewbox"
                            anchors.fill: parent
                            anchors.margins: 1
                            Component.onCompleted: root.buildPreview()
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "grey"; anchors.top: parent.bottom }
                }
            }
        }
    }

    Button {
        enabled: !removal.removed
        objectName: "backtotop"
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: flick.contentY - flick.originY > 100
        onClicked: {
            flick.contentY = flick.originY
        }
    }

    ElementPopupStockByLocation {
        id: stockbylocation
        objectName: "stockbylocation"
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        question: "Are you sure you wish to delete this product?"
        onConfirmed: {
            if (!appsettings.secureAccess("permissions/products", "write", productmodel.product_id)) {
                confirmdelete.visible = false
                alert.message = "You do not have permission to delete this product."
                return
            }
            productmodel.trash()
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
