import QtQuick 2.7
import QtQuick.Controls 2.2
import QtMultimedia 5.9
import com.merovant.ravel 1.0
import IOSCamera 1.0
import IOSGallery 1.0
import IOSVideo 1.0
import "."

// Edits a display template: its title and its fields' values, with files
// from the camera or the galleries; the record itself is the page.
TemplateModel {
    id: template

    width: approot.width
    height: approot.height

    onSaveSuccessful: {
        loading.uploadtotal = 0
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
        stackView.pop()
    }
    onSaveFailed: {
        loading.message = ""
        alert.message = message
    }
    onUploadProgress: {
        // the total first: the bar holds the progress within it
        loading.uploadtotal = (bytesTotal / 1048576).toFixed(2)
        loading.uploadprogress = (bytesSent / 1048576).toFixed(2)
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        clip: true

        Column {
            id: column
            width: view.width

            TopArea {
                height: titlegrid.height + 40
                Grid {
                    id: titlegrid
                    columns: 1
                    spacing: 10
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Text { text: "Title:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "titlefield"
                        width: titlegrid.width
                        height: appstyle.textfieldheight
                        text: template.title
                        onTextChanged: if (template.title !== text) template.title = text
                        SearchClear {}
                    }
                }
            }

            Item {
                id: customfields
                width: parent.width
                height: fieldlist.height + 40
                Grid {
                    id: fieldlist
                    columns: 1
                    spacing: 10
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Repeater {
                        model: template.fields
                        Column {
                            id: block
                            width: fieldlist.width
                            spacing: 5
                            readonly property bool media: model.type === "image" || model.type === "video"
                            Text { text: model.title + ":"; font.pixelSize: appstyle.fontpixelsize }
                            TextField {
                                id: valuetext
                                objectName: "valuetext"
                                width: block.width
                                height: appstyle.textfieldheight
                                visible: !block.media
                                Component.onCompleted: text = model.value === undefined || model.value === null ? "" : model.value
                                onTextChanged: template.updateField(model.templatefield_id, text)
                                SearchClear {}
                            }
                            Rectangle {
                                id: thumbwrapper
                                visible: block.media
                                width: block.width
                                height: prodimage.implicitWidth > 0
                                        ? width * prodimage.implicitHeight / prodimage.implicitWidth : width * 0.5
                                color: "darkgrey"
                                Text {
                                    anchors.centerIn: parent
                                    color: "white"
                                    text: model.type === "image" ? "No Image" : "No Video"
                                }
                                Image {
                                    id: prodimage
                                    sourceSize.width: Math.max(1, width)
                                    anchors.fill: parent
                                    fillMode: Image.PreserveAspectFit
                                    visible: model.type === "image"
                                    source: Pictures.address(model.type === "image" ? valuetext.text : "")
                                    Rectangle { anchors.fill: parent; color: "transparent"; border.width: 1; border.color: "grey" }
                                }
                                Loader {
                                    // a player only for video fields
                                    active: model.type === "video"
                                    width: 640
                                    height: 360
                                    sourceComponent: Item {
                                        MediaPlayer {
                                            id: player
                                            autoPlay: true
                                            volume: 0
                                            source: valuetext.text
                                            onSourceChanged: console.log("MediaPlayer source: " + source)
                                            onError: console.log("MediaPlayer error: " + errorString)
                                        }
                                        VideoOutput {
                                            id: valuevideo
                                            anchors.fill: parent
                                            source: player
                                        }
                                    }
                                }
                                StyledRectangle {
                                    width: parent.width * 0.4
                                    height: 30
                                    radius: 5
                                    color: Style.buttonOffColor
                                    anchors.left: parent.left
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 10
                                    Text { anchors.centerIn: parent; text: "Select File..."; color: "white" }
                                    StyledMouseArea {
                                        onClicked: model.type === "video" ? videogallery.open() : gallery.open()
                                    }
                                }
                                StyledRectangle {
                                    visible: model.type === "image"
                                    width: parent.width * 0.4
                                    height: 30
                                    radius: 5
                                    color: Style.buttonOffColor
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 10
                                    Text { anchors.centerIn: parent; text: "Take Photo"; color: "white" }
                                    StyledMouseArea { onClicked: camera.open() }
                                }
                            }
                            IOSCamera {
                                id: camera
                                onImagePathChanged: {
                                    console.log("onImagePathChanged: " + camera.imagePath)
                                    valuetext.text = camera.imagePath
                                }
                            }
                            IOSGallery {
                                id: gallery
                                objectName: "gallery"
                                onImagePathChanged: {
                                    console.log("onImagePathChanged: " + gallery.imagePath)
                                    valuetext.text = gallery.imagePath
                                }
                            }
                            IOSVideo {
                                id: videogallery
                                onImagePathChanged: {
                                    console.log("videogallery onImagePathChanged: " + videogallery.imagePath)
                                    valuetext.text = videogallery.imagePath
                                }
                            }
                        }
                    }
                }
            }

            Button {
                objectName: "savebutton"
                x: 10
                width: parent.width - 20
                text: "Save and Continue"
                onClicked: {
                    if (!appsettings.secureAccess("permissions/templates", "write")) {
                        alert.message = "You do not have permission to change templates."
                        return
                    }
                    loading.message = "Saving template and uploading content"
                    template.save()
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: view.movingVertically ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }

    PageAlert {
        id: alert
        objectName: "alert"
    }
}
