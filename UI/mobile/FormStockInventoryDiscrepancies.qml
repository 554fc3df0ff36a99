import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// The discrepancy report of one stock check: missing items are put down to
// reasons, then paused (saved) or confirmed into the stock.
Item {
    id: root

    property string pagetitle: "Discrepancies"
    property alias stockinventory_id: stockdiscrepancymodel.stockinventory_id

    width: approot.width
    height: approot.height

    function refresh() {}

    function save() {
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            confirm.visible = false
            alert.message = qsTr("You do not have permission to change stock checks.")
            return false
        }
        loading.message = "Saving"
        stockdiscrepancymodel.asyncSave()
        return true
    }

    StockDiscrepancyTableModel {
        id: stockdiscrepancymodel
        objectName: "stockdiscrepancymodel"
        showall: false

        onProcessingmessageChanged: {
            if (processingmessage !== "")
                loading.message = processingmessage
        }
        onSaveSuccessful: {
            loading.message = "Performing Sync"
            if (appsettings.multipartsync)
                appsettings.synccontroller.performOperation("updatediscrepancies", stockdiscrepancymodel.stockinventory_id)
            else
                appsettings.postMessage("sync")
            stackView.pop()
        }
        onSaveFailed: {
            loading.message = ""
            alert.message = message
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    TopArea {
        id: toparea
        anchors.top: parent.top
        width: parent.width
        height: grid.implicitHeight + 40
        Grid {
            id: grid
            anchors.fill: parent
            anchors.margins: 20
            columns: 2
            spacing: 10
            Button {
                objectName: "pausebutton"
                width: (grid.width - grid.spacing) / 2
                height: appstyle.rowheight
                text: "Pause"
                onClicked: root.save()
            }
            Button {
                objectName: "confirmbutton"
                width: (grid.width - grid.spacing) / 2
                height: appstyle.rowheight
                text: "Confirm"
                onClicked: confirm.visible = true
            }
        }
    }

    Item {
        id: bottomarea
        anchors.top: toparea.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20

        Item {
            id: listtitle
            width: parent.width
            height: titletext.implicitHeight + 2
            Text {
                id: titletext
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: appstyle.fontpixelsize * 0.6
                font.capitalization: Font.AllUppercase
                text: "Discrepancies From Expected"
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: Style.primaryColor }
        }

        ListView {
            id: listview
            objectName: "listview"
            anchors.top: listtitle.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            visible: count > 0
            model: stockdiscrepancymodel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: DelegateStockInventoryDiscrepancyLegacy {
                width: listview.width
                roleList: stockdiscrepancymodel.roleList
                imagesource: model.imagesmall
                totaltext: model.total
                unknown: model.unknown
                untrackedsale: model.untrackedsale
                untrackedtransfer: model.untrackedtransfer
                defective: model.defective
                usedforparts: model.usedforparts
                lackofturnover: model.lackofturnover
                stolen: model.stolen
                onIncrease: stockdiscrepancymodel.increase(reason, model.product_id)
                onDecrease: stockdiscrepancymodel.decrease(reason, model.product_id)
            }
        }

        Text {
            objectName: "nodiscrepancies"
            anchors.top: listtitle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            wrapMode: Text.WordWrap
            visible: listview.count === 0
            text: "No discrepancies found"
        }
    }

    Button {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        text: "Back to top"
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    PageConfirmation {
        id: confirm
        objectName: "confirm"
        z: 4
        visible: false
        question: "This will permanently alter your store stock level. Are you sure you wish to continue?"
        onConfirmed: {
            if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
                visible = false
                alert.message = qsTr("You do not have permission to change stock checks.")
                return
            }
            loading.message = "Saving"
            stockdiscrepancymodel.status_id = 7
            stockdiscrepancymodel.asyncSave()
        }
        onCancelled: visible = false
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }
}
