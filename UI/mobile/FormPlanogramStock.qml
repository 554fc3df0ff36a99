import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Edits one stock level of a planogram area, the desired or the current:
// tags read are counted into it, quantities can be set by hand, and the
// changes are reviewed before the area is saved.
AreaModel {
    id: area

    property bool editExpected: true
    property string pagetitle: editExpected ? "Edit Desired Stock" : "Edit Current Stock"
    property bool allowmanualadjust: false
    property int changedrows: 0
    // the largest quantity a spin box takes: counts above 99 stay as they are
    readonly property int maxquantity: 2147483647

    function confirmSkipSave() {
        confirmwithoutsave.visible = true
    }

    function levelQuantity(row) {
        return editExpected ? row.expected : row.actual
    }

    function setQuantity(product_id, quantity) {
        area.products.setQuantity(product_id, quantity, editExpected)
        area.unsavedchanges = true
    }

    function openChanges() {
        viewsettingsdrawer.clearSearchAndFilters()
        confirmchangesPopup.open()
    }

    function saveArea() {
        confirmchangesPopup.close()
        if (!appsettings.secureAccess("permissions/planograms", "write")) {
            confirmwithoutsave.visible = false
            alert.message = "You do not have permission to change this planogram."
            return
        }
        loading.message = "Saving"
        area.save()
    }

    width: approot.width
    height: approot.height

    onSaveSuccessful: {
        confirmwithoutsave.visible = false
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        loading.message = ""
        confirmwithoutsave.visible = false
        alert.message = message
    }

    PlanogramChangedFilterModel {
        id: planogramfiltermodel
        objectName: "planogramfiltermodel"
        sourceModel: area.products
        editExpected: area.editExpected
        onRowsInserted: area.changedrows = rowCount()
        onRowsRemoved: area.changedrows = rowCount()
        // "Remove All Products" resets the table rather than moving rows
        onModelReset: area.changedrows = rowCount()
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            area.products.filtermap = productfilter.filtermap
        }
    }

    Connections {
        target: reader
        function onEpcsChanged() {
            area.products.addTags(reader.epcs, area.editExpected)
            area.unsavedchanges = true
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: area.products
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
                    Button {
                        id: savebutton
                        objectName: "savebutton"
                        width: parent.width
                        text: "Save and Continue"
                        onClicked: area.openChanges()
                    }
                }
            }
            ItemDelegate {
                objectName: "levellabel"
                width: parent.width
                text: area.editExpected ? "Adjusting Desired Stock Level" : "Adjusting Current Stock Level"
            }
            Rectangle { width: parent.width; height: 1; color: "lightgrey" }
            ListTitle {
                id: listtitle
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
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: appstyle.padm
                Item { width: 5; height: 5 }
                FieldContent {
                    objectName: "desiredtotal"
                    fieldname: "Desired Stock Total"
                    fieldvalue: area.products.totalexpected
                    visible: !area.sublocation
                }
                FieldContent {
                    objectName: "currenttotal"
                    fieldname: "Current Stock Total"
                    fieldvalue: area.products.totalactual
                }
                Item { width: 1; height: 1 }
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
                        objectName: "removeallbutton"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Remove All Products"
                        onClicked: removeallPopup.open()
                    }
                    Button {
                        objectName: "manualaddbutton"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Manually Add Products"
                        enabled: area.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    SwitchDelegate {
                        objectName: "manualswitch"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Allow manual adjustments"
                        checked: area.allowmanualadjust
                        onCheckedChanged: {
                            if (checked !== area.allowmanualadjust)
                                area.allowmanualadjust = checked
                        }
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
            }
        }

        delegate: Item {
            id: rowitem
            objectName: "productrow"
            width: listview.width
            height: rowcol.height + 2 * appstyle.padm
            clip: true
            readonly property string bandcolour: model.actual == model.expected ? "#B0E57C"
                                                 : model.actual < model.expected ? "#FFAEAE" : "#B4D8E7"
            Rectangle {
                visible: !area.sublocation
                width: rowitem.height
                height: rowitem.width
                anchors.centerIn: parent
                rotation: 90
                gradient: Gradient {
                    GradientStop { position: 0.0; color: rowitem.bandcolour }
                    GradientStop { position: 0.25; color: "white" }
                    GradientStop { position: 0.75; color: "white" }
                    GradientStop { position: 1.0; color: rowitem.bandcolour }
                }
            }
            Column {
                id: rowcol
                objectName: "item"
                anchors.centerIn: parent
                width: rowitem.width - 2 * appstyle.padm
                spacing: appstyle.padm
                DelegateProductPlanogramSpinbox {
                    id: itdel
                    property int quantity: area.levelQuantity(model)
                    width: parent.width
                    roleList: area.products.roleList
                    sublocation: area.sublocation
                }
                SpinBox {
                    id: box
                    objectName: "box"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: area.allowmanualadjust
                    editable: true
                    from: 0
                    to: area.maxquantity
                    value: area.levelQuantity(model)
                    // only the user's changes are written: showing a row writes nothing
                    onValueModified: {
                        if (value !== area.levelQuantity(model))
                            area.setQuantity(model.product_id, value)
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
        }

        section.property: area.products.groupresults ? "comparison" : ""
        section.criteria: ViewSection.FullString
        section.delegate: ItemDelegate {
            id: control
            width: listview.width
            text: section
            contentItem: Text {
                rightPadding: control.spacing
                text: control.text
                font.bold: true
                color: Style.primaryTextColor
                elide: Text.ElideRight
                visible: control.text !== ""
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { color: Style.primaryColor }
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

    ElementScanProgress {}
    ElementScanSuggest {}

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) / 4 * 3
        height: approot.height
        dragMargin: 0
        listmodel: area.products
        filtermodel: productfilter
        stockcheck: true
    }

    Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        width: Math.min(area.width, area.height) / 3 * 2
        height: removeallColumn.implicitHeight + topPadding + bottomPadding
        x: (area.width - width) / 2
        y: area.height / 6
        Column {
            id: removeallColumn
            width: parent.width
            spacing: 20
            Label { text: "Remove All Products"; font.bold: true }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "Are you sure you wish to remove all products currently listed?"
            }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    id: okButton
                    objectName: "removeallok"
                    width: (parent.width - 10) / 2
                    text: "Ok"
                    onClicked: {
                        area.products.clearLevel(area.editExpected)
                        area.unsavedchanges = true
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button {
                    id: cancelButton
                    width: (parent.width - 10) / 2
                    text: "Cancel"
                    onClicked: removeallPopup.close()
                }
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
        height: area.height - 40
        Column {
            id: productsearchColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: searchlist
                objectName: "searchlist"
                width: parent.width
                height: parent.height - donebutton.height - parent.spacing
                clip: true
                currentIndex: -1
                model: ProductsModel { id: productsmodel; objectName: "productsmodel" }
                header: TextField {
                    id: productsearch
                    objectName: "productsearch"
                    width: searchlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.performSearch(text)
                    SearchClear {}
                }
                delegate: ProductDelegate {
                    width: searchlist.width
                    roleList: productsmodel.roleList
                    onClicked: area.pickProduct(model.product_id)
                }
            }
            Button { id: donebutton; width: parent.width; text: "Done"; onClicked: productsearchPopup.close() }
        }
    }

    function pickProduct(product_id) {
        console.log("product_id:" + product_id)
        var q = area.products.getQuantity(product_id, area.editExpected)
        console.log("getQuantity:" + q)
        manualval.value = q > 0 ? q : 1
        manualquantityPopup.currentproduct_id = product_id
        manualquantityPopup.open()
    }

    Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        modal: true
        focus: true
        x: 40; y: 40
        width: approot.width - 80
        height: manualcol2.implicitHeight + 40
        Column {
            id: manualcol2
            width: parent.width
            spacing: 10
            Label { text: "Add Products"; font.bold: true }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "How many do you wish to add?"
            }
            SpinBox { id: manualval; objectName: "manualval"; width: parent.width; editable: true; from: 0; to: area.maxquantity }
            Button {
                objectName: "manualsave"
                width: parent.width
                text: "Save"
                onClicked: {
                    area.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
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
        height: notecol.height + 40
        Column {
            id: notecol
            spacing: 10
            Text { width: approot.width - 80; wrapMode: Text.WordWrap; text: "Product has been added to list" }
            Button { width: approot.width - 80; text: "Done"; onClicked: manualnotification.close() }
        }
    }

    Popup {
        id: confirmchangesPopup
        objectName: "confirmchangesPopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: area.height - 40
        Column {
            id: confirmchangesColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: changeslist
                objectName: "changeslist"
                width: parent.width
                height: parent.height - changessave.height * 2 - 2 * parent.spacing
                clip: true
                currentIndex: -1
                model: planogramfiltermodel
                header: Column {
                    width: confirmchangesColumn.width
                    Text {
                        width: parent.width
                        text: "Confirmation Required"
                        font.bold: true; font.underline: true; font.pixelSize: 20
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "changesnote"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: area.editExpected ? "The following changes will be made to the planogram desired stock level"
                                                : "The following changes will be made to the planogram current stock level"
                    }
                    Column {
                        width: confirmchangesColumn.width
                        FieldContent {
                            objectName: "oldtotal"
                            fieldname: "Old Total"
                            fieldvalue: area.editExpected ? area.products.totalorigexpected : area.products.totalorigactual
                        }
                        FieldContent {
                            objectName: "newtotal"
                            fieldname: "New Total"
                            fieldvalue: area.editExpected ? area.products.totalexpected : area.products.totalactual
                        }
                    }
                    Item { width: 1; height: 1 }
                }
                delegate: DelegateProductQuantityCompare {
                    id: confirmitem
                    roleList: area.products.roleList
                    was: area.editExpected ? model.origexpected : model.origactual
                    now: area.editExpected ? model.expected : model.actual
                }
                footer: Text {
                    objectName: "nochanges"
                    width: confirmchangesColumn.width
                    visible: area.changedrows === 0
                    text: "No changes found"
                }
            }
            Button {
                id: changessave
                objectName: "changessave"
                width: parent.width
                text: "Save"
                onClicked: area.saveArea()
            }
            Button {
                objectName: "changescancel"
                width: parent.width
                text: "Cancel"
                onClicked: confirmchangesPopup.close()
            }
        }
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    PageConfirmation {
        id: confirmwithoutsave
        objectName: "confirmwithoutsave"
        z: 4
        question: "Save changes to this locations stock before closing?"
        saveoption: true
        onConfirmed: area.saveArea()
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
        objectName: "debugoptionsPopup"
        modal: true
        focus: true
        x: 20; y: 20
        width: approot.width - 40
        height: debugcol.height + 40
        Column {
            id: debugcol
            width: parent.width
            spacing: 5
            Text { width: parent.width; text: "Debug Options"; font.pixelSize: 20; font.bold: true; font.underline: true; wrapMode: Text.WordWrap }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                delegate: Button {
                    width: parent.width
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: {
                        area.products.debugAddTags(modelData, area.editExpected)
                        area.unsavedchanges = true
                    }
                }
            }
            Button { width: parent.width; text: "Close"; onClicked: debugoptionsPopup.close() }
        }
    }
}
