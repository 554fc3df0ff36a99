import QtQuick 2.0

// A quantity between or beside the buttons: at least two buttons wide.
Text {
    height: appstyle.textfieldheight
    width: implicitWidth > 2 * appstyle.textfieldheight ? implicitWidth : 2 * appstyle.textfieldheight
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
