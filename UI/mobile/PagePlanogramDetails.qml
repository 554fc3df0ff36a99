import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import "Shared.js" as Shared

// One planogram area: its desired and current stock totals, the stocked
// level, the products with their counts, and the way to edit the area,
// adjust its levels or start a replenishment scan.
AreaModel {
    id: area

    property string pagetitle: "Planogram Details"
    readonly property bool mayWrite: appsettings.secureAccess("permissions/planograms", "write")
    // the product fields the popup shows, read from the product record
    readonly property var productRoleList: [
        { field: "imagesmall", title: "Image" }, { field: "gtin", title: "GTIN" }, { field: "sku", title: "SKU" },
        { field: "title", title: "Title" }, { field: "description", title: "Description" },
        { field: "category", title: "Category" }, { field: "brand", title: "Brand" },
        { field: "manufacturer", title: "Manufacturer" },
        { field: "manufacturer_partno", title: "Manufacturer Part No." },
        { field: "colour1", title: "Colour 1" }, { field: "colour2", title: "Colour 2" },
        { field: "price", title: "Cost Price" }]

    function colourcode(actualquantity, expectedquantity) {
        if (actualquantity == 0 && expectedquantity == 0)
            return "lightgrey"
        if (actualquantity == expectedquantity)
            return "#B0E57C"
        if (actualquantity > expectedquantity)
            return "#B4D8E7"
        if (actualquantity < expectedquantity)
            return "#FFAEAE"
        return undefined
    }

    function bandColour(actual, expected) {
        if (actual == expected)
            return "#B0E57C"
        if (actual < expected)
            return "#FFAEAE"
        return "#B4D8E7"
    }

    // The stocked-level bar: the percentage text and the fill colour.
    function levelText(found, expected) {
        return Shared.percentText(found, expected)
    }
    function levelColour(found, expected) {
        var q = Math.round(Number(found) / Number(expected) * 100)
        if (q >= 90)
            return "#5cb85c"
        if (q >= 75)
            return "#f0ad4e"
        return "#d9504c"
    }

    function push(file, properties) {
        stackView.push({ item: Qt.resolvedUrl(file), properties: properties })
    }

    function startReplenishment() {
        if (!appsettings.debugmode && !reader.connected) {
            console.log("Pre alert note")
            alert.message = "No RFID reader connected. <br /><br />To access this function please connect a Bluetooth RFID reader to this device using the iOS Settings application."
            console.log("Should be displaying popup!")
            return
        }
        if (!appsettings.secureAccess("permissions/stockchecks", "write")) {
            alert.message = "You do not have permission to start a stock check."
            return
        }
        loading.message = "Generating Expected Stock List <br />& Preparing for New Scan"
        stockinventorymodel.stockinventory_id = 0
        stockinventorymodel.load(0)
        stockinventorymodel.location_id = appsettings.location_id
        stockinventorymodel.area_id = area.area_id
        stockinventorymodel.status_id = 1
        stockinventorymodel.asyncSave()
    }

    function fillProductLines() {
        Shared.buildFields(detcontent, fieldComponent, productRoleList, productdetail, ["imagesmall"])
    }

    width: approot.width
    height: stackView.height

    StockInventoryTableModel {
        id: stockinventorymodel
        objectName: "stockinventorymodel"
        onSaveSuccessful: {
            loading.message = ""
            console.log("load page FormStockInventoryPerformScan: " + stockinventorymodel.stockinventory_id)
            console.log("location_id: " + stockinventorymodel.location_id)
            area.push("FormStockInventoryPerformScan.qml", { objectName: "FormStockInventoryPerformScan",
                                                            stockinventory_id: stockinventorymodel.stockinventory_id })
        }
        onSaveFailed: loading.message = ""
    }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            area.products.filtermap = productfilter.filtermap
        }
    }

    Rectangle { anchors.fill: parent }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: area.products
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
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    Column {
                        width: grid.width
                        spacing: 10
                        Button {
                            objectName: "editdetailsbutton"
                            width: parent.width
                            text: "Edit Details"
                            visible: area.mayWrite
                            onClicked: area.push("FormArea.qml", { area_id: area.area_id, objectName: "FormArea" })
                        }
                        Button {
                            objectName: "desiredbutton"
                            width: parent.width
                            text: "+/- Desired Stock Level"
                            visible: !area.sublocation && area.mayWrite
                            onClicked: area.push("FormPlanogramStock.qml", { area_id: area.area_id, editExpected: true,
                                                                             objectName: "FormPlanogramStock" })
                        }
                        Button {
                            objectName: "currentbutton"
                            width: parent.width
                            text: "+/- Current Stock Level"
                            visible: area.mayWrite
                            onClicked: area.push("FormPlanogramStock.qml", { area_id: area.area_id, editExpected: false,
                                                                             objectName: "FormPlanogramStock" })
                        }
                        Button {
                            objectName: "replenishbutton"
                            width: parent.width
                            text: "New Replenishment Scan"
                            enabled: appsettings.debugmode || reader.connected
                            visible: appsettings.secureAccess("permissions/stockchecks", "write")
                            onClicked: area.startReplenishment()
                        }
                    }
                    Column {
                        objectName: "detailcolumn"
                        width: grid.width
                        height: implicitHeight
                        FieldContent { objectName: "fieldlocation"; fieldname: "Location"; fieldvalue: area.location.title }
                        FieldContent { objectName: "fieldarea"; fieldname: "Planogram Area"; fieldvalue: area.title }
                        FieldContent { fieldname: "Description"; fieldvalue: area.description }
                        FieldContent { objectName: "fielddesired"; fieldname: "Desired Stock Total"; fieldvalue: area.products.totalexpected; visible: !area.sublocation }
                        FieldContent { objectName: "fieldcurrent"; fieldname: "Current Stock Total"; fieldvalue: area.products.totalactual }
                        FieldContent { objectName: "fieldfoundexpected"; fieldname: " - Desired Products"; fieldvalue: area.products.totalfoundexpected; visible: !area.sublocation }
                        FieldContent { objectName: "fieldfoundnew"; fieldname: " - Unexpected Products"; fieldvalue: area.products.totalfoundnew; visible: !area.sublocation }
                        FieldContent { objectName: "fieldmissing"; fieldname: "Missing Products"; fieldvalue: area.products.totalmissing; visible: !area.sublocation }
                        FieldContent { fieldname: "Last Updated"; fieldvalue: Qt.formatDateTime(area.modified, Qt.SystemLocaleLongDate) }
                    }
                    ListTitle {
                        objectName: "stockedleveltitle"
                        width: grid.width
                        text: "Stocked Level"
                        fontpixelsize: appstyle.fontpixelsize * 0.6
                        visible: !area.sublocation
                    }
                    Item {
                        id: bar
                        objectName: "levelbar"
                        width: grid.width
                        height: 50
                        visible: !area.sublocation
                        readonly property int found: area.products.totalfoundexpected
                        readonly property int expected: area.products.totalexpected
                        Rectangle {
                            id: track
                            anchors.fill: parent
                            color: "#E6E6E6"
                            border.width: 1
                            border.color: "darkgrey"
                            Rectangle {
                                objectName: "levelfill"
                                x: 1
                                y: 1
                                height: track.height - 2
                                width: bar.expected === 0 ? 0
                                       : Math.min(track.width - 2, (track.width - 2) * bar.found / bar.expected)
                                color: area.levelColour(bar.found, bar.expected)
                            }
                        }
                        Column {
                            anchors.centerIn: parent
                            Text {
                                objectName: "levelpercent"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: appstyle.fontpixelsize * 0.8
                                font.bold: true
                                text: area.levelText(bar.found, bar.expected)
                            }
                            Text {
                                objectName: "levelcount"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: appstyle.fontpixelsize * 0.6
                                text: "(" + bar.found + " of " + bar.expected + " expected)"
                            }
                            Text {
                                objectName: "levelnew"
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: appstyle.fontpixelsize * 0.6
                                visible: area.products.totalfoundnew > 0
                                text: "+" + area.products.totalfoundnew + " new"
                            }
                        }
                    }
                }
            }
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                ListTitle {
                    id: listtitle
                    text: "Products In Area"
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
            }
        }

        delegate: Item {
            id: rowitem
            objectName: "productrow"
            width: listview.width
            height: item.height
            readonly property string bandcolour: area.bandColour(model.actual, model.expected)
            Rectangle {
                objectName: "band"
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
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: appstyle.padm
                anchors.rightMargin: appstyle.padm
                height: item.height
                ProductDelegateQuantity {
                    id: item
                    roleList: area.products.roleList
                    imagesource: model.image
                    currenttext: model.actual
                    expectedtext: model.expected
                    colour: area.sublocation ? Style.primaryColor : (area.colourcode(model.actual, model.expected) || "white")
                    sublocation: area.sublocation
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: productpopup.product_id = model.product_id
            }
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

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        edge: Qt.RightEdge
        width: Math.min(approot.width, approot.height) * 3 / 4
        height: approot.height
        dragMargin: stackView.currentItem && stackView.currentItem.objectName === "PagePlanogramDetails"
                    ? Qt.styleHints.startDragDistance : 0
        listmodel: area.products
        filtermodel: productfilter
        stockcheck: true
    }

    Popup {
        id: productpopup
        objectName: "productpopup"
        property int product_id: 0
        x: 20
        y: 20
        width: approot.width - 40
        height: area.height - 40
        modal: true
        focus: true
        visible: product_id !== 0
        // however it closes, the same product opens it again
        onClosed: product_id = 0

        contentItem: ColumnLayout {
            id: productsearchColumn
            spacing: 10
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: proditem.height
                ProductModel {
                    id: productdetail
                    objectName: "productdetail"
                    product_id: productpopup.product_id
                    onProduct_idChanged: Qt.callLater(area.fillProductLines)
                }
                Item {
                    id: proditem
                    width: parent.width
                    height: Math.max(detcontent.implicitHeight, imagewrapper.height)
                    ProductThumbnail {
                        id: imagewrapper
                        rowwidth: proditem.width
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        source: productdetail.image
                    }
                    Component {
                        id: fieldComponent
                        ProductFieldText {}
                    }
                    Column {
                        id: detcontent
                        objectName: "detcontent"
                        x: imagewrapper.width + appstyle.pads
                        width: proditem.width - (imagewrapper.width + appstyle.pads)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            ListTitle { Layout.fillWidth: true; text: "Stock by locations" }
            ListView {
                objectName: "stocklist"
                Layout.preferredWidth: 300
                Layout.preferredHeight: 300
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: LocationsStockModel { product_id: productpopup.product_id }
                delegate: FieldContent {
                    width: ListView.view.width
                    fieldname: model.title
                    fieldvalue: model.total
                }
            }
            Button {
                objectName: "productdone"
                Layout.preferredWidth: 0
                Layout.fillWidth: true
                text: "Done"
                onClicked: productpopup.product_id = 0
            }
        }
    }

    PageAlert { id: alert; objectName: "alert"; z: 5 }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }
}
