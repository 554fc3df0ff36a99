import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."
import "ActiveProduct.js" as ActiveProduct

// An earlier, smaller edit form: GTIN, SKU, title and the display template
// with its field values, of the product last chosen on a legacy list.
Rectangle {
    id: root
    width: approot.width
    height: approot.height
    color: "white"

    ProductModel {
        id: activeproduct
        Component.onCompleted: load(ActiveProduct.product_id)
    }
    QtObject {
        id: products
        readonly property var activeProduct: activeproduct
        function reset() {}
    }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 90
        clip: true

        Column {
            id: content
            width: view.width

            TopArea {
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Text { text: "GTIN:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "gtinfield"
                        width: grid.width
                        height: appstyle.textfieldheight
                        text: products.activeProduct.gtin == 0 ? "" : "" + products.activeProduct.gtin
                        onTextChanged: if (("" + products.activeProduct.gtin) !== text) products.activeProduct.gtin = text
                        SearchClear {}
                    }
                    Text { text: "SKU:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "skufield"
                        width: grid.width
                        height: appstyle.textfieldheight
                        text: products.activeProduct.sku
                        onTextChanged: products.activeProduct.sku = text
                        SearchClear {}
                    }
                    Text { text: "Title:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "titlefield"
                        width: grid.width
                        height: appstyle.textfieldheight
                        text: products.activeProduct.title
                        onTextChanged: products.activeProduct.title = text
                        SearchClear {}
                    }
                    Text { text: "Template:"; font.pixelSize: appstyle.fontpixelsize }
                    SelectorTemplate {
                        objectName: "selector"
                        width: grid.width
                        product_id: products.activeProduct.product_id
                        template_id: products.activeProduct.template_id
                        onTemplate_idChanged: products.activeProduct.template_id = template_id
                        onTemplateFieldUpdate: products.activeProduct.updateTemplateFieldValue(templatefield_id, value)
                    }
                }
            }
            Item {
                width: parent.width
                height: savebutton.height + 40
                Button {
                    id: savebutton
                    objectName: "savebutton"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: "Save and Continue"
                    onClicked: {
                        if (appsettings.secureAccess("permissions/products", "write", products.activeProduct.product_id))
                            products.activeProduct.save()
                        products.reset()
                        stackView.pop()
                    }
                }
            }
        }
    }

    ElementScrollIndicator {
        width: 12
        height: view.height - 12
        anchors.right: view.right
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: view.movingVertically ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
}
