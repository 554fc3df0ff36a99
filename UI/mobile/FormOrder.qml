import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The handheld sale form: scanned or hand-added products are saved as an
// order (with its customer and addresses) or untagged for another reason.
OrderModel {
    id: ordermodel
    width: approot.width
    height: approot.height

    property string pagetitle: order_id === 0 ? "New Sale" : "Edit Sale"
    property bool allowmanualadjust: false
    readonly property bool maywrite: appsettings.secureAccess("permissions/tags", "write")
    // products whose quantity was set by hand: their extra units carry no tags
    property var handadded: ({})
    // said once the save is done, before the page closes
    property string pendingnotice: ""
    property bool closeafteralert: false

    function setByHand(product_id, quantity) {
        quantities.setQuantity(product_id, quantity)
        var hand = handadded
        hand[product_id] = true
        handadded = hand
    }

    function refused() {
        if (appsettings.secureAccess("permissions/tags", "write"))
            return false
        untagcat.visible = false
        custdetails.visible = false
        alert.message = "You do not have permission to record sales or untag products."
        return true
    }

    function finishSave() {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        reader.reset()
        stackView.cleanPop()
    }

    function saved() {
        if (pendingnotice !== "") {
            closeafteralert = true
            alert.message = pendingnotice
            pendingnotice = ""
            return
        }
        finishSave()
    }

    onSaveSuccessful: saved()
    onSaveFailed: {
        pendingnotice = ""
        alert.message = message
    }

    Connections {
        target: ordermodel.quantities
        function onSaveSuccessful() {
            if (ordermodel.saveasorder)
                return
            if (Object.keys(ordermodel.handadded).length > 0)
                ordermodel.pendingnotice = "Products added by hand carry no tags: they were left unchanged."
            ordermodel.saved()
        }
        function onSaveFailed(message) {
            if (!ordermodel.saveasorder)
                alert.message = message
        }
        function onRemovestockvaluesChanged() {
            console.log("ProductQuantityTableModel:onRemovestockvaluesChanged")
            locquan.removestockvalues = ordermodel.quantities.removestockvalues
        }
    }

    // an address that cannot be saved is said before the page closes
    Connections {
        target: ordermodel.billingaddress
        function onSaveFailed(errorMsg) { ordermodel.pendingnotice = "Billing address: " + errorMsg }
    }
    Connections {
        target: ordermodel.shippingaddress
        function onSaveFailed(errorMsg) { ordermodel.pendingnotice = "Shipping address: " + errorMsg }
    }

    Connections {
        target: reader
        function onEpcsChanged() { ordermodel.quantities.addTags(reader.epcs) }
    }

    Rectangle {
        anchors.fill: parent
    }

    HistoryReasonsTableModel {
        id: historyreasons
        objectName: "historyreasons"
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: ordermodel.quantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.height + 40
                Column {
                    id: grid
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 10
                    Row {
                        id: actions
                        width: parent.width
                        spacing: 10
                        readonly property int count: ordermodel.maywrite ? 3 : 2
                        readonly property real buttonwidth: (width - spacing * (count - 1)) / count
                        Button {
                            objectName: "scanbutton"
                            text: "Scan"
                            width: actions.buttonwidth
                            height: appstyle.rowheight
                            onClicked: reader.scan()
                        }
                        Button {
                            objectName: "clearbutton"
                            text: "Clear"
                            width: actions.buttonwidth
                            height: appstyle.rowheight
                            onClicked: {
                                reader.reset()
                                ordermodel.quantities.clearQuantities()
                                ordermodel.handadded = {}
                            }
                        }
                        Button {
                            objectName: "savebutton"
                            text: "Save"
                            visible: ordermodel.maywrite
                            width: actions.buttonwidth
                            height: appstyle.rowheight
                            onClicked: {
                                if (ordermodel.quantities.products === 0)
                                    alert.message = "No products have been selected"
                                else if (ordermodel.order_id === 0)
                                    untagcat.visible = true
                                else
                                    custdetails.visible = true
                            }
                        }
                    }
                    TextField {
                        objectName: "searchfield"
                        width: parent.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Product..."
                        onTextChanged: ordermodel.quantities.search = text
                        SearchClear {}
                    }
                }
                Rectangle {
                    id: reading
                    anchors.fill: parent
                    color: "blue"
                    gradient: Gradient {
                        GradientStop { position: 0; color: Style.gradientStartColor }
                        GradientStop { position: 1; color: Style.gradientEndColor }
                    }
                    visible: reader.triggerState ? true : (reader.isProcessing ? true : false)
                    Column {
                        anchors.centerIn: parent
                        spacing: 10
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            color: "white"
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            text: reader.triggerState ? "Scanning In Progress" : "Processing Found Tags"
                        }
                        Image {
                            id: readingimage
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: "qrc:/images/WaitNotew.png"
                            RotationAnimation on rotation {
                                from: 0; to: 360; duration: 1500
                                loops: Animation.Infinite
                                running: reading.visible
                            }
                        }
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: parent.width - 2 * appstyle.padm
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Products"
                Button {
                    objectName: "filterbutton"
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
                height: optionscol.height + 20
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "lightgrey"
                }
                Column {
                    id: optionscol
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
                        enabled: ordermodel.allowmanualadjust
                        onClicked: productsearchPopup.open()
                    }
                    Switch {
                        objectName: "manualswitch"
                        width: parent.width
                        font.pixelSize: 12
                        text: "Allow manual adjustments"
                        checked: ordermodel.allowmanualadjust
                        onCheckedChanged: {
                            if (checked !== ordermodel.allowmanualadjust)
                                ordermodel.allowmanualadjust = checked
                        }
                    }
                }
            }
        }

        delegate: Item {
            width: listview.width
            height: rowcol.height + 2 * appstyle.padm
            clip: true
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "lightgrey"
            }
            Column {
                id: rowcol
                anchors.centerIn: parent
                width: parent.width - 2 * appstyle.padm
                spacing: appstyle.padm
                DelegateProductQuantitySpinbox {
                    id: itdel
                    width: parent.width
                    roleList: ordermodel.quantities.roleList
                }
                SpinBox {
                    id: box
                    objectName: "quantitybox"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: ordermodel.allowmanualadjust
                    editable: true
                    from: -2147483647
                    to: 2147483647
                    value: model.quantity
                    onValueChanged: {
                        if (value !== model.quantity)
                            ordermodel.setByHand(model.product_id, value)
                    }
                }
            }
        }

        footer: Rectangle {
            z: 2
            width: approot.width
            height: footercol.height + 20
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: "lightgrey"
            }
            Column {
                id: footercol
                anchors.centerIn: parent
                width: parent.width - 20
                Item {
                    id: totalarea
                    width: parent.width
                    height: appstyle.textfieldheight
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        width: parent.width / 2 - appstyle.pads * 2
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        font.bold: true
                        text: "Total:"
                    }
                    Text {
                        id: textquantity
                        objectName: "textquantity"
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        width: parent.width / 2 - appstyle.pads * 2
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignRight
                        font.bold: true
                        text: ordermodel.quantities.totalquantity
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        height: 1
                        color: Style.primaryColor
                    }
                }
            }
        }
    }

    Button {
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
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
        width: Math.min(ordermodel.width, ordermodel.height) * 2 / 3
        x: (ordermodel.width - width) / 2
        y: ordermodel.height / 6
        height: removeallColumn.height + topPadding + bottomPadding
        Column {
            id: removeallColumn
            width: parent.width
            spacing: 20
            Label {
                font.bold: true
                text: "Remove All Products"
            }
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
                    width: (parent.width - parent.spacing) / 2
                    text: "Ok"
                    onClicked: {
                        ordermodel.quantities.clearQuantities()
                        ordermodel.handadded = {}
                        reader.reset()
                        removeallPopup.close()
                    }
                }
                Button {
                    id: cancelButton
                    width: (parent.width - parent.spacing) / 2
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
        height: ordermodel.height - 40
        // The list starts at its search field, wherever its rows left it.
        onOpened: productlist.positionViewAtBeginning()
        ColumnLayout {
            id: productsearchColumn
            anchors.fill: parent
            spacing: 10
            ListView {
                id: productlist
                objectName: "productlist"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: productsmodel
                header: Item {
                    width: productlist.width
                    height: appstyle.textfieldheight + 2 * appstyle.padl
                    TextField {
                        id: productsearch
                        objectName: "productsearch"
                        anchors.fill: parent
                        anchors.margins: appstyle.padl
                        placeholderText: "Find Product..."
                        onTextChanged: productsmodel.performSearch(text)
                        SearchClear {}
                    }
                }
                delegate: ProductDelegate {
                    width: productlist.width
                    roleList: productsmodel.roleList
                    onClicked: {
                        var have = ordermodel.quantities.getQuantity(model.product_id)
                        console.log("product_id:" + model.product_id)
                        console.log("getQuantity:" + have)
                        manualval.value = have > 0 ? have : 1
                        manualquantityPopup.currentproduct_id = model.product_id
                        manualquantityPopup.open()
                    }
                }
            }
            Button {
                Layout.fillWidth: true
                text: "Done"
                onClicked: productsearchPopup.close()
            }
        }
    }

    ProductsModel {
        id: productsmodel
        objectName: "productsmodel"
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
        height: manualcol.height + 40
        Column {
            id: manualcol
            width: parent.width
            spacing: 10
            Label {
                font.bold: true
                text: "Add Products"
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "How many do you wish to add?"
            }
            SpinBox {
                id: manualval
                objectName: "manualval"
                width: parent.width
                editable: true
                from: 0
                to: 2147483647
            }
            Button {
                objectName: "manualsave"
                width: parent.width
                text: "Save"
                onClicked: {
                    ordermodel.setByHand(manualquantityPopup.currentproduct_id, manualval.value)
                    manualnotification.open()
                    manualquantityPopup.close()
                }
            }
            Button {
                width: parent.width
                text: "Cancel"
                onClicked: manualquantityPopup.close()
            }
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
            width: parent.width
            spacing: 10
            Text {
                width: approot.width - 80
                wrapMode: Text.WordWrap
                text: "Product has been added to list"
            }
            Button {
                width: parent.width
                text: "Done"
                onClicked: manualnotification.close()
            }
        }
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            ordermodel.quantities.filtermap = productfilter.filtermap
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: ordermodel.quantities
        filtermodel: productfilter
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageTaggingHome"
                    ? Qt.styleHints.startDragDistance : 0
    }

    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: ordermodel.quantities.removestockvalues.length > 0
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: removecol
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true

            LocationsQuantitiesTableModel {
                id: locquan
                objectName: "locquan"
                removestockvalues: ordermodel.quantities.removestockvalues
            }

            ListView {
                id: removelist
                objectName: "removelist"
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                model: locquan
                header: Column {
                    width: removelist.width
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.bold: true
                        text: "Action Confirmation Required"
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        text: "These tagged products currently belong to the following locations stock counts:"
                    }
                    Item { width: 1; height: 10 }
                }
                delegate: Item {
                    width: removelist.width - 2 * appstyle.padm
                    x: appstyle.padm
                    height: itema.height
                    ProductDelegateQuantity {
                        id: itema
                        width: parent.width
                        roleList: locquan.roleList
                        imagesource: model.imagesmall
                        quantitytext: model.quantity
                    }
                }
                section.property: "location"
                section.criteria: ViewSection.FullString
                section.delegate: ItemDelegate {
                    id: control
                    width: removelist.width
                    background: Rectangle { color: Style.primaryColor }
                    contentItem: Text {
                        text: section
                        visible: section !== ""
                        font.bold: true
                        color: Style.primaryTextColor
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
                footer: Column {
                    width: removelist.width - 20
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    Item { width: 1; height: 10 }
                    Button {
                        objectName: "reducestock"
                        width: parent.width
                        text: "Reduce Location's Stock Levels"
                        onClicked: {
                            if (ordermodel.refused())
                                return
                            ordermodel.quantities.removestockconfirm = true
                            ordermodel.quantities.markTagsSold(true)
                        }
                    }
                    Button {
                        objectName: "keepstock"
                        width: parent.width
                        text: "Don't Change Locations Stock Level"
                        onClicked: {
                            if (ordermodel.refused())
                                return
                            ordermodel.quantities.markTagsSold(true)
                        }
                    }
                    Button {
                        objectName: "cancelremove"
                        width: parent.width
                        text: "Cancel"
                        onClicked: ordermodel.quantities.removestockvalues = []
                    }
                }
            }
        }
    }

    Rectangle {
        id: untagcat
        objectName: "untagcat"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true

            ListView {
                id: untaglist
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                header: Column {
                    width: untaglist.width
                    spacing: 10
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.bold: true
                        text: "Action Confirmation Required"
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "This will mark these tags as deleted so they are no longer tracked. Please select the reason you are untagging these products:"
                    }
                    ButtonGroup { id: untaggroup }
                    RadioDelegate {
                        objectName: "saleradio"
                        width: parent.width
                        text: "This was a sale/order"
                        ButtonGroup.group: untaggroup
                        checked: ordermodel.saveasorder
                        onCheckedChanged: {
                            if (checked)
                                ordermodel.saveasorder = true
                        }
                    }
                    RadioDelegate {
                        objectName: "otherradio"
                        width: parent.width
                        text: "Untagging for another reason"
                        ButtonGroup.group: untaggroup
                        checked: !ordermodel.saveasorder
                        onCheckedChanged: {
                            if (checked)
                                ordermodel.saveasorder = false
                        }
                    }
                    Text {
                        width: parent.width
                        visible: !ordermodel.saveasorder
                        text: "Please Specify:"
                    }
                    ComboBox {
                        id: reasoncombo
                        objectName: "reasoncombo"
                        width: parent.width
                        visible: !ordermodel.saveasorder
                        font.pixelSize: 10
                        textRole: "title"
                        currentIndex: 0
                        model: ListModel {
                            ListElement { reason_id: 6; title: "Unspecified / Unknown" }
                            ListElement { reason_id: 7; title: "Untracked Sale" }
                            ListElement { reason_id: 8; title: "Untracked Transfer" }
                            ListElement { reason_id: 9; title: "Defective" }
                            ListElement { reason_id: 10; title: "Used For Parts" }
                            ListElement { reason_id: 11; title: "Lack Of Turnover" }
                            ListElement { reason_id: 12; title: "Stolen" }
                        }
                        onCurrentIndexChanged: {
                            if (currentIndex < 0)
                                return
                            var id = model.get(currentIndex).reason_id
                            if (id !== ordermodel.quantities.untagcause)
                                ordermodel.quantities.untagcause = id
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        text: "Are you sure you wish to continue?"
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 20
                        Button {
                            objectName: "untagyes"
                            text: "Yes"
                            width: ordermodel.width / 4
                            height: appstyle.rowheight
                            onClicked: {
                                if (ordermodel.refused())
                                    return
                                if (ordermodel.saveasorder) {
                                    custdetails.visible = true
                                    untagcat.visible = false
                                    return
                                }
                                untagcat.visible = false
                                if (ordermodel.quantities.getTags().length === 0) {
                                    alert.message = "The listed products were added by hand and carry no tags: they were left unchanged."
                                    return
                                }
                                ordermodel.quantities.markTagsSold()
                            }
                        }
                        Button {
                            objectName: "untagno"
                            text: "No"
                            width: ordermodel.width / 4
                            height: appstyle.rowheight
                            onClicked: untagcat.visible = false
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: reasoneditorPopup
        objectName: "reasoneditorPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: ordermodel.height - 80

        StockCustomReasonsModel {
            id: customreasons
            objectName: "customreasons"
        }

        ListView {
            id: reasonlist
            objectName: "reasonlist"
            anchors.fill: parent
            clip: true
            model: customreasons
            footerPositioning: ListView.OverlayFooter
            ScrollIndicator.vertical: ScrollIndicator {}
            header: Column {
                width: reasonlist.width
                Label {
                    width: parent.width
                    padding: 10
                    font.bold: true
                    font.pixelSize: 10
                    color: Style.primaryTextColor
                    background: Rectangle { color: Style.primaryColor }
                    text: "Custom Markdown Reasons"
                }
                TextField {
                    objectName: "reasonsearch"
                    width: parent.width
                    placeholderText: "Search..."
                    text: ""
                    onTextChanged: customreasons.search(text)
                }
            }
            delegate: ItemDelegate {
                width: reasonlist.width
                text: model.title
                onClicked: {
                    customreason.load(model.stockcustomreason_id)
                    reasonaddPopup.open()
                }
            }
            footer: Column {
                z: 2
                width: reasonlist.width
                Button {
                    objectName: "addreason"
                    width: parent.width
                    text: "Add New Reason"
                    onClicked: {
                        customreason.load(0)
                        reasonaddPopup.open()
                    }
                }
                Button {
                    width: parent.width
                    text: "Cancel"
                    onClicked: reasoneditorPopup.close()
                }
            }
        }
    }

    StockCustomReasonModel {
        id: customreason
        objectName: "customreason"
        onSaveSuccessful: {
            reasonaddPopup.close()
            customreasons.reset()
            historyreasons.reset()
        }
        onSaveFailed: reasonaddPopup.errortext = message
    }

    Popup {
        id: reasonaddPopup
        objectName: "reasonaddPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: ordermodel.height - 80
        // why the last save or delete was refused
        property string errortext: ""
        onOpened: errortext = ""

        ColumnLayout {
            anchors.fill: parent
            ListView {
                id: reasonform
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                ScrollIndicator.vertical: ScrollIndicator {}
                header: Column {
                    width: reasonform.width
                    spacing: 5
                    Label {
                        width: parent.width
                        padding: 10
                        font.bold: true
                        font.pixelSize: 10
                        color: Style.primaryTextColor
                        background: Rectangle { color: Style.primaryColor }
                        text: "Add Custom Markdown Reason"
                    }
                    Text { text: "Title:" }
                    TextField {
                        objectName: "reasontitle"
                        width: parent.width
                        text: customreason.title
                        onTextChanged: customreason.title = text
                    }
                    Text { text: "Type:" }
                    ComboBox {
                        objectName: "reasontype"
                        width: parent.width
                        model: ["MARKDOWN", "MARKUP", "BOTH"]
                        currentIndex: model.indexOf(customreason.type)
                        onCurrentIndexChanged: {
                            if (currentIndex >= 0 && model[currentIndex] !== customreason.type)
                                customreason.type = model[currentIndex]
                        }
                    }
                    Text {
                        id: reasonerror
                        objectName: "reasonerror"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: "red"
                        text: reasonaddPopup.errortext
                        visible: text !== ""
                    }
                }
            }
            Button {
                objectName: "reasondelete"
                Layout.fillWidth: true
                text: "Delete"
                visible: customreason.stockcustomreason_id !== 0 && ordermodel.maywrite
                onClicked: {
                    if (!appsettings.secureAccess("permissions/tags", "write")) {
                        reasonaddPopup.errortext = "You do not have permission to change the reasons."
                        return
                    }
                    customreason.trash()
                }
            }
            Button {
                objectName: "reasonsave"
                Layout.fillWidth: true
                text: "Save"
                visible: ordermodel.maywrite
                onClicked: {
                    if (!appsettings.secureAccess("permissions/tags", "write")) {
                        reasonaddPopup.errortext = "You do not have permission to change the reasons."
                        return
                    }
                    customreason.save()
                }
            }
            Button {
                Layout.fillWidth: true
                text: "Cancel"
                onClicked: reasonaddPopup.close()
            }
        }
    }

    Rectangle {
        id: custdetails
        objectName: "custdetails"
        anchors.fill: parent
        visible: false
        color: Qt.rgba(1, 1, 1, 0.8)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 20
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true

            // built when shown, so the country pickers start on the address
            // as loaded
            Loader {
                id: custloader
                anchors.fill: parent
                anchors.margins: 1
                active: custdetails.visible
                sourceComponent: custcomponent
            }
        }
    }

    Component {
        id: custcomponent
        ListView {
            id: custlist
            objectName: "custlist"
            clip: true
            ScrollBar.vertical: ScrollBar {}
            header: Column {
                width: custlist.width
                Item { width: 1; height: 10 }
                Text {
                    x: 10
                    width: parent.width - 20
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    font.bold: true
                    text: "Action Confirmation Required"
                }
                Item { width: 1; height: 10 }
                Text {
                    x: 10
                    width: parent.width - 20
                    wrapMode: Text.WordWrap
                    text: "Do you wish to enter customer details:"
                }
                ButtonGroup { id: custgroup }
                RadioDelegate {
                    objectName: "custno"
                    width: parent.width
                    text: "No"
                    ButtonGroup.group: custgroup
                    checked: !ordermodel.savecustomer
                    onCheckedChanged: {
                        if (checked)
                            ordermodel.savecustomer = false
                    }
                }
                RadioDelegate {
                    objectName: "custyes"
                    width: parent.width
                    text: "Yes"
                    ButtonGroup.group: custgroup
                    checked: ordermodel.savecustomer
                    onCheckedChanged: {
                        if (checked)
                            ordermodel.savecustomer = true
                    }
                }
                Column {
                    width: parent.width
                    visible: ordermodel.savecustomer
                    SectionHeading { text: "Customer Details" }
                    CustomerField { caption: "Honorific:"; record: ordermodel.customer; member: "honorific" }
                    CustomerField { caption: "First Name:"; record: ordermodel.customer; member: "firstname" }
                    CustomerField { caption: "Last Name:"; record: ordermodel.customer; member: "lastname" }
                    CustomerField { caption: "Email:"; record: ordermodel.customer; member: "email" }
                    CustomerField { caption: "Phone:"; record: ordermodel.customer; member: "phone" }
                    CustomerField { caption: "Fax:"; record: ordermodel.customer; member: "fax" }
                    CustomerField { caption: "Mobile:"; record: ordermodel.customer; member: "mobile" }
                    Item { width: 1; height: 10 }
                    SectionHeading { text: "Billing Address" }
                    AddressFields { objectName: "billingfields"; address: ordermodel.billingaddress }
                    Item { width: 1; height: 10 }
                    SectionHeading { text: "Shipping Address" }
                    CheckDelegate {
                        objectName: "usebilling"
                        width: parent.width
                        text: "Use Billing As Shipping Address"
                        checked: ordermodel.usebillingasshipping
                        onCheckedChanged: {
                            if (ordermodel.usebillingasshipping !== checked)
                                ordermodel.usebillingasshipping = checked
                        }
                    }
                    AddressFields {
                        objectName: "shippingfields"
                        address: ordermodel.shippingaddress
                        visible: !ordermodel.usebillingasshipping
                    }
                }
                Item { width: 1; height: 10 }
                Text {
                    x: 10
                    width: parent.width - 20
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: "Are you sure you wish to continue?"
                }
                Item { width: 1; height: 10 }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 20
                    Button {
                        objectName: "custsave"
                        text: "Save"
                        width: ordermodel.width / 4
                        height: appstyle.rowheight
                        onClicked: {
                            if (ordermodel.refused())
                                return
                            ordermodel.pendingnotice = ""
                            // hidden first: a refused save then shows its alert
                            custdetails.visible = false
                            ordermodel.save()
                        }
                    }
                    Button {
                        objectName: "custcancel"
                        text: "Cancel"
                        width: ordermodel.width / 4
                        height: appstyle.rowheight
                        onClicked: custdetails.visible = false
                    }
                }
                Item { width: 1; height: 10 }
            }
        }
    }

    component SectionHeading: ItemDelegate {
        width: parent ? parent.width : 0
        font.pixelSize: 10
        font.bold: true
        background: Rectangle { color: "#89a7c2" }
    }

    component CustomerField: Column {
        property string caption
        property var record
        property string member
        width: parent ? parent.width : 0
        ItemDelegate {
            width: parent.width
            text: caption
        }
        TextField {
            objectName: "field_" + member
            x: 10
            width: parent.width - 20
            text: record ? record[member] : ""
            onTextChanged: {
                if (record && record[member] !== text)
                    record[member] = text
            }
        }
    }

    component AddressFields: Column {
        id: addressfields
        property var address
        width: parent ? parent.width : 0
        CustomerField { caption: "Address 1 :"; record: addressfields.address; member: "address1" }
        CustomerField { caption: "Address 2:"; record: addressfields.address; member: "address2" }
        CustomerField { caption: "City :"; record: addressfields.address; member: "city" }
        CustomerField { caption: "County :"; record: addressfields.address; member: "county" }
        ItemDelegate {
            width: parent.width
            text: "Country :"
        }
        ComboBox {
            id: countrypicker
            objectName: "countrypicker"
            x: 10
            width: parent.width - 20
            font.pixelSize: 10
            textRole: "country"
            model: CountriesModel { id: countries }
            // the stored country; a new address starts on the United Kingdom
            currentIndex: addressfields.address ? countries.indexOf(addressfields.address.country_code) : -1
            function startOnDefault() {
                var a = addressfields.address
                if (!a || a.address_id !== 0 || a.country_code !== "" || count === 0)
                    return
                var row = find("United Kingdom")
                if (row >= 0)
                    a.country_code = countries.getCountryCode(row)
            }
            onCountChanged: startOnDefault()
            Component.onCompleted: startOnDefault()
            onCurrentIndexChanged: {
                if (currentIndex < 0 || !addressfields.address)
                    return
                var code = countries.getCountryCode(currentIndex)
                if (code !== addressfields.address.country_code)
                    addressfields.address.country_code = code
            }
        }
        CustomerField { caption: "Postcode :"; record: addressfields.address; member: "postcode" }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        anchors.fill: parent
        onMessageChanged: {
            if (message === "" && ordermodel.closeafteralert) {
                ordermodel.closeafteralert = false
                ordermodel.finishSave()
            }
        }
    }

    Button {
        objectName: "debugbutton"
        text: "Debug Options"
        width: 300
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: appsettings.debugmode
        onClicked: debugoptionsPopup.open()
    }

    Popup {
        id: debugoptionsPopup
        objectName: "debugoptionsPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: debugcol.height + 40
        Column {
            id: debugcol
            width: parent.width
            spacing: 10
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 20
                font.bold: true
                font.underline: true
                text: "Debug Options"
            }
            Repeater {
                model: [1, 5, 10, 50, 100, 500]
                Button {
                    width: debugcol.width
                    text: modelData === 1 ? "Add 1 Random Tag" : "Add " + modelData + " Random Tags"
                    onClicked: ordermodel.quantities.debugAddTags(modelData)
                }
            }
            Button {
                width: debugcol.width
                text: "Close"
                onClicked: debugoptionsPopup.close()
            }
        }
    }
}
