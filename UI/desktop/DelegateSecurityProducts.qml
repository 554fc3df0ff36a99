import QtQuick 2.4
import QtQuick.Controls 1.3
import "."

// The products of a security event's stock set.
TableView {
    id: table
    rowDelegate: Rectangle {
        height: 50
        z: 5
        color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
        Behavior on height { NumberAnimation {} }
    }
    TableViewColumn {
        title: "Total"
        role: "quantity"
        width: 50
        delegate: Item {
            anchors.fill: parent
            Text {
                anchors.fill: parent
                anchors.margins: 10
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                renderType: Text.NativeRendering
                text: styleData.value !== undefined ? styleData.value : ""
            }
        }
    }
    ElementImageColumn { role: "image" }
    TableViewColumn { title: "Title"; role: "title"; width: 100 }
    TableViewColumn { title: "Category"; role: "category"; width: 200 }
    TableViewColumn { title: "Brand"; role: "brand"; width: 100 }
    TableViewColumn { title: "Manufacturer"; role: "manufacturer"; width: 100 }
    TableViewColumn { title: "Price"; role: "price"; width: 100 }
}
