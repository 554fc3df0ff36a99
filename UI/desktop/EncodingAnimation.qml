import QtQuick 2.2
import "."

// Encodes one product onto the tag nearest the reader.
Rectangle {
    id: root
    property int product_id: 0
    // set while a call on the reader runs; cleared by any answer of it
    property bool awaiting: false
    property bool closing: false

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720
    gradient: Gradient {
        GradientStop { position: 0; color: Style.gradientStartColor }
        GradientStop { position: 1; color: Style.gradientEndColor }
    }

    function hasReader() {
        return typeof reader !== "undefined" && reader !== null
    }

    function showOutcome(text) {
        awaiting = false
        statustext.text = text
        waitimage.visible = false
        timer.restart()
    }

    // The controller answers before its call returns; no answer means it
    // had no reader to write with.
    function callReader(call) {
        awaiting = true
        if (hasReader())
            call()
        if (awaiting)
            showOutcome("Writing Failed: no reader is connected")
    }

    function start() {
        statustext.text = "Finding Nearest Tag"
        waitimage.visible = true
        startbutton.visible = false
        callReader(function() { reader.write(root.product_id) })
    }

    function close() {
        if (closing)
            return
        closing = true
        if (typeof stackView !== "undefined")
            stackView.pop()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {}
    }

    Text {
        id: statustext
        objectName: "statustext"
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        anchors.topMargin: root.height / 4
        anchors.bottomMargin: root.height / 4
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: appstyle.fontpixelsize
        text: "Press start to begin encoding process"
    }

    StyledRectangle {
        id: startbutton
        objectName: "startbutton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: appstyle.pads
        height: appstyle.rowheight
        color: Style.primaryColor
        radius: appstyle.pads
        Text {
            anchors.centerIn: parent
            text: "Start"
            color: Style.primaryTextColor
            font.pixelSize: appstyle.fontpixelsize
        }
        StyledMouseArea {
            objectName: "startmouse"
            onClicked: root.start()
        }
    }

    Image {
        id: waitimage
        objectName: "waitimage"
        anchors.centerIn: parent
        source: "qrc:/images/WaitNotew.png"
        visible: false
        height: width
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1500
            loops: Animation.Infinite
            running: waitimage.visible
        }
    }

    Timer {
        id: timer
        objectName: "closetimer"
        interval: 2000
        repeat: false
        onTriggered: {
            if (root.closing)
                return
            if (typeof loading !== "undefined")
                loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            root.close()
        }
    }

    PageConfirmation {
        id: confirm
        objectName: "confirm"
        property string epc: ""
        question: "This tag is already linked to another product. Do you wish to write the tag and link it to this product?"
        onConfirmed: {
            confirm.visible = false
            statustext.text = "Rewriting Tag"
            waitimage.visible = true
            root.callReader(function() { reader.rewriteTag(confirm.epc, root.product_id) })
        }
        onCancelled: root.close()
    }

    Connections {
        target: root.hasReader() ? reader : null
        function onFindingTag() {
            statustext.text = "Finding Nearest Tag"
            waitimage.visible = true
        }
        function onRewriteConfirmation(currentepc, product_id) {
            root.awaiting = false
            confirm.epc = currentepc
            confirm.visible = true
        }
        function onWritingTag() {
            statustext.text = "Writing Nearest Tag"
        }
        function onWritingFailed() {
            root.showOutcome("Writing Failed")
        }
        function onWritingComplete() {
            root.showOutcome("Writing Complete")
        }
    }
}
