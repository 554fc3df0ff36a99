import QtQuick 2.2
import "."

// One country in the country picker's list.
Item {
    id: root
    property bool highlight: false
    signal clicked()

    width: ListView.view ? ListView.view.width : 100
    height: countrytext.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: "lightsteelblue"
        visible: root.highlight
    }
    Text {
        id: countrytext
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: typeof country !== "undefined" ? country : ""
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
