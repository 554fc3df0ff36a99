import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Layouts 1.3
import "."

Item {
    id: root
    objectName: "PageSettings"
    width: 100
    height: 62

    Connections {
        target: appsettings
        function onSaveSuccessful() {
            loading.message = ""
            stackView.cleanPop()
        }
        function onCacheCleared() { cachenotification.open() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: appstyle.pads

        Button {
            objectName: "savebutton"
            text: "Save & Close"
            Layout.fillWidth: true
            onClicked: {
                loading.message = "Saving settings"
                appsettings.save()
            }
        }
        TabBar {
            id: bar
            objectName: "bar"
            Layout.fillWidth: true
            TabButton { text: qsTr("General") }
            TabButton { text: qsTr("Product") }
            TabButton { text: qsTr("3rd Party") }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex
            onCurrentIndexChanged: {
                generalsettings.refresh()
                productsettings.refresh()
                thirdpartysettings.refresh()
            }
            Item {
                ElementGeneralSettings { id: generalsettings; objectName: "generalsettings"; anchors.fill: parent }
            }
            Item {
                ElementProductListFieldSettings { id: productsettings; objectName: "productsettings"; anchors.fill: parent }
            }
            Item {
                ElementThirdPartySettings { id: thirdpartysettings; objectName: "thirdpartysettings"; anchors.fill: parent }
            }
        }
    }

    Popup {
        id: cachenotification
        objectName: "cachenotification"
        modal: true
        focus: true
        x: 40
        y: approot.height / 2 - 100
        width: approot.width - 80
        height: cachecolumn.height + 40
        Column {
            id: cachecolumn
            width: parent.width
            spacing: 10
            Text { width: parent.width; wrapMode: Text.WordWrap; text: "Cache has now been cleared" }
            Button { width: parent.width; text: "Done"; onClicked: cachenotification.close() }
        }
    }
}
