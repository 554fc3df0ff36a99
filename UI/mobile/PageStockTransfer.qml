import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// One stock transfer sent by this location: what it asked for across all
// of its requests, and the requests with their answers.
StockTransferModel {
    id: stocktransfermodel

    width: approot.width
    height: approot.height

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        reader.reset()
        stackView.cleanPop()
    }
    onSaveFailed: {
        loading.message = ""
        confirmdelete.visible = false
        alert.message = message
    }
    onSaveAndRedirect: stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                                        properties: { objectName: "FormShipment", shipment_id: page_id },
                                        replace: true })

    StockTransferRequestsModel {
        id: requestsmodel
        objectName: "requestsmodel"
        stocktransfer_id: stocktransfermodel.stocktransfer_id
    }
    StockTransferRequestModel {
        id: requestmodel
        objectName: "requestmodel"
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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TabBar {
            id: bar
            objectName: "bar"
            Layout.fillWidth: true
            TabButton { text: qsTr("Overview") }
            TabButton { text: qsTr("Requests") }
        }
        SwipeView {
            id: swipe
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            onCurrentIndexChanged: if (bar.currentIndex !== currentIndex) bar.currentIndex = currentIndex
            Item {
                clip: true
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
                                        objectName: "deleterecord"
                                        width: parent.width
                                        text: "Delete Record"
                                        visible: typeof appsettings !== "undefined" && appsettings.loggedIn
                                                 && appsettings.secureAccess("permissions/goodsin", "write")
                                        onClicked: confirmdelete.visible = true
                                    }
                                }
                                Column {
                                    width: parent.width
                                    FieldContent { objectName: "field_status"; width: parent.width; fieldname: "Status"; fieldvalue: stocktransfermodel.state }
                                    FieldContent { objectName: "field_sender"; width: parent.width; fieldname: "Sender"; fieldvalue: stocktransfermodel.sender.title }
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
            }
            Item {
                clip: true
                ListView {
                    id: listviews
                    objectName: "requestslist"
                    anchors.fill: parent
                    currentIndex: -1
                    model: requestsmodel
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    Component.onCompleted: positionViewAtBeginning()
                    header: Column {
                        width: approot.width
                        ListTitle {
                            id: sentitle
                            text: "Sent Requests"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: appstyle.padm
                            anchors.rightMargin: appstyle.padm
                            Button {
                                text: "Search / Filter"
                                font.pixelSize: 10
                                height: sentitle.height - 10
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: viewsettingsdrawer.open()
                            }
                        }
                    }
                    delegate: Item {
                        id: requestrow
                        anchors.left: parent ? parent.left : undefined
                        anchors.right: parent ? parent.right : undefined
                        anchors.leftMargin: appstyle.padm
                        anchors.rightMargin: appstyle.padm
                        height: sitem.implicitHeight + 20
                        function text(v) { return v === undefined || v === null ? "" : String(v) }
                        ColumnLayout {
                            id: sitem
                            width: parent.width
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: "Recipient: " + requestrow.text(model.recipienttitle) }
                            Text { text: "Sent: " + requestrow.text(model.created) }
                            Text { text: "Requested Products: " + requestrow.text(model.requestedproducts) }
                            Text { text: "Accepted Products: " + requestrow.text(model.acceptedproducts) }
                            Text { text: "Response: " + requestrow.text(model.response) }
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.primaryColor }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                Qt.inputMethod.hide()
                                requestmodel.stocktransferrequest_id = model.stocktransferrequest_id
                                requestPopup.open()
                            }
                        }
                    }
                }
                Button {
                    text: "Back to top"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: appstyle.padl
                    visible: listviews.contentY > 100
                    onClicked: listviews.positionViewAtBeginning()
                }
            }
        }
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }

    Popup {
        id: requestPopup
        objectName: "requestPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: stocktransfermodel.height - 40
        ColumnLayout {
            id: locationsearchColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: locationlist
                objectName: "requestproducts"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: requestmodel.requestedquantity
                header: ColumnLayout {
                    width: locationlist.width
                    TextField {
                        objectName: "locationsearch"
                        Layout.fillWidth: true
                        Layout.preferredHeight: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: requestmodel.requestedquantity.search = text
                        SearchClear { }
                    }
                }
                delegate: Item {
                    anchors.left: parent ? parent.left : undefined
                    anchors.right: parent ? parent.right : undefined
                    anchors.leftMargin: appstyle.padm
                    anchors.rightMargin: appstyle.padm
                    height: itema.height
                    ProductDelegateQuantity {
                        id: itema
                        width: parent.width
                        roleList: requestmodel.requestedquantity.roleList
                        imagesource: imagesmall
                        quantitytext: quantity
                    }
                }
            }
            Button {
                Layout.fillWidth: true
                text: "Done"
                onClicked: requestPopup.close()
            }
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) / 4 * 3
        height: approot.height
        dragMargin: 0
        listmodel: stocktransfermodel.requestedquantity
        filtermodel: productfilter
    }

    ElementConfirmDelete {
        id: confirmdelete
        objectName: "confirmdelete"
        onSaveClicked: {
            if (!appsettings.secureAccess("permissions/goodsin", "write")) {
                confirmdelete.visible = false
                alert.message = "You do not have permission to change this transfer request."
                return
            }
            loading.message = "Deleting"
            stocktransfermodel.cancel()
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
