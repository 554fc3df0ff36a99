import QtQuick 2.4
import QtQuick.Controls 1.4
import com.merovant.ravel 1.0
import "."
import "PagePush.js" as PagePush

// One inventory with the readers, listing the products whose tags were
// read; a product opens its details.
Rectangle {
    id: root
    property string pagetitle: "Quick Scan"

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    readonly property bool waiting: hasReader && reader.isWaiting
    readonly property int productsfound: hasReader ? reader.productsfound : 0

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function refresh() {}

    // A cell as text; a missing value shows nothing.
    function shown(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    // A page that fails to load is logged and its error shown here.
    function pushPage(file, title, properties) {
        var error = PagePush.push(stackView, Qt.resolvedUrl(file), title, properties)
        if (error !== "")
            pushalert.message = error
    }

    function openProduct(product_id) {
        pushPage("PageProductsDetails.qml", "Product Details",
                 { product_id: product_id, objectName: "PageProductsDetails" })
    }

    // The last scan's products by title.
    SortFilterProxyModel {
        id: scannedproducts
        objectName: "scannedproducts"
        source: root.hasReader ? reader.products : null
        sortRole: "title"
        sortOrder: Qt.AscendingOrder
    }

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: typeof approot !== "undefined" ? approot.width : root.width

            TopArea {
                id: toparea
                objectName: "toparea"
                height: root.waiting ? reading.height : grid.implicitHeight + 40

                Grid {
                    id: grid
                    objectName: "grid"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    columns: 3
                    spacing: 10
                    readonly property real buttonwidth: (width - (children.length - 1) * spacing) / children.length
                    Button {
                        objectName: "scanbutton"
                        text: "Scan"
                        width: grid.buttonwidth
                        height: appstyle.rowheight
                        onClicked: if (root.hasReader) reader.scan()
                    }
                    Button {
                        objectName: "clearbutton"
                        text: "Clear"
                        width: grid.buttonwidth
                        height: appstyle.rowheight
                        onClicked: if (root.hasReader) reader.reset()
                    }
                }

                Rectangle {
                    id: reading
                    objectName: "reading"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: readercol.implicitHeight + 40
                    visible: root.waiting
                    gradient: Gradient {
                        GradientStop { position: 0; color: Style.gradientStartColor }
                        GradientStop { position: 1; color: Style.gradientEndColor }
                    }
                    // the buttons under the panel take no clicks
                    MouseArea {
                        anchors.fill: parent
                    }
                    Column {
                        id: readercol
                        anchors.centerIn: parent
                        spacing: 20
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Scanning In Progress"
                            color: "white"
                            font.bold: true
                        }
                        Image {
                            id: readimage
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: "qrc:/images/WaitNotew.png"
                            NumberAnimation on rotation {
                                running: root.waiting
                                from: 0
                                to: 360
                                duration: 1500
                                loops: Animation.Infinite
                            }
                        }
                        Text {
                            objectName: "foundtext"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Products Found: " + root.productsfound
                            color: "white"
                            font.bold: true
                        }
                    }
                }
            }

            ListTitle {
                id: listtitle
                text: "Scanned Products"
            }

            Repeater {
                id: productrows
                objectName: "productrows"
                model: scannedproducts
                ProductDelegate {
                    width: content.width
                    categorytext: root.shown(category)
                    titletext: root.shown(title)
                    brandtext: root.shown(brand)
                    imagesource: root.shown(imagesmall)
                    onClicked: root.openProduct(product_id)
                }
            }
        }

        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        Behavior on opacity {
            NumberAnimation { duration: 400 }
        }
    }

    PageAlert {
        id: pushalert
        objectName: "pushalert"
        z: 10
    }
}
