import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// Holds the place of the transfer pages' stock-by-shipment popup: shown
// while product_id is not 0, "Done" closes it.
Popup {
    id: root

    property int product_id: 0

    x: 20
    y: 20
    width: approot.width - 40
    height: (parent ? parent.height : approot.height) - 40
    modal: true
    focus: true
    visible: product_id !== 0
    onClosed: product_id = 0

    contentItem: ColumnLayout {
        spacing: 10
        ListTitle { Layout.fillWidth: true; text: "Stock by shipment" }
        Item { Layout.fillWidth: true; Layout.fillHeight: true }
        Button {
            objectName: "shipmentdone"
            Layout.preferredWidth: 0
            Layout.fillWidth: true
            text: "Done"
            onClicked: root.product_id = 0
        }
    }
}
