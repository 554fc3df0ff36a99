import QtQuick 2.4
import QtQuick.Controls 1.4
import com.merovant.ravel 1.0
import "."
import "TableSort.js" as TableSort

// A product search row over a sortable table of the live products;
// activating a row signals its product id.
Item {
    id: root
    property alias searchbox: searchbox
    property alias table: pagetable
    property alias productsmodel: productsmodel
    property bool showModified: false
    signal productActivated(int product_id)

    function performSearch() {
        productsmodel.performSearch(productsmodel.search)
    }

    ProductsModel {
        id: productsmodel
    }

    Column {
        anchors.fill: parent

        Item {
            id: firstRow
            objectName: "firstRow"
            width: parent.width
            height: searchrow.height + 10
            Row {
                id: searchrow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                TextField {
                    id: searchbox
                    objectName: "prodsearchbox"
                    width: searchrow.width - searchbutton.width - clearbutton.width - scanbutton.width - 3 * searchrow.spacing
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.search = text
                    onEditingFinished: root.performSearch()
                }
                Button {
                    id: searchbutton
                    objectName: "searchbutton"
                    text: "Search"
                    onClicked: root.performSearch()
                }
                Button {
                    id: clearbutton
                    objectName: "clearbutton"
                    text: "Clear"
                    onClicked: {
                        searchbox.text = ""
                        productsmodel.performSearch("")
                    }
                }
                Button {
                    id: scanbutton
                    objectName: "scanbutton"
                    text: "Scan"
                    onClicked: {
                        searchbox.text = ""
                        reader.scan()
                    }
                }
            }
        }

        TableView {
            id: pagetable
            objectName: "producttable"
            width: parent.width
            height: parent.height - firstRow.height
            model: productsmodel
            sortIndicatorVisible: true
            rowDelegate: Rectangle {
                height: 50
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
            }
            onColumnCountChanged: TableSort.showModelOrder(pagetable, productsmodel)
            onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, productsmodel)
            onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, productsmodel)
            onActivated: {
                if (currentRow < 0)
                    return
                root.productActivated(productsmodel.get(currentRow).product_id)
            }

            ElementImageColumn { role: "imagesmall" }
            TableViewColumn { title: "GTIN"; role: "gtin"; width: 100 }
            TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
            TableViewColumn { title: "Title"; role: "title"; width: 100 }
            TableViewColumn { title: "Category"; role: "category"; width: 200 }
            TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
            TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
            TableViewColumn { title: "Part No."; role: "manufacturer_partno"; width: 100 }
            TableViewColumn { title: "Primary Colour"; role: "colour1"; width: 100 }
            TableViewColumn { title: "Secondary Colour"; role: "colour2"; width: 100 }
            TableViewColumn { title: "Price"; role: "price"; width: 100 }
            TableViewColumn { title: "Created"; role: "created"; width: 100 }
            TableViewColumn { title: "Last Modified"; role: "modified"; width: 100; visible: root.showModified }
        }
    }
}
