import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

// A settings page for the product details, with nothing to set yet.
Item {
    id: root
    objectName: "PageProductDetailsSettings"
    implicitWidth: 100
    implicitHeight: 62

    Connections {
        target: appsettings
        function onSaveSuccessful() {
            loading.message = ""
            stackView.cleanPop()
        }
    }

    Rectangle {
        id: breadcrumb
        width: parent.width
        height: crumbrow.height + 10
        color: Style.primaryColor
        Row {
            id: crumbrow
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            Text {
                id: crumbtext
                anchors.verticalCenter: parent.verticalCenter
                color: Style.primaryTextColor
                text: "Product Details Settings"
            }
            Item { width: crumbrow.width - crumbtext.width - backbutton.width; height: 1 }
            Button {
                id: backbutton
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Column {
        id: checkboxes
        anchors.top: breadcrumb.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
    }
}
