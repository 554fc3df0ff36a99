import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Scan a product's barcode, then pull the trigger to write a tag for it;
// a barcode not held locally is looked up in the catalogue when in use.
Rectangle {
    id: root

    property string pagetitle: "Read Barcode Write Tag"

    width: approot.width
    height: approot.height
    gradient: Gradient {
        GradientStop { position: 0.0; color: Style.gradientStartColor }
        GradientStop { position: 1.0; color: Style.gradientEndColor }
    }

    function refresh() {
        console.log("PageBarcodeToTag refresh called")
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
            statustext.text = "Product '" + productmodel.title + "' found, pull the trigger again to write a tag"
            root.prepare(productmodel.product_id)
            return
        }
        if (appsettings.framesdata.showframesdata)
            framesdataproduct.searchstring = arg
        else
            statustext.text = "Barcode didn't match any existing products, try again"
    }

    // Tags are written only for a user who may change the product.
    function prepare(product_id) {
        if (!appsettings.secureAccess("permissions/products", "write", product_id)) {
            statustext.text = "You do not have permission to write tags for this product."
            productmodel.product_id = 0
            return
        }
        reader.prepWrite(product_id)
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
                        + "' found in Frames Data and added to database, pull the trigger again to write a tag"
                productmodel.product_id = framesdataproduct.product_id
                root.prepare(framesdataproduct.product_id)
            } else {
                statustext.text = "No product with that barcode found in Frames Data, try again"
            }
        }
    }

    Connections {
        target: reader
        function onBarcodeChanged(arg) { root.barcodeUpdate(arg) }
        function onNearestChanged(arg) {
            console.log("onNearestChanged: " + arg)
            if (reader.barcode === "" || productmodel.product_id === 0)
                return
            if (arg !== "") {
                existingtag.loadFromEpc(arg)
                if (existingtag.product_id !== 0) {
                    statustext.text = "Tag already linked to '" + existingtag.title + "', pull the trigger again to overwrite it"
                    reader.mode = 2
                } else {
                    statustext.text = "Writing tag"
                    reader.rewriteTag(arg, productmodel.product_id)
                }
            } else if (reader.mode === 5) {
                reader.mode = 5
                statustext.text = "No tag found, try again"
            }
        }
        function onWritingTag() { statustext.text = "Writing Nearest Tag" }
        function onWritingFailed() {
            statustext.text = "Writing Failed, pull trigger again to retry writing"
            reader.mode = 2
        }
        function onWritingComplete() {
            reader.mode = 0
            statustext.text = "Writing Complete, pull the trigger to start again looking for a new product barcode"
            appsettings.postMessage("sync")
        }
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
