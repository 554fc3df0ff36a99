import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A comparison flag of a stock-check style list.
CheckDelegate {
    property var drawer
    property string flag
    property bool shown: false
    property color tint: "transparent"
    Layout.fillWidth: true
    font.pixelSize: 10
    visible: shown
    checked: shown && !!drawer && drawer.hasMember(drawer.listmodel, flag)
             && drawer.listmodel[flag] === true
    onCheckedChanged: {
        if (shown && drawer && drawer.hasMember(drawer.listmodel, flag)
                && drawer.listmodel[flag] !== checked)
            drawer.listmodel[flag] = checked
    }
}
