import QtQuick 2.7
import QtQuick.Controls 2.2

// A caption row of a handheld form.
Label {
    width: parent ? parent.width : 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    wrapMode: Text.WordWrap
}
