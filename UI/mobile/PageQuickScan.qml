import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Reads the tags around into a quick scan, saves or e-mails it through the
// server and lists the scans saved before at this location.
Rectangle {
    id: root
    property string pagetitle: "Quick Scan"

    width: approot.width
    height: approot.height
    color: "white"

    ProductQuantityTableModel {
        id: productquantities
        objectName: "productquantities"
    }

    QuickScanSubmitModel {
        id: quickscansubmit
        objectName: "quickscansubmit"
        onSaveSuccessful: savedsuccess.open()
        onSaveFailed: {
            savedfailure.reason = message
            savedfailure.open()
        }
        onEmailSent: emailsuccessPopup.open()
        onEmailFailed: emailfailedPopup.open()
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            productquantities.filtermap = productfilter.filtermap
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: productquantities
        filtermodel: productfilter
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageTaggingHome"
                    ? Qt.styleHints.startDragDistance : 0
    }

    QuickScansTableModel {
        id: quickscansmodel
        objectName: "quickscansmodel"
        location_id: appsettings.location_id
    }

    Connections {
        target: reader
        function onEpcsChanged() { productquantities.addTags(reader.epcs) }
        function onBarcodeChanged() { productquantities.addBarcode(reader.barcode) }
    }

    FontLoader {
        id: webFont
        source: "qrc:/UI/fonts/fontawesome-webfont.ttf"
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: productquantities
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            id: content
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
                    Button {
                        objectName: "viewsaved"
                        width: parent.width
                        text: "View Previously Saved"
                        onClicked: previouslysavedPopup.open()
                    }
                    Button {
                        objectName: "clearscan"
                        width: parent.width
                        text: "Clear Scan"
                        onClicked: {
                            reader.reset()
                            productquantities.clearQuantities()
                        }
                    }
                    Button {
                        objectName: "savebutton"
                        width: parent.width
                        text: "Save"
                        visible: productquantities.totalquantity > 0
                        onClicked: {
                            console.log("Save pressed")
                            descnote.text = ""
                            console.log("descnote cleared")
                            console.log("addanote:" + addanote.visible)
                            addanote.open()
                            console.log("addanote:" + addanote.visible)
                            console.log("addanote opened")
                        }
                    }
                    Button {
                        objectName: "emailbutton"
                        width: parent.width
                        text: "Email Scan CSV"
                        visible: productquantities.totalquantity > 0
                        onClicked: enteremailPopup.open()
                    }
                    Column {
                        id: totals
                        width: parent.width
                        FieldContent {
                            objectName: "productmodels"
                            width: parent.width
                            fieldname: "Products Models"
                            fieldvalue: productquantities.products
                        }
                        FieldContent {
                            objectName: "totalquantity"
                            width: parent.width
                            fieldname: "Total Quantity"
                            fieldvalue: productquantities.totalquantity
                        }
                    }
                }
            }
            ListTitle {
                id: listtitle
                width: parent.width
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
            ItemDelegate {
                id: rowtotal
                objectName: "rowtotal"
                width: parent.width
                contentItem: Text {
                    text: productquantities.filteredproducts === productquantities.totalproducts
                          ? "Showing " + productquantities.totalproducts + " Products"
                          : "Showing " + productquantities.filteredproducts + " of "
                            + productquantities.totalproducts + " Products"
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    renderType: Text.NativeRendering
                }
            }
            Column {
                id: filtercolumn
                objectName: "filtercolumn"
                width: parent.width
                spacing: 5
                Repeater {
                    model: productfilter.activefilters
                    Button {
                        id: filtercontrol
                        x: 10
                        width: filtercolumn.width - 20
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
                                                                    : (filtercontrol.enabled ? "#999999" : "transparent")
                            Text {
                                text: "\uf057"
                                font.family: webFont.name
                                color: "#999999"
                                font.pixelSize: parent.height * 0.6
                                anchors.right: parent.right
                                anchors.rightMargin: parent.height * 0.2
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }

        delegate: Item {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: rowdelegate.height
            ProductDelegateQuantity {
                id: rowdelegate
                width: parent.width
                roleList: productquantities.roleList
                imagesource: model.imagesmall
                quantitytext: model.quantity
            }
        }

        footer: Item {
            id: totalarea
            width: listview.width
            height: appstyle.textfieldheight
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                width: parent.width / 2 - appstyle.pads
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                text: "Total:"
            }
            Text {
                id: textquantity
                anchors.right: parent.right
                anchors.rightMargin: 20
                width: parent.width / 2 - appstyle.pads
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignRight
                font.bold: true
                text: productquantities.totalquantity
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
        id: addanote
        objectName: "addanote"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: notecol.height + 40
        Column {
            id: notecol
            width: parent.width
            spacing: 5
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                font.bold: true
                font.pixelSize: 14
                text: "Action Confirmation Required"
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Add A Description (Optional):"
            }
            TextField {
                id: descnote
                objectName: "descnote"
                width: parent.width
                placeholderText: "Enter description"
                text: quickscansubmit.note
                onTextChanged: quickscansubmit.note = text
            }
            Row {
                id: noterow
                width: parent.width
                spacing: 10
                Button {
                    objectName: "notecancel"
                    width: (noterow.width - noterow.spacing) / 2
                    text: "Cancel"
                    onClicked: addanote.close()
                }
                Button {
                    objectName: "notesave"
                    width: (noterow.width - noterow.spacing) / 2
                    text: "Save"
                    onClicked: {
                        quickscansubmit.setProducts(productquantities.quantitylist())
                        quickscansubmit.setEpcs(productquantities.getTags())
                        quickscansubmit.submit()
                        addanote.close()
                    }
                }
            }
        }
    }

    Popup {
        id: savedsuccess
        objectName: "savedsuccess"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: successcol.height + 40
        Column {
            id: successcol
            width: parent.width
            spacing: 10
            Row {
                width: parent.width
                spacing: 10
                Text {
                    id: successicon
                    text: "\uf058"
                    font.family: webFont.name
                    font.pointSize: 16
                    color: "green"
                }
                Text {
                    width: parent.width - successicon.width - 10
                    wrapMode: Text.WordWrap
                    font.pointSize: 16
                    text: "The quick scan has been saved"
                }
            }
            Button {
                width: parent.width
                text: "Done"
                onClicked: savedsuccess.close()
            }
        }
    }

    Popup {
        id: savedfailure
        objectName: "savedfailure"
        property string reason
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: failurecol.height + 40
        Column {
            id: failurecol
            width: parent.width
            spacing: 10
            Row {
                width: parent.width
                spacing: 10
                Text {
                    id: failureicon
                    text: "\uf057"
                    font.family: webFont.name
                    font.pointSize: 16
                    color: "darkred"
                }
                Text {
                    width: parent.width - failureicon.width - 10
                    wrapMode: Text.WordWrap
                    font.pointSize: 16
                    text: savedfailure.reason !== "" ? savedfailure.reason : "An error occured, unable to save quick scan"
                }
            }
            Button {
                objectName: "retrybutton"
                width: parent.width
                text: "Retry"
                onClicked: {
                    quickscansubmit.submit()
                    savedfailure.close()
                }
            }
            Button {
                width: parent.width
                text: "Done"
                onClicked: savedfailure.close()
            }
        }
    }

    Popup {
        id: enteremailPopup
        objectName: "enteremailPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: enteremailcol.height + 40
        Column {
            id: enteremailcol
            width: parent.width
            spacing: 10
            Text {
                font.bold: true
                text: "Email Address"
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "Please enter your email address"
            }
            TextField {
                objectName: "emailfield"
                width: parent.width
                text: quickscansubmit.exportemail
                onTextChanged: quickscansubmit.exportemail = text
            }
            Column {
                width: parent.width
                visible: productquantities.totalfilteredquantity !== productquantities.totalquantity
                ButtonGroup { id: exportall }
                RadioButton {
                    id: exportallradio
                    objectName: "exportallradio"
                    text: "Export All"
                    checked: true
                    ButtonGroup.group: exportall
                    onClicked: quickscansubmit.exportfilter = ""
                }
                RadioButton {
                    objectName: "exportfilteredradio"
                    text: "Export Filtered"
                    ButtonGroup.group: exportall
                    onClicked: quickscansubmit.exportfilter = productfilter.json
                }
            }
            Button {
                objectName: "emailsubmit"
                width: parent.width
                text: "Submit"
                onClicked: {
                    quickscansubmit.setProducts(productquantities.quantitylist())
                    quickscansubmit.setEpcs(productquantities.getTags())
                    quickscansubmit.exportfilter = exportallradio.checked ? "" : productfilter.json
                    console.log("CURRENT FILTER: " + productfilter.json)
                    console.log("SET FILTER: " + quickscansubmit.exportfilter)
                    quickscansubmit.email()
                    enteremailPopup.close()
                }
            }
            Button {
                width: parent.width
                text: "Cancel"
                onClicked: enteremailPopup.close()
            }
        }
    }

    Popup {
        id: emailsuccessPopup
        objectName: "emailsuccessPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: emailokcol.height + 40
        Column {
            id: emailokcol
            width: parent.width
            spacing: 10
            Text { font.bold: true; text: "Email Sent" }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "You should recieve your email shortly"
            }
            Button { text: "OK"; onClicked: emailsuccessPopup.close() }
        }
    }

    Popup {
        id: emailfailedPopup
        objectName: "emailfailedPopup"
        modal: true
        focus: true
        x: 40
        y: 40
        width: approot.width - 80
        height: emailfailcol.height + 40
        Column {
            id: emailfailcol
            width: parent.width
            spacing: 10
            Text { font.bold: true; text: "Email Failed" }
            Text { text: "Unable to send email" }
            Button { text: "OK"; onClicked: emailfailedPopup.close() }
        }
    }

    Popup {
        id: previouslysavedPopup
        objectName: "previouslysavedPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: root.height - 40
        onOpened: quickscansmodel.load(appsettings.location_id)

        ListView {
            id: savedlistview
            objectName: "savedlistview"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: pagerow.top
            anchors.margins: 1
            clip: true
            currentIndex: -1
            model: quickscansmodel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            Component.onCompleted: positionViewAtBeginning()

            header: Column {
                width: savedlistview.width
                TextField {
                    objectName: "savedsearch"
                    x: appstyle.pads
                    y: appstyle.padl
                    width: parent.width - 2 * appstyle.pads
                    height: appstyle.textfieldheight
                    placeholderText: "Find Scan..."
                    onTextChanged: quickscansmodel.searchstring = text
                    SearchClear {}
                }
                Item {
                    width: parent.width
                    height: 100
                    visible: quickscansmodel.status === QuickScansTableModel.Loading
                    Image {
                        id: waitimage
                        anchors.centerIn: parent
                        source: "qrc:/images/WaitNote.png"
                        RotationAnimation on rotation {
                            from: 0; to: 360; duration: 1500
                            loops: Animation.Infinite
                            running: waitimage.visible
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: waitimage.bottom
                        text: qsTr("Loading...")
                    }
                }
                Text {
                    objectName: "savederror"
                    width: parent.width
                    visible: quickscansmodel.status === QuickScansTableModel.Error
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Unable to retrieve data from the server")
                }
            }

            delegate: Rectangle {
                id: saveditem
                width: savedlistview.width
                height: savedcol.height + appstyle.padm + 1
                color: savedarea.pressed ? Style.rowOnColor : "white"
                Column {
                    id: savedcol
                    x: appstyle.padm / 2
                    y: appstyle.padm / 2
                    width: parent.width - appstyle.padm
                    Text {
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        text: Qt.formatDateTime(model.created, Qt.SystemLocaleLongDate)
                    }
                    Text {
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        text: "Products: " + model.products
                    }
                    Text {
                        width: parent.width
                        font.pixelSize: appstyle.fontpixelsize * 0.8
                        font.italic: true
                        wrapMode: Text.WordWrap
                        visible: model.note !== undefined && model.note !== ""
                        text: model.note !== undefined ? model.note : ""
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Style.primaryColor
                }
                MouseArea {
                    id: savedarea
                    anchors.fill: parent
                    onClicked: {
                        Qt.inputMethod.hide()
                        previouslysavedPopup.close()
                        stackView.push({ item: Qt.resolvedUrl("PageQuickScanDetails.qml"),
                                         properties: { objectName: "PageQuickScanDetails",
                                                       quickscan_id: model.quickscan_id } })
                    }
                }
            }
        }

        Row {
            id: pagerow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: closebutton.top
            anchors.margins: appstyle.pads
            spacing: appstyle.pads
            Button {
                objectName: "previouspage"
                width: (pagerow.width - pagerow.spacing) / 2
                text: "Previous"
                enabled: quickscansmodel.offset > 0
                onClicked: {
                    quickscansmodel.offset = quickscansmodel.offset - quickscansmodel.limit
                    quickscansmodel.reload()
                }
            }
            Button {
                objectName: "nextpage"
                width: (pagerow.width - pagerow.spacing) / 2
                text: "Next"
                enabled: quickscansmodel.offset + quickscansmodel.limit < quickscansmodel.recordsTotal
                onClicked: {
                    quickscansmodel.offset = quickscansmodel.offset + quickscansmodel.limit
                    quickscansmodel.reload()
                }
            }
        }

        Button {
            id: closebutton
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: appstyle.pads
            text: "Close"
            onClicked: previouslysavedPopup.close()
        }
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
                    onClicked: productquantities.debugAddTags(modelData)
                }
            }
            Button {
                width: debugcol.width
                text: "Close"
                onClicked: debugoptionsPopup.close()
            }
        }
    }

    PageLoading {
        anchors.fill: parent
        message: "Waiting on server"
        visible: quickscansubmit.status === QuickScanSubmitModel.Loading
    }

    ElementScanProgress {}
    ElementScanSuggest {}
}
