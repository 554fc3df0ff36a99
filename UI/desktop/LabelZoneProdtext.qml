import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

// A product-text zone: the named value of the sample product.
LabelZoneBase {
    id: zone
    property string field: "sku"
    property alias colour: inner.color
    property alias fontPixelSize: inner.font.pixelSize
    property alias fontFamily: inner.font.family
    property alias fontBold: inner.font.bold
    property alias fontItalic: inner.font.italic
    property alias fontUnderline: inner.font.underline
    property alias horizontalAlignment: inner.horizontalAlignment
    property alias verticalAlignment: inner.verticalAlignment
    property alias wrapMode: inner.wrapMode

    function valueOf(f) {
        if (f.indexOf("productpricegroup:") === 0) {
            var price = sample.prices ? sample.prices.getPricegroup(parseInt(f.substring(18), 10)) : null
            return price && price.formattedamount !== undefined ? price.formattedamount : ""
        }
        if (f.indexOf("customfield:") === 0) {
            var custom = sample.customfields ? sample.customfields.getField(parseInt(f.substring(12), 10)) : null
            return custom && custom.value !== undefined ? custom.value : ""
        }
        var v = sample[f]
        return v === undefined || v === null ? "" : String(v)
    }

    ProductModel {
        id: sample
        Component.onCompleted: load(appsettings.template_product_id)
    }
    Connections {
        target: appsettings
        function onTemplate_product_idChanged() { sample.load(appsettings.template_product_id) }
    }

    Text {
        id: inner
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        wrapMode: Text.WordWrap
        text: { sample.product_id; return zone.valueOf(zone.field) }
    }
    LabelZoneCaption { text: "Product Text" }
    LabelZoneHandles {}
}
