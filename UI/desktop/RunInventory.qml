import QtQuick 2.4
import QtQuick.Controls 1.4
import "."

// An older one-button inventory count of the tags in range.
Rectangle {
    id: root

    readonly property bool hasReader: typeof reader !== "undefined" && reader !== null
    // The reader's sweep state and the products of the tags it has read.
    readonly property bool waiting: hasReader && reader.isWaiting === true
    readonly property var productsfound: hasReader && reader.productsfound !== undefined ? reader.productsfound : 0
    readonly property var products: hasReader && reader.products !== undefined ? reader.products : null

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    Flickable {
        id: view
        objectName: "view"
        width: root.width
        height: root.height
        clip: true
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: typeof approot !== "undefined" ? approot.width : root.width

            TopArea {
                id: toparea
                height: root.waiting ? readercol.implicitHeight : grid.implicitHeight + 40

                Grid {
                    id: grid
                    objectName: "grid"
                    anchors.fill: parent
                    anchors.margins: 20
                    columns: 3
                    spacing: 10
                    readonly property real buttonwidth: (width - (3 - 1) * spacing) / 3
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
                    Button {
                        objectName: "savebutton"
                        text: "Save"
                        width: grid.buttonwidth
                        height: appstyle.rowheight
                        onClicked: if (typeof stackView !== "undefined") stackView.pop()
                    }
                }

                Rectangle {
                    id: reading
                    objectName: "reading"
                    anchors.fill: parent
                    visible: root.waiting
                    gradient: Gradient {
                        GradientStop { position: 0; color: Style.gradientStartColor }
                        GradientStop { position: 1; color: Style.gradientEndColor }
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
                objectName: "productrows"
                model: root.products
                ProductDelegateQuantity {
                    roleList: [{ field: "category", title: "Category" }, { field: "title", title: "Title" },
                               { field: "brand", title: "Brand" }]
                    imagesource: image !== undefined ? image : ""
                    quantitytext: quantity !== undefined ? quantity : ""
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
}
