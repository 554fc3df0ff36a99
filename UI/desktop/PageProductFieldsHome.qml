import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The custom product fields: find one, open its details or make a new one.
ColumnLayout {
    id: root
    property string pagetitle: "Custom Product Fields"
    readonly property bool canwrite: appsettings.secureAccess("permissions/products", "write")

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    function refresh() {
        productfieldsmodel.refresh()
    }

    function openRow(row) {
        if (row < 0 || row >= pagetable.rowCount)
            return
        var field = productfieldsmodel.get(row)
        stackView.push({ item: Qt.resolvedUrl("PageProductFieldsDetails.qml"),
                         properties: { objectName: "PageProductFieldsDetails",
                                       productfield_id: Number(field.productfield_id) } })
    }

    function createField() {
        // creating a field is a write
        if (!appsettings.secureAccess("permissions/products", "write")) {
            console.log("Create New Field refused: no write access to products")
            return
        }
        stackView.push({ item: Qt.resolvedUrl("FormProductField.qml"),
                         properties: { objectName: "FormProductField", productfield_id: 0 } })
    }

    // 1: breadcrumb bar
    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
        Layout.preferredHeight: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Products"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Custom Product Fields"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "createfieldbutton"
                text: "Create New Field"
                visible: root.canwrite
                onClicked: root.createField()
            }
            Button {
                objectName: "backbutton"
                text: "Back"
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
                placeholderText: "Find Custom Field..."
                onTextChanged: productfieldsmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: "Clear"
                onClicked: searchbox.text = ""
            }
        }
    }

    // 3: the fields
    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: ProductCustomFieldsModel {
            id: productfieldsmodel
            objectName: "productfieldsmodel"
        }

        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }

        TableViewColumn { role: "title"; title: "Title"; width: root.width * 0.8 }
        TableViewColumn { role: "type"; title: "Type"; width: root.width * 0.1 }

        onActivated: root.openRow(row)
    }

}
