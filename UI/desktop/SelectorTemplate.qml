import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import QtMultimedia 5.8
import com.merovant.ravel 1.0
import "."

// Chooses a product's display template from a searchable list of previews
// and offers one editor per field of the chosen template. It stores
// nothing: the embedding page reads `template_id` and receives the edits.
Item {
    id: root
    width: parent ? parent.width : 640
    height: childrenRect.height

    property int template_id: 0
    property int product_id: 0
    signal templateFieldUpdate(int templatefield_id, string value)

    TemplateModel {
        id: template
        template_id: root.template_id
        onTemplate_idChanged: console.log("template changed:" + template.title)
    }

    ProductModel {
        id: product
        product_id: root.product_id
    }

    TemplateListModel {
        id: selectortemplates
    }

    Rectangle {
        id: button
        objectName: "choicebutton"
        width: root.width
        height: buttoncol.height + 2 * appstyle.pads
        radius: appstyle.pads
        color: Style.primaryColor
        Column {
            id: buttoncol
            anchors.centerIn: parent
            width: button.width - 2 * appstyle.pads
            spacing: appstyle.pads
            Text {
                objectName: "choicetitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Style.primaryTextColor
                font.pixelSize: appstyle.fontpixelsize * 0.8
                text: template.template_id !== 0 ? template.title : "No Template Selected (Uses Default Template)"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Style.primaryTextColor
                font.italic: true
                font.pixelSize: appstyle.fontpixelsize * 0.6
                text: "Click to change"
            }
        }
        MouseArea {
            objectName: "choicebuttonarea"
            anchors.fill: parent
            onClicked: {
                templatesearch.visible = !templatesearch.visible
                templatelistview.positionViewAtBeginning()
            }
        }
    }

    Item {
        id: templatesearch
        objectName: "templatesearch"
        anchors.top: button.bottom
        width: root.width
        visible: false
        clip: true
        height: visible ? 400 : 0
        Behavior on height { NumberAnimation {} }

        TextField {
            id: locsearch
            objectName: "locsearch"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: appstyle.padl
            height: appstyle.textfieldheight
            style: Style.searchStyle
            placeholderText: "Find template..."
            onTextChanged: selectortemplates.search(text)
            SearchClear {}
        }

        ListView {
            id: templatelistview
            objectName: "templatelistview"
            anchors.top: locsearch.bottom
            anchors.topMargin: appstyle.padl
            width: parent.width
            height: parent.height - locsearch.height - 2 * appstyle.padl
            clip: true
            model: selectortemplates
            delegate: DelegateTemplate {
                width: templatelistview.width
                text: model.title
                templateurl: model.templateurl
                product_id: root.product_id
                onClicked: {
                    root.template_id = model.template_id
                    templatesearch.visible = false
                }
            }
        }
    }

    Item {
        id: customfields
        objectName: "customfields"
        anchors.top: templatesearch.bottom
        anchors.topMargin: 10
        width: root.width
        height: fieldrepeater.count > 0 ? fieldlist.implicitHeight + 40 : 0
        clip: true

        Grid {
            id: fieldlist
            objectName: "fieldlist"
            x: 20
            y: 20
            width: parent.width - 40
            columns: 1
            spacing: 10
            Repeater {
                id: fieldrepeater
                model: template.fields
                delegate: Column {
                    id: entry
                    width: fieldlist.width
                    readonly property int fieldId: model.templatefield_id
                    readonly property bool isImage: model.type === "image"
                    readonly property bool isVideo: model.type === "video"
                    Text {
                        font.pixelSize: appstyle.fontpixelsize
                        text: model.title + ":"
                    }
                    TextField {
                        id: valuetext
                        objectName: "valuetext"
                        width: entry.width
                        height: appstyle.textfieldheight
                        style: Style.searchStyle
                        onTextChanged: root.templateFieldUpdate(entry.fieldId, text)
                        Component.onCompleted: text = product.getTemplateFieldValue(entry.fieldId)
                        SearchClear {}
                    }
                    Image {
                        id: valueimage
                        objectName: "valueimage"
                        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                        visible: entry.isImage
                        width: 640
                        height: entry.isImage ? 360 : 0
                        fillMode: Image.PreserveAspectFit
                        source: Pictures.address(entry.isImage ? valuetext.text : "")
                        Rectangle {
                            objectName: "noimage"
                            anchors.fill: parent
                            color: "darkgrey"
                            visible: valueimage.source == ""
                            Text {
                                anchors.centerIn: parent
                                color: "white"
                                font.pixelSize: appstyle.fontpixelsize
                                text: "No Image"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: fileDialog.open()
                        }
                    }
                    Item {
                        id: valuevideo
                        visible: entry.isVideo
                        width: 640
                        height: entry.isVideo ? 360 : 0
                        VideoOutput {
                            anchors.fill: parent
                            source: player
                        }
                        MediaPlayer {
                            id: player
                            source: entry.isVideo ? valuetext.text : ""
                            volume: 0
                            autoPlay: true
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: "darkgrey"
                            visible: valuetext.text === ""
                            Text {
                                anchors.centerIn: parent
                                color: "white"
                                font.pixelSize: appstyle.fontpixelsize
                                text: "No Video"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: fileDialogvideo.open()
                        }
                    }
                    FileDialog {
                        id: fileDialog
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
