import QtQuick 2.4
import QtQuick.Controls 1.4
import "."
import "TableSort.js" as TableSort

// The products that a campaign's filter selects; sorting asks the model.
TableView {
    id: producttable
    sortIndicatorVisible: true
    onColumnCountChanged: TableSort.showModelOrder(producttable, producttable.model)
    onModelChanged: TableSort.showModelOrder(producttable, producttable.model)
    onSortIndicatorColumnChanged: TableSort.sortByArrow(producttable, producttable.model)
    onSortIndicatorOrderChanged: TableSort.sortByArrow(producttable, producttable.model)
    rowDelegate: Rectangle {
        height: 50
        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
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
    TableViewColumn { title: "Last Modified"; role: "modified"; width: 100 }
}
