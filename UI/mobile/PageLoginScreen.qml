import QtQuick 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "."

Rectangle {
    id: page
    width: appstyle.width
    height: appstyle.height
    color: "#6a798c"

    // Where the terms of use and the sign-up contact live.
    readonly property string termsUrl: "https://www.merovant.com/terms"
    readonly property string contactEmail: "sales@merovant.com"

    function logIn() {
        Qt.inputMethod.hide()
        loading.message = "Attempting Login"
        appsettings.postMessage("login")
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {}
    }

    Text {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
        color: "white"
        text: "v" + appsettings.currentversion
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: page.width - appstyle.padl
        height: column.height + appstyle.padl
        radius: 10
        color: "white"
        border.width: 1
        border.color: Style.primaryColor

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: appstyle.padl
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            ListTitle { text: "Client Login" }

            TextField {
                id: username
                objectName: "username"
                width: column.width
                height: appstyle.textfieldheight
                font.pixelSize: appstyle.fontpixelsize
                placeholderText: "Username"
                text: appsettings.username
                onTextChanged: appsettings.username = text
                Image {
                    objectName: "usernameclear"
                    source: "qrc:/images/clear.png"
                    height: parent.height - 16
                    width: height
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: username.text !== ""
                    MouseArea {
                        anchors.fill: parent
                        onClicked: username.text = ""
                    }
                }
            }

            TextField {
                id: password
                objectName: "password"
                width: column.width
                height: appstyle.textfieldheight
                font.pixelSize: appstyle.fontpixelsize
                placeholderText: "Password"
                echoMode: TextInput.Password
                text: appsettings.password
                onTextChanged: appsettings.password = text
                Image {
                    objectName: "passwordclear"
                    source: "qrc:/images/clear.png"
                    height: parent.height - 16
                    width: height
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: password.text !== ""
                    MouseArea {
                        anchors.fill: parent
                        onClicked: password.text = ""
                    }
                }
            }

            CheckBox {
                id: rememberme
                objectName: "rememberme"
                text: "Remember me"
                checked: appsettings.rememberme
                onCheckedChanged: appsettings.rememberme = checked
                style: CheckBoxStyle {
                    spacing: appstyle.pads
                    indicator: Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 3
                        border.width: 1
                        border.color: control.activeFocus ? "darkblue" : "gray"
                        Rectangle {
                            visible: control.checked
                            color: "#555"
                            border.color: "#333"
                            radius: 1
                            anchors.margins: 4
                            anchors.fill: parent
                        }
                    }
                }
            }

            Text {
                objectName: "errorline"
                width: column.width
                color: "red"
                wrapMode: Text.WordWrap
                text: appsettings.errormsg
                visible: text !== ""
            }
            Text {
                objectName: "successline"
                width: column.width
                color: "green"
                wrapMode: Text.WordWrap
                text: appsettings.successmsg
                visible: text !== ""
            }

            BottomMenuButton {
                objectName: "loginbutton"
                text: "Log In"
                radius: 10
                onClicked: page.logIn()
            }

            Text {
                width: column.width
                font.pixelSize: 10
                wrapMode: Text.WordWrap
                textFormat: Text.RichText
                text: "By logging in you agree to Merovant's terms of use available at: <br />" + page.termsUrl
            }

            Item { width: appstyle.padl; height: appstyle.padl }

            Text {
                objectName: "signup"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Create an account"
                font.underline: true
                font.pixelSize: appstyle.fontpixelsize
                color: signupmouse.pressed ? Style.buttonOnColor : Style.buttonOffColor
                MouseArea {
                    id: signupmouse
                    objectName: "signupmouse"
                    anchors.fill: parent
                    onClicked: stackView.push({ item: Qt.resolvedUrl("PageMessageScreen.qml"),
                                                properties: { title: "Sign up", objectName: "PageMessageScreen.qml",
                                                              message: "For access to Ravel please contact " + page.contactEmail
                                                                       + " and we can discuss pricing or set you up with access to a demo account if you wish to try out the system." } })
                }
            }
        }
    }
}
