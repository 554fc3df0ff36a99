import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

ElementTemplatePreviewDragable {
    id: root
    property string imagefield: "image"
    property alias fillMode: mainimage.fillMode

    function imageSource() {
        var f = root.imagefield
        if (f.substring(0, 12) === "customfield:") {
            var custom = prodmodel.customfields ? prodmodel.customfields.getField(parseInt(f.substring(12))) : null
            return custom && custom.icon ? custom.icon : ""
        }
        return prodmodel.image ? prodmodel.image : ""
    }

    RoundedImage {
        id: mainimage
        objectName: "mainimage"
        anchors.fill: parent
        fillMode: Image.Stretch
        source: root.imageSource()
    }
    ProductModel {
        id: prodmodel
        product_id: appsettings.template_product_id
    }
    ElementTemplatePreviewDragIndicator {}
    ElementTemplatePreviewCaption { text: "Product Image" }
}
