import QtQuick 2.7
import QtQuick.Controls 2.2
import com.merovant.ravel 1.0
import "."

// Writes a product onto the nearest tag at each trigger pull, asks before
// overwriting a tag that is linked already, then syncs and closes.
Rectangle {
    id: root

    property int product_id: 0
    property string pagetitle: "Encode Tag"
    // set while a reader call runs; still set when it returns, nothing answered
    property bool awaiting: false

    width: approot.width
    height: approot.height
    color: "white"

    function refresh() {
        reader.nearest = ""
        reader.confirmoverwrite = false
        reader.increasestockonwrite = false
        reader.decreasestockonwrite = false
    }

    function callReader(call) {
        root.awaiting = true
        call()
        if (root.awaiting) {
            root.awaiting = false
            statustext.text = "No RFID reader connected to write the tag"
            waitimage.visible = false
            reader.isWaiting = false
        }
    }

    function mayWrite() {
        if (appsettings.secureAccess("permissions/products", "write", root.product_id))
            return true
        statustext.text = "You do not have permission to encode tags for this product."
        return false
    }

    ProductModel {
        id: writingproduct
        product_id: root.product_id
    }
    ProductModel { id: clashingproduct }
    LocationsQuantitiesTableModel { id: locquan }

    Connections {
        target: reader
        function onTriggerStateChanged() {
            console.log("onTriggerStateChanged:" + reader.triggerState)
            if (!reader.triggerState)
                return
            if (!reader.isWaiting && reader.nearest === "" && !reader.confirmoverwrite) {
                if (!root.mayWrite())
                    return
                reader.isWaiting = true
                statustext.text = "Finding Nearest Tag"
                waitimage.visible = true
                root.callReader(function() { reader.write(root.product_id) })
            }
            if (!reader.isWaiting && reader.nearest !== "" && reader.confirmoverwrite) {
                if (!root.mayWrite())
                    return
                reader.isWaiting = true
                statustext.text = "Writing Tag"
                waitimage.visible = true
                root.callReader(function() { reader.rewriteTag(confirm.epc, root.product_id) })
            }
        }
        function onFindingTag() {
            statustext.text = "Finding Nearest Tag"
            waitimage.visible = true
        }
        function onWritingTag() {
            statustext.text = "Writing Nearest Tag"
        }
        function onNoTagsFound() {
            // the reader reports a search without a tag as a failed write
            // first: the page stays for the next pull
            timer.stop()
            root.awaiting = false
            statustext.text = "No Tag Detected, Pull The Trigger To Try Again"
            waitimage.visible = false
            reader.isWaiting = false
        }
        function onRewriteConfirmation(currentepc, product_id) {
            root.awaiting = false
            console.log("onRewriteConfirmation called: " + currentepc + " => " + product_id)
            confirm.epc = currentepc
            clashingproduct.load(product_id)
            locquan.removestockvalues = [currentepc]
            confirm.visible = true
            reader.isWaiting = false
        }
        function onWritingComplete() {
            root.awaiting = false
            statustext.text = "Writing Complete"
            waitimage.visible = false
            timer.start()
            reader.isWaiting = false
        }
        function onWritingFailed() {
            root.awaiting = false
            statustext.text = "Writing Failed"
            waitimage.visible = false
            timer.start()
            reader.isWaiting = false
        }
    }

    Timer {
        id: timer
        interval: 2000
        running: false
        repeat: false
        onTriggered: {
            loading.message = "Performing Sync"
            appsettings.postMessage("sync")
            reader.isWaiting = false
            stackView.cleanPop()
        }
    }

    MouseArea { anchors.fill: parent }

    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Product to encode onto tag:"
            visible: writingproduct.product_id !== 0
        }
        ElementProductCard {
            objectName: "writingcard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: approot.width - 60
            product: writingproduct
            visible: writingproduct.product_id !== 0
        }
        CheckBox {
            id: increasestock
            objectName: "increasestock"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Increase location stock level on successful write"
            checked: reader.increasestockonwrite
            onToggled: if (reader.increasestockonwrite !== checked) reader.increasestockonwrite = checked
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: approot.width / 4
            height: width
            Image {
                id: waitimage
                objectName: "waitimage"
                anchors.fill: parent
                source: "qrc:/images/WaitNote.png"
                visible: false
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    loops: Animation.Infinite
                }
            }
        }
        Text {
            id: statustext
            objectName: "statustext"
            anchors.horizontalCenter: parent.horizontalCenter
            width: approot.width - 60
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: appstyle.fontpixelsize
            text: reader.readermodel === "tslhandheld" ? "Pull trigger on handheld scanner to start"
                                                       : "Press start to begin encoding process"
        }
    }

    Rectangle {
        id: confirm
        objectName: "confirm"
        property string epc: ""
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientStartColor }
            GradientStop { position: 1.0; color: Style.gradientEndColor }
        }
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 20
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: confirm.width - 40
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "This tag is already linked to the following product."
            }
            ElementProductCard {
                objectName: "clashingcard"
                anchors.horizontalCenter: parent.horizontalCenter
                product: clashingproduct
                extra: 20
                visible: clashingproduct.product_id !== 0
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: confirm.width - 40
                visible: clashingproduct.product_id !== 0 && locquan.products !== 0
                CheckBox {
                    id: decreasestock
                    objectName: "decreasestock"
                    width: parent.width
                    text: "Decrease location stock level on successful write"
                    checked: reader.decreasestockonwrite
                    onToggled: if (reader.decreasestockonwrite !== checked) reader.decreasestockonwrite = checked
                    contentItem: Text {
                        leftPadding: decreasestock.indicator.width + decreasestock.spacing
                        text: decreasestock.text
                        color: "white"
                        font.family: "Liberation Sans"
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                    }
                }
                Button {
                    objectName: "showlocations"
                    width: parent.width
                    text: "Show Locations"
                    onClicked: confirmremove.showremovals = true
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                visible: !reader.confirmoverwrite
                Button {
                    objectName: "overwrite"
                    width: confirm.width * 0.45
                    height: appstyle.rowheight
                    text: "Overwrite Existing Tag"
                    onClicked: reader.confirmoverwrite = true
                }
                Button {
                    objectName: "findanother"
                    width: confirm.width * 0.45
                    height: appstyle.rowheight
                    text: "Find Another Tag"
                    onClicked: {
                        confirm.visible = false
                        statustext.text = "Pull trigger to find a tag to encode"
                        waitimage.visible = false
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: confirm.width - 40
                visible: reader.confirmoverwrite
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Pull trigger to overwrite the tag"
            }
        }
    }

    Rectangle {
        id: confirmremove
        objectName: "confirmremove"
        property bool showremovals: false
        anchors.fill: parent
        z: 100
        color: Qt.rgba(1, 1, 1, 0.8)
        visible: locquan.products !== 0 && showremovals
        MouseArea { anchors.fill: parent }
        Rectangle {
            id: removecol
            anchors.fill: parent
            anchors.margins: 10
            color: "white"
            border.width: 1
            border.color: "grey"
            clip: true
            ListView {
                anchors.fill: parent
                model: locquan
                header: Column {
                    width: removecol.width
                    Item { width: 1; height: 10 }
                    Text {
                        x: 10
                        width: parent.width - 20
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                        text: "This tagged product currently belong to the following locations stock counts:"
                    }
                    Item { width: 1; height: 10 }
                }
                section.property: "location"
                section.criteria: ViewSection.FullString
                section.delegate: Rectangle {
                    width: removecol.width
                    height: sectiontext.implicitHeight + 10
                    color: Style.primaryColor
                    Text {
                        id: sectiontext
                        x: 5
                        width: parent.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        font.bold: true
                        elide: Text.ElideRight
                        color: Style.primaryTextColor
                        text: section
                    }
                }
                delegate: Item {
                    width: removecol.width
                    height: quantityrow.height
                    ProductDelegateQuantity {
                        id: quantityrow
                        x: appstyle.padm
                        width: parent.width - 2 * appstyle.padm
                        roleList: locquan.roleList
                        imagesource: model.imagesmall
                        quantitytext: model.quantity
                    }
                }
                footer: Column {
                    width: removecol.width
                    Item { width: 1; height: 10 }
                    Button {
                        objectName: "closelocations"
                        x: 10
                        width: parent.width - 20
                        text: "Close"
                        onClicked: confirmremove.showremovals = false
                    }
                    Item { width: 1; height: 10 }
                }
            }
        }
    }
}
