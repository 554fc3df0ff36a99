import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// The wizard that asks other locations for stock: pick the wanted
// products, choose where to request them from, review and send.
StockTransferModel {
    id: stocktransfer

    width: approot.width
    height: approot.height

    readonly property int stage: stageindicator.currentIndex

    function colourcode(actualquantity, expectedquantity) {
        if (actualquantity == 0 && expectedquantity == 0)
            return "lightgrey"
        if (actualquantity == expectedquantity)
            return "#B0E57C"
        if (Number(actualquantity) > Number(expectedquantity))
            return "#B4D8E7"
        if (Number(actualquantity) < Number(expectedquantity))
            return "#FFAEAE"
        return undefined
    }

    function forward() {
        if (stage === 2) {
            if (!appsettings.loggedIn || !appsettings.secureAccess("permissions/goodsin", "write")) {
                alert.message = "You do not have permission to request stock transfers."
                return
            }
            stcart.sendRequests()
            return
        }
        if (requestedquantity.totalquantity <= 0 || requestedquantity.quantitylist().length === 0) {
            noproductsPopup.open()
            return
        }
        if (stage === 0) {
            availablelocationsmodel.desiredproducts = requestedquantity.quantitylist()
            stcart.desiredproducts = requestedquantity.quantitylist()
        }
        stageindicator.currentIndex = stage + 1
    }

    LocationFulfilment {
        id: availablelocationsmodel
        objectName: "availablelocationsmodel"
    }

    StockTransferCart {
        id: stcart
        objectName: "stcart"
        onUnassignedproductsChanged: availablelocationsmodel.desiredproducts = stcart.unassignedproducts
        onAssignmentCompleteChanged: {
            if (stcart.assignmentComplete) {
                assignmentcompletePopup.open()
                stageindicator.currentIndex = 2
            }
        }
        onRequestsSent: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            reader.reset()
            stackView.cleanPop()
        }
    }

    ProductQuantityTableModel {
        id: productsmodel
        objectName: "productsmodel"
        sortRole: "created"
        quantity_id: -3
        autoload: true
    }

    ProductQuantityTableModel {
        id: locproductsmodel
        objectName: "locproductsmodel"
        autoload: true
    }

    Rectangle { anchors.fill: parent; color: "white" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TopArea {
            Layout.fillWidth: true
            Layout.preferredHeight: wizardcol.implicitHeight + 20
            ColumnLayout {
                id: wizardcol
                width: parent.width - 20
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                ElementStageIndicator {
                    id: stageindicator
                    objectName: "stageindicator"
                    Layout.fillWidth: true
                    model: ["Select Products", "Choose Store", "Send Request"]
                    currentIndex: 0
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "previous"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Previous"
                        visible: stocktransfer.stage > 0
                        onClicked: stageindicator.currentIndex = stocktransfer.stage - 1
                    }
                    Button {
                        objectName: "forward"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: stocktransfer.stage < 2 ? "Next" : "Done"
                        onClicked: stocktransfer.forward()
                    }
                }
            }
        }
        Item {
            Layout.preferredWidth: approot.width
            Layout.fillHeight: true
            clip: true

            // ---- stage 0: the wanted products ----
            ListView {
                id: productlistview
                objectName: "productlistview"
                anchors.fill: parent
                clip: true
                currentIndex: -1
                visible: stocktransfer.stage === 0
                model: stocktransfer.requestedquantity
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                Component.onCompleted: positionViewAtBeginning()
                header: ColumnLayout {
                    id: content
                    width: approot.width
                    spacing: 0
                    ListTitle {
                        Layout.preferredWidth: approot.width - 20
                        Layout.alignment: Qt.AlignHCenter
                        text: "Products"
                    }
                    Rectangle {
                        Layout.preferredWidth: approot.width
                        Layout.preferredHeight: productbuttons.implicitHeight + 20
                        ColumnLayout {
                            id: productbuttons
                            width: parent.width - 20
                            anchors.centerIn: parent
                            spacing: 10
                            Button {
                                objectName: "removeall"
                                Layout.fillWidth: true
                                font.pixelSize: 12
                                text: "Remove All Products"
                                onClicked: removeallPopup.open()
                            }
                            Button {
                                objectName: "manualadd"
                                Layout.fillWidth: true
                                font.pixelSize: 12
                                text: "Manually Add Products"
                                onClicked: productsearchPopup.open()
                            }
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
                    }
                }
                delegate: SwipeDelegate {
                    id: swipeDelegate
                    width: productlistview.width
                    readonly property int rowquantity: quantity
                    readonly property int rowproduct: product_id
                    implicitHeight: rowcontent.implicitHeight + topPadding + bottomPadding
                    contentItem: DelegateProductQuantitySwipeable {
                        id: rowcontent
                        roleList: stocktransfer.requestedquantity.roleList
                        imagesource: imagesmall
                        quantitytext: quantity
                    }
                    background: Rectangle {
                        color: swipeDelegate.visualFocus ? (swipeDelegate.down ? "#cce0ff" : "#e5efff")
                                                         : (swipeDelegate.down ? "#bdbebf" : "#ffffff")
                        Behavior on x {
                            enabled: !swipeDelegate.down
                            NumberAnimation { duration: 400; easing.type: Easing.InOutCubic }
                        }
                        Rectangle {
                            width: parent.height
                            height: parent.width
                            rotation: 90
                            anchors.centerIn: parent
                            gradient: Gradient {
                                GradientStop { position: 0; color: "#88000000" }
                                GradientStop { position: 0.1; color: "#00000000" }
                                GradientStop { position: 1.0; color: "#00000000" }
                            }
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.primaryColor }
                    }
                    swipe.right: Rectangle {
                        id: adjustQuantity
                        width: parent.width
                        height: parent.height
                        clip: true
                        color: swipeDelegate.swipe.complete && swipeDelegate.pressed ? "#333" : "#444"
                        SpinBox {
                            id: box
                            objectName: "box"
                            anchors.centerIn: parent
                            editable: true
                            from: 0
                            to: 2147483647
                            value: swipeDelegate.rowquantity
                            visible: swipeDelegate.swipe.complete || swipeDelegate.pressed
                            onValueChanged: {
                                if (value != swipeDelegate.rowquantity)
                                    stocktransfer.requestedquantity.setQuantity(swipeDelegate.rowproduct, value)
                            }
                        }
                    }
                }
            }
            Button {
                text: "Back to top"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: appstyle.padl
                visible: stocktransfer.stage === 0 && productlistview.contentY > 100
                onClicked: productlistview.positionViewAtBeginning()
            }

            // ---- stage 1: the locations ----
            ListView {
                id: listview
                objectName: "locationlistview"
                anchors.fill: parent
                currentIndex: -1
                visible: stocktransfer.stage === 1
                model: availablelocationsmodel
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                Component.onCompleted: positionViewAtBeginning()
                header: Column {
                    width: approot.width
                    TopArea {
                        id: toparea
                        width: parent.width
                        height: locgrid.implicitHeight + 40
                        Grid {
                            id: locgrid
                            columns: 1
                            spacing: 10
                            anchors.fill: parent
                            anchors.margins: 20
                            TextField {
                                objectName: "locationsearch"
                                width: locgrid.width
                                height: appstyle.textfieldheight
                                placeholderText: "Find Location..."
                                onTextChanged: availablelocationsmodel.search(text)
                                SearchClear { }
                            }
                        }
                    }
                    ListTitle {
                        text: "Locations"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: appstyle.padm
                        anchors.rightMargin: appstyle.padm
                    }
                }
                delegate: Item {
                    anchors.left: parent ? parent.left : undefined
                    anchors.right: parent ? parent.right : undefined
                    anchors.leftMargin: appstyle.padm
                    anchors.rightMargin: appstyle.padm
                    height: item.height
                    DelegateLocationFulfilment {
                        id: item
                        colour: stocktransfer.colourcode(locationmatches, desiredtotal)
                        onClicked: {
                            stockatlocationPopup.currentlocation_id = location_id
                            locproductsmodel.quantity_id = quantity_id
                            locproductsmodel.desiredproducts = stcart.unassignedproducts
                            stockatlocationPopup.open()
                        }
                    }
                }
            }
            Button {
                text: "Back to top"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: appstyle.padl
                visible: stocktransfer.stage === 1 && listview.contentY > 100
                onClicked: {
                    listview.positionViewAtBeginning()
                    if (listview.contentY !== listview.originY)
                        listview.contentY = listview.originY
                }
            }

            // ---- stage 2: the review ----
            ListView {
                id: cartlistview
                objectName: "cartlistview"
                anchors.fill: parent
                clip: true
                currentIndex: -1
                visible: stocktransfer.stage === 2
                model: stcart
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                Component.onCompleted: positionViewAtBeginning()
                header: ColumnLayout {
                    width: approot.width
                    spacing: 0
                    ListTitle {
                        Layout.preferredWidth: approot.width - 20
                        Layout.alignment: Qt.AlignHCenter
                        text: "Products"
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: "lightgrey" }
                }
                section.property: "locationtitle"
                section.criteria: ViewSection.FullString
                section.delegate: ItemDelegate {
                    id: control
                    width: cartlistview.width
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
                delegate: Item {
                    anchors.left: parent ? parent.left : undefined
                    anchors.right: parent ? parent.right : undefined
                    anchors.leftMargin: appstyle.padm
                    anchors.rightMargin: appstyle.padm
                    height: proditem.height
                    ProductDelegateQuantity {
                        id: proditem
                        width: parent.width
                        roleList: stcart.roleList
                        quantitytext: assigned
                        imagesource: imagesmall
                    }
                }
            }
            Button {
                text: "Back to top"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: appstyle.padl
                visible: stocktransfer.stage === 2 && cartlistview.contentY > 100
                onClicked: cartlistview.positionViewAtBeginning()
            }
        }
    }

    ElementScanProgress { }
    ElementScanSuggest { }

    Popup {
        id: noproductsPopup
        objectName: "noproductsPopup"
        modal: true
        focus: true
        x: (stocktransfer.width - width) / 2
        y: stocktransfer.height / 6
        width: Math.min(stocktransfer.width, stocktransfer.height) / 3 * 2
        height: noproductsColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: noproductsColumn
            anchors.fill: parent
            spacing: 20
            Label { text: "No Products Selected"; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "You have not selected any products you want transfered to your store. Please select some if you wish to continue."
            }
            RowLayout {
                spacing: 10
                Button { objectName: "noproductsok"; Layout.fillWidth: true; text: "Ok"; onClicked: noproductsPopup.close() }
            }
        }
    }

    Popup {
        id: assignmentcompletePopup
        objectName: "assignmentcompletePopup"
        modal: true
        focus: true
        x: (stocktransfer.width - width) / 2
        y: stocktransfer.height / 6
        width: approot.width - 80
        height: assignmentcompleteColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: assignmentcompleteColumn
            anchors.fill: parent
            spacing: 20
            Label {
                Layout.preferredWidth: approot.width - 120
                text: "Location Request Assignment Complete"
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.preferredWidth: approot.width - 120
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "You have assigned which stores you wish to request all products from!"
            }
            RowLayout {
                spacing: 10
                Button { objectName: "assignmentok"; Layout.fillWidth: true; text: "Ok"; onClicked: assignmentcompletePopup.close() }
            }
        }
    }

    // ---- stage 0 popups ----

    Popup {
        id: removeallPopup
        objectName: "removeallPopup"
        modal: true
        focus: true
        x: (stocktransfer.width - width) / 2
        y: stocktransfer.height / 6
        width: Math.min(stocktransfer.width, stocktransfer.height) / 3 * 2
        height: removeallColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: removeallColumn
            anchors.fill: parent
            spacing: 20
            Label { text: "Remove All Products"; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "Are you sure you wish to remove all products currently listed?"
            }
            RowLayout {
                spacing: 10
                Button {
                    objectName: "removeallok"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Ok"
                    onClicked: {
                        stocktransfer.requestedquantity.clearQuantities()
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button {
                    objectName: "removeallcancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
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
        x: 20
        y: 20
        width: approot.width - 40
        height: stocktransfer.height - 40
        ColumnLayout {
            id: productsearchColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: productsearchlist
                objectName: "productsearchlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: productsmodel
                header: TextField {
                    objectName: "productsearch"
                    width: productsearchlist.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Product..."
                    onTextChanged: productsmodel.search = text
                    SearchClear { }
                }
                delegate: ProductDelegateQuantity {
                    width: productsearchlist.width
                    roleList: productsmodel.roleList
                    imagesource: imagesmall
                    quantitytext: quantity
                    onClicked: stocktransfer.chooseProduct(product_id, quantity)
                }
            }
            Button {
                objectName: "productsearchdone"
                Layout.fillWidth: true
                text: "Done"
                onClicked: productsearchPopup.close()
            }
        }
    }

    function chooseProduct(product_id, held) {
        if (held == 0) {
            noneavailable.open()
            return
        }
        var current = requestedquantity.getQuantity(product_id)
        console.log("product_id:" + product_id)
        console.log("getQuantity:" + current)
        // the limit first, so that the value is not cut by the previous one
        manualval.to = held
        manualval.value = current > 0 ? current : 1
        manualquantityPopup.currentproduct_id = product_id
        manualquantityPopup.open()
    }

    Popup {
        id: manualquantityPopup
        objectName: "manualquantityPopup"
        property int currentproduct_id: 0
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: manualcol.implicitHeight + 40
        ColumnLayout {
            id: manualcol
            anchors.fill: parent
            spacing: 10
            Label { text: "Add Products"; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "How many do you wish to add?"
            }
            SpinBox {
                id: manualval
                objectName: "manualval"
                Layout.fillWidth: true
                editable: true
                from: 0
                to: 2147483647
            }
            Button {
                objectName: "manualsave"
                Layout.fillWidth: true
                text: "Save"
                onClicked: {
                    stocktransfer.requestedquantity.setQuantity(manualquantityPopup.currentproduct_id, manualval.value)
                    manualnotification.open()
                    manualquantityPopup.close()
                }
            }
            Button {
                objectName: "manualcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: manualquantityPopup.close()
            }
        }
    }

    Popup {
        id: noneavailable
        objectName: "noneavailable"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: nonecol.implicitHeight + 40
        ColumnLayout {
            id: nonecol
            width: approot.width - 80
            spacing: 10
            Text {
                Layout.preferredWidth: approot.width - 80
                wrapMode: Text.WordWrap
                text: "This product has no remaining stock at other locations"
            }
            Button { objectName: "noneavailableok"; Layout.fillWidth: true; text: "Okay"; onClicked: noneavailable.close() }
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
        height: notecol.implicitHeight + 40
        ColumnLayout {
            id: notecol
            width: approot.width - 80
            spacing: 10
            Text {
                Layout.preferredWidth: approot.width - 80
                wrapMode: Text.WordWrap
                text: "Product has been added to list"
            }
            Button { objectName: "manualnotificationdone"; Layout.fillWidth: true; text: "Done"; onClicked: manualnotification.close() }
        }
    }

    // ---- stage 1 popups ----

    Popup {
        id: stockatlocationPopup
        objectName: "stockatlocationPopup"
        property int currentlocation_id: 0
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: stocktransfer.height - 40
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            ListView {
                id: locproductlist
                objectName: "locproductlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: locproductsmodel
                header: ColumnLayout {
                    width: locproductlist.width
                    Button {
                        objectName: "requestall"
                        Layout.fillWidth: true
                        text: "Request All"
                        onClicked: {
                            var id = stockatlocationPopup.currentlocation_id
                            availablelocationsmodel.setQuantities(id, locproductsmodel.fulfillable())
                            stcart.setQuantities(id, locproductsmodel.fulfillable())
                            stockatlocationPopup.close()
                        }
                    }
                    TextField {
                        id: locproductsearch
                        objectName: "locproductsearch"
                        Layout.fillWidth: true
                        Layout.preferredHeight: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: locproductsmodel.search = text
                        SearchClear { }
                        Connections {
                            target: stocktransfer
                            function onClearLocationSearch() { locproductsearch.text = "" }
                        }
                    }
                }
                delegate: ProductDelegateQuantity {
                    width: locproductlist.width
                    roleList: locproductsmodel.roleList
                    imagesource: model.image !== undefined ? model.image : ""
                    currenttext: model.desiredquantity !== undefined ? model.desiredquantity : 0
                    expectedtext: quantity
                    colour: stocktransfer.colourcode(quantity, model.desiredquantity !== undefined ? model.desiredquantity : 0)
                    onClicked: {
                        var wanted = model.desiredquantity !== undefined ? model.desiredquantity : quantity
                        locationparitalPopup.currentproduct_id = product_id
                        partialval.value = wanted <= quantity ? wanted : quantity
                        locationparitalPopup.open()
                        stocktransfer.clearLocationSearch()
                    }
                }
            }
            Button {
                objectName: "stockatlocationcancel"
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: stockatlocationPopup.close()
            }
        }
    }

    signal clearLocationSearch()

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
            Label { text: "Add Products To Request"; font.bold: true }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "How many to you wish to request from list location?"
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
                    stcart.setQuantity(stockatlocationPopup.currentlocation_id, locationparitalPopup.currentproduct_id,
                                       partialval.value)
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

    ElementAlertLayer {
        id: alert
        objectName: "alert"
    }
}
