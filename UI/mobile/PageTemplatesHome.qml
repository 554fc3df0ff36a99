import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// The display templates, searchable; a row opens the template form.
Rectangle {
    id: root
    width: approot.width
    height: approot.height
    color: "white"

    TemplatesModel { id: templatesmodel; objectName: "templatesmodel" }

    Column {
        anchors.fill: parent
        TopArea {
            id: toparea
            height: grid.height + 40
            Grid {
                id: grid
                columns: 1
                spacing: 10
                x: 20
                y: 20
                width: parent.width - 40
                TextField {
                    id: searchfield
                    objectName: "templatesearch"
                    width: grid.width
                    height: appstyle.textfieldheight
                    placeholderText: "Find Template..."
                    onTextChanged: templatesmodel.search(text)
                    SearchClear {}
                }
            }
        }
        ListTitle { id: listtitle; text: "Templates" }
        ListView {
            id: list
            objectName: "templatelist"
            width: root.width
            height: root.height - toparea.height - listtitle.height
            clip: true
            model: templatesmodel
            delegate: DelegateTemplate {
                text: model.title
                templateurl: ""
                onClicked: stackView.push({item: Qt.resolvedUrl("FormTemplate.qml"),
                                           properties: {template_id: model.template_id}})
            }
        }
    }
}
