import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import QtQuick.Dialogs 1.0
import QtMultimedia 5.8
import com.merovant.ravel 1.0
import "."
import "FileNames.js" as FileNames

// Creates, edits or copies a product: its fields, prices, custom field
// values, picture and display template; fields can be taken from the
// master list or the frames catalogue. Saving synchronises and then shows
// the saved product.
ProductModel {
    id: productmodel

    property string pagetitle: product_id === 0 ? "New Product" : "Modify Product"
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")
    // set while the sync that this form's save started runs
    property bool syncpending: false
    readonly property string imagename: FileNames.shownImageName(productmodel.image)
    readonly property bool hascamera: QtMultimedia.availableCameras.length > 0
    // the template picker, made with its tab
    property var templateselector: null

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function setLoading(message) {
        if (typeof loading !== "undefined" && loading)
            loading.message = message
    }

    function stopPreview(destroy) {
        for (var i = previewimage.children.length - 1; i >= 0; --i) {
            var child = previewimage.children[i]
            child.state = "STOP"
            if (destroy)
                destroyItem(child)
        }
    }

    function destroyItem(item) {
        // items that the preview's effects add belong to the engine
        try {
            item.destroy()
        } catch (e) {
            item.visible = false
        }
    }

    // A preview made from template text, in a holder, for a product.
    function makePreview(text, holder, product) {
        if (!text)
            return null
        var object = null
        try {
            object = Qt.createQmlObject(text, holder, "dynamicSnippet1")
        } catch (e) {
            console.log("The template preview could not be made: " + e)
            return null
        }
        // a still preview declares none of these
        if ("product_id" in object)
            object.product_id = product
        if ("clickToCloseEnabled" in object)
            object.clickToCloseEnabled = false
        if ("timeoutEnabled" in object)
            object.timeoutEnabled = false
        return object
    }

    function rebuildPreview(text) {
        stopPreview(true)
        previewimage.children = []
        makePreview(text, previewimage, productmodel.product_id)
    }

    // A saved capture's path as a file address.
    function fileUrl(path) {
        var p = String(path)
        if (/^file:/.test(p))
            return p
        p = p.replace(/\\/g, "/")
        if (p.charAt(0) !== "/")
            p = "/" + p
        var parts = p.split("/")
        for (var i = 0; i < parts.length; ++i)
            parts[i] = encodeURIComponent(parts[i]).replace(/%3A/g, ":")
        return "file://" + parts.join("/")
    }

    function photoSaved(path) {
        console.log("onImageSaved: " + fileUrl(path))
        photoPreview.source = fileUrl(path)
        photoPreview.visible = true
    }

    function usePhoto() {
        productmodel.image = String(photoPreview.source)
        prodimage.source = photoPreview.source
        closeCamera()
    }

    function closeCamera() {
        photoPreview.visible = false
        camerapopup.visible = false
    }

    function fileChosen(url) {
        console.log("You chose: " + url)
        productmodel.image = String(url)
        prodimage.source = url
    }

    function saveProduct() {
        if (!canwrite) {
            alert.message = "You do not have permission to change products"
            return
        }
        setLoading("Saving product and uploading image")
        productmodel.save()
    }

    function back() {
        stopPreview(true)
        stackView.cleanPop()
    }

    function pickTemplate(row) {
        productmodel.json = ""
        productmodel.template_id = templatesmodel.getTemplateID(row)
        if (templateselector)
            templateselector.visible = false
        rebuildPreview(productmodel.getTemplate())
    }

    function pickMasterProduct(row) {
        var fields = ["sku", "title", "category", "brand", "manufacturer", "image"]
        for (var i = 0; i < fields.length; ++i)
            productmodel[fields[i]] = masterproductsmodel.getData(row, fields[i])
        masterproducts.visible = false
    }

    function pickFramesDataProduct(row) {
        var gtin = fdproducts.getData(row, "gtin")
        productmodel.gtin = gtin === "" ? 0 : Number(gtin)
        var fields = ["sku", "title", "category", "brand", "manufacturer", "image", "colour1", "colour2"]
        for (var i = 0; i < fields.length; ++i)
            productmodel[fields[i]] = fdproducts.getData(row, fields[i])
        productmodel.price = fdproducts.getPrice(row)
        filteredproducts.visible = false
    }

    onUploadProgress: {
        if (typeof loading === "undefined" || !loading)
            return
        // the total first: the bar holds the progress within it
        loading.uploadtotal = (bytesTotal / 1048576).toFixed(2)
        loading.uploadprogress = (bytesSent / 1048576).toFixed(2)
    }

    onSaveSuccessful: {
        stopPreview(false)
        setLoading("Performing Sync")
        syncpending = true
        appsettings.postMessage("sync")
    }

    onSaveFailed: {
        setLoading("")
        alert.message = message
    }

    Connections {
        target: appsettings
        function onShowHome() {
            // only the end of the sync that this form's save started
            if (editfieldvalues.visible || !productmodel.syncpending)
                return
            productmodel.syncpending = false
            var id = productmodel.getNewId()
            console.log("changing product id to:" + id)
            stackView.cleanPop()
            stackView.cleanPop()
            stackView.push({ item: Qt.resolvedUrl("PageProductsDetails.qml"), properties: { product_id: id } })
        }
    }

    FileDialog {
        id: newimagedialog
        objectName: "newimagedialog"
        title: "Please choose a file"
        selectMultiple: false
        visible: false
        nameFilters: ["Image File (*.png *.jpg)"]
        onAccepted: productmodel.fileChosen(fileUrl)
        onRejected: console.log("Canceled")
    }

    ColumnLayout {
        id: content
        width: productmodel.width
        height: productmodel.height
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: headerrow.implicitHeight + 10
            color: Style.primaryColor
            RowLayout {
                id: headerrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Products"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text {
                    objectName: "headertitle"
                    text: productmodel.title
                    visible: productmodel.product_id !== 0
                    color: Style.primaryTextColor
                }
                Text { text: ">"; visible: productmodel.product_id !== 0; color: Style.primaryTextColor }
                Text {
                    objectName: "headermode"
                    text: productmodel.product_id !== 0 ? "Edit Product" : "New Product"
                    color: Style.primaryTextColor
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "masterlistbutton"
                    text: "Search Ravel Master List"
                    visible: appsettings.showmasterproducts
                    onClicked: masterproducts.visible = true
                }
                Button {
                    objectName: "framesdatabutton"
                    text: "Search Frames Data"
                    visible: appsettings.framesdata.showframesdata
                    onClicked: filteredproducts.visible = true
                }
                Button {
                    objectName: "savebutton"
                    text: "Save"
                    visible: productmodel.canwrite
                    onClicked: productmodel.saveProduct()
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: productmodel.back()
                }
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10

            Column {
                id: leftcolumn
                width: body.width * 0.3 - 5
                height: body.height
                clip: true

                // ---- the picture ----
                Rectangle {
                    width: leftcolumn.width
                    height: imagename.height + thumbwrapper.height
                    Rectangle { width: parent.width; height: 1; color: "grey"; z: 2 }
                    Rectangle { width: parent.width; height: 1; color: "grey"; anchors.bottom: parent.bottom; z: 2 }
                    Item {
                        id: imagename
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: imagelabel.implicitHeight + 40
                        Text {
                            id: imagelabel
                            text: "Image"
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "imagename"
                            text: productmodel.imagename
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Rectangle {
                        id: thumbwrapper
                        objectName: "thumbwrapper"
                        color: "darkgrey"
                        anchors.top: imagename.bottom
                        width: parent.width
                        height: prodimage.height > width / 2 ? prodimage.height : width / 2
                        Text {
                            anchors.centerIn: parent
                            text: "No Image"
                            color: "white"
                        }
                        Image {
                            id: prodimage
                            objectName: "prodimage"
                            sourceSize.width: Math.max(1, width)
                            source: Pictures.address(productmodel.image)
                            asynchronous: true
                            width: thumbwrapper.width
                            height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                            Rectangle {
                                anchors.fill: parent
                                color: "transparent"
                                border.width: 1
                                border.color: "grey"
                            }
                        }
                        StyledRectangle {
                            radius: 5
                            height: 30
                            width: thumbwrapper.width * 0.4
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.margins: 10
                            border.width: 1
                            border.color: "darkgrey"
                            Text { anchors.centerIn: parent; text: "Select File..." }
                            StyledMouseArea {
                                objectName: "selectfile"
                                onClicked: newimagedialog.visible = true
                            }
                        }
                        StyledRectangle {
                            objectName: "takephoto"
                            visible: productmodel.hascamera
                            radius: 5
                            height: 30
                            width: thumbwrapper.width * 0.4
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 10
                            border.width: 1
                            border.color: "darkgrey"
                            Text { anchors.centerIn: parent; text: "Take New Photo" }
                            StyledMouseArea { onClicked: camerapopup.visible = true }
                        }
                    }
                }

                // ---- the display template ----
                Rectangle {
                    width: leftcolumn.width
                    height: templatename.height + previewimage.height
                    Rectangle { width: parent.width; height: 1; color: "grey"; z: 2 }
                    Rectangle { width: parent.width; height: 1; color: "grey"; anchors.bottom: parent.bottom; z: 2 }
                    Item {
                        id: templatename
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: textname.implicitHeight + 40
                        Text {
                            id: textname
                            text: "Template"
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            id: textvalue
                            objectName: "templatename"
                            color: "grey"
                            text: productmodel.json !== "" ? "Custom" : templatedata.title
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    TemplateDataModel {
                        id: templatedata
                        product_id: productmodel.product_id
                    }
                    Item {
                        id: previewimage
                        objectName: "previewimage"
                        anchors.top: templatename.bottom
                        width: parent.width
                        height: width / 16 * 9
                        clip: true
                    }
                }
            }

            TabView {
                id: tabs
                objectName: "formtabs"
                anchors.right: parent.right
                anchors.top: parent.top
                width: body.width * 0.7 - 5
                height: body.height - 50

                Tab {
                    title: "Product Details"
                    active: true
                    Item {
                        id: customcontentarea
                        anchors.fill: parent
                        anchors.margins: 10

                        CategoriesModel { id: categoriesmodel }
                        BrandsModel { id: brandsmodel }
                        ManufacturersModel { id: manufacturersmodel }

                        ScrollView {
                            anchors.fill: parent
                            Column {
                                id: customcolumn
                                objectName: "customcolumn"
                                spacing: 5
                                width: customcontentarea.width - 50
                                x: 10
                                y: 10

                                GridLayout {
                                    z: 1
                                    columns: 2
                                    width: customcontentarea.width - 50

                                    Text {
                                        text: "GTIN:"
                                        width: customcolumn.width * 0.2
                                        Layout.preferredWidth: customcolumn.width * 0.2
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        TextField {
                                            id: gtinfield
                                            objectName: "gtinfield"
                                            Layout.fillWidth: true
                                            placeholderText: "Optional, if entered value must be unique"
                                            text: productmodel.gtin === 0 ? "" : String(productmodel.gtin)
                                            focus: true
                                            style: ElementTextFieldStyle { error: productmodel.validationerrors.gtin !== undefined }
                                            onTextChanged: {
                                                var v = text === "" ? 0 : Number(text)
                                                if (!isNaN(v) && v !== productmodel.gtin)
                                                    productmodel.gtin = v
                                            }
                                            Component.onCompleted: forceActiveFocus()
                                        }
                                        Text {
                                            objectName: "gtinerror"
                                            color: "red"
                                            visible: productmodel.validationerrors.gtin !== undefined
                                            text: visible ? productmodel.validationerrors.gtin : ""
                                        }
                                    }

                                    Text { text: "SKU:" }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        TextField {
                                            id: fieldsku
                                            objectName: "fieldsku"
                                            Layout.fillWidth: true
                                            placeholderText: "Required, value must be unique"
                                            text: productmodel.sku
                                            style: ElementTextFieldStyle { error: productmodel.validationerrors.sku !== undefined }
                                        }
                                        Binding {
                                            target: productmodel
                                            property: "sku"
                                            value: fieldsku.text
                                        }
                                        Text {
                                            objectName: "skuerror"
                                            color: "red"
                                            visible: productmodel.validationerrors.sku !== undefined
                                            text: visible ? productmodel.validationerrors.sku : ""
                                        }
                                    }

                                    Text { text: "Title:" }
                                    TextField {
                                        objectName: "fieldtitle"
                                        Layout.fillWidth: true
                                        Layout.margins: appstyle.padl
                                        text: productmodel.title
                                        style: ElementTextFieldStyle {}
                                        onTextChanged: if (text !== productmodel.title) productmodel.title = text
                                    }

                                    Text { text: "Description:" }
                                    TextArea {
                                        objectName: "fielddescription"
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: 60
                                        Layout.margins: appstyle.padl
                                        text: productmodel.description
                                        onTextChanged: if (text !== productmodel.description) productmodel.description = text
                                    }

                                    Text { text: "Category:" }
                                    ColumnLayout {
                                        z: 103
                                        Layout.fillWidth: true
                                        ElementTextFieldWithSuggestions {
                                            objectName: "fieldcategory"
                                            width: 300
                                            Layout.fillWidth: true
                                            model: categoriesmodel
                                            text: productmodel.category
                                            style: ElementTextFieldStyle { error: productmodel.validationerrors.category !== undefined }
                                            onTextChanged: if (text !== productmodel.category) productmodel.category = text
                                        }
                                        Text {
                                            objectName: "categoryerror"
                                            color: "red"
                                            visible: productmodel.validationerrors.category !== undefined
                                            text: visible ? productmodel.validationerrors.category : ""
                                        }
                                    }

                                    Text { text: "Brand:" }
                                    ColumnLayout {
                                        z: 102
                                        Layout.fillWidth: true
                                        ElementTextFieldWithSuggestions {
                                            objectName: "fieldbrand"
                                            Layout.fillWidth: true
                                            model: brandsmodel
                                            text: productmodel.brand
                                            style: ElementTextFieldStyle { error: productmodel.validationerrors.brand !== undefined }
                                            onTextChanged: if (text !== productmodel.brand) productmodel.brand = text
                                        }
                                        Text {
                                            objectName: "branderror"
                                            color: "red"
                                            visible: productmodel.validationerrors.brand !== undefined
                                            text: visible ? productmodel.validationerrors.brand : ""
                                        }
                                    }

                                    Text { text: "Manufacturer:" }
                                    ColumnLayout {
                                        z: 101
                                        Layout.fillWidth: true
                                        ElementTextFieldWithSuggestions {
                                            objectName: "fieldmanufacturer"
                                            Layout.fillWidth: true
                                            model: manufacturersmodel
                                            text: productmodel.manufacturer
                                            style: ElementTextFieldStyle { error: productmodel.validationerrors.manufacturer !== undefined }
                                            onTextChanged: if (text !== productmodel.manufacturer) productmodel.manufacturer = text
                                        }
                                        Text {
                                            objectName: "manufacturererror"
                                            color: "red"
                                            visible: productmodel.validationerrors.manufacturer !== undefined
                                            text: visible ? productmodel.validationerrors.manufacturer : ""
                                        }
                                    }

                                    Text { text: "Manufacturer Part No:" }
                                    TextField {
                                        objectName: "fieldpartno"
                                        Layout.fillWidth: true
                                        Layout.margins: appstyle.padl
                                        text: productmodel.manufacturer_partno
                                        style: ElementTextFieldStyle {}
                                        onTextChanged: if (text !== productmodel.manufacturer_partno) productmodel.manufacturer_partno = text
                                    }

                                    Text { text: "Colour 1:" }
                                    TextField {
                                        objectName: "fieldcolour1"
                                        Layout.fillWidth: true
                                        Layout.margins: appstyle.padl
                                        text: productmodel.colour1
                                        style: ElementTextFieldStyle {}
                                        onTextChanged: if (text !== productmodel.colour1) productmodel.colour1 = text
                                    }

                                    Text { text: "Colour 2:" }
                                    TextField {
                                        objectName: "fieldcolour2"
                                        Layout.fillWidth: true
                                        Layout.margins: appstyle.padl
                                        text: productmodel.colour2
                                        style: ElementTextFieldStyle {}
                                        onTextChanged: if (text !== productmodel.colour2) productmodel.colour2 = text
                                    }

                                    Text { text: "Cost Price:" }
                                    TextField {
                                        objectName: "fieldprice"
                                        Layout.fillWidth: true
                                        Layout.margins: appstyle.padl
                                        placeholderText: "Optional, please enter number only with no currency symbol"
                                        text: productmodel.price === 0 ? "" : String(productmodel.price)
                                        style: ElementTextFieldStyle {}
                                        onTextChanged: {
                                            var v = text === "" ? 0 : Number(text)
                                            if (!isNaN(v) && v !== productmodel.price)
                                                productmodel.price = v
                                        }
                                    }
                                }

                                ColumnLayout {
                                    width: customcontentarea.width - 50
                                    Repeater {
                                        objectName: "pricerows"
                                        model: productmodel.prices
                                        RowLayout {
                                            Layout.fillWidth: true
                                            Text {
                                                width: customcolumn.width * 0.2
                                                Layout.preferredWidth: customcolumn.width * 0.2
                                                Layout.alignment: Qt.AlignVCenter
                                                text: model.title + " (" + model.currency_code + "):"
                                            }
                                            TextField {
                                                objectName: "price " + model.productpricegroup_id
                                                Layout.fillWidth: true
                                                style: ElementTextFieldStyle {}
                                                placeholderText: "Optional, please enter number only with no currency symbol"
                                                readonly property string shown: Number(model.amount) === 0 ? "" : String(model.amount)
                                                text: shown
                                                onTextChanged: {
                                                    if (text !== shown)
                                                        productmodel.prices.setAmount(model.productpricegroup_id, text)
                                                }
                                            }
                                        }
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Item {
                                            height: 10
                                            width: customcolumn.width * 0.2
                                            Layout.preferredWidth: customcolumn.width * 0.2
                                        }
                                        Button {
                                            objectName: "modifyprices"
                                            text: "Modify Price Fields"
                                            onClicked: editpricegroups.visible = true
                                        }
                                    }
                                }

                                Text {
                                    objectName: "additionalfields"
                                    text: "Additional Fields"
                                    font.bold: true
                                    visible: productmodel.customfields.count > 0
                                }

                                Repeater {
                                    objectName: "customfieldrows"
                                    model: productmodel.customfields
                                    Item {
                                        width: customcolumn.width
                                        height: customselector.height
                                        Row {
                                            anchors.fill: parent
                                            Text {
                                                width: customcolumn.width * 0.2
                                                height: 30
                                                verticalAlignment: Text.AlignVCenter
                                                text: model.title + ":"
                                            }
                                            ElementProductCustomFieldSelect {
                                                id: customselector
                                                width: customcolumn.width * 0.8 - (editbutton.width + 5)
                                                productfield_id: model.productfield_id
                                                title: model.title
                                                type: model.type
                                                productfieldvalue_id: model.productfieldvalue_id === undefined ? "" : model.productfieldvalue_id
                                                value: model.value === undefined ? "" : model.value
                                                icon: model.icon === undefined ? "" : model.icon
                                                onValueChanged: {
                                                    if (value != model.value)
                                                        productmodel.customfields.updateValue(index, value)
                                                }
                                                onProductfieldvalue_idChanged: {
                                                    if (productfieldvalue_id != model.productfieldvalue_id)
                                                        productmodel.customfields.updateProductfieldvalue_id(index, productfieldvalue_id)
                                                }
                                            }
                                            Button {
                                                id: editbutton
                                                text: "Edit Options"
                                                height: customselector.height
                                                onClicked: {
                                                    console.log("Editing options for productfield_id: " + model.productfield_id)
                                                    editfieldvalues.originaldropdown = customselector
                                                    editfieldvalues.productfield_id = model.productfield_id
                                                    editfieldvalues.type = model.type
                                                    editfieldvalues.visible = true
                                                }
                                            }
                                        }
                                    }
                                }

                                Item { width: 40; height: 40 }
                            }
                        }
                    }
                }

                Tab {
                    title: "Template Details"
                    Item {
                        id: templatetab
                        anchors.fill: parent
                        anchors.margins: 10

                        GridLayout {
                            id: templategrid
                            z: 1
                            columns: 2
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            Text { text: "Template:" }
                            TemplateModel {
                                id: tmodel
                                template_id: productmodel.template_id
                            }
                            StyledRectangle {
                                radius: 5
                                Layout.fillWidth: true
                                height: templatetext.implicitHeight + 20
                                Layout.preferredHeight: templatetext.implicitHeight + 20
                                color: Style.primaryColor
                                Text {
                                    id: templatetext
                                    objectName: "templatetext"
                                    anchors.centerIn: parent
                                    color: Style.primaryTextColor
                                    text: productmodel.template_id !== 0 ? tmodel.title
                                                                         : "No Template Selected (Uses Default Template)"
                                }
                                MouseArea {
                                    objectName: "templatebutton"
                                    anchors.fill: parent
                                    onClicked: templateselect.visible = true
                                }
                            }
                        }

                        Rectangle {
                            anchors.top: templategrid.bottom
                            anchors.topMargin: 10
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            border.width: 1
                            border.color: "darkgrey"
                            ElementTemplateBuilder {
                                id: templatebuilder
                                objectName: "templatebuilder"
                                anchors.fill: parent
                                anchors.margins: 1
                                visible: productmodel.template_id !== 0
                                product_id: productmodel.product_id
                                template_id: productmodel.template_id
                                // the product's own document goes in after its template
                                Component.onCompleted: json = Qt.binding(function() { return productmodel.json })
                                // the product's Save writes the document
                                onContentjsonChanged: {
                                    productmodel.json = contentjson
                                    productmodel.rebuildPreview(productmodel.getTemplate())
                                }
                            }
                        }

                        Rectangle {
                            id: templateselect
                            objectName: "templateselect"
                            z: 11
                            visible: false
                            anchors.fill: parent
                            color: Qt.rgba(0, 0, 0, 0.3)
                            Component.onCompleted: productmodel.templateselector = templateselect
                            Component.onDestruction: productmodel.templateselector = null
                            MouseArea {
                                anchors.fill: parent
                                onClicked: templateselect.visible = false
                            }
                            TableView {
                                id: pagetable
                                objectName: "templatetable"
                                anchors.fill: parent
                                anchors.margins: 40
                                model: templatesmodel
                                rowDelegate: Rectangle {
                                    height: pagetable.width * 0.2 / 16 * 9
                                    Behavior on height { NumberAnimation {} }
                                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                                }
                                onActivated: productmodel.pickTemplate(currentRow)
                                TableViewColumn {
                                    role: "template_id"
                                    title: "Preview"
                                    width: pagetable.width * 0.2
                                    delegate: Item {
                                        id: listpreviewimage
                                        property int template_id: styleData.value === undefined ? 0 : styleData.value
                                        property var preview: null
                                        clip: true
                                        function rebuild() {
                                            console.log("onTemplate_idChanged called: " + template_id)
                                            if (preview)
                                                preview.destroy()
                                            preview = null
                                            if (template_id === 0)
                                                return
                                            preview = productmodel.makePreview(templatesmodel.getTemplate(template_id), holder,
                                                                               appsettings.template_product_id)
                                        }
                                        onTemplate_idChanged: rebuild()
                                        Component.onCompleted: rebuild()
                                        Item {
                                            id: holder
                                            anchors.fill: parent
                                            anchors.margins: 2
                                        }
                                    }
                                }
                                TableViewColumn { role: "title"; title: "Template"; width: pagetable.width * 0.7 }
                            }
                        }
                    }
                }
            }
        }
    }

    TemplateListModel { id: templatesmodel }

    // ---- the camera ----
    Rectangle {
        id: camerapopup
        objectName: "camerapopup"
        anchors.fill: parent
        visible: false
        color: "white"

        MouseArea { anchors.fill: parent }

        // the camera runs only while the overlay shows
        Loader {
            id: cameraloader
            active: camerapopup.visible && productmodel.hascamera
            sourceComponent: Camera {
                position: Camera.FrontFace
                imageProcessing.whiteBalanceMode: CameraImageProcessing.WhiteBalanceFlash
                exposure.exposureCompensation: -1.0
                exposure.exposureMode: Camera.ExposurePortrait
                flash.mode: Camera.FlashRedEyeReduction
                imageCapture.onImageSaved: productmodel.photoSaved(path)
            }
        }

        StyledRectangle {
            anchors.top: parent.top
            anchors.topMargin: 30
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width / 2
            height: 50
            color: "lightgrey"
            Text { anchors.centerIn: parent; text: "Take photo" }
            StyledMouseArea {
                onClicked: {
                    if (cameraloader.item)
                        cameraloader.item.imageCapture.capture()
                }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width * 0.75
            color: "black"
            VideoOutput {
                anchors.fill: parent
                source: cameraloader.item
                focus: camerapopup.visible
            }
            Image {
                id: photoPreview
                objectName: "photoPreview"
                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                visible: false
                StyledRectangle {
                    width: parent.width * 0.4
                    height: 50
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 30
                    Text { anchors.centerIn: parent; text: "New photo" }
                    StyledMouseArea { onClicked: photoPreview.visible = false }
                }
                StyledRectangle {
                    width: parent.width * 0.4
                    height: 50
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 30
                    Text { anchors.centerIn: parent; text: "Use this" }
                    StyledMouseArea {
                        objectName: "usephoto"
                        onClicked: productmodel.usePhoto()
                    }
                }
            }
        }

        Button {
            objectName: "cameracancel"
            text: "Cancel"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 30
            onClicked: productmodel.closeCamera()
        }
    }

    // ---- the master list ----
    MasterListProductsModel { id: masterproductsmodel }

    Rectangle {
        id: masterproducts
        objectName: "masterproducts"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)
        Behavior on visible {
            ParallelAnimation {
                NumberAnimation { target: masterproductsborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: masterproductsborder; property: "opacity"; from: 0; to: 1 }
            }
        }
        MouseArea { anchors.fill: parent }
        Rectangle {
            id: masterproductsborder
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "darkgrey"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 11
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: "Search Ravel Master List:" }
                    TextField {
                        objectName: "masterkeyword"
                        Layout.fillWidth: true
                        placeholderText: "Enter Keyword"
                        onTextChanged: masterproductsmodel.searchstring = text
                    }
                    Item { width: 10; height: 10; Layout.fillWidth: true }
                    Button {
                        objectName: "masterclose"
                        text: "Close"
                        onClicked: masterproducts.visible = false
                    }
                }
                TableView {
                    id: mastertable
                    objectName: "mastertable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: masterproductsmodel
                    rowDelegate: Rectangle {
                        height: 50
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    onActivated: productmodel.pickMasterProduct(currentRow)
                    ElementImageColumn { role: "imagesmall" }
                    TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 200 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                }
            }
        }
    }

    // ---- the frames catalogue ----
    FramesDataQuickSearchModel { id: productsmodel }
    FramesDataProductsModel { id: fdproducts }

    Rectangle {
        id: filteredproducts
        objectName: "filteredproducts"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)
        Behavior on visible {
            ParallelAnimation {
                NumberAnimation { target: filteredproductsborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: filteredproductsborder; property: "opacity"; from: 0; to: 1 }
            }
        }
        MouseArea { anchors.fill: parent }
        Rectangle {
            id: filteredproductsborder
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "darkgrey"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 11
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: "Search Frames Data:" }
                    TextField {
                        objectName: "framesdatakeyword"
                        Layout.fillWidth: true
                        placeholderText: "Enter Keyword"
                        onTextChanged: productsmodel.searchstring = text
                    }
                    Item { width: 10; height: 10; Layout.fillWidth: true }
                    Button {
                        objectName: "framesdataclose"
                        text: "Close"
                        onClicked: filteredproducts.visible = false
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    TableView {
                        id: stylestable
                        objectName: "stylestable"
                        anchors.fill: parent
                        model: productsmodel
                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }
                        onActivated: fdproducts.searchstring = productsmodel.getData(currentRow, "sku")
                        ElementImageColumn { role: "imagesmall" }
                        TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                        TableViewColumn { role: "title"; title: "Title"; width: 100 }
                        TableViewColumn { role: "category"; title: "Category"; width: 200 }
                        TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                        TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: Qt.rgba(1, 1, 1, 0.8)
                        visible: productsmodel.loading
                        BusyIndicator { anchors.centerIn: parent }
                    }
                }
            }
        }

        Rectangle {
            id: fdproductswindow
            objectName: "fdproductswindow"
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.8)
            visible: fdproducts.searchstring !== ""
            Behavior on visible {
                ParallelAnimation {
                    NumberAnimation { target: fdproductswindowborder; property: "scale"; from: 0.5; to: 1 }
                    NumberAnimation { target: fdproductswindowborder; property: "opacity"; from: 0; to: 1 }
                }
            }
            MouseArea { anchors.fill: parent }
            Rectangle {
                id: fdproductswindowborder
                anchors.fill: parent
                anchors.margins: 40
                color: "white"
                border.width: 1
                border.color: "darkgrey"
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 11
                    RowLayout {
                        Layout.fillWidth: true
                        Item { width: 10; height: 10; Layout.fillWidth: true }
                        Button {
                            objectName: "configurationsclose"
                            text: "Close"
                            onClicked: fdproducts.searchstring = ""
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        TableView {
                            id: configurationstable
                            objectName: "configurationstable"
                            anchors.fill: parent
                            model: fdproducts
                            rowDelegate: Rectangle {
                                height: 50
                                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                            }
                            onActivated: productmodel.pickFramesDataProduct(currentRow)
                            ElementImageColumn { role: "imagesmall" }
                            TableViewColumn { role: "gtin"; title: "GTIN"; width: 100 }
                            TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                            TableViewColumn { role: "category"; title: "Category"; width: 200 }
                            TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                            TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                            TableViewColumn { role: "colour1"; title: "Primary Colour"; width: 100 }
                            TableViewColumn { role: "colour2"; title: "Secondary Colour"; width: 100 }
                            TableViewColumn { role: "formattedprice"; title: "Price"; width: 100 }
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: Qt.rgba(1, 1, 1, 0.8)
                            visible: fdproducts.loading
                            BusyIndicator { anchors.centerIn: parent }
                        }
                    }
                }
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
        anchors.fill: parent
    }

    Component.onCompleted: makePreview(templatedata.templateqml, previewimage, productmodel.product_id)
}
