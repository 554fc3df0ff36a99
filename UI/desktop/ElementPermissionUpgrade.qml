import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "."

Rectangle {
    id: nopermissionmsg

    // True from "Increase Access" until the server's answer (or a failure)
    // has arrived.
    property bool awaitingReply: false

    // The supervisor's log-in is kept only for one request.
    function forgetCredentials() {
        pousername.text = ""
        popassword.text = ""
        appsettings.pouser = ""
        appsettings.popass = ""
    }

    function answered() {
        awaitingReply = false
        forgetCredentials()
    }

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.3)
    visible: false

    onVisibleChanged: if (!visible) forgetCredentials()

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.margins: Math.min(nopermissionmsg.width, nopermissionmsg.height) * 0.05
        color: "white"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20

            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize * 0.8
                text: qsTr("You do not have sufficient permission to access this resource, for temporary access please enter the log in details of a high level user.")
            }

            Rectangle {
                id: loginbox
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 400
                Layout.preferredHeight: formcolumn.height + 60
                radius: 10
                border.width: 1
                border.color: Style.primaryColor

                Column {
                    id: formcolumn
                    spacing: 10
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 30

                    ListTitle {
                        text: qsTr("Temporary Access Upgrade Login")
                    }

                    Grid {
                        id: fieldgrid
                        columns: 1
                        spacing: 10
                        width: formcolumn.width - 20
                        anchors.horizontalCenter: parent.horizontalCenter

                        TextField {
                            id: pousername
                            objectName: "pousername"
                            width: fieldgrid.width
                            placeholderText: qsTr("Username")
                            style: Style.searchStyle
                            onTextChanged: appsettings.pouser = text
                            SearchClear {}
                        }
                        TextField {
                            id: popassword
                            objectName: "popassword"
                            width: fieldgrid.width
                            placeholderText: qsTr("Password")
                            echoMode: TextInput.Password
                            style: Style.searchStyle
                            onTextChanged: appsettings.popass = text
                            SearchClear {}
                        }
                        Text {
                            id: error
                            width: fieldgrid.width
                            color: "red"
                            wrapMode: Text.WordWrap
                            text: appsettings.errormsg
                            visible: text !== ""
                        }
                        Text {
                            id: success
                            width: fieldgrid.width
                            color: "green"
                            wrapMode: Text.WordWrap
                            text: appsettings.successmsg
                            visible: text !== ""
                        }
                        BottomMenuButton {
                            objectName: "increaseaccess"
                            width: fieldgrid.width
                            radius: 10
                            text: qsTr("Increase Access")
                            onClicked: {
                                nopermissionmsg.awaitingReply = true
                                loading.message = "Confirming with server"
                                appsettings.postMessage("permissionoverride")
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    text: qsTr("Log Out")
                    onClicked: {
                        // the request belonged to this session
                        nopermissionmsg.answered()
                        appsettings.posection = ""
                        nopermissionmsg.visible = false
                        appsettings.logout()
                    }
                }
                Button {
                    objectName: "closepopup"
                    text: qsTr("Close Popup")
                    onClicked: {
                        appsettings.posection = ""
                        nopermissionmsg.visible = false
                    }
                }
            }
        }
    }
}
