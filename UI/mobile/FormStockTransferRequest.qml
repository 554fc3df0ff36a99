import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "ShipmentRights.js" as Rights

// The answer to a stock transfer request addressed to this location:
// accept it, accept part of it or decline it. A first acceptance creates
// the shipment and opens it in the shipment form.
StockTransferRequestModel {
    id: stocktransfermodel

    width: approot.width
    height: approot.height

    function answer(response) {
        if (!appsettings.loggedIn || !appsettings.secureAccess("permissions/goodsout", "write")) {
            alert.message = Rights.deniedRequest
            return
        }
        stocktransfermodel.response = response
        stocktransfermodel.save()
    }

    function copyRequested() {
        acceptedquantity.setQuantitylist(requestedquantity.quantitylist())
    }

    onSaveAndRedirect: stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                                        properties: { objectName: "FormShipment", shipment_id: page_id },
                                        replace: true })
    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        reader.reset()
        stackView.cleanPop()
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stocktransfermodel.requestedquantity.filtermap = productfilter.filtermap
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: stocktransfermodel.requestedquantity
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()
        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Column {
                    id: grid
                    spacing: 10
                    anchors.fill: parent
                    anchors.margins: 20
                    Column {
                        width: parent.width
                        spacing: 10
                        Button {
                            objectName: "acceptbutton"
                            width: parent.width
                            text: "Accept Request"
                            onClicked: {
                                stocktransfermodel.copyRequested()
                                stocktransfermodel.answer("ACCEPTED")
                            }
                        }
                        Button {
                            objectName: "partialbutton"
                            width: parent.width
                            text: "Partially Accept Request"
                            onClicked: {
                                stocktransfermodel.copyRequested()
                                stockatlocationPopup.open()
                            }
                        }
                        Button {
                            objectName: "declinebutton"
                            width: parent.width
                            text: "Decline Request"
                            onClicked: stocktransfermodel.answer("DECLINED")
                        }
                    }
                    Column {
                        width: parent.width
                        FieldContent { objectName: "field_sender"; width: parent.width; fieldname: "Sender"; fieldvalue: stocktransfermodel.sender.title }
                        FieldContent { objectName: "field_recipient"; width: parent.width; fieldname: "Recipient"; fieldvalue: stocktransfermodel.recipient.title }
                        FieldContent { objectName: "field_requested"; width: parent.width; fieldname: "Requested Stock"; fieldvalue: stocktransfermodel.requestedquantity.totalquantity }
                        FieldContent { objectName: "field_accepted"; width: parent.width; fieldname: "Accepted Stock"; fieldvalue: stocktransfermodel.acceptedquantity.totalquantity }
                    }
                    TextField {
                        objectName: "productsearch"
                        width: parent.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: stocktransfermodel.requestedquantity.search = text
                        SearchClear { }
                    }
                }
            }
            ListTitle {
                id: listtitle
                text: "Products In Request"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                Button {
                    objectName: "searchfilter"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: listtitle.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
        }
        delegate: Item {
            anchors.left: parent ? parent.left : undefined
            anchors.right: parent ? parent.right : undefined
            anchors.leftMargin: appstyle.padm
            anchors.rightMargin: appstyle.padm
            height: item.height
            ProductDelegateQuantity {
                id: item
                width: parent.width
                roleList: stocktransfermodel.requestedquantity.roleList
                imagesource: imagesmall
                quantitytext: quantity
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

    Popup {
        id: stockatlocationPopup
        objectName: "stockatlocationPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: stocktransfermodel.height - 40
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: acceptedlist
                objectName: "acceptedlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: stocktransfermodel.acceptedquantity
                header: ColumnLayout {
                    width: acceptedlist.width
                    TextField {
                        id: locproductsearch
                        objectName: "locproductsearch"
                        Layout.fillWidth: true
                        Layout.preferredHeight: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: stocktransfermodel.acceptedquantity.search = text
                        SearchClear { }
                        Connections {
                            target: stocktransfermodel
                            function onClearAcceptedSearch() { locproductsearch.text = "" }
                        }
                    }
                }
                delegate: ProductDelegateQuantity {
                    width: acceptedlist.width
                    roleList: stocktransfermodel.acceptedquantity.roleList
                    imagesource: imagesmall
                    quantitytext: quantity
                    onClicked: {
                        var wanted = model.desiredquantity
                        locationparitalPopup.currentproduct_id = product_id
                        partialval.value = wanted !== undefined && wanted !== null && wanted <= quantity ? wanted : quantity
                        locationparitalPopup.open()
                        stocktransfermodel.clearAcceptedSearch()
                    }
                }
            }
            Button {
                objectName: "partialacceptsave"
                Layout.fillWidth: true
                text: "Save"
                onClicked: {
                    stockatlocationPopup.close()
                    stocktransfermodel.answer("PARTIALLY ACCEPTED")
                }
            }
            Button {
                objectName: "partialacceptcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: stockatlocationPopup.close()
            }
        }
    }

    signal clearAcceptedSearch()

    Popup {
        id: locationparitalPopup
        objectName: "locationparitalPopup"
        property int currentproduct_id: 0
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: locreq.implicitHeight + 40
        ColumnLayout {
            id: locreq
            anchors.fill: parent
            spacing: 10
            Label { text: "Adjust fulfilment amount"; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "How many of this product are you willing to fulfil from this request?"
            }
            SpinBox {
                id: partialval
                objectName: "partialval"
                Layout.fillWidth: true
                editable: true
                from: 0
                to: 2147483647
            }
            Button {
                objectName: "partialsave"
                Layout.fillWidth: true
                text: "Save"
                onClicked: {
                    stocktransfermodel.acceptedquantity.setQuantity(locationparitalPopup.currentproduct_id, partialval.value)
                    locationparitalPopup.close()
                }
            }
            Button {
                objectName: "partialcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: locationparitalPopup.close()
            }
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        height: approot.height
        width: Math.min(approot.width, approot.height) / 4 * 3
        dragMargin: stackView.currentItem === stocktransfermodel ? Qt.styleHints.startDragDistance : 0
        listmodel: stocktransfermodel.requestedquantity
        filtermodel: productfilter
    }

    ElementAlertLayer {
        id: alert
        objectName: "alert"
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }
}
