import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import "."

// A category, brand or manufacturer pick list of the filter drawer.
ColumnLayout {
    id: picklist
    property var drawer
    property string caption
    property string idRole
    property string kind      // Category, Brand or Manufacturer
    property string logname   // "catdels", "bradels", "mandels" or ""
    property alias model: pickrepeater.model
    property alias showall: pickheader.showall
    property string anytitle: ""
    spacing: 0
    Layout.fillWidth: true

    function rows() {
        var list = []
        for (var i = 0; i < pickrepeater.count; i++)
            list.push(pickrepeater.itemAt(i))
        return list
    }

    function uncheckAll(log) {
        var list = rows()
        for (var i = 0; i < list.length; i++) {
            if (log)
                console.log(picklist.logname + ":" + i)
            if (list[i].checked)
                list[i].checked = false
        }
    }

    function resync() {
        var list = rows()
        for (var i = 0; i < list.length; i++) {
            console.log(picklist.logname + ":" + i)
            var held = drawer.filtermodel["has" + picklist.kind](list[i].item_id)
            if (list[i].checked !== held)
                list[i].checked = held
        }
    }

    DrawerSubHeader {
        id: pickheader
        objectName: picklist.objectName + "header"
        property bool showall: false
        text: picklist.caption
        buttonvisible: true
        buttontext: showall ? "Hide All" : "Show All"
        onButtonClicked: showall = !showall
    }
    Column {
        spacing: 0
        Layout.fillWidth: true
        Repeater {
            id: pickrepeater
            CheckDelegate {
                property int item_id: model[picklist.idRole]
                width: parent.width
                font.pixelSize: 10
                text: model.title
                visible: checked || pickheader.showall
                checked: drawer && drawer.filtermodel
                         ? drawer.filtermodel["has" + picklist.kind](model[picklist.idRole]) : false
                onCheckedChanged: {
                    if (picklist.kind === "Category")
                        console.log("catselect changed: " + item_id)
                    if (checked)
                        drawer.filtermodel["add" + picklist.kind](item_id, text)
                    else
                        drawer.filtermodel["remove" + picklist.kind](item_id)
                }
            }
        }
    }
    ItemDelegate {
        Layout.fillWidth: true
        font.pixelSize: 10
        text: "Showing All"
        visible: !pickheader.showall && picklist.anytitle === " - Any - "
    }
}
