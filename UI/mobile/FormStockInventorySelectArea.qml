import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Starts a new stock check of the whole store or of one planogram area and
// opens the scan form of the current mode.
Rectangle {
    id: root

    property string pagetitle: "New Stock Check"
    property alias location_id: stockinventorymodel.location_id

    width: approot.width
    height: approot.height

    function refresh() {}

    function create(area_id) {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = qsTr("You do not have permission to create stock checks.")
            return
        }
        loading.message = "Saving"
        stockinventorymodel.location_id = appsettings.location_id
        stockinventorymodel.area_id = area_id
        stockinventorymodel.status_id = 1
        stockinventorymodel.asyncSave()
    }

    StockInventoryTableModel {
        id: stockinventorymodel
        objectName: "stockinventorymodel"
        stockinventory_id: 0

        onSaveSuccessful: {
            loading.message = ""
            console.log("load page FormStockInventoryPerformScan: " + stockinventorymodel.stockinventory_id)
            console.log("location_id: " + stockinventorymodel.location_id)
            var form = appsettings.warehousemode ? "FormWarehouseModePerformScan" : "FormStockInventoryPerformScan"
            stackView.push({ item: Qt.resolvedUrl(form + ".qml"),
                             properties: { objectName: form, stockinventory_id: stockinventorymodel.stockinventory_id },
                             replace: true })
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = qsTr("The stock check could not be created on this device.")
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 60
        spacing: 10
        Button {
            objectName: "wholestorebutton"
            width: parent.width
            text: "Complete Store Inventory Count"
            onClicked: root.create(0)
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: appstyle.textfieldheight
            spacing: 20
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: root.width * 0.3 * (1 - 60 / root.width); height: 2; color: "black" }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "OR" }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: root.width * 0.3 * (1 - 60 / root.width); height: 2; color: "black" }
        }
        ElementAreaPicker {
            id: picker
            objectName: "areapicker"
            width: parent.width
            location_id: stockinventorymodel.location_id
            onArea_idChanged: stockinventorymodel.area_id = area_id
        }
        Button {
            objectName: "areabutton"
            width: parent.width
            contentItem: Text {
                text: "Scan Planogram Area <br />For Replenishment"
                textFormat: Text.RichText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                if (stockinventorymodel.area_id === 0) {
                    alert.message = "You must select an area to use this option!"
                    return
                }
                root.create(stockinventorymodel.area_id)
            }
        }
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }
}
