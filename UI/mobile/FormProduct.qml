import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import IOSCamera 1.0
import IOSGallery 1.0
import "."

// Creates or edits a product; the record itself is the page.
ProductModel {
    id: productmodel

    property string pagetitle: product_id === 0 ? "New Product" : "Edit Product"
    // set while a synchronisation this form posted after its save runs
    property bool syncposted: false
    // the preview box, inside the list's header
    property Item previewbox: null

    width: approot.width
    height: approot.height

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function saveProduct() {
        if (!appsettings.secureAccess("permissions/products", "write", productmodel.product_id)) {
            alert.message = "You do not have permission to save this product."
            return
        }
        loading.message = "Saving product and uploading image"
        productmodel.save()
    }

    function buildPreview(box, text) {
        try {
            Qt.createQmlObject(text, box, "dynamicSnippet1")
        } catch (e) {
            console.log("preview: " + e)
        }
    }

    Component.onCompleted: productmodel.load(productmodel.product_id)

    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }
    onSaveSuccessful: {
        loading.uploadtotal = 0
        loading.message = "Performing Sync"
        productmodel.syncposted = true
        appsettings.postMessage("sync")
    }
    onUploadProgress: {
        // the total first: the bar holds the progress within it
        loading.uploadtotal = (bytesTotal / 1048576).toFixed(2)
        loading.uploadprogress = (bytesSent / 1048576).toFixed(2)
    }
    onTemplate_idChanged: {
        var text = productmodel.getTemplate()
        console.log("Template data: " + text)
        if (productmodel.previewbox)
            buildPreview(productmodel.previewbox, text)
    }

    Connections {
        target: appsettings
        function onShowHome() {
            // only the synchronisation of this form's own save closes it
            if (!productmodel.syncposted)
                return
            productmodel.syncposted = false
            stackView.cleanPop()
        }
    }

    Connections {
        target: reader
        function onBarcodeChanged() { productmodel.gtin = reader.barcode }
    }

    TemplateModel {
        id: tmodel
        template_id: productmodel.template_id
    }

    TemplatesModel { id: templatesmodel }

    IOSCamera {
        id: camera
        onImagePathChanged: {
            console.log("onImagePathChanged: " + camera.imagePath)
            productmodel.image = camera.imagePath
        }
    }

    IOSGallery {
        id: gallery
        objectName: "gallery"
        onImagePathChanged: {
            console.log("onImagePathChanged: " + gallery.imagePath)
            productmodel.image = gallery.imagePath
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ListView {
        id: formlist
        objectName: "formlist"
        anchors.fill: parent
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        header: Column {
            id: formcolumn
            width: formlist.width
            spacing: 4

            Button {
                objectName: "savebutton"
                x: 10
                width: parent.width - 20
                text: "Save and Continue"
                onClicked: productmodel.saveProduct()
            }
            ListTitle {
                objectName: "sectiontitle"
                text: productmodel.product_id !== 0 ? "Edit Product" : "Add New Product"
            }
            FormCaption { text: "GTIN (Barcode No.):" }
            FormField {
                id: gtinfield
                objectName: "gtinfield"
                text: productmodel.gtin == 0 ? "" : "" + productmodel.gtin
                onTextChanged: if (("" + productmodel.gtin) !== text) productmodel.gtin = text
            }
            FormCaption { text: "SKU (Unique ID):*" }
            FormField {
                objectName: "skufield"
                text: productmodel.sku
                onTextChanged: productmodel.sku = text
            }
            FormCaption { text: "Title:*" }
            FormField {
                objectName: "titlefield"
                text: productmodel.title
                onTextChanged: productmodel.title = text
            }
            FormCaption { text: "Description:" }
            FormField {
                objectName: "descriptionfield"
                text: productmodel.description
                onTextChanged: productmodel.description = text
            }
            FormCaption { text: "Category:*" }
            ElementCategoryPicker {
                objectName: "categorypicker"
                z: 103
                x: 10
                width: parent.width - 20
                category_id: productmodel.category_id
                onCategory_idChanged: productmodel.category_id = category_id
                onTitleChanged: productmodel.category = title
            }
            FormCaption { text: "Brand:*" }
            ElementBrandPicker {
                objectName: "brandpicker"
                z: 102
                x: 10
                width: parent.width - 20
                brand_id: productmodel.brand_id
                onBrand_idChanged: productmodel.brand_id = brand_id
                onTitleChanged: productmodel.brand = title
            }
            FormCaption { text: "Manufacturer:*" }
            ElementManufacturerPicker {
                objectName: "manufacturerpicker"
                z: 101
                x: 10
                width: parent.width - 20
                manufacturer_id: productmodel.manufacturer_id
                onManufacturer_idChanged: productmodel.manufacturer_id = manufacturer_id
                onTitleChanged: productmodel.manufacturer = title
            }
            FormCaption { text: "Manufacturer Part No:" }
            FormField {
                text: productmodel.manufacturer_partno
                onTextChanged: productmodel.manufacturer_partno = text
            }
            FormCaption { text: "Colour 1:" }
            FormField {
                text: productmodel.colour1
                onTextChanged: productmodel.colour1 = text
            }
            FormCaption { text: "Colour 2:" }
            FormField {
                text: productmodel.colour2
                onTextChanged: productmodel.colour2 = text
            }
            FormCaption { text: "Price:" }
            FormField {
                objectName: "pricefield"
                text: "" + productmodel.price
                onTextChanged: if (("" + productmodel.price) !== text) productmodel.price = text
            }
            Repeater {
                model: productmodel.prices
                Column {
                    width: approot.width
                    FormCaption { text: model.title + " (" + model.currency_code + "):" }
                    FormField {
                        objectName: "pricegroupfield"
                        placeholderText: "Optional, please enter number only with no currency symbol"
                        readonly property string shown: model.amount === 0 || model.amount === undefined
                                                        || model.amount === null ? "" : "" + model.amount
                        text: shown
                        onTextChanged: if (text !== shown) productmodel.prices.setAmount(model.productpricegroup_id, text)
                    }
                }
            }
            Button {
                objectName: "editpricefields"
                x: 10
                width: parent.width - 20
                text: "Edit Price Fields"
                onClicked: editpricegroups.visible = true
            }
            FormCaption {
                text: "Additional Fields"
                font.bold: true
                visible: productmodel.customfields.count > 0
            }
            Repeater {
                model: productmodel.customfields
                Column {
                    width: formcolumn.width
                    z: 100 - index
                    Item {
                        width: Math.max(200, formcolumn.width)
                        height: fieldcaption.implicitHeight + 10
                        Label {
                            id: fieldcaption
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: model.title + ":"
                        }
                        Button {
                            id: editbutton
                            objectName: "editbutton"
                            text: "Edit Options"
                            height: parent.height * 0.7
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: {
                                console.log("Editing options for productfield_id: " + model.productfield_id)
                                editfieldvalues.productfield_id = model.productfield_id
                                editfieldvalues.visible = true
                                editfieldvalues.type = model.type
                            }
                        }
                    }
                    ElementProductCustomFieldSelect {
                        id: customselector
                        objectName: "customselector"
                        z: 3
                        x: 10
                        width: parent.width - 20
                        productfield_id: model.productfield_id
                        title: model.title
                        type: model.type
                        productfieldvalue_id: model.productfieldvalue_id === undefined || model.productfieldvalue_id === null
                                              ? "" : "" + model.productfieldvalue_id
                        value: model.value === undefined || model.value === null ? "" : model.value
                        icon: model.icon === undefined || model.icon === null ? "" : model.icon
                        onValueChanged: {
                            if (customselector.value !== model.value)
                                productmodel.customfields.updateValue(index, customselector.value)
                        }
                        onProductfieldvalue_idChanged: {
                            if (customselector.productfieldvalue_id !== "" + model.productfieldvalue_id)
                                productmodel.customfields.updateProductfieldvalue_id(index, customselector.productfieldvalue_id)
                        }
                    }
                    Item { width: 5; height: 5 }
                    Rectangle { x: 10; width: parent.width - 20; height: 1; color: "darkgrey" }
                }
            }
            FormCaption { text: "Image:" }
            Rectangle {
                id: thumbwrapper
                objectName: "thumbwrapper"
                x: 10
                width: parent.width - 20
                height: prodimage.implicitWidth > 0 ? prodimage.implicitHeight / prodimage.implicitWidth * width
                                                        : width / 2
                color: "darkgrey"
                Text { anchors.centerIn: parent; text: "No Image"; color: "white" }
                Image {
                    id: prodimage
                    objectName: "prodimage"
                    sourceSize.width: Math.max(1, width)
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: Pictures.address(productmodel.image)
                }
                Rectangle { anchors.fill: parent; color: "transparent"; border.width: 1; border.color: "grey" }
                StyledRectangle {
                    width: parent.width * 0.4
                    height: 30
                    radius: 5
                    color: Style.buttonOffColor
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 10
                    Text { anchors.centerIn: parent; text: "Select File..."; color: "white" }
                    StyledMouseArea { objectName: "selectfile"; onClicked: gallery.open() }
                }
                StyledRectangle {
                    width: parent.width * 0.4
                    height: 30
                    radius: 5
                    color: Style.buttonOffColor
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 10
                    Text { anchors.centerIn: parent; text: "Take Photo"; color: "white" }
                    StyledMouseArea { objectName: "takephoto"; onClicked: camera.open() }
                }
            }
            FormCaption {
                id: templatetitleitem
                objectName: "templatetitleitem"
                text: productmodel.json !== "" ? "Template: Custom"
                    : productmodel.template_id !== 0 ? "Template: " + tmodel.title
                                                     : "No Template Selected (Uses Default Template)"
            }
            Rectangle {
                x: 10
                width: parent.width - 20
                height: width * 0.5625
                color: "white"
                border.width: 1
                border.color: "grey"
                clip: true
                Item {
                    id: productpreviewbox
                    objectName: "productpreviewbox"
                    anchors.fill: parent
                    anchors.margins: 1
                    Component.onCompleted: {
                        productmodel.previewbox = productpreviewbox
                        productmodel.buildPreview(productpreviewbox, productmodel.getTemplate())
                    }
                }
            }
            Button {
                objectName: "changetemplate"
                x: 10
                width: parent.width - 20
                text: "Change Template"
                onClicked: templateselectPopup.open()
            }
            Button {
                id: savebutton2
                objectName: "savebutton2"
                x: 10
                width: parent.width - 20
                text: "Save and Continue"
                onClicked: productmodel.saveProduct()
            }
            Item { width: 10; height: 10 }
        }
    }

    Popup {
        id: templateselectPopup
        objectName: "templateselectPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: productmodel.height - 40
        Column {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: templatelist
                width: approot.width - 40
                height: Math.max(300, parent.height - donebutton.height - 10)
                clip: true
                model: templatesmodel
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                header: Column {
                    width: templatelist.width
                    Button {
                        objectName: "usedefaulttemplate"
                        width: parent.width
                        text: "Use Default Template"
                        onClicked: {
                            templateselectPopup.close()
                            productmodel.template_id = 0
                        }
                    }
                    Item { width: 10; height: 10 }
                }
                delegate: Item {
                    width: templatelist.width
                    height: card.height + 20
                    Rectangle {
                        id: card
                        x: 10
                        width: parent.width - 20
                        height: cardcontent.height + 20
                        border.width: 1
                        border.color: "grey"
                        Column {
                            id: cardcontent
                            x: 10
                            y: 10
                            spacing: 5
                            Text { text: "Template: " + model.title }
                            Rectangle {
                                id: rowpreview
                                width: approot.width - 100
                                height: width * 0.5625
                                color: "grey"
                                border.width: 2
                                border.color: "black"
                                clip: true
                                Component.onCompleted: {
                                    if (model.template_id !== 0)
                                        productmodel.buildPreview(rowpreview,
                                            templatesmodel.getTemplate(model.template_id, productmodel.product_id))
                                }
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                templateselectPopup.close()
                                productmodel.template_id = model.template_id
                            }
                        }
                    }
                }
            }
            Button {
                id: donebutton
                width: parent.width
                text: "Done"
                onClicked: templateselectPopup.close()
            }
        }
    }

    ElementProductCustomFieldEdit {
        id: editfieldvalues
        objectName: "editfieldvalues"
    }

    ElementProductPriceGroupsEdit {
        id: editpricegroups
        objectName: "editpricegroups"
        onVisibleChanged: productmodel.prices.update()
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        question: "Save changes to this product before closing?"
        saveoption: true
        onConfirmed: productmodel.saveProduct()
        onCancelled: stackView.pop()
    }
}
