import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The product filter of a product-list zone. It opens with the zone's own
// stored filter, so that "OK" never stores criteria the user did not see.
LabelOverlay {
    id: popup
    property alias productfilter: productfilter

    function open() {
        var z = templatebuildermodel.activeMap()
        productfilter.json = ""
        productfilter.json = JSON.stringify((z && z.productfilter) ? z.productfilter : {})
        filterpanel.reload()
        visible = true
    }

    function ok() {
        templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "productfilter", productfilter.filtermap)
        visible = false
    }

    ProductFilterModel { id: productfilter }

    Rectangle {
        anchors.centerIn: parent
        width: 650
        height: 460 + 20
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            Item {
                id: listfilterpopupcol
                Layout.preferredWidth: 610
                Layout.preferredHeight: 400
                ScrollView {
                    anchors.fill: parent
                    ElementProductFilter {
                        id: filterpanel
                        objectName: "listfilterpanel"
                        width: 610
                        height: 400
                        model: productfilter
                    }
                }
            }
            Button {
                objectName: "listfilterok"
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: popup.ok()
            }
        }
    }
}
