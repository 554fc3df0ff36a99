import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1

// Holds one handheld page, loaded once, under a cover until it is ready.
Item {
    id: loaderroot
    property string page: ""
    property var params

    width: approot.width
    height: approot.height

    Component.onCompleted: {
        if (page !== "")
            pageloader.setSource(Qt.resolvedUrl(page), params !== undefined && params !== null ? params : {})
    }

    Loader {
        id: pageloader
        objectName: "pageloader"
        anchors.fill: parent
    }

    Rectangle {
        objectName: "cover"
        anchors.fill: parent
        color: "white"
        visible: pageloader.status !== Loader.Ready
        ColumnLayout {
            anchors.centerIn: parent
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: pageloader.status === Loader.Null || pageloader.status === Loader.Loading
                running: visible
            }
            Text {
                objectName: "awaiting"
                Layout.alignment: Qt.AlignHCenter
                text: "Awaiting Page"
                visible: pageloader.status === Loader.Null
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Loading"
                visible: pageloader.status === Loader.Loading
            }
            Text {
                objectName: "unable"
                Layout.alignment: Qt.AlignHCenter
                text: "Unable To Load Page"
                visible: pageloader.status === Loader.Error
            }
        }
    }
}
