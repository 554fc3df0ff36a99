import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Adds products by scanning their barcodes: a barcode not held locally is
// looked up in the catalogue and its product added.
Rectangle {
    id: root

    width: approot.width
    height: approot.height
    gradient: Gradient {
        GradientStop { position: 0.0; color: Style.gradientStartColor }
        GradientStop { position: 1.0; color: Style.gradientEndColor }
    }

    function refresh() {
        reader.mode = 4
        reader.setReadPower(20)
        reader.barcode = ""
        productmodel.product_id = 0
        existingtag.product_id = 0
    }

    function barcodeUpdate(arg) {
        console.log("onBarcodeChanged: " + arg)
        productmodel.product_id = 0
        framesdataproduct.searchstring = ""
        if (arg === "") {
            statustext.text = "No barcode found, try again"
            return
        }
        productmodel.loadFromBarcode(arg)
        if (productmodel.product_id !== 0) {
            statustext.text = "Product '" + productmodel.title + "' found, pull the trigger again to scan for next barcode"
            return
        }
        if (!appsettings.framesdata.showframesdata) {
            statustext.text = "Barcode didn't match any existing products, try again"
            return
        }
        // a catalogue product is added to the database: the write right is needed
        if (!appsettings.secureAccess("permissions/products", "write")) {
            statustext.text = "You do not have permission to add products."
            return
        }
        framesdataproduct.searchstring = arg
    }

    ProductModel { id: productmodel; objectName: "productmodel" }
    ProductModel { id: existingtag }
    FramesDataProductModel {
        id: framesdataproduct
        onLoadingChanged: {
            if (framesdataproduct.loading)
                return
            if (framesdataproduct.product_id !== 0) {
                statustext.text = "Product '" + framesdataproduct.title
                        + "' found in Frames Data and added to database, pull the trigger again to scan for next barcode"
                productmodel.product_id = framesdataproduct.product_id
            } else {
                statustext.text = "No product with that barcode found in Frames Data, try again"
            }
        }
    }

    Connections {
        target: reader
        function onBarcodeChanged(arg) { root.barcodeUpdate(arg) }
    }

    Connections {
        target: appsettings
        function onShowHome() {
            console.log("appsettings showhome enable barcodes again")
            reader.mode = 4
            reader.nearest = ""
            productmodel.product_id = 0
            existingtag.product_id = 0
        }
    }

    MouseArea { anchors.fill: parent }

    Column {
        anchors.fill: parent
        anchors.margins: 30
        spacing: 10
        ElementProductCard {
            objectName: "productcard"
            anchors.horizontalCenter: parent.horizontalCenter
            product: productmodel
            visible: productmodel.product_id !== 0
        }
        Text {
            id: statustext
            objectName: "statustext"
            width: parent.width
            color: "white"
            font.pixelSize: appstyle.fontpixelsize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: "Pull trigger to scan barcode"
        }
    }
}
