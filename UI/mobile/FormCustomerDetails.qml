import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Edits one customer's name and contact fields; "Save" and "Skip" are told
// to the host, which decides whether the record is written.
CustomerModel {
    id: customermodel
    width: approot.width
    height: approot.height
    visible: false

    signal save()
    signal skip()

    Rectangle {
        anchors.fill: parent
        color: "#eeeeee"
    }

    Rectangle {
        id: breadcrumbtrail
        anchors.top: parent.top
        width: parent.width
        height: buttons.height + 10
        color: Style.primaryColor
        Row {
            id: buttons
            anchors.left: parent.left
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Button {
                objectName: "savebutton"
                text: "Save"
                onClicked: {
                    customermodel.save()
                    customermodel.visible = false
                }
            }
            Button {
                objectName: "skipbutton"
                text: "Skip"
                onClicked: {
                    customermodel.skip()
                    customermodel.visible = false
                }
            }
        }
    }

    GridLayout {
        id: formfields
        z: 10
        columns: 2
        anchors.top: breadcrumbtrail.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        Repeater {
            model: [["Honorific:", "honorific"], ["First Name:", "firstname"], ["Last Name:", "lastname"],
                    ["Email:", "email"], ["Phone:", "phone"], ["Fax:", "fax"], ["Mobile:", "mobile"]]
            Item {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                implicitHeight: field.implicitHeight + 2 * appstyle.padl
                Text {
                    id: caption
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width / 3
                    text: modelData[0]
                }
                TextField {
                    id: field
                    objectName: "field_" + modelData[1]
                    anchors.left: caption.right
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: appstyle.padl
                    text: customermodel[modelData[1]]
                    onTextChanged: {
                        if (customermodel[modelData[1]] !== text)
                            customermodel[modelData[1]] = text
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        anchors.fill: parent
    }
}
