import QtQuick 2.2
import "."

Rectangle {
    id: root
    property alias title: pageTitle.text

    readonly property var win: typeof approot !== "undefined" ? approot : null
    readonly property var stack: typeof stackView !== "undefined" ? stackView : null
    readonly property real h: height
    // forms whose unsaved changes the back button guards
    readonly property var guardedForms: ["FormArea", "FormProduct", "FormLocation", "FormShipment",
        "FormStockInventoryPerformScan", "FormWarehouseModePerformScan", "FormWarehouseModeDiscrepancies",
        "FormLocationStock",
        "FormPlanogramStock"]

    function back() {
        var page = stack.currentItem
        var name = page ? page.objectName : ""
        if (name === "PageBarcodeToDatabase") {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
        }
        console.log("stackView.currentItem.objectName:" + name)
        if (guardedForms.indexOf(name) >= 0) {
            console.log("stackView.currentItem.unsavedchanges:" + page.unsavedchanges)
            if (page.unsavedchanges === true) {
                Qt.inputMethod.hide()
                page.confirmSkipSave()
                return
            }
        }
        stack.pop()
    }

    function openMenuSection(section) {
        submenu.opacity = 0
        root.win.loadSection(section)
    }

    width: win ? win.width : 480
    height: appstyle.rowheight
    gradient: Gradient {
        GradientStop { position: 0; color: Style.gradientStartColor }
        GradientStop { position: 1; color: Style.gradientEndColor }
    }

    Rectangle {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 0.1 * root.h
        anchors.verticalCenter: parent.verticalCenter
        height: 0.8 * root.h
        width: opacity !== 0 ? height : 0
        opacity: root.stack && root.stack.depth > 1 ? 1 : 0
        visible: !appsettings.isSyncing
        radius: 4
        antialiasing: true
        color: backmouse.pressed ? Style.buttonOnColor : Style.buttonOffColor
        Behavior on opacity {
            NumberAnimation {}
        }
        Image {
            anchors.fill: parent
            anchors.margins: 10
            source: "qrc:/images/navigation_previous_item.png"
            smooth: true
            fillMode: Image.PreserveAspectFit
        }
        MouseArea {
            id: backmouse
            objectName: "backmouse"
            anchors.fill: parent
            anchors.margins: -10
            onClicked: root.back()
        }
    }

    Image {
        objectName: "titleImage"
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/images/title_ravel.png"
        height: 0.7 * root.h
        width: sourceSize.height > 0 ? sourceSize.width / sourceSize.height * height : 0
        smooth: true
        fillMode: Image.PreserveAspectFit
        visible: backButton.opacity === 0
    }

    Text {
        id: pageTitle
        objectName: "pageTitle"
        color: "white"
        font.pixelSize: appstyle.fontpixelsize
        anchors.verticalCenter: parent.verticalCenter
        x: backButton.x + backButton.width + 20
        visible: backButton.opacity !== 0
        Behavior on x {
            NumberAnimation { easing.type: Easing.OutCubic }
        }
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 0.1 * root.h
        spacing: 0.1 * root.h
        Rectangle {
            id: menuButton
            height: 0.8 * root.h
            width: height
            radius: 4
            antialiasing: true
            color: menumouse.pressed ? Style.buttonOnColor : Style.buttonOffColor
            Text {
                anchors.fill: parent
                text: "="
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Math.max(1, menuButton.height - 14)
            }
            MouseArea {
                id: menumouse
                objectName: "menumouse"
                anchors.fill: parent
                anchors.margins: -10
                onClicked: submenu.opacity = submenu.opacity === 1 ? 0 : 1
            }
        }
    }

    Connections {
        target: appsettings
        function onSuccessmsgChanged() { submenu.opacity = 0 }
    }

    Item {
        id: submenu
        objectName: "submenu"
        y: root.height
        anchors.right: parent.right
        width: root.win && root.win.width < root.win.height ? root.win.width : 300
        height: opacity !== 0 ? menucolumn.implicitHeight : 0
        clip: true
        opacity: 0
        Behavior on height {
            NumberAnimation {}
        }
        Behavior on opacity {
            NumberAnimation {}
        }
        Column {
            id: menucolumn
            width: submenu.width
            spacing: -1
            SubmenuItem {
                objectName: "menuSettings"
                text: "Settings"
                onClicked: root.openMenuSection("PageSettings.qml")
            }
            SubmenuItem {
                objectName: "menuDevice"
                text: "Device"
                visible: appsettings.loggedIn
                onClicked: root.openMenuSection("FirstTimeSetup.qml")
            }
            SubmenuItem {
                id: logoutBtn
                objectName: "logoutBtn"
                text: "Logout"
                visible: appsettings.loggedIn
                onClicked: appsettings.logout()
            }
            SubmenuItem {
                objectName: "menuHelp"
                text: "Help"
                onClicked: root.openMenuSection("PageHelp.qml")
            }
        }
    }
}
