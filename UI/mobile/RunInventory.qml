import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

// One inventory round with the reader and the products it found.
Rectangle {
    id: root

    property string pagetitle: "Inventory"

    width: approot.width
    height: approot.height

    function refresh() {}

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.height
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: content
            width: approot.width
            TopArea {
                height: reader.isWaiting ? scanning.height : grid.height + 40
                Grid {
                    id: grid
                    visible: !reader.isWaiting
                    x: 20; y: 20
                    width: parent.width - 40
                    columns: 3
                    spacing: 10
                    Repeater {
                        model: ["Scan", "Clear", "Save"]
                        delegate: Button {
                            objectName: modelData.toLowerCase() + "button"
                            width: (grid.width - 2 * grid.spacing) / 3
                            height: appstyle.rowheight
                            text: modelData
                            onClicked: {
                                if (modelData === "Scan")
                                    reader.scan()
                                else if (modelData === "Clear")
                                    reader.reset()
                                else
                                    stackView.pop()
                            }
                        }
                    }
                }
                Rectangle {
                    id: scanning
                    objectName: "scanning"
                    visible: reader.isWaiting
                    width: parent.width
                    height: scancol.height + 40
                    gradient: Gradient {
                        GradientStop { position: 0; color: Style.gradientStartColor }
                        GradientStop { position: 1; color: Style.gradientEndColor }
                    }
                    Column {
                        id: scancol
                        anchors.centerIn: parent
                        spacing: 20
                        Text { anchors.horizontalCenter: parent.horizontalCenter; color: "white"; font.bold: true; text: "Scanning In Progress" }
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: "qrc:/images/WaitNotew.png"
                            RotationAnimation on rotation { from: 0; to: 360; duration: 1500; loops: Animation.Infinite; running: reader.isWaiting }
                        }
                        Text { anchors.horizontalCenter: parent.horizontalCenter; color: "white"; font.bold: true; text: "Products Found: " + reader.productsfound }
                    }
                }
            }
            ListTitle { text: "Scanned Products" }
            Repeater {
                model: reader.products
                delegate: ProductDelegateQuantity {
                    width: content.width
                    roleList: reader.products.roleList
                    imagesource: model.image !== undefined ? model.image : model.imagesmall
                    quantitytext: model.quantity
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        objectName: "verticalScrollBar"
        anchors.right: view.right
        width: 12
        height: view.height - 12
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition { NumberAnimation { properties: "opacity"; duration: 400 } }
    }
}
