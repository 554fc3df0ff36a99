import QtQuick 2.0

Item {
    id: root
    signal clicked()

    width: parent ? parent.width : 0
    height: column.implicitHeight + 20

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        anchors.verticalCenter: parent.verticalCenter
        Text { text: root.role("title"); font.pixelSize: appstyle.fontpixelsize; width: parent.width; elide: Text.ElideRight }
        Repeater {
            model: [root.role("address1"), root.role("address2"), root.role("city"), root.role("county"),
                    root.role("country"), root.role("postcode")]
            Text { text: modelData; visible: modelData !== ""; font.italic: true; width: column.width; elide: Text.ElideRight }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "lightgrey" }
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }

    function role(name) {
        if (typeof model === "undefined" || !model)
            return ""
        var v = model[name]
        return v === undefined || v === null ? "" : String(v)
    }
}
