import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "PlanogramFigures.js" as Figures
import "TableSort.js" as TableSort

// One planogram area: its record, how far its current stock meets the plan,
// and planned against current stock product by product.
AreaModel {
    id: areamodel
    property string pagetitle: area_id === 0 ? "New Area" : "Modify Area"
    readonly property int found: products.totalfoundexpected
    readonly property int expected: products.totalexpected
    readonly property string accuracyLabel: Figures.label(found, expected)
    readonly property string accuracyColour: Figures.colour(found, expected)
    readonly property bool maywrite: appsettings.secureAccess("permissions/planograms", "write",
                                                              location_id !== 0 ? location_id : appsettings.location_id)

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function showLoading(text) {
        if (typeof loading !== "undefined")
            loading.message = text
    }

    function deleteArea() {
        confirmdelete.visible = false
        if (!appsettings.secureAccess("permissions/planograms", "write", location_id)) {
            alert.message = "You do not have permission to change planograms"
            return
        }
        trash()
    }

    onSaveSuccessful: {
        showLoading("Performing Sync")
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        // a refused delete: the message shows on top of the question
        confirmdelete.visible = false
        showLoading("")
        alert.message = message
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: breadcrumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: breadcrumbrow
            anchors.fill: parent
            anchors.margins: 10
            Button {
                text: qsTr("Home")
                onClicked: stackView.pop(stackView.find(function(item) { return item.objectName === "PageHomeScreen" }))
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Planogram Area"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { objectName: "areatitle"; text: areamodel.title; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "deletebutton"
                text: qsTr("Delete Area")
                visible: areamodel.area_id !== 0 && areamodel.maywrite
                onClicked: confirmdelete.visible = true
            }
            Button {
                objectName: "editbutton"
                text: qsTr("Edit Area")
                visible: areamodel.maywrite
                onClicked: stackView.push({ item: Qt.resolvedUrl("FormArea.qml"),
                                            properties: { area_id: areamodel.area_id, objectName: "FormArea" } })
            }
            Button {
                objectName: "backbutton"
                text: qsTr("Back")
                onClicked: stackView.cleanPop()
            }
        }
    }

    TabView {
        id: tabs
        objectName: "tabs"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Tab {
            title: "Location Details"
            Rectangle {
                color: "#f6f6f6"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    Column {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        readonly property bool planned: !areamodel.sublocation
                        FieldContent { fieldname: "Location"; fieldvalue: areamodel.location ? areamodel.location.title : "" }
                        FieldContent { fieldname: "Planogram Area"; fieldvalue: areamodel.title }
                        FieldContent { fieldname: "Description"; fieldvalue: areamodel.description }
                        FieldContent { fieldname: "Desired Stock Total"; fieldvalue: String(areamodel.products.totalexpected); visible: parent.planned }
                        FieldContent { objectName: "currenttotal"; fieldname: "Current Stock Total"; fieldvalue: String(areamodel.products.totalactual) }
                        FieldContent { fieldname: " - Desired Products"; fieldvalue: String(areamodel.products.totalfoundexpected); visible: parent.planned }
                        FieldContent { objectName: "unexpected"; fieldname: " - Unexpected Products"; fieldvalue: String(areamodel.products.totalfoundnew); visible: parent.planned }
                        FieldContent { fieldname: "Missing Products"; fieldvalue: String(areamodel.products.totalmissing); visible: parent.planned }
                        FieldContent { fieldname: "Created"; fieldvalue: Qt.formatDateTime(areamodel.created, Qt.SystemLocaleLongDate) }
                        FieldContent { fieldname: "Created By"; fieldvalue: areamodel.createdby }
                        FieldContent { fieldname: "Last Updated"; fieldvalue: Qt.formatDateTime(areamodel.modified, Qt.SystemLocaleLongDate) }
                        FieldContent { fieldname: "Last Updated By"; fieldvalue: areamodel.modifiedby }
                    }
                    Item {
                        id: circlearea
                        Layout.preferredWidth: 400
                        Layout.preferredHeight: 400
                        Layout.alignment: Qt.AlignTop
                        readonly property real side: Math.min(width, height)
                        ElementProgressCircle {
                            anchors.centerIn: parent
                            size: circlearea.side - appstyle.padl
                            lineWidth: 20
                            showBackground: true
                            colorBackground: "#E6E6E6"
                            arcBegin: 0
                            arcEnd: Figures.arcEnd(areamodel.found, areamodel.expected)
                            colorCircle: areamodel.accuracyColour
                        }
                        Column {
                            anchors.centerIn: parent
                            Text {
                                objectName: "accuracylabel"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: Math.max(1, circlearea.side * 0.1)
                                text: areamodel.accuracyLabel
                            }
                            Text {
                                objectName: "accuracycount"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: Math.max(1, circlearea.side * 0.07)
                                text: "(" + areamodel.found + " of " + areamodel.expected + " expected)"
                            }
                            Text {
                                objectName: "accuracynew"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: Math.max(1, circlearea.side * 0.07)
                                visible: areamodel.products.totalfoundnew > 0
                                text: "+" + areamodel.products.totalfoundnew + " new"
                            }
                        }
                    }
                }
            }
        }

        Tab {
            title: "Current vs Expected Stock"
            Item {
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    FieldContent { Layout.fillWidth: true; fieldname: "Planned Quantity"; fieldvalue: String(areamodel.products.totalexpected) }
                    FieldContent { Layout.fillWidth: true; fieldname: "Current Stock"; fieldvalue: String(areamodel.products.totalactual) }
                    RowLayout {
                        id: firstRow
                        Layout.fillWidth: true
                        TextField {
                            id: searchbox
                            objectName: "searchbox"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Find Product...")
                            onTextChanged: areamodel.products.search = text
                        }
                        Button {
                            text: qsTr("Clear")
                            onClicked: {
                                searchbox.text = ""
                                areamodel.products.search = ""
                            }
                        }
                        Button {
                            text: qsTr("Show Filter Options")
                            onClicked: filterpopup.visible = true
                        }
                    }
                    TableView {
                        id: pagetable
                        objectName: "pagetable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: areamodel.products
                        sortIndicatorVisible: true
                        rowDelegate: Rectangle {
                            height: 50
                            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                        }
                        Component {
                            id: imagecolumn
                            ElementImageColumn {}
                        }
                        Component {
                            id: quantitycolumn
                            TableViewColumn {
                                width: 50
                                delegate: Item {
                                    Text {
                                        anchors.fill: parent
                                        anchors.margins: 10
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        renderType: Text.NativeRendering
                                        text: styleData.value !== undefined ? String(styleData.value) : ""
                                    }
                                }
                            }
                        }
                        Component {
                            id: textcolumn
                            TableViewColumn { width: 100 }
                        }
                        Component.onCompleted: {
                            var list = areamodel.products.roleList
                            for (var i = 0; i < list.length; ++i) {
                                var field = list[i].field
                                var c = field === "imagesmall" ? imagecolumn
                                        : ((field === "actual" || field === "expected") ? quantitycolumn : textcolumn)
                                addColumn(c.createObject(pagetable, { role: field, title: list[i].title }))
                            }
                        }
                        onColumnCountChanged: TableSort.showModelOrder(pagetable, areamodel.products)
                        onSortIndicatorColumnChanged: TableSort.sortByArrow(pagetable, areamodel.products)
                        onSortIndicatorOrderChanged: TableSort.sortByArrow(pagetable, areamodel.products)
                    }
                }

                Rectangle {
                    id: filterpopup
                    anchors.fill: parent
                    visible: false
                    color: Qt.rgba(1, 1, 1, 0.9)
                    MouseArea { anchors.fill: parent }
                    ProductFilterModel {
                        id: productfiltermodel
                        onFiltermapChanged: {
                            console.log("onFiltermapChanged called")
                            areamodel.products.filtermap = filtermap
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 20
                        color: "white"
                        border.width: 1
                        border.color: "lightgrey"
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            Button {
                                Layout.alignment: Qt.AlignRight
                                text: qsTr("Close")
                                onClicked: filterpopup.visible = false
                            }
                            ScrollView {
                                id: filterscroll
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Loader {
                                    width: filterscroll.width - 30
                                    readonly property var panel: Qt.createComponent("ElementProductFilter.qml")
                                    sourceComponent: panel.status === Component.Ready ? panel : null
                                    onLoaded: item.model = productfiltermodel
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        z: 300
        message: ""
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        z: 301
        question: "Are you sure you wish to delete this area?"
        onConfirmed: areamodel.deleteArea()
        onCancelled: visible = false
    }
}
