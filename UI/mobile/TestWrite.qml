import QtQuick 2.7
import QtQuick.Controls 1.4
import "."

Rectangle {
    id: root
    width: approot.width
    height: approot.height

    Flickable {
        id: view
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.childrenRect.width
        contentHeight: content.childrenRect.height

        Column {
            id: content
            width: root.width
            TopArea {
                id: toparea
                width: root.width
                height: grid.implicitHeight + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.fill: parent
                    anchors.margins: 20
                    Text { text: "Old EPC:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "oldepc"
                        width: grid.width
                        height: appstyle.textfieldheight
                        style: Style.searchStyle
                        text: reader.oldepc
                        onTextChanged: reader.oldepc = text
                        SearchClear {}
                    }
                    Text { text: "New EPC:"; font.pixelSize: appstyle.fontpixelsize }
                    TextField {
                        objectName: "newepc"
                        width: grid.width
                        height: appstyle.textfieldheight
                        style: Style.searchStyle
                        text: reader.newepc
                        onTextChanged: reader.newepc = text
                        SearchClear {}
                    }
                }
            }
            Item {
                width: root.width
                height: savebutton.implicitHeight + 40
                BottomMenuButton {
                    id: savebutton
                    objectName: "savebutton"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: "Save and Continue"
                    onClicked: reader.writeTag()
                }
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        anchors.verticalCenter: view.verticalCenter
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        opacity: 0
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { property: "opacity"; duration: 400 }
        }
    }
}
