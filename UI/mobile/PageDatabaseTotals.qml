import QtQuick 2.7
import QtQuick.Controls 2.2

Item {
    width: approot.width
    height: approot.height
    ListView {
        anchors.fill: parent
        anchors.margins: 20
        clip: true
        model: appsettings.tabletotals
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        header: Text { text: "Database Totals:"; font.bold: true; font.underline: true }
        delegate: Text { text: modelData }
    }
}
