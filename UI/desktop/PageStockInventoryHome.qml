import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

ColumnLayout {
    id: root
    property string pagetitle: "Stock Check"
    readonly property bool canwrite: appsettings.secureAccess("permissions/stockchecks", "write")

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    function refresh() {
        stockinventoriesmodel.search(searchbox.text)
    }

    function openRow(row) {
        if (row < 0)
            return
        reader.reset()
        var id = stockinventoriesmodel.getStockInventoryID(row)
        if (id === 0)
            return
        stackView.push({ item: Qt.resolvedUrl("PageStockInventoryDetails.qml"),
                         properties: { objectName: "PageStockInventoryDetails", stockinventory_id: id } })
    }

    StockInventoriesModel {
        id: stockinventoriesmodel
        objectName: "stockinventoriesmodel"
        location_id: appsettings.location_id
    }

    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
        Layout.preferredHeight: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Stock Check (" + appsettings.location_title + ")"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "newscanbutton"
                text: qsTr("New Scan")
                enabled: root.canwrite
                onClicked: {
                    // creating a check is a write
                    if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
                        console.log("New Scan refused: no write access to stock checks")
                        return
                    }
                    stackView.push({ item: Qt.resolvedUrl("ElementCreateStockConnectionPage.qml"),
                                     properties: { objectName: "ElementCreateStockConnectionPage" } })
                }
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.fill: parent
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: qsTr("Find Report...")
                onTextChanged: stockinventoriesmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: qsTr("Clear")
                onClicked: searchbox.text = ""
            }
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: stockinventoriesmodel
        sortIndicatorVisible: false

        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }

        TableViewColumn { role: "created"; title: "Performed"; width: pagetable.viewport.width * 0.3 }
        TableViewColumn { role: "type"; title: "Type"; width: pagetable.viewport.width * 0.4 }
        TableViewColumn { role: "statuslabel"; title: "Status"; width: pagetable.viewport.width * 0.3 }

        onActivated: root.openRow(row)
    }
}
