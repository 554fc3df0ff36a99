import QtQuick 2.4
import com.merovant.ravel 1.0
import "."

// The picked-up product's content over the display's home screen, with a
// menu of the products seen (right-hand column or bottom row).
Item {
    id: root
    width: 1280
    height: 720

    readonly property var dm: reader.displaymode
    readonly property bool rightMenu: dm.menuactive && dm.menuposition === "Right"
    readonly property bool bottomMenu: dm.menuactive && dm.menuposition === "Bottom"

    function stopContent() {
        var kids = raveltemplateloader.children
        for (var i = kids.length - 1; i >= 0; --i) {
            kids[i].state = "STOP"
            kids[i].destroy()
        }
    }

    function clearContent() {
        stopContent()
        raveltemplateloader.children = []
    }

    // Creates the content of a product; the new object, or null.
    function createContent(pid) {
        templatedatamodel.product_id = pid
        var text = templatedatamodel.templateqml
        if (!text || text.length === 0)
            return null
        var obj = Qt.createQmlObject(text, raveltemplateloader, Qt.resolvedUrl("generatedTemplate"))
        return obj ? obj : null
    }

    function logTemplate() {
        console.log("Template QML: " + templatedatamodel.loggedTemplateqml())
    }

    function menuList() {
        if (root.rightMenu)
            return verticalseenproducts
        if (root.bottomMenu)
            return horizontalseenproducts
        return null
    }

    function newLoadProduct(pid) {
        console.log("RavelLayer newLoadProduct called: " + pid)
        clearContent()
        if (!createContent(pid))
            return
        logTemplate()
    }

    function stopVideos() {
        console.log("RavelLayer stopVideos")
        stopContent()
    }

    function menuEntryText(pid) {
        var s = dm.menuwidth - 2 * dm.menupadding
        var timeout = dm.menutimeoutms
        var id = parseInt(pid)
        return "import QtQuick 2.0\n"
            + "import com.merovant.ravel 1.0\n"
            + "StyledRectangle {\n"
            + "  id: entry\n"
            + "  property int prodid: " + id + "\n"
            + (root.rightMenu ? "  anchors.right: parent ? parent.right : undefined\n" : "")
            + "  width: " + (2 * s) + "\n"
            + "  height: " + (2 * s) + "\n"
            + "  color: \"white\"\n"
            + "  radius: 5\n"
            + "  Component.onCompleted: { width = " + s + "; height = " + s + " }\n"
            + "  Behavior on width { NumberAnimation { duration: 500 } }\n"
            + "  Behavior on height { NumberAnimation { duration: 500 } }\n"
            + "  Behavior on opacity { NumberAnimation { duration: " + timeout + " } }\n"
            + "  ProductModel { id: productmodel; product_id: " + id + " }\n"
            + "  Image { anchors.fill: parent; anchors.margins: 5; source: Pictures.address(productmodel.image);"
            + " sourceSize: Qt.size(" + s + ", " + s + ");"
            + " fillMode: Image.PreserveAspectFit; smooth: true }\n"
            + "  StyledMouseArea { onClicked: root.newLoadProduct(entry.prodid) }\n"
            + "  Timer { id: countdown; interval: " + timeout + "; repeat: false; running: false;"
            + " onTriggered: { console.log(\"Destroying menu item product:\" + " + id + "); entry.destroy() } }\n"
            + "  function startCountdown() { countdown.restart(); opacity = 0.0 }\n"
            + "  function cancelCountdown() { countdown.stop(); opacity = 1.0 }\n"
            + "}\n"
    }

    function cleanupCheck(list) {
        if (list.children.length === 0 && dm.contenttimeout === "Tag" && dm.menuactive)
            clearContent()
    }

    Item {
        id: raveltemplateloader
        objectName: "raveltemplateloader"
        x: 0
        y: 0
        width: root.width - (verticalsidelist.state === "ACTIVE" && root.dm.menuactive ? verticalsidelist.width : 0)
        height: root.height - (horizontalsidelist.state === "ACTIVE" && root.dm.menuactive ? horizontalsidelist.height : 0)
        Behavior on width { NumberAnimation { duration: 300 } }
    }

    Connections {
        target: raveltemplateloader.children.length > 0 ? raveltemplateloader.children[0] : null
        ignoreUnknownSignals: true
        function onClose() {
            var closed = raveltemplateloader.children[0].product_id
            console.log("raveltemplateloader child emitted close, closedproduct:" + closed)
            root.clearContent()
            var list = root.dm.menuposition === "Right" ? verticalseenproducts
                     : root.dm.menuposition === "Bottom" ? horizontalseenproducts : null
            if (!list)
                return
            var next = -1
            for (var i = 0; i < list.children.length; ++i) {
                if (list.children[i].prodid !== closed)
                    next = list.children[i].prodid
            }
            if (next === -1)
                return
            var obj = root.createContent(next)
            if (!obj)
                return
            console.log("displaymodecontenttimeout is Tag so changing timeoutTimer")
            obj.timeoutTimer = root.dm.contenttimeoutms
            root.logTemplate()
        }
    }

    TemplateDataModel {
        id: templatedatamodel
    }

    Connections {
        target: reader
        function onLoadProduct(productid) {
            console.log("Loading Ravel Product: " + productid)
            console.log("raveltemplateloader.children.length: " + raveltemplateloader.children.length)
            if (raveltemplateloader.children.length === 0) {
                var obj = root.createContent(productid)
                if (!obj)
                    return
                if (root.dm.contenttimeout === "Tag") {
                    console.log("displaymodecontenttimeout is Tag so changing timeoutTimer")
                    obj.timeoutEnabled = false
                }
                obj.timeoutTimer = root.dm.contenttimeoutms
                root.logTemplate()
            } else {
                console.log("Ravel Template Busy: " + raveltemplateloader.children.length)
            }

            var seen = false
            var list = root.menuList()
            if (list) {
                for (var i = 0; i < list.children.length; ++i) {
                    if (list.children[i].prodid === productid) {
                        list.children[i].cancelCountdown()
                        seen = true
                    }
                }
            }
            if (root.dm.contenttimeout === "Tag") {
                var kids = raveltemplateloader.children
                for (var k = 0; k < kids.length; ++k) {
                    if (kids[k].product_id === productid)
                        kids[k].cancelCountdown()
                }
            }
            if (!seen && list)
                Qt.createQmlObject(root.menuEntryText(productid), list, Qt.resolvedUrl("CustomObject"))
        }
        function onRemoveProduct(productid) {
            console.log("RavelLayer onRemoveProduct called")
            var list = null
            if (root.rightMenu) {
                console.log("RavelLayer onRemoveProduct menuposition==Right")
                list = verticalseenproducts
            } else if (root.bottomMenu) {
                console.log("RavelLayer onRemoveProduct menuposition==Bottom")
                list = horizontalseenproducts
            }
            if (list) {
                for (var i = 0; i < list.children.length; ++i) {
                    var entry = list.children[i]
                    console.log("RavelLayer onRemoveProduct children.prodid:" + entry.prodid + " productid:" + productid)
                    if (entry.prodid === productid) {
                        console.log("RavelLayer onRemoveProduct menu remove startCountdown")
                        entry.startCountdown()
                    }
                }
            }
            console.log("inside onRemoveProduct")
            if (root.dm.contenttimeout === "Tag") {
                console.log("onRemoveProduct displaymodecontenttimeout is Tag")
                console.log("contenttimeoutms is:" + root.dm.contenttimeoutms)
                console.log("menutimeoutms is:" + root.dm.menutimeoutms)
                var kids = raveltemplateloader.children
                for (var k = 0; k < kids.length; ++k) {
                    console.log("onRemoveProduct child: " + k + " prod: " + productid)
                    if (kids[k].product_id === productid) {
                        console.log("onRemoveProduct child product_id match: " + kids[k].product_id)
                        kids[k].startCountdown()
                        console.log("timeoutTimer is:" + kids[k].timeoutTimer)
                    }
                }
            }
        }
    }

    Item {
        id: verticalsidelist
        objectName: "verticalsidelist"
        width: root.dm.menuwidth
        height: root.height
        x: root.width
        y: 0
        visible: root.rightMenu
        Rectangle {
            anchors.fill: parent
            color: root.dm.menucolour
            visible: verticalseenproducts.children.length > 0
            Column {
                id: verticalseenproducts
                objectName: "verticalseenproducts"
                width: root.dm.menuwidth - 2 * root.dm.menupadding
                spacing: root.dm.menupadding
                anchors.centerIn: parent
            }
        }
        states: State {
            name: "ACTIVE"
            when: verticalseenproducts.children.length > 0
            PropertyChanges { target: verticalsidelist; x: root.width - root.dm.menuwidth }
        }
        transitions: [
            Transition {
                to: "ACTIVE"
                SequentialAnimation {
                    NumberAnimation { property: "x"; duration: 300 }
                    ScriptAction { script: root.cleanupCheck(verticalseenproducts) }
                }
            },
            Transition {
                from: "ACTIVE"
                SequentialAnimation {
                    ScriptAction { script: root.cleanupCheck(verticalseenproducts) }
                    NumberAnimation { property: "x"; duration: 300 }
                }
            }
        ]
    }

    Item {
        id: horizontalsidelist
        objectName: "horizontalsidelist"
        width: root.width
        height: root.dm.menuwidth
        x: 0
        y: root.height
        visible: root.bottomMenu
        Rectangle {
            anchors.fill: parent
            color: root.dm.menucolour
            visible: horizontalseenproducts.children.length > 0
            Row {
                id: horizontalseenproducts
                objectName: "horizontalseenproducts"
                height: root.dm.menuwidth - 2 * root.dm.menupadding
                spacing: root.dm.menupadding
                anchors.centerIn: parent
            }
        }
        states: State {
            name: "ACTIVE"
            when: horizontalseenproducts.children.length > 0
            PropertyChanges { target: horizontalsidelist; y: root.height - root.dm.menuwidth }
        }
        transitions: [
            Transition {
                to: "ACTIVE"
                SequentialAnimation {
                    NumberAnimation { property: "y"; duration: 300 }
                    ScriptAction { script: root.cleanupCheck(horizontalseenproducts) }
                }
            },
            Transition {
                from: "ACTIVE"
                SequentialAnimation {
                    ScriptAction { script: root.cleanupCheck(horizontalseenproducts) }
                    NumberAnimation { property: "y"; duration: 300 }
                }
            }
        ]
    }
}
