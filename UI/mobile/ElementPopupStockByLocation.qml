import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."
import QtQml.Models 2.2

// A product's stock at every location, the total last; shown while
// product_id is not 0.
Popup {
    id: productpopup

    property int product_id: 0

    x: 20
    y: 20
    width: approot.width - 40
    height: (parent ? parent.height : approot.height) - 40
    modal: true
    focus: true
    visible: product_id !== 0
    // however it closes, the same product opens it again
    onClosed: product_id = 0

    LocationsStockModel {
        id: stockmodel
        objectName: "stockmodel"
        product_id: productpopup.product_id
    }

    contentItem: ColumnLayout {
        id: productsearchColumn
        spacing: 10
        ListTitle { Layout.fillWidth: true; text: "Stock by locations" }
        ListView {
            objectName: "stocklist"
            Layout.preferredWidth: 300
            Layout.preferredHeight: 300
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: -1
            model: stockmodel
            delegate: FieldContent {
                width: ListView.view.width
                fieldname: model.title
                fieldvalue: model.total
            }
        }
        Button {
            objectName: "stockdone"
            Layout.preferredWidth: 0
            Layout.fillWidth: true
            text: "Done"
            onClicked: productpopup.product_id = 0
        }
    }
}
