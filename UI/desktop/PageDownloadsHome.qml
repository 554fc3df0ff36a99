import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.1
import QtQuick.Layouts 1.1
import QtQuick.Dialogs 1.0
import com.merovant.ravel 1.0
import "."

ColumnLayout {
    id: root
    property string pagetitle: "Downloads"
    property int itemno: 0

    function refresh() {}

    width: 1280
    height: 720

    ListModel {
        id: files
        Component.onCompleted: {
            var base = appsettings.ravelurl + "content/products/"
            var colours = ["BLK", "TOR", "GUN", "NAV", "RED"]
            for (var i = 0; i < 65; ++i) {
                var code = "RV" + (1001 + Math.floor(i / 5))
                append({ filename: base + code + "__" + colours[i % 5] + ".jpg" })
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        color: Style.primaryColor
        height: titlerow.height + 10
        RowLayout {
            id: titlerow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Home"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Downloads"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                text: "Upload Image"
                onClicked: fileDialog.open()
                FileDialog {
                    id: fileDialog
                    title: "Please choose a file"
                    nameFilters: ["Image File (*.png *.jpg *.bmp)"]
                    selectMultiple: false
                    visible: false
                    onAccepted: {
                        console.log("You chose: " + fileDialog.fileUrls)
                        downloader.uploadFile(fileDialog.fileUrl)
                    }
                    onRejected: console.log("Canceled")
                }
            }
            Button {
                objectName: "additem"
                text: "Add Item"
                onClicked: {
                    for (var n = 0; n < 20 && root.itemno < files.count; ++n) {
                        downloader.getUrl(files.get(root.itemno).filename)
                        root.itemno += 1
                    }
                }
            }
            Button {
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.margins: 10
        height: statusrow.height + 10
        RowLayout {
            id: statusrow
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Receieved: " + downloader.bytesReceived }
            Text { text: "Total: " + downloader.bytesTotal }
            Text { text: "Speed: " + downloader.downloadSpeed }
        }
    }

    // The download manager publishes no model of its queue; the table
    // stays empty until it does.
    TableView {
        id: pagetable
        Layout.fillWidth: true
        Layout.fillHeight: true
        TableViewColumn { title: "Filename"; role: "filename"; width: pagetable.width / 2 }
        TableViewColumn { title: "Status"; role: "data"; width: pagetable.width / 2 }
    }
}
