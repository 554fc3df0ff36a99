import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "ShipmentRights.js" as Rights

// A shipment's shipping reference, typed or read as a barcode, and its
// carrier.
ShipmentModel {
    id: shipment

    property string pagetitle: shipment_id === 0 ? "New Shipment" : "Edit Shipment"

    width: approot.width
    height: approot.height

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function doSave() {
        if (!Rights.mayWrite(appsettings, shipment.sender, shipment.recipient)) {
            loading.message = ""
            alert.message = Rights.denied
            return
        }
        loading.message = "Saving"
        shipment.save()
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        stackView.pop()
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }
    onProcessingmessageChanged: loading.message = processingmessage

    Connections {
        target: reader
        function onBarcodeChanged() {
            shipment.title = reader.barcode
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        clip: true
        model: 1
        delegate: Item { }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
            width: approot.width
            spacing: 0
            TopArea {
                width: content.width
                height: refcol.implicitHeight + 20
                z: 3
                ColumnLayout {
                    id: refcol
                    width: parent.width - 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    Button {
                        id: savebutton
                        objectName: "savebutton"
                        Layout.fillWidth: true
                        text: "Save and Continue"
                        onClicked: shipment.doSave()
                    }
                    Label { text: "Shipping Reference:" }
                    TextField {
                        objectName: "referencefield"
                        Layout.fillWidth: true
                        text: shipment.title
                        onTextChanged: if (text !== shipment.title) shipment.title = text
                        SearchClear { }
                    }
                    Label { text: "Carrier:" }
                    ElementShipmentCarrierPicker {
                        objectName: "carrierpicker"
                        Layout.fillWidth: true
                        Layout.preferredHeight: height
                        z: 3
                        carrier: shipment.carrier
                        onCarrierChanged: if (carrier !== shipment.carrier) shipment.carrier = carrier
                        Component.onCompleted: existingvalue = shipment.carrier
                    }
                }
            }
        }
    }

    Button {
        objectName: "backtotop"
        text: "Back to top"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: {
            listview.positionViewAtBeginning()
            if (listview.contentY !== listview.originY)
                listview.contentY = listview.originY
        }
    }

    ElementScanProgress { }
    ElementScanSuggest {
        message: "Pull trigger on handheld RFID reader to scan shipping reference barcode"
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        saveoption: true
        question: "Save changes to this shipment before closing?"
        onConfirmed: shipment.doSave()
        onCancelled: stackView.pop()
    }
}
