import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.1
import QtMultimedia 5.8
import com.merovant.ravel 1.0
import "."

// Edits a template stored as QML text: its title and its custom fields
// (text, image or video); makes it the default or deletes it.
TemplateModel {
    id: templatemodel
    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    property string pagetitle: "Edit Template"
    // Every write of this page needs the templates write right.
    readonly property bool maywrite: appsettings.secureAccess("permissions/templates", "write")

    function refused() {
        if (maywrite)
            return false
        alert.message = "You do not have permission to change templates"
        return true
    }

    function fileName(path) {
        var s = String(path)
        return s.substring(Math.max(s.lastIndexOf("/"), s.lastIndexOf("\\")) + 1)
    }

    onSaveSuccessful: {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        stackView.cleanPop()
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }
    onUploadProgress: {
        // the total first: the bar holds the progress within it
        loading.uploadtotal = Number((bytesTotal / 1048576).toFixed(2))
        loading.uploadprogress = Number((bytesSent / 1048576).toFixed(2))
    }

    Timer {
        id: savetimer
        interval: 50
        repeat: false
        running: false
        onTriggered: templatemodel.save()
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: header.childrenRect.height + 10
            color: Style.primaryColor
            RowLayout {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                Text { text: "Home"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Templates"; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { objectName: "crumbtitle"; text: templatemodel.title; color: Style.primaryTextColor }
                Text { text: ">"; color: Style.primaryTextColor }
                Text { text: "Edit Template"; color: Style.primaryTextColor }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "deletebutton"
                    text: "Delete"
                    visible: templatemodel.maywrite
                    onClicked: if (!templatemodel.refused()) confirmdelete.visible = true
                }
                Button {
                    objectName: "defaultbutton"
                    text: "Make Default"
                    visible: templatemodel.maywrite
                    onClicked: if (!templatemodel.refused()) templatemodel.makeDefault()
                }
                Button {
                    objectName: "savebutton"
                    text: "Save"
                    visible: templatemodel.maywrite
                    onClicked: {
                        if (templatemodel.refused())
                            return
                        loading.message = "Saving template and uploading content"
                        savetimer.start()
                    }
                }
                Button {
                    objectName: "backbutton"
                    text: "Back"
                    onClicked: stackView.cleanPop()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: grid.implicitHeight + 20
            Layout.margins: 10
            GridLayout {
                id: grid
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.verticalCenter: parent.verticalCenter
                columns: 2
                Text { text: "Title:" }
                TextField {
                    id: titlefield
                    objectName: "titlefield"
                    Layout.fillWidth: true
                    style: Style.searchStyle
                    text: templatemodel.title
                    onTextChanged: templatemodel.title = text
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            ListTitle {
                id: fieldsheading
                text: "Custom Fields"
            }
            ScrollView {
                anchors.top: fieldsheading.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                Item {
                    id: customfields
                    objectName: "customfields"
                    width: fieldsheading.width - 20
                    height: fieldrepeater.count > 0 ? fieldlist.implicitHeight + 40 : 0
                    Column {
                        id: fieldlist
                        objectName: "fieldlist"
                        width: parent.width
                        spacing: 10
                        Repeater {
                            id: fieldrepeater
                            model: templatemodel.fields
                            delegate: Item {
                                id: fieldrow
                                objectName: "fieldrow"
                                width: fieldlist.width
                                height: fieldlist.width * 0.33 / 16 * 9
                                readonly property bool isImage: model.type === "image"
                                readonly property bool isVideo: model.type === "video"
                                readonly property int fieldId: model.templatefield_id

                                MouseArea {
                                    anchors.fill: parent
                                    enabled: fieldrow.isImage || fieldrow.isVideo
                                    onClicked: fieldrow.isImage ? fileDialogimage.open() : fileDialogvideo.open()
                                }
                                Text {
                                    id: fieldtitletext
                                    width: fieldlist.width * 0.33
                                    height: parent.height
                                    verticalAlignment: Text.AlignVCenter
                                    text: model.title + ":"
                                }
                                Rectangle {
                                    x: fieldtitletext.width
                                    width: fieldlist.width * 0.33
                                    height: width / 16 * 9
                                    color: "#f4f4f4"
                                    border.color: "darkgrey"
                                    border.width: 1
                                    Text {
                                        anchors.centerIn: parent
                                        color: "grey"
                                        font.pixelSize: appstyle.fontpixelsize
                                        text: "No Image/Video"
                                    }
                                    Image {
                                        id: valueimage
                                        objectName: "valueimage"
                                        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                        anchors.fill: parent
                                        anchors.margins: 1
                                        visible: fieldrow.isImage
                                        fillMode: Image.PreserveAspectFit
                                        source: Pictures.address(fieldrow.isImage ? valuetext.text : "")
                                    }
                                    VideoOutput {
                                        id: valuevideo
                                        anchors.fill: parent
                                        anchors.margins: 1
                                        visible: fieldrow.isVideo
                                        source: player
                                    }
                                    MediaPlayer {
                                        id: player
                                        source: fieldrow.isVideo ? valuetext.text : ""
                                        volume: 0
                                        autoPlay: true
                                    }
                                }
                                Text {
                                    id: imagevideotitle
                                    objectName: "imagevideotitle"
                                    anchors.right: parent.right
                                    width: fieldlist.width * 0.3
                                    height: parent.height
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideMiddle
                                    visible: fieldrow.isImage || fieldrow.isVideo
                                }
                                TextField {
                                    id: valuetext
                                    objectName: "valuetext"
                                    x: fieldtitletext.width + appstyle.padl
                                    y: appstyle.padl
                                    width: fieldlist.width * 0.66 - 2 * appstyle.padl
                                    height: appstyle.textfieldheight
                                    visible: !fieldrow.isImage && !fieldrow.isVideo
                                    style: Style.searchStyle
                                    text: model.value
                                    onTextChanged: {
                                        templatemodel.updateField(fieldrow.fieldId, text)
                                        imagevideotitle.text = templatemodel.fileName(templatemodel.getFieldValue(fieldrow.fieldId))
                                    }
                                    SearchClear {}
                                }
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: "grey"
                                }
                                FileDialog {
                                    id: fileDialogimage
                                    title: "Please choose a file"
                                    selectMultiple: false
                                    nameFilters: ["Image File (*.png *.jpg *.bmp)"]
                                    onAccepted: {
                                        console.log("You chose: " + fileUrls)
                                        valuetext.text = fileUrl
                                    }
                                    onRejected: console.log("Canceled")
                                }
                                FileDialog {
                                    id: fileDialogvideo
                                    title: "Please choose a file"
                                    selectMultiple: false
                                    nameFilters: ["Video File (*.mp4)"]
                                    onAccepted: {
                                        console.log("You chose: " + fileUrls)
                                        valuetext.text = fileUrl
                                    }
                                    onRejected: console.log("Canceled")
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    PageAlert {
        id: alert
        objectName: "alert"
        anchors.fill: parent
    }

    PageConfirmation {
        id: confirmdelete
        objectName: "confirmdelete"
        anchors.fill: parent
        question: "Are you sure you wish to delete this template?"
        onConfirmed: {
            if (templatemodel.refused())
                return
            templatemodel.trash()
        }
        onCancelled: visible = false
    }
}
