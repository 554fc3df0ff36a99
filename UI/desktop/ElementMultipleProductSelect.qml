import QtQuick 2.4
import QtQuick.Controls 1.4
import "."

// Puts together an ordered list of products: the live products on the
// left, the chosen ones (the user's `model`) on the right.
Item {
    id: root
    width: 500
    height: 500

    property var model

    ProductSearchPanel {
        id: left
        objectName: "productpicker"
        anchors.left: parent.left
        anchors.top: parent.top
        width: root.width / 2 - 5
        height: root.height
        showModified: true
        table.objectName: "pagetable"
        onProductActivated: {
            if (root.model)
                root.model.addProduct(product_id)
        }
    }

    Column {
        anchors.right: parent.right
        anchors.top: parent.top
        width: root.width / 2 - 5
        height: root.height

        Item {
            id: heading
            width: parent.width
            height: headingtext.height + 10
            Text {
                id: headingtext
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "Selected Products"
            }
        }

        TableView {
            id: pagetable2
            objectName: "pagetable2"
            width: parent.width
            height: parent.height - heading.height
            model: root.model
            rowDelegate: Rectangle {
                height: 50
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                Behavior on height { NumberAnimation {} }
            }
            onActivated: {
                console.log("TableView Remove Activated Row: " + currentRow)
                if (root.model)
                    root.model.removeRow(currentRow)
            }
            ElementImageColumn { role: "image" }
            TableViewColumn { title: "Title"; role: "title"; width: 100 }
            TableViewColumn { title: "Category"; role: "category"; width: 200 }
            TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
            TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
            TableViewColumn { title: "Price"; role: "price"; width: 100 }
        }
    }
}
