import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// A product's stock at every location with the total; open while
// product_id is not 0, "Done" closes it.
Popup {
    id: root
    property int product_id: 0

    modal: true
    x: 20
    y: 20
    width: approot.width - 40
    height: approot.height - 40
    visible: product_id !== 0
    closePolicy: Popup.NoAutoClose

    LocationsStockModel {
        id: stockmodel
        product_id: root.product_id
    }

    Column {
        anchors.fill: parent
        spacing: 10
        ListTitle { text: "Stock by locations" }
        ListView {
            width: parent.width
            height: parent.height - 120
            clip: true
            model: stockmodel
            delegate: FieldContent {
                width: ListView.view.width
                fieldname: model.title
                fieldvalue: model.total
            }
        }
        Button {
            objectName: "stockdone"
            width: parent.width
            text: "Done"
            onClicked: root.product_id = 0
        }
    }
}
