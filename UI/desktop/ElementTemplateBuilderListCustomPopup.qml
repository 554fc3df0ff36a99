import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The hand-picked products of a "Custom Products" list zone, in display
// order. It opens on the active zone's products and "OK" stores the list.
FormTemplateBuilderContentOverlay {
    id: popup
    objectName: "listcustompopup"

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    readonly property var products: typeof orderedproductlist !== "undefined" ? orderedproductlist : null

    function open() {
        var z = builder ? builder.activeMap() : null
        if (products) {
            for (var n = products.product_ids().length; n > 0; --n)
                products.removeRow(n - 1)
            var ids = z && z.type === "productlist" && Array.isArray(z.specificproducts) ? z.specificproducts : []
            for (var i = 0; i < ids.length; ++i) {
                var id = parseInt(ids[i], 10)
                if (!isNaN(id))
                    products.addProduct(id)
            }
        }
        visible = true
    }

    function ok() {
        if (builder && products && builder.validZone("productlist"))
            builder.updateZoneValue(builder.activeZone, "specificproducts", products.product_ids())
        visible = false
    }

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
            ElementMultipleProductSelect {
                objectName: "customproducts"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 610
                Layout.preferredHeight: 500
                model: popup.products
            }
            Button {
                objectName: "customok"
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: popup.ok()
            }
        }
    }
}
