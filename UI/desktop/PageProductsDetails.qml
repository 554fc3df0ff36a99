import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.1
import QtQuick.Controls 2.0 as QQC2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "FileNames.js" as FileNames
import "ElementProductFramesDataRows.js" as FramesDataRows
import "TableSort.js" as TableSort
import "../mobile/ReportDates.js" as Dates

// One product: its picture, display template and preview, every field, its
// stock by location and its statistics; from the header its tags are
// encoded or printed, and it is copied, edited or deleted.
ProductModel {
    id: productmodel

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

    property string pagetitle: "Product Details"
    // Writing products: new, copy, edit, delete, encode and print.
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")
    readonly property string imagename: FileNames.shownImageName(productmodel.image)
    readonly property string templatename: productmodel.json !== "" ? "Custom" : templatedata.title

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        productmodel.load(productmodel.product_id)
        stopPreview()
        previewimage.children = []
        templatedata.product_id = 0
        templatedata.product_id = productmodel.product_id
        createPreview()
    }

    function stopPreview() {
        for (var i = previewimage.children.length - 1; i >= 0; --i) {
            var child = previewimage.children[i]
            child.state = "STOP"
            // items that the preview's effects add belong to the engine
            try {
                child.destroy()
            } catch (e) {
                child.visible = false
            }
        }
    }

    function createPreview() {
        var text = templatedata.templateqml
        if (!text)
            return
        var object = null
        try {
            object = Qt.createQmlObject(text, previewimage, "dynamicSnippet1")
        } catch (e) {
            console.log("The template preview could not be made: " + e)
            return
        }
        var first = previewimage.children[0]
        if (!first)
            return
        if ("product_id" in first)
            first.product_id = productmodel.product_id
        if ("clickToCloseEnabled" in first)
            first.clickToCloseEnabled = false
        if ("timeoutEnabled" in first)
            first.timeoutEnabled = false
    }

    function setLoading(message) {
        if (typeof loading !== "undefined" && loading)
            loading.message = message
    }

    function openForm(properties) {
        if (!canwrite)
            return
        stackView.push({ item: Qt.resolvedUrl("FormProduct.qml"), properties: properties })
    }

    function back() {
        stopPreview()
        stackView.cleanPop()
    }

    // The first and last day of a date-range preset, from the day given.
    function presetRange(name, today) {
        var y = today.getFullYear()
        var m = today.getMonth()
        switch (name) {
        case "Last 30 Days":
            return [new Date(y, m, today.getDate() - 30), new Date(y, m, today.getDate())]
        case "This Month":
            return [new Date(y, m, 1), new Date(y, m + 1, 0)]
        case "Last Month":
            return [new Date(y, m - 1, 1), new Date(y, m, 0)]
        case "This Year":
            return [new Date(y, 0, 1), new Date(y, 11, 31)]
        case "Last Year":
            return [new Date(y - 1, 0, 1), new Date(y - 1, 11, 31)]
        }
        return []
    }

    onSaveSuccessful: {
        stopPreview()
        setLoading("Performing Sync")
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }

    onSaveFailed: {
        // a delete that did not happen: the page stays and says why
        setLoading("")
        confirmdelete.visible = false
        alert.message = message
    }

    FramesDataProductModel {
        id: framesdataproduct
        objectName: "framesdataproduct"
        searchstring: productmodel.gtin === 0 ? "" : String(productmodel.gtin)
    }

    Connections {
        target: printer
        function onPrintFailed(message) {
            if (quantitypopup.visible)
                quantitypopup.printfailure = message
        }
        function onPrinted() {
            if (!quantitypopup.visible)
                return
            var failure = quantitypopup.printfailure
            quantitypopup.printfailure = ""
            quantitypopup.visible = false
            if (failure !== "") {
                alert.message = failure
                return
            }
            productmodel.setLoading("Performing Sync")
            appsettings.postMessage("sync")
        }
    }

    Rectangle {
        id: header
        objectName: "header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: headerrow.implicitHeight + 10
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
            Text { objectName: "headertitle"; text: productmodel.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                enabled: !removal.removed
                objectName: "encodebutton"
                text: "Encode Existing Tag"
                visible: productmodel.product_id !== 0 && productmodel.canwrite
                onClicked: encodepopup.visible = true
            }
            Button {
                enabled: !removal.removed
                objectName: "printbutton"
                text: "Print New Tag"
                visible: productmodel.product_id !== 0 && productmodel.canwrite
                onClicked: {
                    printer.queuedproducts.clearQuantities()
                    // labels made meanwhile (File > Label Manager) are offered
                    var kept = printer.label_id
                    labelsmodel.refresh()
                    labelcombo.showLabel(kept)
                    quantitypopup.visible = true
                }
            }
            Button {
                enabled: !removal.removed
                objectName: "copybutton"
                text: "Create A New Copy"
                visible: productmodel.canwrite
                onClicked: productmodel.openForm({ duplicateproduct: productmodel.product_id })
            }
            Button {
                enabled: !removal.removed
                objectName: "editbutton"
                text: "Edit Product"
                visible: productmodel.canwrite
                onClicked: productmodel.openForm({ product_id: productmodel.product_id })
            }
            Button {
                enabled: !removal.removed
                objectName: "deletebutton"
                text: "Delete Product"
                visible: productmodel.canwrite
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: productmodel.back()
            }
        }
    }

    Item {
        id: contentarea
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Rectangle {
            id: leftrect
            color: "white"
            width: contentarea.width * 0.3 - 5
            height: contentarea.height
            clip: true

            Column {
                id: leftcol
                width: leftrect.width

                Rectangle { width: leftcol.width; height: 1; color: "grey" }
                Item {
                    id: imagename
                    width: leftcol.width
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
                        color: "grey"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Image {
                    id: prodimage
                    objectName: "prodimage"
                    sourceSize.width: Math.max(1, width)
                    source: Pictures.address(productmodel.image)
                    asynchronous: true
                    width: leftcol.width
                    height: implicitWidth > 0 ? implicitHeight / implicitWidth * width : 0
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 1
                        border.color: "grey"
                    }
                }
                Rectangle { width: leftcol.width; height: 1; color: "grey" }
                Item {
                    id: templatename
                    width: leftcol.width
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
                        text: productmodel.templatename
                        color: "grey"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TemplateDataModel {
                    id: templatedata
                    objectName: "templatedata"
                    product_id: productmodel.product_id
                }
                Item {
                    id: previewimage
                    objectName: "previewimage"
                    width: leftcol.width
                    height: width / 16 * 9
                    clip: true
                    Component.onCompleted: productmodel.createPreview()
                }
                Rectangle { width: leftcol.width; height: 1; color: "grey" }
            }
        }

        TabView {
            id: productdatacol
            objectName: "productdatacol"
            anchors.left: leftrect.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 10

            Tab {
                title: "Product Details"
                active: true
                ScrollView {
                    id: detailscroll
                    Column {
                        id: proddetailscol
                        objectName: "proddetailscol"
                        width: detailscroll.width - 25

                        FieldContent { fieldname: "GTIN"; fieldvalue: productmodel.gtin > 0 ? String(productmodel.gtin) : "" }
                        FieldContent { fieldname: "SKU"; fieldvalue: productmodel.sku }
                        FieldContent { fieldname: "Title"; fieldvalue: productmodel.title }
                        FieldContent { fieldname: "Description"; fieldvalue: productmodel.description }
                        FieldContent { fieldname: "Category"; fieldvalue: productmodel.category }
                        FieldContent { fieldname: "Brand"; fieldvalue: productmodel.brand }
                        FieldContent { fieldname: "Manufacturer"; fieldvalue: productmodel.manufacturer }
                        FieldContent { fieldname: "Manufacturer Part Number"; fieldvalue: productmodel.manufacturer_partno }
                        FieldContent { fieldname: "Cost Price"; fieldvalue: productmodel.formattedprice }
                        Repeater {
                            model: productmodel.prices
                            FieldContent {
                                fieldname: model.title + " (" + model.currency_code + ")"
                                fieldvalue: model.formattedamount
                            }
                        }
                        FieldContent {
                            fieldname: "Created"
                            fieldvalue: Qt.formatDateTime(productmodel.created, Qt.SystemLocaleLongDate)
                        }
                        FieldContent { fieldname: "Created By"; fieldvalue: productmodel.createdby }
                        FieldContent {
                            fieldname: "Modified"
                            fieldvalue: Qt.formatDateTime(productmodel.modified, Qt.SystemLocaleLongDate)
                        }
                        FieldContent { fieldname: "Modified By"; fieldvalue: productmodel.modifiedby }
                        FieldContent { fieldname: "Color 1"; fieldvalue: productmodel.colour1 }
                        FieldContent { fieldname: "Color 2"; fieldvalue: productmodel.colour2 }
                        Repeater {
                            model: productmodel.customfields
                            FieldContent {
                                fieldname: model.title
                                fieldvalue: model.value === undefined || model.value === null ? "" : model.value
                                fieldicon: model.icon === undefined || model.icon === null ? "" : model.icon
                            }
                        }
                        FieldContent {
                            objectName: "framesdataheading"
                            fieldname: "<b>Additional Frames Data Information</b>"
                            fieldvalue: ""
                            visible: appsettings.framesdata.showframesdata
                        }
                        Repeater {
                            objectName: "framesdatarows"
                            model: FramesDataRows.rows
                            FieldContent {
                                readonly property string property: modelData.prefix + modelData.label.replace(/ /g, "")
                                fieldname: modelData.label
                                fieldvalue: {
                                    var v = framesdataproduct[property]
                                    return v === undefined || v === null ? "" : String(v)
                                }
                                visible: appsettings.framesdata.showframesdata
                                         && (!modelData.debug || appsettings.debugmode)
                            }
                        }
                    }
                }
            }

            Tab {
                title: "Stock by Location"
                TableView {
                    objectName: "stocktable"
                    model: LocationsStockModel {
                        objectName: "locationsstock"
                        product_id: productmodel.product_id
                    }
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        Rectangle { width: parent.width; height: 1; color: "lightgrey" }
                    }
                    itemDelegate: Text {
                        text: styleData.value === undefined ? "" : styleData.value
                        textFormat: Text.StyledText
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        leftPadding: 5
                    }
                    TableViewColumn { role: "title"; title: "Location"; width: productmodel.width * 0.6 }
                    TableViewColumn { role: "total"; title: "Total In Stock"; width: productmodel.width * 0.3 }
                }
            }

            Tab {
                title: "Product Statistics"
                ColumnLayout {
                    id: statscol
                    objectName: "statscol"
                    anchors.fill: parent
                    anchors.margins: 10

                    function applyPreset(name) {
                        var range = productmodel.presetRange(name, new Date())
                        reportmodel.rangestart = range[0]
                        reportmodel.rangeend = range[1]
                        calstart.selectedDate = Dates.modelDate(reportmodel.rangestart)
                        calend.selectedDate = Dates.modelDate(reportmodel.rangeend)
                    }

                    ProductReportModel {
                        id: reportmodel
                        objectName: "reportmodel"
                        product_id: productmodel.product_id
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Text { text: "Start Date: " }
                            Button {
                                enabled: !removal.removed
                                objectName: "startdatebutton"
                                text: Qt.formatDate(Dates.modelDate(reportmodel.rangestart), Qt.DefaultLocaleLongDate)
                                onClicked: dateoptions.visible = !dateoptions.visible
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Text { text: "End Date: " }
                            Button {
                                enabled: !removal.removed
                                objectName: "enddatebutton"
                                text: Qt.formatDate(Dates.modelDate(reportmodel.rangeend), Qt.DefaultLocaleLongDate)
                                onClicked: dateoptions.visible = !dateoptions.visible
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    Component {
                        id: rangestyle
                        CalendarStyle {
                            dayDelegate: Rectangle {
                                readonly property bool inRange: Dates.day(styleData.date) >= Dates.modelDay(reportmodel.rangestart)
                                                                && Dates.day(styleData.date) <= Dates.modelDay(reportmodel.rangeend)
                                color: styleData.selected ? "orange" : (inRange ? "#ffe4b2" : "white")
                                Text {
                                    anchors.centerIn: parent
                                    text: styleData.date.getDate()
                                    color: styleData.selected ? "white"
                                                              : (styleData.visibleMonth && styleData.valid ? "black" : "lightgrey")
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        id: dateoptions
                        objectName: "dateoptions"
                        Layout.fillWidth: true
                        visible: false
                        RowLayout {
                            Layout.fillWidth: true
                            Calendar {
                                id: calstart
                                objectName: "calstart"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                weekNumbersVisible: true
                                minimumDate: new Date(2015, 0, 1)
                                maximumDate: Dates.modelDate(reportmodel.rangeend)
                                selectedDate: Dates.modelDate(reportmodel.rangestart)
                                style: rangestyle
                                onClicked: reportmodel.rangestart = date
                            }
                            Calendar {
                                id: calend
                                objectName: "calend"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                weekNumbersVisible: true
                                minimumDate: Dates.modelDate(reportmodel.rangestart)
                                maximumDate: new Date(2099, 11, 31)
                                selectedDate: Dates.modelDate(reportmodel.rangeend)
                                style: rangestyle
                                onClicked: reportmodel.rangeend = date
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Repeater {
                                model: ["Last 30 Days", "This Month", "Last Month", "This Year", "Last Year"]
                                Button {
                                    enabled: !removal.removed
                                    objectName: "preset " + modelData
                                    Layout.fillWidth: true
                                    text: modelData
                                    onClicked: statscol.applyPreset(modelData)
                                }
                            }
                        }
                    }

                    TableView {
                        objectName: "statstable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: reportmodel
                        rowDelegate: Rectangle {
                            height: 30
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                            Rectangle { width: parent.width; height: 1; color: "lightgrey" }
                        }
                        itemDelegate: Text {
                            text: styleData.value === undefined ? "" : styleData.value
                            textFormat: Text.StyledText
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            leftPadding: 5
                        }
                        TableViewColumn { role: "location"; title: "Location"; width: 200 }
                        TableViewColumn { role: "interactions"; title: "Interactions"; width: 100 }
                        TableViewColumn { role: "duration"; title: "Total Interaction Duration"; width: 100 }
                        TableViewColumn { role: "avgduration"; title: "Average Interaction Duration"; width: 100 }
                        TableViewColumn { role: "sales"; title: "Sales"; width: 100 }
                        TableViewColumn { role: "cost"; title: "Total Cost"; width: 100 }
                        TableViewColumn { role: "retail"; title: "Total Retail"; width: 100 }
                        TableViewColumn { role: "margin"; title: "Estimated Total Margin"; width: 100 }
                    }
                }
            }
        }
    }

    // ---- print new tags ----
    Rectangle {
        id: quantitypopup
        objectName: "quantitypopup"
        // why the last print run from this popup failed
        property string printfailure: ""
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        visible: false

        MouseArea {
            objectName: "quantityoutside"
            anchors.fill: parent
            onClicked: quantitypopup.visible = false
        }

        Rectangle {
            id: quantitywindow
            objectName: "quantitywindow"
            color: "white"
            width: parent.width / 2
            height: parent.height * 0.8
            anchors.centerIn: parent

            MouseArea {
                objectName: "quantityinside"
                anchors.fill: parent
            }

            LabelsModel {
                id: labelsmodel
            }

            GridLayout {
                columns: 2
                width: quantitywindow.width * 0.8
                anchors.centerIn: parent

                Text { text: "Quantity:" }
                TextField {
                    id: printquantity
                    objectName: "printquantity"
                    Layout.fillWidth: true
                    text: "1"
                    validator: IntValidator { bottom: 1; top: 100 }
                }

                Text { text: "Label:" }
                ComboBox {
                    id: labelcombo
                    objectName: "labelcombo"
                    Layout.fillWidth: true
                    model: labelsmodel
                    textRole: "title"
                    currentIndex: printer.label_id === 0 ? -1 : labelsmodel.indexOf(printer.label_id)
                    function showLabel(label_id) {
                        if (printer.label_id !== label_id)
                            printer.label_id = label_id
                        currentIndex = label_id === 0 ? -1 : labelsmodel.indexOf(label_id)
                    }
                    onCurrentIndexChanged: {
                        if (currentIndex >= 0)
                            printer.label_id = labelsmodel.label_id(currentIndex)
                    }
                }

                Text { text: "Printer Resolution:" }
                ComboBox {
                    id: dpicombo
                    objectName: "dpicombo"
                    Layout.fillWidth: true
                    readonly property var values: ["203", "300"]
                    model: ["203dpi", "300dpi"]
                    currentIndex: Math.max(0, values.indexOf(String(printer.labeldpi)))
                    onCurrentIndexChanged: {
                        if (currentIndex < 0)
                            return
                        console.log(model[currentIndex] + ", " + values[currentIndex])
                        printer.labeldpi = values[currentIndex]
                    }
                    Component.onCompleted: {
                        if (String(printer.labeldpi) !== values[currentIndex])
                            printer.labeldpi = values[currentIndex]
                    }
                }

                Text { text: "X Offset (dots):" }
                TextField {
                    objectName: "xoffset"
                    Layout.fillWidth: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    // dots are whole numbers
                    validator: IntValidator {}
                    text: printer.labelxoffset
                    onTextChanged: printer.labelxoffset = text
                }

                Text { text: "Y Offset (dots):" }
                TextField {
                    objectName: "yoffset"
                    Layout.fillWidth: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    validator: IntValidator {}
                    text: printer.labelyoffset
                    onTextChanged: printer.labelyoffset = text
                }

                Text { text: "Currency:" }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: currencySymbol }
                    Repeater {
                        model: ["Euro", "Pound", "Dollar"]
                        RadioButton {
                            objectName: "currency " + modelData
                            text: modelData
                            exclusiveGroup: currencySymbol
                            checked: printer.labelcurrency === modelData
                            onClicked: printer.labelcurrency = text
                        }
                    }
                }

                Text {
                    Layout.maximumWidth: quantitywindow.width * 0.4
                    wrapMode: Text.WordWrap
                    text: "Also increase this locations stock level once the tag is written?"
                }
                Row {
                    spacing: 10
                    ExclusiveGroup { id: addtostock }
                    RadioButton {
                        objectName: "addtostockyes"
                        text: "Yes"
                        exclusiveGroup: addtostock
                        checked: printer.addtoinventory
                        onCheckedChanged: if (checked) printer.addtoinventory = true
                    }
                    RadioButton {
                        objectName: "addtostockno"
                        text: "No"
                        exclusiveGroup: addtostock
                        checked: !printer.addtoinventory
                        onCheckedChanged: if (checked) printer.addtoinventory = false
                    }
                }

                Button {
                    enabled: !removal.removed
                    objectName: "printokay"
                    text: "Okay"
                    onClicked: {
                        printer.queuedproducts.setQuantity(productmodel.product_id, parseInt(printquantity.text) || 0)
                        printer.printQueuedLabels()
                    }
                }
                Button {
                    enabled: !removal.removed
                    objectName: "printcancel"
                    Layout.alignment: Qt.AlignRight
                    text: "Cancel"
                    onClicked: quantitypopup.visible = false
                }
            }
        }
    }

    // ---- encode an existing tag ----
    Rectangle {
        id: encodepopup
        objectName: "encodepopup"
        property int encodestate: 0
        property string confirmepc: ""

        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: false

        function reset() {
            statustext.text = "Press the \"Start\" button to begin encoding process"
            waitimage.visible = false
            startbutton.text = "Start"
            encodestate = 0
            reader.increasestockonwrite = false
            increasestock.checked = false
            reader.decreasestockonwrite = false
            decreasestock.checked = false
            locquan.removestockvalues = []
            confirmremove.showremovals = false
        }

        function written(state) {
            encodestate = state
            statustext.text = "Press the \"Encode Another\" button to begin encoding process again"
            waitimage.visible = false
            productmodel.setLoading("Performing Sync")
            appsettings.postMessage("sync")
            startbutton.visible = true
            startbutton.text = "Encode Another"
            clashingproduct.load(0)
            confirmepc = ""
        }

        onConfirmepcChanged: {
            // never ask to overwrite a tag whose EPC is not known
            if (confirmepc === "")
                confirmbutton.visible = false
        }

        Behavior on visible {
            ParallelAnimation {
                NumberAnimation { target: encodepopupborder; property: "scale"; from: 0.5; to: 1 }
                NumberAnimation { target: encodepopupborder; property: "opacity"; from: 0; to: 1 }
                NumberAnimation { target: encodepopup; property: "opacity"; from: 0; to: 1 }
                ScriptAction { script: encodepopup.reset() }
            }
        }

        MouseArea { anchors.fill: parent }

        LocationsQuantitiesTableModel {
            id: locquan
            objectName: "locquan"
        }

        Rectangle {
            id: encodepopupborder
            anchors.fill: parent
            anchors.margins: 40
            color: "white"
            border.width: 1
            border.color: "grey"

            Connections {
                target: reader
                function onFindingTag() {
                    statustext.text = "Finding Nearest Tag"
                    waitimage.visible = true
                }
                function onRewriteConfirmation(currentepc, product_id) {
                    clashingproduct.loadFromEpc(currentepc)
                    statustext.text = "Press the \"Confirm\" button to overwrite it or press the \"Retry\" button to begin encoding process again"
                    encodepopup.confirmepc = currentepc
                    locquan.removestockvalues = [currentepc]
                    waitimage.visible = false
                    confirmbutton.visible = true
                    startbutton.visible = true
                    startbutton.text = "Retry"
                }
                function onWritingTag() {
                    statustext.text = "Writing Nearest Tag"
                }
                function onWritingFailed() {
                    encodepopup.encodestate = 2
                    statustext.text = "Press the \"Retry\" button to begin encoding process again"
                    waitimage.visible = false
                    startbutton.visible = true
                    startbutton.text = "Retry"
                    encodepopup.confirmepc = ""
                }
                function onWritingComplete() { encodepopup.written(1) }
                function onStockUpdated() { encodepopup.written(3) }
            }

            Button {
                enabled: !removal.removed
                objectName: "encodeclose"
                text: "Close"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                onClicked: encodepopup.visible = false
            }

            Flickable {
                anchors.fill: parent
                anchors.topMargin: 50
                anchors.bottomMargin: 10
                contentHeight: encodecol.height
                contentWidth: width
                clip: true

                Column {
                    id: encodecol
                    spacing: 15
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(0, (parent.height - height) / 2)

                    Row {
                        objectName: "successrow"
                        spacing: 10
                        visible: encodepopup.encodestate === 1
                        Rectangle {
                            width: 30; height: 30; radius: 15; color: "green"
                            Text { anchors.centerIn: parent; text: "\u2714"; color: "white"; font.pixelSize: 24 }
                        }
                        Text { text: "Tag Successfully Encoded!"; font.pixelSize: 24 }
                    }
                    Item { width: 20; height: 20; visible: encodepopup.encodestate === 1 }
                    Text { text: "Product to encode onto tag:" }
                    ElementProductTagBox { product: productmodel }
                    CheckBox {
                        id: increasestock
                        objectName: "increasestock"
                        text: "Increase location stock level on successful write"
                        checked: reader.increasestockonwrite
                        onCheckedChanged: {
                            if (checked !== reader.increasestockonwrite)
                                reader.increasestockonwrite = checked
                        }
                    }
                    Row {
                        objectName: "stockrow"
                        spacing: 10
                        visible: encodepopup.encodestate === 3
                        Rectangle {
                            width: 30; height: 30; radius: 15; color: "green"
                            Text { anchors.centerIn: parent; text: "\u2714"; color: "white"; font.pixelSize: 24 }
                        }
                        Text { text: "Tagged Product Added To Current Location's Stock!"; font.pixelSize: 24 }
                    }
                    Row {
                        objectName: "errorrow"
                        spacing: 10
                        visible: encodepopup.encodestate === 2
                        Rectangle {
                            width: 30; height: 30; radius: 15; color: "red"
                            Text { anchors.centerIn: parent; text: "\u2718"; color: "white"; font.pixelSize: 24 }
                        }
                        Text { text: "An error occured, unable to write the tag"; font.pixelSize: 24 }
                    }
                    Text {
                        text: "The tag is already assocated with the following product:"
                        visible: clashingproduct.product_id !== 0
                    }
                    ElementProductTagBox {
                        objectName: "clashbox"
                        product: clashingproduct
                        visible: clashingproduct.product_id !== 0
                        ProductModel {
                            id: clashingproduct
                            objectName: "clashingproduct"
                        }
                    }
                    Row {
                        objectName: "decreaserow"
                        spacing: 10
                        visible: clashingproduct.product_id !== 0 && locquan.products !== 0
                        CheckBox {
                            id: decreasestock
                            objectName: "decreasestock"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Decrease location stock level on successful write"
                            checked: reader.decreasestockonwrite
                            onCheckedChanged: {
                                if (checked !== reader.decreasestockonwrite)
                                    reader.decreasestockonwrite = checked
                            }
                        }
                        Button {
                            enabled: !removal.removed
                            objectName: "showlocations"
                            text: "Show Locations"
                            onClicked: confirmremove.showremovals = true
                        }
                    }
                    Text {
                        id: statustext
                        objectName: "statustext"
                        text: "Press the \"Start\" button to begin encoding process"
                    }
                    BusyIndicator {
                        id: waitimage
                        objectName: "waitimage"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: false
                    }
                    Row {
                        spacing: 10
                        anchors.horizontalCenter: parent.horizontalCenter
                        Button {
                            enabled: !removal.removed
                            id: startbutton
                            objectName: "startbutton"
                            text: "Start"
                            style: ElementButtonStyle {}
                            onClicked: {
                                statustext.text = "Finding Nearest Tag"
                                waitimage.visible = true
                                encodepopup.encodestate = 0
                                reader.write(productmodel.product_id)
                            }
                        }
                        Button {
                            enabled: !removal.removed
                            id: confirmbutton
                            objectName: "confirmbutton"
                            text: "Confirm"
                            visible: false
                            style: ElementButtonStyle {}
                            onClicked: {
                                if (encodepopup.confirmepc === "") {
                                    visible = false
                                    return
                                }
                                statustext.text = "Rewriting Tag"
                                waitimage.visible = true
                                confirmbutton.visible = false
                                reader.rewriteTag(encodepopup.confirmepc, productmodel.product_id)
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- the stock counts that hold the tag to overwrite ----
    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        property bool showremovals: false

        z: 100
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: locquan.products !== 0 && showremovals

        MouseArea { anchors.fill: parent }

        Rectangle {
            id: removecol
            anchors.fill: parent
            anchors.margins: 40
            color: "white"
            border.width: 1
            border.color: "grey"

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                Text {
                    Layout.maximumWidth: removecol.width - 80
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    text: "These tagged products currently belong to the following locations stock counts:"
                }
                Item { width: 10; height: 10 }
                TableView {
                    id: removetable
                    objectName: "removetable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: locquan
                    sortIndicatorVisible: true
                    section.property: "location"
                    section.criteria: ViewSection.FullString
                    section.delegate: QQC2.ItemDelegate {
                        width: removetable.width
                        background: Rectangle { color: Style.primaryColor }
                        contentItem: Text {
                            text: section
                            visible: text !== ""
                            font.bold: true
                            color: Style.primaryTextColor
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                    rowDelegate: Rectangle {
                        height: 50
                        Behavior on height { NumberAnimation {} }
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    onColumnCountChanged: TableSort.showModelOrder(removetable, locquan)
                    onSortIndicatorColumnChanged: TableSort.sortByArrow(removetable, locquan)
                    onSortIndicatorOrderChanged: TableSort.sortByArrow(removetable, locquan)
                    TableViewColumn {
                        role: "quantity"
                        title: "Total"
                        width: 50
                        delegate: Text {
                            anchors.fill: parent
                            anchors.margins: 10
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            renderType: Text.NativeRendering
                            text: styleData.value === undefined ? "" : styleData.value
                        }
                    }
                    ElementImageColumn { role: "image" }
                    TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                    TableViewColumn { role: "title"; title: "Title"; width: 100 }
                    TableViewColumn { role: "category"; title: "Category"; width: 200 }
                    TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                    TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                    TableViewColumn { role: "price"; title: "Price"; width: 100 }
                    TableViewColumn { role: "created"; title: "Created"; width: 100 }
                    TableViewColumn { role: "createdby"; title: "Created By"; width: 100 }
                    TableViewColumn { role: "modified"; title: "Last Modified"; width: 100 }
                    TableViewColumn { role: "modifiedby"; title: "Last Modified By"; width: 100 }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    Button {
                        enabled: !removal.removed
                        objectName: "removeclose"
                        text: "Close"
                        onClicked: confirmremove.showremovals = false
                    }
                }
            }
        }
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        anchors.fill: parent
        visible: false
        question: "Are you sure you wish to delete this product?"
        onCancelled: confirmdelete.visible = false
        onConfirmed: {
            if (!productmodel.canwrite) {
                confirmdelete.visible = false
                return
            }
            productmodel.setLoading("Deleting")
            productmodel.trash()
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        anchors.fill: parent
    }
}
