import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// Overlay of the product form that lists the price groups and creates or
// edits one: its title and currency.
Rectangle {
    id: root
    property int productpricegroup_id: 0
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")

    anchors.fill: parent
    color: Qt.rgba(1, 1, 1, 0.8)
    visible: false
    state: "LISTOPTIONS"

    onVisibleChanged: {
        state = "LISTOPTIONS"
        formanimation.restart()
    }

    function showAlert(message) {
        if (typeof alert !== "undefined" && alert)
            alert.message = message
        else
            console.log("ElementProductPriceGroupsEdit: " + message)
    }

    function mayWrite() {
        if (appsettings.secureAccess("permissions/products", "write"))
            return true
        showAlert("You do not have permission to change price groups")
        return false
    }

    function createNew() {
        if (!mayWrite())
            return
        state = "EDITOPTION"
        productpricegroup_id = 0
    }

    function openRow(row) {
        if (row < 0 || row >= grouptable.rowCount)
            return
        state = "EDITOPTION"
        productpricegroup_id = Number(valuesmodel.get(row).productpricegroup_id)
    }

    function save() {
        if (!mayWrite())
            return
        // the group keeps the currency the box shows, never an empty code
        var shown = currencybox.currentIndex >= 0 ? currencies.get(currencybox.currentIndex).code : ""
        if (shown !== "" && valuemodel.currency_code !== shown)
            valuemodel.currency_code = shown
        loading.message = "Saving"
        valuemodel.save()
    }

    // Puts the box on a loaded group's currency; a code the box does not
    // offer is added to it, so that saving never changes it.
    function showCurrency(code) {
        if (code === "")
            return
        for (var i = 0; i < currencies.count; ++i) {
            if (currencies.get(i).code === code) {
                currencybox.currentIndex = i
                return
            }
        }
        currencies.append({ code: code })
        currencybox.currentIndex = currencies.count - 1
    }

    ListModel {
        id: currencies
        ListElement { code: "EUR" }
        ListElement { code: "GBP" }
        ListElement { code: "USD" }
    }

    ProductPriceGroupModel {
        id: valuemodel
        objectName: "valuemodel"
        autoload: true
        productpricegroup_id: root.productpricegroup_id

        onCurrency_codeChanged: root.showCurrency(currency_code)
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            valuesmodel.refresh()
            // the panel follows the saved group: "Create New" then starts afresh
            root.productpricegroup_id = valuemodel.productpricegroup_id
            root.state = "LISTOPTIONS"
        }
        onSaveFailed: {
            loading.message = ""
            root.showAlert(message)
        }
    }

    ProductPriceGroupsModel {
        id: valuesmodel
        objectName: "valuesmodel"
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
    }

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: formborder
        objectName: "formborder"
        anchors.fill: parent
        anchors.margins: 20
        color: "white"
        border.width: 1
        border.color: "darkgrey"

        ParallelAnimation {
            id: formanimation
            NumberAnimation { target: formborder; property: "scale"; from: 0.5; to: 1 }
            NumberAnimation { target: formborder; property: "opacity"; from: 0; to: 1 }
        }

        Item {
            anchors.fill: parent
            anchors.margins: 1
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10

                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button {
                        objectName: "createnewbutton"
                        text: "Create New"
                        visible: root.state === "LISTOPTIONS" && root.canwrite
                        onClicked: root.createNew()
                    }
                    Button {
                        objectName: "backbutton"
                        text: "Back"
                        visible: root.state === "EDITOPTION"
                        onClicked: root.state = "LISTOPTIONS"
                    }
                    Button {
                        objectName: "savebutton"
                        text: "Save"
                        visible: root.state === "EDITOPTION" && root.canwrite
                        onClicked: root.save()
                    }
                    Button {
                        objectName: "closebutton"
                        text: "Close"
                        onClicked: root.visible = false
                    }
                }

                TableView {
                    id: grouptable
                    objectName: "grouptable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.state === "LISTOPTIONS"
                    model: valuesmodel

                    rowDelegate: Rectangle {
                        height: 30
                        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
                    }

                    TableViewColumn { role: "title"; title: "Title"; width: grouptable.viewport.width * 0.7 }
                    TableViewColumn { role: "currency_code"; title: "Currency"; width: grouptable.viewport.width * 0.3 }

                    onActivated: root.openRow(row)
                }

                ColumnLayout {
                    objectName: "editview"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.state === "EDITOPTION"

                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        Text { text: "Value:" }
                        TextField {
                            objectName: "titlefield"
                            Layout.fillWidth: true
                            Layout.margins: appstyle.padl
                            text: valuemodel.title
                            onTextChanged: valuemodel.title = text
                        }
                        Text { text: "Currency:" }
                        ComboBox {
                            id: currencybox
                            objectName: "currencybox"
                            Layout.fillWidth: true
                            Layout.margins: appstyle.padl
                            model: currencies
                            textRole: "code"
                            onCurrentIndexChanged: {
                                if (currentIndex < 0 || currentIndex >= currencies.count)
                                    return
                                var code = currencies.get(currentIndex).code
                                if (code !== valuemodel.currency_code)
                                    valuemodel.currency_code = code
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30
                        radius: 5
                        color: "#fcf8e3"
                        border.width: 1
                        border.color: "#faebcc"
                        Text {
                            anchors.fill: parent
                            color: "#8a6d3b"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            text: "Changing this value will effect the following products, if you only want to change the value for a single product create a new value and associate that to the product"
                        }
                    }

                    TableView {
                        id: pagetable
                        objectName: "producttable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: productsmodel
                        sortIndicatorVisible: true

                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }

                        ElementImageColumn {}
                        TableViewColumn { role: "gtin"; title: "GTIN"; width: 100 }
                        TableViewColumn { role: "sku"; title: "SKU"; width: 100 }
                        TableViewColumn { role: "title"; title: "Title"; width: 100 }
                        TableViewColumn { role: "category"; title: "Category"; width: 200 }
                        TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
                        TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
                        TableViewColumn { role: "manufacturer_partno"; title: "Part No."; width: 100 }
                        TableViewColumn { role: "colour1"; title: "Primary Colour"; width: 100 }
                        TableViewColumn { role: "colour2"; title: "Secondary Colour"; width: 100 }
                        TableViewColumn { role: "price"; title: "Price"; width: 100 }
                        TableViewColumn { role: "created"; title: "Created"; width: 100 }
                        TableViewColumn { role: "modified"; title: "Last Modified"; width: 100 }

                        onColumnCountChanged: TableSort.showModelOrder(pagetable, productsmodel)
                        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, productsmodel)
                        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, productsmodel)
                        onActivated: {
                            if (row < 0 || row >= rowCount)
                                return
                            var product = productsmodel.get(row)
                            stackView.push({ item: Qt.resolvedUrl("PageProductsDetails.qml"),
                                             properties: { objectName: "PageProductsDetails",
                                                           product_id: Number(product.product_id) } })
                        }
                    }
                }
            }
        }
    }
}
