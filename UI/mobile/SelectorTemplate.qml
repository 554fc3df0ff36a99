import QtQuick 2.7
import QtQuick.Controls 2.2
import QtQuick.Dialogs 1.2
import com.merovant.ravel 1.0
import "."

// Which display template a product uses, a searchable list of them with
// previews, and an entry box per field of the chosen template.
Item {
    id: root

    property int template_id: 0
    property int product_id: 0
    signal templateFieldUpdate(int templatefield_id, string value)

    // the search text; rows whose title does not hold it are left out
    property string searchtext: ""

    width: parent ? parent.width : 0
    height: childrenRect.height

    TemplateModel {
        id: template
        template_id: root.template_id
        onTitleChanged: console.log("template changed:" + template.title)
    }
    ProductModel {
        id: product
        product_id: root.product_id
    }
    TemplateListModel { id: selectortemplates }

    Column {
        width: root.width

        Rectangle {
            id: button
            objectName: "templatebutton"
            width: parent.width
            height: buttoncol.height + 2 * appstyle.pads
            radius: appstyle.pads
            color: Style.primaryColor
            Column {
                id: buttoncol
                width: button.width - 2 * appstyle.pads
                spacing: appstyle.pads
                anchors.centerIn: parent
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Style.primaryTextColor
                    font.pixelSize: appstyle.fontpixelsize * 0.8
                    text: template.template_id === 0 ? "No Template Selected (Uses Default Template)" : template.title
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
            width: parent.width
            visible: false
            height: visible ? 400 : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 250 } }
            TextField {
                id: locsearch
                objectName: "locsearch"
                width: parent.width
                height: appstyle.textfieldheight
                placeholderText: "Find template..."
                onTextChanged: root.searchtext = text
                SearchClear {}
            }
            ListView {
                id: templatelistview
                objectName: "templatelistview"
                anchors.top: locsearch.bottom
                width: parent.width
                height: parent.height - locsearch.height
                clip: true
                model: selectortemplates
                delegate: Item {
                    readonly property bool shown: root.searchtext === ""
                                                  || model.title.toLowerCase().indexOf(root.searchtext.toLowerCase()) >= 0
                    width: templatelistview.width
                    height: shown ? row.height : 0
                    visible: shown
                    DelegateTemplate {
                        id: row
                        width: parent.width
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
        }

        Item { width: 1; height: 10 }

        Item {
            id: customfields
            width: parent.width
            height: fieldrepeater.count === 0 ? 0 : fieldlist.height + 40
            Grid {
                id: fieldlist
                columns: 1
                spacing: 10
                x: 20
                y: 20
                width: parent.width - 40
                Repeater {
                    id: fieldrepeater
                    model: template.fields
                    Column {
                        id: block
                        width: fieldlist.width
                        Text { text: model.title + ":"; font.pixelSize: appstyle.fontpixelsize }
                        TextField {
                            id: valuetext
                            objectName: "valuetext"
                            width: block.width
                            height: appstyle.textfieldheight
                            Component.onCompleted: text = product.getTemplateFieldValue(model.templatefield_id)
                            onTextChanged: root.templateFieldUpdate(model.templatefield_id, text)
                            SearchClear {}
                        }
                        Item {
                            id: valueimage
                            visible: model.type === "image"
                            width: 640
                            height: visible ? 360 : 0
                            Image {
                                sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                anchors.fill: parent
                                fillMode: Image.PreserveAspectFit
                                source: Pictures.address(model.type === "image" ? valuetext.text : "")
                            }
                            Rectangle {
                                anchors.fill: parent
                                color: "darkgrey"
                                visible: valuetext.text === ""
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
                            FileDialog {
                                id: fileDialog
                                title: "Please choose a file"
                                selectMultiple: false
                                nameFilters: ["Image File (*.png *.jpg *.bmp)"]
                                onAccepted: {
                                    console.log("You chose: " + fileDialog.fileUrls)
                                    valuetext.text = fileDialog.fileUrl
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
