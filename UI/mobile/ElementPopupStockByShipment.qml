import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import com.merovant.ravel 1.0
import "."

// One product's stock in transit, by shipment, with a total; shown while
// `product_id` is not 0.
Popup {
    id: productpopup
    property int product_id: 0

    modal: true
    focus: true
    x: 20
    y: 20
    width: approot.width - 40
    height: parent ? parent.height - 40 : 0
    visible: product_id !== 0
    // closing any other way returns the product to 0, so the next tap opens it again
    onClosed: product_id = 0

    ColumnLayout {
        id: productsearchColumn
        anchors.fill: parent
        spacing: 10
        ListTitle {
            Layout.fillWidth: true
            text: "Stock by shipment"
        }
        ListView {
            objectName: "stocklist"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 300
            implicitHeight: 300
            clip: true
            currentIndex: -1
            model: ShipmentsStockModel {
                objectName: "shipmentsstockmodel"
                product_id: productpopup.product_id
            }
            delegate: FieldContent {
                width: ListView.view.width
                fieldname: title
                fieldvalue: total
            }
        }
        Button {
            objectName: "stockbyshipmentdone"
            Layout.fillWidth: true
            text: "Done"
            onClicked: productpopup.product_id = 0
        }
    }
}
