import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// One outgoing transfer request: its answer and its products (requested
// while it waits for an answer, accepted after).
StockTransferRequestModel {
    id: stocktransfermodel

    width: approot.width
    height: approot.height

    readonly property var showntable: response === "AWAITING RESPONSE" ? requestedquantity : acceptedquantity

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

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            stocktransfermodel.showntable.filtermap = productfilter.filtermap
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: stocktransfermodel.showntable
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
                        FieldContent { objectName: "field_status"; width: parent.width; fieldname: "Status"; fieldvalue: stocktransfermodel.response }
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
                        onTextChanged: stocktransfermodel.showntable.search = text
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
                roleList: stocktransfermodel.showntable.roleList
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

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) / 4 * 3
        height: approot.height
        dragMargin: 0
        listmodel: stocktransfermodel.showntable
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
