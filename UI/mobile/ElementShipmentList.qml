import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared
import "ShipmentRights.js" as Rights

// The goods-in or goods-out list of the current location: the page design
// that PageGoodsInboundHome and PageGoodsOutboundHome share.
Rectangle {
    id: root
    property string pagetitle: inbound ? "Goods Inbound" : "Goods Outbound"
    property bool inbound: true
    readonly property string pagename: inbound ? "PageGoodsInboundHome" : "PageGoodsOutboundHome"
    readonly property string rightsection: inbound ? "permissions/goodsin" : "permissions/goodsout"
    readonly property bool maycreate: typeof appsettings !== "undefined" && appsettings.loggedIn
                                      && appsettings.secureAccess(rightsection, "write")

    width: approot.width
    height: approot.height

    function refresh() {
        shipmentsmodel.reset()
    }

    function dateText(value) {
        if (value === undefined || value === null || value === "")
            return ""
        var d = typeof value === "string" ? Shared.utcTime(value) : value
        return d ? Qt.formatDate(d, "ddd d MMMM yyyy") : ""
    }

    function openForm(inboundForm) {
        stackView.push({ item: Qt.resolvedUrl("FormShipment.qml"),
                         properties: { direction: inboundForm ? ShipmentModel.Inbound : ShipmentModel.Outbound,
                                       objectName: "FormShipment", shipment_id: 0,
                                       shipmentstatus_id: inboundForm ? 4 : 1 } })
    }

    ShipmentsModel {
        id: shipmentsmodel
        objectName: "shipmentsmodel"
        location_id: appsettings.location_id
        direction: root.inbound ? ShipmentsModel.Inbound : ShipmentsModel.Outbound
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: shipmentsmodel
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        section.property: shipmentsmodel.groupresults ? "shipmentstatus" : ""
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

        header: Column {
            width: approot.width
            TopArea {
                id: toparea
                width: parent.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    columns: 1
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 20
                    Button {
                        objectName: "newshipment"
                        width: grid.width
                        text: root.inbound ? "New Goods Received" : "New Outgoing Shipment"
                        visible: root.maycreate
                        onClicked: {
                            if (root.inbound)
                                confirmstartPopup.open()
                            else
                                root.openForm(false)
                        }
                    }
                    TextField {
                        id: searchfield
                        objectName: "searchfield"
                        width: grid.width
                        height: appstyle.textfieldheight
                        placeholderText: "Find Shipment..."
                        onTextChanged: shipmentsmodel.search(text)
                        SearchClear { objectName: "searchclear" }
                    }
                }
            }
            ListTitle {
                id: listtitle
                text: "Previous Shipments"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.pads
                anchors.rightMargin: appstyle.pads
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

        delegate: ShipmentsDelegate {
            titletext: "Ref #: " + model.title
            locationtext: model.sendertitle + "=>" + model.recipienttitle
            fromdatetext: "Created: " + root.dateText(model.created)
            todatetext: "Last Updated: " + root.dateText(model.lastchange)
            onClicked: stackView.push({ item: Qt.resolvedUrl("PageShipmentDetails.qml"),
                                        properties: { shipment_id: model.shipment_id } })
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

    Drawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        height: approot.height
        width: Math.min(approot.width, approot.height) / 4 * 3
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === root.pagename
                    ? Qt.styleHints.startDragDistance : 0

        ListView {
            id: optionslist
            anchors.fill: parent
            currentIndex: -1
            ScrollIndicator.vertical: ScrollIndicator { }
            header: Column {
                width: optionslist.width
                spacing: 0
                Label {
                    width: parent.width
                    padding: 10
                    font.pixelSize: 10
                    font.bold: true
                    color: Style.primaryTextColor
                    text: "Shipment List Options"
                    background: Rectangle { color: Style.primaryColor }
                }
                Repeater {
                    model: [
                        { text: "Show Packing Shipments", prop: "showPacking" },
                        { text: "Show Packed Shipments", prop: "showPacked" },
                        { text: "Show Shipped Shipments", prop: "showShipped" },
                        { text: "Show Delivered Shipments", prop: "showDelivered" },
                        { text: "Show Checked In Shipments", prop: "showCheckedin" },
                        { text: "Show Cancelled Shipments", prop: "showCancelled" },
                        { text: "Group By Stage", prop: "groupresults" }
                    ]
                    CheckDelegate {
                        objectName: "option_" + modelData.prop
                        width: optionslist.width
                        font.pixelSize: 10
                        text: modelData.text
                        checked: shipmentsmodel[modelData.prop]
                        onCheckedChanged: {
                            if (shipmentsmodel[modelData.prop] !== checked)
                                shipmentsmodel[modelData.prop] = checked
                        }
                    }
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
        id: confirmstartPopup
        objectName: "confirmstartPopup"
        modal: true
        focus: true
        x: 20
        y: 20
        width: approot.width - 40
        height: startcol.childrenRect.height + 40
        enabled: root.inbound
        Column {
            id: startcol
            anchors.fill: parent
            spacing: 10
            Text {
                width: parent.width
                text: "Confirmation Required"
                font.pixelSize: 20
                font.bold: true
                font.underline: true
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Shipments created from this page, start at the 'Delivered' stage of the shipment process, skipping the earlier step that removes the stock you specify from the sending location. Please use the 'Goods Out' new shipment form if you want to move stock from one tracked location to another. Continue with creating this shipment?"
            }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    objectName: "confirmstartcancel"
                    width: (parent.width - 10) / 2
                    text: "Cancel"
                    onClicked: confirmstartPopup.close()
                }
                Button {
                    objectName: "confirmstartok"
                    width: (parent.width - 10) / 2
                    text: "OK"
                    onClicked: {
                        confirmstartPopup.close()
                        root.openForm(true)
                    }
                }
            }
        }
    }
}
