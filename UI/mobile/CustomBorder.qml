import QtQuick 2.0

// A border around the parent, drawn behind it.
Rectangle {
    property bool commonBorder: true
    property int lBorderwidth: 1
    property int rBorderwidth: 1
    property int tBorderwidth: 1
    property int bBorderwidth: 1
    property int commonBorderWidth: 1
    property string borderColor: "white"

    z: -1
    color: borderColor
    anchors.fill: parent
    anchors.leftMargin: -(commonBorder ? commonBorderWidth : lBorderwidth)
    anchors.rightMargin: -(commonBorder ? commonBorderWidth : rBorderwidth)
    anchors.topMargin: -(commonBorder ? commonBorderWidth : tBorderwidth)
    anchors.bottomMargin: -(commonBorder ? commonBorderWidth : bBorderwidth)
}
