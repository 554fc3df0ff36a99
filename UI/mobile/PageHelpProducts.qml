import QtQuick 2.2
import "."

// Help: products and tagging.
Rectangle {
    id: root

    width: approot.width
    height: approot.height

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: page.width
        contentHeight: page.height
        flickableDirection: Flickable.VerticalFlick

        Item {
            id: page
            width: root.width
            height: content.implicitHeight + 40

            Column {
                id: content
                objectName: "content"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 20
                spacing: appstyle.padm

                ListTitle { text: "Products & Tagging" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "To add products, edit them, encode an RFID tag attached to a product or find a product with the handheld scanner, tap the \"Products &amp; Tagging\" icon on the home screen."
                }
                MenuButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: content.width / 3
                    height: width
                    text: "Products & Tagging"
                    image: "qrc:/images/button_tagging.png"
                }
                ListTitle { text: "Adding a product" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "In the \"Products &amp; Tagging\" section press \"New Product\" to open the product form. The required fields are marked with an asterisk (*). Press \"Save\" at the bottom of the page to store the product in this device's database; the device then synchronises with the server, uploading the product and its image so that your other devices receive it."
                }
                ListTitle { text: "Editing a product" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "In the same section, tap a product to open its details. Find products by typing part of their GTIN, SKU, title, category, brand or any other recorded field into the search field labelled \"Find Product...\". Press \"Edit Product\" on the details page to open the form; \"Save\" at the bottom of the page updates the product in this device's database and synchronises the change to the server for your other devices.<br /><br />Products enter the system either by hand, through the \"Add Product\" form of the \"Products &amp; Tagging\" section, or by a bulk import of your store's inventory data from your point-of-sale software through the server's web interface. To arrange an import, write to data@ravel-inventory.com.<br /><br />Once the product data is in place, the PC edition prints and encodes RFID labels on an RFID printer. Products that already carry RFID tags are linked to their tags one by one with the \"Encode Tag\" function of the \"Products &amp; Tagging\" section."
                }
                ListTitle { text: "PRINTING RFID LABELS" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "New labels are printed with the PC edition.<br />1. Open products and tagging.<br />2. Search for the product you wish to tag.<br />3. For one product, press \"print tag\" on the product's page and follow the printing steps (PC edition only).<br />4. For several products, press \"Batch Print\" and pick the products in the left-hand column.<br />5. The picked products move to the right-hand column; type the number of labels for each into its box. Note: printed labels are not added to the location's stock unless you choose that option."
                }
                ListTitle { text: "NON-PRINTABLE LABELS / SECURITY TAGS" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "Tags that cannot be printed are written one product at a time.<br />1. Open products and tagging.<br />2. Search for the product.<br />3. Lay a single tag on the desktop RFID reader (PC edition) or aim the handheld scanner at it from about 10 cm (Mobile Edition), keeping every other tag well away.<br />4. Press \"Encode Tag\" and follow the on-screen steps."
                }
                ListTitle { text: "RE-ENCODE EXISTING RFID LABELS" }
                Text {
                    width: content.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: appstyle.fontpixelsize
                    textFormat: Text.StyledText
                    text: "An existing label can be rewritten for another product.<br />1. Open products and tagging.<br />2. Search for the product you wish to tag.<br />3. Lay a single tag on the desktop reader (PC edition) or aim the handheld scanner at it, with all other tags out of the area.<br />4. Press \"Encode Tag\" and follow the steps that assign the tag to a different product.<br /><br />Once every product is tagged, use \"Run Stock Check\" to count the store and set its initial stock level. Each later count is compared with the most recent earlier one, so that discrepancies show as your stock changes."
                }
            }
        }

        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        objectName: "verticalScrollBar"
        width: 12
        height: view.height - 12
        anchors.right: view.right
        anchors.top: root.top
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
    }
}
