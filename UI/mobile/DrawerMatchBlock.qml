import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A SKU, GTIN, Title or Other Field match block of the filter drawer.
ColumnLayout {
    id: matchblock
    property var drawer
    property string caption
    property string typeProperty
    property string textProperty
    property alias extra: extraslot.data
    readonly property string matchtype: drawer && drawer.filtermodel
                                        ? drawer.filtermodel[typeProperty] : ""
    spacing: 0
    Layout.fillWidth: true

    function indexOfType(type) {
        var idx = 0
        if (!drawer)
            return 0
        for (var i = 0; i < drawer.matchtypes.count; i++)
            if (drawer.matchtypes.get(i).value == type)
                idx = i
        return idx
    }

    DrawerSubHeader { text: matchblock.caption }
    Item {
        id: extraslot
        Layout.fillWidth: true
        implicitHeight: childrenRect.height
        visible: children.length > 0
    }
    ComboBox {
        objectName: matchblock.objectName + "type"
        Layout.fillWidth: true
        font.pixelSize: 10
        model: drawer ? drawer.matchtypes : null
        textRole: "caption"
        currentIndex: matchblock.indexOfType(matchblock.matchtype)
        onCurrentIndexChanged: {
            if (currentIndex < 0 || !drawer || !drawer.filtermodel)
                return
            var value = drawer.matchtypes.get(currentIndex).value
            if (drawer.filtermodel[matchblock.typeProperty] != value)
                drawer.filtermodel[matchblock.typeProperty] = value
        }
    }
    TextField {
        objectName: matchblock.objectName + "text"
        Layout.fillWidth: true
        font.pixelSize: 10
        placeholderText: "Search..."
        visible: matchblock.matchtype !== "isnull" && matchblock.matchtype !== "isnotnull"
        text: drawer && drawer.filtermodel ? drawer.filtermodel[matchblock.textProperty] : ""
        onTextChanged: {
            if (drawer && drawer.filtermodel && drawer.filtermodel[matchblock.textProperty] !== text)
                drawer.filtermodel[matchblock.textProperty] = text
        }
    }
}
