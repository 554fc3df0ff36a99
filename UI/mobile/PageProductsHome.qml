import QtQuick 2.7
import QtQuick.Controls 2.0
import com.merovant.ravel 1.0
import "."

// Every live product, searchable by tag batch, barcode and the filter
// drawer; the entry page of "Products & Tagging".
Rectangle {
    id: root

    property string pagetitle: "Products"

    width: approot.width
    height: approot.height
    color: "white"

    // set while a tag batch or a barcode narrows the list
    property bool narrowed: false

    function refresh() {
        console.log("PageProductsHome refresh called, updating productsmodel")
        productsmodel.refresh()
        if (narrowed)
            showFullList()
    }

    // The full, filtered list in the sort order last chosen in the drawer.
    function showFullList() {
        var role = productsmodel.sortRole
        var order = productsmodel.sortOrder
        narrowed = false
        productsmodel.searchEpcs([])
        productsmodel.sortRole = role
        productsmodel.sortOrder = order
    }

    function scrollToTop() {
        listview.positionViewAtBeginning()
        if (listview.contentY !== listview.originY)
            listview.contentY = listview.originY
    }

    ProductsModel { id: productsmodel; objectName: "productsmodel" }

    ProductFilterModel {
        id: productfilter
        objectName: "productfilter"
        onFiltermapChanged: {
            console.log("onFiltermapChanged called")
            root.narrowed = false
            productsmodel.filtermap = productfilter.filtermap
        }
    }

    Connections {
        target: reader
        // an empty batch or barcode (also the shell's reader reset) brings
        // the full list back in the sort order chosen in the drawer
        function onEpcsChanged() {
            if (reader.epcs.length === 0) {
                root.showFullList()
            } else {
                root.narrowed = true
                productsmodel.searchEpcs(reader.epcs)
            }
        }
        function onBarcodeChanged() {
            if (reader.barcode === "") {
                root.showFullList()
            } else {
                root.narrowed = true
                productsmodel.searchBarcode(reader.barcode)
            }
        }
    }

    FontLoader {
        id: webFont
        source: "qrc:/UI/fonts/fontawesome-webfont.ttf"
    }

    Timer {
        interval: 50
        running: true
        repeat: false
        onTriggered: listview.positionViewAtBeginning()
    }

    ListView {
        id: listview
        objectName: "listview"
        anchors.fill: parent
        currentIndex: -1
        model: productsmodel
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Component.onCompleted: positionViewAtBeginning()

        header: Column {
            width: approot.width

            TopArea {
                id: toparea
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.fill: parent
                    anchors.margins: 20
                    Button {
                        objectName: "newproduct"
                        width: grid.width
                        text: "New Product"
                        onClicked: stackView.push({item: Qt.resolvedUrl("FormProduct.qml"),
                                                   properties: {objectName: "FormProduct", product_id: 0}})
                    }
                    Button {
                        objectName: "addviabarcode"
                        width: grid.width
                        text: "Add Products Via Barcode"
                        visible: appsettings.framesdata.showframesdata
                        onClicked: stackView.push({item: Qt.resolvedUrl("PageBarcodeToDatabase.qml"),
                                                   properties: {objectName: "PageBarcodeToDatabase"}})
                    }
                    Button {
                        objectName: "barcodetotag"
                        width: grid.width
                        text: "Read Barcode Write Tag"
                        onClicked: {
                            if (appsettings.debugmode || reader.connected) {
                                stackView.push({item: Qt.resolvedUrl("PageBarcodeToTag.qml"),
                                                properties: {objectName: "PageBarcodeToTag"}})
                            } else {
                                alert.message = "No RFID reader connected. <br /><br />To access this function please connect a Bluetooth RFID reader to this device using the iOS Settings application."
                            }
                        }
                    }
                }
            }

            ListTitle {
                id: listtitle
                text: "Products"
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                Button {
                    objectName: "searchfilter"
                    text: "Search / Filter"
                    font.pixelSize: 10
                    height: listtitle.height - 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewsettingsdrawer.open()
                }
            }

            ItemDelegate {
                id: rowtotal
                objectName: "rowtotal"
                width: parent.width
                contentItem: Text {
                    text: productsmodel.filteredrows === productsmodel.totalrows
                          ? "Showing " + productsmodel.totalrows + " SKUs"
                          : "Showing " + productsmodel.filteredrows + " of " + productsmodel.totalrows + " SKUs"
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    renderType: Text.NativeRendering
                }
            }

            Column {
                id: filtercolumn
                objectName: "filtercolumn"
                width: parent.width
                spacing: 5
                Repeater {
                    model: productfilter.activefilters
                    Button {
                        id: filtercontrol
                        x: 10
                        width: filtercolumn.width - 20
                        text: model.title
                        onClicked: {
                            console.log(model.filter_id)
                            productfilter.removeFilter(model.filter_id)
                        }
                        contentItem: Text {
                            text: filtercontrol.text
                            font.family: "Liberation Sans"
                            opacity: enabled || filtercontrol.highlighted || filtercontrol.checked ? 1 : 0.3
                            color: "#000000"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                        }
                        background: Rectangle {
                            implicitWidth: 200
                            implicitHeight: 40
                            radius: 5
                            color: "#ffffff"
                            border.width: 2
                            border.color: filtercontrol.activeFocus ? "#333333"
                                                                    : (filtercontrol.enabled ? "#999999" : "transparent")
                            Text {
                                text: "\uf057"
                                font.family: webFont.name
                                color: "#999999"
                                font.pixelSize: parent.height * 0.6
                                anchors.right: parent.right
                                anchors.rightMargin: parent.height * 0.2
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }

        delegate: Item {
            width: listview.width
            height: row.height
            DelegateProduct {
                id: row
                x: appstyle.padm
                width: parent.width - 2 * appstyle.padm
                roleList: productsmodel.roleList
                onClicked: {
                    Qt.inputMethod.hide()
                    stackView.push({item: Qt.resolvedUrl("PageProductsDetails.qml"),
                                    properties: {product_id: model.product_id}})
                }
            }
        }
    }

    Button {
        objectName: "backtotop"
        text: "Back to top"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: appstyle.padl
        visible: listview.contentY - listview.originY > 100
        onClicked: root.scrollToTop()
    }

    ElementProductFilterDrawer {
        id: viewsettingsdrawer
        objectName: "viewsettingsdrawer"
        listmodel: productsmodel
        filtermodel: productfilter
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
