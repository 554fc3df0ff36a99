import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import QtQuick.Window 2.2

// Stands in for the handheld's own controls: the trigger, the barcode
// scanner, the battery and the drawer window of the program's functions.
ApplicationWindow {
    id: panel
    title: "Handheld"
    width: 280
    height: 420
    visible: true
    x: handheldwindow ? handheldwindow.x + handheldwindow.width + 10 : 0
    y: handheldwindow ? handheldwindow.y : 0

    property var drawerWindow: null

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Label { text: "Mode " + reader.mode + ", power " + reader.readPower }
        Button {
            objectName: "trigger"
            Layout.fillWidth: true
            text: reader.triggerState ? "Trigger held" : "Hold trigger"
            onPressedChanged: reader.setTriggerState(pressed)
        }
        Label { text: "Tags detected: " + reader.totalcurrent + ", products: " + reader.productsfound }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: barcodefield
                Layout.fillWidth: true
                placeholderText: "Barcode"
                onAccepted: scanbutton.clicked()
            }
            Button {
                id: scanbutton
                text: "Scan"
                onClicked: reader.setBarcode(barcodefield.text)
            }
        }
        Label { text: "Battery: " + reader.batteryLevel + "%" }
        Slider {
            Layout.fillWidth: true
            from: 0
            to: 100
            stepSize: 1
            value: reader.batteryLevel
            onMoved: reader.setBatteryLevel(value)
        }
        Button {
            Layout.fillWidth: true
            text: "Functions"
            enabled: appsettings.loggedIn
            onClicked: {
                if (!panel.drawerWindow) {
                    var component = Qt.createComponent("qrc:/main.qml")
                    if (component.status !== Component.Ready) {
                        console.warn(component.errorString())
                        return
                    }
                    panel.drawerWindow = component.createObject(null)
                }
                panel.drawerWindow.show()
                panel.drawerWindow.raise()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
