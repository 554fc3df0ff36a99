import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The products of one stock set to replenish, grouped by category.
ColumnLayout {
    id: root
    property string pagetitle: "Replenishment"

    width: typeof approot !== "undefined" ? approot.width : implicitWidth
    height: typeof approot !== "undefined" ? approot.height : implicitHeight
    spacing: 0

    function refresh() {
        areasmodel.refresh()
    }

    ProductQuantityTableModel {
        id: areasmodel
        objectName: "areasmodel"
        autoload: true
        quantity_id: 1461
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: headerrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: headerrow
            anchors.fill: parent
            anchors.margins: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Planogram Areas ("; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button { text: qsTr("Mark All As Replenished") }
            Button { text: qsTr("Back"); onClicked: stackView.cleanPop() }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: searchrow.implicitHeight + 10
        Layout.margins: 10
        RowLayout {
            id: searchrow
            anchors.fill: parent
            TextField {
                id: searchbox
                objectName: "searchbox"
                Layout.fillWidth: true
                placeholderText: qsTr("Find Product...")
                onTextChanged: areasmodel.search = text
            }
            Button { text: qsTr("Clear"); onClicked: searchbox.text = "" }
        }
    }

    TableView {
        id: pagetable
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: areasmodel
        section.property: "category"
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            width: pagetable.width
            height: sectiontext.implicitHeight
            color: "lightsteelblue"
            Text {
                id: sectiontext
                text: section
                font.bold: true
                font.pixelSize: 20
            }
        }
        rowDelegate: Rectangle {
            height: 30
            color: styleData.selected ? "darkgray" : (styleData.alternate ? "#f6f6f6" : "#ffffff")
        }
        TableViewColumn { role: "quantity"; title: "Total"; width: 100 }
        ElementImageColumn { role: "image"; title: "Image" }
        TableViewColumn { role: "title"; title: "Title"; width: 100 }
        TableViewColumn { role: "category"; title: "Category"; width: 200 }
        TableViewColumn { role: "brand"; title: "Brand"; width: 100 }
        TableViewColumn { role: "manufacturer"; title: "Manufacturer"; width: 100 }
        TableViewColumn { role: "price"; title: "Price"; width: 100 }
    }
}
