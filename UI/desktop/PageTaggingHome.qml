import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Product finder at the start of tagging: search the catalogue and open a
// product's details.
ColumnLayout {
    id: root
    property string pagetitle: "Tagging"

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    spacing: 0

    function openRow(row) {
        if (row < 0 || row >= producttable.rowCount)
            return
        var product = productsmodel.get(row)
        if (!product || product.product_id === undefined)
            return
        stackView.push({ item: Qt.resolvedUrl("PageProductsDetails.qml"),
                         properties: { product_id: Number(product.product_id) } })
    }

    ProductsModel {
        id: productsmodel
    }

    // 1: breadcrumb bar
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: headerrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: headerrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: root.pagetitle; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                visible: typeof stackView !== "undefined" && stackView.depth > 1
                onClicked: stackView.cleanPop()
            }
        }
    }

    // 2: search row
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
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
                onClicked: searchbox.text = ""
            }
        }
    }

    // 3: product table
    TableView {
        id: producttable
        objectName: "producttable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: productsmodel

        rowDelegate: Rectangle {
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }

        onActivated: root.openRow(row)

        ElementImageColumn {
            role: "image"
        }
        TableViewColumn { role: "title"; title: "Title"; width: 100 }
        TableViewColumn { role: "category"; title: "Category"; width: 200 }
        TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
        TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
        TableViewColumn { role: "price"; title: "Price"; width: 100 }
    }
}
