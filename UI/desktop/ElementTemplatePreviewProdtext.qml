import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

ElementTemplatePreviewDragable {
    id: root
    property string field: "sku"
    property alias colour: maintext.color
    property alias fontPixelSize: maintext.font.pixelSize
    property alias fontFamily: maintext.font.family
    property alias fontBold: maintext.font.bold
    property alias fontItalic: maintext.font.italic
    property alias fontUnderline: maintext.font.underline
    property alias horizontalAlignment: maintext.horizontalAlignment
    property alias verticalAlignment: maintext.verticalAlignment
    property alias wrapMode: maintext.wrapMode

    // The preview product's value of `field`: a price group's amount, a
    // custom field's value or a property of the product record.
    function fieldText() {
        var f = root.field
        var value
        if (f.substring(0, 18) === "productpricegroup:") {
            var price = prodmodel.prices ? prodmodel.prices.getPricegroup(parseInt(f.substring(18))) : null
            value = price ? price.formattedamount : ""
        } else if (f.substring(0, 12) === "customfield:") {
            var custom = prodmodel.customfields ? prodmodel.customfields.getField(parseInt(f.substring(12))) : null
            value = custom ? custom.value : ""
        } else {
            value = prodmodel[f]
        }
        return value === undefined || value === null ? "" : String(value)
    }

    Text {
        id: maintext
        objectName: "maintext"
        anchors.fill: parent
        anchors.margins: 10
        text: root.fieldText()
    }
    ProductModel {
        id: prodmodel
        product_id: appsettings.template_product_id
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Product Text" }
}
