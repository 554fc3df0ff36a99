import QtQuick 2.0

Item {
    id: root
    property bool highlight: false
    signal clicked()

    width: parent ? parent.width : 0
    height: titletext.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        color: "lightsteelblue"
        radius: 5
        visible: root.ListView.isCurrentItem
    }
    Text {
        id: titletext
        anchors.fill: parent
        anchors.leftMargin: 5
        verticalAlignment: Text.AlignVCenter
        text: typeof title !== "undefined" ? title : ""
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            console.debug("clicked item:" + index)
            console.debug("old root.ListView.currentIndex:" + root.ListView.view.currentIndex)
            root.ListView.view.currentIndex = index
            console.debug("new root.ListView.currentIndex:" + root.ListView.view.currentIndex)
            root.clicked()
        }
    }
}
