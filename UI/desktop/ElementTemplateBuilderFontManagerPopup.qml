import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.1
import "."

// The template's fonts: the installed common families and the families of
// font files added to the template, with the details box that adds one.
FormTemplateBuilderContentOverlay {
    id: fontmanagerpopup

    readonly property var fonts: typeof templatebuildermodel !== "undefined" && templatebuildermodel ? templatebuildermodel.fonts : null
    property alias fontdetailspopup: fontdetailspopup

    // As high as the related match rules box when that one is there.
    readonly property real boxHeight: {
        if (typeof relatedmatchpopup !== "undefined" && relatedmatchpopup && relatedmatchpopup.activeoptionscol)
            return relatedmatchpopup.activeoptionscol.height + 60
        return 420
    }

    function saveFont() {
        if (fonts !== null)
            fonts.addFont(fonts.fontpath)
        fontdetailspopup.visible = false
    }

    Rectangle {
        id: fontbox
        anchors.centerIn: parent
        width: 650
        height: fontmanagerpopup.boxHeight
        color: "white"
        border.color: "grey"
        border.width: 1
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { objectName: "addfont"; text: "Add Font"; onClicked: fontdetailspopup.visible = true }
                Button { objectName: "closefonts"; text: "Close"; onClicked: fontmanagerpopup.visible = false }
            }
            TableView {
                id: fonttable
                objectName: "fonttable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: fontmanagerpopup.fonts
                TableViewColumn { title: "Font"; role: "font"; width: fonttable.width * 0.3 }
                TableViewColumn { title: "Type"; role: "type"; width: fonttable.width * 0.6 }
            }
        }
        Rectangle {
            id: fontdetailspopup
            objectName: "fontdetailspopup"
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.8)
            visible: false
            MouseArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                Text {
                    objectName: "fontnametext"
                    text: "Font Name: " + (fontmanagerpopup.fonts !== null ? fontmanagerpopup.fonts.fontname : "")
                }
                Text { text: "Font File:" }
                Text {
                    objectName: "fontpathtext"
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: fontmanagerpopup.fonts !== null ? fontmanagerpopup.fonts.fontpath : ""
                }
                Button {
                    objectName: "selectfontfile"
                    Layout.fillWidth: true
                    text: "Select Font File.."
                    onClicked: if (typeof fontdialog !== "undefined") fontdialog.visible = true
                }
                Item { Layout.fillHeight: true; width: 1 }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button { objectName: "savefont"; text: "Save"; onClicked: fontmanagerpopup.saveFont() }
                    Button { objectName: "closefontdetails"; text: "Close"; onClicked: fontdetailspopup.visible = false }
                }
            }
        }
    }
}
