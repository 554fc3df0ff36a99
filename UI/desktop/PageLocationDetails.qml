import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "FileNames.js" as FileNames
import "TableSort.js" as TableSort

// One location: its details, current stock, stock history and breakdowns.
LocationModel {
    id: locationmodel
    property string pagetitle: title
    // set for the stock summaries, whose page has no history
    property bool showhistory: true
    property string crumb: "Locations"
    readonly property alias quantities: locationquantities

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {
        if (!showhistory) {
            load(location_id)
            locationquantities.load(quantity_id)
            return
        }
        console.log("Refreshing PageLocationDetails start")
        load(location_id)
        console.log("Refreshing PageLocationDetails location reloaded")
        locationquantities.load(quantity_id)
        console.log("Refreshing PageLocationDetails stock reloaded")
        locationhistory.reset()
        console.log("Refreshing PageLocationDetails history reloaded")
    }

    // "Download Stock CSV": the title and the long date of the page's creation,
    // spaces as underscores, no commas.
    function stockFileName() {
        var name = FileNames.safeFileText(title) + "_Stock_" + downloadbutton.currentDate.toLocaleDateString() + ".csv"
        while (name.indexOf(" ") >= 0)
            name = name.replace(" ", "_")
        while (name.indexOf(",") >= 0)
            name = name.replace(",", "")
        return name
    }

    // "Export": the title and the date of the click.
    function exportFileName() {
        return "CurrentStock_" + FileNames.safeFileText(title) + "_" + Qt.formatDateTime(new Date(), "yy-MM-dd") + ".csv"
    }

    function stockTotalText() {
        if (locationquantities.totalfilteredquantity !== locationquantities.totalquantity)
            return locationquantities.totalfilteredquantity + " of " + locationquantities.totalquantity
        return String(locationquantities.totalquantity)
    }

    Component.onCompleted: {
        if (!showhistory)
            Qt.callLater(function() { tabs.removeTab(3); tabs.removeTab(2) })
    }

    function pushPage(file, properties) {
        stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
    }

    ProductQuantityTableModel {
        id: locationquantities
        objectName: "locationquantities"
        quantity_id: locationmodel.quantity_id
        onQuantity_idChanged: load(quantity_id)
    }

    ProductFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            locationquantities.filtermap = filtermap
        }
    }

    LocationHistoryModel {
        id: locationhistory
        objectName: "locationhistory"
        location_id: locationmodel.showhistory ? locationmodel.location_id : 0
    }

    LocationHistoryProductsModel {
        id: locationhistoryproducts
        objectName: "locationhistoryproducts"
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: locationmodel.crumb; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "locationtitle"; text: locationmodel.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                id: downloadbutton
                objectName: "downloadbutton"
                property date currentDate: new Date()
                property string dateString: ""
                text: qsTr("Download Stock CSV")
                onClicked: {
                    dateString = locationmodel.stockFileName()
                    appsettings.saveAsCSV(locationquantities, dateString)
                }
            }
            Button {
                objectName: "editdetailsbutton"
                text: qsTr("Edit Location Details")
                onClicked: locationmodel.pushPage("FormLocation.qml", { location_id: locationmodel.location_id,
                                                                         objectName: "FormLocation" })
            }
            Button {
                objectName: "editstockbutton"
                text: qsTr("Edit Location Stock")
                visible: locationmodel.showhistory
                onClicked: locationmodel.pushPage("FormLocationStock.qml", { location_id: locationmodel.location_id,
                                                                              objectName: "FormLocationStock" })
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    TabView {
        id: tabs
        objectName: "tabs"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Tab {
            title: "Location Details"
            anchors.margins: 10
            Rectangle {
                color: "#f6f6f6"
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 10
                    contentHeight: detailscolumn.height
                    clip: true
                    Column {
                        id: detailscolumn
                        width: parent.width
                        readonly property bool isplace: locationmodel.location_id > 0
                        FieldContent { fieldname: "Title"; fieldvalue: locationmodel.title }
                        FieldContent { fieldname: "Address 1"; fieldvalue: locationmodel.address.address1; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "Address 2"; fieldvalue: locationmodel.address.address2; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "City"; fieldvalue: locationmodel.address.city; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "County"; fieldvalue: locationmodel.address.county; visible: detailscolumn.isplace }
                        FieldContent {
                            fieldname: "Country"
                            fieldvalue: locationmodel.address.countryModel ? locationmodel.address.countryModel.countryName : ""
                            visible: detailscolumn.isplace
                        }
                        FieldContent { fieldname: "Postcode"; fieldvalue: locationmodel.address.postcode; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "Contact Name"; fieldvalue: locationmodel.contactName; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "Contact Email"; fieldvalue: locationmodel.contactEmail; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "Contact Phone"; fieldvalue: locationmodel.contactPhone; visible: detailscolumn.isplace }
                        FieldContent { fieldname: "Current Stock Total"; fieldvalue: String(locationquantities.totalquantity) }
                    }
                }
            }
        }

        Tab {
            title: "Current Stock"
            anchors.margins: 10
            Item {
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 5
                    Column {
                        Layout.fillWidth: true
                        spacing: 0
                        FieldContent {
                            objectName: "stocktotal"
                            fieldname: "Current Stock Total"
                            fieldvalue: locationmodel.stockTotalText()
                        }
                        Repeater {
                            model: locationquantities.quantityvalue
                            FieldContent { fieldname: modelData.title; fieldvalue: modelData.value }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        TextField {
                            id: searchbox
                            objectName: "searchbox"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Find Product...")
                            onTextChanged: locationquantities.search = text
                        }
                        Button {
                            objectName: "clearbutton"
                            text: qsTr("Clear")
                            onClicked: {
                                searchbox.text = ""
                                locationquantities.search = ""
                            }
                        }
                        Button {
                            objectName: "exportbutton"
                            text: qsTr("Export")
                            onClicked: appsettings.saveAsCSV(locationquantities, locationmodel.exportFileName())
                        }
                        Button {
                            objectName: "filterbutton"
                            text: qsTr("Show Filter Options")
                            onClicked: filterpopup.visible = true
                        }
                    }
                    TableView {
                        id: pagetable
                        objectName: "pagetable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: locationquantities
                        sortIndicatorVisible: true

                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }

                        Component {
                            id: imagecolumn
                            ElementImageColumn {}
                        }
                        Component {
                            id: quantitycolumn
                            TableViewColumn {
                                width: 50
                                title: "Total"
                                delegate: Item {
                                    Text {
                                        anchors.fill: parent
                                        anchors.margins: 10
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        renderType: Text.NativeRendering
                                        textFormat: Text.PlainText
                                        text: styleData.value !== undefined ? String(styleData.value) : ""
                                    }
                                }
                            }
                        }
                        Component {
                            id: textcolumn
                            TableViewColumn { width: 100 }
                        }

                        Component.onCompleted: {
                            var list = locationquantities.roleList
                            for (var i = 0; i < list.length; ++i) {
                                var field = list[i].field
                                var c = field === "imagesmall" ? imagecolumn : (field === "quantity" ? quantitycolumn : textcolumn)
                                addColumn(c.createObject(pagetable, { role: field, title: list[i].title }))
                            }
                        }
                        onColumnCountChanged: TableSort.showModelOrder(pagetable, locationquantities)
                        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, locationquantities)
                        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, locationquantities)
                    }
                }

                Rectangle {
                    id: filterpopup
                    objectName: "filterpopup"
                    anchors.fill: parent
                    visible: false
                    color: Qt.rgba(1, 1, 1, 0.9)
                    MouseArea { anchors.fill: parent }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 20
                        color: "white"
                        border.width: 1
                        border.color: "lightgrey"
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            Button {
                                objectName: "filterclosebutton"
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: filterpopup.visible = false
                            }
                            ScrollView {
                                id: filterscroll
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Loader {
                                    width: filterscroll.width - 30
                                    readonly property var panel: Qt.createComponent("ElementProductFilter.qml")
                                    sourceComponent: panel.status === Component.Ready ? panel : null
                                    onLoaded: {
                                        item.model = productfiltermodel
                                        if (item.showagefilters !== undefined)
                                            item.showagefilters = true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Tab {
            title: "Stock History"
            anchors.margins: 10
            enabled: locationmodel.showhistory
            Item {
                TableView {
                    id: historytable
                    objectName: "historytable"
                    anchors.fill: parent
                    model: locationhistory
                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                    }
                    TableViewColumn { role: "created"; title: "Date"; width: 150 }
                    TableViewColumn { role: "cause"; title: "Action"; width: 100 }
                    TableViewColumn { role: "old_quantity"; title: "Old Stock Total"; width: 100 }
                    TableViewColumn { role: "new_quantity"; title: "New Stock Total"; width: 100 }
                    TableViewColumn { role: "variance"; title: "Variance"; width: 100 }
                    onActivated: {
                        locationhistoryproducts.locationhistory_id = locationhistory.getLocationHistoryID(currentRow)
                        historyproductdetails.visible = true
                    }
                }

                Rectangle {
                    id: historyproductdetails
                    objectName: "historyproductdetails"
                    anchors.fill: parent
                    visible: false
                    z: 10
                    color: Qt.rgba(0, 0, 0, 0.3)
                    MouseArea {
                        anchors.fill: parent
                        onClicked: historyproductdetails.visible = false
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 50
                        color: "white"
                        border.width: 1
                        border.color: "grey"
                        MouseArea { anchors.fill: parent }
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 5
                            RowLayout {
                                Layout.fillWidth: true
                                TextField {
                                    objectName: "historysearch"
                                    Layout.fillWidth: true
                                    placeholderText: qsTr("Find Product...")
                                    text: locationhistoryproducts.search
                                    onTextChanged: locationhistoryproducts.search = text
                                }
                                Button {
                                    text: qsTr("Clear")
                                    onClicked: locationhistoryproducts.search = ""
                                }
                                Button {
                                    objectName: "historyclosebutton"
                                    text: qsTr("Close")
                                    onClicked: historyproductdetails.visible = false
                                }
                            }
                            TableView {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                model: locationhistoryproducts
                                rowDelegate: Rectangle {
                                    height: 50
                                    color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                                }
                                TableViewColumn { role: "old_quantity"; title: "Old Stock Total"; width: 100 }
                                TableViewColumn { role: "new_quantity"; title: "New Stock Total"; width: 100 }
                                TableViewColumn { role: "variance"; title: "Variance"; width: 100 }
                                ElementImageColumn { role: "image"; title: "Image" }
                                TableViewColumn { role: "gtin"; title: "GTIN"; width: 100 }
                                TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                                TableViewColumn { role: "title"; title: "Title"; width: 100 }
                                TableViewColumn { role: "category"; title: "Category"; width: 200 }
                                TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                                TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                                TableViewColumn { role: "price"; title: "Price"; width: 100 }
                            }
                        }
                    }
                }
            }
        }

        Tab {
            title: "Stock Breakdown"
            anchors.margins: 10
            TabView {
                Tab {
                    title: "Category"
                    anchors.margins: 10
                    ElementStockBreakdown { location_id: locationmodel.location_id; field: "category" }
                }
                Tab {
                    title: "Brand"
                    anchors.margins: 10
                    ElementStockBreakdown { location_id: locationmodel.location_id; field: "brand" }
                }
                Tab {
                    title: "Manufacturer"
                    anchors.margins: 10
                    ElementStockBreakdown { location_id: locationmodel.location_id; field: "manufacturer" }
                }
                Tab {
                    title: "Age"
                    anchors.margins: 10
                    Item {
                        ElementStockBreakdown {
                            anchors.fill: parent
                            location_id: locationmodel.location_id
                            field: "age"
                        }
                        Text { text: "* age data only available for tagged products" }
                    }
                }
            }
        }
    }
}
