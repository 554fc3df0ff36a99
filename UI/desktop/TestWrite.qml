import QtQuick 2.2
import QtQuick.Controls 1.2
import "."

// Rewrites one tag's EPC by hand.
Rectangle {
    id: root

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    function hasReader() {
        return typeof reader !== "undefined" && reader !== null
    }

    Flickable {
        id: view
        anchors.fill: parent
        flickableDirection: Flickable.VerticalFlick
        contentWidth: content.width
        contentHeight: content.height

        Column {
            id: content
            width: root.width

            TopArea {
                id: toparea
                height: grid.height + 40
                Grid {
                    id: grid
                    columns: 1
                    spacing: 10
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20

                    Text {
                        text: "Old EPC:"
                        font.pixelSize: appstyle.fontpixelsize
                    }
                    TextField {
                        id: oldepcfield
                        objectName: "oldepc"
                        width: grid.width
                        height: appstyle.textfieldheight
                        style: Style.searchStyle
                        Component.onCompleted: text = root.hasReader() ? reader.oldepc : ""
                        onTextChanged: if (root.hasReader()) reader.oldepc = text
                        SearchClear {
                            objectName: "oldepcclear"
                        }
                    }
                    Text {
                        text: "New EPC:"
                        font.pixelSize: appstyle.fontpixelsize
                    }
                    TextField {
                        id: newepcfield
                        objectName: "newepc"
                        width: grid.width
                        height: appstyle.textfieldheight
                        style: Style.searchStyle
                        Component.onCompleted: text = root.hasReader() ? reader.newepc : ""
                        onTextChanged: if (root.hasReader()) reader.newepc = text
                        SearchClear {
                            objectName: "newepcclear"
                        }
                    }
                }
            }

            Item {
                width: root.width
                height: savebutton.height + 40
                BottomMenuButton {
                    id: savebutton
                    objectName: "savebutton"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 10
                    text: "Save and Continue"
                    onClicked: {
                        statustext.text = ""
                        if (root.hasReader())
                            reader.writeTag()
                        else
                            statustext.text = "Writing Failed"
                    }
                }
            }

            Text {
                id: statustext
                objectName: "statustext"
                x: 20
                width: root.width - 40
                wrapMode: Text.WordWrap
                font.pixelSize: appstyle.fontpixelsize
            }
        }
    }

    ElementScrollIndicator {
        id: verticalScrollBar
        width: 12
        height: view.height - 12
        anchors.right: view.right
        opacity: 0
        orientation: Qt.Vertical
        position: view.visibleArea.yPosition
        pageSize: view.visibleArea.heightRatio
        states: State {
            name: "ShowBars"
            when: view.movingVertically
            PropertyChanges { target: verticalScrollBar; opacity: 1 }
        }
        transitions: Transition {
            NumberAnimation { properties: "opacity"; duration: 400 }
        }
    }

    Connections {
        target: root.hasReader() ? reader : null
        function onOldepcChanged(oldepc) { if (oldepcfield.text !== oldepc) oldepcfield.text = oldepc }
        function onNewepcChanged(newepc) { if (newepcfield.text !== newepc) newepcfield.text = newepc }
        function onWritingComplete() { statustext.text = "Writing Complete" }
        function onWritingFailed() { statustext.text = "Writing Failed" }
    }
}
