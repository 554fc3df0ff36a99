import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The customer of a sale, typed over the order form; stores nothing itself.
Item {
    id: customermodel
    property var model: null
    signal save()
    signal skip()

    visible: false
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function field(name) {
        return model && model[name] !== undefined ? model[name] : ""
    }

    function write(name, text) {
        if (model && model[name] !== text)
            model[name] = text
    }

    Rectangle {
        anchors.fill: parent
        color: "#eeeeee"
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: breadcrumbtrail
        objectName: "customerbreadcrumb"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: crumbrow.implicitHeight + 10
        color: Style.primaryColor
        RowLayout {
            id: crumbrow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "New Order"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Customer Details"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "customersavebutton"
                text: "Save"
                onClicked: { customermodel.save(); customermodel.visible = false }
            }
            Button {
                objectName: "customerskipbutton"
                text: "Skip"
                onClicked: { customermodel.skip(); customermodel.visible = false }
            }
            Button {
                objectName: "customerbackbutton"
                text: "Back"
                onClicked: customermodel.visible = false
            }
        }
    }

    GridLayout {
        id: formfields
        objectName: "customerfields"
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        columns: 2

        Repeater {
            model: [
                { label: "Honorific:", name: "honorific" },
                { label: "First Name:", name: "firstname" },
                { label: "Last Name:", name: "lastname" },
                { label: "Email:", name: "email" },
                { label: "Phone:", name: "phone" },
                { label: "Fax:", name: "fax" },
                { label: "Mobile:", name: "mobile" }
            ]
            delegate: Text { text: modelData.label; Layout.row: index; Layout.column: 0 }
        }
        Repeater {
            model: ["honorific", "firstname", "lastname", "email", "phone", "fax", "mobile"]
            delegate: TextField {
                objectName: "customer_" + modelData
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                Layout.margins: appstyle.padl
                text: customermodel.field(modelData)
                onTextChanged: customermodel.write(modelData, text)
            }
        }
    }
}
