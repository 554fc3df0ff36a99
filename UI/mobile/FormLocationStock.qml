import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Corrects the stock one location holds: tags read are added, quantities
// can be set by hand, and the changes are reviewed and saved with the
// location's history.
LocationModel {
    id: locationmodel

    property string pagetitle: "Edit Location Stock"
    property bool allowmanualadjust: false
    property int changedrows: 0

    width: approot.width
    height: approot.height

    function refresh() {}

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function openChanges(allow) {
        confirmchangesPopup.allowsave = allow
        // the review covers every product, whatever the list shows
        viewsettingsdrawer.clearSearchAndFilters()
        productfilter.clear()
        locationstock.filtermap = ({})
        confirmchangesPopup.open()
    }

    function save() {
        confirmchangesPopup.close()
        if (!appsettings.secureAccess("permissions/locations", "write", locationmodel.location_id)) {
            confirmwithoutsave.visible = false
            alert.message = qsTr("You do not have permission to change this location's stock.")
            return
        }
        loading.message = "Saving"
        locationstock.save()
    }

    ProductQuantityTableModel {
        id: locationstock
        objectName: "locationstock"
        quantity_id: locationmodel.quantity_id
        location_id: locationmodel.location_id
        autoload: true
        onSaveSuccessful: {
            // a sync already running ignores the request and ends the overlay itself
            var running = appsettings.isWaiting || appsettings.isSyncing || appsettings.synccontroller.processing
            loading.message = running ? appsettings.processingmessage : "Performing Sync"
            appsettings.postMessage("sync")
            stackView.pop()
        }
        onSaveFailed: {
            loading.message = ""
            confirmwithoutsave.visible = false
            alert.message = message
        }
    }

    ProductQuantityChangedFilterModel {
        id: productfiltermodel
        objectName: "productfiltermodel"
        sourceModel: locationstock
        onRowsInserted: locationmodel.changedrows = rowCount()
        onRowsRemoved: locationmodel.changedrows = rowCount()
        onModelReset: locationmodel.changedrows = rowCount()
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            locationstock.filtermap = productfilter.filtermap
        }
    }

    FontLoader { id: webFont; source: "qrc:/UI/fonts/fontawesome-webfont.ttf" }

    Connections {
        target: reader
        function onEpcsChanged() {
            locationstock.addTags(reader.epcs)
            locationmodel.unsavedchanges = true
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        model: locationstock
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                width: parent.width
                height: topbuttons.height + 20
                Column {
                    id: topbuttons
                    y: 10
                    width: parent.width - 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    Button { objectName: "saveandcontinue"; width: parent.width; text: "Save and Continue"; onClicked: locationmodel.openChanges(true) }
                    Button { objectName: "viewchanges"; width: parent.width; text: "View Changes"; onClicked: locationmodel.openChanges(false) }
                }
            }
            Rectangle { width: parent.width; height: 1; color: "lightgrey" }
            ListTitle {
                width: parent.width - 20
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Products"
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
            Rectangle {
                z: 2
                width: approot.width
                height: manualcol.height + 20
                Column {
                    id: manualcol
                    anchors.centerIn: parent
                    width: parent.width - 20
                    spacing: 10
                    Button {
                        objectName: "manualaddbutton"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Manually Add Products"
                        enabled: locationmodel.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    Switch {
                        objectName: "manualswitch"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Allow manual adjustments"
                        checked: locationmodel.allowmanualadjust
                        onToggled: locationmodel.allowmanualadjust = checked
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
            }
        }

        delegate: Item {
            id: rowitem
            width: listview.width
            height: rowcol.height + 2 * appstyle.padm
            clip: true
            Column {
                id: rowcol
                anchors.centerIn: parent
                width: rowitem.width - 2 * appstyle.padm
                spacing: appstyle.padm
                DelegateProductQuantitySpinbox {
                    width: parent.width
                    roleList: locationstock.roleList
                }
                SpinBox {
                    objectName: "box"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: locationmodel.allowmanualadjust
                    editable: true
                    from: 0
                    to: 2147483647
                    value: model.quantity
                    onValueModified: {
                        if (value !== model.quantity) {
                            locationstock.setQuantity(model.product_id, value)
                            locationmodel.unsavedchanges = true
                        }
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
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

    ElementScanProgress {}
    ElementScanSuggest {}

    Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        width: Math.min(locationmodel.width, locationmodel.height) * 2 / 3
        x: (locationmodel.width - width) / 2
        y: locationmodel.height / 6
        Column {
            width: parent.width
            spacing: 10
            Label { text: "Remove All Products"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter
                   text: "Are you sure you wish to remove all products currently listed?" }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    objectName: "removeallok"
                    width: (parent.width - 10) / 2
                    text: "Ok"
                    onClicked: {
                        locationstock.clearQuantities()
                        locationmodel.unsavedchanges = true
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button { width: (parent.width - 10) / 2; text: "Cancel"; onClicked: removeallPopup.close() }
            }
        }
    }

    Popup {
        id: productsearchPopup
        objectName: "productsearchPopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: locationmodel.height - 40
        Column {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: searchlist
                width: parent.width
                height: parent.height - donebutton.height - parent.spacing
                clip: true
                currentIndex: -1
                model: ProductsModel { id: productsmodel }
                header: TextField {
                    width: searchlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.performSearch(text)
                    SearchClear {}
                }
                delegate: ProductDelegate {
                    width: searchlist.width
                    roleList: productsmodel.roleList
                    onClicked: {
                        console.log("product_id:" + model.product_id)
                        var q = locationstock.getQuantity(model.product_id)
                        console.log("getQuantity:" + q)
                        manualval.value = q > 0 ? q : 1
                        manualquantityPopup.currentproduct_id = model.product_id
                        manualquantityPopup.open()
                    }
                }
            }
            Button { id: donebutton; width: parent.width; text: "Done"; onClicked: productsearchPopup.close() }
        }
    }

    Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: quantitycol.implicitHeight + 40
        Column {
            id: quantitycol
            width: parent.width
            spacing: 10
            Label { text: "Add Products"; font.bold: true }
            Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: "How many do you wish to add?" }
            SpinBox { id: manualval; objectName: "manualval"; width: parent.width; editable: true; from: 0; to: 2147483647 }
            Button {
                objectName: "manualsave"
                width: parent.width
                text: "Save"
                onClicked: {
                    locationstock.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
                    locationmodel.unsavedchanges = true
                    manualnotification.open()
                    manualquantityPopup.close()
                }
            }
            Button { width: parent.width; text: "Cancel"; onClicked: manualquantityPopup.close() }
        }
    }

    Popup {
        id: manualnotification
        objectName: "manualnotification"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        Column {
            spacing: 10
            Text { width: approot.width - 80; wrapMode: Text.WordWrap; text: "Product has been added to list" }
            Button { text: "Done"; onClicked: manualnotification.close() }
        }
    }

    Popup {
        id: confirmchangesPopup
        objectName: "confirmchangesPopup"
        property bool allowsave: false
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: locationmodel.height - 40
        Column {
            id: changescol
            anchors.fill: parent
            spacing: 10
            ListView {
                id: changeslist
                objectName: "changeslist"
                width: parent.width
                height: parent.height - changessave.height * (changessave.visible ? 2 : 1) - 2 * parent.spacing
                clip: true
                currentIndex: -1
                model: productfiltermodel
                header: Column {
                    width: changescol.width
                    Text {
                        width: parent.width
                        text: "Confirmation Required"
                        font.bold: true; font.underline: true; font.pixelSize: 20
                        wrapMode: Text.WordWrap
                    }
                    Text { width: parent.width; wrapMode: Text.WordWrap; text: "The following changes will be made to the locations stock count" }
                    Column {
                        width: changescol.width
                        FieldContent { objectName: "oldtotal"; fieldname: "Old Total"; fieldvalue: locationstock.totalorigquantity }
                        FieldContent { objectName: "newtotal"; fieldname: "New Total"; fieldvalue: locationstock.totalquantity }
                    }
                    Item { width: 1; height: 1 }
                }
                delegate: DelegateProductQuantityCompare {
                    roleList: locationstock.roleList
                    was: model.origquantity
                    now: model.quantity
                }
                footer: Text {
                    objectName: "nochanges"
                    width: changescol.width
                    visible: locationmodel.changedrows === 0
                    text: "No changes found"
                }
            }
            Button {
                id: changessave
                objectName: "changessave"
                width: parent.width
                text: "Save"
                visible: confirmchangesPopup.allowsave
                onClicked: locationmodel.save()
            }
            Button {
                objectName: "changesclose"
                width: parent.width
                text: confirmchangesPopup.allowsave ? "Cancel" : "Close"
                onClicked: confirmchangesPopup.close()
            }
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        // opened only by "Search / Filter"
        dragMargin: 0
        listmodel: locationstock
        filtermodel: productfilter
        stockcheck: true
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 4
        question: "Save changes to this locations stock before closing?"
        saveoption: true
        onConfirmed: locationmodel.save()
        onCancelled: stackView.pop()
    }

    Button {
        width: 300
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: appsettings.debugmode
        text: "Debug Options"
        onClicked: debugoptionsPopup.open()
    }

    Popup {
        id: debugoptionsPopup
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        Column {
            width: parent.width
            spacing: 5
            Text { width: parent.width; text: "Debug Options"; font.pixelSize: 20; font.bold: true; font.underline: true; wrapMode: Text.WordWrap }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                delegate: Button {
                    width: parent.width
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: {
                        locationstock.debugAddTags(modelData)
                        locationmodel.unsavedchanges = true
                    }
                }
            }
            Button { width: parent.width; text: "Close"; onClicked: debugoptionsPopup.close() }
        }
    }
}
