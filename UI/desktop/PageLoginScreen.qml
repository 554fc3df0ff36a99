import QtQuick 2.2
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "."

Rectangle {
    id: root
    width: appstyle.width
    height: appstyle.height
    color: "#6a798c"

    function refresh() {}

    // The page is shown: when it is built, and when the window asks for
    // the login page while this one is already the only page.
    function opened() {
        if (appsettings.startindisplaymode && appsettings.startedindisplaymode) {
            console.log("LoginScreen attempting autologin")
            if (typeof autologin !== "undefined")
                autologin.request()
        }
    }

    Component.onCompleted: {
        console.log("LoginScreen Component.onCompleted")
        opened()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {}
    }

    Text {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        color: "white"
        text: "v" + appsettings.currentversion
    }

    Rectangle {
        id: logoarea
        height: 50
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientStartColor }
            GradientStop { position: 1.0; color: Style.gradientEndColor }
        }
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/title_ravel.png"
            smooth: true
            fillMode: Image.PreserveAspectFit
            height: logoarea.height * 0.7
            width: sourceSize.height > 0 ? sourceSize.width / sourceSize.height * height : 0
        }
    }

    Rectangle {
        id: loginbox
        width: 400
        height: formcolumn.height + 60
        anchors.centerIn: parent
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
                text: qsTr("Client Login")
            }

            Grid {
                id: fieldgrid
                columns: 1
                spacing: 10
                width: formcolumn.width - 20
                height: implicitHeight
                anchors.horizontalCenter: parent.horizontalCenter

                TextField {
                    id: username
                    objectName: "username"
                    width: fieldgrid.width
                    placeholderText: qsTr("Username")
                    style: Style.searchStyle
                    text: appsettings.username
                    onTextChanged: appsettings.username = text
                    SearchClear {}
                }
                TextField {
                    id: password
                    objectName: "password"
                    width: fieldgrid.width
                    placeholderText: qsTr("Password")
                    echoMode: TextInput.Password
                    style: Style.searchStyle
                    text: appsettings.password
                    onTextChanged: appsettings.password = text
                    onAccepted: loginbutton.clicked()
                    SearchClear {}
                }
                CheckBox {
                    id: rememberme
                    objectName: "rememberme"
                    width: fieldgrid.width
                    text: qsTr("Remember me")
                    checked: appsettings.rememberme
                    onCheckedChanged: appsettings.rememberme = checked
                    style: CheckBoxStyle {
                        spacing: 20
                        label: Text {
                            text: control.text
                            verticalAlignment: Text.AlignVCenter
                        }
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
                                anchors.fill: parent
                                anchors.margins: 4
                            }
                        }
                    }
                }
                Text {
                    id: error
                    objectName: "error"
                    width: fieldgrid.width
                    color: "red"
                    wrapMode: Text.WordWrap
                    text: appsettings.errormsg
                    visible: text !== ""
                }
                Text {
                    id: success
                    objectName: "success"
                    width: fieldgrid.width
                    color: "green"
                    wrapMode: Text.WordWrap
                    text: appsettings.successmsg
                    visible: text !== ""
                }
                Button {
                    id: loginbutton
                    objectName: "loginbutton"
                    width: fieldgrid.width
                    text: qsTr("Log In")
                    style: ElementButtonStyle { size: "large" }
                    onClicked: {
                        loading.message = "Attempting Login & Update"
                        appsettings.postMessage("login")
                    }
                }
                Text {
                    id: terms
                    width: fieldgrid.width
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.RichText
                    text: "By logging in you agree to Merovant's <u>terms of use</u><br />Also available at: https://www.merovant.com/terms"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: termspage.visible = true
                    }
                }
            }
        }
    }
}
