import QtQuick 2.2
import com.merovant.ravel 1.0
import "."

Item {
    id: root

    // the pages' size; the stack sizes the page to its own area
    readonly property real w: width
    readonly property real h: height
    readonly property real m: Math.min(w / 1280 * 20, 20)

    // tile table: title, image, section, look level, tap level, requested level, page, objectName
    readonly property var tiles: [
        { title: qsTr("Products & Tagging"), image: "qrc:/images/button_tagging.png", section: "permissions/products",
          look: "read", tap: "read", request: "read", page: "PageProductsHome.qml", name: "PageTaggingHome" },
        { title: qsTr("Goods Inbound"), image: "qrc:/images/button_goodsin.png", section: "permissions/goodsin",
          look: "read", tap: "read", request: "read", page: "PageGoodsInboundHome.qml", name: "PageGoodsInboundHome" },
        { title: qsTr("Goods Outbound"), image: "qrc:/images/button_goodsout.png", section: "permissions/goodsout",
          look: "read", tap: "read", request: "read", page: "PageGoodsOutboundHome.qml", name: "PageGoodsOutboundHome" },
        { title: "", image: "qrc:/images/button_orders.png", section: "permissions/tags",
          look: "write", tap: "write", request: "write", page: "", name: "" },
        { title: qsTr("Location Manager"), image: "qrc:/images/button_locations.png", section: "permissions/locations",
          look: "read", tap: "read", request: "read", page: "PageLocationsHome.qml", name: "PageLocationsHome" },
        { title: qsTr("Floor Planogram"), image: "qrc:/images/button_planogram.png", section: "permissions/planograms",
          look: "read", tap: "read", request: "read", page: "PagePlanogramHome.qml", name: "PagePlanogramHome" },
        { title: qsTr("Stock Check"), image: "qrc:/images/button_stockcheck.png", section: "permissions/stockchecks",
          look: "read", tap: "read", request: "read", page: "PageStockInventoryHome.qml", name: "PageStockInventoryHome" },
        { title: qsTr("Reports"), image: "qrc:/images/button_reports.png", section: "permissions/reports",
          look: "write", tap: "read", request: "write", page: "PageReportLoader.qml", name: "PageReportLoader" },
        { title: qsTr("Content Manager"), image: "qrc:/images/button_templates.png", section: "permissions/templates",
          look: "read", tap: "read", request: "read", page: "PageTemplatesHome.qml", name: "PageTemplatesHome" },
        { title: qsTr("Campaign Manager"), image: "qrc:/images/button_campaigns.png", section: "permissions/campaigns",
          look: "read", tap: "read", request: "read", page: "PageCampaignsHome.qml", name: "PageCampaignsHome" },
        { title: qsTr("Display Mode"), image: "qrc:/images/button_displaymode.png", section: "permissions/displaymode",
          look: "read", tap: "write", request: "write", page: "PageDisplayModeSettings.qml", name: "PageDisplayModeSettings" }
    ]

    function refresh() {}

    // Grey unless no request is pending and the right is held.
    function tileDisabled(index, posection) {
        var t = tiles[index]
        return !(posection === "" && appsettings.secureAccess(t.section, t.look))
    }

    function openTile(index) {
        var t = tiles[index]
        var page = t.page
        var name = t.name
        if (index === 3) {
            if (typeof reader !== "undefined")
                reader.reset()
            var sales = appsettings.salesmode === "Sales"
            page = sales ? "PageOrdersHome.qml" : "FormOrder.qml"
            name = sales ? "PageOrdersHome" : "FormOrder"
        }
        if (appsettings.posection === "" && appsettings.secureAccess(t.section, t.tap)) {
            stackView.push({ item: Qt.resolvedUrl(page), properties: { objectName: name } })
        } else {
            appsettings.posection = t.section
            appsettings.polevel = t.request
            nopermissionmsg.visible = true
        }
    }

    function syncNow() {
        loading.message = "Performing Sync"
        appsettings.postMessage("sync")
    }

    width: 1280
    height: 720

    Image {
        anchors.fill: parent
        source: "qrc:/images/background.jpg"
        fillMode: Image.PreserveAspectCrop
        smooth: true
    }

    Text {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 3
        color: "white"
        text: "Logged In As: " + appsettings.fullname + " (" + appsettings.client + ")"
    }

    Text {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        color: "white"
        text: "v" + appsettings.currentversion
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {}
    }

    Rectangle {
        id: logoarea
        height: 50
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        gradient: Gradient {
            GradientStop { position: 0; color: Style.gradientStartColor }
            GradientStop { position: 1; color: Style.gradientEndColor }
        }
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/title_ravel.png"
            smooth: true
            fillMode: Image.PreserveAspectFit
            height: logoarea.height * 0.7
            width: sourceSize.height > 0 ? height * sourceSize.width / sourceSize.height : 0
        }
    }

    Rectangle {
        id: menucolumn
        width: root.w > root.h ? 0.33 * root.w : root.w
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logoarea.bottom
        anchors.margins: root.m
        color: "transparent"

        readonly property real tilewidth: (width - (menugrid.spacing * (menugrid.columns - 1) + 2 * anchors.margins)) / 3

        Grid {
            id: menugrid
            objectName: "menugrid"
            columns: 4
            spacing: root.m
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top

            Repeater {
                model: root.tiles.length
                MenuButton {
                    objectName: "tile" + (index + 1)
                    width: menucolumn.tilewidth
                    image: root.tiles[index].image
                    title: index === 3 ? (appsettings.salesmode === "Sales" ? qsTr("Sales & Returns") : qsTr("Detagging"))
                                       : root.tiles[index].title
                    disabled: root.tileDisabled(index, appsettings.posection)
                    onTap: root.openTile(index)
                }
            }

            MenuButton {
                objectName: "tile12"
                width: menucolumn.tilewidth
                image: "qrc:/images/button_sync.png"
                title: qsTr("Sync To Cloud")
                onTap: root.syncNow()
            }
        }

        Rectangle {
            width: menugrid.width
            height: 50
            radius: 10
            color: "white"
            border.width: 1
            border.color: Style.primaryColor
            anchors.top: menugrid.bottom
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter

            // The other pages' breadcrumbs name the current location
            // through appsettings.location_title.
            LocationModel {
                id: locationmodel
                location_id: appsettings.location_id
                onTitleChanged: appsettings.location_title = locationmodel.title
                Component.onCompleted: appsettings.location_title = locationmodel.title
            }

            Column {
                spacing: 5
                anchors.centerIn: parent
                Text {
                    objectName: "currentlocation"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.StyledText
                    text: "Current Location: <b>" + locationmodel.title + "</b>"
                }
            }
        }
    }
}
