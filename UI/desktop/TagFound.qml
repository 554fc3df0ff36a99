import QtQuick 2.2
import "."

// The tag that was read and the actions on it.
Rectangle {
    id: root
    width: 1280
    height: 720

    function openDetails() {
        if (typeof approot !== "undefined")
            approot.loadSection("PageTaggingProductDetails.qml")
    }

    Column {
        id: topcolumn
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right

        Text {
            id: titletext
            text: "Tagging > 234243543685"
            font.bold: true
            font.pixelSize: appstyle.fontpixelsize
        }
        Text {
            text: "Product A"
            font.pixelSize: appstyle.fontpixelsize
        }
        Rectangle {
            width: parent.width
            height: 1
            color: "green"
        }
        Text {
            text: "Tag Found:"
            font.bold: true
            font.pixelSize: appstyle.fontpixelsize
        }
        ListView {
            id: productlist
            objectName: "productlist"
            width: root.width
            height: root.height - titletext.height
            clip: true
            model: TagModelFound {}
            delegate: productDelegate
            highlight: highlightBar
            highlightFollowsCurrentItem: false
        }
    }

    Component {
        id: productDelegate
        Item {
            id: wrapper
            width: 200
            height: 55
            Text {
                id: tagtext
                anchors.verticalCenter: parent.verticalCenter
                text: "Tag: " + title
            }
            MouseArea {
                anchors.fill: parent
                onClicked: wrapper.ListView.view.currentIndex = index
            }
            states: State {
                name: "Current"
                when: wrapper.ListView.isCurrentItem
                PropertyChanges { target: tagtext; x: 20 }
            }
            transitions: Transition {
                NumberAnimation { properties: "x"; duration: 200 }
            }
        }
    }

    Component {
        id: highlightBar
        Rectangle {
            width: 200
            height: 50
            color: "#def5dc"
            y: productlist.currentItem ? productlist.currentItem.y : 0
            Behavior on y {
                SmoothedAnimation { duration: 100 }
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 1

        Repeater {
            model: [
                { label: "Link to Product", name: "linkbutton", colour: Style.buttonOffColor },
                { label: "Rewrite EPC Value", name: "rewritebutton", colour: Style.buttonOffColor },
                { label: "Print and Encode Label", name: "printbutton", colour: Style.buttonOffColor },
                { label: "Cancel", name: "cancelbutton", colour: "#b20400" }
            ]
            StyledRectangle {
                objectName: modelData.name
                width: parent.width
                height: 50
                color: modelData.colour
                signal clicked()
                onClicked: root.openDetails()
                Text {
                    anchors.centerIn: parent
                    color: "white"
                    text: modelData.label
                    font.pixelSize: appstyle.fontpixelsize
                }
                StyledMouseArea {
                    onClicked: parent.clicked()
                }
            }
        }
    }
}
