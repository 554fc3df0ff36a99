import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Fills an ordered product list: activate a product to add it, activate a
// chosen row to remove it.
Item {
    id: root
    property var model: null
    width: 500
    height: 500

    ProductsModel { id: productsmodel }

    RowLayout {
        anchors.fill: parent
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            TextField {
                objectName: "productsearch"
                Layout.fillWidth: true
                placeholderText: "Find Product..."
                onEditingFinished: productsmodel.performSearch(text)
            }
            TableView {
                objectName: "productchoices"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: productsmodel
                onActivated: if (root.model) root.model.addProduct(Number(productsmodel.get(row).product_id))
                TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
                TableViewColumn { title: "Title"; role: "title"; width: 200 }
            }
        }
        TableView {
            objectName: "productchosen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            model: root.model
            onActivated: if (root.model) root.model.removeRow(row)
            TableViewColumn { title: "Chosen"; role: "title"; width: 200 }
        }
    }
}
