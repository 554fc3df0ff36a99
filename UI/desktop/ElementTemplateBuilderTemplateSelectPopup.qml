import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Picks a display template for a zone key (the template each list item
// shows, the template an item's popup shows, the page a zone links to) and
// shows its preview and title in the box and text of the panel that opened
// it. Previews are made from QML generated here from each template's
// document.
FormTemplateBuilderContentOverlay {
    id: popup
    objectName: "templateselectpopup"

    readonly property var builder: typeof templatebuildermodel !== "undefined" ? templatebuildermodel : null
    readonly property var templates: typeof templatesmodel !== "undefined" ? templatesmodel : null

    property string templateSelectTarget: "displaycontenttemplate"
    property var templatePreviewBox: null
    property var templatePreviewTitle: null

    function chosen(row) {
        if (!templates || row < 0 || row >= templates.count())
            return
        var id = templates.getTemplateID(row)
        if (builder)
            builder.updateZoneValue(builder.activeZone, templateSelectTarget, id)
        var r = templates.get(row)
        var title = r && r.title !== undefined ? String(r.title) : ""
        visible = false
        if (templatePreviewBox && templatePreviewBox.showTemplate !== undefined)
            templatePreviewBox.showTemplate(templates, id, templatePreviewTitle, title)
        else if (templatePreviewTitle)
            templatePreviewTitle.text = title
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 40
        TableView {
            id: pagetable
            objectName: "templatetable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: popup.templates
            onActivated: popup.chosen(row)
            rowDelegate: Rectangle {
                height: pagetable.width * 0.2 * 9 / 16
                color: styleData.selected ? "darkgray" : (styleData.alternate ? "#eee" : "#fff")
                Behavior on height { NumberAnimation {} }
            }
            TableViewColumn {
                title: "Preview"
                role: "template_id"
                width: pagetable.width * 0.2
                delegate: Item {
                    id: previewimage
                    objectName: "previewimage"
                    clip: true
                    property int template_id: styleData.value ? parseInt(styleData.value, 10) || 0 : 0
                    property var snippet: null
                    function rebuild() {
                        console.log("onTemplate_idChanged called: " + template_id)
                        if (snippet) {
                            snippet.parent = null
                            snippet.destroy()
                        }
                        snippet = null
                        if (template_id === 0 || !popup.templates)
                            return
                        var o = ContentCreator.create(popup.templates.getTemplate(template_id), previewcell, "dynamicSnippet1")
                        if (!o)
                            return
                        // a static preview declares none of these
                        ContentCreator.setIfDeclared(o, "product_id", typeof appsettings !== "undefined" && appsettings ? appsettings.template_product_id : 0)
                        ContentCreator.setIfDeclared(o, "clickToCloseEnabled", false)
                        ContentCreator.setIfDeclared(o, "timeoutEnabled", false)
                        snippet = o
                    }
                    onTemplate_idChanged: rebuild()
                    Component.onCompleted: if (template_id !== 0) rebuild()
                    Item {
                        id: previewcell
                        anchors.fill: parent
                        anchors.margins: 2
                    }
                }
            }
            TableViewColumn { title: "Template"; role: "title"; width: pagetable.width * 0.7 }
        }
        Button {
            objectName: "cancelselect"
            Layout.alignment: Qt.AlignRight
            text: "Cancel"
            onClicked: popup.visible = false
        }
    }
}
