import QtQuick 2.7
import "."

// The screen after a scan found a tag: a fixed sample of one tag and the
// actions, each of which opens the tagging details page.
Rectangle {
    id: root
    width: 1280
    height: 720

    Column {
        id: topcolumn
        anchors.top: parent.top
        width: parent.width
        Text { id: pagetitle; text: "Tagging > 234243543685"; font.bold: true }
        Text { text: "Product A" }
        Rectangle { width: parent.width; height: 1; color: "green" }
        Text { text: "Tag Found:"; font.bold: true }
        ListView {
            id: productlist
            objectName: "productlist"
            width: root.width
            height: root.height - pagetitle.height
            clip: true
            model: TagModelFound {}
            highlightFollowsCurrentItem: false
            highlight: Rectangle {
                width: 200
                height: 50
                color: "#def5dc"
                y: productlist.currentItem ? productlist.currentItem.y : 0
                Behavior on y { SmoothedAnimation { duration: 100 } }
            }
            delegate: Item {
                id: tagrow
                width: 200
                height: 55
                Text {
                    id: tagtext
                    text: "Tag: " + model.title
                    anchors.verticalCenter: parent.verticalCenter
                    Behavior on x { NumberAnimation { duration: 200 } }
                }
                states: State {
                    name: "Current"
                    when: tagrow.ListView.isCurrentItem
                    PropertyChanges { target: tagtext; x: 20 }
                }
                MouseArea { anchors.fill: parent; onClicked: productlist.currentIndex = index }
            }
        }
    }

    Column {
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 1
        Repeater {
            model: [ { caption: "Link to Product", colour: Style.buttonOffColor },
                     { caption: "Rewrite EPC Value", colour: Style.buttonOffColor },
                     { caption: "Print and Encode Label", colour: Style.buttonOffColor },
                     { caption: "Cancel", colour: "#b20400" } ]
            StyledRectangle {
                width: root.width
                height: 50
                color: modelData.colour
                Text { anchors.centerIn: parent; color: "white"; text: modelData.caption }
                StyledMouseArea { onClicked: approot.loadSection("PageTaggingProductDetails.qml") }
            }
        }
    }
}
