import QtQuick 2.7
import QtQuick.Controls 2.2
import "."

Pane {
    id: root
    padding: 0

    readonly property var fd: appsettings.framesdata

    function refresh() {
        console.log("Third Party Settings refresh")
        listView.positionViewAtBeginning()
    }

    Timer {
        interval: 50
        running: true
        onTriggered: listView.positionViewAtBeginning()
    }

    Column {
        anchors.fill: parent
        anchors.margins: appstyle.pads
        ListView {
            id: listView
            width: parent.width
            height: parent.height
            clip: true
            model: 1
            delegate: Item {}
            header: Column {
                width: listView.width
                spacing: 5

                ListTitle { text: qsTr("Third Party") }
                Text { text: "Frames Data User Account:" }
                TextField {
                    objectName: "fduser"
                    width: parent.width
                    placeholderText: "(Optional - Requires a live Frames Data account)"
                    text: root.fd.framesdatauser
                    onTextChanged: root.fd.framesdatauser = text
                }
                Text { text: "Frames Data Shipping Zipcode:" }
                TextField {
                    objectName: "fdszip"
                    width: parent.width
                    placeholderText: "(Optional - Requires a live Frames Data account)"
                    text: root.fd.framesdataszipcode
                    onTextChanged: root.fd.framesdataszipcode = text
                }
                Text { text: "Frames Data Billing Zipcode:" }
                TextField {
                    objectName: "fdbzip"
                    width: parent.width
                    placeholderText: "(Optional - Requires a live Frames Data account)"
                    text: root.fd.framesdatabzipcode
                    onTextChanged: root.fd.framesdatabzipcode = text
                }
                Text { text: "Frames Data No. of Locations:" }
                TextField {
                    objectName: "fdlocations"
                    width: parent.width
                    placeholderText: "(Optional - Requires a live Frames Data account)"
                    validator: IntValidator {}
                    text: root.fd.framesdatalocations
                    // an empty or partial number keeps the last whole one
                    onTextChanged: {
                        var n = parseInt(text, 10)
                        if (!isNaN(n))
                            root.fd.framesdatalocations = n
                    }
                }
                Item { width: 10; height: 10 }
                Row {
                    objectName: "successrow"
                    spacing: 10
                    visible: root.fd.verifysuccess !== ""
                    Rectangle {
                        width: 30; height: 30; radius: 15; color: "green"
                        Text { anchors.centerIn: parent; text: "\u2714"; color: "white"; font.pixelSize: 24 }
                    }
                    Text { width: listView.width - 40; wrapMode: Text.WordWrap; text: root.fd.verifysuccess }
                }
                Row {
                    objectName: "errorrow"
                    spacing: 10
                    visible: root.fd.verifyerror !== ""
                    Rectangle {
                        width: 30; height: 30; radius: 15; color: "red"
                        Text { anchors.centerIn: parent; text: "\u2718"; color: "white"; font.pixelSize: 24 }
                    }
                    Text { width: listView.width - 40; wrapMode: Text.WordWrap; text: root.fd.verifyerror }
                }
                Row {
                    objectName: "termsrow"
                    spacing: 10
                    visible: root.fd.showterms
                    CheckBox {
                        objectName: "agreebox"
                        checked: root.fd.agreeterms
                        onCheckedChanged: root.fd.agreeterms = checked
                    }
                    Text {
                        width: listView.width - 60
                        wrapMode: Text.WordWrap
                        font.underline: true
                        text: "I agree to the Frames Data Terms & Conditions (click here to open them in your browser)"
                        MouseArea { anchors.fill: parent; onClicked: root.fd.triggerTerms() }
                    }
                }
                Row {
                    objectName: "busyrow"
                    spacing: 10
                    visible: root.fd.busy
                    BusyIndicator { running: root.fd.busy }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "Verifying data with FramesData..." }
                }
                Button {
                    objectName: "verifybutton"
                    width: parent.width
                    visible: !root.fd.busy
                    text: root.fd.showterms ? "Confirm" : "Verify"
                    onClicked: root.fd.verify()
                }
            }
        }
    }
}
