import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// The product field a product-text zone shows.
ColumnLayout {
    // The label builder this part belongs to (none when loaded on its own).
    readonly property var form: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    function valid(types) { return form ? form.validZone(types) : false }
    property alias prodtextfield: prodtextfield
    Text { text: "Product Field:" }
    ComboBox {
        id: prodtextfield
        objectName: "prodtextfield"
        Layout.fillWidth: true
        model: ProductFieldsModel { id: fields }
        textRole: "title"
        onCurrentIndexChanged: {
            if (currentIndex === -1 || !valid("prodtext"))
                return
            var field = fields.getField(currentIndex)
            var item = interfaceBoard.children[templatebuildermodel.activeZone]
            if (item)
                item.field = field
            templatebuildermodel.updateZoneValue(templatebuildermodel.activeZone, "field", field)
        }
    }
}
