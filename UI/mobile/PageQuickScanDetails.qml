import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// One quick scan that the server holds: its products and totals, a filter,
// and a request that the server e-mail the scan as CSV.
Rectangle {
    id: root
    property string pagetitle: "Quick Scan"
    property alias quickscan_id: quickscanmodel.quickscan_id
    readonly property var productquantities: quickscanmodel.products

    width: approot.width
    height: approot.height
    color: "white"

    QuickScanModel {
        id: quickscanmodel
        objectName: "quickscanmodel"
        onStatusChanged: listview.positionViewAtBeginning()
        onEmailSent: emailsuccessPopup.open()
        onEmailFailed: emailfailedPopup.open()
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            root.productquantities.filtermap = productfilter.filtermap
        }
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: root.productquantities
        filtermodel: productfilter
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 0.75
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PageTaggingHome"
                    ? Qt.styleHints.startDragDistance : 0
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
        model: root.productquantities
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
                        objectName: "emailbutton"
                        width: parent.width
                        text: "Email Scan CSV"
                        visible: root.productquantities.totalquantity > 0
                        onClicked: enteremailPopup.open()
                    }
                    FieldContent {
                        objectName: "productmodels"
                        width: parent.width
                        fieldname: "Products Models"
                        fieldvalue: root.productquantities.products
                    }
                    FieldContent {
                        objectName: "totalquantity"
                        width: parent.width
                        fieldname: "Total Quantity"
                        fieldvalue: root.productquantities.totalquantity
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
            ItemDelegate {
                id: rowtotal
                objectName: "rowtotal"
                width: parent.width
                contentItem: Text {
                    text: root.productquantities.filteredproducts === root.productquantities.totalproducts
                          ? "Showing " + root.productquantities.totalproducts + " Products"
                          : "Showing " + root.productquantities.filteredproducts + " of "
                            + root.productquantities.totalproducts + " Products"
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
            Item {
                objectName: "loadingindicator"
                width: parent.width
                height: 100
                visible: quickscanmodel.status === QuickScanModel.Loading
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
            }
            Text {
                objectName: "loadingtext"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: quickscanmodel.status === QuickScanModel.Loading
                text: qsTr("Loading...")
            }
            Text {
                objectName: "errortext"
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                visible: quickscanmodel.status === QuickScanModel.Error
                text: qsTr("Unable to retrieve data from the server")
            }
        }

        delegate: Item {
            width: listview.width - 2 * appstyle.padm
            x: appstyle.padm
            height: rowdelegate.height
            ProductDelegateQuantity {
                id: rowdelegate
                width: parent.width
                roleList: root.productquantities.roleList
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
                text: root.productquantities.totalquantity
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

    Timer {
        running: true
        repeat: false
        interval: 50
        onTriggered: listview.positionViewAtBeginning()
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
                text: quickscanmodel.exportemail
                onTextChanged: quickscanmodel.exportemail = text
            }
            Column {
                objectName: "exportchoice"
                width: parent.width
                visible: root.productquantities.totalfilteredquantity !== root.productquantities.totalquantity
                ButtonGroup { id: exportall }
                RadioButton {
                    id: exportallradio
                    objectName: "exportallradio"
                    text: "Export All"
                    checked: true
                    ButtonGroup.group: exportall
                    onClicked: quickscanmodel.exportfilter = ""
                }
                RadioButton {
                    objectName: "exportfilteredradio"
                    text: "Export Filtered"
                    ButtonGroup.group: exportall
                    onClicked: quickscanmodel.exportfilter = productfilter.json
                }
            }
            Button {
                objectName: "emailsubmit"
                width: parent.width
                text: "Submit"
                onClicked: {
                    if (exportallradio.checked) {
                        quickscanmodel.exportfilter = ""
                    } else {
                        quickscanmodel.exportfilter = productfilter.json
                        console.log("CURRENT FILTER: " + productfilter.json)
                        console.log("SET FILTER: " + quickscanmodel.exportfilter)
                    }
                    quickscanmodel.email()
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
                    onClicked: root.productquantities.debugAddTags(modelData)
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
