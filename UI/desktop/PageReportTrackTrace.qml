import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Track and trace: products found by text, or the tagged items of a reader
// batch; a row opens the tag page.
ColumnLayout {
    id: root

    property string pagetitle: "Reports"

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight

    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
        height: trailrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: if (typeof stackView !== "undefined")
                               stackView.pop(stackView.find(function (item) { return item.objectName == "PageHomeScreen" }))
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Track and Trace"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: if (typeof stackView !== "undefined") stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        height: searchrow.height + 10
        RowLayout {
            id: searchrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: "Find Product..."
                onTextChanged: productinstancesmodel.search(text)
            }
            Button {
                objectName: "clearbutton"
                text: "Clear"
                onClicked: {
                    searchbox.text = ""
                    productinstancesmodel.search("")
                }
            }
            Button {
                objectName: "scanbutton"
                text: "Scan"
                onClicked: {
                    searchbox.text = ""
                    if (typeof reader !== "undefined" && reader)
                        reader.scan()
                }
            }
        }
    }

    TableView {
        id: pagetable
        objectName: "pagetable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: ProductInstancesModel {
            id: productinstancesmodel
            objectName: "productinstancesmodel"
        }
        rowDelegate: Rectangle {
            height: 50
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        }
        onActivated: stackView.push({ item: Qt.resolvedUrl("PageReportTrackTraceTag.qml"),
                                      properties: { objectName: "PageReportTrackTraceTag" } })

        ElementImageColumn {}
        TableViewColumn { title: "GTIN"; role: "gtin"; width: 100 }
        TableViewColumn { title: "SKU"; role: "sku"; width: 100 }
        TableViewColumn { title: "Title"; role: "title"; width: 100 }
        TableViewColumn { title: "Category"; role: "category"; width: 200 }
        TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
        TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
        TableViewColumn { title: "Part No."; role: "manufacturer_partno"; width: 100 }
        TableViewColumn { title: "Primary Colour"; role: "colour1"; width: 100 }
        TableViewColumn { title: "Secondary Colour"; role: "colour2"; width: 100 }
        TableViewColumn { title: "Price"; role: "price"; width: 100 }
        TableViewColumn { title: "Tagged"; role: "created"; width: 100 }
    }

    Connections {
        target: typeof reader !== "undefined" ? reader : null
        function onEpcsChanged() { productinstancesmodel.searchEpcs(reader.epcs) }
    }
}
