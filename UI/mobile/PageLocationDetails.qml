import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// One location: its address, contact and, for a store or a summary, its
// stock with a product filter and an e-mailed stock list.
LocationModel {
    id: location

    property string pagetitle: "Location Details"
    readonly property bool showsStock: location.type === "STORE" || location.location_id < 0
    readonly property bool mayWrite: location.location_id > 0
                                     && appsettings.secureAccess("permissions/locations", "write", location.location_id)

    function refresh() {
        if (showsStock)
            locationquantities.load(location.quantity_id)
    }

    function push(file, properties) {
        stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
    }

    width: approot.width
    height: approot.height

    // a refused delete keeps the page and says why
    onSaveFailed: alert.message = message
    onSaveSuccessful: {
        if (confirmdelete.visible) {
            confirmdelete.visible = false
            stackView.pop()
        }
    }

    ProductQuantityTableModel {
        id: locationquantities
        objectName: "locationquantities"
        quantity_id: location.showsStock ? location.quantity_id : 0
        onQuantity_idChanged: {
            if (location.showsStock)
                load(quantity_id)
        }
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            locationquantities.filtermap = productfilter.filtermap
        }
    }

    Connections {
        target: appsettings.synccontroller
        function onEmailSent() { emailsuccessPopup.open() }
        function onEmailFailed() { emailfailedPopup.open() }
    }

    FontLoader { id: webFont; source: "qrc:/UI/fonts/fontawesome-webfont.ttf" }

    Rectangle { anchors.fill: parent }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: locationquantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        header: Column {
            id: content
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Column {
                    id: grid
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    Column {
                        objectName: "buttoncolumn"
                        width: grid.width
                        spacing: 10
                        visible: location.location_id > 0
                        Button {
                            objectName: "editdetailsbutton"
                            width: parent.width
                            text: "Edit Location Details"
                            visible: location.mayWrite
                            onClicked: location.push("FormLocation.qml",
                                                     { location_id: location.location_id, objectName: "FormLocation" })
                        }
                        Button {
                            objectName: "editstockbutton"
                            width: parent.width
                            text: "Edit Location Stock"
                            visible: location.type === "STORE" && location.location_id === appsettings.location_id
                            onClicked: location.push("FormLocationStock.qml",
                                                     { location_id: location.location_id, objectName: "FormLocationStock" })
                        }
                        Button {
                            objectName: "deletebutton"
                            width: parent.width
                            text: "Delete"
                            visible: location.mayWrite
                            onClicked: confirmdelete.visible = true
                        }
                        Button {
                            objectName: "historybutton"
                            width: parent.width
                            text: "Location Stock History"
                            visible: location.type === "STORE"
                            onClicked: location.push("PageLocationHistory.qml",
                                                     { location_id: location.location_id, objectName: "PageLocationHistory" })
                        }
                        Button {
                            objectName: "emailbutton"
                            width: parent.width
                            text: "Email Stock CSV"
                            visible: location.type === "STORE" && location.mayWrite
                            onClicked: enteremailPopup.open()
                        }
                    }
                    Column {
                        objectName: "detailcolumn"
                        width: grid.width
                        height: implicitHeight
                        FieldContent { objectName: "fieldlocation"; fieldname: "Location"; fieldvalue: location.title }
                        FieldContent { fieldname: "Address 1"; fieldvalue: location.address.address1; visible: location.location_id > 0 }
                        FieldContent { fieldname: "Address 2"; fieldvalue: location.address.address2; visible: location.location_id > 0 }
                        FieldContent { fieldname: "City"; fieldvalue: location.address.city; visible: location.location_id > 0 }
                        FieldContent { fieldname: "County"; fieldvalue: location.address.county; visible: location.location_id > 0 }
                        FieldContent { fieldname: "Country"; fieldvalue: location.address.country_code; visible: location.location_id > 0 }
                        FieldContent { fieldname: "Postcode"; fieldvalue: location.address.postcode; visible: location.location_id > 0 }
                        FieldContent { objectName: "fieldcontactname"; fieldname: "Contact Name"; fieldvalue: location.contactName; visible: location.location_id > 0 }
                        FieldContent { fieldname: "Contact Phone"; fieldvalue: location.contactPhone; visible: location.location_id > 0 }
                        FieldContent { fieldname: "Contact Email"; fieldvalue: location.contactEmail; visible: location.location_id > 0 }
                        FieldContent {
                            objectName: "fieldtotalstock"
                            fieldname: "Total Stock"
                            fieldvalue: locationquantities.totalquantity
                            visible: location.showsStock
                        }
                    }
                }
            }
            ListTitle {
                id: listtitle
                objectName: "listtitle"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                visible: location.showsStock
                text: location.location_id === -2 ? "Products In Transit" : "Products In Location"
                Button {
                    objectName: "searchfilter"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: parent.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }
            ItemDelegate {
                id: rowtotal
                objectName: "rowtotal"
                width: parent.width
                visible: location.showsStock
                text: locationquantities.filteredproducts === locationquantities.totalproducts
                      ? "Showing " + locationquantities.totalproducts + " Products"
                      : "Showing " + locationquantities.filteredproducts + " of "
                        + locationquantities.totalproducts + " Products"
                contentItem: Text {
                    text: rowtotal.text
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    renderType: Text.NativeRendering
                }
            }
            ColumnLayout {
                id: filtercolumn
                width: parent.width
                Repeater {
                    model: productfilter.activefilters
                    delegate: Button {
                        id: filtercontrol
                        objectName: "filtercontrol"
                        Layout.fillWidth: true
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                        text: model.title
                        onClicked: {
                            console.log(model.filter_id)
                            productfilter.removeFilter(model.filter_id)
                        }
                        contentItem: Text {
                            text: filtercontrol.text
                            font.family: "Liberation Sans"
                            opacity: enabled || filtercontrol.highlighted || filtercontrol.checked ? 1 : 0.3
                            color: "#000000"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                        }
                        background: Rectangle {
                            implicitWidth: 200
                            implicitHeight: 40
                            radius: 5
                            color: "#ffffff"
                            border.width: 2
                            border.color: filtercontrol.activeFocus ? "#333333"
                                        : filtercontrol.enabled ? "#999999" : "transparent"
                            Text {
                                anchors.right: parent.right
                                anchors.rightMargin: parent.height * 0.2
                                anchors.verticalCenter: parent.verticalCenter
                                font.family: webFont.name
                                font.pixelSize: parent.height * 0.6
                                color: "#999999"
                                text: "\uf057"
                            }
                        }
                    }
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
                roleList: locationquantities.roleList
                imagesource: model.imagesmall
                quantitytext: model.quantity
                onClicked: {
                    if (location.location_id !== -2)
                        stockbylocation.product_id = model.product_id
                    else
                        stockbyshipment.product_id = model.product_id
                }
            }
        }
    }

    Button {
        objectName: "backtotop"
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

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageLocationDetails"
                    ? Qt.styleHints.startDragDistance : 0
        listmodel: locationquantities
        filtermodel: productfilter
    }

    Popup {
        id: enteremailPopup
        objectName: "enteremailPopup"
        x: 40; y: 40
        width: approot.width - 80
        height: enteremailcol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: enteremailcol
            anchors.fill: parent
            spacing: 10
            Label { text: "Email Address"; font.bold: true }
            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "Please enter your email address"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            TextField {
                objectName: "emailfield"
                Layout.fillWidth: true
                text: appsettings.synccontroller.exportemail
                onTextChanged: appsettings.synccontroller.exportemail = text
            }
            ColumnLayout {
                objectName: "exportchoice"
                Layout.fillWidth: true
                visible: locationquantities.totalfilteredquantity !== locationquantities.totalquantity
                ButtonGroup { id: exportall }
                RadioButton {
                    id: exportallradio
                    objectName: "exportallradio"
                    text: "Export All"
                    checked: true
                    ButtonGroup.group: exportall
                    onCheckedChanged: if (checked) appsettings.synccontroller.exportfilter = ""
                }
                RadioButton {
                    objectName: "exportfilteredradio"
                    text: "Export Filtered"
                    ButtonGroup.group: exportall
                    onCheckedChanged: if (checked) appsettings.synccontroller.exportfilter = productfilter.json
                }
            }
            Button {
                objectName: "emailsubmit"
                Layout.preferredWidth: 0
                Layout.fillWidth: true
                text: "Submit"
                onClicked: {
                    var controller = appsettings.synccontroller
                    if (exportallradio.checked) {
                        controller.exportfilter = ""
                    } else {
                        controller.exportfilter = productfilter.json
                        console.log("CURRENT FILTER: " + productfilter.json)
                        console.log("SET FILTER: " + controller.exportfilter)
                    }
                    if (appsettings.secureAccess("permissions/locations", "write", location.location_id))
                        controller.performOperation("emaillocation", location.location_id)
                    else
                        alert.message = "You do not have permission to e-mail this location's stock."
                    enteremailPopup.close()
                }
            }
            Button {
                objectName: "emailcancel"
                Layout.preferredWidth: 0
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: enteremailPopup.close()
            }
        }
    }

    Popup {
        id: emailsuccessPopup
        objectName: "emailsuccessPopup"
        x: 40; y: 40
        width: approot.width - 80
        height: emailsuccesscol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: emailsuccesscol
            anchors.fill: parent
            spacing: 10
            Label { text: "Email Sent"; font.bold: true }
            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "You should recieve your email shortly"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Button { Layout.preferredWidth: 0; Layout.fillWidth: true; text: "OK"; onClicked: emailsuccessPopup.close() }
        }
    }

    Popup {
        id: emailfailedPopup
        objectName: "emailfailedPopup"
        x: 40; y: 40
        width: approot.width - 80
        height: emailfailedcol.implicitHeight + 40
        modal: true
        focus: true
        ColumnLayout {
            id: emailfailedcol
            anchors.fill: parent
            spacing: 10
            Label { text: "Email Failed"; font.bold: true }
            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "Unable to send email"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Button { Layout.preferredWidth: 0; Layout.fillWidth: true; text: "OK"; onClicked: emailfailedPopup.close() }
        }
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        z: 4
        question: "Are you sure you wish to delete this location?"
        onConfirmed: {
            if (!appsettings.secureAccess("permissions/locations", "write", location.location_id)) {
                confirmdelete.visible = false
                alert.message = "You do not have permission to delete this location."
                return
            }
            location.trash()
            // a refused delete leaves the question up: hide it
            confirmdelete.visible = false
        }
    }

    ElementPopupStockByLocation {
        id: stockbylocation
        objectName: "stockbylocation"
    }

    ElementPopupStockByShipment {
        id: stockbyshipment
        objectName: "stockbyshipment"
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    Timer {
        interval: 10
        running: true
        repeat: false
        onTriggered: {
            console.log("Location details positionViewAtBeginning() Timer")
            listview.positionViewAtBeginning()
        }
    }
}
