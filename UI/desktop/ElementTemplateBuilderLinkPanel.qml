import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The link panel of every zone but a product list: whether a click on the
// zone opens another template's page, and which template.
ElementTemplateBuilderPanel {
    id: panel
    objectName: "nonlistlinks"
    visible: !isZone("productlist")

    property alias linkedpagepreview: linkedpagepreview
    property alias linkedpagetitle: linkedpagetitle

    onZoneChosen: {
        var yes = stored("clickableitem") === "Yes"
        show(clickableitemyes, "checked", yes)
        show(clickableitemno, "checked", !yes)
    }

    // The steps of a newly active zone: its linked page's preview and title
    // when it links to one; otherwise they stay as they were.
    function loadActiveZone(zone) {
        zoneChosen()
        if (!zone)
            return
        console.log("SETTING UP CLICKABLE")
        console.log("templatebuildermodel.zones[i].clickableitem:" + zone.clickableitem)
        console.log("templatebuildermodel.zones[i].linkedpagetemplate:" + zone.linkedpagetemplate)
        if (zone.clickableitem === "Yes")
            linkedpagepreview.showTemplate(typeof templatesmodel !== "undefined" ? templatesmodel : null,
                                           zone.linkedpagetemplate, linkedpagetitle)
    }

    function chosen(value) {
        if (loading || !builder || builder.selecting || !zone() || isZone("productlist"))
            return
        if (stored("clickableitem") !== value)
            write("clickableitem", value)
    }

    Text { text: qsTr("Link To Another Page:"); Layout.fillWidth: true }
    ExclusiveGroup { id: clickableitemgroup }
    RowLayout {
        spacing: 20
        RadioButton { id: clickableitemyes; objectName: "clickableitemyes"; text: "Yes"; exclusiveGroup: clickableitemgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.chosen(text) }
        RadioButton { id: clickableitemno; objectName: "clickableitemno"; text: "No"; exclusiveGroup: clickableitemgroup
            activeFocusOnPress: true; onCheckedChanged: if (checked) panel.chosen(text) }
    }
    Text { text: qsTr("Linked Page:"); Layout.fillWidth: true; visible: clickableitemyes.checked }
    ElementTemplateBuilderPreviewBox {
        id: linkedpagepreview
        objectName: "linkedpagepreview"
        Layout.fillWidth: true
        Layout.minimumHeight: 100
        Layout.preferredHeight: width * 0.6
        visible: clickableitemyes.checked
    }
    Text {
        id: linkedpagetitle
        objectName: "linkedpagetitle"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        visible: clickableitemyes.checked && text !== ""
    }
    Button {
        objectName: "chooselinkedtemplate"
        text: "Choose Template"
        activeFocusOnPress: true
        visible: clickableitemyes.checked
        onClicked: {
            if (typeof templateselectpopup === "undefined" || !templateselectpopup)
                return
            templateselectpopup.templateSelectTarget = "linkedpagetemplate"
            templateselectpopup.templatePreviewBox = linkedpagepreview
            templateselectpopup.templatePreviewTitle = linkedpagetitle
            templateselectpopup.visible = true
        }
    }
}
