import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The chosen products of a product-list zone, in order.
LabelOverlay {
    id: popup
    property alias orderedproductlist: orderedproductlist

    OrderedProductListTableModel { id: orderedproductlist }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 0.9
        height: parent.height * 0.9
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            id: listcustompopupcol
            anchors.fill: parent
            anchors.margins: 20
            // The catalogue is read only while the popup shows.
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: popup.visible
                sourceComponent: ElementLabelProductSelect {
                    width: 610
                    height: 500
                    model: orderedproductlist
                }
            }
            Button {
                objectName: "customlistok"
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: {
                    templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "specificproducts",
                                                         orderedproductlist.product_ids())
                    popup.visible = false
                }
            }
        }
    }
}
