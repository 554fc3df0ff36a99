import QtQuick 2.0

// One country of the country picker's list.
Item {
    id: root
    property bool highlight: false
    signal clicked()

    width: parent ? parent.width : 0
    height: titletext.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: "lightsteelblue"
        visible: root.highlight
    }
    Text {
        id: titletext
        anchors.fill: parent
        anchors.leftMargin: 5
        verticalAlignment: Text.AlignVCenter
        text: typeof country !== "undefined" ? country : ""
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            console.log("clicked item:" + (typeof index !== "undefined" ? index : -1))
            root.clicked()
        }
    }
}
