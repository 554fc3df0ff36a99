import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "PagePush.js" as PagePush

// The product catalogue: a sortable table of every live product, narrowed
// by search words, by the tags the readers report or by a product filter.
ColumnLayout {
    id: root

    property string pagetitle: "Products"
    property bool showFilterBar: false
    // New products and copies need the right to write products.
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write", 0)

    function refresh() {
        productsmodel.refresh()
    }

    function rowsShownText(filtered, total) {
        if (filtered === total)
            return "Showing " + total + " rows"
        return "Showing " + filtered + " of " + total + " rows"
    }

    function exportName(day) {
        return "ProductList_" + Qt.formatDate(day, "yy-MM-dd") + ".csv"
    }

    // A page that fails to load is logged and its error shown here.
    function pushPage(file, title, properties) {
        var error = PagePush.push(stackView, Qt.resolvedUrl(file), title, properties)
        if (error !== "")
            pushalert.message = error
    }

    function selectedProductId() {
        if (pagetable.currentRow < 0)
            return 0
        var row = productsmodel.get(pagetable.currentRow)
        return row ? row.product_id : 0
    }

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }

    ProductFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            productsmodel.filtermap = productfiltermodel.filtermap
        }
    }

    Connections {
        target: reader
        function onEpcsChanged() { productsmodel.searchEpcs(reader.epcs) }
    }

    Component {
        id: columnComponent
        TableViewColumn { width: 100 }
    }
    Component {
        id: imageComponent
        ElementImageColumn { role: "imagesmall" }
    }

    Rectangle {
        id: upperbar
        Layout.fillWidth: true
        Layout.preferredHeight: upperrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: upperrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Products & Tagging"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "exportbutton"
                text: "Export"
                onClicked: appsettings.saveAsCSV(productsmodel, root.exportName(new Date()))
            }
            Button {
                objectName: "customfieldsbutton"
                text: "Modify Custom Fields"
                onClicked: stackView.push({ item: Qt.resolvedUrl("PageProductFieldsHome.qml") })
            }
            Button {
                objectName: "batchprintbutton"
                text: "Batch Print"
                onClicked: {
                    if (typeof printer !== "undefined" && printer && printer.queuedproducts)
                        printer.queuedproducts.clearQuantities()
                    root.pushPage("PageBatchPrint.qml", "Batch Print")
                }
            }
            Button {
                objectName: "copybutton"
                text: "Make A Copy"
                visible: pagetable.currentRow !== -1 && root.canwrite
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormProduct.qml"),
                                            properties: { duplicateproduct: root.selectedProductId() } })
            }
            Button {
                objectName: "newbutton"
                text: "New Product"
                visible: root.canwrite
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormProduct.qml"), properties: { product_id: 0 } })
            }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Column {
        Layout.fillWidth: true
        spacing: 0
        Item {
            width: parent.width
            height: firstRow.implicitHeight + 10
            RowLayout {
                id: firstRow
                anchors.fill: parent
                anchors.margins: 10
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                TextField {
                    id: searchbox
                    objectName: "searchbox"
                    Layout.fillWidth: true
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.search = text
                    onEditingFinished: productsmodel.performSearch(productsmodel.search)
                }
                Button {
                    objectName: "searchbutton"
                    text: "Search"
                    onClicked: productsmodel.performSearch(productsmodel.search)
                }
                Button {
                    objectName: "clearbutton"
                    text: "Clear"
                    onClicked: {
                        reader.reset()
                        searchbox.text = ""
                        productsmodel.performSearch("")
                    }
                }
                Button {
                    objectName: "scanbutton"
                    text: "Scan"
                    onClicked: {
                        searchbox.text = ""
                        reader.scan()
                    }
                }
                Button {
                    objectName: "filterbutton"
                    text: "Show Filter Options"
                    onClicked: filterpopup.visible = true
                }
                Item { width: 30 }
                Text {
                    objectName: "rowsshown"
                    text: root.rowsShownText(productsmodel.filteredrows, productsmodel.totalrows)
                }
            }
        }
    }

    // Why a page did not open.
    Text {
        id: pushalert
        objectName: "pushalert"
        property string message: ""
        Layout.fillWidth: true
        Layout.margins: 10
        visible: message !== ""
        text: message
        color: "red"
        wrapMode: Text.WordWrap
        font.pixelSize: appstyle.fontpixelsize
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: productsmodel
        sortIndicatorVisible: true
        // the list starts newest first
        sortIndicatorOrder: Qt.DescendingOrder
        rowDelegate: Rectangle {
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }
        onSortIndicatorColumnChanged: {
            console.log("sortIndicatorColumn now: " + sortIndicatorColumn)
            var column = getColumn(sortIndicatorColumn)
            console.log("sortIndicatorColumn role: " + (column ? column.role : ""))
            if (column)
                productsmodel.sortRole = column.role
        }
        onSortIndicatorOrderChanged: {
            console.log("sortIndicatorOrder now: " + sortIndicatorOrder)
            productsmodel.sortOrder = sortIndicatorOrder
        }
        onActivated: {
            if (currentRow < 0)
                return
            stackView.push({ item: Qt.resolvedUrl("PageProductsDetails.qml"),
                             properties: { product_id: root.selectedProductId() } })
        }
        Component.onCompleted: {
            var roles = productsmodel.roleList
            for (var i = 0; i < roles.length; ++i) {
                var entry = roles[i]
                if (!appsettings.productlistsettings.value(entry.field))
                    continue
                var component = entry.field === "imagesmall" ? imageComponent : columnComponent
                var column = component.createObject(pagetable, { role: entry.field, title: entry.title })
                pagetable.addColumn(column)
            }
        }
    }

    // The filter panel over the page.
    Item {
        Layout.preferredWidth: 0
        Layout.preferredHeight: 0
        Rectangle {
            id: filterpopup
            objectName: "filterpopup"
            property bool wanted: false
            onVisibleChanged: if (visible) wanted = true
            x: -parent.x
            y: -parent.y
            z: 10
            width: root.width
            height: root.height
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
                        text: "Close"
                        onClicked: filterpopup.visible = false
                    }
                    ScrollView {
                        id: filterscroll
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // made when the popup first shows, not with the page
                        Loader {
                            active: filterpopup.wanted
                            sourceComponent: Component {
                                ElementProductFilter {
                                    objectName: "productfilter"
                                    width: filterscroll.width - 30
                                    model: productfiltermodel
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
