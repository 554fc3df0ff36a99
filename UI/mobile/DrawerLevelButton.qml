import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A reader level button of the filter drawer, lit for the current level.
StyledRectangle {
    property int count: 1
    property int spacing: 10
    property bool lit: false
    property alias source: levelimage.source
    property alias label: leveltext.text
    signal tapped()
    radius: 10
    height: appstyle.rowheight
    width: (parent.width - (count - 1) * spacing) / count
    color: lit ? Style.buttonOnColor : Style.buttonOffColor
    Image {
        id: levelimage
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Text {
        id: leveltext
        color: "white"
        visible: text !== ""
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
    }
    StyledMouseArea { onClicked: parent.tapped() }
}
